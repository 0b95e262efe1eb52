/*
 * Paints a board's panels, order headers and dish lines from geometry worked out beforehand in
 * layout structs, and passes mouse and drag input on to TPanelMonitor. Texts are not child
 * widgets: PaintedText turns a layout text into a TPaintedText, which its owner draws in its own
 * paintEvent. Shaped text is kept between paints and rebuilt when its wording or font changes. A
 * drag runs from LineStartDrag to LineEndDrag, with its state in the board's DragObject, which the
 * drop target consults. TQtTextMetrics measures texts with caches of its own, apart from the
 * static ones used for painting.
 */
#include "monitor/widgets/BoardWidgets.h"

#include "monitor/widgets/LabelComanda.h"
#include "monitor/widgets/LabelTimer.h"
#include "monitor/widgets/PanelMonitor.h"
#include "touch/ImageList.h"
#include "touch/TouchPicture.h"
#include "touch/VclColor.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <map>
#include <tuple>

namespace {

const char *const kLineMime = "application/x-zeltora-board-line";

QRect ToQRect(const LayoutRect &r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

}  // namespace

TPaintedText PaintedText(const LayoutText &t)
{
    TPaintedText p;
    p.Rect = ToQRect(t.Rect);
    p.Font = BoardQFont(t.Font);
    p.Text = QString::fromStdString(t.Text);
    // Shortened to the layout's width: a name 180 pixels wide in a 120-pixel rectangle ends in an
    // ellipsis. The full wording is not kept in the result.
    if (t.Ellipsis) p.Text = QFontMetrics(p.Font).elidedText(p.Text, Qt::ElideRight, p.Rect.width());
    p.Color = BoardQColor(t.Font.Color);
    p.AlignRight = t.AlignRight;
    return p;
}

QColor BoardQColor(TColor c)
{
    const QColor q = touch::VclColor(c);
    // An invalid conversion gives black, so the result cannot mean "paint nothing"; code that
    // needs that tests for clNone first or returns an invalid QColor, as ShownBackground does.
    return q.isValid() ? q : QColor(Qt::black);
}

QFont BoardQFont(const TFont &f)
{
    // A board uses a handful of fonts for thousands of labels.
    static std::map<std::tuple<std::string, int, int>, QFont> fonts;
    // Fonts that differ in colour alone share an entry, since a QFont carries no colour. The map
    // is static and has no lock, so calls must stay on one thread.
    const auto key = std::make_tuple(f.Name, f.Size, static_cast<int>(f.Style));
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.emplace(key, touch::ToQFont(f)).first;
    return it->second;
}

namespace {
// Widths of texts that timers set again and again ("12 min (13:05)", "00:12"),
// measured once per font.
int TextAdvance(const QFont &font, const QString &text)
{
    static TTextWidthCache<QString> widths(4096);
    return widths.Get(font.key() + QChar(0x1f) + text, [&] { return QFontMetrics(font).horizontalAdvance(text); });
}
}  // namespace

// The painter must already hold the font the text was prepared with: it picks the branch here and
// is what both calls draw in.
void DrawLaidOut(QPainter &p, const QPointF &topLeft, const QStaticText &text)
{
    // Laid-out text puts its strike-out and underline in the wrong place.
    const QFont &f = p.font();
    if (f.strikeOut() || f.underline())
        p.drawText(QRectF(topLeft, text.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   text.text());
    else
        p.drawStaticText(topLeft, text);
}

// Lays the text out anew when Text or Font differs from the copy taken at the last layout. The
// colour is an argument and no part of that test, so a blinking label changes colour without being
// shaped again.
void TPaintedText::Draw(QPainter &p, const QColor &color) const
{
    if (Text.isEmpty()) return;
    p.setFont(Font);
    p.setPen(color);
    if (!laidOut_ || laidOutText_ != Text || !(laidOutFont_ == Font)) {
        if (!laidOut_) laidOut_.emplace();
        laidOut_->setText(Text);
        laidOut_->setTextFormat(Qt::PlainText);
        laidOut_->prepare(QTransform(), Font);
        laidOutText_ = Text;
        laidOutFont_ = Font;
    }
    // Autosized labels are as wide as their text: nothing is clipped.
    const qreal x = AlignRight ? Rect.x() + Rect.width() - laidOut_->size().width() : Rect.x();
    // Right-aligned text ends at the rectangle's right edge: x 100, width 50 and a text 30 wide
    // give 100 + 50 - 30 = 120.
    DrawLaidOut(p, QPointF(x, Rect.y()), *laidOut_);
}

void TPaintedText::SetText(const QString &text)
{
    Text = text;
    // Taken before the width changes, as that moves the right edge. At x 100 and width 40 it is
    // 139; a new width of 60 then puts a right-aligned text at x 80.
    const int right = Rect.right();
    Rect.setWidth(TextAdvance(Font, text));
    if (AlignRight) Rect.moveRight(right);
}

// ---- TBoardPanel -----------------------------------------------------------

TBoardPanel::TBoardPanel(QWidget *parent, Mark mark) : QWidget(parent), mark_(mark)
{
    // The attribute promises Qt that paintEvent covers the whole widget. A course header leaves
    // its margin unpainted, so there the parent has to show through.
    setAttribute(Qt::WA_OpaquePaintEvent, mark != CourseHeader);
}

void TBoardPanel::SetColor(TColor c)
{
    if (c == color_) return;
    color_ = c;
    // Without a colour of its own a panel shows its parent's.
    setAttribute(Qt::WA_OpaquePaintEvent, mark_ != CourseHeader && c != clNone);
    update();
}

void TBoardPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (mark_ == CourseHeader) {
        // The sky-blue inner panel fills the header inside its 10-pixel margin.
        const QRect inner(10, 10, width() - 20, height() - 10);
        p.fillRect(inner, BoardQColor(color_));
        QFont f("Arial");
        f.setPointSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        if (!caption_ || caption_->text() != Caption) {
            if (!caption_) caption_.emplace();
            caption_->setText(Caption);
            caption_->setTextFormat(Qt::PlainText);
            caption_->prepare(QTransform(), f);
        }
        const QSizeF size = caption_->size();
        // Centred in the inner panel: a caption 100 wide in an inner width of 280 starts at 10 +
        // 90 = 100.
        p.drawStaticText(QPointF(inner.x() + (inner.width() - size.width()) / 2,
                                 inner.y() + (inner.height() - size.height()) / 2),
                         *caption_);
        return;
    }
    if (color_ != clNone) p.fillRect(rect(), BoardQColor(color_));
    for (const TPaintedText &t : Texts) t.Draw(p, t.Color);
    p.setPen(Qt::black);
    for (int y : Separators) p.drawLine(0, y, width() - 1, y);
}

// ---- TOrderHeader ----------------------------------------------------------

TOrderHeader::TOrderHeader(TBoardPanel *panel, TPanelMonitor *board) : QWidget(panel), panel_(panel), board_(board)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TOrderHeader::~TOrderHeader()
{
    // StartBlink gives the board a pointer to this header, which must be withdrawn before the
    // header is gone.
    if (board_) board_->RemoveBlinking(this);
}

void TOrderHeader::SetColor(TColor c)
{
    if (c == color_) return;
    color_ = c;
    update();
}

void TOrderHeader::SetLabel(Item i, const TPaintedText &t)
{
    labels_[i] = t;
    update();
}

void TOrderHeader::SetLabelText(Item i, const QString &text)
{
    if (!labels_[i] || labels_[i]->Text == text) return;
    labels_[i]->SetText(text);
    update();
}

// Starting an item that already blinks prolongs it. With 5000 ms begun at 0 and again at 3000, the
// first timer fires at 5000 but no longer matches blinkTimers_[i], so the blinking goes on until
// the second fires at 8000.
void TOrderHeader::StartBlink(Item i, int durationMs)
{
    if (!labels_[i]) return;
    blinking_[i] = true;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(durationMs);
    connect(timer, &QTimer::timeout, this, [this, timer] { StopBlinkTimer(timer); });
    timer->start();
    blinkTimers_[i] = timer;
    board_->AddBlinking(this);
}

void TOrderHeader::StopBlinkTimer(QTimer *timer)
{
    if (!timer) return;
    timer->stop();
    bool any = false;
    for (int i = 0; i < ItemCount; ++i) {
        if (blinkTimers_[i] == timer) blinking_[i] = false;
        any = any || blinking_[i];
    }
    // The board drops the header once its last blinking item has stopped; the repaint below brings
    // a label caught in its contrast colour back to its own.
    if (!any) board_->RemoveBlinking(this);
    update();
}

// Label i must be set. The phase is the board's, so blinking labels change colour together.
QColor TOrderHeader::ShownColor(Item i) const
{
    const TPaintedText &t = *labels_[i];
    if (blinking_[i] && board_->BlinkPhase()) return BoardQColor(ContrastColor(touch::ToVclColor(t.Color)));
    return t.Color;
}

// Returns ItemCount when no label is hit; where labels overlap, the lowest index wins.
TOrderHeader::Item TOrderHeader::LabelAt(const QPoint &pos) const
{
    for (int i = 0; i < ItemCount; ++i)
        if (labels_[i] && !labels_[i]->Text.isEmpty() && labels_[i]->Rect.contains(pos)) return static_cast<Item>(i);
    return ItemCount;
}

void TOrderHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BoardQColor(color_));
    for (int i = 0; i < ItemCount; ++i)
        if (labels_[i]) labels_[i]->Draw(p, ShownColor(static_cast<Item>(i)));
}

void TOrderHeader::resizeEvent(QResizeEvent *event)
{
    // The place-change notice keeps its distance from the right edge.
    const int dx = event->size().width() - event->oldSize().width();
    // A header widened from 400 to 500 moves the notice 100 to the right. Without a positive old
    // width there is no earlier edge to measure from, and the notice stays where it was set.
    if (labels_[PlaceChange] && event->oldSize().width() > 0) labels_[PlaceChange]->Rect.translate(dx, 0);
    QWidget::resizeEvent(event);
}

void TOrderHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    stroke_.assign(1, event->position());
}

void TOrderHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_) stroke_.push_back(event->position());
}

// A stroke that moved far enough is offered to the recognizer first; result 0 means no gesture,
// and the release can then still count as a click. HeaderMouseUp comes last in both cases.
void TOrderHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    TPanelMonitor::Busy busy(board_);
    pressed_ = false;
    stroke_.push_back(event->position());
    qreal minX = stroke_.front().x(), maxX = minX, minY = stroke_.front().y(), maxY = minY;
    for (const QPointF &pt : stroke_) {
        minX = std::min(minX, pt.x());
        maxX = std::max(maxX, pt.x());
        minY = std::min(minY, pt.y());
        maxY = std::max(maxY, pt.y());
    }
    // Measures the box around the whole stroke, not the distance between its ends, so a stroke out
    // and back counts as movement. A box 7 wide and 5 high gives 12, enough for a drag distance of
    // 10.
    const bool moved = (maxX - minX) + (maxY - minY) >= QApplication::startDragDistance();
    QPointer<TOrderHeader> self(this);
    int gesture = 0;
    if (moved && board_->GestosTactiles && board_->GestureRecognizer) gesture = board_->GestureRecognizer(stroke_);
    if (gesture != 0) {
        board_->HeaderGesture(this, gesture);
    } else if (rect().contains(event->position().toPoint())) {
        // Released on the header: a click, as the platform's panels have it.
        // The place-change notice has no click of its own.
        if (LabelAt(event->position().toPoint()) != PlaceChange) board_->HeaderClick(this);
    }
    // The gesture or click handler may have deleted this header, so self is tested before a member
    // is read.
    if (self && board_->GestosTactiles) board_->HeaderMouseUp(this);
}

// ---- TLineLabel ------------------------------------------------------------

TLineLabel::TLineLabel(QWidget *parent, TPanelMonitor *board, const LayoutLine &line, const QFont &font)
    : QWidget(parent), board_(board), line_(&line), font_(font), text_(QString::fromStdString(line.Text)),
      look_(line.Look), labelColor_(line.LabelColor)
{
    Hint = QString::fromStdString(line.Hint);
    HasMouseDown = line.MouseDown;
    HasDblClick = line.DblClick;
    Draggable = line.Drag;
    setAcceptDrops(line.Drag);
    // The widget spans its parent's width and is just high enough for the label, icon and side
    // texts. A label from 20 to 38 and an icon from 16 to 40 give y 16 and height 24.
    int top = line.Label.Top, bottom = line.Label.Bottom();
    top = std::min(top, line.Icon.Top);
    bottom = std::max(bottom, line.Icon.Bottom());
    for (const std::optional<LayoutText> *t : {&line.Quantity, &line.Course, &line.Diner, &line.Time}) {
        if (!*t) continue;
        top = std::min(top, (*t)->Rect.Top);
        bottom = std::max(bottom, (*t)->Rect.Bottom());
    }
    setGeometry(0, top, parent->width(), bottom - top);
    // Layout rectangles are in the parent's coordinates; side texts are shifted once here, while
    // label and icon go through Local at each use.
    auto local = [&](const std::optional<LayoutText> &t, std::optional<TPaintedText> &out) {
        if (!t) return;
        out = PaintedText(*t);
        out->Rect.translate(0, -top);
    };
    local(line.Quantity, quantity_);
    local(line.Course, course_);
    local(line.Diner, diner_);
    local(line.Time, time_);
}

TLineLabel::~TLineLabel() = default;

// The line is held by pointer, so it must stay alive while this widget uses it. Wording, look,
// side texts and geometry are left as they are, which means the new line has to match the old one
// in these.
void TLineLabel::Rebind(const LayoutLine &line)
{
    line_ = &line;
    Hint = QString::fromStdString(line.Hint);
}

QRect TLineLabel::Local(const LayoutRect &r) const { return QRect(r.Left, r.Top - y(), r.Width, r.Height); }

QRect TLineLabel::LabelGeometry() const { return ToQRect(line_->Label); }

QRect TLineLabel::TimeGeometry() const { return time_ ? time_->Rect.translated(0, y()) : QRect(); }

void TLineLabel::ApplyLook(const LineLook &look)
{
    // Kept apart from look_, because a look with index -1 replaces look_ whole and would lose the
    // picture on show.
    const int icon = look.IconIndex >= 0 ? look.IconIndex : shownIcon_;  // -1: the icon keeps what it showed
    // A board shows a thousand lines: only a line that looks different is painted again.
    if (look == look_ && icon == shownIcon_) return;
    look_ = look;
    shownIcon_ = icon;
    update();
}

void TLineLabel::SetLabelColor(TColor c)
{
    labelColor_ = c;
    // A colour other than PanelRecent ends the highlight; a selected or saving background is left
    // alone.
    if (look_.Back == LineLook::Background::Highlight && c != BoardColor::PanelRecent)
        look_.Back = LineLook::Background::Transparent;
    update();
}

void TLineLabel::SetTimeText(const QString &text)
{
    if (!time_ || time_->Text == text) return;
    time_->SetText(text);
    update();
}

void TLineLabel::SetTimeOverdue(bool overdue)
{
    if (!time_ || timeOverdue_ == overdue) return;
    timeOverdue_ = overdue;
    time_->Color = overdue ? BoardQColor(BoardColor::Red) : BoardQColor(line_->Time->Font.Color);
    time_->Font.setBold(overdue);
    // Bold changes the width, so the same text is set again to measure it and keep a right-aligned
    // time at its edge. SetTimeText would return early, as the text is equal.
    time_->SetText(time_->Text);
    update();
}

// Takes ownership; a timer already held is destroyed by the assignment.
void TLineLabel::SetTimeTimer(std::unique_ptr<TLineaComandaTimer> t) { timeTimer_ = std::move(t); }

void TLineLabel::SetHighlightTimer(std::unique_ptr<TLineaComandaTimer> t) { highlightTimer_ = std::move(t); }

QFont TLineLabel::ShownFont() const
{
    QFont f = font_;
    f.setBold(look_.Has(fsBold));
    f.setItalic(look_.Has(fsItalic));
    f.setUnderline(look_.Has(fsUnderline));
    f.setStrikeOut(look_.Has(fsStrikeOut));
    return f;
}

QColor TLineLabel::ShownColor() const { return BoardQColor(look_.FontColor); }

// An invalid colour means no background, and paintEvent then fills nothing behind the label.
QColor TLineLabel::ShownBackground() const
{
    switch (look_.Back) {
    case LineLook::Background::Selected:
        return BoardQColor(BoardColor::ActiveCaption);
    case LineLook::Background::Highlight:
        return BoardQColor(labelColor_);
    case LineLook::Background::Saving:
        return BoardQColor(BoardColor::Saving);
    default:
        return QColor();
    }
}

void TLineLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect label = Local(line_->Label);
    const QColor back = ShownBackground();
    if (back.isValid()) p.fillRect(label, back);

    if (look_.IconVisible && shownIcon_ >= 0 && icons_) {
        const QRect icon = Local(line_->Icon);
        // Transparent parts of the icon show the panel colour instead of a selection or highlight
        // behind them.
        p.fillRect(icon, BoardQColor(BoardColor::Panel));
        p.drawImage(icon.topLeft(), icons_->Get(shownIcon_));
    }

    const QFont f = ShownFont();
    p.setFont(f);
    p.setPen(ShownColor());
    // Style decides the text's width and so where it is cut off. A change of colour or background
    // alone reuses the shaped text.
    if (!shownText_ || shownStyle_ != look_.Style) {
        if (!shownText_) shownText_.emplace();
        shownText_->setText(line_->Ellipsis ? QFontMetrics(f).elidedText(text_, Qt::ElideRight, label.width()) : text_);
        shownText_->setTextFormat(Qt::PlainText);
        shownText_->prepare(QTransform(), f);
        shownStyle_ = look_.Style;
    }
    DrawLaidOut(p, label.topLeft(), *shownText_);
    for (const std::optional<TPaintedText> *t : {&quantity_, &course_, &diner_, &time_})
        if (*t) (*t)->Draw(p, (*t)->Color);
}

void TLineLabel::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // An ignored press goes on to the parent widget, so the parts of the line outside its label do
    // not swallow it.
    if (event->button() != Qt::LeftButton || !HasMouseDown || !Local(line_->Label).contains(pos)) {
        event->ignore();
        return;
    }
    dragArmed_ = Draggable && board_->Settings.DragDropMenu;
    pressPos_ = pos;
    TPanelMonitor::Busy busy(board_);
    if (Widget) Widget->LabelMouseDown();
}

void TLineLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragArmed_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before the drag begins, so one press starts at most one drag.
    dragArmed_ = false;
    TPanelMonitor::Busy busy(board_);
    // The grip within the label: a press at (50, 12) on a label at (40, 4) gives (10, 8).
    const QPoint hot = pressPos_ - Local(line_->Label).topLeft();
    if (!board_->LineStartDrag(this)) return;
    TLabelDragObject *obj = board_->DragObject();
    if (obj) obj->HotSpot = hot;
    QPointer<TLineLabel> self(this);
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // AcceptDrag looks at the format's presence alone; the dragged line itself is known through
    // the board's DragObject, not through this number.
    mime->setData(kLineMime, QByteArray::number(Tag));
    drag->setMimeData(mime);
    if (obj && !obj->Image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(obj->Image));
        drag->setHotSpot(obj->HotSpot);
    }
    // Blocks until the drag is over, so a drop on another line has been handled before LineEndDrag
    // runs.
    drag->exec(Qt::MoveAction);
    board_->LineEndDrag(self.data());
}

void TLineLabel::mouseReleaseEvent(QMouseEvent *event)
{
    dragArmed_ = false;
    const QPoint pos = event->position().toPoint();
    // The time reacts to a click only while it is overdue and has a timer; other releases go on to
    // the parent.
    if (event->button() == Qt::LeftButton && timeOverdue_ && time_ && time_->Rect.contains(pos) && timeTimer_) {
        TPanelMonitor::Busy busy(board_);
        timeTimer_->LabelClick();
        return;
    }
    event->ignore();
}

void TLineLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HasDblClick && Local(line_->Label).contains(pos)) {
        TPanelMonitor::Busy busy(board_);
        if (Widget) Widget->LabelDblClick();
        return;
    }
    // Without a double-click handler the second press is a press like any other.
    mousePressEvent(event);
}

// Serves both enter and move, so the board decides anew as the pointer travels. Without a
// DragObject the drag is refused before LineDragOver could dereference it.
void TLineLabel::AcceptDrag(QDropEvent *event)
{
    const TLabelDragObject *obj = board_->DragObject();
    if (event->mimeData()->hasFormat(kLineMime) && obj && board_->LineDragOver(this, *obj))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLineLabel::dragEnterEvent(QDragEnterEvent *event) { AcceptDrag(event); }

void TLineLabel::dragMoveEvent(QDragMoveEvent *event) { AcceptDrag(event); }

void TLineLabel::dropEvent(QDropEvent *event)
{
    const TLabelDragObject *obj = board_->DragObject();
    // The board is asked again at the drop itself, and a refusal leaves the order untouched by
    // LineDragDrop.
    if (!obj || !board_->LineDragOver(this, *obj)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    TPanelMonitor::Busy busy(board_);
    board_->LineDragDrop(this);
}

// ---- TQtTextMetrics --------------------------------------------------------

// Boards repeat their texts ("x1", "P2", "4 PAX", the same dishes and
// waiters): each text is shaped once per font.
struct TQtTextMetrics::Cache {
    // Belongs to one TQtTextMetrics and has no lock, so threads need separate objects.
    std::map<std::tuple<std::string, int, int>, QFontMetrics> metrics;
    TTextWidthCache<std::string> widths{kWidthCacheSize};
    // The reference stays valid while further fonts are added, since a std::map does not move its
    // entries.
    const QFontMetrics &Of(const TFont &font)
    {
        const auto key = std::make_tuple(font.Name, font.Size, static_cast<int>(font.Style));
        auto it = metrics.find(key);
        // Not the shared font cache: a board's reader lays boards out on its own thread.
        if (it == metrics.end()) it = metrics.emplace(key, QFontMetrics(touch::ToQFont(font))).first;
        return it->second;
    }
};

TQtTextMetrics::TQtTextMetrics() : cache_(std::make_unique<Cache>()) {}
// Defined after Cache, because unique_ptr needs the complete type to delete it.
TQtTextMetrics::~TQtTextMetrics() = default;

int TQtTextMetrics::TextWidth(const TFont &font, const std::string &text) const
{
    if (text.empty()) return 0;
    std::string key = font.Name;
    key += '\x1f';
    // Size and style share one number, which is unambiguous while Style stays below 16: size 10
    // gives 160 with style 0 and 161 with style 1. The separators stop that number from running
    // into a text that begins with digits.
    key += std::to_string(font.Size * 16 + font.Style);
    key += '\x1f';
    key += text;
    return cache_->widths.Get(key, [&] { return cache_->Of(font).horizontalAdvance(QString::fromStdString(text)); });
}

std::size_t TQtTextMetrics::CachedWidths() const { return cache_->widths.Size(); }

// Depends on the font alone, so an empty text has the height of a full line although its width is
// 0.
int TQtTextMetrics::TextHeight(const TFont &font) const { return cache_->Of(font).height(); }
