#include "monitor/board/BoardQuery.h"

#include "db/Error.h"

#include <cctype>
#include <charconv>

namespace {

// Column list shared by the modes that show places (0, 2, 3) up to HORACAMBIOLOC.
const char *const kPlaceColumns =
    "SELECT L.RDB$DB_KEY,TA.LOCALIZADOR, TA.TIPOLOCALIZADOR, LOC.DESCLOC, SALON.SALON_, SALON.NOMBRE AS NOMSALON, "
    "TA.NCOMENSALES, TA.LOCALIZADOR_OLD, LOCOLD.DESCLOC AS DESCLOCOLD, SALONOLD.SALON_ AS SALON_OLD, "
    "SALONOLD.NOMBRE AS NOMSALONOLD, TA.FECHAHORAENVIO, TA.NUMCOMANDA, "
    "TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO AS IDCOMANDA_ALT, TA.MAXORDENVIADO, "
    "TA.HORAENVORDEN, TA.HORACAMBIOLOC, ";

const char *const kMinEnvioLine =
    ",(SELECT MIN(L2.HORAENVIO) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
    "L2.CODMON_=L.CODMON_) AS MINFECHAHORAENVIOLIN";

const char *const kJoinComanda = "JOIN COMANDA TA ON L.IDCOMANDA=TA.IDCOMANDA";
const char *const kJoinLoc = "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_";
const char *const kJoinSalon = "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON";
const char *const kRoomFilter = "AND SALON.SALON_ = :SALON_";
const char *const kFinishedWindow = "AND TA.FECHAHORAENVIO>=dateadd(hour, :ULTHORAFINAL, current_timestamp)";

int CourseNumberOrThrow(const std::string &item)
{
    if (auto n = CourseNumberOfItem(item)) return *n;
    std::string text = item.substr(0, item.find('-'));
    throw db::Error("'" + text + "' no es un valor entero válido");
}

void AddSummaryFilters(db::SqlLines &sql, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    if (m.Salon > 0) sql.add(kRoomFilter);
    if (menusOnly)
        sql.add("AND LINEACOMANDA.PARTEDEMENU='S'");
    else if (aLaCarteOnly)
        sql.add("AND LINEACOMANDA.PARTEDEMENU='N'");
}

void AddSummaryFrom(db::SqlLines &sql)
{
    sql.add("JOIN COMANDA TA ON LINEACOMANDA.IDCOMANDA=TA.IDCOMANDA");
    sql.add(kJoinLoc);
    sql.add(kJoinSalon);
    sql.add("WHERE FINALIZADO = 0 AND ESEXTRA = 0 AND CODMON_ = :CODMON");
}

void BindSummary(db::Query &q, const BoardMonitor &m)
{
    q.param("CODMON").setString(m.CodMon);
    if (m.Salon > 0) q.param("SALON_").setInteger(m.Salon);
}

}  // namespace

std::optional<int> CourseNumberOfItem(const std::string &item)
{
    std::string text = item.substr(0, item.find('-'));
    auto b = text.find_first_not_of(" \t");
    auto e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    text = text.substr(b, e - b + 1);
    int n = 0;
    const char *first = text.data(), *last = text.data() + text.size();
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return n;
}

void BoardQuery::SetBoard(db::Query &q, const BoardMonitor &m, const BoardFilter &f, bool ordenInverso)
{
    if (m.Modo < 0 || m.Modo > 3)
        throw db::Error("Modo de monitor desconocido: " + std::to_string(m.Modo));
    const bool byState = f.StateIndex > 0 && f.StateIndex != EstadoFiltro::Finalizado;
    const bool byCourse = f.CourseIndex > 0;
    const bool finished = f.StateIndex == EstadoFiltro::Finalizado;
    const int course = byCourse ? CourseNumberOrThrow(f.CourseItem) : 0;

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
        sql.add(std::string(kPlaceColumns) + "L.LORDART as ORDENART,  0 AS LORDART, L.*, V.NOMBRE AS NOMVENDEDOR");
        sql.add(kMinEnvioLine);
        break;
    }
    sql.add(",iif((SELECT FIRST 1 LC1.FINALIZADO FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA =L.IDLIN_COMANDA AND "
            "1=ALL(SELECT FINALIZADO FROM LINEACOMANDA LC2 WHERE LC1.IDENVIO_COMANDA=LC2.IDENVIO_COMANDA AND "
            "LC1.LORDART=LC2.LORDART AND ESEXTRA<>1)) is null,0,1) AS TODACOMANDA_FINALIZADA");
    sql.add(", (select FIRST 1 l2.lin_anulada from lineacomanda l2 where l.IDCOMANDA=l2.IDCOMANDA and "
            "l2.NUM_LIN_ANULADA=l.num_lin and l2.codmon_=l.CODMON_) as LINCANCELADA");
    sql.add(", COALESCE((select FIRST 1 l3.timeupdate from lineacomanda l3 where l.IDCOMANDA=l3.IDCOMANDA and "
            "l3.NUM_LIN_ANULADA=l.num_lin and l3.codmon_=l.CODMON_),TIMEUPDATE) as LASTUPDATE");
    sql.add(", TA.REFERENCIA");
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
        sql.add("L.LORDART ASC, IDCOMANDA_ALT,");
        sql.add(ordenInverso ? "TA.FECHAHORAENVIO DESC" : "TA.FECHAHORAENVIO ASC");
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
        q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
    } else {
        q.param("FINALIZADO").setInteger(0);
    }
    if (m.Salon > 0) q.param("SALON_").setInteger(m.Salon);
}

void BoardQuery::SetSummary(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    q.close();
    db::SqlLines &sql = q.sql();
    sql.clear();
    sql.add("SELECT CONCEPTO, LORDART as ORDEN, SUM(CANTIDAD) as CANTIDAD, '' AS EXTRAS FROM LINEACOMANDA");
    AddSummaryFrom(sql);
    AddSummaryFilters(sql, m, menusOnly, aLaCarteOnly);
    sql.add("GROUP BY CONCEPTO, LORDART");
    sql.add("ORDER BY LORDART ASC, CONCEPTO ASC");
    BindSummary(q, m);
}

void BoardQuery::SetSummaryLines(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    q.close();
    db::SqlLines &sql = q.sql();
    sql.clear();
    sql.add("SELECT CONCEPTO, LORDART as ORDEN, SUM(CANTIDAD) as CANTIDAD, LINEACOMANDA.IDLIN_COMANDA, "
            "LINEACOMANDA.IDCOMANDA FROM LINEACOMANDA");
    AddSummaryFrom(sql);
    AddSummaryFilters(sql, m, menusOnly, aLaCarteOnly);
    sql.add("GROUP BY CONCEPTO, LORDART, idlin_comanda,LINEACOMANDA.IDCOMANDA");
    sql.add("ORDER BY LORDART ASC, CONCEPTO ASC");
    BindSummary(q, m);
}

void BoardQuery::SetSummaryExtras(db::Query &q, const BoardMonitor &m)
{
    q.close();
    db::SqlLines &sql = q.sql();
    sql.clear();
    sql.add("SELECT l2.idcomanda, l2.idlin_comanda, l2.concepto FROM lineacomanda l2");
    sql.add("where l2.finalizado=0 and l2.esextra=1 and l2.codmon_=:CODMON and l2.concepto is not null");
    sql.add("ORDER BY l2.idcomanda, l2.idlin_comanda, l2.RDB$DB_KEY");
    q.param("CODMON").setString(m.CodMon);
}

void BoardQuery::SetChart(db::Query &q, const BoardMonitor &m, int stateFilter, int courseFilter)
{
    q.close();
    db::SqlLines &sql = q.sql();
    sql.clear();
    const bool finished = stateFilter == EstadoFiltro::Finalizado;
    if (finished)
        sql.add("SELECT SUM(CANTIDAD) as CANTIDAD, 'Finalizado' as ESTADO_PREP");
    else
        sql.add("SELECT SUM(CANTIDAD) as CANTIDAD, CASE L.ESTADO_PREP WHEN '0' THEN 'Espera' WHEN '1' THEN "
                "'Preparación' WHEN '2' THEN 'Preparado' WHEN '3' THEN 'Finalizado' WHEN '-1' THEN 'Incidencia' "
                "WHEN '-2' THEN 'No Disponible' WHEN '4' THEN 'Servido' ELSE 'Otro' END AS ESTADO_PREP");
    sql.add("FROM LINEACOMANDA L");
    sql.add(kJoinComanda);
    sql.add(kJoinLoc);
    sql.add(kJoinSalon);
    if (finished) {
        sql.add("WHERE L.CODMON_=:CODMON AND L.FINALIZADO=1 AND ESEXTRA=0");
        if (courseFilter > 0) sql.add("AND L.LORDART=:ORDEN");
        sql.add(kFinishedWindow);
        if (m.Salon > 0) sql.add(kRoomFilter);
        sql.add("GROUP BY L.FINALIZADO");
        q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
    } else {
        sql.add("WHERE L.CODMON_=:CODMON AND L.FINALIZADO=:FINALIZADO AND ESEXTRA=0");
        if (stateFilter > 0) sql.add("AND L.ESTADO_PREP=:ESTADO");
        if (courseFilter > 0) sql.add("AND L.LORDART=:ORDEN");
        if (m.Salon > 0) sql.add(kRoomFilter);
        sql.add("GROUP BY L.ESTADO_PREP");
        if (stateFilter > 0) q.param("ESTADO").setString(std::to_string(stateFilter));
        q.param("FINALIZADO").setInteger(0);
    }
    q.param("CODMON").setString(m.CodMon);
    if (m.Salon > 0) q.param("SALON_").setInteger(m.Salon);
    if (courseFilter > 0) q.param("ORDEN").setInteger(courseFilter);
}

void BoardQuery::SetTicketLock(db::Query &q, int serie, int ticket)
{
    q.close();
    q.sql().clear();
    q.sql().add("SELECT VALIDADO, ID_TERMINAL FROM TICKET_APARCADO WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_");
    q.param("SERIE_").setInteger(serie);
    q.param("TICKET_").setInteger(ticket);
}
