#pragma once
// What the ticket's statements share: a statement run once for its count,
// a time that may be unset, and the text of an UPDATE over a list of named
// values.
#include "framework/TObjetoGestion.h"

#include <string>
#include <vector>

namespace tickets {

// Replaces the statement's SQL, binds, runs and closes it: the rows affected.
inline int Ejecutar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params) {
    framework::SetSql(s, sql, params);
    s.execute();
    const int n = static_cast<int>(s.rowsAffected());
    s.close();
    return n;
}

// A time whose whole-day part is 0 was never set, or is a time of day
// alone: NULL.
inline db::Value HoraONula(const db::DateTime &hora) {
    return static_cast<long long>(hora.days()) == 0 ? db::Value() : db::Value(hora);
}

// "UPDATE <tabla> SET C1 = :C1, …" over the columns named in `columnas`,
// then the line `donde`.
inline std::vector<std::string> TextoUpdate(const std::string &tabla, const SqlParams &columnas,
                                            const std::string &donde) {
    std::vector<std::string> sql = {"UPDATE " + tabla + " SET"};
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string &c = columnas[i].first;
        sql.push_back("  " + c + " = :" + c + (i + 1 < columnas.size() ? "," : ""));
    }
    sql.push_back(donde);
    return sql;
}

}  // namespace tickets
