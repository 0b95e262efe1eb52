/*
 * Draws the window's pictures with QPainter when asked, so no image file is read here. Paint holds
 * one case per action picture, drawn in 32-unit coordinates, and Draw gives it a transparent image
 * and a painter scaled to the wanted size. MakeImageList32 calls Draw for the indexes in rising
 * order, so a picture's place in the list follows its enum value. The bottom bar's picture and the
 * logo bypass Paint and work directly in pixels. The theme colour is read while drawing, so a
 * finished image keeps the colour it was made with.
 */
#include "monitor/window/MainMonitorImages.h"

#include "touch/VclColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace mainimages {

namespace {

const QColor kDark(0x33, 0x33, 0x33);
const QColor kBlue(0x1F, 0x6F, 0xC5);
const QColor kOrange(0xE0, 0x8A, 0x1E);
const QColor kRed(0xC0, 0x39, 0x2B);
const QColor kPurple(0x7D, 0x3C, 0x98);

// The round cap matters for drawPoint too: with a wide pen it turns a single point into a filled
// dot, as Incidencia and About need.
QPen Pen(const QColor &c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// x is the left edge of the triangle's box for both directions and cy its middle height; `right`
// only moves the tip. With x 9, cy 16, w 14, h 20 and right, the base runs from (9, 6) to (9, 26)
// and the tip is at (23, 16). Pen and brush are those the caller has set.
void Triangle(QPainter &p, double x, double cy, double w, double h, bool right)
{
    QPolygonF t;
    if (right)
        t << QPointF(x, cy - h / 2) << QPointF(x + w, cy) << QPointF(x, cy + h / 2);
    else
        t << QPointF(x + w, cy - h / 2) << QPointF(x, cy) << QPointF(x + w, cy + h / 2);
    p.drawPolygon(t);
}

// Leaves the painter without a pen and with the brush in c, so a caller must set its own pen or
// brush before drawing on top.
void Disc(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

// Every picture is drawn on a 32 x 32 grid and scaled.
void Paint(QPainter &p, int index)
{
    const QColor green = touch::ThemeColor();
    switch (index) {
    case Minimizar:
        p.setPen(Pen(kDark, 3));
        p.drawLine(QPointF(7, 24), QPointF(25, 24));
        break;
    case Preparacion: {  // a pan on the fire
        Disc(p, kOrange);
        p.setPen(Pen(Qt::white, 2.6));
        p.drawLine(QPointF(6, 14), QPointF(22, 14));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and turning 180 more gives the lower half of the ellipse, whose middle
        // height, 8 + 12 / 2 = 14, is that of the rim line.
        p.drawArc(QRectF(7, 8, 14, 12), 180 * 16, 180 * 16);
        p.drawLine(QPointF(22, 14), QPointF(27, 12));
        p.setPen(Pen(Qt::white, 1.8));
        p.drawLine(QPointF(10, 24), QPointF(11, 27));
        p.drawLine(QPointF(14, 24), QPointF(14, 27.5));
        p.drawLine(QPointF(18, 24), QPointF(17, 27));
        break;
    }
    case Listo:  // check mark
        Disc(p, green);
        p.setPen(Pen(Qt::white, 3.4));
        p.drawPolyline(QPolygonF() << QPointF(9, 16.5) << QPointF(14, 21.5) << QPointF(23.5, 10.5));
        break;
    case Incidencia:  // warning sign
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF() << QPointF(16, 2.5) << QPointF(30, 28.5) << QPointF(2, 28.5));
        p.setPen(Pen(Qt::white, 3.2));
        p.drawLine(QPointF(16, 11), QPointF(16, 19.5));
        p.drawPoint(QPointF(16, 24.5));
        break;
    case Finalizado:  // flag
        p.setPen(Pen(kDark, 2.4));
        p.drawLine(QPointF(7, 4), QPointF(7, 29));
        p.setPen(Qt::NoPen);
        // Three rows of four squares, 5.5 x 5 each, fill 22 x 15 units from (8, 5), exactly the
        // frame drawn afterwards. The frame comes last so that the squares do not cover its line.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                p.setBrush((r + c) % 2 ? Qt::white : kDark);
                p.drawRect(QRectF(8 + c * 5.5, 5 + r * 5, 5.5, 5));
            }
        p.setPen(Pen(kDark, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 5, 22, 15));
        break;
    case MostLeft:
    case Left:
    case Right:
    case MostRight: {
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        const bool right = index == Right || index == MostRight;
        if (index == Left || index == Right) {
            // The plain arrow spans 9 to 23, centred on 16. The variants with a bar shift the
            // triangle to make room: MostRight has it from 6 to 20 and the bar from 21 to 25.
            Triangle(p, 9, 16, 14, 20, right);
        } else {
            Triangle(p, right ? 6 : 10, 16, 14, 20, right);
            p.drawRect(right ? QRectF(21, 6, 4, 20) : QRectF(7, 6, 4, 20));
        }
        break;
    }
    case Config: {  // gear
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring around each tooth keeps the turns from adding up. A tooth
            // reaches from 6 to 14 units from the centre, so its inner end disappears under the
            // disc of radius 10.
            p.save();
            p.translate(16, 16);
            p.rotate(i * 45);
            p.drawRoundedRect(QRectF(-3, -14, 6, 8), 1, 1);
            p.restore();
        }
        p.drawEllipse(QPointF(16, 16), 10, 10);
        // The hub is painted white, not cut out, so it stays white on a coloured background.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    }
    case Exit:  // door with an arrow
        p.setPen(Pen(kDark, 2.4));
        p.setBrush(Qt::NoBrush);
        // The outline is left open on the right between y 8 and y 24, where the arrow passes at y
        // 16.
        p.drawPolyline(QPolygonF() << QPointF(18, 8) << QPointF(18, 4) << QPointF(5, 4) << QPointF(5, 28)
                                   << QPointF(18, 28) << QPointF(18, 24));
        p.setPen(Pen(kRed, 3));
        p.drawLine(QPointF(11, 16), QPointF(27, 16));
        p.drawPolyline(QPolygonF() << QPointF(22, 10.5) << QPointF(27.5, 16) << QPointF(22, 21.5));
        break;
    case About:  // "i"
        Disc(p, kBlue);
        p.setPen(Pen(Qt::white, 3.6));
        p.drawPoint(QPointF(16, 9));
        p.drawLine(QPointF(16, 14), QPointF(16, 24));
        break;
    case User: {  // a person
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        p.drawEllipse(QPointF(16, 10), 6, 6);
        QPainterPath body;
        body.moveTo(4, 29);
        // Both control points lie at y 17, but the curve only rises to y 20 (a quarter of 29 plus
        // three quarters of 17), which leaves a gap below the head, whose lowest point is y 16.
        body.cubicTo(4, 17, 28, 17, 28, 29);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case RemoteHelp: {  // two screens joined by arrows
        p.setPen(Pen(kBlue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 5, 12, 9));
        p.drawRect(QRectF(18, 18, 12, 9));
        p.drawLine(QPointF(8, 18), QPointF(8, 24));
        p.drawLine(QPointF(8, 24), QPointF(15, 24));
        p.drawLine(QPointF(24, 14), QPointF(24, 8));
        p.drawLine(QPointF(24, 8), QPointF(17, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // Each connector ends one unit inside its arrowhead, so no gap shows between them. The
        // tips touch the screens: 14 + 4 = 18 is the left edge of the second, and 14 the right
        // edge of the first.
        Triangle(p, 14, 24, 4, 6, true);
        Triangle(p, 14, 8, 4, 6, false);
        break;
    }
    case Refrescar:
        p.setPen(Pen(green.darker(110), 3));
        p.setBrush(Qt::NoBrush);
        // The arc runs from 40 to 320 degrees, leaving an opening of 80 degrees on the right; the
        // arrowhead sits on its upper end.
        p.drawArc(QRectF(5, 5, 22, 22), 40 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green.darker(110));
        p.drawPolygon(QPolygonF() << QPointF(19, 2) << QPointF(29, 7.5) << QPointF(20, 13));
        break;
    case Imprimir:
        p.setPen(Pen(kDark, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 9));
        // Order makes the depth here: the body covers the foot of the upper sheet, and the lower
        // sheet is then drawn over the body.
        p.setBrush(kDark);
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 10));
        p.setPen(Pen(kDark, 1.2));
        p.drawLine(QPointF(12, 23), QPointF(20, 23));
        p.drawLine(QPointF(12, 26), QPointF(20, 26));
        break;
    case BaseDatos:
        p.setPen(Pen(kDark, 2));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(QRectF(6, 8, 20, 18));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(7, 8, 18, 18));
        p.setPen(Pen(kDark, 2));
        p.drawLine(QPointF(6, 8), QPointF(6, 25));
        p.drawLine(QPointF(26, 8), QPointF(26, 25));
        // The filled ellipse hides the straight top edge at y 8. The sides stop at y 25, the
        // middle height of the last arc (21 + 8 / 2), where its ends meet them.
        p.drawEllipse(QRectF(6, 4, 20, 8));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6, 13, 20, 8), 180 * 16, 180 * 16);
        p.drawArc(QRectF(6, 21, 20, 8), 180 * 16, 180 * 16);
        break;
    case Funcionamiento:  // sliders
        p.setPen(Pen(kDark, 2.2));
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(4, 8 + i * 8), QPointF(28, 8 + i * 8));
        // The knobs are filled and drawn after the lines, so each one covers the stretch of line
        // behind it.
        p.setPen(Pen(kDark, 1.6));
        p.setBrush(green);
        p.drawEllipse(QPointF(20, 8), 3.6, 3.6);
        p.drawEllipse(QPointF(10, 16), 3.6, 3.6);
        p.drawEllipse(QPointF(23, 24), 3.6, 3.6);
        break;
    case Aplicacion:  // three bars
        // White strokes with no disc behind them: the bars need a darker background to be seen.
        p.setPen(Pen(Qt::white, 3.4));
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(6, 9 + i * 7), QPointF(26, 9 + i * 7));
        break;
    case Personalizacion: {  // palette
        p.setPen(Pen(kDark, 1.6));
        p.setBrush(QColor(0xF3, 0xE3, 0xC3));
        QPainterPath pal;
        pal.addEllipse(QRectF(3, 5, 26, 22));
        QPainterPath hole;
        hole.addEllipse(QRectF(18, 17, 6, 5));
        // Subtracting the path leaves the hole transparent, so the background shows through it.
        p.drawPath(pal.subtracted(hole));
        const QColor dots[] = {kRed, kBlue, green, kOrange};
        const QPointF at[] = {{10, 11}, {16, 9}, {22, 11}, {9, 18}};
        p.setPen(Qt::NoPen);
        // Colours and positions are paired by index, so both arrays and the loop limit must change
        // together.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 2.6, 2.6);
        }
        break;
    }
    case Video:
        Disc(p, kRed);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Placed from 12 to 23, right of the disc's middle, because a triangle's centre of mass
        // lies a third of the way from its base: about 15.7, close to 16.
        Triangle(p, 12, 16, 11, 13, true);
        break;
    case Servido: {  // a cloche
        Disc(p, kPurple);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        QPainterPath dome;
        dome.moveTo(7, 21);
        // The curve tops out at y 12 (a quarter of 21 plus three quarters of 9), just where the
        // knob of radius 2 around y 10 ends.
        dome.cubicTo(7, 9, 25, 9, 25, 21);
        dome.closeSubpath();
        p.drawPath(dome);
        p.drawRect(QRectF(5, 22, 22, 2.6));
        p.drawEllipse(QPointF(16, 10), 2, 2);
        break;
    }
    // An unknown index paints nothing, so Draw then returns a fully transparent image.
    default:
        break;
    }
}

}  // namespace

QImage Draw(int index, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale applies to pen widths as well: at size 64 the factor is 2 and a pen of 3 becomes 6
    // pixels wide.
    p.scale(size / 32.0, size / 32.0);
    Paint(p, index);
    return img;
}

std::unique_ptr<TImageList> MakeImageList32()
{
    auto list = std::make_unique<TImageList>(32, 32);
    for (int i = 0; i < Count; ++i) list->Add(Draw(i, 32));
    return list;
}

// The image is 25 pixels wide and 42 high; the name gives the height first.
std::unique_ptr<TImageList> MakeImageList42x25()
{
    auto list = std::make_unique<TImageList>(25, 42);
    QImage img(25, 42, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Pen(Qt::white, 3));
    p.drawLine(QPointF(6, 27), QPointF(19, 27));
    // Ends painting before the image is handed to the list, while the painter still exists.
    p.end();
    list->Add(img);
    return list;
}

QImage Logo(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // For 200 x 100 the radius is 36, the centre (44, 50), and the text starts at 44 + 36 + 8 =
    // 88, leaving it 112 pixels.
    const double r = std::min(width, height) * 0.36;
    const QPointF c(r + 8, height / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    p.setBrush(touch::ThemeColor());
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(static_cast<int>(r * 1.3));
    p.setFont(f);
    p.setPen(touch::ThemeColor());
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("T"));
    p.setPen(Qt::white);
    QFont name("DejaVu Sans");
    name.setBold(true);
    // The lower limits, 10 here and 8 for the second line, keep the texts from shrinking away in a
    // low logo.
    name.setPixelSize(std::max(10, height / 4));
    p.setFont(name);
    const QRectF text(c.x() + r + 8, 0, width - (c.x() + r + 8), height);
    // Both texts are centred vertically in boxes trimmed at opposite ends, which sets one above
    // the other. At height 100 this one is centred on y 40 and the second on about y 64.
    p.drawText(text.adjusted(0, 0, 0, -height / 5.0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOLVAR"));
    QFont sub("DejaVu Sans");
    sub.setPixelSize(std::max(8, height / 7));
    p.setFont(sub);
    p.drawText(text.adjusted(0, height / 3.5, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("software"));
    return img;
}

}  // namespace mainimages
