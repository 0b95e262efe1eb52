// A ticket's arithmetic and stock: the header totals, the repricing for prices
// with or without VAT and surcharge, the totals from the lines as they stand,
// the callbacks, and the stock walk with its undo against the engine.
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Propiedad.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "tickets/tests/StockPrueba.h"
#include "tickets/tests/TicketVentaPrueba.h"
#include "treasury/Caja.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class TicketTotalesTest : public TicketVentaTest {};

TEST_F(TicketTotalesTest, TotalsTakeTheCustomersDiscountAndRoundWithBaseTakingTheDifference) {
    struct Caso {
        const char *nombre;
        double dtoCliente, precio, bonificacion;
        bool recargoSerie;
        double porDto, importeDto, base, iva, recargo, total;
    } casos[] = {
        {"discount 10 %", 10, 100, 8.90, false, 10, 10, 90, 18.90, 0, 108.90},
        {"no discount", 0, 100, 0, false, 0, 0, 100, 21, 0, 121},
        {"rounding", 0, 1.005, 0, false, 0, 0, 1.01, 0.21, 0, 1.22},  // 1.005 + 0.21105
        {"series surcharge", 0, 100, 1, true, 0, 0, 100, 21, 5.20, 126.20},
    };
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        t_.Cliente.SetDto(c.dtoCliente);
        t_.PORDTO = 7;  // a discount of 0 clears what the header held
        t_.IMPORTEDTO = 3;
        t_.SetBonificacion(c.bonificacion);
        t_.Turno.Caja->Serie.CONRECARGO = c.recargoSerie;
        Linea("A1", 1, c.precio);
        t_.Lineas->push_back(nullptr);  // an empty entry is skipped
        t_.CalcularTotales(*q_);
        EXPECT_DOUBLE_EQ(t_.PORDTO, c.porDto) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.IMPORTEDTO, c.importeDto) << c.nombre;
        EXPECT_NEAR(t_.BASE, c.base, 1e-9) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, c.iva) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIARECARGO, c.recargo) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.Total, c.total) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.BASE + t_.CUANTIAIVA + t_.CUANTIARECARGO, t_.Total) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.APAGAR, c.total - c.bonificacion) << c.nombre;
    }
}

TEST_F(TicketTotalesTest, RepricingForPricesWithOrWithoutVatAndSurcharge) {
    struct Caso {
        const char *nombre;
        bool conIva, conRecargo, exento, recargoCliente;
        double cantidad, precio, dto;
        // The line's BASE, IVA rate, CUANTIAIVA, RECARGO and IMPORTETOTAL.
        double base, tipoIva, iva, recargo, importe;
        // The header's BASE, CUANTIAIVA, CUANTIARECARGO and total.
        double hBase, hIva, hRecargo, total;
    } casos[] = {
        {"prices with VAT", true, false, false, false, 2, 12.10, 0, 20, 21, 4.20, 0, 24.20, 20, 4.20, 0, 24.20},
        {"prices without VAT", false, false, false, false, 2, 12.10, 0, 24.20, 21, 5.082, 0, 24.20, 24.20, 5.08, 0,
         29.28},
        {"line discount", false, false, false, false, 1, 10, 10, 9, 21, 1.89, 0, 9, 9, 1.89, 0, 10.89},
        {"exempt, prices with VAT", true, false, true, false, 2, 12.10, 0, 24.20, 0, 0, 0, 24.20, 24.20, 0, 0, 24.20},
        {"exempt, prices without VAT", false, false, true, true, 2, 12.10, 0, 24.20, 0, 0, 0, 24.20, 24.20, 0, 0,
         24.20},
        {"surcharge on top", false, false, false, true, 1, 100, 0, 100, 21, 21, 5.20, 100, 100, 21, 5.20, 126.20},
        {"surcharge on top of a price with VAT", true, false, false, true, 1, 121, 0, 100, 21, 21, 5.20, 121, 100, 21,
         5.20, 126.20},
        {"surcharge included", true, true, false, true, 1, 126.20, 0, 100 / 1.052, 21, 26.20, 100 - 100 / 1.052,
         126.20, 95.06, 26.20, 4.94, 126.20},
        {"surcharge in the price but not charged", true, true, false, false, 2, 12.10, 0, 20, 21, 4.20, 0, 24.20, 20,
         4.20, 0, 24.20},
    };
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        t_.Cliente.EXENTOIVA = c.exento;
        t_.Cliente.CONRECARGO = c.recargoCliente;
        TLineaVenta &l = Linea("A1", c.cantidad, c.precio);
        l.SetDto(c.dto);
        t_.RecalcularLineas(c.conIva, c.conRecargo, false, *q_);

        EXPECT_NEAR(l.BASE, c.base, 1e-9) << c.nombre;
        EXPECT_EQ(l.IVA, c.tipoIva) << c.nombre;
        EXPECT_NEAR(l.CUANTIAIVA, c.iva, 1e-9) << c.nombre;
        EXPECT_NEAR(l.RECARGO, c.recargo, 1e-9) << c.nombre;
        EXPECT_NEAR(l.IMPORTETOTAL, c.importe, 1e-9) << c.nombre;
        EXPECT_NEAR(t_.BASE, c.hBase, 1e-9) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, c.hIva) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIARECARGO, c.hRecargo) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.Total, c.total) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.APAGAR, c.total) << c.nombre;
    }
}

TEST_F(TicketTotalesTest, RepricingClearsTheHotelChargeAndTheBonusAndTakesTheCustomersDiscount) {
    t_.SetImporteVarsimo(12.5f);
    t_.SetHabitacionVarsimo("204");
    t_.SetBonificacion(3);
    t_.Cliente.SetDto(10);
    Linea("A1", 2, 12.10);
    t_.RecalcularLineas(true, false, false, *q_);
    EXPECT_EQ(t_.ImporteVarsimo, 0.0f);
    EXPECT_EQ(t_.HabitacionVarsimo, "");
    EXPECT_EQ(t_.BONIFICACION, 0);
    EXPECT_EQ(t_.PORDTO, 10);
    EXPECT_DOUBLE_EQ(t_.IMPORTEDTO, 2);
    EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, 3.78);
    EXPECT_DOUBLE_EQ(t_.Total, 21.78);
    EXPECT_DOUBLE_EQ(t_.APAGAR, 21.78);
}

TEST_F(TicketTotalesTest, RepricingAppliesOffersOnlyWhenAskedToANewOrModifiedTicket) {
    TOfertaDto &f = Oferta<TOfertaDto>(1);
    f.DTO = 10;
    f.AddArticulo("A1");
    Guardar();
    struct Caso {
        bool aplicar, nuevo, modificado, aplicada;
    } casos[] = {{true, true, false, true}, {true, false, true, true}, {true, false, false, false},
                 {false, true, true, false}};
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        Linea("A1", 1, 10);
        t_.SetNuevo(c.nuevo);
        t_.SetModificado(c.modificado);
        t_.RecalcularLineas(false, false, c.aplicar, *q_);
        EXPECT_EQ(L(0).DTO, c.aplicada ? 10 : 0) << c.aplicar << c.nuevo << c.modificado;
        EXPECT_DOUBLE_EQ(t_.BASE, c.aplicada ? 9 : 10);
    }

    // An offer applied before is taken off and applied again, not twice.
    t_.SetNuevo(true);
    t_.RecalcularLineas(false, false, true, *q_);
    t_.RecalcularLineas(false, false, true, *q_);
    EXPECT_EQ(L(0).DTO, 10);
    EXPECT_DOUBLE_EQ(t_.BASE, 9);
}

TEST_F(TicketTotalesTest, TotalsFromTheLinesAsTheyStand) {
    TLineaVenta &l = Linea("A1", 5, 50);  // its price is not looked at
    l.SetBase(10);
    l.SetCuantiaIva(2.1);
    l.SetRecargo(0.52);
    t_.Cliente.SetDto(50);
    t_.SetBonificacion(1);
    t_.RecalcularTotales();
    EXPECT_EQ(l.BASE, 10);
    EXPECT_EQ(t_.PORDTO, 50);
    EXPECT_DOUBLE_EQ(t_.IMPORTEDTO, 5);
    EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, 1.05);
    EXPECT_DOUBLE_EQ(t_.CUANTIARECARGO, 0.26);
    EXPECT_DOUBLE_EQ(t_.Total, 6.31);
    EXPECT_DOUBLE_EQ(t_.BASE, 6.31 - 1.31);
    EXPECT_DOUBLE_EQ(t_.APAGAR, 5.31);
}

TEST_F(TicketTotalesTest, EachOperationCallsItsCallbacksOnce) {
    std::vector<std::string> llamadas;
    t_.OnAntesCalcular = [&](void *sender) {
        EXPECT_EQ(sender, nullptr);
        llamadas.push_back("antes");
    };
    t_.OnCambio = [&](void *sender) {
        EXPECT_EQ(sender, nullptr);
        llamadas.push_back("cambio");
    };
    Linea("A1", 1, 2);
    struct Caso {
        const char *nombre;
        std::function<void()> operacion;
        std::vector<std::string> llamadas;
    } casos[] = {
        {"CalcularTotales", [&] { t_.CalcularTotales(*q_); }, {"antes", "cambio"}},
        {"RecalcularTotales", [&] { t_.RecalcularTotales(); }, {"cambio"}},
        {"RecalcularLineas", [&] { t_.RecalcularLineas(true, true, false, *q_); }, {}},
        {"ActualizarStock", [&] { t_.ActualizarStock(*s_); }, {"cambio"}},
        {"DeshacerStock", [&] { t_.DeshacerStock(*s_); }, {"cambio"}},
    };
    for (const Caso &c : casos) {
        llamadas.clear();
        c.operacion();
        EXPECT_EQ(llamadas, c.llamadas) << c.nombre;
    }

    // Without callbacks nothing is called.
    t_.OnAntesCalcular = nullptr;
    t_.OnCambio = nullptr;
    llamadas.clear();
    t_.CalcularTotales(*q_);
    t_.ActualizarStock(*s_);
    EXPECT_TRUE(llamadas.empty());
}

// ---- Stock ---------------------------------------------------------------------

class TicketStockTest : public TicketVentaTest {
protected:
    void SetUp() override {
        TicketVentaTest::SetUp();
        t_.Turno.Caja->Almacen.SetCodigo("A01");
        prueba::FilasStock([this](const std::string &sql) { Exec(sql); });
    }
    std::map<std::string, double> Stocks() { return prueba::Stocks(*tr_); }
};

TEST_F(TicketStockTest, EachWalkIsUndoneByTheSameAmounts) {
    const std::map<std::string, double> inicial = Stocks();
    const prueba::NuevaLineaStock linea = [this](const std::string &articulo, double cantidad) -> TLineaVenta & {
        return Linea(articulo, cantidad, 1);
    };
    for (const prueba::CasoStock &c : prueba::CasosStock()) {
        t_.Lineas->clear();
        c.linea(linea, *q_);
        t_.Lineas->push_back(nullptr);
        t_.ActualizarStock(*s_);
        std::map<std::string, double> esperado = inicial;
        for (const auto &[articulo, cantidad] : c.salidas) esperado[articulo] -= cantidad;
        EXPECT_EQ(Stocks(), esperado) << c.nombre;
        t_.DeshacerStock(*s_);
        EXPECT_EQ(Stocks(), inicial) << c.nombre;
    }
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'B02'").toDouble(), 100);
}

TEST_F(TicketStockTest, ArticlesThatDoNotAffectStockAndRepeatedCallsAreNotGuarded) {
    Linea("UNI", 2, 1).Articulo.SetFactor(3);
    Linea("CAJ", 1, 1).Articulo.SetAfectaStock(false);
    t_.ActualizarStock(*s_);
    t_.ActualizarStock(*s_);  // nothing records the first call
    EXPECT_EQ(Stocks()["UNI"], 88);
    EXPECT_EQ(Stocks()["CAJ"], 100);
}

}  // namespace
