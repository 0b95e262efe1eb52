// The catalogue's masters that save a stored record, stored as other
// terminals of the suite leave them (NULL texts, amounts, flags and fonts,
// texts the object writes from elsewhere, lines of an article no longer in
// the catalogue, the classification other terminals write in a kit's
// lines), read by a fresh object and saved unchanged, leave every row of
// every table as they were; a second fresh object does the same. The same
// again with their rows as each other program leaves them.
#include "catalogue/Almacen.h"
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Impresora.h"
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "catalogue/TipoVenta.h"
#include "catalogue/Zeltora.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A subfamily with the family object it reads and writes.
struct SubFamiliaConFamilia : TSubFamilia {
    SubFamiliaConFamilia() { Familia = &familia; }
    TFamilia familia;
};

class MaestrosGuardadosDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (7, 10, NULL)");
        Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS) VALUES ('FAM', NULL, NULL, '')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE, CTACON, FORMULASTOCK, CTACON_COMPRAS) VALUES "
             "('SUB', 'FAM', 'Vinos', NULL, NULL, NULL)");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION, VALORESVARIABLES, VALORESNUMERICOS, "
             "VALORESDINAMICOS, VALORESFECHA, VALORESFECHACAD, VALORESUNICOS, IMAGEN, CONTADOR_GA, MASCARA_GA, "
             "NUMDIGITCONTADOR) VALUES ('TALLA', 'Talla', NULL, NULL, 1, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE, VPIMAGEN) VALUES ('TALLA', "
             "'M', NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE, VPIMAGEN) VALUES ('TALLA', "
             "'G', 'Grande', 2, 1, '/img/g.png')");
        Exec("INSERT INTO SUBF_PROP (SUBFAMILIA_, PROPIEDAD_) VALUES ('SUB', 'TALLA')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA, DESCRIPCION) VALUES ('MB', NULL, NULL)");
        // Masters with a value in each of their columns, for each way other
        // programs leave them to change.
        Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS) VALUES ('BEB', 'Bebidas', '70000001', "
             "'60000001')");
        Exec("INSERT INTO MARCA (MARCA_, MARCA, DESCRIPCION) VALUES ('MC', 'Cruzcampo', 'Cerveza rubia')");
        Exec("INSERT INTO TIPOVENTA (TIPOVENTA_, DESCTIPOVENTA) VALUES ('LL', 'Para llevar')");
        Exec("INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, IMPORTE_TASA, "
             "TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA) VALUES (5, NULL, NULL, 7, NULL, 0.25, NULL, NULL, '')");
        Exec("INSERT INTO TIPOVENTA (TIPOVENTA_, DESCTIPOVENTA) VALUES ('TV', NULL)");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE, DIRECCION, PROVINCIA, PAIS, PROVINCIA_, PAIS_, DAZUDAZED, "
             "IDDISPOSITIVO) VALUES ('01', 'Central', NULL, 'Soria', NULL, NULL, NULL, NULL, NULL)");
        // A fee included in the price and a mobile warehouse, their flags set.
        Exec("INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, IMPORTE_TASA, "
             "TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA) VALUES (6, 'Ecotasa', 7, 7, 1.5, 0.1, 'S', '705', '605')");
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE, POBLACION, PROVINCIA, PROVINCIA_, PAIS_, DAZUDAZED, "
             "IDDISPOSITIVO) VALUES ('02', 'Furgoneta', 'Soria', 'Soria', NULL, NULL, 'S', 'PDA-1')");
        Exec("INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM, IMPSISTEMA, FMTTICKET, COPIASTICKET, SECUENCIACAJON, "
             "ABRIRCAJONCIERRETICKET, SECUENCIACORTEPAPEL, CORTARPAPELFINTICKET, SALON_) VALUES ('COCINA', NULL, "
             "'Epson', NULL, NULL, NULL, NULL, '29,86,48', NULL, 3)");
        Exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO, ANCHOCOMANDA, TIPOAVISO, PATHSONIDOAVISO, TEXTOTTSAVISO, "
             "MAXTIEMPOPREPARACION, IDXVOICE, ULTHORAFINAL, HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE, "
             "CONTENTFONTNAME, CONTENTFONTCOLOR, CONTENTFONTSIZE, SALON_) VALUES ('BARRA', NULL, NULL, NULL, 2, NULL, "
             "NULL, NULL, NULL, 0, NULL, 255, NULL, 'Tahoma', NULL, 14, NULL)");

        // Articles of the extras and kits: two in the catalogue, one gone.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PRECIOCOSTE) VALUES "
             "('A1', 'Alioli', 'UN', 7, 'SUB', 'FAM', 2)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('A2', 'Pan', 0.5)");

        // An extras group with NULL limits, colour and font, and extras of
        // every kind: an article that shows its own name (DESCEXTRA NULL),
        // one that is no longer in the catalogue, a comment, a row of
        // neither, one of both.
        Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO, COLORBOTON, FONTNAME, FONTCOLOR, "
             "FONTSIZE, FONTSTYLE) VALUES ('SALSAS', NULL, NULL, 2, NULL, NULL, 255, NULL, NULL)");
        Exec("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO, "
             "COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE) VALUES ('SALSAS', 1, NULL, NULL, 'A1', NULL, NULL, "
             "NULL, NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO, "
             "COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE) VALUES ('SALSAS', 2, 1, 0.5, 'VIEJO', 'Brava', "
             "NULL, 255, 'Tahoma', 0, 9, 1)");
        Exec("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO) "
             "VALUES ('SALSAS', 3, 1, 0, NULL, NULL, 'Aparte')");
        Exec("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO) "
             "VALUES ('SALSAS', NULL, NULL, NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO) "
             "VALUES ('SALSAS', 5, 2, 0, 'A2', '', 'Tostado')");

        // Kits whose lines carry the classification other terminals write,
        // one line of an article no longer in the catalogue, and whose own
        // articles hold what the kit stores in them.
        Exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE, PROPIEDAD_, VALOR_PROP) VALUES ('COMB1', 'COMB1', "
             "'Bocadillo', NULL, NULL)");
        Exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, "
             "PROVEEDOR_) VALUES ('COMB1', 'A1', 2, 'UN', 7, 'SUB', 'FAM', 'P1')");
        Exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('COMB1', 'VIEJO', NULL)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE, SINCRONIZADO) VALUES ('COMB1', 'Bocadillo', 4, "
             "NULL)");
        Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PACK1', NULL)");
        Exec("INSERT INTO ARTPACK (PACK_, ARTICULO_, FACTOR, IVA_) VALUES ('PACK1', 'A2', 3, 7)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('PACK1', NULL, 1.5)");
        // The voucher holds a value in each of its own columns, for each way
        // other programs leave them to change.
        Exec("INSERT INTO BONO (BONO_, NOMBRE, DIASCADUCIDAD) VALUES ('BONO1', 'Diez cafés', 30)");
        Exec("INSERT INTO ARTBONO (BONO_, ARTICULO_, FACTOR) VALUES ('BONO1', 'A2', 10)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('BONO1', 'Diez cafés', 5)");
        Exec("INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('MEN1', NULL, NULL, NULL, NULL)");
        Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, ARTICULO_, DESGLOSE_, CANTIDAD, DESCRIPCION, MINPLATOS, MAXPLATOS, "
             "INCPRECIO, MORDART, GORDART, SUBFAMILIA_, IVA_) VALUES ('MEN1', 0, 'A1', NULL, 1, NULL, NULL, NULL, "
             "NULL, NULL, 0, 'SUB', 7)");
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('MEN1', NULL, 2)");
    }
};

using testsupport::Con;
using testsupport::Dejadas;
using testsupport::Tabla;

struct Caso {
    const char *nombre;
    // A fresh object that holds only the record's key.
    std::function<std::unique_ptr<TObjetoGestion>()> nuevo;
    // The tables it owns, for the ways other programs leave them.
    std::vector<Tabla> tablas;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class MaestroGuardadoDeNuevo : public MaestrosGuardadosDeNuevoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestroGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(GetParam().nuevo)));
}

// A kit's own article takes the cost its components make (their articles
// and quantities) and, but for a set menu's, the kit's name: a way that
// changed them would have the save write the article, as KitDejadoPorOtros
// shows.
const std::vector<std::string> kCosteDeLineas = {"ARTICULO_", "FACTOR"};
std::vector<Tabla> ArticuloDelKit(const std::string &codigo, std::vector<std::string> respetar) {
    respetar.push_back("PRECIOCOSTE");
    return {{"ARTICULO", "ARTICULO_ = '" + codigo + "'", respetar}};
}
std::vector<Tabla> Y(std::vector<Tabla> a, const std::vector<Tabla> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Caso kCasos[] = {
    Caso{"VatType", Con<TIva>([](TIva &o) { o.SetCodigo(7); }), {{"IVA", "IVA_ = 7"}}},
    Caso{"Family", Con<TFamilia>([](TFamilia &o) { o.SetCodigo("FAM"); }), {{"FAMILIA", "FAMILIA_ = 'FAM'"}}},
    Caso{"FamilyWithEveryColumn", Con<TFamilia>([](TFamilia &o) { o.SetCodigo("BEB"); }),
         {{"FAMILIA", "FAMILIA_ = 'BEB'"}}},
    // The read joins the subfamily's family: naming none, or one not stored,
    // it reads nothing.
    Caso{"SubfamilyWithItsProperties", Con<SubFamiliaConFamilia>([](TSubFamilia &o) { o.SetCodigo("SUB"); }),
         {{"SUBFAMILIA", "SUBFAMILIA_ = 'SUB'", {"FAMILIA_"}}, {"SUBF_PROP", "SUBFAMILIA_ = 'SUB'"}}},
    Caso{"PropertyWithItsValues", Con<TPropiedad>([](TPropiedad &o) { o.SetCodigo("TALLA"); }),
         {{"PROPIEDAD", "PROPIEDAD_ = 'TALLA'"}, {"VALOR_PROP", "PROPIEDAD_ = 'TALLA'"}}},
    Caso{"Brand", Con<TMarca>([](TMarca &o) { o.SetCodigo("MB"); }), {{"MARCA", "MARCA_ = 'MB'"}}},
    Caso{"BrandWithEveryColumn", Con<TMarca>([](TMarca &o) { o.SetCodigo("MC"); }), {{"MARCA", "MARCA_ = 'MC'"}}},
    Caso{"Fee", Con<TTasa>([](TTasa &o) { o.SetCodigo(5); }), {{"TASAS", "TASA_ = 5"}}},
    Caso{"FeeIncluded", Con<TTasa>([](TTasa &o) { o.SetCodigo(6); }), {{"TASAS", "TASA_ = 6"}}},
    Caso{"SaleType", Con<TTipoVenta>([](TTipoVenta &o) { o.TIPOVENTA_ = "TV"; }),
         {{"TIPOVENTA", "TIPOVENTA_ = 'TV'"}}},
    Caso{"SaleTypeWithEveryColumn", Con<TTipoVenta>([](TTipoVenta &o) { o.TIPOVENTA_ = "LL"; }),
         {{"TIPOVENTA", "TIPOVENTA_ = 'LL'"}}},
    Caso{"Warehouse", Con<TAlmacen>([](TAlmacen &o) { o.SetCodigo("01"); }), {{"ALMACEN", "ALMACEN_ = '01'"}}},
    Caso{"MobileWarehouse", Con<TAlmacen>([](TAlmacen &o) { o.SetCodigo("02"); }),
         {{"ALMACEN", "ALMACEN_ = '02'"}}},
    Caso{"Printer", Con<TImpresora>([](TImpresora &o) { o.Codigo = "COCINA"; }),
         {{"IMPRESORA", "CODIMPRE_ = 'COCINA'"}}},
    Caso{"KitchenMonitor", Con<TZeltora>([](TZeltora &o) { o.Codigo = "BARRA"; }),
         {{"ZELTORA", "CODMON_ = 'BARRA'"}}},
    Caso{"ExtrasGroup", Con<TGrupoExtraArticulo>([](TGrupoExtraArticulo &o) { o.GRUPOEXTRA_ = "SALSAS"; }),
         {{"GRUPOEXTRA", "GRUPOEXTRA_ = 'SALSAS'"}, {"EXTRAART", "GRUPOEXTRA_ = 'SALSAS'"}}},
    // A combined article's own article is the one its row names: one not
    // stored is inserted by the save.
    Caso{"CombinedArticle", Con<TCombinado>([](TCombinado &o) { o.SetCodigo("COMB1"); }),
         Y({{"COMBINADO", "COMBINADO_ = 'COMB1'", {"NOMBRE", "ARTICULO_"}}, {"ARTCOMBINADO", "COMBINADO_ = 'COMB1'", kCosteDeLineas}},
           ArticuloDelKit("COMB1", {"NOMBRE"}))},
    Caso{"Pack", Con<TPack>([](TPack &o) { o.SetCodigo("PACK1"); }),
         Y({{"PACK", "PACK_ = 'PACK1'", {"NOMBRE"}}, {"ARTPACK", "PACK_ = 'PACK1'", kCosteDeLineas}},
           ArticuloDelKit("PACK1", {"NOMBRE"}))},
    Caso{"Voucher", Con<TBono>([](TBono &o) { o.SetCodigo("BONO1"); }),
         Y({{"BONO", "BONO_ = 'BONO1'", {"NOMBRE"}}, {"ARTBONO", "BONO_ = 'BONO1'", kCosteDeLineas}},
           ArticuloDelKit("BONO1", {"NOMBRE"}))},
    Caso{"SetMenu", Con<TMenuTPV>([](TMenuTPV &o) { o.SetCodigo("MEN1"); }),
         Y({{"MENU", "MENU_ = 'MEN1'"}, {"ARTMENU", "MENU_ = 'MEN1'", {"ARTICULO_", "CANTIDAD"}}},
           ArticuloDelKit("MEN1", {}))},
};

using enum testsupport::Dejadas;

// The ways other programs leave a record's rows that change something of
// them; a record not listed holds nothing any way changes (NULL in every
// column but its key: its plain round trip is its case).
const std::map<std::string, std::vector<Dejadas>> kDejadas = {
    {"VatType", {Nulos, Extremos}},
    {"Family", {Nulos, Extremos}},
    {"FamilyWithEveryColumn", {Nulos, Blancos, Extremos}},
    {"SubfamilyWithItsProperties", {Nulos, Blancos, Extremos}},
    {"PropertyWithItsValues", {Nulos, Blancos, Extremos}},
    {"BrandWithEveryColumn", {Nulos, Blancos, Extremos}},
    {"Fee", {Nulos, CodigosSinFila, Extremos}},
    {"FeeIncluded", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"SaleTypeWithEveryColumn", {Nulos, Blancos, Extremos}},
    {"Warehouse", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"MobileWarehouse", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"Printer", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"KitchenMonitor", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"ExtrasGroup", {Nulos, Blancos, CodigosSinFila, Extremos}},
    {"CombinedArticle", {Nulos, Minusculas, Blancos, Sincronizadas, CodigosSinFila, Extremos}},
    {"Pack", {Nulos, Minusculas, Sincronizadas, CodigosSinFila, Extremos}},
    {"Voucher", {Nulos, Minusculas, Sincronizadas, CodigosSinFila, Extremos}},
    {"SetMenu", {Nulos, Minusculas, Blancos, Sincronizadas, CodigosSinFila, Extremos}},
};

std::vector<Dejadas> DejadasDe(const Caso &c) {
    const auto dejadas = kDejadas.find(c.nombre);
    return dejadas == kDejadas.end() ? std::vector<Dejadas>{} : dejadas->second;
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroGuardadoDeNuevo, ::testing::ValuesIn(kCasos), testsupport::NombreDeCaso());

// The same records as each other program leaves their rows, each way that
// changes something of them.
class MaestroDejadoPorOtros : public MaestrosGuardadosDeNuevoTest,
                              public ::testing::WithParamInterface<std::tuple<Caso, Dejadas>> {};

TEST_P(MaestroDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[caso, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, caso.tablas, como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(caso.nuevo)));
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(kCasos, DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a record whose tables are listed leaves out change nothing of its rows.
class MaestroDejadoDeLado : public MaestrosGuardadosDeNuevoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestroDejadoDeLado, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, GetParam().tablas, DejadasDe(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroDejadoDeLado, ::testing::ValuesIn(testsupport::ConTablas(kCasos)),
                         testsupport::NombreDeCaso());

// An extra that shows its article's name shows the new one after a rename,
// though its group was saved meanwhile; a name given to it is stored.
TEST_F(MaestrosGuardadosDeNuevoTest, AnExtraShowsItsArticlesNameWhateverItBecomes) {
    TGrupoExtraArticulo g;
    g.GRUPOEXTRA_ = "SALSAS";
    ASSERT_EQ(g.Consultar(*q_), 1);
    ASSERT_EQ(g.Actualizar(*s_), 1);
    Exec("UPDATE ARTICULO SET NOMBRE = 'Alioli casero' WHERE ARTICULO_ = 'A1'");
    TGrupoExtraArticulo leido;
    leido.GRUPOEXTRA_ = "SALSAS";
    ASSERT_EQ(leido.Consultar(*q_), 1);
    // Ordered by ORDENEXTRA: the row without one first.
    TExtraArticulo &alioli = *leido.GetExtra(1);
    ASSERT_TRUE(alioli.Articulo);
    EXPECT_EQ(alioli.GetTexto(), "Alioli casero");

    alioli.Articulo->SetNombre("Ajoaceite");
    ASSERT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT DESCEXTRA FROM EXTRAART WHERE GRUPOEXTRA_ = 'SALSAS' AND ORDENEXTRA = 1").toString(),
              "Ajoaceite");
}

// A kit whose own name another program left NULL keeps its article's name
// through an unchanged save (mirroring the empty name would blank the
// article), and a name the user gives it reaches the article as always.
TEST_F(MaestrosGuardadosDeNuevoTest, AKitWithoutANameLeavesItsArticlesNameAndANameGivenReachesIt) {
    const struct {
        const char *tabla, *columna, *codigo, *nombre;
        std::function<std::unique_ptr<TKit>()> nuevo;
    } casos[] = {
        {"BONO", "BONO_", "BONO1", "Diez cafés", [] { return std::make_unique<TBono>(); }},
        {"COMBINADO", "COMBINADO_", "COMB1", "Bocadillo", [] { return std::make_unique<TCombinado>(); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tabla);
        Exec(std::string("UPDATE ") + c.tabla + " SET NOMBRE = NULL WHERE " + c.columna + " = '" + c.codigo + "'");
        const auto nuevo = [&] {
            auto k = c.nuevo();
            k->SetCodigo(c.codigo);
            return std::unique_ptr<TObjetoGestion>(std::move(k));
        };
        EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(nuevo)));
        EXPECT_EQ(Scalar(std::string("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = '") + c.codigo + "'").toString(),
                  c.nombre);

        auto k = c.nuevo();
        k->SetCodigo(c.codigo);
        ASSERT_GE(k->Consultar(*q_), 1);  // a row per component
        k->SetNombre("Nuevo nombre");
        ASSERT_EQ(k->Actualizar(*s_), 1);
        EXPECT_EQ(Scalar(std::string("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = '") + c.codigo + "'").toString(),
                  "Nuevo nombre");
    }
}

// Every save of a kit puts its own article in step with it: the cost its
// components make now and the kit's name (a set menu's article keeps the
// name its row holds; a kit whose name another program left NULL leaves its
// article's). Another program that left the article, the kit or a component
// otherwise finds, after the kit was read and saved unchanged, exactly what
// `enPaso` says of the article, and nothing else of any row changed: the rest
// of the article's row as it was read.
struct KitDejado {
    const char *nombre;
    std::function<std::unique_ptr<TObjetoGestion>()> nuevo;
    const char *como;    // what another program ran
    const char *enPaso;  // the UPDATE of the own article the save amounts to (none: the save writes nothing)
};

void PrintTo(const KitDejado &k, std::ostream *os) { *os << k.nombre; }

class KitDejadoPorOtros : public MaestrosGuardadosDeNuevoTest, public ::testing::WithParamInterface<KitDejado> {};

TEST_P(KitDejadoPorOtros, AnUnchangedSaveWritesItsArticlesCostFromItsComponentsAndTheKitsName) {
    const KitDejado &k = GetParam();
    testsupport::Instantanea esperada;
    {
        db::Savepoint probar(*tr_);
        Exec(k.como);
        if (*k.enPaso) Exec(k.enPaso);
        esperada = testsupport::TomarInstantanea(*tr_);
        probar.rollback();
    }
    const testsupport::Instantanea fixture = testsupport::TomarInstantanea(*tr_);
    Exec(k.como);
    ASSERT_NE(testsupport::Diferencias(fixture, testsupport::TomarInstantanea(*tr_)), "")
        << "the case changes no row: it repeats the plain round trip";
    auto kit = k.nuevo();
    ASSERT_GT(kit->Consultar(*q_), 0);
    EXPECT_EQ(kit->Actualizar(*s_), 1);
    EXPECT_EQ(testsupport::Diferencias(esperada, testsupport::TomarInstantanea(*tr_)), "");
}

const auto kBono = Con<TBono>([](TBono &o) { o.SetCodigo("BONO1"); });
const auto kPack = Con<TPack>([](TPack &o) { o.SetCodigo("PACK1"); });
const auto kCombinado = Con<TCombinado>([](TCombinado &o) { o.SetCodigo("COMB1"); });
const auto kMenu = Con<TMenuTPV>([](TMenuTPV &o) { o.SetCodigo("MEN1"); });

// The fixture's kits cost what their components make: the voucher 10 × 0.5,
// the pack 3 × 0.5, the combined article 2 × 2 (and a line without factor of
// an article no longer in the catalogue), the menu its one dish's 2. A
// change marks the article to be sent again (SINCRONIZADO 'N').
INSTANTIATE_TEST_SUITE_P(
    Kits, KitDejadoPorOtros,
    ::testing::Values(
        KitDejado{"VoucherWhoseArticleHasAnotherCost", kBono,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 6 WHERE ARTICULO_ = 'BONO1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 5, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWhoseComponentCostsMoreSince", kBono,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0.6 WHERE ARTICULO_ = 'A2'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 6, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWithALineWithoutFactor", kBono, "UPDATE ARTBONO SET FACTOR = NULL WHERE BONO_ = 'BONO1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWithoutComponents", kBono, "DELETE FROM ARTBONO WHERE BONO_ = 'BONO1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWhoseComponentAndArticleHaveNoCost", kBono,
                  "UPDATE ARTICULO SET PRECIOCOSTE = NULL WHERE ARTICULO_ IN ('A2', 'BONO1')",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWithABlankAfterItsName", kBono,
                  "UPDATE BONO SET NOMBRE = 'Diez cafés ' WHERE BONO_ = 'BONO1'",
                  "UPDATE ARTICULO SET NOMBRE = 'Diez cafés ', SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWhoseArticleHasABlankAfterItsName", kBono,
                  "UPDATE ARTICULO SET NOMBRE = 'Diez cafés ' WHERE ARTICULO_ = 'BONO1'",
                  "UPDATE ARTICULO SET NOMBRE = 'Diez cafés', SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"VoucherWhoseArticleHasAnotherName", kBono,
                  "UPDATE ARTICULO SET NOMBRE = 'Bono de diez cafés' WHERE ARTICULO_ = 'BONO1'",
                  "UPDATE ARTICULO SET NOMBRE = 'Diez cafés', SINCRONIZADO = 'N' WHERE ARTICULO_ = 'BONO1'"},
        KitDejado{"PackWhoseArticleHasAnotherCost", kPack,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 2 WHERE ARTICULO_ = 'PACK1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 1.5, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'PACK1'"},
        KitDejado{"PackWithoutComponents", kPack, "DELETE FROM ARTPACK WHERE PACK_ = 'PACK1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'PACK1'"},
        KitDejado{"PackWhoseComponentAndArticleHaveNoCost", kPack,
                  "UPDATE ARTICULO SET PRECIOCOSTE = NULL WHERE ARTICULO_ IN ('A2', 'PACK1')",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'PACK1'"},
        KitDejado{"PackWithoutANameWhoseArticleHasOne", kPack,
                  "UPDATE ARTICULO SET NOMBRE = 'Pack de pan' WHERE ARTICULO_ = 'PACK1'", ""},
        KitDejado{"CombinedArticleWhoseArticleHasAnotherCost", kCombinado,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 9 WHERE ARTICULO_ = 'COMB1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 4, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'COMB1'"},
        KitDejado{"CombinedArticleWhoseComponentCostsMoreSince", kCombinado,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 3 WHERE ARTICULO_ = 'A1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 6, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'COMB1'"},
        KitDejado{"CombinedArticleWithoutComponents", kCombinado,
                  "DELETE FROM ARTCOMBINADO WHERE COMBINADO_ = 'COMB1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'COMB1'"},
        KitDejado{"CombinedArticleWhoseComponentAndArticleHaveNoCost", kCombinado,
                  "UPDATE ARTICULO SET PRECIOCOSTE = NULL WHERE ARTICULO_ IN ('A1', 'COMB1')",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'COMB1'"},
        KitDejado{"SetMenuWhoseArticleHasAnotherCost", kMenu,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 7 WHERE ARTICULO_ = 'MEN1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 2, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'MEN1'"},
        KitDejado{"SetMenuWhoseDishCostsMoreSince", kMenu,
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0.6 WHERE ARTICULO_ = 'A1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0.6, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'MEN1'"},
        KitDejado{"SetMenuWithoutDishes", kMenu, "DELETE FROM ARTMENU WHERE MENU_ = 'MEN1'",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'MEN1'"},
        KitDejado{"SetMenuWhoseDishAndArticleHaveNoCost", kMenu,
                  "UPDATE ARTICULO SET PRECIOCOSTE = NULL WHERE ARTICULO_ IN ('A1', 'MEN1')",
                  "UPDATE ARTICULO SET PRECIOCOSTE = 0, SINCRONIZADO = 'N' WHERE ARTICULO_ = 'MEN1'"},
        KitDejado{"SetMenuWhoseArticleHasAName", kMenu,
                  "UPDATE ARTICULO SET NOMBRE = 'Menú del día' WHERE ARTICULO_ = 'MEN1'", ""}),
    testsupport::NombreDeCaso());

// A menu whose dish the user changes gives its article the cost its dishes
// make now, whatever the row held.
TEST_F(MaestrosGuardadosDeNuevoTest, AMenuWhoseDishChangesWritesItsNewCost) {
    Exec("UPDATE ARTICULO SET PRECIOCOSTE = 7 WHERE ARTICULO_ = 'MEN1'");
    TMenuTPV m;
    m.SetCodigo("MEN1");
    ASSERT_GT(m.Consultar(*q_), 0);
    ASSERT_EQ(m.GetNumGrupos(), 1);
    ASSERT_EQ(m.GetGrupo(0)->Articulos.size(), 1u);
    m.GetGrupo(0)->Articulos[0]->CantidadComponente = 2;
    m.Actualizar(*s_);
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'MEN1'").toDouble(), 4);
}

// A subfamily saved with properties set after the read stores exactly them.
TEST_F(MaestrosGuardadosDeNuevoTest, ASubfamilysPropertiesSetAfterTheReadAreStored) {
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    SubFamiliaConFamilia sf;
    sf.SetCodigo("SUB");
    ASSERT_EQ(sf.Consultar(*q_), 1);
    auto color = std::make_unique<TPropiedad>();
    color->SetCodigo("COLOR");
    sf.Propiedades.Add(std::move(color));
    ASSERT_EQ(sf.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT LIST(PROPIEDAD_) FROM SUBF_PROP WHERE SUBFAMILIA_ = 'SUB'").toString(), "COLOR");
}

}  // namespace
