#pragma once
// The update dialog: one check for one program, shown as timestamped status
// rows; asks, downloads the installer with progress and speed, logs the
// download with the service and hands the installer's path to its caller.
#include "db/DateTime.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TActualizacion;
class TBitBtnWithColor;
class TGPanel;
class TPrograma;
class TdmVEKOClient;
class TVersion;
namespace framework {
class IniFile;
}

class TFActualizar : public QDialog {
    Q_OBJECT
public:
    // settings: the updates ini ("KXupdates.ini"), may be null; installerPath receives the saved installer.
    TFActualizar(QWidget *owner, framework::IniFile *settings, std::string &installerPath, std::string programCode,
                 TVersion *installed);
    ~TFActualizar() override;

    bool PreAprobado = false;  // the caller already asked: download without asking again

    void RunCheck();
    bool QuietCheck();
    void AddStatus(const std::string &text, int image);
    int AskDownload(TActualizacion &update, const std::string &question, const std::string &caption);
    void ReadHostInfo();
    bool UpdateCheckDue(const std::string &programCode) const;
    // The due rule over an updates ini: the start flag, else a last check two
    // or more months (of 30.4375 days) ago; an unreadable date counts as long ago.
    static bool CheckDue(const framework::IniFile &settings, const std::string &programCode, db::DateTime now);

    // Seams for tests and for the program: the question (default: the
    // confirmation dialog), the service client (default: the run's one) and the clock.
    std::function<int(TActualizacion &, const std::string &, const std::string &)> AskHook;
    std::function<TdmVEKOClient *()> ClientFactory;
    std::function<db::DateTime()> Now;

    struct StatusRow {
        std::string time, text;
        int image;
    };
    std::vector<StatusRow> StatusRows() const;  // without the progress row
    bool Busy() const { return busy_; }
    bool CloseRequested() const { return closeRequested_; }
    const std::string &ComputerName() const { return computerName_; }
    const std::string &OSName() const { return osName_; }
    QCheckBox *CheckOnStart() const { return cbCheckOnStart; }
    // The footer's exit button: closes the dialog, as its caption button does.
    TBitBtnWithColor *botonSalir;
    QLabel *SpeedLabel() const { return speedLabel_; }

    // Download display.
    void DownloadWorkBegin(long long expected);
    void DownloadWork(long long count);
    void DownloadWorkEnd();
    // "0,00 " picture and unit, or empty while the first second runs.
    static std::string SpeedText(long long count, long long wholeSeconds);

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // One check's program record: owned while the check runs; when it ends the
    // installed version forgets it and, once the service's program data was
    // read, the last check is written.
    struct BusyGuard;
    struct CheckState {
        explicit CheckState(TFActualizar &dialog);
        ~CheckState();
        TFActualizar &self;
        std::unique_ptr<TPrograma> programa;
        bool reachedProgramData = false;
    };
    void ReadProgramData(TdmVEKOClient &client, CheckState &check);
    TActualizacion *ReadNewestUpdate(TdmVEKOClient &client, CheckState &check);
    static std::string DownloadQuestion(const std::string &programName, const TVersion &offered);
    void scheduleCheck();
    void cbCheckOnStartClick();
    void writeLastCheck();
    void postClose(int result);
    void acCancelarExecute();

    framework::IniFile *settings_;
    std::string &installerPath_;
    std::string programCode_;
    TVersion *installed_;
    db::DateTime downloadStart_;
    TActualizacion *current_ = nullptr;
    bool busy_ = false;
    bool checkScheduled_ = false;
    bool closeRequested_ = false;
    std::string computerName_, osName_;
    QTreeWidget *lvStatus;
    QCheckBox *cbCheckOnStart;
    TGPanel *pnPie;
    QProgressBar *progressBar_ = nullptr;
    QLabel *speedLabel_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    int progressRow_ = -1;
    QNetworkAccessManager *download_;
};

extern TFActualizar *FActualizar;
// A status row in the dialog held by FActualizar; nothing when there is none.
void AddStatus(const std::string &text, int image);
