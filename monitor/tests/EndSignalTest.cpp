// A kiosk's or an autostart's script stops the program with SIGTERM and
// waits for it. Stopped at the sign-in (start-up's own window, before the
// message loop runs), the program ends as soon as it does at the board, and
// with the status of a program that ended well, not with one of a program
// ended by force once the grace time ran out.
#include "monitor/startup/KitchenDemo.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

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

// What the grace time of the end signals is (framework::HandleEndSignals in
// the program's entry): a program still there then is ended by force, with
// status 128 + the signal.
constexpr auto kGrace = std::chrono::seconds(5);
// What the script may wait at most: well under the grace time, with room
// for a loaded machine.
constexpr auto kBound = std::chrono::milliseconds(2500);

TEST(EndSignal, AtTheSignInTheProgramEndsAtOnceAndWell)
{
    testsupport::TempDir dir;
    KitchenDemo demo(dir.path() + "/demo");
    demo.Crear();
    const std::string trace = dir.file("trace.log");
    const std::string home = dir.file("home");
    testsupport::ChildProcess program({ZEL_PROGRAM},
                                      {{"ZELTORA_COMMON_DATA", demo.Comun()},
                                       {"ZELTORA_USER_DATA", demo.Usuario()},
                                       {"FIREBIRD", demo.EngineRoot()},
                                       {"FIREBIRD_LOCK", demo.EngineRoot() + "/lock"},
                                       {"QT_QPA_PLATFORM", "offscreen"},
                                       {"ZELTORA_TRACE_REFRESH", trace},
                                       {"HOME", home},
                                       {"XDG_CONFIG_HOME", home + "/config"},
                                       {"XDG_CACHE_HOME", home + "/cache"},
                                       {"ODBCSYSINI", home},
                                       {"ODBCINI", home + "/odbc.ini"}},
                                      dir.file("program.log"));
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!SignInShown(trace) && Clock::now() < limit && !program.poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(SignInShown(trace)) << "the sign-in never showed: " << program.output();
    ASSERT_FALSE(program.poll()) << program.output();

    const auto sent = Clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
    const std::optional<int> status = program.wait(kGrace + std::chrono::seconds(5));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    std::cout << "ended " << took.count() << " ms after SIGTERM" << std::endl;
    ASSERT_TRUE(status.has_value()) << "still running " << took.count() << " ms after SIGTERM";
    EXPECT_EQ(*status, 0) << "ended by force (" << 128 + SIGTERM << " is SIGTERM's) instead of ending well: "
                          << program.output();
    EXPECT_LT(took, kBound) << "it took " << took.count() << " ms to end";
}

}  // namespace
