// The free-number walk every first-free key shares: numbers below 1 and
// repeats never count (or, counted by row, each row moves the candidate
// on), the walk starts where the kind starts, and at the ceiling a taken
// number is never handed out.
#include "framework/CodigoLibre.h"
#include "testsupport/MasterDbTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

class CodigoLibreTest : public MasterDbTest<testsupport::Schema::Empty> {
protected:
    // Opens the query on the numbers, in ascending order.
    void Numeros(const std::vector<int> &numeros) {
        std::string sql;
        for (int n : numeros)
            sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT CAST(") + std::to_string(n) +
                   " AS INTEGER) AS N FROM RDB$DATABASE";
        if (sql.empty()) sql = "SELECT CAST(1 AS INTEGER) AS N FROM RDB$DATABASE WHERE 1 = 0";
        q_->sql().clear();
        q_->sql().add("SELECT N FROM (" + sql + ") ORDER BY N");
        q_->open();
    }
};

TEST_F(CodigoLibreTest, FirstGapFromOneUpToTheCeiling) {
    struct Caso {
        std::vector<int> tomados;
        int tope;
        db::Value libre;  // NULL: none is free
    } casos[] = {
        {{}, 5, db::Value(1)},
        {{1, 2, 3}, 5, db::Value(4)},
        {{1, 3}, 5, db::Value(2)},
        {{2, 3}, 5, db::Value(1)},
        {{0, 1}, 5, db::Value(2)},
        {{-4, 0, 0, 1, 1, 2}, 5, db::Value(3)},
        {{1, 2, 3, 4}, 5, db::Value(5)},
        {{1, 2, 3, 4, 5}, 5, db::Value()},
        {{0, 1, 2, 3, 4, 5, 7}, 5, db::Value()},
        {{1, 2, 3, 4, 6}, 5, db::Value(5)},
        {{1}, 1, db::Value()},
        {{}, 1, db::Value(1)},
    };
    for (const Caso &c : casos) {
        Numeros(c.tomados);
        EXPECT_EQ(framework::CodigoLibre(*q_, c.tope), c.libre)
            << ::testing::PrintToString(c.tomados) << " up to " << c.tope;
        EXPECT_TRUE(q_->active()) << "the query is left open";
        q_->close();
    }
}

// From where a kind starts, and counting a number once or once per row that
// holds it: each row differs from the plain walk from 1 counted once.
TEST_F(CodigoLibreTest, FromAStartAndCountedByRow) {
    using framework::Repetidos;
    struct Caso {
        std::vector<int> tomados;
        int tope, desde;
        Repetidos repetidos;
        std::optional<int> libre;
    } casos[] = {
        {{1, 2, 4}, 10, 4, Repetidos::UnaVez, 5},
        {{2, 3, 4, 6}, 10, 3, Repetidos::UnaVez, 5},
        {{1, 3}, 10, 3, Repetidos::UnaVez, 4},
        {{1}, 4, 5, Repetidos::UnaVez, std::nullopt},
        {{4}, 4, 4, Repetidos::UnaVez, std::nullopt},
        {{1, 2, 2, 4}, 10, 1, Repetidos::PorFila, 5},
        {{-4, 0, 1}, 10, 1, Repetidos::PorFila, 4},
        {{0, 0, 1}, 3, 1, Repetidos::PorFila, 3},
        {{0, 1, 3}, 3, 1, Repetidos::PorFila, std::nullopt},
        {{1, 1, 2, 4}, 4, 1, Repetidos::PorFila, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(::testing::PrintToString(c.tomados) + " from " + std::to_string(c.desde) + " up to " +
                     std::to_string(c.tope));
        Numeros(c.tomados);
        EXPECT_EQ(framework::PrimerLibreHasta(*q_, c.tope, c.desde, c.repetidos), c.libre);
        q_->close();
    }
}

}  // namespace
