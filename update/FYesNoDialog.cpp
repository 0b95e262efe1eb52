/*
 * Asks whether to download an update and shows the release notes below the question. Execute fills
 * the window through Prepare, runs it modally and returns result_: 6 for the update button, 7 for
 * cancel or Escape, 0 when the window is closed another way. Addresses are opened in the system's
 * browser only after IsWebAddress accepts them.
 */
#include "update/FYesNoDialog.h"

#include "touch/VclColor.h"
#include "update/Actualizacion.h"
#include "update/UpdateNetwork.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Set by the code that opens the dialog, not by the constructor; the destructor clears it if it
// still points to that dialog.
TFYesNoDialog *FYesNoDialog = nullptr;

std::uint32_t GetAppColor() { return touch::kThemeColor; }

TFYesNoDialog::TFYesNoDialog(QWidget *owner) : QDialog(owner)
{
    resize(1018, 671);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *pnMain = new QWidget(this);
    pnMain->setFixedHeight(128);
    lbMensaje = new QLabel(pnMain);
    QFont bold("Arial", 11);
    bold.setBold(true);
    lbMensaje->setFont(bold);
    lbMensaje->setWordWrap(true);
    lbNovedades = new QLabel(QStringLiteral("Novedades de la versión:"), pnMain);
    lbURLDocumento = new QLabel(pnMain);
    lbURLDocumento->setFixedWidth(725);
    lbURLDocumento->setStyleSheet("color: blue; text-decoration: underline;");
    lbURLDocumento->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches it for mouse releases.
    lbURLDocumento->installEventFilter(this);
    auto *icon = new QLabel(pnMain);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    auto *mainLayout = new QHBoxLayout(pnMain);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lbMensaje);
    texts->addWidget(lbNovedades);
    texts->addWidget(lbURLDocumento);
    mainLayout->addLayout(texts, 1);
    mainLayout->addWidget(icon, 0, Qt::AlignTop);

    WebBrowser1 = new QTextBrowser(this);
    // Keeps the text browser from following links itself; the handler below passes on web
    // addresses and ignores the rest.
    WebBrowser1->setOpenLinks(false);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (IsWebAddress(url.toString())) QDesktopServices::openUrl(url);
    });

    auto *pnBottom = new QWidget(this);
    pnBottom->setFixedHeight(41);
    pnBottom->setAutoFillBackground(true);
    QPalette band = pnBottom->palette();
    band.setColor(QPalette::Window, touch::VclColor(GetAppColor()));
    pnBottom->setPalette(band);
    cancelBtn_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), pnBottom);
    okBtn_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("&Actualizar"), pnBottom);
    // Enter presses Actualizar; with autoDefault off, Cancelar does not take over that role when
    // it gets the focus.
    okBtn_->setDefault(true);
    okBtn_->setAutoDefault(true);
    cancelBtn_->setAutoDefault(false);
    auto *bottom = new QHBoxLayout(pnBottom);
    bottom->addWidget(cancelBtn_);
    bottom->addStretch(1);
    bottom->addWidget(okBtn_);
    connect(okBtn_, &QPushButton::clicked, this, &TFYesNoDialog::OKBtnClick);
    connect(cancelBtn_, &QPushButton::clicked, this, &TFYesNoDialog::CancelBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnMain);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(pnBottom);
}

TFYesNoDialog::~TFYesNoDialog()
{
    if (FYesNoDialog == this) FYesNoDialog = nullptr;
}

// Surrounding blanks are cut off before the strict parse. A file address fails on the scheme, and
// one without a host on the last test.
bool TFYesNoDialog::IsWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Runs before the window is shown, so fetching the notes delays the question; the 5000 ms timeout
// limits that wait. Without a notes address both labels are hidden.
void TFYesNoDialog::Prepare(TActualizacion &update, const std::string &question, const std::string &caption)
{
    setWindowTitle(QString::fromStdString(caption));
    lbMensaje->setText(QString::fromStdString(question));
    const QString notes = QString::fromStdString(update.UrlInstruccionesInstalacion);
    const bool hasNotes = !notes.isEmpty();
    lbURLDocumento->setVisible(hasNotes);
    lbNovedades->setVisible(hasNotes);
    WebBrowser1->clear();
    if (hasNotes) {
        lbURLDocumento->setText(notes);
        // The notes page is shown as fetched; a page that cannot be fetched leaves the area empty.
        if (IsWebAddress(notes)) {
            if (!net_) net_ = new QNetworkAccessManager(this);
            update::HttpOptions options;
            options.timeoutMs = 5000;
            const auto page = update::httpGet(*net_, QUrl(notes), options);
            if (page.ok) WebBrowser1->setHtml(QString::fromUtf8(page.body));
        }
        WebBrowser1->setVisible(true);
    }
    // Clears an earlier answer, so that closing the window without a button returns 0.
    result_ = 0;
}

int TFYesNoDialog::Execute(TActualizacion &update, const std::string &question, const std::string &caption)
{
    Prepare(update, question, caption);
    exec();
    return result_;
}

// RunCheck and QuietCheck compare with 6. The code is set before accept(), which ends exec() and
// lets Execute return it.
void TFYesNoDialog::OKBtnClick()
{
    result_ = 6;
    accept();
}

void TFYesNoDialog::CancelBtnClick()
{
    result_ = 7;
    reject();
}

void TFYesNoDialog::lbURLDocumentoClick()
{
    const QString address = lbURLDocumento->text();
    if (!IsWebAddress(address)) return;
    // Override cursors form a stack, so each set needs its restore; the early return above comes
    // before the set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(address.trimmed()));
    QApplication::restoreOverrideCursor();
}

// Handled here so that Escape returns 7 like the button; QDialog's own handling would reject with
// result_ still 0.
void TFYesNoDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Returning true consumes the release, so the label does not get it; other events pass on to
// QDialog.
bool TFYesNoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbURLDocumento && event->type() == QEvent::MouseButtonRelease) {
        lbURLDocumentoClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
