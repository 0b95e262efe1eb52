// Sale lines: defaults, the amounts, the commission, the used comments, the
// extras read back from line rows, and the copy of a line.
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "documents/tests/DocumentosPrueba.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "treasury/Caja.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A line of article "A1" with 21 % VAT and a 5.2 % surcharge.
void Articulo(TLineaVenta &l, const std::string &codigo = "A1") {
    // Only the article's rates are filled in here; the line's own IVA and PORRECARGO stay at 0
    // until CalcularImportes sets them, which is what the SinArticulo case relies on.
    l.Articulo.SetCodigo(codigo);
    l.Articulo.GetIva().SetIva(21);
    l.Articulo.GetIva().REC = 5.2;
}

// Checks the starting state that the other tests build on: a line with no copied, loaded or
// computed value in it.
TEST(LineaVentaTest, ANewLineHoldsTheDefaults) {
    TLineaVenta l;
    EXPECT_EQ(l.NUM_LIN_ART, -1);
    EXPECT_EQ(l.CANTIDAD, 0);
    EXPECT_EQ(l.PRECIO, 0);
    EXPECT_EQ(l.BASE, 0);
    EXPECT_EQ(l.IMPORTETOTAL, 0);
    EXPECT_EQ(l.UDS_COMANDA, 0);
    EXPECT_EQ(l.HORA.days(), 0);
    EXPECT_EQ(l.CONCEPTO, "");
    EXPECT_EQ(l.CODTARIFA, "");
    // All the flags go into one check, so a failure says that some flag is set but not which one.
    EXPECT_FALSE(l.EsMenu || l.EsKit || l.PARTEDEMENU || l.COMANDAIMPRESA || l.ACTCOM || l.ENOFERTA ||
                 l.INVITACION || l.ORDENVIADO || l.LIN_ANULADA || l.ConTicket || l.OfertaUsada || l.ARTCARGAUTO);
    EXPECT_EQ(l.Menu, nullptr);
    EXPECT_EQ(l.Kit, nullptr);
    EXPECT_EQ(l.Oferta, nullptr);
    EXPECT_EQ(l.Documento, nullptr);
    EXPECT_EQ(l.DocumentoAlmacen, nullptr);
    EXPECT_EQ(l.LineaAnulada, nullptr);
    // The article's five parts are the line's own.
    ASSERT_NE(l.Articulo.SubFamilia, nullptr);
    // ASSERT rather than EXPECT, because the last check of this test goes through these pointers
    // and a null one would crash it.
    ASSERT_NE(l.Articulo.Familia, nullptr);
    EXPECT_NE(l.Articulo.Iva, nullptr);
    EXPECT_NE(l.Articulo.Magnitud, nullptr);
    EXPECT_NE(l.Articulo.Proveedor, nullptr);
    // Article and subfamily must point at the same family object, so a code set through one is
    // seen through the other. The copy test checks the same link after Assign.
    EXPECT_EQ(l.Articulo.SubFamilia->Familia, l.Articulo.Familia);
}

// SetComandaImpresa(true) takes a snapshot of CANTIDAD into UDS_COMANDA, and false puts it back to
// 0. The difference between the two fields is what has not been sent: after 3 sent and a change to
// 5, that is 2 units.
TEST(LineaVentaTest, PrintedForTheKitchenMovesTheSentUnitsWithIt) {
    TLineaVenta l;
    l.SetCantidad(3);
    // Has to come after SetCantidad: the units are read at the moment of this call and do not
    // follow later changes.
    l.SetComandaImpresa(true);
    EXPECT_TRUE(l.COMANDAIMPRESA);
    EXPECT_EQ(l.UDS_COMANDA, 3);
    l.SetCantidad(5);  // units added after the sending stay unsent
    EXPECT_EQ(l.UDS_COMANDA, 3);
    l.SetComandaImpresa(false);
    EXPECT_FALSE(l.COMANDAIMPRESA);
    EXPECT_EQ(l.UDS_COMANDA, 0);
}

// The result is BASE * PORCOMISION / 100, returned and also stored in COMISION. With 2.5 %, a base
// of 80 gives 2 and a base of -40 gives -1, so the sign of the base is kept.
TEST(LineaVentaTest, CommissionIsAPercentageOfTheBase) {
    TLineaVenta l;
    l.SetBase(80);
    // With no percentage set the commission is 0, whatever the base.
    EXPECT_EQ(l.CalcularComision(), 0);
    l.SetPorComision(2.5);
    EXPECT_DOUBLE_EQ(l.CalcularComision(), 2);
    EXPECT_DOUBLE_EQ(l.COMISION, 2);
    l.SetBase(-40);  // a returned line gives the commission back
    EXPECT_DOUBLE_EQ(l.CalcularComision(), -1);
}

// The amounts, case by case. Every case starts from a line of article A1
// (21 % VAT, 5.2 % surcharge) with IMPORTETOTAL 123, to see when it is set.
struct CasoImportes {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char *nombre;
    std::string articulo = "A1";
    // Two units at 5 with no discount, so a case that changes none of these has a gross amount of
    // 10.
    double cantidad = 2, precio = 5, dto = 0;
    bool porCajas = false;
    double factorArticulo = 1;
    // Empty means that the article gets no breakdown at all, which is not the same as a breakdown
    // with factor 1.
    std::optional<double> factorDesglose;  // a selected breakdown with this sale factor
    std::string formula;                   // the article's stock formula over the breakdown's values
    // Read only when factorDesglose is set, since the values belong to the selected breakdown.
    // They are texts, and the formula uses them as numbers.
    std::vector<std::string> medidas;      // the selected breakdown's values (p1, p2, …)
    bool conDocumento = true;
    bool exento = false, recargoCliente = false, recargoSerie = false;
    // Expected.
    double base, impDto, cuantiaDto, iva, cuantiaIva, porRecargo, recargo, importeTotal;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CasoImportes.
// Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const CasoImportes &c, std::ostream *os) { *os << c.nombre; }

class CalcularImportesTest : public ::testing::TestWithParam<CasoImportes> {};

// Builds the line that the case describes, fills the results with marker values, runs
// CalcularImportes once and compares all eight amounts. The ticket is declared before the line
// because the line only points at it.
TEST_P(CalcularImportesTest, Amounts) {
    const CasoImportes &c = GetParam();
    prueba::Ticket ticket;
    TLineaVenta l;
    Articulo(l, c.articulo);
    l.Articulo.GetMagnitud().SetPorCajas(c.porCajas);
    l.Articulo.SetFactor(c.factorArticulo);
    if (c.factorDesglose) {
        // Added first and with a factor of 100, so that code taking the first breakdown instead of
        // the selected one would give amounts far from those expected.
        auto otro = std::make_unique<TDesglose>();  // not selected: never used
        otro->SetFactor(100);
        l.Articulo.Desgloses->Add(std::move(otro));
        auto d = std::make_unique<TDesglose>();
        d->SetFactor(*c.factorDesglose);
        d->Seleccionado = true;
        // Each measure adds a property to the article and a value to the breakdown, in the same
        // order. The formula's p1 and p2 go by that position and not by the property's code: a
        // single measure "2" has code "P2" and is still p1.
        for (const std::string &medida : c.medidas) {
            auto propiedad = std::make_unique<TPropiedad>();
            propiedad->SetCodigo("P" + medida);
            l.Articulo.Propiedades->Add(std::move(propiedad));
            auto valor = std::make_unique<TValorPropiedad>();
            valor->SetDescripcion(medida);
            d->AddValor(std::move(valor));
        }
        // Ownership passes to the article here, so the breakdown must be complete by now: d is
        // empty after the move.
        l.Articulo.Desgloses->Add(std::move(d));
    }
    l.Articulo.FORMULASTOCK = c.formula;
    l.SetCantidad(c.cantidad);
    l.SetPrecio(c.precio);
    l.SetDto(c.dto);
    // This and the three -1 values below are markers: an amount that still holds its marker was
    // left alone, while a 0 was really written. SinDocumento depends on this, as its VAT and
    // surcharge amounts go from -1 to 0 while IMPORTETOTAL stays at 123.
    l.SetImporteTotal(123);
    l.SetBase(-1);
    l.SetCuantiaIva(-1);
    l.SetRecargo(-1);
    // The tax conditions come from the document: the exemption from its customer, the surcharge
    // from its customer or from the series of its shift's till.
    ticket.Cliente.EXENTOIVA = c.exento;
    ticket.Cliente.CONRECARGO = c.recargoCliente;
    ticket.Turno.Caja->Serie.CONRECARGO = c.recargoSerie;
    // A plain pointer that the line does not own. Left null, it makes the case without a document.
    if (c.conDocumento) l.Documento = &ticket;

    l.CalcularImportes();
    // Compared with a tolerance of a few units in the last place, because sums such as 12 - 1.2
    // need not give the same double as the literal 10.8.
    EXPECT_DOUBLE_EQ(l.BASE, c.base);
    EXPECT_DOUBLE_EQ(l.IMPDTO, c.impDto);
    EXPECT_DOUBLE_EQ(l.CUANTIADTO, c.cuantiaDto);
    EXPECT_DOUBLE_EQ(l.IVA, c.iva);
    EXPECT_DOUBLE_EQ(l.CUANTIAIVA, c.cuantiaIva);
    EXPECT_DOUBLE_EQ(l.PORRECARGO, c.porRecargo);
    EXPECT_DOUBLE_EQ(l.RECARGO, c.recargo);
    EXPECT_DOUBLE_EQ(l.IMPORTETOTAL, c.importeTotal);
}

// Gives a case its name and the default inputs. The eight expected amounts have no default, so
// each block in Casos must assign all of them.
CasoImportes Caso(const char *nombre) {
    CasoImportes c;
    c.nombre = nombre;
    return c;
}

// Each block changes only the inputs it is about and then states every result. Unless the block
// says otherwise, the line is 2 units at 5, the article's rates are 21 and 5.2, and neither
// customer nor series has the surcharge.
std::vector<CasoImportes> Casos() {
    std::vector<CasoImportes> v;
    {   // Nothing is computed without an article: every amount stays.
        auto c = Caso("SinArticulo");
        c.articulo = "";
        c.base = -1, c.impDto = 0, c.cuantiaDto = 0, c.iva = 0, c.cuantiaIva = -1, c.porRecargo = 0, c.recargo = -1,
        c.importeTotal = 123;
        v.push_back(c);
    }
    {   // Without a document: the base and discount, no VAT or surcharge amounts, IMPORTETOTAL kept.
        auto c = Caso("SinDocumento");
        c.dto = 10, c.conDocumento = false;
        // IMPDTO is the discount on one unit, 5 * 10 / 100 = 0.5; CUANTIADTO is that for the 2
        // units, 1; the base is 10 - 1 = 9. The rates are still copied from the article, though no
        // tax amount is worked out from them.
        c.base = 9, c.impDto = 0.5, c.cuantiaDto = 1, c.iva = 21, c.cuantiaIva = 0, c.porRecargo = 5.2, c.recargo = 0,
        c.importeTotal = 123;
        v.push_back(c);
    }
    {   // Neither the customer nor the series has the surcharge: its rate goes to 0.
        auto c = Caso("SinRecargo");
        c.dto = 10;
        // VAT is 9 * 21 / 100 = 1.89, on the base after the discount. IMPORTETOTAL equals the
        // base, 9: the VAT is not added to it.
        c.base = 9, c.impDto = 0.5, c.cuantiaDto = 1, c.iva = 21, c.cuantiaIva = 1.89, c.porRecargo = 0,
        c.recargo = 0, c.importeTotal = 9;
        v.push_back(c);
    }
    {
        auto c = Caso("RecargoDelCliente");
        c.recargoCliente = true;
        // The surcharge is taken on the base, 10 * 5.2 / 100 = 0.52, and like the VAT it stays out
        // of IMPORTETOTAL.
        c.base = 10, c.impDto = 0, c.cuantiaDto = 0, c.iva = 21, c.cuantiaIva = 2.1, c.porRecargo = 5.2,
        c.recargo = 0.52, c.importeTotal = 10;
        v.push_back(c);
    }
    {
        auto c = Caso("RecargoDeLaSerieDeLaCaja");
        // The customer's flag is off here, so this shows that the series alone is enough to bring
        // in the surcharge.
        c.recargoSerie = true;
        c.base = 10, c.impDto = 0, c.cuantiaDto = 0, c.iva = 21, c.cuantiaIva = 2.1, c.porRecargo = 5.2,
        c.recargo = 0.52, c.importeTotal = 10;
        v.push_back(c);
    }
    {   // An exempt customer pays neither VAT nor surcharge, whatever the surcharge says.
        auto c = Caso("ClienteExento");
        c.exento = true, c.recargoCliente = true, c.recargoSerie = true, c.dto = 10;
        // The exemption sets the rates themselves to 0 and not just the amounts, so the line shows
        // IVA 0 even though its article has 21.
        c.base = 9, c.impDto = 0.5, c.cuantiaDto = 1, c.iva = 0, c.cuantiaIva = 0, c.porRecargo = 0, c.recargo = 0,
        c.importeTotal = 9;
        v.push_back(c);
    }
    {   // Boxes without a breakdown: the article's factor turns boxes into units, discount included.
        auto c = Caso("CajasConFactorDelArticulo");
        c.porCajas = true, c.factorArticulo = 12, c.precio = 0.5, c.dto = 10;
        // 2 boxes of 12 are 24 units: 24 * 0.5 = 12 gross, 24 * 0.05 = 1.2 of discount, 10.8 left.
        // IMPDTO stays the discount of one unit, not of one box.
        c.base = 10.8, c.impDto = 0.05, c.cuantiaDto = 1.2, c.iva = 21, c.cuantiaIva = 10.8 * 0.21, c.porRecargo = 0,
        c.recargo = 0, c.importeTotal = 10.8;
        v.push_back(c);
    }
    {   // Boxes with a selected breakdown: its factor, not the article's.
        auto c = Caso("CajasConFactorDelDesglose");
        c.porCajas = true, c.factorArticulo = 12, c.factorDesglose = 6, c.precio = 0.5;
        // 2 boxes of 6 are 12 units at 0.5, so 6. The article's factor of 12 would have given 12,
        // and the breakdown that is not selected 100.
        c.base = 6, c.impDto = 0, c.cuantiaDto = 0, c.iva = 21, c.cuantiaIva = 1.26, c.porRecargo = 0, c.recargo = 0,
        c.importeTotal = 6;
        v.push_back(c);
    }
    {   // Units not counted in boxes: no factor at all, breakdown or not.
        auto c = Caso("SinCajasNingunFactor");
        c.factorArticulo = 12, c.factorDesglose = 6;
        // The 2 is already a number of units, so 2 * 5 = 10 although both the article and the
        // breakdown have factors other than 1.
        c.base = 10, c.impDto = 0, c.cuantiaDto = 0, c.iva = 21, c.cuantiaIva = 2.1, c.porRecargo = 0, c.recargo = 0,
        c.importeTotal = 10;
        v.push_back(c);
    }
    {   // A breakdown measured by its values: the stock formula weighs the price, not the discount.
        auto c = Caso("FormulaDeStockDelDesglose");
        c.factorDesglose = 1, c.formula = "p1*p2", c.medidas = {"2", "3"}, c.dto = 10;
        // p1*p2 is 6, so the gross amount is 6 * 2 * 5 = 60. The discount is still 2 * 0.5 = 1,
        // which leaves 59; if the formula weighed the discount as well, the base would be 54.
        c.base = 6 * 2 * 5 - 1, c.impDto = 0.5, c.cuantiaDto = 1, c.iva = 21, c.cuantiaIva = 59 * 0.21,
        c.porRecargo = 0, c.recargo = 0, c.importeTotal = 59;
        v.push_back(c);
    }
    {   // Formula and boxes together: the box factor makes the units, the formula weighs them.
        auto c = Caso("FormulaDeStockYCajas");
        c.porCajas = true, c.factorDesglose = 4, c.formula = "p1+1", c.medidas = {"2"};
        // 2 boxes of 4 are 8 units, p1+1 is 3, and 3 * 8 * 5 = 120.
        c.base = 3 * 8 * 5, c.impDto = 0, c.cuantiaDto = 0, c.iva = 21, c.cuantiaIva = 120 * 0.21, c.porRecargo = 0,
        c.recargo = 0, c.importeTotal = 120;
        v.push_back(c);
    }
    {   // A returned line: negative amounts, no rounding.
        auto c = Caso("Devolucion");
        c.cantidad = -3, c.precio = 1.15, c.dto = 3, c.recargoCliente = true;
        // Written as expressions to keep every decimal: the discount on a unit is 0.0345, for the
        // line -0.1035, and the base is -3.45 + 0.1035 = -3.3465. Rounding to cents at any step
        // would make the comparison fail.
        const double impDto = 1.15 * 3 / 100, cuantiaDto = -3 * impDto, base = -3 * 1.15 - cuantiaDto;
        c.base = base, c.impDto = impDto, c.cuantiaDto = cuantiaDto, c.iva = 21,
        c.cuantiaIva = base * 21 / 100, c.porRecargo = 5.2, c.recargo = base * 5.2 / 100, c.importeTotal = base;
        v.push_back(c);
    }
    return v;
}

// The lambda names each test after its case, so a failure reads as CajasConFactorDelArticulo and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Casos, CalcularImportesTest, ::testing::ValuesIn(Casos()),
                         [](const auto &info) { return std::string(info.param.nombre); });

class LineaVentaDbTest : public MasterDbTest<> {
protected:
    // A LINEAVENTA row of ticket 1, series 1.
    void Fila(int numLin, const std::string &familia, const std::string &comentario) {
        // familia and comentario go into the statement as they are, so the caller passes either a
        // quoted SQL text or the word NULL. That is how one helper writes both empty and null
        // values.
        Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, FAMILIA_, COMENTARIO) VALUES (1, 1, " +
             std::to_string(numLin) + ", " + familia + ", " + comentario + ")");
    }
    // Runs GetComentariosUsados and collects what it leaves in the query. The call returns the
    // number of rows and leaves the query open on them, so this reads them from the first row and
    // closes it, ready for the next call.
    std::vector<std::string> Comentarios(TLineaVenta &l) {
        std::vector<std::string> lista;
        const int n = l.GetComentariosUsados(*q_);
        for (q_->first(); !q_->eof(); q_->next()) lista.push_back(q_->field("COMENTARIO").asString());
        q_->close();
        // The returned count must match the rows that can really be read, for an empty result too.
        EXPECT_EQ(n, static_cast<int>(lista.size()));
        return lista;
    }
};

TEST_F(LineaVentaDbTest, UsedCommentsOfTheFamilyOrOfAll) {
    // Long enough to show whether the query cuts a comment short: it must come back with all of
    // its 500 characters.
    const std::string largo(500, 'x');
    Fila(0, "'BEB'", "'Sin hielo'");
    Fila(1, "'BEB'", "'Con limón'");
    Fila(2, "'BEB'", "'Sin hielo'");  // once in the list
    Fila(3, "'BEB'", "''");
    Fila(4, "'BEB'", "NULL");
    Fila(5, "'COM'", "'Al punto'");
    Fila(6, "NULL", "'" + std::string(largo) + "'");
    Fila(7, "'COM'", "'Con limón'");

    TLineaVenta bebida;
    bebida.Articulo.GetFamilia().SetCodigo("BEB");
    // Five rows of the family give two comments: the repeated one counts once, the empty and the
    // null ones are dropped, and the result is in alphabetical order instead of row order.
    EXPECT_EQ(Comentarios(bebida), (std::vector<std::string>{"Con limón", "Sin hielo"}));

    TLineaVenta otra;  // no family: every family's
    // Without a family code there is no filter, so the row whose family is null counts as well.
    // "Con limón", used by two families, still appears once.
    EXPECT_EQ(Comentarios(otra), (std::vector<std::string>{"Al punto", "Con limón", "Sin hielo", largo}));

    TLineaVenta nada;
    // A family code with no rows gives an empty list; it does not fall back to the comments of all
    // families.
    nada.Articulo.GetFamilia().SetCodigo("POS");
    EXPECT_TRUE(Comentarios(nada).empty());
}

// The extras of a line as the line loaders read them back: an article, a
// comment, or a row with neither.
TEST_F(LineaVentaDbTest, ExtrasLoadedFromLineRows) {
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, ESEXTRA, ARTICULO_, CONCEPTO, FACTORV, INCEXTRA, "
         "GRUPOEXTRA_) VALUES (1, 1, 1, 1, 'HIELO', 'Con hielo', 2, 0.5, 'G1')");
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, ESEXTRA, ARTICULO_, CONCEPTO, FACTORV, INCEXTRA, "
         "GRUPOEXTRA_) VALUES (1, 1, 2, 1, NULL, 'Sin sal', 1, 0, NULL)");
    // Has a factor, an increment and a group but neither article nor text, so there is nothing to
    // make an extra from.
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, ESEXTRA, ARTICULO_, CONCEPTO, FACTORV, INCEXTRA, "
         "GRUPOEXTRA_) VALUES (1, 1, 3, 1, NULL, NULL, 3, 1, 'G2')");
    TLineaVenta l;
    // The extras are added to the line's own article, which is passed to the loader as the dish
    // they belong to.
    TArticulo &plato = l.Articulo;
    // The order matters: the checks below find each extra by its position.
    q_->sql().add("SELECT * FROM LINEAVENTA ORDER BY NUM_LIN");
    q_->open();
    // CargarExtra reads the current row without moving on, so the loop does the advancing. It
    // returns 1 for the row with neither article nor text too, so the result does not tell whether
    // an extra was added.
    for (; !q_->eof(); q_->next()) EXPECT_EQ(l.CargarExtra(*q_, plato), 1);
    q_->close();

    ASSERT_EQ(plato.Extras.size(), 2u);  // the row with neither added nothing
    const TExtraArticulo &articulo = *plato.GetExtra(0);
    // An extra holds either an article or a comment, and GetTexto gives the row's CONCEPTO in both
    // cases.
    ASSERT_TRUE(articulo.Articulo);
    EXPECT_EQ(articulo.Articulo->ARTICULO_, "HIELO");
    EXPECT_EQ(articulo.GetTexto(), "Con hielo");
    EXPECT_EQ(articulo.FACTOREXTRA, 2);
    EXPECT_EQ(articulo.INCEXTRA, 0.5);
    EXPECT_EQ(articulo.GRUPOEXTRA_, "G1");
    EXPECT_EQ(articulo.ORDENEXTRA, 1);

    const TExtraArticulo &comentario = *plato.GetExtra(1);
    EXPECT_FALSE(comentario.Articulo);
    ASSERT_TRUE(comentario.Comentario);
    EXPECT_EQ(comentario.GetTexto(), "Sin sal");
    EXPECT_EQ(comentario.FACTOREXTRA, 1);
    EXPECT_EQ(comentario.INCEXTRA, 0);
    // A null group in the row is read as an empty text.
    EXPECT_EQ(comentario.GRUPOEXTRA_, "");
    EXPECT_EQ(comentario.ORDENEXTRA, 2);
}

// A menu that counts its live instances, to see the copy free what it replaces.
struct MenuContado : TMenuTPV {
    // Shared by all instances, so a test has to set it to 0 before it starts counting.
    static inline int vivos = 0;
    MenuContado() { ++vivos; }
    // Runs when the line frees its menu through a pointer to TMenuTPV, which works because the
    // base destructor is virtual.
    ~MenuContado() override { --vivos; }
};

// A line with a value in every field the copy takes.
void Llenar(TLineaVenta &l, TLineaVenta &anulada, TDocumentoVenta &doc) {
    Articulo(l, "CAFE");
    l.Articulo.SetNombre("Café");
    l.Articulo.GetFamilia().SetCodigo("BEB");
    l.SetNumLinArt(4);
    l.PARTEDEMENU = true;
    l.Vendedor.VENDEDOR_ = "V7";
    l.SetConcepto("Café solo");
    l.SetCantidad(2);
    l.SetPrecio(1.2);
    // The amounts are set by hand and do not quite agree: with a discount of 0.12 the base would
    // be 2.28. A copy that recalculated instead of copying would therefore be noticed.
    l.SetBase(2.4);
    l.SetComentario("Muy caliente");
    l.SetImporteTotal(2.4);
    l.SetDto(5);
    l.SetImpDto(0.06);
    l.SetCuantiaDto(0.12);
    l.SetHora(db::DateTime(45000.5));
    // Different from the 21 of the article, so the copy has to take the line's own rate and not
    // read it again from the article.
    l.SetIva(10);
    l.SetCuantiaIva(0.24);
    l.SetPorRecargo(1.4);
    l.SetRecargo(0.03);
    l.SetEnOferta(true);
    l.SetInvitacion(true);
    l.SetPorComision(3);
    l.COMISION = 0.07;
    l.SetBultosLin(2);
    // Placed after SetCantidad(2), so UDS_COMANDA becomes 2 and the copy has a value to carry
    // over.
    l.SetComandaImpresa(true);
    l.SetActCom(true);
    l.Documento = &doc;
    l.SetCodBarras("8412345678905");
    l.SetCajas(1);
    l.SetOrdEnviado(true);
    l.SERIE_TICKET = 3;
    l.NUM_TICKET = 152;
    l.ConTicket = true;
    l.SetLinAnulada(true);
    l.LineaAnulada = &anulada;
    l.SetIdTerminalLin("TPV-2");
    l.SetPuntosCanjeados(40);
    l.CITA_ = 9;
    l.SetArtCargAuto(true);
    l.ESTADO_ART = 2;
    l.SetCodTarifa("T2");
    l.PRECIO_TAR = 1.5;
    // The two rebate fields and OfertaUsada get values here so that their absence from the copy
    // can be seen.
    l.SetRapelGenerado(8);
    l.SetRapelCodigo(6);
    l.OfertaUsada = true;
}

TEST(LineaVentaAssignTest, APlainLineIsCopiedButNotItsRebateNorItsOfferMark) {
    prueba::Ticket ticket;
    TLineaVenta anulada, origen, copia;
    Llenar(origen, anulada, ticket);
    // Neither the source's values, 8 and 6, nor each other's, so the checks at the end show that
    // Assign leaves these two fields as they were.
    copia.SetRapelGenerado(1);
    copia.SetRapelCodigo(2);
    // Assign returns the line it was called on, so calls can be chained.
    EXPECT_EQ(&copia.Assign(origen), &copia);

    EXPECT_EQ(copia.Articulo.ARTICULO_, "CAFE");
    EXPECT_EQ(copia.Articulo.NOMBRE, "Café");
    EXPECT_EQ(copia.Articulo.GetFamilia().FAMILIA_, "BEB");
    EXPECT_EQ(copia.Articulo.GetIva().IVA, 21);
    EXPECT_EQ(copia.Articulo.Familia, copia.Articulo.SubFamilia->Familia);  // still the line's own parts
    // The parts are copied by value into the objects the copy already had. Sharing the source's
    // would leave the copy with dangling pointers once the source is gone.
    EXPECT_NE(copia.Articulo.Familia, origen.Articulo.Familia);
    EXPECT_EQ(copia.NUM_LIN_ART, 4);
    EXPECT_TRUE(copia.PARTEDEMENU);
    EXPECT_FALSE(copia.EsMenu);
    EXPECT_FALSE(copia.EsKit);
    EXPECT_EQ(copia.Vendedor.VENDEDOR_, "V7");
    EXPECT_EQ(copia.CONCEPTO, "Café solo");
    EXPECT_EQ(copia.CANTIDAD, 2);
    EXPECT_EQ(copia.PRECIO, 1.2);
    EXPECT_EQ(copia.BASE, 2.4);
    EXPECT_EQ(copia.COMENTARIO, "Muy caliente");
    EXPECT_EQ(copia.IMPORTETOTAL, 2.4);
    EXPECT_EQ(copia.DTO, 5);
    EXPECT_EQ(copia.IMPDTO, 0.06);
    EXPECT_EQ(copia.CUANTIADTO, 0.12);
    EXPECT_EQ(copia.HORA.days(), 45000.5);
    EXPECT_EQ(copia.IVA, 10);
    EXPECT_EQ(copia.CUANTIAIVA, 0.24);
    EXPECT_EQ(copia.PORRECARGO, 1.4);
    EXPECT_EQ(copia.RECARGO, 0.03);
    EXPECT_TRUE(copia.ENOFERTA);
    EXPECT_TRUE(copia.INVITACION);
    EXPECT_EQ(copia.PORCOMISION, 3);
    EXPECT_EQ(copia.COMISION, 0.07);
    EXPECT_EQ(copia.BULTOSLIN, 2);
    EXPECT_TRUE(copia.COMANDAIMPRESA);
    EXPECT_EQ(copia.UDS_COMANDA, 2);
    EXPECT_TRUE(copia.ACTCOM);
    // The document is shared just like the cancelled line: the copy points at the same object and
    // owns neither.
    EXPECT_EQ(copia.Documento, &ticket);
    EXPECT_EQ(copia.CODBARRAS, "8412345678905");
    EXPECT_EQ(copia.CAJAS, 1);
    EXPECT_TRUE(copia.ORDENVIADO);
    EXPECT_EQ(copia.SERIE_TICKET, 3);
    EXPECT_EQ(copia.NUM_TICKET, 152);
    EXPECT_TRUE(copia.ConTicket);
    EXPECT_TRUE(copia.LIN_ANULADA);
    EXPECT_EQ(copia.LineaAnulada, &anulada);  // the same line, not a copy
    EXPECT_EQ(copia.GetIdTerminalLin(), "TPV-2");
    EXPECT_EQ(copia.TFIDE_PUNTOS_CANJEADOS, 40);
    EXPECT_EQ(copia.CITA_, 9);
    EXPECT_TRUE(copia.ARTCARGAUTO);
    EXPECT_EQ(copia.ESTADO_ART, 2);
    EXPECT_EQ(copia.CODTARIFA, "T2");
    EXPECT_EQ(copia.PRECIO_TAR, 1.5);
    EXPECT_EQ(copia.Oferta, nullptr);
    // Not copied.
    EXPECT_EQ(copia.RAPEL_GENERADO, 1);
    EXPECT_EQ(copia.RAPEL_CODIGO, 2);
    EXPECT_FALSE(copia.OfertaUsada);
}

// Builds a menu of two groups with one dish each, linked upwards by plain pointers, and copies it
// over a line that already has a menu.
TEST(LineaVentaAssignTest, AMenuIsCopiedDeepAndReplacesTheOneTheLineHeld) {
    TLineaVenta origen;
    Articulo(origen, "MENU1");
    origen.Menu = std::make_unique<TMenuTPV>();
    origen.EsMenu = true;
    origen.Menu->SetCodigo("MENU1");
    origen.Menu->SetNombre("Menú del día");
    origen.Menu->SetPrecio(12.5);
    origen.Menu->SetFijo(true);
    for (const char *nombre : {"PRIMEROS", "SEGUNDOS"}) {
        auto grupo = std::make_unique<TGrupo>();
        grupo->SetNombre(nombre);
        // Taken before the group is added, so the orders are 0 and 1, the same as the positions
        // used in the checks.
        grupo->SetOrdGrupo(static_cast<int>(origen.Menu->Grupos.size()));
        grupo->Menu = origen.Menu.get();
        auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        plato->SetCodigo(std::string("P-") + nombre);
        plato->INCPRECIO = 1.5;
        plato->SetFactor(2);
        plato->CantidadComponente = 3;
        plato->SetNumLinComanda(3001);
        // Still valid after the moves below: moving a unique_ptr changes the owner, not the
        // address of the group.
        plato->Grupo = grupo.get();
        grupo->Articulos.push_back(std::move(plato));
        origen.Menu->Grupos.push_back(std::move(grupo));
    }

    MenuContado::vivos = 0;
    TLineaVenta copia;
    copia.Menu = std::make_unique<MenuContado>();
    copia.EsMenu = true;
    copia.Assign(origen);
    // Also shows that the new menu is not a MenuContado, as a live one would keep the count at 1.
    EXPECT_EQ(MenuContado::vivos, 0);  // the menu it held was freed
    ASSERT_TRUE(copia.Menu);
    EXPECT_TRUE(copia.EsMenu);
    EXPECT_NE(copia.Menu.get(), origen.Menu.get());
    EXPECT_EQ(copia.Menu->CODIGO, "MENU1");
    EXPECT_EQ(copia.Menu->NOMBRE, "Menú del día");
    EXPECT_EQ(copia.Menu->GetPrecio(), 12.5);
    EXPECT_TRUE(copia.Menu->FIJO);
    ASSERT_EQ(copia.Menu->GetNumGrupos(), 2);
    for (int g = 0; g < 2; ++g) {
        const TGrupo &grupo = *copia.Menu->GetGrupo(g);
        // The links upwards must lead into the copy. Copied as plain pointers they would still
        // point at the source's menu and groups.
        EXPECT_EQ(grupo.Menu, copia.Menu.get());
        EXPECT_EQ(grupo.ORDGRUPO, g);
        ASSERT_EQ(grupo.GetNumArticulos(), 1);
        const TArticulo &plato = *grupo.GetArticulo(0);
        EXPECT_NE(&plato, origen.Menu->GetGrupo(g)->GetArticulo(0));
        EXPECT_EQ(plato.ARTICULO_, origen.Menu->GetGrupo(g)->GetArticulo(0)->ARTICULO_);
        EXPECT_EQ(plato.INCPRECIO, 1.5);
        EXPECT_EQ(plato.FACTOR, 2);
        EXPECT_EQ(plato.CantidadComponente, 3);
        EXPECT_EQ(plato.NUM_LIN_COMANDA, 3001);
        EXPECT_EQ(plato.Grupo, &grupo);
    }
    EXPECT_EQ(copia.Menu->GetGrupo(0)->NOMBRE, "PRIMEROS");

    // Copying a line without a menu leaves none.
    TLineaVenta llana;
    // The old menu must go and EsMenu must be cleared with it, since the flag is a separate field
    // and would otherwise announce a menu that is not there.
    copia.Assign(llana);
    EXPECT_EQ(copia.Menu, nullptr);
    EXPECT_FALSE(copia.EsMenu);
}

// Each kind of kit is copied as its own kind, with its own article and components.
TEST(LineaVentaAssignTest, KitsAreCopiedByKindAndAVoucherKeepsItsValidity) {
    // Adds a component to a kit, which becomes its owner. The two components get different codes
    // and factors so that a swapped or repeated one shows.
    auto componente = [](TKit &kit, const char *codigo, double factor) {
        auto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->SetFactor(factor);
        kit.Componentes->push_back(std::move(a));
    };
    struct Caso {
        const char *nombre;
        // Creates a new kit of the kind under test, returned as the base type because that is how
        // the line holds it.
        std::function<std::unique_ptr<TKit>()> crear;
    } casos[] = {
        {"combinado", [] { return std::unique_ptr<TKit>(std::make_unique<TCombinado>()); }},
        {"pack", [] { return std::unique_ptr<TKit>(std::make_unique<TPack>()); }},
        {"bono", [] {
             auto b = std::make_unique<TBono>();
             b->SetDiasCaducidad(30);
             return std::unique_ptr<TKit>(std::move(b));
         }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TLineaVenta origen;
        origen.Kit = caso.crear();
        origen.EsKit = true;
        origen.Kit->SetCodigo("K1");
        origen.Kit->SetNombre("Kit uno");
        origen.Kit->SetPrecio(9.9);
        componente(*origen.Kit, "C1", 2);
        componente(*origen.Kit, "C2", 0.5);

        TLineaVenta copia;
        // For the combinado and the bono this is a kit of another kind, so Assign has to create a
        // new object and cannot just fill in the one it finds.
        copia.Kit = std::make_unique<TPack>();  // replaced
        copia.Assign(origen);
        ASSERT_TRUE(copia.Kit);
        EXPECT_TRUE(copia.EsKit);
        EXPECT_NE(copia.Kit.get(), origen.Kit.get());
        // typeid on the dereferenced pointer gives the real class, so a copy made as the wrong
        // kind fails here even if all its fields match.
        EXPECT_EQ(typeid(*copia.Kit), typeid(*origen.Kit));
        EXPECT_EQ(copia.Kit->CODIGO, "K1");
        EXPECT_EQ(copia.Kit->Articulo->ARTICULO_, "K1");
        EXPECT_EQ(copia.Kit->NOMBRE, "Kit uno");
        EXPECT_EQ(copia.Kit->GetPrecio(), 9.9);
        ASSERT_EQ(copia.Kit->GetNumComponentes(), 2);
        EXPECT_NE(copia.Kit->GetComponente(0), origen.Kit->GetComponente(0));
        EXPECT_EQ(copia.Kit->GetComponente(1)->ARTICULO_, "C2");
        EXPECT_EQ(copia.Kit->GetComponente(1)->FACTOR, 0.5);
        // True only for the bono, the one kind here with a field of its own to check.
        if (auto *bono = dynamic_cast<TBono *>(copia.Kit.get())) {
            EXPECT_EQ(bono->DIASCADUCIDAD, 30);
        }
    }

    TLineaVenta llana, copia;
    copia.Kit = std::make_unique<TCombinado>();
    copia.EsKit = true;
    copia.Assign(llana);
    EXPECT_EQ(copia.Kit, nullptr);
    EXPECT_FALSE(copia.EsKit);
}

// The copy's offer is a light one of the same kind: code and promotion code only.
TEST(LineaVentaAssignTest, OffersAreCopiedByKindWithTheirCodesOnly) {
    // Each offer gets a term that belongs to its own kind, so the list holds three different
    // classes behind the same base type.
    auto dto = std::make_unique<TOfertaDto>();
    dto->DTO = 15;
    auto xy = std::make_unique<TOfertaXY>();
    xy->X = 3;
    xy->Y = 2;
    auto vol = std::make_unique<TOfertaVol>();
    vol->VOLVENTAMIN = 10;
    std::unique_ptr<TOferta> ofertas[] = {std::move(dto), std::move(xy), std::move(vol)};
    int codigo = 0;
    for (auto &oferta : ofertas) {
        SCOPED_TRACE(oferta->TIPO_);
        oferta->SetCodigo(++codigo);
        oferta->SetCodigoPromocion("PROMO" + std::to_string(codigo));
        TLineaVenta origen, copia;
        // Kept because oferta is empty after the move below; the object itself lives on inside
        // origen.
        const TOferta *original = oferta.get();
        origen.Oferta = std::move(oferta);
        // Already holds an offer, of the same kind in the first round and of another in the other
        // two; it must be replaced in every case.
        copia.Oferta = std::make_unique<TOfertaDto>();
        copia.Assign(origen);
        ASSERT_TRUE(copia.Oferta);
        EXPECT_NE(copia.Oferta.get(), original);
        EXPECT_EQ(typeid(*copia.Oferta), typeid(*original));
        EXPECT_EQ(copia.Oferta->TIPO_, original->TIPO_);
        // The codes run 1, 2, 3 along the list, so an offer left over from another round would not
        // match.
        EXPECT_EQ(copia.Oferta->OFERTA_, codigo);
        EXPECT_EQ(copia.Oferta->CODIGO_PROMOCION, "PROMO" + std::to_string(codigo));
    }
    TLineaVenta conDto, copia;
    conDto.Oferta = std::make_unique<TOfertaDto>();
    static_cast<TOfertaDto &>(*conDto.Oferta).DTO = 15;
    static_cast<TOfertaDto &>(*conDto.Oferta).PRECIO = 2;
    copia.Assign(conDto);
    // The source has 15 and 2, but the copy keeps the starting values: whoever needs the offer's
    // terms cannot take them from a copied line.
    EXPECT_EQ(static_cast<TOfertaDto &>(*copia.Oferta).DTO, 0);
    EXPECT_EQ(static_cast<TOfertaDto &>(*copia.Oferta).PRECIO, 0);
    // A line without an offer clears the one the copy had, as happens with menus and kits.
    copia.Assign(TLineaVenta());
    EXPECT_EQ(copia.Oferta, nullptr);
}

}  // namespace
