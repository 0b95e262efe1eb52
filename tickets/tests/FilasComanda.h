#pragma once
// Reading kitchen-order rows back in tests: committed LINEACOMANDA rows in the
// board's order, and a check of chosen columns against expected values.
#include "db/EventAlerter.h"
#include "db/Query.h"
#include "testsupport/EventInbox.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace filas_comanda {

// One expected column of a row; a Double compares as a number, NULL as NULL,
// anything else by its text.
struct Columna {
    std::string Nombre;
    db::Value Esperado;
};

using Fila = std::map<std::string, db::Value>;

// The rows of a query on a second connection (what was committed), each as
// its columns in select order.
inline std::vector<std::vector<std::pair<std::string, db::Value>>> Consulta(testsupport::TestDatabase &base,
                                                                            const std::string &sql) {
    auto conexion = base.connectAgain();
    db::Transaction tr(*conexion);
    db::Query q(tr);
    q.sql().add(sql);
    q.open();
    std::vector<std::vector<std::pair<std::string, db::Value>>> filas;
    for (; !q.eof(); q.next()) {
        filas.emplace_back();
        for (const std::string &c : q.fieldNames()) filas.back().emplace_back(c, q.field(c).value());
    }
    return filas;
}

// Committed kitchen rows matching `where`, in the order the board sorts them.
inline std::vector<Fila> Filas(testsupport::TestDatabase &base, const std::string &where) {
    std::vector<Fila> filas;
    for (const auto &f : Consulta(base, "SELECT * FROM LINEACOMANDA WHERE " + where +
                                            " ORDER BY GRUPO, NUM_LIN, NUM_LIN_MENU, NUM_LIN_COMANDA, ESEXTRA, CONCEPTO"))
        filas.emplace_back(f.begin(), f.end());
    return filas;
}

inline void Comprobar(const Fila &f, const std::vector<Columna> &columnas) {
    for (const Columna &c : columnas) {
        SCOPED_TRACE(c.Nombre);
        ASSERT_TRUE(f.count(c.Nombre));
        const db::Value &real = f.at(c.Nombre);
        if (c.Esperado.isNull())
            EXPECT_TRUE(real.isNull()) << real.toString();
        else if (c.Esperado.type() == db::Value::Type::Double)
            EXPECT_DOUBLE_EQ(real.toDouble(), c.Esperado.toDouble());
        else
            EXPECT_EQ(real.toString(), c.Esperado.toString());
    }
}

// A second connection listening for the monitors' events, registered and
// with whatever arrived before the test's own writes drained.
struct EscuchaMonitores {
    std::unique_ptr<db::Database> conexion;
    testsupport::EventInbox inbox;
    db::EventAlerter alerter;

    EscuchaMonitores(testsupport::TestDatabase &base, const std::vector<std::string> &monitores)
        : conexion(base.connectAgain()), alerter(*conexion) {
        alerter.setEvents(monitores);
        inbox.attach(alerter);
        alerter.registerEvents();
        inbox.pumpFor(std::chrono::milliseconds(100));
        inbox.clear();
    }
};

}  // namespace filas_comanda
