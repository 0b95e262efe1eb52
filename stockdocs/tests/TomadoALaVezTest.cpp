// What a stock document takes that another terminal can take too, taken at
// two and three terminals at once, each on its own thread and connection: a
// note's stock applied or undone (alone, or after the note's save), a quote
// turned into an order (whole, or a line), an order served into a note, a
// sales line bought into a purchase order. One
// terminal keeps its save; every other is refused whole, in Spanish, naming
// the document it saved and what another terminal took first; the goods
// move once and one document is stored. Terminals that each take their own
// are never refused.
#include "catalogue/Almacen.h"
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"
#include "testsupport/ALaVez.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using testsupport::TestDatabase;

std::string N(int n) { return std::to_string(n); }
// Every source has a series of its own, so that the documents the terminals
// number never meet for a number.
int Serie(int n) { return 100 + n; }
std::string Doc(const char *clase, int n) { return std::string(clase) + " " + N(Serie(n)) + "/1"; }

double Valor(TestDatabase &base, const std::string &sql) { return base.scalar(sql).toDouble(); }

::testing::AssertionResult Igual(const char *que, double hallado, double esperado) {
    if (hallado == esperado) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << que << " is " << hallado << ", not " << esperado;
}

// Customer 21 and supplier P1, warehouse A1.
void Libros(TestDatabase &base) {
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas')");
    base.exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
}

// Source n's series and its article ARTn, 100 of it in A1.
void SerieYArticulo(TestDatabase &base, int n) {
    base.exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (" + N(Serie(n)) + ", 'Serie " + N(n) + "')");
    base.exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ART" + N(n) + "', 'Harina " + N(n) + "')");
    base.exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART" + N(n) + "', 'A1', 100)");
}

// Document 1 of source n's series, of the side and type, with `lineas`
// lines of `cantidad` units of ARTn, none served or ordered; a note with its
// stock applied or not.
void Documento(TestDatabase &base, int n, bool compra, int tipo, int lineas, double cantidad, bool stock = false) {
    SerieYArticulo(base, n);
    const std::string serie = N(Serie(n));
    if (compra)
        base.exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, NOMPROVEEDOR, ALMACEN_, "
                  "STOCK, SERVIDO) VALUES (" + N(tipo) + ", " + serie + ", 1, 'P1', 'Harinas', 'A1', '" +
                  (stock ? "S" : "N") + "', 0)");
    else
        base.exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, NOMCLI, ALMACEN_, STOCK, "
                  "SERVIDO) VALUES (" + N(tipo) + ", " + serie + ", 1, 21, 'Bar Sol', 'A1', '" + (stock ? "S" : "N") +
                  "', 0)");
    for (int l = 0; l < lineas; ++l)
        base.exec(std::string("INSERT INTO ") + (compra ? "LINEAENTRADA" : "LINEASALIDA") +
                  " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, ALMACEN_, CONCEPTO, CANTIDAD, CANT_SERVIDA, "
                  "CANT_PEDIDA, SERVIDO, PEDIDO, PRECIO, " + (compra ? "FACTORC" : "FACTORV") + ") VALUES (" +
                  N(tipo) + ", " + serie + ", 1, " + N(l) + ", 'ART" + N(n) + "', 'A1', 'Harina', " + N(cantidad) +
                  ", 0, 0, 0, 0, 4, 1)");
}

// Document 1 of source n's series read whole, as the user's screen holds it.
template <class T>
std::shared_ptr<T> Leido(db::Transaction &tr, int n) {
    auto d = std::make_shared<T>();
    d->Serie->SetSerie(Serie(n));
    d->SetNumero(1);
    db::Query q(tr);
    if (d->Consultar(q) != 1) throw std::runtime_error("document " + N(Serie(n)) + "/1 was not read");
    return d;
}

// ---- A note's stock ----------------------------------------------------------------------

enum class Paso { Aplicar, Deshacer, GuardarYAplicar };

template <class Nota>
testsupport::Toma Stock(const char *nombre, const char *clase, Paso paso) {
    constexpr bool compra = std::is_base_of_v<TEntradaAlmacen, Nota>;
    const bool aplicar = paso != Paso::Deshacer;
    // Goods out of the warehouse on a sale, in on a purchase.
    const double movido = (aplicar == compra ? 2.0 : -2.0);
    return {nombre,
            Libros,
            [=](TestDatabase &base, int n) { Documento(base, n, compra, 10, 1, 2, !aplicar); },
            [=](db::Transaction &tr, int t, int n) -> std::function<void()> {
                std::shared_ptr<Nota> nota = Leido<Nota>(tr, n);
                return [=, &tr] {
                    db::Statement s(tr);
                    if (paso == Paso::GuardarYAplicar) {
                        // The user's own change, saved before the goods go.
                        nota->SetObservaciones("Terminal " + N(t));
                        if (nota->Guardar(s) == 0) return;  // its box says why
                    }
                    if (aplicar)
                        nota->ActualizarStock(s);
                    else
                        nota->DeshacerStock(s);
                };
            },
            [=](int, int n) { return "el " + Doc(clase, n); },
            [=](int n) {
                return std::string("otro terminal ya ha ") + (aplicar ? "aplicado" : "deshecho") + " el stock del " +
                       Doc(clase, n) + ".";
            },
            [=](TestDatabase &base, int n) {
                const std::string serie = N(Serie(n));
                auto r = Igual("the article's stock",
                               Valor(base, "SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART" + N(n) + "'"),
                               100 + movido);
                if (!r) return r;
                const std::string flag = base.scalar(std::string("SELECT STOCK FROM ") +
                                                     (compra ? "ENTRADAALMACEN" : "SALIDAALMACEN") +
                                                     " WHERE TIPO_ = 10 AND SERIE_ = " + serie)
                                             .toString();
                if (flag != (aplicar ? "S" : "N"))
                    return ::testing::AssertionFailure() << "the note's STOCK is '" << flag << "'";
                return ::testing::AssertionSuccess();
            }};
}

// ---- A document filled from another -----------------------------------------------------

// Document 1 of class Origen and type `tipoOrigen` (`lineas` lines of 10)
// read, a new document of class Nuevo filled from it (`llenar`, which gives
// 1 when it took something) and saved. Taken once: one document of type
// `tipoNuevo` stored in the series, `cantidad` of it, and the source's
// `columna` (what it has ordered or served) adds up to the same.
struct Llenado {
    int tipoOrigen;
    int lineas;
    int tipoNuevo;
    const char *columna;
    double cantidad;
};

template <class Nuevo, class Origen>
testsupport::Toma Lleno(const char *nombre, const Llenado &ll,
                        const std::function<int(Nuevo &, Origen &, db::Query &, db::Statement &)> &llenar,
                        const std::string &registro, const std::function<std::string(int)> &motivo) {
    constexpr bool compra = std::is_base_of_v<TEntradaAlmacen, Origen>;
    return {nombre,
            Libros,
            [=](TestDatabase &base, int n) { Documento(base, n, compra, ll.tipoOrigen, ll.lineas, 10); },
            [=](db::Transaction &tr, int, int n) -> std::function<void()> {
                std::shared_ptr<Origen> origen = Leido<Origen>(tr, n);
                return [=, &tr] {
                    db::Query q(tr);
                    db::Statement s(tr);
                    Nuevo nuevo;
                    if (llenar(nuevo, *origen, q, s) != 1) throw std::runtime_error("nothing of the source was taken");
                    nuevo.Guardar(s);
                };
            },
            [=](int, int) { return registro; },
            [=](int n) { return motivo(n); },
            [=](TestDatabase &base, int n) {
                const std::string serie = N(Serie(n));
                const std::string lineas = compra ? "LINEAENTRADA" : "LINEASALIDA";
                const std::string cabeceras = compra ? "ENTRADAALMACEN" : "SALIDAALMACEN";
                const std::string nuevas = " WHERE TIPO_ = " + N(ll.tipoNuevo) + " AND SERIE_ = " + serie;
                auto r = Igual("the documents stored", Valor(base, "SELECT COUNT(*) FROM " + cabeceras + nuevas), 1);
                if (r) r = Igual("the quantity taken of the source",
                                 Valor(base, "SELECT SUM(" + std::string(ll.columna) + ") FROM " + lineas +
                                                 " WHERE TIPO_ = " + N(ll.tipoOrigen) + " AND SERIE_ = " + serie),
                                 ll.cantidad);
                if (r) r = Igual("the new document's quantity",
                                 Valor(base, "SELECT SUM(CANTIDAD) FROM " + lineas + nuevas), ll.cantidad);
                return r;
            }};
}

// Quote 1 of two lines turned into a new order, whole or its first line,
// which is saved. Nothing of the quote left to order names the quote; a
// line of it, the line.
template <class Pedido, class Presupuesto>
testsupport::Toma APedido(const char *nombre, bool entero) {
    constexpr bool compra = std::is_base_of_v<TEntradaAlmacen, Presupuesto>;
    const char *clase = compra ? "presupuesto de compra" : "presupuesto de venta";
    return Lleno<Pedido, Presupuesto>(
        nombre, {8, 2, 9, "CANT_PEDIDA", entero ? 20.0 : 10.0},
        [entero](Pedido &pedido, Presupuesto &presupuesto, db::Query &q, db::Statement &) {
            if (entero) return pedido.GenerarDocumento(&presupuesto, q);
            if constexpr (compra)
                return pedido.AgregarLineaPropuesta(presupuesto.Lineas[0].get(), q, 10);
            else
                return pedido.ServirLinea(presupuesto.Lineas[0].get(), q, 10);
        },
        compra ? "el nuevo pedido de compra" : "el nuevo pedido de venta",
        [=](int n) {
            return std::string("otro terminal ya ha pasado a pedido ") +
                   (entero ? "el " + Doc(clase, n) : "la línea 1 del " + Doc(clase, n)) + ".";
        });
}

// Order 1, one line of 10, served whole into a new note, which is saved.
template <class Nota, class Pedido>
testsupport::Toma Servido(const char *nombre) {
    constexpr bool compra = std::is_base_of_v<TEntradaAlmacen, Nota>;
    return Lleno<Nota, Pedido>(
        nombre, {9, 1, 10, "CANT_SERVIDA", 10},
        [](Nota &nota, Pedido &pedido, db::Query &q, db::Statement &s) {
            if constexpr (compra)
                return nota.ServirDocumento(&pedido, q, s);
            else
                return nota.ServirLinea(pedido.Lineas[0].get(), q, 10);
        },
        compra ? "el nuevo albarán de compra" : "el nuevo albarán de venta", [](int n) {
            return compra ? "otro terminal ya ha servido, en parte o del todo, la línea 1 del " +
                                Doc("pedido de compra", n) + "."
                          : "otro terminal ya ha servido la línea 1 del " + Doc("pedido de venta", n) + ".";
        });
}

// The sales order's first line bought whole from supplier P1, as the user
// picks the supplier of the article.
int Comprar(TPedidoCompra &compra, TPedidoCliente &pedido, db::Query &q, db::Statement &s) {
    TLineaAlmacen &linea = *pedido.Lineas[0];
    linea.Articulo.GetProveedor().SetCodigo("P1");
    return compra.AddLineaPedido(&linea, q, s, linea.CANTIDAD);
}

// Sales order 1, one line of 10, bought from supplier P1
// into a new purchase order, which is saved. Bought once: one purchase order
// of the 10 in the series, the sales line marked bought with them.
testsupport::Toma Comprado(const char *nombre) {
    return {nombre,
            Libros,
            [](TestDatabase &base, int n) { Documento(base, n, false, 9, 1, 10); },
            [](db::Transaction &tr, int, int n) -> std::function<void()> {
                std::shared_ptr<TPedidoCliente> pedido = Leido<TPedidoCliente>(tr, n);
                return [pedido, &tr] {
                    db::Query q(tr);
                    db::Statement s(tr);
                    TPedidoCompra compra;
                    if (Comprar(compra, *pedido, q, s) != 1)
                        throw std::runtime_error("the sales line was not taken");
                    compra.Guardar(s);
                };
            },
            [](int, int) { return std::string("el nuevo pedido de compra"); },
            [](int n) { return "otro terminal ya ha comprado la línea 1 del " + Doc("pedido de venta", n) + "."; },
            [](TestDatabase &base, int n) {
                const std::string serie = " WHERE TIPO_ = 9 AND SERIE_ = " + N(Serie(n));
                auto r = Igual("the purchase orders stored", Valor(base, "SELECT COUNT(*) FROM ENTRADAALMACEN" + serie),
                               1);
                if (r)
                    r = Igual("the quantity bought", Valor(base, "SELECT SUM(CANTIDAD) FROM LINEAENTRADA" + serie), 10);
                if (r) r = Igual("the sales line's bought quantity",
                                 Valor(base, "SELECT CANT_COMPRADA FROM LINEASALIDA" + serie), 10);
                if (r) r = Igual("the sales line's bought state",
                                 Valor(base, "SELECT COMPRADO FROM LINEASALIDA" + serie), 1);
                return r;
            }};
}

const std::vector<testsupport::Toma> &Tomas() {
    static const std::vector<testsupport::Toma> tomas = {
        Stock<TAlbaranVenta>("AlbaranVentaAplicaStock", "albarán de venta", Paso::Aplicar),
        Stock<TAlbaranVenta>("AlbaranVentaDeshaceStock", "albarán de venta", Paso::Deshacer),
        Stock<TAlbaranVenta>("AlbaranVentaGuardadoYAplicado", "albarán de venta", Paso::GuardarYAplicar),
        Stock<TAlbaranCompra>("AlbaranCompraAplicaStock", "albarán de compra", Paso::Aplicar),
        Stock<TAlbaranCompra>("AlbaranCompraDeshaceStock", "albarán de compra", Paso::Deshacer),
        Stock<TAlbaranCompra>("AlbaranCompraGuardadoYAplicado", "albarán de compra", Paso::GuardarYAplicar),
        APedido<TPedidoCliente, TPresupuesto>("PresupuestoVentaAPedido", true),
        APedido<TPedidoCliente, TPresupuesto>("LineaPresupuestoVentaAPedido", false),
        APedido<TPedidoCompra, TPropuestaCompra>("PresupuestoCompraAPedido", true),
        APedido<TPedidoCompra, TPropuestaCompra>("LineaPresupuestoCompraAPedido", false),
        Servido<TAlbaranVenta, TPedidoCliente>("PedidoVentaServido"),
        Servido<TAlbaranCompra, TPedidoCompra>("PedidoCompraServido"),
        Comprado("PedidoVentaComprado"),
    };
    return tomas;
}

ZEL_TOMAS_A_LA_VEZ(TomadoALaVez, Tomas(), 4, 2);

// ---- Moved by another terminal first ---------------------------------------------------------

// A note's stock another terminal applied (or undid) and committed after
// this one read the note, or is moving now. This terminal's move is refused
// whole naming the note; no goods move, and the note stands in memory as it
// was read (its stock flag, its lines' warehouses), so the user can read it
// again.
struct Movido {
    const char *nombre;
    bool compra;
    bool aplicar;
    bool terminado;  // the other terminal committed; else it holds the note
};

void PrintTo(const Movido &m, std::ostream *os) { *os << m.nombre; }

class StockMovidoPorOtra : public ::testing::TestWithParam<Movido> {};

template <class Nota>
void MoverTrasOtra(const Movido &m) {
    TestDatabase base;
    Libros(base);
    Documento(base, 1, m.compra, 10, 1, 2, !m.aplicar);
    std::shared_ptr<Nota> nota;
    {
        db::Transaction tr(base.db());
        nota = Leido<Nota>(tr, 1);
        tr.commit();
    }
    const auto mover = [&m](Nota &n, db::Statement &s) {
        if (m.aplicar)
            n.ActualizarStock(s);
        else
            n.DeshacerStock(s);
    };
    const auto otra = [&](db::Transaction &tr) {
        std::shared_ptr<Nota> suya = Leido<Nota>(tr, 1);
        db::Statement s(tr);
        mover(*suya, s);
    };
    std::optional<testsupport::OtraTerminal> moviendo;
    if (m.terminado)
        testsupport::OtraTerminal::Terminada(base, otra);
    else
        moviendo.emplace(base, otra);

    const std::string doc = Doc(m.compra ? "albarán de compra" : "albarán de venta", 1);
    testsupport::Rechazo r;
    r.registro = "el " + doc;
    r.motivo = m.terminado ? std::string("otro terminal ya ha ") + (m.aplicar ? "aplicado" : "deshecho") +
                                 " el stock del " + doc + "."
                           : "otro terminal está cambiando ahora estos datos";
    r.aviso = testsupport::Aviso::Lanzado;
    r.delMotor = !m.terminado;
    r.guardar = [&](db::Query &, db::Statement &s) {
        const auto memoria = [&] {
            std::string t = "stock " + N(nota->GetStockActualizado()) + " sincronizado " + N(nota->GetSincronizado());
            for (const auto &l : nota->Lineas)
                t += "; almacén «" + l->Almacen->GetCodigo() + "» enlazado " + N(l->Almacen->Articulo != nullptr);
            return t;
        };
        testsupport::MemoriaDevuelta(memoria, [&] { mover(*nota, s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(base, r));
}

TEST_P(StockMovidoPorOtra, TheMoveIsRefusedWholeAndMovesNothing) {
    const Movido &m = GetParam();
    if (m.compra)
        MoverTrasOtra<TAlbaranCompra>(m);
    else
        MoverTrasOtra<TAlbaranVenta>(m);
}

INSTANTIATE_TEST_SUITE_P(Casos, StockMovidoPorOtra,
                         ::testing::Values(Movido{"VentaAplicado", false, true, true},
                                           Movido{"VentaDeshecho", false, false, true},
                                           Movido{"VentaAplicandose", false, true, false},
                                           Movido{"CompraAplicado", true, true, true},
                                           Movido{"CompraDeshecho", true, false, true},
                                           Movido{"CompraAplicandose", true, true, false}),
                         [](const auto &info) { return std::string(info.param.nombre); });

// ---- Saved after another terminal took something of it ---------------------------------

// Document 1 of source 1's series, as the user's screen holds it once read
// before another terminal took something of it; its save, with a change of
// the user's.
template <class T>
std::function<int(db::Statement &)> LeidoYCambiado(db::Transaction &tr) {
    std::shared_ptr<T> d = Leido<T>(tr, 1);
    return [d](db::Statement &s) {
        d->SetObservaciones("Frágil");
        return d->Guardar(s);
    };
}

// The document source 1's series holds of the type, read by another terminal.
template <class T>
std::shared_ptr<T> DeOtra(db::Transaction &tr) {
    return Leido<T>(tr, 1);
}

// A document read before another terminal took something of it (applied
// its stock, served its order, turned its quote into an order, bought its
// lines, invoiced it) and committed, then saved by this terminal with a
// change of the user's: the save keeps what the other terminal stored, so
// the document is not open to be taken a second time, and the user's change
// is stored.
struct TrasOtra {
    const char *nombre;
    const char *tabla;  // the document's header table
    int tipo;
    std::function<void(TestDatabase &)> preparar;
    std::function<std::function<int(db::Statement &)>(db::Transaction &)> leer;
    std::function<void(db::Transaction &)> otra;
    // What the other terminal stored that must stay: a query and its value.
    std::vector<std::pair<std::string, double>> queda;
};

void PrintTo(const TrasOtra &t, std::ostream *os) { *os << t.nombre; }

class GuardadoTrasOtra : public ::testing::TestWithParam<TrasOtra> {};

TEST_P(GuardadoTrasOtra, TheSaveKeepsWhatTheOtherTerminalTook) {
    const TrasOtra &t = GetParam();
    TestDatabase base;
    Libros(base);
    t.preparar(base);
    std::function<int(db::Statement &)> guardar;
    {
        db::Transaction tr(base.db());
        guardar = t.leer(tr);
        tr.commit();
    }
    testsupport::OtraTerminal::Terminada(base, t.otra);
    {
        db::Transaction tr(base.db());
        db::Statement s(tr);
        EXPECT_EQ(guardar(s), 1);
        tr.commit();
    }
    for (const auto &[sql, valor] : t.queda) EXPECT_EQ(base.scalar(sql).toDouble(), valor) << sql;
    EXPECT_EQ(base.scalar(std::string("SELECT CAST(OBSERVACIONES AS VARCHAR(50)) FROM ") + t.tabla +
                          " WHERE TIPO_ = " + N(t.tipo))
                  .toString(),
              "Frágil");
}

// Document 1 of source 1's series: a note of 2 units with its stock not
// applied, an order of one line of 10, a quote of one line of 10.
void Nota(TestDatabase &base, bool compra) { Documento(base, 1, compra, 10, 1, 2); }
void Pedido(TestDatabase &base, bool compra) { Documento(base, 1, compra, 9, 1, 10); }
void Presupuesto(TestDatabase &base, bool compra) { Documento(base, 1, compra, 8, 1, 10); }

template <class Nota>
void AplicarStock(db::Transaction &tr) {
    db::Statement s(tr);
    DeOtra<Nota>(tr)->ActualizarStock(s);
}

// A new document of class Nuevo filled from `origen` (`llenar`, which
// asserts that it took something) and saved.
template <class Nuevo, class Origen, class Llenar>
void GuardarNuevo(Origen &origen, db::Transaction &tr, Llenar llenar) {
    db::Query q(tr);
    db::Statement s(tr);
    Nuevo nuevo;
    llenar(nuevo, origen, q, s);
    ASSERT_EQ(nuevo.Guardar(s), 1);
}

// The other terminal serves the order whole into a note of its own.
template <class Nota, class Pedido>
void ServirPedido(db::Transaction &tr) {
    GuardarNuevo<Nota>(*DeOtra<Pedido>(tr), tr, [](Nota &nota, Pedido &pedido, db::Query &q, db::Statement &s) {
        if constexpr (std::is_base_of_v<TEntradaAlmacen, Nota>)
            ASSERT_EQ(nota.ServirDocumento(&pedido, q, s), 1);
        else
            ASSERT_EQ(nota.ServirLinea(pedido.Lineas[0].get(), q, 10), 1);
    });
}

// The other terminal turns the quote into an order of its own.
template <class Pedido, class Presupuesto>
void PedirPresupuesto(db::Transaction &tr) {
    GuardarNuevo<Pedido>(*DeOtra<Presupuesto>(tr), tr,
                         [](Pedido &pedido, Presupuesto &presupuesto, db::Query &q, db::Statement &) {
                             ASSERT_EQ(pedido.GenerarDocumento(&presupuesto, q), 1);
                         });
}

// The other terminal buys the order's line from its article's supplier.
void ComprarLinea(db::Transaction &tr) {
    GuardarNuevo<TPedidoCompra>(*DeOtra<TPedidoCliente>(tr), tr,
                                [](TPedidoCompra &compra, TPedidoCliente &pedido, db::Query &q, db::Statement &s) {
                                    ASSERT_EQ(Comprar(compra, pedido, q, s), 1);
                                });
}

// `cantidad` of the sales order's line served into a new note, saved.
void ServirParte(TPedidoCliente &pedido, db::Transaction &tr, double cantidad) {
    GuardarNuevo<TAlbaranVenta>(pedido, tr, [cantidad](TAlbaranVenta &nota, TPedidoCliente &p, db::Query &q,
                                                       db::Statement &) {
        ASSERT_EQ(nota.ServirLinea(p.Lineas[0].get(), q, cantidad), 1);
    });
}

// `cantidad` of the quote's first line ordered in a new order, saved.
template <class Pedido, class Presupuesto>
void PedirParte(Presupuesto &presupuesto, db::Transaction &tr, double cantidad) {
    GuardarNuevo<Pedido>(presupuesto, tr, [cantidad](Pedido &pedido, Presupuesto &p, db::Query &q, db::Statement &) {
        if constexpr (std::is_base_of_v<TEntradaAlmacen, Pedido>)
            ASSERT_EQ(pedido.AgregarLineaPropuesta(p.Lineas[0].get(), q, cantidad), 1);
        else
            ASSERT_EQ(pedido.ServirLinea(p.Lineas[0].get(), q, cantidad), 1);
    });
}

// Document 1 as the user's screen holds it; its save takes 3 of its first
// line (`tomar`: served, ordered), then stores a change of the user's.
template <class T>
std::function<int(db::Statement &)> TomaTresYCambia(db::Transaction &tr,
                                                    void (*tomar)(T &, db::Transaction &, double)) {
    std::shared_ptr<T> d = Leido<T>(tr, 1);
    return [d, tomar](db::Statement &s) {
        tomar(*d, s.transaction(), 3);
        d->SetObservaciones("Frágil");
        return d->Guardar(s);
    };
}

std::string Donde(const char *tabla, int tipo, const char *columna) {
    return std::string("SELECT ") + columna + " FROM " + tabla + " WHERE TIPO_ = " + N(tipo);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, GuardadoTrasOtra,
    ::testing::Values(
        TrasOtra{"AlbaranVentaStockAplicado", "SALIDAALMACEN", 10, [](TestDatabase &b) { Nota(b, false); },
                 LeidoYCambiado<TAlbaranVenta>, AplicarStock<TAlbaranVenta>,
                 {{Donde("SALIDAALMACEN", 10, "IIF(STOCK = 'S', 1, 0)"), 1},
                  {"SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART1'", 98}}},
        TrasOtra{"AlbaranVentaStockNuloAplicado", "SALIDAALMACEN", 10,
                 [](TestDatabase &b) {
                     Nota(b, false);
                     b.exec("UPDATE SALIDAALMACEN SET STOCK = NULL WHERE TIPO_ = 10");
                 },
                 LeidoYCambiado<TAlbaranVenta>, AplicarStock<TAlbaranVenta>,
                 {{Donde("SALIDAALMACEN", 10, "IIF(STOCK = 'S', 1, 0)"), 1},
                  {"SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'ART1'", 98}}},
        TrasOtra{"AlbaranCompraStockAplicado", "ENTRADAALMACEN", 10, [](TestDatabase &b) { Nota(b, true); },
                 LeidoYCambiado<TAlbaranCompra>, AplicarStock<TAlbaranCompra>,
                 {{Donde("ENTRADAALMACEN", 10, "IIF(STOCK = 'S', 1, 0)"), 1}}},
        TrasOtra{"PedidoVentaServido", "SALIDAALMACEN", 9, [](TestDatabase &b) { Pedido(b, false); },
                 LeidoYCambiado<TPedidoCliente>, ServirPedido<TAlbaranVenta, TPedidoCliente>,
                 {{Donde("LINEASALIDA", 9, "CANT_SERVIDA"), 10},
                  {Donde("LINEASALIDA", 9, "SERVIDO"), 1},
                  {Donde("SALIDAALMACEN", 9, "SERVIDO"), 1}}},
        TrasOtra{"PedidoCompraServido", "ENTRADAALMACEN", 9, [](TestDatabase &b) { Pedido(b, true); },
                 LeidoYCambiado<TPedidoCompra>, ServirPedido<TAlbaranCompra, TPedidoCompra>,
                 {{Donde("LINEAENTRADA", 9, "CANT_SERVIDA"), 10},
                  {Donde("LINEAENTRADA", 9, "SERVIDO"), 1},
                  {Donde("ENTRADAALMACEN", 9, "SERVIDO"), 1}}},
        TrasOtra{"PresupuestoVentaAPedido", "SALIDAALMACEN", 8, [](TestDatabase &b) { Presupuesto(b, false); },
                 LeidoYCambiado<TPresupuesto>, PedirPresupuesto<TPedidoCliente, TPresupuesto>,
                 {{Donde("LINEASALIDA", 8, "CANT_PEDIDA"), 10}}},
        TrasOtra{"PresupuestoCompraAPedido", "ENTRADAALMACEN", 8, [](TestDatabase &b) { Presupuesto(b, true); },
                 LeidoYCambiado<TPropuestaCompra>, PedirPresupuesto<TPedidoCompra, TPropuestaCompra>,
                 {{Donde("LINEAENTRADA", 8, "CANT_PEDIDA"), 10}}},
        TrasOtra{"PedidoVentaComprado", "SALIDAALMACEN", 9, [](TestDatabase &b) { Pedido(b, false); },
                 LeidoYCambiado<TPedidoCliente>, ComprarLinea,
                 {{Donde("LINEASALIDA", 9, "COMPRADO"), 1},
                  {Donde("LINEASALIDA", 9, "CANT_COMPRADA"), 10},
                  {Donde("SALIDAALMACEN", 9, "COMPRADO"), 1}}},
        // Part of a line taken here after another terminal took part of it:
        // both parts count.
        TrasOtra{"PedidoVentaServidoEnParte", "SALIDAALMACEN", 9, [](TestDatabase &b) { Pedido(b, false); },
                 [](db::Transaction &tr) { return TomaTresYCambia<TPedidoCliente>(tr, ServirParte); },
                 [](db::Transaction &tr) { ServirParte(*DeOtra<TPedidoCliente>(tr), tr, 3); },
                 {{Donde("LINEASALIDA", 9, "CANT_SERVIDA"), 6}, {Donde("LINEASALIDA", 9, "SERVIDO"), 2}}},
        TrasOtra{"LineaPresupuestoVentaPedidaEnParte", "SALIDAALMACEN", 8,
                 [](TestDatabase &b) { Presupuesto(b, false); },
                 [](db::Transaction &tr) {
                     return TomaTresYCambia<TPresupuesto>(tr, PedirParte<TPedidoCliente, TPresupuesto>);
                 },
                 [](db::Transaction &tr) { PedirParte<TPedidoCliente>(*DeOtra<TPresupuesto>(tr), tr, 3); },
                 {{Donde("LINEASALIDA", 8, "CANT_PEDIDA"), 6}}},
        TrasOtra{"LineaPresupuestoCompraPedidaEnParte", "ENTRADAALMACEN", 8,
                 [](TestDatabase &b) { Presupuesto(b, true); },
                 [](db::Transaction &tr) {
                     return TomaTresYCambia<TPropuestaCompra>(tr, PedirParte<TPedidoCompra, TPropuestaCompra>);
                 },
                 [](db::Transaction &tr) { PedirParte<TPedidoCompra>(*DeOtra<TPropuestaCompra>(tr), tr, 3); },
                 {{Donde("LINEAENTRADA", 8, "CANT_PEDIDA"), 6}}}),
    [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
