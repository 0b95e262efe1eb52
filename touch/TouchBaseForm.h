#pragma once
// The base of every touch dialog: a frameless window with a draggable title
// bar, a white working area (pnMain) where derived dialogs put their controls,
// and a footer with the on-screen keyboard toggle and the exit button, in the
// program's theme colour. Each dialog keeps its window state under its name in
// the layout file "ZELT_settings.xml"; the footer's context menu forgets it.
//
// Modal results: the exit button ends the dialog with 2 (cancel), as does
// closing the window; Esc does not close a touch dialog.
#include "touch/AppXMLFileStorage.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TBitBtnWithColor;
class TGPanel;

// The touch dialogs' exit button (their footer's botonSalir): 40 by 40, dark
// red, the exit picture, taking no focus. A window of the program that is no
// touch dialog puts one at the right of a footer of its own in the theme
// colour, so that it too closes by touch where no window manager draws a
// close box. Clicking it is the caller's to connect.
namespace touch {
TBitBtnWithColor *MakeExitButton(QWidget *footer);
constexpr int kExitButtonSize = 40;
constexpr int kFooterHeight = 48;
}  // namespace touch

class TFTouchBaseForm : public QDialog {
    Q_OBJECT
public:
    // formName: the dialog's component name ("FTouchLogin", "FAddIncidencia", …),
    // its key in the layout file. clientSize: the designed size of the window,
    // the border included.
    explicit TFTouchBaseForm(QWidget *owner = nullptr, const QString &formName = QStringLiteral("FTouchBaseForm"),
                             QSize clientSize = QSize(498, 253));
    ~TFTouchBaseForm() override;

    TGPanel *pnTitulo;
    QLabel *lbTitulo;
    TGPanel *pnMain;
    TGPanel *pnPie;
    QToolButton *spTouchKB;
    TBitBtnWithColor *botonSalir;
    QMenu *pmFormStorage;
    QAction *acEraseFSSections;

    // A double click on the title maximises and restores (the touch login only).
    bool AllowMaximize = false;

    // Title bar text (lbTitulo); the window caption is set separately.
    void SetTitle(const QString &title);
    QString Title() const;

    // Colours the frame and adjusts the direct children of pnMain. Called at
    // the end of the base's construction; a derived dialog calls it again once
    // its own controls exist, before colouring anything of its own.
    virtual void ApplyColourScheme();

    // The dialog's layout version: a stored state of an older version is ignored.
    virtual int FormVersion() const { return 0; }

    // Frame around the three panels (the form's border width) and its colour.
    void SetBorderWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetFormColor(const QColor &color);

    // The form no larger than `area` (a screen's available part) and centred
    // there: its designed size on a screen large enough, the screen's width
    // or height where the screen is smaller, so that no control is cut off.
    void FitToScreen(const QRect &area);
    // The available part of the screen the form stands on.
    QRect ScreenArea() const;
    QSize DesignedSize() const { return designed_; }

    // Whether the window state is still stored (false after "Restaurar configuración de ventana").
    bool FormStorageActive() const { return storageActive_; }
    bool TouchKeyboardEnabled() const;
    TAppXMLFileStorage &Storage() { return *storage_; }

    // Show command as stored: 1 normal, 2 minimised, 3 maximised.
    static Qt::WindowStates ShowCmdToState(int showCmd);
    static int StateToShowCmd(Qt::WindowStates state);

    void done(int result) override;
    void reject() override;  // the close box: result 2

public slots:
    virtual void botonSalirClick();
    void spTouchKBClick();
    void acEraseFSSectionsExecute();
    void acEraseFSSectionsUpdate();

protected:
    // Runs when the dialog closes, before its state is stored (the dialogs' FormClose).
    virtual void FormClose() {}
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void layoutPanels();

private:
    void restoreFormState();
    void storeFormState();
    std::unique_ptr<TAppXMLFileStorage> storage_;
    bool storageActive_ = true;
    bool shownOnce_ = false;
    bool closing_ = false;
    bool shownModeless_ = false;
    int borderWidth_ = 1;
    QSize designed_;
    QPoint dragOffset_;
    bool dragging_ = false;
};
