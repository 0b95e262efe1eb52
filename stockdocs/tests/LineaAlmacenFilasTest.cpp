// The stock line's row and its satellites on the real engine: the row of each
// side, the served state, the breakdown's property values, intrastat, the
// e-invoice extension, pictures, the error box and the cascades.
#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/LineaAlmacen.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both pictures hold zero bytes in the middle, so a write or read that stopped at the first zero
// would fail the comparison with the stored blob.
const db::Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 1, 2, 3};
const db::Bytes kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 0xFF, 0xD9};

// A sales delivery note 10/3/77 and a purchase delivery note 10/4/88 with a
// line each, whose article has its unit, VAT types, family, subfamily and
// supplier codes.
class LineaAlmacenFilasTest : public MasterDbTest<> {
protected:
    // The base set-up runs first. Series and number are then given to the two documents, and the
    // lines take their row keys from them. The type is not set here: the 10 that the tests expect
    // in TIPO_ comes from the document objects themselves.
    void SetUp() override {
        MasterDbTest::SetUp();
        venta_.Serie->SetSerie(3);
        venta_.SetNumero(77);
        compra_.Serie->SetSerie(4);
        compra_.SetNumero(88);
    }

    // Builds a line in memory and writes nothing. It points at the fixture's own document of the
    // chosen side, so two lines of one side differ in key by numLin alone, and a test that stores
    // a second one has to pass another number.
    std::unique_ptr<TLineaAlmacen> Linea(bool compra, int numLin = 0) {
        auto l = std::make_unique<TLineaAlmacen>();
        if (compra)
            l->DocumentoCompra = &compra_;
        else
            l->DocumentoVenta = &venta_;
        l->SetNumLinArt(numLin);
        TArticulo &a = l->Articulo;
        a.SetCodigo("ART1");
        a.Magnitud->SetCodigo("KG");
        // The sales and purchase VAT codes differ, 2 and 5, as do the factors below, 6 and 12. A
        // row that took the value of the wrong side therefore shows it.
        a.Iva->SetCodigo(2);
        a.IvaCompra->SetCodigo(5);
        a.SubFamilia->SetCodigo("SUB");
        a.Familia->SetCodigo("FAM");
        a.Proveedor->SetCodigo("PROV");
        a.SetFactor(6);
        a.SetFactorCompra(12);
        l->Almacen->SetCodigo("A1");
        return l;
    }

    // Selects a breakdown of the article with one value per (property, value,
    // description); a property marked variable makes it one of variable values.
    struct Valor {
        std::string propiedad, valor, descripcion;
        bool variable = false;
    };
    // The article's list owns the breakdown, and the returned reference points into it. The
    // breakdown points back at the line's article, so the line must outlive it. The helper marks
    // the new breakdown selected but does not deselect an earlier one, which the caller has to do
    // first. It also leaves the new mark as it is, so tests about something else clear it with
    // SetNuevo(false).
    TDesglose &Desglose(TLineaAlmacen &l, int codigo, const std::vector<Valor> &valores) {
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(codigo);
        // These factors, 3 and 24, differ from the article's 6 and 12, so a stored factor tells
        // whether it came from the breakdown or from the article.
        d->SetFactor(3);
        d->SetFactorCompra(24);
        d->Seleccionado = true;
        d->Articulo = &l.Articulo;
        for (const Valor &v : valores) {
            auto p = std::make_unique<TPropiedad>();
            p->SetCodigo(v.propiedad);
            p->SetValoresVariables(v.variable);
            auto valor = std::make_unique<TValorPropiedad>();
            valor->SetValor(v.valor);
            valor->SetDescripcion(v.descripcion);
            d->AddValor(std::move(valor), std::move(p));
        }
        return l.Articulo.Desgloses->Add(std::move(d));
    }

    // The line's row of its side, open on the test's query.
    db::Query &Fila(const TLineaAlmacen &l) {
        // The result is the fixture's shared query, closed and reopened on each call. A reference
        // kept from an earlier call then shows the new row, and a Consultar on the same query
        // replaces it too, so read the fields before either.
        const TDocumento &doc = *l.GetDocumento();
        q_->close();
        q_->sql().clear();
        q_->sql().add(std::string("SELECT * FROM ") + (l.EsCompra() ? "LINEAENTRADA" : "LINEASALIDA") +
                      " WHERE TIPO_=" + std::to_string(doc.GetTipo()) + " AND SERIE_=" +
                      std::to_string(doc.Serie->SERIE_) + " AND NUMERO_=" + std::to_string(doc.GetNumero()) +
                      " AND NUM_LIN=" + std::to_string(l.NUM_LIN_ART));
        q_->open();
        return *q_;
    }

    // With an empty condition it counts the whole table, which works as long as the test has no
    // other rows there.
    int Contar(const std::string &tabla, const std::string &donde = "") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + (donde.empty() ? "" : " WHERE " + donde)).toInt();
    }

    // Lines hold plain pointers to these two documents. As fixture members they outlive the lines,
    // which are locals of the test bodies.
    TAlbaranVenta venta_;
    TAlbaranCompra compra_;
};

// Every member that has a column, set to a value of its own.
void Rellenar(TLineaAlmacen &l) {
    l.SetComentario("para la cocina");
    l.SetConcepto("Harina de fuerza");
    l.SetCantidad(10);
    l.SetCantServida(4);
    l.SetCantPedida(9);
    l.SetPrecio(2.5);
    l.SetDto(10);
    l.SetImpDto(2.5);
    l.SetCuantiaDto(4.75);
    l.SetDto2(1);
    l.SetImpDto2(0.25);
    l.SetDto3(2);
    l.SetImpDto3(0.5);
    l.SetDto4(3);
    l.SetImpDto4(0.75);
    l.Articulo.SetPrecioCoste(1.25);
    // The amounts fit together: 10 x 2.5 - 4.75 gives the base 20.25, 21% of it is 4.2525 and 5.2%
    // is 1.053. The total of 25.5 is not their exact sum, 25.5555, so finding 25.5 in the row
    // shows that the write stores the total it was given.
    l.SetBase(20.25);
    l.SetIva(21);
    l.SetCuantiaIva(4.2525);
    // Setter and column names cross here: SetPorRecargo ends up in RECARGO and SetRecargo in
    // IMPORTERECARGO. In the same way SetCuantiaDto fills IMPORTEDTO and SetCuantiaIva fills
    // IMPORTEIVA.
    l.SetPorRecargo(5.2);
    l.SetRecargo(1.053);
    l.SetImporteTotal(25.5);
    // The insert derives this state again from the quantities. 4 served of 10 gives 2, so the
    // value set here agrees with what the row will hold.
    l.SetServido(2);
    l.SetPedido(1);
    l.SetComprado(2);
    l.SetPorRetencion(15);
    l.SetImpRetencion(3.04);
    l.SetImporteTasas(0.6);
    l.SetCajas(7);
    l.SetIvaTasas(10);
    l.SetImpIvaTasas(0.06);
    l.SetRecargoTasas(1.4);
    l.SetImpRecargoTasas(0.0084);
    l.SetDescripcionTasa("Ecotasa");
    l.SetPorcentajeTasa(3);
    l.SetImporteTasa(0.2);
    l.SetRetoTipoPer("E1");
    l.SetBultosLin(3);
    l.SetPorComision(4);
    l.SetPuntosCanjeados(12);
    l.SetTarifa("T2");
    l.SetCodBarras("8412345678905");
    // The labour mark has to be on for the seller below to reach VENDEDOR_; without it the column
    // is written as null.
    l.SetEsManoObra(true);
    l.SetVendedorManoObra("V7");
    l.Tasa = std::make_unique<TTasa>();
    l.Tasa->SetCodigo(31);
    l.Oferta = std::make_unique<TOfertaDto>();
    l.Oferta->SetCodigo(41);
    l.Imagen->Data = kPng;
    // The empty middle entry must survive as a blank line. In the column each entry ends in CR LF,
    // the last one included.
    l.TextoAmpliacion = {"primera", "", "tercera"};
}

// Fills a line, inserts it and compares the whole row with a map of expected columns. The same
// values are set on both sides, so the purchase pass also shows that members without a purchase
// column do not break the insert.
TEST_F(LineaAlmacenFilasTest, EachSideWritesEveryColumnOfItsRow) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        auto l = Linea(compra, 2);
        Rellenar(*l);
        // Consultar returns 0 while the line has no row and 1 once the insert has stored it.
        EXPECT_EQ(l->Consultar(*q_), 0);
        // HORA is filled by the write itself, so the test can only bound it. A second of slack at
        // either end leaves room for a stored time that was rounded.
        const db::DateTime antes = db::DateTime::now().addSeconds(-1);
        EXPECT_EQ(l->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(l->Consultar(*q_), 1);
        EXPECT_TRUE(messages_.empty());

        // The type of each literal matters: a double is compared with a small tolerance, while
        // other types must match exactly. Write 10.0 and not 10 for a floating-point column.
        // Together with the field count below, the map has to name the table's exact set of
        // columns apart from HORA, so a new column needs an entry here.
        std::map<std::string, db::Value> esperado = {
            {"TIPO_", 10}, {"SERIE_", compra ? 4 : 3}, {"NUMERO_", compra ? 88 : 77}, {"NUM_LIN", 2},
            {"ARTICULO_", "ART1"}, {"MAGNITUD_", "KG"}, {"IVA_", compra ? 5 : 2}, {"SUBFAMILIA_", "SUB"},
            {"FAMILIA_", "FAM"}, {"PROVEEDOR_", "PROV"}, {"ALMACEN_", "A1"}, {"COMENTARIO", "para la cocina"},
            {"CONCEPTO", "Harina de fuerza"}, {"CANTIDAD", 10.0}, {"CANT_SERVIDA", 4.0}, {"CANT_PEDIDA", 9.0},
            {"PRECIO", 2.5}, {"DTO", 10.0}, {"IMPDTO", 2.5}, {"IMPORTEDTO", 4.75}, {"DTO2", 1.0},
            {"IMPDTO2", 0.25}, {"DTO3", 2.0}, {"IMPDTO3", 0.5}, {"DTO4", 3.0}, {"IMPDTO4", 0.75},
            {"PRECIOCOSTE", 1.25}, {"BASE", 20.25}, {"IVA", 21.0}, {"IMPORTEIVA", 4.2525}, {"RECARGO", 5.2},
            {"IMPORTERECARGO", 1.053}, {"IMPORTETOTAL", 25.5}, {"SERVIDO", 2}, {"PEDIDO", 1}, {"COMPRADO", 2},
            {"PORRETENCION", 15.0}, {"IMPRETENCION", 3.04}, {"IMPORTETASAS", 0.6}, {"CODBARRAS", "8412345678905"},
            {"CAJAS", 7.0}, {"IVA_TASAS", 10.0}, {"IMPIVA_TASAS", 0.06}, {"RECARGO_TASAS", 1.4},
            {"IMPRECARGO_TASAS", 0.0084}, {"TASA_", 31}, {"DESCRIPCION_TASA", "Ecotasa"},
            {"PORCENTAJE_TASA", 3.0}, {"IMPORTE_TASA", 0.2}, {"RETO_TIPOPER", "E1"}, {"BULTOSLIN", 3},
            {"LSIMG", kPng}, {"TEXTO_AMP", "primera\r\n\r\ntercera\r\n"}};
        if (compra) {
            esperado["FACTORC"] = 12.0;
        } else {
            // The commission amount has no setter in Rellenar. It is expected as base times rate,
            // 20.25 x 4 / 100 = 0.81, and exists on the sales side alone.
            esperado.insert({{"FACTORV", 6.0}, {"PORCOMI", 4.0}, {"IMPCOMI", 20.25 * 4 / 100},
                             {"ES_MANO_OBRA", "S"}, {"VENDEDOR_", "V7"}, {"OFERTA_", 41},
                             {"TFIDE_PUNTOS_CANJEADOS", 12}, {"TARIFA", "T2"},
                             // written only by their own updates
                             {"RAPEL_GENERADO", db::Value()}, {"RAPEL_CODIGO", db::Value()},
                             {"CANT_COMPRADA", db::Value()}});
        }
        db::Query &q = Fila(*l);
        ASSERT_EQ(q.recordCount(), 1);
        // Every column of the row is accounted for: the purchase table has
        // none of the sales-only ones.
        EXPECT_EQ(q.fieldCount(), static_cast<int>(esperado.size()) + 1);  // and HORA
        for (const auto &[columna, valor] : esperado) {
            SCOPED_TRACE(columna);
            ASSERT_TRUE(q.hasField(columna));
            if (valor.type() == db::Value::Type::Double)
                EXPECT_DOUBLE_EQ(q.field(columna).asFloat(), valor.toDouble());
            else
                EXPECT_EQ(q.field(columna).value(), valor);
        }
        EXPECT_GE(q.field("HORA").asDateTime(), antes);
        EXPECT_LE(q.field("HORA").asDateTime(), db::DateTime::now().addSeconds(1));
        // The commission can be read from the object too. A purchase line has 0 there although
        // Rellenar gave it a rate of 4.
        EXPECT_DOUBLE_EQ(l->COMISION, compra ? 0 : 20.25 * 4 / 100);
    }
}

// Inserts a line with almost nothing set and checks which columns stay null. The sales-only
// columns are read just in the sales pass, as the purchase table does not have them.
TEST_F(LineaAlmacenFilasTest, AbsentValuesAreWrittenAsNull) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        auto l = Linea(compra);
        l->SetVendedorManoObra("V7");  // not labour: no seller
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        db::Query &q = Fila(*l);
        for (const char *columna : {"CODBARRAS", "TASA_", "LSIMG", "TEXTO_AMP"}) {
            SCOPED_TRACE(columna);
            EXPECT_TRUE(q.field(columna).isNull());
        }
        if (!compra) {
            for (const char *columna : {"OFERTA_", "ES_MANO_OBRA", "VENDEDOR_"}) {
                SCOPED_TRACE(columna);
                EXPECT_TRUE(q.field(columna).isNull());
            }
            // The tariff is the exception: an unset one is stored as an empty text, not as null.
            // Both checks are needed, since reading an empty string would not by itself rule out a
            // null.
            EXPECT_FALSE(q.field("TARIFA").isNull());
            EXPECT_EQ(q.field("TARIFA").asString(), "");
        }
    }
}

TEST_F(LineaAlmacenFilasTest, TheBoxFactorIsTheSelectedBreakdownsOfTheLinesSide) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        auto l = Linea(compra);
        // With the selected breakdown the sales row must hold 3 and the purchase row 24. The
        // article's own 6 or 12 would mean that the breakdown was ignored.
        Desglose(*l, 1, {{"TALLA", "M", "Mediana"}}).SetNuevo(false);
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(Fila(*l).field(compra ? "FACTORC" : "FACTORV").asFloat(), compra ? 24 : 3);
        // Both factors change after the insert, so the update has to read the selected breakdown
        // again, and a mix-up of sides would still show as 9 against 48.
        l->Articulo.Desgloses->GetSeleccionado()->SetFactorCompra(48);
        l->Articulo.Desgloses->GetSeleccionado()->SetFactor(9);
        ASSERT_EQ(l->Actualizar(*s_), 1);
        EXPECT_EQ(Fila(*l).field(compra ? "FACTORC" : "FACTORV").asFloat(), compra ? 48 : 9);
    }
}

// The row is first stored with the bare defaults and the members are filled afterwards, so the
// values found at the end can only have come from the update. A record count of 1 shows that it
// did not add a second row.
TEST_F(LineaAlmacenFilasTest, UpdateRewritesTheRowInPlace) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        auto l = Linea(compra);
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        Rellenar(*l);
        l->Imagen->Data = kJpeg;
        l->SetTarifa("");
        // TASA_ follows the object: once it is gone the column becomes null, even though Rellenar
        // also set a description, a percentage and an amount for it.
        l->Tasa.reset();
        ASSERT_EQ(l->Actualizar(*s_), 1);
        db::Query &q = Fila(*l);
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("CONCEPTO").asString(), "Harina de fuerza");
        EXPECT_EQ(q.field("IMPORTEDTO").asFloat(), 4.75);
        EXPECT_EQ(q.field("RECARGO").asFloat(), 5.2);
        EXPECT_EQ(q.field("IMPORTERECARGO").asFloat(), 1.053);
        EXPECT_EQ(q.field("LSIMG").asBlob(), kJpeg);
        EXPECT_EQ(q.field("TEXTO_AMP").asString(), "primera\r\n\r\ntercera\r\n");
        EXPECT_TRUE(q.field("TASA_").isNull());
        if (!compra) {
            EXPECT_EQ(q.field("OFERTA_").asInteger(), 41);
            EXPECT_EQ(q.field("ES_MANO_OBRA").asString(), "S");
            EXPECT_FALSE(q.field("TARIFA").isNull());
        }
        // A line of another number is not touched by the update, and one not stored is not created.
        auto otra = Linea(compra, 5);
        // Actualizar returns the number of line rows it changed, so a line that is not stored
        // gives 0 and no exception. The Consultar that follows runs on the query behind q, so q
        // must not be read after it.
        EXPECT_EQ(otra->Actualizar(*s_), 0);
        EXPECT_EQ(otra->Consultar(*q_), 0);
    }
}

TEST_F(LineaAlmacenFilasTest, PicturesAreStoredAsTheirOwnBytes) {
    for (const auto &bytes : {kPng, kJpeg}) {
        // The first picture's row is still in the table during the second pass, so the JPEG line
        // needs a number of its own.
        auto l = Linea(false, bytes == kPng ? 0 : 1);
        l->Imagen->Data = bytes;
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(Fila(*l).field("LSIMG").asBlob(), bytes);
        // A cleared picture is stored as null and not as a blob of no bytes.
        l->Imagen->Clear();
        ASSERT_EQ(l->Actualizar(*s_), 1);
        EXPECT_TRUE(Fila(*l).field("LSIMG").isNull());
    }
}

// ---- The served state -------------------------------------------------------

struct CasoServido {
    // In each case, antes is the state set on the object before the save and despues the one
    // expected afterwards, both in the object and in the row.
    double cantidad, servida;
    int antes, despues;
};

class ServidoTest : public LineaAlmacenFilasTest, public ::testing::WithParamInterface<CasoServido> {};

// The insert derives it as the update does: a line is stored as its next
// save would store it (a note's line served whole from an order is served).
TEST_P(ServidoTest, InsertAndUpdateDeriveItFromTheServedQuantityOnBothSides) {
    const CasoServido c = GetParam();
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        auto l = Linea(compra);
        l->SetCantidad(c.cantidad);
        l->SetServido(c.antes);
        l->SetCantServida(c.servida);
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(l->SERVIDO, c.despues);
        EXPECT_EQ(Fila(*l).field("SERVIDO").asInteger(), c.despues);
        // The insert has already replaced the state in the object. It is set back so that the
        // update starts from the same point and has to derive the result by itself.
        l->SetServido(c.antes);
        ASSERT_EQ(l->Actualizar(*s_), 1);
        EXPECT_EQ(l->SERVIDO, c.despues);
        EXPECT_EQ(Fila(*l).field("SERVIDO").asInteger(), c.despues);
    }
}

// Served 0 gives 0, served equal to the quantity gives 1, and served below it gives 2. Served
// above it keeps the earlier state, which is why 12 of 10 appears with 0, 1 and 2. The comparison
// keeps the sign: for -5, a served -2 is the greater number and leaves 1 as it was, while -7 is
// the smaller and gives 2.
INSTANTIATE_TEST_SUITE_P(Casos, ServidoTest,
                         ::testing::Values(CasoServido{10, 0, 1, 0}, CasoServido{10, 4, 0, 2},
                                           CasoServido{10, 10, 2, 1}, CasoServido{10, 12, 2, 2},
                                           CasoServido{10, 12, 0, 0}, CasoServido{10, 12, 1, 1},
                                           CasoServido{-5, -5, 0, 1}, CasoServido{-5, -2, 1, 1},
                                           CasoServido{-5, -7, 1, 2}));

// ---- Property values and the breakdown --------------------------------------

TEST_F(LineaAlmacenFilasTest, PropertyValuesFollowTheSelectedBreakdown) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        const std::string tabla = compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        auto l = Linea(compra);
        Desglose(*l, 7, {{"TALLA", "M", "Mediana"}, {"COLOR", "R", "Rojo"}}).SetNuevo(false);
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        // A query separate from the fixture's. Its SELECT has no key condition, because this line
        // is the only one with property values in the side's table.
        db::Query q(*tr_);
        // The order puts COLOR before TALLA although they were added the other way round, so the
        // checks do not depend on the order of insertion.
        q.sql().add("SELECT * FROM " + tabla + " ORDER BY PROPIEDAD_");
        q.open();
        ASSERT_EQ(q.recordCount(), 2);
        EXPECT_EQ(q.field("PROPIEDAD_").asString(), "COLOR");
        EXPECT_EQ(q.field("VALOR_").asString(), "R");
        // VALOR_ holds the value's code and VALOR_LIN its description, R and Rojo here.
        EXPECT_EQ(q.field("VALOR_LIN").asString(), "Rojo");
        EXPECT_EQ(q.field("DESGLOSE_").asInteger(), 7);
        EXPECT_EQ(q.field("ARTICULO_").asString(), "ART1");
        EXPECT_EQ(q.field("TIPO_").asInteger(), 10);
        EXPECT_EQ(q.field("SERIE_").asInteger(), compra ? 4 : 3);
        EXPECT_EQ(q.field("NUMERO_").asInteger(), compra ? 88 : 77);
        q.next();
        EXPECT_EQ(q.field("PROPIEDAD_").asString(), "TALLA");

        // The update rewrites them: a breakdown with a variable value stores 0.
        l->Articulo.Desgloses->GetSeleccionado()->Seleccionado = false;
        // The earlier breakdown is deselected just before this, since the helper selects the new
        // one without clearing the others.
        Desglose(*l, 8, {{"LARGO", "120", "120 cm", true}});
        ASSERT_EQ(l->Actualizar(*s_), 1);
        // Opening the query again runs the same SELECT, so it now shows the rows as the update
        // left them: the two old values are gone and one new value is there.
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("PROPIEDAD_").asString(), "LARGO");
        EXPECT_EQ(q.field("DESGLOSE_").asInteger(), 0);

        // Without a breakdown the update leaves none.
        l->Articulo.Desgloses->GetSeleccionado()->Seleccionado = false;
        ASSERT_EQ(l->Actualizar(*s_), 1);
        q.open();
        EXPECT_EQ(q.recordCount(), 0);
        q.close();
    }
}

// Follows the stored TARIFA1 through three inserts. The first stores 9.5 with the new breakdown,
// the second carries 11 but leaves the stored row alone, and the third writes 12.5 because its
// article is marked modified. A linked line comes last and stores no breakdown.
TEST_F(LineaAlmacenFilasTest, ANewBreakdownIsStoredOnceAndItsTariffsWhenTheArticleChanged) {
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
    auto l = Linea(false);
    TDesglose &d = Desglose(*l, 4, {{"TALLA", "L", "Grande"}});
    d.TARIFA1 = 9.5;
    ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
    EXPECT_EQ(Contar("DESGLOSE", "ARTICULO_='ART1' AND DESGLOSE_=4"), 1);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE ARTICULO_='ART1' AND DESGLOSE_=4").toDouble(), 9.5);
    // Storing the breakdown clears its new mark, so a later save of the same object does not take
    // it for a new one.
    EXPECT_FALSE(d.Nuevo);

    // A second line with a breakdown still marked new but stored: no second row.
    auto otra = Linea(false, 1);
    // This is another object with the same article and code, still marked new. The row already in
    // DESGLOSE wins, and the 11 set here is not stored.
    TDesglose &mismo = Desglose(*otra, 4, {{"TALLA", "L", "Grande"}});
    mismo.TARIFA1 = 11;
    ASSERT_EQ(otra->InsertarAlmacen(*s_), 1);
    EXPECT_EQ(Contar("DESGLOSE", "ARTICULO_='ART1' AND DESGLOSE_=4"), 1);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE ARTICULO_='ART1' AND DESGLOSE_=4").toDouble(), 9.5);

    // The article marked modified stores the breakdown's tariffs.
    auto modificada = Linea(false, 2);
    Desglose(*modificada, 4, {{"TALLA", "L", "Grande"}}).TARIFA1 = 12.5;
    modificada->Articulo.SetModificado(true);
    ASSERT_EQ(modificada->InsertarAlmacen(*s_), 1);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM DESGLOSE WHERE ARTICULO_='ART1' AND DESGLOSE_=4").toDouble(), 12.5);

    // A line made from a line of another document takes the breakdown as stored.
    TLineaAlmacen origen;
    auto enlazada = Linea(false, 3);
    // The link itself makes the difference, as the source line is a default one with nothing set.
    // Breakdown 5 is still marked new, yet no DESGLOSE row appears, while the line's own property
    // value is written as usual.
    enlazada->LineaEnlazada = &origen;
    Desglose(*enlazada, 5, {{"TALLA", "S", "Pequeña"}});
    ASSERT_EQ(enlazada->InsertarAlmacen(*s_), 1);
    EXPECT_EQ(Contar("DESGLOSE", "ARTICULO_='ART1' AND DESGLOSE_=5"), 0);
    EXPECT_EQ(Contar("VAL_PROP_LIN_SAL", "NUM_LIN=3"), 1);
}

// ---- Intrastat ---------------------------------------------------------------

enum class Intst { Ninguna, Previa, Nueva };

// One save of a line with its starting point and outcome. In resultado, Ninguna means that no row
// of the line's side is left, Previa that the earlier row is still there unchanged, and Nueva that
// the row carries the case's own goods code.
struct CasoIntrastat {
    bool compra;
    bool actualizar;
    bool cee;
    int cn8;
    bool previa;  // a row of the line's side is there before
    Intst resultado;
};

// Lets GoogleTest print a failing case in words. It has to be in the namespace of the type to be
// found.
std::ostream &operator<<(std::ostream &os, const CasoIntrastat &c) {
    return os << (c.compra ? "purchase " : "sales ") << (c.actualizar ? "update" : "insert") << " cee=" << c.cee
              << " cn8=" << c.cn8 << " previa=" << c.previa;
}

class IntrastatTest : public LineaAlmacenFilasTest, public ::testing::WithParamInterface<CasoIntrastat> {};

// Prepares the rows of both sides, sets the goods code and the party's flag, saves once and then
// looks at what is left. The party belongs to the fixture's document, which is built afresh for
// each case.
TEST_P(IntrastatTest, TheLinesRowFollowsTheCommunityFlagAndGoodsCode) {
    const CasoIntrastat c = GetParam();
    auto l = Linea(c.compra, 1);
    if (c.actualizar) {
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);  // no Community party yet: no row
    }

    // ES tells the two sides apart, E for purchases and S for sales. The row of the other side
    // gets the same type, series, number and line, so a delete that forgot ES would take it as
    // well.
    const std::string lado = c.compra ? "E" : "S", otro = c.compra ? "S" : "E";
    const std::string clave = c.compra ? "10, 4, 88, 1" : "10, 3, 77, 1";
    // The other side's row under the same key is never touched.
    Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CN8_) VALUES ('" + otro + "', " +
         clave + ", 555)");
    // The codes 999, 555 and the case's 85 all differ, so CN8_ alone tells which row is left.
    if (c.previa)
        Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CN8_) VALUES ('" + lado + "', " +
             clave + ", 999)");

    // Code and party are set after the first insert of the update cases. That insert therefore
    // leaves no row of its own, and a row found later comes from the seeding above or from the
    // save under test.
    l->Articulo.SetIntstCn8(c.cn8);
    if (c.compra) {
        TProveedor &p = *compra_.Proveedor;
        p.CEE = c.cee ? 'S' : 'N';
        p.SetIntstCondiciones("FOB");
        p.SetIntstNaturaleza(11);
        p.SetIntstTransporte(3);
        p.SetIntstPuerto(4);
        p.SetIntstReg(1);
    } else {
        TCliente &cl = venta_.Cliente;
        cl.CEE = c.cee ? 'S' : 'N';
        cl.SetIntstCondiciones("FOB");
        cl.SetIntstNaturaleza(11);
        cl.SetIntstTransporte(3);
        cl.SetIntstPuerto(4);
        cl.SetIntstReg(1);
    }
    ASSERT_EQ(c.actualizar ? l->Actualizar(*s_) : l->InsertarAlmacen(*s_), 1);
    EXPECT_TRUE(messages_.empty());

    EXPECT_EQ(Scalar("SELECT CN8_ FROM INTST_DECLARACION WHERE ES='" + otro + "'").toInt(), 555);
    db::Query q(*tr_);
    q.sql().add("SELECT * FROM INTST_DECLARACION WHERE ES='" + lado + "'");
    q.open();
    switch (c.resultado) {
    case Intst::Ninguna: EXPECT_EQ(q.recordCount(), 0); break;
    case Intst::Previa:
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("CN8_").asInteger(), 999);
        break;
    case Intst::Nueva:
        // A count of 1 also shows that an earlier row was replaced and not joined by a second one.
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("CN8_").asInteger(), c.cn8);
        EXPECT_EQ(q.field("TIPO_").asInteger(), 10);
        EXPECT_EQ(q.field("SERIE_").asInteger(), c.compra ? 4 : 3);
        EXPECT_EQ(q.field("NUMERO_").asInteger(), c.compra ? 88 : 77);
        EXPECT_EQ(q.field("NUM_LIN").asInteger(), 1);
        EXPECT_EQ(q.field("CONDICIONES_").asString(), "FOB");
        EXPECT_EQ(q.field("NATURALEZA_").asInteger(), 11);
        EXPECT_EQ(q.field("TRANSPORTE_").asInteger(), 3);
        EXPECT_EQ(q.field("PUERTO_").asInteger(), 4);
        EXPECT_EQ(q.field("REG_").asInteger(), 1);
        break;
    }
}

// The fields are side, update, Community flag, goods code, earlier row and outcome. In {true,
// false, true, 0, true} a purchase insert for a Community supplier removes the 999 row and, with
// code 0, writes nothing. With the flag off the same insert leaves 999 in place, whereas an update
// removes it in both cases.
INSTANTIATE_TEST_SUITE_P(
    Casos, IntrastatTest,
    ::testing::Values(
        // A sales insert only adds; it deletes nothing.
        CasoIntrastat{false, false, true, 85, false, Intst::Nueva},
        CasoIntrastat{false, false, true, 0, true, Intst::Previa},
        CasoIntrastat{false, false, false, 85, true, Intst::Previa},
        CasoIntrastat{false, false, false, 0, false, Intst::Ninguna},
        // A purchase insert for a Community supplier replaces the row.
        CasoIntrastat{true, false, true, 85, true, Intst::Nueva},
        CasoIntrastat{true, false, true, 0, true, Intst::Ninguna},
        CasoIntrastat{true, false, false, 85, true, Intst::Previa},
        CasoIntrastat{true, false, false, 0, false, Intst::Ninguna},
        // An update always deletes, then writes the row when both hold.
        CasoIntrastat{false, true, true, 85, true, Intst::Nueva},
        CasoIntrastat{false, true, true, 0, true, Intst::Ninguna},
        CasoIntrastat{false, true, false, 85, true, Intst::Ninguna},
        CasoIntrastat{false, true, false, 0, false, Intst::Ninguna},
        CasoIntrastat{true, true, true, 85, true, Intst::Nueva},
        CasoIntrastat{true, true, true, 0, true, Intst::Ninguna},
        CasoIntrastat{true, true, false, 85, true, Intst::Ninguna},
        CasoIntrastat{true, true, false, 0, false, Intst::Ninguna}));

// ---- The e-invoice line extension ------------------------------------------

const char *const kColumnasFace[] = {
    "REF_CONTRATO_EMI", "FECHA_CONTRATO_EMI", "REF_OPE_EMI",     "FECHA_OPE_EMI",   "REF_CONTRATO_REC",
    "FECHA_CONTRATO_REC", "REF_OPE_REC",    "FECHA_OPE_REC",   "REF_EXPEDIENTE",  "FECHA_EXPEDIENTE",
    "INFO_ADICIONAL",   "NUM_LIN_PEDIDO",   "INDICAR_SERNUM_ALB", "INDICAR_NUM_ALB", "INDICAR_REF_ALB",
    "PERIOD_INI",       "PERIOD_FIN"};

// One extension member: the column it belongs to, a function that sets it on a line, and the value
// the column must then hold.
struct CasoFace {
    const char *columna;
    std::function<void(TLineaAlmacen &)> poner;
    db::Value esperado;
};

std::vector<CasoFace> CasosFace() {
    const db::DateTime dia = db::DateTime::fromParts(2026, 3, 14, 17, 45);  // the time is not stored
    const db::DateTime fecha = db::DateTime::fromParts(2026, 3, 14);
    return {
        {"REF_CONTRATO_EMI", [](TLineaAlmacen &l) { l.SetRefContratoEmi("CE-1"); }, "CE-1"},
        {"FECHA_CONTRATO_EMI", [=](TLineaAlmacen &l) { l.SetFechaContratoEmi(dia); }, fecha},
        {"REF_OPE_EMI", [](TLineaAlmacen &l) { l.SetRefOpeEmi("OE-2"); }, "OE-2"},
        {"FECHA_OPE_EMI", [=](TLineaAlmacen &l) { l.SetFechaOpeEmi(dia); }, fecha},
        {"REF_CONTRATO_REC", [](TLineaAlmacen &l) { l.SetRefContratoRec("CR-3"); }, "CR-3"},
        {"FECHA_CONTRATO_REC", [=](TLineaAlmacen &l) { l.SetFechaContratoRec(dia); }, fecha},
        {"REF_OPE_REC", [](TLineaAlmacen &l) { l.SetRefOpeRec("OR-4"); }, "OR-4"},
        {"FECHA_OPE_REC", [=](TLineaAlmacen &l) { l.SetFechaOpeRec(dia); }, fecha},
        {"REF_EXPEDIENTE", [](TLineaAlmacen &l) { l.SetRefExpediente("EX-5"); }, "EX-5"},
        {"FECHA_EXPEDIENTE", [=](TLineaAlmacen &l) { l.SetFechaExpediente(dia); }, fecha},
        {"INFO_ADICIONAL", [](TLineaAlmacen &l) { l.SetInfoAdicional("Entrega en muelle 3"); },
         "Entrega en muelle 3"},
        {"NUM_LIN_PEDIDO", [](TLineaAlmacen &l) { l.SetNumLinPedido(-2); }, -2.0},
        {"INDICAR_SERNUM_ALB", [](TLineaAlmacen &l) { l.SetIndicarSerNumAlb(true); }, "S"},
        {"INDICAR_NUM_ALB", [](TLineaAlmacen &l) { l.SetIndicarNumAlb(true); }, "S"},
        {"INDICAR_REF_ALB", [](TLineaAlmacen &l) { l.SetIndicarRefAlb(true); }, "S"},
        {"PERIOD_INI", [=](TLineaAlmacen &l) { l.SetPeriodIni(dia); }, fecha},
        {"PERIOD_FIN", [](TLineaAlmacen &l) { l.SetPeriodFin(db::DateTime(1.5)); }, db::DateTime(1)},
    };
}

// Setting one member at a time shows that each is enough to cause a row. A member left out of the
// test for an empty extension would give no row here, and one written to the wrong column would
// show up in the null checks.
TEST_F(LineaAlmacenFilasTest, EachExtensionMemberAloneWritesARowWithOnlyItsColumn) {
    for (const CasoFace &c : CasosFace()) {
        SCOPED_TRACE(c.columna);
        auto l = Linea(false);
        ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), 0);
        c.poner(*l);
        EXPECT_EQ(l->GuardarAmpliacionFace(*s_), 1);
        db::Query q(*tr_);
        q.sql().add("SELECT * FROM FACE_AMP_LIN_FAC");
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("TIPO_").asInteger(), 10);
        EXPECT_EQ(q.field("SERIE_").asInteger(), 3);
        EXPECT_EQ(q.field("NUMERO_").asInteger(), 77);
        EXPECT_EQ(q.field("NUM_LIN").asInteger(), 0);
        // The other columns must be null, flags included: a flag that is off is not stored as a
        // text of its own.
        for (const char *columna : kColumnasFace) {
            SCOPED_TRACE(columna);
            if (std::string(columna) == c.columna)
                EXPECT_EQ(q.field(columna).value(), c.esperado);
            else
                EXPECT_TRUE(q.field(columna).isNull());
        }
        q.close();
        // Deleting the line also removes its extension row. That frees line number 0 and leaves
        // both tables empty for the next member.
        Exec("DELETE FROM LINEASALIDA");
    }
}

TEST_F(LineaAlmacenFilasTest, AnEmptyExtensionRemovesTheRowAndWritesNone) {
    auto l = Linea(false);
    l->SetInfoAdicional("algo");
    ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
    EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), 1);

    // Times on the base day and periods before day 1 are no dates.
    l->SetInfoAdicional("");
    // These dates are set but count as empty because their whole part is 0: 0.5, 0.99 and -0.75
    // all cut to day 0. The period's end has a real day, -3, and is left out for being before day
    // 1.
    l->SetFechaContratoEmi(db::DateTime(0.5));
    l->SetFechaOpeEmi(db::DateTime(-0.75));
    l->SetFechaContratoRec(db::DateTime(0.99));
    l->SetFechaOpeRec(db::DateTime(0.01));
    l->SetFechaExpediente(db::DateTime(0.5));
    l->SetPeriodIni(db::DateTime(0.5));
    l->SetPeriodFin(db::DateTime(-3));
    // With nothing left to write, the call deletes the row stored by the insert and returns 0.
    EXPECT_EQ(l->GuardarAmpliacionFace(*s_), 0);
    EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), 0);

    // The line's update writes it as its members say.
    l->SetIndicarRefAlb(true);
    ASSERT_EQ(l->Actualizar(*s_), 1);
    EXPECT_EQ(Contar("FACE_AMP_LIN_FAC", "INDICAR_REF_ALB='S'"), 1);
    // Turning the flag off empties the extension again, so the update has to remove the row that
    // the previous update wrote.
    l->SetIndicarRefAlb(false);
    ASSERT_EQ(l->Actualizar(*s_), 1);
    EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), 0);
}

// The members can be set on a purchase line, but insert, update and the direct call all leave the
// table empty. The direct call returns 0 and does not fail.
TEST_F(LineaAlmacenFilasTest, PurchaseLinesHaveNoExtension) {
    auto l = Linea(true);
    l->SetInfoAdicional("algo");
    l->SetIndicarNumAlb(true);
    ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
    ASSERT_EQ(l->Actualizar(*s_), 1);
    EXPECT_EQ(l->GuardarAmpliacionFace(*s_), 0);
    EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), 0);
}

// ---- Failures ------------------------------------------------------------------

// A failed write of a line reaches the caller with no box of its own: the
// document's save reports it once its savepoint undid every row.
TEST_F(LineaAlmacenFilasTest, AFailedWriteReachesTheCallerWithoutABox) {
    // A way to make one save fail: estropear spoils the line just before the write under test, and
    // actualizar says whether that write is an update, which needs a good row stored first.
    struct Caso {
        const char *nombre;
        bool actualizar;
        std::function<void(TLineaAlmacen &)> estropear;
    };
    // Four cases use a text too long for its column and one a line with no document. The two
    // satellite cases fail after the write of the line's own row, so they cover an error that
    // arises later in the same call.
    const Caso casos[] = {
        {"the line's own insert", false, [](TLineaAlmacen &l) { l.SetTarifa(std::string(40, 'T')); }},
        {"a satellite after the insert", false,
         [this](TLineaAlmacen &l) { Desglose(l, 2, {{"TALLA", std::string(80, 'X'), "x"}}).SetNuevo(false); }},
        {"a line without a document", false, [](TLineaAlmacen &l) { l.DocumentoVenta = nullptr; }},
        {"the line's update", true, [](TLineaAlmacen &l) { l.SetConcepto(std::string(200, 'C')); }},
        {"an extension after the update", true, [](TLineaAlmacen &l) { l.SetRefExpediente(std::string(300, 'R')); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        messages_.clear();
        // A failed case may have left its line row behind, as a satellite fails after the line is
        // written. Each case uses line number 0 again, so the table is emptied first.
        Exec("DELETE FROM LINEASALIDA");
        auto l = Linea(false);
        if (c.actualizar) {
            ASSERT_EQ(l->InsertarAlmacen(*s_), 1);
        }
        c.estropear(*l);
        try {
            // The returned count is dropped because only the exception matters. If none comes, the
            // next line records a failure.
            c.actualizar ? l->Actualizar(*s_) : l->InsertarAlmacen(*s_);
            ADD_FAILURE() << "the failure did not reach the caller";
        } catch (const std::exception &e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // The last message is read only when the expectation fails, so it is not asked of an empty
        // list.
        EXPECT_TRUE(messages_.empty()) << messages_.last().message;
    }
}

// ---- Deleting a line -------------------------------------------------------------

TEST_F(LineaAlmacenFilasTest, DeletingALineRowTakesItsSatellitesWithIt) {
    for (const bool compra : {false, true}) {
        SCOPED_TRACE(compra ? "purchase line" : "sales line");
        const std::string linea = compra ? "LINEAENTRADA" : "LINEASALIDA";
        const std::string valores = compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
        // The second line is a neighbour under the same document. It shows that the delete takes
        // the satellites of one line number and not those of the whole document.
        auto l = Linea(compra, 0), vecina = Linea(compra, 1);
        for (TLineaAlmacen *x : {l.get(), vecina.get()}) {
            Desglose(*x, 7, {{"TALLA", "M", "Mediana"}, {"COLOR", "R", "Rojo"}}).SetNuevo(false);
            x->SetInfoAdicional("Entrega en muelle 3");
            ASSERT_EQ(x->InsertarAlmacen(*s_), 1);
        }
        // Two lines with two property values each make 4 rows.
        EXPECT_EQ(Contar(valores), 4);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC"), compra ? 0 : 2);

        // The row is deleted with plain SQL and no line object takes part, so it is the database
        // that removes the dependent rows.
        Exec("DELETE FROM " + linea + " WHERE NUM_LIN=0");
        EXPECT_EQ(Contar(valores, "NUM_LIN=0"), 0);
        EXPECT_EQ(Contar(valores, "NUM_LIN=1"), 2);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC", "NUM_LIN=0"), 0);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC", "NUM_LIN=1"), compra ? 0 : 1);

        // A later line with the freed number starts with none of them.
        auto nueva = Linea(compra, 0);
        // The new line has neither a breakdown nor extension members, so a row found under number
        // 0 could only be a leftover of the deleted line.
        ASSERT_EQ(nueva->InsertarAlmacen(*s_), 1);
        EXPECT_EQ(Contar(valores, "NUM_LIN=0"), 0);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC", "NUM_LIN=0"), 0);

        // Renumbering the document's lines moves them along.
        Exec("UPDATE " + linea + " SET NUMERO_=NUMERO_+1000");
        // Moving 77 to 1077 or 88 to 1088 changes the key of the line rows alone in the statement,
        // and the satellites must follow to the new number.
        EXPECT_EQ(Contar(valores, "NUM_LIN=1 AND NUMERO_>1000"), 2);
        EXPECT_EQ(Contar("FACE_AMP_LIN_FAC", "NUM_LIN=1 AND NUMERO_>1000"), compra ? 0 : 1);
        // Both passes count the same extension table. Without this delete the sales pass would
        // leave rows there, and the purchase pass, which expects 0, would fail.
        Exec("DELETE FROM " + linea);
    }
}

}  // namespace
