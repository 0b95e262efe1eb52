/*
 * Turns the rows of the kitchen orders into a board of measured rectangles, texts, fonts and
 * colours, without drawing anything. PrepareLayout runs the builder, then finds each panel's range
 * of lines and writes a key for each panel; PanelsInSight can cut that result down to the leading
 * panels. The builder's methods share one row cursor, cur_, and one height inside the open panel,
 * runningY_, so they must run in row order. PlaceControl keeps the position on the board
 * (nextTop_, columnLeft_, heightLimit_) and starts a new column when a panel does not fit. Panels
 * are passed by index, because the vectors grow during the build.
 */
#include "monitor/board/BoardLayout.h"

#include "framework/FormatSettings.h"
#include "framework/StrUtils.h"
#include "monitor/board/CourseName.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The font comes in by value, so the caller's own font keeps its style; Smaller works the same way
// for the size.
TFont WithStyle(TFont f, TFontStyle s)
{
    f.Include(s);
    return f;
}

TFont Smaller(TFont f, int points)
{
    f.Size -= points;
    return f;
}

// clNone marks a colour setting left unset; the callers then keep the colour of the font or panel
// they started from.
bool IsSet(TColor c) { return c != clNone; }

// A dish of a set menu that came without its menu group is not drawn. A row
// without a menu code (NULL reads as empty, as another terminal's row that
// wrote it empty) is no menu dish, whatever its group.
bool MenuDishWithoutGroup(const BoardRow &row)
{
    // A menu code of "0" counts as no menu, the same as an empty one.
    return !row.Grupo && !row.CodigoMenu.empty() && row.CodigoMenu != "0";
}

// While cancelled lines are marked, a row whose quantity is not above 0
// cancels a line and is not shown: the line it cancels carries the look. A row
// written without a quantity (NULL) cancels nothing.
bool Cancelling(const BoardRow &row, bool resaltarLineasCanceladas)
{
    // Written as "not above 0" so that a quantity that is not a number also counts as cancelling;
    // with "<= 0" it would not.
    return resaltarLineasCanceladas && !row.CantidadNull && !(row.Cantidad > 0);
}

// The last character (not byte) of a UTF-8 text removed.
void DropLastChar(std::string &s)
{
    if (s.empty()) return;
    // Bytes of the form 10xxxxxx continue a character, so the index walks back over them to its
    // first byte. For "Añ" (3 bytes) it stops at 1 and both bytes of the "ñ" go.
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

}  // namespace

// The order of the two times does not matter, and a started minute does not count: 119 seconds
// give 1. The limit is applied in 64 bits, before the cast, so a row with a wild date gives
// INT_MAX and not a wrapped value.
int WholeMinutesBetween(const db::DateTime &a, const db::DateTime &b)
{
    return static_cast<int>(std::min<std::int64_t>(WholeSecondsBetween(a, b) / 60, INT_MAX));
}

std::int64_t WholeSecondsBetween(const db::DateTime &a, const db::DateTime &b)
{
    // Through whole milliseconds, so a time a whole minute ago is not read as
    // 59.999… seconds.
    const std::int64_t ms = std::llround(std::fabs(a - b) * 86400000.0);
    // The difference of two times is in days, so it was multiplied by the 86,400,000 milliseconds
    // of a day. This division drops the rest: 59,999 ms are 59 seconds.
    return ms / 1000;
}

// Picks black or white text for a background by the sum of its three channels. Mid grey (128, 128,
// 128) sums to 384 and still gets white; one step brighter gets black.
TColor ContrastColor(TColor color)
{
    int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    // A system colour holds an index in its low byte and no channels, so the values read above
    // mean nothing for it. A fixed brightness stands in: the light surfaces listed here end with
    // black text, any other index with white.
    if (IsSystemColor(color)) {
        switch (static_cast<std::uint32_t>(color) & 0xFF) {
        case 0x05:  // window background
        case 0x0E:  // highlighted text
        case 0x14:  // button highlight
        case 0x18:  // info background
            r = g = b = 255;
            break;
        case 0x0F:  // button face
            r = g = b = 240;
            break;
        default:  // text colours, shadows, captions
            r = g = b = 0;
        }
    }
    return r + g + b <= 384 ? clWhite : clBlack;
}

// Below an hour only minutes are shown, then hours and minutes: 75 minutes from 12:30 read "1 h 15
// min (12:30)". The clamp makes a negative count 0 and keeps the label's length bounded.
std::string OrderElapsedText(int minutes, const db::DateTime &start)
{
    minutes = std::clamp(minutes, 0, kMaxShownMinutes);
    const std::string at = " (" + start.format("hh:nn") + ")";
    if (minutes < 60) return Format("%d min", minutes) + at;
    return Format("%d h %d min", minutes / 60, minutes % 60) + at;
}

std::string LineElapsedText(int minutes) { return SecondsToMinSec(std::clamp(minutes, 0, kMaxShownMinutes)); }

std::string QuantityLabelText(double cantidad)
{
    const char *const mask = "##,##0.###";
    // Tested first because each comparison with a NaN is false: it would pass both limits below
    // and reach the number formatting.
    if (std::isnan(cantidad)) return "x?";
    if (cantidad > kMaxShownQuantity) return "x>" + FormatFloat(mask, kMaxShownQuantity);
    if (cantidad < -kMaxShownQuantity) return "x<" + FormatFloat(mask, -kMaxShownQuantity);
    return "x" + FormatFloat(mask, cantidad);
}

// A count above the limit is shown as ">" and the limit, so the label cannot widen without bound;
// a negative count reads as 0. CourseOrderText keeps the same two rules.
std::string PaxText(int nComensales)
{
    if (nComensales > kMaxShownDiners) return Format(">%d PAX", kMaxShownDiners);
    return Format("%d PAX", std::max(nComensales, 0));
}

std::string CourseOrderText(int orden)
{
    if (orden > kMaxShownCourse) return Format(">%dº", kMaxShownCourse);
    return Format("%dº", std::max(orden, 0));
}

// The sign of the quantity is dropped, so a negative line gets the same allowance as a positive
// one, and fractions are cut: 7 minutes for 1.5 portions are 10.
int PreparationAllowance(int tiempoPrepPlato, double cantidad)
{
    const double minutes = std::fabs(static_cast<double>(tiempoPrepPlato) * cantidad);
    if (std::isnan(minutes)) return 0;
    // Casting a double outside the range of int is undefined, hence the test before the cast.
    return minutes < static_cast<double>(INT_MAX) ? static_cast<int>(minutes) : INT_MAX;
}

// A finished line shows its own image whatever its state says, so Finalizado is tested before
// Estado. A state not listed, NoDisponible among them, gives -1, for no image.
int StateImageIndex(const TLineaComandaData &line)
{
    if (line.Finalizado) return 4;
    const std::string &e = line.Estado;
    if (e == EstadoPrep::Preparacion) return 0;
    if (e == EstadoPrep::Listo) return 1;
    if (e == EstadoPrep::Incidencia) return 3;
    if (e == EstadoPrep::Servido) return 5;
    return -1;
}

// The rules are applied in rising priority: first the state, then the red of a negative or
// cancelled line, then the style of a cancelled one. A selected line skips them all and keeps
// baseColor with no style; only its icon still tells the state.
LineLook ComputeLineLook(const TLineaComandaData &line, bool selected, TColor baseColor, TColor labelColor)
{
    LineLook look;
    look.FontColor = baseColor;
    // Each font style is one bit of look.Style, at the position of its enum value, so styles can
    // be added one after another.
    auto add = [&](TFontStyle s) { look.Style = static_cast<std::uint8_t>(look.Style | (1u << s)); };
    if (selected) {
        look.Back = LineLook::Background::Selected;
    } else {
        // The label colour doubles as a signal here: AddLine sets it to PanelRecent for a lately
        // changed line, and that asks for the highlighted background.
        look.Back =
            labelColor == BoardColor::PanelRecent ? LineLook::Background::Highlight : LineLook::Background::Transparent;
        const std::string &e = line.Estado;
        if (line.Finalizado) {
            add(fsItalic);
            add(fsStrikeOut);
        } else if (e == EstadoPrep::Preparacion) {
            add(fsBold);
        } else if (e == EstadoPrep::Listo || e == EstadoPrep::Servido) {
            add(fsItalic);
            add(fsStrikeOut);
        } else if (e == EstadoPrep::Incidencia || e == EstadoPrep::NoDisponible) {
            add(fsItalic);
            look.FontColor = BoardColor::Red;
        }
        if (line.CantidadNegativa || line.Cancelada) look.FontColor = BoardColor::Red;
        // Assigned, not added: a cancelled line loses what its state gave it. One in preparation
        // was bold a few lines above and ends struck out only, in red.
        if (line.Cancelada) look.Style = static_cast<std::uint8_t>(1u << fsStrikeOut);
    }
    look.IconVisible = !line.Extra;
    look.IconIndex = StateImageIndex(line);
    return look;
}

OrderHeaderTexts HeaderTexts(const BoardRow &row, int modo, bool mostrarReferencia, bool informarCambioLoc)
{
    OrderHeaderTexts t;
    // An order without a positive number is named by its IdComandaAlt instead.
    t.OrderNumber = row.NumComanda > 0 ? std::to_string(row.NumComanda) : row.IdComandaAlt;
    if (!Trim(row.NomVendedor).empty()) t.Waiter = "(" + row.NomVendedor + ")";
    // In modes 0, 2 and 3 the title names the place and room, and the waiter goes into a label of
    // its own. In the other modes the waiter is part of the title and WaiterLabel stays empty, so
    // the name is not shown twice.
    if (modo == 0 || modo == 2 || modo == 3) {
        // A blank description falls back to the code, so the title keeps a place and a room where
        // the row has at least the codes. The former place below follows the same rule.
        const std::string place = Trim(row.DescLoc).empty() ? row.Localizador : row.DescLoc;
        const std::string room = Trim(row.NomSalon).empty() ? row.Salon : row.NomSalon;
        t.Title = Format("Comanda %s en %s | %s", t.OrderNumber, place, room);
        t.WaiterLabel = t.Waiter;
        if (mostrarReferencia && !Trim(row.Referencia).empty()) t.Reference = "Ref: " + row.Referencia;
        if (informarCambioLoc && row.LocalizadorOld && *row.LocalizadorOld != row.Localizador) {
            const std::string oldPlace = Trim(row.DescLocOld).empty() ? *row.LocalizadorOld : row.DescLocOld;
            const std::string oldRoom = Trim(row.NomSalonOld).empty() ? row.SalonOld : row.NomSalonOld;
            t.PlaceChange = Format("Cambio desde %s|%s", oldPlace, oldRoom);
        }
    } else {
        t.Title = Format("Comanda %s %s", t.OrderNumber, t.Waiter);
    }
    if (modo == 0 || modo == 3) t.Pax = PaxText(row.NComensales);
    // Outside mode 3 the call appears only on the panel of the very course that was called last;
    // in mode 3 it appears whatever course the row has.
    if (row.MaxOrdenEnviado > 0 && (row.MaxOrdenEnviado == row.LOrdArt || modo == 3))
        t.CourseCall = "MARCHAR " + CourseName(row.MaxOrdenEnviado);
    t.Elapsed = row.TodaComandaFinalizada != 1;
    return t;
}

// A width outside 250 to 400 is replaced by 250, not moved to the nearest limit: 500 gives 250,
// not 400.
int ColumnWidthFor(int anchoComanda) { return anchoComanda >= 250 && anchoComanda <= 400 ? anchoComanda : 250; }

int HeaderHeightFor(int modo, bool mostrarReferenciaComanda)
{
    // HeaderTexts makes no reference in mode 1, so the setting does not count there.
    if (modo == 1) return 50;
    return mostrarReferenciaComanda ? 85 : 70;
}

// Splits at CR, LF or the pair CR LF, which counts as one break. "a\r\nb" gives two lines and
// "a\n\nb" three, the middle one empty.
std::vector<std::string> CommentLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string cur;
    std::size_t i = 0;
    bool pending = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            pending = false;
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            cur += c;
            pending = true;
            ++i;
        }
    }
    // The rest after the last break counts only if it holds something, so "a\n" gives one line and
    // an empty text none.
    if (pending) lines.push_back(cur);
    return lines;
}

// ---- the builder -----------------------------------------------------------

TBoardLayoutBuilder::TBoardLayoutBuilder(const BoardLayoutParams &params, const BoardLayoutSettings &settings,
                                         const TTextMetrics &metrics, db::DateTime now)
    : p_(params), s_(settings), m_(metrics), now_(now)
{
}

// Each turn of the outer loop takes one run of rows of the same course (LOrdArt), and the inner
// loop splits that run into panels. A new panel starts when the place or the order changes, or
// when the open one is full. The rows must come already sorted so that a course and an order stand
// together; nothing is sorted here.
TBoardLayout TBoardLayoutBuilder::BuildBoard(const std::vector<BoardRow> &rows)
{
    out_ = TBoardLayout{};
    out_.HostWidth = p_.HostWidth;
    rows_ = &rows;
    cur_ = 0;
    nextTop_ = kBoardTopMargin;
    columnLeft_ = 10;
    out_.ColumnCount = 1;
    heightLimit_ = 0;
    runningY_ = 0;

    int course = Eof() ? 0 : Row().LOrdArt;
    heightLimit_ = p_.HostHeight;
    int number = 0;
    while (!Eof()) {
        std::string order = Row().IdComandaAlt;
        std::string place = Row().Localizador;
        bool open = false, courseHeaderShown = false, continuation = false, withHeader = false;
        int panel = -1;
        int lines = 0;
        const int groupStart = cur_;
        while (!Eof() && Row().Localizador == place && Row().LOrdArt == course) {
            if (!open) {
                ++number;
                ++out_.OrderPanelCount;
                // A panel opened because the one before it was full goes on with the same order
                // and carries no header.
                withHeader = !continuation;
                panel = AddOrderPanel(number, withHeader);
                lines = 0;
                open = true;
                // The limit is the full height, not the rest of the column: PlaceControl moves a
                // panel that does not fit below the others to a new column as a whole.
                heightLimit_ = p_.HostHeight;
            }
            if (!courseHeaderShown && course > 0) {
                // The course header comes after the order panel in Panels but is placed on the
                // board first, since an order panel is placed only once it is closed and its
                // height known. The order of Panels is therefore not strictly the order on the
                // board.
                const int h = AddCourseHeader(CourseName(course));
                courseHeaderShown = true;
                PlaceControl(out_.Panels[static_cast<std::size_t>(h)]);
            }

            int used = 0;
            if (MarcaSi(Row().ParteDeMenu)) {
                // AddMenuLines leaves the cursor behind the last row it took, while the common
                // step below moves it on once more. Going back one row keeps the next row from
                // being skipped. When it returns false it has not moved the cursor, so there is
                // nothing to take back.
                if (AddMenuLines(panel, lines, withHeader, number, used) && !Eof()) --cur_;
            } else {
                const BoardRow &r = Row();
                const bool drawn = !MenuDishWithoutGroup(r);
                if (drawn && AddLine(panel, lines, withHeader, number, used)) ++lines;
                // A panel whose rows were all skipped keeps its own height.
                if (runningY_ > 0) out_.Panels[static_cast<std::size_t>(panel)].Rect.Height = runningY_;
                if (!Trim(r.Comentario).empty())
                    AddComment(r.Comentario, panel, runningY_, withHeader, number, used, lines);
            }

            if (p_.Modo == 3 && !Eof() && cur_ + 1 < static_cast<int>(rows_->size())) {
                // In mode 3 a line is drawn between two courses of the same order. It is not drawn
                // before an extra, which belongs to the dish above it.
                const BoardRow &next = (*rows_)[static_cast<std::size_t>(cur_ + 1)];
                if (!next.EsExtra && next.OrdenArt != Row().OrdenArt && next.IdComandaAlt == order)
                    out_.Panels[static_cast<std::size_t>(panel)].Separators.push_back(runningY_ - 2);
            }

            const LayoutRect &pr = out_.Panels[static_cast<std::size_t>(panel)].Rect;
            // The height of what was just added stands for the next line's. With a limit of 700, a
            // panel at 680 and lines of 25, another line would reach 705, so the panel closes and
            // the order goes on in a new one.
            if (pr.Height < heightLimit_ && pr.Height + used > heightLimit_) {
                open = false;
                continuation = true;
            }

            if (!Eof()) ++cur_;
            if (!Eof()) {
                // Another place or order closes the panel, and clearing continuation gives the
                // next panel its header even if the last one was also full.
                if (Row().Localizador != place || Row().IdComandaAlt != order) {
                    open = false;
                    continuation = false;
                }
                // place and order follow the cursor, so the inner loop's test on the place holds
                // after each step; what ends the loop is a change of course or the end of the
                // rows.
                place = Row().Localizador;
                order = Row().IdComandaAlt;
            }

            if (open && !Eof() && Row().LOrdArt == course) continue;
            // The panel is placed when it closes or its course ends, because PlaceControl needs
            // its final height to choose the column.
            PlaceControl(out_.Panels[static_cast<std::size_t>(panel)]);
        }
        if (panel >= 0) out_.Panels[static_cast<std::size_t>(panel)].Rect.Height += 10;
        if (!Eof()) course = Row().LOrdArt;
        if (cur_ == groupStart) ++cur_;  // never loop on a row that no group takes
    }
    // The rows belong to the caller and are pointed to only during the build.
    rows_ = nullptr;
    return std::move(out_);
}

// Tries the control at the next free place of the column and moves it to the top of a new one if
// its bottom passes the host's height. With a height of 700, a free place at 500 and a control of
// 250 the rest is -50, so it moves. Afterwards heightLimit_ holds what is left of the column,
// which BuildBoard reads for the first panel under a course header.
void TBoardLayoutBuilder::PlaceControl(LayoutPanel &control)
{
    const int step = p_.ColumnWidth + 30;
    control.Rect.Top = nextTop_;
    control.Rect.Left = columnLeft_;
    nextTop_ += control.Rect.Height;
    heightLimit_ = p_.HostHeight - nextTop_;
    bool stays = heightLimit_ >= 0;
    // A course header never stands without room for an order below it.
    if (control.Mark == LayoutPanel::CourseHeader) stays = stays && heightLimit_ >= p_.HeaderHeight + 50;
    if (stays) return;
    ++out_.ColumnCount;
    nextTop_ = kBoardTopMargin;
    columnLeft_ += step;
    control.Rect.Top = kBoardTopMargin;
    control.Rect.Left = columnLeft_;
    nextTop_ += control.Rect.Height;
    // The host only grows. With columns of 250 a step is 280, so four columns need 1120; a host of
    // 1024 becomes 1130.
    if (step * out_.ColumnCount > out_.HostWidth) out_.HostWidth = step * out_.ColumnCount + 10;
    heightLimit_ = p_.HostHeight - nextTop_;
}

// Returns the index and not a reference, which the next panel added could leave dangling. The
// header is not positioned yet; BuildBoard does that with PlaceControl.
int TBoardLayoutBuilder::AddCourseHeader(const std::string &text)
{
    LayoutPanel h;
    h.Mark = LayoutPanel::CourseHeader;
    h.Rect.Height = 60;
    h.Rect.Width = p_.ColumnWidth + 20;
    h.Color = BoardColor::CourseHeader;
    h.Caption = text;
    h.FirstRow = cur_;
    out_.Panels.push_back(std::move(h));
    return static_cast<int>(out_.Panels.size()) - 1;
}

// Opens a panel for the row at the cursor and returns its index. Its height covers the header so
// far and grows as lines come in; its position stays open until PlaceControl.
int TBoardLayoutBuilder::AddOrderPanel(int number, bool withHeader)
{
    const BoardRow &row = Row();
    LayoutPanel panel;
    panel.Mark = LayoutPanel::Order;
    panel.Number = number;
    panel.FirstRow = cur_;
    // Zero tells FirstLineTop that the panel has no line yet, so it must be reset for each panel.
    runningY_ = 0;
    panel.Color = WholeMinutesBetween(now_, row.Hora) < 1 ? BoardColor::PanelRecent : BoardColor::Panel;

    if (withHeader) {
        const int hh = p_.HeaderHeight;
        const int cw = p_.ColumnWidth;
        const OrderHeaderTexts t = HeaderTexts(row, p_.Modo, s_.MostrarReferenciaComanda, s_.InformarCambioLoc);
        LayoutHeader h;
        h.Width = cw;
        h.Height = hh;
        h.Hint = std::to_string(number);
        const TFont bold = WithStyle(p_.HeaderFont, fsBold);
        const TFont boldSmall = Smaller(bold, 2);

        auto label = [&](const std::string &text, const TFont &font) {
            LayoutText l;
            l.Text = text;
            l.Font = font;
            l.Rect.Width = m_.TextWidth(font, text);
            l.Rect.Height = m_.TextHeight(font);
            return l;
        };
        auto alignRight = [](LayoutText &l, int right) {
            l.AlignRight = true;
            l.Rect.Left = right - l.Rect.Width;
        };
        // A text longer than the header (a long place or room name, a long
        // reference) ends in "…" at the header's edge (10 pixels inside it
        // for a text placed against the right edge), whatever font the
        // machine draws it with.
        auto keepInside = [cw](LayoutText &l, int rightEdge) {
            // Right-aligned text that is too long starts left of the panel. In a header 250 wide,
            // a text of 300 ending at 240 has its left at -60; it becomes a box from 10 to 240
            // with an ellipsis. Text that already fits is left as it is.
            const int left = std::max(l.Rect.Left, 10), right = std::min(l.Rect.Right(), rightEdge);
            if (left == l.Rect.Left && right == l.Rect.Right()) return;
            l.Rect.Left = left;
            l.Rect.Width = std::max(0, right - left);
            l.Ellipsis = true;
        };

        h.Title = label(t.Title, bold);
        h.Title.Rect.Left = 10;
        h.Title.Rect.Top = 10;
        keepInside(h.Title, cw);
        h.Waiter = label(t.WaiterLabel, bold);
        // The waiter, the diners and the elapsed time share this top. KeepHeaderLabelsApart and
        // FitBottomRow recognise the bottom row by comparing tops, so the three must be given the
        // same value.
        h.Waiter.Rect.Top = hh - 20;
        alignRight(h.Waiter, cw - 20);

        if (t.Reference) {
            TFont f = boldSmall;
            if (IsSet(s_.ColorReferencia)) f.Color = s_.ColorReferencia;
            h.Reference = label(*t.Reference, f);
            h.Reference->Rect.Left = 10;
            h.Reference->Rect.Top = h.Title.Rect.Bottom() + 10;
            keepInside(*h.Reference, cw);
        }
        if (t.PlaceChange) {
            h.PlaceChange = label(*t.PlaceChange, boldSmall);
            alignRight(*h.PlaceChange, cw - 10);
            keepInside(*h.PlaceChange, cw - 10);
            h.PlaceChange->Rect.Top = h.Reference ? h.Reference->Rect.Bottom() : hh / 2 - boldSmall.Size / 2;
            // A time of less than one whole day has no date and is taken as no time at all. The
            // notice blinks only during the first minute after the change.
            h.PlaceChangeBlinks = row.HoraCambioLoc.days() >= 1 && WholeSecondsBetween(now_, row.HoraCambioLoc) < 60;
        }
        panel.Rect.Height = hh;

        // The elapsed-time label's first update recolours the panel.
        if (t.Elapsed) {
            h.ElapsedStart = row.HoraEnvio;
            h.ElapsedMinutes = WholeMinutesBetween(row.HoraEnvio, now_);
            LayoutText e = label(OrderElapsedText(h.ElapsedMinutes, row.HoraEnvio), p_.HeaderFont);
            e.Rect.Left = 10;
            e.Rect.Top = hh - 20;
            h.Elapsed = e;
            // The panel was coloured by row.Hora, but the label counts from row.HoraEnvio; an
            // order sent a minute or more ago loses the recent colour here.
            if (h.ElapsedMinutes >= 1) panel.Color = BoardColor::Panel;
            if (p_.MaxTiempoPreparacion > 0 && p_.MaxTiempoPreparacion < h.ElapsedMinutes)
                h.Color = BoardColor::HeaderLate;
        }
        if (t.Pax) {
            h.Pax = label(*t.Pax, p_.HeaderFont);
            h.Pax->Rect.Top = hh - 20;
            alignRight(*h.Pax, cw - 20);
            // A space between them: "(Marta) 4 PAX", not "(Marta)4 PAX".
            h.Waiter.Rect.Left -= h.Pax->Rect.Width + WaiterGap(h);
        }
        if (t.CourseCall) {
            h.CourseCall = label(*t.CourseCall, bold);
            h.CourseCall->Rect.Left = 10;
            h.CourseCall->Rect.Top = 30;
            // Under the title there is one row: with a reference the call follows
            // it, or goes under it when the row has no room left.
            if (h.Reference) {
                h.CourseCall->Rect.Left = h.Reference->Rect.Right() + 10;
                h.CourseCall->Rect.Top = h.Reference->Rect.Top;
                if (h.CourseCall->Rect.Right() > cw - 10) {
                    h.CourseCall->Rect.Left = 10;
                    h.CourseCall->Rect.Top = h.Reference->Rect.Bottom();
                }
            }
            keepInside(*h.CourseCall, cw);
            h.CourseCallBlinks = row.HoraEnvOrden.days() >= 1 && WholeSecondsBetween(now_, row.HoraEnvOrden) < 30;
        }
        // This comes after all labels have their places and before the height is read: it can make
        // the header taller, and both the panel's height and headerHeight_, where the first line
        // starts, must take the grown value.
        KeepHeaderLabelsApart(h);
        panel.Rect.Height = h.Height;
        panel.Header = std::move(h);
    }
    headerHeight_ = panel.Header ? panel.Header->Height : p_.HeaderHeight;

    panel.Rect.Height += 10;
    panel.Rect.Width = p_.ColumnWidth + 20;
    // Needs the panel's width, set just above, and the tops as KeepHeaderLabelsApart left them.
    if (panel.Header) FitBottomRow(panel);
    out_.Panels.push_back(std::move(panel));
    return static_cast<int>(out_.Panels.size()) - 1;
}

namespace {
bool Overlap(const LayoutRect &a, const LayoutRect &b)
{
    // Edges that only touch do not overlap, so a label may start exactly where another ends.
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}
}  // namespace

// The place-change notice keeps its place at the right edge unless the course
// call or the reference is in the way: then it goes under them. When the
// notices reach the bottom row the header grows by what they need and the
// bottom row moves down with it. Nothing in a header is drawn over something
// else.
void TBoardLayoutBuilder::KeepHeaderLabelsApart(LayoutHeader &h) const
{
    if (h.PlaceChange) {
        // The rectangle is changed in place, so the test against the course call already uses the
        // position below the reference. The notice only ever moves down.
        LayoutRect &pc = h.PlaceChange->Rect;
        for (const std::optional<LayoutText> *l : {&h.Reference, &h.CourseCall})
            if (*l && Overlap(pc, (*l)->Rect)) pc.Top = std::max(pc.Top, (*l)->Rect.Bottom());
    }
    const int bottomRow = h.Waiter.Rect.Top;
    int notices = 0;
    for (const std::optional<LayoutText> *l : {&h.Reference, &h.CourseCall, &h.PlaceChange})
        if (*l) notices = std::max(notices, (*l)->Rect.Bottom());
    if (notices <= bottomRow) return;
    // With the bottom row at 50 and a notice ending at 62, the header grows by 12 and the bottom
    // row moves to 62.
    const int grow = notices - bottomRow;
    h.Height += grow;
    h.Waiter.Rect.Top += grow;
    // The waiter's top has already changed, so the labels are compared with the old top kept in
    // bottomRow.
    for (std::optional<LayoutText> *l : {&h.Pax, &h.Elapsed})
        if (*l && (*l)->Rect.Top == bottomRow) (*l)->Rect.Top += grow;
}

// The bottom row of the header (elapsed time, waiter, PAX) must fit in the
// panel width - 60: the waiter's name gives way, one character at a time,
// and ends in "…" to show that it was cut ("(Carm…)"), down to "()".
void TBoardLayoutBuilder::FitBottomRow(LayoutPanel &panel)
{
    LayoutHeader &h = *panel.Header;
    const int top = h.Waiter.Rect.Top;
    // Only labels whose top is that of the waiter take room in this row, so the widths of the
    // others are left out.
    int sum = 0;
    for (const LayoutText *l : {&h.Title, &h.Waiter})
        if (l->Rect.Top == top) sum += l->Rect.Width;
    for (const std::optional<LayoutText> *l : {&h.Reference, &h.Pax, &h.Elapsed})
        if (*l && (*l)->Rect.Top == top) sum += (*l)->Rect.Width;
    if (h.Pax && h.Pax->Rect.Top == top) sum += WaiterGap(h);
    // For a panel 270 wide there is room for 210; labels that sum to 240 are 30 too wide, and the
    // waiter's label has to shrink by that much.
    const int excess = sum - (panel.Rect.Width - 60);
    if (excess <= 0 || h.Waiter.Text.size() < 2) return;
    const int target = h.Waiter.Rect.Width - excess;
    const int right = h.Waiter.Rect.Right();
    // HeaderTexts put the name in parentheses; they are taken off here so that only the name is
    // shortened, then set again around each shorter form.
    std::string name = h.Waiter.Text.substr(1, h.Waiter.Text.size() - 2);
    while (h.Waiter.Rect.Width > target && !name.empty()) {
        DropLastChar(name);
        std::string shown = name;
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        h.Waiter.Text = shown.empty() ? "()" : "(" + shown + "…)";
        // Measured anew after each character, as widths differ per letter; the left edge follows
        // so that the right edge stays where it was.
        h.Waiter.Rect.Width = m_.TextWidth(h.Waiter.Font, h.Waiter.Text);
        h.Waiter.Rect.Left = right - h.Waiter.Rect.Width;
    }
}

// AddOrderPanel uses this gap to place the waiter and FitBottomRow to add up the row, so both must
// take it from here. Without a name there is nothing to separate and the gap is 0.
int TBoardLayoutBuilder::WaiterGap(const LayoutHeader &h) const
{
    return h.Waiter.Text.empty() ? 0 : m_.TextWidth(p_.HeaderFont, " ");
}

// Once the panel has a line, runningY_ is the next free height. Before that the first line starts
// 20 pixels from the top, or 20 below the header.
int TBoardLayoutBuilder::FirstLineTop(bool withHeader) const
{
    if (runningY_ > 0) return runningY_;
    return withHeader ? 20 + headerHeight_ : 20;
}

TLineaComandaData TBoardLayoutBuilder::LineOf(const BoardRow &row) const
{
    return TLineaComandaData::FromRow(row, s_.ResaltarLineasCanceladas);
}

// Adds the row at the cursor to out_.Lines and moves runningY_ below it; moving the cursor is left
// to the caller. It returns false, with height and runningY_ untouched, for a row that is not
// shown. A cancelling row is still shown when its CantidadTotal is below 0.
bool TBoardLayoutBuilder::AddLine(int panelIndex, int & /*lines*/, bool withHeader, int orderIndex, int &height)
{
    const BoardRow &row = Row();
    const bool rlc = s_.ResaltarLineasCanceladas;
    // A cancelling row is not shown: the line it cancels carries the look.
    if (Cancelling(row, rlc) && !(row.CantidadTotal < 0)) return false;
    if (MenuDishWithoutGroup(row)) return false;

    const LayoutPanel &panel = out_.Panels[static_cast<std::size_t>(panelIndex)];
    const int pw = panel.Rect.Width;
    const bool menuDish = MarcaSi(row.ParteDeMenu);
    const TColor content = p_.ContentFont.Color;

    LayoutLine line;
    line.Kind = row.EsExtra ? LineKind::Extra : LineKind::Dish;
    line.Panel = panelIndex;
    line.Row = cur_;
    line.Data = LineOf(row);
    line.BaseColor = content;
    line.LabelColor = content;
    line.Font = p_.ContentFont;
    std::string hint = std::to_string(orderIndex);

    if (p_.Modo == 3) {
        // In mode 3 the course stands before the name, as in "2º | Sopa". Extras go without it,
        // and with the quantity on the left the course gets its own label at the right edge
        // instead.
        line.Text = (row.EsExtra || s_.MostrarCantidadIzqOrdenDcha)
                        ? row.Concepto
                        : CourseOrderText(row.OrdenArt) + " | " + row.Concepto;
        if (WholeMinutesBetween(row.LastUpdate, row.FechaHoraEnvio) >= 1 &&
            WholeMinutesBetween(row.LastUpdate, now_) < s_.MinsComandaHL) {
            // The line changed at least a minute away from when it was sent, and less than
            // MinsComandaHL minutes ago. The colour must be set before ComputeLineLook runs, which
            // turns it into the highlighted background.
            line.LabelColor = BoardColor::PanelRecent;
            if (row.TodaComandaFinalizada != 1) {
                line.HighlightTimer = true;
                line.HighlightStart = row.LastUpdate;
            }
        }
    } else {
        line.Text = row.Concepto;
    }
    const int h = m_.TextHeight(line.Font);

    int indent = 0;
    // With the quantity on the left, the 20 pixels of a menu dish are added to the quantity's
    // place further down, and the name follows it.
    if (menuDish && !s_.MostrarCantidadIzqOrdenDcha) indent += 20;
    if (row.EsExtra) indent += 30;
    line.Drag = menuDish && s_.DragDropMenu && !row.KeyNull;
    // A row without its key is shown, but no write could name it: no touch
    // reaches it, nor the header's selection of its panel.
    if (row.EsExtra || row.KeyNull) {
        line.MouseDown = false;
        line.DblClick = false;
        hint.clear();
    }
    if (!s_.AvanEstDblClickPlatos) line.DblClick = false;

    line.Label.Left = p_.IconWidth + indent + 12;
    line.Label.Top = FirstLineTop(withHeader);
    line.Label.Height = h;
    // The next line starts 5 pixels below this text. The same sum goes back in height, which
    // BuildBoard uses to judge whether another line fits.
    runningY_ = line.Label.Top + h + 5;
    line.Hint = hint;
    height = h + 5;

    // Extras keep their colour through every repaint.
    if (row.EsExtra && IsSet(s_.ColorExtras)) line.BaseColor = s_.ColorExtras;
    line.Look = ComputeLineLook(line.Data, false, line.BaseColor, line.LabelColor);
    line.Icon = LayoutRect{10, line.Label.Top, p_.IconWidth, p_.IconHeight};

    line.Ellipsis = true;
    line.Label.Width = pw - line.Label.Left - 20;

    if (!row.EsExtra) {
        const bool cancelled = rlc && line.Data.Cancelada;
        const std::string qtyText = QuantityLabelText(row.Cantidad);
        LayoutText qty;
        qty.Font = p_.ContentFont;
        if (IsSet(s_.ColorCantidad)) qty.Font.Color = s_.ColorCantidad;
        qty.Text = qtyText;
        qty.AlignRight = true;
        qty.Rect.Top = line.Label.Top;
        qty.Rect.Height = h;
        line.QuantityRed = row.Cantidad < 0 || cancelled;
        line.QuantityStrike = cancelled;
        if (line.QuantityRed) qty.Font.Color = BoardColor::Red;
        if (line.QuantityStrike) qty.Font.Include(fsStrikeOut);

        const bool left = s_.MostrarCantidadIzqOrdenDcha;
        int anchor = 0;  // right edge the diner and time labels measure from
        if (left) {
            // The column's width depends on CantidadMaxima and CantidadMinima and not on this
            // row's own text. The figures are for a font of size 14 and are scaled: at size 21, 24
            // becomes 36. Multiplying before dividing keeps the whole-number division from losing
            // the scale.
            const int w = (row.CantidadMaxima > 9 || row.CantidadMinima < 0) ? 34 : 24;
            qty.AlignRight = true;
            qty.Rect.Left = (menuDish ? 20 : 0) + p_.IconWidth + 15;
            qty.Rect.Width = w * p_.ContentFont.Size / 14;
            line.Label.Left = qty.Rect.Right() + 5;
            line.Label.Width -= qty.Rect.Width;
            LayoutText course;
            course.Font = p_.ContentFont;
            // Outside mode 3 the label is empty and has no width to speak of, but its left edge
            // still serves as the anchor for the labels beside it.
            course.Text = p_.Modo == 3 ? CourseOrderText(row.OrdenArt) : std::string();
            course.Rect.Width = m_.TextWidth(course.Font, course.Text);
            course.Rect.Height = h;
            course.Rect.Top = line.Label.Top;
            course.Rect.Left = pw - course.Rect.Width - 10;
            course.AlignRight = true;
            anchor = course.Rect.Left;
            line.Course = course;
        } else {
            qty.Rect.Width = m_.TextWidth(qty.Font, qtyText);
            qty.Rect.Left = pw - 10 - qty.Rect.Width;
            line.Label.Width -= qty.Rect.Width;
            anchor = qty.Rect.Left;
        }
        line.Quantity = qty;

        // Extras never get here and cancelled lines are left out, so the total counts dishes only;
        // a negative quantity that is shown lowers it.
        if (!cancelled) out_.DishTotal += row.Cantidad;

        const bool bold = line.Look.Has(fsBold);
        const TFont small = Smaller(p_.ContentFont, 2);
        // These labels use a font 2 sizes smaller, so they are set against the bottom of the
        // name's line, not its top. They are measured here, after their text is set.
        auto bottomAligned = [&](LayoutText &l, int right) {
            l.AlignRight = true;
            l.Rect.Width = m_.TextWidth(l.Font, l.Text);
            l.Rect.Height = m_.TextHeight(l.Font);
            l.Rect.Left = right - l.Rect.Width;
            l.Rect.Top = line.Label.Top + h - l.Rect.Height - (bold ? 1 : 0);
        };
        if (p_.Modo != 1 && row.PosComensal > 0) {
            LayoutText diner;
            diner.Font = small;
            diner.Text = "P" + std::to_string(row.PosComensal);
            bottomAligned(diner, anchor - 5);
            line.Label.Width -= diner.Rect.Width + 5;
            line.Diner = diner;
        }
        if (s_.MostrarTiempoLinea) {
            LayoutText time;
            time.Font = small;
            time.Text = LineElapsedText(WholeMinutesBetween(row.HoraEnvio, now_));
            // The time ends 30 pixels further left than the diner label, which leaves that label
            // its place.
            bottomAligned(time, anchor - 35);
            line.Time = time;
            line.TimeStart = row.HoraEnvio;
            line.TimeAllowance = PreparationAllowance(row.TiempoPrepPlato, row.Cantidad);
        }
        // The dish's name ends at the latest 5 pixels before the first label
        // on its right (the shrinking above can leave it longer when the
        // quantity is on the left).
        for (const std::optional<LayoutText> *l : {&line.Quantity, &line.Course, &line.Diner, &line.Time})
            if (*l && (*l)->Rect.Left >= line.Label.Left)
                line.Label.Width = std::min(line.Label.Width, (*l)->Rect.Left - 5 - line.Label.Left);
    }
    // In a narrow panel the subtractions above can pass zero.
    if (line.Label.Width < 0) line.Label.Width = 0;
    out_.Lines.push_back(std::move(line));
    return true;
}

// Takes all the rows of one menu line (same place, course and IdLinComanda), with a heading above
// them unless they continue the menu before. It moves the cursor past the rows it takes, shown or
// not. Only when the first row is a cancelling one does it return false, with the cursor where it
// was.
bool TBoardLayoutBuilder::AddMenuLines(int panelIndex, int &lines, bool withHeader, int orderIndex, int &height)
{
    if (Cancelling(Row(), s_.ResaltarLineasCanceladas)) return false;
    auto orderOf = [&](const BoardRow &r) { return p_.Modo == 3 ? r.OrdenArt : r.LOrdArt; };

    const std::string place = Row().Localizador;
    const std::string codigoMenu = Row().CodigoMenu;
    int prevOrden = -1, prevNumLin = -1;
    std::string prevCodigoMenu, prevComentarioMenu;
    // The row before counts only if this panel already has lines. At the top of a new panel the
    // previous values stay at -1 and empty, so the menu's heading is repeated there.
    if (lines > 0 && cur_ > 0) {
        const BoardRow &prev = (*rows_)[static_cast<std::size_t>(cur_ - 1)];
        prevOrden = orderOf(prev);
        prevCodigoMenu = prev.CodigoMenu;
        prevNumLin = prev.NumLin;
        prevComentarioMenu = prev.ComentarioMenu;
    }
    const int lordArt = Row().LOrdArt;
    const int orden = orderOf(Row());
    const int idLin = Row().IdLinComanda;
    const int numLin = Row().NumLin;
    const std::string comentarioMenu = Row().ComentarioMenu;

    // Rows go on with the same menu if code and course match and either the line number or the
    // menu's comment does too. Two equal menus ordered on separate lines therefore share one
    // heading, unless their comments differ.
    const bool continues = codigoMenu == prevCodigoMenu && orden == prevOrden &&
                           (numLin == prevNumLin || comentarioMenu == prevComentarioMenu);
    if (!(s_.AgruparLineasMenus && p_.Modo == 3 && continues)) {
        LayoutText heading;
        heading.Font = p_.ContentFont;
        if (IsSet(s_.ColorCabMenu)) heading.Font.Color = s_.ColorCabMenu;
        if (s_.AgruparLineasMenus) heading.Font.Include(fsBold);
        heading.Text = Row().ConceptoMenu;
        heading.Rect.Left = p_.IconWidth + 12;
        heading.Rect.Top = FirstLineTop(withHeader);
        // A heading wider than its panel ends in "…" where a dish's name would.
        LayoutPanel &panel = out_.Panels[static_cast<std::size_t>(panelIndex)];
        const int room = std::max(0, panel.Rect.Width - heading.Rect.Left - 20);
        const int width = m_.TextWidth(heading.Font, heading.Text);
        heading.Ellipsis = width > room;
        heading.Rect.Width = std::min(width, room);
        heading.Rect.Height = m_.TextHeight(heading.Font);
        runningY_ = heading.Rect.Bottom() + 5;
        height = heading.Rect.Height + 10;
        ++lines;
        panel.Rect.Height = runningY_;
        // Kept before the heading is moved into the panel, as it is read again for the comment.
        const int headingBottom = heading.Rect.Bottom();
        panel.Headings.push_back(std::move(heading));
        if (s_.AgruparLineasMenus && !Trim(comentarioMenu).empty()) {
            AddComment(comentarioMenu, panelIndex, headingBottom + 5, withHeader, orderIndex, height, lines);
            // AddComment moves runningY_ 5 pixels more than it raises the panel's height; this
            // brings the two level again.
            out_.Panels[static_cast<std::size_t>(panelIndex)].Rect.Height += 5;
        }
    }

    bool result = true;
    while (!Eof() && Row().Localizador == place && Row().LOrdArt == lordArt && Row().IdLinComanda == idLin) {
        int h = 0;
        const bool added = AddLine(panelIndex, lines, withHeader, orderIndex, h);
        if (!Trim(Row().Comentario).empty())
            AddComment(Row().Comentario, panelIndex, runningY_, withHeader, orderIndex, h, lines);
        if (added) {
            ++lines;
            if (height == 0) height = h;
            // With a text height of 20 and a comment of one line, AddComment has raised the panel
            // by 30 and left h at 30, 60 in all; runningY_ has moved 25 for the dish and 35 for
            // the comment, also 60. Height and runningY_ must stay level like this, or the
            // overflow test in BuildBoard would work with a wrong height.
            out_.Panels[static_cast<std::size_t>(panelIndex)].Rect.Height += h;
        }
        ++cur_;
    }
    return result;
}

// Adds a block to the panel at the given top and one comment line per line of text. On return
// height holds the last line's height plus 5, replacing what the caller had in it.
void TBoardLayoutBuilder::AddComment(const std::string &text, int panelIndex, int top, bool /*withHeader*/,
                                     int /*orderIndex*/, int &height, int &lines)
{
    if (Cancelling(Row(), s_.ResaltarLineasCanceladas)) return;
    LayoutPanel &panel = out_.Panels[static_cast<std::size_t>(panelIndex)];
    const int indent = 30 + (MarcaSi(Row().ParteDeMenu) ? 20 : 0);
    LayoutCommentBlock block;
    block.OwnColor = IsSet(s_.ColorBackComent);
    // Without a colour of its own the block takes the panel's, and OwnColor records that so
    // PanelKey can leave the colour out.
    block.Color = block.OwnColor ? s_.ColorBackComent : panel.Color;
    block.Rect.Left = p_.IconWidth + indent + 12;
    block.Rect.Top = top;
    block.Rect.Width = panel.Rect.Width - block.Rect.Left - 10;
    block.Rect.Height = 0;
    // The block goes in before its lines, because AddCommentLine reads its width from there. Its
    // height starts at 0 and grows with each line.
    panel.Blocks.push_back(block);
    const int blockIndex = static_cast<int>(panel.Blocks.size()) - 1;

    std::vector<std::string> parts = CommentLines(text);
    // A block never pushes the order's other dishes off the screen (the board
    // scrolls only sideways): it shows the first lines and says there is more.
    if (parts.size() > static_cast<std::size_t>(kMaxCommentLines)) {
        parts.resize(static_cast<std::size_t>(kMaxCommentLines));
        // The mark takes the place of the last line that fits, so one line of text fewer than
        // kMaxCommentLines is shown above it.
        parts.back() = "…";
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        AddCommentLine(parts[i], panelIndex, blockIndex, static_cast<int>(i), height);
        out_.Panels[static_cast<std::size_t>(panelIndex)].Blocks[static_cast<std::size_t>(blockIndex)].Rect.Height +=
            height;
        ++lines;
    }
    LayoutPanel &p = out_.Panels[static_cast<std::size_t>(panelIndex)];
    LayoutCommentBlock &b = p.Blocks[static_cast<std::size_t>(blockIndex)];
    height += 5;
    p.Rect.Height += b.Rect.Height + 5;
    runningY_ += b.Rect.Height + 10;
    // The block is drawn 5 pixels taller than its lines, and runningY_ was moved 10 past them, so
    // 5 pixels stay free below it.
    b.Rect.Height += 5;
}

// Adds one line inside a block. The data is filled in by hand and not through LineOf: Estado and
// Finalizado keep their defaults, so the comment does not follow the dish's state, only its
// negative or cancelled look.
void TBoardLayoutBuilder::AddCommentLine(const std::string &text, int panelIndex, int block, int index, int &height)
{
    const BoardRow &row = Row();
    LayoutLine line;
    line.Kind = LineKind::Comment;
    line.Panel = panelIndex;
    line.Block = block;
    line.Row = cur_;
    line.BaseColor = p_.ContentFont.Color;
    line.LabelColor = p_.ContentFont.Color;
    line.Data.RecNo = row.RecNo;
    line.Data.TicketAparcado = row.TicketAparcado;
    line.Data.SerieAparcado = row.SerieAparcado;
    line.Data.IdLinComanda = row.IdLinComanda;
    line.Data.IdEnvioComanda = row.IdEnvioComanda;
    line.Data.IdComanda = row.IdComanda;
    line.Data.NumLinComanda = row.NumLinComanda;
    line.Data.CantidadNegativa = row.Cantidad < 0;
    line.Data.Cancelada = s_.ResaltarLineasCanceladas && row.LinCancelada > 0;
    line.Data.Extra = row.EsExtra;
    line.Font = p_.ContentFont;
    line.Text = text;
    const int h = m_.TextHeight(line.Font);
    line.MouseDown = false;
    line.DblClick = false;
    // A line wider than its block ends in "…" inside it.
    const int room = std::max(0, out_.Panels[static_cast<std::size_t>(panelIndex)]
                                         .Blocks[static_cast<std::size_t>(block)]
                                         .Rect.Width -
                                     20);
    const int width = m_.TextWidth(line.Font, text);
    line.Ellipsis = width > room;
    // The position is relative to the block, not to the panel as for a dish. With a text height of
    // 20 the lines start at 5, 30, 55.
    line.Label = LayoutRect{10, (h + 5) * index + 5, std::min(width, room), h};
    line.Icon = LayoutRect{10, line.Label.Top, p_.IconWidth, p_.IconHeight};
    height = h + 5;
    line.Look = ComputeLineLook(line.Data, false, line.BaseColor, line.LabelColor);
    out_.Lines.push_back(std::move(line));
}

// ---- keys of panels ----------------------------------------------------------

std::vector<LineRange> PanelLines(const TBoardLayout &layout)
{
    // Finds each panel's first line and the one after its last. This relies on a panel's lines
    // standing together in Lines, which holds because the builder closes one panel before it opens
    // the next.
    std::vector<LineRange> ranges(layout.Panels.size());
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
        const std::size_t p = static_cast<std::size_t>(layout.Lines[i].Panel);
        if (p >= ranges.size()) continue;
        // A stored End is at least 1, so 0 means that the panel has had no line yet.
        if (ranges[p].End == 0) ranges[p].First = i;
        ranges[p].End = i + 1;
    }
    return ranges;
}

namespace {

// Fields joined with a separator that texts of the board do not hold.
class KeyWriter {
public:
    // Written in place: a board's keys are made at every read, a few
    // hundred values a panel, and a string per value cost more than the rest.
    KeyWriter &operator<<(std::string_view s)
    {
        out_.append(s);
        // The separator keeps neighbouring values apart: without it 1 then 23 would read the same
        // as 12 then 3.
        out_ += '\x1f';
        return *this;
    }
    KeyWriter &operator<<(const std::string &s) { return *this << std::string_view(s); }
    // Needed for plain literals: without this overload a char pointer would convert to bool before
    // string_view, and each tag would be written as "1".
    KeyWriter &operator<<(const char *s) { return *this << std::string_view(s); }
    KeyWriter &operator<<(long long n)
    {
        // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot
        // run out of room.
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
        return *this << std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
    }
    KeyWriter &operator<<(int n) { return *this << static_cast<long long>(n); }
    KeyWriter &operator<<(unsigned n) { return *this << static_cast<long long>(n); }
    KeyWriter &operator<<(bool b) { return *this << (b ? "1" : "0"); }
    KeyWriter &operator<<(double d)
    {
        // The default format gives the shortest text that reads back as the same double, so two
        // different values do not share a text.
        fmt::format_to(std::back_inserter(out_), "{}", d);
        out_ += '\x1f';
        return *this;
    }
    KeyWriter &operator<<(const db::DateTime &t) { return *this << t.days(); }
    KeyWriter &operator<<(const LayoutRect &r) { return *this << r.Left << r.Top << r.Width << r.Height; }
    KeyWriter &operator<<(const TFont &f) { return *this << f.Name << f.Size << static_cast<long long>(f.Color) << static_cast<int>(f.Style); }
    KeyWriter &operator<<(const LayoutText &t) { return *this << t.Rect << t.Text << t.Font << t.AlignRight << t.Ellipsis; }
    KeyWriter &operator<<(const std::optional<LayoutText> &t)
    {
        // An absent label still writes a mark, so the values after it cannot be taken for its own.
        if (!t) return *this << "-";
        return *this << *t;
    }
    KeyWriter &operator<<(const LineLook &l)
    {
        return *this << static_cast<long long>(l.FontColor) << static_cast<int>(l.Style) << static_cast<int>(l.Back)
                     << l.IconIndex << l.IconVisible;
    }
    KeyWriter &operator<<(const TLineaComandaData &d)
    {
        // Not the record number: the same line comes back under another one.
        return *this << d.TicketAparcado << d.SerieAparcado << d.NumLinComanda << d.NumLinMenu << d.Grupo
                     << d.IdLinComanda << d.IdEnvioComanda << d.IdComanda << d.Estado << d.DescIncidencia
                     << d.Finalizado << d.CantidadNegativa << d.Cancelada << d.Cantidad << d.Extra;
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

// Builds a text that is equal for two panels with the same content and measures. The panel's place
// on the board, its number and its colour are left out, so a panel that only moved keeps its key.
// The lines must be the range PanelLines gave for this same panel.
std::string PanelKey(const TBoardLayout &layout, std::size_t panel, LineRange lines)
{
    const LayoutPanel &p = layout.Panels[panel];
    KeyWriter k;
    k << static_cast<int>(p.Mark) << p.Rect.Width << p.Rect.Height << p.Caption;
    if (p.Header) {
        const LayoutHeader &h = *p.Header;
        k << "H" << h.Width << h.Height << h.Title << h.Waiter << h.Reference << h.PlaceChange << h.Pax
          << h.CourseCall << h.Elapsed.has_value() << h.ElapsedStart;
        // The elapsed text changes every minute; where it stands does not.
        if (h.Elapsed) k << h.Elapsed->Rect.Left << h.Elapsed->Rect.Top << h.Elapsed->Font << h.Elapsed->AlignRight;
    }
    // The letters mark the kind of what follows, so lists of different lengths cannot run into
    // each other: a heading less and a separator more give another key.
    for (const LayoutText &t : p.Headings) k << "T" << t;
    for (int y : p.Separators) k << "S" << y;
    for (const LayoutCommentBlock &b : p.Blocks) {
        // A block without a colour of its own shows its panel's.
        k << "B" << b.Rect << b.OwnColor;
        if (b.OwnColor) k << static_cast<long long>(b.Color);
    }
    for (std::size_t i = lines.First; i < lines.End; ++i) {
        const LayoutLine &l = layout.Lines[i];
        k << "L" << static_cast<int>(l.Kind) << l.Block << l.Data << static_cast<long long>(l.BaseColor)
          << static_cast<long long>(l.LabelColor) << l.Text << l.Font << l.Label << l.Icon << l.MouseDown
          << l.DblClick << l.Drag << l.Ellipsis << l.Look << l.Quantity << l.Course << l.Diner << l.Time.has_value()
          << l.QuantityRed << l.QuantityStrike << l.TimeStart << l.TimeAllowance << l.HighlightTimer
          << l.HighlightStart;
        // The time text changes every minute; its place and font do not.
        if (l.Time) k << l.Time->Rect.Top << l.Time->Rect.Height << l.Time->Rect.Right() << l.Time->Font;
    }
    return k.Take();
}

PreparedLayout PrepareLayout(const BoardLayoutJob &job, const TTextMetrics &metrics, const std::vector<BoardRow> &rows)
{
    PreparedLayout p;
    p.Job = job;
    TBoardLayoutBuilder builder(job.Params, job.Settings, metrics, job.Now);
    p.Layout = builder.BuildBoard(rows);
    p.Ranges = PanelLines(p.Layout);
    p.Keys.reserve(p.Layout.Panels.size());
    // Ranges must be complete before the keys are made. Ranges, Keys and Panels share their
    // indices, and PanelsInSight cuts all three at the same place.
    for (std::size_t i = 0; i < p.Layout.Panels.size(); ++i) p.Keys.push_back(PanelKey(p.Layout, i, p.Ranges[i]));
    return p;
}

// Copies the leading panels that start left of width, with their lines, ranges and keys. It gives
// nothing when no panel or every panel would be kept, or when the kept part cannot be cut off as a
// plain prefix.
std::optional<PreparedLayout> PanelsInSight(const PreparedLayout &layout, int width)
{
    const std::vector<LayoutPanel> &panels = layout.Layout.Panels;
    std::size_t inSight = 0;
    while (inSight < panels.size() && panels[inSight].Rect.Left < width) ++inSight;
    if (inSight == 0 || inSight == panels.size()) return std::nullopt;
    std::size_t lines = 0;
    // The prefix of Lines must reach the last line of every panel that is kept; panels without
    // lines add nothing.
    for (std::size_t i = 0; i < inSight; ++i) lines = std::max(lines, layout.Ranges[i].End);
    for (std::size_t i = inSight; i < panels.size(); ++i) {
        const LineRange &r = layout.Ranges[i];
        // A later panel can still be in sight, since a course header comes after its first order
        // in Panels but may stand a column before it. Such a layout, or one where a later panel's
        // lines fall inside the prefix, is not cut.
        if (panels[i].Rect.Left < width || (r.End > r.First && r.First < lines)) return std::nullopt;
    }
    const auto first = [](const auto &v, std::size_t n) {
        // The parentheses matter: with braces the vector would hold the two iterators and not the
        // elements between them.
        return std::vector(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
    };
    PreparedLayout cut;
    cut.Job = layout.Job;
    cut.Layout.Panels = first(panels, inSight);
    cut.Layout.Lines = first(layout.Layout.Lines, lines);
    // The width and the counts are those of the whole board and not of the part that was cut out.
    cut.Layout.HostWidth = layout.Layout.HostWidth;
    cut.Layout.OrderPanelCount = layout.Layout.OrderPanelCount;
    cut.Layout.DishTotal = layout.Layout.DishTotal;
    cut.Layout.ColumnCount = layout.Layout.ColumnCount;
    cut.Ranges = first(layout.Ranges, inSight);
    cut.Keys = first(layout.Keys, inSight);
    return cut;
}
