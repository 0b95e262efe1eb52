#pragma once
// The statements of the order board: the board's lines for each monitor mode,
// the dish summary, the state chart, the course list and the parked-ticket
// lock check. Each Set… closes the query, gives it its SQL line by line (an
// unchanged text keeps the statement prepared) and binds its parameters; the
// caller opens it.
//
// The board's lines are read as the lines themselves, with everything the
// board shows of them, their order, place, room and seller, and, apart, once
// per order and once per line id instead of once per line, what the board
// statement works out from other lines: the lines cancelling them, whether
// their whole sending's course is finished, and (in BoardLines.cpp) the
// order's open quantities and earliest sending. TBoardLines puts the rows
// together and sorts them as the board statement of each mode does.
// In mode 0 the orders sort by register, series and parked ticket as numbers
// (ticket 2 before ticket 10); an order with a part missing sorts with the
// other such orders, first, as its identity text (NULL) did.
#include "db/DateTime.h"
#include "db/Query.h"
#include "db/Transaction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the board needs of the kitchen-monitor definition.
struct BoardMonitor {
    std::string CodMon;    // CODMON_
    int Modo = 0;          // 0 restaurant, 1 fast food, 2 orders without course order, 3 with course order
    int UltHoraFinal = 4;  // hours during which finished orders stay visible
    int Salon = 0;         // room whose orders are shown; 0 or less: every room
    bool operator==(const BoardMonitor &) const = default;
};

// Item indexes of the window's state filter ("PENDIENTE", "Preparación",
// "Listo", "Finalizado", "Servido").
namespace EstadoFiltro {
constexpr int Pendiente = 0, Preparacion = 1, Listo = 2, Finalizado = 3, Servido = 4;
}

struct BoardFilter {
    int StateIndex = EstadoFiltro::Pendiente;
    int CourseIndex = 0;     // 0 is "TODOS"
    std::string CourseItem;  // the selected course item: its number, "-" and its name
    bool operator==(const BoardFilter &) const = default;
};

// Which of a monitor's lines a read takes (every line joined with its order).
struct BoardLineSet {
    enum Kind {
        Open,      // the open lines (FINALIZADO 0): the board of every state filter but "Finalizado"
        Finished,  // the finished lines (FINALIZADO 1) of the orders sent since Desde
        Orders     // every line of some orders (at most kMaxOrders), finished or not
    };
    static constexpr std::size_t kMaxOrders = 8;
    Kind Set = Open;
    std::string CodMon;
    std::vector<int> IdComandas;  // Orders
    db::DateTime Desde;           // Finished
};

class BoardQuery {
public:
    // Throws db::Error for a mode outside 0 to 3.
    static void CheckMode(const BoardMonitor &m);
    // The course number the filter keeps the board to, 0 for every course.
    // Throws db::Error when the course item of a course filter does not start
    // with a number.
    static int FilterCourse(const BoardFilter &f);

    // The lines of a set: DBK (RDB$DB_KEY) of the line, TAVER
    // (RDB$RECORD_VERSION) of its order's header, every column the board reads of the line
    // (L.LORDART as LORDART), its order (TA_CAJA, TA_SERIE and TA_TICKET the
    // parts of IDCOMANDA_ALT), place, room (SALON_, SALON_OLD) and seller
    // (VENDEDOR_, NOMVENDEDOR), and FINALIZADO, NUM_LIN_ANULADA, LIN_ANULADA
    // and TIMEUPDATE; for some orders also TODACOMANDA_FINALIZADA and
    // COMPARTIDA (see SetLineIdFlags).
    static void SetLines(db::Query &q, const BoardLineSet &set);
    // The statements below that tell what was written since a read take the
    // transactions that read could not see (db::UnseenWriters): the first
    // kMaxUnseen of those it saw active one by one, every later one from the
    // next after them on (more is read again, nothing is missed).
    static constexpr std::size_t kMaxUnseen = 8;
    // Per order with open lines on the monitor: IDCOMANDA, N (its open
    // lines), CAMBIADAS (those whose RDB$RECORD_VERSION is one of `unseen`),
    // TAVER (its header's record version, NULL without one), and of the
    // monitor's lines of the order that are not open but cancel another line
    // (what the open lines' LINCANCELADA and LASTUPDATE read) CERRADAS: twice
    // how many, plus 1 when one of them was written by one of `unseen` (NULL
    // without any): what tells which orders changed since the lines were
    // read.
    static void SetOpenOrderScan(db::Query &q, const std::string &codMon, const db::UnseenWriters &unseen);
    // Lines of the monitor cancelling another line of their order (IDCOMANDA,
    // NUM_LIN_ANULADA, LIN_ANULADA, TIMEUPDATE, FINALIZADO, DBK), in the
    // orders of a set's lines.
    static void SetCancellingLines(db::Query &q, const BoardLineSet &set);
    // The line ids of a set's lines (IDLIN_COMANDA) with FIN 1, their
    // TODACOMANDA_FINALIZADA (some line of the line id, of any monitor, has
    // no line of its sending and course but extras that is not finished), or
    // COMPARTIDA 1: lines of the line id lie in more than one sending and
    // course, so the flag also hangs on lines of another sending (a
    // terminal's extra takes the generator's current line id, which another
    // terminal's dish may have drawn meanwhile).
    static void SetLineIdFlags(db::Query &q, const BoardLineSet &set);
    // The same for some line ids (at most kMaxLineIds), one row for each that
    // has lines.
    static constexpr std::size_t kMaxLineIds = 8;
    static void SetLineIdFlags(db::Query &q, const std::vector<int> &idLins);
    // One row: how many places (NLOC), rooms (NSAL) and sellers (NVEN) there
    // are and how many of each were written by one of `unseen` (CLOC, CSAL,
    // CVEN), the line-id generator's value (IDLIN_GEN) and the transaction
    // (TRANSACCION).
    static void SetMasterScan(db::Query &q, const db::UnseenWriters &unseen);
    // The places (TABLA 1), rooms (2) and sellers (3) written by one of
    // `unseen`, by key (CLAVE, the room's number as text).
    static void SetChangedMasters(db::Query &q, const db::UnseenWriters &unseen);
    // The lines of every monitor written by one of `unseen` whose line id is
    // fromIdLin or later (IDLIN_COMANDA; CERRADA 1 for a line of the monitor
    // that is not open; DBK): what the terminals wrote meanwhile, found by
    // their line ids, which the terminals draw as they write.
    static void SetRecentLines(db::Query &q, const std::string &codMon, std::int64_t fromIdLin,
                               const db::UnseenWriters &unseen);
    // DESDE: the start of the finished board's window, the monitor's
    // ULTHORAFINAL hours before now by the server's clock.
    static void SetFinishedWindowStart(db::Query &q, const BoardMonitor &m);
    // IDCOMANDA, CANTIDAD_TOTAL, CANTIDAD_MAXIMA, CANTIDAD_MINIMA (open dish
    // lines) and MINFECHAHORAENVIOLIN (open lines) of every order with open
    // lines on the monitor.
    static void SetOrderTotals(db::Query &q, const BoardMonitor &m);

    // Summary without extras: one row per dish and course (CONCEPTO, ORDEN,
    // CANTIDAD, EXTRAS empty).
    static void SetSummary(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly);
    // Summary with extras, first half: one row per open dish line (CONCEPTO,
    // ORDEN, CANTIDAD, IDLIN_COMANDA, IDCOMANDA). The extras come as rows of
    // their own (SetSummaryExtras) so no list of them is ever cut to a length.
    static void SetSummaryLines(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly);
    // Open extras of the monitor (IDCOMANDA, IDLIN_COMANDA, CONCEPTO), each
    // dish line's extras together and in the order they were written.
    static void SetSummaryExtras(db::Query &q, const BoardMonitor &m);

    // Dish quantities by state label (CANTIDAD, ESTADO_PREP) for a state filter
    // index and a course number (0: every course).
    static void SetChart(db::Query &q, const BoardMonitor &m, int stateFilter, int courseFilter);

    // The courses (ORDEN) of the monitor's lines for the course filter: those
    // of the lines in the filtered state, or of every line for "PENDIENTE" and
    // "Finalizado".
    static void SetCourseList(db::Query &q, const std::string &codMon, int stateIndex);
    // The courses of every line of the monitor that is not an open line of
    // an order (finished lines, lines whose order is missing).
    static void SetClosedCourseList(db::Query &q, const std::string &codMon);

    // VALIDADO and ID_TERMINAL of a parked ticket.
    static void SetTicketLock(db::Query &q, int serie, int ticket);
};

// The number before the first "-" of a course item ("2-SEGUNDOS" gives 2);
// nothing when that text is not a number (as for "TODOS").
std::optional<int> CourseNumberOfItem(const std::string &item);
