#pragma once
// The program's entry around start-up and the message loop: how a start-up
// that ends early leaves. The silent abort (EAbort: a dialog was cancelled, the
// login closed, an installer started) ends it without a word; any other
// exception that reaches here is shown once with the platform's standard
// exception box (kArranqueFallido, then its message, none for an exception
// that carries no message) and ends it too. Nothing after the failing step
// runs.
//
// Once start-up runs the message loop, an exception that leaves an event
// handler (a slot, a timer, a paint) never crosses Qt's code, which cannot
// carry it: the program's application object catches it where the event is
// delivered and shows it in the program's message box (kAccionFallida, then
// its message), and the program goes on; the silent abort there abandons the
// action quietly (an installer that was started has already told the
// application to quit).
#include <QApplication>

#include <functional>
#include <memory>
#include <string>

class TFMainMonitor;
class TMonitorData;

class TZeltoraApplication : public QApplication {
public:
    TZeltoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The kitchen program, from the application object to the end of its message
// loop (the program's main; tests run it in a process of their own). Returns
// 0 however start-up or the program ended, except for a start it refuses
// before anything else (no display, settings this user cannot read or
// write): the reason then goes to standard error too, and the status is
// kArranqueRechazado, so that a kiosk's or an autostart's script knows.
constexpr int kArranqueRechazado = 1;
int ZeltoraMain(int argc, char **argv);

// What the box of a start that could not go on says before the failure's own words.
inline constexpr const char *kArranqueFallido =
    "El programa no ha podido arrancar y se cierra. Vuelva a abrirlo; si vuelve a ocurrir, avise al servicio "
    "técnico.";

// The main window of the data module's kitchen, made in the data module's
// retry loop: a database that fails while it is made goes back to that loop.
std::unique_ptr<TFMainMonitor> MakeMainWindow(TMonitorData &data);

// Runs the program (start-up, then the message loop) and returns 0 however
// it ended; `showException` shows the failure's message, after a sentence
// of the program's (kArranqueFallido).
int RunProgram(const std::function<void()> &program, const std::function<void(const std::string &)> &showException);

// Whether this user can read and write the kitchen's settings: the settings
// folder (the program's all-users folder, the group's; made when it is
// missing, by root or a demo's owner alone) and the settings file in it when
// it is there. Empty when it can, else the message that says so and what
// fixes it: a user outside the group "zeltora" joins it and logs in again; a
// folder or file whose rights went wrong, or a folder that is missing and
// cannot be made, is mended by an administrator (dpkg-reconfigure zeltora).
// At every start, also when this user can get in, the settings folder and
// the maker's folder above it must be the ones the package made and as it
// leaves them (CarpetaAjustes.h: owner, group and rights; never a symbolic
// link, not even to a folder this user could use): any other is not used,
// and the message names the cause, with dpkg-reconfigure zeltora to learn
// more. The program says it before anything else and ends: without its
// settings every later step would fail.
std::string ProblemaAjustes(const std::string &carpeta, const std::string &fichero);

// The files and folders the program makes in its all-users folder belong to
// the kitchen's group (the folder is the group's and setgid): the next kitchen
// user of the machine must be able to write them again, and nobody outside
// the group may read them (the settings keep the database password). Sets the
// process's umask so; the first thing the program does.
void CompartirConElGrupo();
