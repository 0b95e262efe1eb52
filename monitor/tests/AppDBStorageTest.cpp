/*
 * Runs TAppDBStorage against a real test database. The tests cover how a path is cut into section
 * and name, how values of several types are written to and read from the CONFIG table, and how
 * long transactions stay open. The fixture chains a database, a transaction on it and the storage
 * on that transaction. Tests check the storage through its own reads and through SQL run on tdb,
 * which also plants rows the storage did not write. For transaction ends, OpenTransactions asks
 * the server from a second connection.
 */
#include "monitor/startup/AppDBStorage.h"

#include "db/Query.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDBStorage, SplitsTheValuePathAtTheLastBackslash)
{
    struct Case {
        const char *path, *section, *name;
    };
    // Only the last backslash cuts, so A\B\C gives section A\B and name C. A leading backslash is
    // dropped from the section, a path without one has an empty section, and a trailing one leaves
    // an empty name.
    const Case cases[] = {{"Seguridad\\UsarIdPIN", "Seguridad", "UsarIdPIN"},
                          {"A\\B\\C", "A\\B", "C"},
                          {"\\Seguridad\\UsarIdPIN", "Seguridad", "UsarIdPIN"},
                          {"Suelto", "", "Suelto"},
                          {"Vacio\\", "Vacio", ""}};
    for (const auto &c : cases) {
        std::string s, n;
        TAppDBStorage::SplitPath(c.path, s, n);
        EXPECT_EQ(s, c.section) << c.path;
        EXPECT_EQ(n, c.name) << c.path;
    }
}

// The order of the members matters: tr is built on tdb and storage on tr, and destruction runs in
// reverse, so the storage goes before its transaction and the transaction before its database.
// Each test gets its own fixture object.
class AppDBStorageTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::Schema::Business};
    db::Transaction tr{tdb.db()};
    TAppDBStorage storage{tr};
};

TEST_F(AppDBStorageTest, WritesOneRowPerValueAndReadsItBack)
{
    storage.Open();
    storage.WriteString("Tickets\\Cabecera", "Bar \"El Puerto\"; C/ Mayor, 3");
    storage.WriteInteger("Tickets\\Copias", -2);
    storage.WriteFloat("Tickets\\Margen", 2.75);
    storage.WriteBoolean("Seguridad\\UsarIdPIN", true);
    storage.WriteBoolean("Seguridad\\Otro", false);
    storage.WriteString("Tickets\\Copias", "3");  // replaces, does not add

    // Six writes went to five different paths; the second one to Tickets\Copias reused its row.
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM CONFIG").toInt(), 5);
    // Booleans are kept as words and floats with a decimal point, so these texts are the stored
    // format that existing rows rely on.
    EXPECT_EQ(tdb.scalar("SELECT OPTIONVALUE FROM CONFIG WHERE SECTION = 'Seguridad' AND OPTIONNAME = 'UsarIdPIN'")
                  .toString(),
              "TRUE");
    EXPECT_EQ(tdb.scalar("SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME = 'Margen'").toString(), "2.75");

    EXPECT_EQ(storage.ReadString("Tickets\\Cabecera"), "Bar \"El Puerto\"; C/ Mayor, 3");
    // The value was last written as the string "3", and it still reads as an integer: reading
    // converts the stored text, whichever method wrote it.
    EXPECT_EQ(storage.ReadInteger("Tickets\\Copias", 1), 3);
    EXPECT_DOUBLE_EQ(storage.ReadFloat("Tickets\\Margen"), 2.75);
    EXPECT_TRUE(storage.ReadBoolean("Seguridad\\UsarIdPIN", false));
    EXPECT_FALSE(storage.ReadBoolean("Seguridad\\Otro", true));
    EXPECT_TRUE(storage.ValueStored("Seguridad\\Otro"));

    storage.DeleteValue("Seguridad\\Otro");
    EXPECT_FALSE(storage.ValueStored("Seguridad\\Otro"));
    // The deleted value was FALSE, so getting true here proves that the default is used and not
    // the old value.
    EXPECT_TRUE(storage.ReadBoolean("Seguridad\\Otro", true));
}

TEST_F(AppDBStorageTest, StoredTextsConvertOrGiveTheDefault)
{
    struct Case {
        const char *value;  // SQL literal
        // Asking with both defaults tells a converted text from a fallback: equal answers mean the
        // text decided, while false then true means it was not understood.
        bool asBoolDefFalse, asBoolDefTrue;
        int asInt;  // default 7
    };
    // Words match in any case and with spaces around them, and a number other than 0 counts as
    // true. A number must fill the whole text: '12abc' gives the default 7, not 12. Empty and NULL
    // values also give the default.
    const Case cases[] = {
        {"'TRUE'", true, true, 7},   {"'yes'", true, true, 7},     {"'Y'", true, true, 7},
        {"' true '", true, true, 7}, {"'FALSE'", false, false, 7}, {"'no'", false, false, 7},
        {"'n'", false, false, 7},    {"'1'", true, true, 1},       {"'0'", false, false, 0},
        {"'-4'", true, true, -4},    {"'quizas'", false, true, 7}, {"''", false, true, 7},
        {"NULL", false, true, 7},    {"'12abc'", false, true, 7},
    };
    for (const auto &c : cases) {
        // The row is replaced behind the storage's back, so the reads must fetch what the table
        // holds now and not an earlier case's value.
        tdb.exec("DELETE FROM CONFIG");
        tdb.exec(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('S', 'K', ") + c.value +
                 ")");
        EXPECT_EQ(storage.ReadBoolean("S\\K", false), c.asBoolDefFalse) << c.value;
        EXPECT_EQ(storage.ReadBoolean("S\\K", true), c.asBoolDefTrue) << c.value;
        EXPECT_EQ(storage.ReadInteger("S\\K", 7), c.asInt) << c.value;
    }
    tdb.exec("DELETE FROM CONFIG");
    tdb.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('S', 'F', '3,5')");
    // A decimal comma is accepted on reading, although WriteFloat stores a point.
    EXPECT_DOUBLE_EQ(storage.ReadFloat("S\\F", 0), 3.5);
    EXPECT_EQ(storage.ReadString("S\\Falta", "def"), "def");
    EXPECT_EQ(storage.ReadString("s\\f", "def"), "def");  // sections and names match exactly
}

TEST_F(AppDBStorageTest, ReadsReopenTheTableAfterTheConnectionWasClosed)
{
    tdb.exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Seguridad', 'UsarIdPIN', 'Y')");
    // Nothing has called Open() yet; the first read opens the table itself, as the next check
    // shows.
    EXPECT_TRUE(storage.ReadBoolean("Seguridad\\UsarIdPIN"));
    EXPECT_TRUE(storage.Active());
    tdb.db().disconnect();
    tdb.db().connect();
    EXPECT_TRUE(storage.ReadBoolean("Seguridad\\UsarIdPIN"));
}

TEST_F(AppDBStorageTest, ADatabaseWithoutTheTableFailsToOpen)
{
    testsupport::TestDatabase empty{testsupport::Schema::Empty};
    db::Transaction t(empty.db());
    TAppDBStorage s(t);
    EXPECT_THROW(s.Open(), db::Error);
    EXPECT_FALSE(s.Active());
}

TEST_F(AppDBStorageTest, AWriteIsSeenByOtherConnectionsAtOnce)
{
    // The test never commits. Another connection sees only committed data, so the write has to
    // commit by itself.
    storage.WriteString("General\\Nombre", "Cocina");
    auto other = tdb.connectAgain();
    db::Transaction t(*other);
    TAppDBStorage s(t);
    EXPECT_EQ(s.ReadString("General\\Nombre"), "Cocina");
}

}  // namespace

namespace {

// Transactions still open on the database, those of the asking connection aside.
int OpenTransactions(testsupport::TestDatabase &tdb)
{
    auto other = tdb.connectAgain();
    db::Transaction t(*other, db::TransactionOptions::ReadOnly());
    db::Query q(t);
    // State 1 marks an active transaction. The monitoring tables keep one snapshot for a whole
    // transaction, so each call needs a new one to get a current count.
    q.sql().add("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$STATE=1 AND MON$ATTACHMENT_ID<>CURRENT_CONNECTION");
    q.open();
    const int n = q.field(0).asInteger();
    t.commit();
    return n;
}

}  // namespace

TEST_F(AppDBStorageTest, ReadsAndWritesLeaveNoTransactionOpen)
{
    storage.Open();
    EXPECT_EQ(OpenTransactions(tdb), 0);
    storage.WriteBoolean("Seguridad\\UsarIdPIN", true);
    // This is the client's view of the transaction; OpenTransactions gives the server's, and both
    // must agree that nothing is left open.
    EXPECT_FALSE(tr.inTransaction());
    EXPECT_TRUE(storage.ReadBoolean("Seguridad\\UsarIdPIN"));
    EXPECT_EQ(storage.ReadString("Falta\\Nada", "x"), "x");
    storage.DeleteValue("Seguridad\\UsarIdPIN");
    EXPECT_EQ(OpenTransactions(tdb), 0);

    // A write that fails is rolled back, not left open.
    const std::string tooLong(600, 'x');
    EXPECT_THROW(storage.WriteString("S\\Largo", tooLong), db::Error);
    EXPECT_FALSE(tr.inTransaction());
    EXPECT_EQ(OpenTransactions(tdb), 0);
}
