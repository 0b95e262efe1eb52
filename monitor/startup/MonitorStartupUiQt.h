#pragma once
// The program's side of start-up: the settings dialog, the touch login and
// the splash's status label and progress bars, on the GUI thread.
#include "monitor/startup/MonitorData.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QWidget;

class TMonitorStartupUiQt : public MonitorStartupUi {
public:
    TMonitorStartupUiQt() = default;
    ~TMonitorStartupUiQt() override;

    // The splash's status controls (lbEstadoApertura, pbEstadoApertura,
    // pbEstadoAccion); without them progress goes nowhere ("nosplash").
    void SetSplash(QLabel *estado, QProgressBar *apertura, QProgressBar *accion);
    // Owner of the dialogs (the splash, or none).
    void SetOwner(QWidget *owner) { owner_ = owner; }
    // "Salir" at the sign-in (TFTouchLogin::Run's onExit): the program's end.
    std::function<void()> OnExit;

    bool runSettingsDialog(TMonitorData &data) override;
    bool runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers, bool usarIdPIN) override;
    void setStatusText(const std::string &text) override;
    void setActionProgress(int position, int maximum, bool visible) override;
    void stepOpeningProgress() override;
    void setBusyCursor(bool busy) override;
    void processEvents() override;

    // Whether start-up shows the splash: unless the first argument (after
    // the program's name) is "nosplash", in any case.
    static bool SplashVisible(const std::vector<std::string> &args);

private:
    QWidget *owner_ = nullptr;
    QLabel *estado_ = nullptr;
    QProgressBar *apertura_ = nullptr, *accion_ = nullptr;
    int cursores_ = 0;
};
