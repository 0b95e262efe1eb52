// The purchase order on the real engine: filling it from a purchase quote,
// from one quote line and by buying a sales line (the source quantities and
// the reference rows stored at once), the amount still to receive, and its
// delete.
#include "catalogue/Almacen.h"
#include "framework/Serie.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::MessageRecorder;

// The fixture keeps each scenario small: one article, two suppliers, one prospect, one warehouse
// and two series. Propuesta builds a quote both as rows and as an object, while Pedida and Contar
// look at the rows alone, so a test can compare what an object holds with what the database holds.
class PedidoCompraTest : public MasterDbTest<> {
protected:
    // The inserts go through the base fixture, so its SetUp has to run before them.
    void SetUp() override {
        MasterDbTest::SetUp();
        // Both counters start at 1, which is why the first order and the first self-numbered quote
        // of this series are expected to be number 1. Changing these values breaks the numbers and
        // reference rows checked further down.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGPEDIDOCOMPRA, SIGPRESUPUESTOCOMPRA) VALUES (3, 'Tienda', 1, 1)");
        // Series 4 is inserted without counters. It serves as the source of a quote that an order
        // of series 3 has to refuse.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Otra')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P1', 'Harinas Sur', 'B1')");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P2', 'Aceites Norte', 'B2')");
        Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PP1', 'Quizá Frutas')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        // The cost price 2.5 differs from the price 4 of the quote lines and the 9 of the sales
        // line, so a wrong price on an order line shows up at once.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE, PROVEEDOR_) VALUES ('ART1', 'Harina', 2.5, 'P1')");
    }

    // Purchase quote 8/3/20 of supplier P1 with a stored line per quantity:
    // CANTIDAD 10, the ordered quantity given, PEDIDO 1 when all of it, the
    // line's price 4 and discount 10 %.
    std::unique_ptr<TPropuestaCompra> Propuesta(const std::vector<double> &pedidas, int serie = 3,
                                                const std::string &proveedor = "P1") {
        // Only the lines get rows: the header made here exists in memory, with no row in
        // ENTRADAALMACEN. The number is fixed at 20, so a test that builds a second quote in the
        // same series deletes the type 8 lines first.
        auto p = std::make_unique<TPropuestaCompra>();
        p->Serie->SetSerie(serie);
        p->SetNumero(20);
        p->Proveedor->SetCodigo(proveedor);
        p->Proveedor->SetNombre(proveedor == "P1" ? "Harinas Sur" : "Aceites Norte");
        // The quote carries a supplier and a prospect together, so the tests can check that the
        // order receives both.
        p->PosibleProveedor->SetCodigo("PP1");
        p->PosibleProveedor->NOMBRE = "Quizá Frutas";
        p->Almacen->SetCodigo("A1");
        p->SetPorDto(5);
        p->SetPortes(12);
        p->SetNumBultos(3);
        for (std::size_t i = 0; i < pedidas.size(); ++i) {
            // With CANTIDAD 10, an ordered quantity of 4 gives PEDIDO 0 and one of 10 gives 1. A
            // partly ordered line is told by its quantity, not by this flag.
            const int pedido = pedidas[i] >= 10 ? 1 : 0;
            // The row and the object below must hold the same values. Tests that need them to
            // differ change one side afterwards, as when another order's quantity is stored after
            // the quote was read.
            Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, "
                 "CANT_PEDIDA, PEDIDO, PRECIO, DTO) VALUES (8, " +
                 std::to_string(serie) + ", 20, " + std::to_string(i) + ", 'ART1', 'L" + std::to_string(i) +
                 "', 10, " + std::to_string(pedidas[i]) + ", " + std::to_string(pedido) + ", 4, 10)");
            auto l = std::make_unique<TLineaAlmacen>();
            // A plain pointer back to the quote. It stays valid when the unique_ptr is returned,
            // because the quote itself does not move.
            l->DocumentoCompra = p.get();
            l->Articulo.SetCodigo("ART1");
            l->SetConcepto("L" + std::to_string(i));
            l->SetCantidad(10);
            l->SetCantPedida(pedidas[i]);
            l->SetPedido(pedido);
            l->SetPrecio(4);
            l->SetDto(10);
            // This number and the one set next both equal the index used as NUM_LIN in the row, so
            // the object can be matched to its stored line.
            l->NUM_LIN = static_cast<int>(i);
            l->SetNumLinArt(static_cast<int>(i));
            p->Lineas.push_back(std::move(l));
        }
        // The state is worked out from the lines, so this has to follow the loop; before it, there
        // would be nothing to work from.
        p->SetEstadoPedido(p->CalcularEstadoPedido());
        return p;
    }

    // Reads the stored ordered quantity, not the member, for line numLin of the type 8 document
    // numbered 20, the number Propuesta gives its quotes.
    double Pedida(int serie, int numLin) {
        return Scalar("SELECT CANT_PEDIDA FROM LINEAENTRADA WHERE TIPO_=8 AND SERIE_=" + std::to_string(serie) +
                      " AND NUMERO_=20 AND NUM_LIN=" + std::to_string(numLin))
            .toDouble();
    }
    // Both arguments are pasted into the statement as they come, so donde has to be a complete SQL
    // condition; "1=1" counts the whole table.
    int Contar(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
};

// The type codes checked here, 9 for the order and 8 for the quote, are the TIPO_ values in the
// SQL of the other tests. Both documents share the line and header tables, so that code is what
// keeps them apart.
TEST_F(PedidoCompraTest, ConstructionAndCaptions) {
    TPedidoCompra pedido;
    EXPECT_EQ(pedido.GetTipo(), 9);
    EXPECT_FALSE(pedido.GetMueveStock());
    EXPECT_TRUE(pedido.GetEsPedido());
    EXPECT_FALSE(pedido.GetEsPresupuesto());
    pedido.Serie->SetSerie(1);
    pedido.SetNumero(12);
    // The caption pads the series to four digits and the number to seven: 1 and 12 become
    // 0001/0000012.
    EXPECT_EQ(pedido.GetDescripcion(), "Pedido de Compra : 0001/0000012");

    TPropuestaCompra propuesta;
    EXPECT_EQ(propuesta.GetTipo(), 8);
    EXPECT_FALSE(propuesta.GetMueveStock());
    EXPECT_FALSE(propuesta.GetEsPedido());
    EXPECT_TRUE(propuesta.GetEsPresupuesto());
    propuesta.Serie->SetSerie(1);
    propuesta.SetNumero(7);
    EXPECT_EQ(propuesta.GetDescripcion(), "Presupuesto de Compra : 0001/0000007");
}

// A fresh quote, a partly ordered one (the other order's quantity stored
// after the quote was read) and one whose lines are all ordered.
TEST_F(PedidoCompraTest, GenerarDocumentoTakesWhatIsPendingAndBooksIt) {
    // The fully ordered line goes last on purpose: the two lines taken then have the same index in
    // the order as in the quote, which the loop below relies on when it uses i for both.
    auto propuesta = Propuesta({0, 4, 10});
    // Another order took 2 more of the first line since the quote was read.
    Exec("UPDATE LINEAENTRADA SET CANT_PEDIDA = 2 WHERE TIPO_=8 AND NUM_LIN=0");
    // A date three days ahead with a time of day. The order is expected to take the day and drop
    // the time.
    propuesta->FECHARECEPCION = db::DateTime::now().addDays(3);
    TPedidoCompra pedido;
    db::Query q(*tr_);

    // An ASSERT, because the checks that follow read lines that exist only if the order was
    // filled.
    ASSERT_EQ(pedido.GenerarDocumento(propuesta.get(), q), 1);

    // The order still counts as new although it already has a number and its reference rows are
    // stored: taking the quote books the source, and saving the order itself is a separate step.
    EXPECT_TRUE(pedido.GetNuevo());
    EXPECT_EQ(pedido.Serie->SERIE_, 3);
    EXPECT_EQ(pedido.GetNumero(), 1);
    EXPECT_EQ(pedido.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(pedido.NOMPROVEEDOR, "Harinas Sur");
    EXPECT_EQ(pedido.PosibleProveedor->POSIBLEPROVEEDOR_, "PP1");
    EXPECT_EQ(pedido.Almacen->ALMACEN_, "A1");
    EXPECT_EQ(pedido.PORDTO, 5);
    EXPECT_EQ(pedido.PORTES, 12);
    EXPECT_EQ(pedido.NUMBULTOS, 3);
    // days() counts days with the time as a fraction, so trunc leaves midnight of the same day.
    EXPECT_EQ(pedido.FECHAPREVRECEPCION.days(), std::trunc(propuesta->FECHARECEPCION.days()));

    ASSERT_EQ(pedido.Lineas.size(), 2u);  // the fully ordered line stays out
    // The pending quantity comes from the stored row, not from the object: 10 less the 2 stored
    // meanwhile gives 8, where the member, still 0, would have given 10. The next line gives 10
    // less 4, which is 6.
    EXPECT_EQ(pedido.Lineas[0]->CANTIDAD, 8);
    EXPECT_EQ(pedido.Lineas[0]->CANT_PEDIDA, 8);
    EXPECT_EQ(pedido.Lineas[1]->CANTIDAD, 6);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pedido.Lineas[i]->NUM_LIN_ART, i);
        EXPECT_EQ(pedido.Lineas[i]->DocumentoCompra, &pedido);
        // Unlike a line bought from a sales order, a line taken from a quote is not linked in
        // memory to its source; the reference rows hold the relation.
        EXPECT_EQ(pedido.Lineas[i]->LineaEnlazada, nullptr);
        EXPECT_EQ(pedido.Lineas[i]->PRECIO, 4);
        // The quote line's member is what is now stored: all of it, ordered.
        EXPECT_EQ(propuesta->Lineas[i]->CANT_PEDIDA, 10);
        EXPECT_EQ(propuesta->Lineas[i]->PEDIDO, 1);
        EXPECT_EQ(Pedida(3, i), 10);
        // One row each way between the order line and its quote line.
        const std::string n = std::to_string(i);
        EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=9 AND SERIE_=3 AND NUMERO_=1 AND NUM_LIN=" + n +
                                                   " AND TIPO_REF=8 AND NUMERO_REF=20 AND NUM_LIN_REF=" + n),
                  1);
        EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=8 AND SERIE_=3 AND NUMERO_=20 AND NUM_LIN=" + n +
                                                   " AND TIPO_REF=9 AND NUMERO_REF=1 AND NUM_LIN_REF=" + n),
                  1);
    }
    // The line left out keeps its 10, and with the other two now complete the quote's state works
    // out as 1, fully ordered.
    EXPECT_EQ(Pedida(3, 2), 10);
    EXPECT_EQ(propuesta->CalcularEstadoPedido(), 1);
}

// Each refusal has to return 0 and leave the order, the quote's members and the stored quantities
// as they were.
TEST_F(PedidoCompraTest, GenerarDocumentoRefusesWhatItMayNotTake) {
    db::Query q(*tr_);
    {
        TPedidoCompra pedido;
        EXPECT_EQ(pedido.GenerarDocumento(nullptr, q), 0);
        EXPECT_TRUE(pedido.Lineas.empty());
    }
    {  // every line ordered: nothing taken, no header
        auto propuesta = Propuesta({10, 10});
        TPedidoCompra pedido;
        EXPECT_EQ(pedido.GenerarDocumento(propuesta.get(), q), 0);
        EXPECT_TRUE(pedido.Lineas.empty());
        // Number 0 shows that no number was assigned to an order that took nothing.
        EXPECT_EQ(pedido.GetNumero(), 0);
        // Clears the keys 8/3/20 so that the next quote can store its lines under them.
        Exec("DELETE FROM LINEAENTRADA WHERE TIPO_=8");
    }
    // Each case differs from the order in one thing, supplier or series, so a refusal can be put
    // down to that alone.
    struct Caso {
        const char *nombre;
        int serie;
        const char *proveedor;
    };
    for (const Caso c : {Caso{"another supplier", 3, "P2"}, Caso{"another series", 4, "P1"}}) {
        SCOPED_TRACE(c.nombre);
        auto propia = Propuesta({0});
        TPedidoCompra pedido;
        // The first quote gives the order its series 3 and supplier P1. Without it the order would
        // be empty and have nothing for the second quote to clash with.
        ASSERT_EQ(pedido.GenerarDocumento(propia.get(), q), 1);
        // In the other supplier's case the second quote has the same series, number and line as
        // this one, so the old rows have to go first. The order keeps its line in memory.
        Exec("DELETE FROM LINEAENTRADA WHERE TIPO_=8");
        auto ajena = Propuesta({0}, c.serie, c.proveedor);
        EXPECT_EQ(pedido.GenerarDocumento(ajena.get(), q), 0);
        EXPECT_EQ(pedido.Lineas.size(), 1u);
        // A refusal must not book anything: the member and the stored quantity are both still 0.
        EXPECT_EQ(ajena->Lineas[0]->CANT_PEDIDA, 0);
        EXPECT_EQ(Pedida(c.serie, 0), 0);
        // Lines and reference rows are both removed, so the next case does not meet what this one
        // stored.
        Exec("DELETE FROM LINEAENTRADA WHERE TIPO_=8");
        Exec("DELETE FROM REFERENCIASENTRADA");
    }
}

// The planned date is taken from the quote only while it lies ahead. A date already past leaves
// the order with no planned date, not with the one it had.
TEST_F(PedidoCompraTest, GenerarDocumentoPlannedDateFromTheQuote) {
    db::Query q(*tr_);
    const db::DateTime ahora = db::DateTime::now();
    // dias is the distance of the quote's date from now, and tomada tells whether the order should
    // take it.
    struct Caso {
        double dias;
        bool tomada;
    };
    for (const Caso c : {Caso{2, true}, Caso{-2, false}}) {
        SCOPED_TRACE(c.dias);
        auto propuesta = Propuesta({10});  // fully ordered: the date is set all the same
        propuesta->FECHARECEPCION = ahora.addDays(c.dias);
        TPedidoCompra pedido;
        // The order starts with a date of its own, so the past case can show that it is cleared to
        // 0 and not merely left alone.
        pedido.SetFechaPrevRecepcion(ahora);
        // The result is not checked: the quote has nothing left to take, and this test is about
        // the date.
        pedido.GenerarDocumento(propuesta.get(), q);
        EXPECT_EQ(pedido.FECHAPREVRECEPCION.days(), c.tomada ? std::trunc(propuesta->FECHARECEPCION.days()) : 0);
        Exec("DELETE FROM LINEAENTRADA");
    }
}

// This call takes one line in the quantity the caller gives, where GenerarDocumento works out what
// is pending for itself. It fills the header from the line's quote, so the line's DocumentoCompra
// must be set.
TEST_F(PedidoCompraTest, AgregarLineaPropuestaAddsOneLineWithItsQuantity) {
    auto propuesta = Propuesta({3, 0});
    db::Query q(*tr_);
    TPedidoCompra pedido;

    ASSERT_EQ(pedido.AgregarLineaPropuesta(propuesta->Lineas[0].get(), q, 5), 1);
    // A shorter header: no carriage, packages or payment method.
    EXPECT_EQ(pedido.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(pedido.PosibleProveedor->POSIBLEPROVEEDOR_, "PP1");
    EXPECT_EQ(pedido.PORDTO, 5);
    // The quote has carriage 12 and 3 packages. The 0 and 1 expected here show that those two were
    // not copied.
    EXPECT_EQ(pedido.PORTES, 0);
    EXPECT_EQ(pedido.NUMBULTOS, 1);
    EXPECT_EQ(pedido.GetNumero(), 1);
    ASSERT_EQ(pedido.Lineas.size(), 1u);
    const TLineaAlmacen &nueva = *pedido.Lineas[0];
    EXPECT_EQ(nueva.CANTIDAD, 5);
    EXPECT_EQ(nueva.CANT_PEDIDA, 5);
    EXPECT_DOUBLE_EQ(nueva.IMPDTO, 2);  // 10 % of 5 × 4
    // 3 + 5 = 8, in the member and in the row alike.
    EXPECT_EQ(propuesta->Lineas[0]->CANT_PEDIDA, 8);
    EXPECT_EQ(Pedida(3, 0), 8);
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=9 AND NUMERO_=1 AND NUM_LIN=0 AND TIPO_REF=8 AND NUM_LIN_REF=0"),
              1);
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=8 AND NUMERO_=20 AND NUM_LIN=0 AND TIPO_REF=9 AND NUM_LIN_REF=0"),
              1);

    // The second line joins it; an ordered line, no line, or a line of
    // another supplier's quote does not.
    EXPECT_EQ(pedido.AgregarLineaPropuesta(propuesta->Lineas[1].get(), q, 2), 1);
    EXPECT_EQ(pedido.Lineas[1]->NUM_LIN_ART, 1);
    // Only the member is marked as ordered, not the row, so the refusal below comes from the flag
    // in the object.
    propuesta->Lineas[1]->SetPedido(1);
    EXPECT_EQ(pedido.AgregarLineaPropuesta(propuesta->Lineas[1].get(), q, 2), 0);
    EXPECT_EQ(pedido.AgregarLineaPropuesta(nullptr, q, 2), 0);
    // The other supplier's quote reuses series 3 and number 20, so the lines of the first one are
    // removed before it is built.
    Exec("DELETE FROM LINEAENTRADA WHERE TIPO_=8");
    auto ajena = Propuesta({0}, 3, "P2");
    EXPECT_EQ(pedido.AgregarLineaPropuesta(ajena->Lineas[0].get(), q, 2), 0);
    EXPECT_EQ(pedido.Lineas.size(), 2u);
    // Here the stored line is the refused quote's, still with nothing ordered.
    EXPECT_EQ(Pedida(3, 0), 0);
}

// The order takes its series and warehouse from the sales order and its supplier from the article,
// so the line needs both its DocumentoVenta and the article's supplier set before the call.
TEST_F(PedidoCompraTest, AddLineaPedidoBuysASalesLineFromItsArticlesSupplier) {
    // A sales order is also type 9, but its lines live in LINEASALIDA. The type alone does not
    // tell a sale from a purchase, hence the ES and ES_REF columns checked below.
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, PRECIO) "
         "VALUES (9, 3, 5, 0, 'ART1', 7, 9)");
    TPedidoCliente venta;
    venta.Serie->SetSerie(3);
    venta.SetNumero(5);
    venta.Almacen->SetCodigo("A1");
    venta.Vendedor->SetVendedor("V1");
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->DocumentoVenta = &venta;
    linea->Articulo.SetCodigo("ART1");
    linea->Articulo.SetPrecioCoste(2.5);
    // Just the supplier's code is set here, so the name expected on the order later has to come
    // from the database.
    linea->Articulo.GetProveedor().SetCodigo("P1");
    linea->SetCantidad(7);
    linea->SetPrecio(9);
    // The discounts and the served flag are set so that the checks can show them reset: what was
    // agreed with the customer must not reach the purchase line.
    linea->SetDto(20);
    linea->DTO2 = 5;
    linea->SetServido(1);
    linea->NUM_LIN = 0;
    linea->SetNumLinArt(0);

    db::Query q(*tr_);
    db::Statement s(*tr_);
    TPedidoCompra pedido;
    // Buys 4 of the 7 units sold, so the quantity given and the quantity of the sales line can be
    // told apart.
    ASSERT_EQ(pedido.AddLineaPedido(linea.get(), q, s, 4), 1);

    EXPECT_EQ(pedido.Serie->SERIE_, 3);
    EXPECT_EQ(pedido.Proveedor->PROVEEDOR_, "P1");
    EXPECT_EQ(pedido.Proveedor->NOMBRE, "Harinas Sur");  // read
    EXPECT_EQ(pedido.NOMPROVEEDOR, "Harinas Sur");
    EXPECT_EQ(pedido.Almacen->ALMACEN_, "A1");
    EXPECT_EQ(pedido.GetNumero(), 1);
    ASSERT_EQ(pedido.Lineas.size(), 1u);
    const TLineaAlmacen &nueva = *pedido.Lineas[0];
    // The article's cost price, not the 9 charged to the customer.
    EXPECT_EQ(nueva.PRECIO, 2.5);
    EXPECT_EQ(nueva.CANTIDAD, 4);
    EXPECT_EQ(nueva.DTO, 0);
    EXPECT_EQ(nueva.DTO2, 0);
    EXPECT_EQ(nueva.SERVIDO, 0);
    // The new line belongs to the purchase order alone. If it kept the pointer to the sales order
    // it was made from, it would seem to belong to both documents.
    EXPECT_EQ(nueva.DocumentoVenta, nullptr);
    EXPECT_EQ(nueva.DocumentoCompra, &pedido);
    // The two lines point at each other. The order owns the new one through Lineas, while the
    // sales line stays with the caller.
    EXPECT_EQ(nueva.LineaEnlazada, linea.get());
    EXPECT_EQ(linea->LineaEnlazada, &nueva);
    // COMPRADO becomes 1 although 4 of the 7 units were bought; the quantity itself is kept in
    // CANT_COMPRADA.
    EXPECT_EQ(linea->COMPRADO, 1);
    EXPECT_EQ(Scalar("SELECT COMPRADO FROM LINEASALIDA WHERE TIPO_=9 AND NUMERO_=5").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT CANT_COMPRADA FROM LINEASALIDA WHERE TIPO_=9 AND NUMERO_=5").toDouble(), 4);
    // Each side stores its own row: the purchase line in REFERENCIASENTRADA with ES 'E' pointing
    // to 'S', and the sales line in REFERENCIASSALIDA the other way round. Both documents are type
    // 9, so swapping the letters would point to a different document.
    EXPECT_EQ(Contar("REFERENCIASENTRADA", "TIPO_=9 AND SERIE_=3 AND NUMERO_=1 AND NUM_LIN=0 AND ES='E' AND "
                                           "TIPO_REF=9 AND NUMERO_REF=5 AND NUM_LIN_REF=0 AND ES_REF='S'"),
              1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_=9 AND SERIE_=3 AND NUMERO_=5 AND NUM_LIN=0 AND ES='S' AND "
                                          "TIPO_REF=9 AND NUMERO_REF=1 AND NUM_LIN_REF=0 AND ES_REF='E'"),
              1);

    // A sales line whose article another supplier sells stays out.
    auto otra = std::make_unique<TLineaAlmacen>();
    otra->DocumentoVenta = &venta;
    // The order already belongs to P1, so an article supplied by P2 cannot join it.
    otra->Articulo.GetProveedor().SetCodigo("P2");
    otra->SetNumLinArt(1);
    EXPECT_EQ(pedido.AddLineaPedido(otra.get(), q, s, 1), 0);
    EXPECT_EQ(otra->COMPRADO, 0);
    EXPECT_EQ(pedido.AddLineaPedido(nullptr, q, s, 1), 0);
    EXPECT_EQ(pedido.Lineas.size(), 1u);
    // Counts the whole table: the row of the first purchase is still alone, so the refused calls
    // stored none.
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "1=1"), 1);
}

// Lines of 10 units with taxes included amounts of 110 each: nothing, half
// and all received.
TEST_F(PedidoCompraTest, GetImportePendienteByReceivedState) {
    // The amount of a line with taxes is 100 + 8 + 2 = 110.
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 3, 1, 0, 10, 0, 100, 8, 2)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 3, 1, 1, 10, 5, 100, 8, 2)");
    // Received 12 of 10: an excess counts as nothing pending. Taken as a negative amount, it would
    // lower the sum by 22.
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 3, 1, 2, 10, 12, 100, 8, 2)");
    // A line of order 3/2, which must stay out of the sum for order 3/1.
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 3, 2, 0, 10, 0, 100, 8, 2)");
    struct Caso {
        int estado;
        double esperado;
    };
    // In state 2 the lines give 110 for the one not received, 55 for the half received and 0 for
    // the last, 165 in all. State 0 expects 330 from the same rows, so the lines' received
    // quantities play no part there.
    for (const Caso c : {Caso{0, 330}, Caso{2, 110 + 55}, Caso{1, 0}}) {
        SCOPED_TRACE(c.estado);
        TPedidoCompra pedido;
        pedido.Serie->SetSerie(3);
        pedido.SetNumero(1);
        pedido.SetTotal(330);
        pedido.SetEstadoServido(c.estado);
        db::Query q(*tr_);
        EXPECT_DOUBLE_EQ(pedido.GetImportePendiente(q), c.esperado);
    }
}

// The delete must remove the order's own rows and the references that point to it from either end,
// without touching the quote or sales documents that have the same numbers.
TEST_F(PedidoCompraTest, EliminarTakesTheOrdersReferencesLinesAndRow) {
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (9, 3, 1)");
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (8, 3, 20)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_PEDIDA) VALUES (9, 3, 1, 0, 4, 0)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_PEDIDA) VALUES (8, 3, 20, 0, 4, 4)");
    const std::string campos =
        " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ES, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES_REF) VALUES ";
    // Held by the order, naming it, and the same keys on the sales side.
    for (const char *tabla : {"REFERENCIASENTRADA", "REFERENCIASSALIDA"}) {
        const std::string t = tabla;
        // Four rows per table: the order's reference to the quote, the quote's reference back, and
        // the same pair with 'S'. The last two differ from the first two in the side alone, so a
        // delete that ignored ES would take them too.
        Exec("INSERT INTO " + t + campos + "(9, 3, 1, 0, 'E', 8, 3, 20, 0, 'E')");
        Exec("INSERT INTO " + t + campos + "(8, 3, 20, 0, 'E', 9, 3, 1, 0, 'E')");
        Exec("INSERT INTO " + t + campos + "(9, 3, 1, 0, 'S', 8, 3, 20, 0, 'S')");
        Exec("INSERT INTO " + t + campos + "(8, 3, 20, 0, 'S', 9, 3, 1, 0, 'S')");
    }
    TPedidoCompra pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(1);
    // Marked as new beforehand, so that the false expected afterwards is seen to come from
    // Eliminar.
    pedido.SetNuevo(true);
    db::Statement s(*tr_);

    EXPECT_EQ(pedido.Eliminar(s), 1);

    EXPECT_FALSE(pedido.GetNuevo());
    for (const char *tabla : {"REFERENCIASENTRADA", "REFERENCIASSALIDA"}) {
        SCOPED_TRACE(tabla);
        // No purchase row is left in either table, whichever end the order was on, and the two
        // sales rows are still there.
        EXPECT_EQ(Contar(tabla, "ES='E' OR ES_REF='E'"), 0);
        EXPECT_EQ(Contar(tabla, "ES='S'"), 2);
    }
    EXPECT_EQ(Contar("LINEAENTRADA", "TIPO_=9"), 0);
    EXPECT_EQ(Contar("ENTRADAALMACEN", "TIPO_=9"), 0);
    // The quote it came from keeps its row, line and ordered quantity.
    EXPECT_EQ(Contar("ENTRADAALMACEN", "TIPO_=8"), 1);
    // Deleting the order does not give the quantity back: the quote line still has 4 ordered.
    EXPECT_EQ(Pedida(3, 0), 4);
}

// Reading back what the order's and the quote's own statements store.
TEST_F(PedidoCompraTest, ReadingTakesTheOwnColumns) {
    // The values differ from column to column, for example advance 5 against total advance 7, so a
    // value read from the wrong column does not pass unnoticed.
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, POSIBLEPROVEEDOR_, "
         "FECHAPREVRECEPCION, FECHAREALRECEPCION, ESTADOPEDIDO, SERVIDO, FINALIZADO, ANTICIPO, ANTICIPOTOTAL) "
         "VALUES (9, 3, 1, 'P1', 'A1', 'PP1', '2026-06-01', NULL, 3, 2, 'S', 5, 7)");
    // PEDIDO is stored as 0 while the lines below amount to 2, partly ordered. The quote is thus
    // the one that shows the state being worked out anew; the order's stored SERVIDO already
    // agrees with its lines.
    Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, POSIBLEPROVEEDOR_, "
         "FECHAVIGENCIA, FECHARECEPCION, ESTADOPROPUESTA, PEDIDO, FINALIZADO) "
         "VALUES (8, 3, 20, 'P1', 'A1', 'PP1', '2026-07-01', NULL, 4, 0, 'N')");
    // One line served or ordered, one not: the line load makes the order partly
    // served and the quote partly ordered, whatever their headers store.
    for (const char *linea : {"9, 3, 1, 0, 'ART1', 1, 1, 1, 0", "9, 3, 1, 1, 'ART1', 1, 0, 0, 0",
                              "8, 3, 20, 0, 'ART1', 1, 0, 0, 1", "8, 3, 20, 1, 'ART1', 1, 0, 0, 0"})
        Exec(std::string("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, SERVIDO, "
                         "CANT_SERVIDA, PEDIDO) VALUES (") + linea + ")");
    // Records the message boxes, so the test can also check that reading both documents raised
    // none.
    MessageRecorder cajas;
    db::Query q(*tr_);

    TPedidoCompra pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(1);
    ASSERT_EQ(pedido.Consultar(q), 1);
    EXPECT_EQ(pedido.FECHAPREVRECEPCION.toIso().substr(0, 10), "2026-06-01");
    // A NULL date is read as 0 days, the value that stands for no date.
    EXPECT_EQ(pedido.FECHAREALRECEPCION.days(), 0);
    EXPECT_EQ(pedido.ESTADOPEDIDO, 3);
    EXPECT_EQ(pedido.GetEstadoServido(), 2);
    EXPECT_EQ(pedido.PosibleProveedor->NOMBRE, "Quizá Frutas");  // the prospect read
    EXPECT_TRUE(pedido.FINALIZADO);
    EXPECT_EQ(pedido.ANTICIPOTOTAL, 7);

    TPropuestaCompra propuesta;
    propuesta.Serie->SetSerie(3);
    propuesta.SetNumero(20);
    ASSERT_EQ(propuesta.Consultar(q), 1);
    EXPECT_EQ(propuesta.FECHAVIGENCIA.toIso().substr(0, 10), "2026-07-01");
    EXPECT_EQ(propuesta.FECHARECEPCION.days(), 0);
    EXPECT_EQ(propuesta.ESTADOPROPUESTA, 4);
    EXPECT_EQ(propuesta.PosibleProveedor->NOMBRE, "Quizá Frutas");
    EXPECT_FALSE(propuesta.FINALIZADO);
    // 2, from one line ordered out of two, in place of the 0 in the header row.
    EXPECT_EQ(propuesta.GetEstadoPedido(), 2);
    EXPECT_TRUE(cajas.empty());

    // The header alone: the prospect's code (not read) and the states.
    TPedidoCompra cabecera;
    cabecera.Serie->SetSerie(3);
    cabecera.SetNumero(1);
    EXPECT_EQ(cabecera.ConsultarCabecera(q), 1);
    EXPECT_EQ(cabecera.PosibleProveedor->POSIBLEPROVEEDOR_, "PP1");
    // The name stays empty because the header query brings the prospect's code and does not look
    // up its row, unlike Consultar above.
    EXPECT_EQ(cabecera.PosibleProveedor->NOMBRE, "");
    EXPECT_EQ(cabecera.ESTADOPEDIDO, 3);
    TPropuestaCompra cabeceraPropuesta;
    cabeceraPropuesta.Serie->SetSerie(3);
    cabeceraPropuesta.SetNumero(20);
    EXPECT_EQ(cabeceraPropuesta.ConsultarCabecera(q), 1);
    EXPECT_EQ(cabeceraPropuesta.ESTADOPROPUESTA, 4);
    EXPECT_EQ(cabeceraPropuesta.PosibleProveedor->POSIBLEPROVEEDOR_, "PP1");
}

// ---- Saving ----------------------------------------------------------------------------

// An order of supplier P1 into warehouse A1 with a line of 10 units per
// received quantity given.
std::unique_ptr<TPedidoCompra> PedidoCon(const std::vector<double> &recibidas) {
    auto p = std::make_unique<TPedidoCompra>();
    p->Serie->SetSerie(3);
    p->Proveedor->SetCodigo("P1");
    p->Proveedor->SetNombre("Harinas Sur");
    p->Almacen->SetCodigo("A1");
    for (const double r : recibidas) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = p.get();
        l->Articulo.SetCodigo("ART1");
        l->SetCantidad(10);
        l->SetCantServida(r);
        // The flag follows the quantity: 0 received gives 0, 4 of 10 gives 2 and 10 gives 1. The
        // order's own received state is worked out from these lines on saving.
        l->SetServido(r == 0 ? 0 : r < 10 ? 2 : 1);
        p->Lineas.push_back(std::move(l));
    }
    return p;
}

// Inserting and updating treat the state differently: the insert stores the caller's, while the
// update stores 1 once something has been received.
TEST_F(PedidoCompraTest, SaveWritesTheOrdersOwnColumnsByReceivedState) {
    struct Caso {
        const char *nombre;
        std::vector<double> recibidas;
        int servido;
        bool conProspecto;
        int estadoGuardado;  // after the update, caller's state 3
        // The member after the update. It follows the stored state when all is received, but in
        // the partly received case the row says 1 and the object still says 3.
        int estadoMiembro;
    };
    const Caso casos[] = {
        {"nothing received, supplier's name", {0, 0}, 0, false, 3, 3},
        {"partly received, prospect's name", {0, 4}, 2, true, 1, 3},
        {"all received", {10, 10}, 1, false, 1, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        auto p = PedidoCon(c.recibidas);
        if (c.conProspecto) {
            p->PosibleProveedor->SetCodigo("PP1");
            p->PosibleProveedor->NOMBRE = "Quizá Frutas";
        }
        p->SetEstado(3);
        // A real reception date is given in all the cases, but it should be stored only where
        // something has been received.
        p->FECHAREALRECEPCION = db::DateTime::fromParts(2026, 5, 2);
        p->SetFechaPrevRecepcion(db::DateTime(0.4));  // no whole day: NULL
        p->SetFinalizado(true);
        db::Statement s(*tr_);
        ASSERT_EQ(p->Insertar(s), 1);
        EXPECT_FALSE(p->GetNuevo());
        const std::string donde = "TIPO_=9 AND SERIE_=3 AND NUMEROENTRADA_=" + std::to_string(p->GetNumero());
        // Reads one column of the order's row afresh at each call, so the same helper serves
        // before and after the update. Its parameter c hides the case of the same name.
        auto col = [&](const std::string &c) { return Scalar("SELECT " + c + " FROM ENTRADAALMACEN WHERE " + donde); };
        EXPECT_EQ(col("SERVIDO").toInt(), c.servido);
        EXPECT_EQ(col("ESTADOPEDIDO").toInt(), 3);  // the insert stores the caller's
        EXPECT_TRUE(col("FECHAPREVRECEPCION").isNull());
        EXPECT_EQ(col("FECHAREALRECEPCION").isNull(), c.servido == 0);
        // With a prospect set, its name goes into NOMPROVEEDOR in place of the supplier's.
        EXPECT_EQ(col("NOMPROVEEDOR").toString(), c.conProspecto ? "Quizá Frutas" : "Harinas Sur");
        EXPECT_EQ(col("POSIBLEPROVEEDOR_").toString(), c.conProspecto ? "PP1" : "");
        EXPECT_EQ(col("FINALIZADO").toString(), "S");

        // Empties the date behind the object's back, so that finding it afterwards proves the
        // update writes it and that it is not left over from the insert.
        Exec("UPDATE ENTRADAALMACEN SET FECHAREALRECEPCION = NULL WHERE " + donde);
        p->SetFechaPrevRecepcion(db::DateTime::fromParts(2026, 6, 9));
        ASSERT_EQ(p->Actualizar(s), 1);
        EXPECT_EQ(col("ESTADOPEDIDO").toInt(), c.estadoGuardado);
        EXPECT_EQ(p->ESTADOPEDIDO, c.estadoMiembro);
        EXPECT_EQ(col("FECHAREALRECEPCION").isNull(), c.servido == 0);
        EXPECT_EQ(col("FECHAPREVRECEPCION").toDateTime().toIso().substr(0, 10), "2026-06-09");
        // The note's update wrote the supplier's name; the order's rule has the last word.
        EXPECT_EQ(col("NOMPROVEEDOR").toString(), c.conProspecto ? "Quizá Frutas" : "Harinas Sur");
    }
}

// An update runs in steps, and a failure in an earlier one must stop the order's own columns from
// being written. Both refusals are checked against the state stored by the insert.
TEST_F(PedidoCompraTest, AFailedSaveWritesNothingOfTheOrder) {
    MessageRecorder cajas;
    db::Statement s(*tr_);
    auto p = PedidoCon({4});
    p->SetEstado(2);
    ASSERT_EQ(p->Insertar(s), 1);
    const std::string donde = "TIPO_=9 AND SERIE_=3 AND NUMEROENTRADA_=" + std::to_string(p->GetNumero());
    // Starts the count afresh, so the boxes counted below belong to the failing update.
    cajas.clear();

    // The note's update refuses an unknown warehouse (its own box): nothing
    // of the order is written.
    p->Almacen->SetCodigo("NO");
    // A state unlike the stored 2. Had the update gone through on this partly received order, the
    // row would hold 1, so finding 2 shows that it was not reached.
    p->SetEstado(7);
    p->PosibleProveedor->SetCodigo("PP1");
    EXPECT_EQ(p->Actualizar(s), 0);
    EXPECT_EQ(cajas.messages().size(), 1u);
    EXPECT_EQ(Scalar("SELECT ESTADOPEDIDO FROM ENTRADAALMACEN WHERE " + donde).toInt(), 2);  // as inserted
    EXPECT_EQ(Scalar("SELECT POSIBLEPROVEEDOR_ FROM ENTRADAALMACEN WHERE " + donde).toString(), "");
    // The object keeps what the caller put in it, so the save can be tried again once the cause is
    // put right.
    EXPECT_EQ(p->ESTADOPEDIDO, 7);

    // An advance above the total: the information box alone, nothing written.
    cajas.clear();
    // A known warehouse again, so the advance is the one reason left for refusing.
    p->Almacen->SetCodigo("A1");
    p->SetTotal(10);
    // One cent above the total of 10, the smallest excess.
    p->SetAnticipoTotal(10.01);
    EXPECT_EQ(p->Actualizar(s), 0);
    ASSERT_EQ(cajas.messages().size(), 1u);
    EXPECT_EQ(cajas.last().message, "El anticipo no puede superar el total del documento");
    EXPECT_EQ(Scalar("SELECT ESTADOPEDIDO FROM ENTRADAALMACEN WHERE " + donde).toInt(), 2);  // as inserted

    // The same rule on insert: the order stays new, and the one row of type 9 is that of the first
    // order.
    auto nuevo = PedidoCon({});
    nuevo->SetTotal(10);
    nuevo->SetAnticipoTotal(11);
    cajas.clear();
    EXPECT_EQ(nuevo->Insertar(s), 0);
    EXPECT_EQ(cajas.messages().size(), 1u);
    EXPECT_TRUE(nuevo->GetNuevo());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE TIPO_=9").toInt(), 1);
}

// The quote numbers itself from its counter; the ordered state comes from
// the lines and a fully ordered quote is stored as accepted.
TEST_F(PedidoCompraTest, QuoteSaveNumbersAndStoresItsState) {
    MessageRecorder cajas;
    db::Statement s(*tr_);
    // Builds an unsaved quote in state 5 with one line ordered and one not. A numero of 0 asks for
    // the next number of the counter; another value is kept.
    auto nueva = [&](int numero) {
        auto p = std::make_unique<TPropuestaCompra>();
        p->Serie->SetSerie(3);
        p->SetNumero(numero);
        p->Proveedor->SetCodigo("P1");
        p->Proveedor->SetNombre("Harinas Sur");
        p->Almacen->SetCodigo("A1");
        p->SetEstado(5);
        for (int pedido : {1, 0}) {
            auto l = std::make_unique<TLineaAlmacen>();
            l->DocumentoCompra = p.get();
            l->Articulo.SetCodigo("ART1");
            l->SetCantidad(10);
            l->SetPedido(pedido);
            p->Lineas.push_back(std::move(l));
        }
        return p;
    };
    auto primera = nueva(0);
    ASSERT_EQ(primera->Insertar(s), 1);
    EXPECT_EQ(primera->GetNumero(), 1);
    // Taking number 1 moves the counter on to 2.
    EXPECT_EQ(Scalar("SELECT SIGPRESUPUESTOCOMPRA FROM SERIE WHERE SERIE_=3").toInt(), 2);
    auto fija = nueva(40);
    ASSERT_EQ(fija->Insertar(s), 1);
    EXPECT_EQ(fija->GetNumero(), 40);
    // Puts the counter back on a number already in use. The next quote must pass over 1 and take
    // 2, without clashing with the stored one.
    Exec("UPDATE SERIE SET SIGPRESUPUESTOCOMPRA = 1 WHERE SERIE_ = 3");
    auto siguiente = nueva(0);
    ASSERT_EQ(siguiente->Insertar(s), 1);
    EXPECT_EQ(siguiente->GetNumero(), 2);  // 1 is stored

    auto col = [&](const std::string &c) {
        return Scalar("SELECT " + c + " FROM ENTRADAALMACEN WHERE TIPO_=8 AND SERIE_=3 AND NUMEROENTRADA_=1");
    };
    // One line of two is ordered, so the header stores 2, partly ordered.
    EXPECT_EQ(col("PEDIDO").toInt(), 2);
    EXPECT_EQ(col("ESTADOPROPUESTA").toInt(), 5);
    EXPECT_TRUE(col("FECHAVIGENCIA").isNull());
    EXPECT_TRUE(col("FECHARECEPCION").isNull());
    // Partly ordered: the state stays; fully ordered: accepted.
    ASSERT_EQ(primera->Actualizar(s), 1);
    EXPECT_EQ(col("ESTADOPROPUESTA").toInt(), 5);
    // Completes the second line in memory. The next update then stores PEDIDO 1 and replaces state
    // 5 with 1, in the row and in the member.
    primera->Lineas[1]->SetPedido(1);
    primera->PosibleProveedor->SetCodigo("PP1");
    primera->PosibleProveedor->NOMBRE = "Quizá Frutas";
    primera->FECHAVIGENCIA = db::DateTime::fromParts(2026, 8, 1);
    ASSERT_EQ(primera->Actualizar(s), 1);
    EXPECT_EQ(col("PEDIDO").toInt(), 1);
    EXPECT_EQ(col("ESTADOPROPUESTA").toInt(), 1);
    EXPECT_EQ(primera->ESTADOPROPUESTA, 1);
    EXPECT_EQ(col("NOMPROVEEDOR").toString(), "Quizá Frutas");
    EXPECT_FALSE(col("FECHAVIGENCIA").isNull());
    EXPECT_TRUE(cajas.empty());
}

// The two failures come out differently: an unknown warehouse throws, while an unknown supplier
// shows a box and returns 0.
TEST_F(PedidoCompraTest, QuoteSaveThatFailsWritesNothingOfTheQuote) {
    MessageRecorder cajas;
    db::Statement s(*tr_);
    TPropuestaCompra p;
    p.Serie->SetSerie(3);
    p.Proveedor->SetCodigo("P1");
    p.Almacen->SetCodigo("NO");
    EXPECT_THROW(p.Insertar(s), std::runtime_error);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE TIPO_=8").toInt(), 0);
    // The counter has not moved, so the failed quote used up no number.
    EXPECT_EQ(Scalar("SELECT SIGPRESUPUESTOCOMPRA FROM SERIE WHERE SERIE_=3").toInt(), 1);

    // The delivery note's insert refuses an unknown supplier (its box): the
    // quote's statement does not run.
    p.Almacen->SetCodigo("A1");
    p.Proveedor->SetCodigo("NADIE");
    EXPECT_EQ(p.Insertar(s), 0);
    EXPECT_EQ(cajas.messages().size(), 1u);
    // Counts rows with a quote state and not all the rows, because the check is about the quote's
    // own statement, which would have filled that column.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE TIPO_=8 AND ESTADOPROPUESTA IS NOT NULL").toInt(), 0);
}

// An order made from a quote, then the quote saved: its lines keep what was
// booked on them, and the same quantity cannot be ordered again.
TEST_F(PedidoCompraTest, SavingTheQuoteAfterAnOrderKeepsItsQuantities) {
    MessageRecorder cajas;
    db::Statement s(*tr_);
    // An empty list gives the header without line rows. With the number set to 0, Insertar numbers
    // the quote and stores the lines itself, so everything goes through the real save.
    auto propuesta = Propuesta({});
    propuesta->SetNumero(0);
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoCompra = propuesta.get();
        l->Articulo.SetCodigo("ART1");
        l->SetCantidad(10);
        l->SetCantPedida(i == 0 ? 4 : 0);
        propuesta->Lineas.push_back(std::move(l));
    }
    ASSERT_EQ(propuesta->Insertar(s), 1);
    db::Query q(*tr_);
    TPedidoCompra pedido;
    // Takes 6 of the first line, which had 4 ordered, and 10 of the second, and brings the quote's
    // members up to 10 each before it is saved.
    ASSERT_EQ(pedido.GenerarDocumento(propuesta.get(), q), 1);
    ASSERT_EQ(propuesta->Actualizar(s), 1);
    const std::string donde = "TIPO_=8 AND SERIE_=3 AND NUMERO_=" + std::to_string(propuesta->GetNumero());
    // 10 + 10. Saving the quote with the quantities it had before the order would give 4 + 0.
    EXPECT_EQ(Scalar("SELECT SUM(CANT_PEDIDA) FROM LINEAENTRADA WHERE " + donde).toDouble(), 20);
    // The lowest flag is 1, so both lines are marked as ordered.
    EXPECT_EQ(Scalar("SELECT MIN(PEDIDO) FROM LINEAENTRADA WHERE " + donde).toInt(), 1);
    EXPECT_EQ(Scalar("SELECT PEDIDO FROM ENTRADAALMACEN WHERE TIPO_=8 AND NUMEROENTRADA_=" +
                     std::to_string(propuesta->GetNumero()))
                  .toInt(),
              1);
    TPedidoCompra otro;
    // A second order from the same quote finds nothing pending, which is the double order this
    // test guards against.
    EXPECT_EQ(otro.GenerarDocumento(propuesta.get(), q), 0);
    EXPECT_TRUE(otro.Lineas.empty());
    EXPECT_TRUE(cajas.empty());
}

// What an order takes of a quote or of a sales line is stored at once, all
// of it or none: another terminal holding a source line, that deleted the
// source, or that ordered what was still to order of a quote (and
// committed) after this one read it, leaves every row as it was, the order
// and its source lines stand in memory as before (taken again, the
// quantities are booked once), and the user reads why in Spanish, naming the
// new order and the source (and the line gone or taken). The fixture's rows
// are committed, so the other terminal sees them.
class PedidoCompraRechazadoTest : public PedidoCompraTest {};

// Each case has a source document of its own, so what one terminal holds, deletes or orders in one
// case does not affect the next.
TEST_F(PedidoCompraRechazadoTest, ASourceLineHeldDeletedOrOrderedLeavesEveryRowAsItWas) {
    // Held: quotes of series 3 and 4 and sales order 3/5; deleted: quotes of
    // series 5 and 6 and sales order 3/6; ordered: quotes of series 7 and 8.
    for (int serie = 5; serie <= 8; ++serie)
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (" + std::to_string(serie) + ", 'Serie')");
    auto entera = Propuesta({0, 0});
    auto porLinea = Propuesta({0}, 4);
    auto enteraBorrada = Propuesta({0, 0}, 5);
    auto porLineaBorrada = Propuesta({0}, 6);
    auto enteraPedida = Propuesta({0, 4}, 7);
    auto porLineaPedida = Propuesta({0, 0}, 8);
    for (const char *numero : {"5", "6"})
        Exec(std::string("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, PRECIO) "
                         "VALUES (9, 3, ") +
             numero + ", 0, 'ART1', 7, 9)");
    // Comes after all the sources are stored. Until then the rows belong to this transaction
    // alone, and other connections could neither read nor change them.
    tr_->commit();
    // The sales lines as the user's screen holds them.
    TPedidoCliente ventas[2];
    // The lines point into ventas, so both are fixed arrays of the test and outlive the cases that
    // use them.
    TLineaAlmacen vendidas[2];
    for (int i = 0; i < 2; ++i) {
        ventas[i].Serie->SetSerie(3);
        ventas[i].SetNumero(5 + i);
        ventas[i].Almacen->SetCodigo("A1");
        vendidas[i].DocumentoVenta = &ventas[i];
        vendidas[i].Articulo.SetCodigo("ART1");
        vendidas[i].Articulo.GetProveedor().SetCodigo("P1");
        vendidas[i].SetCantidad(7);
        vendidas[i].NUM_LIN = 0;
        vendidas[i].SetNumLinArt(0);
    }
    // Makes the action that takes a whole quote. It uses a new order at each run and holds the
    // quote by reference; the state of the order and of the source lines is compared around the
    // call.
    const auto entero = [](TPropuestaCompra &p) -> testsupport::LeerYGuardar {
        return [&p](db::Query &q, db::Statement &) {
            TPedidoCompra pedido;
            testsupport::MemoriaDevuelta([&] { return MemoriaDeTomar(pedido, pedido.Lineas, p.Lineas); },
                                         [&] { pedido.GenerarDocumento(&p, q); });
        };
    };
    // The same for a single line, the first of the quote, in a quantity of 5.
    const auto unaLinea = [](TPropuestaCompra &p) -> testsupport::LeerYGuardar {
        return [&p](db::Query &q, db::Statement &) {
            TPedidoCompra pedido;
            testsupport::MemoriaDevuelta([&] { return MemoriaDeTomar(pedido, pedido.Lineas, p.Lineas); },
                                         [&] { pedido.AgregarLineaPropuesta(p.Lineas[0].get(), q, 5); });
        };
    };
    // The same for buying 4 units of a sales line. That line is passed as the one source line to
    // watch.
    const auto comprada = [](TLineaAlmacen &linea) -> testsupport::LeerYGuardar {
        return [&linea](db::Query &q, db::Statement &s) {
            TPedidoCompra pedido;
            testsupport::MemoriaDevuelta([&] { return MemoriaDeTomar(pedido, pedido.Lineas, {&linea}); },
                                         [&] { pedido.AddLineaPedido(&linea, q, s, 4); });
        };
    };
    const std::string ocupado = "otro terminal está cambiando ahora estos datos";
    const auto eliminada = [](const std::string &documento) {
        return "otro terminal ha eliminado la línea 1 del " + documento + ".";
    };
    // Each case fills either retenida or borrada and leaves the other empty: the first acts while
    // the order is being taken, the second has ended by then.
    struct Caso {
        const char *nombre;
        std::string retenida;  // held by the other terminal while the order takes it
        std::string borrada;   // deleted or ordered by the other terminal before
        std::string registro;
        testsupport::LeerYGuardar guardar;
        std::string motivo;
    };
    const std::string registro = "el nuevo pedido de compra";
    // In the first case the held line is the second of the quote, so the first may be booked
    // before the failure and has to be undone. In the last two the message follows the call:
    // taking the whole quote names the quote, and taking one line names the line.
    const Caso casos[] = {
        {"whole quote, its second line held", "UPDATE LINEAENTRADA SET PRECIO = 5 WHERE SERIE_ = 3 AND NUM_LIN = 1", "",
         registro, entero(*entera), ocupado},
        {"one quote line held", "UPDATE LINEAENTRADA SET PRECIO = 5 WHERE SERIE_ = 4", "", registro,
         unaLinea(*porLinea), ocupado},
        {"a sales line bought, held", "UPDATE LINEASALIDA SET PRECIO = 8 WHERE TIPO_ = 9 AND NUMERO_ = 5", "",
         registro, comprada(vendidas[0]), ocupado},
        {"whole quote deleted", "", "DELETE FROM LINEAENTRADA WHERE SERIE_ = 5", registro, entero(*enteraBorrada),
         eliminada("presupuesto de compra 5/20")},
        {"one quote line deleted", "", "DELETE FROM LINEAENTRADA WHERE SERIE_ = 6", registro,
         unaLinea(*porLineaBorrada), eliminada("presupuesto de compra 6/20")},
        {"a sales line bought, deleted", "", "DELETE FROM LINEASALIDA WHERE TIPO_ = 9 AND NUMERO_ = 6", registro,
         comprada(vendidas[1]), eliminada("pedido de venta 3/6")},
        // What an order of another terminal stores of the quote's lines.
        {"whole quote, the rest of it ordered", "",
         "UPDATE LINEAENTRADA SET CANT_PEDIDA = CANTIDAD WHERE TIPO_ = 8 AND SERIE_ = 7", registro,
         entero(*enteraPedida), "otro terminal ya ha pasado a pedido el presupuesto de compra 7/20."},
        {"one quote line, ordered", "",
         "UPDATE LINEAENTRADA SET CANT_PEDIDA = CANTIDAD WHERE TIPO_ = 8 AND SERIE_ = 8 AND NUM_LIN = 0", registro,
         unaLinea(*porLineaPedida), "otro terminal ya ha pasado a pedido la línea 1 del presupuesto de compra 8/20."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The other terminal's change is made in its own transaction and finished before the order
        // starts, while the objects in memory still show the source as it was read.
        if (!c.borrada.empty()) testsupport::OtraTerminal::Terminada(*db_, [&c](db::Transaction &tr) {
            db::Statement s(tr);
            s.sql().add(c.borrada);
            s.execute();
        });
        testsupport::Rechazo rechazo{c.retenida, c.guardar, c.registro, c.motivo};
        // True for the held cases, where the database itself reports the clash. For a line deleted
        // or already ordered it is false, since no lock is in the way and the order has to notice
        // the change in the rows.
        rechazo.delMotor = c.borrada.empty();
        EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
    }
}

}  // namespace
