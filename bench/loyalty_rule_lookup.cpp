// The points-rule lookup of a sale line: the documents' points computation
// calls TTipoTarjetaFidelizacion::GetDetalle once per line. 20,000 rules of
// 50 card types (400 each: article, brand and subfamily rules, with and
// without a window), 1,000 sale lines mixing hits at each of the six
// priorities and misses, on the embedded engine.
//
// Counters, in milliseconds per call, medians over the 1,000 lines:
// lookup_ms (the whole GetDetalle, one query for every line, as a document
// asks), prepare_ms (preparing the lookup's text alone, which a call does
// only when its query held another text) and execute_ms (binding, opening,
// reading the first row and closing the prepared statement); hits counts the
// lines that found a rule (6 of every 7).
#include "parties/TipoTarjetaFidelizacion.h"
#include "testsupport/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTipos = 50;
constexpr int kReglasPorTipo = 400;
constexpr int kLineas = 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Linea {
    int tipo;
    std::string articulo, subfamilia, marca;
};

// Per type, rules numbered n = 0 … 399, each naming one code of its own
// (A<n>, M<n> or S<n> by n % 3), timed (June 2024) for even n.
struct Mundo {
    testsupport::TestDatabase base;
    std::vector<Linea> lineas;

    Mundo() {
        db::Transaction tr(base.db());
        db::Statement s(tr);
        s.sql().add("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_SUBFAMILIA_, "
                    "FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) "
                    "VALUES (:T, :A, :S, :M, :I, :F, :P, 1)");
        const db::DateTime inicio = db::DateTime::fromParts(2024, 6, 1);
        const db::DateTime fin = db::DateTime::fromParts(2024, 6, 30, 23, 59, 59);
        for (int t = 1; t <= kTipos; ++t)
            for (int n = 0; n < kReglasPorTipo; ++n) {
                const std::string codigo = std::to_string(n);
                s.clearParams();
                s.param("T").setInteger(t);
                if (n % 3 == 0) s.param("A").setString("A" + codigo);
                if (n % 3 == 1) s.param("M").setString("M" + codigo);
                if (n % 3 == 2) s.param("S").setString("S" + codigo);
                if (n % 2 == 0) {
                    s.param("I").setDateTime(inicio);
                    s.param("F").setDateTime(fin);
                }
                s.param("P").setInteger(n);
                s.execute();
            }
        tr.commit();

        // Lines whose best rule is timed (article, brand, subfamily), untimed
        // (article, subfamily, brand), or none; code numbers chosen so the
        // rule of the wanted kind and window exists.
        for (int i = 0; i < kLineas; ++i) {
            Linea l{1 + i % kTipos, "A-no", "S-no", "M-no"};
            const int k = (i * 7) % 60;  // varies the rule hit among its kind
            switch (i % 7) {
            case 0: l.articulo = "A" + std::to_string(6 * k); break;          // timed article
            case 1: l.marca = "M" + std::to_string(6 * k + 4); break;         // timed brand
            case 2: l.subfamilia = "S" + std::to_string(6 * k + 2); break;    // timed subfamily
            case 3: l.articulo = "A" + std::to_string(6 * k + 3); break;      // untimed article
            case 4: l.subfamilia = "S" + std::to_string(6 * k + 5); break;    // untimed subfamily
            case 5: l.marca = "M" + std::to_string(6 * k + 1); break;         // untimed brand
            default: break;                                                   // no rule
            }
            lineas.push_back(l);
        }
    }
};

Mundo &ElMundo() {
    static Mundo mundo;
    return mundo;
}

void BM_ReglaDeLinea(benchmark::State &state) {
    Mundo &m = ElMundo();
    db::Transaction tr(m.base.db());
    db::Query q(tr);
    const db::DateTime momento = db::DateTime::fromParts(2024, 6, 15, 13);
    TTipoTarjetaFidelizacion tipo;
    for (auto _ : state) {
        std::vector<double> lookup, prepare, execute;
        int hits = 0;
        for (const Linea &l : m.lineas) {
            tipo.FIDE_TT_TIPO_ = l.tipo;
            auto t0 = Clock::now();
            auto regla = tipo.GetDetalle(q, l.articulo, l.subfamilia, l.marca, momento);
            lookup.push_back(Ms(Clock::now() - t0));
            hits += regla ? 1 : 0;
        }
        // The same text again: prepare it alone, then run it prepared.
        const std::vector<std::string> texto = q.sql().lines();
        for (const Linea &l : m.lineas) {
            auto t0 = Clock::now();
            q.sql().clear();
            for (const auto &linea : texto) q.sql().add(linea);
            q.prepare();
            auto t1 = Clock::now();
            q.param("TIPO_").setInteger(l.tipo);
            q.param("ART").setString(l.articulo);
            q.param("MARCA").setString(l.marca);
            q.param("SUBF").setString(l.subfamilia);
            q.param("HORA_LINEA").setDateTime(momento);
            q.open();
            if (!q.isEmpty()) q.first();
            q.close();
            auto t2 = Clock::now();
            prepare.push_back(Ms(t1 - t0));
            execute.push_back(Ms(t2 - t1));
        }
        state.counters["lookup_ms"] = Mediana(lookup);
        state.counters["prepare_ms"] = Mediana(prepare);
        state.counters["execute_ms"] = Mediana(execute);
        state.counters["hits"] = hits;
    }
    tr.rollback();
}

BENCHMARK(BM_ReglaDeLinea)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
