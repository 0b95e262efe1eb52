#include "CutServer.h"
#include "LocalDb.h"

#include "db/EngineProbe.h"
#include "db/Error.h"
#include "db/EventAlerter.h"
#include "db/Knock.h"
#include "db/Query.h"
#include "testsupport/HeldTurn.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace db;

TEST(DatabaseParse, ConnectionStrings)
{
    const struct {
        const char *text;
        const char *host;
        int port;
        const char *path;
    } cases[] = {
        {"/var/db/tpv.fdb", "", 0, "/var/db/tpv.fdb"},
        {"tpv.fdb", "", 0, "tpv.fdb"},
        {"server:/var/db/tpv.fdb", "server", 0, "/var/db/tpv.fdb"},
        {"10.0.0.5/3051:/var/db/tpv.fdb", "10.0.0.5", 3051, "/var/db/tpv.fdb"},
        {"server:C:\\Datos\\TPV.FDB", "server", 0, "C:\\Datos\\TPV.FDB"},
        {"C:\\Datos\\TPV.FDB", "", 0, "C:\\Datos\\TPV.FDB"},
        {"[::1]/3050:/db.fdb", "[::1]", 3050, "/db.fdb"},
    };
    for (const auto &c : cases) {
        const Database::Address a = Database::parse(c.text);
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_EQ(a.path, c.path) << c.text;
    }
}

TEST(DatabaseParse, MalformedStringsAreErrorsNotCrashes)
{
    for (const char *bad : {"", "server:", ":/db.fdb", "server/:/db.fdb", "server/x1:/db.fdb", "server/70000:/db.fdb",
                            "server/0:/db.fdb"}) {
        Database d(bad);
        try {
            d.connect();
            ADD_FAILURE() << "connected to '" << bad << "'";
        } catch (const Error &e) {
            EXPECT_EQ(e.code(), isc::bad_conn_str) << bad;
        }
        EXPECT_FALSE(d.connected());
    }
}

TEST(DatabaseErrors, MissingFileGivesTheEngineCode)
{
    Database d("/nonexistent-folder/none.fdb");
    try {
        d.connect();
        FAIL() << "connected to a missing file";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), isc::io_error);
        EXPECT_EQ(e.sqlCode(), -902);
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/none.fdb"), std::string::npos);
    }
    EXPECT_FALSE(d.connected());
    EXPECT_THROW(d.attachment(), Error);
}

TEST(DatabaseErrors, SyntaxErrorAndUnknownTable)
{
    dbtest::LocalDb t;
    Query q(t.tr());
    q.sql().add("SELEC 1 FROM RDB$DATABASE");
    try {
        q.open();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), isc::dsql_error);
        EXPECT_EQ(e.sqlCode(), -104);
    }
    q.sql().clear();
    q.sql().add("SELECT * FROM NO_SUCH_TABLE");
    try {
        q.open();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), isc::dsql_error);
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos);
    }
    // The connection and transaction are still usable.
    q.sql().clear();
    q.sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("UNO").asInteger(), 1);
}

TEST(DatabaseErrors, ConstraintViolationCarriesItsCode)
{
    dbtest::LocalDb t;
    t.exec("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY)");
    t.exec("INSERT INTO K VALUES (1)");
    Statement s(t.tr());
    s.sql().add("INSERT INTO K VALUES (:ID)");
    s.param("ID").setInteger(1);
    try {
        s.execute();
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.hasCode(isc::unique_key_violation)) << e.what();
        EXPECT_EQ(e.sqlCode(), -803);
    }
}

TEST(DatabaseCreate, CreatesWithPageSizeAndCharset)
{
    dbtest::LocalDb t;
    Database d(t.dir() + "/other.fdb");
    d.createDatabase(8192, "WIN1252");
    EXPECT_TRUE(d.connected());
    Transaction tr(d);
    Query q(tr);
    q.sql().add("SELECT MON$PAGE_SIZE AS PS, TRIM(RDB$CHARACTER_SET_NAME) AS CS FROM MON$DATABASE, RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("PS").asInteger(), 8192);
    EXPECT_EQ(q.field("CS").asString(), "WIN1252");
    // Text still crosses the connection as UTF-8.
    Statement s(tr);
    s.sql().add("SELECT CAST(:T AS VARCHAR(10)) AS T FROM RDB$DATABASE");
    s.param("T").setString("año €");
    s.execute();
    EXPECT_EQ(s.field("T").asString(), "año €");
    tr.commit();
    d.disconnect();
    EXPECT_THROW(d.createDatabase(), Error);  // already exists
    d.connect();
    d.dropDatabase();
    EXPECT_FALSE(d.connected());
    EXPECT_THROW(d.connect(), Error);
}

TEST(DatabaseLifetime, DisconnectRollsBackOpenTransactions)
{
    dbtest::LocalDb t;
    t.exec("CREATE TABLE R (ID INTEGER)");
    Database d(t.path());
    d.connect();
    Transaction a(d), b(d);
    Statement s(a);
    s.sql().add("INSERT INTO R VALUES (1)");
    s.execute();
    Query q(b);
    q.sql().add("SELECT COUNT(*) AS N FROM R");
    q.open();
    EXPECT_TRUE(a.inTransaction());
    EXPECT_TRUE(b.inTransaction());
    d.disconnect();
    EXPECT_FALSE(a.inTransaction());
    EXPECT_FALSE(b.inTransaction());
    EXPECT_THROW(s.execute(), Error);  // not connected

    // After reconnecting, the same objects work again: statements prepare anew.
    d.connect();
    s.execute();
    a.commit();
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 1);
}

TEST(DatabaseLifetime, ObjectsMayOutliveTheirDatabase)
{
    dbtest::LocalDb t;
    auto d = std::make_unique<Database>(t.path());
    d->connect();
    auto tr = std::make_unique<Transaction>(*d);
    auto alerter = std::make_unique<EventAlerter>(*d);
    alerter->setEvents({"X"});
    alerter->registerEvents();
    auto q = std::make_unique<Query>(*tr);
    q->sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
    q->open();
    d.reset();  // rolls back, unregisters, detaches
    EXPECT_FALSE(tr->inTransaction());
    EXPECT_FALSE(alerter->registered());
    EXPECT_EQ(q->field("UNO").asInteger(), 1);  // the buffered rows stay readable
    q.reset();  // frees a statement of a connection that is gone
    alerter.reset();
    tr.reset();
}

namespace {

// The engine's id of the connection the query reads on (the query is left open).
int ConnectionId(Query &q)
{
    q.sql().clear();
    q.sql().add("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
    q.open();
    return q.field("ID").asInteger();
}

// Drops a connection as an administrator does, from the fixture's own.
void Drop(dbtest::LocalDb &t, int id)
{
    Statement kill(t.tr());
    kill.sql().add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    kill.param("ID").setInteger(id);
    kill.execute();
    t.tr().commit();
}

}  // namespace

TEST(DatabaseErrors, KilledConnectionGivesAnError)
{
    dbtest::LocalDb t;
    Database victim(t.path());
    victim.connect();
    Transaction tr(victim);
    Query q(tr);
    const int id = ConnectionId(q);
    Drop(t, id);

    try {
        q.open();
        FAIL() << "the killed connection still answered";
    } catch (const Error &e) {
        EXPECT_TRUE(e.hasCode(isc::att_shutdown)) << e.what();
        EXPECT_TRUE(e.connectionLost());
    }
    victim.disconnect();  // quietly, although the engine already dropped it
    EXPECT_FALSE(victim.connected());
    victim.connect();
    q.open();
    EXPECT_NE(q.field("ID").asInteger(), id);
}

// Another thread asks whether the connection answers while its owner reads,
// closes it and makes it anew: never a false alarm, never a crash (a close
// waits for a ping under way). One that is really gone answers false and
// reads as lost from then on.
TEST(DatabaseErrors, PingFromAnotherThreadWhileTheOwnerWorks)
{
    dbtest::LocalDb t;
    Database d(t.path());
    d.connect();
    std::atomic<bool> stop{false};
    std::atomic<int> pings{0};
    std::thread checker([&] {
        while (!stop) {
            d.pingFromAnyThread();
            ++pings;
        }
    });
    for (int i = 0; i < 60; ++i) {
        {
            Transaction tr(d);
            Query q(tr);
            q.sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
            q.open();
            EXPECT_EQ(q.field("UNO").asInteger(), 1);
            tr.commit();
        }
        EXPECT_TRUE(d.connected()) << "a ping of a live connection marked it lost";
        d.disconnect();
        d.connect();
    }
    stop = true;
    checker.join();
    EXPECT_GT(pings.load(), 0);
    EXPECT_TRUE(d.pingFromAnyThread());

    Transaction tr(d);
    Query q(tr);
    const int id = ConnectionId(q);
    q.close();
    Drop(t, id);
    bool answered = true;
    std::thread([&] { answered = d.pingFromAnyThread(); }).join();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(d.connected());
    EXPECT_FALSE(d.pingFromAnyThread());
}

// The server goes away (a relay closes the connection) while the owner runs
// statements on the connection and another thread pings it: the owner's
// statement fails as a lost connection and the ping says so, every time
// (the client library asked twice at once as the connection broke crashed
// the process, or left the owner's call hanging).
TEST(DatabaseServer, AConnectionCutUnderTheOwnersStatementsAndAPingFromAnotherThread)
{
    dbtest::CutServer server;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::unique_ptr<Database> connection = server.connect();
        Database &d = *connection;
        std::atomic<bool> answered{true};
        std::thread watch([&] {
            while (d.pingFromAnyThread()) {
            }
            answered = false;
        });
        server.cutAfter(40);
        bool lost = false;
        for (int n = 0; n < 100000 && !lost; ++n) {
            try {
                Transaction tr(d);
                Query q(tr);
                q.sql().add("SELECT 1 FROM RDB$DATABASE");
                q.open();
                q.close();
                tr.commit();
            } catch (const Error &e) {
                EXPECT_TRUE(e.connectionLost()) << e.what();
                lost = true;
            }
        }
        const bool cut = server.waitForCut();
        watch.join();
        ASSERT_TRUE(cut);
        EXPECT_TRUE(lost);
        EXPECT_FALSE(answered);
        EXPECT_FALSE(d.connected());
        d.disconnect();
    }
}

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

using testsupport::SelectOne;

// What a call on the connection threw, or "" when it went through.
std::string Lost(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &e) {
        return e.connectionLost() ? "lost" : std::string("other: ") + e.what();
    }
    return "";
}

}  // namespace

// A server that falls silent (its machine off, its cable gone: nothing
// closed, nothing answered) under another thread's ping, while the owner's
// next call waits its turn behind it: the ping gives up at the answer
// deadline and abandons the connection, and the owner's call fails then as a
// lost connection, instead of both waiting for the system's TCP timeouts
// (many minutes). No call reaches the connection after that; once the server
// answers again, connect() makes it anew.
TEST(DatabaseServer, ASilentServerUnderAPingAndTheOwnersNextCall)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    d.setAnswerDeadline(std::chrono::milliseconds(500));
    SelectOne(d);

    server.hold();
    const Clock::time_point held = Clock::now();
    std::atomic<bool> answered{true};
    std::atomic<long> pingMs{-1};
    Error why("");
    std::thread watch([&] {
        answered = d.pingFromAnyThread(&why);
        pingMs = MsSince(held);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the ping waits for its answer
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "lost");
    const long ownerMs = MsSince(held);
    watch.join();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(why.connectionLost()) << why.what();
    EXPECT_LT(pingMs.load(), 10000) << "the ping waited for the server";
    EXPECT_LT(ownerMs, 10000) << "the owner's call waited behind the ping";
    EXPECT_FALSE(d.connected());

    // Nothing more waits for the server.
    const Clock::time_point again = Clock::now();
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "lost");
    EXPECT_FALSE(d.ping());
    EXPECT_FALSE(d.pingFromAnyThread());
    EXPECT_LT(MsSince(again), 5000);

    server.resume();
    d.connect();
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "");
    EXPECT_TRUE(d.connected());
    EXPECT_TRUE(d.pingFromAnyThread());
}

// The owner's own call meets the silent server, with no ping under way:
// another thread's ping waits the deadline for its turn, finds the server's
// port no longer answering either and abandons the connection, which ends
// the owner's call as a lost connection.
TEST(DatabaseServer, AnOwnersCallASilentServerHoldsIsEndedByAPingFromAnotherThread)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    d.setAnswerDeadline(std::chrono::milliseconds(500));
    SelectOne(d);

    server.hold();
    const Clock::time_point held = Clock::now();
    std::string owner = "running";
    std::thread call([&] { owner = Lost([&] { SelectOne(d); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the call waits for its answer
    Error why("");
    EXPECT_FALSE(d.pingFromAnyThread(&why));
    EXPECT_TRUE(why.connectionLost()) << why.what();
    call.join();
    EXPECT_EQ(owner, "lost");
    EXPECT_LT(MsSince(held), 10000);
    EXPECT_FALSE(d.connected());
    server.resume();
    d.connect();
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "");
}

// The owner's call on a silent server ends at its answer deadline as a lost
// connection, and the owner goes on to its next call on that connection
// without letting go of its turn (as the event alerter drops a delivered
// request, then queues its names again): another thread's ping begun under
// the first call says the connection is lost as soon as that call found it
// so. Calls that go on one after another are a slow link's round trips only
// while none of them has found the connection lost.
TEST(DatabaseServer, APingSaysLostOnceTheOwnersCallFoundItSoThoughTheOwnerGoesOn)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    d.setAnswerDeadline(std::chrono::milliseconds(500));
    SelectOne(d);

    // Nothing answers, not even a new connection's handshake (a power cut):
    // the ping hears nothing of the server's for itself.
    server.hold(testsupport::TcpRelay::Silence::Unanswered);
    std::atomic<bool> ownerLost{false}, pinged{false};
    std::thread owner([&] {
        const Database::EngineLock turn = d.lockEngine();
        ownerLost = !d.ping();  // a call with an answer deadline of its own
        const Database::EngineLock next = d.lockEngine();  // its next call, on the lost connection
        const Clock::time_point since = Clock::now();
        while (!pinged && Clock::now() - since < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the owner's call waits for its answer
    // The ping's own judgement, on its own deadline, well after the owner's
    // call has ended.
    d.setAnswerDeadline(std::chrono::milliseconds(4000));
    Error why("");
    const Clock::time_point asked = Clock::now();
    const bool answered = d.pingFromAnyThread(&why);
    const long pingMs = MsSince(asked);
    pinged = true;
    owner.join();
    EXPECT_TRUE(ownerLost);
    EXPECT_FALSE(answered) << "the owner's next call taken for a slow link's round trip";
    EXPECT_TRUE(why.connectionLost()) << why.what();
    EXPECT_LT(pingMs, 2500) << "the ping judged the silence itself instead of hearing of it";
    EXPECT_FALSE(d.connected());
    server.resume();
    d.setAnswerDeadline(std::chrono::milliseconds(500));
    d.connect();
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "");
}

namespace {

// Runs `call` on a thread of its own: what it threw ("lost", "" or another
// error's text) and how long it took; when it is still running after
// `within`, the server answers again (so that it ends) and the answer is
// "still waiting".
std::pair<std::string, long> CallWithin(const std::function<void()> &call, std::chrono::milliseconds within,
                                        const std::function<void()> &answerAgain)
{
    const Clock::time_point start = Clock::now();
    std::atomic<bool> done{false};
    std::string outcome;
    long ms = 0;
    std::thread t([&] {
        outcome = Lost(call);
        ms = MsSince(start);
        done = true;
    });
    while (!done && Clock::now() - start < within) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool ended = done;
    if (!ended) answerAgain();
    t.join();
    return {ended ? outcome : "still waiting", ms};
}

// The threads of this process now.
int Threads()
{
    int n = 0;
    for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace

// A connect to a server that does not answer (no handshake at all, or a
// handshake and nothing after it) gives up at the connection's own timeout,
// as a lost connection: the client library's own waited minutes for an
// unanswered handshake whatever its timeout, and for ever for a hung
// process. Connects given up so leave nothing waiting behind them for long:
// connect after connect (each on a connection destroyed at once) holds at
// most one thread a moment after the client library's own timeout (twice
// the connect's and a second: an attachment that comes after its connect
// gave up is handed on to the next), however long the silence lasts. Once the server answers again the connection is
// made as before.
TEST(DatabaseServer, AConnectToAServerThatDoesNotAnswerEndsAtItsTimeout)
{
    dbtest::CutServer server;
    for (const dbtest::QuietServer &c : dbtest::QuietServers()) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Database> d = server.database();
        // As the server answers, the connect goes through (a loaded machine
        // may take seconds for it).
        d->setConnectTimeout(30);
        d->connect();
        SelectOne(*d);
        d->disconnect();
        const int threads = Threads();

        c.quiet(server);
        d->setConnectTimeout(1);
        const auto [outcome, ms] = CallWithin([&] { d->connect(); }, std::chrono::seconds(15), [&] { c.back(server); });
        EXPECT_EQ(outcome, "lost");
        EXPECT_LT(ms, 8000) << "the connect waited past its timeout";
        EXPECT_FALSE(d->connected());
        for (int i = 0; i < 2 && outcome != "still waiting"; ++i) {
            const std::unique_ptr<Database> again = server.database();
            again->setConnectTimeout(1);
            EXPECT_EQ(Lost([&] { again->connect(); }), "lost");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        EXPECT_LE(Threads(), threads + 1) << "a thread left waiting for every connect given up";
        if (outcome != "still waiting") c.back(server);

        d->setConnectTimeout(30);
        d->connect();
        EXPECT_EQ(Lost([&] { SelectOne(*d); }), "");
    }
}

// A connect whose server's answer was lost inside the attachment (a power
// cut or a reset landing in it: the client library waits for ever) is given
// up at its bound, and holds no later connect with the same parameters: the
// server answers again, and the next one attaches.
TEST(DatabaseServer, AConnectIsNeverHeldByAnEarlierOneLostInsideItsAttachment)
{
    dbtest::CutServer server;
    server.strandNext(1);  // the first answer (the server's greeting) comes, the rest never
    const std::unique_ptr<Database> first = server.database();
    first->setConnectTimeout(2);
    const auto [outcome, ms] = CallWithin([&] { first->connect(); }, std::chrono::seconds(20), [] {});
    EXPECT_EQ(outcome, "lost");
    EXPECT_LT(ms, 10000) << "the connect waited past its bound";
    ASSERT_EQ(server.strandings(), 1) << "the attachment was not lost half-way";

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("connect " + std::to_string(i + 1) + " after it");
        const std::unique_ptr<Database> again = server.database();
        again->setConnectTimeout(2);
        EXPECT_EQ(Lost([&] { again->connect(); }), "") << "held by the one lost inside its attachment";
        EXPECT_EQ(Lost([&] { SelectOne(*again); }), "");
    }
}

// A server that answers each new connection late, past the client
// library's usual limit on its first answer (twice a connect's bound and a
// second): in Classic mode, a listener whose forked processes are starved of
// the processor. The first attachment under way is not given up there: it
// comes when the server has made it and the next connect takes it. (Every
// attachment was given up at that limit and begun again by the next
// connect, and none ever came.) Those begun beside it keep the usual limit:
// once the server answers nothing, no more than one thread waits longer.
TEST(DatabaseServer, AnAttachmentWhoseServerAnswersPastTheUsualLimitComesToTheNextConnect)
{
    // Each answer half a second past a 1 s bound's usual limit (3 s).
    const int boundSeconds = 1;
    const std::chrono::milliseconds late(3500);
    dbtest::CutServer server;
    server.delayAnswers(late);
    const Clock::time_point began = Clock::now();
    std::unique_ptr<Database> d;
    std::string outcome = "never tried";
    int connects = 0;
    // As the program's connects are made again and again (the start's
    // question, the watch's attempts), for up to 40 s.
    while (MsSince(began) < 40000) {
        d = server.database();
        d->setConnectTimeout(boundSeconds);
        ++connects;
        outcome = Lost([&] { d->connect(); });
        if (outcome.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::cout << "connected: " << (outcome.empty() ? "yes" : outcome) << " after " << connects << " connects, at "
              << MsSince(began) << " ms" << std::endl;
    ASSERT_EQ(outcome, "") << "every attachment was given up before the server's answer came";
    server.delayAnswers(std::chrono::milliseconds(0));
    EXPECT_EQ(Lost([&] { SelectOne(*d); }), "");
}

// A server too loaded to attach within a connect's bound (every attachment
// takes longer): the attachment the first connect gave up on is handed on to
// the next connect with the same settings, which takes it as it comes
// instead of waiting for one of its own that would come too late again, and
// the one that connect started is handed on in turn. (It was let go, and
// every connect gave up at its bound for as long as the load lasted.)
TEST(DatabaseServer, AnAttachmentSlowerThanItsConnectIsHandedOnToTheNext)
{
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("cargado.fdb", testsupport::Schema::Empty);
    const std::chrono::milliseconds slow(3000);
    testsupport::SlowAttachments loaded(server, path, slow);
    auto connect = [&](int seconds) {
        auto d = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
        d->setConnectTimeout(seconds);
        const Clock::time_point asked = Clock::now();
        const std::string outcome = Lost([&] { d->connect(); });
        return std::make_tuple(std::move(d), outcome, MsSince(asked));
    };
    const auto [first, given, firstMs] = connect(2);
    EXPECT_EQ(given, "lost") << "the load does not hold the first connect";
    EXPECT_LT(firstMs, 2 * slow.count());
    // The next one's own attachment would come past its bound; the first
    // one's comes within it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto [next, taken, nextMs] = connect(3);
    EXPECT_EQ(taken, "") << "an attachment slower than its connect was never handed on";
    std::cout << "the next connect took " << nextMs << " ms" << std::endl;
    if (taken == "") {
        EXPECT_EQ(Lost([&] { SelectOne(*next); }), "");
    }
    const auto [third, also, thirdMs] = connect(3);
    EXPECT_EQ(also, "");
    std::cout << "the one after it took " << thirdMs << " ms" << std::endl;
}

// An attachment kept for the next connect (one that came past its own
// connect's bound, or one a check left) may be on a server that has been
// stopped and started since: the next connect does not take it dead. Each
// row: whether the server was started again before the next connect.
TEST(DatabaseServer, AnAttachmentKeptFromBeforeTheServerStartedAgainIsNotTakenDead)
{
    for (const bool startedAgain : {false, true}) {
        SCOPED_TRACE(startedAgain ? "the server started again meanwhile" : "the same server");
        testsupport::PrivateServer server;
        const std::string path = server.createDatabase("cargado.fdb", testsupport::Schema::Empty);
        auto connect = [&](int seconds) {
            auto d = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
            d->setConnectTimeout(seconds);
            const std::string outcome = Lost([&] { d->connect(); });
            return std::make_pair(std::move(d), outcome);
        };
        {
            const std::chrono::milliseconds slow(2500);
            testsupport::SlowAttachments loaded(server, path, slow);
            const auto [first, given] = connect(1);
            ASSERT_EQ(given, "lost") << "the load does not hold the first connect";
            // Its attachment comes meanwhile, and is kept.
            std::this_thread::sleep_for(slow);
        }
        if (startedAgain) {
            server.stop();
            server.start();
        }
        const Clock::time_point asked = Clock::now();
        const auto [next, taken] = connect(3);
        const long ms = MsSince(asked);
        std::cout << "the next connect took " << ms << " ms" << std::endl;
        ASSERT_EQ(taken, "");
        EXPECT_EQ(Lost([&] { SelectOne(*next); }), "") << "the connect took an attachment of the server's before";
        EXPECT_LT(ms, 3000);
    }
}

// A handshake the connection breaks off on its way (the server's first
// answer never reaching the client, the connection closed) is no refusal of
// the server's: the connect makes the next one and is connected. Each row:
// the connect's bound in seconds (none: the client library's own attach on
// the caller's thread; a bound: made on a thread of its own).
TEST(DatabaseServer, AHandshakeBrokenOffIsMadeOnceMore)
{
    for (const int seconds : {0, 5}) {
        SCOPED_TRACE(seconds ? "a bounded connect" : "a connect without a bound");
        dbtest::CutServer server;
        auto d = server.database();
        d->setConnectTimeout(seconds);
        // The server's first answer on the relay (to the handshake) is dropped
        // and the connection closed.
        server.cutAfter(0);
        EXPECT_EQ(Lost([&] { d->connect(); }), "");
        EXPECT_TRUE(server.waitForCut()) << "the handshake was not broken off";
        EXPECT_EQ(Lost([&] { SelectOne(*d); }), "");
    }
}

// Connects side by side on a server whose every attachment takes 2.5 s
// (a loaded server), all with the same parameters: a connect waiting when
// an attachment made for an earlier one arrives takes it there and then,
// whichever connect started it; and a probe's connect, which yields, never
// takes the one a program's connect waits for. Each row: when each connect
// starts (ms from the first), its bound, whether it yields; whether it is
// to connect with the first attachment made.
TEST(DatabaseServer, AConnectWaitingWhenAnEarlierAttachmentArrivesTakesIt)
{
    struct Connect {
        int startMs;
        int boundSeconds;
        bool yields;
        bool taken;  // connected with the first attachment, before one of its own could come
    };
    struct Row {
        const char *what;
        std::vector<Connect> connects;
    };
    const std::chrono::milliseconds slow(2500);
    const std::vector<Row> rows{
        {"alone, past its bound: refused", {{0, 2, false, false}}},
        {"a second one joins the first's attachment and outlives its bound", {{0, 2, false, false}, {1000, 2, false, true}}},
        {"a second one starts after the first gave up", {{0, 2, false, false}, {2200, 2, false, true}}},
        {"probes first, the program's joins them", {{0, 5, true, false}, {0, 5, true, false}, {0, 5, true, false},
                                                    {200, 5, false, true}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::PrivateServer server;
        const std::string path = server.createDatabase("cargado.fdb", testsupport::Schema::Empty);
        testsupport::SlowAttachments loaded(server, path, slow);
        const Clock::time_point began = Clock::now();
        std::vector<std::unique_ptr<Database>> ds;
        std::vector<std::string> outcome(r.connects.size(), "running");
        std::vector<long> endedMs(r.connects.size(), -1);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < r.connects.size(); ++i) {
            ds.push_back(std::make_unique<Database>(server.address(path), "SYSDBA", server.password()));
            ds[i]->setConnectTimeout(r.connects[i].boundSeconds);
            ds[i]->setYieldsAttachments(r.connects[i].yields);
        }
        for (std::size_t i = 0; i < r.connects.size(); ++i)
            threads.emplace_back([&, i] {
                std::this_thread::sleep_until(began + std::chrono::milliseconds(r.connects[i].startMs));
                outcome[i] = Lost([&] { ds[i]->connect(); });
                endedMs[i] = MsSince(began);
            });
        for (std::thread &t : threads) t.join();
        for (std::size_t i = 0; i < r.connects.size(); ++i) {
            SCOPED_TRACE("connect " + std::to_string(i));
            std::cout << "connect " << i << ": " << (outcome[i].empty() ? "connected" : outcome[i]) << " at "
                      << endedMs[i] << " ms" << std::endl;
            if (!r.connects[i].taken) continue;
            EXPECT_EQ(outcome[i], "") << "a connect waiting was refused while an attachment arrived";
            // One of its own, started once the first was taken or given
            // up, would come 2.5 s after that at the soonest.
            EXPECT_LT(endedMs[i], 2 * slow.count()) << "it waited for another attachment";
            if (outcome[i].empty()) {
                EXPECT_EQ(Lost([&] { SelectOne(*ds[i]); }), "");
            }
        }
        if (r.connects.size() == 1) {
            EXPECT_EQ(outcome[0], "lost") << "the load does not hold the connect";
        }
    }
}

// A connection made only to check that the server answers (the start's,
// while its question is up) on a Classic server whose every attachment takes
// longer than a connect's bound (each a process forked, as on a server
// starved of the processor): the check that follows a connect refused at its
// bound waits for that connect's attachment, while the client library may
// still bring it (twice its bound and a second from when it began), instead
// of making the server fork and attach another; and the attachment a check
// took is left, at its close, to the program's next connect, which takes it
// at once. Past that limit the check starts an attachment of its own: one
// lost inside never holds it longer. An engine probe's connect (one that
// yields, tried again a second after each refusal) joins it likewise, and
// keeps what it took. Each row: the first connect's bound, how long every
// attachment takes, when the check begins (ms from the first connect),
// whether it is a probe's instead, how many attachments the server made for
// them all.
TEST(DatabaseServer, AServerCheckJoinsTheAttachmentUnderWayAndLeavesItToTheNext)
{
    struct Row {
        const char *what;
        int firstBoundSeconds;
        std::chrono::milliseconds slow;
        int checkAtMs;
        bool probe;
        int attachments;
    };
    using std::chrono::milliseconds;
    const std::vector<Row> rows{
        {"the check joins the refused connect's attachment", 2, milliseconds(3000), 2200, false, 1},
        {"the check begins past that attachment's limit: one of its own", 1, milliseconds(4000), 3200, false, 2},
        {"a probe's connect joins the refused connect's attachment", 2, milliseconds(3000), 2200, true, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::PrivateServer server(true);
        const std::string path = server.createDatabase("cargado.fdb", testsupport::Schema::Empty);
        const std::unique_ptr<Database> admin = server.connect(path);
        testsupport::SlowAttachments loaded(server, path, r.slow);
        auto make = [&](int seconds) {
            auto d = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
            d->setConnectTimeout(seconds);
            return d;
        };
        const Clock::time_point began = Clock::now();
        EXPECT_EQ(Lost([&] { make(r.firstBoundSeconds)->connect(); }), "lost") << "the load does not hold the connect";

        std::this_thread::sleep_until(began + milliseconds(r.checkAtMs));
        const std::unique_ptr<Database> check = make(3);
        if (r.probe)
            check->setYieldsAttachments(true);
        else
            check->setChecksOnly(true);
        const std::string checked = Lost([&] { check->connect(); });
        std::cout << "the check " << (checked.empty() ? "connected" : checked) << " at " << MsSince(began) << " ms"
                  << std::endl;
        EXPECT_EQ(checked, "") << "the server that answers, slowly, was not seen to";
        std::unique_ptr<Database> next;  // the program's, holding what the check left
        if (!r.probe) {
            check->disconnect();
            next = make(5);
            const Clock::time_point asked = Clock::now();
            EXPECT_EQ(Lost([&] { next->connect(); }), "");
            const long nextMs = MsSince(asked);
            std::cout << "the program's next connect took " << nextMs << " ms" << std::endl;
            EXPECT_LT(nextMs, r.slow.count() / 2) << "it waited for an attachment of its own";
        }

        // Every attachment begun has come by now (or been let go).
        std::this_thread::sleep_until(began + 3 * r.slow);
        Transaction t(*admin, TransactionOptions::ReadOnly());
        Query q(t);
        q.sql().add("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                    "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), r.attachments) << "attachments the server made for them";
        q.close();
        t.commit();
        loaded.Undo();
    }
}

// Two connects with the same parameters at once, on a server whose every
// attachment takes 2.5 s (a loaded server): one whose attachments are its
// own attaches beside the other, not after it, whichever starts first (a
// connection made beside another for a reader of its own costs the server's
// time once). Each gets a working attachment.
TEST(DatabaseServer, AConnectionWithAttachmentsOfItsOwnAttachesBesideAnother)
{
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("cargado.fdb", testsupport::Schema::Empty);
    const std::chrono::milliseconds slow(2500);
    testsupport::SlowAttachments loaded(server, path, slow);
    for (const bool ownFirst : {false, true}) {
        SCOPED_TRACE(ownFirst ? "its own first" : "the other first");
        Database plain(server.address(path), "SYSDBA", server.password());
        Database own(server.address(path), "SYSDBA", server.password());
        plain.setConnectTimeout(10);
        own.setConnectTimeout(10);
        own.setOwnAttachments(true);
        Database *order[2] = {ownFirst ? &own : &plain, ownFirst ? &plain : &own};
        std::string outcome[2] = {"running", "running"};
        long endedMs[2] = {-1, -1};
        const Clock::time_point began = Clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                std::this_thread::sleep_until(began + std::chrono::milliseconds(100 * i));
                outcome[i] = Lost([&] { order[i]->connect(); });
                endedMs[i] = MsSince(began);
            });
        for (std::thread &t : threads) t.join();
        for (int i = 0; i < 2; ++i) {
            std::cout << (order[i] == &own ? "its own" : "the other") << ": "
                      << (outcome[i].empty() ? "connected" : outcome[i]) << " at " << endedMs[i] << " ms" << std::endl;
            EXPECT_EQ(outcome[i], "");
            // One after the other they end 5 s in at the soonest.
            EXPECT_LT(endedMs[i], slow.count() * 3 / 2) << "it waited for the other's attachment";
        }
        EXPECT_EQ(Lost([&] { SelectOne(plain); }), "");
        EXPECT_EQ(Lost([&] { SelectOne(own); }), "");
    }
}

// A connect whose bound passes with its attachment still under way, on a
// server whose listener answers (so greeting it says nothing): a server that
// works, slowly, is waited for, a hung engine is not. Each row: the server's
// mode; whether the connection has its engine probe attached beforehand;
// how long every attachment to the database takes from then on (none: they
// hang, each waiting in a trigger on connect for a row that a stopped
// process of the database's holds, as a stuck backup or a frozen machine
// would); whether another attachment to the database (another role) was
// begun before the connect; the outcome. The bound is 2 s; a connect waited
// for is given up at twice that and a second at most.
TEST(DatabaseServer, AConnectPastItsBoundIsWaitedForWhileTheEngineWorks)
{
    struct Row {
        const char *what;
        bool classic;
        bool probe;
        std::chrono::milliseconds slow;  // 0: attachments hang
        bool another;
        bool connects;
    };
    using std::chrono::milliseconds;
    const std::vector<Row> rows{
        {"slow attachments, the probe answering: waited for", false, true, milliseconds(3000), false, true},
        {"slow attachments, another attachment made meanwhile: waited for", false, false, milliseconds(3000), true,
         true},
        {"slow attachments, nothing of the engine seen: refused at the bound", false, false, milliseconds(3000), false,
         false},
        {"a hung engine behind its listener, the probe's question held too: refused at the bound", true, true,
         milliseconds(0), false, false},
    };
    constexpr int kBoundSeconds = 2;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        testsupport::PrivateServer server(r.classic);
        const std::string path = server.createDatabase("lento.fdb", testsupport::Schema::Empty);
        auto d = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
        d->setConnectTimeout(30);
        d->connect();
        if (r.probe) {
            auto probe = std::make_shared<EngineProbe>();
            d->setEngineProbe(probe);
            const Clock::time_point asked = Clock::now();
            while (probe->attachments() == 0 && MsSince(asked) < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_GT(probe->attachments(), 0) << "the probe never attached";
        }
        d->disconnect();
        d->setConnectTimeout(kBoundSeconds);

        std::unique_ptr<testsupport::SlowAttachments> loaded;
        std::unique_ptr<Database> holder;
        std::unique_ptr<Transaction> holding;
        std::unique_ptr<testsupport::StoppedProcesses> stopped;
        if (r.slow.count() > 0) {
            loaded = std::make_unique<testsupport::SlowAttachments>(server, path, r.slow);
        } else {
            {
                auto admin = server.connect(path);
                testsupport::ExecCommitted(*admin, "CREATE TABLE RETENIDA (ID INTEGER)");
                testsupport::ExecCommitted(*admin, "INSERT INTO RETENIDA VALUES (1)");
                testsupport::ExecCommitted(*admin, "CREATE TRIGGER AL_CONECTAR ON CONNECT AS BEGIN "
                                                   "UPDATE RETENIDA SET ID = ID; END");
            }
            holder = server.connect(path);
            holding = std::make_unique<Transaction>(*holder);
            Statement hold(*holding);
            hold.sql().add("UPDATE RETENIDA SET ID = ID");
            hold.execute();
            stopped = std::make_unique<testsupport::StoppedProcesses>(
                std::vector<long>{testsupport::ServerProcessOf(*holder)});
            ASSERT_EQ(greetAnswer("127.0.0.1", server.port(), std::chrono::milliseconds(5000)), KnockAnswer::Taken)
                << "the listener does not answer: not the fault this row is about";
        }
        // Another attachment to the same database, begun before, comes
        // halfway through the connect's bound.
        std::unique_ptr<Database> other;
        std::thread early;
        if (r.another) {
            other = std::make_unique<Database>(server.address(path), "SYSDBA", server.password());
            other->setRole("RDB$ADMIN");
            other->setConnectTimeout(30);
            early = std::thread([&] { Lost([&] { other->connect(); }); });
            std::this_thread::sleep_for(r.slow - std::chrono::seconds(kBoundSeconds) / 2);
        }
        const Clock::time_point asked = Clock::now();
        const std::string outcome = Lost([&] { d->connect(); });
        const long ms = MsSince(asked);
        std::cout << (outcome.empty() ? "connected" : outcome) << " in " << ms << " ms" << std::endl;
        if (early.joinable()) early.join();
        if (r.connects) {
            EXPECT_EQ(outcome, "") << "a server that works was taken for a hung one";
            EXPECT_LT(ms, (2 * kBoundSeconds + 1) * 1000 + 1000);
            if (outcome.empty()) {
                EXPECT_EQ(Lost([&] { SelectOne(*d); }), "");
            }
        } else {
            EXPECT_EQ(outcome, "lost");
            // Refused at its bound, not at the limit of one waited for.
            EXPECT_LT(ms, kBoundSeconds * 1000 + 1500) << "a hung engine was waited for";
        }
        if (stopped) stopped->Undo();
        if (holding) holding->rollback();
        if (loaded) loaded->Undo();
    }
}

// The owner's call on a server whose process hangs while its kernel still
// takes connections: another thread's ping cannot have its turn, greets the
// server program on a connection of its own meanwhile, gets no answer
// within its deadline and abandons the connection, which ends the owner's
// call as a lost connection (the kernel's handshake is no answer of the
// server's). Once the server answers again, connect() makes the connection
// anew.
TEST(DatabaseServer, AnOwnersCallAHungServerHoldsIsEndedByAPingFromAnotherThread)
{
    dbtest::CutServer server;
    for (const dbtest::QuietServer &c : dbtest::HungServers()) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Database> connection = server.connect();
        Database &d = *connection;
        const std::chrono::milliseconds deadline(1500);
        d.setAnswerDeadline(deadline);
        SelectOne(d);

        c.quiet(server);
        std::atomic<bool> pinged{false};
        bool answered = true;
        Error why("");
        long pingMs = 0;
        std::thread ping([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the owner's call waits for its answer
            const Clock::time_point asked = Clock::now();
            answered = d.pingFromAnyThread(&why);
            pingMs = MsSince(asked);
            pinged = true;
        });
        // Should the ping take the hung server for a long statement, the
        // owner's call would wait for it: the server answers again then.
        const auto [owner, ms] = CallWithin([&] { SelectOne(d); }, std::chrono::seconds(15), [&] {
            while (!pinged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            c.back(server);
        });
        ping.join();
        EXPECT_FALSE(answered) << "a hung server taken for a long statement";
        EXPECT_TRUE(why.connectionLost()) << why.what();
        // Judged within its deadline, not the deadline for its turn and then
        // another for the question beside it (a banner 7 s after the hang).
        EXPECT_LT(pingMs, 2 * deadline.count() - 250) << "the silence was judged past the deadline";
        EXPECT_EQ(owner, "lost");
        EXPECT_LT(ms, 10000);
        EXPECT_FALSE(d.connected());
        if (owner != "still waiting") c.back(server);
        d.connect();
        EXPECT_EQ(Lost([&] { SelectOne(d); }), "");
    }
}

// A call that takes longer than the deadline on a server that answers (here
// an update waiting for another connection's lock on its row) is no
// silence: a ping from another thread that cannot have its turn in time
// says the connection answers, and the call ends as it would have. So it is
// on a server whose attachments take longer than the deadline while its
// statements do not (a slow link: several round trips to one; a loaded
// server: its attachments wait), and the question costs the server no
// attachment.
TEST(DatabaseServer, ALongCallOnAServerThatAnswersIsNotTakenForSilence)
{
    const std::chrono::milliseconds deadline(1000);
    struct Answering {
        const char *what;
        std::chrono::milliseconds delay;  // each answer's, on the way back
        bool slowAttachments;             // a trigger on connect makes each take twice the deadline
    };
    for (const Answering &c : {Answering{"attachments made at once", {}, false},
                               Answering{"a slow link: each answer comes 600 ms late", std::chrono::milliseconds(600),
                                         false},
                               Answering{"a loaded server: attachments take twice the deadline", {}, true}}) {
        SCOPED_TRACE(c.what);
        dbtest::CutServer server;
        const std::unique_ptr<Database> connection = server.connect();
        Database &d = *connection;
        d.setAnswerDeadline(deadline);
        dbtest::MakeFila(d, {{1, 0}});
        const std::unique_ptr<Database> other = server.connectDirect();
        if (c.slowAttachments) {
            Transaction tr(*other);
            Statement s(tr);
            s.sql().add("CREATE TRIGGER ENTRA_LENTO ON CONNECT AS DECLARE HASTA TIMESTAMP; BEGIN "
                        "HASTA = DATEADD(" + std::to_string(2 * deadline.count()) +
                        " MILLISECOND TO CAST('NOW' AS TIMESTAMP)); "
                        "WHILE (CAST('NOW' AS TIMESTAMP) < HASTA) DO BEGIN END END");
            s.execute();
            tr.commit();
            other->releaseStatements();
        }
        server.delayAnswers(c.delay);
        Transaction holder(*other);
        Statement hold(holder);
        hold.sql().add("UPDATE FILA SET V = 1 WHERE ID = 1");
        hold.execute();

        std::string owner = "running";
        std::thread call([&] {
            TransactionOptions waits;
            waits.wait = true;
            Transaction tr(d, waits);
            Statement s(tr);
            s.sql().add("UPDATE FILA SET V = 2 WHERE ID = 1");
            owner = Lost([&] {
                s.execute();
                tr.commit();
            });
        });
        // The attachments to the database but the one that counts them.
        auto attachments = [&] { return testsupport::OtherAttachments(*other); };
        const int alone = attachments();
        // The update waits for the lock (its request on its way).
        std::this_thread::sleep_for(std::chrono::milliseconds(200) + c.delay);
        EXPECT_TRUE(d.pingFromAnyThread());
        EXPECT_TRUE(d.pingFromAnyThread());
        EXPECT_EQ(attachments(), alone) << "the question cost the server an attachment";
        holder.rollback();
        call.join();
        EXPECT_EQ(owner, "");
        EXPECT_TRUE(d.connected());
        EXPECT_TRUE(d.pingFromAnyThread());
    }
}

// On a slow link, checks from other threads (the aside's, the watch's) made
// while the owner's calls go on one after another hold none of them up: a
// check that began during a call is answered by that call's end, and sends
// nothing of its own between it and the next (each would cost the owner a
// round trip: a cook's tap after a return waited six of them). A check that
// finds the connection idle still asks the server.
TEST(DatabaseServer, ChecksBetweenTheOwnersCallsOnASlowLinkAddNoRoundTrips)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    dbtest::MakeFila(d, {{1, 7}});
    const std::chrono::milliseconds link(100);
    server.delayAnswers(link);
    Transaction tr(d);
    Statement s(tr);
    s.sql().add("SELECT V FROM FILA WHERE ID = 1");
    s.execute();  // prepared: one round trip a run from now on

    // One check in each of the owner's calls, begun a fifth of the way in.
    constexpr int kRuns = 10;
    std::mutex m;
    std::condition_variable cv;
    int call = 0;  // under m: the owner's call under way (0: none yet)
    bool done = false;
    int checks = 0, silent = 0;
    std::thread checker([&] {
        std::unique_lock<std::mutex> lock(m);
        for (int checked = 0;;) {
            cv.wait(lock, [&] { return done || call != checked; });
            if (done) return;
            checked = call;
            lock.unlock();
            std::this_thread::sleep_for(link / 5);
            const bool answers = d.pingFromAnyThread();
            lock.lock();
            ++checks;
            if (!answers) ++silent;
        }
    });
    const int before = server.roundTrips();
    for (int i = 1; i <= kRuns; ++i) {
        {
            std::lock_guard<std::mutex> lock(m);
            call = i;
        }
        cv.notify_all();
        s.execute();
        EXPECT_EQ(s.field("V").asInteger(), 7);
    }
    const int trips = server.roundTrips() - before;
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    checker.join();
    EXPECT_GE(checks, kRuns - 1);
    EXPECT_EQ(silent, 0);
    // One more only should the checker have been held off the processor
    // until a call had ended (the connection idle: it asks).
    EXPECT_LE(trips, kRuns + 1) << checks << " checks";
    EXPECT_TRUE(d.connected());

    const int idle = server.roundTrips();
    EXPECT_TRUE(d.pingFromAnyThread());
    EXPECT_EQ(server.roundTrips() - idle, 1) << "a check of an idle connection asks the server";
    tr.commit();
}

// A close (and a take-over, which closes first) never waits past the
// deadline for another thread's call on the connection that does not end:
// the connection, its open transaction and its prepared statement are left
// to that call, and the owner goes on with a connection of its own made
// anew, the same transaction and query objects working on it, while the
// other call still holds the old connection's turn.
TEST(DatabaseServer, ACloseIsNotHeldPastTheDeadlineByAnotherThreadsCallThatDoesNotEnd)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    d.setAnswerDeadline(std::chrono::milliseconds(500));
    Transaction tr(d);
    Query q(tr);
    q.sql().add("SELECT 1 FROM RDB$DATABASE");
    q.open();
    q.close();
    ASSERT_TRUE(tr.inTransaction());

    for (const bool takeOver : {false, true}) {
        SCOPED_TRACE(takeOver ? "a take-over" : "a close");
        testsupport::HeldTurn stuck(d);
        const std::unique_ptr<Database> made = server.database();
        if (takeOver)
            made->connect();
        const auto [outcome, ms] = CallWithin(
            [&] {
                if (takeOver)
                    d.takeOver(*made);
                else
                    d.disconnect();
            },
            std::chrono::seconds(15), [&] { stuck.Release(); });
        EXPECT_EQ(outcome, "");
        EXPECT_LT(ms, 5000) << "the owner waited for the other thread's call";
        EXPECT_FALSE(tr.inTransaction());
        if (!takeOver)
            d.connect();
        EXPECT_TRUE(d.connected());
        EXPECT_EQ(Lost([&] {
                      q.open();
                      q.close();
                      tr.commit();
                  }),
                  "");
        EXPECT_TRUE(d.pingFromAnyThread());
        q.open();  // left open for the next round
        q.close();
    }
    tr.commit();
}

// Connections given up on a server that hangs (its kernel takes the
// connections, nothing answers) and closed at once, as the program does with
// a server's connections once one of them went silent: a close does not wait
// for the server's answer to its goodbye, whichever comes first of the
// give-up's closing of the socket and the close.
TEST(DatabaseServer, AConnectionGivenUpAndClosedAtOnceDoesNotWaitForItsHungServer)
{
    dbtest::CutServer server;
    constexpr auto kDeadline = std::chrono::milliseconds(2000);
    std::vector<std::unique_ptr<Database>> connections;
    for (int i = 0; i < 8; ++i) {
        connections.push_back(server.connect());
        connections.back()->setAnswerDeadline(kDeadline);
        ASSERT_TRUE(connections.back()->ping());
    }
    server.hold(testsupport::TcpRelay::Silence::Hung);
    for (auto &d : connections) {
        const auto began = std::chrono::steady_clock::now();
        d->abandon();
        d->disconnect();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
        EXPECT_LT(ms, kDeadline.count() / 2) << "the close waited for the hung server's answer";
        EXPECT_FALSE(d->connected());
    }
    server.resume();
    const std::unique_ptr<Database> again = server.connect();
    EXPECT_TRUE(again->ping()) << "the server answers again";
}

// A call's answer deadline that passes after a close left the call its
// attachment, and the owner attached anew: the keeper ends the call on the
// attachment it is on and leaves the owner's new one alone. (It abandoned
// whatever the connection held by then: the new attachment was cut under
// the owner, and the stuck call went on.)
TEST(DatabaseServer, ADeadlineThatPassesAfterACloseLeavesTheNewAttachmentAlone)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> connection = server.connect();
    Database &d = *connection;
    const std::chrono::milliseconds callsDeadline(3000);
    d.setAnswerDeadline(callsDeadline);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, ended = false;
    Clock::time_point due;
    std::thread call([&] {
        const Database::EngineLock turn = d.lockEngine();
        const Database::AnswerDeadline deadline(d);
        std::unique_lock<std::mutex> lock(m);
        due = Clock::now() + callsDeadline;
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return ended; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    // The owner closes within a shorter wait, and attaches anew before the
    // call's deadline passes.
    d.setAnswerDeadline(std::chrono::milliseconds(300));
    d.disconnect();
    d.connect();
    ASSERT_LT(Clock::now() + std::chrono::milliseconds(200), due) << "attached again only past the call's deadline";
    std::this_thread::sleep_until(due + std::chrono::milliseconds(1000));
    EXPECT_TRUE(d.connected()) << "the call's deadline marked the new attachment lost";
    EXPECT_EQ(Lost([&] { SelectOne(d); }), "") << "the call's deadline cut the new attachment";
    {
        std::lock_guard<std::mutex> lock(m);
        ended = true;
    }
    cv.notify_all();
    call.join();
}

// A connection made on another thread is handed over: the owner's queries
// run on it (prepared again), its settings are the owner's from then on, and
// the connection the owner had is closed.
TEST(DatabaseLifetime, TakeOverAConnectionMadeElsewhere)
{
    dbtest::LocalDb t;
    Database d(t.path());
    d.connect();
    Transaction tr(d);
    Query q(tr);
    const int before = ConnectionId(q);
    q.close();
    tr.commit();

    const std::string copy = t.dir() + "/copia.fdb";
    Database made(t.path());
    std::thread([&] { made.connect(); }).join();
    made.setConnectionString(t.path());
    d.setConnectionString(copy);  // what the owner had is replaced by what the other used
    d.takeOver(made);
    EXPECT_FALSE(made.connected());
    EXPECT_TRUE(d.connected());
    EXPECT_EQ(d.connectionString(), t.path());
    q.open();
    EXPECT_NE(q.field("ID").asInteger(), before) << "the connection made elsewhere";
    q.close();
    tr.commit();
    Query gone(t.tr());
    gone.sql().add("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    gone.param("ID").setInteger(before);
    gone.open();
    EXPECT_EQ(gone.field(0).asInteger(), 0) << "the owner's former connection is closed";
    gone.close();
    t.tr().commit();
}

// Through a private server: the network protocol, passwords and a server that goes away.
TEST(DatabaseServer, WrongPasswordAndLostServer)
{
    auto server = std::make_unique<testsupport::PrivateServer>();
    const std::string path = server->root() + "/net.fdb";
    {
        Database d(server->address(path), "SYSDBA", server->password());
        d.createDatabase();
    }
    Database wrong(server->address(path), "SYSDBA", server->password() + "x");
    try {
        wrong.connect();
        FAIL() << "connected with a wrong password";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), isc::login) << e.what();
    }

    Database d(server->address(path), "SYSDBA", server->password());
    d.connect();
    Transaction tr(d);
    Query q(tr);
    q.sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
    q.open();
    EXPECT_EQ(q.field("UNO").asInteger(), 1);

    server.reset();  // the server stops under an open connection
    try {
        q.open();
        FAIL() << "a stopped server answered";
    } catch (const Error &e) {
        EXPECT_TRUE(e.connectionLost()) << e.code() << " " << e.what();
    }
    d.disconnect();
    EXPECT_FALSE(d.connected());
}

// A Classic server's connection processes outlive their listener and end
// after it, a killed one holding the database's file (and the lock that keeps
// out an engine of another kind) while it ends. Once the fixture's stop has
// returned, however it stopped the server, the file is this process's to
// open; and the server comes back to serve it again.
TEST(DatabaseServer, AClassicServerStoppedUnderItsConnectionsLeavesTheFileToTheNextOpener)
{
    testsupport::PrivateServer server(true);
    const std::string path = server.createDatabase("stopped.fdb", testsupport::Schema::Empty);
    struct Case {
        const char *how;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"killed", [&] { server.stop(true); }},
        {"stopped", [&] { server.stop(); }},
        {"moved to another port", [&] { server.moveToAnotherPort(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            if (!server.running()) server.start();
            // Connections that have read the file: each a process of its own,
            // each with pages of it in its own cache.
            std::vector<std::unique_ptr<Database>> held;
            for (int i = 0; i < 6; ++i) {
                held.push_back(server.connect(path));
                Transaction tr(*held.back());
                Query q(tr);
                q.sql().add("SELECT COUNT(*) FROM RDB$RELATION_FIELDS A CROSS JOIN RDB$RELATIONS B");
                q.open();
                EXPECT_GT(q.field(0).asInteger(), 0);
                q.close();
                tr.commit();
            }
            c.stop();
            Database file(path);
            ASSERT_NO_THROW(file.connect()) << "a process of the stopped server still holds the file";
            {
                Transaction tr(file);
                Query q(tr);
                q.sql().add("SELECT COUNT(*) FROM RDB$RELATIONS");
                q.open();
                EXPECT_GT(q.field(0).asInteger(), 0);
                q.close();
                tr.commit();
            }
            file.disconnect();
            for (auto &d : held) d->disconnect();
        }
    }
}

// Debian's server keeps RemoteBindAddress = localhost, which a stock machine
// resolves to ::1 first: it then listens on [::1] alone, and 127.0.0.1 is
// refused. The refusal names that cause and what works; a refusal with no
// server behind it says no such thing.
TEST(DatabaseServer, ALoopbackAddressRefusedWhereTheServerListensOnIPv6SaysWhy)
{
    testsupport::PrivateServer::Options options;
    options.bindAddress = "::1";
    testsupport::PrivateServer server(options);
    const std::string path = server.root() + "/v6.fdb";
    const std::string port = std::to_string(server.port());
    {
        Database made(server.address(path), "SYSDBA", server.password());
        made.createDatabase();
    }
    const int nobody = [&] {  // a port nothing listens on, on either loopback
        testsupport::PrivateServer other;
        const int p = other.port();
        return p;
    }();
    struct Case {
        std::string address;
        bool connects;
        std::vector<std::string> says, saysNot;
    };
    const Case cases[] = {
        {server.address(path), true, {}, {}},
        {"127.0.0.1/" + port + ":" + path,
         false,
         {"127.0.0.1", "::1", "RemoteBindAddress", "localhost/" + port + ":" + path},
         {}},
        {"127.0.0.2/" + port + ":" + path, false, {"::1", "localhost/" + port + ":" + path}, {}},
        {"127.0.0.1/" + std::to_string(nobody) + ":" + path, false, {}, {"::1", "RemoteBindAddress"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        Database d(c.address, "SYSDBA", server.password());
        if (c.connects) {
            EXPECT_NO_THROW(d.connect());
            continue;
        }
        try {
            d.connect();
            FAIL() << "connected";
        } catch (const Error &e) {
            EXPECT_EQ(e.code(), isc::network_error) << e.what();
            EXPECT_TRUE(e.connectionLost()) << "still read as a server out of reach";
            const std::string text = e.what();
            EXPECT_NE(text.find("Unable to complete network request"), std::string::npos) << text;
            for (const std::string &w : c.says) EXPECT_NE(text.find(w), std::string::npos) << w << " in " << text;
            for (const std::string &w : c.saysNot) EXPECT_EQ(text.find(w), std::string::npos) << w << " in " << text;
        }
    }
}

TEST(ReadScope, EndsOnlyTheReadItStarted)
{
    dbtest::LocalDb t;
    t.exec("CREATE TABLE R (ID INTEGER)");
    Transaction ro(t.db(), TransactionOptions::ReadOnly());
    {
        ReadScope scope(ro);
        Query q(ro);
        q.sql().add("SELECT COUNT(*) FROM R");
        q.open();
        EXPECT_TRUE(ro.inTransaction());
    }
    EXPECT_FALSE(ro.inTransaction()) << "the read the scope started ends with it";

    // A read-only transaction refuses writes.
    Statement w(ro);
    w.sql().add("INSERT INTO R VALUES (1)");
    EXPECT_THROW(w.execute(), Error);
    ro.rollback();

    // A transaction already running is the caller's: the scope leaves it.
    Transaction rw(t.db());
    Statement s(rw);
    s.sql().add("INSERT INTO R VALUES (2)");
    s.execute();
    {
        ReadScope scope(rw);
        Query q(rw);
        q.sql().add("SELECT COUNT(*) FROM R");
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
    }
    EXPECT_TRUE(rw.inTransaction());
    rw.rollback();
}

// A local file removed or replaced under an open connection: the engine keeps
// the old file open, so the connection says it is no longer in place.
TEST(DatabaseLifetime, FileInPlaceFollowsThePath)
{
    namespace fs = std::filesystem;
    dbtest::LocalDb t;
    EXPECT_TRUE(t.db().fileInPlace());
    const std::string moved = t.dir() + "/moved.fdb";

    // Renamed away and back: the same file, in place again.
    fs::rename(t.path(), moved);
    EXPECT_FALSE(t.db().fileInPlace());
    fs::rename(moved, t.path());
    EXPECT_TRUE(t.db().fileInPlace());

    // Another file at the path is not the open one.
    fs::copy_file(t.path(), moved);
    fs::rename(moved, t.path());
    EXPECT_FALSE(t.db().fileInPlace());

    // A new connection takes the file the path names now.
    t.db().disconnect();
    EXPECT_TRUE(t.db().fileInPlace());  // not connected: nothing to tell
    t.db().connect();
    EXPECT_TRUE(t.db().fileInPlace());

    // A removed folder.
    fs::remove_all(t.dir());
    EXPECT_FALSE(t.db().fileInPlace());

    // Server connections are not checked here.
    Database remote("127.0.0.1/3050:/nowhere.fdb");
    EXPECT_TRUE(remote.fileInPlace());
}

// A call another thread makes on a connection (the watch's ping) may come
// back from the client library long after its owner gave up on it and
// destroyed the connection (a window's close, a test's end): a ping held in
// the library past its return stands in for it here. The connection made
// next at the same address (the allocator's choice; here on purpose) is
// touched neither by that call's answer deadline passing meanwhile nor by
// the end of a call that failed, and the process goes on.
struct LeftRow {
    const char *name;
    bool hung;                               // the server hung under the call: it fails as its owner gives up
    std::chrono::milliseconds callsDeadline;
    bool pastTheDeadline;                    // let go once its deadline has passed, else at once
};
void PrintTo(const LeftRow &row, std::ostream *out) { *out << row.name; }
class LeftCall : public ::testing::TestWithParam<LeftRow> {};

TEST_P(LeftCall, TouchesNothingOfItsDestroyedConnection)
{
    const LeftRow &row = GetParam();
    dbtest::CutServer server;
    std::mutex m;
    std::condition_variable cv;
    bool held = false, released = false;
    // Kept past the thread, which may still reach it.
    alignas(Database) static unsigned char storage[sizeof(Database)];
    const std::unique_ptr<Database> like = server.database();
    Database *d = new (storage) Database(like->connectionString(), like->user(), like->password());
    d->connect();
    ASSERT_TRUE(d->ping());
    Database::holdPingsForTests([&] {
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    });
    struct Unhold {
        ~Unhold() { Database::holdPingsForTests(nullptr); }
    } unhold;
    d->setAnswerDeadline(row.callsDeadline);
    if (row.hung)
        server.hold(testsupport::TcpRelay::Silence::Hung);
    const Clock::time_point began = Clock::now();
    std::thread call([d] { d->pingFromAnyThread(); });
    // Its owner gives up on the call within a shorter wait, and destroys it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    d->setAnswerDeadline(std::chrono::milliseconds(300));
    d->~Database();
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return held; })) << "the ping never came back";
    }
    server.resume();
    Database *next = new (storage) Database(like->connectionString(), like->user(), like->password());
    next->connect();
    ASSERT_LT(Clock::now(), began + row.callsDeadline - std::chrono::milliseconds(200))
        << "attached again only past the call's deadline";
    if (row.pastTheDeadline) {
        std::this_thread::sleep_until(began + row.callsDeadline + std::chrono::milliseconds(700));
        EXPECT_FALSE(next->lost()) << "the left call's deadline reached the connection made in its owner's place";
    }
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
    }
    cv.notify_all();
    call.join();
    EXPECT_FALSE(next->lost()) << "the left call reached the connection made in its owner's place";
    EXPECT_EQ(Lost([&] { SelectOne(*next); }), "");
    next->~Database();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LeftCall,
    ::testing::Values(LeftRow{"ItsDeadlinePassingMeanwhile", false, std::chrono::milliseconds(1500), true},
                      LeftRow{"ItsEndAfterAFailure", true, std::chrono::milliseconds(5000), false}),
    [](const ::testing::TestParamInfo<LeftRow> &info) { return std::string(info.param.name); });
