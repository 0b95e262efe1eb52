// A kitchen monitor through an outage of its database server: how long the
// cook waits once the server is back.
//
// The benchmark starts a Firebird server of its own on 127.0.0.1 (the test
// fixture's private server, in SuperClassic mode, one process sharing the
// files as the embedded engine does, as the demo's server runs, and in Super
// mode, as Debian's firebird3.0-server runs by default; with --modes classic
// also in Classic mode, one process per connection), puts the demo kitchen on
// it with open orders for monitor COCINA and starts one monitor, a process of
// its own (this program again, in the monitor role: the data module signs the
// demo's cook in and the main window shows COCINA). Then, run after run, the
// server is stopped and started again: on its own port, and on another port,
// which the benchmark then writes into the settings and the suite's
// CONEXIONBD row, as a kitchen's installer would. On its own port a
// SuperClassic or Super server listens again at once; a Classic one only once
// the connections it ended are over, up to a minute later, which the row
// "stop -> listening again" shows. Then a second monitor reaches the server
// through a relay, which falls silent run after run, as a server whose
// machine lost its power or whose cable went (nothing closed, nothing
// answered), and answers again a second after the banner showed: its port
// refusing new connections, answering no handshake at all (as a machine
// that is off does), and taking them with nothing answering after (a server
// process that hangs while its machine's kernel goes on). As soon as the red banner goes away the cook taps
// "Listo" on a dish on the screen (again after 50 ms while it is not saved).
// Last, a third monitor opens its system databases as files of its own
// machine and only the business database on the server, whose processes are
// stopped (a hang), and let go on a second after the banner: how soon the
// banner came. Then a fourth monitor, through a relay again, meets the other
// kinds a kitchen meets: a slow link (150 ms an answer) whose machine then
// goes off, slow attachments (a second each: a loaded server) whose program
// then goes, and on a Classic server (a process per attachment) the process
// of the window's own connection stopped (its listener and the other
// processes answering), and another process of the database stopped holding
// the pages of the board's lines; each undone a second after the banner.
// Through every kind of outage the window's thread beats every 20 ms: how
// long it ever stood still.
//
//   stop -> banner            the server told to stop -> the monitor's banner
//                             "Sin conexión con la base de datos…" shown
//   listening -> banner gone  the server takes connections again -> banner hidden
//   listening -> first board  ... -> end of the first board refresh after it
//   listening -> tap stored   ... -> the cook's tap committed
//   silent -> banner          the relay falls silent (silent server: its port
//                             refusing; server answering no handshake; hung
//                             server) -> the banner shown
//   answering -> ...          the relay answers again -> banner gone, first
//                             board, tap stored (as from listening above)
//   hang -> banner            the server's processes stopped under the tap ->
//                             the banner (business database alone on it)
//   fault -> banner           one of the other kinds made as the cook taps ->
//                             the banner; answering -> ... as above, from the
//                             fault undone
//   window's longest stand-still  for every kind of outage above: the
//                             longest gap between two beats of the window's
//                             thread (every 20 ms) from just before the fault
//                             to the cook's tap stored after the return; in
//                             half the runs (the first included) the cook
//                             taps "Listo" as the fault comes ("a tap under
//                             way"), in the others not ("no tap")
//   floor: first attach       the server takes connections again after a stop
//                             -> the first attachment to the kitchen's database
//                             done (nothing else connecting): what the engine
//                             itself takes, below which no monitor comes back
//
// With --slow-attach N every attachment to the kitchen's three databases
// takes N ms more (a trigger on connect waits), as on a server too loaded to
// open them at once: what a monitor costs beyond the floor then shows.
//
// Prints one tab-separated row per figure (scripts/bench makes the table):
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
//
//   kitchen_outage_bench [--runs 5] [--orders 200] [--modes superclassic,super] [--slow-attach 0]
// With ZEL_BENCH_KEEP set the folder with the traces and logs is kept.
#include "bench/BenchTable.h"
#include "bench/KitchenBench.h"
#include "db/Database.h"
#include "db/Script.h"
#include "framework/MessageHook.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using benchtable::Figure;
using benchtable::Print;
using kitchenbench::Clock;
using kitchenbench::Say;
using kitchenbench::Sleep;

namespace {

constexpr const char *kBack = "< 2000";

long long Ns(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// ---------------------------------------------------------------------------
// The monitor role: one kitchen screen that reports its banner, and taps as
// soon as the banner goes when it was told to ("arm").

int RunMonitor(int argc, char **argv, const std::string &commands)
{
    testsupport::MessageRecorder messages;  // every box answers at once
    kitchenbench::MonitorRole role(argc, argv);
    kitchenbench::Tap tap(messages);

    // The window's thread beats every 20 ms: its longest stand-still since
    // the last "watch" is told ("stood") a moment after each banner.
    long long lastBeat = TRefreshTrace::NowNs(), stood = 0;
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] {
        const long long now = TRefreshTrace::NowNs();
        stood = std::max(stood, now - lastBeat);
        lastBeat = now;
    });
    heart.start(20);
    bool armed = false, tapping = false;
    int seed = 0;
    long long nextTap = 0;
    return role.Run(
        commands, 2,
        [&] {
            const long long now = TRefreshTrace::NowNs();
            role.SayUp(now);
            if (role.SayBanner(now) && !role.Banner() && armed) {
                armed = false;
                tapping = true;
                nextTap = now;
            }
            if (tapping && !tap.Asked() && now >= nextTap) {
                if (!tap.Make(role, ++seed)) nextTap = now + 50'000'000;
            }
            if (const std::optional<bool> saved = tap.Answer(role)) {
                // Answered: not saved, the cook taps again 50 ms later.
                if (*saved) {
                    tapping = false;
                    Say("stored", TRefreshTrace::NowNs());
                } else {
                    nextTap = TRefreshTrace::NowNs() + 50'000'000;
                }
            }
        },
        [&](const std::string &line) {
            if (line == "arm") armed = true;
            if (line == "watch") {
                stood = 0;
                lastBeat = TRefreshTrace::NowNs();
            }
            // The longest stand-still since "watch", in milliseconds.
            if (line == "report") Say("stood", stood / 1'000'000);
            // "Listo" on one dish at once, whatever the server does.
            if (line == "tap") role.TapOne(++seed);
            // The server process that serves the business database's
            // connection (a process of its own in Classic mode), asked on it
            // in turn with the window's calls.
            if (line == "pid") {
                TMonitorData &data = *role.data;
                const long pid =
                    data.Aside.Wait({&data.TPVDB}, [&] { return testsupport::ServerProcessOf(data.TPVDB); });
                Say("pid", pid);
            }
        });
}

// ---------------------------------------------------------------------------
// The benchmark's own role.

struct Options {
    int runs = 5;
    int orders = 200;
    std::vector<std::string> modes = {"superclassic", "super"};
    int slowAttachMs = 0;
};

// Every attachment to the database waits `ms` before it is done.
void SlowAttachments(db::Database &d, int ms)
{
    db::Transaction tr(d);
    db::Script script(tr);
    script.run("SET TERM ^ ;\nCREATE OR ALTER TRIGGER BENCH_ATTACH_LENTO ACTIVE ON CONNECT POSITION 0 AS\n"
               "DECLARE HASTA TIMESTAMP;\nBEGIN\n  HASTA = DATEADD(" +
               std::to_string(ms) +
               " MILLISECOND TO CAST('NOW' AS TIMESTAMP));\n"
               "  WHILE (CAST('NOW' AS TIMESTAMP) < HASTA) DO BEGIN END\nEND^\nSET TERM ; ^\n");
    if (tr.inTransaction()) tr.commit();
}

// The monitor process, with its trace and its commands.
struct Monitor : kitchenbench::MonitorProcess {
    std::unique_ptr<kitchenbench::TraceReader> refreshes;

    // The moment of the first output line "<word> <ns>" with ns at or after t.
    std::optional<long long> After(const std::string &word, long long t) const
    {
        for (const std::string &line : Lines(word)) {
            const long long ns = std::stoll(line.substr(word.size() + 1));
            if (ns >= t) return ns;
        }
        return std::nullopt;
    }
    // The same, waited for at most `limit`.
    std::optional<long long> WaitFor(const std::string &word, long long t, std::chrono::seconds limit) const
    {
        const auto until = Clock::now() + limit;
        for (;;) {
            if (auto ns = After(word, t)) return ns;
            if (Clock::now() > until || process->poll()) return std::nullopt;
            Sleep(2);
        }
    }
};

// The window's longest stand-still through one kind of outage (the longest
// gap between two beats of its thread, from just before the fault to the
// cook's tap stored after the return): runs with a tap made as the fault
// comes (half of them, the first included) and without.
struct StandStill {
    Figure tap, none;
    Figure &Of(bool tapping) { return tapping ? tap : none; }
};

// The outages of one kind the monitor never told (no banner within the
// wait): a row of the table, so one unseen outage ends no run.
struct Unseen {
    std::string measure;
    int orders = 0, lines = 0;
    int runs = 0, missed = 0;
    void Print() const
    {
        std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\n", measure.c_str(), orders, lines, runs, missed, missed,
                    "outages not seen", "0");
        std::fflush(stdout);
    }
};

class OutageBench {
public:
    OutageBench(const Options &o, const std::string &folder, const std::string &mode)
        : o_(o), folder_(folder + "/" + mode), mode_(mode), server_(kitchenbench::ServerOptionsFor(mode)), demo_(folder_ + "/demo")
    {
    }

    void Run()
    {
        // The demo is made through the embedded engine; from then on only the
        // server opens its files.
        demo_.Crear(KitchenDemo::kMonitorDefecto);
        demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        {
            std::unique_ptr<db::Database> base = server_.connect(demo_.Empresa());
            kitchenbench::FillKitchen(*base, o_.orders);
            lines_ = kitchenbench::OpenLines(*base);
        }
        label_ = mode_ == "classic" ? "Classic server" : mode_ == "superclassic" ? "SuperClassic server" : "Super server";
        if (o_.slowAttachMs > 0) {
            label_ += " (attach +" + std::to_string(o_.slowAttachMs) + " ms)";
            for (const std::string &path : {demo_.Empresa(), demo_.SistemaKorvane()})
                SlowAttachments(*server_.connect(path), o_.slowAttachMs);
        }

        Monitor monitor = StartMonitor();
        // The program's own system database, which it made at its start.
        if (o_.slowAttachMs > 0)
            SlowAttachments(*server_.connect(demo_.Datos() + "/" + TMonitorData::kFicheroSistemaApp), o_.slowAttachMs);
        Figure stop{label_ + ": stop -> banner", o_.orders, lines_, {}, "ms", "-"};
        Unseen stopUnseen{label_ + ": stop -> banner, not seen", o_.orders, lines_};
        struct Run {
            Figure wait, gone, board, tap, settings;
        };
        auto figures = [&](const std::string &how) {
            const std::string l = label_ + ", " + how + ": ";
            return Run{{l + "stop -> listening again", o_.orders, lines_, {}, "ms", "-"},
                       {l + "listening -> banner gone", o_.orders, lines_, {}, "ms", kBack},
                       {l + "listening -> first board", o_.orders, lines_, {}, "ms", kBack},
                       {l + "listening -> tap stored", o_.orders, lines_, {}, "ms", kBack},
                       {l + "  listening -> settings written (benchmark)", o_.orders, lines_, {}, "ms", "-"}};
        };
        Run samePort = figures("same port"), otherPort = figures("another port");
        StandStill sameStood = Stood("server stopped and started on its port"),
                   otherStood = Stood("server stopped and started on another port");
        for (const bool same : {true, false})
            for (int i = 0; i < o_.runs; ++i)
                Outage(monitor, same, stop, stopUnseen, same ? samePort : otherPort, same ? sameStood : otherStood,
                       i % 2 == 0);
        monitor.Quit();

        // A monitor that reaches the server through a relay, which falls
        // silent: its port refusing new connections, answering no handshake
        // (a machine off, a cable gone), or taking them with nothing
        // answering after (a hung server process).
        using Silence = testsupport::TcpRelay::Silence;
        struct Quiet {
            Silence how;
            Figure silent;
            Run back;
            StandStill stood;
            Unseen unseen;
        };
        std::vector<Quiet> quiets;
        for (const auto &[how, name] : {std::pair{Silence::Refused, "silent server"},
                                        std::pair{Silence::Unanswered, "server answering no handshake"},
                                        std::pair{Silence::Hung, "hung server"}}) {
            const std::string l = label_ + ", " + name + ": ";
            quiets.push_back({how,
                              {l + "silent -> banner", o_.orders, lines_, {}, "ms", "-"},
                              {{},
                               {l + "answering -> banner gone", o_.orders, lines_, {}, "ms", kBack},
                               {l + "answering -> first board", o_.orders, lines_, {}, "ms", kBack},
                               {l + "answering -> tap stored", o_.orders, lines_, {}, "ms", kBack},
                               {}},
                              Stood(name),
                              {l + "silent -> banner, not seen", o_.orders, lines_}});
        }
        {
            testsupport::TcpRelay relay(server_.port());
            demo_.UsarServidor("127.0.0.1", relay.port(), server_.password());
            Monitor through = StartMonitor("-relay");
            for (Quiet &q : quiets)
                for (int i = 0; i < o_.runs; ++i) Silent(through, relay, q.how, q.silent, q.unseen, q.back, q.stood, i % 2 == 0);
            through.Quit();
            demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        }

        // A server that hangs (its processes stopped) holding only the
        // business database, the system databases files of the monitor's
        // machine, which go on answering: the cook taps as it hangs.
        Figure hungBanner{label_ + ", hung server holding only the business database: hang -> banner", o_.orders,
                          lines_, {}, "ms", "< 4000"};
        StandStill hungStood = Stood("hung server holding only the business database");
        Unseen hungUnseen{label_ + ", hung server holding only the business database: hang -> banner, not seen",
                          o_.orders, lines_};
        Run hungBack{{},
                     {label_ + ", hung server holding only the business database: going on -> banner gone", o_.orders,
                      lines_, {}, "ms", kBack},
                     {label_ + ", hung server holding only the business database: going on -> first board", o_.orders,
                      lines_, {}, "ms", kBack},
                     {label_ + ", hung server holding only the business database: going on -> tap stored", o_.orders,
                      lines_, {}, "ms", kBack},
                     {}};
        {
            testsupport::TcpRelay relay(server_.port());
            demo_.UsarServidor("127.0.0.1", relay.port(), server_.password());
            TConfigMonitor(demo_.Ini()).SetSistemaIPServidor("0.0.0.0");
            Monitor business = StartMonitor("-business");
            for (int i = 0; i < o_.runs; ++i) Hung(business, hungBanner, hungUnseen, hungStood, hungBack, i % 2 == 0);
            business.Quit();
            demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        }

        // The other kinds a kitchen meets, through a relay: a slow link whose
        // machine then goes off, slow attachments (a loaded server) whose
        // program then goes, and in Classic mode (a process per attachment)
        // the process of the window's own connection stopped, and another
        // process of the database stopped holding the pages of the board's
        // lines. Each is made as the cook taps and undone a second after the
        // banner.
        struct Kind {
            std::string name;
            std::function<void(const Monitor &)> before, make;
            std::function<void()> undo, after;
            Figure told;
            Run back;
            StandStill stood;
            Unseen unseen;
            // Only a tap meets the fault (nothing else needs what it holds).
            bool tapAlways = false;
        };
        std::vector<Kind> kinds;
        {
            testsupport::TcpRelay relay(server_.port());
            std::vector<std::unique_ptr<testsupport::SlowAttachments>> slow;
            std::unique_ptr<testsupport::StoppedProcesses> stopped;
            std::unique_ptr<testsupport::StoppedSharer> sharer;
            long ownPid = 0;
            auto kind = [&](const std::string &name, std::function<void(const Monitor &)> before,
                            std::function<void(const Monitor &)> make, std::function<void()> undo,
                            std::function<void()> after) {
                const std::string l = label_ + ", " + name + ": ";
                kinds.push_back({name, std::move(before), std::move(make), std::move(undo), std::move(after),
                                 {l + "fault -> banner", o_.orders, lines_, {}, "ms", "< 4000"},
                                 {{},
                                  {l + "answering -> banner gone", o_.orders, lines_, {}, "ms", kBack},
                                  {l + "answering -> first board", o_.orders, lines_, {}, "ms", kBack},
                                  {l + "answering -> tap stored", o_.orders, lines_, {}, "ms", kBack},
                                  {}},
                                 Stood(name),
                                 {l + "fault -> banner, not seen", o_.orders, lines_}});
            };
            auto nothing = [](const Monitor &) {};
            kind(
                "slow link (150 ms an answer), then a power cut",
                [&](const Monitor &) {
                    relay.delayAnswers(std::chrono::milliseconds(150));
                    Sleep(1500);
                },
                [&](const Monitor &) { relay.hold(Silence::Unanswered); }, [&] { relay.resume(); },
                [&] { relay.delayAnswers(std::chrono::milliseconds(0)); });
            kind(
                "slow attachments (a second each), then its program gone",
                [&](const Monitor &) {
                    for (const std::string &path : {demo_.Empresa(), demo_.SistemaKorvane(),
                                                    demo_.Datos() + "/" + TMonitorData::kFicheroSistemaApp})
                        slow.push_back(std::make_unique<testsupport::SlowAttachments>(
                            server_, path, std::chrono::milliseconds(1000)));
                },
                [&](const Monitor &) { relay.hold(Silence::Refused); }, [&] { relay.resume(); },
                [&] { slow.clear(); });
            if (mode_ == "classic") {
                kind(
                    "the window's own server process stopped",
                    [&](const Monitor &m) {
                        const std::size_t before = m.Lines("pid").size();
                        m.Command("pid");
                        const auto until = Clock::now() + std::chrono::seconds(10);
                        while (m.Lines("pid").size() <= before && Clock::now() < until) Sleep(5);
                        if (m.Lines("pid").size() <= before)
                            throw std::runtime_error("el monitor no dice su proceso del servidor");
                        ownPid = std::stol(m.Lines("pid").back().substr(4));
                    },
                    [&](const Monitor &) {
                        stopped = std::make_unique<testsupport::StoppedProcesses>(std::vector<long>{ownPid});
                    },
                    [&] { stopped->Undo(); }, [&] { stopped.reset(); });
                kind("a page of the board's lines held by another process stopped", nothing,
                     [&](const Monitor &) {
                         sharer = std::make_unique<testsupport::StoppedSharer>(
                             server_, demo_.Empresa(),
                             "UPDATE LINEACOMANDA SET FINALIZADO = FINALIZADO WHERE CODMON_='COCINA'");
                     },
                     [&] { sharer->Undo(); }, [&] { sharer.reset(); });
                kinds.back().tapAlways = true;
            }
            demo_.UsarServidor("127.0.0.1", relay.port(), server_.password());
            Monitor more = StartMonitor("-more");
            for (Kind &k : kinds)
                for (int i = 0; i < o_.runs; ++i) {
                    k.before(more);
                    Made(more, k, k.tapAlways || i % 2 == 0);
                    k.after();
                    Sleep(1500);
                }
            more.Quit();
            demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        }

        Print(stop);
        stopUnseen.Print();
        for (Run *r : {&samePort, &otherPort}) {
            if (r == &samePort) Print(r->wait);
            Print(r->gone);
            Print(r->board);
            Print(r->tap);
            if (r == &otherPort) Print(r->settings);
        }
        for (const StandStill *w : {&sameStood, &otherStood}) {
            Print(w->tap);
            Print(w->none);
        }
        for (const Quiet &q : quiets) {
            Print(q.silent);
            q.unseen.Print();
            Print(q.back.gone);
            Print(q.back.board);
            Print(q.back.tap);
            Print(q.stood.tap);
            Print(q.stood.none);
        }
        Print(hungBanner);
        hungUnseen.Print();
        Print(hungStood.tap);
        Print(hungStood.none);
        Print(hungBack.gone);
        Print(hungBack.board);
        Print(hungBack.tap);
        for (const Kind &k : kinds) {
            Print(k.told);
            k.unseen.Print();
            Print(k.back.gone);
            Print(k.back.board);
            Print(k.back.tap);
            Print(k.stood.tap);
            if (!k.stood.none.samples.empty()) Print(k.stood.none);
        }
        Print(Floor());
    }

private:
    // The goal: on a quiet machine every median under 100 ms.
    StandStill Stood(const std::string &kind)
    {
        const std::string l = label_ + ", " + kind + ": window's longest stand-still";
        return {{l + ", a tap under way", o_.orders, lines_, {}, "ms", "< 100"},
                {l + ", no tap", o_.orders, lines_, {}, "ms", "< 100"}};
    }
    // The longest stand-still since "watch" (the monitor says it in ms).
    static double Report(const Monitor &monitor)
    {
        const std::size_t before = monitor.Lines("stood").size();
        monitor.Command("report");
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (monitor.Lines("stood").size() <= before && Clock::now() < until) Sleep(5);
        const std::vector<std::string> lines = monitor.Lines("stood");
        if (lines.size() <= before) throw std::runtime_error("el monitor no dice cuánto se ha parado");
        return std::stod(lines.back().substr(6));
    }

    Monitor StartMonitor(const std::string &suffix = "")
    {
        Monitor m;
        const std::string trace = folder_ + "/trace" + suffix + ".log";
        m.refreshes = std::make_unique<kitchenbench::TraceReader>(trace);
        m.Start(demo_, folder_ + "/commands" + suffix, trace, folder_ + "/monitor" + suffix + ".log");
        if (!m.WaitFor("up", 0, std::chrono::seconds(90)))
            throw std::runtime_error("el monitor no arranca:\n" + m.process->output());
        Sleep(1500);
        return m;
    }

    // From `since` on: the banner gone, the tap stored and the first board built.
    template <class RunFigures>
    void Back(const Monitor &monitor, long long since, RunFigures &f, const std::string &what)
    {
        const std::optional<long long> live = monitor.WaitFor("live", since, std::chrono::seconds(120));
        const std::optional<long long> stored = monitor.WaitFor("stored", since, std::chrono::seconds(30));
        if (!live || !stored) throw std::runtime_error("el monitor no ha vuelto:\n" + monitor.process->output());
        f.gone.samples.push_back((*live - since) / 1e6);
        f.tap.samples.push_back((*stored - since) / 1e6);
        // The first board the monitor built after that.
        long long first = -1, took = 0;
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (first < 0 && Clock::now() < until) {
            for (const kitchenbench::Span &s : monitor.refreshes->Read())
                if (s.end >= since) {
                    first = s.end;
                    took = s.end - s.start;
                    break;
                }
            if (first < 0) Sleep(5);
        }
        if (first < 0) throw std::runtime_error("el monitor no ha vuelto a construir el tablero");
        f.board.samples.push_back((first - since) / 1e6);
        std::cerr << label_ << ", " << what << ": banner gone " << (*live - since) / 1e6 << " ms, board "
                  << (first - since) / 1e6 << " ms (its refresh " << took / 1e6 << " ms), tap "
                  << (*stored - since) / 1e6 << " ms after\n";
        Sleep(1500);  // the refreshes after the tap
    }

    // The relay falls silent in the way asked until a second after the
    // banner, then answers.
    template <class RunFigures>
    void Silent(const Monitor &monitor, testsupport::TcpRelay &relay, testsupport::TcpRelay::Silence how,
                Figure &silent, Unseen &unseen, RunFigures &f, StandStill &stood, bool tap)
    {
        ++unseen.runs;
        monitor.Command("arm");
        monitor.Command("watch");
        Sleep(200);
        const long long held = TRefreshTrace::NowNs();
        relay.hold(how);
        if (tap) {
            Sleep(50);
            monitor.Command("tap");
        }
        const std::optional<long long> banner = monitor.WaitFor("banner", held, std::chrono::seconds(60));
        if (!banner) {
            relay.resume();
            Missed(monitor, unseen, stood, tap);
            return;
        }
        silent.samples.push_back((*banner - held) / 1e6);
        Sleep(1000);
        const long long answering = TRefreshTrace::NowNs();
        relay.resume();
        Back(monitor, answering, f, "silent server answering again");
        stood.Of(tap).samples.push_back(Report(monitor));
    }

    // The server's processes stop (a hang) as the cook taps "Listo", and go
    // on a second after the banner.
    template <class RunFigures>
    void Hung(const Monitor &monitor, Figure &banner, Unseen &unseen, StandStill &stood, RunFigures &f, bool tap)
    {
        ++unseen.runs;
        monitor.Command("arm");
        monitor.Command("watch");
        Sleep(200);
        const long long hung = TRefreshTrace::NowNs();
        for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
        if (tap) {
            Sleep(50);
            monitor.Command("tap");
        }
        const std::optional<long long> shown = monitor.WaitFor("banner", hung, std::chrono::seconds(60));
        if (!shown) {
            for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
            Missed(monitor, unseen, stood, tap);
            return;
        }
        banner.samples.push_back((*shown - hung) / 1e6);
        Sleep(1000);
        const long long goingOn = TRefreshTrace::NowNs();
        for (const long pid : server_.processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
        Back(monitor, goingOn, f, "hung server going on");
        stood.Of(tap).samples.push_back(Report(monitor));
    }

    // A fault made as the cook taps "Listo" (when `tap`), undone a second
    // after the banner.
    template <class K>
    void Made(const Monitor &monitor, K &k, bool tap)
    {
        ++k.unseen.runs;
        monitor.Command("arm");
        monitor.Command("watch");
        Sleep(200);
        // The fault holds once made (a sharer's write and stop take their time).
        k.make(monitor);
        const long long made = TRefreshTrace::NowNs();
        if (tap) {
            Sleep(50);
            monitor.Command("tap");
        }
        const std::optional<long long> shown = monitor.WaitFor("banner", made, std::chrono::seconds(60));
        if (!shown) {
            k.undo();
            Missed(monitor, k.unseen, k.stood, tap);
            return;
        }
        k.told.samples.push_back((*shown - made) / 1e6);
        Sleep(1000);
        const long long answering = TRefreshTrace::NowNs();
        k.undo();
        Back(monitor, answering, k.back, k.name + ", answering again");
        k.stood.Of(tap).samples.push_back(Report(monitor));
    }

    template <class RunFigures>
    void Outage(const Monitor &monitor, bool samePort, Figure &stop, Unseen &unseen, RunFigures &f, StandStill &stood,
                bool tap)
    {
        ++unseen.runs;
        monitor.Command("arm");
        monitor.Command("watch");
        Sleep(200);
        const long long stopped = TRefreshTrace::NowNs();
        if (tap) monitor.Command("tap");
        server_.stop();
        const std::optional<long long> banner = monitor.WaitFor("banner", stopped, std::chrono::seconds(30));
        if (banner)
            stop.samples.push_back((*banner - stopped) / 1e6);
        else
            std::cerr << label_ << ": el monitor no ha visto la caída del servidor\n";

        long long settings = 0;
        if (samePort) {
            server_.start();
        } else {
            server_.moveToAnotherPort();
            demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
            settings = TRefreshTrace::NowNs();
        }
        const long long listening = Ns(server_.listeningSince());
        f.wait.samples.push_back((listening - stopped) / 1e6);
        if (settings) f.settings.samples.push_back((settings - listening) / 1e6);

        if (!banner) {
            Missed(monitor, unseen, stood, tap);
            return;
        }
        Back(monitor, listening, f,
             std::string(samePort ? "same port" : "another port") + ", after the server listened");
        stood.Of(tap).samples.push_back(Report(monitor));
    }

    // An outage the monitor never told, the fault undone: counted, and the
    // next run once the monitor has had its time to settle.
    void Missed(const Monitor &monitor, Unseen &unseen, StandStill &stood, bool tap)
    {
        ++unseen.missed;
        std::cerr << unseen.measure << ": el monitor no ha visto que el servidor no contesta\n";
        Sleep(5000);
        stood.Of(tap).samples.push_back(Report(monitor));
    }

    // The engine's own first attachment after a stop, with nothing else
    // connecting; on another port, so the old connections keep no one waiting.
    Figure Floor()
    {
        Figure f{label_ + ": floor: listening -> first attach (engine)", o_.orders, lines_, {}, "ms", "-"};
        for (int i = 0; i < o_.runs; ++i) {
            {
                // A kitchen's server has attachments when it stops.
                std::unique_ptr<db::Database> before = server_.connect(demo_.Empresa());
                server_.moveToAnotherPort();
            }
            const long long listening = Ns(server_.listeningSince());
            server_.connect(demo_.Empresa());
            f.samples.push_back((TRefreshTrace::NowNs() - listening) / 1e6);
        }
        return f;
    }

    Options o_;
    std::string folder_, mode_, label_;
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
    if (!kitchenbench::CommandLine()
             .Whole("--runs", o.runs, 1)
             .Whole("--orders", o.orders, 1)
             .Whole("--slow-attach", o.slowAttachMs, 0)
             .Modes("--modes", o.modes)
             .Read(argc, argv,
                   "kitchen_outage_bench [--runs 5] [--orders 200] [--modes superclassic,super,classic] "
                   "[--slow-attach 0]"))
        return 2;

    return kitchenbench::InFolder("kitchen_outage_bench", [&](const std::string &folder) {
        for (const std::string &mode : o.modes) {
            fs::create_directories(folder + "/" + mode);
            OutageBench bench(o, folder, mode);
            bench.Run();
        }
    });
}
