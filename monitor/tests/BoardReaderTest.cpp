// The board's reads when the engine answers with a lock, the reader's and the
// window's own: the board's statements meet a line another connection holds
// changed (the read's transaction is made one that waits for no uncommitted
// change, so the lock is the engine's own), and the read is tried again at
// once; a read that meets it again tells the cook in Spanish, not in the
// engine's words.
#include "monitor/board/BoardReader.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/tests/KitchenFixture.h"
#include "monitor/tests/KitchenServer.h"
#include "db/Contadores.h"
#include "db/EngineProbe.h"
#include "testsupport/AnswerAgain.h"
#include "testsupport/HeldTurn.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using kitchen::KitchenWorld;

namespace {

// Read committed without record versions and without waiting: a line
// changed by an open transaction is a lock conflict for the read.
db::TransactionOptions MeetsUncommittedChanges()
{
    db::TransactionOptions o = db::TransactionOptions::ReadOnly();
    o.recordVersion = false;
    o.wait = false;
    return o;
}

// A reader whose results wait in a queue of the test's thread.
struct Reader {
    explicit Reader(KitchenWorld &w) : Reader(w.Db().db()) {}
    // On a connection made like `like`.
    explicit Reader(const db::Database &like)
    {
        auto connection = std::make_unique<TBoardConnection>(like);
        connection->ReadTransaction().setOptions(MeetsUncommittedChanges());
        reader = std::make_unique<TBoardReader>(
            std::move(connection), [this](std::function<void()> f) { f(); },
            [this](TBoardReader::Result r) {
                std::lock_guard<std::mutex> l(m);
                results.push_back(std::move(r));
                cv.notify_all();
            });
        reader->AtAttempt = [this](int attempt) {
            attempts = attempt + 1;
            if (OnAttempt) OnAttempt(attempt);
        };
        reader->AfterRead = [this] {
            std::lock_guard<std::mutex> l(m);
            ++ended;
            cv.notify_all();
        };
    }

    // Until `reads` reads have ended whole (their transactions too).
    bool WaitEnded(int reads)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(30), [&] { return ended >= reads; });
    }

    TBoardReader::Result ReadBoard()
    {
        BoardRequest request;
        request.Monitor = BoardMonitor{"COC", 0, 4, 0};
        reader->Read(request, ++serial);
        std::unique_lock<std::mutex> l(m);
        EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [this] { return !results.empty(); }));
        if (results.empty()) return {};
        TBoardReader::Result r = std::move(results.front());
        results.pop_front();
        return r;
    }

    std::mutex m;
    std::condition_variable cv;
    std::deque<TBoardReader::Result> results;
    std::uint64_t serial = 0;
    std::atomic<int> attempts{0};
    int ended = 0;  // reads ended whole, under m
    std::function<void(int)> OnAttempt;  // on the reader's thread
    std::unique_ptr<TBoardReader> reader;
};

// Another station's change of the Croquetas line, left open.
struct HeldChange {
    explicit HeldChange(KitchenWorld &w) : db(w.Db().connectAgain()), tr(std::make_unique<db::Transaction>(*db))
    {
        db::Statement s(*tr);
        s.sql().add("UPDATE LINEACOMANDA SET ESTADO_PREP='1' WHERE IDLIN_COMANDA=:ID AND ESEXTRA=0");
        s.param("ID").setInteger(w.Croquetas.IdLin);
        s.execute();
    }
    void Release() { tr->rollback(); }
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
};

}  // namespace

TEST(BoardReader, AReadThatMeetsALockIsReadAgainAtOnce)
{
    KitchenWorld w;
    HeldChange change(w);
    Reader r(w);
    // The other station's transaction ends right after the first attempt failed.
    r.OnAttempt = [&](int attempt) {
        if (attempt == 1) change.Release();
    };
    const TBoardReader::Result result = r.ReadBoard();
    EXPECT_EQ(r.attempts, 2) << "the second attempt follows the first at once";
    ASSERT_TRUE(result.Snapshot.has_value()) << result.Error;
    EXPECT_EQ(result.Error, "");
    EXPECT_FALSE(result.ConnectionLost);
    bool croquetas = false;
    for (const BoardRow &row : result.Snapshot->Rows) croquetas = croquetas || row.Concepto == "Croquetas";
    EXPECT_TRUE(croquetas);
}

TEST(BoardReader, AReadThatMeetsTheLockAgainTellsTheCookInSpanish)
{
    KitchenWorld w;
    HeldChange change(w);
    Reader r(w);
    const TBoardReader::Result result = r.ReadBoard();
    EXPECT_EQ(r.attempts, 2);
    EXPECT_FALSE(result.Snapshot.has_value());
    EXPECT_FALSE(result.ConnectionLost) << "the database answers: the banner of an outage is not due";
    EXPECT_EQ(result.Error, TBoardReader::kBusyMessage);

    // Once the other station is done, the next read reads.
    change.Release();
    EXPECT_TRUE(r.ReadBoard().Snapshot.has_value());
}

// A read the engine refuses for another reason (here a column gone from the
// table) tells the cook in Spanish what happened and what to do, the engine's
// words after it.
TEST(BoardReader, AReadTheEngineRefusesIsSaidInSpanishFirst)
{
    KitchenWorld w;
    w.Exec("ALTER TABLE LINEACOMANDA ALTER COLUMN DESC_INCIDENCIA TO DESC_INCIDENCIA_ANTES");
    Reader r(w);
    const TBoardReader::Result result = r.ReadBoard();
    EXPECT_FALSE(result.Snapshot.has_value());
    EXPECT_FALSE(result.ConnectionLost);
    EXPECT_EQ(result.Error.rfind(std::string(TBoardReader::kReadFailedMessage) + "\n\n", 0), 0u) << result.Error;
    EXPECT_NE(result.Error.find("DESC_INCIDENCIA"), std::string::npos) << result.Error;
}

namespace {

// The business database on a private server, reached through a relay, and
// a connection to it (not made) that a reader is made like.
struct RelayedKitchen {
    explicit RelayedKitchen(int connectTimeout) { like.setConnectTimeout(connectTimeout); }
    KitchenWorld w;
    testsupport::TempDir dir;
    kitchen::KitchenServer served{w, dir.file("Zeltora.ini")};
    testsupport::TcpRelay relay{served.server->port()};
    db::Database like{"127.0.0.1/" + std::to_string(relay.port()) + ":" + served.business, "SYSDBA",
                      served.server->password()};
};

// Round trips counted through the relay. The reader asks the engine about a
// read that takes half its deadline (a loaded machine's first read may): a
// deadline never reached here keeps that question out of the count. An
// attachment's own handshake is measured apart.
struct CountedKitchen : RelayedKitchen {
    CountedKitchen() : RelayedKitchen(5)
    {
        like.setAnswerDeadline(std::chrono::seconds(60));
        db::Database alone(like.connectionString(), like.user(), like.password());
        const int before = relay.roundTrips();
        alone.connect();
        handshake = relay.roundTrips() - before;
    }
    int handshake = 0;
};

// The window's own board, which reads on the window's thread when it has no
// reader.
struct WindowBoard {
    explicit WindowBoard(KitchenWorld &w)
        : reads(w.Db().db(), db::TransactionOptions::ReadOnly()), tr(w.Db().db()), sql(tr), data(reads, sql)
    {
        data.Monitor = BoardMonitor{"COC", 0, 4, 0};
        data.BoardTransaction().setOptions(MeetsUncommittedChanges());
        data.AtReadAttempt = [this](int attempt) {
            attempts = attempt + 1;
            if (OnAttempt) OnAttempt(attempt);
        };
    }
    db::Transaction reads, tr;
    db::Statement sql;
    TPanelMonitorData data;
    int attempts = 0;
    std::function<void(int)> OnAttempt;
};

}  // namespace

TEST(BoardReader, TheWindowsOwnReadIsReadAgainOnceAfterALockAndThenTellsTheCookInSpanish)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "the lock released after the first attempt" : "the lock kept");
        KitchenWorld w;
        HeldChange change(w);
        WindowBoard b(w);
        b.OnAttempt = [&](int attempt) {
            if (attempt == 1 && released) change.Release();
        };
        BoardRequest request;
        request.Monitor = b.data.Monitor;
        if (released) {
            const BoardSnapshot s = b.data.Read(request);
            EXPECT_TRUE(std::any_of(s.Rows.begin(), s.Rows.end(),
                                    [](const BoardRow &row) { return row.Concepto == "Croquetas"; }));
        } else {
            try {
                b.data.Read(request);
                ADD_FAILURE() << "read through a lock";
            } catch (const db::Error &e) {
                EXPECT_STREQ(e.what(), TBoardReader::kBusyMessage);
                EXPECT_TRUE(e.lockDenied()) << "the engine's codes are kept";
            }
        }
        EXPECT_EQ(b.attempts, 2) << "the second attempt follows the first at once, and is the last";
        if (!released) {
            change.Release();
            EXPECT_FALSE(b.data.Read(request).Rows.empty()) << "once the other station is done, the next read reads";
        }
    }
}

// The server's machine goes off (or its cable): nothing answers, not even a
// new connection's handshake. Once the reader's attachment is given up (the
// window does so as the watch finds the outage), a board asked for meanwhile
// is answered at once as the connection lost, with no attachment tried at a
// server that answers nothing; once told where the database answers again,
// the reader reads there. An attachment it does try is bounded by its
// connection's connect timeout, whatever the server does (here a server
// whose kernel takes connections while nothing answers them).
TEST(BoardReader, ABoardAskedForWhileTheServerIsAwayHoldsTheReaderNoLonger)
{
    // The program's own connect bound: a Classic server's attachment on a
    // loaded machine, as the server answers again, may take more than 3 s.
    RelayedKitchen k(TConnectionWatch::kConnectTimeoutSeconds);
    testsupport::TcpRelay &relay = k.relay;
    db::Database &like = k.like;
    Reader r(like);
    const TBoardReader::Result first = r.ReadBoard();
    ASSERT_TRUE(first.Snapshot) << first.Error;

    // Should the reader wait for the server, the server answers again.
    std::unique_ptr<testsupport::AnswerAgainAfter> guard;
    auto guardFor = [&](testsupport::TcpRelay::Silence how) {
        relay.hold(how);
        guard = std::make_unique<testsupport::AnswerAgainAfter>(std::chrono::seconds(15), [&] { relay.resume(); });
    };
    // Whether the server had to answer for the read to end.
    auto endGuard = [&] { return guard->End(); };

    guardFor(testsupport::TcpRelay::Silence::Unanswered);
    r.reader->Connection().Abandon();
    const auto asked = std::chrono::steady_clock::now();
    const TBoardReader::Result away = r.ReadBoard();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_FALSE(endGuard()) << "the read waited for a server that answers nothing";
    EXPECT_TRUE(away.ConnectionLost) << away.Error;
    EXPECT_FALSE(away.Snapshot);
    EXPECT_LT(ms.count(), 5000);
    relay.resume();
    r.reader->Connection().Follow(like);
    const TBoardReader::Result again = r.ReadBoard();
    EXPECT_TRUE(again.Snapshot) << again.Error;

    guardFor(testsupport::TcpRelay::Silence::Hung);
    r.reader->Connection().Abandon();
    r.reader->Connection().Follow(like);
    const TBoardReader::Result hung = r.ReadBoard();
    EXPECT_FALSE(endGuard()) << "the reader's attachment waited for a hung server";
    // Given up at its bound, however late a loaded machine wakes the reader
    // (the client library's own giving up on the handshake is no refusal).
    EXPECT_TRUE(hung.ConnectionLost) << hung.Error;
    EXPECT_FALSE(hung.Snapshot) << hung.Error;
    relay.resume();
    const TBoardReader::Result last = r.ReadBoard();
    EXPECT_TRUE(last.Snapshot) << last.Error;
}

// An event's read waits for the board readers attached to the server before
// its own, a step each: a monitor alone on its server reads at once.
TEST(BoardReader, AnEventsReadWaitsOneStepForEachReaderAttachedBeforeIt)
{
    KitchenWorld w;
    std::vector<std::unique_ptr<Reader>> readers;
    for (int n = 0; n < 3; ++n) {
        readers.push_back(std::make_unique<Reader>(w));
        TBoardReader &reader = *readers.back()->reader;
        ASSERT_TRUE(readers.back()->ReadBoard().Snapshot.has_value());
        ASSERT_TRUE(readers.back()->WaitEnded(1));  // the badge is read once the board is handed over
        EXPECT_EQ(reader.Turn(), reader.TurnStep * n) << "with " << n << " readers attached before it";
    }
    // A reader's own attachment again (the server restarted) does not count
    // the reader itself.
    readers.front()->reader->Connection().Close();
    ASSERT_TRUE(readers.front()->ReadBoard().Snapshot.has_value());
    ASSERT_TRUE(readers.front()->WaitEnded(2));
    EXPECT_EQ(readers.front()->reader->Turn(), readers.front()->reader->TurnStep * 2)
        << "attached again after the other two";
}

namespace {

// The business database on a private server in Classic mode, and a
// connection to it as the program's is (its deadlines, its engine's probe
// attached), which a reader is made like.
struct ServedKitchen {
    explicit ServedKitchen(std::chrono::milliseconds deadline)
    {
        like.setConnectTimeout(5);
        like.setAnswerDeadline(deadline);
        like.connect();
        like.setEngineProbe(probe);
        const auto asked = std::chrono::steady_clock::now();
        while (probe->attachments() == 0 && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    KitchenWorld w;
    testsupport::TempDir dir;
    kitchen::KitchenServer served{w, dir.file("Zeltora.ini")};
    db::Database like{served.server->address(served.business), "SYSDBA", served.server->password()};
    std::shared_ptr<db::EngineProbe> probe = std::make_shared<db::EngineProbe>();
};

}  // namespace

// A read the engine's silence holds (the process of the reader's own
// attachment stopped) inside a call that abandoning its attachment does not
// end (the client library waiting on a socket for ever): the reader judges
// it by the engine's probe, answers the read as a lost connection within the
// deadlines, and goes on on a thread and an attachment of its own, so the
// board asked for once the server answers again is read at once. (The
// reader stayed inside the call, its reads asked for answered never.)
TEST(BoardReader, AReadTheEnginesSilenceHoldsIsGivenUpAndTheReaderGoesOnAnew)
{
    const std::chrono::milliseconds deadline(1000);
    ServedKitchen k(deadline);
    Reader r(k.like);
    ASSERT_TRUE(r.ReadBoard().Snapshot.has_value());
    ASSERT_TRUE(r.WaitEnded(1));  // the silence meets the next read, not this one's end
    testsupport::StoppedProcesses stopped({testsupport::ServerProcessOf(r.reader->Connection().Database())});
    testsupport::HeldTurn stuck;
    r.OnAttempt = [&](int attempt) {
        if (attempt == 0) stuck.Take(r.reader->Connection().Database());
    };
    // Should the reader wait for the call, the call ends.
    testsupport::AnswerAgainAfter guard(std::chrono::seconds(15), [&] {
        stopped.Undo();
        stuck.Release();
    });
    const auto asked = std::chrono::steady_clock::now();
    const TBoardReader::Result held = r.ReadBoard();
    const auto heldMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    r.OnAttempt = nullptr;
    EXPECT_TRUE(held.ConnectionLost) << held.Error;
    EXPECT_FALSE(held.Snapshot);
    EXPECT_LT(heldMs, 4 * deadline.count()) << "answered late";
    EXPECT_EQ(r.reader->GivenUp(), 1);

    stopped.Undo();
    const auto answering = std::chrono::steady_clock::now();
    const TBoardReader::Result again = r.ReadBoard();
    const auto againMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - answering).count();
    std::cout << "[ benchmark ] the held read answered " << heldMs << " ms after it was asked, the board read again "
              << againMs << " ms after the server answered" << std::endl;
    EXPECT_FALSE(guard.End()) << "the reader waited for the call";
    EXPECT_TRUE(again.Snapshot) << again.Error;
    EXPECT_LT(againMs, 2000);
    stuck.Release();
}

// A read that takes longer than the deadline on an engine that answers (here
// it waits for a line another station holds changed) is no silence: the
// reader lets it run, and it reads the board once the line is let go.
TEST(BoardReader, AReadThatWaitsOnAnEngineThatAnswersIsLetRun)
{
    const std::chrono::milliseconds deadline(1000);
    ServedKitchen k(deadline);
    Reader r(k.like);
    db::TransactionOptions waits = MeetsUncommittedChanges();
    waits.wait = true;
    r.reader->Connection().ReadTransaction().setOptions(waits);
    ASSERT_TRUE(r.ReadBoard().Snapshot.has_value());
    auto station = k.served.server->connect(k.served.business);
    db::Transaction change(*station);
    db::Statement s(change);
    s.sql().add("UPDATE LINEACOMANDA SET ESTADO_PREP='1' WHERE IDLIN_COMANDA=:ID AND ESEXTRA=0");
    s.param("ID").setInteger(k.w.Croquetas.IdLin);
    s.execute();
    std::thread letGo([&] {
        std::this_thread::sleep_for(3 * deadline);
        change.rollback();
    });
    const TBoardReader::Result read = r.ReadBoard();
    letGo.join();
    EXPECT_TRUE(read.Snapshot) << read.Error;
    EXPECT_EQ(r.reader->GivenUp(), 0);
}

// After an outage the board is read on a new attachment, and on a slow link
// each round trip costs the cook the link's delay. A read costs a round trip
// for each statement it prepares and each it runs, and at most
// kOtherRoundTrips more (its transaction's start, the snapshot's question of
// the writers it cannot see, its commit): the first read on a new attachment,
// its badge asked there, as much as a read on the attachment it read on
// before. The attachment's own handshake is measured apart.
TEST(BoardReader, AReadCostsARoundTripAStatementAndItsTransactionsOwn)
{
    constexpr int kOtherRoundTrips = 3;
    CountedKitchen k;
    testsupport::TcpRelay &relay = k.relay;
    db::Database &like = k.like;
    const int handshake = k.handshake;
    Reader r(like);
    r.reader->Connection().ReadTransaction().setOptions(TBoardReads::Options());
    int reads = 0;
    struct Read {
        const char *what;
        bool newAttachment;
    };
    for (const Read &read : {Read{"the first read, on a new attachment", true},
                             Read{"a read on the attachment kept", false},
                             Read{"a read after the attachment was closed", true},
                             Read{"another read on the attachment kept", false}}) {
        SCOPED_TRACE(read.what);
        if (read.newAttachment) r.reader->Connection().Close();
        const db::ContadoresSentencias statements = db::contadoresSentencias();
        const int before = relay.roundTrips();
        const TBoardReader::Result result = r.ReadBoard();
        ASSERT_TRUE(result.Snapshot) << result.Error;
        ASSERT_TRUE(r.WaitEnded(++reads)) << "the read's end";
        const int trips = relay.roundTrips() - before - (read.newAttachment ? handshake : 0);
        const db::ContadoresSentencias after = db::contadoresSentencias();
        const auto prepared = static_cast<int>(after.preparadas - statements.preparadas);
        const auto run = static_cast<int>(after.ejecutadas - statements.ejecutadas);
        if (read.newAttachment) {
            EXPECT_GT(prepared, 0) << "statements are prepared anew on a new attachment";
        }
        std::printf("%s: %d round trips, %d prepared, %d run, handshake %d\n", read.what, trips, prepared, run, handshake);
        EXPECT_LE(trips, prepared + run + kOtherRoundTrips);
    }
}

// After a return the board is read on a new attachment, where its statements
// are prepared anew; the reader's own business there (its badge, and the end
// of the read's transaction, as on every read) waits until the board is
// handed over. Counted at the hand-over, from the read's start: a read on a
// new attachment costs its handshake and the statements it prepares more
// than a read on the attachment kept, and no read waits for its
// transaction's end (its start and the snapshot's question of the writers it
// cannot see are the only round trips besides its statements).
TEST(BoardReader, TheBoardIsHandedOverBeforeTheReadersOwnBusiness)
{
    constexpr int kStartAndSnapshot = 2;
    CountedKitchen k;
    testsupport::TcpRelay &relay = k.relay;
    db::Database &like = k.like;
    const int handshake = k.handshake;
    Reader r(like);
    r.reader->Connection().ReadTransaction().setOptions(TBoardReads::Options());
    // Taken on the reader's thread: at the read's start (the last one's end
    // is behind it), and at the hand-over.
    std::atomic<int> started{0}, delivered{0};
    db::ContadoresSentencias atStart{}, atDelivery{};
    r.reader->BeforeRead = [&](const BoardRequest &) {
        atStart = db::contadoresSentencias();
        started = relay.roundTrips();
    };
    r.reader->BeforeDeliver = [&](const TBoardReader::Result &) {
        atDelivery = db::contadoresSentencias();
        delivered = relay.roundTrips();
    };
    struct Read {
        const char *what;
        bool newAttachment;
    };
    int reads = 0;
    struct Cost {
        bool newAttachment;
        int trips, prepared;
    };
    std::vector<Cost> costs;
    // A new attachment's read is set against the next read there, when that
    // one prepares nothing.
    for (const Read &read : {Read{"the first read, on a new attachment", true},
                             Read{"a read on the attachment kept", false},
                             Read{"another read on the attachment kept", false},
                             Read{"a read after the attachment was closed", true},
                             Read{"a read on that attachment kept", false}}) {
        SCOPED_TRACE(read.what);
        if (read.newAttachment) r.reader->Connection().Close();
        const TBoardReader::Result result = r.ReadBoard();
        ASSERT_TRUE(result.Snapshot) << result.Error;
        ASSERT_TRUE(r.WaitEnded(++reads)) << "the read's end";
        const int trips = delivered - started - (read.newAttachment ? handshake : 0);
        const auto prepared = static_cast<int>(atDelivery.preparadas - atStart.preparadas);
        const auto run = static_cast<int>(atDelivery.ejecutadas - atStart.ejecutadas);
        std::printf("%s: %d round trips to the board, %d prepared, %d run, handshake %d\n", read.what, trips, prepared,
                    run, handshake);
        EXPECT_LE(trips, prepared + run + kStartAndSnapshot);
        if (read.newAttachment) {
            EXPECT_GT(prepared, 0) << "statements are prepared anew on a new attachment";
        }
        costs.push_back({read.newAttachment, trips, prepared});
    }
    int compared = 0;
    for (std::size_t i = 0; i + 1 < costs.size(); ++i) {
        if (!costs[i].newAttachment || costs[i + 1].newAttachment || costs[i + 1].prepared != 0) continue;
        ++compared;
        EXPECT_LE(costs[i].trips, costs[i + 1].trips + costs[i].prepared)
            << "read " << i + 1 << ": the new attachment's board waited for more than its own statements";
    }
    EXPECT_GT(compared, 0);
}
