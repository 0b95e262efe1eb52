// What a point of sale pays each time it sells a set menu: reading the menu
// with TMenuTPV::Consultar. The menu has six courses of twenty dishes, every
// dish an article of its own; every fifth dish has a chosen breakdown of two
// properties (with stock in two warehouses).
//
// Counters per read: dish_reads_ms (the per-dish property and stock reads
// alone: one property read per dish with a breakdown and one stock read per
// new breakdown of a dish that moves stock, timed again by themselves after
// the read) and rest_ms (the joined read, the objects and the own article).
// Goal: a median under 50 ms on a 2-core machine.
#include "catalogue/Desglose.h"
#include "catalogue/MenuTPV.h"
#include "db/Query.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int kCursos = 6, kPlatosPorCurso = 20;

testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        db->exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
        db->exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A02', 'Terraza')");
        db->exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TAM', 'Tamaño')");
        db->exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('PUNTO', 'Punto')");
        db->exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TAM', 'G', 'Grande')");
        db->exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('PUNTO', 'H', 'Hecho')");
        db->exec("INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('MB', 'Menú largo', 6, 1, 0)");
        db->exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1) VALUES ('MB', 'Menú largo', 15)");
        db->exec("EXECUTE BLOCK AS\n"
                 "DECLARE C INTEGER = 0; DECLARE P INTEGER; DECLARE A VARCHAR(14); DECLARE D INTEGER;\n"
                 "BEGIN\n"
                 "  WHILE (C < " + std::to_string(kCursos) + ") DO BEGIN\n"
                 "    P = 0;\n"
                 "    WHILE (P < " + std::to_string(kPlatosPorCurso) + ") DO BEGIN\n"
                 "      A = 'PL' || C || '-' || P;\n"
                 "      D = NULL;\n"
                 "      INSERT INTO ARTICULO (ARTICULO_, NOMBRE, TARIFA1, PRECIOCOSTE, AFECTA_STOCK) "
                 "VALUES (:A, 'Plato ' || :A, 6, 2, 'S');\n"
                 "      IF (MOD(P, 5) = 0) THEN BEGIN\n"
                 "        D = 1;\n"
                 "        INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES (:A, 'TAM');\n"
                 "        INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES (:A, 'PUNTO');\n"
                 "        INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES (:A, 1);\n"
                 "        INSERT INTO DESG_PROP_VAL VALUES ('TAM', 'G', 1, :A);\n"
                 "        INSERT INTO DESG_PROP_VAL VALUES ('PUNTO', 'H', 1, :A);\n"
                 "        INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', :A, 1, 10);\n"
                 "        INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A02', :A, 1, 20);\n"
                 "      END\n"
                 "      INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESGLOSE_, DESCRIPCION, CANTIDAD, "
                 "MINPLATOS, MAXPLATOS) VALUES ('MB', :C, :P, :A, :D, 'Curso ' || :C, 1, 1, 1);\n"
                 "      P = P + 1;\n"
                 "    END\n"
                 "    C = C + 1;\n"
                 "  END\n"
                 "END");
    }
    return *db;
}

void BM_LeerMenu(benchmark::State &state) {
    testsupport::TestDatabase &db = Mundo();
    double platos = 0, resto = 0;
    int leidos = 0, conDesglose = 0;
    for (auto _ : state) {
        db::Transaction tr(db.db());
        db::Query q(tr);
        TMenuTPV menu;
        menu.SetCodigo("MB");
        const auto t0 = Clock::now();
        menu.Consultar(q);
        const auto t1 = Clock::now();

        // The per-dish reads alone, as the read runs them.
        leidos = conDesglose = 0;
        db::Query aparte(tr);
        const auto t2 = Clock::now();
        for (const auto &grupo : menu.Grupos)
            for (const auto &plato : grupo->Articulos) {
                ++leidos;
                TDesglose *d = plato->Desgloses->GetSeleccionado();
                if (!d) continue;
                ++conDesglose;
                plato->CargarPropiedades(aparte);
                if (plato->AFECTA_STOCK) d->CargarStock(aparte);
            }
        const auto t3 = Clock::now();
        tr.rollback();

        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        platos += Ms(t3 - t2);
        resto += Ms(t1 - t0) - Ms(t3 - t2);
    }
    if (leidos != kCursos * kPlatosPorCurso || conDesglose != leidos / 5)
        state.SkipWithError("the menu did not read its 120 dishes, 24 of them with a breakdown");
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["dish_reads_ms"] = benchmark::Counter(platos, avg);
    state.counters["rest_ms"] = benchmark::Counter(resto, avg);
}

}  // namespace

BENCHMARK(BM_LeerMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
