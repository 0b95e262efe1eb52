#include "monitor/board/LineaComanda.h"

#include "monitor/board/BoardRow.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {
void SetSql(db::Statement &s, std::initializer_list<std::string> lines)
{
    s.close();
    s.sql().clear();
    for (const std::string &l : lines) s.sql().add(l);
}

// The move of a menu position on the dishes' kitchen-order line numbers of
// one table: `rows` selects this menu's rows there, and the numbers stay
// inside those of the menu's course.
void SetNumberMove(db::Statement &s, const std::string &table, const std::string &rows, bool up)
{
    if (up)
        SetSql(s, {"UPDATE " + table + " SET NUM_LIN_COMANDA=",
                   "(case when NUM_LIN_COMANDA=:NUMLINCOMANDA_ORIG then :NUMLINCOMANDA_DEST when "
                   "NUM_LIN_COMANDA>=:NUMLINCOMANDA_DEST then NUM_LIN_COMANDA+1 end)",
                   "WHERE (" + rows + " AND NUM_LIN_COMANDA>=:NUMLINCOMANDA_DEST AND "
                   "NUM_LIN_COMANDA<=:NUMLINCOMANDA_ULTIMO AND GRUPO=:GRUPO)"});
    else
        SetSql(s, {"UPDATE " + table + " SET NUM_LIN_COMANDA=",
                   "(case when NUM_LIN_COMANDA=:NUMLINCOMANDA_ORIG then :NUMLINCOMANDA_DEST when "
                   "NUM_LIN_COMANDA<=:NUMLINCOMANDA_DEST then NUM_LIN_COMANDA-1 end)",
                   "WHERE (" + rows + " AND NUM_LIN_COMANDA<=:NUMLINCOMANDA_DEST AND "
                   "NUM_LIN_COMANDA>=:NUMLINCOMANDA_PRIMERO AND GRUPO=:GRUPO)"});
}

// The dish at the key is still the line the board read. The extras at the
// key are the dish's and go with it, whatever line id they carry: a terminal
// writes them with the generator's current value, which another terminal may
// have drawn after the dish.
std::string SameDishAtTheKey(const TLineaComandaData &line)
{
    return "AND EXISTS (SELECT 1 FROM LINEACOMANDA D WHERE D.IDENVIO_COMANDA=:ID AND D.NUM_LIN_COMANDA=:NUMLIN AND "
           "D.ESEXTRA<>1 AND " +
           line.DishCondition("D", "") + ")";
}
}  // namespace

void MenuMove::Apply(int idComanda, int numLin, const std::string &grupo, int &numLinMenu, int &numLinComanda) const
{
    if (idComanda != IdComanda || numLin != NumLin || grupo != Grupo) return;
    const bool up = To < From;
    // Rows without a menu position (read as 0) are left out, as NULL is.
    if (numLinMenu != 0 && (up ? numLinMenu >= To : numLinMenu <= To))
        numLinMenu = numLinMenu == From ? To : numLinMenu + (up ? 1 : -1);
    if (up ? numLinComanda >= NumberTo && numLinComanda <= NumberLast
           : numLinComanda <= NumberTo && numLinComanda >= NumberFirst)
        numLinComanda = numLinComanda == NumberFrom ? NumberTo : numLinComanda + (up ? 1 : -1);
}

TLineaComandaData TLineaComandaData::FromRow(const BoardRow &row, bool resaltarLineasCanceladas)
{
    TLineaComandaData d;
    d.RecNo = row.RecNo;
    d.TicketAparcado = row.TicketAparcado;
    d.SerieAparcado = row.SerieAparcado;
    d.IdLinComanda = row.IdLinComanda;
    d.IdEnvioComanda = row.IdEnvioComanda;
    d.IdComanda = row.IdComanda;
    d.NumLinComanda = row.NumLinComanda;
    d.NumLinMenu = row.NumLinMenu;
    d.NumLin = row.NumLin;
    d.Grupo = row.Grupo.value_or("");
    d.Cantidad = static_cast<int>(std::lround(row.Cantidad));
    d.Extra = row.EsExtra;
    d.Estado = row.EstadoPrep;
    d.DescIncidencia = row.DescIncidencia;
    d.Finalizado = row.Finalizado;
    d.CantidadNegativa = row.Cantidad < 0;
    d.Cancelada = resaltarLineasCanceladas && row.LinCancelada > 0;
    d.Addressable = !row.KeyNull;
    d.Articulo = row.Articulo;
    d.Concepto = row.Concepto;
    d.Comentario = row.Comentario;
    d.CantidadLeida = row.Cantidad;
    return d;
}

std::string TLineaComandaData::DishCondition(const std::string &alias, const std::string &suffix) const
{
    const auto column = [&](const char *name, const char *otherwise, const char *param) {
        return "COALESCE(" + alias + "." + name + ", " + otherwise + ")=:" + param + suffix;
    };
    std::string condition = column("IDLIN_COMANDA", "0", "IDLIN");
    // A line id 0 is also what a row written without one reads as: it tells
    // no dish of the sending from another.
    if (IdLinComanda == 0)
        condition += " AND " + column("ARTICULO_", "''", "ARTICULO") + " AND " + column("CONCEPTO", "''", "CONCEPTO") +
                     " AND " + column("COMENTARIO", "''", "COMENTARIO") + " AND " + column("CANTIDAD", "0", "CANTIDAD");
    return condition;
}

void TLineaComandaData::BindDish(db::Statement &s, const std::string &suffix) const
{
    s.param("IDLIN" + suffix).setInteger(IdLinComanda);
    if (IdLinComanda != 0) return;
    s.param("ARTICULO" + suffix).setString(Articulo);
    s.param("CONCEPTO" + suffix).setString(Concepto);
    s.param("COMENTARIO" + suffix).setString(Comentario);
    s.param("CANTIDAD" + suffix).setFloat(CantidadLeida);
}

bool TLineaComandaData::SameDish(const TLineaComandaData &o) const
{
    if (IdEnvioComanda != o.IdEnvioComanda || NumLinComanda != o.NumLinComanda || IdLinComanda != o.IdLinComanda ||
        Extra != o.Extra || Addressable != o.Addressable)
        return false;
    return IdLinComanda != 0 || (Articulo == o.Articulo && Concepto == o.Concepto && Comentario == o.Comentario &&
                                 CantidadLeida == o.CantidadLeida);
}

long TLineaComandaData::UpdateState(db::Statement &s, const LineWriteContext &c)
{
    // Finishing keeps the state the line had; "3" is never stored.
    if (Estado == EstadoPrep::Finalizado)
        throw std::invalid_argument("UpdateState: el estado 3 se aplica con UpdateFinished");
    const DishWrite w = StateWrite(c);
    if (c.RetrocederEstado)
        SetSql(s, {"UPDATE LINEACOMANDA SET ESTADO_PREP=:ESTADO, FINALIZADO = :FINALIZADO WHERE IDENVIO_COMANDA=:ID AND "
                   "NUM_LIN_COMANDA=:NUMLIN "});
    else
        // The board's copy may be older than the row: another monitor may have
        // finished the line meanwhile, and a state change must not reopen it.
        SetSql(s, {"UPDATE LINEACOMANDA SET ESTADO_PREP=:ESTADO, FINALIZADO = CASE WHEN FINALIZADO = 1 THEN 1 ELSE "
                   ":FINALIZADO END WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN "});
    s.sql().add(SameDishAtTheKey(*this));
    s.param("ESTADO").setString(*w.Estado);
    s.param("FINALIZADO").setInteger(w.Finalizado.value_or(false) ? 1 : 0);
    return ExecuteOnLine(s, c);
}

long TLineaComandaData::UpdateIncident(db::Statement &s, const LineWriteContext &c)
{
    SetSql(s, {"UPDATE LINEACOMANDA SET DESC_INCIDENCIA=:DESC_INCIDENCIA WHERE IDENVIO_COMANDA=:ID AND "
               "NUM_LIN_COMANDA=:NUMLIN AND ESEXTRA<>1"});
    s.sql().add(SameDishAtTheKey(*this));
    s.param("DESC_INCIDENCIA").setString(*IncidentWrite().DescIncidencia);
    return ExecuteOnLine(s, c);
}

long TLineaComandaData::UpdateFinished(db::Statement &s, const LineWriteContext &c)
{
    const DishWrite w = FinishWrite(c);
    // The cancelling line is finished only with the line the board read.
    SetSql(s, {"UPDATE LINEACOMANDA SET FINALIZADO=:FINALIZADO WHERE ((IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NUMLIN)",
               w.FinishesCancelling ? "OR (IDCOMANDA=:IDCOMANDA AND NUM_LIN_ANULADA=:NUMLIN))" : ")",
               SameDishAtTheKey(*this)});
    s.param("FINALIZADO").setInteger(*w.Finalizado ? 1 : 0);
    if (w.FinishesCancelling) s.param("IDCOMANDA").setInteger(IdComanda);
    return ExecuteOnLine(s, c);
}

DishWrite TLineaComandaData::StateWrite(const LineWriteContext &c) const
{
    DishWrite w;
    w.Estado = Estado;
    // Going back takes the finished mark off; otherwise a finished line stays
    // finished, and an open one keeps whatever mark the row holds.
    if (c.RetrocederEstado)
        w.Finalizado = false;
    else if (Finalizado)
        w.Finalizado = true;
    return w;
}

DishWrite TLineaComandaData::IncidentWrite() const
{
    DishWrite w;
    w.DescIncidencia = DescIncidencia;
    return w;
}

DishWrite TLineaComandaData::FinishWrite(const LineWriteContext &c) const
{
    DishWrite w;
    w.Finalizado = Finalizado;
    w.FinishesCancelling = c.ResaltarLineasCanceladas;
    return w;
}

DishWrite TLineaComandaData::MoveWrite(const MenuMove &move) const
{
    int numLinMenu = NumLinMenu, numLinComanda = NumLinComanda;
    move.Apply(IdComanda, NumLin, Grupo, numLinMenu, numLinComanda);
    DishWrite w;
    w.NumLinMenu = numLinMenu;
    w.NumLinComanda = numLinComanda;
    return w;
}

void DishWrite::Add(const DishWrite &later)
{
    if (later.Estado) Estado = later.Estado;
    if (later.Finalizado) Finalizado = later.Finalizado;
    FinishesCancelling = FinishesCancelling || later.FinishesCancelling;
    if (later.DescIncidencia) DescIncidencia = later.DescIncidencia;
    if (later.NumLinMenu) NumLinMenu = later.NumLinMenu;
    if (later.NumLinComanda) NumLinComanda = later.NumLinComanda;
}

bool StoredDish::Holds(const DishWrite &w) const
{
    // The key (NumLinComanda) is where the row was found.
    return OthersHold && (!w.Estado || Estado == *w.Estado) && (!w.Finalizado || Finalizado == *w.Finalizado) &&
           (!w.DescIncidencia || DescIncidencia == *w.DescIncidencia) && (!w.NumLinMenu || NumLinMenu == *w.NumLinMenu);
}

long TLineaComandaData::ExecuteOnLine(db::Statement &s, const LineWriteContext &c)
{
    s.param("ID").setInteger(IdEnvioComanda);
    s.param("NUMLIN").setInteger(NumLinComanda);
    BindDish(s, "");
    s.execute();
    long n = s.rowsAffected();
    if (n == 0) throw StaleLineError("la línea ya no es la que muestra el tablero");
    PostEvent(s, c);
    return n;
}

int TLineaComandaData::ParkedNumber(int position) const
{
    std::int64_t scale = 1;
    for (int p = std::abs(position); p > 0; p /= 10) scale *= 10;
    const std::int64_t number = std::int64_t{NumLinComanda} / scale * scale + position;
    if (number > std::numeric_limits<int>::max()) throw std::out_of_range("ParkedNumber: número de línea fuera de rango");
    return static_cast<int>(number);
}

MenuMove TLineaComandaData::MoveOf(int from, int to) const
{
    MenuMove m;
    m.IdComanda = IdComanda;
    m.NumLin = NumLin;
    m.Grupo = Grupo;
    m.From = from;
    m.To = to;
    m.NumberFrom = ParkedNumber(from);
    m.NumberTo = ParkedNumber(to);
    // The numbers stay inside those of the menu's course.
    const int course = to / 1000 * 1000;
    if (to < from)
        m.NumberLast = ParkedNumber(course + 999);
    else
        m.NumberFirst = ParkedNumber(course);
    return m;
}

void TLineaComandaData::MoveMenuPosition(db::Statement &s, const LineWriteContext &c, int from, int to,
                                         const TLineaComandaData &dragged)
{
    // Only the dishes of this menu: another menu of the order may have a
    // course of the same name.
    if (to < from)
        SetSql(s, {"UPDATE LINEACOMANDA SET NUM_LIN_MENU=",
                   "(case when num_lin_menu=:NUMLINMENU_ORIG then :NUMLINMENU_DEST when num_lin_menu>=:NUMLINMENU_DEST "
                   "then num_lin_menu+1 end)",
                   "WHERE (IDCOMANDA=:IDCOMANDA AND NUM_LIN=:NUM_LIN AND NUM_LIN_MENU>=:NUMLINMENU_DEST AND "
                   "GRUPO=:GRUPO)"});
    else
        SetSql(s, {"UPDATE LINEACOMANDA SET NUM_LIN_MENU=",
                   "(case when num_lin_menu=:NUMLINMENU_ORIG then :NUMLINMENU_DEST when num_lin_menu<=:NUMLINMENU_DEST "
                   "then num_lin_menu-1 end)",
                   "WHERE (IDCOMANDA=:IDCOMANDA AND NUM_LIN=:NUM_LIN AND NUM_LIN_MENU<=:NUMLINMENU_DEST AND "
                   "GRUPO=:GRUPO)"});
    s.param("NUMLINMENU_DEST").setInteger(to);
    s.param("NUMLINMENU_ORIG").setInteger(from);
    s.param("IDCOMANDA").setInteger(IdComanda);
    s.param("NUM_LIN").setInteger(NumLin);
    s.param("GRUPO").setString(Grupo);
    s.execute();
    s.close();
    s.sql().clear();

    // The parked ticket keeps the dishes (and their extras) of this menu's
    // course under the numbers of the positions, and the kitchen rows carry
    // the same numbers, by which a terminal's later sending of the menu finds
    // each dish's row: the same move on both.
    const bool up = to < from;
    const MenuMove move = MoveOf(from, to);
    const auto bindNumbers = [&] {
        s.param("NUMLINCOMANDA_DEST").setInteger(move.NumberTo);
        s.param("NUMLINCOMANDA_ORIG").setInteger(move.NumberFrom);
        if (up)
            s.param("NUMLINCOMANDA_ULTIMO").setInteger(move.NumberLast);
        else
            s.param("NUMLINCOMANDA_PRIMERO").setInteger(move.NumberFirst);
        s.param("GRUPO").setString(Grupo);
    };
    SetNumberMove(s, "LINEACOMANDA", "IDCOMANDA=:IDCOMANDA AND NUM_LIN=:NUM_LIN", up);
    bindNumbers();
    s.param("IDCOMANDA").setInteger(IdComanda);
    s.param("NUM_LIN").setInteger(NumLin);
    s.execute();
    s.close();

    SetNumberMove(s, "LINEAVENTA_APARCADO", "SERIE_=:SERIE_ AND TICKET_=:TICKET_", up);
    bindNumbers();
    s.param("SERIE_").setInteger(SerieAparcado);
    s.param("TICKET_").setInteger(TicketAparcado);
    s.execute();

    // Asked after the renumbering, whose rows no other writer can change
    // before the commit.
    if (!MovedHere(s, from, to, dragged)) throw StaleLineError("los platos ya no están donde los muestra el tablero");

    PostEvent(s, c);
}

bool TLineaComandaData::MovedHere(db::Statement &s, int from, int to, const TLineaComandaData &dragged) const
{
    SetSql(s, {"SELECT SUM(IIF(" + dragged.DishCondition("R", "_ORIG") + " AND R.NUM_LIN_MENU=:MOVIDO, 1, 0)) AS M, "
               "SUM(IIF(" + DishCondition("R", "_DEST") + " AND R.NUM_LIN_MENU=:DESPLAZADO, 1, 0)) AS D",
               "FROM LINEACOMANDA R WHERE R.IDCOMANDA=:IDCOMANDA AND R.NUM_LIN=:NUM_LIN AND R.GRUPO=:GRUPO AND "
               "R.ESEXTRA=0"});
    s.param("IDCOMANDA").setInteger(IdComanda);
    s.param("NUM_LIN").setInteger(NumLin);
    s.param("GRUPO").setString(Grupo);
    dragged.BindDish(s, "_ORIG");
    s.param("MOVIDO").setInteger(to);
    BindDish(s, "_DEST");
    s.param("DESPLAZADO").setInteger(to < from ? to + 1 : to - 1);
    s.execute();
    const bool found = !s.field("M").isNull() && s.field("M").asInt64() == 1 && s.field("D").asInt64() == 1;
    s.close();
    return found;
}

std::optional<StoredDish> TLineaComandaData::ReadStored(db::Statement &s, const DishWrite &w) const
{
    const int key = w.NumLinComanda.value_or(NumLinComanda);
    SetSql(s, {"SELECT FIRST 1 1 AS HALLADO, D.ESTADO_PREP, D.FINALIZADO, D.DESC_INCIDENCIA, D.NUM_LIN_MENU",
               "FROM LINEACOMANDA D WHERE D.IDENVIO_COMANDA=:ID AND D.NUM_LIN_COMANDA=:NUMLIN AND D.ESEXTRA<>1 AND " +
                   DishCondition("D", "")});
    s.param("ID").setInteger(IdEnvioComanda);
    s.param("NUMLIN").setInteger(key);
    BindDish(s, "");
    s.execute();
    std::optional<StoredDish> stored;
    if (!s.field("HALLADO").isNull()) {
        stored = StoredDish{};
        if (!s.field("ESTADO_PREP").isNull()) stored->Estado = s.field("ESTADO_PREP").asString();
        stored->Finalizado = !s.field("FINALIZADO").isNull() && s.field("FINALIZADO").asInteger() == 1;
        if (!s.field("DESC_INCIDENCIA").isNull()) stored->DescIncidencia = s.field("DESC_INCIDENCIA").asString();
        if (!s.field("NUM_LIN_MENU").isNull()) stored->NumLinMenu = s.field("NUM_LIN_MENU").asInteger();
    }
    s.close();
    if (!stored || (!w.Estado && !w.Finalizado)) return stored;

    // The state and the finished mark went to the dish's extras too (the rows
    // at its key), and the mark to the lines that cancel it: any of them not
    // holding them tells a change that is not stored.
    std::string differs;
    if (w.Estado) differs = "E.ESTADO_PREP IS DISTINCT FROM :ESTADO";
    if (w.Finalizado) differs += std::string(differs.empty() ? "" : " OR ") + "COALESCE(E.FINALIZADO, 0)<>:FINALIZADO";
    SetSql(s, {"SELECT COUNT(*) AS DISTINTAS FROM LINEACOMANDA E WHERE (E.IDENVIO_COMANDA=:ID AND "
               "E.NUM_LIN_COMANDA=:NUMLIN AND E.ESEXTRA=1 AND (" + differs + "))",
               w.FinishesCancelling && w.Finalizado ? "OR (E.IDCOMANDA=:IDCOMANDA AND E.NUM_LIN_ANULADA=:NUMLIN AND "
                                                      "COALESCE(E.FINALIZADO, 0)<>:FINALIZADO)"
                                                    : ""});
    s.param("ID").setInteger(IdEnvioComanda);
    s.param("NUMLIN").setInteger(key);
    if (w.Estado) s.param("ESTADO").setString(*w.Estado);
    if (w.Finalizado) s.param("FINALIZADO").setInteger(*w.Finalizado ? 1 : 0);
    if (w.FinishesCancelling && w.Finalizado) s.param("IDCOMANDA").setInteger(IdComanda);
    s.execute();
    stored->OthersHold = s.field("DISTINTAS").asInt64() == 0;
    s.close();
    return stored;
}

void TLineaComandaData::PostEvent(db::Statement &s, const LineWriteContext &c)
{
    SetSql(s, {"EXECUTE PROCEDURE POSTEVENT_MONITORS_BUTONE (:CODMON, :IDENVIO, :NUMLIN);"});
    s.param("CODMON").setString(c.CodMon);
    s.param("IDENVIO").setInteger(IdEnvioComanda);
    s.param("NUMLIN").setInteger(NumLinComanda);
    s.execute();
}

bool TLineaComandaData::AcceptsMenuDrop(const TLineaComandaData &dragged) const
{
    return Addressable && dragged.Addressable && dragged.IdComanda == IdComanda && dragged.NumLin == NumLin &&
           dragged.NumLinMenu != NumLinMenu && dragged.Grupo == Grupo;
}
