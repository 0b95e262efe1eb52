#pragma once
// The reads of one board refresh: the board's lines for the monitor's mode
// and filters, the dish summary, the state chart and, when asked, the course
// list. Everything is read in the transaction given, which the caller starts
// and ends around each read; the statements stay prepared from one refresh
// to the next. In a snapshot transaction the monitor's open lines are held
// from one refresh to the next and a refresh reads only the orders that
// changed (TBoardLines); in another, every read reads them all. The finished
// board is read whole.
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/board/BoardLayout.h"
#include "monitor/board/BoardLines.h"
#include "monitor/board/BoardQuery.h"
#include "monitor/board/BoardRow.h"
#include "monitor/board/BoardSummary.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Settings the board reads ([General] of the settings file).
struct BoardSettings {
    bool OrdenInverso = false;
    bool ResumenDesglosado = false;
    bool MostrarExtrasResumen = false;
    bool ResaltarLineasCanceladas = false;
    bool RetrocederEstado = false;
    bool operator==(const BoardSettings &) const = default;
};

// What one refresh asks for.
struct BoardRequest {
    BoardMonitor Monitor;
    BoardFilter Filter;
    BoardSettings Settings;
    bool WithCourses = false;  // the course list for the filter's state too
    // The board's layout of the rows too (with the reader's metrics).
    std::optional<BoardLayoutJob> Layout;
    // Asked for by a database event, which every monitor of the server hears
    // at the same moment: the reader waits its turn (TBoardReader).
    bool AfterEvent = false;

    // Whether this request reads everything `other` does (its layout aside).
    bool Covers(const BoardRequest &other) const
    {
        return Monitor == other.Monitor && Filter == other.Filter && Settings == other.Settings &&
               (WithCourses || !other.WithCourses);
    }
};

// What one refresh read.
struct BoardSnapshot {
    std::vector<BoardRow> Rows;                 // in board order
    std::vector<SummaryGroup> Summary;          // menus only when ResumenDesglosado is on
    std::vector<SummaryGroup> SummaryALaCarte;  // filled only when ResumenDesglosado is on
    bool ShowALaCarte = false;                  // the second list is visible
    std::vector<ChartSlice> Chart;
    int StateFilter = 0;   // the filter's state index
    int CourseFilter = 0;  // the filter's course number, 0 for all
    std::optional<std::vector<std::string>> Courses;  // "TODOS" and "n-NAME" items, when asked
    std::shared_ptr<PreparedLayout> Layout;           // when asked, from the reader
    // How the held open lines were brought up to date (not for the finished board).
    std::optional<TBoardLines::UpdateKind> LinesUpdate;
};

class TBoardReads {
public:
    // The transaction the reads want: read only, and one view of the database
    // for all the statements of a read (a snapshot), which the held lines
    // are brought up to date from.
    static db::TransactionOptions Options()
    {
        db::TransactionOptions o = db::TransactionOptions::ReadOnly();
        o.isolation = db::Isolation::Snapshot;
        return o;
    }
    explicit TBoardReads(db::Transaction &tr);
    ~TBoardReads();
    TBoardReads(const TBoardReads &) = delete;
    TBoardReads &operator=(const TBoardReads &) = delete;

    // Starts the transaction for a read, a snapshot asking which writers it
    // cannot see one by one when the held lines would gain by it
    // (TBoardLines::AskUnseenOneByOne). A transaction started otherwise
    // counts every writer from the oldest active one on as unseen.
    void Start();

    // The board's lines in board order (see BoardQuery.h), with their record
    // numbers 1, 2, 3… Errors reach the caller.
    std::vector<BoardRow> Rows(const BoardMonitor &m, const BoardFilter &f, bool ordenInverso);
    // Everything a refresh shows but the layout. Errors reach the caller.
    BoardSnapshot Read(const BoardRequest &r);

    // The open lines held between refreshes.
    TBoardLines &Lines() { return lines_; }

private:
    // One query per statement kind, so each keeps its prepared statement.
    db::Query &Q(const std::string &role);
    db::Transaction &tr_;
    std::map<std::string, std::unique_ptr<db::Query>> queries_;
    TBoardLines lines_;
};

// What a read of the board that met a lock the engine denied twice says.
inline constexpr const char *kBoardBusyMessage =
    "No se ha podido actualizar el tablero: la base de datos estaba ocupada. Pulse Refrescar para volver a "
    "intentarlo.";

// A read of the board changes nothing: one that meets a lock the engine
// denied (db::Error::lockDenied: a deadlock, as a page lock that the
// attachments of an embedded engine in Classic mode wait for one another
// answers, a lock conflict, a lock wait that timed out) is made again at
// once. `read` makes the read (its attempt's number, from 0); `undo` runs
// after every attempt that failed, to end what it began. A second denial
// throws db::Error with kBoardBusyMessage and the engine's codes; any other
// error reaches the caller as it is.
BoardSnapshot ReadAgainOnLockDenied(const std::function<BoardSnapshot(int attempt)> &read,
                                    const std::function<void()> &undo);

// The items of the window's course filter: "TODOS", then "n-NAME" for each
// course of the monitor's lines (see BoardQuery::SetCourseList).
std::vector<std::string> LoadCourseList(db::Query &q, const std::string &codMon, int stateIndex);
