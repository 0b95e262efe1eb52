#pragma once
// What the tests of the kitchen program's windows share, besides the touch
// kit's (modal watchdog, deferred actions, screenshot folder): program folders
// that are restored afterwards, the command line, and pumping the event loop.
#include "framework/VistaPaths.h"
#include "reports/ReportEngine.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"
#include "touch/tests/TouchTestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

// ZELTORA_COMMON_DATA and ZELTORA_USER_DATA under a fresh temporary folder,
// restored afterwards.
class ProgramFolders {
public:
    ProgramFolders()
    {
        testsupport::qtApp();
        for (const char *n : {"ZELTORA_COMMON_DATA", "ZELTORA_USER_DATA"})
            if (const char *v = std::getenv(n)) saved_.emplace_back(n, v);
        setenv("ZELTORA_COMMON_DATA", Common().c_str(), 1);
        setenv("ZELTORA_USER_DATA", User().c_str(), 1);
        GetVistaPaths().Reset();
        GetVistaPaths().SetAppFolder(std::string(kMakerFolder) + "/" + kProgramKey);
    }
    ~ProgramFolders()
    {
        unsetenv("ZELTORA_COMMON_DATA");
        unsetenv("ZELTORA_USER_DATA");
        for (const auto &[n, v] : saved_) setenv(n.c_str(), v.c_str(), 1);
        GetVistaPaths().Reset();
    }
    const testsupport::TempDir &Dir() const { return dir_; }
    std::string Common() const { return dir_.file("comun"); }
    std::string User() const { return dir_.file("usuario"); }

private:
    testsupport::TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The program's arguments for the test's lifetime.
class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> args) : saved_(CommandLineArgs()) { Set(args); }
    ~CommandLine() { Set(saved_); }

private:
    static void Set(const std::vector<std::string> &args)
    {
        std::vector<std::string> all{"zeltora"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(a.data());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    std::vector<std::string> saved_;
};

inline void Later(std::function<void()> action, int ms = 0) { touchtest::later(std::move(action), ms); }
using ModalWatchdog = touchtest::ModalWatchdog;

// Runs the action once `ready` holds, checking every few milliseconds (a
// dialog that some step before it will open).
inline void When(std::function<bool()> ready, std::function<void()> action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ready = std::move(ready), action = std::move(action)] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// Lets queued calls and posted events run for a while.
inline void Pump(int ms = 50)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    while (t.isActive()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

using testsupport::PumpUntil;

// Runs the pending events one batch at a time until the condition holds or
// the time is up; returns the condition. A batch handles what was posted
// before it began, so the condition is seen between two deliveries.
inline bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

inline QString ScreenshotPath(const QString &name) { return touchtest::screenshotPath(name); }

// The window's thread beats every 20 ms while watched: the longest it went
// without a beat. A stand-still is the window waiting (for a lock, a socket,
// a server); a machine loaded by other programs also keeps a thread from
// running for a while, which is not the window's doing: Longest() leaves out
// what the thread spent ready to run but waiting for a processor (the
// kernel's run-queue delay of the thread, /proc/thread-self/schedstat);
// LongestRaw() is the plain gap.
class Heartbeat {
public:
    Heartbeat()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
        timer_.start(20);
    }
    // Watched from now on (what came before is forgotten), or no more (up to now).
    void Watch(bool on)
    {
        if (watching_ && !on) Beat();
        watching_ = on;
        Mark();
    }
    qint64 Longest() const { return longest_; }
    qint64 LongestRaw() const { return longestRaw_; }

private:
    static qint64 RunQueueNs()
    {
        std::ifstream in("/proc/thread-self/schedstat");
        long long onCpu = 0, waiting = 0;
        in >> onCpu >> waiting;
        return in ? waiting : 0;
    }
    void Mark()
    {
        clock_.start();
        queued_ = RunQueueNs();
    }
    void Beat()
    {
        if (watching_) {
            const qint64 gap = clock_.elapsed();
            const qint64 queued = (RunQueueNs() - queued_) / 1'000'000;
            longestRaw_ = std::max(longestRaw_, gap);
            longest_ = std::max(longest_, gap - queued);
        }
        Mark();
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 queued_ = 0, longest_ = 0, longestRaw_ = 0;
    bool watching_ = false;
};

// The report engines of ready-dish slips written into PDF files of `folder`
// (slip-1.pdf, slip-2.pdf, …), their queries on `database`, the files named
// in `files` as they are made (the program makes them aside: read `files`
// once its calls have answered).
inline std::function<std::unique_ptr<TReportEngine>()> PdfSlips(db::Database &database, std::string folder,
                                                                std::vector<std::string> &files)
{
    return [&database, folder = std::move(folder), &files] {
        auto e = std::make_unique<TReportEngine>();
        e->SetDatabase(&database);
        e->OutputFile = folder + "/slip-" + std::to_string(files.size() + 1) + ".pdf";
        files.push_back(e->OutputFile);
        return e;
    };
}

}  // namespace wintest
