/*
 * Runs SQL through the Query and Statement commands and checks what comes back: parameters, typed
 * values, navigation, sorting in memory, blobs, counts of changed rows and lock conflicts. The
 * fixture's tests work on a new local database whose table ART is committed before the test body
 * starts, while rows written by its insert helper stay in the fixture's open transaction until a
 * test ends it. The round trip tests use a counting server instead: they read its counter before
 * and after the work and compare the difference with the cost they expect. There the first two run
 * each statement once before counting, so that preparing it and starting its transaction stay out
 * of the figure.
 */
#include "CutServer.h"
#include "LocalDb.h"

#include "db/EngineProbe.h"
#include "db/Error.h"
#include "db/Query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace db;

namespace {

// GoogleTest builds a new fixture object for each test, so t, and with it the database folder, is
// never shared and no test can rely on rows that another one wrote.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // t.exec commits, which the engine needs before later statements can use the new table.
        // Only COD is required, so a test may insert just the columns it looks at and find the
        // others NULL.
        t.exec("CREATE TABLE ART (COD VARCHAR(10) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), PRECIO NUMERIC(15,2), "
               "STOCK INTEGER, GRANDE BIGINT, CORTO SMALLINT, ACTIVO BOOLEAN, ALTA TIMESTAMP, DIA DATE, HORA TIME, "
               "FIJO CHAR(4), NOTAS BLOB SUB_TYPE TEXT, FOTO BLOB SUB_TYPE BINARY, PESO DOUBLE PRECISION)");
    }
    // Adds a row in the fixture's transaction and leaves it uncommitted. Queries on t.tr() see it
    // at once; a second connection sees it only after t.tr().commit(), and a rollback takes it
    // away.
    void insert(const std::string &cod, const std::string &nombre, double precio)
    {
        Statement s(t.tr());
        s.sql().add("INSERT INTO ART (COD, NOMBRE, PRECIO) VALUES (:COD, :NOMBRE, :PRECIO)");
        s.param("COD").setString(cod);
        s.param("NOMBRE").setString(nombre);
        s.param("PRECIO").setFloat(precio);
        s.execute();
    }
    dbtest::LocalDb t;
};

}  // namespace

TEST_F(QueryTest, ParameterNamesIgnoreCaseAndRepeatAndQuotedText)
{
    insert("A", "uno", 1);
    t.tr().commit();
    Query q(t.tr());
    // The colons here must not start a parameter: one stands in a string literal, the others in
    // quoted identifiers. The next two lines add a line comment and a block comment with the same
    // trap.
    q.sql().add("SELECT COD, ':NOMBRE' AS LIT, \":X\" AS Q FROM (SELECT COD, NOMBRE AS \":X\" FROM ART)");
    q.sql().add("WHERE COD = :cod -- :comentario");
    q.sql().add("/* :otro */ OR COD = :Cod OR COD = :COD");
    // The three spellings :cod, :Cod and :COD count as one parameter, listed once under the
    // spelling met first. Setting it once therefore fills all three places.
    EXPECT_EQ(q.paramNames(), std::vector<std::string>{"cod"});
    EXPECT_EQ(q.preparedText().find(":comentario") != std::string::npos, true);
    q.param("COD").setString("A");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("lit").asString(), ":NOMBRE");
    EXPECT_EQ(q.field("q").asString(), "uno");
    // NOMBRE follows a colon only inside the literal, so it is no parameter, and asking for an
    // unknown parameter throws instead of creating one.
    EXPECT_THROW(q.param("NOMBRE"), Error);
    EXPECT_TRUE(q.hasParam("cOd"));
}

TEST_F(QueryTest, UnsetParametersAreNull)
{
    Statement s(t.tr());
    s.sql().add("INSERT INTO ART (COD, NOMBRE, STOCK) VALUES (:COD, :NOMBRE, :STOCK)");
    s.param("COD").setString("N");
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 1);
    Query q(t.tr());
    // The condition on :NADA makes the unset parameter decide the result: as NULL it lets the row
    // through, with any value it hides it.
    q.sql().add("SELECT NOMBRE, STOCK, PRECIO FROM ART WHERE COD = :COD AND :NADA IS NULL");
    q.param("COD").setString("N");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.field("NOMBRE").isNull());
    EXPECT_TRUE(q.field("STOCK").isNull());
    // The typed readers turn NULL into 0 and an empty string, so only isNull() tells a NULL from a
    // real zero or empty text.
    EXPECT_EQ(q.field("STOCK").asInteger(), 0);
    EXPECT_EQ(q.field("NOMBRE").asString(), "");
    // A value set and cleared is NULL again.
    q.close();
    // COD is not set again here: values outlive close() and serve the next open() as long as the
    // text stays the same. Thus only NADA changes the outcome, no row with 1 and one row again
    // once cleared.
    q.param("NADA").setInteger(1);
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    q.param("NADA").clear();
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(QueryTest, ChangingTheSqlForgetsOldValues)
{
    insert("A", "uno", 1);
    Query q(t.tr());
    q.sql().add("SELECT COUNT(*) AS N FROM ART WHERE COD = :COD");
    q.param("COD").setString("A");
    q.open();
    EXPECT_EQ(q.field("N").asInteger(), 1);
    q.close();
    q.sql().clear();
    q.sql().add("SELECT COUNT(*) AS N FROM ART WHERE COD = :COD OR :COD IS NULL");
    // This command has never run the new text, so there is no kept statement for it and it counts
    // as unprepared until open() prepares it.
    EXPECT_FALSE(q.prepared());
    q.open();  // COD was not set for this text: NULL
    EXPECT_EQ(q.field("N").asInteger(), 1);
}

TEST_F(QueryTest, TypesComeBackAsDocumented)
{
    const DateTime when = DateTime::fromParts(2024, 3, 9, 13, 45, 30, 125);
    Statement s(t.tr());
    s.sql().add("INSERT INTO ART (COD, PRECIO, STOCK, GRANDE, CORTO, ACTIVO, ALTA, DIA, HORA, FIJO, PESO)");
    // :ALTA stands three times, so one value fills a TIMESTAMP, a DATE and a TIME column, each
    // keeping only the part its type can hold.
    s.sql().add("VALUES ('T', :PRECIO, :STOCK, :GRANDE, :CORTO, :ACTIVO, :ALTA, :ALTA, :ALTA, :FIJO, :PESO)");
    s.param("PRECIO").setString("12.35");  // text into NUMERIC: the engine converts
    s.param("STOCK").setFloat(7.0);
    // This is 2^53 + 1, which a double cannot hold. Had the value passed through one on its way in
    // or out, it would come back as 9007199254740992.
    s.param("GRANDE").setInt64(9007199254740993);
    s.param("CORTO").setString("-3");
    s.param("ACTIVO").setInteger(1);
    s.param("ALTA").setDateTime(when);
    s.param("FIJO").setString("añ");
    s.param("PESO").setFloat(0.1);
    s.execute();

    Query q(t.tr());
    q.sql().add("SELECT * FROM ART");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // A NUMERIC column arrives as a double, hence the tolerant comparison on the next line. The
    // exact checks further down fix the other mappings: SMALLINT gives a plain integer and so does
    // BOOLEAN, with 1 for true.
    EXPECT_EQ(q.field("PRECIO").value().type(), Value::Type::Double);
    EXPECT_DOUBLE_EQ(q.field("PRECIO").asFloat(), 12.35);
    EXPECT_EQ(q.field("STOCK").value(), Value(7));
    EXPECT_EQ(q.field("GRANDE").value(), Value(std::int64_t{9007199254740993}));
    EXPECT_EQ(q.field("CORTO").value(), Value(-3));
    EXPECT_EQ(q.field("ACTIVO").value(), Value(1));
    EXPECT_EQ(q.field("ALTA").asDateTime(), when);
    EXPECT_EQ(q.field("DIA").asDateTime(), when.date());
    // A TIME has no date of its own, so it reads back on the day 1899-12-30 with the clock part of
    // ALTA, milliseconds included.
    EXPECT_EQ(q.field("HORA").asDateTime().toIso(), "1899-12-30 13:45:30.125");
    // CHAR(4) in UTF8 keeps its padding to four characters, as the engine pads it.
    EXPECT_EQ(q.field("FIJO").asString(), "añ  ");
    EXPECT_EQ(q.field("PESO").asFloat(), 0.1);
}

TEST_F(QueryTest, DateTimeRoundTripKeepsTenthsOfMilliseconds)
{
    // The clock part is 13:05:07.1234, with one digit more than milliseconds can show. The engine
    // stores times in ten-thousandths of a second, so that fourth digit has to survive.
    const DateTime when(45123.0 + (13 * 3600 + 5 * 60 + 7.1234) / 86400.0);
    Statement s(t.tr());
    s.sql().add("INSERT INTO ART (COD, ALTA) VALUES ('D', :ALTA)");
    s.param("ALTA").setDateTime(when);
    s.execute();
    Statement r(t.tr());
    r.sql().add("SELECT ALTA, EXTRACT(MILLISECOND FROM ALTA) AS MS, CAST(ALTA AS VARCHAR(30)) AS TXT FROM ART");
    r.execute();
    // The tolerance of 1e-9 days is about 86 microseconds, a little less than one stored unit of
    // 100 microseconds, so an error of a single unit already fails.
    EXPECT_NEAR(r.field("ALTA").asDateTime().days(), when.days(), 1e-9);
    EXPECT_DOUBLE_EQ(r.field("MS").asFloat(), 123.4);
    // The engine's text has four decimals and 24 characters in all. The expected text takes the
    // first 23 from toIso(), which end in .123, and adds the missing 4.
    EXPECT_EQ(r.field("TXT").asString().substr(0, 24), when.toIso().substr(0, 23) + "4");
}

TEST_F(QueryTest, NavigationLikeADataSet)
{
    for (const char *c : {"A", "B", "C"})
        insert(c, c, 1);
    Query q(t.tr());
    q.sql().add("SELECT COD FROM ART ORDER BY COD");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    std::string seen;
    while (!q.eof()) {
        seen += q.field("COD").asString();
        q.next();
    }
    EXPECT_EQ(seen, "ABC");
    EXPECT_EQ(q.field("COD").asString(), "C");  // next() at the last row stays there
    // After the loop eof() is true while the current row is still C, the third. prior() therefore
    // goes to B, not back to C, and clears eof().
    q.prior();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field("cod").asString(), "B");
    q.prior();
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    // last() reports eof() at once, although it stands on a real row that can be read.
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 3);
    const auto mark = q.bookmark();
    q.first();
    // From row 1 of 3 a move by 5 stops at row 3 with eof() set. The position is not counted
    // beyond the end, so moving back by one gives B.
    q.moveBy(5);
    EXPECT_TRUE(q.eof());
    q.moveBy(-1);
    EXPECT_EQ(q.field("COD").asString(), "B");
    q.gotoBookmark(mark);
    EXPECT_EQ(q.field("COD").asString(), "C");
    EXPECT_TRUE(q.locate("COD", {Value("B")}));
    EXPECT_EQ(q.recNo(), 2);
    // A failed locate leaves the current row where it was, so the position found by the call
    // before is still 2.
    EXPECT_FALSE(q.locate("COD", {Value("b")}));  // exact
    EXPECT_EQ(q.recNo(), 2);
    q.close();
    EXPECT_EQ(q.recordCount(), 0);
    // A closed query has no fields and throws. An open one with an empty result still has them and
    // reads them as NULL.
    EXPECT_THROW(q.field("COD"), Error);
}

TEST_F(QueryTest, EmptyAndOneRowResults)
{
    Query q(t.tr());
    q.sql().add("SELECT COD, STOCK FROM ART");
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.bof());
    // Rows are numbered from 1, and 0 means there is no current row. An empty result is at its
    // beginning and its end at the same time.
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(q.field("STOCK").isNull());  // reads as NULL, as a data set's fields
    EXPECT_EQ(q.field("STOCK").asInteger(), 0);
    // Moving and searching in an empty result must do nothing and not throw.
    q.next();
    q.last();
    EXPECT_FALSE(q.locate("COD", {Value("X")}));
    EXPECT_EQ(q.fieldNames(), (std::vector<std::string>{"COD", "STOCK"}));

    insert("A", "uno", 1);
    // Opening a query that is already open runs it again. The new row shows up without a commit
    // because both commands share t.tr().
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_FALSE(q.eof());
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field("COD").asString(), "A");
    q.prior();
    EXPECT_TRUE(q.bof());
}

TEST_F(QueryTest, LocateOnSeveralKeysConvertsLikeAVariant)
{
    t.exec("CREATE TABLE L (A INTEGER, B VARCHAR(5), C INTEGER)");
    t.exec("INSERT INTO L VALUES (1, 'x', 10)");
    t.exec("INSERT INTO L VALUES (2, 'x', 20)");
    t.exec("INSERT INTO L VALUES (2, 'y', 30)");
    Query q(t.tr());
    q.sql().add("SELECT * FROM L ORDER BY C");
    q.open();
    // Both keys must match in the same row. A = 2 alone would stop at the row with C = 20; with B
    // = 'y' the search goes on to 30. The text "2" is compared with the INTEGER column by its
    // value.
    EXPECT_TRUE(q.locate("A;B", {Value("2"), Value("y")}));
    EXPECT_EQ(q.field("C").asInteger(), 30);
    // Column names may come in any order and case, with blanks around the semicolon, and each
    // value goes with the name at its position.
    EXPECT_TRUE(q.locate("b; a", {Value("x"), Value(std::int64_t{2})}));
    EXPECT_EQ(q.field("C").asInteger(), 20);
    // A text that is no number simply matches no row of an INTEGER column, whereas an unknown
    // column name, as on the next line, is an error.
    EXPECT_FALSE(q.locate("A", {Value("dos")}));
    EXPECT_THROW(q.locate("A;Z", {Value(1), Value(2)}), Error);
}

// Rows ordered in memory come in the order the engine's ORDER BY gives them:
// NULLs first, blanks at the end of a text not counting, control characters
// before the blank, bytes beyond ASCII after it, numbers and times by value.
// ID breaks every tie, so both orders are total.
TEST_F(QueryTest, SortedRowsFollowTheEnginesOrder)
{
    t.exec("CREATE TABLE ORD (ID INTEGER NOT NULL, TXT VARCHAR(10), NUM DOUBLE PRECISION, ENT BIGINT, DIA TIMESTAMP)");
    const char *filas[] = {
        "(1, 'b', 2.5, 7, '2026-01-02 10:00')",       "(2, 'a ', -1, NULL, '2025-12-31 23:59')",
        "(3, NULL, NULL, -3, NULL)",                   "(4, 'a', 10, 7, '2026-01-02 09:00')",
        "(5, 'a' || ASCII_CHAR(9), 2.25, 0, NULL)",   "(6, 'ñ', -1, 100000000000, '2026-01-02 10:00')",
        "(7, '', 0, -3, '2024-06-01 00:00')",          "(8, 'B', 1E10, 7, '2026-01-02 10:00')",
        "(9, 'z', NULL, NULL, '2025-12-31 23:59')",   "(10, 'ab', 2.5, 0, '2024-06-01 00:00')",
    };
    for (const char *f : filas)
        t.exec(std::string("INSERT INTO ORD (ID, TXT, NUM, ENT, DIA) VALUES ") + f);

    // Reads the whole result from its first row as a list of IDs, which is enough to compare two
    // orders because ID is unique.
    auto ids = [](Query &q) {
        std::vector<int> v;
        for (q.first(); !q.eof(); q.next())
            v.push_back(q.field("ID").asInteger());
        return v;
    };
    // sortRows counts columns from 0 and ORDER BY from 1, so {1, 0} pairs with "2, 1". With TXT
    // first, row 3 leads with its NULL; among the texts starting with a, row 5 comes first because
    // a tab sorts before the blank, then 2 and 4, equal but for a trailing blank and so ordered by
    // ID, then 10 with 'ab'.
    const std::vector<std::pair<std::vector<int>, std::string>> casos = {
        {{1, 0}, "2, 1"}, {{2, 0}, "3, 1"}, {{3, 0}, "4, 1"}, {{4, 0}, "5, 1"}, {{3, 2, 1, 0}, "4, 3, 2, 1"},
    };
    for (const auto &[columnas, orderBy] : casos) {
        Query motor(t.tr());
        motor.sql().add("SELECT ID, TXT, NUM, ENT, DIA FROM ORD ORDER BY " + orderBy);
        motor.open();
        Query memoria(t.tr());
        // Starting from descending IDs makes sure the ties are really put in order by the sort,
        // not left in an order that happened to fit.
        memoria.sql().add("SELECT ID, TXT, NUM, ENT, DIA FROM ORD ORDER BY ID DESC");
        memoria.open();
        // Leaving the first row beforehand shows that sortRows goes back to it.
        memoria.last();
        memoria.sortRows(columnas);
        EXPECT_EQ(memoria.recNo(), 1) << orderBy;
        EXPECT_EQ(ids(memoria), ids(motor)) << "ORDER BY " << orderBy;
    }

    Query q(t.tr());
    q.sql().add("SELECT ID FROM ORD");
    EXPECT_THROW(q.sortRows({0}), Error);  // not open
    q.open();
    // The query has one column, so 0 is the only valid position and 1 is out of range.
    EXPECT_THROW(q.sortRows({1}), Error);
}

TEST_F(QueryTest, DuplicateColumnNamesGetSuffixes)
{
    t.exec("CREATE TABLE P (ID INTEGER, IVA NUMERIC(5,2), IVA1 INTEGER)");
    t.exec("CREATE TABLE Q (ID INTEGER, IVA NUMERIC(5,2))");
    t.exec("INSERT INTO P VALUES (1, 21, 7)");
    t.exec("INSERT INTO Q VALUES (1, 10)");
    Query q(t.tr());
    // The result's columns are IVA, ID, IVA, IVA in turn. The second IVA becomes IVA1 and the
    // next, finding that taken, IVA2. The IVA1 of table P is not selected, so the name is free,
    // and the field iva1 reads Q's 10, not P's 7.
    q.sql().add("SELECT P.IVA, Q.*, Q.IVA AS iva FROM P JOIN Q ON Q.ID = P.ID");
    q.open();
    EXPECT_EQ(q.fieldNames(), (std::vector<std::string>{"IVA", "ID", "IVA1", "IVA2"}));
    EXPECT_DOUBLE_EQ(q.field("IVA").asFloat(), 21);
    EXPECT_DOUBLE_EQ(q.field("iva1").asFloat(), 10);
    // The suffix changes only the name used for lookup; the column still tells which table and
    // column it came from.
    EXPECT_EQ(q.columns()[2].origName, "IVA");
    EXPECT_EQ(q.columns()[2].relation, "Q");
    EXPECT_TRUE(q.hasField("Iva2"));
    EXPECT_FALSE(q.hasField("IVA3"));
}

TEST_F(QueryTest, BlobsAsTextAndBytes)
{
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "línea " + std::to_string(i) + "\n";  // well over one segment
    Bytes photo;
    // The cast keeps the low byte of i * 7, which runs through all 256 values, zero included, so
    // treating the photo as text ended by a zero would cut it short.
    for (int i = 0; i < 100000; ++i)
        photo.push_back(static_cast<std::uint8_t>(i * 7));
    Statement s(t.tr());
    s.sql().add("INSERT INTO ART (COD, NOTAS, FOTO) VALUES (:COD, :NOTAS, :FOTO)");
    s.param("COD").setString("B");
    s.param("NOTAS").setString(big);
    s.param("FOTO").setBlob(photo);
    s.execute();
    // The same statement runs again for a second row. FOTO has to be cleared because parameters
    // keep their values between runs. The empty NOTAS must be stored as an empty text, distinct
    // from NULL, as the checks below show.
    s.param("COD").setString("E");
    s.param("NOTAS").setString("");
    s.param("FOTO").clear();
    s.execute();

    Query q(t.tr());
    q.sql().add("SELECT COD, NOTAS, FOTO, CHAR_LENGTH(NOTAS) AS LEN FROM ART ORDER BY COD");
    q.open();
    EXPECT_EQ(q.field("NOTAS").value().type(), Value::Type::Text);
    EXPECT_EQ(q.field("NOTAS").asString(), big);
    // The text has 58890 bytes; with one two-byte letter in each of its 5000 lines that makes
    // 53890 characters, which is what CHAR_LENGTH counts.
    EXPECT_EQ(q.field("LEN").asInt64(), static_cast<std::int64_t>(big.size() - 5000));  // "í" is two bytes
    EXPECT_EQ(q.field("FOTO").value().type(), Value::Type::Blob);
    EXPECT_EQ(q.field("FOTO").asBlob(), photo);
    q.next();
    EXPECT_EQ(q.field("NOTAS").asString(), "");
    EXPECT_FALSE(q.field("NOTAS").isNull());
    EXPECT_TRUE(q.field("FOTO").isNull());

    // A text blob searched with a text parameter.
    Query f(t.tr());
    f.sql().add("SELECT COD FROM ART WHERE NOTAS LIKE :P");
    // LIKE is anchored at the start of the text. "línea 4999" stands at the very end of the blob
    // and does not match, while "línea 0" opens it and does.
    f.param("P").setString("línea 4999%");
    f.open();
    EXPECT_EQ(f.recordCount(), 0);
    f.param("P").setString("línea 0%");
    f.open();
    EXPECT_EQ(f.recordCount(), 1);
}

TEST_F(QueryTest, RowsAffectedAndExecSql)
{
    for (const char *c : {"A", "B", "C"})
        insert(c, c, 1);
    Statement s(t.tr());
    s.sql().add("UPDATE ART SET STOCK = :N WHERE COD <> :COD");
    s.param("N").setInteger(5);
    s.param("COD").setString("B");
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 2);
    // This value belongs to a text that is replaced before it runs. The new text has no parameters
    // and must not be disturbed by it.
    s.param("COD").setString("B");
    s.sql().clear();
    s.sql().add("DELETE FROM ART WHERE COD = 'Z'");
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 0);

    Query q(t.tr());
    q.sql().add("DELETE FROM ART WHERE STOCK = 5");
    q.execSql();
    // Only A and C were given STOCK 5. B still has NULL there, which equals nothing, so two rows
    // go.
    EXPECT_EQ(q.rowsAffected(), 2);
}

TEST_F(QueryTest, StatementOutputsOfSingletonSelectAndProcedure)
{
    // The body uses colons for its own variables. They have to reach the engine as written, since
    // t.exec sets no parameters.
    t.exec("CREATE PROCEDURE SUMA (A INTEGER, B INTEGER) RETURNS (TOTAL INTEGER, TEXTO VARCHAR(20)) AS "
           "DECLARE X INTEGER; BEGIN X = :A; TOTAL = :X + :B; TEXTO = 'total ' || :TOTAL; END");
    Statement s(t.tr());
    s.sql().add("EXECUTE PROCEDURE SUMA (:A, :B)");
    s.param("A").setInteger(2);
    s.param("b").setString("40");
    s.execute();
    ASSERT_TRUE(s.hasOutput());
    EXPECT_EQ(s.field("total").asInteger(), 42);
    EXPECT_EQ(s.field("TEXTO").asString(), "total 42");
    EXPECT_THROW(s.field("NADA"), Error);

    insert("A", "uno", 2.5);
    s.sql().clear();
    s.sql().add("SELECT NOMBRE, PRECIO FROM ART WHERE COD = :COD");
    s.param("COD").setString("A");
    s.execute();
    EXPECT_EQ(s.field("NOMBRE").asString(), "uno");
    EXPECT_DOUBLE_EQ(s.field("PRECIO").asFloat(), 2.5);
    s.param("COD").setString("no existe");
    s.execute();
    // A select that finds no row leaves its fields readable as NULL; the name and price of the
    // previous run must not linger. Only a name the result lacks throws.
    EXPECT_TRUE(s.field("NOMBRE").isNull());
}

TEST_F(QueryTest, ExecuteBlockBodyVariablesAreNotParameters)
{
    Statement s(t.tr());
    s.sql().add("EXECUTE BLOCK (N INTEGER = :N) RETURNS (R INTEGER) AS DECLARE X INTEGER; "
                "BEGIN X = :N * 2; R = :X; SUSPEND; END");
    // :N in the header is the one real parameter. The :N and :X after AS are variables of the
    // block and stay in the text for the engine.
    EXPECT_EQ(s.paramNames(), std::vector<std::string>{"N"});
    s.param("N").setInteger(21);
    s.execute();
    EXPECT_EQ(s.field("R").asInteger(), 42);
}

TEST_F(QueryTest, QueryStartsItsTransactionAndCommitsNothing)
{
    // No transaction is open yet, because t.exec committed the table's creation. Running a command
    // starts one when needed, and the caller has to end it.
    EXPECT_FALSE(t.tr().inTransaction());
    insert("A", "uno", 1);
    EXPECT_TRUE(t.tr().inTransaction());
    t.tr().rollback();
    Query q(t.tr());
    q.sql().add("SELECT COUNT(*) AS N FROM ART");
    q.open();
    EXPECT_TRUE(t.tr().inTransaction());
    // The insert had not committed by itself, so the rollback removed its row and the count is 0.
    EXPECT_EQ(q.field("N").asInteger(), 0);
}

TEST_F(QueryTest, ReadCommittedSeesOtherCommitsAndDoesNotWait)
{
    insert("A", "uno", 1);
    // The second connection can see and update the row only once it is committed.
    t.tr().commit();
    auto other = t.connectAgain();
    Transaction tr2(*other);
    Statement upd(tr2);
    upd.sql().add("UPDATE ART SET STOCK = 1 WHERE COD = 'A'");
    upd.execute();
    Statement mine(t.tr());
    mine.sql().add("UPDATE ART SET STOCK = 2 WHERE COD = 'A'");
    try {
        // The other transaction holds the row with an uncommitted change, and this update must
        // fail at once. If it waited, the test would hang, since tr2 commits further down on this
        // same thread.
        mine.execute();
        FAIL() << "expected a lock conflict";
    } catch (const Error &e) {
        // The error's main code is the general deadlock one; the more precise update conflict is
        // found among its further codes, so hasCode is needed to see it.
        EXPECT_EQ(e.code(), isc::deadlock) << e.what();
        EXPECT_TRUE(e.hasCode(isc::update_conflict)) << e.what();
        EXPECT_TRUE(e.updateConflict());
        EXPECT_FALSE(e.connectionLost());
    }
    tr2.commit();
    t.tr().rollback();
    Query q(t.tr());
    q.sql().add("SELECT STOCK FROM ART");
    q.open();
    EXPECT_EQ(q.field("STOCK").asInteger(), 1);
}

// On a slow link every round trip costs the client the link's delay. A
// select costs one: its rows come with its execution, and its cursor's close
// rides with the connection's next request; it changed no row.
// Each kind of select is prepared and run once first, then run again and again
// in the same transaction, counted.
TEST(QueryRoundTrips, ASelectRunAgainCostsOneRoundTrip)
{
    struct Select {
        const char *what;
        const char *sql;
        bool statement;  // run as a Statement (its first row only), else a Query (every row)
        int rows;        // what it finds
    };
    const Select rows[] = {
        {"a query that reads every row", "SELECT ID, V FROM FILA ORDER BY ID", false, 3},
        {"a query that finds nothing", "SELECT ID FROM FILA WHERE ID < 0", false, 0},
        {"a singleton select through a statement", "SELECT V FROM FILA WHERE ID = 2", true, 1},
        {"a select through a statement that finds nothing", "SELECT V FROM FILA WHERE ID = 9", true, 0},
    };
    dbtest::CutServer server;
    const std::unique_ptr<Database> d = server.connect();
    dbtest::MakeFila(*d, {{1, 10}, {2, 20}, {3, 30}});
    constexpr int kRuns = 4;
    for (const Select &row : rows) {
        SCOPED_TRACE(row.what);
        Transaction tr(*d);
        Query q(tr);
        Statement s(tr);
        // Text and parameters belong to the common base, so one reference prepares either kind.
        // Only the command that the row chooses is run.
        Command &c = row.statement ? static_cast<Command &>(s) : static_cast<Command &>(q);
        c.sql().add(row.sql);
        auto run = [&] {
            if (row.statement) {
                s.execute();
                // A select's count is 0 and is read inside the counted runs, so it must be known
                // without asking the server, or the total would exceed one trip per run.
                EXPECT_EQ(s.rowsAffected(), 0);
                if (row.rows > 0) {
                    EXPECT_FALSE(s.field("V").isNull());
                }
            } else {
                q.open();
                EXPECT_EQ(q.recordCount(), row.rows);
                EXPECT_EQ(q.rowsAffected(), 0);
            }
        };
        run();
        // Each counted run carries the close of the cursor before it, the first one that of the
        // uncounted run. The last cursor's close falls after the second reading, so four runs make
        // four trips.
        const int before = server.roundTrips();
        for (int i = 0; i < kRuns; ++i) run();
        EXPECT_EQ(server.roundTrips() - before, kRuns);
        tr.commit();
    }
}

// A write costs one round trip; the count of the rows it changed one more,
// asked of the server only when read (a kitchen's tap posts its events with
// writes whose count nobody reads). The count read is the last run's, also
// once the command has gone on to another text, and asked once.
TEST(QueryRoundTrips, AWritesCountCostsARoundTripOnlyWhenRead)
{
    struct Write {
        const char *what;
        bool statement;  // run as a Statement, else a Query (execSql)
        int reads;       // of its count, after each run
        int trips;       // each run's
    };
    const Write rows[] = {
        {"a statement whose count is not read", true, 0, 1},
        {"a statement whose count is read", true, 1, 2},
        {"a statement whose count is read twice", true, 2, 2},
        {"a query's execSql whose count is read", false, 1, 2},
        {"a query's execSql whose count is not read", false, 0, 1},
    };
    dbtest::CutServer server;
    const std::unique_ptr<Database> d = server.connect();
    dbtest::MakeFila(*d, {{1, 10}, {2, 20}, {3, 30}});
    constexpr int kRuns = 4;
    for (const Write &row : rows) {
        SCOPED_TRACE(row.what);
        Transaction tr(*d);
        Query q(tr);
        Statement s(tr);
        Command &c = row.statement ? static_cast<Command &>(s) : static_cast<Command &>(q);
        // ID >= 2 matches two of the three rows, so each run changes 2. The parameter is set again
        // before every run.
        c.sql().add("UPDATE FILA SET V = V + 1 WHERE ID >= :DESDE");
        auto run = [&] {
            c.param("DESDE").setInteger(2);
            if (row.statement)
                s.execute();
            else
                q.execSql();
            for (int i = 0; i < row.reads; ++i)
                EXPECT_EQ(c.rowsAffected(), 2);
        };
        run();
        const int before = server.roundTrips();
        for (int i = 0; i < kRuns; ++i) run();
        // With two reads a run costs 2 trips, one for the write and one for the first read, so
        // four runs make 8; the second read is answered from what is already known.
        EXPECT_EQ(server.roundTrips() - before, kRuns * row.trips);
        tr.rollback();
    }

    // The last run's count, its text gone on to another one (kept prepared).
    Transaction tr(*d);
    Statement s(tr);
    s.sql().add("UPDATE FILA SET V = V + 1");
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 3);
    s.sql().setText("UPDATE FILA SET V = V + 1 WHERE ID = 1");
    s.execute();
    s.sql().setText("UPDATE FILA SET V = V + 1");
    // The current text last changed 3 rows when it ran, but the latest run was the other text's,
    // with 1. The count follows the run, not the text now set.
    EXPECT_EQ(s.rowsAffected(), 1) << "the count of a statement that did not run last";
    s.execute();
    s.sql().setText("SELECT V FROM FILA WHERE ID = 1");
    EXPECT_EQ(s.rowsAffected(), 3) << "the count of the last run lost with its text";
    tr.rollback();
}

// A connection made again after an outage is handed over once its engine has
// answered the probe's question: on a slow link each round trip of that
// question keeps the kitchen waiting. Asked once on a connection, the
// question costs its transaction's start, itself (its row comes with its
// answer) and its transaction's end, on a new attachment as on one asked
// before, and the connection answers as before afterwards.
TEST(QueryRoundTrips, TheEnginesAnswerOnAConnectionCostsTheQuestionAndItsTransaction)
{
    constexpr int kQuestionAndItsTransaction = 3;
    dbtest::CutServer server;
    const std::unique_ptr<Database> d = server.connect();
    for (const char *what : {"a new attachment", "an attachment asked before"}) {
        SCOPED_TRACE(what);
        const int before = server.roundTrips();
        EXPECT_TRUE(EngineProbe::answersOn(*d, std::chrono::seconds(5)));
        const int trips = server.roundTrips() - before;
        std::printf("%s: %d round trips\n", what, trips);
        // This is an upper limit: an answer that needs fewer trips passes as well.
        EXPECT_LE(trips, kQuestionAndItsTransaction);
        // An ordinary transaction right after the question shows that it left nothing open on the
        // connection, and it makes the second pass start from an attachment already in use.
        Transaction tr(*d);
        Statement s(tr);
        s.sql().add("SELECT 1 AS UNO FROM RDB$DATABASE");
        s.execute();
        EXPECT_EQ(s.field("UNO").asInteger(), 1);
        tr.commit();
    }
    // A connection lost answers nothing.
    d->abandon();
    // On an abandoned connection the answer is a plain false, not an exception.
    EXPECT_FALSE(EngineProbe::answersOn(*d, std::chrono::seconds(5)));
}
