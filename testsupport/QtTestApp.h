#pragma once
// The Qt application object of a test program, created on first use.
// GUI tests run on the offscreen platform (ctest sets QT_QPA_PLATFORM).
#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <functional>

namespace testsupport {

inline QApplication &qtApp()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) return *app;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "zeltora-tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until the condition holds or `ms` have passed;
// returns the condition.
inline bool PumpUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace testsupport
