#include "monitor/widgets/PanelMonitor.h"

#include "catalogue/Zeltora.h"
#include "framework/MessageHook.h"
#include "monitor/widgets/BoardWidgets.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/board/RefreshTrace.h"
#include "touch/ImageList.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

// Hides the host for the length of a build so the screen is updated once, and
// shows it again whatever happens.
class BuildGuard {
public:
    explicit BuildGuard(QWidget &host) : host_(host), visible_(host.isVisible())
    {
        if (visible_) host_.hide();
    }
    ~BuildGuard()
    {
        if (visible_) host_.show();
    }

private:
    QWidget &host_;
    bool visible_;
};

void RunReported(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        // Nothing may leave an event handler: report it as the window would.
        ShowCustomMessage(e.what(), "", mb::IconError);
    }
}

}  // namespace

TPanelMonitor::TPanelMonitor(QWidget *parent)
    : QWidget(parent), clock_([] { return db::DateTime::now(); }), metrics_(std::make_unique<TQtTextMetrics>()),
      widgets_(std::make_unique<TListLabelComanda>(this))
{
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setSingleShot(true);
    connect(blinkTimer_, &QTimer::timeout, this, [this] { BlinkTick(); });
}

TPanelMonitor::~TPanelMonitor()
{
    if (data_) data_->Notify = nullptr;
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

void TPanelMonitor::Refresh(const BoardFilter &filter)
{
    if (dragObject_) {
        // A rebuild would destroy the dragged line under the drag: after it.
        refreshAfterDrag_ = filter;
        return;
    }
    TRefreshTrace trace;  // ZELTORA_TRACE_REFRESH: when the rebuild ends
    ReadSettings();
    actionDone_ = false;
    if (!data_) throw std::logic_error("TPanelMonitor::Refresh: the board has no data");
    data_->Refresh(filter);
    BuildBoard(data_->Rows);
}

void TPanelMonitor::BuildBoard(const std::vector<BoardRow> &rows)
{
    BuildGuard guard(*this);
    ClearBoard();
    TBoardLayoutBuilder builder(LayoutParams(), Settings, *metrics_, clock_());
    layout_ = builder.BuildBoard(rows);
    if (layout_.HostWidth > width()) resize(layout_.HostWidth, height());
    CreateWidgets();
}

void TPanelMonitor::ClearBoard()
{
    blinking_.clear();
    blinkTimer_->stop();
    for (TBoardPanel *p : panels_) delete p;
    panels_.clear();
    timers_.clear();
    widgets_->Clear();
    move(0, y());
    layout_ = TBoardLayout{};
    layout_.HostWidth = width();
}

void TPanelMonitor::CreateWidgets()
{
    const BoardLayoutParams params = LayoutParams();
    const QFont content = BoardQFont(params.ContentFont);
    std::vector<std::vector<TBoardPanel *>> blocks(layout_.Panels.size());
    panels_.reserve(layout_.Panels.size());

    const auto painted = PaintedText;

    for (std::size_t i = 0; i < layout_.Panels.size(); ++i) {
        const LayoutPanel &P = layout_.Panels[i];
        auto *panel = new TBoardPanel(
            this, P.Mark == LayoutPanel::CourseHeader ? TBoardPanel::CourseHeader : TBoardPanel::Order);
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
                timers_.push_back(std::move(timer));
            }
        }
        for (const LayoutCommentBlock &B : P.Blocks) {
            auto *block = new TBoardPanel(panel, TBoardPanel::CommentBlock);
            block->setGeometry(B.Rect.Left, B.Rect.Top, B.Rect.Width, B.Rect.Height);
            block->SetColor(B.OwnColor ? B.Color : clNone);
            blocks[i].push_back(block);
        }
        panels_.push_back(panel);
    }

    for (const LayoutLine &L : layout_.Lines) {
        const std::size_t pi = static_cast<std::size_t>(L.Panel);
        QWidget *parent = L.Block >= 0 ? static_cast<QWidget *>(blocks[pi][static_cast<std::size_t>(L.Block)])
                                       : static_cast<QWidget *>(panels_[pi]);
        auto *label = new TLineLabel(parent, this, L, content);
        auto widget = std::make_unique<TLabelComanda>(label);
        widget->Icons = stateImages_;
        widget->Data = L.Data;
        widget->BaseColor = L.BaseColor;
        TLabelComanda *w = widget.get();
        widgets_->Add(std::move(widget));
        w->Paint();
        auto lineTimer = [&](TLineaComandaTimer::Kind kind, const db::DateTime &start) {
            auto t = std::make_unique<TLineaComandaTimer>(label, clock_);
            t->Widget = w;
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
    }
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
    if (header)
        for (TLabelComanda *w : LinesOfPanel(header->Hint)) w->SetSelected(true);
    try {
        widgets_->ApplyState(state, "");
    } catch (...) {
        ClearSelection();
        actionDone_ = true;
        throw;
    }
    ClearSelection();
    actionDone_ = true;
}

void TPanelMonitor::HeaderMouseUp(TOrderHeader *header)
{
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

bool TPanelMonitor::LineStartDrag(TLineLabel *label)
{
    actionDone_ = false;
    if (!label) return false;
    TLabelComanda *w = widgets_->GetItem(label->Tag);
    if (!w) return false;
    if (data_ && !data_->LineStartDrag(w->Data)) return false;
    dragObject_ = std::make_unique<TLabelDragObject>(label);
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
    const WriteResult r = data_->LineDragDrop(dragged->Data, onto->Data);
    // A failed renumbering was rolled back and reported: reload all the same.
    if (r == WriteResult::Done || r == WriteResult::Failed) actionDone_ = true;
}

void TPanelMonitor::LineEndDrag(TLineLabel *label)
{
    dragObject_.reset();
    if (actionDone_) {
        PostFullRefresh(label);
        refreshAfterDrag_.reset();
    } else if (refreshAfterDrag_) {
        const BoardFilter filter = *refreshAfterDrag_;
        refreshAfterDrag_.reset();
        QTimer::singleShot(0, this, [this, filter] { RunReported([&] { Refresh(filter); }); });
    }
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

void TPanelMonitor::PostFullRefresh(QObject *sender)
{
    QPointer<QObject> s(sender);
    QTimer::singleShot(0, this, [this, s] {
        if (OnFullRefresh) RunReported([&] { OnFullRefresh(s.data()); });
    });
}

void TPanelMonitor::PostRefresh(QObject *sender)
{
    QPointer<QObject> s(sender);
    QTimer::singleShot(0, this, [this, s] {
        if (OnRefresh) RunReported([&] { OnRefresh(s.data()); });
    });
}

void TPanelMonitor::ShowAfterEvent(const framework::MessageRequest &m)
{
    QTimer::singleShot(0, this, [m] { ShowCustomMessage(m.message, m.caption, m.flags, m.seconds, m.beep, m.busy); });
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
