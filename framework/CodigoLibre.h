#pragma once
// The first free number of a master numbered from 1 up to a ceiling
// (appointments and their states, vouchers, portfolio concepts): the walk
// over the numbers in use that their own query selects.
#include "db/Query.h"
#include "db/Value.h"

#include <optional>

namespace framework {

// The first number from 1 up to `tope` (included) that the open query's first
// column, the numbers in use in ascending order, does not hold. Numbers below
// 1 and repeats are passed over. None when every number up to `tope` is in
// use: a taken number is never the answer. Leaves the query open.
std::optional<int> PrimerLibreHasta(db::Query &q, int tope);

// The same as a code: the number, or NULL when none is free.
db::Value CodigoLibre(db::Query &q, int tope);

}  // namespace framework
