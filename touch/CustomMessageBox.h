#pragma once
// The program's message box: MessageBox-style flags (icon, buttons, default
// button), large touch buttons, an optional beep, busy animation and a
// countdown after which it closes by itself with result 2.
//
// Business objects and dialogs call ShowCustomMessage (framework/MessageHook.h);
// the program points the framework's hook at this box:
//     static TTouchMessageHook hook;  framework::setMessageHook(&hook);
#include "framework/MessageHook.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QScrollArea;
class TBitBtnWithColor;
class TBusyAnimation;
class TGPanel;

// What a set of flags asks for: the icon (its sound type 0, 16, 32, 48 or
// 64), the buttons shown and the index of the default button among the shown ones.
struct TMessageBoxPlan {
    int Icon = 0;
    bool Ok = true, Yes = false, No = false, Cancel = false;
    int DefaultIndex = 0;
    int ButtonCount() const { return Ok + Yes + No + Cancel; }
};
TMessageBoxPlan PlanMessageBox(int flags);

class TFCustomMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TFCustomMessageBox(QWidget *owner = nullptr);
    ~TFCustomMessageBox() override;

    // Stores the arguments, lays the box out, shows it modally and returns
    // the modal result: 1 Aceptar, 6 Sí, 7 No, 2 Cancelar / Esc / close box / countdown.
    int Execute(const std::string &message, const std::string &caption, int flags, int seconds, bool beep, bool busy);
    // Stores the arguments and lays the box out without showing it.
    void Prepare(const std::string &message, const std::string &caption, int flags, int seconds, bool beep, bool busy);
    void PrepareLayout();
    void ArrangeButtons(bool ok, bool yes, int count, bool cancel, bool no);

    QWidget *PanelMsg;
    QLabel *Mensaje;
    QLabel *imgError, *imgWarning, *imgQuestion, *imgInformation;
    TBusyAnimation *Animation;
    QWidget *pnButtons;
    TBitBtnWithColor *FM_OK, *FM_YES, *FM_NO, *FM_CANCEL;
    QProgressBar *pbCountDown;
    QTimer timAutoClose, timProgressBar;

    // The icon chosen by the last layout (0, 16, 32, 48, 64), the system sound
    // played (0: none), and the control that gets the focus when shown (none:
    // the first button).
    int IconType() const { return iconType_; }
    int SoundPlayed() const { return soundPlayed_; }
    QWidget *FocusTarget() const { return focusTarget_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void progressTick();
    void autoClose();
    std::string message_, caption_;
    int flags_ = 0, seconds_ = 0;
    bool autoClose_ = false, beep_ = false, busy_ = false;
    int iconType_ = 0, soundPlayed_ = 0;
    QWidget *focusTarget_ = nullptr;
    int designedLabelHeight_ = 0;
    QScrollArea *scrollMsg_ = nullptr;  // holds the message while it is taller than the screen
};

// The framework's message hook on the touch message box (and the input box on
// the on-screen keyboard).
// A box asked for on another thread is shown on the GUI thread, the asking
// thread waiting for its answer (the GUI thread must be running its events).
class TTouchMessageHook : public framework::MessageHook {
public:
    int showMessage(const framework::MessageRequest &request) override;
    std::optional<std::string> inputBox(const framework::InputRequest &request) override;
    // The GUI thread's.
    void closeMessage(int result) override;

private:
    std::vector<TFCustomMessageBox *> shown_;  // the boxes shown now, the last on top
    static std::optional<std::string> AskText(const framework::InputRequest &request);
};

// Points the framework's message hook at the touch message box for the rest
// of the run (the program calls it once at start).
void InstallTouchMessageHook();

// How the box sounds its icon type (16 error, 32 question, 48 warning, 64
// information), as the platform's message beep gives each its own sound. By
// default the platform's one beep; the program installs sounds of its own.
// An empty function restores the default.
void SetMessageSound(std::function<void(int iconType)> play);
