/*
 * Finds the lowest unused number in a list of used codes and works out the largest number a column
 * can hold. The search walks an open query once and relies on ascending order; the limits come
 * from the engine's system tables.
 */
#include "framework/CodigoLibre.h"

#include "framework/TObjetoGestion.h"

#include <algorithm>
#include <climits>

namespace framework {

std::optional<int> PrimerLibreHasta(db::Query &q, int tope, int desde, Repetidos repetidos) {
    if (desde > tope) return std::nullopt;
    // Candidates start at 1 or above. With rows 1, 2, 4 the candidate moves to 2, then 3, and the
    // 4 reveals the gap, so 3 is returned.
    int n = std::max(desde, 1);
    for (q.first(); !q.eof(); q.next()) {
        const int usado = q.field(0).asInteger();
        if (usado > n) break;
        // With UnaVez a repeated code is skipped: 1, 1, 2 gives 3. Otherwise each repeat also
        // advances the candidate, giving 4.
        if (usado < n && repetidos == Repetidos::UnaVez) continue;
        // Stopping here also keeps ++n from overflowing when tope is INT_MAX.
        if (n == tope) {
            // At the ceiling the candidate stays: free unless a row holds it.
            if (usado == n) return std::nullopt;
            continue;
        }
        ++n;
    }
    return n;
}

db::Value CodigoLibre(db::Query &q, int tope) {
    const std::optional<int> n = PrimerLibreHasta(q, tope);
    // A default Value tells the caller that no number is free.
    return n ? db::Value(*n) : db::Value();
}

namespace {

struct TipoColumna {
    int tipo = 0, escala = 0, precision = 0, longitud = 0;
};

// The column's type as the engine describes it; none when not found.
std::optional<TipoColumna> LeerTipo(db::Query &q, const std::string &tabla, const std::string &columna) {
    SetSql(q,
           {"SELECT F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH",
            "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE",
            "WHERE R.RDB$RELATION_NAME = :TABLA AND R.RDB$FIELD_NAME = :COLUMNA"},
           {{"TABLA", tabla}, {"COLUMNA", columna}});
    q.open();
    std::optional<TipoColumna> t;
    if (!q.isEmpty())
        t = TipoColumna{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
                        q.field(3).asInteger()};
    q.close();
    return t;
}

// 10^digitos - 1, at most INT_MAX.
int Nueves(int digitos) {
    long long n = 0;
    // Ends once n passes INT_MAX, so long lengths cannot overflow: 4 digits give 9999, 10 give
    // INT_MAX.
    for (int i = 0; i < digitos && n <= INT_MAX; ++i) n = n * 10 + 9;
    return static_cast<int>(std::min<long long>(n, INT_MAX));
}

constexpr int kSmallint = 7, kInteger = 8, kBigint = 16, kChar = 14, kVarchar = 37;

}  // namespace

int TopeColumna(db::Query &q, const std::string &tabla, const std::string &columna) {
    const std::optional<TipoColumna> t = LeerTipo(q, tabla, columna);
    if (!t) return INT_MAX;
    switch (t->tipo) {
    case kSmallint:
    case kInteger:
    case kBigint: {
        const int propio = t->tipo == kSmallint ? 32767 : INT_MAX;
        // NUMERIC and DECIMAL keep their declared digits; the scale takes
        // the decimals among them.
        if (t->precision <= 0) return propio;
        // The engine stores scale as a negative number: precision 9 with scale -2 leaves 7 digits,
        // 9999999.
        return std::min(propio, Nueves(t->precision + std::min(t->escala, 0)));
    }
    case kChar:
    case kVarchar: return Nueves(t->longitud);
    default: return INT_MAX;
    }
}

std::optional<int> LongitudColumna(db::Query &q, const std::string &tabla, const std::string &columna) {
    const std::optional<TipoColumna> t = LeerTipo(q, tabla, columna);
    if (!t || (t->tipo != kChar && t->tipo != kVarchar)) return std::nullopt;
    return t->longitud;
}

}  // namespace framework
