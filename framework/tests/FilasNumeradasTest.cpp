// The rows a record numbers under its own (contacts, addresses, lines) keep
// their numbers when written again; new ones follow the highest, on the real
// engine.
#include "framework/FilasNumeradas.h"
#include "testsupport/Filas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FilasNumeradasTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.exec("CREATE TABLE HIJA (DUENO INTEGER NOT NULL, NUMERO INTEGER NOT NULL, PRIMARY KEY (DUENO, NUMERO))");
        for (const char *fila : {"(1, 2)", "(1, 5)", "(1, 9)", "(2, 1)"})
            db_.exec(std::string("INSERT INTO HIJA VALUES ") + fila);
        tr_ = std::make_unique<db::Transaction>(db_.db());
        s_ = std::make_unique<db::Statement>(*tr_);
    }
    void TearDown() override {
        s_.reset();
        if (tr_->inTransaction()) tr_->rollback();
    }
    std::vector<std::string> Numeros(int dueno) {
        return testsupport::Filas(*tr_, "SELECT NUMERO FROM HIJA WHERE DUENO = " + std::to_string(dueno) +
                                            " ORDER BY NUMERO");
    }
    testsupport::TestDatabase db_{testsupport::Schema::Empty};
    std::unique_ptr<db::Transaction> tr_;
    std::unique_ptr<db::Statement> s_;
};

TEST_F(FilasNumeradasTest, EachKeepsItsNumberNewOnesFollowTheHighestAndTheUnlistedGo) {
    // 5 and 2 kept (in another order), 9 no longer listed; a new item, and
    // one repeating a number another item holds.
    int cinco = 5, dos = 2, nuevo = 0, repetido = 5;
    framework::NumerarFilas(*s_, {"HIJA", "DUENO", "NUMERO", 1},
                            {{&cinco, false}, {&dos, false}, {&nuevo, true}, {&repetido, false}});
    EXPECT_EQ(cinco, 5);
    EXPECT_EQ(dos, 2);
    EXPECT_EQ(nuevo, 10);  // after the highest stored, the one that goes included
    EXPECT_EQ(repetido, 11);
    EXPECT_EQ(Numeros(1), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(Numeros(2), std::vector<std::string>{"1"});
}

TEST_F(FilasNumeradasTest, AFirstRowTakesTheFirstNumber) {
    int primera = 0, segunda = 0;
    framework::NumerarFilas(*s_, {"HIJA", "DUENO", "NUMERO", 3, 0}, {{&primera, true}, {&segunda, true}});
    EXPECT_EQ(primera, 0);
    EXPECT_EQ(segunda, 1);
}

}  // namespace
