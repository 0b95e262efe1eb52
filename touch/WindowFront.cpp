#include "touch/WindowFront.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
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

bool Minimised(const QWidget *window) { return window->windowState() & Qt::WindowMinimized; }

// The dialog shown over `window` (an owner of it, or the modal dialog that
// blocks it), if there is one.
QWidget *DialogOver(const QWidget *window)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !touch::ComesToTheFront(top) || top->windowType() == Qt::Popup) continue;
        if (!top->isVisible() && !Minimised(top)) continue;
        for (const QWidget *owner = top->parentWidget(); owner; owner = owner->parentWidget())
            if (owner->window() == window) return top;
    }
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window && modal->isVisible() ? modal : nullptr;
}

void Restore(QWidget *window)
{
    if (Minimised(window)) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// Once the events of the minimising have run (a window manager minimises a
// dialog's owners after it): the dialog back, every window beneath it, and
// the dialog in front with the input.
void RestoreDialogAndOwners(QWidget *dialog)
{
    QTimer::singleShot(0, dialog, [dialog = QPointer<QWidget>(dialog)] {
        if (!dialog) return;
        for (QWidget *owner = dialog->parentWidget(); owner; owner = owner->parentWidget()) Restore(owner->window());
        Restore(dialog);
        if (dialog->isVisible()) {
            dialog->raise();
            if (touch::TakesTheInput(dialog)) dialog->activateWindow();
        }
    });
}

// A window minimised while a dialog stands over it (not necessarily its
// owner: the modal one): back with the dialog.
void RestoreBeneath(QWidget *window, QWidget *dialog)
{
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window) Restore(window);
    });
    RestoreDialogAndOwners(dialog);
}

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
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && Minimised(window)) {
                if (touch::ComesToTheFront(window) && window->windowType() != Qt::Popup)
                    RestoreDialogAndOwners(window);
                else if (QWidget *dialog = DialogOver(window))
                    RestoreBeneath(window, dialog);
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
