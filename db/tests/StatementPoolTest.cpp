// A connection that keeps the freed statements of its commands: the next
// command that runs the same text prepares nothing and binds its own values;
// the kept statements are bounded, and DDL, stopping and disconnecting free
// them. Statements of a connection that does not keep any go with their
// command (KeptStatementsTest).
#include "LocalDb.h"

#include "db/Contadores.h"
#include "db/Query.h"
#include "db/StatementPool.h"

#include <gtest/gtest.h>

#include <string>

using namespace db;
using dbtest::engineStatements;

namespace {

class StatementPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.exec("CREATE TABLE ART (COD VARCHAR(10) NOT NULL PRIMARY KEY, PRECIO INTEGER)");
        t.exec("CREATE TABLE TEMPORAL (ID INTEGER)");
        t.exec("INSERT INTO ART (COD, PRECIO) VALUES ('A', 1)");
        t.exec("INSERT INTO ART (COD, PRECIO) VALUES ('B', 2)");
    }
    void TearDown() override { keepFreedStatements(t.db(), 0); }

    // The first column of `sql` through a query that dies at once; -1 without a row.
    static int leer(Transaction &tr, const std::string &sql, const std::string &cod = "")
    {
        Query q(tr);
        q.sql().add(sql);
        if (!cod.empty())
            q.param("COD").setString(cod);
        q.open();
        return q.eof() ? -1 : q.field(0).asInteger();
    }
    static std::uint64_t preparadas() { return contadoresSentencias().preparadas; }

    dbtest::LocalDb t;
};

const std::string precio = "SELECT PRECIO FROM ART WHERE COD = :COD";

}  // namespace

TEST_F(StatementPoolTest, TheNextCommandWithTheSameTextPreparesNothingAndBindsItsOwnValues)
{
    struct Caso {
        const char *nombre;
        std::size_t guardadas;
        std::uint64_t preparaciones;  // for the three reads
    };
    for (const Caso c : {Caso{"kept", 4, 1}, Caso{"not kept", 0, 3}}) {
        SCOPED_TRACE(c.nombre);
        keepFreedStatements(t.db(), c.guardadas);
        const std::uint64_t antes = preparadas();
        EXPECT_EQ(leer(t.tr(), precio, "A"), 1);
        EXPECT_EQ(leer(t.tr(), precio, "B"), 2);
        EXPECT_EQ(leer(t.tr(), precio, "Z"), -1);
        EXPECT_EQ(preparadas() - antes, c.preparaciones);
    }
}

TEST_F(StatementPoolTest, TheLeastRecentlyFreedStatementsGoFirst)
{
    keepFreedStatements(t.db(), 2);
    const std::string textos[] = {"SELECT COUNT(*) FROM ART", "SELECT COUNT(*) FROM TEMPORAL",
                                  "SELECT MAX(PRECIO) FROM ART"};
    for (const std::string &sql : textos)
        leer(t.tr(), sql);
    const std::uint64_t antes = preparadas();
    EXPECT_EQ(leer(t.tr(), textos[2]), 2);
    EXPECT_EQ(leer(t.tr(), textos[1]), 0);
    EXPECT_EQ(preparadas() - antes, 0u);
    EXPECT_EQ(leer(t.tr(), textos[0]), 2);  // dropped when the third was kept
    EXPECT_EQ(preparadas() - antes, 1u);
}

TEST_F(StatementPoolTest, DdlStoppingAndDisconnectingFreeTheKeptStatements)
{
    keepFreedStatements(t.db(), 8);
    const int base = engineStatements(t.db());  // the counting query is kept from here on
    leer(t.tr(), "SELECT COUNT(*) FROM TEMPORAL");
    EXPECT_EQ(engineStatements(t.db()) - base, 1);
    EXPECT_NO_THROW(t.exec("DROP TABLE TEMPORAL"));
    EXPECT_EQ(engineStatements(t.db()) - base, 0);

    leer(t.tr(), "SELECT COUNT(*) FROM ART");
    EXPECT_EQ(engineStatements(t.db()) - base, 1);
    keepFreedStatements(t.db(), 0);
    EXPECT_EQ(engineStatements(t.db()) - base, 0);

    auto d = t.connectAgain();
    keepFreedStatements(*d, 8);
    {
        Transaction tr(*d);
        EXPECT_EQ(leer(tr, precio, "A"), 1);
        tr.commit();
    }
    d->disconnect();
    d->connect();
    const std::uint64_t antes = preparadas();
    {
        Transaction tr(*d);
        EXPECT_EQ(leer(tr, precio, "B"), 2);  // prepared on the new connection
        tr.commit();
    }
    EXPECT_EQ(preparadas() - antes, 1u);
    d.reset();
}

TEST_F(StatementPoolTest, AScopeKeepsStatementsForItsOperationAndGivesBackTheKeepingThereWas)
{
    struct Caso {
        const char *nombre;
        std::size_t antes;                   // kept by the connection before the scope
        std::uint64_t preparacionesDespues;  // for two reads after the scope
        int guardadasDespues;                // statements the engine still holds
    };
    for (const Caso c : {Caso{"none kept before", 0, 2, 0}, Caso{"more kept before", 8, 0, 1}}) {
        SCOPED_TRACE(c.nombre);
        keepFreedStatements(t.db(), c.antes);
        const int base = engineStatements(t.db());
        {
            KeptStatementsScope alcance(t.db(), 4);
            const std::uint64_t antes = preparadas();
            EXPECT_EQ(leer(t.tr(), precio, "A"), 1);
            EXPECT_EQ(leer(t.tr(), precio, "B"), 2);
            EXPECT_EQ(preparadas() - antes, 1u);
        }
        EXPECT_EQ(engineStatements(t.db()) - base, c.guardadasDespues);
        const std::uint64_t antes = preparadas();
        EXPECT_EQ(leer(t.tr(), precio, "A"), 1);
        EXPECT_EQ(leer(t.tr(), precio, "B"), 2);
        EXPECT_EQ(preparadas() - antes, c.preparacionesDespues);
        keepFreedStatements(t.db(), 0);
    }
}
