#include "monitor/widgets/StateImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QImage Blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A filled disc with a white mark drawn by the callback on a 16-unit grid.
template <class Mark>
QImage Disc(int size, const QColor &color, Mark mark)
{
    QImage img = Blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    mark(p);
    return img;
}

}  // namespace

std::unique_ptr<TImageList> MakeStateImageList(int size)
{
    auto list = std::make_unique<TImageList>(size, size);
    // 0 in preparation: an orange clock.
    list->Add(Disc(size, QColor(230, 126, 34), [](QPainter &p) {
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
    }));
    // 1 ready: a green check mark.
    list->Add(Disc(size, QColor(39, 174, 96), [](QPainter &p) {
        QPainterPath path;
        path.moveTo(4, 8.5);
        path.lineTo(7, 11.5);
        path.lineTo(12, 5);
        p.drawPath(path);
    }));
    list->Add(Blank(size));
    // 3 incident: a red exclamation mark.
    list->Add(Disc(size, QColor(200, 30, 30), [](QPainter &p) {
        p.drawLine(QPointF(8, 3.5), QPointF(8, 9));
        p.drawPoint(QPointF(8, 12));
    }));
    // 4 finished: a grey double check.
    list->Add(Disc(size, QColor(110, 110, 110), [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath a;
        a.moveTo(2.5, 8.5);
        a.lineTo(5, 11);
        a.lineTo(9.5, 5);
        QPainterPath b;
        b.moveTo(6.5, 9.5);
        b.lineTo(8, 11);
        b.lineTo(13, 5);
        p.drawPath(a);
        p.drawPath(b);
    }));
    // 5 served: a blue plate.
    list->Add(Disc(size, QColor(41, 128, 185), [](QPainter &p) {
        p.drawEllipse(QRectF(4, 4, 8, 8));
    }));
    return list;
}
