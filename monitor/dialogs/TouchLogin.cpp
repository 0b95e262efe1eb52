/*
 * Lets a user sign in by touching a button, or by a card whose text arrives through TagLoginHook.
 * Both routes pass through AfterChecks and then Check, which queries the database aside and brings
 * the result back to the window. The user object belongs to the caller and is filled in on the
 * way; Run returns whether somebody signed in and throws again the error of a connection that was
 * lost. checking_ and waiting_ make touches that come during a check follow it in order.
 */
#include "monitor/dialogs/TouchLogin.h"

#include "db/Query.h"
#include "framework/Abort.h"
#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "monitor/board/RefreshTrace.h"
#include "monitor/startup/ConfigMonitor.h"
#include "monitor/startup/Aside.h"
#include "touch/EventLog.h"
#include "touch/GPanel.h"
#include "touch/PINPad.h"
#include "touch/SetTouchBtn.h"
#include "touch/TecladoEstandar.h"
#include "touch/TouchImages.h"
#include "touch/VclColor.h"
#include "touch/WaitCursor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr int kTopHeight = 75;
constexpr int kStatusHeight = 20;
const char *const kAdmin = "admin";


QLabel *whiteLabel(QWidget *parent, const QString &text, int pixelSize, bool bold) {
    auto *label = new QLabel(text, parent);
    QFont f("Arial");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

}  // namespace

// The administrator's row and the checks' query, on a read-only transaction
// of the login's own on the business database, made by the first check.
struct TFTouchLogin::Reads {
    // Does nothing once they exist, so each check may call it. The query is made on the
    // transaction, so the transaction comes first; Forget undoes them in the opposite order.
    void Make(db::Database &db) {
        if (Transaction)
            return;
        Transaction = std::make_unique<db::Transaction>(db, db::TransactionOptions::ReadOnly());
        Query = std::make_unique<db::Query>(*Transaction);
    }
    // Those of a connection made anew since: the next check makes its own.
    void Forget() {
        Query.reset();
        Transaction.reset();
    }
    std::unique_ptr<db::Transaction> Transaction;
    std::unique_ptr<db::Query> Query;
    TUsuario Admin;
};

TFTouchLogin::TFTouchLogin(QWidget *owner, const TTouchLoginArgs &args, const std::string &permisoDescripcion,
                           const std::string &permisoTipo)
    : TFTouchBaseForm(owner, QStringLiteral("FTouchLogin"), QSize(798, 598)),
      UsarIdPIN(args.UsarIdPIN),
      args_(args),
      imlUser_(touch::MakeUserImageList(48)) {
    setWindowTitle(QStringLiteral("Login"));
    SetTitle(QStringLiteral("IDENTIFICACIÓN"));
    spTouchKB->hide();

    pnTop = new TGPanel(pnMain);
    pnTop->setObjectName("pnTop");
    pnTop->SetAllColors(args_.StatusColor);
    imgUser = new QLabel(pnTop);
    imgUser->setPixmap(imlUser_->Pixmap(0));
    imgUser->setGeometry(12, 13, 48, 48);
    lbUltimoUsuario = whiteLabel(pnTop, QStringLiteral("Último Usuario:"), 13, true);
    lbUltimoUsuario->setGeometry(72, 14, 130, 18);
    EditLogin = new QLineEdit(pnTop);
    EditLogin->setObjectName("EditLogin");
    EditLogin->setGeometry(72, 36, 130, 24);
    EditLogin->setMaxLength(8);
    EditLogin->setReadOnly(true);
    EditLogin->setEnabled(false);
    EditLogin->installEventFilter(this);
    lbPermiso = whiteLabel(pnTop, QStringLiteral("DESCRIPCIÓN PERMISO"), 14, true);
    lbPermiso->setObjectName("lbPermiso");
    lbPermiso->setGeometry(230, 14, 540, 20);
    lbPermiso->hide();
    lbTipoPermiso = whiteLabel(pnTop, QStringLiteral("(CONSULTAR/MODIFICAR/GUARDAR/BORRAR)"), 12, false);
    lbTipoPermiso->setObjectName("lbTipoPermiso");
    lbTipoPermiso->setGeometry(230, 40, 540, 18);
    lbTipoPermiso->hide();

    pnUsers = new TGPanel(pnMain);
    pnUsers->setObjectName("pnUsers");
    pnUsers->SetAllColors(Qt::white);
    sbStatus = new QStatusBar(pnMain);
    sbStatus->setObjectName("sbStatus");
    sbStatus->setSizeGripEnabled(false);
    sbStatus->setAutoFillBackground(true);
    layoutMain();
    ApplyColourScheme();

    AllowMaximize = true;
    Identificado = false;
    if (args_.Settings)
        EditLogin->setText(QString::fromStdString(args_.Settings->GetUltimoUsuario()));

    // The administrator's row: its button waits for it, the window does not.
    reads_ = std::make_shared<Reads>();
    Check(
        [](Reads &r) {
            r.Admin.Consultar(*r.Query);
            return r.Admin.TienePass() ? 1 : 0;
        },
        [this](int needsSecret) {
            // Kept in a member as well as in the map, because every rebuild of the grid clears the
            // map and fills the administrator's entry from this value.
            adminNeedsSecret_ = needsSecret != 0;
            needsSecret_[kAdmin] = adminNeedsSecret_;
        });
    grid_ = std::make_unique<TSetTouchBtn>();
    // The hook captures this, so FormClose and the destructor both empty it; a card read later
    // would otherwise reach a dead window.
    if (args_.TagLoginHook)
        *args_.TagLoginHook = [this](const std::string &tag) { TagLogin(tag); };

    pnMain->SetAllColors(args_.StatusColor);
    if (!permisoDescripcion.empty()) {
        lbPermiso->setText(QString::fromStdString(permisoDescripcion).toUpper());
        lbPermiso->show();
        SetTitle(QStringLiteral("NO TIENE PERMISOS SUFICIENTES. SELECCIONE OTRO USUARIO"));
    }
    if (!permisoTipo.empty()) {
        lbTipoPermiso->setText("(" + QString::fromStdString(permisoTipo).toUpper() + ")");
        lbTipoPermiso->show();
    }
}

TFTouchLogin::~TFTouchLogin() {
    if (args_.TagLoginHook)
        *args_.TagLoginHook = nullptr;
    if (!args_.Aside)
        return;
    // A check under way ends first (only the end of the program closes a
    // login under one); the reads go aside, where they were made. The last
    // hold on them goes with the call: freed here, their statements would
    // wait for the connection's turn, which another call may hold.
    args_.Aside->Forget(this);
    if (reads_)
        args_.Aside->Release({}, std::exchange(reads_, nullptr));
}

void TFTouchLogin::layoutMain() {
    const int w = pnMain->width(), h = pnMain->height();
    pnTop->setGeometry(0, 0, w, kTopHeight);
    sbStatus->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    // The users' panel takes what the other two leave: 500 high gives 500 - 75 - 20 = 405. Below
    // 95 the subtraction would go negative, so it stops at 0.
    pnUsers->setGeometry(0, kTopHeight, w, std::max(0, h - kTopHeight - kStatusHeight));
}

// A key without an entry counts as needing no secret: SignInAs then asks nothing and the database
// check decides on an empty one.
bool TFTouchLogin::NecesitaClave(const std::string &key) const {
    const auto it = needsSecret_.find(key);
    return it != needsSecret_.end() && it->second;
}

// Expects an empty grid: it only adds, so FormResize clears it first. Layout comes after the last
// button, and the page is chosen by the caller.
void TFTouchLogin::BuildUserButtons() {
    touch::WaitCursor wait;
    needsSecret_.clear();
    grid_->NavColor = touch::VclColor(8421504);
    grid_->NavImages = args_.NavImages;
    grid_->NavImagesLarge = args_.NavImagesLarge;
    grid_->Parent = pnUsers;
    grid_->Margin = 3;

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int cell = CellSize(windowState() & Qt::WindowMaximized, screen ? screen->geometry().width() : 0);
    // Rounded to the nearest whole cell, not down: with a cell of 130, a width of 798 gives 6.14
    // and so 6 columns, 850 gives 6.54 and so 7.
    grid_->Columns = static_cast<int>(std::lround(pnMain->width() / static_cast<double>(cell)));
    grid_->Rows = static_cast<int>(std::lround(pnMain->height() / static_cast<double>(cell)));

    TTouchBtn *admin = grid_->Add();
    admin->Key = kAdmin;
    admin->Caption = "Administrador";
    QFont adminFont("Arial");
    adminFont.setPointSize(11);
    adminFont.setBold(true);
    admin->Font = adminFont;
    admin->FontColor = Qt::white;
    admin->Color = touch::VclColor(217);
    admin->Control->SetGlyph(imlUser_->Get(0));
    admin->Control->SetLayout(TBitBtnWithColor::GlyphLayout::Top);
    admin->SetOnClick([this](QWidget *) { UserButtonClick(); });
    // This may run before the administrator's row has been read. That does no harm, since the
    // check's answer corrects the map and a touch made meanwhile waits for that answer before the
    // map is consulted.
    needsSecret_[kAdmin] = adminNeedsSecret_;

    QFont sellerFont("Arial");
    sellerFont.setPointSize(9);
    sellerFont.setBold(true);
    for (int i = 0; i < args_.Sellers.GetCount(); ++i) {
        const TVendedor *seller = args_.Sellers.GetItem(i);
        TTouchBtn *b = grid_->Add();
        b->Key = seller->LOGIN;
        b->Caption = seller->NOMBRE;
        b->SetPicturePath(seller->IMAGEN);
        b->Font = sellerFont;
        b->FontColor = Qt::white;
        b->Color = args_.StatusColor;
        b->SetOnClick([this](QWidget *) { UserButtonClick(); });
        needsSecret_[seller->LOGIN] = UsarIdPIN ? seller->TienePin() : seller->TienePass();
    }
    grid_->Layout();
}

// Runs read aside and gives its number to answered, back on the window's side. read must not touch
// the window, as it may run on another thread; answered may. What read threw surfaces at
// outcome.Get, before answered is entered, and is handled there.
void TFTouchLogin::Check(std::function<int(Reads &)> read, std::function<void(int)> answered) {
    // Set before the call, because without an aside the answer, which clears it, comes before Call
    // returns.
    checking_ = true;
    db::Database &db = args_.Transaction.database();
    TAside::Call(
        args_.Aside, this, {&db},
        [reads = reads_, read = std::move(read), &db, reconnect = args_.Reconnect]() {
            // Made here, on the thread of the calls on its connection.
            const auto check = [&] {
                reads->Make(db);
                db::ReadScope scope(*reads->Transaction);
                return read(*reads);
            };
            const auto asked = std::chrono::steady_clock::now();
            try {
                return check();
            } catch (const db::Error &e) {
                // The connection went while the login was open (a server
                // started again meanwhile: refused at once): made anew, what
                // was typed is checked once more. A server that fell silent
                // (judged by waiting, half the deadline at least) is not
                // back; nor when the connection cannot be made: the lost
                // connection is then the caller's.
                const bool silent = std::chrono::steady_clock::now() - asked >= db.answerDeadline() / 2;
                // Only a quick loss with a way to reconnect is tried again. With a deadline of 10
                // seconds, a refusal after 0.2 is retried, while a failure after 5 or more counts
                // as silence and goes straight to the caller.
                if (!e.connectionLost() || !reconnect || silent)
                    throw;
                // Saved before reconnecting: if that fails too, the caller gets the loss itself,
                // which checkFailed recognises, and not the reconnection's error, which is only
                // logged.
                const std::exception_ptr lost = std::current_exception();
                framework::logError(std::string("Login: conexión perdida, reconectando: ") + e.what());
                try {
                    reconnect();
                } catch (const std::exception &again) {
                    framework::logError(std::string("Login: reconexión fallida: ") + again.what());
                    std::rethrow_exception(lost);
                }
                // The old transaction and query belong to the connection that went, so they must
                // go before check makes new ones; Make would otherwise keep them. An error in this
                // second try is not caught here, so there is one retry at most.
                reads->Forget();
                return check();
            }
        },
        [this, answered = std::move(answered)](TAsideOutcome<int> outcome) {
            checking_ = false;
            try {
                answered(outcome.Get());
            } catch (const EAbort &) {
                // The program is ending: nobody signs in.
                done(mb::IdCancel);
            } catch (const std::exception &e) {
                checkFailed(e);
            }
            exitIfAsked();
            // The touches that waited for this answer, in order, while the login is open.
            while (!checking_ && !waiting_.empty() && isVisible()) {
                // Taken out of the queue before it runs: a touch may open a prompt, start a check
                // or close the login, and FormClose empties the queue. If it starts a check the
                // loop stops, and that check's answer takes up the rest.
                std::function<void()> touch = std::move(waiting_.front());
                waiting_.pop_front();
                touch();
            }
        });
}

void TFTouchLogin::AfterChecks(std::function<void()> touch) {
    if (checking_)
        waiting_.push_back(std::move(touch));
    else
        touch();
}

void TFTouchLogin::UserButtonClick() {
    if (!grid_ || !grid_->Selected)
        return;
    // The grid is rebuilt when the window changes size: keep what is needed of the button.
    const std::string key = grid_->Selected->Key;
    AfterChecks([this, key] { SignInAs(key); });
}

// Prompts for the secret when one is needed, fills the caller's user object and leaves the verdict
// to Check. The administrator goes by password even in PIN mode: with UsarIdPIN set, "admin" gets
// the keyboard and a seller the PIN pad.
void TFTouchLogin::SignInAs(const std::string &key) {
    const bool needsSecret = NecesitaClave(key);
    try {
        std::string failure = "¡USUARIO Y/O PASSWORD INCORRECTOS!";
        std::string secret;
        int promptResult = mb::IdOk;
        const bool pinMode = UsarIdPIN && key != kAdmin;
        if (pinMode) {
            failure = "¡USUARIO Y/O PIN INCORRECTOS!";
            if (needsSecret) {
                TFPINPad pad(this, std::nullopt, &secret);
                pad.SetHeader(QString::fromStdString("PIN USUARIO '" + key + "'"));
                pad.SetStayOnTop(true);
                pad.EditTeclado->setMaxLength(6);
                promptResult = pad.exec();
            }
        } else if (needsSecret) {
            TFTecladoEstandar keyboard(this, std::nullopt, &secret);
            keyboard.EditTeclado->setEchoMode(QLineEdit::Password);
            keyboard.SetHeader(QString::fromStdString("TECLEE PASSWORD PARA EL USUARIO '" + key + "'"));
            keyboard.SetStayOnTop(true);
            promptResult = keyboard.exec();
        }
        // A cancelled prompt signs nobody in and says nothing.
        if (promptResult != mb::IdOk)
            return;
        TUsuario &user = args_.User;
        user.SetLogin(key);
        if (pinMode) {
            user.SetPin(secret);
            // The other secret is emptied, since the user object may still hold one from an
            // earlier attempt.
            user.SetPass("");
        } else {
            user.SetPass(secret);
            user.SetPin("");
        }
        // Copied so that the read needs nothing of the window. The user object goes by reference
        // instead, because Login works on it: the caller must keep it alive while a check runs.
        const bool usarIdPIN = UsarIdPIN;
        Check([&user, usarIdPIN](Reads &r) { return user.Login(*r.Query, usarIdPIN, ""); },
              [this, key, failure](int result) {
                  if (result >= 1) {
                      touch::LogEvent("LOGIN", "USER", "Identificado usuario", 1);
                      signedIn(key);
                  } else {
                      touch::LogEvent("LOGIN", "USER", "Password/usuario incorrecto", 1);
                      ShowCustomMessage(failure, "", mb::IconWarning, 0, true, false);
                  }
              });
    } catch (const EAbort &) {
        // The program is ending: nobody signs in.
        done(mb::IdCancel);
    } catch (const std::exception &e) {
        checkFailed(e);
    }
}

bool TFTouchLogin::Run(QWidget *owner, const TTouchLoginArgs &args, std::function<void()> onExit) {
    TFTouchLogin login(owner, args);
    login.onExit_ = std::move(onExit);
    // A connection found lost by a check made here and now (no aside) closed it already.
    if (!login.ConexionPerdida)
        login.exec();
    // Rethrown only after exec has returned, so that the exception does not have to cross Qt's
    // event loop.
    if (login.ConexionPerdida)
        std::rethrow_exception(login.ConexionPerdida);
    return login.Identificado;
}

// Call it only from within a catch block: std::current_exception keeps the exception for Run to
// throw again. A lost connection closes the login; other errors give a message and leave it open
// for another try.
void TFTouchLogin::checkFailed(const std::exception &e) {
    framework::logError(std::string("Error haciendo login: ") + e.what());
    const auto *error = dynamic_cast<const db::Error *>(&e);
    if (error && error->connectionLost()) {
        ConexionPerdida = std::current_exception();
        done(mb::IdCancel);
        return;
    }
    ShowCustomMessage("Error haciendo login", "", mb::IconError);
}

void TFTouchLogin::signedIn(const std::string &key) {
    Identificado = true;
    if (args_.Settings) {
        // A failure to store the name is only logged: the user has already been identified and the
        // login still closes with success.
        try {
            args_.Settings->SetUltimoUsuario(key);
        } catch (const std::exception &e) {
            framework::logError(std::string("Último usuario no guardado: ") + e.what());
        }
    }
    done(mb::IdOk);
}

void TFTouchLogin::TagLogin(const std::string &tagText) {
    // A card read while a check runs follows it.
    AfterChecks([this, tagText] { TagLoginNow(tagText); });
}

void TFTouchLogin::TagLoginNow(const std::string &tagText) {
    const auto refused = [] {
        ShowCustomMessage("USUARIO Y/O PASSWORD INCORRECTOS!", "", mb::IconInformation, 0, true, false);
    };
    // Refused without asking the database: the button route passes Login an empty tag, so an empty
    // card text must not reach it as a card.
    if (tagText.empty()) {
        refused();
        return;
    }
    TUsuario &user = args_.User;
    Check([&user, tagText](Reads &r) { return user.Login(*r.Query, false, tagText); },
          [this, refused](int result) {
              if (result < 1) {
                  refused();
                  return;
              }
              EditLogin->setText(QString::fromStdString(args_.User.LOGIN));
              signedIn(EditLogin->text().toStdString());
          });
}

void TFTouchLogin::FormShow() {
    sbStatus->showMessage(QString::fromStdString(args_.BusinessDBName));
    FormResize();
}

// The number of cells depends on the window's size, so the grid is made again from nothing and
// returns to its first page.
void TFTouchLogin::FormResize() {
    if (!grid_)
        return;
    grid_->Clear();
    BuildUserButtons();
    grid_->ShowPage(0);
}

void TFTouchLogin::showEvent(QShowEvent *event) {
    TFTouchBaseForm::showEvent(event);
    FormShow();
    // The benchmarks' start-up clock stops when the shown login has been painted.
    if (TRefreshTrace::Enabled())
        QTimer::singleShot(0, this, [] { TRefreshTrace::Mark("login"); });
}

void TFTouchLogin::resizeEvent(QResizeEvent *event) {
    TFTouchBaseForm::resizeEvent(event);
    layoutMain();
    if (isVisible())
        FormResize();
}

void TFTouchLogin::FormClose() {
    if (args_.TagLoginHook)
        *args_.TagLoginHook = nullptr;
    grid_.reset();
    waiting_.clear();
}

void TFTouchLogin::botonSalirClick() {
    // With onExit_ set, leaving does not wait for a check: the callback runs and the login closes
    // at once. The destructor then sees to a check under way.
    if (onExit_) {
        onExit_();
        done(mb::IdCancel);
        return;
    }
    // A check under way ends first: its answer is given, then the login closes.
    if (checking_)
        exitAsked_ = true;
    else
        done(mb::IdCancel);
}

// Escape comes this way, and waits for a check as the exit button does without onExit_.
void TFTouchLogin::reject() {
    if (checking_)
        exitAsked_ = true;
    else
        TFTouchBaseForm::reject();
}

void TFTouchLogin::exitIfAsked() {
    // Not when the check's answer closed the login already (signed in, or the connection lost).
    if (std::exchange(exitAsked_, false) && isVisible())
        done(mb::IdCancel);
}

bool TFTouchLogin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == EditLogin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Escape) {
            focusPreviousChild();
            return true;
        }
    }
    return TFTouchBaseForm::eventFilter(watched, event);
}
