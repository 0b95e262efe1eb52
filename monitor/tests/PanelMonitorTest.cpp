// The board on the offscreen screen: widgets built from the layout, touches
// on lines and headers, the selected count and the postponed refresh, the
// elapsed-time timers on an injected clock, scrolling, and a picture of a
// board with every kind of line for a person to look at.
#include "catalogue/Zeltora.h"
#include "monitor/widgets/BalloonHint.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/LabelTimer.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/widgets/StateImages.h"
#include "monitor/tests/BoardScreen.h"
#include "monitor/tests/BoardRows.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace boardrows;

namespace {

struct BalloonRecorder : TBalloonHint {
    struct Shown {
        std::string title, description;
        int image;
        QPoint at;
    };
    std::vector<Shown> shown;
    void ShowBalloon(const std::string &title, const std::string &description, int imageIndex,
                     const QPoint &globalPos) override
    {
        shown.push_back({title, description, imageIndex, globalPos});
    }
};

void RunPosted()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A board host in a visible area, with the clock in the test's hands.
struct Screen {
    struct App {
        App() { testsupport::qtApp(); }
    } app;  // before any widget
    QWidget area;
    TZeltora monitor;
    std::unique_ptr<TImageList> icons = MakeStateImageList();
    BalloonRecorder balloon;
    TPanelMonitor *board;
    db::DateTime now = kNow;
    int fullRefreshes = 0, reloads = 0;

    explicit Screen(int modo = 0, int width = 1300, int height = 700, bool reference = false)
    {
        area.resize(width, height);
        monitor.Codigo = "COC";
        monitor.MODO = static_cast<std::int16_t>(modo);
        board = new TPanelMonitor(&area);
        board->MouseDownPauseMs = 0;
        board->SetClock([this] { return now; });
        board->Settings.MostrarReferenciaComanda = reference;
        board->SetMonitor(monitor);
        board->SetStateImages(icons.get());
        board->SetBalloonHint(&balloon);
        board->OnFullRefresh = [this](QObject *) { ++fullRefreshes; };
        board->OnRefresh = [this](QObject *) { ++reloads; };
        board->setGeometry(0, 0, width, height);
        area.show();
    }
    void Build(const std::vector<BoardRow> &rows) { board->BuildBoard(rows); }
    TLabelComanda *Item(int i) { return board->Widgets().GetItem(i); }
    TLabelComanda *Named(const std::string &text) { return boardscreen::LineNamed(*board, text); }
    TOrderHeader *Header(int panelNumber) { return boardscreen::HeaderOf(*board, panelNumber); }
    // A click in the middle of a line's text.
    void Click(TLabelComanda *w)
    {
        QTest::mouseClick(w->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*w));
    }
};

std::vector<BoardRow> OrderWithExtraAndComment()
{
    BoardRow croquetas = Dish("A", "Croquetas");
    croquetas.Comentario = "sin gluten";
    BoardRow alioli = Dish("A", "Alioli");
    alioli.EsExtra = true;
    return {croquetas, alioli, Dish("A", "Sopa"), Dish("A", "Flan"), Dish("B", "Paella")};
}

}  // namespace

TEST(PanelMonitor, WidgetsFollowTheLayout)
{
    Screen s(2);
    s.Build(OrderWithExtraAndComment());
    const TBoardLayout &l = s.board->Layout();
    ASSERT_EQ(s.board->Panels().size(), l.Panels.size());
    for (std::size_t i = 0; i < l.Panels.size(); ++i) {
        const LayoutRect &r = l.Panels[i].Rect;
        EXPECT_EQ(s.board->Panels()[i]->geometry(), QRect(r.Left, r.Top, r.Width, r.Height));
    }
    ASSERT_EQ(s.board->Widgets().GetCount(), static_cast<int>(l.Lines.size()));
    for (int i = 0; i < s.board->Widgets().GetCount(); ++i) EXPECT_EQ(s.Item(i)->Label->Tag, i);
    EXPECT_EQ(s.board->OrderPanelCount(), 2);
    EXPECT_EQ(s.board->Timers().size(), 2u) << "one elapsed-time label per header";
    EXPECT_TRUE(s.board->isVisible()) << "shown again after the build";
    EXPECT_EQ(s.Header(1)->Hint, "1");
    EXPECT_EQ(s.Header(1)->Label(TOrderHeader::Title).Text, "Comanda 7 en Mesa M01 | Comedor");

    // A rebuild starts from a clear board scrolled home.
    s.board->move(-300, 0);
    s.Build({Dish("C", "Pan")});
    EXPECT_EQ(s.board->x(), 0);
    EXPECT_EQ(s.board->Widgets().GetCount(), 1);
    EXPECT_EQ(s.board->Panels().size(), 1u);
    s.Build({});
    EXPECT_TRUE(s.board->Panels().empty());
    EXPECT_EQ(s.board->OrderPanelCount(), 0);
    EXPECT_EQ(s.board->DishTotal(), 0);
}

TEST(PanelMonitor, TouchingALineTogglesItsSelection)
{
    Screen s(2);
    s.Build(OrderWithExtraAndComment());
    TLabelComanda *sopa = s.Named("Sopa");
    s.Click(sopa);
    EXPECT_TRUE(sopa->Selected);
    EXPECT_EQ(s.board->SelectedCount(), 1);
    EXPECT_EQ(sopa->Label->Look().Back, LineLook::Background::Selected);
    s.Click(sopa);
    EXPECT_FALSE(sopa->Selected);
    EXPECT_EQ(s.board->SelectedCount(), 0);
    EXPECT_EQ(sopa->Label->Look().Back, LineLook::Background::Transparent);

    // Extras and comment lines cannot be selected.
    s.Click(s.Named("Alioli"));
    s.Click(s.Named("sin gluten"));
    EXPECT_EQ(s.board->SelectedCount(), 0);
    // Outside its text a line takes no touch.
    QTest::mouseClick(sopa->Label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(sopa->Selected);
}

TEST(PanelMonitor, HeaderClickInvertsTheSelectionOfItsPanel)
{
    Screen s(2, 1300, 300);
    std::vector<BoardRow> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(Dish("A", "plato " + std::to_string(i)));
    rows.push_back(Dish("B", "Paella"));
    s.Build(rows);
    // The first panel takes what fits, the rest continues without header.
    const int first = static_cast<int>(s.board->LinesOfPanel("1").size());
    ASSERT_GT(first, 1);
    ASSERT_LT(first, 12);
    EXPECT_EQ(static_cast<int>(s.board->LinesOfPanel("2").size()), 12 - first);
    s.Named("plato 0")->SetSelected(true);
    s.Named("plato 0")->Paint();
    QTest::mouseClick(s.Header(1), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(s.Named("plato 0")->Selected);
    for (int i = 1; i < first; ++i) EXPECT_TRUE(s.Named("plato " + std::to_string(i))->Selected) << i;
    for (int i = first; i < 12; ++i) EXPECT_FALSE(s.Named("plato " + std::to_string(i))->Selected) << "continuation " << i;
    EXPECT_FALSE(s.Named("Paella")->Selected);
    EXPECT_EQ(s.board->SelectedCount(), first - 1);
    EXPECT_EQ(s.Header(2), nullptr) << "a continuation panel has no header";
}

TEST(PanelMonitor, PlaceChangeNoticeTakesNoClick)
{
    Screen s(0);
    BoardRow r = Dish("A", "Sopa");
    r.LocalizadorOld = "M02";
    s.Build({r});
    TOrderHeader *h = s.Header(1);
    ASSERT_TRUE(h->Has(TOrderHeader::PlaceChange));
    QTest::mouseClick(h, Qt::LeftButton, {}, h->Label(TOrderHeader::PlaceChange).Rect.center());
    EXPECT_EQ(s.board->SelectedCount(), 0);
    QTest::mouseClick(h, Qt::LeftButton, {}, h->Label(TOrderHeader::Title).Rect.center());
    EXPECT_EQ(s.board->SelectedCount(), 1);
}

TEST(PanelMonitor, HeaderStrokeGoesToTheRecognizer)
{
    Screen s(2);
    std::vector<QPointF> seen;
    s.board->GestureRecognizer = [&](const std::vector<QPointF> &stroke) {
        seen = stroke;
        return 27;
    };
    s.Build({Dish("A", "Sopa"), Dish("A", "Flan")});
    TOrderHeader *h = s.Header(1);
    auto stroke = [&] {
        QTest::mousePress(h, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(h, QPoint(60, 12));
        QTest::mouseMove(h, QPoint(120, 14));
        QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(120, 14));
        RunPosted();
    };
    // Without GestosTactiles a stroke is a click: it selects the order.
    stroke();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(s.board->SelectedCount(), 2);
    EXPECT_EQ(s.reloads, 0);

    s.board->GestosTactiles = true;
    stroke();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), QPointF(10, 10));
    EXPECT_EQ(seen.back(), QPointF(120, 14));
    // The circle applies its state to the order (no data here) and leaves
    // nothing selected; the finger lifting asks for one reload.
    EXPECT_EQ(s.board->SelectedCount(), 0);
    EXPECT_FALSE(s.board->ActionDone());
    EXPECT_EQ(s.reloads, 1);
}

TEST(PanelMonitor, PostponedRefreshRunsOnceWhenTheSelectionEmpties)
{
    Screen s(2);
    s.Build(OrderWithExtraAndComment());
    s.Click(s.Named("Sopa"));
    s.Click(s.Named("Flan"));
    s.board->PendingRefresh = 2;  // two database events while lines were selected
    s.Click(s.Named("Sopa"));
    RunPosted();
    EXPECT_EQ(s.fullRefreshes, 0);
    EXPECT_EQ(s.board->PendingRefresh, 2);
    s.Click(s.Named("Flan"));
    EXPECT_EQ(s.fullRefreshes, 0) << "never inside the touch handler";
    EXPECT_EQ(s.board->PendingRefresh, 0);
    RunPosted();
    EXPECT_EQ(s.fullRefreshes, 1);

    // A state applied to the selection empties it the same way.
    s.Click(s.Named("Paella"));
    s.board->PendingRefresh = 1;
    s.board->Widgets().ApplyState("2");
    RunPosted();
    EXPECT_EQ(s.fullRefreshes, 2);
    EXPECT_EQ(s.board->SelectedCount(), 0);
}

TEST(PanelMonitor, ExtraKeepsItsIconHidden)
{
    Screen s(2);
    BoardRow extra = Dish("A", "Alioli");
    extra.EsExtra = true;
    extra.EstadoPrep = "2";
    s.Build({Dish("A", "Croquetas"), extra});
    TLabelComanda *alioli = s.Named("Alioli");
    for (bool v : {true, false}) {
        s.board->SelectAllLines(v);
        EXPECT_FALSE(alioli->Label->Look().IconVisible);
    }
}

TEST(PanelMonitor, DoubleClickReloadsAfterTheEvent)
{
    Screen s(2);
    s.board->Settings.AvanEstDblClickPlatos = true;
    s.Build({Dish("A", "Sopa")});
    TLabelComanda *sopa = s.Named("Sopa");
    QTest::mouseDClick(sopa->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*sopa));
    EXPECT_EQ(s.reloads, 0);
    EXPECT_FALSE(sopa->Selected);
    EXPECT_EQ(s.board->SelectedCount(), 0);
    RunPosted();
    EXPECT_EQ(s.reloads, 1);
}

TEST(PanelMonitor, TheThousandthWidgetIsADishLine)
{
    Screen s(2);
    std::vector<BoardRow> rows;
    for (int i = 0; i < 1000; ++i) rows.push_back(Dish("O" + std::to_string(i / 5), "plato " + std::to_string(i)));
    s.Build(rows);
    TLabelComanda *w = s.Item(999);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Label->Tag, 999);
    EXPECT_EQ(w->Label->Line().Kind, LineKind::Dish);
    EXPECT_TRUE(w->Label->HasMouseDown);
    w->LabelMouseDown();
    EXPECT_TRUE(w->Selected);
}

// A touch lets the messages already waiting run before its pause: a timer's
// tick or an event that came meanwhile is not held back by it, and the line
// touched is shown selected.
TEST(PanelMonitor, ATouchLetsWaitingMessagesRunBeforeItsPause)
{
    Screen s(2);
    s.Build({Dish("A", "Sopa"), Dish("A", "Flan")});
    RunPosted();
    s.board->MouseDownPauseMs = 200;
    TLabelComanda *sopa = s.Named("Sopa");
    ASSERT_NE(sopa, nullptr);
    bool ran = false, selectedThen = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            selectedThen = sopa->Selected;
        },
        Qt::QueuedConnection);
    QTest::mousePress(sopa->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*sopa));
    EXPECT_TRUE(ran) << "what was waiting ran inside the touch";
    EXPECT_TRUE(selectedThen) << "after the line was selected";
    QTest::mouseRelease(sopa->Label, Qt::LeftButton, {}, boardscreen::TextCentre(*sopa));
    EXPECT_TRUE(sopa->Selected);
    EXPECT_EQ(s.board->SelectedCount(), 1);
}

TEST(PanelMonitor, ScrollingByColumns)
{
    Screen s(2, 1000, 400);
    std::vector<BoardRow> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Dish("O" + std::to_string(i), "x"));
    s.Build(rows);
    // Three steps of 300 wider than the visible 1000.
    s.board->resize(1900, 400);
    s.board->ScrollRight();
    s.board->ScrollRight();
    s.board->ScrollRight();
    EXPECT_EQ(s.board->x(), -900);
    s.board->ScrollRight();
    EXPECT_EQ(s.board->x(), -900);
    s.board->move(-450, 0);
    s.board->ScrollLeft();
    EXPECT_EQ(s.board->x(), -150);
    s.board->ScrollLeft();
    EXPECT_EQ(s.board->x(), 0);
    s.board->ScrollLeft();
    EXPECT_EQ(s.board->x(), 0);
    s.board->ScrollEnd();
    EXPECT_EQ(s.board->x(), -900);
    s.board->ScrollHome();
    EXPECT_EQ(s.board->x(), 0);

    // The summary panel covers the right 300 pixels.
    testsupport::TempDir dir;
    TConfigMonitor config(dir.file("Zeltora.ini"));
    config.SetMostrarPanelResumen(true);
    s.board->SetConfig(&config);
    s.board->ScrollEnd();
    EXPECT_EQ(s.board->x(), -1200);
}

TEST(PanelMonitor, PlaceChangeAndCourseCallBlink)
{
    Screen s(0);
    BoardRow r = Dish("A", "Sopa", 1);
    r.LocalizadorOld = "M02";
    r.HoraCambioLoc = SecondsAgo(20);
    r.MaxOrdenEnviado = 1;
    r.HoraEnvOrden = SecondsAgo(10);
    s.Build({r});
    TOrderHeader *h = s.Header(1);
    EXPECT_TRUE(h->Blinking(TOrderHeader::PlaceChange));
    EXPECT_TRUE(h->Blinking(TOrderHeader::CourseCall));
    EXPECT_EQ(h->BlinkTimer(TOrderHeader::PlaceChange)->interval(), 60000);
    EXPECT_EQ(h->BlinkTimer(TOrderHeader::CourseCall)->interval(), 30000);
    // A place-change label slows the shared rhythm.
    EXPECT_EQ(s.board->BlinkOnMs(), 1000);
    EXPECT_EQ(s.board->BlinkOffMs(), 2000);
    // In the blink phase the text takes the contrast of its colour.
    ASSERT_TRUE(s.board->BlinkPhase());
    EXPECT_EQ(h->ShownColor(TOrderHeader::PlaceChange), QColor(Qt::white));
    h->StopBlinkTimer(h->BlinkTimer(TOrderHeader::PlaceChange));
    EXPECT_FALSE(h->Blinking(TOrderHeader::PlaceChange));
    EXPECT_EQ(h->ShownColor(TOrderHeader::PlaceChange), QColor(Qt::black));
    EXPECT_TRUE(h->Blinking(TOrderHeader::CourseCall));
}

// Diner counts and course numbers at the edges of their columns' types show
// as bounded texts on the board, never as "-2147483648 PAX" or "-32768º".
TEST(PanelMonitor, DinersAndCoursesAtTheEdgesOfTheirTypesShowBounded)
{
    const struct {
        int value;
        const char *pax, *course;
    } cases[] = {
        {INT_MIN, "0 PAX", "0º"},       {SHRT_MIN, "0 PAX", "0º"},     {-1, "0 PAX", "0º"},
        {0, "0 PAX", "0º"},             {4, "4 PAX", "4º"},            {99, "99 PAX", "99º"},
        {100, "100 PAX", ">99º"},       {999, "999 PAX", ">99º"},      {1000, ">999 PAX", ">99º"},
        {SHRT_MAX, ">999 PAX", ">99º"}, {INT_MAX, ">999 PAX", ">99º"},
    };
    for (const bool quantityLeft : {false, true}) {
        Screen s(3, 600);
        s.board->Settings.MostrarCantidadIzqOrdenDcha = quantityLeft;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.value) + (quantityLeft ? ", quantity on the left" : ""));
            BoardRow r = Dish("A", "Sopa");
            r.NComensales = c.value;
            r.OrdenArt = c.value;
            s.Build({r});
            TOrderHeader *h = s.Header(1);
            ASSERT_TRUE(h && h->Has(TOrderHeader::Pax));
            EXPECT_EQ(h->Label(TOrderHeader::Pax).Text.toStdString(), c.pax);
            EXPECT_LE(h->Label(TOrderHeader::Pax).Rect.right(), h->width());
            TLineLabel *line = s.Item(0)->Label;
            if (quantityLeft) {
                EXPECT_EQ(line->Text().toStdString(), "Sopa");
                ASSERT_TRUE(line->Line().Course);
                EXPECT_EQ(line->Line().Course->Text, c.course);
            } else {
                EXPECT_EQ(line->Text().toStdString(), std::string(c.course) + " | Sopa");
            }
        }
    }
}

// A menu heading longer than its panel is cut with "…" inside the panel; a
// short one shows whole.
TEST(PanelMonitor, ALongMenuHeadingEndsInAnEllipsisInsideItsPanel)
{
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped menus (bold heading)" : "plain heading");
        Screen s(3, 600);
        s.board->SetColumnWidth(270);
        s.board->Settings.AgruparLineasMenus = grouped;
        BoardRow largo = MenuDish("A", "Ensalada", 700, 1);
        largo.ConceptoMenu = "Menú degustación de temporada con maridaje de vinos de la tierra y postre casero";
        BoardRow corto = MenuDish("A", "Sopa", 701, 1);
        corto.CodigoMenu = "MC";
        s.Build({largo, corto});
        ASSERT_EQ(s.board->Panels().size(), 1u);
        TBoardPanel *panel = s.board->Panels()[0];
        ASSERT_EQ(panel->Texts.size(), 2u);
        const TPaintedText &cut = panel->Texts[0];
        EXPECT_TRUE(cut.Text.endsWith(QStringLiteral("…"))) << cut.Text.toStdString();
        EXPECT_TRUE(QString::fromStdString(largo.ConceptoMenu).startsWith(cut.Text.chopped(1)));
        EXPECT_LE(cut.Rect.right(), panel->width() - 10);
        EXPECT_LE(QFontMetrics(cut.Font).horizontalAdvance(cut.Text), cut.Rect.width());
        EXPECT_EQ(panel->Texts[1].Text.toStdString(), "Menú del día");
    }
}

TEST(LabelTimer, ElapsedTextGreyAndLate)
{
    Screen s(2);
    s.monitor.MAXTIEMPOPREPARACION = 20;
    BoardRow fresh = Dish("A", "Sopa");
    fresh.Hora = fresh.HoraEnvio = SecondsAgo(30);
    BoardRow old = Dish("B", "Flan");
    old.HoraEnvio = MinutesAgo(59);
    s.Build({fresh, old});
    TOrderHeader *a = s.Header(1), *b = s.Header(2);
    TLabelTimer *ta = s.board->Timers()[0].get(), *tb = s.board->Timers()[1].get();
    EXPECT_EQ(ta->Timer->interval(), 10000);
    EXPECT_TRUE(ta->Timer->isActive());
    EXPECT_EQ(b->Label(TOrderHeader::Elapsed).Text, "59 min (12:01)");
    EXPECT_EQ(a->OrderPanel()->Color(), BoardColor::PanelRecent);
    EXPECT_EQ(b->Color(), BoardColor::HeaderLate) << "59 minutes passes 20";
    EXPECT_EQ(a->Color(), BoardColor::Header);

    s.now = kNow.addSeconds(20);  // 50 s since the send
    ta->TimerTimer();
    EXPECT_EQ(a->OrderPanel()->Color(), BoardColor::PanelRecent);
    s.now = kNow.addSeconds(30);  // a whole minute
    ta->TimerTimer();
    tb->TimerTimer();
    EXPECT_EQ(a->OrderPanel()->Color(), BoardColor::Panel);
    EXPECT_EQ(a->Label(TOrderHeader::Elapsed).Text, "1 min (12:59)");
    EXPECT_EQ(b->Label(TOrderHeader::Elapsed).Text, "59 min (12:01)");
    s.now = kNow.addSeconds(60);
    tb->TimerTimer();
    EXPECT_EQ(b->Label(TOrderHeader::Elapsed).Text, "1 h 0 min (12:01)");

    // With a limit of 20 the header turns red at 21 whole minutes.
    s.now = kNow.addSeconds(30 + 19 * 60);
    ta->TimerTimer();
    EXPECT_EQ(a->Color(), BoardColor::Header);
    s.now = kNow.addSeconds(30 + 20 * 60);
    ta->TimerTimer();
    EXPECT_EQ(a->Color(), BoardColor::HeaderLate);

    // Without a limit, never.
    s.monitor.MAXTIEMPOPREPARACION = 0;
    s.Build({old});
    s.now = kNow.addSeconds(3600 * 5);
    s.board->Timers()[0]->TimerTimer();
    EXPECT_EQ(s.Header(1)->Color(), BoardColor::Header);
}

TEST(LabelTimer, CommentBlockTakesThePanelsNewColour)
{
    Screen s(2);
    BoardRow r = Dish("A", "Croquetas");
    r.Hora = r.HoraEnvio = SecondsAgo(30);
    r.Comentario = "sin gluten";
    s.Build({r});
    TBoardPanel *panel = s.board->Panels()[0];
    const LayoutCommentBlock &block = s.board->Layout().Panels[0].Blocks[0];
    const QPoint inside(block.Rect.Right() - 2, block.Rect.Bottom() - 2);
    EXPECT_EQ(panel->grab().toImage().pixelColor(inside), BoardQColor(BoardColor::PanelRecent));
    s.now = kNow.addSeconds(30);
    s.board->Timers()[0]->TimerTimer();
    EXPECT_EQ(panel->grab().toImage().pixelColor(inside), BoardQColor(BoardColor::Panel));
}

TEST(LineaComandaTimer, OverdueDishWarns)
{
    Screen s(2);
    s.board->Settings.MostrarTiempoLinea = true;
    BoardRow sopa = Dish("A", "Sopa");
    sopa.TiempoPrepPlato = 5;
    sopa.Cantidad = 2;
    sopa.HoraEnvio = MinutesAgo(10);
    BoardRow pan = Dish("A", "Pan");  // no preparation time
    pan.HoraEnvio = MinutesAgo(100);
    s.Build({sopa, pan});
    TLineLabel *label = s.Named("Sopa")->Label;
    TLineaComandaTimer *t = label->TimeTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Allowance, 10);
    EXPECT_EQ(t->Timer->interval(), 10000);
    EXPECT_EQ(label->TimeText(), "00:10");
    EXPECT_FALSE(label->TimeOverdue());
    // Not overdue yet: a click on the time shows nothing.
    const QRect time = label->TimeGeometry().translated(0, -label->y());
    QTest::mouseClick(label, Qt::LeftButton, {}, time.center());
    EXPECT_TRUE(s.balloon.shown.empty());

    s.now = kNow.addSeconds(60);
    t->TimerTimer();
    EXPECT_EQ(label->TimeText(), "00:11");
    EXPECT_TRUE(label->TimeOverdue());
    QTest::mouseClick(label, Qt::LeftButton, {}, label->TimeGeometry().translated(0, -label->y()).center());
    ASSERT_EQ(s.balloon.shown.size(), 1u);
    EXPECT_EQ(s.balloon.shown[0].title, "Tiempo de Preparación Excedido");
    EXPECT_EQ(s.balloon.shown[0].description, "Se ha superado el tiempo de preparación de Sopa en 1 minutos");
    EXPECT_EQ(s.balloon.shown[0].image, 19);
    EXPECT_EQ(s.balloon.shown[0].at, label->mapToGlobal(label->TimeGeometry().topLeft() - label->pos()));

    TLineLabel *panLabel = s.Named("Pan")->Label;
    panLabel->TimeTimer()->TimerTimer();
    EXPECT_EQ(panLabel->TimeText(), "01:41");
    EXPECT_FALSE(panLabel->TimeOverdue()) << "an allowance of 0 never warns";
}

TEST(LineaComandaTimer, HighlightOfAChangedDishEnds)
{
    Screen s(3);
    s.board->Settings.MinsComandaHL = 1;
    BoardRow r = Dish("A", "Sopa");
    r.OrdenArt = 1;
    r.FechaHoraEnvio = MinutesAgo(30);
    r.LastUpdate = SecondsAgo(30);
    s.Build({r});
    ASSERT_EQ(s.board->Widgets().GetCount(), 1);
    TLineLabel *label = s.Item(0)->Label;
    EXPECT_EQ(label->Text(), "1º | Sopa");
    EXPECT_EQ(label->Look().Back, LineLook::Background::Highlight);
    EXPECT_EQ(label->ShownBackground(), BoardQColor(BoardColor::PanelRecent));
    TLineaComandaTimer *t = label->HighlightTimer();
    ASSERT_NE(t, nullptr);
    s.now = kNow.addSeconds(20);
    t->TimerTimer();
    EXPECT_EQ(label->Look().Back, LineLook::Background::Highlight);
    s.now = kNow.addSeconds(30);
    t->TimerTimer();
    EXPECT_EQ(label->Look().Back, LineLook::Background::Transparent);
    EXPECT_EQ(t->Timer, nullptr) << "the timer is gone, the object stays with its label";
    // A later repaint no longer treats it as highlighted.
    s.Item(0)->Paint();
    EXPECT_EQ(label->Look().Back, LineLook::Background::Transparent);
}

// A picture of two boards with every kind of line, written beside the test
// program for a person to look at.
namespace {

// A white canvas for the screenshots, the boards placed on it.
void WhiteCanvas(QWidget &canvas, int width, int height)
{
    testsupport::qtApp();
    canvas.resize(width, height);
    canvas.setAutoFillBackground(true);
    QPalette pal = canvas.palette();
    pal.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(pal);
}

// Saves what the canvas shows beside the test program, for a person to look at.
void SaveCanvas(QWidget &canvas, const char *name)
{
    canvas.show();
    RunPosted();
    const QImage image = canvas.grab().toImage();
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/" + name;
    ASSERT_TRUE(image.save(QString::fromStdString(path))) << path;
    std::printf("board screenshot: %s\n", path.c_str());
    EXPECT_FALSE(image.isNull());
}

}  // namespace

TEST(PanelMonitorScreenshot, EveryKindOfLine)
{
    testsupport::qtApp();
    QWidget canvas;
    WhiteCanvas(canvas, 1600, 1130);

    // Restaurant mode: courses, a moved order with reference and a called
    // course, every state, a menu, extras, comments, a cancelled dish, the
    // diner and the time of each dish, a late order with a long waiter name.
    Screen s0(0, 1600, 560, true);
    s0.area.setParent(&canvas);
    s0.area.move(0, 0);
    s0.area.show();
    s0.monitor.MAXTIEMPOPREPARACION = 40;
    s0.board->Settings.MostrarTiempoLinea = true;
    s0.board->Settings.ResaltarLineasCanceladas = true;
    s0.board->Settings.ColorExtras = RGBColor(0, 90, 180);
    s0.board->Settings.ColorCantidad = RGBColor(0, 110, 0);
    std::vector<BoardRow> rows;
    auto order1 = [](BoardRow r) {
        r.NumComanda = 11;
        r.LocalizadorOld = "M02";
        r.DescLocOld = "Mesa M02";
        r.NomSalonOld = "Comedor";
        r.HoraCambioLoc = SecondsAgo(20);
        r.Referencia = "Cumpleaños";
        r.MaxOrdenEnviado = 1;
        r.HoraEnvOrden = SecondsAgo(5);
        r.PosComensal = 1;
        r.TiempoPrepPlato = 10;
        return r;
    };
    BoardRow croquetas = order1(Dish("A", "Croquetas de jamón", 1));
    croquetas.Cantidad = 2;
    croquetas.Comentario = "sin gluten\nbien hechas";
    BoardRow alioli = order1(Dish("A", "Alioli", 1));
    alioli.EsExtra = true;
    BoardRow ensalada = order1(MenuDish("A", "Ensalada mixta", 500, 1, "G1", 1));
    ensalada.EstadoPrep = "1";
    BoardRow sopa = order1(MenuDish("A", "Sopa de ajo", 500, 2, "G1", 1));
    sopa.EstadoPrep = "2";
    sopa.PosComensal = 2;
    BoardRow gazpacho = order1(MenuDish("A", "Gazpacho", 500, 3, "G1", 1));
    gazpacho.EstadoPrep = "4";
    BoardRow entrecot = order1(Dish("A", "Entrecot", 1));
    entrecot.LinCancelada = 1;
    BoardRow tarta = order1(Dish("A", "Tarta de queso", 1));
    tarta.EstadoPrep = "-1";
    BoardRow flan = order1(Dish("A", "Flan", 1));
    flan.EstadoPrep = "-2";
    BoardRow cafe = order1(Dish("A", "Café solo", 1));
    cafe.EstadoPrep = "2";
    cafe.Finalizado = true;
    rows = {croquetas, alioli, ensalada, sopa, gazpacho, entrecot, tarta, flan, cafe};
    for (int i = 0; i < 3; ++i) {
        BoardRow late = Dish("B", "Paella valenciana " + std::to_string(i + 1), 2, "T01");
        late.NumComanda = 12;
        late.DescLoc = "Terraza 1";
        late.NomSalon = "Terraza";
        late.NomVendedor = "Maximiliano Fernández de la Vega";
        late.HoraEnvio = late.Hora = MinutesAgo(45);
        late.Cantidad = 3;
        late.CantidadMaxima = 3;
        late.TiempoPrepPlato = 4;
        late.PosComensal = i + 1;
        late.EstadoPrep = i == 0 ? "1" : "0";
        rows.push_back(late);
    }
    BoardRow nueva = Dish("C", "Tortilla de patatas", 2, "M03");
    nueva.NumComanda = 13;
    nueva.Hora = nueva.HoraEnvio = SecondsAgo(20);
    nueva.NomVendedor = "";
    rows.push_back(nueva);
    s0.Build(rows);
    s0.Named("Croquetas de jamón")->LabelMouseDown();  // one selected line

    // Orders with course order: the course in the text, separators between
    // courses, a dish changed a moment ago, a negative quantity, the
    // quantity on the left and the course on the right in the second board.
    Screen s3(3, 1600, 560);
    s3.area.setParent(&canvas);
    s3.area.move(0, 570);
    s3.area.show();
    s3.board->Settings.MostrarTiempoLinea = true;
    auto order3 = [](BoardRow r, int orden) {
        r.NumComanda = 21;
        r.OrdenArt = orden;
        r.MaxOrdenEnviado = 2;
        r.PosComensal = orden;
        r.TiempoPrepPlato = 3;
        r.HoraEnvio = MinutesAgo(12);
        return r;
    };
    BoardRow changed = order3(Dish("D", "Merluza en salsa verde"), 2);
    changed.LastUpdate = SecondsAgo(15);
    BoardRow devuelto = order3(Dish("D", "Pan"), 2);
    devuelto.Cantidad = -1;
    std::vector<BoardRow> rows3 = {order3(Dish("D", "Pimientos de padrón"), 1), order3(Dish("D", "Calamares"), 1),
                                   changed, devuelto, order3(Dish("D", "Natillas"), 3)};
    s3.Build(rows3);
    // The same order with the quantity on the left, beside it.
    QWidget side(&canvas);
    side.setGeometry(330, 570, 330, 560);
    Screen s3b(3, 330, 560);
    s3b.area.setParent(&side);
    s3b.area.move(0, 0);
    s3b.area.show();
    s3b.board->Settings.MostrarCantidadIzqOrdenDcha = true;
    for (BoardRow &r : rows3) r.IdComandaAlt = "E";
    s3b.Build(rows3);

    SaveCanvas(canvas, "board-screenshot.png");
}

// For a person to look at: the place-change notice and the course call of
// the default board (mode 0, width 270) and of mode 3, with and without a
// reference, and long dish names with the quantity on the left, menu dishes
// included, on a board as narrow as it gets.
TEST(PanelMonitorScreenshot, HeaderNoticesAndQuantityOnTheLeft)
{
    testsupport::qtApp();
    QWidget canvas;
    WhiteCanvas(canvas, 1240, 420);
    auto moved = [](BoardRow r, int course) {
        r.LocalizadorOld = "M02";
        r.DescLocOld = "Mesa 2";
        r.NomSalonOld = "Comedor";
        r.HoraCambioLoc = MinutesAgo(3);
        r.Referencia = "Boda Martínez";
        r.MaxOrdenEnviado = course;
        r.PosComensal = 2;
        return r;
    };
    std::vector<std::unique_ptr<Screen>> screens;
    struct Board {
        int modo;
        bool reference, quantityLeft;
        int width;
    };
    int x = 0;
    for (const Board &b : {Board{0, false, false, 310}, Board{3, false, false, 310}, Board{0, true, false, 310},
                           Board{3, false, true, 310}}) {
        auto sc = std::make_unique<Screen>(b.modo, b.width, 420, b.reference);
        sc->area.setParent(&canvas);
        sc->area.move(x, 0);
        sc->area.show();
        sc->board->SetColumnWidth(270);
        sc->board->Settings.MostrarTiempoLinea = b.quantityLeft;
        sc->board->Settings.MostrarCantidadIzqOrdenDcha = b.quantityLeft;
        std::vector<BoardRow> rows = {moved(Dish("A", "Ensaladilla rusa con langostinos y mahonesa", 2), 2),
                                      moved(MenuDish("A", "Crema de calabaza con picatostes y aceite", 600, 1000,
                                                     "PRIMEROS", 2),
                                            2)};
        rows[0].OrdenArt = 2;
        rows[1].OrdenArt = 1;
        sc->Build(rows);
        screens.push_back(std::move(sc));
        x += b.width;
    }
    SaveCanvas(canvas, "board-notices-screenshot.png");
}

// A day of elapsed-time texts on a board of 50 orders: every minute brings 50
// new texts to measure; the widths kept stay bounded, and a text measured
// again (after being forgotten or not) measures the same.
TEST(TextMetrics, WidthCacheStaysBoundedOverADay)
{
    testsupport::qtApp();
    TQtTextMetrics metrics;
    const TFont font{"Arial", 11, clWindowText, 0};
    const int first = metrics.TextWidth(font, "Comanda 1 en Mesa 1 | Comedor");
    for (int minute = 0; minute < 24 * 60; ++minute) {
        for (int order = 0; order < 50; ++order)
            metrics.TextWidth(font, OrderElapsedText(minute, kNow.addSeconds(-60.0 * order)) + std::to_string(order));
        // The titles on the board are asked for again at every rebuild.
        if (minute % 10 == 0) {
            EXPECT_EQ(metrics.TextWidth(font, "Comanda 1 en Mesa 1 | Comedor"), first);
        }
    }
    EXPECT_LE(metrics.CachedWidths(), 2 * TQtTextMetrics::kWidthCacheSize);
    EXPECT_GT(metrics.CachedWidths(), 0u);
    EXPECT_EQ(metrics.TextWidth(font, OrderElapsedText(0, kNow) + "0"),
              QFontMetrics(BoardQFont(font)).horizontalAdvance(QString::fromStdString(OrderElapsedText(0, kNow) + "0")));
}

namespace {

// What the board shows and holds, widget by widget, for comparing two boards.
std::vector<std::string> Describe(TPanelMonitor &b)
{
    std::vector<std::string> out;
    auto rect = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (TBoardPanel *p : b.Panels()) {
        out.push_back("panel " + std::to_string(p->Tag()) + " #" + std::to_string(p->Number) + " " +
                      rect(p->geometry()) + " colour " + std::to_string(p->Color()) + " " +
                      p->Caption.toStdString() + (p->isVisible() ? " shown" : " hidden"));
        if (TOrderHeader *h = p->Header) {
            out.push_back("  header " + h->Hint.toStdString() + " colour " + std::to_string(h->Color()));
            for (int i = 0; i < TOrderHeader::ItemCount; ++i) {
                const auto item = static_cast<TOrderHeader::Item>(i);
                if (!h->Has(item)) continue;
                const TPaintedText &t = h->Label(item);
                out.push_back("  label " + std::to_string(i) + " " + t.Text.toStdString() + " " + rect(t.Rect) +
                              (h->Blinking(item) ? " blinking" : ""));
            }
        }
    }
    for (int i = 0; i < b.Widgets().GetCount(); ++i) {
        TLabelComanda *w = b.Widgets().GetItem(i);
        const LineLook &look = w->Label->Look();
        out.push_back("line " + std::to_string(w->Label->Tag) + " hint " + w->Label->Hint.toStdString() + " " +
                      w->Label->Text().toStdString() + " at " +
                      rect(QRect(w->Label->mapTo(&b, QPoint()), w->Label->size())) + " state " + w->Data.Estado +
                      " look " + std::to_string(look.Style) + "/" + std::to_string(look.FontColor) + "/" +
                      std::to_string(static_cast<int>(look.Back)) + " icon " + std::to_string(w->Label->ShownIcon()) +
                      (w->Selected ? " selected" : "") + (w->Label->HasTime() ? " time " + w->Label->TimeText().toStdString() : ""));
    }
    for (const auto &t : b.Timers())
        out.push_back("timer " + t->Host->Hint.toStdString() + " " + std::to_string(t->Elapsed));
    for (std::size_t i = 0; i < b.Layout().Panels.size(); ++i)
        out.push_back("model " + std::to_string(b.Layout().Panels[i].Number) + " " +
                      std::to_string(b.Layout().Panels[i].Rect.Left) + "," +
                      std::to_string(b.Layout().Panels[i].Rect.Top) + " " +
                      PanelKey(b.Layout(), i, PanelLines(b.Layout())[i]));
    return out;
}

}  // namespace

TEST(PanelMonitor, AnIncrementalBuildShowsWhatAFullBuildWould)
{
    // Mode 0 with course headers; order C is long enough to go on in a
    // panel of its own without header.
    std::vector<BoardRow> first;
    for (const char *dish : {"Croquetas", "Sopa"}) first.push_back(Dish("A", dish, 1));
    first.push_back(Dish("B", "Ensalada", 1, "M02"));
    for (int i = 0; i < 30; ++i) first.push_back(Dish("C", "Plato " + std::to_string(i), 1, "T01"));
    first.push_back(Dish("D", "Flan", 2));
    first.push_back(Dish("E", "Entrecot", 2, "M02"));

    // A new order first, B changed, D gone; A, C and E as they were.
    std::vector<BoardRow> second{Dish("0", "Gazpacho", 1, "M03")};
    for (const BoardRow &r : first) {
        if (r.IdComandaAlt == "D") continue;
        BoardRow copy = r;
        if (r.IdComandaAlt == "B") copy.EstadoPrep = "1";
        second.push_back(copy);
    }

    Screen incremental(0, 1300, 500), full(0, 1300, 500);
    incremental.Build(first);
    TLabelComanda *sopa = incremental.Named("Sopa");
    TLabelComanda *ensalada = incremental.Named("Ensalada");
    TLabelComanda *entrecot = incremental.Named("Entrecot");
    incremental.Build(second);
    full.Build(second);
    EXPECT_EQ(Describe(*incremental.board), Describe(*full.board));
    EXPECT_EQ(incremental.Named("Sopa"), sopa) << "an order as it was keeps its widgets";
    EXPECT_EQ(incremental.Named("Entrecot"), entrecot) << "also when it moves and is renumbered";
    EXPECT_NE(incremental.Named("Ensalada"), ensalada) << "a changed order is built anew";
    EXPECT_GT(incremental.board->OrderPanelCount(), 5) << "C goes on without header";

    // Other columns: everything anew.
    incremental.board->SetColumnWidth(300);
    full.board->SetColumnWidth(300);
    incremental.Build(second);
    full.Build(second);
    EXPECT_EQ(Describe(*incremental.board), Describe(*full.board));
    EXPECT_NE(incremental.Named("Sopa"), sopa);
}

// A press takes its dishes at once: out of the selection, shown as being
// saved until its change answers. A board built again meanwhile (the same
// rows, an order come first that moves every panel, the chosen dish's panel
// changed by another station) keeps the dish the cook chose since chosen and
// the dish taken shown as being saved, wherever the rows put them.
TEST(PanelMonitor, ABoardBuiltAgainKeepsTheChoiceAndWhatIsBeingSaved)
{
    struct Case {
        const char *name;
        bool newOrderFirst;
        bool sopaChangedElsewhere;
    };
    for (const Case &c : {Case{"the same rows", false, false}, Case{"an order come first", true, false},
                          Case{"the chosen dish changed elsewhere", false, true}}) {
        SCOPED_TRACE(c.name);
        Screen s(2);
        std::vector<BoardRow> rows = OrderWithExtraAndComment();
        s.Build(rows);
        s.Click(s.Named("Croquetas"));
        const TakenDishes taken = s.board->Take(s.board->Widgets().SelectedWidgets());
        TLabelComanda *croquetas = s.Named("Croquetas");
        EXPECT_FALSE(croquetas->Selected);
        EXPECT_TRUE(croquetas->Saving);
        EXPECT_EQ(croquetas->Label->Look().Back, LineLook::Background::Saving);
        EXPECT_EQ(s.board->SelectedCount(), 0);
        // The cook chooses the soup while the change is on its way.
        s.Click(s.Named("Sopa"));
        const std::vector<TLabelComanda *> before{s.Named("Croquetas"), s.Named("Sopa")};
        const std::size_t panels = s.board->Panels().size();

        if (c.newOrderFirst) rows.insert(rows.begin(), Dish("0", "Pulpo"));
        if (c.sopaChangedElsewhere)
            for (BoardRow &r : rows)
                if (r.Concepto == "Sopa") r.EstadoPrep = "1";
        s.Build(rows);
        if (c.newOrderFirst) {
            EXPECT_EQ(s.board->Panels().size(), panels + 1) << "every panel moved one place on";
        }
        if (c.sopaChangedElsewhere) {
            EXPECT_NE(std::vector<TLabelComanda *>({s.Named("Croquetas"), s.Named("Sopa")}), before) << "built anew";
        }
        croquetas = s.Named("Croquetas");
        TLabelComanda *sopa = s.Named("Sopa");
        ASSERT_NE(croquetas, nullptr);
        ASSERT_NE(sopa, nullptr);
        EXPECT_TRUE(sopa->Selected);
        EXPECT_EQ(sopa->Label->Look().Back, LineLook::Background::Selected);
        EXPECT_TRUE(croquetas->Saving);
        EXPECT_FALSE(croquetas->Selected);
        EXPECT_EQ(croquetas->Label->Look().Back, LineLook::Background::Saving);
        EXPECT_EQ(s.board->SelectedCount(), 1);
        EXPECT_EQ(s.board->Widgets().SelectedWidgets(), std::vector<TLabelComanda *>{sopa});

        // Answered: no longer being saved, nor chosen; the soup stays chosen.
        s.board->LetGo(*taken);
        EXPECT_FALSE(croquetas->Saving);
        EXPECT_FALSE(croquetas->Selected);
        EXPECT_NE(croquetas->Label->Look().Back, LineLook::Background::Saving);
        EXPECT_TRUE(sopa->Selected);
    }
}

// A dish taken by two presses (chosen again and pressed while the first was
// on its way) is shown as being saved until both have answered; a handle let
// go without an answer (a picker cancelled) gives the dishes back, chosen.
TEST(PanelMonitor, ADishTakenTwiceIsBeingSavedUntilBothAnswer)
{
    Screen s(2);
    s.Build(OrderWithExtraAndComment());
    TLabelComanda *sopa = s.Named("Sopa");
    s.Click(sopa);
    const TakenDishes first = s.board->Take(s.board->Widgets().SelectedWidgets());
    s.Click(sopa);
    EXPECT_TRUE(sopa->Selected) << "chosen again by the cook";
    EXPECT_EQ(sopa->Label->Look().Back, LineLook::Background::Selected);
    const TakenDishes second = s.board->Take(s.board->Widgets().SelectedWidgets());
    s.board->LetGo(*first);
    EXPECT_TRUE(sopa->Saving) << "the second press is still on its way";
    s.board->LetGo(*second);
    EXPECT_FALSE(sopa->Saving);
    EXPECT_FALSE(sopa->Selected);

    s.Click(sopa);
    {
        TakenDishes cancelled = s.board->Take(s.board->Widgets().SelectedWidgets());
        cancelled->GiveBack = true;
        EXPECT_FALSE(sopa->Selected);
    }
    EXPECT_FALSE(sopa->Saving);
    EXPECT_TRUE(sopa->Selected) << "given back to the cook";
    EXPECT_EQ(s.board->SelectedCount(), 1);
}
