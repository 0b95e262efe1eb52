// The sales invoice over delivery notes against the engine: the header read
// with its rectified and rectifying flags, a full row and rows lacking the
// optional and guarded columns, list rows, the delivery notes read and
// added, and the first free number.
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/Serie.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Contacto.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VtoAnticipoCobro.h"

#include <functional>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes rows with plain SQL through the inherited fixture, then loads or builds
// TFacturaSalidaAlmacen objects and compares them with what was written. SetUp stores the rows an
// invoice points to, and the helpers add invoices, extension rows and notes under fixed keys:
// invoices mostly in series 4, notes in series 3. Clave gives an object its key before a read. The
// reading tests share the inherited query q_, so a call that leaves it open obliges the test to
// close it. Notes built in memory hold a plain pointer to the invoice that took them, and the
// tests cut it before the objects go.
class FacturaSalidaAlmacenTest : public MasterDbTest<> {
protected:
    // The base set-up comes first because the inserts need the database it provides. The
    // customer's stored texts differ on purpose from those Factura writes, so a test can tell
    // which source a value came from.
    void SetUp() override {
        MasterDbTest::SetUp();
        // The next invoice number is 5 while the first one is 1; the free-number test depends on
        // these two being different.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGUIENTEFACTURA, INIFACTURAVENTA) VALUES (4, 'Serie cuatro', 5, "
             "1)");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, NOMCOMERCIAL, DIRECCION) VALUES (21, 'Nombre ficha', "
             "'B999', 'Ficha SL', 'Calle ficha')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (21, 1, 'Eva')");
        // Two contacts exist so that loading number 2, the one Factura names, cannot pass by
        // simply taking the first.
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (21, 2, 'Pablo')");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (3, 21, 5.2)");
        // The invoice row carries only the bank, branch and account numbers. DC and IBAN stand in
        // this row alone, so finding them in an invoice proves the account was looked up.
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, IBAN) VALUES (2100, 1234, 9876543210, 45, "
             "'ES7621001234459876543210')");
    }

    // Invoice `numero` of series 4 with a distinct value in every column it
    // reads; `extra` columns and values are appended.
    void Factura(int numero, const std::string &extraColumnas = "", const std::string &extraValores = "") {
        // The amounts agree with each other: bases 100 + 50 + 10 give 160, VAT 21 + 5 + 0.4 gives
        // 26.4, surcharges 5.2 + 0.7 + 0.05 give 5.95, and 160 + 26.4 + 5.95 gives the total of
        // 192.35. Exempt base 5 stays outside the 160, and the 24 withheld is 15% of it. Extra
        // columns and values are glued on straight after the last ones, so both must begin with a
        // comma.
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, CLIENTE_, NUMEROCONT_, NIF, NOMCLI, NOMCOMERCIALCLI, "
             "DIRECCIONCLI, CPOSTALCLI, POBLACIONCLI, PROVINCIACLI, VENDEDOR_, NOMVENDEDOR, FECHACIERRE, "
             "FECHA_APERTURA, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1, BASE2, BASE3, "
             "BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, BASE, CUANTIAIVA, "
             "CUANTIARECARGO, IMPORTETOTAL, SUBTOTAL, REFERENCIA, VALIDADO, PORTES, CODIVAPORTES, TIPO_FACTURA, "
             "COBRADO, OBSERVACIONES, PORRETENCION, IMPRETENCION, TOTALTASAS, TOTALIVA_TASAS, TOTALRECARGO_TASAS, "
             "ANTICIPOTOTAL, EFACTURADO, EFAC_ENVIADA, NUM_REG_FACE, FECHA_RECEP_FACE, ERROR_ENVIO_FACE, "
             "CRITERIOCAJA, ENTIDAD_COBRO, SUCURSAL_COBRO, CUENTA_COBRO, FV_FECHAFIRMA, ENVIADO_EMAIL, TIPOVENTA_, "
             "DESCTIPOVENTA, FDIRECTA, SINCRONIZADO, CID" +
             extraColumnas + ") VALUES (4, " + std::to_string(numero) +
             ", 7, 21, 2, 'B111', 'Nombre factura', 'Factura SL', 'Calle factura', '28001', 'Madrid', 'Madrid', "
             "'V1', 'Vera', '2026-04-02 11:30:00', '2026-04-02', 3, 4.5, 1.5, 2.25, 100, 50, 10, 5, 21, 5, 0.4, 5.2, "
             "0.7, 0.05, 160, 26.4, 5.95, 192.35, 150, 'REF-7', 'S', 10, 3, 2, 'S', 'Entregar por la tarde', 15, "
             "24, 1.25, 0.26, 0.07, 20, 'S', 'S', 'REG-9', '2026-04-05 09:00:00', 'Sin error', 'S', 2100, 1234, "
             "9876543210, '2026-04-03 12:00:00', 'S', 'TV1', 'Mayorista', 1, 'S', 'CID-7'" +
             extraValores + ")");
    }
    void Ampliacion(int numero) {
        // This table shares the invoice's key, series and number, and the readers reach it by a
        // left join, so an invoice without such a row still loads.
        Exec("INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, FECHA_OPERACION, PERIODO_FAC_INI, PERIODO_FAC_FIN, "
             "LITERAL_LEGAL, OP_CODIGO, SUBVEN_IMP, SUBVEN_DESC) VALUES (4, " +
             std::to_string(numero) +
             ", '2026-04-01', '2026-03-01', '2026-03-31', 'Exenta art. 20', 'OP1', 12.5, 'Ayuda local')");
    }
    // A bare invoice of series 4 that rectifies `rectificada` (0: none).
    void Rectificativa(int numero, int rectificada) {
        // The columns left out keep the table's defaults, so an invoice loaded from this row also
        // shows how such columns are read.
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_) VALUES (4, " +
             std::to_string(numero) + ", 21, 4, " + std::to_string(rectificada) + ")");
    }
    // A stored sales delivery note (or another goods-out type) of series 3.
    void Nota(int tipo, int numero, int facturaSerie, int facturaNumero) {
        // The customer name contains the note's number, for instance 'Nota 40', which lets a test
        // check that the right row was read in full and not just its key.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, NOMCLI, FECHA, FACTURADO, SERIEFAC_, "
             "NUMEROFAC_) VALUES (" +
             std::to_string(tipo) + ", 3, " + std::to_string(numero) + ", 21, 'Nota " + std::to_string(numero) +
             "', '2026-03-04 10:00:00', 'S', " + std::to_string(facturaSerie) + ", " +
             std::to_string(facturaNumero) + ")");
    }
    // The current row of `select` loaded by `carga`.
    void Fila(const std::string &select, const std::function<void(const db::Query &)> &carga) {
        // Uses a query of its own on the fixture's transaction and leaves q_ alone. A failed
        // assertion here ends only this helper, not the calling test, so carga then does not run
        // and the caller's later checks see an unloaded object. An exception from carga passes
        // straight through to the caller.
        db::Query q(*tr_);
        q.sql().add(select);
        q.open();
        ASSERT_FALSE(q.isEmpty());
        carga(q);
        q.close();
    }
    static void Clave(TFacturaSalidaAlmacen &f, int numero) {
        // Sets the key in memory only. The series keeps its other fields unread until something
        // queries it.
        f.Serie->SetSerie(4);
        f.SetNumero(numero);
    }
};

TEST_F(FacturaSalidaAlmacenTest, ANewInvoiceHasItsDefaults) {
    TFacturaSalidaAlmacen f;
    EXPECT_EQ(f.GetTipo(), 11);
    EXPECT_EQ(f.NombreClase, "TFacturaSalidaAlmacen");
    EXPECT_FALSE(f.GetCobrado());
    EXPECT_TRUE(f.GetNuevo());
    // Contacto and the account's bank are not separate objects: they point at ContactoCliente and
    // BancoCobro, so a change through one is seen through the other.
    EXPECT_EQ(f.Contacto, f.ContactoCliente.get());
    EXPECT_EQ(f.CuentaCobro->GetBanco(), f.BancoCobro.get());
    EXPECT_EQ(f.CriterioCaja, 'N');
    // -1 stands for no carriage VAT. AgregarAlbaran relies on it to let a later note supply one.
    EXPECT_EQ(f.IvaPortes->IVA_, -1);
    EXPECT_TRUE(f.Albaranes.empty());
    Clave(f, 12);
    // The series is padded to four digits and the number to seven: 4 and 12 become 0004/0000012.
    EXPECT_EQ(f.GetDescripcion(), "Factura de Venta : 0004/0000012");
}

TEST_F(FacturaSalidaAlmacenTest, AFullRowIsReadWithItsRelatedObjects) {
    Factura(12);
    Ampliacion(12);
    TFacturaSalidaAlmacen f;
    Clave(f, 12);
    // Both flags are raised first so that finding them down afterwards can only be the work of
    // Consultar.
    f.SetNuevo(true);
    f.SetModificado(true);

    // The result reflects the header, not the notes: it is 1 here with no notes stored, and 0 for
    // a missing invoice that has one.
    EXPECT_EQ(f.Consultar(*q_), 1);

    EXPECT_FALSE(f.GetNuevo());
    EXPECT_FALSE(f.GetModificado());
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(f.Serie->DESCRIPCION, "Serie cuatro");  // the series read itself
    EXPECT_EQ(f.FDIRECTA, 1);
    EXPECT_EQ(f.CID, "CID-7");
    EXPECT_EQ(f.Cliente.CLIENTE_, 21);
    // The customer's texts as invoiced win over those of the customer's row.
    EXPECT_EQ(f.Cliente.NIF, "B111");
    EXPECT_EQ(f.Cliente.NOMBRE, "Nombre factura");
    EXPECT_EQ(f.Cliente.NOMCOMERCIAL, "Factura SL");
    EXPECT_EQ(f.Cliente.DIRECCION, "Calle factura");
    EXPECT_EQ(f.Cliente.CPOSTAL, "28001");
    EXPECT_EQ(f.Cliente.POBLACION, "Madrid");
    EXPECT_EQ(f.Cliente.PROVINCIA, "Madrid");
    EXPECT_EQ(f.NOMCLI, "Nombre factura");
    EXPECT_EQ(f.ContactoCliente->CONTACTO_NOMBRE, "Pablo");  // contact number 2
    EXPECT_EQ(f.Vendedor.VENDEDOR_, "V1");
    EXPECT_EQ(f.Vendedor.NOMBRE, "Vera");
    // The date comes from FECHACIERRE, which has the time 11:30; FECHA_APERTURA holds the same day
    // without a time.
    EXPECT_EQ(f.GetFecha(), db::DateTime::fromParts(2026, 4, 2, 11, 30));
    EXPECT_EQ(f.PORDTO, 3);
    EXPECT_EQ(f.IMPORTEDTO, 4.5);
    EXPECT_EQ(f.PorRecFinanciero, 1.5);
    EXPECT_EQ(f.ImporteRecFinanciero, 2.25);
    EXPECT_EQ(f.BASE1, 100);
    EXPECT_EQ(f.BASEEXENTA, 5);
    EXPECT_EQ(f.IMPORTEIVA3, 0.4);
    EXPECT_EQ(f.RECARGO3, 0.05);
    // Column and field names cross here: column BASE (160) goes to BaseImponible, while field BASE
    // takes column SUBTOTAL (150). Mapping them by name would swap the two amounts.
    EXPECT_EQ(f.BaseImponible, 160);
    EXPECT_EQ(f.BASE, 150);  // the subtotal
    EXPECT_EQ(f.CUANTIAIVA, 26.4);
    EXPECT_EQ(f.CUANTIARECARGO, 5.95);
    EXPECT_EQ(f.Total, 192.35);
    EXPECT_EQ(f.Referencia, "REF-7");
    EXPECT_TRUE(f.GetValidado());
    EXPECT_EQ(f.Portes, 10);
    EXPECT_EQ(f.IvaPortes->IVA_, 3);
    EXPECT_EQ(f.IvaPortes->IVA, 21);  // the VAT type read itself
    EXPECT_TRUE(f.GetCobrado());
    EXPECT_EQ(f.BancoCobro->ENTIDAD, 2100);
    EXPECT_EQ(f.BancoCobro->SUCURSAL, 1234);
    // Account numbers of ten digits such as this one do not fit in 32 bits, hence the 64-bit
    // literal.
    EXPECT_EQ(f.CuentaCobro->GetCuenta(), 9876543210LL);
    EXPECT_EQ(f.CuentaCobro->DC, 45);
    EXPECT_EQ(f.CuentaCobro->IBAN, "ES7621001234459876543210");
    EXPECT_TRUE(f.GetEFacturado());
    EXPECT_TRUE(f.GetEFacturaEnviada());
    EXPECT_EQ(f.NumRegFace, "REG-9");
    EXPECT_EQ(f.FechaRecepFace, db::DateTime::fromParts(2026, 4, 5, 9));
    EXPECT_EQ(f.ErrorEnvioFace, "Sin error");
    EXPECT_EQ(f.Turno.Caja->CAJA_, 7);
    EXPECT_EQ(f.Observaciones, "Entregar por la tarde");
    EXPECT_EQ(f.PorRetencion, 15);
    EXPECT_EQ(f.ImpRetencion, 24);
    EXPECT_EQ(f.TotalTasas, 1.25);
    EXPECT_EQ(f.TotalIvaTasas, 0.26);
    EXPECT_EQ(f.TotalRecargoTasas, 0.07);
    EXPECT_EQ(f.AnticipoTotal, 20);
    EXPECT_EQ(f.CriterioCaja, 'S');
    // From here to SubvenDesc the values come from the row Ampliacion wrote, not from FACTURA.
    EXPECT_EQ(f.FechaOperacion, db::DateTime::fromParts(2026, 4, 1));
    EXPECT_EQ(f.PeriodoFacIni, db::DateTime::fromParts(2026, 3, 1));
    EXPECT_EQ(f.PeriodoFacFin, db::DateTime::fromParts(2026, 3, 31));
    EXPECT_EQ(f.LiteralLegal, "Exenta art. 20");
    EXPECT_EQ(f.OpCodigo, "OP1");
    EXPECT_EQ(f.SubvenImp, 12.5);
    EXPECT_EQ(f.SubvenDesc, "Ayuda local");
    EXPECT_TRUE(f.GetEnviadoEmail());
    EXPECT_EQ(f.FechaFirma, db::DateTime::fromParts(2026, 4, 3, 12));
    EXPECT_TRUE(f.GetSincronizado());
    EXPECT_EQ(f.TipoVenta->TIPOVENTA_, "TV1");
    EXPECT_EQ(f.TipoVenta->DESCTIPOVENTA, "Mayorista");
    EXPECT_FALSE(f.FraRectificada);
    EXPECT_FALSE(f.FraRectificativa);
}

// An invoice is rectified when another one names it, and rectifying when it names another itself.
// Both are found by the header query alone, without loading the other invoice.
TEST_F(FacturaSalidaAlmacenTest, TheHeaderQueryTellsRectifiedAndRectifyingInvoices) {
    Factura(12);
    Rectificativa(30, 12);  // rectifies 12
    Factura(13);
    Rectificativa(31, 13);  // 13 is rectified twice
    Rectificativa(32, 13);
    struct Caso {
        int numero;
        int filas;
        bool rectificada;
        bool rectificativa;
    };
    // The count follows the rectifying invoices: 13 is named by 31 and 32 and gives two rows, so a
    // result above 1 does not mean a duplicate key. Invoice 30 is named by none and still gives
    // one row.
    for (const Caso &c : std::vector<Caso>{{12, 1, true, false}, {13, 2, true, false}, {30, 1, false, true}}) {
        SCOPED_TRACE(c.numero);
        TFacturaSalidaAlmacen f;
        Clave(f, c.numero);
        EXPECT_EQ(f.ConsultarCabecera(*q_), c.filas);
        EXPECT_TRUE(q_->active());  // left open
        EXPECT_EQ(f.FraRectificada, c.rectificada);
        EXPECT_EQ(f.FraRectificativa, c.rectificativa);
        EXPECT_EQ(f.GetNumero(), c.numero);
        EXPECT_EQ(f.Cliente.CLIENTE_, 21);  // the first row loaded
        // ConsultarCabecera leaves the query to its caller, who may go on reading the row; it is
        // closed here before the next case uses it again.
        q_->close();
    }
}

// Nuevo goes down even when no row is found, so only the returned 0 tells a caller that the
// invoice does not exist.
TEST_F(FacturaSalidaAlmacenTest, AKeyWithoutRowLoadsNothingButStillClearsTheFlags) {
    Nota(10, 40, 4, 99);  // a note naming the missing invoice is still read
    TFacturaSalidaAlmacen f;
    Clave(f, 99);
    f.SetModificado(true);
    EXPECT_EQ(f.Consultar(*q_), 0);
    EXPECT_EQ(f.Cliente.CLIENTE_, 0);
    EXPECT_EQ(f.CriterioCaja, 'N');
    EXPECT_FALSE(f.GetNuevo());
    EXPECT_FALSE(f.GetModificado());
    ASSERT_EQ(f.Albaranes.size(), 1u);
    EXPECT_EQ(f.Albaranes[0]->GetNumero(), 40);
    EXPECT_TRUE(f.Vencimientos.empty());
}

// The columns SetDatos needs in every row.
const char *const kObligatorias =
    "F.SERIE_, F.FACTURA_, CLIENTE_, NUMEROCONT_, NIF, NOMCLI, NOMCOMERCIALCLI, DIRECCIONCLI, CPOSTALCLI, "
    "POBLACIONCLI, PROVINCIACLI, VENDEDOR_, NOMVENDEDOR, FECHACIERRE, PORDTO, IMPORTEDTO, PORRECFINANCIERO, "
    "IMPORTERECFINANCIERO, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, "
    "RECARGO2, RECARGO3, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, REFERENCIA, VALIDADO, SUBTOTAL, PORTES, "
    "CODIVAPORTES, COBRADO, EFACTURADO, EFAC_ENVIADA, NUM_REG_FACE, FECHA_RECEP_FACE, ERROR_ENVIO_FACE, CAJA_, "
    "OBSERVACIONES, PORRETENCION, IMPRETENCION, TOTALTASAS, TOTALIVA_TASAS, TOTALRECARGO_TASAS, ANTICIPOTOTAL, "
    "CRITERIOCAJA, ENVIADO_EMAIL, SINCRONIZADO";

// The required columns qualify SERIE_ and FACTURA_ with F because the joined extension table has
// both names too.
TEST_F(FacturaSalidaAlmacenTest, ARowLackingTheOptionalAndGuardedColumnsKeepsWhatTheyWouldSet) {
    Factura(12);
    Ampliacion(12);
    // An empty text and a contact number without a row are both present but unusable values,
    // unlike the columns the query leaves out altogether.
    Exec("UPDATE FACTURA SET CRITERIOCAJA='', NUMEROCONT_=9 WHERE FACTURA_=12");
    TFacturaSalidaAlmacen f;
    // These starting values differ from those stored for invoice 12, so a field still holding one
    // was not touched by SetDatos.
    f.FDIRECTA = 5;
    f.CID = "previo";
    f.CuentaCobro->IBAN = "previo";
    f.ContactoCliente->CONTACTO_NOMBRE = "previo";
    f.SetLiteralLegal("previo");
    f.SetSubvenDesc("previo");
    // The extension group stops at PERIODO_FAC_FIN, which the row lacks.
    Fila(std::string("SELECT ") + kObligatorias +
             ", A.FECHA_OPERACION, A.PERIODO_FAC_INI FROM FACTURA F LEFT JOIN FACE_AMP_CABE_FAC A ON "
             "A.SERIE_=F.SERIE_ AND A.FACTURA_=F.FACTURA_ WHERE F.FACTURA_=12",
         [&](const db::Query &q) { f.SetDatos(q); });
    EXPECT_EQ(f.FDIRECTA, 5);
    EXPECT_EQ(f.CID, "previo");
    EXPECT_EQ(f.CuentaCobro->IBAN, "previo");
    EXPECT_EQ(f.ContactoCliente->CONTACTO_NOMBRE, "previo");  // no contact number 9
    // The column is in the row but empty, so it overwrites the default 'N' with a null character.
    // Code that tests this field must expect 'S', 'N' and '\0'.
    EXPECT_EQ(f.CriterioCaja, '\0');
    EXPECT_EQ(f.FechaOperacion, db::DateTime::fromParts(2026, 4, 1));
    EXPECT_EQ(f.PeriodoFacIni, db::DateTime::fromParts(2026, 3, 1));
    // The group is read in order and ends at the first missing column: the two dates before
    // PERIODO_FAC_FIN are kept as read, while the legal text after it stays as it was.
    EXPECT_EQ(f.LiteralLegal, "previo");
    EXPECT_EQ(f.SubvenDesc, "previo");
    EXPECT_TRUE(f.GetSincronizado());  // what follows the group is read
    EXPECT_EQ(f.Cliente.NOMBRE, "Nombre factura");
}

TEST_F(FacturaSalidaAlmacenTest, AMissingRequiredColumnReachesTheCaller) {
    Factura(12);
    TFacturaSalidaAlmacen f;
    // The row ends after the three keys, so the read fails once it needs a further required
    // column.
    EXPECT_ANY_THROW(Fila("SELECT SERIE_, FACTURA_, CLIENTE_ FROM FACTURA WHERE FACTURA_=12",
                          [&](const db::Query &q) { f.SetDatos(q); }));
    // The customer's own row was loaded and the invoiced name had not yet replaced it. An object
    // whose SetDatos threw is therefore half filled and should not be used as a complete invoice.
    EXPECT_EQ(f.Cliente.NOMBRE, "Nombre ficha");  // read before the error
}

TEST_F(FacturaSalidaAlmacenTest, AListRowLoadsNoRelatedObject) {
    Factura(12);
    Ampliacion(12);
    const std::string desde =
        " FROM FACTURA F JOIN CLIENTE C ON C.CLIENTE_=F.CLIENTE_ LEFT JOIN FACE_AMP_CABE_FAC A ON A.SERIE_=F.SERIE_ "
        "AND A.FACTURA_=F.FACTURA_ WHERE F.FACTURA_=12";
    struct Caso {
        std::string columnas;
        bool conTextos;
    };
    // Both rows contain NOMCLI through F.*, but only the first has the aliased NIFCLI and the
    // customer's EFACTURABLE. Without those the Cliente object gets no texts, although the
    // invoice's own NOMCLI is set.
    for (const Caso &c :
         std::vector<Caso>{{"SELECT F.*, A.FECHA_OPERACION, F.NIF AS NIFCLI, C.EFACTURABLE", true},
                           {"SELECT F.*", false}}) {
        SCOPED_TRACE(c.columnas);
        // The stored value is 'S' in both cases, yet the second expects false: the flag comes from
        // the list row and the customer is not queried for it.
        Exec("UPDATE CLIENTE SET EFACTURABLE='S' WHERE CLIENTE_=21");
        TFacturaSalidaAlmacen f;
        f.SetLiteralLegal("previo");
        int r = 0;
        Fila(c.columnas + desde, [&](const db::Query &q) { r = f.SetDatosBasicos(q); });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(f.Serie->SERIE_, 4);
        EXPECT_EQ(f.Serie->DESCRIPCION, "");  // the series is not read
        EXPECT_EQ(f.GetNumero(), 12);
        EXPECT_EQ(f.Turno.Caja->CAJA_, 7);
        EXPECT_EQ(f.Cliente.CLIENTE_, 21);
        EXPECT_EQ(f.NOMCLI, "Nombre factura");
        EXPECT_EQ(f.Vendedor.NOMBRE, "Vera");
        EXPECT_EQ(f.Referencia, "REF-7");
        EXPECT_TRUE(f.GetCobrado());
        EXPECT_EQ(f.Total, 192.35);
        EXPECT_EQ(f.Observaciones, "Entregar por la tarde");
        EXPECT_EQ(f.NumRegFace, "REG-9");
        EXPECT_EQ(f.CriterioCaja, 'S');
        EXPECT_EQ(f.LiteralLegal, "previo");  // the extension's group stopped early
        // The row does hold carriage VAT code 3; a list load leaves it out, so the default -1
        // stays.
        EXPECT_EQ(f.IvaPortes->IVA_, -1);       // nothing of the carriage VAT
        EXPECT_TRUE(f.GetEnviadoEmail());       // read after both groups
        EXPECT_EQ(f.Cliente.NOMBRE, c.conTextos ? "Nombre factura" : "");
        EXPECT_EQ(f.Cliente.NOMCOMERCIAL, c.conTextos ? "Factura SL" : "");
        EXPECT_EQ(f.Cliente.EFACTURABLE, c.conTextos);
        if (c.conTextos) {
            EXPECT_EQ(f.FechaOperacion, db::DateTime::fromParts(2026, 4, 1));
        }
    }
}

TEST_F(FacturaSalidaAlmacenTest, ExistsForExactlyOneRow) {
    Factura(12);
    TFacturaSalidaAlmacen f;
    Clave(f, 12);
    EXPECT_TRUE(f.Existe(*q_));
    // The same object can be asked again with a new key, and the query ends closed whether or not
    // the row is found.
    Clave(f, 13);
    EXPECT_FALSE(f.Existe(*q_));
    EXPECT_FALSE(q_->active());
}

TEST_F(FacturaSalidaAlmacenTest, OnlyDeliveryNotesBecomeNoteObjectsButEveryRowCounts) {
    Factura(12);
    // Note 41 is stored before 40 so that the order checked below, by rising number, cannot come
    // from the order of insertion.
    Nota(10, 41, 4, 12);
    Nota(10, 40, 4, 12);
    Nota(9, 42, 4, 12);   // an order naming the invoice
    Nota(10, 43, 4, 13);  // another invoice's
    Nota(10, 44, 5, 12);  // another series' invoice
    TFacturaSalidaAlmacen f;
    Clave(f, 12);
    // Rows 40, 41 and 42 name invoice 4/12 and are counted, but 42 is of type 9 and gets no
    // object. The result can therefore exceed the size of Albaranes and must not serve as a limit
    // for indexing it.
    EXPECT_EQ(f.ConsultarLineas(*q_), 3);
    EXPECT_FALSE(q_->active());
    ASSERT_EQ(f.Albaranes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TSalidaAlmacen &n = *f.Albaranes[i];
        EXPECT_EQ(n.GetNumero(), 40 + static_cast<int>(i));
        EXPECT_EQ(n.GetTipo(), 10);
        EXPECT_EQ(n.Serie->SERIE_, 3);
        // The notes point back to the invoice by its address, so the invoice has to stay in place
        // while they are in use.
        EXPECT_EQ(n.Factura, &f);
        EXPECT_NE(dynamic_cast<const TAlbaranVenta *>(&n), nullptr);
        EXPECT_EQ(n.NOMCLI, "Nota " + std::to_string(40 + i));  // read whole
    }
    EXPECT_EQ(f.ConsultarAlbaranes(*q_), 2);

    Clave(f, 13);
    EXPECT_EQ(f.ConsultarLineas(*q_), 1);  // the list is rebuilt
    ASSERT_EQ(f.Albaranes.size(), 1u);
    EXPECT_EQ(f.Albaranes[0]->GetNumero(), 43);
    f.Init();
    EXPECT_TRUE(f.Albaranes.empty());
}

// A delivery note of series 3 for customer 21 with carriage VAT 3 and sale type TV1.
std::unique_ptr<TAlbaranVenta> NotaVenta(int numero) {
    // The note exists only in memory. Its advance 7, total advance 9 and carriage 4 all differ, so
    // a copy that mixed them up would show.
    auto n = std::make_unique<TAlbaranVenta>();
    n->Serie->SetSerie(3);
    n->SetNumero(numero);
    n->Cliente.SetCodigo(21);
    n->Cliente.SetNombre("Cliente nota");
    n->Vendedor->SetVendedor("V2");
    n->IvaPortes->SetCodigo(3);
    n->TipoVenta->TIPOVENTA_ = "TV1";
    n->TipoVenta->DESCTIPOVENTA = "Mayorista";
    n->SetAnticipo(7);
    n->SetAnticipoTotal(9);
    n->SetPortes(4);
    return n;
}

TEST_F(FacturaSalidaAlmacenTest, TheFirstNoteOpensTheInvoice) {
    // Without a series object the invoice takes the note's series 3; with one it takes that
    // object's series 4, whatever the note says.
    for (bool conSerie : {false, true}) {
        SCOPED_TRACE(conSerie);
        TSerie serie;
        serie.SetSerie(4);
        TFacturaSalidaAlmacen f;
        f.SetNuevo(false);
        auto nota = NotaVenta(1);
        // Taken before the call, so a date set from the clock during it cannot be earlier, and
        // passing midnight in between does no harm.
        const db::DateTime antes = db::DateTime::now();
        ASSERT_TRUE(f.AgregarAlbaran(nota.get(), nullptr, conSerie ? &serie : nullptr));
        EXPECT_TRUE(f.GetNuevo());
        EXPECT_TRUE(f.GetModificado());
        EXPECT_EQ(f.Serie->SERIE_, conSerie ? 4 : 3);
        EXPECT_GE(f.GetFecha().days(), antes.days());
        EXPECT_EQ(f.Vendedor.VENDEDOR_, "V2");
        EXPECT_EQ(f.Cliente.CLIENTE_, 21);
        EXPECT_EQ(f.NOMCLI, "Cliente nota");
        EXPECT_EQ(f.TipoVenta->TIPOVENTA_, "TV1");
        EXPECT_EQ(f.IvaPortes->IVA_, 3);
        ASSERT_EQ(f.Albaranes.size(), 1u);
        const TSalidaAlmacen &copia = *f.Albaranes[0];
        // The invoice keeps its own copy, of the base type exactly, whereas notes read from the
        // database are TAlbaranVenta objects. A cast to TAlbaranVenta that works on the latter
        // gives null on this copy.
        EXPECT_EQ(typeid(copia), typeid(TSalidaAlmacen));
        EXPECT_EQ(copia.GetNumero(), 1);
        EXPECT_EQ(copia.PORTES, 4);
        EXPECT_EQ(copia.ANTICIPO, 7);
        EXPECT_EQ(copia.ANTICIPOTOTAL, 9);
        EXPECT_EQ(copia.Factura, &f);
        // Adding also changes the caller's note: it is linked to the invoice and marked as
        // invoiced and finished, which is what makes a second attempt to add it fail.
        EXPECT_EQ(nota->Factura, &f);
        EXPECT_TRUE(nota->GetFacturado());
        EXPECT_TRUE(nota->FINALIZADO);
        // The note merely borrows the address of f, a local of this block, so the link is cut
        // before either goes out of scope.
        nota->Factura = nullptr;
    }
}

TEST_F(FacturaSalidaAlmacenTest, LaterNotesMustMatchTheInvoice) {
    struct Caso {
        std::string nombre;
        std::function<void(TAlbaranVenta &)> cambio;
        bool conSerie;
        bool aceptada;
        int ivaPrimera = 3;
    };
    // Each case changes at most one property of the second note, so a refusal has a single
    // possible cause. A series object lifts the rule that series must match, but not the ban on
    // notes already invoiced.
    const std::vector<Caso> casos = {
        {"the same", [](TAlbaranVenta &) {}, false, true},
        {"another customer", [](TAlbaranVenta &n) { n.Cliente.SetCodigo(22); }, false, false},
        {"another carriage VAT", [](TAlbaranVenta &n) { n.IvaPortes->SetCodigo(4); }, false, false},
        {"a carriage VAT on an invoice without one", [](TAlbaranVenta &n) { n.IvaPortes->SetCodigo(4); }, false,
         true, -1},
        {"another sale type", [](TAlbaranVenta &n) { n.TipoVenta->TIPOVENTA_ = "TV2"; }, false, false},
        {"another sale type description", [](TAlbaranVenta &n) { n.TipoVenta->DESCTIPOVENTA = "Otro"; }, false,
         false},
        {"another series", [](TAlbaranVenta &n) { n.Serie->SetSerie(5); }, false, false},
        {"another series with a series object", [](TAlbaranVenta &n) { n.Serie->SetSerie(5); }, true, true},
        {"an invoiced note", [](TAlbaranVenta &n) { n.SetFacturado(true); }, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TSerie serie;
        serie.SetSerie(3);
        TFacturaSalidaAlmacen f;
        auto primera = NotaVenta(1);
        primera->IvaPortes->SetCodigo(c.ivaPrimera);
        ASSERT_TRUE(f.AgregarAlbaran(primera.get(), nullptr, c.conSerie ? &serie : nullptr));
        auto segunda = NotaVenta(2);
        c.cambio(*segunda);
        // Saved before the call because accepting a note sets this flag. A refused note must keep
        // the value it came with, which is true only for the one already invoiced.
        const bool facturada = segunda->GetFacturado();
        EXPECT_EQ(f.AgregarAlbaran(segunda.get(), nullptr, c.conSerie ? &serie : nullptr), c.aceptada);
        EXPECT_EQ(f.Albaranes.size(), c.aceptada ? 2u : 1u);
        EXPECT_EQ(segunda->Factura, c.aceptada ? &f : nullptr);
        EXPECT_EQ(segunda->GetFacturado(), c.aceptada || facturada);
        EXPECT_EQ(segunda->FINALIZADO, c.aceptada);
        // An invoice at -1 that accepts a note with VAT 4 ends at 4, while one at 3 that refuses
        // it stays at 3.
        EXPECT_EQ(f.IvaPortes->IVA_, c.aceptada ? segunda->IvaPortes->IVA_ : c.ivaPrimera);
        primera->Factura = segunda->Factura = nullptr;
    }
    TFacturaSalidaAlmacen f;
    // A null note is refused with false and leaves the invoice empty.
    EXPECT_FALSE(f.AgregarAlbaran(nullptr, nullptr, nullptr));
    EXPECT_TRUE(f.Albaranes.empty());
}

TEST_F(FacturaSalidaAlmacenTest, TheFirstFreeNumberBecomesTheInvoicesNumber) {
    struct Caso {
        std::vector<int> tomados;
        int esperado;
    };
    // The search starts at the series' next number, 5. With 5, 6 and 8 taken it gives the gap 7;
    // with 1, 2 and 3 taken it gives 5, passing over the free 4; with 5, 6 and 7 taken it runs on
    // to 8.
    for (const Caso &c : std::vector<Caso>{{{5, 6, 8}, 7}, {{1, 2, 3}, 5}, {{5, 6, 7}, 8}}) {
        SCOPED_TRACE(c.esperado);
        for (int n : c.tomados)
            Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (4, " + std::to_string(n) + ")");
        // Number 7 is used here in series 5, which must not stop the first case from getting 7 in
        // series 4.
        Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (5, 7)");  // another series
        TFacturaSalidaAlmacen f;
        f.Serie->SetSerie(4);
        // Setting the series only gives its key; this read brings in the next number from which
        // the search starts.
        f.Serie->Consultar(*q_);
        EXPECT_EQ(f.GetPrimerNumeroLibre(*q_).toInt(), c.esperado);
        EXPECT_EQ(f.GetNumero(), c.esperado);
        // Empties the table for the next case. The stored counter needs no reset: the second case
        // still gets 5 after the first was given 7.
        Exec("DELETE FROM FACTURA");
    }
}

}  // namespace
