// How long a cook waits for the board: a refresh of the order board (the board
// query with the summary and chart queries, the build of every panel and
// line, and the first paint of the visible area) on the offscreen platform,
// for 50, 200 and 1000 open lines of five lines per order, one order changed
// by another station before each refresh.
//
// Counters per refresh: query_ms (the board's data refresh), rows_ms (the
// board's lines alone, every line read anew as the first refresh and a full
// read do, apart from query_ms), build_ms (panels and widgets) and
// paint_ms (the pending events and the first paint of the visible area).
// Medians over five repetitions. Beside them, figures a busy machine does not
// change: the CPU time the data refresh took on this thread (the embedded
// engine runs the statements on the caller's thread) and the statements it
// prepared and ran.
//
// With --table it prints, instead of Google Benchmark's report, one
// tab-separated row per figure as scripts/bench shows them (measure, open
// orders, open lines, samples, median, p95, unit, goal).
#include "bench/BenchTable.h"
#include "db/Contadores.h"
#include "monitor/tests/KitchenBoard.h"
#include "testsupport/QtTestApp.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <vector>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Every refresh timed, per number of lines: the whole and its parts.
struct Samples {
    std::vector<double> total, query, build, paint, queryCpu, anew;
    db::ContadoresSentencias statements;  // of the last refresh
};
std::map<int, Samples> &Timed()
{
    static std::map<int, Samples> timed;
    return timed;
}

// Full builds timed, per number of lines.
std::map<int, std::vector<double>> &FullBuilds()
{
    static std::map<int, std::vector<double>> builds;
    return builds;
}

void PrintTable()
{
    for (const auto &[lines, s] : Timed()) {
        const double total = benchtable::Percentile(s.total, 0.5);
        auto row = [&](const std::string &measure, const std::vector<double> &v, const char *goal) {
            benchtable::Print({measure, lines / 5, lines, v, "ms", goal});
        };
        auto share = [&](const char *part, const std::vector<double> &v) {
            const double part50 = benchtable::Percentile(v, 0.5);
            const int pc = total > 0 ? static_cast<int>(part50 * 100 / total + 0.5) : 0;
            row("  " + std::string(part) + " (" + std::to_string(pc) + " %)", v, "-");
        };
        row("board refresh (query + build + paint)", s.total, lines >= 1000 ? "< 50" : "-");
        share("query", s.query);
        share("build", s.build);
        share("paint", s.paint);
        row("  query CPU time (this thread)", s.queryCpu, "-");
        row("  the lines read anew (a full read, lines only)", s.anew, "-");
        benchtable::Print({"  statements run per refresh", lines / 5, lines,
                           {static_cast<double>(s.statements.ejecutadas)}, "", "-"});
        benchtable::Print({"  statements prepared per refresh", lines / 5, lines,
                           {static_cast<double>(s.statements.preparadas)}, "", "-"});
    }
    for (const auto &[lines, v] : FullBuilds())
        benchtable::Print({"board built anew + paint", lines / 5, lines, v, "ms", "-"});
}

// A kitchen with `lines` open lines on monitor COC: per order a dish with a
// comment and its extra, a menu starter, a main course in preparation and a
// menu main course, sent over the last hour.
std::unique_ptr<kitchen::KitchenWorld> MakeKitchen(int lines)
{
    auto w = std::make_unique<kitchen::KitchenWorld>(false);
    const char *places[] = {"M01", "M02", "T01"};
    int idLin = 1;
    for (int order = 0; order < lines / 5; ++order) {
        const int id = 1000 + order;
        const int minutes = 60 - (order * 60) / (lines / 5);
        kitchen::Comanda c;
        c.Id = id;
        c.NumComanda = order + 1;
        c.Localizador = places[order % 3];
        c.MinutosEnvio = minutes;
        c.Comensales = 2 + order % 4;
        w->Add(c);
        auto line = [&](int numLin, const char *concepto, int course) {
            kitchen::Linea l;
            l.IdComanda = id;
            l.IdEnvio = id;
            l.IdLin = idLin++;
            l.NumLinComanda = numLin;
            l.NumLin = numLin;
            l.Minutos = minutes;
            l.Concepto = concepto;
            l.LOrdArt = course;
            return l;
        };
        auto menu = [&](int position, const char *grupo, int course, const char *concepto) {
            kitchen::Linea l = kitchen::MenuDish(id, idLin++, position, grupo, course, concepto);
            l.IdEnvio = id;
            l.Minutos = minutes;
            return l;
        };
        kitchen::Linea dish = line(1, "Croquetas de jamón", 1);
        dish.Cantidad = 2;
        dish.Comentario = "sin gluten";
        w->Add(dish);
        w->AddExtra(dish, "Alioli");
        w->Add(menu(1000, "PRIMEROS", 1, "Ensalada mixta"));
        kitchen::Linea main = line(2, "Entrecot a la brasa", 2);
        main.Estado = "1";
        w->Add(main);
        w->Add(menu(2000, "SEGUNDOS", 2, "Merluza en salsa verde"));
    }
    w->Flush();
    return w;
}

// The board of the main window with the time of each dish shown.
struct BoardScreen : kitchen::KitchenBoard {
    explicit BoardScreen(kitchen::KitchenWorld &w) : KitchenBoard(w, 0, 1920, 1000)
    {
        board->Settings.MostrarTiempoLinea = true;
    }
};

// One kitchen per size, made on first use and closed before the program ends.
std::map<int, std::unique_ptr<kitchen::KitchenWorld>> &Kitchens()
{
    static std::map<int, std::unique_ptr<kitchen::KitchenWorld>> kitchens;
    return kitchens;
}

void BM_BoardRefresh(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    auto &kitchen = Kitchens()[lines];
    if (!kitchen) kitchen = MakeKitchen(lines);
    BoardScreen s(*kitchen);
    TBoardReads reads(s.reads);

    double query = 0, rows = 0, build = 0, paint = 0;
    int order = 0;
    for (auto _ : state) {
        // Another station changed one order since the last refresh: its main
        // course went into preparation or back.
        kitchen->Exec("UPDATE LINEACOMANDA SET ESTADO_PREP=IIF(ESTADO_PREP='1','0','1') WHERE IDCOMANDA=" +
                      std::to_string(1000 + order++ % (lines / 5)) + " AND LORDART=2 AND PARTEDEMENU='N'");
        const auto t0 = Clock::now();
        std::vector<BoardRow> boardRows;
        {
            db::ReadScope scope(s.reads);
            reads.Lines().Invalidate();
            boardRows = reads.Rows(s.data.Monitor, BoardFilter{}, false);
        }
        const auto t1 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        const db::ContadoresSentencias c0 = db::contadoresSentencias();
        s.data.Refresh(BoardFilter{});
        const db::ContadoresSentencias c1 = db::contadoresSentencias();
        const double cpu1 = ThreadCpuMs();
        const auto t2 = Clock::now();
        s.board->BuildBoard(s.data.Rows);
        const auto t3 = Clock::now();
        // What the event loop does before the screen shows the board: polish
        // the new widgets and paint the window once.
        QCoreApplication::processEvents();
        const auto t4 = Clock::now();
        // The refresh the cook waits for is the data refresh, the build and the paint.
        state.SetIterationTime(std::chrono::duration<double>(t4 - t1).count());
        rows += Ms(t1 - t0);
        query += Ms(t2 - t1);
        build += Ms(t3 - t2);
        paint += Ms(t4 - t3);
        Samples &timed = Timed()[lines];
        timed.total.push_back(Ms(t4 - t1));
        timed.query.push_back(Ms(t2 - t1));
        timed.build.push_back(Ms(t3 - t2));
        timed.paint.push_back(Ms(t4 - t3));
        timed.queryCpu.push_back(cpu1 - cpu0);
        timed.anew.push_back(Ms(t1 - t0));
        timed.statements = {c1.preparadas - c0.preparadas, c1.ejecutadas - c0.ejecutadas};
        if (static_cast<int>(boardRows.size()) != lines) state.SkipWithError("unexpected number of rows");
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["query_ms"] = benchmark::Counter(query, avg);
    state.counters["rows_ms"] = benchmark::Counter(rows, avg);
    state.counters["build_ms"] = benchmark::Counter(build, avg);
    state.counters["paint_ms"] = benchmark::Counter(paint, avg);
    state.counters["widgets"] = s.board->Widgets().GetCount();
    state.counters["panels"] = s.board->OrderPanelCount();
}

// A build of every panel anew (the first board, another filter, other
// columns) and its first paint, from the rows of one query.
void BM_BoardFullBuild(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    auto &kitchen = Kitchens()[lines];
    if (!kitchen) kitchen = MakeKitchen(lines);
    BoardScreen s(*kitchen);
    s.data.Refresh(BoardFilter{});
    for (auto _ : state) {
        s.board->ClearBoard();
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        s.board->BuildBoard(s.data.Rows);
        QCoreApplication::processEvents();
        FullBuilds()[lines].push_back(Ms(Clock::now() - t0));
    }
}

}  // namespace

BENCHMARK(BM_BoardFullBuild)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_BoardRefresh)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    testsupport::qtApp();
    bool table = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--table") == 0) {
            table = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (table) {
        // The report goes nowhere: the table is printed from the samples.
        struct Null : std::streambuf {
            int overflow(int c) override { return c; }
        } null;
        std::ostream nowhere(&null);
        benchmark::ConsoleReporter quiet;
        quiet.SetOutputStream(&nowhere);
        quiet.SetErrorStream(&nowhere);
        benchmark::RunSpecifiedBenchmarks(&quiet);
        PrintTable();
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    Kitchens().clear();
    benchmark::Shutdown();
    return 0;
}
