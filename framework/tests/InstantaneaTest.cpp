// The snapshot the round-trip tests compare: it must see every change a save
// could make to a stored row, a NULL becoming '' and a lost time of day among
// them, and nothing when the rows are as they were.
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"

#include <string>

namespace {

class InstantaneaTest : public MasterDbTest<testsupport::Schema::Empty> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("CREATE TABLE T1 (ID INTEGER, TXT VARCHAR(10), F TIMESTAMP)");
        db_->exec("CREATE TABLE T2 (ID INTEGER)");
    }
    // Rows in the test's transaction, rolled back at its end.
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO T1 VALUES (1, NULL, '2026-03-01 13:45:10')");
        Exec("INSERT INTO T1 VALUES (2, 'a', NULL)");
        Exec("INSERT INTO T2 VALUES (7)");
    }
};

TEST_F(InstantaneaTest, EveryChangeOfAStoredRowShowsAndNothingElse) {
    const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);
    EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_)));

    struct Caso {
        const char *cambio;
        const char *deshacer;
        const char *visto;  // a piece of the difference
    } casos[] = {
        {"UPDATE T1 SET TXT = '' WHERE ID = 1", "UPDATE T1 SET TXT = NULL WHERE ID = 1", "+ ID=1|TXT=|F="},
        {"UPDATE T1 SET F = '2026-03-01' WHERE ID = 1", "UPDATE T1 SET F = '2026-03-01 13:45:10' WHERE ID = 1",
         "- ID=1|TXT=NULL|F=2026-03-01 13:45:10"},
        {"DELETE FROM T2", "INSERT INTO T2 VALUES (7)", "T2:\n  - ID=7"},
        {"INSERT INTO T2 VALUES (8)", "DELETE FROM T2 WHERE ID = 8", "T2:\n  + ID=8"},
    };
    for (const Caso &c : casos) {
        Exec(c.cambio);
        const std::string diferencia = testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_));
        EXPECT_NE(std::string::npos, diferencia.find(c.visto)) << c.cambio << "\n" << diferencia;
        Exec(c.deshacer);
        EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_))) << c.deshacer;
    }
}

TEST_F(InstantaneaTest, ATableLeftOutIsNotCompared) {
    const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_, {"T2"});
    Exec("DELETE FROM T2");
    EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_, {"T2"})));
    EXPECT_EQ(0u, antes.count("T2"));
    EXPECT_EQ(1u, antes.count("T1"));
}

}  // namespace
