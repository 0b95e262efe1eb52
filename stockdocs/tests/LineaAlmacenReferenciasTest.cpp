// Links between stock lines, the quantity and rebate updates of a stored
// line and its picture, against the engine.
#include "stockdocs/tests/LineaAlmacenDb.h"
#include "testsupport/GuardadoDeNuevo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace {

// Drives the line's own methods and then checks both the object and the rows that the calls left
// in the tables. Tests make a line with Guardada when its row has to exist, or with Linea when the
// object is enough, and read rows back with Contar and Columna. InsertarReferencias writes a link
// in one direction, in the table of the holding line's side; CargarReferencias looks for the rows
// that name this line; ActualizarReferencias replaces the rows this line holds. The derived suite
// at the end commits its rows once, so that another connection can hold one of them while the line
// is being rewritten.
class LineaAlmacenReferenciasTest : public LineaAlmacenDbTest {
protected:
    // The text is pasted straight after FROM, so it starts with a table name and may go on with
    // WHERE and AND. This lets a test keep a common prefix such as deLinea and add further
    // conditions to it.
    int Contar(const std::string &sql) { return Scalar("SELECT COUNT(*) FROM " + sql).toInt(); }

    // Type, series and number of a linked line's document, on the side expected.
    static void DocumentoEsperado(const TLineaAlmacen &ref, Lado lado, const std::type_info &clase, int tipo,
                                  int serie, int numero) {
        // The sales and purchase pointers have different types, so both are cast to their common
        // base to give the conditional a single type.
        const TDocumento *doc = lado == Lado::Venta ? static_cast<const TDocumento *>(ref.DocumentoVenta)
                                                    : static_cast<const TDocumento *>(ref.DocumentoCompra);
        // A fatal assertion leaves only this helper: the checks below are skipped on a null
        // document, but the calling test carries on.
        ASSERT_NE(doc, nullptr);
        // A linked line belongs to one side, so the pointer of the opposite side has to stay null.
        EXPECT_EQ(lado == Lado::Venta ? static_cast<const void *>(ref.DocumentoCompra)
                                      : static_cast<const void *>(ref.DocumentoVenta),
                  nullptr);
        // Dereferencing makes typeid give the class of the object itself. The type number could
        // not tell TPedidoCliente from TPedidoCompra, since both are 9.
        EXPECT_EQ(std::type_index(typeid(*doc)), std::type_index(clase));
        EXPECT_EQ(doc->GetTipo(), tipo);
        EXPECT_EQ(doc->Serie->SERIE_, serie);
        EXPECT_EQ(doc->GetNumero(), numero);
    }
};

// ---- Storing and loading links --------------------------------------------------

TEST_F(LineaAlmacenReferenciasTest, ADeliveryNoteLineAndItsOrderLineFindEachOther) {
    const ClaveLinea kPedido{Lado::Venta, 9, 1, 3, 2}, kAlbaran{Lado::Venta, 10, 2, 5, 0};
    TLineaAlmacen &pedido = Guardada(kPedido, "A1", "Tornillos", 10, 4);
    TLineaAlmacen &albaran = Guardada(kAlbaran, "A2", "Tornillos servidos", 4, 4);

    TLineaAlmacen ajena;  // plays no part in the link it stores
    // The first line passed holds the link (TIPO_, NUM_LIN) and the second is the one named
    // (TIPO_REF, NUM_LIN_REF). One call stores one direction, so finding each other takes two
    // calls with the lines swapped.
    EXPECT_EQ(ajena.InsertarReferencias(*s_, &albaran, &pedido), 1);
    EXPECT_EQ(ajena.InsertarReferencias(*s_, &pedido, &albaran), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA WHERE ES='S' AND ES_REF='S' AND TIPO_=10 AND SERIE_=2 AND NUMERO_=5 AND "
                     "NUM_LIN=0 AND TIPO_REF=9 AND SERIE_REF=1 AND NUMERO_REF=3 AND NUM_LIN_REF=2"),
              1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA WHERE ES='S' AND ES_REF='S' AND TIPO_=9 AND NUM_LIN=2 AND TIPO_REF=10 AND "
                     "SERIE_REF=2 AND NUMERO_REF=5 AND NUM_LIN_REF=0"),
              1);
    EXPECT_EQ(Contar("REFERENCIASENTRADA"), 0);

    // Loading looks for rows that name this line, so of the two stored rows only the one held by
    // the delivery note counts for the order.
    ASSERT_EQ(pedido.CargarReferencias(*q_), 1);
    ASSERT_EQ(pedido.Referencias.size(), 1u);
    const TLineaAlmacen &delAlbaran = *pedido.Referencias[0];
    DocumentoEsperado(delAlbaran, Lado::Venta, typeid(TAlbaranVenta), 10, 2, 5);
    EXPECT_EQ(delAlbaran.NUM_LIN_ART, 0);
    EXPECT_EQ(delAlbaran.Articulo.ARTICULO_, "A2");
    EXPECT_EQ(delAlbaran.CONCEPTO, "Tornillos servidos");
    EXPECT_EQ(delAlbaran.CANTIDAD, 4);
    EXPECT_EQ(delAlbaran.CANT_SERVIDA, 4);
    // LineaEnlazada is the address of an entry in Referencias, not a copy, so it is good only
    // while that entry lives.
    EXPECT_EQ(pedido.LineaEnlazada, &delAlbaran);

    ASSERT_EQ(albaran.CargarReferencias(*q_), 1);
    ASSERT_EQ(albaran.Referencias.size(), 1u);
    const TLineaAlmacen &delPedido = *albaran.Referencias[0];
    DocumentoEsperado(delPedido, Lado::Venta, typeid(TPedidoCliente), 9, 1, 3);
    EXPECT_EQ(delPedido.NUM_LIN_ART, 2);
    EXPECT_EQ(delPedido.Articulo.ARTICULO_, "A1");
    EXPECT_EQ(delPedido.CANTIDAD, 10);
    EXPECT_EQ(delPedido.CANT_SERVIDA, 4);
}

TEST_F(LineaAlmacenReferenciasTest, APurchaseOrderLineMadeFromACustomerOrderLineIsFoundThroughTheOtherTable) {
    // Both orders have type 9 and series 1, so the checks tell the rows apart by their numbers, 3
    // for the customer's and 7 for the supplier's.
    const ClaveLinea kCliente{Lado::Venta, 9, 1, 3, 0}, kCompra{Lado::Compra, 9, 1, 7, 1};
    TLineaAlmacen &cliente = Guardada(kCliente, "A1", "Pedido del cliente", 6);
    TLineaAlmacen &compra = Guardada(kCompra, "A1", "Pedido al proveedor", 6);
    // The holding line's side picks the table: the purchase line's row goes to REFERENCIASENTRADA
    // and the sales line's to REFERENCIASSALIDA, although the same object makes both calls.
    cliente.InsertarReferencias(*s_, &compra, &cliente);
    cliente.InsertarReferencias(*s_, &cliente, &compra);
    EXPECT_EQ(Contar("REFERENCIASENTRADA WHERE ES='E' AND ES_REF='S' AND NUMERO_=7 AND NUMERO_REF=3"), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA WHERE ES='S' AND ES_REF='E' AND NUMERO_=3 AND NUMERO_REF=7"), 1);

    // The row naming the customer's line was stored by the purchase line in REFERENCIASENTRADA, so
    // loading has to look beyond the table of its own side.
    ASSERT_EQ(cliente.CargarReferencias(*q_), 1);
    DocumentoEsperado(*cliente.Referencias[0], Lado::Compra, typeid(TPedidoCompra), 9, 1, 7);
    EXPECT_EQ(cliente.Referencias[0]->CONCEPTO, "Pedido al proveedor");
    EXPECT_EQ(cliente.Referencias[0]->NUM_LIN_ART, 1);

    ASSERT_EQ(compra.CargarReferencias(*q_), 1);
    DocumentoEsperado(*compra.Referencias[0], Lado::Venta, typeid(TPedidoCliente), 9, 1, 3);
    EXPECT_EQ(compra.Referencias[0]->CONCEPTO, "Pedido del cliente");
}

// The class of a linked line's document follows this line's side, the other
// line's document type and, for orders, the other line's side.
TEST_F(LineaAlmacenReferenciasTest, TheLinkedDocumentsClassFollowsThisSideTheTypeAndTheOtherSide) {
    struct Caso {
        Lado esta;
        int tipo;
        Lado otra;
        const std::type_info *clase;  // null: no document
        // Side whose document pointer must be set. It can differ from otra: a sales line linked to
        // a type 8 line of the purchase side still gets a TPresupuesto on the sales side.
        Lado ladoDocumento;
    };
    // Only type 9 follows the other line's side; types 8 and 10 take the class of this line's
    // side. Types 11 and 0 have no class here, so their links come back without a document.
    const Caso casos[] = {
        {Lado::Venta, 8, Lado::Venta, &typeid(TPresupuesto), Lado::Venta},
        {Lado::Venta, 8, Lado::Compra, &typeid(TPresupuesto), Lado::Venta},
        {Lado::Venta, 9, Lado::Venta, &typeid(TPedidoCliente), Lado::Venta},
        {Lado::Venta, 9, Lado::Compra, &typeid(TPedidoCompra), Lado::Compra},
        {Lado::Venta, 10, Lado::Venta, &typeid(TAlbaranVenta), Lado::Venta},
        {Lado::Venta, 10, Lado::Compra, &typeid(TAlbaranVenta), Lado::Venta},
        {Lado::Venta, 11, Lado::Venta, nullptr, Lado::Venta},
        {Lado::Compra, 8, Lado::Compra, &typeid(TPropuestaCompra), Lado::Compra},
        {Lado::Compra, 8, Lado::Venta, &typeid(TPropuestaCompra), Lado::Compra},
        {Lado::Compra, 9, Lado::Venta, &typeid(TPedidoCliente), Lado::Venta},
        {Lado::Compra, 9, Lado::Compra, &typeid(TPedidoCompra), Lado::Compra},
        {Lado::Compra, 10, Lado::Compra, &typeid(TAlbaranCompra), Lado::Compra},
        {Lado::Compra, 10, Lado::Venta, &typeid(TAlbaranCompra), Lado::Compra},
        {Lado::Compra, 0, Lado::Compra, nullptr, Lado::Compra},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE("caso " + std::to_string(n));
        ++n;
        // The counter is already raised here, so case 0 uses numbers 101 and 201. Fresh numbers in
        // each round keep earlier links out of the load, which must find exactly one.
        const ClaveLinea kEsta{c.esta, 9, 1, 100 + n, 1}, kOtra{c.otra, c.tipo, 3, 200 + n, 4};
        TLineaAlmacen &esta = Guardada(kEsta);
        TLineaAlmacen &otra = Guardada(kOtra, "B" + std::to_string(n), "otra", 2, 1);
        // One direction is enough: the other line holds the row and names this one, which is what
        // this line's load searches for.
        esta.InsertarReferencias(*s_, &otra, &esta);
        ASSERT_EQ(esta.CargarReferencias(*q_), 1);
        ASSERT_EQ(esta.Referencias.size(), 1u);
        const TLineaAlmacen &ref = *esta.Referencias[0];
        if (c.clase) {
            DocumentoEsperado(ref, c.ladoDocumento, *c.clase, c.tipo, 3, 200 + n);
            EXPECT_EQ(ref.NUM_LIN_ART, 4);
            EXPECT_EQ(ref.Articulo.ARTICULO_, "B" + std::to_string(n));
            EXPECT_EQ(ref.CANTIDAD, 2);
            EXPECT_EQ(ref.CANT_SERVIDA, 1);
        } else {  // kept in the list, without document or values
            // The link still counts as one loaded, but the entry keeps the values of a new line:
            // number -1, no article and quantity 1, not the 2 stored in the row.
            EXPECT_EQ(ref.GetDocumento(), nullptr);
            EXPECT_EQ(ref.NUM_LIN_ART, -1);
            EXPECT_EQ(ref.Articulo.ARTICULO_, "");
            EXPECT_EQ(ref.CANTIDAD, 1);
        }
    }
}

TEST_F(LineaAlmacenReferenciasTest, LinksComeByTheLinkedLinesNumberAndReplaceTheListRead) {
    const ClaveLinea kPedido{Lado::Venta, 9, 1, 3, 0};
    TLineaAlmacen &pedido = Guardada(kPedido);
    // Stored as 3 and then 1, so the ascending order expected below cannot come from the order of
    // insertion.
    for (int numLin : {3, 1}) {
        TLineaAlmacen &albaran = Guardada({Lado::Venta, 10, 1, 5, numLin});
        pedido.InsertarReferencias(*s_, &albaran, &pedido);
    }
    pedido.Referencias.push_back(std::make_unique<TLineaAlmacen>());  // left from before: dropped
    ASSERT_EQ(pedido.CargarReferencias(*q_), 2);
    ASSERT_EQ(pedido.Referencias.size(), 2u);
    EXPECT_EQ(pedido.Referencias[0]->NUM_LIN_ART, 1);
    EXPECT_EQ(pedido.Referencias[1]->NUM_LIN_ART, 3);
    EXPECT_EQ(pedido.LineaEnlazada, pedido.Referencias[1].get());

    TLineaAlmacen &sola = Guardada({Lado::Venta, 9, 1, 4, 0});
    sola.Referencias.push_back(std::make_unique<TLineaAlmacen>());
    // Finding no links still empties the list, so entries from an earlier read cannot pass for
    // stored ones.
    EXPECT_EQ(sola.CargarReferencias(*q_), 0);
    EXPECT_TRUE(sola.Referencias.empty());
}

TEST_F(LineaAlmacenReferenciasTest, NothingIsStoredWhenEitherLineIsMissing) {
    TLineaAlmacen &linea = Guardada({Lado::Venta, 9, 1, 3, 0});
    // A null in either position stores no row and returns 0 instead of throwing.
    EXPECT_EQ(linea.InsertarReferencias(*s_, nullptr, &linea), 0);
    EXPECT_EQ(linea.InsertarReferencias(*s_, &linea, nullptr), 0);
    EXPECT_EQ(Contar("REFERENCIASSALIDA"), 0);
}

TEST_F(LineaAlmacenReferenciasTest, RewritingTheLinksReplacesOnlyTheRowsThisLineHolds) {
    const ClaveLinea kLinea{Lado::Venta, 10, 1, 5, 0};
    TLineaAlmacen &linea = Guardada(kLinea);
    TLineaAlmacen &viejo1 = Guardada({Lado::Venta, 9, 1, 3, 0});
    TLineaAlmacen &viejo2 = Guardada({Lado::Venta, 9, 1, 3, 1});
    TLineaAlmacen &otra = Guardada({Lado::Venta, 10, 1, 5, 1});  // same document, another line
    linea.InsertarReferencias(*s_, &linea, &viejo1);
    linea.InsertarReferencias(*s_, &linea, &viejo2);
    linea.InsertarReferencias(*s_, &otra, &viejo1);
    // The opposite direction: the order line holds this row and the delivery note line is only
    // named in it, so rewriting the latter's links must not take it away.
    linea.InsertarReferencias(*s_, &viejo1, &linea);
    const std::string deLinea = "REFERENCIASSALIDA WHERE TIPO_=10 AND NUMERO_=5 AND NUM_LIN=0";

    // An empty list leaves the stored links alone.
    EXPECT_EQ(linea.ActualizarReferencias(*s_), 0);
    EXPECT_EQ(Contar(deLinea), 2);

    // Two entries, one of each side: the rows held are exactly those two.
    TLineaAlmacen &nueva1 = Linea({Lado::Venta, 9, 2, 8, 6});
    TLineaAlmacen &nueva2 = Linea({Lado::Compra, 9, 1, 9, 2});
    // An entry needs just a document and a line number to give its key. Both pointers are copied
    // because one of them is null and the other tells the side; the document is borrowed, not
    // owned.
    auto entrada = [](TLineaAlmacen &de) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = de.DocumentoVenta;
        l->DocumentoCompra = de.DocumentoCompra;
        l->SetNumLinArt(de.NUM_LIN_ART);
        return l;
    };
    linea.Referencias.push_back(entrada(nueva1));
    linea.Referencias.push_back(entrada(nueva2));
    EXPECT_EQ(linea.ActualizarReferencias(*s_), 2);
    // Two old rows went and two new ones came, so the total is the same as before. Only the full
    // keys checked next show that the rows were replaced.
    EXPECT_EQ(Contar(deLinea), 2);
    EXPECT_EQ(Contar(deLinea + " AND ES='S' AND ES_REF='S' AND TIPO_REF=9 AND SERIE_REF=2 AND NUMERO_REF=8 AND "
                               "NUM_LIN_REF=6"),
              1);
    // A link to a purchase order still goes in REFERENCIASSALIDA because the holder is a sales
    // line; ES_REF='E' records the other line's side.
    EXPECT_EQ(Contar(deLinea + " AND ES='S' AND ES_REF='E' AND TIPO_REF=9 AND SERIE_REF=1 AND NUMERO_REF=9 AND "
                               "NUM_LIN_REF=2"),
              1);
    EXPECT_EQ(linea.LineaEnlazada, linea.Referencias[1].get());
    // Rows held by other lines stay, the one naming this line included.
    EXPECT_EQ(Contar("REFERENCIASSALIDA WHERE TIPO_=10 AND NUMERO_=5 AND NUM_LIN=1"), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA WHERE TIPO_=9 AND NUMERO_=3 AND NUM_LIN=0"), 1);
}

TEST_F(LineaAlmacenReferenciasTest, APurchaseLineRewritesItsLinksInTheGoodsInTable) {
    TLineaAlmacen &compra = Guardada({Lado::Compra, 10, 1, 5, 0});
    TLineaAlmacen &pedido = Guardada({Lado::Compra, 9, 1, 4, 0});
    compra.InsertarReferencias(*s_, &compra, &pedido);
    auto l = std::make_unique<TLineaAlmacen>();
    l->DocumentoCompra = pedido.DocumentoCompra;
    l->SetNumLinArt(3);
    // The new link differs from the stored one only in its line number, 3 instead of 0. One row
    // for order 4 and one with NUM_LIN_REF=3 together prove that the old row went.
    compra.Referencias.push_back(std::move(l));
    EXPECT_EQ(compra.ActualizarReferencias(*s_), 1);
    EXPECT_EQ(Contar("REFERENCIASENTRADA WHERE ES='E' AND ES_REF='E' AND TIPO_=10 AND NUMERO_=5 AND NUMERO_REF=4"),
              1);
    EXPECT_EQ(Contar("REFERENCIASENTRADA WHERE NUM_LIN_REF=3"), 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA"), 0);
}

// ---- Quantities and rebate ------------------------------------------------------

TEST_F(LineaAlmacenReferenciasTest, AmountsAreAddedToTheStoredQuantitiesNegativeOnesSubtract) {
    struct Caso {
        Lado lado;
        bool servida;
        double cantidad;
    };
    const Caso casos[] = {{Lado::Venta, true, -2}, {Lado::Venta, false, 3}, {Lado::Compra, true, 2.5},
                          {Lado::Compra, false, -1}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE("caso " + std::to_string(n));
        const ClaveLinea k{c.lado, 10, 1, 5, n++};
        // The same type, series, number and line in the other side's table: an update that picked
        // the wrong table would show in this row.
        const ClaveLinea kOtroLado{c.lado == Lado::Venta ? Lado::Compra : Lado::Venta, 10, 1, 5, k.numLin};
        Fila(kOtroLado);
        TLineaAlmacen &l = Guardada(k);
        // The stored 5 and the 7 held in memory differ on purpose. Adding -2 must give 3 from the
        // stored value; 5 would mean that the memory value was used.
        Exec(std::string("UPDATE ") + Tabla(c.lado) + " SET CANT_SERVIDA=5, CANT_PEDIDA=5 WHERE NUMERO_=5 AND NUM_LIN=" +
             std::to_string(k.numLin));
        l.SetCantServida(7);
        l.SetCantPedida(7);
        EXPECT_EQ(c.servida ? l.SumarCantServida(*s_, c.cantidad) : l.SumarCantPedida(*s_, c.cantidad), 1);
        EXPECT_EQ(Columna(k, c.servida ? "CANT_SERVIDA" : "CANT_PEDIDA").toDouble(), 5 + c.cantidad);
        EXPECT_EQ(Columna(k, c.servida ? "CANT_PEDIDA" : "CANT_SERVIDA").toDouble(), 5);
        EXPECT_EQ(Columna(kOtroLado, "CANT_SERVIDA").toDouble(), 0);
        EXPECT_EQ(Columna(kOtroLado, "CANT_PEDIDA").toDouble(), 0);
        // The sum is made in the row only. The object keeps its 7, so a caller that needs the new
        // quantity has to read it again.
        EXPECT_EQ(l.CANT_SERVIDA, 7);
        EXPECT_EQ(l.CANT_PEDIDA, 7);
    }
}

TEST_F(LineaAlmacenReferenciasTest, ThePurchasedQuantityIsStoredForSalesLinesOnly) {
    const ClaveLinea kVenta{Lado::Venta, 9, 1, 3, 0}, kCompra{Lado::Compra, 9, 1, 3, 0};
    TLineaAlmacen &venta = Guardada(kVenta);
    TLineaAlmacen &compra = Guardada(kCompra);
    Exec("UPDATE LINEASALIDA SET CANT_COMPRADA=1, COMPRADO=0");

    compra.SetCantComprada(7);
    // On a purchase line the call returns 0, writes no row and does not even take the 4 into
    // memory.
    EXPECT_EQ(compra.ActualizarCantComprada(*s_, 4), 0);
    EXPECT_EQ(compra.CANT_COMPRADA, 7);
    EXPECT_EQ(Columna(kVenta, "CANT_COMPRADA").toDouble(), 1);  // the sales row with the same key

    // COMPRADO is set in memory only, and the next call stores it together with the quantity.
    venta.SetComprado(2);
    EXPECT_EQ(venta.ActualizarCantComprada(*s_, 6), 1);
    EXPECT_EQ(venta.CANT_COMPRADA, 6);
    EXPECT_EQ(Columna(kVenta, "CANT_COMPRADA").toDouble(), 6);
    EXPECT_EQ(Columna(kVenta, "COMPRADO").toInt(), 2);
}

TEST_F(LineaAlmacenReferenciasTest, TheRebateCodeIsStoredWhenAboveZeroElseNull) {
    const ClaveLinea k{Lado::Venta, 10, 1, 5, 0};
    TLineaAlmacen &l = Guardada(k);
    for (int codigo : {7, 0, -3}) {
        SCOPED_TRACE(codigo);
        // Reset in each round, so that the value or NULL read afterwards comes from this round's
        // call and not from the one before.
        Exec("UPDATE LINEASALIDA SET RAPEL_CODIGO=99");
        l.SetRapelGenerado(12.5 + codigo);
        l.SetRapelCodigo(codigo);
        EXPECT_EQ(l.ActualizarRapel(*s_), 1);
        EXPECT_EQ(Columna(k, "RAPEL_GENERADO").toDouble(), 12.5 + codigo);
        const db::Value guardado = Columna(k, "RAPEL_CODIGO");
        if (codigo > 0) {
            EXPECT_EQ(guardado.toInt(), codigo);
        } else {
            EXPECT_TRUE(guardado.isNull());
        }
    }
}

TEST_F(LineaAlmacenReferenciasTest, APurchaseLineWritesNoRebateIntoTheSalesRowWithItsKey) {
    const ClaveLinea kVenta{Lado::Venta, 10, 1, 5, 0};
    Fila(kVenta);
    Exec("UPDATE LINEASALIDA SET RAPEL_GENERADO=1, RAPEL_CODIGO=2");
    TLineaAlmacen &compra = Guardada({Lado::Compra, 10, 1, 5, 0});
    compra.SetRapelGenerado(50);
    compra.SetRapelCodigo(8);
    EXPECT_EQ(compra.ActualizarRapel(*s_), 0);
    EXPECT_EQ(Columna(kVenta, "RAPEL_GENERADO").toDouble(), 1);
    EXPECT_EQ(Columna(kVenta, "RAPEL_CODIGO").toInt(), 2);
}

TEST_F(LineaAlmacenReferenciasTest, EveryRowOperationNeedsTheLinesDocument) {
    TLineaAlmacen sinDocumento, otra;
    otra.DocumentoVenta = Linea({Lado::Venta, 9, 1, 1, 0}).DocumentoVenta;
    EXPECT_THROW(sinDocumento.CargarReferencias(*q_), std::logic_error);
    // The line without a document is both the caller and the holder here; the other line has its
    // document, so that one cannot be the cause of the throw.
    EXPECT_THROW(sinDocumento.InsertarReferencias(*s_, &sinDocumento, &otra), std::logic_error);
    EXPECT_THROW(sinDocumento.SumarCantServida(*s_, 1), std::logic_error);
    EXPECT_THROW(sinDocumento.CargarImagen(*q_), std::logic_error);
    EXPECT_THROW(sinDocumento.ConsultarConPropiedades(*q_, false), std::logic_error);
    // An empty list gives the method nothing to rewrite, so one entry goes in before the call to
    // bring it to the point where it needs the line's key.
    sinDocumento.Referencias.push_back(std::make_unique<TLineaAlmacen>());
    EXPECT_THROW(sinDocumento.ActualizarReferencias(*s_), std::logic_error);
}

// ---- Picture --------------------------------------------------------------------

db::Bytes Png() {
    // Builds the signature and three chunks, 60 bytes in all: 8 for the signature, then 25, 15 and
    // 12.
    db::Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&b](const std::string &tipo, std::uint8_t largo) {
        b.insert(b.end(), {0, 0, 0, largo});
        b.insert(b.end(), tipo.begin(), tipo.end());
        // Grows by the data length plus four bytes for the chunk's checksum, all zero: the
        // checksum is not computed. IHDR with 13 data bytes takes 4 + 4 + 13 + 4 = 25.
        b.resize(b.size() + largo + 4u);
    };
    chunk("IHDR", 13);
    chunk("IDAT", 3);
    chunk("IEND", 0);
    return b;
}

TEST_F(LineaAlmacenReferenciasTest, ThePictureComesFromTheRowAndANullColumnLeavesItAsItWas) {
    const db::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
    for (Lado lado : {Lado::Venta, Lado::Compra}) {
        SCOPED_TRACE(lado == Lado::Venta ? "venta" : "compra");
        const ClaveLinea conPng{lado, 10, 1, 5, 0}, conJpeg{lado, 10, 1, 5, 1}, sinImagen{lado, 10, 1, 5, 2};
        for (const auto &[k, bytes] : {std::pair{conPng, Png()}, std::pair{conJpeg, jpeg}}) {
            Fila(k);
            db::Statement st(*tr_);
            st.sql().add(std::string("UPDATE ") + Tabla(lado) + " SET LSIMG=:IMG WHERE NUMERO_=5 AND NUM_LIN=" +
                         std::to_string(k.numLin));
            // The picture goes in as a parameter because raw bytes cannot be written into the SQL
            // text.
            st.param("IMG").setBlob(bytes);
            st.execute();
        }
        TLineaAlmacen &png = Linea(conPng);
        EXPECT_EQ(png.CargarImagen(*q_), 1);
        EXPECT_EQ(png.Imagen->Format, PictureFormat::Png);
        EXPECT_EQ(png.Imagen->Data, Png());

        TLineaAlmacen &j = Linea(conJpeg);
        EXPECT_EQ(j.CargarImagen(*q_), 1);
        EXPECT_EQ(j.Imagen->Format, PictureFormat::Jpeg);
        EXPECT_EQ(j.Imagen->Data, jpeg);

        // A NULL column and a missing row leave what the line held.
        TLineaAlmacen &nula = Guardada(sinImagen);
        TLineaAlmacen &ausente = Linea({lado, 10, 1, 5, 9});
        for (TLineaAlmacen *l : {&nula, &ausente}) {
            *l->Imagen = LoadPictureFromBytes(jpeg);
            // The count is of rows found, not of pictures: a row whose column is NULL gives 1 and
            // a missing row 0, and in both cases the picture held before stays.
            EXPECT_EQ(l->CargarImagen(*q_), l == &nula ? 1 : 0);
            EXPECT_EQ(l->Imagen->Data, jpeg);
        }
    }
}

// ---- Rewriting the links, refused -----------------------------------------------

// The rows committed once for the suite, for another terminal to hold: the
// two links line 0 of delivery note 1/5 holds (to lines 0 and 1 of order
// 1/3); and another program that refuses any link to order 99.
class LineaAlmacenReferenciasRechazoTest : public LineaAlmacenReferenciasTest {
protected:
    static void SetUpTestSuite() {
        // This static method hides the base one, and the test framework calls only the one it
        // finds here, so the base setup has to be called by hand before db_ is used.
        LineaAlmacenReferenciasTest::SetUpTestSuite();
        for (int numLin : {0, 1})
            db_->exec("INSERT INTO REFERENCIASSALIDA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, TIPO_, SERIE_, "
                      "NUMERO_, NUM_LIN, ES, ES_REF) VALUES (9, 1, 3, " +
                      std::to_string(numLin) + ", 10, 1, 5, 0, 'S', 'S')");
        // The exception has to exist before the trigger that raises it can be created.
        db_->exec("CREATE EXCEPTION PEDIDO_CERRADO 'Pedido cerrado por otro programa'");
        db_->exec("CREATE TRIGGER PEDIDO_CERRADO FOR REFERENCIASSALIDA BEFORE INSERT AS BEGIN IF (NEW.NUMERO_REF = "
                  "99) THEN EXCEPTION PEDIDO_CERRADO; END");
    }

    // An entry of Referencias naming the line of that key.
    std::unique_ptr<TLineaAlmacen> Referencia(const ClaveLinea &c) {
        const TLineaAlmacen &de = Linea(c);
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = de.DocumentoVenta;
        l->DocumentoCompra = de.DocumentoCompra;
        l->SetNumLinArt(c.numLin);
        return l;
    }
};

// The line is to hold two links, to line 6 of order 2/8 and to line 0 of
// another order: refused at the delete (another terminal holds a link the
// line holds) or at the second insert, after the delete and the first
// insert (another program refuses it), the stored links stay as they were,
// the refusal names the line, and the line links to nothing yet.
TEST_F(LineaAlmacenReferenciasRechazoTest, ARefusedRewriteLeavesTheStoredLinksAsTheyWere) {
    struct Caso {
        const char *nombre;
        // Statement that another terminal runs and leaves pending. It sets ES_REF to the value it
        // already has, so it locks the row without changing its data; empty when nobody holds a
        // row.
        const char *retenida;
        // Number of the order in the second link: 4 passes the trigger, while 99 is refused once
        // the delete and the first insert have been done.
        int pedido;
        const char *motivo;
    };
    const Caso casos[] = {
        {"a link held by another terminal",
         "UPDATE REFERENCIASSALIDA SET ES_REF = 'S' WHERE TIPO_ = 10 AND NUMERO_ = 5 AND NUM_LIN_REF = 1", 4,
         "otro terminal"},
        {"a link another program refuses", "", 99, "Pedido cerrado por otro programa"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        testsupport::Rechazo r;
        r.retenida = c.retenida;
        r.registro = "la línea 0 del albarán de venta 1/5";
        r.motivo = c.motivo;
        r.aviso = testsupport::Aviso::Lanzado;
        // The rewrite uses the statement handed in, not the fixture's, so that it runs in the
        // transaction whose refusal is being examined.
        r.guardar = [&](db::Query &, db::Statement &s) {
            TLineaAlmacen &linea = Linea({Lado::Venta, 10, 1, 5, 0});
            linea.Referencias.push_back(Referencia({Lado::Venta, 9, 2, 8, 6}));
            linea.Referencias.push_back(Referencia({Lado::Venta, 9, 1, c.pedido, 0}));
            testsupport::MemoriaDevuelta(
                [&] { return std::string(linea.LineaEnlazada ? "enlazada" : "sin enlazar"); },
                [&] { linea.ActualizarReferencias(s); });
        };
        EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
    }
}

}  // namespace
