// The purchase delivery note read back on the real engine: the header with
// its masters, payment and shipping methods, advances, intrastat terms and
// signature; the lines from one query (quantities by document type and
// rounded, VAT types by code, breakdowns found again or added, packs); the
// header alone; a failed read.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "framework/Serie.h"
#include "parties/FormaEnvio.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/PedidoCompra.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A one-pixel GIF: the signature stored with the note.
const char *const kFirmaGif = "x'47494638396101000100800000FFFFFF0000003B'";

// The tests insert the rows they need through the helpers, read them back with nota_ or a local
// document, and compare the fields. The helpers share the key 10/3/23, so their defaults fit nota_
// as SetUp() leaves it.
class AlbaranCompraTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // Series and number complete the key; the type 10 comes from the constructor.
        nota_.Serie->SetSerie(3);
        nota_.SetNumero(23);
    }

    // Masters of the note: series, supplier, payment and shipping methods,
    // warehouses, seller, VAT types.
    void Maestros() {
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Compras')");
        // Not the name stored in the header, 'Harinas SL', so a test can tell the note's own copy
        // from the master's.
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas del Sur')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
        Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION) VALUES ('MRW', 'Mensajero')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        // ZZ is the warehouse the stored lines carry, while the header says A1. The difference
        // shows which of the two a line ends up with.
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('ZZ', 'Otro')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        // The two types have different rates so that codes 2 and 4 cannot be swapped unnoticed.
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (4, 10, 1.4)");
    }

    // Writes a header whose values can be told apart. STOCK and FACTURADO are 'S' with PAGADO 'N'
    // between them, and NUMLINEAS is 2 though LineasNota() stores three lines. The type is a
    // parameter because orders live in the same table.
    void Cabecera(int tipo = 10, int numero = 23) {
        Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, VENDEDOR_, FECHA, "
             "TOTAL, TOTALBASE, BASE1, BASE2, BASE3, BASEEXENTA, TOTALIVA, TOTALRECARGO, IVA1, RECARGO1, "
             "NOMPROVEEDOR, NUMBULTOS, NUMLINEAS, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, "
             "CODIVAPORTES, PORTES, IVAPORTES, RECPORTES, REFERENCIA, SUBTOTAL, STOCK, PAGADO, FACTURADO, SERIEFAC_, "
             "FACTURA_, FECHAFAC, FORMAPAGO_, FORMAENVIO_, OBSERVACIONES, PORRETENCION, IMPRETENCION, TOTALTASAS, "
             "TOTALIVA_TASAS, TOTALRECARGO_TASAS, PORIMPESPECIAL, TOTALIMPESPECIAL, PORIVAIMPESPECIAL, "
             "IMPIVAIMPESPECIAL, RECIMPESPECIAL, ANTICIPO, ANTICIPOTOTAL, FINALIZADO, SERVIDO, PEDIDO, EA_FIRMA, "
             "EA_FECHAFIRMA) VALUES (" +
             std::to_string(tipo) + ", 3, " + std::to_string(numero) +
             ", 'P1', 'A1', 'V1', '2026-03-04 10:00:00', 121, 100, 60, 30, 10, 0, 21, 5.2, 12.6, 3.1, "
             "'Harinas SL', 3, 2, 5, 5.5, 1.5, 1.6, 2, 4.5, 0.95, 0.23, 'REF-9', 95, 'S', 'N', 'S', 1, 2, "
             "'2026-03-05', 3, 'MRW', 'frágil', 15, 14.25, 1.1, 0.2, 0.05, 4, 4.8, 4, 0.48, 0.07, 10, 20, 'S', 1, "
             "2, " + kFirmaGif + ", '2026-03-04 11:30:00')");
    }

    // A supplier advance paid on the note, and one of an order applied to it.
    void Anticipos() {
        // Due date 1 is an advance of 40 paid on the note itself, tied to it by the key 3/23 and
        // type 10.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (1, 'A', '2026-03-01', "
             "'Anticipo propio', 40)");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES "
             "(1, 'P1', 3, 23, 10, 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (1, 1, 'P', 40)");
        // Due date 2 belongs to order 3/5 of type 9, so it must not turn up among the note's own
        // advances.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (2, 'A', '2026-02-01', "
             "'Anticipo del pedido', 70)");
        Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES "
             "(2, 'P1', 3, 5, 9, 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE) VALUES (2, 1, 'P', 70)");
        // Applies 30 of the order's 70 to the note. The reference carries the applied part, so 30
        // is what the note should show.
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
             "NUMDOC_REF, IMPORTE_REF, ES) VALUES (2, 3, 5, 9, 10, 3, 23, 30, 'E')");
    }

    // Article A1 (sale VAT 2, purchase VAT 4) with properties COLOR and TALLA
    // and a stored breakdown 1 (COLOR R, TALLA M); article A2 with three
    // properties and a stored breakdown 7 that holds no value; the pack PK1.
    void Articulos() {
        // Different sale and purchase VAT codes show whether each ends up in its own object.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, IVACOMPRA_) VALUES ('A1', 'Harina', 2, 4)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A2', 'Saco')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('PK1', 'Lote')");
        Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PK1', 'Lote')");
        // The name is the code with an N in front, ALTO giving NALTO, so a test can see that the
        // property's master was read.
        for (const char *p : {"COLOR", "TALLA", "ALTO", "ANCHO", "FONDO"})
            Exec(std::string("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('") + p + "', 'N" + p + "')");
        for (const char *ap : {"('A1', 'COLOR')", "('A1', 'TALLA')", "('A2', 'ALTO')", "('A2', 'ANCHO')",
                               "('A2', 'FONDO')"})
            Exec(std::string("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ") + ap);
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('COLOR', 'R')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', 'M')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('A1', 1)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 1, 'A1')");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', 'M', 1, 'A1')");
        // It gets no rows in DESG_PROP_VAL, so a line's values cannot match it. Its factor 2.5 is
        // still there to be picked up.
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('A2', 7, 2.5)");
    }

    // The extra columns and their values are pasted into the statement as they come. Both texts
    // must start with a comma and list the same items in the same order. Quantities are passed as
    // text so that a literal such as 2.00000000004 reaches the engine as written.
    void Linea(int tipo, int numero, int numLin, const std::string &articulo, const std::string &cantidad,
               const std::string &servida, const std::string &pedida, const std::string &extra = "",
               const std::string &valores = "") {
        Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, CANT_SERVIDA, "
             "CANT_PEDIDA, SERVIDO, PEDIDO, ALMACEN_" + extra + ") VALUES (" + std::to_string(tipo) + ", 3, " +
             std::to_string(numero) + ", " + std::to_string(numLin) + ", '" + articulo + "', 'L" +
             std::to_string(numLin) + "', " + cantidad + ", " + servida + ", " + pedida + ", 1, 2, 'ZZ'" + valores +
             ")");
    }

    // Stores one property value of a line. The line's description is the value with a d in front,
    // so 60 is stored with 'd60'.
    void Valor(int numLin, const std::string &articulo, const std::string &propiedad, const std::string &valor,
               int desglose) {
        Exec("INSERT INTO VAL_PROP_LIN_ENT (TIPO_, SERIE_, NUMERO_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, "
             "VALOR_LIN) VALUES (10, 3, 23, " + std::to_string(numLin) + ", '" + propiedad + "', " +
             std::to_string(desglose) + ", '" + articulo + "', '" + valor + "', 'd" + valor + "')");
    }

    // The note's three lines: A1 served with a tiny binary error, its own
    // VAT and purchase factor, and its stored breakdown's values (blanks
    // around one); A2 with three property values of a breakdown 7 whose
    // stored row holds none; the pack.
    void LineasNota() {
        Articulos();
        // Stored quantity 5 and served quantity 2.00000000004: the line should show 2. The long
        // text ends in a line break, which must not produce an empty third entry.
        Linea(10, 23, 0, "A1", "5", "2.00000000004", "0", ", IVA_, IVA, RECARGO, FACTORC, TEXTO_AMP, CAJAS",
              ", 4, 10, 1.4, 6, 'uno\r\ndos\r\n', 2");
        // The blanks around R must be dropped, or the line would not match the stored breakdown 1.
        Valor(0, "A1", "COLOR", " R ", 1);
        Valor(0, "A1", "TALLA", "M", 1);
        Linea(10, 23, 1, "A2", "3", "0", "0", ", FACTORC", ", 3");
        // Inserted as FONDO, ALTO, ANCHO but expected back as ALTO, ANCHO, FONDO, so the result
        // cannot just follow the order of insertion.
        Valor(1, "A2", "FONDO", "60", 7);
        Valor(1, "A2", "ALTO", "80", 7);
        Valor(1, "A2", "ANCHO", "120", 7);
        // PK1 has a row in PACK as well as in ARTICULO, and the line read back must hold a pack.
        Linea(10, 23, 2, "PK1", "4", "0", "0");
    }

    // Writes each value as property=value, for example ALTO=80, keeping the breakdown's order. A
    // value with no property attached shows as "?" instead of breaking the test.
    static std::vector<std::string> Valores(const TDesglose &d) {
        std::vector<std::string> v;
        for (int i = 0; i < d.GetNumValores(); ++i)
            v.push_back((d.GetValor(i)->Propiedad ? d.GetValor(i)->Propiedad->PROPIEDAD_ : "?") + "=" +
                        d.GetValor(i)->VALOR);
        return v;
    }

    TAlbaranCompra nota_;
};

// The one test that stores all the kinds of row together, so it also shows that the separate reads
// do not disturb each other.
TEST_F(AlbaranCompraTest, AStoredNoteIsReadBackWhole) {
    Maestros();
    Cabecera();
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, "
         "TRANSPORTE_, PUERTO_, REG_) VALUES ('E', 10, 3, 23, 0, 'CIF', 11, 3, 4, 1)");
    // The sales side's row of the same key is not the note's.
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_) VALUES "
         "('S', 10, 3, 23, 0, 'FOB')");
    Anticipos();
    LineasNota();

    // A successful read returns 1, shows no message and closes the query. It also leaves the
    // object neither new nor modified, although its fields have just been filled.
    EXPECT_EQ(nota_.Consultar(*q_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(nota_.GetNuevo());
    EXPECT_FALSE(nota_.GetModificado());
    EXPECT_FALSE(q_->active());

    // Header.
    EXPECT_EQ(nota_.GetTipo(), 10);
    EXPECT_EQ(nota_.GetFecha(), db::DateTime::fromParts(2026, 3, 4, 10, 0, 0));
    EXPECT_EQ(nota_.Total, 121);
    EXPECT_EQ(nota_.TOTALBASE, 100);
    EXPECT_EQ(nota_.BASE1, 60);
    EXPECT_EQ(nota_.BASE3, 10);
    EXPECT_EQ(nota_.TOTALIVA, 21);
    EXPECT_EQ(nota_.IVA1, 12.6);
    EXPECT_EQ(nota_.RECARGO1, 3.1);
    // The name kept in the note, not the supplier's current one, which is checked further down as
    // 'Harinas del Sur'.
    EXPECT_EQ(nota_.NOMPROVEEDOR, "Harinas SL");
    EXPECT_EQ(nota_.NUMBULTOS, 3);
    // The stored figure, not a count: three lines are read.
    EXPECT_EQ(nota_.NUMLINEAS, 2);
    EXPECT_EQ(nota_.PORDTO, 5);
    EXPECT_EQ(nota_.IMPORTEDTO, 5.5);
    EXPECT_EQ(nota_.GetPorRecFinanciero(), 1.5);
    EXPECT_EQ(nota_.GetImporteRecFinanciero(), 1.6);
    EXPECT_EQ(nota_.PORTES, 4.5);
    EXPECT_EQ(nota_.IVAPORTES, 0.95);
    EXPECT_EQ(nota_.RECPORTES, 0.23);
    EXPECT_EQ(nota_.REFERENCIA, "REF-9");
    EXPECT_EQ(nota_.SUBTOTAL, 95);
    EXPECT_TRUE(nota_.GetStockActualizado());
    EXPECT_FALSE(nota_.GetCobrado());
    EXPECT_TRUE(nota_.GetFacturado());
    // No invoice is attached here, so the invoice key comes from the row.
    EXPECT_EQ(nota_.SERIEFAC_, 1);
    EXPECT_EQ(nota_.FACTURA_, 2);
    EXPECT_EQ(nota_.FECHAFAC, db::DateTime::fromParts(2026, 3, 5));
    EXPECT_EQ(nota_.OBSERVACIONES, "frágil");
    // The row holds 15. ConsultarCabecera() does read that percentage, as a later test checks, so
    // the two ways of reading differ on this field.
    EXPECT_EQ(nota_.PORRETENCION, 0);  // the whole read leaves it to the totals
    EXPECT_EQ(nota_.IMPRETENCION, 14.25);
    EXPECT_EQ(nota_.TOTALTASAS, 1.1);
    EXPECT_EQ(nota_.TOTALIVA_TASAS, 0.2);
    EXPECT_EQ(nota_.TOTALRECARGO_TASAS, 0.05);
    EXPECT_EQ(nota_.PORIMPESPECIAL, 4);
    EXPECT_EQ(nota_.TOTALIMPESPECIAL, 4.8);
    EXPECT_EQ(nota_.IMPIVAIMPESPECIAL, 0.48);
    EXPECT_EQ(nota_.RECIMPESPECIAL, 0.07);
    EXPECT_EQ(nota_.ANTICIPO, 10);
    EXPECT_EQ(nota_.ANTICIPOTOTAL, 20);
    EXPECT_TRUE(nota_.FINALIZADO);

    // Masters and VAT types, read.
    EXPECT_EQ(nota_.Serie->DESCRIPCION, "Compras");
    EXPECT_EQ(nota_.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(nota_.Proveedor->NOMBRE, "Harinas del Sur");
    EXPECT_EQ(nota_.Almacen->NOMBRE, "Central");
    EXPECT_EQ(nota_.Vendedor->NOMBRE, "Ana");
    EXPECT_EQ(nota_.CodigoVendedor, "V1");
    EXPECT_EQ(nota_.IvaPortes->IVA_, 2);
    EXPECT_EQ(nota_.IvaPortes->IVA, 21);
    // PORIVAIMPESPECIAL holds a VAT code, not a rate: code 4 leads to the type of 10 per cent, and
    // 10 per cent of 4.8 is the stored 0.48.
    EXPECT_EQ(nota_.IvaImpEspecial->IVA_, 4);
    EXPECT_EQ(nota_.IvaImpEspecial->IVA, 10);
    // Payment and shipping methods; the shipping method's own description.
    EXPECT_EQ(nota_.FormaPago->FORMAPAGO_, 3);
    EXPECT_EQ(nota_.FormaPago->DESCRIPCION, "Contado");
    EXPECT_EQ(nota_.FormaEnvio->FORMAENVIO_, "MRW");
    EXPECT_EQ(nota_.FormaEnvio->DESCRIPCION, "Mensajero");
    // The purchase side's intrastat row, into the supplier.
    EXPECT_EQ(nota_.Proveedor->INTST_CONDICIONES_, "CIF");
    EXPECT_EQ(nota_.Proveedor->INTST_NATURALEZA_, 11);
    EXPECT_EQ(nota_.Proveedor->INTST_TRANSPORTE_, 3);
    EXPECT_EQ(nota_.Proveedor->INTST_PUERTO_, 4);
    EXPECT_EQ(nota_.Proveedor->INTST_REG_, 1);
    // Signature.
    ASSERT_TRUE(nota_.Firma);
    // The format is found from the stored picture itself, as no column of the row names it.
    EXPECT_EQ(nota_.Firma->Format, PictureFormat::Gif);
    EXPECT_EQ(nota_.FechaFirma, db::DateTime::fromParts(2026, 3, 4, 11, 30, 0));
    // Advances: the note's own, and the order's applied to it.
    ASSERT_EQ(nota_.Anticipos.size(), 1u);
    EXPECT_EQ(nota_.Anticipos[0]->IMPORTE, 40);
    ASSERT_EQ(nota_.ReferenciasAnticipos.size(), 1u);
    // The part applied to the note, 30, and not the advance's full 70.
    EXPECT_EQ(nota_.ReferenciasAnticipos[0]->IMPORTE_REF, 30);

    // Lines.
    ASSERT_EQ(nota_.Lineas.size(), 3u);
    // What holds for the three lines alike: they point back to this note, with no sales document.
    // They take warehouse and seller from the header; their rows say ZZ and name no seller.
    for (int i = 0; i < 3; ++i) {
        const TLineaAlmacen &l = *nota_.Lineas[i];
        EXPECT_EQ(l.NUM_LIN, i);
        EXPECT_EQ(l.DocumentoCompra, &nota_);
        EXPECT_EQ(l.DocumentoVenta, nullptr);
        EXPECT_EQ(l.Almacen->ALMACEN_, "A1");  // the document's, whatever the row holds
        EXPECT_EQ(l.Almacen->NOMBRE, "Central");
        EXPECT_EQ(l.PEDIDO, 2);                // as stored
        EXPECT_EQ(l.Vendedor.VENDEDOR_, "V1");
    }
    const TLineaAlmacen &l0 = *nota_.Lineas[0];
    EXPECT_EQ(l0.CONCEPTO, "L0");
    // The row says 5, but a note with a served quantity shows that one, rounded from
    // 2.00000000004.
    EXPECT_EQ(l0.CANTIDAD, 2);  // the served quantity, clean
    EXPECT_EQ(l0.CANT_SERVIDA, 2);
    EXPECT_EQ(l0.CAJAS, 2);
    EXPECT_EQ(l0.TextoAmpliacion, (std::vector<std::string>{"uno", "dos"}));
    // The article's VAT types by code; the line's own VAT in the purchase one.
    ASSERT_NE(l0.Articulo.Iva, nullptr);
    EXPECT_EQ(l0.Articulo.Iva->IVA_, 2);
    EXPECT_EQ(l0.Articulo.Iva->IVA, 21);
    EXPECT_EQ(l0.Articulo.IvaCompra->IVA_, 4);
    EXPECT_EQ(l0.Articulo.IvaCompra->IVA, 10);
    EXPECT_EQ(l0.Articulo.IvaCompra->REC, 1.4);
    EXPECT_EQ(l0.Articulo.FACTORCOMPRA, 6);
    EXPECT_EQ(l0.Kit, nullptr);
    // Its values match the stored breakdown 1, which is selected; nothing added.
    ASSERT_EQ(l0.Articulo.Desgloses->GetCount(), 1);
    EXPECT_EQ(l0.Articulo.Desgloses->GetItem(0)->DESGLOSE_, 1);
    EXPECT_TRUE(l0.Articulo.Desgloses->GetItem(0)->Seleccionado);

    // Three values make one breakdown; the stored one of no values does not
    // match it, so the rebuilt one is added with the line's purchase factor
    // and the stored row's sale factor.
    const TLineaAlmacen &l1 = *nota_.Lineas[1];
    EXPECT_EQ(l1.CANTIDAD, 3);
    const TConjuntoDesgloses &d1 = *l1.Articulo.Desgloses;
    // The stored breakdown 7 may be in the list too, so the count has only a lower bound, and the
    // added one is looked for at the end.
    ASSERT_GE(d1.GetCount(), 1);
    const TDesglose &nuevo = *d1.GetItem(d1.GetCount() - 1);
    EXPECT_TRUE(nuevo.Seleccionado);
    // Rebuilt in memory but already stored under code 7, so it must not count as one to store.
    EXPECT_FALSE(nuevo.Nuevo);
    // The breakdown points to the article inside this very line, so the line must stay where it is
    // for as long as the pointer is used.
    EXPECT_EQ(nuevo.Articulo, &l1.Articulo);
    EXPECT_EQ(nuevo.DESGLOSE_, 7);
    // The two factors come from different places: 3 from the line's FACTORC, 2.5 from the stored
    // breakdown.
    EXPECT_EQ(nuevo.FACTORCOMPRA, 3);
    EXPECT_EQ(nuevo.FACTOR, 2.5);
    EXPECT_EQ(Valores(nuevo), (std::vector<std::string>{"ALTO=80", "ANCHO=120", "FONDO=60"}));
    EXPECT_EQ(nuevo.GetValor(0)->Propiedad->NOMBRE, "NALTO");
    EXPECT_EQ(nuevo.GetValor(2)->DESCRIPCION, "d60");
    // The selection must be unique, so whatever comes before the added breakdown has to be
    // unselected.
    for (int d = 0; d + 1 < d1.GetCount(); ++d) EXPECT_FALSE(d1.GetItem(d)->Seleccionado);

    // The pack line.
    const TLineaAlmacen &l2 = *nota_.Lineas[2];
    // The cast checks the real class of what Kit holds, not just that something is there.
    ASSERT_NE(dynamic_cast<TPack *>(l2.Kit.get()), nullptr);
    EXPECT_TRUE(l2.EsKit);

    EXPECT_EQ(nota_.GetEstadoServido(), 1);
}

// Lines are read by the key whether or not a header exists, and the return value speaks for the
// header alone. The second read, with a key that has neither, must still drop the lines of the
// first.
TEST_F(AlbaranCompraTest, AnUnknownKeyLeavesTheHeaderAndEmptiesTheLines) {
    Articulos();
    Linea(10, 23, 0, "A1", "1", "0", "0");
    ASSERT_EQ(nota_.Consultar(*q_), 0);  // no header row: the lines are read all the same
    ASSERT_EQ(nota_.Lineas.size(), 1u);
    // A marker to prove that a missing header leaves the fields alone instead of clearing them.
    nota_.NOMPROVEEDOR = "sin tocar";
    nota_.SetNumero(99);
    EXPECT_EQ(nota_.Consultar(*q_), 0);
    EXPECT_EQ(nota_.NOMPROVEEDOR, "sin tocar");
    EXPECT_TRUE(nota_.Lineas.empty());
    // With no lines left the served state is 0.
    EXPECT_EQ(nota_.GetEstadoServido(), 0);
    EXPECT_FALSE(nota_.GetNuevo());
    EXPECT_TRUE(messages_.empty());
}

// The quantity shown depends on the type. A note (10) takes the served quantity when it is above
// 0, an order (9) the ordered one when there is one, and a quote (8) the plain quantity. A served
// -2 therefore leaves the note showing 5.
TEST_F(AlbaranCompraTest, QuantityFollowsTheDocumentTypeAndIsReadClean) {
    Articulos();
    struct Caso {
        // Stored quantities are texts for the statement; the three numbers after them are what the
        // line should hold once read and rounded.
        int tipo;
        std::string cantidad, servida, pedida;
        double mostrada, servidaLeida, pedidaLeida;
    };
    const std::vector<Caso> casos = {
        {10, "5", "0", "3", 5, 0, 3},
        {10, "5", "2.00000000004", "3", 2, 2, 3},
        {10, "5", "-1.99999999996", "0", 5, -2, 0},  // half away from zero below 0 too
        {9, "5", "2", "0", 5, 2, 0},
        {9, "5", "2", "3.00000000004", 3, 2, 3},
        {8, "5", "2", "3", 5, 2, 3},
        {20, "5", "2", "3", 1, 2, 3},  // another type keeps the new line's quantity
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + " " + c.servida + " " + c.pedida);
        Exec("DELETE FROM LINEAENTRADA");
        Linea(c.tipo, 23, 0, "A1", c.cantidad, c.servida, c.pedida);
        // A new document for each case, with the type set before reading, because both the key and
        // the choice of quantity depend on it.
        TAlbaranCompra doc;
        doc.SetTipo(c.tipo);
        doc.Serie->SetSerie(3);
        doc.SetNumero(23);
        EXPECT_EQ(doc.ConsultarLineas(*q_), 1);
        // A purchase order's own loading goes on with the query.
        EXPECT_EQ(q_->active(), c.tipo == 9);
        // An order leaves the query open for its caller, so it is closed here before the next case
        // uses it.
        q_->close();
        ASSERT_EQ(doc.Lineas.size(), 1u);
        EXPECT_EQ(doc.Lineas[0]->CANTIDAD, c.mostrada);
        EXPECT_EQ(doc.Lineas[0]->CANT_SERVIDA, c.servidaLeida);
        EXPECT_EQ(doc.Lineas[0]->CANT_PEDIDA, c.pedidaLeida);
    }
}

// An attached invoice wins over the invoice columns: the row says 1/2, the object 7/9.
TEST_F(AlbaranCompraTest, InvoiceKeyFromTheAttachedInvoiceAndEmptyObservations) {
    Maestros();
    Cabecera();
    // NULL and 0 stand for "none" here: no observations, no VAT code, no shipping method.
    Exec("UPDATE ENTRADAALMACEN SET OBSERVACIONES=NULL, CODIVAPORTES=0, PORIVAIMPESPECIAL=0, FORMAENVIO_=NULL");
    TAlbaranCompra factura;  // stands for the purchase invoice that includes the note
    factura.Serie->SetSerie(7);
    factura.SetNumero(9);
    factura.SetFecha(db::DateTime::fromParts(2026, 4, 1));
    // The note keeps a plain pointer to a local object, so it is valid only within this test. It
    // is set to null before the last read.
    nota_.Factura = &factura;
    // Old text that a NULL column must replace with an empty one.
    nota_.OBSERVACIONES = "de antes";
    // A rate that no stored type has. If it is still 99 afterwards, the code was set to 0 without
    // looking up a VAT type.
    nota_.IvaPortes->IVA = 99;
    nota_.IvaImpEspecial->IVA = 99;

    EXPECT_EQ(nota_.Consultar(*q_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(nota_.SERIEFAC_, 7);
    EXPECT_EQ(nota_.FACTURA_, 9);
    EXPECT_EQ(nota_.FECHAFAC, db::DateTime::fromParts(2026, 4, 1));
    EXPECT_EQ(nota_.OBSERVACIONES, "");
    // Codes of 0 read no VAT type.
    EXPECT_EQ(nota_.IvaPortes->IVA_, 0);
    EXPECT_EQ(nota_.IvaPortes->IVA, 99);
    EXPECT_EQ(nota_.IvaImpEspecial->IVA_, 0);
    EXPECT_EQ(nota_.IvaImpEspecial->IVA, 99);
    EXPECT_EQ(nota_.FormaEnvio->FORMAENVIO_, "");

    // Not invoiced: the invoice key stays as it was.
    Exec("UPDATE ENTRADAALMACEN SET FACTURADO='N', SERIEFAC_=5, FACTURA_=6");
    // With the invoice detached and FACTURADO at 'N', the row's 5/6 must be ignored. The 0 set
    // here tells "left alone" from "read".
    nota_.Factura = nullptr;
    nota_.SERIEFAC_ = 0;
    nota_.Consultar(*q_);
    EXPECT_FALSE(nota_.GetFacturado());
    EXPECT_EQ(nota_.SERIEFAC_, 0);
}

// The row holds advances of 10 and 20, and due date 1 is tied to the order's own key. The zeros
// and the empty list thus show that the type, not a lack of data, skips them.
TEST_F(AlbaranCompraTest, AnOrderReadThroughTheNoteSkipsTheAdvances) {
    Maestros();
    Cabecera(9, 23);
    Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (1, 'A', '2026-03-01', "
         "'Anticipo', 40)");
    Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES "
         "(1, 'P1', 3, 23, 9, 1)");
    TAlbaranCompra doc;
    doc.SetTipo(9);
    doc.Serie->SetSerie(3);
    doc.SetNumero(23);
    EXPECT_EQ(doc.Consultar(*q_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(doc.ANTICIPO, 0);
    EXPECT_EQ(doc.ANTICIPOTOTAL, 0);
    EXPECT_TRUE(doc.Anticipos.empty());
    // Still true from the row, so the rest of the header is read as usual.
    EXPECT_TRUE(doc.FINALIZADO);
}

// A failure inside SetDatos() is not thrown to the caller. It returns 0 and keeps the fields set
// before the failure. Types 10 and 9 show one message each, with their own heading, and type 8
// shows none.
TEST_F(AlbaranCompraTest, AFailedReadShowsOneBoxAndKeepsWhatWasRead) {
    struct Caso {
        int tipo;
        std::string caja;
    };
    for (const Caso &c : std::vector<Caso>{{10, "SetDatos - Albarán de Compra: \n\n"},
                                           {9, "SetDatos - Pedido de Compra: \n\n"},
                                           {8, ""}}) {
        SCOPED_TRACE(c.tipo);
        messages_.clear();
        // The previous case left the query open, so it is closed before its text is replaced.
        q_->close();
        q_->sql().clear();
        // RDB$DATABASE is Firebird's one-row system table. The row has three columns, so the read
        // gets some fields and then fails on one that is not there.
        q_->sql().add("SELECT " + std::to_string(c.tipo) + " AS TIPO_, 41 AS NUMEROENTRADA_, 7.5 AS BASE1 "
                      "FROM RDB$DATABASE");
        q_->open();
        TAlbaranCompra doc;
        EXPECT_NO_THROW(EXPECT_EQ(doc.SetDatos(*q_), 0));
        EXPECT_EQ(doc.GetTipo(), c.tipo);
        EXPECT_EQ(doc.GetNumero(), 41);
        EXPECT_EQ(doc.BASE1, 7.5);
        if (c.caja.empty()) {
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.messages().size(), 1u);
            // rfind() with position 0 can match only at the start, so this tests the heading as a
            // prefix. The next check wants more text after it, since the heading alone would not
            // tell what failed.
            EXPECT_EQ(messages_.last().message.rfind(c.caja, 0), 0u) << messages_.last().message;
            EXPECT_GT(messages_.last().message.size(), c.caja.size());
        }
    }
}

// A full read first, then changes in the database, then the header alone. Fields the short read
// covers take the new values, and the others must keep those of the first read.
TEST_F(AlbaranCompraTest, TheHeaderAloneLeavesLinesAdvancesAndMastersAlone) {
    Maestros();
    Cabecera();
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_) VALUES "
         "('E', 10, 3, 23, 0, 'CIF')");
    Anticipos();
    LineasNota();
    ASSERT_EQ(nota_.Consultar(*q_), 1);
    // The address is kept to show later that the line is the same object, not an equal one read
    // again.
    const TLineaAlmacen *primera = nota_.Lineas[0].get();

    // Changes columns of both groups. TOTAL, the codes and PORRETENCION should come through;
    // FINALIZADO, ANTICIPO, FORMAPAGO_, FORMAENVIO_ and the signature should not.
    Exec("UPDATE ENTRADAALMACEN SET TOTAL=200, OBSERVACIONES=NULL, ALMACEN_='ZZ', PROVEEDOR_='P2', FORMAPAGO_=NULL, "
         "FORMAENVIO_=NULL, FINALIZADO='N', ANTICIPO=0, SERVIDO=2, PEDIDO=1, PORRETENCION=15, CODIVAPORTES=4, "
         "EA_FIRMA=NULL");
    // Changed only to show that the intrastat row is not read again: the supplier must still say
    // CIF.
    Exec("UPDATE INTST_DECLARACION SET CONDICIONES_='FOB'");
    EXPECT_EQ(nota_.ConsultarCabecera(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(nota_.Total, 200);
    EXPECT_EQ(nota_.OBSERVACIONES, "");
    // Both states come from the header's columns here; the stored lines still say 1 and 2, the
    // other way round.
    EXPECT_EQ(nota_.GetEstadoServido(), 2);
    EXPECT_EQ(nota_.GetEstadoPedido(), 1);
    EXPECT_EQ(nota_.PORRETENCION, 15);
    EXPECT_EQ(nota_.IMPRETENCION, 14.25);
    // Codes only: no master or VAT type is read.
    EXPECT_EQ(nota_.Almacen->ALMACEN_, "ZZ");
    EXPECT_EQ(nota_.Almacen->NOMBRE, "Central");
    EXPECT_EQ(nota_.Proveedor->PROVEEDOR_, "P2");
    EXPECT_EQ(nota_.Proveedor->NOMBRE, "Harinas del Sur");
    EXPECT_EQ(nota_.IvaPortes->IVA_, 4);
    EXPECT_EQ(nota_.IvaPortes->IVA, 21);
    EXPECT_EQ(nota_.CodigoVendedor, "V1");
    // Untouched.
    ASSERT_EQ(nota_.Lineas.size(), 3u);
    EXPECT_EQ(nota_.Lineas[0].get(), primera);
    EXPECT_EQ(nota_.Anticipos.size(), 1u);
    // The row now says 0, so 10 is the value of the earlier full read.
    EXPECT_EQ(nota_.ANTICIPO, 10);
    EXPECT_EQ(nota_.FormaPago->FORMAPAGO_, 3);
    EXPECT_EQ(nota_.FormaEnvio->FORMAENVIO_, "MRW");
    EXPECT_TRUE(nota_.FINALIZADO);
    EXPECT_EQ(nota_.Proveedor->INTST_CONDICIONES_, "CIF");
    // The column is now NULL, yet the signature read before stays.
    EXPECT_TRUE(nota_.Firma);
    EXPECT_FALSE(nota_.GetNuevo());
}

// Checks what a new note holds before anything is read, then that destroying it frees what it was
// given.
TEST_F(AlbaranCompraTest, ConstructionAndTheExtraObject) {
    auto nota = std::make_unique<TAlbaranCompra>();
    EXPECT_EQ(nota->GetTipo(), 10);
    EXPECT_EQ(nota->Nombre, "Albarán Compra");
    EXPECT_EQ(nota->CodigoCorto, "ALBC");
    EXPECT_EQ(nota->NombreClase, "TAlbaranCompra");
    ASSERT_NE(nota->FormaEnvio, nullptr);
    EXPECT_EQ(nota->Extra, nullptr);
    // Added together, so one check covers the three.
    EXPECT_EQ(nota->Reservado29() + nota->Reservado30() + nota->Reservado33(), 0);
    nota->Serie->SetSerie(1);
    nota->SetNumero(23);
    // The series is padded to four digits and the number to seven: 1 and 23 give 0001/0000023.
    EXPECT_EQ(nota->GetDescripcion(), "Albarán de Compra : 0001/0000023");

    // The extra object and what the callbacks hold go with the note.
    auto extra = std::make_shared<std::string>("datos");
    // Weak pointers watch the two objects without keeping them alive, so expired() tells whether
    // the note let go of its share.
    std::weak_ptr<std::string> vivo = extra;
    auto retenido = std::make_shared<int>(0);
    std::weak_ptr<int> enCallback = retenido;
    nota->Extra = std::move(extra);
    nota->OnCambio = [retenido](void *) { ++*retenido; };
    // Drops the test's own share, leaving the copy captured by the callback as the last owner.
    retenido.reset();
    // Shows that the note keeps the extra object alive, so its end after the reset is the note's
    // doing.
    EXPECT_FALSE(vivo.expired());
    nota.reset();
    EXPECT_TRUE(vivo.expired());
    EXPECT_TRUE(enCallback.expired());
}

}  // namespace
