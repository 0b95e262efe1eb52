#pragma once
// VCL-style anchors for children placed at fixed positions: the distances to
// the parent's right and bottom edges at the time of the call are kept when
// the parent is resized.
#include <QWidget>

namespace touch {

// edges: any of Qt::RightEdge, Qt::BottomEdge. With both left and right
// anchors (stretch = true) the widget's width follows the parent instead.
void Anchor(QWidget *widget, Qt::Edges edges, bool stretchHorizontally = false);

}  // namespace touch
