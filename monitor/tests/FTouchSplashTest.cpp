/*
 * Drives the splash window in its two roles, start-up picture and about box, and checks what a
 * user would meet: texts, sizes, window flags, pixels on screen, written files and messages. The
 * tests build the window on the stack and swap its outward effects for hooks such as OpenUrl and
 * PrepareUpdate, which must be set before the action that uses them. Where exec() runs, the user's
 * steps are queued beforehand, because the call blocks until one of them closes the window. Tests
 * that change the current folder, which belongs to the whole process, put it back themselves.
 */
#include "monitor/dialogs/FTouchSplash.h"
#include "monitor/startup/MonitorStartupUiQt.h"

#include "framework/IniFile.h"
#include "testsupport/MessageRecorder.h"
#include "update/AppVersionInfo.h"
#include "touch/BitBtnWithColor.h"
#include "update/FActualizar.h"
#include "update/UpdateTriggers.h"
#include "update/VekoClient.h"

#include "WindowTestEnv.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so the message counts checked below start
// from zero every time.
class Splash : public ::testing::Test {
protected:
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
};

// Hands the event straight to the widget, with no hit-testing by Qt, so a release outside the
// widget's rectangle still reaches it. The held buttons follow Qt's convention: left during a
// press, none once it is released.
void Click(QWidget *w, QEvent::Type type, QPoint pos)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(Splash, VersionTextsComeFromTheProgramsVersionInformation)
{
    TFTouchSplash splash;
    splash.VersionInfo->SetFileName(ZEL_VERSIONED_FIXTURE);
    splash.LoadVersionTexts();
    EXPECT_EQ(splash.windowTitle(), "Test Company - FIXTURE -> Acerca");
    EXPECT_EQ(splash.lbProductVersion->text(), "2.1.2") << "product version without its build";
    EXPECT_EQ(splash.lbBuildVersion->text(), "build 678") << "the file version's build";
    EXPECT_EQ(splash.LabelLegalCopyright->text(), "(c) test");
    EXPECT_EQ(splash.LabelTelefono->text(), "900 123 456");
    EXPECT_EQ(splash.SupportAddress, "https://example.test");
    // The database version keeps its four parts, unlike the product version label, which is cut to
    // three.
    EXPECT_EQ(splash.DBVersion._AsString(), "9.3.0.0");
    EXPECT_EQ(splash.CodigoPrograma, "ZELT");
    EXPECT_FALSE(splash.AcercaDe);

    // A file without version information: empty texts.
    splash.VersionInfo->SetFileName("/bin/true");
    // Loading again into the same window proves that the first file's texts are overwritten. The
    // version label falls back to zeros, the phone and address to empty strings.
    splash.LoadVersionTexts();
    EXPECT_EQ(splash.lbProductVersion->text(), "0.0.0");
    EXPECT_EQ(splash.LabelTelefono->text(), "");
    EXPECT_EQ(splash.SupportAddress, "");
}

TEST_F(Splash, TheAboutBoxIsTallerAndCarriesItsButtons)
{
    wintest::ModalWatchdog guard;
    TFTouchSplash splash;
    splash.show();
    EXPECT_EQ(splash.height(), TFTouchSplash::kPictureHeight);
    EXPECT_EQ(splash.width(), 502);
    // isHidden() asks whether the widget itself is hidden; isVisible() would also be false merely
    // because a parent is not shown.
    EXPECT_TRUE(splash.pnBotones->isHidden());
    for (QWidget *w : std::initializer_list<QWidget *>{splash.lbEstadoApertura, splash.pbEstadoApertura,
                                                       splash.pbEstadoAccion})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    splash.close();

    // Set on a window that was already shown and closed, so the taller layout has to be chosen on
    // showing, not in the constructor.
    splash.AcercaDe = true;
    int height = 0;
    bool buttons = false;
    splash.VersionInfo->SetFileName(ZEL_VERSIONED_FIXTURE);
    splash.LoadVersionTexts();
    // Sizes and visibility are copied out while the window is open, since they could not be
    // observed after exec() returns. The click comes last because it ends the loop.
    wintest::Later([&] {
        height = splash.height();
        // For a person to look at.
        splash.grab().save(wintest::ScreenshotPath("splash-about.png"));
        buttons = splash.pnBotones->isVisible() && splash.btnActualizar->isVisible() && splash.btnCerrar->isVisible();
        splash.btnCerrar->click();
    });
    EXPECT_EQ(splash.exec(), 2) << "the close button: Cancel";
    EXPECT_EQ(height, TFTouchSplash::kPictureHeight + 65);
    EXPECT_TRUE(buttons);
    EXPECT_FALSE(splash.AcercaDe) << "cleared when it closes";
    EXPECT_EQ(splash.btnActualizar->text(), "&Actualizar");
    EXPECT_EQ(splash.btnActualizar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "the picture above the text";
    EXPECT_EQ(splash.btnActualizar->iconSize(), QSize(48, 48));
    // With a 48 pixel icon and 2 pixels of gap in a 65 pixel button, a font up to 15 pixels high
    // fits: 48 + 15 + 2 = 65. At 16 the check fails.
    EXPECT_LE(48 + splash.btnActualizar->fontMetrics().height() + 2, splash.btnActualizar->height())
        << "picture and text inside the button";
    EXPECT_EQ(splash.btnActualizar->height(), 65);
}

// What the window shows on screen (its backing store), not a fresh rendering:
// a label that leaves its old text behind shows it only there.
QImage OnScreen(QWidget *window, const QRect &area)
{
    // Pending repaints have to be handled before the grab, or the picture could still show the
    // previous text.
    wintest::Pump(20);
    // QImage comparison also compares formats, so both grabs are brought to the same one, which
    // carries no alpha.
    return window->screen()->grabWindow(window->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
}

// Start-up writes one progress text after another into the splash's status
// label (the percentage of the system database being made): each one shows
// alone, as it would on a splash that had never shown another.
TEST_F(Splash, EachProgressTextShowsAloneOverThePicture)
{
    // The order matters: going from "100 %" to "7 %" shortens the text, so remains of the longer
    // one would stick out past the new one.
    const std::vector<std::string> texts{"Actualizando Base de Datos ...", "Creando BD sistema ... 100 %",
                                         "Creando BD sistema ... 7 %", "Buscando actualizaciones ..."};
    TFTouchSplash splash;
    TMonitorStartupUiQt ui;
    ui.SetSplash(splash.lbEstadoApertura, splash.pbEstadoApertura, splash.pbEstadoAccion);
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // Starts at 1 because each round needs a predecessor: four texts give three pairs, 0 to 1, 1
    // to 2 and 2 to 3.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        ui.setStatusText(texts[i - 1]);
        // Gives the first text its chance to be painted. Without this, both changes could merge
        // into one repaint and there would be no old text to leave behind.
        ui.processEvents();
        ui.setStatusText(texts[i]);
        ui.processEvents();
        const QRect area = splash.lbEstadoApertura->geometry();
        const QImage shown = OnScreen(&splash, area);

        // The reference is rendered on the spot instead of stored, so fonts and platform affect
        // both images alike. It is shown after the first grab because a window lying over the
        // splash could end up in that picture.
        TFTouchSplash fresh;
        TMonitorStartupUiQt freshUi;
        freshUi.SetSplash(fresh.lbEstadoApertura, fresh.pbEstadoApertura, fresh.pbEstadoAccion);
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        freshUi.setStatusText(texts[i]);
        freshUi.processEvents();
        const QImage alone = OnScreen(&fresh, area);
        EXPECT_EQ(shown, alone) << "the texts before it still show under it";
        if (shown != alone) {
            shown.save(wintest::ScreenshotPath(QStringLiteral("splash-progress-%1.png").arg(i)));
            alone.save(wintest::ScreenshotPath(QStringLiteral("splash-progress-%1-alone.png").arg(i)));
        }
        // Closed before the next round, so that it does not cover the splash when that is grabbed
        // again.
        fresh.close();
    }
    splash.close();
}

TEST_F(Splash, TheSwitchGiWritesThePictureIntoTheCurrentFolder)
{
    for (const char *sw : {"/GI", "-gi"}) {
        const fs::path before = fs::current_path();
        fs::current_path(folders.Dir().path());
        // Removes what the previous round wrote; otherwise the second spelling of the switch could
        // pass on the first one's file.
        fs::remove("Splash.bmp");
        {
            // The switch stands second here and first in the failing case below, so its position
            // must not matter. The inner block ends the argument list together with the splash.
            wintest::CommandLine args({"nosplash", sw});
            TFTouchSplash splash;
            splash.show();
            splash.close();
        }
        // The name is relative, so the file is looked up and loaded before the old folder is
        // restored.
        const bool written = fs::exists("Splash.bmp");
        const QImage picture(QStringLiteral("Splash.bmp"));
        fs::current_path(before);
        EXPECT_TRUE(written) << sw;
        // The size is that of the splash without the about box's button strip. A file that could
        // not be read gives a null image of size 0 x 0 and fails here too.
        EXPECT_EQ(picture.size(), QSize(502, TFTouchSplash::kPictureHeight)) << sw;
    }
    {
        // A picture that cannot be written is reported, and the splash still shows.
        const fs::path before = fs::current_path();
        fs::current_path(folders.Dir().path());
        fs::remove("Splash.bmp");
        // A directory holding the target name makes the write fail whatever the user's permissions
        // are.
        fs::create_directory("Splash.bmp");
        wintest::CommandLine args({"-gi"});
        TFTouchSplash splash;
        splash.show();
        EXPECT_TRUE(splash.isVisible());
        splash.close();
        fs::remove("Splash.bmp");
        fs::current_path(before);
        // The count covers the whole test, so one message also means that the two successful runs
        // above reported nothing.
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.last().flags, 16);
        EXPECT_NE(messages.last().message.find("Splash.bmp"), std::string::npos);
    }
    wintest::CommandLine none({});
    const fs::path before = fs::current_path();
    fs::current_path(folders.Dir().path());
    fs::remove("Splash.bmp");
    TFTouchSplash splash;
    splash.show();
    splash.close();
    EXPECT_FALSE(fs::exists("Splash.bmp"));
    fs::current_path(before);
}

TEST_F(Splash, SecondScreenPlacement)
{
    // The screen rectangles are passed in, so layouts can be tried without a second monitor. No
    // screen or a single one gives no value, and an empty optional compares unequal to a QPoint in
    // the checks below.
    EXPECT_FALSE(TFTouchSplash::SecondScreenOrigin({}).has_value());
    EXPECT_FALSE(TFTouchSplash::SecondScreenOrigin({QRect(0, 0, 1920, 1080)}).has_value());
    EXPECT_EQ(TFTouchSplash::SecondScreenOrigin({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}),
              QPoint(1920, 0));
    EXPECT_EQ(TFTouchSplash::SecondScreenOrigin({QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)}),
              QPoint(0, 1080))
        << "no fallback to the first screen when the second starts at x = 0";

    // One screen here: with -sm the splash stays centred.
    wintest::CommandLine args({"-sm"});
    TFTouchSplash splash;
    splash.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The tolerance covers integer rounding: in an area 1921 wide, a 502 wide window placed at 709
    // has its center() at 959, while the area's is 960.
    EXPECT_NEAR(splash.frameGeometry().center().x(), screen.center().x(), 1) << "centred";
    EXPECT_NEAR(splash.frameGeometry().center().y(), screen.center().y(), 1) << "centred";
    splash.close();
}

TEST_F(Splash, TheSupportLinkOpensOnlyWhenReleasedOnIt)
{
    TFTouchSplash splash;
    splash.SupportAddress = "https://soporte.test";
    std::vector<std::string> opened;
    // Records the address instead of starting a browser, and reports success to the caller.
    splash.OpenUrl = [&](const std::string &u) {
        opened.push_back(u);
        return true;
    };
    QLabel *link = splash.LabelWWW;
    Click(link, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Released 5 pixels beyond the right edge: the press is abandoned as on a button, nothing
    // opens and the colour goes back to blue.
    Click(link, QEvent::MouseButtonRelease, {link->width() + 5, 3});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

    Click(link, QEvent::MouseButtonPress, {3, 3});
    // The top left pixel belongs to the link, so a release exactly on its edge still opens the
    // address, once.
    Click(link, QEvent::MouseButtonRelease, {0, 0});
    EXPECT_EQ(opened, std::vector<std::string>{"https://soporte.test"});
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // Qt stacks override cursors; a null pointer means that none is left set after the address was
    // opened.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Splash, TheUpdatesFileIsOpenedInItsOwnFolder)
{
    {
        TFTouchSplash splash;
        // Asserted because the next check dereferences the pointer. The constructor alone has to
        // open the file, as no other method is called.
        ASSERT_NE(splash.FicheroActualizaciones, nullptr);
        EXPECT_EQ(splash.FicheroActualizaciones->fileName(),
                  folders.User() + "/Tolvar Roruverizoz/KXUpdates/KXupdates.ini");
        EXPECT_TRUE(fs::is_directory(folders.User() + "/Tolvar Roruverizoz/KXUpdates"));
        EXPECT_TRUE(messages.empty());
    }
    // A per-user folder that cannot be made: the message, and no file.
    fs::remove_all(folders.User());
    // A plain file takes the folder's name, so no subfolder can be made under it. The temporary
    // stream is closed at the end of the statement, before the splash is built.
    std::ofstream(folders.User()) << "not a folder";
    GetVistaPaths().Reset();
    TFTouchSplash splash;
    EXPECT_EQ(splash.FicheroActualizaciones, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    // rfind with position 0 is a "starts with" test: the fixed heading is checked, and the detail
    // after the blank line is left open.
    EXPECT_EQ(messages.last().message.rfind("Algún problema con el fichero KXupdates.ini:\n\n", 0), 0u)
        << messages.last().message;
    EXPECT_EQ(messages.last().caption, "Actualizaciones Tolvar Software");
    EXPECT_EQ(messages.last().flags, 16);
    EXPECT_TRUE(messages.last().beep);
}

TEST_F(Splash, UpdateNeedsTheRightAndLeavesTheSplashOnTop)
{
    TFTouchSplash splash;
    int value = 0, dialogs = 0;
    // The right is read through a reference to value, so one splash can be tried first with 0,
    // refused, and then with 15, accepted. RunModal stands in for the dialog's loop and looks at
    // the window flags while the check would be running.
    splash.PrepareUpdate = [&](UpdateTriggerContext &ctx) {
        ctx.PermisoActualizar = [&] { return value; };
        ctx.RunModal = [&](TFActualizar &) {
            ++dialogs;
            EXPECT_FALSE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "not on top during the check";
            return 2;
        };
    };
    splash.acActualizar->trigger();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "NO TIENE PERMISOS PARA ACTUALIZAR LA APLICACIÓN!");
    EXPECT_EQ(messages.last().flags, 64);
    EXPECT_EQ(dialogs, 0);

    value = 15;
    splash.acActualizar->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Still the one message from the refusal: the permitted run adds none.
    EXPECT_EQ(messages.messages().size(), 1u);
}

// "Actualizar" in the about box, over the board: the update dialog (on a
// service that refuses at once) closed by its exit button, then the about box
// by its close button, each by a finger. Nothing of them is left modal, and
// the board takes a touch again.
TEST_F(Splash, AnUpdateFromTheAboutBoxLeavesTheBoardTakingTouches)
{
    wintest::ModalWatchdog guard;
    QWidget board;
    board.resize(400, 300);
    int touches = 0;
    // Counts mouse presses as well as touches, because Qt turns a touch that no widget accepts
    // into mouse events. One tap may therefore count more than once, so the final check asks for
    // more than zero. Returning false lets the event go on to the board.
    struct Count : QObject {
        int &n;
        explicit Count(int &c) : n(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::TouchBegin || e->type() == QEvent::MouseButtonPress ||
                e->type() == QEvent::MouseButtonDblClick)
                ++n;
            return false;
        }
    } count(touches);
    board.installEventFilter(&count);
    board.show();
    QPointingDevice *finger = QTest::createTouchDevice();
    // Aims at the top-level window with mapped coordinates, unlike Click, so that Qt finds the
    // control itself and modal blocking takes effect. Each sequence object sends its event when
    // destroyed at the end of its statement, so the press goes out before the release.
    const auto touch = [finger](QWidget *control) {
        QWidget *window = control->window();
        const QPoint at = control->mapTo(window, control->rect().center());
        QTest::touchEvent(window, finger).press(0, at, window);
        QTest::touchEvent(window, finger).release(0, at, window);
    };

    TFTouchSplash splash;
    std::ofstream(folders.Dir().file("veko.ini")) << "[Server]\nURL=https://127.0.0.1:1/datasnap/rest/TVEKO/IsAlive\n";
    TdmVEKOClient client;
    client.SetIniFolder(folders.Dir().path());
    // Becomes null by itself when the dialog is destroyed, which is how the last step below knows
    // it is gone.
    QPointer<TFActualizar> update;
    splash.PrepareUpdate = [&](UpdateTriggerContext &ctx) {
        ctx.PermisoActualizar = [] { return 15; };
        ctx.PrepareDialog = [&](TFActualizar &d) {
            d.ClientFactory = [&client] { return &client; };
            update = &d;
        };
    };
    // The waits are nested to fix the order: about box modal, then update dialog open and idle,
    // then dialog gone and about box modal again. They are registered before exec(), which blocks.
    bool updateClosed = false, closedOtherwise = false;
    // Each touch a delivery of its own: the dialog it opens runs a loop.
    wintest::When([&] { return splash.isVisible() && QApplication::activeModalWidget() == &splash; },
                  [&] {
                      QTimer::singleShot(0, &splash, [&] { touch(splash.btnActualizar); });
                      // Registered without waiting for the touch above, since that touch does not
                      // return until the dialog it opens has closed.
                      wintest::When(
                          [&] { return update && update->isVisible() && !update->Busy(); },
                          [&] {
                              QTimer::singleShot(0, update, [&] {
                                  // Its own way to close by touch (no window manager draws a close box).
                                  if (auto *exit = update->findChild<QWidget *>("botonSalir"))
                                      touch(exit);
                                  else {
                                      // The fallback still closes the dialog, so that exec() can
                                      // return, but the flag makes the test fail afterwards.
                                      closedOtherwise = true;
                                      update->reject();
                                  }
                              });
                              wintest::When([&] { return !update && QApplication::activeModalWidget() == &splash; },
                                            [&] {
                                                updateClosed = !closedOtherwise;
                                                QTimer::singleShot(0, &splash, [&] { touch(splash.btnCerrar); });
                                            });
                          });
                  });
    splash.AcercaDe = true;
    splash.exec();
    EXPECT_TRUE(updateClosed) << "the update dialog did not close by its exit button";
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "on top again";
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "a window is left modal";
    // Were some window still modal, Qt would block this touch and the count would stay at 0. The
    // wait allows for events that arrive late.
    touch(&board);
    EXPECT_TRUE(wintest::WaitFor([&] { return touches > 0; }, 3000)) << "the board took no touch";
}

}  // namespace
