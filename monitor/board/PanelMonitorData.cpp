/*
 * Holds what the last board read produced and carries out the cook's changes on the database. Each
 * change takes the same path: right checked, database file checked, transaction started, rows
 * written through the one shared statement, then CommitChange. An exception on that path leads to
 * a rollback and to Report, which turns it into a message and a WriteResult. Messages and outage
 * notices can be diverted, per thread, into a TBoardNotices for Replay to say later. A connection
 * lost during the commit leaves the change in uncertain_, where CheckUncertain picks it up to
 * compare it with the stored rows.
 */
#include "monitor/board/PanelMonitorData.h"

#include "framework/MessageHook.h"
#include "framework/StrUtils.h"
#include "monitor/board/BoardSummary.h"
#include "monitor/board/RefreshTrace.h"

#include <algorithm>
#include <exception>

namespace {

const char *const kCaptionMover = "Mover posición plato";

// The three fields a state change may alter, copied before it alters them. The pointer is not
// owned: the line must outlive the action that saved it.
struct SavedLine {
    TLineaComandaData *line;
    std::string estado, descIncidencia;
    bool finalizado;
};

void Restore(const std::vector<SavedLine> &saved)
{
    for (const SavedLine &s : saved) {
        s.line->Estado = s.estado;
        s.line->DescIncidencia = s.descIncidencia;
        s.line->Finalizado = s.finalizado;
    }
}

// A commit that met the database gone: the engine may have stored the change.
class LostAtCommit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Used where an error is already being handled: an exception thrown by the rollback would take the
// place of the one that still has to be reported.
void RollbackQuietly(db::Transaction &tr)
{
    try {
        if (tr.inTransaction()) tr.rollback();
    } catch (const std::exception &) {
        // The connection is gone: the engine drops the transaction with it.
    }
}

// The notices of the change this thread makes aside, if it makes one.
thread_local TBoardNotices *collecting = nullptr;

}  // namespace

// Keeps the collector that was active before, so collectors can nest. The pointer is per thread:
// create and destroy the object on the thread that makes the change.
TPanelMonitorData::Collecting::Collecting(TBoardNotices &notices) : previous_(collecting)
{
    collecting = &notices;
}

TPanelMonitorData::Collecting::~Collecting() { collecting = previous_; }

// The two flags carry no position among the messages, so they are told first and the messages
// follow in their own order. If a collector is active on the calling thread, everything lands in
// that one instead of being shown.
void TPanelMonitorData::Replay(const TBoardNotices &notices)
{
    if (notices.DatabaseGone) TellDatabaseGone();
    if (notices.ConnectionLost) TellConnectionLost();
    for (const framework::MessageRequest &m : notices.Messages) Show(m.message, m.caption, m.flags, m.beep);
}

// A collector takes precedence over the callback, and repeated losses merge into one flag. With
// neither present nothing happens here, which is why Report shows a text itself for a failed read
// when OnConnectionLost is empty.
void TPanelMonitorData::TellConnectionLost() const
{
    if (collecting)
        collecting->ConnectionLost = true;
    else if (OnConnectionLost)
        OnConnectionLost();
}

void TPanelMonitorData::TellDatabaseGone()
{
    if (collecting) {
        collecting->DatabaseGone = true;
        return;
    }
    if (OnDatabaseGone)
        OnDatabaseGone();
    else
        Show(kDatabaseGoneMessage, "", mb::IconError, true);
}

// Feeds the database's own lost-connection error through Report as a failed change, so the cook
// reads the same words as after a real attempt.
WriteResult TPanelMonitorData::OutOfReachNow()
{
    return Report(statement_.transaction().database().lostError(), true);
}

TPanelMonitorData::TPanelMonitorData(db::Transaction &reads, db::Statement &statement)
    : reads_(reads), statement_(statement)
{
}

TPanelMonitorData::~TPanelMonitorData() = default;

bool TPanelMonitorData::CheckDatabaseInPlace()
{
    // Nothing resets this flag: a file put back later does not allow writes again while this
    // object lives.
    if (databaseGone_) return false;
    if (statement_.transaction().database().fileInPlace()) return true;
    // Told once, by whoever found it first.
    if (!databaseGone_.exchange(true)) TellDatabaseGone();
    return false;
}

BoardRequest TPanelMonitorData::Request(const BoardFilter &filter, bool withCourses) const
{
    BoardRequest r;
    r.Monitor = Monitor;
    r.Filter = filter;
    r.Settings = Settings;
    r.WithCourses = withCourses;
    return r;
}

// The check is made for its side effect of telling that the file is gone. Its answer is not used,
// so the rows just read are taken either way.
void TPanelMonitorData::Apply(BoardSnapshot s)
{
    CheckDatabaseInPlace();
    Rows = std::move(s.Rows);
    Summary = std::move(s.Summary);
    SummaryALaCarte = std::move(s.SummaryALaCarte);
    ShowALaCarte = s.ShowALaCarte;
    Chart = std::move(s.Chart);
    StateFilter = s.StateFilter;
    CourseFilter = s.CourseFilter;
    Courses = std::move(s.Courses);
}

db::Transaction &TPanelMonitorData::BoardTransaction()
{
    // On the connection of the reads.
    if (!boardTransaction_)
        boardTransaction_ = std::make_unique<db::Transaction>(reads_.database(), TBoardReads::Options());
    return *boardTransaction_;
}

BoardSnapshot TPanelMonitorData::Read(const BoardRequest &request)
{
    // Creating the reader also creates boardTransaction_, so both lambdas below can dereference it
    // directly.
    if (!boardReads_) boardReads_ = std::make_unique<TBoardReads>(BoardTransaction());
    return ReadAgainOnLockDenied(
        [&](int attempt) {
            if (AtReadAttempt) AtReadAttempt(attempt);
            db::ReadScope scope(*boardTransaction_);
            boardReads_->Start();
            return boardReads_->Read(request);
        },
        [&] {
            // What a read that failed half-way held is no longer sure.
            RollbackQuietly(*boardTransaction_);
            // The open lines are carried from one read to the next. Without dropping them, the new
            // attempt would build on what the failed one left half updated.
            boardReads_->Lines().Invalidate();
        });
}

void TPanelMonitorData::Refresh(const BoardFilter &filter, bool withCourses)
{
    // Apply runs once Read has returned: if the read throws, the previous rows, summary and chart
    // stay as they were.
    Apply(Read(Request(filter, withCourses)));
}

// All bits of the weight must be set. With BitGuardar 2, a value of 3 passes (3 & 2 = 2) and 5
// does not (5 & 2 = 0). The weight must not be 0, as the test would then pass for any value.
bool TPanelMonitorData::HasRight(const std::function<int()> &permiso) const
{
    if (!permiso) return false;
    const int w = Permissions.BitGuardar;
    return (permiso() & w) == w;
}

// Three outcomes: true, false for a right the user lacks, and nothing when reading it threw. Only
// in the last case is `failure` set, already reported, and the caller returns it as it is.
std::optional<bool> TPanelMonitorData::MayWrite(const std::function<int()> &permiso, WriteResult &failure) const
{
    try {
        return HasRight(permiso);
    } catch (const std::exception &e) {
        failure = Report(e, true);
        return std::nullopt;
    }
}

bool TPanelMonitorData::CanChangeStates() const
{
    return HasRight(Permissions.PermisoMonitor);
}

LineWriteContext TPanelMonitorData::WriteContext() const
{
    return LineWriteContext{Monitor.CodMon, Settings.RetrocederEstado, Settings.ResaltarLineasCanceladas};
}

// Three ways out, tried in this order. The collector comes first because a change made aside runs
// away from the window's thread, where neither Notify nor a message box should be reached.
void TPanelMonitorData::Show(const std::string &message, const std::string &caption, int flags, bool beep) const
{
    if (collecting) {
        framework::MessageRequest m;
        m.message = message;
        m.caption = caption;
        m.flags = flags;
        m.beep = beep;
        collecting->Messages.push_back(m);
        return;
    }
    if (!Notify) {
        ShowCustomMessage(message, caption, flags, 0, beep, false);
        return;
    }
    framework::MessageRequest m;
    m.message = message;
    m.caption = caption;
    m.flags = flags;
    m.beep = beep;
    Notify(m);
}

void TPanelMonitorData::CommitChange(db::Transaction &tr, UncertainChange change)
{
    try {
        tr.commit();
    } catch (const db::Error &e) {
        // Any other commit error is a plain failure and goes on unchanged. Only a lost connection
        // leaves the outcome open, so only then is the change kept for CheckUncertain.
        if (!e.connectionLost()) throw;
        uncertain_ = std::move(change);
        throw LostAtCommit(e.what());
    }
}

// Turns an exception into a message and the action's result. LostAtCommit is not a db::Error:
// without its own test it would fall through to the last Show and claim the change was not saved.
// `change` picks between the "not saved" and "not read" wording, and `stale` is used for
// StaleLineError alone.
WriteResult TPanelMonitorData::Report(const std::exception &e, bool change, const char *stale) const
{
    // Not "not saved": the answer was lost, not the change.
    if (dynamic_cast<const LostAtCommit *>(&e)) {
        TellConnectionLost();
        Show(kUncertainMessage, "", mb::IconWarning, true);
        return WriteResult::Uncertain;
    }
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e); dbError && dbError->connectionLost()) {
        // The owner shows the outage once for the whole program; a change
        // that was asked for is still said to be lost, right now.
        TellConnectionLost();
        if (change)
            Show(kNotSavedMessage, "", mb::IconError, true);
        else if (!OnConnectionLost)
            Show(FailureText(kNotReadMessage, e.what()), "", mb::IconError, false);
        return WriteResult::OutOfReach;
    }
    // Two cooks on one line at the same moment: the later one's change is
    // rolled back and the reload that follows every failed write shows what
    // the other one did.
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e); dbError && dbError->updateConflict()) {
        Show(kConflictMessage, "", mb::IconWarning, true);
        return WriteResult::Failed;
    }
    // The board showed the lines as they were before another monitor or a
    // terminal changed them: the reload shows them as they are now.
    if (dynamic_cast<const StaleLineError *>(&e)) {
        Show(stale, "", mb::IconWarning, true);
        return WriteResult::Failed;
    }
    Show(change ? std::string(kNotSavedPrefix) + e.what() : FailureText(kNotReadMessage, e.what()), "", mb::IconError,
         false);
    return WriteResult::Failed;
}

// All lines go in one transaction, so an error on the third also undoes the first two, in the
// database and in memory. The right is checked before the list: without it even an empty list
// answers Refused, with it an empty list answers Unchanged.
WriteResult TPanelMonitorData::ApplyState(const std::vector<TLineaComandaData *> &lines, const std::string &state,
                                          const std::string &incident)
{
    WriteResult result = WriteResult::Failed;
    const std::optional<bool> allowed = MayWrite(Permissions.PermisoMonitor, result);
    if (!allowed) return result;
    result = WriteResult::Unchanged;
    if (!*allowed || (!lines.empty() && !CheckDatabaseInPlace())) {
        result = WriteResult::Refused;
    } else if (!lines.empty()) {
        const LineWriteContext c = WriteContext();
        db::Transaction &tr = statement_.transaction();
        std::vector<SavedLine> saved;
        UncertainChange change;
        try {
            tr.ensureStarted();
            for (TLineaComandaData *line : lines) {
                // A line whose key was not read whole is passed over, and the others are still
                // written.
                if (!line->Addressable) continue;
                // Must come before the fields change below, since Restore can only put back what
                // was saved here.
                saved.push_back({line, line->Estado, line->DescIncidencia, line->Finalizado});
                DishWrite written;
                // Finishing sets the mark and leaves Estado alone, in contrast to the double-click
                // in AdvanceState, which also makes the line in memory read "3".
                if (state == EstadoPrep::Finalizado) {
                    line->Finalizado = true;
                    written = line->FinishWrite(c);
                    line->UpdateFinished(statement_, c);
                } else {
                    // The line is changed before the write because StateWrite and UpdateState take
                    // the values from the line itself.
                    line->Estado = state;
                    written = line->StateWrite(c);
                    line->UpdateState(statement_, c);
                    if (state == EstadoPrep::Incidencia) {
                        line->DescIncidencia = incident;
                        // Merged into the same record, so a later check compares both: ESTADO_PREP
                        // "-1" and the incident text.
                        written.Add(line->IncidentWrite());
                        line->UpdateIncident(statement_, c);
                    }
                }
                // Stores a copy of the line as changed. If the commit is lost, Restore puts the
                // board's line back while this copy keeps the new values.
                change.Dishes.push_back({*line, written});
            }
            statement_.close();
            {
                TRefreshTrace trace("commit");
                CommitChange(tr, std::move(change));
            }
            result = WriteResult::Done;
        } catch (const std::exception &e) {
            // Report comes last: its message box may run an event loop, and by then the
            // transaction is over and the lines read as before.
            RollbackQuietly(tr);
            Restore(saved);
            result = Report(e, true);
        }
    }
    return result;
}

// One step per call, in its own transaction. The state is tested before the right, so a line that
// cannot advance answers Unchanged without the right being asked.
WriteResult TPanelMonitorData::AdvanceState(TLineaComandaData &line)
{
    const std::string from = line.Estado;
    if (!line.Addressable ||
        (from != EstadoPrep::Espera && from != EstadoPrep::Preparacion && from != EstadoPrep::Listo))
        return WriteResult::Unchanged;
    WriteResult failure = WriteResult::Failed;
    const std::optional<bool> allowed = MayWrite(Permissions.PermisoMonitor, failure);
    if (!allowed) return failure;
    if (!*allowed || !CheckDatabaseInPlace()) return WriteResult::Refused;

    const LineWriteContext c = WriteContext();
    db::Transaction &tr = statement_.transaction();
    const bool finalizado = line.Finalizado;
    try {
        tr.ensureStarted();
        DishWrite written;
        // A ready dish needs its own branch because UpdateState rejects "3" with
        // std::invalid_argument.
        if (from == EstadoPrep::Listo) {
            // ESTADO_PREP stays "2" in the row; only the line in memory reads "3".
            line.Estado = EstadoPrep::Finalizado;
            line.Finalizado = true;
            written = line.FinishWrite(c);
            line.UpdateFinished(statement_, c);
        } else {
            line.Estado = from == EstadoPrep::Espera ? EstadoPrep::Preparacion : EstadoPrep::Listo;
            written = line.StateWrite(c);
            line.UpdateState(statement_, c);
        }
        statement_.close();
        CommitChange(tr, UncertainChange{{{line, written}}});
        return WriteResult::Done;
    } catch (const std::exception &e) {
        RollbackQuietly(tr);
        // DescIncidencia needs no undoing, as this path does not write it.
        line.Estado = from;
        line.Finalizado = finalizado;
        return Report(e, true);
    }
}

// `terminal` is assigned only when the ticket is locked, otherwise it keeps what the caller put in
// it. Query errors go up to the caller, and the scope ends the read transaction in that case too.
bool TPanelMonitorData::IsTicketLocked(int serie, int ticket, std::string &terminal)
{
    db::ReadScope scope(reads_);
    db::Query q(reads_);
    BoardQuery::SetTicketLock(q, serie, ticket);
    q.open();
    bool locked = false;
    if (!q.isEmpty() && MarcaSi(q.field("VALIDADO").asString())) {
        locked = true;
        terminal = q.field("ID_TERMINAL").asString();
    }
    q.close();
    return locked;
}

bool TPanelMonitorData::LineStartDrag(const TLineaComandaData &line)
{
    std::string terminal;
    try {
        if (!IsTicketLocked(line.SerieAparcado, line.TicketAparcado, terminal)) return true;
    } catch (const std::exception &e) {
        // Passed as a read, not a change: nothing has been moved yet, so the text says the order
        // could not be read. The drag is then refused, as the lock is unknown.
        Report(e, false);
        return false;
    }
    Show("Ticket bloqueado en otra sesión\nen el terminal " + terminal, kCaptionMover, mb::IconWarning, true);
    return false;
}

WriteResult TPanelMonitorData::LineDragDrop(const TLineaComandaData &dragged, TLineaComandaData &target)
{
    // Taken before the write, which gets `target` by non-const reference and may renumber it. The
    // rows in memory follow only after Done; an uncertain move leaves them as read.
    const int from = dragged.NumLinMenu, to = target.NumLinMenu;
    const WriteResult r = WriteMenuMove(dragged, target);
    if (r == WriteResult::Done) FollowMove(target, from, to);
    return r;
}

// Repeats the database's renumbering on the rows in memory. Moving 2001 to 2003 gives 2001 → 2003,
// 2002 → 2001 and 2003 → 2002, and the kitchen-order numbers move with the positions. A row
// without a group is matched as one with an empty group.
void TPanelMonitorData::FollowMove(const TLineaComandaData &target, int from, int to)
{
    const MenuMove move = target.MoveOf(from, to);
    Rows = Rows.Changed([&move](BoardRow &r) {
        move.Apply(r.IdComanda, r.NumLin, r.Grupo.value_or(""), r.NumLinMenu, r.NumLinComanda);
    });
}

WriteResult TPanelMonitorData::WriteMenuMove(const TLineaComandaData &dragged, TLineaComandaData &target)
{
    // Tested before the right, so a drop that means nothing passes without a message.
    if (!target.AcceptsMenuDrop(dragged)) return WriteResult::Unchanged;
    WriteResult failure = WriteResult::Failed;
    const std::optional<bool> allowed = MayWrite(Permissions.PermisoCambioMenu, failure);
    if (!allowed) return failure;
    if (!*allowed) {
        // This refusal is said aloud, whereas ApplyState and AdvanceState return Refused for a
        // missing right without a message.
        Show("¡No dispone de permiso para modificar menús!", kCaptionMover, mb::IconWarning, true);
        return WriteResult::Refused;
    }
    if (!CheckDatabaseInPlace()) return WriteResult::Refused;
    const int from = dragged.NumLinMenu;
    const int to = target.NumLinMenu;
    db::Transaction &tr = statement_.transaction();
    try {
        // Worked out while `target` still holds the numbers the board read, because
        // MoveMenuPosition may change them.
        const MenuMove move = target.MoveOf(from, to);
        tr.ensureStarted();
        target.MoveMenuPosition(statement_, WriteContext(), from, to, dragged);
        statement_.close();
        // The dragged dish must stay first: CheckUncertain names the front one in its message.
        CommitChange(tr, UncertainChange{{{dragged, dragged.MoveWrite(move)}, {target, target.MoveWrite(move)}}, true});
        return WriteResult::Done;
    } catch (const std::exception &e) {
        RollbackQuietly(tr);
        return Report(e, true, kMenuChangedMessage);
    }
}

// The state returned can go straight to ApplyState; nothing means the gesture changes no state.
std::optional<std::string> TPanelMonitorData::GestureState(int gestureId)
{
    switch (gestureId) {
    case 2:
        return EstadoPrep::Finalizado;
    case 24:
        return EstadoPrep::Listo;
    case 27:
        return EstadoPrep::Preparacion;
    default:
        return std::nullopt;
    }
}

// Settles the change whose commit was lost by reading its rows again. No value means there was
// nothing to check, while an empty list means a check was made that confirmed no line, or that
// failed, or that concerned a move.
std::optional<std::vector<TLineaComandaData>> TPanelMonitorData::CheckUncertain()
{
    if (!uncertain_) return std::nullopt;
    const UncertainChange change = *uncertain_;
    std::vector<TLineaComandaData> stored;
    std::string dishes;
    bool all = true;
    try {
        // A transaction of its own on the write connection, so the shared statement and its
        // transaction are not touched.
        db::Transaction tr(statement_.transaction().database(), db::TransactionOptions::ReadOnly());
        db::Statement s(tr);
        // Stored only when every row the change wrote holds every column it
        // set: a column it did not compare could tell the commit never came.
        for (const UncertainChange::Dish &dish : change.Dishes) {
            const TLineaComandaData &line = dish.Line;
            const std::optional<StoredDish> now = line.ReadStored(s, dish.Written);
            // A dish no longer found at its key counts as not stored, just like one that holds
            // other values.
            const bool done = now && now->Holds(dish.Written);
            all = all && done;
            if (change.Move) continue;
            // Lines are confirmed one by one, but the message is about the whole change. With two
            // dishes of which one holds its values, the cook reads "not stored" with both listed,
            // and the list returned has that one line.
            if (done) stored.push_back(line);
            // The finished mark is looked at before the state, because a finished row may still
            // hold "2" in ESTADO_PREP and would be shown as merely ready.
            dishes += (dishes.empty() ? "" : "\n") + line.Concepto + ": " +
                      (!now               ? std::string("ya no está en el tablero")
                       : now->Finalizado ? std::string("Finalizado")
                                          : BoardSummary::ChartLabel(now->Estado));
        }
        // A move is told by the dish the cook dragged.
        if (change.Move) dishes = change.Dishes.front().Line.Concepto + (all ? ": se ha movido" : ": no se ha movido");
        tr.commit();
    } catch (const std::exception &e) {
        if (const auto *dbError = dynamic_cast<const db::Error *>(&e); dbError && dbError->connectionLost()) {
            // uncertain_ is kept here, so the next call checks the same change again.
            TellConnectionLost();
            return std::vector<TLineaComandaData>{};
        }
        // Any other error drops the change: it is reported once and not checked again.
        uncertain_.reset();
        Show("No se ha podido comprobar si se guardó el cambio:\n\n" + std::string(e.what()), "", mb::IconError,
             false);
        return std::vector<TLineaComandaData>{};
    }
    // Cleared before the message: a message box may run an event loop, and a call made from it
    // must not find the same change again.
    uncertain_.reset();
    Show(std::string(all ? kUncertainStored : kUncertainNotStored) + "\n\n" + dishes, "",
         all ? mb::IconInformation : mb::IconWarning, !all);
    return stored;
}
