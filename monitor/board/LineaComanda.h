#pragma once
// The data half of a dish line on the board: the keys of its LINEACOMANDA row,
// the state it was shown in, and the writes that change it. The line widget
// of the board holds one and paints from it.
//
// Every write replaces the statement's SQL, binds, executes and then runs
// PostEvent on the same statement, so the change is announced to every
// monitor when the caller commits. None of them starts or ends a transaction.
#include "db/Query.h"

#include <optional>
#include <stdexcept>
#include <string>

struct BoardRow;

// What the writes need of the board: the monitor code and two settings.
struct LineWriteContext {
    std::string CodMon;                     // CODMON_ of the monitor shown
    bool RetrocederEstado = false;          // [General] RetrocederEstado
    bool ResaltarLineasCanceladas = false;  // [General] ResaltarLineasCanceladas
};

// ESTADO_PREP values.
namespace EstadoPrep {
inline const std::string Espera = "0", Preparacion = "1", Listo = "2", Finalizado = "3", Servido = "4",
                         Incidencia = "-1", NoDisponible = "-2";
}

// A write that found no longer the row the board read (its line id at the
// key the board read): another monitor moved the menu's dishes, or a terminal
// sent the order again. Nothing of it was announced; the caller rolls back.
class StaleLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A menu move's renumbering of the rows of one menu group (one course of
// one menu of the order): menu positions (NUM_LIN_MENU) and the dishes'
// kitchen-order line numbers (NUM_LIN_COMANDA).
struct MenuMove {
    int IdComanda = 0, NumLin = 0;
    std::string Grupo;
    int From = 0, To = 0;                  // menu positions
    int NumberFrom = 0, NumberTo = 0;      // the kitchen-order line numbers of those positions
    int NumberFirst = 0, NumberLast = 0;   // the course's numbers
    // A row of the order: its position and number as the move leaves them.
    void Apply(int idComanda, int numLin, const std::string &grupo, int &numLinMenu, int &numLinComanda) const;
};

// What the writes of one change set in a dish's rows: each column a write
// set, with the value it set. A column left empty was not set, or was set to
// whatever the row held (a state change keeps a finished mark it finds).
struct DishWrite {
    std::optional<std::string> Estado;          // ESTADO_PREP of the dish and its extras
    std::optional<bool> Finalizado;             // FINALIZADO of the dish and its extras
    bool FinishesCancelling = false;            // FINALIZADO too on the lines that cancel the dish
    std::optional<std::string> DescIncidencia;  // DESC_INCIDENCIA of the dish
    std::optional<int> NumLinMenu;              // a menu move: the dish's position
    std::optional<int> NumLinComanda;           // and its kitchen-order line number (its key)
    // A later write of the same change: what it sets replaces what this one set.
    void Add(const DishWrite &later);
};

// A dish as its row holds it now.
struct StoredDish {
    std::string Estado;  // ESTADO_PREP
    bool Finalizado = false;
    std::string DescIncidencia;
    int NumLinMenu = 0;  // NUM_LIN_MENU, 0 for NULL
    // The other rows the write reached (the dish's extras, the lines that
    // cancel it) hold what it set there.
    bool OthersHold = true;
    // Whether the rows hold everything `write` set.
    bool Holds(const DishWrite &write) const;
};

class TLineaComandaData {
public:
    int TicketAparcado = 0;  // TICKET_APARCADO
    int SerieAparcado = 0;   // SERIE_APARCADO
    int NumLinComanda = 0;   // NUM_LIN_COMANDA: with IdEnvioComanda the row's key
    int NumLinMenu = 0;      // NUM_LIN_MENU: position inside the menu group
    int NumLin = 0;          // NUM_LIN: the position of the ticket line (the menu) the row comes from
    std::string Grupo;       // GRUPO
    int RecNo = -1;          // record number in the board query
    int IdLinComanda = 0;
    int IdEnvioComanda = 0;
    int IdComanda = 0;
    std::string Estado;          // ESTADO_PREP as shown; "3" once a double-click finished it
    std::string DescIncidencia;  // DESC_INCIDENCIA
    bool Finalizado = false;     // FINALIZADO is 1
    bool CantidadNegativa = false;
    bool Cancelada = false;  // cancelled by a later line (only read while ResaltarLineasCanceladas is on)
    int Cantidad = 0;        // CANTIDAD rounded to a whole number (copies to print)
    bool Extra = false;      // ESEXTRA is 1
    // The row's key was read whole: without IDENVIO_COMANDA or
    // NUM_LIN_COMANDA no write can name the row, and none is made.
    bool Addressable = true;
    // What identifies the dish when a terminal wrote it without a line id:
    // its article and what the cook sees of it, as read.
    std::string Articulo, Concepto, Comentario;  // ARTICULO_, CONCEPTO, COMENTARIO
    double CantidadLeida = 0;                    // CANTIDAD

    // The line of a board row.
    static TLineaComandaData FromRow(const BoardRow &row, bool resaltarLineasCanceladas);

    // Every write reaches exactly the dish the board read, with its extras,
    // or nothing: the dish at the row's key (IDENVIO_COMANDA,
    // NUM_LIN_COMANDA) must still hold the line id IDLIN_COMANDA read with it
    // (a menu reorder renumbers the keys, a terminal's sending rewrites both),
    // and for a dish a terminal wrote without a line id (or with 0) also its
    // article, name, comment and quantity; otherwise StaleLineError.
    //
    // ESTADO_PREP and FINALIZADO (StateWrite). The state must not be "3":
    // finishing is UpdateFinished (std::invalid_argument otherwise).
    long UpdateState(db::Statement &s, const LineWriteContext &c);
    // DESC_INCIDENCIA of the line (not of its extras) (IncidentWrite).
    long UpdateIncident(db::Statement &s, const LineWriteContext &c);
    // FINALIZADO; while ResaltarLineasCanceladas is on, also the line that
    // cancels this one (FinishWrite).
    long UpdateFinished(db::Statement &s, const LineWriteContext &c);
    // What each of those writes sets, the line as it stands: a change whose
    // commit is uncertain is checked against it once the database is back.
    DishWrite StateWrite(const LineWriteContext &c) const;
    DishWrite IncidentWrite() const;
    DishWrite FinishWrite(const LineWriteContext &c) const;
    // What a menu move (MoveOf of its target) sets in this dish's row.
    DishWrite MoveWrite(const MenuMove &move) const;
    // Renumbers this line's menu group (one course of one menu of the order)
    // in LINEACOMANDA and in the parked ticket's lines: the dish at position
    // `from` takes `to` (this line's position) and the dishes between shift
    // by one; the dishes' kitchen-order line numbers move with them, in the
    // kitchen rows as in the parked lines. StaleLineError when the dish
    // `dragged` was no longer at `from`, or this line no longer at `to`.
    void MoveMenuPosition(db::Statement &s, const LineWriteContext &c, int from, int to,
                          const TLineaComandaData &dragged);
    // Whether the dish `dragged` stands at `to` and this one at the next
    // place on, as moving `dragged` from `from` onto this one leaves them
    // (any other dish at `from` or `to` moves elsewhere); read on the statement.
    bool MovedHere(db::Statement &s, int from, int to, const TLineaComandaData &dragged) const;
    // What that move (`from` to `to`, this line the target) does to the
    // menu position and kitchen-order line number of a row of the order, as
    // MoveMenuPosition writes them: a board keeps its copy of the rows its
    // own move renumbered without reading them again.
    MenuMove MoveOf(int from, int to) const;
    // The number under which the parked ticket keeps the dish at menu position
    // `position` of this line's menu. Terminals number a dish of course r at
    // line position p with p in four digits or more followed by 1000 × (r + 1)
    // plus its slot; menu positions are 1000 × (r + 1) plus the dish's place.
    // So the digits before the position are those of this line's own number.
    int ParkedNumber(int position) const;
    // The dish as stored now, found at the key where `write` leaves it (a
    // menu move renumbers it) by what identifies it, with whether its other
    // rows hold what `write` set there; read on the statement. Nothing when
    // no row there is this dish.
    std::optional<StoredDish> ReadStored(db::Statement &s, const DishWrite &write) const;
    // Runs POSTEVENT_MONITORS_BUTONE for this line.
    void PostEvent(db::Statement &s, const LineWriteContext &c);

    // Whether `dragged` may be dropped on this line: same order, same menu
    // (ticket line), same menu group, another position.
    bool AcceptsMenuDrop(const TLineaComandaData &dragged) const;

    // What a change wrote of `other` (this dish): its state, incident text
    // and finished mark.
    void TakeStateOf(const TLineaComandaData &other)
    {
        Estado = other.Estado;
        DescIncidencia = other.DescIncidencia;
        Finalizado = other.Finalizado;
    }

    // Whether `other` is this dish as a board read it (its key and what
    // identifies it), whatever its state.
    bool SameDish(const TLineaComandaData &other) const;
    // The condition that a row of alias `alias` is this dish (its line id,
    // and without one what the cook sees of it), on parameters ending in
    // `suffix`; BindDish binds them.
    std::string DishCondition(const std::string &alias, const std::string &suffix) const;
    void BindDish(db::Statement &s, const std::string &suffix) const;

private:
    // Binds the row's key (:ID, :NUMLIN) and what identifies the dish,
    // executes and announces the change; StaleLineError when no row took it.
    long ExecuteOnLine(db::Statement &s, const LineWriteContext &c);
};
