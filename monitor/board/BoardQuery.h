#pragma once
// The statements of the order board: the board's lines for each monitor mode,
// the dish summary, the state chart, the course list and the parked-ticket
// lock check. Each Set… closes the query, gives it its SQL line by line (an
// unchanged text keeps the statement prepared) and binds its parameters; the
// caller opens it.
//
// The board's lines come from three statements that together give the rows,
// order and values of the board statement each mode has (TBoardReads puts
// them together):
//   SetBoardRows    the columns the board reads, one row per line, unsorted;
//   SetBoardOrder   the same lines' keys (RDB$DB_KEY) in board order: the
//                   sort runs over the sort keys alone, not over whole rows
//                   with two VARCHAR(500) comments;
//   SetOrderTotals  per order, the open quantities and the earliest sending,
//                   once per order instead of once per line.
// In mode 0 the orders sort by register, series and parked ticket as numbers
// (ticket 2 before ticket 10); an order with a part missing sorts with the
// other such orders, first, as its identity text (NULL) did.
#include "db/Query.h"

#include <optional>
#include <string>

// What the board needs of the kitchen-monitor definition.
struct BoardMonitor {
    std::string CodMon;    // CODMON_
    int Modo = 0;          // 0 restaurant, 1 fast food, 2 orders without course order, 3 with course order
    int UltHoraFinal = 4;  // hours during which finished orders stay visible
    int Salon = 0;         // room whose orders are shown; 0 or less: every room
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
};

class BoardQuery {
public:
    // The board's lines (see above). Throw db::Error for a mode outside 0 to 3
    // and when the course item of a course filter does not start with a number.
    static void SetBoardRows(db::Query &q, const BoardMonitor &m, const BoardFilter &f);
    static void SetBoardOrder(db::Query &q, const BoardMonitor &m, const BoardFilter &f, bool ordenInverso);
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

    // VALIDADO and ID_TERMINAL of a parked ticket.
    static void SetTicketLock(db::Query &q, int serie, int ticket);
};

// The number before the first "-" of a course item ("2-SEGUNDOS" gives 2);
// nothing when that text is not a number (as for "TODOS").
std::optional<int> CourseNumberOfItem(const std::string &item);
