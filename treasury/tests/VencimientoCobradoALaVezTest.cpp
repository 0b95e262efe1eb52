// A receivable collected at two and three registers at once, each on its
// own thread and connection: every register read it open for 10 and stores
// a cash movement that collects it. One keeps its movement; every other is
// refused whole, in Spanish, naming its cash movement and the receivable
// another register collected first; the money comes in once. Registers each
// collecting a receivable of their own are never refused. A refused
// movement leaves nothing and is in memory as the register had it.
#include "framework/StrUtils.h"
#include "testsupport/ALaVez.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/Turno.h"
#include "treasury/VencimientoTPV.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

using testsupport::TestDatabase;

std::string N(int n) { return std::to_string(n); }

// Customer 43 and the cash concept 4.
void Libros(TestDatabase &base) {
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (43, 'Ana Ruiz')");
    base.exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO) VALUES (4, 1, "
              "'Cobro')");
}

// Receivable n of customer 43 for ticket n: 10 owed, nothing collected.
void Vencimiento(TestDatabase &base, int n) {
    base.exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (" + N(n) +
              ", 'T', '2026-05-02', 10)");
    base.exec("INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO, VENCIMIENTO_, COBRADO) VALUES "
              "(43, 5, 6, " + N(n) + ", 1, " + N(n) + ", 'N')");
    base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER) VALUES (" + N(n) +
              ", 1, 'C', 10, 0)");
}

// Register `caja`'s shift, its cash movements numbered in a series of its
// own.
std::unique_ptr<TTurno> Turno(int caja, int serie) {
    auto turno = std::make_unique<TTurno>();
    turno->SetTurno(3);
    turno->SetFechaApertura(db::DateTime::fromParts(2026, 5, 2, 8, 30));
    turno->Caja->SetCodigo(caja);
    turno->Caja->Serie.SetSerie(serie);
    turno->Caja->Almacen.SetCodigo("A1");
    return turno;
}

// The register's cash movement that collects what it read open of the
// receivable.
struct Cobro {
    std::unique_ptr<TTurno> turno;
    std::unique_ptr<TMovimientoCaja> movimiento;
};

Cobro Cobrar(TVencimientoTPV &vto, double importe, int caja, int serie) {
    Cobro c{Turno(caja, serie), std::make_unique<TMovimientoCaja>()};
    TMovimientoCaja &m = *c.movimiento;
    m.Conjunto = c.turno->MovimientosCaja.get();
    m.Concepto->CONCEPTO_ = 4;
    m.DESCRIPCION = "Cobro de cuenta";
    m.IMPORTE = importe;
    m.CONTADO = importe;
    auto cobro = std::make_unique<TMvtoCarteraCobro>();
    cobro->SetVencimiento(&vto);
    cobro->SetMovimientoCaja(&m);
    cobro->HABER = importe;
    m.MovimientosCartera.push_back(std::move(cobro));
    return c;
}

// Receivable n as the register's screen reads it, and what is open of it.
std::shared_ptr<TVencimientoTPV> Leido(db::Transaction &tr, int n, double &abierto) {
    auto vto = std::make_shared<TVencimientoTPV>();
    vto->SetCodigo(n);
    db::Query q(tr);
    if (vto->Consultar(q) == 0) throw std::runtime_error("receivable " + N(n) + " was not read");
    abierto = vto->GetSaldo(q);
    return vto;
}

int Serie(int n, int caja) { return 1000 + 10 * n + caja; }

const testsupport::Toma kCobrado{
    "VencimientoTPVCobrado",
    Libros,
    Vencimiento,
    [](db::Transaction &tr, int t, int n) -> std::function<void()> {
        double abierto = 0;
        std::shared_ptr<TVencimientoTPV> vto = Leido(tr, n, abierto);
        return [vto, abierto, t, n, &tr] {
            db::Statement s(tr);
            Cobro c = Cobrar(*vto, abierto, t + 1, Serie(n, t));
            c.movimiento->Insertar(s);
        };
    },
    [](int, int) { return std::string("Movimiento Caja 1"); },
    [](int n) { return "otro terminal ya ha cobrado el vencimiento " + Format("%0.7d", n) + "."; },
    [](TestDatabase &base, int n) -> ::testing::AssertionResult {
        const double cobros =
            base.scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + N(n) + " AND NUMERO > 1")
                .toDouble();
        const double cobrado =
            base.scalar("SELECT COALESCE(SUM(HABER), 0) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = " + N(n))
                .toDouble();
        const double caja = base.scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_ BETWEEN " +
                                         N(Serie(n, 0)) + " AND " + N(Serie(n, 9)))
                                .toDouble();
        if (cobros == 1 && cobrado == 10 && caja == 1) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << cobros << " collections of " << cobrado << " in all, " << caja
                                             << " cash movements";
    }};

ZEL_TOMAS_A_LA_VEZ(VencimientoCobradoALaVez, std::vector{kCobrado}, 6, 2);

// What another register did to receivable 1 after this one read it open:
// collected it whole and committed, or is collecting it now. This
// register's cash movement is refused whole naming it and the receivable,
// leaves no row, and stands in memory as the register had it (new, its
// number and its collection's as before). A collection returned (a debit
// that opens the receivable again) takes nothing and goes through.
struct Otro {
    const char *nombre;
    bool terminado;
    const char *motivo;
};

void PrintTo(const Otro &o, std::ostream *os) { *os << o.nombre; }

class VencimientoCobradoPorOtra : public ::testing::TestWithParam<Otro> {};

TEST_P(VencimientoCobradoPorOtra, TheCashMovementIsRefusedWholeAndStoresNothing) {
    const Otro &o = GetParam();
    TestDatabase base;
    Libros(base);
    Vencimiento(base, 1);
    double abierto = 0;
    std::shared_ptr<TVencimientoTPV> vto;
    {
        db::Transaction tr(base.db());
        vto = Leido(tr, 1, abierto);
        tr.commit();
    }
    const auto otra = [&](db::Transaction &tr) {
        double suyo = 0;
        std::shared_ptr<TVencimientoTPV> leido = Leido(tr, 1, suyo);
        db::Statement s(tr);
        Cobro c = Cobrar(*leido, suyo, 2, 20);
        c.movimiento->Insertar(s);
    };
    std::optional<testsupport::OtraTerminal> cobrando;
    if (o.terminado)
        testsupport::OtraTerminal::Terminada(base, otra);
    else
        cobrando.emplace(base, otra);

    testsupport::Rechazo r;
    r.registro = "Movimiento Caja 1";
    r.motivo = o.motivo;
    r.aviso = testsupport::Aviso::Lanzado;
    r.delMotor = !o.terminado;
    r.guardar = [&](db::Query &, db::Statement &s) {
        Cobro c = Cobrar(*vto, abierto, 1, 10);
        TMovimientoCaja &m = *c.movimiento;
        const auto memoria = [&] {
            return "movimiento " + N(m.MOVIMIENTO_) + " nuevo " + N(m.Nuevo) + " cobro " +
                   N(m.MovimientosCartera[0]->NUMERO) + " nuevo " + N(m.MovimientosCartera[0]->Nuevo);
        };
        testsupport::MemoriaDevuelta(memoria, [&] { m.Insertar(s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(base, r));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VencimientoCobradoPorOtra,
    ::testing::Values(Otro{"Cobrado", true, "otro terminal ya ha cobrado el vencimiento 0000001."},
                      Otro{"Cobrandose", false, "otro terminal está cambiando ahora estos datos"}),
    [](const auto &info) { return std::string(info.param.nombre); });

TEST(VencimientoDevueltoTest, ACollectionReturnedOnASettledReceivableGoesThrough) {
    TestDatabase base;
    Libros(base);
    Vencimiento(base, 1);
    base.exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER) VALUES (1, 2, 'C', 0, 10)");
    base.exec("UPDATE VENCIMIENTOTPV SET COBRADO = 'S' WHERE VENCIMIENTO_ = 1");
    db::Transaction tr(base.db());
    double abierto = 0;
    std::shared_ptr<TVencimientoTPV> vto = Leido(tr, 1, abierto);
    ASSERT_EQ(abierto, 0);
    Cobro c = Cobrar(*vto, 0, 1, 10);
    // The bank gave the 10 back: the receivable is owed again.
    c.movimiento->MovimientosCartera[0]->HABER = 0;
    c.movimiento->MovimientosCartera[0]->DEBE = 10;
    db::Statement s(tr);
    EXPECT_EQ(c.movimiento->Insertar(s), 1);
    tr.commit();
    EXPECT_EQ(base.scalar("SELECT SUM(DEBE) - SUM(HABER) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_ = 1").toDouble(), 10);
}

}  // namespace
