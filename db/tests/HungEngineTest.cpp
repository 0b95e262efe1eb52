// A server whose listener answers while its engine does not: in Classic
// mode the process of the connection stopped, or another process of the
// database's stopped with the pages a write needs. A call it holds is told
// from a long statement by the engine's answer to the connection's probe,
// never by the listener's; and an engine that answers (a long statement, a
// lock wait, slow attachments, a slow link) is never taken for silent.
#include "LocalDb.h"

#include "db/EngineProbe.h"
#include "db/Knock.h"
#include "db/Query.h"
#include "testsupport/AnswerAgain.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace db;

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

void Exec(Database &d, const std::string &sql, TransactionOptions o = {})
{
    Transaction t(d, o);
    Statement s(t);
    s.sql().add(sql);
    s.execute();
    t.commit();
}

// What a call threw ("lost", "" or another error's text).
std::string Outcome(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &e) {
        return e.connectionLost() ? "lost" : std::string("other: ") + e.what();
    }
    return "";
}

// A database FILA (ID, V) with rows 1 and 2 on a private server in Classic
// mode (a process per attachment, as a kitchen's server runs), reached
// through a relay (a slow link); a connection to it with its engine's probe
// attached, checked once.
struct ClassicServer {
    explicit ClassicServer(std::chrono::milliseconds deadline) : deadline(deadline)
    {
        dbtest::MakeFila(*server.connect(path), {{1, 0}, {2, 0}});
    }
    // A connection through the relay, judged by a probe made beforehand.
    std::unique_ptr<Database> Connect()
    {
        auto d = std::make_unique<Database>("127.0.0.1/" + std::to_string(relay.port()) + ":" + path, "SYSDBA",
                                            server.password());
        d->setConnectTimeout(20);
        d->setAnswerDeadline(deadline);
        d->connect();
        auto probe = std::make_shared<EngineProbe>();
        d->setEngineProbe(probe);
        const Clock::time_point asked = Clock::now();
        while (probe->attachments() == 0 && MsSince(asked) < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(probe->attachments(), 0) << "the probe never attached";
        // Checked once, as the program's watch checks it from the start.
        EXPECT_TRUE(d->pingFromAnyThread());
        return d;
    }
    const std::chrono::milliseconds deadline;
    testsupport::PrivateServer server{true};
    const std::string path = server.createDatabase("fila.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay{server.port()};
};

// The attachments to the database but the one that counts them.
int Attachments(ClassicServer &s)
{
    return testsupport::OtherAttachments(*s.server.connect(s.path));
}

}  // namespace

// The owner's call waits on an engine that does not answer while the
// server's listener does (so greeting the server program says nothing):
// another thread's ping judges it silent within the deadline by the
// probe's unanswered question, the call ends as a lost connection while
// the fault still holds, and once the engine goes on the connection is made
// anew. (Greeted, the listener answered and the call was taken for a long
// statement: the ping said it answered and the call waited for as long as
// the fault lasted.)
TEST(HungEngine, ACallTheEnginesSilenceHoldsIsAbandonedWithinTheDeadline)
{
    const std::chrono::milliseconds deadline(1500);
    // A fault made, undone by Undo().
    struct Held {
        std::unique_ptr<testsupport::StoppedProcesses> stopped;
        std::unique_ptr<testsupport::StoppedSharer> sharer;
        void Undo()
        {
            if (stopped) stopped->Undo();
            if (sharer) sharer->Undo();
        }
    };
    struct Fault {
        const char *what;
        std::string call;  // the owner's statement
        std::function<void(ClassicServer &, Database &, Held &)> make;
    };
    const std::vector<Fault> faults{
        {"the process of the connection's own attachment stopped", "UPDATE FILA SET V = V + 1 WHERE ID = 2",
         [](ClassicServer &, Database &d, Held &h) {
             h.stopped = std::make_unique<testsupport::StoppedProcesses>(
                 std::vector<long>{testsupport::ServerProcessOf(d)});
         }},
        // Its report taken by the probe just before the stop, nothing asked
        // of it since: the engine's monitoring reads that report again at
        // once, without the process.
        {"the process of the connection's own attachment stopped right after its report to the probe",
         "UPDATE FILA SET V = V + 1 WHERE ID = 2",
         [](ClassicServer &, Database &d, Held &h) {
             const long own = testsupport::ServerProcessOf(d);
             const std::shared_ptr<EngineProbe::Question> q = d.engineProbe()->ask();
             ASSERT_TRUE(q);
             ASSERT_TRUE(q->waitUntil(Clock::now() + std::chrono::seconds(2)));
             h.stopped = std::make_unique<testsupport::StoppedProcesses>(std::vector<long>{own});
         }},
        {"another process of the database stopped with the row's page", "UPDATE FILA SET V = V + 1 WHERE ID = 1",
         [](ClassicServer &s, Database &, Held &h) {
             h.sharer = std::make_unique<testsupport::StoppedSharer>(s.server, s.path,
                                                                      "UPDATE FILA SET V = V + 10 WHERE ID = 1");
         }},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.what);
        ClassicServer s(deadline);
        std::unique_ptr<Database> connection = s.Connect();
        Database &d = *connection;
        Held fault;
        f.make(s, d, fault);
        // Should the call wait for the engine, the engine goes on.
        testsupport::AnswerAgainAfter guard(std::chrono::seconds(15), [&] { fault.Undo(); });
        const Clock::time_point held = Clock::now();
        std::atomic<long> callMs{-1};
        std::string call = "running";
        std::thread owner([&] {
            call = Outcome([&] { Exec(d, f.call); });
            callMs = MsSince(held);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the call waits for its answer
        Error why("");
        const Clock::time_point asked = Clock::now();
        const bool answered = d.pingFromAnyThread(&why);
        const long pingMs = MsSince(asked);
        owner.join();
        const bool undone = guard.End();
        std::cout << "judged silent " << pingMs << " ms after the ping began; the call ended " << callMs
                  << " ms after the fault" << std::endl;
        EXPECT_FALSE(answered) << "a hung engine taken for a long statement";
        EXPECT_TRUE(why.connectionLost()) << why.what();
        EXPECT_LT(pingMs, deadline.count() + 1000) << "judged past the deadline";
        EXPECT_FALSE(undone) << "the call waited for the engine to go on";
        EXPECT_EQ(call, "lost");
        EXPECT_LT(callMs.load(), 2 * deadline.count() + 1000);
        EXPECT_FALSE(d.connected());

        fault.Undo();
        d.connect();
        EXPECT_EQ(Outcome([&] { Exec(d, "UPDATE FILA SET V = 0 WHERE ID = 2"); }), "");
        EXPECT_TRUE(d.pingFromAnyThread());
    }
}

// What the probe's last answer took stretches the judgement of the next
// call (an engine starved of the processor answers late every time), so an
// answer an outage held up is no measure of the engine. In each row the
// probe's question waits through an outage and is answered once it is over;
// the connection is made again, and the process of its own attachment then
// stops under a call: judged silent within the deadline, as on a probe that
// met no outage. (The wait was taken for the engine's time: the judgement
// came at twice the deadline, as on a starved engine.)
TEST(HungEngine, AnAnswerAnOutageHeldUpNeverStretchesTheNextJudgement)
{
    const std::chrono::milliseconds deadline(2000);
    struct Row {
        const char *what;
        std::function<void(ClassicServer &, Database &)> outage;
    };
    const std::vector<Row> rows{
        {"the question waited for the probe's attachment made again",
         [](ClassicServer &s, Database &d) {
             // The port refused from now on, for three seconds after every
             // connection is closed at the question's answer.
             s.relay.refuseNew(true);
             s.relay.cutWhen([] { return true; }, [] {});
             const std::shared_ptr<EngineProbe::Question> q = d.engineProbe()->ask();
             ASSERT_TRUE(q);
             ASSERT_TRUE(s.relay.waitForCut(std::chrono::seconds(5)));
             std::this_thread::sleep_for(std::chrono::seconds(3));
             s.relay.refuseNew(false);
             EXPECT_TRUE(q->waitUntil(Clock::now() + std::chrono::seconds(15))) << "never answered";
         }},
        {"the question held by the silence the owner's call found first",
         [](ClassicServer &s, Database &d) {
             s.relay.hold(testsupport::TcpRelay::Silence::Hung);
             std::thread owner([&] {
                 const Database::AnswerDeadline call(d, nullptr, std::chrono::milliseconds(500));
                 EXPECT_EQ(Outcome([&] { Exec(d, "UPDATE FILA SET V = V + 1 WHERE ID = 1"); }), "lost");
             });
             // The ping asks the probe while the call waits, and hears of
             // the loss from the call's deadline.
             std::this_thread::sleep_for(std::chrono::milliseconds(100));
             EXPECT_FALSE(d.pingFromAnyThread());
             owner.join();
             std::this_thread::sleep_for(std::chrono::seconds(3));
             s.relay.resume();
         }},
        // The silence no call of the connection's met: its question, asked
        // by another connection's check, waits through it.
        {"the question held by a silence no call found",
         [](ClassicServer &s, Database &d) {
             s.relay.hold(testsupport::TcpRelay::Silence::Hung);
             const std::shared_ptr<EngineProbe::Question> q = d.engineProbe()->ask();
             ASSERT_TRUE(q);
             std::this_thread::sleep_for(std::chrono::milliseconds(2500));
             s.relay.resume();
             EXPECT_TRUE(q->waitUntil(Clock::now() + std::chrono::seconds(15))) << "never answered";
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ClassicServer s(deadline);
        std::unique_ptr<Database> connection = s.Connect();
        Database &d = *connection;
        const std::shared_ptr<EngineProbe> probe = d.engineProbe();
        r.outage(s, d);
        d.disconnect();
        d.connect();
        const Clock::time_point attaching = Clock::now();
        while (probe->attachedTo() != d.connectionString() && MsSince(attaching) < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(probe->attachedTo(), d.connectionString()) << "the probe never attached again";

        testsupport::StoppedProcesses stopped({testsupport::ServerProcessOf(d)});
        testsupport::AnswerAgainAfter guard(std::chrono::seconds(15), [&] { stopped.Undo(); });
        std::string call = "running";
        std::thread owner([&] { call = Outcome([&] { Exec(d, "UPDATE FILA SET V = V + 1 WHERE ID = 2"); }); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the call waits for its answer
        const Clock::time_point asked = Clock::now();
        const bool answered = d.pingFromAnyThread();
        const long pingMs = MsSince(asked);
        owner.join();
        guard.End();
        std::cout << "judged silent " << pingMs << " ms after the ping began" << std::endl;
        EXPECT_FALSE(answered) << "a stopped process taken for a long statement";
        EXPECT_LT(pingMs, deadline.count() + 1000) << "the judgement stretched by the outage's answer";
        EXPECT_EQ(call, "lost");
    }
}

// An engine whose answers have come late each time (starved, or behind a
// link this slow) is given twice that to answer: a call that waits for a
// row another attachment holds, asked about while the probe's answer is
// still on its way past the deadline, is a long statement. The probe
// attached quickly; only its answers since are slow. (Judged by the
// attachment's first, quick answer, the call was taken for silent.)
TEST(HungEngine, AnEngineWhoseAnswersComeLateEachTimeIsGivenTheirTime)
{
    const std::chrono::milliseconds deadline(2000), late(2200);
    ClassicServer s(deadline);
    std::unique_ptr<Database> connection = s.Connect();
    Database &d = *connection;
    s.relay.delayAnswers(late);
    for (int i = 0; i < 2; ++i) {
        const std::shared_ptr<EngineProbe::Question> q = d.engineProbe()->ask();
        ASSERT_TRUE(q);
        ASSERT_TRUE(q->waitUntil(Clock::now() + std::chrono::seconds(15))) << "the probe never answered";
    }
    // The probe's next transaction made ready (its commit and start, two
    // round trips), as between a kitchen's questions.
    std::this_thread::sleep_for(2 * late + std::chrono::milliseconds(500));
    auto other = s.server.connect(s.path);
    Transaction holder(*other);
    Statement hold(holder);
    hold.sql().add("UPDATE FILA SET V = 10 WHERE ID = 1");
    hold.execute();
    // The call made ready on a quick link, so the ping meets its wait for
    // the row (one call, however long) and no other of its round trips.
    s.relay.delayAnswers(std::chrono::milliseconds(0));
    TransactionOptions waits;
    waits.wait = true;
    Transaction t(d, waits);
    Statement update(t);
    update.sql().add("UPDATE FILA SET V = V + 1 WHERE ID = 1");
    update.prepare();
    s.relay.delayAnswers(late);
    std::string call = "running";
    std::thread owner([&] {
        call = Outcome([&] {
            update.execute();
            t.commit();
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the call waits for the row
    const Clock::time_point asked = Clock::now();
    const bool answered = d.pingFromAnyThread();
    const long pingMs = MsSince(asked);
    holder.rollback();
    owner.join();
    std::cout << "the ping said " << (answered ? "answered" : "silent") << " after " << pingMs << " ms" << std::endl;
    EXPECT_TRUE(answered) << "an engine that answers late each time taken for silent";
    EXPECT_EQ(call, "");
}

// A call that takes longer than the deadline on an engine that answers is no
// silence, however slowly the server attaches or its answers come: the
// ping from another thread says the connection answers, every time, the
// call ends as it would have, and the questions cost the server no
// attachment (the probe's was made beforehand).
TEST(HungEngine, AnEngineThatAnswersIsNeverTakenForSilent)
{
    const std::chrono::milliseconds deadline(1000);
    struct Answering {
        const char *what;
        std::string call;                 // the owner's statement, in a transaction that waits for locks
        bool rowHeld;                     // another attachment holds row 1 while the call runs
        std::chrono::milliseconds delay;  // each answer's, on the way back
        std::chrono::milliseconds attach; // each attachment's, from the test's on
        double share = 0;                 // of one core the server is held to while the call runs (0: not held)
    };
    const std::string busy = "EXECUTE BLOCK AS DECLARE HASTA TIMESTAMP; BEGIN HASTA = DATEADD(" +
                             std::to_string(3 * deadline.count()) +
                             " MILLISECOND TO CAST('NOW' AS TIMESTAMP)); WHILE (CAST('NOW' AS TIMESTAMP) < HASTA) "
                             "DO BEGIN END END";
    const std::string waits = "UPDATE FILA SET V = V + 1 WHERE ID = 1";
    for (const Answering &c :
         {Answering{"a long statement of the connection's", busy, false, {}, {}},
          Answering{"a wait for a row another attachment holds", waits, true, {}, {}},
          Answering{"slow attachments: each takes twice the deadline", waits, true, {}, 2 * deadline},
          Answering{"a slow link: each answer comes 150 ms late", waits, true, std::chrono::milliseconds(150), {}},
          Answering{"a long statement on a server held to a tenth of a core", busy, false, {}, {}, 0.1},
          Answering{"a wait for a row on a server held to a tenth of a core", waits, true, {}, {}, 0.1}}) {
        SCOPED_TRACE(c.what);
        ClassicServer s(deadline);
        std::unique_ptr<testsupport::SlowAttachments> slow;
        if (c.attach.count() > 0) slow = std::make_unique<testsupport::SlowAttachments>(s.server, s.path, c.attach);
        s.relay.delayAnswers(c.delay);
        std::unique_ptr<Database> connection = s.Connect();
        Database &d = *connection;
        const int alone = Attachments(s);
        auto other = s.server.connect(s.path);
        Transaction holder(*other);
        Statement hold(holder);
        if (c.rowHeld) {
            hold.sql().add("UPDATE FILA SET V = 10 WHERE ID = 1");
            hold.execute();
        }
        std::unique_ptr<testsupport::HeldToAShareOfACore> held;
        if (c.share > 0) held = std::make_unique<testsupport::HeldToAShareOfACore>(s.server, c.share);
        std::string call = "running";
        std::thread owner([&] {
            TransactionOptions o;
            o.wait = true;
            call = Outcome([&] { Exec(d, c.call, o); });
        });
        const Clock::time_point began = Clock::now();
        int pings = 0, answered = 0;
        while (MsSince(began) < 2 * deadline.count() + 500) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ++pings;
            answered += d.pingFromAnyThread() ? 1 : 0;
        }
        if (held) held->Undo();
        EXPECT_EQ(answered, pings) << "an engine that answers taken for silent";
        EXPECT_EQ(Attachments(s) - 1, alone) << "the questions cost the server an attachment";
        if (c.rowHeld) holder.rollback();
        owner.join();
        EXPECT_EQ(call, "");
        EXPECT_TRUE(d.connected());
    }
}

// The process of the connection's own attachment stops while the probe's
// statement, asked before it (by the board reader sharing the probe), is
// still on its way back over a slow link: that statement had its answer
// from every process before the stop. A question about a call that began
// after the stop is not answered with it: it waits for a statement of its
// own, which the stopped process holds up, and is answered once the
// process goes on. A question about a call that began before that
// statement shares its answer. (The question shared the earlier answer
// whenever one was under way: a call held by the stopped process was taken
// for a long statement.)
TEST(HungEngine, AQuestionIsNeverAnsweredByAStatementBegunBeforeItsCall)
{
    struct Row {
        const char *what;
        bool callAfterStop;  // else the call began before the statement under way
    };
    for (const Row &r : {Row{"a call begun before the statement under way", false},
                         Row{"a call begun after the stop", true}}) {
        SCOPED_TRACE(r.what);
        ClassicServer s(std::chrono::milliseconds(1500));
        s.relay.delayAnswers(std::chrono::milliseconds(400));
        std::unique_ptr<Database> connection = s.Connect();
        Database &d = *connection;
        const std::shared_ptr<EngineProbe> probe = d.engineProbe();
        const long own = testsupport::ServerProcessOf(d);
        const Clock::time_point callBefore = Clock::now();
        const std::shared_ptr<EngineProbe::Question> before = probe->ask();
        ASSERT_TRUE(before);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // gathered; on its way back
        testsupport::StoppedProcesses stopped({own});
        const std::shared_ptr<EngineProbe::Question> q = probe->ask(r.callAfterStop ? Clock::now() : callBefore);
        ASSERT_TRUE(q);
        EXPECT_TRUE(before->waitUntil(Clock::now() + std::chrono::seconds(5))) << "the earlier statement never came back";
        // Well within the second after which the engine's lock manager may
        // give up on a stopped process.
        const bool answered = q->waitUntil(Clock::now() + std::chrono::milliseconds(300));
        EXPECT_EQ(answered, !r.callAfterStop)
            << (answered ? "answered by a statement begun before its call" : "a statement begun since not shared");
        stopped.Undo();
        EXPECT_TRUE(q->waitUntil(Clock::now() + std::chrono::seconds(10))) << "never answered";
    }
}

// Ten monitors signed in on a server in Classic mode whose processes are
// then niced and held to a third of one core between them, while another
// terminal holds the rows the taps move 3.5 s in every 4.5 (a long
// statement: each tap waits longer than the answer deadline): each is
// pinged every second from a thread of its own as the program's watch does
// (answer deadline 3 s, its probe attached beside it) and taps every 300
// ms for twelve seconds. An engine that answers, however late, is never
// silence: every ping answered, no tap refused, every tap stored.
TEST(HungEngine, TenMonitorsOnAServerHeldToAThirdOfACoreAreNeverTakenForSilent)
{
    constexpr int kMonitors = 10;
    testsupport::PrivateServer server(true);
    const std::string path = server.createDatabase("cocina.fdb", testsupport::Schema::Empty);
    {
        auto admin = server.connect(path);
        Exec(*admin, "CREATE TABLE TOQUES (MONITOR INTEGER NOT NULL, N BIGINT NOT NULL)");
        Exec(*admin, "CREATE TABLE PLATO (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        Exec(*admin, "CREATE SEQUENCE G_TOQUE");
        admin->releaseStatements();
        for (int i = 0; i < kMonitors; ++i) Exec(*admin, "INSERT INTO PLATO VALUES (" + std::to_string(i) + ", 0)");
    }
    testsupport::TcpRelay relay(server.port());
    const std::string address = "127.0.0.1/" + std::to_string(relay.port()) + ":" + path;
    std::atomic<bool> stop{false};
    std::thread holder([&] {
        auto other = server.connect(path);
        while (!stop) {
            TransactionOptions o;
            o.wait = true;
            Transaction t(*other, o);
            Statement s(t);
            s.sql().add("UPDATE PLATO SET V = V + 1");
            // A tap that committed first wins the row: held another time.
            if (Outcome([&] { s.execute(); }).empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            t.rollback();  // the taps waiting go on
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    });

    struct Monitor {
        std::unique_ptr<Database> d;
        std::string signIn = "running";
        long signInMs = 0;
        std::atomic<int> tapped{0}, pings{0}, silent{0};
        std::string refused;
    };
    std::vector<Monitor> monitors(kMonitors);
    for (Monitor &m : monitors) {
        m.d = std::make_unique<Database>(address, "SYSDBA", server.password());
        m.d->setConnectTimeout(5);
        m.d->setAnswerDeadline(std::chrono::milliseconds(3000));
        const Clock::time_point signing = Clock::now();
        m.signIn = Outcome([&] { m.d->connect(); });
        m.signInMs = MsSince(signing);
        auto probe = std::make_shared<EngineProbe>();
        m.d->setEngineProbe(probe);
        const Clock::time_point asked = Clock::now();
        while (probe->attachments() == 0 && MsSince(asked) < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    testsupport::HeldToAShareOfACore held(server, 0.3);
    std::cout << "held by " << held.How() << std::endl;
    std::vector<std::thread> running;
    const Clock::time_point began = Clock::now();
    for (int i = 0; i < kMonitors; ++i)
        running.emplace_back([&, i] {
            Monitor &m = monitors[i];
            if (!m.signIn.empty()) return;
            // The watch's checks.
            std::thread checks([&] {
                while (!stop) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    if (stop) break;
                    ++m.pings;
                    if (!m.d->pingFromAnyThread()) {
                        ++m.silent;
                        break;
                    }
                }
            });
            while (MsSince(began) < 14000 && m.refused.empty() && m.silent == 0) {
                TransactionOptions o;
                o.wait = true;
                m.refused = Outcome([&] {
                    Transaction t(*m.d, o);
                    Statement s(t);
                    s.sql().add("UPDATE PLATO SET V = V + 1 WHERE ID = " + std::to_string(i));
                    s.execute();
                    Statement tap(t);
                    tap.sql().add("INSERT INTO TOQUES (MONITOR, N) VALUES (" + std::to_string(i) +
                                  ", GEN_ID(G_TOQUE, 1))");
                    tap.execute();
                    t.commit();
                });
                if (m.refused.empty()) ++m.tapped;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            checks.join();
        });
    while (MsSince(began) < 16000) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (std::thread &t : running) t.join();
    holder.join();
    held.Undo();

    auto admin = server.connect(path);
    for (int i = 0; i < kMonitors; ++i) {
        Monitor &m = monitors[i];
        SCOPED_TRACE("monitor " + std::to_string(i));
        Transaction t(*admin, TransactionOptions::ReadOnly());
        Query q(t);
        q.sql().add("SELECT COUNT(*) FROM TOQUES WHERE MONITOR = " + std::to_string(i));
        q.open();
        const int stored = q.field(0).asInteger();
        q.close();
        t.commit();
        std::cout << "monitor " << i << ": signed in in " << m.signInMs << " ms, " << m.tapped << " taps, " << stored
                  << " stored, " << m.silent << " of " << m.pings << " pings silent"
                  << (m.refused.empty() ? "" : ", refused: " + m.refused) << std::endl;
        EXPECT_EQ(m.signIn, "");
        EXPECT_EQ(m.silent.load(), 0) << "a starved engine taken for silent";
        EXPECT_EQ(m.refused, "");
        EXPECT_GT(m.tapped.load(), 0);
        EXPECT_EQ(stored, m.tapped.load()) << "a tap said stored was not";
    }
}
