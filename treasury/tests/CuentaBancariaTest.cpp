// Bank accounts: keyed through the bank they point to.
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Tests a bank account whose stored key is its bank's entity and branch plus its own number. The
// account holds a pointer to a TBanco and takes the first two key parts from it, so a bank must be
// set before reading or writing. The tests save and reload accounts, feed hand-made rows to
// SetDatos, and check what Init and Assign leave alone. This number is used as the account number
// to catch truncation to 32 bits.
constexpr std::int64_t kCuentaGrande = 98765432109;  // above 2^32

// banco_ is declared before cuenta_ and so is destroyed after it, which keeps the account's
// pointer valid for the account's whole life.
class CuentaBancariaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        banco_.SetKeyValues({2100, 418});
        cuenta_.Init();
        cuenta_.SetBanco(&banco_);
    }
    // Loads the first row of the select into cuenta_ without resetting it first, so fields whose
    // columns are absent keep what an earlier step put there.
    void Load(const std::string &select) {
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        cuenta_.SetDatos(*q_);
        q_->close();
    }
    TBanco banco_;
    TCuentaBancaria cuenta_;
};

TEST_F(CuentaBancariaTest, RoundTripOfANumberAbove32Bits) {
    cuenta_.SetCuenta(kCuentaGrande);
    cuenta_.DC = 45;
    cuenta_.CTACONTABLE = "57200002";
    cuenta_.PROPIA = true;
    cuenta_.IBAN = "ES9121000418450200051332";
    EXPECT_EQ(cuenta_.Insertar(*s_), 1);
    EXPECT_FALSE(cuenta_.Nuevo);
    // A fresh insert is neither new nor loaded; the separate object r below has to read the row to
    // become loaded.
    EXPECT_FALSE(cuenta_.Cargado);
    EXPECT_EQ(Scalar("SELECT CUENTA_ FROM CUENTABANCARIA").toInt64(), kCuentaGrande);
    EXPECT_EQ(Scalar("SELECT PROPIA FROM CUENTABANCARIA").toString(), "S");

    TCuentaBancaria r;
    r.SetBanco(&banco_);
    r.SetCuenta(kCuentaGrande);
    ASSERT_EQ(r.Consultar(*q_), 1);
    EXPECT_EQ(r.DC, 45);
    EXPECT_EQ(r.CTACONTABLE, "57200002");
    EXPECT_TRUE(r.PROPIA);
    EXPECT_EQ(r.IBAN, "ES9121000418450200051332");
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo);

    r.DC = 46;
    r.PROPIA = false;
    r.CTACONTABLE = "";
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_TRUE(r.Cargado);
    // DC 46, PROPIA as N and an empty ledger account join to "46N". A null ledger account would
    // make the whole result null, so this also shows that it was stored empty.
    EXPECT_EQ(Scalar("SELECT DC || PROPIA || CTACONTABLE FROM CUENTABANCARIA").toString(), "46N");

    r.IBAN = "ES00";
    r.DC = 1;
    r.CTACONTABLE = "not written";
    // Writes the IBAN together with DC but not the ledger account, so the text set just above
    // never reaches the table and the result ends in a bare slash.
    EXPECT_EQ(r.ActualizarIBAN(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IBAN || '/' || DC || '/' || CTACONTABLE FROM CUENTABANCARIA").toString(), "ES00/1/");

    EXPECT_EQ(r.Eliminar(*s_), 1);
    EXPECT_EQ(r.Eliminar(*s_), 0);  // no longer stored
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CUENTABANCARIA").toInt(), 0);
}

TEST_F(CuentaBancariaTest, AccountZeroIsStoredAsZero) {
    // Init leaves the number at 0 and no other is set; zero is a valid key part here, not a sign
    // of a missing account.
    EXPECT_EQ(cuenta_.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT CUENTA_ FROM CUENTABANCARIA").toInt64(), 0);
}

TEST_F(CuentaBancariaTest, ConsultarOfAMissingAccountReturnsZero) {
    cuenta_.SetCuenta(1);
    cuenta_.IBAN = "kept";
    // Finding no row returns 0 and leaves both the typed IBAN and the new state in place.
    EXPECT_EQ(cuenta_.Consultar(*q_), 0);
    EXPECT_EQ(cuenta_.IBAN, "kept");
    EXPECT_TRUE(cuenta_.Nuevo);
}

// A customer's joined row carries the customer's ledger account first and
// the account's as its second copy.
TEST_F(CuentaBancariaTest, SetDatosTakesTheSecondLedgerAccountOfAJoinedRow) {
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, CTACONTABLE) VALUES (2100, 418, '43000001')");
    Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN) "
         "VALUES (2100, 418, 98765432109, 7, '57200003', 'S', 'ES12')");
    // The order B.*, C.* matters: the row holds CTACONTABLE twice, first 43000001 and then
    // 57200003, and the account must take the latter.
    Load("SELECT B.*, C.* FROM BANCO B JOIN CUENTABANCARIA C ON C.ENTIDAD=B.ENTIDAD AND C.SUCURSAL=B.SUCURSAL");
    EXPECT_EQ(cuenta_.CTACONTABLE, "57200003");
    EXPECT_EQ(cuenta_.GetCuenta(), kCuentaGrande);
    EXPECT_EQ(cuenta_.DC, 7);
    EXPECT_TRUE(cuenta_.PROPIA);
    EXPECT_EQ(cuenta_.IBAN, "ES12");
    EXPECT_TRUE(cuenta_.Cargado);
    EXPECT_EQ(cuenta_.GetBanco(), &banco_);

    // With one copy of the column there is no second to prefer, so the single one is used.
    Load("SELECT '43000009' AS CTACONTABLE FROM RDB$DATABASE");
    EXPECT_EQ(cuenta_.CTACONTABLE, "43000009");
    EXPECT_EQ(cuenta_.IBAN, "ES12");  // a column the row lacks
}

TEST_F(CuentaBancariaTest, OnlyAnUpperCaseSIsOwn) {
    const struct {
        const char *stored;
        bool own;
    } cases[] = {{"S", true}, {"s", false}, {"N", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Starts from the opposite of the expected value, so the check cannot pass unless the load
        // really sets the flag.
        cuenta_.PROPIA = !c.own;
        Load(std::string("SELECT CAST('") + c.stored + "' AS VARCHAR(1)) AS PROPIA FROM RDB$DATABASE");
        EXPECT_EQ(cuenta_.PROPIA, c.own);
    }
    cuenta_.PROPIA = true;
    Load("SELECT CAST(NULL AS VARCHAR(1)) AS PROPIA FROM RDB$DATABASE");
    EXPECT_FALSE(cuenta_.PROPIA);
}

TEST_F(CuentaBancariaTest, InitAndAssignLeaveTheBank) {
    TBanco otro;
    otro.SetKeyValues({1, 1});
    TCuentaBancaria fuente;
    fuente.SetBanco(&otro);
    fuente.SetCuenta(kCuentaGrande);
    fuente.DC = 3;
    fuente.CTACONTABLE = "57";
    fuente.PROPIA = true;
    fuente.IBAN = "ES34";
    // Sets both flags opposite to those of cuenta_, so that copying them would show up in the
    // checks below.
    fuente.SetCargado(true);
    fuente.SetNuevo(false);

    EXPECT_EQ(&cuenta_.Assign(fuente), &cuenta_);
    EXPECT_EQ(cuenta_.GetCuenta(), kCuentaGrande);
    EXPECT_EQ(cuenta_.DC, 3);
    EXPECT_EQ(cuenta_.CTACONTABLE, "57");
    EXPECT_TRUE(cuenta_.PROPIA);
    EXPECT_EQ(cuenta_.IBAN, "ES34");
    EXPECT_EQ(cuenta_.GetBanco(), &banco_);
    EXPECT_TRUE(cuenta_.Nuevo);  // the flags are not copied
    EXPECT_FALSE(cuenta_.Cargado);
    // Stored under its own bank's codes.
    cuenta_.Insertar(*s_);
    // The source belonged to bank 1-1; the row is stored under 2100-418 because Assign did not
    // bring the other bank along.
    EXPECT_EQ(Scalar("SELECT ENTIDAD || '-' || SUCURSAL FROM CUENTABANCARIA").toString(), "2100-418");

    cuenta_.SetCargado(true);
    cuenta_.Init();
    EXPECT_EQ(cuenta_.GetCuenta(), 0);
    EXPECT_EQ(cuenta_.DC, 0);
    EXPECT_EQ(cuenta_.CTACONTABLE, "");
    EXPECT_FALSE(cuenta_.PROPIA);
    EXPECT_EQ(cuenta_.IBAN, "");
    EXPECT_TRUE(cuenta_.Nuevo);
    EXPECT_FALSE(cuenta_.Cargado);
    // Init clears the account's own fields but keeps the bank, so the object can be reused without
    // calling SetBanco again.
    EXPECT_EQ(cuenta_.GetBanco(), &banco_);
}

TEST_F(CuentaBancariaTest, WithoutABankOrAGenericKeyTheAccountRefuses) {
    // Without a bank the key has no entity or branch, so each of these operations must throw
    // std::logic_error.
    TCuentaBancaria sinBanco;
    EXPECT_THROW(sinBanco.Consultar(*q_), std::logic_error);
    EXPECT_THROW(sinBanco.Insertar(*s_), std::logic_error);
    EXPECT_THROW(sinBanco.Actualizar(*s_), std::logic_error);
    EXPECT_THROW(sinBanco.Eliminar(*s_), std::logic_error);
    EXPECT_THROW(sinBanco.ActualizarIBAN(*s_), std::logic_error);
    EXPECT_THROW(sinBanco.GotoKey(), std::logic_error);
    // An account's table and key are its holder's business.
    EXPECT_THROW(cuenta_.Existe(*q_), std::logic_error);
    EXPECT_THROW(cuenta_.GetPrimerCodigoLibre(*q_), std::logic_error);
    // Confirms that the refused calls wrote nothing.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CUENTABANCARIA").toInt(), 0);
}

}  // namespace
