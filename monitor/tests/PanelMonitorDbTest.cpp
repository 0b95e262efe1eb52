// The board on the kitchen fixture: a refresh through the board's data, the
// gesture on an order header, the double-click and the drop of a menu dish,
// each written to the database and followed by the reload it asks for.
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/tests/BoardScreen.h"
#include "monitor/tests/KitchenBoard.h"
#include "monitor/tests/TextFit.h"
#include "monitor/tests/WindowTestEnv.h"
#include "testsupport/MessageRecorder.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kitchen::KitchenWorld;

namespace {

struct KitchenScreen {
    KitchenWorld world;
    kitchen::KitchenBoard screen;
    TPanelMonitor *board;
    int fullRefreshes = 0, reloads = 0;

    explicit KitchenScreen(int modo = 0) : screen(world, modo, 1600, 700), board(screen.board)
    {
        board->MouseDownPauseMs = 0;
        board->OnFullRefresh = [this](QObject *) { ++fullRefreshes; };
        board->OnRefresh = [this](QObject *) { ++reloads; };
        board->Refresh(BoardFilter{});
    }
    TLabelComanda *Named(const std::string &text) { return boardscreen::LineNamed(*board, text); }
    TOrderHeader *Header(int panelNumber) { return boardscreen::HeaderOf(*board, panelNumber); }
    int MenuPosition(int idLin)
    {
        return world.Int("SELECT NUM_LIN_MENU FROM LINEACOMANDA WHERE IDLIN_COMANDA=" + std::to_string(idLin));
    }
};

void RunPosted()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::vector<std::string> Shape(const TPanelMonitor &b)
{
    std::vector<std::string> out;
    for (const LayoutPanel &p : b.Layout().Panels)
        out.push_back(p.Mark == LayoutPanel::CourseHeader ? "C:" + p.Caption : "#" + std::to_string(p.Number));
    return out;
}

}  // namespace

TEST(PanelMonitorDb, RefreshBuildsTheOpenOrders)
{
    KitchenScreen s(0);
    EXPECT_EQ(Shape(*s.board),
              (std::vector<std::string>{"#1", "C:PRIMEROS", "#2", "C:SEGUNDOS", "#3", "#4", "C:TERCEROS"}));
    EXPECT_EQ(s.board->OrderPanelCount(), 4);
    // Croquetas 2, Ensalada, Sopa, Entrecot, Merluza, Entrecot -1, Paella 3, Flan 2.
    EXPECT_DOUBLE_EQ(s.board->DishTotal(), 2 + 1 + 1 + 1 + 1 - 1 + 3 + 2);
    EXPECT_EQ(s.Header(1)->Label(TOrderHeader::Title).Text, "Comanda 11 en Mesa 1 | Comedor");
    EXPECT_EQ(s.Header(1)->Label(TOrderHeader::PlaceChange).Text, "Cambio desde Mesa 2|Comedor");
    // Longer than the narrowest column holds: it ends in "…" there.
    const QString title = s.Header(3)->Label(TOrderHeader::Title).Text;
    EXPECT_TRUE(textfit::WholeOrCut(title, QStringLiteral("Comanda 1/1/102 en Terraza 1 | Terraza")));
    EXPECT_TRUE(title.startsWith(QStringLiteral("Comanda 1/1/102 en "))) << title.toStdString();
    EXPECT_EQ(s.Named("Entrecot")->Label->Look().Style, 1u << fsBold);
    EXPECT_EQ(s.Named("Paella")->GetStateImageIndex(), 1);

    // Lines cancelled by a later line carry the look instead of showing both.
    s.board->Settings.ResaltarLineasCanceladas = true;
    s.board->Refresh(BoardFilter{});
    TLabelComanda *entrecot = s.Named("Entrecot");
    EXPECT_TRUE(entrecot->Data.Cancelada);
    EXPECT_EQ(entrecot->Label->Look().FontColor, BoardColor::Red);
    EXPECT_DOUBLE_EQ(s.board->DishTotal(), 2 + 1 + 1 + 1 + 3 + 2);
}

TEST(PanelMonitorDb, HeaderGestureChangesExactlyItsPanel)
{
    KitchenScreen s(0);
    TOrderHeader *h = s.Header(1);  // order 101, first course
    s.board->HeaderGesture(h, 24);  // check mark: ready
    EXPECT_TRUE(s.board->ActionDone());
    EXPECT_EQ(s.board->SelectedCount(), 0);
    EXPECT_EQ(s.world.State(1, 1).Estado, "2") << "Croquetas";
    EXPECT_EQ(s.world.State(1, 1000).Estado, "2") << "Ensalada";
    EXPECT_EQ(s.world.State(1, 1001).Estado, "2") << "Sopa";
    EXPECT_EQ(s.world.State(1, 2).Estado, "1") << "Entrecot, second course, another panel";
    EXPECT_EQ(s.world.State(1, 2000).Estado, "0") << "Merluza";
    // The finger lifts: one reload, after the event.
    s.board->HeaderMouseUp(h);
    EXPECT_FALSE(s.board->ActionDone());
    EXPECT_EQ(s.reloads, 0);
    RunPosted();
    EXPECT_EQ(s.reloads, 1);

    // An unknown gesture changes nothing and asks for no reload.
    s.board->Refresh(BoardFilter{});
    s.board->HeaderGesture(s.Header(1), 1);
    s.board->HeaderMouseUp(s.Header(1));
    RunPosted();
    EXPECT_EQ(s.reloads, 1);
}

TEST(PanelMonitorDb, DoubleClickAdvancesTheLine)
{
    KitchenScreen s(0);
    s.board->Settings.AvanEstDblClickPlatos = true;
    s.board->Refresh(BoardFilter{});
    TLabelComanda *croquetas = s.Named("Croquetas");
    QTest::mouseDClick(croquetas->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*croquetas));
    EXPECT_EQ(s.world.State(1, 1).Estado, "1");
    EXPECT_EQ(s.board->SelectedCount(), 0);
    RunPosted();
    EXPECT_EQ(s.reloads, 1);
}

TEST(PanelMonitorDb, MenuDishDropRenumbersTheMenu)
{
    KitchenScreen s(0);
    s.board->Settings.DragDropMenu = true;
    s.board->Refresh(BoardFilter{});
    TLabelComanda *sopa = s.Named("Sopa"), *ensalada = s.Named("Ensalada"), *croquetas = s.Named("Croquetas");
    ASSERT_TRUE(sopa->Label->Draggable);
    EXPECT_FALSE(croquetas->Label->Draggable);
    ASSERT_TRUE(s.board->LineStartDrag(sopa->Label));
    const TLabelDragObject &drag = *s.board->DragObject();
    EXPECT_FALSE(drag.Image.isNull());
    EXPECT_TRUE(s.board->LineDragOver(ensalada->Label, drag));
    EXPECT_FALSE(s.board->LineDragOver(croquetas->Label, drag)) << "not a dish of the menu group";
    EXPECT_FALSE(s.board->LineDragOver(sopa->Label, drag)) << "onto itself";
    s.board->LineDragDrop(ensalada->Label);
    EXPECT_EQ(s.MenuPosition(2), 1000) << "Sopa takes Ensalada's place";
    EXPECT_EQ(s.MenuPosition(1), 1001);
    s.board->LineEndDrag(sopa->Label);
    EXPECT_EQ(s.board->DragObject(), nullptr);
    RunPosted();
    EXPECT_EQ(s.fullRefreshes, 1);
}

TEST(PanelMonitorDb, LockedTicketStopsTheDrag)
{
    KitchenScreen s(0);
    s.world.AddParkedTicket(101, "S", "TPV-2");
    s.world.Flush();
    s.board->Settings.DragDropMenu = true;
    s.board->Refresh(BoardFilter{});
    testsupport::MessageRecorder messages;
    EXPECT_FALSE(s.board->LineStartDrag(s.Named("Sopa")->Label));
    EXPECT_EQ(s.board->DragObject(), nullptr);
    RunPosted();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().message, "Ticket bloqueado en otra sesión\nen el terminal TPV-2");
}

namespace {

// A message box as the program shows it: its event loop runs whatever was
// queued, here a rebuild of the board that frees every line widget.
struct ModalBoxThatRebuilds : testsupport::MessageRecorder {
    TPanelMonitor *board = nullptr;
    bool handlerRunning = false;
    std::vector<bool> shownInsideHandler;
    int showMessage(const framework::MessageRequest &request) override
    {
        shownInsideHandler.push_back(handlerRunning);
        board->Refresh(BoardFilter{});
        return testsupport::MessageRecorder::showMessage(request);
    }
};

}  // namespace

// A write that fails inside a line's handler is reported once the handler is
// done with its widgets; the program goes on and the rows stay as they were.
TEST(PanelMonitorDb, AFailedWriteIsShownAfterTheHandlerThatMadeIt)
{
    KitchenScreen s(0);
    s.world.FailUpdatesWhen("LINEACOMANDA", "NEW.CONCEPTO = 'Croquetas'");
    s.board->Settings.AvanEstDblClickPlatos = true;
    s.board->Refresh(BoardFilter{});
    ModalBoxThatRebuilds box;
    box.board = s.board;
    struct Path {
        const char *name;
        std::function<void()> run;
    };
    const Path paths[] = {
        {"double-click", [&] { s.Named("Croquetas")->LabelDblClick(); }},
        {"state button",
         [&] {
             s.Named("Croquetas")->SetSelected(true);
             s.Named("Ensalada")->SetSelected(true);
             s.board->Widgets().ApplyState(EstadoPrep::Listo);
         }},
        {"header gesture", [&] { s.board->HeaderGesture(s.Header(1), 24); }},
    };
    for (const Path &p : paths) {
        SCOPED_TRACE(p.name);
        box.clear();
        box.shownInsideHandler.clear();
        box.handlerRunning = true;
        p.run();
        box.handlerRunning = false;
        EXPECT_TRUE(box.empty()) << "no box while the handler still uses its widgets";
        RunPosted();
        ASSERT_EQ(box.messages().size(), 1u);
        EXPECT_EQ(box.shownInsideHandler, std::vector<bool>{false});
        EXPECT_NE(box.last().message.find("Fallo de escritura de prueba"), std::string::npos);
        EXPECT_EQ(box.last().flags & mb::IconMask, mb::IconError);
        EXPECT_EQ(s.world.State(1, 1).Estado, "0") << "Croquetas";
        EXPECT_EQ(s.world.State(1, 1000).Estado, "0") << "Ensalada: the batch was rolled back";
        EXPECT_EQ(s.board->SelectedCount(), 0);
        s.board->Refresh(BoardFilter{});
    }
}

// A database error while checking the parked ticket at the start of a drag is
// reported like any other board error; no drag starts and the program goes on.
TEST(PanelMonitorDb, AFailingLockCheckStopsOnlyTheDrag)
{
    KitchenScreen s(0);
    s.board->Settings.DragDropMenu = true;
    s.board->Refresh(BoardFilter{});
    s.world.Exec("ALTER TABLE TICKET_APARCADO ALTER COLUMN VALIDADO TO VALIDADO_ANTES");
    testsupport::MessageRecorder messages;
    bool started = true;
    EXPECT_NO_THROW(started = s.board->LineStartDrag(s.Named("Sopa")->Label));
    EXPECT_FALSE(started);
    EXPECT_EQ(s.board->DragObject(), nullptr);
    RunPosted();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconError);
    EXPECT_NE(messages.last().message.find("VALIDADO"), std::string::npos) << messages.last().message;
    EXPECT_EQ(s.MenuPosition(2), 1001) << "nothing moved";
}

TEST(PanelMonitorDb, RefreshDuringADragWaitsForItsEnd)
{
    KitchenScreen s(0);
    s.board->Settings.DragDropMenu = true;
    s.board->Refresh(BoardFilter{});
    TLabelComanda *sopa = s.Named("Sopa");
    ASSERT_TRUE(s.board->LineStartDrag(sopa->Label));
    s.board->Refresh(BoardFilter{});
    EXPECT_EQ(s.Named("Sopa"), sopa) << "the dragged line is not rebuilt under the finger";
    s.board->LineEndDrag(sopa->Label);
    RunPosted();
    EXPECT_NE(s.board->Widgets().GetCount(), 0);
    EXPECT_EQ(s.fullRefreshes, 0);
}

// Another monitor drops Sopa on Ensalada while this board, not read again,
// still shows Ensalada at the place Sopa now has: the double-click on
// Ensalada writes nothing, the cook is told once the handler is over and the
// board is read again; read again, the double-click reaches Ensalada. So too
// when a terminal wrote the menu's rows without line ids.
TEST(PanelMonitorDb, ADoubleClickOnADishAnotherMonitorMovedWritesNothingAndReloads)
{
    for (const bool lineIds : {true, false}) {
        SCOPED_TRACE(lineIds ? "rows with line ids" : "rows without line ids");
        KitchenScreen s(0);
        if (!lineIds)
            s.world.Exec("UPDATE LINEACOMANDA SET IDLIN_COMANDA=NULL WHERE IDCOMANDA=101 AND PARTEDEMENU='S'");
        s.board->Settings.AvanEstDblClickPlatos = true;
        s.board->Refresh(BoardFilter{});
        {
            auto otherDb = s.world.Db().connectAgain();
            db::Transaction reads(*otherDb, db::TransactionOptions::ReadOnly()), tr(*otherDb);
            db::Statement sql(tr);
            TPanelMonitorData other(reads, sql);
            other.Monitor = BoardMonitor{"COC", 0, 4, 0};
            other.Permissions.PermisoCambioMenu = [] { return 15; };
            other.Refresh(BoardFilter{});
            std::optional<TLineaComandaData> sopa, ensalada;
            for (const BoardRow &r : other.Rows) {
                if (r.Concepto == "Sopa") sopa = TLineaComandaData::FromRow(r, false);
                if (r.Concepto == "Ensalada") ensalada = TLineaComandaData::FromRow(r, false);
            }
            ASSERT_TRUE(sopa && ensalada);
            ASSERT_EQ(other.LineDragDrop(*sopa, *ensalada), WriteResult::Done);
        }
        ASSERT_EQ(s.world.State(1, 1000).Estado, "0");
        ASSERT_EQ(s.world.Text("SELECT CONCEPTO FROM LINEACOMANDA WHERE IDENVIO_COMANDA=1 AND NUM_LIN_COMANDA=1000"),
                  "Sopa");

        testsupport::MessageRecorder messages;
        TLabelComanda *ensalada = s.Named("Ensalada");
        QTest::mouseDClick(ensalada->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*ensalada));
        EXPECT_EQ(s.world.State(1, 1000).Estado, "0") << "Sopa";
        EXPECT_EQ(s.world.State(1, 1001).Estado, "0") << "Ensalada";
        EXPECT_TRUE(messages.empty()) << "no box inside the handler";
        RunPosted();
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.last().message, TPanelMonitorData::kLineChangedMessage);
        EXPECT_EQ(messages.last().flags & mb::IconMask, mb::IconWarning);
        EXPECT_EQ(s.reloads, 1);

        s.board->Refresh(BoardFilter{});
        ensalada = s.Named("Ensalada");
        QTest::mouseDClick(ensalada->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*ensalada));
        EXPECT_EQ(s.world.State(1, 1001).Estado, "1") << "Ensalada";
        EXPECT_EQ(s.world.State(1, 1000).Estado, "0") << "Sopa";
        EXPECT_EQ(messages.messages().size(), 1u);
    }
}

// Another terminal writes the dishes of an order with nothing but their key,
// their monitor and, for one of them, its name: no time, quantity, course,
// menu flag, menu group nor menu code. The board shows both in the order's
// panel, with cancelled lines marked or not, and a touch and "Listo" reach them.
TEST(PanelMonitorDb, DishesWrittenWithOnlyTheirKeysShowInTheirOrdersPanel)
{
    KitchenScreen s(0);
    s.world.Add(kitchen::Comanda{.Id = 600, .NumComanda = 60, .Localizador = "T01", .MinutosEnvio = 2});
    s.world.Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, NUM_LIN_COMANDA, CODMON_, CONCEPTO) "
                 "VALUES (600, 600, 1, 'COC', 'Lubina')");
    s.world.Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, NUM_LIN_COMANDA, CODMON_) "
                 "VALUES (600, 600, 2, 'COC')");
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "cancelled lines marked" : "cancelled lines not marked");
        s.board->Settings.ResaltarLineasCanceladas = marked;
        s.board->Refresh(BoardFilter{});
        EXPECT_EQ(std::count_if(s.board->Data()->Rows.begin(), s.board->Data()->Rows.end(),
                                [](const BoardRow &r) { return r.IdEnvioComanda == 600; }),
                  2)
            << "the board's statement returns them";
        std::vector<TLabelComanda *> sparse;
        for (int i = 0; i < s.board->Widgets().GetCount(); ++i)
            if (s.board->Widgets().GetItem(i)->Data.IdEnvioComanda == 600) sparse.push_back(s.board->Widgets().GetItem(i));
        ASSERT_EQ(sparse.size(), 2u);
        auto *panel = dynamic_cast<TBoardPanel *>(sparse[0]->Label->parentWidget());
        ASSERT_NE(panel, nullptr);
        const TOrderHeader *header = panel->Header;
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->Label(TOrderHeader::Title).Text, "Comanda 60 en Terraza 1 | Terraza");
        EXPECT_EQ(sparse[0]->Label->Text().toStdString(), "Lubina");
        EXPECT_EQ(sparse[1]->Label->Text().toStdString(), "");
        for (const TLabelComanda *w : sparse) {
            EXPECT_EQ(w->Label->parentWidget(), panel) << "in the order's panel";
            EXPECT_TRUE(w->Label->isVisible());
            EXPECT_LE(w->Label->geometry().bottom(), panel->height());
        }
        EXPECT_DOUBLE_EQ(s.board->DishTotal(), marked ? 2 + 1 + 1 + 1 + 3 + 2 : 2 + 1 + 1 + 1 + 1 - 1 + 3 + 2)
            << "no quantity adds nothing";
        if (!marked) panel->grab().save(wintest::ScreenshotPath(QStringLiteral("board-dishes-with-only-their-keys.png")));
    }

    TLabelComanda *lubina = s.Named("Lubina");
    ASSERT_NE(lubina, nullptr);
    QTest::mouseClick(lubina->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*lubina));
    EXPECT_EQ(s.board->SelectedCount(), 1);
    EXPECT_EQ(s.board->Widgets().ApplyState(EstadoPrep::Listo), WriteResult::Done);
    EXPECT_EQ(s.world.State(600, 1).Estado, "2");
    EXPECT_EQ(s.world.State(600, 2).Estado, "0");
}

// A terminal wrote a dish (and its extra) without its sending or without its
// kitchen-order line number: no write can name its row. The board shows it,
// but no touch reaches it: it takes no selection nor double-click, and the
// gesture on its order's header changes the order's other dishes without a
// word about it.
TEST(PanelMonitorDb, ADishWithoutAKeyIsShownButNoTapReachesIt)
{
    for (const char *column : {"IDENVIO_COMANDA", "NUM_LIN_COMANDA"}) {
        SCOPED_TRACE(column);
        KitchenScreen s(0);
        const std::string croquetas = "IDLIN_COMANDA=" + std::to_string(s.world.Croquetas.IdLin);
        s.world.Exec(std::string("UPDATE LINEACOMANDA SET ") + column + "=NULL WHERE " + croquetas);
        s.board->Settings.AvanEstDblClickPlatos = true;
        s.board->Refresh(BoardFilter{});
        testsupport::MessageRecorder messages;
        TLabelComanda *shown = s.Named("Croquetas");
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->Label->isVisible());

        QTest::mouseClick(shown->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*shown));
        EXPECT_FALSE(shown->Selected);
        EXPECT_EQ(s.board->SelectedCount(), 0);
        QTest::mouseDClick(shown->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*shown));
        s.board->HeaderClick(s.Header(1));
        EXPECT_FALSE(shown->Selected) << "the header selects the order's other dishes";
        EXPECT_EQ(s.board->SelectedCount(), 2);
        s.board->ClearSelection();

        s.board->HeaderGesture(s.Header(1), 24);  // check mark: ready
        RunPosted();
        EXPECT_TRUE(messages.empty()) << messages.last().message;
        EXPECT_EQ(s.world.State(1, 1000).Estado, "2") << "Ensalada";
        EXPECT_EQ(s.world.State(1, 1001).Estado, "2") << "Sopa";
        EXPECT_EQ(s.world.Text("SELECT LIST(ESTADO_PREP || '/' || FINALIZADO) FROM LINEACOMANDA WHERE " + croquetas),
                  "0/0,0/0")
            << "the dish and its extra as the terminal wrote them";
        EXPECT_EQ(s.world.PostCalls().size(), 2u);
    }
}

// The cook drops Sopa on Ensalada and, before the board is read again (its
// reload still to come, or the rows laid out again for a banner), acts on a
// dish of that menu: nothing is refused as changed elsewhere, and each
// action reaches the dish the cook touched.
TEST(PanelMonitorDb, AfterItsOwnDropTheBoardActsOnTheMenuBeforeReadingAgain)
{
    using Rows = std::map<std::string, std::string>;
    struct Case {
        const char *name;
        std::function<void(KitchenScreen &)> act;
        Rows after;  // by dish: menu position / kitchen-order line number / state / finished
    };
    const auto tap = [](const char *dish, const std::string &estado) {
        return [=](KitchenScreen &s) {
            TLabelComanda *w = s.Named(dish);
            QTest::mouseClick(w->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*w));
            ASSERT_EQ(s.board->SelectedCount(), 1);
            EXPECT_EQ(s.board->Widgets().ApplyState(estado), WriteResult::Done);
        };
    };
    const auto doubleClick = [](KitchenScreen &s) {
        TLabelComanda *w = s.Named("Sopa");
        QTest::mouseDClick(w->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*w));
    };
    const auto dropBack = [](KitchenScreen &s) {
        TLabelComanda *ensalada = s.Named("Ensalada"), *sopa = s.Named("Sopa");
        ASSERT_TRUE(s.board->LineStartDrag(ensalada->Label));
        ASSERT_TRUE(s.board->LineDragOver(sopa->Label, *s.board->DragObject()));
        s.board->LineDragDrop(sopa->Label);
        s.board->LineEndDrag(ensalada->Label);
    };
    const std::vector<Case> cases = {
        {"Listo on Ensalada", tap("Ensalada", EstadoPrep::Listo),
         {{"Sopa", "1000/1000/0/0"}, {"Ensalada", "1001/1001/2/0"}}},
        {"Finalizado on Sopa", tap("Sopa", EstadoPrep::Finalizado),
         {{"Sopa", "1000/1000/0/1"}, {"Ensalada", "1001/1001/0/0"}}},
        {"double-click on Sopa", doubleClick, {{"Sopa", "1000/1000/1/0"}, {"Ensalada", "1001/1001/0/0"}}},
        {"Ensalada dropped back on Sopa", dropBack, {{"Ensalada", "1000/1000/0/0"}, {"Sopa", "1001/1001/0/0"}}},
    };
    for (const bool relayout : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (relayout ? ", the rows laid out again" : ""));
            KitchenScreen s(0);
            s.board->Settings.DragDropMenu = true;
            s.board->Settings.AvanEstDblClickPlatos = true;
            s.board->Refresh(BoardFilter{});
            TLabelComanda *sopa = s.Named("Sopa");
            ASSERT_TRUE(s.board->LineStartDrag(sopa->Label));
            s.board->LineDragDrop(s.Named("Ensalada")->Label);
            s.board->LineEndDrag(sopa->Label);
            RunPosted();
            ASSERT_EQ(s.fullRefreshes, 1) << "the reload is asked for, and has not come";
            if (relayout) {
                s.board->Relayout();
                ASSERT_TRUE(wintest::WaitFor([&] { return s.board->RefreshIdle(); }));
            }
            testsupport::MessageRecorder messages;
            c.act(s);
            RunPosted();
            EXPECT_TRUE(messages.empty()) << messages.last().message;
            Rows rows;
            for (const char *dish : {"Ensalada", "Sopa"})
                rows[dish] = s.world.Text(
                    "SELECT NUM_LIN_MENU || '/' || NUM_LIN_COMANDA || '/' || ESTADO_PREP || '/' || FINALIZADO FROM "
                    "LINEACOMANDA WHERE IDCOMANDA=101 AND ESEXTRA=0 AND CONCEPTO='" + std::string(dish) + "'");
            EXPECT_EQ(rows, c.after);
        }
}
