/*
 * Drives the desktop and touch editors of the report catalogue through their widgets, and checks
 * what reaches the ini file. The fixture saves a small catalogue, each test opens a form on it,
 * edits through fields, buttons and actions, and compares the tree with expected strings. The file
 * is read separately through a fresh catalogue, which tells edits held in the form from edits
 * saved. Modal windows block the call that opens them, so whatever a test does inside one has to
 * be scheduled before that call.
 */
#include "reports/CR_Report.h"
#include "reports/ConfiguracionCR.h"
#include "reports/ConfiguracionCR_Tactil.h"
#include "reports/tests/ReportsTestSupport.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/TecladoEstandar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using testsupport::MessageRecorder;

namespace {

// Turns the tree into one string per category, such as "Caja[Cierre=/inf/cierre.zrl]". A category
// whose children are folded away gets "(closed)" at the end, so a plain comparison also proves
// that it is expanded; one without children never gets the mark.
QStringList topLevel(QTreeWidget *tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        QStringList children;
        for (int j = 0; j < item->childCount(); ++j) children << item->child(j)->text(0);
        out << item->text(0) + "[" + children.join(',') + "]" + (item->isExpanded() || !item->childCount() ? "" : "(closed)");
    }
    return out;
}

QStringList comboItems(QComboBox *combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Runs the action inside the next modal loop, and ends any modal window
// still open after a while so that a broken test fails instead of hanging.
void duringModal(std::function<void(QWidget *)> action) {
    // A zero timer fires only once an event loop runs, so call this before the step that opens the
    // window. The action receives null if no modal window is active by then, and callers have to
    // allow for that.
    QTimer::singleShot(0, qApp, [action] { action(QApplication::activeModalWidget()); });
    QTimer::singleShot(10000, qApp, [] {
        if (QWidget *w = QApplication::activeModalWidget()) w->close();
    });
}

class ConfiguracionCRTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the catalogue is written into this test's
    // own program folders.
    ConfiguracionCRTest() {
        testsupport::qtApp();
        TCatalogoCR catalogo;
        auto ventas = std::make_unique<TCategoriaCR>();
        ventas->Nombre = "Ventas";
        ventas->LoadFromStrings({"Diario=/inf/diario.zrl", "Mensual=/inf/mes.zrl"});
        auto caja = std::make_unique<TCategoriaCR>();
        caja->Nombre = "Caja";
        caja->LoadFromStrings({"Cierre=/inf/cierre.zrl"});
        catalogo.Categorias.push_back(std::move(ventas));
        catalogo.Categorias.push_back(std::move(caja));
        catalogo.SaveToFile(FicheroCatalogoCR("listados"));
    }
    // Reads the file into a new catalogue, so the result shows what is on disk and not what a form
    // holds in memory.
    QStringList saved() {
        TCatalogoCR catalogo;
        catalogo.LoadFromFile(FicheroCatalogoCR("listados"));
        QStringList out;
        for (const auto &c : catalogo.Categorias) {
            QStringList lines;
            for (const auto &line : c->GetStrings()) lines << QString::fromStdString(line);
            out << QString::fromStdString(c->Nombre) + "[" + lines.join(',') + "]";
        }
        return out;
    }
    reportstest::ProgramFolders folders_;
    // Takes the message boxes, which lets a test answer a question ahead of time or check that
    // none came up.
    MessageRecorder messages_;
};

}  // namespace

TEST_F(ConfiguracionCRTest, DesktopEditorEditsTheTreeAndSavesOnlyOnSave) {
    TFConfiguracionCR form(nullptr, "listados");
    EXPECT_EQ(form.windowTitle(), "Configuración de Informes");
    EXPECT_EQ(topLevel(form.TreeConfiguracion),
              (QStringList{"Ventas[Diario=/inf/diario.zrl,Mensual=/inf/mes.zrl]", "Caja[Cierre=/inf/cierre.zrl]"}));
    EXPECT_EQ(comboItems(form.cboCategoria), (QStringList{"Ventas", "Caja"}));
    // Nothing has been changed yet; the first edit is what enables saving.
    EXPECT_FALSE(form.botonGuardar->isEnabled());
    // Read-only stops typing by the user but not setText, which is how this test fills in the path
    // below.
    EXPECT_TRUE(form.nombreInforme->isReadOnly());

    form.nombreCategoria->setText("Stock");
    // The category has to be added first, since the report added next goes to the category chosen
    // in the combo box.
    QTest::mouseClick(form.botonAddCategoria, Qt::LeftButton);
    EXPECT_TRUE(form.botonGuardar->isEnabled());
    form.cboCategoria->setCurrentText("Stock");
    form.nombreInforme->setText("/inf/stock.zrl");
    form.descripcionInforme->setText("Existencias");
    QTest::mouseClick(form.botonAddInforme, Qt::LeftButton);
    EXPECT_EQ(topLevel(form.TreeConfiguracion).last(), "Stock[Existencias=/inf/stock.zrl]");

    // The selection in the tree is what the move buttons act on.
    form.TreeConfiguracion->setCurrentItem(form.TreeConfiguracion->topLevelItem(2));
    // Moves Stock from index 2 to index 1. The selection must go with it, so that a second click
    // would move the same category again.
    QTest::mouseClick(form.botonSubirUnNivel, Qt::LeftButton);
    EXPECT_EQ(topLevel(form.TreeConfiguracion)[1], "Stock[Existencias=/inf/stock.zrl]");
    EXPECT_EQ(form.TreeConfiguracion->currentItem()->text(0), "Stock");

    // Nothing is written before saving; refresh drops the edits and keeps the save button.
    EXPECT_EQ(saved().size(), 2);
    QTest::mouseClick(form.botonUpdate, Qt::LeftButton);
    EXPECT_EQ(topLevel(form.TreeConfiguracion).size(), 2);
    EXPECT_EQ(comboItems(form.cboCategoria), (QStringList{"Ventas", "Caja"}));
    EXPECT_TRUE(form.botonGuardar->isEnabled());

    // The item is fetched from the tree again, as the refresh has reloaded its content. Moving
    // Diario down one place swaps it with Mensual.
    form.TreeConfiguracion->setCurrentItem(form.TreeConfiguracion->topLevelItem(0)->child(0));
    QTest::mouseClick(form.botonBajarUnNivel, Qt::LeftButton);
    QTest::mouseClick(form.botonGuardar, Qt::LeftButton);
    EXPECT_FALSE(form.botonGuardar->isEnabled());
    // Only the move made after the refresh is saved; Stock was dropped with the other edits.
    EXPECT_EQ(saved(), (QStringList{"Ventas[Mensual=/inf/mes.zrl,Diario=/inf/diario.zrl]", "Caja[Cierre=/inf/cierre.zrl]"}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ConfiguracionCRTest, DesktopEditorEnterAndEscapeMoveBetweenFields) {
    TFConfiguracionCR form(nullptr, "listados");
    form.show();
    // focusWidget() reports a widget only inside the active window, so without this the focus
    // checks below could not hold.
    QApplication::setActiveWindow(&form);
    form.descripcionInforme->setFocus();
    // Return moves on from the description to the category, and Escape goes back the same way.
    QTest::keyClick(form.descripcionInforme, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.cboCategoria);
    QTest::keyClick(form.cboCategoria, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), form.descripcionInforme);
    EXPECT_TRUE(form.isVisible());  // Escape in a field does not close the form
}

TEST_F(ConfiguracionCRTest, TouchEditorAddsToTheCategoryTypedInAnyCaseAndDeletesEverything) {
    TFConfiguracionCR_Tactil form(nullptr, "listados");
    EXPECT_EQ(form.Title(), "CONFIGURACIÓN LISTADOS CR");
    EXPECT_EQ(form.pnTitulo->Color_1(), QColor(Qt::red));
    EXPECT_EQ(form.size(), QSize(802, 532));
    EXPECT_FALSE(form.btnAceptar->isEnabled());
    EXPECT_TRUE(form.cboCategoria->isEditable());

    // Matched without regard to case: the report joins the existing Ventas, which keeps its
    // spelling, and no VENTAS category appears.
    form.cboCategoria->setEditText("VENTAS");
    form.nombreInforme->setText("/inf/anual.zrl");
    form.descripcionInforme->setText("Anual");
    QTest::mouseClick(form.botonAddInforme, Qt::LeftButton);
    EXPECT_EQ(topLevel(form.TreeConfiguracion)[0], "Ventas[Diario=/inf/diario.zrl,Mensual=/inf/mes.zrl,Anual=/inf/anual.zrl]");
    EXPECT_TRUE(form.btnAceptar->isEnabled());

    // Only the category changes; path and description are still there from the previous addition.
    // An unknown name creates the category in the tree and in the combo box in the same step, with
    // no separate button.
    form.cboCategoria->setEditText("Stock");
    QTest::mouseClick(form.botonAddInforme, Qt::LeftButton);
    EXPECT_EQ(topLevel(form.TreeConfiguracion).last(), "Stock[Anual=/inf/anual.zrl]");
    EXPECT_EQ(comboItems(form.cboCategoria), (QStringList{"Ventas", "Caja", "Stock"}));
    EXPECT_EQ(form.cboCategoria->currentText(), "Stock");  // what was typed stays

    // The answer has to be in place before the action is triggered, because deleting everything
    // asks for confirmation during that call.
    messages_.answer(mb::IdYes);
    form.acBorrarTodo->trigger();
    EXPECT_EQ(form.TreeConfiguracion->topLevelItemCount(), 0);
    QTest::mouseClick(form.btnAceptar, Qt::LeftButton);
    // Saving an empty tree must empty the file too, or the old categories would return on the next
    // opening, which the second form checks.
    EXPECT_TRUE(saved().isEmpty());

    TFConfiguracionCR_Tactil again(nullptr, "listados");
    EXPECT_EQ(again.TreeConfiguracion->topLevelItemCount(), 0);
}

TEST_F(ConfiguracionCRTest, TouchEditorTypesWithTheOnScreenKeyboardOnlyWhenItsToggleIsDown) {
    TFConfiguracionCR_Tactil form(nullptr, "listados");
    form.show();
    form.descripcionInforme->setText("Dia");
    form.spTouchKB->setChecked(true);
    // Stays false if the scheduled action never runs, so the check after the click also catches a
    // keyboard that did not open.
    bool shown = false;
    duringModal([&](QWidget *modal) {
        shown = modal && modal == FTecladoEstandar;
        // Without a keyboard there is nothing to type into; leaving here lets the check on shown
        // report the failure, where going on would use a null pointer.
        if (!FTecladoEstandar) return;
        // The keyboard starts from the text already in the field, so the user edits it and does
        // not begin from nothing.
        EXPECT_EQ(FTecladoEstandar->EditTeclado->text(), "Dia");
        FTecladoEstandar->EditTeclado->setText("Diario de caja");
        QTest::keyClick(FTecladoEstandar->EditTeclado, Qt::Key_Return);
    });
    // Does not return until the keyboard closes: the scheduled action runs inside this call, and
    // its Return key is what ends the modal loop and hands the text over.
    QTest::mouseClick(form.descripcionInforme, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.descripcionInforme->text(), "Diario de caja");

    // Cancelled: the text stays.
    form.cboCategoria->setEditText("Caja");
    // Reset, as the true value from the first round would otherwise hide a keyboard that fails to
    // open here.
    shown = false;
    duringModal([&](QWidget *modal) {
        shown = modal && modal == FTecladoEstandar;
        if (!FTecladoEstandar) return;
        FTecladoEstandar->EditTeclado->setText("Otra");
        QTest::keyClick(FTecladoEstandar->EditTeclado, Qt::Key_Escape);
    });
    // An editable combo box receives clicks on its text in an inner line edit, so the click is
    // sent there and not to the combo box.
    QTest::mouseClick(form.cboCategoria->lineEdit(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.cboCategoria->currentText(), "Caja");

    form.spTouchKB->setChecked(false);
    QTest::mouseClick(form.descripcionInforme, Qt::LeftButton);  // no keyboard, no modal loop
    EXPECT_EQ(form.descripcionInforme->text(), "Diario de caja");
}

TEST_F(ConfiguracionCRTest, TheLauncherOpensEitherEditor) {
    InstallCatalogueEditors();  // as the program starts with them; another test may have put in its own
    TCR_Report launcher;
    for (bool touch : {false, true}) {
        // Local to each round and empty at first, so a window that does not open cannot pass on
        // the name from the round before.
        QString opened;
        duringModal([&](QWidget *modal) {
            if (!modal) return;
            // The meta-object gives the class of the actual object, although the pointer is only a
            // QWidget.
            opened = modal->metaObject()->className();
            // Ends the modal loop; until then OpenConfigForm does not return.
            modal->close();
        });
        launcher.OpenConfigForm(touch);
        EXPECT_EQ(opened, touch ? "TFConfiguracionCR_Tactil" : "TFConfiguracionCR");
    }
}
