#include "monitor/board/BoardQuery.h"

#include "db/Error.h"

#include <charconv>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const char *const kIdComandaAlt = "TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO";
const char *const kMinEnvio =
    "(SELECT MIN(L2.HORAENVIO) FROM LINEACOMANDA L2 WHERE L2.IDCOMANDA = L.IDCOMANDA AND L2.FINALIZADO=0 AND "
    "L2.CODMON_=L.CODMON_)";

const char *const kJoinComanda = "JOIN COMANDA TA ON L.IDCOMANDA=TA.IDCOMANDA";
const char *const kJoinLoc = "LEFT OUTER JOIN LOCALIZADOR LOC ON TA.LOCALIZADOR=LOC.LOCALIZADOR_";
const char *const kJoinSalon = "LEFT OUTER JOIN SALON SALON ON SALON.SALON_=LOC.SALON";
const char *const kRoomFilter = "AND SALON.SALON_ = :SALON_";
const char *const kFinishedWindow = "AND TA.FECHAHORAENVIO>=dateadd(hour, :ULTHORAFINAL, current_timestamp)";

// Gives the query its statement; the same text again keeps it prepared.
void Use(db::Query &q, const Lines &lines)
{
    q.close();
    if (q.sql().lines() == lines) return;
    q.sql().clear();
    for (const std::string &l : lines) q.sql().add(l);
}

int CourseNumberOrThrow(const std::string &item)
{
    if (auto n = CourseNumberOfItem(item)) return *n;
    std::string text = item.substr(0, item.find('-'));
    throw db::Error("'" + text + "' no es un valor entero válido");
}

void CheckMode(const BoardMonitor &m)
{
    if (m.Modo < 0 || m.Modo > 3) throw db::Error("Modo de monitor desconocido: " + std::to_string(m.Modo));
}

// The lines of the monitor that the board shows for a filter: its WHERE.
struct Where {
    bool byState, byCourse, finished, room;
    int course;
    Where(const BoardMonitor &m, const BoardFilter &f)
        : byState(f.StateIndex > 0 && f.StateIndex != EstadoFiltro::Finalizado), byCourse(f.CourseIndex > 0),
          finished(f.StateIndex == EstadoFiltro::Finalizado), room(m.Salon > 0),
          course(byCourse ? CourseNumberOrThrow(f.CourseItem) : 0)
    {
    }
    void Add(Lines &sql) const
    {
        sql.push_back("WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=:FINALIZADO");
        if (byState) sql.push_back("AND L.ESTADO_PREP=:ESTADO");
        if (byCourse) sql.push_back("AND L.LORDART=:ORDEN");
        if (finished) sql.push_back(kFinishedWindow);
        if (room) sql.push_back(kRoomFilter);
    }
    void Bind(db::Query &q, const BoardMonitor &m, const BoardFilter &f) const
    {
        q.param("CODMON_").setString(m.CodMon);
        if (byState) q.param("ESTADO").setString(std::to_string(f.StateIndex));
        if (byCourse) q.param("ORDEN").setString(std::to_string(course));
        q.param("FINALIZADO").setInteger(finished ? 1 : 0);
        if (finished) q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
        if (room) q.param("SALON_").setInteger(m.Salon);
    }
};

void AddSummaryFrom(Lines &sql, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    // Every line of the summary has its order: the room's joins only matter
    // for the room filter.
    sql.push_back("JOIN COMANDA TA ON LINEACOMANDA.IDCOMANDA=TA.IDCOMANDA");
    if (m.Salon > 0) {
        sql.push_back(kJoinLoc);
        sql.push_back(kJoinSalon);
    }
    sql.push_back("WHERE FINALIZADO = 0 AND ESEXTRA = 0 AND CODMON_ = :CODMON");
    if (m.Salon > 0) sql.push_back(kRoomFilter);
    if (menusOnly)
        sql.push_back("AND LINEACOMANDA.PARTEDEMENU='S'");
    else if (aLaCarteOnly)
        sql.push_back("AND LINEACOMANDA.PARTEDEMENU='N'");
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

void BoardQuery::SetBoardRows(db::Query &q, const BoardMonitor &m, const BoardFilter &f)
{
    CheckMode(m);
    const Where where(m, f);
    const bool places = m.Modo != 1;
    Lines sql;
    std::string select = "SELECT L.RDB$DB_KEY AS DBK, ";
    if (places)
        select +=
            "TA.LOCALIZADOR, TA.TIPOLOCALIZADOR, LOC.DESCLOC, SALON.SALON_, SALON.NOMBRE AS NOMSALON, "
            "TA.LOCALIZADOR_OLD, LOCOLD.DESCLOC AS DESCLOCOLD, SALONOLD.SALON_ AS SALON_OLD, "
            "SALONOLD.NOMBRE AS NOMSALONOLD, ";
    else
        select += "'' AS LOCALIZADOR, '' AS TIPOLOCALIZADOR, '' AS DESCLOC, '' AS SALON_, '' AS NOMSALON, ";
    select += "TA.NCOMENSALES, TA.FECHAHORAENVIO, TA.NUMCOMANDA, " + std::string(kIdComandaAlt) +
              " AS IDCOMANDA_ALT, TA.MAXORDENVIADO, TA.HORAENVORDEN, TA.HORACAMBIOLOC, TA.REFERENCIA, ";
    // In modes 1 to 3 every line is in one course group; mode 3 keeps the
    // line's own course apart.
    select += m.Modo == 0 ? "L.LORDART" : "0 AS LORDART";
    if (m.Modo == 3) select += ", L.LORDART AS ORDENART";
    sql.push_back(select);
    sql.push_back(
        ", L.IDCOMANDA, L.IDLIN_COMANDA, L.IDENVIO_COMANDA, L.NUM_LIN, L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, "
        "L.TICKET_APARCADO, L.SERIE_APARCADO, L.CAJA_APARCADO, L.PARTEDEMENU, L.GRUPO, L.CODIGOMENU, "
        "L.CONCEPTOMENU, L.COMENTARIO_MENU, L.COMENTARIO, L.ESEXTRA, L.HORA, L.HORAENVIO, L.CANTIDAD, L.CONCEPTO, "
        "L.ESTADO_PREP, L.FINALIZADO, L.DESC_INCIDENCIA, L.POSCOMENSAL, L.TIEMPOPREPLATO, L.CODMON_, "
        "V.NOMBRE AS NOMVENDEDOR");
    sql.push_back(
        ",iif((SELECT FIRST 1 LC1.FINALIZADO FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA =L.IDLIN_COMANDA AND "
        "1=ALL(SELECT FINALIZADO FROM LINEACOMANDA LC2 WHERE LC1.IDENVIO_COMANDA=LC2.IDENVIO_COMANDA AND "
        "LC1.LORDART=LC2.LORDART AND ESEXTRA<>1)) is null,0,1) AS TODACOMANDA_FINALIZADA");
    sql.push_back(
        ", (select FIRST 1 l2.lin_anulada from lineacomanda l2 where l.IDCOMANDA=l2.IDCOMANDA and "
        "l2.NUM_LIN_ANULADA=l.num_lin and l2.codmon_=l.CODMON_) as LINCANCELADA");
    sql.push_back(
        ", COALESCE((select FIRST 1 l3.timeupdate from lineacomanda l3 where l.IDCOMANDA=l3.IDCOMANDA and "
        "l3.NUM_LIN_ANULADA=l.num_lin and l3.codmon_=l.CODMON_),L.TIMEUPDATE) as LASTUPDATE");
    sql.push_back("FROM LINEACOMANDA L");
    sql.push_back(kJoinComanda);
    if (places || where.room) {
        sql.push_back(kJoinLoc);
        sql.push_back(kJoinSalon);
    }
    if (places) {
        sql.push_back("LEFT OUTER JOIN LOCALIZADOR LOCOLD ON TA.LOCALIZADOR_OLD=LOCOLD.LOCALIZADOR_");
        sql.push_back("LEFT OUTER JOIN SALON SALONOLD ON SALONOLD.SALON_=LOCOLD.SALON");
    }
    sql.push_back("LEFT JOIN VENDEDOR V ON L.VENDEDOR_=V.VENDEDOR_");
    where.Add(sql);
    Use(q, sql);
    where.Bind(q, m, f);
}

void BoardQuery::SetBoardOrder(db::Query &q, const BoardMonitor &m, const BoardFilter &f, bool ordenInverso)
{
    CheckMode(m);
    const Where where(m, f);
    Lines sql;
    switch (m.Modo) {
    case 0:
        sql.push_back("SELECT L.RDB$DB_KEY AS DBK");
        break;
    case 1:
        sql.push_back("SELECT L.RDB$DB_KEY AS DBK");
        break;
    case 2:
        sql.push_back("SELECT L.RDB$DB_KEY AS DBK, " + std::string(kIdComandaAlt) + " AS IDCOMANDA_ALT, " +
                      kMinEnvio + " AS MINFECHAHORAENVIOLIN");
        break;
    case 3:
        sql.push_back("SELECT L.RDB$DB_KEY AS DBK, " + std::string(kIdComandaAlt) +
                      " AS IDCOMANDA_ALT, L.LORDART AS ORDENART, " + kMinEnvio + " AS MINFECHAHORAENVIOLIN");
        break;
    }
    sql.push_back("FROM LINEACOMANDA L");
    sql.push_back(kJoinComanda);
    if (where.room) {
        sql.push_back(kJoinLoc);
        sql.push_back(kJoinSalon);
    }
    where.Add(sql);
    sql.push_back("ORDER BY");
    switch (m.Modo) {
    case 0:
        // The parked ticket's register, series and number as numbers; all
        // three NULL when one of them is, as the joined text was.
        sql.push_back(
            "L.LORDART ASC, "
            "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
            "TA.CAJA_APARCADO), "
            "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
            "TA.SERIE_APARCADO), "
            "IIF(TA.CAJA_APARCADO IS NULL OR TA.SERIE_APARCADO IS NULL OR TA.TICKET_APARCADO IS NULL, NULL, "
            "TA.TICKET_APARCADO),");
        sql.push_back(ordenInverso ? "TA.FECHAHORAENVIO DESC" : "TA.FECHAHORAENVIO ASC");
        sql.push_back(",TA.FECHAHORAENVIO ASC, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO), "
                      "L.NUM_LIN, L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 1:
        sql.push_back(ordenInverso ? "L.HORA DESC" : "L.HORA ASC");
        sql.push_back(", L.GRUPO, L.NUM_LIN, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 2:
        sql.push_back(ordenInverso ? "MINFECHAHORAENVIOLIN DESC" : "MINFECHAHORAENVIOLIN ASC");
        sql.push_back(", IDCOMANDA_ALT, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO), L.NUM_LIN, "
                      "L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    case 3:
        sql.push_back(ordenInverso ? "MINFECHAHORAENVIOLIN DESC" : "MINFECHAHORAENVIOLIN ASC");
        sql.push_back(",IDCOMANDA_ALT,ORDENART ASC, TA.LOCALIZADOR ASC, L.HORA ASC, COALESCE(L.GRUPO,'',L.GRUPO),"
                      "L.NUM_LIN, L.NUM_LIN_MENU, L.NUM_LIN_COMANDA, L.ESEXTRA,L.RDB$DB_KEY");
        break;
    }
    Use(q, sql);
    where.Bind(q, m, f);
}

void BoardQuery::SetOrderTotals(db::Query &q, const BoardMonitor &m)
{
    Use(q, {"SELECT L2.IDCOMANDA, SUM(IIF(L2.ESEXTRA=0, L2.CANTIDAD, NULL)) AS CANTIDAD_TOTAL,",
            "MAX(IIF(L2.ESEXTRA=0, L2.CANTIDAD, NULL)) AS CANTIDAD_MAXIMA,",
            "MIN(IIF(L2.ESEXTRA=0, L2.CANTIDAD, NULL)) AS CANTIDAD_MINIMA,",
            "MIN(L2.HORAENVIO) AS MINFECHAHORAENVIOLIN",
            "FROM LINEACOMANDA L2 WHERE L2.CODMON_=:CODMON_ AND L2.FINALIZADO=0",
            "GROUP BY L2.IDCOMANDA"});
    q.param("CODMON_").setString(m.CodMon);
}

void BoardQuery::SetSummary(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    Lines sql{"SELECT CONCEPTO, LORDART as ORDEN, SUM(CANTIDAD) as CANTIDAD, '' AS EXTRAS FROM LINEACOMANDA"};
    AddSummaryFrom(sql, m, menusOnly, aLaCarteOnly);
    sql.push_back("GROUP BY CONCEPTO, LORDART");
    sql.push_back("ORDER BY LORDART ASC, CONCEPTO ASC");
    Use(q, sql);
    BindSummary(q, m);
}

void BoardQuery::SetSummaryLines(db::Query &q, const BoardMonitor &m, bool menusOnly, bool aLaCarteOnly)
{
    Lines sql{"SELECT CONCEPTO, LORDART as ORDEN, SUM(CANTIDAD) as CANTIDAD, LINEACOMANDA.IDLIN_COMANDA, "
              "LINEACOMANDA.IDCOMANDA FROM LINEACOMANDA"};
    AddSummaryFrom(sql, m, menusOnly, aLaCarteOnly);
    sql.push_back("GROUP BY CONCEPTO, LORDART, idlin_comanda,LINEACOMANDA.IDCOMANDA");
    sql.push_back("ORDER BY LORDART ASC, CONCEPTO ASC");
    Use(q, sql);
    BindSummary(q, m);
}

void BoardQuery::SetSummaryExtras(db::Query &q, const BoardMonitor &m)
{
    Use(q, {"SELECT l2.idcomanda, l2.idlin_comanda, l2.concepto FROM lineacomanda l2",
            "where l2.finalizado=0 and l2.esextra=1 and l2.codmon_=:CODMON and l2.concepto is not null",
            "ORDER BY l2.idcomanda, l2.idlin_comanda, l2.RDB$DB_KEY"});
    q.param("CODMON").setString(m.CodMon);
}

void BoardQuery::SetChart(db::Query &q, const BoardMonitor &m, int stateFilter, int courseFilter)
{
    const bool finished = stateFilter == EstadoFiltro::Finalizado;
    const bool room = m.Salon > 0;
    Lines sql;
    if (finished)
        sql.push_back("SELECT SUM(CANTIDAD) as CANTIDAD, 'Finalizado' as ESTADO_PREP");
    else
        sql.push_back("SELECT SUM(CANTIDAD) as CANTIDAD, CASE L.ESTADO_PREP WHEN '0' THEN 'Espera' WHEN '1' THEN "
                      "'Preparación' WHEN '2' THEN 'Preparado' WHEN '3' THEN 'Finalizado' WHEN '-1' THEN "
                      "'Incidencia' WHEN '-2' THEN 'No Disponible' WHEN '4' THEN 'Servido' ELSE 'Otro' END AS "
                      "ESTADO_PREP");
    sql.push_back("FROM LINEACOMANDA L");
    sql.push_back(kJoinComanda);
    if (room) {
        sql.push_back(kJoinLoc);
        sql.push_back(kJoinSalon);
    }
    if (finished) {
        sql.push_back("WHERE L.CODMON_=:CODMON AND L.FINALIZADO=1 AND ESEXTRA=0");
        if (courseFilter > 0) sql.push_back("AND L.LORDART=:ORDEN");
        sql.push_back(kFinishedWindow);
        if (room) sql.push_back(kRoomFilter);
        sql.push_back("GROUP BY L.FINALIZADO");
    } else {
        sql.push_back("WHERE L.CODMON_=:CODMON AND L.FINALIZADO=:FINALIZADO AND ESEXTRA=0");
        if (stateFilter > 0) sql.push_back("AND L.ESTADO_PREP=:ESTADO");
        if (courseFilter > 0) sql.push_back("AND L.LORDART=:ORDEN");
        if (room) sql.push_back(kRoomFilter);
        sql.push_back("GROUP BY L.ESTADO_PREP");
    }
    Use(q, sql);
    if (finished) {
        q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
    } else {
        if (stateFilter > 0) q.param("ESTADO").setString(std::to_string(stateFilter));
        q.param("FINALIZADO").setInteger(0);
    }
    q.param("CODMON").setString(m.CodMon);
    if (room) q.param("SALON_").setInteger(m.Salon);
    if (courseFilter > 0) q.param("ORDEN").setInteger(courseFilter);
}

void BoardQuery::SetCourseList(db::Query &q, const std::string &codMon, int stateIndex)
{
    const bool byState = stateIndex > 0 && stateIndex != EstadoFiltro::Finalizado;
    Lines sql{"SELECT DISTINCT (L.LORDART) AS ORDEN", "FROM LINEACOMANDA L", "WHERE CODMON_=:CODMON_"};
    if (byState) sql.push_back("AND ESTADO_PREP=:ESTADO");
    sql.push_back("AND L.LORDART IS NOT NULL AND L.LORDART>0");
    sql.push_back("ORDER BY L.LORDART ASC");
    Use(q, sql);
    q.param("CODMON_").setString(codMon);
    if (byState) q.param("ESTADO").setString(std::to_string(stateIndex));
}

void BoardQuery::SetTicketLock(db::Query &q, int serie, int ticket)
{
    Use(q, {"SELECT VALIDADO, ID_TERMINAL FROM TICKET_APARCADO WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"});
    q.param("SERIE_").setInteger(serie);
    q.param("TICKET_").setInteger(ticket);
}
