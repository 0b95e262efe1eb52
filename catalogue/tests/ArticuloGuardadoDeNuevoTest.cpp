// Articles stored as other terminals of the suite leave them, read by a fresh
// object and saved unchanged (with or without the lists a caller loads, with
// or without a profile, with its stock values or without), leave every row
// of every table as they were: the ARTICULO row with its NULLs, the columns
// the article never reads (DESCRIPCION2N, TIPO2N, the fee's texts of other
// terminals), its properties, breakdowns with their values, stock and bar
// codes, its own bar codes, stock rows, extras groups, routing, allergens,
// supplier references, profile rows and attachments. Its breakdown saved
// again (its margins NULL: the article's) leaves its rows as they were, as
// this program and as each other program leaves them.
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ArticuloGuardadoDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO IVA VALUES (2, 21, 5.2)");
        Exec("INSERT INTO IVA VALUES (3, NULL, NULL)");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UN', 'Unidades')");
        Exec("INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA) VALUES (4, "
             "'Ecotasa', 2, NULL, 1.5)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('01', 'Central')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('02', 'Barra')");
        Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO) VALUES ('SALSAS', 'Salsas', 1, 3)");
        Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA) VALUES ('PUNTO', 'Punto')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TALLA', 'M', 'Mediana', 1)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN) VALUES ('TALLA', 'G', 'Grande', 2)");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('COLOR', 'Color', NULL)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");

        // 'A1': what another terminal leaves: NULL texts, amounts, flags,
        // font and positions, a registration date with its time, columns this
        // article never reads, a supplier only in PROVEEDOR_.
        Exec("INSERT INTO ARTICULO (ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, NOMBRE, FECHAALTA, TARIFA1, "
             "PRECIOCOSTE, MARGENT2S, DESCRIPCION2N, TIPO2N, CTACONCOM, PROVEEDOR_, FONTCOLOR, TASA_, DESC_TASA, "
             "TASA_INC, IVACOMPRATASAS_, IVAVENTATASAS_) VALUES ('A1', 'UN', 2, 'CAR', 'COM', 'Camiseta', "
             "'2025-03-04 10:11:12.3456', 10, 4.5, 2.5, 'Segunda', 'T2', '600', 'P1', 255, 4, 'Ecotasa antigua', 'S', "
             "3, 2)");
        Exec("UPDATE ARTICULO SET IVACOMPRA_ = NULL, ARTALIAS = NULL, FECHABAJA = NULL, TARIFA1S = NULL, TARIFA2 = NULL, "
             "TARIFA2S = NULL, TARIFA3 = 0, TARIFA3S = 0, PTP = NULL, PUNTOVERDE = NULL, MARGENFIJO = NULL, MARGENT1 = "
             "NULL, MARGENCOMT3 = NULL, FACTOR = NULL, FACTORCOMPRA = NULL, TEXTO = NULL, CTACONVEN = NULL, "
             "ULTPROVEEDOR = NULL, REFPROVEEDOR = NULL, GRUPO_ = NULL, POSICION = NULL, POSICIONGAMV = NULL, "
             "POSICIONCOMBI = NULL, IMAGEN = NULL, COLORBOTON = NULL, FONTNAME = NULL, FONTSIZE = NULL, FONTSTYLE = "
             "NULL, PORTASA = NULL, IMPTASA = NULL, CTACONTASAVEN = NULL, CTACONTASACOM = NULL, TEXTOAMPLIADO = NULL, "
             "PESO = NULL, PORTES = NULL, FIANZA = NULL, ART_ASOCIADO_ = NULL, SINCRONIZADO = NULL, TIMEUPDATE = NULL, "
             "INTST_CN8 = NULL, DTO_COMPRA = NULL, COSTE_BRUTO = NULL, DTO_MATERIALREP = NULL, LITROS = NULL, "
             "PORDTO_MAXIMO = NULL, ORDART = NULL, EXTRASAUTO = NULL, AFECTA_STOCK = NULL, CANJEABLE = NULL, "
             "PUNTOS_CANJE = NULL, MARCA_ = NULL, FORMULASTOCK = NULL, ARTWEB = NULL, ART_GASTOHOTEL = NULL, FACTURABLE "
             "= NULL, REGISTRO_MAPA = NULL, IMPPARALELA = NULL, DENOMCOMUN = NULL, TIEMPOPREPARACION = NULL, "
             "MIN_CANT_VENTA_WEB = NULL, MAX_CANT_VENTA_WEB = NULL, DISPONIBILIDAD = NULL, CANTDISPONIBLE = NULL WHERE "
             "ARTICULO_ = 'A1'");
        // Its properties (one the catalogue no longer has), a breakdown with
        // NULL margins, its stock and its bar code, its own bar code.
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A1', 'TALLA')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A1', 'BORRADA')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, TARIFA1, FACTOR, IMAGEN, FECHACAD, VISIBLE) VALUES ('A1', 1, "
             "11, 1, NULL, '2027-01-31', NULL)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', 'M', 1, 'A1')");
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK, EXMIN, EXMAX, DESGFECHAALTA) VALUES "
             "('01', 'A1', 1, 7, NULL, NULL, '2025-03-04 10:00:00')");
        Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('8400000000011', 'EAN13', 'A1', "
             "1)");
        Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('8400000000004', NULL, 'A1', 0)");
        // Its stock rows (one with a NULL location and synchronised by
        // another terminal), extras groups (one with the group's own limits),
        // routing, allergens, a supplier reference, the place of a profile
        // and an attachment without date.
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, SUBFAMILIA_, FAMILIA_, IVA_, STOCK, EXMAX, EXMIN, MAGNITUD_, "
             "UBICART, SINCRONIZADO_ARTALM) VALUES ('A1', '01', NULL, NULL, NULL, 12.5, NULL, 0, NULL, NULL, 'S')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, SUBFAMILIA_, FAMILIA_, IVA_, STOCK, EXMAX, EXMIN, MAGNITUD_, "
             "UBICART, SINCRONIZADO_ARTALM) VALUES ('A1', '02', 'CAR', 'COM', 2, -3, 10, 1, 'UN', 'Pasillo 2', NULL)");
        Exec("INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES ('SALSAS', "
             "'A1', 1, NULL, NULL)");
        Exec("INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES ('PUNTO', "
             "'A1', NULL, 1, 1)");
        Exec("INSERT INTO ARTIMPRE (ARTICULO_, CODIMPRE_) VALUES ('A1', 'COCINA')");
        Exec("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) VALUES ('A1', 'COCINA')");
        Exec("INSERT INTO ARTALER (ARTICULO_, CODALER_) VALUES ('A1', 'GLUTEN')");
        Exec("INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('A1', 'P1', 'REF''1')");
        Exec("INSERT INTO ART_PERFIL (PERFIL_, ARTICULO_, GRUPO_, POSICION) VALUES ('BARRA', 'A1', 'ROPA', NULL)");
        Exec("INSERT INTO FICHERO_ARTICULO (ARTICULO_, DESCRIPCION, PATH, DOCUMENTO, FECHA) VALUES ('A1', NULL, "
             "'/docs/ficha.pdf', NULL, NULL)");

        // 'A2': every column at its extreme, as this program writes them.
        Exec("INSERT INTO ARTICULO (ARTICULO_, MAGNITUD_, IVA_, IVACOMPRA_, SUBFAMILIA_, FAMILIA_, NOMBRE, ARTALIAS, "
             "FECHAALTA, FECHABAJA, TARIFA1, TARIFA1S, FACTOR, FACTORCOMPRA, TEXTO, CTACONVEN, CTACONCOM, ULTPROVEEDOR, "
             "REFPROVEEDOR, GRUPO_, POSICION, POSICIONGAMV, POSICIONCOMBI, IMAGEN, PROVEEDOR_, COLORBOTON, FONTNAME, "
             "FONTCOLOR, FONTSIZE, FONTSTYLE, TASA_, PORTASA, IMPTASA, CTACONTASAVEN, CTACONTASACOM, TEXTOAMPLIADO, "
             "SINCRONIZADO, TIMEUPDATE, INTST_CN8, PORDTO_MAXIMO, ORDART, EXTRASAUTO, AFECTA_STOCK, CANJEABLE, "
             "PUNTOS_CANJE, MARCA_, FORMULASTOCK, ARTWEB, ART_GASTOHOTEL, FACTURABLE, REGISTRO_MAPA, IMPPARALELA, "
             "DENOMCOMUN, TIEMPOPREPARACION, MIN_CANT_VENTA_WEB, MAX_CANT_VENTA_WEB, DISPONIBILIDAD, CANTDISPONIBLE) "
             "VALUES ('A2', 'UN', 2, 3, 'CAR', 'COM', 'Cañas de ''barril''', 'Alias', '2000-01-01 00:00:00', "
             "'2099-12-31', 1.7e308, -1.7e308, 0.000001, 1e15, 'Texto', '700', '600', 'P1', 'R', 'BEBIDAS', "
             "2147483647, -2147483648, 0, '/img/c.png', 'P1', 16777215, 'Tahoma', 0, 32767, 3, 4, 0.5, 0.1, '705', "
             "'605', 'Texto largo', 'S', '2026-06-07 08:09:10', 2147483647, 0, 32767, 0, 'N', 'S', -1, 'MB', 'p1*2', "
             "1, 'S', 'N', 'mapa', 'S', 'S', 2147483647, 0, 2147483647, 1, -5.5)");
    }

    static ArticuloSuelto Nuevo(const std::string &codigo, const std::string &perfil = "") {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->SetPerfil(perfil);
        return a;
    }

public:
    // Every stored breakdown of the article read, marked changed and saved
    // with its stock rows and bar codes; the rows of the DESGLOSE updates.
    static int GuardarDesglosesLeidos(TArticulo &a, db::Statement &s) {
        for (int i = 0; i < a.Desgloses->GetCount(); ++i)
            if (!a.GetDesglose(i)->Nuevo) a.GetDesglose(i)->SetModificado(true);
        return a.Desgloses->Actualizar(s);
    }
};

// How a caller reads the article and saves it.
struct Caso {
    const char *nombre;
    const char *codigo;
    const char *perfil;
    std::function<int(TArticulo &, db::Statement &, db::Query &)> guardar;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class ArticuloGuardadoDeNuevo : public ArticuloGuardadoDeNuevoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(ArticuloGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, [&c = GetParam()](db::Query &q, db::Statement &s) {
        ArticuloSuelto a = Nuevo(c.codigo, c.perfil);
        ASSERT_EQ(a->Consultar(q), 1);
        EXPECT_FALSE(a->Nuevo);
        EXPECT_EQ(c.guardar(*a, s, q), 1);
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Articulos, ArticuloGuardadoDeNuevo,
    ::testing::Values(
        Caso{"WhatOtherTerminalsLeave", "A1", "",
             [](TArticulo &a, db::Statement &s, db::Query &) { return a.Actualizar(s); }},
        Caso{"WithTheListsACallerLoadsAndItsStock", "A1", "",
             [](TArticulo &a, db::Statement &s, db::Query &q) {
                 a.CargarAlmacenes(q);
                 a.CargarGruposExtra(q);
                 return a.ActualizarCompleto(s, q, true);
             }},
        Caso{"ThroughAProfileWithItsOwnPlace", "A1", "BARRA",
             [](TArticulo &a, db::Statement &s, db::Query &) { return a.Actualizar(s); }},
        Caso{"ThroughAProfileWithoutAPlace", "A2", "COCINA",
             [](TArticulo &a, db::Statement &s, db::Query &) { return a.Actualizar(s); }},
        Caso{"AtTheColumnsExtremes", "A2", "",
             [](TArticulo &a, db::Statement &s, db::Query &q) {
                 a.CargarAlmacenes(q);
                 return a.ActualizarCompleto(s, q, true);
             }},
        Caso{"OnlyItsTariffs", "A1", "",
             [](TArticulo &a, db::Statement &s, db::Query &) { return a.ActualizarTarifas(s); }},
        Caso{"ItsStoredBreakdownSavedAgain", "A1", "",
             [](TArticulo &a, db::Statement &s, db::Query &) {
                 return ArticuloGuardadoDeNuevoTest::GuardarDesglosesLeidos(a, s);
             }}),
    [](const auto &info) { return std::string(info.param.nombre); });

// The breakdown of 'A1' and its rows (values, stock, bar codes) as each other
// program leaves them, each way that changes something of them: a fresh
// article reads it and saves it again, twice.
using enum testsupport::Dejadas;
const std::vector<testsupport::Dejadas> kDejadasDesglose = {Nulos, Blancos, FechasConHora, CodigosSinFila, Extremos};

std::vector<testsupport::Tabla> TablasDelDesglose() {
    const std::string desglose = "ARTICULO_ = 'A1' AND DESGLOSE_ = 1";
    // A value, a warehouse or a bar code that names no row is not this breakdown's.
    return {{"DESGLOSE", desglose},
            {"DESG_PROP_VAL", desglose, {"PROPIEDAD_", "VALOR_"}},
            {"DESG_ALMACEN", desglose},
            {"CODIGOBARRAS", desglose, {"ARTICULO_", "DESGLOSE_"}}};
}

class DesgloseDejadoPorOtros : public ArticuloGuardadoDeNuevoTest,
                               public ::testing::WithParamInterface<testsupport::Dejadas> {};

TEST_P(DesgloseDejadoPorOtros, AFreshArticleReadsItAndSavesItUnchanged) {
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, TablasDelDesglose(), GetParam()));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, [](db::Query &q, db::Statement &s) {
        ArticuloSuelto a = Nuevo("A1");
        ASSERT_EQ(a->Consultar(q), 1);
        EXPECT_EQ(GuardarDesglosesLeidos(*a, s), 1);
    }));
}

INSTANTIATE_TEST_SUITE_P(Desgloses, DesgloseDejadoPorOtros, ::testing::ValuesIn(kDejadasDesglose),
                         [](const auto &info) { return testsupport::Nombre(info.param); });

// A breakdown's tariffs saved alone keep the NULLs another program left in
// the tariffs nobody changed.
TEST_F(ArticuloGuardadoDeNuevoTest, ABreakdownsTariffsSavedAloneKeepTheNullsOthersLeft) {
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, TablasDelDesglose(), Nulos));
    ASSERT_TRUE(Scalar("SELECT TARIFA2S FROM DESGLOSE WHERE ARTICULO_ = 'A1' AND DESGLOSE_ = 1").isNull());
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, [](db::Query &q, db::Statement &s) {
        ArticuloSuelto a = Nuevo("A1");
        ASSERT_EQ(a->Consultar(q), 1);
        TDesglose *guardado = nullptr;
        for (int i = 0; i < a->Desgloses->GetCount(); ++i)
            if (a->GetDesglose(i)->DESGLOSE_ == 1) guardado = a->GetDesglose(i);
        ASSERT_NE(guardado, nullptr);
        EXPECT_EQ(guardado->ActualizarTarifas(s), 1);
    }));
}

// The ways the breakdown leaves out change nothing of its rows.
TEST_F(ArticuloGuardadoDeNuevoTest, TheWaysTheBreakdownLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, TablasDelDesglose(), kDejadasDesglose));
}

// The two columns the article never reads keep what other terminals wrote,
// whatever the article changes.
TEST_F(ArticuloGuardadoDeNuevoTest, AnUpdateLeavesTheColumnsTheArticleNeverReads) {
    ArticuloSuelto a = Nuevo("A1");
    ASSERT_EQ(a->Consultar(*q_), 1);
    a->SetNombre("Camiseta roja");
    a->TEXTO = "Nuevo texto";
    EXPECT_EQ(a->Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE || '|' || TEXTO || '|' || DESCRIPCION2N || '|' || TIPO2N FROM ARTICULO WHERE "
                     "ARTICULO_ = 'A1'")
                  .toString(),
              "Camiseta roja|Nuevo texto|Segunda|T2");
    EXPECT_TRUE(Scalar("SELECT CTACONVEN FROM ARTICULO WHERE ARTICULO_ = 'A1'").isNull());
}

// A place changed through a profile is written to that profile's row, which
// an unchanged save leaves alone.
TEST_F(ArticuloGuardadoDeNuevoTest, APlaceChangedThroughAProfileIsThatProfiles) {
    ArticuloSuelto a = Nuevo("A2", "BARRA");
    ASSERT_EQ(a->Consultar(*q_), 1);
    a->GRUPO_ = "CERVEZAS";
    a->POSICION = 4;
    EXPECT_EQ(a->Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT GRUPO_ || '|' || POSICION FROM ART_PERFIL WHERE PERFIL_ = 'BARRA' AND ARTICULO_ = 'A2'")
                  .toString(),
              "CERVEZAS|4");
}

}  // namespace
