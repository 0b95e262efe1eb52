/*
 * Runs an online update check inside a dialog and lists its steps as rows. Showing or activating
 * the window queues RunCheck, which probes the service, reads the program's record and its newest
 * update, compares versions, asks, downloads and then requests the close. QuietCheck goes the same
 * way up to the question and stops there. busy_ keeps a second check or a close from cutting in,
 * since the steps pump events. A CheckState holds the record for one check, and its end writes the
 * date that CheckDue later reads.
 */
#include "update/FActualizar.h"

#include "framework/FormatSettings.h"
#include "framework/IniFile.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/TouchBaseForm.h"
#include "touch/VclColor.h"
#include "update/Actualizacion.h"
#include "update/AppVersionInfo.h"
#include "update/FYesNoDialog.h"
#include "update/VekoClient.h"
#include "update/Version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unistd.h>

#include <cmath>
#include <memory>

// The dialog built last: set at the end of the constructor, cleared by that dialog's destructor,
// and the target of the free AddStatus.
TFActualizar *FActualizar = nullptr;

void AddStatus(const std::string &text, int image)
{
    if (FActualizar) FActualizar->AddStatus(text, image);
}

namespace {

QIcon rowIcon(QStyle *style, int image)
{
    switch (image) {
    case 0: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 1: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 4: return style->standardIcon(QStyle::SP_ArrowUp);
    case 5: return style->standardIcon(QStyle::SP_ArrowDown);
    default: return {};
    }
}

}  // namespace

// installerPath is kept as a reference, settings and installed as plain pointers, so the caller's
// objects must outlive the dialog. Both pointers may be null; without an installed version, an
// offered one counts as newer.
TFActualizar::TFActualizar(QWidget *owner, framework::IniFile *settings, std::string &installerPath,
                           std::string programCode, TVersion *installed)
    : QDialog(owner),
      settings_(settings),
      installerPath_(installerPath),
      programCode_(std::move(programCode)),
      installed_(installed),
      download_(new QNetworkAccessManager(this))
{
    // Set before UpdateCheckDue runs further down, which already reads the clock through Now.
    Now = [] { return db::DateTime::now(); };
    ClientFactory = [] { return dmVEKOClient(); };
    setWindowTitle(QStringLiteral("Actualizaciones Tolvar Software"));
    resize(640, 357 + touch::kFooterHeight);

    auto *pnTitulo = new QWidget(this);
    // showEvent finds the band by this object name to colour it, so the two strings must stay
    // equal.
    pnTitulo->setObjectName("pnTitulo");
    pnTitulo->setFixedHeight(59);
    pnTitulo->setAutoFillBackground(true);
    auto *titulo = new QLabel(QStringLiteral("Actualizaciones en línea"), pnTitulo);
    QFont big("Arial Black", 16);
    titulo->setFont(big);
    titulo->setStyleSheet("color: white;");
    auto *icon = new QLabel(pnTitulo);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    auto *titleLayout = new QHBoxLayout(pnTitulo);
    titleLayout->addWidget(icon);
    titleLayout->addWidget(titulo, 1);

    auto *pnMain = new QWidget(this);
    pnMain->setAutoFillBackground(true);
    QPalette white = pnMain->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnMain->setPalette(white);
    lvStatus = new QTreeWidget(pnMain);
    lvStatus->setColumnCount(3);
    lvStatus->setHeaderLabels({QString(), QStringLiteral("Hora"), QStringLiteral("Estado")});
    lvStatus->setRootIsDecorated(false);
    lvStatus->setFrameShape(QFrame::NoFrame);
    lvStatus->setFixedHeight(270);
    lvStatus->header()->setSectionsClickable(false);
    lvStatus->setColumnWidth(0, 24);
    lvStatus->setColumnWidth(1, 80);
    lvStatus->setColumnWidth(2, 524);
    cbCheckOnStart = new QCheckBox(QStringLiteral("Comprobar la próxima vez que se inicie la aplicación"), pnMain);
    auto *mainLayout = new QVBoxLayout(pnMain);
    mainLayout->addWidget(lvStatus);
    mainLayout->addWidget(cbCheckOnStart);

    // The touch dialogs' footer and exit button: the dialog closes by touch
    // also where no window manager draws its close box (as the caption
    // button, not while a check runs).
    pnPie = new TGPanel(this);
    pnPie->setObjectName("pnPie");
    pnPie->SetAllColors(touch::ThemeColor());
    pnPie->setFixedHeight(touch::kFooterHeight);
    botonSalir = touch::MakeExitButton(pnPie);
    botonSalir->setFixedSize(touch::kExitButtonSize, touch::kExitButtonSize);
    connect(botonSalir, &QPushButton::clicked, this, [this] { close(); });
    auto *pieLayout = new QHBoxLayout(pnPie);
    pieLayout->setContentsMargins(7, 4, 7, 4);
    pieLayout->addStretch(1);
    pieLayout->addWidget(botonSalir);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTitulo);
    layout->addWidget(pnMain, 1);
    layout->addWidget(pnPie);

    // A due check ticks the box, which writes the flag at once.
    const bool due = UpdateCheckDue(programCode_);
    // Connected before setChecked so that a due check reaches the handler. The box starts
    // unticked, so a check that is not due emits no toggled signal and leaves the settings alone.
    connect(cbCheckOnStart, &QCheckBox::toggled, this, [this] { cbCheckOnStartClick(); });
    cbCheckOnStart->setChecked(due);
    ReadHostInfo();
    FActualizar = this;
}

TFActualizar::~TFActualizar()
{
    if (FActualizar == this) FActualizar = nullptr;
}

void TFActualizar::ReadHostInfo()
{
    // The zeroed buffer and a length of one less than its size keep the name terminated. A failed
    // call gives an empty name.
    char host[80] = {};
    computerName_ = ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
    if (!GetOSDisplayName(osName_)) osName_ = "Unknown OS";
}

bool TFActualizar::UpdateCheckDue(const std::string &programCode) const
{
    return settings_ && CheckDue(*settings_, programCode, Now());
}

// A set start flag decides without a look at the date. Otherwise the days since Lastcheck are
// divided by 30.4375 and rounded down: 60 days give 1.97, so 1 and not due; 61 days give 2.004, so
// 2 and due. Settings that throw count as not due.
bool TFActualizar::CheckDue(const framework::IniFile &settings, const std::string &programCode, db::DateTime now)
{
    try {
        if (settings.readBool("General", programCode, true)) return true;
        db::DateTime last(0.0);
        // An unreadable date counts as long ago.
        TryStrToDateTime(settings.readString(programCode, "Lastcheck"), last);
        return std::floor((now - last) / 30.4375) >= 2;
    } catch (const std::exception &) {
        return false;
    }
}

void TFActualizar::cbCheckOnStartClick()
{
    if (!settings_) return;
    const bool check = cbCheckOnStart->isChecked();
    try {
        settings_->update([&](framework::IniFile &ini) { ini.writeBool("General", programCode_, check); });
    } catch (const std::exception &) {
        // The flag stays in memory; the check itself does not depend on it.
        settings_->writeBool("General", programCode_, check);
    }
}

// Called from the CheckState destructor, where an escaping exception would end the program, so a
// failed update falls back to the copy in memory. CheckDue parses this text later.
void TFActualizar::writeLastCheck()
{
    if (!settings_) return;
    const std::string now = DateTimeToStr(Now());
    try {
        settings_->update([&](framework::IniFile &ini) { ini.writeString(programCode_, "Lastcheck", now); });
    } catch (const std::exception &) {
        settings_->writeString(programCode_, "Lastcheck", now);
    }
}

// A negative image marks a continuation row with neither icon nor time. Image 5 announces a
// download and adds a second row with speed label, bar and cancel button, which the DownloadWork
// methods then use.
void TFActualizar::AddStatus(const std::string &text, int image)
{
    auto *row = new QTreeWidgetItem(lvStatus);
    if (image >= 0) {
        row->setIcon(0, rowIcon(style(), image));
        row->setText(1, QString::fromStdString(Now().format("hh:nn:ss")));
    }
    // An int here, but a string in the progress row; StatusRows tells the two apart by that type.
    row->setData(0, Qt::UserRole, image);
    row->setText(2, QString::fromStdString(text));
    lvStatus->scrollToItem(row);
    if (image == 5) {
        auto *progress = new QTreeWidgetItem(lvStatus);
        progress->setData(0, Qt::UserRole, QStringLiteral("progress"));
        progressRow_ = lvStatus->indexOfTopLevelItem(progress);
        auto *holder = new QWidget;
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        speedLabel_ = new QLabel(holder);
        speedLabel_->setFixedWidth(90);
        speedLabel_->hide();
        progressBar_ = new QProgressBar(holder);
        cancelButton_ = new QPushButton(QStringLiteral("Cancelar"), holder);
        cancelButton_->setToolTip(QStringLiteral("Cancela la descarga en curso ..."));
        connect(cancelButton_, &QPushButton::clicked, this, [this] { acCancelarExecute(); });
        h->addWidget(speedLabel_);
        h->addWidget(progressBar_, 1);
        h->addWidget(cancelButton_);
        lvStatus->setItemWidget(progress, 2, holder);
        lvStatus->scrollToItem(progress);
    }
    // Paints the row now, since the check keeps the thread. It also lets clicks, closes and
    // activations in, which busy_ has to hold off.
    QCoreApplication::processEvents();
}

std::vector<TFActualizar::StatusRow> TFActualizar::StatusRows() const
{
    std::vector<StatusRow> rows;
    for (int i = 0; i < lvStatus->topLevelItemCount(); ++i) {
        const auto *item = lvStatus->topLevelItem(i);
        const QVariant image = item->data(0, Qt::UserRole);
        if (image.typeId() == QMetaType::QString) continue;  // the progress row
        rows.push_back({item->text(1).toStdString(), item->text(2).toStdString(), image.toInt()});
    }
    return rows;
}

// Returns 6 for yes; RunCheck and QuietCheck treat other values as no. AskHook, when set, replaces
// the dialog.
int TFActualizar::AskDownload(TActualizacion &update, const std::string &question, const std::string &caption)
{
    if (AskHook) return AskHook(update, question, caption);
    auto dialog = std::make_unique<TFYesNoDialog>(this);
    FYesNoDialog = dialog.get();
    return dialog->Execute(update, question, caption);
}

// The rate is in whole bytes per second: 10240 bytes in 4 s give 2560, shown as 2.50 KB/s. A rate
// of exactly 1048576 still counts as KB/s. Returning early below one second also avoids a division
// by zero.
std::string TFActualizar::SpeedText(long long count, long long wholeSeconds)
{
    if (wholeSeconds < 1) return {};
    const long long rate = count / wholeSeconds;
    if (rate < 1024) return FormatFloat("0.00 ", static_cast<double>(rate)) + " bytes/s";
    if (rate <= 1048576) return FormatFloat("0.00 ", rate / 1024.0) + " KB/s";
    return FormatFloat("0.00 ", rate / 1048576.0) + " MB/s";
}

void TFActualizar::DownloadWorkBegin(long long expected)
{
    if (progressBar_) {
        progressBar_->setValue(0);
        // QProgressBar counts in int, so sizes above 2147483647 are capped. An unknown size (0 or
        // less) sets the maximum to 0, which Qt shows as a busy bar without a percentage.
        progressBar_->setMaximum(expected > 0 ? static_cast<int>(std::min<long long>(expected, INT32_MAX)) : 0);
    }
    downloadStart_ = Now();
    QCoreApplication::processEvents();
}

void TFActualizar::DownloadWork(long long count)
{
    if (cancelButton_) cancelButton_->setEnabled(current_ && current_->Descargando());
    if (progressBar_) progressBar_->setValue(static_cast<int>(std::min<long long>(count, INT32_MAX)));
    const long long seconds = downloadStart_.secondsTo(Now());
    if (seconds >= 1 && speedLabel_) {
        speedLabel_->setText(QString::fromStdString(SpeedText(count, seconds)));
        speedLabel_->show();
    }
    QCoreApplication::processEvents();
}

void TFActualizar::DownloadWorkEnd()
{
    if (speedLabel_) speedLabel_->hide();
    if (progressBar_) progressBar_->setValue(0);
    // takeTopLevelItem hands the row over to the caller, so it is deleted here. Bar, label and
    // button go with it, hence the cleared pointers below.
    if (progressRow_ >= 0 && progressRow_ < lvStatus->topLevelItemCount()) delete lvStatus->takeTopLevelItem(progressRow_);
    progressRow_ = -1;
    progressBar_ = nullptr;
    speedLabel_ = nullptr;
    cancelButton_ = nullptr;
}

// current_ is null outside a check and until an update has been read; a click then does nothing.
void TFActualizar::acCancelarExecute()
{
    if (current_) current_->CancelarDescarga();
}

// Closes from the event loop, so that RunCheck has returned and its CheckState and BusyGuard are
// gone when done() runs. closeRequested_ stops an already queued check from starting in between.
void TFActualizar::postClose(int result)
{
    setResult(result);
    closeRequested_ = true;
    QTimer::singleShot(0, this, [this, result] {
        if (isVisible()) done(result);
    });
}

// Busy from the first step: the probe and the handshake wait in event loops,
// where an activation must not start a second check nor a close end this one.
struct TFActualizar::BusyGuard {
    explicit BusyGuard(bool &b) : busy(b) { busy = true; }
    ~BusyGuard() { busy = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
    bool &busy;
};

// Exceptions from the service or the download become an error row and leave the dialog open. It
// closes by itself with Accepted after a saved download and with Rejected after a no.
void TFActualizar::RunCheck()
{
    if (busy_) return;
    // Declared before CheckState and so destroyed after it: busy_ still holds while the last check
    // is written.
    BusyGuard guard(busy_);
    lvStatus->clear();
    progressRow_ = -1;

    AddStatus("Comprobando conexión a Internet ...", 0);
    TdmVEKOClient *client = ClientFactory();
    // This return comes before CheckState exists, so an unreachable service leaves Lastcheck as it
    // was.
    if (!client->IsAlive()) {
        AddStatus("¡No se puede conectar con el servicio de actualizaciones V.E.K.O.!", 1);
        return;
    }
    AddStatus("Conectando con el servicio web V.E.K.O. Cloud ...", 0);
    CheckState check(*this);
    try {
        client->Connect();
        ReadProgramData(*client, check);
        AddStatus("Buscando actualizaciones disponibles para " + check.programa->Nombre + " ...", 0);
        TActualizacion *found = ReadNewestUpdate(*client, check);
        if (!found) {
            AddStatus("No hay actualizaciones disponibles", 0);
        } else {
            TActualizacion &upd = *found;
            upd.OnStatus = [this](const std::string &t, int i) { AddStatus(t, i); };
            bool begun = false;
            // The first progress call brings the total, so it also sets up the bar and the start
            // time; begun makes that happen once.
            upd.OnProgress = [this, &begun](long long received, long long total) {
                if (!begun) {
                    begun = true;
                    DownloadWorkBegin(total);
                }
                DownloadWork(received);
            };
            const TVersion offered(upd.Major, upd.Minor, upd.Release, upd.Build);
            if (!installed_ || offered > *installed_) {
                AddStatus("Última versión disponible:", 4);
                AddStatus(check.programa->Nombre + " " + offered._AsString(), -1);
                const std::string question = DownloadQuestion(check.programa->Nombre, offered);
                if (PreAprobado || AskDownload(upd, question, windowTitle().toStdString()) == 6) {
                    AddStatus("Descargando actualización: " + upd.UrlInstalacion, 5);
                    const bool saved = upd.Descargar(installerPath_);
                    DownloadWorkEnd();
                    if (saved) {
                        client->Proxy()->InsertLOG(computerName_, osName_, "sendUpdate::" + upd.UrlInstalacion, 0);
                        postClose(QDialog::Accepted);
                    }
                } else {
                    postClose(QDialog::Rejected);
                }
            } else {
                AddStatus("La aplicación está al día:", 0);
                AddStatus("No hay actualizaciones más recientes", -1);
            }
        }
    } catch (const std::exception &e) {
        AddStatus(e.what(), 1);
    }
}

// Unlike RunCheck, nothing is caught here: service errors reach the caller, with guard and
// CheckState undone on the way. True means the user agreed; no download is started.
bool TFActualizar::QuietCheck()
{
    if (busy_) return false;
    BusyGuard guard(busy_);
    TdmVEKOClient *client = ClientFactory();
    if (!client->IsAlive()) return false;
    AddStatus("Conectando con el servicio web V.E.K.O. Cloud ...", 0);
    CheckState check(*this);
    client->Connect();
    ReadProgramData(*client, check);
    TActualizacion *upd = ReadNewestUpdate(*client, check);
    if (!upd) return false;
    const TVersion offered(upd->Major, upd->Minor, upd->Release, upd->Build);
    if (installed_ && !(offered > *installed_)) return false;
    return AskDownload(*upd, DownloadQuestion(check.programa->Nombre, offered), windowTitle().toStdString()) == 6;
}

// Ties the installed version to this check's record, which the destructor has to undo. The
// callback captures the dialog itself, not this object.
TFActualizar::CheckState::CheckState(TFActualizar &dialog) : self(dialog), programa(std::make_unique<TPrograma>())
{
    programa->Label = self.programCode_;
    programa->OnStatus = [&d = self](const std::string &t, int i) { d.AddStatus(t, i); };
    if (self.installed_) self.installed_->Programa = programa.get();
}

// current_ points into the record, so it is cleared before the record is freed. The date is
// written also when a step after reading the program data threw.
TFActualizar::CheckState::~CheckState()
{
    self.current_ = nullptr;
    programa.reset();
    if (self.installed_) self.installed_->Programa = nullptr;
    if (reachedProgramData) self.writeLastCheck();
}

// An empty reply leaves the record as CheckState made it and still counts as read. An exception
// skips the flag, so Lastcheck stays unchanged.
void TFActualizar::ReadProgramData(TdmVEKOClient &client, CheckState &check)
{
    const auto datos = SplitCommaText(client.Proxy()->GetDatosAPP(programCode_));
    if (!datos.empty()) check.programa->FromStrings(datos);
    // Only a reply that was read counts as a finished check (Lastcheck).
    check.reachedProgramData = true;
}

// Null when the service lists no update. The result belongs to check.programa and is valid until
// the CheckState ends; moving the unique_ptr into the list does not move the object, so ref stays
// good.
TActualizacion *TFActualizar::ReadNewestUpdate(TdmVEKOClient &client, CheckState &check)
{
    const auto lines = SplitCommaText(client.Proxy()->GetActualizaciones(programCode_));
    if (lines.empty()) return nullptr;
    auto upd = std::make_unique<TActualizacion>();
    upd->Programa = check.programa.get();
    TActualizacion &ref = *upd;
    check.programa->Actualizaciones.push_back(std::move(upd));  // owned by the record, also if reading fails
    ref.FromStrings(lines);
    ref.Cliente = download_;
    current_ = &ref;
    return &ref;
}

std::string TFActualizar::DownloadQuestion(const std::string &programName, const TVersion &offered)
{
    return "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
           "Última versión disponible: " +
           programName + " " + offered._AsString() + "\n\n¿Desea descargar la actualización?";
}

// Showing a window usually brings an activation too; checkScheduled_ folds both into one check.
// The state is tested again when the timer fires, as the dialog may be hidden or busy by then.
void TFActualizar::scheduleCheck()
{
    if (busy_ || checkScheduled_) return;
    checkScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        checkScheduled_ = false;
        if (!busy_ && isVisible() && !closeRequested_) RunCheck();
    });
}

void TFActualizar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (auto *band = findChild<QWidget *>("pnTitulo")) {
        QPalette p = band->palette();
        p.setColor(QPalette::Window, touch::VclColor(GetAppColor()));
        band->setPalette(p);
    }
    scheduleCheck();
}

// Coming back to the window after a finished check starts a new one, which clears the list.
void TFActualizar::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) scheduleCheck();
}

void TFActualizar::closeEvent(QCloseEvent *e)
{
    if (busy_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFActualizar::keyPressEvent(QKeyEvent *e)
{
    // QDialog turns Escape into reject(), so the key is dropped here in addition to the closeEvent
    // test.
    if (e->key() == Qt::Key_Escape && busy_) return;  // no closing while a check runs
    QDialog::keyPressEvent(e);
}
