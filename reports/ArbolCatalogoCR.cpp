/*
 * Keeps an editable copy of the report catalogue as strings and indexes, so an editor can change
 * it without touching the catalogue itself. CargarArbol copies the catalogue in, the add, delete
 * and move methods work on Nodos, and ActualizarCatalogo writes the result back. Seleccion holds
 * indexes into Nodos, so the methods that delete or move nodes also reset or shift it. Changes
 * raise Modificado, and nothing here lowers it again: that is left to the caller.
 */
#include "reports/ArbolCatalogoCR.h"

#include "framework/MessageHook.h"
#include "reports/CatalogoCR.h"

#include <algorithm>

namespace {

// The catalogue's own comparison: only a to z change case.
std::string upperAscii(std::string text) {
    // Bytes outside a to z pass through, so an accented letter keeps its case: "categoría" becomes
    // "CATEGORíA".
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void error(const std::string &message) {
    ShowCustomMessage(message, framework::applicationTitle(), mb::IconError, 0, true);
}

bool confirm(const std::string &message) {
    return ShowCustomMessage(message, "Confirmación", mb::IconQuestion | mb::YesNo, 0, true) == mb::IdYes;
}

}  // namespace

void TArbolCatalogoCR::CargarArbol(const TCatalogoCR &catalogo) {
    Nodos.clear();
    Categorias.clear();
    Seleccion = {};
    for (const auto &categoria : catalogo.Categorias) {
        TNodoCategoria nodo;
        nodo.Texto = categoria->Nombre;
        for (const auto &informe : categoria->Informes) nodo.Informes.push_back(informe->Descripcion + "=" + informe->Ruta);
        Nodos.push_back(std::move(nodo));
        // Taken from the catalogue again because nodo has just been moved from.
        Categorias.push_back(categoria->Nombre);
    }
}

void TArbolCatalogoCR::ActualizarCatalogo(TCatalogoCR &catalogo) const {
    catalogo.ClearCategorias();
    for (const TNodoCategoria &nodo : Nodos) {
        auto categoria = std::make_unique<TCategoriaCR>();
        categoria->Nombre = nodo.Texto;
        // LoadFromStrings splits at the first '=', undoing the join made in CargarArbol:
        // "Stock=/r/stock.rpt" gives the description "Stock" and the path "/r/stock.rpt".
        categoria->LoadFromStrings(nodo.Informes);
        catalogo.Categorias.push_back(std::move(categoria));
    }
}

bool TArbolCatalogoCR::ExisteCategoria(const std::string &texto) const {
    const std::string buscado = upperAscii(texto);
    for (const TNodoCategoria &nodo : Nodos) {
        if (upperAscii(nodo.Texto) == buscado) return true;
        // A report is compared by its whole "description=path" text, so a category may share its
        // name with a report's description alone.
        for (const std::string &informe : nodo.Informes)
            if (upperAscii(informe) == buscado) return true;
    }
    return false;
}

// The category a report joins: the first whose name is the text exactly,
// else the first that differs only in the case of a to z.
int TArbolCatalogoCR::buscarCategoria(const std::string &texto) const {
    // The exact pass covers the whole tree before case is ignored: with "VENTAS" at 0 and "Ventas"
    // at 1, the text "Ventas" gives 1, while "ventas" has no exact match and gives 0.
    for (std::size_t i = 0; i < Nodos.size(); ++i)
        if (Nodos[i].Texto == texto) return static_cast<int>(i);
    const std::string buscado = upperAscii(texto);
    for (std::size_t i = 0; i < Nodos.size(); ++i)
        if (upperAscii(Nodos[i].Texto) == buscado) return static_cast<int>(i);
    return -1;
}

// Checks nothing itself; both callers search for the name first. Node and combo box entry are
// added together, so EliminarSeleccionado can later find the name in Categorias.
void TArbolCatalogoCR::nuevaCategoria(const std::string &nombre) {
    Nodos.push_back({nombre, {}});
    Categorias.push_back(nombre);
    Modificado = true;
}

bool TArbolCatalogoCR::AddCategoria(const std::string &nombre) {
    if (!nombre.empty() && !ExisteCategoria(nombre)) {
        nuevaCategoria(nombre);
        return true;
    }
    error(ExisteCategoria(nombre) ? "La categoría ya está introducida." : "Debe introducir nombre de la categoría.");
    return false;
}

bool TArbolCatalogoCR::AddInforme(const std::string &categoria, const std::string &ruta, const std::string &descripcion) {
    if (categoria.empty() || ruta.empty() || descripcion.empty()) {
        error("Debe introducir el nombre, la descripción y la categoría del informe");
        return false;
    }
    const int i = buscarCategoria(categoria);
    // An unknown category is refused without a message.
    if (i < 0) return false;
    Nodos[static_cast<std::size_t>(i)].Informes.push_back(descripcion + "=" + ruta);
    Modificado = true;
    return true;
}

bool TArbolCatalogoCR::AddInformeTactil(const std::string &categoria, const std::string &ruta,
                                        const std::string &descripcion) {
    // The combo box takes free text: a new name makes a new category, one
    // that differs only in letter case joins the existing one.
    if (!categoria.empty() && buscarCategoria(categoria) < 0) nuevaCategoria(categoria);
    // AddInforme searches again and now finds a category created just above. Path and description
    // are checked only there, after the creation.
    return AddInforme(categoria, ruta, descripcion);
}

void TArbolCatalogoCR::EliminarSeleccionado() {
    if (!HaySeleccion()) return;
    // HaySeleccion tests the lower bound alone; the indexing below relies on Seleccionar having
    // checked the upper one.
    const auto c = static_cast<std::size_t>(Seleccion.Categoria);
    if (Seleccion.Informe >= 0) {
        if (!confirm("¿Desea eliminar de la configuración el informe seleccionado?")) return;
        auto &informes = Nodos[c].Informes;
        informes.erase(informes.begin() + Seleccion.Informe);
    } else {
        if (!confirm("¿Desea eliminar de la configuración la categoria seleccionada con todos sus informes?")) return;
        // Must come before the node is erased, since the name is read from it. The entry is
        // searched by text because Subir and Bajar reorder Nodos but not Categorias, so the
        // positions can differ.
        if (auto it = std::find(Categorias.begin(), Categorias.end(), Nodos[c].Texto); it != Categorias.end())
            Categorias.erase(it);
        Nodos.erase(Nodos.begin() + Seleccion.Categoria);
    }
    // The old indexes would now name the following node or lie past the end.
    Seleccion = {};
    Modificado = true;
}

void TArbolCatalogoCR::BorrarTodo() {
    if (!confirm("¿Desea eliminar de la configuración todos los informes?")) return;
    Nodos.clear();
    Categorias.clear();
    Seleccion = {};
    Modificado = true;
}

// The selection follows the moved node, so repeated calls carry the same one further up. At the
// top of the tree nothing changes and Modificado stays as it was.
void TArbolCatalogoCR::Subir() {
    if (!HaySeleccion()) return;
    const int c = Seleccion.Categoria, r = Seleccion.Informe;
    if (r > 0) {
        auto &informes = Nodos[static_cast<std::size_t>(c)].Informes;
        std::swap(informes[static_cast<std::size_t>(r)], informes[static_cast<std::size_t>(r - 1)]);
        Seleccion.Informe = r - 1;
        Modificado = true;
    } else if (r == 0) {
        // The first report of its category becomes the last of the previous one.
        if (c == 0) return;
        auto &desde = Nodos[static_cast<std::size_t>(c)].Informes;
        auto &hacia = Nodos[static_cast<std::size_t>(c - 1)].Informes;
        // Copied across before the erase, because front() refers into desde.
        hacia.push_back(desde.front());
        desde.erase(desde.begin());
        // If category 0 had three reports, the first report of category 1 arrives there at index 3
        // and the selection becomes {0, 3}.
        Seleccion = {c - 1, static_cast<int>(hacia.size()) - 1};
        Modificado = true;
    } else if (c > 0) {
        std::swap(Nodos[static_cast<std::size_t>(c)], Nodos[static_cast<std::size_t>(c - 1)]);
        Seleccion.Categoria = c - 1;
        Modificado = true;
    }
}

void TArbolCatalogoCR::Bajar() {
    if (!HaySeleccion()) return;
    const int c = Seleccion.Categoria, r = Seleccion.Informe;
    const int ultima = static_cast<int>(Nodos.size()) - 1;
    if (r >= 0) {
        auto &informes = Nodos[static_cast<std::size_t>(c)].Informes;
        // In a category of three reports, r = 1 gives 2 < 3 and swaps with the last; r = 2 gives 3
        // < 3, which is false, so the report has to leave for the next category.
        if (r + 1 < static_cast<int>(informes.size())) {
            std::swap(informes[static_cast<std::size_t>(r)], informes[static_cast<std::size_t>(r + 1)]);
            Seleccion.Informe = r + 1;
            Modificado = true;
        } else if (c < ultima) {
            // The last report of its category becomes the first of the next one.
            auto &hacia = Nodos[static_cast<std::size_t>(c + 1)].Informes;
            // Inserted before pop_back destroys the original; the two vectors belong to different
            // nodes, so neither call disturbs the other.
            hacia.insert(hacia.begin(), informes.back());
            informes.pop_back();
            Seleccion = {c + 1, 0};
            Modificado = true;
        }
    } else {
        // A category moves past the next one; the last one stays last.
        if (c < ultima) {
            std::swap(Nodos[static_cast<std::size_t>(c)], Nodos[static_cast<std::size_t>(c + 1)]);
            Seleccion.Categoria = c + 1;
        }
        Modificado = true;
    }
}

// Turns whatever indexes it gets into a valid selection: a bad category selects nothing, a bad
// report index falls back to the category. With two reports in category 0, (0, 5) gives {0, -1}.
void TArbolCatalogoCR::Seleccionar(int categoria, int informe) {
    if (categoria < 0 || categoria >= static_cast<int>(Nodos.size())) {
        Seleccion = {};
        return;
    }
    const int informes = static_cast<int>(Nodos[static_cast<std::size_t>(categoria)].Informes.size());
    Seleccion = {categoria, (informe >= 0 && informe < informes) ? informe : -1};
}
