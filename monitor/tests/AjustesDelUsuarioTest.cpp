// A kitchen user who cannot read or write the kitchen's settings (not in the
// group "zeltora", or the folder's rights gone wrong): the program, started
// as that user in a process of its own, says so and what fixes it before
// anything else, on screen and on standard error, and ends with a status
// that tells a kiosk or autostart script it did not start. So does a start
// without a display, in Spanish instead of Qt's abort. And no failure inside
// an event handler (the settings dialog's accept, when the folder stops being
// writable while the dialog is open) ends the program: it is shown, and the
// program goes on.
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/startup/ProgramEntry.h"
#include "touch/BitBtnWithColor.h"
#include "touch/CustomMessageBox.h"

#include "framework/Abort.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The user the program runs as (nobody:nogroup), and a group it is not in.
constexpr uid_t kUsuario = 65534;
constexpr gid_t kGrupoUsuario = 65534;
constexpr gid_t kOtroGrupo = 64010;

// ---- The child: the program, with a person in front of it ----

// One line per window the program shows: its class, its text, and the other
// windows on screen then.
void Anotar(QWidget *w)
{
    QString texto;
    if (auto *box = qobject_cast<TFCustomMessageBox *>(w)) texto = box->Mensaje->text();
    if (auto *box = qobject_cast<QMessageBox *>(w)) texto = box->text();
    QStringList otras;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t != w && t->isVisible()) otras << QString::fromUtf8(t->metaObject()->className());
    texto.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    std::cout << "VENTANA " << w->metaObject()->className() << "|" << texto.toStdString() << "|"
              << otras.join(QLatin1Char(',')).toStdString() << std::endl;
}

// Answers the modal window in front: the settings dialog is accepted the
// first time (after closing the settings folder to writes, when
// ZEL_CERRAR_CARPETA names it) and left with its exit button the next; every
// other window is closed, as a person reads a message and closes it.
void Atender()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w->property("zelAtendida").toBool()) return;
    w->setProperty("zelAtendida", true);
    Anotar(w);
    if (auto *ajustes = qobject_cast<TFConfigMonitor *>(w)) {
        const int veces = ajustes->property("zelVeces").toInt();
        ajustes->setProperty("zelVeces", veces + 1);
        const char *carpeta = std::getenv("ZEL_CERRAR_CARPETA");
        if (veces == 0 && carpeta && *carpeta) ::chmod(carpeta, 0500);
        TBitBtnWithColor *boton = veces == 0 ? ajustes->btnAceptar : ajustes->botonSalir;
        // A click of its own, not inside this timer's: a message it brings
        // runs a loop in which this timer must fire again.
        QTimer::singleShot(0, boton, [ajustes, boton] {
            ajustes->setProperty("zelAtendida", false);
            QTest::mouseClick(boton, Qt::LeftButton);
        });
        return;
    }
    QTimer::singleShot(0, w, [w] { w->close(); });
}

void Vigilar()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &Atender);
    timer->start(20);
}

TEST(AjustesDelUsuarioHijo, DISABLED_Programa)
{
    qAddPreRoutine(&Vigilar);
    std::string nombre = "zeltora";
    char *argv[] = {nombre.data(), nullptr};
    const int rc = ZeltoraMain(1, argv);
    // How this process words a refused write, for the test to look for.
    std::cout << "DENEGADO " << std::strerror(EACCES) << std::endl;
    std::cout << "FIN " << rc << std::endl;
    // The program's status, as its main returns it.
    std::_Exit(rc);
}

// ---- The test: folders as a kitchen machine may have them ----

void Carpeta(const fs::path &p, mode_t modo, uid_t uid, gid_t gid)
{
    fs::create_directory(p);
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), modo), 0) << p;
}

void Fichero(const fs::path &p, const std::string &texto, mode_t modo, uid_t uid, gid_t gid)
{
    std::ofstream(p) << texto;
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), modo), 0) << p;
}

struct Ventana {
    std::string clase, texto, otras;
};

struct Salida {
    int estado = -1;
    std::vector<Ventana> ventanas;
    bool fin = false;
    std::string denegado;  // the text of EACCES in the program's language
    std::string todo;      // standard output
    std::string errores;   // standard error
};

std::string LeerFichero(const std::string &ruta)
{
    std::ifstream in(ruta);
    std::stringstream texto;
    texto << in.rdbuf();
    return texto.str();
}

Salida Leer(int estado, const std::string &todo, const std::string &errores)
{
    Salida s;
    s.estado = estado;
    s.todo = todo;
    s.errores = errores;
    std::istringstream in(todo);
    for (std::string linea; std::getline(in, linea);) {
        if (linea.rfind("FIN ", 0) == 0) s.fin = true;
        if (linea.rfind("DENEGADO ", 0) == 0) s.denegado = linea.substr(9);
        if (linea.rfind("VENTANA ", 0) != 0) continue;
        linea = linea.substr(8);
        Ventana v;
        const auto a = linea.find('|'), b = linea.rfind('|');
        v.clase = linea.substr(0, a);
        v.texto = linea.substr(a + 1, b - a - 1);
        v.otras = linea.substr(b + 1);
        s.ventanas.push_back(v);
    }
    return s;
}

class AjustesDelUsuario : public ::testing::Test {
public:
    void SetUp() override
    {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
        char plantilla[] = "/tmp/zel-ajustes-XXXXXX";
        ASSERT_NE(::mkdtemp(plantilla), nullptr);
        base = plantilla;
        ::chmod(base.c_str(), 0755);
        comun = base / "comun";
        Carpeta(comun, 0755, 0, 0);
        fabricante = comun / "Tolvar Roruverizoz";
        ajustes = fabricante / "Zeltora";
        for (const char *n : {"usuario", "run"}) Carpeta(base / n, 0700, kUsuario, kGrupoUsuario);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!base.empty()) fs::remove_all(base, ec);
    }

    // The program as the user, to its end. The machine's group "zeltora" is
    // kOtroGrupo (the group file the program alone sees says so);
    // `deLaCocina`: the user is in it.
    Salida Arrancar(bool cerrarCarpeta, bool deLaCocina = false)
    {
        const std::string self = fs::read_symlink("/proc/self/exe");
        const std::string registro = (base / ("programa" + std::to_string(++arranques) + ".log")).string();
        const fs::path usuario = base / "usuario";
        std::vector<std::string> argv{"setpriv",
                                      "--reuid=" + std::to_string(kUsuario),
                                      "--regid=" + std::to_string(kGrupoUsuario),
                                      deLaCocina ? "--groups=" + std::to_string(kOtroGrupo) : "--clear-groups",
                                      self,
                                      "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=AjustesDelUsuarioHijo.DISABLED_Programa"};
        const std::string grupos = (base / "group").string();
        {
            std::ifstream maquina("/etc/group");
            std::ofstream propio(grupos);
            for (std::string linea; std::getline(maquina, linea);)
                if (linea.rfind("zeltora:", 0) != 0) propio << linea << "\n";
            propio << "zeltora:x:" << kOtroGrupo << ":\n";
        }
        ::chmod(grupos.c_str(), 0644);
        argv.insert(argv.begin(), {"unshare", "-m", "sh", "-c", "mount --bind \"$0\" /etc/group && exec \"$@\"", grupos});
        testsupport::ChildProcess programa(
            argv,
            {{"ZELTORA_COMMON_DATA", comun.string()},
             {"ZELTORA_USER_DATA", usuario.string()},
             {"HOME", usuario.string()},
             {"XDG_CACHE_HOME", (usuario / "cache").string()},
             {"XDG_CONFIG_HOME", (usuario / "config").string()},
             {"XDG_RUNTIME_DIR", (base / "run").string()},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"FIREBIRD", ""},
             {"ZEL_CERRAR_CARPETA", cerrarCarpeta ? ajustes.string() : std::string()}},
            registro, testsupport::ChildStreams{"/dev/null", registro + ".err"});
        auto estado = programa.wait(std::chrono::seconds(60));
        const int final = estado ? *estado : programa.stop();
        return Leer(final, programa.output(), LeerFichero(registro + ".err"));
    }

    fs::path base, comun, fabricante, ajustes;
    int arranques = 0;
};

// Before anything else (no splash, no settings dialog) one message says why
// and what fixes it; the program then ends, cleanly.
TEST_F(AjustesDelUsuario, WithoutTheRightsToTheSettingsTheProgramSaysSoFirstAndEnds)
{
    struct Caso {
        const char *nombre;
        std::function<void(AjustesDelUsuario &)> preparar;
        std::vector<std::string> dice, noDice;
        bool deLaCocina = false;
    };
    const std::vector<std::string> unirse{"no puede leer ni escribir los ajustes de la cocina", "grupo «zeltora»",
                                          "usermod -aG zeltora nobody", "iniciar la sesión"};
    // The folder as the package makes it, of a group the user is not in.
    const auto deOtroGrupo = [](AjustesDelUsuario &t) {
        Carpeta(t.fabricante, 0755, 0, 0);
        Carpeta(t.ajustes, 02770, 0, kOtroGrupo);
    };
    const Caso casos[] = {
        {"outside the group, no settings yet", deOtroGrupo, unirse, {"dpkg-reconfigure"}},
        {"outside the group, the kitchen's settings there",
         [&](AjustesDelUsuario &t) {
             deOtroGrupo(t);
             Fichero(t.ajustes / "Zeltora.ini", "[Sistema]\r\nIPServidor=10.0.0.5\r\n", 0660, 0, kOtroGrupo);
         },
         unirse,
         {"dpkg-reconfigure"}},
        {"in the folder's group, but the folder closed to it",
         [](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.ajustes, 02700, 0, kOtroGrupo);
         },
         {"no puede leer ni escribir los ajustes de la cocina", "dpkg-reconfigure zeltora"},
         {"usermod"},
         true},
        {"no settings folder, and no right to make it",
         [](AjustesDelUsuario &t) { Carpeta(t.fabricante, 0755, 0, 0); }, {"no existe", "dpkg-reconfigure zeltora"},
         {"usermod"}},
        {"the settings file closed to the group",
         [](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.ajustes, 02770, 0, kOtroGrupo);
             Fichero(t.ajustes / "Zeltora.ini", "[Sistema]\r\nIPServidor=10.0.0.5\r\n", 0600, 0, 0);
         },
         {"Zeltora.ini", "dpkg-reconfigure zeltora"},
         {"usermod"},
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        std::error_code ec;
        fs::remove_all(fabricante, ec);
        c.preparar(*this);
        const Salida s = Arrancar(false, c.deLaCocina);
        EXPECT_NE(s.estado, 0) << "a refused start, not a success: " << s.todo << s.errores;
        EXPECT_LT(s.estado, 128) << "ended, not killed: " << s.errores;
        EXPECT_TRUE(s.fin) << s.todo;
        EXPECT_EQ(s.todo.find("Qt has caught an exception"), std::string::npos) << s.todo;
        ASSERT_EQ(s.ventanas.size(), 1u) << "one message, nothing else: " << s.todo;
        const Ventana &v = s.ventanas[0];
        EXPECT_EQ(v.clase, "TFCustomMessageBox");
        EXPECT_EQ(v.otras, "") << "nothing else on screen";
        for (const std::string &d : c.dice) {
            EXPECT_NE(v.texto.find(d), std::string::npos) << d << " in " << v.texto;
            EXPECT_NE(s.errores.find(d), std::string::npos) << d << " on standard error: " << s.errores;
        }
        for (const std::string &d : c.noDice) EXPECT_EQ(v.texto.find(d), std::string::npos) << d << " in " << v.texto;
    }
}

// ":N" for a display no X server of this machine serves (no socket, no lock
// file), as one that is down: a fixed number may be a display another test or
// a developer's own virtual screen serves.
std::string DisplayNobodyServes()
{
    for (int n = 77;; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) return ":" + number;
    }
}

// Without a display (none at all, or one nobody serves, as a kiosk's script
// started too early finds it) the program can show nothing: it says so in
// Spanish on standard error, and what to do, and ends with a status that is
// not a success, instead of Qt's abort (134) and its English text.
TEST(ArranqueSinPantalla, TheProgramSaysSoOnStandardErrorAndEndsWithAFailureStatus)
{
    testsupport::TempDir dir;
    const std::string self = fs::read_symlink("/proc/self/exe");
    struct Caso {
        const char *nombre;
        std::string display;
    };
    const Caso casos[] = {{"no display", ""}, {"a display nobody serves", DisplayNobodyServes()}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string registro = dir.file("sin-pantalla" + std::to_string(++n) + ".log");
        const int estado = testsupport::runProgram(
            {self, "--gtest_also_run_disabled_tests", "--gtest_filter=AjustesDelUsuarioHijo.DISABLED_Programa"},
            {{"ZELTORA_COMMON_DATA", dir.file("comun")},
             {"ZELTORA_USER_DATA", dir.file("usuario")},
             {"XDG_RUNTIME_DIR", dir.path()},
             {"QT_QPA_PLATFORM", ""},
             {"WAYLAND_DISPLAY", ""},
             {"DISPLAY", c.display},
             {"FIREBIRD", ""}},
            registro, std::chrono::seconds(60), testsupport::ChildStreams{"/dev/null", registro + ".err"});
        const std::string errores = LeerFichero(registro + ".err");
        EXPECT_NE(estado, 0) << errores;
        EXPECT_LT(estado, 128) << "ended, not aborted: " << errores;
        for (const std::string &d : {std::string("no puede abrir la pantalla"), std::string("sesión gráfica")})
            EXPECT_NE(errores.find(d), std::string::npos) << d << " in " << errores;
        if (!c.display.empty()) {
            EXPECT_NE(errores.find("«" + c.display + "»"), std::string::npos) << errores;
        }
        EXPECT_EQ(errores.find("This application failed to start"), std::string::npos) << errores;
        EXPECT_EQ(LeerFichero(registro).find("VENTANA"), std::string::npos) << "no window";
    }
}

// A user of the kitchen's group whose settings folder is not the one the
// package made (a link someone planted while the maker's folder was open to
// all, or a folder of someone else's) is told so, and where to learn more,
// not that they are outside the group; the program ends without following a
// link anywhere, even to a folder it could use.
TEST_F(AjustesDelUsuario, AKitchenUserIsToldWhenTheSettingsFolderIsNotThePackages)
{
    struct Caso {
        const char *nombre;
        std::function<void(AjustesDelUsuario &)> preparar;
        std::vector<std::string> dice;
    };
    const uid_t otro = 12345;
    const std::vector<std::string> noEsSuya{"no es la carpeta que hizo el paquete", "dpkg-reconfigure zeltora"};
    auto con = [&](std::vector<std::string> mas) {
        mas.insert(mas.end(), noEsSuya.begin(), noEsSuya.end());
        return mas;
    };
    const Caso casos[] = {
        {"a link to someone else's folder",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.base / "ajena", 0700, otro, otro);
             fs::create_directory_symlink(t.base / "ajena", t.ajustes);
         },
         con({"enlace simbólico", (base / "ajena").string()})},
        {"a link to a folder the kitchen could use",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.base / "usable", 02770, 0, kOtroGrupo);
             fs::create_directory_symlink(t.base / "usable", t.ajustes);
         },
         con({"enlace simbólico", (base / "usable").string()})},
        {"the maker's folder a link",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.base / "fabricante", 0755, 0, 0);
             Carpeta(t.base / "fabricante" / "Zeltora", 02770, 0, kOtroGrupo);
             fs::create_directory_symlink(t.base / "fabricante", t.fabricante);
         },
         con({"enlace simbólico", (base / "fabricante").string()})},
        {"someone else's folder",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.ajustes, 0700, otro, otro);
         },
         con({std::to_string(otro)})},
        // Made by another user while an earlier version left the maker's
        // folder open to all, and open to all itself: the kitchen user can
        // get in, and the program still does not use it.
        {"someone else's folder open to all",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 01777, 0, 0);
             Carpeta(t.ajustes, 0777, otro, otro);
         },
         con({"es del usuario " + std::to_string(otro), "cualquiera puede escribir en ella (permisos 0777)"})},
        {"the package's folder made open to all",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0755, 0, 0);
             Carpeta(t.ajustes, 02777, 0, kOtroGrupo);
         },
         con({"cualquiera puede escribir en ella (permisos 2777)"})},
        {"a maker's folder anyone may change",
         [&](AjustesDelUsuario &t) {
             Carpeta(t.fabricante, 0777, 0, 0);
             Carpeta(t.ajustes, 02770, 0, kOtroGrupo);
         },
         con({"Tolvar Roruverizoz»", "cualquiera puede cambiar lo que contiene"})},
    };
    // What a folder holds, to see that the program wrote nothing there.
    const auto contenido = [](const fs::path &carpeta) {
        std::vector<std::string> nombres;
        std::error_code ec;
        if (fs::is_symlink(carpeta, ec) || !fs::is_directory(carpeta, ec)) return nombres;
        for (const auto &e : fs::recursive_directory_iterator(carpeta, ec)) nombres.push_back(e.path().string());
        std::sort(nombres.begin(), nombres.end());
        return nombres;
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        std::error_code ec;
        fs::remove_all(fabricante, ec);
        fs::remove(fabricante, ec);
        for (const char *n : {"ajena", "usable", "fabricante"}) fs::remove_all(base / n, ec);
        c.preparar(*this);
        const std::vector<std::string> antes = contenido(ajustes);
        const Salida s = Arrancar(false, true);
        EXPECT_NE(s.estado, 0) << s.todo << s.errores;
        EXPECT_LT(s.estado, 128) << s.errores;
        ASSERT_EQ(s.ventanas.size(), 1u) << "one message, nothing else: " << s.todo;
        const Ventana &v = s.ventanas[0];
        EXPECT_EQ(v.clase, "TFCustomMessageBox");
        for (const std::string &d : c.dice) EXPECT_NE(v.texto.find(d), std::string::npos) << d << " in " << v.texto;
        for (const char *d : {"usermod", "no es del grupo"})
            EXPECT_EQ(v.texto.find(d), std::string::npos) << d << " in " << v.texto;
        EXPECT_FALSE(fs::exists(base / "usable" / "Zeltora.ini")) << "nothing written through the link";
        EXPECT_EQ(contenido(ajustes), antes) << "nothing written in a folder it does not use (no engine root, no "
                                                "layout file)";
    }
}

// A kitchen user of the group on a new machine: the settings dialog opens;
// the folder stops being writable while it is open (an administrator changed
// its rights). Accepting cannot save: that is said, the dialog stays, and
// leaving it ends the program cleanly.
TEST_F(AjustesDelUsuario, AFailureInsideAnEventHandlerIsShownAndTheProgramGoesOn)
{
    // The all-users folder the user's own, as a demo's is: the settings
    // folder the user makes there is taken, and the user may close it.
    ASSERT_EQ(::chown(comun.c_str(), kUsuario, kGrupoUsuario), 0);
    Carpeta(fabricante, 0755, 0, 0);
    Carpeta(ajustes, 02770, kUsuario, kGrupoUsuario);
    const Salida s = Arrancar(true);
    EXPECT_EQ(s.estado, 0) << s.todo;
    EXPECT_TRUE(s.fin) << s.todo;
    EXPECT_EQ(s.todo.find("Qt has caught an exception"), std::string::npos) << s.todo;
    ASSERT_GE(s.ventanas.size(), 3u) << s.todo;
    EXPECT_EQ(s.ventanas[0].clase, "TFConfigMonitor");
    EXPECT_EQ(s.ventanas[1].clase, "TFCustomMessageBox") << s.todo;
    EXPECT_NE(s.ventanas[1].texto.find("Zeltora.ini"), std::string::npos) << s.ventanas[1].texto;
    ASSERT_FALSE(s.denegado.empty()) << s.todo;
    EXPECT_NE(s.ventanas[1].texto.find(s.denegado), std::string::npos) << "why: " << s.ventanas[1].texto;
    EXPECT_NE(s.ventanas[1].otras.find("TFConfigMonitor"), std::string::npos) << "over the dialog";
    EXPECT_EQ(s.ventanas[2].clase, "TFConfigMonitor") << "the dialog stays: " << s.todo;
}

// The program's application object, with handlers that fail in every way:
// each failure is shown once (the silent abort not at all) and the events
// after it are still delivered.
class Lanzador : public QObject {
public:
    std::function<void()> Accion;
    int Entregados = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++Entregados;
        Accion();
        return true;
    }
};

TEST(AplicacionZeltoraHijo, DISABLED_Manejadores)
{
    std::string nombre = "zeltora";
    char *argv[] = {nombre.data(), nullptr};
    int argc = 1;
    TZeltoraApplication app(argc, argv);
    // Records, besides, whether every message was shown on the GUI thread.
    struct Mensajes : testsupport::MessageRecorder {
        bool EnElHiloDeLaInterfaz = true;
        int showMessage(const framework::MessageRequest &request) override
        {
            EnElHiloDeLaInterfaz = EnElHiloDeLaInterfaz && QThread::currentThread() == qApp->thread();
            return MessageRecorder::showMessage(request);
        }
    } mensajes;
    Lanzador objeto;
    struct Caso {
        const char *nombre;
        std::function<void()> accion;
        std::vector<std::string> muestra;
    };
    const Caso casos[] = {
        // The system's words come after the program's sentence.
        {"an error", [] { throw std::runtime_error("No space left on device"); },
         {FailureText(kAccionFallida, "No space left on device")}},
        {"something that is no error of the library", [] { throw 42; },
         {FailureText(kAccionFallida, "Error inesperado")}},
        {"the silent abort", [] { Abort(); }, {}},
        {"nothing", [] {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        objeto.Accion = c.accion;
        const int antes = objeto.Entregados;
        QCoreApplication::postEvent(&objeto, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        EXPECT_EQ(objeto.Entregados, antes + 1);
        std::vector<std::string> mostrados;
        for (const auto &m : mensajes.messages()) {
            mostrados.push_back(m.message);
            EXPECT_EQ(m.flags & mb::IconMask, mb::IconError);
        }
        EXPECT_EQ(mostrados, c.muestra);
    }
    // A slot on a timer, in the message loop, which goes on after it.
    mensajes.clear();
    bool despues = false;
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("Desde un temporizador"); });
    QTimer::singleShot(5, &app, [&] {
        despues = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(despues);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, FailureText(kAccionFallida, "Desde un temporizador"));

    // An object of another thread: its failure is shown by the GUI thread.
    mensajes.clear();
    QThread hilo;
    hilo.start();
    Lanzador ajeno;
    ajeno.Accion = [] { throw std::runtime_error("Desde otro hilo"); };
    ajeno.moveToThread(&hilo);
    QCoreApplication::postEvent(&ajeno, new QEvent(QEvent::User));
    QElapsedTimer reloj;
    reloj.start();
    while (mensajes.messages().empty() && reloj.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    hilo.quit();
    hilo.wait();
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, FailureText(kAccionFallida, "Desde otro hilo"));
    EXPECT_TRUE(mensajes.EnElHiloDeLaInterfaz) << "a message box outside the GUI thread";
}

TEST(AplicacionZeltora, AFailingEventHandlerIsShownOnceAndTheEventsGoOn)
{
    const std::string self = fs::read_symlink("/proc/self/exe");
    char plantilla[] = "/tmp/zel-manejadores-XXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    const std::string registro = std::string(plantilla) + "/hijo.log";
    const int estado = testsupport::runProgram(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=AplicacionZeltoraHijo.DISABLED_Manejadores"},
        {{"QT_QPA_PLATFORM", "offscreen"}}, registro);
    std::ifstream in(registro);
    std::stringstream salida;
    salida << in.rdbuf();
    EXPECT_EQ(estado, 0) << salida.str();
    EXPECT_NE(salida.str().find("[  PASSED  ] 1 test."), std::string::npos) << salida.str();
    EXPECT_EQ(salida.str().find("Qt has caught an exception"), std::string::npos) << salida.str();
    fs::remove_all(plantilla);
}

}  // namespace
