// The order generator as the demo and the benchmarks run it: a separate
// process on a business database through a shared Classic-mode engine,
// stopped with SIGTERM.
#include "db/Database.h"
#include "db/EngineRoot.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The orders a generator's log says were committed ("idcomanda=N" of --timestamps).
std::multiset<int> ReportedOrders(const std::string &log)
{
    std::multiset<int> ids;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find("idcomanda=");
        if (at != std::string::npos) ids.insert(std::stoi(line.substr(at + 10)));
    }
    return ids;
}

// Whether the process has SIGTERM blocked (its "SigBlk" mask in /proc).
bool BlocksSigterm(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigBlk:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

int Scalar(db::Transaction &tr, const std::string &sql)
{
    db::Query q(tr);
    q.sql().add(sql);
    q.open();
    const int value = q.field(0).asInteger();
    q.close();
    return value;
}

// A small restaurant: one place, one seller, its customer, two monitors.
void SmallRestaurant(const std::function<void(const std::string &)> &exec)
{
    exec("INSERT INTO SALON (SALON_, NOMBRE) VALUES (1, 'Comedor')");
    exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, SALON) VALUES ('M01', 'MESA', 1)");
    exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('1', 'Ana')");
    exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (1, 'Sala')");
    exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
    exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
}

// The orders stored in a database, by IDCOMANDA.
std::multiset<int> StoredOrders(db::Database &d)
{
    db::Transaction tr(d);
    std::multiset<int> stored;
    db::Query q(tr);
    q.sql().add("SELECT IDCOMANDA FROM COMANDA");
    for (q.open(); !q.eof(); q.next()) stored.insert(q.field(0).asInteger());
    q.close();
    tr.commit();
    return stored;
}

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine in Classic mode, as the demo runs it (the generator and a
        // monitor share the file): before any database call of this process.
        db::prepareEngineRoot(root, true);
        std::filesystem::create_directories(root + "/lock");
        setenv("FIREBIRD_LOCK", (root + "/lock").c_str(), 1);
        base = std::make_unique<testsupport::TestDatabase>();
        SmallRestaurant([this](const std::string &sql) { base->exec(sql); });
    }

    testsupport::ChildProcess Start(unsigned seed, const std::string &log)
    {
        return testsupport::ChildProcess({ZEL_GENERATOR, "--database", base->path(), "--rate", "0", "--changes", "0",
                                          "--seed", std::to_string(seed), "--timestamps"},
                                         {{"FIREBIRD", root}, {"FIREBIRD_LOCK", root + "/lock"}}, log);
    }

    testsupport::TempDir dir;
    const std::string root = dir.file("engine");
    std::unique_ptr<testsupport::TestDatabase> base;
};

// Stopped at any moment (while it connects, between sendings, inside one), the
// generator finishes or rolls back the sending under way, closes its
// connection and ends with status 0; every order it reported is in the
// database whole, and nothing else is.
TEST_F(GeneratorTest, EndsCleanlyWhenStoppedAtAnyMoment)
{
    std::mt19937 azar(67);
    std::multiset<int> reported;
    for (int ronda = 0; ronda < 6; ++ronda) {
        const std::string log = dir.file("generador-" + std::to_string(ronda) + ".log");
        testsupport::ChildProcess child = Start(static_cast<unsigned>(100 + ronda), log);
        // Even rounds stop it in the middle of sending, odd ones at a random moment once it
        // handles the signals (before that it has touched nothing, and SIGTERM simply ends it).
        if (ronda % 2 == 0) {
            const auto limit = std::chrono::steady_clock::now() + 20s;
            while (ReportedOrders(child.output()).size() < 3 && !child.poll() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(5ms);
        } else {
            const auto limit = std::chrono::steady_clock::now() + 20s;
            while (!BlocksSigterm(child.pid()) && !child.poll() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(azar() % 400));
        }
        const auto start = std::chrono::steady_clock::now();
        const int status = child.stop(15s);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(status, 0) << "round " << ronda << ":\n" << child.output();
        EXPECT_LT(took, 5s) << "round " << ronda;
        const auto ids = ReportedOrders(child.output());
        reported.insert(ids.begin(), ids.end());
    }
    ASSERT_FALSE(reported.empty());

    const auto again = base->connectAgain();
    EXPECT_EQ(StoredOrders(*again), reported) << "every committed order reported, none twice";
    db::Transaction tr(*again);
    EXPECT_EQ(Scalar(tr, "SELECT COUNT(*) FROM COMANDA C WHERE NOT EXISTS "
                         "(SELECT 1 FROM LINEACOMANDA L WHERE L.IDCOMANDA = C.IDCOMANDA)"),
              0);
    EXPECT_EQ(Scalar(tr, "SELECT COUNT(*) FROM LINEACOMANDA L WHERE NOT EXISTS "
                         "(SELECT 1 FROM COMANDA C WHERE C.IDCOMANDA = L.IDCOMANDA)"),
              0);
    // Nobody else is left attached with a transaction under way.
    EXPECT_EQ(Scalar(tr, "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"), 0);
    tr.commit();
}

// Through an outage of its server the generator keeps trying, so the demo
// lives through it: stopped for longer than its first failed sendings take,
// it is still there when the server listens again, and sends again; every
// order it reported is stored once, and the outage is said once.
TEST(GeneratorOutage, KeepsSendingThroughAnOutageOfItsServer)
{
    testsupport::PrivateServer server;
    const std::string path = server.createDatabase("RESTAURANTE.FDB", testsupport::Schema::Business);
    {
        auto d = server.connect(path);
        SmallRestaurant([&](const std::string &sql) {
            db::Transaction t(*d);
            db::Statement st(t);
            st.sql().add(sql);
            st.execute();
            t.commit();
        });
    }
    testsupport::TempDir dir;
    const std::string log = dir.file("generador.log");
    testsupport::ChildProcess child({ZEL_GENERATOR, "--database", server.address(path), "--rate", "600", "--changes",
                                     "0", "--timestamps"},
                                    {{"ISC_PASSWORD", server.password()}}, log);
    auto reportedAtLeast = [&](std::size_t n) {
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (ReportedOrders(child.output()).size() < n && !child.poll() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(20ms);
        return ReportedOrders(child.output()).size() >= n;
    };
    ASSERT_TRUE(reportedAtLeast(3)) << child.output();

    server.stop();
    std::this_thread::sleep_for(3s);  // many sendings' worth at 10 a second
    EXPECT_FALSE(child.poll()) << "the generator gave up:\n" << child.output();
    const std::size_t before = ReportedOrders(child.output()).size();
    server.start();
    EXPECT_TRUE(reportedAtLeast(before + 3)) << "no orders after the server came back:\n" << child.output();
    EXPECT_EQ(child.stop(15s), 0) << child.output();

    const std::string out = child.output();
    std::size_t said = 0;
    for (auto at = out.find("Sin conexión"); at != std::string::npos; at = out.find("Sin conexión", at + 1)) ++said;
    EXPECT_EQ(said, 1u) << out;
    auto d = server.connect(path);
    EXPECT_EQ(StoredOrders(*d), ReportedOrders(out)) << "every committed order reported, none twice";
}

// The password never goes on the command line, where every local user reads it.
TEST(GeneratorOptions, ThePasswordComesOnlyFromTheEnvironment)
{
    testsupport::TempDir dir;
    ASSERT_EQ(testsupport::runProgram({ZEL_GENERATOR, "--help"}, {}, dir.file("help.log")), 0);
    std::ifstream help(dir.file("help.log"));
    const std::string text((std::istreambuf_iterator<char>(help)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ISC_PASSWORD"), std::string::npos) << text;
    EXPECT_EQ(text.find("--password"), std::string::npos) << text;

    EXPECT_EQ(testsupport::runProgram({ZEL_GENERATOR, "--database", dir.file("x.fdb"), "--password", "secreta"}, {},
                                      dir.file("refused.log")),
              2);
    std::ifstream refused(dir.file("refused.log"));
    const std::string why((std::istreambuf_iterator<char>(refused)), std::istreambuf_iterator<char>());
    EXPECT_NE(why.find("ISC_PASSWORD"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.fdb")));
}

}  // namespace
