#pragma once
// The order board as plain data: where every course header, order panel,
// header label, dish line, menu heading, comment block and side label goes,
// with its text, font and colours, computed in one forward pass over the
// board rows. The board widget (TPanelMonitor) only turns this into widgets,
// so the layout rules can be checked without a screen.
//
// Coordinates: panels and course headers in host coordinates; header labels in
// header coordinates; lines, headings, separators and comment blocks in order
// panel coordinates; comment lines in their block's coordinates.
#include "db/DateTime.h"
#include "framework/Color.h"
#include "framework/Font.h"
#include "monitor/board/BoardRow.h"
#include "monitor/board/LineaComanda.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Colours of the board ($00BBGGRR).
namespace BoardColor {
constexpr TColor PanelRecent = 0xD4D4D4;  // an order panel whose row is less than a minute old; a changed dish
constexpr TColor Panel = 0xF9F9F9;        // an order panel; behind the state icons
constexpr TColor Header = 0xD7FFD7;       // order header: light green
constexpr TColor HeaderLate = 0x5B5BFF;   // order header past the preparation limit: rgb(255, 91, 91)
constexpr TColor CourseHeader = 0xF0CAA6; // clSkyBlue: rgb(166, 202, 240)
constexpr TColor Red = 0x0000FF;
constexpr TColor Black = 0x000000;
constexpr TColor ActiveCaption = 0xD1B499;  // selected line: the usual active-caption colour rgb(153, 180, 209)
constexpr TColor DragBackground = 0x808080;
constexpr TColor Saving = 0xEFE6DD;  // a line whose change is on its way: a pale active caption, rgb(221, 230, 239)
}  // namespace BoardColor

// Whole minutes and seconds between two times, whichever comes first; the
// minutes stop at the largest int (a row dated in year 9999 is far, not negative).
int WholeMinutesBetween(const db::DateTime &a, const db::DateTime &b);
std::int64_t WholeSecondsBetween(const db::DateTime &a, const db::DateTime &b);

// White for a dark colour (red + green + blue at most 384), black otherwise.
// System colours count as what the platform shows for them.
TColor ContrastColor(TColor color);

// What the board shows of a row stays within bounds whatever the row holds:
// a terminal that wrote a quantity of 1e308, a send time in year 9999 or a
// comment of hundreds of lines gets texts and blocks of a sane size.
constexpr int kMaxShownMinutes = 999 * 60 + 59;   // elapsed texts stop at 999 h 59 min
constexpr double kMaxShownQuantity = 99999;       // larger quantities read "x>99.999"
constexpr int kMaxCommentLines = 10;              // a longer comment ends in a line "…"
constexpr int kMaxShownDiners = 999;              // larger diner counts read ">999 PAX"
constexpr int kMaxShownCourse = 99;               // larger course numbers read ">99º"

// The elapsed text of an order header: "12 min (13:05)", "1 h 5 min (12:00)".
std::string OrderElapsedText(int minutes, const db::DateTime &start);
// The elapsed text of a dish line: the minutes as hours and minutes, "01:15".
std::string LineElapsedText(int minutes);
// The quantity label of a dish: "x2", "x1,5", "x-1"; "x>99.999" and "x<-99.999"
// beyond the bound, "x?" for what is not a number.
std::string QuantityLabelText(double cantidad);
// The diner count of an order header: "4 PAX"; ">999 PAX" beyond the bound,
// and a negative count (no real order has one) as "0 PAX".
std::string PaxText(int nComensales);
// A dish's course number in mode 3: "2º"; ">99º" beyond the bound, and a
// negative one (no real course has one) as "0º", the course of a dish without one.
std::string CourseOrderText(int orden);
// The preparation time a dish may take, in whole minutes: |TIEMPOPREPLATO ×
// CANTIDAD|, at most the largest int (such a dish is never late).
int PreparationAllowance(int tiempoPrepPlato, double cantidad);

// The state icon of a line (index into the board's state images), -1 for none.
int StateImageIndex(const TLineaComandaData &line);

// What TLabelComanda::Paint gives a line.
struct LineLook {
    enum class Background { Transparent, Highlight, Selected, Saving };
    TColor FontColor = clWindowText;
    std::uint8_t Style = 0;  // TFontStyle bits
    Background Back = Background::Transparent;
    int IconIndex = -1;       // -1: the icon keeps what it showed
    bool IconVisible = true;  // extras never show one
    bool Has(TFontStyle s) const { return (Style >> s) & 1u; }
    bool operator==(const LineLook &) const = default;
};
// labelColor: the label's own background colour (PanelRecent while the dish is
// highlighted as recently changed).
LineLook ComputeLineLook(const TLineaComandaData &line, bool selected, TColor baseColor, TColor labelColor);

// Texts of an order header, from the row that opens the panel.
struct OrderHeaderTexts {
    std::string OrderNumber;  // NUMCOMANDA above 0, else IDCOMANDA_ALT
    std::string Waiter;       // "(name)" or empty
    std::string Title;
    std::string WaiterLabel;  // empty in mode 1
    std::optional<std::string> Reference;    // "Ref: …"
    std::optional<std::string> PlaceChange;  // "Cambio desde %s|%s"
    std::optional<std::string> Pax;          // "%d PAX"
    std::optional<std::string> CourseCall;   // "MARCHAR " + course name
    bool Elapsed = false;                    // the order is not finished as a whole
};
OrderHeaderTexts HeaderTexts(const BoardRow &row, int modo, bool mostrarReferencia, bool informarCambioLoc);

// Measures texts for the layout: the widget side uses the platform's font
// metrics, tests a fixed rule.
class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;
    // Width of a one-line label showing the text.
    virtual int TextWidth(const TFont &font, const std::string &text) const = 0;
    // Height of a one-line label in the font.
    virtual int TextHeight(const TFont &font) const = 0;
};

// Board settings the layout reads ([General] and [Personalizacion] of the
// settings file, and the copies the window hands the board).
struct BoardLayoutSettings {
    bool ResaltarLineasCanceladas = false;
    bool AvanEstDblClickPlatos = false;
    bool AgruparLineasMenus = false;
    bool MostrarTiempoLinea = false;
    bool DragDropMenu = false;
    bool MostrarCantidadIzqOrdenDcha = false;
    bool InformarCambioLoc = true;
    bool MostrarReferenciaComanda = false;
    TColor ColorExtras = clNone;
    TColor ColorCabMenu = clNone;
    TColor ColorBackComent = clNone;
    TColor ColorCantidad = clNone;
    TColor ColorReferencia = clNone;
    int MinsComandaHL = 1;
};

// What the layout needs of the monitor definition and of the host.
struct BoardLayoutParams {
    int Modo = 0;
    int ColumnWidth = 270;  // see ColumnWidthFor
    int HeaderHeight = 70;  // see HeaderHeightFor
    TFont HeaderFont{"Arial", 11, clWindowText, 0};
    TFont ContentFont{"Arial", 11, clWindowText, 0};
    int MaxTiempoPreparacion = 0;  // minutes; above 0 marks late orders
    int HostWidth = 0;
    int HostHeight = 0;
    int IconWidth = 16;  // the state images
    int IconHeight = 16;
};

// Every column of the board starts this far below the board's top edge.
constexpr int kBoardTopMargin = 10;

// ANCHOCOMANDA from 250 to 400, else 250.
int ColumnWidthFor(int anchoComanda);
// 50 in mode 1, else 85 with the order reference shown, else 70.
int HeaderHeightFor(int modo, bool mostrarReferenciaComanda);

struct LayoutRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const LayoutRect &) const = default;
};

struct LayoutText {
    LayoutRect Rect;
    std::string Text;
    TFont Font;
    bool AlignRight = false;  // grows to the left when its text changes
    bool Ellipsis = false;    // wider than Rect: shown cut with "…" at its end
};

struct LayoutHeader {
    int Width = 0, Height = 0;  // the board's header height, or more when a notice needs a row of its own
    TColor Color = BoardColor::Header;
    std::string Hint;  // the panel number
    LayoutText Title, Waiter;
    std::optional<LayoutText> Reference, PlaceChange, Pax, CourseCall;
    bool PlaceChangeBlinks = false;  // moved less than 60 s ago: blinks for 60 s
    bool CourseCallBlinks = false;   // called less than 30 s ago: blinks for 30 s
    // The elapsed-time label (absent for an order finished as a whole).
    std::optional<LayoutText> Elapsed;
    db::DateTime ElapsedStart;  // HORAENVIO
    int ElapsedMinutes = 0;
};

enum class LineKind { Dish, Extra, Comment };

struct LayoutLine {
    LineKind Kind = LineKind::Dish;
    int Panel = -1;  // index in TBoardLayout::Panels
    int Block = -1;  // comment lines: index in the panel's Blocks
    int Row = -1;    // index of the board row
    TLineaComandaData Data;
    TColor BaseColor = clWindowText;
    TColor LabelColor = clWindowText;  // BoardColor::PanelRecent while highlighted
    std::string Text;
    TFont Font;        // the content font; Paint decides colour and style
    LayoutRect Label;  // the text
    LayoutRect Icon;
    std::string Hint;  // the panel number; empty for extras and comments
    bool MouseDown = true, DblClick = true, Drag = false;
    bool Ellipsis = false;
    LineLook Look;  // as painted at build time
    std::optional<LayoutText> Quantity, Course, Diner, Time;
    bool QuantityRed = false, QuantityStrike = false;
    db::DateTime TimeStart;  // HORAENVIO
    int TimeAllowance = 0;   // minutes: |TIEMPOPREPLATO × CANTIDAD|
    bool HighlightTimer = false;
    db::DateTime HighlightStart;  // LASTUPDATE
};

struct LayoutCommentBlock {
    LayoutRect Rect;
    TColor Color = BoardColor::Panel;
    bool OwnColor = false;  // ColorBackComent; otherwise it shows its panel's colour, whatever that becomes
};

struct LayoutPanel {
    enum Kind { CourseHeader = 1, Order = 2 };
    Kind Mark = Order;
    int Number = 0;  // order panels: 1, 2, 3… in creation order
    LayoutRect Rect;
    TColor Color = BoardColor::Panel;
    std::string Caption;                 // course headers
    std::optional<LayoutHeader> Header;  // order panels with a header
    std::vector<LayoutText> Headings;    // menu headings
    std::vector<int> Separators;         // mode 3: y of a 1-pixel black line across the panel
    std::vector<LayoutCommentBlock> Blocks;
    int FirstRow = -1;
};

struct TBoardLayout {
    std::vector<LayoutPanel> Panels;  // creation order (a course header follows the panel it precedes)
    std::vector<LayoutLine> Lines;    // widget-list order: Lines[i] is widget i
    int HostWidth = 0;
    int OrderPanelCount = 0;
    double DishTotal = 0;
    int ColumnCount = 1;
};

// The board builder: one forward pass over the rows of the board query, in its
// order (one step back after a menu block, one look-ahead in mode 3).
class TBoardLayoutBuilder {
public:
    TBoardLayoutBuilder(const BoardLayoutParams &params, const BoardLayoutSettings &settings,
                        const TTextMetrics &metrics, db::DateTime now);

    TBoardLayout BuildBoard(const std::vector<BoardRow> &rows);

    // The steps of a build, on the current row.
    void PlaceControl(LayoutPanel &control);
    int AddCourseHeader(const std::string &text);
    int AddOrderPanel(int number, bool withHeader);
    bool AddLine(int panel, int &lines, bool withHeader, int orderIndex, int &height);
    bool AddMenuLines(int panel, int &lines, bool withHeader, int orderIndex, int &height);
    void AddComment(const std::string &text, int panel, int top, bool withHeader, int orderIndex, int &height,
                    int &lines);
    void AddCommentLine(const std::string &text, int panel, int block, int index, int &height);

private:
    const BoardRow &Row() const { return (*rows_)[static_cast<std::size_t>(cur_)]; }
    bool Eof() const { return cur_ >= static_cast<int>(rows_->size()); }
    int FirstLineTop(bool withHeader) const;
    void KeepHeaderLabelsApart(LayoutHeader &header) const;
    void FitBottomRow(LayoutPanel &panel);
    // Between the waiter and the PAX label: a space of the header font.
    int WaiterGap(const LayoutHeader &header) const;
    TLineaComandaData LineOf(const BoardRow &row) const;

    BoardLayoutParams p_;
    BoardLayoutSettings s_;
    const TTextMetrics &m_;
    db::DateTime now_;

    const std::vector<BoardRow> *rows_ = nullptr;
    int cur_ = 0;
    TBoardLayout out_;
    int nextTop_ = kBoardTopMargin, columnLeft_ = 10, heightLimit_ = 0;
    int runningY_ = 0;
    int headerHeight_ = 0;  // of the order panel being filled; a header may grow for its notices
};

// Splits a comment at its line breaks (CR LF, LF or CR); a break at the very
// end adds no empty line.
std::vector<std::string> CommentLines(const std::string &text);

// The lines of each panel: Lines[first, end) belong to Panels[i] (a course
// header has none).
struct LineRange {
    std::size_t First = 0, End = 0;
};
std::vector<LineRange> PanelLines(const TBoardLayout &layout);

// What the widgets of a panel show and hold, as one text: two panels with the
// same key are built into the same widgets. Left out is what a built panel
// takes on without being rebuilt: where it stands, its number (and the hints
// that carry it), the rows and record numbers of its lines, and what changes
// with the clock (the panel's and header's colours, the elapsed texts, the
// blinking of the notices).
std::string PanelKey(const TBoardLayout &layout, std::size_t panel, LineRange lines);

// What a build needs besides the rows: the host and monitor, the settings and
// the moment of the build.
struct BoardLayoutJob {
    BoardLayoutParams Params;
    BoardLayoutSettings Settings;
    db::DateTime Now;
};

// A layout with what the board compares panels by, computed in one go (on any
// thread, with metrics of that thread's own).
struct PreparedLayout {
    BoardLayoutJob Job;
    TBoardLayout Layout;
    std::vector<LineRange> Ranges;
    std::vector<std::string> Keys;
};
PreparedLayout PrepareLayout(const BoardLayoutJob &job, const TTextMetrics &metrics, const std::vector<BoardRow> &rows);

// The panels in sight on a screen `width` wide (left of it), when they come
// first in creation order and their lines before every other panel's: the
// layout cut after them, with the whole board's width, counts and totals.
// Nothing when no panel or every panel is in sight, or when the board is not
// laid out that way.
std::optional<PreparedLayout> PanelsInSight(const PreparedLayout &layout, int width);
