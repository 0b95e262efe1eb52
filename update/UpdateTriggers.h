#pragma once
// The two ways the kitchen program checks for a newer version of itself: at
// start-up after the sign-in when a check is due, and from the about box's
// "&Actualizar". A downloaded installer is handed to the desktop's opener and
// the program ends so that the installer can replace it.
#include <QWidget>

#include <functional>
#include <string>

class TAppVersionInfo;
class TFActualizar;
class TVersion;
namespace framework {
class IniFile;
}

struct UpdateTriggerContext {
    framework::IniFile *Settings = nullptr;  // "KXupdates.ini"
    std::string ProgramCode = "ZELT";
    const TAppVersionInfo *VersionInfo = nullptr;  // the running program's version information
    // Value of the permission "ACTUALIZAR" of the signed-in user (asked at each use).
    std::function<int()> PermisoActualizar;
    QWidget *Owner = nullptr;
    // Opens a file with the desktop's opener (default QDesktopServices);
    // false when nothing could be started.
    std::function<bool(const std::string &path)> OpenFile;
    // Asks the application to end; default QCoreApplication::quit.
    std::function<void()> Terminate;
    // Seams: set up the dialog before it runs (tests point it at their service),
    // and run it modally (default exec()).
    std::function<void(TFActualizar &)> PrepareDialog;
    std::function<int(TFActualizar &)> RunModal;
};

constexpr int kBitActualizar = 4;
constexpr const char *kSinPermisoActualizar = "NO TIENE PERMISOS PARA ACTUALIZAR LA APLICACIÓN!";
// Followed by the installer's path.
constexpr const char *kInstaladorNoAbierto = "No se ha podido abrir el instalador descargado. Puede instalarlo a mano "
                                             "desde:\n";

bool UpdateCheckDue(const UpdateTriggerContext &ctx, const std::string &programCode);
// Runs the update dialog; returns the downloaded installer's path or empty.
// Silent: only when due, only after QuietCheck agreed, and only with the
// "ACTUALIZAR" right (EPermisos otherwise).
std::string RunUpdateDialog(const UpdateTriggerContext &ctx, const std::string &programCode, TVersion &installed,
                            bool silent);
// One check for the running program; when an installer was saved it is
// opened, the application is told to end and EAbort unwinds the caller. When
// the opener fails, a message names the installer's path and the program
// carries on.
void CheckUpdates(const UpdateTriggerContext &ctx, bool silent);
// The about box's update action: the right first (a message without it), the
// window out of the stay-on-top style during the check.
void acActualizarExecute(const UpdateTriggerContext &ctx, QWidget *splash);
