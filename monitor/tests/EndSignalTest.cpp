// A kiosk's or an autostart's script stops the program with SIGTERM and
// waits for it. Wherever the program is (the sign-in shown, its first connect
// to a server that takes the connection and answers nothing, a cook's
// password being checked on a server that hangs), it ends within a second,
// with the status of a program that ended well, not with one of a program
// ended by force once the grace time ran out.
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/startup/ProgramEntry.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include "CooksFinger.h"
#include "WindowTestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Whether the program has written the mark of its sign-in shown and painted
// into its trace (ZELTORA_TRACE_REFRESH, monitor/board/RefreshTrace.h).
bool SignInShown(const std::string &trace)
{
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag;
        if (words >> tag && tag == "login") return true;
    }
    return false;
}

// The program must end within a second (what the issue of a kiosk's script
// asks), and room for a loaded machine to reap the process.
constexpr auto kBound = std::chrono::milliseconds(1000 + 500);

enum class Moment {
    SignIn,                      // the sign-in shown, the server answering
    FirstConnectToAHungServer,   // a server that takes the connection and answers nothing
    PasswordCheckOnAHungServer,  // a cook's password checked, the server's processes stopped
};

struct Row {
    const char *name;
    Moment moment;
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

bool Exists(const std::string &path) { return fs::exists(path); }

bool WaitUntil(const std::function<bool()> &done, std::chrono::seconds limit, testsupport::ChildProcess &p)
{
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until && !p.poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

class EndSignal : public ::testing::TestWithParam<Row> {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<KitchenDemo> demo;
    std::unique_ptr<testsupport::PrivateServer> server;
    std::unique_ptr<testsupport::TcpRelay> relay;
    bool stopped = false;

    void TearDown() override
    {
        if (stopped)
            for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
        if (relay) relay->resume();
    }

    std::map<std::string, std::string> Environment(const std::string &trace)
    {
        const std::string home = dir.file("home");
        return {{"ZELTORA_COMMON_DATA", demo->Comun()},
                {"ZELTORA_USER_DATA", demo->Usuario()},
                {"FIREBIRD", demo->EngineRoot()},
                {"FIREBIRD_LOCK", demo->EngineRoot() + "/lock"},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"ZELTORA_TRACE_REFRESH", trace},
                {"HOME", home},
                {"XDG_CONFIG_HOME", home + "/config"},
                {"XDG_CACHE_HOME", home + "/cache"},
                {"ODBCSYSINI", home},
                {"ODBCINI", home + "/odbc.ini"}};
    }
};

TEST_P(EndSignal, TheProgramEndsAtOnceAndWell)
{
    const Row &row = GetParam();
    demo = std::make_unique<KitchenDemo>(dir.path() + "/demo");
    demo->Crear();
    if (row.moment != Moment::SignIn) {
        // The demo's kitchen on a server of its own, one process per connection.
        server = std::make_unique<testsupport::PrivateServer>(true);
        relay = std::make_unique<testsupport::TcpRelay>(server->port());
        demo->UsarServidor("127.0.0.1", row.moment == Moment::FirstConnectToAHungServer ? relay->port() : server->port(),
                           server->password());
    }
    const std::string trace = dir.file("trace.log");
    std::map<std::string, std::string> env = Environment(trace);
    std::vector<std::string> argv{ZEL_PROGRAM};
    const std::string typed = dir.file("typed"), hung = dir.file("hung"), checking = dir.file("checking");
    if (row.moment == Moment::PasswordCheckOnAHungServer) {
        // This test program, as the program with a cook's finger at its sign-in.
        argv = {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                "--gtest_filter=EndSignalChild.DISABLED_TheProgramWithACooksFinger"};
        env["ZEL_END_MARKS"] = dir.path();
    }
    if (row.moment == Moment::FirstConnectToAHungServer) relay->hold(testsupport::TcpRelay::Silence::Hung);
    testsupport::ChildProcess program(argv, env, dir.file("program.log"));

    switch (row.moment) {
    case Moment::SignIn:
        ASSERT_TRUE(WaitUntil([&] { return SignInShown(trace); }, std::chrono::seconds(60), program))
            << "the sign-in never showed: " << program.output();
        break;
    case Moment::FirstConnectToAHungServer:
        // The engine found its feet (about a second) and the connect waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        break;
    case Moment::PasswordCheckOnAHungServer:
        ASSERT_TRUE(WaitUntil([&] { return Exists(typed); }, std::chrono::seconds(60), program))
            << "the password was never typed: " << program.output();
        for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
        stopped = true;
        std::ofstream(hung) << "1";
        ASSERT_TRUE(WaitUntil([&] { return Exists(checking); }, std::chrono::seconds(20), program))
            << "the password was never checked: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the check waits for the server
        break;
    }
    ASSERT_FALSE(program.poll()) << program.output();

    const auto sent = Clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
    const std::optional<int> status = program.wait(std::chrono::seconds(15));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    std::cout << row.name << ": ended " << took.count() << " ms after SIGTERM" << std::endl;
    ASSERT_TRUE(status.has_value()) << "still running " << took.count() << " ms after SIGTERM";
    EXPECT_EQ(*status, 0) << "ended by force (" << 128 + SIGTERM << " is SIGTERM's) instead of ending well: "
                          << program.output();
    EXPECT_LT(took, kBound) << "it took " << took.count() << " ms to end";
}

INSTANTIATE_TEST_SUITE_P(Moments, EndSignal,
                         ::testing::Values(Row{"AtTheSignIn", Moment::SignIn},
                                           Row{"DuringTheFirstConnectToAHungServer",
                                               Moment::FirstConnectToAHungServer},
                                           Row{"DuringThePasswordCheckOnAHungServer",
                                               Moment::PasswordCheckOnAHungServer}),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// The child side: this test program started again, as the program itself
// (its entry, signals and windows), with a cook's finger at its sign-in:
// carmen's button, her password on the keyboard; it says so (ZEL_END_MARKS:
// "typed"), waits for the server to hang ("hung") and presses Enter
// ("checking").
TEST(EndSignalChild, DISABLED_TheProgramWithACooksFinger)
{
    const char *marks = std::getenv("ZEL_END_MARKS");
    ASSERT_NE(marks, nullptr);
    const std::string folder = marks;
    std::thread([folder] {
        // The end signals are the program's thread's to take, not this one's.
        sigset_t ends;
        sigemptyset(&ends);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, s);
        pthread_sigmask(SIG_BLOCK, &ends, nullptr);
        while (!QCoreApplication::instance()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [folder] {
                wintest::SignInByTouch("carmen", "1111", [folder](std::function<void()> enter) {
                    std::ofstream(folder + "/typed") << "1";
                    wintest::When([folder] { return Exists(folder + "/hung"); },
                                  [folder, enter] {
                                      std::ofstream(folder + "/checking") << "1";
                                      enter();
                                  });
                });
            },
            Qt::QueuedConnection);
    }).detach();
    char name[] = "zeltora";
    char *argv[] = {name, nullptr};
    int argc = 1;
    std::exit(ZeltoraMain(argc, argv));
}

}  // namespace
