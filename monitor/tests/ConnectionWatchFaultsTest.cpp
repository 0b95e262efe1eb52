// Every kind of outage of a server in Classic mode (a process per
// attachment, as a kitchen's server runs), reached through a relay, under a
// watched connection whose owner has a write under way: the watch tells
// the owner (OnLost: the window's banner) within 4 s of the fault, the
// write ends as a lost connection instead of waiting for the server, and the
// connection is made anew (OnBack: the board read again) within 2 s of the
// server answering again.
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

#include <atomic>
#include <cctype>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::PumpUntil;

// A server in Classic mode with a table FILA (ID, V), reached through a
// relay, and the faults made on it while they hold.
struct Kitchen {
    Kitchen()
    {
        auto admin = server.connect(path);
        testsupport::ExecCommitted(*admin, "CREATE TABLE FILA (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        testsupport::ExecCommitted(*admin, "INSERT INTO FILA VALUES (1, 0)");
        testsupport::ExecCommitted(*admin, "INSERT INTO FILA VALUES (2, 0)");
    }
    std::string Address() const { return "127.0.0.1/" + std::to_string(relay.port()) + ":" + path; }
    testsupport::PrivateServer server{true};
    const std::string path = server.createDatabase("cocina.fdb", testsupport::Schema::Empty);
    testsupport::TcpRelay relay{server.port()};
    std::unique_ptr<testsupport::SlowAttachments> slow;
    std::unique_ptr<testsupport::StoppedProcesses> stopped;
    std::unique_ptr<testsupport::StoppedSharer> sharer;
};

// A fault of the server's: made, then undone (the server answers again).
struct Fault {
    const char *what;
    std::string write;                    // the owner's write under way as the fault holds
    std::chrono::milliseconds link{0};    // each answer's delay on the way back, throughout
    std::chrono::milliseconds attach{0};  // what each attachment takes, throughout
    std::function<void(Kitchen &, db::Database &owner)> make;
    std::function<void(Kitchen &)> undo;
};

const std::string kOtherRow = "UPDATE FILA SET V = V + 1 WHERE ID = 2";

std::vector<Fault> Faults()
{
    using Silence = testsupport::TcpRelay::Silence;
    using std::chrono::milliseconds;
    auto resume = [](Kitchen &k) { k.relay.resume(); };
    auto goOn = [](Kitchen &k) { k.stopped->Undo(); };
    return {
        {"its machine off (a power cut): nothing answers, not even a handshake", kOtherRow, {}, {},
         [](Kitchen &k, db::Database &) { k.relay.hold(Silence::Unanswered); }, resume},
        {"its kernel takes connections, nothing answers them", kOtherRow, {}, {},
         [](Kitchen &k, db::Database &) { k.relay.hold(Silence::Hung); }, resume},
        {"the whole server stopped, its listener too", kOtherRow, {}, {},
         [](Kitchen &k, db::Database &) {
             k.stopped = std::make_unique<testsupport::StoppedProcesses>(k.server.processes());
         },
         goOn},
        {"the process of the owner's own attachment stopped, the listener answering", kOtherRow, {}, {},
         [](Kitchen &k, db::Database &owner) {
             k.stopped = std::make_unique<testsupport::StoppedProcesses>(
                 std::vector<long>{testsupport::ServerProcessOf(owner)});
         },
         goOn},
        {"another process of the database stopped with the page the write needs",
         "UPDATE FILA SET V = V + 1 WHERE ID = 1", {}, {},
         [](Kitchen &k, db::Database &) {
             k.sharer = std::make_unique<testsupport::StoppedSharer>(k.server, k.path,
                                                                      "UPDATE FILA SET V = V + 10 WHERE ID = 1");
         },
         [](Kitchen &k) { k.sharer->Undo(); }},
        {"stopped, and started again", kOtherRow, {}, {}, [](Kitchen &k, db::Database &) { k.server.stop(); },
         [](Kitchen &k) {
             // On a port of its own (a Classic listener cannot take its port
             // back while the connections it ended wait there).
             k.server.moveToAnotherPort();
             k.relay.passTo(k.server.port());
         }},
        {"a slow link (150 ms an answer), then its machine off", kOtherRow, milliseconds(150), {},
         [](Kitchen &k, db::Database &) { k.relay.hold(Silence::Unanswered); }, resume},
        {"slow attachments (a second each), then its program gone", kOtherRow, {}, milliseconds(1000),
         [](Kitchen &k, db::Database &) { k.relay.hold(Silence::Refused); }, resume},
    };
}

// A row of the table: a fault, on a server of its own.
class ConnectionWatchFaults : public ::testing::TestWithParam<std::size_t> {
};

}  // namespace

TEST_P(ConnectionWatchFaults, EveryOutageIsToldWithinFourSecondsAndMendedWithinTwoOfTheReturn)
{
    testsupport::qtApp();
    const std::vector<Fault> faults = Faults();
    ASSERT_LT(GetParam(), faults.size());
    {
        const Fault &f = faults[GetParam()];
        SCOPED_TRACE(f.what);
        Kitchen k;
        k.relay.delayAnswers(f.link);
        if (f.attach.count() > 0) k.slow = std::make_unique<testsupport::SlowAttachments>(k.server, k.path, f.attach);
        db::Database owner(k.Address(), "SYSDBA", k.server.password());
        owner.setConnectTimeout(10);
        owner.connect();
        TConnectionWatch watch;
        watch.CheckInterval = std::chrono::milliseconds(250);
        watch.AnswerDeadline = std::chrono::milliseconds(1500);
        watch.ConnectTimeoutSeconds = 3;
        watch.Watch(owner);
        int lost = 0, back = 0;
        watch.OnLost = [&] { ++lost; };
        watch.OnBack = [&] { ++back; };
        // The probe is made beforehand: a server that answers is no outage.
        ASSERT_TRUE(PumpUntil([&] { return owner.engineProbe()->attachments() > 0; }, 30000));
        ASSERT_TRUE(PumpUntil([&] { return watch.Checks() >= 2; }, 10000));
        ASSERT_EQ(lost, 0) << "a server that answers taken for silent";

        f.make(k, owner);
        const Clock::time_point fault = Clock::now();
        // Should the write wait for the server, the server answers again.
        std::atomic<bool> undone{false};
        auto undo = [&] {
            if (!undone.exchange(true)) f.undo(k);
        };
        testsupport::AnswerAgainAfter guard(std::chrono::seconds(20), undo);
        std::atomic<bool> ended{false};
        std::string outcome = "running";
        std::optional<db::Error> failed;  // reported on the window's thread, as the program does
        std::thread write([&] {
            try {
                testsupport::ExecCommitted(owner, f.write);
                outcome = "";
            } catch (const db::Error &e) {
                failed = e;
            }
            ended = true;
        });
        const bool told = PumpUntil([&] { return lost == 1; }, 15000);
        const long bannerMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - fault).count());
        PumpUntil([&] { return ended.load(); }, 10000);
        const bool writeEnded = ended;
        const bool answeredAgain = guard.End();
        write.join();
        if (failed) outcome = watch.Report(*failed) ? "lost" : failed->what();
        EXPECT_TRUE(told) << "never told";
        EXPECT_LT(bannerMs, 4000) << "told late";
        EXPECT_TRUE(writeEnded && !answeredAgain) << "the write waited for the server";
        EXPECT_EQ(outcome, "lost");

        PumpUntil([] { return false; }, 500);
        EXPECT_EQ(back, 0) << "back while the fault holds";
        undo();
        const Clock::time_point answering = Clock::now();
        const bool mended = PumpUntil([&] { return back == 1; }, 20000);
        const long backMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answering).count());
        std::cout << "[ benchmark ] " << f.what << ": told " << bannerMs << " ms after the fault, back " << backMs
                  << " ms after the server answered again" << std::endl;
        EXPECT_TRUE(mended);
        EXPECT_LT(backMs, 2000) << "made anew late";
        EXPECT_NO_THROW(testsupport::ExecCommitted(owner, "UPDATE FILA SET V = 0 WHERE ID = 2"));
        EXPECT_EQ(lost, 1);
    }
}

namespace {

// A fault's case is named by the words of what it is, up to the first
// "(", "," or ":" ("ItsMachineOff"); the row's place follows a name taken
// by a row before it.
std::string CaseName(const ::testing::TestParamInfo<std::size_t> &info)
{
    const std::vector<Fault> faults = Faults();
    auto name = [&](std::size_t row) {
        std::string n;
        bool word = true;
        for (const char c : std::string(faults[row].what)) {
            if (c == '(' || c == ',' || c == ':') break;
            if (std::isalnum(static_cast<unsigned char>(c))) {
                n += word ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                word = false;
            } else if (c == ' ') {
                word = true;
            }
        }
        return n;
    };
    const std::string n = name(info.param);
    for (std::size_t row = 0; row < info.param; ++row)
        if (name(row) == n) return n + "_" + std::to_string(info.param);
    return n;
}

}  // namespace

// Each fault a case of its own: they run side by side (see
// monitor/CMakeLists.txt), each on its own server.
INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionWatchFaults, ::testing::Range<std::size_t>(0, Faults().size()), CaseName);
