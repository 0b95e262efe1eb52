// What numbering a closed ticket costs: TTicket::GetListaNumeros walks the
// ticket numbers of its series in order up to the first gap. Series 1 holds
// 200 000 tickets numbered 1..200000 without a gap (the walk reads them all
// and answers 200001); series 2 holds as many with number 3 missing (the walk
// stops at the third row). Goal: under 100 ms median for the series without
// a gap; the early gap should cost almost nothing beyond the query.
//
// Counters per call: open_ms (the query run and its rows fetched, measured
// apart with the same statement), floor_ms (the engine's own visit of the
// series' rows, "SELECT COUNT(*)", which no client-side change goes below)
// and numero (the answer, which must be 200001 and 3).
#include "db/Query.h"
#include "testsupport/TestDatabase.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickets = 200000;

testsupport::TestDatabase &Mundo() {
    static std::unique_ptr<testsupport::TestDatabase> db;
    if (!db) {
        db = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Business);
        db->exec("EXECUTE BLOCK AS\n"
                 "DECLARE N INTEGER = 1;\n"
                 "BEGIN\n"
                 "  WHILE (N <= " + std::to_string(kTickets) + ") DO BEGIN\n"
                 "    INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, IMPORTETOTAL) VALUES (:N, 1, 1, 10);\n"
                 "    IF (N <> 3) THEN\n"
                 "      INSERT INTO TICKET (TICKET_, SERIE_, CAJA_, IMPORTETOTAL) VALUES (:N, 2, 1, 10);\n"
                 "    N = N + 1;\n"
                 "  END\n"
                 "END");
        db->exec("SET STATISTICS INDEX IDX_TICKET_SERIE");
    }
    return *db;
}

void BM_GetListaNumeros(benchmark::State &state, int serie, int esperado) {
    testsupport::TestDatabase &db = Mundo();
    db::Transaction tr(db.db());
    db::Query q(tr);
    double abrir = 0, suelo = 0;
    int numero = 0;
    db::Query cuenta(tr);
    cuenta.sql().add("SELECT COUNT(*) FROM TICKET WHERE SERIE_ = :SERIE_");
    cuenta.param("SERIE_").setInteger(serie);
    for (auto _ : state) {
        TTicket t;
        t.SetSerie(serie);
        const auto t0 = Clock::now();
        numero = t.GetListaNumeros(q).toInt();
        const auto t1 = Clock::now();
        q.close();
        // The statement alone, as the walk left it on the query.
        const auto t2 = Clock::now();
        q.open();
        const auto t3 = Clock::now();
        q.close();
        const auto t4 = Clock::now();
        cuenta.open();
        const auto t5 = Clock::now();
        cuenta.close();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        abrir += std::chrono::duration<double, std::milli>(t3 - t2).count();
        suelo += std::chrono::duration<double, std::milli>(t5 - t4).count();
    }
    tr.commit();
    if (numero != esperado) state.SkipWithError("the walk did not stop at the first gap");
    state.counters["open_ms"] = benchmark::Counter(abrir, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(suelo, benchmark::Counter::kAvgIterations);
    state.counters["numero"] = numero;
}

}  // namespace

BENCHMARK_CAPTURE(BM_GetListaNumeros, no_gap_200000, 1, kTickets + 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GetListaNumeros, gap_at_3_of_200000, 2, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
