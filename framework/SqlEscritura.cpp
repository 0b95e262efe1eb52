/*
 * Gives a command its text and values, runs it once and reports the rows affected. Two routes
 * share SetSql and Correr: Ejecutar lets SetSql bind the whole list, while Preparar passes it no
 * values and afterwards binds just the names the statement has. EjecutarEntero wraps the first
 * route in GuardarEntero.
 */
#include "framework/SqlEscritura.h"

#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

namespace framework {

namespace {

// Runs the prepared statement once and closes it: the rows affected.
int Correr(db::Statement &s) {
    s.execute();
    // Taken before the close, so the count belongs to the run just made.
    const int n = static_cast<int>(s.rowsAffected());
    s.close();
    return n;
}

}  // namespace

void SetSql(db::Command &c, const std::vector<std::string> &sql, const SqlParams &params) {
    c.close();
    c.sql().clear();
    for (const auto &line : sql) c.sql().add(line);
    for (const auto &[name, value] : params) c.param(name).setValue(value);
    if (!c.prepared()) c.prepare();
}

int Ejecutar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params) {
    SetSql(s, sql, params);
    return Correr(s);
}

int EjecutarEntero(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                   const SqlParams &params) {
    return GuardarEntero(s, registro, [&] { return Ejecutar(s, sql, params); });
}

void Preparar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores) {
    // No values go in here: a list that serves several statements may hold names this one lacks.
    SetSql(s, sql);
    for (const auto &[nombre, valor] : valores)
        if (s.hasParam(nombre)) s.param(nombre).setValue(valor);
}

int EjecutarPresentes(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores) {
    Preparar(s, sql, valores);
    return Correr(s);
}

db::Value TextoONulo(const std::string &texto) { return Trim(texto).empty() ? db::Value() : db::Value(texto); }

db::Value VacioONulo(const std::string &texto) { return texto.empty() ? db::Value() : db::Value(texto); }

db::Value HoraONula(const db::DateTime &hora) {
    // The cast drops the time of day: 0.75 days becomes 0 and gives NULL.
    return static_cast<long long>(hora.days()) == 0 ? db::Value() : db::Value(hora);
}

std::vector<std::string> TextoUpdate(const std::string &tabla, const SqlParams &columnas, const std::string &donde) {
    std::vector<std::string> sql = {"UPDATE " + tabla + " SET"};
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string &c = columnas[i].first;
        // A comma follows each column but the last: A and B give "A = :A," and "B = :B".
        sql.push_back("  " + c + " = :" + c + (i + 1 < columnas.size() ? "," : ""));
    }
    sql.push_back(donde);
    return sql;
}

}  // namespace framework
