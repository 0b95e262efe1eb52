// A place read by a fresh object and saved again, unchanged, leaves every row
// as it was, twice: its room above all, which the kitchen board filters a
// monitor's orders by, and what another terminal or program left in its row
// (NULLs, a style number no font has, a visibility of 5). A save, an insert
// or a delete another terminal refuses leaves nothing and names the place in
// Spanish.
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Localizador.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::Dejadas;

void Ejecutar(db::Transaction &tr, const std::string &sql) {
    db::Statement st(tr);
    st.sql().add(sql);
    st.execute();
    st.close();
}

// Two rooms, a picture and three places.
void Lugares(db::Transaction &tr) {
    Ejecutar(tr, "INSERT INTO SALON (SALON_, NOMBRE, CODIMAGEN_) VALUES (2, 'Terraza', 4)");
    Ejecutar(tr, "INSERT INTO SALON (SALON_, NOMBRE) VALUES (3, 'Comedor')");
    testsupport::InsertarFila(tr, "IMAGENES_SALON",
                              {{"CODIMAGEN_", 4}, {"DESCRIPCION", "Mesa redonda"}, {"IMAGEN", db::Bytes{1, 2}}});
    // A table of the terrace with a value in every column.
    testsupport::InsertarFila(tr, "LOCALIZADOR",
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
    // A bar place of the terrace another terminal wrote with its code, kind
    // and room alone.
    testsupport::InsertarFila(tr, "LOCALIZADOR", {{"LOCALIZADOR_", "B01"}, {"TIPO", "BARRA"}, {"SALON", 2}});
    Ejecutar(tr, "UPDATE LOCALIZADOR SET LOCVISIBLE = NULL, LOCANGLE = NULL WHERE LOCALIZADOR_ = 'B01'");
    // A place of no room, every column but its code NULL.
    Ejecutar(tr, "INSERT INTO LOCALIZADOR (LOCALIZADOR_) VALUES ('X01')");
    testsupport::DejarComoOtros(tr, "LOCALIZADOR", "LOCALIZADOR_ = 'X01'", Dejadas::Nulos);
}

struct CasoLugar {
    const char *nombre;
    const char *codigo;
    // The ways other programs leave its row that change something of it.
    std::vector<Dejadas> dejadas;
};

std::vector<testsupport::Tabla> Fila(const CasoLugar &lugar) {
    return {{"LOCALIZADOR", std::string("LOCALIZADOR_ = '") + lugar.codigo + "'"}};
}

void PrintTo(const CasoLugar &c, std::ostream *os) { *os << c.nombre; }

using enum testsupport::Dejadas;
const CasoLugar kLugares[] = {{"MesaDeLaTerraza", "M01", {Nulos, Blancos, CodigosSinFila, Extremos}},
                              {"BarraDeLaTerraza", "B01", {Nulos, Blancos, CodigosSinFila, Extremos}},
                              {"LugarSinSalonDeColumnasNulas", "X01", {CodigosSinFila}}};

testsupport::LeerYGuardar Pasada(const std::string &codigo) {
    return testsupport::Maestro([codigo] {
        auto lugar = std::make_unique<TLocalizador>();
        lugar->SetCodigo(codigo);
        return std::unique_ptr<TObjetoGestion>(std::move(lugar));
    });
}

class LocalizadorReleidoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Lugares(*tr_);
    }
};

class LugarGuardadoDeNuevo : public LocalizadorReleidoTest, public ::testing::WithParamInterface<CasoLugar> {};

TEST_P(LugarGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(GetParam().codigo)));
}

INSTANTIATE_TEST_SUITE_P(Lugares, LugarGuardadoDeNuevo, ::testing::ValuesIn(kLugares), testsupport::NombreDeCaso());

// The same place as each other program leaves its row, each way that
// changes something of it.
class LugarDejadoPorOtros : public LocalizadorReleidoTest,
                            public ::testing::WithParamInterface<std::tuple<CasoLugar, Dejadas>> {};

TEST_P(LugarDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[lugar, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, Fila(lugar), como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(lugar.codigo)));
}

INSTANTIATE_TEST_SUITE_P(Lugares, LugarDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(kLugares,
                                                                        [](const CasoLugar &c) { return c.dejadas; })),
                         testsupport::NombreDeCaso());

// The ways a place leaves out change nothing of its row.
TEST_P(LugarGuardadoDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRow) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, Fila(GetParam()), GetParam().dejadas));
}

// A style number no single style reads as (7: every terminal draws it in the
// style it knows) and a visibility of 5 stay as stored: written NULL, the
// style would read as bold; written 1, the visibility another program's.
TEST_F(LocalizadorReleidoTest, AStyleNumberAndAVisibilityOfAnotherProgramStay) {
    Exec("UPDATE LOCALIZADOR SET FONT_STYLE = 7, LOCVISIBLE = 5 WHERE LOCALIZADOR_ = 'M01'");
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada("M01")));
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT FONT_STYLE, LOCVISIBLE FROM LOCALIZADOR WHERE LOCALIZADOR_ = 'M01'"),
              std::vector<std::string>{"7|5"});
}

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

// ---- Refused saves --------------------------------------------------------------------

// The places committed once for the suite: another terminal sees them.
class LugaresRechazadosTest : public MasterDbTest<> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db::Transaction tr(db_->db());
        Lugares(tr);
        tr.commit();
    }
};

const char *const kRetenido = "otro terminal está cambiando ahora estos datos";
const char *const kClaveTomada = "otro terminal acaba de guardar un registro con la misma clave";

TEST_F(LugaresRechazadosTest, ASaveWhileAnotherTerminalHoldsThePlaceIsRefusedWhole) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {"UPDATE LOCALIZADOR SET NCOMENSALES = 8 WHERE LOCALIZADOR_ = 'M01'",
               [](db::Query &q, db::Statement &s) {
                   TLocalizador lugar;
                   lugar.SetCodigo("M01");
                   ASSERT_EQ(lugar.Consultar(q), 1);
                   lugar.DESCLOC = "Mesa de la esquina";
                   lugar.Actualizar(s);
               },
               "Localizador M01 «Mesa de la esquina»", kRetenido}));
}

TEST_F(LugaresRechazadosTest, AnInsertUnderATakenCodeIsRefusedWhole) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, {"",
                                                     [](db::Query &, db::Statement &s) {
                                                         TLocalizador lugar;
                                                         lugar.Init();
                                                         lugar.SetCodigo("B01");
                                                         lugar.SetTipo("BARRA");
                                                         lugar.Insertar(s);
                                                     },
                                                     "Localizador B01 «B01»", kClaveTomada}));
}

TEST_F(LugaresRechazadosTest, ADeleteWhileAnotherTerminalHoldsThePlaceIsRefusedWhole) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {"UPDATE LOCALIZADOR SET NCOMENSALES = 8 WHERE LOCALIZADOR_ = 'B01'",
               [](db::Query &q, db::Statement &s) {
                   TLocalizador lugar;
                   lugar.SetCodigo("B01");
                   ASSERT_EQ(lugar.Consultar(q), 1);
                   lugar.Eliminar(s);
               },
               "Localizador B01 «B01»", kRetenido, testsupport::Aviso::LanzadoOEnCaja, testsupport::Accion::Eliminar}));
}

}  // namespace
