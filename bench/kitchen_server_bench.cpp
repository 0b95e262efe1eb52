// Several kitchen monitors on one Firebird server: what a kitchen whose
// screens share one database sees while the orders come in, and what it costs
// the server.
//
// The benchmark starts a Firebird server of its own on 127.0.0.1 (the test
// fixture's private server: SuperServer, one process, as Debian's
// firebird3.0-server runs by default), puts the demo kitchen on it with 200
// open orders for monitor COCINA and, for each number of monitors N, starts N
// monitors, each a process of its own (this program again, in the monitor
// role: the data module signs the demo's cook in and the main window shows
// COCINA, every screen the same board), so each has the attachments a
// monitor has. Then zeltora-generator sends orders at a busy service's rate
// (new orders and changes of sent ones: more lines, cancellations, place
// moves) while the oldest open order is finished after each new one, so the
// kitchen stays at 200 open orders; afterwards one monitor taps "Listo" on
// five lines now and then. Beside the generator a terminal keeps a
// transaction open all the time: it finishes those oldest orders in a
// transaction it holds 1.5 s (--hold) before committing it and starting the
// next, as a terminal whose cashier takes their time does. The generator runs
// three times (--runs) for each number of monitors; the server's CPU is the
// median of the runs, whose single figures swing from one run to the next.
//
//   order to screen   the generator's commit -> end of the first board refresh
//                     that started after it, at every monitor
//   tap -> others     "Listo" tapped on the first monitor -> the end of the
//                     board refresh it causes on each other monitor, and the
//                     tapped lines painted ready there (when they are all on
//                     its screen)
//   server CPU        user + system time of the server process (and of any
//                     process it forked) from the generator's first commit to
//                     two seconds after its last, less the server's idle rate,
//                     per sending committed
//   reads             board refreshes per monitor per sending
//
// Prints one tab-separated row per figure (scripts/bench makes the table):
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
//
//   kitchen_server_bench [--monitors 0,1,5,10] [--orders 200] [--rate 60] [--count 40]
//                        [--runs 3] [--hold 1500] [--taps 10] [--generator PATH]
// (--hold 0: no terminal holds a transaction; the bench finishes the oldest
// orders itself, each in a transaction of its own.)
// (0 monitors: the server's CPU for the writes alone, the floor of the others.)
// With ZEL_BENCH_KEEP set the folder with the traces and logs is kept.
#include "bench/BenchTable.h"
#include "bench/KitchenBench.h"
#include "db/Database.h"
#include "framework/VistaPaths.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/KitchenDemo.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace fs = std::filesystem;
using benchtable::Figure;
using benchtable::Print;
using kitchenbench::Clock;
using kitchenbench::Sleep;

namespace {

std::vector<int> Numbers(const std::string &text)
{
    std::vector<int> out;
    std::istringstream ss(text);
    std::string n;
    while (std::getline(ss, n, ','))
        if (!n.empty()) out.push_back(std::max(0, std::atoi(n.c_str())));
    return out;
}

// ---------------------------------------------------------------------------
// The monitor role: one kitchen screen, driven by the lines of a command file.

// Reports on standard output, once per line, the first paint of a dish line
// in the ready state: "ready <idenvio> <numlin> <ns>".
class ReadyPaints : public QObject {
public:
    ReadyPaints() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint) return false;
        auto *label = dynamic_cast<TLineLabel *>(watched);
        if (!label || !label->Widget) return false;
        const TLineaComandaData &d = label->Widget->Data;
        if (d.Estado != "2" || label->Look().Back == LineLook::Background::Selected) return false;
        if (!seen_.insert({d.IdEnvioComanda, d.NumLinComanda}).second) return false;
        std::printf("ready %d %d %lld\n", d.IdEnvioComanda, d.NumLinComanda,
                    static_cast<long long>(TRefreshTrace::NowNs()));
        std::fflush(stdout);
        return false;
    }

private:
    std::set<std::pair<int, int>> seen_;
};

int RunMonitor(int argc, char **argv, const std::string &commands)
{
    kitchenbench::MonitorRole role(argc, argv);
    ReadyPaints paints;

    return role.Run(
        commands, 5, [&] { role.SayUp(role.ui.signedIn); },
        [&](const std::string &line) {
            std::istringstream ss(line);
            std::string command;
            int seed = 0;
            ss >> command >> seed;
            if (command != "tap") return;
            // "Listo" on five dish lines on the screen.
            std::vector<TLabelComanda *> chosen = kitchenbench::VisibleLines(*role.window, 5, seed);
            std::ostringstream keys;
            for (TLabelComanda *w : chosen) {
                w->SetSelected(true);
                keys << " " << w->Data.IdEnvioComanda << ":" << w->Data.NumLinComanda;
            }
            QCoreApplication::processEvents();
            const long long t0 = TRefreshTrace::NowNs();
            std::printf("tapped %d %lld%s\n", seed, t0, keys.str().c_str());
            std::fflush(stdout);
            if (!chosen.empty()) role.window->acListoExecute();
        });
}

// ---------------------------------------------------------------------------
// The benchmark's own role.

// User + system CPU time of a process and of the processes it forked (a
// Classic server's attachments), in milliseconds.
double CpuMs(long pid)
{
    const long tick = sysconf(_SC_CLK_TCK);
    auto read = [](const std::string &file, long &ppid, double &ticks, bool withChildren) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) return false;
        std::istringstream ss(text.substr(close + 2));
        std::vector<std::string> f;
        std::string x;
        while (ss >> x) f.push_back(x);
        if (f.size() < 15) return false;
        // After the name: state(0) ppid(1) … utime(11) stime(12) cutime(13) cstime(14).
        ppid = std::atol(f[1].c_str());
        ticks = std::atof(f[11].c_str()) + std::atof(f[12].c_str());
        if (withChildren) ticks += std::atof(f[13].c_str()) + std::atof(f[14].c_str());
        return true;
    };
    long ppid = 0;
    double total = 0;
    read("/proc/" + std::to_string(pid) + "/stat", ppid, total, true);
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            const long child = std::atol(e->d_name);
            if (child <= 0 || child == pid) continue;
            double ticks = 0;
            if (read(std::string("/proc/") + e->d_name + "/stat", ppid, ticks, false) && ppid == pid) total += ticks;
        }
        closedir(d);
    }
    return total * 1000.0 / static_cast<double>(tick);
}

struct Options {
    std::vector<int> monitors = {0, 1, 5, 10};
    int orders = 200;
    int rate = 60;   // sendings per minute
    int count = 40;  // new orders per run; changes come on top
    int runs = 3;    // generator runs per number of monitors
    int hold = 1500; // ms the holding terminal keeps each transaction open; 0: none
    int taps = 10;
    std::string generator;
};

// One monitor process with its trace and its commands.
struct Monitor : kitchenbench::MonitorProcess {
    std::unique_ptr<kitchenbench::TraceReader> refreshes, reads, full, quick;
};

// The orders `finish` is given are finished (FINALIZADO 1 on all their lines,
// no event) in a transaction of its own that the terminal keeps open `hold`
// long before committing it, then it starts the next one at once: one of its
// transactions is active all the time, holding back the oldest active
// transaction every other connection's snapshot sees.
class HoldingTerminal {
public:
    HoldingTerminal(std::unique_ptr<db::Database> base, std::chrono::milliseconds hold)
        : base_(std::move(base)), hold_(hold), thread_([this] { Run(); })
    {
    }
    ~HoldingTerminal()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Finish(int idComanda)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(idComanda);
    }

private:
    void Run()
    {
        db::Transaction tr(*base_);
        db::Statement s(tr);
        s.sql().add("UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE IDCOMANDA=:ID");
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            try {
                tr.start();
                const auto until = Clock::now() + hold_;
                while (!stop_ && Clock::now() < until) {
                    std::vector<int> ids;
                    ids.swap(pending_);
                    lock.unlock();
                    for (int id : ids) {
                        s.param("ID").setInteger(id);
                        s.execute();
                    }
                    lock.lock();
                    wake_.wait_for(lock, std::chrono::milliseconds(5));
                }
                lock.unlock();
                tr.commit();
                lock.lock();
            } catch (const std::exception &e) {
                std::cerr << "terminal que retiene su transacción: " << e.what() << "\n";
                if (tr.inTransaction()) tr.rollback();
                if (!lock.owns_lock()) lock.lock();
            }
        }
    }

    std::unique_ptr<db::Database> base_;
    std::chrono::milliseconds hold_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> pending_;
    bool stop_ = false;
    std::thread thread_;
};

struct Sending {
    long long commit = 0;
    int idComanda = 0;
};

// The sendings the generator has reported so far.
std::vector<Sending> Sendings(const std::string &output)
{
    std::vector<Sending> out;
    std::istringstream ss(output);
    std::string line;
    while (std::getline(ss, line)) {
        const auto at = line.find("commit_ns=");
        if (at == std::string::npos) continue;
        Sending s;
        s.commit = std::stoll(line.substr(at + 10));
        const auto id = line.find("idcomanda=");
        if (id != std::string::npos) s.idComanda = std::atoi(line.c_str() + id + 10);
        out.push_back(s);
    }
    return out;
}

class ServerBench {
public:
    ServerBench(const Options &o, const std::string &folder) : o_(o), folder_(folder), demo_(folder + "/demo") {}

    void Run()
    {
        // The demo is made through the embedded engine; from then on only the
        // server opens its files.
        demo_.Crear(KitchenDemo::kMonitorDefecto);
        demo_.UsarServidor("127.0.0.1", server_.port(), server_.password());
        address_ = server_.address(demo_.Empresa());
        base_ = server_.connect(demo_.Empresa());
        kitchenbench::FillKitchen(*base_, o_.orders);
        open_ = OpenOrders();
        known_.insert(open_.begin(), open_.end());

        for (int n : o_.monitors) RunMonitors(n);
    }

private:
    std::deque<int> OpenOrders()
    {
        db::Transaction tr(*base_);
        db::Query q(tr);
        q.sql().add("SELECT DISTINCT IDCOMANDA FROM LINEACOMANDA WHERE FINALIZADO=0 ORDER BY IDCOMANDA");
        q.open();
        std::deque<int> ids;
        for (; !q.eof(); q.next()) ids.push_back(q.field(0).asInteger());
        return ids;
    }

    // The oldest open order is finished without telling anyone, by the
    // holding terminal when there is one.
    void FinishOldest(HoldingTerminal *terminal)
    {
        if (open_.empty()) return;
        if (terminal) {
            terminal->Finish(open_.front());
            open_.pop_front();
            return;
        }
        db::Transaction tr(*base_);
        db::Statement s(tr);
        s.sql().add("UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE IDCOMANDA=:ID");
        s.param("ID").setInteger(open_.front());
        s.execute();
        tr.commit();
        open_.pop_front();
    }

    std::unique_ptr<Monitor> StartMonitor(int n, int index)
    {
        auto m = std::make_unique<Monitor>();
        const std::string name = std::to_string(n) + "-" + std::to_string(index);
        const std::string trace = folder_ + "/trace-" + name + ".log";
        m->refreshes = std::make_unique<kitchenbench::TraceReader>(trace);
        m->reads = std::make_unique<kitchenbench::TraceReader>(trace, "read");
        m->full = std::make_unique<kitchenbench::TraceReader>(trace, "full");
        m->quick = std::make_unique<kitchenbench::TraceReader>(trace, "quick");
        m->Start(demo_, folder_ + "/commands-" + name, trace, folder_ + "/monitor-" + name + ".log");
        m->WaitUp(std::chrono::seconds(90), name);
        return m;
    }

    // What the runs of the generator measured, for one number of monitors.
    struct RunFigures {
        Figure cpu, screen, readMs, reads, fullShare, ordersRead;
        std::size_t missing = 0;
    };

    // One run of the generator over the monitors started.
    void Generate(int n, int run, std::vector<std::unique_ptr<Monitor>> &monitors, RunFigures &f)
    {
        // The server's idle rate first: what the monitors cost it between events.
        const long pid = server_.pid();
        const double idle0 = CpuMs(pid);
        const auto idleStart = Clock::now();
        Sleep(2000);
        const double idleRate =
            (CpuMs(pid) - idle0) / std::chrono::duration<double, std::milli>(Clock::now() - idleStart).count();

        std::unique_ptr<HoldingTerminal> terminal;
        if (o_.hold > 0)
            terminal = std::make_unique<HoldingTerminal>(server_.connect(demo_.Empresa()),
                                                         std::chrono::milliseconds(o_.hold));
        const std::string name = std::to_string(n) + "-" + std::to_string(run);
        testsupport::ChildProcess generator(
            {o_.generator, "--database", address_, "--rate", std::to_string(o_.rate), "--count",
             std::to_string(o_.count), "--monitors", "COCINA", "--seed", std::to_string(1000 + 100 * n + run),
             "--timestamps"},
            {{"ISC_PASSWORD", server_.password()}}, folder_ + "/generator-" + name + ".log");
        std::size_t seen = 0;
        double cpuFirst = -1;
        Clock::time_point first;
        const auto limit = Clock::now() + std::chrono::seconds(60 + o_.count * 3 * 60 / std::max(1, o_.rate));
        for (bool running = true; running;) {
            running = !generator.poll() && Clock::now() < limit;
            const std::vector<Sending> sent = Sendings(generator.output());
            for (; seen < sent.size(); ++seen) {
                if (seen == 0) {
                    cpuFirst = CpuMs(pid);
                    first = Clock::now();
                }
                // A new order: the oldest one leaves the kitchen.
                if (known_.insert(sent[seen].idComanda).second) {
                    open_.push_back(sent[seen].idComanda);
                    FinishOldest(terminal.get());
                }
            }
            Sleep(2);
        }
        generator.stop();
        terminal.reset();  // its last transaction committed
        Sleep(2000);       // the reads of the last sending end
        const double cpuLast = CpuMs(pid);
        const long long end = TRefreshTrace::NowNs();
        const std::vector<Sending> sent = Sendings(generator.output());
        const double spanMs = std::chrono::duration<double, std::milli>(Clock::now() - first).count();

        // The server's CPU per sending.
        if (sent.size() > 1 && cpuFirst >= 0)
            f.cpu.samples.push_back((cpuLast - cpuFirst - idleRate * spanMs) / static_cast<double>(sent.size() - 1));
        if (monitors.empty() || sent.empty()) return;

        // Order to screen, at every monitor.
        for (const Sending &s : sent)
            for (auto &m : monitors) {
                const long long shown = m->refreshes->EndOfSpanAfter(s.commit, std::chrono::milliseconds(0), [] {});
                if (shown > 0)
                    f.screen.samples.push_back((shown - s.commit) / 1e6);
                else
                    ++f.missing;
            }

        // The reads on the monitors' reader threads, how many per sending, and
        // how many of those of the open lines read them whole.
        auto during = [&](const kitchenbench::Span &r) { return r.start >= sent.front().commit && r.start <= end; };
        for (auto &m : monitors) {
            int count = 0;
            for (const kitchenbench::Span &r : m->refreshes->Read())
                if (r.start >= sent.front().commit && r.start <= sent.back().commit) ++count;
            f.reads.samples.push_back(sent.size() > 1 ? static_cast<double>(count) / (sent.size() - 1) : count);
            for (const kitchenbench::Span &r : m->reads->Read())
                if (during(r)) f.readMs.samples.push_back((r.end - r.start) / 1e6);
            int full = 0, quick = 0;
            for (const kitchenbench::Span &r : m->full->Read()) full += during(r) ? 1 : 0;
            for (const kitchenbench::Span &r : m->quick->Read())
                if (during(r)) {
                    ++quick;
                    f.ordersRead.samples.push_back(static_cast<double>(r.count));
                }
            if (full + quick > 0) f.fullShare.samples.push_back(100.0 * full / (full + quick));
        }
    }

    void RunMonitors(int n)
    {
        std::vector<std::unique_ptr<Monitor>> monitors;
        for (int i = 0; i < n; ++i) monitors.push_back(StartMonitor(n, i));
        Sleep(1500);
        const int lines = kitchenbench::OpenLines(*base_);
        const std::string label = n == 0 ? std::string("no monitor") : std::to_string(n) + (n == 1 ? " monitor" : " monitors");
        const std::string held =
            o_.hold > 0 ? ", a terminal holding its transaction " + std::to_string(o_.hold) + " ms" : std::string();

        RunFigures f;
        f.cpu = {label + ": server CPU per sending (" + std::to_string(o_.rate) + " sendings/min" + held +
                     "; median of " + std::to_string(o_.runs) + " runs)",
                 o_.orders, lines, {}, "ms", "-"};
        if (n == 0)
            f.cpu.measure = "no monitor: server CPU per sending, the writes alone (" + std::to_string(o_.rate) +
                            " sendings/min" + held + "; median of " + std::to_string(o_.runs) + " runs)";
        f.screen = {label + ": order to screen, every monitor", o_.orders, lines, {}, "ms", n >= 10 ? "p95 < 100" : "-"};
        f.readMs = {label + ":   read (reader thread), every monitor", o_.orders, lines, {}, "ms", "-"};
        f.reads = {label + ":   board refreshes per monitor and sending", o_.orders, lines, {}, "", "-"};
        f.fullShare = {label + ": full reads of the open lines, per monitor and run", o_.orders, lines, {}, "%", "< 5"};
        f.ordersRead = {label + ":   orders read again per quick read", o_.orders, lines, {}, "", "-"};
        for (int run = 0; run < o_.runs; ++run) Generate(n, run, monitors, f);

        if (n == 1 && !f.cpu.samples.empty()) oneMonitorCpu_ = benchtable::Percentile(f.cpu.samples, 0.5);
        if (n > 1 && oneMonitorCpu_ > 0) f.cpu.goal = "<= 3 x " + benchtable::Fixed(oneMonitorCpu_);
        Print(f.cpu);
        if (monitors.empty()) return;
        Print(f.screen);
        if (f.missing) std::cerr << label << ": " << f.missing << " sendings never reached a monitor's screen\n";
        Print(f.readMs);
        Print(f.reads);
        Print(f.fullShare);
        Print(f.ordersRead);

        // A tap on the first monitor, seen on the others.
        Figure others{label + ": tap on one, board rebuilt on the others", o_.orders, lines, {}, "ms", "-"};
        Figure painted{label + ":   the tapped lines repainted on the others", o_.orders, lines, {}, "ms", "-"};
        Figure own{label + ": tap to board rebuilt, tapping monitor", o_.orders, lines, {}, "ms", "< 33"};
        Monitor &tapper = *monitors.front();
        for (int t = 0; t < o_.taps; ++t) {
            tapper.Command("tap " + std::to_string(t));
            std::string tapped;
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (tapped.empty() && Clock::now() < until) {
                for (const std::string &l : tapper.Lines("tapped"))
                    if (l.rfind("tapped " + std::to_string(t) + " ", 0) == 0) tapped = l;
                Sleep(2);
            }
            if (tapped.empty()) break;
            std::istringstream ss(tapped);
            std::string word;
            int seed = 0;
            long long t0 = 0;
            ss >> word >> seed >> t0;
            std::set<std::string> keys;
            while (ss >> word) keys.insert(word);
            if (keys.empty()) continue;
            const long long rebuilt =
                tapper.refreshes->EndOfSpanAfter(t0, std::chrono::seconds(5), [] { Sleep(2); });
            if (rebuilt > 0) own.samples.push_back((rebuilt - t0) / 1e6);
            for (std::size_t i = 1; i < monitors.size(); ++i) {
                const long long shown =
                    monitors[i]->refreshes->EndOfSpanAfter(t0, std::chrono::seconds(5), [] { Sleep(2); });
                if (shown > 0) others.samples.push_back((shown - t0) / 1e6);
                // Lines on another part of that screen are not painted at all.
                const auto deadline = Clock::now() + std::chrono::seconds(1);
                long long last = -1;
                while (Clock::now() < deadline) {
                    std::map<std::string, long long> painted;
                    for (const std::string &l : monitors[i]->Lines("ready")) {
                        std::istringstream r(l);
                        std::string w;
                        int envio = 0, numLin = 0;
                        long long ns = 0;
                        r >> w >> envio >> numLin >> ns;
                        const std::string key = std::to_string(envio) + ":" + std::to_string(numLin);
                        if (keys.count(key) && ns >= t0) painted[key] = ns;
                    }
                    if (painted.size() == keys.size()) {
                        for (const auto &p : painted) last = std::max(last, p.second);
                        break;
                    }
                    Sleep(2);
                }
                if (last > 0) painted.samples.push_back((last - t0) / 1e6);
            }
            Sleep(400);  // the events of the change reach every monitor
        }
        if (n > 1) {
            Print(others);
            Print(painted);
        }
        Print(own);

        for (auto &m : monitors) m->Command("quit");
        for (auto &m : monitors)
            if (!m->process->wait(std::chrono::seconds(10))) m->process->stop();
    }

    Options o_;
    std::string folder_;
    testsupport::PrivateServer server_;
    KitchenDemo demo_;
    std::string address_;
    std::unique_ptr<db::Database> base_;
    std::deque<int> open_;
    std::set<int> known_;
    double oneMonitorCpu_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    kitchenbench::ChildRole(argc, argv, "--monitor",
                            [&](const std::string &commands) { return RunMonitor(argc, argv, commands); });

    Options o;
    o.generator = kitchenbench::GeneratorOfThisBuild();
    if (!kitchenbench::CommandLine()
             .Option("--monitors", [&](const char *v) { o.monitors = Numbers(v); })
             .Whole("--orders", o.orders, 1)
             .Whole("--rate", o.rate, 1)
             .Whole("--count", o.count, 2)
             .Whole("--runs", o.runs, 1)
             .Whole("--hold", o.hold, 0)
             .Whole("--taps", o.taps, 0)
             .Text("--generator", o.generator)
             .Read(argc, argv,
                   "kitchen_server_bench [--monitors 0,1,5,10] [--orders 200] [--rate 60] [--count 40] "
                   "[--runs 3] [--hold 1500] [--taps 10] [--generator RUTA]"))
        return 2;
    if (!fs::exists(o.generator)) {
        std::cerr << "No se encuentra " << o.generator << "\n";
        return 2;
    }

    return kitchenbench::InFolder("kitchen_server_bench", [&](const std::string &folder) {
        ServerBench bench(o, folder);
        bench.Run();
    });
}
