#include "monitor/widgets/PanelMonitor.h"

#include "catalogue/Zeltora.h"
#include "framework/Abort.h"
#include "framework/MessageHook.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/board/BoardReader.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/Aside.h"
#include "touch/ImageList.h"

#include <QApplication>
#include <QDrag>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace {

void RunReported(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EAbort &) {
        // A call not made (the program ends): nothing to say.
    } catch (const std::exception &e) {
        // Nothing may leave an event handler: report it as the window would.
        ShowCustomMessage(FailureText(kAccionFallida, e.what()), "", mb::IconError);
    }
}

double MsSince(std::int64_t startNs) { return (TRefreshTrace::NowNs() - startNs) / 1e6; }

}  // namespace

// A build in progress: the new layout, which old panel each new one keeps
// (-1: built anew), and the widgets built so far, hidden until the swap.
struct TPanelMonitor::Staged {
    TBoardLayout Layout;
    std::vector<LineRange> Ranges;
    std::vector<std::string> Keys;
    std::vector<int> Keep;
    std::vector<TBoardPanel *> Created;                      // per panel
    std::vector<std::unique_ptr<TLabelComanda>> Widgets;     // per line
    std::vector<std::unique_ptr<TLabelTimer>> Timers;        // per panel
    std::size_t Next = 0;
    BoardRows Rows;              // what it lays out
    std::optional<Ask> From;     // the refresh it shows; none for a build asked directly
    bool SameRows = false;       // the rows on screen, completed or laid out again
    double BuildMs = 0;
    // The whole board, when this build is only its panels in sight: built
    // next, out of sight, once these are shown.
    std::optional<PreparedLayout> Rest;
    bool Complete() const { return Next >= Layout.Panels.size(); }
};

TPanelMonitor::TPanelMonitor(QWidget *parent)
    : QWidget(parent), clock_([] { return db::DateTime::now(); }), metrics_(std::make_unique<TQtTextMetrics>()),
      widgets_(std::make_unique<TListLabelComanda>(this))
{
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setSingleShot(true);
    connect(blinkTimer_, &QTimer::timeout, this, [this] { BlinkTick(); });
    // Rows waiting for the board to be free look again now and then, besides
    // the moments that free it (the end of a handler, of a drag).
    heldTimer_ = new QTimer(this);
    heldTimer_->setInterval(40);
    connect(heldTimer_, &QTimer::timeout, this, [this] { CheckHeld(); });
}

TPanelMonitor::~TPanelMonitor()
{
    // No change of the board's outlives it, nor lets its dishes go on it.
    dying_ = true;
    changes_.clear();
    if (aside_) aside_->Forget(this);
    // The program ending, no read nor attach of the board's holds its end.
    if (reader_ && TAside::Ending()) reader_->Abandon();
    reader_.reset();  // no read comes back from here on
    readerMetrics_.reset();
    if (data_) data_->Notify = nullptr;
    CancelStaged();
    ClearBoard();
    blinking_.clear();
}

void TPanelMonitor::SetData(TPanelMonitorData *data)
{
    data_ = data;
    if (data_) data_->Notify = [this](const framework::MessageRequest &m) { ShowAfterEvent(m); };
}

void TPanelMonitor::SetMonitor(const TZeltora &monitor)
{
    monitor_ = &monitor;
    const bool reference = config_ ? config_->GetMostrarReferenciaComanda() : Settings.MostrarReferenciaComanda;
    headerHeight_ = HeaderHeightFor(monitor.MODO, reference);
    SetColumnWidth(monitor.ANCHOCOMANDA);
}

void TPanelMonitor::SetColumnWidth(int width) { columnWidth_ = ColumnWidthFor(width); }

BoardLayoutParams TPanelMonitor::LayoutParams() const
{
    BoardLayoutParams p;
    if (monitor_) {
        p.Modo = monitor_->MODO;
        p.HeaderFont = monitor_->HeaderFont;
        p.ContentFont = monitor_->ContentFont;
        p.MaxTiempoPreparacion = monitor_->MAXTIEMPOPREPARACION;
    }
    p.ColumnWidth = columnWidth_;
    p.HeaderHeight = headerHeight_;
    p.HostWidth = width();
    p.HostHeight = height();
    if (stateImages_) {
        p.IconWidth = stateImages_->Width;
        p.IconHeight = stateImages_->Height;
    }
    return p;
}

const TTextMetrics &TPanelMonitor::Metrics() const { return *metrics_; }

void TPanelMonitor::ReadSettings()
{
    if (config_) {
        const TConfigMonitor &c = *config_;
        Settings.AgruparLineasMenus = c.GetAgruparLineasMenus();
        Settings.MostrarTiempoLinea = c.GetMostrarTiempoLinea();
        Settings.DragDropMenu = c.GetDragDropMenu();
        Settings.MostrarCantidadIzqOrdenDcha = c.GetMostrarCantidadIzqOrdenDcha();
        Settings.MostrarReferenciaComanda = c.GetMostrarReferenciaComanda();
        Settings.ColorExtras = c.GetColorExtras();
        Settings.ColorCabMenu = c.GetColorCabMenu();
        Settings.ColorBackComent = c.GetColorBackComent();
        Settings.ColorCantidad = c.GetColorCantidad();
        Settings.ColorReferencia = c.GetColorReferencia();
        Settings.MinsComandaHL = c.GetMinsComandaHL();
        if (data_) {
            data_->Settings.OrdenInverso = c.GetOrdenInverso();
            data_->Settings.ResumenDesglosado = c.GetResumenDesglosado();
            data_->Settings.MostrarExtrasResumen = c.GetMostrarExtrasResumen();
            data_->Settings.RetrocederEstado = c.GetRetrocederEstado();
        }
    }
    if (data_) {
        data_->Settings.ResaltarLineasCanceladas = Settings.ResaltarLineasCanceladas;
        if (monitor_) {
            data_->Monitor.CodMon = monitor_->Codigo;
            data_->Monitor.Modo = monitor_->MODO;
            data_->Monitor.UltHoraFinal = monitor_->ULTHORAFINAL;
            data_->Monitor.Salon = monitor_->SALON_;
        }
    }
}

// ---- refreshing ------------------------------------------------------------

TPanelMonitor::Busy::Busy(TPanelMonitor *board) : board_(board)
{
    if (board_) ++board_->busy_;
}

TPanelMonitor::Busy::~Busy()
{
    if (!board_ || --board_->busy_ > 0) return;
    for (std::function<void()> &f : board_->afterBusy_) QTimer::singleShot(0, board_.data(), std::move(f));
    board_->afterBusy_.clear();
    if (board_->held_ || (board_->staged_ && board_->staged_->Complete()))
        QTimer::singleShot(0, board_.data(), [b = board_] {
            if (b) b->CheckHeld();
        });
}

void TPanelMonitor::UseReader(std::unique_ptr<TBoardConnection> connection)
{
    reader_.reset();
    readerMetrics_ = std::make_unique<TQtTextMetrics>();
    QPointer<TPanelMonitor> self(this);
    reader_ = std::make_unique<TBoardReader>(
        std::move(connection),
        [self](std::function<void()> f) {
            if (self) QMetaObject::invokeMethod(self.data(), std::move(f), Qt::QueuedConnection);
        },
        [this](TBoardReader::Result r) {
            OnRead(r.Serial, std::move(r.Snapshot), r.Error, r.ConnectionLost, (r.EndNs - r.StartNs) / 1e6);
        });
    reader_->Metrics = readerMetrics_.get();
    // The board is live only while the reader's attachment is: it is asked
    // even when nothing is read for a while.
    reader_->WatchConnection(
        [this] {
            if (OnConnectionLost) OnConnectionLost();
        },
        ReaderCheckInterval);
}

bool TPanelMonitor::RefreshIdle() const { return inFlight_ == 0 && !next_ && !held_ && !staged_; }

void TPanelMonitor::Refresh(const BoardFilter &filter, RefreshKind kind, bool withCourses)
{
    if (!data_) throw std::logic_error("TPanelMonitor::Refresh: the board has no data");
    ReadSettings();
    actionDone_ = false;
    Ask ask{data_->Request(filter, withCourses), TRefreshTrace::NowNs(), SelectedCount() > 0};
    // The reader lays the board out as well, for the host as it is now.
    if (reader_) ask.Request.Layout = BoardLayoutJob{LayoutParams(), Settings, clock_()};
    ask.Request.AfterEvent = kind == RefreshKind::Event || kind == RefreshKind::BackEvent;
    if (kind == RefreshKind::Back || kind == RefreshKind::BackEvent) {
        ask.OverSelection = ask.KeepSelection = true;
        kind = kind == RefreshKind::Back ? RefreshKind::Reload : RefreshKind::Event;
    }
    if (kind == RefreshKind::Resize) {
        if (reader_ && ServedByRowsUnderWay(ask)) return;
        kind = RefreshKind::Reload;
    }
    if (kind == RefreshKind::Reload) {
        // What was read before this request is older than what it asks to show.
        held_.reset();
        if (staged_ && staged_->From) CancelStaged();
        if (inFlight_) inFlightDropped_ = true;
    }
    if (!reader_) {
        ++readsAsked_;
        const std::int64_t start = TRefreshTrace::NowNs();
        BoardSnapshot snapshot = data_->Read(ask.Request);
        Deliver(Ready{std::move(snapshot), ask, MsSince(start)});
        return;
    }
    if (inFlight_) {
        // One more read after the running one answers every request made meanwhile.
        if (next_) {
            ask.Request.WithCourses = ask.Request.WithCourses || next_->Request.WithCourses;
            ask.Request.AfterEvent = ask.Request.AfterEvent && next_->Request.AfterEvent;
            ask.KeepSelection = ask.KeepSelection || next_->KeepSelection;
            ask.OverSelection = ask.OverSelection || next_->KeepSelection;
            ask.AskedNs = next_->AskedNs;
        }
        next_ = ask;
        return;
    }
    Send(ask);
}

int TPanelMonitor::VisibleWidth() const { return parentWidget() ? parentWidget()->width() : width(); }

bool TPanelMonitor::ServedByRowsUnderWay(const Ask &ask)
{
    // The newest rows asked for: a read waiting or running, rows waiting to
    // be shown, or a build under way. Rows are laid out for the board's size
    // when they are shown (StartBuild).
    const Ask *newest = next_                          ? &*next_
                        : inFlight_ && !inFlightDropped_ ? &inFlightAsk_
                        : held_                          ? &held_->From
                        : staged_ && staged_->From       ? &*staged_->From
                                                         : nullptr;
    if (!newest || !newest->Request.Covers(ask.Request)) return false;
    // A read not sent yet is laid out for the new size.
    if (next_) next_->Request.Layout = ask.Request.Layout;
    // A build under way was laid out for the old size: it starts again from its rows.
    if (staged_ && staged_->From) {
        const std::optional<Ask> from = staged_->From;
        StartBuild(data_->Rows, from, true);
    }
    return true;
}

void TPanelMonitor::Send(const Ask &ask)
{
    ++readsAsked_;
    inFlight_ = ++serial_;
    inFlightAsk_ = ask;
    inFlightDropped_ = false;
    reader_->Read(ask.Request, inFlight_);
}

void TPanelMonitor::OnRead(std::uint64_t serial, std::optional<BoardSnapshot> snapshot, const std::string &error,
                           bool lost, double readMs)
{
    if (serial != inFlight_) return;
    const bool dropped = inFlightDropped_;
    const Ask from = inFlightAsk_;
    inFlight_ = 0;
    inFlightDropped_ = false;
    if (next_) {
        const Ask ask = *next_;
        next_.reset();
        Send(ask);
    }
    if (dropped) return;
    if (!snapshot) {
        if (lost && OnConnectionLost) {
            OnConnectionLost();
            return;
        }
        ReportReadError(error);
        return;
    }
    errorReported_ = false;
    Deliver(Ready{std::move(*snapshot), from, readMs});
}

void TPanelMonitor::ReportReadError(const std::string &message)
{
    if (errorReported_) return;
    errorReported_ = true;
    // Not from inside the delivery: a message box runs an event loop of its own.
    QTimer::singleShot(0, this, [this, message] {
        if (OnReadError)
            OnReadError(message);
        else
            ShowCustomMessage(message, "", mb::IconError);
    });
}

bool TPanelMonitor::HandlerUnderWay() const
{
    return dragObject_ || busy_ > 0 || QApplication::activeModalWidget();
}

bool TPanelMonitor::Blocked(const Ask &from) const
{
    // Rows read before a change under way answered are older than it.
    if (HandlerUnderWay() || !ChangesIdle()) return true;
    // A cook choosing lines keeps them, unless the refresh was asked over them.
    return SelectedCount() > 0 && !from.OverSelection;
}

bool TPanelMonitor::Waits(const Staged &s) const
{
    if (s.From) return Blocked(*s.From);
    // The rows on screen once more: the cook's selection goes on with them,
    // but the widgets a handler or a drag uses must outlive it.
    return s.SameRows && HandlerUnderWay();
}

void TPanelMonitor::Deliver(Ready ready)
{
    if (Blocked(ready.From)) {
        held_ = std::move(ready);
        heldTimer_->start();
        return;
    }
    Show(std::move(ready));
}

void TPanelMonitor::CheckHeld()
{
    if (held_) {
        if (Blocked(held_->From)) return;
        Ready ready = std::move(*held_);
        held_.reset();
        heldTimer_->stop();
        Show(std::move(ready));
    } else if (staged_ && staged_->Complete()) {
        ContinueBuild(true);
    } else {
        heldTimer_->stop();
    }
}

void TPanelMonitor::Show(Ready ready)
{
    timing_.ReadMs = ready.ReadMs;
    std::shared_ptr<PreparedLayout> prepared = std::move(ready.Snapshot.Layout);
    data_->Apply(std::move(ready.Snapshot));
    // Read here and now, the board is built here and now as well.
    StartBuild(data_->Rows, ready.From, reader_ != nullptr, std::move(prepared));
}

// ---- building ----------------------------------------------------------------

void TPanelMonitor::BuildBoard(BoardRows rows)
{
    StartBuild(rows, std::nullopt, false);
}

void TPanelMonitor::Relayout()
{
    if (!data_) return;
    // A build under way starts again for the new size, from the rows it shows.
    if (staged_ && staged_->From) {
        const std::optional<Ask> from = staged_->From;
        StartBuild(data_->Rows, from, true);
        return;
    }
    // The rows on screen: rows read since may have come and been let go
    // before their board was shown.
    StartBuild(shownRows_, std::nullopt, true, nullptr, false, true);
}

void TPanelMonitor::StartBuild(const BoardRows &rows, const std::optional<Ask> &from, bool sliced,
                               std::shared_ptr<PreparedLayout> prepared, bool deferred, bool sameRows)
{
    const std::int64_t start = TRefreshTrace::NowNs();
    CancelStaged();
    auto s = std::make_unique<Staged>();
    s->Rows = rows;
    s->From = from;
    s->SameRows = sameRows;
    // A layout made elsewhere serves while the host is as it was then, or as
    // wide as that layout made it (a build only ever widens the host).
    const BoardLayoutParams params = LayoutParams();
    const bool usable = prepared &&
                        (prepared->Job.Params.HostWidth == params.HostWidth ||
                         prepared->Layout.HostWidth == params.HostWidth) &&
                        prepared->Job.Params.HostHeight == params.HostHeight &&
                        prepared->Job.Params.ColumnWidth == params.ColumnWidth &&
                        prepared->Job.Params.HeaderHeight == params.HeaderHeight;
    PreparedLayout layout = usable ? std::move(*prepared) : PrepareLayout({params, Settings, clock_()}, *metrics_, rows);
    // The first board of a refresh: the cook sees it once the panels in sight
    // are built; the others follow.
    if (sliced && from && panels_.empty()) {
        if (std::optional<PreparedLayout> inSight = PanelsInSight(layout, VisibleWidth())) {
            s->Rest = std::move(layout);
            layout = std::move(*inSight);
        }
    }
    s->Layout = std::move(layout.Layout);
    s->Ranges = std::move(layout.Ranges);
    s->Keys = std::move(layout.Keys);
    const std::size_t n = s->Layout.Panels.size();
    // A panel of the board on screen with the same content keeps its widgets.
    std::unordered_multimap<std::string_view, int> onScreen;
    for (std::size_t j = 0; j < keys_.size(); ++j) onScreen.emplace(keys_[j], static_cast<int>(j));
    s->Keep.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto it = onScreen.find(s->Keys[i]);
        if (it == onScreen.end()) continue;
        s->Keep[i] = it->second;
        onScreen.erase(it);
    }
    s->Created.assign(n, nullptr);
    s->Timers.resize(n);
    s->Widgets.resize(s->Layout.Lines.size());
    s->BuildMs = MsSince(start);
    staged_ = std::move(s);
    ++buildGeneration_;
    if (deferred)
        ContinueLater();
    else
        ContinueBuild(sliced);
}

void TPanelMonitor::ContinueLater()
{
    const std::uint64_t generation = buildGeneration_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == buildGeneration_) ContinueBuild(true);
    });
}

void TPanelMonitor::ContinueBuild(bool sliced)
{
    if (!staged_) return;
    const std::int64_t start = TRefreshTrace::NowNs();
    const std::int64_t deadline = start + static_cast<std::int64_t>(SliceMs) * 1000000;
    Staged &s = *staged_;
    while (!s.Complete() && (!sliced || TRefreshTrace::NowNs() < deadline)) CreatePanel(s.Next++);
    s.BuildMs += MsSince(start);
    if (!s.Complete()) {
        ContinueLater();
        return;
    }
    // A board built in slices is shown when the board is free, as rows are.
    if (sliced && Waits(s)) {
        heldTimer_->start();
        return;
    }
    const std::int64_t swapStart = TRefreshTrace::NowNs();
    const std::optional<Ask> from = s.From;
    const double buildMs = s.BuildMs;
    std::optional<PreparedLayout> rest = std::move(s.Rest);
    Swap();
    timing_.BuildMs = buildMs + MsSince(swapStart);
    // The panels out of sight, in the next slices: those on screen are kept.
    if (rest)
        StartBuild(shownRows_, std::nullopt, true, std::make_shared<PreparedLayout>(std::move(*rest)), true, true);
    if (from) {
        TRefreshTrace::Write("refresh", from->AskedNs, TRefreshTrace::NowNs());
        ++refreshesShown_;
        if (OnRefreshed) OnRefreshed();
    }
}

void TPanelMonitor::CancelStaged()
{
    if (!staged_) return;
    ++buildGeneration_;
    // The wrappers first: they point at the widgets of the panels.
    staged_->Widgets.clear();
    staged_->Timers.clear();
    for (TBoardPanel *p : staged_->Created) delete p;
    staged_.reset();
}

void TPanelMonitor::CreatePanel(std::size_t index)
{
    Staged &s = *staged_;
    if (s.Keep[index] >= 0) return;
    const LayoutPanel &P = s.Layout.Panels[index];
    const BoardLayoutParams params = LayoutParams();
    const QFont content = BoardQFont(params.ContentFont);
    const auto painted = PaintedText;

    auto *panel =
        new TBoardPanel(this, P.Mark == LayoutPanel::CourseHeader ? TBoardPanel::CourseHeader : TBoardPanel::Order);
    panel->hide();  // until the swap
    s.Created[index] = panel;
    panel->setGeometry(P.Rect.Left, P.Rect.Top, P.Rect.Width, P.Rect.Height);
    panel->SetColor(P.Color);
    panel->Number = P.Number;
    panel->Caption = QString::fromStdString(P.Caption);
    for (const LayoutText &t : P.Headings) panel->Texts.push_back(painted(t));
    panel->Separators = P.Separators;
    if (P.Header) {
        const LayoutHeader &H = *P.Header;
        auto *header = new TOrderHeader(panel, this);
        panel->Header = header;
        header->setGeometry(10, 10, H.Width, H.Height);
        header->Hint = QString::fromStdString(H.Hint);
        header->SetColor(H.Color);
        header->SetLabel(TOrderHeader::Title, painted(H.Title));
        header->SetLabel(TOrderHeader::Waiter, painted(H.Waiter));
        if (H.Reference) header->SetLabel(TOrderHeader::Reference, painted(*H.Reference));
        if (H.PlaceChange) {
            header->SetLabel(TOrderHeader::PlaceChange, painted(*H.PlaceChange));
            SetBlinkRhythm(1000, 2000);
            if (H.PlaceChangeBlinks) header->StartBlink(TOrderHeader::PlaceChange, 60000);
        }
        if (H.Pax) header->SetLabel(TOrderHeader::Pax, painted(*H.Pax));
        if (H.CourseCall) {
            header->SetLabel(TOrderHeader::CourseCall, painted(*H.CourseCall));
            if (H.CourseCallBlinks) header->StartBlink(TOrderHeader::CourseCall, 30000);
        }
        if (H.Elapsed) {
            header->SetLabel(TOrderHeader::Elapsed, painted(*H.Elapsed));
            auto timer = std::make_unique<TLabelTimer>(header, clock_);
            timer->Monitor = monitor_;
            timer->Start = H.ElapsedStart;
            timer->UpdateElapsed();
            s.Timers[index] = std::move(timer);
        }
    }
    std::vector<TBoardPanel *> blocks;
    for (const LayoutCommentBlock &B : P.Blocks) {
        auto *block = new TBoardPanel(panel, TBoardPanel::CommentBlock);
        block->setGeometry(B.Rect.Left, B.Rect.Top, B.Rect.Width, B.Rect.Height);
        block->SetColor(B.OwnColor ? B.Color : clNone);
        blocks.push_back(block);
    }

    for (std::size_t k = s.Ranges[index].First; k < s.Ranges[index].End; ++k) {
        const LayoutLine &L = s.Layout.Lines[k];
        QWidget *parent = L.Block >= 0 ? static_cast<QWidget *>(blocks[static_cast<std::size_t>(L.Block)])
                                       : static_cast<QWidget *>(panel);
        auto *label = new TLineLabel(parent, this, L, content);
        auto widget = std::make_unique<TLabelComanda>(label);
        widget->Icons = stateImages_;
        widget->Data = L.Data;
        widget->BaseColor = L.BaseColor;
        auto lineTimer = [&](TLineaComandaTimer::Kind kind, const db::DateTime &start) {
            auto t = std::make_unique<TLineaComandaTimer>(label, clock_);
            t->Widget = widget.get();
            t->Monitor = monitor_;
            t->BalloonHint = balloonHint_;
            t->Start = start;
            t->TimerKind = kind;
            t->Allowance = L.TimeAllowance;
            t->MinsComandaHL = Settings.MinsComandaHL;
            t->UpdateElapsed();
            return t;
        };
        if (L.Time) label->SetTimeTimer(lineTimer(TLineaComandaTimer::Kind::ElapsedLabel, L.TimeStart));
        if (L.HighlightTimer)
            label->SetHighlightTimer(lineTimer(TLineaComandaTimer::Kind::HighlightedDish, L.HighlightStart));
        s.Widgets[k] = std::move(widget);
    }
}

void TPanelMonitor::Swap()
{
    std::unique_ptr<Staged> staged = std::move(staged_);
    Staged &s = *staged;
    const std::size_t n = s.Layout.Panels.size();
    std::vector<std::unique_ptr<TLabelComanda>> oldWidgets = widgets_->Release();
    // The dishes the cook has chosen stay chosen on every board shown (the
    // same rows built again, a change's, an event's, the return's), by what
    // identifies each, not by its place among the rows.
    std::vector<TLineaComandaData> selected;
    for (const auto &w : oldWidgets)
        if (w->Selected) selected.push_back(w->Data);
    const std::vector<LineRange> oldRanges = PanelLines(layout_);
    std::vector<std::unique_ptr<TLabelTimer>> oldTimers;
    oldTimers.swap(timers_);
    std::vector<bool> kept(panels_.size(), false);

    std::vector<TBoardPanel *> panels(n, nullptr);
    std::vector<TLabelTimer *> timerOf(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const int j = s.Keep[i];
        if (j < 0) {
            panels[i] = s.Created[i];
            if (s.Timers[i]) {
                timerOf[i] = s.Timers[i].get();
                timers_.push_back(std::move(s.Timers[i]));
            }
            continue;
        }
        const std::size_t old = static_cast<std::size_t>(j);
        kept[old] = true;
        panels[i] = panels_[old];
        for (std::size_t k = 0; k < s.Ranges[i].End - s.Ranges[i].First; ++k)
            s.Widgets[s.Ranges[i].First + k] = std::move(oldWidgets[oldRanges[old].First + k]);
        if (TLabelTimer *t = timerOf_[old]) {
            for (auto &owned : oldTimers)
                if (owned.get() == t) {
                    timers_.push_back(std::move(owned));
                    break;
                }
            timerOf[i] = t;
        }
    }
    // What is not kept goes; the wrappers first, they point at the widgets.
    oldWidgets.clear();
    oldTimers.clear();
    for (std::size_t j = 0; j < panels_.size(); ++j)
        if (!kept[j]) delete panels_[j];

    layout_ = std::move(s.Layout);
    shownRows_ = std::move(s.Rows);
    panels_ = std::move(panels);
    keys_ = std::move(s.Keys);
    timerOf_ = std::move(timerOf);
    const std::vector<LineRange> &ranges = s.Ranges;
    for (std::size_t i = 0; i < n; ++i) {
        const LayoutPanel &P = layout_.Panels[i];
        TBoardPanel *panel = panels_[i];
        if (s.Keep[i] < 0) continue;
        // Kept: where it stands now, its number, and the colours of this moment.
        const QRect where(P.Rect.Left, P.Rect.Top, P.Rect.Width, P.Rect.Height);
        if (panel->geometry() != where) panel->setGeometry(where);
        panel->Number = P.Number;
        panel->SetColor(P.Color);
        if (panel->Header && P.Header) {
            panel->Header->Hint = QString::fromStdString(P.Header->Hint);
            panel->Header->SetColor(P.Header->Color);
        }
        if (timerOf_[i]) timerOf_[i]->UpdateElapsed();
        for (std::size_t k = ranges[i].First; k < ranges[i].End; ++k) {
            TLabelComanda *w = s.Widgets[k].get();
            const LayoutLine &L = layout_.Lines[k];
            w->Label->Rebind(L);
            w->Data = L.Data;
            w->BaseColor = L.BaseColor;
            if (TLineaComandaTimer *t = w->Label->TimeTimer()) t->UpdateElapsed();
            if (TLineaComandaTimer *t = w->Label->HighlightTimer()) t->UpdateElapsed();
        }
    }
    widgets_->Assign(std::move(s.Widgets));
    for (int i = 0; i < widgets_->GetCount(); ++i) {
        TLabelComanda *w = widgets_->GetItem(i);
        const auto same = [w](const TLineaComandaData &d) { return d.SameDish(w->Data); };
        if (!selected.empty() && w->Label && w->Label->HasMouseDown &&
            std::any_of(selected.begin(), selected.end(), same))
            w->SetSelected(true);
        w->Saving = !taken_.empty() && BeingSaved(w->Data);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (s.Keep[i] < 0) panels_[i]->show();
    if (layout_.HostWidth > width()) resize(layout_.HostWidth, height());
    move(0, y());
    // Every line as the cook sees it now.
    for (int i = 0; i < widgets_->GetCount(); ++i) widgets_->GetItem(i)->Paint();
}

void TPanelMonitor::ClearBoard()
{
    CancelStaged();
    blinking_.clear();
    blinkTimer_->stop();
    widgets_->Clear();
    timers_.clear();
    for (TBoardPanel *p : panels_) delete p;
    panels_.clear();
    keys_.clear();
    timerOf_.clear();
    move(0, y());
    layout_ = TBoardLayout{};
    layout_.HostWidth = width();
    shownRows_ = BoardRows();
}

std::vector<TLabelComanda *> TPanelMonitor::LinesOfPanel(const QString &hint) const
{
    std::vector<TLabelComanda *> out;
    if (hint.isEmpty()) return out;
    for (int i = 0; i < widgets_->GetCount(); ++i) {
        TLabelComanda *w = widgets_->GetItem(i);
        if (w->Label && w->Label->Hint == hint) out.push_back(w);
    }
    return out;
}

// ---- touch -----------------------------------------------------------------

void TPanelMonitor::HeaderClick(TOrderHeader *header)
{
    if (!header) return;
    // Each line is inverted on its own: a partly selected order turns over.
    for (TLabelComanda *w : LinesOfPanel(header->Hint)) {
        w->SetSelected(!w->Selected);
        w->Paint();
    }
}

void TPanelMonitor::HeaderGesture(TOrderHeader *header, int gestureId)
{
    if (const auto state = TPanelMonitorData::GestureState(gestureId)) ApplyStateToPanel(header, *state);
}

void TPanelMonitor::ApplyStateToPanel(TOrderHeader *header, const std::string &state)
{
    ClearSelection();
    // The order's dishes are the gesture's from now on, shown as being saved.
    const TakenDishes taken = Take(header ? LinesOfPanel(header->Hint) : std::vector<TLabelComanda *>{});
    QPointer<QObject> sender(header);
    // The finger still on the header: its lifting reads the board again
    // (HeaderMouseUp), once the change has answered.
    headerDown_ = true;
    actionDone_ = false;
    Change([this, taken, state, sender](Turn turn) {
        Write(DishesNow(*taken),
              [state](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                  std::vector<TLineaComandaData *> all;
                  for (TLineaComandaData &l : lines) all.push_back(&l);
                  return data.ApplyState(all, state, "");
              },
              [this, turn, taken, sender](ChangeMade &made) {
                  // Whatever it answered, the order's dishes are let go and the board read again.
                  LetGo(*taken);
                  for (TLabelComanda *w : WidgetsOf(made.Lines)) {
                      if (made.Result == WriteResult::Done)
                          for (const TLineaComandaData &l : made.Lines)
                              if (l.SameDish(w->Data)) w->Data.TakeStateOf(l);
                      w->Paint();
                  }
                  if (headerDown_)
                      actionDone_ = true;
                  else
                      PostRefresh(sender.data());
              });
    });
}

void TPanelMonitor::HeaderMouseUp(TOrderHeader *header)
{
    headerDown_ = false;
    if (actionDone_) PostRefresh(header);
    actionDone_ = false;
}

void TPanelMonitor::SelectAllLines(bool value)
{
    for (int i = 0; i < widgets_->GetCount(); ++i) {
        TLabelComanda *w = widgets_->GetItem(i);
        w->SetSelected(value);
        w->Paint();
    }
}

// ---- changes ---------------------------------------------------------------

void TPanelMonitor::Change(std::function<void(Turn)> start)
{
    changes_.push_back(std::move(start));
    // With one before it, the end of the one under way starts it.
    if (!changing_ && changes_.size() == 1) StartNextChange();
}

void TPanelMonitor::StartNextChange()
{
    if (changing_ || changes_.empty()) return;
    std::function<void(Turn)> start = std::move(changes_.front());
    changes_.pop_front();
    changing_ = true;
    QPointer<TPanelMonitor> self(this);
    // Let go of wherever its last holder goes (the answer shown, or dropped).
    const auto release = [self] {
        if (!self) return;
        self->changing_ = false;
        // The next change, or rows that waited for this one.
        QTimer::singleShot(0, self.data(), [self] {
            if (!self) return;
            self->StartNextChange();
            if (self->ChangesIdle()) self->CheckHeld();
        });
    };
    Turn turn(nullptr, [self, release](void *) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            release();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), release, Qt::QueuedConnection);
    });
    start(std::move(turn));
}

void TPanelMonitor::Write(std::vector<TLineaComandaData> lines, ChangeWrite write,
                          std::function<void(ChangeMade &)> answered)
{
    TPanelMonitorData *data = data_;
    if (!data) {
        // No data (a board on its own): nothing written, answered at once.
        ChangeMade made;
        made.Lines = std::move(lines);
        answered(made);
        return;
    }
    if (OutOfReach && OutOfReach()) {
        // Nothing to ask a server that does not answer: said at once.
        ChangeMade made;
        made.Lines = std::move(lines);
        made.Result = data->OutOfReachNow();
        answered(made);
        return;
    }
    TAside::Call(
        aside_, this, {&data->WriteDatabase()},
        [data, lines = std::move(lines), write]() mutable {
            ChangeMade made;
            made.Lines = std::move(lines);
            TPanelMonitorData::Collecting collecting(made.Notices);
            made.Result = write(*data, made.Lines);
            return made;
        },
        [this, answered](TAsideOutcome<ChangeMade> outcome) {
            if (outcome.Failed()) {
                RunReported([&] { outcome.Get(); });
                return;
            }
            ChangeMade &made = *outcome.Value;
            if (data_) data_->Replay(made.Notices);
            answered(made);
        });
}

std::vector<TLabelComanda *> TPanelMonitor::WidgetsOf(const std::vector<TLineaComandaData> &dishes) const
{
    std::vector<TLabelComanda *> out;
    for (int i = 0; i < widgets_->GetCount(); ++i) {
        TLabelComanda *w = widgets_->GetItem(i);
        if (std::any_of(dishes.begin(), dishes.end(), [w](const TLineaComandaData &d) { return d.SameDish(w->Data); }))
            out.push_back(w);
    }
    return out;
}

std::vector<TLineaComandaData> TPanelMonitor::DishesNow(const std::vector<TLineaComandaData> &dishes) const
{
    std::vector<TLineaComandaData> now;
    for (const TLineaComandaData &d : dishes) {
        const std::vector<TLabelComanda *> w = WidgetsOf({d});
        now.push_back(w.empty() ? d : w.front()->Data);
    }
    return now;
}

std::vector<TLineaComandaData> TPanelMonitor::DishesNow(const TTakenDishes &taken) const
{
    for (const auto &[id, dishes] : taken_)
        if (id == taken.Id) return DishesNow(dishes);
    return {};
}

TakenDishes TPanelMonitor::Take(const std::vector<TLabelComanda *> &widgets)
{
    auto taken = std::make_shared<TTakenDishes>(this, ++takenSerial_);
    std::vector<TLineaComandaData> dishes;
    std::vector<TLabelComanda *> shown;
    for (TLabelComanda *w : widgets) {
        if (!w || std::find(shown.begin(), shown.end(), w) != shown.end()) continue;
        shown.push_back(w);
        dishes.push_back(w->Data);
        w->SetSelected(false);
        w->Saving = true;
    }
    taken_.emplace_back(taken->Id, std::move(dishes));
    // Painted once all are out of the selection: a refresh postponed for it runs once.
    for (TLabelComanda *w : shown) w->Paint();
    return taken;
}

void TPanelMonitor::Release(std::uint64_t id, bool chooseAgain)
{
    if (dying_) return;
    const auto it = std::find_if(taken_.begin(), taken_.end(), [id](const auto &t) { return t.first == id; });
    if (it == taken_.end()) return;
    const std::vector<TLineaComandaData> dishes = std::move(it->second);
    taken_.erase(it);
    for (TLabelComanda *w : WidgetsOf(dishes)) {
        w->Saving = BeingSaved(w->Data);
        if (chooseAgain && w->Label && w->Label->HasMouseDown) w->SetSelected(true);
        w->Paint();
    }
}

bool TPanelMonitor::BeingSaved(const TLineaComandaData &dish) const
{
    for (const auto &t : taken_)
        for (const TLineaComandaData &d : t.second)
            if (d.SameDish(dish)) return true;
    return false;
}

bool TPanelMonitor::LineStartDrag(TLineLabel *label)
{
    actionDone_ = false;
    if (!label) return false;
    TLabelComanda *w = widgets_->GetItem(label->Tag);
    if (!w) return false;
    // Nothing can be asked of a server that does not answer, nor moved.
    if (OutOfReach && OutOfReach()) return false;
    dragObject_ = std::make_unique<TLabelDragObject>(label);
    // Whether its ticket is open on a terminal: the drag goes on meanwhile,
    // and ends when the answer says it is (a drop made before it waits for it).
    auto check = std::make_shared<DragCheck>(DragCheck::Pending);
    dragCheck_ = check;
    if (data_) {
        const std::vector<TLineaComandaData> dragged{w->Data};
        Change([this, dragged, check](Turn turn) {
            Write(dragged,
                  [](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                      return data.LineStartDrag(lines.front()) ? WriteResult::Unchanged : WriteResult::Refused;
                  },
                  [this, turn, check](ChangeMade &made) {
                      *check = made.Result != WriteResult::Refused ? DragCheck::Allowed
                               : made.Notices.ConnectionLost        ? DragCheck::OutOfReach
                                                                    : DragCheck::Locked;
                      if (*check != DragCheck::Allowed && dragObject_ && dragCheck_ == check) QDrag::cancel();
                  });
        });
        // Answered here and now: no drag.
        if (*check != DragCheck::Pending && *check != DragCheck::Allowed) {
            dragObject_.reset();
            dragCheck_.reset();
            return false;
        }
    }
    // The drag picture: the dish's text, white and bold on grey.
    const QRect r = label->LabelGeometry();
    QImage image(std::max(1, r.width()), std::max(1, r.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(BoardQColor(BoardColor::DragBackground));
    {
        QPainter p(&image);
        QFont f = label->ShownFont();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label->Text());
    }
    dragObject_->SetImage(image, label, 0, 0);
    return true;
}

bool TPanelMonitor::LineDragOver(TLineLabel *target, const TLabelDragObject &source) const
{
    if (!target || !source.Control || target->Tag < 0 || source.Control->Tag < 0) return false;
    const TLabelComanda *dragged = widgets_->GetItem(source.Control->Tag);
    const TLabelComanda *onto = widgets_->GetItem(target->Tag);
    return dragged && onto && onto->Data.AcceptsMenuDrop(dragged->Data);
}

void TPanelMonitor::LineDragDrop(TLineLabel *target)
{
    if (!dragObject_ || !dragObject_->Control || !target || !data_) return;
    TLabelComanda *dragged = widgets_->GetItem(dragObject_->Control->Tag);
    TLabelComanda *onto = widgets_->GetItem(target->Tag);
    if (!dragged || !onto) return;
    const std::vector<TLineaComandaData> pair{dragged->Data, onto->Data};
    // Both dishes are the drop's from now on (the touch that began the drag
    // chose the dragged one): out of the selection, shown as being saved.
    const TakenDishes taken = Take({dragged, onto});
    const std::shared_ptr<DragCheck> check = dragCheck_;
    QPointer<QObject> sender(target);
    // Read again once the drop has answered (LineEndDrag leaves it to this).
    actionDone_ = true;
    Change([this, pair, taken, check, sender](Turn turn) {
        // Its ticket was found open on a terminal (said so): nothing moves;
        // nor without the database, which the cook is told.
        if (check && *check == DragCheck::OutOfReach) data_->OutOfReachNow();
        if (check && (*check == DragCheck::Locked || *check == DragCheck::OutOfReach)) {
            LetGo(*taken);
            PostFullRefresh(sender.data());
            return;
        }
        const int from = pair[0].NumLinMenu, to = pair[1].NumLinMenu;
        Write(DishesNow(pair),
              [](TPanelMonitorData &data, std::vector<TLineaComandaData> &lines) {
                  return data.WriteMenuMove(lines[0], lines[1]);
              },
              [this, turn, taken, sender, from, to](ChangeMade &made) {
                  // Let go before the board's copy follows the move.
                  LetGo(*taken);
                  if (made.Result == WriteResult::Done) {
                      data_->FollowMove(made.Lines[1], from, to);
                      // The board's copy follows its own move at once: the
                      // cook may touch a dish of the menu before the reload
                      // comes, and a tap from a copy the move renumbered
                      // would be refused as changed elsewhere.
                      const MenuMove move = made.Lines[1].MoveOf(from, to);
                      for (int i = 0; i < widgets_->GetCount(); ++i) {
                          TLineaComandaData &d = widgets_->GetItem(i)->Data;
                          move.Apply(d.IdComanda, d.NumLin, d.Grupo, d.NumLinMenu, d.NumLinComanda);
                      }
                      // So do the dishes of the presses still on their way.
                      for (auto &t : taken_)
                          for (TLineaComandaData &d : t.second)
                              move.Apply(d.IdComanda, d.NumLin, d.Grupo, d.NumLinMenu, d.NumLinComanda);
                      shownRows_ = shownRows_.Changed([&move](BoardRow &row) {
                          move.Apply(row.IdComanda, row.NumLin, row.Grupo.value_or(""), row.NumLinMenu,
                                     row.NumLinComanda);
                      });
                      // Rows read before the move are older than it; a build
                      // of the rows on screen starts again from them as the
                      // move left them.
                      if (inFlight_) inFlightDropped_ = true;
                      held_.reset();
                      if (staged_ && staged_->From)
                          CancelStaged();
                      else if (staged_)
                          StartBuild(shownRows_, std::nullopt, true, nullptr, false, true);
                  }
                  // A failed renumbering was rolled back and reported: read again all the same.
                  if (made.Result != WriteResult::Unchanged && made.Result != WriteResult::Refused)
                      PostFullRefresh(sender.data());
              });
    });
}

void TPanelMonitor::CheckUncertainChange()
{
    if (!data_ || !data_->Uncertain()) return;
    Change([this](Turn turn) {
        auto stored = std::make_shared<std::optional<std::vector<TLineaComandaData>>>();
        Write({},
              [stored](TPanelMonitorData &data, std::vector<TLineaComandaData> &) {
                  *stored = data.CheckUncertain();
                  return WriteResult::Unchanged;
              },
              [this, turn, stored](ChangeMade &) {
                  if (!*stored) return;
                  for (TLabelComanda *w : WidgetsOf(**stored)) {
                      if (!w->Selected) continue;
                      w->SetSelected(false);
                      w->Paint();
                  }
              });
    });
}

void TPanelMonitor::LineEndDrag(TLineLabel *)
{
    dragObject_.reset();
    dragCheck_.reset();
    // A drop reads the board again once it has answered.
    if (!actionDone_) QTimer::singleShot(0, this, [this] { CheckHeld(); });
    actionDone_ = false;
}

// ---- scrolling ---------------------------------------------------------------

void TPanelMonitor::ScrollHome() { move(0, y()); }

void TPanelMonitor::ScrollLeft()
{
    if (x() < 0) move(std::min(0, x() + columnWidth_ + 30), y());
}

void TPanelMonitor::ScrollRight()
{
    const int visible = parentWidget() ? parentWidget()->width() : width();
    const int left = x() - (columnWidth_ + 30);
    if (std::abs(left) > width() - visible)
        ScrollEnd();
    else
        move(left, y());
}

void TPanelMonitor::ScrollEnd()
{
    const int visible = parentWidget() ? parentWidget()->width() : width();
    if (width() <= visible) return;
    // The summary panel covers the right 300 pixels of the board when it is shown.
    const bool summary = config_ && config_->GetMostrarPanelResumen();
    move(visible - width() - (summary ? 300 : 0), y());
}

// ---- callbacks -----------------------------------------------------------------

void TPanelMonitor::AfterHandlers(std::function<void()> f)
{
    // A handler under way (it may let messages run, as a touch does): not
    // before it has ended.
    if (busy_ > 0) {
        afterBusy_.push_back(std::move(f));
        return;
    }
    QTimer::singleShot(0, this, std::move(f));
}

void TPanelMonitor::PostFullRefresh(QObject *sender)
{
    QPointer<QObject> s(sender);
    AfterHandlers([this, s] {
        if (OnFullRefresh) RunReported([&] { OnFullRefresh(s.data()); });
    });
}

void TPanelMonitor::PostRefresh(QObject *sender)
{
    QPointer<QObject> s(sender);
    AfterHandlers([this, s] {
        if (OnRefresh) RunReported([&] { OnRefresh(s.data()); });
    });
}

void TPanelMonitor::ShowAfterEvent(const framework::MessageRequest &m)
{
    AfterHandlers([m] { ShowCustomMessage(m.message, m.caption, m.flags, m.seconds, m.beep, m.busy); });
}

// ---- blinking --------------------------------------------------------------------

void TPanelMonitor::SetBlinkRhythm(int onMs, int offMs)
{
    blinkOnMs_ = onMs;
    blinkOffMs_ = offMs;
}

void TPanelMonitor::AddBlinking(TOrderHeader *header)
{
    if (std::find(blinking_.begin(), blinking_.end(), header) == blinking_.end()) blinking_.push_back(header);
    if (!blinkTimer_->isActive()) {
        blinkOn_ = true;
        blinkTimer_->start(blinkOnMs_);
    }
}

void TPanelMonitor::RemoveBlinking(TOrderHeader *header)
{
    blinking_.erase(std::remove(blinking_.begin(), blinking_.end(), header), blinking_.end());
    if (blinking_.empty()) blinkTimer_->stop();
}

void TPanelMonitor::BlinkTick()
{
    blinkOn_ = !blinkOn_;
    for (TOrderHeader *h : blinking_) h->update();
    if (!blinking_.empty()) blinkTimer_->start(blinkOn_ ? blinkOnMs_ : blinkOffMs_);
}
