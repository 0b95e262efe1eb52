#pragma once
// The data half of the order board: keeps what the last refresh read (the
// rows in board order, the dish summary, the chart slices, the course list)
// and carries out the cook's changes (state buttons, header gestures,
// double-click, moving a menu dish) on the database. The board widget holds
// one and draws from it; nothing here shows a window except the messages that
// go through ShowCustomMessage.
//
// Reads: the board's own reads run away from the window (TBoardReader), which
// hands what it read to Apply; Refresh reads the same on the calling thread,
// in a snapshot transaction of its own on the connection of the read
// transaction given; the parked-ticket lock check runs in that one, read only
// and read committed. Each read ends its transaction; a board read that meets
// a lock the engine denied is made again at once, as the reader's are
// (ReadAgainOnLockDenied).
//
// Writes: each user action is one transaction of the statement's transaction
// object, committed once at its end. Each reaches exactly the lines the board
// read, or none (see TLineaComandaData). On any failure the transaction is
// rolled back, the lines keep the state they had, the error is shown (Notify,
// error icon: kNotSavedMessage for a database out of reach, kNotSavedPrefix
// and the engine's text for other errors; a conflict with another monitor's
// change of the same lines shows kConflictMessage, a line no longer as the
// board read it kLineChangedMessage or kMenuChangedMessage, warning icon) and
// the action answers Failed, after which the caller reloads the board, or
// OutOfReach for a database out of reach. A database lost while the change
// was being committed leaves it uncertain (Uncertain): the engine may have
// stored it before its answer was lost, so the cook is told just that, and
// once the database is back CheckUncertain reads what is stored and says so. Every path that writes a state needs
// the MONITOR save right; moving a menu dish needs the MEN_CMB_PK save right;
// a right that cannot be read fails the action the same way (nothing is
// written, the cook is told); none writes into a database file that is no
// longer in place.
#include "monitor/board/BoardQuery.h"
#include "monitor/board/BoardReads.h"
#include "monitor/board/BoardRow.h"
#include "monitor/board/BoardSummary.h"
#include "monitor/board/LineaComanda.h"
#include "framework/MessageHook.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The signed-in user's rights, asked at each action (never cached). A missing
// callback counts as no right; a callback that throws could not read it.
struct BoardPermissions {
    std::function<int()> PermisoMonitor;     // value of permission "MONITOR"
    std::function<int()> PermisoCambioMenu;  // value of permission "MEN_CMB_PK"
    int BitGuardar = 2;                      // the save weight
};

enum class WriteResult {
    Done,       // written and committed
    Unchanged,  // nothing to write (a state that does not advance, a drop that is not allowed)
    Refused,    // the user lacks the right; nothing written
    Failed,     // rolled back and reported; reload the board
    OutOfReach,  // the database could not be reached: rolled back and reported, nothing to reload; the
                 // cook's choice may stand, to be applied again once it is back
    Uncertain    // the database went away while the change was committed: it may be stored or not; said so,
                 // and checked once it is back (CheckUncertain); the cook's choice stands meanwhile
};

// What a change made away from the window's thread says and tells (its
// messages, the database found out of reach or no longer in place): kept
// and handed back with its answer, to be said on the window's thread
// (TPanelMonitorData::Replay), in the order they came.
struct TBoardNotices {
    std::vector<framework::MessageRequest> Messages;
    bool ConnectionLost = false;
    bool DatabaseGone = false;
};

// A change whose commit met the database gone: what it wrote, to be read again.
struct UncertainChange {
    struct Dish {
        TLineaComandaData Line;  // as the change left it
        DishWrite Written;       // every column the change set in its rows
    };
    std::vector<Dish> Dishes;  // a move: the dragged dish, then its target
    bool Move = false;         // a menu move
};

class TPanelMonitorData {
public:
    // What a write that met another monitor's change of the same lines shows.
    static constexpr const char *kConflictMessage =
        "Otro monitor ha cambiado estas líneas al mismo tiempo. El tablero ya muestra su estado actual.";
    // What a write says that found its line no longer as the board read it
    // (another monitor moved the menu's dishes, a terminal sent the order
    // again): nothing was written and the board is read again.
    static constexpr const char *kLineChangedMessage =
        "Esta comanda ha cambiado en otro monitor o en el TPV.\nNo se ha guardado nada: vuelva a seleccionar el plato.";
    static constexpr const char *kMenuChangedMessage =
        "Esta comanda ha cambiado en otro monitor o en el TPV.\nNo se ha movido nada: vuelva a mover el plato.";
    // What a change that could not be written says: the database is out of
    // reach (kNotSavedMessage), or before the engine's text (kNotSavedPrefix).
    static constexpr const char *kNotSavedMessage =
        "No se ha guardado el cambio: no hay conexión con la base de datos. Vuelva a intentarlo cuando se recupere.";
    static constexpr const char *kNotSavedPrefix = "No se ha guardado el cambio:\n\n";
    // What a change says whose commit met the database gone, and what the
    // check once it is back says before each dish as it is stored.
    static constexpr const char *kUncertainMessage =
        "Se ha perdido la conexión mientras se guardaba el cambio: no se sabe si ha llegado a guardarse. Se "
        "comprobará en cuanto vuelva la conexión.";
    static constexpr const char *kUncertainStored = "Ha vuelto la conexión: el cambio sí se había guardado.";
    static constexpr const char *kUncertainNotStored =
        "Ha vuelto la conexión: el cambio no está guardado. Vuelva a hacerlo si aún hace falta.";
    // What a read before a change (whether its ticket is held) says before the engine's words.
    static constexpr const char *kNotReadMessage =
        "No se ha podido leer la comanda en la base de datos. Vuelva a intentarlo.";
    // What the board shows once the database file is no longer in place.
    static constexpr const char *kDatabaseGoneMessage =
        "La base de datos ya no está en su sitio; no se guarda nada hasta reiniciar el programa.";

    // Not owned: the transaction of the reads on this thread (read only, read
    // committed) and the update statement, whose transaction the writes start
    // and end.
    TPanelMonitorData(db::Transaction &reads, db::Statement &statement);
    ~TPanelMonitorData();
    TPanelMonitorData(const TPanelMonitorData &) = delete;
    TPanelMonitorData &operator=(const TPanelMonitorData &) = delete;

    BoardMonitor Monitor;
    BoardSettings Settings;  // the owner keeps them current before each refresh
    BoardPermissions Permissions;
    // How errors and refusals reach the cook; ShowCustomMessage at once when
    // empty. The board widget makes them wait until the event that caused
    // them is over: a message box runs an event loop, and a reload queued
    // before it would free the line widgets the event is still using.
    std::function<void(const framework::MessageRequest &)> Notify;

    // The database file of an embedded connection removed or replaced under
    // the program (db::Database::fileInPlace): the engine keeps writing into
    // the file it opened, which is lost. From the first time this is seen,
    // at a refresh or before a write, every write is refused (Refused) and
    // OnDatabaseGone runs once; without it, kDatabaseGoneMessage is shown
    // once through Notify.
    std::function<void()> OnDatabaseGone;
    // A read of a right or a write that found the database out of reach: the
    // owner learns it here (it says so once for the whole program), the
    // action answers Failed and the cook is told that the change was not
    // saved.
    std::function<void()> OnConnectionLost;
    bool DatabaseGone() const { return databaseGone_; }
    // The connection the changes are written on.
    db::Database &WriteDatabase() const { return statement_.transaction().database(); }

    // While one lives, what this thread's calls of the data would say or
    // tell (Notify, OnConnectionLost, OnDatabaseGone) is kept in `notices`
    // instead: a change made aside. Replay says it afterwards, here.
    class Collecting {
    public:
        explicit Collecting(TBoardNotices &notices);
        ~Collecting();
        Collecting(const Collecting &) = delete;
        Collecting &operator=(const Collecting &) = delete;

    private:
        TBoardNotices *previous_;
    };
    void Replay(const TBoardNotices &notices);
    // What a change says when the database is known to be out of reach (the
    // banner is up), made without a call: as a change that found it so.
    WriteResult OutOfReachNow();
    // False once the database is no longer in place (see above).
    bool CheckDatabaseInPlace();

    // What the last refresh produced.
    BoardRows Rows;                              // in board order
    std::vector<SummaryGroup> Summary;           // menus only when ResumenDesglosado is on
    std::vector<SummaryGroup> SummaryALaCarte;   // filled only when ResumenDesglosado is on
    bool ShowALaCarte = false;                   // the second list is visible
    std::vector<ChartSlice> Chart;
    int StateFilter = 0;   // state index of the last refresh
    int CourseFilter = 0;  // course number of the last refresh, 0 for all
    std::optional<std::vector<std::string>> Courses;  // the course list, when the refresh read it

    // What a refresh of the monitor, the settings and a filter asks for.
    BoardRequest Request(const BoardFilter &filter, bool withCourses = false) const;
    // Reads what a refresh asks for, here and now, in the read transaction
    // (the open lines are held from one read to the next, see TBoardLines).
    BoardSnapshot Read(const BoardRequest &request);
    // The transaction Read reads in (a snapshot, read only, on the connection
    // of the reads), and what runs at the start of each attempt of a read
    // (its number, from 0): tests change and hold them.
    db::Transaction &BoardTransaction();
    std::function<void(int attempt)> AtReadAttempt;
    // Takes what a refresh read.
    void Apply(BoardSnapshot snapshot);
    // Reads the board, the summary and the chart (and the course list when
    // asked) here and now. Errors of the queries reach the caller.
    void Refresh(const BoardFilter &filter, bool withCourses = false);

    // Whether the user holds the MONITOR save right (the window shows the state
    // buttons by it). Throws when the right cannot be read.
    bool CanChangeStates() const;
    LineWriteContext WriteContext() const;

    // The state buttons and the header gestures: applies the state to the
    // given lines ("3" finishes them; "-1" also writes the incident text).
    // The chart comes back with the reload that follows every change.
    WriteResult ApplyState(const std::vector<TLineaComandaData *> &lines, const std::string &state,
                           const std::string &incident = "");
    // The double-click on a dish: "0" → "1", "1" → "2", "2" → finished; any
    // other state writes nothing.
    WriteResult AdvanceState(TLineaComandaData &line);

    // VALIDADO "S" on the parked ticket: it is open on another terminal (named
    // in terminal). No row counts as not locked.
    bool IsTicketLocked(int serie, int ticket, std::string &terminal);
    // Before dragging a menu dish: false (with the message shown) when its
    // parked ticket is locked or the check fails.
    bool LineStartDrag(const TLineaComandaData &line);
    // Dropping menu dish `dragged` on `target` of the same menu group: the
    // move written (WriteMenuMove), then the rows read following it (FollowMove).
    WriteResult LineDragDrop(const TLineaComandaData &dragged, TLineaComandaData &target);
    WriteResult WriteMenuMove(const TLineaComandaData &dragged, TLineaComandaData &target);
    // The rows read keep what a move of `target`'s menu (`from` to `to`) renumbered, until they are read again.
    void FollowMove(const TLineaComandaData &target, int from, int to);

    // Header gestures: 2 swipe right "3", 24 check mark "2", 27 circle "1".
    static std::optional<std::string> GestureState(int gestureId);

    // The change left uncertain by a database lost at its commit, if any.
    const std::optional<UncertainChange> &Uncertain() const { return uncertain_; }
    // Once the database is back: reads every column the uncertain change set
    // in each row it wrote (state, finished mark, incident text, a move's
    // positions) and tells the cook (Notify): stored when they all hold what
    // it set, and each dish as it is now. Answers the lines whose change is
    // stored (a move: none), or nothing when no change was uncertain. A database still out of reach
    // keeps the change uncertain (OnConnectionLost); another error lets it go
    // and is said.
    std::optional<std::vector<TLineaComandaData>> CheckUncertain();

private:
    bool HasRight(const std::function<int()> &permiso) const;
    // The right read for a change: nothing (the failure reported) when it
    // could not be read.
    std::optional<bool> MayWrite(const std::function<int()> &permiso, WriteResult &failure) const;
    // `change`: the error stopped a change the cook asked for; `stale`: what
    // a line no longer as the board read it says. Failed or OutOfReach.
    WriteResult Report(const std::exception &e, bool change, const char *stale = kLineChangedMessage) const;
    void Show(const std::string &message, const std::string &caption, int flags, bool beep) const;
    void TellConnectionLost() const;
    void TellDatabaseGone();
    // Commits the change; a database lost there leaves it uncertain.
    void CommitChange(db::Transaction &tr, UncertainChange change);
    db::Transaction &reads_;
    db::Statement &statement_;
    std::unique_ptr<db::Transaction> boardTransaction_;
    std::unique_ptr<TBoardReads> boardReads_;
    std::atomic<bool> databaseGone_{false};
    std::optional<UncertainChange> uncertain_;
};
