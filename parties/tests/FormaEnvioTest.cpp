// Shipping methods against the engine: round trip with both phone parameter
// spellings, partial data sets, the municipality rule, the names a read and
// save keeps, and the reset.
#include "framework/Municipio.h"
#include "parties/FormaEnvio.h"
#include "testsupport/MasterDbTest.h"

#include <string>

namespace {

// Each test writes through s_ and reads through q_, then looks at the stored row with Columna, so
// a value the object merely kept in memory cannot pass for one that reached the table.
class FormaEnvioTest : public MasterDbTest<> {
protected:
    // Both arguments are pasted into the SQL text, so pass literals without quotes. The default
    // code is the one Rellenar gives.
    db::Value Columna(const std::string &columna, const std::string &codigo = "MRW") {
        return Scalar("SELECT " + columna + " FROM FORMAENVIO WHERE FORMAENVIO_ = '" + codigo + "'");
    }
    // Init goes first because it would empty whatever was set before it. The country is not set
    // here, so it stays the default that Init leaves, 724.
    static void Rellenar(TFormaEnvio &f) {
        f.Init();
        f.FORMAENVIO_ = "MRW";
        f.DESCRIPCION = "Mensajería 24 h";
        f.RAZONSOCIAL = "Transportes Rápidos SA";
        f.NIF = "A77777777";
        f.DIRECCION = "Nave 7";
        f.POBLACION = "Getafe";
        f.CPOSTAL = "28901";
        f.Provincia.SetCodigo(28);
        f.Provincia.SetNombre("Madrid");
        f.TLF1 = "910000001";
        f.TLF2 = "910000002";
        f.EMAIL = "envios@rapidos.es";
        f.FAX = "910000003";
        f.ROPO = "ROPO-7";
        f.Municipio->SetCodigo(28065);
        f.Municipio->SetNombre("Getafe");
    }
};

TEST_F(FormaEnvioTest, RoundTripWithBothPhoneSpellings) {
    TFormaEnvio f;
    Rellenar(f);
    ASSERT_EQ(f.Insertar(*s_), 1);
    // Insertar leaves Cargado down too: the object counts as loaded only after a read.
    EXPECT_FALSE(f.Nuevo || f.Modificado || f.Cargado);
    EXPECT_EQ(Columna("TLF1").toString(), "910000001");
    EXPECT_EQ(Columna("TLF2").toString(), "910000002");
    EXPECT_EQ(Columna("PROVINCIA").toString(), "Madrid");
    // Rellenar sets no country, so this name comes from the default one.
    EXPECT_EQ(Columna("PAIS").toString(), "España");
    EXPECT_EQ(Columna("MUNICIPIO").toString(), "Getafe");

    TFormaEnvio leida;
    leida.SetKeyValue(db::Value("MRW"));
    ASSERT_EQ(leida.Consultar(*q_), 1);
    // Consultar closes the query it was lent, which lets the same q_ serve again after the delete.
    EXPECT_FALSE(q_->active());
    EXPECT_TRUE(leida.Cargado);
    for (auto campo : {&TFormaEnvio::DESCRIPCION, &TFormaEnvio::RAZONSOCIAL, &TFormaEnvio::NIF,
                       &TFormaEnvio::DIRECCION, &TFormaEnvio::POBLACION, &TFormaEnvio::CPOSTAL, &TFormaEnvio::TLF1,
                       &TFormaEnvio::TLF2, &TFormaEnvio::EMAIL, &TFormaEnvio::FAX, &TFormaEnvio::ROPO})
        EXPECT_EQ(leida.*campo, f.*campo);
    EXPECT_EQ(leida.Provincia.PROVINCIA_, 28);
    EXPECT_EQ(leida.Pais.PAIS_, 724);
    EXPECT_EQ(leida.Municipio->MUNICIPIO_, 28065);
    EXPECT_EQ(leida.GetDescripcion(), "Mensajería 24 h");

    // The new numbers differ from each other and from those inserted, so a phone left unbound by
    // Actualizar, or bound to the other's column, would show.
    leida.TLF1 = "919999991";
    leida.TLF2 = "919999992";
    ASSERT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_TRUE(leida.Cargado);
    EXPECT_EQ(Columna("TLF1").toString(), "919999991");
    EXPECT_EQ(Columna("TLF2").toString(), "919999992");
    EXPECT_EQ(Columna("PROVINCIA").toString(), "Madrid");  // kept by a read and save

    TFormaEnvio copia;
    copia.Assign(leida);
    EXPECT_EQ(copia.FORMAENVIO_, "MRW");
    EXPECT_EQ(copia.Municipio->MUNICIPIO, "Getafe");
    EXPECT_EQ(copia.ROPO, "ROPO-7");

    EXPECT_EQ(leida.Eliminar(*s_), 1);
    EXPECT_EQ(leida.Consultar(*q_), 0);
    // Raised by hand so that there is a flag to see cleared when the delete matches nothing.
    leida.SetCargado(true);
    EXPECT_EQ(leida.Eliminar(*s_), 0);  // no row: still clears the flags
    EXPECT_FALSE(leida.Nuevo || leida.Modificado || leida.Cargado);
}

TEST_F(FormaEnvioTest, PartialDataSets) {
    Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION, NIF, MUNICIPIO_, MUNICIPIO, PAIS_) "
         "VALUES ('SEUR', 'Urgente', 'B1', 45168, 'Toledo', NULL)");
    TFormaEnvio f;
    // These texts differ from the stored 'B1' and 'Toledo', so finding them after a load proves
    // that the field was left alone because its column was not in the result.
    f.NIF = "se queda";
    f.Municipio->SetNombre("se queda");
    q_->sql().add("SELECT FORMAENVIO_, DESCRIPCION FROM FORMAENVIO");
    q_->open();
    f.SetDatos(*q_);
    EXPECT_EQ(f.FORMAENVIO_, "SEUR");
    EXPECT_EQ(f.DESCRIPCION, "Urgente");
    EXPECT_EQ(f.NIF, "se queda");
    q_->close();

    q_->sql().clear();
    // The municipality's code is selected without its name: the code becomes 45168 and the name
    // keeps its earlier text, so the two may disagree after a partial load.
    q_->sql().add("SELECT FORMAENVIO_, DESCRIPCION, MUNICIPIO_, PAIS_ FROM FORMAENVIO");
    q_->open();
    f.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(f.Municipio->MUNICIPIO_, 45168);
    EXPECT_EQ(f.Municipio->MUNICIPIO, "se queda");
    // A NULL country that is present in the result is read by SetDatos as 0, not as the default
    // 724, and the province's own country follows it.
    EXPECT_EQ(f.Pais.PAIS_, 0);
    EXPECT_EQ(f.Provincia.Pais->PAIS_, 0);

    // Without the code or the description the load raises.
    q_->sql().clear();
    q_->sql().add("SELECT FORMAENVIO_ FROM FORMAENVIO");
    q_->open();
    EXPECT_THROW(f.SetDatos(*q_), std::exception);
    q_->close();
}

TEST_F(FormaEnvioTest, NullRules) {
    // Zero and a negative code both mean no municipality. The table is emptied on each pass
    // because both insert the same key, MRW.
    for (int municipio : {0, -2}) {
        SCOPED_TRACE(municipio);
        Exec("DELETE FROM FORMAENVIO");
        TFormaEnvio f;
        Rellenar(f);
        // Only the code changes; the name is still "Getafe" from Rellenar. The NULL expected in
        // MUNICIPIO shows that the name is not stored without a valid code.
        f.Municipio->SetCodigo(municipio);
        f.Provincia.Init();
        f.Pais.SetCodigo(0);
        f.NIF.clear();
        ASSERT_EQ(f.Insertar(*s_), 1);
        EXPECT_TRUE(Columna("MUNICIPIO_").isNull());
        EXPECT_TRUE(Columna("MUNICIPIO").isNull());
        EXPECT_TRUE(Columna("PROVINCIA_").isNull());
        EXPECT_TRUE(Columna("PAIS_").isNull());
        // An empty text is stored as such and not turned into NULL, unlike the codes above.
        EXPECT_EQ(Columna("NIF").toString(), "");
        EXPECT_FALSE(Columna("NIF").isNull());
    }
}

// A read and save keeps the names the row holds, with a country or without
// one (read as the default country).
TEST_F(FormaEnvioTest, AReadAndSaveKeepsTheStoredNames) {
    Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION, PROVINCIA, PAIS, PROVINCIA_, PAIS_) "
         "VALUES ('CTT', 'Correo', 'Algarve', 'Portugal', 8, 620)");
    // This row has names but no codes. A save that took the country's name from the default one
    // would write "España" over "Atlántida".
    Exec("INSERT INTO FORMAENVIO (FORMAENVIO_, DESCRIPCION, PROVINCIA, PAIS) VALUES ('SINPAIS', 'Otro', 'Treviño', "
         "'Atlántida')");
    for (const char *codigo : {"CTT", "SINPAIS"}) {
        TFormaEnvio f;
        f.FORMAENVIO_ = codigo;
        ASSERT_EQ(f.Consultar(*q_), 1);
        ASSERT_EQ(f.Actualizar(*s_), 1);
    }
    EXPECT_EQ(Columna("PROVINCIA", "CTT").toString(), "Algarve");
    EXPECT_EQ(Columna("PAIS", "CTT").toString(), "Portugal");
    EXPECT_EQ(Columna("PROVINCIA", "SINPAIS").toString(), "Treviño");
    EXPECT_EQ(Columna("PAIS", "SINPAIS").toString(), "Atlántida");
    // The default country used while reading is not written back: the code stays NULL.
    EXPECT_TRUE(Columna("PAIS_", "SINPAIS").isNull());
}

TEST_F(FormaEnvioTest, InitEmptiesTheCodeToo) {
    TFormaEnvio f;
    Rellenar(f);
    f.SetCargado(true);
    f.Init();
    EXPECT_EQ(f.FORMAENVIO_, "");
    EXPECT_EQ(f.ROPO, "");
    EXPECT_EQ(f.Municipio->MUNICIPIO_, 0);
    EXPECT_EQ(f.Provincia.PROVINCIA_, 0);
    EXPECT_EQ(f.Pais.PAIS_, 724);
    EXPECT_TRUE(f.Nuevo);
    EXPECT_FALSE(f.Cargado);
    // The emptied object can still be inserted. The count compares with '', which a NULL code
    // would not match, so the code went in as an empty text.
    ASSERT_EQ(f.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FORMAENVIO WHERE FORMAENVIO_ = ''").toInt(), 1);
}

}  // namespace
