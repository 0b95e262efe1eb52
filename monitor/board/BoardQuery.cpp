#include "monitor/board/BoardQuery.h"

#include "db/Error.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const char *const kIdComandaAlt = "TA.CAJA_APARCADO||'/'||TA.SERIE_APARCADO||'/'||TA.TICKET_APARCADO";

// A line LC1 whose sending and course have no line LC2 but extras left
// unfinished (a course or sending that is NULL has none): the board
// statement's TODACOMANDA_FINALIZADA is 1 for the lines of LC1's line id.
const char *const kWholeCourseFinished =
    "NOT EXISTS (SELECT 1 FROM LINEACOMANDA LC2 WHERE LC2.IDENVIO_COMANDA=LC1.IDENVIO_COMANDA AND "
    "LC2.LORDART=LC1.LORDART AND LC2.ESEXTRA<>1 AND LC2.FINALIZADO IS DISTINCT FROM 1)";

// Per line id, over the lines LC1 of a derived table F (IDLIN_COMANDA,
// IDENVIO_COMANDA, LORDART, FIN): whether a sending's course is finished, and
// whether the lines lie in more than one sending and course (NULL counting as
// a value of its own).
const char *const kShared =
    "(COUNT(DISTINCT F.IDENVIO_COMANDA) + IIF(COUNT(F.IDENVIO_COMANDA) < COUNT(*), 1, 0) > 1 OR "
    "COUNT(DISTINCT F.LORDART) + IIF(COUNT(F.LORDART) < COUNT(*), 1, 0) > 1)";

// The flags of the line ids LC1 meets (the lines joined as LC1 by `from`).
std::vector<std::string> LineIdFlags(const std::string &from, bool interestingOnly)
{
    std::vector<std::string> sql{
        "SELECT F.IDLIN_COMANDA, MAX(F.FIN) AS FIN, IIF(" + std::string(kShared) + ", 1, 0) AS COMPARTIDA FROM",
        "(SELECT LC1.IDLIN_COMANDA, LC1.IDENVIO_COMANDA, LC1.LORDART, IIF(" + std::string(kWholeCourseFinished) +
            ", 1, 0) AS FIN",
        from + ") F", "GROUP BY F.IDLIN_COMANDA"};
    if (interestingOnly) sql.push_back("HAVING MAX(F.FIN) = 1 OR " + std::string(kShared));
    return sql;
}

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

// The parameters :<prefix>1 to :<prefix>n of an IN list: always as many, so
// the statement stays prepared whatever the number of values.
std::string ParamList(const std::string &prefix, std::size_t n)
{
    std::string in;
    for (std::size_t i = 1; i <= n; ++i) in += (i > 1 ? ", :" : ":") + prefix + std::to_string(i);
    return in;
}

// Binds 1 to n values to such a list, the last one again in the places left;
// `what` names the values in the error.
void BindParamList(db::Query &q, const std::string &prefix, std::size_t n, const std::vector<int> &values,
                   const std::string &what)
{
    if (values.empty() || values.size() > n)
        throw db::Error("Entre 1 y " + std::to_string(n) + " " + what + " por lectura");
    for (std::size_t i = 0; i < n; ++i)
        q.param(prefix + std::to_string(i + 1)).setInteger(values[std::min(i, values.size() - 1)]);
}

// A row (of `alias`, "" for the table's own columns) written by one of the
// transactions of BindUnseen.
std::string WrittenUnseen(const std::string &alias)
{
    const std::string version = alias + "RDB$RECORD_VERSION";
    return "(" + version + ">=:DESDE OR " + version + " IN (" + ParamList("TA", BoardQuery::kMaxUnseen) + "))";
}

void BindUnseen(db::Query &q, const db::UnseenWriters &unseen)
{
    std::int64_t from = unseen.from;
    if (unseen.active.size() > BoardQuery::kMaxUnseen) from = std::min(from, unseen.active[BoardQuery::kMaxUnseen]);
    q.param("DESDE").setInt64(from);
    for (std::size_t i = 0; i < BoardQuery::kMaxUnseen; ++i)
        q.param("TA" + std::to_string(i + 1)).setInt64(i < unseen.active.size() ? unseen.active[i] : from);
}

int CourseNumberOrThrow(const std::string &item)
{
    if (auto n = CourseNumberOfItem(item)) return *n;
    std::string text = item.substr(0, item.find('-'));
    throw db::Error("'" + text + "' no es un valor entero válido");
}

// The lines of a set, joined with their order: FROM and WHERE.
void AddSetFrom(Lines &sql, const BoardLineSet &set)
{
    sql.push_back("FROM LINEACOMANDA L");
    sql.push_back(kJoinComanda);
    switch (set.Set) {
    case BoardLineSet::Open:
        sql.push_back("WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=0");
        break;
    case BoardLineSet::Finished:
        sql.push_back("WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=1 AND TA.FECHAHORAENVIO>=:DESDE");
        break;
    case BoardLineSet::Orders:
        // By the orders' key: an index on the monitor's code would walk every
        // line the monitor ever had (the engine picks one when its index
        // statistics were never computed).
        sql.push_back("WHERE L.IDCOMANDA IN (" + ParamList("O", BoardLineSet::kMaxOrders) +
                      ") AND L.CODMON_||''=:CODMON_");
        break;
    }
}

void BindSet(db::Query &q, const BoardLineSet &set)
{
    q.param("CODMON_").setString(set.CodMon);
    if (set.Set == BoardLineSet::Finished) q.param("DESDE").setDateTime(set.Desde);
    if (set.Set == BoardLineSet::Orders) BindParamList(q, "O", BoardLineSet::kMaxOrders, set.IdComandas, "comandas");
}

// The set's lines as a derived table of one column (its orders, its line ids).
std::string DistinctOfSet(const BoardLineSet &set, const char *column)
{
    Lines from;
    AddSetFrom(from, set);
    std::string sql = std::string("(SELECT DISTINCT L.") + column;
    for (const std::string &l : from) sql += " " + l;
    return sql + ")";
}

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
        sql.push_back("AND " + SqlMarcaSi("LINEACOMANDA.PARTEDEMENU"));
    else if (aLaCarteOnly)
        sql.push_back("AND NOT " + SqlMarcaSi("LINEACOMANDA.PARTEDEMENU"));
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

void BoardQuery::CheckMode(const BoardMonitor &m)
{
    if (m.Modo < 0 || m.Modo > 3) throw db::Error("Modo de monitor desconocido: " + std::to_string(m.Modo));
}

int BoardQuery::FilterCourse(const BoardFilter &f)
{
    return f.CourseIndex > 0 ? CourseNumberOrThrow(f.CourseItem) : 0;
}

void BoardQuery::SetLines(db::Query &q, const BoardLineSet &set)
{
    Lines sql;
    sql.push_back(
        "SELECT L.RDB$DB_KEY AS DBK, TA.RDB$RECORD_VERSION AS TAVER, "
        "TA.LOCALIZADOR, TA.TIPOLOCALIZADOR, LOC.DESCLOC, SALON.SALON_, SALON.NOMBRE AS NOMSALON, "
        "TA.LOCALIZADOR_OLD, LOCOLD.DESCLOC AS DESCLOCOLD, SALONOLD.SALON_ AS SALON_OLD, "
        "SALONOLD.NOMBRE AS NOMSALONOLD, TA.NCOMENSALES, TA.FECHAHORAENVIO, TA.NUMCOMANDA, " +
        std::string(kIdComandaAlt) +
        " AS IDCOMANDA_ALT, TA.CAJA_APARCADO AS TA_CAJA, TA.SERIE_APARCADO AS TA_SERIE, "
        "TA.TICKET_APARCADO AS TA_TICKET, TA.MAXORDENVIADO, TA.HORAENVORDEN, TA.HORACAMBIOLOC, TA.REFERENCIA");
    sql.push_back(
        ", L.LORDART, L.IDCOMANDA, L.IDLIN_COMANDA, L.IDENVIO_COMANDA, L.NUM_LIN, L.NUM_LIN_MENU, "
        "L.NUM_LIN_COMANDA, L.TICKET_APARCADO, L.SERIE_APARCADO, L.CAJA_APARCADO, L.PARTEDEMENU, L.GRUPO, "
        "L.CODIGOMENU, L.CONCEPTOMENU, L.COMENTARIO_MENU, L.COMENTARIO, L.ESEXTRA, L.HORA, L.HORAENVIO, "
        "L.CANTIDAD, L.CONCEPTO, L.ESTADO_PREP, L.FINALIZADO, L.DESC_INCIDENCIA, L.POSCOMENSAL, "
        "L.TIEMPOPREPLATO, L.CODMON_, L.NUM_LIN_ANULADA, L.LIN_ANULADA, L.TIMEUPDATE, L.VENDEDOR_, L.ARTICULO_, "
        "V.NOMBRE AS NOMVENDEDOR");
    // For the few lines of some orders the flags cost less here, line by
    // line, than in a statement of their own.
    if (set.Set == BoardLineSet::Orders) {
        sql.push_back(", IIF(EXISTS (SELECT 1 FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA=L.IDLIN_COMANDA AND " +
                      std::string(kWholeCourseFinished) + "), 1, 0) AS TODACOMANDA_FINALIZADA");
        sql.push_back(", IIF(EXISTS (SELECT 1 FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA=L.IDLIN_COMANDA AND "
                      "(LC1.IDENVIO_COMANDA IS DISTINCT FROM L.IDENVIO_COMANDA OR LC1.LORDART IS DISTINCT FROM "
                      "L.LORDART)), 1, 0) AS COMPARTIDA");
    }
    sql.push_back("FROM LINEACOMANDA L");
    sql.push_back(kJoinComanda);
    sql.push_back(kJoinLoc);
    sql.push_back(kJoinSalon);
    sql.push_back("LEFT OUTER JOIN LOCALIZADOR LOCOLD ON TA.LOCALIZADOR_OLD=LOCOLD.LOCALIZADOR_");
    sql.push_back("LEFT OUTER JOIN SALON SALONOLD ON SALONOLD.SALON_=LOCOLD.SALON");
    sql.push_back("LEFT JOIN VENDEDOR V ON L.VENDEDOR_=V.VENDEDOR_");
    Lines from;
    AddSetFrom(from, set);
    sql.push_back(from.back());  // the set's WHERE
    Use(q, sql);
    BindSet(q, set);
}

void BoardQuery::SetOpenOrderScan(db::Query &q, const std::string &codMon, const db::UnseenWriters &unseen)
{
    // One pass over the open lines, one row per order: fewer rows to send
    // than one per line, and the headers looked up once per order. The
    // orders are grouped by sorting the open lines: walking an index of the
    // order number instead would visit every line of the table.
    // The order's cancelling lines are found by its key and NUM_LIN_ANULADA
    // alone (a range that leaves NULL out): the index of both, without a
    // visit to every line of the order; both counts in one visit.
    Use(q, {"SELECT G.IDCOMANDA, G.N, G.CAMBIADAS, TA.RDB$RECORD_VERSION AS TAVER,",
            "(SELECT COUNT(*) * 2 + MAX(IIF(" + WrittenUnseen("F.") + ", 1, 0)) FROM LINEACOMANDA F WHERE "
            "F.IDCOMANDA=G.IDCOMANDA AND F.NUM_LIN_ANULADA>=-2147483648 AND F.CODMON_||''=:CODMON_ AND "
            "F.FINALIZADO+0 IS DISTINCT FROM 0) AS CERRADAS FROM",
            "(SELECT L.IDCOMANDA+0 AS IDCOMANDA, COUNT(*) AS N, SUM(IIF(" + WrittenUnseen("L.") + ", 1, 0)) AS "
            "CAMBIADAS",
            "FROM LINEACOMANDA L WHERE L.CODMON_=:CODMON_ AND L.FINALIZADO=0 GROUP BY 1) G",
            "LEFT JOIN COMANDA TA ON TA.IDCOMANDA=G.IDCOMANDA"});
    q.param("CODMON_").setString(codMon);
    BindUnseen(q, unseen);
}

void BoardQuery::SetCancellingLines(db::Query &q, const BoardLineSet &set)
{
    Lines sql{"SELECT L2.IDCOMANDA, L2.NUM_LIN_ANULADA, L2.LIN_ANULADA, L2.TIMEUPDATE, L2.FINALIZADO, "
              "L2.RDB$DB_KEY AS DBK"};
    sql.push_back("FROM " + DistinctOfSet(set, "IDCOMANDA") + " O");
    sql.push_back("JOIN LINEACOMANDA L2 ON L2.IDCOMANDA=O.IDCOMANDA AND L2.CODMON_=:CODMON_");
    sql.push_back("WHERE L2.NUM_LIN_ANULADA IS NOT NULL");
    Use(q, sql);
    BindSet(q, set);
}

void BoardQuery::SetLineIdFlags(db::Query &q, const BoardLineSet &set)
{
    Use(q, LineIdFlags("FROM " + DistinctOfSet(set, "IDLIN_COMANDA") +
                           " I JOIN LINEACOMANDA LC1 ON LC1.IDLIN_COMANDA=I.IDLIN_COMANDA",
                       true));
    BindSet(q, set);
}

void BoardQuery::SetLineIdFlags(db::Query &q, const std::vector<int> &idLins)
{
    Use(q, LineIdFlags("FROM LINEACOMANDA LC1 WHERE LC1.IDLIN_COMANDA IN (" + ParamList("I", kMaxLineIds) + ")", false));
    BindParamList(q, "I", kMaxLineIds, idLins, "líneas");
}

void BoardQuery::SetMasterScan(db::Query &q, const db::UnseenWriters &unseen)
{
    // The masters are small: counting their rows costs little.
    const std::string written = WrittenUnseen("");
    Use(q, {"SELECT (SELECT COUNT(*) FROM LOCALIZADOR) AS NLOC,",
            "(SELECT COUNT(*) FROM LOCALIZADOR WHERE " + written + ") AS CLOC,",
            "(SELECT COUNT(*) FROM SALON) AS NSAL,",
            "(SELECT COUNT(*) FROM SALON WHERE " + written + ") AS CSAL,",
            "(SELECT COUNT(*) FROM VENDEDOR) AS NVEN,",
            "(SELECT COUNT(*) FROM VENDEDOR WHERE " + written + ") AS CVEN,",
            "GEN_ID(IDLIN_COMANDA, 0) AS IDLIN_GEN, CURRENT_TRANSACTION AS TRANSACCION FROM RDB$DATABASE"});
    BindUnseen(q, unseen);
}

void BoardQuery::SetChangedMasters(db::Query &q, const db::UnseenWriters &unseen)
{
    const std::string written = WrittenUnseen("");
    Use(q, {"SELECT 1 AS TABLA, LOCALIZADOR_ AS CLAVE FROM LOCALIZADOR WHERE " + written,
            "UNION ALL SELECT 2, CAST(SALON_ AS VARCHAR(12)) FROM SALON WHERE " + written,
            "UNION ALL SELECT 3, VENDEDOR_ FROM VENDEDOR WHERE " + written});
    BindUnseen(q, unseen);
}

void BoardQuery::SetRecentLines(db::Query &q, const std::string &codMon, std::int64_t fromIdLin,
                                const db::UnseenWriters &unseen)
{
    Use(q, {"SELECT R.IDLIN_COMANDA, IIF(R.CODMON_=:CODMON_ AND R.FINALIZADO IS DISTINCT FROM 0, 1, 0) AS CERRADA, "
            "R.RDB$DB_KEY AS DBK",
            "FROM LINEACOMANDA R WHERE R.IDLIN_COMANDA>=:IDLIN AND " + WrittenUnseen("R.")});
    q.param("CODMON_").setString(codMon);
    // The column is a 32-bit integer: beyond it no line has a line id.
    q.param("IDLIN").setInt64(std::min<std::int64_t>(fromIdLin, std::numeric_limits<std::int32_t>::max()));
    BindUnseen(q, unseen);
}

void BoardQuery::SetFinishedWindowStart(db::Query &q, const BoardMonitor &m)
{
    Use(q, {"SELECT dateadd(hour, :ULTHORAFINAL, current_timestamp) AS DESDE FROM RDB$DATABASE"});
    q.param("ULTHORAFINAL").setInteger(-m.UltHoraFinal);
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

void BoardQuery::SetClosedCourseList(db::Query &q, const std::string &codMon)
{
    Use(q, {"SELECT DISTINCT (L.LORDART) AS ORDEN", "FROM LINEACOMANDA L", "WHERE L.CODMON_=:CODMON_",
            "AND L.LORDART IS NOT NULL AND L.LORDART>0",
            "AND (L.FINALIZADO IS DISTINCT FROM 0 OR NOT EXISTS (SELECT 1 FROM COMANDA TA WHERE "
            "TA.IDCOMANDA=L.IDCOMANDA))"});
    q.param("CODMON_").setString(codMon);
}

void BoardQuery::SetTicketLock(db::Query &q, int serie, int ticket)
{
    Use(q, {"SELECT VALIDADO, ID_TERMINAL FROM TICKET_APARCADO WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"});
    q.param("SERIE_").setInteger(serie);
    q.param("TICKET_").setInteger(ticket);
}
