#pragma once
// Stored rows in tests: as text, to compare what a refused operation left
// with what it found; held by another terminal, to make an operation fail;
// read through a column list that lacks one column.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "testsupport/TestDatabase.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Every row of the query, in the given transaction, as its columns' texts
// joined by "|" (NULL as "NULL"). Give the query an ORDER BY when its rows
// may come in any order.
inline std::vector<std::string> Filas(db::Transaction &tr, const std::string &sql) {
    db::Query q(tr);
    q.sql().add(sql);
    q.open();
    std::vector<std::string> filas;
    for (q.first(); !q.eof(); q.next()) {
        std::string fila;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const db::Value v = q.field(i).value();
            fila += (i ? "|" : "") + (v.isNull() ? std::string("NULL") : v.toString());
        }
        filas.push_back(fila);
    }
    q.close();
    return filas;
}

// A row's columns and their values, NULL as an empty db::Value.
using Columnas = std::vector<std::pair<std::string, db::Value>>;

// A row of any table, every value bound, in the transaction: a row as
// another terminal writes it.
inline void InsertarFila(db::Transaction &tr, const std::string &tabla, const Columnas &columnas) {
    std::string nombres, valores;
    for (const auto &[nombre, valor] : columnas) {
        nombres += (nombres.empty() ? "" : ", ") + nombre;
        valores += (valores.empty() ? ":" : ", :") + nombre;
    }
    db::Statement st(tr);
    st.sql().add("INSERT INTO " + tabla + " (" + nombres + ") VALUES (" + valores + ")");
    for (const auto &[nombre, valor] : columnas) st.param(nombre).setValue(valor);
    st.execute();
}

// Another terminal editing committed rows: its own connection runs the
// statement (an UPDATE of those rows) and keeps its transaction open, so a
// write of the same rows from this connection fails on the lock (our
// transactions never wait). Rolled back when it goes.
class OtraTerminal {
public:
    OtraTerminal(TestDatabase &base, const std::string &sql)
        : OtraTerminal(base, [&sql](db::Transaction &tr) {
              db::Statement s(tr);
              s.sql().add(sql);
              s.execute();
              s.close();
          }) {}
    // A whole operation of the other terminal (closing a ticket, invoicing
    // notes), run by `trabajo` in its transaction and held uncommitted.
    OtraTerminal(TestDatabase &base, const std::function<void(db::Transaction &)> &trabajo)
        : db_(base.connectAgain()), tr_(std::make_unique<db::Transaction>(*db_)) {
        tr_->ensureStarted();
        trabajo(*tr_);
    }
    // The same operation committed: another terminal that got there first.
    static void Terminada(TestDatabase &base, const std::function<void(db::Transaction &)> &trabajo) {
        const std::unique_ptr<db::Database> db = base.connectAgain();
        db::Transaction tr(*db);
        tr.ensureStarted();
        trabajo(tr);
        tr.commit();
    }
    ~OtraTerminal() {
        if (tr_->inTransaction()) tr_->rollback();
    }
    OtraTerminal(const OtraTerminal &) = delete;
    OtraTerminal &operator=(const OtraTerminal &) = delete;

private:
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::Transaction> tr_;
};

// The columns joined by ", ", all but the one at `falta`.
inline std::string ColumnasSin(const std::vector<std::string> &columnas, std::size_t falta) {
    std::string lista;
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (i != falta) lista += (lista.empty() ? "" : ", ") + columnas[i];
    return lista;
}

// A derived table (its column N) of the whole numbers from 1 to `hasta`,
// at most 99999: "INSERT INTO T (K) SELECT N FROM " + NumerosHasta(n) fills
// a table with n keys in one statement.
inline std::string NumerosHasta(int hasta) {
    std::string digitos = "(SELECT 0 AS X FROM RDB$DATABASE";
    for (int d = 1; d <= 9; ++d) digitos += " UNION ALL SELECT " + std::to_string(d) + " FROM RDB$DATABASE";
    digitos += ")";
    return "(SELECT U.X + 10 * D.X + 100 * C.X + 1000 * M.X + 10000 * DM.X AS N FROM " + digitos + " U CROSS JOIN " +
           digitos + " D CROSS JOIN " + digitos + " C CROSS JOIN " + digitos + " M CROSS JOIN " + digitos +
           " DM WHERE U.X + 10 * D.X + 100 * C.X + 1000 * M.X + 10000 * DM.X BETWEEN 1 AND " +
           std::to_string(hasta) + ")";
}

}  // namespace testsupport
