// Kitchen monitors signing in on a server starved of the processor that
// still answers: are they taken for monitors of a dead one?
//
// The benchmark starts a Firebird server of its own on 127.0.0.1 (the test
// fixture's private server, in SuperClassic and Super mode; with --modes
// classic also in Classic mode), puts the demo kitchen on it with open orders
// for monitor COCINA, nices its processes and holds them to a share of one
// core (--share, 0.3 unless given; a cpu control group where the machine
// allows one, as an administrator would hold a busy engine, else a stop/go
// cycle; the Classic processes its listener forks later are held too). Beside
// it, zeltora-generator sends orders at a busy service's rate and a terminal
// holds the oldest open order's dish lines in a transaction it keeps open (--hold MS, 3500
// unless given) and rolls back, again and again. Then N monitors (--monitors,
// 10 unless given), each a process of its own (this program again, in the
// monitor role: the data module signs the demo's cook in and the main window
// shows COCINA), start at once through a relay whose every answer comes late
// (--delay MS, 100 unless given: a slow link), and, once signed in, their
// cook taps "Listo" on a dish every --tap-every ms (2000) for --seconds (60):
//
//   sign-in                 the monitor started -> its first board shown
//   signed in               monitors that showed their board (of N)
//   starts that showed the question  monitors whose start asked about a
//                           database that does not answer ("No se puede
//                           abrir…", "No se puede establecer una
//                           conexión…": a server taken for one that does
//                           not answer); the question
//                           stays up until the start's check closes it
//                           (the server answered), or to the run's end
//   time with the banner up per monitor, from its first board on, of the
//                           seconds run
//   taps tried / stored     all the cooks' taps, and those committed (a tap
//                           told not saved, or uncertain, is not)
//
// Prints one tab-separated row per figure (scripts/bench makes the table):
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
//
//   kitchen_starved_bench [--monitors 10] [--seconds 60] [--modes superclassic,super] [--share 0.3]
//                         [--delay 100] [--hold 3500] [--tap-every 2000] [--orders 50] [--rate 60]
//                         [--generator PATH]
// With ZEL_BENCH_KEEP set the folder with the traces and logs is kept.
#include "bench/BenchTable.h"
#include "bench/KitchenBench.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"


#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using benchtable::Figure;
using benchtable::Print;
using kitchenbench::Clock;
using kitchenbench::Say;
using kitchenbench::Sleep;

namespace {

// Every box answers at once but the start's question about a server that
// does not answer: that one stays up, as the program's does, until the
// start's own check finds the server answering and closes it (the start goes
// on), or until the run is over (ZEL_BENCH_END_NS, on the monotonic clock),
// when the cook leaves it with "Cancelar" and the start ends.
class Boxes : public testsupport::MessageRecorder {
public:
    int showMessage(const framework::MessageRequest &request) override
    {
        if (request.message.find("¿Desea ver el mensaje de error?") == std::string::npos)
            return MessageRecorder::showMessage(request);
        Say("question", TRefreshTrace::NowNs());
        std::cerr << "pregunta: " << request.message << "\n";
        MessageRecorder::showMessage(request);
        long long end = 0;
        if (const char *e = std::getenv("ZEL_BENCH_END_NS")) end = std::atoll(e);
        const long long left = (end - TRefreshTrace::NowNs()) / 1'000'000;
        int r = mb::IdCancel;
        if (left > 0) {
            QEventLoop up;
            QTimer over;
            over.setSingleShot(true);
            QObject::connect(&over, &QTimer::timeout, &up, [&up] { up.exit(mb::IdCancel); });
            over.start(static_cast<int>(std::min<long long>(left, 24 * 3600 * 1000LL)));
            shown_ = &up;
            r = up.exec();
            shown_ = nullptr;
        }
        Say(r == TMonitorData::kRespondio ? "question-gone" : "question-left", TRefreshTrace::NowNs());
        return r;
    }
    void closeMessage(int result) override
    {
        if (shown_) shown_->exit(result);
    }

private:
    QEventLoop *shown_ = nullptr;
};

// ---------------------------------------------------------------------------
// The monitor role: a kitchen screen that says when it shows its first
// board, its banner and each tap's outcome, and taps every `every` ms.

int RunMonitor(int argc, char **argv, const std::string &commands)
{
    Say("started", TRefreshTrace::NowNs());
    Boxes messages;
    kitchenbench::MonitorRole role(argc, argv);
    kitchenbench::Tap tap(messages);

    bool tapping = false;
    int every = 2000, seed = 0;
    if (const char *e = std::getenv("ZEL_TAP_EVERY_MS")) every = std::max(100, std::atoi(e));
    long long nextTap = 0;
    return role.Run(
        commands, 5,
        [&] {
            const long long now = TRefreshTrace::NowNs();
            role.SayUp(now);
            role.SayBanner(now);
            if (tapping && !tap.Asked() && now >= nextTap) {
                if (tap.Make(role, ++seed)) Say("tapped", now);
                nextTap = now + every * 1'000'000LL;
            }
            if (const std::optional<bool> saved = tap.Answer(role))
                Say(*saved ? "stored" : "refused", TRefreshTrace::NowNs());
        },
        [&](const std::string &line) {
            if (line == "tap") tapping = role.Up();
            if (line == "stop") tapping = false;
        });
}

// ---------------------------------------------------------------------------
// The benchmark's own role.

struct Options {
    int monitors = 10;
    int seconds = 60;
    std::vector<std::string> modes = {"superclassic", "super"};
    double share = 0.3;
    int delayMs = 100;
    int holdMs = 3500;
    int tapEveryMs = 2000;
    int orders = 50;
    int rate = 60;
    std::string generator;
};

// A terminal that holds the oldest open order's dish lines (an update) in a transaction it
// keeps open `hold`, then rolls it back and holds it again, until it goes.
class RowHolder {
public:
    RowHolder(std::unique_ptr<db::Database> base, std::chrono::milliseconds hold)
        : base_(std::move(base)), hold_(hold), thread_([this] { Run(); })
    {
    }
    ~RowHolder()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void Run()
    {
        while (!stop_) {
            try {
                db::Transaction tr(*base_);
                db::Statement s(tr);
                s.sql().add("UPDATE LINEACOMANDA SET FINALIZADO=FINALIZADO WHERE IDCOMANDA=(SELECT MIN(IDCOMANDA) FROM "
                            "LINEACOMANDA WHERE CODMON_='COCINA' AND FINALIZADO=0)");
                s.execute();
                const auto until = Clock::now() + hold_;
                while (!stop_ && Clock::now() < until) Sleep(20);
                tr.rollback();
            } catch (const std::exception &e) {
                std::cerr << "terminal que retiene una fila: " << e.what() << "\n";
                Sleep(200);
            }
        }
    }

    std::unique_ptr<db::Database> base_;
    std::chrono::milliseconds hold_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class StarvedBench {
public:
    StarvedBench(const Options &o, const std::string &folder, const std::string &mode)
        : o_(o), folder_(folder + "/" + mode), mode_(mode), server_(kitchenbench::ServerOptionsFor(mode)),
          demo_(folder_ + "/demo")
    {
    }

    void Run()
    {
        demo_.Crear(KitchenDemo::kMonitorDefecto);
        demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        {
            std::unique_ptr<db::Database> base = server_.connect(demo_.Empresa());
            kitchenbench::FillKitchen(*base, o_.orders);
            lines_ = kitchenbench::OpenLines(*base);
        }
        const std::string address = server_.address(demo_.Empresa());
        std::string label = mode_ == "classic" ? "Classic server" : mode_ == "superclassic" ? "SuperClassic server" : "Super server";
        label += " held to " + std::to_string(static_cast<int>(o_.share * 100 + 0.5)) + " % of a core, " +
                 std::to_string(o_.monitors) + " monitors";

        // A kitchen's monitors have run before: the program's own system
        // database is there (the first start makes it).
        {
            kitchenbench::MonitorProcess first;
            first.Start(demo_, folder_ + "/commands-first", folder_ + "/trace-first.log", folder_ + "/monitor-first.log");
            first.WaitUp(std::chrono::seconds(90));
            first.Quit();
        }

        // The server busy before the monitors come: the generator, the held row, the hold.
        RowHolder holder(server_.connect(demo_.Empresa()), std::chrono::milliseconds(o_.holdMs));
        testsupport::ChildProcess generator({o_.generator, "--database", address, "--rate", std::to_string(o_.rate),
                                             "--count", std::to_string(o_.rate * (o_.seconds + 120) / 60),
                                             "--monitors", "COCINA", "--seed", "4242"},
                                            {{"ISC_PASSWORD", server_.password()}}, folder_ + "/generator.log");
        testsupport::HeldToAShareOfACore held(server_, o_.share);
        std::cerr << label << ": held by " << held.How() << "\n";
        testsupport::TcpRelay relay(server_.port());
        relay.delayAnswers(std::chrono::milliseconds(o_.delayMs));
        demo_.UsarServidor("127.0.0.1", relay.port(), server_.password());
        Sleep(1000);

        std::vector<std::unique_ptr<kitchenbench::MonitorProcess>> monitors;
        std::vector<long long> started;
        setenv("ZEL_TAP_EVERY_MS", std::to_string(o_.tapEveryMs).c_str(), 1);
        const long long runEnd = TRefreshTrace::NowNs() + o_.seconds * 1'000'000'000LL;
        setenv("ZEL_BENCH_END_NS", std::to_string(runEnd).c_str(), 1);
        for (int i = 0; i < o_.monitors; ++i) {
            auto m = std::make_unique<kitchenbench::MonitorProcess>();
            const std::string name = std::to_string(i);
            m->Start(demo_, folder_ + "/commands-" + name, folder_ + "/trace-" + name + ".log",
                     folder_ + "/monitor-" + name + ".log");
            started.push_back(TRefreshTrace::NowNs());
            monitors.push_back(std::move(m));
        }
        // Each cook taps from their first board on, for the time asked.
        const auto end = Clock::now() + std::chrono::seconds(o_.seconds);
        std::vector<bool> tapping(monitors.size(), false);
        while (Clock::now() < end) {
            for (std::size_t i = 0; i < monitors.size(); ++i)
                if (!tapping[i] && !monitors[i]->Lines("up").empty()) {
                    tapping[i] = true;
                    monitors[i]->Command("tap");
                }
            Sleep(50);
        }
        const long long over = TRefreshTrace::NowNs();
        for (auto &m : monitors) m->Command("stop");
        Sleep(std::max(3000, 2 * o_.delayMs * 10));  // the taps under way answered

        Figure signIn{label + ": start -> first board", o_.orders, lines_, {}, "ms", "-"};
        Figure bannerUp{label + ": time with the banner up, from the first board", o_.orders, lines_, {}, "s", "0"};
        int signedIn = 0, questioned = 0, tried = 0, stored = 0;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const kitchenbench::MonitorProcess &m = *monitors[i];
            auto at = [](const std::string &line) { return std::stoll(line.substr(line.find(' ') + 1)); };
            const std::vector<std::string> up = m.Lines("up");
            if (!m.Lines("question").empty()) ++questioned;
            tried += static_cast<int>(m.Lines("tapped").size());
            stored += static_cast<int>(m.Lines("stored").size());
            if (up.empty()) {
                std::cerr << label << ", monitor " << i << ": not signed in, questions " << m.Lines("question").size()
                          << ", gone by themselves " << m.Lines("question-gone").size() << "\n";
                continue;
            }
            ++signedIn;
            const long long first = at(up.front());
            signIn.samples.push_back((first - started[i]) / 1e6);
            // The banner's spans from the first board to the end of the run.
            long long shownSince = -1, total = 0;
            std::istringstream ss(m.process->output());
            std::string line;
            while (std::getline(ss, line)) {
                const bool on = line.rfind("banner ", 0) == 0, off = line.rfind("live ", 0) == 0;
                if (!on && !off) continue;
                const long long t = std::clamp(at(line), first, over);
                if (on && shownSince < 0) shownSince = t;
                if (off && shownSince >= 0) {
                    total += t - shownSince;
                    shownSince = -1;
                }
            }
            if (shownSince >= 0) total += over - shownSince;
            bannerUp.samples.push_back(total / 1e9);
            std::cerr << label << ", monitor " << i << ": signed in in " << (first - started[i]) / 1e6
                      << " ms, questions " << m.Lines("question").size() << ", banner up " << total / 1e9
                      << " s, taps " << m.Lines("tapped").size() << " stored " << m.Lines("stored").size() << "\n";
        }
        for (auto &m : monitors) m->Quit();
        generator.stop();
        held.Undo();

        auto count = [&](const std::string &measure, int value, const std::string &unit, const std::string &goal) {
            std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", measure.c_str(), o_.orders, lines_, o_.monitors, value,
                        value, unit.c_str(), goal.c_str());
            std::fflush(stdout);
        };
        Print(signIn);
        count(label + ": signed in", signedIn, "monitors", std::to_string(o_.monitors));
        count(label + ": starts that showed the question", questioned, "monitors", "0");
        Print(bannerUp);
        count(label + ": taps tried", tried, "taps", "-");
        count(label + ": taps stored", stored, "taps", "= tried");
    }

private:
    Options o_;
    std::string folder_, mode_;
    testsupport::PrivateServer server_;
    KitchenDemo demo_;
    int lines_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    kitchenbench::ChildRole(argc, argv, "--monitor",
                            [&](const std::string &commands) { return RunMonitor(argc, argv, commands); });

    Options o;
    o.generator = kitchenbench::GeneratorOfThisBuild();
    if (!kitchenbench::CommandLine()
             .Whole("--monitors", o.monitors, 1)
             .Whole("--seconds", o.seconds, 5)
             .Option("--share", [&](const char *v) { o.share = std::clamp(std::atof(v), 0.05, 1.0); })
             .Whole("--delay", o.delayMs, 0)
             .Whole("--hold", o.holdMs, 0)
             .Whole("--tap-every", o.tapEveryMs, 100)
             .Whole("--orders", o.orders, 1)
             .Whole("--rate", o.rate, 1)
             .Text("--generator", o.generator)
             .Modes("--modes", o.modes)
             .Read(argc, argv,
                   "kitchen_starved_bench [--monitors 10] [--seconds 60] [--modes superclassic,super,classic] "
                   "[--share 0.3] [--delay 100] [--hold 3500] [--tap-every 2000] [--orders 50] [--rate 60] "
                   "[--generator RUTA]"))
        return 2;
    if (!fs::exists(o.generator)) {
        std::cerr << "No se encuentra " << o.generator << "\n";
        return 1;
    }

    return kitchenbench::InFolder("kitchen_starved_bench", [&](const std::string &folder) {
        for (const std::string &mode : o.modes) {
            fs::create_directories(folder + "/" + mode);
            StarvedBench bench(o, folder, mode);
            bench.Run();
        }
    });
}
