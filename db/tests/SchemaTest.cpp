// The schema scripts against the real engine: every script builds its
// database, the kitchen tables keep their defaults and stamps, the text
// functions, the statements the programs send, and the monitor events.
#include "db/Query.h"
#include "db/Script.h"
#include "testsupport/EventInbox.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using testsupport::EventInbox;
using testsupport::Schema;
using testsupport::TestDatabase;
using namespace std::chrono_literals;

namespace {

// Runs one catalog query in its own transaction and returns the first column of each row as a set.
// The set drops duplicates and order, so callers can only ask whether a name is present or compare
// whole sets.
std::set<std::string> names(TestDatabase &t, const std::string &sql)
{
    db::Transaction tr(t.db());
    db::Query q(tr);
    q.sql().setText(sql);
    q.open();
    std::set<std::string> out;
    for (; !q.eof(); q.next()) {
        std::string s = q.field(0).asString();
        // Firebird can hand back catalog names padded with blanks to their full width, and
        // "CONFIG" followed by blanks would not match a plain "CONFIG". For an all-blank value
        // find_last_not_of gives npos, npos + 1 wraps to 0, and the string becomes empty.
        s.erase(s.find_last_not_of(' ') + 1);
        out.insert(s);
    }
    return out;
}

std::set<std::string> userTables(TestDatabase &t)
{
    // COALESCE counts a relation with a NULL system flag as a user relation. Views live in the
    // same catalog table and are told apart by RDB$VIEW_BLR, which is NULL for a real table.
    return names(t, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                    "AND RDB$VIEW_BLR IS NULL");
}

// One schema with the tables it must at least contain. A table the script creates but the list
// omits does not fail the build test.
struct SchemaCase {
    const char *name;
    Schema schema;
    std::vector<std::string> tables;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages; without it the parameter would be shown as raw bytes.
void PrintTo(const SchemaCase &c, std::ostream *os) { *os << c.name; }

class SchemaBuild : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaBuild, ScriptCreatesItsTablesOnANewDatabase)
{
    TestDatabase t(GetParam().schema);
    const auto tables = userTables(t);
    // EXPECT rather than ASSERT, so one run reports every absent table, each by its name.
    for (const auto &name : GetParam().tables) EXPECT_TRUE(tables.count(name)) << name;
}

// The last argument turns the case name into the test name suffix. GoogleTest requires suffixes to
// be unique and made of letters, digits or underscores, so a new case needs such a name.
INSTANTIATE_TEST_SUITE_P(
    AllScripts, SchemaBuild,
    ::testing::Values(SchemaCase{"Business",
                                 Schema::Business,
                                 {"CONFIG", "ZELTORA", "COMANDA", "LINEACOMANDA", "LOCALIZADOR", "SALON",
                                  "IMAGENES_SALON", "VENDEDOR", "TICKET_APARCADO", "LINEAVENTA_APARCADO"}},
                      SchemaCase{"Suite", Schema::Suite, {"CONEXIONBD", "CONFIG"}},
                      SchemaCase{"Monitor", Schema::Monitor, {"CONFIG"}}),
    [](const ::testing::TestParamInfo<SchemaCase> &info) { return std::string(info.param.name); });

TEST(SchemaScripts, BusinessDatabaseHasTheFunctionsProcedureAndGenerators)
{
    TestDatabase t;
    // The same system flag filter as for tables keeps the engine's own functions out of the set.
    // The procedure query below goes without it, which does no harm because only the presence of
    // one name is checked.
    const auto functions = names(t, "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0");
    EXPECT_TRUE(functions.count("STRLEN"));
    EXPECT_TRUE(functions.count("SUBSTR"));
    const auto procedures = names(t, "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES");
    EXPECT_TRUE(procedures.count("POSTEVENT_MONITORS_BUTONE"));
    const auto generators = names(t, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0");
    // The two IDLIN_COMANDA and IDENVIO_COMANDA generators are drawn from by later tests here, so
    // their absence would also show up there as failed statements.
    for (const char *g : {"IDLIN_COMANDA", "IDENVIO_COMANDA", "ID_TICKETAPARCADO"}) EXPECT_TRUE(generators.count(g)) << g;
}

TEST(SchemaScripts, MonitorSystemDatabaseHoldsOnlyItsSettingsTable)
{
    TestDatabase t(Schema::Monitor);
    // Whole-set equality, unlike the subset check in SchemaBuild: adding any other user table to
    // the monitor schema fails this line.
    EXPECT_EQ(userTables(t), std::set<std::string>{"CONFIG"});
    // The primary key refuses a second value for the same option.
    t.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('General', 'Clave', '1')");
    try {
        // Same section and option as the row above with a different value, so only the key can be
        // the reason for the refusal.
        t.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('General', 'Clave', '2')");
        // FAIL records the failure and returns from the test; it throws nothing, so the handler
        // below cannot swallow it.
        FAIL() << "duplicate accepted";
    } catch (const db::Error &e) {
        // The code is checked because another database error, such as a misspelt column, would
        // also land here and must not pass as a refused duplicate.
        EXPECT_TRUE(e.hasCode(db::isc::unique_key_violation)) << e.what();
    }
}

// Every file of a folder runs after the others in one script: a file that
// leaves the terminator switched would swallow the next file's first statement.
TEST(SchemaScripts, EveryFileLeavesTheTerminatorAtSemicolon)
{
    // The scripts are read from the source tree, whose root comes from the environment. Unset and
    // empty are treated alike, and the test is skipped rather than failed.
    const char *src = std::getenv("ZEL_SOURCE_DIR");
    if (!src || !*src) GTEST_SKIP() << "ZEL_SOURCE_DIR not set";
    // Counts the scripts really examined, so that folders without any .sql file cannot let the
    // test pass with nothing checked.
    int files = 0;
    for (const char *folder : {"business", "suite", "monitor"}) {
        for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(src) / "schema" / folder)) {
            if (entry.path().extension() != ".sql") continue;
            ++files;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // A known statement is appended and must come out of the splitter as the last piece.
            // If the file left ^ as the terminator, the final semicolon would be ordinary text and
            // the last piece would differ from the expected one. The leading newline keeps the
            // statement off a last line that ends in a comment without a line break.
            const auto statements = db::Script::split(text.str() + "\nSELECT 1 FROM RDB$DATABASE;\n");
            // Must be an ASSERT: calling back() on an empty vector is undefined.
            ASSERT_FALSE(statements.empty()) << entry.path();
            std::string last = statements.back();
            // Strips surrounding white space so the comparison depends only on the statement text.
            // A piece of nothing but white space becomes empty here, since erasing npos characters
            // removes all of them.
            last.erase(0, last.find_first_not_of(" \t\r\n"));
            last.erase(last.find_last_not_of(" \t\r\n") + 1);
            EXPECT_EQ(last, "SELECT 1 FROM RDB$DATABASE") << entry.path();
        }
    }
    EXPECT_GT(files, 0);
}

// ---------------------------------------------------------------- kitchen rows

class KitchenRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parent order for the rows of this fixture: every line the tests below write carries
        // IDCOMANDA 7.
        t.exec("INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA) VALUES (7, 1)");
    }

    // A dish row written as the terminals write it: UPDATE OR INSERT matched on
    // order, monitor and line, without the columns the kitchen keeps.
    void sendDish(int numLin, const std::string &monitor, int envio)
    {
        db::Transaction tr(t.db());
        db::Statement st(tr);
        st.sql().add("UPDATE OR INSERT INTO LINEACOMANDA");
        st.sql().add("\t(IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, CONCEPTO, CANTIDAD, CODMON_, LORDART)");
        // The one NUM_LIN value fills both NUM_LIN_COMANDA and NUM_LIN. gen_id advances on each
        // send, including one that ends in an update, so a resent row gets a new IDLIN_COMANDA.
        st.sql().add("\tVALUES (:IDCOMANDA, :IDENVIO, gen_id(IDLIN_COMANDA,1), :NUM_LIN, :NUM_LIN, 'Croquetas', 2, :CODMON, 1)");
        // These three columns decide between update and insert. The sending number is not among
        // them, so a later sending of the same line overwrites the row instead of adding another.
        st.sql().add("MATCHING (IDCOMANDA,CODMON_,NUM_LIN)");
        st.param("IDCOMANDA").setInteger(7);
        st.param("IDENVIO").setInteger(envio);
        st.param("NUM_LIN").setInteger(numLin);
        st.param("CODMON").setString(monitor);
        st.execute();
        // One row is expected whether the statement inserted or updated. The count does not tell
        // the two apart, so tests that care also count the rows.
        EXPECT_EQ(st.rowsAffected(), 1);
        tr.commit();
    }

    // GoogleTest creates a new fixture object for each test, so each test gets its own
    // TestDatabase and no rows carry over.
    TestDatabase t;
};

TEST_F(KitchenRows, NewDishRowReadsAsWaitingOpenNotExtraAndStamped)
{
    sendDish(0, "COC", 1);
    // Explicit NULLs get the same values as omitted columns.
    t.exec("INSERT INTO LINEACOMANDA (IDCOMANDA, NUM_LIN, CODMON_, ESTADO_PREP, FINALIZADO, ESEXTRA, HORAENVIO, TIMEUPDATE) "
           "VALUES (7, 1, 'COC', NULL, NULL, NULL, NULL, NULL)");
    for (int numLin : {0, 1}) {
        SCOPED_TRACE(numLin);
        const std::string where = " FROM LINEACOMANDA WHERE NUM_LIN = " + std::to_string(numLin);
        // The state is compared as text, '0', while the two flags below are compared as integers.
        EXPECT_EQ(t.scalar("SELECT ESTADO_PREP" + where).toString(), "0");
        EXPECT_EQ(t.scalar("SELECT FINALIZADO" + where).toInt(), 0);
        EXPECT_EQ(t.scalar("SELECT ESEXTRA" + where).toInt(), 0);
        // The engine's clock supplies both ends of the difference, so a clock offset on the test
        // machine has no effect. The two-minute ceiling leaves room for a slow run and still rules
        // out a fixed old date.
        const int age = t.scalar("SELECT DATEDIFF(SECOND, HORAENVIO, CURRENT_TIMESTAMP)" + where).toInt();
        EXPECT_GE(age, 0);
        EXPECT_LT(age, 120);
        EXPECT_FALSE(t.scalar("SELECT TIMEUPDATE" + where).isNull());
    }
}

TEST_F(KitchenRows, ResendingKeepsSendTimeAndStateAndRefreshesUpdateTime)
{
    sendDish(0, "COC", 1);
    // The kitchen started it long ago.
    t.exec("UPDATE LINEACOMANDA SET ESTADO_PREP = '1', HORAENVIO = '2020-01-01 10:00:00', "
           "TIMEUPDATE = '2020-01-01 10:00:00'");
    // Confirms that a TIMEUPDATE given explicitly is stored as given. Without this the freshness
    // check at the end could pass on a stamp that never was old. The first 19 characters cover
    // date and time to the second and cut off the fraction.
    EXPECT_EQ(t.scalar("SELECT CAST(TIMEUPDATE AS VARCHAR(30)) FROM LINEACOMANDA").toString().substr(0, 19),
              "2020-01-01 10:00:00");

    // Same order, monitor and line, but sending 2, so the statement takes its update path.
    sendDish(0, "COC", 2);

    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM LINEACOMANDA").toInt(), 1);
    // Sending 2 shows that the columns named in the statement were rewritten. The next two checks
    // show that ESTADO_PREP and HORAENVIO, which it does not name, kept the kitchen's values.
    EXPECT_EQ(t.scalar("SELECT IDENVIO_COMANDA FROM LINEACOMANDA").toInt(), 2);
    EXPECT_EQ(t.scalar("SELECT ESTADO_PREP FROM LINEACOMANDA").toString(), "1");
    EXPECT_EQ(t.scalar("SELECT CAST(HORAENVIO AS VARCHAR(30)) FROM LINEACOMANDA").toString().substr(0, 19),
              "2020-01-01 10:00:00");
    // The resend does not mention TIMEUPDATE either, yet this one must move from 2020 to the
    // present.
    EXPECT_LT(t.scalar("SELECT DATEDIFF(SECOND, TIMEUPDATE, CURRENT_TIMESTAMP) FROM LINEACOMANDA").toInt(), 120);
}

TEST_F(KitchenRows, StateChangeRefreshesUpdateTime)
{
    sendDish(0, "COC", 1);
    // Backdates the stamp first; otherwise the row would be only seconds old and the check below
    // would pass without any refresh.
    t.exec("UPDATE LINEACOMANDA SET TIMEUPDATE = '2020-01-01 10:00:00'");
    t.exec("UPDATE LINEACOMANDA SET ESTADO_PREP='2', FINALIZADO = 0 WHERE IDENVIO_COMANDA=1 AND NUM_LIN_COMANDA=0 ");
    EXPECT_LT(t.scalar("SELECT DATEDIFF(SECOND, TIMEUPDATE, CURRENT_TIMESTAMP) FROM LINEACOMANDA").toInt(), 120);
    EXPECT_EQ(t.scalar("SELECT ESTADO_PREP FROM LINEACOMANDA").toString(), "2");
}

TEST_F(KitchenRows, SameLineToTwoMonitorsGivesTwoRows)
{
    sendDish(0, "COC", 1);
    sendDish(0, "BAR", 1);
    // Resends the first row, so three sends must leave two rows: COC updated in place and BAR
    // untouched.
    sendDish(0, "COC", 2);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM LINEACOMANDA").toInt(), 2);
    // With draws n, n+1 and n+2, BAR keeps n+1 and COC ends with n+2. The identifiers stay
    // distinct although one row drew twice.
    EXPECT_EQ(t.scalar("SELECT COUNT(DISTINCT IDLIN_COMANDA) FROM LINEACOMANDA").toInt(), 2);
}

TEST_F(KitchenRows, ExtraRowTakesItsDishIdentifierAndFinishedFlag)
{
    sendDish(3, "COC", 5);
    // Sets the flag to 1, away from the 0 a new row gets, so that the extra's value can only have
    // come from its dish.
    t.exec("UPDATE LINEACOMANDA SET FINALIZADO = 1");
    // An extra is tied to its dish by sharing IDLIN_COMANDA. gen_id with step 0 reads the current
    // value without advancing it, so the extra must be written before anything else draws from the
    // generator. The subquery copies FINALIZADO from the dish row of the same sending and line,
    // skipping extras by ESEXTRA=0.
    const std::string extra =
        "INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN, CONCEPTO, "
        "CODMON_, ESEXTRA, FINALIZADO) VALUES (7, 5, gen_id(IDLIN_COMANDA,0), :NUM_LIN_COMANDA, 3, 'Sin sal', 'COC', 1, "
        "(SELECT FIRST 1 L2.FINALIZADO FROM LINEACOMANDA L2 WHERE L2.IDENVIO_COMANDA=:IDENVIO_COMANDA AND "
        "L2.NUM_LIN_COMANDA=:NUM_LIN_COMANDA AND L2.ESEXTRA=0))";
    for (int parent : {3, 99}) {  // 99: no dish row of that number in the sending
        db::Transaction tr(t.db());
        db::Statement st(tr);
        st.sql().setText(extra);
        st.param("NUM_LIN_COMANDA").setInteger(parent);
        st.param("IDENVIO_COMANDA").setInteger(5);
        st.execute();
        tr.commit();
    }
    // Three rows now exist, one dish and two extras, and all must carry the single value drawn by
    // sendDish.
    EXPECT_EQ(t.scalar("SELECT COUNT(DISTINCT IDLIN_COMANDA) FROM LINEACOMANDA").toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT FINALIZADO FROM LINEACOMANDA WHERE ESEXTRA=1 AND NUM_LIN_COMANDA=3").toInt(), 1);
    // Without a parent the extra is still an open row, never NULL.
    EXPECT_EQ(t.scalar("SELECT FINALIZADO FROM LINEACOMANDA WHERE ESEXTRA=1 AND NUM_LIN_COMANDA=99").toInt(), 0);
}

TEST(KitchenGenerators, DrawIncreasingValues)
{
    TestDatabase t;
    for (const char *g : {"IDLIN_COMANDA", "IDENVIO_COMANDA"}) {
        // The generator name is part of the SQL text because an identifier cannot be passed as a
        // parameter. RDB$DATABASE serves as a table with exactly one row, so each query draws
        // once.
        const std::string sql = std::string("SELECT GEN_ID(") + g + ", 1) FROM RDB$DATABASE";
        const auto a = t.scalar(sql).toInt64();
        const auto b = t.scalar(sql).toInt64();
        // An exact step of one holds only because nothing else draws from this new database
        // between the two calls.
        EXPECT_EQ(b, a + 1) << g;
    }
}

// ---------------------------------------------------------------- functions

struct TextCase {
    // An SQL expression, pasted unquoted into a SELECT; it also serves as the label in failure
    // messages.
    std::string expr;
    // Its type selects the comparison: a null Value expects SQL NULL, an integer compares as a
    // number, and the rest compares as text.
    db::Value expected;
};
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.expr; }

// The cases only evaluate expressions and write nothing, so they share one database, created
// before the first case and deleted after the last, instead of building one each.
class TextFunctions : public ::testing::TestWithParam<TextCase> {
protected:
    static TestDatabase *t;
    static void SetUpTestSuite() { t = new TestDatabase(); }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
};
TestDatabase *TextFunctions::t = nullptr;

TEST_P(TextFunctions, MatchBuiltInSemantics)
{
    const db::Value v = t->scalar("SELECT " + GetParam().expr + " FROM RDB$DATABASE");
    // NULL is tested before the other kinds, so that a NULL result is never judged by its
    // converted text or number.
    if (GetParam().expected.isNull()) EXPECT_TRUE(v.isNull()) << GetParam().expr;
    else if (GetParam().expected.type() == db::Value::Type::Int) EXPECT_EQ(v.toInt(), GetParam().expected.toInt());
    else EXPECT_EQ(v.toString(), GetParam().expected.toString()) << GetParam().expr;
}

// The cases fix three rules. Lengths count characters, not bytes, and include trailing blanks:
// 'ñandú' gives 5 and 'ab  ' gives 4. Positions start at 1: SUBSTR('ABCDEF', 2, 3) is 'BCD'.
// Running past the end shortens the result to 'B' or to an empty string, while a NULL argument
// gives NULL. Test names use the index because the expressions contain characters GoogleTest does
// not allow there.
INSTANTIATE_TEST_SUITE_P(
    StrlenSubstr, TextFunctions,
    ::testing::Values(TextCase{"STRLEN('M01')", 3}, TextCase{"STRLEN('')", 0}, TextCase{"STRLEN(NULL)", db::Value()},
                      TextCase{"STRLEN('ñandú')", 5}, TextCase{"STRLEN('ab  ')", 4},
                      TextCase{"SUBSTR('ABCDEF', 2, 3)", "BCD"}, TextCase{"SUBSTR('M05', 2, 2)", "05"},
                      TextCase{"SUBSTR('AB', 2, 5)", "B"}, TextCase{"SUBSTR('AB', 5, 2)", ""},
                      TextCase{"SUBSTR('ñandú', 2, 3)", "and"}, TextCase{"SUBSTR(NULL, 1, 2)", db::Value()}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return "Case" + std::to_string(info.index); });

TEST(TextFunctionsInQueries, NextPlaceCodeFilterKeepsTwoDigitCodesOfTheKind)
{
    TestDatabase t;
    // Only M01 and M02 pass. M0X and MA1 fail the digit test with "0X" and "A1", M001 and M1 fail
    // the length test with 4 and 2, and B01 fails the prefix.
    for (const char *code : {"M01", "M02", "M0X", "M001", "B01", "M1", "MA1"})
        t.exec(std::string("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO) VALUES ('") + code + "', 'MESA')");
    db::Transaction tr(t.db());
    db::Query q(tr);
    q.sql().add("SELECT LOCALIZADOR_");
    q.sql().add("FROM LOCALIZADOR");
    // SIMILAR TO must match the whole substring, but the star also accepts an empty one; the
    // length condition is what guarantees two characters to examine.
    q.sql().add("WHERE LOCALIZADOR_ LIKE :CODPREFIXLIKE AND STRLEN(LOCALIZADOR_)=3 AND SUBSTR(LOCALIZADOR_,2,2) SIMILAR TO '[0-9]*'");
    q.sql().add("ORDER BY LOCALIZADOR_ ASC");
    q.param("CODPREFIXLIKE").setString("M%");
    q.open();
    std::vector<std::string> codes;
    // Collected into a vector rather than a set, so the comparison below checks the ORDER BY as
    // well as the filter.
    for (; !q.eof(); q.next()) codes.push_back(q.field("LOCALIZADOR_").asString());
    EXPECT_EQ(codes, (std::vector<std::string>{"M01", "M02"}));
}

// ---------------------------------------------------------------- statements of the programs

// Statements the kitchen program and the terminals send, prepared on the
// business schema: a missing or misspelt column fails here first.
TEST(SchemaStatements, KitchenStatementsPrepareOnTheBusinessSchema)
{
    // The statements are only prepared, never run, so their parameters stay unset and no rows are
    // needed. Preparing checks syntax, tables, columns and parameter use; errors that depend on
    // values would not show here.
    const std::vector<std::string> statements = {
        // board, restaurant mode
        "SELECT L.RDB$DB_KEY,TA.LOCALIZADOR, TA.TIPOLOCALIZADOR, LOC.DESCLOC, SALON.SALON_, SALON.NOMBRE AS NOMSALON, "
        "TA.NCOMENSALES, TA.LOCALIZADOR_OLD, LOCOLD.DESCLOC AS DESCLOCOLD, SALONOLD.SALON_ AS SALON_OLD, SALONOLD.NOMBRE "
        "AS NOMSALONOLD, TA.FECHAHORAENVIO, TA.NUMCOMANDA, TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO "
        "AS IDCOMANDA_ALT, TA.MAXORDENVIADO, TA.HORAENVORDEN, TA.HORACAMBIOLOC, L.LORDART as ORDENART,  0 AS LORDART, L.*, "
        "V.NOMBRE AS NOMVENDEDOR\n"
        ",(SELECT MIN(L2.HORAENVIO) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
        "L2.CODMON_=L.CODMON_) AS MINFECHAHORAENVIOLIN\n"
        ",iif((SELECT FIRST 1 LC1.FINALIZADO FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA =L.IDLIN_COMANDA AND 1=ALL(SELECT "
        "FINALIZADO FROM LINEACOMANDA LC2 WHERE LC1.IDENVIO_COMANDA=LC2.IDENVIO_COMANDA AND LC1.LORDART=LC2.LORDART AND "
        "ESEXTRA<>1)) is null,0,1) AS TODACOMANDA_FINALIZADA\n"
        ", (select FIRST 1 l2.lin_anulada from lineacomanda l2 where l.IDCOMANDA=l2.IDCOMANDA and l2.NUM_LIN_ANULADA=l.num_lin "
        "and l2.codmon_=l.CODMON_) as LINCANCELADA\n"
        ", COALESCE((select FIRST 1 l3.timeupdate from lineacomanda l3 where l.IDCOMANDA=l3.IDCOMANDA and "
        "l3.NUM_LIN_ANULADA=l.num_lin and l3.codmon_=l.CODMON_),TIMEUPDATE) as LASTUPDATE\n"
        ", TA.REFERENCIA\n"
        ", (SELECT SUM(CANTIDAD) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
        "L2.CODMON_=L.CODMON_ AND ESEXTRA=0) AS CANTIDAD_TOTAL\n"
        "FROM LINEACOMANDA L\n"
        "JOIN COMANDA TA ON L.IDCOMANDA=TA.IDCOMANDA\n"
        "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_\n"
        "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON\n"
        "LEFT OUTER JOIN LOCALIZADOR LOCOLD ON TA.LOCALIZADOR_OLD=LOCOLD.LOCALIZADOR_\n"
        "LEFT OUTER JOIN SALON SALONOLD ON SALONOLD.SALON_=LOCOLD.SALON\n"
        "LEFT JOIN VENDEDOR V ON L.VENDEDOR_=V.VENDEDOR_\n"
        "WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=:FINALIZADO\n"
        "AND L.ESTADO_PREP=:ESTADO\nAND L.LORDART=:ORDEN\n"
        "AND TA.FECHAHORAENVIO>=dateadd(hour, :ULTHORAFINAL, current_timestamp)\nAND SALON.SALON_ = :SALON_\n"
        "ORDER BY\nMINFECHAHORAENVIOLIN ASC\n,IDCOMANDA_ALT,ORDENART ASC, TA.LOCALIZADOR ASC, L.HORA ASC, "
        "COALESCE(L.GRUPO,'',L.GRUPO),L.NUM_LIN, L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY",
        // dish summary with extras
        "select CONCEPTO, ORDEN, EXTRAS, SUM(CANTIDAD) AS CANTIDAD from\n(\n"
        "SELECT CONCEPTO, LORDART as ORDEN, SUM(CANTIDAD) as CANTIDAD \n"
        ",cast(coalesce((select list(l2.concepto) from lineacomanda l2 where l2.finalizado=0 and l2.esextra=1 and "
        "l2.codmon_=:CODMON and l2.idlin_comanda=lineacomanda.idlin_comanda and "
        "l2.idcomanda=lineacomanda.idcomanda),'') as varchar(150)) as EXTRAS\n"
        "FROM LINEACOMANDA\nJOIN COMANDA TA ON LINEACOMANDA.IDCOMANDA=TA.IDCOMANDA\n"
        "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_\n"
        "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON\n"
        "WHERE FINALIZADO = 0 AND ESEXTRA = 0 AND CODMON_ = :CODMON\nAND SALON.SALON_ = :SALON_\n"
        "AND LINEACOMANDA.PARTEDEMENU='S'\n"
        "GROUP BY CONCEPTO, LORDART, idlin_comanda,LINEACOMANDA.IDCOMANDA\nORDER BY LORDART ASC, CONCEPTO ASC\n)\n"
        "GROUP BY CONCEPTO,ORDEN,EXTRAS\nORDER BY ORDEN,CONCEPTO,EXTRAS",
        // state chart
        "SELECT SUM(CANTIDAD) as CANTIDAD, CASE L.ESTADO_PREP WHEN '0' THEN 'Espera' WHEN '1' THEN 'Preparación' ELSE "
        "'Otro' END AS ESTADO_PREP\nFROM LINEACOMANDA L\nJOIN COMANDA TA ON L.IDCOMANDA=TA.IDCOMANDA\n"
        "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_\n"
        "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON\n"
        "WHERE L.CODMON_=:CODMON AND L.FINALIZADO=:FINALIZADO AND ESEXTRA=0\nGROUP BY L.ESTADO_PREP",
        // line state changes
        "UPDATE LINEACOMANDA SET ESTADO_PREP=:ESTADO, FINALIZADO = :FINALIZADO WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN ",
        "UPDATE LINEACOMANDA SET DESC_INCIDENCIA=:DESC_INCIDENCIA WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN AND ESEXTRA<>1",
        "UPDATE LINEACOMANDA SET FINALIZADO=:FINALIZADO WHERE (IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN)\n"
        "OR (IDCOMANDA=:IDCOMANDA AND NUM_LIN_ANULADA=:NUMLIN)",
        "UPDATE LINEACOMANDA SET NUM_LIN_MENU=\n(case when num_lin_menu=:NUMLINMENU_ORIG then :NUMLINMENU_DEST when "
        "num_lin_menu>=:NUMLINMENU_DEST then num_lin_menu+1 end)\n"
        "WHERE (IDCOMANDA=:IDCOMANDA AND NUM_LIN_MENU>=:NUMLINMENU_DEST AND GRUPO=:GRUPO)",
        "UPDATE LINEAVENTA_APARCADO SET NUM_LIN_COMANDA=\n(case when NUM_LIN_COMANDA=:NUMLINMENU_ORIG then "
        ":NUMLINMENU_DEST when NUM_LIN_COMANDA<=:NUMLINMENU_DEST then NUM_LIN_COMANDA-1 end)\n"
        "WHERE (SERIE_=:SERIE_ AND TICKET_=:TICKET_ AND NUM_LIN_COMANDA<=:NUMLINMENU_DEST AND GRUPO=:GRUPO)",
        "EXECUTE PROCEDURE POSTEVENT_MONITORS_BUTONE (:CODMON, :IDENVIO, :NUMLIN);",
        "SELECT VALIDADO, ID_TERMINAL FROM TICKET_APARCADO WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_",
        // monitor definitions
        "INSERT INTO ZELTORA (CODMON_, DESCMON, MODO, ANCHOCOMANDA, TIPOAVISO, PATHSONIDOAVISO, TEXTOTTSAVISO, "
        "MAXTIEMPOPREPARACION, IDXVOICE,\nULTHORAFINAL, HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE, CONTENTFONTNAME, "
        "CONTENTFONTCOLOR, CONTENTFONTSIZE,SALON_)\nVALUES\n(:CODMON_, :DESCMON, :MODO, :ANCHOCOMANDA, :TIPOAVISO, "
        ":PATHSONIDOAVISO, :TEXTOTTSAVISO, :MAXTIEMPOPREPARACION, :IDXVOICE,\n:ULTHORAFINAL, :HEADERFONTNAME, "
        ":HEADERFONTCOLOR, :HEADERFONTSIZE, :CONTENTFONTNAME, :CONTENTFONTCOLOR, :CONTENTFONTSIZE,:SALON_)",
        // places
        "SELECT L.LOCALIZADOR_, L.CODIMAGEN_ AS IMAGENLOC, L.TIPO, L.SALON, L.TARIFA,\tL.NCOMENSALES, L.PIXELS_LEFT, "
        "L.PIXELS_TOP, L.PIXELS_WIDTH, L.PIXELS_HEIGHT, \nL.DESCLOC, L.FONT_NAME, L.FONT_COLOR, L.FONT_SIZE, "
        "L.FONT_STYLE, L.LOCVISIBLE, L.LOCANGLE, S.NOMBRE AS NOMBRESALON, S.CODIMAGEN_ AS IMAGENSALON, i.imagen\n"
        "FROM LOCALIZADOR L LEFT OUTER JOIN SALON S ON L.SALON=S.SALON_\n"
        "LEFT OUTER JOIN IMAGENES_SALON I ON I.CODIMAGEN_=L.CODIMAGEN_\nWHERE L.LOCALIZADOR_ = :LOCALIZADOR_",
        // sellers
        "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, COMISION, LOGIN, PASS, PIN, MAGNITUD_, COSTEMO, IMAGEN, TABLACOMISION, "
        "CATEGORIA, NIF, NOMBRE_COMPLETO, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, TLFFIJO, TLFMOVIL, EMAIL, "
        "PUESTO, COSTEMO_2, TARIFAMO_1, TARIFAMO_2, MAGNITUD2_, PROVINCIA_, PAIS_, USRTAGID, DEPARTAMENTO_, "
        "GOOGLE_CALENDAR_ID, AVISO_ACCIONES, AVISO_ANTELACION_MIN, EMAILCC, FECHAALTA, FECHABAJA, CTACONTABLE, "
        "PERFIL_,REPARTIDOR,VISIBLETACTIL)\nVALUES (:VENDEDOR_, :NOMBRE, :COMISION, :LOGIN, :PASS, :PIN, :MAGNITUD_, "
        ":COSTEMO, :IMAGEN, :TABLACOMISION, :CATEGORIA, :NIF, :NOMBRE_COMPLETO, :DIRECCION, :POBLACION, :PROVINCIA, "
        ":CPOSTAL, :PAIS, :TLFFIJO, :TLFMOVIL, :EMAIL, :PUESTO, :COSTEMO_2, :TARIFAMO_1, :TARIFAMO_2, :MAGNITUD2_, "
        ":PROVINCIA_, :PAIS_, :USRTAGID, :DEPARTAMENTO_, :GOOGLE_CALENDAR_ID, :AVISO_ACCIONES, :AVISO_ANTELACION_MIN, "
        ":EMAILCC, :FECHAALTA, :FECHABAJA, :CTACONTABLE, :PERFIL_,:REPARTIDOR,:VISIBLETACTIL)",
        "SELECT *\nFROM vendedor\nWHERE (FECHABAJA IS NULL OR FECHABAJA > CAST('NOW' AS DATE))\nAND VISIBLETACTIL=1\n"
        "ORDER BY vendedor_ ASC",
        // a terminal's dish row
        "UPDATE OR INSERT INTO LINEACOMANDA\n\t(IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, "
        "TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO, NUM_LIN, HORA, ARTICULO_, CONCEPTO, CANTIDAD, FACTORV, "
        "MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, VENDEDOR_, PARTEDEMENU, GRUPO, CODIGOMENU, COMBINADO_, COMENTARIO, "
        "INVITACION, ENOFERTA, DTO, CUANTIADTO, PRECIO, PRECIOCOSTE, BASE, IVA, CUANTIAIVA, RECARGO, COMISION, "
        "PORCOMISION, CODBARRAS, CAJAS, LORDART, POSCOMENSAL, LIN_ANULADA, NUM_LIN_REF, NUM_LIN_ANULADA, NUM_LIN_ART, "
        "ID_TERMINAL_LIN, CODMON_, CODIMPRE_, OFERTA_, NUMEXTRAS, TIEMPOPREPLATO)\n"
        "\tVALUES (:IDCOMANDA, :IDENVIO_COMANDA, gen_id(IDLIN_COMANDA,1), :NUM_LIN_COMANDA, :TICKET_APARCADO, "
        ":SERIE_APARCADO, :CAJA_APARCADO, :NUM_LIN, :HORA, :ARTICULO_, :CONCEPTO, :CANTIDAD, :FACTORV, :MAGNITUD_, "
        ":IVA_, :SUBFAMILIA_, :FAMILIA_, :VENDEDOR_, :PARTEDEMENU, '', '0', :COMBINADO_, :COMENTARIO, :INVITACION, "
        ":ENOFERTA, :DTO, :CUANTIADTO, :PRECIO, :PRECIOCOSTE, :BASE, :IVA, :CUANTIAIVA, :RECARGO, :COMISION, "
        ":PORCOMISION, :CODBARRAS, :CAJAS, :LORDART, :POSCOMENSAL, :LIN_ANULADA, NULL, :NUM_LIN_ANULADA, :NUM_LIN_ART, "
        ":ID_TERMINAL_LIN, :CODMON_, NULL, :OFERTA_, :NUMEXTRAS, :TIEMPOPREPLATO)\n"
        "MATCHING (IDCOMANDA,CODMON_,NUM_LIN)",
        // a terminal's menu-dish row: the columns only menu dishes and extras write
        "UPDATE OR INSERT INTO LINEACOMANDA (IDCOMANDA, CODMON_, NUM_LIN, NUM_LIN_COMANDA, CONCEPTOMENU, CANTIDADMENU, "
        "COMENTARIO_MENU, INCEXTRA, NUM_LIN_MENU, ESEXTRA, GRUPOEXTRA_)\nVALUES (:IDCOMANDA, :CODMON_, :NUM_LIN, "
        ":NUM_LIN_COMANDA, :CONCEPTOMENU, :CANTIDADMENU, :COMENTARIO_MENU, :INCEXTRA, :NUM_LIN_MENU, 0, NULL)\n"
        "MATCHING (IDCOMANDA,CODMON_,NUM_LIN,NUM_LIN_COMANDA)",
    };
    TestDatabase t;
    for (const auto &sql : statements) {
        // A transaction of its own for each statement, always rolled back, so a failed prepare
        // leaves nothing behind for the next.
        db::Transaction tr(t.db());
        db::Statement st(tr);
        st.sql().setText(sql);
        // EXPECT lets the loop go on after a failure, so one run lists every statement that does
        // not fit the schema, with its full text.
        EXPECT_NO_THROW(st.prepare()) << sql;
        tr.rollback();
    }
}

// ---------------------------------------------------------------- monitor events

class MonitorEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two defined monitors, COC and BAR, are the ones the procedure is expected to notify
        // whichever of them is the caller.
        t.exec("INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('COC', 'Cocina')");
        t.exec("INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('BAR', 'Barra')");
        // The alerter listens on a second connection while the changes are made through t, as when
        // one program hears another's work.
        listenerDb = t.connectAgain();
        alerter = std::make_unique<db::EventAlerter>(*listenerDb);
        // The inbox is attached before registration, so a handler is in place for the first event
        // that can arrive.
        inbox.attach(*alerter);
        // COC-#CL# and OTRO have no ZELTORA row. They are registered so that a stray post to them
        // would be noticed, and OTRO also serves as the caller without a definition in the last
        // test.
        alerter->setEvents({"COC", "BAR", "COC-#CL#", "OTRO"});
        alerter->registerEvents();
    }

    void TearDown() override
    {
        // The alerter was built on listenerDb, so it must go before the connection does. Both are
        // gone before the inbox and the main database are destroyed.
        alerter.reset();
        listenerDb.reset();
    }

    // A change of one line as the kitchen makes it: update and announce in the
    // caller's transaction, which the caller ends.
    void changeLine(db::Transaction &tr, const std::string &monitor)
    {
        // This fixture adds no order lines, so the tests do not depend on the UPDATE touching a
        // row; the events they wait for come from the procedure call.
        db::Statement st(tr);
        st.sql().add("UPDATE LINEACOMANDA SET ESTADO_PREP=:ESTADO, FINALIZADO = :FINALIZADO WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN ");
        st.param("ESTADO").setString("2");
        st.param("FINALIZADO").setInteger(0);
        st.param("ID").setInteger(1);
        st.param("NUMLIN").setInteger(0);
        st.execute();
        // The same statement object is reused, so it is closed and its text cleared first; add
        // appends, and the second command would otherwise follow the first.
        st.close();
        st.sql().clear();
        st.sql().add("EXECUTE PROCEDURE POSTEVENT_MONITORS_BUTONE (:CODMON, :IDENVIO, :NUMLIN);");
        st.param("CODMON").setString(monitor);
        st.param("IDENVIO").setInteger(1);
        st.param("NUMLIN").setInteger(0);
        st.execute();
    }

    // Pumps until COC and BAR have each been counted at least n times, or gives up after ten
    // seconds. Counts accumulate over the test, so n is a running total. A code not yet heard
    // counts as 0. Since more than n also satisfies it, callers check exact counts afterwards.
    bool both(int n)
    {
        return inbox.pumpUntil([n](const EventInbox::Counts &c) {
            auto get = [&](const char *k) { auto it = c.find(k); return it == c.end() ? 0 : it->second; };
            return get("COC") >= n && get("BAR") >= n;
        }, 10s);
    }

    // Members are destroyed in reverse order, so this order matters: the alerter goes before the
    // connection and inbox it uses, and the main database goes last.
    TestDatabase t;
    EventInbox inbox;
    std::unique_ptr<db::Database> listenerDb;
    std::unique_ptr<db::EventAlerter> alerter;
};

TEST_F(MonitorEvents, EveryMonitorHearsAChangeAtCommitOnly)
{
    db::Transaction tr(t.db());
    changeLine(tr, "COC");
    changeLine(tr, "COC");  // a batch of two lines: still one transaction
    // Silence cannot be waited for, so this gives an event sent too early a fixed time to arrive
    // before the count is read.
    inbox.pumpFor(300ms);
    EXPECT_EQ(inbox.deliveries(), 0) << "delivered before commit";
    tr.commit();
    ASSERT_TRUE(both(1));
    // Pumps on after the condition is met, so that a surplus second delivery would still be caught
    // by the exact checks.
    inbox.pumpFor(300ms);
    // One delivery per monitor for the whole batch, counting both posts.
    EXPECT_EQ(inbox.deliveries("COC"), 1);
    EXPECT_EQ(inbox.deliveries("BAR"), 1);
    EXPECT_EQ(inbox.count("COC"), 2);
    // BAR was never passed as the caller, yet it hears both posts: the procedure notifies the
    // defined monitors, not just the one named.
    EXPECT_EQ(inbox.count("BAR"), 2);
    EXPECT_EQ(inbox.count("OTRO"), 0);
    EXPECT_EQ(inbox.count("COC-#CL#"), 0);
    EXPECT_FALSE(inbox.handlerLeftOwnerThread());
}

TEST_F(MonitorEvents, RolledBackChangeAnnouncesNothing)
{
    {
        // The inner block ends this transaction object before the rounds below open their own.
        db::Transaction tr(t.db());
        changeLine(tr, "BAR");
        tr.rollback();
    }
    inbox.pumpFor(700ms);
    EXPECT_EQ(inbox.deliveries(), 0);

    // The alerter still hears the next committed change, once per commit.
    for (int round = 1; round <= 2; ++round) {
        db::Transaction tr(t.db());
        changeLine(tr, "BAR");
        tr.commit();
        // The round number is the expected running total: 1 after the first commit, 2 after the
        // second. ASSERT ends the test at once instead of waiting out another ten seconds.
        ASSERT_TRUE(both(round)) << round;
    }
    inbox.pumpFor(300ms);
    // Exactly two, one for each commit. A third would mean that the rolled-back post had been kept
    // and delivered later.
    EXPECT_EQ(inbox.count("COC"), 2);
    EXPECT_EQ(inbox.count("BAR"), 2);
}

TEST_F(MonitorEvents, CallerWithoutDefinitionStillHearsItsOwnCode)
{
    // BAR stays registered with the alerter, so its silence at the end can only come from the
    // procedure no longer finding its row.
    t.exec("DELETE FROM ZELTORA WHERE CODMON_ = 'BAR'");
    db::Transaction tr(t.db());
    db::Statement st(tr);
    st.sql().add("EXECUTE PROCEDURE POSTEVENT_MONITORS_BUTONE (:CODMON, :IDENVIO, :NUMLIN);");
    // OTRO has no ZELTORA row, so it can be heard only because the procedure also posts the
    // caller's own code. The other two parameters are left unset.
    st.param("CODMON").setString("OTRO");
    st.execute();
    tr.commit();
    // Waits for both kinds of post, the caller's own code and the remaining defined monitor; how
    // often each was heard does not matter here.
    ASSERT_TRUE(inbox.pumpUntil([](const EventInbox::Counts &c) { return c.count("OTRO") && c.count("COC"); }, 10s));
    // Leaves time for a late BAR event, since the wait above ends as soon as the other two are in.
    inbox.pumpFor(300ms);
    EXPECT_EQ(inbox.count("BAR"), 0);
}

}  // namespace
