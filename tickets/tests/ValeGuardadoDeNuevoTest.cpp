// A point-of-sale voucher read by a fresh object and saved again, unchanged,
// leaves every row as it was, and a second fresh object does the same: a
// voucher written with its number alone, one another terminal issued,
// cancelled and sent to the head office (its last update to the
// ten-thousandth of a second, a register left NULL), one at the columns'
// extremes. A save refused by
// another terminal leaves the row as it was and says why in Spanish.
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Vale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ValeGuardadoDeNuevoTest : public MasterDbTest<>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO VALE (VALE_) VALUES (1)");
        testsupport::DejarComoOtros(*tr_, "VALE", "VALE_ = 1", testsupport::Dejadas::Nulos);
        Exec("INSERT INTO VALE VALUES (2, 1, 12.5, 20, 100, '2026-03-02', '2026-03-09', '2026-06-30', 21, NULL, 'S', "
             "'2026-03-09 18:45:12.3456', 3, 'Devolución')");
        Exec("INSERT INTO VALE VALUES (9999, -1, -0.01, 1e300, 0, '1899-12-30', NULL, '1899-12-31', 0, 2147483647, "
             "'s', NULL, -2147483648, '" +
             std::string(255, 'x') + "')");
    }
};

TEST_P(ValeGuardadoDeNuevoTest, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(
        *tr_, testsupport::Maestro(testsupport::Con<TVale>([numero = GetParam()](TVale &v) { v.VALE_ = numero; }))));
}

INSTANTIATE_TEST_SUITE_P(Vales, ValeGuardadoDeNuevoTest, ::testing::Values(1, 2, 9999));

// What is changed after the read is stored; the rest stays as the row held it.
TEST_F(ValeGuardadoDeNuevoTest, AChangeAfterTheReadIsStored) {
    TVale vale;
    vale.VALE_ = 2;
    ASSERT_EQ(vale.Consultar(*q_), 1);
    vale.IMPORTE = 7.5;
    vale.OBSERVACIONES.clear();
    ASSERT_EQ(vale.Actualizar(*s_), 1);
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT IMPORTE, IMPORTE_ORIG, FECHAEXPED, FECHACANCELACION, COALESCE(CAJA_, "
                                       "-1), OBSERVACIONES FROM VALE WHERE VALE_ = 2"),
              (std::vector<std::string>{"7.5|20|2026-03-02 00:00:00.000|2026-03-09 00:00:00.000|-1|"}));
}

// Refused: the voucher another terminal is changing (saved or deleted), and
// the number another terminal is storing at the same time. Thrown, leaving
// nothing, and the voucher in memory as it was.
class ValeRechazoTest : public MasterDbTest<>, public ::testing::WithParamInterface<testsupport::Rechazo> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("INSERT INTO VALE (VALE_, IMPORTE, OBSERVACIONES) VALUES (2, 10, 'Original')");
    }

public:
    using Accion = testsupport::Accion;

    // Voucher `numero`, read when it is stored, given a remark and saved, or deleted.
    static testsupport::LeerYGuardar Guardado(int numero, Accion accion) {
        return [numero, accion](db::Query &q, db::Statement &s) {
            TVale vale;
            vale.VALE_ = numero;
            if (accion != Accion::Insertar) {
                ASSERT_EQ(vale.Consultar(q), 1);
            }
            vale.OBSERVACIONES = "Cambiado";
            const auto memoria = [&vale] {
                return std::to_string(vale.Nuevo) + std::to_string(vale.Modificado) + std::to_string(vale.Cargado) +
                       std::to_string(vale.Emitido);
            };
            testsupport::MemoriaDevuelta(memoria, [&] {
                if (accion == Accion::Insertar) vale.Insertar(s);
                if (accion == Accion::Actualizar) vale.Actualizar(s);
                if (accion == Accion::Eliminar) vale.Eliminar(s);
            });
        };
    }
};

TEST_P(ValeRechazoTest, LeavesTheRowAsItWasAndSaysWhyInSpanish) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, GetParam()));
}

using Accion = ValeRechazoTest::Accion;
const char *const kCambiando = "otro terminal está cambiando ahora estos datos";

const testsupport::Rechazo kRechazosVale[] = {
    {"UPDATE VALE SET IMPORTE = 11 WHERE VALE_ = 2", ValeRechazoTest::Guardado(2, Accion::Actualizar), "Vale 2",
     kCambiando, testsupport::Aviso::Lanzado},
    {"INSERT INTO VALE (VALE_, IMPORTE) VALUES (3, 1)", ValeRechazoTest::Guardado(3, Accion::Insertar), "Vale 3",
     "otro terminal acaba de guardar", testsupport::Aviso::Lanzado},
    {"UPDATE VALE SET IMPORTE = 11 WHERE VALE_ = 2", ValeRechazoTest::Guardado(2, Accion::Eliminar), "Vale 2",
     kCambiando, testsupport::Aviso::Lanzado, Accion::Eliminar},
};

const char *const kRechazosValeNombres[] = {"AVoucherAnotherTerminalIsChanging", "ANumberAnotherTerminalIsStoring",
                                            "ADeleteOfAVoucherAnotherTerminalIsChanging"};

INSTANTIATE_TEST_SUITE_P(Rechazos, ValeRechazoTest, ::testing::ValuesIn(kRechazosVale),
                         [](const auto &info) { return std::string(kRechazosValeNombres[info.index]); });

}  // namespace
