#pragma once
// The touch editor of the report catalogue: the same two-level tree as the
// desktop editor, with large buttons and the on-screen keyboard. A category
// is made by typing its name in the category box and adding a report to it.
#include "reports/EditorCatalogoCR.h"
#include "touch/TouchBaseForm.h"

#include <functional>
#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;

class TFConfiguracionCR_Tactil : public TFTouchBaseForm {
    Q_OBJECT
public:
    TFConfiguracionCR_Tactil(QWidget *owner, const std::string &iniFileName);
    ~TFConfiguracionCR_Tactil() override;

    QGroupBox *gbInformes;
    QLineEdit *nombreInforme;
    QToolButton *botonBuscarInforme;
    QLineEdit *descripcionInforme;
    QComboBox *cboCategoria;  // free text: a new name makes a new category
    TBitBtnWithColor *botonAddInforme;
    QTreeWidget *TreeConfiguracion;
    QToolBar *tbAcciones;
    QAction *acSubirNivel;
    QAction *acBajarNivel;
    QAction *acBorrar;
    QAction *acBorrarTodo;
    TBitBtnWithColor *btnReload;
    TBitBtnWithColor *btnAceptar;

    TEditorCatalogoCR &Editor() { return *editor_; }
    TArbolCatalogoCR &Arbol() { return editor_->Arbol(); }

    void ApplyColourScheme() override;

public slots:
    void botonAddInformeClick();
    void botonSubirUnNivelClick();
    void botonBajarUnNivelClick();
    void botonEliminarItemClick();
    void acBorrarTodoExecute();
    void botonUpdateClick();
    void botonGuardarClick();
    void descripcionInformeClick(QObject *sender);
    void cboCategoriaClick(QObject *sender);
    void botonBuscarInformeClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The on-screen keyboard over the text, when the keyboard toggle is down.
    void teclado(const std::function<QString()> &leer, const std::function<void(const QString &)> &escribir);
    TEditorCatalogoCR *editor_ = nullptr;
};
