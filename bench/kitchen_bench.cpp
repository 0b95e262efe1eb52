// The kitchen monitor's end-to-end figures, measured on the real program
// parts: the data module signs a cook in, the main window shows the demo's
// monitor COCINA on the Qt platform of the environment (offscreen by
// default), and zeltora-generator sends orders from a second process through
// the same Classic-mode embedded engine.
//
//   order-to-screen  commit in the generator -> end of the first board refresh
//                    that started after it (the refresh trace)
//   tap-to-feedback  "Listo" on 5 selected lines -> end of the refresh it causes
//   memory           resident size with about 1000 open lines
//   event            post + commit on one connection -> handler on the GUI
//                    thread of another: the floor of the figures above
//
// The order-to-screen clock starts when the generator starts its commit;
// the tap clock when "Listo" is pressed.
//
// Prints one tab-separated row per figure (scripts/bench makes the table):
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
//
//   kitchen_bench [--generator PATH] [--samples N] [--sizes 20,200]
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
#include "monitor/widgets/LabelComanda.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/board/RefreshTrace.h"
#include "testsupport/ChildProcess.h"
#include "tickets/KitchenOrderGenerator.h"

#include <QApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Start-up without dialogs: the demo's cook signs in.
class ScriptedStartup : public MonitorStartupUi {
public:
    bool runSettingsDialog(TMonitorData &) override { return false; }
    bool runLogin(TMonitorData &d, TUsuario &user, TPlantillaVendedores &, bool pin) override {
        user.SetLogin("carmen");
        if (pin)
            user.SetPin("1234");
        else
            user.SetPass("1111");
        db::Query q(d.IBTransaction);
        return user.Login(q, pin, "") > 0;
    }
};

struct Refresh {
    long long start = 0, end = 0;
};

// The refresh lines written so far.
class TraceReader {
public:
    explicit TraceReader(std::string path) : path_(std::move(path)) {}
    std::vector<Refresh> Read() {
        std::ifstream in(path_);
        in.seekg(offset_);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written
            std::istringstream ss(line);
            std::string tag;
            Refresh r;
            if (ss >> tag >> r.start >> r.end && tag == "refresh") all_.push_back(r);
            offset_ = in.tellg();
        }
        return all_;
    }
    // The end of the first refresh that started at or after t, waiting for it
    // while the GUI thread runs; -1 on time-out.
    long long EndOfRefreshAfter(long long t, std::chrono::milliseconds timeout) {
        const auto limit = Clock::now() + timeout;
        while (Clock::now() < limit) {
            for (const Refresh &r : Read())
                if (r.start >= t) return r.end;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return -1;
    }

private:
    std::string path_;
    std::streamoff offset_ = 0;
    std::vector<Refresh> all_;
};

struct Figure {
    std::string measure;
    int orders = 0, lines = 0;
    std::vector<double> samples;
    std::string unit, goal;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = p * (static_cast<double>(v.size()) - 1);
    const auto lo = static_cast<std::size_t>(rank);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

void Print(const Figure &f) {
    std::printf("%s\t%d\t%d\t%zu\t%.1f\t%.1f\t%s\t%s\n", f.measure.c_str(), f.orders, f.lines, f.samples.size(),
                Percentile(f.samples, 0.5), Percentile(f.samples, 0.95), f.unit.c_str(), f.goal.c_str());
    std::fflush(stdout);
}

double ResidentMb() {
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

void WaitGui(std::chrono::milliseconds time) {
    const auto limit = Clock::now() + time;
    while (Clock::now() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int Scalar(db::Database &base, const std::string &sql) {
    db::Transaction tr(base);
    db::Query q(tr);
    q.sql().add(sql);
    q.open();
    return q.field(0).asInteger();
}

void Exec(db::Database &base, const std::string &sql) {
    db::Transaction tr(base);
    db::Statement s(tr);
    s.sql().add(sql);
    s.execute();
    tr.commit();
}

int OpenLines(db::Database &base);

// The kitchen with `orders` open orders for COCINA only, five dish lines an
// order on average (set menus count one line per dish).
void FillKitchen(db::Database &base, int orders) {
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

int OpenLines(db::Database &base) {
    return Scalar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE CODMON_='COCINA' AND FINALIZADO=0 AND ESEXTRA=0");
}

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
    std::string generator;
    int samples = 30;
    std::vector<int> sizes = {20, 200};
};

void Run(const Options &o, const KitchenDemo &demo, const std::string &trace) {
    db::Database base(demo.Empresa());
    base.connect();
    Print(EventRoundTrip(demo.Empresa(), std::max(o.samples * 3, 50)));

    for (int orders : o.sizes) {
        FillKitchen(base, orders);
        TraceReader reader(trace);
        reader.Read();

        ScriptedStartup ui;
        auto data = std::make_unique<TMonitorData>(ui);
        auto window = std::make_unique<TFMainMonitor>(*data);
        const long long shown = TRefreshTrace::NowNs();
        window->show();
        window->resize(1920, 1080);  // the board is filled by a resize of the visible window
        if (reader.EndOfRefreshAfter(shown, std::chrono::seconds(60)) < 0)
            throw std::runtime_error("el tablero no se ha construido");
        WaitGui(std::chrono::milliseconds(500));
        const int lines = OpenLines(base);

        if (orders >= 200) {
            Figure mem{"resident memory", orders, lines, {ResidentMb()}, "MB", "< 150"};
            Print(mem);
        }

        // Order to screen: one sending every 600 ms from the other process.
        Figure screen{"order to screen", orders, lines, {}, "ms", orders >= 200 ? "< 100" : "< 30"};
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
                if (end > 0) screen.samples.push_back((end - commit) / 1e6);
                FinishOldest(base);
            }
            if (child.poll() && n == seen) break;
        }
        child.wait(std::chrono::seconds(10));
        Print(screen);

        // Tap to feedback: "Listo" on five lines, until the board is rebuilt.
        Figure tap{"tap to feedback (Listo on 5 lines)", orders, OpenLines(base), {}, "ms", "< 50"};
        WaitGui(std::chrono::milliseconds(800));
        for (int i = 0; i < o.samples; ++i) {
            TListLabelComanda &widgets = window->Board->Widgets();
            int selected = 0;
            for (int k = 0; k < widgets.GetCount() && selected < 5; ++k) {
                TLabelComanda *w = widgets.GetItem((k * 7 + i) % widgets.GetCount());
                if (!w->Selected) {
                    w->SetSelected(true);
                    ++selected;
                }
            }
            if (selected == 0) break;
            const long long t0 = TRefreshTrace::NowNs();
            window->acListoExecute();
            const long long end = reader.EndOfRefreshAfter(t0, std::chrono::seconds(10));
            if (end > 0) tap.samples.push_back((end - t0) / 1e6);
            WaitGui(std::chrono::milliseconds(150));  // the event of the change comes back too
        }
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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--generator" && i + 1 < argc) {
            o.generator = argv[++i];
        } else if (a == "--samples" && i + 1 < argc) {
            o.samples = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--sizes" && i + 1 < argc) {
            o.sizes.clear();
            std::istringstream ss(argv[++i]);
            std::string n;
            while (std::getline(ss, n, ',')) o.sizes.push_back(std::atoi(n.c_str()));
        } else {
            std::cerr << "Uso: kitchen_bench [--generator RUTA] [--samples N] [--sizes 20,200]\n";
            return 2;
        }
    }
    if (!fs::exists(o.generator)) {
        std::cerr << "No se encuentra zeltora-generator en " << o.generator << "\n";
        return 2;
    }

    char pattern[] = "/tmp/zeltora-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = pattern;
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
        QApplication app(argc, argv);
        demo.Crear(KitchenDemo::kMonitorDefecto);
        Run(o, demo, trace);
    } catch (const EAbort &) {
        std::cerr << "El arranque del monitor ha terminado sin usuario\n";
        rc = 1;
    } catch (const std::exception &e) {
        std::cerr << "kitchen_bench: " << e.what() << "\n";
        rc = 1;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
