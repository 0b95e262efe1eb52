// Set menus and courses: the joined read (courses, dishes, chosen
// breakdowns, discontinued dishes), the save that renumbers courses and
// dishes, the cost mean, the kitchen-order line numbers, the decrement of
// tracked and combined dishes and the availability warning.
#include "catalogue/Almacen.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Propiedad.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Appends a dish to the course and returns it for further setting up. The course owns the dish,
// and Grupo is a plain pointer back. The reference stays valid while more dishes are added,
// because the vector holds pointers and not the dishes themselves. Without a name, the code serves
// as the name.
TArticulo &Plato(TGrupo &grupo, const std::string &codigo, const std::string &nombre = "") {
    grupo.Articulos.push_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
    TArticulo &p = *grupo.Articulos.back();
    p.SetCodigo(codigo);
    p.SetNombre(nombre.empty() ? codigo : nombre);
    p.Grupo = &grupo;
    return p;
}

// Appends a course owned by the menu and sets its Menu pointer, which Cargar relies on to find the
// course's rows. The menu must stay where it is in memory while that pointer is in use.
TGrupo &Curso(TMenuTPV &menu, const std::string &nombre) {
    menu.Grupos.push_back(std::make_unique<TGrupo>());
    TGrupo &g = *menu.Grupos.back();
    g.SetNombre(nombre);
    g.Menu = &menu;
    return g;
}

// ---- Kitchen-order line numbers -----------------------------------------------------

TEST(GrupoTest, KitchenOrderLineNumbers) {
    struct Caso {
        const char *que;
        std::vector<int> numerados;  // NUM_LIN_COMANDA of the course's dishes (-1: none)
        // posicion counts from 0. When the candidates are used up, the result is posicion * 1000 +
        // number of dishes + 999, so position 2 with one dish gives 2000 + 1 + 999 = 3000. The
        // cases with two taken dishes and with one show that there are as many candidates as
        // dishes.
        int posicion, numLin, esperado;
    } casos[] = {
        {"nothing numbered", {-1, -1, -1}, 0, 3, 31000},
        {"the first candidates taken", {31000, 31001, -1}, 0, 3, 31002},
        {"a taken candidate anywhere in the list", {-1, 31000}, 0, 3, 31001},
        {"second course", {32000, -1}, 1, 3, 32001},
        {"eleventh course", {-1}, 10, 12, 1211000},
        {"a line number of five digits", {-1}, 0, 12345, 123451000},
        {"eleventh course meets line 31's first course", {-1}, 10, 3, 311000},
        {"line 31, first course", {-1}, 0, 31, 311000},
        {"every candidate taken", {31000, 31001}, 0, 3, 0 + 2 + 999},
        {"every candidate taken, third course", {33000}, 2, 3, 2000 + 1 + 999},
        {"an empty course", {}, 2, 3, 2000 + 0 + 999},
    };
    for (const Caso &c : casos) {
        TGrupo g;
        // The dishes share one code, because the search looks at their line numbers alone.
        for (int n : c.numerados) Plato(g, "P").SetNumLinComanda(n);
        EXPECT_EQ(g.GetNumLinComandaLibre(c.posicion, c.numLin), c.esperado) << c.que;
    }
}

TEST(GrupoTest, ACandidateBeyondThirtyTwoBitsRaises) {
    TGrupo g;
    // An empty course gets the fallback number in the table above, so a dish is added here to have
    // a candidate worked out.
    Plato(g, "P");
    // 2147481000 still fits below the 32-bit limit of 2147483647. The next line number gives
    // 2147491000, which does not, and must raise instead of wrapping round.
    EXPECT_EQ(g.GetNumLinComandaLibre(0, 214748), 2147481000);
    EXPECT_THROW(g.GetNumLinComandaLibre(0, 214749), std::out_of_range);  // 2147491000
    EXPECT_THROW(g.GetNumLinComandaLibre(0, 300000), std::out_of_range);
}

// With the numbers 5, 7 and 7, looking for 7 gives index 1, the first of the two.
TEST(GrupoTest, IndexOfNumLinComandaFindsTheFirstDish) {
    TGrupo g;
    for (int n : {5, 7, 7}) Plato(g, "P").SetNumLinComanda(n);
    EXPECT_EQ(g.IndexOfNumLinComanda(7), 1);
    EXPECT_EQ(g.IndexOfNumLinComanda(5), 0);
    // No dish here carries -1, so this result means not found.
    EXPECT_EQ(g.IndexOfNumLinComanda(-1), -1);
    EXPECT_EQ(TGrupo().ORDGRUPO, 0) << "a new course is the first";
}

// ---- Cost price -----------------------------------------------------------------------

TEST(MenuTPVTest, CostIsTheSumOfEachCoursesMean) {
    // A course adds the sum of cost times menu quantity, divided by its number of dishes and not
    // by the quantities. The second case is (2 + 4) / 2 + 3 / 1 = 6. In the third, 2 * 2 + 1 * 1 +
    // 3 * 0.5 = 6.5 is divided by three dishes.
    struct Caso {
        std::vector<std::vector<std::pair<double, double>>> cursos;  // cost, menu quantity per dish
        double esperado;
    } casos[] = {
        {{}, 0},
        {{{{2, 1}, {4, 1}}, {{3, 1}}}, 6},
        {{{{2, 2}, {1, 1}, {3, 0.5}}, {}}, (4 + 1 + 1.5) / 3},  // an empty course adds nothing
    };
    for (const Caso &c : casos) {
        TMenuTPV m;
        // A cost that no case expects, so the last check shows that the calculation also stores
        // its result in the menu's own article, even when that result is 0.
        m.Articulo->SetPrecioCoste(50);
        for (const auto &curso : c.cursos) {
            TGrupo &g = Curso(m, "C");
            for (auto [coste, cantidad] : curso) {
                TArticulo &p = Plato(g, "P");
                p.SetPrecioCoste(coste);
                p.CantidadComponente = cantidad;
                p.SetFactor(10);  // the sale factor does not count
            }
        }
        EXPECT_DOUBLE_EQ(m.CalcularPrecioCoste(), c.esperado);
        EXPECT_DOUBLE_EQ(m.Articulo->PRECIOCOSTE, c.esperado);
    }
}

// ---- Against the engine ------------------------------------------------------------------

class MenuDbTest : public MasterDbTest<> {
protected:
    // extra and valores are put into the SQL as they stand: both start with a comma, name the same
    // number of columns and values, and carry their own quotes around text.
    void Articulo(const std::string &codigo, const std::string &nombre, const std::string &extra = "",
                  const std::string &valores = "") {
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE" + extra + ") VALUES ('" + codigo + "', '" + nombre + "'" +
             valores + ")");
    }
    // The course's name, order and dish limits travel on each dish row. desglose is SQL text,
    // either NULL or a number, and mordart is what a read returns as the dish's ORDART.
    void FilaPlato(const std::string &menu, int ordgrupo, int gordart, const std::string &articulo,
               const std::string &curso, const std::string &desglose = "NULL", double cantidad = 1,
               double incprecio = 0, int mordart = 1, int minimo = 1, int maximo = 1) {
        Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESCRIPCION, DESGLOSE_, CANTIDAD, INCPRECIO, "
             "MORDART, MINPLATOS, MAXPLATOS) VALUES ('" +
             menu + "', " + std::to_string(ordgrupo) + ", " + std::to_string(gordart) + ", '" + articulo + "', '" +
             curso + "', " + desglose + ", " + std::to_string(cantidad) + ", " + std::to_string(incprecio) + ", " +
             std::to_string(mordart) + ", " + std::to_string(minimo) + ", " + std::to_string(maximo) + ")");
    }
    // Menu M1: courses at orders 2, 5 and 7; a discontinued dish; dishes with
    // a breakdown of one and of two properties, the last row one of them;
    // a dish with DESGLOSE_ but no properties.
    void MenuCompleto() {
        Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
        // SOPA has EXTRASAUTO 0 and ENSA has 1, so the read must take the flag from the row and
        // cannot pass with a fixed value.
        Articulo("SOPA", "Sopa", ", TIEMPOPREPARACION, EXTRASAUTO, AFECTA_STOCK", ", 5, 0, 'N'");
        Articulo("ENSA", "Ensalada", ", EXTRASAUTO", ", 1");
        // The withdrawal date keeps PESC out of a menu read, although its ARTMENU row stands
        // between SOPA and ENSA.
        Articulo("PESC", "Pescado", ", FECHABAJA", ", '2024-01-31'");
        Articulo("FILE", "Filete", ", AFECTA_STOCK, FACTOR", ", 'S', 0.5");
        Articulo("BOCA", "Bocadillo", ", AFECTA_STOCK", ", 'N'");
        Articulo("FLAN", "Flan");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('TAM', 'Tamaño', 'Tamaño del plato')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('PAN', 'Pan')");
        // The trailing blanks are deliberate: the dish must still come out as "Filete Mediano"
        // without them.
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TAM', 'M', 'Mediano  ')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TAM', 'G', 'Grande')");
        Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('PAN', 'I', 'Integral')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('FILE', 'TAM')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('BOCA', 'TAM')");
        // With two properties, BOCA takes two rows of the joined read, which must end up as one
        // dish with two values.
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('BOCA', 'PAN')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('FILE', 1)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TAM', 'M', 1, 'FILE')");
        Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, ARTICULO_, DESGLOSE_, STOCK) VALUES ('A01', 'FILE', 1, 4)");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_) VALUES ('BOCA', 2)");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TAM', 'G', 2, 'BOCA')");
        Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('PAN', 'I', 2, 'BOCA')");
        Exec("INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('M1', 'Menú del día', 3, 1, 0)");
        // The menu is also an article under the same code, and its price is read from there.
        Articulo("M1", "Menú del día", ", TARIFA1", ", 12.5");
        // The course orders 2, 5 and 7 leave gaps, so that the renumbering done by a save can be
        // seen.
        FilaPlato("M1", 2, 0, "SOPA", "Primeros", "NULL", 1, 0.5, 1, 1, 1);
        FilaPlato("M1", 2, 1, "PESC", "Primeros");
        FilaPlato("M1", 2, 2, "ENSA", "Primeros", "NULL", 1, 0, 1, 1, 1);
        FilaPlato("M1", 5, 0, "BOCA", "Segundos", "2", 1, 0, 2, 1, 2);
        FilaPlato("M1", 5, 1, "FILE", "Segundos", "1", 2, 1.25, 2, 1, 2);
        // FLAN names breakdown 3 but has no property and no DESGLOSE row. The read gives it no
        // breakdown, yet a save must keep the 3.
        FilaPlato("M1", 7, 0, "FLAN", "Postres", "3", 1, 0, 3, 0, 1);
        // FILE is in two courses, so an article code alone does not identify a dish of the menu.
        FilaPlato("M1", 7, 1, "FILE", "Postres", "1", 1, 0, 3, 0, 1);
    }
    // The argument goes straight after FROM, so it is a table name with an optional WHERE.
    int Filas(const std::string &sql) { return Scalar("SELECT COUNT(*) FROM " + sql).toInt(); }
};

TEST_F(MenuDbTest, AMenuReadsItsCoursesDishesAndChosenBreakdowns) {
    MenuCompleto();
    TMenuTPV m;
    m.SetCodigo("M1");
    // The result counts joined rows, not dishes: SOPA, ENSA, FLAN and the two FILE rows give five,
    // and BOCA gives two for its two values. That makes 7 rows for six dishes.
    EXPECT_EQ(m.Consultar(*q_), 7) << "every dish row and property row but the discontinued dish";
    EXPECT_FALSE(m.Nuevo || m.Modificado);
    EXPECT_TRUE(m.Cargado);
    EXPECT_EQ(m.NOMBRE, "Menú del día");
    EXPECT_EQ(m.NPLATOS, 3);
    EXPECT_TRUE(m.FIJO);
    EXPECT_FALSE(m.ARTINDIVIDUAL);
    EXPECT_EQ(m.GetPrecio(), 12.5) << "the own article read by code";

    ASSERT_EQ(m.GetNumGrupos(), 3);
    // A dish with a chosen breakdown is named after it: the article's name, a blank, then the
    // value descriptions joined by a comma and a blank.
    struct CursoEsperado {
        const char *nombre;
        int orden, minimo, maximo;
        std::vector<std::string> platos;
    } cursos[] = {
        {"Primeros", 2, 1, 1, {"Sopa", "Ensalada"}},
        {"Segundos", 5, 1, 2, {"Bocadillo Grande, Integral", "Filete Mediano"}},
        {"Postres", 7, 0, 1, {"Flan", "Filete Mediano"}},
    };
    for (int i = 0; i < 3; ++i) {
        const TGrupo &g = *m.GetGrupo(i);
        const CursoEsperado &e = cursos[i];
        SCOPED_TRACE(e.nombre);
        EXPECT_EQ(g.NOMBRE, e.nombre);
        EXPECT_EQ(g.ORDGRUPO, e.orden);
        EXPECT_EQ(g.MINPLATOS, e.minimo);
        EXPECT_EQ(g.MAXPLATOS, e.maximo);
        EXPECT_EQ(g.Menu, &m);
        std::vector<std::string> nombres;
        for (const auto &p : g.Articulos) {
            // The values of a breakdown come in the order of their rows, which no column orders.
            nombres.push_back(p->NOMBRE == "Bocadillo Integral, Grande" ? "Bocadillo Grande, Integral" : p->NOMBRE);
            EXPECT_EQ(p->Grupo, &g);
        }
        EXPECT_EQ(nombres, e.platos);
    }
    const TArticulo &sopa = *m.GetGrupo(0)->GetArticulo(0);
    EXPECT_EQ(sopa.INCPRECIO, 0.5);
    EXPECT_EQ(sopa.CantidadComponente, 1);
    EXPECT_EQ(sopa.ORDART, 1);
    EXPECT_FALSE(sopa.EXTRASAUTO);
    EXPECT_FALSE(sopa.AFECTA_STOCK);
    EXPECT_EQ(sopa.TIEMPOPREPARACION, 5);
    // ENSA is at index 1 although its row has GORDART 2, because the withdrawn PESC leaves no gap
    // in the list.
    EXPECT_TRUE(m.GetGrupo(0)->GetArticulo(1)->EXTRASAUTO);

    const TArticulo &bocadillo = *m.GetGrupo(1)->GetArticulo(0);
    const TDesglose *dosValores = bocadillo.Desgloses->GetSeleccionado();
    ASSERT_NE(dosValores, nullptr);
    EXPECT_EQ(dosValores->DESGLOSE_, 2);
    ASSERT_EQ(dosValores->GetNumValores(), 2);
    EXPECT_TRUE(dosValores->Stocks.empty()) << "its sales move no stock";

    const TArticulo &filete = *m.GetGrupo(1)->GetArticulo(1);
    // The quantity comes from the menu row and FACTOR from the article. They must stay apart,
    // since the menu's cost uses the first and ignores the second.
    EXPECT_EQ(filete.CantidadComponente, 2) << "two of it in the menu";
    EXPECT_EQ(filete.FACTOR, 0.5) << "its own sale factor";
    EXPECT_EQ(filete.INCPRECIO, 1.25);
    EXPECT_EQ(filete.ORDART, 2);
    EXPECT_TRUE(filete.AFECTA_STOCK);
    ASSERT_EQ(filete.Desgloses->GetCount(), 1);
    const TDesglose &elegido = *filete.Desgloses->GetItem(0);
    EXPECT_TRUE(elegido.Seleccionado);
    EXPECT_EQ(elegido.DESGLOSE_, 1);
    EXPECT_FALSE(elegido.Nuevo);
    EXPECT_TRUE(elegido.Cargado);
    EXPECT_EQ(elegido.Articulo, &filete);
    ASSERT_EQ(elegido.GetNumValores(), 1);
    EXPECT_EQ(elegido.GetValor(0)->VALOR, "M");
    EXPECT_EQ(elegido.GetValor(0)->Propiedad->NOMBRE, "Tamaño") << "named after the dish's property";
    EXPECT_EQ(elegido.GetValor(0)->Propiedad->DESCRIPCION, "Tamaño del plato");
    ASSERT_EQ(elegido.Stocks.size(), 1u) << "stock rows of a dish that moves stock";
    EXPECT_EQ(elegido.Stocks[0]->STOCK, 4);

    const TArticulo &flan = *m.GetGrupo(2)->GetArticulo(0);
    EXPECT_EQ(flan.Desgloses->GetSeleccionado(), nullptr) << "DESGLOSE_ without properties: no breakdown";

    EXPECT_EQ(m.CargarGruposExtra(*q_), 6);
}

// A dish row that states no quantity (NULL, or 0) puts one of the dish in
// the menu, whether the whole menu or one course is read: that is what its
// sale-line and kitchen rows carry, and what the line readers take back.
TEST_F(MenuDbTest, ADishWhoseRowStatesNoQuantityIsOneOfItInTheMenu) {
    MenuCompleto();
    Exec("UPDATE ARTMENU SET CANTIDAD = NULL WHERE ARTICULO_ = 'SOPA'");
    Exec("UPDATE ARTMENU SET CANTIDAD = 0 WHERE ARTICULO_ = 'ENSA'");
    TMenuTPV m;
    m.SetCodigo("M1");
    ASSERT_GT(m.Consultar(*q_), 0);
    EXPECT_EQ(m.GetGrupo(0)->GetArticulo(0)->CantidadComponente, 1) << "SOPA";
    EXPECT_EQ(m.GetGrupo(0)->GetArticulo(1)->CantidadComponente, 1) << "ENSA";
    EXPECT_EQ(m.GetGrupo(1)->GetArticulo(1)->CantidadComponente, 2) << "a stated quantity stays";

    TGrupo &g = *m.GetGrupo(0);
    // Three and not two: reading a single course brings in the withdrawn PESC as well, so its
    // quantity is checked too.
    ASSERT_EQ(g.Cargar(*q_), 3);
    for (const auto &p : g.Articulos) EXPECT_EQ(p->CantidadComponente, 1) << p->ARTICULO_;
}

// A menu read and saved again unchanged leaves every row as it was, the dish
// rows that state no quantity (NULL, 0) among them though each reads as one
// of its dish, whether the whole menu or one of its courses was read; a
// quantity set after the read is stored.
TEST_F(MenuDbTest, AMenuReadAndSavedAgainUnchangedLeavesEveryRowAsItWas) {
    // Menu M3 as this program saves it, then another terminal's rows: SOPA
    // without a quantity, ENSA with 0, FILE two of it.
    Articulo("SOPA", "Sopa", ", PRECIOCOSTE", ", 1.5");
    // The article costs equal the ones set on the dishes below, so the menu costs the same whether
    // worked out from those objects or from the tables: (1.5 + 1) / 2 + 4 * 2 = 9.25.
    Articulo("ENSA", "Ensalada", ", PRECIOCOSTE", ", 1");
    Articulo("FILE", "Filete", ", PRECIOCOSTE", ", 4");
    {
        // The object that writes the menu lives in its own scope, so the reads further down cannot
        // lean on anything it holds.
        TMenuTPV m;
        m.SetCodigo("M3");
        m.SetNombre("Menú del mediodía");
        m.SetNPlatos(2);
        m.SetFijo(true);
        TGrupo &primeros = Curso(m, "Primeros");
        Plato(primeros, "SOPA", "Sopa").SetPrecioCoste(1.5);
        Plato(primeros, "ENSA", "Ensalada").SetPrecioCoste(1);
        TArticulo &filete = Plato(Curso(m, "Segundos"), "FILE", "Filete");
        filete.SetPrecioCoste(4);
        filete.CantidadComponente = 2;
        filete.INCPRECIO = 2.5;
        filete.SetOrdArt(2);
        ASSERT_EQ(m.Insertar(*s_), 1);
    }
    // The insert stored 1 for both dishes, and NULL and 0 are also read as 1. The difference is
    // thus invisible in the objects and has to be looked for in the table.
    Exec("UPDATE ARTMENU SET CANTIDAD = NULL WHERE MENU_ = 'M3' AND ARTICULO_ = 'SOPA'");
    Exec("UPDATE ARTMENU SET CANTIDAD = 0 WHERE MENU_ = 'M3' AND ARTICULO_ = 'ENSA'");
    // Puts the quantities into one text ordered by article and spells out NULL, so that a NULL
    // turned into 0 or 1 shows. Each entry ends with a blank, which is why the expected texts do
    // too.
    const auto cantidades = [this] {
        db::Query q(*tr_);
        q.sql().add("SELECT ARTICULO_, CANTIDAD FROM ARTMENU WHERE MENU_ = 'M3' ORDER BY ARTICULO_");
        q.open();
        std::string texto;
        for (q.first(); !q.eof(); q.next())
            texto += q.field(0).asString() + "=" + (q.field(1).isNull() ? "NULL" : q.field(1).asString()) + " ";
        q.close();
        return texto;
    };

    // A course read again orders its dishes by no column: only the
    // quantities are compared then.
    struct Caso {
        const char *nombre;
        std::function<void(TMenuTPV &)> cambiar;  // after the read
        const char *cantidades;
        bool todasLasFilas;
    } casos[] = {
        {"the menu read", [](TMenuTPV &) {}, "ENSA=0 FILE=2 SOPA=NULL ", true},
        {"one course read again", [this](TMenuTPV &m) { ASSERT_EQ(m.GetGrupo(0)->Cargar(*q_), 2); },
         "ENSA=0 FILE=2 SOPA=NULL ", false},
        {"quantities set after the read",
         [](TMenuTPV &m) {
             // SOPA goes from NULL to 3 and FILE from 2 to 1, while the untouched ENSA must keep
             // its 0. The 1 matters: a quantity the user sets must be stored even when it equals
             // what an unstated one reads as.
             m.GetGrupo(0)->GetArticulo(0)->CantidadComponente = 3;
             m.GetGrupo(1)->GetArticulo(0)->CantidadComponente = 1;
         },
         "ENSA=0 FILE=1 SOPA=3 ", false},
    };
    // The cases work on the same rows one after the other, so the one that changes quantities has
    // to come last.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Taken anew for each case and before its read, so the comparison covers that case's read
        // and save alone.
        const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);
        TMenuTPV m;
        m.SetCodigo("M3");
        ASSERT_GT(m.Consultar(*q_), 0);
        ASSERT_EQ(m.GetNumGrupos(), 2);
        // An ASSERT that fails inside cambiar ends that function alone; the test itself carries on
        // to the save.
        c.cambiar(m);
        ASSERT_EQ(m.Actualizar(*s_), 1);
        EXPECT_EQ(cantidades(), c.cantidades);
        if (c.todasLasFilas) {
            // An empty text means no difference, so a failure prints what has changed.
            EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_)));
        }
    }
}

// What the till offers of a menu: each course's name and its dishes' codes.
std::vector<std::string> Oferta(const TMenuTPV &m) {
    std::vector<std::string> cursos;
    for (int i = 0; i < m.GetNumGrupos(); ++i) {
        // Gives lines such as "Primeros: SOPA ENSA".
        std::string curso = m.GetGrupo(i)->NOMBRE + ":";
        // Uses the codes because a dish's name may have breakdown values added to it.
        for (const auto &p : m.GetGrupo(i)->Articulos) curso += " " + p->ARTICULO_;
        cursos.push_back(curso);
    }
    return cursos;
}

// A menu read and saved again keeps the dishes it does not offer: withdrawn
// ones (also from a future date) stay where they stood, in their course,
// and come back when their article does; a course all of whose dishes are
// withdrawn stays too. Every dish row keeps the classification other
// terminals wrote in it, and a dish whose article code is an old one keeps it.
TEST_F(MenuDbTest, AMenuReadAndSavedAgainKeepsItsWithdrawnDishesAndEveryDishsClassification) {
    MenuCompleto();
    // Counted from today, so the date lies in the future whenever the test runs. A future
    // withdrawal keeps the dish out of the offer just as a past one does.
    Articulo("CREMA", "Crema", ", FECHABAJA", ", CURRENT_DATE + 30");
    Articulo("TARTA", "Tarta", ", FECHABAJA", ", '2020-05-01'");
    FilaPlato("M1", 5, 2, "CREMA", "Segundos", "NULL", 1, 0, 2, 1, 2);
    // VIEJO has no ARTICULO row at all, yet the menu offers it and a save must keep its row.
    FilaPlato("M1", 7, 2, "VIEJO", "Postres");
    // TARTA is the one dish of this course, so the read shows no such course and the save has to
    // keep a row that no TGrupo stands for.
    FilaPlato("M1", 9, 0, "TARTA", "Cafés", "NULL", 1, 0, 4, 0, 1);
    // The third dish of each course is left out, so the comparison covers rows with these columns
    // filled in as well as rows without them.
    Exec("UPDATE ARTMENU SET SUBFAMILIA_ = 'PRI', FAMILIA_ = 'COM', IVA_ = 2, MAGNITUD_ = 'UN', PROVEEDOR_ = 'P1' "
         "WHERE MENU_ = 'M1' AND GORDART < 2");
    // Gives two withdrawn dishes a VAT code of their own, which would show if a save filled their
    // rows from a neighbouring dish.
    Exec("UPDATE ARTMENU SET IVA_ = 3 WHERE MENU_ = 'M1' AND ARTICULO_ IN ('PESC', 'TARTA')");
    // Its courses numbered as a save numbers them.
    Exec("UPDATE ARTMENU SET ORDGRUPO = CASE ORDGRUPO WHEN 2 THEN 0 WHEN 5 THEN 1 WHEN 7 THEN 2 ELSE 3 END WHERE "
         "MENU_ = 'M1'");

    TMenuTPV leido;
    leido.SetCodigo("M1");
    ASSERT_GT(leido.Consultar(*q_), 0);
    const std::vector<std::string> ofrecido = Oferta(leido);
    EXPECT_EQ(ofrecido, (std::vector<std::string>{"Primeros: SOPA ENSA", "Segundos: BOCA FILE",
                                                   "Postres: FLAN FILE VIEJO"}))
        << "the till offers the dishes in force, as before";

    const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);
    // Both rounds are compared with the same snapshot, so small changes cannot build up from one
    // save to the next.
    for (int vez = 1; vez <= 2; ++vez) {
        TMenuTPV m;
        m.SetCodigo("M1");
        ASSERT_GT(m.Consultar(*q_), 0);
        EXPECT_EQ(Oferta(m), ofrecido);
        ASSERT_EQ(m.Actualizar(*s_), 1);
        EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_))) << "save " << vez;
    }

    // The fish comes back: the menu offers it in its course, in its place.
    Exec("UPDATE ARTICULO SET FECHABAJA = NULL WHERE ARTICULO_ = 'PESC'");
    TMenuTPV m;
    m.SetCodigo("M1");
    ASSERT_GT(m.Consultar(*q_), 0);
    // PESC kept GORDART 1 through both saves, which puts it back between SOPA at 0 and ENSA at 2.
    EXPECT_EQ(Oferta(m).front(), "Primeros: SOPA PESC ENSA");
}

// A dish or a course the user takes out of the menu goes with its withdrawn
// dishes; a dish added goes after them; a course not shown (every dish of it
// withdrawn) keeps its place after as many shown courses as stood before it;
// a renamed course renames its withdrawn dishes' rows too.
TEST_F(MenuDbTest, WhatTheUserChangesReachesTheWithdrawnDishesOfItsCourse) {
    MenuCompleto();
    Articulo("TARTA", "Tarta", ", FECHABAJA", ", '2020-05-01'");
    // Cafés is not shown but stands after three courses that are, which decides where the save
    // will put it.
    FilaPlato("M1", 9, 0, "TARTA", "Cafés");
    TMenuTPV m;
    m.SetCodigo("M1");
    ASSERT_GT(m.Consultar(*q_), 0);
    // PESC is not among the dishes of this course in memory, but its row carries the course name
    // too and must be renamed with the others.
    m.GetGrupo(0)->SetNombre("Entrantes");
    // Index 2 is Postres. Erasing the pointer frees the course and its dishes, and the save must
    // remove their rows.
    m.Grupos.erase(m.Grupos.begin() + 2);  // no desserts
    // FLAN is third in memory, but its row gets place 3 and not 2, because the hidden PESC still
    // takes up place 1.
    Plato(*m.GetGrupo(0), "FLAN", "Flan");
    // This becomes the third course shown, with order 2. Cafés follows with order 3, after three
    // shown courses as before.
    TGrupo &nuevo = Curso(m, "Bebidas");
    Plato(nuevo, "SOPA", "Sopa");
    ASSERT_EQ(m.Actualizar(*s_), 1);

    db::Query q(*tr_);
    // Each row becomes one text made of course order, place, article and course name, such as "0.1
    // PESC Entrantes".
    q.sql().add("SELECT ORDGRUPO || '.' || GORDART || ' ' || ARTICULO_ || ' ' || DESCRIPCION FROM ARTMENU WHERE "
                "MENU_ = 'M1' ORDER BY ORDGRUPO, GORDART");
    q.open();
    std::vector<std::string> filas;
    for (q.first(); !q.eof(); q.next()) filas.push_back(q.field(0).asString());
    EXPECT_EQ(filas, (std::vector<std::string>{"0.0 SOPA Entrantes", "0.1 PESC Entrantes", "0.2 ENSA Entrantes",
                                               "0.3 FLAN Entrantes", "1.0 BOCA Segundos", "1.1 FILE Segundos",
                                               "2.0 SOPA Bebidas", "3.0 TARTA Cafés"}));
}

TEST_F(MenuDbTest, AMenuWithoutDishesReadsWithoutCourses) {
    Exec("INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('M2', 'Vacío', 0, 0, 1)");
    TMenuTPV m;
    m.SetCodigo("M2");
    m.Grupos.push_back(std::make_unique<TGrupo>());  // freed by the read
    // A menu without dishes still reads one row, while a menu that does not exist gives 0 below. A
    // caller can therefore tell the two apart by the result.
    EXPECT_EQ(m.Consultar(*q_), 1);
    EXPECT_EQ(m.NOMBRE, "Vacío");
    EXPECT_TRUE(m.ARTINDIVIDUAL);
    EXPECT_EQ(m.GetNumGrupos(), 0);
    // Without courses there is nothing to divide by, and the cost is 0.
    EXPECT_EQ(m.CalcularPrecioCoste(), 0);
    EXPECT_TRUE(m.Existe(*q_));

    TMenuTPV ninguno;
    ninguno.SetCodigo("NO");
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_TRUE(ninguno.Cargado == false);
    EXPECT_FALSE(ninguno.Existe(*q_));
}

// SeleccionarDesglose compares the descriptions place by place with blanks trimmed. A match
// selects the dish's own breakdown; without one, the breakdown that was read is added to the dish
// and selected.
TEST_F(MenuDbTest, AReadBreakdownMatchesALoadedOneByTrimmedDescriptions) {
    // Builds a breakdown from descriptions alone. The properties are left blank because the
    // comparison goes by the values' texts.
    auto valores = [](std::vector<std::string> descripciones) {
        auto d = std::make_unique<TDesglose>();
        for (const auto &texto : descripciones) {
            auto v = std::make_unique<TValorPropiedad>();
            v->SetDescripcion(texto);
            // The breakdown takes over both the value and its property, so neither may be used
            // here after the move.
            d->AddValor(std::move(v), std::make_unique<TPropiedad>());
        }
        return d;
    };
    struct Caso {
        std::vector<std::string> leido;
        int elegido;  // index in the dish's breakdowns; 3: the read one, added
    } casos[] = {
        {{" L", "Azul "}, 2},
        {{"M", "Rojo"}, 1},
        {{"XL", "Azul"}, 3},
        {{"L"}, 0},  // compares only the read one's values
    };
    // In the first case item 0 is passed over because it has no second value to match Azul. In the
    // third, XL and Azul share the second value with item 2 but not the first, so the read
    // breakdown is added as item 3.
    for (const Caso &c : casos) {
        ArticuloSuelto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
        plato->SetAfectaStock(false);
        plato->Desgloses->Add(valores({"L"}));
        plato->Desgloses->Add(valores({"M ", "Rojo"}));
        plato->Desgloses->Add(valores({"L", "Azul"}));
        // The breakdown that was read is handed over as a temporary. The result refers to one
        // owned by the dish, whether it was already there or has just been added.
        TDesglose &d = TMenuTPV::SeleccionarDesglose(*plato, valores(c.leido), *q_);
        EXPECT_EQ(plato->Desgloses->GetCount(), c.elegido == 3 ? 4 : 3);
        EXPECT_EQ(&d, plato->Desgloses->GetItem(c.elegido));
        EXPECT_EQ(plato->Desgloses->GetSeleccionado(), &d);
        EXPECT_TRUE(d.Seleccionado);
        if (c.elegido == 3) {
            // An added breakdown counts as loaded and not as new, because it stands for one read
            // from the tables.
            EXPECT_FALSE(d.Nuevo);
            EXPECT_TRUE(d.Cargado);
            EXPECT_EQ(d.Articulo, plato.get());
        }
    }
}

TEST_F(MenuDbTest, SavingRenumbersCoursesAndDishesAndKeepsTheOwnArticlesRows) {
    MenuCompleto();
    // These four rows hang on the menu's own article. Saving the menu writes that article too, as
    // the new name shows below, and must leave them in place.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('M1', 'A01', 7)");
    Exec("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) VALUES ('M1', 'COC')");
    Exec("INSERT INTO ARTIMPRE (ARTICULO_, CODIMPRE_) VALUES ('M1', 'BARRA')");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('8400001', 'M1', 0)");
    TMenuTPV m;
    m.SetCodigo("M1");
    ASSERT_EQ(m.Consultar(*q_), 7);
    // The position in Articulos decides the GORDART that is written, so swapping the pointers is
    // enough: FILE is stored as 1.0 and BOCA as 1.1.
    std::swap(m.Grupos[1]->Articulos[0], m.Grupos[1]->Articulos[1]);  // filete first
    m.SetNombre("Menú de la casa");
    EXPECT_EQ(m.Actualizar(*s_), 1);
    EXPECT_FALSE(m.Nuevo || m.Modificado);
    EXPECT_TRUE(m.Cargado);
    // The save renumbers the courses in memory as well as in the table: 2, 5 and 7 become 0, 1 and
    // 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.GetGrupo(i)->ORDGRUPO, i);

    db::Query q(*tr_);
    q.sql().add("SELECT ORDGRUPO, GORDART, ARTICULO_, DESGLOSE_, DESCRIPCION, CANTIDAD, MAXPLATOS FROM ARTMENU "
                "WHERE MENU_ = 'M1' ORDER BY ORDGRUPO, GORDART");
    q.open();
    // Holds one text per row, such as "1.0 FILE 1 Segundos x2.000000 max2". std::to_string writes
    // six decimals, and a dash stands for a NULL breakdown.
    std::vector<std::string> filas;
    for (q.first(); !q.eof(); q.next())
        filas.push_back(q.field("ORDGRUPO").asString() + "." + q.field("GORDART").asString() + " " +
                        q.field("ARTICULO_").asString() + " " +
                        (q.field("DESGLOSE_").isNull() ? "-" : q.field("DESGLOSE_").asString()) + " " +
                        q.field("DESCRIPCION").asString() + " x" + std::to_string(q.field("CANTIDAD").asFloat()) +
                        " max" + q.field("MAXPLATOS").asString());
    q.close();
    EXPECT_EQ(filas, (std::vector<std::string>{
                         "0.0 SOPA - Primeros x1.000000 max1",
                         "0.1 PESC - Primeros x1.000000 max1",
                         "0.2 ENSA - Primeros x1.000000 max1",
                         "1.0 FILE 1 Segundos x2.000000 max2",
                         "1.1 BOCA 2 Segundos x1.000000 max2",
                         "2.0 FLAN 3 Postres x1.000000 max1",
                         "2.1 FILE 1 Postres x1.000000 max1",
                     }))
        << "the discontinued dish, not offered, keeps its place in its course, and a dish row keeps the breakdown "
           "code the dish's properties do not read";
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM MENU WHERE MENU_ = 'M1'").toString(), "Menú de la casa");
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'M1'").toString(), "Menú de la casa");
    EXPECT_EQ(Filas("ARTMONITOR WHERE ARTICULO_ = 'M1'"), 1);
    EXPECT_EQ(Filas("ARTIMPRE WHERE ARTICULO_ = 'M1'"), 1);
    EXPECT_EQ(Filas("CODIGOBARRAS WHERE ARTICULO_ = 'M1'"), 1);
    EXPECT_EQ(Scalar("SELECT STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'M1'").toDouble(), 7);

    // Reads the menu again to show that the new order comes from the table and not from the
    // objects swapped above.
    TMenuTPV leido;
    leido.SetCodigo("M1");
    ASSERT_EQ(leido.Consultar(*q_), 7);
    EXPECT_EQ(leido.GetGrupo(1)->GetArticulo(0)->NOMBRE, "Filete Mediano");
    EXPECT_EQ(leido.GetGrupo(2)->ORDGRUPO, 2);
}

// Breakdown 5 of SOPA is not in the tables yet. Insertar has to write it along with the dish row
// that names it.
TEST_F(MenuDbTest, ANewMenuInsertsItsOwnArticleAndANewChosenBreakdownFirst) {
    Articulo("SOPA", "Sopa", ", PRECIOCOSTE", ", 1.5");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TAM', 'Tamaño')");
    TMenuTPV m;
    m.SetCodigo("M9");
    m.SetNombre("Menú nuevo");
    m.SetNPlatos(1);
    m.SetArtIndividual(true);
    TGrupo &g = Curso(m, "Primeros");
    // An order that does not match the course's position; the save replaces it with 0.
    g.SetOrdGrupo(4);
    TArticulo &sopa = Plato(g, "SOPA", "Sopa");
    sopa.SetPrecioCoste(1.5);
    sopa.CantidadComponente = 2;
    auto desglose = std::make_unique<TDesglose>();
    desglose->SetCodigo(5);
    desglose->Seleccionado = true;
    auto valor = std::make_unique<TValorPropiedad>();
    valor->SetValor("G");
    auto propiedad = std::make_unique<TPropiedad>();
    // Matches the PROPIEDAD row inserted at the start of the test.
    propiedad->SetCodigo("TAM");
    desglose->AddValor(std::move(valor), std::move(propiedad));
    sopa.Desgloses->Add(std::move(desglose));

    EXPECT_EQ(m.Insertar(*s_), 1);
    // An insert leaves Cargado false, unlike Actualizar, which sets it.
    EXPECT_FALSE(m.Nuevo || m.Modificado || m.Cargado);
    EXPECT_EQ(g.ORDGRUPO, 0);
    EXPECT_EQ(Filas("DESGLOSE WHERE ARTICULO_ = 'SOPA' AND DESGLOSE_ = 5"), 1);
    EXPECT_EQ(Scalar("SELECT DESGLOSE_ FROM ARTMENU WHERE MENU_ = 'M9'").toInt(), 5);
    EXPECT_EQ(Scalar("SELECT ORDGRUPO FROM ARTMENU WHERE MENU_ = 'M9'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT CANTIDAD FROM ARTMENU WHERE MENU_ = 'M9'").toDouble(), 2) << "the menu quantity";
    EXPECT_EQ(Scalar("SELECT ARTINDIVIDUAL FROM MENU WHERE MENU_ = 'M9'").toInt(), 1);
    // The test sets no family: the menu's own article is given MEN by the insert.
    EXPECT_EQ(Scalar("SELECT FAMILIA_ FROM ARTICULO WHERE ARTICULO_ = 'M9'").toString(), "MEN");
    // One dish at 1.5, taken twice and divided by one dish, gives 3.
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'M9'").toDouble(), 3);
}

TEST_F(MenuDbTest, DeletingTakesTheDishRowsAndLeavesTheOwnArticle) {
    MenuCompleto();
    TMenuTPV m;
    m.SetCodigo("M1");
    ASSERT_GT(m.Consultar(*q_), 0);
    EXPECT_EQ(m.Eliminar(*s_), 1);
    // The courses are dropped from memory too, so references to them or their dishes must not be
    // used after the delete.
    EXPECT_EQ(m.GetNumGrupos(), 0);
    EXPECT_EQ(Filas("ARTMENU WHERE MENU_ = 'M1'"), 0);
    EXPECT_EQ(Filas("MENU WHERE MENU_ = 'M1'"), 0);
    EXPECT_EQ(Filas("ARTICULO WHERE ARTICULO_ = 'M1'"), 1);
}

TEST_F(MenuDbTest, ACourseReloadsItsDishesDiscontinuedOnesIncluded) {
    MenuCompleto();
    TMenuTPV m;
    m.SetCodigo("M1");
    TGrupo &g = Curso(m, "");
    // Cargar finds the rows by the menu's code and this order, so both have to be set before the
    // call.
    g.SetOrdGrupo(2);
    EXPECT_EQ(g.Cargar(*q_), 3);
    // The name was empty and is taken from the dish rows.
    EXPECT_EQ(g.NOMBRE, "Primeros");
    ASSERT_EQ(g.GetNumArticulos(), 3);
    std::vector<std::string> codigos;
    for (const auto &p : g.Articulos) codigos.push_back(p->ARTICULO_);
    // The course is read without a fixed order of dishes, so the codes are sorted before they are
    // compared.
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, (std::vector<std::string>{"ENSA", "PESC", "SOPA"}));

    TGrupo suelto;  // no menu: nothing read
    // Even when nothing is read the list is emptied, so this dish is gone afterwards.
    Plato(suelto, "X");
    EXPECT_EQ(suelto.Cargar(*q_), 0);
    EXPECT_EQ(suelto.GetNumArticulos(), 0);
}

// ---- Available quantity --------------------------------------------------------------

class MenuDisponibleTest : public MenuDbTest {
protected:
    // The rows must also be visible to the second connection that the failure test opens, because
    // it updates one of them.
    void Fijo(const std::string &codigo, bool disponibilidad, double cantidad = 10) {
        db_->exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, DISPONIBILIDAD, CANTDISPONIBLE) VALUES ('" + codigo +
                  "', '" + codigo + "', " + (disponibilidad ? "1" : "0") + ", " + std::to_string(cantidad) + ")");
    }
    // The combined dish and its article share one code. The factor says how much of a component
    // goes into one unit of the dish.
    void Combinado(const std::string &codigo, const std::vector<std::pair<std::string, double>> &componentes) {
        db_->exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE) VALUES ('" + codigo + "', '" + codigo +
                  "', '" + codigo + "')");
        for (const auto &[articulo, factor] : componentes)
            db_->exec("INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('" + codigo + "', '" +
                      articulo + "', " + std::to_string(factor) + ")");
    }
    double Disponible(const std::string &codigo) {
        return db_->scalar("SELECT CANTDISPONIBLE FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'").toDouble();
    }
    // A course with a tracked dish, a combined dish and a dish that is both.
    void Menu(TMenuTPV &m, const std::string &p) {
        // The prefix keeps sets of rows apart, since the failure test builds this menu twice.
        Fijo(p + "D1", true);
        Fijo(p + "D2", false);
        Fijo(p + "D3", true);
        Fijo(p + "C1", true);
        Fijo(p + "C2", false);
        Fijo(p + "C3", true);
        // D2 is not tracked itself and neither is its component C2, so of these three rows a sale
        // should change C1 alone.
        Combinado(p + "D2", {{p + "C1", 2}, {p + "C2", 1}});
        Combinado(p + "D3", {{p + "C3", 1}});
        TGrupo &g = Curso(m, "Primeros");
        TArticulo &d1 = Plato(g, p + "D1");
        d1.SetDisponibilidad(true);
        d1.CantidadComponente = 2;
        TArticulo &d2 = Plato(g, p + "D2");
        d2.SetFactor(1.5);
        // Placed in a second course, so the decrement has to go through more than the first one.
        TArticulo &d3 = Plato(Curso(m, "Segundos"), p + "D3");
        d3.SetDisponibilidad(true);
        d3.SetFactor(2);
    }
};

TEST_F(MenuDisponibleTest, TrackedDishesAndTheComponentsOfCombinedDishesAreDecremented) {
    TMenuTPV m;
    Menu(m, "A");
    // For three menus, AD1 loses 2 * 3 = 6 and AD3 loses 3 * 2 = 6, which leaves 4 each. AC1 loses
    // 1.5 * 3 * 2 = 9 and keeps 1, and AC3 loses 6 and keeps 4.
    const TResultadoDescuento r = m.DescontarCantDisponibleMenu(*s_, *q_, 3);
    EXPECT_EQ(r.Descontados, 2) << "the tracked dishes; combined ones are not counted";
    EXPECT_FALSE(r.Fallo);
    EXPECT_DOUBLE_EQ(Disponible("AD1"), 10 - 2 * 3 * 1.0);  // component quantity × units × its factor
    EXPECT_DOUBLE_EQ(Disponible("AD2"), 10);
    EXPECT_DOUBLE_EQ(Disponible("AC1"), 10 - 1 * 1.5 * 3 * 2);  // quantity × dish factor × units × component factor
    EXPECT_DOUBLE_EQ(Disponible("AC2"), 10);
    EXPECT_DOUBLE_EQ(Disponible("AD3"), 10 - 3 * 2.0);  // both: itself…
    EXPECT_DOUBLE_EQ(Disponible("AC3"), 10 - 1 * 2.0 * 3 * 1);  // …and its component
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MenuDisponibleTest, AFailedDecrementOfADishOrOfAComponentIsReported) {
    for (const char *bloqueado : {"BD1", "BC1"}) {
        SCOPED_TRACE(bloqueado);
        TMenuTPV m;
        // The prefix also keeps the two rounds apart, and the name of the blocked row is put
        // together again from it: BD1 stays BD1, while BC1 becomes CC1.
        const std::string prefijo = bloqueado == std::string("BD1") ? "B" : "C";
        const std::string fila = prefijo + std::string(bloqueado).substr(1);
        Menu(m, prefijo);
        // A second connection with an open transaction holds the row, so the decrement made by the
        // test's own connection runs into a conflict.
        std::unique_ptr<db::Database> otra = db_->connectAgain();
        db::Transaction trOtra(*otra);
        db::Statement bloqueo(trOtra);
        bloqueo.sql().add("UPDATE ARTICULO SET CANTDISPONIBLE = 0 WHERE ARTICULO_ = '" + fila + "'");
        // Deliberately left uncommitted until after the decrement, as the pending update is what
        // blocks the row.
        bloqueo.execute();
        messages_.clear();
        // Queued before the call, because the message comes up while the decrement is running.
        messages_.answer(mb::IdNo);
        const TResultadoDescuento r = m.DescontarCantDisponibleMenu(*s_, *q_, 1);
        // Undoes the other connection's 0, so the 10 read below means that neither side changed
        // the row.
        trOtra.rollback();
        EXPECT_TRUE(r.Fallo);
        // With D1 blocked, D3 alone is counted. With a component blocked, D1 and D3 both are,
        // because components do not count; they do set Fallo.
        EXPECT_EQ(r.Descontados, fila == prefijo + "D1" ? 1 : 2);
        EXPECT_DOUBLE_EQ(Disponible(fila), 10) << "rolled back";
        EXPECT_DOUBLE_EQ(Disponible(prefijo + "D3"), 10 - 2.0) << "the others went on";
        EXPECT_EQ(messages_.messages().size(), 1u);
    }
}

TEST_F(MenuDbTest, TheAvailabilityWarningListsShortDishesAndAsks) {
    TMenuTPV m;
    TGrupo &g = Curso(m, "Primeros");
    TArticulo &sopa = Plato(g, "SOPA", "Sopa");
    sopa.SetDisponibilidad(true);
    // Two menus need 1 * 2 = 2 of this dish, so 1.5 is too little.
    sopa.CANTDISPONIBLE = 1.5;
    TArticulo &filete = Plato(g, "FILE", "Filete");
    filete.SetDisponibilidad(true);
    filete.CANTDISPONIBLE = 4;
    filete.CantidadComponente = 2;  // needs 4 for two menus: enough
    filete.SetFactor(3);            // its sale factor does not count
    TArticulo &flan = Plato(Curso(m, "Postres"), "FLAN", "Flan");
    flan.CANTDISPONIBLE = -3;  // not tracked

    for (int respuesta : {mb::IdYes, mb::IdNo}) {
        messages_.clear();
        messages_.answer(respuesta);
        // The result follows the user's answer, so a shortage does not by itself rule out adding
        // the menu.
        EXPECT_EQ(m.ComprobarDisponibilidad(2), respuesta == mb::IdYes);
        ASSERT_EQ(messages_.messages().size(), 1u);
        const framework::MessageRequest &r = messages_.last();
        // The figure shown is what is available, 1.5, and not the 0.5 that is lacking. It has two
        // decimals and a decimal comma. Filete and Flan must not be listed.
        EXPECT_EQ(r.message,
                  "No se pueden añadir los siguientes artículos por falta de disponibilidad:\n\nSopa: 1,50 uds\n\n\n"
                  "¿Añadir de todos modos?");
        EXPECT_EQ(r.caption, "Disponibilidad de artículo");
        // DefButton2 makes No the default, so pressing Enter does not add the menu.
        EXPECT_EQ(r.flags, mb::YesNo | mb::IconQuestion | mb::DefButton2);
        EXPECT_TRUE(r.beep);
        EXPECT_FALSE(r.busy);
        EXPECT_EQ(r.seconds, 0);
    }

    messages_.clear();
    // Exactly what two menus need: equal is enough, so the result is true and nothing is asked.
    sopa.CANTDISPONIBLE = 2;
    EXPECT_TRUE(m.ComprobarDisponibilidad(2));
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
