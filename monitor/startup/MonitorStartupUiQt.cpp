/*
 * Carries start-up's requests to the Qt widgets: it runs the settings and sign-in dialogs modally
 * over the owner window and passes status text and progress to the splash's controls. The splash
 * pointers are borrowed and may be null, in which case the text and progress calls do nothing.
 * Busy-cursor requests are counted, so that those still open can be undone when the object goes.
 */
#include "monitor/startup/MonitorStartupUiQt.h"

#include "framework/Log.h"
#include "monitor/dialogs/FConfigMonitor.h"
#include "monitor/dialogs/FResources.h"
#include "monitor/dialogs/TouchLogin.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cctype>

// Qt keeps override cursors on an application-wide stack, so a start-up abandoned between busy and
// not busy would leave the wait cursor showing; each pass pops one.
TMonitorStartupUiQt::~TMonitorStartupUiQt()
{
    while (cursores_ > 0) setBusyCursor(false);
}

void TMonitorStartupUiQt::SetSplash(QLabel *estado, QProgressBar *apertura, QProgressBar *accion)
{
    estado_ = estado;
    apertura_ = apertura;
    accion_ = accion;
}

bool TMonitorStartupUiQt::SplashVisible(const std::vector<std::string> &args)
{
    if (args.empty()) return true;
    std::string primero = args[0];
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for accented letters.
    std::transform(primero.begin(), primero.end(), primero.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return primero != "nosplash";
}

bool TMonitorStartupUiQt::runSettingsDialog(TMonitorData &data)
{
    TFConfigMonitor dialog(owner_, TConfigMonitorArgs::From(data));
    // 1 is QDialog::Accepted; closing or cancelling the dialog gives 0 and so false.
    return dialog.exec() == 1;
}

bool TMonitorStartupUiQt::runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers,
                                   bool usarIdPIN)
{
    // TColor holds red in its lowest byte: the default 0x5F9E08 becomes red 8, green 158, blue 95.
    const TColor c = data.StatusColor;
    TTouchLoginArgs args{user,
                         sellers,
                         data.ReadTransaction,
                         usarIdPIN,
                         data.Settings.get(),
                         QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF),
                         data.BusinessDBName,
                         FResources ? FResources->imlBtnNav32.get() : nullptr,
                         FResources ? FResources->imlBtnNav48.get() : nullptr,
                         &data.TagLoginHook,
                         &data.Aside};
    // A server started again while the cook types: the sign-in goes on with
    // the connections made anew.
    // Made aside by the sign-in's check, on what it takes now.
    args.Reconnect = [uses = data.ForAside()] { TMonitorData::ReconnectLost(uses); };
    return TFTouchLogin::Run(owner_, args, OnExit);
}

void TMonitorStartupUiQt::setStatusText(const std::string &text)
{
    if (!estado_) return;
    estado_->setText(QString::fromStdString(text));
    estado_->setVisible(true);
}

void TMonitorStartupUiQt::setActionProgress(int position, int maximum, bool visible)
{
    if (!accion_) return;
    // The maximum goes first because QProgressBar ignores a value outside its current range.
    accion_->setMaximum(maximum);
    accion_->setValue(position);
    accion_->setVisible(visible);
}

void TMonitorStartupUiQt::stepOpeningProgress()
{
    if (!apertura_) return;
    // Steps beyond the maximum leave the bar full: at 10 of 10 it stays at 10.
    apertura_->setValue(std::min(apertura_->maximum(), apertura_->value() + 1));
}

void TMonitorStartupUiQt::setBusyCursor(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++cursores_;
    } else if (cursores_ > 0) {
        // Pops only a cursor pushed here, so an unmatched false leaves other code's override
        // cursor alone.
        QApplication::restoreOverrideCursor();
        --cursores_;
    }
}

void TMonitorStartupUiQt::processEvents()
{
    QCoreApplication::processEvents();
}
