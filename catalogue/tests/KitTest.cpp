// The composite-article base and combined articles: presets, cost price, the
// own article kept in step, the decrement of tracked components (a failing
// one reported), and the COMBINADO rows against the engine.
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/SubFamilia.h"
#include "db/Error.h"
#include "framework/Magnitud.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <map>
#include <tuple>
#include <stdexcept>
#include <string>

namespace {

// A kit of no particular kind, for what the base does alone.
class KitPrueba : public TKit {
public:
    // The list is created here because Componentes is a pointer that can be null, as it is in a
    // TMenuTPV, and these tests add components straight away.
    KitPrueba() { Componentes = std::make_unique<std::vector<ArticuloSuelto>>(); }
    void SetDatos(const db::Query &) override {}
    void SetDatosCabecera(const db::Query &) override {}
    // Adds a component with its code, cost and factor and hands it back, so that a test can go on
    // to set more, such as its availability flag. A factor of 1 is the neutral value for both the
    // cost and the decrement.
    TArticulo &Componente(const std::string &codigo, double coste = 0, double factor = 1) {
        TArticulo &c = AddComponente();
        c.SetCodigo(codigo);
        c.SetPrecioCoste(coste);
        c.SetFactor(factor);
        return c;
    }
};

// Every kind goes through the same checks twice. The first round sees the constructed object,
// which is then dirtied and reset, and the second round must find the same state after Init.
TEST(KitTest, EachKindPresetsItsOwnArticleAtConstructionAndInit) {
    struct Caso {
        const char *tabla, *clave, *nombre, *tipo, *familia, *subfamilia;
        int iva;
        // Each kind is built through a function returning the base pointer, so one loop can test
        // all four through the TKit interface.
        std::function<std::unique_ptr<TKit>()> crear;
    } casos[] = {
        {"COMBINADO", "COMBINADO_", "Combinado", "COMBI", "COM", "COMB", 10,
         [] { return std::make_unique<TCombinado>(); }},
        {"MENU", "MENU_", "Menú", "MENU", "MEN", "MENU", 10, [] { return std::make_unique<TMenuTPV>(); }},
        {"PACK", "PACK_", "Pack de artículos", "PACKAR", "PAC", "PACK", 21, [] { return std::make_unique<TPack>(); }},
        {"BONO", "BONO_", "Bono", "BONO", "", "", 21, [] { return std::make_unique<TBono>(); }},
    };
    for (const Caso &c : casos) {
        std::unique_ptr<TKit> kit = c.crear();
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            SCOPED_TRACE(std::string(c.tabla) + (vuelta ? " after Init" : " constructed"));
            EXPECT_EQ(kit->NombreTabla, c.tabla);
            EXPECT_EQ(kit->CamposClave, c.clave);
            EXPECT_EQ(kit->NombreObjeto, c.nombre);
            EXPECT_EQ(kit->TipoObjeto, c.tipo);
            EXPECT_EQ(kit->LongitudCodigo, 14);
            EXPECT_EQ(kit->CODIGO, "");
            EXPECT_EQ(kit->NOMBRE, "");
            EXPECT_EQ(kit->PRECIO, 0);
            EXPECT_TRUE(kit->Nuevo);
            EXPECT_FALSE(kit->Modificado || kit->Cargado);
            const TArticulo &a = *kit->Articulo;
            EXPECT_EQ(a.ARTICULO_, "");
            EXPECT_EQ(a.NOMBRE, "");
            EXPECT_EQ(a.GetFamilia().FAMILIA_, c.familia);
            EXPECT_EQ(a.GetSubFamilia().SUBFAMILIA_, c.subfamilia);
            // This compares pointers, not codes: the subfamily must refer to the very family
            // object the article holds, so a change to that family is seen through both.
            EXPECT_EQ(a.GetSubFamilia().Familia, a.Familia) << "a kit's own article shares its family";
            EXPECT_EQ(a.GetIva().IVA_, c.iva);
            EXPECT_EQ(a.IvaCompra->IVA_, c.iva);
            EXPECT_EQ(a.GetMagnitud().MAGNITUD_, "U");
            EXPECT_EQ(kit->GetNumComponentes(), 0);
            // Dirty everything before the reset.
            kit->SetCodigo("K1");
            kit->SetNombre("Kit");
            kit->SetPrecio(9);
            kit->Articulo->GetFamilia().SetCodigo("XXX");
            kit->Articulo->SetPrecioCoste(4);
            kit->SetNuevo(false);
            kit->SetCargado(true);
            // The list is tested for null first, since a menu has none; a menu's contents are its
            // groups, dirtied on the next line.
            if (kit->Componentes) kit->Componentes->push_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
            if (auto *menu = dynamic_cast<TMenuTPV *>(kit.get())) menu->Grupos.push_back(std::make_unique<TGrupo>());
            kit->Init();
            if (auto *menu = dynamic_cast<TMenuTPV *>(kit.get())) {
                EXPECT_EQ(menu->GetNumGrupos(), 0);
            }
            // The cost and the price taken from the own article are not among the checks at the
            // top of the loop, so they are looked at here, right after the reset.
            EXPECT_EQ(kit->Articulo->PRECIOCOSTE, 0);
            EXPECT_EQ(kit->GetPrecio(), 0);
        }
    }
}

// TKit::Init clears the kit's own fields but not the article or the list. The four real kinds do
// come back clean from Init, as the test above shows, so a new kind has to reset these two itself.
TEST(KitTest, TheBaseResetLeavesOwnArticleAndComponents) {
    KitPrueba kit;
    kit.SetCodigo("K1");
    kit.Componente("C1");
    kit.Init();
    EXPECT_EQ(kit.CODIGO, "");
    EXPECT_EQ(kit.GetNumComponentes(), 1);
    EXPECT_EQ(kit.Articulo->ARTICULO_, "K1");
}

// The setters write the value into the kit and into its own article. The way back is different:
// GetPrecio reads the article, so it can part from the PRECIO field.
TEST(KitTest, CodeNameAndPriceFollowTheOwnArticle) {
    KitPrueba kit;
    kit.SetCodigo("K1");
    kit.SetNombre("Kit uno");
    kit.SetPrecio(7.5);
    EXPECT_EQ(kit.Articulo->ARTICULO_, "K1");
    EXPECT_EQ(kit.Articulo->NOMBRE, "Kit uno");
    EXPECT_EQ(kit.Articulo->TARIFA1, 7.5);
    // Changing the article directly bypasses the kit: GetPrecio now gives 8.25 while PRECIO keeps
    // the 7.5 set earlier.
    kit.Articulo->SetTarifa1(8.25);
    EXPECT_EQ(kit.GetPrecio(), 8.25) << "the price is the own article's TARIFA1";
    EXPECT_EQ(kit.PRECIO, 7.5);

    // SetKeyValue changes the kit's code alone, unlike SetCodigo, which also passes it to the own
    // article. After this call the two codes differ, K2 and K1.
    kit.SetKeyValue(db::Value("K2"));
    EXPECT_EQ(kit.CODIGO, "K2");
    EXPECT_EQ(kit.GetKeyValue().toString(), "K2");
    EXPECT_EQ(kit.Articulo->ARTICULO_, "K1") << "the key alone leaves the own article";
    EXPECT_EQ(kit.GetDescripcion(), "Kit uno");
}

// The three-component case adds 2.5 × 2, 1.2 × 3 and 4 × 0.5, that is 5 + 3.6 + 2 = 10.6. An empty
// list costs 0.
TEST(KitTest, CostPriceIsTheSumOfCostTimesFactor) {
    struct Caso {
        std::vector<std::pair<double, double>> componentes;  // cost, factor
        double esperado;
    } casos[] = {
        {{}, 0},
        {{{2.5, 2}}, 5},
        {{{2.5, 2}, {1.2, 3}, {4, 0.5}}, 5 + 3.6 + 2},
    };
    for (const Caso &c : casos) {
        KitPrueba kit;
        // The article starts with a cost of 99, so the empty case also proves that a sum of 0 is
        // written and the old cost does not linger.
        kit.Articulo->SetPrecioCoste(99);
        int i = 0;
        for (auto [coste, factor] : c.componentes) kit.Componente("C" + std::to_string(++i), coste, factor);
        EXPECT_DOUBLE_EQ(kit.CalcularPrecioCoste(), c.esperado);
        EXPECT_DOUBLE_EQ(kit.Articulo->PRECIOCOSTE, c.esperado) << "stored on the own article";
    }
}

// Both ends of the range are checked, and so is a kit whose list pointer is null: it raises the
// same exception, so callers need not test for the list first.
TEST(KitTest, AComponentOutsideTheListRaises) {
    KitPrueba kit;
    kit.Componente("C1");
    EXPECT_EQ(kit.GetComponente(0)->ARTICULO_, "C1");
    EXPECT_THROW(kit.GetComponente(1), std::out_of_range);
    EXPECT_THROW(kit.GetComponente(-1), std::out_of_range);
    TMenuTPV menu;  // no component list at all
    EXPECT_THROW(menu.GetComponente(0), std::out_of_range);
}

TEST(KitTest, CopiesOfACombinedArticleAreDeep) {
    TCombinado origen;
    origen.SetCodigo("CB1");
    origen.SetNombre("Desayuno");
    origen.SetPrecio(4.5);
    origen.Propiedad->SetCodigo("TAM");
    origen.Valor->SetValor("G");
    // The list owns the new article, and the reference taken here is used to fill it and, later,
    // to compare its address with the copy's.
    TArticulo &c = *origen.Componentes->emplace_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
    c.SetCodigo("CAFE");
    c.SetFactor(2);
    c.GetFamilia().SetCodigo("BEB");

    TCombinado copia;
    copia.Assign(origen);
    EXPECT_EQ(copia.CODIGO, "CB1");
    EXPECT_EQ(copia.NOMBRE, "Desayuno");
    EXPECT_EQ(copia.GetPrecio(), 4.5);
    EXPECT_EQ(copia.Articulo->ARTICULO_, "CB1");
    EXPECT_EQ(copia.Propiedad->PROPIEDAD_, "TAM");
    EXPECT_EQ(copia.Valor->VALOR, "G");
    // The copied value must point to the copy's own property. A pointer to the source's property
    // would dangle once the source is destroyed.
    EXPECT_EQ(copia.Valor->Propiedad, copia.Propiedad.get());
    ASSERT_EQ(copia.GetNumComponentes(), 1);
    TArticulo &cc = *copia.GetComponente(0);
    // Different addresses show that the component was cloned and not shared, and the same is asked
    // of its family below. Equal codes alone would not prove either.
    EXPECT_NE(&cc, &c);
    EXPECT_EQ(cc.ARTICULO_, "CAFE");
    EXPECT_EQ(cc.FACTOR, 2);
    EXPECT_NE(cc.Familia, c.Familia);
    EXPECT_EQ(cc.GetFamilia().FAMILIA_, "BEB");
}

// ---- Against the engine ----------------------------------------------------------------

class KitDbTest : public MasterDbTest<> {
protected:
    // An article row as another terminal writes it.
    void Articulo(const std::string &codigo, const std::string &nombre, double coste = 0, bool disponibilidad = false,
                  double cantidad = 0, const std::string &fechaBaja = "NULL") {
        // fechaBaja goes into the statement without quotes, which lets its default be the keyword
        // NULL; a real date has to bring its own quotes. AFECTA_STOCK is written as 'S' in every
        // row, so a test that needs another value updates it afterwards.
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE, DISPONIBILIDAD, CANTDISPONIBLE, AFECTA_STOCK, "
             "FECHABAJA) VALUES ('" +
             codigo + "', '" + nombre + "', " + std::to_string(coste) + ", " + (disponibilidad ? "1" : "0") + ", " +
             std::to_string(cantidad) + ", 'S', " + fechaBaja + ")");
    }
    void Combinado(const std::string &codigo, const std::string &base, const std::string &nombre,
                   const std::vector<std::pair<std::string, double>> &componentes) {
        // An empty base is written as NULL, anything else as a quoted code. The base does not need
        // an article row behind it: other tests use "BASE" without creating one.
        Exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE) VALUES ('" + codigo + "', " +
             (base.empty() ? std::string("NULL") : "'" + base + "'") + ", '" + nombre + "')");
        for (const auto &[articulo, factor] : componentes)
            Exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('" + codigo + "', '" + articulo +
                 "', " + std::to_string(factor) + ")");
    }
    int Filas(const std::string &tabla, const std::string &donde) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde).toInt();
    }
    // The own article's routing, bar code and stock rows.
    void Satelites(const std::string &codigo) {
        // The rows are written directly and not through the article, so a save that disturbs them
        // can be detected. The stock of 7 is the figure ExpectSatelites looks for.
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
        Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK, EXMIN) VALUES ('" + codigo + "', 'A01', 7, 2)");
        Exec("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) VALUES ('" + codigo + "', 'COC')");
        Exec("INSERT INTO ARTIMPRE (ARTICULO_, CODIMPRE_) VALUES ('" + codigo + "', 'BARRA')");
        Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('8400001', '" + codigo + "', 0)");
    }
    void ExpectSatelites(const std::string &codigo) {
        // One row in each table shows that the save neither removed nor duplicated them, and the
        // stock still at 7 shows that it was not reset.
        const std::string donde = "ARTICULO_ = '" + codigo + "'";
        EXPECT_EQ(Filas("ARTMONITOR", donde), 1);
        EXPECT_EQ(Filas("ARTIMPRE", donde), 1);
        EXPECT_EQ(Filas("CODIGOBARRAS", donde), 1);
        EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE " + donde).toDouble(), 7);
    }
};

// Consultar returns the number of joined rows, not of components: two components give 2, a
// combined article without any still gives 1, and an unknown code gives 0. A result of 1 therefore
// does not tell one component from none.
TEST_F(KitDbTest, ACombinedArticleReadsWithAndWithoutComponents) {
    Articulo("CB1", "Desayuno base");
    Articulo("CAFE", "Café", 0.3);
    Articulo("TOST", "Tostada", 0.5);
    Combinado("CB1", "CB1", "Desayuno", {{"CAFE", 1}, {"TOST", 2}});
    Combinado("CB2", "CB1", "Vacío", {});

    TCombinado c;
    c.SetCodigo("CB1");
    EXPECT_EQ(c.Consultar(*q_), 2);
    EXPECT_FALSE(c.Nuevo || c.Modificado);
    EXPECT_TRUE(c.Cargado);
    EXPECT_EQ(c.NOMBRE, "Desayuno");
    // The article's row says "Desayuno base", yet after the read its object holds the kit's name,
    // since that is the one that prevails in memory.
    EXPECT_EQ(c.Articulo->NOMBRE, "Desayuno") << "the kit's name goes to the own article";
    ASSERT_EQ(c.GetNumComponentes(), 2);
    // The components are gathered by code because the full read is not held to any order here,
    // unlike the light load, which is checked position by position.
    std::map<std::string, double> leidos;
    for (int i = 0; i < 2; ++i) leidos[c.GetComponente(i)->ARTICULO_] = c.GetComponente(i)->FACTOR;
    EXPECT_EQ(leidos, (std::map<std::string, double>{{"CAFE", 1}, {"TOST", 2}}));

    TCombinado vacio;
    vacio.SetCodigo("CB2");
    vacio.Componentes->push_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));  // freed by the read
    EXPECT_EQ(vacio.Consultar(*q_), 1) << "the COMBINADO row joined to nothing";
    EXPECT_EQ(vacio.NOMBRE, "Vacío");
    EXPECT_EQ(vacio.GetNumComponentes(), 0);
    EXPECT_EQ(vacio.Articulo->ARTICULO_, "CB1") << "CODARTBASE";

    TCombinado ninguno;
    ninguno.SetCodigo("NO");
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_TRUE(ninguno.Existe(*q_) == false);
    EXPECT_TRUE(c.Existe(*q_));
}

TEST_F(KitDbTest, SavingWritesTheHeaderRulesAndTheComponentsInListOrder) {
    Articulo("CAFE", "Café", 0.3);
    Articulo("TOST", "Tostada", 0.5);
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('OTRO', 'Base de otro código')");
    // The property and its value are stored only when both have text: "TAM" with "G" is written,
    // while "TAM" alone, "G" alone or two blanks leave both columns NULL. An article row is
    // created only when the base code is the kit's own.
    struct Caso {
        const char *codigo, *base, *propiedad, *valor;
        bool conValor;    // propiedad_ and valor_prop written
        bool baseNueva;   // an ARTICULO row inserted under the base code
    } casos[] = {
        {"CB1", "CB1", "TAM", "G", true, true},
        {"CB2", "  ", "TAM", "", false, false},   // blank base code: NULL, no article
        {"CB3", "OTRO", "", "G", false, false},   // base under another code: left alone
        {"CB4", "CB4", " ", " ", false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        // Counted anew in each round, because earlier cases may have added their article; the
        // check is then on the growth, which is 1 or 0.
        const int articulos = Filas("ARTICULO", "1=1");
        TCombinado k;
        k.SetCodigo(c.codigo);
        k.SetNombre("Combinado " + std::string(c.codigo));
        k.Articulo->SetCodigo(c.base);
        // The mark is set to true on purpose: the row must still be stored with "N", so saving the
        // kit overrides what the article carried.
        k.Articulo->SetSincronizado(true);
        k.Propiedad->SetCodigo(c.propiedad);
        k.Valor->SetValor(c.valor);
        for (const char *codigo : {"TOST", "CAFE"}) {
            TArticulo &comp = *k.Componentes->emplace_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
            comp.SetCodigo(codigo);
            comp.SetPrecioCoste(codigo == std::string("TOST") ? 0.5 : 0.3);
            comp.SetFactor(2);
        }
        const db::DateTime antes = db::DateTime::now();
        EXPECT_EQ(k.Insertar(*s_), 1);
        EXPECT_FALSE(k.Nuevo || k.Modificado || k.Cargado);
        // The cost is worked out during the insert, with no call to CalcularPrecioCoste in the
        // test: 0.5 × 2 + 0.3 × 2 = 1.6. The same figure must reach the article's row.
        EXPECT_DOUBLE_EQ(k.Articulo->PRECIOCOSTE, 1.6);

        const std::string donde = "COMBINADO_ = '" + std::string(c.codigo) + "'";
        EXPECT_EQ(Filas("ARTICULO", "1=1"), articulos + (c.baseNueva ? 1 : 0));
        EXPECT_EQ(Scalar("SELECT ARTICULO_ FROM COMBINADO WHERE " + donde).isNull(), std::string(c.base) == "  ");
        EXPECT_EQ(Scalar("SELECT PROPIEDAD_ FROM COMBINADO WHERE " + donde).isNull(), !c.conValor);
        EXPECT_EQ(Scalar("SELECT VALOR_PROP FROM COMBINADO WHERE " + donde).isNull(), !c.conValor);
        if (c.baseNueva) {
            const std::string art = "ARTICULO_ = '" + std::string(c.codigo) + "'";
            EXPECT_EQ(Scalar("SELECT SINCRONIZADO FROM ARTICULO WHERE " + art).toString(), "N");
            // FECHAALTA is compared with a moment taken just before the insert, less one second,
            // so that a small difference in how the time is stored does not fail the test.
            EXPECT_GE(Scalar("SELECT FECHAALTA FROM ARTICULO WHERE " + art).toDateTime(), antes.addSeconds(-1));
            EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE " + art).toDouble(), 1.6);
        }
        db::Query q(*tr_);
        // Sorted by article so that the comparison is fixed: CAFE comes first here although TOST
        // was added first.
        q.sql().add("SELECT ARTICULO_, FACTOR FROM ARTCOMBINADO WHERE " + donde + " ORDER BY ARTICULO_");
        q.open();
        std::vector<std::pair<std::string, double>> filas;
        for (q.first(); !q.eof(); q.next()) filas.emplace_back(q.field(0).asString(), q.field(1).asFloat());
        q.close();
        EXPECT_EQ(filas, (std::vector<std::pair<std::string, double>>{{"CAFE", 2}, {"TOST", 2}}));
    }
    // Case CB3 used OTRO as its base under a different code, so the name the kit gave its own
    // article must not have reached that row.
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'OTRO'").toString(), "Base de otro código");
}

// The header and the component rows are rewritten in both cases, but the ARTICULO row only when
// its code is the kit's. CB1 shows the first situation, and CB3, based on OTRO, the second.
TEST_F(KitDbTest, AnUpdateRewritesTheOwnArticleOnlyUnderTheKitsCode) {
    Articulo("CAFE", "Café", 0.3);
    Articulo("TOST", "Tostada", 0.5);
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('OTRO', 'Base de otro código', 9)");
    Articulo("CB1", "Desayuno");
    Combinado("CB1", "CB1", "Desayuno", {{"CAFE", 1}, {"TOST", 2}});
    Combinado("CB3", "OTRO", "Merienda", {{"CAFE", 1}});

    TCombinado propio;
    propio.SetCodigo("CB1");
    ASSERT_EQ(propio.Consultar(*q_), 2);
    propio.SetNombre("Desayuno grande");
    // Erasing the element also destroys the article it owns. The save must then bring ARTCOMBINADO
    // from two rows down to one.
    propio.Componentes->erase(propio.Componentes->begin());  // one component left
    EXPECT_EQ(propio.Actualizar(*s_), 1);
    EXPECT_FALSE(propio.Nuevo || propio.Modificado);
    EXPECT_TRUE(propio.Cargado);
    EXPECT_EQ(Filas("ARTCOMBINADO", "COMBINADO_ = 'CB1'"), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM COMBINADO WHERE COMBINADO_ = 'CB1'").toString(), "Desayuno grande");
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'CB1'").toString(), "Desayuno grande");
    // Which component was erased depends on the read order, so the expected cost is computed from
    // the one that remains: 0.3 × 1 if it is CAFE, 0.5 × 2 if it is TOST.
    const double coste = propio.GetComponente(0)->PRECIOCOSTE * propio.GetComponente(0)->FACTOR;
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'CB1'").toDouble(), coste);

    TCombinado ajeno;
    ajeno.SetCodigo("CB3");
    ASSERT_EQ(ajeno.Consultar(*q_), 1);
    EXPECT_EQ(ajeno.Articulo->ARTICULO_, "OTRO");
    ajeno.SetNombre("Merienda nueva");  // the own article's name follows, but its row is not ours
    EXPECT_EQ(ajeno.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'OTRO'").toString(), "Base de otro código");
    // The kit's components cost 0.3, so a cost still at 9 shows that the computed figure was not
    // written to an article belonging to another code.
    EXPECT_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'OTRO'").toDouble(), 9);
    EXPECT_EQ(Scalar("SELECT ARTICULO_ FROM COMBINADO WHERE COMBINADO_ = 'CB3'").toString(), "OTRO");
}

TEST_F(KitDbTest, SavingACombinedArticleReadBackKeepsItsOwnArticlesRows) {
    Articulo("CAFE", "Café", 0.3);
    Articulo("CB1", "Desayuno");
    Satelites("CB1");
    Combinado("CB1", "CB1", "Desayuno", {{"CAFE", 1}});
    TCombinado k;
    k.SetCodigo("CB1");
    ASSERT_EQ(k.Consultar(*q_), 1);
    // This confirms that the read brought the stock row along, so the update below is tried on an
    // article with its warehouses loaded and not on an empty one.
    EXPECT_EQ(k.Articulo->Almacenes.size(), 1u) << "stock rows read with the own article";
    k.Actualizar(*s_);
    ExpectSatelites("CB1");
}

TEST_F(KitDbTest, TheLightLoadTakesStockFlagsNameAndBaseCode) {
    Articulo("CAFE", "Café", 0.3, true, 12);
    Articulo("TOST", "Tostada", 0.5);
    Exec("UPDATE ARTICULO SET AFECTA_STOCK = 'N' WHERE ARTICULO_ = 'TOST'");
    // TOST is stored before CAFE, and CargarComponentes must return them by article code, so index
    // 0 is CAFE and index 1 is TOST.
    Combinado("CB1", "BASE", "Desayuno", {{"TOST", 2}, {"CAFE", 1.5}});
    Combinado("CB2", "CB2", "Vacío", {});

    TCombinado k;
    k.SetCodigo("CB1");
    k.CargarComponentes(*q_);
    EXPECT_EQ(k.NOMBRE, "Desayuno");
    EXPECT_EQ(k.Articulo->NOMBRE, "Desayuno");
    EXPECT_EQ(k.Articulo->ARTICULO_, "BASE");
    ASSERT_EQ(k.GetNumComponentes(), 2);
    const TArticulo &cafe = *k.GetComponente(0);  // ordered by article
    EXPECT_EQ(cafe.ARTICULO_, "CAFE");
    EXPECT_EQ(cafe.NOMBRE, "Café");
    EXPECT_EQ(cafe.FACTOR, 1.5);
    EXPECT_TRUE(cafe.AFECTA_STOCK);
    EXPECT_TRUE(cafe.DISPONIBILIDAD);
    EXPECT_EQ(cafe.CANTDISPONIBLE, 12);
    const TArticulo &tostada = *k.GetComponente(1);
    EXPECT_EQ(tostada.ARTICULO_, "TOST");
    EXPECT_FALSE(tostada.AFECTA_STOCK);
    EXPECT_FALSE(tostada.DISPONIBILIDAD);

    // With no components the light load changes nothing, not even the name, although the COMBINADO
    // row exists. Consultar differs: it reads the header of an empty combined article too.
    TCombinado vacio;
    vacio.SetCodigo("CB2");
    vacio.SetNombre("Sin leer");
    vacio.Articulo->SetCodigo("PREVIO");
    vacio.CargarComponentes(*q_);
    EXPECT_EQ(vacio.GetNumComponentes(), 0);
    EXPECT_EQ(vacio.NOMBRE, "Sin leer");
    EXPECT_EQ(vacio.Articulo->ARTICULO_, "PREVIO");
}

// The COMBINADO row and its component rows go, and the list in memory is emptied, but the article
// under the same code stays in its table.
TEST_F(KitDbTest, DeletingLeavesTheOwnArticle) {
    Articulo("CAFE", "Café");
    Articulo("CB1", "Desayuno");
    Combinado("CB1", "CB1", "Desayuno", {{"CAFE", 1}});
    TCombinado k;
    k.SetCodigo("CB1");
    ASSERT_EQ(k.Consultar(*q_), 1);
    EXPECT_EQ(k.Eliminar(*s_), 1);
    EXPECT_EQ(k.GetNumComponentes(), 0);
    EXPECT_FALSE(k.Nuevo || k.Modificado);
    // Cargado remains true after the delete, so it must not be taken as a sign that the row still
    // exists.
    EXPECT_TRUE(k.Cargado);
    EXPECT_EQ(Filas("COMBINADO", "COMBINADO_ = 'CB1'"), 0);
    EXPECT_EQ(Filas("ARTCOMBINADO", "COMBINADO_ = 'CB1'"), 0);
    EXPECT_EQ(Filas("ARTICULO", "ARTICULO_ = 'CB1'"), 1);
}

TEST_F(KitDbTest, HeaderColumnsOnlyFromAPlainRow) {
    Combinado("CB1", "BASE", "Desayuno", {});
    q_->sql().add("SELECT * FROM COMBINADO");
    q_->open();
    TCombinado k;
    // The own article gets a code beforehand to show that the header loader does not touch it: the
    // row says "BASE", yet "PREVIO" stays, and the name read goes to the kit alone.
    k.Articulo->SetCodigo("PREVIO");
    k.SetDatosCabecera(*q_);
    q_->close();
    EXPECT_EQ(k.CODIGO, "CB1");
    EXPECT_EQ(k.NOMBRE, "Desayuno");
    EXPECT_EQ(k.Articulo->ARTICULO_, "PREVIO");
    EXPECT_EQ(k.Articulo->NOMBRE, "");
    EXPECT_TRUE(k.Cargado);
    EXPECT_FALSE(k.Nuevo);
}

TEST_F(KitDbTest, AFailingOwnArticleStepReachesTheCaller) {
    TCombinado k;
    k.SetCodigo("CB1");
    k.Articulo->SetCodigo("CODIGO-DEMASIADO-LARGO");  // beyond ARTICULO_'s 14 characters
    // The error must pass through Insertar to the caller instead of being turned into a return
    // value, and the header table must be left without a row.
    EXPECT_THROW(k.Insertar(*s_), db::Error);
    EXPECT_EQ(Filas("COMBINADO", "1=1"), 0) << "nothing after the failed step";
}

// ---- Available quantity: each decrement commits, so every test has codes of its own ----

class KitDisponibleTest : public KitDbTest {
protected:
    void Fijo(const std::string &codigo, double cantidad, bool disponibilidad = true) {
        // Written through db_ and not through the test's own transaction, as the decrements commit
        // on their own and need rows that are already stored.
        db_->exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, DISPONIBILIDAD, CANTDISPONIBLE) VALUES ('" + codigo +
                  "', '" + codigo + "', " + (disponibilidad ? "1" : "0") + ", " + std::to_string(cantidad) + ")");
    }
    double Disponible(const std::string &codigo) {
        // Read through the database object too, so the figure is what the decrement left stored
        // and not a value kept in the component.
        return db_->scalar("SELECT CANTDISPONIBLE FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'").toDouble();
    }
};

TEST_F(KitDisponibleTest, OnlyTrackedComponentsAreDecrementedByUnitsTimesFactor) {
    Fijo("KD1", 10);
    Fijo("KD2", 10, false);
    Fijo("KD3", 10);
    KitPrueba kit;
    // The elements of a braced list in a range loop must share one type, so the factors are
    // written as 2.0, 1.0 and 0.5; a plain 2 would make a different tuple.
    for (auto [codigo, factor, disponibilidad] :
         {std::tuple{"KD1", 2.0, true}, std::tuple{"KD2", 1.0, false}, std::tuple{"KD3", 0.5, true}}) {
        TArticulo &c = kit.Componente(codigo, 0, factor);
        // These components are filled by hand and not read, so the flag has to be set on the
        // object as well as in the row.
        c.SetDisponibilidad(disponibilidad);
    }
    const TResultadoDescuento r = kit.DescontarCantDisponible(*s_, 3);
    // Two of the three components are tracked. For 3 units KD1 drops by 3 × 2 to 4 and KD3 by 3 ×
    // 0.5 to 8.5, while KD2 stays at 10 and is not counted.
    EXPECT_EQ(r.Descontados, 2);
    EXPECT_FALSE(r.Fallo);
    EXPECT_DOUBLE_EQ(Disponible("KD1"), 10 - 3 * 2.0);
    EXPECT_DOUBLE_EQ(Disponible("KD2"), 10);
    EXPECT_DOUBLE_EQ(Disponible("KD3"), 10 - 3 * 0.5);
    EXPECT_TRUE(messages_.empty());

    // Having nothing to decrement is not a failure: the count is 0 and Fallo stays false, so
    // callers must look at Fallo and not at the count to detect an error.
    KitPrueba ninguno;
    ninguno.Componente("KD2").SetDisponibilidad(false);
    const TResultadoDescuento nada = ninguno.DescontarCantDisponible(*s_, 3);
    EXPECT_EQ(nada.Descontados, 0);
    EXPECT_FALSE(nada.Fallo);
    EXPECT_DOUBLE_EQ(Disponible("KD2"), 10);

    TMenuTPV menu;  // no component list: the base writes nothing
    const TResultadoDescuento menuBase = menu.DescontarCantDisponible(*s_, 3);
    EXPECT_EQ(menuBase.Descontados, 0);
    EXPECT_FALSE(menuBase.Fallo);
}

TEST_F(KitDisponibleTest, AFailingComponentIsCountedOutReportedAndTheOthersGoOn) {
    Fijo("KF1", 10);
    Fijo("KF2", 10);
    Fijo("KF3", 10);
    // Another terminal holds KF2's row: its decrement cannot wait.
    std::unique_ptr<db::Database> otra = db_->connectAgain();
    db::Transaction trOtra(*otra);
    db::Statement bloqueo(trOtra);
    // The update is executed but not committed, which is what keeps the row locked. Its 5 is never
    // stored, because the transaction is rolled back later.
    bloqueo.sql().add("UPDATE ARTICULO SET CANTDISPONIBLE = 5 WHERE ARTICULO_ = 'KF2'");
    bloqueo.execute();

    KitPrueba kit;
    for (const char *codigo : {"KF1", "KF2", "KF3"}) kit.Componente(codigo).SetDisponibilidad(true);
    // The answer is prepared before the call, because the question comes up while the decrement is
    // running.
    messages_.answer(mb::IdNo);
    const TResultadoDescuento r = kit.DescontarCantDisponible(*s_, 1);
    // The lock is released before the quantities are read. KF2 is then back at 10, with neither
    // the other terminal's 5 nor a decrement of its own.
    trOtra.rollback();
    // The count leaves out the failed component, while Fallo records that there was one. KF3 comes
    // after it in the list and still drops to 9, so the loop goes on past an error.
    EXPECT_EQ(r.Descontados, 2);
    EXPECT_TRUE(r.Fallo);
    EXPECT_EQ(messages_.messages().size(), 1u) << "the article asked whether to show its error";
    EXPECT_DOUBLE_EQ(Disponible("KF1"), 9);
    EXPECT_DOUBLE_EQ(Disponible("KF2"), 10);
    EXPECT_DOUBLE_EQ(Disponible("KF3"), 9);
}

}  // namespace
