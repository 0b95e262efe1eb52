#include "touch/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace touch {

bool ComesToTheFront(const QWidget *window)
{
    if (!window || !window->isWindow()) return false;
    switch (window->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

bool TakesTheInput(const QWidget *window)
{
    return ComesToTheFront(window) && window->windowType() != Qt::Popup &&
           !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void SetStaysOnTop(QWidget *window, bool on)
{
    if (!window) return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == window->windowFlags()) return;
    QWindow *handle = window->windowHandle();
    if (!handle) {
        // Never shown: nothing to hide yet.
        window->setWindowFlags(flags);
        return;
    }
    window->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

}  // namespace touch

namespace {

class TFrontOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped: raised then, it
        // is mapped on top; its activation waits for the map.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (touch::ComesToTheFront(window)) {
                window->raise();
                if (touch::TakesTheInput(window)) window->activateWindow();
            }
        }
        return false;
    }
};

void InstallAtStart()
{
    auto *app = QCoreApplication::instance();
    if (app->inherits("QApplication")) app->installEventFilter(new TFrontOnShow(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

// Named by the touch kit's link options, so that every program linking the
// kit links this file (and its start-up function) from the static library.
extern "C" const int zel_touch_window_front = 0;
