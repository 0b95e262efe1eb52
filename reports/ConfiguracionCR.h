#pragma once
// The desktop editor of the report catalogue ("listados.ini"): a two-level
// tree of categories and their reports, edited with mouse and keyboard and
// written back only on save. The report launcher opens it through
// TCR_Report::OpenConfigForm(false); this library installs both editors there.
#include "reports/EditorCatalogoCR.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TFConfiguracionCR : public QDialog {
    Q_OBJECT
public:
    // Loads the catalogue "<all-users program folder>/<base name>.ini".
    TFConfiguracionCR(QWidget *owner, const std::string &iniFileName);
    ~TFConfiguracionCR() override;

    QLineEdit *nombreCategoria;
    QPushButton *botonAddCategoria;
    QLineEdit *nombreInforme;  // chosen in the file dialog only
    QToolButton *botonBuscarInforme;
    QLineEdit *descripcionInforme;
    QComboBox *cboCategoria;
    QPushButton *botonAddInforme;
    QPushButton *botonEliminarItem;
    QPushButton *botonUpdate;
    QPushButton *botonGuardar;
    QPushButton *botonCancelar;
    QTreeWidget *TreeConfiguracion;
    QToolButton *botonSubirUnNivel;
    QToolButton *botonBajarUnNivel;

    TEditorCatalogoCR &Editor() { return *editor_; }
    TArbolCatalogoCR &Arbol() { return editor_->Arbol(); }

public slots:
    void botonAddCategoriaClick();
    void botonAddInformeClick();
    void botonEliminarItemClick();
    void botonSubirUnNivelClick();
    void botonBajarUnNivelClick();
    void botonUpdateClick();
    void botonGuardarClick();
    void botonCancelarClick();
    void botonBuscarInformeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;  // nombreCategoriaKeyDown

private:
    TEditorCatalogoCR *editor_ = nullptr;
};

// Points TCR_Report::OpenConfigForm at these editors (done when the program starts).
void InstallCatalogueEditors();

// The catalogue file of a base name: the all-users program folder, the base name and ".ini".
std::string FicheroCatalogoCR(const std::string &iniFileName);
