#pragma once
// Small column conversions shared by the portfolio's classes.
#include "db/Query.h"
#include "framework/CodigoLibre.h"
#include "db/Value.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace cartera {

// The first character of a flag column; NUL when it is empty or NULL.
inline char FirstChar(const db::Field &f) {
    std::string text = f.asString();
    return text.empty() ? '\0' : text[0];
}

// A one-character flag as text; NUL (none) as the empty text, so no NUL byte
// reaches a table.
inline std::string OneChar(char c) { return c == '\0' ? std::string() : std::string(1, c); }

// NULL for a number below 1 (no reference, no document).
inline db::Value PositiveOrNull(int n) { return n > 0 ? db::Value(n) : db::Value(); }

// The first free number from 1 over the open query's first column, which
// holds the taken numbers in ascending order, at most `tope` (the callers'
// ceiling is the INTEGER column's, INT_MAX). Values below the candidate (0,
// negatives, repeats) are passed over. With every number up to `tope` taken
// none is free, and std::runtime_error says so: a taken number is never the
// answer. Leaves the query open.
inline int PrimerLibre(db::Query &q, int tope) {
    if (const std::optional<int> n = framework::PrimerLibreHasta(q, tope)) return *n;
    throw std::runtime_error("No queda ningún número libre: están ocupados todos hasta el " + std::to_string(tope));
}

}  // namespace cartera
