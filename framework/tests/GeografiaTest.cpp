// Countries, provinces and municipalities: the read-only geography.
#include "framework/Municipio.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "testsupport/MasterDbTest.h"

namespace {

// Seeds a small geography in the test database and checks how countries and provinces are read
// from it through the shared query q_. France (250) starts with no province; Spain (724) gets
// four, one of them without a region. Spain's own row is not inserted here, so the base fixture
// has to supply it. The last test needs no database and covers copying and default values.
class GeografiaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // Must run before the inserts, which need the open database and Spain's row, 724.
        MasterDbTest::SetUp();
        Exec("INSERT INTO PAIS VALUES (250, 'Francia', 'FR', 'FRA')");
        Exec("INSERT INTO AUTONOMIA VALUES (1, 'Andalucía', 724)");
        Exec("INSERT INTO AUTONOMIA VALUES (9, 'Cataluña', 724)");
        // Stored out of order: the read orders them by code.
        Exec("INSERT INTO PROVINCIA VALUES (41, 724, 'Sevilla', 1, 'ES618')");
        Exec("INSERT INTO PROVINCIA VALUES (8, 724, 'Barcelona', 9, 'ES511')");
        Exec("INSERT INTO PROVINCIA VALUES (29, 724, 'Málaga', 1, 'ES617')");
        // The NULL region is the case where the join to AUTONOMIA finds nothing.
        Exec("INSERT INTO PROVINCIA VALUES (99, 724, 'Sin región', NULL, NULL)");
    }
};

TEST_F(GeografiaTest, ACountryReadsItsProvincesInCodeOrder) {
    // Leaves three of Spain's four provinces, so the read returns 3 and lists them as 8, 29, 41.
    Exec("DELETE FROM PROVINCIA WHERE PROVINCIA_ = 99");
    TPais p;
    p.SetCodigo(724);
    EXPECT_EQ(p.Consultar(*q_), 3);
    EXPECT_EQ(p.PAIS, "España");
    EXPECT_EQ(p.ISO3166_2, "ES");
    ASSERT_EQ(p.GetNumProvincias(), 3);
    EXPECT_EQ(p.GetProvincia(0)->PROVINCIA, "Barcelona");
    EXPECT_EQ(p.GetProvincia(0)->AUTONOMIA, "Cataluña");
    EXPECT_EQ(p.GetProvincia(1)->PROVINCIA_, 29);
    EXPECT_EQ(p.GetProvincia(2)->NUT_III, "ES618");
    EXPECT_EQ(p.GetProvincia(2)->Pais->PAIS, "España");
    // Read only: the flags stay as constructed.
    EXPECT_TRUE(p.Nuevo);
    EXPECT_FALSE(p.Cargado);
}

TEST_F(GeografiaTest, ACountryWithoutProvincesReadsOneRow) {
    TPais p;
    p.SetCodigo(250);
    // The result counts rows read, not provinces: a country with none still gives one row, and its
    // list stays empty.
    EXPECT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.PAIS, "Francia");
    EXPECT_EQ(p.ISO3166_3, "FRA");
    EXPECT_EQ(p.GetNumProvincias(), 0);
}

TEST_F(GeografiaTest, AMissingCountryFallsBackToSpain) {
    TPais p;
    p.SetCodigo(0);
    p.SetNombre("x");
    // Only the 0 returned tells a missing country from Spain, since the object ends up holding
    // Spain's data either way.
    EXPECT_EQ(p.Consultar(*q_), 0);
    EXPECT_EQ(p.PAIS_, 724);
    EXPECT_EQ(p.PAIS, "España");
    EXPECT_EQ(p.ISO3166_2, "ES");
    EXPECT_EQ(p.ISO3166_3, "ESP");
}

TEST_F(GeografiaTest, SetDatosStopsAtTheNextCountry) {
    Exec("INSERT INTO PROVINCIA VALUES (75, 250, 'Paris', NULL, NULL)");
    // Ordering by country first keeps each country's rows together, which SetDatos relies on to
    // know where one ends: here 250 with 75, then 724 with 8, 29, 41 and 99.
    q_->sql().add("SELECT P.PAIS_, P.ISO3166_3, P.ISO3166_2, PAIS, R.PROVINCIA_, R.PROVINCIA, R.AUTONOMIA_, "
                  "R.NUT_III, A.AUTONOMIA FROM PAIS P LEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_ "
                  "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=R.AUTONOMIA_ ORDER BY P.PAIS_, R.PROVINCIA_");
    q_->open();
    TPais francia;
    francia.SetDatos(*q_);
    EXPECT_EQ(francia.PAIS, "Francia");
    ASSERT_EQ(francia.GetNumProvincias(), 1);
    EXPECT_EQ(francia.GetProvincia(0)->PROVINCIA, "Paris");
    ASSERT_FALSE(q_->eof());
    // The cursor is left on the next country's first row, so the second SetDatos starts there with
    // no advance in between.
    EXPECT_EQ(q_->field("PAIS_").asInteger(), 724);
    TPais espana;
    espana.SetDatos(*q_);
    EXPECT_EQ(espana.GetNumProvincias(), 4);
    EXPECT_TRUE(q_->eof());
    q_->close();
}

TEST_F(GeografiaTest, AProvinceReadsItsRegionAndCountry) {
    TProvincia p;
    p.SetCodigo(29);
    p.Pais->SetCodigo(724);
    EXPECT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.PROVINCIA, "Málaga");
    EXPECT_EQ(p.AUTONOMIA_, 1);
    EXPECT_EQ(p.AUTONOMIA, "Andalucía");
    EXPECT_EQ(p.NUT_III, "ES617");
    EXPECT_EQ(p.Pais->PAIS_, 724);
    EXPECT_EQ(p.Pais->PAIS, "España");
    EXPECT_TRUE(p.Nuevo);
}

TEST_F(GeografiaTest, AProvinceWithoutRegionHasNoCountry) {
    TProvincia p;
    p.SetCodigo(99);
    EXPECT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.PROVINCIA, "Sin región");
    EXPECT_EQ(p.AUTONOMIA_, 0);
    // The row stores country 724, and a new TProvincia also starts with 724, so this 0 is set by
    // the read when the region is NULL.
    EXPECT_EQ(p.Pais->PAIS_, 0);
    EXPECT_EQ(p.Pais->PAIS, "");
}

TEST_F(GeografiaTest, AMissingProvinceIsClearedButKeepsItsCountry) {
    TProvincia p;
    p.SetCodigo(7);
    p.SetNombre("x");
    p.SetNombreAutonomia("y");
    // 250 differs from the default 724, so the last check shows the country was kept and not
    // reset.
    p.Pais->SetCodigo(250);
    EXPECT_EQ(p.Consultar(*q_), 0);
    EXPECT_EQ(p.PROVINCIA_, 0);
    EXPECT_EQ(p.PROVINCIA, "");
    EXPECT_EQ(p.AUTONOMIA, "");
    EXPECT_EQ(p.Pais->PAIS_, 250);
}

TEST(Geografia, CopiesLeaveTheOwnedLists) {
    TProvincia origen;
    origen.SetCodigo(8);
    origen.SetNombre("Barcelona");
    origen.SetCodigoAutonomia(9);
    // Differs from the 724 a new TProvincia starts with; otherwise the check on the copy could not
    // tell whether the country was copied.
    origen.Pais->SetCodigo(250);
    TProvincia copia;
    copia.Municipios.push_back(std::make_unique<TMunicipio>());
    copia.Assign(origen);
    EXPECT_EQ(copia.PROVINCIA, "Barcelona");
    EXPECT_EQ(copia.AUTONOMIA_, 9);
    EXPECT_EQ(copia.Pais->PAIS_, 724);  // the country is not copied
    // The 1 is the municipality added before Assign; origen has none, so a copied list would have
    // given 0.
    EXPECT_EQ(copia.ClearMunicipios(), 1);

    TMunicipio m;
    EXPECT_EQ(m.MUNICIPIO_, 0);
    EXPECT_EQ(m.MUNICIPIO, "");
}

}  // namespace
