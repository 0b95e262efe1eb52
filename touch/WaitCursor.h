#pragma once
// The hourglass while an object of this lives; the default cursor after it,
// also when an error leaves the scope.
#include <QApplication>

namespace touch {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace touch
