// Breakdowns against the engine: the grouped load with its generated
// combinations and bar codes, saving and reloading, stock per breakdown and
// warehouse, the stock formula, texts, copies and selection.
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "db/Error.h"
#include "framework/FormatSettings.h"
#include "framework/Magnitud.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Valores = std::vector<std::pair<std::string, std::string>>;  // property, value

// Makes an SQL literal by doubling each apostrophe: B'2 becomes 'B''2'. The fixture builds its
// statements by concatenation, so without this such a code would end the literal early.
std::string Sql(const std::string &texto) {
    std::string s = "'";
    for (char c : texto) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

// The tests load through q_ and save through s_, then check the tables with plain queries, so an
// error shared by the loading and saving code cannot hide itself. The stored article is A1 unless
// a test says otherwise, and Stock reads only that one.
class DesgloseDbTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // TALLA: S, M (two values); COLOR: ROJO, AZUL, VERDE (three); LARGO: variable values.
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('TALLA', 'Talla', 'Tallas')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('COLOR', 'Color', 'Colores')");
        // LARGO is the only property here marked as having variable values; a breakdown with one
        // of its values is not stored and moves the article's stock instead of its own.
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESVARIABLES) VALUES ('LARGO', 'Largo', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TALLA', 'S', 'Pequeña', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TALLA', 'M', 'Mediana', 2)");
        // ORDEN differs on purpose from the alphabetical order of the codes (R, A, V here; S, M
        // for TALLA), so the expected combinations show which of the two the generation follows.
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('COLOR', 'R', 'Rojo', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('COLOR', 'A', 'Azul', 2)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('COLOR', 'V', 'Verde', 3)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('LARGO', '1', '1', 1)");
        // These two margins reappear as MARGENT[0] = 30 and MARGENCOMTS[2] = 4 in breakdowns whose
        // own columns are NULL.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MARGENT1, MARGENCOMT3S) VALUES ('A1', 'Camiseta', 30, 4)");
    }

    // A read article (not new) with unit, VAT type, subfamily and family codes and these properties.
    static ArticuloSuelto Articulo(const std::vector<std::string> &propiedades, const std::string &codigo = "A1") {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->Magnitud->SetCodigo("UN");
        a->Iva->SetCodigo(2);
        a->SubFamilia->SetCodigo("CAM");
        a->SubFamilia->Familia->SetCodigo("ROP");
        // The set inserts nothing while its article is new, so the saving tests depend on this
        // flag being false.
        a->SetNuevo(false);
        // Only the codes are given. Names and values come from the database when Cargar reloads
        // the property set.
        for (const auto &p : propiedades) {
            auto propiedad = std::make_unique<TPropiedad>();
            propiedad->SetCodigo(p);
            a->Propiedades->Add(std::move(propiedad));
        }
        return a;
    }

    // A stored breakdown with its values and stock rows (warehouse, stock).
    void Guardado(int codigo, const Valores &valores, const std::vector<std::pair<std::string, double>> &stock = {},
                  const std::string &articulo = "A1") {
        const std::string d = std::to_string(codigo);
        // The figures derive from the code so that rows can be told apart: breakdown 3 gets
        // TARIFA1 30 and FACTOR 3. The margins are left NULL, which the load replaces with the
        // article's.
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, TARIFA1, FACTOR) VALUES (" + Sql(articulo) + ", " + d + ", " +
             d + "0, " + d + ")");
        // This insert names no columns, so the order property, value, breakdown, article must
        // follow that of the table.
        for (const auto &[propiedad, valor] : valores)
            Exec("INSERT INTO DESG_PROP_VAL VALUES (" + Sql(propiedad) + ", " + Sql(valor) + ", " + d + ", " +
                 Sql(articulo) + ")");
        for (const auto &[almacen, unidades] : stock)
            Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK, EXMIN, EXMAX) VALUES (" +
                 Sql(almacen) + ", " + Sql(articulo) + ", " + d + ", " + std::to_string(unidades) + ", 1, 9)");
    }

    // Keeps the order of the loaded values, so comparing the result checks the order too. A value
    // without a property shows as "?" instead of dereferencing null.
    static Valores ValoresDe(const TDesglose &d) {
        Valores v;
        for (int i = 0; i < d.GetNumValores(); ++i)
            v.emplace_back(d.GetValor(i)->Propiedad ? d.GetValor(i)->Propiedad->PROPIEDAD_ : "?", d.GetValor(i)->VALOR);
        return v;
    }
    static std::vector<int> Codigos(const TConjuntoDesgloses &c) {
        std::vector<int> v;
        for (int i = 0; i < c.GetCount(); ++i) v.push_back(c.GetItem(i)->DESGLOSE_);
        return v;
    }
    // A warehouse without a row comes back as a null value, which is how the tests see that a
    // stock row was deleted.
    db::Value Stock(const std::string &columna, int desglose, const std::string &almacen) {
        return Scalar("SELECT " + columna + " FROM DESG_ALMACEN WHERE ARTICULO_ = 'A1' AND DESGLOSE_ = " +
                      std::to_string(desglose) + " AND ALMACEN_ = " + Sql(almacen));
    }
    // Takes the text after FROM, so a WHERE clause can be part of it.
    int Contar(const std::string &desde) { return Scalar("SELECT COUNT(*) FROM " + desde).toInt(); }

    // A breakdown in memory with values of these properties (code, value, description, variable).
    static std::unique_ptr<TDesglose> EnMemoria(
        int codigo, const std::vector<std::tuple<std::string, std::string, std::string, bool>> &valores) {
        // The breakdown takes ownership of each value and its property through AddValor. It has no
        // article until it is added to an article's set or Articulo is assigned by hand.
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(codigo);
        for (const auto &[propiedad, valor, descripcion, variable] : valores) {
            auto v = std::make_unique<TValorPropiedad>();
            v->SetValor(valor);
            v->SetDescripcion(descripcion);
            auto p = std::make_unique<TPropiedad>();
            p->SetCodigo(propiedad);
            p->SetValoresVariables(variable);
            d->AddValor(std::move(v), std::move(p));
        }
        return d;
    }
};

// ---- Loading ---------------------------------------------------------------

TEST_F(DesgloseDbTest, AnArticleWithoutPropertiesLoadsNothing) {
    // The stored row must be ignored, since the article names no property. The empty breakdown
    // added next must go as well: loading clears the list even when it has nothing to read.
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}});
    ArticuloSuelto a = Articulo({});
    a->Desgloses->Add(std::make_unique<TDesglose>());
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 0);
    EXPECT_EQ(a->Desgloses->GetCount(), 0);
    TConjuntoDesgloses sinArticulo;
    EXPECT_EQ(sinArticulo.Cargar(*q_, false), 0);
}

TEST_F(DesgloseDbTest, EveryCombinationIsGeneratedWithTheFirstPropertyVaryingSlowest) {
    ArticuloSuelto a = Articulo({"TALLA", "COLOR"});
    a->SetFactor(2);
    a->SetFactorCompra(6);
    // Nothing is stored, so the whole result is generated: 2 sizes x 3 colours = 6, coded from 1.
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 6);
    EXPECT_TRUE(a->Modificado);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const std::vector<Valores> esperados = {{{"TALLA", "S"}, {"COLOR", "R"}}, {{"TALLA", "S"}, {"COLOR", "A"}},
                                            {{"TALLA", "S"}, {"COLOR", "V"}}, {{"TALLA", "M"}, {"COLOR", "R"}},
                                            {{"TALLA", "M"}, {"COLOR", "A"}}, {{"TALLA", "M"}, {"COLOR", "V"}}};
    for (int i = 0; i < 6; ++i) {
        const TDesglose &d = *a->Desgloses->GetItem(i);
        EXPECT_EQ(ValoresDe(d), esperados[static_cast<std::size_t>(i)]) << i;
        // A generated breakdown is new but not modified. The set's Actualizar writes only what is
        // marked modified, so untouched combinations are not stored by an update.
        EXPECT_TRUE(d.Generado);
        EXPECT_TRUE(d.Nuevo);
        EXPECT_FALSE(d.Modificado);
        EXPECT_EQ(d.Articulo, a.get());
        EXPECT_EQ(d.FACTOR, 2);
        EXPECT_EQ(d.FACTORCOMPRA, 6);
        EXPECT_EQ(d.GetValor(0)->Propiedad->NOMBRE, "Talla");
        // Each value points back to its breakdown, so the pointer must name the object held in the
        // list.
        EXPECT_EQ(d.GetValor(0)->Desglose, &d);
    }
    // Index 4 is the second combination of M. The text uses the descriptions, and the property
    // names come from the database, since the fixture set only codes.
    EXPECT_EQ(a->Desgloses->GetItem(4)->GetTextoValores(), "Talla: Mediana, Color: Azul");
    // The property set itself was reloaded with its values.
    EXPECT_EQ(a->Propiedades->GetItem(1)->GetNumValores(), 3);
}

TEST_F(DesgloseDbTest, AMissingCombinationTakesTheFirstFreeCodeAndItsPlace) {
    Guardado(1, {{"COLOR", "R"}}, {{"A01", 5}});
    Guardado(3, {{"COLOR", "V"}});
    ArticuloSuelto a = Articulo({"COLOR"});
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 3);  // two rows read, one combination added
    EXPECT_TRUE(a->Modificado);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2, 3}));
    const TDesglose &nuevo = *a->Desgloses->GetItem(1);
    EXPECT_EQ(ValoresDe(nuevo), (Valores{{"COLOR", "A"}}));
    EXPECT_TRUE(nuevo.Nuevo);
    EXPECT_TRUE(nuevo.Generado);
    EXPECT_EQ(nuevo.GetValor(0)->Propiedad->NOMBRE, "Color");
    EXPECT_FALSE(a->Desgloses->GetItem(0)->Nuevo);
    // Breakdown 3 keeps its stored tariff (code 3 gives 30), so inserting the generated one before
    // it moved the row without changing it.
    EXPECT_EQ(a->Desgloses->GetItem(2)->TARIFA1, 30);
}

TEST_F(DesgloseDbTest, MissingCombinationsFillGapsThenFollowTheLast) {
    // Properties in code order, as the article reads them; values load in that order too.
    Guardado(2, {{"COLOR", "A"}, {"TALLA", "M"}});
    // The combinations run R-S, R-M, A-S, A-M, V-S, V-M. With A-M stored as 2 and R-S as 5, the
    // four missing ones take the free codes in turn: R-M 1, A-S 3, V-S 4 and V-M 6.
    Guardado(5, {{"COLOR", "R"}, {"TALLA", "S"}});
    ArticuloSuelto a = Articulo({"COLOR", "TALLA"});
    // The result counts rows read, not breakdowns: two stored breakdowns with two values each give
    // 4, and the four added combinations bring it to 8.
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 2 * 2 + 4);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Added in combination order under codes 1, 3, 4, 6.
    const std::vector<Valores> esperados = {{{"COLOR", "R"}, {"TALLA", "M"}}, {{"COLOR", "A"}, {"TALLA", "M"}},
                                            {{"COLOR", "A"}, {"TALLA", "S"}}, {{"COLOR", "V"}, {"TALLA", "S"}},
                                            {{"COLOR", "R"}, {"TALLA", "S"}}, {{"COLOR", "V"}, {"TALLA", "M"}}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ValoresDe(*a->Desgloses->GetItem(i)), esperados[static_cast<std::size_t>(i)]) << i;
    EXPECT_FALSE(a->Desgloses->GetItem(1)->Nuevo);
    EXPECT_TRUE(a->Desgloses->GetItem(2)->Nuevo);
}

TEST_F(DesgloseDbTest, APropertyWithVariableValuesGeneratesNothing) {
    ArticuloSuelto a = Articulo({"TALLA", "LARGO"});
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 0);
    EXPECT_EQ(a->Desgloses->GetCount(), 0);
    // The load leaves the set's flag false when a property has variable values, while the direct
    // call below sets it although it adds nothing. The flag tells that generation ran, not that it
    // produced something.
    EXPECT_TRUE(a->Desgloses->Generado == false);
    EXPECT_EQ(a->Desgloses->GenerarCombinaciones(), 0);
    EXPECT_TRUE(a->Desgloses->Generado);
}

TEST_F(DesgloseDbTest, StockInTwoWarehousesGivesOneValuePerPropertyAndTwoRows) {
    // The warehouses are stored in reverse, so finding A01 first below shows that the load orders
    // them by code.
    Guardado(1, {{"TALLA", "S"}, {"COLOR", "R"}}, {{"B02", 7}, {"A01", 5}});
    Exec("UPDATE DESGLOSE SET MARGENT2 = 12, VISIBLE = 0, FECHACAD = '2026-03-04' WHERE DESGLOSE_ = 1");
    ArticuloSuelto a = Articulo({"TALLA", "COLOR"});
    EXPECT_EQ(a->Desgloses->Cargar(*q_, true), 4);  // 2 values x 2 warehouses
    // The second argument, true, asks for a plain load, which generates no combinations: one
    // breakdown results although the properties allow six. Its four joined rows have to be grouped
    // without repeating values or stocks.
    ASSERT_EQ(a->Desgloses->GetCount(), 1);
    const TDesglose &d = *a->Desgloses->GetItem(0);
    EXPECT_EQ(ValoresDe(d), (Valores{{"COLOR", "R"}, {"TALLA", "S"}}));  // by property code
    EXPECT_EQ(d.GetValor(1)->DESCRIPCION, "Pequeña");
    ASSERT_EQ(d.Stocks.size(), 2u);
    EXPECT_EQ(d.Stocks[0]->Almacen->GetCodigo(), "A01");
    EXPECT_EQ(d.Stocks[0]->STOCK, 5);
    EXPECT_EQ(d.Stocks[1]->Almacen->GetCodigo(), "B02");
    EXPECT_EQ(d.Stocks[1]->STOCK, 7);
    EXPECT_EQ(d.Stocks[1]->EXMAX, 9);
    EXPECT_EQ(d.Stocks[1]->Desglose, &d);
    // Margins the breakdown lacks are the article's.
    EXPECT_EQ(d.MARGENT[0], 30);
    EXPECT_EQ(d.MARGENT[1], 12);
    EXPECT_EQ(d.MARGENCOMTS[2], 4);
    EXPECT_EQ(d.TARIFA1, 10);
    EXPECT_FALSE(d.VISIBLE);
    EXPECT_EQ(d.FECHACAD, db::DateTime::fromParts(2026, 3, 4));
    EXPECT_TRUE(d.Cargado);
    EXPECT_FALSE(d.Nuevo);
}

TEST_F(DesgloseDbTest, BreakdownsWithoutStockRowsOrValues) {
    Guardado(1, {{"TALLA", "S"}});
    Guardado(2, {{"TALLA", "M"}}, {{"A01", 1}});
    Guardado(3, {});  // no values: neither branch returns it
    ArticuloSuelto a = Articulo({"TALLA"});
    // One row for each of the first two breakdowns. Breakdown 1 has no stock row and still counts,
    // so a missing warehouse must not drop it from the load.
    EXPECT_EQ(a->Desgloses->Cargar(*q_, true), 2);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a->Desgloses->GetItem(0)->Stocks.empty());
    EXPECT_EQ(a->Desgloses->GetItem(0)->GetNumValores(), 1);
    EXPECT_EQ(a->Desgloses->GetItem(1)->Stocks.size(), 1u);
    EXPECT_FALSE(a->Modificado);
}

TEST_F(DesgloseDbTest, DynamicPropertiesReplaceTheFactors) {
    Exec("UPDATE PROPIEDAD SET VALORESDINAMICOS = 1 WHERE PROPIEDAD_ = 'TALLA'");
    Guardado(1, {{"TALLA", "S"}});
    ArticuloSuelto a = Articulo({"TALLA"});
    // The fixture gives properties only a code, so the flag is set on the one in memory as well as
    // in the table.
    a->Propiedades->GetItem(0)->VALORESDINAMICOS = true;
    a->SetFactor(4);
    a->SetFactorCompra(8);
    a->Desgloses->Cargar(*q_, true);
    ASSERT_EQ(a->Desgloses->GetCount(), 1);
    // The stored FACTOR is 1; with a dynamic property the article's 4 takes its place.
    EXPECT_EQ(a->Desgloses->GetItem(0)->FACTOR, 4);
    EXPECT_EQ(a->Desgloses->GetItem(0)->FACTORCOMPRA, 8);
}

TEST_F(DesgloseDbTest, BarCodesAttachByPositionAndOnlyWhenNotPlain) {
    Guardado(1, {{"TALLA", "S"}});
    Guardado(2, {});               // stored without values: not loaded
    Guardado(3, {{"TALLA", "M"}});  // the list's second breakdown
    Guardado(9, {});
    // On loading, DESGLOSE_ is read as a position counted from 1, so the code goes to the item at
    // index DESGLOSE_ - 1. Position and breakdown code agree only while the codes run 1, 2, 3
    // without gaps, which is why the gap at 2 matters here.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('111', 'EAN13', 'A1', 1)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('222', 'EAN13', 'A1', 2)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('999', 'EAN13', 'A1', 9)");
    // A 0 marks a bar code of the article itself, so it must not reach a breakdown.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('000', 'EAN13', 'A1', 0)");
    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, true);
    ASSERT_EQ(a->Desgloses->GetCount(), 2);
    // A plain load leaves the bar codes out; the next call, with false, reads them.
    EXPECT_TRUE(a->Desgloses->GetItem(0)->CodigosBarras.empty());

    // Both sizes are stored, so no combination is added and the list keeps the gap between 1 and
    // 3.
    EXPECT_EQ(a->Desgloses->Cargar(*q_, false), 2);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 3}));
    const TDesglose &primero = *a->Desgloses->GetItem(0);
    ASSERT_EQ(primero.CodigosBarras.size(), 1u);
    EXPECT_EQ(primero.CodigosBarras[0]->CODIGO_, "111");
    EXPECT_EQ(primero.CodigosBarras[0]->TIPO, "EAN13");
    EXPECT_EQ(primero.CodigosBarras[0]->Desglose, &primero);
    EXPECT_EQ(primero.CodigosBarras[0]->Articulo, a.get());
    // DESGLOSE_ 2 is the second position, which holds breakdown 3; 9 lies beyond the list.
    const TDesglose &segundo = *a->Desgloses->GetItem(1);
    ASSERT_EQ(segundo.CodigosBarras.size(), 1u);
    EXPECT_EQ(segundo.CodigosBarras[0]->CODIGO_, "222");
    EXPECT_EQ(a->Desgloses->CargarCodigosBarras(*q_), 4);  // one row per DESGLOSE row: 1, 2, 3 (none), 9
}

TEST_F(DesgloseDbTest, PlainLoadsStillSortByCode) {
    // Stored in reverse order, so the order found below cannot come from the order of insertion.
    Guardado(2, {{"TALLA", "M"}});
    Guardado(1, {{"TALLA", "S"}});
    ArticuloSuelto a = Articulo({"TALLA"});
    EXPECT_EQ(a->Desgloses->Cargar(*q_, true), 2);
    EXPECT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2}));
    EXPECT_FALSE(a->Modificado);
}

// ---- Saving ----------------------------------------------------------------

TEST_F(DesgloseDbTest, SaveThenReloadWithValuesStockAndBarCodes) {
    ArticuloSuelto a = Articulo({"COLOR", "TALLA"});
    a->Desgloses->Cargar(*q_, false);
    // The combinations run R-S, R-M, A-S, A-M, so index 3 holds code 4.
    TDesglose &d = *a->Desgloses->GetItem(3);  // Azul, M
    d.TARIFA1 = 15;
    d.TARIFA2S = 18.15;
    d.MARGENT = {1, 2, 3};
    d.MARGENCOMTS = {4, 5, 6};
    d.IMAGEN = "/img/s-azul.png";
    d.PRECIOCOSTE = 6;
    d.SetDtoCompra(2);
    d.SetCosteBruto(7);
    auto st = std::make_unique<TStock>();
    st->Almacen->SetCodigo("A01");
    st->SetStock(4);
    st->SetExMin(1);
    st->SetExMax(10);
    // An entry date that is already set is stored as it is, with its time; StockRows shows that an
    // unset one becomes the current time.
    st->DESGFECHAALTA = db::DateTime::fromParts(2025, 5, 6, 7, 8, 9);
    d.AddStock(std::move(st));
    auto cb = std::make_unique<TCodigoBarras>();
    // The apostrophe checks that the code reaches the database intact.
    cb->SetCodigo("84'01");
    cb->SetTipo("EAN13");
    d.AddCodigoBarras(std::move(cb));
    Exec("DELETE FROM VALOR_PROP WHERE PROPIEDAD_ = 'COLOR' AND VALOR = 'A'");  // a value no longer listed

    // Returns 1 for the breakdown alone, though its value, stock and bar code rows are written in
    // the same call. The missing VALOR_PROP row for A is put back too, as the count below shows.
    EXPECT_EQ(d.Insertar(*s_), 1);
    // Inserting also clears Cargado, whereas Actualizar leaves a loaded breakdown loaded.
    EXPECT_FALSE(d.Nuevo || d.Modificado || d.Cargado);
    EXPECT_EQ(Contar("VALOR_PROP WHERE PROPIEDAD_ = 'COLOR' AND VALOR = 'A'"), 1);
    EXPECT_EQ(Contar("DESG_PROP_VAL WHERE ARTICULO_ = 'A1' AND DESGLOSE_ = 4"), 2);
    // A date that was not set is stored as NULL.
    EXPECT_TRUE(Scalar("SELECT FECHACAD FROM DESGLOSE WHERE DESGLOSE_ = 4").isNull());
    EXPECT_EQ(Stock("DESGFECHAALTA", 4, "A01").toDateTime(), db::DateTime::fromParts(2025, 5, 6, 7, 8, 9));
    EXPECT_EQ(Scalar("SELECT DESGLOSE_ FROM CODIGOBARRAS WHERE CODIGO_ = '84''01'").toInt(), 4);

    // A second article is loaded so that what is checked comes from the tables and not from
    // memory. Only code 4 was inserted; the other five combinations are generated again.
    ArticuloSuelto b = Articulo({"COLOR", "TALLA"});
    b->Desgloses->Cargar(*q_, false);
    ASSERT_EQ(b->Desgloses->GetCount(), 6);
    const TDesglose &r = *b->Desgloses->GetItem(3);
    EXPECT_FALSE(r.Nuevo);
    EXPECT_EQ(ValoresDe(r), (Valores{{"COLOR", "A"}, {"TALLA", "M"}}));
    EXPECT_EQ(r.TARIFA1, 15);
    EXPECT_EQ(r.TARIFA2S, 18.15);
    EXPECT_EQ(r.MARGENT[2], 3);
    EXPECT_EQ(r.MARGENCOMTS[0], 4);
    EXPECT_EQ(r.IMAGEN, "/img/s-azul.png");
    EXPECT_EQ(r.PRECIOCOSTE, 6);
    EXPECT_EQ(r.DTO_COMPRA, 2);
    EXPECT_EQ(r.COSTE_BRUTO, 7);
    EXPECT_TRUE(r.VISIBLE);
    ASSERT_EQ(r.Stocks.size(), 1u);
    EXPECT_EQ(r.Stocks[0]->STOCK, 4);
    EXPECT_EQ(r.Stocks[0]->EXMAX, 10);
    ASSERT_EQ(r.CodigosBarras.size(), 1u);
    EXPECT_EQ(r.CodigosBarras[0]->CODIGO_, "84'01");
    EXPECT_TRUE(b->Desgloses->GetItem(0)->Nuevo);  // still only generated
}

TEST_F(DesgloseDbTest, AnUpdateRewritesLimitsAndBarCodesButNeverTheStock) {
    // The apostrophes in B'2 and 1'1 check that the codes to keep and to delete are passed
    // properly to the statements.
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}, {"B'2", 6}});
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('1''1', 'EAN13', 'A1', 1)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('222', 'EAN13', 'A1', 1)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('333', 'EAN13', 'A1', 0)");
    // A row of another article with the same warehouse and breakdown code. It must survive, so the
    // deletion has to filter by article as well.
    Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'A2', 1, 3)");
    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, false);
    TDesglose &d = *a->Desgloses->GetItem(0);
    ASSERT_EQ(d.Stocks.size(), 2u);
    ASSERT_EQ(d.CodigosBarras.size(), 2u);
    // Keep A01 with new limits and a stock the update must not write, drop B'2, add C03.
    d.Stocks[0]->SetStock(100);
    d.Stocks[0]->SetExMin(2);
    d.Stocks[0]->SetExMax(20);
    // Taking a row out of the list is how its deletion is asked for: the update removes stored
    // rows whose code is no longer listed. B'2 is at index 1 because the warehouses load in code
    // order.
    d.Stocks.erase(d.Stocks.begin() + 1);
    auto nuevo = std::make_unique<TStock>();
    nuevo->Almacen->SetCodigo("C03");
    nuevo->SetStock(8);
    d.AddStock(std::move(nuevo));
    // Keep 1'1, drop 222, add 4'4.
    d.CodigosBarras.erase(d.CodigosBarras.begin() + 1);
    auto cb = std::make_unique<TCodigoBarras>();
    cb->SetCodigo("4'4");
    d.AddCodigoBarras(std::move(cb));
    d.TARIFA3 = 33;
    d.FECHACAD = db::DateTime::fromParts(2027, 1, 2, 15, 0);

    EXPECT_EQ(d.Actualizar(*s_), 1);
    EXPECT_TRUE(d.Cargado);
    // The row keeps its 5 and not the 100 set in memory, so an edit cannot undo stock movements
    // made since the load. Stock of an existing row changes through DescontarStock.
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 5);
    EXPECT_EQ(Stock("EXMAX", 1, "A01").toDouble(), 20);
    EXPECT_TRUE(Stock("STOCK", 1, "B'2").isNull());
    // A row that did not exist yet is inserted, and only then is its stock taken from memory.
    EXPECT_EQ(Stock("STOCK", 1, "C03").toDouble(), 8);
    EXPECT_EQ(Contar("DESG_ALMACEN WHERE ARTICULO_ = 'A2'"), 1);
    EXPECT_EQ(Contar("CODIGOBARRAS WHERE DESGLOSE_ = 1 AND CODIGO_ IN ('1''1', '4''4')"), 2);
    EXPECT_EQ(Contar("CODIGOBARRAS WHERE CODIGO_ = '222'"), 0);
    EXPECT_EQ(Contar("CODIGOBARRAS WHERE CODIGO_ = '333'"), 1);  // the article's own
    EXPECT_EQ(Scalar("SELECT TARIFA3 FROM DESGLOSE WHERE DESGLOSE_ = 1").toDouble(), 33);
    // The expiry keeps the day alone; the 15:00 given above is dropped.
    EXPECT_EQ(Scalar("SELECT FECHACAD FROM DESGLOSE WHERE DESGLOSE_ = 1").toDateTime(),
              db::DateTime::fromParts(2027, 1, 2));

    // Emptied lists delete every row of the breakdown.
    d.LimpiarStock();
    d.LimpiarCodigosBarras();
    d.Actualizar(*s_);
    EXPECT_EQ(Contar("DESG_ALMACEN WHERE ARTICULO_ = 'A1'"), 0);
    // The one left is 333, stored with breakdown 0, which belongs to the article and not to this
    // breakdown.
    EXPECT_EQ(Contar("CODIGOBARRAS WHERE ARTICULO_ = 'A1'"), 1);
    EXPECT_EQ(Contar("DESG_PROP_VAL WHERE ARTICULO_ = 'A1'"), 1);  // values are not rewritten
}

// A breakdown keeps no margins of its own (NULL: the article's, which the
// load reads in their place) and its stock rows no limits. A user changes
// its tariff and saves: its margins stay NULL, so the breakdown follows the
// article's margins when they change later, and the limits stay NULL. What
// the user changed (the tariff, one margin, one limit) is stored.
TEST_F(DesgloseDbTest, ABreakdownSavedKeepsFollowingTheArticlesMarginsAndItsUnsetLimits) {
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}, {"B02", 6}});
    Guardado(2, {{"TALLA", "M"}}, {{"A01", 7}});
    // Guardado writes limits 1 and 9, so they are cleared here to obtain rows without limits.
    Exec("UPDATE DESG_ALMACEN SET EXMIN = NULL, EXMAX = NULL");
    // Joins the twelve margin columns with | and spells out NULL, so a stored 0 or a copied 30
    // cannot pass for an unset margin.
    const auto margenes = [&](int desglose) {
        return testsupport::Filas(*tr_, "SELECT MARGENT1, MARGENT2, MARGENT3, MARGENT1S, MARGENT2S, MARGENT3S, "
                                        "MARGENCOMT1, MARGENCOMT2, MARGENCOMT3, MARGENCOMT1S, MARGENCOMT2S, "
                                        "MARGENCOMT3S FROM DESGLOSE WHERE ARTICULO_ = 'A1' AND DESGLOSE_ = " +
                                            std::to_string(desglose))
            .at(0);
    };
    const auto limites = [&](int desglose, const std::string &almacen) {
        return testsupport::Filas(*tr_, "SELECT EXMIN, EXMAX FROM DESG_ALMACEN WHERE ARTICULO_ = 'A1' AND "
                                        "DESGLOSE_ = " + std::to_string(desglose) + " AND ALMACEN_ = " + Sql(almacen))
            .at(0);
    };
    const std::string nulos = "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
    ASSERT_EQ(margenes(1), nulos);

    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, true);
    ASSERT_EQ(a->Desgloses->GetCount(), 2);
    TDesglose &d = *a->Desgloses->GetItem(0);
    ASSERT_EQ(d.MARGENT[0], 30);  // the article's, read in place of the NULL
    d.TARIFA1 = 12.5;
    // Assigning TARIFA1 directly does not mark the breakdown, and without the mark the set's
    // Actualizar would skip it.
    d.SetModificado(true);
    EXPECT_EQ(a->Desgloses->Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE DESGLOSE_ = 1").toDouble(), 12.5);
    // In memory MARGENT[0] is 30, but that value was only read in place of a NULL. Writing it
    // would freeze the margin at 30, and the 35 set below would no longer reach the breakdown.
    EXPECT_EQ(margenes(1), nulos);
    EXPECT_EQ(limites(1, "A01"), "NULL|NULL");
    EXPECT_EQ(limites(1, "B02"), "NULL|NULL");

    // The article's margin changes: the breakdown reads the new one.
    Exec("UPDATE ARTICULO SET MARGENT1 = 35 WHERE ARTICULO_ = 'A1'");
    // A new article object is needed: the first one still holds the 30 it read before the change.
    ArticuloSuelto b = Articulo({"TALLA"});
    b->Desgloses->Cargar(*q_, true);
    EXPECT_EQ(b->Desgloses->GetItem(0)->MARGENT[0], 35);
    EXPECT_EQ(b->Desgloses->GetItem(0)->MARGENCOMTS[2], 4);

    // A margin and a limit the user sets are the breakdown's own from then on.
    TDesglose &e = *b->Desgloses->GetItem(1);
    // MARGENT[1] is the column MARGENT2, the second of the twelve, so it alone may change from
    // NULL.
    e.MARGENT[1] = 12;
    e.Stocks[0]->SetExMax(40);
    e.SetModificado(true);
    EXPECT_EQ(b->Desgloses->Actualizar(*s_), 1);
    EXPECT_EQ(margenes(2), "NULL|12|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL");
    EXPECT_EQ(limites(2, "A01"), "NULL|40");

    // The same for a stock row read on its own.
    TDesglose &f = *b->Desgloses->GetItem(0);
    // Reads the stock rows again, in warehouse order: index 0 is A01 and index 1 is B02.
    ASSERT_EQ(f.CargarStock(*q_), 2);
    f.Stocks[1]->SetExMin(2);
    // This row was not edited, yet saving it must leave both limits NULL and not turn them into 0.
    EXPECT_EQ(f.Stocks[0]->Actualizar(*s_), 1);
    EXPECT_EQ(f.Stocks[1]->Actualizar(*s_), 1);
    EXPECT_EQ(limites(1, "A01"), "NULL|NULL");
    EXPECT_EQ(limites(1, "B02"), "2|NULL");
}

TEST_F(DesgloseDbTest, ManyListedCodesAreBoundInListsTheEngineAccepts) {
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}});
    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, true);
    TDesglose &d = *a->Desgloses->GetItem(0);
    // X0 to X1599 are the codes to keep, too many to assume that they fit in one list of
    // parameters.
    for (int i = 0; i < 1600; ++i) {
        auto cb = std::make_unique<TCodigoBarras>();
        cb->SetCodigo("X" + std::to_string(i));
        d.AddCodigoBarras(std::move(cb));
    }
    // X1599 is the last code listed. If only the first part of the list were compared, or each
    // part deleted whatever it lacked, this row would be lost. Y is not listed and is the one row
    // deleted.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('X1599', 'A1', 1)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('Y', 'A1', 1)");
    EXPECT_EQ(d.EliminarCodigosBarrasSobrantes(*s_), 1);
    EXPECT_EQ(Contar("CODIGOBARRAS WHERE CODIGO_ = 'X1599'"), 1);
}

// The article decides which of the breakdown's two fees is stored. If its percentage is not 0, the
// breakdown's 7 is kept and the amount is stored as 0, even when the article has both. If only its
// amount is set, 0.45 is kept. With neither, both are stored as 0.
TEST_F(DesgloseDbTest, TheFeeFollowsTheArticle) {
    struct {
        double portasaArticulo, imptasaArticulo;
        double portasa, imptasa;
    } casos[] = {{5, 0.30, 7, 0}, {0, 0.30, 0, 0.45}, {0, 0, 0, 0}, {5, 0, 7, 0}};
    int codigo = 0;
    for (const auto &c : casos) {
        ArticuloSuelto a = Articulo({"TALLA"});
        a->SetPorTasa(c.portasaArticulo);
        a->SetImpTasa(c.imptasaArticulo);
        // Each case takes a new code because the rows of the earlier ones are still stored.
        auto d = EnMemoria(++codigo, {{"TALLA", "S", "Pequeña", false}});
        d->SetPorTasa(7);
        d->SetImpTasa(0.45);
        // Add takes ownership and returns a reference to the breakdown in the set. It must be in
        // the set before inserting, since the fee depends on its article.
        a->Desgloses->Add(std::move(d)).Insertar(*s_);
        const std::string donde = " FROM DESGLOSE WHERE DESGLOSE_ = " + std::to_string(codigo);
        EXPECT_EQ(Scalar("SELECT PORTASA" + donde).toDouble(), c.portasa) << codigo;
        EXPECT_EQ(Scalar("SELECT IMPTASA" + donde).toDouble(), c.imptasa) << codigo;
    }
}

TEST_F(DesgloseDbTest, AVariableBreakdownIsNeverStored) {
    ArticuloSuelto a = Articulo({"TALLA", "LARGO"});
    TDesglose &d = a->Desgloses->Add(EnMemoria(1, {{"TALLA", "S", "Pequeña", false}, {"LARGO", "2,5", "2,5", true}}));
    d.AddStock(std::make_unique<TStock>());
    d.SetModificado(true);
    EXPECT_FALSE(d.SinValoresVariables());
    // Returns 0 and writes nothing, stock row included, but still clears the flags, so a later
    // update does not try the breakdown again.
    EXPECT_EQ(d.Insertar(*s_), 0);
    EXPECT_FALSE(d.Nuevo || d.Modificado || d.Cargado);
    EXPECT_EQ(Contar("DESGLOSE"), 0);
    EXPECT_EQ(Contar("DESG_PROP_VAL"), 0);
    EXPECT_EQ(Contar("DESG_ALMACEN"), 0);
}

TEST_F(DesgloseDbTest, TheSetInsertsOnlyForAStoredArticleAndUpdatesWhatChanged) {
    ArticuloSuelto a = Articulo({"COLOR"});
    a->Desgloses->Cargar(*q_, false);
    // While the article is new its breakdowns are held back and stay pending; the same call stores
    // them once the flag is cleared.
    a->SetNuevo(true);
    EXPECT_EQ(a->Desgloses->Insertar(*s_), 0);
    EXPECT_EQ(Contar("DESGLOSE"), 0);
    a->SetNuevo(false);
    EXPECT_EQ(a->Desgloses->Insertar(*s_), 3);
    EXPECT_EQ(Contar("DESGLOSE WHERE ARTICULO_ = 'A1'"), 3);

    Exec("DELETE FROM DESGLOSE WHERE DESGLOSE_ = 3");
    // The value rows have to go too, so that nothing of breakdown 3 remains and it can be
    // generated again.
    Exec("DELETE FROM DESG_PROP_VAL WHERE DESGLOSE_ = 3");
    a->Desgloses->Cargar(*q_, false);  // 3 comes back generated, new
    TDesglose &generado = *a->Desgloses->GetItem(2);
    ASSERT_TRUE(generado.Nuevo);
    EXPECT_EQ(a->Desgloses->Actualizar(*s_), 0);  // nothing marked modified
    generado.SetModificado(true);
    generado.TARIFA1 = 3.5;
    a->Desgloses->GetItem(0)->SetModificado(true);
    a->Desgloses->GetItem(0)->TARIFA1 = 1.5;
    a->Desgloses->GetItem(1)->TARIFA1 = 99;  // not marked: not written
    // Two are marked: the generated one is new and gets inserted, and breakdown 1 is updated. The
    // tariff of 99 on breakdown 2 stays in memory only.
    EXPECT_EQ(a->Desgloses->Actualizar(*s_), 2);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE DESGLOSE_ = 1").toDouble(), 1.5);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE DESGLOSE_ = 2").toDouble(), 0);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE DESGLOSE_ = 3").toDouble(), 3.5);
    EXPECT_EQ(a->Desgloses->GetItem(2)->ActualizarTarifas(*s_), 1);
    EXPECT_TRUE(a->Desgloses->GetItem(2)->Existe(*q_));
    // A breakdown without an article has no complete key, so nothing is deleted and the result is
    // false.
    EXPECT_FALSE(EnMemoria(7, {})->Eliminar(*s_));
}

// ---- Stock -----------------------------------------------------------------

TEST_F(DesgloseDbTest, StockRows) {
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}});
    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, true);
    TDesglose &d = *a->Desgloses->GetItem(0);
    TStock &fila = *d.Stocks[0];
    // The quantity is subtracted, so 5 - 2 = 3, and a negative one adds: 3 - (-4) = 7.
    EXPECT_EQ(fila.DescontarStock(*s_, 2), 1);
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 3);
    EXPECT_EQ(fila.DescontarStock(*s_, -4), 1);
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 7);
    // Changes the table behind the object, whose stock is then set to 1. The 9 found after
    // Actualizar shows that it writes the limits and leaves the stock alone.
    Exec("UPDATE DESG_ALMACEN SET STOCK = 9");
    fila.SetStock(1);
    fila.SetExMin(3);
    EXPECT_EQ(fila.Actualizar(*s_), 1);
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 9);
    EXPECT_EQ(Stock("EXMIN", 1, "A01").toDouble(), 3);

    // One second earlier, so that a fraction of a second lost in storing the date cannot make the
    // comparison fail.
    const db::DateTime antes = db::DateTime::now().addSeconds(-1);
    TStock nueva;
    nueva.Almacen->SetCodigo("B02");
    EXPECT_EQ(nueva.Insertar(*s_), 0);  // no breakdown
    nueva.Desglose = &d;
    EXPECT_EQ(nueva.Insertar(*s_), 1);
    EXPECT_GE(Stock("DESGFECHAALTA", 1, "B02").toDateTime(), antes);

    TStock copia;
    // The warehouse is copied into an object of its own, while the breakdown pointer is shared
    // with the source.
    copia.Assign(fila);
    EXPECT_NE(copia.Almacen.get(), fila.Almacen.get());
    EXPECT_EQ(copia.Almacen->GetCodigo(), "A01");
    EXPECT_EQ(copia.Desglose, &d);
    EXPECT_EQ(copia.EXMIN, 3);

    EXPECT_EQ(d.CargarStock(*q_), 2);
    ASSERT_EQ(d.Stocks.size(), 2u);
    EXPECT_EQ(d.Stocks[1]->Desglose, &d);
    TAlmacen b02;
    b02.SetCodigo("B02");
    // The search goes by warehouse code, not by object: b02 is a separate object and still finds
    // index 1. A code not listed gives -1.
    EXPECT_EQ(d.IndiceAlmacen(b02), 1);
    EXPECT_TRUE(d.ExisteEnAlmacen(*q_, b02));
    b02.SetCodigo("Z99");
    EXPECT_EQ(d.IndiceAlmacen(b02), -1);
    EXPECT_FALSE(d.ExisteEnAlmacen(*q_, b02));
}

TEST_F(DesgloseDbTest, AFixedBreakdownMovesItsOwnRow) {
    Guardado(1, {{"TALLA", "S"}}, {{"A01", 5}});
    // The article's own stock in the same warehouse is there to show that a fixed breakdown leaves
    // it untouched.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A1', 'A01', 50)");
    ArticuloSuelto a = Articulo({"TALLA"});
    a->Desgloses->Cargar(*q_, true);
    TDesglose &d = *a->Desgloses->GetItem(0);
    TAlmacen almacen;
    almacen.SetCodigo("A01");
    EXPECT_TRUE(d.DescontarStock(*s_, almacen, 2));
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 3);
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN").toDouble(), 50);
    almacen.SetCodigo("B02");
    // There is no row for B02, so nothing can be moved and the result is false; no row is created.
    EXPECT_FALSE(d.DescontarStock(*s_, almacen, 2));
    a->SetAfectaStock(false);
    almacen.SetCodigo("A01");
    // When the article does not affect stock the call succeeds without moving anything, so true
    // does not prove that a row changed.
    EXPECT_TRUE(d.DescontarStock(*s_, almacen, 2));
    EXPECT_EQ(Stock("STOCK", 1, "A01").toDouble(), 3);
}

TEST_F(DesgloseDbTest, AVariableBreakdownMovesTheArticlesStockThroughTheFormula) {
    TFormatSettings formato;
    formato.DecimalSeparator = ',';
    ScopedFormatSettings escala(formato);
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A1', 'A01', 50)");
    ArticuloSuelto a = Articulo({"TALLA", "LARGO"});
    // The formula reads the descriptions, not the value codes: the first value is p1 = 0,5 and the
    // second p2 = 3, so P1*p2 gives 1.5.
    TDesglose &d = a->Desgloses->Add(EnMemoria(1, {{"TALLA", "S", "0,5", false}, {"LARGO", "3", "3", true}}));
    EXPECT_EQ(d.CalcularFormulaStock(), 1.0);  // no formula
    a->FORMULASTOCK = "P1*p2";
    EXPECT_EQ(d.CalcularFormulaStock(), 1.5);
    TAlmacen almacen;
    almacen.SetCodigo("A01");
    EXPECT_TRUE(d.DescontarStock(*s_, almacen, 2));
    // Two units at 1.5 each take 3 from the article's stock: 50 - 3 = 47.
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN").toDouble(), 47);
    // The caller's warehouse must not be left tied to the article, neither after a movement nor
    // after the failed one below.
    EXPECT_EQ(almacen.Articulo, nullptr);
    almacen.SetCodigo("B02");
    EXPECT_FALSE(d.DescontarStock(*s_, almacen, 2));
    EXPECT_EQ(almacen.Articulo, nullptr);

    // Descriptions that are not numbers count 0, as do variables beyond the values.
    d.GetValor(0)->SetDescripcion("mucho");
    EXPECT_EQ(d.CalcularFormulaStock(), 0);
    a->FORMULASTOCK = "p2+1";
    // Here p2 is 3, so the result is 3 + 1. The breakdown with one value below has no p2; it
    // counts 0 and the result is 1.
    EXPECT_EQ(d.CalcularFormulaStock(), 4);
    EXPECT_TRUE(messages_.empty());
    auto corto = EnMemoria(2, {{"TALLA", "S", "2", false}});
    // This breakdown is in no set, so its article is assigned by hand; the formula is read from
    // there.
    corto->Articulo = a.get();
    EXPECT_EQ(corto->CalcularFormulaStock(), 1);

    // A formula that does not parse or gives no number moves nothing and reaches the caller.
    almacen.SetCodigo("A01");
    // p1* does not parse, p9 names a variable that does not exist, and p1/0 is valid but gives
    // infinity.
    for (const char *formula : {"p1*", "p1/0", "p9"}) {
        messages_.clear();
        a->FORMULASTOCK = formula;
        d.GetValor(0)->SetDescripcion("0,5");
        EXPECT_THROW(d.DescontarStock(*s_, almacen, 2), std::runtime_error) << formula;
        EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN").toDouble(), 47) << formula;
        // The evaluator reports the two formulas it refuses. It accepts p1/0 without a message, so
        // there the exception comes from checking the result.
        EXPECT_EQ(messages_.messages().size(), std::string(formula) == "p1/0" ? 0u : 1u) << formula;
    }
    // The refused formula p9 is still set, so the call would throw if the stock flag were tested
    // after evaluating it.
    a->SetAfectaStock(false);
    EXPECT_TRUE(d.DescontarStock(*s_, almacen, 2));  // nothing moves, the formula is not even read
}

// ---- Texts, copies, selection ----------------------------------------------

TEST_F(DesgloseDbTest, TextsNameTheArticlesPropertiesThenTheValuesOwn) {
    ArticuloSuelto a = Articulo({"TALLA", "COLOR"});
    // Only TALLA gets a name, so the same text shows a value with its property's name and COLOR
    // without one.
    a->Propiedades->GetItem(0)->SetNombre("Talla");
    auto d = EnMemoria(1, {{"TALLA", "S", "Pequeña", false}, {"COLOR", "R", "Rojo", false}, {"EXTRA", "X", "Ex", false}});
    d->GetValor(2)->Propiedad->SetNombre("Extra");
    // Without an article only the value's own property can supply a name, and here EXTRA alone has
    // one. With the article set, TALLA gains its name as well.
    EXPECT_EQ(d->GetTextoValores(), "Pequeña, Rojo, Extra: Ex");
    d->Articulo = a.get();
    EXPECT_EQ(d->GetTextoValores(), "Talla: Pequeña, Rojo, Extra: Ex");
    EXPECT_EQ(d->GetTextoDescripciones(), "Pequeña, Rojo, Ex");
    d->FECHACAD = db::DateTime::fromParts(2026, 3, 4, 10, 30);
    EXPECT_EQ(d->GetTextoValores(), "Talla: Pequeña, Rojo, Extra: Ex 04/03/2026");
    EXPECT_EQ(d->GetTextoDescripciones(), "Pequeña, Rojo, Ex 04/03/2026");
    auto vacio = EnMemoria(2, {});
    vacio->FECHACAD = d->FECHACAD;
    // The date is only a suffix to the values: with none, the text stays empty even though a date
    // is set.
    EXPECT_EQ(vacio->GetTextoValores(), "");
    EXPECT_EQ(vacio->GetTextoDescripciones(), "");
}

TEST_F(DesgloseDbTest, CopiesOfABreakdownAndOfASet) {
    ArticuloSuelto a = Articulo({"TALLA"});
    TDesglose &d = a->Desgloses->Add(EnMemoria(4, {{"TALLA", "S", "Pequeña", true}}));
    d.TARIFA3S = 3;
    d.MARGENCOMT = {1, 2, 3};
    d.IMAGEN = "x.png";
    d.Generado = d.Seleccionado = true;
    d.Cantidad = 2;
    d.SetImpTasa(0.5);
    d.SetPorTasa(4);
    d.SetDtoCompra(1);
    d.SetCosteBruto(9);
    d.PRECIOCOSTE = 8;
    d.FECHACAD = db::DateTime::fromParts(2026, 1, 1);
    d.VISIBLE = false;
    d.SetModificado(true);
    auto st = std::make_unique<TStock>();
    st->Almacen->SetCodigo("A01");
    st->SetExMax(5);
    d.AddStock(std::move(st));
    d.AddCodigoBarras(std::make_unique<TCodigoBarras>());

    TDesglose copia;
    // The copy starts with a bar code of its own, and the source has one too; if Assign appended
    // the source's, there would be two.
    copia.AddCodigoBarras(std::make_unique<TCodigoBarras>());
    copia.Assign(d);
    EXPECT_EQ(copia.DESGLOSE_, 4);
    EXPECT_EQ(copia.TARIFA3S, 3);
    EXPECT_EQ(copia.MARGENCOMT[2], 3);
    EXPECT_EQ(copia.IMAGEN, "x.png");
    EXPECT_TRUE(copia.Generado && copia.Seleccionado && copia.Modificado && copia.Nuevo);
    EXPECT_EQ(copia.Cantidad, 2);
    EXPECT_EQ(copia.IMPTASA, 0.5);
    EXPECT_EQ(copia.PORTASA, 4);
    EXPECT_EQ(copia.DTO_COMPRA, 1);
    EXPECT_EQ(copia.COSTE_BRUTO, 9);
    EXPECT_EQ(copia.PRECIOCOSTE, 8);
    EXPECT_EQ(copia.FECHACAD, d.FECHACAD);
    EXPECT_FALSE(copia.VISIBLE);
    EXPECT_EQ(copia.Articulo, a.get());
    ASSERT_EQ(copia.GetNumValores(), 1);
    EXPECT_EQ(copia.GetValor(0)->DESCRIPCION, "Pequeña");
    EXPECT_EQ(copia.GetValor(0)->Desglose, &copia);
    // Assigning a single breakdown copies its values without their properties, so the variable
    // flag is lost. Assigning a whole set, below, copies the properties too.
    EXPECT_EQ(copia.GetValor(0)->Propiedad, nullptr);
    EXPECT_TRUE(copia.SinValoresVariables());  // a value without property counts as fixed
    ASSERT_EQ(copia.Stocks.size(), 1u);
    EXPECT_EQ(copia.Stocks[0]->Desglose, &copia);
    EXPECT_NE(copia.Stocks[0]->Almacen.get(), d.Stocks[0]->Almacen.get());
    EXPECT_EQ(copia.Stocks[0]->EXMAX, 5);
    EXPECT_EQ(copia.CodigosBarras.size(), 1u);  // its own, not the other's

    TConjuntoDesgloses conjunto;
    // An earlier breakdown that Assign must discard, hence the count of 1 after it.
    conjunto.Add(std::make_unique<TDesglose>());
    conjunto.Assign(*a->Desgloses);
    EXPECT_EQ(conjunto.Articulo, a.get());
    ASSERT_EQ(conjunto.GetCount(), 1);
    const TDesglose &c = *conjunto.GetItem(0);
    ASSERT_NE(c.GetValor(0)->Propiedad, nullptr);
    // The property is a copy, so the new set does not depend on the lifetime of the source's
    // objects.
    EXPECT_NE(c.GetValor(0)->Propiedad, d.GetValor(0)->Propiedad);
    EXPECT_EQ(c.GetValor(0)->Propiedad->PROPIEDAD_, "TALLA");
    EXPECT_FALSE(c.SinValoresVariables());

    // Init is only a partial reset: bar codes, margins, date and flags return to their starting
    // state, while tariffs, values and stock rows stay.
    d.Init();
    EXPECT_TRUE(d.CodigosBarras.empty());
    EXPECT_EQ(d.MARGENCOMT[2], 0);
    EXPECT_EQ(d.FECHACAD.days(), 0);
    EXPECT_TRUE(d.VISIBLE);
    EXPECT_TRUE(d.Nuevo && !d.Modificado && !d.Cargado);
    EXPECT_EQ(d.TARIFA3S, 3);
    EXPECT_EQ(d.GetNumValores(), 1);
    EXPECT_EQ(d.Stocks.size(), 1u);
}

TEST_F(DesgloseDbTest, SelectionGivesTheArticleItsFactor) {
    ArticuloSuelto a = Articulo({"COLOR"});
    a->SetFactor(1.5);
    a->Desgloses->Cargar(*q_, false);
    a->Desgloses->GetItem(1)->SetFactor(6);
    a->Desgloses->GetItem(1)->Cantidad = 3;
    // With nothing selected the article's own factor applies; selecting a breakdown replaces it
    // with that breakdown's factor.
    EXPECT_EQ(a->GetFactorEfectivo(), 1.5);
    a->Desgloses->SeleccionarPorCodigo(2);
    // This is the breakdown's code, not its index in the list, and 0 means that nothing is
    // selected.
    EXPECT_EQ(a->Desgloses->GetIdSeleccionado(), 2);
    EXPECT_EQ(a->Desgloses->GetSeleccionado(), a->Desgloses->GetItem(1));
    EXPECT_EQ(a->GetFactorEfectivo(), 6);
    // The argument decides whether the quantities are cleared too: with false the 3 stays, with
    // true it returns to 0.
    a->Desgloses->ClearSeleccion(false);
    EXPECT_EQ(a->Desgloses->GetIdSeleccionado(), 0);
    EXPECT_EQ(a->Desgloses->GetItem(1)->Cantidad, 3);
    a->Desgloses->SeleccionarPorCodigo(2);
    a->Desgloses->ClearSeleccion(true);
    EXPECT_EQ(a->Desgloses->GetSeleccionado(), nullptr);
    EXPECT_EQ(a->Desgloses->GetItem(1)->Cantidad, 0);
    EXPECT_EQ(a->GetFactorEfectivo(), 1.5);
}

TEST_F(DesgloseDbTest, BuscarIgualStopsAtTheFirstBreakdownWithAnotherNumberOfValues) {
    TConjuntoDesgloses c;
    c.Add(EnMemoria(1, {{"TALLA", "S", "", false}}));
    c.Add(EnMemoria(2, {{"TALLA", "S", "", false}, {"COLOR", "R", "", false}}));
    c.Add(EnMemoria(3, {{"TALLA", "M", "", false}}));
    // Blanks around the property and the value are ignored in the comparison. The result is an
    // index in the list, so 0 is a match and -1 means none.
    EXPECT_EQ(c.BuscarIgual(EnMemoria(9, {{"TALLA ", " S", "", false}}).get()), 0);
    // Breakdown 3 would match, but the search meets breakdown 2 first, whose two values differ
    // from the one sought, and ends there. A set is therefore expected to hold breakdowns with
    // equal numbers of values.
    EXPECT_EQ(c.BuscarIgual(EnMemoria(9, {{"TALLA", "M", "", false}}).get()), -1);
    EXPECT_EQ(c.BuscarIgual(EnMemoria(9, {{"COLOR", "S", "", false}}).get()), -1);
    EXPECT_EQ(c.BuscarIgual(EnMemoria(9, {{"TALLA", "S", "", false}, {"COLOR", "R", "", false}}).get()), -1);
    EXPECT_EQ(c.BuscarIgual(nullptr), -1);
    TConjuntoDesgloses vacios;
    vacios.Add(EnMemoria(1, {}));
    // Two breakdowns without values do not count as equal.
    EXPECT_EQ(vacios.BuscarIgual(EnMemoria(2, {}).get()), -1);
}

// ---- The article ------------------------------------------------------------

TEST_F(DesgloseDbTest, TheArticleReadsItsBreakdowns) {
    // Here the article reads its own properties from ART_PROP, where the other tests add them by
    // hand.
    Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A1', 'COLOR')");
    Guardado(2, {{"COLOR", "A"}}, {{"A01", 5}});
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('222', 'EAN13', 'A1', 2)");
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    a->SetCodigo("A1");
    EXPECT_EQ(a->Consultar(*q_), 1);
    ASSERT_EQ(Codigos(*a->Desgloses), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(a->GetDesglose(0)->Nuevo);
    EXPECT_FALSE(a->GetDesglose(1)->Nuevo);
    EXPECT_EQ(a->GetDesglose(1)->Stocks.size(), 1u);
    // DESGLOSE_ 2 is the second position, and with the gaps filled that is breakdown 2 itself.
    EXPECT_EQ(a->GetDesglose(1)->CodigosBarras.size(), 1u);
    EXPECT_EQ(a->GetDesglose(1)->MARGENT[0], 30);
    EXPECT_FALSE(a->Modificado);  // the read ends unmodified, combinations added or not

    ArticuloSuelto plano = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    plano->SetCodigo("A1");
    EXPECT_EQ(plano->ConsultarDatos(*q_, true), 1);
    // The plain read generates no combinations and reads no bar codes, so only the stored
    // breakdown appears.
    EXPECT_EQ(Codigos(*plano->Desgloses), (std::vector<int>{2}));
    EXPECT_TRUE(plano->GetDesglose(0)->CodigosBarras.empty());
}

TEST_F(DesgloseDbTest, TheArticleSavesItsBreakdowns) {
    ArticuloSuelto nuevo = Articulo({"TALLA"}, "A9");
    // With the article marked as new, its Insertar leaves the breakdowns out, as the set does when
    // called directly.
    nuevo->SetNuevo(true);
    nuevo->Desgloses->Add(EnMemoria(1, {{"TALLA", "S", "", false}}));
    nuevo->Insertar(*s_);
    EXPECT_EQ(Contar("DESGLOSE WHERE ARTICULO_ = 'A9'"), 0);  // a new article's are not inserted

    // A stored article inserted under another code takes its breakdowns along.
    ArticuloSuelto copia = Articulo({"TALLA"}, "A8");
    copia->Desgloses->Add(EnMemoria(1, {{"TALLA", "S", "", false}}));
    copia->Insertar(*s_);
    EXPECT_EQ(Contar("DESG_PROP_VAL WHERE ARTICULO_ = 'A8' AND DESGLOSE_ = 1"), 1);

    // The full update writes what is marked, and its errors reach the caller.
    copia->GetDesglose(0)->SetModificado(true);
    copia->GetDesglose(0)->TARIFA2 = 4;
    copia->Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT TARIFA2 FROM DESGLOSE WHERE ARTICULO_ = 'A8'").toDouble(), 4);
    copia->Desgloses->Add(EnMemoria(1, {{"TALLA", "M", "", false}})).SetModificado(true);  // code already stored
    // The added breakdown is new and marked, so the update tries to insert it under code 1, which
    // A8 already holds; the engine's refusal must not be swallowed on the way up.
    EXPECT_THROW(copia->Actualizar(*s_), db::Error);
}

}  // namespace
