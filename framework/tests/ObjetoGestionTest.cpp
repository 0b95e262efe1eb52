// The business-object root against the real engine: generic reads, deletes,
// the writes of a record's own row, next free code, flags, browse navigation
// and the error boxes.
#include "db/Script.h"
#include "framework/ConjuntoBaseClass.h"
#include "framework/GuardadoEntero.h"
#include "framework/TObjetoGestion.h"
#include "schema/SchemaScripts.h"
#include "testsupport/Filas.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A text-keyed master on its own small table.
class TCodigo : public TObjetoGestion {
public:
    // Plain fields: setting them touches no flag, so a test that needs a changed object calls
    // SetModificado itself.
    std::string Codigo, Nombre;

    // Table and code length are parameters so that one class can stand on tables with different
    // key widths, on article-like tables and on a table that does not exist. The key column stays
    // CODIGO_ unless a test overwrites CamposClave.
    explicit TCodigo(std::string tabla = "CODIGO", std::uint16_t longitud = 7) {
        NombreObjeto = "Código";
        TipoObjeto = "COD";
        NombreTabla = std::move(tabla);
        CamposClave = "CODIGO_";
        LongitudCodigo = longitud;
    }
    void Init() override {
        Codigo.clear();
        Nombre.clear();
        SetNuevo(true);
        SetModificado(false);
        SetCargado(false);
    }
    // Takes the key from the row as well as the name, so after a read the object holds the code as
    // it is stored. The flags end as a loaded, unchanged record.
    void SetDatos(const db::Query &q) override {
        Codigo = q.field("CODIGO_").asString();
        Nombre = q.field("NOMBRE").asString();
        SetNuevo(false);
        SetModificado(false);
        SetCargado(true);
    }
    // The texts travel as bound parameters, so a code with a quote needs no doubling here. The
    // flags change only once Ejecutar has returned; if it throws they stay as they were. Cargado
    // ends false although the row now exists, and FlagTransitions relies on that.
    int Insertar(db::Statement &s) override {
        int n = framework::Ejecutar(s, {"INSERT INTO " + NombreTabla + " (CODIGO_, NOMBRE)", "VALUES (:CODIGO, :NOMBRE)"},
                                    {{"CODIGO", Codigo}, {"NOMBRE", Nombre}});
        SetNuevo(false);
        SetModificado(false);
        SetCargado(false);
        return n;
    }
    db::Value GetKeyValue() const override { return Codigo; }
    void SetKeyValue(const db::Value &v) override { Codigo = v.toString(); }
    std::string GetDescripcion() const override { return Nombre; }
};

// An integer-keyed master.
class TNumero : public TObjetoGestion {
public:
    int Id = 0;
    // ClaveNumerica marks the key as a number, so the next free code comes back as an Int value
    // and not as text.
    explicit TNumero(std::string tabla = "NUMERO") {
        NombreObjeto = "Número";
        NombreTabla = std::move(tabla);
        CamposClave = "ID";
        ClaveNumerica = true;
    }
    // Resets the key alone; unlike TCodigo::Init it leaves the three flags untouched.
    void Init() override { Id = 0; }
    void SetDatos(const db::Query &q) override { Id = q.field("ID").asInteger(); }
    db::Value GetKeyValue() const override { return Id; }
    void SetKeyValue(const db::Value &v) override { Id = v.toInt(); }
};

// The text functions (STRLEN, SUBSTR) of the business schema, without its tables.
void CreateTextFunctions(testsupport::TestDatabase &database) {
    // Counts the functions created so that a schema script that no longer holds them, or spells
    // the header differently, fails here and not later inside some query. The function returns
    // void because the ASSERT macros need it.
    int created = 0;
    for (const std::string &st : db::Script::split(schema::businessScript()))
        if (st.find("CREATE OR ALTER FUNCTION") != std::string::npos) {
            database.exec(st);
            ++created;
        }
    ASSERT_GE(created, 2);
}

class ObjetoGestionTest : public ::testing::Test {
protected:
    // Runs once per suite, since building a database for each test would be slow; the tables stay
    // and SetUp empties them. A derived fixture inherits it, so each such suite gets a database of
    // its own in the same static pointer.
    static void SetUpTestSuite() {
        db_ = new testsupport::TestDatabase(testsupport::Schema::Empty);
        CreateTextFunctions(*db_);
        db_->exec("CREATE TABLE CODIGO (CODIGO_ VARCHAR(14) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
        db_->exec("CREATE TABLE ARTICULO (ARTICULO_ VARCHAR(14) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
        db_->exec("CREATE TABLE NUMERO (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
        // The next three tables have keys too narrow for the codes their objects would accept.
        // They serve the test of the highest code a column can store.
        db_->exec("CREATE TABLE CORTO (ID SMALLINT NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
        db_->exec("CREATE TABLE DOSCIFRAS (ID NUMERIC(2, 0) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
        db_->exec("CREATE TABLE DOSLETRAS (CODIGO_ VARCHAR(2) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40))");
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    // Clears what earlier tests committed through db_->exec, which a rollback of tr_ cannot undo.
    // The query and the statement are built on the transaction, so it has to exist first.
    void SetUp() override {
        for (const char *t : {"CODIGO", "ARTICULO", "NUMERO", "CORTO", "DOSCIFRAS", "DOSLETRAS"})
            db_->exec(std::string("DELETE FROM ") + t);
        tr_ = std::make_unique<db::Transaction>(db_->db());
        q_ = std::make_unique<db::Query>(*tr_);
        s_ = std::make_unique<db::Statement>(*tr_);
    }
    // The query and the statement go before the transaction they work on is rolled back. The check
    // is needed because a test may have ended the transaction itself, as the refused delete with
    // its child table does.
    void TearDown() override {
        q_.reset();
        s_.reset();
        if (tr_->inTransaction()) tr_->rollback();
    }
    // Writes through the database object and not through tr_, so the rows are outside the
    // transaction under test and survive its rollback. Each row gets the name "n " plus its code,
    // which later checks compare with.
    void Store(const std::string &table, const std::vector<std::string> &codes) {
        std::string key = table == "ARTICULO" ? "ARTICULO_" : "CODIGO_";
        for (const auto &c : codes) {
            std::string quoted;
            // Doubles each quote because the code is pasted into the SQL: O'1 becomes O''1. Going
            // byte by byte is right for accented text too, as no byte of a longer UTF-8 character
            // equals a quote.
            for (char ch : c) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
            db_->exec("INSERT INTO " + table + " (" + key + ", NOMBRE) VALUES ('" + quoted + "', 'n " + quoted + "')");
        }
    }
    void StoreNumbers(const std::vector<int> &ids) {
        for (int id : ids) db_->exec("INSERT INTO NUMERO (ID) VALUES (" + std::to_string(id) + ")");
    }
    // Reads through tr_, so it sees the writes the test has not committed, and uses a query of its
    // own so that q_ keeps its state.
    std::vector<std::string> Codes() {
        db::Query q(*tr_);
        q.sql().add("SELECT CODIGO_ FROM CODIGO ORDER BY 1");
        q.open();
        std::vector<std::string> out;
        for (; !q.eof(); q.next()) out.push_back(q.field(0).asString());
        q.close();
        return out;
    }

    static testsupport::TestDatabase *db_;
    // Declared before the query and the statement so that it is destroyed after them.
    std::unique_ptr<db::Transaction> tr_;
    std::unique_ptr<db::Query> q_;
    std::unique_ptr<db::Statement> s_;
    // Takes the message boxes a test raises. The fixture is built anew for each test, so the list
    // starts empty.
    testsupport::MessageRecorder messages_;
};

testsupport::TestDatabase *ObjetoGestionTest::db_ = nullptr;

// ---- Next free code ---------------------------------------------------------

struct NumericCase {
    std::vector<int> stored;
    int expected;
};

// The answer is the lowest number from 1 up that is not stored: with 1, 2, 4, 5 it is 3, and with
// 2, 3 it is 1, not 4.
TEST_F(ObjetoGestionTest, NumericRuleGivesTheFirstGap) {
    const std::vector<NumericCase> cases = {
        {{}, 1}, {{1, 2, 3}, 4}, {{1, 2, 4, 5}, 3}, {{2, 3}, 1}, {{1}, 2},
        {{0, 1, 2}, 3},  // a key below 1 never makes a taken code look free
        {{-5, 1}, 2},
    };
    for (const auto &c : cases) {
        db_->exec("DELETE FROM NUMERO");
        StoreNumbers(c.stored);
        TNumero n;
        db::Value v = n.GetPrimerCodigoLibre(*q_);
        EXPECT_EQ(v.type(), db::Value::Type::Int);
        EXPECT_EQ(v.toInt(), c.expected) << "stored " << c.stored.size() << " keys";
        // The search has to leave the shared query closed, because the next case runs on the same
        // one.
        EXPECT_FALSE(q_->active());
    }
}

// No code past what the key column can store: a SMALLINT key, a key of two
// digits and a key of two characters (its object allowing longer codes) each
// offer their last number while it is free, and none once every number they
// hold is taken; a code that fits stays the answer.
TEST_F(ObjetoGestionTest, TheNextCodeNeverPassesWhatItsKeyColumnCanStore) {
    // tope is the highest number the key column holds; texto selects the text-keyed object in
    // place of the integer-keyed one.
    struct Caso {
        const char *tabla;
        int tope;
        bool texto;
    } casos[] = {{"CORTO", 32767, false}, {"DOSCIFRAS", 99, false}, {"DOSLETRAS", 99, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        const std::string clave = c.texto ? "CODIGO_" : "ID";
        // Fills the table in one statement up to one below the limit, so for CORTO the keys 1 to
        // 32766 are taken and 32767 is the only one left.
        db_->exec("INSERT INTO " + std::string(c.tabla) + " (" + clave + ", NOMBRE) SELECT N, 'n' FROM " +
                  testsupport::NumerosHasta(c.tope - 1));
        TNumero numero(c.tabla);
        // The object allows 14 characters while DOSLETRAS holds 2, so a search that trusted
        // LongitudCodigo alone would go on to 100.
        TCodigo codigo(c.tabla, 14);
        // The cast gives both branches of the conditional the common base type; without it the two
        // classes have no type in common and the line does not compile. Both objects are built
        // each time, but only the chosen one is asked.
        TObjetoGestion &o = c.texto ? static_cast<TObjetoGestion &>(codigo) : numero;
        EXPECT_EQ(o.GetPrimerCodigoLibre(*q_).toString(), std::to_string(c.tope));
        db_->exec("INSERT INTO " + std::string(c.tabla) + " (" + clave + ", NOMBRE) VALUES (" +
                  std::to_string(c.tope) + ", 'n')");
        // A full column answers null, not the limit plus one, so a caller has to test for null
        // before using the code.
        EXPECT_TRUE(o.GetPrimerCodigoLibre(*q_).isNull()) << "every number the column holds is taken";
        EXPECT_FALSE(q_->active());
        // Opens a gap low in the full range: the null above was no lasting state, and the search
        // finds 7 again.
        db_->exec("DELETE FROM " + std::string(c.tabla) + " WHERE " + clave + " = 7");
        EXPECT_EQ(o.GetPrimerCodigoLibre(*q_).toString(), "7");
    }
}

// length is the LongitudCodigo given to the object, counted in characters; current is the code it
// holds when it asks.
struct TextCase {
    std::vector<std::string> stored;
    std::string current;
    int length;
    std::string expected;
};

// The prefix of the current code picks the family searched, and the answer follows a stored code
// of it: with 5, 6, 8 and current 4 it is 7, not 1. The current number is no lower bound, since
// X10 with X01 and X02 stored gives X03. Zero padding is kept, so 008 leads to 009. In the last
// accented case the prefix ÁÉÍÓÚ fills all 5 characters, leaving no room for a digit, so the plain
// numbers are used: 1 is taken and 2 is the answer.
TEST_F(ObjetoGestionTest, TextRuleContinuesAfterTheCurrentCode) {
    const std::vector<TextCase> cases = {
        {{}, "", 7, "1"},
        {{"1", "2", "5"}, "", 7, "3"},
        {{"1", "2", "03", "05", "4"}, "", 7, "3"},  // codes beginning with 0 do not count
        {{"10", "2", "1"}, "", 7, "3"},
        {{"008"}, "007", 3, "009"},
        {{"008", "010"}, "007", 3, "009"},
        {{"ABC0001", "ABC0002", "ABC0003"}, "ABC0007", 7, "ABC0004"},
        {{}, "ABC", 5, "ABC1"},
        {{"ABC1", "ABC2"}, "ABC", 5, "ABC3"},
        {{"X01", "X02"}, "X10", 3, "X03"},
        {{"1", "2"}, "ABCDE1", 5, "3"},  // prefix as long as the code: lowest free number
        {{"1", "2", "3"}, "2", 7, "4"},
        {{"5", "6", "8"}, "4", 7, "7"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "1", 5, "11"},
        {{"AB1", "AB2", "AB3", "AB4", "AB5", "AB6", "AB7", "AB8", "AB9", "AB10"}, "AB1", 5, "AB01"},  // a second try
        {{"O'1"}, "O'1", 5, "O'2"},
        // Lengths count characters, as the database does: Ñ and accented letters are one each.
        {{"ÑA01", "ÑA02"}, "ÑA05", 5, "ÑA03"},
        {{"ÑAB1", "ÑAB2"}, "ÑAB1", 4, "ÑAB3"},
        {{"CAFÉ1", "CAFÉ2"}, "CAFÉ", 5, "CAFÉ3"},
        {{"ÁÉÍÓÚ1", "1"}, "ÁÉÍÓÚ1", 5, "2"},  // a prefix as long as the code, in characters
    };
    for (const auto &c : cases) {
        db_->exec("DELETE FROM CODIGO");
        Store("CODIGO", c.stored);
        TCodigo o("CODIGO", static_cast<std::uint16_t>(c.length));
        o.Codigo = c.current;
        // Set beforehand so that a search that cleared the flag would be noticed below.
        o.SetModificado(true);
        db::Value v = o.GetPrimerCodigoLibre(*q_);
        // The value is text even when it is a bare number such as 1, because the key column is
        // text.
        EXPECT_EQ(v.type(), db::Value::Type::Text);
        EXPECT_EQ(v.toString(), c.expected) << "current '" << c.current << "'";
        EXPECT_EQ(o.Codigo, c.current);  // the object is not changed
        EXPECT_TRUE(o.Modificado);
        EXPECT_FALSE(q_->active());
    }
}

// CODIGO holds 1 to 5 only as a decoy. The answer 3 is the gap in ARTICULO, where 1, 2 and 4 are
// stored; the tables PACK, MENU and BONO do not even exist in this database, so reading them would
// throw.
TEST_F(ObjetoGestionTest, MenusPacksAndVouchersShareTheArticleCodes) {
    Store("ARTICULO", {"1", "2", "4"});
    Store("CODIGO", {"1", "2", "3", "4", "5"});
    for (const char *table : {"PACK", "MENU", "BONO"}) {
        TCodigo o(table, 14);
        // The key column also differs from ARTICULO_, so the search cannot be using the object's
        // own CamposClave on the article table.
        o.CamposClave = "CODIGOPROPIO_";
        EXPECT_EQ(o.GetPrimerCodigoLibre(*q_).toString(), "3") << table;
    }
}

// A key of several fields, separated by a semicolon, answers null before the query is touched. The
// statement put in beforehand shows it: its text is still there, alone and unchanged.
TEST_F(ObjetoGestionTest, CompositeKeyHasNoNextCode) {
    TCodigo o;
    o.CamposClave = "SERIE_;NUMERO_";
    q_->sql().add("SELECT 1 FROM RDB$DATABASE");
    EXPECT_TRUE(o.GetPrimerCodigoLibre(*q_).isNull());
    ASSERT_EQ(q_->sql().size(), 1u);
    EXPECT_EQ(q_->sql()[0], "SELECT 1 FROM RDB$DATABASE");
}

// Unlike Existe, Consultar and Eliminar, the search shows no box: the engine's error goes to the
// caller as an exception, so it cannot be mistaken for the null that means no code is left.
TEST_F(ObjetoGestionTest, NextCodeLetsErrorsThrough) {
    TCodigo o("NO_EXISTE", 5);
    EXPECT_THROW(o.GetPrimerCodigoLibre(*q_), db::Error);
    EXPECT_TRUE(messages_.empty());
}

// ---- Existe, Consultar, Eliminar ----------------------------------------------

TEST_F(ObjetoGestionTest, ExisteTakesTheKeyAsStored) {
    // When the key is found, Existe writes the stored form back into the object, so "ABC" replaces
    // "ABC" with blanks behind it. When it is not, the object's key stays as typed.
    Store("CODIGO", {"ABC"});
    TCodigo o;
    o.Codigo = "ABC  ";  // trailing blanks compare equal in the engine
    EXPECT_TRUE(o.Existe(*q_));
    EXPECT_EQ(o.Codigo, "ABC");
    EXPECT_FALSE(q_->active());
    o.Codigo = "ABD";
    EXPECT_FALSE(o.Existe(*q_));
    EXPECT_EQ(o.Codigo, "ABD");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ObjetoGestionTest, KeysWithQuotesAreFoundReadAndDeleted) {
    Store("CODIGO", {"O'BRIEN", "OTRO"});
    TCodigo o;
    o.Codigo = "O'BRIEN";
    EXPECT_TRUE(o.Existe(*q_));
    EXPECT_EQ(o.Consultar(*q_), 1);
    EXPECT_EQ(o.Nombre, "n O'BRIEN");
    // The delete runs on tr_, the same transaction Codes reads through, so its effect shows
    // without a commit.
    EXPECT_EQ(o.Eliminar(*s_), 1);
    EXPECT_EQ(Codes(), std::vector<std::string>{"OTRO"});

    // Text that would change a pasted statement is only a key that is not there.
    o.Codigo = "X' OR '1'='1";
    EXPECT_FALSE(o.Existe(*q_));
    EXPECT_EQ(o.Consultar(*q_), 0);
    EXPECT_EQ(o.Eliminar(*s_), 0);
    EXPECT_EQ(Codes(), std::vector<std::string>{"OTRO"});
    EXPECT_TRUE(messages_.empty());
}

// Only GetKeyValue and SetKeyValue differ from the text-keyed class, and they are enough for the
// root's reads and deletes to work on an integer key.
TEST_F(ObjetoGestionTest, IntegerKeysWorkTheSameWay) {
    StoreNumbers({7});
    TNumero n;
    n.Id = 7;
    EXPECT_TRUE(n.Existe(*q_));
    EXPECT_EQ(n.Consultar(*q_), 1);
    EXPECT_EQ(n.Eliminar(*s_), 1);
    EXPECT_FALSE(n.Existe(*q_));
}

TEST_F(ObjetoGestionTest, FlagTransitions) {
    Store("CODIGO", {"A1"});
    TCodigo o;
    // TCodigo's constructor sets no flag and does not call Init, so this starting state comes from
    // the root.
    EXPECT_TRUE(o.Nuevo);
    EXPECT_FALSE(o.Modificado);
    EXPECT_FALSE(o.Cargado);

    o.Codigo = "A1";
    // Turned on first, so that the check after Consultar proves the read clears it.
    o.SetModificado(true);
    EXPECT_EQ(o.Consultar(*q_), 1);
    EXPECT_FALSE(o.Nuevo);
    EXPECT_FALSE(o.Modificado);
    EXPECT_TRUE(o.Cargado);  // as SetDatos left it
    EXPECT_FALSE(q_->active());

    o.Init();
    EXPECT_TRUE(o.Nuevo);
    EXPECT_FALSE(o.Cargado);

    o.Codigo = "NEW";
    o.Nombre = "Nuevo";
    EXPECT_EQ(o.Insertar(*s_), 1);
    EXPECT_FALSE(o.Nuevo);
    EXPECT_FALSE(o.Modificado);
    EXPECT_FALSE(o.Cargado);

    // Insertar left the three flags false, so they are raised by hand; otherwise the checks after
    // Eliminar would pass even if it did nothing to them.
    o.SetNuevo(true);
    o.SetModificado(true);
    o.SetCargado(true);
    EXPECT_EQ(o.Eliminar(*s_), 1);
    EXPECT_FALSE(o.Nuevo);
    EXPECT_FALSE(o.Modificado);
    EXPECT_FALSE(o.Cargado);
}

// Name and flags are given values a read would overwrite, so a SetDatos or Init called for a
// missing row would show up. Nuevo is still true from construction.
TEST_F(ObjetoGestionTest, ConsultarOfAMissingKeyChangesNothing) {
    TCodigo o;
    o.Codigo = "NADA";
    o.Nombre = "antes";
    o.SetModificado(true);
    o.SetCargado(true);
    EXPECT_EQ(o.Consultar(*q_), 0);
    EXPECT_EQ(o.Codigo, "NADA");
    EXPECT_EQ(o.Nombre, "antes");
    EXPECT_TRUE(o.Nuevo);
    EXPECT_TRUE(o.Modificado);
    EXPECT_TRUE(o.Cargado);
}

// Zero rows deleted is not an error: no exception, the answer is 0, and the flags are cleared just
// as after a real delete. A delete the engine rejects behaves differently and leaves them alone.
TEST_F(ObjetoGestionTest, EliminarOfAMissingKeyStillClearsTheFlags) {
    TCodigo o;
    o.Codigo = "NADA";
    o.SetModificado(true);
    o.SetCargado(true);
    EXPECT_EQ(o.Eliminar(*s_), 0);
    EXPECT_FALSE(o.Nuevo);
    EXPECT_FALSE(o.Modificado);
    EXPECT_FALSE(o.Cargado);
}

TEST_F(ObjetoGestionTest, RootWritesDoNothing) {
    struct TSoloLectura : TCodigo {
        using TObjetoGestion::Actualizar;
        using TObjetoGestion::Insertar;
    };
    TSoloLectura o;
    o.Codigo = "A";
    // The qualified name bypasses virtual dispatch, so the root's own body runs instead of
    // TCodigo's override. It answers 0 rows and the table stays empty.
    EXPECT_EQ(o.TObjetoGestion::Insertar(*s_), 0);
    EXPECT_EQ(o.TObjetoGestion::Actualizar(*s_), 0);
    EXPECT_TRUE(Codes().empty());
    TNumero n;
    // TNumero overrides GetKeyValue, hence the qualified call to reach the root's null. It does
    // not override the descriptions, so those can be called plainly.
    EXPECT_TRUE(n.TObjetoGestion::GetKeyValue().isNull());
    EXPECT_EQ(n.GetDescripcion(), "");
    EXPECT_EQ(n.GetDescripcionAux(), "");
}

TEST_F(ObjetoGestionTest, ErrorsAreShownInTheirBoxes) {
    TCodigo o("NO_EXISTE", 5);
    o.Codigo = "A";
    o.SetModificado(true);

    // False is also the answer for a key that is not there, so the box is the only sign that the
    // read failed. The count of messages is checked after each call to prove that each failure
    // shows exactly one.
    EXPECT_FALSE(o.Existe(*q_));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message, "Existe - Código\n\n");
    EXPECT_EQ(messages_.last().caption, "Error");
    EXPECT_EQ(messages_.last().flags, 16);

    EXPECT_EQ(o.Consultar(*q_), 0);
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.last().message, "Consulta - Código\n\n");
    EXPECT_EQ(messages_.last().caption, "Error");
    EXPECT_EQ(messages_.last().flags, 16);

    EXPECT_EQ(o.Eliminar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 3u);
    const std::string &text = messages_.last().message;
    const std::string head = "No se ha eliminado Código A: la base de datos lo ha rechazado.\n\n";
    // Strictly longer than the heading, so something has to follow it; for the two reads above the
    // box ends at the blank line.
    ASSERT_GT(text.size(), head.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("NO_EXISTE"), std::string::npos) << text;  // the engine's message follows
    EXPECT_EQ(messages_.last().caption, "Error");
    EXPECT_EQ(messages_.last().flags, 16);

    // An error before the delete leaves the flags as they were.
    EXPECT_TRUE(o.Nuevo);
    EXPECT_TRUE(o.Modificado);
}

TEST_F(ObjetoGestionTest, ARefusedDeleteIsShownNamingTheRecordInSpanish) {
    // The foreign key makes the engine refuse to delete P while a row of HIJO names it. The table
    // is made here and not in the suite's setup because, left behind, its row would also block the
    // DELETE FROM CODIGO of the next SetUp.
    db_->exec("CREATE TABLE HIJO (CODIGO_ VARCHAR(14) REFERENCES CODIGO (CODIGO_))");
    Store("CODIGO", {"P"});
    db_->exec("INSERT INTO HIJO VALUES ('P')");
    TCodigo o;
    o.Codigo = "P";
    EXPECT_EQ(o.Eliminar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    const std::string &texto = messages_.last().message;
    // Said as a delete refused because another record still uses it, not as
    // a save that met a datum another terminal deleted.
    EXPECT_EQ(texto.rfind("No se ha eliminado Código P: lo usa otro registro", 0), 0u) << texto;
    EXPECT_EQ(texto.find("FOREIGN KEY"), std::string::npos) << texto;  // the engine's English stays out
    // Ends the transaction that worked on CODIGO before the table tied to it is dropped, as the
    // engine does not drop a table still in use. TearDown then finds no transaction to roll back.
    tr_->rollback();
    db_->exec("DROP TABLE HIJO");
}

// ---- A write of the record's own row, whole --------------------------------------

// A master whose writes are the root's steps over its one row. It may name
// itself, and its memory counts the times a refusal put it back.
class TFilaPropia : public TCodigo {
public:
    std::string Nombrado;  // how a refusal names it; empty: as the root names it
    int Devuelta = 0;      // times a refusal put its memory back

    // A refusal comes out as an ERechazo exception, not as a box with answer 0 as in the root's
    // Eliminar. No memory is passed here, yet a refused call still puts the object back through
    // what Recordar registers.
    int Insertar(db::Statement &s) override {
        return GuardarFilaEntera(s, {"INSERT INTO CODIGO (CODIGO_, NOMBRE) VALUES (:CODIGO, :NOMBRE)"}, Valores());
    }
    int Actualizar(db::Statement &s) override {
        return GuardarFilaEntera(s, {"UPDATE CODIGO SET NOMBRE = :NOMBRE WHERE CODIGO_ = :CODIGO"}, Valores());
    }
    // Deletes go through a step of their own so that the refusal reads "No se ha eliminado" and
    // not "No se ha guardado". Only the key is bound, since the statement has no NOMBRE parameter.
    int Eliminar(db::Statement &s) override {
        return EliminarFilaEntera(s, {"DELETE FROM CODIGO WHERE CODIGO_ = :CODIGO"}, {{"CODIGO", Codigo}});
    }
    // An insert that gives the record a name as it saves it: the memory is
    // taken before that change, so a refusal takes the name back too.
    int InsertarConNombre(db::Statement &s, const std::string &nombre) {
        framework::TRecuerdo memoria = Memoria();
        // Copying after the assignment would save the new name and put that back. In order, "Otro"
        // is remembered, "Nuevo" is what the refusal's text shows, and "Otro" is in the object
        // again afterwards.
        memoria.Copia(Nombre);
        Nombre = nombre;
        return GuardarFilaEntera(s, {"INSERT INTO CODIGO (CODIGO_, NOMBRE) VALUES (:CODIGO, :NOMBRE)"}, Valores(),
                                 memoria);
    }
    // Supplies the words that follow "No se ha guardado" or "No se ha eliminado". The root's form
    // is the object's name, the key and the description, as in Código A «Otro».
    std::string NombreRegistro() const override {
        return Nombrado.empty() ? TCodigo::NombreRegistro() : Nombrado;
    }
    // Calls the inherited version first so that what it remembers is kept, then adds a step that
    // runs when the memory is put back. The step holds this, so the object has to outlive the
    // memory.
    void Recordar(framework::TRecuerdo &r) override {
        TCodigo::Recordar(r);
        r.Y([this] { ++Devuelta; });
    }

private:
    SqlParams Valores() const { return {{"CODIGO", Codigo}, {"NOMBRE", Nombre}}; }
};

struct FilaRechazada {
    // Becomes the last part of the test's name, so it has to be unique and made only of letters,
    // digits and underscores.
    const char *caso;
    const char *retenida;  // what another terminal holds uncommitted; "": nothing
    bool usada;            // a row of another table names the record's
    const char *nombrado;  // how the record names itself; "": as the root does
    // The write under test, held as a function so that one test body can run an insert, an update
    // or a delete.
    std::function<int(TFilaPropia &, db::Statement &)> escribir;
    const char *texto;  // how the refusal starts
};

// GoogleTest finds this overload by its name and prints the case with it; otherwise a failure
// would show the raw bytes of the struct.
void PrintTo(const FilaRechazada &c, std::ostream *os) { *os << c.caso; }

// Row "A" ('n A') is stored and committed; the object holds it as "Otro".
class FilaEnteraTest : public ObjetoGestionTest, public ::testing::WithParamInterface<FilaRechazada> {
protected:
    // Hides the inherited static function, so it has to call it itself to have a database and
    // CODIGO before the table that refers to it.
    static void SetUpTestSuite() {
        ObjetoGestionTest::SetUpTestSuite();
        db_->exec("CREATE TABLE USA (CODIGO_ VARCHAR(14) REFERENCES CODIGO (CODIGO_))");
    }
    void SetUp() override {
        // Must come before the base SetUp: while a row of USA names A, the foreign key refuses the
        // base's DELETE FROM CODIGO.
        db_->exec("DELETE FROM USA");
        ObjetoGestionTest::SetUp();
        Store("CODIGO", {"A"});
        o_.Codigo = "A";
        // Differs from the stored "n A", so a write that slipped through would change the row and
        // be seen.
        o_.Nombre = "Otro";
    }
    // Reads through the test's own transaction, giving each row as its fields joined by a bar,
    // such as A|n A.
    std::vector<std::string> Guardadas() { return testsupport::Filas(*tr_, "SELECT * FROM CODIGO ORDER BY 1"); }

    TFilaPropia o_;
};

// Each text is only the start of the message expected. The name between «» is the object's and not
// the row's, which is why it says Otro. Both inserts collide because SetUp already stored A, and
// the held rows are changed by a second connection that does not commit.
const std::vector<FilaRechazada> kFilasRechazadas = {
    {"InsertOfAKeyTaken", "", false, "", [](TFilaPropia &o, db::Statement &s) { return o.Insertar(s); },
     "No se ha guardado Código A «Otro»: otro terminal acaba de guardar un registro con la misma clave"},
    {"UpdateOfARowAnotherTerminalHolds", "UPDATE CODIGO SET NOMBRE = 'otra' WHERE CODIGO_ = 'A'", false, "",
     [](TFilaPropia &o, db::Statement &s) { return o.Actualizar(s); },
     "No se ha guardado Código A «Otro»: otro terminal está cambiando ahora estos datos"},
    {"DeleteOfARowAnotherRecordUses", "", true, "", [](TFilaPropia &o, db::Statement &s) { return o.Eliminar(s); },
     "No se ha eliminado Código A «Otro»: lo usa otro registro"},
    {"DeleteOfARowAnotherTerminalHolds", "UPDATE CODIGO SET NOMBRE = 'otra' WHERE CODIGO_ = 'A'", false, "",
     [](TFilaPropia &o, db::Statement &s) { return o.Eliminar(s); },
     "No se ha eliminado Código A «Otro»: otro terminal está cambiando ahora estos datos"},
    {"ARecordThatNamesItself", "UPDATE CODIGO SET NOMBRE = 'otra' WHERE CODIGO_ = 'A'", false, "la ficha A",
     [](TFilaPropia &o, db::Statement &s) { return o.Actualizar(s); },
     "No se ha guardado la ficha A: otro terminal está cambiando ahora estos datos"},
    {"AMemoryTheCallerTook", "", false, "",
     [](TFilaPropia &o, db::Statement &s) { return o.InsertarConNombre(s, "Nuevo"); },
     "No se ha guardado Código A «Nuevo»: otro terminal acaba de guardar un registro con la misma clave"},
};

// A refused write of the record's row is thrown naming the record as it
// names itself, said as a delete's when it is one, leaves the row as it was
// and puts the record's memory back.
TEST_P(FilaEnteraTest, ARefusalNamesTheRecordAndGivesItsMemoryBack) {
    const FilaRechazada &c = GetParam();
    if (c.usada) db_->exec("INSERT INTO USA VALUES ('A')");
    std::optional<testsupport::OtraTerminal> otra;
    // Made only if there is a statement to hold, that is, if its text is not empty. It lives to
    // the end of the test, so the row is still held during the write and the final read.
    if (*c.retenida) otra.emplace(*db_, c.retenida);
    o_.Nombrado = c.nombrado;
    // Taken after the other terminal's change, which is uncommitted and so not visible: the row
    // still reads n A.
    const std::vector<std::string> antes = Guardadas();
    try {
        c.escribir(o_, *s_);
        FAIL() << "the write was kept";
    } catch (const framework::ERechazo &e) {
        const std::string texto = e.what();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix without minding what the engine adds behind.
        EXPECT_EQ(texto.rfind(c.texto, 0), 0u) << texto;
    }
    // Exactly once, also when the caller made the memory itself: the step must not take a second
    // one and run both.
    EXPECT_EQ(o_.Devuelta, 1);
    EXPECT_EQ(o_.Nombre, "Otro");
    // Reads on the same transaction without a rollback by the test, so the refusal has to leave it
    // usable and free of a half-done write.
    EXPECT_EQ(Guardadas(), antes);
}

// Names each run after its caso, for instance Casos/FilaEnteraTest with the ending
// InsertOfAKeyTaken, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Casos, FilaEnteraTest, ::testing::ValuesIn(kFilasRechazadas),
                         [](const auto &info) { return std::string(info.param.caso); });

// Runs once and without a parameter although the fixture accepts one, so GetParam must not be
// called here.
TEST_F(FilaEnteraTest, AWriteKeptAnswersItsRowsAndPutsNothingBack) {
    // A is already stored, so the insert needs another key to be kept.
    o_.Codigo = "B";
    EXPECT_EQ(o_.Insertar(*s_), 1);
    o_.Nombre = "Otra vez";
    EXPECT_EQ(o_.Actualizar(*s_), 1);
    EXPECT_EQ(Guardadas(), (std::vector<std::string>{"A|n A", "B|Otra vez"}));
    EXPECT_EQ(o_.Eliminar(*s_), 1);
    EXPECT_EQ(Guardadas(), (std::vector<std::string>{"A|n A"}));
    EXPECT_EQ(o_.Devuelta, 0);
}

// ---- Browse navigation -------------------------------------------------------

class NavegacionTest : public ObjetoGestionTest {
protected:
    // Has to come after Store, as the rows are those found when the query opens. The browse uses
    // its own query because Consultar runs on q_ while the data set stays open.
    void OpenBrowse() {
        browse_ = std::make_unique<db::Query>(*tr_);
        browse_->sql().add("SELECT * FROM CODIGO ORDER BY CODIGO_");
        browse_->open();
    }
    // The open browse is closed before the base rolls back the transaction it reads through.
    void TearDown() override {
        browse_.reset();
        ObjetoGestionTest::TearDown();
    }
    std::unique_ptr<db::Query> browse_;
};

TEST_F(NavegacionTest, EmptyDataSet) {
    OpenBrowse();
    TCodigo o;
    o.DataSet = browse_.get();
    EXPECT_FALSE(o.First());
    EXPECT_FALSE(o.Last());
    EXPECT_FALSE(o.FindFirst());
    EXPECT_TRUE(o.Nuevo);
    o.Codigo = "A";
    o.GotoKey();
    EXPECT_TRUE(o.Next());  // as before: the key of an empty data set reads empty
    EXPECT_EQ(o.Codigo, "");
    // Set again because Next has just replaced the key with an empty one; without it the check on
    // Prior would prove nothing.
    o.Codigo = "A";
    EXPECT_TRUE(o.Prior());
    EXPECT_EQ(o.Codigo, "");
}

TEST_F(NavegacionTest, WithoutADataSetNothingMoves) {
    TCodigo o;
    o.Codigo = "A";
    EXPECT_FALSE(o.First());
    // With no data set Next answers false and leaves the key, whereas over an empty data set it
    // answers true and empties it.
    EXPECT_FALSE(o.Next());
    EXPECT_FALSE(o.FindFirst());
    EXPECT_EQ(o.Codigo, "A");
}

TEST_F(NavegacionTest, OneRow) {
    Store("CODIGO", {"SOLO"});
    OpenBrowse();
    TCodigo o;
    o.DataSet = browse_.get();
    EXPECT_TRUE(o.Last());
    EXPECT_EQ(o.Codigo, "SOLO");
    EXPECT_TRUE(o.Next());  // at the last record: the key stays there
    EXPECT_EQ(o.Codigo, "SOLO");
    EXPECT_TRUE(o.Prior());
    EXPECT_EQ(o.Codigo, "SOLO");
    // FindFirst loads the whole record, name included, while First, Last, Next and Prior bring
    // only the key.
    EXPECT_TRUE(o.FindFirst());
    EXPECT_EQ(o.Nombre, "n SOLO");
}

TEST_F(NavegacionTest, StepsThroughTheRecordsTakingOnlyTheKey) {
    Store("CODIGO", {"A", "B", "C"});
    OpenBrowse();
    TCodigo o;
    o.DataSet = browse_.get();
    EXPECT_TRUE(o.First());
    EXPECT_EQ(o.Codigo, "A");
    EXPECT_TRUE(o.Prior());  // at the first record: the key stays there
    EXPECT_EQ(o.Codigo, "A");
    EXPECT_TRUE(o.Next());
    EXPECT_EQ(o.Codigo, "B");
    EXPECT_EQ(o.Nombre, "");  // only the key: the caller then calls Consultar
    // The data set now stands on A while the object holds B. Stepping from the data set's position
    // would give B again; stepping from the object's key gives C.
    browse_->first();  // someone else moved the data set: Next starts from the object's key
    EXPECT_TRUE(o.Next());
    EXPECT_EQ(o.Codigo, "C");
    EXPECT_TRUE(o.Next());
    EXPECT_EQ(o.Codigo, "C");
    EXPECT_TRUE(o.Last());
    EXPECT_EQ(o.Codigo, "C");
    EXPECT_TRUE(o.Prior());
    EXPECT_EQ(o.Codigo, "B");
    // Reads on q_, so the browse query keeps its place.
    EXPECT_EQ(o.Consultar(*q_), 1);
    EXPECT_EQ(o.Nombre, "n B");
}

// ---- Collections ---------------------------------------------------------------

class TConjuntoCodigos : public TConjunto<TCodigo> {
public:
    int Cargar(db::Query &q) override { return LoadRows(q, {"SELECT * FROM CODIGO ORDER BY CODIGO_"}); }
};

// Cargar answers the number of rows loaded and Clear the number of items dropped, 0 when there
// were none. After two loads the count is 3 and not 6.
TEST_F(ObjetoGestionTest, CollectionsOwnAndReplaceTheirItems) {
    TConjuntoCodigos c;
    EXPECT_EQ(c.Clear(), 0);
    Store("CODIGO", {"A", "B", "C"});
    EXPECT_EQ(c.Cargar(*q_), 3);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(c.Cargar(*q_), 3);  // a second load replaces
    ASSERT_EQ(c.GetCount(), 3);
    // Through the base class the items are seen as plain business objects, reached by position
    // from 0. With three items, both 3 and -1 throw instead of returning null.
    TConjuntoBaseClass &base = c;
    EXPECT_EQ(base.GetItem(2)->GetKeyValue().toString(), "C");
    EXPECT_EQ(base.GetItem(0)->GetDescripcion(), "n A");
    EXPECT_FALSE(c.GetItem(0)->Nuevo);
    EXPECT_THROW(base.GetItem(3), std::out_of_range);
    EXPECT_THROW(base.GetItem(-1), std::out_of_range);
    EXPECT_EQ(c.Clear(), 3);
    EXPECT_EQ(c.GetCount(), 0);
}

}  // namespace
