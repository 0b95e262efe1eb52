// Serving an order stores at once what the next save of the order and of
// its note would store: the note's line fully served, the order's lines and
// header as served (in part or in full) and under way, so that another
// terminal's list of orders to serve reads them as they are. Both sides: a
// customer order served line by line into a sales note, a purchase order
// taken over whole into a purchase note. Afterwards the note and the order,
// each read by a fresh object and saved unchanged, leave every row as it was.
#include "db/Error.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "testsupport/MessageRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One side: its tables and key column, how its order is served, and a fresh
// note and order of that side holding only their keys.
struct Lado {
    const char *nombre;
    const char *cabecera;  // SALIDAALMACEN / ENTRADAALMACEN
    const char *numero;    // its number column
    const char *lineas;    // LINEASALIDA / LINEAENTRADA
    // Reads order 40, serves it into a new note, saves the note: the note's number.
    std::function<int(db::Query &, db::Statement &)> servir;
    std::function<std::unique_ptr<TDocumento>()> nota;
    std::function<std::unique_ptr<TDocumento>()> pedido;
    int servidoPedido;  // the order's state once served: 2 in part, 1 in full
    // A note's ActualizarServido over order 40 as a fresh object.
    std::function<int(db::Statement &)> actualizarServido;
};

void PrintTo(const Lado &l, std::ostream *os) { *os << l.nombre; }

// The books every case starts from, in the transaction: customer order 40
// and purchase order 40 of series 3, as this program's save leaves them.
void Libros(db::Transaction &tr) {
    const auto exec = [&](const std::string &sql) {
        db::Statement st(tr);
        st.sql().add(sql);
        st.execute();
        st.close();
    };
    exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGALBARANVENTA, SIGALBARANCOMPRA) VALUES (3, 'Tienda', 5, 5)");
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (21, 'Bar Sol', 'B21')");
    exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF) VALUES ('P1', 'Harinas', 'A11')");
    exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
    exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (3, 'Contado')");
    exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 21, 5.2)");
    exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_) VALUES ('ART1', 'Harina', 'UD', 2, "
         "2)");
    exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ART1', 'A1', 100)");
    // Customer order 40: two lines of 10, nothing served yet; its state
    // and delivery dates as an older terminal left them (NULL).
    exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA, CLIENTE_, NOMCLI, ALMACEN_, FORMAPAGO_, "
         "SERVIDO, ESTADOPEDIDO) VALUES (9, 3, 40, '2026-03-02 10:15:00', 21, 'Bar Sol', 'A1', 3, 0, NULL)");
    // Purchase order 40: its first line received by an earlier note, the
    // second one 4 of 10.
    exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, FECHA, PROVEEDOR_, NOMPROVEEDOR, ALMACEN_, "
         "FORMAPAGO_, SERVIDO, ESTADOPEDIDO) VALUES (9, 3, 40, '2026-03-02 10:15:00', 'P1', 'Harinas', 'A1', 3, 2, "
         "1)");
    for (const char *tabla : {"LINEASALIDA", "LINEAENTRADA"}) {
        const bool compra = std::string(tabla) == "LINEAENTRADA";
        for (int numLin : {0, 1}) {
            const std::string servida = compra ? (numLin == 0 ? "10" : "4") : "0";
            const std::string servido = compra ? (numLin == 0 ? "1" : "2") : "0";
            exec(std::string("INSERT INTO ") + tabla +
                 " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, MAGNITUD_, IVA_, ALMACEN_, CONCEPTO, CANTIDAD, "
                 "CANT_SERVIDA, CANT_PEDIDA, PRECIO, BASE, IVA, IMPORTEIVA, IMPORTETOTAL, HORA, SERVIDO) VALUES (9, "
                 "3, 40, " + std::to_string(numLin) + ", 'ART1', 'UD', 2, 'A1', 'Harina', 10, " + servida +
                 ", 10, 4, 40, 21, 8.4, 40, '2026-03-02 10:15:30', " + servido + ")");
        }
    }
    // Both orders as this program's save leaves them, last written days
    // ago; the customer order's state left NULL by an older terminal.
    db::Query q(tr);
    db::Statement s(tr);
    std::vector<std::unique_ptr<TDocumento>> pedidos;
    pedidos.push_back(std::make_unique<TPedidoCliente>());
    pedidos.push_back(std::make_unique<TPedidoCompra>());
    for (auto &d : pedidos) {
        d->Serie->SetSerie(3);
        d->SetNumero(40);
        ASSERT_EQ(d->Consultar(q), 1);
        ASSERT_EQ(d->Guardar(s), 1);
    }
    exec("UPDATE SALIDAALMACEN SET ESTADOPEDIDO = NULL WHERE TIPO_ = 9");
    for (const char *tabla : {"LINEASALIDA", "LINEAENTRADA"})
        exec(std::string("UPDATE ") + tabla + " SET HORA = '2026-03-02 10:15:30'");
}

// The books committed, for another terminal to see them.
void LibrosCometidos(testsupport::TestDatabase &db) {
    testsupport::MessageRecorder mensajes;
    db::Transaction tr(db.db());
    Libros(tr);
    tr.commit();
}

// A fresh document of the side, read and saved as the user saves it.
testsupport::LeerYGuardar Pasada(const std::function<std::unique_ptr<TDocumento>()> &nuevo, int numero) {
    return [nuevo, numero](db::Query &q, db::Statement &s) {
        std::unique_ptr<TDocumento> d = nuevo();
        d->Serie->SetSerie(3);
        d->SetNumero(numero);
        ASSERT_EQ(d->Consultar(q), 1);
        ASSERT_FALSE(d->GetNuevo());
        EXPECT_EQ(d->Guardar(s), 1);
    };
}

class PedidoServidoTest : public MasterDbTest<>, public ::testing::WithParamInterface<Lado> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Libros(*tr_);
        ASSERT_TRUE(messages_.empty()) << messages_.last().message;
    }

    std::string Fila(const std::string &tabla, const std::string &columnas, const std::string &donde) {
        const auto filas = testsupport::Filas(*tr_, "SELECT " + columnas + " FROM " + tabla + " WHERE " + donde);
        return filas.empty() ? "<ninguna>" : filas.front();
    }
};

TEST_P(PedidoServidoTest, ServingStoresWhatTheNextSavesWouldStore) {
    const Lado &lado = GetParam();
    const std::string pedido = std::string(" WHERE TIPO_=9 AND SERIE_=3 AND ") + lado.numero + "=40";
    const int nota = lado.servir(*q_, *s_);
    ASSERT_GT(nota, 0);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;

    // The order's header, before anyone saves the order.
    EXPECT_EQ(Fila(lado.cabecera, "SERVIDO, COALESCE(ESTADOPEDIDO, -1)", std::string("TIPO_=9 AND SERIE_=3 AND ") +
                                                                           lado.numero + "=40"),
              std::to_string(lado.servidoPedido) + "|1");
    // The note's line, fully served.
    EXPECT_EQ(Fila(lado.lineas, "CANTIDAD, CANT_SERVIDA, SERVIDO",
                   "TIPO_=10 AND SERIE_=3 AND NUMERO_=" + std::to_string(nota) + " AND NUM_LIN=0"),
              "6|6|1");

    // Read again by fresh objects and saved unchanged, nothing moves.
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(lado.nota, nota)));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(lado.pedido, 40)));
}

// A note's lines saved by another terminal served the order's first line
// whole; the order's header still says what it said before. The note's
// ActualizarServido stores it as the order's next update would, and the
// order saved unchanged afterwards leaves every row as it was.
TEST_P(PedidoServidoTest, TheNotesUpdateOfItsOrdersStoresWhatTheOrdersUpdateWould) {
    const Lado &lado = GetParam();
    const std::string clave = std::string("TIPO_=9 AND SERIE_=3 AND ") + lado.numero + "=40";
    Exec(std::string("UPDATE ") + lado.lineas + " SET CANT_SERVIDA=10, SERVIDO=1 WHERE TIPO_=9 AND NUM_LIN=0");
    Exec(std::string("UPDATE ") + lado.lineas + " SET CANT_SERVIDA=0, SERVIDO=0 WHERE TIPO_=9 AND NUM_LIN=1");
    Exec(std::string("UPDATE ") + lado.cabecera + " SET SERVIDO=0, ESTADOPEDIDO=NULL WHERE " + clave);
    EXPECT_EQ(lado.actualizarServido(*s_), 1);
    EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    EXPECT_EQ(Fila(lado.cabecera, "SERVIDO, COALESCE(ESTADOPEDIDO, -1)", clave), "2|1");

    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(lado.pedido, 40)));
}

// Order 40 of the side read by a fresh object and served into a new note,
// which is saved: the note's number, 0 when a step did not go.
template <class Pedido, class Nota>
int Servir(db::Query &q, db::Statement &s, int (*servir)(Nota &, Pedido &, db::Query &, db::Statement &)) {
    Pedido pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(40);
    if (pedido.Consultar(q) != 1) return 0;
    Nota nota;
    if (servir(nota, pedido, q, s) != 1) return 0;
    return nota.Guardar(s) == 1 ? nota.GetNumero() : 0;
}

// The customer order: 6 of the 10 units of its first line.
int ServirPedidoCliente(db::Query &q, db::Statement &s) {
    return Servir<TPedidoCliente, TAlbaranVenta>(
        q, s, [](TAlbaranVenta &nota, TPedidoCliente &pedido, db::Query &q, db::Statement &) {
            return nota.ServirLinea(pedido.Lineas[0].get(), q, 6);
        });
}

// The purchase order taken over whole: its second line's 6 pending units.
int ServirPedidoCompra(db::Query &q, db::Statement &s) {
    return Servir<TPedidoCompra, TAlbaranCompra>(
        q, s, [](TAlbaranCompra &nota, TPedidoCompra &pedido, db::Query &q, db::Statement &s) {
            return nota.ServirDocumento(&pedido, q, s);
        });
}

template <class T>
std::unique_ptr<TDocumento> Nuevo() {
    return std::make_unique<T>();
}

// A note of the side bringing the served state of order 40 up to date.
template <class Nota, class Pedido, class Origen>
int ActualizarServido(db::Statement &s) {
    Pedido pedido;
    pedido.Serie->SetSerie(3);
    pedido.SetNumero(40);
    Nota nota;
    return nota.ActualizarServido(s, std::vector<Origen *>{&pedido});
}

INSTANTIATE_TEST_SUITE_P(
    Lados, PedidoServidoTest,
    ::testing::Values(Lado{"Venta", "SALIDAALMACEN", "NUMEROSALIDA_", "LINEASALIDA", ServirPedidoCliente,
                           Nuevo<TAlbaranVenta>, Nuevo<TPedidoCliente>, 2,
                           ActualizarServido<TAlbaranVenta, TPedidoCliente, TSalidaAlmacen>},
                      Lado{"Compra", "ENTRADAALMACEN", "NUMEROENTRADA_", "LINEAENTRADA", ServirPedidoCompra,
                           Nuevo<TAlbaranCompra>, Nuevo<TPedidoCompra>, 1,
                           ActualizarServido<TAlbaranCompra, TPedidoCompra, TEntradaAlmacen>}),
    [](const auto &info) { return std::string(info.param.nombre); });

// Another terminal is changing the order's header: serving its lines, which
// stores the order's state last, is refused whole. Nothing of the serving
// stays in the caller's transaction (the note's header, the order's lines,
// the references), the note and the order's lines are in memory as before,
// and the message names the new note in Spanish.
template <class Pedido, class Nota>
void ServirRechazado(const char *cabecera, const char *registro,
                     int (*servir)(Nota &, Pedido &, db::Query &, db::Statement &)) {
    testsupport::TestDatabase db;
    LibrosCometidos(db);
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        db, {std::string("UPDATE ") + cabecera + " SET OBSERVACIONES = 'Urgente' WHERE TIPO_ = 9",
             [servir](db::Query &q, db::Statement &s) {
                 Pedido pedido;
                 pedido.Serie->SetSerie(3);
                 pedido.SetNumero(40);
                 ASSERT_EQ(pedido.Consultar(q), 1);
                 std::vector<std::pair<double, int>> lineas;
                 for (const auto &l : pedido.Lineas) lineas.emplace_back(l->CANT_SERVIDA, l->SERVIDO);
                 Nota nota;
                 const auto comoAntes = [&] {
                     EXPECT_TRUE(nota.Lineas.empty());
                     EXPECT_TRUE(nota.GetNuevo());
                     for (std::size_t i = 0; i < lineas.size(); ++i) {
                         EXPECT_EQ(pedido.Lineas[i]->CANT_SERVIDA, lineas[i].first);
                         EXPECT_EQ(pedido.Lineas[i]->SERVIDO, lineas[i].second);
                         EXPECT_EQ(pedido.Lineas[i]->LineaEnlazada, nullptr);
                     }
                 };
                 try {
                     servir(nota, pedido, q, s);
                 } catch (...) {
                     comoAntes();
                     throw;
                 }
                 ADD_FAILURE() << "the serving was not refused";
             },
             registro}));
}

TEST(PedidoServidoRechazoTest, ARefusedServingLeavesEverythingAsItWas) {
    {
        SCOPED_TRACE("venta");
        ServirRechazado<TPedidoCliente, TAlbaranVenta>(
            "SALIDAALMACEN", "el nuevo albarán de venta",
            [](TAlbaranVenta &nota, TPedidoCliente &pedido, db::Query &q, db::Statement &) {
                return nota.ServirLinea(pedido.Lineas[0].get(), q, 6);
            });
    }
    {
        SCOPED_TRACE("compra");
        ServirRechazado<TPedidoCompra, TAlbaranCompra>(
            "ENTRADAALMACEN", "el nuevo albarán de compra",
            [](TAlbaranCompra &nota, TPedidoCompra &pedido, db::Query &q, db::Statement &s) {
                return nota.ServirDocumento(&pedido, q, s);
            });
    }
}

// Two orders' served state brought up to date by one note, another terminal
// changing the second order's header: the first order's update is undone
// too, the note's box names it in Spanish, and both orders' served state
// (and their own state) is in memory as before.
template <class Nota, class Pedido, class Origen>
void ActualizarServidoRechazado(const char *cabecera, const char *numero, const char *lineas, const char *registro) {
    testsupport::TestDatabase db;
    {
        testsupport::MessageRecorder mensajes;
        db::Transaction tr(db.db());
        Libros(tr);
        const auto exec = [&](const std::string &sql) {
            db::Statement st(tr);
            st.sql().add(sql);
            st.execute();
            st.close();
        };
        // Order 40's first line was served by another terminal's note; its
        // header still says nothing is served. Order 41 has no lines yet.
        exec(std::string("UPDATE ") + lineas + " SET CANT_SERVIDA=10, SERVIDO=1 WHERE TIPO_=9 AND NUM_LIN=0");
        exec(std::string("UPDATE ") + lineas + " SET CANT_SERVIDA=0, SERVIDO=0 WHERE TIPO_=9 AND NUM_LIN=1");
        exec(std::string("UPDATE ") + cabecera + " SET SERVIDO=0, ESTADOPEDIDO=NULL WHERE TIPO_=9");
        const bool compra = std::string(cabecera) == "ENTRADAALMACEN";
        exec(std::string("INSERT INTO ") + cabecera + " (TIPO_, SERIE_, " + numero + ", FECHA, " +
             (compra ? "PROVEEDOR_" : "CLIENTE_") + ", ALMACEN_, FORMAPAGO_, SERVIDO) VALUES (9, 3, 41, "
             "'2026-03-02 10:15:00', " + (compra ? "'P1'" : "21") + ", 'A1', 3, 0)");
        tr.commit();
    }
    testsupport::Rechazo rechazo;
    rechazo.retenida =
        std::string("UPDATE ") + cabecera + " SET OBSERVACIONES = 'Urgente' WHERE TIPO_ = 9 AND " + numero + " = 41";
    rechazo.registro = registro;
    rechazo.motivo = "otro terminal está cambiando ahora estos datos";
    rechazo.guardar = [](db::Query &, db::Statement &s) {
        Pedido primero, segundo;
        primero.Serie->SetSerie(3);
        primero.SetNumero(40);
        segundo.Serie->SetSerie(3);
        segundo.SetNumero(41);
        // Their served state and their own, as the user's screen holds them.
        const auto memoria = [&] {
            std::string m;
            for (const Pedido *p : {&primero, &segundo})
                m += std::to_string(p->GetEstadoServido()) + "/" + std::to_string(p->ESTADOPEDIDO) + " ";
            return m;
        };
        const std::string antes = memoria();
        Nota nota;
        EXPECT_EQ(nota.ActualizarServido(s, std::vector<Origen *>{&primero, &segundo}), 0);
        EXPECT_EQ(memoria(), antes) << "the refused update left the orders changed";
    };
    rechazo.aviso = testsupport::Aviso::EnCaja;
    EXPECT_TRUE(testsupport::RechazoSinRastro(db, rechazo));
}

TEST(PedidoServidoRechazoTest, ARefusedUpdateOfTheOrdersServedStateLeavesEveryOrderAsItWas) {
    {
        SCOPED_TRACE("venta");
        ActualizarServidoRechazado<TAlbaranVenta, TPedidoCliente, TSalidaAlmacen>(
            "SALIDAALMACEN", "NUMEROSALIDA_", "LINEASALIDA", "el nuevo albarán de venta");
    }
    {
        SCOPED_TRACE("compra");
        ActualizarServidoRechazado<TAlbaranCompra, TPedidoCompra, TEntradaAlmacen>(
            "ENTRADAALMACEN", "NUMEROENTRADA_", "LINEAENTRADA", "el nuevo albarán de compra");
    }
}

// ---- Served or deleted by another terminal ---------------------------------------------

// What another terminal did to order 40 after this one read it: served it
// (the sales order's first line whole, the purchase order taken over) or
// deleted it, and committed; or it is serving the line now, alone or with
// the note it stored for it (numbered as this one's would be). This
// terminal's serving is then refused whole, naming its new note and, before
// it numbers its own note, the line: nothing is served twice, nor into a
// note from an order that is gone; nothing of it stays, and the note and
// the order stand in memory as before.
enum class Otro { Sirvio, Elimino, Sirve, SirveConSuNota };

struct Tomado {
    const char *nombre;
    bool compra;
    Otro otro;
    const char *motivo;
};

void PrintTo(const Tomado &t, std::ostream *os) { *os << t.nombre; }

// What a serving may change of the note and the order in memory.
template <class Nota, class Pedido>
std::string MemoriaDeServir(const Nota &nota, const Pedido &pedido) {
    std::string m = "nota " + std::to_string(nota.GetNumero()) + " nueva " + std::to_string(nota.GetNuevo()) +
                    " líneas " + std::to_string(nota.Lineas.size()) + "; pedido servido " +
                    std::to_string(pedido.GetEstadoServido());
    for (const auto &l : pedido.Lineas)
        m += "; " + std::to_string(l->CANT_SERVIDA) + "/" + std::to_string(l->SERVIDO) +
             (l->LineaEnlazada ? " enlazada" : "");
    return m;
}

template <class Pedido, class Nota>
void ServirTrasOtro(const Tomado &t, int (*servir)(Nota &, Pedido &, db::Query &, db::Statement &),
                    int (*servirOtro)(Nota &, Pedido &, db::Query &, db::Statement &)) {
    testsupport::TestDatabase db;
    LibrosCometidos(db);
    // This terminal reads the order first.
    Pedido pedido;
    {
        db::Transaction tr(db.db());
        db::Query q(tr);
        pedido.Serie->SetSerie(3);
        pedido.SetNumero(40);
        ASSERT_EQ(pedido.Consultar(q), 1);
        tr.commit();
    }
    const auto otro = [&](db::Transaction &tr) {
        db::Query q(tr);
        db::Statement s(tr);
        if (t.otro == Otro::Elimino) {
            Pedido suyo;
            suyo.Serie->SetSerie(3);
            suyo.SetNumero(40);
            ASSERT_EQ(suyo.Consultar(q), 1);
            suyo.Eliminar(s);
        } else {
            const int nota = Servir<Pedido, Nota>(q, s, servirOtro);
            EXPECT_GT(nota, 0);
        }
    };
    // Serving it now, the other terminal holds the line this one takes (its
    // note, numbered as this one's, would meet this one's first).
    std::optional<testsupport::OtraTerminal> sirviendo;
    if (t.otro == Otro::SirveConSuNota)
        sirviendo.emplace(db, otro);
    else if (t.otro == Otro::Sirve)
        sirviendo.emplace(db, std::string("UPDATE ") + (t.compra ? "LINEAENTRADA" : "LINEASALIDA") +
                                  " SET CANT_SERVIDA = CANTIDAD, SERVIDO = 1 WHERE TIPO_ = 9 AND NUM_LIN = " +
                                  (t.compra ? "1" : "0"));
    else
        testsupport::OtraTerminal::Terminada(db, otro);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    testsupport::Rechazo r;
    r.registro = std::string("el nuevo albarán de ") + (t.compra ? "compra" : "venta");
    r.motivo = t.motivo;
    r.aviso = testsupport::Aviso::Lanzado;
    r.delMotor = t.otro == Otro::Sirve || t.otro == Otro::SirveConSuNota;
    r.guardar = [&](db::Query &q, db::Statement &s) {
        Nota nota;
        testsupport::MemoriaDevuelta([&] { return MemoriaDeServir(nota, pedido); },
                                     [&] { servir(nota, pedido, q, s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(db, r));
}

class PedidoTomadoPorOtro : public ::testing::TestWithParam<Tomado> {};

TEST_P(PedidoTomadoPorOtro, TheServingIsRefusedWholeAndStoresNothing) {
    const Tomado &t = GetParam();
    if (t.compra)
        ServirTrasOtro<TPedidoCompra, TAlbaranCompra>(
            t, [](TAlbaranCompra &nota, TPedidoCompra &pedido, db::Query &q, db::Statement &s) {
                return nota.ServirDocumento(&pedido, q, s);
            },
            [](TAlbaranCompra &nota, TPedidoCompra &pedido, db::Query &q, db::Statement &s) {
                return nota.ServirDocumento(&pedido, q, s);
            });
    else
        ServirTrasOtro<TPedidoCliente, TAlbaranVenta>(
            t, [](TAlbaranVenta &nota, TPedidoCliente &pedido, db::Query &q, db::Statement &) {
                return nota.ServirLinea(pedido.Lineas[0].get(), q, 6);
            },
            // The other terminal serves the whole line.
            [](TAlbaranVenta &nota, TPedidoCliente &pedido, db::Query &q, db::Statement &) {
                return nota.ServirLinea(pedido.Lineas[0].get(), q, 10);
            });
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PedidoTomadoPorOtro,
    ::testing::Values(
        Tomado{"VentaServida", false, Otro::Sirvio, "otro terminal ya ha servido la línea 1 del pedido de venta 3/40."},
        Tomado{"VentaEliminada", false, Otro::Elimino, "otro terminal ha eliminado la línea 1 del pedido de venta 3/40."},
        Tomado{"VentaSirviendose", false, Otro::Sirve, "otro terminal está cambiando ahora estos datos"},
        Tomado{"VentaSirviendoseConSuNota", false, Otro::SirveConSuNota,
               "otro terminal está cambiando ahora estos datos"},
        Tomado{"CompraServida", true, Otro::Sirvio,
               "otro terminal ya ha servido, en parte o del todo, la línea 2 del pedido de compra 3/40."},
        Tomado{"CompraEliminada", true, Otro::Elimino,
               "otro terminal ha eliminado la línea 2 del pedido de compra 3/40."},
        Tomado{"CompraSirviendose", true, Otro::Sirve, "otro terminal está cambiando ahora estos datos"}),
    [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
