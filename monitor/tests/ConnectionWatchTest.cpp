// The program's connections through a server that stops and starts again:
// told once, retried without giving up and without the caller waiting, made
// anew when the server is back.
#include "monitor/startup/ConnectionWatch.h"

#include "db/Database.h"
#include "db/Query.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <stdexcept>

namespace {

bool PumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

int One(db::Database &d)
{
    db::Transaction tr(d);
    db::Query q(tr);
    q.sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
    q.open();
    const int v = q.field("UNO").asInteger();
    tr.commit();
    return v;
}

TEST(ConnectionWatch, ToldOnceRetriedUntilTheServerIsBackThenMadeAnew)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    const std::string b = server.createDatabase("b.fdb", testsupport::Schema::Empty);
    auto first = server.connect(a), second = server.connect(b);
    TConnectionWatch watch;
    watch.Watch(*first);
    watch.Watch(*second);
    int lost = 0, back = 0;
    watch.OnLost = [&] { ++lost; };
    watch.OnBack = [&] { ++back; };

    // Other errors stay the caller's.
    EXPECT_FALSE(watch.Report(std::runtime_error("otra cosa")));
    EXPECT_FALSE(watch.Report(db::Error("conflicto", db::isc::deadlock)));
    EXPECT_FALSE(watch.Lost());

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage));
        server.stop(true);
        try {
            One(*first);
            FAIL() << "a stopped server answered";
        } catch (const std::exception &e) {
            EXPECT_TRUE(watch.Report(e)) << e.what();
        }
        EXPECT_TRUE(watch.Report(db::Error("again", db::isc::network_error)));
        EXPECT_EQ(lost, outage);  // once per outage
        EXPECT_TRUE(watch.Lost());
        EXPECT_FALSE(first->connected());
        EXPECT_FALSE(second->connected()) << "every watched connection is suspect";

        // While the server is away the watch keeps trying, and the caller
        // never waits for it.
        QElapsedTimer t;
        t.start();
        PumpUntil([] { return false; }, 1500);
        EXPECT_GE(watch.Attempts(), 2);  // after 250 and 750 ms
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
        EXPECT_EQ(One(*first), 1);
        EXPECT_EQ(One(*second), 1);
    }
}

// A pause never grows past its cap: an outage of any length ends within one
// pause (plus a connect) of the server's return.
TEST(ConnectionWatch, TheRetryPauseIsCapped)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string a = server.createDatabase("a.fdb", testsupport::Schema::Empty);
    auto d = server.connect(a);
    TConnectionWatch watch;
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

}  // namespace
