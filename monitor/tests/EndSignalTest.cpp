// A kiosk's or an autostart's script stops the program with SIGTERM and
// waits for it. Wherever the program is (the sign-in shown, its first connect
// to a server that takes the connection and answers nothing, a cook's
// password being checked on a server that hangs), it ends within a second,
// with the status of a program that ended well, not with one of a program
// ended by force once the grace time ran out.
//
// The cook's own "Salir" ends it the same way, at every moment: at the
// sign-in, while a password is checked on a server that hangs, on the board,
// with the board's "no connection" banner up, and with a touch's call
// waiting for a server that hangs.
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/KitchenDemo.h"
#include "monitor/startup/ProgramEntry.h"
#include "monitor/window/FMainMonitor.h"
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

// The program must end within a second (a kiosk's script waits no longer
// before it ends the program by force), and room for a loaded machine to
// reap the process.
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

// A demo kitchen and the real program on it, which the test ends.
class ProgramEnd : public ::testing::Test {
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

    // Waits for `program` to end after `sent` and checks it ended well and in time.
    static void EndsWell(testsupport::ChildProcess &program, Clock::time_point sent, const std::string &name,
                         const std::string &after)
    {
        const std::optional<int> status = program.wait(std::chrono::seconds(15));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        std::cout << name << ": ended " << took.count() << " ms after " << after << std::endl;
        ASSERT_TRUE(status.has_value()) << "still running " << took.count() << " ms after " << after << ": "
                                        << program.output();
        EXPECT_EQ(*status, 0) << "ended by force (" << 128 + SIGTERM << " is SIGTERM's) instead of ending well: "
                              << program.output();
        EXPECT_LT(took, kBound) << "it took " << took.count() << " ms to end";
    }
};

class EndSignal : public ProgramEnd, public ::testing::WithParamInterface<Row> {};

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
    EndsWell(program, sent, row.name, "SIGTERM");
}

INSTANTIATE_TEST_SUITE_P(Moments, EndSignal,
                         ::testing::Values(Row{"AtTheSignIn", Moment::SignIn},
                                           Row{"DuringTheFirstConnectToAHungServer",
                                               Moment::FirstConnectToAHungServer},
                                           Row{"DuringThePasswordCheckOnAHungServer",
                                               Moment::PasswordCheckOnAHungServer}),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// ---- The cook's "Salir" ----------------------------------------------------------

enum class ExitMoment {
    SignIn,                        // the sign-in shown
    SignInCheckOnAHungServer,      // a cook's password checked, the server hung
    Board,                         // the board shown
    BannerUp,                      // the board's "no connection" banner up, the server hung
    TouchsCallOnAHungServer,       // a touch's call (the user change's read) waiting for a hung server
};

struct ExitRow {
    const char *name;
    ExitMoment moment;
    const char *script;  // the finger's script in the child (ZEL_EXIT_SCRIPT)
};

void PrintTo(const ExitRow &row, std::ostream *out) { *out << row.name; }

class ProgramExit : public ProgramEnd, public ::testing::WithParamInterface<ExitRow> {};

TEST_P(ProgramExit, SalirEndsTheProgramAtOnceAndWell)
{
    const ExitRow &row = GetParam();
    demo = std::make_unique<KitchenDemo>(dir.path() + "/demo");
    demo->Crear();
    // The demo's kitchen on a server of its own, reached through a relay that can hang.
    server = std::make_unique<testsupport::PrivateServer>(true);
    relay = std::make_unique<testsupport::TcpRelay>(server->port());
    demo->UsarServidor("127.0.0.1", relay->port(), server->password());
    const std::string trace = dir.file("trace.log");
    std::map<std::string, std::string> env = Environment(trace);
    env["ZEL_END_MARKS"] = dir.path();
    env["ZEL_EXIT_SCRIPT"] = row.script;
    const std::vector<std::string> argv{fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                                        "--gtest_filter=EndSignalChild.DISABLED_TheProgramLeftByItsCook"};
    testsupport::ChildProcess program(argv, env, dir.file("program.log"));
    const auto mark = [&](const char *name) { std::ofstream(dir.file(name)) << "1"; };
    const auto marked = [&](const char *name) {
        return WaitUntil([&] { return Exists(dir.file(name)); }, std::chrono::seconds(60), program);
    };

    switch (row.moment) {
    case ExitMoment::SignIn:
        ASSERT_TRUE(marked("ready")) << "the sign-in never showed: " << program.output();
        break;
    case ExitMoment::SignInCheckOnAHungServer:
        ASSERT_TRUE(marked("typed")) << "the password was never typed: " << program.output();
        relay->hold(testsupport::TcpRelay::Silence::Hung);
        mark("hung");
        ASSERT_TRUE(marked("checking")) << "the password was never checked: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the check waits for the server
        break;
    case ExitMoment::Board:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        break;
    case ExitMoment::BannerUp:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        relay->hold(testsupport::TcpRelay::Silence::Hung);
        ASSERT_TRUE(marked("banner")) << "the banner never showed: " << program.output();
        break;
    case ExitMoment::TouchsCallOnAHungServer:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        relay->hold(testsupport::TcpRelay::Silence::Hung);
        mark("hung");
        ASSERT_TRUE(marked("touched")) << "the touch was never made: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its call waits for the server
        break;
    }
    ASSERT_FALSE(program.poll()) << program.output();

    const auto sent = Clock::now();
    mark("exit");
    EndsWell(program, sent, row.name, "\"Salir\"");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ProgramExit,
    ::testing::Values(ExitRow{"AtTheSignIn", ExitMoment::SignIn, "signin"},
                      ExitRow{"DuringThePasswordCheckOnAHungServer", ExitMoment::SignInCheckOnAHungServer, "check"},
                      ExitRow{"OnTheBoard", ExitMoment::Board, "board"},
                      ExitRow{"WithTheBannerUp", ExitMoment::BannerUp, "banner"},
                      ExitRow{"DuringATouchsCallOnAHungServer", ExitMoment::TouchsCallOnAHungServer, "call"}),
    [](const ::testing::TestParamInfo<ExitRow> &info) { return std::string(info.param.name); });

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

// The child side of the exit table: this test program started again as the
// program, with a cook's finger that follows ZEL_EXIT_SCRIPT, says where it is
// by marks in ZEL_END_MARKS ("ready", "typed", "checking", "board",
// "banner", "touched"), waits for the test's ("hung") and, at the test's
// "exit", touches "Salir": the sign-in's, or the board's.
TEST(EndSignalChild, DISABLED_TheProgramLeftByItsCook)
{
    const char *marks = std::getenv("ZEL_END_MARKS");
    const char *script = std::getenv("ZEL_EXIT_SCRIPT");
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(script, nullptr);
    const std::string folder = marks, what = script;
    std::thread([folder, what] {
        sigset_t ends;
        sigemptyset(&ends);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, s);
        pthread_sigmask(SIG_BLOCK, &ends, nullptr);
        while (!QCoreApplication::instance()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [folder, what] {
                const auto mark = [folder](const char *name) { std::ofstream(folder + "/" + name) << "1"; };
                const auto marked = [folder](const char *name) { return Exists(folder + "/" + name); };
                const auto login = [] { return dynamic_cast<TFTouchLogin *>(QApplication::activeModalWidget()); };
                // "Salir" of the sign-in in front.
                const auto leaveTheSignIn = [login, marked] {
                    wintest::When([login, marked] { return login() && marked("exit"); },
                                  [login] { login()->botonSalir->click(); });
                };
                if (what == "signin") {
                    wintest::When([login] { return login() != nullptr; }, [mark] { mark("ready"); });
                    leaveTheSignIn();
                    return;
                }
                if (what == "check") {
                    wintest::SignInByTouch("carmen", "1111", [mark, marked, leaveTheSignIn](std::function<void()> enter) {
                        mark("typed");
                        wintest::When([marked] { return marked("hung"); },
                                      [mark, enter, leaveTheSignIn] {
                                          mark("checking");
                                          enter();
                                          leaveTheSignIn();
                                      });
                    });
                    return;
                }
                wintest::SignInByTouch("carmen", "1111", [](std::function<void()> enter) { enter(); });
                const auto board = [] { return FMainMonitor && FMainMonitor->isVisible() && FMainMonitor->Board; };
                const auto leaveTheBoard = [board, marked] {
                    wintest::When([board, marked] { return board() && marked("exit"); },
                                  [] { FMainMonitor->acExit->trigger(); });
                };
                wintest::When(board, [mark] { mark("board"); });
                if (what == "banner")
                    wintest::When([board] { return board() && !FMainMonitor->DatabaseNotice().empty(); },
                                  [mark] { mark("banner"); });
                if (what == "call")
                    wintest::When([board, marked] { return board() && marked("hung"); },
                                  [mark] {
                                      FMainMonitor->acUserLogin->trigger();
                                      mark("touched");
                                  });
                leaveTheBoard();
            },
            Qt::QueuedConnection);
    }).detach();
    char name[] = "zeltora";
    char *argv[] = {name, nullptr};
    int argc = 1;
    std::exit(ZeltoraMain(argc, argv));
}

}  // namespace
