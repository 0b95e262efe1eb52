// VAT types against the engine: round trip, the bounded next free code, the
// aliased loaders over one joined row and the rate's description; a write
// another terminal's change refuses leaves nothing and says why in Spanish.
#include "catalogue/Iva.h"
#include "framework/FormatSettings.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

using IvaTest = MasterDbTest<>;

// A constructed type has the code -1, while Init leaves 0, so the two states differ. The rates and
// Nuevo are changed first so that the zeros and the true seen afterwards must come from Init.
TEST(Iva, ConstructedWithoutCodeAndInitToZero) {
    TIva iva;
    EXPECT_EQ(iva.IVA_, -1);
    EXPECT_TRUE(iva.ClaveNumerica);
    EXPECT_EQ(iva.LongitudCodigo, 0);
    iva.SetIva(21);
    iva.SetRecargo(5.2);
    iva.SetNuevo(false);
    iva.Init();
    EXPECT_EQ(iva.IVA_, 0);
    EXPECT_EQ(iva.IVA, 0);
    EXPECT_EQ(iva.REC, 0);
    EXPECT_TRUE(iva.Nuevo);
}

TEST_F(IvaTest, RoundTrip) {
    TIva iva;
    iva.SetCodigo(3);
    iva.SetIva(10.5);
    iva.SetRecargo(1.4);
    EXPECT_EQ(iva.Insertar(*s_), 1);
    EXPECT_FALSE(iva.Nuevo);

    // Reading goes into a fresh object, so the rates checked were fetched from the row and not
    // left over from the insert.
    TIva leido;
    leido.SetCodigo(3);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_DOUBLE_EQ(leido.IVA, 10.5);
    EXPECT_DOUBLE_EQ(leido.REC, 1.4);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);

    leido.SetIva(21);
    leido.SetRecargo(5.2);
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    TIva otra;
    otra.SetCodigo(3);
    ASSERT_EQ(otra.Consultar(*q_), 1);
    EXPECT_DOUBLE_EQ(otra.IVA, 21);
    EXPECT_DOUBLE_EQ(otra.REC, 5.2);

    TIva copia;
    copia.Assign(otra);
    // The key value compares equal to the integer 3, which shows that Assign carries the code
    // along with the rates.
    EXPECT_EQ(copia.GetKeyValue(), db::Value(3));
    EXPECT_DOUBLE_EQ(copia.REC, 5.2);

    // Eliminar turns Cargado off, so the object no longer counts as loaded once its row is gone.
    EXPECT_EQ(otra.Eliminar(*s_), 1);
    EXPECT_FALSE(otra.Cargado);
    TIva nada;
    nada.SetCodigo(3);
    nada.SetIva(7);
    EXPECT_EQ(nada.Consultar(*q_), 0);
    EXPECT_EQ(nada.IVA, 7);  // nothing read, nothing changed
    EXPECT_TRUE(messages_.empty());
}

// The free code is the lowest one missing from 1 to 99, not the highest plus one: with 2 and 3
// stored it is 1, and with 1, 2, 4 and 5 it is 3. When nothing is free the result is a null value,
// which callers have to expect.
TEST_F(IvaTest, NextFreeCode) {
    struct Case {
        std::vector<int> stored;
        db::Value expected;
    };
    std::vector<int> upTo98, upTo99;
    for (int i = 1; i <= 98; ++i) upTo98.push_back(i);
    upTo99 = upTo98;
    upTo99.push_back(99);
    const std::vector<Case> cases = {
        {{}, 1},
        {{1, 2, 3}, 4},
        {{2, 3}, 1},
        {{1, 2, 4, 5}, 3},
        {{-2, 0, 1}, 2},  // codes below 1 are never counted
        {upTo98, 99},        // the search ends at 99 …
        {upTo99, db::Value()},  // … and with 99 taken none is free
    };
    for (const auto &c : cases) {
        // The cases share one table, so it is emptied each time; codes left from an earlier case
        // would fill the gaps that the next one relies on.
        Exec("DELETE FROM IVA");
        for (int code : c.stored) Exec("INSERT INTO IVA VALUES (" + std::to_string(code) + ", 0, 0)");
        TIva iva;
        EXPECT_EQ(iva.GetPrimerCodigoLibre(*q_), c.expected) << c.stored.size() << " codes stored";
    }
}

TEST_F(IvaTest, MissingRateColumnsKeepTheirValues) {
    TIva iva;
    iva.SetIva(21);
    iva.SetRecargo(5.2);
    // RDB$DATABASE is Firebird's system table with a single row, so this gives one row with a code
    // and no rate columns. The 21 and 5.2 set before must survive the load.
    q_->sql().add("SELECT 4 AS IVA_ FROM RDB$DATABASE");
    q_->open();
    iva.SetDatos(*q_);
    EXPECT_EQ(iva.IVA_, 4);
    EXPECT_EQ(iva.IVA, 21);
    EXPECT_EQ(iva.REC, 5.2);
    EXPECT_TRUE(iva.Cargado);

    // The code is required.
    q_->close();
    // The query's text is built up by add, so the old select has to be cleared or the new one
    // would be appended to it.
    q_->sql().clear();
    q_->sql().add("SELECT 21 AS IVA FROM RDB$DATABASE");
    q_->open();
    // This row has a rate but no code column, and both loaders raise for that. The fee's loader
    // below tolerates it and leaves the code at the 4 read earlier.
    EXPECT_THROW(iva.SetDatos(*q_), db::Error);
    EXPECT_THROW(iva.SetDatosCompra(*q_), db::Error);
    iva.SetDatosVentaTasa(*q_);  // the fee's loaders take what is there
    EXPECT_EQ(iva.IVA_, 4);
}

// An article's row with its fee: four VAT types, their IVA and REC columns
// repeated under one name each, which the query layer numbers IVA, IVA1, IVA2, IVA3.
TEST_F(IvaTest, AliasedLoadersReadOneJoinedRow) {
    Exec("INSERT INTO IVA VALUES (1, 21, 5.2)");
    Exec("INSERT INTO IVA VALUES (2, 10, 1.4)");
    Exec("INSERT INTO IVA VALUES (3, 4, 0.5)");
    Exec("INSERT INTO IVA VALUES (4, 0, 0)");
    // The order of the rate columns matters, since the numbering follows it: V gives IVA, C gives
    // IVA1, TC gives IVA2 and TV gives IVA3. Moving a pair would hand its rates to another loader.
    q_->sql().add("SELECT V.IVA_, C.IVA_ AS IVACOMPRA_, TC.IVA_ AS IVACOMPRA_TASA_, TV.IVA_ AS IVAVENTA_TASA_,");
    q_->sql().add("  V.IVA, V.REC, C.IVA, C.REC, TC.IVA, TC.REC, TV.IVA, TV.REC");
    // Each copy of the table is pinned to one code, so the join without conditions between them
    // still yields exactly one row.
    q_->sql().add("FROM IVA V, IVA C, IVA TC, IVA TV WHERE V.IVA_=1 AND C.IVA_=2 AND TC.IVA_=3 AND TV.IVA_=4");
    q_->open();
    ASSERT_EQ(q_->recordCount(), 1);

    TIva venta, compra, compraTasa, ventaTasa;
    venta.SetDatos(*q_);
    compra.SetDatosCompra(*q_);
    // The fourth type has both rates at 0, which an object that was never loaded could also show.
    // Starting from 99 proves that the zeros were read.
    ventaTasa.SetIva(99);
    ventaTasa.SetRecargo(99);
    compraTasa.SetDatosCompraTasa(*q_);
    ventaTasa.SetDatosVentaTasa(*q_);
    struct Expected {
        const TIva &iva;
        int code;
        double rate, surcharge;
    };
    for (const Expected &e : {Expected{venta, 1, 21, 5.2}, Expected{compra, 2, 10, 1.4},
                              Expected{compraTasa, 3, 4, 0.5}, Expected{ventaTasa, 4, 0, 0}}) {
        EXPECT_EQ(e.iva.IVA_, e.code);
        EXPECT_DOUBLE_EQ(e.iva.IVA, e.rate) << e.code;
        EXPECT_DOUBLE_EQ(e.iva.REC, e.surcharge) << e.code;
        EXPECT_TRUE(e.iva.Cargado);
        EXPECT_FALSE(e.iva.Nuevo);
    }
}

// The rate is shown with at most two decimals, rounded, and without trailing zeros: 7.125 gives
// 7,13%, 10.5 gives 10,5% and 12.999 gives 13%. Only the separator follows the format settings.
TEST(Iva, DescriptionWithEitherDecimalSeparator) {
    struct Case {
        double rate;
        const char *comma, *point;
    };
    const Case cases[] = {
        {21, "21%", "21%"}, {4, "4%", "4%"},           {10.5, "10,5%", "10.5%"},
        {0, "0%", "0%"},    {0.5, "0,5%", "0.5%"},     {7.125, "7,13%", "7.13%"},
        {5.2, "5,2%", "5.2%"}, {12.999, "13%", "13%"},
    };
    for (const Case &c : cases) {
        TIva iva;
        iva.SetIva(c.rate);
        TFormatSettings s;
        s.DecimalSeparator = ',';
        {
            // The inner block ends the comma settings before the point settings begin, so the two
            // scopes never overlap.
            ScopedFormatSettings coma(s);
            EXPECT_EQ(iva.GetDescripcion(), c.comma);
        }
        s.DecimalSeparator = '.';
        ScopedFormatSettings punto(s);
        EXPECT_EQ(iva.GetDescripcion(), c.point);
        EXPECT_EQ(iva.GetDescripcionAux(), "");
    }
}

TEST_F(IvaTest, BrowsesTheDataSetByCode) {
    // The rates are ten times the code, 10, 20 and 30, so a rate that followed the cursor would be
    // noticed.
    for (int code : {1, 2, 3}) Exec("INSERT INTO IVA VALUES (" + std::to_string(code) + ", " + std::to_string(code * 10) + ", 0)");
    db::Query browse(*tr_);
    browse.sql().add("SELECT * FROM IVA ORDER BY IVA_");
    browse.open();
    TIva iva;
    // The object holds a plain pointer to the query. The query is declared first and so is
    // destroyed last, which keeps the pointer valid for as long as the object lives.
    iva.DataSet = &browse;
    ASSERT_TRUE(iva.FindFirst());
    EXPECT_EQ(iva.IVA_, 1);
    EXPECT_EQ(iva.IVA, 10);
    ASSERT_TRUE(iva.Next());
    EXPECT_EQ(iva.IVA_, 2);
    EXPECT_EQ(iva.IVA, 10);  // only the code moves
    ASSERT_TRUE(iva.Last());
    EXPECT_EQ(iva.IVA_, 3);
    ASSERT_TRUE(iva.Prior());
    EXPECT_EQ(iva.IVA_, 2);
    ASSERT_TRUE(iva.First());
    EXPECT_EQ(iva.IVA_, 1);
}

// VAT types 7 and 8, committed: another terminal sees them.
class IvaRechazadoTest : public MasterDbTest<>, public ::testing::WithParamInterface<testsupport::Rechazo> {
protected:
    static void SetUpTestSuite() {
        // The base set-up has to run first, because the inserts below already use db_.
        MasterDbTest::SetUpTestSuite();
        db_->exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (7, 10, 1.4)");
        db_->exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (8, 5, NULL)");
    }
};

TEST_P(IvaRechazadoTest, LeavesNothingAndNamesTheVatTypeInSpanish) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, GetParam()));
}

// A VAT type read, changed by `cambio` and saved.
testsupport::LeerYGuardar Leido(int codigo, void (*cambio)(TIva &, db::Statement &)) {
    // The code and the function are captured by value, since the lambda runs after this function
    // has returned. If the read finds no row, the assertion leaves the lambda and the change is
    // not tried.
    return [codigo, cambio](db::Query &q, db::Statement &s) {
        TIva iva;
        iva.SetCodigo(codigo);
        ASSERT_EQ(iva.Consultar(q), 1);
        cambio(iva, s);
    };
}

// A new VAT type under `codigo`, inserted.
testsupport::LeerYGuardar Nuevo(int codigo) {
    return [codigo](db::Query &, db::Statement &s) {
        TIva iva;
        // Init comes before the setters because it puts the code and the rates back to 0.
        iva.Init();
        iva.SetCodigo(codigo);
        iva.SetIva(4);
        iva.Insertar(s);
    };
}

constexpr const char *kOcupado = "otro terminal está cambiando ahora estos datos";
constexpr const char *kTomada = "otro terminal acaba de guardar un registro con la misma clave";

// Each entry gives the other terminal's SQL, the action tried here, the name expected in the
// message and the reason. The second has no SQL because code 7 is already stored by the set-up.
// The first expects 12%, the rate set but refused, and not the stored 10%.
const testsupport::Rechazo kRechazosIva[] = {
    testsupport::Rechazo{"UPDATE IVA SET REC = 2 WHERE IVA_ = 7",
                         Leido(7,
                               [](TIva &iva, db::Statement &s) {
                                   iva.SetIva(12);
                                   iva.Actualizar(s);
                               }),
                         "Tipo de Iva 7 «12%»", kOcupado},
    testsupport::Rechazo{"", Nuevo(7), "Tipo de Iva 7 «4%»", kTomada},
    testsupport::Rechazo{"INSERT INTO IVA (IVA_, IVA, REC) VALUES (9, 21, 5.2)", Nuevo(9), "Tipo de Iva 9 «4%»",
                         ""},
    testsupport::Rechazo{"UPDATE IVA SET REC = 0.5 WHERE IVA_ = 8",
                         Leido(8, [](TIva &iva, db::Statement &s) { iva.Eliminar(s); }), "Tipo de Iva 8 «5%»",
                         kOcupado, testsupport::Aviso::LanzadoOEnCaja, testsupport::Accion::Eliminar},
};

// These names are matched to kRechazosIva by position, so both lists must keep the same order and
// length; a case without a name would read past the end.
const char *const kRechazosIvaNombres[] = {
    "UpdateWhileAnotherTerminalHoldsTheRow",
    "InsertWithACodeTaken",
    "InsertWithACodeAnotherTerminalIsStoring",
    "DeleteWhileAnotherTerminalHoldsTheRow",
};

// The generator turns each index into a readable test name. GoogleTest needs these names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rechazos, IvaRechazadoTest, ::testing::ValuesIn(kRechazosIva),
                         [](const auto &info) { return std::string(kRechazosIvaNombres[info.index]); });

}  // namespace
