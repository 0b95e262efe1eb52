#pragma once
#include <QPoint>
#include <QSize>

#include <optional>

namespace touch {

// Where a pop-up pad goes on a screen of the size: at the offset when the
// form fits there (else flush with the right or bottom edge), centred without one.
QPoint PlacePopup(QSize screen, QSize form, std::optional<QPoint> offset);

}  // namespace touch
