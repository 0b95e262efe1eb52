// Serving order lines into a delivery note, renumbering a stored document,
// the line discount cascade, the rebates of a note's lines and the quotes a
// document refers to, on the real engine.
#include "catalogue/Almacen.h"
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "parties/PosibleCliente.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests build their SQL by joining strings, so integer keys pass through here first.
std::string N(int n) { return std::to_string(n); }

// Seeds the master rows that the tests share and builds orders that exist twice, as rows in the
// database and as objects in memory. A test serves or renumbers through the objects and then reads
// the rows back with Orden and Contar, so a result held only in memory does not pass. Type 9 is an
// order and type 10 a delivery note in the TIPO_ columns throughout.
class AlbaranVentaServirTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA) VALUES (3, 'Tienda', 5)");
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA) VALUES (4, 'Obra', 1)");
        // Codes 1 and 2 are occupied so that 3 is the first free customer code. The prospect tests
        // below count on exactly that number, so another customer added here could break them.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Uno')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (2, 'Dos')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, TFIDE_NUMERO_) VALUES (21, 'Bar Sol', 'F-21')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (22, 'Otro')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Caja')");
        // Note 5 of series 3 is taken: the first free one is 6.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (10, 3, 5, 21, 'A1')");
    }

    // An order of that series and customer with `lineas` stored lines of 10
    // units at 10 (discounts 10, 10, 0 and 50), 2 of them served.
    TPedidoCliente &Pedido(int serie, int numero, int cliente, int lineas = 2) {
        // The header row goes in before the lines. A customer of 0 stands for an order that names
        // only a prospect, and the row then stores 0 as well.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (9, " + N(serie) +
             ", " + N(numero) + ", " + N(cliente) + ", 'A1')");
        auto p = std::make_unique<TPedidoCliente>();
        p->Serie->SetSerie(serie);
        p->SetNumero(numero);
        p->Cliente.SetCodigo(cliente);
        p->Cliente.SetNombre(cliente ? "Bar Sol" : "");
        // The card number is given only to customer 21, matching the F-21 stored in its CLIENTE
        // row.
        if (cliente == 21) p->Cliente.TarjetaFidelizacion->TFIDE_NUMERO_ = "F-21";
        p->Almacen->SetCodigo("A1");
        p->Vendedor->SetVendedor("V1");
        p->SetPorDto(5);
        p->SetPortes(7.5);
        for (int i = 0; i < lineas; ++i) {
            // Quantity, price and discounts go into the row only, while the line object below gets
            // just its document, position and state. Whatever a served line shows of them must
            // therefore have been read from this row.
            Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_SERVIDA, PRECIO, "
                 "DTO, DTO2, DTO3, DTO4, SERVIDO) VALUES (9, " +
                 N(serie) + ", " + N(numero) + ", " + N(i) + ", 'A1', 10, 2, 10, 10, 10, 0, 50, 2)");
            auto l = std::make_unique<TLineaAlmacen>();
            // This is a raw pointer back to the owning order. It stays valid because the order
            // lives on the heap and only its unique_ptr moves into pedidos_.
            l->DocumentoVenta = p.get();
            l->SetNumLinArt(i);
            // State 2 goes with a partly served line, here 2 of 10 units. State 1 is the fully
            // served one, which a later test sets to have a line refused.
            l->SERVIDO = 2;
            p->Lineas.push_back(std::move(l));
        }
        pedidos_.push_back(std::move(p));
        return *pedidos_.back();
    }

    // Reads one column of one stored line. Despite the name it serves any document type: 9 reads
    // an order line and 10 a delivery note line.
    db::Value Orden(int tipo, int serie, int numero, int numLin, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM LINEASALIDA WHERE TIPO_=" + N(tipo) + " AND SERIE_=" + N(serie) +
                      " AND NUMERO_=" + N(numero) + " AND NUM_LIN=" + N(numLin));
    }
    // An empty condition counts the whole table, which the tests use to show that no extra row
    // appeared anywhere.
    int Contar(const std::string &tabla, const std::string &donde = "") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + (donde.empty() ? "" : " WHERE " + donde)).toInt();
    }

    // Owns the orders for the length of a test. Growing the vector moves the pointers and not the
    // orders, so references returned by earlier Pedido calls remain usable when a test creates
    // several.
    std::vector<std::unique_ptr<TPedidoCliente>> pedidos_;
};

TEST_F(AlbaranVentaServirTest, TheFirstLineInsertsTheHeaderAndBooksTheQuantityOnBothLines) {
    TPedidoCliente &pedido = Pedido(3, 40, 21);
    TAlbaranVenta nota;
    // The note starts without number, series or customer, so everything checked below has come
    // from the order during this one call. The return value 1 means that the line was taken.
    ASSERT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), *q_, 3), 1);

    // The header: from the order, numbered from the scan, the counter left alone.
    EXPECT_EQ(nota.GetNumero(), 6);
    EXPECT_EQ(Scalar("SELECT SIGALBARANVENTA FROM SERIE WHERE SERIE_ = 3").toInt(), 5);
    // The header is already stored, so the note is no longer new. It still counts as modified
    // because its line has not been written yet.
    EXPECT_FALSE(nota.GetNuevo());
    EXPECT_TRUE(nota.GetModificado());
    EXPECT_EQ(nota.Cliente.CLIENTE_, 21);
    EXPECT_EQ(nota.NOMCLI, "Bar Sol");
    EXPECT_EQ(nota.GetTarjetaFidelizacion(), "F-21");
    EXPECT_EQ(nota.Vendedor->VENDEDOR_, "V1");
    EXPECT_DOUBLE_EQ(nota.PORDTO, 5);
    EXPECT_DOUBLE_EQ(nota.PORTES, 7.5);
    EXPECT_EQ(Scalar("SELECT CLIENTE_ FROM SALIDAALMACEN WHERE TIPO_=10 AND SERIE_=3 AND NUMEROSALIDA_=6").toInt(), 21);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_=10"), 0);  // the new line waits for the next save

    // The new line serves 3 with its discounts; the order line's row has 2 + 3.
    ASSERT_EQ(nota.Lineas.size(), 1u);
    const TLineaAlmacen &nueva = *nota.Lineas[0];
    EXPECT_EQ(nueva.DocumentoVenta, &nota);
    EXPECT_EQ(nueva.NUM_LIN_ART, 0);
    EXPECT_DOUBLE_EQ(nueva.CANTIDAD, 3);
    EXPECT_DOUBLE_EQ(nueva.CANT_SERVIDA, 3);
    // The order's discounts are applied to the 3 units served and not to the 10 ordered. 3 x 10 =
    // 30, less 10% (3) leaves 27, less 10% (2.7) leaves 24.3, the third discount is 0, and 50% of
    // 24.3 is 12.15.
    EXPECT_NEAR(nueva.IMPDTO, 3, 1e-9);
    EXPECT_NEAR(nueva.IMPDTO2, 2.7, 1e-9);
    EXPECT_NEAR(nueva.IMPDTO4, 12.15, 1e-9);
    EXPECT_EQ(Orden(9, 3, 40, 0, "CANT_SERVIDA").toDouble(), 5);
    EXPECT_EQ(Orden(9, 3, 40, 0, "SERVIDO").toInt(), 2);
    EXPECT_EQ(Orden(9, 3, 40, 1, "CANT_SERVIDA").toDouble(), 2);
    // The link between the two lines lives in the REFERENCIASSALIDA rows only; neither object
    // points at the other afterwards.
    EXPECT_EQ(nueva.LineaEnlazada, nullptr);
    EXPECT_EQ(pedido.Lineas[0]->LineaEnlazada, nullptr);

    // Linked both ways, and the line's row lands where the references say.
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_=10 AND SERIE_=3 AND NUMERO_=6 AND NUM_LIN=0 AND TIPO_REF=9 AND "
                                          "SERIE_REF=3 AND NUMERO_REF=40 AND NUM_LIN_REF=0"),
              1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_=9 AND SERIE_=3 AND NUMERO_=40 AND NUM_LIN=0 AND TIPO_REF=10 AND "
                                          "SERIE_REF=3 AND NUMERO_REF=6 AND NUM_LIN_REF=0"),
              1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA"), 2);
    // Besides what its name says, this call writes the note's pending lines. Before it there was
    // no type 10 row in LINEASALIDA, and after it the line is stored under 10/3/6, position 0, the
    // key the references already use.
    nota.EliminarLineasBorradas(*s_);
    EXPECT_EQ(Orden(10, 3, 6, 0, "CANTIDAD").toDouble(), 3);
    EXPECT_EQ(Orden(10, 3, 6, 0, "CANT_SERVIDA").toDouble(), 3);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AlbaranVentaServirTest, FurtherLinesOnlyFromTheSameSeriesAndCustomer) {
    TPedidoCliente &propio = Pedido(3, 40, 21);
    TPedidoCliente &otroCliente = Pedido(3, 41, 22);
    TPedidoCliente &otraSerie = Pedido(4, 40, 21);
    TAlbaranVenta nota;
    // This first line fixes the note's series at 3 and its customer at 21, against which the cases
    // below are accepted or refused. It also raises the order row from 2 to 3 served.
    ASSERT_EQ(nota.ServirLinea(propio.Lineas[0].get(), *q_, 1), 1);
    // Only the object is marked as fully served. Its row still says 2 of 10, so the refusal below
    // rests on the state held in memory.
    propio.Lineas[1]->SERVIDO = 1;
    struct Caso {
        const char *nombre;
        TLineaAlmacen *linea;
        int resultado;
    };
    // Each refused case differs from the accepted one in a single respect: no line, customer 22,
    // series 4, or a line already complete. The result doubles as the number of lines added.
    const Caso casos[] = {
        {"sin línea", nullptr, 0},
        {"otro cliente", otroCliente.Lineas[0].get(), 0},
        {"otra serie", otraSerie.Lineas[0].get(), 0},
        {"servida del todo", propio.Lineas[1].get(), 0},
        {"mismo pedido", propio.Lineas[0].get(), 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::size_t antes = nota.Lineas.size();
        const int referencias = Contar("REFERENCIASSALIDA");
        EXPECT_EQ(nota.ServirLinea(c.linea, *q_, 2), c.resultado);
        EXPECT_EQ(nota.Lineas.size(), antes + c.resultado);
        // A served line adds two reference rows, one in each direction, so a refusal adds 2 x 0
        // and an acceptance 2 x 1.
        EXPECT_EQ(Contar("REFERENCIASSALIDA"), referencias + 2 * c.resultado);
    }
    // Refused lines booked nothing; the accepted one took the next position.
    EXPECT_EQ(Orden(9, 3, 41, 0, "CANT_SERVIDA").toDouble(), 2);
    EXPECT_EQ(Orden(9, 4, 40, 0, "CANT_SERVIDA").toDouble(), 2);
    EXPECT_EQ(Orden(9, 3, 40, 1, "CANT_SERVIDA").toDouble(), 2);
    // The 2 units stored by Pedido, 1 from the first call and 2 from the accepted case make 5.
    EXPECT_EQ(Orden(9, 3, 40, 0, "CANT_SERVIDA").toDouble(), 5);
    EXPECT_EQ(nota.Lineas[1]->NUM_LIN_ART, 1);
    EXPECT_EQ(Contar("REFERENCIASSALIDA", "TIPO_=10 AND NUMERO_=6 AND NUM_LIN=1 AND NUMERO_REF=40"), 1);
}

// The order's warehouse does not exist: the header is refused with its box,
// and the order line is neither booked nor linked.
TEST_F(AlbaranVentaServirTest, AHeaderThatCannotBeInsertedTakesNoLine) {
    TPedidoCliente &pedido = Pedido(3, 40, 21);
    // Only the order object gets the unknown code; its row keeps A1. The note's header is filled
    // from the object, which is why the check on the warehouse fails.
    pedido.Almacen->SetCodigo("ZZ");
    TAlbaranVenta nota;
    EXPECT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), *q_, 3), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Save - Albarán de Venta: \n\n¡El almacén indicado no existe!");
    EXPECT_TRUE(nota.Lineas.empty());
    EXPECT_EQ(Orden(9, 3, 40, 0, "CANT_SERVIDA").toDouble(), 2);
    EXPECT_EQ(Contar("REFERENCIASSALIDA"), 0);
    // The one delivery note counted is number 5 from SetUp, so no half-made header was left
    // behind.
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_=10"), 1);
}

TEST_F(AlbaranVentaServirTest, AnOrdersProspectBecomesTheNotesCustomer) {
    // Prospect 4 has no customer yet, while prospect 5 is already tied to customer 21. They take
    // the two ways the serving can go: create a customer, or reuse the linked one.
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, NIF) VALUES (4, 'Quizá SL', 'B44')");
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, CLIENTE_) VALUES (5, 'Ya cliente', 21)");
    struct Caso {
        const char *nombre;
        int posible;
        int cliente;           // the note's customer
        bool traspasado;       // a new customer was made
    };
    const Caso casos[] = {{"sin cliente: se crea el 3", 4, 3, true}, {"ya enlazado al 21", 5, 21, false}};
    int numero = 50;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        messages_.clear();
        const int clientes = Contar("CLIENTE");
        // Customer 0 leaves the prospect as the only party on the order. The number is raised
        // before use, so the two cases work on orders 51 and 52.
        TPedidoCliente &pedido = Pedido(3, ++numero, 0);
        pedido.PosibleCliente->SetCodigo(c.posible);
        // Loads the prospect's name and any customer link from its row, since SetCodigo above gave
        // only the code. Without a successful read the rest of the case would mean nothing.
        ASSERT_EQ(pedido.PosibleCliente->Consultar(*q_), 1);
        TAlbaranVenta nota;
        ASSERT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), *q_, 1), 1);
        EXPECT_EQ(nota.Cliente.CLIENTE_, c.cliente);
        EXPECT_EQ(Scalar("SELECT CLIENTE_ FROM SALIDAALMACEN WHERE TIPO_=10 AND NUMEROSALIDA_=" + N(nota.GetNumero()))
                      .toInt(),
                  c.cliente);
        // The link must also be stored on the prospect. For prospect 4 the new code 3 is written
        // back, so that later orders can find the customer; for prospect 5 the row keeps its 21.
        EXPECT_EQ(Scalar("SELECT CLIENTE_ FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_=" + N(c.posible)).toInt(),
                  c.cliente);
        if (c.traspasado) {
            EXPECT_EQ(Contar("CLIENTE"), clientes + 1);
            EXPECT_EQ(Scalar("SELECT NOMBRE FROM CLIENTE WHERE CLIENTE_=3").toString(), "Quizá SL");
            EXPECT_EQ(nota.Cliente.NOMBRE, "Quizá SL");
            // A transfer is announced once, with an information icon. Reusing an existing customer
            // is silent, as the other branch checks.
            ASSERT_EQ(messages_.messages().size(), 1u);
            EXPECT_EQ(messages_.last().message,
                      "El posible cliente Quizá SL\nha sido traspasado a la tabla clientes \ncon código '3'");
            EXPECT_EQ(messages_.last().caption, framework::applicationTitle());
            EXPECT_EQ(messages_.last().flags & mb::IconMask, mb::IconInformation);
        } else {
            EXPECT_EQ(Contar("CLIENTE"), clientes);
            EXPECT_TRUE(messages_.empty());
        }
        // The order still names no customer: a further line is accepted
        // through the prospect's customer.
        EXPECT_EQ(nota.ServirLinea(pedido.Lineas[1].get(), *q_, 1), 1);
        EXPECT_EQ(nota.Lineas.size(), 2u);
    }
}

// Another terminal has just taken the first free customer code: the
// customer cannot be stored, so nothing is served and the prospect stays
// unlinked.
TEST_F(AlbaranVentaServirTest, AProspectWhoseCustomerCannotBeStoredStopsTheServingAndStaysAsItWas) {
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, NIF) VALUES (4, 'Quizá SL', 'B44')");
    TPedidoCliente &pedido = Pedido(3, 51, 0);
    pedido.PosibleCliente->SetCodigo(4);
    ASSERT_EQ(pedido.PosibleCliente->Consultar(*q_), 1);
    const int clientes = Contar("CLIENTE");

    // A second connection is needed because a row inserted in the test's own transaction would be
    // seen when the free code is looked for. Here customer 3 is inserted but not committed, and it
    // collides with the code 3 that the prospect would get.
    auto otraConexion = db_->connectAgain();
    db::Transaction otroTerminal(*otraConexion);
    {
        db::Statement st(otroTerminal);
        st.sql().add("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (3, 'De otro terminal')");
        st.execute();
    }
    TAlbaranVenta nota;
    EXPECT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), *q_, 1), 0);
    // The rival row is released only after the serving attempt, since the key has to be held while
    // that runs. Rolling back also keeps it out of the customer count below.
    otroTerminal.rollback();

    // Only the insert's own box; no word of a transfer.
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message.find("traspasado"), std::string::npos);
    EXPECT_TRUE(Scalar("SELECT CLIENTE_ FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_=4").isNull());
    // The prospect object may hold no customer at all or one with code 0; both count as unlinked.
    // This checks the object, as the line before checks the row.
    EXPECT_EQ(pedido.PosibleCliente->Cliente ? pedido.PosibleCliente->Cliente->CLIENTE_ : 0, 0);
    EXPECT_EQ(Contar("CLIENTE"), clientes);
    // Again just note 5 from SetUp: the customer is settled before any header is stored, so its
    // failure leaves no note, line, booking or reference.
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_=10"), 1);
    EXPECT_TRUE(nota.Lineas.empty());
    EXPECT_EQ(Orden(9, 3, 51, 0, "CANT_SERVIDA").toDouble(), 2);
    EXPECT_EQ(Contar("REFERENCIASSALIDA"), 0);
}

// The order line is written again with what its row holds besides the
// served quantity: picture, bar code, labour and box factor stay.
TEST_F(AlbaranVentaServirTest, ServingALineKeepsTheRestOfTheOrderLinesRow) {
    TPedidoCliente &pedido = Pedido(3, 40, 21);
    // Raw bytes for the picture column. They are bound as a blob parameter below, because they
    // cannot be written into the SQL text like the other values.
    const db::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
    {
        db::Statement st(*tr_);
        // These columns are set in the row after the order object was built, so the object knows
        // nothing of them. Writing the line back from the object alone would blank them.
        st.sql().add("UPDATE LINEASALIDA SET LSIMG=:IMG, CODBARRAS='8412345678905', ES_MANO_OBRA='S', VENDEDOR_='V1', "
                     "FACTORV=2 WHERE TIPO_=9 AND NUMERO_=40 AND NUM_LIN=0");
        st.param("IMG").setBlob(jpeg);
        st.execute();
    }
    TAlbaranVenta nota;
    ASSERT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), *q_, 3), 1);
    EXPECT_EQ(Orden(9, 3, 40, 0, "CANT_SERVIDA").toDouble(), 5);
    EXPECT_EQ(Orden(9, 3, 40, 0, "LSIMG").toBytes(), jpeg);
    EXPECT_EQ(Orden(9, 3, 40, 0, "CODBARRAS").toString(), "8412345678905");
    EXPECT_EQ(Orden(9, 3, 40, 0, "ES_MANO_OBRA").toString(), "S");
    EXPECT_EQ(Orden(9, 3, 40, 0, "VENDEDOR_").toString(), "V1");
    EXPECT_EQ(Orden(9, 3, 40, 0, "FACTORV").toDouble(), 2);
    // The note's new line carries the picture too.
    nota.EliminarLineasBorradas(*s_);
    EXPECT_EQ(Orden(10, 3, 6, 0, "LSIMG").toBytes(), jpeg);
}

TEST_F(AlbaranVentaServirTest, DiscountCascade) {
    struct Caso {
        double precio, cantidad, dto, dto2, dto3, dto4;
        double imp, imp2, imp3, imp4;
    };
    // Each discount applies to what the earlier ones left. In the first case 100 gives 10, then
    // 10% of 90 is 9, 0% of 81 is 0, and 50% of 81 is 40.5. In the second the quantity is
    // negative: -6 gives -3, then 0, then 20% of -3 is -0.6, so the sign carries through. With no
    // discounts all four amounts are 0.
    const Caso casos[] = {{10, 10, 10, 10, 0, 50, 10, 9, 0, 40.5},
                          {3, -2, 50, 0, 20, 0, -3, 0, -0.6, 0},
                          {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}};
    TAlbaranVenta nota;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.precio * c.cantidad);
        TLineaAlmacen l;
        l.PRECIO = c.precio;
        l.CANTIDAD = c.cantidad;
        l.DTO = c.dto;
        l.DTO2 = c.dto2;
        l.DTO3 = c.dto3;
        l.DTO4 = c.dto4;
        // The line is handed over on its own, neither in the note's list nor linked to it; its
        // price, quantity and percentages are enough for the result.
        nota.CalcularDescuentosLinea(l);
        EXPECT_NEAR(l.IMPDTO, c.imp, 1e-12);
        EXPECT_NEAR(l.IMPDTO2, c.imp2, 1e-12);
        EXPECT_NEAR(l.IMPDTO3, c.imp3, 1e-12);
        EXPECT_NEAR(l.IMPDTO4, c.imp4, 1e-12);
    }
}

// ---- Renumbering --------------------------------------------------------------------

class AlbaranVentaRenumerarTest : public AlbaranVentaServirTest {
protected:
    // A stored document of that type with every row keyed by it or by its
    // line 0, and rows of a purchase document of the same key that must stay.
    void Documento(int tipo, int serie, int numero) {
        // The three key values in column order, ready to be pasted into a VALUES list. Each insert
        // below must therefore name type, series and number next to each other and in that order.
        const std::string k = N(tipo) + ", " + N(serie) + ", " + N(numero);
        // Gives each document its own due date code: 10/3/5 gets 1005 and 9/3/5 gets 905.
        const int vto = tipo * 100 + numero;
        // SetUp has already stored the header of note 5, and inserting it again would repeat its
        // key.
        if (tipo != 10 || numero != 5)
            Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (" + k +
                 ", 21, 'A1')");
        Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_) VALUES (" + k + ", 0, 'A1')");
        Exec("INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, PROPIEDAD_, VALOR_) VALUES (" + k +
             ", 0, 'COLOR', 'R')");
        Exec("INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, INFO_ADICIONAL) VALUES (" + k +
             ", 0, 'x')");
        // The same key is used once on the sales side (S) and once on the purchase side (E). Only
        // the S row belongs to the document, so a renumbering that ignored ES would drag the other
        // along.
        Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', " + k + ", 0)");
        Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', " + k + ", 0)");
        // Held by the line, naming the line from a sales and from a purchase
        // line, and a purchase line's link to the purchase document of that key.
        Exec("INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
             "NUM_LIN_REF, ES, ES_REF) VALUES (" + k + ", 0, 8, 1, 1, 0, 'S', 'S')");
        Exec("INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
             "NUM_LIN_REF, ES, ES_REF) VALUES (11, 1, 1, 0, " + k + ", 0, 'S', 'S')");
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
             "NUM_LIN_REF, ES, ES_REF) VALUES (9, 1, 1, 0, " + k + ", 0, 'E', 'S')");
        // Differs from the insert before it in ES_REF: this one points at a purchase document that
        // happens to have the same type, series and number, and has to stay where it is.
        Exec("INSERT INTO REFERENCIASENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
             "NUM_LIN_REF, ES, ES_REF) VALUES (9, 1, 2, 0, " + k + ", 0, 'E', 'E')");
        // An advance taken on it, one applied to it, and a purchase document's.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (" + N(vto) + ", 'A')");
        Exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, TIPO_, SERIE_, NUMEROSALIDA_) VALUES (" + N(vto) +
             ", 21, " + k + ")");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, TIPODOC_, SERIE_, NUMERODOC_) VALUES (" + N(vto) +
             ", 'S', " + k + ")");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, TIPO_REF, SERIE_REF, NUMDOC_REF) VALUES (" + N(vto) +
             ", 'S', " + k + ")");
        Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, ES, TIPODOC_, SERIE_, NUMERODOC_) VALUES (" + N(vto) +
             ", 'E', " + k + ")");
    }

    // The rows under each key of a document, by where they sit.
    static std::vector<std::pair<std::string, std::string>> Filas() {
        // Each entry pairs a table with a condition in which %t, %s and %n stand for type, series
        // and number. A table appears more than once when a document can be named there in several
        // ways, for instance as holder and as target of a reference.
        return {{"SALIDAALMACEN", "TIPO_=%t AND SERIE_=%s AND NUMEROSALIDA_=%n"},
                {"LINEASALIDA", "TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"VAL_PROP_LIN_SAL", "TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"FACE_AMP_LIN_FAC", "TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"INTST_DECLARACION", "ES='S' AND TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"REFERENCIASSALIDA", "TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"REFERENCIASSALIDA", "TIPO_REF=%t AND SERIE_REF=%s AND NUMERO_REF=%n"},
                {"REFERENCIASENTRADA", "ES_REF='S' AND TIPO_REF=%t AND SERIE_REF=%s AND NUMERO_REF=%n"},
                {"VTOANTICOBRO", "TIPO_=%t AND SERIE_=%s AND NUMEROSALIDA_=%n"},
                {"REFERENCIASVTO", "ES='S' AND TIPODOC_=%t AND SERIE_=%s AND NUMERODOC_=%n"},
                {"REFERENCIASVTO", "ES='S' AND TIPO_REF=%t AND SERIE_REF=%s AND NUMDOC_REF=%n"},
                // Rows of the purchase side under the same key stay.
                {"INTST_DECLARACION", "ES='E' AND TIPO_=%t AND SERIE_=%s AND NUMERO_=%n"},
                {"REFERENCIASENTRADA", "ES_REF='E' AND TIPO_REF=%t AND SERIE_REF=%s AND NUMERO_REF=%n"},
                {"REFERENCIASVTO", "ES='E' AND TIPODOC_=%t AND SERIE_=%s AND NUMERODOC_=%n"}};
    }
    // The first 11 entries of Filas are those that move with the document; the rest must stay. A
    // new entry has to go on the right side of that border, and this count must follow.
    static constexpr std::size_t kFilasDeVenta = 11;

    int ContarEn(const std::string &tabla, std::string donde, int tipo, int serie, int numero) {
        // The condition comes in by value, so filling in the markers leaves the caller's pattern
        // untouched. The inner loop ends because the digits put in never contain a marker.
        for (const auto &[marca, valor] : {std::pair<std::string, int>{"%t", tipo}, {"%s", serie}, {"%n", numero}})
            for (std::size_t p; (p = donde.find(marca)) != std::string::npos;) donde.replace(p, 2, N(valor));
        return Contar(tabla, donde);
    }
};

// A note and an order share series 3 and number 5: renumbering one moves it
// with every row of it, and nothing of the other.
TEST_F(AlbaranVentaRenumerarTest, OnlyTheDocumentOfItsOwnTypeMovesWithAllItsRows) {
    Documento(10, 3, 5);
    Documento(9, 3, 5);
    // Tracks where each document currently sits, by type. Both start at 3/5, and after the first
    // pass the order is at 4/9 while the note is still at 3/5.
    std::map<int, std::pair<int, int>> donde = {{9, {3, 5}}, {10, {3, 5}}};
    struct Caso {
        int tipo, serie, numero;
    };
    for (const Caso &c : {Caso{9, 4, 9}, Caso{10, 4, 12}}) {
        SCOPED_TRACE("tipo " + N(c.tipo));
        // An order is handled through a pointer to the delivery note class, so the same
        // renumbering code runs for both and the type has to come from the object itself.
        std::unique_ptr<TAlbaranVenta> doc;
        if (c.tipo == 9)
            doc = std::make_unique<TPedidoCliente>();
        else
            doc = std::make_unique<TAlbaranVenta>();
        doc->Serie->SetSerie(c.serie);
        doc->SetNumero(c.numero);
        doc->SetModificado(true);
        const auto [serieAnterior, numeroAnterior] = donde[c.tipo];
        // The object already carries the new key and the old one is passed in, so the call can
        // find the stored rows and move them. The flag set just before shows that a successful
        // move also clears the modified state.
        EXPECT_EQ(doc->ActualizarNumeracion(*s_, serieAnterior, numeroAnterior), 1);
        EXPECT_FALSE(doc->GetNuevo());
        EXPECT_FALSE(doc->GetModificado());
        EXPECT_TRUE(messages_.empty());
        const int otro = c.tipo == 9 ? 10 : 9;
        const auto filas = Filas();
        for (std::size_t i = 0; i < filas.size(); ++i) {
            const auto &[tabla, sitio] = filas[i];
            SCOPED_TRACE(tabla + " " + sitio);
            if (i < kFilasDeVenta) {
                EXPECT_EQ(ContarEn(tabla, sitio, c.tipo, c.serie, c.numero), 1);
                EXPECT_EQ(ContarEn(tabla, sitio, c.tipo, serieAnterior, numeroAnterior), 0);
                // The other document is looked up at its present place, which in the second pass
                // is 4/9 for the order and no longer 3/5.
                EXPECT_EQ(ContarEn(tabla, sitio, otro, donde[otro].first, donde[otro].second), 1);
            } else {
                EXPECT_EQ(ContarEn(tabla, sitio, c.tipo, c.serie, c.numero), 0);
                // The purchase rows are looked for at 3/5 in both passes, whatever has been
                // renumbered, since they are never to leave that key.
                EXPECT_EQ(ContarEn(tabla, sitio, c.tipo, 3, 5), 1);
                EXPECT_EQ(ContarEn(tabla, sitio, otro, 3, 5), 1);
            }
        }
        donde[c.tipo] = {c.serie, c.numero};
    }
}

TEST_F(AlbaranVentaRenumerarTest, AKeyAlreadyTakenIsShownAndGivesZero) {
    Documento(10, 3, 5);
    // Takes the key 3/7 that note 3/5 is about to be given, so that the header's update collides.
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 3, 7)");
    TAlbaranVenta nota;
    nota.Serie->SetSerie(3);
    nota.SetNumero(7);
    EXPECT_EQ(nota.ActualizarNumeracion(*s_, 3, 5), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    // Searching backwards from position 0 tests that the message starts with this text. What
    // follows the last colon is left open, and the whole message is printed if the check fails.
    EXPECT_EQ(messages_.last().message.rfind("UpdateNumeración - Albarán de Venta: \n\nNo se ha guardado el albarán de "
                                             "venta 3/7: ",
                                             0),
              0u)
        << messages_.last().message;
    // Nothing moved: the lines went back with the header's refusal.
    EXPECT_EQ(Contar("SALIDAALMACEN", "TIPO_=10 AND SERIE_=3 AND NUMEROSALIDA_=5"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_=10 AND SERIE_=3 AND NUMERO_=5"), 1);
    EXPECT_EQ(Contar("LINEASALIDA", "TIPO_=10 AND SERIE_=3 AND NUMERO_=7"), 0);
}

// ---- Rebates ------------------------------------------------------------------------

// The note of 4 March 2026 for customer 21 has moved its stock: line 0 sells
// 2 of article A1 (family F1, subfamily S1), line 1 an article no agreement
// covers, whose row holds an earlier rebate.
TEST_F(AlbaranVentaServirTest, RebatesRecordedAndClearedByTheLowestOpenAgreementOfTheDay) {
    Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, FECHA, STOCK) "
         "VALUES (10, 3, 8, 21, 'A1', '2026-03-04 10:00:00', 'S')");
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, FAMILIA_, SUBFAMILIA_, CANTIDAD, BASE) "
         "VALUES (10, 3, 8, 0, 'A1', 'F1', 'S1', 2, 100)");
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, RAPEL_GENERADO, "
         "RAPEL_CODIGO) VALUES (10, 3, 8, 1, 'A9', 1, 4.5, 99)");
    Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('F1', 'Bebidas')");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('S1', 'F1', 'Refrescos')");
    // Units agreements: (code, customer, what it covers, period, closed, money per unit).
    const char *acuerdos[] = {
        "1, 22, 'A1', NULL, NULL, '2026-01-01', '2026-12-31', 'N', 9",   // another customer
        "2, 21, NULL, NULL, 'S1', '2025-01-01', '2025-12-31', 'N', 8",  // another period
        "3, 21, 'A1', NULL, NULL, '2026-01-01', '2026-12-31', 'S', 7",  // closed
        "5, 21, NULL, 'F1', NULL, '2026-01-01', '2026-03-04', 'N', 0.5",  // ends on the note's day
        "7, 21, 'A1', NULL, NULL, '2026-01-01', '2026-12-31', 'N', 3",
    };
    for (const char *a : acuerdos) {
        const std::string fila(a);
        // Everything before the last comma is the RAPEL row, with type 1 added at the end. For the
        // fourth entry the bracket row below becomes 5, 1, 0, 0, 0.5: the code from before the
        // first comma and the money from after the last.
        Exec("INSERT INTO RAPEL (RAPEL_, CLIENTE_, ARTICULO_, FAMILIA_, SUBFAMILIA_, FECHAINI, FECHAFIN, CERRADO, "
             "TIPO_RAPEL) VALUES (" + fila.substr(0, fila.rfind(',')) + ", 1)");
        Exec("INSERT INTO RAPEL_TRAMO (RAPEL_, TRAMO_, UDS_INICIAL, UDS_FINAL, CUANTIA) VALUES (" +
             fila.substr(0, fila.find(',')) + ", 1, 0, 0, " + fila.substr(fila.rfind(',') + 1) + ")");
    }

    // Rebuilds the stored note 3/8 by hand, with the same key, date, customer and lines. The
    // rebates are worked out from this object and written to the rows inserted above.
    TAlbaranVenta nota;
    nota.Serie->SetSerie(3);
    nota.SetNumero(8);
    nota.SetFecha(db::DateTime::fromParts(2026, 3, 4, 10));
    nota.Cliente.SetCodigo(21);
    nota.Almacen->SetCodigo("A1");
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_unique<TLineaAlmacen>();
        l->DocumentoVenta = &nota;
        l->SetNumLinArt(i);
        l->CANTIDAD = i == 0 ? 2 : 1;
        l->Articulo.SetCodigo(i == 0 ? "A1" : "A9");
        nota.Lineas.push_back(std::move(l));
    }
    nota.Lineas[0]->Articulo.Familia->FAMILIA_ = "F1";
    nota.Lineas[0]->Articulo.SubFamilia->SUBFAMILIA_ = "S1";

    nota.ActualizarRapeles(*s_);
    // The loop gave the lines no warehouse, so this A1 has come from the note's header.
    EXPECT_EQ(nota.Lineas[0]->Almacen->GetCodigo(), "A1");
    EXPECT_EQ(nota.Lineas[0]->RAPEL_CODIGO, 5);
    EXPECT_DOUBLE_EQ(nota.Lineas[0]->RAPEL_GENERADO, 0.5 * 2);
    EXPECT_EQ(Orden(10, 3, 8, 0, "RAPEL_CODIGO").toInt(), 5);
    EXPECT_DOUBLE_EQ(Orden(10, 3, 8, 0, "RAPEL_GENERADO").toDouble(), 1);
    // The agreement was recomputed over the customer's notes: 2 units sold.
    EXPECT_DOUBLE_EQ(Scalar("SELECT CANTIDAD_VENDIDA FROM RAPEL WHERE RAPEL_=5").toDouble(), 2);
    EXPECT_EQ(Orden(10, 3, 8, 1, "RAPEL_CODIGO").toInt(), 99);  // no agreement: not written

    nota.DeshacerRapeles(*s_);
    EXPECT_EQ(nota.Lineas[0]->RAPEL_CODIGO, 0);
    EXPECT_TRUE(Orden(10, 3, 8, 0, "RAPEL_CODIGO").isNull());
    EXPECT_EQ(Orden(10, 3, 8, 0, "RAPEL_GENERADO").toDouble(), 0);
    EXPECT_EQ(Orden(10, 3, 8, 1, "RAPEL_CODIGO").toInt(), 99);
    EXPECT_DOUBLE_EQ(Orden(10, 3, 8, 1, "RAPEL_GENERADO").toDouble(), 4.5);
}

// ---- Quotes referred to and the type -------------------------------------------------

TEST_F(AlbaranVentaServirTest, TheQuotesTheLinesReferTo) {
    const char *refs[] = {"0, 8, 3, 2, 0", "1, 8, 3, 2, 1", "2, 8, 4, 7, 0", "3, 10, 3, 6, 0", "4, 9, 3, 1, 0"};
    for (const char *r : refs)
        Exec("INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
             "NUM_LIN_REF, ES, ES_REF) VALUES (9, 3, 40, " + std::string(r) + ", 'S', 'S')");
    TPedidoCliente pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(40);
    std::vector<std::unique_ptr<TPresupuesto>> lista;
    // The result counts the documents of any type, while the list takes only the quotes among
    // them: 3/2 once although two lines name it, and 4/7. No header is stored for either quote,
    // and they are listed all the same without a message.
    EXPECT_EQ(pedido.GetPresupuestosReferenciados(*s_, lista), 4);  // distinct documents named
    ASSERT_EQ(lista.size(), 2u);
    std::vector<std::pair<int, int>> claves;
    for (const auto &p : lista) {
        EXPECT_EQ(p->GetTipo(), 8);
        claves.emplace_back(p->Serie->SERIE_, p->GetNumero());
    }
    // Sorted first, so that the comparison does not depend on the order in which the quotes were
    // found.
    std::sort(claves.begin(), claves.end());
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(claves, (std::vector<std::pair<int, int>>{{3, 2}, {4, 7}}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AlbaranVentaServirTest, ADeliveryNoteStaysTypeTenOrdersAndQuotesDoNot) {
    TAlbaranVenta nota;
    // Setting another type on a delivery note has no effect and raises no error. An order does
    // accept the change, so code that handles both through the common base cannot count on SetTipo
    // having worked.
    nota.SetTipo(9);
    EXPECT_EQ(nota.GetTipo(), 10);
    TPedidoCliente pedido;
    EXPECT_EQ(pedido.GetTipo(), 9);
    pedido.SetTipo(8);
    EXPECT_EQ(pedido.GetTipo(), 8);
    TPresupuesto presupuesto;
    EXPECT_EQ(presupuesto.GetTipo(), 8);
}

}  // namespace
