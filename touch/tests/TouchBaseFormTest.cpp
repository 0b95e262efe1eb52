/*
 * Covers the settings and window behaviour shared by the touch dialogs. The layout storage keeps
 * values in one XML file in the program folder, with the parts of a path as nested elements,
 * defaults for what cannot be read, and damaged files set aside on the next write. The base dialog
 * builds on it: it takes its show state and the shared keyboard toggle from there and writes its
 * entry when it closes. The last tests cover which windows are raised or take the input, and where
 * a second monitor starts.
 */
#include "touch/AppXMLFileStorage.h"
#include "touch/BitBtnWithColor.h"
#include "touch/BoundedXml.h"
#include "touch/GPanel.h"
#include "touch/TouchBaseForm.h"
#include "touch/TouchScreen.h"
#include "touch/WindowFront.h"

#include "TouchTestEnv.h"
#include "testsupport/XmlPastBounds.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using touchtest::later;

std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

class LayoutFile : public ::testing::Test {
protected:
    // Must be declared before file: DefaultFileName gives a path inside the program folder that
    // this object sets up, and members are built in order.
    touchtest::ProgramFolders folders;
    std::string file = TAppXMLFileStorage::DefaultFileName();
};

TEST_F(LayoutFile, LivesInTheProgramFolderAndNestsPathsUnderTheRoot) {
    EXPECT_EQ(file, folders.programFolder() + "ZELT_settings.xml");
    TAppXMLFileStorage s;
    s.WriteInteger("FTouchLogin\\ShowCmd", 3);
    s.WriteBoolean("TouchKB\\Enabled", false);
    // The file is read while s is still in use, so each write must reach the disk at once and not
    // wait for the storage to be destroyed.
    const std::string text = readFile(file);
    EXPECT_NE(text.find("<CONF_VISUAL>"), std::string::npos);
    EXPECT_NE(text.find("<FTouchLogin>"), std::string::npos);
    EXPECT_NE(text.find("<ShowCmd>3</ShowCmd>"), std::string::npos);
    EXPECT_NE(text.find("<Enabled>FALSE</Enabled>"), std::string::npos);
    // Another storage on the same file sees the values at once.
    TAppXMLFileStorage other;
    EXPECT_EQ(other.ReadInteger("FTouchLogin\\ShowCmd", 0), 3);
    EXPECT_FALSE(other.ReadBoolean("TouchKB\\Enabled", true));
    EXPECT_EQ(other.ReadInteger("FTouchLogin\\Missing", 7), 7);
}

TEST_F(LayoutFile, BooleansReadFromEveryAcceptedSpelling) {
    TAppXMLFileStorage s;
    // Accepted spellings are given the opposite default, so a pass means the text itself was read.
    // A text outside them leaves the default standing, as "maybe" does with true.
    struct Case {
        const char *text;
        bool def, expected;
    } cases[] = {{"TRUE", false, true}, {"yes", false, true}, {"Y", false, true}, {"FALSE", true, false},
                 {"No", true, false},  {"n", true, false},    {"1", false, false}, {"maybe", true, true}};
    for (const Case &c : cases) {
        s.WriteString("B\\V", c.text);
        EXPECT_EQ(s.ReadBoolean("B\\V", c.def), c.expected) << c.text;
    }
}

TEST_F(LayoutFile, NamesAreMadeValidAndSubtreesDeleted) {
    // A character not allowed in an element name becomes an underscore, and a leading digit is
    // replaced, not kept behind one. Reads and writes convert alike, so callers keep using the
    // name they wrote with.
    EXPECT_EQ(TAppXMLFileStorage::ElementName("Form 1"), "Form_1");
    EXPECT_EQ(TAppXMLFileStorage::ElementName("1abc"), "_abc");
    TAppXMLFileStorage s;
    s.WriteString("Form 1\\Value", "x");
    EXPECT_EQ(s.ReadString("Form 1\\Value"), "x");
    s.WriteInteger("Other\\A", 1);
    s.DeleteSubTree("Form 1");
    EXPECT_FALSE(s.ValueExists("Form 1\\Value"));
    EXPECT_EQ(s.ReadInteger("Other\\A", 0), 1);
}

TEST_F(LayoutFile, DeletingASubtreeRemovesEverySectionOfThatName) {
    QDir().mkpath(QString::fromStdString(folders.programFolder()));
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // F appears twice, around G. If just the first were deleted, the value 3 in the second
        // would still make F\A exist.
        f.write("<CONF_VISUAL><F><A>1</A></F><G><A>2</A></G><F><A>3</A></F></CONF_VISUAL>");
    }
    TAppXMLFileStorage s;
    s.DeleteSubTree("F");
    EXPECT_FALSE(s.ValueExists("F\\A"));
    EXPECT_EQ(s.ReadInteger("G\\A", 0), 2);
}

TEST_F(LayoutFile, DamagedFileReadsAsDefaultsAndIsKeptAsideOnWrite) {
    QDir().mkpath(QString::fromStdString(folders.programFolder()));
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<CONF_VISUAL><A>1</A>");  // cut short
    }
    TAppXMLFileStorage s;
    EXPECT_EQ(s.ReadInteger("A", 5), 5);
    // The write has to cope with a file that cannot be parsed: the old bytes go to .bad and a
    // fresh document takes the new value.
    s.WriteInteger("A", 2);
    EXPECT_EQ(s.ReadInteger("A", 5), 2);
    EXPECT_EQ(readFile(file + ".bad"), "<CONF_VISUAL><A>1</A>");
}

TEST_F(LayoutFile, FilesPastTheBoundsAreDamagedKeptAsideAndStartEmpty) {
    QDir().mkpath(QString::fromStdString(folders.programFolder()));
    for (const auto &[name, text] : testsupport::xmlPastBounds("CONF_VISUAL", "<F><ShowCmd>1</ShowCmd></F>", kXmlMaxDepth,
                                                               kXmlMaxBytes)) {
        SCOPED_TRACE(name);
        // Removed so the copy checked below comes from this round and not from the one before.
        QFile::remove(QString::fromStdString(file + ".bad"));
        {
            QFile f(QString::fromStdString(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.data(), static_cast<qint64>(text.size()));
        }
        TAppXMLFileStorage s;
        EXPECT_EQ(s.ReadInteger("F\\ShowCmd", 5), 5);
        EXPECT_FALSE(s.PathExists("a"));
        s.WriteInteger("FTouchLogin\\ShowCmd", 3);
        EXPECT_EQ(s.ReadInteger("FTouchLogin\\ShowCmd", 0), 3);
        EXPECT_EQ(s.ReadInteger("F\\ShowCmd", 5), 5) << "started empty";
        QFile bad(QString::fromStdString(file + ".bad"));
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE because these texts can be very large, and EXPECT_EQ would
        // print both on a mismatch.
        EXPECT_TRUE(bad.readAll().toStdString() == text) << "the damaged file is kept aside whole";
    }
}

TEST_F(LayoutFile, TheDeepestPathStillReadsBackAndDeeperOnesAreRefused) {
    std::string deepest = "P";
    // Gives kXmlMaxDepth - 1 parts; the root element is the remaining level. With a limit of 4 the
    // path would be P\P\P, and one more \P would make five levels, which is refused with the
    // stored value left as it was.
    for (int i = 2; i < kXmlMaxDepth; ++i)
        deepest += "\\P";
    TAppXMLFileStorage s;
    s.WriteString(deepest, "hondo");
    EXPECT_EQ(s.ReadString(deepest), "hondo");
    EXPECT_THROW(s.WriteString(deepest + "\\P", "x"), std::invalid_argument);
    EXPECT_EQ(s.ReadString(deepest), "hondo");
}

class TouchBaseForm : public ::testing::Test {
protected:
    touchtest::ProgramFolders folders;
    std::string file = TAppXMLFileStorage::DefaultFileName();
};

TEST_F(TouchBaseForm, WithoutALayoutFileTheKeyboardToggleIsDownAndClosingCreatesTheEntry) {
    ASSERT_FALSE(QFile::exists(QString::fromStdString(file)));
    QWidget owner;
    // A small owner away from the centre, so centring on it would give another position than
    // centring on the screen.
    owner.setGeometry(10, 10, 200, 100);
    TFTouchBaseForm form(&owner, "FTestDialog");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form.pos(), QPoint((screen.width() - 498) / 2, (screen.height() - 253) / 2)) << "the screen centre, not the owner's";
    EXPECT_EQ(form.size(), QSize(498, 253));
    EXPECT_TRUE(form.spTouchKB->isChecked());
    EXPECT_FALSE(form.AllowMaximize);
    EXPECT_EQ(form.pnTitulo->height(), 22);
    EXPECT_EQ(form.pnPie->height(), 48);
    EXPECT_EQ(form.pnTitulo->Color_1(), QColor(8, 158, 95));
    EXPECT_EQ(form.pnMain->Color_1(), QColor(Qt::white));
    EXPECT_EQ(form.botonSalir->FaceColor(), QColor(176, 0, 0));
    EXPECT_EQ(form.botonSalir->geometry(), QRect(form.pnPie->width() - 47, 3, 40, 40));

    touchtest::ModalWatchdog guard;
    later([&] { form.botonSalir->click(); });
    EXPECT_EQ(form.exec(), 2);
    TAppXMLFileStorage s;
    // The defaults 0 and -1 differ from the expected 1 and 0, so both values must really have been
    // written on closing.
    EXPECT_EQ(s.ReadInteger("FTestDialog\\ShowCmd", 0), 1);
    EXPECT_EQ(s.ReadInteger("FTestDialog\\FormVersion", -1), 0);
}

TEST_F(TouchBaseForm, KeyboardToggleIsSharedByEveryDialog) {
    {
        // The toggle starts down, so one click releases it. This dialog is gone before the next is
        // made, and the state is found in the file under a path of its own, outside either
        // dialog's section.
        TFTouchBaseForm form(nullptr, "FOne");
        form.spTouchKB->click();
        EXPECT_FALSE(form.spTouchKB->isChecked());
    }
    TFTouchBaseForm other(nullptr, "FTwo");
    EXPECT_FALSE(other.spTouchKB->isChecked());
    EXPECT_FALSE(TAppXMLFileStorage().ReadBoolean("TouchKB\\Enabled", true));
}

TEST_F(TouchBaseForm, RestoringTheWindowConfigurationForgetsItUntilTheDialogIsMadeAgain) {
    TAppXMLFileStorage s;
    s.WriteInteger("FTestDialog\\FormVersion", 0);
    s.WriteInteger("FTestDialog\\ShowCmd", 1);
    s.WriteInteger("FKeep\\ShowCmd", 1);
    {
        TFTouchBaseForm form(nullptr, "FTestDialog");
        EXPECT_EQ(form.acEraseFSSections->text(), QStringLiteral("Restaurar configuración de ventana"));
        EXPECT_TRUE(form.acEraseFSSections->isEnabled());
        // Forgetting deletes the dialog's own section and leaves FKeep alone. It also has to stop
        // the write that closing normally does, or the entry would come back at once. The disabled
        // action goes with that state, which ends with this dialog object.
        form.acEraseFSSections->trigger();
        EXPECT_FALSE(s.PathExists("FTestDialog\\ShowCmd"));
        EXPECT_FALSE(form.acEraseFSSections->isEnabled());
        touchtest::ModalWatchdog guard;
        later([&] { form.botonSalir->click(); });
        form.exec();
        EXPECT_FALSE(s.PathExists("FTestDialog\\ShowCmd"));
        EXPECT_FALSE(s.PathExists("FTestDialog\\FormVersion"));
    }
    EXPECT_TRUE(s.PathExists("FKeep\\ShowCmd"));
    TFTouchBaseForm again(nullptr, "FTestDialog");
    EXPECT_TRUE(again.acEraseFSSections->isEnabled());
}

TEST_F(TouchBaseForm, StoredShowStateIsAppliedOnlyFromTheSameOrNewerLayoutVersion) {
    // A dialog whose layout is at version 1. State stored under version 0 belongs to an older
    // layout and is ignored; state stored under 1 is applied, so ShowCmd 3 maximises FNew but not
    // FOld.
    struct Versioned : TFTouchBaseForm {
        using TFTouchBaseForm::TFTouchBaseForm;
        int FormVersion() const override { return 1; }
    };
    TAppXMLFileStorage s;
    s.WriteInteger("FOld\\FormVersion", 0);
    s.WriteInteger("FOld\\ShowCmd", 3);
    s.WriteInteger("FNew\\FormVersion", 1);
    s.WriteInteger("FNew\\ShowCmd", 3);
    Versioned oldState(nullptr, "FOld");
    oldState.show();
    EXPECT_FALSE(oldState.windowState() & Qt::WindowMaximized);
    Versioned newState(nullptr, "FNew");
    newState.show();
    EXPECT_TRUE(newState.windowState() & Qt::WindowMaximized);
    newState.hide();
    oldState.hide();
}

TEST(TouchBaseFormShowCmd, StoredValuesMapToWindowStates) {
    // Several stored numbers share a state, and unknown ones such as 42 fall back to normal. The
    // way back gives one number per state, so a stored 7 is read as minimised and would be saved
    // as 2.
    struct Case {
        int cmd;
        Qt::WindowStates state;
    } cases[] = {{1, Qt::WindowNoState}, {5, Qt::WindowNoState},     {9, Qt::WindowNoState},     {2, Qt::WindowMinimized},
                 {6, Qt::WindowMinimized}, {7, Qt::WindowMinimized}, {3, Qt::WindowMaximized}, {0, Qt::WindowNoState},
                 {42, Qt::WindowNoState}};
    for (const Case &c : cases)
        EXPECT_EQ(TFTouchBaseForm::ShowCmdToState(c.cmd), c.state) << c.cmd;
    EXPECT_EQ(TFTouchBaseForm::StateToShowCmd(Qt::WindowMaximized), 3);
    EXPECT_EQ(TFTouchBaseForm::StateToShowCmd(Qt::WindowMinimized), 2);
    EXPECT_EQ(TFTouchBaseForm::StateToShowCmd(Qt::WindowNoState), 1);
}

TEST_F(TouchBaseForm, DoubleClickOnTheTitleMaximisesOnlyWhenAllowed) {
    TFTouchBaseForm login(nullptr, "FTouchLogin");
    login.AllowMaximize = true;
    login.show();
    QTest::mouseDClick(login.lbTitulo, Qt::LeftButton);
    EXPECT_TRUE(login.windowState() & Qt::WindowMaximized);
    QTest::mouseDClick(login.lbTitulo, Qt::LeftButton);
    EXPECT_FALSE(login.windowState() & Qt::WindowMaximized);
    login.hide();

    TFTouchBaseForm other(nullptr, "FOther");
    other.show();
    QTest::mouseDClick(other.lbTitulo, Qt::LeftButton);
    EXPECT_FALSE(other.windowState() & Qt::WindowMaximized);
    other.hide();
}

TEST_F(TouchBaseForm, EscapeDoesNotCloseAndTheCloseBoxCancels) {
    TFTouchBaseForm form(nullptr, "FTestDialog");
    touchtest::ModalWatchdog guard;
    // The key is sent while exec is running, since the dialog must be open for the visibility
    // check to mean anything. A plain QDialog would close on Escape; here close ends exec, with
    // the same 2 as the exit button.
    later([&] {
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        form.close();
    });
    EXPECT_EQ(form.exec(), 2);
}

// Which windows come to the front as they are shown, and which of those take
// the input (the program's screens run on X servers without a window manager
// too: monitor/tests/screen runs every dialog there).
TEST(WindowFront, DialogsAndPopUpsComeToTheFrontTheMainWindowDoesNot) {
    // This test has no fixture, and Qt needs the application object before the first widget is
    // made.
    testsupport::qtApp();
    QWidget board(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QWidget child(&board);
    // front and input are separate because a window may be raised and still leave the focus alone;
    // in this table no window takes the input without coming to the front.
    struct Case {
        const char *name;
        Qt::WindowFlags flags;
        bool withoutActivating;
        bool front, input;
    } cases[] = {
        {"a dialog", Qt::Dialog | Qt::FramelessWindowHint, false, true, true},
        {"a dialog that stays on top", Qt::Dialog | Qt::WindowStaysOnTopHint, false, true, true},
        {"a tool window", Qt::Tool, false, true, true},
        {"a splash", Qt::SplashScreen, false, true, true},
        {"a pop-up: it grabs the input itself", Qt::Popup, false, true, false},
        {"a dialog shown without activating", Qt::Dialog, true, true, false},
        {"a dialog that takes no focus", Qt::Dialog | Qt::WindowDoesNotAcceptFocus, false, true, false},
        {"a main window", Qt::Window, false, false, false},
        {"a tooltip", Qt::ToolTip, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each window has board as its parent, so the flags and the attribute decide the outcome.
        // child has the same parent but no window flag, so neither question applies to it.
        QWidget window(&board, c.flags);
        window.setAttribute(Qt::WA_ShowWithoutActivating, c.withoutActivating);
        EXPECT_EQ(touch::ComesToTheFront(&window), c.front);
        EXPECT_EQ(touch::TakesTheInput(&window), c.input);
    }
    EXPECT_FALSE(touch::ComesToTheFront(&board));
    EXPECT_FALSE(touch::ComesToTheFront(&child)) << "not a window";
    EXPECT_FALSE(touch::TakesTheInput(&child));
}

TEST(SecondMonitor, ChosenScreenCorner) {
    // One screen gives no value instead of a point, because (0, 0) is a real answer in the stacked
    // case below.
    EXPECT_FALSE(touch::SecondMonitorOrigin({QRect(0, 0, 1920, 1080)}).has_value());
    EXPECT_EQ(touch::SecondMonitorOrigin({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), QPoint(1920, 0));
    // Stacked vertically: the second starts at x = 0, so the first is taken.
    EXPECT_EQ(touch::SecondMonitorOrigin({QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)}), QPoint(0, 0));
}

}  // namespace
