// A record's stored row kept at the read: what the record still holds as it
// read it goes back as the row held it, what it changed is written, another
// row is written as any save writes it, and a mark set by any change keeps
// its stored value only while nothing else changed.
#include "framework/FilaGuardada.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FilaGuardadaTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.exec("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20), ACTIVO SMALLINT, "
                 "SINCRONIZADO VARCHAR(1), OTRA_COLUMNA VARCHAR(20))");
        db_.exec("INSERT INTO T VALUES (1, NULL, 5, 'S', 'x')");
        tr_ = std::make_unique<db::Transaction>(db_.db());
        db::Query q(*tr_);
        q.sql().add("SELECT * FROM T");
        q.open();
        fila_.Recordar(q, Escribe(1, "", 1, "N"));
        q.close();
    }
    void TearDown() override { tr_->rollback(); }

    // What a record that reads NULL as "" and 5 as "active" (1) binds.
    static SqlParams Escribe(int k, const std::string &nombre, int activo, const std::string &sincronizado) {
        return {{"K", k}, {"NOMBRE", nombre}, {"ACTIVO", activo}, {"SINCRONIZADO", sincronizado}};
    }
    static std::string Texto(const SqlParams &p) {
        std::string t;
        for (const auto &[nombre, valor] : p) t += nombre + "=" + (valor.isNull() ? "NULL" : valor.toString()) + " ";
        return t;
    }

    testsupport::TestDatabase db_{testsupport::Schema::Empty};
    std::unique_ptr<db::Transaction> tr_;
    framework::FilaGuardada fila_;
};

TEST_F(FilaGuardadaTest, WritesBackWhatTheRecordStillHoldsAsItReadIt) {
    struct Caso {
        const char *que;
        SqlParams escritos;
        const char *esperado;
    } casos[] = {
        {"nothing changed", Escribe(1, "", 1, "N"), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S "},
        {"a name given", Escribe(1, "Ana", 1, "N"), "K=1 NOMBRE=Ana ACTIVO=5 SINCRONIZADO=N "},
        {"switched off", Escribe(1, "", 0, "N"), "K=1 NOMBRE=NULL ACTIVO=0 SINCRONIZADO=N "},
        {"another row", Escribe(2, "", 1, "N"), "K=2 NOMBRE= ACTIVO=1 SINCRONIZADO=N "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        SqlParams p = c.escritos;
        fila_.ComoSeLeyo(p, {"K"}, {"SINCRONIZADO"});
        EXPECT_EQ(Texto(p), c.esperado);
    }
}

TEST_F(FilaGuardadaTest, AParameterNamedOtherwiseFindsItsColumn) {
    SqlParams p = {{"K", 1}, {"DESC", std::string()}};
    fila_.Escritos(p);
    fila_.ComoSeLeyo(p, {"K"}, {}, {{"DESC", "NOMBRE"}});
    EXPECT_EQ(Texto(p), "K=1 DESC=NULL ");
}

TEST_F(FilaGuardadaTest, NothingReadNothingKept) {
    fila_.Olvidar();
    SqlParams p = Escribe(1, "", 1, "N");
    fila_.ComoSeLeyo(p, {"K"}, {"SINCRONIZADO"});
    EXPECT_EQ(Texto(p), "K=1 NOMBRE= ACTIVO=1 SINCRONIZADO=N ");
    EXPECT_FALSE(fila_.SinCambios(p, "NOMBRE"));
}

}  // namespace
