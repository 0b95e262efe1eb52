// Writing a closed ticket against the engine: closing a parked ticket (its
// parked rows and online order moved), the TICKET row with its NULL rules,
// the lines by position, receivable, payments, flags and callback; the
// rewrite with a closed-ticket reference, a kept opening time, the amount on
// account gone, changed, or partly collected already.
#include "parties/Cliente.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/TicketAbiertoPrueba.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/FormaPago.h"
#include "treasury/VencimientoTPV.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ticket 41 of series 3, register 2, for customer 15 (DEBE 100, HABER 40);
// parked before as 700 of series 5, register 6.
class TicketEscrituraTest : public TicketAbiertoTest {
protected:
    void SetUp() override {
        TicketAbiertoTest::SetUp();
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (15, 'Ana Ruiz', 100, 40, 60)");
        for (const char *a : {"A", "B"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + a + "', 'Ficha " + a + "')");
        t_.SetNumero(41);
        t_.SetSerie(3);
        t_.Turno.Caja->SetCodigo(2);
        t_.Turno.SetTurno(9);
        t_.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
        t_.FechaApertura = db::DateTime::fromParts(2026, 3, 1, 13, 0, 0);
        t_.SetFechaCierre(db::DateTime::fromParts(2026, 3, 1, 14, 0, 0));
        t_.Cliente.SetCodigo(15);
        t_.Cliente.Consultar(*q_);
        t_.SetTicketAparcado(700);
        t_.SetSerieAparcado(5);
        t_.SetCajaAparcado(6);
    }

    TLineaVenta &Linea(const std::string &articulo, double cantidad = 1) {
        return TicketAbiertoTest::Linea(t_, articulo, cantidad);
    }
    void Pago(int codigo, const std::string &descripcion, double importe) {
        prueba::Pago(t_, codigo, descripcion, "", importe);
    }
    // The ticket's TICKET row, column by column ("NULL" for NULL).
    std::map<std::string, std::string> Fila(int numero = 41) {
        return FilaDe("SELECT * FROM TICKET WHERE TICKET_ = " + std::to_string(numero) + " AND SERIE_ = 3");
    }
    double Numero(const std::string &sql) { return Scalar(sql).toDouble(); }
    // Every row, column by column ("NULL" for NULL).
    std::vector<std::map<std::string, std::string>> Filas(const std::string &sql) {
        std::vector<std::map<std::string, std::string>> filas;
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            std::map<std::string, std::string> fila;
            for (const std::string &nombre : q.fieldNames())
                fila[nombre] = q.field(nombre).isNull() ? "NULL" : q.field(nombre).asString();
            filas.push_back(std::move(fila));
        }
        q.close();
        return filas;
    }

    TTicket t_;
};

TEST_F(TicketEscrituraTest, ClosingAParkedTicketMovesItsRowsAndWritesEverything) {
    Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) VALUES (700, 5, 6, 'ID-700', 15)");
    Linea("A", 2);
    t_.Lineas->push_back(nullptr);  // an empty entry keeps its position
    Linea("B", 1);
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    Exec("INSERT INTO SINQRO_PEDIDO (SINQ_ID, TICKET_, SERIE_, APARCADO, ESTADO) VALUES ('SQ-1', 700, 5, 'S', "
         "'aceptado')");
    t_.PedidoSinqro = std::make_unique<TPedidoSinqro>();
    t_.PedidoSinqro->SinqId = "SQ-1";
    t_.PedidoSinqro->Aparcado = true;
    t_.PedidoSinqro->Estado = "aceptado";

    t_.CONTADO = 2.5;
    t_.CUENTA = 5;
    t_.CrearVencimiento(t_.CUENTA);
    Pago(1, "Efectivo", 2.5);
    Pago(4, "Cuenta", 5);
    t_.SetModificado(true);
    int cambios = 0;
    t_.OnCambio = [&](void *) { ++cambios; };

    t_.Guardar(*s_);

    EXPECT_EQ(Contar("TICKET_APARCADO"), 0);
    EXPECT_EQ(Contar("LINEAVENTA_APARCADO"), 0);
    EXPECT_EQ(t_.TicketAparcado + t_.SerieAparcado + t_.CajaAparcado, 0);
    EXPECT_EQ(t_.GetNumero(), 41);
    EXPECT_EQ(Columna("SELECT TICKET_ || '/' || SERIE_ || '/' || APARCADO || '/' || ESTADO FROM SINQRO_PEDIDO"),
              (std::vector<std::string>{"41/3/N/korvane"}));

    const auto fila = Fila();
    ASSERT_FALSE(fila.empty());
    EXPECT_EQ(fila.at("CAJA_"), "2");
    EXPECT_EQ(fila.at("NUMLINEAS"), "2");
    EXPECT_DOUBLE_EQ(std::stod(fila.at("IMPORTETOTAL")), 7.5);  // 3 units at 2.50, totals brought up to date
    EXPECT_DOUBLE_EQ(std::stod(fila.at("OTRASFP")), 7.5);
    EXPECT_EQ(Columna("SELECT NUM_LIN_ART || '/' || NUM_LIN || '/' || ARTICULO_ FROM LINEAVENTA WHERE TICKET_ = 41 "
                      "ORDER BY NUM_LIN"),
              (std::vector<std::string>{"0/0/A", "2/1/B"}));
    EXPECT_EQ(Columna("SELECT NUMERO || '/' || DESCFORMAPAGO FROM TICKET_FP WHERE TICKET_ = 41 ORDER BY NUMERO"),
              (std::vector<std::string>{"0/Efectivo", "1/Cuenta"}));
    EXPECT_EQ(Numero("SELECT V.IMPORTE FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON C.VENCIMIENTO_ = V.VENCIMIENTO_ "
                     "WHERE C.TICKET_ = 41 AND C.SERIE_ = 3 AND C.CAJA_ = 2"),
              5);
    EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 105);
    EXPECT_FALSE(t_.GetNuevo());
    EXPECT_FALSE(t_.GetModificado());
    EXPECT_EQ(cambios, 2) << "once by the totals, once by the insert";

    // Saved again, the same object updates.
    cambios = 0;
    t_.Guardar(*s_);
    EXPECT_EQ(Contar("TICKET", "TICKET_ = 41"), 1);
    EXPECT_EQ(Contar("LINEAVENTA", "TICKET_ = 41"), 2);
    EXPECT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 41"), 1);
    EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 105);
    EXPECT_EQ(cambios, 1) << "the totals only";
}

TEST_F(TicketEscrituraTest, TheRowWritesNullForWhatIsBlank) {
    struct Caso {
        const char *columna;
        std::string enBlanco, lleno;
    } casos[] = {
        {"LOCALIZADOR", "NULL", "M07"},
        {"TIPOLOCALIZADOR", "NULL", "MESA"},
        {"NCOMENSALES", "NULL", "4"},
        {"ID_TERMINAL", "NULL", "TPV-1"},
        {"ID_TERMINAL_COBRO", "NULL", "TPV-2"},
        {"ID", "NULL", "ID-41"},
        {"TFIDE_NUMERO_", "NULL", "T-555"},
        {"TFIDE_MOV_PUNTOS", "NULL", "17"},
        {"REPARTIDOR_", "NULL", "R01"},
        {"NOMREPARTIDOR", "NULL", "Marta"},
        {"HORAIMPCUENTA", "NULL", db::DateTime::fromParts(2026, 3, 1, 14, 0, 0).toIso()},
        {"SERIE_TICKET_RECT", "NULL", "1"},
        {"NUMERO_TICKET_RECT", "NULL", "39"},
        {"VENDEDOR_", "", "V01"},
        {"OBSERVACIONES", "", "Sin gluten"},
        {"IMPRESO", "S", "N"},
        {"VALIDADO", "N", "S"},
        {"SINCRONIZADO", "N", "S"},
        {"ENVIADO_EMAIL", "N", "S"},
    };
    // Blank: texts of blanks, a time of day alone, a rectified number without its series.
    t_.SetIdTerminal("  ");
    t_.SetIdTerminalCobro(" ");
    t_.SetId(" ");
    t_.SetTarjetaFidelizacion("   ");
    t_.SetPuntosFidelizacion(17);
    t_.Repartidor->SetVendedor(" ");
    t_.Repartidor->SetNombre("Marta");
    t_.HoraImpCuenta = db::DateTime(db::DateTime::fromParts(2026, 3, 1, 14, 0, 0).timeOfDay());
    t_.NumeroTicketRect = 39;
    t_.SetImporteVarsimo(12.34);
    EXPECT_EQ(t_.InsertarTicket(*s_, false), 1);
    const auto blanco = Fila();
    EXPECT_EQ(Numero("SELECT VARSIMO FROM TICKET WHERE TICKET_ = 41"), 12.34);

    TTicket &u = t_;  // the same ticket, filled, as number 42
    u.SetNumero(42);
    u.Localizador.SetCodigo("M07");
    u.Localizador.SetTipo("MESA");
    u.Localizador.SetNComensales(4);
    u.SetIdTerminal("TPV-1");
    u.SetIdTerminalCobro("TPV-2");
    u.SetId("ID-41");
    u.SetTarjetaFidelizacion("T-555");
    u.Repartidor->SetVendedor("R01");
    u.HoraImpCuenta = db::DateTime::fromParts(2026, 3, 1, 14, 0, 0);
    u.SerieTicketRect = 1;
    u.Vendedor.SetVendedor("V01");
    u.SetObservaciones("Sin gluten");
    u.Impreso = false;
    u.SetValidado(true);
    u.SetSincronizado(true);
    u.SetEnviadoEmail(true);
    EXPECT_EQ(u.InsertarTicket(*s_, false), 1);
    const auto lleno = Fila(42);
    for (const Caso &c : casos) {
        EXPECT_EQ(blanco.at(c.columna), c.enBlanco) << c.columna;
        EXPECT_EQ(lleno.at(c.columna).substr(0, c.lleno.size()), c.lleno) << c.columna;
    }
    EXPECT_EQ(Contar("TICKET_APARCADO"), 0);
}

// The NULLs a row was read with go back only to that row. A ticket read from
// one table and written into another (a parked or a reserved ticket closed, a
// closed ticket parked again) writes new rows, header and lines, as any first
// write does, whatever another terminal left NULL in the rows it was read
// from; parked ticket 41 of series 3 becomes ticket 41 of series 3, the same
// key in another table. Saved again, the new rows stay as they were written.
TEST_F(TicketEscrituraTest, ATicketWrittenIntoAnotherTableWritesItsNewRowsAsAFirstWriteDoes) {
    const std::string cabeceraNula = "NOMCLI = NULL, CUENTA = NULL, VALE = NULL, IMPORTEDTO = NULL";
    const std::string marcasNulas = ", VALIDADO = NULL, IMPRESO = NULL, SINCRONIZADO = NULL";
    const std::string lineasNulas =
        "SET COMENTARIO = NULL, INVITACION = NULL, ENOFERTA = NULL, CAJAS = NULL, DTO = NULL";
    // A ticket of one line A of 2 written by this program, numbered `numero`.
    const auto nuevo = [this](int numero) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(numero);
        t->SetSerie(3);
        t->Turno.Caja->SetCodigo(2);
        t->Turno.SetTurno(9);
        t->SetFechaCierre(db::DateTime::fromParts(2026, 3, 1, 14, 0, 0));
        t->Cliente.SetCodigo(15);
        TicketAbiertoTest::Linea(*t, "A", 2).SetComentario("Poco hecho");
        return t;
    };
    struct Caso {
        const char *nombre;
        std::function<void()> origen;                  // the rows read, with their NULLs
        std::function<std::unique_ptr<TTicket>()> leer;  // a fresh object reads them
        std::function<void(TTicket &)> escribir;       // and writes them into the other table
        std::string cabecera, lineas;                  // the rows written
        const char *impreso;  // a reserved ticket has no printed mark: the object's own
    };
    const Caso casos[] = {
        {"a parked ticket closed", [&] {
             Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) "
                  "VALUES (41, 3, 2, 'ID-41', 15)");
             auto t = nuevo(41);
             t->SetTicketAparcado(41);
             t->SetSerieAparcado(3);
             t->SetCajaAparcado(2);
             ASSERT_EQ(t->ActualizarAparcado(*s_), 1);
             Exec("UPDATE TICKET_APARCADO SET " + cabeceraNula + marcasNulas);
             Exec("UPDATE LINEAVENTA_APARCADO " + lineasNulas);
         },
         [&] {
             auto t = std::make_unique<TTicket>();
             t->SetNumero(41);
             t->SetSerie(3);
             EXPECT_GT(t->ConsultarAparcado(*q_), 0);
             return t;
         },
         [&](TTicket &t) {
             t.Guardar(*s_);
             EXPECT_EQ(Contar("TICKET_APARCADO"), 0);
         },
         "SELECT * FROM TICKET WHERE TICKET_ = 41 AND SERIE_ = 3",
         "SELECT * FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3", "N"},
        {"a reserved ticket closed", [&] {
             Exec("INSERT INTO TICKET_RESERVADO (TICKET_, CAJA_) VALUES (42, 2)");
             ASSERT_EQ(nuevo(42)->ActualizarReservado(*s_), 1);
             Exec("UPDATE TICKET_RESERVADO SET " + cabeceraNula);
             Exec("UPDATE LINEAVENTA_RESERVADO " + lineasNulas);
         },
         [&] {
             auto t = std::make_unique<TTicket>();
             t->SetNumero(42);
             EXPECT_EQ(t->ConsultarReservado(*q_), 1);
             t->SetSerie(3);
             return t;
         },
         [&](TTicket &t) {
             t.Guardar(*s_);
             EXPECT_EQ(Contar("TICKET_RESERVADO") + Contar("LINEAVENTA_RESERVADO"), 0) << "its place taken";
         },
         "SELECT * FROM TICKET WHERE TICKET_ = 42 AND SERIE_ = 3",
         "SELECT * FROM LINEAVENTA WHERE TICKET_ = 42 AND SERIE_ = 3", "S"},
        {"a closed ticket parked again", [&] {
             nuevo(43)->Guardar(*s_);
             Exec("UPDATE TICKET SET " + cabeceraNula + marcasNulas + " WHERE TICKET_ = 43");
             Exec("UPDATE LINEAVENTA " + lineasNulas + " WHERE TICKET_ = 43");
             Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) "
                  "VALUES (700, 5, 6, 'ID-700', 15)");
         },
         [&] {
             auto t = std::make_unique<TTicket>();
             t->SetNumero(43);
             t->SetSerie(3);
             EXPECT_EQ(t->Consultar(*q_), 1);
             return t;
         },
         [&](TTicket &t) {
             t.SetTicketAparcado(700);
             t.SetSerieAparcado(5);
             t.SetCajaAparcado(6);
             EXPECT_EQ(t.ActualizarAparcado(*s_), 1);
         },
         "SELECT * FROM TICKET_APARCADO WHERE TICKET_ = 700 AND SERIE_ = 5",
         "SELECT * FROM LINEAVENTA_APARCADO WHERE TICKET_ = 700 AND SERIE_ = 5", "N"},
    };
    const std::map<std::string, std::string> cabecera = {{"NOMCLI", ""},       {"CUENTA", "0"},
                                                         {"VALE", "0"},        {"IMPORTEDTO", "0"},
                                                         {"VALIDADO", "N"},    {"SINCRONIZADO", "N"}};
    const std::map<std::string, std::string> linea = {
        {"COMENTARIO", ""}, {"INVITACION", "N"}, {"ENOFERTA", "N"}, {"CAJAS", "0"}, {"DTO", "0"}};
    const auto comprobar = [&](const Caso &c) {
        const auto fila = FilaDe(c.cabecera);
        ASSERT_FALSE(fila.empty());
        for (const auto &[columna, valor] : cabecera) EXPECT_EQ(fila.at(columna), valor) << columna;
        EXPECT_EQ(fila.at("IMPRESO"), c.impreso);
        const auto filas = Filas(c.lineas);
        ASSERT_EQ(filas.size(), 1u);
        for (const auto &[columna, valor] : linea) EXPECT_EQ(filas[0].at(columna), valor) << columna;
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        c.origen();
        std::unique_ptr<TTicket> t = c.leer();
        c.escribir(*t);
        comprobar(c);
        // The same object saves them again: they are the rows it wrote.
        if (t->TicketAparcado > 0)
            EXPECT_EQ(t->ActualizarAparcado(*s_), 1);
        else
            t->Guardar(*s_);
        comprobar(c);
    }
}

class TicketActualizacionTest : public TicketEscrituraTest {
protected:
    // Stored with 2.5 on account, printed 'N', the terminal's identifiers set.
    void SetUp() override {
        TicketEscrituraTest::SetUp();
        Linea("A", 1);
        t_.CUENTA = 2.5;
        t_.CrearVencimiento(t_.CUENTA);
        t_.Impreso = false;
        t_.SetIdTerminal("TPV-1");
        t_.SetId("ID-41");
        t_.TICKETBAI_ID = 88;
        Pago(4, "Cuenta", 2.5);
        // Closed from its parked copy.
        Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) VALUES (700, 5, 6, 'ID-700', 15)");
        t_.Guardar(*s_);
        ASSERT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 41"), 1);
        vencimiento_ = Scalar("SELECT VENCIMIENTO_ FROM VENCIMIENTOTPV").toInt();
    }
    int vencimiento_ = 0;
};

TEST_F(TicketActualizacionTest, RewritesTheRowLinesAndPaymentsLeavingTheFlagsAndTheStoredIdentifiers) {
    t_.Turno.Caja->SetCodigo(8);  // not rewritten
    t_.SetIdTerminal("OTRO");
    t_.SetId("OTRO");
    t_.TICKETBAI_ID = 1;
    t_.Impreso = true;
    t_.SetObservaciones("Cambio");
    Linea("B", 2);
    t_.ImportesFP->ClearImportes();
    Pago(1, "Efectivo", 5);
    Pago(4, "Cuenta", 2.5);
    t_.Turno.Caja->SetCodigo(2);
    t_.SetModificado(true);
    int cambios = 0;
    t_.OnCambio = [&](void *) { ++cambios; };
    EXPECT_EQ(t_.Actualizar(*s_), 1);

    const auto fila = Fila();
    EXPECT_EQ(fila.at("IMPRESO"), "S");
    EXPECT_EQ(fila.at("OBSERVACIONES"), "Cambio");
    EXPECT_EQ(fila.at("ID_TERMINAL"), "TPV-1");
    EXPECT_EQ(fila.at("ID"), "ID-41");
    EXPECT_EQ(fila.at("TICKETBAI_ID"), "88");
    EXPECT_EQ(fila.at("NUMLINEAS"), "2");
    EXPECT_EQ(Columna("SELECT ARTICULO_ FROM LINEAVENTA WHERE TICKET_ = 41 ORDER BY NUM_LIN"),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Columna("SELECT DESCFORMAPAGO FROM TICKET_FP WHERE TICKET_ = 41 ORDER BY NUMERO"),
              (std::vector<std::string>{"Efectivo", "Cuenta"}));
    EXPECT_TRUE(t_.GetModificado());
    EXPECT_EQ(cambios, 0);

    // Without a row to update nothing else is written.
    t_.SetNumero(99);
    t_.CUENTA = 7;
    EXPECT_EQ(t_.Actualizar(*s_), 0);
    EXPECT_EQ(Contar("LINEAVENTA", "TICKET_ = 99"), 0);
    EXPECT_EQ(Contar("TICKET_FP", "TICKET_ = 99"), 0);
    EXPECT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 99"), 0);
    EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 102.5);
}

// A closed ticket with a set menu read back and saved again stores the rows
// it read: the dish's extra under its dish, the menu's own extra (written
// after the dishes, in no course) under the menu's line.
TEST_F(TicketActualizacionTest, AMenuReadBackAndSavedAgainKeepsItsRows) {
    for (const char *a : {"MEN", "P1", "P2", "X1", "X9"})
        Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + a + "', 'Ficha " + a + "')");
    TLineaVenta &menu = Linea("MEN", 2);
    TMenuTPV &m = prueba::Menu(menu);
    prueba::Plato(prueba::Grupo(m, "PRIMEROS"), "P1", {"X1"});
    prueba::Plato(prueba::Grupo(m, "SEGUNDOS"), "P2");
    prueba::ExtraDe(menu.Articulo, "X9");
    Linea("B", 1);
    ASSERT_EQ(t_.Actualizar(*s_), 1);
    const std::string filas = "SELECT NUM_LIN, NUM_LIN_ART, ARTICULO_, CONCEPTO, CODIGOMENU, PARTEDEMENU, GRUPO, "
                              "ESEXTRA, NUM_LIN_REF, CANTIDAD, FACTORV, INCEXTRA FROM LINEAVENTA WHERE TICKET_ = 41 "
                              "ORDER BY NUM_LIN";
    const auto escritas = Filas(filas);
    ASSERT_EQ(escritas.size(), 7u);  // A, the menu, P1, X1, P2, X9, B
    EXPECT_EQ(escritas[5].at("ARTICULO_"), "X9");
    EXPECT_EQ(escritas[5].at("NUM_LIN_REF"), escritas[1].at("NUM_LIN"));

    TTicket leido;
    leido.SetNumero(41);
    leido.SetSerie(3);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    const TLineaVenta &lm = *leido.Lineas->at(1);
    ASSERT_TRUE(lm.Menu);
    ASSERT_EQ(lm.Menu->GetNumGrupos(), 2);
    ASSERT_EQ(lm.Articulo.Extras.size(), 1u);
    EXPECT_EQ(lm.Articulo.Extras[0]->GetTexto(), "Extra X9");
    EXPECT_TRUE(lm.Menu->GetGrupo(1)->GetArticulo(0)->Extras.empty());
    ASSERT_EQ(lm.Menu->GetGrupo(0)->GetArticulo(0)->Extras.size(), 1u);

    ASSERT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_EQ(Filas(filas), escritas);
}

TEST_F(TicketActualizacionTest, AClosedTicketReferenceKeepsThePrintedMarkAndTheStoredRegister) {
    struct Caso {
        int ticketDef;
        bool mantenerFecha;
        std::string impreso, fechaApertura;
        std::string cajaLineas;
    } casos[] = {{0, false, "S", db::DateTime::fromParts(2026, 3, 2, 8, 0, 0).toIso(), "5"},
                 {1, true, "N", db::DateTime::fromParts(2026, 3, 1, 8, 0, 0).toIso(), "2"}};
    for (const Caso &c : casos) {
        Exec("UPDATE TICKET SET IMPRESO = 'N', FECHA_APERTURA = '2026-03-01 08:00:00' WHERE TICKET_ = 41");
        t_.SetTicketDef(c.ticketDef);
        t_.MantenerFechaApertura = c.mantenerFecha;
        t_.Impreso = true;
        t_.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 3, 2, 8, 0, 0));
        t_.Turno.Caja->SetCodigo(5);
        EXPECT_EQ(t_.Actualizar(*s_), 1);
        const auto fila = Fila();
        EXPECT_EQ(fila.at("IMPRESO"), c.impreso) << c.ticketDef;
        EXPECT_EQ(fila.at("FECHA_APERTURA"), c.fechaApertura) << c.ticketDef;
        EXPECT_EQ(Columna("SELECT DISTINCT CAJA_ FROM LINEAVENTA WHERE TICKET_ = 41"),
                  (std::vector<std::string>{c.cajaLineas}))
            << c.ticketDef;
        EXPECT_EQ(t_.Turno.Caja->CAJA_, 5) << "the register's code comes back";
        t_.Turno.Caja->SetCodigo(2);
    }
}

TEST_F(TicketActualizacionTest, TheAmountOnAccountGoneOrChangedRebuildsTheReceivable) {
    struct Caso {
        double cuenta;
        int vencimientos;
        double debe;
    } casos[] = {{2.5, 1, 102.5}, {4, 1, 104}, {0, 0, 100}, {1, 1, 101}};
    for (const Caso &c : casos) {
        t_.CUENTA = c.cuenta;
        t_.Actualizar(*s_);
        EXPECT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 41"), c.vencimientos) << c.cuenta;
        EXPECT_EQ(Contar("VENCIMIENTO"), c.vencimientos) << c.cuenta;
        if (c.vencimientos) {
            EXPECT_EQ(Numero("SELECT DEBE FROM MOVIMIENTOCARTERA WHERE NUMERO = 1"), c.cuenta) << c.cuenta;
        }
        EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), c.debe) << c.cuenta;
        EXPECT_EQ(Numero("SELECT SALDO FROM CLIENTE WHERE CLIENTE_ = 15"), c.debe - 40) << c.cuenta;
    }
}

TEST_F(TicketActualizacionTest, APartlyCollectedReceivableIsKeptWithItsCollections) {
    // 1.00 of the 2.50 was collected: the customer's HABER carries it.
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, SUBTIPO, DEBE, HABER) VALUES (" +
         std::to_string(vencimiento_) + ", 2, 'C', 'T', 0, 1)");
    Exec("UPDATE CLIENTE SET HABER = HABER + 1, SALDO = SALDO - 1 WHERE CLIENTE_ = 15");
    struct Caso {
        double cuenta, debe;
    } casos[] = {{4, 104}, {1.5, 101.5}, {0, 100}};
    for (const Caso &c : casos) {
        t_.CUENTA = c.cuenta;
        t_.Actualizar(*s_);
        EXPECT_EQ(Columna("SELECT VENCIMIENTO_ FROM VENCIMIENTOTPV WHERE TICKET_ = 41"),
                  (std::vector<std::string>{std::to_string(vencimiento_)}))
            << c.cuenta;
        EXPECT_EQ(Numero("SELECT IMPORTE FROM VENCIMIENTO"), c.cuenta) << c.cuenta;
        EXPECT_EQ(Columna("SELECT NUMERO || '/' || DEBE || '/' || HABER FROM MOVIMIENTOCARTERA ORDER BY NUMERO").size(),
                  2u);
        EXPECT_EQ(Numero("SELECT DEBE FROM MOVIMIENTOCARTERA WHERE NUMERO = 1"), c.cuenta) << c.cuenta;
        EXPECT_EQ(Numero("SELECT HABER FROM MOVIMIENTOCARTERA WHERE NUMERO = 2"), 1) << c.cuenta;
        EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), c.debe) << c.cuenta;
        EXPECT_EQ(Numero("SELECT HABER FROM CLIENTE WHERE CLIENTE_ = 15"), 41) << c.cuenta;
        EXPECT_EQ(Numero("SELECT SALDO FROM CLIENTE WHERE CLIENTE_ = 15"), c.debe - 41) << c.cuenta;
        EXPECT_EQ(t_.Cliente.DEBE, c.debe) << "the customer in memory follows";
    }
}

// A ticket read by another object is the stored ticket: saving it again
// updates its row instead of inserting it a second time. A key with no row
// leaves the object new.
TEST_F(TicketActualizacionTest, AFreshObjectThatReadsTheTicketSavesItAsAnUpdate) {
    const int lineas = Contar("LINEAVENTA");
    TTicket leido;
    leido.SetNumero(41);
    leido.SetSerie(3);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_FALSE(leido.GetNuevo());
    EXPECT_FALSE(leido.GetModificado());
    leido.SetObservaciones("Leído en otra caja");
    ASSERT_NO_THROW(leido.Guardar(*s_));
    EXPECT_EQ(Contar("TICKET"), 1);
    EXPECT_EQ(Fila().at("OBSERVACIONES"), "Leído en otra caja");
    EXPECT_EQ(Contar("LINEAVENTA"), lineas);
    EXPECT_EQ(Contar("VENCIMIENTOTPV"), 1);
    EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 102.5);

    TTicket ninguno;
    ninguno.SetNumero(99);
    ninguno.SetSerie(3);
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_TRUE(ninguno.GetNuevo());
}

// A ticket's key is its number and series; its register is stored beside
// them. Closed again at another register, it still owes its amount on
// account once, and a fresh object finds, rewrites and deletes the
// receivable whatever register it was stored under (another terminal's
// under register 9).
TEST_F(TicketActualizacionTest, ATicketClosedAgainAtAnotherRegisterOwesItsAmountOnAccountOnce) {
    struct Caso {
        const char *nombre;
        int cajaVencimiento;
    } casos[] = {{"stored under the ticket's register", 2}, {"stored by another terminal under its own", 9}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("UPDATE VENCIMIENTOTPV SET CAJA_ = " + std::to_string(c.cajaVencimiento));

        t_.Turno.Caja->SetCodigo(4);  // closed again at register 4
        ASSERT_EQ(t_.Actualizar(*s_), 1);
        EXPECT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 41 AND SERIE_ = 3"), 1);
        EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 102.5);
        t_.Turno.Caja->SetCodigo(2);

        TTicket leido;
        leido.SetNumero(41);
        leido.SetSerie(3);
        ASSERT_EQ(leido.Consultar(*q_), 1);
        ASSERT_TRUE(leido.Vencimiento) << "found by the ticket's key";
        EXPECT_EQ(leido.Vencimiento->IMPORTE, 2.5);
        leido.CUENTA = 7;
        leido.Guardar(*s_);
        EXPECT_EQ(Contar("VENCIMIENTOTPV", "TICKET_ = 41 AND SERIE_ = 3"), 1);
        EXPECT_EQ(Numero("SELECT SUM(IMPORTE) FROM VENCIMIENTO"), 7);
        EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 107);

        ASSERT_EQ(leido.Eliminar(*s_), 1);
        EXPECT_EQ(Contar("VENCIMIENTO"), 0);
        EXPECT_EQ(Numero("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 15"), 100);

        // The ticket stored again as SetUp left it, for the next case.
        Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 40, SALDO = 60 WHERE CLIENTE_ = 15");
        t_.SetNuevo(true);
        t_.CrearVencimiento(2.5);
        t_.CUENTA = 2.5;
        t_.Guardar(*s_);
    }
}

// The collected flag of a kept receivable follows its movements: collected
// while what was collected covers the new amount, open again when it does
// not.
TEST_F(TicketActualizacionTest, AKeptReceivableIsCollectedExactlyWhenItsMovementsCoverIt) {
    struct Caso {
        double cobrado;  // movement 2
        double importe;  // owed before the save
        const char *antes;
        double cuenta;
        const char *despues;
    } casos[] = {
        {1, 2.5, "N", 1, "S"},       // what is left to pay comes down to what was collected
        {1, 2.5, "N", 0.999, "S"},   // to the cent
        {1, 2.5, "N", 0.5, "S"},     // collected beyond it
        {1, 2.5, "N", 4, "N"},
        {2.5, 2.5, "S", 4, "N"},     // fully collected, then more on account
        {2.5, 2.5, "S", 2.5, "S"},
        {2.5, 2.5, "S", 2.501, "S"},
        {2.5, 2.5, "S", 2.51, "N"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.cobrado) + " collected, " + std::to_string(c.cuenta) + " on account");
        const std::string importe = std::to_string(c.importe);
        Exec("DELETE FROM MOVIMIENTOCARTERA WHERE NUMERO > 1");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, SUBTIPO, DEBE, HABER) VALUES (" +
             std::to_string(vencimiento_) + ", 2, 'C', 'T', 0, " + std::to_string(c.cobrado) + ")");
        Exec("UPDATE VENCIMIENTO SET IMPORTE = " + importe);
        Exec("UPDATE MOVIMIENTOCARTERA SET DEBE = " + importe + " WHERE NUMERO = 1");
        Exec(std::string("UPDATE VENCIMIENTOTPV SET COBRADO = '") + c.antes + "'");
        t_.Vencimiento->SetCobrado(c.antes[0]);
        t_.CUENTA = c.cuenta;
        ASSERT_EQ(t_.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("SELECT VENCIMIENTO_ FROM VENCIMIENTOTPV WHERE TICKET_ = 41"),
                  (std::vector<std::string>{std::to_string(vencimiento_)}))
            << "kept";
        EXPECT_EQ(Columna("SELECT COBRADO FROM VENCIMIENTOTPV"), (std::vector<std::string>{c.despues}));
        EXPECT_EQ(t_.Vencimiento->COBRADO, c.despues[0]) << "the receivable in memory follows";
    }
}

}  // namespace
