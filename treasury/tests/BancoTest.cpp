// Bank branches: the row, its accounts, province and country, navigation.
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Used to show that account numbers are not narrowed on the way: cut to its low 32 bits it would
// come back as 3755744309.
constexpr std::int64_t kCuentaGrande = 12345678901;  // above 2^32

// Adds a second country, a region and a province to the base fixture, so a test can tell a loaded
// country from the default 724. Stored and StoreAccount go straight to the table, which keeps the
// checks independent of what TBanco itself reads and writes.
class BancoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // The base runs first, since Exec needs the database it prepares. The inserts give values
        // by position, so a column added to one of these tables has to be added here too.
        MasterDbTest::SetUp();
        Exec("INSERT INTO PAIS VALUES (250, 'Francia', 'FR', 'FRA')");
        Exec("INSERT INTO AUTONOMIA VALUES (1, 'Andalucía', 724)");
        Exec("INSERT INTO PROVINCIA VALUES (41, 724, 'Sevilla', 1, 'ES618')");
    }

    // Builds an account that belongs to no branch until AddCuenta takes it. Init comes first, so
    // that whatever it resets cannot undo the values given here.
    static std::unique_ptr<TCuentaBancaria> Cuenta(std::int64_t numero, const std::string &iban = "",
                                                   bool propia = false) {
        auto c = std::make_unique<TCuentaBancaria>();
        c->Init();
        c->SetCuenta(numero);
        c->IBAN = iban;
        c->PROPIA = propia;
        return c;
    }

    // The stored accounts of a branch: number and IBAN, by number.
    std::vector<std::pair<std::int64_t, std::string>> Stored(int entidad, int sucursal) {
        // A query of its own on the fixture's transaction: it sees uncommitted rows and leaves q_
        // free for the object under test.
        db::Query q(*tr_);
        q.sql().add("SELECT CUENTA_, IBAN FROM CUENTABANCARIA WHERE ENTIDAD=" + std::to_string(entidad) +
                    " AND SUCURSAL=" + std::to_string(sucursal) + " ORDER BY CUENTA_");
        q.open();
        std::vector<std::pair<std::int64_t, std::string>> rows;
        for (q.first(); !q.eof(); q.next()) rows.emplace_back(q.field(0).asInt64(), q.field(1).asString());
        q.close();
        return rows;
    }

    // The IBAN is put between quotes as it stands, so pass text without an apostrophe. The account
    // is stored as not own.
    void StoreAccount(int entidad, int sucursal, std::int64_t numero, const std::string &iban) {
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, PROPIA, IBAN) VALUES (" +
             std::to_string(entidad) + ", " + std::to_string(sucursal) + ", " + std::to_string(numero) + ", 0, 'N', '" +
             iban + "')");
    }
};

TEST_F(BancoTest, ANewBranchIsInTheDefaultCountry) {
    TBanco b;
    EXPECT_EQ(b.Pais.PAIS_, 724);
    EXPECT_EQ(b.Pais.PAIS, "España");
    EXPECT_TRUE(b.Nuevo);
    EXPECT_EQ(b.GetNumCuentas(), 0);
    // Country and accounts are changed first, so the checks after Init prove a reset and not just
    // the constructor's values.
    b.Pais.SetCodigo(250);
    b.AddCuenta(Cuenta(1));
    b.Init();
    EXPECT_EQ(b.Pais.PAIS_, 724);
    EXPECT_EQ(b.GetNumCuentas(), 0);
}

// Follows one branch through insert, read into a second object, update and filtered reload. The
// branch's own columns each get a different value, so two of them swapped in the SQL or in the
// load would show.
TEST_F(BancoTest, RoundTripWithTwoAccounts) {
    TBanco b;
    b.Init();
    b.SetEntidad(2100);
    b.SetSucursal(418);
    b.NOMBREENTIDAD = "Caja Mesón";
    b.NOMBRESUCURSAL = "Triana";
    b.DIRECCION = "C/ Betis 1";
    b.POBLACION = "Sevilla";
    // A free text column, apart from the linked Provincia. Upper case here and 'Sevilla' in the
    // seeded row let the checks tell the two apart.
    b.PROVINCIA = "SEVILLA";
    b.TELEFONO = "954000000";
    b.FAX = "954000001";
    b.EMAIL = "triana@example.com";
    b.NOMBRECONTACTO1 = "Ana";
    b.CARGOCONTACTO1 = "Directora";
    b.TELEFONOCONTACTO1 = "600000001";
    b.EMAILCONTACTO1 = "ana@example.com";
    b.NOMBRECONTACTO2 = "Luis";
    b.CARGOCONTACTO2 = "Gestor";
    b.TELEFONOCONTACTO2 = "600000002";
    b.EMAILCONTACTO2 = "luis@example.com";
    b.IDCEDENTECUADERNO32 = 77;
    b.SUFIJOCUADERNO19 = "001";
    b.SUFIJOCUADERNO58 = "002";
    b.CTACONTABLE = "57200001";
    b.BIC = "CAIXESBBXXX";
    b.CODIGO_ABA = 26009593;
    b.Provincia.SetCodigo(41);
    b.Pais.SetCodigo(724);
    // The larger number is added first, so the order checked after the read comes from sorting and
    // not from insertion.
    b.AddCuenta(Cuenta(kCuentaGrande, "ES7621000418401234567891", true));
    b.AddCuenta(Cuenta(200, "ES00"));
    // The two accounts are saved along, but the result counts the branch row alone.
    EXPECT_EQ(b.Insertar(*s_), 1);
    EXPECT_FALSE(b.Nuevo);
    // Inserting ends the new state without marking the branch loaded; Consultar does that, and so
    // does ActualizarBIC.
    EXPECT_FALSE(b.Cargado);
    EXPECT_FALSE(b.GetCuenta(0)->Nuevo);

    TBanco r;
    r.Init();
    r.SetKeyValues({2100, 418});
    ASSERT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo);
    // The read closes the query it was given, so the same q_ can serve the next call.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(r.NOMBREENTIDAD, "Caja Mesón");
    EXPECT_EQ(r.GetDescripcion(), "Caja Mesón");
    EXPECT_EQ(r.NOMBRESUCURSAL, "Triana");
    EXPECT_EQ(r.DIRECCION, "C/ Betis 1");
    EXPECT_EQ(r.POBLACION, "Sevilla");
    EXPECT_EQ(r.PROVINCIA, "SEVILLA");
    EXPECT_EQ(r.TELEFONO, "954000000");
    EXPECT_EQ(r.FAX, "954000001");
    EXPECT_EQ(r.EMAIL, "triana@example.com");
    EXPECT_EQ(r.NOMBRECONTACTO1, "Ana");
    EXPECT_EQ(r.CARGOCONTACTO1, "Directora");
    EXPECT_EQ(r.TELEFONOCONTACTO1, "600000001");
    EXPECT_EQ(r.EMAILCONTACTO1, "ana@example.com");
    EXPECT_EQ(r.NOMBRECONTACTO2, "Luis");
    EXPECT_EQ(r.CARGOCONTACTO2, "Gestor");
    EXPECT_EQ(r.TELEFONOCONTACTO2, "600000002");
    EXPECT_EQ(r.EMAILCONTACTO2, "luis@example.com");
    EXPECT_EQ(r.IDCEDENTECUADERNO32, 77);
    EXPECT_EQ(r.SUFIJOCUADERNO19, "001");
    EXPECT_EQ(r.SUFIJOCUADERNO58, "002");
    EXPECT_EQ(r.CTACONTABLE, "57200001");
    EXPECT_EQ(r.BIC, "CAIXESBBXXX");
    EXPECT_EQ(r.CODIGO_ABA, 26009593);
    EXPECT_EQ(r.Provincia.PROVINCIA_, 41);
    // Only code 41 was given to the stored branch, so this name must come from the PROVINCIA row.
    EXPECT_EQ(r.Provincia.PROVINCIA, "Sevilla");
    EXPECT_EQ(r.Pais.PAIS_, 724);
    EXPECT_EQ(r.Pais.PAIS, "España");

    ASSERT_EQ(r.GetNumCuentas(), 2);  // in number order
    EXPECT_EQ(r.GetCuenta(0)->GetCuenta(), 200);
    EXPECT_EQ(r.GetCuenta(1)->GetCuenta(), kCuentaGrande);
    EXPECT_EQ(r.GetCuenta(1)->IBAN, "ES7621000418401234567891");
    EXPECT_TRUE(r.GetCuenta(1)->PROPIA);
    EXPECT_FALSE(r.GetCuenta(0)->PROPIA);
    // The accounts point back to the object that read them, not to the one that stored the rows.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.GetCuenta(i)->GetBanco(), &r);
        EXPECT_TRUE(r.GetCuenta(i)->Cargado);
    }

    // Changes through Actualizar, accounts included.
    r.NOMBRESUCURSAL = "Los Remedios";
    r.GetCuenta(0)->IBAN = "ES11";
    // IBAN is a plain field, so changing it leaves no trace; without this mark the save would pass
    // the account over.
    r.GetCuenta(0)->SetModificado(true);
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_EQ(Scalar("SELECT NOMBRESUCURSAL FROM BANCO WHERE ENTIDAD=2100 AND SUCURSAL=418").toString(),
              "Los Remedios");
    EXPECT_EQ(Stored(2100, 418),
              (std::vector<std::pair<std::int64_t, std::string>>{{200, "ES11"},
                                                                 {kCuentaGrande, "ES7621000418401234567891"}}));

    // Only the own accounts when asked.
    EXPECT_EQ(r.CargarCuentas(*q_, true), 1);
    // The filtered load replaces the list instead of adding to it: of the two accounts one is
    // left, and index 1 is out of range.
    ASSERT_EQ(r.GetNumCuentas(), 1);
    EXPECT_EQ(r.GetCuenta(0)->GetCuenta(), kCuentaGrande);
    EXPECT_THROW(r.GetCuenta(1), std::out_of_range);
}

TEST_F(BancoTest, ActualizarBICWritesTheBICAlone) {
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD, BIC) VALUES (1, 2, 'Uno', 'OLD')");
    TBanco b;
    b.SetEntidad(1);
    b.SetSucursal(2);
    // Differs from the stored 'Uno' on purpose: a statement that wrote the whole row would
    // overwrite it.
    b.NOMBREENTIDAD = "not written";
    b.BIC = "NEWBICXX";
    b.SetModificado(true);
    EXPECT_EQ(b.ActualizarBIC(*s_), 1);
    EXPECT_TRUE(b.Cargado);
    // The mark goes even though the changed name was not written, so it no longer tells that
    // NOMBREENTIDAD differs from the row.
    EXPECT_FALSE(b.Modificado);
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO WHERE ENTIDAD=1").toString(), "NEWBICXX");
    EXPECT_EQ(Scalar("SELECT NOMBREENTIDAD FROM BANCO WHERE ENTIDAD=1").toString(), "Uno");
}

// The stored accounts of the branch end equal to the list, whatever was
// stored before; another branch's accounts are never touched.
TEST_F(BancoTest, GuardarCuentasMakesTheStoredAccountsEqualToTheList) {
    using Rows = std::vector<std::pair<std::int64_t, std::string>>;
    // One scenario: the branch is read with accounts 100, 300 and kCuentaGrande, edit alters the
    // list in memory, and expected holds the rows the save must leave, in number order.
    struct Case {
        const char *name;
        std::function<void(TBanco &)> edit;  // on the branch as read
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](TBanco &) {}, {{100, "A"}, {300, "C"}, {kCuentaGrande, "G"}}},
        {"empty list", [](TBanco &b) { b.ClearCuentas(); }, {}},
        {"removed",
         [](TBanco &b) { b.Cuentas.erase(b.Cuentas.begin() + 1); },
         {{100, "A"}, {kCuentaGrande, "G"}}},
        {"added",
         [](TBanco &b) { b.AddCuenta(Cuenta(kCuentaGrande + 1, "N")); },
         {{100, "A"}, {300, "C"}, {kCuentaGrande, "G"}, {kCuentaGrande + 1, "N"}}},
        {"changed",
         [](TBanco &b) {
             // Account 100 is changed and marked, so 'A2' is stored; account 300 is changed
             // without the mark and keeps 'C' in the table.
             b.GetCuenta(0)->IBAN = "A2";
             b.GetCuenta(0)->SetModificado(true);
             b.GetCuenta(1)->IBAN = "not saved: not marked";
         },
         {{100, "A2"}, {300, "C"}, {kCuentaGrande, "G"}}},
        {"all at once",
         [](TBanco &b) {
             // Once 100 is erased, index 0 is account 300, which therefore gets 'C2'. Account 50
             // is appended at the end of the list but expected first, since Stored sorts by
             // number.
             b.Cuentas.erase(b.Cuentas.begin());
             b.GetCuenta(0)->IBAN = "C2";
             b.GetCuenta(0)->SetModificado(true);
             b.AddCuenta(Cuenta(50, "F"));
         },
         {{50, "F"}, {300, "C2"}, {kCuentaGrande, "G"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test's database, so each begins by wiping the accounts the previous
        // one left.
        Exec("DELETE FROM CUENTABANCARIA");
        StoreAccount(9, 1, 100, "A");
        StoreAccount(9, 1, 300, "C");
        StoreAccount(9, 1, kCuentaGrande, "G");
        // Has the same number as an account of branch 1: a delete or update by number alone would
        // change this row too.
        StoreAccount(9, 2, 100, "other branch");
        // The branch row survives from one case to the next, so a plain INSERT would collide from
        // the second case on.
        Exec("UPDATE OR INSERT INTO BANCO (ENTIDAD, SUCURSAL) VALUES (9, 1) MATCHING (ENTIDAD, SUCURSAL)");

        TBanco b;
        b.SetKeyValues({9, 1});
        ASSERT_EQ(b.Consultar(*q_), 1);
        ASSERT_EQ(b.GetNumCuentas(), 3);
        c.edit(b);
        b.GuardarCuentas(*s_);
        EXPECT_EQ(Stored(9, 1), c.expected);
        EXPECT_EQ(Stored(9, 2), (Rows{{100, "other branch"}}));

        // A second save with nothing changed keeps the same rows.
        b.GuardarCuentas(*s_);
        EXPECT_EQ(Stored(9, 1), c.expected);
    }
}

// An account number read with a fraction is kept as the whole number the
// row stores: the next save neither deletes nor loses it.
TEST_F(BancoTest, AnAccountNumberWithAFractionSurvivesTheNextSave) {
    TBanco b;
    b.SetEntidad(5);
    b.SetSucursal(6);
    // RDB$DATABASE is Firebird's one-row system table, so this yields a single made-up row. The
    // number is 2^32 plus a fraction: cutting it gives 4294967296, rounding would give 4294967297,
    // and keeping only the low 32 bits would give 0.
    q_->sql().add("SELECT CAST(4294967296.75 AS DOUBLE PRECISION) AS CUENTA_, 'S' AS PROPIA FROM RDB$DATABASE");
    q_->open();
    auto cuenta = std::make_unique<TCuentaBancaria>();
    cuenta->SetDatos(*q_);
    q_->close();
    EXPECT_EQ(cuenta->GetCuenta(), 4294967296);
    // Marked new because the account has no stored row yet, although it was filled from a data
    // set.
    cuenta->SetNuevo(true);
    b.AddCuenta(std::move(cuenta));
    EXPECT_EQ(b.Insertar(*s_), 1);
    EXPECT_EQ(Stored(5, 6), (std::vector<std::pair<std::int64_t, std::string>>{{4294967296, ""}}));
    b.Actualizar(*s_);
    EXPECT_EQ(Stored(5, 6), (std::vector<std::pair<std::int64_t, std::string>>{{4294967296, ""}}));
}

TEST_F(BancoTest, NoProvinceOrCountryIsStoredAsNullAndReadsAsTheDefaultCountry) {
    TBanco b;
    b.SetEntidad(3);
    b.SetSucursal(4);
    // Code 0 means none. A new branch starts with country 724, so the country has to be cleared by
    // hand to store a NULL.
    b.Provincia.SetCodigo(0);
    b.Pais.SetCodigo(0);
    b.Insertar(*s_);
    EXPECT_TRUE(Scalar("SELECT PROVINCIA_ FROM BANCO WHERE ENTIDAD=3").isNull());
    EXPECT_TRUE(Scalar("SELECT PAIS_ FROM BANCO WHERE ENTIDAD=3").isNull());

    TBanco r;
    // Set to another country before the read, so the 724 checked below can come only from the read
    // and not from the constructor.
    r.Pais.SetCodigo(250);
    r.SetKeyValues({3, 4});
    ASSERT_EQ(r.Consultar(*q_), 1);
    EXPECT_EQ(r.Provincia.PROVINCIA_, 0);
    EXPECT_EQ(r.Pais.PAIS_, 724);
    EXPECT_EQ(r.Pais.PAIS, "España");
    // Saved again as it was read, the branch stays without a country; a
    // country given after the read is stored.
    r.Actualizar(*s_);
    EXPECT_TRUE(Scalar("SELECT PAIS_ FROM BANCO WHERE ENTIDAD=3").isNull());
    r.Pais.SetCodigo(250);
    r.Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT PAIS_ FROM BANCO WHERE ENTIDAD=3").toInt(), 250);
}

TEST_F(BancoTest, SetDatosGivesTheCountryToTheBranchAndItsProvince) {
    // A row of four columns made up without any table: it has no name column, so fields missing
    // from a data set can be checked too.
    q_->sql().add("SELECT 7 AS ENTIDAD, 8 AS SUCURSAL, 250 AS PAIS_, 75 AS PROVINCIA_ FROM RDB$DATABASE");
    q_->open();
    TBanco b;
    b.NOMBREENTIDAD = "kept";
    b.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(b.ENTIDAD, 7);
    EXPECT_EQ(b.SUCURSAL, 8);
    EXPECT_EQ(b.Pais.PAIS_, 250);
    // The single PAIS_ column feeds two objects, the branch's country and the one its province
    // holds.
    EXPECT_EQ(b.Provincia.Pais->PAIS_, 250);
    EXPECT_EQ(b.Provincia.PROVINCIA_, 75);
    EXPECT_EQ(b.NOMBREENTIDAD, "kept");  // a column the row lacks
    EXPECT_TRUE(b.Cargado);
    EXPECT_FALSE(b.Nuevo);
}

TEST_F(BancoTest, EliminarDeletesTheBranchRowOnly) {
    TBanco b;
    b.SetEntidad(10);
    b.SetSucursal(20);
    b.AddCuenta(Cuenta(1));
    b.AddCuenta(Cuenta(2));
    b.Insertar(*s_);
    EXPECT_EQ(b.Eliminar(*s_), 1);
    EXPECT_TRUE(Scalar("SELECT COUNT(*) FROM BANCO WHERE ENTIDAD=10").toInt() == 0);
    // Both account rows outlive the branch. Removing them is a separate step, such as
    // GuardarCuentas with an empty list.
    EXPECT_EQ(Stored(10, 20).size(), 2u);
    EXPECT_EQ(b.GetNumCuentas(), 2);
    // A second delete finds no row and reports it as 0, without an exception.
    EXPECT_EQ(b.Eliminar(*s_), 0);
}

TEST_F(BancoTest, ConsultarOfAMissingPairChangesNothing) {
    TBanco b;
    b.SetKeyValues({404, 1});
    // Name, country and an account are set beforehand, so a reset made before the row is known to
    // exist would show.
    b.NOMBREENTIDAD = "as it was";
    b.Pais.SetCodigo(250);
    b.AddCuenta(Cuenta(33));
    EXPECT_EQ(b.Consultar(*q_), 0);
    EXPECT_EQ(b.NOMBREENTIDAD, "as it was");
    EXPECT_EQ(b.Pais.PAIS_, 250);
    ASSERT_EQ(b.GetNumCuentas(), 1);
    EXPECT_EQ(b.GetCuenta(0)->GetCuenta(), 33);
    // Still new after the failed read, just as it was before.
    EXPECT_TRUE(b.Nuevo);
}

TEST_F(BancoTest, ExisteLooksAtBothCodes) {
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL) VALUES (1, 2)");
    TBanco b;
    b.SetKeyValues({1, 2});
    EXPECT_TRUE(b.Existe(*q_));
    // This pair and the next each differ from the stored one in a single code, so a lookup by one
    // code alone would fail one of the two checks.
    b.SetKeyValues({1, 3});
    EXPECT_FALSE(b.Existe(*q_));
    b.SetKeyValues({2, 2});
    EXPECT_FALSE(b.Existe(*q_));
    // Finding nothing is an ordinary answer here: neither outcome leaves a message.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(BancoTest, KeyValuesTakeTheFirstAndTheLastElement) {
    TBanco b;
    // The first element, 11, becomes ENTIDAD and the last, the text "33", becomes SUCURSAL as a
    // number; 99 is ignored. With one element, first and last coincide and both codes become 5. An
    // empty list has neither and throws.
    b.SetKeyValues({db::Value(11), db::Value(99), db::Value("33")});
    EXPECT_EQ(b.ENTIDAD, 11);
    EXPECT_EQ(b.SUCURSAL, 33);
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{11, 33}));
    b.SetKeyValues({db::Value(5)});
    EXPECT_EQ(b.ENTIDAD, 5);
    EXPECT_EQ(b.SUCURSAL, 5);
    EXPECT_THROW(b.SetKeyValues({}), std::invalid_argument);
}

TEST_F(BancoTest, NavigationOverThreeBranches) {
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (1, 1, 'Uno')");
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (1, 2, 'Uno bis')");
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD) VALUES (2, 1, 'Dos')");
    q_->sql().add("SELECT * FROM BANCO ORDER BY ENTIDAD, SUCURSAL");
    q_->open();
    TBanco b;
    EXPECT_FALSE(b.First());  // no browse data set
    b.DataSet = q_.get();

    // FindFirst loads the record, name included, while the moves after it set only the codes; that
    // is why 'Uno' is still there at the end.
    ASSERT_TRUE(b.FindFirst());
    EXPECT_EQ(b.NOMBREENTIDAD, "Uno");
    EXPECT_TRUE(b.Next());
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{1, 2}));
    EXPECT_TRUE(b.Next());
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{2, 1}));
    EXPECT_TRUE(b.Next());  // past the end: still true, on the last record
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{2, 1}));
    // The step past the end stayed on (2, 1), so one step back is enough to reach (1, 2).
    EXPECT_TRUE(b.Prior());
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{1, 2}));
    EXPECT_TRUE(b.First());
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{1, 1}));
    EXPECT_TRUE(b.Last());
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{2, 1}));
    EXPECT_EQ(b.NOMBREENTIDAD, "Uno");  // navigation moves only the codes

    // The locate uses both codes: from (1, 2) the next one is (2, 1).
    b.SetKeyValues({1, 2});
    // The move starts from the object's codes, not from where Last left the data set. A locate by
    // ENTIDAD alone would stop at (1, 1) and Next would give (1, 2).
    b.Next();
    EXPECT_EQ(b.GetKeyValues(), (std::vector<db::Value>{2, 1}));
    q_->close();

    // Cleared first because add appends to the text already there. The new condition matches no
    // row, which tests an open but empty data set, unlike the missing one at the start.
    q_->sql().clear();
    q_->sql().add("SELECT * FROM BANCO WHERE ENTIDAD < 0");
    q_->open();
    EXPECT_FALSE(b.First());
    EXPECT_FALSE(b.Last());
    EXPECT_FALSE(b.FindFirst());
    q_->close();
}

TEST_F(BancoTest, NavigationOverAccountsReadsNumbersBeyond32Bits) {
    TBanco b;
    b.SetKeyValues({1, 1});
    // Stored out of order; the query's ORDER BY makes the walk go 7, 300, kCuentaGrande.
    for (std::int64_t n : {std::int64_t{7}, kCuentaGrande, std::int64_t{300}}) StoreAccount(1, 1, n, "");
    // The lowest number of all, but its branch sorts after (1, 1), so this is the record Last
    // reaches.
    StoreAccount(1, 2, 5, "other branch");
    q_->sql().add("SELECT * FROM CUENTABANCARIA ORDER BY ENTIDAD, SUCURSAL, CUENTA_");
    q_->open();
    TCuentaBancaria c;
    c.SetBanco(&b);
    c.DataSet = q_.get();
    ASSERT_TRUE(c.First());
    EXPECT_EQ(c.GetCuenta(), 7);
    EXPECT_TRUE(c.Next());
    EXPECT_EQ(c.GetCuenta(), 300);
    EXPECT_TRUE(c.Next());
    EXPECT_EQ(c.GetCuenta(), kCuentaGrande);
    EXPECT_TRUE(c.Prior());
    EXPECT_EQ(c.GetCuenta(), 300);
    EXPECT_TRUE(c.Last());  // the other branch's account; the bank is not read
    EXPECT_EQ(c.GetCuenta(), 5);
    // The account has moved to a row of branch 2 while its bank still says branch 1: navigation
    // changes the number and leaves the linked bank as it was.
    EXPECT_EQ(b.SUCURSAL, 1);
    EXPECT_TRUE(c.Next());  // past the end: still true, on the last record
    EXPECT_EQ(c.GetCuenta(), 5);
    q_->close();
}

}  // namespace
