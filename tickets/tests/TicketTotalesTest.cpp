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
        for (const char *a : {"CAJ", "UNI", "CAM", "TEL", "EXT", "KIT", "C1", "C2", "MEN", "P1", "P2", "P3", "C3", "EXT2"})
            Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a + "', 'A01', 100)");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('CAJ', 'B02', 100)");  // another warehouse
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'CAM', 1, 100)");
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'TEL', 2, 100)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('C3', 'Componente')");
        Exec("INSERT INTO COMBINADO (COMBINADO_, NOMBRE) VALUES ('P3', 'Plato combinado')");
        Exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('P3', 'C3', 2)");
    }

    // Stock in A01 by article ("CAM" the article's, "CAM/1" its breakdown's).
    std::map<std::string, double> Stocks() {
        std::map<std::string, double> m;
        db::Query q(*tr_);
        q.sql().add("SELECT ARTICULO_, STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'A01'");
        q.open();
        for (q.first(); !q.eof(); q.next()) m[q.field(0).asString()] = q.field(1).asFloat();
        q.close();
        q.sql().clear();
        q.sql().add("SELECT ARTICULO_, DESGLOSE_, STOCK FROM DESG_ALMACEN");
        q.open();
        for (q.first(); !q.eof(); q.next())
            m[q.field(0).asString() + "/" + q.field(1).asString()] = q.field(2).asFloat();
        q.close();
        return m;
    }

    // A selected breakdown of the line's article with one value of a property
    // with fixed or variable values, its stock rows loaded.
    void Desglose(TLineaVenta &l, int codigo, double factor, bool variable) {
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(codigo);
        d->SetFactor(factor);
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor("S");
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo("TALLA");
        p->SetValoresVariables(variable);
        d->AddValor(std::move(v), std::move(p));
        d->Seleccionado = true;
        l.Articulo.Desgloses->Add(std::move(d)).CargarStock(*q_);
    }
    static ArticuloSuelto Articulo(const std::string &codigo, double factor = 1) {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->SetFactor(factor);
        return a;
    }
    static void Extra(TArticulo &a, const std::string &codigo, double factor) {
        TExtraArticulo &e = a.AddExtraArticulo();
        e.Articulo->SetCodigo(codigo);
        e.FACTOREXTRA = factor;
    }
    // A menu of one course: P1 (two per menu, with an extra EXT2), P2 (menu
    // quantity 3) and P3, a combined dish of two C3.
    void Menu(TLineaVenta &l) {
        l.Menu = std::make_unique<TMenuTPV>();
        l.EsMenu = true;
        auto grupo = std::make_unique<TGrupo>();
        grupo->Menu = l.Menu.get();
        ArticuloSuelto p1 = Articulo("P1", 2);
        Extra(*p1, "EXT2", 1);
        ArticuloSuelto p2 = Articulo("P2");
        p2->CantidadComponente = 3;
        grupo->Articulos.push_back(std::move(p1));
        grupo->Articulos.push_back(std::move(p2));
        grupo->Articulos.push_back(Articulo("P3"));
        l.Menu->Grupos.push_back(std::move(grupo));
    }
};

TEST_F(TicketStockTest, EachWalkIsUndoneByTheSameAmounts) {
    struct Caso {
        const char *nombre;
        std::function<void()> linea;
        std::map<std::string, double> salidas;  // stock taken out, by article
    } casos[] = {
        {"boxes",
         [&] {
             TLineaVenta &l = Linea("CAJ", 3, 1);
             l.Articulo.GetMagnitud().SetPorCajas(true);
             l.Articulo.SetFactor(6);
         },
         {{"CAJ", 3}}},
        {"units by factor", [&] { Linea("UNI", 3, 1).Articulo.SetFactor(6); }, {{"UNI", 18}}},
        {"fixed breakdown",
         [&] {
             TLineaVenta &l = Linea("CAM", 3, 1);
             l.Articulo.SetFactor(5);
             Desglose(l, 1, 2, false);
         },
         {{"CAM", 6}, {"CAM/1", 6}}},
        {"variable breakdown",
         [&] {
             TLineaVenta &l = Linea("TEL", 3, 1);
             Desglose(l, 2, 2, true);
         },
         {{"TEL", 6}}},  // through its formula (none: 1) only
        {"breakdown of factor 0",
         [&] {
             TLineaVenta &l = Linea("CAM", 3, 1);
             l.Articulo.SetFactor(4);
             Desglose(l, 1, 0, false);
         },
         {{"CAM/1", 12}}},
        {"extras",
         [&] {
             TLineaVenta &l = Linea("UNI", 4, 1);
             Extra(l.Articulo, "EXT", 0.5);
         },
         {{"UNI", 4}, {"EXT", 2}}},
        {"combined kit",
         [&] {
             TLineaVenta &l = Linea("KIT", 2, 1);
             auto kit = std::make_unique<TCombinado>();
             kit->Componentes->push_back(Articulo("C1", 2));
             kit->Componentes->push_back(Articulo("C2", 0.5));
             l.Kit = std::move(kit);
             l.EsKit = true;
         },
         {{"KIT", 2}, {"C1", 4}, {"C2", 1}}},
        {"menu of 2",
         [&] { Menu(Linea("MEN", 2, 1)); },
         {{"MEN", 2}, {"P1", 2}, {"EXT2", 1}, {"P2", 3}, {"P3", 1}, {"C3", 2}}},
        {"menu of -1",
         [&] { Menu(Linea("MEN", -1, 1)); },
         {{"MEN", -1}, {"P1", -2}, {"EXT2", -1}, {"P2", -3}, {"P3", -1}, {"C3", -2}}},
    };
    const std::map<std::string, double> inicial = Stocks();
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        c.linea();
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
