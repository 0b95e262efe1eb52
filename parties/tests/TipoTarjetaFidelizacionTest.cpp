// Loyalty card types: the columns a type loads and the lookup of the points
// rule of a sale line, by priority.
#include "testsupport/MasterDbTest.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class TipoTarjetaFidelizacionTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Café')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('S1', 'Bebidas')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA) VALUES ('M1', 'Tostadora')");
        tipo_.FIDE_TT_TIPO_ = 1;
    }
    // A rule of type `tipo`: article, subfamily, brand and bounds as SQL literals.
    void Regla(int tipo, const std::string &art, const std::string &subf, const std::string &marca,
               const std::string &inicio, const std::string &fin, int puntos, double importe = 1.0) {
        Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_SUBFAMILIA_, "
             "FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) VALUES (" +
             std::to_string(tipo) + ", " + art + ", " + subf + ", " + marca + ", " + inicio + ", " + fin + ", " +
             std::to_string(puntos) + ", " + std::to_string(importe) + ")");
    }
    // The points of the rule found for article A1 of S1 and M1 at that moment; -1 for none.
    int Encontrada(db::DateTime momento, const std::string &marca = "M1") {
        std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", marca, momento);
        EXPECT_FALSE(q_->active());
        return d ? d->FIDE_TT_PTOS_ACUM : -1;
    }

    TTipoTarjetaFidelizacion tipo_;
};

const std::string kJunio1 = "'2024-06-01 00:00:00'";
const std::string kJunio30 = "'2024-06-30 23:59:59'";
// Functions, not constants: a date-time needs the date helpers initialised.
db::DateTime EnJunio() { return db::DateTime::fromParts(2024, 6, 15, 13); }
db::DateTime EnJulio() { return db::DateTime::fromParts(2024, 7, 1, 13); }

// Each rule's points name its priority (1 … 6) in these cases.
TEST_F(TipoTarjetaFidelizacionTest, WindowedArticleRuleBeatsTheArticleRuleWithout) {
    Regla(1, "'A1'", "NULL", "NULL", kJunio1, kJunio30, 1, 2.5);
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    std::unique_ptr<TDetalleTjtaFidelizacion> d = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FIDE_TT_PTOS_ACUM, 1);
    EXPECT_EQ(d->FIDE_TT_IMP_ACUM, 2.5);
    EXPECT_EQ(Encontrada(EnJulio()), 4);
}

TEST_F(TipoTarjetaFidelizacionTest, BrandBeforeSubfamilyInTheWindowAndAfterItWithout) {
    Regla(1, "NULL", "'S1'", "NULL", kJunio1, kJunio30, 3);
    Regla(1, "NULL", "NULL", "'M1'", kJunio1, kJunio30, 2);
    Regla(1, "NULL", "NULL", "'M1'", "NULL", "NULL", 6);
    Regla(1, "NULL", "'S1'", "NULL", "NULL", "NULL", 5);
    EXPECT_EQ(Encontrada(EnJunio()), 2);
    EXPECT_EQ(Encontrada(EnJulio()), 5);
}

TEST_F(TipoTarjetaFidelizacionTest, AnyWindowedRuleBeatsEveryRuleWithout) {
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    Regla(1, "NULL", "NULL", "'M1'", kJunio1, kJunio30, 2);
    EXPECT_EQ(Encontrada(EnJunio()), 2);
}

TEST_F(TipoTarjetaFidelizacionTest, WindowBoundsAreInside) {
    Regla(1, "'A1'", "NULL", "NULL", kJunio1, kJunio30, 1);
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 6, 1)), 1);
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 6, 30, 23, 59, 59)), 1);
    EXPECT_EQ(Encontrada(db::DateTime::fromParts(2024, 5, 31, 23, 59, 59)), -1);
}

TEST_F(TipoTarjetaFidelizacionTest, RulesThatNeverMatch) {
    Regla(2, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);                // another card type
    Regla(1, "'A1'", "NULL", "NULL", "'2024-06-01 08:00:00'", "NULL", 1);  // one bound only
    Regla(1, "'A2'", "NULL", "NULL", "NULL", "NULL", 4);                // another article
    EXPECT_EQ(Encontrada(EnJunio()), -1);
    // An article without a brand passes an empty code, which matches no NULL brand.
    Regla(1, "'A2'", "NULL", "NULL", "NULL", "NULL", 4);
    EXPECT_EQ(Encontrada(EnJunio(), ""), -1);
}

TEST_F(TipoTarjetaFidelizacionTest, EveryCallGivesANewRule) {
    Regla(1, "'A1'", "NULL", "NULL", "NULL", "NULL", 4);
    std::unique_ptr<TDetalleTjtaFidelizacion> a = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    std::unique_ptr<TDetalleTjtaFidelizacion> b = tipo_.GetDetalle(*q_, "A1", "S1", "M1", EnJunio());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
}

TEST_F(TipoTarjetaFidelizacionTest, TypeAndCardLoadTheEarningColumns) {
    Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM, "
         "FIDE_TT_IMP_MIN_VENTA, FIDE_TT_TODOS_ART) VALUES (3, 2, 5.5, 10, 'N')");
    q_->sql().add("SELECT 'T-9' AS TFIDE_NUMERO_, 3 AS TFIDE_TIPO_, T.* FROM FIDE_TIPO_TARJETA T");
    q_->open();
    TTarjetaFidelizacion tarjeta;
    tarjeta.SetDatos(*q_);
    const TTipoTarjetaFidelizacion &t = *tarjeta.TFIDE_TIPO_;
    EXPECT_EQ(tarjeta.TFIDE_NUMERO_, "T-9");
    EXPECT_EQ(t.FIDE_TT_TIPO_, 3);
    EXPECT_EQ(t.FIDE_TT_PUNTOS_ACUM, 2);
    EXPECT_EQ(t.FIDE_TT_IMPORTE_ACUM, 5.5);
    EXPECT_EQ(t.FIDE_TT_IMP_MIN_VENTA, 10);
    EXPECT_FALSE(t.FIDE_TT_TODOS_ART);
    q_->close();

    // Only "S" sets the all-articles mode.
    for (auto [texto, esperado] : {std::pair{"S", true}, {"s", false}, {"N", false}}) {
        Exec(std::string("UPDATE FIDE_TIPO_TARJETA SET FIDE_TT_TODOS_ART = '") + texto + "'");
        q_->open();
        TTipoTarjetaFidelizacion tipo;
        tipo.FIDE_TT_TODOS_ART = !esperado;
        tipo.SetDatos(*q_);
        EXPECT_EQ(tipo.FIDE_TT_TODOS_ART, esperado) << texto;
        q_->close();
    }
    tarjeta.Init();
    EXPECT_EQ(tarjeta.TFIDE_TIPO_->FIDE_TT_TIPO_, 0);
    EXPECT_TRUE(tarjeta.TFIDE_TIPO_->FIDE_TT_TODOS_ART);
}

}  // namespace
