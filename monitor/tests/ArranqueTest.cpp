/*
 * Checks the monitor's start-up from its arguments to the state it leaves behind. RunProgram
 * receives the work to do and a function that shows a message; the tests pass lambdas that record,
 * so they can see both how far the work got and what was shown. Other tests drive
 * TMonitorStartupUiQt with plain widgets in place of a splash, and look at the resource lists and
 * the window icon. FResources, MonitorData and Qt's override cursor are shared by the whole
 * process, so tests check that they are cleared again.
 */
#include "framework/Abort.h"
#include "monitor/dialogs/FResources.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/startup/ProgramEntry.h"
#include "monitor/startup/ProgramIcon.h"

#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"

#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Arranque, TheSplashIsShownUnlessTheFirstArgumentIsNosplash)
{
    struct Case {
        std::vector<std::string> args;
        bool visible;
    };
    // The word counts only as the whole first argument, in any case: NoSplash hides the splash,
    // while nosplash2, /nosplash or a nosplash in second place leave it visible.
    const Case cases[] = {
        {{}, true},
        {{"nosplash"}, false},
        {{"NoSplash"}, false},
        {{"NOSPLASH", "-sm"}, false},
        {{"-sm", "nosplash"}, true},
        {{"/nosplash"}, true},
        {{"nosplash2"}, true},
    };
    for (const auto &c : cases) {
        std::string texto;
        for (const auto &a : c.args) texto += a + " ";
        EXPECT_EQ(TMonitorStartupUiQt::SplashVisible(c.args), c.visible) << texto;
    }
}

// The entry around start-up: the silent abort leaves without a word; any other
// exception is shown once in the standard box, after the program's sentence
// (alone when it carries no message), and nothing after the failing step runs.
TEST(Arranque, TheEntryShowsAnEscapingErrorOnceAndLeavesQuietlyOnTheSilentAbort)
{
    struct Case {
        const char *name;
        std::function<void()> step;
        std::optional<std::string> shown;  // nothing: no box
        bool goesOn;
    };
    // The thrown 42 does not derive from std::exception, so it has no message to add and the
    // sentence stands alone. The runtime_error gives the sentence, a blank line and its own text.
    const Case cases[] = {
        {"nothing fails", [] {}, std::nullopt, true},
        {"silent abort", [] { Abort(); }, std::nullopt, false},
        {"error", [] { throw std::runtime_error("Error reading data from the connection."); },
         std::string(kArranqueFallido) + "\n\nError reading data from the connection.", false},
        {"not an exception of the library", [] { throw 42; }, std::string(kArranqueFallido), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        bool wentOn = false;
        const int rc = RunProgram(
            [&] {
                c.step();
                // Reached only if the step returns, so the flag tells whether the work continued
                // after it.
                wentOn = true;
            },
            [&](const std::string &m) { shown.push_back(m); });
        // The result is 0 in every case, even after an error was shown, so a caller cannot tell a
        // failed start by it.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(wentOn, c.goesOn);
        if (c.shown) {
            // Comparing the whole list checks the number of boxes as well as the text; the same
            // message shown twice would fail.
            EXPECT_EQ(shown, std::vector<std::string>{*c.shown});
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

// The real start-up ended early on a new machine, inside the data module's
// construction: the settings dialog not confirmed ends it by the silent abort
// (no box at all), an unexpected failure there shows one box; in both cases
// the main window is never made.
TEST(Arranque, AStartUpEndedInTheDataModuleShowsOneBoxOrNoneAndNoWindow)
{
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    struct Case {
        const char *name;
        std::function<bool(TMonitorData &)> settingsDialog;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"settings not confirmed", [](TMonitorData &) { return false; }, {}},
        {"unexpected failure",
         [](TMonitorData &) -> bool { throw std::runtime_error("Fallo inesperado leyendo los ajustes"); },
         {FailureText(kArranqueFallido, "Fallo inesperado leyendo los ajustes")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so that the events recorded by the previous one do not
        // count.
        ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"admin", "clave"}}};
        ui.ajustes = c.settingsDialog;
        std::vector<std::string> shown;
        bool windowMade = false;
        RunProgram(
            [&] {
                // The settings dialog runs inside this constructor. When it ends the start by an
                // exception, the next line is skipped and windowMade stays false.
                TMonitorData data(ui);
                windowMade = true;
            },
            [&](const std::string &m) { shown.push_back(m); });
        EXPECT_EQ(ui.eventos, std::vector<std::string>{"ajustes"}) << "no later step ran";
        EXPECT_FALSE(windowMade);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(messages.empty()) << "no other message: " << messages.last().message;
        // An object whose constructor throws never gets its destructor called, so the global
        // pointer cannot count on ~TMonitorData to be null here.
        EXPECT_EQ(MonitorData, nullptr);
    }
}

// Grey means equal red, green and blue: (90,90,90) passes and (90,91,90) does not. Fully
// transparent pixels are skipped because their colour is never seen, so an image with no visible
// pixel also passes.
bool EsGris(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 0 && (c.red() != c.green() || c.green() != c.blue())) return false;
        }
    return true;
}

TEST(Arranque, TheResourceModuleHoldsEveryListWithGreyedCopies)
{
    // Qt needs its application object before any pixmap or widget is made.
    testsupport::qtApp();
    {
        // The inner block bounds the module's life: FResources points to it while it exists and
        // must be null once it is destroyed.
        TFResources recursos;
        EXPECT_EQ(FResources, &recursos);
        for (const auto *l : {recursos.imlBaseActions22px.get(), recursos.imlBaseActions22px_disabled.get()}) {
            EXPECT_EQ(l->Width, 22);
            EXPECT_GT(l->Count(), 0);
            EXPECT_EQ(l->Get(0).width(), 22);
        }
        EXPECT_EQ(recursos.imlBaseActions32px->Get(0).height(), 32);
        EXPECT_EQ(recursos.iml16px->Get(0).width(), 16);
        // Equal counts let one index pick an image and its greyed copy from the two lists.
        EXPECT_EQ(recursos.imlBaseActions22px_disabled->Count(), recursos.imlBaseActions22px->Count());
        EXPECT_EQ(recursos.imlBaseActions32px_disabled->Count(), recursos.imlBaseActions32px->Count());
        for (int i = 0; i < recursos.imlBaseActions32px_disabled->Count(); ++i)
            EXPECT_TRUE(EsGris(recursos.imlBaseActions32px_disabled->Get(i))) << i;
        EXPECT_EQ(recursos.imlBtnNav32->Count(), 2);
        EXPECT_EQ(recursos.imlBtnNav48->Get(1).width(), 48);
    }
    EXPECT_EQ(FResources, nullptr);
}

TEST(Arranque, StartUpProgressGoesToTheSplashControls)
{
    testsupport::qtApp();
    TMonitorStartupUiQt ui;
    // Without a splash nothing is written anywhere.
    ui.setStatusText("Creando BD sistema ...");
    ui.setActionProgress(1, 3, true);
    ui.stepOpeningProgress();

    QLabel estado;
    QProgressBar apertura, accion;
    apertura.setRange(0, 2);
    apertura.setValue(0);
    // Both start hidden, so the checks below show that the calls themselves bring them into view.
    estado.hide();
    accion.hide();
    ui.SetSplash(&estado, &apertura, &accion);
    ui.setStatusText("Creando BD sistema ... 33 %");
    EXPECT_EQ(estado.text(), "Creando BD sistema ... 33 %");
    EXPECT_FALSE(estado.isHidden());
    ui.setActionProgress(1, 3, true);
    EXPECT_EQ(accion.maximum(), 3);
    EXPECT_EQ(accion.value(), 1);
    EXPECT_FALSE(accion.isHidden());
    // The last argument decides visibility: false hides the bar whatever the numbers are.
    ui.setActionProgress(0, 3, false);
    EXPECT_TRUE(accion.isHidden());
    // One step more than the range 0 to 2 allows; the value must stop at 2 and not wrap or reset.
    for (int i = 0; i < 3; ++i) ui.stepOpeningProgress();
    EXPECT_EQ(apertura.value(), 2);
}

// The icon of the desktop entry is the program's own: every window carries
// it, drawn at the sizes a window manager asks for.
TEST(Arranque, TheProgramsWindowsCarryItsIcon)
{
    testsupport::qtApp();
    SetProgramIcon();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "zeltora");
    QWidget window;
    // The window sets no icon of its own, so Qt hands it the application's, which is what
    // SetProgramIcon has to provide.
    const QIcon icon = window.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        // QIcon may return a smaller pixmap than requested, and the loops below index pixels up to
        // size, so a mismatch has to stop the test here.
        ASSERT_EQ(image.width(), size);
        // The screen's green title bar is drawn, and the corners stay clear.
        bool green = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                // One opaque pixel in this range is enough: (0,170,80) counts, (0,130,80) is too
                // dark, and half-transparent edge pixels are left out.
                green |= c.alpha() == 255 && c.green() > 140 && c.red() < 30 && c.blue() < 110;
            }
        EXPECT_TRUE(green);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(Arranque, TheBusyCursorIsRestoredEvenWhenLeftSet)
{
    testsupport::qtApp();
    {
        TMonitorStartupUiQt ui;
        ui.setBusyCursor(true);
        ui.setBusyCursor(true);
        ui.setBusyCursor(false);
        // Calls nest: after two sets and one release the cursor is still busy, and only the second
        // release restores it.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        ui.setBusyCursor(false);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ui.setBusyCursor(false);  // one too many: nothing to restore
        // Left set on purpose, so that the end of the block has to restore the cursor through the
        // destructor.
        ui.setBusyCursor(true);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
