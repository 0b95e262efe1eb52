// A server named by its host name on a kitchen network whose name server
// does not answer: every question that names it is given up at its own
// bound, the name's lookup included.
#include "db/Database.h"
#include "db/Knock.h"
#include "testsupport/ServerFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace db;

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

// The child side: run in a process whose name server takes every question
// and answers none. A knock at a server named by a host name, a greeting
// and a connect are all given up at their bounds instead of waiting for the
// system's resolver (ten seconds and more).
TEST(SilentNameServerChild, DISABLED_LookupsEndAtTheirBounds)
{
    ASSERT_TRUE(testsupport::SilentNameServer::Serve());
    const std::string host = "servidor-cocina";
    const std::chrono::milliseconds bound(400);
    for (const char *what : {"a knock", "a greeting"}) {
        SCOPED_TRACE(what);
        const Clock::time_point asked = Clock::now();
        const KnockAnswer a = std::string(what) == "a knock" ? knockAnswer(host, 3050, bound) : greetAnswer(host, 3050, bound);
        EXPECT_EQ(a, KnockAnswer::Silent);
        EXPECT_LT(MsSince(asked), bound.count() + 1000) << "waited for the name server";
    }
    Database d(host + "/3050:/cocina.fdb");
    d.setConnectTimeout(1);
    const Clock::time_point asked = Clock::now();
    std::string outcome;
    try {
        d.connect();
    } catch (const Error &e) {
        outcome = e.connectionLost() ? "lost" : e.what();
    }
    EXPECT_EQ(outcome, "lost");
    EXPECT_LT(MsSince(asked), 2500) << "the connect waited for the name server";
}

TEST(SilentNameServer, AHostNamesLookupIsBoundedByTheQuestionsTime)
{
    const auto run = testsupport::SilentNameServer::RunCase("SilentNameServerChild.DISABLED_LookupsEndAtTheirBounds",
                                                             std::chrono::seconds(60));
    if (!run) GTEST_SKIP() << "this machine cannot make a mount namespace (it takes root)";
    EXPECT_EQ(run->status, 0) << run->output;
}

