#include "monitor/window/FMainMonitor.h"

#include "catalogue/ReproductorAvisos.h"
#include "db/EventAlerter.h"
#include "db/Script.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/widgets/WidgetStyle.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/window/ReadyDishPrinter.h"
#include "reports/ReportEngine.h"
#include "schema/SchemaScripts.h"
#include "testsupport/MessageRecorder.h"
#include "touch/SelectorConjunto.h"
#include "touch/SetTouchBtn.h"
#include "touch/BitBtnWithColor.h"
#include "touch/VclColor.h"

#include "AlertRecorder.h"
#include "KitchenFixture.h"
#include "ScriptedStartupUi.h"
#include "TextFit.h"
#include "WindowTestEnv.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPointer>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Start-up with the login scripted: each login signs the given user in.

std::string Shell(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string SourceDir()
{
    if (const char *s = std::getenv("ZEL_SOURCE_DIR")) return s;
    return ZEL_SOURCE_DIR_DEFAULT;
}

// A kitchen with the suite's system database, the settings file and users:
// the administrator, and sellers whose MONITOR value is 4, 8 and 10.
class MainWindow : public ::testing::Test {
protected:
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    std::string datos = folders.Dir().file("datos");
    ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"admin", "clave"}}};
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;

    void SetUp() override
    {
        framework::setApplicationTitle("Zeltora Korvane");
        fs::create_directories(datos);
        {
            db::Database suite(datos + "/KORVANE.SISTEMA.FDB");
            suite.createDatabase();
            db::Transaction t(suite);
            db::Script(t).run(schema::suiteScript());
            db::Statement s(t);
            s.sql().add("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH) VALUES (1, 'Bar Central', '', 3050, :P)");
            s.param("P").setString(k.Db().path());
            s.execute();
            t.commit();
        }
        k.Exec("INSERT INTO USR (LOGIN, PASS) VALUES ('admin', 'clave')");
        for (int value : {4, 8, 10}) {
            const std::string v = std::to_string(value);
            k.Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('P" + v + "', 'Perfil " + v + "')");
            k.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('P" + v + "', 'MONITOR', " + v + ")");
            k.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('K" + v + "', 'Cocinero " +
                   v + "', 'k" + v + "', '" + v + "', 'P" + v + "')");
        }
        WriteIni("");
    }

    void TearDown() override
    {
        window.reset();
        data.reset();
    }

    std::string IniPath() const { return folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini"; }
    void WriteIni(const std::string &extra)
    {
        fs::create_directories(fs::path(IniPath()).parent_path());
        std::ofstream(IniPath()) << "[Sistema]\r\nIPServidor=0.0.0.0\r\nRutaBD=" << datos << "\r\n" << extra;
    }

    void Start(int width = 1280, int height = 800)
    {
        data = std::make_unique<TMonitorData>(ui);
        window = std::make_unique<TFMainMonitor>(*data);
        window->setWindowState(Qt::WindowNoState);
        window->resize(width, height);
        window->show();
        // The show and its resizes reload the board: let them pass.
        wintest::Pump(100);
        Settle();
    }

    // Until the calls aside have answered and the board shows every change
    // and refresh asked for (its reads run apart).
    void Settle()
    {
        ASSERT_TRUE(wintest::WaitFor([&] {
            return data->Aside.Idle() &&
                   (!window->Board || (window->Board->RefreshIdle() && window->Board->ChangesIdle()));
        }));
    }
    // Until the board has shown a refresh past the first `reloads`.
    bool ReloadedPast(int reloads)
    {
        return wintest::WaitFor([&] { return window->BoardReloads > reloads; });
    }

    // Posts an event of the monitor from another connection, as a terminal does.
    void PostEvent(const std::string &name)
    {
        k.Exec("EXECUTE BLOCK AS BEGIN POST_EVENT '" + name + "'; END");
    }

    TLabelComanda *Line(int idLin)
    {
        TListLabelComanda &list = window->Board->Widgets();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->Data.IdLinComanda == idLin && !list.GetItem(i)->Data.Extra) return list.GetItem(i);
        ADD_FAILURE() << "no line " << idLin << " on the board";
        return nullptr;
    }
    void Select(int idLin, bool value = true)
    {
        TLabelComanda *w = Line(idLin);
        ASSERT_NE(w, nullptr);
        w->SetSelected(value);
        w->Paint();
    }
    int Lines() { return window->Board->Widgets().GetCount(); }
};

TEST_F(MainWindow, OneMonitorIsTakenWithoutAsking)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    EXPECT_EQ(window->Choice, mainmonitor::MonitorChoice::Single);
    EXPECT_EQ(window->Monitor->Codigo, "COC");
    EXPECT_EQ(window->lbTitulo->text(), "Cocina");
    EXPECT_EQ(window->windowTitle(), "Korvane | Zeltora");
    ASSERT_NE(window->BDEvents, nullptr);
    EXPECT_TRUE(window->BDEvents->registered());
    EXPECT_EQ(window->BDEvents->events(), mainmonitor::EventNames("COC"));
    EXPECT_TRUE(window->Timer->isActive());
    EXPECT_EQ(window->Timer->interval(), 500);
    EXPECT_TRUE(messages.empty());

    // The first show fills the board and the course list.
    EXPECT_GT(window->Board->OrderPanelCount(), 0);
    EXPECT_GE(window->BoardReloads, 1);
    EXPECT_EQ(window->cboOrden->itemText(0), "TODOS");
    EXPECT_EQ(window->cboOrden->currentIndex(), -1);

    window->TimerTimer();
    const mainmonitor::StatusLine s = window->CurrentStatus();
    EXPECT_EQ(s.Panels[2], mainmonitor::ComandasText(window->Board->OrderPanelCount()));
    EXPECT_EQ(s.Panels[3], mainmonitor::PlatosText(window->Board->DishTotal()));
    EXPECT_EQ(s.Panels[4], "Administrador");
    EXPECT_EQ(s.Panels[5], "Modo Restaurante");
    EXPECT_EQ(window->pnClock->text().toStdString(), s.Clock);
}

// The status line's panels keep their widths (the last one too: 50 pixels,
// its text running on past it) and each text stands at its panel's top.
TEST_F(MainWindow, TheStatusLineWritesAtTheTopOfPanelsOfTheirOwnWidth)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start(1280, 800);
    window->TimerTimer();
    auto *bar = window->findChild<QWidget *>("StatusBar");
    ASSERT_NE(bar, nullptr);
    // Taller than designed, to see where the texts stand.
    bar->resize(bar->width(), 60);
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor status = touch::VclColor(data->StatusColor);
    // Panel 5 begins after 200, 60, 120, 120 and 150 pixels and their gaps of 2.
    const int left5 = 200 + 60 + 120 + 120 + 150 + 5 * 2;
    EXPECT_EQ(image.pixelColor(left5 + 25, 58), status);
    EXPECT_EQ(image.pixelColor(left5 + 49, 58), status);
    EXPECT_NE(image.pixelColor(left5 + 50, 58), status) << "the last panel is not stretched";
    EXPECT_NE(image.pixelColor(image.width() - 2, 58), status);
    // The text of panel 2 ("… comandas"): white, in the top part only.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 262; x < 382; ++x)
            if (image.pixelColor(x, y).lightness() > 230) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no text in panel 2";
    EXPECT_LT(top, 8);
    EXPECT_LT(bottom, 22) << "the text stands at the top, not in the middle";
    image.save(wintest::ScreenshotPath(QStringLiteral("main-window-status-line.png")));
}

TEST_F(MainWindow, TwoMonitorsAskTheSelector)
{
    wintest::ModalWatchdog guard;
    std::string title;
    bool readOpen = true;
    auto selectorShown = [] { return FSelectorConjunto && FSelectorConjunto->isVisible(); };
    wintest::When(selectorShown, [&] {
        title = FSelectorConjunto->Title().toStdString();
        // The monitors were read before it opened, in a read that has ended:
        // nothing holds a transaction open while the person chooses.
        readOpen = data->ReadTransaction.inTransaction();
        TSetTouchBtn *grid = FSelectorConjunto->Grid();
        ASSERT_EQ(grid->Count, 2);
        for (int i = 0; i < grid->Count; ++i)
            if (grid->GetItem(i)->Caption == "Cocina") grid->GetItem(i)->Control->click();
    });
    Start();
    EXPECT_EQ(title, "MONITORES");
    EXPECT_FALSE(readOpen) << "the monitors' read left open while the selector waits";
    EXPECT_EQ(window->Choice, mainmonitor::MonitorChoice::Selected);
    EXPECT_EQ(window->Monitor->Codigo, "COC");
    EXPECT_EQ(window->lbTitulo->text(), "Cocina");
    EXPECT_FALSE(window->TerminateRequested);
    EXPECT_EQ(FSelectorConjunto, nullptr) << "freed once the choice was copied";
}

TEST_F(MainWindow, ClosingTheSelectorEndsTheProgram)
{
    wintest::ModalWatchdog guard;
    wintest::When([] { return FSelectorConjunto && FSelectorConjunto->isVisible(); },
                  [] { FSelectorConjunto->botonSalir->click(); });
    Start();
    EXPECT_EQ(window->Choice, mainmonitor::MonitorChoice::Cancelled);
    EXPECT_TRUE(window->TerminateRequested);
    EXPECT_TRUE(window->Monitor->Codigo.empty());
}

TEST_F(MainWindow, TheDefaultMonitorWinsWithoutTheSelector)
{
    WriteIni("[BD1]\r\nMonDefecto=BAR\r\n");
    Start();
    EXPECT_EQ(window->Choice, mainmonitor::MonitorChoice::Default);
    EXPECT_EQ(window->Monitor->Codigo, "BAR");
    EXPECT_EQ(window->lbTitulo->text(), "Barra");
}

TEST_F(MainWindow, WithoutMonitorsTheWindowOpensEmpty)
{
    k.Exec("DELETE FROM ZELTORA");
    Start();
    EXPECT_EQ(window->Choice, mainmonitor::MonitorChoice::None);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "No existen monitores definidos en el sistema\n\nRevise la configuración");
    EXPECT_EQ(messages.last().caption, "Korvane | Zeltora");
    EXPECT_EQ(messages.last().flags, 48);
    EXPECT_FALSE(window->MonitorRead);
    EXPECT_EQ(window->BDEvents, nullptr) << "no event subscription";
    EXPECT_FALSE(window->Timer->isActive()) << "no status updates";
    EXPECT_EQ(window->lbTitulo->text(), "");
    EXPECT_EQ(window->Board->OrderPanelCount(), 0);
    EXPECT_FALSE(window->TerminateRequested);
}

TEST_F(MainWindow, AnEventFromAnotherStationReloadsAndSoundsTheAlert)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    const int reloads = window->BoardReloads, tones = alerts.Tones, lines = Lines();
    kitchen::Linea l{.IdComanda = 102, .IdEnvio = 6, .IdLin = 40, .NumLinComanda = 7, .NumLin = 7, .Minutos = 1,
                     .Concepto = "Lubina", .LOrdArt = 2};
    k.Add(l);
    k.Flush();
    PostEvent("COC-#EO#");
    ASSERT_TRUE(wintest::PumpUntil([&] { return alerts.Tones > tones; }));
    ASSERT_TRUE(ReloadedPast(reloads));
    wintest::Pump(100);
    EXPECT_EQ(alerts.Tones, tones + 1);
    EXPECT_EQ(window->BoardReloads, reloads + 1);
    EXPECT_EQ(Lines(), lines + 1);
    EXPECT_NE(Line(40), nullptr);

    // Events of another monitor are not ours.
    PostEvent("BAR");
    wintest::Pump(300);
    EXPECT_EQ(alerts.Tones, tones + 1);
}

// A spoken alert that cannot be given is an error to the event's handler,
// reported once the board has been asked for the new order: never instead of it.
TEST_F(MainWindow, AFailingSpokenAlertNeverKeepsTheNewOrderAway)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Exec("UPDATE ZELTORA SET TIPOAVISO=3, TEXTOTTSAVISO='Comanda nueva' WHERE CODMON_='COC'");
    alerts.SpeechError = "No hay ninguna voz instalada para los avisos hablados";
    Start();
    const int reloads = window->BoardReloads, lines = Lines();
    kitchen::Linea l{.IdComanda = 102, .IdEnvio = 6, .IdLin = 40, .NumLinComanda = 7, .NumLin = 7, .Minutos = 1,
                     .Concepto = "Lubina", .LOrdArt = 2};
    k.Add(l);
    k.Flush();
    messages.clear();
    PostEvent("COC");
    ASSERT_TRUE(wintest::PumpUntil([&] { return !messages.empty(); }));
    // The board was asked for before the error was reported; its read runs on
    // the reader thread, so the new order arrives with it.
    ASSERT_TRUE(ReloadedPast(reloads));
    wintest::Pump(100);
    EXPECT_EQ(alerts.Spoken, 1);
    EXPECT_EQ(window->BoardReloads, reloads + 1);
    EXPECT_EQ(Lines(), lines + 1);
    EXPECT_NE(Line(40), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, FailureText(kAccionFallida, alerts.SpeechError));
    EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
}

// Every box of the window that shows a failure's own words (the engine's, the
// system's, often English) says first, in Spanish, what happened and what to
// do: an event whose handling fails, the read of a ticket's lock before a
// menu dish is dragged.
TEST_F(MainWindow, AFailuresBoxSaysWhatHappenedBeforeItsOwnWords)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Exec("UPDATE ZELTORA SET TIPOAVISO=3, TEXTOTTSAVISO='Comanda nueva' WHERE CODMON_='COC'");
    Start();
    struct Place {
        const char *name;
        std::function<void()> fail;  // provokes the failure; the box follows
        std::function<void()> mend;
        std::string sentence;
        std::string words;  // the failure's own words, found after the sentence
    };
    const Place places[] = {
        {"an event's alert", [&] {
             alerts.SpeechError = "espeak-ng: No space left on device";
             PostEvent("COC");
         },
         [&] { alerts.SpeechError.clear(); }, kAccionFallida, "No space left on device"},
        {"a ticket's lock before a menu drag", [&] {
             k.Exec("ALTER TABLE TICKET_APARCADO ALTER COLUMN VALIDADO TO VALIDADO_ANTES");
             window->Board->Settings.DragDropMenu = true;
             TLabelComanda *ensalada = Line(k.Ensalada.IdLin);
             ASSERT_NE(ensalada, nullptr);
             // Its ticket's lock is read aside as the drag starts; the drop never comes.
             window->Board->LineStartDrag(ensalada->Label);
             window->Board->LineEndDrag(ensalada->Label);
         },
         [&] { k.Exec("ALTER TABLE TICKET_APARCADO ALTER COLUMN VALIDADO_ANTES TO VALIDADO"); },
         TPanelMonitorData::kNotReadMessage, "VALIDADO"},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        messages.clear();
        p.fail();
        EXPECT_TRUE(wintest::PumpUntil([&] { return !messages.empty(); }));
        p.mend();
        ASSERT_EQ(messages.messages().size(), 1u);
        const std::string &shown = messages.last().message;
        EXPECT_EQ(shown.rfind(p.sentence + "\n\n", 0), 0u) << shown;
        EXPECT_NE(shown.find(p.words, p.sentence.size()), std::string::npos) << shown;
        EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
        Settle();
    }
}

TEST_F(MainWindow, EventsDuringASelectionWaitForItToEmpty)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    Select(k.Croquetas.IdLin);
    EXPECT_EQ(window->Board->SelectedCount(), 1);
    const int reloads = window->BoardReloads, tones = alerts.Tones;
    PostEvent("COC");
    ASSERT_TRUE(wintest::PumpUntil([&] { return window->Board->PendingRefresh == 1; }));
    PostEvent("COC-#CL#");
    ASSERT_TRUE(wintest::PumpUntil([&] { return window->Board->PendingRefresh == 2; }));
    wintest::Pump(200);
    EXPECT_EQ(alerts.Tones, tones) << "no alert while a line is selected";
    EXPECT_EQ(window->BoardReloads, reloads);

    Select(k.Croquetas.IdLin, false);
    ASSERT_TRUE(wintest::PumpUntil([&] { return alerts.Tones > tones; }));
    ASSERT_TRUE(ReloadedPast(reloads));
    wintest::Pump(200);
    EXPECT_EQ(alerts.Tones, tones + 1) << "one alert for both";
    EXPECT_EQ(window->BoardReloads, reloads + 1) << "and one reload";
    EXPECT_EQ(window->Board->PendingRefresh, 0);
}

TEST_F(MainWindow, StateButtonsFollowTheSaveRightAndTheSelection)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    ui.logins = {{"k8", "8"}};
    Start();
    auto states = [&] {
        return std::vector<QAction *>{window->acPreparacion, window->acListo,      window->acServido,
                                      window->acFinalizado,  window->acIncidencia, window->acNoDisponible};
    };
    EXPECT_FALSE(window->CanChangeStates) << "MONITOR 8: consult only";
    for (QAction *a : states()) EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_FALSE(window->acImprimir->isEnabled());

    // Another user with the save right: the buttons appear at once.
    std::deque<std::pair<std::string, std::string>> logins{{"k10", "10"}};
    window->RunLogin = [&](TUsuario &scratch, bool) {
        if (logins.empty()) return false;
        scratch.SetLogin(logins.front().first);
        scratch.SetPass(logins.front().second);
        logins.pop_front();
        // The check runs aside, as the sign-in window makes it.
        return data->Aside.Wait({}, [&] {
            db::Query q(data->IBTransaction);
            return scratch.Login(q, false, "") > 0;
        });
    };
    window->acUserLogin->trigger();
    Settle();
    EXPECT_EQ(data->CurrentUser->LOGIN, "k10");
    EXPECT_TRUE(window->CanChangeStates);
    for (QAction *a : states()) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isEnabled()) << "nothing selected";
    }
    EXPECT_EQ(window->CurrentStatus().Panels[4], "Cocinero 10");

    Select(k.Croquetas.IdLin);
    window->UpdateActions();
    for (QAction *a : states()) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(window->acImprimir->isEnabled());

    // A listo from the button: written, the board reloaded, nothing selected.
    window->acListo->trigger();
    Settle();
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, "2");
    EXPECT_EQ(window->Board->SelectedCount(), 0);
    for (QAction *a : states()) EXPECT_FALSE(a->isEnabled());
}

TEST_F(MainWindow, ALookOnlyMonitorLeavesNoTransactionOpen)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Seguridad', 'UsarIdPIN', 'N')");
    ui.logins = {{"k8", "8"}};
    Start();
    const int reloads = window->BoardReloads;
    PostEvent("COC");
    ASSERT_TRUE(ReloadedPast(reloads));
    Select(k.Croquetas.IdLin);
    window->acListoExecute();  // refused: no save right, read at the tap
    Settle();
    // Every transaction of the program on the business database has ended:
    // the sign-in, the settings, the board's reads, the rights at the tap.
    EXPECT_FALSE(data->IBTransaction.inTransaction());
    EXPECT_FALSE(data->ReadTransaction.inTransaction());
    EXPECT_FALSE(data->TransCfgDB.inTransaction());
    EXPECT_EQ(k.Int("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$STATE=1 AND "
                    "MON$ATTACHMENT_ID<>CURRENT_CONNECTION"),
              0);
}

// "Cambiar Usuario" touched twice before its sign-in window shows (its
// setting is read aside first): one sign-in window, not one inside the other.
TEST_F(MainWindow, ASecondUserChangeWhileTheFirstIsOnItsWayOpensNoSecondLogin)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    int logins = 0;
    wintest::ModalWatchdog guard(20000);
    // Each sign-in window that shows is counted and closed.
    QTimer closer;
    QPointer<TFTouchLogin> last;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *login = qobject_cast<TFTouchLogin *>(QApplication::activeModalWidget());
        if (!login || !login->isVisible() || login == last.data()) return;
        last = login;
        ++logins;
        login->botonSalir->click();
    });
    closer.start(10);
    window->acUserLoginExecute();
    window->acUserLoginExecute();
    Settle();
    wintest::Pump(300);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(data->CurrentUser->LOGIN, "admin");
}

TEST_F(MainWindow, ChangingUserKeepsTheCurrentOneUnlessTheNewOneMaySeeTheMonitor)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    ui.logins = {{"k10", "10"}};
    Start();
    ASSERT_EQ(data->CurrentUser->LOGIN, "k10");

    // Closed without a user: nothing changes.
    window->RunLogin = [](TUsuario &, bool) { return false; };
    window->acUserLogin->trigger();
    Settle();
    EXPECT_EQ(data->CurrentUser->LOGIN, "k10");
    EXPECT_TRUE(window->CanChangeStates);
    EXPECT_TRUE(messages.empty());

    // A user without the consult weight is told so and not taken.
    window->RunLogin = [&](TUsuario &scratch, bool) {
        scratch.SetLogin("k4");
        scratch.SetPass("4");
        // The check runs aside, as the sign-in window makes it.
        return data->Aside.Wait({}, [&] {
            db::Query q(data->IBTransaction);
            return scratch.Login(q, false, "") > 0;
        });
    };
    window->acUserLogin->trigger();
    Settle();
    EXPECT_EQ(data->CurrentUser->LOGIN, "k10");
    EXPECT_TRUE(window->CanChangeStates);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message,
              "¡NO TIENE PERMISOS SUFICIENTES PARA ACCEDER A LA CONSULTA DE DATOS EN EL MONITOR!");
    EXPECT_EQ(messages.last().flags, 64);

    // The administrator: no seller, "Administrador".
    window->RunLogin = [&](TUsuario &scratch, bool) {
        scratch.SetLogin("admin");
        scratch.SetPass("clave");
        // The check runs aside, as the sign-in window makes it.
        return data->Aside.Wait({}, [&] {
            db::Query q(data->IBTransaction);
            return scratch.Login(q, false, "") > 0;
        });
    };
    window->acUserLogin->trigger();
    Settle();
    EXPECT_EQ(data->CurrentUser->LOGIN, "admin");
    EXPECT_EQ(data->CurrentUser->VENDEDOR_, "");
    EXPECT_EQ(window->CurrentStatus().Panels[4], "Administrador");
}

class Printing : public MainWindow {
protected:
    std::vector<std::string> pdfs;
    // Croquetas (2) ready as well; Paella (3) ready; Entrecot in preparation.
    void StartPrinting(const std::string &settings, std::optional<int> paella = std::nullopt)
    {
        k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
        k.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='2' WHERE IDLIN_COMANDA=4");
        WriteIni(settings);
        Start();
        data->ReportEngineFactory = wintest::PdfSlips(data->TPVDB, folders.Dir().path(), pdfs);
        Select(k.Croquetas.IdLin);
        Select(paella.value_or(k.Paella.IdLin));
        Select(k.Entrecot.IdLin);
        ASSERT_EQ(window->Board->SelectedCount(), 3);
        window->UpdateActions();  // as the window does when idle
        ASSERT_TRUE(window->acImprimir->isEnabled());
    }
    static int Pages(const std::string &pdf)
    {
        const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
        const auto at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    void ExpectAllUnselected()
    {
        EXPECT_EQ(window->Board->SelectedCount(), 0);
        for (int id : {k.Croquetas.IdLin, k.Paella.IdLin, k.Entrecot.IdLin}) EXPECT_FALSE(Line(id)->Selected) << id;
    }
};

std::string Layout() { return SourceDir() + "/reports/layouts/PlatoListo.zrl"; }

TEST_F(Printing, ReadyLinesPrintAsManyCopiesAsTheirQuantity)
{
    StartPrinting("[Impresoras]\r\nImpresoraSistema=Cocina\r\nFormatoPlatoListo=" + Layout() + "\r\n");
    window->acImprimir->trigger();
    Settle();
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.last().message);
    ASSERT_EQ(pdfs.size(), 2u) << "two ready lines, the one in preparation is only unselected";
    // In list order: the croquetas of order 101, then the paella of 102.
    EXPECT_EQ(Pages(pdfs[0]), 2);
    EXPECT_EQ(Pages(pdfs[1]), 3);
    const std::string text = Shell("pdftotext -layout '" + pdfs[1] + "' - 2>/dev/null");
    EXPECT_THAT(text, HasSubstr("3 x Paella"));
    EXPECT_THAT(text, HasSubstr("Copia 3 de 3"));
    ExpectAllUnselected();
}

TEST_F(Printing, OneCopyEachWithoutCopiesByQuantity)
{
    StartPrinting("[Impresoras]\r\nImpresoraSistema=Cocina\r\nCopiasCantidad=0\r\nFormatoPlatoListo=" + Layout() +
                  "\r\n");
    window->acImprimir->trigger();
    Settle();
    ASSERT_EQ(pdfs.size(), 2u);
    EXPECT_EQ(Pages(pdfs[0]), 1);
    EXPECT_EQ(Pages(pdfs[1]), 1);
}

TEST_F(Printing, WithoutAPrinterNothingIsPrinted)
{
    StartPrinting("[Impresoras]\r\nFormatoPlatoListo=/no/existe.zrl\r\n");
    window->acImprimir->trigger();
    Settle();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message,
              "No es posible imprimir ya que no se ha seleccionado impresora de sistema en configuración.")
        << "the printer is checked before the layout";
    EXPECT_EQ(messages.last().caption, "Korvane | Zeltora");
    EXPECT_EQ(messages.last().flags, 16);
    for (const std::string &p : pdfs) EXPECT_FALSE(fs::exists(p));
    ExpectAllUnselected();
}

// Only ready lines print: a selection of lines in other states prints
// nothing and says nothing (not even that no printer is chosen), and is let go.
TEST_F(Printing, ASelectionWithoutReadyLinesPrintsNothingAndSaysNothing)
{
    StartPrinting("[Impresoras]\r\nFormatoPlatoListo=/no/existe.zrl\r\n");
    Select(k.Croquetas.IdLin, false);
    Select(k.Paella.IdLin, false);
    Select(k.Flan.IdLin);  // served; the entrecot stays selected, in preparation
    ASSERT_EQ(window->Board->SelectedCount(), 2);
    window->UpdateActions();
    ASSERT_TRUE(window->acImprimir->isEnabled());
    window->acImprimir->trigger();
    Settle();
    EXPECT_TRUE(messages.empty()) << messages.last().message;
    EXPECT_TRUE(pdfs.empty()) << "no report engine was even made";
    ExpectAllUnselected();
    EXPECT_FALSE(Line(k.Flan.IdLin)->Selected);
}

// No printer chosen, and a folder for PDF slips given (as the demo gives it):
// each ready line's slip is a PDF file there, named by the line.
TEST_F(Printing, WithoutAPrinterTheSlipsCanGoToAFolderOfPdfFiles)
{
    const std::string folder = folders.Dir().file("tickets");
    setenv(TReadyDishPrintContext::kPdfFolderVariable, folder.c_str(), 1);
    struct Unset {
        ~Unset() { unsetenv(TReadyDishPrintContext::kPdfFolderVariable); }
    } unset;
    StartPrinting("[Impresoras]\r\nFormatoPlatoListo=" + Layout() + "\r\n");
    data->ReportEngineFactory = nullptr;  // the program's own engine
    window->acImprimir->trigger();
    Settle();
    EXPECT_TRUE(messages.empty()) << messages.last().message;
    std::vector<std::string> slips;
    for (const auto &f : fs::directory_iterator(folder)) slips.push_back(f.path().filename().string());
    std::sort(slips.begin(), slips.end());
    ASSERT_EQ(slips.size(), 2u);
    EXPECT_EQ(slips[0].rfind("plato-listo-" + std::to_string(k.Croquetas.IdLin) + "-", 0), 0u) << slips[0];
    EXPECT_EQ(slips[1].rfind("plato-listo-" + std::to_string(k.Paella.IdLin) + "-", 0), 0u) << slips[1];
    EXPECT_EQ(Pages(folder + "/" + slips[1]), 3) << "as many copies as the quantity";
    ExpectAllUnselected();

    // A printer chosen: the folder is not used (the printer "Cocina" does not exist here).
    Select(k.Paella.IdLin);
    {
        TConfigMonitor ajustes(IniPath());
        ajustes.SetImpresoraSistema("Cocina");
    }
    window->UpdateActions();
    window->acImprimir->trigger();
    Settle();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_THAT(messages.last().message, HasSubstr("Cocina"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A terminal sent the paella with the line id 0, as it sent the tortilla: the
// slip's layout finds its dish by the line id alone, so the paella's slip
// would list every such dish. It is not printed and the cook is told which
// dish; the croquetas print.
TEST_F(Printing, AReadyDishWithoutALineIdHasNoSlip)
{
    k.Exec("UPDATE LINEACOMANDA SET IDLIN_COMANDA=0 WHERE IDLIN_COMANDA IN (" + std::to_string(k.Paella.IdLin) + ", " +
           std::to_string(k.Tortilla.IdLin) + ")");
    StartPrinting("[Impresoras]\r\nImpresoraSistema=Cocina\r\nFormatoPlatoListo=" + Layout() + "\r\n", 0);
    ASSERT_EQ(Line(0)->Label->Text().toStdString(), "Paella");
    window->acImprimir->trigger();
    Settle();
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string text = Shell("pdftotext -layout '" + pdfs[0] + "' - 2>/dev/null");
    EXPECT_THAT(text, HasSubstr("2 x Croquetas"));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, readydish::NoSlipMessage({"Paella"}));
    EXPECT_THAT(messages.last().message, HasSubstr("Paella"));
    EXPECT_EQ(window->Board->SelectedCount(), 0);
}

TEST_F(Printing, AMissingLayoutIsNamed)
{
    StartPrinting("[Impresoras]\r\nImpresoraSistema=Cocina\r\nFormatoPlatoListo=/no/existe/PlatoListo.zrl\r\n");
    window->acImprimir->trigger();
    Settle();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "No se encuentra el fichero de formato /no/existe/PlatoListo.zrl.");
    for (const std::string &p : pdfs) EXPECT_FALSE(fs::exists(p));
    ExpectAllUnselected();
}

TEST_F(MainWindow, ScreenshotsOfModesZeroAndThreeWithTheSummary)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    WriteIni("[General]\r\nMostrarPanelResumen=1\r\nResumenDesglosado=1\r\nMostrarExtrasResumen=1\r\n");
    for (int mode : {0, 3}) {
        k.Exec("UPDATE ZELTORA SET MODO=" + std::to_string(mode));
        ui.logins = {{"admin", "clave"}};
        Start(1366, 768);
        window->TimerTimer();
        EXPECT_TRUE(window->SummaryVisible());
        EXPECT_TRUE(window->SummaryOpen());
        EXPECT_GT(window->lvResumen()->topLevelItemCount(), 0);
        EXPECT_TRUE(window->lvResumenCarta()->isVisible()) << "split by menu and à la carte";
        EXPECT_GT(window->Estados()->count(), 0);
        wintest::Pump(50);
        window->grab().save(wintest::ScreenshotPath(QStringLiteral("main-window-mode%1.png").arg(mode)));
        window.reset();
        data.reset();
    }
}

TEST_F(MainWindow, NothingReachesTheBoardAfterTheWindowClosed)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    const int tones = alerts.Tones;
    window->close();
    EXPECT_EQ(window->Board, nullptr);
    EXPECT_EQ(window->Monitor, nullptr);
    EXPECT_FALSE(window->Timer->isActive());
    EXPECT_EQ(window->BDEvents, nullptr) << "its events let go of (aside)";
    Settle();
    PostEvent("COC");
    wintest::Pump(300);
    window->TimerTimer();
    window->BDEventsEventAlert("COC");
    window->acRefrescar->trigger();
    EXPECT_EQ(alerts.Tones, tones);
}

// Sends a stroke of the left mouse button through the widget's points.
void Stroke(QWidget *w, const std::vector<QPointF> &points)
{
    auto send = [w](QEvent::Type type, const QPointF &p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) send(QEvent::MouseMove, points[i], Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
}

std::vector<QPointF> Through(const std::vector<QPointF> &corners)
{
    std::vector<QPointF> pts{corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i)
        for (int k = 1; k <= 10; ++k) pts.push_back(corners[i - 1] + (corners[i] - corners[i - 1]) * (k / 10.0));
    return pts;
}

TEST_F(MainWindow, StrokesOnAnOrderHeaderChangeItsDishes)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    WriteIni("[General]\r\nGestosTactiles=1\r\n");
    Start();
    auto headerOf = [&](int idLin) -> TOrderHeader * {
        TLabelComanda *line = Line(idLin);
        if (!line) return nullptr;
        for (TOrderHeader *h : window->Board->findChildren<TOrderHeader *>())
            if (h->Hint == line->Label->Hint) return h;
        return nullptr;
    };
    k.Exec("UPDATE LINEACOMANDA SET ESTADO_PREP='0' WHERE IDLIN_COMANDA=8");
    window->acRefrescar->trigger();
    Settle();
    const int reloads = window->BoardReloads;
    TOrderHeader *header = headerOf(k.Paella.IdLin);
    ASSERT_NE(header, nullptr);
    // A check mark: the dishes of that panel are ready.
    Stroke(header, Through({{40, 20}, {60, 48}, {130, 4}}));
    wintest::Pump(100);
    Settle();
    EXPECT_EQ(k.State(k.Paella.IdEnvio, k.Paella.NumLinComanda).Estado, "2");
    EXPECT_GT(window->BoardReloads, reloads) << "reloaded once the finger lifted";

    // A circle: in preparation.
    header = headerOf(k.Paella.IdLin);
    ASSERT_NE(header, nullptr);
    std::vector<QPointF> circle;
    for (int i = 0; i <= 40; ++i) {
        const double a = -1.5708 + 6.2832 * i / 40;
        circle.emplace_back(120 + 28 * std::cos(a), 34 + 28 * std::sin(a));
    }
    Stroke(header, circle);
    wintest::Pump(100);
    Settle();
    EXPECT_EQ(k.State(k.Paella.IdEnvio, k.Paella.NumLinComanda).Estado, "1");

    // A swipe to the right: finished.
    header = headerOf(k.Paella.IdLin);
    ASSERT_NE(header, nullptr);
    Stroke(header, Through({{10, 30}, {200, 34}}));
    wintest::Pump(100);
    Settle();
    EXPECT_EQ(k.State(k.Paella.IdEnvio, k.Paella.NumLinComanda).Finalizado, 1);
    EXPECT_EQ(k.State(k.Flan.IdEnvio, k.Flan.NumLinComanda).Finalizado, 0)
        << "the same order's dessert stands in another panel (course TERCEROS)";
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Finalizado, 0) << "another order";
}

TEST_F(MainWindow, ScrollButtonsFollowTheBoardsPlace)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start(450, 700);
    window->UpdateActions();
    ASSERT_GT(window->Board->width(), window->pnMain->width()) << "a board wider than the screen";
    EXPECT_FALSE(window->acLeft->isEnabled());
    EXPECT_FALSE(window->acMostLeft->isEnabled());
    EXPECT_TRUE(window->acRight->isEnabled());
    EXPECT_TRUE(window->acMostRight->isEnabled());
    window->acRight->trigger();
    EXPECT_LT(window->Board->x(), 0);
    EXPECT_TRUE(window->acLeft->isEnabled());
    window->acMostRight->trigger();
    EXPECT_FALSE(window->acRight->isEnabled());
    window->acMostLeft->trigger();
    EXPECT_EQ(window->Board->x(), 0);
    EXPECT_FALSE(window->acLeft->isEnabled());

    // A board that fits: nothing to scroll.
    window->resize(1800, 700);
    Settle();
    window->UpdateActions();
    for (QAction *a : {window->acMostLeft, window->acLeft, window->acRight, window->acMostRight})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MainWindow, TheStateFilterNarrowsTheBoardButNotTheCourseList)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    const int courses = window->cboOrden->count();
    window->Board->PendingRefresh = 3;
    window->cboEstado->setCurrentIndex(1);
    emit window->cboEstado->activated(1);
    EXPECT_EQ(window->Board->PendingRefresh, 0);
    Settle();
    ASSERT_EQ(window->Board->Widgets().GetCount(), 1) << "only the line in preparation";
    EXPECT_EQ(window->Board->Widgets().GetItem(0)->Data.IdLinComanda, k.Entrecot.IdLin);
    EXPECT_EQ(window->cboOrden->count(), courses) << "the course list is not reloaded by a filter";
    window->RefreshAll();
    Settle();
    EXPECT_EQ(window->cboOrden->count(), 2) << "TODOS and 2-SEGUNDOS";
    EXPECT_EQ(window->cboOrden->itemText(1), "2-SEGUNDOS");
}

TEST_F(MainWindow, TheSideMenuClosesOnAPressOutsideIt)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    EXPECT_FALSE(window->AppMenuOpen());
    window->btnAplicacion->click();
    EXPECT_TRUE(window->AppMenuOpen());
    auto press = [](QWidget *w, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QCursor::setPos(w->mapToGlobal(p));
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), w->mapToGlobal(QPointF(p)), button, button,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), w->mapToGlobal(QPointF(p)), button, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &r);
    };
    press(window->svAppMenu, {50, 300});
    EXPECT_TRUE(window->AppMenuOpen()) << "inside the menu";
    press(window->pnMain, {600, 300});
    EXPECT_FALSE(window->AppMenuOpen()) << "a press on the board";

    // The left, right and middle buttons and the wheel close it; the others do not.
    struct Case {
        Qt::MouseButton button;  // Qt::NoButton: the wheel
        bool closes;
    };
    for (const Case &c : {Case{Qt::LeftButton, true}, Case{Qt::RightButton, true}, Case{Qt::MiddleButton, true},
                          Case{Qt::NoButton, true}, Case{Qt::BackButton, false}, Case{Qt::ForwardButton, false}}) {
        SCOPED_TRACE("button " + std::to_string(static_cast<int>(c.button)));
        window->btnAplicacion->click();
        ASSERT_TRUE(window->AppMenuOpen());
        const QPoint p(600, 300);
        if (c.button == Qt::NoButton) {
            QCursor::setPos(window->pnMain->mapToGlobal(p));
            QWheelEvent wheel(QPointF(p), window->pnMain->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window->pnMain, &wheel);
        } else {
            press(window->pnMain, p, c.button);
        }
        EXPECT_EQ(window->AppMenuOpen(), !c.closes);
        if (window->AppMenuOpen()) window->btnAplicacion->click();
    }
    window->btnAplicacion->click();
    window->btnAplicacion->click();
    EXPECT_FALSE(window->AppMenuOpen()) << "its button toggles it";
    window->resize(window->width() + 10, window->height());
    EXPECT_FALSE(window->AppMenuOpen());
}

TEST_F(MainWindow, IncidentsOnlyWhenThePickerAccepts)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    Select(k.Croquetas.IdLin);
    const int reloads = window->BoardReloads;
    window->RunIncidentDialog = [](std::string &, const std::vector<std::string> &) { return 2; };
    window->acIncidenciaExecute();
    Settle();
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, "0");
    EXPECT_EQ(window->BoardReloads, reloads) << "no reload";
    EXPECT_EQ(window->Board->SelectedCount(), 1);

    window->RunIncidentDialog = [](std::string &text, const std::vector<std::string> &) {
        text = "Sin existencias";
        return 1;
    };
    window->acIncidenciaExecute();
    Settle();
    const auto row = k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda);
    EXPECT_EQ(row.Estado, "-1");
    EXPECT_EQ(row.Incidencia, "Sin existencias");
    EXPECT_TRUE(ReloadedPast(reloads)) << "the board read again after the change";
}

TEST_F(MainWindow, RemoteHelpAndTutorials)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    std::vector<std::string> started, opened;
    window->StartProgram = [&](const std::string &p) {
        started.push_back(p);
        return true;
    };
    window->OpenUrl = [&](const std::string &u) {
        opened.push_back(u);
        return true;
    };
    window->ProgramFolder = folders.Dir().path();
    const std::string program = folders.Dir().file("TeamViewerQS.exe");
    window->acTeamviewer->trigger();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "No se encuentra el fichero " + program);
    EXPECT_EQ(messages.last().caption, "Korvane | Zeltora");
    EXPECT_EQ(messages.last().flags, 16);

    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    window->acTeamviewer->trigger();
    EXPECT_EQ(started, std::vector<std::string>{program});
    EXPECT_EQ(messages.messages().size(), 1u);

    window->acWebSupport->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{mainmonitor::WebSupportUrl()});
}

TEST_F(MainWindow, SettingsAcceptedApplyAtOnce)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    EXPECT_FALSE(window->SummaryVisible()) << "MostrarPanelResumen off";
    const int reloads = window->BoardReloads;
    window->RunConfigDialog = [&] {
        data->Settings->SetMostrarPanelResumen(true);
        return 2;
    };
    window->acConfig->trigger();
    Settle();
    EXPECT_FALSE(window->SummaryVisible()) << "not applied without OK";
    EXPECT_EQ(window->BoardReloads, reloads);
    window->RunConfigDialog = [] { return 1; };
    window->acConfig->trigger();
    Settle();
    EXPECT_TRUE(window->SummaryVisible());
    ASSERT_TRUE(ReloadedPast(reloads));
    EXPECT_EQ(window->BoardReloads, reloads + 1);
    EXPECT_EQ(window->Monitor->Codigo, "COC") << "the monitor stays";
}

TEST_F(MainWindow, TheSummaryPanelOpensClosesAndKeepsItsHeights)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    WriteIni("[General]\r\nMostrarPanelResumen=1\r\nResumenDesglosado=1\r\n");
    Start();
    EXPECT_TRUE(window->SummaryOpen()) << "open at start";
    EXPECT_TRUE(window->cpEst()->isVisible());
    window->svResumenGesture(gesture::Right);
    EXPECT_FALSE(window->SummaryOpen());
    EXPECT_FALSE(window->cpEst()->isVisible());
    window->svResumenGesture(gesture::Check);
    EXPECT_FALSE(window->SummaryOpen()) << "other gestures are ignored";
    window->svResumenGesture(gesture::Left);
    EXPECT_TRUE(window->SummaryOpen());
    EXPECT_TRUE(window->cpEst()->isVisible());

    window->cpEstButtonClick(true);
    EXPECT_EQ(window->CpEstHeight(), 24) << "only the caption";
    window->cpEstButtonClick(false);
    EXPECT_EQ(window->CpEstHeight(), 150);
    window->cpEstButtonClick(true);
    window->close();
    window.reset();
    data.reset();

    ui.logins = {{"admin", "clave"}};
    Start();
    EXPECT_EQ(window->CpEstHeight(), 24) << "kept in the layout file";
    TAppXMLFileStorage layout;
    EXPECT_EQ(layout.ReadInteger("FMainMonitor\\cpEst.Height", 0), 24);
    EXPECT_GE(layout.ReadInteger("FMainMonitor\\lvResumenCarta.Height", 0), 150);
}

TEST_F(MainWindow, ADoubleClickAdvancesTheDishWhenTheSettingsSaySo)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    for (bool on : {false, true}) {
        WriteIni(on ? "[General]\r\nAvanEstDblClickPlatos=1\r\n" : "");
        ui.logins = {{"admin", "clave"}};
        Start();
        TLabelComanda *croquetas = Line(k.Croquetas.IdLin);
        ASSERT_NE(croquetas, nullptr);
        const QPoint at = croquetas->Label->LabelGeometry().translated(0, -croquetas->Label->y()).center();
        const int reloads = window->BoardReloads;
        QTest::mouseDClick(croquetas->Label, Qt::LeftButton, {}, at);
        wintest::Pump(50);
        if (on) {
            ASSERT_TRUE(ReloadedPast(reloads));
        }
        EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, on ? "1" : "0") << on;
        // On: reloaded after the click (and again when the change's own event comes back).
        if (on)
            EXPECT_GT(window->BoardReloads, reloads);
        else
            EXPECT_EQ(window->BoardReloads, reloads) << "a double-click is two touches then";
        window.reset();
        data.reset();
    }
}

}  // namespace

namespace {

// The business database's file moved away under the running program: the
// board says so in its banner (no box), and a tap writes nothing.
TEST_F(MainWindow, ADatabaseNoLongerInPlaceIsShownOnTheBoardAndNothingIsWritten)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    EXPECT_EQ(window->DatabaseNotice(), "");
    const std::string path = k.Db().path();
    fs::rename(path, path + ".aparte");

    window->acRefrescarExecute();
    Settle();
    EXPECT_EQ(window->DatabaseNotice(), TPanelMonitorData::kDatabaseGoneMessage);
    EXPECT_TRUE(window->lbAvisoBD->isVisible());
    EXPECT_LE(window->lbAvisoBD->height(), 40);
    wintest::Pump(50);
    window->grab().save(wintest::ScreenshotPath(QStringLiteral("main-window-database-gone.png")));

    Select(k.Croquetas.IdLin);
    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    wintest::Pump(50);
    EXPECT_EQ(window->Board->SelectedCount(), 0) << "the tap was made";
    // The open file (the connection still reads it) holds nothing new.
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, "0");
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
    EXPECT_EQ(window->DatabaseNotice(), TPanelMonitorData::kDatabaseGoneMessage);
}

}  // namespace

namespace {

// The red notice about the database lies over the title strip and the
// board's top margin: on a wide or a narrow screen, with the summary panel
// open or closed and the side menu open, it covers no control and shows its
// whole text, and no panel of a board that fills several columns moves
// when it comes or when it goes (a cook keeps finding each order where it
// was). The board is not read again for it, and the cook's chosen dish stays
// chosen.
TEST_F(MainWindow, TheDatabaseNoticeMovesNoPanelAndCoversNoControl)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    // Orders enough for several columns on either screen.
    for (int i = 0; i < 14; ++i) {
        k.Add(kitchen::Comanda{.Id = 201 + i, .NumComanda = 21 + i, .Localizador = i % 2 ? "M02" : "T01"});
        for (int j = 0; j < 2 + i % 3; ++j)
            k.Add(kitchen::Linea{.IdComanda = 201 + i, .IdEnvio = 20 + i, .IdLin = 100 + 10 * i + j,
                                 .NumLinComanda = j, .NumLin = j, .Concepto = "Plato " + std::to_string(j)});
    }
    k.Flush();
    WriteIni("[General]\r\nMostrarPanelResumen=1\r\n");
    Start();
    // A widget's part on screen, in the window's coordinates.
    const auto shown = [&](const QWidget *w) {
        QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        for (const QWidget *p = w->parentWidget(); p && p != window.get(); p = p->parentWidget())
            r &= QRect(p->mapTo(window.get(), QPoint(0, 0)), p->size());
        return r;
    };
    // What a cook can touch: buttons, lists, splitters, the board's panels,
    // headers and lines.
    const auto control = [](QWidget *w) {
        return qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
               qobject_cast<QAbstractItemView *>(w) || qobject_cast<QSplitterHandle *>(w) ||
               qobject_cast<QAbstractSlider *>(w) || dynamic_cast<TBoardPanel *>(w) ||
               dynamic_cast<TOrderHeader *>(w) || dynamic_cast<TLineLabel *>(w);
    };
    // Where each panel shows in the window: "left,top width x height" (its part in sight).
    const auto panelPlaces = [&] {
        std::string places;
        for (const QWidget *panel : window->Board->Panels()) {
            const QRect r = shown(panel);
            places += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                      std::to_string(r.height()) + "; ";
        }
        return places;
    };
    struct Case {
        const char *name;
        QSize size;
        bool summaryOpen, menuOpen;
        const char *text = TFMainMonitor::kNoConnectionMessage;
    };
    for (const Case &c : {Case{"wide", {1280, 800}, true, false}, Case{"summary closed", {1280, 800}, false, false},
                          Case{"side menu open", {1280, 800}, true, true}, Case{"narrow", {800, 600}, true, false},
                          Case{"narrow, a longer text", {800, 600}, true, false,
                               TPanelMonitorData::kDatabaseGoneMessage}}) {
        SCOPED_TRACE(c.name);
        window->resize(c.size);
        wintest::Pump(50);
        Settle();
        window->SetSummaryOpen(c.summaryOpen);
        Select(k.Croquetas.IdLin);
        const std::string places = panelPlaces();
        ASSERT_GT(window->Board->Layout().ColumnCount, 2);
        const int reloads = window->BoardReloads;

        window->ShowDatabaseNotice(c.text);
        if (c.menuOpen) window->btnAplicacion->click();
        wintest::Pump(50);
        Settle();
        const QRect banner = shown(window->lbAvisoBD);
        EXPECT_EQ(banner.size(), window->lbAvisoBD->size()) << "the whole notice in sight";
        EXPECT_EQ(banner.width(), window->width());
        EXPECT_GE(banner.height(), window->lbAvisoBD->heightForWidth(banner.width())) << "the whole text";
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || !control(w)) continue;
            EXPECT_FALSE(shown(w).intersects(banner))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " under the notice";
        }
        EXPECT_EQ(panelPlaces(), places) << "a panel moved when the notice came";
        EXPECT_EQ(window->BoardReloads, reloads) << "not read again";
        EXPECT_EQ(window->Board->SelectedCount(), 1);
        EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
        const QString shot =
            QString::fromUtf8(c.name).remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
        window->grab().save(wintest::ScreenshotPath(QStringLiteral("main-window-notice-%1.png").arg(shot)));

        if (c.menuOpen) window->btnAplicacion->click();
        window->ShowDatabaseNotice("");
        wintest::Pump(50);
        Settle();
        EXPECT_EQ(panelPlaces(), places) << "a panel moved when the notice went";
        EXPECT_EQ(window->Board->SelectedCount(), 1);
        Select(k.Croquetas.IdLin, false);
    }
}

// A 1024 x 768 touch screen, common in kitchens, beside wider ones: every
// control of the bottom bar lies whole inside the screen (the maximised
// window), each state and scroll action a button of its bar (none in an
// overflow menu), the scroll actions at their width and the minimise button
// at the right edge. The filters keep their 535 pixels everywhere, and the
// state actions their 494 wherever the screen has room for them.
TEST_F(MainWindow, TheBottomBarKeepsEveryControlOnTheScreen)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start(1024, 768);
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
        const std::string name = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
        SCOPED_TRACE(name);
        window->resize(screen);
        wintest::Pump(50);
        Settle();
        ASSERT_EQ(window->size(), screen);
        const touchtest::ControlsOnScreen shown =
            touchtest::controlsOnScreen(window->pnControles, QRect(window->mapToGlobal(QPoint(0, 0)), screen));
        const int controls = shown.controls;
        for (const std::string &cut : shown.cut) ADD_FAILURE() << cut << " cut or off the screen";
        for (QToolBar *bar : {window->actbEstados, window->actbScroll, window->ActionToolBar2}) {
            for (QAction *a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                QWidget *button = bar->widgetForAction(a);
                ASSERT_NE(button, nullptr) << a->text().toStdString();
                EXPECT_TRUE(button->isVisible()) << a->text().toStdString() << " not on its bar";
                EXPECT_TRUE(window->pnControles->isAncestorOf(button))
                    << a->text().toStdString() << " outside the bar whose controls are checked whole";
            }
            if (auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"))) {
                EXPECT_FALSE(more->isVisible()) << bar->objectName().toStdString() << " hides actions in a menu";
            }
        }
        EXPECT_GE(controls, 4 + 4 + 5) << "the filters, the scroll actions, the states and minimise";
        EXPECT_EQ(window->pnMinimize->geometry().right(), screen.width() - 1) << "at the right edge";
        EXPECT_TRUE(window->btnMinimize2->isVisible());
        EXPECT_EQ(window->pnFilter->width(), 535);
        EXPECT_GE(window->pnScrollCtrls->width(), std::min(300, window->actbScroll->sizeHint().width()))
            << "the scroll actions at their width";
        EXPECT_LE(window->pnScrollCtrls->width(), 300);
        // Each state keeps its caption under its picture, only closer together on 1024.
        EXPECT_EQ(window->actbEstados->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        if (screen.width() >= 1280) {
            EXPECT_EQ(window->pnACTB_COMANDA->width(), 494) << "the designed width where it fits";
        }
        window->grab().save(wintest::ScreenshotPath(QString::fromStdString("bottom-bar-" + name + ".png")));
    }
}

// The status line's panels and the dish summary, with the longest texts a
// kitchen gives them (the longest date of the year, a long seller name, a
// long dish name), show each text whole or cut with "…" inside its place, at
// the widths of the window's design. TextFitTest.cpp runs this case with
// each font set.
TEST_F(MainWindow, TheStatusLineAndTheSummaryHoldTheirTexts)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Add(kitchen::Linea{.IdComanda = 102, .IdEnvio = 6, .IdLin = 41, .NumLinComanda = 8, .NumLin = 8,
                         .Concepto = "Solomillo de ternera con salsa de setas y patatas panaderas", .Cantidad = 12});
    k.Flush();
    WriteIni("[General]\r\nMostrarPanelResumen=1\r\n");
    Start();
    const mainmonitor::StatusLine status = mainmonitor::MakeStatusLine(
        db::DateTime::fromParts(2026, 9, 30, 23, 59, 59), 9999, 12345.5, "k8", "María de los Ángeles Fernández", "K8", 3);
    window->ShowStatus(status);
    const QFontMetrics status11(widgetstyle::PixelFont(QStringLiteral("Tahoma"), 11));
    const int room[] = {200 - 5, 0, 120 - 5, 120 - 5, 150 - 5, window->width() - (200 + 60 + 120 + 120 + 150 + 10) - 5};
    for (int i : {0, 2, 3, 4, 5}) {
        const QString whole = QString::fromStdString(status.Panels[static_cast<std::size_t>(i)]);
        const QString shown = window->StatusShown(i);
        SCOPED_TRACE(whole.toStdString());
        EXPECT_TRUE(textfit::WholeOrCut(shown, whole));
        EXPECT_LE(status11.horizontalAdvance(shown), room[i]) << "past its panel";
        if (textfit::MetricFonts() && i != 4) {
            EXPECT_EQ(shown, whole) << "made for its panel";
        }
    }
    EXPECT_NE(window->StatusShown(4), QString::fromStdString(status.Panels[4])) << "a long name is cut";

    int labels = 0;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        bool inSummary = false;
        for (const QWidget *p = l; p; p = p->parentWidget()) inSummary = inSummary || p->objectName() == "svResumen";
        if (!inSummary || !l->isVisible() || l->text().isEmpty()) continue;
        ++labels;
        EXPECT_TRUE(textfit::HoldsItsText(l));
    }
    EXPECT_GE(labels, 3) << "the caption, the chart's caption and legend, the total";
    auto *list = window->findChild<QTreeWidget *>("lvResumen");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight) << "a dish's name longer than its column ends in \"…\"";
    bool longDish = false;
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = list->topLevelItem(g);
        EXPECT_LE(QFontMetrics(group->font(0)).horizontalAdvance(group->text(0)), list->viewport()->width())
            << group->text(0).toStdString();
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *item = group->child(i);
            EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(item->text(0)), list->header()->sectionSize(0) - 6)
                << "the quantity " << item->text(0).toStdString() << " whole";
            longDish = longDish || item->text(1).startsWith(QStringLiteral("Solomillo"));
        }
    }
    EXPECT_TRUE(longDish);
    window->grab().save(
        wintest::ScreenshotPath(QString::fromStdString("text-fit-window-" + textfit::FontSet() + ".png")));
}

// The window resized while the database is out of reach: the board is laid
// out again for the new size from the rows it shows (a read could not be
// made), without cutting or misplacing a panel, and the cook's chosen dish
// stays chosen. Once the database is back the board is read at once, the
// dish still chosen, and the rows read lay out as the rows held do.
TEST_F(MainWindow, AResizeDuringAnOutageLaysTheBoardOutAgainWithoutARead)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    WriteIni("[General]\r\nMostrarPanelResumen=1\r\n");
    Start(1280, 800);
    TConnectionWatch &watch = *window->Connection;
    int back = 0;
    const auto onBack = watch.OnBack;
    watch.OnBack = [&] {
        ++back;
        onBack();
    };
    Select(k.Croquetas.IdLin);
    const auto panelPlaces = [&] {
        std::vector<QRect> places;
        for (const QWidget *panel : window->Board->Panels()) places.push_back(panel->geometry());
        return places;
    };

    // The server drops the program's attachments and takes no new one (each
    // is refused while OUTAGE holds a row) until the test lets it.
    k.Exec("CREATE TABLE OUTAGE (X INTEGER)");
    k.Exec("CREATE EXCEPTION E_OUTAGE 'El servidor no atiende'");
    {
        db::Transaction tr(k.Db().db());
        db::Script(tr).run("SET TERM ^ ;\nCREATE TRIGGER OUTAGE_ATTACH ACTIVE ON CONNECT POSITION 0 AS BEGIN IF "
                           "(EXISTS (SELECT 1 FROM OUTAGE)) THEN EXCEPTION E_OUTAGE; END^\nSET TERM ; ^\n");
        if (tr.inTransaction()) tr.commit();
    }
    k.Exec("INSERT INTO OUTAGE VALUES (1)");
    k.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    ASSERT_TRUE(wintest::WaitFor([&] { return watch.Lost(); }));
    ASSERT_TRUE(wintest::WaitFor([&] { return window->DatabaseNotice() == TFMainMonitor::kNoConnectionMessage; }));
    Settle();
    const int reloads = window->BoardReloads, reads = window->Board->ReadsAsked();
    std::vector<QRect> before = panelPlaces();

    for (const QSize size : {QSize(800, 600), QSize(1024, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        wintest::Pump(50);
        Settle();
        ASSERT_TRUE(watch.Lost());
        EXPECT_EQ(window->Board->pos(), QPoint(0, 0));
        EXPECT_EQ(window->Board->height(), window->pnMain->height());
        EXPECT_GE(window->Board->width(), window->pnMain->width());
        for (const QWidget *panel : window->Board->Panels())
            EXPECT_LE(panel->geometry().bottom(), window->Board->height() - 1) << "a panel cut at the bottom";
        EXPECT_NE(panelPlaces(), before) << "laid out for the new size";
        before = panelPlaces();
        EXPECT_EQ(window->Board->ReadsAsked(), reads) << "nothing read";
        EXPECT_EQ(window->BoardReloads, reloads);
        EXPECT_EQ(window->Board->SelectedCount(), 1);
        EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
        EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
    }
    window->grab().save(wintest::ScreenshotPath(QStringLiteral("main-window-resized-in-an-outage.png")));

    k.Exec("DELETE FROM OUTAGE");
    ASSERT_TRUE(wintest::WaitFor([&] { return back == 1; }));
    ASSERT_TRUE(ReloadedPast(reloads)) << "the return reads the board at once";
    Settle();
    EXPECT_EQ(window->DatabaseNotice(), "");
    EXPECT_GT(window->Board->ReadsAsked(), reads);
    EXPECT_EQ(window->Board->SelectedCount(), 1) << "the chosen dish stays chosen";
    EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
    // The strip of the notice is gone: the board is taller again, and read
    // and laid out for it.
    EXPECT_EQ(window->Board->height(), window->pnMain->height());
    for (const QWidget *panel : window->Board->Panels())
        EXPECT_LE(panel->geometry().bottom(), window->Board->height() - 1) << "a panel cut at the bottom";
    const std::vector<QRect> read = panelPlaces();
    window->Board->Relayout();
    Settle();
    EXPECT_EQ(panelPlaces(), read) << "the rows read lay out as the rows held do";
    EXPECT_EQ(window->Board->SelectedCount(), 1);
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
}

// The program's attachments to the business database dropped under it (as a
// server restart or an administrator's DELETE FROM MON$ATTACHMENTS drops
// them): the banner says so once and no box comes, a tap meanwhile writes
// nothing, the program connects anew by itself, hears the events again and a
// tap after the return is written once.
TEST_F(MainWindow, ALostConnectionIsShownOnceAndTheBoardComesBackLive)
{
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    Start();
    TConnectionWatch &watch = *window->Connection;
    watch.FirstPause = std::chrono::milliseconds(1500);  // time to look at the banner
    int lost = 0, back = 0;
    const auto onLost = watch.OnLost;
    const auto onBack = watch.OnBack;
    watch.OnLost = [&] {
        ++lost;
        onLost();
    };
    watch.OnBack = [&] {
        ++back;
        onBack();
    };

    k.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    // The event listener's check finds it within its interval.
    ASSERT_TRUE(wintest::WaitFor([&] { return lost > 0; }));
    EXPECT_EQ(window->DatabaseNotice(), TFMainMonitor::kNoConnectionMessage);
    EXPECT_TRUE(window->lbAvisoBD->isVisible());
    window->grab().save(wintest::ScreenshotPath(QStringLiteral("main-window-reconnecting.png")));
    // A refresh asked for meanwhile brings no box either (once it is over:
    // rows read for it after the tap below would wait for the selection).
    window->acRefrescarExecute();
    wintest::Pump(50);
    Settle();
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;

    // A tap while away: nothing written, and the cook is told so at once (the
    // banner says why); the dish stays chosen, to be applied once it is back.
    Select(k.Croquetas.IdLin);
    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    ASSERT_TRUE(wintest::WaitFor([&] { return !messages.empty(); }, 5000)) << "the lost tap was not reported";
    EXPECT_EQ(window->Board->SelectedCount(), 1);
    EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, "0");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, TPanelMonitorData::kNotSavedMessage);
    EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
    messages.clear();

    ASSERT_TRUE(wintest::WaitFor([&] { return back == 1; }));
    Settle();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(window->DatabaseNotice(), "");
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;

    // The banner gone, the dish is still chosen: the cook presses again and it is written.
    ASSERT_EQ(window->Board->SelectedCount(), 1);
    ASSERT_TRUE(Line(k.Croquetas.IdLin)->Selected);
    window->UpdateActions();
    ASSERT_TRUE(window->acListo->isEnabled());
    window->acListo->trigger();
    Settle();
    EXPECT_EQ(k.State(k.Croquetas.IdEnvio, k.Croquetas.NumLinComanda).Estado, "2");
    EXPECT_EQ(window->Board->SelectedCount(), 0);
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;

    // Events are heard again.
    const int reloads = window->BoardReloads;
    kitchen::Linea l{.IdComanda = 102, .IdEnvio = 6, .IdLin = 40, .NumLinComanda = 7, .NumLin = 7, .Minutos = 1,
                     .Concepto = "Lubina", .LOrdArt = 2};
    k.Add(l);
    k.Flush();
    PostEvent("COC-#EO#");
    ASSERT_TRUE(ReloadedPast(reloads));
    Settle();
    EXPECT_NE(Line(40), nullptr);
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
    EXPECT_EQ(lost, 1);
}

}  // namespace
