/*
 * Tests the monitor's settings dialog, and the colour picker it uses, against a real settings file
 * and two test databases. The fixture owns these, hands them to the dialog through Args and puts a
 * fixed printer list in place of the machine's own. A typical case writes the file, builds the
 * dialog, which fills its controls while it is constructed, changes some controls, presses a
 * button and reads the file back through a second TConfigMonitor. The file must therefore be
 * written before the dialog is built. Two cases show the dialog because they measure its layout;
 * the others work on widgets that are not on screen.
 */
#include "monitor/dialogs/FConfigMonitor.h"

#include "db/Query.h"
#include "framework/IniFile.h"
#include "monitor/dialogs/ColorPickerBox.h"
#include "monitor/startup/ConfigMonitor.h"
#include "testsupport/MessageRecorder.h"
#include "touch/BitBtnWithColor.h"

#include "WindowTestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// GoogleTest builds a new Settings for each test, so databases, folder and settings file do not
// carry over from one test to the next. Members are initialised in the order of declaration and
// destroyed in reverse, and some of them depend on that order.
class Settings : public ::testing::Test {
protected:
    // Has to stay above iniPath, whose initialiser calls folders.Dir().
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    testsupport::TestDatabase suite{testsupport::Schema::Suite};
    testsupport::TestDatabase business{testsupport::Schema::Business};
    std::string iniPath = folders.Dir().file("Zeltora.ini");
    std::unique_ptr<TConfigMonitor> config;
    // PrinterNames is static and outlives the test. It is copied here, during construction, before
    // SetUp replaces it, so that TearDown can put back the real function and later tests in the
    // same process do not see the fixed list.
    std::function<std::vector<std::string>()> savedPrinters = TFConfigMonitor::PrinterNames;
    int reloads = 0;

    void SetUp() override
    {
        // The IDs tie the pieces together: IDBDKorvane holds one of them, and the default monitor
        // of a connection is kept in the section named BD plus that ID, such as [BD2] for Terraza.
        suite.exec("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '', 3050, 'a')");
        suite.exec("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (2, 'Terraza', '', 3050, 'b')");
        // The settings store the code and the lists show the name, so the tests write or read COC
        // and BAR but expect to see Cocina and Barra.
        business.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
        business.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
        TFConfigMonitor::PrinterNames = [] { return std::vector<std::string>{"Cocina", "Barra"}; };
        // SetUp runs before the test body, so this object exists before WriteIni creates the file.
        // The tests rely on the dialog still seeing what is written afterwards.
        config = std::make_unique<TConfigMonitor>(iniPath);
    }
    void TearDown() override { TFConfigMonitor::PrinterNames = savedPrinters; }

    // Passing false gives a null transaction, which is how a test says that the database is not
    // available. The pointers refer to members of the fixture and the callback captures it, so a
    // dialog built from these arguments must not outlive the test.
    TConfigMonitorArgs Args(bool withSuite = true, bool withBusiness = true)
    {
        TConfigMonitorArgs a;
        a.Settings = config.get();
        a.Suite = withSuite ? &suite.tr() : nullptr;
        a.Business = withBusiness ? &business.tr() : nullptr;
        a.ReloadSuite = [this] { ++reloads; };
        return a;
    }
    // Opening the stream empties the file, so the text replaces any earlier settings instead of
    // adding to them. The temporary stream is closed at the end of the statement, which puts the
    // text on disk before the dialog is built.
    void WriteIni(const std::string &text) { std::ofstream(iniPath) << text; }

    // Picks an entry as a user would. QComboBox emits activated for user action but not for
    // setCurrentIndex, so the signal is sent by hand; without it, code that listens for activated
    // would not run. A missing text gives index -1 and a failure, but ASSERT_GE leaves just this
    // helper and the calling test goes on.
    static void Choose(QComboBox *lookup, const QString &text)
    {
        const int i = lookup->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        lookup->setCurrentIndex(i);
        emit lookup->activated(i);
    }
};

// InformarCambioLoc and CopiasCantidad are 0 while the other switches are 1, so a box tied to the
// wrong one of these keys shows up. IDBDKorvane=2 makes [BD2] the section from which the default
// monitor must come.
const char *const kIni =
    "[Sistema]\r\nIPServidor=192.168.1.20\r\nPortServidor=3051\r\nRutaBD=/srv/korvane\r\n"
    "[General]\r\nAvanEstDblClickPlatos=1\r\nMostrarPanelResumen=1\r\nResumenDesglosado=1\r\n"
    "MostrarExtrasResumen=1\r\nMostrarTiempoLinea=1\r\nInformarCambioLoc=0\r\nAgruparLineasMenus=1\r\n"
    "ResaltarLineasCanceladas=1\r\nOrdenInverso=1\r\nGestosTactiles=1\r\nIDBDKorvane=2\r\nRetrocederEstado=1\r\n"
    "DragDropMenu=1\r\nMostrarReferenciaComanda=1\r\nMostrarCantidadIzqOrdenDcha=1\r\n"
    "[Impresoras]\r\nImpresoraSistema=Barra\r\nFormatoPlatoListo=/srv/PlatoListo.zrl\r\nCopiasCantidad=0\r\n"
    "[BD2]\r\nMonDefecto=BAR\r\n"
    "[Personalizacion]\r\nColorBackGroundPC=255\r\nColorExtras=32768\r\nColorCabMenu=1193046\r\n"
    "ColorBackComent=12632256\r\nColorCantidad=16711680\r\nColorReferencia=536870911\r\nMinsComandaHL=7\r\n";

TEST_F(Settings, EveryPageLoadsFromTheSettings)
{
    WriteIni(kIni);
    TFConfigMonitor d(nullptr, Args());
    EXPECT_EQ(d.windowTitle(), "Configuración");
    EXPECT_EQ(d.Title(), "Configuración");
    EXPECT_EQ(d.plPaginas->currentWidget(), d.plKorvane) << "the connection page first";

    EXPECT_EQ(d.edIPSistema->text(), "192.168.1.20");
    EXPECT_EQ(d.edPort->value(), 3051);
    EXPECT_EQ(d.edRutaBDSistema->text(), "/srv/korvane");
    EXPECT_EQ(d.lcbBaseDatos->count(), 2);
    // IDBDKorvane=2 selects the row with ID 2, Terraza; the default monitor is then read from
    // [BD2], where BAR stands for Barra.
    EXPECT_EQ(d.lcbBaseDatos->currentText(), "Terraza");
    EXPECT_EQ(d.RememberedDatabaseId(), 2);
    EXPECT_EQ(d.lcbMonDefecto->currentText(), "Barra");

    // These thirteen boxes and cbCambioLoc make up the fourteen that the layout test expects on
    // the options page.
    for (QCheckBox *c : {d.cbDblClickPlatos, d.cbMostrarPanelResumen, d.cbResumenDesglosado, d.cbMostrarExtrasResumen,
                         d.cbMostrarTiempoLinea, d.cbAgruparLineasMenus, d.cbLineasCanceladas, d.cbOrdenInverso,
                         d.cbGestosTactiles, d.cbRetrocederEstado, d.cbDragDropMenu, d.cbMostrarReferenciaComanda,
                         d.cbMostrarCantidadIzqOrdenDcha})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_FALSE(d.cbCambioLoc->isChecked());
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false here for
    // any control, since the dialog has not been shown.
    EXPECT_FALSE(d.cbResumenDesglosado->isHidden());

    EXPECT_EQ(d.cbImpresoraSistema->currentText(), "Barra");
    EXPECT_EQ(d.EditFmtPlatoListo->text(), "/srv/PlatoListo.zrl");
    EXPECT_FALSE(d.cbCopiasCantidad->isChecked());

    EXPECT_EQ(d.colBackgroundPC->SelectedColor(), 255);
    EXPECT_EQ(d.colTxtExtras->SelectedColor(), 32768);
    // 1193046 is 0x123456, which matches no named entry of the list, so the picker shows the
    // generic custom text and still returns the exact value.
    EXPECT_EQ(d.colTxtCabMenu->SelectedColor(), 1193046) << "a colour of its own";
    EXPECT_EQ(d.colTxtCabMenu->currentText(), "Personalizado");
    EXPECT_EQ(d.colBackComent->SelectedColor(), 12632256);
    EXPECT_EQ(d.colTxtCantidad->SelectedColor(), 16711680);
    // The stored number 536870911 is the value of clNone, so it must select the entry for no
    // colour instead of being taken for a custom one.
    EXPECT_EQ(d.colTxtReferencia->SelectedColor(), clNone);
    EXPECT_EQ(d.colTxtReferencia->currentText(), "Ninguno");
    EXPECT_EQ(d.edMinsComandaHL->value(), 7);
    EXPECT_EQ(d.edMinsComandaHL->maximum(), 99);

    // The four pages, for a person to look at.
    d.resize(1098, 758);
    // The order has to match the page order in plPaginas, because the loop compares the current
    // page index with the position in this array.
    const std::pair<QPushButton *, const char *> pages[] = {{d.btnKorvane, "settings-korvane.png"},
                                                            {d.btnFuncion, "settings-funcionamiento.png"},
                                                            {d.btnImpresion, "settings-impresion.png"},
                                                            {d.btnPersonalizacion, "settings-personalizacion.png"}};
    for (int i = 0; i < 4; ++i) {
        pages[i].first->click();
        EXPECT_EQ(d.plPaginas->currentIndex(), i);
        EXPECT_TRUE(pages[i].first->isChecked());
        d.grab().save(wintest::ScreenshotPath(pages[i].second));
    }

    // Captions as the settings name them.
    EXPECT_EQ(d.cbDragDropMenu->text(), "Habilitar Drag&&Drop en el mismo grupo de platos de menú");
    EXPECT_EQ(d.cbResumenDesglosado->text(), "Resumen deslgosado por menú y carta");
}

// Every caption of the options page is shown whole, inside the page, and no
// option covers another; the multi-line hints keep their line breaks; the
// dialog has no keyboard toggle of its own and its layout version is 1.
TEST_F(Settings, OptionsPageShowsEveryCaptionWhole)
{
    TFConfigMonitor d(nullptr, Args());
    d.resize(1098, 758);
    // Positions and sizes are settled by the layout once the dialog is shown and its events have
    // run, so the measurements below have to come after processEvents().
    d.show();
    d.btnFuncion->click();
    QCoreApplication::processEvents();
    d.grab().save(wintest::ScreenshotPath("settings-funcionamiento-layout.png"));

    const QList<QCheckBox *> boxes = d.plFuncion->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 14);
    for (QCheckBox *c : boxes) {
        SCOPED_TRACE(c->objectName().toStdString());
        // This box stays hidden until the summary panel is switched on. setChecked() does not emit
        // clicked, so the click handler is called directly. The comma operator keeps both calls
        // under the if.
        if (c == d.cbResumenDesglosado) d.cbMostrarPanelResumen->setChecked(true), d.cbMostrarPanelResumenClick();
        const QRect g = c->geometry();
        // sizeHint() is the room the caption needs with the current font and style, so a narrower
        // box would cut the text.
        EXPECT_GE(g.width(), c->sizeHint().width()) << "the caption is cut: " << c->text().toStdString() << " at "
                                                    << g.x() << " page " << d.plFuncion->width();
        EXPECT_GE(g.height(), c->sizeHint().height());
        EXPECT_GE(g.left(), 0);
        EXPECT_LE(g.right(), d.plFuncion->width());
        EXPECT_LE(g.bottom(), d.plFuncion->height());
        for (QCheckBox *o : boxes) {
            if (o != c) {
                EXPECT_FALSE(g.intersects(o->geometry())) << "over " << o->objectName().toStdString();
            }
        }
        // Shown whole: the caption as the settings name it, at most broken into lines.
        EXPECT_EQ(c->text().replace('\n', ' ').toStdString(), c->property("caption").isValid()
                                                                   ? c->property("caption").toString().toStdString()
                                                                   : c->text().toStdString());
    }
    EXPECT_EQ(d.cbGestosTactiles->toolTip().toStdString(),
              "Habilita los gestos táctiles en cabecera de comanda:\n\nArrastrar hacia la derecha: finalizar todos los "
              "platos\nUn círculo: en preparación\nUn check: los platos pasan a estado listo");
    EXPECT_EQ(d.cbDblClickPlatos->toolTip().count('\n'), 1);
    EXPECT_FALSE(d.cbDblClickPlatos->toolTip().contains('\r'));
    EXPECT_TRUE(d.spTouchKB->isHidden());
    EXPECT_EQ(d.FormVersion(), 1);
}

// On a 1024 x 768 touch screen the dialog stands inside the screen and
// every control of every page lies whole inside it; on a 1280 x 800 one it
// keeps its designed size, 1098 x 758, centred.
TEST_F(Settings, TheDialogAndEveryControlStayInsideTheScreen)
{
    for (const QRect screen : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800)}) {
        const std::string name = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        SCOPED_TRACE(name);
        TFConfigMonitor d(nullptr, Args());
        d.FitToScreen(screen);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(d.geometry())) << "the dialog at " << d.x() << "," << d.y() << " " << d.width()
                                                   << " x " << d.height();
        // On the 1024 screen the designed width of 1098 cannot fit, so only the containment check
        // above applies there.
        if (screen.width() >= 1098) {
            EXPECT_EQ(d.size(), QSize(1098, 758));
            // With 1280 pixels the left edge is (1280 - 1098) / 2 = 91 and the right edge 1188;
            // the centre (91 + 1188) / 2 rounds down to 639, the same as (0 + 1279) / 2 for the
            // screen.
            EXPECT_EQ(d.geometry().center().x(), screen.center().x());
        }
        int controls = 0;
        for (QPushButton *page : {d.btnKorvane, d.btnFuncion, d.btnImpresion, d.btnPersonalizacion}) {
            page->click();
            QCoreApplication::processEvents();
            const touchtest::ControlsOnScreen shown = touchtest::controlsOnScreen(&d, screen);
            controls += shown.controls;
            // ADD_FAILURE does not stop the test, so one run names each cut control on each page.
            for (const std::string &cut : shown.cut)
                ADD_FAILURE() << page->text().toStdString() << ": " << cut << " cut";
            d.grab().save(wintest::ScreenshotPath(
                QString::fromStdString("settings-" + name + "-" + page->objectName().toStdString() + ".png")));
        }
        // The sum runs over the four pages, so controls shared by them count once per page. The
        // lower bound keeps the test from passing merely because no controls were found to check.
        EXPECT_GT(controls, 60) << "the keyboard's keys, the pages' controls";
    }
}

// No settings file exists at the start, so the first checks show the defaults. Each page is then
// changed, accepted and compared with what reached the file.
TEST_F(Settings, AcceptWritesEveryPage)
{
    TFConfigMonitor d(nullptr, Args());
    EXPECT_EQ(d.lcbBaseDatos->currentText(), "Bar Central") << "IDBDKorvane defaults to 1";
    EXPECT_EQ(d.lcbMonDefecto->currentIndex(), -1);
    EXPECT_EQ(d.colBackgroundPC->currentText(), "Por defecto");

    d.edIPSistema->setText("0.0.0.0");
    d.edPort->setValue(3052);
    d.edRutaBDSistema->setText("/datos");
    d.cbDblClickPlatos->setChecked(true);
    d.cbMostrarPanelResumen->setChecked(true);
    d.cbResumenDesglosado->setChecked(true);
    d.cbMostrarExtrasResumen->setChecked(true);
    d.cbMostrarTiempoLinea->setChecked(true);
    d.cbCambioLoc->setChecked(false);
    d.cbAgruparLineasMenus->setChecked(true);
    d.cbLineasCanceladas->setChecked(true);
    d.cbOrdenInverso->setChecked(true);
    d.cbGestosTactiles->setChecked(true);
    d.cbRetrocederEstado->setChecked(true);
    d.cbDragDropMenu->setChecked(true);
    d.cbMostrarReferenciaComanda->setChecked(true);
    d.cbMostrarCantidadIzqOrdenDcha->setChecked(true);
    // The default monitor is picked through Choose, so the dialog also receives the activated
    // signal.
    Choose(d.lcbMonDefecto, "Cocina");
    d.cbImpresoraSistema->setCurrentIndex(d.cbImpresoraSistema->findText("Cocina"));
    d.EditFmtPlatoListo->setText("/fmt/PlatoListo.zrl");
    d.cbCopiasCantidad->setChecked(false);
    d.colBackgroundPC->SetSelectedColor(0xC0C0C0);
    d.colTxtExtras->SetSelectedColor(0x0000FF);
    d.colTxtCabMenu->SetSelectedColor(0x123456);
    d.colBackComent->SetSelectedColor(0x00FFFF);
    d.colTxtCantidad->SetSelectedColor(0x008000);
    d.colTxtReferencia->SetSelectedColor(0xFF0000);
    d.edMinsComandaHL->setValue(12);

    d.btnAceptar->click();
    EXPECT_EQ(d.result(), 1);

    // A second object on the same path shows what was really saved, not what config may hold in
    // memory.
    TConfigMonitor s(iniPath);
    EXPECT_EQ(s.GetSistemaIPServidor(), "0.0.0.0");
    EXPECT_EQ(s.GetPortServidor(), 3052);
    EXPECT_EQ(s.GetRutaBD(), "/datos");
    EXPECT_TRUE(s.GetAvanEstDblClickPlatos() && s.GetMostrarPanelResumen() && s.GetResumenDesglosado() &&
                s.GetMostrarExtrasResumen() && s.GetMostrarTiempoLinea() && s.GetAgruparLineasMenus() &&
                s.GetResaltarLineasCanceladas() && s.GetOrdenInverso() && s.GetGestosTactiles() &&
                s.GetRetrocederEstado() && s.GetDragDropMenu() && s.GetMostrarReferenciaComanda() &&
                s.GetMostrarCantidadIzqOrdenDcha());
    EXPECT_FALSE(s.GetInformarCambioLoc());
    EXPECT_EQ(s.GetIDBDKorvane(), 1);
    // The connection was left at its default of 1, so the choice Cocina must be stored as COC
    // under database 1.
    EXPECT_EQ(s.GetMonDefecto(1), "COC");
    EXPECT_EQ(s.GetImpresoraSistema(), "Cocina");
    EXPECT_EQ(s.GetFormatoPlatoListo(), "/fmt/PlatoListo.zrl");
    EXPECT_FALSE(s.GetCopiasCantidad());
    EXPECT_EQ(s.GetColorBackGroundPC(), 0xC0C0C0);
    EXPECT_EQ(s.GetColorExtras(), 0x0000FF);
    EXPECT_EQ(s.GetColorCabMenu(), 0x123456);
    EXPECT_EQ(s.GetColorBackComent(), 0x00FFFF);
    EXPECT_EQ(s.GetColorCantidad(), 0x008000);
    EXPECT_EQ(s.GetColorReferencia(), 0xFF0000);
    EXPECT_EQ(s.GetMinsComandaHL(), 12);
}

TEST_F(Settings, TheExitButtonWritesNothing)
{
    TFConfigMonitor d(nullptr, Args());
    d.edIPSistema->setText("10.0.0.1");
    d.cbOrdenInverso->setChecked(true);
    d.botonSalir->click();
    // The exit button has a result of its own, 2, distinct from both QDialog::Accepted (1) and
    // QDialog::Rejected (0).
    EXPECT_EQ(d.result(), 2);
    // WriteIni was not called in this test, so a file at this path could only come from the
    // dialog.
    EXPECT_FALSE(config->FileExists());
}

TEST_F(Settings, AHiddenSummarySplitIsStillWritten)
{
    WriteIni("[General]\r\nMostrarPanelResumen=0\r\nResumenDesglosado=1\r\n");
    TFConfigMonitor d(nullptr, Args());
    EXPECT_TRUE(d.cbResumenDesglosado->isHidden());
    // click() toggles the box and emits clicked, so it drives the same handler as a finger. Two
    // clicks bring the panel back to off, with the split box hidden again.
    d.cbMostrarPanelResumen->click();
    EXPECT_FALSE(d.cbResumenDesglosado->isHidden());
    d.cbMostrarPanelResumen->click();
    EXPECT_TRUE(d.cbResumenDesglosado->isHidden());
    d.btnAceptar->click();
    // The 1 from the file must survive: the state of the box is saved even while the box is
    // hidden.
    EXPECT_TRUE(TConfigMonitor(iniPath).GetResumenDesglosado());
}

TEST_F(Settings, AnotherDatabaseLeavesTheDefaultMonitorsAlone)
{
    WriteIni("[General]\r\nIDBDKorvane=1\r\n[BD1]\r\nMonDefecto=COC\r\n[BD2]\r\nMonDefecto=BAR\r\n");
    TFConfigMonitor d(nullptr, Args());
    EXPECT_EQ(d.lcbMonDefecto->currentText(), "Cocina");
    // The business connection still belongs to database 1, so its monitors cannot be offered for
    // database 2 and the list is emptied.
    Choose(d.lcbBaseDatos, "Terraza");
    EXPECT_EQ(d.RememberedDatabaseId(), 2);
    EXPECT_FALSE(d.MonitoresOpen()) << "the list belongs to the database in use";
    EXPECT_EQ(d.lcbMonDefecto->count(), 0);
    d.btnAceptar->click();
    TConfigMonitor s(iniPath);
    EXPECT_EQ(s.GetIDBDKorvane(), 2);
    // An emptied list is not a cleared choice. Accepting changes the connection to 2 but must
    // leave COC under database 1 and BAR under database 2.
    EXPECT_EQ(s.GetMonDefecto(1), "COC");
    EXPECT_EQ(s.GetMonDefecto(2), "BAR");
}

TEST_F(Settings, SpaceOrDeleteClearTheDefaultMonitor)
{
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Delete}) {
        WriteIni("[BD1]\r\nMonDefecto=BAR\r\n");
        TFConfigMonitor d(nullptr, Args());
        EXPECT_EQ(d.lcbMonDefecto->currentText(), "Barra");
        // Here the list is open and the user removes the choice, so index -1 is saved as an empty
        // code. Compare the case above, where the list is closed and the stored codes stay.
        QTest::keyClick(d.lcbMonDefecto, key);
        EXPECT_EQ(d.lcbMonDefecto->currentIndex(), -1);
        d.btnAceptar->click();
        EXPECT_EQ(TConfigMonitor(iniPath).GetMonDefecto(1), "") << key;
        EXPECT_TRUE(TConfigMonitor(iniPath).FileExists());
    }
}

TEST_F(Settings, UnknownValuesShowNothingAndKeepTheirId)
{
    WriteIni("[General]\r\nIDBDKorvane=9\r\n[Impresoras]\r\nImpresoraSistema=Desaparecida\r\n");
    TFConfigMonitor d(nullptr, Args());
    // No connection has ID 9, so nothing is selected, yet the dialog remembers the 9 and writes it
    // back. Opening and accepting the settings therefore does not lose a connection that is
    // missing from the list.
    EXPECT_EQ(d.lcbBaseDatos->currentIndex(), -1);
    EXPECT_EQ(d.RememberedDatabaseId(), 9);
    EXPECT_EQ(d.cbImpresoraSistema->currentIndex(), -1) << "a printer that is not installed";
    EXPECT_EQ(d.cbImpresoraSistema->count(), 2);
    d.btnAceptar->click();
    TConfigMonitor s(iniPath);
    EXPECT_EQ(s.GetIDBDKorvane(), 9);
    // Unlike the connection ID, an unknown printer name is not remembered: the empty selection is
    // saved as an empty name.
    EXPECT_EQ(s.GetImpresoraSistema(), "");
}

TEST_F(Settings, WithoutDatabasesTheirSettingsAreNotWritten)
{
    WriteIni("[General]\r\nIDBDKorvane=2\r\n[BD2]\r\nMonDefecto=BAR\r\n");
    TFConfigMonitor d(nullptr, Args(false, false));
    EXPECT_EQ(d.lcbBaseDatos->count(), 0);
    EXPECT_EQ(d.lcbMonDefecto->count(), 0);
    // Without the suite database no ID is remembered, and this 0 must not replace the stored 2 on
    // accepting.
    EXPECT_EQ(d.RememberedDatabaseId(), 0);
    d.edIPSistema->setText("10.1.1.1");
    d.btnAceptar->click();
    TConfigMonitor s(iniPath);
    EXPECT_EQ(s.GetSistemaIPServidor(), "10.1.1.1") << "every other setting is written";
    EXPECT_EQ(s.GetIDBDKorvane(), 2);
    EXPECT_EQ(s.GetMonDefecto(2), "BAR");
    // A remembered ID of 0 must not lead to a default monitor being saved for database 0 either.
    EXPECT_EQ(s.GetMonDefecto(0), "");

    // A suite connection that is closed counts as none.
    suite.db().disconnect();
    // Both transaction pointers are set this time, but the suite's database is disconnected before
    // the dialog is built. The two lists are judged separately, so the monitors still open.
    TFConfigMonitor closed(nullptr, Args(true, true));
    EXPECT_FALSE(closed.ConexionesOpen());
    EXPECT_TRUE(closed.MonitoresOpen());
}

TEST_F(Settings, ReloadSavesReopensAndReads)
{
    // A reload that fails leaves the suite database closed.
    int failed = 0;
    // The lambda is called on the spot to build arguments whose reload callback closes the suite
    // database. That callback refers to failed and to the fixture, so failed has to be declared
    // before the dialog in order to outlive it.
    TFConfigMonitor e(nullptr, [&] {
        TConfigMonitorArgs x = Args();
        x.ReloadSuite = [&] {
            ++failed;
            suite.db().disconnect();
        };
        return x;
    }());
    e.edIPSistema->setText("10.9.9.9");
    e.btnReloadBDS->click();
    EXPECT_EQ(failed, 1);
    // The accept button was not pressed, so the address can only have been saved by the reload
    // button.
    EXPECT_EQ(TConfigMonitor(iniPath).GetSistemaIPServidor(), "10.9.9.9") << "saved first";
    EXPECT_EQ(e.lcbBaseDatos->count(), 0) << "an empty database list";
    // The dialog was never shown, so isHidden() is already true and the result decides: it must
    // not be 1, the value for accepting.
    EXPECT_FALSE(e.isHidden() && e.result() == 1) << "the dialog stays";
    EXPECT_EQ(e.edIPSistema->text(), "10.9.9.9");
}

TEST_F(Settings, ACrystalReportsLayoutIsToldApart)
{
    TFConfigMonitor d(nullptr, Args());
    // Takes the place of the file picker, so the button handler runs without a window that waits
    // for a person. The .rpt path is still put in the field; the message comes in addition.
    d.ChooseLayoutFile = [](const std::string &) { return std::string("/informes/PlatoListo.rpt"); };
    d.btnFmtPlatoListo->click();
    EXPECT_EQ(d.EditFmtPlatoListo->text(), "/informes/PlatoListo.rpt");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.last().message.find("Crystal Reports"), std::string::npos);
    EXPECT_EQ(messages.last().flags, 48);
    d.ChooseLayoutFile = [](const std::string &) { return std::string("/informes/PlatoListo.zrl"); };
    d.btnFmtPlatoListo->click();
    // The count is still 1 from the first choice, which shows that the .zrl file brought no
    // message.
    EXPECT_EQ(messages.messages().size(), 1u);
    // The stub builds its answer from the folder it is given, so "/srv/sub" proves that the text
    // in the field is passed to the picker as the current folder.
    d.ChooseFolder = [](const std::string &current) { return current + "/sub"; };
    d.edRutaBDSistema->setText("/srv");
    d.btnRutaBDSistema->click();
    EXPECT_EQ(d.edRutaBDSistema->text(), "/srv/sub");
}

TEST_F(Settings, ColourPickersOfferNoneMoreAndSharedCustomColours)
{
    // There are sixteen slots, lettered from A. They are saved before the box is built so that it
    // can list them; 0x222222 in the second slot is then found as "Personalizado B".
    TColorPickerBox::SaveCustomColors({0x111111, 0x222222, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                       0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                       0xFFFFFF, 0x0A0B0C});
    EXPECT_EQ(TColorPickerBox::LoadCustomColors()[15], 0x0A0B0C);
    TColorPickerBox box;
    EXPECT_EQ(box.itemText(0), "Ninguno");
    EXPECT_EQ(box.itemText(box.count() - 1), "Más colores");
    EXPECT_GE(box.findText("Personalizado A"), 0);
    box.SetSelectedColor(0x222222);
    EXPECT_EQ(box.currentText(), "Personalizado B");

    // ChooseColor is static and the fixture does not restore it, so this test saves it and puts it
    // back itself.
    auto saved = TColorPickerBox::ChooseColor;
    TColorPickerBox::ChooseColor = [](QWidget *, TColor) -> std::optional<TColor> { return 0x336699; };
    // Activating the last entry asks ChooseColor for a colour, and the answer becomes the selected
    // one.
    emit box.activated(box.count() - 1);
    EXPECT_EQ(box.SelectedColor(), 0x336699);
    TColorPickerBox::ChooseColor = [](QWidget *, TColor) -> std::optional<TColor> { return std::nullopt; };
    // Moves the box onto the last entry first, as a real pick does. After a cancelled choice it
    // must still report 0x336699, not whatever that entry stands for.
    box.setCurrentIndex(box.count() - 1);
    emit box.activated(box.count() - 1);
    EXPECT_EQ(box.SelectedColor(), 0x336699) << "cancelled: the colour stays";
    TColorPickerBox::ChooseColor = saved;

    // Written for every user of the machine, in the program's all-users folder.
    EXPECT_EQ(TColorPickerBox::CustomColorsFile(), folders.Common() + "/Tolvar Roruverizoz/Zeltora/Colores.ini");
    EXPECT_NE(framework::IniFile(TColorPickerBox::CustomColorsFile()).readString("CustomColors", "ColorA"), "");
}

}  // namespace
