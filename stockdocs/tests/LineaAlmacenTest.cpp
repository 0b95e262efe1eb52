// The stock line: construction, copying and the amounts of both sides.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Propiedad.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"
#include "stockdocs/tests/DocumentosPrueba.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// Selects a breakdown of that sale and purchase factor and cost, whose values
// feed the article's stock formula (p1, p2, …).
void Desglose(TLineaAlmacen &l, double factor, double factorCompra, double coste,
              const std::vector<std::string> &medidas = {}) {
    // This one goes in first and has values far from the expected ones, so code that took the
    // first breakdown instead of the selected one would give visibly wrong amounts.
    auto otro = std::make_unique<TDesglose>();  // not selected: never used
    otro->SetFactor(100);
    otro->SetFactorCompra(100);
    otro->PRECIOCOSTE = 1000;
    l.Articulo.Desgloses->Add(std::move(otro));
    auto d = std::make_unique<TDesglose>();
    d->SetFactor(factor);
    d->SetFactorCompra(factorCompra);
    d->PRECIOCOSTE = coste;
    d->Seleccionado = true;
    // Each measure adds a property to the article and a value to the breakdown in the same order,
    // because the formula refers to them by position: with measures 2 and 3, p1 is 2 and p2 is 3.
    for (const std::string &medida : medidas) {
        auto propiedad = std::make_unique<TPropiedad>();
        propiedad->SetCodigo("P" + medida);
        l.Articulo.Propiedades->Add(std::move(propiedad));
        auto valor = std::make_unique<TValorPropiedad>();
        valor->SetDescripcion(medida);
        d->AddValor(std::move(valor));
    }
    // The list takes ownership and leaves the local pointer empty, so everything has to be set on
    // the breakdown before this.
    l.Articulo.Desgloses->Add(std::move(d));
}

}  // namespace

// The warehouse and the picture exist from construction and can be used without a check, whereas
// the fee is null until someone sets it. Line number -1 marks a line that has not been numbered.
TEST(LineaAlmacenTest, ANewLineHasQuantityOneNoDocumentAndEmptyParts) {
    TLineaAlmacen l;
    EXPECT_EQ(l.CANTIDAD, 1.0);
    EXPECT_EQ(l.NUM_LIN_ART, -1);
    EXPECT_EQ(l.GetDocumento(), nullptr);
    ASSERT_TRUE(l.Almacen);
    EXPECT_EQ(l.Almacen->GetCodigo(), "");
    ASSERT_TRUE(l.Imagen);
    EXPECT_TRUE(l.Imagen->Empty());
    EXPECT_TRUE(l.TextoAmpliacion.empty());
    EXPECT_TRUE(l.Referencias.empty());
    EXPECT_EQ(l.Tasa, nullptr);

    // Without a document the quantity that counts is 0 and so is every amount.
    l.SetPrecio(10);
    // Price, discount and VAT are not zero, so the zero amounts below can come only from the
    // quantity. The rate IVA stays at 0 too, although the article has 21.
    l.SetDto(10);
    l.Articulo.Iva->SetIva(21);
    l.CalcularImportes();
    EXPECT_EQ(l.BASE, 0);
    EXPECT_EQ(l.IMPDTO, 0);
    EXPECT_EQ(l.CUANTIADTO, 0);
    EXPECT_EQ(l.IMPORTETOTAL, 0);
    EXPECT_EQ(l.IVA, 0);
    EXPECT_EQ(l.PORRECARGO, 0);
}

// ---- Sales side ---------------------------------------------------------------

struct CasoVenta {
    const char *nombre;
    // A case that sets nothing is a delivery note of 10 units at 10: base 100 and VAT 21. Each
    // case changes only what it is about.
    int tipo = 10;
    // In pedida and servida 0 means that there is no such quantity, and the line falls back on
    // cantidad.
    double cantidad = 10, pedida = 0, servida = 0, precio = 10;
    double dto[4] = {0, 0, 0, 0};
    // The surcharge rate is there in all the cases but has an effect only when the customer or the
    // series asks for it.
    double iva = 21, rec = 5.2;
    bool exento = false, recargoCliente = false, recargoSerie = false, retSobreTotal = false;
    double porRetencion = 0;
    bool porCajas = false;
    double factorArticulo = 1;
    // Left empty, the article gets no breakdown at all, which is not the same as a breakdown with
    // factor 0.
    std::optional<double> factorDesglose;  // selects a breakdown of that sale factor
    double costeArticulo = 0, costeDesglose = 0;
    std::string formula;
    std::vector<std::string> medidas;
    // Expected.
    double base, importeDto, cuantiaIva, porRecargo, recargo, impRetencion, importeTotal;
    double cajas = 0, importeMargen = 0, margen = 0;
    // Expected rate, not an amount. It is lowered to 0 only by the exempt case.
    double ivaFinal = 21;
};

// The test framework finds this by argument type and uses it to name a failing case; without it
// the parameter would be printed as raw bytes.
void PrintTo(const CasoVenta &c, std::ostream *os) { *os << c.nombre; }

class CalcularImportesVentaTest : public ::testing::TestWithParam<CasoVenta> {};

TEST_P(CalcularImportesVentaTest, Amounts) {
    const CasoVenta &c = GetParam();
    // Declared before the line, which only borrows the pointer, so the document is destroyed after
    // it.
    auto doc = Salida(c.tipo);
    TLineaAlmacen l;
    l.DocumentoVenta = doc.get();
    l.Articulo.Iva->SetIva(c.iva);
    l.Articulo.Iva->SetRecargo(c.rec);
    l.Articulo.IvaCompra->SetIva(4);  // never read on a sales line
    l.Articulo.GetMagnitud().SetPorCajas(c.porCajas);
    l.Articulo.SetFactor(c.factorArticulo);
    // The purchase factor has no place in a sales line. At 50 it would stand out in the units if
    // it were picked by mistake, and the breakdown gets the same value.
    l.Articulo.SetFactorCompra(50);
    l.Articulo.SetPrecioCoste(c.costeArticulo);
    if (c.factorDesglose) Desglose(l, *c.factorDesglose, 50, c.costeDesglose, c.medidas);
    l.Articulo.FORMULASTOCK = c.formula;
    l.SetCantidad(c.cantidad);
    l.SetCantPedida(c.pedida);
    l.SetCantServida(c.servida);
    l.SetPrecio(c.precio);
    l.SetDto(c.dto[0]);
    l.SetDto2(c.dto[1]);
    l.SetDto3(c.dto[2]);
    l.SetDto4(c.dto[3]);
    l.SetPorRetencion(c.porRetencion);
    l.SetImporteTasas(7);  // the fee terms start from 0
    // These switches live in the document, not in the line, and are read during the computation,
    // so they have to be set before it.
    doc->Cliente.EXENTOIVA = c.exento;
    doc->Cliente.CONRECARGO = c.recargoCliente;
    doc->Serie->CONRECARGO = c.recargoSerie;
    doc->Serie->RetSobreTotal = c.retSobreTotal;

    l.CalcularImportes();
    EXPECT_NEAR(l.BASE, c.base, 1e-9);
    EXPECT_NEAR(l.CUANTIADTO, c.importeDto, 1e-9);
    // The four partial discounts must add up to the total discount, whichever of them the case
    // uses.
    EXPECT_NEAR(l.IMPDTO + l.IMPDTO2 + l.IMPDTO3 + l.IMPDTO4, c.importeDto, 1e-9);
    EXPECT_EQ(l.IVA, c.ivaFinal);
    EXPECT_NEAR(l.CUANTIAIVA, c.cuantiaIva, 1e-9);
    EXPECT_EQ(l.PORRECARGO, c.porRecargo);
    EXPECT_NEAR(l.RECARGO, c.recargo, 1e-9);
    EXPECT_NEAR(l.IMPRETENCION, c.impRetencion, 1e-9);
    EXPECT_NEAR(l.IMPORTETOTAL, c.importeTotal, 1e-9);
    EXPECT_EQ(l.CAJAS, c.cajas);
    EXPECT_NEAR(l.ImporteMargen, c.importeMargen, 1e-9);
    EXPECT_NEAR(l.Margen, c.margen, 1e-9);
    EXPECT_EQ(l.IMPORTETASAS, 0);
    EXPECT_EQ(l.IMPIVA_TASAS, 0);
}

std::vector<CasoVenta> CasosVenta() {
    std::vector<CasoVenta> v;
    // The reference returned points into the vector and stops being good when the next push_back
    // reallocates it, so each case fills its own inside a block and does not keep it.
    auto caso = [&](const char *nombre) -> CasoVenta & {
        // The empty braces set to zero the expected amounts that have no default, so a field that
        // a case forgets is 0 and not garbage.
        v.push_back(CasoVenta{});
        v.back().nombre = nombre;
        return v.back();
    };
    {   // A quote counts CANTIDAD.
        auto &c = caso("Presupuesto");
        // 2 × 50 = 100. With no cost the whole base is margin, and the percentage stays at 0
        // because there is nothing to divide by.
        c.tipo = 8, c.cantidad = 2, c.precio = 50;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 100;
    }
    {   // An order counts the ordered quantity when there is one, its discount too…
        auto &c = caso("PedidoConCantidadPedida");
        // 3 × 10 = 30 less 10 % is 27, and 21 % of that is 5.67. The 5 in cantidad plays no part.
        c.tipo = 9, c.cantidad = 5, c.pedida = 3, c.dto[0] = 10;
        c.base = 27, c.importeDto = 3, c.cuantiaIva = 5.67, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 27, c.importeMargen = 27;
    }
    {   // … else CANTIDAD.
        auto &c = caso("PedidoSinCantidadPedida");
        // The served 3 means nothing to an order: the result is 5 × 10 = 50.
        c.tipo = 9, c.cantidad = 5, c.servida = 3;
        c.base = 50, c.importeDto = 0, c.cuantiaIva = 10.5, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 50, c.importeMargen = 50;
    }
    {   // A delivery note counts the served quantity when there is one.
        auto &c = caso("AlbaranConCantidadServida");
        // 4 × 10 = 40, and the second discount of 50 % leaves 20 even though the first is 0. The
        // ordered 3 is ignored by a delivery note.
        c.tipo = 10, c.cantidad = 5, c.servida = 4, c.pedida = 3, c.dto[1] = 50;
        c.base = 20, c.importeDto = 20, c.cuantiaIva = 4.2, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 20, c.importeMargen = 20;
    }
    {   // Another type counts nothing.
        auto &c = caso("OtroTipo");
        c.tipo = 20, c.cantidad = 5;
        c.base = 0, c.importeDto = 0, c.cuantiaIva = 0, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 0;
    }
    {   // Four cascaded discounts over 1000.
        auto &c = caso("DescuentosEnCascada");
        // Each discount applies to what the previous one left: 1000, 900, 810, 729, 656.1. The
        // amounts taken off are 100, 90, 81 and 72.9, which add up to 343.9.
        c.cantidad = 10, c.precio = 100, c.dto[0] = 10, c.dto[1] = 10, c.dto[2] = 10, c.dto[3] = 10;
        c.base = 656.1, c.importeDto = 343.9, c.cuantiaIva = 137.781, c.porRecargo = 0, c.recargo = 0,
        c.impRetencion = 0, c.importeTotal = 656.1, c.importeMargen = 656.1;
    }
    {   // An exempt customer: no VAT whatever the article's type says.
        auto &c = caso("ClienteExento");
        // The customer is also marked as paying the surcharge, to show that the exemption wins:
        // both rates end at 0.
        c.exento = true, c.recargoCliente = true;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 0, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 100, c.ivaFinal = 0;
    }
    {   // Surcharge because the customer pays it…
        auto &c = caso("RecargoDelCliente");
        // 5.2 % of 100. The line's total stays at 100 because IMPORTETOTAL carries neither VAT nor
        // surcharge; those have their own fields.
        c.recargoCliente = true;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 5.2, c.recargo = 5.2, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 100;
    }
    {   // … or because the series has it.
        auto &c = caso("RecargoDeLaSerie");
        // Either switch is enough; the customer's stays off here.
        c.recargoSerie = true;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 5.2, c.recargo = 5.2, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 100;
    }
    {   // Withholding on the base.
        auto &c = caso("RetencionSobreBase");
        // 15 % of 100 is taken off the total, which falls to 85, while the margin is still worked
        // out from the base of 100.
        c.porRetencion = 15;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 15,
        c.importeTotal = 85, c.importeMargen = 100;
    }
    {   // Withholding on base plus VAT.
        auto &c = caso("RetencionSobreTotal");
        // The withholding base is 100 + 21 = 121, so 15 % gives 18.15 and the total is 100 - 18.15
        // = 81.85.
        c.porRetencion = 15, c.retSobreTotal = true;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 18.15,
        c.importeTotal = 81.85, c.importeMargen = 100;
    }
    {   // The margin over the article's cost…
        auto &c = caso("MargenCosteArticulo");
        // The cost is 10 × 6 = 60 and the margin 40. The percentage is taken over the cost, 40 /
        // 60, not over the selling amount.
        c.costeArticulo = 6;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 40, c.margen = 40.0 / 60 * 100;
    }
    {   // … over the selected breakdown's when it has one…
        auto &c = caso("MargenCosteDesglose");
        // 10 × 8 = 80 of cost leaves 20, which is 25 % of 80. The article's own 6 would have given
        // 40.
        c.costeArticulo = 6, c.factorDesglose = 1, c.costeDesglose = 8;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 20, c.margen = 25;
    }
    {   // … and the article's when the breakdown's is 0.
        auto &c = caso("MargenDesgloseSinCoste");
        // A breakdown cost of 0 is read as not having one, so the 6 of the article applies,
        // instead of counting the whole sale as margin.
        c.costeArticulo = 6, c.factorDesglose = 1, c.costeDesglose = 0;
        c.base = 100, c.importeDto = 0, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100, c.importeMargen = 40, c.margen = 40.0 / 60 * 100;
    }
    {   // Boxes with the article's factor: 2.5 boxes of 12 are 30 units.
        auto &c = caso("CajasFactorArticulo");
        // The price is per unit, not per box: 30 units at 1 less 10 % is 27. Boxes are counted in
        // whole ones, 30 / 12 = 2.5 giving 2.
        c.tipo = 8, c.cantidad = 2.5, c.precio = 1, c.porCajas = true, c.factorArticulo = 12, c.dto[0] = 10;
        c.base = 27, c.importeDto = 3, c.cuantiaIva = 5.67, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 27, c.cajas = 2, c.importeMargen = 27;
    }
    {   // Boxes with the selected breakdown's factor, not the article's.
        auto &c = caso("CajasFactorDesglose");
        // 2.5 × 6 = 15 units at 1. The article's factor of 12 would have given 30.
        c.tipo = 8, c.cantidad = 2.5, c.precio = 1, c.porCajas = true, c.factorArticulo = 12, c.factorDesglose = 6;
        c.base = 15, c.importeDto = 0, c.cuantiaIva = 3.15, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 15, c.cajas = 2, c.importeMargen = 15;
    }
    {   // The stock formula weighs the gross amount and the discount's units.
        auto &c = caso("FormulaStock");
        // The formula gives 2 × 3 = 6, so the gross is 2 × 10 × 6 = 120, the discount 12 and the
        // base 108. Were the discount not weighed it would be only 2.
        c.tipo = 8, c.cantidad = 2, c.precio = 10, c.dto[0] = 10, c.factorDesglose = 1, c.formula = "p1*p2",
        c.medidas = {"2", "3"};
        c.base = 108, c.importeDto = 12, c.cuantiaIva = 22.68, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 108, c.importeMargen = 108;
    }
    {   // A negative quantity: every amount negative.
        auto &c = caso("CantidadNegativa");
        // Gross -100, discount -10, base -90. The cost is -2 × 20 = -40, so the margin is -90 + 40
        // = -50; the percentage, -50 over -40, comes out positive at 125.
        c.tipo = 8, c.cantidad = -2, c.precio = 50, c.dto[0] = 10, c.porRetencion = 15, c.costeArticulo = 20;
        c.base = -90, c.importeDto = -10, c.cuantiaIva = -18.9, c.porRecargo = 0, c.recargo = 0,
        c.impRetencion = -13.5, c.importeTotal = -76.5, c.importeMargen = -50, c.margen = 125;
    }
    return v;
}

// The case name becomes part of the test's name, so it has to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, CalcularImportesVentaTest, ::testing::ValuesIn(CasosVenta()),
                         [](const auto &info) { return std::string(info.param.nombre); });

// ---- Purchase side ------------------------------------------------------------

struct CasoCompra {
    const char *nombre;
    int tipo = 10;
    // As on the sales side, a case that sets nothing is 10 units at 10 with a base of 100.
    double cantidad = 10, precio = 10, dto = 0;
    // Supplier's codes. For VAT the cases use 2, exempt, and 3, surcharge; for withholding, 1 is
    // deducted from the line and 5 is computed but not deducted.
    int tipoIva = 0, tipoRetencion = 0;
    std::string tipoOper;
    bool recargoSerie = false;
    double porRetencion = 0;
    bool porCajas = false;
    // Without a value the article's own purchase factor, 4, is the one that counts.
    std::optional<double> factorDesglose;  // selects a breakdown of that purchase factor
    // Expected.
    double base, ivaFinal, cuantiaIva, porRecargo, recargo, impRetencion, importeTotal;
    double cajas = 0;
};

void PrintTo(const CasoCompra &c, std::ostream *os) { *os << c.nombre; }

class CalcularImportesCompraTest : public ::testing::TestWithParam<CasoCompra> {};

TEST_P(CalcularImportesCompraTest, Amounts) {
    const CasoCompra &c = GetParam();
    auto doc = Entrada(c.tipo);
    TLineaAlmacen l;
    l.DocumentoCompra = doc.get();
    l.Articulo.Iva->SetIva(4);  // never read on a purchase line
    l.Articulo.IvaCompra->SetIva(21);
    l.Articulo.IvaCompra->SetRecargo(5.2);
    l.Articulo.GetMagnitud().SetPorCajas(c.porCajas);
    // The sales factor is the one out of place here: 50 would blow up the units, whereas the
    // purchase factor of 4 gives the expected ones.
    l.Articulo.SetFactor(50);
    l.Articulo.SetFactorCompra(4);
    // A cost is set so that the zero margin checked at the end comes from the side of the line and
    // not from lack of a cost.
    l.Articulo.SetPrecioCoste(3);
    if (c.factorDesglose) Desglose(l, 50, *c.factorDesglose, 0);
    l.SetCantidad(c.cantidad);
    l.SetPrecio(c.precio);
    l.SetDto(c.dto);
    l.SetPorRetencion(c.porRetencion);
    doc->Proveedor->TIPOIVA = c.tipoIva;
    doc->Proveedor->TIPORETENCION = c.tipoRetencion;
    doc->Proveedor->TIPOOPER = c.tipoOper;
    doc->Serie->CONRECARGO = c.recargoSerie;

    l.CalcularImportes();
    EXPECT_NEAR(l.BASE, c.base, 1e-9);
    EXPECT_EQ(l.IVA, c.ivaFinal);
    EXPECT_NEAR(l.CUANTIAIVA, c.cuantiaIva, 1e-9);
    EXPECT_EQ(l.PORRECARGO, c.porRecargo);
    EXPECT_NEAR(l.RECARGO, c.recargo, 1e-9);
    EXPECT_NEAR(l.IMPRETENCION, c.impRetencion, 1e-9);
    EXPECT_NEAR(l.IMPORTETOTAL, c.importeTotal, 1e-9);
    EXPECT_EQ(l.CAJAS, c.cajas);
    EXPECT_EQ(l.Margen, 0);  // no margin on purchases
    EXPECT_EQ(l.ImporteMargen, 0);
}

std::vector<CasoCompra> CasosCompra() {
    std::vector<CasoCompra> v;
    // The returned reference is good only until the next case is added, because the vector may
    // move its elements.
    auto caso = [&](const char *nombre) -> CasoCompra & {
        v.push_back(CasoCompra{});
        v.back().nombre = nombre;
        return v.back();
    };
    {   // The purchase VAT type; no surcharge by default.
        auto &c = caso("IvaDeCompra");
        c.base = 100, c.ivaFinal = 21, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100;
    }
    {   // Regime 2: exempt.
        auto &c = caso("Regimen2Exento");
        // Only the supplier's regime makes the line exempt: the article's purchase VAT is still
        // 21, yet the final rate must be 0.
        c.tipoIva = 2;
        c.base = 100, c.ivaFinal = 0, c.cuantiaIva = 0, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 100;
    }
    {   // Regime 3: surcharge.
        auto &c = caso("Regimen3Recargo");
        // The regime brings in the 5.2 surcharge without any help from the series, and VAT is
        // charged as usual.
        c.tipoIva = 3;
        c.base = 100, c.ivaFinal = 21, c.cuantiaIva = 21, c.porRecargo = 5.2, c.recargo = 5.2, c.impRetencion = 0,
        c.importeTotal = 100;
    }
    {   // The series' surcharge.
        auto &c = caso("RecargoDeLaSerie");
        // The series is enough on its own, with the supplier's regime left at 0.
        c.recargoSerie = true;
        c.base = 100, c.ivaFinal = 21, c.cuantiaIva = 21, c.porRecargo = 5.2, c.recargo = 5.2, c.impRetencion = 0,
        c.importeTotal = 100;
    }
    {   // An order's quantity is its own too: CANTIDAD without an ordered one.
        auto &c = caso("PedidoCompra");
        c.tipo = 9, c.cantidad = 3;
        c.base = 30, c.ivaFinal = 21, c.cuantiaIva = 6.3, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 30;
    }
    {   // Ordinary withholding, deducted from the line.
        auto &c = caso("Retencion");
        // 15 % of 100 is deducted, which leaves 85.
        c.porRetencion = 15, c.tipoRetencion = 1;
        c.base = 100, c.ivaFinal = 21, c.cuantiaIva = 21, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 15,
        c.importeTotal = 85;
    }
    {   // Type 5: on base, VAT and surcharge, not deducted.
        auto &c = caso("Retencion5SobreTotal");
        // 1 % of 100 + 21 + 5.2 = 126.2 is 1.262. The amount is recorded but the total stays at
        // 100.
        c.porRetencion = 1, c.tipoRetencion = 5, c.tipoOper = "02", c.tipoIva = 3;
        c.base = 100, c.ivaFinal = 21, c.cuantiaIva = 21, c.porRecargo = 5.2, c.recargo = 5.2,
        c.impRetencion = 1.262, c.importeTotal = 100;
    }
    {   // Type 5 with operation "01": on PRECIO × CANTIDAD, before discounts.
        auto &c = caso("Retencion5Operacion01");
        // 1 % of 10 × 10 = 100 gives 1, although the 10 % discount brings the base down to 90.
        // Taken on the base it would be 0.9. The total stays at 90, with nothing deducted.
        c.porRetencion = 1, c.tipoRetencion = 5, c.tipoOper = "01", c.dto = 10;
        c.base = 90, c.ivaFinal = 21, c.cuantiaIva = 18.9, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 1,
        c.importeTotal = 90;
    }
    {   // Boxes with the article's purchase factor…
        auto &c = caso("CajasFactorCompraArticulo");
        // 3 boxes × 4 = 12 units at 1, and 12 / 4 gives back the 3 boxes.
        c.cantidad = 3, c.precio = 1, c.porCajas = true;
        c.base = 12, c.ivaFinal = 21, c.cuantiaIva = 2.52, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 12, c.cajas = 3;
    }
    {   // … and the breakdown's.
        auto &c = caso("CajasFactorCompraDesglose");
        // 3 × 2 = 6 units, and the box count is taken with the same factor: 6 / 2 = 3.
        c.cantidad = 3, c.precio = 1, c.porCajas = true, c.factorDesglose = 2;
        c.base = 6, c.ivaFinal = 21, c.cuantiaIva = 1.26, c.porRecargo = 0, c.recargo = 0, c.impRetencion = 0,
        c.importeTotal = 6, c.cajas = 3;
    }
    {   // A negative quantity.
        auto &c = caso("CantidadNegativa");
        // Base -40 and withholding -6. Deducting a negative amount adds it back, so the total is
        // -40 + 6 = -34.
        c.cantidad = -4, c.porRetencion = 15, c.tipoRetencion = 1;
        c.base = -40, c.ivaFinal = 21, c.cuantiaIva = -8.4, c.porRecargo = 0, c.recargo = 0, c.impRetencion = -6,
        c.importeTotal = -34;
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Casos, CalcularImportesCompraTest, ::testing::ValuesIn(CasosCompra()),
                         [](const auto &info) { return std::string(info.param.nombre); });

// ---- Units and boxes ----------------------------------------------------------

TEST(LineaAlmacenTest, UnitsRoundHalfAwayFromZeroOnlyForBoxUnits) {
    struct Caso {
        bool porCajas, conDocumento;
        // The factor is units per box and cantidad is what the line holds; unidades and cajas are
        // what must come out.
        double factor, cantidad, unidades, cajas;
    };
    // The ties use 0.125 because it is exact in binary, so it really lies halfway between 0.12 and
    // 0.13. Rounding is to two decimals and mirrors for negative quantities.
    const Caso casos[] = {
        {true, true, 1, 1.333, 1.33, 1},
        {true, true, 1, -1.337, -1.34, -1},
        {true, true, 1, 0.125, 0.13, 0},
        {true, true, 1, -0.125, -0.13, 0},
        {true, true, 12, 2.5, 30, 2},     // 30 / 12 truncated
        {true, true, 12, -2.5, -30, -2},  // truncated toward zero
        {true, true, 0, 3, 0, 0},         // a factor of 0 counts no boxes
        {false, true, 12, 1.333, 1.333, 0},  // no box unit: no rounding, no boxes
        {true, false, 12, 1.333, 1.333, 1},  // no document: no factor (boxes of 1)
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.cantidad << " x " << c.factor << (c.porCajas ? " boxes" : ""));
        TAlbaranVenta doc;
        TLineaAlmacen l;
        if (c.conDocumento) l.DocumentoVenta = &doc;
        l.Articulo.GetMagnitud().SetPorCajas(c.porCajas);
        l.Articulo.SetFactor(c.factor);
        l.SetCantidad(c.cantidad);
        EXPECT_DOUBLE_EQ(l.GetUnidades(), c.unidades);
        // An impossible count goes in first, so a call that left the field alone would be noticed.
        // The method both returns the boxes and stores them.
        l.SetCajas(99);
        EXPECT_EQ(l.CalcularCajas(), c.cajas);
        EXPECT_EQ(l.CAJAS, c.cajas);
        // A factor of 0 gives 0 units, and dividing 0 by 0 would be NaN, which would then spread
        // to everything computed from it.
        EXPECT_FALSE(std::isnan(l.CAJAS));
    }
}

// ---- Rounding direction -------------------------------------------------------

TEST(LineaAlmacenTest, AmountsRoundAwayFromZeroAndTheCallersModeComesBack) {
    // 3 × 0.7 to nearest is 2.0999999999999996: the line's direction gives 2.1.
    volatile double tres = 3, precio = 0.7;
    // The operands are volatile so that the product is computed at run time, in the rounding mode
    // in force, and not folded by the compiler.
    const double alMasCercano = tres * precio;
    // Checks the premise: if rounding to nearest already gave 2.1, the test could not tell the two
    // directions apart.
    ASSERT_LT(alMasCercano, 2.1);
    // Neither of these modes is the one a line computes in, so the caller's mode has to be saved
    // and put back each time.
    for (int modo : {FE_TONEAREST, FE_TOWARDZERO}) {
        for (double signo : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << "mode " << modo << " sign " << signo);
            TPresupuesto doc;
            TLineaAlmacen l;
            l.DocumentoVenta = &doc;
            l.SetCantidad(3 * signo);
            l.SetPrecio(0.7);
            // Set just before the call, so that the preparation above still runs in the ordinary
            // mode.
            ASSERT_EQ(std::fesetround(modo), 0);
            l.CalcularImportes();
            // Has to come before the reset on the next line, which would hide a mode that the
            // computation left changed.
            EXPECT_EQ(std::fegetround(), modo);
            std::fesetround(FE_TONEAREST);
            // Compared exactly, without tolerance: the difference sought is in the last bit, and
            // 2.0999999999999996 would pass any approximate check.
            EXPECT_EQ(l.BASE, 2.1 * signo);
            EXPECT_EQ(l.IMPORTETOTAL, 2.1 * signo);
        }
    }
}

TEST(LineaAlmacenTest, InsideAnOuterComputationTheLinesDirectionHolds) {
    TPresupuesto doc;
    TLineaAlmacen positiva, negativa;
    positiva.DocumentoVenta = negativa.DocumentoVenta = &doc;
    // The sign of the quantity decides the direction. The other line keeps the default quantity of
    // 1.
    negativa.SetCantidad(-1);
    {
        // While this object lives, a line's computation leaves its direction in force instead of
        // giving the mode back, so that totals added up afterwards round the same way. The end of
        // the block restores the caller's mode.
        framework::TRedondeoDirigido totales;
        positiva.CalcularImportes();
        EXPECT_EQ(std::fegetround(), FE_UPWARD);
        negativa.CalcularImportes();
        // The direction is that of the last line computed: the negative one turns upward into
        // downward, since away from zero means down for it.
        EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(LineaAlmacenTest, SimpleRoundingFollowsTheDirectionInForce) {
    // Halves away from zero. 1.005 is 1.00499999… in binary: to nearest its
    // quotient stays below 100.5, away from zero it reaches it.
    struct Caso {
        int modo;
        double x, esperado;
    };
    const Caso casos[] = {
        {FE_TONEAREST, 0.125, 0.13}, {FE_TONEAREST, -0.125, -0.13}, {FE_TONEAREST, 1.5, 1.5},
        {FE_TONEAREST, 1.005, 1.0},  {FE_TONEAREST, -1.005, -1.0},  {FE_UPWARD, 1.005, 1.01},
        {FE_DOWNWARD, -1.005, -1.01},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.x);
        std::fesetround(c.modo);
        // The result is kept in a variable so that the mode can be put back before the comparison
        // and the framework's own arithmetic.
        const double r = framework::RedondeoSimple(c.x);
        std::fesetround(FE_TONEAREST);
        EXPECT_DOUBLE_EQ(r, c.esperado);
    }
}

// ---- Recomputing from the stored discounts ------------------------------------

TEST(LineaAlmacenTest, RecalcularTakesTheStoredDiscountsAsPerUnitTerms) {
    struct Caso {
        // When true the first discount is taken as it stands, an amount for the whole line, and
        // neither multiplied by the quantity nor increased with its percentage.
        bool mantenerPrimero;
        double impDto, base;
    };
    // Gross 100; IMPDTO 1 per unit with DTO 10: 10 + 10 % of 90 = 19;
    // IMPDTO2 0 with DTO2 5: 5 % of 100.
    const Caso casos[] = {{false, 19, 76}, {true, 1, 94}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mantenerPrimero);
        TAlbaranVenta doc;
        doc.Cliente.CONRECARGO = true;
        TLineaAlmacen l;
        l.DocumentoVenta = &doc;
        l.Articulo.Iva->SetIva(21);
        l.Articulo.Iva->SetRecargo(5.2);
        l.Articulo.GetMagnitud().SetPorCajas(true);  // no box factor here
        l.Articulo.SetFactor(12);
        l.SetCantidad(10);
        l.SetPrecio(10);
        l.SetDto(10);
        l.SetImpDto(1);
        l.SetDto2(5);
        l.SetPorRetencion(50);  // kept, with its stored amount
        l.SetImpRetencion(3);
        // Before the call IMPDTO is 1 per unit; afterwards it holds the amount for the whole line.
        // A second call would therefore start from different values.
        l.RecalcularImportes(c.mantenerPrimero);
        EXPECT_NEAR(l.IMPDTO, c.impDto, 1e-9);
        EXPECT_NEAR(l.IMPDTO2, 5, 1e-9);
        EXPECT_NEAR(l.CUANTIADTO, c.impDto + 5, 1e-9);
        EXPECT_NEAR(l.BASE, c.base, 1e-9);
        EXPECT_NEAR(l.CUANTIAIVA, c.base * 0.21, 1e-9);
        EXPECT_NEAR(l.RECARGO, c.base * 0.052, 1e-9);
        // 50 % of the base would be 38 or 47, but the stored 3 stays as it is and is simply
        // deducted from the total.
        EXPECT_EQ(l.IMPRETENCION, 3);
        EXPECT_NEAR(l.IMPORTETOTAL, c.base - 3, 1e-9);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    }
}

TEST(LineaAlmacenTest, RecalcularOnAPurchaseLineKeepsTheWithholding) {
    TAlbaranCompra doc;
    // The supplier's regime is applied on recomputing too, so the article's 21 % does not come
    // back.
    doc.Proveedor->TIPOIVA = 2;
    TLineaAlmacen l;
    l.DocumentoCompra = &doc;
    l.Articulo.IvaCompra->SetIva(21);
    l.SetCantidad(4);
    l.SetPrecio(25);
    l.SetDto(10);
    l.SetImpRetencion(2);
    l.RecalcularImportes(false);
    // 4 × 25 = 100 less 10 % is 90, as there is no stored amount per unit to add. The kept
    // withholding of 2 then leaves 88.
    EXPECT_NEAR(l.BASE, 90, 1e-9);
    EXPECT_EQ(l.IVA, 0);
    EXPECT_EQ(l.CUANTIAIVA, 0);
    EXPECT_NEAR(l.IMPORTETOTAL, 88, 1e-9);
}

// ---- Reloading the stored discounts (real engine) -----------------------------

class CargarDescuentosTest : public MasterDbTest<> {};

// Both tables get a row with the same key, 10, 2, 5, 0, but different figures, so reading from the
// wrong side would show at once.
TEST_F(CargarDescuentosTest, ReadsTheStoredRowOfItsSideAndNothingElse) {
    Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, DTO, DTO2, DTO3, DTO4, IMPDTO, IMPDTO2, "
         "IMPDTO3, IMPDTO4, IMPORTEDTO, IMPORTETOTAL) VALUES (10, 2, 5, 0, 1, 2, 3, 4, 10, 20, 30, 40, 100, 900)");
    Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, DTO, DTO2, DTO3, DTO4, IMPDTO, IMPDTO2, "
         "IMPDTO3, IMPDTO4, IMPORTEDTO, IMPORTETOTAL) VALUES (10, 2, 5, 0, 5, 6, 7, 8, 50, 60, 70, 80, 260, 740)");
    struct Caso {
        bool compra;
        int numLin;
        // Expected return value: the number of rows found, 1 or 0.
        int filas;
        double dto, dto4, impDto, impDto3, total, importeTotal;
    };
    const Caso casos[] = {
        {false, 0, 1, 1, 4, 10, 30, 100, 900},
        {true, 0, 1, 5, 8, 50, 70, 260, 740},
        {false, 1, 0, -1, -1, -1, -1, -1, -1},  // not stored: nothing changes
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << (c.compra ? "purchase" : "sale") << " line " << c.numLin);
        TAlbaranVenta salida;
        TAlbaranCompra entrada;
        // The two documents carry the same series and number, so only the pointer set on the line
        // decides which table is read. The casts give the list a single element type.
        for (TDocumento *d : {static_cast<TDocumento *>(&salida), static_cast<TDocumento *>(&entrada)}) {
            d->Serie->SetSerie(2);
            d->SetNumero(5);
        }
        TLineaAlmacen l;
        if (c.compra)
            l.DocumentoCompra = &entrada;
        else
            l.DocumentoVenta = &salida;
        l.SetNumLinArt(c.numLin);
        // -1 is in neither row, so a field still at -1 was not loaded, and in the case without a
        // row all those checked must still have it.
        for (double *m : {&l.DTO, &l.DTO2, &l.DTO3, &l.DTO4, &l.IMPDTO, &l.IMPDTO2, &l.IMPDTO3, &l.IMPDTO4,
                          &l.CUANTIADTO, &l.IMPORTETOTAL})
            *m = -1;
        EXPECT_EQ(l.CargarDescuentos(*q_), c.filas);
        EXPECT_EQ(l.DTO, c.dto);
        EXPECT_EQ(l.DTO4, c.dto4);
        EXPECT_EQ(l.IMPDTO, c.impDto);
        EXPECT_EQ(l.IMPDTO3, c.impDto3);
        // The column IMPORTEDTO is loaded into CUANTIADTO, the total of the discounts.
        EXPECT_EQ(l.CUANTIADTO, c.total);
        EXPECT_EQ(l.IMPORTETOTAL, c.importeTotal);
    }
}

// ---- Copying -------------------------------------------------------------------

namespace {

// Makes a linked line with a document of the given class. The line only borrows the document, so
// docs keeps it alive and must last as long as the line is used.
template <class Documento>
std::unique_ptr<TLineaAlmacen> Referencia(std::vector<std::unique_ptr<TDocumento>> &docs, int serie, int numero) {
    auto d = std::make_unique<Documento>();
    d->Serie->SetSerie(serie);
    d->SetNumero(numero);
    auto l = std::make_unique<TLineaAlmacen>();
    // The choice is made at compile time because each pointer accepts only documents of its own
    // side; with an ordinary if, the branch not taken would fail to compile.
    if constexpr (std::is_base_of_v<TEntradaAlmacen, Documento>) {
        l->DocumentoCompra = d.get();
    } else {
        l->DocumentoVenta = d.get();
    }
    l->SetConcepto("ref " + std::to_string(numero));
    // Moving the owner into the vector does not move the document, so the address already given to
    // the line stays good.
    docs.push_back(std::move(d));
    return l;
}

struct Esperada {
    // A reference is enough because type_info objects last for the whole program.
    const std::type_info &clase;
    int tipo, serie, numero;
};

// Copy and original are compared by position, so a test must put the references that the copy
// leaves out at the end of the original's list, after those expected.
void ComprobarReferencias(const TLineaAlmacen &copia, const TLineaAlmacen &origen,
                          const std::vector<Esperada> &esperadas) {
    ASSERT_EQ(copia.Referencias.size(), esperadas.size());
    for (size_t i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        const TDocumento *d = copia.Referencias[i]->GetDocumento();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(typeid(*d), esperadas[i].clase);
        EXPECT_EQ(d->GetTipo(), esperadas[i].tipo);
        EXPECT_EQ(d->Serie->SERIE_, esperadas[i].serie);
        EXPECT_EQ(d->GetNumero(), esperadas[i].numero);
        EXPECT_NE(d, origen.Referencias[i]->GetDocumento());  // its own key carrier
        EXPECT_EQ(copia.Referencias[i]->CONCEPTO, origen.Referencias[i]->CONCEPTO);
    }
}

}  // namespace

// The line's own document is shared with the copy, but each reference gets a new document that
// carries only the key. Type 8 must come back as TPresupuesto, type 9 as TPedidoCliente and type
// 10 as TAlbaranVenta.
TEST(LineaAlmacenAssignTest, SalesReferencesGetAKeyCarrierOfTheirDocumentsClass) {
    std::vector<std::unique_ptr<TDocumento>> docs;
    TAlbaranVenta albaran;
    TLineaAlmacen origen;
    origen.DocumentoVenta = &albaran;
    origen.Referencias.push_back(Referencia<TPresupuesto>(docs, 2, 7));
    origen.Referencias.push_back(Referencia<TPedidoCliente>(docs, 3, 8));
    origen.Referencias.push_back(Referencia<TAlbaranVenta>(docs, 4, 9));
    origen.Referencias.push_back(Referencia<TPedidoCompra>(docs, 5, 1));  // the other side: left out
    // A reference's own references are copied too.
    origen.Referencias[1]->Referencias.push_back(Referencia<TPresupuesto>(docs, 6, 3));

    TLineaAlmacen copia;
    copia.Assign(origen);
    EXPECT_EQ(copia.DocumentoVenta, &albaran);
    ComprobarReferencias(copia, origen,
                         {{typeid(TPresupuesto), 8, 2, 7}, {typeid(TPedidoCliente), 9, 3, 8},
                          {typeid(TAlbaranVenta), 10, 4, 9}});
    // The second reference has one of its own, which must be copied with a key document too and
    // not only as a pointer to the original.
    ComprobarReferencias(*copia.Referencias[1], *origen.Referencias[1], {{typeid(TPresupuesto), 8, 6, 3}});

    // The copy's carriers outlive the originals.
    docs.clear();
    origen.LiberarReferencias();
    // By now the original documents and references are gone, so this could not be read if the copy
    // had borrowed any of them.
    EXPECT_EQ(copia.Referencias[0]->GetDocumento()->GetNumero(), 7);
}

// The same type numbers give other classes on this side: 8 is TPropuestaCompra, 9 TPedidoCompra
// and 10 TAlbaranCompra.
TEST(LineaAlmacenAssignTest, PurchaseReferencesGetAKeyCarrierOfTheirDocumentsClass) {
    std::vector<std::unique_ptr<TDocumento>> docs;
    TPedidoCompra pedido;
    TLineaAlmacen origen;
    origen.DocumentoCompra = &pedido;
    origen.Referencias.push_back(Referencia<TPropuestaCompra>(docs, 2, 7));
    origen.Referencias.push_back(Referencia<TPedidoCompra>(docs, 3, 8));
    origen.Referencias.push_back(Referencia<TAlbaranCompra>(docs, 4, 9));
    origen.Referencias.push_back(Referencia<TAlbaranVenta>(docs, 5, 1));  // the other side: left out

    TLineaAlmacen copia;
    copia.Assign(origen);
    EXPECT_EQ(copia.DocumentoCompra, &pedido);
    ComprobarReferencias(copia, origen,
                         {{typeid(TPropuestaCompra), 8, 2, 7}, {typeid(TPedidoCompra), 9, 3, 8},
                          {typeid(TAlbaranCompra), 10, 4, 9}});
}

TEST(LineaAlmacenAssignTest, FeeAndOfferAreOwnCopiesAndTheLeftOutFieldsStay) {
    TPedidoCliente pedido;
    // Created on the heap so that it can be destroyed halfway through the test, while the copy is
    // still in use.
    auto origen = std::make_unique<TLineaAlmacen>();
    origen->DocumentoVenta = &pedido;
    origen->Tasa = std::make_unique<TTasa>();
    origen->Tasa->SetCodigo(5);
    origen->Oferta = std::make_unique<TOfertaDto>();
    origen->Oferta->SetTipo(1);
    origen->Oferta->SetCodigo(33);
    origen->SetDto3(7);
    origen->SetImpRetencion(4);
    origen->SetCodBarras("8412345678905");
    origen->SetTarifa("T2");
    origen->TextoAmpliacion = {"uno", "dos"};
    origen->Almacen->SetCodigo("A1");
    origen->Imagen->Data = {1, 2, 3};
    origen->SetServido(2);
    origen->SetPedido(1);
    // Left out of the copy:
    origen->SetCantServida(8);
    origen->SetCantPedida(9);
    origen->SetCantComprada(10);
    origen->SetMargen(50);
    origen->SetImporteMargen(60);
    origen->SetEsManoObra(true);
    origen->SetVendedorManoObra("V1");
    TLineaAlmacen enlazada;
    origen->LineaEnlazada = &enlazada;

    TLineaAlmacen copia;
    // These starting values differ both from those of the original and from 0, so the checks can
    // tell a field left alone from one copied or reset.
    copia.SetCantServida(1);
    copia.SetCantPedida(2);
    copia.SetCantComprada(3);
    copia.SetMargen(4);
    copia.SetImporteMargen(5);
    copia.SetVendedorManoObra("V0");
    copia.Assign(*origen);

    EXPECT_EQ(copia.DTO3, 7);
    EXPECT_EQ(copia.IMPRETENCION, 4);
    EXPECT_EQ(copia.CODBARRAS, "8412345678905");
    EXPECT_EQ(copia.TARIFA, "T2");
    EXPECT_EQ(copia.TextoAmpliacion, (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(copia.Almacen->GetCodigo(), "A1");
    EXPECT_EQ(copia.Imagen->Data, origen->Imagen->Data);
    // The bytes are equal but the object is another one, so changing the picture of one line does
    // not change the other's.
    EXPECT_NE(copia.Imagen.get(), origen->Imagen.get());
    EXPECT_EQ(copia.SERVIDO, 2);  // an order keeps the served state
    EXPECT_EQ(copia.PEDIDO, 0);   // but only a quote the ordered one
    EXPECT_EQ(copia.CANT_SERVIDA, 1);
    EXPECT_EQ(copia.CANT_PEDIDA, 2);
    EXPECT_EQ(copia.CANT_COMPRADA, 3);
    EXPECT_EQ(copia.Margen, 4);
    EXPECT_EQ(copia.ImporteMargen, 5);
    EXPECT_FALSE(copia.es_mano_obra);
    EXPECT_EQ(copia.vendedor_, "V0");
    // The link points at a line that the copy does not own, so it is left null instead of being
    // shared.
    EXPECT_EQ(copia.LineaEnlazada, nullptr);

    ASSERT_TRUE(copia.Tasa);
    ASSERT_TRUE(copia.Oferta);
    EXPECT_NE(copia.Tasa.get(), origen->Tasa.get());
    EXPECT_NE(copia.Oferta.get(), origen->Oferta.get());
    // After this a fee or an offer shared with the original would be freed memory, so reading them
    // below proves that the copy has its own.
    origen.reset();
    EXPECT_EQ(copia.Tasa->TASA_, 5);
    EXPECT_EQ(copia.Oferta->OFERTA_, 33);

    // And the other way round: freeing the copy leaves the original's.
    TLineaAlmacen segunda;
    {
        TLineaAlmacen tercera;
        // The line in the middle dies at the end of the block, between the line it was copied from
        // and the one copied from it; both must keep their fee.
        tercera.Assign(copia);
        segunda.Assign(tercera);
    }
    ASSERT_TRUE(segunda.Tasa);
    EXPECT_EQ(segunda.Tasa->TASA_, 5);
    EXPECT_EQ(copia.Tasa->TASA_, 5);
}

TEST(LineaAlmacenTest, StockDocumentsCarryTheirKindAndCaption) {
    struct Caso {
        std::unique_ptr<TDocumento> doc;
        int tipo;
        const char *nombre, *codigo, *clase, *titulo;
        // In these cases the flags exclude each other and follow the type: 10 moves stock, 9 is an
        // order and 8 a quote, on either side.
        bool mueveStock, pedido, presupuesto;
    };
    // Sales and purchases share the type numbers, so the short code, the class name and the
    // caption are what tell the two sides apart.
    Caso casos[] = {
        {std::make_unique<TAlbaranVenta>(), 10, "Albarán Venta", "ALBV", "TAlbaranVenta", "Albarán de Venta", true,
         false, false},
        {std::make_unique<TPedidoCliente>(), 9, "Pedido Cliente", "PEDV", "TPedidoCliente", "Pedido de Venta", false,
         true, false},
        {std::make_unique<TPresupuesto>(), 8, "Presupuesto Venta", "PRESV", "TPresupuesto", "Presupuesto de Venta",
         false, false, true},
        {std::make_unique<TAlbaranCompra>(), 10, "Albarán Compra", "ALBC", "TAlbaranCompra", "Albarán de Compra", true,
         false, false},
        {std::make_unique<TPedidoCompra>(), 9, "Pedido Compra", "PEDC", "TPedidoCompra", "Pedido de Compra", false,
         true, false},
        {std::make_unique<TPropuestaCompra>(), 8, "Presupuesto Compra", "PRESC", "TPropuestaCompra",
         "Presupuesto de Compra", false, false, true},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(c.clase);
        EXPECT_EQ(c.doc->GetTipo(), c.tipo);
        EXPECT_EQ(c.doc->Nombre, c.nombre);
        EXPECT_EQ(c.doc->CodigoCorto, c.codigo);
        EXPECT_EQ(c.doc->NombreClase, c.clase);
        EXPECT_EQ(c.doc->GetMueveStock(), c.mueveStock);
        EXPECT_EQ(c.doc->GetEsPedido(), c.pedido);
        EXPECT_EQ(c.doc->GetEsPresupuesto(), c.presupuesto);
        c.doc->Serie->SetSerie(3);
        c.doc->SetNumero(42);
        // The series is padded to four digits and the number to seven, so 3 and 42 give
        // 0003/0000042. The caption is a text of its own, not Nombre: "Albarán de Venta" against
        // "Albarán Venta".
        EXPECT_EQ(c.doc->GetDescripcion(), std::string(c.titulo) + " : 0003/0000042");
        c.doc->Serie->SetSerie(12345);  // a series past four digits is printed whole
        EXPECT_EQ(c.doc->GetDescripcion(), std::string(c.titulo) + " : 12345/0000042");
    }
}
