#pragma once
// Asks whether to download a newer version, with its release notes.
#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTextBrowser;
class QNetworkAccessManager;
class TActualizacion;

// The product colour of the update dialogs (VCL value $00BBGGRR).
std::uint32_t GetAppColor();

class TFYesNoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFYesNoDialog(QWidget *owner = nullptr);
    ~TFYesNoDialog() override;

    // 6: download, 7: cancel, 0: closed otherwise.
    int Execute(TActualizacion &update, const std::string &question, const std::string &caption);
    // Prepares the dialog as Execute does, without running it (tests look at it).
    void Prepare(TActualizacion &update, const std::string &question, const std::string &caption);

    int Resultado() const { return result_; }
    QLabel *Mensaje() const { return lbMensaje; }
    QLabel *URLDocumento() const { return lbURLDocumento; }
    QLabel *Novedades() const { return lbNovedades; }
    QTextBrowser *Browser() const { return WebBrowser1; }
    QPushButton *OKBtn() const { return okBtn_; }
    QPushButton *CancelBtn() const { return cancelBtn_; }

    void OKBtnClick();
    void CancelBtnClick();
    // Opens the notes address in the desktop's browser: http and https only.
    void lbURLDocumentoClick();
    static bool IsWebAddress(const QString &address);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int result_ = 0;
    QLabel *lbMensaje, *lbNovedades, *lbURLDocumento;
    QTextBrowser *WebBrowser1;
    QPushButton *okBtn_, *cancelBtn_;
    QNetworkAccessManager *net_ = nullptr;
};

extern TFYesNoDialog *FYesNoDialog;
