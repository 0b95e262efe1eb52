// A ticket's payments, single-column rewrites, rebates and line accessors:
// the payment split written to TICKET_FP and read back (order, numbering,
// the account recorded or the method's own), the rows going with their
// ticket, the single columns of a stored and of a missing ticket, and the
// customer rebates applied to and taken off the ticket's stored lines.
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test stores the rows it needs with plain SQL, gives an in-memory TTicket the key of one of
// them, calls the method under test and then checks both its return value and the database. Ticket
// writes the stored side and Clave the object side, so their series, register and number have to
// agree unless a mismatch is the point of the test. The shared query q_ serves the reads and the
// statement s_ the writes. The rebate tests derive from this fixture and add a ticket whose lines
// exist both as objects and as LINEAVENTA rows.
class TicketPagosTest : public MasterDbTest<> {
protected:
    // Ticket `numero` of series 3, register 2.
    void Ticket(int numero, int serie = 3, int caja = 2) {
        // The remark 'antes' gives every stored ticket a known text, so a test that rewrites
        // OBSERVACIONES can tell the changed row from the untouched one.
        Exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, OBSERVACIONES) VALUES (" + std::to_string(numero) + ", " +
             std::to_string(serie) + ", " + std::to_string(caja) + ", 'antes')");
    }
    static void Clave(TTicket &t, int numero, int serie = 3, int caja = 2) {
        // Only the object is changed here; nothing is stored. The register is held by the shift's
        // Caja, not by the ticket itself, so all three parts must be set before a method looks for
        // the row.
        t.SetSerie(serie);
        t.Turno.Caja->SetCodigo(caja);
        t.SetNumero(numero);
    }
    // Three payment methods, each with its own description and account.
    void FormasPago() {
        // The accounts here differ from the 5729999 that tests record on an entry, so an account
        // read back shows whether it came from the payment row or from the method.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (1, 'Efectivo', '5700001')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (2, 'Tarjeta', '5720002')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (3, 'Bizum', '5720003')");
    }
    // An entry of the split: the method as the sale saw it, and the amount.
    static void Pago(TTicket &t, int codigo, const std::string &descripcion, const std::string &cuenta,
                     double importe) {
        prueba::Pago(t, codigo, descripcion, cuenta, importe);
    }
    int Filas(const std::string &tabla, const std::string &donde) {
        // The condition is pasted into the SQL as it is, so text values need their own quotes, and
        // "1 = 1" counts the whole table.
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
};

// The methods are added as 2, 1, 3, so numbering by method code would fail: NUMERO has to follow
// the order of the entries, giving 0, 1, 2.
TEST_F(TicketPagosTest, ThePaymentSplitIsWrittenNumberedFromZeroAndReadBackInOrder) {
    FormasPago();
    Ticket(41);
    TTicket t;
    Clave(t, 41);
    Pago(t, 2, "Tarjeta VISA", "5729999", 12.5);
    Pago(t, 1, "Efectivo caja", "  ", 7.25);  // a blank account
    Pago(t, 3, "Bizum", "5720003", 0);        // an amount of 0 is written too
    // The result counts the rows written, the one with amount 0 included. The test stops here on a
    // mismatch, since everything below depends on the three rows.
    ASSERT_EQ(t.InsertarFormasPago(*s_), 3);

    q_->sql().clear();
    q_->sql().add("SELECT NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE FROM TICKET_FP "
                  "WHERE SERIE_ = 3 AND TICKET_ = 41 ORDER BY NUMERO");
    q_->open();
    const struct {
        int numero, formaPago;
        const char *descripcion;
        const char *cuenta;  // nullptr: NULL
        double importe;
    } filas[] = {{0, 2, "Tarjeta VISA", "5729999", 12.5}, {1, 1, "Efectivo caja", nullptr, 7.25},
                 {2, 3, "Bizum", "5720003", 0}};
    // This has to stop the test when it fails, because the loop below moves through exactly three
    // records without checking for the end.
    ASSERT_EQ(q_->recordCount(), 3);
    for (const auto &f : filas) {
        EXPECT_EQ(q_->field("NUMERO").asInteger(), f.numero);
        EXPECT_EQ(q_->field("FORMAPAGO_").asInteger(), f.formaPago) << f.numero;
        EXPECT_EQ(q_->field("DESCFORMAPAGO").asString(), f.descripcion) << f.numero;
        // A null pointer cannot be compared as a string, so an account expected to be NULL takes a
        // branch of its own.
        if (f.cuenta)
            EXPECT_EQ(q_->field("CTACONTABLEFP").asString(), f.cuenta) << f.numero;
        else
            EXPECT_TRUE(q_->field("CTACONTABLEFP").isNull()) << "a blank account is stored NULL";
        EXPECT_DOUBLE_EQ(q_->field("IMPORTE").asFloat(), f.importe) << f.numero;
        q_->next();
    }
    q_->close();

    // A second ticket that holds nothing but the key makes sure that whatever is read comes from
    // the rows, not from the object that wrote them.
    TTicket leido;
    Clave(leido, 41);
    ASSERT_EQ(leido.ConsultarFormasPago(*q_), 3);
    EXPECT_FALSE(q_->active()) << "the query is closed";
    ASSERT_EQ(leido.ImportesFP->GetCount(), 3);
    // These match the stored rows except for entry 1, whose NULL account is filled with 5700001
    // from FORMAPAGO. Entry 0 keeps its recorded 5729999 even though method 2 now has 5720002.
    const struct {
        int formaPago;
        const char *descripcion, *cuenta;
        double importe;
    } leidos[] = {{2, "Tarjeta VISA", "5729999", 12.5},
                  {1, "Efectivo caja", "5700001", 7.25},  // the method's own account
                  {3, "Bizum", "5720003", 0}};
    for (int i = 0; i < 3; ++i) {
        const TImporteFP &e = *leido.ImportesFP->GetItem(i);
        EXPECT_EQ(e.FormaPago->GetCodigo(), leidos[i].formaPago) << i;
        EXPECT_EQ(e.FormaPago->GetDescFormaPago(), leidos[i].descripcion) << "the description recorded wins";
        EXPECT_EQ(e.FormaPago->GetCtaContable(), leidos[i].cuenta) << i;
        EXPECT_DOUBLE_EQ(e.Importe, leidos[i].importe) << i;
    }
    // Reading also rebuilds the total: 12.5 + 7.25 + 0 = 19.75.
    EXPECT_DOUBLE_EQ(leido.ImportesFP->Total, 12.5 + 7.25);
}

// An entry stored without an account of its own reads the method's; written
// again it still stores none, so it keeps following the method's account.
// An account given to it after the read is stored.
TEST_F(TicketPagosTest, AnEntryReadWithTheMethodsAccountIsWrittenBackWithoutOne) {
    FormasPago();
    Ticket(41);
    TTicket t;
    Clave(t, 41);
    Pago(t, 1, "Efectivo", "", 7.25);
    Pago(t, 2, "Tarjeta", "5729999", 12.5);
    Pago(t, 3, "Bizum", "", 1);
    t.InsertarFormasPago(*s_);

    TTicket leido;
    Clave(leido, 41);
    ASSERT_EQ(leido.ConsultarFormasPago(*q_), 3);
    // Entry 2 was stored without an account and so reads 5720003. Giving it a value other than the
    // method's is what makes the next write store it, turning the NULL into 5720999.
    leido.ImportesFP->GetItem(2)->FormaPago->CTACONTABLE = "5720999";
    // The old rows must go first, because the insert numbers from 0 again and would collide with
    // them.
    leido.EliminarFormasPago(*s_);
    leido.InsertarFormasPago(*s_);
    // In memory this entry held 5700001 after the read, yet the row is NULL again: an account
    // merely taken from the method is not frozen into the payment.
    EXPECT_EQ(Filas("TICKET_FP", "TICKET_ = 41 AND NUMERO = 0 AND CTACONTABLEFP IS NULL"), 1);
    EXPECT_EQ(Filas("TICKET_FP", "TICKET_ = 41 AND NUMERO = 1 AND CTACONTABLEFP = '5729999'"), 1);
    EXPECT_EQ(Filas("TICKET_FP", "TICKET_ = 41 AND NUMERO = 2 AND CTACONTABLEFP = '5720999'"), 1);
}

TEST_F(TicketPagosTest, ReadingFollowsNumeroNotTheOrderOfTheRows) {
    FormasPago();
    Ticket(41);
    // The rows go in as 2, 0, 1 with descriptions c, a, b. Reading them in insertion order would
    // give "cab"; following NUMERO gives "abc".
    for (const char *fila : {"2, 3, 'c', 3", "0, 1, 'a', 1", "1, 2, 'b', 2"})
        Exec(std::string("INSERT INTO TICKET_FP (NUMERO, FORMAPAGO_, DESCFORMAPAGO, IMPORTE, SERIE_, TICKET_) "
                         "VALUES (") + fila + ", 3, 41)");
    TTicket t;
    Clave(t, 41);
    ASSERT_EQ(t.ConsultarFormasPago(*q_), 3);
    std::string orden;
    for (const auto &e : t.ImportesFP->Importes) orden += e->FormaPago->GetDescFormaPago();
    EXPECT_EQ(orden, "abc");
}

TEST_F(TicketPagosTest, ATicketWithoutPaymentRowsReadsAnEmptySplit) {
    FormasPago();
    Ticket(41);
    Ticket(42);
    // This payment belongs to ticket 42 of the same series, so finding no entries for 41 also
    // shows that the read filters by ticket number.
    Exec("INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, IMPORTE) VALUES (3, 42, 0, 1, 9)");
    TTicket t;
    Clave(t, 41);
    Pago(t, 1, "Efectivo", "", 5);  // what the object held before
    // Even when no rows are found, the read replaces the split the object held instead of adding
    // to it: the entry of 5 is gone and the total is 0.
    EXPECT_EQ(t.ConsultarFormasPago(*q_), 0);
    EXPECT_EQ(t.ImportesFP->GetCount(), 0);
    EXPECT_DOUBLE_EQ(t.ImportesFP->Total, 0);
}

TEST_F(TicketPagosTest, DeletingThePaymentsTakesOnlyThoseOfTheTicket) {
    FormasPago();
    Ticket(41);
    Ticket(42);
    Ticket(41, 4);
    // Two rows match the key in full, one shares only the series and one only the number. The
    // delete therefore returns 2 and leaves 2, which fails if either part of the key is ignored.
    for (const char *clave : {"3, 41, 0", "3, 41, 1", "3, 42, 0", "4, 41, 0"})
        Exec(std::string("INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, IMPORTE) VALUES (") + clave +
             ", 1, 1)");
    TTicket t;
    Clave(t, 41);
    EXPECT_EQ(t.EliminarFormasPago(*s_), 2);
    EXPECT_EQ(Filas("TICKET_FP", "SERIE_ = 3 AND TICKET_ = 41"), 0);
    EXPECT_EQ(Filas("TICKET_FP", "1 = 1"), 2) << "another ticket's and another series' rows stay";
}

// A deleted ticket's payments used to stay behind: the next ticket given the
// freed number read them as its own and its own payment insert collided.
TEST_F(TicketPagosTest, ADeletedTicketTakesItsPaymentsAndItsNumberStartsClean) {
    FormasPago();
    Ticket(41);
    TTicket vendido;
    Clave(vendido, 41);
    Pago(vendido, 1, "Efectivo", "", 10);
    Pago(vendido, 2, "Tarjeta", "", 5);
    ASSERT_EQ(vendido.InsertarFormasPago(*s_), 2);
    // The result is 1 although two payment rows disappear as well: it counts the ticket, not the
    // rows that go with it.
    ASSERT_EQ(vendido.Eliminar(*s_), 1);
    EXPECT_EQ(Filas("TICKET_FP", "SERIE_ = 3 AND TICKET_ = 41"), 0);

    Ticket(41);
    TTicket siguiente;
    Clave(siguiente, 41);
    EXPECT_EQ(siguiente.ConsultarFormasPago(*q_), 0) << "the new ticket reads no payments of the old one";
    Pago(siguiente, 3, "Bizum", "", 15);
    EXPECT_NO_THROW(siguiente.InsertarFormasPago(*s_));
    EXPECT_EQ(Filas("TICKET_FP", "SERIE_ = 3 AND TICKET_ = 41 AND FORMAPAGO_ = 3"), 1);
}

TEST_F(TicketPagosTest, PaymentRowsNeedTheirTicket) {
    FormasPago();
    TTicket t;
    Clave(t, 41);  // never stored
    Pago(t, 1, "Efectivo", "", 10);
    // There is no TICKET row for series 3, number 41, so the insert must fail and leave no
    // payments without a ticket. This is why the other tests call Ticket first; the exception's
    // type is left open.
    EXPECT_ANY_THROW(t.InsertarFormasPago(*s_));
}

// ---- Single columns -------------------------------------------------------------

TEST_F(TicketPagosTest, SingleColumnsAreWrittenToTheStoredTicketOnly) {
    // Each case sets a member, calls one update method and names the column to read back as text.
    // ActualizarCambio appears twice because it writes both CAMBIO and OBSERVACIONES.
    const struct {
        const char *nombre;
        std::function<void(TTicket &)> preparar;
        std::function<int(TTicket &, db::Statement &)> escribir;
        const char *columna;
        const char *esperado;
    } casos[] = {
        {"cash", [](TTicket &t) { t.CONTADO = 12.75; },
         [](TTicket &t, db::Statement &s) { return t.ActualizarContado(s); }, "CONTADO", "12.75"},
        {"change", [](TTicket &t) { t.CAMBIO = 2.25; },
         [](TTicket &t, db::Statement &s) { return t.ActualizarCambio(s); }, "CAMBIO", "2.25"},
        {"remarks with the change", [](TTicket &t) { t.SetObservaciones("Sin cambio"); },
         [](TTicket &t, db::Statement &s) { return t.ActualizarCambio(s); }, "OBSERVACIONES", "Sin cambio"},
        {"e-mailed", [](TTicket &t) { t.SetEnviadoEmail(true); },
         [](TTicket &t, db::Statement &s) { return t.ActualizarEnviadoEmail(s); }, "ENVIADO_EMAIL", "S"},
        {"not e-mailed", [](TTicket &t) { t.SetEnviadoEmail(false); },
         [](TTicket &t, db::Statement &s) { return t.ActualizarEnviadoEmail(s); }, "ENVIADO_EMAIL", "N"},
        {"TicketBAI", [](TTicket &t) { t.TICKETBAI_ID = 88; },
         [](TTicket &t, db::Statement &s) { return t.ActualizarTicketBAI(s); }, "TICKETBAI_ID", "88"},
    };
    for (const auto &c : casos) {
        // Every case inserts tickets 41 and 42 again, so the previous ones are removed to free
        // their keys and to stop one case's values reaching the next.
        Exec("DELETE FROM TICKET");
        Ticket(41);
        Ticket(42);
        // 'X' is neither of the values the update writes, so both the 'S' and the 'N' case prove
        // that a write took place.
        Exec("UPDATE TICKET SET ENVIADO_EMAIL = 'X'");
        // Ticket 42's value is taken before the update and compared afterwards, which catches an
        // update that misses the ticket's key in its condition.
        const std::string otro = Scalar(std::string("SELECT ") + c.columna + " FROM TICKET WHERE TICKET_ = 42")
                                     .toString();

        TTicket t;
        Clave(t, 41);
        c.preparar(t);
        EXPECT_EQ(c.escribir(t, *s_), 1) << c.nombre;
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.columna + " FROM TICKET WHERE TICKET_ = 41").toString(),
                  c.esperado)
            << c.nombre;
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.columna + " FROM TICKET WHERE TICKET_ = 42").toString(), otro)
            << c.nombre << ": another ticket is not touched";

        // Number 43 is never inserted. The update has to report 0 rows, without throwing, so a
        // caller learns from the result alone that nothing was stored.
        TTicket ausente;
        Clave(ausente, 43);
        c.preparar(ausente);
        EXPECT_EQ(c.escribir(ausente, *s_), 0) << c.nombre << ": a ticket that is not stored";
    }
}

TEST_F(TicketPagosTest, TheTicketBaiIdentifierGoesOnlyToTheRowOfTheSameRegister) {
    Ticket(41, 3, 2);
    TTicket t;
    Clave(t, 41, 3, 5);  // same number and series, another register
    t.TICKETBAI_ID = 88;
    EXPECT_EQ(t.ActualizarTicketBAI(*s_), 0);
    EXPECT_EQ(Scalar("SELECT TICKETBAI_ID FROM TICKET WHERE TICKET_ = 41").toInt(), 0);
    // Only the register changes between the two calls, and the result goes from 0 to 1. The
    // shift's register must therefore be set before this method is called.
    t.Turno.Caja->SetCodigo(2);
    EXPECT_EQ(t.ActualizarTicketBAI(*s_), 1);
    EXPECT_EQ(Scalar("SELECT TICKETBAI_ID FROM TICKET WHERE TICKET_ = 41").toInt(), 88);
}

// ---- Rebates ----------------------------------------------------------------------

class TicketRapelesTest : public TicketPagosTest {
protected:
    // Customer 7's ticket 41 (series 3, register 2) opened on 10 May 2026,
    // with three stored lines: 4 of CERV (family BEB), 6 of AGUA (subfamily
    // MIN), 2 of PAN (nothing covers it), each row marked with an older
    // rebate.
    void SetUp() override {
        TicketPagosTest::SetUp();
        // The helpers in prueba are free functions that take something to run SQL with, so the
        // fixture's Exec is handed over as a lambda.
        const auto exec = [this](const std::string &sql) { Exec(sql); };
        prueba::CatalogoRapeles(exec);
        // Each line is stored as a row and built again as an object. Both take their values from
        // the same entry, and NUM_LIN is what later ties an object to its row.
        for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
            prueba::FilaRapel(exec, l);
            auto linea = std::make_unique<TLineaVenta>();
            linea->Articulo.SetCodigo(l.articulo);
            linea->Articulo.Familia->SetCodigo(l.familia);
            linea->Articulo.SubFamilia->SetCodigo(l.subfamilia);
            linea->CANTIDAD = l.cantidad;
            linea->NUM_LIN = l.numLin;
            // The line points back to its ticket without owning it. Since it refers to the object
            // itself, the key, customer and opening date set further down are visible through it.
            linea->Documento = &ticket_;
            ticket_.Lineas->push_back(std::move(linea));
        }
        ticket_.Lineas->push_back(nullptr);  // an empty entry is skipped
        Clave(ticket_, 41);
        ticket_.Cliente.SetCodigo(7);
        // 10 May lies within the default agreement period of 1 to 31 May and before the June
        // agreements that tests use as non-matching ones.
        ticket_.FechaApertura = db::DateTime::fromParts(2026, 5, 10, 12, 0, 0);
    }
    // A per-unit agreement of `cliente` over May 2026 paying `cuantia` a unit.
    void Rapel(int codigo, int cliente, const std::string &columna, const std::string &valor, double cuantia,
               const std::string &desde = "2026-05-01", const std::string &hasta = "2026-05-31") {
        prueba::Rapel([this](const std::string &sql) { Exec(sql); }, codigo, cliente, columna, valor, cuantia, desde,
                      hasta);
    }
    std::pair<double, int> Rebaja(int numLin) {
        const std::string donde = " FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3 AND NUM_LIN = " +
                                  std::to_string(numLin);
        // The pair is the amount and the agreement code. A row starts at (99, 99), the older
        // rebate, so that "not touched" can be told from "cleared", which is (0, 0).
        return {Scalar("SELECT RAPEL_GENERADO" + donde).toDouble(), Scalar("SELECT RAPEL_CODIGO" + donde).toInt()};
    }
    double Generado(int codigo) {
        return Scalar("SELECT IMPORTE_GENERADO FROM RAPEL WHERE RAPEL_ = " + std::to_string(codigo)).toDouble();
    }
    TTicket ticket_;
};

TEST_F(TicketRapelesTest, EachCoveredLineGetsItsAgreementsEarnedAmountAndUndoingClearsIt) {
    // The rates 0.5 and 0.25 give 2 and 1.5, which a double holds exactly. That matters because
    // the pairs below are compared with plain equality, without tolerance.
    Rapel(20, 7, "FAMILIA_", "BEB", 0.5);      // the beer by its family
    Rapel(21, 7, "SUBFAMILIA_", "MIN", 0.25);  // the water by its subfamily
    Rapel(22, 8, "ARTICULO_", "PAN", 1);       // another customer's: no line of this ticket
    Rapel(23, 7, "ARTICULO_", "PAN", 1, "2026-06-01", "2026-06-30");  // outside the opening day

    ticket_.AplicarRapeles(*s_);

    // The agreements recomputed from the stored sales: 4 beers, 6 waters.
    EXPECT_DOUBLE_EQ(Generado(20), 4 * 0.5);
    EXPECT_DOUBLE_EQ(Generado(21), 6 * 0.25);
    EXPECT_EQ(Rebaja(0), std::make_pair(Generado(20), 20));
    EXPECT_EQ(Rebaja(1), std::make_pair(Generado(21), 21));
    // Neither PAN agreement applies: 22 belongs to customer 8, and 23 starts on 1 June, after the
    // ticket's opening day. The row keeps its older mark.
    EXPECT_EQ(Rebaja(2), std::make_pair(99.0, 99)) << "a line no agreement covers is not touched";
    // The line objects are updated along with the rows, so the ticket in memory shows the same
    // rebate without being read again.
    EXPECT_EQ(ticket_.GetLinea(0)->RAPEL_CODIGO, 20);
    EXPECT_DOUBLE_EQ(ticket_.GetLinea(1)->RAPEL_GENERADO, Generado(21));
    EXPECT_DOUBLE_EQ(Generado(22), 0) << "another customer's agreement is not recomputed";

    ticket_.DeshacerRapeles(*s_);
    EXPECT_EQ(Rebaja(0), std::make_pair(0.0, 0));
    EXPECT_EQ(Rebaja(1), std::make_pair(0.0, 0));
    // Undoing clears the lines that were given a rebate above, not every line of the ticket: PAN's
    // older mark survives.
    EXPECT_EQ(Rebaja(2), std::make_pair(99.0, 99));
    EXPECT_EQ(ticket_.GetLinea(0)->RAPEL_CODIGO, 0);
}

TEST_F(TicketRapelesTest, WithoutAMatchingAgreementNothingIsWritten) {
    Rapel(23, 7, "ARTICULO_", "CERV", 1, "2026-06-01", "2026-06-30");
    ticket_.AplicarRapeles(*s_);
    for (int n : {0, 1, 2}) EXPECT_EQ(Rebaja(n), std::make_pair(99.0, 99)) << n;
    // With nothing applied before, undoing has nothing to clear, so the older marks stay at 99 and
    // are not set to 0.
    ticket_.DeshacerRapeles(*s_);
    for (int n : {0, 1, 2}) EXPECT_EQ(Rebaja(n), std::make_pair(99.0, 99)) << n;
    EXPECT_DOUBLE_EQ(Generado(23), 0);
}

TEST_F(TicketRapelesTest, WhenSeveralAgreementsCoverALineTheLowestCodeApplies) {
    Rapel(40, 7, "ARTICULO_", "CERV", 2);  // stored first
    Rapel(12, 7, "FAMILIA_", "BEB", 0.5);
    ticket_.AplicarRapeles(*s_);
    // Agreement 40 was stored first, names the article itself and would pay 4 * 2 = 8, yet 12
    // applies with 4 * 0.5 = 2. Neither storage order, amount nor a closer match decides, only the
    // code.
    EXPECT_EQ(Rebaja(0), std::make_pair(4 * 0.5, 12));
    EXPECT_DOUBLE_EQ(Generado(40), 0) << "the other agreement is not recomputed";
}

TEST_F(TicketRapelesTest, TakingTheStockOutAppliesTheRebatesAndPuttingItBackUndoesThem) {
    Rapel(20, 7, "FAMILIA_", "BEB", 0.5);
    // The rebate methods are not called in this test: the stock methods have to run them, so a
    // change to either stock method must keep that step.
    ticket_.ActualizarStock(*s_);
    EXPECT_EQ(Rebaja(0), std::make_pair(4 * 0.5, 20));
    ticket_.DeshacerStock(*s_);
    EXPECT_EQ(Rebaja(0), std::make_pair(0.0, 0));
}

// ---- Lines --------------------------------------------------------------------------

TEST_F(TicketPagosTest, TheLineCountSkipsEmptyEntries) {
    TTicket t;
    EXPECT_EQ(t.GetNumLineas(), 0);
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    t.Lineas->push_back(nullptr);
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    // The count is not an upper bound for GetLinea. With a null entry in the middle it is 2 while
    // the last line sits at index 2, so a loop up to the count would miss it.
    EXPECT_EQ(t.GetNumLineas(), 2);
    EXPECT_EQ(t.GetLinea(2), (*t.Lineas)[2].get());
    // An empty entry within range gives a null pointer instead of an exception, so callers must
    // check before using the line.
    EXPECT_EQ(t.GetLinea(1), nullptr);
    // Valid indexes run from 0 to the list's size less one, empty entries included. Index 3, equal
    // to the size, and negative ones both throw.
    EXPECT_THROW(t.GetLinea(3), std::out_of_range);
    EXPECT_THROW(t.GetLinea(-1), std::out_of_range);
}

}  // namespace
