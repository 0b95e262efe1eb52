#include "monitor/startup/ProgramEntry.h"

#include "db/EngineRoot.h"
#include "framework/Abort.h"
#include "framework/EndSignals.h"
#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "framework/VistaPaths.h"
#include "monitor/alerts/ReproductorAvisosQt.h"
#include "monitor/dialogs/FResources.h"
#include "monitor/dialogs/FTouchSplash.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/window/FMainMonitor.h"
#include "touch/CustomMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>

#include <sys/stat.h>

int RunProgram(const std::function<void()> &program, const std::function<void(const std::string &)> &showException)
{
    try {
        program();
    } catch (const EAbort &) {
        // Start-up was ended on purpose: leave without a word.
    } catch (const std::exception &e) {
        showException(e.what());
    } catch (...) {
        showException("");
    }
    return 0;
}

void CompartirConElGrupo()
{
    // rwx for the owner and the group, nothing for others.
    ::umask(S_IRWXO);
}

namespace {

const char *const kTitulo = "Zeltora Korvane";

// The embedded engine runs in Classic mode from a configuration root of our
// own, so that several programs of this machine share the database files
// (events included). It must be in place before the first database call. A
// FIREBIRD variable set by whoever started us is theirs to keep.
void PrepararMotor()
{
    const char *propio = std::getenv("FIREBIRD");
    if (propio && *propio) return;
    const std::string raiz =
        GetVistaPaths().CommonAppDataPath() + kMakerFolder + "/" + kProgramKey + "/firebird";
    try {
        db::prepareEngineRoot(raiz, true);
    } catch (const std::exception &e) {
        framework::logError(std::string("Motor Firebird: ") + e.what());
    }
}

void MostrarExcepcion(const std::string &mensaje)
{
    QMessageBox::critical(nullptr, QString::fromUtf8(kTitulo), QString::fromStdString(mensaje));
}

}  // namespace

int ZeltoraMain(int argc, char **argv)
{
    CompartirConElGrupo();
    // At SIGTERM, SIGINT or SIGHUP the application is told to quit; if it has
    // not ended a few seconds later the process ends anyway.
    framework::HandleEndSignals(
        [] {
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        std::chrono::seconds(5));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kTitulo));
    framework::setApplicationTitle(kTitulo);
    SetCommandLine(argc, argv);
    PrepararMotor();
    InstallTouchMessageHook();

    TReproductorAvisosQt reproductor;
    SetReproductorAvisos(&reproductor);
    SetMessageSound([&reproductor](int tipoIcono) { reproductor.SonidoDeMensaje(tipoIcono); });
    TMonitorStartupUiQt ui;

    // The splash lives to the end: it is the about box later.
    std::unique_ptr<TFTouchSplash> splash;
    RunProgram(
        [&] {
            splash = std::make_unique<TFTouchSplash>();
            FTouchSplash = splash.get();
            ui.SetSplash(splash->lbEstadoApertura, splash->pbEstadoApertura, splash->pbEstadoAccion);
            ui.SetOwner(splash.get());
            if (TMonitorStartupUiQt::SplashVisible(CommandLineArgs())) {
                splash->show();
                QCoreApplication::processEvents();
            }

            TFResources resources;
            TMonitorData data(ui);

            // It picks the kitchen monitor, shows the board and closes the splash.
            TFMainMonitor window(data);
            if (!window.TerminateRequested) {
                window.showMaximized();
                app.exec();
            }
        },
        MostrarExcepcion);
    FTouchSplash = nullptr;
    splash.reset();
    SetMessageSound(nullptr);
    SetReproductorAvisos(nullptr);
    return 0;
}
