#pragma once
// What the two catalogue editors share: the catalogue file, its catalogue, the
// tree model, and the widgets that show the model (the tree view, expanded and
// with the model's selection; the category combo box; the save button). Each
// operation changes the model and redraws the widgets; the user's selection
// in the tree goes back to the model.
#include "reports/ArbolCatalogoCR.h"
#include "reports/CatalogoCR.h"

#include <QObject>
#include <QPointer>

#include <string>

class QAbstractButton;
class QComboBox;
class QTreeWidget;

class TEditorCatalogoCR : public QObject {
    Q_OBJECT
public:
    TEditorCatalogoCR(std::string fichero, QTreeWidget *tree, QComboBox *combo, QAbstractButton *guardar,
                      QObject *parent);

    TArbolCatalogoCR &Arbol() { return arbol_; }
    const std::string &Fichero() const { return fichero_; }

    // Loads the file and shows it with nothing to save.
    void Abrir();
    // Shows the catalogue as last loaded or saved; unsaved edits go, the save button keeps its state.
    void CargarArbol();
    // Writes the tree to the file; nothing is left to save.
    void Guardar();
    void AddCategoria(const std::string &nombre);
    void AddInforme(const std::string &categoria, const std::string &ruta, const std::string &descripcion);
    void AddInformeTactil(const std::string &categoria, const std::string &ruta, const std::string &descripcion);
    void Eliminar();
    void BorrarTodo();
    void Subir();
    void Bajar();

    // Redraws everything from the model.
    void Mostrar();

private:
    void seleccionCambiada();

    std::string fichero_;
    TCatalogoCR catalogo_;
    TArbolCatalogoCR arbol_;
    QPointer<QTreeWidget> tree_;
    QPointer<QComboBox> combo_;
    QPointer<QAbstractButton> guardar_;
    bool mostrando_ = false;
};
