// The board's refreshes with their reads on the reader's thread and its own
// connection, on the kitchen fixture: which rows reach the screen when reads
// overlap, a burst of events, a read that fails, a change made while a read
// runs, and rows that wait for a drag or a modal box.
#include "monitor/board/BoardReader.h"
#include "monitor/tests/BoardScreen.h"
#include "monitor/tests/KitchenBoard.h"
#include "monitor/tests/WindowTestEnv.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using kitchen::KitchenWorld;

namespace {

// Holds the reader's thread where it is set, until opened.
class Gate {
public:
    void Close()
    {
        std::lock_guard<std::mutex> l(m_);
        open_ = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> l(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> l(m_);
        ++waiting_;
        cv_.wait(l, [this] { return open_; });
        --waiting_;
    }
    bool Waiting()
    {
        std::lock_guard<std::mutex> l(m_);
        return waiting_ > 0;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
    int waiting_ = 0;
};

struct ReaderScreen {
    KitchenWorld world;
    kitchen::KitchenBoard screen{world, 0, 1600, 700};
    TPanelMonitor *board = screen.board;
    Gate beforeRead, beforeDeliver;
    std::atomic<int> reads{0};
    std::vector<std::string> errors;

    ReaderScreen()
    {
        board->MouseDownPauseMs = 0;
        board->OnReadError = [this](const std::string &m) { errors.push_back(m); };
        board->UseReader(std::make_unique<TBoardConnection>(world.Db().db()));
        board->Reader()->BeforeRead = [this](const BoardRequest &) {
            ++reads;
            beforeRead.Pass();
        };
        board->Reader()->BeforeDeliver = [this](const TBoardReader::Result &) { beforeDeliver.Pass(); };
        board->Refresh(BoardFilter{});
        EXPECT_TRUE(Settle());
    }
    bool Settle() { return wintest::WaitFor([this] { return board->RefreshIdle(); }); }
    TLabelComanda *Named(const std::string &text) { return boardscreen::LineNamed(*board, text); }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < board->Widgets().GetCount(); ++i)
            out.push_back(board->Widgets().GetItem(i)->Label->Text().toStdString());
        return out;
    }
};

BoardFilter InPreparation() { return BoardFilter{EstadoFiltro::Preparacion, 0, "TODOS"}; }

// The panels' places on screen.
std::vector<QRect> Places(const TPanelMonitor &board)
{
    std::vector<QRect> out;
    for (const TBoardPanel *p : board.Panels()) out.push_back(p->geometry());
    return out;
}

}  // namespace

TEST(BoardRefresh, ASupersededRefreshShowsOnlyTheNewerRows)
{
    ReaderScreen s;
    const int shown = s.board->RefreshesShown(), reads = s.reads;
    s.beforeDeliver.Close();
    s.board->Refresh(BoardFilter{});  // every pending line, read and held
    ASSERT_TRUE(wintest::WaitFor([&] { return s.beforeDeliver.Waiting(); }));
    s.board->Refresh(InPreparation());
    s.beforeDeliver.Open();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.reads, reads + 2);
    EXPECT_EQ(s.board->RefreshesShown(), shown + 1) << "the older rows never reach the screen";
    EXPECT_EQ(s.Texts(), std::vector<std::string>{"Entrecot"});
}

TEST(BoardRefresh, AResizeWhileARefreshRunsLaysItsRowsOutForTheNewSize)
{
    // Held before its rows are read, or once the reader laid them out for
    // the old size: either way they are laid out again here when they come.
    for (const bool beforeTheRead : {true, false}) {
        SCOPED_TRACE(beforeTheRead ? "before the read" : "after the layout");
        ReaderScreen s;
        Gate &gate = beforeTheRead ? s.beforeRead : s.beforeDeliver;
        const int shown = s.board->RefreshesShown(), reads = s.reads;
        gate.Close();
        s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Reload, true);
        ASSERT_TRUE(wintest::WaitFor([&] { return gate.Waiting(); }));
        // A window manager gives the window its size while the first read
        // runs, twice: what is being read is as new as ever.
        s.board->setGeometry(0, 0, 700, 260);
        s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Resize, true);
        s.board->setGeometry(0, 0, 900, 260);
        s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Resize, true);
        gate.Open();
        ASSERT_TRUE(s.Settle());
        EXPECT_EQ(s.reads, reads + 1) << "the running read is not read again";
        EXPECT_EQ(s.board->RefreshesShown(), shown + 1);
        const std::vector<QRect> placed = Places(*s.board);

        // The same rows read anew at this size are placed the same.
        s.board->Refresh(BoardFilter{});
        ASSERT_TRUE(s.Settle());
        EXPECT_EQ(Places(*s.board), placed);
        EXPECT_GT(placed.back().right(), 900) << "the fixture's panels run past the narrow screen";
    }
}

TEST(BoardRefresh, AResizeThatAsksForMoreThanTheRunningReadReadsAgain)
{
    struct Case {
        const char *what;
        BoardFilter filter;
        std::vector<std::string> texts;  // empty: the whole fixture
    };
    for (const Case &c : {Case{"another state filter", InPreparation(), {"Entrecot"}},
                          Case{"the course list too", BoardFilter{}, {}}}) {
        SCOPED_TRACE(c.what);
        ReaderScreen s;
        const std::vector<std::string> all = s.Texts();
        const int reads = s.reads;
        s.beforeDeliver.Close();
        s.board->Refresh(BoardFilter{});  // no course list
        ASSERT_TRUE(wintest::WaitFor([&] { return s.beforeDeliver.Waiting(); }));
        s.board->setGeometry(0, 0, 900, 260);
        s.board->Refresh(c.filter, TPanelMonitor::RefreshKind::Resize, true);
        s.beforeDeliver.Open();
        ASSERT_TRUE(s.Settle());
        EXPECT_EQ(s.reads, reads + 2);
        EXPECT_EQ(s.Texts(), c.texts.empty() ? all : c.texts);
        EXPECT_TRUE(s.board->Data()->Courses.has_value());
    }
}

TEST(BoardRefresh, TheFirstBoardShowsThePanelsInSightAtOnceAndTheRestRightAfter)
{
    KitchenWorld world;
    // As tall as the first order with its notices and the course header above it.
    kitchen::KitchenBoard screen{world, 0, 280, 360};
    TPanelMonitor *board = screen.board;
    board->UseReader(std::make_unique<TBoardConnection>(world.Db().db()));
    std::vector<std::vector<QRect>> shown;  // the panels' places at each board shown
    board->OnRefreshed = [&] { shown.push_back(Places(*board)); };
    board->Refresh(BoardFilter{});
    ASSERT_TRUE(wintest::WaitFor([&] { return board->RefreshIdle(); }));

    // The same rows built at once, without a reader.
    kitchen::KitchenBoard whole{world, 0, 280, 360};
    whole.board->Refresh(BoardFilter{});
    const std::vector<QRect> all = Places(*whole.board);
    ASSERT_GT(all.back().left(), 280) << "the fixture runs past the screen";

    ASSERT_EQ(shown.size(), 1u) << "one refresh shown";
    const std::vector<QRect> &first = shown.front();
    ASSERT_LT(first.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].left() >= 280) continue;
        ASSERT_LT(i, first.size()) << "every panel in sight is on the first board";
        EXPECT_EQ(first[i], all[i]);
    }
    EXPECT_EQ(Places(*board), all);
    EXPECT_EQ(board->Widgets().GetCount(), whole.board->Widgets().GetCount());
    EXPECT_EQ(board->OrderPanelCount(), whole.board->OrderPanelCount());
    EXPECT_EQ(board->RefreshesShown(), 1);
}

// With forty orders the first board is cut to the panels in sight and the
// rest is built right after it: a dish the cook touches as the first board
// shows stays selected once the whole board is on screen.
TEST(BoardRefresh, ATouchOnTheFirstBoardOutlivesTheBuildOfTheRest)
{
    KitchenWorld world;
    for (int i = 0; i < 40; ++i) {
        world.Add(kitchen::Comanda{700 + i, 70 + i, "M02"});
        world.Add(kitchen::Linea{.IdComanda = 700 + i, .IdEnvio = 700 + i, .IdLin = 7000 + i, .Minutos = 20,
                                 .Concepto = "Plato " + std::to_string(i)});
    }
    world.Flush();
    kitchen::KitchenBoard whole{world, 0, 1280, 700};
    whole.board->Refresh(BoardFilter{});
    const std::vector<QRect> all = Places(*whole.board);
    ASSERT_GT(all.back().left(), 1280) << "the orders run past the screen";

    kitchen::KitchenBoard screen{world, 0, 1280, 700};
    TPanelMonitor *board = screen.board;
    board->MouseDownPauseMs = 0;
    board->UseReader(std::make_unique<TBoardConnection>(world.Db().db()));
    std::size_t firstPanels = 0;
    board->OnRefreshed = [&] {
        if (firstPanels > 0) return;
        firstPanels = board->Panels().size();
        // The cook touches a dish of the first board, before the rest is built.
        TLabelComanda *croquetas = boardscreen::LineNamed(*board, "Croquetas");
        ASSERT_NE(croquetas, nullptr);
        QTest::mouseClick(croquetas->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*croquetas));
        EXPECT_TRUE(croquetas->Selected);
    };
    board->Refresh(BoardFilter{});
    ASSERT_TRUE(wintest::WaitFor([&] { return board->RefreshIdle(); }));
    wintest::Pump(50);

    ASSERT_GT(firstPanels, 0u);
    EXPECT_LT(firstPanels, all.size()) << "the first board was cut";
    EXPECT_EQ(Places(*board), all) << "the whole board is on screen";
    EXPECT_EQ(board->SelectedCount(), 1);
    TLabelComanda *croquetas = boardscreen::LineNamed(*board, "Croquetas");
    ASSERT_NE(croquetas, nullptr);
    EXPECT_TRUE(croquetas->Selected);
    EXPECT_EQ(croquetas->Label->Look().Back, LineLook::Background::Selected) << "painted as selected";
}

TEST(BoardRefresh, ABurstOfEventsDuringARefreshGivesOneMore)
{
    ReaderScreen s;
    const int shown = s.board->RefreshesShown(), reads = s.reads;
    s.beforeRead.Close();
    s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event);
    ASSERT_TRUE(wintest::WaitFor([&] { return s.beforeRead.Waiting(); }));
    for (int i = 0; i < 5; ++i) s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event);
    s.beforeRead.Open();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.reads, reads + 2);
    EXPECT_EQ(s.board->RefreshesShown(), shown + 2) << "the running one, and one more for the five";
}

TEST(BoardRefresh, AFailedReadIsReportedAndTheBoardKeepsWhatItShows)
{
    ReaderScreen s;
    const std::vector<std::string> before = s.Texts();
    ASSERT_FALSE(before.empty());
    // The reader's attachment is cut, as an administrator or a server restart would.
    int attachment = 0;
    {
        db::Transaction t(s.board->Reader()->Connection().Database(), db::TransactionOptions::ReadOnly());
        db::Query q(t);
        q.sql().add("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        q.open();
        attachment = q.field(0).asInteger();
        t.commit();
    }
    s.world.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID=" + std::to_string(attachment));
    // The reader tries once more on a new attachment: here the database is
    // out of its reach meanwhile.
    db::Database &readerDb = s.board->Reader()->Connection().Database();
    const std::string where = readerDb.connectionString();
    readerDb.setConnectionString(where + ".elsewhere");
    const int shown = s.board->RefreshesShown();
    s.board->Refresh(BoardFilter{});
    ASSERT_TRUE(s.Settle());
    ASSERT_TRUE(wintest::WaitFor([&] { return !s.errors.empty(); }));
    EXPECT_EQ(s.board->RefreshesShown(), shown);
    EXPECT_EQ(s.Texts(), before);
    EXPECT_EQ(s.errors.size(), 1u);

    // The next read attaches again.
    readerDb.setConnectionString(where);
    s.world.Exec("UPDATE LINEACOMANDA SET FINALIZADO=1 WHERE IDLIN_COMANDA=" + std::to_string(s.world.Paella.IdLin));
    s.board->Refresh(BoardFilter{});
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.board->RefreshesShown(), shown + 1);
    EXPECT_EQ(s.Texts().size(), before.size() - 1) << "the paella left the board";
}

TEST(BoardRefresh, AChangeMadeWhileARefreshRunsIsNotOverwritten)
{
    ReaderScreen s;
    std::vector<std::string> seen;  // the croquetas' state on every board shown
    s.board->OnRefreshed = [&] {
        if (TLabelComanda *w = s.Named("Croquetas")) seen.push_back(w->Data.Estado);
    };
    // Another station's event: its rows are read before the change and held.
    s.beforeDeliver.Close();
    s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event);
    ASSERT_TRUE(wintest::WaitFor([&] { return s.beforeDeliver.Waiting(); }));
    TLabelComanda *croquetas = s.Named("Croquetas");
    croquetas->SetSelected(true);
    EXPECT_EQ(s.board->Widgets().ApplyState(EstadoPrep::Listo), WriteResult::Done);
    EXPECT_EQ(croquetas->Data.Estado, "2") << "shown at once";
    s.board->Refresh(BoardFilter{});  // the reload every change asks for
    s.beforeDeliver.Open();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(seen, std::vector<std::string>{"2"}) << "the rows read before the change are not shown";
    EXPECT_EQ(s.world.State(s.world.Croquetas.IdEnvio, s.world.Croquetas.NumLinComanda).Estado, "2");
}

TEST(BoardRefresh, RowsWaitForTheEndOfADrag)
{
    ReaderScreen s;
    s.board->Settings.DragDropMenu = true;
    TLabelComanda *sopa = s.Named("Sopa");
    ASSERT_TRUE(s.board->LineStartDrag(sopa->Label));
    const int shown = s.board->RefreshesShown(), reads = s.reads;
    s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event);
    ASSERT_TRUE(wintest::WaitFor([&] { return s.reads > reads; }));
    wintest::Pump(200);
    EXPECT_EQ(s.board->RefreshesShown(), shown) << "not under the finger";
    EXPECT_EQ(s.Named("Sopa"), sopa);
    s.board->LineEndDrag(sopa->Label);
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.board->RefreshesShown(), shown + 1);
}

TEST(BoardRefresh, RowsWaitWhileAModalBoxIsOpen)
{
    ReaderScreen s;
    const int shown = s.board->RefreshesShown(), reads = s.reads;
    int shownWhileOpen = -1;
    QDialog box;
    box.setModal(true);
    QTimer::singleShot(0, [&] { s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event); });
    QTimer::singleShot(50, [&] {
        wintest::WaitFor([&] { return s.reads > reads; });
        wintest::Pump(200);
        shownWhileOpen = s.board->RefreshesShown();
        box.accept();
    });
    box.exec();
    EXPECT_EQ(shownWhileOpen, shown);
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.board->RefreshesShown(), shown + 1);
}

// Rows of an event's refresh come and their board is built while the cook
// touches the croquetas, so it waits; a newer refresh is asked for (the cook
// presses Refrescar) and its read fails, the database gone. Laid out again
// for the outage's banner, the board keeps showing the rows it showed, the
// croquetas selected, and the tap reaches them: not the dish that stands at
// their place among the rows that never reached the screen.
TEST(BoardRefresh, ARelayoutDuringAnOutageKeepsTheSelectionOnTheDishTouched)
{
    ReaderScreen s;
    const std::vector<std::string> shown = s.Texts();
    // An order that comes first: every row of the board moves one place on.
    s.world.Add(kitchen::Comanda{100, 10, "M01"});
    s.world.Add(kitchen::Linea{.IdComanda = 100, .IdEnvio = 100, .IdLin = 100, .Concepto = "Pulpo"});
    s.world.Flush();
    int clockCalls = 0;
    s.board->SetClock([&] {
        // The first call builds the new board's first panel.
        if (++clockCalls == 2) {
            TLabelComanda *croquetas = s.Named("Croquetas");
            croquetas->SetSelected(true);
            croquetas->Paint();
        }
        return db::DateTime::now();
    });
    s.board->Refresh(BoardFilter{}, TPanelMonitor::RefreshKind::Event);
    ASSERT_TRUE(wintest::WaitFor([&] { return clockCalls >= 2; }));
    wintest::Pump(100);
    ASSERT_EQ(s.Texts(), shown) << "the new board waits for the cook";

    // The reader's attachment cut and the database out of its reach.
    {
        db::Transaction t(s.board->Reader()->Connection().Database(), db::TransactionOptions::ReadOnly());
        db::Query q(t);
        q.sql().add("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        q.open();
        const int attachment = q.field(0).asInteger();
        t.commit();
        s.world.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID=" + std::to_string(attachment));
    }
    db::Database &readerDb = s.board->Reader()->Connection().Database();
    readerDb.setConnectionString(readerDb.connectionString() + ".elsewhere");
    s.board->Refresh(BoardFilter{});
    ASSERT_TRUE(s.Settle());
    ASSERT_TRUE(wintest::WaitFor([&] { return !s.errors.empty(); }));

    s.board->setGeometry(0, 36, 1600, 664);
    s.board->Relayout();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Texts(), shown);
    std::vector<std::string> selected;
    for (TLabelComanda *w : s.board->Widgets().SelectedWidgets()) selected.push_back(w->Label->Text().toStdString());
    EXPECT_EQ(selected, std::vector<std::string>{"Croquetas"});
    EXPECT_EQ(s.board->Widgets().ApplyState(EstadoPrep::Listo), WriteResult::Done);
    EXPECT_EQ(s.world.State(s.world.Croquetas.IdEnvio, s.world.Croquetas.NumLinComanda).Estado, "2");
    EXPECT_EQ(s.world.State(100, 0).Estado, "0") << "Pulpo";
}
