/*
 * Takes an update check from the permission test to the start of the installer. CheckUpdates
 * collects the running version, lets RunUpdateDialog show the dialog and, if an installer file
 * comes back, opens it, asks the application to end and unwinds the caller. RunUpdateDialog tests
 * the right only in silent mode, so acActualizarExecute tests it first for the manual route.
 * Callbacks set in the context take the place of the default steps.
 */
#include "update/UpdateTriggers.h"

#include "framework/Abort.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "touch/WindowFront.h"
#include "update/AppVersionInfo.h"
#include "update/FActualizar.h"
#include "update/Version.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>
#include <memory>

namespace {

// Without a PermisoActualizar callback the value is 0 and the right is denied. Only the bit of
// value 4 counts: 6 (4 + 2) grants the right, 3 (2 + 1) does not.
bool hasRight(const UpdateTriggerContext &ctx)
{
    const int value = ctx.PermisoActualizar ? ctx.PermisoActualizar() : 0;
    return (value & kBitActualizar) == kBitActualizar;
}

}  // namespace

bool UpdateCheckDue(const UpdateTriggerContext &ctx, const std::string &programCode)
{
    return ctx.Settings && TFActualizar::CheckDue(*ctx.Settings, programCode, db::DateTime::now());
}

std::string RunUpdateDialog(const UpdateTriggerContext &ctx, const std::string &programCode, TVersion &installed,
                            bool silent)
{
    // Nothing in this function assigns the string: the dialog receives it at construction, and it
    // is declared first so that it outlives the dialog.
    std::string installer;
    auto dialog = std::make_unique<TFActualizar>(ctx.Owner, ctx.Settings, installer, programCode, &installed);
    dialog->PreAprobado = silent;
    if (ctx.PrepareDialog) ctx.PrepareDialog(*dialog);
    auto runModal = [&] { return ctx.RunModal ? ctx.RunModal(*dialog) : dialog->exec(); };
    if (silent) {
        if (!dialog->UpdateCheckDue(programCode)) return {};
        if (!dialog->QuietCheck()) return {};
        // The right is tested last, so a user without it gets EPermisos only when a check was due
        // and QuietCheck agreed, not at each start.
        if (!hasRight(ctx)) throw EPermisos(kSinPermisoActualizar);
        runModal();
    } else {
        runModal();
    }
    dialog.reset();
    return installer;
}

void CheckUpdates(const UpdateTriggerContext &ctx, bool silent)
{
    // Without version information the program counts as version 0.0.0.0.
    auto installed = std::make_unique<TVersion>(0, 0, 0, 0);
    if (ctx.VersionInfo) {
        installed->Major = static_cast<int>(ctx.VersionInfo->GetProductVersionMajor());
        installed->Minor = static_cast<int>(ctx.VersionInfo->GetProductVersionMinor());
        installed->Release = static_cast<int>(ctx.VersionInfo->GetProductVersionRelease());
        installed->Build = static_cast<int>(ctx.VersionInfo->GetProductVersionBuild());
    }
    const std::string path = RunUpdateDialog(ctx, ctx.ProgramCode, *installed, silent);
    installed.reset();
    std::error_code ec;
    // The overload with an error code makes a file system error count as "no file" instead of
    // throwing. A cancelled dialog, with its empty path, also ends here.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
    const bool opened = ctx.OpenFile ? ctx.OpenFile(path)
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (!opened) {
        // Nothing was started (a kitchen screen may have no desktop opener):
        // the program carries on and says where the installer lies.
        ShowCustomMessage(kInstaladorNoAbierto + path, framework::applicationTitle(), mb::IconWarning);
        return;
    }
    if (ctx.Terminate)
        ctx.Terminate();
    else
        QCoreApplication::quit();
    // Asking the application to end returns at once, so the caller would carry on with its work.
    // Abort unwinds it instead.
    Abort();
}

void acActualizarExecute(const UpdateTriggerContext &ctx, QWidget *splash)
{
    bool allowed = false;
    try {
        allowed = hasRight(ctx);
    } catch (const EAbort &) {
        return;  // the program is ending meanwhile
    } catch (const std::exception &e) {
        // The right could not be read: said so, nothing is started.
        ShowCustomMessage(FailureText("No se ha podido comprobar el permiso para actualizar. Vuelva a intentarlo; si "
                                      "vuelve a ocurrir, avise al servicio técnico.",
                                      e.what()),
                          framework::applicationTitle(), mb::IconError);
        return;
    }
    if (!allowed) {
        ShowCustomMessage(kSinPermisoActualizar, framework::applicationTitle(), mb::IconInformation);
        return;
    }
    // The splash is the about box, modal while it runs this action: it
    // changes style as it stands (touch::SetStaysOnTop), without being hidden.
    const bool onTop = splash && splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop) touch::SetStaysOnTop(splash, false);
    // The destructor puts the style back on every way out, including the EAbort that CheckUpdates
    // raises after starting an installer.
    struct Restore {
        std::function<void()> f;
        ~Restore() { f(); }
    } restore{[&] {
        if (onTop) touch::SetStaysOnTop(splash, true);
    }};
    CheckUpdates(ctx, false);
}
