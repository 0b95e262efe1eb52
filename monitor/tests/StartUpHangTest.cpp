// A server that stops answering while the monitor starts: nothing answers
// its first connect, not even the handshake (its machine off), or it hangs
// once the start has connected (its kernel takes the connections, its
// process answers nothing), before the sellers are read or while the cook's
// password is checked. The start's waits never hold the window: its events
// go on meanwhile (a timer of the window keeps ticking: the splash repaints
// and can be closed), and the start asks its question about the database
// within a bound of its own, not once the server pleases; with the server
// answering again it reaches the signed-in cook.
//
// The start runs with the program's own sign-in window, a cook's finger on
// it (the password typed on its keyboard), in front of a relay that goes
// silent as the row says (testsupport/TcpRelay.h).
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/startup/ProgramEntry.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TcpRelay.h"

#include "AlertRecorder.h"
#include "CooksFinger.h"
#include "KitchenFixture.h"
#include "KitchenServer.h"
#include "WindowTestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Silence = testsupport::TcpRelay::Silence;

// Where the server stops answering.
enum class Moment {
    FirstConnect,  // before the start: nothing answers the handshake
    Sellers,       // the databases open, the sellers not read yet
    Password,      // the cook's password typed, its check under way
};

struct Row {
    const char *name;
    Moment moment;
    Silence how;
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

// The window's events: its thread's beats (wintest::Heartbeat) while the
// server was silent, and whether a window of the program's was on the screen.
class Ticks {
public:
    Ticks()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            // A window of the program's on the screen (the sign-in, a box, a dialog).
            bool shown = false;
            for (QWidget *w : QApplication::topLevelWidgets()) shown = shown || w->isVisible();
            if (!watchingScreen_ || shown) {
                blankSince_ = now;
            } else {
                blank_ = std::max(blank_, now - blankSince_);
            }
        });
        clock_.start();
        timer_.start(20);
    }
    // Watching from now on, or up to now.
    void Watch(bool on) { heart_.Watch(on); }
    qint64 Longest() const { return heart_.Longest(); }
    // The screen watched from now on, or no more.
    void WatchScreen(bool on)
    {
        watchingScreen_ = on;
        blankSince_ = clock_.elapsed();
    }
    qint64 LongestBlank() const { return blank_; }

private:
    wintest::Heartbeat heart_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool watchingScreen_ = false;
    qint64 blankSince_ = 0, blank_ = 0;
};

// The program's start-up windows, the settings dialog confirmed as it is
// (the test has written the settings); the sign-in is the real window, where
// a cook touches their name and types their password on its keyboard.
class CookAtTheScreen : public TMonitorStartupUiQt {
public:
    std::function<void()> beforeSellers, beforePasswordCheck;
    int signIns = 0;

    bool runSettingsDialog(TMonitorData &) override { return true; }
    bool runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers, bool pin) override
    {
        ++signIns;
        wintest::SignInByTouch("carmen", "1111", [this](std::function<void()> enter) {
            if (beforePasswordCheck) std::exchange(beforePasswordCheck, {})();
            enter();
        });
        return TMonitorStartupUiQt::runLogin(data, user, sellers, pin);
    }
    void setBusyCursor(bool busy) override
    {
        TMonitorStartupUiQt::setBusyCursor(busy);
        // The sellers are read under the busy cursor, once the business
        // database is open.
        const TMonitorData *d = MonitorData;
        if (busy && d && d->TPVDB.connected() && !d->Sellers && beforeSellers) std::exchange(beforeSellers, {})();
    }
};

// The first question about the database: when it came, and the server's
// way back opened then.
class Boxes : public testsupport::MessageRecorder {
public:
    std::function<void()> atTheQuestion;

    int showMessage(const framework::MessageRequest &request) override
    {
        const int r = MessageRecorder::showMessage(request);
        if ((request.flags & mb::ButtonMask) != mb::YesNoCancel) return r;
        if (atTheQuestion) std::exchange(atTheQuestion, {})();
        ++questions;
        return questions > 3 ? mb::IdCancel : mb::IdNo;
    }
    std::atomic<int> questions{0};
};

class StartUpHang : public ::testing::TestWithParam<Row> {
protected:
    wintest::ProgramFolders folders;
    Boxes boxes;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    std::unique_ptr<kitchen::KitchenServer> served;
    std::unique_ptr<testsupport::TcpRelay> relay;

    void SetUp() override
    {
        framework::setApplicationTitle("Zeltora Korvane");
        kitchen::OneMonitorAndItsCook(k);
        served = std::make_unique<kitchen::KitchenServer>(k, folders.Common() +
                                                                 "/Tolvar Roruverizoz/Zeltora/Zeltora.ini");
        relay = std::make_unique<testsupport::TcpRelay>(served->server->port());
        served->PointAt(relay->port());
    }
};

// The bound of the start's own answer to a silent server: the connect
// timeout for a first connect nothing answers; else one answer deadline
// (after a check's interval: a quick call is not asked about), the call
// given up on the connection that hangs and those of its server with it, so
// that nothing waits a second deadline before the question. With room for
// a loaded machine.
constexpr qint64 kSlackMs = 1500;
qint64 AnswerBoundMs(Moment m)
{
    if (m == Moment::FirstConnect) return 1000 * TConnectionWatch::kConnectTimeoutSeconds + kSlackMs;
    return TAside::kCheckInterval.count() + TConnectionWatch::kAnswerDeadline.count() + kSlackMs;
}
// What the window may go without its events: never long enough for a
// person to see it stand still.
constexpr qint64 kLongestPauseMs = 250;
// What the screen may go without a window of the program's on it once the
// cook's password is checked (the sign-in, then the question's box): none
// that a touch would fall through.
constexpr qint64 kLongestBlankMs = 250;

TEST_P(StartUpHang, TheWindowGoesOnAndTheStartAsksWithinItsBound)
{
    const Row &row = GetParam();
    wintest::ModalWatchdog guard(120000);
    Ticks ticks;
    QElapsedTimer silentFor;
    qint64 askedAfter = -1;
    // The server answers again at the question (the window's events are
    // watched up to it); should no question come, long after the bound, so
    // that the start can end.
    testsupport::ResumeOnce resumer(*relay, std::chrono::milliseconds(3 * AnswerBoundMs(row.moment)));
    const auto resume = [&resumer] { resumer.resume(); };
    const auto fallSilent = [&] {
        relay->hold(row.how);
        silentFor.start();
        ticks.Watch(true);
    };
    boxes.atTheQuestion = [&] {
        ticks.Watch(false);
        ticks.WatchScreen(false);
        askedAfter = silentFor.isValid() ? silentFor.elapsed() : -1;
        resume();
    };

    CookAtTheScreen ui;
    if (row.moment == Moment::FirstConnect) fallSilent();
    if (row.moment == Moment::Sellers) ui.beforeSellers = fallSilent;
    if (row.moment == Moment::Password)
        ui.beforePasswordCheck = [&] {
            fallSilent();
            ticks.WatchScreen(true);
        };

    std::unique_ptr<TMonitorData> data;
    std::vector<std::string> topBoxes;
    RunProgram([&] { data = std::make_unique<TMonitorData>(ui); },
               [&](const std::string &message) { topBoxes.push_back(message); });
    resume();

    std::cout << "asked " << askedAfter << " ms after the server fell silent; the window's events paused "
              << ticks.Longest() << " ms at most; no window on the screen for " << ticks.LongestBlank()
              << " ms at most" << std::endl;
    ASSERT_TRUE(silentFor.isValid()) << "the server never fell silent";
    ASSERT_GE(askedAfter, 0) << "nothing was asked";
    EXPECT_LT(askedAfter, AnswerBoundMs(row.moment)) << "the question waited for the server";
    EXPECT_LT(ticks.Longest(), kLongestPauseMs) << "the window's events stopped that long";
    EXPECT_LT(ticks.LongestBlank(), kLongestBlankMs) << "the sign-in went, and nothing answered a touch";
    EXPECT_TRUE(topBoxes.empty()) << topBoxes.front();
    ASSERT_NE(data, nullptr) << "the start did not reach the signed-in cook once the server answered";
    EXPECT_EQ(data->CurrentUser->LOGIN, "carmen");
    EXPECT_EQ(boxes.questions, 1);
    for (const auto &message : boxes.messages()) {
        if ((message.flags & mb::ButtonMask) == mb::YesNoCancel && row.moment != Moment::FirstConnect) {
            EXPECT_EQ(message.message, TMonitorData::kPreguntaNegocio) << "the connection is what went away";
        }
    }
    data.reset();
}

INSTANTIATE_TEST_SUITE_P(Moments, StartUpHang,
                         ::testing::Values(Row{"NothingAnswersTheFirstConnect", Moment::FirstConnect,
                                               Silence::Unanswered},
                                           Row{"HungBeforeTheSellers", Moment::Sellers, Silence::Hung},
                                           Row{"HungDuringThePasswordCheck", Moment::Password, Silence::Hung}),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

}  // namespace
