// A place read by a fresh object and saved again, unchanged, leaves every row
// as it was: its room above all, which the kitchen board filters a monitor's
// orders by, and the NULLs another terminal left in its row.
#include "testsupport/Filas.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Localizador.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CasoLugar {
    const char *nombre;
    const char *codigo;
};

void PrintTo(const CasoLugar &c, std::ostream *os) { *os << c.nombre; }

class LocalizadorReleidoTest : public MasterDbTest<>, public ::testing::WithParamInterface<CasoLugar> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO SALON (SALON_, NOMBRE, CODIMAGEN_) VALUES (2, 'Terraza', 4)");
        Exec("INSERT INTO SALON (SALON_, NOMBRE) VALUES (3, 'Comedor')");
        testsupport::InsertarFila(*tr_, "IMAGENES_SALON",
                                  {{"CODIMAGEN_", 4}, {"DESCRIPCION", "Mesa redonda"}, {"IMAGEN", db::Bytes{1, 2}}});
        // A table of the terrace with a value in every column.
        testsupport::InsertarFila(*tr_, "LOCALIZADOR",
                                  {{"LOCALIZADOR_", "M01"},
                                   {"CODIMAGEN_", 4},
                                   {"TIPO", "MESA"},
                                   {"DESCLOC", "Mesa del rincón"},
                                   {"SALON", 2},
                                   {"TARIFA", "2"},
                                   {"NCOMENSALES", 6},
                                   {"PIXELS_LEFT", -20},
                                   {"PIXELS_TOP", 2147483647},
                                   {"PIXELS_WIDTH", 120},
                                   {"PIXELS_HEIGHT", 80},
                                   {"FONT_NAME", "DejaVu Sans"},
                                   {"FONT_COLOR", 16777215},
                                   {"FONT_SIZE", 32767},
                                   {"FONT_STYLE", 2},
                                   {"LOCVISIBLE", 0},
                                   {"LOCANGLE", -90}});
        // A bar place of the terrace another terminal wrote with its code,
        // kind and room alone.
        testsupport::InsertarFila(*tr_, "LOCALIZADOR", {{"LOCALIZADOR_", "B01"}, {"TIPO", "BARRA"}, {"SALON", 2}});
        Exec("UPDATE LOCALIZADOR SET LOCVISIBLE = NULL, LOCANGLE = NULL WHERE LOCALIZADOR_ = 'B01'");
        // A place of no room, every column but its code NULL.
        Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_) VALUES ('X01')");
        Exec("UPDATE LOCALIZADOR SET LOCVISIBLE = NULL, LOCANGLE = NULL WHERE LOCALIZADOR_ = 'X01'");
    }
};

TEST_P(LocalizadorReleidoTest, AFreshObjectReadsItAndSavesItUnchanged) {
    const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);
    for (const char *vez : {"primera", "segunda"}) {
        SCOPED_TRACE(vez);
        TLocalizador lugar;
        lugar.SetCodigo(GetParam().codigo);
        ASSERT_EQ(lugar.Consultar(*q_), 1);
        EXPECT_FALSE(lugar.Nuevo);
        EXPECT_EQ(lugar.Actualizar(*s_), 1);
        const std::string cambios = testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_));
        EXPECT_TRUE(cambios.empty()) << cambios;
    }
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(Lugares, LocalizadorReleidoTest,
                         ::testing::Values(CasoLugar{"MesaDeLaTerraza", "M01"}, CasoLugar{"BarraDeLaTerraza", "B01"},
                                           CasoLugar{"LugarSinSalonDeColumnasNulas", "X01"}),
                         [](const auto &info) { return std::string(info.param.nombre); });

// What a user changes after the read is stored, the other columns stay as
// the row held them; a place linked to another room moves to it.
TEST_F(LocalizadorReleidoTest, AChangeAfterTheReadIsStoredAndAnotherRoomMovesThePlace) {
    TLocalizador lugar;
    lugar.SetCodigo("B01");
    ASSERT_EQ(lugar.Consultar(*q_), 1);
    lugar.DESCLOC = "Barra 1";
    lugar.NCOMENSALES = 2;
    lugar.Actualizar(*s_);
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT DESCLOC, NCOMENSALES, SALON, TARIFA, LOCANGLE FROM LOCALIZADOR "
                                       "WHERE LOCALIZADOR_ = 'B01'"),
              std::vector<std::string>{"Barra 1|2|2|NULL|NULL"});
    TSalon comedor;
    comedor.SALON_ = 3;
    lugar.Salon = &comedor;
    lugar.Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT SALON FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'B01'"), db::Value(3));
}

}  // namespace
