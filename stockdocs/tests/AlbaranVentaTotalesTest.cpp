// A delivery note's header totals over its lines: the global discount, units
// counted in boxes and the cost the margin takes (the selected breakdown's
// factor and cost, else the article's), and lines of negative quantity.
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "stockdocs/AlbaranVenta.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AlbaranVentaTotalesTest : public MasterDbTest<> {};

struct LineaCaso {
    double precio, cantidad, iva;
    bool cajas = false;        // the unit counts boxes of 12, at a cost of 0.8 a unit
    bool desglose = false;     // a selected breakdown of boxes of 6
    double costeDesglose = 0;  // its cost; 0 takes the article's
};

TEST_F(AlbaranVentaTotalesTest, TotalsAndMarginFromTheLines) {
    struct Caso {
        const char *nombre;
        double pordto;
        std::vector<LineaCaso> lineas;
        double importeDto, totalBase, totalIva, total, margen, porcentajeMargen;
    };
    const Caso casos[] = {
        // 30 + 20 with 6.3 + 4.2 of VAT, all less 10 %.
        {"descuento global sobre dos líneas", 10, {{10, 3, 21}, {5, 4, 21}}, 5, 45, 9.45, 54.45, 45, 100},
        // 2 boxes of 12 at 1: 24 units, costing 19.2.
        {"cajas sin desglose", 0, {{1, 2, 0, true}}, 0, 24, 0, 24, 4.8, 25},
        // 2 boxes of 6: 12 units, at the breakdown's 1.5.
        {"cajas con desglose y su coste", 0, {{1, 2, 0, true, true, 1.5}}, 0, 12, 0, 12, -6, -100.0 / 3},
        // The breakdown has no cost: the article's 0.8.
        {"desglose sin coste", 0, {{1, 2, 0, true, true, 0}}, 0, 12, 0, 12, 2.4, 25},
        // A returned unit takes its amount and VAT off.
        {"línea negativa", 0, {{10, 3, 21}, {10, -1, 21}}, 0, 20, 4.2, 24.2, 20, 100},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TAlbaranVenta nota;
        nota.SetPorDto(c.pordto);
        for (const LineaCaso &lc : c.lineas) {
            auto l = std::make_unique<TLineaAlmacen>();
            l->DocumentoVenta = &nota;
            l->PRECIO = lc.precio;
            l->CANTIDAD = lc.cantidad;
            l->Articulo.Iva->SetIva(lc.iva);
            if (lc.cajas) {
                l->Articulo.Magnitud->SetPorCajas(true);
                l->Articulo.SetFactor(12);
                l->Articulo.SetPrecioCoste(0.8);
            }
            if (lc.desglose) {
                auto d = std::make_unique<TDesglose>();
                d->SetFactor(6);
                d->PRECIOCOSTE = lc.costeDesglose;
                d->Seleccionado = true;
                l->Articulo.Desgloses->Add(std::move(d));
            }
            nota.Lineas.push_back(std::move(l));
        }
        nota.CalcularTotales(*q_);
        EXPECT_NEAR(nota.IMPORTEDTO, c.importeDto, 1e-9);
        EXPECT_NEAR(nota.TOTALBASE, c.totalBase, 1e-9);
        EXPECT_NEAR(nota.SUBTOTAL, c.totalBase, 1e-9);
        EXPECT_NEAR(nota.TOTALIVA, c.totalIva, 1e-9);
        EXPECT_NEAR(nota.Total, c.total, 1e-9);
        EXPECT_NEAR(nota.ImporteMargen, c.margen, 1e-9);
        EXPECT_NEAR(nota.PorcentajeMargen, c.porcentajeMargen, 1e-9);
    }
}

}  // namespace
