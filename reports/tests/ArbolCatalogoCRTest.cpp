/*
 * Tests the two-level tree in which a catalogue's categories and reports are edited, from loading
 * to saving. tree() builds a tree from a one-line text and dump() writes one back, so a single
 * string comparison covers names, order and nesting. MessageRecorder collects the messages shown
 * and supplies answers queued before the call that asks. Besides the tree, the tests follow
 * Modificado, which tells whether there is something to save, and the selection.
 */
#include "reports/ArbolCatalogoCR.h"
#include "reports/CatalogoCR.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <sstream>

using testsupport::MessageRecorder;

namespace {

// "A[a1=p1,a2=p2] B[] C[c1=p]": the tree as one line.
std::string dump(const TArbolCatalogoCR &arbol) {
    std::ostringstream os;
    for (std::size_t c = 0; c < arbol.Nodos.size(); ++c) {
        if (c) os << ' ';
        os << arbol.Nodos[c].Texto << '[';
        for (std::size_t r = 0; r < arbol.Nodos[c].Informes.size(); ++r)
            os << (r ? "," : "") << arbol.Nodos[c].Informes[r];
        os << ']';
    }
    return os.str();
}

// A tree from the same line form.
TArbolCatalogoCR tree(const std::string &text) {
    // Goes through a real catalogue, so each test also exercises CargarArbol. That catalogue is
    // gone when the function returns, and the tree has to do without it.
    TCatalogoCR catalogo;
    std::istringstream in(text);
    std::string token;
    // Tokens end at white space, so names and paths in the text form cannot contain spaces; a test
    // that needs such a name adds it with AddCategoria.
    while (in >> token) {
        auto categoria = std::make_unique<TCategoriaCR>();
        const auto open = token.find('[');
        categoria->Nombre = token.substr(0, open);
        std::vector<std::string> lines;
        // Takes what lies between the brackets: "Ventas[a=x]" has 11 characters with "[" at 6, so
        // 11 - 6 - 2 = 3 characters are read, "a=x". For "[]" the length is 0 and no report is
        // added.
        std::istringstream reports(token.substr(open + 1, token.size() - open - 2));
        for (std::string line; std::getline(reports, line, ',');) lines.push_back(line);
        categoria->LoadFromStrings(lines);
        catalogo.Categorias.push_back(std::move(categoria));
    }
    TArbolCatalogoCR arbol;
    arbol.CargarArbol(catalogo);
    return arbol;
}

}  // namespace

TEST(ArbolCatalogoCRTest, LoadsTheCatalogueAsTwoLevelsAndTheCategoryList) {
    TArbolCatalogoCR arbol = tree("Ventas[Diario=/r/d.zrl,Mes=/r/m.zrl] Caja[Cierre=/r/c.zrl]");
    EXPECT_EQ(dump(arbol), "Ventas[Diario=/r/d.zrl,Mes=/r/m.zrl] Caja[Cierre=/r/c.zrl]");
    EXPECT_EQ(arbol.Categorias, (std::vector<std::string>{"Ventas", "Caja"}));
    EXPECT_FALSE(arbol.HaySeleccion());

    // The way back: the tree fills an empty catalogue, and the report texts come apart again into
    // description and path.
    TCatalogoCR back;
    arbol.ActualizarCatalogo(back);
    ASSERT_EQ(back.Categorias.size(), 2u);
    EXPECT_EQ(back.Categorias[0]->Informes[1]->Descripcion, "Mes");
    EXPECT_EQ(back.Categorias[0]->Informes[1]->Ruta, "/r/m.zrl");
}

TEST(ArbolCatalogoCRTest, ExisteCategoriaComparesOnlyAToZWithoutCase) {
    TArbolCatalogoCR arbol = tree("Ventas[Diario=/d.zrl] Año[]");
    EXPECT_TRUE(arbol.ExisteCategoria("VENTAS"));
    EXPECT_TRUE(arbol.ExisteCategoria("AñO"));
    EXPECT_FALSE(arbol.ExisteCategoria("aÑo"));  // ñ and Ñ are different letters here
    EXPECT_TRUE(arbol.ExisteCategoria("diario=/D.ZRL"));  // a report's whole text counts too
    EXPECT_FALSE(arbol.ExisteCategoria("Diario"));
}

TEST(ArbolCatalogoCRTest, AddingCategories) {
    MessageRecorder messages;
    TArbolCatalogoCR arbol = tree("Ventas[]");
    // Only the empty name is refused, so three spaces make a valid category.
    EXPECT_TRUE(arbol.AddCategoria("   "));
    EXPECT_TRUE(arbol.AddCategoria("VENTAs ñ"));
    EXPECT_TRUE(arbol.Modificado);
    EXPECT_TRUE(messages.empty());

    // Reset so that the check after the loop proves that refused names leave nothing to save.
    arbol.Modificado = false;
    struct Case {
        std::string name, message;
    };
    for (const Case &c : {Case{"", "Debe introducir nombre de la categoría."},
                          Case{"ventas", "La categoría ya está introducida."},
                          Case{"ventas ñ", "La categoría ya está introducida."}}) {
        messages.clear();
        EXPECT_FALSE(arbol.AddCategoria(c.name)) << c.name;
        ASSERT_EQ(messages.messages().size(), 1u) << c.name;
        EXPECT_EQ(messages.last().message, c.message);
        EXPECT_EQ(messages.last().caption, framework::applicationTitle());
        // Only the icon bits are compared; other flags of the message are left open.
        EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
    }
    EXPECT_FALSE(arbol.Modificado);
    // The four spaces in a row are dump()'s separator followed by the name made of three spaces.
    EXPECT_EQ(dump(arbol), "Ventas[]    [] VENTAs ñ[]");
    EXPECT_EQ(arbol.Categorias, (std::vector<std::string>{"Ventas", "   ", "VENTAs ñ"}));
}

TEST(ArbolCatalogoCRTest, AddingReportsOnTheDesktop) {
    MessageRecorder messages;
    TArbolCatalogoCR arbol = tree("Ventas[] Caja[]");
    // Each case leaves out one of category, path and description, and all three must give the same
    // message.
    for (auto [cat, ruta, desc] : {std::tuple{"", "/c.zrl", "Cierre"}, std::tuple{"Caja", "", "Cierre"},
                                   std::tuple{"Caja", "/c.zrl", ""}}) {
        EXPECT_FALSE(arbol.AddInforme(cat, ruta, desc));
        EXPECT_EQ(messages.last().message, "Debe introducir el nombre, la descripción y la categoría del informe");
    }
    EXPECT_FALSE(arbol.Modificado);
    EXPECT_TRUE(arbol.AddInforme("Caja", "/c.zrl", "Cierre"));
    EXPECT_TRUE(arbol.AddInforme("Caja", "/c.zrl", "Cierre"));  // the same report twice is allowed
    EXPECT_TRUE(arbol.Modificado);
    EXPECT_EQ(dump(arbol), "Ventas[] Caja[Cierre=/c.zrl,Cierre=/c.zrl]");
}

TEST(ArbolCatalogoCRTest, AddingReportsOnTheTouchForm) {
    MessageRecorder messages;
    TArbolCatalogoCR arbol = tree("Ventas[Dia=/d.zrl]");
    // A new category is created even when the report is then refused.
    EXPECT_FALSE(arbol.AddInformeTactil("Caja", "/c.zrl", ""));
    EXPECT_EQ(messages.last().message, "Debe introducir el nombre, la descripción y la categoría del informe");
    // The refused report still leaves a change behind, namely the new category.
    EXPECT_TRUE(arbol.Modificado);
    EXPECT_EQ(dump(arbol), "Ventas[Dia=/d.zrl] Caja[]");
    // A name that differs only in letter case joins the existing category.
    EXPECT_TRUE(arbol.AddInformeTactil("VENTAS", "/m.zrl", "Mes"));
    EXPECT_TRUE(arbol.AddInformeTactil("caja", "/c.zrl", "Cierre"));
    EXPECT_EQ(dump(arbol), "Ventas[Dia=/d.zrl,Mes=/m.zrl] Caja[Cierre=/c.zrl]");
    // "caja" and "VENTAS" added no entries, and the spelling of the first use stays.
    EXPECT_EQ(arbol.Categorias, (std::vector<std::string>{"Ventas", "Caja"}));
}

TEST(ArbolCatalogoCRTest, MovingNodes) {
    struct Case {
        const char *name;
        // An informe of -1 means that the category itself is selected, not one of its reports.
        int categoria, informe;
        bool up;
        const char *after;  // empty: nothing changes and nothing is left to save
        int selCategoria, selInforme;
    };
    const char *start = "A[a1=x,a2=y] B[] C[c1=z,c2=w]";
    // The expected selection follows the moved node: a2 at (0, 1) moves up to (0, 0), and c1 at
    // (2, 0) goes up into the empty B, where it becomes (1, 0).
    const std::vector<Case> cases = {
        {"report up within its category", 0, 1, true, "A[a2=y,a1=x] B[] C[c1=z,c2=w]", 0, 0},
        {"first report of the first category up", 0, 0, true, "", 0, 0},
        {"first report up into an empty category", 2, 0, true, "A[a1=x,a2=y] B[c1=z] C[c2=w]", 1, 0},
        {"report down within its category", 2, 0, false, "A[a1=x,a2=y] B[] C[c2=w,c1=z]", 2, 1},
        {"last report down into the next category", 0, 1, false, "A[a1=x] B[a2=y] C[c1=z,c2=w]", 1, 0},
        {"last report of the last category down", 2, 1, false, "", 2, 1},
        {"category up", 1, -1, true, "B[] A[a1=x,a2=y] C[c1=z,c2=w]", 0, -1},
        {"first category up", 0, -1, true, "", 0, -1},
        {"category down", 0, -1, false, "B[] A[a1=x,a2=y] C[c1=z,c2=w]", 1, -1},
        {"last category down stays last but counts as a change", 2, -1, false, start, 2, -1},
    };
    for (const Case &c : cases) {
        TArbolCatalogoCR arbol = tree(start);
        arbol.Seleccionar(c.categoria, c.informe);
        c.up ? arbol.Subir() : arbol.Bajar();
        // An empty "after" demands both the starting tree and Modificado still false. The last
        // case names the starting tree instead, because there the order stays while Modificado
        // becomes true.
        const bool unchanged = std::string(c.after).empty();
        EXPECT_EQ(dump(arbol), unchanged ? start : c.after) << c.name;
        EXPECT_EQ(arbol.Modificado, !unchanged) << c.name;
        EXPECT_EQ(arbol.Seleccion, (TArbolCatalogoCR::TSeleccion{c.selCategoria, c.selInforme})) << c.name;
    }
    // A fresh tree is needed, since those in the loop all had a selection.
    TArbolCatalogoCR arbol = tree(start);
    arbol.Subir();  // nothing selected
    arbol.Bajar();
    EXPECT_EQ(dump(arbol), start);
    EXPECT_FALSE(arbol.Modificado);
}

TEST(ArbolCatalogoCRTest, DeletingAsksFirst) {
    MessageRecorder messages;
    TArbolCatalogoCR arbol = tree("A[a1=x,a2=y] B[b=z]");
    arbol.Seleccionar(0, 1);
    // The answer is queued first because the question is asked inside EliminarSeleccionado. After
    // a "no" the selection must survive, as the second attempt below relies on it without
    // selecting again.
    messages.answer(mb::IdNo);
    arbol.EliminarSeleccionado();
    EXPECT_EQ(dump(arbol), "A[a1=x,a2=y] B[b=z]");
    EXPECT_FALSE(arbol.Modificado);
    EXPECT_EQ(messages.last().message, "¿Desea eliminar de la configuración el informe seleccionado?");
    EXPECT_EQ(messages.last().caption, "Confirmación");
    EXPECT_EQ(messages.last().flags, mb::IconQuestion | mb::YesNo);

    messages.answer(mb::IdYes);
    arbol.EliminarSeleccionado();
    EXPECT_EQ(dump(arbol), "A[a1=x] B[b=z]");
    EXPECT_TRUE(arbol.Modificado);
    // Deleting clears the selection, so a second call cannot remove a neighbour that moved into
    // the freed place.
    EXPECT_FALSE(arbol.HaySeleccion());

    // Without a report index the category itself is selected, which brings the other question and
    // takes its reports along.
    arbol.Seleccionar(0);
    messages.answer(mb::IdYes);
    arbol.EliminarSeleccionado();
    EXPECT_EQ(messages.last().message,
              "¿Desea eliminar de la configuración la categoria seleccionada con todos sus informes?");
    EXPECT_EQ(dump(arbol), "B[b=z]");
    EXPECT_EQ(arbol.Categorias, std::vector<std::string>{"B"});

    // Earlier messages are dropped so that an empty recorder proves that no question was asked.
    messages.clear();
    arbol.EliminarSeleccionado();  // nothing selected: nothing asked
    EXPECT_TRUE(messages.empty());

    messages.answer(mb::IdYes);
    arbol.BorrarTodo();
    EXPECT_EQ(messages.last().message, "¿Desea eliminar de la configuración todos los informes?");
    EXPECT_TRUE(arbol.Nodos.empty());
    EXPECT_TRUE(arbol.Categorias.empty());
}

TEST(ArbolCatalogoCRTest, ACategoryWithoutReportsIsNotSaved) {
    testsupport::TempDir dir;
    const std::string file = dir.file("listados.ini");
    TArbolCatalogoCR arbol = tree("A[a=/a.zrl] B[b=/b.zrl]");
    arbol.Seleccionar(1, 0);
    MessageRecorder messages;
    messages.answer(mb::IdYes);
    // Removes the only report of B. The category stays in the tree without reports, and only
    // saving and reloading makes it disappear.
    arbol.EliminarSeleccionado();
    TCatalogoCR catalogo;
    arbol.ActualizarCatalogo(catalogo);
    catalogo.SaveToFile(file);

    TCatalogoCR reloaded;
    reloaded.LoadFromFile(file);
    // A second tree is loaded from the file, so nothing held in memory by the first can hide what
    // was really saved.
    TArbolCatalogoCR again;
    again.CargarArbol(reloaded);
    EXPECT_EQ(dump(again), "A[a=/a.zrl]");
}
