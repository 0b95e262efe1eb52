// The kitchen monitor's end-to-end figures, measured on the real program
// parts: the data module signs a cook in, the main window shows the demo's
// monitor COCINA on the Qt platform of the environment (offscreen by
// default), and zeltora-generator sends orders from a second process through
// the same Classic-mode embedded engine.
//
//   order-to-screen  commit in the generator -> end of the first board refresh
//                    that started after it (the refresh trace)
//   GUI block        the longest time the GUI thread spent on one event while
//                    an order went to the screen (query, build, paint)
//   tap              "Listo" on 5 selected lines on screen: the commit, the end
//                    of the commit -> those lines painted in their new state,
//                    and the tap -> end of the refresh it causes
//   memory           resident size with about 1000 open lines
//   event            post + commit on one connection -> handler on the GUI
//                    thread of another: the floor of the figures above
//   start-up         the program started -> its login shown and painted (a
//                    process of its own); the login -> the first board built
//                    (the program's sign-in window: the cook taps their
//                    name 1.5 s after it shows and types their password),
//                    each sample a process of its own on a 1920 x 1080
//                    screen, as a kitchen starts the program and signs in
//                    once
//
// The order-to-screen clock starts when the generator starts its commit;
// the tap clock when "Listo" is pressed.
//
// Prints one tab-separated row per figure (scripts/bench makes the table):
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
//
//   kitchen_bench [--generator PATH] [--program PATH] [--samples N] [--sizes 20,200]
//
// With ZEL_BENCH_KEEP set, its folder stays (the refresh trace, refresh.log,
// and the generator's log with each commit's start) to take a figure apart.
#include "bench/BenchTable.h"
#include "bench/KitchenBench.h"
#include "db/Database.h"
#include "db/EngineRoot.h"
#include "db/EventAlerter.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "framework/VistaPaths.h"
#include "monitor/window/FMainMonitor.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/board/RefreshTrace.h"
#include "testsupport/ChildProcess.h"
#include "touch/SetTouchBtn.h"
#include "touch/TecladoEstandar.h"
#include "touch/TouchKeyboard.h"
#include "tickets/KitchenOrderGenerator.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using benchtable::Figure;
using benchtable::Print;
using Clock = std::chrono::steady_clock;

namespace {

using kitchenbench::ScriptedStartup;
using kitchenbench::Span;
using Refresh = Span;
using kitchenbench::ResidentMb;
using kitchenbench::WaitGui;
using kitchenbench::Exec;
using kitchenbench::FillKitchen;
using kitchenbench::OpenLines;
using kitchenbench::VisibleLines;

// Every event the GUI thread handled at the top of its event loop that took
// a millisecond or more: while one runs, a cook's touch waits.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (depth_ > 0) return Nested(receiver, event);
        const long long t0 = TRefreshTrace::NowNs();
        const bool handled = Nested(receiver, event);
        const long long t1 = TRefreshTrace::NowNs();
        if (t1 - t0 >= 1000000) blocks_.push_back({t0, t1});
        return handled;
    }
    // The longest block that started in [from, to], in milliseconds.
    double LongestMs(long long from, long long to) const {
        long long longest = 0;
        for (const Span &b : blocks_)
            if (b.start >= from && b.start <= to) longest = std::max(longest, b.end - b.start);
        return longest / 1e6;
    }

private:
    bool Nested(QObject *receiver, QEvent *event) {
        ++depth_;
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{depth_};
        return QApplication::notify(receiver, event);
    }
    int depth_ = 0;
    std::vector<Span> blocks_;
};

// The trace lines of one tag written so far, waited for on the GUI thread.
class TraceReader : public kitchenbench::TraceReader {
public:
    using kitchenbench::TraceReader::TraceReader;
    // The end of the first refresh that started at or after t, waiting for it
    // while the GUI thread runs; -1 on time-out.
    long long EndOfRefreshAfter(long long t, std::chrono::milliseconds timeout) {
        return EndOfSpanAfter(t, timeout, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }
};

// The oldest open order is finished without telling anyone: the number of
// open orders stays put while the generator adds new ones.
void FinishOldest(db::Database &base) {
    Exec(base, "UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE IDCOMANDA=(SELECT MIN(IDCOMANDA) FROM LINEACOMANDA "
               "WHERE FINALIZADO=0)");
}

// Post + commit on one connection to the handler on the GUI thread of
// another. The engine delivers while the commit is still returning, so the
// commit is part of the figure.
Figure EventRoundTrip(const std::string &path, int samples) {
    db::Database posting(path), listening(path);
    posting.connect();
    listening.connect();
    db::EventAlerter alerter(listening);
    long long delivered = 0;
    alerter.setEvents({"BENCH"});
    alerter.setHandler([&](const std::string &, int) { delivered = TRefreshTrace::NowNs(); });
    alerter.setDispatcher([](std::function<void()> f) {
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
    });
    alerter.registerEvents();
    WaitGui(std::chrono::milliseconds(200));

    Figure roundTrip{"event round trip (post + commit to GUI thread)", 0, 0, {}, "ms", "floor"};
    db::Transaction tr(posting);
    db::Statement s(tr);
    s.sql().add("EXECUTE BLOCK AS BEGIN POST_EVENT 'BENCH'; END");
    for (int i = 0; i < samples; ++i) {
        delivered = 0;
        const long long t0 = TRefreshTrace::NowNs();
        s.execute();
        tr.commit();
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (delivered == 0 && Clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (delivered > 0) roundTrip.samples.push_back((delivered - t0) / 1e6);
    }
    alerter.unregisterEvents();
    return roundTrip;
}

struct Options {
    std::string generator, program, self;
    int samples = 30;
    std::vector<int> sizes = {20, 200};
};

// When each of the tapped lines was first painted ready and unselected.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::set<std::pair<int, int>> keys) : keys_(std::move(keys)) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool AllPainted() const { return painted_.size() == keys_.size(); }
    long long Last() const {
        long long last = 0;
        for (const auto &p : painted_) last = std::max(last, p.second);
        return last;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        auto *label = dynamic_cast<TLineLabel *>(watched);
        if (!label || !label->Widget) return false;
        const TLineaComandaData &d = label->Widget->Data;
        const std::pair<int, int> key{d.IdEnvioComanda, d.NumLinComanda};
        if (keys_.count(key) && !painted_.count(key) && d.Estado == "2" &&
            label->Look().Back != LineLook::Background::Selected)
            painted_[key] = TRefreshTrace::NowNs();
        return false;
    }

private:
    std::set<std::pair<int, int>> keys_;
    std::map<std::pair<int, int>, long long> painted_;
};

// Sign-ins timed per kitchen size, each in a process of its own.
constexpr int kSignIns = 5;

// The program's own start-up with its sign-in window, where the demo's cook
// taps their name 1.5 s after it shows and types their password on the
// on-screen keyboard. `signedIn` is when the window let them in.
class TappingStartup : public TMonitorStartupUiQt {
public:
    bool runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers, bool usarIdPIN) override
    {
        QTimer::singleShot(1500, [] {
            auto *login = dynamic_cast<TFTouchLogin *>(QApplication::activeModalWidget());
            if (!login) return;
            for (int i = 0; i < login->Grid()->Count; ++i) {
                TTouchBtn *b = login->Grid()->GetItem(i);
                if (b->Key != "carmen") continue;
                // The tap opens the keyboard, which runs until its Enter.
                QTimer::singleShot(0, [] {
                    if (!FTecladoEstandar) return;
                    for (const char *key : {"1", "1", "1", "1", "Enter"})
                        FTecladoEstandar->TouchKeyboard2->PressKey(QString::fromLatin1(key));
                });
                b->Control->click();
                return;
            }
        });
        const bool ok = TMonitorStartupUiQt::runLogin(data, user, sellers, usarIdPIN);
        signedIn = TRefreshTrace::NowNs();
        return ok;
    }
    long long signedIn = 0;
};

// One sign-in in this process (`kitchen_bench --sign-in DEMO`): the data
// module with the sign-in window, then the main window, maximised on the
// screen of the platform; prints "login_to_board_ms=<ms>".
int SignInOnce(int argc, char **argv, const std::string &demoFolder)
{
    KitchenDemo demo(demoFolder);
    db::prepareEngineRoot(demo.EngineRoot(), true);
    GetVistaPaths().Reset();
    const char *trace = std::getenv("ZELTORA_TRACE_REFRESH");
    if (!trace) throw std::runtime_error("ZELTORA_TRACE_REFRESH no está definida");
    QApplication app(argc, argv);
    TraceReader reader(trace);
    reader.Read();
    TappingStartup ui;
    TMonitorData data(ui);
    if (ui.signedIn == 0) throw std::runtime_error("la cocinera no ha podido iniciar sesión");
    TFMainMonitor window(data);
    window.show();
    const long long built = reader.EndOfRefreshAfter(ui.signedIn, std::chrono::seconds(60));
    if (built < 0) throw std::runtime_error("el tablero no se ha construido");
    std::printf("login_to_board_ms=%.3f\n", (built - ui.signedIn) / 1e6);
    std::fflush(stdout);
    window.close();
    return 0;
}

// A kitchen's screen, 1920 x 1080, for Qt's offscreen platform (whose own
// screen is 800 x 600): the board shows about as many panels as in a kitchen.
std::map<std::string, std::string> KitchenScreen(const std::string &folder)
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) != "offscreen") return {};
    const std::string path = folder + "/kitchen-screen.json";
    std::ofstream(path) << R"({"screens": [{"name": "kitchen", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})" << "\n";
    return {{"QT_QPA_PLATFORM", "offscreen:configfile=" + path}};
}

// The sign-in to the first board, each sample in a fresh process on a
// kitchen's screen.
Figure LoginToFirstBoard(const Options &o, const KitchenDemo &demo, int orders, int lines)
{
    Figure f{"login to first board (1920 x 1080)", orders, lines, {}, "ms", "< 100"};
    const std::map<std::string, std::string> screen = KitchenScreen(demo.Carpeta());
    for (int i = 0; i < kSignIns; ++i) {
        const std::string out =
            demo.Carpeta() + "/sign-in-" + std::to_string(orders) + "-" + std::to_string(i) + ".log";
        testsupport::ChildProcess child({o.self, "--sign-in", demo.Carpeta()}, screen, out);
        const std::optional<int> rc = child.wait(std::chrono::seconds(60));
        if (!rc) child.stop();
        const std::string text = child.output();
        const auto at = text.find("login_to_board_ms=");
        if (rc != 0 || at == std::string::npos)
            throw std::runtime_error("el inicio de sesión de prueba ha fallado (" + out + "):\n" + text);
        f.samples.push_back(std::stod(text.substr(at + 18)));
    }
    return f;
}

// The program started -> its touch login shown and painted, in a process of
// its own on the demo (the splash included, as a kitchen starts it).
Figure StartToLogin(const Options &o, const std::string &folder, const std::string &trace, int samples) {
    Figure f{"program start to login", 0, 0, {}, "ms", "< 1000"};
    for (int i = 0; i < samples; ++i) {
        TraceReader reader(trace, "login");
        reader.Read();
        const long long t0 = TRefreshTrace::NowNs();
        testsupport::ChildProcess child({o.program}, {{"QT_QPA_PLATFORM", "offscreen"}},
                                        folder + "/program-" + std::to_string(i) + ".log");
        long long shown = -1;
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (shown < 0 && Clock::now() < limit && !child.poll()) {
            for (const Refresh &r : reader.Read())
                if (r.start >= t0) shown = r.start;
            kitchenbench::Sleep(2);
        }
        child.stop(std::chrono::seconds(10));
        if (shown > 0) f.samples.push_back((shown - t0) / 1e6);
    }
    return f;
}

void Run(const Options &o, const KitchenDemo &demo, const std::string &trace, TimedApplication &app) {
    db::Database base(demo.Empresa());
    base.connect();
    Print(EventRoundTrip(demo.Empresa(), std::max(o.samples * 3, 50)));

    for (int orders : o.sizes) {
        FillKitchen(base, orders);
        TraceReader reader(trace);
        reader.Read();
        TraceReader commits(trace, "commit");
        commits.Read();

        const int lines = OpenLines(base);
        Print(LoginToFirstBoard(o, demo, orders, lines));

        ScriptedStartup ui;
        auto data = std::make_unique<TMonitorData>(ui);
        auto window = std::make_unique<TFMainMonitor>(*data);
        window->show();  // maximised on the platform's screen (offscreen: 800 x 600)
        const long long built = reader.EndOfRefreshAfter(ui.signedIn, std::chrono::seconds(60));
        if (built < 0) throw std::runtime_error("el tablero no se ha construido");
        WaitGui(std::chrono::milliseconds(500));

        if (orders >= 200) {
            Figure mem{"resident memory", orders, lines, {ResidentMb()}, "MB", "< 100"};
            Print(mem);
        }

        // Order to screen: one sending every 600 ms from the other process.
        Figure screen{"order to screen", orders, lines, {}, "ms", "< 33"};
        Figure block{"longest GUI block per refresh", orders, lines, {}, "ms", "<= 16"};
        Figure read{"  read (board, summary, chart, layout)", orders, lines, {}, "ms", "< 20"};
        Figure build{"  build on the GUI thread", orders, lines, {}, "ms", "-"};
        std::vector<Span> shown;
        const std::string out = demo.Carpeta() + "/generator-" + std::to_string(orders) + ".log";
        testsupport::ChildProcess child({o.generator, "--database", demo.Empresa(), "--rate", "100", "--count",
                                         std::to_string(o.samples), "--changes", "0", "--monitors", "COCINA",
                                         "--seed", std::to_string(orders + 7), "--timestamps"},
                                        {}, out);
        std::size_t seen = 0;
        const auto limit = Clock::now() + std::chrono::seconds(30 + o.samples * 3);
        while (screen.samples.size() < static_cast<std::size_t>(o.samples) && Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::istringstream lines(child.output());
            std::string line;
            std::size_t n = 0;
            while (std::getline(lines, line)) {
                const auto at = line.find("commit_ns=");
                if (at == std::string::npos) continue;
                if (++n <= seen) continue;
                seen = n;
                const long long commit = std::stoll(line.substr(at + 10));
                const long long end = reader.EndOfRefreshAfter(commit, std::chrono::seconds(10));
                if (end > 0) {
                    screen.samples.push_back((end - commit) / 1e6);
                    shown.push_back({commit, end});
                    read.samples.push_back(window->Board->LastTiming().ReadMs);
                    build.samples.push_back(window->Board->LastTiming().BuildMs);
                }
                FinishOldest(base);
            }
            if (child.poll() && n == seen) break;
        }
        child.wait(std::chrono::seconds(10));
        WaitGui(std::chrono::milliseconds(100));
        // Each refresh's events: from the commit to the paint after its build.
        for (const Span &s : shown) block.samples.push_back(app.LongestMs(s.start, s.end + 30000000));
        Print(screen);
        Print(read);
        Print(build);
        Print(block);

        // Tap: "Listo" on five lines on the screen.
        Figure commit{"tap: commit of 5 lines", orders, OpenLines(base), {}, "ms", "-"};
        Figure repaint{"tap: end of commit to lines repainted", orders, commit.lines, {}, "ms", "< 16"};
        Figure tap{"tap to board rebuilt", orders, commit.lines, {}, "ms", "< 33"};
        WaitGui(std::chrono::milliseconds(800));
        for (int i = 0; i < o.samples; ++i) {
            const std::vector<TLabelComanda *> chosen = VisibleLines(*window, 5, i);
            if (chosen.empty()) break;
            std::set<std::pair<int, int>> keys;
            for (TLabelComanda *w : chosen) {
                w->SetSelected(true);
                keys.insert({w->Data.IdEnvioComanda, w->Data.NumLinComanda});
            }
            WaitGui(std::chrono::milliseconds(20));
            PaintWatch watch(keys);
            const long long t0 = TRefreshTrace::NowNs();
            window->acListoExecute();
            const long long end = reader.EndOfRefreshAfter(t0, std::chrono::seconds(10));
            const auto paintLimit = Clock::now() + std::chrono::seconds(2);
            while (!watch.AllPainted() && Clock::now() < paintLimit)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            long long committed = -1, commitStart = -1;
            for (const Refresh &r : commits.Read())
                if (r.start >= t0 && committed < 0) {
                    commitStart = r.start;
                    committed = r.end;
                }
            if (end > 0) tap.samples.push_back((end - t0) / 1e6);
            if (committed > 0) commit.samples.push_back((committed - commitStart) / 1e6);
            if (committed > 0 && watch.AllPainted()) repaint.samples.push_back((watch.Last() - committed) / 1e6);
            WaitGui(std::chrono::milliseconds(150));  // the event of the change comes back too
        }
        Print(commit);
        Print(repaint);
        Print(tap);

        window->close();
        window.reset();
        data.reset();
        WaitGui(std::chrono::milliseconds(200));
    }
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    const fs::path self = fs::canonical("/proc/self/exe");
    o.generator = (self.parent_path().parent_path() / "tools" / "zeltora-generator").string();
    o.program = (self.parent_path().parent_path() / "monitor" / "zeltora").string();
    o.self = self.string();
    kitchenbench::ChildRole(argc, argv, "--sign-in",
                            [&](const std::string &demo) { return SignInOnce(argc, argv, demo); });
    if (!kitchenbench::CommandLine()
             .Text("--generator", o.generator)
             .Text("--program", o.program)
             .Whole("--samples", o.samples, 1)
             .Option("--sizes",
                     [&](const char *v) {
                         o.sizes.clear();
                         std::istringstream ss(v);
                         std::string n;
                         while (std::getline(ss, n, ',')) o.sizes.push_back(std::atoi(n.c_str()));
                     })
             .Read(argc, argv, "kitchen_bench [--generator RUTA] [--program RUTA] [--samples N] [--sizes 20,200]"))
        return 2;
    for (const std::string &p : {o.generator, o.program})
        if (!fs::exists(p)) {
            std::cerr << "No se encuentra " << p << "\n";
            return 2;
        }

    const std::string folder = kitchenbench::NewFolder("zeltora-bench");
    if (folder.empty()) return 1;
    int rc = 0;
    try {
        // The engine in Classic mode, shared with the generator: before any database call.
        KitchenDemo demo(folder + "/demo");
        db::prepareEngineRoot(demo.EngineRoot(), true);
        setenv("FIREBIRD_LOCK", (demo.EngineRoot() + "/lock").c_str(), 1);
        fs::create_directories(demo.EngineRoot() + "/lock");
        setenv("ZELTORA_COMMON_DATA", demo.Comun().c_str(), 1);
        setenv("ZELTORA_USER_DATA", demo.Usuario().c_str(), 1);
        const std::string trace = folder + "/refresh.log";
        setenv("ZELTORA_TRACE_REFRESH", trace.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        GetVistaPaths().Reset();

        // No message hook of our own: the default one writes to standard
        // error and answers at once, so nothing waits for a hand.
        TimedApplication app(argc, argv);
        demo.Crear(KitchenDemo::kMonitorDefecto);
        Run(o, demo, trace, app);
        Print(StartToLogin(o, folder, trace, std::max(3, o.samples / 6)));
    } catch (const EAbort &) {
        std::cerr << "El arranque del monitor ha terminado sin usuario\n";
        rc = 1;
    } catch (const std::exception &e) {
        std::cerr << "kitchen_bench: " << e.what() << "\n";
        rc = 1;
    }
    // Kept on request, with its refresh trace, to look into a figure.
    std::error_code ec;
    if (std::getenv("ZEL_BENCH_KEEP"))
        std::cerr << "kitchen_bench: " << folder << " queda\n";
    else
        fs::remove_all(folder, ec);
    return rc;
}
