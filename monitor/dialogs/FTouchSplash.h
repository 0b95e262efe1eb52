#pragma once
// The splash: the program's picture with its version, build, legal notice,
// support telephone and a link to the support page. At start-up it is shown
// without waiting and carries the start-up status (label and two progress
// bars that the data module drives); later the main window shows it modally
// as the about box, with "&Actualizar" and a close button. It also holds what
// the update check needs: the product code, the per-user updates file and two
// version readers.
#include "update/Version.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QToolButton;
class QWidget;
class TAppVersionInfo;
class TBitBtnWithColor;
struct UpdateTriggerContext;
namespace framework {
class IniFile;
}

class TFTouchSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 352;
    static constexpr int kAboutExtra = 65;
    static constexpr int kWidth = 502;

    explicit TFTouchSplash(QWidget *owner = nullptr);
    ~TFTouchSplash() override;

    bool AcercaDe = false;
    std::string CodigoPrograma = "ZELT";
    std::string SupportAddress;  // the version information's "WWW"
    std::unique_ptr<framework::IniFile> FicheroActualizaciones;  // none when it could not be opened
    std::unique_ptr<TAppVersionInfo> VersionInfo;         // the running program
    std::unique_ptr<TAppVersionInfo> VersionInfoMainApp;  // a companion program (update check)
    TVersion DBVersion;  // the database version the program was built for ("DBVersion")

    QWidget *pnImagen;
    QLabel *imgSplash;
    QLabel *lbProductVersion, *lbBuildVersion, *LabelLegalCopyright, *LabelTelefono, *LabelWWW;
    QLabel *lbEstadoApertura;
    QProgressBar *pbEstadoApertura, *pbEstadoAccion;
    QWidget *pnBotones;
    QAction *acActualizar;
    QToolButton *btnActualizar;  // "&Actualizar": the picture above the caption
    TBitBtnWithColor *btnCerrar;

    // Reads the version texts of VersionInfo into the caption and the labels
    // (construction does it for the running program; tests point the reader
    // at another file and call it again).
    void LoadVersionTexts();

    // The update operations behind "&Actualizar" (on the data module's
    // updates file when there is one, else on FicheroActualizaciones).
    UpdateTriggerContext UpdateContext();
    bool UpdateCheckDue();
    void CheckUpdates(bool silent);
    void acActualizarExecute();
    // Adjusts the update context before each use (tests point the dialog at their service).
    std::function<void(UpdateTriggerContext &)> PrepareUpdate;

    // Opens the support address; the default asks the desktop to open it.
    std::function<bool(const std::string &url)> OpenUrl;

    // With the switch "sm" and two or more screens: the window's corner goes
    // to that of the second screen (no fallback, size kept).
    void MoveToSecondMonitor();
    static std::optional<QPoint> SecondScreenOrigin(const std::vector<QRect> &screens);

    // The program's picture, 500 x 350.
    static QImage SplashPicture();

protected:
    void FormShow();
    void FormClose();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void done(int result) override;

private:
    void LabelWWWMouseDown();
    void LabelWWWMouseUp(const QPoint &pos);
    void OpenUpdatesFile();
    bool updating_ = false;  // "&Actualizar" under way
};

// The one splash, from start-up to the end of the program.
extern TFTouchSplash *FTouchSplash;
