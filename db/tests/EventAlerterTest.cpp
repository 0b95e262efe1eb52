#include "CutServer.h"
#include "LocalDb.h"

#include "db/Error.h"
#include "db/EventAlerter.h"
#include "db/Query.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace db;
using namespace std::chrono_literals;

namespace {

// The owner's side: handlers are queued by the dispatcher and run here when the test pumps.
class Owner {
public:
    void attach(EventAlerter &a)
    {
        a.setDispatcher([this](std::function<void()> f) {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back(std::move(f));
            cv_.notify_all();
        });
        a.setHandler([this](const std::string &name, int count) {
            counts[name] += count;
            ++deliveries[name];
            if (std::this_thread::get_id() != owner_)
                wrongThread = true;
        });
    }
    // Runs queued handlers until pred holds or the time is up.
    bool pumpUntil(const std::function<bool()> &pred, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            runQueued();
            if (pred())
                return true;
            std::unique_lock<std::mutex> lock(m_);
            if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
                lock.unlock();
                runQueued();
                return pred();
            }
        }
    }
    void pumpFor(std::chrono::milliseconds t)
    {
        pumpUntil([] { return false; }, t);
    }
    int count(const std::string &n) const
    {
        auto it = counts.find(n);
        return it == counts.end() ? 0 : it->second;
    }
    int delivered(const std::string &n) const
    {
        auto it = deliveries.find(n);
        return it == deliveries.end() ? 0 : it->second;
    }
    int total() const
    {
        int n = 0;
        for (auto &[k, v] : deliveries)
            n += v;
        return n;
    }
    std::map<std::string, int> counts, deliveries;
    bool wrongThread = false;

private:
    void runQueued()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (queue_.empty())
                    return;
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::thread::id owner_ = std::this_thread::get_id();
};

// Posts events from a second connection, as another station does.
class Poster {
public:
    explicit Poster(Database &db) : tr_(db) {}
    void post(const std::vector<std::string> &names)
    {
        std::string sql = "EXECUTE BLOCK AS BEGIN ";
        for (const auto &n : names)
            sql += "POST_EVENT '" + n + "'; ";
        sql += "END";
        Statement s(tr_);
        s.sql().add(sql);
        s.execute();
    }
    void commit() { tr_.commit(); }
    void rollback() { tr_.rollback(); }

private:
    Transaction tr_;
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        other = t.connectAgain();
        poster = std::make_unique<Poster>(*other);
        alerter = std::make_unique<EventAlerter>(t.db());
        owner.attach(*alerter);
    }
    // Registers, then lets a while pass in which nothing is delivered.
    void registerAndSettle()
    {
        alerter->registerEvents();
        owner.pumpFor(200ms);
    }
    dbtest::LocalDb t;
    Owner owner;  // outlives the alerter
    std::unique_ptr<Database> other;
    std::unique_ptr<Poster> poster;
    std::unique_ptr<EventAlerter> alerter;
};

}  // namespace

TEST_F(EventTest, DeliveredOncePerCommitOnTheOwnersThread)
{
    alerter->setEvents({"COC", "BAR"});
    registerAndSettle();
    EXPECT_EQ(owner.total(), 0) << "the registration answer is not an event";

    poster->post({"COC", "COC"});
    owner.pumpFor(300ms);
    EXPECT_EQ(owner.total(), 0) << "delivered before commit";
    poster->commit();
    ASSERT_TRUE(owner.pumpUntil([&] { return owner.count("COC") >= 2; }, 10s));
    owner.pumpFor(200ms);
    EXPECT_EQ(owner.delivered("COC"), 1);
    EXPECT_EQ(owner.count("COC"), 2);
    EXPECT_EQ(owner.count("BAR"), 0);
    EXPECT_FALSE(owner.wrongThread);
}

TEST_F(EventTest, RolledBackTransactionPostsNothing)
{
    alerter->setEvents({"COC"});
    registerAndSettle();
    poster->post({"COC"});
    poster->rollback();
    owner.pumpFor(500ms);
    EXPECT_EQ(owner.total(), 0);
    // Still armed afterwards.
    poster->post({"COC"});
    poster->commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("COC") == 1; }, 10s));
}

TEST_F(EventTest, RearmingLosesNoCount)
{
    alerter->setEvents({"COC"});
    registerAndSettle();
    const int commits = 20;
    for (int i = 0; i < commits; ++i) {
        poster->post({"COC"});
        poster->commit();  // back to back: some land while the alerter re-arms
    }
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("COC") >= commits; }, 10s));
    owner.pumpFor(200ms);
    EXPECT_EQ(owner.count("COC"), commits);
    EXPECT_GE(owner.delivered("COC"), 1);
    EXPECT_LE(owner.delivered("COC"), commits);
}

TEST_F(EventTest, MoreThanFifteenNames)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("EV" + std::to_string(i));
    alerter->setEvents(names);
    registerAndSettle();
    EXPECT_EQ(owner.total(), 0);
    poster->post({"EV0", "EV14", "EV15", "EV39"});
    poster->commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.total() >= 4; }, 10s));
    owner.pumpFor(200ms);
    EXPECT_EQ(owner.counts, (std::map<std::string, int>{{"EV0", 1}, {"EV14", 1}, {"EV15", 1}, {"EV39", 1}}));
}

TEST_F(EventTest, NoHandlerRunsAfterUnregister)
{
    alerter->setEvents({"COC"});
    registerAndSettle();
    poster->post({"COC"});
    poster->commit();
    // Wait until the delivery is queued on the owner's side, then unregister before running it.
    std::this_thread::sleep_for(300ms);
    alerter->unregisterEvents();
    EXPECT_FALSE(alerter->registered());
    owner.pumpFor(300ms);
    EXPECT_EQ(owner.total(), 0);
    poster->post({"COC"});
    poster->commit();
    owner.pumpFor(300ms);
    EXPECT_EQ(owner.total(), 0);

    // Registering again starts from the counts of that moment.
    alerter->registerEvents();
    owner.pumpFor(200ms);
    EXPECT_EQ(owner.total(), 0);
    poster->post({"COC"});
    poster->commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("COC") == 1; }, 10s));
}

TEST_F(EventTest, DefaultDispatcherRunsOnTheEnginesSide)
{
    EventAlerter plain(t.db());
    std::mutex m;
    std::condition_variable cv;
    int got = 0;
    plain.setHandler([&](const std::string &, int count) {
        std::lock_guard<std::mutex> lock(m);
        got += count;
        cv.notify_all();
    });
    plain.setEvents({"PLAIN"});
    plain.registerEvents();
    std::this_thread::sleep_for(200ms);
    poster->post({"PLAIN"});
    poster->commit();
    std::unique_lock<std::mutex> lock(m);
    EXPECT_TRUE(cv.wait_for(lock, 10s, [&] { return got == 1; }));
}

TEST_F(EventTest, DisconnectUnregistersAndSettingEventsNeedsUnregistered)
{
    alerter->setEvents({"COC"});
    registerAndSettle();
    EXPECT_THROW(alerter->setEvents({"BAR"}), Error);
    t.db().disconnect();
    EXPECT_FALSE(alerter->registered());
    alerter->setEvents({"BAR"});
    EXPECT_THROW(alerter->registerEvents(), Error);  // not connected
}

TEST(EventServer, DeliveredThroughTheNetworkProtocol)
{
    testsupport::PrivateServer server;
    const std::string path = server.root() + "/ev.fdb";
    {
        Database d(server.address(path), "SYSDBA", server.password());
        d.createDatabase();
    }
    Database listen(server.address(path), "SYSDBA", server.password());
    listen.connect();
    Database post(server.address(path), "SYSDBA", server.password());
    post.connect();
    Owner owner;
    EventAlerter alerter(listen);
    owner.attach(alerter);
    alerter.setEvents({"NET"});
    alerter.registerEvents();
    owner.pumpFor(300ms);
    EXPECT_EQ(owner.total(), 0);
    Poster poster(post);
    for (int i = 0; i < 3; ++i) {
        poster.post({"NET"});
        poster.commit();
    }
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("NET") >= 3; }, 10s));
    owner.pumpFor(200ms);
    EXPECT_EQ(owner.count("NET"), 3);
    alerter.unregisterEvents();
    listen.disconnect();
}

// A server that stops under a registered alerter: the alerter says so once
// (the client library calls back without data, a ping fails), the database no
// longer reads as connected, and after the server is back a new connection's
// registration delivers again.
TEST(EventServer, AServerThatGoesAwayIsReportedAndEventsComeBackAfterReconnecting)
{
    {
        testsupport::PrivateServer server;
        const std::string path = server.createDatabase("ev.fdb", testsupport::Schema::Empty);
        auto listenDb = server.connect(path);
        Database &listen = *listenDb;
        Owner owner;
        EventAlerter alerter(listen);
        owner.attach(alerter);
        int lost = 0;
        std::string why;
        alerter.setLostHandler([&](const Error &e) {
            ++lost;
            why = e.what();
        });
        alerter.setCheckInterval(60s);  // the client library's call must be enough
        alerter.setEvents({"NET"});
        alerter.registerEvents();
        owner.pumpFor(200ms);
        EXPECT_TRUE(alerter.registered());

        const auto stopped = std::chrono::steady_clock::now();
        server.stop(true);
        EXPECT_TRUE(owner.pumpUntil([&] { return lost > 0; }, 10s)) << "no word of the lost server";
        std::cout << "lost reported after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped)
                         .count()
                  << " ms: " << why << "\n";
        owner.pumpFor(300ms);
        EXPECT_EQ(lost, 1);
        EXPECT_FALSE(alerter.registered());
        EXPECT_FALSE(listen.connected());

        server.start();
        alerter.unregisterEvents();
        listen.connect();  // drops the dead handle first
        EXPECT_TRUE(listen.connected());
        alerter.registerEvents();
        owner.pumpFor(200ms);
        auto post = server.connect(path);
        Poster poster(*post);
        poster.post({"NET"});
        poster.commit();
        EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("NET") >= 1; }, 10s));
        EXPECT_EQ(lost, 1);
        alerter.unregisterEvents();
    }
}

// A connection killed by the administrator (or shut down): the alerter's
// periodic check finds it.
TEST_F(EventTest, AKilledConnectionIsFoundByTheCheck)
{
    alerter->setCheckInterval(100ms);
    int lost = 0;
    alerter->setLostHandler([&](const Error &e) {
        ++lost;
        EXPECT_TRUE(e.connectionLost()) << e.what();
    });
    alerter->setEvents({"COC"});
    registerAndSettle();
    Transaction tr(*other);
    Statement kill(tr);
    kill.sql().add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.execute();
    tr.commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return lost > 0; }, 5s));
    owner.pumpFor(300ms);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(alerter->registered());
    EXPECT_FALSE(t.db().connected());
    EXPECT_FALSE(t.db().ping());

    // Anew: connect drops the dead handle; the events come again.
    alerter->unregisterEvents();
    t.db().connect();
    EXPECT_TRUE(t.db().ping());
    alerter->registerEvents();
    owner.pumpFor(200ms);
    poster = std::make_unique<Poster>(*other);
    poster->post({"COC"});
    poster->commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("COC") >= 1; }, 5s));
    EXPECT_EQ(lost, 1);
}

// The alerter's check, and a watch on another thread (pingFromAnyThread),
// ask one connection whether it answers, again and again, while the server
// goes away under both (a relay closes the connection): both find the
// connection lost, and nothing else happens (the client library asked twice
// at once as the connection broke ended the kitchen program).
TEST(EventServer, TheAlerterAndAWatchOnAConnectionThatIsCutBothFindItLost)
{
    dbtest::CutServer server;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::unique_ptr<Database> connection = server.connect();
        Database &listen = *connection;
        Owner owner;
        EventAlerter alerter(listen);
        owner.attach(alerter);
        int lost = 0;
        alerter.setLostHandler([&](const Error &) { ++lost; });
        alerter.setCheckInterval(1ms);
        alerter.setEvents({"CUT"});
        alerter.registerEvents();
        std::atomic<bool> answered{true};
        std::thread watch([&] {
            while (listen.pingFromAnyThread()) {
            }
            answered = false;
        });
        server.cutAfter(20);
        const bool cut = server.waitForCut();
        watch.join();
        ASSERT_TRUE(cut);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(owner.pumpUntil([&] { return lost > 0; }, 10s));
        EXPECT_FALSE(alerter.registered());
        EXPECT_FALSE(listen.connected());
        alerter.unregisterEvents();
        listen.disconnect();
    }
}

namespace {

// Once the server answers again after an outage: the alerter's connection
// (`listen`) made anew, a registration delivers the next "MUDO" another
// program posts.
void ExpectDeliveredAgain(Owner &owner, EventAlerter &alerter, Database &listen, Database &other)
{
    listen.connect();
    alerter.registerEvents();
    owner.pumpFor(200ms);
    const int before = owner.count("MUDO");
    Poster poster(other);
    poster.post({"MUDO"});
    poster.commit();
    EXPECT_TRUE(owner.pumpUntil([&] { return owner.count("MUDO") > before; }, 10s));
}

}  // namespace

// A server that falls silent under a registered alerter (its machine off:
// nothing closed, nothing answered), while another thread pings the same
// connection: the alerter says once that the connection is lost, within the
// connection's answer deadline, and the owner unregisters without waiting
// for the server. Either by the alerter's own check, or by an event
// delivered as the server fell silent (events come on a way of their own):
// the alerter then drops the spent request and queues the names again, both
// calls on the silent connection, which hold the connection's turn until
// the deadline abandons it, and not longer (the other thread's ping ends
// too). Once the server answers again, a new connection's registration
// delivers again.
TEST(EventServer, ASilentServerIsReportedLostWithinTheDeadline)
{
    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    };
    dbtest::CutServer server;
    const std::unique_ptr<Database> direct = server.connectDirect();
    for (const bool event : {false, true}) {
        SCOPED_TRACE(event ? "an event delivered as the server falls silent" : "the alerter's check");
        const std::unique_ptr<Database> connection = server.connect();
        Database &listen = *connection;
        listen.setAnswerDeadline(500ms);
        Owner owner;
        EventAlerter alerter(listen);
        owner.attach(alerter);
        int lost = 0;
        std::string why;
        alerter.setLostHandler([&](const Error &e) {
            ++lost;
            why = e.connectionLost() ? "lost" : e.what();
        });
        alerter.setCheckInterval(event ? 60s : 100ms);
        alerter.setEvents({"MUDO"});
        alerter.registerEvents();
        owner.pumpFor(200ms);

        server.hold();
        const Clock::time_point held = Clock::now();
        if (event) {
            Poster poster(*direct);
            poster.post({"MUDO"});
            poster.commit();
        }
        std::atomic<bool> answered{true};
        std::thread watch([&] { answered = listen.pingFromAnyThread(); });
        EXPECT_TRUE(owner.pumpUntil([&] { return lost > 0; }, 15s)) << "no word of the silent server";
        watch.join();
        EXPECT_LT(msSince(held), 10000);
        EXPECT_FALSE(answered);
        owner.pumpFor(300ms);
        EXPECT_EQ(lost, 1);
        EXPECT_EQ(why, "lost");
        EXPECT_FALSE(alerter.registered());
        EXPECT_FALSE(listen.connected());
        const Clock::time_point unregistering = Clock::now();
        alerter.unregisterEvents();
        EXPECT_LT(msSince(unregistering), 5000);

        server.resume();
        ExpectDeliveredAgain(owner, alerter, listen, *direct);
        EXPECT_EQ(lost, 1);
        alerter.unregisterEvents();
        listen.disconnect();
    }
}

// A server whose process hangs while its kernel still takes connections,
// under a registered alerter and the owner's call waiting on the same
// connection: the alerter's check cannot have its turn, greets the server
// program on a connection of its own, gets no answer and says once that the
// connection is lost (the kernel's handshake is no answer of the server's); the
// owner's call ends as a lost connection with it. Once the server answers
// again, a new connection's registration delivers again.
TEST(EventServer, AHungServerUnderTheOwnersCallIsReportedLostByTheAlerter)
{
    dbtest::CutServer server;
    const std::unique_ptr<Database> direct = server.connectDirect();
    for (const dbtest::QuietServer &c : dbtest::HungServers()) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Database> connection = server.connect();
        Database &listen = *connection;
        listen.setAnswerDeadline(500ms);
        Owner owner;
        EventAlerter alerter(listen);
        owner.attach(alerter);
        int lost = 0;
        alerter.setLostHandler([&](const Error &) { ++lost; });
        alerter.setCheckInterval(100ms);
        alerter.setEvents({"MUDO"});
        alerter.registerEvents();
        owner.pumpFor(200ms);

        c.quiet(server);
        std::atomic<bool> ended{false};
        std::string call = "running";
        std::thread owners([&] {
            try {
                Transaction tr(listen);
                Query q(tr);
                q.sql().add("SELECT 1 FROM RDB$DATABASE");
                q.open();
                q.close();
                tr.commit();
                call = "answered";
            } catch (const Error &e) {
                call = e.connectionLost() ? "lost" : e.what();
            }
            ended = true;
        });
        const bool told = owner.pumpUntil([&] { return lost > 0; }, 15s);
        EXPECT_TRUE(told) << "the hung server taken for a long statement";
        // The call ends on its own once the connection is given up.
        const bool callEnded = owner.pumpUntil([&] { return ended.load(); }, 5s);
        c.back(server);
        owners.join();
        EXPECT_TRUE(callEnded) << "the owner's call waited for the hung server";
        EXPECT_EQ(call, "lost");
        owner.pumpFor(300ms);
        EXPECT_EQ(lost, 1);
        EXPECT_FALSE(alerter.registered());
        alerter.unregisterEvents();

        ExpectDeliveredAgain(owner, alerter, listen, *direct);
        alerter.unregisterEvents();
        listen.disconnect();
    }
}

// The engine answers a registration on a thread of its own, with the counts
// it holds when it gets round to it. A commit made as soon as the
// registration returns is still delivered, also on a server too busy to
// answer at once.
TEST(EventServer, ACommitAsSoonAsTheRegistrationReturnsIsDelivered)
{
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("ev.fdb", testsupport::Schema::Empty);
    const std::unique_ptr<Database> listen = server.connect(path);
    const std::unique_ptr<Database> post = server.connect(path);
    Poster poster(*post);
    // Another station's long statement keeps the engine's share of the core busy.
    const std::unique_ptr<Database> busy = server.connect(path);
    std::thread report([&] {
        try {
            Transaction tr(*busy);
            Statement s(tr);
            s.sql().add("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000000) DO I = I + 1; END");
            s.execute();
        } catch (...) {
        }
    });
    testsupport::HeldToAShareOfACore held(server, 0.2);
    int lost = 0;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        Owner owner;
        EventAlerter alerter(*listen);
        owner.attach(alerter);
        alerter.setEvents({"NET"});
        alerter.registerEvents();
        poster.post({"NET"});
        poster.commit();
        if (!owner.pumpUntil([&] { return owner.count("NET") >= 1; }, 5s))
            ++lost;
        alerter.unregisterEvents();
    }
    held.Undo();
    report.join();
    EXPECT_EQ(lost, 0) << "commits not delivered of " << rounds;
}
