#pragma once
// What the kitchen program's end-to-end benchmarks share: the scripted start
// of a monitor (the demo's cook signs in), the monitor role of a benchmark
// run again as a kitchen screen driven by a commands file, the refresh trace
// of a monitor read from another place, a kitchen of open orders for monitor
// COCINA, the dish lines on screen a tap chooses, and the reading of a
// benchmark's command line.
#include "db/Database.h"
#include "db/EndProcess.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/Usuario.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"
#include "tickets/KitchenOrderGenerator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kitchenbench {

using Clock = std::chrono::steady_clock;

inline void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// In the monitor role: "<what> <value>" on a line of standard output, at once
// (the benchmark reads it while the monitor runs).
inline void Say(const std::string &what, long long value)
{
    std::printf("%s %lld\n", what.c_str(), value);
    std::fflush(stdout);
}

// Start-up without dialogs: the demo's cook signs in, after `tapAfter` (the
// time a cook takes to find their name on the sign-in window and tap it).
class ScriptedStartup : public MonitorStartupUi {
public:
    bool runSettingsDialog(TMonitorData &) override { return false; }
    bool runLogin(TMonitorData &d, TUsuario &user, TPlantillaVendedores &, bool pin) override
    {
        std::this_thread::sleep_for(tapAfter);
        user.SetLogin("carmen");
        if (pin)
            user.SetPin("1234");
        else
            user.SetPass("1111");
        db::Query q(d.ReadTransaction);
        const bool ok = d.Reading([&] { return user.Login(q, pin, "") > 0; });
        signedIn = TRefreshTrace::NowNs();
        return ok;
    }
    long long signedIn = 0;
    std::chrono::milliseconds tapAfter{0};
};

// A moment's start and end on the monotonic clock, in nanoseconds, and the
// count some tags write after them (-1 without one).
struct Span {
    long long start = 0, end = 0;
    long long count = -1;
};

// The trace lines of one tag that a monitor (this process or another) has
// written so far (see RefreshTrace.h).
class TraceReader {
public:
    explicit TraceReader(std::string path, std::string tag = "refresh") : path_(std::move(path)), tag_(std::move(tag))
    {
    }
    const std::vector<Span> &Read()
    {
        std::ifstream in(path_);
        in.seekg(offset_);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written
            std::istringstream ss(line);
            std::string tag;
            Span r;
            if (ss >> tag >> r.start >> r.end && tag == tag_) {
                if (!(ss >> r.count)) r.count = -1;
                all_.push_back(r);
            }
            offset_ = in.tellg();
        }
        return all_;
    }
    // The end of the first span that started at or after t, running `wait`
    // between looks; -1 on time-out.
    long long EndOfSpanAfter(long long t, std::chrono::milliseconds timeout, const std::function<void()> &wait)
    {
        const auto limit = Clock::now() + timeout;
        for (;;) {
            for (const Span &r : Read())
                if (r.start >= t) return r.end;
            if (Clock::now() >= limit) return -1;
            wait();
        }
    }

private:
    std::string path_, tag_;
    std::streamoff offset_ = 0;
    std::vector<Span> all_;
};

// A fresh folder for a benchmark's files, /tmp/<prefix>-XXXXXX; empty (the
// reason on standard error) when none can be made.
inline std::string NewFolder(const std::string &prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

// The program started in a child role: `flag` followed by the role's argument
// (a commands file). Runs the role and ends the process with its exit code as
// the kitchen program ends (db::endProcess: no exit handler runs under a
// thread still in the client library); returns only when not started so.
inline void ChildRole(int argc, char **argv, const std::string &flag,
                      const std::function<int(const std::string &)> &role)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == flag) {
            int rc = 1;
            try {
                rc = role(argv[i + 1]);
            } catch (const std::exception &e) {
                std::cerr << flag.substr(2) << ": " << e.what() << "\n";
            }
            db::endProcess(rc);
        }
}

// Runs a benchmark in a fresh folder (see NewFolder), which goes afterwards
// unless ZEL_BENCH_KEEP is set; its failures are told on standard error under
// the program's name. The exit code.
inline int InFolder(const std::string &program, const std::function<void(const std::string &folder)> &run)
{
    const std::string folder = NewFolder(program);
    if (folder.empty()) return 1;
    int rc = 0;
    try {
        run(folder);
    } catch (const std::exception &e) {
        std::cerr << program << ": " << e.what() << "\n";
        rc = 1;
    }
    std::error_code ec;
    if (const char *keep = std::getenv("ZEL_BENCH_KEEP"); keep && *keep)
        std::cerr << "Carpeta de la prueba: " << folder << "\n";
    else
        std::filesystem::remove_all(folder, ec);
    return rc;
}

// A monitor in a process of its own, driven by the lines of a commands file
// and telling what it does on its standard output.
struct MonitorProcess {
    std::unique_ptr<testsupport::ChildProcess> process;
    std::string commands;

    // This program again, in the monitor role ("--monitor" and the commands
    // file `commandsFile`, made empty) on the demo kitchen's settings, its
    // refreshes traced into `trace` and its output kept in `log`.
    void Start(const KitchenDemo &demo, const std::string &commandsFile, const std::string &trace,
               const std::string &log)
    {
        commands = commandsFile;
        std::ofstream(commands).close();
        process = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{std::filesystem::canonical("/proc/self/exe").string(), "--monitor", commands},
            std::map<std::string, std::string>{{"ZELTORA_COMMON_DATA", demo.Comun()},
                                               {"ZELTORA_USER_DATA", demo.Usuario()},
                                               {"ZELTORA_TRACE_REFRESH", trace},
                                               {"QT_QPA_PLATFORM", "offscreen"}},
            log);
    }
    void Command(const std::string &line) const
    {
        std::ofstream out(commands, std::ios::app);
        out << line << "\n";
    }
    // Told to quit; stopped when it has not within `grace`.
    void Quit(std::chrono::seconds grace = std::chrono::seconds(10)) const
    {
        Command("quit");
        if (!process->wait(grace)) process->stop();
    }
    // The output lines that start with `word`.
    std::vector<std::string> Lines(const std::string &word) const
    {
        std::vector<std::string> out;
        std::istringstream ss(process->output());
        std::string line;
        while (std::getline(ss, line))
            if (line.rfind(word + " ", 0) == 0) out.push_back(line);
        return out;
    }
    // Waits for its first board ("up"); throws, with its output, when it
    // ends or has shown none within `limit` ("el monitor <name> no arranca").
    void WaitUp(std::chrono::seconds limit, const std::string &name = "") const
    {
        const auto until = Clock::now() + limit;
        while (Lines("up").empty()) {
            if (process->poll() || Clock::now() > until)
                throw std::runtime_error((name.empty() ? std::string("el monitor") : "el monitor " + name) +
                                         " no arranca:\n" + process->output());
            Sleep(20);
        }
    }
};

// A private server's options for a mode named "classic", "superclassic" or
// anything else (Super, the engine's default).
inline testsupport::PrivateServer::Options ServerOptionsFor(const std::string &mode)
{
    testsupport::PrivateServer::Options options;
    if (mode == "classic") options.mode = db::ServerMode::Classic;
    if (mode == "superclassic") options.mode = db::ServerMode::SuperClassic;
    return options;
}

// In the monitor role: the lines written to the commands file since the last
// call (`offset` keeps the place; a line still being written waits).
inline std::vector<std::string> NewCommands(const std::string &file, std::streamoff &offset)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    in.seekg(offset);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;
        offset = in.tellg();
        lines.push_back(line);
    }
    return lines;
}

inline void WaitGui(std::chrono::milliseconds time)
{
    const auto limit = Clock::now() + time;
    while (Clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline double ResidentMb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

inline int Scalar(db::Database &base, const std::string &sql)
{
    db::Transaction tr(base);
    db::Query q(tr);
    q.sql().add(sql);
    q.open();
    return q.field(0).asInteger();
}

inline void Exec(db::Database &base, const std::string &sql)
{
    db::Transaction tr(base);
    db::Statement s(tr);
    s.sql().add(sql);
    s.execute();
    tr.commit();
}

// The kitchen with `orders` open orders for COCINA only, five dish lines an
// order on average (set menus count one line per dish).
inline void FillKitchen(db::Database &base, int orders)
{
    Exec(base, "DELETE FROM LINEACOMANDA");
    Exec(base, "DELETE FROM COMANDA");
    Exec(base, "DELETE FROM TICKET_APARCADO");
    db::Transaction tr(base);
    KitchenOrderGenerator g(tr, static_cast<unsigned>(orders));
    g.Cargar();
    g.SetMonitores({"COCINA"});
    db::Query q(tr);
    q.sql().add("SELECT COUNT(*) FROM LINEACOMANDA WHERE ESEXTRA=0");
    for (int i = 0; i < orders; ++i) {
        q.open();
        const int lines = q.field(0).asInteger();
        q.close();
        g.NuevaComanda(lines < 5 * i ? 5 : 3);
    }
    tr.commit();
}

inline int OpenLines(db::Database &base)
{
    return Scalar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE CODMON_='COCINA' AND FINALIZADO=0 AND ESEXTRA=0");
}

// The widgets of up to n dish lines whose text is on the screen, none
// selected nor ready, starting at a place the seed picks.
inline std::vector<TLabelComanda *> VisibleLines(TFMainMonitor &window, int n, int seed)
{
    TListLabelComanda &widgets = window.Board->Widgets();
    const QRect screen = window.pnMain->rect();
    std::vector<TLabelComanda *> out;
    const int count = widgets.GetCount();
    for (int k = 0; k < count && static_cast<int>(out.size()) < n; ++k) {
        TLabelComanda *w = widgets.GetItem((seed * 7 + k) % count);
        if (!w || w->Selected || w->Data.Extra || w->Data.Estado == "2" || !w->Label) continue;
        const QRect r = w->Label->LabelGeometry().translated(w->Label->parentWidget()->mapTo(window.pnMain, QPoint()));
        if (screen.contains(r) && !w->Label->visibleRegion().isEmpty()) out.push_back(w);
    }
    return out;
}

// The monitor role of a benchmark run again (see MonitorProcess): a kitchen
// screen on the demo's settings, whose cook signs in (ScriptedStartup), its
// main window shown at 1920x1080, driven by the lines of a commands file.
// The message hook a role answers its boxes with is made before it, so the
// start's boxes meet it too.
class MonitorRole {
public:
    static constexpr int kWidth = 1920, kHeight = 1080;

    MonitorRole(int argc, char **argv)
        : argc_(argc), app_(argc_, argv), data(std::make_unique<TMonitorData>(ui)),
          window(std::make_unique<TFMainMonitor>(*data))
    {
        window->show();
        window->resize(kWidth, kHeight);  // the board is filled by a resize of the visible window
    }

    // Every `everyMs`: `tick`, then each line written to `commands` since
    // (see NewCommands) to `command`, until the line "quit" closes the
    // window. The application's exit code, the window and its data gone.
    int Run(const std::string &commands, int everyMs, const std::function<void()> &tick,
            const std::function<void(const std::string &line)> &command)
    {
        std::streamoff offset = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            tick();
            for (const std::string &line : NewCommands(commands, offset)) {
                if (line == "quit") {
                    poll.stop();
                    window->close();
                    app_.quit();
                    return;
                }
                command(line);
            }
        });
        poll.start(everyMs);
        const int rc = app_.exec();
        window.reset();
        data.reset();
        return rc;
    }

    // Says "up <value>" the first time the window shows a board: true then.
    bool SayUp(long long value)
    {
        if (up_ || !window->Board || window->Board->RefreshesShown() == 0) return false;
        up_ = true;
        Say("up", value);
        return true;
    }
    bool Up() const { return up_; }

    // Says "banner <now>" when the banner about the database shows and
    // "live <now>" when it goes: true then.
    bool SayBanner(long long now)
    {
        const bool shown = !window->DatabaseNotice().empty();
        if (shown == banner_) return false;
        banner_ = shown;
        Say(banner_ ? "banner" : "live", now);
        return true;
    }
    bool Banner() const { return banner_; }

    // `action` ("Listo" unless told) on one dish line of the screen, the one
    // the seed picks (see VisibleLines); false when the screen has none.
    bool TapOne(int seed, void (TFMainMonitor::*action)() = &TFMainMonitor::acListoExecute)
    {
        const std::vector<TLabelComanda *> chosen = VisibleLines(*window, 1, seed);
        if (chosen.empty()) return false;
        chosen.front()->SetSelected(true);
        ((*window).*action)();
        return true;
    }

private:
    int argc_;  // QApplication keeps a reference to it
    QApplication app_;

public:
    ScriptedStartup ui;
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;

private:
    bool up_ = false, banner_ = false;
};

// A cook's tap in the monitor role and its answer, told by the boxes it
// brought: saved, or not ("not saved" or uncertain).
class Tap {
public:
    explicit Tap(const testsupport::MessageRecorder &messages) : messages_(messages) {}

    // "Listo" on the dish the seed picks (see MonitorRole::TapOne); false
    // when the screen has none.
    bool Make(MonitorRole &role, int seed)
    {
        from_ = messages_.messages().size();
        asked_ = role.TapOne(seed);
        return asked_;
    }
    bool Asked() const { return asked_; }

    // Once the tap's own write is answered (the program's other calls
    // aside, such as its upkeep after a return, are not the tap's): whether
    // it was saved; nothing before, and after the once.
    std::optional<bool> Answer(const MonitorRole &role)
    {
        if (!asked_ || !role.window->Board->ChangesIdle()) return std::nullopt;
        asked_ = false;
        for (std::size_t i = from_; i < messages_.messages().size(); ++i) {
            const std::string &m = messages_.messages()[i].message;
            if (m.rfind(TPanelMonitorData::kNotSavedMessage, 0) == 0 ||
                m.rfind(TPanelMonitorData::kNotSavedPrefix, 0) == 0 ||
                m.rfind(TPanelMonitorData::kUncertainMessage, 0) == 0)
                return false;
        }
        return true;
    }

private:
    const testsupport::MessageRecorder &messages_;
    std::size_t from_ = 0;
    bool asked_ = false;
};

// A benchmark's command line: options of a word and its value each, read in
// turn into the places named for them.
class CommandLine {
public:
    // Any value, read by `read`.
    CommandLine &Option(const std::string &name, std::function<void(const char *value)> read)
    {
        options_.emplace_back(name, std::move(read));
        return *this;
    }
    CommandLine &Text(const std::string &name, std::string &to)
    {
        return Option(name, [&to](const char *v) { to = v; });
    }
    // A whole number, `least` when smaller.
    template <class T>
    CommandLine &Whole(const std::string &name, T &to, int least)
    {
        return Option(name, [&to, least](const char *v) { to = std::max(least, std::atoi(v)); });
    }
    // Server modes, "classic", "superclassic" and "super", with commas
    // between them; other words are passed over.
    CommandLine &Modes(const std::string &name, std::vector<std::string> &to)
    {
        return Option(name, [&to](const char *v) {
            to.clear();
            std::istringstream ss(v);
            std::string m;
            while (std::getline(ss, m, ','))
                if (m == "classic" || m == "superclassic" || m == "super") to.push_back(m);
        });
    }

    // Reads argv; a word that is no option, or an option without its value,
    // gives "Uso: <usage>" on standard error and false.
    bool Read(int argc, char **argv, const std::string &usage) const
    {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            const auto option = std::find_if(options_.begin(), options_.end(),
                                             [&](const auto &o) { return o.first == a; });
            if (option == options_.end() || i + 1 >= argc) {
                std::cerr << "Uso: " << usage << "\n";
                return false;
            }
            option->second(argv[++i]);
        }
        return true;
    }

private:
    std::vector<std::pair<std::string, std::function<void(const char *)>>> options_;
};

// zeltora-generator in the build folder this program was built in.
inline std::string GeneratorOfThisBuild()
{
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools" / "zeltora-generator")
        .string();
}

}  // namespace kitchenbench
