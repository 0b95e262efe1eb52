// The kitchen through an outage of its database server: a private Firebird
// server in Classic mode (one process per connection, as a kitchen's server
// and the demo's run) stopped and started again, started on another port
// while the settings and the CONEXIONBD row are changed to it, and its
// listener killed while one connection's process goes on serving. Each ends
// with a tap that is either stored or said not to be, never lost in silence.
// How long the board took to come back is printed, not asserted.
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/MessageHook.h"
#include "monitor/board/BoardReader.h"
#include "monitor/board/PanelMonitorData.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/dialogs/FTouchSplash.h"
#include "framework/Usuario.h"
#include "update/FActualizar.h"
#include "monitor/dialogs/TouchLogin.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/ConnectionWatch.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/window/FMainMonitor.h"
#include "monitor/window/ReadyDishPrinter.h"
#include "reports/ReportEngine.h"
#include "testsupport/AnswerAgain.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/ServerFaults.h"
#include "testsupport/TcpRelay.h"
#include "update/UpdateTriggers.h"

#include "AlertRecorder.h"
#include "BoardScreen.h"
#include "CooksFinger.h"
#include "KitchenFixture.h"
#include "KitchenServer.h"
#include "ScriptedStartupUi.h"
#include "WindowTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What the window's thread may go without a beat: never long enough for a
// person to see it stand still.
constexpr qint64 kLongestStandStill = 250;

class ServerOutage : public ::testing::Test {
protected:
    wintest::ProgramFolders folders;
    testsupport::MessageRecorder messages;
    AlertRecorder alerts;
    kitchen::KitchenWorld k;
    std::unique_ptr<kitchen::KitchenServer> served;
    std::string business;
    testsupport::PrivateServer *server = nullptr;
    ScriptedStartupUi ui{ScriptedStartupUi::Logins{{"admin", "clave"}}};
    std::unique_ptr<TMonitorData> data;
    std::unique_ptr<TFMainMonitor> window;
    int lost = 0, back = 0;
    QElapsedTimer sinceBack;

    void SetUp() override
    {
        framework::setApplicationTitle("Zeltora Korvane");
        k.Exec("DELETE FROM ZELTORA WHERE CODMON_='BAR'");
        k.Exec("INSERT INTO USR (LOGIN, PASS) VALUES ('admin', 'clave')");
        // The kitchen's file is the server's from now on.
        served = std::make_unique<kitchen::KitchenServer>(k, IniPath(), SystemHere());
        business = served->business;
        server = served->server.get();
        // Reached where the case says (a relay's port, or the server's own).
        served->PointAt(ClientPort());

        data = std::make_unique<TMonitorData>(ui);
        window = std::make_unique<TFMainMonitor>(*data);
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 800);
        window->show();
        wintest::Pump(100);
        Settle();
        ASSERT_NE(Line(k.Croquetas.IdLin), nullptr);
        TConnectionWatch &watch = *window->Connection;
        const auto onLost = watch.OnLost;
        const auto onBack = watch.OnBack;
        watch.OnLost = [this, onLost] {
            ++lost;
            onLost();
        };
        watch.OnBack = [this, onBack] {
            ++back;
            onBack();
        };
    }

    void TearDown() override
    {
        window.reset();
        data.reset();
    }

    std::string IniPath() const { return folders.Common() + "/Tolvar Roruverizoz/Zeltora/Zeltora.ini"; }
    // The server reached through a relay: it loses the server at a chosen
    // moment, falls silent, and passes on to the server started again.
    std::unique_ptr<testsupport::TcpRelay> relay;
    // The port the settings and the CONEXIONBD row name.
    int ClientPort()
    {
        if (!relay) relay = std::make_unique<testsupport::TcpRelay>(server->port());
        return relay->port();
    }
    // The server answers again where the monitor reaches it. Started on a
    // port of its own: a server stopped under its connections keeps its
    // port a minute, so starting it there again can wait that long.
    void StartAgain()
    {
        server->moveToAnotherPort();
        relay->passTo(server->port());
    }
    // The system databases files of this machine, the business database alone on the server.
    virtual bool SystemHere() const { return false; }

    // The calls aside answered, the board's changes and reads done.
    void Settle()
    {
        ASSERT_TRUE(wintest::WaitFor(
            [&] {
                return data->Aside.Idle() &&
                       (!window->Board || (window->Board->RefreshIdle() && window->Board->ChangesIdle()));
            },
            30000));
    }

    TLabelComanda *Line(int idLin)
    {
        TListLabelComanda &list = window->Board->Widgets();
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->Data.IdLinComanda == idLin && !list.GetItem(i)->Data.Extra) return list.GetItem(i);
        return nullptr;
    }

    // "Listo" on one line, as the cook taps it.
    void Tap(const kitchen::Linea &l)
    {
        TLabelComanda *w = Line(l.IdLin);
        ASSERT_NE(w, nullptr) << l.Concepto << " is not on the board";
        w->SetSelected(true);
        w->Paint();
        window->UpdateActions();
        window->acListo->trigger();
        wintest::Pump(100);
    }

    // The first column of a query, read through the server on a connection of the test's.
    std::string StoredScalar(const std::string &sql)
    {
        auto d = server->connect(business);
        db::Transaction t(*d);
        db::Query q(t);
        q.sql().add(sql);
        q.open();
        const std::string value = q.field(0).asString();
        q.close();
        t.commit();
        return value;
    }
    // ESTADO_PREP of a line.
    std::string Stored(const kitchen::Linea &l)
    {
        return StoredScalar("SELECT ESTADO_PREP FROM LINEACOMANDA WHERE IDENVIO_COMANDA = " + std::to_string(l.IdEnvio) +
                            " AND NUM_LIN_COMANDA = " + std::to_string(l.NumLinComanda) + " AND ESEXTRA = 0");
    }

    int Messages(const std::string &text) const
    {
        return static_cast<int>(std::count_if(messages.messages().begin(), messages.messages().end(),
                                              [&](const auto &m) { return m.message == text; }));
    }
    int NotSavedMessages() const
    {
        int n = 0;
        for (const auto &m : messages.messages())
            if (m.message == TPanelMonitorData::kNotSavedMessage) ++n;
        return n;
    }

    // A tap while the server is away: nothing lost in silence. Either the
    // line is stored (checked once the server answers) or the cook is told.
    void TapWhileAway(const kitchen::Linea &l, bool &reported)
    {
        const int before = NotSavedMessages();
        Tap(l);
        reported = wintest::WaitFor([&] { return NotSavedMessages() > before; }, 5000);
        if (reported) {
            EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
        }
    }
    void ExpectStoredOrReported(const kitchen::Linea &l, bool reported)
    {
        const std::string estado = Stored(l);
        if (reported) {
            EXPECT_EQ(estado, l.Estado) << "said not saved, but stored";
        } else {
            EXPECT_EQ(estado, "2") << "neither stored nor reported";
        }
    }

    // The server listens again: how long until the board is back.
    void ExpectBack(int backs, const char *what)
    {
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(wintest::WaitFor([&] { return back == backs; }, 60000)) << what;
        std::cout << "[ benchmark ] " << what << ": the board was back " << t.elapsed()
                  << " ms after the server listened again (" << window->Connection->Attempts() << " attempts)"
                  << std::endl;
        Settle();
        EXPECT_EQ(window->DatabaseNotice(), "");
    }

    // The server answers again (since `since`): how long until the watch
    // made the connections anew and the board was read after (a read asked
    // after `asked` reads, and ended); -1 when not within a minute.
    // The server answers again (`answer`): the board must come back, and the
    // window be told it is back once.
    void ExpectTheBoardBackAfter(const std::function<void()> &answer, const char *what)
    {
        const int asked = window->Board->ReadsAsked();
        answer();
        QElapsedTimer answering;
        answering.start();
        const qint64 boardMs = FirstBoardAfter(answering, asked, what);
        // Generous: a loaded machine attaches slowly (the goal is the benchmark's).
        EXPECT_GE(boardMs, 0);
        EXPECT_LT(boardMs, 25000) << "the board came back long after the server answered: " << what;
        ExpectBack(1, what);
    }
    // `madeAnewMs` (when given) gets when the watch made the connections anew.
    qint64 FirstBoardAfter(const QElapsedTimer &since, int asked, const char *what, qint64 *madeAnewMs = nullptr)
    {
        const bool madeAnew = wintest::WaitFor([&] { return back == 1; }, 60000);
        const qint64 backMs = since.elapsed();
        if (madeAnewMs) *madeAnewMs = backMs;
        const bool read = madeAnew && wintest::WaitFor(
                                          [&] { return window->Board->ReadsAsked() > asked && window->Board->RefreshIdle(); },
                                          60000);
        std::cout << "[ benchmark ] " << what << ": connections made anew " << backMs << " ms after, the first board "
                  << since.elapsed() << " ms after" << std::endl;
        EXPECT_TRUE(madeAnew && read) << what;
        return madeAnew && read ? since.elapsed() : -1;
    }

    // The window's thread beats every 20 ms from WatchTheWindow on: how long
    // it ever stood still (the machine's load left out, wintest::Heartbeat).
    wintest::Heartbeat heart;
    void WatchTheWindow() { heart.Watch(true); }
    // The server does not answer, the banner shown (`bannerMs` after it fell
    // quiet) and the cook's tap told: the window's thread never stood still.
    void ExpectTheWindowTurned(const char *what, qint64 bannerMs)
    {
        wintest::Pump(500);
        heart.Watch(false);
        std::cout << "[ benchmark ] " << what << ": the banner " << bannerMs << " ms after, the window stood still "
                  << "at most " << heart.Longest() << " ms (" << heart.LongestRaw() << " ms with the machine's load)"
                  << std::endl;
        EXPECT_LT(heart.Longest(), kLongestStandStill) << "the window waited for a server that does not answer: "
                                                       << what;
        EXPECT_EQ(back, 0);
    }
    // The banner says so and the tap made while the server did not answer is
    // told not saved or uncertain (`notSaved`: the not-saved messages before
    // it); `uncertain` says which.
    void ExpectTheTapTold(int notSaved, bool &uncertain)
    {
        EXPECT_EQ(window->DatabaseNotice(), TFMainMonitor::kNoConnectionMessage);
        ASSERT_TRUE(wintest::WaitFor(
            [&] { return NotSavedMessages() > notSaved || Messages(TPanelMonitorData::kUncertainMessage) > 0; },
            20000))
            << "the tap was neither told unsaved nor uncertain";
        uncertain = Messages(TPanelMonitorData::kUncertainMessage) > 0;
    }
    // Once the server answers again: a tap told uncertain is told what is
    // stored; one told not saved is not stored (the croquetas read `was`).
    void ExpectToldAsItStands(bool uncertain, const std::string &was)
    {
        if (uncertain) {
            auto told = [&] {
                int n = 0;
                for (const auto &m : messages.messages())
                    if (m.message.rfind(TPanelMonitorData::kUncertainStored, 0) == 0 ||
                        m.message.rfind(TPanelMonitorData::kUncertainNotStored, 0) == 0)
                        ++n;
                return n;
            };
            ASSERT_TRUE(wintest::WaitFor([&] { return told() == 1; }, 5000))
                << (messages.empty() ? std::string("no message") : messages.last().message);
        } else {
            EXPECT_EQ(Stored(k.Croquetas), was) << "told not saved, but stored";
        }
    }

    // Another station finishes the paella, telling the monitors or not.
    void FinishThePaellaElsewhere(bool withEvent)
    {
        auto d = server->connect(business);
        db::Transaction t(*d);
        db::Statement s(t);
        s.sql().add("UPDATE LINEACOMANDA SET FINALIZADO = 1 WHERE IDLIN_COMANDA = :ID");
        s.param("ID").setInteger(k.Paella.IdLin);
        s.execute();
        if (withEvent) {
            s.close();
            s.sql().clear();
            s.sql().add("EXECUTE BLOCK AS BEGIN POST_EVENT 'COC-#EO#'; END");
            s.execute();
        }
        t.commit();
    }

    // After the return: a tap is stored, and the board hears other stations
    // again (another station finishes the paella).
    void ExpectLive(const kitchen::Linea &tap)
    {
        const int notSaved = NotSavedMessages();
        Tap(tap);
        Settle();
        EXPECT_EQ(Stored(tap), "2");
        EXPECT_EQ(NotSavedMessages(), notSaved);
        FinishThePaellaElsewhere(true);
        ASSERT_TRUE(wintest::WaitFor([&] { return Line(k.Paella.IdLin) == nullptr; }, 20000))
            << "the board's reads and events come from the server again";
    }
};

TEST_F(ServerOutage, StoppedAndStartedAgain)
{
    server->stop();
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    EXPECT_EQ(window->DatabaseNotice(), TFMainMonitor::kNoConnectionMessage);

    bool reported = false;
    TapWhileAway(k.Croquetas, reported);
    EXPECT_TRUE(reported) << "nothing answers: the tap cannot have been stored";
    wintest::Pump(1500);  // a few attempts in vain

    StartAgain();
    ExpectBack(1, "stopped and started");
    ExpectStoredOrReported(k.Croquetas, reported);
    ExpectLive(k.Entrecot);
    EXPECT_EQ(lost, 1);
}

// A tap while the server is away keeps the croquetas chosen. Another station
// had finished the paella just before, its event gone with the server. Once
// the server is back the board shows the paella gone at once, not when the
// cook next touches something, and the croquetas are still chosen: "Listo"
// pressed again stores them.
TEST_F(ServerOutage, TheReturnShowsTheBoardAsItIsAndKeepsTheCooksChoice)
{
    FinishThePaellaElsewhere(false);
    server->stop();
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    bool reported = false;
    TapWhileAway(k.Croquetas, reported);
    ASSERT_TRUE(reported);
    ASSERT_NE(Line(k.Paella.IdLin), nullptr) << "the board as it was";

    StartAgain();
    ExpectBack(1, "stopped and started, a line chosen");
    EXPECT_TRUE(wintest::WaitFor([&] { return Line(k.Paella.IdLin) == nullptr; }, 5000))
        << "the board shows the paella finished";
    ASSERT_NE(Line(k.Croquetas.IdLin), nullptr);
    EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
    EXPECT_EQ(window->Board->SelectedCount(), 1);
    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    EXPECT_EQ(Stored(k.Croquetas), "2");
}

// Another station's event comes as the banner goes, the return's read on its
// way: nothing happened here since that read was asked, so it is shown, and
// one more read follows it for the event. No read asked from the return on
// is thrown away (on a slow link each one costs the cook seconds).
TEST_F(ServerOutage, AnEventAsTheBannerGoesShowsTheReturnsReadThenOneMore)
{
    FinishThePaellaElsewhere(false);
    server->stop();
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    ASSERT_NE(Line(k.Paella.IdLin), nullptr) << "the board as it was";
    int asked = 0, shown = 0;
    TConnectionWatch &watch = *window->Connection;
    watch.OnBack = [&, onBack = watch.OnBack] {
        asked = window->Board->ReadsAsked();
        shown = window->Board->RefreshesShown();
        onBack();
        // The event comes next, the return's read on its way.
        QTimer::singleShot(0, window.get(), [this] { window->BDEventsEventAlert("COC-#EO#"); });
    };

    StartAgain();
    ExpectBack(1, "stopped and started, an event as the banner goes");
    EXPECT_TRUE(wintest::WaitFor([&] { return Line(k.Paella.IdLin) == nullptr; }, 5000))
        << "the board shows the paella finished";
    Settle();
    EXPECT_GE(window->Board->ReadsAsked() - asked, 2) << "the return's read and the event's";
    EXPECT_EQ(window->Board->RefreshesShown() - shown, window->Board->ReadsAsked() - asked)
        << "a read asked since the return was thrown away";
    EXPECT_EQ(lost, 1);
}

// Attachments slow (a second each: a loaded server), then the server program
// gone: once it answers again, the board is read on an attachment made while
// the watch made its own, not on one begun after the watch's return. The
// board comes a read after the return, well before a read and one more
// attachment (each measured here first: a loaded machine is slower at both).
TEST_F(ServerOutage, AfterSlowAttachmentsTheBoardComesAReadAfterTheReturn)
{
    testsupport::SlowAttachments slow(*server, business, std::chrono::milliseconds(1000));
    QElapsedTimer measuring;
    measuring.start();
    server->connect(business);
    const qint64 attachMs = measuring.elapsed();
    qint64 readMs = 0;
    for (int i = 0; i < 2; ++i) {
        const int before = window->Board->ReadsAsked();
        measuring.restart();
        window->RefreshAll();
        ASSERT_TRUE(wintest::WaitFor(
            [&] { return window->Board->ReadsAsked() > before && window->Board->RefreshIdle(); }, 30000));
        readMs = std::max(readMs, measuring.elapsed());
    }

    relay->hold(testsupport::TcpRelay::Silence::Refused);
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    wintest::Pump(500);  // an attempt or two in vain
    const int asked = window->Board->ReadsAsked();
    relay->resume();
    QElapsedTimer answering;
    answering.start();
    qint64 backMs = -1;
    const qint64 boardMs = FirstBoardAfter(answering, asked, "slow attachments, then the program gone", &backMs);
    ASSERT_GE(boardMs, 0);
    EXPECT_LT(boardMs - backMs, readMs + attachMs / 2)
        << "the board came " << boardMs - backMs << " ms after the return: the reader attached after the watch ("
        << attachMs << " ms an attachment, " << readMs << " ms a read)";
    ExpectBack(1, "slow attachments, then the program gone");
    ExpectLive(k.Entrecot);
    EXPECT_EQ(lost, 1);
}

// ---------------------------------------------------------------------------
// The return reads the board whatever the cook has chosen, row by row (what
// the cook did about the croquetas around the stop): before the stop another
// station finished the paella and put the merluza in preparation, its events
// gone with the server. Once the server answers again, the board shows every
// dish as stored, and the croquetas are still chosen: "Listo" then stores
// them, and them alone.

struct ChoiceRow {
    const char *name;
    bool chosenBefore;  // chosen while the server answered
    bool tap;           // "Listo" pressed during the stop (told not saved)
    bool boxUp;         // that box still up when the server answers, "Aceptar" after
    bool refreshAtTheReturn = false;  // "Refrescar" pressed as the banner goes
};

void PrintTo(const ChoiceRow &row, std::ostream *out) { *out << row.name; }

// The program's box about a tap not saved, as the cook meets it once Hold is
// set: modal, up until "Aceptar" (Accept); every message recorded by
// `recorder` as well.
class BoxUpUntilAccepted : public testsupport::HookDePrueba {
public:
    explicit BoxUpUntilAccepted(testsupport::MessageRecorder &recorder) : recorder_(recorder) {}
    int showMessage(const framework::MessageRequest &request) override
    {
        const int answer = recorder_.showMessage(request);
        if (!Hold || request.message != TPanelMonitorData::kNotSavedMessage || box_) return answer;
        QDialog box;
        box.setModal(true);
        box_ = &box;
        box.exec();
        box_ = nullptr;
        return answer;
    }
    std::optional<std::string> inputBox(const framework::InputRequest &request) override
    {
        return recorder_.inputBox(request);
    }
    bool Hold = false;
    bool Up() const { return box_ != nullptr; }
    void Accept()
    {
        if (box_) box_->accept();
    }

private:
    testsupport::MessageRecorder &recorder_;
    QDialog *box_ = nullptr;
};

class ReturnWithAChoice : public ServerOutage, public ::testing::WithParamInterface<ChoiceRow> {
protected:
    // Whether the board shows the dishes stored, each in the state stored
    // (a dish whose extras differ shows none of its own).
    static bool AsStored(const std::map<int, std::string> &shown, const std::map<int, std::string> &stored)
    {
        if (shown.size() != stored.size()) return false;
        for (const auto &[dish, state] : shown) {
            const auto it = stored.find(dish);
            if (it == stored.end() || (!state.empty() && state != it->second)) return false;
        }
        return true;
    }
    // The dishes on the board and the state each shows: what the cook sees.
    std::map<int, std::string> Shown()
    {
        std::map<int, std::string> shown;
        TListLabelComanda &list = window->Board->Widgets();
        for (int i = 0; i < list.GetCount(); ++i) {
            const TLineaComandaData &d = list.GetItem(i)->Data;
            if (!d.Extra) shown[d.IdLinComanda] = d.Estado;
        }
        return shown;
    }
    // The monitor's dishes not finished and their states, as the engine holds them.
    std::map<int, std::string> StoredDishes()
    {
        auto d = server->connect(business);
        db::Transaction t(*d);
        db::Query q(t);
        q.sql().add("SELECT IDLIN_COMANDA, ESTADO_PREP FROM LINEACOMANDA WHERE CODMON_ = 'COC' AND FINALIZADO = 0 "
                    "AND ESEXTRA = 0");
        q.open();
        std::map<int, std::string> stored;
        for (q.first(); !q.eof(); q.next())
            stored[q.field("IDLIN_COMANDA").asInteger()] = q.field("ESTADO_PREP").asString();
        q.close();
        t.commit();
        return stored;
    }
    // Another station's change, its event never sent.
    void ChangeElsewhere(const std::string &sql)
    {
        auto d = server->connect(business);
        db::Transaction t(*d);
        db::Statement s(t);
        s.sql().add(sql);
        s.execute();
        t.commit();
    }
    void Choose(const kitchen::Linea &l)
    {
        TLabelComanda *w = Line(l.IdLin);
        ASSERT_NE(w, nullptr) << l.Concepto << " is not on the board";
        w->SetSelected(true);
        w->Paint();
        window->UpdateActions();
    }
};

TEST_P(ReturnWithAChoice, TheBoardIsReadAndTheChoiceKept)
{
    const ChoiceRow &row = GetParam();
    ASSERT_TRUE(AsStored(Shown(), StoredDishes()))
        << "the board as stored before anything happens: " << ::testing::PrintToString(Shown()) << " against "
        << ::testing::PrintToString(StoredDishes());
    BoxUpUntilAccepted boxes(messages);
    boxes.Hold = row.boxUp;
    if (row.chosenBefore) Choose(k.Croquetas);
    FinishThePaellaElsewhere(false);
    ChangeElsewhere("UPDATE LINEACOMANDA SET ESTADO_PREP = '1' WHERE IDLIN_COMANDA = " + std::to_string(k.Merluza.IdLin));
    const std::map<int, std::string> stored = StoredDishes();
    ASSERT_FALSE(AsStored(Shown(), stored)) << "the other station's changes are not on the board yet";
    ASSERT_NE(Line(k.Merluza.IdLin), nullptr);
    ASSERT_NE(Line(k.Merluza.IdLin)->Data.Estado, "1");

    if (row.refreshAtTheReturn) {
        TConnectionWatch &watch = *window->Connection;
        watch.OnBack = [this, onBack = watch.OnBack] {
            onBack();
            // The cook's touch comes next, the return's read on its way.
            QTimer::singleShot(0, window.get(), [this] { window->acRefrescar->trigger(); });
        };
    }
    server->stop();
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    ASSERT_NE(Line(k.Paella.IdLin), nullptr) << "the board as it was";
    if (!row.chosenBefore) Choose(k.Croquetas);
    bool accepted = false;
    // Should the server never be found back, the box goes all the same.
    QTimer lastResort;
    lastResort.setSingleShot(true);
    QObject::connect(&lastResort, &QTimer::timeout, [&] { boxes.Accept(); });
    if (row.boxUp) {
        lastResort.start(90000);
        // The server answers while the box is up; the cook presses "Aceptar" a while after the banner went.
        wintest::When([&] { return boxes.Up(); }, [&] {
            StartAgain();
            wintest::When([&] { return back == 1 || !boxes.Up(); }, [&] {
                QTimer::singleShot(1000, [&] {
                    accepted = boxes.Up();
                    boxes.Accept();
                });
            });
        });
    }
    if (row.tap) {
        const int notSaved = NotSavedMessages();
        window->acListo->trigger();
        EXPECT_TRUE(wintest::WaitFor([&] { return NotSavedMessages() > notSaved; }, 5000))
            << "the tap was told not saved";
    }
    if (row.boxUp) {
        EXPECT_TRUE(wintest::WaitFor([&] { return !boxes.Up() && accepted; }, 90000))
            << "the box was not up when the server answered";
    }
    if (!row.boxUp) StartAgain();
    ExpectBack(1, row.name);

    EXPECT_TRUE(wintest::WaitFor([&] { return AsStored(Shown(), stored); }, 5000))
        << "the board was not read at the return: " << ::testing::PrintToString(Shown()) << " against "
        << ::testing::PrintToString(stored);
    ASSERT_NE(Line(k.Merluza.IdLin), nullptr);
    EXPECT_EQ(Line(k.Merluza.IdLin)->Data.Estado, "1") << "the merluza as the other station left it";
    ASSERT_NE(Line(k.Croquetas.IdLin), nullptr);
    EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected) << "the cook's choice was lost";
    EXPECT_EQ(window->Board->SelectedCount(), 1);
    EXPECT_EQ(Stored(k.Croquetas), k.Croquetas.Estado) << "nothing stored during the stop";

    // "Listo" now stores the croquetas, and nothing else.
    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    std::map<int, std::string> after = stored;
    after[k.Croquetas.IdLin] = "2";
    EXPECT_EQ(StoredDishes(), after);
    EXPECT_TRUE(wintest::WaitFor([&] { return AsStored(Shown(), after); }, 5000))
        << ::testing::PrintToString(Shown()) << " against " << ::testing::PrintToString(after);
    EXPECT_EQ(window->Board->SelectedCount(), 0);
    EXPECT_EQ(lost, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReturnWithAChoice,
                         ::testing::Values(ChoiceRow{"ChosenBeforeTheStop", true, false, false},
                                           ChoiceRow{"ChosenDuringTheStop", false, false, false},
                                           ChoiceRow{"TappedDuringTheStop", false, true, false},
                                           ChoiceRow{"TappedItsBoxUpAtTheReturn", false, true, true},
                                           ChoiceRow{"RefreshPressedAsTheBannerGoes", false, false, false, true}),
                         [](const ::testing::TestParamInfo<ChoiceRow> &info) { return std::string(info.param.name); });

// A server that comes back on another port, the settings and the suite's
// CONEXIONBD row changed to it meanwhile (as the demo's set-up does): every
// attempt reads where the databases are anew.
TEST_F(ServerOutage, StartedAgainOnAnotherPort)
{
    const int was = server->port();
    server->moveToAnotherPort();
    ASSERT_NE(server->port(), was);
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    bool reported = false;
    TapWhileAway(k.Croquetas, reported);
    wintest::Pump(1500);
    EXPECT_EQ(back, 0) << "nothing answers at the old port";

    served->FollowPort();
    ExpectBack(1, "started on another port");
    EXPECT_EQ(data->TPVDB.connectionString(), server->address(business));
    EXPECT_EQ(data->TPVSISTEMA.connectionString(), server->address(server->root() + "/KORVANE.SISTEMA.FDB"));
    EXPECT_EQ(data->MONSISTEMA.connectionString(), server->address(server->root() + "/ZELT.SISTEMA.FDB"));
    ExpectStoredOrReported(k.Croquetas, reported);
    ExpectLive(k.Entrecot);
}

// The server's listener gone while the process of one connection (the one
// the event alerter and the writes use) goes on answering, the others' gone:
// the board is not live, and says so, until every connection answers again.
// (That process still holds the port: the server can be started again only
// once it is ended too, as a full stop does.)
TEST_F(ServerOutage, TheListenerKilledWhileOneConnectionLives)
{
    long keep = 0;
    data->Reading([&] {
        db::Query q(data->ReadTransaction);
        q.sql().add("SELECT MON$SERVER_PID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        q.open();
        keep = q.field(0).asInteger();
        q.close();
        return 0;
    });
    const std::vector<long> before = server->processes();
    ASSERT_GE(before.size(), 5u) << "the listener and a process per connection (Classic mode)";
    ASSERT_NE(std::find(before.begin(), before.end(), keep), before.end());

    server->killListener();
    for (long pid : server->processes())
        if (pid != keep) ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000))
        << "the board went on as live with its other connections gone";
    EXPECT_EQ(window->DatabaseNotice(), TFMainMonitor::kNoConnectionMessage);

    bool reported = false;
    TapWhileAway(k.Croquetas, reported);
    wintest::Pump(1500);
    EXPECT_EQ(back, 0) << "back while a connection is missing";

    StartAgain();
    ExpectBack(1, "listener killed, one connection alive");
    ExpectStoredOrReported(k.Croquetas, reported);
    ExpectLive(k.Entrecot);
}

// A listener on a free loopback port that rejects every client as a
// server starting again may ("connection rejected by remote interface"):
// it reads the client's first packet and answers the wire protocol's
// op_reject.
class Rejecter {
public:
    Rejecter()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t n = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(listen_, nullptr, nullptr);
                if (c < 0) return;
                char packet[512];
                [[maybe_unused]] const ssize_t got = ::recv(c, packet, sizeof packet, 0);
                const unsigned char reject[4] = {0, 0, 0, 4};
                [[maybe_unused]] const ssize_t sent = ::send(c, reject, sizeof reject, MSG_NOSIGNAL);
                ++rejected;
                ::close(c);
            }
        });
    }
    ~Rejecter()
    {
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        thread_.join();
    }
    int port() const { return port_; }
    std::atomic<int> rejected{0};

private:
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The server killed, and the board read asked then refused by what answers
// at its address (a server starting again rejecting the attachment): an
// outage the banner tells. No box of the board's sends the cook to the
// technical service with the engine's words; once the server answers again
// the board is read again.
TEST_F(ServerOutage, ABoardReadRejectedInAnOutageIsTheBannersToTell)
{
    Rejecter rejecter;
    // The reader's attachment goes with the server: its read is made again
    // on a new one, which meets the rejection.
    server->stop(true);
    relay->passTo(rejecter.port());
    window->acRefrescar->trigger();
    ASSERT_TRUE(wintest::WaitFor([&] { return rejecter.rejected > 0; }, 20000)) << "the read never attached";
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
    wintest::Pump(1500);
    EXPECT_EQ(window->DatabaseNotice(), TFMainMonitor::kNoConnectionMessage);
    for (const auto &m : messages.messages())
        EXPECT_EQ(m.message.find(TBoardReader::kReadFailedMessage), std::string::npos)
            << "a box of the board's: " << m.message;

    ExpectTheBoardBackAfter([&] { StartAgain(); }, "a read rejected in an outage");
    for (const auto &m : messages.messages())
        EXPECT_EQ(m.message.find(TBoardReader::kReadFailedMessage), std::string::npos)
            << "a box of the board's: " << m.message;
    ExpectLive(k.Entrecot);
}

// The server reached through a relay, which loses it at a chosen moment of a
// write and closes every connection the monitor had to it.
class ServerLostMidWrite : public ServerOutage {
protected:
    void SetUp() override
    {
        k.InstallCommitRefusal();
        ServerOutage::SetUp();
    }
    // The server goes away, before the answer the monitor waits for, once
    // the first value of `sql` reads `value` to another connection (which
    // first runs `first`, when given).
    void LoseTheServerWhen(const std::string &sql, const std::string &value, const std::string &first = "")
    {
        std::shared_ptr<db::Database> probe = server->connect(business);
        if (!first.empty()) {
            db::Transaction t(*probe);
            db::Statement s(t);
            s.sql().add(first);
            s.execute();
            t.commit();
        }
        relay->cutWhen(
            [probe, sql, value] {
                db::Transaction t(*probe, db::TransactionOptions::ReadOnly());
                db::Query q(t);
                q.sql().add(sql);
                q.open();
                const bool now = q.field(0).asString() == value;
                q.close();
                t.commit();
                return now;
            },
            [this, probe] {
                // Closed before the server stops: a connection of its own
                // still open would keep its port from it for a minute.
                probe->disconnect();
                server->stop(true);
            });
    }
    // The server goes away right after it committed the croquetas "Listo":
    // their row reads "2" to another connection, and the answer to the
    // commit, held at the relay, never reaches the monitor.
    void LoseTheServerOnceStored()
    {
        LoseTheServerWhen("SELECT ESTADO_PREP FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                              std::to_string(k.Croquetas.IdLin) + " AND ESEXTRA = 0",
                          "2");
    }
    // The server goes away as it answers the commit of the cook's next change,
    // which the engine refused: nothing of it is stored.
    void LoseTheServerBeforeItStores()
    {
        LoseTheServerWhen(kitchen::KitchenWorld::kCommitsRefused, "1", kitchen::KitchenWorld::kArmCommitRefusal);
    }
    // "Listo" on the croquetas, the server lost once it stored them.
    void TapAndLoseTheAnswer()
    {
        LoseTheServerOnceStored();
        Tap(k.Croquetas);
        ASSERT_TRUE(relay->waitForCut(std::chrono::seconds(20)));
        ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000));
        ASSERT_TRUE(wintest::WaitFor([&] { return Messages(TPanelMonitorData::kUncertainMessage) == 1; }, 5000));
        EXPECT_EQ(Messages(TPanelMonitorData::kNotSavedMessage), 0) << "said not to be saved";
        ASSERT_NE(Line(k.Croquetas.IdLin), nullptr);
        EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected) << "chosen until it is known";
    }
    void ExpectTold(const std::string &text, const kitchen::Linea &l)
    {
        ASSERT_TRUE(wintest::WaitFor([&] { return Messages(text) == 1; }, 5000))
            << (messages.empty() ? std::string("no message") : messages.last().message);
        Settle();
        ASSERT_NE(Line(l.IdLin), nullptr);
    }
};

// The commit of the cook's "Listo" reached the server, which went away before
// its answer came. The cook is told that it is not known whether the change
// was saved (not that it was not), and the croquetas stay chosen. Once the
// server is back the board reads the dish again and says what is stored.
TEST_F(ServerLostMidWrite, ACommitWhoseAnswerWasLostIsToldAsStoredOnceTheServerIsBack)
{
    ASSERT_NO_FATAL_FAILURE(TapAndLoseTheAnswer());
    StartAgain();
    ASSERT_NO_FATAL_FAILURE(ExpectBack(1, "a commit whose answer was lost"));
    ASSERT_NO_FATAL_FAILURE(
        ExpectTold(std::string(TPanelMonitorData::kUncertainStored) + "\n\nCroquetas: Preparado", k.Croquetas));
    // Stored: the croquetas are let go, nothing to press again, nothing stored twice.
    EXPECT_FALSE(Line(k.Croquetas.IdLin)->Selected);
    EXPECT_EQ(Line(k.Croquetas.IdLin)->Data.Estado, "2");
    EXPECT_EQ(Stored(k.Croquetas), "2");
    EXPECT_EQ(StoredScalar("SELECT COUNT(*) FROM POSTEVENT_LOG WHERE IDENVIO = 1 AND NUMLIN = 1"), "1");
    ExpectLive(k.Entrecot);
}

// The same, but by the time the server is back the row holds something else
// (another station's change, here written into the file while the server was
// away): the cook is told the change is not stored and how the dish stands,
// the croquetas still chosen, and "Listo" pressed again stores it.
TEST_F(ServerLostMidWrite, ACommitWhoseAnswerWasLostIsToldAsNotStoredWhenTheRowHoldsOtherThings)
{
    ASSERT_NO_FATAL_FAILURE(TapAndLoseTheAnswer());
    {
        db::Database file(business);
        file.connect();
        db::Transaction t(file);
        db::Statement s(t);
        s.sql().add("UPDATE LINEACOMANDA SET ESTADO_PREP = '1' WHERE IDLIN_COMANDA = :ID");
        s.param("ID").setInteger(k.Croquetas.IdLin);
        s.execute();
        t.commit();
        file.disconnect();
    }
    StartAgain();
    ASSERT_NO_FATAL_FAILURE(ExpectBack(1, "a commit whose answer was lost, the row changed meanwhile"));
    ASSERT_NO_FATAL_FAILURE(
        ExpectTold(std::string(TPanelMonitorData::kUncertainNotStored) + "\n\nCroquetas: Preparación", k.Croquetas));
    EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected);
    EXPECT_EQ(Stored(k.Croquetas), "1");
    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    EXPECT_EQ(Stored(k.Croquetas), "2") << "the cook presses again";
}

// A dish brought back from the finished board (the setting that lets a tap
// take a state back) whose commit never took effect as the server went: the
// tortilla still reads "Preparado" but is still finished. Once the server is
// back the cook is told the change is not stored and the tortilla stays
// chosen; "Listo" pressed again brings it back.
TEST_F(ServerLostMidWrite, AFinishedDishTakenBackWhoseCommitNeverCameIsToldAsNotStored)
{
    data->Settings->SetRetrocederEstado(true);
    window->cboEstado->setCurrentIndex(EstadoFiltro::Finalizado);
    emit window->cboEstado->activated(EstadoFiltro::Finalizado);
    Settle();
    ASSERT_NE(Line(k.Tortilla.IdLin), nullptr) << "the finished board";
    const std::string finished = "SELECT FINALIZADO FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                                 std::to_string(k.Tortilla.IdLin) + " AND ESEXTRA = 0";

    LoseTheServerBeforeItStores();
    Tap(k.Tortilla);
    ASSERT_TRUE(relay->waitForCut(std::chrono::seconds(20)));
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000));
    ASSERT_TRUE(wintest::WaitFor([&] { return Messages(TPanelMonitorData::kUncertainMessage) == 1; }, 5000));
    StartAgain();
    ASSERT_NO_FATAL_FAILURE(ExpectBack(1, "a commit that never came, its answer lost"));
    ASSERT_NO_FATAL_FAILURE(
        ExpectTold(std::string(TPanelMonitorData::kUncertainNotStored) + "\n\nTortilla: Finalizado", k.Tortilla));
    EXPECT_EQ(Messages(std::string(TPanelMonitorData::kUncertainStored) + "\n\nTortilla: Finalizado"), 0);
    EXPECT_TRUE(Line(k.Tortilla.IdLin)->Selected) << "not let go while it is still finished";
    EXPECT_EQ(StoredScalar(finished), "1");

    window->UpdateActions();
    window->acListo->trigger();
    Settle();
    EXPECT_EQ(StoredScalar(finished), "0") << "the cook presses again";
    EXPECT_EQ(Stored(k.Tortilla), "2");
}

// The server reached through a relay that falls silent, as a server whose
// machine lost its power or whose cable went: nothing closed, nothing
// answered, its port taking no connection, until it answers again.
class ServerGoesSilent : public ServerOutage {
protected:
    void SilentThenBack(testsupport::TcpRelay::Silence how);
    // The calls of the kitchen's procedure that announce a line's change, committed.
    std::string Announced(const kitchen::Linea &l)
    {
        return StoredScalar("SELECT COUNT(*) FROM POSTEVENT_LOG WHERE IDENVIO = " + std::to_string(l.IdEnvio) +
                            " AND NUMLIN = " + std::to_string(l.NumLinComanda));
    }
};

// The watch's check gives up on the silent server within its deadline and the
// banner shows; the window's thread is never held longer than that, not even
// by the cook's "Listo" on the croquetas as the check waits, which is told
// not saved or uncertain. No attempt goes to the server while its port
// answers no knock, and a board the cook asks for meanwhile holds nothing
// up. Once the server answers again the board comes back as after any
// outage (within a knock, a connect and a read, however new connections met
// the silence), the croquetas stored at most once and as the cook was told,
// and the board is live.
void ServerGoesSilent::SilentThenBack(testsupport::TcpRelay::Silence how)
{
    const std::string was = Stored(k.Croquetas);
    ASSERT_EQ(Announced(k.Croquetas), "0");

    relay->hold(how);
    QElapsedTimer held;
    held.start();
    WatchTheWindow();
    wintest::Pump(1500);  // a check's ping waits for its answer
    const int notSaved = NotSavedMessages();
    Tap(k.Croquetas);
    ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the silent server was never seen";
    const qint64 lostMs = held.elapsed();
    bool uncertain = false;
    ASSERT_NO_FATAL_FAILURE(ExpectTheTapTold(notSaved, uncertain));
    ExpectTheWindowTurned("a silent server", lostMs);
    // The cook asks for the board meanwhile; several pauses of the watch pass.
    window->acRefrescar->trigger();
    wintest::Pump(3000);
    EXPECT_EQ(window->Connection->Attempts(), 0) << "an attempt at a server whose port answered no knock";
    EXPECT_EQ(back, 0);

    ExpectTheBoardBackAfter([&] { relay->resume(); }, "a silent server answering again");
    ASSERT_NO_FATAL_FAILURE(ExpectToldAsItStands(uncertain, was));
    const std::string stored = Stored(k.Croquetas);
    EXPECT_EQ(Announced(k.Croquetas), stored == "2" ? "1" : "0") << "stored twice, or stored unannounced";
    Settle();
    if (stored != "2") {
        ASSERT_NE(Line(k.Croquetas.IdLin), nullptr);
        EXPECT_TRUE(Line(k.Croquetas.IdLin)->Selected) << "chosen until stored";
    }
    ExpectLive(k.Entrecot);
    EXPECT_EQ(lost, 1);
}

// Its port refusing new connections (its server program gone).
TEST_F(ServerGoesSilent, TheBannerWithinTheDeadlineAndTheBoardBackOnceItAnswers)
{
    SilentThenBack(testsupport::TcpRelay::Silence::Refused);
}

// Its machine off (or its cable gone): nothing answers a new connection's
// handshake either.
TEST_F(ServerGoesSilent, AMachineThatAnswersNoHandshakeShowsTheBannerAndTheBoardBackOnceItAnswers)
{
    SilentThenBack(testsupport::TcpRelay::Silence::Unanswered);
}

// The business database alone on a server whose processes hang (stopped,
// as on a frozen disk) while its kernel still takes connections; the system
// databases are files of this machine, which go on answering.
class ServerHangs : public ServerOutage {
protected:
    bool SystemHere() const override { return true; }
    void SetUp() override
    {
        ServerOutage::SetUp();
        // Short, as a test's: the window holds no call longer.
        data->TPVDB.setAnswerDeadline(std::chrono::milliseconds(1000));
    }
    void TearDown() override
    {
        GoOn();
        ServerOutage::TearDown();
    }
    void Stop()
    {
        for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
        stopped = true;
    }
    void GoOn()
    {
        if (!stopped.exchange(false))
            return;
        for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    std::atomic<bool> stopped{false};
};

// The cook's "Listo" on the croquetas waits on the hung server: the watch
// tells it from a long statement by the database's own answer (none), not
// the kernel's, so the call ends, the banner shows and the cook is told the
// tap is not saved or uncertain; the window's thread is held no longer than
// the deadlines. Once the server goes on, the board comes back within a
// knock, a connect and a read, the croquetas stored at most once and as the
// cook was told, and the board is live.
TEST_F(ServerHangs, ATapOnAHungServerShowsTheBannerAndTheBoardBackOnceItGoesOn)
{
    const std::string was = Stored(k.Croquetas);
    Stop();
    // Should the window wait for the hung server, the server goes on.
    testsupport::AnswerAgainAfter guard(std::chrono::seconds(30), [&] { GoOn(); });
    QElapsedTimer hung;
    hung.start();
    WatchTheWindow();
    const int notSaved = NotSavedMessages();
    Tap(k.Croquetas);
    const bool banner = wintest::WaitFor([&] { return lost == 1; }, 20000);
    const qint64 lostMs = hung.elapsed();
    const bool stillHung = stopped;
    guard.End();
    ASSERT_TRUE(banner) << "the hung server was never seen";
    EXPECT_TRUE(stillHung) << "the banner came only once the server went on";
    bool uncertain = false;
    ASSERT_NO_FATAL_FAILURE(ExpectTheTapTold(notSaved, uncertain));
    ExpectTheWindowTurned("a hung server", lostMs);
    window->acRefrescar->trigger();
    wintest::Pump(1500);
    EXPECT_EQ(back, 0) << "a hung server taken for one that answers";

    ExpectTheBoardBackAfter([&] { GoOn(); }, "a hung server going on");
    ASSERT_NO_FATAL_FAILURE(ExpectToldAsItStands(uncertain, was));
    Settle();
    ExpectLive(k.Entrecot);
    EXPECT_EQ(lost, 1);
}


// ---------------------------------------------------------------------------
// The settings open, the server hangs, "Recargar": the suite's database is
// opened again aside and fails, the question about it is answered (each
// answer a row), and the settings are read again on the window's thread
// while their lists are read aside, both from the one settings object.
// Round after round the program goes on and the file keeps what it held.

struct ReloadAnswer {
    const char *name;
    int answer;
};

class SettingsReloadOnAHungServer : public ServerOutage, public ::testing::WithParamInterface<ReloadAnswer> {
protected:
    void TearDown() override
    {
        GoOn();
        ServerOutage::TearDown();
    }
    void Stop()
    {
        for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
        stopped = true;
    }
    void GoOn()
    {
        if (stopped.exchange(false))
            for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    int Questions() const
    {
        int n = 0;
        for (const auto &m : messages.messages())
            if (m.caption != "Error" && m.message.rfind("No se puede abrir la base de datos de sistema Korvane", 0) == 0)
                ++n;
        return n;
    }
    std::atomic<bool> stopped{false};
};

TEST_P(SettingsReloadOnAHungServer, TheProgramGoesOnAndTheSettingsStayWhole)
{
    constexpr int kReloads = 3;
    testsupport::AnswerAgainAfter guard(std::chrono::seconds(90), [&] { GoOn(); });
    const std::string ip = data->Settings->GetSistemaIPServidor();
    const int port = data->Settings->GetPortServidor(), idBD = data->Settings->GetIDBDKorvane();
    // Each question's answer; after "Yes", the error shown is closed.
    for (int i = 0; i < kReloads; ++i) {
        messages.answer(GetParam().answer);
        if (GetParam().answer == mb::IdYes) messages.answer(mb::IdOk);
    }
    int asked = 0;
    bool listedBefore = false, closed = false;
    wintest::When([] { return dynamic_cast<TFConfigMonitor *>(QApplication::activeModalWidget()) != nullptr; },
                  [&] {
                      auto *d = dynamic_cast<TFConfigMonitor *>(QApplication::activeModalWidget());
                      auto listed = [&] { return data->Aside.Idle() && d->lcbMonDefecto->count() > 0; };
                      listedBefore = wintest::WaitFor(listed, 30000);
                      Stop();
                      for (int i = 0; i < kReloads; ++i) {
                          d->btnReloadBDS->click();
                          wintest::WaitFor([&] { return Questions() > asked; }, 30000);
                          asked = Questions();
                          // The settings read again here, their lists aside.
                          wintest::Pump(300);
                      }
                      GoOn();
                      wintest::WaitFor([&] { return data->Aside.Idle(); }, 30000);
                      d->reject();
                      closed = true;
                  });
    window->acConfig->trigger();
    ASSERT_TRUE(wintest::WaitFor([&] { return closed && !QApplication::activeModalWidget(); }, 60000));
    guard.End();
    EXPECT_TRUE(listedBefore) << "the lists were not read before the hang";
    EXPECT_EQ(asked, kReloads) << "a failed reload of the suite's database not asked about";
    // "Yes" shows the error after each question; the other answers nothing more.
    const auto errors = std::count_if(messages.messages().begin(), messages.messages().end(),
                                      [](const framework::MessageRequest &m) { return m.caption == "Error"; });
    EXPECT_EQ(errors, GetParam().answer == mb::IdYes ? kReloads : 0);
    // The file holds what it held: nothing written half, nothing read as a default.
    EXPECT_EQ(data->Settings->GetSistemaIPServidor(), ip);
    EXPECT_EQ(data->Settings->GetPortServidor(), port);
    EXPECT_EQ(data->Settings->GetIDBDKorvane(), idBD);
}

INSTANTIATE_TEST_SUITE_P(Answers, SettingsReloadOnAHungServer,
                         ::testing::Values(ReloadAnswer{"Yes", mb::IdYes}, ReloadAnswer{"No", mb::IdNo},
                                           ReloadAnswer{"Cancel", mb::IdCancel}),
                         [](const ::testing::TestParamInfo<ReloadAnswer> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What the cook or the kitchen's IT person touches while the server fails,
// row by row (a touch × a fault): the window's thread, which beats every
// 20 ms, never stands still past kLongestStandStill; a server that does not
// answer shows the banner within kBannerMs; what was touched is told as it
// stands (a change not saved, or not known to be and then told; no box of a
// failed action: the outage is the banner's); once the server answers again
// the board is back and live. A slow link is no outage: the touch is done,
// slowly, without a banner.

enum class Fault {
    Hung,        // the server's processes stopped: its kernel takes connections, nothing answers
    MachineOff,  // nothing answers, not even a new connection's handshake
    SlowLink,    // every answer 400 ms late
};
enum class Touch { Listo, DoubleClick, Gesture, Drop, Incident, UserChange, Settings, Print, Update };

struct TouchRow {
    const char *name;
    Touch touch;
    Fault fault;
};

void PrintTo(const TouchRow &row, std::ostream *out) { *out << row.name; }

// The banner within 4 s of the fault, and room for a loaded machine's delivery of the answer.
constexpr qint64 kBannerMs = 4000 + 1000;

class TouchOnAFault : public ServerOutage, public ::testing::WithParamInterface<TouchRow> {
protected:
    std::vector<std::string> pdfs;
    QElapsedTimer sinceFault;
    qint64 bannerMs = -1;
    // The banner's moment, seen every 20 ms.
    QTimer bannerWatch;
    void SetUp() override
    {
        // The cook carmen (password 1111) whom the user change signs in.
        kitchen::OneMonitorAndItsCook(k);
        ServerOutage::SetUp();
        if (HasFatalFailure()) return;
        // Every touch the rows make is on: double-click, drag and drop, gestures, slips.
        TConfigMonitor &s = *data->Settings;
        s.SetAvanEstDblClickPlatos(true);
        s.SetDragDropMenu(true);
        s.SetGestosTactiles(true);
        s.SetImpresoraSistema("Cocina");
        s.SetFormatoPlatoListo(std::string(ZEL_SOURCE_DIR_DEFAULT) + "/reports/layouts/PlatoListo.zrl");
        data->ReportEngineFactory = wintest::PdfSlips(data->TPVDB, folders.Dir().path(), pdfs);
        window->ApplySettings();
        window->RefreshAll();
        Settle();
        if (GetParam().touch == Touch::Update) OpenTheAboutBoxAsCarmen();
        if (HasFatalFailure()) return;
        QObject::connect(&bannerWatch, &QTimer::timeout, [this] {
            if (sinceFault.isValid() && bannerMs < 0 &&
                window->DatabaseNotice() == TFMainMonitor::kNoConnectionMessage)
                bannerMs = sinceFault.elapsed();
        });
        bannerWatch.start(20);
    }
    void TearDown() override
    {
        GoOn();
        about.reset();
        ServerOutage::TearDown();
    }


    // ---- faults ----
    std::atomic<bool> stopped{false};
    void Fail(Fault f)
    {
        sinceFault.start();
        switch (f) {
        case Fault::Hung:
            for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGSTOP);
            stopped = true;
            break;
        case Fault::MachineOff:
            relay->hold(testsupport::TcpRelay::Silence::Unanswered);
            break;
        case Fault::SlowLink:
            relay->delayAnswers(std::chrono::milliseconds(400));
            break;
        }
    }
    void GoOn()
    {
        if (stopped.exchange(false))
            for (const long pid : server->processes()) ::kill(static_cast<pid_t>(pid), SIGCONT);
        if (relay) {
            relay->resume();
            relay->delayAnswers(std::chrono::milliseconds(0));
        }
    }
    static bool Outage(Fault f) { return f != Fault::SlowLink; }

    // ---- touches ----
    // The real sign-in window of the user change: carmen's button, her
    // password on its keyboard; the fault comes before its Enter.
    void SignInAsCarmenFailingBeforeEnter(Fault f)
    {
        wintest::SignInByTouch("carmen", "1111", [this, f](std::function<void()> enter) {
            Fail(f);
            enter();
        });
    }
    // The settings dialog: open for a while (its lists read aside), then closed.
    bool settingsShown = false, settingsListed = false;
    void LookAtTheSettings()
    {
        wintest::When([] { return dynamic_cast<TFConfigMonitor *>(QApplication::activeModalWidget()) != nullptr; },
                      [this] {
                          settingsShown = true;
                          // Closed once its lists are read, or after a while without them.
                          auto *waited = new QElapsedTimer;
                          waited->start();
                          wintest::When(
                              [waited] {
                                  auto *d = dynamic_cast<TFConfigMonitor *>(QApplication::activeModalWidget());
                                  return !d || d->lcbMonDefecto->count() > 0 || waited->elapsed() > 10000;
                              },
                              [this, waited] {
                                  delete waited;
                                  if (auto *d = dynamic_cast<TFConfigMonitor *>(QApplication::activeModalWidget())) {
                                      settingsListed = d->lcbMonDefecto->count() > 0;
                                      d->reject();
                                  }
                              });
                      });
    }
    void Do(Touch t, Fault f)
    {
        switch (t) {
        case Touch::Listo:
            Fail(f);
            Tap(k.Croquetas);
            break;
        case Touch::DoubleClick:
            Fail(f);
            Line(k.Croquetas.IdLin)->LabelDblClick();
            break;
        case Touch::Gesture: {
            TOrderHeader *header = nullptr;
            for (TBoardPanel *p : window->Board->Panels())
                if (p->Header && p->Header->Hint == Line(k.Croquetas.IdLin)->Label->Hint) header = p->Header;
            ASSERT_NE(header, nullptr);
            Fail(f);
            window->Board->HeaderGesture(header, 24);
            window->Board->HeaderMouseUp(header);
            break;
        }
        case Touch::Drop: {
            TLineLabel *sopa = Line(k.Sopa.IdLin)->Label;
            TLineLabel *ensalada = Line(k.Ensalada.IdLin)->Label;
            Fail(f);
            if (window->Board->LineStartDrag(sopa)) window->Board->LineDragDrop(ensalada);
            window->Board->LineEndDrag(sopa);
            break;
        }
        case Touch::Incident:
            Line(k.Croquetas.IdLin)->SetSelected(true);
            window->RunIncidentDialog = [](std::string &text, const std::vector<std::string> &) {
                text = "Sin existencias";
                return 1;
            };
            Fail(f);
            window->acIncidenciaExecute();
            break;
        case Touch::UserChange:
            SignInAsCarmenFailingBeforeEnter(f);
            window->acUserLogin->trigger();
            break;
        case Touch::Settings:
            LookAtTheSettings();
            Fail(f);
            window->acConfig->trigger();
            break;
        case Touch::Print:
            Line(k.Paella.IdLin)->SetSelected(true);
            window->UpdateActions();
            Fail(f);
            window->acImprimir->trigger();
            break;
        case Touch::Update:
            Fail(f);
            about->acActualizar->trigger();
            break;
        }
    }
    // "Actualizar" in the about box, carmen signed in: her right is read on
    // the server (the administrator's is not). Made before the touch.
    std::unique_ptr<TFTouchSplash> about;
    int updateDialogs = 0;
    void OpenTheAboutBoxAsCarmen()
    {
        TUsuario carmen;
        carmen.SetLogin("carmen");
        carmen.SetPass("1111");
        ASSERT_EQ(data->Reading([&] { return carmen.Login(data->Query, false, ""); }), 1);
        data->CurrentUser->Assign(carmen);
        about = std::make_unique<TFTouchSplash>();
        about->PrepareUpdate = [this](UpdateTriggerContext &ctx) {
            ctx.RunModal = [this](TFActualizar &) {
                ++updateDialogs;
                return 2;
            };
        };
    }
    // A write's touch: the croquetas' state once it is stored (none: the touch writes no state of theirs).
    static const char *StateOnceStored(Touch t)
    {
        switch (t) {
        case Touch::Listo:
        case Touch::Gesture:
            return "2";
        case Touch::DoubleClick:
            return "1";
        default:
            return nullptr;
        }
    }
    bool Writes(Touch t) const { return StateOnceStored(t) != nullptr; }
    int Boxes(const char *start) const
    {
        int n = 0;
        for (const auto &m : messages.messages())
            if (m.message.rfind(start, 0) == 0) ++n;
        return n;
    }
};

TEST_P(TouchOnAFault, TheWindowGoesOnAndTellsWhatHappened)
{
    const TouchRow &row = GetParam();
    const std::string was = Stored(k.Croquetas);
    if (Writes(row.touch)) {
        ASSERT_NE(was, StateOnceStored(row.touch)) << "the touch would change nothing";
    }
    const int notSaved = NotSavedMessages();
    // Should anything wait for the failing server, it answers again after a while.
    testsupport::AnswerAgainAfter guard(std::chrono::seconds(40), [&] { GoOn(); });
    heart.Watch(true);
    Do(row.touch, row.fault);
    if (Outage(row.fault)) {
        ASSERT_TRUE(wintest::WaitFor([&] { return lost == 1; }, 20000)) << "the outage was never seen";
        wintest::Pump(200);
        EXPECT_GE(bannerMs, 0);
        EXPECT_LT(bannerMs, kBannerMs) << "the banner came late";
        if (Writes(row.touch)) {
            ASSERT_TRUE(wintest::WaitFor(
                [&] { return NotSavedMessages() > notSaved || Messages(TPanelMonitorData::kUncertainMessage) > 0; },
                20000))
                << "the change was neither told unsaved nor uncertain";
        }
        // The cook goes on touching the window a while; the server answers again.
        wintest::Pump(1500);
        const int asked = window->Board->ReadsAsked();
        QElapsedTimer answering;
        GoOn();
        answering.start();
        const qint64 boardMs = FirstBoardAfter(answering, asked, row.name);
        EXPECT_GE(boardMs, 0);
    } else {
        // Slowly, but done: no banner.
        wintest::Pump(200);
        ASSERT_TRUE(wintest::WaitFor([&] { return data->Aside.Idle() && window->Board->ChangesIdle(); }, 30000));
        EXPECT_EQ(lost, 0) << "a slow server taken for one that does not answer";
        EXPECT_EQ(bannerMs, -1);
        GoOn();
    }
    ASSERT_TRUE(wintest::WaitFor([&] { return !QApplication::activeModalWidget(); }, 10000)) << "a window left open";
    Settle();
    ASSERT_TRUE(wintest::WaitFor([&] { return data->Aside.Idle() && window->Board->ChangesIdle(); }, 20000));
    heart.Watch(false);
    guard.End();
    std::cout << "[ benchmark ] " << row.name << ": the window stood still at most " << heart.Longest()
              << " ms (" << heart.LongestRaw() << " ms with the machine's load); the banner " << bannerMs
              << " ms after the fault" << std::endl;
    EXPECT_LT(heart.Longest(), kLongestStandStill) << "the window waited for the server";
    EXPECT_EQ(Boxes(kAccionFallida), 0) << "a failed action's box instead of the banner";

    // Told as it stands. A write's touch on a slow link is stored; through
    // an outage it is told not saved (and is not stored), or told not known
    // and then told whether it was stored.
    const bool slow = row.fault == Fault::SlowLink;
    std::string told = was;
    if (Writes(row.touch)) {
        if (slow) {
            told = StateOnceStored(row.touch);
        } else if (Messages(TPanelMonitorData::kUncertainMessage) > 0) {
            EXPECT_TRUE(wintest::WaitFor([&] {
                return Boxes(TPanelMonitorData::kUncertainStored) + Boxes(TPanelMonitorData::kUncertainNotStored) == 1;
            })) << "a change told not known was never told as it stands";
            if (Boxes(TPanelMonitorData::kUncertainStored) == 1) told = StateOnceStored(row.touch);
        }
    }
    const std::string now = Stored(k.Croquetas);
    switch (row.touch) {
    case Touch::Listo:
    case Touch::Gesture:
    case Touch::DoubleClick:
        EXPECT_EQ(now, told) << "stored other than the window said";
        break;
    case Touch::Drop: {
        const std::string sopa = StoredScalar("SELECT NUM_LIN_MENU FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                                              std::to_string(k.Sopa.IdLin) + " AND ESEXTRA = 0");
        EXPECT_EQ(sopa, slow ? "1000" : "1001") << "the soup moves onto the salad's place only when it can";
        break;
    }
    case Touch::Incident:
        EXPECT_EQ(now, slow ? "-1" : was);
        break;
    case Touch::UserChange:
        EXPECT_EQ(data->CurrentUser->LOGIN, slow ? "carmen" : "admin");
        break;
    case Touch::Settings:
        EXPECT_TRUE(settingsShown) << "the settings never opened";
        EXPECT_TRUE(settingsListed || !slow) << "the lists were never read";
        break;
    case Touch::Print:
        EXPECT_EQ(std::count_if(pdfs.begin(), pdfs.end(), [](const std::string &f) { return fs::exists(f); }),
                  slow ? 1 : 0)
            << "the paella's slip";
        EXPECT_EQ(Boxes(TFMainMonitor::kPrintFailedMessage), slow ? 0 : 1) << "the slip not printed was not said";
        EXPECT_FALSE(Line(k.Paella.IdLin)->Selected) << "let go once answered";
        break;
    case Touch::Update:
        EXPECT_EQ(updateDialogs, slow ? 1 : 0) << "the update dialog follows the right read";
        EXPECT_EQ(Boxes("No se ha podido comprobar el permiso para actualizar"), slow ? 0 : 1)
            << "the right not read was not said";
        break;
    }
    if (Outage(row.fault)) ExpectLive(k.Entrecot);
}

std::vector<TouchRow> TouchRows()
{
    std::vector<TouchRow> rows;
    static const std::pair<Touch, const char *> touches[] = {
        {Touch::Listo, "Listo"},       {Touch::DoubleClick, "DoubleClick"}, {Touch::Gesture, "Gesture"},
        {Touch::Drop, "Drop"},         {Touch::Incident, "Incident"},       {Touch::UserChange, "UserChange"},
        {Touch::Settings, "Settings"}, {Touch::Print, "Print"},            {Touch::Update, "Update"}};
    static const std::pair<Fault, const char *> faults[] = {
        {Fault::Hung, "OnAHungServer"}, {Fault::MachineOff, "WithTheMachineOff"}, {Fault::SlowLink, "OnASlowLink"}};
    static std::vector<std::string> names;
    names.reserve(std::size(touches) * std::size(faults));
    for (const auto &[fault, f] : faults)
        for (const auto &[touch, t] : touches) {
            names.push_back(std::string(t) + f);
            rows.push_back({names.back().c_str(), touch, fault});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, TouchOnAFault, ::testing::ValuesIn(TouchRows()),
                         [](const ::testing::TestParamInfo<TouchRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Presses on a slow link (every answer 250 ms late), row by row: a press
// takes the dishes chosen at its moment, at once (out of the selection,
// shown as being saved), so a press 30 or 150 ms later acts only on what the
// cook touched since, queued behind the first and applied in order to its
// own dishes; pressed twice, a dish is written and announced once; a dish
// touched while a change, a drop or an event's reload is on its way stays
// chosen across the reloads that follow, and a "Listo" then stores it. What
// is stored and announced is read on the engine, row by row; what the cook
// sees (chosen, being saved) on the window; nothing is said.

enum class Dish { Croquetas, Merluza, Sopa, Ensalada, Paella, Flan };
// What comes first, on its way when the second touch comes.
enum class First {
    ListoOnCroquetas,  // "Listo" on the croquetas
    DropSopa,          // the soup dragged onto the salad's place
    EventReload,       // another station finished the paella: the board is being read
};
enum class Then {
    ListoAgain,         // "Listo" pressed again, nothing touched since
    PreparacionMerluza, // the hake touched, "Preparación"
    DoubleClickMerluza, // a double-click on the hake
    DropSopa,           // the soup dragged onto the salad's place
    IncidentMerluza,    // the hake touched, "Incidencia" with a text
    GestureTerrace,     // a circle on the header of the terrace's paella
    Touch,              // `touched` touched, "Listo" once everything answered
};
enum class Seen { Plain, Chosen, Saving };

struct PressRow {
    const char *name;
    First first;
    Then then;
    int gapMs;
    Dish touched = Dish::Merluza;
    // How the cook sees these dishes right after the second touch.
    std::vector<std::pair<Dish, Seen>> during{};
    // ESTADO_PREP once everything answered, and the calls announcing each dish.
    std::vector<std::pair<Dish, const char *>> stored{};
    std::vector<std::pair<Dish, int>> announced{};
    bool sopaMoved = false;  // the soup on the salad's menu place (1000)
};

void PrintTo(const PressRow &row, std::ostream *out) { *out << row.name; }

class PressOnASlowLink : public ServerOutage, public ::testing::WithParamInterface<PressRow> {
protected:
    void SetUp() override
    {
        ServerOutage::SetUp();
        if (HasFatalFailure()) return;
        TConfigMonitor &s = *data->Settings;
        s.SetAvanEstDblClickPlatos(true);
        s.SetDragDropMenu(true);
        s.SetGestosTactiles(true);
        window->ApplySettings();
        window->RefreshAll();
        Settle();
        window->RunIncidentDialog = [](std::string &text, const std::vector<std::string> &) {
            text = "Sin existencias";
            return 1;
        };
        relay->delayAnswers(std::chrono::milliseconds(250));
    }
    void TearDown() override
    {
        if (relay) relay->delayAnswers(std::chrono::milliseconds(0));
        ServerOutage::TearDown();
    }

    const kitchen::Linea &Of(Dish d) const
    {
        switch (d) {
        case Dish::Croquetas: return k.Croquetas;
        case Dish::Merluza: return k.Merluza;
        case Dish::Sopa: return k.Sopa;
        case Dish::Ensalada: return k.Ensalada;
        case Dish::Paella: return k.Paella;
        case Dish::Flan: return k.Flan;
        }
        return k.Croquetas;
    }
    TLabelComanda *Shown(Dish d) { return Line(Of(d).IdLin); }
    // A finger on the dish: chosen.
    void Touch(Dish d)
    {
        TLabelComanda *w = Shown(d);
        ASSERT_NE(w, nullptr) << Of(d).Concepto;
        w->SetSelected(true);
        w->Paint();
    }
    // A state button as it stands now.
    void Press(QAction *a)
    {
        window->UpdateActions();
        a->trigger();
    }
    void DropSopaOnEnsalada()
    {
        // The touch that begins the drag chooses the soup.
        ASSERT_NO_FATAL_FAILURE(Touch(Dish::Sopa));
        TLineLabel *sopa = Shown(Dish::Sopa)->Label;
        if (window->Board->LineStartDrag(sopa)) window->Board->LineDragDrop(Shown(Dish::Ensalada)->Label);
        window->Board->LineEndDrag(sopa);
    }
    Seen SeenAs(Dish d)
    {
        TLabelComanda *w = Shown(d);
        if (!w) {
            ADD_FAILURE() << Of(d).Concepto << " is not on the board";
            return Seen::Plain;
        }
        const LineLook::Background back = w->Label->Look().Back;
        if (w->Selected) {
            EXPECT_EQ(back, LineLook::Background::Selected) << Of(d).Concepto << " chosen, painted otherwise";
            return Seen::Chosen;
        }
        if (w->Saving) {
            EXPECT_EQ(back, LineLook::Background::Saving) << Of(d).Concepto << " being saved, painted otherwise";
            return Seen::Saving;
        }
        return Seen::Plain;
    }
    int Announced(const kitchen::Linea &l)
    {
        return std::stoi(StoredScalar("SELECT COUNT(*) FROM POSTEVENT_LOG WHERE IDENVIO = " + std::to_string(l.IdEnvio) +
                                      " AND NUMLIN = " + std::to_string(l.NumLinComanda)));
    }
};

TEST_P(PressOnASlowLink, APressTakesItsDishesAtThePressOnce)
{
    const PressRow &row = GetParam();
    ASSERT_EQ(Stored(k.Croquetas), "0");
    ASSERT_EQ(Stored(k.Merluza), "0");
    // The first touch, on its way when the second comes.
    switch (row.first) {
    case First::ListoOnCroquetas:
        ASSERT_NO_FATAL_FAILURE(Touch(Dish::Croquetas));
        Press(window->acListo);
        break;
    case First::DropSopa:
        ASSERT_NO_FATAL_FAILURE(DropSopaOnEnsalada());
        break;
    case First::EventReload: {
        const int asked = window->Board->ReadsAsked();
        FinishThePaellaElsewhere(true);
        ASSERT_TRUE(wintest::WaitFor([&] { return window->Board->ReadsAsked() > asked; }, 10000))
            << "the event never reached the board";
        break;
    }
    }
    wintest::Pump(row.gapMs);
    switch (row.then) {
    case Then::ListoAgain:
        Press(window->acListo);
        break;
    case Then::PreparacionMerluza:
        ASSERT_NO_FATAL_FAILURE(Touch(Dish::Merluza));
        Press(window->acPreparacion);
        break;
    case Then::DoubleClickMerluza:
        // Its first click chose it.
        ASSERT_NO_FATAL_FAILURE(Touch(Dish::Merluza));
        Shown(Dish::Merluza)->LabelDblClick();
        break;
    case Then::DropSopa:
        ASSERT_NO_FATAL_FAILURE(DropSopaOnEnsalada());
        break;
    case Then::IncidentMerluza:
        ASSERT_NO_FATAL_FAILURE(Touch(Dish::Merluza));
        window->UpdateActions();
        window->acIncidencia->trigger();
        break;
    case Then::GestureTerrace: {
        TOrderHeader *header = nullptr;
        for (TBoardPanel *p : window->Board->Panels())
            if (p->Header && p->Header->Hint == Shown(Dish::Paella)->Label->Hint) header = p->Header;
        ASSERT_NE(header, nullptr);
        window->Board->HeaderGesture(header, 27);
        window->Board->HeaderMouseUp(header);
        break;
    }
    case Then::Touch:
        ASSERT_NO_FATAL_FAILURE(Touch(row.touched));
        break;
    }
    // Seen while the first is still on its way.
    if (row.first == First::EventReload)
        EXPECT_FALSE(window->Board->RefreshIdle()) << "the event's reload came back before the touch";
    else
        EXPECT_FALSE(window->Board->ChangesIdle()) << "the first change answered before the second touch";
    for (const auto &[dish, seen] : row.during)
        EXPECT_EQ(SeenAs(dish), seen) << Of(dish).Concepto << " right after the second touch";

    if (row.then == Then::Touch) {
        // Everything answered; rows read before the touch may wait for the
        // cook's choice to be pressed (an event's): a while for them to come.
        ASSERT_TRUE(wintest::WaitFor([&] { return data->Aside.Idle() && window->Board->ChangesIdle(); }, 30000));
        wintest::WaitFor(
            [&] { return data->Aside.Idle() && window->Board->ChangesIdle() && window->Board->RefreshIdle(); }, 8000);
    } else {
        Settle();
    }
    // A dish touched meanwhile is still chosen, and nothing else; nothing is being saved.
    for (const Dish d : {Dish::Croquetas, Dish::Merluza, Dish::Sopa, Dish::Ensalada, Dish::Flan}) {
        if (!Shown(d)) continue;
        const Seen want = row.then == Then::Touch && d == row.touched ? Seen::Chosen : Seen::Plain;
        EXPECT_EQ(SeenAs(d), want) << Of(d).Concepto << " once everything answered";
    }
    if (row.then == Then::Touch) {
        EXPECT_EQ(window->Board->SelectedCount(), 1);
        window->UpdateActions();
        EXPECT_TRUE(window->acListo->isEnabled()) << "the button greyed with a dish chosen";
        Press(window->acListo);
        Settle();
    }

    for (const auto &[dish, estado] : row.stored) EXPECT_EQ(Stored(Of(dish)), estado) << Of(dish).Concepto;
    for (const auto &[dish, times] : row.announced)
        EXPECT_EQ(Announced(Of(dish)), times) << Of(dish).Concepto << " announced";
    if (row.then == Then::IncidentMerluza) {
        EXPECT_EQ(StoredScalar("SELECT DESC_INCIDENCIA FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                               std::to_string(k.Merluza.IdLin) + " AND ESEXTRA = 0"),
                  "Sin existencias");
    }
    if (row.first == First::DropSopa || row.then == Then::DropSopa) {
        EXPECT_EQ(StoredScalar("SELECT NUM_LIN_MENU FROM LINEACOMANDA WHERE IDLIN_COMANDA = " +
                               std::to_string(k.Sopa.IdLin) + " AND ESEXTRA = 0"),
                  row.sopaMoved ? "1000" : "1001");
    }
    if (row.first == First::EventReload) {
        EXPECT_EQ(Shown(Dish::Paella), nullptr) << "the finished paella still on the board";
    }
    EXPECT_TRUE(messages.messages().empty()) << messages.last().message;
    EXPECT_EQ(lost, 0) << "a slow server taken for one that does not answer";
}

using S = Seen;
using D = Dish;
INSTANTIATE_TEST_SUITE_P(
    Rows, PressOnASlowLink,
    ::testing::Values(
        PressRow{"ListoTwiceOnOneDish30msApart", First::ListoOnCroquetas, Then::ListoAgain, 30, D::Merluza,
                 {{D::Croquetas, S::Saving}},
                 {{D::Croquetas, "2"}},
                 {{D::Croquetas, 1}}},
        PressRow{"ListoTwiceOnOneDish150msApart", First::ListoOnCroquetas, Then::ListoAgain, 150, D::Merluza,
                 {{D::Croquetas, S::Saving}},
                 {{D::Croquetas, "2"}},
                 {{D::Croquetas, 1}}},
        PressRow{"ListoThenPreparacionOnTwoDishes30msApart", First::ListoOnCroquetas, Then::PreparacionMerluza, 30,
                 D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Merluza, S::Saving}},
                 {{D::Croquetas, "2"}, {D::Merluza, "1"}},
                 {{D::Croquetas, 1}, {D::Merluza, 1}}},
        PressRow{"ListoThenPreparacionOnTwoDishes150msApart", First::ListoOnCroquetas, Then::PreparacionMerluza, 150,
                 D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Merluza, S::Saving}},
                 {{D::Croquetas, "2"}, {D::Merluza, "1"}},
                 {{D::Croquetas, 1}, {D::Merluza, 1}}},
        PressRow{"ADoubleClickDuringAChange", First::ListoOnCroquetas, Then::DoubleClickMerluza, 150, D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Merluza, S::Saving}},
                 {{D::Croquetas, "2"}, {D::Merluza, "1"}},
                 {{D::Croquetas, 1}, {D::Merluza, 1}}},
        PressRow{"ADropDuringAChange", First::ListoOnCroquetas, Then::DropSopa, 150, D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Sopa, S::Saving}, {D::Ensalada, S::Saving}},
                 {{D::Croquetas, "2"}},
                 {{D::Croquetas, 1}},
                 true},
        PressRow{"AnIncidentDuringAChange", First::ListoOnCroquetas, Then::IncidentMerluza, 30, D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Merluza, S::Saving}},
                 {{D::Croquetas, "2"}, {D::Merluza, "-1"}},
                 {{D::Croquetas, 1}, {D::Merluza, 2}}},
        PressRow{"AGestureDuringAChange", First::ListoOnCroquetas, Then::GestureTerrace, 150, D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Paella, S::Saving}},
                 {{D::Croquetas, "2"}, {D::Paella, "1"}},
                 {{D::Croquetas, 1}, {D::Paella, 1}}},
        PressRow{"ADishTouchedDuringAChange", First::ListoOnCroquetas, Then::Touch, 150, D::Merluza,
                 {{D::Croquetas, S::Saving}, {D::Merluza, S::Chosen}},
                 {{D::Croquetas, "2"}, {D::Merluza, "2"}},
                 {{D::Croquetas, 1}, {D::Merluza, 1}}},
        PressRow{"ADishTouchedDuringADrop", First::DropSopa, Then::Touch, 150, D::Croquetas,
                 {{D::Sopa, S::Saving}, {D::Ensalada, S::Saving}, {D::Croquetas, S::Chosen}},
                 {{D::Croquetas, "2"}},
                 {{D::Croquetas, 1}},
                 true},
        PressRow{"ADishTouchedDuringAnEventsReload", First::EventReload, Then::Touch, 30, D::Croquetas,
                 {{D::Croquetas, S::Chosen}},
                 {{D::Croquetas, "2"}},
                 {{D::Croquetas, 1}}}),
    [](const ::testing::TestParamInfo<PressRow> &info) { return std::string(info.param.name); });

}  // namespace
