// The program's connections through a server that stops and starts again:
// told once, retried without giving up and without the caller waiting, made
// anew when the server is back.
#include "monitor/startup/ConnectionWatch.h"

#include "db/Database.h"
#include "db/EngineProbe.h"
#include "db/Query.h"
#include "testsupport/AnswerAgain.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

using testsupport::PumpUntil;

using testsupport::SelectOne;

// The second database's address, as the first one's table DONDE gives it.
std::string ReadAddress(db::Database &from)
{
    db::Transaction t(from);
    db::Query q(t);
    q.sql().add("SELECT DIRECCION FROM DONDE WHERE ID = 1");
    q.open();
    const std::string where = q.field(0).asString();
    q.close();
    t.commit();
    return where;
}

// Two databases on a private server, both watched, the outages and returns counted.
struct TwoWatched {
    TwoWatched()
    {
        testsupport::qtApp();
        first = server.connect(a);
        second = server.connect(b);
        watch.Watch(*first);
        watch.Watch(*second);
        watch.OnLost = [this] { ++lost; };
        watch.OnBack = [this] { ++back; };
    }
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    std::unique_ptr<db::Database> first, second;
    TConnectionWatch watch;
    int lost = 0, back = 0;
};

// A database on a private server reached through a relay, watched (checked
// every 100 ms, a ping answered within a second), its outages and returns
// counted.
struct WatchedThroughRelay {
    WatchedThroughRelay()
    {
        d.connect();
        watch.CheckInterval = std::chrono::milliseconds(100);
        watch.AnswerDeadline = std::chrono::milliseconds(1000);
        watch.Watch(d);
        watch.OnLost = [this] { ++lost; };
        watch.OnBack = [this] { ++back; };
    }
    const bool app = (testsupport::qtApp(), true);
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay{server.port()};
    db::Database d{"127.0.0.1/" + std::to_string(relay.port()) + ":" + a, "SYSDBA", server.password()};
    TConnectionWatch watch;
    int lost = 0, back = 0;
};

TEST(ConnectionWatch, ToldOnceRetriedUntilTheServerIsBackThenMadeAnew)
{
    TwoWatched w;
    testsupport::PrivateServer &server = w.server;
    auto &first = w.first, &second = w.second;
    TConnectionWatch &watch = w.watch;
    int &lost = w.lost, &back = w.back;

    // Other errors stay the caller's.
    EXPECT_FALSE(watch.Report(std::runtime_error("otra cosa")));
    EXPECT_FALSE(watch.Report(db::Error("conflicto", db::isc::deadlock)));
    EXPECT_FALSE(watch.Lost());

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage));
        server.stop(true);
        try {
            SelectOne(*first);
            FAIL() << "a stopped server answered";
        } catch (const std::exception &e) {
            EXPECT_TRUE(watch.Report(e)) << e.what();
        }
        EXPECT_TRUE(watch.Report(db::Error("again", db::isc::network_error)));
        EXPECT_EQ(lost, outage);  // once per outage
        EXPECT_TRUE(watch.Lost());
        EXPECT_FALSE(first->connected());
        EXPECT_FALSE(second->connected()) << "every watched connection is suspect";

        // While the server is away the watch knocks at its port, and makes
        // no attempt at one that takes no connection; the caller never
        // waits for it.
        PumpUntil([] { return false; }, 1500);
        EXPECT_EQ(watch.Attempts(), 0) << "an attempt at a port that takes no connection";
        EXPECT_EQ(back, outage - 1);

        server.start();
        QElapsedTimer r;
        r.start();
        ASSERT_TRUE(PumpUntil([&] { return back == outage; }, 15000));
        std::cout << "back " << r.elapsed() << " ms after the server started, after " << watch.Attempts()
                  << " attempts\n";
        EXPECT_FALSE(watch.Lost());
        EXPECT_TRUE(first->connected());
        EXPECT_TRUE(second->connected());
        EXPECT_EQ(SelectOne(*first), 1);
        EXPECT_EQ(SelectOne(*second), 1);
    }
}

// A pause never grows past its cap: without knocks, an outage of any length
// ends within one pause (plus a connect) of the server's return.
TEST(ConnectionWatch, TheRetryPauseIsCapped)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    auto d = server.connect(a);
    TConnectionWatch watch;
    watch.KnockInterval = std::chrono::milliseconds(0);
    watch.FirstPause = std::chrono::milliseconds(20);
    watch.MaxPause = std::chrono::milliseconds(100);
    watch.Watch(*d);
    int back = 0;
    watch.OnBack = [&] { ++back; };
    server.stop(true);
    watch.ReportLost();
    PumpUntil([] { return false; }, 2000);
    // 20 + 40 + 80 + 100 + 100 … within two seconds: many attempts, never given up.
    EXPECT_GE(watch.Attempts(), 10);
    server.start();
    EXPECT_TRUE(PumpUntil([&] { return back == 1; }, 10000));
}

// Never told: the watch's own checks find a connection that stopped
// answering (its attachment dropped on the server, the others alive), and the
// board is taken for out of reach until every one answers again.
TEST(ConnectionWatch, ItsChecksFindAConnectionThatStoppedAnswering)
{
    TwoWatched w;
    auto &first = w.first, &second = w.second;
    TConnectionWatch &watch = w.watch;
    int &lost = w.lost, &back = w.back;
    PumpUntil([&] { return watch.Checks() >= 2; }, 10000);
    EXPECT_EQ(lost, 0) << "live connections are not taken for lost";

    // An administrator drops the second one.
    auto admin = w.server.connect(w.b);
    {
        db::Transaction t(*admin);
        db::Statement s(t);
        s.sql().add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        s.execute();
        t.commit();
    }
    ASSERT_TRUE(PumpUntil([&] { return lost == 1; }, 10000)) << "a dead connection went unnoticed";
    EXPECT_FALSE(first->connected()) << "the board is out of reach as a whole";
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    EXPECT_EQ(SelectOne(*first), 1);
    EXPECT_EQ(SelectOne(*second), 1);
    EXPECT_EQ(lost, 1);
}

// A server that falls silent behind a relay (its machine off, its cable
// gone: nothing closed, nothing answered, its port taking no connection).
// The watch's check gives up on its ping at the deadline and the owner is
// told; the owner's call made meanwhile, on its own thread, waits behind the
// ping no longer than that and fails as a lost connection; nothing later
// waits for the server. Once the server answers again the watch makes the
// connection anew.
TEST(ConnectionWatch, AServerThatFallsSilentIsLostWithinTheDeadline)
{
    WatchedThroughRelay w;
    testsupport::TcpRelay &relay = w.relay;
    db::Database &d = w.d;
    TConnectionWatch &watch = w.watch;
    int &lost = w.lost, &back = w.back;
    ASSERT_TRUE(PumpUntil([&] { return watch.Checks() >= 2; }, 10000));
    EXPECT_EQ(lost, 0);

    relay.hold();
    QElapsedTimer held;
    held.start();
    PumpUntil([] { return false; }, 300);  // a check's ping waits for its answer
    bool callLost = false;
    try {
        SelectOne(d);
    } catch (const std::exception &e) {
        callLost = watch.Report(e);
        EXPECT_TRUE(callLost) << e.what();
    }
    const qint64 callMs = held.elapsed();
    EXPECT_TRUE(callLost) << "the owner's call went through a silent server";
    EXPECT_LT(callMs, 10000) << "the owner waited for the server";
    ASSERT_TRUE(PumpUntil([&] { return lost == 1; }, 10000)) << "the silent server went unnoticed";
    std::cout << "lost " << held.elapsed() << " ms after the server fell silent, the owner's call failed after "
              << callMs << " ms\n";
    EXPECT_FALSE(d.connected());
    QElapsedTimer again;
    again.start();
    EXPECT_THROW(SelectOne(d), db::Error);
    EXPECT_LT(again.elapsed(), 5000) << "a call waited on a connection found silent";

    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(back, 0);
    relay.resume();
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    EXPECT_EQ(SelectOne(d), 1);
    EXPECT_EQ(lost, 1);
}

// With the program's own check interval and answer deadline, a server that
// falls silent at the worst moment for the watch (just after a check it
// answered, with no call of the owner's under way to be judged sooner) is
// still told within 4 s: the next check comes an interval later and its
// ping waits the whole deadline, so the two together leave room for a
// loaded machine's delays.
TEST(ConnectionWatch, ASilenceJustAfterACheckIsToldWithinFourSeconds)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay{server.port()};
    db::Database d{"127.0.0.1/" + std::to_string(relay.port()) + ":" + a, "SYSDBA", server.password()};
    d.connect();
    TConnectionWatch watch;  // the program's bounds
    watch.Watch(d);
    int lost = 0;
    watch.OnLost = [&] { ++lost; };
    ASSERT_TRUE(PumpUntil([&] { return watch.Checks() >= 2; }, 20000));
    ASSERT_EQ(lost, 0) << "a server that answers taken for silent";

    // The moment a check has ended, its answer in hand.
    const int checks = watch.Checks();
    QElapsedTimer waited;
    waited.start();
    while (watch.Checks() == checks && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(watch.Checks(), checks);
    relay.hold(testsupport::TcpRelay::Silence::Hung);
    QElapsedTimer held;
    held.start();
    const bool told = PumpUntil([&] { return lost == 1; }, 15000);
    const qint64 toldMs = held.elapsed();
    std::cout << "told " << toldMs << " ms after the server fell silent just after a check\n";
    EXPECT_TRUE(told) << "the silent server went unnoticed";
    EXPECT_LT(toldMs, 4000) << "told late";
    relay.resume();
}

// The watch's first attempt loses its server's answer inside the attachment
// (a reset or a power cut landing in it: the client library waits for ever
// on it): the attempt gives up at its bound and the next one attaches as the
// server answers, instead of waiting behind the lost one, attempt after
// attempt.
TEST(ConnectionWatch, AnAttemptLostInsideItsAttachmentHoldsNoLaterOne)
{
    WatchedThroughRelay w;
    w.watch.ConnectTimeoutSeconds = 2;
    // The engine probe attaches beside the connection: attached first, so
    // that the attachment lost is the attempt's.
    ASSERT_TRUE(PumpUntil([&] { return w.d.engineProbe()->attachments() > 0; }, 30000));
    w.relay.strandNext(1);  // the server's greeting comes, nothing after it
    w.watch.ReportLost();
    QElapsedTimer r;
    r.start();
    ASSERT_TRUE(PumpUntil([&] { return w.back == 1; }, 30000))
        << "the watch never came back (" << w.watch.Attempts() << " attempts, " << w.relay.strandings()
        << " lost inside an attachment)";
    std::cout << "back " << r.elapsed() << " ms after, " << w.watch.Attempts() << " attempts\n";
    EXPECT_EQ(w.relay.strandings(), 1);
    EXPECT_GE(w.watch.Attempts(), 2) << "the first attempt was not the one lost";
    EXPECT_EQ(SelectOne(w.d), 1);
}

// Every attempt asks where the databases are now: a server that comes back
// on another port is found once the locators name it; the second database's
// address is read from a table of the first, on the attempt's own connection.
TEST(ConnectionWatch, EachAttemptLooksForTheDatabasesAnew)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    auto setAddress = [&](db::Database &d) {
        db::Transaction t(d);
        db::Statement s(t);
        s.sql().add("UPDATE OR INSERT INTO DONDE (ID, DIRECCION) VALUES (1, :D) MATCHING (ID)");
        s.param("D").setString(server.address(b));
        s.execute();
        t.commit();
    };
    auto first = server.connect(a), second = server.connect(b);
    {
        db::Transaction t(*first);
        db::Statement s(t);
        s.sql().add("CREATE TABLE DONDE (ID INTEGER NOT NULL PRIMARY KEY, DIRECCION VARCHAR(500))");
        s.execute();
        t.commit();
    }
    setAddress(*first);
    std::string firstAddress = server.address(a);
    TConnectionWatch watch;
    const std::string password = server.password();
    watch.Watch(*first, [&] { return TConnectionWatch::Place({firstAddress, "SYSDBA", password, ""}); });
    watch.Watch(*second, [&] {
        TConnectionWatch::Place p({"", "SYSDBA", password, ""});
        p.Now.ConnectionString = second->connectionString();
        p.From = first.get();
        p.Read = ReadAddress;
        return p;
    });
    int back = 0;
    watch.OnBack = [&] { ++back; };

    const std::string wasA = server.address(a), wasB = server.address(b);
    server.moveToAnotherPort();
    watch.ReportLost();
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(back, 0) << "nothing answers where they were";
    EXPECT_EQ(watch.Attempts(), 0) << "an attempt where nothing answers a knock";

    // The first one's place changes; the second's is read from it.
    firstAddress = server.address(a);
    setAddress(*server.connect(a));
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    EXPECT_EQ(first->connectionString(), server.address(a));
    EXPECT_EQ(second->connectionString(), server.address(b));
    EXPECT_NE(second->connectionString(), wasB);
    EXPECT_NE(first->connectionString(), wasA);
    EXPECT_EQ(SelectOne(*first), 1);
    EXPECT_EQ(SelectOne(*second), 1);
}

// A server that takes connections again is found at once, not at the end of
// the pause: its port is knocked at meanwhile (here the pause is too long for
// any attempt to come from it).
TEST(ConnectionWatch, AServerThatTakesConnectionsAgainIsFoundBeforeThePauseEnds)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    auto d = server.connect(a);
    std::string address = server.address(a);
    TConnectionWatch watch;
    watch.FirstPause = watch.MaxPause = std::chrono::minutes(10);
    const std::string password = server.password();
    watch.Watch(*d, [&] { return TConnectionWatch::Place({address, "SYSDBA", password, ""}); });
    int back = 0;
    watch.OnBack = [&] { ++back; };

    server.moveToAnotherPort();
    watch.ReportLost();
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(watch.Attempts(), 0) << "a port that takes no connection is no reason for an attempt";
    address = server.address(a);
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000)) << "the server was never knocked at";
    EXPECT_EQ(watch.Attempts(), 1);
    EXPECT_EQ(SelectOne(*d), 1);
}

// A Super server started again opens a database anew at its first
// attachment, and lets another attachment begun meanwhile in only a second
// after that one. Each return, the watch makes its connection and the
// spare it keeps for the owner's reader on such a database: the spare is
// made, and the return comes within twice the engine's own first attachment
// to a database it opens and a quarter of a second (a knock's wait and the
// question), never a second later. That attachment is measured first after
// a start (the longest of three), then on a database of its own just before
// and just after each return, so a machine loaded meanwhile (other tests
// beside this one) moves the bound with it.
TEST(ConnectionWatch, ASpareOnADatabaseTheServerOpensAgainHoldsNoReturn)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;  // Super: one process, which opens each database once
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    // Opened by the engine at each of its attachments (none kept on it).
    const std::string other = server.createDatabase("other.fdb", testsupport::Schema::Empty);
    const auto opening = [&](const std::string &path) {
        QElapsedTimer attaching;
        attaching.start();
        server.connect(path);
        return attaching.elapsed();
    };
    qint64 floorMs = 0;
    for (int i = 0; i < 3; ++i) {
        server.stop();
        server.start();
        floorMs = std::max(floorMs, opening(a));
    }
    auto d = server.connect(a);
    TConnectionWatch watch;
    watch.Watch(*d);
    watch.KeepSpare(*d);
    int back = 0;
    std::unique_ptr<db::Database> spare;
    watch.OnBack = [&] {
        ++back;
        spare = watch.TakeSpare(*d);
    };
    for (int outage = 1; outage <= 3; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage));
        qint64 nowMs = opening(other);
        // Started again before the watch tries: its first attempt meets the database closed.
        server.stop();
        server.start();
        QElapsedTimer returning;
        returning.start();
        watch.ReportLost();
        ASSERT_TRUE(PumpUntil([&] { return back == outage; }, 30000));
        const qint64 backMs = returning.elapsed();
        nowMs = std::max({nowMs, opening(other), floorMs});
        std::cout << "back " << backMs << " ms after the report (" << watch.Attempts() << " attempts), the "
                  << "engine's first attachment to a database it opens " << nowMs << " ms (" << floorMs
                  << " ms after a start)\n";
        EXPECT_LT(backMs, 2 * nowMs + 250) << "the return waited for the spare's attachment";
        ASSERT_NE(spare, nullptr) << "no spare made";
        EXPECT_EQ(SelectOne(*spare), 1);
        EXPECT_EQ(SelectOne(*d), 1);
        spare.reset();
    }
}

// The attachments of a database the program made, as its monitoring tables
// show them: those made after the attachment `after` (0: all), other than
// the engine probes'. A probe's attachment keeps its statement
// (EngineProbe::kProbeStatement) prepared for as long as it lives; the
// program's connects run it too, once, and free it.
// `probesToo`: also those asking the probe's question now (an attempt's
// connection is asked it too, as it is made).
std::vector<std::int64_t> ProgramsAttachments(db::Database &admin, std::int64_t after = 0, bool probesToo = false)
{
    db::Transaction t(admin);
    db::Query q(t);
    q.sql().add("SELECT A.MON$ATTACHMENT_ID FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                "AND A.MON$SYSTEM_FLAG = 0 AND A.MON$ATTACHMENT_ID > :AFTER AND (:ALL = 1 OR NOT EXISTS (SELECT 1 "
                "FROM MON$STATEMENTS S WHERE S.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID AND S.MON$SQL_TEXT = :PROBE)) "
                "ORDER BY 1");
    q.param("AFTER").setInt64(after);
    q.param("ALL").setInteger(probesToo ? 1 : 0);
    q.param("PROBE").setString(db::EngineProbe::kProbeStatement);
    q.open();
    std::vector<std::int64_t> ids;
    for (; !q.eof(); q.next()) ids.push_back(q.field(0).asInt64());
    q.close();
    t.commit();
    return ids;
}

// The database whose address is read from another is attached where it was
// while its address is read, side by side with the other one, and that
// attachment is the one kept when the address read is the same.
TEST(ConnectionWatch, TheDatabaseWhoseAddressIsReadIsAttachedWhereItWasMeanwhile)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    auto first = server.connect(a), second = server.connect(b), adminA = server.connect(a),
         adminB = server.connect(b);
    auto exec = [](db::Database &d, const std::string &sql) {
        db::Transaction t(d);
        db::Statement s(t);
        s.sql().add(sql);
        s.execute();
        t.commit();
    };
    auto scalar = [](db::Database &d, const std::string &sql) {
        db::Transaction t(d);
        db::Query q(t);
        q.sql().add(sql);
        q.open();
        const std::int64_t v = q.field(0).asInt64();
        q.close();
        t.commit();
        return v;
    };
    exec(*first, "CREATE TABLE DONDE (ID INTEGER NOT NULL PRIMARY KEY, DIRECCION VARCHAR(500))");
    exec(*first, "INSERT INTO DONDE (ID, DIRECCION) VALUES (1, '" + server.address(b) + "')");

    TConnectionWatch watch;
    watch.CheckInterval = std::chrono::milliseconds(0);
    const std::string password = server.password();
    watch.Watch(*first, [&] { return TConnectionWatch::Place({server.address(a), "SYSDBA", password, ""}); });
    std::vector<std::int64_t> madeBefore;  // b's attachments made by the attempt before its address was read
    const std::int64_t adminBId = scalar(*adminB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    watch.Watch(*second, [&] {
        TConnectionWatch::Place p({second->connectionString(), "SYSDBA", password, ""});
        p.From = first.get();
        p.Read = [&](db::Database &from) {
            madeBefore = ProgramsAttachments(*adminB, adminBId, true);
            return ReadAddress(from);
        };
        return p;
    });
    int back = 0;
    watch.OnBack = [&] { ++back; };
    // The engine probes attach beside the connections as they are watched:
    // attached before the administrator comes, so that theirs go too.
    for (db::Database *d : {first.get(), second.get()})
        ASSERT_TRUE(PumpUntil([&] { return d->engineProbe()->attachments() > 0; }, 30000));

    // An administrator drops the program's attachments.
    for (db::Database *admin : {adminA.get(), adminB.get()})
        exec(*admin, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                     "MON$SYSTEM_FLAG = 0");
    ASSERT_TRUE(PumpUntil([&] { return ProgramsAttachments(*adminB).empty(); }, 10000));
    watch.ReportLost();
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    const std::int64_t kept = scalar(*second, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    // The attempt's own is asked the engine's question as the address is
    // read: every attachment is looked at (a probe attaching anew among them).
    EXPECT_NE(std::find(madeBefore.begin(), madeBefore.end(), kept), madeBefore.end())
        << "the attachment kept was made before its address was read";
    // Nothing else left attached (a probe attaching anew shows as the
    // program's until its statement is prepared: a moment).
    PumpUntil([&] { return ProgramsAttachments(*adminB).size() == 1; }, 2000);
    EXPECT_EQ(ProgramsAttachments(*adminB), std::vector<std::int64_t>{kept}) << "another attachment left behind";
    EXPECT_EQ(SelectOne(*second), 1);
}

// A place whose address is read from itself, or two read each from the
// other (no configuration of the program's builds either; a place reads
// from one watched before it): the attempt is not held waiting for its own
// attachment, it ends without them, and the next one comes after the pause.
enum class ReadFrom { Itself, EachOther };

struct CircleRow {
    const char *name;
    ReadFrom from;
};

class AddressReadInACircle : public ::testing::TestWithParam<CircleRow> {};

TEST_P(AddressReadInACircle, EndsTheAttemptAndTheNextOneComes)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    auto first = server.connect(a), second = server.connect(b);
    for (db::Database *d : {first.get(), second.get()}) {
        db::Transaction t(*d);
        db::Statement s(t);
        s.sql().add("CREATE TABLE DONDE (ID INTEGER NOT NULL PRIMARY KEY, DIRECCION VARCHAR(500))");
        s.execute();
        t.commit();
    }
    TConnectionWatch watch;
    watch.CheckInterval = std::chrono::milliseconds(0);
    watch.ConnectTimeoutSeconds = 2;
    const std::string password = server.password();
    auto readFrom = [&](db::Database &self, db::Database *from) {
        return [&self, from, password] {
            TConnectionWatch::Place p({self.connectionString(), "SYSDBA", password, ""});
            p.From = from;
            p.Read = ReadAddress;
            return p;
        };
    };
    if (GetParam().from == ReadFrom::Itself) {
        watch.Watch(*first, readFrom(*first, first.get()));
    } else {
        watch.Watch(*first, readFrom(*first, second.get()));
        watch.Watch(*second, readFrom(*second, first.get()));
    }
    watch.ReportLost();
    EXPECT_TRUE(PumpUntil([&] { return watch.Attempts() >= 2; }, 20000))
        << "the attempt waited for an attachment of its own; attempts: " << watch.Attempts();
}

INSTANTIATE_TEST_SUITE_P(Rows, AddressReadInACircle,
                         ::testing::Values(CircleRow{"Itself", ReadFrom::Itself},
                                           CircleRow{"EachOther", ReadFrom::EachOther}),
                         [](const ::testing::TestParamInfo<CircleRow> &info) { return std::string(info.param.name); });

}  // namespace

// The server's machine goes off (or its cable): nothing answers, not even a
// new connection's handshake. The watch makes no attempt while no knock is
// answered (an attempt's connect would wait minutes for a handshake, and
// every later knock and attempt behind it), and once the server answers
// again the connection is made anew within a knock and a connect.
TEST(ConnectionWatch, AMachineThatAnswersNoHandshakeIsNotAttemptedUntilItAnswersAKnock)
{
    WatchedThroughRelay w;
    testsupport::TcpRelay &relay = w.relay;
    db::Database &d = w.d;
    TConnectionWatch &watch = w.watch;
    int &lost = w.lost, &back = w.back;
    ASSERT_TRUE(PumpUntil([&] { return watch.Checks() >= 1; }, 10000));

    relay.hold(testsupport::TcpRelay::Silence::Unanswered);
    ASSERT_TRUE(PumpUntil([&] { return lost == 1; }, 10000)) << "the silent server went unnoticed";
    // Past several pauses (250 ms doubled up to 1 s).
    PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(watch.Attempts(), 0) << "an attempt at a machine that answered no knock";
    EXPECT_EQ(back, 0);

    relay.resume();
    QElapsedTimer answering;
    answering.start();
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 60000));
    const qint64 backMs = answering.elapsed();
    std::cout << "back " << backMs << " ms after the server answered again\n";
    EXPECT_LT(backMs, 5000) << "found long after it answered";
    EXPECT_EQ(SelectOne(d), 1);
}

// The server's process hangs (a frozen disk, a stopped process) while its
// machine's kernel still takes connections, and the owner's call waits on
// it: the watch's check cannot have its turn, greets the server program on a
// connection of its own and gets no answer, so the connection is abandoned
// and the owner's call ends as a lost connection (the kernel's handshake is
// no answer of the server's). Meanwhile the knocks are answered but every
// attempt ends at its bound; once the server goes on, the connection is
// made anew.
TEST(ConnectionWatch, AnOwnersCallOnAHungServerEndsAndTheConnectionIsMadeAnewOnceItGoesOn)
{
    testsupport::qtApp();
    struct Hang {
        const char *what;
        bool stopProcess;  // else the relay's: taken, never answered
    };
    for (const Hang &h : {Hang{"taken, never answered", false}, Hang{"a server process stopped", true}}) {
        SCOPED_TRACE(h.what);
        testsupport::PrivateServer server;
        const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
        testsupport::TcpRelay relay(server.port());
        auto signal = [&](int sig) {
            for (const long pid : server.processes()) ::kill(static_cast<pid_t>(pid), sig);
        };
        auto quiet = [&] {
            if (h.stopProcess)
                signal(SIGSTOP);
            else
                relay.hold(testsupport::TcpRelay::Silence::Hung);
        };
        std::atomic<bool> answering{false};
        auto goOn = [&] {
            if (answering.exchange(true)) return;
            if (h.stopProcess)
                signal(SIGCONT);
            else
                relay.resume();
        };
        db::Database d("127.0.0.1/" + std::to_string(relay.port()) + ":" + a, "SYSDBA", server.password());
        d.connect();
        TConnectionWatch watch;
        watch.CheckInterval = std::chrono::milliseconds(100);
        watch.AnswerDeadline = std::chrono::milliseconds(1000);
        watch.ConnectTimeoutSeconds = 1;
        watch.Watch(d);
        int lost = 0, back = 0;
        watch.OnLost = [&] { ++lost; };
        watch.OnBack = [&] { ++back; };
        ASSERT_TRUE(PumpUntil([&] { return watch.Checks() >= 1; }, 10000));

        quiet();
        // Should the hung server be taken for a long statement, the owner's
        // call would wait for it: it goes on then.
        testsupport::AnswerAgainAfter guard(std::chrono::seconds(20), goOn);
        QElapsedTimer call;
        call.start();
        bool callLost = false;
        try {
            SelectOne(d);
        } catch (const std::exception &e) {
            callLost = watch.Report(e);
        }
        const qint64 callMs = call.elapsed();
        EXPECT_FALSE(guard.End()) << "the owner's call waited until the server went on";
        EXPECT_TRUE(callLost);
        EXPECT_LT(callMs, 10000);
        ASSERT_TRUE(PumpUntil([&] { return lost == 1; }, 10000));
        PumpUntil([] { return false; }, 2500);
        EXPECT_EQ(back, 0) << "a hung server taken for one that answers";

        goOn();
        QElapsedTimer goneOn;
        goneOn.start();
        ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 30000));
        std::cout << "back " << goneOn.elapsed() << " ms after the server went on, after " << watch.Attempts()
                  << " attempts\n";
        EXPECT_LT(goneOn.elapsed(), 5000) << "found long after it went on";
        EXPECT_EQ(SelectOne(d), 1);
        EXPECT_EQ(lost, 1);
    }
}

// The server hangs while an attempt reads from one database where the other
// is (the suite's CONEXIONBD row): the read ends at the answer deadline and
// the attempt with it, so the watch goes on trying instead of waiting on it
// for as long as the server hangs; once the server goes on the connections
// are made anew.
TEST(ConnectionWatch, AnAttemptWhoseReadOfAnAddressMeetsAHungServerEndsAtTheDeadline)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    {
        auto admin = server.connect(a);
        for (const std::string &sql : {std::string("CREATE TABLE DONDE (ID INTEGER NOT NULL PRIMARY KEY, "
                                                   "DIRECCION VARCHAR(500))"),
                                       "INSERT INTO DONDE (ID, DIRECCION) VALUES (1, '" + server.address(b) + "')"}) {
            db::Transaction t(*admin);
            db::Statement s(t);
            s.sql().add(sql);
            s.execute();
            t.commit();
            admin->releaseStatements();
        }
    }
    testsupport::TcpRelay relay(server.port());
    const std::string password = server.password();
    db::Database first("127.0.0.1/" + std::to_string(relay.port()) + ":" + a, "SYSDBA", password);
    first.connect();
    auto second = server.connect(b);
    TConnectionWatch watch;
    watch.CheckInterval = std::chrono::milliseconds(0);
    watch.AnswerDeadline = std::chrono::milliseconds(1000);
    watch.ConnectTimeoutSeconds = 1;
    watch.Watch(first);
    std::atomic<bool> hung{false};
    watch.Watch(*second, [&] {
        TConnectionWatch::Place p({second->connectionString(), "SYSDBA", password, ""});
        p.From = &first;
        p.Read = [&](db::Database &from) {
            // The first read meets the server hanging once its attachment is made.
            if (!hung.exchange(true)) relay.hold(testsupport::TcpRelay::Silence::Hung);
            return ReadAddress(from);
        };
        return p;
    });
    int back = 0;
    watch.OnBack = [&] { ++back; };

    watch.ReportLost();
    const bool triedAgain = PumpUntil([&] { return watch.Attempts() >= 2; }, 8000);
    relay.resume();
    EXPECT_TRUE(triedAgain) << "the attempt waited on its read for the hung server";
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    EXPECT_EQ(SelectOne(first), 1);
    EXPECT_EQ(SelectOne(*second), 1);
}

// Ten monitors, each a machine of its own, on a server whose engine is
// niced and held to a third of a core, while another terminal holds the
// rows the taps move now and then: each signs in side by side with the
// others, with the program's connect bound, its watch checking as the
// program's does, and taps its own dish every 300 ms for twelve seconds. A
// starved engine that still answers is never silence: no sign-in refused,
// no outage told, no tap refused, every tap stored.
TEST(ConnectionWatch, MonitorsOnAServerHeldToAThirdOfACoreSignInAndStoreEveryTap)
{
    testsupport::qtApp();
    constexpr int kMonitors = 10;
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("cocina.fdb", testsupport::Schema::Empty);
    {
        auto admin = server.connect(path);
        testsupport::ExecCommitted(*admin, "CREATE TABLE TOQUES (MONITOR INTEGER NOT NULL, N BIGINT NOT NULL)");
        testsupport::ExecCommitted(*admin, "CREATE TABLE PLATO (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        testsupport::ExecCommitted(*admin, "CREATE SEQUENCE G_TOQUE");
        for (int i = 0; i < kMonitors; ++i)
            testsupport::ExecCommitted(*admin, "INSERT INTO PLATO VALUES (" + std::to_string(i) + ", 0)");
    }
    // Each monitor a machine of its own: a way to the server of its own.
    std::vector<std::unique_ptr<testsupport::TcpRelay>> relays;
    for (int i = 0; i < kMonitors; ++i) relays.push_back(std::make_unique<testsupport::TcpRelay>(server.port()));
    testsupport::HeldToAShareOfACore held(server, 0.3);
    std::cout << "held by " << held.How() << std::endl;

    // Another terminal holds every dish's row 600 ms in every 1.5 s, and
    // lets go without a change: the taps waiting for it go on.
    std::atomic<bool> stop{false};
    std::thread holder([&] {
        auto other = server.connect(path);
        while (!stop) {
            db::TransactionOptions o;
            o.wait = true;
            db::Transaction t(*other, o);
            db::Statement s(t);
            s.sql().add("UPDATE PLATO SET V = V + 1");
            bool holds = true;
            try {
                s.execute();
            } catch (const db::Error &) {
                holds = false;  // a tap committed first wins the row: held another time
            }
            if (holds) std::this_thread::sleep_for(std::chrono::milliseconds(600));
            t.rollback();
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
        }
    });

    struct Monitor {
        std::unique_ptr<db::Database> d;
        std::unique_ptr<TConnectionWatch> watch;
        int lost = 0;
        std::string signIn = "running";
        long signInMs = 0;
        std::atomic<int> tapped{0};
        std::string refused;
    };
    std::vector<Monitor> monitors(kMonitors);
    {
        // Side by side, as a kitchen's monitors start together.
        std::vector<std::thread> signing;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            Monitor &m = monitors[i];
            m.d = std::make_unique<db::Database>("127.0.0.1/" + std::to_string(relays[i]->port()) + ":" + path,
                                                 "SYSDBA", server.password());
            m.d->setConnectTimeout(TConnectionWatch::kConnectTimeoutSeconds);
            m.d->setAnswerDeadline(TConnectionWatch::kAnswerDeadline);
            signing.emplace_back([&m] {
                QElapsedTimer t;
                t.start();
                try {
                    m.d->connect();
                    SelectOne(*m.d);
                    m.signIn = "";
                } catch (const std::exception &e) {
                    m.signIn = e.what();
                }
                m.signInMs = static_cast<long>(t.elapsed());
            });
        }
        for (std::thread &t : signing) t.join();
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        Monitor &m = monitors[i];
        SCOPED_TRACE("monitor " + std::to_string(i));
        std::cout << "monitor " << i << " signed in in " << m.signInMs << " ms" << std::endl;
        EXPECT_EQ(m.signIn, "") << "a starved server taken for one that does not answer";
        m.watch = std::make_unique<TConnectionWatch>();
        m.watch->Watch(*m.d);
        m.watch->OnLost = [&m] { ++m.lost; };
    }

    std::vector<std::thread> tapping;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        tapping.emplace_back([&, i] {
            Monitor &m = monitors[i];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
            while (std::chrono::steady_clock::now() < until && m.refused.empty()) {
                try {
                    db::TransactionOptions o;
                    o.wait = true;
                    db::Transaction t(*m.d, o);
                    db::Statement s(t);
                    s.sql().add("UPDATE PLATO SET V = V + 1 WHERE ID = " + std::to_string(i));
                    s.execute();
                    db::Statement tap(t);
                    tap.sql().add("INSERT INTO TOQUES (MONITOR, N) VALUES (" + std::to_string(i) +
                                  ", GEN_ID(G_TOQUE, 1))");
                    tap.execute();
                    t.commit();
                    ++m.tapped;
                } catch (const std::exception &e) {
                    m.refused = e.what();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
    PumpUntil([&] {
        return std::all_of(monitors.begin(), monitors.end(), [](const Monitor &m) { return m.lost > 0; });
    }, 13000);
    for (std::thread &t : tapping) t.join();
    stop = true;
    holder.join();
    PumpUntil([] { return false; }, 200);
    held.Undo();

    auto admin = server.connect(path);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        Monitor &m = monitors[i];
        SCOPED_TRACE("monitor " + std::to_string(i));
        db::Transaction t(*admin, db::TransactionOptions::ReadOnly());
        db::Query q(t);
        q.sql().add("SELECT COUNT(*) FROM TOQUES WHERE MONITOR = " + std::to_string(i));
        q.open();
        const int stored = q.field(0).asInteger();
        q.close();
        t.commit();
        std::cout << "monitor " << i << ": " << m.tapped << " taps, " << stored << " stored, " << m.lost
                  << " outages told" << (m.refused.empty() ? "" : ", refused: " + m.refused) << std::endl;
        EXPECT_EQ(m.lost, 0) << "a starved server's banner";
        EXPECT_EQ(m.refused, "");
        EXPECT_GT(m.tapped.load(), 0);
        EXPECT_EQ(stored, m.tapped.load()) << "a tap said stored was not";
    }
    for (Monitor &m : monitors) m.watch.reset();
}

// Classic mode: the process of the window's own attachment stops as the
// cook taps (the probe, a process of its own, answers its trivial calls).
// With the program's bounds (a check every second, an answer deadline of
// 3 s) the banner comes within 4 s of the stop, as for every other kind of
// outage: also when the board reader's question to the shared probe was on
// its way back over a slow link as the process stopped (that answer was
// gathered before the stop and says nothing of the tap), and when the
// process had given the probe its report just before it stopped, with
// nothing asked of it since (the engine's monitoring then reads that
// report again at once, without the process). Once the process goes on,
// the connection is made anew.
TEST(ConnectionWatch, TheWindowsOwnClassicProcessStoppedIsToldWithinFourSeconds)
{
    testsupport::qtApp();
    struct Row {
        const char *what;
        std::chrono::milliseconds link;  // each answer's delay on the way back
        bool questionUnderWay;           // the board reader asked the probe just before the stop
        bool reportGiven;                // the probe answered just before the stop, right after a check
    };
    for (const Row &r :
         {Row{"nothing under way", {}, false, false},
          Row{"the board reader's question on its way back", std::chrono::milliseconds(400), true, false},
          Row{"the process's report given to the probe just before the stop", {}, false, true}}) {
        SCOPED_TRACE(r.what);
        testsupport::PrivateServer server(true);
        const std::string path = server.createDatabase("cocina.fdb", testsupport::Schema::Empty);
        {
            auto admin = server.connect(path);
            testsupport::ExecCommitted(*admin, "CREATE TABLE PLATO (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
            testsupport::ExecCommitted(*admin, "INSERT INTO PLATO VALUES (1, 0)");
        }
        testsupport::TcpRelay relay(server.port());
        relay.delayAnswers(r.link);
        db::Database d("127.0.0.1/" + std::to_string(relay.port()) + ":" + path, "SYSDBA", server.password());
        d.setConnectTimeout(TConnectionWatch::kConnectTimeoutSeconds);
        d.connect();
        TConnectionWatch watch;
        watch.Watch(d);
        int lost = 0, back = 0;
        watch.OnLost = [&] { ++lost; };
        watch.OnBack = [&] { ++back; };
        const std::shared_ptr<db::EngineProbe> probe = d.engineProbe();
        ASSERT_TRUE(PumpUntil([&] { return probe->attachments() > 0 && watch.Checks() >= 1; }, 30000));
        const long own = testsupport::ServerProcessOf(d);
        if (r.questionUnderWay) {
            ASSERT_TRUE(probe->ask());
            PumpUntil([] { return false; }, 100);  // gathered; its answer on its way back
        }
        if (r.reportGiven) {
            // Right after a check, so no call reaches the process between
            // its report and the stop.
            const int checks = watch.Checks();
            ASSERT_TRUE(PumpUntil([&] { return watch.Checks() > checks; }, 5000));
            const std::shared_ptr<db::EngineProbe::Question> q = probe->ask();
            ASSERT_TRUE(q);
            ASSERT_TRUE(q->waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(2)));
        }
        testsupport::StoppedProcesses stopped({own});
        QElapsedTimer since;
        since.start();
        testsupport::AnswerAgainAfter guard(std::chrono::seconds(20), [&] { stopped.Undo(); });
        std::atomic<bool> tapDone{false};
        std::string tap = "running";
        std::thread cook([&] {
            try {
                testsupport::ExecCommitted(d, "UPDATE PLATO SET V = V + 1 WHERE ID = 1");
                tap = "";
            } catch (const std::exception &e) {
                tap = e.what();
            }
            tapDone = true;
        });
        const bool told = PumpUntil([&] { return lost == 1; }, 15000);
        const qint64 bannerMs = since.elapsed();
        PumpUntil([&] { return tapDone.load(); }, 5000);
        const bool undone = guard.End();
        stopped.Undo();
        cook.join();  // before any assertion below can return
        std::cout << "banner " << (told ? std::to_string(bannerMs) + " ms after the stop" : "never") << std::endl;
        ASSERT_TRUE(told) << "the stopped process went untold";
        EXPECT_LT(bannerMs, 4000) << "the banner came late";
        EXPECT_FALSE(undone) << "told only once the process went on";
        EXPECT_NE(tap, "") << "the tap was said stored while the process was stopped";
        ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 30000));
        EXPECT_EQ(SelectOne(d), 1);
    }
}

// On a slow link every round trip of a return costs the kitchen the link's
// delay. The database a second one's address is read from is reached through
// a relay of its own: the attempt's connection to it costs its handshake and
// the read, whose answer is its engine's (no probe question more), and the
// old attachment's goodbye; each measured there first.
TEST(ConnectionWatch, TheReadOfAnAddressIsTheEnginesAnswerWhereItIsRead)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    {
        auto admin = server.connect(a);
        db::Transaction t(*admin);
        db::Statement s(t);
        s.sql().add("CREATE TABLE DONDE (ID INTEGER NOT NULL PRIMARY KEY, DIRECCION VARCHAR(500))");
        s.execute();
        t.commit();
        admin->releaseStatements();
        db::Transaction i(*admin);
        db::Statement ins(i);
        ins.sql().add("INSERT INTO DONDE (ID, DIRECCION) VALUES (1, '" + server.address(b) + "')");
        ins.execute();
        i.commit();
    }
    testsupport::TcpRelay relay(server.port());
    const std::string password = server.password();
    const std::string throughRelay = "127.0.0.1/" + std::to_string(relay.port()) + ":" + a;
    // What the attempt's connection there costs, part by part.
    int handshake = 0, reading = 0, goodbye = 0;
    {
        db::Database d(throughRelay, "SYSDBA", password);
        int before = relay.roundTrips();
        d.connect();
        handshake = relay.roundTrips() - before;
        before = relay.roundTrips();
        ASSERT_EQ(ReadAddress(d), server.address(b));
        reading = relay.roundTrips() - before;
        before = relay.roundTrips();
        d.disconnect();
        goodbye = relay.roundTrips() - before;
    }
    auto first = std::make_unique<db::Database>(throughRelay, "SYSDBA", password);
    first->connect();
    auto second = server.connect(b);
    TConnectionWatch watch;
    watch.CheckInterval = std::chrono::milliseconds(0);
    watch.Watch(*first, [&] { return TConnectionWatch::Place({throughRelay, "SYSDBA", password, ""}); });
    watch.Watch(*second, [&] {
        TConnectionWatch::Place p({second->connectionString(), "SYSDBA", password, ""});
        p.From = first.get();
        p.Read = ReadAddress;
        return p;
    });
    int back = 0;
    watch.OnBack = [&] { ++back; };
    // The engine's probes attached beside the connections as they are watched.
    for (db::Database *d : {first.get(), second.get()})
        ASSERT_TRUE(PumpUntil([&] { return d->engineProbe()->attachments() > 0; }, 30000));
    const int before = relay.roundTrips();
    watch.ReportLost();
    ASSERT_TRUE(PumpUntil([&] { return back == 1; }, 15000));
    const int trips = relay.roundTrips() - before;
    std::cout << "[ round trips ] the return on the read database: " << trips << " (a handshake " << handshake
              << ", the read " << reading << ", a goodbye " << goodbye << ")" << std::endl;
    EXPECT_LE(trips, handshake + reading + goodbye);
    EXPECT_EQ(first->connectionString(), throughRelay);
    EXPECT_EQ(second->connectionString(), server.address(b));
    EXPECT_EQ(SelectOne(*first), 1);
    EXPECT_EQ(SelectOne(*second), 1);
}
