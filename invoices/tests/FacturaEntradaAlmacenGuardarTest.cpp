// Writing purchase invoices against the engine: the FACTURACOMPRA row
// inserted and rewritten, the paid state from the delivery notes, the notes
// linked and released, the delete with its refusal and its question about a
// direct invoice's notes, and the validated flag.
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VencimientoPago.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Most tests start from f_, which SetUp fills as invoice 3/41 without storing it. The helpers put
// notes, due dates and payables around it, either as database rows, as objects in f_'s lists, or
// as both. A test then calls one of f_'s saving or deleting methods with s_ and reads the rows
// back through Scalar, Columna or EnlaceDe, since the object and its row may differ after a call.
class FacturaEntradaAlmacenGuardarTest : public MasterDbTest<> {
protected:
    // Series 3, supplier P01 with a stored balance, the carriage VAT type 2
    // and the special-tax VAT type 3, warehouse A1 and article ART; invoice 41 of series 3 with a value in
    // every member the row stores.
    void SetUp() override {
        // The base set-up goes first because the inserts and the supplier query below use members
        // it provides.
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Compras')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, DEBE, HABER, SALDO) VALUES ('P01', 'Frutas Sol', 0, 0, 0)");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (3, 10, 1.4)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART', 'Harina')");
        f_.Serie->SetSerie(3);
        f_.SetNumero(41);
        f_.Proveedor->SetCodigo("P01");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a
        // supplier that was not read.
        ASSERT_EQ(f_.Proveedor->Consultar(*q_), 1);
        f_.NOMPROVEEDOR = "not stored: the supplier's own name is";
        f_.Vendedor.SetVendedor("V02");
        f_.Vendedor.SetNombre("Marta");
        // The two dates differ in day and in time, so swapping the columns or cutting off the time
        // would show when they are read back.
        f_.SetFecha(db::DateTime::fromParts(2026, 4, 2, 9, 15));
        f_.SetFechaContable(db::DateTime::fromParts(2026, 3, 5, 10, 30));
        f_.PORDTO = 1.5;
        f_.IMPORTEDTO = 2.5;
        f_.SetPorRecFinanciero(3.5);
        f_.SetImporteRecFinanciero(4.5);
        // The amounts differ from one another so that two exchanged columns cannot pass. The bases
        // add up to 28 while TOTALBASE is 100.25, so a total recalculated from them would also be
        // noticed.
        f_.BASE1 = 5.5;
        f_.BASE2 = 6.5;
        f_.BASE3 = 7.5;
        f_.BASEEXENTA = 8.5;
        f_.IVA1 = 9.5;
        f_.IVA2 = 10.5;
        f_.IVA3 = 11.5;
        f_.RECARGO1 = 12.5;
        f_.RECARGO2 = 13.5;
        f_.RECARGO3 = 14.5;
        f_.TOTALBASE = 100.25;
        f_.TOTALIVA = 21.05;
        f_.TOTALRECARGO = 5.21;
        f_.SetTotal(126.51);
        f_.SUBTOTAL = 99.75;
        f_.PORTES = 7.25;
        f_.REFERENCIA = "FS-2026/77";
        f_.SetValidado(true);
        // Both VAT codes have a row in IVA, and they differ so that mixing up the two references
        // shows.
        f_.IvaPortes->SetCodigo(2);
        f_.IvaImpEspecial->SetCodigo(3);
        f_.IMPIVAIMPESPECIAL = 0.7;
        f_.RECIMPESPECIAL = 0.1;
        f_.TOTALIMPESPECIAL = 3.3;
        f_.OBSERVACIONES = "Entrega parcial";
        f_.PORRETENCION = 15;
        f_.IMPRETENCION = 1.25;
        f_.TOTALTASAS = 2.75;
        f_.TOTALIVA_TASAS = 0.58;
        f_.TOTALRECARGO_TASAS = 0.14;
        f_.ANTICIPOFAC = 9;
        f_.CCARTANTICIPO = 7;
        f_.CRITERIOCAJA = 'S';
        f_.FDIRECTA = 0;
        f_.XMLEFACTURA = "<Facturae/>";
        f_.TICKETBAI_ID = 88;
        f_.BancoPago->SetEntidad(2100);
        f_.BancoPago->SetSucursal(4455);
        // Far above 2147483647, so the value survives only if no step on the way to the column
        // narrows it to 32 bits.
        f_.CuentaPago->SetCuenta(12345678901234);
    }

    // A stored goods-in document of supplier P01 and series 3, optionally
    // pointing to invoice 3/factura, and its copy in the invoice's list when
    // `enLista`.
    void Albaran(int tipo, int numero, bool pagado, int factura = 0, bool enLista = true) {
        // With factura 0 the values end in 'N', NULL, NULL, NULL; with 41 they end in 'S', 3, 41,
        // '2026-01-01'. The flag and the three link columns thus agree with each other in a seeded
        // row.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, PAGADO, FACTURADO, SERIEFAC_, "
             "FACTURA_, FECHAFAC) VALUES (" +
             std::to_string(tipo) + ", 3, " + std::to_string(numero) + ", 'P01', '" + (pagado ? "S" : "N") + "', " +
             (factura ? "'S', 3, " + std::to_string(factura) + ", '2026-01-01'" : "'N', NULL, NULL, NULL") + ")");
        // Stopping here leaves a document that only the database knows, which is how tests check
        // that a release follows the stored link and not the invoice's list.
        if (!enLista) return;
        auto a = std::make_unique<TEntradaAlmacen>();
        a->SetTipo(tipo);
        a->Serie->SetSerie(3);
        a->SetNumero(numero);
        a->SetCobrado(pagado);
        // In memory an unlinked note holds series 0 and number 0, where its row holds NULL.
        a->SetSerieFactura(factura ? 3 : 0);
        a->SetNumFactura(factura);
        if (factura) a->SetFechaFactura(db::DateTime::fromParts(2026, 1, 1));
        // The back pointer has to be set before the move below, which hands the note to the
        // invoice's list and leaves a empty.
        a->Factura = &f_;
        f_.Albaranes.push_back(std::move(a));
    }
    // The invoice's link as the note's row holds it.
    struct Enlace {
        // The link columns stay as db::Value so that a NULL can be told from a stored 0.
        db::Value serieFac, factura, fechaFac;
        std::string facturado, pagado;
    };
    // The series is fixed at 3, matching what Albaran writes. The missing-row check is an EXPECT
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    Enlace EnlaceDe(int tipo, int numero) {
        db::Query q(*tr_);
        q.sql().add("SELECT SERIEFAC_, FACTURA_, FECHAFAC, FACTURADO, PAGADO FROM ENTRADAALMACEN WHERE TIPO_ = " +
                    std::to_string(tipo) + " AND SERIE_ = 3 AND NUMEROENTRADA_ = " + std::to_string(numero));
        q.open();
        EXPECT_FALSE(q.eof());
        return {q.field("SERIEFAC_").value(), q.field("FACTURA_").value(), q.field("FECHAFAC").value(),
                q.field("FACTURADO").asString(), q.field("PAGADO").asString()};
    }
    // The link date must equal the invoice's own date, not its accounting date. It also differs
    // from the 2026-01-01 that Albaran seeds, so an old link left in place fails. The note's
    // number is printed with a failure to tell which note was wrong.
    void EsperaEnlazado(int tipo, int numero, const std::string &pagado) {
        const Enlace e = EnlaceDe(tipo, numero);
        EXPECT_EQ(e.serieFac.toInt(), 3) << numero;
        EXPECT_EQ(e.factura.toInt(), 41) << numero;
        EXPECT_EQ(e.fechaFac.toDateTime(), f_.GetFecha()) << numero;
        EXPECT_EQ(e.facturado, "S") << numero;
        EXPECT_EQ(e.pagado, pagado) << numero;
    }
    // A released note must hold NULL in the three link columns; a 0 would fail. PAGADO is left
    // out, since these checks say nothing about the paid state after a release.
    void EsperaLiberado(int tipo, int numero) {
        const Enlace e = EnlaceDe(tipo, numero);
        EXPECT_TRUE(e.serieFac.isNull()) << numero;
        EXPECT_TRUE(e.factura.isNull()) << numero;
        EXPECT_TRUE(e.fechaFac.isNull()) << numero;
        EXPECT_EQ(e.facturado, "N") << numero;
    }
    // Adds due dates to the invoice's list only; no row exists until the invoice is saved.
    // Numbering starts at 1 on each call, so {60, 40} gives number 1 with 60 and number 2 with 40.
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
    // A stored payable of invoice 3/41 with its paid and remitted flags.
    void VencimientoGuardado(int id, bool pagado, bool remesado) {
        // A payable is spread over two tables sharing the same id: the remitted flag sits in
        // VENCIMIENTO, the paid flag in VENCIMIENTOPAGO. The id also serves as the due date's
        // number within the invoice, so it must differ between calls.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, REMESADO) VALUES (" +
             std::to_string(id) + ", 'P', '2026-05-01', 'Vto', 50, '" + (remesado ? "S" : "N") + "')");
        Exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO, PAGADO) VALUES (" +
             std::to_string(id) + ", 'P01', 3, 41, " + std::to_string(id) + ", '" + (pagado ? "S" : "N") + "')");
    }
    // The argument follows FROM, so it can be a bare table name or a table name with its WHERE
    // clause.
    int Cuenta(const std::string &sql) { return Scalar("SELECT COUNT(*) FROM " + sql).toInt(); }
    // Reads invoice 3/41 only; tests that store other numbers write their own query.
    db::Value Columna(const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM FACTURACOMPRA WHERE SERIEFAC_ = 3 AND FACTURA_ = 41");
    }

    // GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within
    // a test that loops over cases it does carry over, and the loops have to reset it themselves.
    TFacturaEntradaAlmacen f_;
};

// Two paid notes are used because they decide two stored values that SetUp never sets: the paid
// state and the line count.
TEST_F(FacturaEntradaAlmacenGuardarTest, InsertStoresEveryColumn) {
    Albaran(10, 7, true);
    Albaran(10, 8, true);
    int avisos = 0;
    // The listener is attached before SetModificado(true), so the single notice expected below
    // covers that call and the insert together.
    f_.OnCambio = [&avisos](void *sender) {
        EXPECT_EQ(sender, nullptr);
        ++avisos;
    };
    // Raised on purpose, so that finding it false after the insert shows that the insert cleared
    // it.
    f_.SetModificado(true);
    ASSERT_EQ(f_.Insertar(*s_), 1);
    EXPECT_FALSE(f_.GetNuevo());
    EXPECT_FALSE(f_.GetModificado());
    EXPECT_EQ(avisos, 1);

    // Read back through the invoice's own reader, and the columns it does
    // not keep as stored straight from the row.
    TFacturaEntradaAlmacen leida;
    // Only the key is given to the second object, so the values compared below have to come from
    // the database and not from f_.
    leida.Serie->SetSerie(3);
    leida.SetNumero(41);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(leida.NOMPROVEEDOR, "Frutas Sol");
    EXPECT_EQ(leida.Vendedor.VENDEDOR_, "V02");
    EXPECT_EQ(leida.Vendedor.NOMBRE, "Marta");
    EXPECT_EQ(leida.GetFecha(), db::DateTime::fromParts(2026, 4, 2, 9, 15));
    EXPECT_EQ(leida.GetFechaContable(), db::DateTime::fromParts(2026, 3, 5, 10, 30));
    // Each pair holds the value read and the value expected. Two expectations are not what SetUp
    // might suggest: PORRETENCION was set to 15 but reads back as 0, and ANTICIPOTOTAL stays 0
    // although ANTICIPOFAC is 9.
    const std::vector<std::pair<double, double>> importes = {
        {leida.PORDTO, 1.5},       {leida.IMPORTEDTO, 2.5},     {leida.GetPorRecFinanciero(), 3.5},
        {leida.GetImporteRecFinanciero(), 4.5},                 {leida.BASE1, 5.5},
        {leida.BASE2, 6.5},        {leida.BASE3, 7.5},          {leida.BASEEXENTA, 8.5},
        {leida.IVA1, 9.5},         {leida.IVA2, 10.5},          {leida.IVA3, 11.5},
        {leida.RECARGO1, 12.5},    {leida.RECARGO2, 13.5},      {leida.RECARGO3, 14.5},
        {leida.TOTALBASE, 100.25}, {leida.TOTALIVA, 21.05},     {leida.TOTALRECARGO, 5.21},
        {leida.Total, 126.51},     {leida.SUBTOTAL, 99.75},     {leida.PORTES, 7.25},
        {leida.IMPIVAIMPESPECIAL, 0.7}, {leida.RECIMPESPECIAL, 0.1}, {leida.TOTALIMPESPECIAL, 3.3},
        {leida.PORRETENCION, 0},   {leida.IMPRETENCION, 1.25},  {leida.TOTALTASAS, 2.75},
        {leida.TOTALIVA_TASAS, 0.58}, {leida.TOTALRECARGO_TASAS, 0.14}, {leida.ANTICIPOTOTAL, 0}};
    // A failure prints the position in the list, counted from 0, so 4 means BASE1.
    for (std::size_t i = 0; i < importes.size(); ++i) EXPECT_DOUBLE_EQ(importes[i].first, importes[i].second) << i;
    EXPECT_EQ(leida.REFERENCIA, "FS-2026/77");
    EXPECT_TRUE(leida.GetValidado());
    // SetUp never marks the invoice as paid; the state follows from both notes being paid.
    EXPECT_TRUE(leida.GetCobrado());
    EXPECT_EQ(leida.IvaPortes->IVA_, 2);
    EXPECT_EQ(leida.IvaImpEspecial->IVA_, 3);
    EXPECT_EQ(leida.BancoPago->ENTIDAD, 2100);
    EXPECT_EQ(leida.BancoPago->SUCURSAL, 4455);
    EXPECT_EQ(leida.OBSERVACIONES, "Entrega parcial");
    EXPECT_EQ(leida.CRITERIOCAJA, 'S');
    EXPECT_EQ(leida.FDIRECTA, 0);
    EXPECT_EQ(leida.XMLEFACTURA, "<Facturae/>");
    // The stored line count is the number of notes in the list, here 7 and 8.
    EXPECT_EQ(Columna("NUMLINEAS").toInt(), 2);
    EXPECT_DOUBLE_EQ(Columna("ANTICIPOFAC").toDouble(), 9);
    EXPECT_EQ(Columna("CCARTANTICIPO").toString(), "7");
    EXPECT_EQ(Columna("TICKETBAI_ID").toInt(), 88);
    // The account number is stored as the whole number, exactly.
    EXPECT_EQ(Columna("CUENTA_PAGO").toInt64(), 12345678901234);

    EsperaEnlazado(10, 7, "S");
    EsperaEnlazado(10, 8, "S");
}

// Zero stands for no account in memory, and the three columns must then hold NULL instead of 0.
// The zeros replace the bank, branch and account that SetUp gave the invoice.
TEST_F(FacturaEntradaAlmacenGuardarTest, AZeroPaymentAccountIsStoredAsNull) {
    f_.BancoPago->SetEntidad(0);
    f_.BancoPago->SetSucursal(0);
    f_.CuentaPago->SetCuenta(0);
    ASSERT_EQ(f_.Insertar(*s_), 1);
    EXPECT_TRUE(Columna("ENTIDAD_PAGO").isNull());
    EXPECT_TRUE(Columna("SUCURSAL_PAGO").isNull());
    EXPECT_TRUE(Columna("CUENTA_PAGO").isNull());
}

TEST_F(FacturaEntradaAlmacenGuardarTest, InsertPaysTheInvoiceExactlyWhenEveryNoteIsPaid) {
    struct Caso {
        std::vector<bool> notas;
        bool pagada;
        std::vector<std::string> pagadoNotas;  // PAGADO the notes keep
    };
    // One unpaid note is enough to leave the invoice unpaid, while an invoice with no notes counts
    // as paid because nothing in the empty list is unpaid. The notes keep their own PAGADO in each
    // case: paying is read from them, not written to them.
    const std::vector<Caso> casos = {
        {{true, true}, true, {"S", "S"}},
        {{true, false}, false, {"S", "N"}},
        {{}, true, {}},
    };
    int factura = 41;
    for (const Caso &c : casos) {
        SCOPED_TRACE(factura);
        // Drops the previous case's notes from the list. The series is not set again although the
        // queries below expect 3, so the test relies on Init keeping it.
        f_.Init();
        f_.SetNumero(factura);
        // Starts from the opposite of the expected state, so the insert must work the state out
        // instead of keeping it.
        f_.SetCobrado(!c.pagada);
        // Rows of earlier cases stay in the table, so note numbers are built from the invoice
        // number: 410 and 411 for invoice 41, 420 and 421 for 42.
        for (std::size_t i = 0; i < c.notas.size(); ++i) Albaran(10, factura * 10 + static_cast<int>(i), c.notas[i]);
        ASSERT_EQ(f_.Insertar(*s_), 1);
        EXPECT_EQ(f_.GetCobrado(), c.pagada);
        EXPECT_EQ(Scalar("SELECT PAGADO FROM FACTURACOMPRA WHERE SERIEFAC_ = 3 AND FACTURA_ = " +
                         std::to_string(factura))
                      .toString(),
                  c.pagada ? "S" : "N");
        for (std::size_t i = 0; i < c.pagadoNotas.size(); ++i)
            EXPECT_EQ(EnlaceDe(10, factura * 10 + static_cast<int>(i)).pagado, c.pagadoNotas[i]);
        ++factura;
    }
}

// The due dates of 60 and 40 must raise the supplier's HABER from 0 to 100. The unpaid note is
// linked and stays unpaid.
TEST_F(FacturaEntradaAlmacenGuardarTest, InsertStoresTheDueDatesAndMovesTheSuppliersBalance) {
    Albaran(10, 7, false);
    Vencimientos({60, 40});
    ASSERT_EQ(f_.Insertar(*s_), 1);
    EXPECT_EQ(Cuenta("VENCIMIENTOPAGO WHERE SERIE_ = 3 AND FACTURA_ = 41 AND PROVEEDOR_ = 'P01'"), 2);
    EXPECT_DOUBLE_EQ(Scalar("SELECT HABER FROM PROVEEDOR WHERE PROVEEDOR_ = 'P01'").toDouble(), 100);
    EsperaEnlazado(10, 7, "N");
}

TEST_F(FacturaEntradaAlmacenGuardarTest, UpdateRewritesTheRowAndRelinksTheNotes) {
    Albaran(10, 7, false);
    Albaran(10, 8, true);
    // This first save links notes 7 and 8, which gives the update a stored link to undo.
    ASSERT_EQ(f_.Insertar(*s_), 1);
    // Note 8 leaves the list; note 9 joins it.
    f_.Albaranes.pop_back();
    Albaran(10, 9, false);
    f_.REFERENCIA = "FS-2026/78";
    f_.PORRETENCION = 12;
    f_.TICKETBAI_ID = 5;
    // Both flags are raised so that their being false afterwards is the update's doing.
    f_.SetNuevo(true);
    f_.SetModificado(true);

    EXPECT_EQ(f_.Actualizar(*s_), 1);
    EXPECT_FALSE(f_.GetNuevo());
    EXPECT_FALSE(f_.GetModificado());
    EXPECT_EQ(Columna("REFERENCIA").toString(), "FS-2026/78");
    // The 12 set above is not what the row holds; as with the insert, the expected value is 0.
    EXPECT_DOUBLE_EQ(Columna("PORRETENCION").toDouble(), 0);
    EXPECT_EQ(Columna("TICKETBAI_ID").toInt(), 88) << "the update leaves it";
    // The accounting date keeps its time: the update writes it as it is.
    EXPECT_EQ(Columna("FECHA_CONTABLE").toDateTime(), db::DateTime::fromParts(2026, 3, 5, 10, 30));
    EXPECT_EQ(Columna("FECHA").toDateTime(), db::DateTime::fromParts(2026, 4, 2, 9, 15));
    EsperaEnlazado(10, 7, "N");
    // Note 8 is no longer in the list, so its link can only be found through the stored row.
    EsperaLiberado(10, 8);
    EsperaEnlazado(10, 9, "N");
}

TEST_F(FacturaEntradaAlmacenGuardarTest, UpdateWritesThePaidStateOnlyWithoutDueDatesOrAdvances) {
    struct Caso {
        const char *nombre;
        int vencimientos;
        double anticipo;
        std::string pagado;  // PAGADO after the update of an invoice stored unpaid, now paid
    };
    // Each case starts with PAGADO 'N' in the row and true in memory. With one due date, or an
    // advance of 20, the row must stay 'N'; only when both are absent does it become 'S'.
    const std::vector<Caso> casos = {
        {"neither", 0, 0, "S"},
        {"due dates", 1, 0, "N"},
        {"advances", 0, 20, "N"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM FACTURACOMPRA");
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, PAGADO) VALUES (3, 41, 'N')");
        // Without this the due date of the second case would still be there in the third, and the
        // advance would not be tested alone.
        f_.LiberarVencimientos();
        if (c.vencimientos) Vencimientos({50});
        f_.ANTICIPOTOTAL = c.anticipo;
        f_.SetCobrado(true);
        EXPECT_EQ(f_.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("PAGADO").toString(), c.pagado);
        // The object keeps its paid state even when the row was left at 'N', so after such an
        // update the two may disagree.
        EXPECT_TRUE(f_.GetCobrado());
    }
}

// A database error leaves Actualizar as an exception and not as a return value of 0, which is the
// answer for an invoice that has no row.
TEST_F(FacturaEntradaAlmacenGuardarTest, AFailedUpdateReachesTheCaller) {
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, REFERENCIA) VALUES (3, 41, 'antes')");
    Albaran(10, 7, false, 41);
    f_.REFERENCIA = std::string(80, 'x');  // longer than the column
    f_.SetModificado(true);
    EXPECT_THROW(f_.Actualizar(*s_), std::exception);
    // Refused whole: the invoice stays modified, to be saved again.
    EXPECT_TRUE(f_.GetModificado());
    EXPECT_EQ(Columna("REFERENCIA").toString(), "antes");
}

// An invoice whose row is gone (never stored, or deleted by another object)
// is not rewritten: the update gives 0 and links no note, and a second call
// changes nothing more.
TEST_F(FacturaEntradaAlmacenGuardarTest, UpdateOfAMissingInvoiceWritesNothing) {
    Albaran(10, 7, false);
    Albaran(10, 8, false, 41, false);  // still naming the gone invoice
    // Puts both notes' links and the invoice count into one string, so a single comparison catches
    // a change in either. Note 8 contributes 3|41|S|N; and the string ends with the count, 0.
    const auto filas = [this] {
        std::string r;
        for (int numero : {7, 8}) {
            const Enlace e = EnlaceDe(10, numero);
            r += e.serieFac.toString() + "|" + e.factura.toString() + "|" + e.facturado + "|" + e.pagado + ";";
        }
        return r + std::to_string(Cuenta("FACTURACOMPRA"));
    };
    const std::string antes = filas();
    // The second round shows that the first call left nothing behind that would let a repeat
    // succeed.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(f_.Actualizar(*s_), 0);
        EXPECT_EQ(filas(), antes);
    }
}

// The invoice has no row of its own here, so the release depends only on the links stored in the
// documents. Two of the three rows name 3/41, hence the result of 2; the document type makes no
// difference, and the one naming 42 keeps its link.
TEST_F(FacturaEntradaAlmacenGuardarTest, ReleasingTakesEveryDocumentPointingToTheInvoice) {
    Albaran(10, 7, false, 41);
    Albaran(9, 4, false, 41, false);   // an order, not in the list
    Albaran(10, 8, false, 42, false);  // another invoice's
    EXPECT_EQ(f_.EliminarLineas(*s_), 2);
    EsperaLiberado(10, 7);
    EsperaLiberado(9, 4);
    EXPECT_EQ(EnlaceDe(10, 8).factura.toInt(), 42);
}

// In memory the invoice is validated and carries another REFERENCIA than the row's 'antes', so a
// call that rewrote more than the flag would show. Invoice 42 shows that the change is limited to
// one number.
TEST_F(FacturaEntradaAlmacenGuardarTest, TheValidatedFlagIsStoredAlone) {
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, VALIDADO, REFERENCIA) VALUES (3, 41, 'N', 'antes')");
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, VALIDADO) VALUES (3, 42, 'N')");
    EXPECT_EQ(f_.ActualizarValidado(*s_), 1);
    EXPECT_EQ(Columna("VALIDADO").toString(), "S");
    EXPECT_EQ(Columna("REFERENCIA").toString(), "antes");
    EXPECT_EQ(Scalar("SELECT VALIDADO FROM FACTURACOMPRA WHERE FACTURA_ = 42").toString(), "N");
    f_.SetValidado(false);
    EXPECT_EQ(f_.ActualizarValidado(*s_), 1);
    EXPECT_EQ(Columna("VALIDADO").toString(), "N");
}

TEST_F(FacturaEntradaAlmacenGuardarTest, ADeleteWithSettledDueDatesIsRefusedAndChangesNothing) {
    struct Caso {
        const char *nombre;
        bool pagado, remesado;
    };
    for (const Caso &c : {Caso{"paid", true, false}, Caso{"remitted", false, true}}) {
        SCOPED_TRACE(c.nombre);
        // Each case rebuilds its rows because the ids and the invoice number are used again.
        Exec("DELETE FROM VENCIMIENTOPAGO");
        Exec("DELETE FROM VENCIMIENTO");
        Exec("DELETE FROM ENTRADAALMACEN");
        Exec("DELETE FROM FACTURACOMPRA");
        // The number and series are not set again, so this relies on Init keeping the key; the
        // message below must still name invoice 41 of series 3.
        f_.Init();
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (3, 41)");
        Albaran(10, 7, false, 41);
        // The first payable is neither paid nor remitted, so the refusal has to come from the
        // second: one settled due date is enough to block the delete.
        VencimientoGuardado(1, false, false);
        VencimientoGuardado(2, c.pagado, c.remesado);
        // Even a direct invoice is refused before its question.
        f_.FDIRECTA = 1;
        // A yes is prepared in case the question is asked. Had it been, there would be a second
        // message and the count below would fail.
        testsupport::MessageRecorder mensajes;
        mensajes.answer(mb::IdYes);

        EXPECT_EQ(f_.Eliminar(*s_), 0);
        // The last message is read next, which needs at least one to exist, so this check is
        // fatal.
        ASSERT_EQ(mensajes.messages().size(), 1u);
        EXPECT_EQ(mensajes.last().message,
                  "No se puede eliminar la factura 0003/0000041 ya que tiene vencimientos pagados y/o remesados");
        EXPECT_EQ(mensajes.last().caption, "Eliminar factura");
        EXPECT_EQ(mensajes.last().flags, mb::Ok | mb::IconWarning);
        EXPECT_EQ(Cuenta("FACTURACOMPRA"), 1);
        EXPECT_EQ(Cuenta("VENCIMIENTOPAGO"), 2);
        EXPECT_EQ(EnlaceDe(10, 7).factura.toInt(), 41);
        EXPECT_EQ(EnlaceDe(10, 7).facturado, "S");
        // The refusal must leave the note in memory linked too, not only its row.
        EXPECT_EQ(f_.Albaranes[0]->FACTURA_, 41);
    }
}

TEST_F(FacturaEntradaAlmacenGuardarTest, APlainDeleteReleasesTheNotesAndRemovesTheRest) {
    Albaran(10, 7, false);
    Vencimientos({60, 40});
    ASSERT_EQ(f_.Insertar(*s_), 1);
    // Two references that differ only in the invoice they name: the delete must remove the one for
    // 41 and keep the one for 42.
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (9, 'E', 3, 41, 1)");
    Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_REF, FACTURA_REF, IMPORTE_REF) VALUES (9, 'E', 3, 42, 1)");
    Albaran(9, 4, false, 41, false);  // an order pointing to it, not in the list
    int avisos = 0;
    // Attached after the insert, so the count covers only the delete, which must notify this note
    // once.
    f_.Albaranes[0]->OnCambio = [&avisos](void *) { ++avisos; };
    // The question is for direct invoices only.
    f_.FDIRECTA = 0;
    testsupport::MessageRecorder mensajes;

    EXPECT_EQ(f_.Eliminar(*s_), 1);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(Cuenta("FACTURACOMPRA"), 0);
    EXPECT_EQ(Cuenta("VENCIMIENTOPAGO"), 0);
    EXPECT_EQ(Cuenta("REFERENCIASVTO WHERE FACTURA_REF = 41"), 0);
    EXPECT_EQ(Cuenta("REFERENCIASVTO"), 1);
    // The 100 that the insert added for the two due dates is taken back.
    EXPECT_DOUBLE_EQ(Scalar("SELECT HABER FROM PROVEEDOR WHERE PROVEEDOR_ = 'P01'").toDouble(), 0);
    EsperaLiberado(10, 7);
    EsperaLiberado(9, 4);
    const TEntradaAlmacen &a = *f_.Albaranes[0];
    // The note object remains in the invoice's list after the delete, with its link emptied to 0
    // and a default date where the row has NULL.
    EXPECT_EQ(a.SERIEFAC_, 0);
    EXPECT_EQ(a.FACTURA_, 0);
    EXPECT_EQ(a.FECHAFAC, db::DateTime());
    EXPECT_EQ(avisos, 1);
}

TEST_F(FacturaEntradaAlmacenGuardarTest, ADirectInvoiceAsksWhetherItsNotesGoToo) {
    struct Caso {
        const char *nombre;
        int interruptor;
        int respuesta;
        bool pregunta, borrados;
    };
    // Only a yes to the question removes the notes. With Interruptor at 1 the question is not
    // asked and the notes are kept, even though a yes is waiting in the recorder.
    const std::vector<Caso> casos = {
        {"yes", 0, mb::IdYes, true, true},
        {"no", 0, mb::IdNo, true, false},
        {"switch set", 1, mb::IdYes, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM ENTRADAALMACEN");
        Exec("DELETE FROM FACTURACOMPRA");
        f_.Init();
        f_.FDIRECTA = 1;
        f_.Interruptor = c.interruptor;
        Albaran(10, 7, false);
        ASSERT_EQ(f_.Insertar(*s_), 1);
        // The note brought 4 units of ART into warehouse A1.
        Exec("DELETE FROM LINEAENTRADA");
        Exec("DELETE FROM ARTALMACEN");
        // No WHERE is needed, since the table was emptied above and holds note 7 alone.
        Exec("UPDATE ENTRADAALMACEN SET ALMACEN_ = 'A1', STOCK = 'S'");
        Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, ALMACEN_, CANTIDAD, FACTORC) "
             "VALUES (10, 3, 7, 0, 'ART', 'A1', 4, 1)");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART', 'A1', 10)");
        // Created anew in each round, so the messages and the prepared answer belong to one case.
        testsupport::MessageRecorder mensajes;
        mensajes.answer(c.respuesta);

        EXPECT_EQ(f_.Eliminar(*s_), 1);
        ASSERT_EQ(mensajes.messages().size(), c.pregunta ? 1u : 0u);
        if (c.pregunta) {
            EXPECT_EQ(mensajes.last().message, "¿Eliminar albarán asociado?");
            EXPECT_EQ(mensajes.last().caption, "Eliminar factura directa");
            // The second button is the default, so on this question No is preselected and the
            // notes stay unless the user chooses otherwise.
            EXPECT_EQ(mensajes.last().flags, mb::YesNo | mb::IconQuestion | mb::DefButton2);
        }
        EXPECT_EQ(Cuenta("FACTURACOMPRA"), 0);
        if (c.borrados) {
            EXPECT_EQ(Cuenta("ENTRADAALMACEN"), 0);
            EXPECT_EQ(Cuenta("LINEAENTRADA"), 0);
            // Deleting the note takes its goods out of stock again: 10 less 4 units at factor 1
            // leaves 6.
            EXPECT_DOUBLE_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART'").toDouble(), 6);
        } else {
            // The note survives the invoice, so its link is cleared and the stock stays at 10.
            EsperaLiberado(10, 7);
            EXPECT_DOUBLE_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART'").toDouble(), 10);
        }
        // Even when the note's rows are deleted, its object stays in the list, unlinked in all
        // three cases.
        ASSERT_EQ(f_.Albaranes.size(), 1u);
        EXPECT_EQ(f_.Albaranes[0]->FACTURA_, 0);
    }
}

}  // namespace
