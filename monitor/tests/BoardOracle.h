/*
 * Builds the reference board statement in a query object and binds its parameters, leaving it to
 * the caller to open. The mode picks the select list and the sort, while the joins, cancellation
 * columns and quantity columns are common to the modes. The state, course, room and finished
 * filters add conditions, and the same flags later decide which parameters are bound, so text and
 * bindings must change together.
 */
#pragma once
// The board statement of each monitor mode as the board first read it, one
// statement per refresh: the oracle that the
// board's own reads (TBoardReads) must match row for row and value for value.
// In mode 0 the orders' identity text IDCOMANDA_ALT in the sort may be
// replaced by the parked ticket's parts as numbers (mendedOrder), the order
// the board uses.
#include "db/Error.h"
#include "db/Query.h"
#include "monitor/board/BoardQuery.h"

#include <string>

namespace oracle {

const char *const kPlaceColumns =
    "SELECT L.RDB$DB_KEY,TA.LOCALIZADOR, TA.TIPOLOCALIZADOR, LOC.DESCLOC, SALON.SALON_, SALON.NOMBRE AS NOMSALON, "
    "TA.NCOMENSALES, TA.LOCALIZADOR_OLD, LOCOLD.DESCLOC AS DESCLOCOLD, SALONOLD.SALON_ AS SALON_OLD, "
    "SALONOLD.NOMBRE AS NOMSALONOLD, TA.FECHAHORAENVIO, TA.NUMCOMANDA, "
    "TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO AS IDCOMANDA_ALT, TA.MAXORDENVIADO, "
    "TA.HORAENVORDEN, TA.HORACAMBIOLOC, ";

// Only open lines count, so this is NULL on the finished board when the order has no open line
// left on that monitor.
const char *const kMinEnvioLine =
    ",(SELECT MIN(L2.HORAENVIO) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
    "L2.CODMON_=L.CODMON_) AS MINFECHAHORAENVIOLIN";

const char *const kJoinComanda = "JOIN COMANDA TA ON L.IDCOMANDA=TA.IDCOMANDA";
const char *const kJoinLoc = "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_";
// Must follow kJoinLoc, whose alias LOC it reads.
const char *const kJoinSalon = "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON";
// Without a room SALON.SALON_ is NULL, so this condition drops the row in spite of the outer join.
const char *const kRoomFilter = "AND SALON.SALON_ = :SALON_";
const char *const kFinishedWindow = "AND TA.FECHAHORAENVIO>=dateadd(hour, :ULTHORAFINAL, current_timestamp)";

// The order's register, series and parked ticket as numbers; all NULL when one is.
const char *const kMendedOrderKey =
    "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
    "TA.CAJA_APARCADO), "
    "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
    "TA.SERIE_APARCADO), "
    "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
    "TA.TICKET_APARCADO)";

// The mode and the course text are checked before q is touched: an unknown mode throws db::Error,
// and a chosen course whose text has no number makes value() throw.
inline void SetBoard(db::Query &q, const BoardMonitor &m, const BoardFilter &f, bool ordenInverso,
                     bool mendedOrder = true)
{
    if (m.Modo < 0 || m.Modo > 3)
        throw db::Error("Modo de monitor desconocido: " + std::to_string(m.Modo));
    // Finished is a value of FINALIZADO, not of ESTADO_PREP, so it is kept out of byState and gets
    // its own condition.
    const bool byState = f.StateIndex > 0 && f.StateIndex != EstadoFiltro::Finalizado;
    const bool byCourse = f.CourseIndex > 0;
    const bool finished = f.StateIndex == EstadoFiltro::Finalizado;
    const int course = byCourse ? CourseNumberOfItem(f.CourseItem).value() : 0;

    q.close();
    db::SqlLines &sql = q.sql();
    sql.clear();
    switch (m.Modo) {
    case 0:
        sql.add(std::string(kPlaceColumns) + "L.*, V.NOMBRE AS NOMVENDEDOR");
        break;
    case 1:
        sql.add("SELECT L.RDB$DB_KEY,'' AS LOCALIZADOR, '' AS TIPOLOCALIZADOR, '' AS DESCLOC, '' AS SALON_, '' AS "
                "NOMSALON, TA.NCOMENSALES, TA.FECHAHORAENVIO, TA.NUMCOMANDA, "
                "TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO AS IDCOMANDA_ALT, "
                "TA.MAXORDENVIADO, TA.HORAENVORDEN, TA.HORACAMBIOLOC, 0 AS LORDART, L.*, V.NOMBRE AS NOMVENDEDOR");
        break;
    case 2:
        sql.add(std::string(kPlaceColumns) + "0 AS LORDART, L.*, V.NOMBRE AS NOMVENDEDOR");
        sql.add(kMinEnvioLine);
        break;
    case 3:
        // ORDENART carries the line's real course for the sort below, because a constant 0 named
        // LORDART now stands before the one in L.*.
        sql.add(std::string(kPlaceColumns) + "L.LORDART as ORDENART,  0 AS LORDART, L.*, V.NOMBRE AS NOMVENDEDOR");
        sql.add(kMinEnvioLine);
        break;
    }
    // Gives 1 when the non-extra lines with the same sending and course are all finished, on
    // whatever monitor they are, and 0 as soon as one is open: the inner select then finds no row
    // and yields NULL.
    sql.add(",iif((SELECT FIRST 1 LC1.FINALIZADO FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA =L.IDLIN_COMANDA AND "
            "1=ALL(SELECT FINALIZADO FROM LINEACOMANDA LC2 WHERE LC1.IDENVIO_COMANDA=LC2.IDENVIO_COMANDA AND "
            "LC1.LORDART=LC2.LORDART AND ESEXTRA<>1)) is null,0,1) AS TODACOMANDA_FINALIZADA");
    sql.add(", (select FIRST 1 l2.lin_anulada from lineacomanda l2 where l.IDCOMANDA=l2.IDCOMANDA and "
            "l2.NUM_LIN_ANULADA=l.num_lin and l2.codmon_=l.CODMON_) as LINCANCELADA");
    // A cancelled line takes the time of the line that cancels it, others their own. FIRST 1 keeps
    // the subquery to one value if several lines cancel the same one.
    sql.add(", COALESCE((select FIRST 1 l3.timeupdate from lineacomanda l3 where l.IDCOMANDA=l3.IDCOMANDA and "
            "l3.NUM_LIN_ANULADA=l.num_lin and l3.codmon_=l.CODMON_),TIMEUPDATE) as LASTUPDATE");
    sql.add(", TA.REFERENCIA");
    // Cancellations have negative quantities and so reduce the sum: 2 and -1 give 1.
    sql.add(", (SELECT SUM(CANTIDAD) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
            "L2.CODMON_=L.CODMON_ AND ESEXTRA=0) AS CANTIDAD_TOTAL");
    sql.add(", (SELECT MAX(CANTIDAD) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
            "L2.CODMON_=L.CODMON_ AND ESEXTRA=0) AS CANTIDAD_MAXIMA");
    sql.add(", (SELECT MIN(CANTIDAD) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
            "L2.CODMON_=L.CODMON_ AND ESEXTRA=0) AS CANTIDAD_MINIMA");
    sql.add("FROM LINEACOMANDA L");
    sql.add(kJoinComanda);
    sql.add(kJoinLoc);
    sql.add(kJoinSalon);
    sql.add("LEFT OUTER JOIN LOCALIZADOR LOCOLD ON TA.LOCALIZADOR_OLD=LOCOLD.LOCALIZADOR_");
    sql.add("LEFT OUTER JOIN SALON SALONOLD ON SALONOLD.SALON_=LOCOLD.SALON");
    sql.add("LEFT JOIN VENDEDOR V ON L.VENDEDOR_=V.VENDEDOR_");
    sql.add("WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=:FINALIZADO");
    if (byState) sql.add("AND L.ESTADO_PREP=:ESTADO");
    if (byCourse) sql.add("AND L.LORDART=:ORDEN");
    if (finished) sql.add(kFinishedWindow);
    if (m.Salon > 0) sql.add(kRoomFilter);

    sql.add("ORDER BY");
    switch (m.Modo) {
    case 0:
        // As text "1/1/10" sorts before "1/1/9"; as numbers ticket 9 comes first. The three parts
        // turn NULL together because the joined text is also NULL when one part is.
        sql.add(mendedOrder ? std::string("L.LORDART ASC, ") + kMendedOrderKey + "," : "L.LORDART ASC, IDCOMANDA_ALT,");
        sql.add(ordenInverso ? "TA.FECHAHORAENVIO DESC" : "TA.FECHAHORAENVIO ASC");
        // The closing RDB$DB_KEY settles ties, without which two reads could not be compared row
        // for row.
        sql.add(",TA.FECHAHORAENVIO ASC, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO), L.NUM_LIN, "
                "L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 1:
        sql.add(ordenInverso ? "L.HORA DESC" : "L.HORA ASC");
        sql.add(", L.GRUPO, L.NUM_LIN, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 2:
        sql.add(ordenInverso ? "MINFECHAHORAENVIOLIN DESC" : "MINFECHAHORAENVIOLIN ASC");
        sql.add(", IDCOMANDA_ALT, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO), L.NUM_LIN, "
                "L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 3:
        sql.add(ordenInverso ? "MINFECHAHORAENVIOLIN DESC" : "MINFECHAHORAENVIOLIN ASC");
        sql.add(",IDCOMANDA_ALT,ORDENART ASC, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO),L.NUM_LIN, "
                "L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    }

    q.param("CODMON_").setString(m.CodMon);
    if (byState) q.param("ESTADO").setString(std::to_string(f.StateIndex));
    if (byCourse) q.param("ORDEN").setString(std::to_string(course));
    if (finished) {
        q.param("FINALIZADO").setInteger(1);
        // Negated so that dateadd goes back in time: 4 puts the limit at four hours before now.
        q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
    } else {
        q.param("FINALIZADO").setInteger(0);
    }
    if (m.Salon > 0) q.param("SALON_").setInteger(m.Salon);
}

}  // namespace oracle
