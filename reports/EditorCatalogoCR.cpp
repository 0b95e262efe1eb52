/*
 * Connects a report catalogue file with the widgets that edit it. Abrir loads the file into
 * catalogo_ and from there into arbol_, the model the editing methods change; Guardar takes the
 * opposite way. After each such step Mostrar rebuilds the widgets from the model, while
 * seleccionCambiada carries the user's selection back into it. The flag mostrando_ keeps these two
 * directions from feeding each other.
 */
#include "reports/EditorCatalogoCR.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTreeWidget>

TEditorCatalogoCR::TEditorCatalogoCR(std::string fichero, QTreeWidget *tree, QComboBox *combo,
                                     QAbstractButton *guardar, QObject *parent)
    : QObject(parent), fichero_(std::move(fichero)), tree_(tree), combo_(combo), guardar_(guardar) {
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &TEditorCatalogoCR::seleccionCambiada);
}

void TEditorCatalogoCR::Abrir() {
    catalogo_.LoadFromFile(fichero_);
    arbol_.CargarArbol(catalogo_);
    // Reset before Mostrar, which enables the save button from this flag.
    arbol_.Modificado = false;
    Mostrar();
}

// Rebuilds the tree from the catalogue in memory; the file is not read again.
void TEditorCatalogoCR::CargarArbol() {
    arbol_.CargarArbol(catalogo_);
    Mostrar();
}

void TEditorCatalogoCR::Guardar() {
    arbol_.ActualizarCatalogo(catalogo_);
    // If saving throws, the reset of Modificado below is skipped.
    catalogo_.SaveToFile(fichero_);
    arbol_.Modificado = false;
    Mostrar();
}

void TEditorCatalogoCR::AddCategoria(const std::string &nombre) {
    arbol_.AddCategoria(nombre);
    Mostrar();
}

void TEditorCatalogoCR::AddInforme(const std::string &categoria, const std::string &ruta,
                                   const std::string &descripcion) {
    arbol_.AddInforme(categoria, ruta, descripcion);
    Mostrar();
}

void TEditorCatalogoCR::AddInformeTactil(const std::string &categoria, const std::string &ruta,
                                         const std::string &descripcion) {
    arbol_.AddInformeTactil(categoria, ruta, descripcion);
    Mostrar();
}

void TEditorCatalogoCR::Eliminar() {
    arbol_.EliminarSeleccionado();
    Mostrar();
}

void TEditorCatalogoCR::BorrarTodo() {
    arbol_.BorrarTodo();
    Mostrar();
}

void TEditorCatalogoCR::Subir() {
    arbol_.Subir();
    Mostrar();
}

void TEditorCatalogoCR::Bajar() {
    arbol_.Bajar();
    Mostrar();
}

void TEditorCatalogoCR::Mostrar() {
    // Clearing and refilling the tree emits itemSelectionChanged. Without this flag
    // seleccionCambiada would overwrite arbol_.Seleccion while the loops below still compare
    // against it.
    mostrando_ = true;
    tree_->clear();
    QTreeWidgetItem *seleccionado = nullptr;
    for (std::size_t c = 0; c < arbol_.Nodos.size(); ++c) {
        const auto &nodo = arbol_.Nodos[c];
        auto *categoria = new QTreeWidgetItem(tree_, QStringList(QString::fromStdString(nodo.Texto)));
        // A report index of -1 means the category itself: {0, -1} is the first category, {0, 2}
        // its third report.
        if (arbol_.Seleccion == TArbolCatalogoCR::TSeleccion{static_cast<int>(c), -1}) seleccionado = categoria;
        for (std::size_t r = 0; r < nodo.Informes.size(); ++r) {
            auto *informe = new QTreeWidgetItem(categoria, QStringList(QString::fromStdString(nodo.Informes[r])));
            if (arbol_.Seleccion == TArbolCatalogoCR::TSeleccion{static_cast<int>(c), static_cast<int>(r)})
                seleccionado = informe;
        }
    }
    tree_->expandAll();
    if (seleccionado) {
        tree_->setCurrentItem(seleccionado);
        tree_->scrollToItem(seleccionado);
    } else {
        tree_->clearSelection();
        tree_->setCurrentItem(nullptr);
    }

    // An editable combo box keeps what the user typed.
    const QString texto = combo_->currentText();
    combo_->clear();
    for (const auto &nombre : arbol_.Categorias) combo_->addItem(QString::fromStdString(nombre));
    // Otherwise the former category is selected again by its name; if it is gone, findText gives
    // -1 and nothing is selected.
    if (combo_->isEditable()) combo_->setEditText(texto);
    else combo_->setCurrentIndex(combo_->findText(texto, Qt::MatchExactly));

    guardar_->setEnabled(arbol_.Modificado);
    mostrando_ = false;
}

void TEditorCatalogoCR::seleccionCambiada() {
    if (mostrando_) return;
    const QList<QTreeWidgetItem *> items = tree_->selectedItems();
    if (items.isEmpty()) {
        arbol_.Seleccionar(-1);
        return;
    }
    QTreeWidgetItem *item = items.front();
    // Widget positions serve as model indexes because Mostrar adds the items in the order of Nodos
    // and Informes. The second report of the third category gives Seleccionar(2, 1).
    if (QTreeWidgetItem *padre = item->parent())
        arbol_.Seleccionar(tree_->indexOfTopLevelItem(padre), padre->indexOfChild(item));
    else
        arbol_.Seleccionar(tree_->indexOfTopLevelItem(item));
}
