// Tickets: reading a TICKET row (whole, without the newer columns, with a NULL
// place, failing), the customer's name and discount taken from the ticket,
// numbering by the first gap and by the highest number, the full reset, the
// delete with its lines and online order, the printed and validated marks.
#include "testsupport/MasterDbTest.h"
#include "tickets/ConjuntoDocsVenta.h"
#include "tickets/LineaVenta.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The columns every TICKET data set must have; the others are read when present.
const char *const kObligatorias =
    "TICKET_, TURNO, VENDEDOR_, NOMVENDEDOR, CAJA_, ALMACEN_, SERIE_, FECHA_APERTURA, CLIENTE_, LOCALIZADOR, "
    "TIPOLOCALIZADOR, NCOMENSALES, FECHAAPERTURA, FECHACIERRE, NOMCLI, PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, "
    "CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, VARSIMO, HABITACION_VARSIMO, BASE1, "
    "BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, CAMBIO, IMPRESO, "
    "VALIDADO, BONIFICACION, APAGAR, SINCRONIZADO, OBSERVACIONES";

// Fixture for stored tickets. TicketCompleto writes one full row with its customer, Numeros writes
// bare rows that hold little more than a key, and Leer loads a ticket from any SELECT the test
// supplies. Tests of reading use the first and the last; tests of numbering, existence, deletion
// and marks need only bare rows.
class TicketTest : public MasterDbTest<> {
protected:
    // Ticket 41 of series 3, register 2, with a distinct value in every column.
    void TicketCompleto(const std::string &localizador = "'M07'") {
        // The name and the discount of 5 differ on purpose from the 'Mesa de Ana' and 10 of the
        // ticket below, so a test can tell which row a value came from.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, DTO) VALUES (15, 'Ana Ruiz', '12345678Z', 5)");
        // The place is pasted into the SQL as it comes, so the caller supplies the quotes: "'M07'"
        // for a code, "NULL" for none.
        Exec("INSERT INTO TICKET (TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, SERIE_, FECHA_APERTURA, "
             "CLIENTE_, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHAAPERTURA, FECHACIERRE, NUMLINEAS, NOMCLI, "
             "PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, "
             "TARJETA, VALE, OTRASFP, VARSIMO, HABITACION_VARSIMO, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, "
             "IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, CAMBIO, IMPRESO, VALIDADO, BONIFICACION, "
             "APAGAR, SINCRONIZADO, OBSERVACIONES, NUMCOMANDA, REFERENCIA, ID_TERMINAL, ID_TERMINAL_COBRO, "
             "HORAIMPCUENTA, ID, TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, TPVPC_CECABANK, TPVPC_REDSYS, TICKETBAI_ID, "
             "SERIE_TICKET_RECT, NUMERO_TICKET_RECT, ENVIADO_EMAIL, REPARTIDOR_, NOMREPARTIDOR, CID) VALUES ("
             "41, 2, 9, 'V01', 'Luis', 'A01', 3, '2026-03-01 08:00:00', 15, " + localizador + ", 'MESA', 4, "
             "'2026-03-01 13:05:00', '2026-03-01 14:10:00', 2, 'Mesa de Ana', 10, 2.5, 3, 20.1, 2.01, 0.5, "
             "22.61, 10, 5, 6, 1.61, 0, 12.34, '204', 11, 7, 2.1, 0.3, 1.1, 0.7, 0.21, 0.11, 0.07, 0.02, 0.39, "
             "'N', 'S', 0.61, 22, 'S', 'Sin gluten', 118, 'REF-9', 'TPV-1', 'TPV-2', '2026-03-01 14:00:00', "
             "'ID-41', 'T-555', 17, 'ceca', 'redsys', 88, 1, 39, 'S', 'R01', 'Marta', 'CID-41')");
    }
    void Leer(TTicket &t, const std::string &select) {
        // Calls SetDatos directly instead of Consultar, so the test decides which columns the data
        // set has. The old SQL is cleared first because add appends to it, and SetDatos reads the
        // row on which open leaves the query.
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        t.SetDatos(*q_);
        q_->close();
    }
    void Numeros(int serie, int caja, const std::vector<int> &numeros) {
        // Only the key and the register are given; the other columns keep the defaults of the
        // table. An empty list inserts nothing.
        for (int n : numeros)
            Exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_) VALUES (" + std::to_string(n) + ", " +
                 std::to_string(serie) + ", " + std::to_string(caja) + ")");
    }
};

TEST_F(TicketTest, ReadsEveryColumnOfAFullRow) {
    TicketCompleto();
    TTicket t;
    t.SetSerie(3);
    t.SetNumero(41);
    // The row holds 88. Finding 5 after the read proves that the column was left alone and not
    // that it happened to match.
    t.TICKETBAI_ID = 5;
    ASSERT_EQ(t.Consultar(*q_), 1);

    EXPECT_EQ(t.GetNumero(), 41);
    EXPECT_EQ(t.Turno.TURNO, 9);
    EXPECT_EQ(t.Vendedor.VENDEDOR_, "V01");
    EXPECT_EQ(t.Vendedor.NOMBRE, "Luis");
    EXPECT_EQ(t.Turno.Caja->CAJA_, 2);
    EXPECT_EQ(t.Turno.Caja->Almacen.GetCodigo(), "A01");
    EXPECT_EQ(t.GetSerie(), 3);
    // The series is reachable in two ways, through GetSerie and through the Serie object, and a
    // read has to leave both at the same value.
    EXPECT_EQ(t.Serie->SERIE_, 3);
    EXPECT_EQ(t.Turno.FECHA_APERTURA, db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
    EXPECT_EQ(t.CID, "CID-41");
    EXPECT_EQ(t.Localizador.LOCALIZADOR_, "M07");
    EXPECT_EQ(t.Localizador.TIPO, "MESA");
    EXPECT_EQ(t.Localizador.NCOMENSALES, 4);
    EXPECT_EQ(t.FechaApertura, db::DateTime::fromParts(2026, 3, 1, 13, 5, 0));
    EXPECT_EQ(t.FECHACIERRE, db::DateTime::fromParts(2026, 3, 1, 14, 10, 0));
    EXPECT_DOUBLE_EQ(t.PORDTO, 10);
    EXPECT_DOUBLE_EQ(t.IMPORTEDTO, 2.5);
    EXPECT_DOUBLE_EQ(t.PORCOMI_VENDEDOR, 3);
    EXPECT_DOUBLE_EQ(t.BASE, 20.1);
    EXPECT_DOUBLE_EQ(t.CUANTIAIVA, 2.01);
    EXPECT_DOUBLE_EQ(t.CUANTIARECARGO, 0.5);
    EXPECT_DOUBLE_EQ(t.Total, 22.61);
    EXPECT_DOUBLE_EQ(t.CONTADO, 10);
    EXPECT_DOUBLE_EQ(t.CUENTA, 5);
    EXPECT_DOUBLE_EQ(t.TARJETA, 6);
    EXPECT_DOUBLE_EQ(t.VALE, 1.61);
    EXPECT_EQ(t.ImporteVarsimo, 12.34);  // the stored double, not a float near it
    EXPECT_EQ(t.HabitacionVarsimo, "204");
    const std::vector<std::pair<double, double>> importes = {
        {t.BASE1, 11},         {t.BASE2, 7},          {t.BASE3, 2.1},        {t.BASEEXENTA, 0.3},
        {t.IMPORTEIVA1, 1.1},  {t.IMPORTEIVA2, 0.7},  {t.IMPORTEIVA3, 0.21}, {t.RECARGO1, 0.11},
        {t.RECARGO2, 0.07},    {t.RECARGO3, 0.02},    {t.CAMBIO, 0.39},      {t.BONIFICACION, 0.61},
        {t.APAGAR, 22}};
    // The index is printed because the pairs carry no name: a failure at 10, for example, is
    // CAMBIO.
    for (std::size_t i = 0; i < importes.size(); ++i) EXPECT_DOUBLE_EQ(importes[i].first, importes[i].second) << i;
    // A new ticket starts with Impreso true, so false can only come from the 'N' in the row.
    EXPECT_FALSE(t.Impreso);
    EXPECT_TRUE(t.GetValidado());
    EXPECT_TRUE(t.GetSincronizado());
    EXPECT_EQ(t.OBSERVACIONES, "Sin gluten");
    EXPECT_EQ(t.NumComanda, 118);
    EXPECT_EQ(t.Referencia, "REF-9");
    EXPECT_EQ(t.IdTerminal, "TPV-1");
    EXPECT_EQ(t.ID_TERMINAL_COBRO, "TPV-2");
    EXPECT_EQ(t.HoraImpCuenta, db::DateTime::fromParts(2026, 3, 1, 14, 0, 0));
    EXPECT_EQ(t.Id, "ID-41");
    EXPECT_EQ(t.GetTarjetaFidelizacion(), "T-555");
    EXPECT_EQ(t.PuntosFidelizacion, 17);
    EXPECT_EQ(t.TpvpcCecabank, "ceca");
    EXPECT_EQ(t.TpvpcRedsys, "redsys");
    EXPECT_EQ(t.SerieTicketRect, 1);
    EXPECT_EQ(t.NumeroTicketRect, 39);
    EXPECT_TRUE(t.GetEnviadoEmail());
    EXPECT_EQ(t.Repartidor->VENDEDOR_, "R01");
    EXPECT_EQ(t.Repartidor->NOMBRE, "Marta");
    EXPECT_EQ(t.TICKETBAI_ID, 5) << "the TicketBAI identifier is not read back";
    EXPECT_FALSE(t.GetNuevo()) << "a ticket read is stored: saving it again updates its row";
    // Filling the members from the row must not count as a change made by the user.
    EXPECT_FALSE(t.GetModificado());
}

TEST_F(TicketTest, TheTicketsNameAndDiscountWinOverTheCustomers) {
    TicketCompleto();
    TTicket t;
    t.SetSerie(3);
    t.SetNumero(41);
    ASSERT_EQ(t.Consultar(*q_), 1);
    EXPECT_EQ(t.Cliente.CLIENTE_, 15);
    // The NIF exists only in CLIENTE, so this shows that the customer record is loaded. The name
    // and discount of the ticket must be applied after it: in the other order, 'Ana Ruiz' and 5
    // would replace 'Mesa de Ana' and 10.
    EXPECT_EQ(t.Cliente.NIF, "12345678Z") << "the customer itself is read";
    EXPECT_EQ(t.Cliente.NOMBRE, "Mesa de Ana");
    EXPECT_DOUBLE_EQ(t.Cliente.DTO, 10);
    EXPECT_EQ(t.NOMCLI, "Mesa de Ana");
}

TEST_F(TicketTest, ANullPlaceReadsAsAnEmptyCode) {
    TicketCompleto("NULL");
    TTicket t;
    // A code set beforehand shows that NULL overwrites the member with an empty string; without
    // it, an untouched member would look the same.
    t.Localizador.SetCodigo("B01");
    t.SetSerie(3);
    t.SetNumero(41);
    ASSERT_EQ(t.Consultar(*q_), 1);
    EXPECT_EQ(t.Localizador.LOCALIZADOR_, "");
}

TEST_F(TicketTest, ADataSetWithoutTheNewerColumnsKeepsThoseMembers) {
    TicketCompleto();
    TTicket t;
    // Each of these members gets a value different from the one in the row (7 against 118, "antes"
    // against 'REF-9'), so both a read of the column and a reset to the default would be noticed.
    t.NumComanda = 7;
    t.Referencia = "antes";
    t.Id = "id previo";
    t.SetIdTerminal("T0");
    t.SetTarjetaFidelizacion("T-1");
    t.SerieTicketRect = 4;
    t.NumeroTicketRect = 8;
    t.SetEnviadoEmail(true);
    t.Repartidor->SetVendedor("R9");
    t.CID = "cid previo";
    // The row does hold the newer columns; it is the SELECT that leaves them out. What counts is
    // the data set, not the table.
    Leer(t, std::string("SELECT ") + kObligatorias + " FROM TICKET");
    EXPECT_EQ(t.GetNumero(), 41) << "the required columns are read";
    EXPECT_EQ(t.OBSERVACIONES, "Sin gluten");
    EXPECT_EQ(t.NumComanda, 7);
    EXPECT_EQ(t.Referencia, "antes");
    EXPECT_EQ(t.Id, "id previo");
    EXPECT_EQ(t.IdTerminal, "T0");
    EXPECT_EQ(t.GetTarjetaFidelizacion(), "T-1");
    EXPECT_EQ(t.SerieTicketRect, 4);
    EXPECT_EQ(t.NumeroTicketRect, 8);
    EXPECT_TRUE(t.GetEnviadoEmail());
    EXPECT_EQ(t.Repartidor->VENDEDOR_, "R9");
    EXPECT_EQ(t.CID, "cid previo");
}

TEST_F(TicketTest, AReadThatFailsReachesTheCaller) {
    TicketCompleto();
    // A required column missing, and one holding what is not a number.
    for (const std::string &select :
         {std::string("SELECT TICKET_, TURNO, VENDEDOR_ FROM TICKET"),
          std::string("SELECT ") + kObligatorias + ", 'x' AS NUMCOMANDA FROM TICKET"}) {
        // A new ticket for each SELECT, so that a partly filled one from the first failure does
        // not reach the second.
        TTicket t;
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        // The second SELECT has all the required columns, so it fails only on NUMCOMANDA. That
        // column may be absent, but when present it must hold a number: a bad value is not treated
        // like a missing one. The type of the exception is left open.
        EXPECT_ANY_THROW(t.SetDatos(*q_)) << select;
        // SetDatos does not get to the end, so the query is closed here before the next SQL is
        // set.
        q_->close();
    }
}

TEST_F(TicketTest, ExistsOnlyForItsNumberAndSeries) {
    Numeros(3, 2, {41});
    Numeros(4, 2, {42});
    const struct {
        int serie, numero;
        // In both negative cases the number and the series exist, but in different rows: 42
        // belongs to series 4 and 41 to series 3. A query that checked only one of the two would
        // answer true.
        bool existe;
    } casos[] = {{3, 41, true}, {3, 42, false}, {4, 41, false}};
    for (const auto &c : casos) {
        TTicket t;
        t.SetSerie(c.serie);
        t.SetNumero(c.numero);
        EXPECT_EQ(t.Existe(*q_), c.existe) << c.serie << "/" << c.numero;
    }
}

TEST_F(TicketTest, TheFirstGapOfTheSeriesBecomesTheNumber) {
    const struct {
        const char *nombre;
        std::vector<int> numeros;
        int esperado;
    } casos[] = {
        {"gap", {1, 2, 5}, 3},      {"none", {}, 1},          {"no gap", {1, 2, 3}, 4},
        {"zeros skipped", {0, 1, 2}, 3}, {"first missing", {2, 3}, 1}, {"negative first", {-3, 1, 2}, 1},
    };
    for (const auto &c : casos) {
        // The cases share the table, so the numbers of the previous one must go first.
        Exec("DELETE FROM TICKET");
        Numeros(3, 1, c.numeros);
        Numeros(8, 1, {1, 2, 3, 4, 5, 6});  // another series counts for nothing
        TTicket t;
        t.SetSerie(3);
        // The number is both returned and set in the ticket. For {1, 2, 5} it is 3, the first one
        // missing; for {1, 2, 3} there is no gap and it is 4, one past the last; for {2, 3} it is
        // 1.
        db::Value n = t.GetListaNumeros(*q_);
        EXPECT_EQ(n.toInt(), c.esperado) << c.nombre;
        EXPECT_EQ(t.GetNumero(), c.esperado) << c.nombre;
        EXPECT_TRUE(q_->active()) << "the query is left open";
        // GetListaNumeros does not close the query, so its caller has to do it before using q_ for
        // something else.
        q_->close();
    }
}

TEST_F(TicketTest, TheHighestNumberCountsPerSeriesAndRegister) {
    Numeros(3, 1, {4, 9});
    Numeros(3, 2, {12});
    Numeros(5, 1, {30});
    const struct {
        // The case 5/2 matters most: series 5 has tickets and register 2 has tickets, but none has
        // both, so the result is 0. Series 3 gives 9 on register 1 and 12 on register 2, which
        // shows that the register counts too.
        int serie, caja, esperado;
    } casos[] = {{3, 1, 9}, {3, 2, 12}, {5, 1, 30}, {5, 2, 0}, {6, 1, 0}};
    for (const auto &c : casos) {
        TTicket t;
        t.SetSerie(c.serie);
        t.Turno.Caja->SetCodigo(c.caja);
        // Unlike GetListaNumeros, this call only reports. The 77 must still be there afterwards,
        // and whoever wants the next number has to work it out and set it.
        t.SetNumero(77);
        EXPECT_EQ(t.GetUltimoNumero(*q_), c.esperado) << c.serie << "/" << c.caja;
        EXPECT_EQ(t.GetNumero(), 77) << "the ticket keeps its number";
    }
}

TEST_F(TicketTest, AFullResetClearsTheTicketAndKeepsWhatTheNextOneInherits) {
    TTicket t;
    // Everything away from its default.
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    t.Vencimiento = std::make_unique<TVencimientoTPV>();
    // The raw pointer is kept only to compare addresses after the reset; the ticket owns the
    // object. Since the reset keeps the online order, it must be this same object and not a new
    // one.
    auto *pedido = new TPedidoSinqro;
    t.PedidoSinqro.reset(pedido);
    t.SetFechaCierre(db::DateTime::fromParts(2026, 1, 2, 3, 4, 5));
    // One time serves for several members. The shift keeps it through the reset, while
    // FechaApertura, HoraImpCuenta and HoraEnvOrden go back to an empty date.
    const db::DateTime apertura = db::DateTime::fromParts(2026, 1, 2, 8, 0, 0);
    t.Turno.SetFechaApertura(apertura);
    t.Turno.SetTurno(4);
    t.Turno.Valor2 = 1;
    t.Turno.Indicador1 = true;
    t.Turno.Caja->SetCodigo(6);
    t.SetSerie(3);
    t.Localizador.SetCodigo("M01");
    t.Localizador.SetTipo("MESA");
    t.Localizador.SetNComensales(6);
    t.Localizador.SetTarifa("3");
    // Puts a document in the place's own list, so that the check for an empty list after the reset
    // means something.
    t.Localizador.Documentos->Add(std::make_unique<TTicket>());
    t.Vendedor.SetVendedor("V1");
    t.Cliente.SetCodigo(15);
    t.SetNumero(41);
    t.NumLinea = 3;
    t.PORCOMI_VENDEDOR = 1;
    t.SetNombreCliente("Ana");
    t.SetTotal(5);
    t.PORDTO = t.IMPORTEDTO = t.BASE = t.CUANTIAIVA = t.CUANTIARECARGO = 1;
    t.BASE1 = t.BASE2 = t.BASE3 = t.BASEEXENTA = 1;
    t.IMPORTEIVA1 = t.IMPORTEIVA2 = t.IMPORTEIVA3 = t.RECARGO1 = t.RECARGO2 = t.RECARGO3 = 1;
    t.CONTADO = t.CUENTA = t.TARJETA = t.VALE = t.CAMBIO = 1;
    t.ImportesFP->SetTotal(9);
    t.SetValidado(true);
    t.FechaApertura = apertura;
    t.ImporteVarsimo = 2;
    t.HabitacionVarsimo = "204";
    // The default is true, so false is the value that lets the reset be seen.
    t.Impreso = false;
    t.ImpresoBorrador = t.CargadoAparcado = t.MantenerFechaApertura = true;
    t.BONIFICACION = t.APAGAR = 1;
    t.SetSincronizado(true);
    t.OBSERVACIONES = "x";
    t.TicketDef = t.SerieDef = t.TicketAparcado = t.SerieAparcado = t.MaxOrdenEnviado = 2;
    t.ValidadoAparcado = true;
    t.HoraImpCuenta = t.HoraEnvOrden = apertura;
    t.EstadoPrep = "2";
    t.SetIdTerminalCobro("C1");
    t.SetTarjetaFidelizacion("T1");
    t.TpvpcRedsys = t.TpvpcCecabank = "x";
    t.PuntosFidelizacion = t.TICKETBAI_ID = 3;
    t.Repartidor->SetVendedor("R1");
    // What the next ticket inherits.
    t.CajaAparcado = 5;
    t.NumComanda = 118;
    t.Referencia = "REF";
    t.Id = "ID-1";
    t.SetIdTerminal("TPV-1");
    t.BorrarComandas = true;
    t.InicioIdCliBono = 1000;
    t.Delegacion = 2;
    t.NumeroTicketRect = 9;
    t.SerieTicketRect = 1;
    // The reset leaves both flags as they are. A caller that reuses the object for another ticket
    // has to set them itself, or it will still count as stored and modified.
    t.SetNuevo(false);
    t.SetModificado(true);

    // Everything above is set before this single call, and everything below only looks at the
    // result. A member added to TTicket needs a value above and an entry in one of the two lists.
    t.InitCompleto();

    // Each entry is a label and a check that runs later, in the loop. The labels name the group
    // that failed, and since EXPECT does not stop the test, one run shows every group that is
    // wrong.
    const std::vector<std::pair<const char *, std::function<bool()>>> reseteados = {
        {"lines", [&] { return t.Lineas && t.Lineas->empty(); }},
        {"receivable", [&] { return !t.Vencimiento; }},
        {"closing", [&] { return t.FECHACIERRE == db::DateTime(); }},
        {"shift", [&] { return t.Turno.TURNO == 0 && t.Turno.Valor2 == 0 && !t.Turno.Indicador1; }},
        {"register", [&] { return t.Turno.Caja->CAJA_ == 0 && t.GetSerie() == 0 && t.Serie->SERIE_ == 0; }},
        {"place", [&] {
             // The tariff goes back to "1", not to an empty string. The place code is missing here
             // because it survives the reset; it is checked in the second list.
             return t.Localizador.TIPO.empty() && t.Localizador.NCOMENSALES == 0 && t.Localizador.TARIFA == "1" &&
                    t.Localizador.Documentos->GetCount() == 0;
         }},
        {"seller and customer", [&] { return t.Vendedor.VENDEDOR_.empty() && t.Cliente.CLIENTE_ == 0; }},
        {"number", [&] { return t.GetNumero() == 0 && t.NumeroTemporal == 0 && t.NumLinea == 0; }},
        {"amounts", [&] {
             // Exact comparison with 0 is right here: the members are assigned, not calculated, so
             // no rounding is involved.
             return t.PORCOMI_VENDEDOR == 0 && t.Total == 0 && t.PORDTO == 0 && t.IMPORTEDTO == 0 && t.BASE == 0 &&
                    t.CUANTIAIVA == 0 && t.CUANTIARECARGO == 0 && t.BASE1 == 0 && t.BASE2 == 0 && t.BASE3 == 0 &&
                    t.BASEEXENTA == 0 && t.IMPORTEIVA1 == 0 && t.IMPORTEIVA2 == 0 && t.IMPORTEIVA3 == 0 &&
                    t.RECARGO1 == 0 && t.RECARGO2 == 0 && t.RECARGO3 == 0 && t.CONTADO == 0 && t.CUENTA == 0 &&
                    t.TARJETA == 0 && t.VALE == 0 && t.CAMBIO == 0 && t.BONIFICACION == 0 && t.APAGAR == 0;
         }},
        {"customer name", [&] { return t.NOMCLI.empty(); }},
        {"payment split", [&] { return t.ImportesFP->Total == 0; }},
        {"validated", [&] { return !t.GetValidado(); }},
        {"opening and hotel", [&] {
             return t.FechaApertura == db::DateTime() && t.ImporteVarsimo == 0 && t.HabitacionVarsimo.empty();
         }},
        {"print and parked flags", [&] {
             // Impreso is the odd one out, as its reset value is true while the other flags go to
             // false.
             return t.Impreso && !t.ImpresoBorrador && !t.CargadoAparcado && !t.MantenerFechaApertura &&
                    !t.ValidadoAparcado;
         }},
        {"synchronised and remarks", [&] { return !t.GetSincronizado() && t.OBSERVACIONES.empty(); }},
        {"parked keys", [&] {
             return t.TicketDef == 0 && t.SerieDef == 0 && t.TicketAparcado == 0 && t.SerieAparcado == 0 &&
                    t.MaxOrdenEnviado == 0;
         }},
        {"times and state", [&] {
             // The state returns to the text "0", the same as in a new ticket, and not to an empty
             // string.
             return t.HoraImpCuenta == db::DateTime() && t.HoraEnvOrden == db::DateTime() && t.EstadoPrep == "0";
         }},
        {"terminal, card and gateways", [&] {
             return t.ID_TERMINAL_COBRO.empty() && t.GetTarjetaFidelizacion().empty() && t.TpvpcRedsys.empty() &&
                    t.TpvpcCecabank.empty() && t.PuntosFidelizacion == 0 && t.TICKETBAI_ID == 0;
         }},
        {"delivery person", [&] { return t.Repartidor && t.Repartidor->VENDEDOR_.empty(); }},
    };
    for (const auto &[nombre, ok] : reseteados) EXPECT_TRUE(ok()) << "reset: " << nombre;

    // The reverse of the list above: these members must come through with the values set before
    // the call. Clearing one of them in InitCompleto would lose data that the next ticket
    // inherits.
    const std::vector<std::pair<const char *, std::function<bool()>>> guardados = {
        {"opening of the shift", [&] { return t.Turno.FECHA_APERTURA == apertura; }},
        {"place code", [&] { return t.Localizador.LOCALIZADOR_ == "M01"; }},
        {"parked register", [&] { return t.CajaAparcado == 5; }},
        {"kitchen order", [&] { return t.NumComanda == 118; }},
        {"reference and id", [&] { return t.Referencia == "REF" && t.Id == "ID-1"; }},
        {"terminal", [&] { return t.IdTerminal == "TPV-1"; }},
        {"kitchen orders' delete", [&] { return t.BorrarComandas; }},
        {"vouchers", [&] { return t.InicioIdCliBono == 1000 && t.Delegacion == 2; }},
        {"rectified ticket", [&] { return t.NumeroTicketRect == 9 && t.SerieTicketRect == 1; }},
        {"online order", [&] { return t.PedidoSinqro.get() == pedido; }},
        {"new and modified", [&] { return !t.GetNuevo() && t.GetModificado(); }},
    };
    for (const auto &[nombre, ok] : guardados) EXPECT_TRUE(ok()) << "kept: " << nombre;
}

TEST_F(TicketTest, ANewTicketHasItsDefaults) {
    TTicket t;
    EXPECT_EQ(t.GetTipo(), 13);
    EXPECT_EQ(t.NombreClase, "TTicket");
    EXPECT_TRUE(t.Impreso);
    EXPECT_EQ(t.Delegacion, -1);
    EXPECT_EQ(t.EstadoPrep, "0");
    // These objects exist from construction, so code may use them without a null check. ASSERT
    // stops the test here because the next line dereferences Lineas.
    ASSERT_TRUE(t.Lineas && t.ImportesFP && t.Repartidor);
    EXPECT_TRUE(t.Lineas->empty());
    // The receivable and the online order, by contrast, start as null pointers and have to be
    // checked before use.
    EXPECT_FALSE(t.Vencimiento);
    EXPECT_FALSE(t.PedidoSinqro);
    EXPECT_FALSE(t.MantenerFechaApertura);
}

TEST_F(TicketTest, DeletingTakesTheLinesAndTheOnlineOrder) {
    // Ticket 41 of series 3 is the one to be deleted. The other two each share half of its key,
    // the series or the number, so a delete that forgot one condition would take them too.
    Numeros(3, 2, {41, 42});
    Numeros(4, 2, {41});
    int lin = 0;
    // Each text holds the number and the series and is pasted into both inserts. The first key
    // comes twice, so the ticket has two lines and two order rows, and all of them must go.
    for (const char *clave : {"41, 3", "41, 3", "42, 3", "41, 4"}) {
        // The counter gives each line its own number, including the two that belong to the same
        // ticket.
        Exec(std::string("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN) VALUES (") + clave + ", " +
             std::to_string(lin++) + ")");
        Exec(std::string("INSERT INTO SINQRO_PEDIDO (TICKET_, SERIE_, APARCADO) VALUES (") + clave + ", 'N')");
    }
    TTicket t;
    t.SetSerie(3);
    t.SetNumero(41);
    // The order object is left empty on purpose: Eliminar has to give it the number and series of
    // the ticket before deleting, which the checks on Ticket and Serie confirm.
    t.PedidoSinqro = std::make_unique<TPedidoSinqro>();
    // The result counts the ticket row alone, not the two lines and two orders that go with it.
    EXPECT_EQ(t.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TICKET WHERE TICKET_ = 41 AND SERIE_ = 3").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_PEDIDO WHERE TICKET_ = 41 AND SERIE_ = 3").toInt(), 0);
    EXPECT_EQ(t.PedidoSinqro->Ticket, 41);
    EXPECT_EQ(t.PedidoSinqro->Serie, 3);
    // The other tickets keep theirs.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TICKET").toInt(), 2);
    // Four lines were inserted and two belonged to the deleted ticket; the same sum holds for the
    // orders.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAVENTA").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_PEDIDO").toInt(), 2);
}

TEST_F(TicketTest, WithoutAnOnlineOrderTheOrdersOfTheTicketStay) {
    Numeros(3, 2, {41});
    Exec("INSERT INTO SINQRO_PEDIDO (TICKET_, SERIE_, APARCADO) VALUES (41, 3, 'N')");
    TTicket t;
    t.SetSerie(3);
    t.SetNumero(41);
    // PedidoSinqro is null here, and that alone decides: the orders are deleted when the ticket in
    // memory carries one, whether or not the table has a row for it. To delete the row as well,
    // the object must be set before the call.
    EXPECT_EQ(t.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_PEDIDO").toInt(), 1);
}

TEST_F(TicketTest, PrintedAndValidatedMarksMatchTheRegister) {
    const struct {
        const char *columna;
        // Each entry sets the member and then writes it, so the same loop can check both marks.
        // The number returned is that of the rows updated.
        std::function<int(TTicket &, db::Statement &)> escribir;
    } marcas[] = {
        {"IMPRESO", [](TTicket &t, db::Statement &s) { t.Impreso = true; return t.ActualizarImpreso(s); }},
        {"VALIDADO", [](TTicket &t, db::Statement &s) { t.SetValidado(true); return t.ActualizarValidado(s); }},
    };
    for (const auto &m : marcas) {
        // A fresh row for each mark, so that its column starts at 'N' again.
        Exec("DELETE FROM TICKET");
        Numeros(3, 2, {41});
        // The order matters. Register 5 does not match the row, so it has to come first, while the
        // column still holds 'N'; after register 2 has written 'S', the check for 'N' would fail.
        for (int caja : {5, 2}) {
            TTicket t;
            t.SetSerie(3);
            t.SetNumero(41);
            t.Turno.Caja->SetCodigo(caja);
            EXPECT_EQ(m.escribir(t, *s_), caja == 2 ? 1 : 0) << m.columna << " register " << caja;
            // No WHERE is needed, as the table holds a single row. Reading the column as well as
            // the count shows that a call that reports 0 really left the row alone.
            EXPECT_EQ(Scalar(std::string("SELECT ") + m.columna + " FROM TICKET").toString(), caja == 2 ? "S" : "N")
                << m.columna << " register " << caja;
        }
    }
    // And back to 'N'.
    TTicket t;
    t.SetSerie(3);
    t.SetNumero(41);
    t.Turno.Caja->SetCodigo(2);
    t.Impreso = false;
    EXPECT_EQ(t.ActualizarImpreso(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IMPRESO FROM TICKET").toString(), "N");
}

}  // namespace
