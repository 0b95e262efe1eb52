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
    // are brought up to date from, knowing which writers it cannot see.
    static db::TransactionOptions Options()
    {
        db::TransactionOptions o = db::TransactionOptions::ReadOnly();
        o.isolation = db::Isolation::Snapshot;
        o.noteUnseenWriters = true;
        return o;
    }
    explicit TBoardReads(db::Transaction &tr);
    ~TBoardReads();
    TBoardReads(const TBoardReads &) = delete;
    TBoardReads &operator=(const TBoardReads &) = delete;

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

// The items of the window's course filter: "TODOS", then "n-NAME" for each
// course of the monitor's lines (see BoardQuery::SetCourseList).
std::vector<std::string> LoadCourseList(db::Query &q, const std::string &codMon, int stateIndex);
