// The free-number walk that masters numbered from 1 up to a ceiling share:
// numbers below 1 and repeats never count, and at the ceiling a taken number
// is never handed out.
#include "framework/CodigoLibre.h"
#include "testsupport/MasterDbTest.h"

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

}  // namespace
