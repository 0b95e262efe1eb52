// A command keeps the prepared statements of the texts it ran: switching back
// to a text binds only, results and parameters stay right, and the kept
// statements never stand in the way of DDL nor outlive the command.
#include "LocalDb.h"

#include "db/Error.h"
#include "db/Query.h"
#include "db/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace db;
using dbtest::engineStatements;

namespace {

class KeptStatementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.exec("CREATE TABLE ART (COD VARCHAR(10) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), PRECIO INTEGER)");
        t.exec("CREATE TABLE FAM (FAM VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(40))");
        t.exec("CREATE TABLE TEMPORAL (ID INTEGER)");
    }

    static void setSql(Command &c, const std::string &text)
    {
        c.close();
        c.sql().clear();
        c.sql().add(text);
    }

    dbtest::LocalDb t;
};

const std::string insertArt = "INSERT INTO ART (COD, NOMBRE, PRECIO) VALUES (:COD, :NOMBRE, :PRECIO)";
const std::string updateArt = "UPDATE ART SET PRECIO = PRECIO + :MAS WHERE COD = :COD";
const std::string insertFam = "INSERT INTO FAM (FAM, DESCRIPCION) VALUES (:FAM, :DESCRIPCION)";

}  // namespace

// One statement object alternating three writes, as a writer of rows with
// extras does: every run binds its own values, and the engine prepares each
// text once.
TEST_F(KeptStatementsTest, AlternatingTextsBindTheirOwnValuesAndPrepareOnce)
{
    const int before = engineStatements(t.db());
    Statement s(t.tr());
    for (int i = 0; i < 5; ++i) {
        const std::string cod = "A" + std::to_string(i);
        setSql(s, insertArt);
        s.param("COD").setString(cod);
        s.param("NOMBRE").setString("Art " + cod);
        s.param("PRECIO").setInteger(10 * i);
        s.execute();
        setSql(s, updateArt);
        s.param("MAS").setInteger(i);
        s.param("COD").setString(cod);
        s.execute();
        EXPECT_EQ(s.rowsAffected(), 1);
        setSql(s, insertFam);
        s.param("FAM").setString("F" + std::to_string(i));  // DESCRIPCION left unset: NULL
        s.execute();
        EXPECT_EQ(s.preparedCount(), 3u);
    }
    EXPECT_EQ(engineStatements(t.db()) - before, 3);

    Query q(t.tr());
    q.sql().add("SELECT COD, NOMBRE, PRECIO FROM ART ORDER BY COD");
    q.open();
    ASSERT_EQ(q.recordCount(), 5);
    for (int i = 0; i < 5; ++i, q.next()) {
        EXPECT_EQ(q.field("COD").asString(), "A" + std::to_string(i));
        EXPECT_EQ(q.field("NOMBRE").asString(), "Art A" + std::to_string(i));
        EXPECT_EQ(q.field("PRECIO").asInteger(), 11 * i);
    }
    setSql(q, "SELECT FAM, DESCRIPCION FROM FAM ORDER BY FAM");
    q.open();
    ASSERT_EQ(q.recordCount(), 5);
    for (; !q.eof(); q.next())
        EXPECT_TRUE(q.field("DESCRIPCION").isNull()) << q.field("FAM").asString();
}

// Setting a text again, whether it is the current one or a kept one, gives
// its parameters back as NULL, as a new text does.
TEST_F(KeptStatementsTest, SettingATextAgainForgetsItsValues)
{
    t.exec("INSERT INTO ART (COD, NOMBRE, PRECIO) VALUES ('A', 'uno', 1)");
    const std::string porCodigo = "SELECT COUNT(*) AS N FROM ART WHERE COD = :COD OR :COD IS NULL";
    Query q(t.tr());
    for (const bool otroEntreMedias : {false, true}) {
        SCOPED_TRACE(otroEntreMedias ? "a kept text" : "the current text");
        setSql(q, porCodigo);
        q.param("COD").setString("NADA");
        q.open();
        EXPECT_EQ(q.field("N").asInteger(), 0);
        if (otroEntreMedias) {
            setSql(q, "SELECT NOMBRE FROM ART WHERE COD = :COD");
            q.param("COD").setString("A");
            q.open();
            EXPECT_EQ(q.field("NOMBRE").asString(), "uno");
        }
        setSql(q, porCodigo);
        EXPECT_TRUE(q.prepared());
        EXPECT_TRUE(q.param("COD").value().isNull());
        q.open();
        EXPECT_EQ(q.field("N").asInteger(), 1);
    }
}

// A query switching between texts of different columns reads each result
// with its own columns, and navigates it from its first row.
TEST_F(KeptStatementsTest, EachTextKeepsItsOwnColumns)
{
    t.exec("INSERT INTO ART (COD, NOMBRE, PRECIO) VALUES ('A', 'uno', 1)");
    t.exec("INSERT INTO ART (COD, NOMBRE, PRECIO) VALUES ('B', 'dos', 2)");
    t.exec("INSERT INTO FAM (FAM, DESCRIPCION) VALUES ('F', 'familia')");
    struct Caso {
        std::string sql;
        std::vector<std::string> columnas;
        int filas;
    };
    const std::vector<Caso> casos = {
        {"SELECT COD, NOMBRE, PRECIO FROM ART ORDER BY COD", {"COD", "NOMBRE", "PRECIO"}, 2},
        {"SELECT DESCRIPCION, FAM FROM FAM", {"DESCRIPCION", "FAM"}, 1},
        {"SELECT A.COD, F.FAM AS COD FROM ART A, FAM F WHERE A.COD = 'Z'", {"COD", "COD1"}, 0},
    };
    Query q(t.tr());
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.sql);
            setSql(q, c.sql);
            q.open();
            EXPECT_EQ(q.fieldNames(), c.columnas);
            EXPECT_EQ(q.recordCount(), c.filas);
            EXPECT_EQ(q.eof(), c.filas == 0);
            EXPECT_EQ(q.recNo(), c.filas == 0 ? 0 : 1);
        }
    }
    EXPECT_EQ(q.preparedCount(), casos.size());
}

// Past the bound, the text used longest ago gives its statement up.
TEST_F(KeptStatementsTest, TheLeastRecentlyUsedTextIsDroppedFirst)
{
    const std::size_t textos = Command::keptStatements + 3;
    Query q(t.tr());
    auto texto = [](std::size_t i) { return "SELECT " + std::to_string(i) + " AS N FROM RDB$DATABASE"; };
    for (std::size_t i = 0; i < textos; ++i) {
        setSql(q, texto(i));
        q.open();
        EXPECT_EQ(q.field("N").asInteger(), static_cast<int>(i));
    }
    EXPECT_EQ(q.preparedCount(), Command::keptStatements + 1);
    setSql(q, texto(textos - 2));  // recent: kept
    EXPECT_TRUE(q.prepared());
    setSql(q, texto(0));  // oldest: dropped, prepared again
    EXPECT_FALSE(q.prepared());
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 0);
    EXPECT_EQ(q.preparedCount(), Command::keptStatements + 1);
}

// DDL on a table that kept statements name: through another command and
// through a script, on the same connection. Afterwards the commands prepare
// their texts again and go on.
TEST_F(KeptStatementsTest, DdlIsNotBlockedByKeptStatements)
{
    struct Caso {
        const char *nombre;
        bool script;
    };
    for (const Caso caso : {Caso{"statement", false}, Caso{"script", true}}) {
        SCOPED_TRACE(caso.nombre);
        Statement s(t.tr());
        Query q(t.tr());
        setSql(s, "INSERT INTO TEMPORAL (ID) VALUES (:ID)");
        s.param("ID").setInteger(1);
        s.execute();
        setSql(q, "SELECT COUNT(*) FROM TEMPORAL WHERE ID = 1");
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
        setSql(s, insertFam);  // the insert into TEMPORAL is now kept
        s.param("FAM").setString(caso.nombre);
        s.execute();
        setSql(q, "SELECT COUNT(*) FROM FAM");
        q.open();
        t.tr().commit();
        ASSERT_GE(s.preparedCount() + q.preparedCount(), 4u);

        if (caso.script) {
            Script sc(t.tr());
            EXPECT_NO_THROW(sc.run("DROP TABLE TEMPORAL;\nCREATE TABLE TEMPORAL (ID INTEGER, OTRO INTEGER);\n"));
        } else {
            EXPECT_NO_THROW(t.exec("DROP TABLE TEMPORAL"));
            EXPECT_NO_THROW(t.exec("CREATE TABLE TEMPORAL (ID INTEGER, OTRO INTEGER)"));
        }
        EXPECT_EQ(s.preparedCount() + q.preparedCount(), 0u);

        setSql(s, "INSERT INTO TEMPORAL (ID) VALUES (:ID)");
        s.param("ID").setInteger(2);
        s.execute();
        setSql(q, "SELECT * FROM TEMPORAL");
        q.open();
        EXPECT_EQ(q.fieldNames(), (std::vector<std::string>{"ID", "OTRO"}));
        EXPECT_EQ(q.recordCount(), 1);
        t.tr().commit();
    }
}

// The engine's statements go with unprepare, with the command, and with a
// move to another database; a move to another transaction of the same
// database keeps them, and each run sees its own transaction.
TEST_F(KeptStatementsTest, KeptStatementsGoWithTheCommandOrItsDatabase)
{
    const int base = engineStatements(t.db());
    auto preparar = [](Query &q) {
        for (const char *sql : {"SELECT COUNT(*) FROM ART", "SELECT COUNT(*) FROM FAM", "SELECT COUNT(*) FROM ART"}) {
            q.close();
            q.sql().clear();
            q.sql().add(sql);
            q.open();
        }
    };
    {
        Query q(t.tr());
        preparar(q);
        EXPECT_EQ(engineStatements(t.db()) - base, 2);
        q.unprepare();
        EXPECT_EQ(q.preparedCount(), 0u);
        EXPECT_EQ(engineStatements(t.db()) - base, 0);
        preparar(q);
        EXPECT_EQ(engineStatements(t.db()) - base, 2);
    }
    EXPECT_EQ(engineStatements(t.db()) - base, 0);

    Query q(t.tr());
    preparar(q);
    Transaction otra(t.db());
    {
        Statement ins(otra);
        ins.sql().add("INSERT INTO ART (COD) VALUES ('OTRA')");
        ins.execute();
    }
    q.setTransaction(otra);
    EXPECT_EQ(q.preparedCount(), 2u);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);  // the other transaction's own row
    otra.rollback();

    auto segunda = t.connectAgain();
    const int baseSegunda = engineStatements(*segunda);
    Transaction trSegunda(*segunda);
    q.setTransaction(trSegunda);
    EXPECT_EQ(engineStatements(t.db()) - base, 0);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    EXPECT_EQ(engineStatements(*segunda) - baseSegunda, 1);
    q.setTransaction(t.tr());
    EXPECT_EQ(engineStatements(*segunda) - baseSegunda, 0);
}

// A connection that goes away takes its commands' statements: they prepare
// again on the next connection, and a command outliving its Database object
// is destroyed quietly.
TEST_F(KeptStatementsTest, ReconnectingPreparesAgain)
{
    auto d = t.connectAgain();
    auto tr = std::make_unique<Transaction>(*d);
    auto q = std::make_unique<Query>(*tr);
    setSql(*q, "SELECT COUNT(*) FROM ART");
    q->open();
    setSql(*q, "SELECT COUNT(*) FROM FAM");
    q->open();
    EXPECT_EQ(q->preparedCount(), 2u);
    d->disconnect();
    EXPECT_EQ(q->preparedCount(), 0u);
    d->connect();
    setSql(*q, "SELECT COUNT(*) FROM ART");
    EXPECT_FALSE(q->prepared());
    q->open();
    EXPECT_EQ(q->field(0).asInteger(), 0);
    tr->commit();
    d.reset();
    q.reset();
}
