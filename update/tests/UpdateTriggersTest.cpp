/*
 * Runs the two update triggers, acActualizarExecute and CheckUpdates, against a test server and a
 * context whose hooks are lambdas of the fixture. The hooks stand in for the right, the opener,
 * the ending of the program and the dialog, and they record what happened in opened, asked and
 * terminated. Control passes from a trigger to the dialog's check, then to the question, the
 * download, the opener and the end of the program, which callers see as EAbort. The tests stop
 * that chain at different points and look at what had been done by then.
 */
#include "UpdateServiceFixture.h"

#include "framework/Abort.h"
#include "framework/FormatSettings.h"
#include "framework/IniFile.h"
#include "framework/Usuario.h"
#include "framework/VistaPaths.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "update/AppVersionInfo.h"
#include "update/FActualizar.h"
#include "update/FYesNoDialog.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateTriggers.h"
#include "update/VekoClient.h"
#include "update/Version.h"
#include "touch/tests/TouchTestEnv.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

class UpdateTriggers : public UpdateServiceFixture {
protected:
    // The fixture's own SetUp goes first, since the routes and the ini file below build on its
    // server and folder.
    void SetUp() override
    {
        UpdateServiceFixture::SetUp();
        serveProgram();
        // The offered version reaches the tests as part of the saved file's name, "Zeltora_Setup
        // 9.0.0.0.exe".
        offer("9,minor=0,release=0,build=0");
        server->route("/files/Zeltora_Setup.exe", {200, QByteArray(1000, 'x')});
        ini = std::make_unique<framework::IniFile>(dir.path().toStdString() + "/KXupdates.ini");

        ctx.Settings = ini.get();
        // Captures this and reads the member at the call, so a test can change right after SetUp
        // and still be heard.
        ctx.PermisoActualizar = [this] { return right; };
        // Returning true tells CheckUpdates that the installer was started, and the program is
        // then ended.
        ctx.OpenFile = [this](const std::string &path) {
            opened.push_back(path);
            return true;
        };
        // Counts the request instead of quitting, so the test process lives on to check it.
        ctx.Terminate = [this] { ++terminated; };
        ctx.PrepareDialog = [this](TFActualizar &d) {
            d.ClientFactory = [this] { return &client; };
            // Answers in place of the yes/no dialog, which would otherwise wait for a click.
            d.AskHook = [this](TActualizacion &, const std::string &, const std::string &) {
                ++asked;
                return answer;
            };
        };
        // The modal run is the dialog's own check, without an event loop.
        ctx.RunModal = [](TFActualizar &d) {
            d.RunCheck();
            return d.result();
        };
    }
    // Declared before ctx, which holds a plain pointer to it, and so destroyed after ctx.
    std::unique_ptr<framework::IniFile> ini;
    UpdateTriggerContext ctx;
    // A mask of bits: 15 is 8 + 4 + 2 + 1. Leaving out 4 alone, which gives 11, is enough to be
    // refused.
    int right = 15;
    int answer = 6;
    int asked = 0;
    int terminated = 0;
    std::vector<std::string> opened;
};

TEST_F(UpdateTriggers, ActionWithoutTheRightOnlyTellsSo)
{
    testsupport::MessageRecorder messages;
    // Gives 11, the default 15 without the bit 4, so the refusal can be due to that bit alone.
    right = 8 | 2 | 1;
    acActualizarExecute(ctx, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "NO TIENE PERMISOS PARA ACTUALIZAR LA APLICACIÓN!");
    EXPECT_EQ(messages.last().caption, framework::applicationTitle());
    EXPECT_EQ(messages.last().flags, 64);
    // No probe was sent, so the right is looked at before the service is contacted.
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 0);
}

// A right that cannot be read is said in Spanish first, the failure's own
// words after it; nothing is asked of the service.
TEST_F(UpdateTriggers, ARightThatCannotBeReadIsSaidInSpanishFirst)
{
    testsupport::MessageRecorder messages;
    ctx.PermisoActualizar = []() -> int { throw std::runtime_error("Error reading data from the connection."); };
    acActualizarExecute(ctx, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string &shown = messages.last().message;
    // rfind with position 0 can match at the start only, so this checks that the message begins
    // with the Spanish text.
    EXPECT_EQ(shown.rfind("No se ha podido comprobar el permiso para actualizar.", 0), 0u) << shown;
    EXPECT_NE(shown.find("\n\nError reading data from the connection."), std::string::npos) << shown;
    EXPECT_EQ(messages.last().flags, 16);
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 0);
}

// The program told to end while the right is read: nothing is said, nothing asked.
TEST_F(UpdateTriggers, AnEndWhileTheRightIsReadSaysNothing)
{
    testsupport::MessageRecorder messages;
    ctx.PermisoActualizar = []() -> int { throw EAbort{}; };
    acActualizarExecute(ctx, nullptr);
    // The streamed last() is evaluated only if the check fails, so it is not called on an empty
    // recorder.
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 0);
}

// EAbort unwinds the caller after Terminate has been asked for; a caller that swallowed it would
// carry on in a program that is ending.
TEST_F(UpdateTriggers, DownloadOpensTheInstallerOnceAndEndsTheProgram)
{
    EXPECT_THROW(CheckUpdates(ctx, false), EAbort);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("Zeltora_Setup 9.0.0.0.exe"), std::string::npos);
    EXPECT_EQ(terminated, 1);
}

// A kitchen screen may have no desktop opener: when nothing was started the
// program carries on and says where the installer is.
TEST_F(UpdateTriggers, AFailingOpenerLeavesTheProgramRunning)
{
    testsupport::MessageRecorder messages;
    ctx.OpenFile = [this](const std::string &path) {
        opened.push_back(path);
        return false;
    };
    // The recorders are cleared for each pass, but terminated is not: it has to stay 0 through
    // both.
    for (bool silent : {false, true}) {
        opened.clear();
        messages.clear();
        EXPECT_NO_THROW(CheckUpdates(ctx, silent)) << silent;
        ASSERT_EQ(opened.size(), 1u) << silent;
        EXPECT_EQ(terminated, 0) << silent;
        EXPECT_TRUE(std::filesystem::is_regular_file(opened[0]));
        ASSERT_EQ(messages.messages().size(), 1u) << silent;
        EXPECT_EQ(messages.last().message, std::string(kInstaladorNoAbierto) + opened[0]);
        EXPECT_EQ(messages.last().flags, 48);
    }
}

// The path as the program runs it: the dialog shown modally, its check started
// by the showing, the confirmation dialog answered, the installer downloaded,
// logged and handed to the opener, and the program ended.
TEST_F(UpdateTriggers, TheRealModalPathDownloadsOpensAndEnds)
{
    touchtest::ModalWatchdog guard;
    // With no RunModal hook the trigger shows the dialog itself, in a nested event loop.
    ctx.RunModal = nullptr;
    // Replaces the hook from SetUp and leaves out AskHook, so the real question dialog comes up.
    ctx.PrepareDialog = [this](TFActualizar &d) { d.ClientFactory = [this] { return &client; }; };
    QTimer answerer;
    // CheckUpdates blocks while the dialogs are open, so the click has to come from a timer
    // running in their event loop. Ticks that find another modal widget, such as the update dialog
    // itself, do nothing.
    QObject::connect(&answerer, &QTimer::timeout, [this] {
        if (auto *question = qobject_cast<TFYesNoDialog *>(QApplication::activeModalWidget())) {
            ++asked;
            question->OKBtn()->click();
        }
    });
    answerer.start(20);
    EXPECT_THROW(CheckUpdates(ctx, false), EAbort);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("Zeltora_Setup 9.0.0.0.exe"), std::string::npos);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/GetDatosAPP/ZELT"), 1);
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/InsertLOG/*"), 1);
    // EAbort passed through the modal code, and no dialog may be left open behind it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A failed probe at a silent start is swallowed: no message, no question, and Lastcheck stays
// empty because no check was completed.
TEST_F(UpdateTriggers, SilentStartWithUnreachableServiceContinues)
{
    testsupport::MessageRecorder messages;
    server->route("/datasnap/rest/TVEKO/IsAlive", {500, "down"});
    EXPECT_NO_THROW(CheckUpdates(ctx, true));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ini->readString("ZELT", "Lastcheck"), "");
    // Read through a new IniFile, so the value must have reached the disk and not just the memory
    // of ini.
    EXPECT_EQ(framework::IniFile(ini->fileName()).readString("General", "ZELT"), "1");
}

// Here the question comes before the right is checked: asked is 1, yet nothing is downloaded. The
// refusal comes as EPermisos, not as the message box of acActualizarExecute.
TEST_F(UpdateTriggers, SilentStartWithoutTheRightRaisesAndDownloadsNothing)
{
    right = 8;
    try {
        CheckUpdates(ctx, true);
        FAIL() << "no permission error";
    } catch (const EPermisos &e) {
        EXPECT_STREQ(e.what(), "NO TIENE PERMISOS PARA ACTUALIZAR LA APLICACIÓN!");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(server->hits("/files/Zeltora_Setup.exe"), 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(UpdateTriggers, SilentStartThatIsNotDueDoesNothing)
{
    ini->writeString("General", "ZELT", "0");
    // Midnight of the current day: a check made at any hour today is enough to make this start not
    // due.
    ini->writeString("ZELT", "Lastcheck", DateToStr(db::DateTime::now()) + " 00:00:00");
    EXPECT_NO_THROW(CheckUpdates(ctx, true));
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 0);
}

// One question covers both the check and the download; a second one would make asked 2.
TEST_F(UpdateTriggers, SilentStartAgreedDownloadsWithoutAskingAgain)
{
    EXPECT_THROW(CheckUpdates(ctx, true), EAbort);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
