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
#include "monitor/startup/CarpetaAjustes.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/startup/MonitorStartupUiQt.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/ProgramIcon.h"
#include "monitor/window/FMainMonitor.h"
#include "touch/CustomMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

int RunProgram(const std::function<void()> &program, const std::function<void(const std::string &)> &showException)
{
    try {
        program();
    } catch (const EAbort &) {
        // Start-up was ended on purpose: leave without a word.
    } catch (const std::exception &e) {
        showException(FailureText(kArranqueFallido, e.what()));
    } catch (...) {
        showException(kArranqueFallido);
    }
    return 0;
}

std::unique_ptr<TFMainMonitor> MakeMainWindow(TMonitorData &data)
{
    return data.Retrying([&data] { return std::make_unique<TFMainMonitor>(data); });
}

namespace {

// Shown once at a time: a handler that fails at every paint would otherwise
// stack one box on the other.
bool mostrandoFallo = false;

void MostrarFallo(const std::string &texto)
{
    framework::logError(texto);
    if (mostrandoFallo) return;
    mostrandoFallo = true;
    try {
        ShowCustomMessage(FailureText(kAccionFallida, texto), framework::applicationTitle(), mb::IconError, 0, true,
                          false);
    } catch (...) {
    }
    mostrandoFallo = false;
}

// The box belongs to the GUI thread: an event of another thread's object
// hands its failure over.
void Fallo(const std::string &texto)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        MostrarFallo(texto);
    else
        QMetaObject::invokeMethod(app, [texto] { MostrarFallo(texto); }, Qt::QueuedConnection);
}

}  // namespace

TZeltoraApplication::TZeltoraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TZeltoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
        // The action was abandoned on purpose.
    } catch (const std::exception &e) {
        Fallo(e.what());
    } catch (...) {
        Fallo("Error inesperado");
    }
    return false;
}

namespace {

bool Permite(const std::string &ruta, int modo)
{
    return ::faccessat(AT_FDCWD, ruta.c_str(), modo, AT_EACCESS) == 0;
}

bool EnElGrupo(gid_t grupo)
{
    if (::getegid() == grupo) return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> grupos(static_cast<std::size_t>(n > 0 ? n : 0));
    if (n > 0 && ::getgroups(n, grupos.data()) == n)
        for (gid_t g : grupos)
            if (g == grupo) return true;
    return false;
}

std::string NombreUsuario()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? pw->pw_name : "<usuario>";
}

std::string NombreGrupo(gid_t gid)
{
    const group *gr = ::getgrgid(gid);
    return gr && gr->gr_name ? std::string(" (") + gr->gr_name + ")" : std::string();
}

}  // namespace

std::string ProblemaAjustes(const std::string &carpeta, const std::string &fichero)
{
    const std::filesystem::path ajustes(carpeta);
    const std::string rutaFabricante = ajustes.parent_path().string();
    const ConfianzaCarpetas confianza = ConfianzaCarpetas::De(ajustes.parent_path().parent_path().string());
    // The maker's folder first: the settings folder is only as safe as the
    // folder that holds it.
    const EstadoCarpeta fabricante = EstadoCarpeta::De(rutaFabricante);
    if (std::string porque = PorQueNoEsDelPaquete(fabricante, confianza, true); !porque.empty())
        return MensajeNoEsDelPaquete(rutaFabricante, porque);
    EstadoCarpeta estado = EstadoCarpeta::De(carpeta);
    if (!estado.Existe) {
        // Made here only by whom the rule lets own it (root, or the owner of
        // a demo's folder): any other user's would be refused at once.
        const uid_t yo = ::geteuid();
        if (yo == 0 || yo == confianza.Dueno) {
            std::error_code ec;
            std::filesystem::create_directories(carpeta, ec);
            estado = EstadoCarpeta::De(carpeta);
        }
        if (!estado.Existe)
            return "La carpeta de los ajustes de la cocina («" + carpeta +
                   "») no existe, y este usuario no puede crearla.\n\nUn administrador debe crearla con: "
                   "dpkg-reconfigure zeltora";
    }
    // Checked whether or not this user can get in: a folder of someone else's
    // that lets everyone in is the case that matters.
    if (std::string porque = PorQueNoEsDelPaquete(estado, confianza, false); !porque.empty())
        return MensajeNoEsDelPaquete(carpeta, porque);
    const std::string usuario = NombreUsuario();
    if (!Permite(carpeta, R_OK | W_OK | X_OK)) {
        if (EnElGrupo(estado.Grupo))
            return "El usuario " + usuario + " no puede leer ni escribir los ajustes de la cocina («" + carpeta +
                   "»), aunque es del grupo de la carpeta: la carpeta ha perdido sus permisos.\n\nUn administrador "
                   "debe devolvérselos con: dpkg-reconfigure zeltora";
        // One of the kitchen's group kept out of a folder of another group
        // (root's own, which the package gives to the group).
        if (confianza.Cocina != static_cast<gid_t>(-1) && EnElGrupo(confianza.Cocina) &&
            estado.Grupo != confianza.Cocina)
            return MensajeNoEsDelPaquete(carpeta, "es del grupo " + std::to_string(estado.Grupo) +
                                                      NombreGrupo(estado.Grupo) + ", no del grupo «zeltora»");
        return "El usuario " + usuario + " no puede leer ni escribir los ajustes de la cocina («" + carpeta +
               "»): son del grupo «zeltora», y el usuario no es del grupo en esta sesión.\n\nUn administrador debe "
               "añadirlo al grupo (usermod -aG zeltora " +
               usuario + "); después, el usuario debe cerrar la sesión y volver a iniciar la sesión.";
    }
    std::error_code ec;
    if (std::filesystem::exists(fichero, ec) && !Permite(fichero, R_OK | W_OK))
        return "El usuario " + usuario + " no puede leer o escribir el fichero de ajustes de la cocina («" + fichero +
               "»).\n\nUn administrador debe devolverlo al grupo «zeltora» con: dpkg-reconfigure zeltora";
    return {};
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

std::string SinPantalla()
{
    const char *display = std::getenv("DISPLAY");
    const std::string cual = display && *display ? std::string("con la pantalla «") + display + "»"
                                                 : std::string("con ninguna pantalla (la variable DISPLAY está vacía)");
    return std::string(kTitulo) + " no puede abrir la pantalla: no se puede conectar " + cual +
           ".\n\nArranque el programa dentro de la sesión gráfica del usuario de cocina (en un arranque "
           "automático, una vez iniciada la sesión), o con DISPLAY apuntando a una pantalla que el usuario pueda "
           "usar.";
}

// An end signal (framework::HandleEndSignals), or the person's "Salir" (at
// the sign-in or on the board), asks the program to end, both alike. Once
// the message loop runs, the application is told to quit. Before it (a kiosk's script stopping the program at the
// sign-in, or while the databases open) there is no message loop to quit
// yet: every loop that runs then (the sign-in's, a box's, a wait for the
// database's) is ended, and every later one ends as soon as it starts,
// which start-up meets as the dialog closed without an answer or the wait
// given up (EAbort): it ends quietly, without waiting for the grace time.
// Either way no call aside is made any more, the program's connections are
// given up (a server that does not answer holds no goodbye), and whatever
// still holds the end (a call the client library does not give back) is not
// waited for past kFinAcotado: the process ends then, with status 0, as asked.
bool bucleEnMarcha = false;
bool finPedido = false;
// How long an end asked for may take at most.
constexpr std::chrono::milliseconds kFinAcotado{900};

void PedirFin()
{
    finPedido = true;
    TAside::EndAll();
    if (MonitorData)
        for (db::Database *d : MonitorData->Conexiones()) d->abandon();
    if (bucleEnMarcha) {
        QCoreApplication::quit();
        return;
    }
    QCoreApplication::exit(0);
}

// Whatever a server does meanwhile (a call it leaves hanging, a goodbye it
// does not answer), the end comes within kFinAcotado.
void AcotarFin()
{
    std::thread([] {
        std::this_thread::sleep_for(kFinAcotado);
        framework::logError("El programa termina sin esperar más al servidor de datos.");
        std::fflush(nullptr);
        std::_Exit(0);
    }).detach();
}

// "Salir": the end as a signal asks it, on the window's thread, at once.
void SalirPedido()
{
    if (finPedido) return;
    AcotarFin();
    PedirFin();
}

// Qt ends the process with an abort and an English text when no platform of
// its own can open a screen; while the application is being made, that end
// becomes a Spanish reason on standard error and a refused start's status.
QtMessageHandler manejadorAnterior = nullptr;
bool abriendoPantalla = false;

void SinPantallaEnVezDeAbortar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo == QtFatalMsg && abriendoPantalla) {
        framework::logError(SinPantalla());
        std::_Exit(kArranqueRechazado);
    }
    if (manejadorAnterior) manejadorAnterior(tipo, contexto, texto);
}

}  // namespace

int ZeltoraMain(int argc, char **argv)
{
    CompartirConElGrupo();
    // At SIGTERM, SIGINT or SIGHUP the program is asked to end (PedirFin); if
    // it has not ended a few seconds later the process ends anyway.
    framework::HandleEndSignals(
        [] {
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, &PedirFin, Qt::QueuedConnection);
            AcotarFin();
        },
        std::chrono::seconds(5));
    manejadorAnterior = qInstallMessageHandler(&SinPantallaEnVezDeAbortar);
    abriendoPantalla = true;
    TZeltoraApplication app(argc, argv);
    abriendoPantalla = false;
    qInstallMessageHandler(manejadorAnterior);
    QApplication::setApplicationName(QString::fromUtf8(kTitulo));
    SetProgramIcon();
    framework::setApplicationTitle(kTitulo);
    SetCommandLine(argc, argv);
    InstallTouchMessageHook();
    // Before anything else: without its settings the program cannot start.
    const std::string carpeta = GetVistaPaths().CommonAppDataPath() + kMakerFolder + "/" + kProgramKey;
    const std::string problema = ProblemaAjustes(carpeta, carpeta + "/" + kProgramKey + ".ini");
    if (!problema.empty()) {
        // Also for whoever started it (a kiosk's or an autostart's script).
        framework::logError(problema);
        ShowCustomMessage(problema, kTitulo, mb::IconError, 0, true, false);
        return kArranqueRechazado;
    }
    PrepararMotor();

    TReproductorAvisosQt reproductor;
    SetReproductorAvisos(&reproductor);
    SetMessageSound([&reproductor](int tipoIcono) { reproductor.SonidoDeMensaje(tipoIcono); });
    TMonitorStartupUiQt ui;
    ui.OnExit = &SalirPedido;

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
            const std::unique_ptr<TFMainMonitor> window = MakeMainWindow(data);
            window->EndProgram = &SalirPedido;
            if (!window->TerminateRequested && !finPedido) {
                window->showMaximized();
                bucleEnMarcha = true;
                app.exec();
                bucleEnMarcha = false;
            }
        },
        MostrarExcepcion);
    FTouchSplash = nullptr;
    splash.reset();
    SetMessageSound(nullptr);
    SetReproductorAvisos(nullptr);
    // Ended on a signal, the client library's own goodbyes to a server that
    // does not answer (its exit handlers) are not waited for.
    if (finPedido) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
