// The tests' one way of showing that a record keeps what it read and that a
// refused save leaves nothing: the helpers catch the faults they are there
// for, and pass a record that has none. On the real engine.
#include "db/Error.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Dejadas;

class GuardadoDeNuevoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<testsupport::TestDatabase>(testsupport::Schema::Empty);
        db_->exec("CREATE TABLE GRUPO (GRUPO_ INTEGER NOT NULL PRIMARY KEY)");
        db_->exec("CREATE TABLE FICHA (K INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(10), FLAG CHAR(1), FECHA "
                  "TIMESTAMP, CANT NUMERIC(9, 2), N SMALLINT, PRECIO DOUBLE PRECISION, CODIGO_ INTEGER, TXT_ "
                  "VARCHAR(6), SINCRONIZADO CHAR(1), OBLIG VARCHAR(5) NOT NULL, GRUPO_ INTEGER REFERENCES GRUPO, "
                  "TOTAL NUMERIC(15, 2))");
        db_->exec("CREATE TABLE LINEA (K INTEGER NOT NULL, NUM INTEGER NOT NULL, NOMBRE VARCHAR(10), PRIMARY KEY "
                  "(K, NUM))");
        // A line without a key, placed under its owner by its number; and
        // an advance of its own key that links to its document by DOC_.
        db_->exec("CREATE TABLE APUNTE (DUENO_ INTEGER, NUM INTEGER, ART_ VARCHAR(6), NOMBRE VARCHAR(10))");
        db_->exec("CREATE INDEX IDX_APUNTE ON APUNTE (DUENO_, NUM, ART_)");
        db_->exec("CREATE TABLE ANTICIPO (ID INTEGER NOT NULL PRIMARY KEY, DOC_ INTEGER, CLIENTE_ INTEGER, REF "
                  "VARCHAR(6) UNIQUE, IMPORTE DOUBLE PRECISION)");
        db_->exec("INSERT INTO GRUPO VALUES (4)");
        db_->exec("INSERT INTO APUNTE VALUES (1, 1, 'A1', 'uno')");
        db_->exec("INSERT INTO APUNTE VALUES (1, 2, NULL, 'dos')");
        db_->exec("INSERT INTO APUNTE VALUES (2, 1, 'A1', 'otro')");
        db_->exec("INSERT INTO ANTICIPO VALUES (7, 1, 3, 'R7', 30)");
        db_->exec("INSERT INTO FICHA VALUES (1, 'Ana', 'S', '2026-03-04', 12.5, 3, 1.5, 7, 'AB', 'N', 'x', 4, 10)");
        db_->exec("INSERT INTO FICHA VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'y', NULL, "
                  "NULL)");
        db_->exec("INSERT INTO LINEA VALUES (1, 1, 'una')");
        db_->exec("INSERT INTO LINEA VALUES (1, 2, 'otra')");
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override { tr_ = std::make_unique<db::Transaction>(db_->db()); }
    void TearDown() override {
        if (tr_->inTransaction()) tr_->rollback();
    }

    std::string Ficha(int k) {
        return testsupport::Filas(*tr_, "SELECT * FROM FICHA WHERE K = " + std::to_string(k)).at(0);
    }

    static inline std::unique_ptr<testsupport::TestDatabase> db_;
    std::unique_ptr<db::Transaction> tr_;
};

// Each way changes what it says on a row full of values, and keeps the
// keys (the primary key, the group a foreign key names, in every way) and
// what the case asks to keep.
TEST_F(GuardadoDeNuevoTest, EachWayLeavesTheRowAsThoseProgramsDo) {
    struct Caso {
        Dejadas como;
        std::vector<std::string> cambiadas;
        const char *fila;
    } casos[] = {
        {Dejadas::Nulos,
         {"NOMBRE", "FLAG", "FECHA", "CANT", "N", "PRECIO", "CODIGO_", "TXT_", "SINCRONIZADO"},
         "1|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|x|4|10"},
        {Dejadas::Minusculas, {"FLAG", "SINCRONIZADO"}, "1|Ana|s|2026-03-04 00:00:00.000|12.5|3|1.5|7|AB|n|x|4|10"},
        {Dejadas::Blancos, {"NOMBRE", "TXT_", "OBLIG"}, "1|Ana |S|2026-03-04 00:00:00.000|12.5|3|1.5|7|AB |N|x |4|10"},
        {Dejadas::FechasConHora, {"FECHA"}, "1|Ana|S|2026-03-04 13:27:15.123|12.5|3|1.5|7|AB|N|x|4|10"},
        {Dejadas::Sincronizadas, {"SINCRONIZADO"}, "1|Ana|S|2026-03-04 00:00:00.000|12.5|3|1.5|7|AB|S|x|4|10"},
        {Dejadas::CodigosSinFila, {"CODIGO_", "TXT_"}, "1|Ana|S|2026-03-04 00:00:00.000|12.5|3|1.5|9999|ZZ99|N|x|4|10"},
        {Dejadas::Extremos,
         {"NOMBRE", "CANT", "N", "PRECIO", "OBLIG"},
         "1|Anaxxxxxxx|S|2026-03-04 00:00:00.000|9999999.99|32767|1.7e+308|7|AB|N|xxxxx|4|10"},
    };
    ASSERT_EQ(std::size(casos), testsupport::TodasLasDejadas().size());
    for (const Caso &c : casos) {
        SCOPED_TRACE(testsupport::Nombre(c.como));
        EXPECT_EQ(testsupport::DejarComoOtros(*tr_, "FICHA", "K = 1", c.como, {"TOTAL"}), c.cambiadas);
        EXPECT_EQ(Ficha(1), c.fila);
        EXPECT_EQ(Ficha(2), "2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|y|NULL|NULL");
        tr_->rollback();
    }
}

// No way cuts a row from its owner or unnames it: a line without a key
// keeps the owner the condition names, its number under it and its
// article's code (which may come to name no row, but is never NULL); an
// advance keeps its key, the document the condition names and its unique
// reference. Only the rows the condition selects change.
TEST_F(GuardadoDeNuevoTest, NoWayRewritesWhatSaysWhoseRowItIs) {
    const struct Caso {
        const char *tabla, *condicion;
        Dejadas como;
        std::vector<std::string> cambiadas;
        std::vector<std::string> filas;
    } casos[] = {
        {"APUNTE", "DUENO_ = 1", Dejadas::Nulos, {"NOMBRE"}, {"1|1|A1|NULL", "1|2|NULL|NULL", "2|1|A1|otro"}},
        {"APUNTE", "DUENO_ = 1", Dejadas::CodigosSinFila, {"ART_"}, {"1|1|ZZ99|uno", "1|2|ZZ99|dos", "2|1|A1|otro"}},
        {"APUNTE", "DUENO_ = 1", Dejadas::Extremos, {"NOMBRE"},
         {"1|1|A1|unoxxxxxxx", "1|2|NULL|dosxxxxxxx", "2|1|A1|otro"}},
        {"ANTICIPO", "ID = 7 AND DOC_ = 1", Dejadas::Nulos, {"CLIENTE_", "IMPORTE"}, {"7|1|NULL|R7|NULL"}},
        {"ANTICIPO", "ID = 7 AND DOC_ = 1", Dejadas::CodigosSinFila, {"CLIENTE_"}, {"7|1|9999|R7|30"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + testsupport::Nombre(c.como));
        EXPECT_EQ(testsupport::DejarComoOtros(*tr_, c.tabla, c.condicion, c.como), c.cambiadas);
        EXPECT_EQ(testsupport::Filas(*tr_, std::string("SELECT * FROM ") + c.tabla + " ORDER BY 1, 2"), c.filas);
        tr_->rollback();
    }
}

// A record's tables left as a way says: the case goes on only where the way
// changed a column of them (the columns kept are not changes), and names
// what it changed; a kind's other ways are the rest, in order.
TEST_F(GuardadoDeNuevoTest, ATableOfCasesGoesOnOnlyWhereTheWayChangedSomething) {
    const std::vector<testsupport::Tabla> vacia = {{"FICHA", "K = 2"}};
    const auto nada = testsupport::DejarComoOtros(*tr_, vacia, Dejadas::Nulos);
    EXPECT_FALSE(nada);
    EXPECT_NE(std::string(nada.message()).find("Nulos changed no column"), std::string::npos) << nada.message();

    const auto blancos = testsupport::DejarComoOtros(*tr_, {{"FICHA", "K = 2"}, {"LINEA", "K = 1"}}, Dejadas::Blancos);
    EXPECT_TRUE(blancos);
    EXPECT_EQ(std::string(blancos.message()), "the way Blancos changed FICHA.OBLIG, LINEA.NOMBRE");
    tr_->rollback();

    EXPECT_FALSE(testsupport::DejarComoOtros(*tr_, {{"FICHA", "K = 2", {"OBLIG"}}}, Dejadas::Blancos));
    tr_->rollback();
    const std::vector<testsupport::Tabla> lineas = {{"LINEA", "K = 1"}};
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, lineas, {Dejadas::Nulos, Dejadas::Blancos, Dejadas::Extremos}));
    const auto cambian = testsupport::LasDemasNoCambian(*tr_, lineas, {Dejadas::Nulos, Dejadas::Extremos});
    ASSERT_FALSE(cambian);
    EXPECT_NE(std::string(cambian.message()).find("the way Blancos changed LINEA.NOMBRE"), std::string::npos)
        << cambian.message();
    tr_->rollback();
    EXPECT_EQ(testsupport::LasDemas({Dejadas::Extremos, Dejadas::Nulos}),
              (std::vector<Dejadas>{Dejadas::Minusculas, Dejadas::Blancos, Dejadas::FechasConHora,
                                    Dejadas::Sincronizadas, Dejadas::CodigosSinFila}));
}

// A record that reads NULL as an empty text and writes what it holds: its
// unchanged save turns the NULL into a value.
struct Ficha {
    int k = 0;
    std::string nombre;
    framework::TFilaLeida fila;
    bool recuerda = true;

    SqlParams Parametros() const { return {{"K", k}, {"NOMBRE", nombre}}; }
    void Leer(db::Query &q) {
        framework::SetSql(q, {"SELECT K, NOMBRE FROM FICHA WHERE K = :K"}, {{"K", k}});
        q.open();
        ASSERT_FALSE(q.isEmpty());
        nombre = q.field("NOMBRE").asString();
        if (recuerda) fila.Leer(q, Parametros(), {"K"});
        q.close();
    }
    void Guardar(db::Statement &s) {
        fila.Actualizar(s, "la ficha " + std::to_string(k), {"UPDATE FICHA SET NOMBRE = :NOMBRE WHERE K = :K"},
                        Parametros());
    }
};

testsupport::LeerYGuardar Pasada(int k, bool recuerda, bool avisa = false) {
    return [=](db::Query &q, db::Statement &s) {
        Ficha f;
        f.k = k;
        f.recuerda = recuerda;
        f.Leer(q);
        f.Guardar(s);
        if (avisa) ShowCustomMessage("Guardado");
    };
}

TEST_F(GuardadoDeNuevoTest, TheRoundTripPassesARecordThatKeepsItsRowAndNamesTheRowsOfOneThatDoesNot) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(2, true)));
    const auto sinMemoria = testsupport::GuardadoDeNuevo(*tr_, Pasada(2, false));
    ASSERT_FALSE(sinMemoria);
    EXPECT_NE(std::string(sinMemoria.message()).find("after the first save:\nFICHA:\n  - K=2|NOMBRE=NULL"),
              std::string::npos)
        << sinMemoria.message();
    tr_->rollback();
    const auto conAviso = testsupport::GuardadoDeNuevo(*tr_, Pasada(1, true, true));
    ASSERT_FALSE(conAviso);
    EXPECT_NE(std::string(conAviso.message()).find("box «Guardado»"), std::string::npos) << conAviso.message();
}

// A save of a head row and its lines, with or without the all-or-nothing
// save, as its refusal reaches the caller.
void GuardarLineas(db::Statement &s, bool entero, bool mostrar) {
    const auto filas = [&] {
        for (const char *sql : {"UPDATE FICHA SET NOMBRE = 'Eva' WHERE K = 1",
                                "UPDATE LINEA SET NOMBRE = 'nueva' WHERE K = 1 AND NUM = 1",
                                "UPDATE LINEA SET NOMBRE = 'nueva' WHERE K = 1 AND NUM = 2"}) {
            s.sql().clear();
            s.sql().add(sql);
            s.execute();
            s.close();
        }
        return 1;
    };
    if (!entero) {
        filas();
        return;
    }
    if (mostrar)
        framework::GuardarEnteroMostrando(s, "la ficha 1", filas);
    else
        framework::GuardarEntero(s, "la ficha 1", filas);
}

TEST_F(GuardadoDeNuevoTest, TheRefusalPassesASaveThatLeavesNothingAndNamesWhatAnotherLeft) {
    const std::string retenida = "UPDATE LINEA SET NOMBRE = 'otro' WHERE K = 1 AND NUM = 2";
    const auto guardar = [](bool entero, bool mostrar) {
        return [=](db::Query &, db::Statement &s) { GuardarLineas(s, entero, mostrar); };
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, false), "la ficha 1"}));
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, true), "la ficha 1"}));

    const auto aMedias = testsupport::RechazoSinRastro(*db_, {retenida, guardar(false, false), "la ficha 1"});
    ASSERT_FALSE(aMedias);
    const std::string texto = aMedias.message();
    EXPECT_NE(texto.find("does not name «la ficha 1»"), std::string::npos) << texto;
    EXPECT_NE(texto.find("the engine's «deadlock»"), std::string::npos) << texto;
    EXPECT_NE(texto.find("in the caller's transaction the save left:\nFICHA:"), std::string::npos) << texto;
    EXPECT_NE(texto.find("once the caller committed the database held:\nFICHA:"), std::string::npos) << texto;
    // The rows a half save committed, put back for the other cases.
    db_->exec("UPDATE FICHA SET NOMBRE = 'Ana' WHERE K = 1");
    db_->exec("UPDATE LINEA SET NOMBRE = 'una' WHERE K = 1 AND NUM = 1");

    const auto otroNombre = testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, false), "la ficha 2"});
    ASSERT_FALSE(otroNombre);
    EXPECT_NE(std::string(otroNombre.message()).find("does not name «la ficha 2»"), std::string::npos);
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {retenida, guardar(true, false), "la ficha 1", "otro terminal está cambiando ahora estos datos"}));
    const auto otroMotivo = testsupport::RechazoSinRastro(
        *db_, {retenida, guardar(true, false), "la ficha 1", "acaba de guardar un registro con la misma clave"});
    ASSERT_FALSE(otroMotivo);
    EXPECT_NE(std::string(otroMotivo.message()).find("does not say «acaba de guardar"), std::string::npos)
        << otroMotivo.message();

    using testsupport::Aviso;
    EXPECT_TRUE(
        testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, false), "la ficha 1", "", Aviso::Lanzado}));
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, true), "la ficha 1", "", Aviso::EnCaja}));
    const auto noEnCaja =
        testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, false), "la ficha 1", "", Aviso::EnCaja});
    ASSERT_FALSE(noEnCaja);
    EXPECT_NE(std::string(noEnCaja.message()).find("thrown, not shown in its box"), std::string::npos)
        << noEnCaja.message();
    const auto noLanzado =
        testsupport::RechazoSinRastro(*db_, {retenida, guardar(true, true), "la ficha 1", "", Aviso::Lanzado});
    ASSERT_FALSE(noLanzado);
    EXPECT_NE(std::string(noLanzado.message()).find("shown in a box, not thrown"), std::string::npos)
        << noLanzado.message();

    const auto guardada = testsupport::RechazoSinRastro(*db_, {"", guardar(true, false), "la ficha 1"});
    ASSERT_FALSE(guardada);
    EXPECT_NE(std::string(guardada.message()).find("was not refused"), std::string::npos) << guardada.message();
    db_->exec("UPDATE FICHA SET NOMBRE = 'Ana' WHERE K = 1");
    db_->exec("UPDATE LINEA SET NOMBRE = 'una' WHERE K = 1 AND NUM = 1");
    db_->exec("UPDATE LINEA SET NOMBRE = 'otra' WHERE K = 1 AND NUM = 2");
}

}  // namespace
