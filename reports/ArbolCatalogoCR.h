#pragma once
// The tree of the report catalogue editors, without a screen: two levels, a
// node per category (its name) and under it a node per report
// ("description=path"), the category list of the editors' combo box, the
// selected node and whether there are changes to save. The desktop and the
// touch editor are thin views of it; questions and errors go through the
// message hook.
#include <string>
#include <vector>

class TCatalogoCR;

class TArbolCatalogoCR {
public:
    struct TNodoCategoria {
        std::string Texto;
        std::vector<std::string> Informes;  // "description=path"
    };
    // The selected node: a category (Informe -1) or one of its reports; none when Categoria is -1.
    struct TSeleccion {
        int Categoria = -1;
        int Informe = -1;
        bool operator==(const TSeleccion &) const = default;
    };

    std::vector<TNodoCategoria> Nodos;
    std::vector<std::string> Categorias;  // the combo box's list, in order of addition
    TSeleccion Seleccion;
    bool Modificado = false;  // the save button is enabled

    // Rebuilds the tree and the category list from the catalogue; the
    // selection goes, the changed state stays.
    void CargarArbol(const TCatalogoCR &catalogo);
    // Replaces the catalogue's categories by the tree's.
    void ActualizarCatalogo(TCatalogoCR &catalogo) const;

    // Whether any node, category or report, has the text when both are
    // upper-cased (only a to z change).
    bool ExisteCategoria(const std::string &texto) const;

    // The desktop form's "add category": refused with a message when the
    // name is empty or exists.
    bool AddCategoria(const std::string &nombre);
    // The desktop form's "add report" to an existing category.
    bool AddInforme(const std::string &categoria, const std::string &ruta, const std::string &descripcion);
    // The touch form's: a category that does not exist yet is created first
    // (it stays even when the report is refused).
    bool AddInformeTactil(const std::string &categoria, const std::string &ruta, const std::string &descripcion);

    // Delete the selected node, or everything, after the user confirms.
    void EliminarSeleccionado();
    void BorrarTodo();
    // Move the selected node up or down one place in tree order.
    void Subir();
    void Bajar();

    void Seleccionar(int categoria, int informe = -1);
    bool HaySeleccion() const { return Seleccion.Categoria >= 0; }

private:
    int buscarCategoria(const std::string &texto) const;
    void nuevaCategoria(const std::string &nombre);
};
