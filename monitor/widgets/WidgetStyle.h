#pragma once
// Small styling helpers of the kitchen program's windows: fonts given in
// pixels, as the designed windows give them, and flat backgrounds.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace widgetstyle {

inline QFont PixelFont(const QString &family, int pixels, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The widget's own background in one colour.
inline void Fill(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

inline void SetTextColour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

}  // namespace widgetstyle
