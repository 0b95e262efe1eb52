#pragma once
// The report catalogue: the report layouts a user can open from the report
// menu, grouped into categories. It lives in an ini file (base name
// "listados"): one section per category, one key per report, the key its
// description and the value its path. Order is the file's order everywhere.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QObject;
class QWidget;

class TInformeCR {
public:
    std::string Ruta;         // path of the report layout, as the user chose it
    std::string Descripcion;  // caption shown for it
};

class TCategoriaCR {
public:
    std::string Nombre;
    std::vector<std::unique_ptr<TInformeCR>> Informes;

    void ClearInformes() { Informes.clear(); }
    // One report per "description=path" line (split at the first "="); a line
    // without "=" gives a report with both texts empty.
    void LoadFromStrings(const std::vector<std::string> &lines);
    std::vector<std::string> GetStrings() const;  // "description=path", in order
};

class TCatalogoCR {
public:
    // Handed to every report item of GetMenuItem; the sender is the item
    // (a QAction whose status tip is the report's path).
    std::function<void(QObject *sender)> OnInformeClick;
    std::vector<std::unique_ptr<TCategoriaCR>> Categorias;

    void ClearCategorias() { Categorias.clear(); }
    // A missing or unreadable file gives an empty catalogue.
    void LoadFromFile(const std::string &fileName);
    // Replaces the file's sections by the catalogue. A category without
    // reports writes nothing; sections and keys merge without regard to case;
    // a description holding "=" is cut there (the rest joins the path).
    // Errors writing the file are ignored.
    void SaveToFile(const std::string &fileName) const;

    // A new menu "Listados CR" (name "MnuListados") owned by `owner`: one
    // sub-menu per category and one item per report, with names that grow with
    // every item ("MnuCategoria0", "MnuCategoria01"…; "MnuListado0",
    // "MnuListado01", "MnuListado010"…), the path as the item's tip and
    // OnInformeClick as its handler.
    QMenu *GetMenuItem(QWidget *owner) const;
};
