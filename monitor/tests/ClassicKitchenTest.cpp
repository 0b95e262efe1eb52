// The program's own attachments in Classic mode, as the program runs them:
// the window's (its board reads and the cooks' taps, on the window's thread)
// and the board reader's (on its thread), in one process through the
// program's engine root, with other programs writing as terminals and cooks
// do. In Classic mode every attachment keeps its own page cache and takes
// page locks, so two attachments of one process can wait for each other as
// two processes do: the engine answers such a wait with "page …, page type
// … lock denied" once its deadlock timeout has passed. Every board read is
// made again at once after such an answer, and the kitchen's root keeps the
// wait short, so nothing stops for the engine's ten seconds and no cook reads
// the engine's words.
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/board/BoardReader.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/tests/KitchenFixture.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

using kitchen::KitchenWorld;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The longest stop of any read or write, and how the engine's lock denials went.
struct Tally {
    std::mutex m;
    long longestMs = 0;
    int reads = 0, retried = 0, told = 0, otherErrors = 0, writes = 0, writesRefused = 0;
    std::string firstOtherError;
    void Took(Clock::time_point since)
    {
        const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
        std::lock_guard<std::mutex> l(m);
        longestMs = std::max(longestMs, ms);
    }
    // What a cook is told: one of the board's own sentences, or anything else.
    void Told(const std::string &what)
    {
        const std::set<std::string> board{TBoardReader::kBusyMessage, TPanelMonitorData::kConflictMessage,
                                          TPanelMonitorData::kLineChangedMessage};
        std::lock_guard<std::mutex> l(m);
        if (board.count(what))
            ++told;
        else if (!otherErrors++)
            firstOtherError = what;
    }
};

// A terminal or a cook of another program: new dishes in the orders on the
// board, a dish's state changed, a dish finished; one transaction each.
void Write(db::Database &d, std::mt19937 &rng, Tally &t)
{
    db::Transaction tr(d);
    const auto start = Clock::now();
    try {
        db::Statement s(tr);
        switch (rng() % 3) {
        case 0:
            s.sql().add("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, "
                        "HORA, HORAENVIO, CONCEPTO, CANTIDAD, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, LORDART, "
                        "CODMON_, ESEXTRA, ESTADO_PREP, FINALIZADO) SELECT FIRST 1 IDCOMANDA, IDENVIO_COMANDA, "
                        "GEN_ID(IDLIN_COMANDA, 1), 1000 + GEN_ID(IDLIN_COMANDA, 0), 9, HORA, HORAENVIO, 'Natillas', 1, "
                        "VENDEDOR_, 'N', '', '0', 3, 'COC', 0, '0', 0 FROM LINEACOMANDA WHERE CODMON_='COC' AND "
                        "ESEXTRA=0 ORDER BY IDLIN_COMANDA DESC");
            break;
        case 1:
            s.sql().add("UPDATE LINEACOMANDA SET ESTADO_PREP=IIF(ESTADO_PREP='1', '2', '1') WHERE IDLIN_COMANDA="
                        "(SELECT FIRST 1 SKIP " + std::to_string(rng() % 20) +
                        " IDLIN_COMANDA FROM LINEACOMANDA WHERE CODMON_='COC' AND FINALIZADO=0)");
            break;
        default:
            s.sql().add("UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE IDLIN_COMANDA=(SELECT MIN(IDLIN_COMANDA) FROM "
                        "LINEACOMANDA WHERE CODMON_='COC' AND FINALIZADO=0 AND IDLIN_COMANDA>1000)");
            break;
        }
        s.execute();
        s.close();
        tr.commit();
        std::lock_guard<std::mutex> l(t.m);
        ++t.writes;
    } catch (const db::Error &) {
        // Two writers on one row, or the engine's lock denied: the terminal's
        // own business, as a terminal would try again.
        if (tr.inTransaction()) tr.rollback();
        std::lock_guard<std::mutex> l(t.m);
        ++t.writesRefused;
    }
    t.Took(start);
}

}  // namespace

// The child side: this test program started again with ZEL_KITCHEN_DIR
// naming the folder of the kitchen's database (kitchen.fdb) and
// ZEL_KITCHEN_WRITERS how many writers to run. It prepares its engine root
// there (engine/) as the program does, before any database call, runs the
// window, the reader and the writers for four seconds and writes its tally
// (out).
TEST(ClassicKitchenChild, DISABLED_WindowReaderAndWriters)
{
    const char *dir = std::getenv("ZEL_KITCHEN_DIR");
    const char *writersText = std::getenv("ZEL_KITCHEN_WRITERS");
    ASSERT_TRUE(dir && writersText);
    const std::string file = std::string(dir) + "/kitchen.fdb";
    const int writers = std::atoi(writersText);
    const auto until = Clock::now() + 4s;
    db::prepareEngineRoot(std::string(dir) + "/engine", true);

    Tally t;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            db::Database d(file);
            d.connect();
            std::mt19937 rng(static_cast<unsigned>(i + 1));
            while (!stop) Write(d, rng, t);
        });

    BoardRequest request;
    request.Monitor = BoardMonitor{"COC", 0, 4, 0};

    // The reader, asked for a read as soon as it handed over the last one.
    std::mutex m;
    std::condition_variable cv;
    bool answered = false;
    Clock::time_point asked;
    TBoardReader reader(
        std::make_unique<TBoardConnection>(file, "SYSDBA", "masterkey"), [](std::function<void()> f) { f(); },
        [&](TBoardReader::Result r) {
            t.Took(asked);
            {
                std::lock_guard<std::mutex> l(t.m);
                ++t.reads;
            }
            if (!r.Snapshot) t.Told(r.Error);
            std::lock_guard<std::mutex> l(m);
            answered = true;
            cv.notify_all();
        });
    reader.AtAttempt = [&](int attempt) {
        std::lock_guard<std::mutex> l(t.m);
        if (attempt > 0) ++t.retried;
    };
    std::uint64_t serial = 0;
    auto ask = [&] {
        asked = Clock::now();
        answered = false;
        reader.Read(request, ++serial);
    };
    ask();

    // The window: its own read of the board, and a cook's tap on a dish of it.
    db::Database window(file);
    window.connect();
    db::Transaction reads(window, db::TransactionOptions::ReadOnly()), tr(window);
    db::Statement sql(tr);
    TPanelMonitorData data(reads, sql);
    data.Monitor = request.Monitor;
    data.Permissions.PermisoMonitor = [] { return 15; };
    data.Notify = [&](const framework::MessageRequest &msg) { t.Told(msg.message); };
    data.AtReadAttempt = [&](int attempt) {
        std::lock_guard<std::mutex> l(t.m);
        if (attempt > 0) ++t.retried;
    };
    std::mt19937 rng(99);
    while (Clock::now() < until) {
        auto start = Clock::now();
        try {
            const BoardSnapshot s = data.Read(request);
            t.Took(start);
            {
                std::lock_guard<std::mutex> l(t.m);
                ++t.reads;
            }
            if (!s.Rows.empty()) {
                TLineaComandaData line = TLineaComandaData::FromRow(s.Rows[rng() % s.Rows.size()], false);
                start = Clock::now();
                // Refused when another cook changed it meanwhile: told, as the board tells it.
                if (!line.Extra) data.ApplyState({&line}, line.Estado == "1" ? "2" : "1");
                t.Took(start);
            }
        } catch (const db::Error &e) {
            t.Took(start);
            t.Told(e.what());
        }
        std::unique_lock<std::mutex> l(m);
        if (cv.wait_for(l, 0ms, [&] { return answered; })) {
            l.unlock();
            ask();
        }
    }
    stop = true;
    for (std::thread &th : threads) th.join();
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait_for(l, 60s, [&] { return answered; });
    }
    std::ofstream(std::string(dir) + "/out") << t.longestMs << " " << t.reads << " " << t.retried << " " << t.told << " " << t.otherErrors
                       << " " << t.writes << " " << t.writesRefused << "\n"
                       << t.firstOtherError << "\n";
}

TEST(ClassicKitchen, TheWindowsAndTheReadersAttachmentsWithOtherWritersNeverStopLongNorSpeakTheEnginesWords)
{
    struct Case {
        const char *what;
        int writers;
    };
    for (const Case &c : {Case{"the window and the reader alone", 0}, Case{"with three writers", 3}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string file = dir.file("kitchen.fdb");
        {
            KitchenWorld w;
            // Open orders enough for the board's pages to be several.
            for (int i = 0; i < 60; ++i)
                w.Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, "
                       "HORA, HORAENVIO, CONCEPTO, CANTIDAD, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, LORDART, "
                       "CODMON_, ESEXTRA, ESTADO_PREP, FINALIZADO) SELECT IDCOMANDA, IDENVIO_COMANDA, " +
                       std::to_string(100 + i) + ", " + std::to_string(100 + i) +
                       ", 8, HORA, HORAENVIO, 'Sopa', 1, VENDEDOR_, 'N', '', '0', 1, 'COC', 0, '1', 0 FROM "
                       "LINEACOMANDA WHERE IDLIN_COMANDA=" + std::to_string(i % 2 ? 8 : 5));
            w.Exec("ALTER SEQUENCE IDLIN_COMANDA RESTART WITH 1000");
            // The file leaves this process's engine before the child opens it.
            w.Db().db().disconnect();
            std::filesystem::copy_file(w.Db().path(), file);
        }
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        testsupport::ChildProcess child({self, "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=ClassicKitchenChild.DISABLED_WindowReaderAndWriters"},
                                        {{"ZEL_KITCHEN_DIR", dir.path()},
                                         {"ZEL_KITCHEN_WRITERS", std::to_string(c.writers)}},
                                        dir.file("child.log"));
        const auto status = child.wait(120s);
        ASSERT_TRUE(status.has_value()) << "still waiting after two minutes:\n" << child.output();
        ASSERT_EQ(*status, 0) << child.output();
        std::ifstream in(dir.file("out"));
        long longest = 0;
        int reads = 0, retried = 0, told = 0, other = 0, writes = 0, refused = 0;
        in >> longest >> reads >> retried >> told >> other >> writes >> refused;
        std::string firstOther;
        std::getline(in >> std::ws, firstOther);
        std::cout << "[ tally    ] " << c.what << ": " << reads << " board reads, " << retried
                  << " made again after a lock denied; " << told << " times the cook was told the board's own words; "
                  << writes << " writes, "
                  << refused << " refused; the longest stop " << longest << " ms" << std::endl;
        EXPECT_GT(reads, 2);
        EXPECT_EQ(other, 0) << "a cook read: " << firstOther;
        EXPECT_LT(longest, 8000) << "a read or a tap stopped as long as the engine's default deadlock timeout";
    }
}
