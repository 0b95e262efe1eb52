// Vouchers: the first-gap numbering and its bound, the expiry written as NULL
// when there is none, the two amounts on insert and update, a voucher
// without customer, the flags after each operation and the key refusing a
// number taken twice.
#include "tickets/Vale.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

// Fixture for the voucher tests: rows are put in and columns read back with plain SQL, so what
// TVale writes is checked without relying on its own reading, and the reverse.
class ValeTest : public MasterDbTest<> {
protected:
    void Store(const std::vector<int> &numeros) {
        for (int n : numeros) Exec("INSERT INTO VALE (VALE_) VALUES (" + std::to_string(n) + ")");
    }
    // Turns the result into an int, so it suits cases where a number is free; the null given when
    // none is left has to be checked on the returned value itself.
    int Next() {
        TVale v;
        return v.GetPrimerCodigoLibre(*q_).toInt();
    }
    // Gives a null value both for a NULL column and for a row that is gone, which is how the
    // delete is checked through the key column.
    db::Value Col(int vale, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM VALE WHERE VALE_=" + std::to_string(vale));
    }
};

// The voucher numbers already in the table and the number that must be offered next.
struct NumeracionCase {
    std::vector<int> stored;
    int expected;
};

class ValeNumeracion : public ValeTest, public ::testing::WithParamInterface<NumeracionCase> {};

TEST_P(ValeNumeracion, FirstPositiveGap) {
    Store(GetParam().stored);
    EXPECT_EQ(Next(), GetParam().expected);
}

// The lowest free number from 1 up is expected: {1, 3} gives 2, {2, 3} gives 1, and in {-4, 0, 1}
// zero and the negative are passed over, giving 2.
INSTANTIATE_TEST_SUITE_P(Casos, ValeNumeracion,
                         ::testing::Values(NumeracionCase{{}, 1}, NumeracionCase{{1, 2, 3}, 4},
                                           NumeracionCase{{1, 3}, 2}, NumeracionCase{{2, 3}, 1},
                                           NumeracionCase{{-4, 0, 1}, 2}));

TEST_F(ValeTest, NumberingStopsAtItsBound) {
    // One block run by the engine fills 1 to 9998, leaving 9999 as the last number to be offered.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 9998) DO BEGIN "
         "INSERT INTO VALE (VALE_) VALUES (:I); I = I + 1; END END");
    EXPECT_EQ(Next(), 9999);
    Store({9999});
    TVale v;
    EXPECT_TRUE(v.GetPrimerCodigoLibre(*q_).isNull()) << "every number up to the bound is taken: none is free";
    // A full table is not a final state: freeing a number in the middle makes it available again.
    Exec("DELETE FROM VALE WHERE VALE_ = 5000");
    EXPECT_EQ(Next(), 5000);
}

TEST_F(ValeTest, WritesAndReadsEveryField) {
    TVale v;
    v.VALE_ = 7;
    v.TIPO = 2;
    v.CLIENTE_ = 43;
    v.IMPORTE = 12.5;
    v.IMPORTE_ORIG = 99.0;  // an insert writes the amount instead
    v.PORAPLICA = 50.0;
    v.FECHAEXPED = db::DateTime::fromParts(2026, 3, 4, 17, 30);
    // The 9:00 is there to be lost: the column keeps the day, so the read below expects 30 June
    // without a time.
    v.CADUCIDAD = db::DateTime::fromParts(2026, 6, 30, 9, 0);
    v.Caja.SetCodigo(3);
    v.SINCRONIZADO = true;
    v.TIMEUPDATE = db::DateTime::fromParts(2026, 3, 4, 17, 31, 2);
    v.DELEGACION = 4;
    v.OBSERVACIONES = "cumpleaños";
    EXPECT_EQ(v.Insertar(*s_), 1);
    EXPECT_TRUE(v.Emitido);
    EXPECT_FALSE(v.Nuevo || v.Modificado || v.Cargado);
    EXPECT_EQ(Col(7, "IMPORTE").toDouble(), 12.5);
    EXPECT_EQ(Col(7, "IMPORTE_ORIG").toDouble(), 12.5);
    EXPECT_TRUE(Col(7, "FECHACANCELACION").isNull());

    // A second object does the reading, so the values compared below can come from the row alone.
    TVale r;
    r.VALE_ = 7;
    EXPECT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo || r.Modificado || r.Emitido);
    EXPECT_EQ(r.TIPO, 2);
    EXPECT_EQ(r.CLIENTE_, 43);
    EXPECT_EQ(r.IMPORTE_ORIG, 12.5);
    EXPECT_EQ(r.PORAPLICA, 50.0);
    EXPECT_EQ(r.FECHAEXPED, db::DateTime::fromParts(2026, 3, 4));  // written as a date
    EXPECT_EQ(r.CADUCIDAD, db::DateTime::fromParts(2026, 6, 30));
    EXPECT_EQ(r.Caja.CAJA_, 3);
    EXPECT_TRUE(r.SINCRONIZADO);
    EXPECT_EQ(r.TIMEUPDATE, v.TIMEUPDATE);
    EXPECT_EQ(r.DELEGACION, 4);
    EXPECT_EQ(r.OBSERVACIONES, "cumpleaños");

    // Two different amounts show that an update writes each to its own column, where the insert
    // stored 12.5 in both.
    r.IMPORTE = 10.0;
    r.IMPORTE_ORIG = 20.0;
    r.SINCRONIZADO = false;
    // The read left this flag off; it is raised by hand so that an update clearing it would be
    // noticed.
    r.Emitido = true;
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_FALSE(r.Nuevo || r.Modificado || r.Cargado);
    EXPECT_TRUE(r.Emitido);  // the update leaves it
    EXPECT_EQ(Col(7, "IMPORTE").toDouble(), 10.0);
    EXPECT_EQ(Col(7, "IMPORTE_ORIG").toDouble(), 20.0);
    EXPECT_EQ(Col(7, "SINCRONIZADO").toString(), "N");

    // The delete turns Cargado back on and Emitido off, the reverse of how the update left them,
    // although the row no longer exists.
    EXPECT_EQ(r.Eliminar(*s_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo || r.Modificado || r.Emitido);
    EXPECT_TRUE(Col(7, "VALE_").isNull());
}

// An expiry to write, and whether the column must end up NULL.
struct CaducidadCase {
    db::DateTime caducidad;
    bool nula;
};

class ValeCaducidad : public ValeTest, public ::testing::WithParamInterface<CaducidadCase> {};

// No expiry, a date before the zero date and a time on the zero date itself
// are all "none"; a real date is kept as a date.
TEST_P(ValeCaducidad, ExpiryIsNullWhenNotAfterTheZeroDate) {
    // Insert and update must treat the expiry alike; the row is deleted at the end of each pass so
    // that number 1 can be stored again.
    for (bool actualizar : {false, true}) {
        TVale v;
        v.VALE_ = 1;
        v.CADUCIDAD = GetParam().caducidad;
        if (actualizar) {
            Store({1});
            v.Actualizar(*s_);
        } else {
            v.Insertar(*s_);
        }
        db::Value c = Col(1, "CADUCIDAD");
        EXPECT_EQ(c.isNull(), GetParam().nula) << (actualizar ? "update" : "insert");
        if (!GetParam().nula) {
            EXPECT_EQ(c.toDateTime(), GetParam().caducidad.date());
        }
        TVale r;
        r.VALE_ = 1;
        // A leftover date, so that reading a NULL has to reset the field and not merely leave it
        // alone.
        r.CADUCIDAD = db::DateTime(12345.0);
        r.Consultar(*q_);
        EXPECT_EQ(r.CADUCIDAD, GetParam().nula ? db::DateTime() : GetParam().caducidad.date());
        Exec("DELETE FROM VALE");
    }
}

// The limit is a whole day: 0.75 is 18:00 on the zero date and counts as none, while 8:00 on the
// following day, 31 December 1899, is stored as that day.
INSTANTIATE_TEST_SUITE_P(Casos, ValeCaducidad,
                         ::testing::Values(CaducidadCase{db::DateTime(), true},
                                           CaducidadCase{db::DateTime(0.75), true},
                                           CaducidadCase{db::DateTime::fromParts(1899, 12, 1), true},
                                           CaducidadCase{db::DateTime::fromParts(1899, 12, 31, 8), false},
                                           CaducidadCase{db::DateTime::fromParts(2027, 1, 15, 23, 59), false}));

TEST_F(ValeTest, NoCustomerIsStoredAsZero) {
    TVale v;
    v.VALE_ = 3;
    v.Insertar(*s_);
    db::Value c = Col(3, "CLIENTE_");
    EXPECT_FALSE(c.isNull());
    EXPECT_EQ(c.toInt(), 0);
}

TEST_F(ValeTest, InitKeepsTheBranchAndSynchronisedReadsOnlyExactS) {
    TVale v;
    EXPECT_EQ(v.DELEGACION, 0);
    EXPECT_TRUE(v.Nuevo);
    v.DELEGACION = 8;
    v.VALE_ = 5;
    v.PORAPLICA = 3;
    v.Emitido = true;
    v.SetCargado(true);
    // The branch stays at 8 while the number returns to 0 and PORAPLICA to 100, not to zero.
    v.Init();
    EXPECT_EQ(v.DELEGACION, 8);
    EXPECT_EQ(v.VALE_, 0);
    EXPECT_EQ(v.PORAPLICA, 100.0);
    EXPECT_TRUE(v.Nuevo);
    EXPECT_FALSE(v.Cargado || v.Emitido);

    Exec("INSERT INTO VALE (VALE_, SINCRONIZADO) VALUES (1, 's')");
    Exec("INSERT INTO VALE (VALE_, SINCRONIZADO) VALUES (2, 'S')");
    TVale r;
    r.VALE_ = 1;
    r.Consultar(*q_);
    EXPECT_FALSE(r.SINCRONIZADO);
    // The same object reads both rows, so the second read must turn on what the first left off.
    r.VALE_ = 2;
    r.Consultar(*q_);
    EXPECT_TRUE(r.SINCRONIZADO);
}

TEST_F(ValeTest, NotFoundLeavesTheVoucherAsItWas) {
    TVale v;
    v.VALE_ = 40;
    v.IMPORTE = 6;
    EXPECT_EQ(v.Consultar(*q_), 0);
    EXPECT_EQ(v.IMPORTE, 6.0);
    EXPECT_TRUE(v.Nuevo);
}

// Two terminals that drew the same number: the second insert is refused by
// the key and its error reaches the caller, the issued flag staying off.
TEST_F(ValeTest, ASecondInsertOfTheSameNumberIsRefused) {
    TVale a, b;
    // Drawing a number reserves nothing: with no insert in between, both objects get the same one.
    a.VALE_ = a.GetPrimerCodigoLibre(*q_).toInt();
    b.VALE_ = b.GetPrimerCodigoLibre(*q_).toInt();
    ASSERT_EQ(a.VALE_, b.VALE_);
    a.Insertar(*s_);
    EXPECT_THROW(b.Insertar(*s_), db::Error);
    EXPECT_FALSE(b.Emitido);
    EXPECT_TRUE(b.Nuevo);
}

}  // namespace
