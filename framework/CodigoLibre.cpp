#include "framework/CodigoLibre.h"

namespace framework {

std::optional<int> PrimerLibreHasta(db::Query &q, int tope) {
    int n = 1;
    for (q.first(); !q.eof(); q.next()) {
        const int usado = q.field(0).asInteger();
        if (usado < n) continue;
        if (usado > n) break;
        if (n == tope) return std::nullopt;
        ++n;
    }
    return n;
}

db::Value CodigoLibre(db::Query &q, int tope) {
    const std::optional<int> n = PrimerLibreHasta(q, tope);
    return n ? db::Value(*n) : db::Value();
}

}  // namespace framework
