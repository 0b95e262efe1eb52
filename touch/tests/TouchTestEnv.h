#pragma once
// What the touch kit's tests share: the Qt application, program folders in a
// temporary folder, a guard against dialogs left open, and the folder where
// the screenshots for a person to look at are written.
#include "framework/VistaPaths.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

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

}  // namespace touchtest
