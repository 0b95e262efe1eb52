// Filling a customer order from a sales quote, whole or line by line, and the
// amount an order still has to serve, on the real engine.
#include "catalogue/Almacen.h"
#include "framework/Serie.h"
#include "parties/PosibleCliente.h"
#include "parties/Vendedor.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string N(int n) { return std::to_string(n); }
std::string N(double n) { return std::to_string(n); }

class PedidoClienteGenerarTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (4, 'Obra')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (22, 'Otro')");
        Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (4, 'Quizá')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART1', 'Mesa')");
        // Order 1 of series 3 is taken: the first free one is 2.
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (9, 3, 1, 21, 'A1')");
    }

    // A stored quote 12 of series 3 for customer 21 (prospect 4), one line of
    // 10 units at 10 per entry of `pedidas` with that much already ordered
    // (its state as the line keeps it).
    TPresupuesto &Presupuesto(const std::vector<double> &pedidas, int serie = 3, int cliente = 21) {
        const int numero = 12 + static_cast<int>(presupuestos_.size());
        Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (8, " + N(serie) +
             ", " + N(numero) + ", " + N(cliente) + ", 'A1')");
        auto p = std::make_unique<TPresupuesto>();
        p->Serie->SetSerie(serie);
        p->SetNumero(numero);
        p->Cliente.SetCodigo(cliente);
        p->Cliente.SetNombre("Bar Sol");
        p->PosibleCliente->SetCodigo(4);
        p->Almacen->SetCodigo("A1");
        p->Vendedor->SetVendedor("V1");
        p->SetPorDto(5);
        p->SetPortes(7.5);
        p->SetNumBultos(3);
        p->FECHAENTREGA = db::DateTime::now().addDays(10);
        for (size_t i = 0; i < pedidas.size(); ++i) {
            const int estado = pedidas[i] == 0 ? 0 : pedidas[i] < 10 ? 2 : 1;
            Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA, PEDIDO, "
                 "PRECIO, DTO) VALUES (8, " +
                 N(serie) + ", " + N(numero) + ", " + N(static_cast<int>(i)) + ", 'ART1', 10, " + N(pedidas[i]) +
                 ", " + N(estado) + ", 10, 10)");
            auto l = std::make_unique<TLineaAlmacen>();
            l->DocumentoVenta = p.get();
            l->SetNumLinArt(static_cast<int>(i));
            l->Articulo.SetCodigo("ART1");
            l->SetCantidad(10);
            l->SetPrecio(10);
            l->SetDto(10);
            l->SetCantPedida(pedidas[i]);
            l->SetPedido(estado);
            p->Lineas.push_back(std::move(l));
        }
        presupuestos_.push_back(std::move(p));
        return *presupuestos_.back();
    }

    db::Value Linea(int tipo, int serie, int numero, int numLin, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM LINEASALIDA WHERE TIPO_=" + N(tipo) + " AND SERIE_=" + N(serie) +
                      " AND NUMERO_=" + N(numero) + " AND NUM_LIN=" + N(numLin));
    }
    // Both references between the order's line and the quote's line.
    int Enlaces(const TPedidoCliente &pedido, int numLin, const TPresupuesto &p, int numLinRef) {
        auto una = [&](int tipo, int serie, int numero, int lin, int tipoRef, int serieRef, int numeroRef, int linRef) {
            return Scalar("SELECT COUNT(*) FROM REFERENCIASSALIDA WHERE TIPO_=" + N(tipo) + " AND SERIE_=" + N(serie) +
                          " AND NUMERO_=" + N(numero) + " AND NUM_LIN=" + N(lin) + " AND TIPO_REF=" + N(tipoRef) +
                          " AND SERIE_REF=" + N(serieRef) + " AND NUMERO_REF=" + N(numeroRef) +
                          " AND NUM_LIN_REF=" + N(linRef))
                .toInt();
        };
        const int serie = pedido.Serie->SERIE_;
        return una(9, serie, pedido.GetNumero(), numLin, 8, p.Serie->SERIE_, p.GetNumero(), numLinRef) +
               una(8, p.Serie->SERIE_, p.GetNumero(), numLinRef, 9, serie, pedido.GetNumero(), numLin);
    }
    int Referencias() { return Scalar("SELECT COUNT(*) FROM REFERENCIASSALIDA").toInt(); }

    std::vector<std::unique_ptr<TPresupuesto>> presupuestos_;
};

TEST_F(PedidoClienteGenerarTest, AQuoteFillsAnEmptyOrderWithWhatItStillHasToOrder) {
    // Fresh, partly ordered and fully ordered lines.
    TPresupuesto &p = Presupuesto({0, 4, 10});
    TPedidoCliente pedido;
    ASSERT_EQ(pedido.GenerarDocumento(&p, *q_), 1);

    // The header from the quote, numbered after order 1.
    EXPECT_TRUE(pedido.GetNuevo());
    EXPECT_TRUE(pedido.GetModificado());
    EXPECT_EQ(pedido.GetTipo(), 9);
    EXPECT_EQ(pedido.Serie->SERIE_, 3);
    EXPECT_EQ(pedido.GetNumero(), 2);
    EXPECT_EQ(pedido.Cliente.CLIENTE_, 21);
    EXPECT_EQ(pedido.NOMCLI, "Bar Sol");
    EXPECT_EQ(pedido.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_EQ(pedido.Vendedor->VENDEDOR_, "V1");
    EXPECT_EQ(pedido.Almacen->GetCodigo(), "A1");
    EXPECT_DOUBLE_EQ(pedido.PORDTO, 5);
    EXPECT_DOUBLE_EQ(pedido.PORTES, 7.5);
    EXPECT_EQ(pedido.NUMBULTOS, 3);
    EXPECT_EQ(pedido.FECHAPREVENTREGA.days(), std::trunc(p.FECHAENTREGA.days()));

    // What was pending on the two open lines; the fully ordered one stays out.
    ASSERT_EQ(pedido.Lineas.size(), 2u);
    const double pendientes[] = {10, 6};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TLineaAlmacen &nueva = *pedido.Lineas[i];
        EXPECT_EQ(nueva.DocumentoVenta, &pedido);
        EXPECT_EQ(nueva.NUM_LIN_ART, i);
        EXPECT_DOUBLE_EQ(nueva.CANTIDAD, pendientes[i]);
        EXPECT_DOUBLE_EQ(nueva.CANT_PEDIDA, pendientes[i]);
        EXPECT_EQ(nueva.LineaEnlazada, nullptr);
        // The quote line: stored and in memory all 10 ordered, and marked so.
        EXPECT_EQ(Linea(8, 3, 12, i, "CANT_PEDIDA").toDouble(), 10);
        EXPECT_DOUBLE_EQ(p.Lineas[i]->CANT_PEDIDA, 10);
        EXPECT_EQ(p.Lineas[i]->PEDIDO, 1);
        EXPECT_EQ(p.Lineas[i]->LineaEnlazada, nullptr);
        EXPECT_EQ(Enlaces(pedido, i, p, i), 2);
    }
    EXPECT_EQ(Linea(8, 3, 12, 2, "CANT_PEDIDA").toDouble(), 10);
    EXPECT_EQ(Referencias(), 4);
    EXPECT_TRUE(messages_.empty());

    // Writing the quote's lines back keeps what is ordered: nothing can be
    // ordered twice.
    for (auto &l : p.Lineas) l->Actualizar(*s_);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Linea(8, 3, 12, i, "CANT_PEDIDA").toDouble(), 10);
        EXPECT_EQ(Linea(8, 3, 12, i, "PEDIDO").toInt(), 1);
    }
    TPedidoCliente otro;
    EXPECT_EQ(otro.GenerarDocumento(&p, *q_), 1);
    EXPECT_TRUE(otro.Lineas.empty());
}

// What the quote and the order give, and the planned date each time.
TEST_F(PedidoClienteGenerarTest, RefusedQuotesTakeNothingButThePlannedDate) {
    TPresupuesto &propio = Presupuesto({0});
    TPresupuesto &otroCliente = Presupuesto({0}, 3, 22);
    TPresupuesto &otraSerie = Presupuesto({0}, 4, 21);
    TPresupuesto &pedidoYa = Presupuesto({10});
    pedidoYa.SetEstadoPedido(1);
    const double futuro = std::trunc(propio.FECHAENTREGA.days());
    struct Caso {
        const char *nombre;
        TPresupuesto *presupuesto;
        db::DateTime entrega;
        double prevista;
    };
    const Caso casos[] = {
        {"otro cliente", &otroCliente, propio.FECHAENTREGA, futuro},
        {"otra serie", &otraSerie, propio.FECHAENTREGA, futuro},
        {"todo pedido", &pedidoYa, propio.FECHAENTREGA, futuro},
        {"entrega pasada", &pedidoYa, db::DateTime::now().addDays(-1), 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TPedidoCliente pedido;
        ASSERT_EQ(pedido.GenerarDocumento(&propio, *q_), 1);
        ASSERT_EQ(pedido.Lineas.size(), 1u);
        const int referencias = Referencias();
        pedido.SetFechaPrevEntrega(db::DateTime(5));
        c.presupuesto->FECHAENTREGA = c.entrega;
        EXPECT_EQ(pedido.GenerarDocumento(c.presupuesto, *q_), 0);
        EXPECT_EQ(pedido.Lineas.size(), 1u);
        EXPECT_EQ(Referencias(), referencias);
        EXPECT_EQ(Linea(8, c.presupuesto->Serie->SERIE_, c.presupuesto->GetNumero(), 0, "CANT_PEDIDA").toDouble(),
                  c.presupuesto == &pedidoYa ? 10 : 0);
        EXPECT_EQ(pedido.FECHAPREVENTREGA.days(), c.prevista);
        Exec("UPDATE LINEASALIDA SET CANT_PEDIDA = 0, PEDIDO = 0 WHERE TIPO_ = 8 AND NUMERO_ = 12");
        propio.Lineas[0]->SetPedido(0);
    }
    TPedidoCliente vacio;
    vacio.SetFechaPrevEntrega(db::DateTime(5));
    EXPECT_EQ(vacio.GenerarDocumento(nullptr, *q_), 0);
    EXPECT_EQ(vacio.FECHAPREVENTREGA.days(), 5);
}

TEST_F(PedidoClienteGenerarTest, ServirLineaTakesOneQuoteLineWithAQuantity) {
    TPresupuesto &p = Presupuesto({4, 0});
    TPedidoCliente pedido;
    ASSERT_EQ(pedido.ServirLinea(p.Lineas[0].get(), *q_, 3), 1);

    // The header from the quote, without what only a whole quote gives.
    EXPECT_TRUE(pedido.GetNuevo());
    EXPECT_EQ(pedido.Serie->SERIE_, 3);
    EXPECT_EQ(pedido.GetNumero(), 2);
    EXPECT_EQ(pedido.Cliente.CLIENTE_, 21);
    EXPECT_EQ(pedido.NOMCLI, "Bar Sol");
    EXPECT_EQ(pedido.PosibleCliente->POSIBLECLIENTE_, 4);
    EXPECT_DOUBLE_EQ(pedido.PORDTO, 5);
    EXPECT_DOUBLE_EQ(pedido.PORTES, 0);
    EXPECT_EQ(pedido.FECHAPREVENTREGA.days(), 0);

    ASSERT_EQ(pedido.Lineas.size(), 1u);
    const TLineaAlmacen &nueva = *pedido.Lineas[0];
    EXPECT_DOUBLE_EQ(nueva.CANTIDAD, 3);
    EXPECT_DOUBLE_EQ(nueva.CANT_PEDIDA, 3);
    EXPECT_NEAR(nueva.IMPDTO, 3, 1e-9);  // 10 % of 3 × 10
    EXPECT_DOUBLE_EQ(p.Lineas[0]->CANT_PEDIDA, 7);
    EXPECT_EQ(p.Lineas[0]->PEDIDO, 2);
    EXPECT_EQ(Linea(8, 3, 12, 0, "CANT_PEDIDA").toDouble(), 7);
    EXPECT_EQ(Enlaces(pedido, 0, p, 0), 2);

    // Refused: nothing added, nothing booked.
    TPresupuesto &otroCliente = Presupuesto({0}, 3, 22);
    p.Lineas[1]->SetPedido(1);
    struct Caso {
        const char *nombre;
        TLineaAlmacen *linea;
    };
    const Caso casos[] = {
        {"sin línea", nullptr},
        {"línea pedida", p.Lineas[1].get()},
        {"otro cliente", otroCliente.Lineas[0].get()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(pedido.ServirLinea(c.linea, *q_, 2), 0);
        EXPECT_EQ(pedido.Lineas.size(), 1u);
        EXPECT_EQ(Referencias(), 2);
    }
    EXPECT_EQ(Linea(8, 3, 12, 1, "CANT_PEDIDA").toDouble(), 0);
    EXPECT_EQ(Linea(8, 3, 13, 0, "CANT_PEDIDA").toDouble(), 0);

    // A second line of the same quote joins the order.
    p.Lineas[1]->SetPedido(0);
    ASSERT_EQ(pedido.ServirLinea(p.Lineas[1].get(), *q_, 10), 1);
    EXPECT_EQ(pedido.GetNumero(), 2);
    EXPECT_EQ(pedido.Lineas[1]->NUM_LIN_ART, 1);
    EXPECT_EQ(Linea(8, 3, 12, 1, "CANT_PEDIDA").toDouble(), 10);
    EXPECT_EQ(Enlaces(pedido, 1, p, 1), 2);
}

TEST_F(PedidoClienteGenerarTest, ThePendingAmountFollowsTheServedState) {
    // Order 30: 10 units 4 served (100 + 21 + 0), one all served, one served
    // beyond its quantity.
    const char *lineas[] = {"0, 10, 4, 100, 21, 0", "1, 10, 10, 50, 10, 1", "2, 5, 6, 40, 8, 0"};
    for (const char *l : lineas)
        Exec(std::string("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, "
                         "IMPORTETOTAL, IMPORTEIVA, IMPORTERECARGO) VALUES (9, 3, 30, ") +
             l + ")");
    struct Caso {
        int servido;
        double pendiente;
    };
    for (const Caso c : {Caso{0, 250}, Caso{1, 0}, Caso{2, 72.6}}) {
        SCOPED_TRACE(c.servido);
        TPedidoCliente pedido;
        pedido.Serie->SetSerie(3);
        pedido.SetNumero(30);
        pedido.SetTotal(250);
        pedido.SetEstadoServido(c.servido);
        EXPECT_NEAR(pedido.GetImportePendiente(*q_), c.pendiente, 1e-9);
    }
}

// What an order takes of a quote is stored at once, all of it or none:
// another terminal holding a quote line the order reaches after others,
// that deleted the quote, or that ordered what was still to order of it
// (and committed) after this one read it, leaves every row as it was, and
// the user reads why in Spanish, naming the new order and the quote (or the
// line gone or taken). The fixture's rows are committed, so the other
// terminal sees them.
class PedidoClienteGenerarRechazadoTest : public PedidoClienteGenerarTest {};

TEST_F(PedidoClienteGenerarRechazadoTest, AQuoteLineHeldDeletedOrOrderedLeavesTheQuoteAndItsLinksAsTheyWere) {
    TPresupuesto &entero = Presupuesto({0, 0});
    TPresupuesto &porLinea = Presupuesto({0});
    TPresupuesto &enteroBorrado = Presupuesto({0, 0});
    TPresupuesto &porLineaBorrado = Presupuesto({0});
    TPresupuesto &enteroPedido = Presupuesto({0, 4});
    TPresupuesto &unaLineaPedida = Presupuesto({0, 0});
    TPresupuesto &porLineaPedida = Presupuesto({0, 0});
    tr_->commit();
    // Refused: the order and the quote stand as before, so taking the quote
    // again books its quantities once.
    const auto todo = [](TPresupuesto &p) -> testsupport::LeerYGuardar {
        return [&p](db::Query &q, db::Statement &) {
            TPedidoCliente pedido;
            testsupport::MemoriaDevuelta([&] { return MemoriaDeTomar(pedido, pedido.Lineas, p.Lineas); },
                                         [&] { pedido.GenerarDocumento(&p, q); });
        };
    };
    const auto unaLinea = [](TPresupuesto &p) -> testsupport::LeerYGuardar {
        return [&p](db::Query &q, db::Statement &) {
            TPedidoCliente pedido;
            testsupport::MemoriaDevuelta([&] { return MemoriaDeTomar(pedido, pedido.Lineas, p.Lineas); },
                                         [&] { pedido.ServirLinea(p.Lineas[0].get(), q, 4); });
        };
    };
    const std::string ocupado = "otro terminal está cambiando ahora estos datos";
    const auto borrar = [](int numero) {
        return std::vector<std::string>{"DELETE FROM LINEASALIDA WHERE NUMERO_ = " + N(numero) + " AND TIPO_ = 8",
                                        "DELETE FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = " + N(numero) +
                                            " AND TIPO_ = 8"};
    };
    // What an order of another terminal stores of the quote's lines.
    const auto pedir = [](int numero, const std::string &lineas) {
        return std::vector<std::string>{"UPDATE LINEASALIDA SET CANT_PEDIDA = CANTIDAD WHERE TIPO_ = 8 AND NUMERO_ = " +
                                        N(numero) + " AND NUM_LIN IN (" + lineas + ")"};
    };
    struct Caso {
        const char *nombre;
        std::string retenida;          // held by the other terminal while the order takes it
        std::vector<std::string> otro;  // what the other terminal did and committed before
        testsupport::LeerYGuardar guardar;
        std::string motivo;
    };
    const Caso casos[] = {
        {"whole quote, its second line held",
         "UPDATE LINEASALIDA SET PRECIO = 11 WHERE TIPO_ = 8 AND NUMERO_ = 12 AND NUM_LIN = 1", {}, todo(entero),
         ocupado},
        {"one line held", "UPDATE LINEASALIDA SET PRECIO = 11 WHERE TIPO_ = 8 AND NUMERO_ = 13", {}, unaLinea(porLinea),
         ocupado},
        {"whole quote deleted", "", borrar(14), todo(enteroBorrado),
         "otro terminal ha eliminado la línea 1 del presupuesto de venta 3/14."},
        {"one line, its quote deleted", "", borrar(15), unaLinea(porLineaBorrado),
         "otro terminal ha eliminado la línea 1 del presupuesto de venta 3/15."},
        {"whole quote, the rest of it ordered", "", pedir(16, "0, 1"), todo(enteroPedido),
         "otro terminal ya ha pasado a pedido el presupuesto de venta 3/16."},
        {"whole quote, one line of it ordered", "", pedir(17, "1"), todo(unaLineaPedida),
         "otro terminal ya ha pasado a pedido la línea 2 del presupuesto de venta 3/17."},
        {"one line, ordered", "", pedir(18, "0"), unaLinea(porLineaPedida),
         "otro terminal ya ha pasado a pedido la línea 1 del presupuesto de venta 3/18."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (!c.otro.empty()) testsupport::OtraTerminal::Terminada(*db_, [&c](db::Transaction &tr) {
            for (const std::string &sql : c.otro) {
                db::Statement s(tr);
                s.sql().add(sql);
                s.execute();
            }
        });
        testsupport::Rechazo rechazo{c.retenida, c.guardar, "el nuevo pedido de venta", c.motivo};
        rechazo.delMotor = c.otro.empty();
        EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
    }
}

}  // namespace
