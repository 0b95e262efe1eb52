// Offers without the engine: defaults and reset, weekdays, hour ranges, the
// scope tests, the benefited units of X-for-Y offers, and how each kind
// changes a sales document's lines.
#include "catalogue/Articulo.h"
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/SubFamilia.h"
#include "documents/tests/DocumentosPrueba.h"
#include "framework/FormatSettings.h"
#include "tickets/LineaVenta.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Hour of the day carried on the fixed date 1899-12-30. Only its time part counts: the ranges
// built with it below are matched against moments in 2026 and 2031.
db::DateTime Hora(int h, int m, int s = 0) { return db::DateTime::fromParts(1899, 12, 30, h, m, s); }

// The three objects are built and never touched again, so each value comes from the constructors
// alone. An X-for-Y offer starts at X and Y of 0, which gives no free units until both are filled
// in.
TEST(OfertaTest, EachKindStartsWithItsKindAndTheCommonDefaults) {
    TOfertaDto dto;
    TOfertaVol vol;
    TOfertaXY xy;
    EXPECT_EQ(dto.TIPO_, 1);
    EXPECT_EQ(xy.TIPO_, 2);
    EXPECT_EQ(vol.TIPO_, 3);
    EXPECT_EQ(xy.DTO, 100.0);
    EXPECT_EQ(xy.X, 0);
    EXPECT_EQ(xy.Y, 0);
    EXPECT_EQ(dto.NombreTabla, "OFERTA_DTO");
    EXPECT_EQ(vol.NombreTabla, "OFERTA_VOL");
    EXPECT_EQ(xy.NombreTabla, "OFERTA_XY");
    EXPECT_EQ(dto.CamposClave, "OFERTA_");
    // Pointers to the base type let one loop check the part that the three kinds share. The
    // default hours run from 00:00:00 to 23:59:59, so a new offer isn't limited by time until
    // someone narrows it.
    for (const TOferta *o : std::vector<const TOferta *>{&dto, &vol, &xy}) {
        EXPECT_EQ(o->GetDiasSemana(), "1111111");
        EXPECT_TRUE(o->ACUMULA_POR_ART);
        EXPECT_FALSE(o->ENVIADA || o->SINCRONIZADO);
        EXPECT_EQ(o->HORAINI.timeOfDay(), 0);
        EXPECT_EQ(o->HORAFIN.parts().hour, 23);
        EXPECT_EQ(o->HORAFIN.parts().second, 59);
        EXPECT_EQ(o->FECHAINI.date(), db::DateTime::today());
        EXPECT_EQ(o->ArticuloAplicar, nullptr);
        EXPECT_EQ(o->SubFamiliaAplicar, nullptr);
        EXPECT_TRUE(o->Nuevo);
    }
}

// Fields are first moved away from their defaults, then Init is called once; a field added to the
// offers and forgotten in Init would carry its old value into the next offer held by the same
// object.
TEST(OfertaTest, InitResetsTheCommonPartAndTheKindsValuesButKeepsTheKind) {
    TOfertaXY xy;
    xy.SetCodigo(9);
    // Not the kind of this class, so the 2 expected after Init shows that Init writes the class's
    // own kind again instead of leaving TIPO_ as it finds it.
    xy.SetTipo(7);
    xy.X = 3;
    xy.Y = 2;
    xy.DTO = 50;
    xy.TIPO2X1DTOARTCHECKED = true;
    xy.SetCodigoPromocion("P");
    xy.SetDiasSemana("0000000");
    xy.AddArticulo("A1");
    xy.AddSubFamilia("S1");
    xy.AddMarca("M1");
    xy.Horario.push_back({Hora(1, 0), Hora(2, 0)});
    xy.TEXTO_MAILING = "hola";
    xy.ENVIADA = xy.SINCRONIZADO = true;
    xy.ACUMULA_POR_ART = false;
    xy.HORAINI = Hora(9, 0);
    // Cargado and Nuevo get the state of an offer already read from the database; after Init the
    // object must count as new again.
    xy.SetCargado(true);
    xy.SetNuevo(false);
    xy.Init();
    EXPECT_EQ(xy.OFERTA_, 0);
    EXPECT_EQ(xy.TIPO_, 2);
    EXPECT_EQ(xy.X, 0);
    EXPECT_EQ(xy.Y, 0);
    EXPECT_EQ(xy.DTO, 100.0);
    EXPECT_FALSE(xy.TIPO2X1DTOARTCHECKED);
    EXPECT_EQ(xy.CODIGO_PROMOCION, "");
    EXPECT_EQ(xy.GetDiasSemana(), "1111111");
    EXPECT_TRUE(xy.Articulos.empty() && xy.SubFamilias.empty() && xy.Marcas.empty() && xy.Horario.empty());
    EXPECT_EQ(xy.TEXTO_MAILING, "");
    EXPECT_FALSE(xy.ENVIADA || xy.SINCRONIZADO);
    EXPECT_TRUE(xy.ACUMULA_POR_ART);
    EXPECT_EQ(xy.HORAINI.timeOfDay(), 0);
    EXPECT_TRUE(xy.Nuevo);
    EXPECT_FALSE(xy.Cargado || xy.Modificado);

    TOfertaVol vol;
    vol.VOLVENTAMIN = vol.VOLVENTAMAX = vol.DTO = vol.PRECIO = 4;
    vol.Init();
    // All four started at 4 and have to be 0 now; a single one that Init skipped would leave the
    // sum at 4.
    EXPECT_EQ(vol.VOLVENTAMIN + vol.VOLVENTAMAX + vol.DTO + vol.PRECIO, 0);
    EXPECT_EQ(vol.TIPO_, 3);
}

// A text is laid over the days already set: character i decides day i, and days beyond its end
// keep their value. So "10" over "1111111" switches the first day on and the second off, leaves
// the other five, and gives "1011111".
TEST(OfertaTest, WeekdaysToAndFromText) {
    struct Caso {
        std::string previo, texto, resultado;
    } casos[] = {
        {"1111111", "1111100", "1111100"},    // weekend off
        {"1111111", "10", "1011111"},         // Tuesday off, the rest as they were
        {"0000000", "1", "1000000"},
        {"0101010", "", "0101010"},           // nothing read
        {"0000000", "111111110", "1111111"},  // past the seventh: ignored
        {"1111111", "1x1 1S1", "1010101"},    // anything but "1" is off
    };
    for (const Caso &c : casos) {
        TOfertaDto o;
        // Seven characters set all the days, so this call fixes the starting state whatever the
        // defaults are; the second call is the one under test.
        o.SetDiasSemana(c.previo);
        o.SetDiasSemana(c.texto);
        EXPECT_EQ(o.GetDiasSemana(), c.resultado) << c.previo << " + " << c.texto;
    }
    TOfertaDto o;
    o.SetDiasSemana("0000001");
    // Index 0 is Monday and index 6 Sunday, in the same order as the characters of the text.
    EXPECT_TRUE(o.DiasSemana[6]);  // Sunday last
    EXPECT_FALSE(o.DiasSemana[0]);
}

// A moment is accepted when one of the ranges holds it, both ends included, and an empty list sets
// no limit. A range that ends before it starts holds nothing, so hours across midnight have to be
// entered as two ranges.
TEST(OfertaTest, HourRangesIncludeTheirEndsAndNeverWrapPastMidnight) {
    TOfertaDto o;
    const db::DateTime dia = db::DateTime::fromParts(2026, 3, 4);
    EXPECT_TRUE(o.EnHorario(dia.addSeconds(3 * 3600)));  // no ranges: always
    o.Horario.push_back({Hora(12, 0), Hora(16, 0)});
    o.Horario.push_back({Hora(20, 0), Hora(23, 30)});
    o.Horario.push_back({Hora(23, 50), Hora(1, 0)});  // would wrap: holds nothing
    // Seconds count: 16:00:00 is inside and 16:00:01 outside. 23:55 and 00:30 are the two moments
    // that a 23:50 to 01:00 range would hold if it wrapped.
    struct Caso {
        int h, m, s;
        bool dentro;
    } casos[] = {{12, 0, 0, true},  {16, 0, 0, true},   {21, 15, 0, true}, {16, 0, 1, false}, {16, 1, 0, false},
                 {23, 45, 0, false}, {11, 59, 59, false}, {23, 30, 0, true}, {23, 55, 0, false}, {0, 30, 0, false}};
    for (const Caso &c : casos) {
        // Two distant dates and a default DateTime give the same answers, which a comparison of
        // whole moments with ranges dated 1899 could not do.
        for (db::DateTime fecha : {dia, db::DateTime::fromParts(2031, 12, 31), db::DateTime()}) {
            EXPECT_EQ(o.EnHorario(fecha.addSeconds(c.h * 3600 + c.m * 60 + c.s)), c.dentro)
                << c.h << ":" << c.m << ":" << c.s << " on " << fecha.toIso();
        }
    }
}

// Codes are compared whole, so a change of case or a trailing blank makes another code. With
// duplicates the first entry decides, both for its name and for its ReglaCodigo.
TEST(OfertaTest, ScopeEntriesAreFoundByTheirExactCode) {
    TOfertaXY o;
    // AddArticulo returns a reference to the stored entry, so ReglaCodigo is set on the scope
    // itself and not on a copy.
    o.AddArticulo("A1", "Caña").ReglaCodigo = 0;
    o.AddArticulo("A1", "Caña otra vez").ReglaCodigo = 1;  // a later entry with the same code is never looked at
    o.AddArticulo("A2").ReglaCodigo = 1;
    o.AddSubFamilia("S1").ReglaCodigo = 1;
    o.AddMarca("M1");
    EXPECT_TRUE(o.ContieneArticulo("A1"));
    EXPECT_FALSE(o.ContieneArticulo("a1"));
    EXPECT_FALSE(o.ContieneArticulo("A1 "));
    EXPECT_FALSE(o.ContieneArticulo(""));
    EXPECT_EQ(o.BuscarArticulo("A1")->NOMBRE, "Caña");
    EXPECT_EQ(o.BuscarArticulo("A3"), nullptr);
    // Positions count duplicates: the two A1 entries take 0 and 1, so A2 is at 2, and 3 is already
    // past the end.
    EXPECT_EQ(o.GetArticulo(2)->ARTICULO_, "A2");
    EXPECT_THROW(o.GetArticulo(3), std::out_of_range);
    EXPECT_THROW(o.GetMarca(-1), std::out_of_range);
    EXPECT_EQ(o.GetSubFamilia(0)->SUBFAMILIA_, "S1");

    EXPECT_TRUE(o.ContieneArticulo("A1", false));
    // Asking for true fails because the first A1 entry holds 0; the second one holds 1 but doesn't
    // help. M1, whose ReglaCodigo was never set, answers below as if it held 0.
    EXPECT_FALSE(o.ContieneArticulo("A1", true));
    EXPECT_TRUE(o.ContieneArticulo("A2", true));
    EXPECT_TRUE(o.ContieneSubFamilia("S1", true));
    EXPECT_TRUE(o.ContieneMarca("M1", false));
    EXPECT_FALSE(o.ContieneMarca("M1", true));
    EXPECT_FALSE(o.ContieneMarca("M2", false));
    o.LimpiarArticulos();
    EXPECT_FALSE(o.ContieneArticulo("A2"));
}

// Free units are the complete groups of X times X - Y. For 4x1 and 9 units there are 2 groups with
// 3 free each, so 6; for 2x1 and 2.5 units, 1 group and 1 free. The result is 0 when X isn't
// positive, when Y isn't below X, and when the quantity isn't positive.
TEST(OfertaTest, BenefitedUnits) {
    struct Caso {
        int x, y;
        double cantidad, gratis;
    } casos[] = {{3, 2, 7, 2}, {3, 2, 6, 2}, {3, 2, 2, 0},  {2, 1, 2.5, 1}, {2, 1, 0, 0},   {4, 1, 9, 6},
                 {0, 0, 5, 0}, {0, 1, 5, 0}, {-2, 1, 5, 0}, {2, 3, 10, 0},  {2, 1, -4, 0}, {3, 3, 9, 0}};
    for (const Caso &c : casos) {
        TOfertaXY o;
        o.X = c.x;
        o.Y = c.y;
        EXPECT_EQ(o.GetUnidadesGratis(c.cantidad), c.gratis) << c.x << "x" << c.y << " of " << c.cantidad;
    }
}

// ---- Applying offers to a document's lines --------------------------------------------------

// Counts the lines that are freed.
class LineaContada : public TLineaVenta {
public:
    explicit LineaContada(int *liberadas) : liberadas_(liberadas) {}
    // Overrides a virtual destructor, so the line is also counted when the list deletes it through
    // a TLineaVenta pointer.
    ~LineaContada() override { ++*liberadas_; }

private:
    int *liberadas_;
};

// Holds a ticket with an empty list of lines, a target article and an X-for-Y offer. GoogleTest
// builds a new fixture for each test, so the offer and the count of freed lines start afresh.
class AplicarOfertaTest : public ::testing::Test {
protected:
    void SetUp() override { ticket_.Lineas = std::make_unique<TListaLineasVenta>(); }

    // A line of the article (10 % VAT) in the subfamily, owned by the ticket.
    TLineaVenta &Linea(const std::string &articulo, double cantidad, double precio, const std::string &concepto = "",
                       const std::string &subfamilia = "S0") {
        auto l = std::make_unique<LineaContada>(&liberadas_);
        l->Articulo.SetCodigo(articulo);
        l->Articulo.GetIva().SetIva(10);
        l->Articulo.GetSubFamilia().SUBFAMILIA_ = subfamilia;
        l->SetConcepto(concepto.empty() ? articulo : concepto);
        l->SetCantidad(cantidad);
        l->SetPrecio(precio);
        l->Documento = &ticket_;
        // Has to come after VAT, quantity and price are set, since the amounts are worked out from
        // them. The ticket's own BASE isn't updated here; tests that check it call SetBase.
        l->CalcularImportes();
        ticket_.Lineas->push_back(std::move(l));
        // The local pointer is empty after the move, so the line is reached through the list. The
        // reference holds until that line leaves the ticket.
        return *ticket_.Lineas->back();
    }
    TLineaVenta &L(std::size_t i) { return *(*ticket_.Lineas)[i]; }
    // An X-for-Y offer on a target article.
    TOfertaXY &PorArticulo(int x, int y, const std::string &articulo) {
        xy_.X = x;
        xy_.Y = y;
        objetivo_.SetCodigo(articulo);
        // The offer keeps the address of objetivo_, so a second call in the same test would change
        // the target of the offer returned by the first.
        xy_.ArticuloAplicar = &objetivo_;
        return xy_;
    }
    std::size_t N() const { return ticket_.Lineas->size(); }

    prueba::Ticket ticket_;
    int liberadas_ = 0;
    TArticulo objetivo_;
    TOfertaXY xy_;
};

TEST_F(AplicarOfertaTest, AFixedPriceTakesPrecedenceOverTheDiscount) {
    TOfertaDto o;
    o.PRECIO = 3.5;
    o.DTO = 20;
    Linea("A1", 1, 4, "CAÑA");
    // Deliberately unrelated to the line's amount: the 99.5 expected below shows that the offer
    // moves the document's base by the difference, 3.5 - 4, and doesn't add the lines up again.
    ticket_.SetBase(100);
    o.Aplicar(ticket_);
    EXPECT_EQ(L(0).PRECIO, 3.5);
    EXPECT_TRUE(L(0).ENOFERTA);
    EXPECT_DOUBLE_EQ(ticket_.BASE, 99.5);
    EXPECT_EQ(L(0).DTO, 0);
    EXPECT_EQ(L(0).CONCEPTO, "CAÑA");
    EXPECT_DOUBLE_EQ(L(0).BASE, 3.5);
}

// The base moves by the price difference times the quantity: from 50, 3 units give 48.5, half a
// unit 49.75, and a return of 2 units raises it to 51.
TEST_F(AplicarOfertaTest, AFixedPriceMovesTheBaseByTheWholeLine) {
    for (double cantidad : {3.0, 0.5, -2.0}) {
        ticket_.Lineas->clear();
        TOfertaVol o;
        o.PRECIO = 3.5;
        Linea("A1", cantidad, 4);
        ticket_.SetBase(50);
        o.Aplicar(ticket_);
        EXPECT_DOUBLE_EQ(ticket_.BASE, 50 - 0.5 * cantidad) << cantidad;
        EXPECT_DOUBLE_EQ(L(0).BASE, 3.5 * cantidad) << cantidad;
        EXPECT_DOUBLE_EQ(L(0).CUANTIAIVA, 0.35 * cantidad) << cantidad;
    }
}

// The percentage is added to CONCEPTO with two decimals, the locale's decimal separator and no
// thousands separator, as 1234.00 shows; 0.125 rounds to 0,13. A discount above 100 isn't capped:
// 1234 % of 10 takes off 123.4 and leaves a base of -113.4.
TEST_F(AplicarOfertaTest, ADiscountOnTheLastLineWithTheLocalesSeparator) {
    struct Caso {
        char separador;
        double dto;
        const char *texto;
    } casos[] = {{'.', 20, "CAÑA 20.00%"},    {',', 20, "CAÑA 20,00%"},     {',', 12.5, "CAÑA 12,50%"},
                 {'.', 1234, "CAÑA 1234.00%"}, {',', 0.125, "CAÑA 0,13%"}};
    for (const Caso &c : casos) {
        TFormatSettings f;
        f.DecimalSeparator = c.separador;
        f.ThousandSeparator = c.separador == ',' ? '.' : ',';
        // Must be in place before Aplicar, which writes the percentage into the line's text.
        ScopedFormatSettings usar(f);
        ticket_.Lineas->clear();
        TOfertaDto o;
        o.DTO = c.dto;
        Linea("A1", 2, 5, "CAÑA");
        ticket_.SetBase(30);
        o.Aplicar(ticket_);
        // Discount of the whole line: at 12.5 %, 2 units at 5 give 1.25. IMPDTO holds the share of
        // one unit, 0.625, and CUANTIADTO the full 1.25. PRECIO stays at 5, unlike with a fixed
        // price.
        const double d = 2 * 5 * c.dto / 100;
        EXPECT_EQ(L(0).CONCEPTO, c.texto);
        EXPECT_EQ(L(0).DTO, c.dto);
        EXPECT_DOUBLE_EQ(L(0).IMPDTO, d / 2);
        EXPECT_DOUBLE_EQ(L(0).CUANTIADTO, d);
        EXPECT_TRUE(L(0).ENOFERTA);
        EXPECT_DOUBLE_EQ(L(0).BASE, 10 - d);  // amounts recomputed
        EXPECT_DOUBLE_EQ(L(0).CUANTIAIVA, (10 - d) * 0.1);
        EXPECT_DOUBLE_EQ(ticket_.BASE, 30 - d);
        EXPECT_EQ(L(0).PRECIO, 5);
    }
}

// Both lines hold the same article, so it is the position in the list that selects the line.
// Whoever applies one of these offers must have added the line it is meant for last.
TEST_F(AplicarOfertaTest, OnlyTheLastLineIsTouched) {
    TOfertaVol o;
    o.VOLVENTAMIN = 3;  // the volume is the document's test, not the offer's
    o.DTO = 10;
    Linea("A1", 1, 2);
    Linea("A1", 1, 2);
    o.Aplicar(ticket_);
    EXPECT_FALSE(L(0).ENOFERTA);
    EXPECT_EQ(L(0).DTO, 0);
    EXPECT_EQ(L(0).CONCEPTO, "A1");
    EXPECT_TRUE(L(1).ENOFERTA);
    EXPECT_EQ(L(1).DTO, 10);
}

TEST_F(AplicarOfertaTest, NothingChangesWithoutLinesValuesOrQuantity) {
    {   // no lines, and no list at all
        TOfertaDto o;
        o.PRECIO = 2;
        ticket_.SetBase(7);
        o.Aplicar(ticket_);
        ticket_.Lineas.reset();
        o.Aplicar(ticket_);
        o.DTO = 5;
        // Without this the fixed price would take precedence again, and the discount would never
        // be tried on a ticket that has no list.
        o.PRECIO = 0;
        o.Aplicar(ticket_);
        EXPECT_EQ(ticket_.BASE, 7);
        // Linea adds to this list, so the blocks below need one again.
        ticket_.Lineas = std::make_unique<TListaLineasVenta>();
    }
    {   // neither price nor discount
        TOfertaDto o;
        Linea("A1", 1, 4, "CAÑA");
        o.Aplicar(ticket_);
        EXPECT_FALSE(L(0).ENOFERTA);
        EXPECT_EQ(L(0).CONCEPTO, "CAÑA");
    }
    {   // a discount on a line of no units leaves it and the base alone
        ticket_.Lineas->clear();
        TOfertaDto o;
        o.DTO = 10;
        Linea("A1", 0, 4, "CAÑA");
        ticket_.SetBase(7);
        o.Aplicar(ticket_);
        EXPECT_FALSE(L(0).ENOFERTA);
        EXPECT_EQ(L(0).CONCEPTO, "CAÑA");
        EXPECT_EQ(L(0).DTO, 0);
        EXPECT_EQ(ticket_.BASE, 7);
    }
}

// The A lines add up to 4 units: one group of 3 gives 1 free and leaves 3 paid. The merged lines
// go to the end of the document, which is why B comes first afterwards.
TEST_F(AplicarOfertaTest, XForYMergesTheTargetArticlesLinesIntoAPaidAndAFreeLine) {
    TOfertaXY &o = PorArticulo(3, 2, "A");
    Linea("A", 2, 1.0, "CAÑA");
    Linea("B", 1, 3.0);
    Linea("A", 2, 1.0, "CAÑA ÚLTIMA");
    o.Aplicar(ticket_);
    ASSERT_EQ(N(), 3u);
    EXPECT_EQ(L(0).Articulo.ARTICULO_, "B");
    EXPECT_EQ(L(1).Articulo.ARTICULO_, "A");
    EXPECT_EQ(L(1).CANTIDAD, 3);
    EXPECT_EQ(L(1).CONCEPTO, "CAÑA ÚLTIMA");  // a copy of the last A line
    EXPECT_DOUBLE_EQ(L(1).BASE, 3);             // amounts of the new quantity
    EXPECT_EQ(L(1).Documento, &ticket_);
    EXPECT_EQ(L(2).CANTIDAD, 1);
    EXPECT_EQ(L(2).PRECIO, 0);
    EXPECT_EQ(L(2).CONCEPTO, "CAÑA ÚLTIMA 3x2");
    EXPECT_EQ(L(2).BASE, 0);
    EXPECT_EQ(L(2).Documento, &ticket_);
    EXPECT_EQ(liberadas_, 2);  // both A lines left the document and were freed
}

// Two units don't complete a group of 3, yet the A lines are still merged into one at the end,
// with the amounts of the summed quantity.
TEST_F(AplicarOfertaTest, XForYWithoutFreeUnitsLeavesOnePaidLine) {
    TOfertaXY &o = PorArticulo(3, 2, "A");
    Linea("A", 1, 2);
    Linea("C", 1, 2);
    Linea("A", 1, 2);
    o.Aplicar(ticket_);
    ASSERT_EQ(N(), 2u);
    EXPECT_EQ(L(0).Articulo.ARTICULO_, "C");
    EXPECT_EQ(L(1).CANTIDAD, 2);
    EXPECT_DOUBLE_EQ(L(1).BASE, 4);

    // X of 0 has no benefit: the lines are merged, none is free.
    o.X = 0;
    // The ticket now holds C and the merged A line of 2 units, so these 4 make the 6 expected.
    Linea("A", 4, 2);
    o.Aplicar(ticket_);
    ASSERT_EQ(N(), 2u);
    EXPECT_EQ(L(1).CANTIDAD, 6);
}

TEST_F(AplicarOfertaTest, XForYWithoutTargetOrMatchingLinesChangesNothing) {
    TOfertaXY o;
    o.X = 2;
    o.Y = 1;
    // The addresses are kept to prove that the same objects stay in place; equal copies would not
    // pass.
    TLineaVenta *a = &Linea("A", 2, 1);
    TLineaVenta *b = &Linea("B", 2, 1);
    o.Aplicar(ticket_);  // no target
    TArticulo otro;
    otro.SetCodigo("Z");
    o.ArticuloAplicar = &otro;
    o.Aplicar(ticket_);  // no line holds it
    TSubFamilia sf;
    sf.SUBFAMILIA_ = "SZ";
    o.SubFamiliaAplicar = &sf;
    o.Aplicar(ticket_);  // nor its subfamily
    ASSERT_EQ(N(), 2u);
    EXPECT_EQ(&L(0), a);
    EXPECT_EQ(&L(1), b);
    EXPECT_EQ(L(0).CANTIDAD, 2);
    EXPECT_EQ(liberadas_, 0);

    ticket_.Lineas.reset();
    o.Aplicar(ticket_);  // no list at all
    EXPECT_EQ(ticket_.Lineas, nullptr);
}

// Each article of the subfamily is grouped on its own, in order of first appearance. A has 2 + 1
// units, so 2x1 gives 2 paid and 1 free; C's single unit gives none. Here the copy is taken from
// the article's first line, while an offer on a target article copies the last.
TEST_F(AplicarOfertaTest, XForYBySubfamilyMergesArticleByArticle) {
    TOfertaXY o;
    o.X = 2;
    o.Y = 1;
    TSubFamilia sf;
    sf.SUBFAMILIA_ = "S";
    TArticulo ignorado;  // the subfamily goes first
    ignorado.SetCodigo("B");
    o.SubFamiliaAplicar = &sf;
    o.ArticuloAplicar = &ignorado;
    Linea("A", 2, 1.5, "A PRIMERA", "S");
    Linea("C", 1, 2, "C", "S");
    // Has the code of the target article but another subfamily, so it would be replaced if
    // ArticuloAplicar were considered.
    TLineaVenta *b = &Linea("B", 1, 4, "B", "OTRA");
    Linea("A", 1, 1.5, "A SEGUNDA", "S");
    o.Aplicar(ticket_);
    ASSERT_EQ(N(), 4u);
    EXPECT_EQ(&L(0), b);
    EXPECT_EQ(L(1).CONCEPTO, "A PRIMERA");  // a copy of the first A line
    EXPECT_EQ(L(1).CANTIDAD, 2);
    EXPECT_DOUBLE_EQ(L(1).BASE, 3);
    EXPECT_EQ(L(2).CONCEPTO, "A PRIMERA 2x1");
    EXPECT_EQ(L(2).CANTIDAD, 1);
    EXPECT_EQ(L(2).PRECIO, 0);
    EXPECT_EQ(L(3).Articulo.ARTICULO_, "C");
    EXPECT_EQ(L(3).CANTIDAD, 1);
    EXPECT_DOUBLE_EQ(L(3).BASE, 2);
    // Two A lines and the C line: an article without free units also has its line replaced by a
    // new one.
    EXPECT_EQ(liberadas_, 3);
}

TEST_F(AplicarOfertaTest, AFailingMergeLeavesTheLinesAsTheyWere) {
    TOfertaXY &o = PorArticulo(2, 1, "A");
    TLineaVenta &a = Linea("A", 2, 1);
    Linea("B", 1, 1);
    // A line whose article lost its VAT type cannot compute its amounts.
    a.Articulo.Iva = nullptr;
    // The failure must not reach the caller, and the original lines may leave the document only
    // once the new ones have their amounts; otherwise an error halfway would lose units already
    // sold.
    o.Aplicar(ticket_);
    ASSERT_EQ(N(), 2u);
    // Same address, so the line was neither replaced by a copy nor moved behind B.
    EXPECT_EQ(&L(0), &a);
    EXPECT_EQ(L(0).CANTIDAD, 2);
    EXPECT_EQ(liberadas_, 0);
}

}  // namespace
