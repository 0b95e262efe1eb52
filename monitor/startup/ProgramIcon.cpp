/*
 * Renders the program's SVG into one QIcon at eight square sizes, from 16 to 256 pixels, and sets
 * it as the application's window icon along with the desktop file name.
 */
#include "monitor/startup/ProgramIcon.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ProgramIcon()
{
    QSvgRenderer svg{QByteArray(ProgramIconSvg())};
    QIcon icon;
    // An SVG that cannot be parsed gives a null icon.
    if (!svg.isValid()) return icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void SetProgramIcon()
{
    QGuiApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("zeltora"));
}
