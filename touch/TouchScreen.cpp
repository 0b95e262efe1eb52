/*
 * Picks a screen from the system's list and moves the window to its corner when the switch is
 * given.
 */
#include "touch/TouchScreen.h"

#include "framework/VistaPaths.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace touch {

std::optional<QPoint> SecondMonitorOrigin(const std::vector<QRect> &screens) {
    if (screens.size() < 2)
        return std::nullopt;
    // Screens listed as (1920, 0) then (0, 0) give the first, so the window still leaves the one
    // at x = 0.
    const QRect &chosen = screens[1].left() == 0 ? screens[0] : screens[1];
    return chosen.topLeft();
}

}  // namespace touch

void MoveToSecondMonitor(QWidget *window) {
    if (!window || !FindCmdLineSwitch("sm"))
        return;
    std::vector<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.push_back(s->geometry());
    if (const auto origin = touch::SecondMonitorOrigin(screens))
        window->move(*origin);
}
