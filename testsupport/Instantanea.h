#pragma once
// Every stored row of every table of a database, to show that an operation
// left the data as it found it: a document read and saved again unchanged, a
// refused save. Rows are kept as "COLUMN=value|…" texts (NULL as "NULL", a
// date-time with its time), sorted, per table; two snapshots compare as a list
// of the rows that went and came, table by table.
#include "db/Query.h"
#include "db/Transaction.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

using Instantanea = std::map<std::string, std::vector<std::string>>;

// Reads in the given transaction, so it sees that transaction's own writes.
// `excluir`: tables left out (upper case), for rows an operation is meant to
// change, such as a log.
inline Instantanea TomarInstantanea(db::Transaction &tr, const std::vector<std::string> &excluir = {}) {
    std::vector<std::string> tablas;
    {
        db::Query q(tr);
        q.sql().add("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                    "ORDER BY RDB$RELATION_NAME");
        q.open();
        for (q.first(); !q.eof(); q.next()) tablas.push_back(q.field(0).asString());
        q.close();
    }
    Instantanea foto;
    for (const std::string &tabla : tablas) {
        if (std::find(excluir.begin(), excluir.end(), tabla) != excluir.end()) continue;
        db::Query q(tr);
        q.sql().add("SELECT * FROM \"" + tabla + "\"");
        q.open();
        std::vector<std::string> filas;
        for (q.first(); !q.eof(); q.next()) {
            std::string fila;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const db::Field f = q.field(i);
                fila += (fila.empty() ? "" : "|") + f.name() + "=" + (f.isNull() ? std::string("NULL") : f.asString());
            }
            filas.push_back(std::move(fila));
        }
        q.close();
        if (filas.empty()) continue;
        std::sort(filas.begin(), filas.end());
        foto.emplace(tabla, std::move(filas));
    }
    return foto;
}

// What changed from `antes` to `despues`: per table, "- row" for a row that
// went and "+ row" for one that came; empty when every row is as it was.
inline std::string Diferencias(const Instantanea &antes, const Instantanea &despues) {
    static const std::vector<std::string> ninguna;
    std::vector<std::string> tablas;
    for (const auto &t : antes) tablas.push_back(t.first);
    for (const auto &t : despues)
        if (!antes.count(t.first)) tablas.push_back(t.first);
    std::string texto;
    for (const std::string &tabla : tablas) {
        const auto a = antes.find(tabla), d = despues.find(tabla);
        const std::vector<std::string> &filasA = a == antes.end() ? ninguna : a->second;
        const std::vector<std::string> &filasD = d == despues.end() ? ninguna : d->second;
        std::vector<std::string> fueron, vinieron;
        std::set_difference(filasA.begin(), filasA.end(), filasD.begin(), filasD.end(), std::back_inserter(fueron));
        std::set_difference(filasD.begin(), filasD.end(), filasA.begin(), filasA.end(), std::back_inserter(vinieron));
        if (fueron.empty() && vinieron.empty()) continue;
        texto += tabla + ":\n";
        for (const std::string &f : fueron) texto += "  - " + f + "\n";
        for (const std::string &f : vinieron) texto += "  + " + f + "\n";
    }
    return texto;
}

}  // namespace testsupport
