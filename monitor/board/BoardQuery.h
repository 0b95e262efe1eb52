#pragma once
// The statements of the order board: the board itself for each monitor mode,
// the dish summary, the state chart and the parked-ticket lock check. Each
// Set… closes the query, replaces its SQL line by line and binds its
// parameters; the caller opens it.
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
    // The board's rows. Throws db::Error for a mode outside 0 to 3 and when the
    // course item of a course filter does not start with a number.
    static void SetBoard(db::Query &q, const BoardMonitor &m, const BoardFilter &f, bool ordenInverso);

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

    // VALIDADO and ID_TERMINAL of a parked ticket.
    static void SetTicketLock(db::Query &q, int serie, int ticket);
};

// The number before the first "-" of a course item ("2-SEGUNDOS" gives 2);
// nothing when that text is not a number (as for "TODOS").
std::optional<int> CourseNumberOfItem(const std::string &item);
