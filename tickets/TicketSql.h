#pragma once
// What the statements of tickets and point-of-sale invoices share: a
// statement run once for its count, a statement given only the values of the
// parameters it has, the NULL rules of texts and times (and the NULLs a row
// read held, for writing that row again), "S"/"N" flags, and the text of an
// UPDATE over a list of named values.
#include "framework/NulosLeidos.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"

#include <set>
#include <string>
#include <utility>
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

// Empty as a column's value: NULL, an empty text, a number 0, the zero
// date-time, and the texts the writers put for a flag or a menu code that is
// not set ("N", "0"), which is how a NULL reads back.
inline bool ValorVacio(const db::Value &v) {
    switch (v.type()) {
    case db::Value::Type::Null: return true;
    case db::Value::Type::Text: {
        const std::string texto = v.toString();
        return texto.empty() || texto == "N" || texto == "0";
    }
    case db::Value::Type::Int:
    case db::Value::Type::Int64:
    case db::Value::Type::Double: return v.toDouble() == 0;
    case db::Value::Type::DateTime: return v.toDateTime().days() == 0;
    default: return false;
    }
}

using framework::ColumnasNulas;

// The columns a row read held NULL, and which row that was (its table and
// key values): only a statement that writes that same row again gives them
// back (NulosComoSeLeyeron). A new row, or a row of another table, is written
// as any first write writes it.
class NulosDeFila {
public:
    // The NULL columns of the data set's current row, read from `tabla` under `clave`.
    void Leer(const db::Query &ds, std::string tabla, std::vector<int> clave) {
        columnas_ = ColumnasNulas(ds);
        tabla_ = std::move(tabla);
        clave_ = std::move(clave);
    }
    void Olvidar() {
        columnas_.clear();
        tabla_.clear();
        clave_.clear();
    }
    // Those columns when `tabla` and `clave` name the row read; none otherwise.
    const std::set<std::string> &De(const std::string &tabla, const std::vector<int> &clave) const {
        static const std::set<std::string> ninguna;
        return tabla == tabla_ && clave == clave_ ? columnas_ : ninguna;
    }

private:
    std::set<std::string> columnas_;
    std::string tabla_;
    std::vector<int> clave_;
};

using framework::ColumnaDe;
using framework::ColumnasDeParametros;

// The values still empty (ValorVacio) whose columns were NULL in the row
// read go back as NULL: a row read and written again keeps the NULLs another
// terminal or an older write left in it.
inline void NulosComoSeLeyeron(SqlParams &valores, const std::set<std::string> &nulas,
                               const ColumnasDeParametros &columnas = {}) {
    if (nulas.empty()) return;
    for (auto &[nombre, valor] : valores)
        if (ValorVacio(valor) && nulas.count(ColumnaDe(nombre, columnas))) valor = db::Value();
}

// The same over the parameters bound to a statement.
inline void NulosComoSeLeyeron(db::Command &s, const std::set<std::string> &nulas,
                               const ColumnasDeParametros &columnas = {}) {
    if (nulas.empty()) return;
    for (const std::string &nombre : s.paramNames()) {
        db::Param &p = s.param(nombre);
        if (ValorVacio(p.value()) && nulas.count(ColumnaDe(nombre, columnas))) p.clear();
    }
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
