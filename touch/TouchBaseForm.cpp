/*
 * Builds the common frame of the touch dialogs and runs it from first show to close. The
 * constructor creates the three panels and their controls, sizes and centres the window, then
 * colours it; layoutPanels places the panels again at each resize. The first showEvent restores
 * the stored window state, and the exit button and reject both end in done, which runs FormClose
 * and then stores the state. Both storage steps depend on storageActive_, which erasing the
 * settings turns off. Failures of the layout file are caught here, so a dialog still opens and
 * closes without it.
 */
#include "touch/TouchBaseForm.h"

#include "framework/Log.h"
#include "touch/Anchor.h"
#include "touch/BitBtnWithColor.h"
#include "touch/GPanel.h"
#include "touch/TouchImages.h"
#include "touch/TouchScreen.h"
#include "touch/VclColor.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {
constexpr int kTitleHeight = 22;
const char *const kTouchKBPath = "TouchKB\\Enabled";
}  // namespace

TBitBtnWithColor *touch::MakeExitButton(QWidget *footer) {
    auto *button = new TBitBtnWithColor(footer);
    button->setObjectName("botonSalir");
    button->SetFaceColor(touch::VclColor(touch::clMaroonDark));
    button->SetFontColor(Qt::white);
    QFont exitFont("Verdana");
    exitFont.setPointSize(20);
    button->setFont(exitFont);
    button->SetGlyph(touch::DrawGlyph(touch::Glyph::Exit, 26));
    button->SetModalResult(2);
    button->setFocusPolicy(Qt::NoFocus);
    // A push button in a dialog is an auto-default one unless told otherwise, so Enter typed in a
    // field could click it and cancel the dialog.
    button->setAutoDefault(false);
    button->resize(touch::kExitButtonSize, touch::kExitButtonSize);
    return button;
}

TFTouchBaseForm::TFTouchBaseForm(QWidget *owner, const QString &formName, QSize clientSize)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), storage_(std::make_unique<TAppXMLFileStorage>()) {
    setObjectName(formName);
    setAutoFillBackground(true);
    SetFormColor(touch::VclColor(clBtnFace));

    pnTitulo = new TGPanel(this);
    pnTitulo->setObjectName("pnTitulo");
    lbTitulo = new QLabel(pnTitulo);
    lbTitulo->setObjectName("lbTitulo");
    lbTitulo->setAlignment(Qt::AlignCenter);
    QFont titleFont("Arial");
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lbTitulo->setFont(titleFont);
    lbTitulo->setStyleSheet("color: white; background: transparent;");
    lbTitulo->installEventFilter(this);

    pnMain = new TGPanel(this);
    pnMain->setObjectName("pnMain");
    pnPie = new TGPanel(this);
    pnPie->setObjectName("pnPie");

    spTouchKB = new QToolButton(pnPie);
    spTouchKB->setObjectName("spTouchKB");
    spTouchKB->setCheckable(true);
    spTouchKB->setAutoRaise(true);
    spTouchKB->setGeometry(7, 3, 40, 40);
    spTouchKB->setIcon(QPixmap::fromImage(touch::DrawGlyph(touch::Glyph::Keyboard, 32)));
    spTouchKB->setIconSize(QSize(32, 32));
    spTouchKB->setFocusPolicy(Qt::NoFocus);
    connect(spTouchKB, &QToolButton::clicked, this, &TFTouchBaseForm::spTouchKBClick);

    botonSalir = touch::MakeExitButton(pnPie);
    connect(botonSalir, &QPushButton::clicked, this, &TFTouchBaseForm::botonSalirClick);

    pmFormStorage = new QMenu(this);
    acEraseFSSections = new QAction(QStringLiteral("Restaurar configuración de ventana"), this);
    acEraseFSSections->setObjectName("acEraseFSSections");
    acEraseFSSections->setToolTip(QStringLiteral("Elimina la configuración personalizada de esta ventana"));
    acEraseFSSections->setStatusTip(acEraseFSSections->toolTip());
    pmFormStorage->addAction(acEraseFSSections);
    connect(acEraseFSSections, &QAction::triggered, this, &TFTouchBaseForm::acEraseFSSectionsExecute);
    connect(pmFormStorage, &QMenu::aboutToShow, this, &TFTouchBaseForm::acEraseFSSectionsUpdate);
    pnPie->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnPie, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmFormStorage->popup(pnPie->mapToGlobal(pos)); });

    // Kept apart from the current size because FitToScreen starts from it: a form shrunk for a
    // small screen gets its full size back on a larger one.
    designed_ = clientSize;
    resize(clientSize);
    // A hidden window gets its resize event only when shown, so the panels are laid out here by
    // hand. The exit button below needs the footer's real width: a 498 wide form with border 1 has
    // a footer of 496, which puts the button at x = 449.
    layoutPanels();
    botonSalir->setGeometry(pnPie->width() - touch::kExitButtonSize - 7, 3, touch::kExitButtonSize,
                            touch::kExitButtonSize);
    touch::Anchor(botonSalir, Qt::RightEdge | Qt::BottomEdge);

    // Always the screen centre, whatever the owner.
    if (const QScreen *screen = (owner && owner->screen()) ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->geometry();
        move(avail.left() + (avail.width() - width()) / 2, avail.top() + (avail.height() - height()) / 2);
    }
    AllowMaximize = false;
    // setChecked does not emit clicked, so showing the stored setting does not write it back.
    spTouchKB->setChecked(TouchKeyboardEnabled());
    // A virtual call in a constructor runs this class's version, even when a derived dialog
    // overrides it.
    ApplyColourScheme();
    acEraseFSSectionsUpdate();
    MoveToSecondMonitor(this);
}

TFTouchBaseForm::~TFTouchBaseForm() = default;

void TFTouchBaseForm::SetTitle(const QString &title) { lbTitulo->setText(title); }

QString TFTouchBaseForm::Title() const { return lbTitulo->text(); }

void TFTouchBaseForm::SetBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    layoutPanels();
}

// An empty area, as ScreenArea gives when there is no screen, changes nothing. A form designed at
// 800 by 600 in an area of 1024 by 500 at the origin becomes 800 by 500, placed at x = 112, y = 0.
void TFTouchBaseForm::FitToScreen(const QRect &area) {
    if (area.isEmpty())
        return;
    resize(designed_.boundedTo(area.size()));
    // At once, hidden or not: a dialog fitted while it is made lays its
    // controls out in the panels as they will be shown.
    layoutPanels();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

// Looks for the screen under the form's centre; if the centre lies on none, takes the parent's
// screen, then the primary one.
QRect TFTouchBaseForm::ScreenArea() const {
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = (parentWidget() && parentWidget()->screen()) ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void TFTouchBaseForm::SetFormColor(const QColor &color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

// The keyboard counts as enabled both when nothing is stored and when the read fails.
bool TFTouchBaseForm::TouchKeyboardEnabled() const {
    try {
        return storage_->ReadBoolean(kTouchKBPath, true);
    } catch (const std::exception &) {
        return true;
    }
}

// Title and footer keep their heights and pnMain takes what is left. At 498 by 253 with border 1,
// the title starts at y = 1, pnMain at 23 with a height of 181, and the footer at 204. The lower
// limits of 0 keep a very small window from giving negative sizes.
void TFTouchBaseForm::layoutPanels() {
    const int b = borderWidth_;
    const int w = std::max(0, width() - 2 * b);
    const int h = std::max(0, height() - 2 * b);
    pnTitulo->setGeometry(b, b, w, kTitleHeight);
    lbTitulo->setGeometry(0, 0, w, kTitleHeight);
    pnPie->setGeometry(b, b + h - touch::kFooterHeight, w, touch::kFooterHeight);
    pnMain->setGeometry(b, b + kTitleHeight, w, std::max(0, h - kTitleHeight - touch::kFooterHeight));
}

void TFTouchBaseForm::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    layoutPanels();
}

void TFTouchBaseForm::ApplyColourScheme() {
    const QColor theme = touch::ThemeColor();
    pnTitulo->SetAllColors(theme);
    pnPie->SetAllColors(theme);
    pnMain->SetAllColors(Qt::white);
    const QColor windowText = touch::VclColor(clWindowText);
    for (QObject *child : pnMain->children()) {
        if (auto *label = qobject_cast<QLabel *>(child)) {
            // White text would vanish on the white pnMain, so only labels that still have it are
            // changed; a label with a colour of its own keeps it.
            if (label->palette().color(QPalette::WindowText) == QColor(Qt::white)) {
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, windowText);
                label->setPalette(pal);
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(child)) {
            QPalette pal = group->palette();
            pal.setColor(QPalette::Window, pnMain->Color_1());
            group->setPalette(pal);
            group->setAutoFillBackground(false);
        } else if (auto *bar = qobject_cast<QToolBar *>(child)) {
            bar->setAutoFillBackground(false);
            bar->setAttribute(Qt::WA_TranslucentBackground);
        }
    }
}

// Several codes share one state, so a value need not survive a round trip: 6 is read as minimised
// and stored again as 2. Unknown codes, 0 among them, give a normal window.
Qt::WindowStates TFTouchBaseForm::ShowCmdToState(int showCmd) {
    switch (showCmd) {
    case 2: case 6: case 7: return Qt::WindowMinimized;
    case 3: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

int TFTouchBaseForm::StateToShowCmd(Qt::WindowStates state) {
    // The state is a set of flags. Minimised is tested first, so a window both minimised and
    // maximised is stored as 2.
    if (state & Qt::WindowMinimized)
        return 2;
    if (state & Qt::WindowMaximized)
        return 3;
    return 1;
}

void TFTouchBaseForm::restoreFormState() {
    if (!storageActive_)
        return;
    try {
        const std::string name = objectName().toStdString();
        const int version = storage_->ReadInteger(name + "\\FormVersion", 0);
        const auto showCmd = storage_->ReadValue(name + "\\ShowCmd");
        // A missing version reads as 0, which a dialog with FormVersion 0 accepts. If a dialog
        // raises its version to 2, a state stored under 1 is dropped. Text that is no number
        // becomes 0 in toInt and so a normal window.
        if (!showCmd || version < FormVersion())
            return;
        setWindowState(ShowCmdToState(QString::fromStdString(*showCmd).toInt()));
    } catch (const std::exception &e) {
        framework::logError(std::string("Estado de ventana no leído: ") + e.what());
    }
}

void TFTouchBaseForm::storeFormState() {
    if (!storageActive_)
        return;
    try {
        const std::string name = objectName().toStdString();
        storage_->WriteInteger(name + "\\FormVersion", FormVersion());
        storage_->WriteInteger(name + "\\ShowCmd", StateToShowCmd(windowState()));
    } catch (const std::exception &e) {
        framework::logError(std::string("Estado de ventana no guardado: ") + e.what());
    }
}

void TFTouchBaseForm::showEvent(QShowEvent *event) {
    // Only the first show of a run restores the state; a later show, after a hide for instance,
    // must not undo what the user has changed since. done clears shownOnce_, so a dialog opened
    // again restores again.
    if (!shownOnce_) {
        shownOnce_ = true;
        // exec sets WA_ShowModal before it shows the dialog, so the attribute tells here whether a
        // caller is waiting in exec. done uses the answer to decide who frees the dialog.
        shownModeless_ = !testAttribute(Qt::WA_ShowModal);
        closing_ = false;
        restoreFormState();
    }
    QDialog::showEvent(event);
}

void TFTouchBaseForm::done(int result) {
    // If FormClose itself ends the dialog, done is entered again; closing_ then keeps FormClose
    // and the storing from running twice.
    if (!closing_) {
        closing_ = true;
        FormClose();
        storeFormState();
    }
    QDialog::done(result);
    shownOnce_ = false;
    closing_ = false;
    // A dialog closed while not modal frees itself.
    if (shownModeless_)
        deleteLater();
}

// QDialog's close handling calls reject, so closing the window also runs FormClose and stores the
// state.
void TFTouchBaseForm::reject() { done(2); }

void TFTouchBaseForm::keyPressEvent(QKeyEvent *event) {
    // Esc does not close a touch dialog; its exit button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFTouchBaseForm::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if ((windowState() & Qt::WindowMaximized) && y() < 0)
            move(x(), 0);
    }
}

bool TFTouchBaseForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lbTitulo) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                // The window system moves the window where it can. Otherwise the filter drags it:
                // a press at (310, 208) on a window at (300, 200) keeps the offset (10, 8), and a
                // move to (350, 258) puts the window at (340, 250).
                if (windowHandle() && windowHandle()->startSystemMove())
                    return true;
                dragging_ = true;
                dragOffset_ = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (dragging_ && (me->buttons() & Qt::LeftButton)) {
                move(me->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            dragging_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            // The second press of a double click must not leave a drag running while the window
            // changes size.
            dragging_ = false;
            if (AllowMaximize) {
                if (windowState() & Qt::WindowMaximized)
                    showNormal();
                else
                    showMaximized();
            }
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFTouchBaseForm::botonSalirClick() { done(2); }

void TFTouchBaseForm::spTouchKBClick() {
    try {
        storage_->WriteBoolean(kTouchKBPath, spTouchKB->isChecked());
    } catch (const std::exception &e) {
        framework::logError(std::string("Estado del teclado no guardado: ") + e.what());
    }
}

void TFTouchBaseForm::acEraseFSSectionsExecute() {
    try {
        storage_->DeleteSubTree(objectName().toStdString());
    } catch (const std::exception &e) {
        framework::logError(std::string("Configuración de ventana no borrada: ") + e.what());
    }
    // Without this, done would write back on closing the state just erased. It is set even if the
    // deletion failed, and nothing turns it on again for this object.
    storageActive_ = false;
    acEraseFSSectionsUpdate();
}

void TFTouchBaseForm::acEraseFSSectionsUpdate() { acEraseFSSections->setEnabled(storageActive_); }
