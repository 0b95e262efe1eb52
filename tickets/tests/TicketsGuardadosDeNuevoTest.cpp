// A closed, a parked and a reserved ticket read by a fresh object and saved
// again as the point-of-sale saves it, unchanged, leave every row of every
// table as it was, twice: as this program left their rows and as each other
// program leaves them. What the user changes is stored as typed. A save
// another terminal's unfinished change refuses (an update, a delete, an
// insert, closing a parked ticket) leaves nothing of itself and is named in
// Spanish.
#include "catalogue/Bono.h"
#include "db/Error.h"
#include "parties/Cliente.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Caja.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::Dejadas;

// The ticket kinds and how each is read and saved.
enum class Clase { Cerrado, Aparcado, Reservado };

const char *NombreDe(Clase c) {
    switch (c) {
    case Clase::Cerrado: return "Cerrado";
    case Clase::Aparcado: return "Aparcado";
    case Clase::Reservado: return "Reservado";
    }
    return "";
}

void PrintTo(Clase c, std::ostream *os) { *os << NombreDe(c); }

const std::vector<Clase> &Clases() {
    static const std::vector<Clase> todas = {Clase::Cerrado, Clase::Aparcado, Clase::Reservado};
    return todas;
}

using testsupport::Tabla;
using enum testsupport::Dejadas;

// The ways other programs leave a kind's rows that change something of them:
// a reserved ticket has no SINCRONIZADO.
std::vector<Dejadas> DejadasDe(Clase c) {
    return c == Clase::Reservado ? testsupport::LasDemas({Sincronizadas}) : testsupport::TodasLasDejadas();
}

// The amounts a save computes again from the lines (and the discount and
// amounts those sums start from): at their extremes the sums overflow.
const std::vector<std::string> kTotales = {
    "PORDTO",     "IMPORTEDTO",  "BASE",        "CUANTIAIVA",  "CUANTIARECARGO", "IMPORTETOTAL", "BASE1",
    "BASE2",      "BASE3",       "BASEEXENTA",  "IMPORTEIVA1", "IMPORTEIVA2",    "IMPORTEIVA3",  "RECARGO1",
    "RECARGO2",   "RECARGO3",    "APAGAR",      "BONIFICACION", "CUENTA",        "OTRASFP"};

// A line's amounts, which the closed ticket's save computes again from its
// quantity, price and rates (and sums into the header): at their extremes
// the sums overflow.
const std::vector<std::string> kImportesLinea = {"CANTIDAD", "PRECIO",     "PRECIO_TAR", "DTO",       "CUANTIADTO",
                                                 "BASE",     "IVA",        "CUANTIAIVA", "RECARGO",   "COMISION",
                                                 "PORCOMISION", "UDS_COMANDA", "FACTORV",  "CAJAS"};

// The tables a kind owns, their rows of its ticket and the columns the way
// leaves alone, each for its reason.
std::vector<Tabla> TablasDe(Clase c, Dejadas como) {
    // The save writes the number of lines it holds.
    std::vector<std::string> cabecera = {"NUMLINEAS"};
    if (como == Dejadas::Extremos) cabecera.insert(cabecera.end(), kTotales.begin(), kTotales.end());
    // A line's place in the ticket is the save's own (NUM_LIN_ART, and the
    // place of the line it cancels); the reading needs both.
    std::vector<std::string> linea = {"NUM_LIN_ART", "NUM_LIN_ANULADA"};
    if (como == Dejadas::Extremos) {
        linea.insert(linea.end(), kImportesLinea.begin(), kImportesLinea.end());
        // A row of an extra is told from a line's by ESEXTRA.
        linea.push_back("ESEXTRA");
    }
    switch (c) {
    case Clase::Cerrado:
        // The receivable follows the ticket's amount on account and its
        // customer: a ticket that owes nothing on account (CUENTA NULL), or
        // whose customer is another, has its receivable taken or moved.
        if (como == Dejadas::Nulos) cabecera.push_back("CUENTA");
        if (como == Dejadas::Nulos || como == Dejadas::CodigosSinFila) cabecera.push_back("CLIENTE_");
        return {{"TICKET", "TICKET_ = 41 AND SERIE_ = 3", cabecera},
                {"LINEAVENTA", "TICKET_ = 41 AND SERIE_ = 3", linea},
                {"TICKET_FP", "TICKET_ = 41 AND SERIE_ = 3", {}}};
    case Clase::Aparcado:
        // The parked read joins the ticket's customer: without it no ticket is read.
        cabecera.push_back("CLIENTE_");
        return {{"TICKET_APARCADO", "TICKET_ = 700 AND SERIE_ = 5", cabecera},
                {"LINEAVENTA_APARCADO", "TICKET_ = 700 AND SERIE_ = 5", linea}};
    case Clase::Reservado:
        return {{"TICKET_RESERVADO", "TICKET_ = 4", cabecera}, {"LINEAVENTA_RESERVADO", "TICKET_ = 4", linea}};
    }
    return {};
}

// A fresh ticket reads the kind's ticket and saves it as the point-of-sale does.
testsupport::LeerYGuardar Pasada(Clase c) {
    return [c](db::Query &q, db::Statement &s) {
        TTicket t;
        switch (c) {
        case Clase::Cerrado:
            t.SetNumero(41);
            t.SetSerie(3);
            ASSERT_EQ(t.Consultar(q), 1);
            ASSERT_FALSE(t.GetNuevo());
            t.Guardar(s);
            break;
        case Clase::Aparcado:
            t.SetNumero(700);
            t.SetSerie(5);
            ASSERT_GT(t.ConsultarAparcado(q), 0);
            EXPECT_EQ(t.ActualizarAparcado(s), 1);
            break;
        case Clase::Reservado:
            t.SetNumero(4);
            ASSERT_EQ(t.ConsultarReservado(q), 1);
            EXPECT_EQ(t.ActualizarReservado(s), 1);
            break;
        }
    };
}

// A line of `articulo` at the end of the ticket's list.
TLineaVenta &Linea(TTicket &t, const std::string &articulo, double cantidad) {
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    TLineaVenta &l = *t.Lineas->back();
    l.Documento = &t;
    l.Articulo.SetCodigo(articulo);
    l.Articulo.SetNombre("Ficha " + articulo);
    l.SetConcepto("Concepto " + articulo);
    l.SetCantidad(cantidad);
    l.SetPrecio(2.5);
    l.SetHora(db::DateTime::fromParts(2026, 3, 1, 13, 30, 0));
    return l;
}

// Ticket 41 of series 3 (register 2) closed for customer 15 with two lines,
// 2.5 on account and two payments; parked ticket 700 of series 5 (register
// 6) and reserved ticket 4, each with two lines: as the point-of-sale writes
// them.
void Escribir(db::Transaction &tr, db::Query &q, db::Statement &s) {
    const auto exec = [&tr](const std::string &sql) {
        db::Statement e(tr);
        e.sql().add(sql);
        e.execute();
        e.close();
    };
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (15, 'Ana Ruiz', 100, 40, 60)");
    for (const char *a : {"A", "B"})
        exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', 'Ficha " + a +
             "', 1)");
    const auto cabecera = [](TTicket &t, int numero, int serie, int caja) {
        t.SetNumero(numero);
        t.SetSerie(serie);
        t.Turno.Caja->SetCodigo(caja);
        t.Turno.SetTurno(9);
        t.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
        t.FechaApertura = db::DateTime::fromParts(2026, 3, 1, 13, 0, 0);
        t.SetFechaCierre(db::DateTime::fromParts(2026, 3, 1, 14, 0, 0));
        t.Vendedor.SetVendedor("V01");
        t.Vendedor.SetNombre("Luis");
        t.Localizador.SetCodigo("M07");
        t.Localizador.SetTipo("MESA");
        t.Localizador.SetNComensales(4);
        t.SetReferencia("REF-" + std::to_string(numero));
    };

    TTicket cerrado;
    cabecera(cerrado, 41, 3, 2);
    cerrado.Cliente.SetCodigo(15);
    cerrado.Cliente.Consultar(q);
    Linea(cerrado, "A", 1);
    Linea(cerrado, "B", 2);
    cerrado.CONTADO = 5;
    cerrado.CUENTA = 2.5;
    cerrado.CrearVencimiento(cerrado.CUENTA);
    prueba::Pago(cerrado, 1, "Efectivo", "", 5);
    prueba::Pago(cerrado, 4, "Cuenta", "", 2.5);
    cerrado.SetObservaciones("Sin sal");
    cerrado.SetValidado(true);
    cerrado.SetEnviadoEmail(true);
    cerrado.SetIdTerminal("TPV-1");
    cerrado.SetId("ID-41");
    cerrado.Repartidor->SetVendedor("R01");
    cerrado.Repartidor->SetNombre("Rosa");
    cerrado.Guardar(s);

    exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) VALUES (700, 5, 6, 'ID-700', 15)");
    TTicket aparcado;
    cabecera(aparcado, 41, 3, 2);
    aparcado.Cliente.SetCodigo(15);
    aparcado.Cliente.Consultar(q);
    aparcado.SetTicketAparcado(700);
    aparcado.SetSerieAparcado(5);
    aparcado.SetCajaAparcado(6);
    aparcado.SetValidadoAparcado(true);
    aparcado.ImpresoBorrador = true;
    aparcado.HoraImpCuenta = db::DateTime::fromParts(2026, 3, 1, 13, 40, 0);
    Linea(aparcado, "A", 1);
    Linea(aparcado, "B", 3);
    aparcado.CalcularTotales(q);
    aparcado.ActualizarAparcado(s);

    exec("INSERT INTO TICKET_RESERVADO (TICKET_, CLIENTE_) VALUES (4, 15)");
    TTicket reservado;
    cabecera(reservado, 4, 4, 2);
    reservado.Cliente.SetCodigo(15);
    reservado.Cliente.Consultar(q);
    Linea(reservado, "A", 2);
    Linea(reservado, "B", 1);
    reservado.CalcularTotales(q);
    reservado.ActualizarReservado(s);
}

class TicketsGuardadosDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Escribir(*tr_, *q_, *s_);
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
    }
};

class TicketGuardadoDeNuevo : public TicketsGuardadosDeNuevoTest, public ::testing::WithParamInterface<Clase> {};

TEST_P(TicketGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Clases, TicketGuardadoDeNuevo, ::testing::ValuesIn(Clases()), testsupport::NombreDeCaso());

// The same ticket as each other program leaves its rows, each way that
// changes something of them.
class TicketDejadoPorOtros : public TicketsGuardadosDeNuevoTest,
                             public ::testing::WithParamInterface<std::tuple<Clase, Dejadas>> {};

TEST_P(TicketDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[clase, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, TablasDe(clase, como), como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(clase)));
}

INSTANTIATE_TEST_SUITE_P(Clases, TicketDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(Clases(), DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a kind leaves out change nothing of its rows.
TEST_P(TicketGuardadoDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(
        *tr_, [c = GetParam()](Dejadas como) { return TablasDe(c, como); }, DejadasDe(GetParam())));
}

// Flags another program wrote in lower case stay as they were through a
// save that changes something else, whatever that program means by them.
TEST_F(TicketsGuardadosDeNuevoTest, LowerCaseFlagsStayThroughASaveThatChangesSomethingElse) {
    Exec("UPDATE TICKET SET VALIDADO = 's', ENVIADO_EMAIL = 's', IMPRESO = 's' WHERE TICKET_ = 41");
    Exec("UPDATE TICKET_APARCADO SET VALIDADO = 's', IMPRESOBORRADOR = 's' WHERE TICKET_ = 700");
    TTicket cerrado;
    cerrado.SetNumero(41);
    cerrado.SetSerie(3);
    ASSERT_EQ(cerrado.Consultar(*q_), 1);
    cerrado.SetObservaciones("Con sal");
    cerrado.Guardar(*s_);
    EXPECT_EQ(Scalar("SELECT VALIDADO || ENVIADO_EMAIL || IMPRESO || '/' || OBSERVACIONES FROM TICKET "
                     "WHERE TICKET_ = 41")
                  .toString(),
              "sss/Con sal");

    TTicket aparcado;
    aparcado.SetNumero(700);
    aparcado.SetSerie(5);
    ASSERT_GT(aparcado.ConsultarAparcado(*q_), 0);
    aparcado.SetReferencia("Otra");
    EXPECT_EQ(aparcado.ActualizarAparcado(*s_), 1);
    EXPECT_EQ(Scalar("SELECT VALIDADO || IMPRESOBORRADOR || '/' || REFERENCIA FROM TICKET_APARCADO "
                     "WHERE TICKET_ = 700")
                  .toString(),
              "ss/Otra");
}

// A flag the user changes is stored as the program writes it: a lower-case
// 's' reads as not set, and the user sets it.
TEST_F(TicketsGuardadosDeNuevoTest, AFlagTheUserChangesIsStored) {
    Exec("UPDATE TICKET SET VALIDADO = 's', ENVIADO_EMAIL = 's' WHERE TICKET_ = 41");
    TTicket cerrado;
    cerrado.SetNumero(41);
    cerrado.SetSerie(3);
    ASSERT_EQ(cerrado.Consultar(*q_), 1);
    EXPECT_FALSE(cerrado.GetEnviadoEmail());
    cerrado.SetEnviadoEmail(true);
    cerrado.Guardar(*s_);
    EXPECT_EQ(Scalar("SELECT VALIDADO || ENVIADO_EMAIL FROM TICKET WHERE TICKET_ = 41").toString(), "sS");
}

// Remarks another terminal left NULL, which the user fills with a text that
// looks empty: the text is stored.
class ObservacionesEscritas : public TicketsGuardadosDeNuevoTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ObservacionesEscritas, ARemarkTheUserTypesIsStored) {
    Exec("UPDATE TICKET SET OBSERVACIONES = NULL WHERE TICKET_ = 41");
    TTicket t;
    t.SetNumero(41);
    t.SetSerie(3);
    ASSERT_EQ(t.Consultar(*q_), 1);
    t.SetObservaciones(GetParam());
    t.Guardar(*s_);
    const db::Value guardado = Scalar("SELECT OBSERVACIONES FROM TICKET WHERE TICKET_ = 41");
    ASSERT_FALSE(guardado.isNull());
    EXPECT_EQ(guardado.toString(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Textos, ObservacionesEscritas, ::testing::Values("0", "N"),
                         [](const auto &info) { return std::string(info.param); });

// A line keeps through a save what the user did not change of it as another
// program left it (a lower-case flag, a NULL menu code), and stores what the
// user typed into a NULL comment, even a text that looks empty.
TEST_F(TicketsGuardadosDeNuevoTest, ALineKeepsWhatTheUserDidNotChangeAndStoresWhatTheUserTyped) {
    Exec("UPDATE LINEAVENTA SET COMENTARIO = NULL, INVITACION = 's', ENOFERTA = 'n', CODIGOMENU = NULL "
         "WHERE TICKET_ = 41 AND SERIE_ = 3");
    Exec("UPDATE LINEAVENTA_APARCADO SET COMENTARIO = NULL, COMANDAIMPRESA = 'n', INVITACION = 's' "
         "WHERE TICKET_ = 700 AND SERIE_ = 5");
    TTicket cerrado;
    cerrado.SetNumero(41);
    cerrado.SetSerie(3);
    ASSERT_EQ(cerrado.Consultar(*q_), 1);
    cerrado.GetLinea(0)->SetComentario("0");
    cerrado.Guardar(*s_);
    EXPECT_EQ(Scalar("SELECT LIST(COALESCE(COMENTARIO, 'NULL') || '/' || INVITACION || ENOFERTA || '/' || "
                     "COALESCE(CODIGOMENU, 'NULL'), ' ') FROM (SELECT * FROM LINEAVENTA WHERE TICKET_ = 41 AND "
                     "SERIE_ = 3 ORDER BY NUM_LIN)")
                  .toString(),
              "0/sn/NULL NULL/sn/NULL");

    TTicket aparcado;
    aparcado.SetNumero(700);
    aparcado.SetSerie(5);
    ASSERT_GT(aparcado.ConsultarAparcado(*q_), 0);
    aparcado.GetLinea(1)->SetComentario("N");
    EXPECT_EQ(aparcado.ActualizarAparcado(*s_), 1);
    EXPECT_EQ(Scalar("SELECT LIST(COALESCE(COMENTARIO, 'NULL') || '/' || COMANDAIMPRESA || INVITACION, ' ') FROM "
                     "(SELECT * FROM LINEAVENTA_APARCADO WHERE TICKET_ = 700 AND SERIE_ = 5 ORDER BY NUM_LIN)")
                  .toString(),
              "NULL/ns N/ns");
}

// ---- Refused saves -------------------------------------------------------------------

// The tickets committed once for the suite: another terminal sees them.
class TicketsRechazadosTest : public TicketsGuardadosDeNuevoTest {
protected:
    static void SetUpTestSuite() {
        TicketsGuardadosDeNuevoTest::SetUpTestSuite();
        testsupport::MessageRecorder mensajes;
        db::Transaction tr(db_->db());
        db::Query q(tr);
        db::Statement s(tr);
        Escribir(tr, q, s);
        tr.commit();
    }
    void SetUp() override { MasterDbTest::SetUp(); }
};

// What a save may change of a ticket in memory: what any sale's save
// changes, and its parked and final keys.
std::string MemoriaDe(const TTicket &t) {
    std::ostringstream m;
    m << prueba::MemoriaDeVenta(t) << "; aparcado " << t.CargadoAparcado << " " << t.SerieAparcado << "/"
      << t.TicketAparcado << " caja " << t.CajaAparcado << " definitivo " << t.SerieDef << "/" << t.TicketDef;
    return m.str();
}

// A save checked for what it gives back of the ticket in memory when refused.
void GuardarDevolviendo(TTicket &t, const std::function<void()> &guardar) {
    testsupport::MemoriaDevuelta([&t] { return MemoriaDe(t); }, guardar);
}

// The user adds a set menu with a dish to the ticket (never written yet).
void ConMenuNuevo(TTicket &t) {
    TLineaVenta &l = Linea(t, "M", 1);
    prueba::Plato(prueba::Grupo(prueba::Menu(l), "Primeros"), "A");
}

// Another terminal editing the closed ticket's head row.
const char *const kCabeceraRetenida = "UPDATE TICKET SET REFERENCIA = 'otra' WHERE TICKET_ = 41 AND SERIE_ = 3";

// What the user saves and what another terminal holds meanwhile.
struct Rechazado {
    const char *nombre;
    const char *retenida;
    const char *registro;
    std::function<void(db::Query &, db::Statement &)> guardar;
    testsupport::Accion accion = testsupport::Accion::Actualizar;  // a delete is said as one
};

std::vector<Rechazado> Rechazados() {
    const auto cerrado = [](db::Query &q) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(41);
        t->SetSerie(3);
        EXPECT_EQ(t->Consultar(q), 1);
        return t;
    };
    const auto aparcado = [](db::Query &q) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(700);
        t->SetSerie(5);
        EXPECT_GT(t->ConsultarAparcado(q), 0);
        return t;
    };
    // A new ticket 3/42 of register 2 for customer 15.
    const auto nuevo = [](db::Query &q) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(42);
        t->SetSerie(3);
        t->Turno.Caja->SetCodigo(2);
        t->Cliente.SetCodigo(15);
        t->Cliente.Consultar(q);
        return t;
    };
    const auto reservado = [](db::Query &q) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(4);
        EXPECT_EQ(t->ConsultarReservado(q), 1);
        return t;
    };
    return {
        // A closed ticket's update: its reference changed, the second line
        // held, which the save writes after the head row.
        {"CerradoActualizado", "UPDATE LINEAVENTA SET COMENTARIO = 'otro' WHERE TICKET_ = 41 AND SERIE_ = 3 AND NUM_LIN = 1",
         "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->SetReferencia("Nueva");
             t->SetObservaciones("Cambiadas");
             t->Guardar(s);
         }},
        // A closed ticket's delete: its lines and receivable go first, the
        // head row another terminal holds last.
        {"CerradoEliminado", "UPDATE TICKET SET REFERENCIA = 'otra' WHERE TICKET_ = 41 AND SERIE_ = 3",
         "el ticket 3/41", [cerrado](db::Query &q, db::Statement &s) { cerrado(q)->Eliminar(s); },
         testsupport::Accion::Eliminar},
        // A new ticket of a number another terminal is inserting.
        {"CerradoInsertado", "INSERT INTO TICKET (TICKET_, SERIE_, CAJA_) VALUES (42, 3, 2)", "el ticket 3/42",
         [nuevo](db::Query &q, db::Statement &s) {
             auto t = nuevo(q);
             Linea(*t, "A", 1);
             t->Guardar(s);
         }},
        // A new ticket selling a voucher, owing on account: the voucher is
        // issued with its line, then the customer's balance another terminal
        // holds refuses it.
        {"CerradoInsertadoConUnBono", "UPDATE CLIENTE SET NOMBRE = 'Ana' WHERE CLIENTE_ = 15", "el ticket 3/42",
         [nuevo](db::Query &q, db::Statement &s) {
             auto t = nuevo(q);
             TLineaVenta &l = Linea(*t, "BN", 1);
             l.Kit = std::make_unique<TBono>();
             l.Kit->SetCodigo("BN");
             l.EsKit = true;
             t->CUENTA = 2.5;
             t->CrearVencimiento(t->CUENTA);
             GuardarDevolviendo(*t, [&] { t->Guardar(s); });
         }},
        // A parked ticket closed: its parked copy goes first, and another
        // terminal holds one of its lines.
        {"AparcadoCerrado",
         "UPDATE LINEAVENTA_APARCADO SET COMENTARIO = 'otro' WHERE TICKET_ = 700 AND SERIE_ = 5 AND NUM_LIN = 1",
         "el ticket 3/43",
         [aparcado](db::Query &q, db::Statement &s) {
             auto t = aparcado(q);
             t->SetNumero(43);
             t->SetSerie(3);
             t->Turno.Caja->SetCodigo(2);
             t->SetNuevo(true);
             try {
                 t->Guardar(s);
             } catch (...) {
                 EXPECT_EQ(t->TicketAparcado, 700) << "the parked key comes back with the refusal";
                 EXPECT_EQ(t->SerieAparcado, 5);
                 EXPECT_TRUE(t->GetNuevo());
                 throw;
             }
         }},
        // A parked ticket rewritten with a set menu added, whose dish's row
        // another terminal is storing.
        {"AparcadoConUnMenuNuevo",
         "INSERT INTO LINEAVENTA_APARCADO (TICKET_, SERIE_, NUM_LIN, CAJA_) VALUES (700, 5, 3, 6)",
         "el ticket aparcado 5/700",
         [aparcado](db::Query &q, db::Statement &s) {
             auto t = aparcado(q);
             ConMenuNuevo(*t);
             GuardarDevolviendo(*t, [&] { t->ActualizarAparcado(s); });
         }},
        // A reserved ticket rewritten with a line added, whose row another
        // terminal is storing.
        {"ReservadoConUnaLineaNueva", "INSERT INTO LINEAVENTA_RESERVADO (TICKET_, NUM_LIN) VALUES (4, 2)",
         "el ticket reservado 4",
         [reservado](db::Query &q, db::Statement &s) {
             auto t = reservado(q);
             Linea(*t, "B", 1);
             GuardarDevolviendo(*t, [&] { t->ActualizarReservado(s); });
         }},
        // A parked ticket rewritten: its reference changed, a line held.
        {"AparcadoActualizado",
         "UPDATE LINEAVENTA_APARCADO SET COMENTARIO = 'otro' WHERE TICKET_ = 700 AND SERIE_ = 5 AND NUM_LIN = 1",
         "el ticket aparcado 5/700",
         [aparcado](db::Query &q, db::Statement &s) {
             auto t = aparcado(q);
             t->SetReferencia("Nueva");
             GuardarDevolviendo(*t, [&] { t->ActualizarAparcado(s); });
         }},
        // A parked ticket deleted: the header another terminal holds goes last.
        {"AparcadoEliminado", "UPDATE TICKET_APARCADO SET REFERENCIA = 'otra' WHERE TICKET_ = 700 AND SERIE_ = 5",
         "el ticket aparcado 5/700",
         [aparcado](db::Query &q, db::Statement &s) {
             auto t = aparcado(q);
             t->BorrarComandas = true;
             GuardarDevolviendo(*t, [&] { t->EliminarAparcado(s, true); });
         },
         testsupport::Accion::Eliminar},
        // A reserved ticket rewritten: its reference changed, a line held.
        {"ReservadoActualizado",
         "UPDATE LINEAVENTA_RESERVADO SET COMENTARIO = 'otro' WHERE TICKET_ = 4 AND NUM_LIN = 1",
         "el ticket reservado 4",
         [reservado](db::Query &q, db::Statement &s) {
             auto t = reservado(q);
             t->SetReferencia("Nueva");
             GuardarDevolviendo(*t, [&] { t->ActualizarReservado(s); });
         }},
        // A reserved ticket deleted: the header another terminal holds goes last.
        {"ReservadoEliminado", "UPDATE TICKET_RESERVADO SET REFERENCIA = 'otra' WHERE TICKET_ = 4",
         "el ticket reservado 4",
         [reservado](db::Query &q, db::Statement &s) {
             auto t = reservado(q);
             GuardarDevolviendo(*t, [&] { t->EliminarReservado(s); });
         },
         testsupport::Accion::Eliminar},
        // One column of a closed ticket written on its own (the cash given,
        // the change, a mark), its head row held.
        {"CerradoContado", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->CONTADO = 20;
             t->ActualizarContado(s);
         }},
        {"CerradoCambio", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->CAMBIO = 2.5;
             t->ActualizarCambio(s);
         }},
        {"CerradoTicketBAI", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->TICKETBAI_ID = 77;
             t->ActualizarTicketBAI(s);
         }},
        {"CerradoEnviadoEmail", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->SetEnviadoEmail(true);
             t->ActualizarEnviadoEmail(s);
         }},
        {"CerradoImpreso", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->Impreso = !t->Impreso;
             t->ActualizarImpreso(s);
         }},
        {"CerradoValidado", kCabeceraRetenida, "el ticket 3/41",
         [cerrado](db::Query &q, db::Statement &s) {
             auto t = cerrado(q);
             t->SetValidado(!t->GetValidado());
             t->ActualizarValidado(s);
         }},
        // A parked ticket's kitchen order marked printed, a line held.
        {"AparcadoComandaImpresa",
         "UPDATE LINEAVENTA_APARCADO SET COMENTARIO = 'otro' WHERE TICKET_ = 700 AND SERIE_ = 5 AND NUM_LIN = 1",
         "el ticket aparcado 5/700",
         [aparcado](db::Query &q, db::Statement &s) { aparcado(q)->MarcarComandaImpresa(s); }},
    };
}

class TicketRechazado : public TicketsRechazadosTest, public ::testing::WithParamInterface<Rechazado> {};

TEST_P(TicketRechazado, TheSaveIsRefusedWholeAndNamed) {
    const Rechazado &r = GetParam();
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {r.retenida, r.guardar, r.registro, {}, testsupport::Aviso::LanzadoOEnCaja, r.accion}));
}

INSTANTIATE_TEST_SUITE_P(Casos, TicketRechazado, ::testing::ValuesIn(Rechazados()),
                         [](const auto &info) { return std::string(info.param.nombre); });

// A ticket refused while another terminal held a line is saved again once
// the line is let go, with what the user changed.
TEST_F(TicketsRechazadosTest, SavedAgainOnceLetGoItStoresWhatTheUserChanged) {
    db::Transaction tr(db_->db());
    db::Query q(tr);
    db::Statement s(tr);
    TTicket t;
    t.SetNumero(700);
    t.SetSerie(5);
    ASSERT_GT(t.ConsultarAparcado(q), 0);
    t.SetNumero(43);
    t.SetSerie(3);
    t.Turno.Caja->SetCodigo(2);
    t.SetNuevo(true);
    {
        testsupport::OtraTerminal otra(
            *db_, "UPDATE LINEAVENTA_APARCADO SET COMENTARIO = 'otro' WHERE TICKET_ = 700 AND SERIE_ = 5 AND NUM_LIN = 1");
        EXPECT_THROW(t.Guardar(s), db::Error);
    }
    t.Guardar(s);
    db::Query r(tr);
    r.sql().add("SELECT (SELECT COUNT(*) FROM TICKET WHERE TICKET_ = 43 AND SERIE_ = 3) || '/' || "
                "(SELECT COUNT(*) FROM LINEAVENTA WHERE TICKET_ = 43 AND SERIE_ = 3) || '/' || "
                "(SELECT COUNT(*) FROM TICKET_APARCADO WHERE TICKET_ = 700) || '/' || "
                "(SELECT COUNT(*) FROM LINEAVENTA_APARCADO WHERE TICKET_ = 700) FROM RDB$DATABASE");
    r.open();
    EXPECT_EQ(r.field(0).asString(), "1/2/0/0") << "the closed ticket with its lines, the parked copy gone";
    r.close();
    tr.rollback();
}

}  // namespace
