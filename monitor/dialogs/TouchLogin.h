#pragma once
// The touch login: one large button for the administrator and one per seller;
// a touch asks the pressed user's password (on the on-screen keyboard) or PIN
// (on the PIN pad) when that user has one, and signs the user in with
// TUsuario::Login. The buttons know only whether a secret is needed; the
// secret itself is checked by the database.
//
//   TTouchLoginArgs args{user, sellers, businessTransaction};
//   args.UsarIdPIN = ...; args.Settings = settings; ...
//   if (TFTouchLogin::Run(owner, args)) ... user now holds the signed-in person
//
// The checks (the administrator's row, each password, PIN or card) run
// aside (monitor/startup/Aside.h) while the login stays on screen and takes
// touches: a touch that needs a check's answer (another user's button, a
// card read) waits for it and follows in order; the exit asked for meanwhile
// closes the login once the answer is given.
//
// A check that finds the database out of reach closes the login with nobody
// identified: no later check could be made on that connection, and the
// caller makes it anew (start-up's retry loop, the main window's watch). Run
// throws that error once the login is closed.
#include "touch/TouchBaseForm.h"

#include <QColor>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QStatusBar;
class TConfigMonitor;
class TGPanel;
class TImageList;
class TPlantillaVendedores;
class TAside;
class TSetTouchBtn;
class TUsuario;
namespace db {
class Query;
class Transaction;
}  // namespace db

struct TTouchLoginArgs {
    TUsuario &User;                 // signed in on success: the current user, or a scratch user
    TPlantillaVendedores &Sellers;  // the active sellers, not owned
    // On the business database: the user checks run on that connection, on a
    // read-only transaction of the login's own, each ending it (a check runs
    // while the window's events go on, and what they read meanwhile reads on
    // the caller's transactions).
    db::Transaction &Transaction;
    bool UsarIdPIN = false;         // "Seguridad\UsarIdPIN": sellers sign in with their PIN
    TConfigMonitor *Settings = nullptr;  // the last user (UltimoUsuario); none: not kept
    QColor StatusColor = QColor(8, 158, 95);
    std::string BusinessDBName;     // shown in the status bar
    const TImageList *NavImages = nullptr;       // the page buttons' pictures, 32 and 48 pixels
    const TImageList *NavImagesLarge = nullptr;
    // The data module's tag hook: pointed at TagLogin while the login is open.
    std::function<void(const std::string &tagText)> *TagLoginHook = nullptr;
    // Where the checks run (the data module's); none: here and now.
    TAside *Aside = nullptr;
    // A check that found the connection lost while the login was open (the
    // server started again meanwhile): makes the connections anew where they
    // were, on the check's thread, throwing when it cannot; the check is then
    // made once more with what was typed. None: the login closes (see above).
    std::function<void()> Reconnect = nullptr;
};

class TFTouchLogin : public TFTouchBaseForm {
    Q_OBJECT
public:
    TFTouchLogin(QWidget *owner, const TTouchLoginArgs &args, const std::string &permisoDescripcion = "",
                 const std::string &permisoTipo = "");
    ~TFTouchLogin() override;

    // Shows a login modally; whether a user was identified. Throws the error
    // of a connection found lost. `onExit` (the start's sign-in): its
    // "Salir" ends the program, at once, a check under way or not (its
    // answer is not waited for); without it "Salir" closes the login, once
    // a check under way has answered.
    static bool Run(QWidget *owner, const TTouchLoginArgs &args, std::function<void()> onExit = {});

    bool Identificado = false;
    const bool UsarIdPIN;
    // The error of a check that found the connection lost (the login closed).
    std::exception_ptr ConexionPerdida;

    TGPanel *pnTop;
    QLabel *imgUser;
    QLabel *lbUltimoUsuario;
    QLineEdit *EditLogin;
    QLabel *lbPermiso, *lbTipoPermiso;
    TGPanel *pnUsers;
    QStatusBar *sbStatus;

    void BuildUserButtons();
    void UserButtonClick();
    void TagLogin(const std::string &tagText);

    TSetTouchBtn *Grid() const { return grid_.get(); }
    // The side of a user button's cell: 200 pixels on a maximised login on a
    // screen wider than 1024 pixels, else 150.
    static int CellSize(bool maximised, int screenWidth) { return maximised && screenWidth > 1024 ? 200 : 150; }
    // Whether the user of the key must type a secret (a password, or a PIN in PIN mode).
    bool NecesitaClave(const std::string &key) const;

    void botonSalirClick() override;
    // Asked for while a check of the database is under way (the window's
    // events run meanwhile): the login closes once the check's answer is given.
    void reject() override;

protected:
    void FormShow();
    void FormResize();
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutMain();
    void signedIn(const std::string &key);
    // A check that failed (called in its catch): said so, or, for a connection
    // found lost, the login closed with the error kept.
    void checkFailed(const std::exception &e);
    // What the checks read with, on the business database: made by the
    // first check and freed by a last call, both aside.
    struct Reads;
    // A check: `read` aside, then `answered` with its result here; its
    // failure is checkFailed's.
    void Check(std::function<int(Reads &)> read, std::function<void(int)> answered);
    // A touch that needs the answer of a check under way follows it.
    void AfterChecks(std::function<void()> touch);
    void SignInAs(const std::string &key);
    void TagLoginNow(const std::string &tagText);
    // After a check: the exit asked for meanwhile, unless the login closed already.
    void exitIfAsked();
    bool checking_ = false;
    bool exitAsked_ = false;
    std::function<void()> onExit_;
    TTouchLoginArgs args_;
    std::shared_ptr<Reads> reads_;
    std::deque<std::function<void()>> waiting_;
    bool adminNeedsSecret_ = false;  // the administrator's row, once read
    std::unique_ptr<TSetTouchBtn> grid_;
    std::unique_ptr<TImageList> imlUser_;
    std::map<std::string, bool> needsSecret_;
};
