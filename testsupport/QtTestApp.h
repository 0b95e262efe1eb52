#pragma once
// The Qt application object of a test program, created on first use.
// GUI tests run on the offscreen platform (ctest sets QT_QPA_PLATFORM).
#include <QApplication>

#include <cstdlib>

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

}  // namespace testsupport
