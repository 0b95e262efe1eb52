// A ticket's arithmetic and stock: the header totals, the repricing for prices
// with or without VAT and surcharge, the totals from the lines as they stand,
// the callbacks, and the stock walk with its undo against the engine.
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Propiedad.h"
#include "documents/tests/DocumentosPrueba.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "tickets/tests/StockPrueba.h"
#include "tickets/tests/TicketVentaPrueba.h"
#include "tickets/VentaTPV.h"
#include "invoices/FacturaTPV.h"
#include "treasury/Caja.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The keys lines are written under into each line table: ticket 41 of
// series 3 at register 2, parked as 12 of series 5, and invoice 8 of series 4.
void ClavesDeLineas(TTicket &t, TFacturaTPV &factura) {
    t.SetNumero(41);
    t.SetSerie(3);
    t.Turno.Caja->CAJA_ = 2;
    // The parked keys differ from the ticket's own number and series, so a read of the parked
    // table that used 41 and 3 would find no row.
    t.TicketAparcado = 12;
    t.SerieAparcado = 5;
    t.CajaAparcado = 2;
    factura.SetNumero(8);
    factura.SetSerie(4);
    factura.Turno.Caja->CAJA_ = 2;
}

// Adds nothing to its base; it gives these tests a suite name of their own, apart from the stock
// tests below.
class TicketTotalesTest : public TicketVentaTest {};

// Each case prices one line and compares the whole header. With a 10 % discount on 100, the header
// discount is 10, the base 90 and VAT at 21 % is 18.90, which makes 108.90; the bonus of 8.90 then
// leaves 100 to pay. The bonus lowers APAGAR and leaves Total as it was.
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
        // The surcharge can come from the register's series with no flag set on the customer: 5.2
        // % of 100 adds 5.20, and 126.20 less the bonus of 1 leaves 125.20 to pay.
        t_.Turno.Caja->Serie.CONRECARGO = c.recargoSerie;
        Linea("A1", 1, c.precio);
        t_.Lineas->push_back(nullptr);  // an empty entry is skipped
        t_.CalcularTotales(*q_);
        EXPECT_DOUBLE_EQ(t_.PORDTO, c.porDto) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.IMPORTEDTO, c.importeDto) << c.nombre;
        // The base comes out of a subtraction and is compared with a tolerance, while the amounts
        // below are compared as doubles rounded to cents.
        EXPECT_NEAR(t_.BASE, c.base, 1e-9) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, c.iva) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.CUANTIARECARGO, c.recargo) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.Total, c.total) << c.nombre;
        // The printed parts have to add up to the total to the cent, which is why the base absorbs
        // the rounding and not the VAT or the surcharge.
        EXPECT_DOUBLE_EQ(t_.BASE + t_.CUANTIAIVA + t_.CUANTIARECARGO, t_.Total) << c.nombre;
        EXPECT_DOUBLE_EQ(t_.APAGAR, c.total - c.bonificacion) << c.nombre;
    }
}

// The two flags say what the entered price already contains; the customer says what is charged.
// For 2 at 12.10 with VAT inside, 24.20 / 1.21 gives a base of 20 and 4.20 of VAT. With VAT
// outside, the base is 24.20 and the VAT 5.082, which the header rounds to 5.08 for a total of
// 29.28. IMPORTETOTAL stays at quantity times price less the line discount either way.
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
        // Exemption outranks both the price flag and the surcharge: the exempt cases keep the full
        // 24.20 as base, with no division by 1.21, and charge no surcharge even when the customer
        // is marked for it.
        t_.Cliente.EXENTOIVA = c.exento;
        // When the price includes the surcharge and the customer pays it, the expected split is in
        // two steps: 126.20 / 1.262 = 100, then 100 / 1.052 = 95.057 as base. The surcharge is the
        // 4.943 between those two and the VAT the remaining 26.20. If the customer does not pay
        // it, the price is split by VAT alone, so 24.20 gives 20 and 4.20.
        t_.Cliente.CONRECARGO = c.recargoCliente;
        TLineaVenta &l = Linea("A1", c.cantidad, c.precio);
        l.SetDto(c.dto);
        t_.RecalcularLineas(c.conIva, c.conRecargo, false, *q_);

        // Line amounts keep their decimals, as 5.082 shows, and rounding to cents waits for the
        // header. Rounding each line first would change the totals of tickets with several lines.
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

// A closed sale read back is taxed as it was sold: its line, read from
// LINEAVENTA or LINEAFACTURA, computed again (and the ticket repriced) keeps
// the VAT and surcharge its rates were sold with, whatever the customer's
// exemption or surcharge became since. An open sale (a parked line) still
// follows its customer.
TEST_F(TicketTotalesTest, AClosedSaleReadBackIsTaxedAsItWasSold) {
    Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
    prueba::FacturaTPV factura;
    // Both documents need their keys before a line is written, since the readers below look for
    // exactly these numbers: 41 of 3, 12 of 5 and 8 of 4.
    ClavesDeLineas(t_, factura);

    struct Regimen {
        bool exento, recargo;
    };
    // The VAT rate, VAT and surcharge of 2 units at 10 under a regime.
    const auto impuestos = [](Regimen r) {
        // The line is worth 20, so VAT at 21 % is 4.2 and the surcharge at 5.2 % is 1.04. An
        // exempt regime zeroes all three values, whatever its surcharge flag says.
        return r.exento ? std::vector<double>{0, 0, 0} : std::vector<double>{21, 4.2, r.recargo ? 1.04 : 0};
    };
    const auto cerca = [](const std::vector<double> &a, const std::vector<double> &b) {
        // The loop runs over the first list, so the second must be at least as long.
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
    };
    struct Tabla {
        const char *nombre;
        // Decides which regime the line read back must follow: the one it was sold under when
        // true, today's when false.
        bool cerrada;
        TDocumentoVenta &escritor;
        std::function<std::unique_ptr<TDocumentoVenta>()> leer;
    };
    const auto ticket = [this](int numero, int serie, int (TTicket::*leer)(db::Query &)) {
        // The number, series and member pointer are copied into the returned function because they
        // are parameters of the outer lambda and are gone by the time the reader runs.
        return [=, this]() -> std::unique_ptr<TDocumentoVenta> {
            auto t = std::make_unique<TTicket>();
            t->SetNumero(numero);
            t->SetSerie(serie);
            (t.get()->*leer)(*q_);
            return t;
        };
    };
    const Tabla tablas[] = {
        {"LINEAVENTA", true, t_, ticket(41, 3, &TTicket::ConsultarLineas)},
        {"LINEAFACTURA", true, factura,
         [this]() -> std::unique_ptr<TDocumentoVenta> {
             auto f = std::make_unique<TFacturaTPV>();
             f->SetNumero(8);
             f->SetSerie(4);
             f->ConsultarLineas(*q_);
             return f;
         }},
        {"LINEAVENTA_APARCADO", false, t_, ticket(12, 5, &TTicket::ConsultarLineasAparcado)},
    };
    struct Caso {
        const char *nombre;
        // In each pair the two regimes give different taxes, so following the wrong one fails. A
        // line sold exempt must come back as 0, 0, 0 from the closed tables, and as 21, 4.2, 1.04
        // from the parked one.
        Regimen vendido, hoy;
    } casos[] = {
        {"taxed, exempt since", {false, false}, {true, false}},
        {"exempt, taxed since", {true, false}, {false, true}},
        {"with the surcharge, without it since", {false, true}, {false, false}},
        {"without the surcharge, with it since", {false, false}, {false, true}},
    };
    for (const Caso &c : casos)
        for (const Tabla &tabla : tablas) {
            SCOPED_TRACE(std::string(c.nombre) + " in " + tabla.nombre);
            t_.Lineas->clear();
            t_.Cliente.EXENTOIVA = c.vendido.exento;
            t_.Cliente.CONRECARGO = c.vendido.recargo;
            TLineaVenta &vendida = Linea("A1", 2, 10);
            // Ties the article to the IVA row inserted above, whose rates of 21 and 5.2 are the
            // ones the expected amounts are worked out with.
            vendida.Articulo.Iva->SetCodigo(1);
            t_.CalcularTotales(*q_);
            // Checks the line before it is stored, so that a failure further down points to the
            // writing or reading and not to the sale itself.
            cerca({vendida.IVA, vendida.CUANTIAIVA, vendida.RECARGO}, impuestos(c.vendido));
            // The line was built in the ticket, but for LINEAFACTURA it has to be written as the
            // invoice's, so it is pointed at the document whose keys belong to the table.
            vendida.Documento = &tabla.escritor;
            // The same documents write again in each round, so the counter goes back to 0 before
            // every insert.
            tabla.escritor.NumLinea = 0;
            vendida.Insertar(*s_, tabla.nombre);

            std::unique_ptr<TDocumentoVenta> leido = tabla.leer();
            // Stops the test here if the count is wrong, since the first line is dereferenced
            // below.
            ASSERT_EQ(leido->Lineas->size(), 1u);
            // Today's regime is set after the read and before any calculation, as if the
            // customer's record had changed since the sale.
            leido->Cliente.EXENTOIVA = c.hoy.exento;
            leido->Cliente.CONRECARGO = c.hoy.recargo;
            const std::vector<double> esperado = impuestos(tabla.cerrada ? c.vendido : c.hoy);
            TLineaVenta &l = *(*leido->Lineas)[0];
            l.CalcularImportes();
            cerca({l.IVA, l.CUANTIAIVA, l.RECARGO}, esperado);
            // Repricing is a ticket's operation, so the invoice gives a null pointer here and is
            // checked by its line alone.
            if (auto *t = dynamic_cast<TTicket *>(leido.get())) {
                t->RecalcularLineas(false, false, false, *q_);
                cerca({l.IVA, l.CUANTIAIVA, l.RECARGO}, esperado);
                cerca({t->CUANTIAIVA, t->CUANTIARECARGO}, {esperado[1], esperado[2]});
            }
            // The next case writes under the same keys; a row left behind would make its read
            // return two lines.
            Exec(std::string("DELETE FROM ") + tabla.nombre);
        }
}

// The 24.20 of the line holds a base of 20; the customer's 10 % takes 2, and VAT on the remaining
// 18 is 3.78, for a total of 21.78. APAGAR equals the total because the bonus of 3 is gone.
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
        // An offer needs the request and a ticket that is new or modified; neither is enough
        // alone. When it applies, the line of 10 drops to 9.
        bool aplicar, nuevo, modificado, aplicada;
    } casos[] = {{true, true, false, true}, {true, false, true, true}, {true, false, false, false},
                 {false, true, true, false}};
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        // Each case starts from a fresh line, so the discount an earlier case left cannot pass for
        // one applied now.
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
    // Applying the offer on top of itself would take a second 10 % off the 9 and leave 8.10.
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
    // The customer's discount is a matter of the header; the line keeps its full base.
    EXPECT_EQ(l.BASE, 10);
    EXPECT_EQ(t_.PORDTO, 50);
    EXPECT_DOUBLE_EQ(t_.IMPORTEDTO, 5);
    EXPECT_DOUBLE_EQ(t_.CUANTIAIVA, 1.05);
    EXPECT_DOUBLE_EQ(t_.CUANTIARECARGO, 0.26);
    EXPECT_DOUBLE_EQ(t_.Total, 6.31);
    EXPECT_DOUBLE_EQ(t_.BASE, 6.31 - 1.31);
    EXPECT_DOUBLE_EQ(t_.APAGAR, 5.31);
}

// Repricing fires neither callback even though it fills in the totals, so a caller that relies on
// OnCambio to refresh itself gets no notice from RecalcularLineas. The stock operations fire
// OnCambio as the totals do.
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
        // Emptied before each operation, so the comparison covers the calls of that operation
        // alone, in their order.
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
        // The stock moves in the warehouse of the ticket's register, so this code must match the
        // rows the tests compare.
        t_.Turno.Caja->Almacen.SetCodigo("A01");
        prueba::FilasStock([this](const std::string &sql) { Exec(sql); });
    }
    std::map<std::string, double> Stocks() { return prueba::Stocks(*tr_); }
};

TEST_F(TicketStockTest, EachWalkIsUndoneByTheSameAmounts) {
    const std::map<std::string, double> inicial = Stocks();
    // Lets the shared stock cases build their lines in this ticket without knowing the fixture;
    // the price of 1 plays no part in the stock.
    const prueba::NuevaLineaStock linea = [this](const std::string &articulo, double cantidad) -> TLineaVenta & {
        return Linea(articulo, cantidad, 1);
    };
    for (const prueba::CasoStock &c : prueba::CasosStock()) {
        t_.Lineas->clear();
        c.linea(linea, *q_);
        // The walk and its undo both have to step over an empty entry.
        t_.Lineas->push_back(nullptr);
        t_.ActualizarStock(*s_);
        std::map<std::string, double> esperado = inicial;
        // The expected amounts start from a copy of all the stocks, so an article that moves
        // without being listed in the case fails too.
        for (const auto &[articulo, cantidad] : c.salidas) esperado[articulo] -= cantidad;
        EXPECT_EQ(Stocks(), esperado) << c.nombre;
        // The undo works the amounts out again from the lines, so they must still be as they were
        // when the stock was taken.
        t_.DeshacerStock(*s_);
        EXPECT_EQ(Stocks(), inicial) << c.nombre;
    }
    // The same walks must leave the row of another warehouse alone.
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'B02'").toDouble(), 100);
}

// A menu written to any line table and read back takes the stock the sold
// one took: each dish its FACTOR times its menu quantity, each extra of a
// dish its factor times that quantity, by the sign of the line's quantity.
TEST_F(TicketStockTest, AMenuReadBackFromItsRowsTakesWhatTheSoldOneTook) {
    for (const char *a : {"MEN", "P1", "P2", "P3", "EXT2", "Q1", "EXT"})
        Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + a + "', 'Ficha " + a + "')");
    // Q1 needs its own stock row in the register's warehouse for its movement to be seen.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('Q1', 'A01', 100)");
    prueba::FacturaTPV factura;
    ClavesDeLineas(t_, factura);

    // Reads the rows of one table into a new document of its kind.
    using Lectura = std::function<std::unique_ptr<TDocumentoVenta>(db::Query &)>;
    const auto ticket = [](int numero, int serie, int (TTicket::*leer)(db::Query &)) -> Lectura {
        return [=](db::Query &q) {
            auto t = std::make_unique<TTicket>();
            t->SetNumero(numero);
            t->SetSerie(serie);
            (t.get()->*leer)(q);
            return t;
        };
    };
    const std::vector<std::pair<const char *, Lectura>> tablas = {
        {"LINEAVENTA", ticket(41, 3, &TTicket::ConsultarLineas)},
        {"LINEAVENTA_APARCADO", ticket(12, 5, &TTicket::ConsultarLineasAparcado)},
        {"LINEAVENTA_RESERVADO", ticket(41, 3, &TTicket::ConsultarLineasReservado)},
        {"LINEAFACTURA",
         [](db::Query &q) {
             auto f = std::make_unique<TFacturaTPV>();
             f->SetNumero(8);
             f->SetSerie(4);
             f->ConsultarLineas(q);
             return f;
         }},
    };
    // A dish counted in halves, two of it in the menu, with an extra of its own.
    const auto medias = [](TLineaVenta &l) {
        prueba::MenuStock(l);
        ArticuloSuelto q1 = prueba::ArticuloStock("Q1", 0.5);
        // Set up in full before the dish is moved into the group, as the pointer is empty after
        // the move.
        q1->CantidadComponente = 2;
        prueba::ExtraStock(*q1, "EXT", 1);
        l.Menu->GetGrupo(0)->Articulos.push_back(std::move(q1));
    };
    struct Caso {
        const char *nombre;
        double cantidad;
        std::map<std::string, double> salidas;
    } casos[] = {
        {"a menu of 2", 2, {{"MEN", 2}, {"P1", 2}, {"EXT2", 1}, {"P2", 3}, {"P3", 1}, {"C3", 2}, {"Q1", 1}, {"EXT", 2}}},
        {"a return", -1,
         {{"MEN", -1}, {"P1", -2}, {"EXT2", -1}, {"P2", -3}, {"P3", -1}, {"C3", -2}, {"Q1", -1}, {"EXT", -2}}},
    };
    const std::map<std::string, double> inicial = Stocks();
    for (const Caso &c : casos)
        for (const auto &[tabla, leer] : tablas) {
            SCOPED_TRACE(std::string(c.nombre) + " in " + tabla);
            t_.Lineas->clear();
            medias(Linea("MEN", c.cantidad, 14));
            TDocumentoVenta &doc = std::string(tabla) == "LINEAFACTURA"
                                       ? static_cast<TDocumentoVenta &>(factura)
                                       : static_cast<TDocumentoVenta &>(t_);
            for (auto &l : *t_.Lineas) l->Documento = &doc;
            doc.NumLinea = 0;
            for (auto &l : *t_.Lineas) l->Insertar(*s_, tabla);

            std::unique_ptr<TDocumentoVenta> leido = leer(*q_);
            // The menu was stored as several rows, and the read has to gather them back into one
            // line.
            ASSERT_EQ(leido->Lineas->size(), 1u);
            // The document just read has a register of its own, so it must be told the warehouse
            // before its stock is moved.
            leido->Turno.Caja->Almacen.SetCodigo("A01");
            MoverStockVenta(*leido, *s_, 1.0);
            std::map<std::string, double> esperado = inicial;
            for (const auto &[articulo, cantidad] : c.salidas) esperado[articulo] -= cantidad;
            EXPECT_EQ(Stocks(), esperado);
            // The factor of -1 puts back what 1 took, which also leaves the stock at its starting
            // point for the next table.
            MoverStockVenta(*leido, *s_, -1.0);
            EXPECT_EQ(Stocks(), inicial);
            Exec(std::string("DELETE FROM ") + tabla);
        }
}

// A point-of-sale invoice's menu as its rows hold it: a dish row keeps the
// dish's menu quantity in CANTIDAD (signed by the line's) and its factor in
// FACTORV; an extra row its own factor. Rows of other terminals, and those
// this program's writer stored before (whose dishes all had factor 1 and
// quantity 1), take what they say.
TEST_F(TicketStockTest, AnInvoiceMenuTakesEachDishByItsFactorAndMenuQuantity) {
    for (const char *a : {"MEN", "Q1", "EXT"})
        Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + a + "', 'Ficha " + a + "')");
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('Q1', 'A01', 100)");
    struct Caso {
        const char *nombre;
        double menu, cantidad, factor;  // the menu line's quantity, the dish row's CANTIDAD and FACTORV
        std::map<std::string, double> salidas;
    } casos[] = {
        {"two halves", 1, 2, 0.5, {{"MEN", 1}, {"Q1", 1}, {"EXT", 2}}},
        {"two halves in a menu of 3", 3, 2, 0.5, {{"MEN", 3}, {"Q1", 1}, {"EXT", 2}}},
        {"a return of two halves", -1, -2, 0.5, {{"MEN", -1}, {"Q1", -1}, {"EXT", -2}}},
        {"a dish stored without a quantity counts once", 1, 0, 0.5, {{"MEN", 1}, {"Q1", 0.5}, {"EXT", 1}}},
        {"stored before: one dish", 1, 1, 1, {{"MEN", 1}, {"Q1", 1}, {"EXT", 1}}},
        {"stored before: a return", -1, -1, 1, {{"MEN", -1}, {"Q1", -1}, {"EXT", -1}}},
    };
    const std::map<std::string, double> inicial = Stocks();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string columnas = "INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, CAJA_, NUM_LIN, NUM_LIN_ART, "
                                     "ARTICULO_, CONCEPTO, CODIGOMENU, PARTEDEMENU, GRUPO, ESEXTRA, NUM_LIN_REF, "
                                     "CANTIDAD, FACTORV) VALUES (8, 4, 2, ";
        const auto n = [](double v) { return std::to_string(v); };
        Exec(columnas + "0, 0, 'MEN', 'Menú', 'MEN', 'N', NULL, 0, NULL, " + n(c.menu) + ", 1)");
        Exec(columnas + "1, 0, 'Q1', 'Medias', 'MEN', 'S', 'PRIMEROS', 0, NULL, " + n(c.cantidad) + ", " +
             n(c.factor) + ")");
        // NUM_LIN_REF 1 points at the NUM_LIN of the dish row above. The row carries the menu's
        // quantity, yet the extra follows its dish: in the menu of 3, EXT takes 1 x 2 = 2 and not
        // 3.
        Exec(columnas + "2, 0, 'EXT', 'Extra', 'MEN', 'N', 'PRIMEROS', 1, 1, " + n(c.menu) + ", 1)");
        TFacturaTPV leida;
        leida.SetNumero(8);
        leida.SetSerie(4);
        leida.ConsultarLineas(*q_);
        ASSERT_EQ(leida.Lineas->size(), 1u);
        leida.Turno.Caja->Almacen.SetCodigo("A01");
        MoverStockVenta(leida, *s_, 1.0);
        std::map<std::string, double> esperado = inicial;
        for (const auto &[articulo, cantidad] : c.salidas) esperado[articulo] -= cantidad;
        EXPECT_EQ(Stocks(), esperado);
        // Restores the stock, since the next case compares against the same starting amounts.
        MoverStockVenta(leida, *s_, -1.0);
        Exec("DELETE FROM LINEAFACTURA");
    }
}

// Two units with a factor of 3 take 6 per call, so two calls bring UNI from 100 to 88. CAJ does
// not affect stock and stays at 100. Calling once per sale is up to the caller.
TEST_F(TicketStockTest, ArticlesThatDoNotAffectStockAndRepeatedCallsAreNotGuarded) {
    Linea("UNI", 2, 1).Articulo.SetFactor(3);
    Linea("CAJ", 1, 1).Articulo.SetAfectaStock(false);
    t_.ActualizarStock(*s_);
    t_.ActualizarStock(*s_);  // nothing records the first call
    EXPECT_EQ(Stocks()["UNI"], 88);
    EXPECT_EQ(Stocks()["CAJ"], 100);
}

}  // namespace
