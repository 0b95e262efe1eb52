// A document's payment split: entries loaded from payment-line rows.
#include "testsupport/MasterDbTest.h"
#include "treasury/ConjuntoImportesFP.h"

#include <stdexcept>
#include <string>

namespace {

// Tests how a payment split grows from query rows: AddImporte takes the row the query stands on
// plus an amount, builds an entry with its own payment method and adds the amount to Total. The
// fixture stores two payment methods and opens them as joined lines with repeated column names.
// Total is a running figure kept apart from the entries, so the tests check both after adding,
// resetting, clearing and a failed read.
class ConjuntoImportesFPTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The collection account is 2^32 + 1, which would shrink to 1 if it passed through 32
        // bits. The second method has no ledger account, so its line falls back to '43'.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, NVENCIMIENTOS, TPV, CTACONTABLE, ENTIDAD_COBRO, "
             "CUENTA_COBRO) VALUES (1, 'Efectivo', 2, 1, '57000000', 2100, 4294967297)");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, TPV) VALUES (2, 'Tarjeta', 0)");
    }
    // A payment line's row: the stored code, description and ledger account
    // before every FORMAPAGO column, as the owners select them.
    void OpenLines() {
        q_->sql().clear();
        q_->sql().add("SELECT F.FORMAPAGO_, 'Según línea ' || F.FORMAPAGO_ AS DESCRIPCION, "
                      "COALESCE(NULL, F.CTACONTABLE, '43') AS CTACONTABLE, F.* FROM FORMAPAGO F ORDER BY 1");
        q_->open();
    }
};

TEST_F(ConjuntoImportesFPTest, AmountsAddUpInTheOrderAdded) {
    TConjuntoImportesFP set;
    EXPECT_EQ(set.ClearImportes(), 0);
    EXPECT_EQ(set.Total, 0);

    OpenLines();
    set.AddImporte(*q_, 10.5);
    q_->next();
    set.AddImporte(*q_, -2.5);
    // Moving to the next line is the caller's job; AddImporte stays on the current one.
    EXPECT_EQ(q_->recNo(), 2);  // the query is not moved
    q_->close();

    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_DOUBLE_EQ(set.Total, 8.0);
    EXPECT_EQ(set.GetItem(0)->Importe, 10.5);
    EXPECT_EQ(set.GetItem(1)->Importe, -2.5);
    TFormaPago &efectivo = *set.GetItem(0)->FormaPago;
    EXPECT_EQ(efectivo.GetCodigo(), 1);
    EXPECT_EQ(efectivo.GetDescFormaPago(), "Según línea 1");  // the first column of a repeated name
    EXPECT_EQ(efectivo.GetCtaContable(), "57000000");
    EXPECT_TRUE(efectivo.TPV);
    // The stored row has 2 instalments, yet this field is expected to stay 0 here; the row without
    // a TPV column in a later test does load its 3.
    EXPECT_EQ(efectivo.NVENCIMIENTOS, 0);
    EXPECT_EQ(efectivo.CuentaCobro->GetCuenta(), 4294967297);
    EXPECT_EQ(efectivo.BancoCobro->ENTIDAD, 2100);
    EXPECT_EQ(set.GetItem(1)->FormaPago->GetCtaContable(), "43");
    EXPECT_FALSE(set.GetItem(1)->FormaPago->TPV);

    EXPECT_THROW(set.GetItem(2), std::out_of_range);
    EXPECT_THROW(set.GetItem(-1), std::out_of_range);

    // Returns how many entries were removed, 0 for an empty set.
    EXPECT_EQ(set.ClearImportes(), 2);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.Total, 0);
}

TEST_F(ConjuntoImportesFPTest, SetTotalLeavesTheEntries) {
    TConjuntoImportesFP set;
    OpenLines();
    set.AddImporte(*q_, 4);
    set.AddImporte(*q_, 5);
    // Resets the figure and keeps the two entries, so the next amount gives a Total of 3 with
    // three entries, not 12.
    set.SetTotal(0);
    EXPECT_EQ(set.GetCount(), 2);
    set.AddImporte(*q_, 3);
    q_->close();
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_DOUBLE_EQ(set.Total, 3.0);
    EXPECT_EQ(set.ClearImportes(), 3);
}

TEST_F(ConjuntoImportesFPTest, ARecordWithoutThePointOfSaleColumnLeavesTheFlagFalse) {
    TConjuntoImportesFP set;
    q_->sql().add("SELECT 1 AS FORMAPAGO_, 'Efectivo' AS DESCRIPCION, 3 AS NVENCIMIENTOS FROM RDB$DATABASE");
    q_->open();
    set.AddImporte(*q_, 1);
    q_->close();
    EXPECT_FALSE(set.GetItem(0)->FormaPago->TPV);
    EXPECT_EQ(set.GetItem(0)->FormaPago->NVENCIMIENTOS, 3);
}

TEST_F(ConjuntoImportesFPTest, AnUnreadableRecordAddsNothing) {
    TConjuntoImportesFP set;
    OpenLines();
    set.AddImporte(*q_, 2);
    q_->close();
    q_->sql().clear();
    q_->sql().add("SELECT 'no es un número' AS FORMAPAGO_ FROM RDB$DATABASE");
    q_->open();
    // The text cannot be turned into a number, so the read throws. Neither the entry nor its 7 may
    // remain: one entry and 2.0 are still there.
    EXPECT_ANY_THROW(set.AddImporte(*q_, 7));
    q_->close();
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_DOUBLE_EQ(set.Total, 2.0);
}

}  // namespace
