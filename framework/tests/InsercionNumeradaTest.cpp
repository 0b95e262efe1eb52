// A row numbered first-free meets, now and then, a row of the same number
// that another terminal is storing at that moment: it takes the next free
// number and is inserted again inside the save, on the real engine with a
// second connection holding the other row. Alone, it keeps its number; any
// other refusal is not a clash of numbers and passes as it came.
#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"
#include "framework/InsercionNumerada.h"
#include "framework/SqlEscritura.h"
#include "testsupport/Filas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Numeracion {
    const char *nombre;
    std::vector<int> guardados;    // committed numbers
    std::vector<int> deOtro;       // numbers another terminal is storing, uncommitted
    const char *otraFila;          // another row the other terminal holds ("": none)
    int esperado;                  // the number stored; 0: refused
    const char *motivo = "";       // the refusal's reason, when refused
};

void PrintTo(const Numeracion &n, std::ostream *os) { *os << n.nombre; }

class InsercionNumeradaTest : public ::testing::TestWithParam<Numeracion> {
protected:
    void SetUp() override {
        db_.exec("CREATE TABLE NUMERADA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))");
        db_.exec("CREATE TABLE MARCA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20) NOT NULL UNIQUE)");
        db_.exec("INSERT INTO MARCA VALUES (1, 'tomada')");
        for (int n : GetParam().guardados) db_.exec("INSERT INTO NUMERADA VALUES (" + std::to_string(n) + ", 'antes')");
    }

    // The first free number from `desde`, as this terminal sees them.
    static std::optional<int> Libre(db::Transaction &tr, int desde) {
        db::Query q(tr);
        framework::SetSql(q, {"SELECT ID FROM NUMERADA WHERE ID >= :DESDE ORDER BY ID"}, {{"DESDE", desde}});
        q.open();
        const std::optional<int> n = framework::PrimerLibreHasta(q, 1000, desde);
        q.close();
        return n;
    }

    testsupport::TestDatabase db_{testsupport::Schema::Empty};
};

TEST_P(InsercionNumeradaTest, TakesTheNextFreeNumberPastAnotherTerminalsRow) {
    const Numeracion &c = GetParam();
    std::optional<testsupport::OtraTerminal> otra;
    if (!c.deOtro.empty() || *c.otraFila)
        otra.emplace(db_, [&](db::Transaction &tr) {
            db::Statement s(tr);
            for (int n : c.deOtro)
                framework::Ejecutar(s, {"INSERT INTO NUMERADA VALUES (:ID, 'otro')"}, {{"ID", n}});
            if (*c.otraFila) framework::Ejecutar(s, {c.otraFila});
        });

    db::Transaction tr(db_.db());
    db::Statement s(tr);
    framework::Ejecutar(s, {"INSERT INTO MARCA VALUES (9, 'propia')"});
    int numero = *Libre(tr, 1);
    try {
        framework::GuardarEntero(s, "la ficha nueva", [&] {
            framework::Ejecutar(s, {"UPDATE MARCA SET NOMBRE = 'ficha' WHERE ID = 1"});
            return framework::InsertarNumerado(
                s, "NUMERADA", numero, [&](int desde) { return Libre(tr, desde); }, [&] {
                    framework::Ejecutar(s, {"INSERT INTO MARCA VALUES (:ID, :NOMBRE)"},
                                        {{"ID", 100 + numero}, {"NOMBRE", "de " + std::to_string(numero)}});
                    return framework::Ejecutar(s, {"INSERT INTO NUMERADA VALUES (:ID, 'nueva')"}, {{"ID", numero}});
                });
        });
        EXPECT_NE(c.esperado, 0) << "stored as " << numero << ", not refused";
        EXPECT_EQ(numero, c.esperado);
    } catch (const db::Error &e) {
        EXPECT_EQ(c.esperado, 0) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::string("No se ha guardado la ficha nueva: ") + c.motivo),
                  std::string::npos)
            << e.what();
    }
    tr.commit();
    otra.reset();
    // Each try left nothing but the last: one row of its own, under its number.
    EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM NUMERADA WHERE NOMBRE = 'nueva'").toInt(), c.esperado ? 1 : 0);
    EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM MARCA WHERE ID > 100").toInt(), c.esperado ? 1 : 0);
    if (c.esperado) {
        EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM NUMERADA WHERE ID = " + std::to_string(c.esperado)).toString(),
                  "nueva");
        EXPECT_EQ(db_.scalar("SELECT ID FROM MARCA WHERE ID > 100").toInt(), 100 + c.esperado);
    }
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM MARCA WHERE ID = 9").toString(), "propia");
}

std::vector<int> Desde(int primero, int cuantos) {
    std::vector<int> numeros;
    for (int n = primero; n < primero + cuantos; ++n) numeros.push_back(n);
    return numeros;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, InsercionNumeradaTest,
    ::testing::Values(
        Numeracion{"AloneItKeepsTheFirstFree", {1, 2, 4}, {}, "", 3},
        Numeracion{"AnotherTerminalHoldsIt", {1, 2, 4}, {3}, "", 5},
        Numeracion{"AnotherTerminalHoldsTheNextToo", {1, 2, 4}, {3, 5}, "", 6},
        Numeracion{"PastTheRunOthersCommitted", {1, 2, 4, 5, 6}, {3}, "", 7},
        Numeracion{"EveryTryMeetsAnotherRow", {}, Desde(1, framework::kIntentosNumero), "", 0,
                   "otro terminal acaba de guardar un registro con la misma clave"},
        Numeracion{"AnotherTerminalsRowElsewhere", {1, 2, 4}, {5}, "", 3},
        // Another table's key met inside the try is no clash of numbers.
        Numeracion{"AnotherKeyOfTheTryTaken", {1, 2, 4}, {}, "INSERT INTO MARCA VALUES (50, 'de 3')", 0,
                   "otro terminal acaba de guardar un registro con la misma clave"}),
    [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
