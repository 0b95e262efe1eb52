// The kitchen's engine root in Classic mode: two attachments of one process
// (as the window's and the board reader's are) that wait for each other are
// told of the deadlock once the root's deadlock timeout has passed, not the
// engine's ten seconds, which stopped the cooks that long.
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using testsupport::ChildProcess;
using testsupport::TempDir;
using namespace std::chrono_literals;

namespace {

void Update(db::Transaction &tr, int id)
{
    db::Statement s(tr);
    s.sql().add("UPDATE T SET V=V+1 WHERE ID=:ID");
    s.param("ID").setInteger(id);
    s.execute();
}

}  // namespace

// The child side: this test program started again with ZEL_DEADLOCK_DIR
// naming the folder of the database (shared.fdb). It prepares its engine root
// there (engine/) as the program does, before any database call; two
// attachments each change one row and then wait for the other's; the one the
// engine tells of the deadlock gives up. It writes (out) how long the wait
// lasted and whether a lock was denied.
TEST(ClassicEngineChild, DISABLED_TwoAttachmentsWaitForEachOther)
{
    const char *dir = std::getenv("ZEL_DEADLOCK_DIR");
    ASSERT_TRUE(dir);
    const std::string file = std::string(dir) + "/shared.fdb";
    db::prepareEngineRoot(std::string(dir) + "/engine", true);

    db::Database a(file), b(file);
    a.connect();
    b.connect();
    db::TransactionOptions waiting;
    waiting.wait = true;
    db::Transaction ta(a, waiting), tb(b, waiting);
    Update(ta, 1);
    Update(tb, 2);
    bool denied = false;
    auto cross = [&denied](db::Transaction &tr, int id) {
        try {
            Update(tr, id);
        } catch (const db::Error &e) {
            denied = denied || e.lockDenied();
            tr.rollback();  // the other one goes on
            return;
        }
        tr.commit();
    };
    const auto start = std::chrono::steady_clock::now();
    std::thread other([&] { cross(ta, 2); });
    cross(tb, 1);
    other.join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::ofstream(std::string(dir) + "/out") << ms.count() << " " << (denied ? 1 : 0) << "\n";
}

TEST(ClassicEngine, TwoAttachmentsOfAKitchenProgramWaitingForEachOtherAreToldAfterItsDeadlockTimeout)
{
    TempDir dir;
    const std::string file = dir.file("shared.fdb");
    {
        testsupport::TestDatabase t(testsupport::Schema::Empty);
        t.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
        t.exec("INSERT INTO T (ID, V) VALUES (1, 0)");
        t.exec("INSERT INTO T (ID, V) VALUES (2, 0)");
        // The file leaves this process's engine before the child opens it.
        t.db().disconnect();
        std::filesystem::copy_file(t.path(), file);
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    ChildProcess child({self, "--gtest_also_run_disabled_tests",
                        "--gtest_filter=ClassicEngineChild.DISABLED_TwoAttachmentsWaitForEachOther"},
                       {{"ZEL_DEADLOCK_DIR", dir.path()}}, dir.file("child.log"));
    const auto status = child.wait(60s);
    ASSERT_TRUE(status.has_value()) << "the two attachments still wait:\n" << child.output();
    ASSERT_EQ(*status, 0) << child.output();
    std::ifstream in(dir.file("out"));
    long ms = -1;
    int denied = 0;
    in >> ms >> denied;
    EXPECT_EQ(denied, 1) << "one of them is told the engine denied its lock";
    // Told at the lock manager's search of the lock table, which comes with
    // the root's timeout; with the engine's own (10 s) the two waited 9 s.
    EXPECT_LT(ms, 8000) << "waited as long as the engine's default timeout";
}
