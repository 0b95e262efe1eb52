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
#include <set>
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

// The program must end within a second: "Salir" within it, and a kiosk's
// script waits no longer after SIGTERM before it ends the program by force,
// with room for a loaded machine to reap the process.
constexpr auto kSalirBound = std::chrono::milliseconds(1000);
constexpr auto kSignalBound = std::chrono::milliseconds(1000 + 500);
// What the program says when its end had to be cut short.
constexpr const char *kCutOff = "El programa termina sin esperar más al servidor de datos.";

enum class End {
    Signal,  // SIGTERM
    Salir,   // the cook's "Salir": the sign-in's, or the board's
};

enum class Moment {
    SignIn,                     // the sign-in shown
    FirstConnectToAHungServer,  // a server that takes the connection and answers nothing
    PasswordCheckOnAHungServer, // a cook's password checked, the server hung
    Board,                      // the board shown
    BannerUp,                   // the board's "no connection" banner up, the server hung
    TouchsCallOnAHungServer,    // a touch's call (the user change's read) waiting for a hung server
};

// How the program reaches the demo's kitchen.
enum class Server {
    None,    // the kitchen's own files, no server
    Relay,   // a server of its own through a relay that hangs (it takes connections and answers nothing)
    Direct,  // a server of its own, hung by stopping its processes
};

struct Row {
    const char *name;
    End end;
    Moment moment;
    Server server;
    // The cook's finger in the child (ZEL_EXIT_SCRIPT); none: the real
    // program, untouched.
    const char *script;
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

bool Exists(const std::string &path) { return fs::exists(path); }

// Whether process `pid` holds a TCP connection to `port` of this machine:
// one of its sockets (/proc/<pid>/fd) among those of /proc/net/tcp whose
// remote port it is. A connection to the port counts only once it is the
// program's: another's (a knock left from another test's program at a
// port taken again since) says nothing of where the program is.
bool ConnectedTo(long pid, int port)
{
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto &fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(fd.path(), linkError).string();
        if (!linkError && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            // sl local remote st tx:rx tr:when retransmits uid timeout inode
            std::istringstream fields(line);
            std::string sl, local, remote, st, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> sl >> local >> remote >> st >> queues >> timer >> retransmits >> uid >> timeout >> inode))
                continue;
            const std::size_t colon = remote.rfind(':');
            if (colon != std::string::npos && std::stoi(remote.substr(colon + 1), nullptr, 16) == port &&
                inodes.count(inode))
                return true;
        }
    }
    return false;
}

bool WaitUntil(const std::function<bool()> &done, std::chrono::seconds limit, testsupport::ChildProcess &p)
{
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until && !p.poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// A demo kitchen and the real program on it, brought to a moment and ended
// there, by SIGTERM or by its cook's "Salir".
class ProgramEnd : public ::testing::TestWithParam<Row> {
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
                {"ODBCINI", home + "/odbc.ini"},
                {"ZEL_END_MARKS", dir.path()}};
    }

    // The server stops answering: its relay hangs, or its processes stop.
    void Hang()
    {
        if (GetParam().server == Server::Direct) {
            for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
            stopped = true;
        } else {
            relay->hold(testsupport::TcpRelay::Silence::Hung);
        }
    }
};

TEST_P(ProgramEnd, AtOnceAndWell)
{
    const Row &row = GetParam();
    demo = std::make_unique<KitchenDemo>(dir.path() + "/demo");
    demo->Crear();
    if (row.server != Server::None) {
        // The demo's kitchen on a server of its own, one process per connection.
        server = std::make_unique<testsupport::PrivateServer>(true);
        relay = std::make_unique<testsupport::TcpRelay>(server->port());
        demo->UsarServidor("127.0.0.1", row.server == Server::Relay ? relay->port() : server->port(),
                           server->password());
    }
    const std::string trace = dir.file("trace.log");
    std::map<std::string, std::string> env = Environment(trace);
    std::vector<std::string> argv{ZEL_PROGRAM};
    if (row.script) {
        // This test program, as the program with a cook's finger.
        argv = {fs::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                "--gtest_filter=EndSignalChild.DISABLED_TheProgramUnderACooksFinger"};
        env["ZEL_EXIT_SCRIPT"] = row.script;
    }
    if (row.moment == Moment::FirstConnectToAHungServer) Hang();
    testsupport::ChildProcess program(argv, env, dir.file("program.log"));
    const auto mark = [&](const char *name) { std::ofstream(dir.file(name)) << "1"; };
    const auto marked = [&](const char *name, int seconds = 60) {
        return WaitUntil([&] { return Exists(dir.file(name)); }, std::chrono::seconds(seconds), program);
    };

    switch (row.moment) {
    case Moment::SignIn:
        if (row.script)
            ASSERT_TRUE(marked("ready")) << "the sign-in never showed: " << program.output();
        else
            ASSERT_TRUE(WaitUntil([&] { return SignInShown(trace); }, std::chrono::seconds(60), program))
                << "the sign-in never showed: " << program.output();
        break;
    case Moment::FirstConnectToAHungServer:
        // The program reached the server (however long its start took on
        // this machine) and its connect waits for an answer.
        ASSERT_TRUE(WaitUntil([&] { return ConnectedTo(program.pid(), relay->port()); }, std::chrono::seconds(60),
                              program))
            << "the program never connected: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        break;
    case Moment::PasswordCheckOnAHungServer:
        ASSERT_TRUE(marked("typed")) << "the password was never typed: " << program.output();
        Hang();
        mark("hung");
        ASSERT_TRUE(marked("checking", 20)) << "the password was never checked: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the check waits for the server
        break;
    case Moment::Board:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        break;
    case Moment::BannerUp:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        Hang();
        ASSERT_TRUE(marked("banner")) << "the banner never showed: " << program.output();
        break;
    case Moment::TouchsCallOnAHungServer:
        ASSERT_TRUE(marked("board")) << "the board never showed: " << program.output();
        Hang();
        mark("hung");
        ASSERT_TRUE(marked("touched")) << "the touch was never made: " << program.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its call waits for the server
        break;
    }
    ASSERT_FALSE(program.poll()) << program.output();

    const auto sent = Clock::now();
    if (row.end == End::Signal)
        ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
    else
        mark("exit");
    const char *after = row.end == End::Signal ? "SIGTERM" : "\"Salir\"";
    const auto bound = row.end == End::Signal ? kSignalBound : kSalirBound;
    const std::optional<int> status = program.wait(std::chrono::seconds(15));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    std::cout << row.name << ": ended " << took.count() << " ms after " << after << std::endl;
    ASSERT_TRUE(status.has_value()) << "still running " << took.count() << " ms after " << after << ": "
                                    << program.output();
    EXPECT_EQ(*status, 0) << "ended by force (" << 128 + SIGTERM << " is SIGTERM's) instead of ending well: "
                          << program.output();
    EXPECT_LT(took, bound) << "it took " << took.count() << " ms to end: " << program.output();
    // The program's last resort (a bound on the whole end) was not what ended it.
    EXPECT_EQ(program.output().find(kCutOff), std::string::npos)
        << "it ended only at the end's bound: " << program.output();
}

std::string RowName(const ::testing::TestParamInfo<Row> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    BySigterm, ProgramEnd,
    ::testing::Values(Row{"AtTheSignIn", End::Signal, Moment::SignIn, Server::None, nullptr},
                      Row{"DuringTheFirstConnectToAHungServer", End::Signal, Moment::FirstConnectToAHungServer,
                          Server::Relay, nullptr},
                      Row{"DuringThePasswordCheckOnAHungServer", End::Signal, Moment::PasswordCheckOnAHungServer,
                          Server::Direct, "check"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    BySalir, ProgramEnd,
    ::testing::Values(Row{"AtTheSignIn", End::Salir, Moment::SignIn, Server::Relay, "signin"},
                      Row{"DuringThePasswordCheckOnAHungServer", End::Salir, Moment::PasswordCheckOnAHungServer,
                          Server::Relay, "check"},
                      Row{"OnTheBoard", End::Salir, Moment::Board, Server::Relay, "board"},
                      Row{"WithTheBannerUp", End::Salir, Moment::BannerUp, Server::Relay, "banner"},
                      Row{"DuringATouchsCallOnAHungServer", End::Salir, Moment::TouchsCallOnAHungServer,
                          Server::Relay, "call"}),
    RowName);

// The child side: this test program started again as the program (its
// entry, signals and windows), with a cook's finger that follows
// ZEL_EXIT_SCRIPT. It says where it is by marks in ZEL_END_MARKS ("ready",
// "typed", "checking", "board", "banner", "touched"), waits for the test's
// ("hung") and, at the test's "exit", touches "Salir": the sign-in's, or the
// board's.
TEST(EndSignalChild, DISABLED_TheProgramUnderACooksFinger)
{
    const char *marks = std::getenv("ZEL_END_MARKS");
    const char *script = std::getenv("ZEL_EXIT_SCRIPT");
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(script, nullptr);
    const std::string folder = marks, what = script;
    std::thread([folder, what] {
        // The end signals are the program's thread's to take, not this one's.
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
                    // carmen's button, her password on the keyboard; Enter once the server hangs.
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
