/*
 * Runs the update dialog and its yes/no question against the local HTTPS service of
 * UpdateServiceFixture. A test sets the routes and the answer to the question, runs a check, and
 * then looks at the status rows, the ini file, the server's hit counts and the installer path. The
 * service, client, ini file and installed version belong to the fixture and are lent to each
 * dialog, so several dialogs in one test see the same state. The last tests cover the speed text
 * and the question dialog without a service.
 */
#include "UpdateServiceFixture.h"

#include "framework/FormatSettings.h"
#include "framework/IniFile.h"
#include "framework/VistaPaths.h"
#include "testsupport/QtTestApp.h"
#include "update/Actualizacion.h"
#include "update/FActualizar.h"
#include "update/FYesNoDialog.h"
#include "update/UpdateNetwork.h"
#include "update/VekoClient.h"
#include "update/Version.h"
#include "touch/BitBtnWithColor.h"
#include "touch/tests/TouchTestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class UpdateDialog : public UpdateServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it starts the server whose address serveProgram() writes to
        // veko.ini.
        UpdateServiceFixture::SetUp();
        serveProgram();
        ini = std::make_unique<framework::IniFile>(dir.path().toStdString() + "/KXupdates.ini");
    }

    std::unique_ptr<TFActualizar> dialog()
    {
        // The dialog writes the downloaded file's path into installer and keeps using ini and
        // installed, so it must not outlive the fixture.
        auto d = std::make_unique<TFActualizar>(nullptr, ini.get(), installer, "ZELT", &installed);
        d->ClientFactory = [this] { return &client; };
        // Replaces the modal question, which would otherwise wait for a person. The answer is read
        // when the question comes up, so a test may still set it after creating the dialog.
        d->AskHook = [this](TActualizacion &, const std::string &question, const std::string &) {
            questions.push_back(question);
            return answer;
        };
        return d;
    }

    static std::vector<std::string> texts(const TFActualizar &d)
    {
        std::vector<std::string> out;
        for (const auto &row : d.StatusRows()) out.push_back(row.text);
        return out;
    }

    std::unique_ptr<framework::IniFile> ini;
    std::string installer;
    TVersion installed{2, 1, 2, 2};
    // 7 is no and 6 is yes, the results the question dialog itself gives for Escape and Return.
    int answer = 7;
    std::vector<std::string> questions;
};

TEST_F(UpdateDialog, NothingToUpdate)
{
    server->route("/datasnap/rest/TVEKO/GetActualizaciones/ZELT", {200, result("")});
    auto d = dialog();
    d->RunCheck();
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"Comprobando conexión a Internet ...",
                                                   "Conectando con el servicio web V.E.K.O. Cloud ...",
                                                   "Buscando actualizaciones disponibles para Zeltora ...",
                                                   "No hay actualizaciones disponibles"}));
    // A check that finds nothing still counts as finished, so its time is recorded.
    EXPECT_FALSE(ini->readString("ZELT", "Lastcheck").empty());
    EXPECT_FALSE(d->Busy());
    // The installed version outlives the check and does not own its Programa, so no pointer may be
    // left in it.
    EXPECT_EQ(installed.Programa, nullptr);
}

TEST_F(UpdateDialog, UpToDate)
{
    offer("2,minor=1,release=2,build=2");
    auto d = dialog();
    d->RunCheck();
    const auto rows = d->StatusRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].text, "La aplicación está al día:");
    EXPECT_EQ(rows[4].text, "No hay actualizaciones más recientes");
    // The detail row under a heading carries neither an image nor a time.
    EXPECT_EQ(rows[4].image, -1);
    EXPECT_EQ(rows[4].time, "");
    EXPECT_TRUE(questions.empty());

    // For a person to look at.
    d->show();
    // Saving a picture does not create its folder, so the folder has to exist first.
    QDir().mkpath("screenshots");
    EXPECT_TRUE(d->grab().save("screenshots/update-dialog.png"));
}

TEST_F(UpdateDialog, DeclinedNewerVersionClosesWithoutDownload)
{
    offer("2,minor=1,release=3,build=0");
    answer = 7;
    auto d = dialog();
    d->RunCheck();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
              "Última versión disponible: Zeltora 2.1.3.0\n\n¿Desea descargar la actualización?");
    const auto rows = d->StatusRows();
    EXPECT_EQ(rows[3].text, "Última versión disponible:");
    EXPECT_EQ(rows[3].image, 4);
    EXPECT_EQ(rows[4].text, "Zeltora 2.1.3.0");
    // RunCheck() is called without exec() here, so the wish to close shows in CloseRequested() and
    // the result code.
    EXPECT_TRUE(d->CloseRequested());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(server->hits("/files/Zeltora_Setup.exe"), 0);
    EXPECT_TRUE(installer.empty());
}

TEST_F(UpdateDialog, AcceptedDownloadIsLoggedAndHandedBack)
{
    offer("2,minor=1,release=3,build=0");
    server->route("/files/Zeltora_Setup.exe", {200, QByteArray(200000, 'i')});
    answer = 6;
    auto d = dialog();
    d->RunCheck();
    ASSERT_FALSE(installer.empty());
    EXPECT_TRUE(std::filesystem::exists(installer));
    // The saved file's name gets the version added before its extension.
    EXPECT_NE(installer.find("Zeltora_Setup 2.1.3.0.exe"), std::string::npos);
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/InsertLOG/*"), 1);
    // The log line has to be the last request, so it comes after the download. The server keeps
    // paths percent-decoded, which is why the plain address can be searched for in it.
    EXPECT_NE(server->lastPath().toStdString().find("sendUpdate::" + server->url("/files/Zeltora_Setup.exe").toStdString()),
              std::string::npos);
    EXPECT_TRUE(d->CloseRequested());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const auto rows = d->StatusRows();
    EXPECT_EQ(rows.back().text, "Descarga completa");
    EXPECT_EQ(d->SpeedLabel(), nullptr) << "the progress row is gone after the download";
}

TEST_F(UpdateDialog, UnreachableServiceEndsTheCheck)
{
    // A 500 from the probe ends the check after the second row, before the program or its updates
    // are asked for, and leaves Lastcheck unwritten so that the next start tries again.
    server->route("/datasnap/rest/TVEKO/IsAlive", {500, "down"});
    auto d = dialog();
    d->RunCheck();
    EXPECT_EQ(texts(*d), (std::vector<std::string>{"Comprobando conexión a Internet ...",
                                                   "¡No se puede conectar con el servicio de actualizaciones V.E.K.O.!"}));
    EXPECT_EQ(d->StatusRows().back().image, 1);
    EXPECT_EQ(ini->readString("ZELT", "Lastcheck"), "");
    EXPECT_FALSE(d->QuietCheck());
}

// A program reply that cannot be read is no finished check: Lastcheck stays
// unwritten, so the next start checks again.
TEST_F(UpdateDialog, AMalformedProgramReplyLeavesLastcheckUnwritten)
{
    server->route("/datasnap/rest/TVEKO/GetDatosAPP/ZELT", {200, result("codigo=tres,nombre=Zeltora")});
    offer("3,minor=0,release=0,build=0");
    auto d = dialog();
    d->RunCheck();
    // RunCheck() turns the conversion error into a status row, whereas QuietCheck() lets the
    // exception reach its caller.
    EXPECT_EQ(d->StatusRows().back().text, "'tres' is not a valid integer value");
    EXPECT_EQ(d->StatusRows().back().image, 1);
    EXPECT_EQ(ini->readString("ZELT", "Lastcheck"), "");
    EXPECT_THROW(dialog()->QuietCheck(), std::invalid_argument);
    EXPECT_EQ(ini->readString("ZELT", "Lastcheck"), "");
    // A second IniFile reads the stored file, so this also covers what was written to disk and not
    // just the object in memory.
    EXPECT_EQ(framework::IniFile(ini->fileName()).readString("ZELT", "Lastcheck"), "");
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(installed.Programa, nullptr);
}

// The probe and the handshake wait in event loops; an activation of the
// dialog meanwhile starts no second check. Through the dialog's real modal
// run: showing it starts the check, the declined question closes it.
TEST_F(UpdateDialog, AnActivationDuringTheCheckStartsNoSecondOne)
{
    touchtest::ModalWatchdog guard;
    offer("2,minor=1,release=3,build=0");
    // The probe is answered after 800 ms. The other window takes the focus at 200 ms and the
    // dialog gets it back at 400 ms, so both changes are meant to fall within the wait.
    server->route("/datasnap/rest/TVEKO/IsAlive", {200, "ok", 0, false, 800});
    auto d = dialog();
    QWidget other;
    int activations = 0;
    QTimer::singleShot(200, &other, [&] {
        other.show();
        other.activateWindow();
    });
    QTimer::singleShot(400, d.get(), [&] {
        d->activateWindow();
        // Waiting here runs a nested event loop, in which the pending check can go on. The bool
        // adds 1 if the dialog really became active; without that the hit counts below would prove
        // nothing.
        activations += QTest::qWaitForWindowActive(d.get());
    });
    answer = 7;
    EXPECT_EQ(d->exec(), QDialog::Rejected);
    EXPECT_EQ(activations, 1) << "the dialog was activated during the probe";
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/IsAlive"), 1);
    EXPECT_EQ(server->hits("/datasnap/rest/TVEKO/GetDatosAPP/ZELT"), 1);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(d->Busy());
    EXPECT_EQ(texts(*d).front(), "Comprobando conexión a Internet ...");
}

// Its footer's exit button closes it by touch where no window manager draws a
// close box, as the caption button does: not while a check runs (the service
// answering its probe late), and at once after it.
TEST_F(UpdateDialog, TheExitButtonClosesItButNotDuringACheck)
{
    touchtest::ModalWatchdog guard;
    // With no update offered there is no question to close the dialog, so exec() returns only once
    // the exit button works.
    server->route("/datasnap/rest/TVEKO/GetActualizaciones/ZELT", {200, result("")});
    server->route("/datasnap/rest/TVEKO/IsAlive", {200, "ok", 0, false, 800});
    auto d = dialog();
    ASSERT_NE(d->botonSalir, nullptr);
    EXPECT_TRUE(d->isAncestorOf(d->botonSalir));
    bool refused = false, checkEnded = false;
    QTimer::singleShot(300, d.get(), [&] {
        EXPECT_TRUE(d->Busy()) << "the check was to be under way";
        QTest::mouseClick(d->botonSalir, Qt::LeftButton);
        // Still visible after a click at 300 ms, with the probe unanswered until 800 ms, means the
        // click was refused.
        refused = d->isVisible();
    });
    QTimer after;
    QObject::connect(&after, &QTimer::timeout, [&] {
        // After the check: the rows say it ended.
        if (!refused || d->Busy() || d->StatusRows().size() != 4) return;
        after.stop();
        checkEnded = true;
        QTest::mouseClick(d->botonSalir, Qt::LeftButton);
    });
    after.start(50);
    d->exec();
    EXPECT_TRUE(refused) << "closed during the check";
    EXPECT_TRUE(checkEnded);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->botonSalir->size(), QSize(40, 40));
}

TEST_F(UpdateDialog, QuietCheckAsksOnlyForANewerVersion)
{
    offer("2,minor=1,release=2,build=2");
    EXPECT_FALSE(dialog()->QuietCheck());
    EXPECT_TRUE(questions.empty());
    // Replaces the earlier route, so the next dialog sees 3.0.0.0. A yes makes QuietCheck() return
    // true, but it downloads nothing itself.
    offer("3,minor=0,release=0,build=0");
    answer = 6;
    EXPECT_TRUE(dialog()->QuietCheck());
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(server->hits("/files/Zeltora_Setup.exe"), 0);
}

TEST_F(UpdateDialog, DueRule)
{
    // A fixed time keeps the limit exact: 60 days back is 14 October and not yet due, 61 days back
    // is 13 October and due. That limit counts only with the flag at "0"; a missing or unreadable
    // date is due as well.
    const db::DateTime now = db::DateTime::fromParts(2026, 12, 13, 12, 0, 0);
    struct Case {
        const char *flag;  // nullptr: absent
        std::string lastcheck;
        bool due;
    } cases[] = {
        {nullptr, "", true},
        {"1", "", true},
        {"0", DateToStr(now.addDays(-60)) + " 12:00:00", false},
        {"0", DateToStr(now.addDays(-61)) + " 12:00:00", true},
        {"0", "not a date", true},
        {"0", "", true},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that a flag or date from the one before cannot decide the
        // next.
        ini->clear();
        if (c.flag) ini->writeString("General", "ZELT", c.flag);
        if (!c.lastcheck.empty()) ini->writeString("ZELT", "Lastcheck", c.lastcheck);
        EXPECT_EQ(TFActualizar::CheckDue(*ini, "ZELT", now), c.due) << (c.flag ? c.flag : "-") << " " << c.lastcheck;
    }
}

TEST_F(UpdateDialog, CheckBoxWritesTheStartFlag)
{
    // The flag says no, but the old date makes a check due, so creating the dialog ticks the box
    // and stores "1". Each value is read through a new IniFile to see what reached the disk.
    ini->writeString("General", "ZELT", "0");
    ini->writeString("ZELT", "Lastcheck", "01/01/2020 10:00:00");
    auto d = dialog();
    EXPECT_TRUE(d->CheckOnStart()->isChecked()) << "a long-ago check is due";
    EXPECT_EQ(framework::IniFile(ini->fileName()).readString("General", "ZELT"), "1");
    d->CheckOnStart()->setChecked(false);
    EXPECT_EQ(framework::IniFile(ini->fileName()).readString("General", "ZELT"), "0");
}

TEST(UpdateDialogSpeed, Labels)
{
    // The arguments are bytes and seconds, and the unit follows the rate: 4096 bytes in 2 seconds
    // are 2048 per second, or 2,00 KB/s, while 1023 stays in bytes. Zero seconds give an empty
    // text, as there is no rate to divide out.
    EXPECT_EQ(TFActualizar::SpeedText(1024, 1), "1,00  KB/s");
    EXPECT_EQ(TFActualizar::SpeedText(1023, 1), "1023,00  bytes/s");
    EXPECT_EQ(TFActualizar::SpeedText(3 * 1048576 + 10, 1), "3,00  MB/s");
    EXPECT_EQ(TFActualizar::SpeedText(4096, 2), "2,00  KB/s");
    EXPECT_EQ(TFActualizar::SpeedText(5000, 0), "");
}

TEST(YesNoDialog, ResultsAndNotes)
{
    // There is no fixture here to create the application object, which has to exist before any
    // widget.
    testsupport::qtApp();
    TActualizacion upd;
    upd.UrlInstruccionesInstalacion = "";
    struct Case {
        std::function<void(TFYesNoDialog &)> act;
        int expected;
    } cases[] = {
        {[](TFYesNoDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, 6},
        {[](TFYesNoDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 7},
        {[](TFYesNoDialog &d) { d.CancelBtn()->click(); }, 7},
        {[](TFYesNoDialog &d) { d.reject(); }, 0},
    };
    for (const auto &c : cases) {
        TFYesNoDialog d;
        // Execute() blocks in its own event loop, so the action is queued beforehand and runs once
        // that loop starts.
        QTimer::singleShot(0, &d, [&] { c.act(d); });
        EXPECT_EQ(d.Execute(upd, "¿Desea descargar la actualización?", "Actualizaciones"), c.expected);
        // The dialog is closed by now, so isVisible() would be false for any child; isVisibleTo()
        // tells whether the link itself was hidden.
        EXPECT_FALSE(d.URLDocumento()->isVisibleTo(&d));
        EXPECT_FALSE(d.Novedades()->isVisibleTo(&d));
        EXPECT_EQ(d.Mensaje()->text(), QString::fromUtf8("¿Desea descargar la actualización?"));
    }
    TFYesNoDialog shown;
    // Prepare() fills the dialog without running it modally, so it can be shown and captured
    // without an answer.
    shown.Prepare(upd, "Se ha encontrado una nueva versión de la aplicación disponible para instalar.", "Actualizaciones");
    shown.show();
    QDir().mkpath("screenshots");
    EXPECT_TRUE(shown.grab().save("screenshots/update-question.png"));
}

TEST(YesNoDialog, OnlyWebAddressesAreOpened)
{
    // Only http and https addresses pass. Other schemes, a bare path and plain text such as "0"
    // are refused, so they are not handed on to be opened.
    EXPECT_TRUE(TFYesNoDialog::IsWebAddress("https://www.tolvar.es/notas.html"));
    EXPECT_TRUE(TFYesNoDialog::IsWebAddress("http://h/n"));
    EXPECT_FALSE(TFYesNoDialog::IsWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(TFYesNoDialog::IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(TFYesNoDialog::IsWebAddress("/usr/bin/xterm"));
    EXPECT_FALSE(TFYesNoDialog::IsWebAddress("0"));
}

}  // namespace
