// The number a new document takes from its series: the sales and purchase
// quotes, orders and delivery notes and the register's cash movements. A
// terminal alone stores the number the table below gives (the first free one
// from where each kind starts, the series' counter then one past it); two
// and three terminals numbering in one series at the same moment, each on
// its own thread and connection, all keep their save, each under a number
// of its own.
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
#include "testsupport/MasterDbTest.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/Turno.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string N(int n) { return std::to_string(n); }

// A kind of numbered document: where its rows are and how a terminal saves
// a new one in a series. `nuevo` returns the save, which gives the number
// the document took (0 when the save was refused and showed why).
struct Clase {
    const char *nombre;
    const char *tabla;    // SALIDAALMACEN, ENTRADAALMACEN, MOVIMIENTOCAJA
    int tipo;             // TIPO_ of the document; 0 for a cash movement
    const char *contador;  // the series' counter it moves
    std::function<std::function<int()>(db::Transaction &tr, int serie, int terminal)> nuevo;
};

template <class D>
std::function<std::function<int()>(db::Transaction &, int, int)> Venta() {
    return [](db::Transaction &tr, int serie, int) -> std::function<int()> {
        auto d = std::make_shared<D>();
        d->Serie->SetSerie(serie);
        d->Cliente.SetCodigo(21);
        d->Cliente.SetNombre("Bar Sol");
        d->Almacen->SetCodigo("A1");
        return [d, &tr] {
            db::Statement s(tr);
            return d->Insertar(s) == 1 ? d->GetNumero() : 0;
        };
    };
}

template <class D>
std::function<std::function<int()>(db::Transaction &, int, int)> Compra() {
    return [](db::Transaction &tr, int serie, int) -> std::function<int()> {
        auto d = std::make_shared<D>();
        d->Serie->SetSerie(serie);
        d->Proveedor->SetCodigo("P1");
        d->Proveedor->SetNombre("Harinas");
        d->Almacen->SetCodigo("A1");
        return [d, &tr] {
            db::Statement s(tr);
            return d->Insertar(s) == 1 ? d->GetNumero() : 0;
        };
    };
}

// A cash movement of register 2 + the terminal, in a shift of its own.
std::function<int()> Movimiento(db::Transaction &tr, int serie, int terminal) {
    auto turno = std::make_shared<TTurno>();
    turno->SetTurno(3);
    turno->SetFechaApertura(db::DateTime::fromParts(2026, 5, 2, 8, 30));
    turno->Caja->SetCodigo(2 + terminal);
    turno->Caja->Serie.SetSerie(serie);
    turno->Caja->Almacen.SetCodigo("A1");
    auto m = std::make_shared<TMovimientoCaja>();
    m->Conjunto = turno->MovimientosCaja.get();
    m->Concepto->CONCEPTO_ = 4;
    return [turno, m, &tr] {
        db::Statement s(tr);
        m->Insertar(s);
        return m->MOVIMIENTO_;
    };
}

const std::vector<Clase> &Clases() {
    static const std::vector<Clase> clases = {
        {"PresupuestoVenta", "SALIDAALMACEN", 8, "SIGPRESUPUESTOVENTA", Venta<TPresupuesto>()},
        {"PedidoVenta", "SALIDAALMACEN", 9, "SIGPEDIDOVENTA", Venta<TPedidoCliente>()},
        {"AlbaranVenta", "SALIDAALMACEN", 10, "SIGALBARANVENTA", Venta<TAlbaranVenta>()},
        {"PresupuestoCompra", "ENTRADAALMACEN", 8, "SIGPRESUPUESTOCOMPRA", Compra<TPropuestaCompra>()},
        {"PedidoCompra", "ENTRADAALMACEN", 9, "SIGPEDIDOCOMPRA", Compra<TPedidoCompra>()},
        {"AlbaranCompra", "ENTRADAALMACEN", 10, "SIGALBARANCOMPRA", Compra<TAlbaranCompra>()},
        {"MovimientoCaja", "MOVIMIENTOCAJA", 0, "SIGMOVIMIENTOCAJA", Movimiento},
    };
    return clases;
}

const Clase &ClaseDe(const std::string &nombre) {
    for (const Clase &c : Clases())
        if (nombre == c.nombre) return c;
    throw std::invalid_argument("no kind " + nombre);
}

// The row of a stored document `numero` of the kind in the series (a cash
// movement of register `caja`, shift 1).
std::string Fila(const Clase &c, int serie, int numero, int caja = 1) {
    const std::string t = c.tabla;
    if (t == "SALIDAALMACEN")
        return "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_) VALUES (" + N(c.tipo) +
               ", " + N(serie) + ", " + N(numero) + ", 21, 'A1')";
    if (t == "ENTRADAALMACEN")
        return "INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_) VALUES (" +
               N(c.tipo) + ", " + N(serie) + ", " + N(numero) + ", 'P1', 'A1')";
    return "INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, MOVIMIENTO_, CONCEPTO_) "
           "VALUES (" + N(caja) + ", 1, 'A1', " + N(serie) + ", '2026-05-01', " + N(numero) + ", 4)";
}

// How many rows of the kind in the series hold `numero`.
std::string Cuantas(const Clase &c, int serie, int numero) {
    const std::string t = c.tabla;
    if (t == "SALIDAALMACEN")
        return "SELECT COUNT(*) FROM SALIDAALMACEN WHERE TIPO_ = " + N(c.tipo) + " AND SERIE_ = " + N(serie) +
               " AND NUMEROSALIDA_ = " + N(numero);
    if (t == "ENTRADAALMACEN")
        return "SELECT COUNT(*) FROM ENTRADAALMACEN WHERE TIPO_ = " + N(c.tipo) + " AND SERIE_ = " + N(serie) +
               " AND NUMEROENTRADA_ = " + N(numero);
    return "SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_ = " + N(serie) + " AND MOVIMIENTO_ = " + N(numero);
}

// Customer 21, supplier P1, warehouse A1, the cash concept 4.
void Libros(const std::function<void(const std::string &)> &exec) {
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (21, 'Bar Sol')");
    exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas')");
    exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A1', 'Central')");
    exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO) VALUES (4, 2, 'Retirada')");
}

// ---- A terminal alone ---------------------------------------------------------------------------

struct Solo {
    const char *clase;
    const char *contadores;          // the series row's counters; empty: no series row
    std::vector<int> guardados;      // the kind's stored numbers in the series
    std::vector<int> otros;          // other kinds' (or other series') numbers around them
    int numero;                      // the number stored
    int contadorDespues;             // the counter then; -1: no series row
};

void PrintTo(const Solo &s, std::ostream *os) { *os << s.clase << " " << s.contadores; }

class DocumentosNumeradosTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Libros([this](const std::string &sql) { Exec(sql); });
    }
};

// Each kind from where it starts: the counter (a delivery note's first
// number when larger), the first gap above it; a cash movement from 1,
// passing a number once for each register's row that holds it, whatever
// the counter says.
TEST_F(DocumentosNumeradosTest, ATerminalAloneStoresTheNumberItAlwaysHas) {
    const Solo casos[] = {
        {"PresupuestoVenta", "SIGPRESUPUESTOVENTA = 4", {4, 5, 7}, {}, 6, 7},
        {"PresupuestoVenta", "SIGPRESUPUESTOVENTA = 1", {}, {}, 1, 2},
        {"PedidoVenta", "SIGPEDIDOVENTA = 2", {1, 2, 3}, {}, 4, 5},
        {"PedidoVenta", "SIGPEDIDOVENTA = 7", {7}, {8}, 8, 9},
        {"AlbaranVenta", "SIGALBARANVENTA = 5, INIALBARANVENTA = 1", {1, 2, 5, 6, 8}, {7}, 7, 8},
        {"AlbaranVenta", "SIGALBARANVENTA = 2, INIALBARANVENTA = 9", {9}, {}, 10, 11},
        {"PresupuestoCompra", "SIGPRESUPUESTOCOMPRA = 3", {3, 4}, {}, 5, 6},
        {"PedidoCompra", "SIGPEDIDOCOMPRA = 6", {}, {6}, 6, 7},
        {"AlbaranCompra", "SIGALBARANCOMPRA = 2, INIALBARANCOMPRA = 4", {4, 5, 7}, {}, 6, 7},
        {"AlbaranCompra", "SIGALBARANCOMPRA = 8, INIALBARANCOMPRA = 1", {8, 9}, {10}, 10, 11},
        {"MovimientoCaja", "SIGMOVIMIENTOCAJA = 40", {1, 2, 4}, {}, 3, 4},
        {"MovimientoCaja", "SIGMOVIMIENTOCAJA = 1", {1, 2, 2, 4}, {}, 5, 6},
        {"MovimientoCaja", "", {1, 2}, {}, 3, -1},
    };
    for (const Solo &caso : casos) {
        SCOPED_TRACE(::testing::PrintToString(caso));
        const Clase &c = ClaseDe(caso.clase);
        for (const char *t : {"SALIDAALMACEN", "ENTRADAALMACEN", "MOVIMIENTOCAJA", "SERIE"})
            Exec(std::string("DELETE FROM ") + t);
        if (*caso.contadores) {
            Exec("INSERT INTO SERIE (SERIE_) VALUES (3)");
            Exec(std::string("UPDATE SERIE SET ") + caso.contadores + " WHERE SERIE_ = 3");
        }
        int caja = 10;
        for (int n : caso.guardados) Exec(Fila(c, 3, n, ++caja));
        // The same numbers of the neighbouring type and of another series.
        Clase vecina = c;
        vecina.tipo = c.tipo == 10 ? 9 : c.tipo + 1;
        for (int n : caso.otros) {
            if (c.tipo != 0) Exec(Fila(vecina, 3, n));
            Exec(Fila(c, 4, n, 99));
        }

        const int numero = c.nuevo(*tr_, 3, 0)();
        EXPECT_EQ(numero, caso.numero);
        EXPECT_EQ(Scalar(Cuantas(c, 3, caso.numero)).toInt(), 1) << "stored under its number";
        if (caso.contadorDespues > 0)
            EXPECT_EQ(Scalar(std::string("SELECT ") + c.contador + " FROM SERIE WHERE SERIE_ = 3").toInt(),
                      caso.contadorDespues);
        else
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SERIE").toInt(), 0);
        EXPECT_TRUE(messages_.empty()) << (messages_.messages().empty() ? "" : messages_.last().message);
        messages_.clear();
    }
}

// ---- Terminals at once --------------------------------------------------------------------------

class DocumentosNumeradosALaVez : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

// Every terminal saves a new document of the kind in one series at the same
// moment, round after round: none is refused, each takes a number no other
// took, every one is stored, and the counter stands one past the highest.
TEST_P(DocumentosNumeradosALaVez, EveryTerminalKeepsItsSaveUnderANumberOfItsOwn) {
    const Clase &c = ClaseDe(std::get<0>(GetParam()));
    const int cuantas = std::get<1>(GetParam());
    testsupport::TestDatabase base;
    Libros([&](const std::string &sql) { base.exec(sql); });
    base.exec("INSERT INTO SERIE (SERIE_) VALUES (5)");
    base.exec(std::string("UPDATE SERIE SET ") + c.contador + " = 3 WHERE SERIE_ = 5");
    for (int n : {3, 5}) base.exec(Fila(c, 5, n));
    testsupport::Terminales terminales(base, cuantas);
    std::set<int> numeros = {3, 5};
    constexpr int kRondas = 6;
    for (int ronda = 0; ronda < kRondas; ++ronda) {
        std::vector<int> tomados(static_cast<std::size_t>(cuantas), 0);
        const std::vector<testsupport::Turno> turnos = terminales.Ronda(
            [&](int t, db::Transaction &tr) -> std::function<void()> {
                std::function<int()> guardar = c.nuevo(tr, 5, t);
                return [guardar, &tomados, t] { tomados[static_cast<std::size_t>(t)] = guardar(); };
            },
            false, ronda);
        for (int t = 0; t < cuantas; ++t) {
            const testsupport::Turno &turno = turnos[static_cast<std::size_t>(t)];
            EXPECT_TRUE(turno.guardado) << "round " << ronda << ", terminal " << t << ": " << turno.rechazo;
            const int n = tomados[static_cast<std::size_t>(t)];
            EXPECT_TRUE(numeros.insert(n).second) << "round " << ronda << ": number " << n << " given twice";
        }
    }
    for (int n : numeros) EXPECT_EQ(base.scalar(Cuantas(c, 5, n)).toInt(), 1) << "number " << n;
    EXPECT_EQ(base.scalar(std::string("SELECT ") + c.contador + " FROM SERIE WHERE SERIE_ = 5").toInt(),
              *numeros.rbegin() + 1);
}

std::vector<std::string> NombresDeClases() {
    std::vector<std::string> nombres;
    for (const Clase &c : Clases()) nombres.push_back(c.nombre);
    return nombres;
}

INSTANTIATE_TEST_SUITE_P(Clases, DocumentosNumeradosALaVez,
                         ::testing::Combine(::testing::ValuesIn(NombresDeClases()), ::testing::Values(2, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>> &info) {
                             return std::get<0>(info.param) + "_" + N(std::get<1>(info.param)) + "Terminales";
                         });

}  // namespace
