/*
 * Paints and runs one window in two guises: a bare picture with version texts, or, when AcercaDe
 * is set before showing, a taller box with an update and a close button. Construction builds the
 * widgets, then fills the version labels, then opens the per-user updates file. Each show sets the
 * height, hides the status widgets and places the window; each close clears AcercaDe, so the
 * taller form has to be asked for again. The update calls gather the settings file, program code,
 * version reader and permission in one context and hand it to the free functions of the same
 * names.
 */
#include "monitor/dialogs/FTouchSplash.h"

#include "framework/IniFile.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "framework/VistaPaths.h"
#include "monitor/startup/MonitorData.h"
#include "monitor/widgets/WidgetStyle.h"
#include "touch/BitBtnWithColor.h"
#include "touch/ElidedLabel.h"
#include "touch/TouchImages.h"
#include "touch/VclColor.h"
#include "update/AppVersionInfo.h"
#include "update/UpdateTriggers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QToolButton>
#include <QScreen>
#include <QUrl>

#include <cstdio>
#include <filesystem>

TFTouchSplash *FTouchSplash = nullptr;

using widgetstyle::Fill;
using widgetstyle::PixelFont;
using widgetstyle::SetTextColour;

namespace {

// The texts from the version information may be longer than their place.
QLabel *TransparentLabel(QWidget *parent, const QFont &font, const QColor &colour, Qt::Alignment align)
{
    auto *l = new TElidedLabel(parent);
    l->setFont(font);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// The update button's picture: a circular arrow around a downward arrow.
QImage UpdateGlyph(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = touch::ThemeColor();
    const double m = size * 0.12;
    const QRectF r(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(green, size * 0.09, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
    // runs from 60 to 360 degrees and leaves the upper right open. The arrow head goes at the 60
    // degree end, half a radius right of the centre (cosine 0.5).
    p.drawArc(r, 60 * 16, 300 * 16);
    // Head of the circular arrow.
    const QPointF tip(r.center().x() + r.width() / 2 * 0.5, r.top() + r.height() * 0.07);
    QPainterPath head;
    head.moveTo(tip + QPointF(size * 0.16, -size * 0.02));
    head.lineTo(tip + QPointF(-size * 0.02, -size * 0.12));
    head.lineTo(tip + QPointF(0.0, size * 0.12));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(head);
    // Download arrow in the middle.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), size * 0.08, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    p.drawLine(c + QPointF(0, -size * 0.18), c + QPointF(0, size * 0.14));
    p.drawLine(c + QPointF(-size * 0.11, size * 0.04), c + QPointF(0, size * 0.15));
    p.drawLine(c + QPointF(size * 0.11, size * 0.04), c + QPointF(0, size * 0.15));
    return img;
}

}  // namespace

// Everything is laid out in fixed coordinates on a 500 x 350 image, later strokes over earlier
// ones. The image starts with undefined content, so the first fill has to cover all of it.
QImage TFTouchSplash::SplashPicture()
{
    QImage img(500, 350, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor green = touch::ThemeColor();

    QLinearGradient back(0, 0, 0, 350);
    back.setColorAt(0, Qt::white);
    back.setColorAt(1, QColor(236, 242, 239));
    p.fillRect(img.rect(), back);
    // A band in the theme colour along the top.
    QLinearGradient band(0, 0, 500, 0);
    band.setColorAt(0, green.darker(130));
    band.setColorAt(1, green.lighter(120));
    p.fillRect(QRect(0, 0, 500, 70), band);
    p.setPen(Qt::white);
    p.setFont(PixelFont("DejaVu Sans", 15, true));
    p.drawText(QRect(24, 0, 460, 70), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("KORVANE"));
    p.setFont(PixelFont("DejaVu Sans", 13));
    p.drawText(QRect(24, 0, 452, 70), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Monitor de cocina"));

    // A kitchen screen with three order tickets.
    const QRectF screen(300, 100, 172, 118);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(screen, 6, 6);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(375, 218, 22, 18));
    p.drawRoundedRect(QRectF(350, 236, 72, 7), 3, 3);
    const QColor heads[] = {green, QColor(0xE0, 0x8A, 0x1E), QColor(0xC0, 0x39, 0x2B)};
    for (int i = 0; i < 3; ++i) {
        // Three cards of 46 at steps of 53 start at x 310, 363 and 416, so the last ends at 462,
        // ten short of the screen's right edge at 472.
        const QRectF card(screen.left() + 10 + i * 53, screen.top() + 10, 46, 96);
        p.setPen(QPen(QColor(190, 190, 190), 1));
        p.setBrush(Qt::white);
        p.drawRect(card);
        p.setPen(Qt::NoPen);
        p.setBrush(heads[i]);
        p.drawRect(QRectF(card.left(), card.top(), card.width(), 16));
        p.setBrush(QColor(170, 170, 170));
        for (int j = 0; j < 4 - i % 2; ++j)
            p.drawRect(QRectF(card.left() + 5, card.top() + 24 + j * 16, card.width() - 12 - (j % 2) * 10, 6));
    }

    p.setPen(green);
    p.setFont(PixelFont("DejaVu Sans", 58, true));
    p.drawText(QRect(24, 96, 280, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zeltora"));
    p.setPen(QColor(90, 90, 90));
    p.setFont(PixelFont("DejaVu Sans", 14));
    p.drawText(QRect(28, 172, 270, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Comandas en cocina"));
    p.setPen(QPen(QColor(210, 210, 210), 1));
    p.drawLine(QPointF(16, 300), QPointF(484, 300));
    return img;
}

// Children are placed by hand in a window of fixed size, so a change of kWidth or kPictureHeight
// means going through the rectangles below as well. The labels must exist before LoadVersionTexts
// writes to them.
TFTouchSplash::TFTouchSplash(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      VersionInfo(std::make_unique<TAppVersionInfo>()),
      VersionInfoMainApp(std::make_unique<TAppVersionInfo>())
{
    setObjectName("FTouchSplash");
    setFont(PixelFont("MS Sans Serif", 11));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    pnImagen = new QWidget(this);
    pnImagen->setObjectName("pnImagen");
    pnImagen->setGeometry(0, 0, kWidth, kPictureHeight);
    imgSplash = new QLabel(pnImagen);
    imgSplash->setScaledContents(true);
    imgSplash->setPixmap(QPixmap::fromImage(SplashPicture()));
    imgSplash->setGeometry(1, 1, 500, 350);

    QFont productFont = PixelFont("DejaVu Sans", 15, true, true);
    productFont.setFamilies({QStringLiteral("FrnkGothITC HvIt BT"), QStringLiteral("DejaVu Sans")});
    lbProductVersion = TransparentLabel(pnImagen, productFont, touch::VclColor(6266376), Qt::AlignLeft);
    lbProductVersion->setObjectName("lbProductVersion");
    lbProductVersion->setGeometry(29, 196, 160, 20);
    lbBuildVersion = TransparentLabel(pnImagen, PixelFont("Arial", 9), touch::VclColor(6776679), Qt::AlignLeft);
    lbBuildVersion->setObjectName("lbBuildVersion");
    lbBuildVersion->setGeometry(30, 216, 160, 12);
    LabelLegalCopyright = TransparentLabel(pnImagen, PixelFont("Arial", 9), Qt::black, Qt::AlignLeft);
    LabelLegalCopyright->setObjectName("LabelLegalCopyright");
    LabelLegalCopyright->setGeometry(16, 306, 470, 12);
    LabelTelefono = TransparentLabel(pnImagen, PixelFont("Arial", 9), Qt::black, Qt::AlignHCenter);
    LabelTelefono->setObjectName("LabelTelefono");
    LabelTelefono->setGeometry(16, 322, 470, 12);
    LabelWWW = TransparentLabel(pnImagen, PixelFont("Arial", 9), touch::VclColor(12544256), Qt::AlignRight);
    LabelWWW->setObjectName("LabelWWW");
    LabelWWW->setText(QStringLiteral("Página Soporte"));
    LabelWWW->setToolTip(QStringLiteral("Visitar la página web..."));
    LabelWWW->setCursor(Qt::PointingHandCursor);
    LabelWWW->setGeometry(366, 322, 120, 12);
    // A plain label has no click signal, so its mouse events are caught in eventFilter.
    LabelWWW->installEventFilter(this);

    // White text needs a dark ground on the light picture, and a ground of its
    // own: each progress text must wipe out the one before it (a label
    // without a background would paint the new text over the old).
    lbEstadoApertura = new TElidedLabel(pnImagen);
    lbEstadoApertura->setObjectName("lbEstadoApertura");
    lbEstadoApertura->setFont(PixelFont("Arial", 9, true));
    lbEstadoApertura->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbEstadoApertura->setText(QStringLiteral("Actualizando Base de Datos ..."));
    Fill(lbEstadoApertura, touch::ThemeColor());
    SetTextColour(lbEstadoApertura, Qt::white);
    lbEstadoApertura->setGeometry(292, 280, 200, 14);
    pbEstadoApertura = new QProgressBar(pnImagen);
    pbEstadoApertura->setObjectName("pbEstadoApertura");
    pbEstadoApertura->setTextVisible(false);
    // A range of 0 to 1 with value 0 draws an empty bar; with 0 to 0 Qt would show its busy
    // animation instead.
    pbEstadoApertura->setRange(0, 1);
    pbEstadoApertura->setValue(0);
    pbEstadoApertura->setGeometry(8, 338, 100, 10);
    pbEstadoAccion = new QProgressBar(pnImagen);
    pbEstadoAccion->setObjectName("pbEstadoAccion");
    pbEstadoAccion->setTextVisible(false);
    pbEstadoAccion->setRange(0, 1);
    pbEstadoAccion->setValue(0);
    pbEstadoAccion->setGeometry(342, 338, 150, 10);

    pnBotones = new QWidget(this);
    pnBotones->setObjectName("pnBotones");
    pnBotones->setAutoFillBackground(true);
    pnBotones->setPalette(pal);
    pnBotones->setGeometry(0, kPictureHeight, kWidth, kAboutExtra);
    acActualizar = new QAction(QStringLiteral("&Actualizar"), this);
    acActualizar->setObjectName("acActualizar");
    acActualizar->setIcon(QIcon(QPixmap::fromImage(UpdateGlyph(48))));
    connect(acActualizar, &QAction::triggered, this, [this] { acActualizarExecute(); });
    // A command link: flat on the panel, its picture above the caption.
    btnActualizar = new QToolButton(pnBotones);
    btnActualizar->setObjectName("btnActualizar");
    btnActualizar->setText(acActualizar->text());
    btnActualizar->setIcon(acActualizar->icon());
    btnActualizar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnActualizar->setAutoRaise(true);
    btnActualizar->setIconSize(QSize(48, 48));
    btnActualizar->setFont(PixelFont("Arial", 11, true));
    btnActualizar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    btnActualizar->setFocusPolicy(Qt::NoFocus);
    btnActualizar->setGeometry(8, 0, 110, kAboutExtra);
    connect(btnActualizar, &QToolButton::clicked, acActualizar, &QAction::trigger);
    btnCerrar = new TBitBtnWithColor(pnBotones);
    btnCerrar->setObjectName("btnCerrar");
    btnCerrar->SetFaceColor(touch::VclColor(touch::clMaroonDark));
    btnCerrar->SetGlyph(touch::DrawGlyph(touch::Glyph::Cancel, 24));
    btnCerrar->SetModalResult(mb::IdCancel);
    btnCerrar->setGeometry(kWidth - 40 - 12, 12, 40, 40);
    connect(btnCerrar, &QPushButton::clicked, this, [this] { done(mb::IdCancel); });
    pnBotones->hide();
    setFixedHeight(kPictureHeight);

    // Construction: the version texts, then the updates file.
    AcercaDe = false;
    CodigoPrograma = "ZELT";
    VersionInfo->SetEnabled(true);
    VersionInfoMainApp->SetEnabled(true);
    LoadVersionTexts();
    OpenUpdatesFile();
}

TFTouchSplash::~TFTouchSplash()
{
    // FormDestroy: the updates file and the version readers go with the object.
    if (FTouchSplash == this) FTouchSplash = nullptr;
}

// Everything shown comes from VersionInfo as it stands at the call, so pointing the reader
// elsewhere changes nothing until this runs again. Product 4.2.17 with file build 310 gives the
// labels "4.2.17" and "build 310". It also refreshes SupportAddress, which the link opens, and
// DBVersion.
void TFTouchSplash::LoadVersionTexts()
{
    const TAppVersionInfo &v = *VersionInfo;
    setWindowTitle(QString::fromStdString(v.GetCompanyName() + " - " + v.GetProductName() + " -> Acerca"));
    char texto[64];
    std::snprintf(texto, sizeof texto, "%u.%u.%u", v.GetProductVersionMajor(), v.GetProductVersionMinor(),
                  v.GetProductVersionRelease());
    lbProductVersion->setText(QString::fromUtf8(texto));
    std::snprintf(texto, sizeof texto, "build %u", v.GetFileVersionBuild());
    lbBuildVersion->setText(QString::fromUtf8(texto));
    LabelLegalCopyright->setText(QString::fromStdString(v.GetLegalCopyright()));
    LabelTelefono->setText(QString::fromStdString(v.QueryStringValue("Telefono")));
    SupportAddress = v.QueryStringValue("WWW");
    DBVersion.SetString3d(v.QueryStringValue("DBVersion"));
}

// A standard exception here does not stop the construction: it is shown in a message and
// FicheroActualizaciones is left null, so code that uses it must allow for that.
void TFTouchSplash::OpenUpdatesFile()
{
    try {
        const std::string carpeta = GetVistaPaths().AppDataPath() + kMakerFolder + "/KXUpdates";
        // Tested before create_directories, so that no folder is made from a path that lacks its
        // base; the handler below reports it.
        if (GetVistaPaths().AppDataPath().empty())
            throw std::runtime_error("No se encuentra la carpeta de datos de la aplicación");
        std::filesystem::create_directories(carpeta);
        FicheroActualizaciones = std::make_unique<framework::IniFile>(carpeta + "/KXupdates.ini");
    } catch (const std::exception &e) {
        FicheroActualizaciones.reset();
        ShowCustomMessage(std::string("Algún problema con el fichero KXupdates.ini:\n\n") + e.what(),
                          "Actualizaciones Tolvar Software", mb::IconError, 0, true, false);
    }
}

// The context borrows: Settings, VersionInfo and Owner point into this dialog or the data module,
// so use it while they live and do not store it. Settings is null when neither file is open.
// PrepareUpdate runs last and may replace anything set before it.
UpdateTriggerContext TFTouchSplash::UpdateContext()
{
    UpdateTriggerContext ctx;
    // One object per file: the data module's, once it has opened it.
    ctx.Settings = (MonitorData && MonitorData->UpdatesIni) ? MonitorData->UpdatesIni.get()
                                                           : FicheroActualizaciones.get();
    ctx.ProgramCode = CodigoPrograma;
    ctx.VersionInfo = VersionInfo.get();
    // Read aside: the about box goes on answering while the server does.
    ctx.PermisoActualizar = [] { return MonitorData ? MonitorData->PermisoActualizar() : 0; };
    ctx.Owner = this;
    if (PrepareUpdate) PrepareUpdate(ctx);
    return ctx;
}

bool TFTouchSplash::UpdateCheckDue()
{
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function, and the member takes no arguments.
    return ::UpdateCheckDue(UpdateContext(), CodigoPrograma);
}

void TFTouchSplash::CheckUpdates(bool silent)
{
    ::CheckUpdates(UpdateContext(), silent);
}

// Runs in two steps: the permission is read aside, then the answer comes back and the free
// acActualizarExecute goes on with it. The updating_ flag spans both, so it must be set before the
// call and cleared only when the second step ends.
void TFTouchSplash::acActualizarExecute()
{
    // The right is read aside while the box goes on taking touches (a second
    // press meanwhile starts nothing more); its answer goes on from there.
    if (updating_) return;
    updating_ = true;
    TMonitorData *data = MonitorData;
    // What the read needs is collected here, before the call: the connections, and the ForAside
    // values copied into the closure, so that the read does not go through the dialog or
    // MonitorData. Without a data module the read answers 0.
    TAside::Call(
        data ? &data->Aside : nullptr, this, data ? data->Conexiones() : TAside::Connections{},
        [uses = data ? std::optional<TMonitorData::AsideUses>(data->ForAside()) : std::nullopt] {
            return uses ? TMonitorData::ReadPermisoActualizar(*uses) : 0;
        },
        [this](TAsideOutcome<int> right) {
            // A local object clears the flag on every way out, exceptions included; otherwise one
            // failed update would leave the button dead for the life of the window. Being declared
            // first, it is destroyed last.
            struct Done {
                bool &flag;
                ~Done() { flag = false; }
            } done{updating_};
            // UpdateContext has already run PrepareUpdate once; replacing the permission undoes
            // any it had set, hence the second run below. PrepareUpdate must therefore bear being
            // applied twice to one context.
            UpdateTriggerContext ctx = UpdateContext();
            ctx.PermisoActualizar = [&right] { return right.Get(); };  // what the read threw, thrown again
            if (PrepareUpdate) PrepareUpdate(ctx);                      // the seam has the last word
            ::acActualizarExecute(ctx, this);
        });
}

std::optional<QPoint> TFTouchSplash::SecondScreenOrigin(const std::vector<QRect> &screens)
{
    // With a single screen there is no origin and the window stays put. With screens at (0, 0) and
    // (1920, 0) the answer is (1920, 0).
    if (screens.size() < 2) return std::nullopt;
    return screens[1].topLeft();
}

void TFTouchSplash::MoveToSecondMonitor()
{
    if (!FindCmdLineSwitch("sm")) return;
    std::vector<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens()) screens.push_back(s->geometry());
    if (const auto origin = SecondScreenOrigin(screens)) move(*origin);
}

// AcercaDe picks the form: 352 high for the bare picture, 352 + 65 = 417 with the button panel.
// The status widgets are hidden at each show, so code that drives them has to show them after the
// window, not before.
void TFTouchSplash::FormShow()
{
    if (AcercaDe) {
        pnBotones->show();
        setFixedHeight(kPictureHeight + kAboutExtra);
    } else {
        pnBotones->hide();
        setFixedHeight(kPictureHeight);
    }
    lbEstadoApertura->hide();
    pbEstadoApertura->hide();
    pbEstadoAccion->hide();
    // An error may not leave an event handler: a failure is reported here.
    if (FindCmdLineSwitch("gi") && !grab().save(QStringLiteral("Splash.bmp"), "BMP"))
        ShowCustomMessage("No se puede guardar el fichero Splash.bmp en la carpeta actual", "Error", mb::IconError);
    MoveToSecondMonitor();
}

void TFTouchSplash::showEvent(QShowEvent *event)
{
    // Centred on the screen, then FormShow may move it to the second one.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        // The height is worked out from AcercaDe because FormShow, which sets it, runs only
        // afterwards. On an available area of 1920 x 1040 at the origin the centre is (959, 519),
        // so the taller form goes to (708, 311) and the bare one to (708, 343).
        const int h = AcercaDe ? kPictureHeight + kAboutExtra : kPictureHeight;
        move(g.center() - QPoint(kWidth / 2, h / 2));
    }
    FormShow();
    QDialog::showEvent(event);
}

void TFTouchSplash::FormClose()
{
    AcercaDe = false;
}

void TFTouchSplash::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Buttons and reject end here; QDialog's closeEvent calls reject on a visible dialog and so
// arrives here too. FormClose can therefore run twice for one close and has to stay repeatable.
void TFTouchSplash::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Returning true keeps the press and release from the label itself; everything else goes on to
// QDialog.
bool TFTouchSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelWWW) {
        if (event->type() == QEvent::MouseButtonPress) {
            LabelWWWMouseDown();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            LabelWWWMouseUp(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFTouchSplash::LabelWWWMouseDown()
{
    SetTextColour(LabelWWW, touch::VclColor(touch::clRed));
}

// The link opens on release, and only over the label: while a button is held Qt sends the mouse
// events to the widget that was pressed, so the release may carry a position outside it. With the
// label 120 x 12, (119, 11) opens the page and (120, 5) does not. Either way the pressed colour
// goes.
void TFTouchSplash::LabelWWWMouseUp(const QPoint &pos)
{
    if (pos.x() >= 0 && pos.y() >= 0 && pos.x() < LabelWWW->width() && pos.y() < LabelWWW->height()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (OpenUrl)
            OpenUrl(SupportAddress);
        else
            QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(SupportAddress)));
        QApplication::restoreOverrideCursor();
    }
    SetTextColour(LabelWWW, touch::VclColor(touch::clBlue));
}
