// The end of a connection watch (the window's close, the program's end)
// while its check pings a server that does not answer: the end waits for
// the check at most the bound a ping has (its turn, then its answer, each
// within the answer deadline), and leaves a check the client library holds
// longer behind, to end with its ping. The client library has been seen
// holding a ping so, in a poll with no timeout, 50 s after the cancel its
// deadline made; here the connection's own deadline, raised once it is
// watched, stands in for that.
#include "monitor/startup/ConnectionWatch.h"

#include "db/Database.h"
#include "db/Query.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using testsupport::PumpUntil;

using testsupport::SelectOne;

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - t).count());
}

}  // namespace

TEST(ConnectionWatchEnd, ItsCheckHeldOnAHungServerPastTheBoundIsLeftBehind)
{
    testsupport::qtApp();
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("cocina.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay(server.port());
    db::Database d("127.0.0.1/" + std::to_string(relay.port()) + ":" + path, "SYSDBA", server.password());
    d.connect();
    auto watch = std::make_unique<TConnectionWatch>();
    watch->CheckInterval = milliseconds(100);
    watch->AnswerDeadline = milliseconds(500);
    watch->Watch(d);
    ASSERT_TRUE(PumpUntil([&] { return watch->Checks() >= 2; }, 20000)) << "the checks never ran";

    // From the next check on, its ping waits 20 s for a server that says nothing.
    d.setAnswerDeadline(std::chrono::seconds(20));
    relay.hold(testsupport::TcpRelay::Silence::Hung);
    const int before = watch->Checks();
    std::this_thread::sleep_for(milliseconds(400));  // a check's ping under way
    EXPECT_EQ(watch->Checks(), before) << "no check waits for the hung server";
    const Clock::time_point ending = Clock::now();
    watch.reset();
    const long endMs = MsSince(ending);
    std::cout << "the watch ended " << endMs << " ms after it was told to" << std::endl;
    // A ping's bound: its turn and its answer, each within the watch's 500 ms deadline.
    EXPECT_LT(endMs, 2 * 500 + 1500) << "the end waited for the ping";

    // The check left behind ends with its ping once the server answers; the
    // connection is its owner's again.
    relay.resume();
    int one = 0;
    EXPECT_NO_THROW(one = SelectOne(d));
    EXPECT_EQ(one, 1);
}
