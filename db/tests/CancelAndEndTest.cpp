// Three ways the client library could take the process down with it.
//
// A cancel (the connection abandoned from another thread, or by its answer
// deadline) meeting the detach of the same attachment: the library frees
// the attachment's connection as its detach ends, under the cancel that
// reads it. Round after round of both at once, the process goes on and the
// server keeps no attachment of theirs.
//
// Two cancels at once ending a check of the connection that the server
// leaves unanswered: the check fails under them, and the process goes on.
//
// The program's end while threads of its own are still inside the library,
// held by a server that answers nothing: the library's exit handlers (its
// shutdown, its unloading) would wait for them for ever, or crash under
// them. The end (db::endProcess) is at once and well, whatever they wait for.
#include "CutServer.h"
#include "db/EndProcess.h"
#include "db/EngineProbe.h"
#include "db/Query.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/HeldTurn.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace db;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The attachments to `path` on `server`, but the one that counts them.
int Attachments(testsupport::PrivateServer &server, const std::string &path)
{
    return testsupport::OtherAttachments(*server.connect(path));
}

// Waits up to `ms` for `done`.
bool Within(int ms, const std::function<bool()> &done)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        Sleep(10);
    }
    return true;
}

// ---------------------------------------------------------------------------
// A cancel and a detach of one attachment at once.

struct Server {
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("cancel.fdb", testsupport::Schema::Empty);
    std::unique_ptr<Database> Connect()
    {
        auto d = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
        d->setConnectTimeout(10);
        d->connect();
        return d;
    }
};

enum class Meeting {
    AbandonedWhileItsOwnerCloses,    // another thread's abandon, the owner's disconnect
    AbandonedRightAsItsOwnerCloses,  // the abandon a moment into the disconnect
    // The probe's abandon and its worker's close, a new worker attaching
    // meanwhile: every other round the worker is idle (it closes its
    // attachment itself, nothing cut under the server), in the others its
    // question is held by a server gone silent (the cut meets the close).
    TheProbeAbandonedWhileItsThreadCloses,
};

struct MeetingRow {
    const char *name;
    Meeting meeting;
};

class CancelMeetsDetach : public ::testing::TestWithParam<MeetingRow> {};

TEST_P(CancelMeetsDetach, TheProcessGoesOnAndNoAttachmentIsLeft)
{
    constexpr int kRounds = 150;
    Server s;
    auto owner = s.Connect();
    auto probe = std::make_shared<EngineProbe>();
    for (int round = 0; round < kRounds; ++round) {
        switch (GetParam().meeting) {
        case Meeting::AbandonedWhileItsOwnerCloses:
        case Meeting::AbandonedRightAsItsOwnerCloses: {
            auto d = s.Connect();
            std::atomic<int> ready{0};
            const bool late = GetParam().meeting == Meeting::AbandonedRightAsItsOwnerCloses;
            std::thread other([&] {
                ++ready;
                while (ready < 2) {
                }
                if (late) std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
                d->abandon();
            });
            ++ready;
            while (ready < 2) {
            }
            d->disconnect();
            other.join();
            EXPECT_FALSE(d->connected());
            break;
        }
        case Meeting::TheProbeAbandonedWhileItsThreadCloses: {
            if (round % 2 == 0) {
                probe->follow(*owner);
                ASSERT_TRUE(Within(20000, [&] { return probe->attachments() > 0; })) << "round " << round;
                // Its worker stops and says goodbye as the next one attaches.
                probe->abandon();
                break;
            }
            // Through a relay that goes silent under the question; the
            // relay's end closes the server's side of it, which the server
            // never sent the question on.
            testsupport::TcpRelay relay(s.server.port());
            Database through("127.0.0.1/" + std::to_string(relay.port()) + ":" + s.path, "SYSDBA",
                             s.server.password());
            through.setConnectTimeout(10);
            probe->follow(through);
            ASSERT_TRUE(Within(20000, [&] { return probe->attachments() > 0; })) << "round " << round;
            relay.hold(testsupport::TcpRelay::Silence::Hung);
            const std::shared_ptr<EngineProbe::Question> q = probe->ask();
            ASSERT_TRUE(q) << "round " << round;
            Sleep(20);  // its statement under way
            // The cut closes the worker's attachment as the worker closes it.
            probe->abandon();
            EXPECT_FALSE(q->cameBack()) << "round " << round;
            break;
        }
        }
    }
    probe.reset();
    owner->disconnect();
    // Every attachment closed on the server, the probes' (closed by their
    // threads) included.
    EXPECT_TRUE(Within(20000, [&] { return Attachments(s.server, s.path) == 0; }))
        << Attachments(s.server, s.path) << " attachments left after " << kRounds << " rounds";
}

INSTANTIATE_TEST_SUITE_P(Rows, CancelMeetsDetach,
                         ::testing::Values(MeetingRow{"AbandonedWhileItsOwnerCloses", Meeting::AbandonedWhileItsOwnerCloses},
                                           MeetingRow{"AbandonedRightAsItsOwnerCloses",
                                                      Meeting::AbandonedRightAsItsOwnerCloses},
                                           MeetingRow{"TheProbeAbandonedWhileItsThreadCloses",
                                                      Meeting::TheProbeAbandonedWhileItsThreadCloses}),
                         [](const ::testing::TestParamInfo<MeetingRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A check of the connection the server leaves unanswered, ended by a cancel.

// Two cancels at once, each of which alone ends the check.
enum class Cancels {
    TheDeadlineAndAnotherThread,  // its answer deadline passing as the watch abandons it
    TwoOtherThreads,              // two threads abandoning it together (the watch, a close)
};

struct UnansweredRow {
    const char *name;
    Cancels cancels;
};

class CancelEndsAnUnansweredCheck : public ::testing::TestWithParam<UnansweredRow> {};

TEST_P(CancelEndsAnUnansweredCheck, TheProcessGoesOnAndTheNextConnectionWorks)
{
    constexpr int kRounds = 30;
    const Cancels cancels = GetParam().cancels;
    dbtest::CutServer server;
    for (int round = 0; round < kRounds; ++round) {
        auto d = server.connect();
        // Answered once: the check below is the connection's plain one.
        ASSERT_TRUE(d->ping()) << "round " << round;
        const int after = cancels == Cancels::TheDeadlineAndAnotherThread ? 300 : 100;
        d->setAnswerDeadline(std::chrono::milliseconds(cancels == Cancels::TheDeadlineAndAnotherThread ? after : 60000));
        server.hold(testsupport::TcpRelay::Silence::Hung);
        std::atomic<bool> answered{true};
        std::thread check([&] { answered = d->ping(); });
        Sleep(after);
        std::thread other;
        if (cancels == Cancels::TwoOtherThreads)
            other = std::thread([&] { d->abandon(); });
        d->abandon();
        if (other.joinable()) other.join();
        check.join();
        server.resume();
        EXPECT_FALSE(answered) << "round " << round << ": a check the server never answered passed";
        d->disconnect();
    }
    // Every attachment of theirs closed on the server (their owners' closes).
    EXPECT_TRUE(Within(20000, [&] { return testsupport::OtherAttachments(*server.connectDirect()) == 0; }))
        << testsupport::OtherAttachments(*server.connectDirect()) << " attachments left after " << kRounds
        << " rounds";
    EXPECT_EQ(testsupport::SelectOne(*server.connect()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CancelEndsAnUnansweredCheck,
    ::testing::Values(UnansweredRow{"TheDeadlineAndAnotherThread", Cancels::TheDeadlineAndAnotherThread},
                      UnansweredRow{"TwoOtherThreads", Cancels::TwoOtherThreads}),
    [](const ::testing::TestParamInfo<UnansweredRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A statement or a transaction let go while a call the client library never
// gives back holds its connection's turn (a check left polling a socket its
// cancel closed). Once the connection is lost the release waits at most the
// answer deadline and the handle goes with the attachment, as it does when
// the connection is closed meanwhile without the turn (the attachment left
// to that call); while it answers (a long statement) the release waits for
// the call, as any call does.

enum class Handle { Statement, Transaction };
enum class Meanwhile {
    Lost,           // the connection abandoned under the call (its attachment closed)
    Closed,         // closed on another thread, which leaves the attachment to the call
    Answers,        // nothing: a long statement of a server that answers
};

struct ReleaseRow {
    const char *name;
    Handle handle;
    Meanwhile meanwhile;
};

class ReleaseBehindAHeldTurn : public ::testing::TestWithParam<ReleaseRow> {};

TEST_P(ReleaseBehindAHeldTurn, WaitsForTheCallOnlyWhileTheConnectionAnswers)
{
    const ReleaseRow row = GetParam();
    constexpr int kDeadline = 300;
    dbtest::CutServer server;
    auto d = server.connect();
    d->setAnswerDeadline(std::chrono::milliseconds(kDeadline));
    auto t = std::make_unique<Transaction>(*d);
    auto q = std::make_unique<Query>(*t);
    if (row.handle == Handle::Statement) {
        q->sql().add("SELECT 1 FROM RDB$DATABASE");
        q->open();
    } else {
        t->start();
    }
    // The call that holds the turn until the case lets it go.
    testsupport::HeldTurn call(*d);
    if (row.meanwhile == Meanwhile::Lost) d->abandon();
    std::atomic<bool> released{false};
    std::thread release([&] {
        if (row.handle == Handle::Statement) {
            q.reset();
        } else {
            q.reset();  // never opened: nothing of the library's
            t.reset();
        }
        released = true;
    });
    std::thread close;
    if (row.meanwhile == Meanwhile::Closed) {
        Sleep(150);  // the release waiting for the turn
        close = std::thread([&] { d->disconnect(); });
    }
    // Lost or closed: within the deadline, give or take a loaded machine.
    // Answering: not at all while the call holds the turn.
    const bool expectEarly = row.meanwhile != Meanwhile::Answers;
    const bool early = Within(expectEarly ? 2 * kDeadline + 2500 : 4 * kDeadline, [&] { return released.load(); });
    call.Release();
    if (close.joinable()) close.join();
    EXPECT_TRUE(Within(5000, [&] { return released.load(); }));
    release.join();
    if (expectEarly)
        EXPECT_TRUE(early) << "the release waited for a call held on a connection already lost or closed";
    else
        EXPECT_FALSE(early) << "the release did not wait for the call of a connection that answers";
    q.reset();
    t.reset();
    // The connection itself still closes well, and a new one works.
    d.reset();
    EXPECT_EQ(testsupport::SelectOne(*server.connect()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReleaseBehindAHeldTurn,
    ::testing::Values(ReleaseRow{"AStatementOfALostConnection", Handle::Statement, Meanwhile::Lost},
                      ReleaseRow{"ATransactionOfALostConnection", Handle::Transaction, Meanwhile::Lost},
                      ReleaseRow{"AStatementOfAConnectionClosedMeanwhile", Handle::Statement, Meanwhile::Closed},
                      ReleaseRow{"ATransactionOfAConnectionClosedMeanwhile", Handle::Transaction, Meanwhile::Closed},
                      ReleaseRow{"AStatementOfAConnectionThatAnswers", Handle::Statement, Meanwhile::Answers},
                      ReleaseRow{"ATransactionOfAConnectionThatAnswers", Handle::Transaction, Meanwhile::Answers}),
    [](const ::testing::TestParamInfo<ReleaseRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What such a release gives up on is not lost: it is kept with the
// attachment the handle was made on and runs, once, under that attachment's
// turn when nothing holds it any more (the connection's close, the
// attachment left to the call let go once the call has ended, the
// connection's end); never while the call still holds it.

enum class Then {
    Disconnect,            // the owner closes the connection
    Destroy,               // the connection is destroyed
    Abandon,               // abandoned again once the call has ended (lets go of what was left to it)
    AbandonWhileHeld,      // abandoned while the call still holds the turn, then once it has ended
};

struct KeptRow {
    const char *name;
    Meanwhile meanwhile;
    Then then;
};

class KeptRelease : public ::testing::TestWithParam<KeptRow> {};

TEST_P(KeptRelease, RunsOnceUnderItsAttachmentsTurnWhenTheCallHasLetGo)
{
    const KeptRow row = GetParam();
    dbtest::CutServer server;
    auto d = server.connect();
    d->setAnswerDeadline(std::chrono::milliseconds(300));
    // A statement of the library's, and a release the case counts, both made on this attachment.
    auto t = std::make_unique<Transaction>(*d);
    auto q = std::make_unique<Query>(*t);
    q->sql().add("SELECT 1 FROM RDB$DATABASE");
    q->open();
    const std::uint64_t serial = d->connectionSerial();
    std::atomic<int> ran{0};
    std::atomic<bool> ranUnderTheCall{false};
    testsupport::HeldTurn call(*d);
    if (row.meanwhile == Meanwhile::Lost) d->abandon();
    std::thread release([&] {
        q.reset();
        d->releaseOn(serial, [&] {
            if (call.Held()) ranUnderTheCall = true;
            ++ran;
        });
    });
    if (row.meanwhile == Meanwhile::Closed) {
        Sleep(150);  // the releases waiting for the turn
        d->disconnect();
    }
    release.join();
    EXPECT_EQ(ran, 0) << "run without the attachment's turn";
    EXPECT_EQ(d->releasesKeptForTests(), 2u) << "a release given up was dropped, not kept";
    if (row.then == Then::AbandonWhileHeld) {
        d->abandon();
        EXPECT_EQ(ran, 0) << "run while the call still held the attachment's turn";
        EXPECT_EQ(d->releasesKeptForTests(), 2u);
    }
    call.Release();
    switch (row.then) {
    case Then::Disconnect: d->disconnect(); break;
    case Then::Destroy: d.reset(); break;
    case Then::Abandon:
    case Then::AbandonWhileHeld: d->abandon(); break;
    }
    EXPECT_EQ(ran, 1) << "not run with its attachment";
    EXPECT_FALSE(ranUnderTheCall);
    if (d) {
        EXPECT_EQ(d->releasesKeptForTests(), 0u) << "kept past its attachment's end";
    }
    t.reset();
    d.reset();
    EXPECT_EQ(ran, 1) << "run twice";
    // The server still takes a connection that works.
    EXPECT_EQ(testsupport::SelectOne(*server.connect()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptRelease,
    ::testing::Values(KeptRow{"LostThenClosed", Meanwhile::Lost, Then::Disconnect},
                      KeptRow{"LostThenDestroyed", Meanwhile::Lost, Then::Destroy},
                      KeptRow{"LeftThenAbandoned", Meanwhile::Closed, Then::Abandon},
                      KeptRow{"LeftThenDestroyed", Meanwhile::Closed, Then::Destroy},
                      KeptRow{"LeftAbandonedWhileItsCallGoesOn", Meanwhile::Closed, Then::AbandonWhileHeld}),
    [](const ::testing::TestParamInfo<KeptRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The program's end with threads still inside the client library.

enum class Inside {
    Nothing,               // the plain case: every connection closed
    AStatement,            // a thread's statement the server never answers
    AProbesQuestion,       // an engine probe's question the server never answers
    AStatementAndAProbe,   // both, as a board reader's and a probe's
};

struct EndRow {
    const char *name;
    Inside inside;
    int runs = 1;  // a race at the end is met once in a while: that many programs
};

class ProgramEnd : public ::testing::TestWithParam<EndRow> {};

// The child: this program again, as a program that connects through the
// relay, says "ready", waits for the relay's silence ("held"), puts its
// threads into the library, says "inside" and ends.
TEST_P(ProgramEnd, AtOnceAndWellWhateverTheLibraryStillHolds)
{
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("end.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay(server.port());
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int run = 1; run <= GetParam().runs; ++run) {
        testsupport::TempDir dir;
        testsupport::ChildProcess child(
            {self, "--gtest_also_run_disabled_tests", "--gtest_filter=ProgramEndChild.DISABLED_EndsWithThreadsInside"},
            {{"ZEL_END_DB", "127.0.0.1/" + std::to_string(relay.port()) + ":" + path},
             {"ZEL_END_PASSWORD", server.password()},
             {"ZEL_END_INSIDE", std::to_string(static_cast<int>(GetParam().inside))},
             {"ZEL_END_MARKS", dir.path()}},
            dir.file("child.log"));
        ASSERT_TRUE(Within(60000, [&] { return fs::exists(dir.file("ready")) || child.poll(); })) << child.output();
        ASSERT_FALSE(child.poll()) << child.output();
        relay.hold(testsupport::TcpRelay::Silence::Hung);
        std::ofstream(dir.file("held")) << "1";
        ASSERT_TRUE(Within(20000, [&] { return fs::exists(dir.file("inside")) || child.poll(); })) << child.output();
        const auto asked = Clock::now();
        const std::optional<int> status = child.wait(std::chrono::seconds(20));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        relay.resume();
        std::cout << GetParam().name << " #" << run << ": ended " << took.count() << " ms after its threads went in"
                  << std::endl;
        ASSERT_TRUE(status.has_value()) << "run " << run << " still running 20 s after its end: " << child.output();
        EXPECT_EQ(*status, 0) << "run " << run << " ended by a signal or with another status: " << child.output();
        // Its end is asked as its threads are in; room for a loaded machine.
        EXPECT_LT(took.count(), 1000) << "run " << run << ": " << child.output();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramEnd,
                         ::testing::Values(EndRow{"WithNothingInside", Inside::Nothing},
                                           EndRow{"WithAStatementUnanswered", Inside::AStatement, 3},
                                           EndRow{"WithAProbesQuestionUnanswered", Inside::AProbesQuestion, 5},
                                           EndRow{"WithAStatementAndAProbesQuestionUnanswered",
                                                  Inside::AStatementAndAProbe, 5}),
                         [](const ::testing::TestParamInfo<EndRow> &info) { return std::string(info.param.name); });

TEST(ProgramEndChild, DISABLED_EndsWithThreadsInside)
{
    const char *address = std::getenv("ZEL_END_DB");
    ASSERT_NE(address, nullptr);
    const std::string marks = std::getenv("ZEL_END_MARKS");
    const auto inside = static_cast<Inside>(std::atoi(std::getenv("ZEL_END_INSIDE")));
    auto d = std::make_unique<Database>(address, "SYSDBA", std::getenv("ZEL_END_PASSWORD"));
    d->setConnectTimeout(10);
    d->connect();
    auto probe = std::make_shared<EngineProbe>();
    d->setEngineProbe(probe);
    ASSERT_TRUE(Within(30000, [&] { return probe->attachments() > 0; }));
    {
        Transaction t(*d, TransactionOptions::ReadOnly());
        Query q(t);
        q.sql().add("SELECT 1 FROM RDB$DATABASE");
        q.open();
        q.close();
        t.commit();
    }
    std::ofstream(marks + "/ready") << "1";
    ASSERT_TRUE(Within(20000, [&] { return fs::exists(marks + "/held"); }));
    if (inside == Inside::Nothing) {
        d->setEngineProbe(nullptr);
        probe.reset();
        d.reset();  // closed on a server that no longer answers: within its deadline
    }
    if (inside == Inside::AStatement || inside == Inside::AStatementAndAProbe) {
        // Never answered, never given up: no deadline, nobody watching.
        std::thread([db = d.get()] {
            try {
                Transaction t(*db, TransactionOptions::ReadOnly());
                Query q(t);
                q.sql().add("SELECT COUNT(*) FROM RDB$RELATIONS");
                q.open();
            } catch (...) {
            }
        }).detach();
    }
    if (inside == Inside::AProbesQuestion || inside == Inside::AStatementAndAProbe) probe->ask();
    Sleep(300);  // in the library by now
    std::ofstream(marks + "/inside") << "1";
    db::endProcess(0);
}

}  // namespace
