// A ticket's offers against the engine: discount, X-for-Y and volume offers
// stored in the catalogue, applied to the lines free for them and taken off.
#include "catalogue/Articulo.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "tickets/tests/TicketVentaPrueba.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

class TicketOfertasTest : public TicketVentaTest {
protected:
    // Each line's quantity, price, discount, offer code (0: none) and X-for-Y
    // mark, in list order.
    struct Estado {
        double cantidad, precio, dto;
        int oferta;
        bool marca;
        bool operator==(const Estado &) const = default;
        friend void PrintTo(const Estado &e, std::ostream *os) {
            *os << "{" << e.cantidad << ", " << e.precio << ", " << e.dto << ", " << e.oferta << ", " << e.marca << "}";
        }
    };
    std::vector<Estado> Estados() {
        std::vector<Estado> v;
        for (auto &p : *t_.Lineas)
            v.push_back({p->CANTIDAD, p->PRECIO, p->DTO, p->Oferta ? p->Oferta->OFERTA_ : 0, p->MarcaOfertaXY});
        return v;
    }
};

TEST_F(TicketOfertasTest, AManualDiscountOrRedeemedPointsKeepALineOutOfOffers) {
    Oferta<TOfertaDto>(1).DTO = 10;
    ofertas_.back()->AddArticulo("A1");
    Guardar();
    struct Caso {
        double dto;
        int puntos;
        bool invitacion;
        double dtoFinal;
    } casos[] = {{5, 0, false, 5}, {0, 20, false, 0}, {0, 0, true, 10}, {0, 0, false, 10}};
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        TLineaVenta &l = Linea("A1", 1, 3);
        l.SetDto(c.dto);
        l.SetPuntosCanjeados(c.puntos);
        l.SetInvitacion(c.invitacion);  // not tested for the line itself
        t_.AplicarOfertas(*q_);
        EXPECT_EQ(l.DTO, c.dtoFinal) << c.dto << " " << c.puntos;
        EXPECT_EQ(l.OfertaUsada, c.dtoFinal == 10) << c.dto << " " << c.puntos;
    }
}

TEST_F(TicketOfertasTest, ADiscountPriceNotAboveTheLinesIsKeptWhenTheOffersAreTakenOff) {
    // A1 at 3.00, A1 at 2.00 (two units), A1 on the house at 2.00, A2 at 2.40.
    struct Caso {
        double precioOferta;
        std::vector<double> precios;
        int marcadas;
    } casos[] = {{2.50, {2.50, 2.50, 2.00, 2.40}, 2}, {3.50, {3.00, 2.00, 2.00, 2.40}, 0}};
    int codigo = 0;
    for (const Caso &c : casos) {
        for (auto &o : ofertas_) o->Eliminar(*s_);
        ofertas_.clear();
        Oferta<TOfertaDto>(++codigo).PRECIO = c.precioOferta;
        ofertas_.back()->AddArticulo("A1");
        ofertas_.back()->AddArticulo("A2");
        Guardar();

        t_.Lineas->clear();
        Linea("A1", 1, 3.00);
        Linea("A1", 2, 2.00);
        Linea("A1", 1, 2.00).SetInvitacion(true);
        Linea("A2", 1, 2.40);
        t_.AplicarOfertas(*q_);

        auto precios = [this] {
            std::vector<double> v;
            for (auto &p : *t_.Lineas) v.push_back(p->PRECIO);
            return v;
        };
        // The offer's price reaches the article's other free line whatever its
        // own price, not the line on the house, and no line priced below it.
        EXPECT_EQ(precios(), c.precios) << c.precioOferta;
        int marcadas = 0;
        for (auto &p : *t_.Lineas) marcadas += p->OfertaUsada;
        EXPECT_EQ(marcadas, c.marcadas);
        if (c.marcadas) {
            EXPECT_DOUBLE_EQ(L(1).BASE, 5.0);  // amounts recomputed
        }

        EXPECT_EQ(t_.LimpiarOfertas(), c.marcadas);
        EXPECT_EQ(precios(), c.precios) << "the previous price is not kept";
        for (auto &p : *t_.Lineas) EXPECT_TRUE(!p->OfertaUsada && !p->Oferta);
    }
}

TEST_F(TicketOfertasTest, APercentageOfferSpreadsToTheArticlesOtherLines) {
    TOfertaDto &f = Oferta<TOfertaDto>(7);
    f.DTO = 10;
    f.AddArticulo("A1");
    Guardar();
    Linea("A1", 1, 4);
    Linea("B1", 1, 5, "M9", "S9");  // not in the offer
    Linea("A1", 2, 3);
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(Estados(), (std::vector<Estado>{{1, 4, 10, 7, false}, {1, 5, 0, 0, false}, {2, 3, 10, 7, false}}));
    EXPECT_DOUBLE_EQ(L(2).IMPDTO, 0.3);
    EXPECT_DOUBLE_EQ(L(2).BASE, 5.4);
    EXPECT_EQ(L(0).Oferta->TIPO_, 1);

    // Taken off: the discounts go, the lines stay as they are.
    EXPECT_EQ(t_.LimpiarOfertas(), 2);
    EXPECT_EQ(Estados(), (std::vector<Estado>{{1, 4, 0, 0, false}, {1, 5, 0, 0, false}, {2, 3, 0, 0, false}}));
    EXPECT_DOUBLE_EQ(L(2).BASE, 6);
}

TEST_F(TicketOfertasTest, XForYGivesTheCheapestUnitsAndSplitsALineThatIsOnlyPartlyCovered) {
    TOfertaXY &f = Oferta<TOfertaXY>(3);
    f.X = 3;
    f.Y = 2;
    f.DTO = 100;
    f.AddArticulo("A1");
    f.AddArticulo("A2");
    f.AddArticulo("A3");
    Guardar();

    // Three single units at 3, 1 and 2: the unit at 1 is the gift.
    Linea("A3", 1, 3);
    Linea("A1", 1, 1);
    Linea("A2", 1, 2);
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(Estados(), (std::vector<Estado>{{1, 3, 0, 3, true}, {1, 1, 100, 3, true}, {1, 2, 0, 3, true}}));
    EXPECT_EQ(L(1).IMPDTO, 1);
    EXPECT_EQ(L(1).BASE, 0);
    EXPECT_EQ(L(1).Oferta->TIPO_, 2);

    // Four units of one line: one free unit, two that pay for it, one left over.
    t_.Lineas->clear();
    Linea("B1", 1, 9, "M9", "S9");
    Linea("A1", 4, 2).SetComentario("sin hielo");
    Linea("B2", 1, 9, "M9", "S9");
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(Estados(), (std::vector<Estado>{{1, 9, 0, 0, false},
                                              {1, 2, 100, 3, false},
                                              {2, 2, 0, 3, false},
                                              {1, 2, 0, 0, false},
                                              {1, 9, 0, 0, false}}));
    for (std::size_t i : {1, 2, 3}) EXPECT_EQ(L(i).COMENTARIO, "sin hielo") << i;
    EXPECT_DOUBLE_EQ(L(2).BASE, 4);
    EXPECT_DOUBLE_EQ(L(3).BASE, 2);

    // Taken off, the split lines stay split and lose their offer.
    EXPECT_EQ(t_.LimpiarOfertas(), 2);
    EXPECT_EQ(t_.Lineas->size(), 5u);
    EXPECT_EQ(L(1).DTO, 0);
    EXPECT_DOUBLE_EQ(L(1).BASE, 2);
}

TEST_F(TicketOfertasTest, XForYFewerUnitsThanXGiveNothing) {
    TOfertaXY &f = Oferta<TOfertaXY>(3);
    f.X = 3;
    f.Y = 2;
    f.AddSubFamilia("S1");
    Guardar();
    Linea("A1", 1, 1);
    Linea("A2", 1, 2);
    Linea("A3", 1, 2).SetInvitacion(true);  // on the house: not in the group
    t_.AplicarOfertas(*q_);
    for (auto &p : *t_.Lineas) EXPECT_FALSE(p->OfertaUsada);
}

TEST_F(TicketOfertasTest, AGiftPriceFromTheOfferEntryIsRestoredWhenTheOffersAreTakenOff) {
    TOfertaXY &f = Oferta<TOfertaXY>(4);
    f.X = 2;
    f.Y = 1;
    f.AddArticulo("A1").INCPRECIO = 0.50;
    Guardar();
    Linea("A1", 1, 2);
    Linea("A1", 1, 2.20);
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(Estados(), (std::vector<Estado>{{1, 0.50, 0, 4, true}, {1, 2.20, 0, 4, true}}));
    EXPECT_EQ(L(0).PRECIO_TAR, 2);
    EXPECT_DOUBLE_EQ(L(0).BASE, 0.50);

    EXPECT_EQ(t_.LimpiarOfertas(), 2);
    EXPECT_EQ(L(0).PRECIO, 2);
    EXPECT_DOUBLE_EQ(L(0).BASE, 2);
    EXPECT_TRUE(L(0).MarcaOfertaXY);  // the mark stays
}

TEST_F(TicketOfertasTest, TwoForOneGivesTheMarkedEntriesForTheOthers) {
    // A1 and A3 are marked to receive the benefit; A2 pays for it.
    struct Caso {
        std::vector<std::string> articulos;  // one unit each, priced 3, 5, 4…
        std::vector<bool> marcasPrevias;
        std::vector<Estado> esperado;
    } casos[] = {
        {{"A1", "A2"}, {false, false}, {{1, 3, 100, 5, true}, {1, 5, 0, 5, true}}},
        // Every line benefits and none was in an X-for-Y before: nothing.
        {{"A1", "A3"}, {false, false}, {{1, 3, 0, 0, false}, {1, 5, 0, 0, false}}},
        // One of them was: the group qualifies, but nothing pays for the gift.
        {{"A1", "A3"}, {false, true}, {{1, 3, 0, 0, false}, {1, 5, 0, 0, true}}},
        // Two units paid, one marked unit: one time.
        {{"A2", "A1", "A2"}, {false, false, false}, {{1, 3, 0, 5, true}, {1, 5, 100, 5, true}, {1, 4, 0, 0, false}}},
    };
    TOfertaXY &f = Oferta<TOfertaXY>(5);
    f.TIPO2X1DTOARTCHECKED = true;
    f.X = 2;
    f.Y = 1;
    f.AddArticulo("A1").ReglaCodigo = 1;
    f.AddArticulo("A2");
    f.AddArticulo("A3").ReglaCodigo = 1;
    Guardar();
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        const double precios[] = {3, 5, 4};
        for (std::size_t i = 0; i < c.articulos.size(); ++i)
            Linea(c.articulos[i], 1, precios[i]).MarcaOfertaXY = c.marcasPrevias[i];
        t_.AplicarOfertas(*q_);
        EXPECT_EQ(Estados(), c.esperado) << c.articulos[0] << c.articulos[1];
    }
}

TEST_F(TicketOfertasTest, AVolumeOfferCountsTruncatedUnitsAgainstItsBounds) {
    TOfertaVol &f = Oferta<TOfertaVol>(6);
    f.VOLVENTAMIN = 5;
    f.VOLVENTAMAX = 8;
    f.DTO = 10;
    f.AddArticulo("A1");
    Guardar();
    struct Caso {
        std::vector<double> cantidades;
        bool aplicada;
    } casos[] = {{{2, 2}, false},      {{3, 3}, true},        {{2.5, 2.5}, false},  // 2, then 2 + 2.5 → 4
                 {{2.5, 3.5}, true},   {{4.9, 0.9}, false},   {{5}, true},
                 {{8.9}, true},        {{9}, false},          {{4, 1, 4}, false}};
    for (const Caso &c : casos) {
        t_.Lineas->clear();
        for (double q : c.cantidades) Linea("A1", q, 2);
        Linea("A2", 3, 2);  // not in the offer: neither counted nor changed
        t_.AplicarOfertas(*q_);
        for (std::size_t i = 0; i < c.cantidades.size(); ++i) {
            EXPECT_EQ(L(i).DTO, c.aplicada ? 10 : 0) << c.cantidades[0] << " line " << i;
            EXPECT_DOUBLE_EQ(L(i).IMPDTO, c.aplicada ? 0.2 : 0);
        }
        EXPECT_FALSE(t_.Lineas->back()->OfertaUsada);
    }
}

TEST_F(TicketOfertasTest, AVolumePriceLeavesLinesAlreadyCheaper) {
    TOfertaVol &f = Oferta<TOfertaVol>(8);
    f.VOLVENTAMIN = 3;
    f.PRECIO = 1.5;
    f.AddMarca("M1");
    f.ACUMULA_POR_ART = false;
    Guardar();
    Linea("A1", 1, 2);
    Linea("A2", 1, 1.2);  // same brand, already below the offer's price
    Linea("A3", 1, 3).SetInvitacion(true);  // on the house: not counted, yet priced
    Linea("A4", 1, 2);
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(Estados(), (std::vector<Estado>{
                             {1, 1.5, 0, 8, false}, {1, 1.2, 0, 0, false}, {1, 1.5, 0, 8, false}, {1, 1.5, 0, 8, false}}));
}

TEST_F(TicketOfertasTest, OffersOutOfTheirHoursOrOfAnotherMomentAreNotApplied) {
    TOfertaDto &f = Oferta<TOfertaDto>(9);
    f.DTO = 10;
    f.AddArticulo("A1");
    f.Horario.push_back({db::DateTime(Dia(1, 1, 13, 0).timeOfDay()), db::DateTime(Dia(1, 1, 14, 0).timeOfDay())});
    Guardar();
    TLineaVenta &dentro = Linea("A1", 1, 2);
    TLineaVenta &fuera = Linea("A1", 1, 2);
    fuera.SetHora(Dia(3, 10, 15, 0));
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(dentro.DTO, 10);
    EXPECT_EQ(fuera.DTO, 10);  // spread to the article's other line whatever its time

    // The moment is the shift's opening day at its opening time of day.
    t_.Lineas->clear();
    Linea("A1", 1, 2);
    t_.Turno.SetFechaApertura(Dia(4, 1, 12, 0));
    t_.AplicarOfertas(*q_);
    EXPECT_EQ(L(0).DTO, 0);
}

}  // namespace
