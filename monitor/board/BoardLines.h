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
//     oldest one active when that read began on, or, once a transaction
//     stayed open across reads, those active then one by one and every later
//     one: a terminal that keeps its transaction open costs the orders it
//     wrote, not every order written while it was open), and takes the
//     version of each
//     order's header and counts the monitor's lines of each order that are
//     not open but cancel a line (what an open line's LINCANCELADA and
//     LASTUPDATE read: a tap on the finished board writes them): an order
//     whose counts differ from those held, with a line written since, or
//     whose header changed, came or went, changed (a line new, changed, moved
//     to another order or gone; a place move);
//   - the masters the board joins by their codes (places, rooms, sellers)
//     are counted, with those written since: the orders at a place, in a
//     room or with lines of a seller written since changed too;
//   - the lines the terminals wrote since, on every monitor, are found by
//     their line ids, which the terminals draw from the generator as they
//     write (from its value at a read that ended before the oldest unseen
//     transaction began): a finished line of the monitor sent again may
//     change the course list, and a line that takes a line id of the board
//     may change whether that line's course is finished (see below);
//   - those orders alone are read again: every line of the monitor in them,
//     with the lines that cancel them and whether each line's sending and
//     course is finished;
//   - everything the board shows is worked out here, as the board's
//     statements give it: the rows of the state, course and room filters in
//     the board order of the mode, the order's open quantities and earliest
//     sending, the dish summary, the chart and the course list.
// Whether a line's whole course is finished (TODACOMANDA_FINALIZADA) is
// asked of every line with its line id, of any order and monitor: of its own
// sending and course, which holds an open dish of its order as long as the
// line is open, and of any other sending and course a line of that id lies
// in (a terminal's extra row takes the generator's current value, which
// another terminal's dish may just have drawn). The flag of such a line, or
// of an extra whose dish is not held with it, is asked again at every update.
// What the scan still cannot see waits for a full read: writes that neither a
// terminal's sending nor a monitor's tap makes, such as a finished line
// deleted, handed to another monitor or given another course in place (the
// course list counts finished lines), or a line's line id, sending or course
// rewritten without a new line id. A full read runs at the first update,
// once FullReadAfter has passed since the last one, when many orders changed
// at once, when a place, room or seller came or went, and after an update
// failed.
//
// The finished board ("Finalizado") is read whole at every refresh, in the
// same form (FinishedRows): it depends on the clock as well.
//
// Texts are compared as the engine compares the columns of the suite's
// databases (UTF8, binary order, trailing blanks not counting).
#include "db/DateTime.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "monitor/board/BoardQuery.h"
#include "monitor/board/BoardRow.h"
#include "monitor/board/BoardSummary.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One line as read, with what the board's statements compare that its row
// keeps as 0 or empty when it is NULL.
struct HeldLine {
    std::string Key;                // RDB$DB_KEY
    std::int64_t OrderVersion = 0;  // RDB$RECORD_VERSION of its order's header
    BoardRow Row;                   // as mode 0 reads it, without the order's quantities
    std::optional<int> Course, NumLin, NumLinMenu, NumLinComanda, EsExtra, IdLin, Finalizado, IdEnvio;
    std::optional<int> Caja, Serie, Ticket;  // the order's parked ticket
    std::optional<int> SalonId, SalonOldId;  // the rooms of the order's place and former place
    std::optional<std::string> Vendedor;     // VENDEDOR_
    std::optional<int> NumLinAnulada, LinAnulada;
    std::optional<double> Cantidad;
    std::optional<db::DateTime> Hora, HoraEnvio, FechaHoraEnvio, TimeUpdate;
    bool NullLocalizador = false, NullIdComandaAlt = false, NullConcepto = false, NullEstado = false;
    // Lines of its line id lie in more than one sending and course.
    bool SharedIdLin = false;
};

class TBoardLines {
public:
    // The query of a statement kind (one per kind, so each keeps its prepared
    // statement), all in the read transaction of the caller, who starts and
    // ends it around each update and what follows it.
    using Queries = std::function<db::Query &(const std::string &role)>;
    explicit TBoardLines(Queries queries);

    // Brings the monitor's open lines up to date. unseen: the transactions
    // whose writes the caller's snapshot transaction cannot see
    // (db::Transaction::unseenWriters); all of them when unknown (then
    // everything is read). Errors reach the caller; the next update then reads everything.
    void Update(const std::string &codMon, const db::UnseenWriters &unseen);
    // The next update reads everything.
    void Invalidate()
    {
        valid_ = false;
        reads_.clear();
    }
    // After this long since the last full read, an update reads everything.
    std::chrono::steady_clock::duration FullReadAfter = std::chrono::minutes(5);

    // What the last update did: read everything, or read the orders that
    // changed. Unbounded: it did not know from which line id on the lines
    // written meanwhile lie (the first updates after a full read, a
    // transaction older than the reads it remembers), and asked again what
    // such lines could have changed.
    struct UpdateKind {
        bool Full = false;
        int OrdersRead = 0;
        bool Unbounded = false;
    };
    const UpdateKind &LastUpdate() const { return last_; }
    // Whether the next read is worth asking, as it starts, which transactions
    // are active (db::TransactionOptions::noteUnseenWriters, which costs the
    // server about as much as reading an order again): a transaction that
    // the last read could not see began before the read before it, so that
    // from it on the orders written since then would be read again at every
    // read while it stays open.
    bool AskUnseenOneByOne() const;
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
    struct Masters {
        std::array<std::int64_t, 3> Count{}, Written{};  // places, rooms, sellers
        std::int64_t IdLinGenerator = 0, Transaction = 0;
    };
    void ReadAll(const std::string &codMon, const db::UnseenWriters &unseen);
    // Reads the orders again; returns the keys of the lines read.
    std::unordered_set<std::string> ReadOrders(const std::set<int> &orders);
    void Insert(HeldLine line);
    void Remove(int idComanda);
    Masters ScanMasters();
    // The orders whose lines show a master written since the last read.
    void AddOrdersOfChangedMasters(std::set<int> &changed);
    // Whether the whole course of each line id of the held lines is
    // finished, and whether its lines lie in more than one sending and
    // course: of every held line, or of some line ids.
    void ReadLineIdFlags();
    void ReadLineIdFlags(const std::set<int> &idLins);
    // The line ids whose flag hangs on lines this update may not read: shared
    // line ids, and extras whose open dish is not held in their order; of
    // some orders (each one's lines tell), or of all.
    void FindDependentLineIds(const std::set<int> *orders = nullptr);
    // The first line id the lines written by unseen_ can carry, when a
    // remembered read tells it.
    std::optional<std::int64_t> FirstUnseenLineId() const;
    void Remember(const Masters &m);

    Queries q_;
    bool valid_ = false;
    std::string codMon_;
    std::chrono::steady_clock::time_point fullAt_;
    // Rows written by these transactions may have changed since the lines
    // were read: those the last read could not see.
    db::UnseenWriters unseen_;
    std::unordered_map<std::string, HeldLine> lines_;            // by key
    std::unordered_map<int, std::vector<std::string>> byOrder_;  // keys by order
    // Orders with open lines of the monitor but no header (the board does
    // not show them): how many.
    std::unordered_map<int, int> headless_;
    // Courses of the monitor's lines that are not held (finished lines, lines
    // without their order); only grows between full reads unless something
    // tells it may have lost one: then it is read again.
    std::optional<std::set<int>> closedCourses_;
    // Per held order: the monitor's lines of it that are not open but cancel a line.
    std::unordered_map<int, int> closedCancelling_;
    std::array<std::int64_t, 3> masterCount_{};
    // The line ids to ask again at every update (FindDependentLineIds), by order.
    std::unordered_map<int, std::vector<int>> dependent_;
    // The transaction of each of some of the last reads, and the line-id
    // generator's value during it, oldest first: a transaction that began
    // after a read's transaction began after any earlier read had ended, and
    // draws line ids from that one's value on. The older reads are kept
    // sparser and sparser, so that a transaction held open for a long
    // service still finds one before it.
    std::deque<std::pair<std::int64_t, std::int64_t>> reads_;
    UpdateKind last_;
};
