#pragma once
// Screens and the switch "sm": a window of the program goes to the second
// monitor when the program was started with it.
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

class QWidget;

namespace touch {

// The top-left corner a window moves to, given the screens in the system's
// order: the second screen's, or the first's when the second starts at x = 0
// (screens stacked vertically); nothing with fewer than two screens.
std::optional<QPoint> SecondMonitorOrigin(const std::vector<QRect> &screens);

}  // namespace touch

// With the switch "sm" on the command line and two or more screens, moves the
// window's top-left corner to the chosen screen's; the size is kept.
void MoveToSecondMonitor(QWidget *window);
