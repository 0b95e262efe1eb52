#pragma once
// The widgets of the order board: course headers, order panels and comment
// blocks (TBoardPanel), order headers (TOrderHeader) and dish lines
// (TLineLabel). They draw what the board layout computed; each draws its
// labels itself instead of holding a child label per text, so a board of a
// thousand lines stays light. What the cook can touch is what a label would
// offer: the dish text, the order header, an overdue time.
#include "framework/Color.h"
#include "monitor/board/BoardLayout.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TPanelMonitor;
class TLabelComanda;
class TOrderHeader;
class TLineaComandaTimer;
class TImageList;
class QTimer;

// A text a panel draws the way a one-line label shows it.
struct TPaintedText {
    QRect Rect;
    QString Text;
    QFont Font;
    QColor Color;
    bool AlignRight = false;  // keeps its right edge when the text changes
    void Draw(QPainter &p, const QColor &color) const;
    // New text; the width follows it (autosize).
    void SetText(const QString &text);

private:
    // The text laid out once for its font: boards are painted far more often
    // than their texts change. Made at the first paint: most labels of a
    // board are never in sight, and each laid-out text costs a few hundred
    // bytes.
    mutable std::optional<QStaticText> laidOut_;
    mutable QString laidOutText_;
    mutable QFont laidOutFont_;
};

QColor BoardQColor(TColor c);
QFont BoardQFont(const TFont &f);
// A label of the layout as a panel draws it.
TPaintedText PaintedText(const LayoutText &t);
// Text laid out beforehand, in the painter's font.
void DrawLaidOut(QPainter &p, const QPointF &topLeft, const QStaticText &text);

// A course header (1), an order panel (2) or a comment block (3).
class TBoardPanel : public QWidget {
public:
    enum Mark { CourseHeader = 1, Order = 2, CommentBlock = 3 };
    TBoardPanel(QWidget *parent, Mark mark);

    Mark Tag() const { return mark_; }
    TColor Color() const { return color_; }
    void SetColor(TColor c);  // clNone: the parent's colour shows through
    int Number = 0;  // order panels: the panel number (the header carries it as hint)
    TOrderHeader *Header = nullptr;  // order panels with a header

    QString Caption;  // course headers
    std::vector<TPaintedText> Texts;  // menu headings
    std::vector<int> Separators;      // y of the 1-pixel lines across the panel

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mark mark_;
    TColor color_ = BoardColor::Panel;
    std::optional<QStaticText> caption_;  // made at the first paint
};

// The header of an order panel: its labels, the blink of the place change and
// of the course call, the click that selects the order's dishes and the
// stroke of a gesture.
class TOrderHeader : public QWidget {
public:
    enum Item { Title, Waiter, Reference, PlaceChange, Pax, CourseCall, Elapsed, ItemCount };

    TOrderHeader(TBoardPanel *panel, TPanelMonitor *board);
    ~TOrderHeader() override;

    QString Hint;  // the panel number
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TBoardPanel *OrderPanel() const { return panel_; }

    bool Has(Item i) const { return labels_[i].has_value(); }
    const TPaintedText &Label(Item i) const { return *labels_[i]; }
    void SetLabel(Item i, const TPaintedText &t);
    void SetLabelText(Item i, const QString &text);

    // Place change and course call: blink until the one-shot timer of the
    // label stops it (TPanelMonitor::StopBlinkTimer).
    void StartBlink(Item i, int durationMs);
    void StopBlinkTimer(QTimer *timer);
    bool Blinking(Item i) const { return blinking_[i]; }
    QTimer *BlinkTimer(Item i) const { return blinkTimers_[i]; }
    // The colour a label shows now (its blink colour in the blink phase).
    QColor ShownColor(Item i) const;

    // The label at a point of the header, or ItemCount for the header itself.
    Item LabelAt(const QPoint &pos) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TBoardPanel *panel_;
    TPanelMonitor *board_;
    TColor color_ = BoardColor::Header;
    std::array<std::optional<TPaintedText>, ItemCount> labels_;
    std::array<bool, ItemCount> blinking_{};
    std::array<QTimer *, ItemCount> blinkTimers_{};
    std::vector<QPointF> stroke_;
    bool pressed_ = false;
};

// One dish, extra or comment line: the state icon, the text and, for dishes,
// the quantity, course, diner and time labels.
class TLineLabel : public QWidget {
public:
    // line: lives as long as the board's layout, which outlives the widget.
    TLineLabel(QWidget *parent, TPanelMonitor *board, const LayoutLine &line, const QFont &font);
    ~TLineLabel() override;

    const LayoutLine &Line() const { return *line_; }
    // The same line in a newer layout (its panel's key unchanged): the widget
    // reads that one from now on, under its hint.
    void Rebind(const LayoutLine &line);
    TLabelComanda *Widget = nullptr;  // set by TLabelComanda
    int Tag = -1;                     // index in the board's widget list
    QString Hint;                     // the panel number; empty for extras and comments
    bool HasMouseDown = true, HasDblClick = true, Draggable = false;

    QString Text() const { return text_; }
    // Label rectangle in the coordinates of the widget's parent.
    QRect LabelGeometry() const;
    QRect TimeGeometry() const;  // the elapsed-time label, parent coordinates

    // What TLabelComanda::Paint decides.
    void ApplyLook(const LineLook &look);
    const LineLook &Look() const { return look_; }
    int ShownIcon() const { return shownIcon_; }
    // The label's own background colour: BoardColor::PanelRecent while the
    // dish is highlighted as recently changed.
    TColor LabelColor() const { return labelColor_; }
    void SetLabelColor(TColor c);
    void SetIcons(const TImageList *icons) { icons_ = icons; }

    // The elapsed-time label.
    bool HasTime() const { return time_.has_value(); }
    QString TimeText() const { return time_ ? time_->Text : QString(); }
    void SetTimeText(const QString &text);
    void SetTimeOverdue(bool overdue);  // red and bold; a click shows the balloon
    bool TimeOverdue() const { return timeOverdue_; }
    TLineaComandaTimer *TimeTimer() const { return timeTimer_.get(); }
    TLineaComandaTimer *HighlightTimer() const { return highlightTimer_.get(); }
    void SetTimeTimer(std::unique_ptr<TLineaComandaTimer> t);
    void SetHighlightTimer(std::unique_ptr<TLineaComandaTimer> t);

    // What a label shows: its font with the look's style, and colour.
    QFont ShownFont() const;
    QColor ShownColor() const;
    QColor ShownBackground() const;  // invalid when transparent

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QRect Local(const LayoutRect &r) const;
    void AcceptDrag(QDropEvent *event);
    TPanelMonitor *board_;
    const LayoutLine *line_;
    QFont font_;
    QString text_;
    // The text as shown, elided for its width and style: made at the first
    // paint (see TPaintedText).
    mutable std::optional<QStaticText> shownText_;
    mutable int shownStyle_ = -1;
    LineLook look_;
    TColor labelColor_;
    int shownIcon_ = -1;
    const TImageList *icons_ = nullptr;
    std::optional<TPaintedText> quantity_, course_, diner_, time_;
    bool timeOverdue_ = false;
    std::unique_ptr<TLineaComandaTimer> timeTimer_, highlightTimer_;
    QPoint pressPos_;
    bool dragArmed_ = false;
};

// Text widths measured once and kept while they are still asked for. Holds
// at most twice its limit: when the newer half is full it becomes the older
// half and the previous older half is forgotten, so the texts a board keeps
// showing stay measured while the elapsed times that went by are dropped.
template <class Key>
class TTextWidthCache {
public:
    explicit TTextWidthCache(std::size_t limit) : limit_(limit) {}
    template <class Measure>
    int Get(const Key &key, Measure measure)
    {
        if (const auto it = newer_.find(key); it != newer_.end()) return it->second;
        const auto old = older_.find(key);
        const int width = old != older_.end() ? old->second : measure();
        if (newer_.size() >= limit_) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        newer_.emplace(key, width);
        return width;
    }
    std::size_t Size() const { return newer_.size() + older_.size(); }

private:
    std::size_t limit_;
    std::unordered_map<Key, int> newer_, older_;
};

// Measures with the platform's font metrics, one metrics object per font.
// One object serves one thread.
class TQtTextMetrics : public TTextMetrics {
public:
    static constexpr std::size_t kWidthCacheSize = 8192;
    TQtTextMetrics();
    ~TQtTextMetrics() override;
    int TextWidth(const TFont &font, const std::string &text) const override;
    int TextHeight(const TFont &font) const override;
    // Widths kept now (at most twice kWidthCacheSize).
    std::size_t CachedWidths() const;

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};
