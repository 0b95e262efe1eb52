#pragma once
// The first free number of a master numbered from 1 up to a ceiling
// (appointments and their states, vouchers, portfolio concepts, payment
// methods…): the walk over the numbers in use that their own query selects,
// and the ceiling a key column itself sets, so that no numbering hands out a
// number its column cannot store.
#include "db/Query.h"
#include "db/Value.h"

#include <optional>
#include <string>

namespace framework {

// How the walk counts a number several rows hold.
enum class Repetidos {
    UnaVez,   // a number is passed once, whatever rows hold it
    PorFila,  // every row at or below the candidate moves it on by one (a
              // register's cash movements: a number several registers'
              // rows hold is passed once for each)
};

// The first free number of every first-free key: the first number from
// `desde` (1 unless said) up to `tope` (included) that the open query's
// first column, the numbers in use in ascending order, does not hold.
// Numbers below `desde` and repeats are passed over (Repetidos::PorFila: each
// moves the candidate on). None when every number up to `tope` is in use: a
// taken number is never the answer. Leaves the query open.
std::optional<int> PrimerLibreHasta(db::Query &q, int tope, int desde = 1, Repetidos repetidos = Repetidos::UnaVez);

// The same as a code: the number, or NULL when none is free.
db::Value CodigoLibre(db::Query &q, int tope);

// The largest whole number the table's column can store (names as the
// engine keeps them, upper case): the limit of its integer type (SMALLINT
// 32767, INTEGER and BIGINT 2147483647, a number's own limit), of its
// declared digits (NUMERIC(2, 0): 99), or, for a text column, the largest
// number its length holds in digits. INT_MAX for a column not found or of
// another type. Runs on the caller's query, which is left closed.
int TopeColumna(db::Query &q, const std::string &tabla, const std::string &columna);
// The length in characters of a text column (CHAR, VARCHAR); none for
// another type or a column not found. The query is left closed.
std::optional<int> LongitudColumna(db::Query &q, const std::string &tabla, const std::string &columna);

}  // namespace framework
