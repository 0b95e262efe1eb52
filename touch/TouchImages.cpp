/*
 * Draws the pictures of the touch controls with QPainter, so they come out sharp at the size asked
 * for. DrawGlyph paints one shape on a transparent square, with coordinates given as fractions of
 * the side, and the two list makers put its results in image lists. The glyphs start with a
 * round-ended pen in the caller's colour and no fill, and each case changes these where its shape
 * needs it. The message box icons use fixed colours and ignore the one passed in.
 */
#include "touch/TouchImages.h"

#include <QPainter>
#include <QPainterPath>

namespace touch {

namespace {

void drawIconDisc(QPainter &p, int s, const QColor &fill) {
    p.setPen(QPen(fill.darker(140), s * 0.04));
    p.setBrush(fill);
    // The disc ends at 0.94 of the side, which leaves room for the half of the outline that falls
    // outside it.
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
}

void drawCenteredText(QPainter &p, int s, const QString &text, const QColor &color) {
    QFont f("Arial");
    f.setBold(true);
    f.setPixelSize(static_cast<int>(s * 0.62));
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
}

}  // namespace

QImage DrawGlyph(Glyph glyph, int size, const QColor &color) {
    // A size of 0 or less would make a null image that cannot be painted on; it gives a 1 by 1
    // picture instead.
    const int s = std::max(size, 1);
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Strokes are 12 % of the side but at least 1.5 pixels, so small glyphs stay visible: 26
    // pixels give 3.12, while 10 would give 1.2 and get 1.5.
    const qreal w = std::max<qreal>(1.5, s * 0.12);
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Previous:
    case Glyph::Next: {
        QPainterPath path;
        const bool next = glyph == Glyph::Next;
        // The two arrows mirror each other about the centre. At 48 pixels, Next runs from x =
        // 13.44 to its tip at 37.44, and Previous from 34.56 to 10.56.
        const qreal tip = next ? s * 0.78 : s * 0.22, base = next ? s * 0.28 : s * 0.72;
        path.moveTo(base, s * 0.18);
        path.lineTo(tip, s * 0.5);
        path.lineTo(base, s * 0.82);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case Glyph::Accept: {
        QPainterPath path;
        path.moveTo(s * 0.18, s * 0.52);
        path.lineTo(s * 0.42, s * 0.76);
        path.lineTo(s * 0.84, s * 0.26);
        p.drawPath(path);
        break;
    }
    case Glyph::No:
        p.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64));
        p.drawLine(QPointF(s * 0.30, s * 0.70), QPointF(s * 0.70, s * 0.30));
        break;
    // These three share one cross; a change to it shows in all of them.
    case Glyph::Cancel:
    case Glyph::Close:
    case Glyph::Exit:
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    case Glyph::Keyboard: {
        pen.setWidthF(std::max<qreal>(1.0, s * 0.06));
        p.setPen(pen);
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5), s * 0.06, s * 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Two rows of five keys, with the space bar below. At 32 pixels the first key starts at x
        // = 5.44, each next one 4.48 further on, and a key is 2.56 wide.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col)
                p.drawRect(QRectF(s * (0.17 + col * 0.14), s * (0.33 + row * 0.12), s * 0.08, s * 0.07));
        p.drawRect(QRectF(s * 0.3, s * 0.58, s * 0.4, s * 0.07));
        break;
    }
    case Glyph::Erase: {
        QPainterPath path;
        // A box with a point on its left side, and a small cross inside.
        path.moveTo(s * 0.35, s * 0.25);
        path.lineTo(s * 0.85, s * 0.25);
        path.lineTo(s * 0.85, s * 0.75);
        path.lineTo(s * 0.35, s * 0.75);
        path.lineTo(s * 0.12, s * 0.5);
        path.closeSubpath();
        pen.setWidthF(std::max<qreal>(1.0, s * 0.07));
        p.setPen(pen);
        p.drawPath(path);
        p.drawLine(QPointF(s * 0.47, s * 0.38), QPointF(s * 0.71, s * 0.62));
        p.drawLine(QPointF(s * 0.71, s * 0.38), QPointF(s * 0.47, s * 0.62));
        break;
    }
    case Glyph::Enter: {
        QPainterPath path;
        path.moveTo(s * 0.78, s * 0.2);
        path.lineTo(s * 0.78, s * 0.6);
        path.lineTo(s * 0.25, s * 0.6);
        p.drawPath(path);
        // The filled head reaches from 0.12 to 0.34 and so covers the end of the line at 0.25.
        QPainterPath head;
        head.moveTo(s * 0.12, s * 0.6);
        head.lineTo(s * 0.34, s * 0.42);
        head.lineTo(s * 0.34, s * 0.78);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(head);
        break;
    }
    case Glyph::User:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(s * 0.33, s * 0.1, s * 0.34, s * 0.34));
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so 180
        // * 16 is the upper half of the ellipse. Its rectangle reaches below the image, but the
        // half drawn ends at 0.9 of the side and forms the shoulders.
        p.drawPie(QRectF(s * 0.14, s * 0.5, s * 0.72, s * 0.8), 0, 180 * 16);
        break;
    case Glyph::IconError:
        drawIconDisc(p, s, QColor(200, 30, 30));
        p.setPen(QPen(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
        p.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
        break;
    case Glyph::IconWarning: {
        QPainterPath tri;
        tri.moveTo(s * 0.5, s * 0.07);
        tri.lineTo(s * 0.95, s * 0.9);
        tri.lineTo(s * 0.05, s * 0.9);
        tri.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 0), s * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(250, 200, 30));
        p.drawPath(tri);
        QFont f("Arial");
        f.setBold(true);
        f.setPixelSize(static_cast<int>(s * 0.55));
        p.setFont(f);
        p.setPen(Qt::black);
        // The text area starts at a quarter of the height because the triangle is too narrow above
        // it.
        p.drawText(QRectF(0, s * 0.25, s, s * 0.65), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case Glyph::IconQuestion:
        drawIconDisc(p, s, QColor(40, 110, 200));
        drawCenteredText(p, s, QStringLiteral("?"), Qt::white);
        break;
    case Glyph::IconInformation:
        drawIconDisc(p, s, QColor(40, 110, 200));
        drawCenteredText(p, s, QStringLiteral("i"), Qt::white);
        break;
    }
    // The painter is ended before its image is read. Painting uses the premultiplied format, which
    // QPainter handles fastest, and callers get plain ARGB32.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The order of the two Add calls fixes the indices that users of the list rely on.
std::unique_ptr<TImageList> MakeNavImageList(int size) {
    auto list = std::make_unique<TImageList>(size, size);
    list->Add(DrawGlyph(Glyph::Previous, size));
    list->Add(DrawGlyph(Glyph::Next, size));
    return list;
}

std::unique_ptr<TImageList> MakeUserImageList(int size) {
    auto list = std::make_unique<TImageList>(size, size);
    list->Add(DrawGlyph(Glyph::User, size));
    return list;
}

}  // namespace touch
