#pragma once
// The steps every write shares, records and documents alike: a statement's
// text and values set, run once for its count (or as a write of its own), a
// statement given only the values of the parameters it has, the NULL rules
// of texts and times, "S"/"N" flags, and the text of an UPDATE over a list of
// named values.
#include "db/Query.h"
#include "db/Value.h"

#include <string>
#include <utility>
#include <vector>

// Named parameters of a read or write: {{"CODIGO", Codigo}, {"FECHA", Fecha}}.
// db::Value converts from int, int64, double, bool, text, DateTime and bytes;
// db::Value() binds NULL.
using SqlParams = std::vector<std::pair<std::string, db::Value>>;

namespace framework {

// Closes the command, replaces its SQL by the lines, binds the parameters and
// prepares it when it is not prepared: the first steps of every read and write.
void SetSql(db::Command &c, const std::vector<std::string> &sql, const SqlParams &params = {});

// SetSql, then runs and closes the statement: the rows affected.
int Ejecutar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params = {});

// Ejecutar as a write of its own (framework::GuardarEntero): a row another
// terminal holds refuses it in Spanish naming `registro` ("el ticket 3/41"),
// and a write inside a larger save leaves that save's refusal as it is.
int EjecutarEntero(db::Statement &s, const std::string &registro, const std::vector<std::string> &sql,
                   const SqlParams &params);

// Sets the statement's text and binds the values of the parameters it has:
// one list of values serves statements that name different columns.
void Preparar(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores);

// Preparar, then runs and closes the statement: the rows affected.
int EjecutarPresentes(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores);

// A text that is empty after trimming blanks is NULL.
db::Value TextoONulo(const std::string &texto);

// An empty text is NULL; a text of blanks is written as it is.
db::Value VacioONulo(const std::string &texto);

// A flag as the suite's tables hold it.
inline const char *SN(bool valor) { return valor ? "S" : "N"; }

// A time whose whole-day part is 0 was never set, or is a time of day
// alone: NULL.
db::Value HoraONula(const db::DateTime &hora);

// "UPDATE <tabla> SET C1 = :C1, …" over the columns named in `columnas`,
// then the line `donde`.
std::vector<std::string> TextoUpdate(const std::string &tabla, const SqlParams &columnas, const std::string &donde);

}  // namespace framework
