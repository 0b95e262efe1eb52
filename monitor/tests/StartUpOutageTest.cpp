// The kitchen's server going away while a monitor starts (a power cut that
// took the server and the monitors down together): a private Firebird server
// in Classic mode killed at one step of the start, from the system databases
// to the first board, and then, at the first thing the program shows, started
// again (on another port, written into the settings and the CONEXIONBD row: a
// server killed under its connections may wait a minute for its own port).
// The start either reaches the board or, when the question is answered
// "Cancelar", ends quietly; it never shows the engine's words alone in a box,
// never ends on them, and never keeps asking once the server is back.
#include "framework/Abort.h"
#include "framework/MessageHook.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/startup/ProgramEntry.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "touch/BitBtnWithColor.h"
#include "touch/CustomMessageBox.h"

#include "AlertRecorder.h"
#include "CooksFinger.h"
#include "KitchenFixture.h"
#include "KitchenServer.h"
#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where the server is killed.
enum class Step {
    SystemDatabases,   // before the start: nothing answers
    SuiteSystemDB,     // the own system database open, the suite's not yet
    BusinessDB,        // both system databases open, the business database not yet
    Sellers,           // the business database open, the sellers not read
    SignIn,            // the cook pressed a button, the secret not checked yet
    Right,             // the cook signed in, the right to the monitor not read
    MainWindow,        // the data module made, the main window not yet
    FirstBoard,        // the main window made, its first board not read
};

const char *Name(Step s)
{
    switch (s) {
    case Step::SystemDatabases: return "SystemDatabases";
    case Step::SuiteSystemDB: return "SuiteSystemDB";
    case Step::BusinessDB: return "BusinessDB";
    case Step::Sellers: return "Sellers";
    case Step::SignIn: return "SignIn";
    case Step::Right: return "Right";
    case Step::MainWindow: return "MainWindow";
    case Step::FirstBoard: return "FirstBoard";
    }
    return "";
}

// The engine's and the system's own words for a server that went away: a box
// may show them, but only after a sentence of the program's.
bool EngineWordsFirst(const std::string &text)
{
    static const char *const kEngine[] = {
        "error reading data from the connection", "error writing data to the connection",
        "unable to complete network request",     "connection shutdown",
        "connection lost to database",            "invalid database handle",
        "connection lost",                        "no space left on device",
    };
    std::string lower = text.substr(0, 60);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char *e : kEngine)
        if (lower.rfind(e, 0) == 0) return true;
    return false;
}

bool IsQuestion(const framework::MessageRequest &m) { return (m.flags & mb::ButtonMask) == mb::YesNoCancel; }

// Start-up's dialogs, scripted, killing the server at the step under test.
class KillingUi : public ScriptedStartupUi {
public:
    using ScriptedStartupUi::ScriptedStartupUi;
    Step step = Step::SystemDatabases;
    std::function<void()> kill;

    bool runLogin(TMonitorData &d, TUsuario &user, TPlantillaVendedores &sellers, bool pin) override
    {
        if (step == Step::SignIn) Kill();
        const bool in = ScriptedStartupUi::runLogin(d, user, sellers, pin);
        if (step == Step::Right) Kill();
        return in;
    }
    void setBusyCursor(bool busy) override
    {
        ScriptedStartupUi::setBusyCursor(busy);
        // Each step of the data module starts under the busy cursor: which
        // one it is, its connections tell.
        const TMonitorData *d = MonitorData;
        if (!busy || !d) return;
        if ((step == Step::SuiteSystemDB && d->MONSISTEMA.connected() && !d->TPVSISTEMA.connected()) ||
            (step == Step::BusinessDB && d->TPVSISTEMA.connected() && !d->TPVDB.connected()) ||
            (step == Step::Sellers && d->TPVDB.connected() && !d->Sellers))
            Kill();
    }
    void Kill()
    {
        if (kill) kill();
        kill = nullptr;
    }
};

// Whatever start-up shows first after the kill: the server is started again
// then (unless the case keeps it away); questions are answered `answer`.
class Boxes : public testsupport::MessageRecorder {
public:
    std::function<void()> onFirst;
    int answer = mb::IdYes;
    int questions = 0;

    int showMessage(const framework::MessageRequest &request) override
    {
        if (onFirst) {
            auto f = std::move(onFirst);
            onFirst = nullptr;
            f();
        }
        const int r = MessageRecorder::showMessage(request);
        if (!IsQuestion(request)) return r;
        // A start that keeps asking with the server back is trapped: leave it.
        return ++questions > 3 ? mb::IdCancel : answer;
    }
};

class StartUpOutage : public ::testing::TestWithParam<Step> {
protected:
    wintest::ProgramFolders folders;
    Boxes boxes;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    std::unique_ptr<kitchen::KitchenServer> served;
    testsupport::PrivateServer *server = nullptr;
    // Two sign-ins: a round after a lost connection signs in again.
    KillingUi ui{ScriptedStartupUi::Logins{{"carmen", "1111"}, {"carmen", "1111"}}};
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;
    std::vector<std::string> topBoxes;  // what the program's entry would show before it ends
    bool ended = false;                 // the start ended quietly (the silent abort)

    void SetUp() override
    {
        framework::setApplicationTitle("Zeltora Korvane");
        kitchen::OneMonitorAndItsCook(k);
        served = std::make_unique<kitchen::KitchenServer>(k, IniPath());
        server = served->server.get();
        // The settings dialog is confirmed as it is: the test has written the server's new port there.
        ui.ajustes = [](TMonitorData &) { return true; };
        ui.step = GetParam();
    }

    void TearDown() override
    {
        window.reset();
        data.reset();
    }

    void Kill() { server->stop(true); }
    void StartAgain()
    {
        if (server->running()) return;
        server->moveToAnotherPort();
        served->FollowPort();
    }
    std::string IniPath() const { return folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini"; }

    // The start as the program's entry runs it, up to the main window shown.
    void Start()
    {
        RunProgram(
            [&] {
                data = std::make_unique<TMonitorData>(ui);
                if (GetParam() == Step::MainWindow) Kill();
                window = MakeMainWindow(*data);
                if (GetParam() == Step::FirstBoard) Kill();
                window->setWindowState(Qt::WindowNoState);
                window->resize(1280, 800);
                window->show();
            },
            [&](const std::string &m) { topBoxes.push_back(m); });
        ended = !window && topBoxes.empty();
    }

    TLabelComanda *Line(int idLin)
    {
        TListLabelComanda &list = window->Board->Widgets();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->Data.IdLinComanda == idLin && !list.GetItem(i)->Data.Extra) return list.GetItem(i);
        return nullptr;
    }

    int Questions() const
    {
        return static_cast<int>(std::count_if(boxes.messages().begin(), boxes.messages().end(), IsQuestion));
    }

    // The business database's connection gone, at its opening or later in
    // the sign-in round: its question says the connection.
    void ExpectTheConnectionAsked()
    {
        if (GetParam() < Step::BusinessDB || GetParam() > Step::MainWindow) return;
        for (const auto &m : boxes.messages()) {
            if (IsQuestion(m)) {
                EXPECT_EQ(m.message, TMonitorData::kPreguntaNegocio);
            }
        }
    }

    void ExpectSpanishFirst()
    {
        for (const auto &m : boxes.messages()) EXPECT_FALSE(EngineWordsFirst(m.message)) << m.message;
        for (const auto &m : topBoxes) EXPECT_FALSE(EngineWordsFirst(m)) << m;
    }
};

// The server back at the first box: the start goes on to the board, after one
// question at most (the first board has none: its banner says it), and the
// board holds the kitchen's orders.
TEST_P(StartUpOutage, TheServerBackTheStartReachesTheBoard)
{
    if (GetParam() == Step::SystemDatabases) Kill();
    ui.kill = [this] { Kill(); };
    boxes.onFirst = [this] { StartAgain(); };
    boxes.answer = mb::IdYes;  // and see the error: it too is said in Spanish first
    Start();
    ExpectSpanishFirst();
    ASSERT_TRUE(topBoxes.empty()) << "the start ended on: " << topBoxes.front();
    ASSERT_FALSE(ended) << "the start ended after " << Questions() << " questions";
    ASSERT_NE(window, nullptr);
    if (GetParam() == Step::FirstBoard) {
        EXPECT_TRUE(wintest::WaitFor([&] { return window->DatabaseNotice() == TFMainMonitor::kNoConnectionMessage; },
                                     20000))
            << "the first board's read found the server gone and says so";
        StartAgain();
    }
    EXPECT_LE(Questions(), GetParam() == Step::FirstBoard ? 0 : 1);
    ExpectTheConnectionAsked();
    EXPECT_TRUE(wintest::WaitFor([&] { return window->Board && Line(k.Croquetas.IdLin); }, 30000))
        << "the board shows the kitchen's orders";
    EXPECT_TRUE(wintest::WaitFor([&] { return window->DatabaseNotice().empty(); }, 20000));
    EXPECT_EQ(data->CurrentUser->LOGIN, "carmen");
}

// "Cancelar" while the server is still away ends the start without a word
// more: no main window, no engine's words. (Once the first board is up, its
// banner waits for the server: there is no question.)
class StartUpOutageCancel : public StartUpOutage {};

TEST_P(StartUpOutageCancel, CancelWhileTheServerIsAwayEndsTheStart)
{
    if (GetParam() == Step::SystemDatabases) Kill();
    ui.kill = [this] { Kill(); };
    boxes.answer = mb::IdCancel;
    Start();
    ExpectSpanishFirst();
    EXPECT_TRUE(topBoxes.empty()) << "the start ended on: " << topBoxes.front();
    EXPECT_TRUE(ended);
    EXPECT_EQ(Questions(), 1);
    ExpectTheConnectionAsked();
    // A data module in the making is unwound; one made before the window stays its caller's.
    EXPECT_EQ(MonitorData, data.get());
}

// The server's machine off as the monitor starts (a power cut that took the
// kitchen's server down): nothing answers its first connect, not even the
// handshake. The connect gives up at the program's connect timeout and the
// start asks about it, instead of waiting minutes for the system to give up;
// once the server answers again the start reaches the board.
TEST(StartUpSilence, AServerThatAnswersNoHandshakeIsAskedAboutWithinTheConnectTimeout)
{
    wintest::ProgramFolders folders;
    Boxes boxes;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    framework::setApplicationTitle("Zeltora Korvane");
    k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
    k.Exec("INSERT INTO USR (LOGIN, PASS) VALUES ('admin', 'clave')");
    kitchen::KitchenServer served(k, folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini");
    testsupport::TcpRelay relay(served.server->port());
    served.PointAt(relay.port());
    ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"admin", "clave"}}};
    ui.ajustes = [](TMonitorData &) { return true; };
    relay.hold(testsupport::TcpRelay::Silence::Unanswered);
    QElapsedTimer since;
    since.start();
    qint64 askedMs = -1;
    boxes.onFirst = [&] {
        askedMs = since.elapsed();
        relay.resume();
    };
    boxes.answer = mb::IdNo;
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;
    std::vector<std::string> topBoxes;
    RunProgram(
        [&] {
            data = std::make_unique<TMonitorData>(ui);
            window = MakeMainWindow(*data);
        },
        [&](const std::string &m) { topBoxes.push_back(m); });
    ASSERT_GE(askedMs, 0) << "nothing was asked";
    EXPECT_LT(askedMs, 1000 * (TConnectionWatch::kConnectTimeoutSeconds + 5))
        << "the first connect waited for the silent server past the program's connect timeout";
    EXPECT_TRUE(topBoxes.empty()) << topBoxes.front();
    EXPECT_NE(window, nullptr) << "the start did not reach the board once the server answered";
    window.reset();
    data.reset();
}

// The server killed once the business database is open, reached through a
// relay at one address: what the kitchen's screen meets is the program's own
// question, and a server started again answers at that address.
class StartUpOutageAtOneAddress : public ::testing::Test {
protected:
    wintest::ProgramFolders folders;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    std::unique_ptr<kitchen::KitchenServer> served;
    std::unique_ptr<testsupport::TcpRelay> relay;
    KillingUi ui{ScriptedStartupUi::Logins{{"carmen", "1111"}, {"carmen", "1111"}}};
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;
    std::vector<std::string> topBoxes;

    void SetUp() override
    {
        framework::setApplicationTitle("Zeltora Korvane");
        kitchen::OneMonitorAndItsCook(k);
        served = std::make_unique<kitchen::KitchenServer>(k, folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini");
        relay = std::make_unique<testsupport::TcpRelay>(served->server->port());
        served->PointAt(relay->port());
        ui.step = Step::Sellers;
        ui.kill = [this] { served->server->stop(true); };
    }
    void TearDown() override
    {
        window.reset();
        data.reset();
    }
    void StartAgain()
    {
        served->server->moveToAnotherPort();
        relay->passTo(served->server->port());
    }
    void Start()
    {
        RunProgram(
            [&] {
                data = std::make_unique<TMonitorData>(ui);
                window = MakeMainWindow(*data);
            },
            [&](const std::string &m) { topBoxes.push_back(m); });
    }
};

// The program's own message box, recorded.
class ProgramBoxes : public TTouchMessageHook {
public:
    ProgramBoxes() { previous_ = framework::setMessageHook(this); }
    ~ProgramBoxes() override { framework::setMessageHook(previous_); }
    int showMessage(const framework::MessageRequest &request) override
    {
        asked.push_back(request);
        QElapsedTimer up;
        up.start();
        const int r = TTouchMessageHook::showMessage(request);
        answers.push_back(r);
        upMs.push_back(up.elapsed());
        return r;
    }
    std::vector<framework::MessageRequest> asked;
    std::vector<int> answers;
    std::vector<qint64> upMs;  // how long each stayed up

private:
    framework::MessageHook *previous_ = nullptr;
};

// The question about the database that went away stays up while the server
// is away, and goes by itself once it answers again: the start goes on to
// the board without the settings dialog, nobody having touched the box.
TEST_F(StartUpOutageAtOneAddress, TheQuestionGoesOnceTheServerAnswers)
{
    ProgramBoxes boxes;
    wintest::ModalWatchdog guard(60000);
    QElapsedTimer sinceBack;
    bool upWhileAway = false;
    wintest::When([] { return qobject_cast<TFCustomMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
                  [&] {
                      QTimer::singleShot(1500, [&] {
                          upWhileAway = qobject_cast<TFCustomMessageBox *>(QApplication::activeModalWidget()) != nullptr;
                          StartAgain();
                          sinceBack.start();
                          // Should it not go, the person answers "No" much later.
                          QTimer::singleShot(20000, [] {
                              if (auto *box = qobject_cast<TFCustomMessageBox *>(QApplication::activeModalWidget()))
                                  box->FM_NO->click();
                          });
                      });
                  });
    Start();
    ASSERT_TRUE(topBoxes.empty()) << topBoxes.front();
    ASSERT_EQ(boxes.asked.size(), 1u) << "one question";
    EXPECT_EQ(boxes.asked.front().message, TMonitorData::kPreguntaNegocio);
    EXPECT_TRUE(upWhileAway) << "the question went while the server was away";
    ASSERT_TRUE(sinceBack.isValid());
    EXPECT_EQ(boxes.answers.front(), TMonitorData::kRespondio) << "the question was answered by hand";
    std::cout << "the question went " << sinceBack.elapsed() << " ms after the server answered" << std::endl;
    EXPECT_EQ(std::count(ui.eventos.begin(), ui.eventos.end(), "ajustes"), 0) << "the settings opened all the same";
    ASSERT_NE(window, nullptr) << "the start did not reach the board";
    EXPECT_EQ(data->CurrentUser->LOGIN, "carmen");
}

// A server slow to attach (seven seconds an attachment, past the start's
// 5 s bound) to the suite's system database, and by then to the program's
// own, which the start holds already: the question about the suite's goes
// as soon as the attachment the start began there comes, not after one
// more to the database the start holds (another seven seconds at least).
TEST_F(StartUpOutageAtOneAddress, TheQuestionGoesWhenTheDatabaseAskedAboutAttaches)
{
    constexpr auto kAttach = std::chrono::milliseconds(7000);
    testsupport::PrivateServer &server = *served->server;
    testsupport::SlowAttachments suite(server, server.root() + "/KORVANE.SISTEMA.FDB", kAttach);
    std::unique_ptr<testsupport::SlowAttachments> own;
    ui.step = Step::SuiteSystemDB;  // the own system database held, the suite's not yet
    ui.kill = [&] { own = std::make_unique<testsupport::SlowAttachments>(server, server.root() + "/ZELT.SISTEMA.FDB", kAttach); };
    ProgramBoxes boxes;
    wintest::ModalWatchdog guard(90000);
    wintest::When([] { return qobject_cast<TFCustomMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
                  [] {
                      // Should it not go, the person answers "No" much later.
                      QTimer::singleShot(30000, [] {
                          if (auto *box = qobject_cast<TFCustomMessageBox *>(QApplication::activeModalWidget()))
                              box->FM_NO->click();
                      });
                  });
    Start();
    ASSERT_TRUE(topBoxes.empty()) << topBoxes.front();
    ASSERT_NE(own, nullptr) << "the start never held its own system database";
    ASSERT_EQ(boxes.asked.size(), 1u) << "one question";
    EXPECT_NE(boxes.asked.front().message.find("Korvane"), std::string::npos) << boxes.asked.front().message;
    EXPECT_EQ(boxes.answers.front(), TMonitorData::kRespondio) << "the question was answered by hand";
    // Its attachment began with the start's connect, refused at 5 s: it comes
    // about 2 s after the question shows.
    std::cout << "the question was up " << boxes.upMs.front() << " ms" << std::endl;
    EXPECT_LT(boxes.upMs.front(), 4500) << "the question waited for another attachment";
    ASSERT_NE(window, nullptr) << "the start did not reach the board";
    EXPECT_EQ(data->CurrentUser->LOGIN, "carmen");
}

// "No" opens the settings; by then the server answers again: the settings
// read their lists afresh (the databases, the monitors), though the start
// holds no connection to them yet, and "Recargar" reads both again.
TEST_F(StartUpOutageAtOneAddress, TheSettingsAfterAnOutageReadTheirListsAfresh)
{
    Boxes boxes;
    boxes.answer = mb::IdNo;
    boxes.onFirst = [this] { StartAgain(); };
    int opened = 0;
    std::vector<std::pair<int, int>> listed;  // database and monitor items, as opened and after "Recargar"
    ui.ajustes = [&](TMonitorData &d) {
        ++opened;
        TFConfigMonitor dialog(nullptr, TConfigMonitorArgs::From(d));
        auto counts = [&] { return std::make_pair(dialog.lcbBaseDatos->count(), dialog.lcbMonDefecto->count()); };
        // Read aside: done once the aside has answered.
        auto read = [&] { return d.Aside.Idle() && counts().first > 0 && counts().second > 0; };
        wintest::WaitFor(read, 30000);
        listed.push_back(counts());
        dialog.btnReloadBDS->click();
        wintest::WaitFor(read, 30000);
        listed.push_back(counts());
        return true;
    };
    Start();
    ASSERT_TRUE(topBoxes.empty()) << topBoxes.front();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], std::make_pair(1, 1)) << "the databases and the monitors as the settings open";
    EXPECT_EQ(listed[1], std::make_pair(1, 1)) << "both again after Recargar";
    ASSERT_NE(window, nullptr);
}

// The cook at the program's own sign-in window: her name touched, her
// password typed on its keyboard; `beforeEnter` runs before her Enter.
class CookAtTheSignIn : public TMonitorStartupUiQt {
public:
    std::function<void()> beforeEnter;
    int signIns = 0, settings = 0;

    bool runSettingsDialog(TMonitorData &) override
    {
        ++settings;
        return true;
    }
    bool runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers, bool pin) override
    {
        ++signIns;
        wintest::SignInByTouch("carmen", "1111", [this](std::function<void()> enter) {
            if (beforeEnter) std::exchange(beforeEnter, {})();
            enter();
        });
        return TMonitorStartupUiQt::runLogin(data, user, sellers, pin);
    }
};

// A monitor left at its sign-in while the server is started again at the
// same address (stopped, or killed as a power cut does), the cook's password
// typed meanwhile: her Enter signs her in with it, once, the connections
// from before the restart made anew. No question comes, the sign-in is not
// asked again, and the start reaches the board without a banner.
TEST_F(StartUpOutageAtOneAddress, ASignInThroughARestartChecksThePasswordTyped)
{
    struct Case {
        const char *what;
        bool kill;
    };
    const Case cases[] = {{"stopped and started again", false}, {"killed and started again", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Boxes boxes;
        boxes.answer = mb::IdNo;
        CookAtTheSignIn cook;
        bool restarted = false;
        cook.beforeEnter = [&] {
            served->server->stop(c.kill);
            StartAgain();
            restarted = true;
        };
        wintest::ModalWatchdog guard(60000);
        RunProgram(
            [&] {
                data = std::make_unique<TMonitorData>(cook);
                window = MakeMainWindow(*data);
                window->setWindowState(Qt::WindowNoState);
                window->resize(1280, 800);
                window->show();
            },
            [&](const std::string &m) { topBoxes.push_back(m); });
        ASSERT_TRUE(restarted) << "the sign-in was never reached";
        ASSERT_TRUE(topBoxes.empty()) << topBoxes.front();
        EXPECT_EQ(std::count_if(boxes.messages().begin(), boxes.messages().end(), IsQuestion), 0)
            << boxes.messages().front().message;
        EXPECT_TRUE(boxes.messages().empty()) << boxes.messages().front().message;
        EXPECT_EQ(cook.signIns, 1) << "the sign-in came back empty, the password typed lost";
        EXPECT_EQ(cook.settings, 0);
        ASSERT_NE(window, nullptr) << "the start did not reach the board";
        EXPECT_EQ(data->CurrentUser->LOGIN, "carmen");
        // The board as the kitchen stores it, read on connections of after the restart.
        EXPECT_TRUE(wintest::WaitFor(
            [&] {
                TListLabelComanda &list = window->Board->Widgets();
                for (int i = 0; i < list.GetCount(); ++i)
                    if (list.GetItem(i)->Data.IdLinComanda == k.Croquetas.IdLin) return true;
                return false;
            },
            30000))
            << "the board shows the kitchen's orders";
        wintest::Pump(1500);
        EXPECT_EQ(window->DatabaseNotice(), "");
        EXPECT_EQ(window->Connection->Attempts(), 0) << "the window met a connection from before the restart";
        EXPECT_TRUE(data->TPVDB.ping());
        window.reset();
        data.reset();
    }
}

const auto kStepName = [](const ::testing::TestParamInfo<Step> &info) { return std::string(Name(info.param)); };

INSTANTIATE_TEST_SUITE_P(Steps, StartUpOutage,
                         ::testing::Values(Step::SystemDatabases, Step::SuiteSystemDB, Step::BusinessDB,
                                           Step::Sellers, Step::SignIn, Step::Right, Step::MainWindow,
                                           Step::FirstBoard),
                         kStepName);
INSTANTIATE_TEST_SUITE_P(Steps, StartUpOutageCancel,
                         ::testing::Values(Step::SystemDatabases, Step::SuiteSystemDB, Step::BusinessDB,
                                           Step::Sellers, Step::SignIn, Step::Right, Step::MainWindow),
                         kStepName);

}  // namespace
