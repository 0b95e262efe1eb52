// A kitchen monitor under faults of its database server at random moments,
// round after round: whether it ever crashes, freezes or stays away.
//
// The program starts a Firebird server of its own on 127.0.0.1 (the test
// fixture's private server, Super mode as Debian's firebird3.0-server runs
// unless --mode says otherwise), puts the demo kitchen on it and starts one
// monitor, a process of its own (this program again, in the monitor role,
// offscreen, with core dumps on), which reaches the server through a relay
// (testsupport::TcpRelay) and taps "Preparación" and "Listo" on the dishes of
// its screen every few hundred milliseconds, asks for the board now and then,
// and keeps its connection watch. Each round waits a random moment, then
// does one of these to the server:
//
//   stop      every process of the server stopped (SIGSTOP) for 0.2 to 6 s,
//             then let go on (SIGCONT), as a server that hangs
//   reset     every connection through the relay closed at once, the server
//             going on (a reset of the network or of the server's sockets)
//   kill      the server killed (SIGKILL), its port refusing, and started
//             again 0.2 to 2 s later on another port, which the relay passes
//             to (a server stopped under its connections keeps its port a
//             minute)
//   silence   the relay falls silent for 0.2 to 6 s in one of its kinds (its
//             port refusing, answering no handshake, taking connections and
//             answering nothing), then answers again
//
// and then waits for the monitor: when its banner showed, it must be gone
// within 2 s of the server answering again (the figure asked of a kitchen;
// a loaded machine may need longer: --back-ms). Meanwhile the monitor tells
// every stall of its window's thread longer than 4 s; one of a minute is
// taken for a window frozen for good, and the monitor aborts itself so its
// core shows where. A monitor that ends by itself is a crash: its core
// (core dumps are on, core_pattern "core": in the round's folder) is read
// with gdb when it is installed, and a new monitor goes on with the next
// round.
//
// Prints the counts as tab-separated rows (scripts/bench makes the table),
// and on standard error each round and where every crash or freeze was.
//
//   kitchen_faults_bench [--rounds 200] [--seed N] [--mode super|superclassic|classic] [--back-ms 2000]
// With ZEL_BENCH_KEEP set the folder with the logs and cores is kept.
#include "bench/BenchTable.h"
#include "bench/KitchenBench.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kitchenbench::Clock;
using kitchenbench::Say;
using kitchenbench::Sleep;

namespace {

constexpr long long kStallMs = 4000;     // a window held longer is frozen
constexpr long long kFrozenMs = 60000;   // held this long: frozen for good

long long NowNs() { return TRefreshTrace::NowNs(); }

// ---------------------------------------------------------------------------
// The monitor role.

int RunMonitor(int argc, char **argv, const std::string &commands)
{
    // Cores on, written beside the commands file.
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
    if (::chdir(fs::path(commands).parent_path().c_str()) != 0) std::perror("chdir");

    testsupport::MessageRecorder messages;  // every box answers at once
    kitchenbench::MonitorRole role(argc, argv);

    // The window's thread beats every 20 ms; a thread of its own looks.
    std::atomic<long long> beat{NowNs()};
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const long long now = NowNs();
        const long long gap = (now - beat.exchange(now)) / 1'000'000;
        if (gap > kStallMs) Say("stall", gap);
    });
    heart.start(20);
    std::atomic<bool> ending{false};
    std::thread watchdog([&] {
        while (!ending) {
            Sleep(500);
            if ((NowNs() - beat) / 1'000'000 > kFrozenMs) {
                Say("frozen", (NowNs() - beat) / 1'000'000);
                std::abort();  // its core shows where the window waits
            }
        }
    });

    int seed = 0;
    long long nextTap = 0;
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    const int rc = role.Run(
        commands, 5,
        [&] {
            const long long now = NowNs();
            role.SayUp(now);
            role.SayBanner(now);
            if (role.Up() && now >= nextTap) {
                // A dish of the screen to "Preparación" or "Listo", or the board asked for.
                const int what = static_cast<int>(random() % 5);
                if (what == 4)
                    role.window->acRefrescarExecute();
                else
                    role.TapOne(++seed, what < 2 ? &TFMainMonitor::acPreparacionExecute
                                                 : &TFMainMonitor::acListoExecute);
                nextTap = NowNs() + (150 + static_cast<long long>(random() % 400)) * 1'000'000;
            }
        },
        [](const std::string &) {});
    ending = true;
    watchdog.join();
    return rc;
}

// ---------------------------------------------------------------------------
// The program's own role.

struct Options {
    int rounds = 200;
    unsigned seed = 0;
    std::string mode = "super";
    long long backMs = 2000;
};

struct Counts {
    int rounds = 0, crashes = 0, frozen = 0, stalls = 0, late = 0, never = 0, banners = 0;
    std::vector<double> backMs;  // from answering again to the banner gone, where it showed
};

// What one round left: its times (negative: none) and the monitor's
// resources once it was over.
struct RoundFigures {
    double bannerMs = -1, backMs = -1;  // fault -> banner; answering -> banner gone
    double threads = -1, fds = -1, rssKb = -1, attachments = -1;
};

// A process's threads, descriptors and resident memory (kB), from /proc.
void ProcessUse(long pid, RoundFigures &f)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) f.threads = std::atof(line.c_str() + 8);
        if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::atof(line.c_str() + 6);
    }
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    if (!ec) f.fds = n;
}

class FaultsBench {
public:
    FaultsBench(const Options &o, const std::string &folder)
        : o_(o), folder_(folder), server_(kitchenbench::ServerOptionsFor(o.mode)), demo_(folder + "/demo"),
          random_(o.seed ? o.seed : std::random_device{}())
    {
    }

    void Run()
    {
        demo_.Crear(KitchenDemo::kMonitorDefecto);
        relay_ = std::make_unique<testsupport::TcpRelay>(server_.port());
        demo_.UsarServidor("127.0.0.1", relay_->port(), server_.password());
        {
            std::unique_ptr<db::Database> base = server_.connect(demo_.Empresa());
            kitchenbench::FillKitchen(*base, 40);
        }
        StartMonitor();
        Counts all;
        std::map<std::string, Counts> byKind;
        for (int round = 1; round <= o_.rounds; ++round) {
            const std::string kind = Round(round, all, byKind);
            ++all.rounds;
            ++byKind[kind].rounds;
        }
        const std::vector<RoundFigures> rounds = rounds_;
        monitor_.Quit(std::chrono::seconds(20));
        auto rows = [&](const std::string &label, const Counts &c) {
            auto row = [&](const std::string &what, double value, const char *goal) {
                benchtable::Print({label + ": " + what, 40, 0, {value}, "", goal});
            };
            row("rounds", c.rounds, "-");
            row("banners shown", c.banners, "-");
            row("crashes", c.crashes, "0");
            row("windows frozen past 4 s", c.frozen + c.stalls, "0");
            row("kitchens not back within " + std::to_string(o_.backMs) + " ms of the server answering",
                c.late + c.never, "0");
            row("  of them never back (a minute)", c.never, "0");
        };
        rows("all", all);
        for (const auto &[kind, c] : byKind) rows(kind, c);
        if (!all.backMs.empty()) {
            benchtable::Figure f{"answering -> banner gone", 40, 0, all.backMs, "ms", "< 2000"};
            benchtable::Print(f);
        }
        // The first rounds beside the last ones: nothing may grow or slow
        // down round after round.
        const std::size_t part = std::max<std::size_t>(1, std::min<std::size_t>(20, rounds.size() / 3));
        auto figure = [&](const std::string &what, bool last, double RoundFigures::*field, const char *unit,
                          const char *goal) {
            std::vector<double> samples;
            const std::size_t from = last ? rounds.size() - std::min(part, rounds.size()) : 0;
            const std::size_t to = last ? rounds.size() : std::min(part, rounds.size());
            for (std::size_t i = from; i < to; ++i)
                if (rounds[i].*field >= 0) samples.push_back(rounds[i].*field);
            if (samples.empty()) return;
            benchtable::Print({(last ? "last " : "first ") + std::to_string(to - from) + " rounds: " + what, 40, 0,
                               samples, unit, goal});
        };
        for (const bool last : {false, true}) {
            figure("fault -> banner", last, &RoundFigures::bannerMs, "ms", "level");
            figure("answering -> banner gone", last, &RoundFigures::backMs, "ms", "< 2000");
            figure("monitor threads", last, &RoundFigures::threads, "", "level");
            figure("monitor descriptors", last, &RoundFigures::fds, "", "level");
            figure("monitor resident memory", last, &RoundFigures::rssKb, "kB", "level");
            figure("server attachments", last, &RoundFigures::attachments, "", "level");
        }
    }

private:
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    void StartMonitor()
    {
        ++monitors_;
        const std::string dir = folder_ + "/monitor" + std::to_string(monitors_);
        fs::create_directories(dir);
        monitor_ = kitchenbench::MonitorProcess{};
        monitor_.Start(demo_, dir + "/commands", dir + "/trace.log", dir + "/monitor.log");
        seen_ = 0;
        monitor_.WaitUp(std::chrono::seconds(120));
        Sleep(1000);
    }

    // The monitor's output lines not looked at yet.
    std::vector<std::string> NewLines()
    {
        std::vector<std::string> lines;
        std::istringstream ss(monitor_.process->output());
        std::string line;
        int n = 0;
        while (std::getline(ss, line))
            if (n++ >= seen_) lines.push_back(line);
        seen_ = n;
        return lines;
    }

    // Looks at what the monitor said: banners, stalls, its end.
    struct Seen {
        std::optional<long long> banner, live;
        int stalls = 0;
        bool frozen = false, ended = false;
    };
    void Look(Seen &s)
    {
        for (const std::string &line : NewLines()) {
            const auto space = line.find(' ');
            if (space == std::string::npos) continue;
            const std::string word = line.substr(0, space);
            const long long value = std::atoll(line.c_str() + space + 1);
            if (word == "banner") s.banner = value, s.live.reset();
            if (word == "live") s.live = value;
            if (word == "stall") {
                ++s.stalls;
                std::cerr << "  the window stood still " << value << " ms\n";
            }
            if (word == "frozen") s.frozen = true;
        }
        if (monitor_.process->poll()) s.ended = true;
    }

    // Where the monitor's threads were, from its core (gdb, when installed).
    void TellCore(const std::string &why)
    {
        const std::string dir = folder_ + "/monitor" + std::to_string(monitors_);
        std::string core;
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("core", 0) == 0) core = entry.path().string();
        std::cerr << "  " << why << "; exit " << monitor_.process->poll().value_or(-1) << "; core: "
                  << (core.empty() ? "none" : core) << "\n";
        const std::string tail = monitor_.process->output();
        std::cerr << "  its last words: " << tail.substr(tail.size() > 600 ? tail.size() - 600 : 0) << "\n";
        const std::string gdb = testsupport::findProgram("gdb");
        if (core.empty() || gdb.empty()) return;
        const std::string out = dir + "/backtrace.txt";
        testsupport::runProgram({gdb, "-batch", "-ex", "thread apply all bt 30", "/proc/self/exe", core}, {}, out,
                                std::chrono::seconds(120));
        std::cerr << "  backtrace: " << out << "\n";
        keep_ = true;
    }

    void SignalServer(int signal)
    {
        for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), signal);
    }

    // Every dish back to waiting, so the monitor always has some to tap.
    void Replenish()
    {
        try {
            std::unique_ptr<db::Database> base = server_.connect(demo_.Empresa());
            kitchenbench::Exec(*base, "UPDATE LINEACOMANDA SET ESTADO_PREP = '0' WHERE ESTADO_PREP <> '0'");
        } catch (const std::exception &e) {
            std::cerr << "  (the dishes were not put back: " << e.what() << ")\n";
        }
    }

    // One round: a random moment, a fault, the monitor waited for.
    std::string Round(int round, Counts &all, std::map<std::string, Counts> &byKind)
    {
        static const std::vector<std::string> kinds{"stop", "reset", "kill", "silence"};
        const std::string kind = kinds[static_cast<std::size_t>(Between(0, 3))];
        Counts &mine = byKind[kind];
        Seen seen;
        Look(seen);  // what came before the round is not the round's
        seen = {};
        Sleep(Between(0, 2500));
        const long long faultAt = NowNs();
        long long answering = 0;
        std::string what = kind;
        if (kind == "stop") {
            const int ms = Between(200, 6000);
            what += " " + std::to_string(ms) + " ms";
            SignalServer(SIGSTOP);
            Sleep(ms);
            SignalServer(SIGCONT);
            answering = NowNs();
        } else if (kind == "reset") {
            relay_->cutWhen([] { return true; }, [] {});
            // Cut as soon as the server next answers anything; the monitor
            // asks every second at least.
            if (!relay_->waitForCut(std::chrono::seconds(5))) relay_->cutWhen({}, {});
            answering = NowNs();
        } else if (kind == "kill") {
            const int ms = Between(200, 2000);
            what += ", back after " + std::to_string(ms) + " ms";
            relay_->refuseNew(true);  // nothing listens on its port meanwhile
            server_.stop(true);
            Sleep(ms);
            server_.moveToAnotherPort();
            relay_->passTo(server_.port());
            relay_->refuseNew(false);
            answering = std::chrono::duration_cast<std::chrono::nanoseconds>(server_.listeningSince().time_since_epoch()).count();
        } else {
            using Silence = testsupport::TcpRelay::Silence;
            const Silence how = static_cast<Silence>(Between(0, 2));
            const int ms = Between(200, 6000);
            what += std::string(how == Silence::Refused ? " (refused)" : how == Silence::Unanswered ? " (no handshake)"
                                                                                                     : " (hung)") +
                    " " + std::to_string(ms) + " ms";
            relay_->hold(how);
            Sleep(ms);
            relay_->resume();
            answering = NowNs();
        }
        // The monitor comes back (when it noticed), or a minute passes.
        const auto until = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            Look(seen);
            const bool back = !seen.banner || (seen.live && *seen.live >= *seen.banner);
            if (seen.ended || seen.frozen) break;
            // Quiet for a while after answering and no banner pending: done.
            if (back && NowNs() - answering > 2'500'000'000LL) break;
            if (Clock::now() > until) break;
            Sleep(20);
        }
        RoundFigures figures;
        std::cerr << "round " << round << ": " << what << (seen.banner ? ", banner" : "");
        if (seen.banner) {
            figures.bannerMs = std::max<long long>(0, *seen.banner - faultAt) / 1e6;
            std::cerr << " " << figures.bannerMs << " ms after the fault";
            ++all.banners;
            ++mine.banners;
            if (seen.live && *seen.live >= *seen.banner) {
                const double ms = std::max<long long>(0, *seen.live - answering) / 1e6;
                all.backMs.push_back(ms);
                figures.backMs = ms;
                std::cerr << ", back " << ms << " ms after the server answered";
                if (ms > static_cast<double>(o_.backMs)) {
                    ++all.late;
                    ++mine.late;
                    std::cerr << " (late)";
                }
            } else if (!seen.ended && !seen.frozen) {
                ++all.never;
                ++mine.never;
                std::cerr << ", never back";
            }
        }
        std::cerr << "\n";
        all.stalls += seen.stalls;
        mine.stalls += seen.stalls;
        if (seen.ended || seen.frozen) {
            if (seen.frozen) {
                ++all.frozen;
                ++mine.frozen;
            } else {
                ++all.crashes;
                ++mine.crashes;
            }
            monitor_.process->wait(std::chrono::seconds(60));
            TellCore(seen.frozen ? "the window froze for good" : "the monitor ended by itself");
            StartMonitor();
        }
        Replenish();
        if (!seen.ended && !seen.frozen) {
            ProcessUse(monitor_.process->pid(), figures);
            figures.attachments = ServerAttachments();
            std::cerr << "  monitor: " << figures.threads << " threads, " << figures.fds << " descriptors, "
                      << figures.rssKb << " kB; " << figures.attachments << " attachments on the server\n";
        }
        rounds_.push_back(figures);
        return kind;
    }

    // The attachments to the kitchen's database but the one that counts them.
    double ServerAttachments()
    {
        try {
            return testsupport::OtherAttachments(*server_.connect(demo_.Empresa()));
        } catch (const std::exception &e) {
            std::cerr << "  (the attachments were not counted: " << e.what() << ")\n";
            return -1;
        }
    }

    Options o_;
    std::string folder_;
    testsupport::PrivateServer server_;
    KitchenDemo demo_;
    std::mt19937 random_;
    std::unique_ptr<testsupport::TcpRelay> relay_;
    kitchenbench::MonitorProcess monitor_;
    int monitors_ = 0;
    int seen_ = 0;
    std::vector<RoundFigures> rounds_;

public:
    bool keep_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    kitchenbench::ChildRole(argc, argv, "--monitor",
                            [&](const std::string &commands) { return RunMonitor(argc, argv, commands); });

    Options o;
    if (!kitchenbench::CommandLine()
             .Whole("--rounds", o.rounds, 1)
             .Option("--seed", [&](const char *v) { o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10)); })
             .Text("--mode", o.mode)
             .Whole("--back-ms", o.backMs, 1)
             .Read(argc, argv,
                   "kitchen_faults_bench [--rounds 200] [--seed N] [--mode super|superclassic|classic] "
                   "[--back-ms 2000]"))
        return 2;
    return kitchenbench::InFolder("kitchen_faults_bench", [&](const std::string &folder) {
        FaultsBench bench(o, folder);
        bench.Run();
        if (bench.keep_) ::setenv("ZEL_BENCH_KEEP", "1", 1);  // its cores and backtraces stay
    });
}
