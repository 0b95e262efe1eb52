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
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/ProgramEntry.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TcpRelay.h"

#include "AlertRecorder.h"
#include "KitchenFixture.h"
#include "KitchenServer.h"
#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
