#pragma once
// The lines a board is made of, held from one refresh to the next.
//
// Every monitor of a kitchen reads its board again at every event, and with
// 200 open orders a board is about a thousand lines: what one read costs the
// server, each monitor costs it again at every order sent. TBoardLines keeps
// the open lines of one monitor between reads and brings them up to date
// with what changed:
//   - one pass over the monitor's open lines counts them per order, with
//     those of them written by a transaction the last read could not see
//     (RDB$RECORD_VERSION, the transaction that wrote the row, from the
//     oldest one active when that read began), and takes the version of each
//     order's header: an order whose count differs from the lines held, with
//     a line written since, or whose header changed, came or went, changed
//     (a line new, changed, moved to another order or gone; a place move);
//   - those orders alone are read again: every line of the monitor in them,
//     with the lines that cancel them and whether each line's sending and
//     course is finished;
//   - everything the board shows is worked out here, as the board's
//     statements give it: the rows of the state, course and room filters in
//     the board order of the mode, the order's open quantities and earliest
//     sending, the dish summary, the chart and the course list.
// What the scan cannot see is read again with everything at a full read: rows
// outside the monitor's open lines that a shown value depends on (a finished
// cancelling line changed in place, lines of other monitors sharing a line
// id in another sending; finished lines deleted, handed to another monitor
// or given another course, which the course list counts), and the masters
// joined by their codes (places, rooms, sellers). A full read
// runs at the first update, once FullReadAfter has passed since the last
// one, when many orders changed at once, and after an update failed.
//
// The finished board ("Finalizado") is read whole at every refresh, in the
// same form (FinishedRows): it depends on the clock as well.
//
// Texts are compared as the engine compares the columns of the suite's
// databases (UTF8, binary order, trailing blanks not counting).
#include "db/DateTime.h"
#include "db/Query.h"
#include "monitor/board/BoardQuery.h"
#include "monitor/board/BoardRow.h"
#include "monitor/board/BoardSummary.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// One line as read, with what the board's statements compare that its row
// keeps as 0 or empty when it is NULL.
struct HeldLine {
    std::string Key;                // RDB$DB_KEY
    std::int64_t OrderVersion = 0;  // RDB$RECORD_VERSION of its order's header
    BoardRow Row;                   // as mode 0 reads it, without the order's quantities
    std::optional<int> Course, NumLin, NumLinMenu, NumLinComanda, EsExtra, IdLin, Finalizado;
    std::optional<int> Caja, Serie, Ticket;  // the order's parked ticket
    std::optional<int> SalonId;              // the room of the order's place
    std::optional<int> NumLinAnulada, LinAnulada;
    std::optional<double> Cantidad;
    std::optional<db::DateTime> Hora, HoraEnvio, FechaHoraEnvio, TimeUpdate;
    bool NullLocalizador = false, NullIdComandaAlt = false, NullConcepto = false, NullEstado = false;
};

class TBoardLines {
public:
    // The query of a statement kind (one per kind, so each keeps its prepared
    // statement), all in the read transaction of the caller, who starts and
    // ends it around each update and what follows it.
    using Queries = std::function<db::Query &(const std::string &role)>;
    explicit TBoardLines(Queries queries);

    // Brings the monitor's open lines up to date. oldestActive: the oldest
    // transaction active when the caller's snapshot transaction began
    // (db::Transaction::oldestActiveAtStart), 0 when unknown (then
    // everything is read). Errors reach the caller; the next update then reads everything.
    void Update(const std::string &codMon, std::int64_t oldestActive);
    // The next update reads everything.
    void Invalidate() { valid_ = false; }
    // After this long since the last full read, an update reads everything.
    std::chrono::steady_clock::duration FullReadAfter = std::chrono::minutes(5);

    // What the last update did: read everything, or read the orders that changed.
    struct UpdateKind {
        bool Full = false;
        int OrdersRead = 0;
    };
    const UpdateKind &LastUpdate() const { return last_; }
    std::size_t Size() const { return lines_.size(); }

    // What the board shows of the open lines, as the board's statements give
    // it (the state filter "Finalizado" excepted, see FinishedRows). Rows
    // throws db::Error for a mode outside 0 to 3 or a course item that is no
    // number.
    std::vector<BoardRow> Rows(const BoardMonitor &m, const BoardFilter &f, bool ordenInverso) const;
    std::vector<SummaryGroup> Summary(const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly,
                                      bool withExtras) const;
    std::vector<ChartSlice> Chart(const BoardMonitor &m, int stateFilter, int courseFilter) const;
    // The course list's items ("TODOS", then "n-NAME"). Without a state
    // filter they are the courses of the held lines and of the monitor's
    // other lines, read at the first call after a full read and kept up to
    // date with the lines that stop being open; with one, the statement's.
    std::vector<std::string> Courses(int stateIndex);

    // The finished board, read whole.
    static std::vector<BoardRow> FinishedRows(const Queries &queries, const BoardMonitor &m, const BoardFilter &f,
                                              bool ordenInverso);

private:
    void ReadAll(const std::string &codMon, std::int64_t oldestActive);
    // Reads the orders again.
    void ReadOrders(const std::set<int> &orders);
    void Insert(HeldLine line);
    void Remove(int idComanda);

    Queries q_;
    bool valid_ = false;
    std::string codMon_;
    std::chrono::steady_clock::time_point fullAt_;
    // Rows written by this transaction or a later one may have changed since
    // the lines were read (the oldest active before that read began).
    std::int64_t changedSince_ = 0;
    std::unordered_map<std::string, HeldLine> lines_;            // by key
    std::unordered_map<int, std::vector<std::string>> byOrder_;  // keys by order
    // Orders with open lines of the monitor but no header (the board does
    // not show them): how many.
    std::unordered_map<int, int> headless_;
    // Courses of the monitor's lines that are not held (finished lines, lines
    // without their order); only grows between full reads.
    std::optional<std::set<int>> closedCourses_;
    UpdateKind last_;
};
