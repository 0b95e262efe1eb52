#pragma once
// What the statements of tickets and point-of-sale invoices share: a
// statement run once for its count (or as a write of its own), a statement
// given only the values of the parameters it has, the NULL rules of texts and
// times, "S"/"N" flags, and the text of an UPDATE over a list of named values.
#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"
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

// Ejecutar as a write of its own (framework::GuardarEntero): a row another
// terminal holds refuses it in Spanish naming `registro` ("el ticket 3/41"),
// and a write inside a larger save leaves that save's refusal as it is.
inline int EjecutarEntero(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                          const SqlParams &params) {
    return framework::GuardarEntero(s, registro, [&] { return Ejecutar(s, sql, params); });
}

// Sets the statement's text and binds the values of the parameters it has:
// one list of values serves statements that name different columns.
inline void Preparar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores) {
    framework::SetSql(s, sql);
    for (const auto &[nombre, valor] : valores)
        if (s.hasParam(nombre)) s.param(nombre).setValue(valor);
}

// Preparar, then runs and closes the statement: the rows affected.
inline int EjecutarPresentes(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores) {
    Preparar(s, sql, valores);
    s.execute();
    const int n = static_cast<int>(s.rowsAffected());
    s.close();
    return n;
}

// A text that is empty after trimming blanks is NULL.
inline db::Value TextoONulo(const std::string &texto) { return Trim(texto).empty() ? db::Value() : db::Value(texto); }

inline const char *SN(bool valor) { return valor ? "S" : "N"; }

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
