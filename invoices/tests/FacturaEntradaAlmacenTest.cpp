// Purchase invoices against the engine: a FACTURACOMPRA row read whole with
// its delivery notes, due dates and applied advances; a key with no row; a
// data set without the optional columns; attaching delivery notes; the
// totals from the notes; numbering.
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <cfenv>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises purchase invoices in memory and through the test database. The fixture helpers insert
// rows that refer to one another by key, chiefly invoice 3/41, so a test calls the helpers it
// needs before it sets series and number on an empty invoice and reads it. Other tests build
// goods-in notes in memory and hand them to AgregarAlbaran, or put them straight into the
// invoice's list before CalcularTotales. The inherited q_ serves as the query for the calls that
// need one. Tests often plant a stale value first, so that a field which was reset, overwritten or
// left alone can be told apart.
class FacturaEntradaAlmacenTest : public MasterDbTest<> {
protected:
    // Series 3, supplier P01 with its own name, the carriage VAT type 2 and
    // the special-tax VAT type 3, and invoice 41 of series 3 with a distinct
    // value in every column.
    void FacturaGuardada() {
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Compras')");
        // The name differs from the NOMPROVEEDOR stored on the invoice, so the reading test can
        // tell the supplier's own name from the one kept on the invoice row.
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P01', 'Frutas Sol')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (3, 10, 1.4)");
        // PORIVAIMPESPECIAL holds the VAT code 3, not a percentage: the rate of 10 that the
        // invoice ends up with comes from the IVA row above. CODIVAPORTES works the same way, with
        // code 2 leading to 21.
        Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, PROVEEDOR_, VENDEDOR_, NOMVENDEDOR, FECHA, NUMLINEAS, "
             "NOMPROVEEDOR, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1, BASE2, BASE3, "
             "BASEEXENTA, IVA1, IVA2, IVA3, RECARGO1, RECARGO2, RECARGO3, TOTALBASE, TOTALIVA, TOTALRECARGO, TOTAL, "
             "SUBTOTAL, PORTES, REFERENCIA, VALIDADO, PAGADO, CODIVAPORTES, ENTIDAD_PAGO, SUCURSAL_PAGO, "
             "CUENTA_PAGO, IMPIVAIMPESPECIAL, RECIMPESPECIAL, TOTALIMPESPECIAL, PORIVAIMPESPECIAL, OBSERVACIONES, "
             "PORRETENCION, IMPRETENCION, TOTALTASAS, TOTALIVA_TASAS, TOTALRECARGO_TASAS, ANTICIPOFAC, "
             "ANTICIPOTOTAL, CCARTANTICIPO, CRITERIOCAJA, FECHA_CONTABLE, FC_FECHAFIRMA, FDIRECTA, XMLEFACTURA, "
             "CID, TICKETBAI_ID) VALUES (3, 41, 'P01', 'V02', 'Marta', '2026-04-02 10:30:00', 2, "
             "'Frutas del Sol SL', 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, "
             "100.25, 21.05, 5.21, 126.51, 99.75, 7.25, 'FS-2026/77', 'S', 'S', 2, 2100, 4455, 12345678901234, "
             "0.7, 0.1, 3.3, 3, 'Entrega parcial', 15, 1.25, 2.75, 0.58, 0.14, 9, 42.5, '7', 'S', "
             "'2026-04-05 00:00:00', '2026-04-03 18:00:00', 1, '<Facturae/>', 'CID-41', 88)");
    }
    // Delivery notes of the invoice: an order (type 9) and a note (type 10),
    // with a note of another invoice.
    void Albaranes() {
        // Note 7 goes in before order 4, the reverse of the order in which the invoice must list
        // them, so insertion order alone cannot satisfy the reading test.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FACTURADO, SERIEFAC_, FACTURA_) "
             "VALUES (10, 3, 7, 'P01', 'S', 3, 41)");
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FACTURADO, SERIEFAC_, FACTURA_) "
             "VALUES (9, 3, 4, 'P01', 'S', 3, 41)");
        // Same series and supplier but invoice 42, so a read that filtered on the series alone
        // would wrongly pick it up.
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FACTURADO, SERIEFAC_, FACTURA_) "
             "VALUES (10, 3, 8, 'P01', 'S', 3, 42)");
    }
    // A payable of the purchase invoice serie/factura.
    void Vencimiento(int id, int numero, double importe, int serie = 3, int factura = 41) {
        // A due date is split over two tables that share VENCIMIENTO_. The amount sits here, while
        // the link to the invoice and the NUMERO sit in VENCIMIENTOPAGO, so both rows are needed.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + std::to_string(id) +
             ", 'P', '2026-05-01', 'Vto', " + std::to_string(importe) + ")");
        Exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO) VALUES (" +
             std::to_string(id) + ", 'P01', " + std::to_string(serie) + ", " + std::to_string(factura) + ", " +
             std::to_string(numero) + ")");
    }
    // A supplier advance paid on a goods-in document, with its movement 2.
    void Anticipo(int id, int tipo, int serie, int numero, double importe) {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + std::to_string(id) +
             ", 'B', '2026-03-01', 'Anticipo', " + std::to_string(importe) + ")");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" +
             std::to_string(id) + ", 'P01', " + std::to_string(serie) + ", " + std::to_string(numero) + ", " +
             std::to_string(tipo) + ", 1)");
        // The concept 5 of this movement is what the reading test later finds in the advance's
        // CON_CARTERA.
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, CONCEPTO_, DEBE) VALUES (" + std::to_string(id) +
             ", 2, 5, " + std::to_string(importe) + ")");
    }
    // Says what an advance was applied to. The three reference arguments are strings because they
    // are pasted into the SQL unquoted, which lets a caller pass NULL: "NULL", "NULL", "41" points
    // at invoice 41, and "10", "7", "NULL" at note 7. The referenced series is fixed at 3.
    void Referencia(int id, int tipoDoc, int serieDoc, int numDoc, const std::string &tipoRef,
                    const std::string &numDocRef, const std::string &facturaRef, double importe) {
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, FACTURA_REF, IMPORTE_REF) VALUES (" +
             std::to_string(id) + ", 'E', " + std::to_string(serieDoc) + ", " + std::to_string(numDoc) + ", " +
             std::to_string(tipoDoc) + ", " + tipoRef + ", 3, " + numDocRef + ", " + facturaRef + ", " +
             std::to_string(importe) + ")");
    }
    // A delivery note of series 3 and supplier P01 with carriage VAT type 2.
    static std::unique_ptr<TAlbaranCompra> Albaran(int numero) {
        // Everything is set in memory and nothing is stored, so what the attaching tests see on
        // the invoice has to come from this object. The caller owns the note.
        auto a = std::make_unique<TAlbaranCompra>();
        a->Serie->SetSerie(3);
        a->SetNumero(numero);
        a->Proveedor->SetCodigo("P01");
        a->Proveedor->SetNombre("Frutas Sol");
        a->Vendedor->SetVendedor("V02");
        a->Vendedor->SetNombre("Marta");
        a->IvaPortes->SetCodigo(2);
        a->IvaPortes->IVA = 21;
        a->IvaImpEspecial->SetCodigo(3);
        // Two different advance amounts, so that the copy kept by the invoice can be checked field
        // by field.
        a->ANTICIPO = 5;
        a->ANTICIPOTOTAL = 8;
        return a;
    }
};

TEST_F(FacturaEntradaAlmacenTest, ANewInvoiceHasItsDefaults) {
    // Taken before the invoice is built, to give the lower bound for its accounting date.
    const db::DateTime antes = db::DateTime::now();
    TFacturaEntradaAlmacen f;
    EXPECT_EQ(f.GetTipo(), 11);
    EXPECT_EQ(f.NombreClase, "TFacturaEntradaAlmacen");
    EXPECT_EQ(f.Nombre, "Factura Compra");
    EXPECT_EQ(f.CodigoCorto, "FACTC");
    EXPECT_FALSE(f.GetCobrado());
    EXPECT_TRUE(f.GetNuevo());
    EXPECT_EQ(f.CRITERIOCAJA, 'N');
    // Dates are compared in days: 1e-6 of a day is just under a tenth of a second of tolerance
    // below, and 1.0 / 24 leaves an hour above for a slow run.
    EXPECT_GE(f.GetFechaContable().days(), antes.days() - 1e-6);
    EXPECT_LT(f.GetFechaContable().days(), antes.days() + 1.0 / 24);
    // A VAT code of -1 stands for none chosen. AgregarAlbaran depends on it, since an invoice in
    // that state accepts whatever carriage VAT a note brings.
    EXPECT_EQ(f.IvaPortes->IVA_, -1);
    EXPECT_EQ(f.IvaImpEspecial->IVA_, -1);
    // The payment account points at the very bank object the invoice holds, not at a copy, so bank
    // and branch set on one are seen through the other.
    EXPECT_EQ(f.CuentaPago->GetBanco(), f.BancoPago.get());
    EXPECT_TRUE(f.Albaranes.empty());
    EXPECT_TRUE(f.Vencimientos.empty());
    EXPECT_TRUE(f.Anticipos.empty());
    EXPECT_TRUE(f.AnticiposRecogidos.empty());
    f.Serie->SetSerie(3);
    f.SetNumero(41);
    // The series is padded to four digits and the number to seven, so 3 and 41 give 0003/0000041.
    EXPECT_EQ(f.GetDescripcion(), "Factura de Compra : 0003/0000041");
}

TEST_F(FacturaEntradaAlmacenTest, ReadsAStoredInvoiceWhole) {
    FacturaGuardada();
    Albaranes();
    // The later due date is inserted first, and 502 belongs to invoice 42, so the expected list of
    // 500 then 501 needs both sorting and filtering on the invoice number.
    Vencimiento(501, 2, 60);
    Vencimiento(500, 1, 40);
    Vencimiento(502, 1, 99, 3, 42);
    // An advance paid on note 7 and applied to the invoice, and one paid on
    // order 4 and applied to note 7.
    Anticipo(600, 10, 3, 7, 30);
    Referencia(600, 10, 3, 7, "NULL", "NULL", "41", 30);
    Anticipo(601, 9, 3, 4, 12.5);
    Referencia(601, 9, 3, 4, "10", "7", "NULL", 12.5);

    TFacturaEntradaAlmacen f;
    f.Serie->SetSerie(3);
    f.SetNumero(41);
    // Set on purpose, so that the false expected below proves that reading clears the flag.
    f.SetModificado(true);
    // Consultar takes its key from the series and number already set, and answers 1 when the row
    // exists. It must also leave the shared query closed for the next user.
    ASSERT_EQ(f.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_FALSE(f.GetNuevo());
    EXPECT_FALSE(f.GetModificado());

    EXPECT_EQ(f.FDIRECTA, 1);
    EXPECT_EQ(f.Serie->DESCRIPCION, "Compras");
    EXPECT_EQ(f.CID, "CID-41");
    EXPECT_EQ(f.Proveedor->PROVEEDOR_, "P01");
    // Two sources for one supplier: this name comes from the PROVEEDOR row, the next from the
    // invoice row. They may differ and neither replaces the other.
    EXPECT_EQ(f.Proveedor->NOMBRE, "Frutas Sol");
    EXPECT_EQ(f.NOMPROVEEDOR, "Frutas del Sol SL");
    EXPECT_EQ(f.Vendedor.VENDEDOR_, "V02");
    EXPECT_EQ(f.Vendedor.NOMBRE, "Marta");
    EXPECT_EQ(f.GetFecha(), db::DateTime::fromParts(2026, 4, 2, 10, 30));
    const std::vector<std::pair<double, double>> importes = {
        {f.PORDTO, 1.5},        {f.IMPORTEDTO, 2.5},     {f.GetPorRecFinanciero(), 3.5},
        {f.GetImporteRecFinanciero(), 4.5},              {f.BASE1, 5.5},
        {f.BASE2, 6.5},         {f.BASE3, 7.5},          {f.BASEEXENTA, 8.5},
        {f.IVA1, 9.5},          {f.IVA2, 10.5},          {f.IVA3, 11.5},
        {f.RECARGO1, 12.5},     {f.RECARGO2, 13.5},      {f.RECARGO3, 14.5},
        {f.TOTALBASE, 100.25},  {f.TOTALIVA, 21.05},     {f.TOTALRECARGO, 5.21},
        {f.Total, 126.51},      {f.SUBTOTAL, 99.75},     {f.PORTES, 7.25},
        {f.IMPIVAIMPESPECIAL, 0.7}, {f.RECIMPESPECIAL, 0.1}, {f.TOTALIMPESPECIAL, 3.3},
        {f.PORRETENCION, 15},   {f.IMPRETENCION, 1.25},  {f.TOTALTASAS, 2.75},
        {f.TOTALIVA_TASAS, 0.58}, {f.TOTALRECARGO_TASAS, 0.14}, {f.ANTICIPOTOTAL, 42.5}};
    // The index is printed on failure because the pairs carry no names; count from 0 in the list
    // above to find the field.
    for (std::size_t i = 0; i < importes.size(); ++i) EXPECT_DOUBLE_EQ(importes[i].first, importes[i].second) << i;
    EXPECT_EQ(f.ANTICIPOFAC, 0) << "written only";
    EXPECT_EQ(f.CCARTANTICIPO, 0) << "written only";
    EXPECT_EQ(f.REFERENCIA, "FS-2026/77");
    EXPECT_TRUE(f.GetValidado());
    // GetCobrado reflects the PAGADO column, stored here as 'S'.
    EXPECT_TRUE(f.GetCobrado());
    EXPECT_EQ(f.IvaPortes->IVA_, 2);
    EXPECT_DOUBLE_EQ(f.IvaPortes->IVA, 21);
    EXPECT_EQ(f.IvaImpEspecial->IVA_, 3);
    EXPECT_DOUBLE_EQ(f.IvaImpEspecial->IVA, 10);
    EXPECT_EQ(f.BancoPago->ENTIDAD, 2100);
    EXPECT_EQ(f.BancoPago->SUCURSAL, 4455);
    // The account number has 14 digits and needs a 64-bit integer; a 32-bit one would cut it.
    EXPECT_EQ(f.CuentaPago->GetCuenta(), 12345678901234);
    EXPECT_EQ(f.OBSERVACIONES, "Entrega parcial");
    EXPECT_EQ(f.CRITERIOCAJA, 'S');
    EXPECT_EQ(f.GetFechaContable(), db::DateTime::fromParts(2026, 4, 5));
    EXPECT_EQ(f.FechaFirma, db::DateTime::fromParts(2026, 4, 3, 18));
    EXPECT_EQ(f.XMLEFACTURA, "<Facturae/>");

    // The notes in type, series and number order: the order as a plain
    // goods-in document, the delivery note as one; each holds the invoice.
    ASSERT_EQ(f.Albaranes.size(), 2u);
    // The concrete class depends on the stored type: type 10 becomes a TAlbaranCompra, while type
    // 9 must not be one.
    EXPECT_EQ(dynamic_cast<TAlbaranCompra *>(f.Albaranes[0].get()), nullptr);
    EXPECT_EQ(f.Albaranes[0]->GetTipo(), 9);
    EXPECT_EQ(f.Albaranes[0]->GetNumero(), 4);
    ASSERT_NE(dynamic_cast<TAlbaranCompra *>(f.Albaranes[1].get()), nullptr);
    EXPECT_EQ(f.Albaranes[1]->GetTipo(), 10);
    EXPECT_EQ(f.Albaranes[1]->Serie->SERIE_, 3);
    EXPECT_EQ(f.Albaranes[1]->GetNumero(), 7);
    // The back pointer refers to the invoice object that was read, so the notes rely on that
    // object staying at the same address.
    for (const auto &a : f.Albaranes) EXPECT_EQ(a->Factura, &f);
    EXPECT_EQ(f.Albaranes[1]->Proveedor->PROVEEDOR_, "P01") << "the note reads itself";
    EXPECT_EQ(f.Albaranes[1]->FACTURA_, 41);
    EXPECT_TRUE(messages_.empty());

    ASSERT_EQ(f.Vencimientos.size(), 2u);
    EXPECT_EQ(f.Vencimientos[0]->VENCIMIENTO_, 500);
    EXPECT_EQ(f.Vencimientos[0]->NUMERO, 1);
    EXPECT_DOUBLE_EQ(f.Vencimientos[0]->IMPORTE, 40);
    EXPECT_EQ(f.Vencimientos[1]->VENCIMIENTO_, 501);
    for (const auto &v : f.Vencimientos) EXPECT_EQ(v->Factura, &f);

    // The note's own advance, then the order's applied to the note.
    ASSERT_EQ(f.Anticipos.size(), 2u);
    // Advance 600 was paid on note 7 and applied to the invoice itself. Its own amount and the
    // applied amount are separate fields that happen to be equal here.
    const TVtoAnticipoPago &nota = *f.Anticipos[0];
    EXPECT_EQ(nota.VENCIMIENTO_, 600);
    EXPECT_DOUBLE_EQ(nota.IMPORTE, 30);
    EXPECT_DOUBLE_EQ(nota.IMPORTE_REF, 30);
    EXPECT_EQ(nota.CON_CARTERA, 5);
    // The advance carries the document it was paid on, with type, series, number and supplier
    // filled in.
    ASSERT_NE(nota.Documento, nullptr);
    EXPECT_EQ(nota.Documento->GetTipo(), 10);
    EXPECT_EQ(nota.Documento->Serie->SERIE_, 3);
    EXPECT_EQ(nota.Documento->GetNumero(), 7);
    EXPECT_EQ(nota.Documento->Proveedor->PROVEEDOR_, "P01");
    // Advance 601 reaches the invoice indirectly: it was paid on order 4, and its reference names
    // note 7, which belongs to invoice 41. Documento stays the order, while the reference fields
    // name the note.
    const TVtoAnticipoPago &pedido = *f.Anticipos[1];
    EXPECT_EQ(pedido.VENCIMIENTO_, 601);
    EXPECT_EQ(pedido.TIPO_REF, 10);
    EXPECT_EQ(pedido.SERIE_REF, 3);
    EXPECT_EQ(pedido.NUMDOC_REF, 7);
    EXPECT_DOUBLE_EQ(pedido.IMPORTE_REF, 12.5);
    ASSERT_NE(pedido.Documento, nullptr);
    EXPECT_EQ(pedido.Documento->GetTipo(), 9);
    EXPECT_EQ(pedido.Documento->GetNumero(), 4);
}

TEST_F(FacturaEntradaAlmacenTest, AKeyWithNoRowEmptiesTheNotesAndDueDatesOnly) {
    TFacturaEntradaAlmacen f;
    f.Serie->SetSerie(3);
    f.SetNumero(99);
    // Stale header values that a failed read must leave as they are. A caller that reuses an
    // invoice object therefore still sees the old amounts after a miss.
    f.TOTALBASE = 12;
    f.REFERENCIA = "antes";
    f.Albaranes.push_back(std::make_unique<TEntradaAlmacen>());
    f.Albaranes.back()->Factura = &f;
    f.Vencimientos.push_back(std::make_unique<TVencimientoPago>());
    EXPECT_EQ(f.Consultar(*q_), 0);
    // The new flag drops even though nothing was found, so it cannot tell a missing invoice from a
    // stored one; the return value of 0 does that.
    EXPECT_FALSE(f.GetNuevo());
    EXPECT_FALSE(f.GetModificado());
    EXPECT_TRUE(f.Albaranes.empty());
    EXPECT_TRUE(f.Vencimientos.empty());
    EXPECT_DOUBLE_EQ(f.TOTALBASE, 12);
    EXPECT_EQ(f.REFERENCIA, "antes");
}

TEST_F(FacturaEntradaAlmacenTest, TheOptionalColumnsAreReadOnlyWhenPresent) {
    FacturaGuardada();
    // Row 50 has the optional columns present but null, which is a different situation from a
    // select that lacks them.
    Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, PROVEEDOR_, CRITERIOCAJA, XMLEFACTURA, FDIRECTA, CID) "
         "VALUES (3, 50, 'P01', '', NULL, NULL, NULL)");
    struct Caso {
        const char *nombre;
        std::string select;
        int fdirecta;
        std::string cid;
        std::string xml;
    };
    // Leaves out FDIRECTA, CID, XMLEFACTURA and FC_FECHAFIRMA, and still lists the other columns
    // the read relies on.
    const std::string sinOpcionales =
        "SELECT SERIEFAC_, FACTURA_, PROVEEDOR_, NOMPROVEEDOR, VENDEDOR_, NOMVENDEDOR, FECHA, PORDTO, IMPORTEDTO, "
        "PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1, BASE2, BASE3, BASEEXENTA, IVA1, IVA2, IVA3, RECARGO1, "
        "RECARGO2, RECARGO3, TOTALBASE, TOTALIVA, TOTALRECARGO, TOTAL, REFERENCIA, VALIDADO, SUBTOTAL, PORTES, "
        "CODIVAPORTES, PAGADO, ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO, OBSERVACIONES, PORRETENCION, "
        "IMPRETENCION, TOTALTASAS, TOTALIVA_TASAS, TOTALRECARGO_TASAS, TOTALIMPESPECIAL, IMPIVAIMPESPECIAL, "
        "RECIMPESPECIAL, PORIVAIMPESPECIAL, ANTICIPOTOTAL, CRITERIOCAJA, FECHA_CONTABLE FROM FACTURACOMPRA ";
    // An absent column keeps the earlier value. A present but null FDIRECTA or CID overwrites it,
    // 7 becoming 0, whereas a null XMLEFACTURA keeps the earlier text.
    const Caso casos[] = {
        {"columns absent", sinOpcionales + "WHERE FACTURA_ = 41", 7, "antes", "<antes/>"},
        {"columns present, XMLEFACTURA null", "SELECT * FROM FACTURACOMPRA WHERE FACTURA_ = 50", 0, "", "<antes/>"},
        {"columns present", "SELECT * FROM FACTURACOMPRA WHERE FACTURA_ = 41", 1, "CID-41", "<Facturae/>"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaEntradaAlmacen f;
        f.FDIRECTA = 7;
        f.CID = "antes";
        f.XMLEFACTURA = "<antes/>";
        // The query is run by hand because SetDatos reads from the current row of an open query,
        // which allows a chosen column list. Consultar would build its own select.
        q_->sql().clear();
        q_->sql().add(c.select);
        q_->open();
        f.SetDatos(*q_);
        q_->close();
        EXPECT_EQ(f.FDIRECTA, c.fdirecta);
        EXPECT_EQ(f.CID, c.cid);
        EXPECT_EQ(f.XMLEFACTURA, c.xml);
        // The number was read from the row too, so it tells which case is running. Row 50 replaces
        // the 'N' of a new invoice with a null character.
        EXPECT_EQ(f.CRITERIOCAJA, f.GetNumero() == 50 ? '\0' : 'S');
    }
}

TEST_F(FacturaEntradaAlmacenTest, TheFirstFreeNumberBecomesTheInvoicesNumber) {
    // The search starts at 5, the series' SIGFACTURACOMPRA: 1 to 4 are free as well but are not
    // offered. From there 5, 6 and 7 are taken and 8 is the first gap, even though 9 is already
    // used.
    Exec("INSERT INTO SERIE (SERIE_, SIGFACTURACOMPRA, INIFACTURACOMPRA) VALUES (3, 5, 1)");
    for (int n : {5, 6, 7, 9}) Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (3, " + std::to_string(n) + ")");
    TFacturaEntradaAlmacen f;
    f.Serie->SetSerie(3);
    // The series must be read first, because its counters are loaded from the row and the search
    // starts from them.
    f.Serie->Consultar(*q_);
    // The call has two effects: it returns the number and also sets it on the invoice, as the next
    // check shows.
    EXPECT_EQ(f.GetPrimerNumeroLibre(*q_).toInt(), 8);
    EXPECT_EQ(f.GetNumero(), 8);
}

// ---- Attaching delivery notes -----------------------------------------------------

TEST_F(FacturaEntradaAlmacenTest, TheFirstNoteOpensTheInvoice) {
    TFacturaEntradaAlmacen f;
    // A fresh invoice is already new, so the flag is dropped first; the true below can then come
    // from AgregarAlbaran alone.
    f.SetNuevo(false);
    auto a = Albaran(7);
    EXPECT_EQ(f.AgregarAlbaran(a.get(), *q_), 1);
    EXPECT_TRUE(f.GetNuevo());
    EXPECT_TRUE(f.GetModificado());
    EXPECT_EQ(f.Serie->SERIE_, 3);
    EXPECT_EQ(f.Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(f.NOMPROVEEDOR, "Frutas Sol");
    EXPECT_EQ(f.Vendedor.VENDEDOR_, "V02");
    EXPECT_EQ(f.Vendedor.NOMBRE, "Marta");
    EXPECT_EQ(f.IvaPortes->IVA_, 2);
    EXPECT_DOUBLE_EQ(f.IvaPortes->IVA, 21);
    EXPECT_EQ(f.IvaImpEspecial->IVA_, 3);
    // The invoice is dated at the moment of attaching, not from the note; an hour of slack covers
    // the run.
    EXPECT_NEAR(f.GetFecha().days(), db::DateTime::now().days(), 1.0 / 24);
    // The note given is the caller's, marked; the list holds a copy.
    EXPECT_TRUE(a->GetFacturado());
    EXPECT_TRUE(a->FINALIZADO);
    EXPECT_EQ(a->Factura, &f);
    ASSERT_EQ(f.Albaranes.size(), 1u);
    const TEntradaAlmacen &copia = *f.Albaranes[0];
    // The list owns its copy and the caller keeps the original, so neither frees the other's
    // object. Both point back to the invoice, and changes made to the original afterwards do not
    // reach the list.
    EXPECT_NE(&copia, a.get());
    EXPECT_EQ(copia.GetNumero(), 7);
    EXPECT_EQ(copia.Factura, &f);
    EXPECT_DOUBLE_EQ(copia.ANTICIPO, 5);
    EXPECT_DOUBLE_EQ(copia.ANTICIPOTOTAL, 8);

    // Emptied, the next note opens it again.
    f.SetNuevo(false);
    // Both flags are cleared so that the second opening has to raise them again.
    f.SetModificado(false);
    f.Init();
    EXPECT_TRUE(f.Albaranes.empty());
    auto b = Albaran(8);
    // Series 4 would be refused if the invoice still held to series 3. Its acceptance shows that
    // an empty list, not a blank header, decides that a note opens the invoice.
    b->Serie->SetSerie(4);
    EXPECT_EQ(f.AgregarAlbaran(b.get(), *q_), 1);
    EXPECT_TRUE(f.GetNuevo());
    EXPECT_TRUE(f.GetModificado());
    EXPECT_EQ(f.Serie->SERIE_, 4);
}

TEST_F(FacturaEntradaAlmacenTest, ANoteThatDoesNotFitIsRefused) {
    struct Caso {
        const char *nombre;
        std::function<void(TAlbaranCompra &)> cambiar;
        int esperado;
    };
    // Each row changes one thing in a note that would otherwise fit. Series, supplier code and
    // carriage VAT must match the invoice, and the code is compared with case, so p01 is not P01.
    const Caso casos[] = {
        {"same series, supplier and carriage VAT", [](TAlbaranCompra &) {}, 1},
        {"already invoiced", [](TAlbaranCompra &a) { a.SetFacturado(true); }, 0},
        {"another series", [](TAlbaranCompra &a) { a.Serie->SetSerie(4); }, 0},
        {"another supplier", [](TAlbaranCompra &a) { a.Proveedor->SetCodigo("P02"); }, 0},
        {"another supplier code by case", [](TAlbaranCompra &a) { a.Proveedor->SetCodigo("p01"); }, 0},
        {"another carriage VAT", [](TAlbaranCompra &a) { a.IvaPortes->SetCodigo(1); }, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaEntradaAlmacen f;
        auto primero = Albaran(7);
        ASSERT_EQ(f.AgregarAlbaran(primero.get(), *q_), 1);
        // Opening the invoice raised the flag; it is lowered here to see what a second note does
        // to it.
        f.SetModificado(false);
        auto a = Albaran(8);
        // The special-tax VAT differs from the invoice's 3 in every case, yet it is no ground for
        // refusal: an accepted note replaces the invoice's code with 9, a refused one leaves 3.
        a->IvaImpEspecial->SetCodigo(9);
        c.cambiar(*a);
        // Remembered because the already invoiced case starts out true, so a refusal has to be
        // checked against the earlier state and not against false.
        const bool facturado = a->GetFacturado();
        EXPECT_EQ(f.AgregarAlbaran(a.get(), *q_), c.esperado);
        EXPECT_EQ(f.Albaranes.size(), c.esperado ? 2u : 1u);
        EXPECT_EQ(f.IvaImpEspecial->IVA_, c.esperado ? 9 : 3);
        EXPECT_EQ(a->Factura, c.esperado ? &f : nullptr);
        EXPECT_EQ(a->FINALIZADO, c.esperado == 1);
        if (!c.esperado) {
            EXPECT_EQ(a->GetFacturado(), facturado);
        }
        // Only the note that opens the invoice marks it as modified. A later one leaves the flag
        // down even when it is accepted.
        EXPECT_FALSE(f.GetModificado());
    }
    TFacturaEntradaAlmacen f;
    // A null note is turned away like one that does not fit, with no effect on the list.
    EXPECT_EQ(f.AgregarAlbaran(nullptr, *q_), 0);
    EXPECT_TRUE(f.Albaranes.empty());
}

TEST_F(FacturaEntradaAlmacenTest, AnInvoiceWithoutCarriageVatTakesAnyNote) {
    TFacturaEntradaAlmacen f;
    auto primero = Albaran(7);
    // With no carriage VAT on the invoice there is nothing to match, so the second note's code 5
    // is accepted and becomes the invoice's own. From then on the invoice has a code to compare
    // with.
    primero->IvaPortes->SetCodigo(-1);
    ASSERT_EQ(f.AgregarAlbaran(primero.get(), *q_), 1);
    auto a = Albaran(8);
    a->IvaPortes->SetCodigo(5);
    EXPECT_EQ(f.AgregarAlbaran(a.get(), *q_), 1);
    EXPECT_EQ(f.IvaPortes->IVA_, 5);
}

// ---- Totals -------------------------------------------------------------------------

// A stock line with its stored amounts.
std::unique_ptr<TLineaAlmacen> Linea(double importe, double iva = 0, double recargo = 0, double retencion = 0,
                                     double tasas = 0) {
    auto l = std::make_unique<TLineaAlmacen>();
    // The amounts are assigned as if already computed; the invoice adds them up and does not work
    // them out again from price and quantity.
    l->IMPORTETOTAL = importe;
    l->CUANTIAIVA = iva;
    l->RECARGO = recargo;
    l->IMPRETENCION = retencion;
    l->IMPORTETASAS = tasas;
    return l;
}

TEST_F(FacturaEntradaAlmacenTest, TotalsComeFromTheNotes) {
    struct Esperado {
        // The expected values in the table are positional, so this order must match the braces in
        // each case.
        double base, iva, recargo, total, subtotal, dto, portes, recFinanciero;
    };
    struct Caso {
        const char *nombre;
        std::function<void(TFacturaEntradaAlmacen &, TEntradaAlmacen &)> preparar;
        Esperado e;
    };
    // The amounts are chosen to show where each part lands. In the withholding case 100 + 15 - 4
    // gives a base of 111, and with 21 of VAT a total of 132.
    const Caso casos[] = {
        {"a note's global discount",
         [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) {
             a.Lineas.push_back(Linea(60, 12.6, 3));
             a.Lineas.push_back(Linea(40, 8.4, 2));
             // The lines add up to 100, with 21 of VAT and 5 of surcharge. The discount takes 10
             // off the base and 10 per cent off the taxes: 90, 18.9 and 4.5, in total 113.4. The
             // subtotal is also after discount.
             a.PORDTO = 10;
             a.IMPORTEDTO = 10;
         },
         {90, 18.9, 4.5, 113.4, 90, 10, 0, 0}},
        {"carriage with VAT and surcharge, financial surcharge",
         [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) {
             a.Lineas.push_back(Linea(100, 21, 5.2));
             // Carriage joins the base but not the subtotal: 100 + 10 = 110, VAT 21 + 2.1 = 23.1,
             // surcharge 5.2 + 0.52 = 5.72. The financial surcharge of 1.5 stays out of the base
             // and is added to the total: 110 + 23.1 + 5.72 + 1.5 = 140.32.
             a.PORTES = 10;
             a.IVAPORTES = 2.1;
             a.RECPORTES = 0.52;
             a.SetImporteRecFinanciero(1.5);
         },
         {110, 23.1, 5.72, 140.32, 100, 0, 10, 1.5}},
        {"half a cent up", [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) { a.Lineas.push_back(Linea(0.125)); },
         {0.13, 0, 0, 0.13, 0.13, 0, 0, 0}},
        // Under the upward direction the step of a cent held in extended
        // precision is just above 0.01, so a negative amount of exactly half
        // a cent divides to just above -12.5 and is cut toward zero.
        {"half a cent, negative",
         [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) { a.Lineas.push_back(Linea(-0.125)); },
         {-0.12, 0, 0, -0.12, -0.12, 0, 0, 0}},
        {"below half a cent", [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) { a.Lineas.push_back(Linea(10.004)); },
         {10, 0, 0, 10, 10, 0, 0, 0}},
        {"a negative amount past half a cent",
         [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) { a.Lineas.push_back(Linea(-1.006)); },
         {-1.01, 0, 0, -1.01, -1.01, 0, 0, 0}},
        {"withholding and fees",
         [](TFacturaEntradaAlmacen &, TEntradaAlmacen &a) { a.Lineas.push_back(Linea(100, 21, 0, 15, 4)); },
         // The base takes the withholding back and leaves the fees out; the
         // invoice's own withholding and fee totals stay 0.
         {111, 21, 0, 132, 111, 0, 0, 0}},
        {"a Community supplier",
         [](TFacturaEntradaAlmacen &f, TEntradaAlmacen &a) {
             // A Community supplier drops VAT and surcharge. Here the financial surcharge does
             // enter the base, unlike in the carriage case: 100 + 2 = 102, which is also the
             // total, while the subtotal stays at 100.
             f.Proveedor->CEE = 'S';
             a.Lineas.push_back(Linea(100, 21, 5.2));
             a.SetImporteRecFinanciero(2);
         },
         {102, 0, 0, 102, 100, 0, 0, 2}},
        {"operation type 04",
         [](TFacturaEntradaAlmacen &f, TEntradaAlmacen &a) {
             // This operation type zeroes VAT and surcharge just as the Community flag does, even
             // though CEE is not set.
             f.Proveedor->TIPOOPER = "04";
             a.Lineas.push_back(Linea(100, 21, 5.2));
         },
         {100, 0, 0, 100, 100, 0, 0, 0}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TFacturaEntradaAlmacen f;
        auto a = std::make_unique<TEntradaAlmacen>();
        c.preparar(f, *a);
        // The note goes straight into the list and not through AgregarAlbaran, which would copy
        // header data from the note, supplier included, over what the case prepared.
        f.Albaranes.push_back(std::move(a));
        // What the computation resets, and what it keeps.
        f.PORDTO = f.BASE1 = f.IVA2 = f.RECARGO3 = f.TOTALTASAS = f.TOTALIMPESPECIAL = 9;
        f.SetPorRecFinanciero(9);
        f.ANTICIPOTOTAL = 7;
        // The tolerance below is far smaller than a cent, so a total left unrounded, such as 0.125
        // for 0.13, fails.
        f.CalcularTotales(*q_);
        EXPECT_NEAR(f.TOTALBASE, c.e.base, 1e-9);
        EXPECT_NEAR(f.TOTALIVA, c.e.iva, 1e-9);
        EXPECT_NEAR(f.TOTALRECARGO, c.e.recargo, 1e-9);
        EXPECT_NEAR(f.Total, c.e.total, 1e-9);
        EXPECT_NEAR(f.SUBTOTAL, c.e.subtotal, 1e-9);
        EXPECT_NEAR(f.IMPORTEDTO, c.e.dto, 1e-9);
        EXPECT_NEAR(f.PORTES, c.e.portes, 1e-9);
        EXPECT_NEAR(f.GetImporteRecFinanciero(), c.e.recFinanciero, 1e-9);
        // These fields are cleared and not summed from the notes. The 9 planted in several of them
        // shows the reset, and IMPRETENCION stays 0 even in the case whose line has a withholding
        // of 15.
        for (double cero : {f.PORDTO, f.GetPorRecFinanciero(), f.BASE1, f.IVA2, f.RECARGO3, f.IMPRETENCION,
                            f.TOTALTASAS, f.TOTALIVA_TASAS, f.TOTALRECARGO_TASAS, f.TOTALIMPESPECIAL,
                            f.IMPIVAIMPESPECIAL, f.RECIMPESPECIAL})
            EXPECT_EQ(cero, 0);
        // The advance total is not part of the computation, so the planted 7 survives.
        EXPECT_EQ(f.ANTICIPOTOTAL, 7);
    }
}

TEST_F(FacturaEntradaAlmacenTest, TotalsCallTheNotificationsAndGiveBackTheRoundingMode) {
    TFacturaEntradaAlmacen f;
    auto a = std::make_unique<TEntradaAlmacen>();
    a->Lineas.push_back(Linea(10, 2.1));
    f.Albaranes.push_back(std::move(a));
    // Each notification sees the total as it stands then.
    std::vector<std::pair<std::string, double>> llamadas;
    // The callbacks capture the invoice and the list by reference, so both must outlive the call
    // to CalcularTotales.
    f.OnAntesCalcular = [&](void *) { llamadas.emplace_back("antes", f.Total); };
    f.OnCambio = [&](void *) { llamadas.emplace_back("cambio", f.Total); };
    // A stale total: the first notification must still see 1, which proves that it runs before
    // anything is reset.
    f.Total = 1;
    // A mode other than the default to-nearest, so that restoring the caller's mode can be told
    // from simply setting the default.
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    f.CalcularTotales(*q_);
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    // The rounding mode belongs to the thread, so it is put back here; otherwise later tests in
    // the same process would compute with truncation.
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[0].first, "antes");
    EXPECT_EQ(llamadas[0].second, 1);
    EXPECT_EQ(llamadas[1].first, "cambio");
    // The second notification comes after the sum, 10 + 2.1 = 12.1, so a listener can read the
    // finished total.
    EXPECT_NEAR(llamadas[1].second, 12.1, 1e-9);
}

}  // namespace
