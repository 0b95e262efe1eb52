// A purchase invoice's payables against the engine: storing its due dates
// with and without advances, the supplier's balance moved by the amounts
// alone, the advances' references to the invoice, and deleting the due dates
// with everything they added given back.
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The tests share one pattern: build invoice 3/41 in memory in f_, call its storing or deleting
// method, then compare database rows with arithmetic done by hand. The supplier's balance exists
// twice, as the PROVEEDOR row and as the copy in f_.Proveedor, and the two may differ on purpose,
// so each is checked on its own.
class FacturaEntradaAlmacenVencimientosTest : public MasterDbTest<> {
protected:
    // Supplier P01 with a stored balance, and invoice 41 of series 3 holding
    // it as read.
    void SetUp() override {
        // The base fixture is set up first because the Exec calls and q_ below come from it.
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Compras')");
        // A supplier's SALDO here is HABER minus DEBE, 40 - 10 = 30, so a new payable raises HABER
        // and an applied advance raises DEBE.
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, DEBE, HABER, SALDO) VALUES ('P01', 'Frutas Sol', 10, 40, 30)");
        f_.Serie->SetSerie(3);
        f_.SetNumero(41);
        f_.Proveedor->SetCodigo("P01");
        // Loads DEBE 10, HABER 40 and SALDO 30 into the invoice's copy. The later expectations on
        // f_.Proveedor start from these figures, so a failed read stops the test here.
        ASSERT_EQ(f_.Proveedor->Consultar(*q_), 1);
    }
    // Appends one due date per amount, numbered from 1 in the order given. The numbering restarts
    // on each call, so call it once per invoice. Invoice and supplier are deliberately not set on
    // the due dates, because storing them has to do that.
    void Vencimientos(const std::vector<double> &importes) {
        std::uint16_t numero = 1;
        for (double importe : importes) {
            auto v = std::make_unique<TVencimientoPago>();
            v->SetNumero(numero++);
            v->SetFecha(db::DateTime::fromParts(2026, 5, 1));
            v->SetConcepto("Vto. factura");
            v->SetImporte(importe);
            f_.Vencimientos.push_back(std::move(v));
        }
    }
    struct Saldo {
        double debe, haber, saldo;
    };
    // Reads the stored row, not f_.Proveedor, so that a balance moved in memory alone cannot
    // satisfy a check.
    Saldo Guardado() {
        return {Scalar("SELECT DEBE FROM PROVEEDOR WHERE PROVEEDOR_ = 'P01'").toDouble(),
                Scalar("SELECT HABER FROM PROVEEDOR WHERE PROVEEDOR_ = 'P01'").toDouble(),
                Scalar("SELECT SALDO FROM PROVEEDOR WHERE PROVEEDOR_ = 'P01'").toDouble()};
    }
    // IMPORTE of the invoice's stored due dates, in instalment order.
    std::vector<double> ImportesGuardados() {
        // The amount is in VENCIMIENTO and the invoice key in VENCIMIENTOPAGO, hence the join. It
        // runs a query of its own so that q_ keeps whatever the test has open on it.
        std::vector<double> importes;
        db::Query q(*tr_);
        q.sql().add("SELECT V.IMPORTE FROM VENCIMIENTO V JOIN VENCIMIENTOPAGO P ON P.VENCIMIENTO_ = V.VENCIMIENTO_ "
                    "WHERE P.SERIE_ = 3 AND P.FACTURA_ = 41 AND P.PROVEEDOR_ = 'P01' ORDER BY P.NUMERO");
        q.open();
        for (; !q.eof(); q.next()) importes.push_back(q.field("IMPORTE").asFloat());
        return importes;
    }

    // The invoice under test. It belongs to the fixture and so outlives the locals of a test body,
    // which matters when a test gives it pointers to such locals.
    TFacturaEntradaAlmacen f_;
};

TEST_F(FacturaEntradaAlmacenVencimientosTest, WithoutAdvancesEveryDueDateIsStoredAndOwed) {
    // The zero amount is part of the case: without advances it is stored and counted like the
    // others, whereas the test with advances drops an amount that rounds to nothing.
    Vencimientos({100, 0, 50});
    // A payment another terminal recorded after the supplier was read.
    Exec("UPDATE PROVEEDOR SET DEBE = 15, SALDO = 25 WHERE PROVEEDOR_ = 'P01'");

    // The result is the number of due dates stored, the zero one included.
    EXPECT_EQ(f_.GuardarVencimientos(*s_), 3);
    EXPECT_EQ(ImportesGuardados(), (std::vector<double>{100, 0, 50}));
    // The helper left both members unset, so finding them filled shows that storing ties each due
    // date to this invoice and to its supplier.
    for (const auto &v : f_.Vencimientos) {
        EXPECT_EQ(v->Factura, &f_);
        EXPECT_EQ(v->Proveedor->PROVEEDOR_, "P01");
    }
    // HABER grows by 100 + 0 + 50, from 40 to 190, and SALDO by the same 150, from 25 to 175. DEBE
    // stays at the other terminal's 15: writing the balance from the copy read earlier would put
    // back 10 and lose that payment.
    const Saldo guardado = Guardado();
    EXPECT_DOUBLE_EQ(guardado.debe, 15);
    EXPECT_DOUBLE_EQ(guardado.haber, 190);
    EXPECT_DOUBLE_EQ(guardado.saldo, 175);
    // The copy held by the invoice moved by the same amounts.
    EXPECT_DOUBLE_EQ(f_.Proveedor->DEBE, 10);
    // The copy never saw the payment of 5, so it ends at 190 - 10 = 180 while the row holds 175.
    // The amounts were added to each; neither was copied over the other.
    EXPECT_DOUBLE_EQ(f_.Proveedor->HABER, 190);
    EXPECT_DOUBLE_EQ(f_.Proveedor->SALDO, 180);

    // A payment recorded on a due date mirrors no advance: deleting takes
    // back only what the insert added.
    Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (" +
         std::to_string(f_.Vencimientos[0]->VENCIMIENTO_) + ", 2, 'P', 20)");
    // The payment movement goes with its due date, yet its DEBE of 20 is not taken from the
    // supplier. The list in memory is emptied too, so saving again needs new due dates.
    EXPECT_EQ(f_.EliminarVencimientos(*s_), 3);
    EXPECT_TRUE(f_.Vencimientos.empty());
    EXPECT_TRUE(ImportesGuardados().empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTOPAGO").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA").toInt(), 0);
    // Only the 150 is taken back: HABER 190 - 150 = 40 and SALDO 175 - 150 = 25. The row returns
    // to its state just before the save, with the 15 of DEBE, not to the state of SetUp.
    const Saldo despues = Guardado();
    EXPECT_DOUBLE_EQ(despues.debe, 15);
    EXPECT_DOUBLE_EQ(despues.haber, 40);
    EXPECT_DOUBLE_EQ(despues.saldo, 25);
    EXPECT_DOUBLE_EQ(f_.Proveedor->HABER, 40);
    EXPECT_DOUBLE_EQ(f_.Proveedor->SALDO, 30);
}

// Two delivery notes of the invoice: advance 600 paid on note 7 (30, of
// which 4 already used elsewhere), and advance 601 paid on order 4 and
// applied 12.5 to note 7 and 7.5 to note 8. Each advance has its opening
// movement 1 and its advance movement 2, booked with supplier concept 5.
TEST_F(FacturaEntradaAlmacenVencimientosTest, WithAdvancesTheyAreAppliedOnceOnTheLastDueDate) {
    // Concept 5 is created before the movements that name it.
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (5, 'P', 'Anticipo', 'D')");
    for (int numero : {7, 8})
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FECHA, SERIEFAC_, FACTURA_) "
             "VALUES (10, 3, " + std::to_string(numero) + ", 'P01', '2026-04-01', 3, 41)");
    // Writes the four rows that make up one advance: the due date, the document it was paid on
    // (`tipo` 10 for a note, 9 for an order), movement 1 with the amount in HABER and movement 2
    // with it in DEBE. The part already used is given on movement 2 alone.
    const auto anticipo = [this](int id, int tipo, int numero, double importe, double usado) {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + std::to_string(id) +
             ", 'B', '2026-03-01', 'Anticipo', " + std::to_string(importe) + ")");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" +
             std::to_string(id) + ", 'P01', 3, " + std::to_string(numero) + ", " + std::to_string(tipo) + ", 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, HABER, SUBTIPO) VALUES (" +
             std::to_string(id) + ", 1, 'P', '2026-03-01', " + std::to_string(importe) + ", 'A')");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, FECHA, DEBE, SUBTIPO, USADO) "
             "VALUES (" + std::to_string(id) + ", 2, 'P', 5, '2026-03-01', " + std::to_string(importe) + ", 'A', " +
             std::to_string(usado) + ")");
    };
    anticipo(600, 10, 7, 30, 4);
    // Advance 601 is worth 50, but the references below assign just 12.5 + 7.5 = 20 of it to this
    // invoice's notes. Applying the whole advance would therefore show up in every later sum.
    anticipo(601, 9, 4, 50, 0);
    for (const auto &[nota, importe] : std::vector<std::pair<int, double>>{{7, 12.5}, {8, 7.5}})
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, IMPORTE_REF) VALUES (601, 'E', 3, 4, 9, 10, 3, " + std::to_string(nota) + ", " +
             std::to_string(importe) + ")");
    // The copies in the list carry no more than type, series and number, enough to match the
    // stored notes and the references made to them.
    for (int numero : {7, 8}) {
        f_.Albaranes.push_back(std::make_unique<TEntradaAlmacen>());
        f_.Albaranes.back()->SetTipo(10);
        f_.Albaranes.back()->Serie->SetSerie(3);
        f_.Albaranes.back()->SetNumero(numero);
    }
    // The total of the three parts gathered: 30 from advance 600, plus 12.5 and 7.5 from advance
    // 601.
    f_.ANTICIPOTOTAL = 50;
    Vencimientos({0.004, 30, 70});

    EXPECT_EQ(f_.GuardarVencimientos(*s_), 2);
    // The last due date first (the lowest free id), then the 30; the one
    // under half a cent is not stored.
    q_->sql().clear();
    // Ordering by identifier shows the order of storing: the last due date was written first and
    // got the lowest one. The first row read must therefore be the 70, and its identifier is kept
    // to find the mirrored movements.
    q_->sql().add("SELECT V.VENCIMIENTO_, V.IMPORTE FROM VENCIMIENTO V JOIN VENCIMIENTOPAGO P ON "
                  "P.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE P.SERIE_ = 3 AND P.FACTURA_ = 41 ORDER BY V.VENCIMIENTO_");
    q_->open();
    ASSERT_EQ(q_->recordCount(), 2);
    const int ultimo = q_->field("VENCIMIENTO_").asInteger();
    EXPECT_DOUBLE_EQ(q_->field("IMPORTE").asFloat(), 70);
    q_->next();
    EXPECT_DOUBLE_EQ(q_->field("IMPORTE").asFloat(), 30);
    q_->close();
    // The identifier given while storing is also put on the object in memory.
    EXPECT_EQ(f_.Vencimientos.back()->VENCIMIENTO_, ultimo);

    // One reference to the invoice per advance gathered, naming the document
    // it was paid on.
    EXPECT_EQ(f_.AnticiposRecogidos.size(), 3u);
    // Advance 600 was paid on the note itself, so its reference names type 10, number 7 and
    // carries the full 30, regardless of the 4 used before.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO WHERE VENCIMIENTO_ = 600 AND SERIE_REF = 3 AND "
                     "FACTURA_REF = 41 AND IMPORTE_REF = 30 AND TIPODOC_ = 10 AND NUMERODOC_ = 7 AND ES = 'E'")
                  .toInt(),
              1);
    // Advance 601 was gathered through two notes, so its references add up to 12.5 + 7.5 = 20.
    // Both name order 4, type 9, where it was paid, and not the notes it was gathered through.
    EXPECT_EQ(Scalar("SELECT SUM(IMPORTE_REF) FROM REFERENCIASVTO WHERE VENCIMIENTO_ = 601 AND SERIE_REF = 3 AND "
                     "FACTURA_REF = 41 AND TIPODOC_ = 9 AND NUMERODOC_ = 4 AND TIPO_REF IS NULL")
                  .toDouble(),
              20);
    // The notes' own references stay.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO WHERE VENCIMIENTO_ = 601 AND FACTURA_REF IS NULL").toInt(),
              2);

    // Each advance applied once, on its movement 2 only, mirrored on the
    // last due date.
    const auto usado = [this](int id, int numero) {
        return Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + std::to_string(id) +
                      " AND NUMERO = " + std::to_string(numero))
            .toDouble();
    };
    // USADO is added to, not replaced: 4 used before plus 30 now gives 34.
    EXPECT_DOUBLE_EQ(usado(600, 2), 34);
    // Both parts of advance 601 land on the same movement, 12.5 + 7.5 = 20.
    EXPECT_DOUBLE_EQ(usado(601, 2), 20);
    EXPECT_DOUBLE_EQ(usado(600, 1), 0);
    EXPECT_DOUBLE_EQ(usado(601, 1), 0);
    // SUBTIPO 'F' marks the mirrored movements, as opposed to the 'A' of the advances' own. There
    // is one per advance, so the two parts of 601 appear as a single 20. The cast fixes two
    // decimals and the inner ORDER BY fixes the order, which keeps the text comparable.
    EXPECT_EQ(Scalar("SELECT LIST(VTO_REF || ':' || CAST(DEBE AS NUMERIC(9, 2)), ' ') FROM (SELECT VTO_REF, DEBE FROM MOVIMIENTOCARTERA "
                     "WHERE VENCIMIENTO_ = " + std::to_string(ultimo) + " AND SUBTIPO = 'F' ORDER BY NUMERO)")
                  .toString(),
              "600:30.00 601:20.00");

    Saldo guardado = Guardado();
    // DEBE takes the advances, 10 + 50 = 60, and HABER the due dates stored, 40 + 30 + 70 = 140.
    // The 0.004 was not stored and is not owed either.
    EXPECT_DOUBLE_EQ(guardado.debe, 60);
    EXPECT_DOUBLE_EQ(guardado.haber, 140);
    EXPECT_DOUBLE_EQ(guardado.saldo, 80);
    EXPECT_DOUBLE_EQ(f_.Proveedor->SALDO, 80);

    // Deleting gives each advance back exactly what was mirrored, and the
    // supplier's balance as it was.
    EXPECT_EQ(f_.EliminarVencimientos(*s_), 2);
    // What comes off is the mirrored amount, 34 - 30 = 4, so the earlier use of the advance
    // survives. Resetting USADO to 0 would lose it.
    EXPECT_DOUBLE_EQ(usado(600, 2), 4);
    EXPECT_DOUBLE_EQ(usado(601, 2), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTOPAGO").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE SUBTIPO = 'F'").toInt(), 0);
    // The two rows left are the advances 600 and 601 themselves.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTO").toInt(), 2);
    guardado = Guardado();
    // 60 - 50 = 10 and 140 - 100 = 40, the figures of SetUp.
    EXPECT_DOUBLE_EQ(guardado.debe, 10);
    EXPECT_DOUBLE_EQ(guardado.haber, 40);
    EXPECT_DOUBLE_EQ(guardado.saldo, 30);
    EXPECT_TRUE(messages_.empty());
}

// Advance 600 paid on note 7 and advance 601 paid on order 4 and applied
// 12.5 to note 7 each have a movement 3 after their advance movement 2 (a
// later booking on the advance). Each is still one advance: gathered,
// referred to the invoice, used on its movement 2 and mirrored once, and
// read back once with the invoice.
TEST_F(FacturaEntradaAlmacenVencimientosTest, AnAdvanceWithSeveralLaterMovementsIsAppliedOnce) {
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (5, 'P', 'Anticipo', 'D')");
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FECHA, SERIEFAC_, FACTURA_) "
         "VALUES (10, 3, 7, 'P01', '2026-04-01', 3, 41)");
    for (const auto &[id, tipo, numero, importe] :
         std::vector<std::tuple<int, int, int, double>>{{600, 10, 7, 30}, {601, 9, 4, 50}}) {
        const std::string i = std::to_string(id), imp = std::to_string(importe);
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + i +
             ", 'B', '2026-03-01', 'Anticipo', " + imp + ")");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" + i +
             ", 'P01', 3, " + std::to_string(numero) + ", " + std::to_string(tipo) + ", 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, HABER, SUBTIPO) VALUES (" + i +
             ", 1, 'P', '2026-03-01', " + imp + ", 'A')");
        // Movements 2 and 3 have the same type, concept and subtype and differ in number and
        // amount. A search that matched an advance by those columns alone would find it twice,
        // which is what this test guards against.
        for (int mov : {2, 3})
            Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, FECHA, DEBE, SUBTIPO, USADO) "
                 "VALUES (" + i + ", " + std::to_string(mov) + ", 'P', 5, '2026-03-01', " +
                 (mov == 2 ? imp : std::string("1")) + ", 'A', 0)");
    }
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
         "NUMDOC_REF, IMPORTE_REF) VALUES (601, 'E', 3, 4, 9, 10, 3, 7, 12.5)");
    f_.Albaranes.push_back(std::make_unique<TEntradaAlmacen>());
    f_.Albaranes.back()->SetTipo(10);
    f_.Albaranes.back()->Serie->SetSerie(3);
    f_.Albaranes.back()->SetNumero(7);
    // 30 from advance 600 plus the 12.5 of advance 601 applied to note 7.
    f_.ANTICIPOTOTAL = 42.5;
    // A single due date is also the last one, so both advances are mirrored on it.
    Vencimientos({50});

    EXPECT_EQ(f_.GuardarVencimientos(*s_), 1);

    // Two advances, although four movements with concept 5 and subtype 'A' are stored.
    EXPECT_EQ(f_.AnticiposRecogidos.size(), 2u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO WHERE SERIE_REF = 3 AND FACTURA_REF = 41").toInt(), 2);
    const auto usado = [this](int id, int numero) {
        return Scalar("SELECT USADO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + std::to_string(id) +
                      " AND NUMERO = " + std::to_string(numero))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(usado(600, 2), 30);
    EXPECT_DOUBLE_EQ(usado(601, 2), 12.5);
    EXPECT_DOUBLE_EQ(usado(600, 3), 0);
    EXPECT_DOUBLE_EQ(usado(601, 3), 0);
    const std::string ultimo = std::to_string(f_.Vencimientos.back()->VENCIMIENTO_);
    // NUM_REF is the advance's movement that was used, so 2 must appear for both and movement 3
    // must not be mirrored.
    EXPECT_EQ(Scalar("SELECT LIST(VTO_REF || ':' || NUM_REF || ':' || CAST(DEBE AS NUMERIC(9, 2)), ' ') FROM (SELECT "
                     "VTO_REF, NUM_REF, DEBE FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + ultimo +
                     " AND SUBTIPO = 'F' ORDER BY NUMERO)")
                  .toString(),
              "600:2:30.00 601:2:12.50");
    Saldo guardado = Guardado();
    // DEBE is 10 + 42.5 = 52.5 and HABER 40 + 50 = 90.
    EXPECT_DOUBLE_EQ(guardado.debe, 52.5);
    EXPECT_DOUBLE_EQ(guardado.haber, 90);

    // Read back with the invoice: each applied advance once.
    TFacturaEntradaAlmacen leida;
    // A new object with nothing but its key, so all it holds afterwards was read from the database
    // and not left over from the save.
    leida.Serie->SetSerie(3);
    leida.SetNumero(41);
    leida.CargarAnticipos(*q_);
    ASSERT_EQ(leida.Anticipos.size(), 2u);
    EXPECT_EQ(leida.Anticipos[0]->VENCIMIENTO_, 600);
    EXPECT_EQ(leida.Anticipos[1]->VENCIMIENTO_, 601);
    // The part applied to the invoice, 12.5, and not the advance's whole 50.
    EXPECT_EQ(leida.Anticipos[1]->IMPORTE_REF, 12.5);

    // Deleting gives back exactly what was used.
    EXPECT_EQ(f_.EliminarVencimientos(*s_), 1);
    EXPECT_DOUBLE_EQ(usado(600, 2), 0);
    EXPECT_DOUBLE_EQ(usado(601, 2), 0);
    guardado = Guardado();
    EXPECT_DOUBLE_EQ(guardado.debe, 10);
    EXPECT_DOUBLE_EQ(guardado.haber, 40);
}

TEST_F(FacturaEntradaAlmacenVencimientosTest, AnAdvanceTotalWithoutDueDatesIsRefusedBeforeAnyWrite) {
    // Advances are applied on the last due date, and here the list is empty, so there is nothing
    // to apply the 20 on.
    f_.ANTICIPOTOTAL = 20;
    EXPECT_THROW(f_.GuardarVencimientos(*s_), std::runtime_error);
    // The exception alone would not show that nothing was written, so the balance and the due
    // dates are checked as well.
    const Saldo guardado = Guardado();
    EXPECT_DOUBLE_EQ(guardado.debe, 10);
    EXPECT_DOUBLE_EQ(guardado.haber, 40);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VENCIMIENTO").toInt(), 0);
}

TEST_F(FacturaEntradaAlmacenVencimientosTest, TheGatheredAdvancesReferToTheInvoice) {
    // References of another invoice and of the sales side stay.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (1, 'E', 3, 42, 1)");
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (2, 'S', 3, 41, 1)");
    // Of the three references this is the one to be deleted: side 'E', series 3 and invoice 41 all
    // match. The others each differ in one of these.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (3, 'E', 3, 41, 1)");

    TVtoAnticipoPago conDocumento, sinDocumento, sinImporte;
    auto albaran = std::make_unique<TEntradaAlmacen>();
    albaran->SetTipo(10);
    albaran->Serie->SetSerie(2);
    // Series 2 differs from the invoice's 3, so the check on SERIE_ can tell the document's series
    // from the invoice's.
    albaran->SetNumero(7);
    conDocumento.SetCodigo(600);
    // The advance takes ownership of the note; `albaran` is empty from here on.
    conDocumento.SetDocumentoPropio(std::move(albaran));
    conDocumento.SetImporteRef(30);
    // Type and number of the referred document are set in memory, yet both columns must stay NULL
    // in the row, because this reference is to the invoice.
    conDocumento.SetTipoRef(10);
    conDocumento.SetNumDocRef(7);
    sinDocumento.SetCodigo(601);
    sinDocumento.SetImporteRef(12.5);
    sinImporte.SetCodigo(602);
    // The list holds plain pointers to locals. The advance without an amount sits in the middle,
    // so skipping it must not stop the one after it.
    f_.AnticiposRecogidos = {&conDocumento, &sinImporte, &sinDocumento};

    // Deleting comes before storing, and the references it must spare leave a count of 2.
    f_.EliminarReferenciasAnticipos(*s_);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REFERENCIASVTO").toInt(), 2);
    EXPECT_EQ(f_.GuardarReferenciasAnticipos(*s_), 2);

    q_->sql().clear();
    q_->sql().add("SELECT * FROM REFERENCIASVTO WHERE SERIE_REF = 3 AND FACTURA_REF = 41 AND ES = 'E' "
                  "ORDER BY VENCIMIENTO_");
    q_->open();
    ASSERT_EQ(q_->recordCount(), 2);
    EXPECT_EQ(q_->field("VENCIMIENTO_").asInteger(), 600);
    EXPECT_EQ(q_->field("SERIE_").asInteger(), 2);
    EXPECT_EQ(q_->field("NUMERODOC_").asInteger(), 7);
    EXPECT_EQ(q_->field("TIPODOC_").asInteger(), 10);
    EXPECT_TRUE(q_->field("TIPO_REF").isNull());
    EXPECT_TRUE(q_->field("NUMDOC_REF").isNull());
    EXPECT_DOUBLE_EQ(q_->field("IMPORTE_REF").asFloat(), 30);
    q_->next();
    EXPECT_EQ(q_->field("VENCIMIENTO_").asInteger(), 601);
    // Without a document the three columns are NULL, not 0.
    EXPECT_TRUE(q_->field("SERIE_").isNull());
    EXPECT_TRUE(q_->field("NUMERODOC_").isNull());
    EXPECT_TRUE(q_->field("TIPODOC_").isNull());
    EXPECT_DOUBLE_EQ(q_->field("IMPORTE_REF").asFloat(), 12.5);
    q_->close();
    // The advances are locals and end before f_ does, so their pointers are removed from the list
    // first.
    f_.AnticiposRecogidos.clear();
}

}  // namespace
