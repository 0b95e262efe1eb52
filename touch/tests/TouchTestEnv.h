#pragma once
// What the touch kit's tests share: the Qt application, program folders in a
// temporary folder, a guard against dialogs left open, and the folder where
// the screenshots for a person to look at are written.
#include "framework/VistaPaths.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace touchtest {

// Program folders under a fresh temporary folder, for the fixture's lifetime.
class ProgramFolders {
public:
    ProgramFolders() {
        testsupport::qtApp();
        setenv("ZELTORA_COMMON_DATA", dir_.file("common").c_str(), 1);
        setenv("ZELTORA_USER_DATA", dir_.file("user").c_str(), 1);
        GetVistaPaths().Reset();
        GetVistaPaths().SetAppFolder(std::string(kMakerFolder) + "/" + kProgramKey);
    }
    ~ProgramFolders() {
        unsetenv("ZELTORA_COMMON_DATA");
        unsetenv("ZELTORA_USER_DATA");
        GetVistaPaths().Reset();
    }
    const testsupport::TempDir &dir() const { return dir_; }
    std::string programFolder() const { return GetVistaPaths().CommonFile(""); }

private:
    testsupport::TempDir dir_;
};

// Runs the action once the event loop turns (inside the next modal loop).
inline void later(std::function<void()> action, int ms = 0) { QTimer::singleShot(ms, qApp, std::move(action)); }

// Closes every modal window left open after the time, so a broken test fails
// instead of hanging; disarmed by its destructor.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int ms = 60000) {  // generous: a loaded two-core machine is slow to start a window
        timer_.setInterval(ms);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired_ = true;
            while (QWidget *w = QApplication::activeModalWidget()) {
                w->close();
                w->hide();
                if (QApplication::activeModalWidget() == w)
                    break;
            }
        });
        timer_.start();
    }
    ~ModalWatchdog() {
        timer_.stop();
        EXPECT_FALSE(fired_) << "a dialog stayed open and was closed by the watchdog";
    }

private:
    QTimer timer_;
    bool fired_ = false;
};

// The folder for screenshots: $ZEL_SCREENSHOT_DIR, else "screenshots" in the
// working folder (the test program's build folder under ctest).
inline QString screenshotPath(const QString &name) {
    const char *env = std::getenv("ZEL_SCREENSHOT_DIR");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QDir::currentPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// The visible controls under `under` (buttons, drop-down, edit and spin
// boxes, labels that show a text or a picture, scroll areas but not what
// they hold), how many they are, and those
// not lying whole inside every widget that holds them up to their window and
// inside `screen` (global coordinates), each named for the failure message.
struct ControlsOnScreen {
    int controls = 0;
    std::vector<std::string> cut;
};
inline ControlsOnScreen controlsOnScreen(const QWidget *under, const QRect &screen) {
    ControlsOnScreen out;
    const QWidget *top = under->window();
    const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    for (const QWidget *w : under->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        // What a scroll area holds is seen by scrolling: the area itself must be whole.
        bool scrolled = false;
        for (const QWidget *p = w->parentWidget(); p && p != top && !scrolled; p = p->parentWidget())
            if (const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
                scrolled = area->viewport() == p;
        if (scrolled)
            continue;
        const auto *label = qobject_cast<const QLabel *>(w);
        const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
                             qobject_cast<const QAbstractScrollArea *>(w) ||
                             qobject_cast<const QAbstractSpinBox *>(w) ||
                             (qobject_cast<const QLineEdit *>(w) &&
                              !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) &&
                              !qobject_cast<const QComboBox *>(w->parentWidget())) ||
                             (label && (!label->text().isEmpty() || !label->pixmap().isNull()));
        if (!control)
            continue;
        ++out.controls;
        const QRect all = global(w);
        QRect shown = all & screen;
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            shown &= global(p);
            if (p == top)
                break;
        }
        if (shown != all) {
            QString text;
            if (const auto *b = qobject_cast<const QAbstractButton *>(w))
                text = b->text().isEmpty() ? b->toolTip() : b->text();
            else if (label)
                text = label->text();
            out.cut.push_back(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
                              text.toStdString() + "\" at " + std::to_string(all.x()) + "," + std::to_string(all.y()) +
                              " " + std::to_string(all.width()) + " x " + std::to_string(all.height()) +
                              ", shown " + std::to_string(shown.width()) + " x " + std::to_string(shown.height()));
        }
    }
    return out;
}

}  // namespace touchtest
