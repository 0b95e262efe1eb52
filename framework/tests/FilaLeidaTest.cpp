// A row written again as it was read keeps what the object did not change:
// its NULLs, the values of columns the object reads with a default, and the
// columns it maps to another value. On the real engine.
#include "db/Query.h"
#include "framework/FilaLeida.h"
#include "testsupport/MasterDbTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A small record that reads TEXTO NULL as "", CANTIDAD NULL as 0 and never
// reads NOTA: its write's parameters are its fields as they stand.
struct Registro {
    std::string codigo;
    std::string texto;
    int cantidad = 0;
    std::string nota = "por defecto";
    framework::TFilaLeida fila;

    SqlParams Parametros() const {
        return {{"codigo_", codigo}, {"texto", texto}, {"cantidad", cantidad}, {"nota_escrita", nota}};
    }
    void Leer(db::Query &q, const std::string &clave) {
        framework::SetSql(q, {"SELECT CODIGO_, TEXTO, CANTIDAD, NOTA FROM REGISTRO WHERE CODIGO_ = :C"}, {{"C", clave}});
        q.open();
        q.first();
        codigo = q.field("CODIGO_").asString();
        texto = q.field("TEXTO").asString();
        cantidad = q.field("CANTIDAD").asInteger();
        fila.Leer(q, Parametros(), {"codigo_"}, {{"NOTA_ESCRITA", "NOTA"}});
        q.close();
    }
    void Guardar(db::Statement &s) {
        SqlParams p = Parametros();
        fila.Devolver(p);
        framework::SetSql(s, {"UPDATE REGISTRO SET TEXTO = :texto, CANTIDAD = :cantidad, NOTA = :nota_escrita WHERE "
                              "CODIGO_ = :codigo_"},
                          p);
        s.execute();
        s.close();
    }
};

class FilaLeidaTest : public MasterDbTest<testsupport::Schema::Empty> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("CREATE TABLE REGISTRO (CODIGO_ VARCHAR(5) NOT NULL PRIMARY KEY, TEXTO VARCHAR(20), CANTIDAD "
                  "INTEGER, NOTA VARCHAR(20))");
        db_->exec("INSERT INTO REGISTRO VALUES ('A', NULL, NULL, 'de otro')");
        db_->exec("INSERT INTO REGISTRO VALUES ('B', 'b', 7, NULL)");
        db_->exec("CREATE TABLE LINEA (GRUPO INTEGER, ARTICULO VARCHAR(5), NOTA VARCHAR(10))");
        db_->exec("INSERT INTO LINEA VALUES (1, 'A', NULL)");
        db_->exec("INSERT INTO LINEA VALUES (1, 'A', 'segunda')");
        db_->exec("INSERT INTO LINEA VALUES (1, 'B', NULL)");
        db_->exec("CREATE TABLE MARCADO (K INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20) UNIQUE, ACTIVO SMALLINT, "
                  "SINCRONIZADO VARCHAR(1), OTRA_COLUMNA VARCHAR(20))");
        db_->exec("INSERT INTO MARCADO VALUES (1, NULL, 5, 'S', 'x')");
        db_->exec("INSERT INTO MARCADO VALUES (2, 'Ana', 1, 'S', NULL)");
    }

    // What a record that reads NULL as "" and 5 as "active" (1) binds.
    static SqlParams Escribe(int k, const std::string &nombre, int activo, const std::string &sincronizado) {
        return {{"K", k}, {"NOMBRE", nombre}, {"ACTIVO", activo}, {"SINCRONIZADO", sincronizado}};
    }
    static std::string Texto(const SqlParams &p) {
        std::string t;
        for (const auto &[nombre, valor] : p) t += nombre + "=" + (valor.isNull() ? "NULL" : valor.toString()) + " ";
        return t;
    }
    // What Devolver leaves of `escritos`, as text.
    static std::string Devueltos(const framework::TFilaLeida &fila, SqlParams escritos,
                                 const std::vector<std::string> &marcas = {}) {
        fila.Devolver(escritos, marcas);
        return Texto(escritos);
    }
    // Row 1 of MARCADO kept; `escritos` given once the read is over.
    void LeerMarcado(framework::TFilaLeida &fila, const SqlParams &escritos) {
        framework::SetSql(*q_, {"SELECT * FROM MARCADO WHERE K = 1"});
        q_->open();
        fila.Leer(*q_);
        q_->close();
        fila.Escritos(escritos, {"K"});
    }
    std::string Marcado(int k) {
        return Scalar("SELECT COALESCE(NOMBRE, 'NULL') || '|' || ACTIVO || '|' || SINCRONIZADO FROM MARCADO WHERE K = " +
                      std::to_string(k))
            .toString();
    }
    std::string Fila(const std::string &codigo) {
        return Scalar("SELECT COALESCE(TEXTO, 'NULL') || '|' || COALESCE(CAST(CANTIDAD AS VARCHAR(10)), 'NULL') || "
                      "'|' || COALESCE(NOTA, 'NULL') FROM REGISTRO WHERE CODIGO_ = '" + codigo + "'")
            .toString();
    }
};

TEST_F(FilaLeidaTest, AnUnchangedWriteStoresTheRowAsItWas) {
    for (const char *codigo : {"A", "B"}) {
        const std::string antes = Fila(codigo);
        Registro r;
        r.Leer(*q_, codigo);
        r.Guardar(*s_);
        EXPECT_EQ(Fila(codigo), antes) << codigo;
    }
}

TEST_F(FilaLeidaTest, WhatTheObjectChangedIsWrittenAndTheRestStaysAsStored) {
    struct Caso {
        const char *codigo;
        void (*cambio)(Registro &);
        const char *despues;
    } casos[] = {
        {"A", [](Registro &r) { r.texto = "nuevo"; }, "nuevo|NULL|de otro"},
        {"A", [](Registro &r) { r.cantidad = 3; }, "NULL|3|de otro"},
        {"A", [](Registro &r) { r.nota = "mía"; }, "NULL|NULL|mía"},
        {"B", [](Registro &r) { r.texto = ""; }, "|7|NULL"},
        // Set back to what the read gave: as read.
        {"B", [](Registro &r) { r.cantidad = 7; }, "b|7|NULL"},
    };
    for (const Caso &c : casos) {
        if (tr_->inTransaction()) tr_->rollback();
        const std::string antes = Fila(c.codigo);
        Registro r;
        r.Leer(*q_, c.codigo);
        c.cambio(r);
        r.Guardar(*s_);
        EXPECT_EQ(Fila(c.codigo), c.despues) << antes;
    }
}

// A value equal to the one read but of another kind (a wider integer) was
// set by the user: it is written as it stands.
TEST_F(FilaLeidaTest, AValueOfAnotherKindThanTheReadOneIsAChange) {
    framework::TFilaLeida fila;
    fila.Leer(SqlParams{{"K", 7}, {"PAIS_", db::Value()}, {"NOMBRE", db::Value()}},
              {{"K", 7}, {"PAIS_", 724}, {"NOMBRE", std::string()}}, {"K"});
    SqlParams valores = {{"K", 7}, {"PAIS_", std::int64_t{724}}, {"NOMBRE", std::string()}};
    fila.Devolver(valores);
    EXPECT_EQ(valores, (SqlParams{{"K", 7}, {"PAIS_", std::int64_t{724}}, {"NOMBRE", db::Value()}}));
}

// The values of one row never go to another: a record read under one key
// and written under another writes its own values there.
TEST_F(FilaLeidaTest, AnotherRowTakesNothingOfTheRowRead) {
    Registro r;
    r.Leer(*q_, "A");
    r.codigo = "B";
    r.Guardar(*s_);
    EXPECT_EQ(Fila("B"), "|0|por defecto");
    EXPECT_FALSE(r.fila.ComoSeLeyo("texto", db::Value("b")));
    EXPECT_TRUE(r.fila.ComoSeLeyo("TEXTO", db::Value("")));
}

// Keyless satellite rows: each row written again takes back its own row,
// found by its key, and each stored row serves one write.
TEST_F(FilaLeidaTest, SatelliteRowsTakeBackTheirOwnRowOnce) {
    framework::TFilasLeidas leidas;
    std::vector<SqlParams> escritas;
    framework::SetSql(*q_, {"SELECT GRUPO, ARTICULO, NOTA FROM LINEA ORDER BY ARTICULO, NOTA NULLS FIRST"});
    q_->open();
    for (q_->first(); !q_->eof(); q_->next()) {
        // The object reads NOTA NULL as "".
        const SqlParams p = {{"GRUPO", q_->field("GRUPO").asInteger()},
                             {"ARTICULO", q_->field("ARTICULO").asString()},
                             {"NOTA", q_->field("NOTA").asString()}};
        leidas.Leer(*q_, p, {"GRUPO", "ARTICULO"});
        escritas.push_back(p);
    }
    q_->close();
    escritas.push_back({{"GRUPO", 1}, {"ARTICULO", "A"}, {"NOTA", ""}});  // a third A, never read
    escritas.push_back({{"GRUPO", 2}, {"ARTICULO", "B"}, {"NOTA", ""}});  // B moved to another group
    leidas.Devolver(escritas);
    auto texto = [](const SqlParams &p) {
        std::string t;
        for (const auto &[n, v] : p) t += (t.empty() ? "" : "|") + (v.isNull() ? std::string("NULL") : v.toString());
        return t;
    };
    ASSERT_EQ(escritas.size(), 5u);
    EXPECT_EQ(texto(escritas[0]), "1|A|NULL");
    EXPECT_EQ(texto(escritas[1]), "1|A|segunda");
    EXPECT_EQ(texto(escritas[2]), "1|B|NULL");
    EXPECT_EQ(texto(escritas[3]), "1|A|");
    EXPECT_EQ(texto(escritas[4]), "2|B|");
}

// Satellite rows kept from their stored values, for a read that knows what
// its writes bind only once it has read them all: each row written again
// takes back its own where it did not change.
TEST_F(FilaLeidaTest, SatelliteRowsKeptFromTheirValuesTakeBackTheirOwn) {
    framework::TFilasLeidas leidas;
    leidas.Leer(SqlParams{{"CLAVE", "X"}, {"NOTA", db::Value()}}, {{"CLAVE", "X"}, {"NOTA", ""}}, {"CLAVE"});
    leidas.Leer(SqlParams{{"CLAVE", "Y"}, {"NOTA", "y "}}, {{"CLAVE", "Y"}, {"NOTA", "y"}}, {"CLAVE"});
    std::vector<SqlParams> escritas = {{{"CLAVE", "Y"}, {"NOTA", "y"}},
                                       {{"CLAVE", "X"}, {"NOTA", "cambiada"}},
                                       {{"CLAVE", "Z"}, {"NOTA", ""}}};
    leidas.Devolver(escritas);
    EXPECT_EQ(escritas[0][1].second, db::Value("y "));
    EXPECT_EQ(escritas[1][1].second, db::Value("cambiada"));
    EXPECT_EQ(escritas[2][1].second, db::Value(""));
}

// The rows read that no write takes, each as it was stored (a column the
// row did not have as its write bound it), in the order read.
TEST_F(FilaLeidaTest, SatelliteRowsNoWriteTakesComeBackAsStored) {
    framework::TFilasLeidas leidas;
    leidas.Leer(SqlParams{{"CLAVE", "X"}, {"NOTA", db::Value()}}, {{"CLAVE", "X"}, {"NOTA", ""}, {"OTRA", 1}}, {"CLAVE"});
    leidas.Leer(SqlParams{{"CLAVE", "Y"}, {"NOTA", "y "}}, {{"CLAVE", "Y"}, {"NOTA", "y"}}, {"CLAVE"});
    leidas.Leer(SqlParams{{"CLAVE", "W"}, {"NOTA", "w "}}, {{"CLAVE", "W"}, {"NOTA", "w"}}, {"CLAVE"});
    const std::vector<SqlParams> escritas = {{{"CLAVE", "Y"}, {"NOTA", "otra"}}, {{"CLAVE", "Z"}, {"NOTA", ""}}};
    const std::vector<SqlParams> restantes = leidas.NoTomadas(escritas);
    ASSERT_EQ(restantes.size(), 2u);
    EXPECT_EQ(Texto(restantes[0]), "CLAVE=X NOTA=NULL OTRA=1 ");
    EXPECT_EQ(Texto(restantes[1]), "CLAVE=W NOTA=w  ");
    EXPECT_TRUE(leidas.NoTomadas({{{"CLAVE", "X"}}, {{"CLAVE", "Y"}}, {{"CLAVE", "W"}}}).empty());
}

// A satellite row written with every value as read is told from one changed
// since, one with a value its read did not bind, another row, and any row
// when nothing was read.
TEST_F(FilaLeidaTest, ASatelliteRowWrittenAsReadIsToldFromAChangedOne) {
    framework::TFilasLeidas leidas;
    // The object reads IMPORTE NULL as 0.
    leidas.Leer(SqlParams{{"CLAVE", "X"}, {"IMPORTE", db::Value()}}, {{"CLAVE", "X"}, {"IMPORTE", 0.0}}, {"CLAVE"});
    const struct {
        const char *que;
        SqlParams fila;
        bool sinCambios;
    } casos[] = {
        {"as read", {{"CLAVE", "X"}, {"IMPORTE", 0.0}}, true},
        {"its amount changed", {{"CLAVE", "X"}, {"IMPORTE", 5.0}}, false},
        {"a value the read did not bind", {{"CLAVE", "X"}, {"IMPORTE", 0.0}, {"NOTA", ""}}, false},
        {"another row", {{"CLAVE", "Y"}, {"IMPORTE", 0.0}}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(leidas.SinCambios(c.fila), c.sinCambios);
        EXPECT_FALSE(framework::TFilasLeidas().SinCambios(c.fila)) << "nothing read";
    }
}

// Two rows of a table without a key, alike in every key column (one with a
// note, the other's NULL, read as ""): the list written whole, in the order
// read, tells each unchanged and gives each its own row back; a row given
// alone is paired with the first of its key.
TEST_F(FilaLeidaTest, TwinRowsWrittenAsAListEachTakeBackTheirOwn) {
    framework::TFilasLeidas leidas;
    leidas.Leer(SqlParams{{"CLAVE", "X"}, {"NOTA", "cinco"}}, {{"CLAVE", "X"}, {"NOTA", "cinco"}}, {"CLAVE"});
    leidas.Leer(SqlParams{{"CLAVE", "X"}, {"NOTA", db::Value()}}, {{"CLAVE", "X"}, {"NOTA", ""}}, {"CLAVE"});
    std::vector<SqlParams> escritas = {{{"CLAVE", "X"}, {"NOTA", "cinco"}}, {{"CLAVE", "X"}, {"NOTA", ""}}};
    EXPECT_EQ(leidas.SinCambiosCadaUna(escritas), (std::vector<bool>{true, true}));
    EXPECT_FALSE(leidas.SinCambios(escritas[1])) << "alone, the second twin meets the first";
    leidas.Devolver(escritas);
    EXPECT_EQ(Texto(escritas[0]), "CLAVE=X NOTA=cinco ");
    EXPECT_EQ(Texto(escritas[1]), "CLAVE=X NOTA=NULL ");
}

TEST_F(FilaLeidaTest, NothingReadNothingReturned) {
    Registro r;
    r.codigo = "A";
    r.Guardar(*s_);
    EXPECT_EQ(Fila("A"), "|0|por defecto");
    EXPECT_FALSE(r.fila.Leida());
}

// A mark set by any change keeps its stored value only while nothing else
// changed; the rest as for any write of the row read. SINCRONIZADO is such a
// mark for every master without being named; a document sends its row again
// at every update, so its SINCRONIZADO is 'N' whatever it binds, its row read
// or not.
TEST_F(FilaLeidaTest, AMarkKeepsItsStoredValueOnlyWhileNothingElseChanged) {
    struct Caso {
        const char *que;
        SqlParams escritos;
        const char *maestro;    // SINCRONIZADO a mark by default
        const char *documento;  // every save sends the row again
    } casos[] = {
        {"nothing changed", Escribe(1, "", 1, "N"), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S ",
         "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=N "},
        {"a name given", Escribe(1, "Ana", 1, "N"), "K=1 NOMBRE=Ana ACTIVO=5 SINCRONIZADO=N ",
         "K=1 NOMBRE=Ana ACTIVO=5 SINCRONIZADO=N "},
        {"switched off", Escribe(1, "", 0, "N"), "K=1 NOMBRE=NULL ACTIVO=0 SINCRONIZADO=N ",
         "K=1 NOMBRE=NULL ACTIVO=0 SINCRONIZADO=N "},
        {"another row", Escribe(2, "", 1, "N"), "K=2 NOMBRE= ACTIVO=1 SINCRONIZADO=N ",
         "K=2 NOMBRE= ACTIVO=1 SINCRONIZADO=N "},
        {"bound as sent", Escribe(1, "", 1, "S"), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S ",
         "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=N "},
        {"another row bound as sent", Escribe(2, "", 1, "S"), "K=2 NOMBRE= ACTIVO=1 SINCRONIZADO=S ",
         "K=2 NOMBRE= ACTIVO=1 SINCRONIZADO=N "},
    };
    framework::TFilaLeida maestro;
    framework::TFilaLeida documento(framework::Reenvio::Siempre);
    LeerMarcado(maestro, Escribe(1, "", 1, "N"));
    LeerMarcado(documento, Escribe(1, "", 1, "N"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(Devueltos(maestro, c.escritos), c.maestro);
        EXPECT_EQ(Devueltos(documento, c.escritos), c.documento);
    }
    // A parameter the read did not give counts as a change.
    SqlParams otro = Escribe(1, "", 1, "N");
    otro.emplace_back("NUEVO", 1);
    maestro.Devolver(otro);
    EXPECT_EQ(Texto(otro), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=N NUEVO=1 ");
    // Another column named a mark follows the same rule.
    SqlParams activo = Escribe(1, "", 1, "N");
    maestro.Devolver(activo, {"ACTIVO"});
    EXPECT_EQ(Texto(activo), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S ");
    activo = Escribe(1, "Ana", 1, "N");
    maestro.Devolver(activo, {"ACTIVO"});
    EXPECT_EQ(Texto(activo), "K=1 NOMBRE=Ana ACTIVO=1 SINCRONIZADO=N ");
}

// A value the object works out again at every save is never given back: it
// is written as worked out, over a NULL the row held too, and is a change
// (the mark is then the record's) where the row held another value.
TEST_F(FilaLeidaTest, AWorkedOutValueIsWrittenAndChangesTheRowOnlyWhereItDiffers) {
    const auto escribe = [](const db::Value &nombre, int activo) {
        return SqlParams{{"K", 1}, {"NOMBRE", nombre}, {"ACTIVO", activo}, {"SINCRONIZADO", "N"}};
    };
    struct Caso {
        const char *que;
        SqlParams escritos;
        const char *devueltos;
    } casos[] = {
        {"each as the row holds it", escribe(db::Value(), 5), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S "},
        {"an empty name over the NULL", escribe(std::string(), 5), "K=1 NOMBRE= ACTIVO=5 SINCRONIZADO=N "},
        {"as the read gave it, not as stored", escribe(db::Value(), 1), "K=1 NOMBRE=NULL ACTIVO=1 SINCRONIZADO=N "},
    };
    framework::TFilaLeida fila;
    fila.Calculados({"nombre", "ACTIVO"});
    LeerMarcado(fila, Escribe(1, "", 1, "N"));
    for (const Caso &c : casos) EXPECT_EQ(Devueltos(fila, c.escritos), c.devueltos) << c.que;
}

// A read that goes on after its row gives its write's values at its end,
// and the row's columns stay at hand, the ones no parameter writes too.
TEST_F(FilaLeidaTest, TheRowKeptAtTheReadAnswersForEveryColumn) {
    framework::TFilaLeida fila;
    LeerMarcado(fila, Escribe(1, "", 1, "N"));
    EXPECT_EQ(fila.Almacenado("otra_columna").toString(), "x");
    EXPECT_TRUE(fila.Almacenado("NOMBRE").isNull());
    EXPECT_TRUE(fila.Almacenado("NO_EXISTE").isNull());
    EXPECT_TRUE(fila.ComoSeLeyo("activo", Escribe(1, "", 1, "N")));
    EXPECT_FALSE(fila.ComoSeLeyo("activo", Escribe(1, "", 0, "N")));
    EXPECT_FALSE(fila.ComoSeLeyo("NUEVO", Escribe(1, "", 1, "N")));
    // Given again (the read went on), the later values are the read's.
    fila.Escritos(Escribe(1, "", 0, "N"), {"K"});
    SqlParams p = Escribe(1, "", 0, "N");
    fila.Devolver(p);
    EXPECT_EQ(Texto(p), "K=1 NOMBRE=NULL ACTIVO=5 SINCRONIZADO=S ");
}

TEST_F(FilaLeidaTest, NothingReadNothingKept) {
    framework::TFilaLeida fila;
    fila.Escritos(Escribe(1, "", 1, "N"), {"K"});  // no row read: nothing to give back
    SqlParams p = Escribe(1, "", 1, "N");
    fila.Devolver(p);
    EXPECT_EQ(Texto(p), "K=1 NOMBRE= ACTIVO=1 SINCRONIZADO=N ");
    EXPECT_FALSE(fila.ComoSeLeyo("NOMBRE", p));
    LeerMarcado(fila, Escribe(1, "", 1, "N"));
    fila.Olvidar();
    fila.Devolver(p);
    EXPECT_EQ(Texto(p), "K=1 NOMBRE= ACTIVO=1 SINCRONIZADO=N ");
    EXPECT_TRUE(fila.Almacenado("OTRA_COLUMNA").isNull());
}

// The one UPDATE of the row read writes it back as it was; refused, it
// leaves the row as it was and names the record in Spanish.
TEST_F(FilaLeidaTest, TheUpdateOfTheRowReadIsWholeOrNothing) {
    const std::vector<std::string> sql = {
        "UPDATE MARCADO SET NOMBRE = :NOMBRE, ACTIVO = :ACTIVO, SINCRONIZADO = :SINCRONIZADO WHERE K = :K"};
    framework::TFilaLeida fila;
    LeerMarcado(fila, Escribe(1, "", 1, "N"));
    EXPECT_EQ(fila.Actualizar(*s_, "la prueba", sql, Escribe(1, "", 1, "N")), 1);
    EXPECT_EQ(Marcado(1), "NULL|5|S");
    try {
        fila.Actualizar(*s_, "la prueba", sql, Escribe(1, "Ana", 0, "N"));
        ADD_FAILURE() << "a taken name was stored";
    } catch (const db::Error &e) {
        EXPECT_NE(std::string(e.what()).find("No se ha guardado la prueba"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Marcado(1), "NULL|5|S");
    EXPECT_EQ(Marcado(2), "Ana|1|S");
}

// An amount other terminals move (CANTIDAD of REGISTRO, an INTEGER) written
// as a change of what is stored now: the row read (A holds NULL, B 7),
// another terminal's move stored since (or none), what the record binds.
struct Importe {
    const char *nombre;
    const char *codigo;
    const char *otro;       // CANTIDAD another terminal stored since the read; "" none
    int cambio;             // what the record moved its amount by
    const char *esperado;   // CANTIDAD bound and stored after the write
};

void PrintTo(const Importe &i, std::ostream *os) { *os << i.nombre; }

class FilaLeidaImporteTest : public FilaLeidaTest, public ::testing::WithParamInterface<Importe> {};

TEST_P(FilaLeidaImporteTest, TheAmountIsWrittenAsAChangeOfTheStoredOne) {
    const Importe &c = GetParam();
    Registro r;
    r.Leer(*q_, c.codigo);
    if (*c.otro) {
        db::Statement otro(*tr_);
        framework::SetSql(otro, {std::string("UPDATE REGISTRO SET CANTIDAD = ") + c.otro + " WHERE CODIGO_ = :C"},
                          {{"C", std::string(c.codigo)}});
        otro.execute();
        otro.close();
    }
    r.cantidad += c.cambio;
    const framework::TFilaLeida::Tomadas importes{"REGISTRO", {"codigo_"}, {"cantidad"}};
    SqlParams p = r.Parametros();
    r.fila.Devolver(p);
    const SqlParams escritos = r.fila.SumarCambios(*tr_, importes, p);
    ASSERT_EQ(escritos.size(), 1u);
    EXPECT_EQ(Texto(escritos), std::string("CANTIDAD=") + c.esperado + " ");
    const db::Value &ligado = p[2].second;
    EXPECT_EQ(ligado.isNull() ? std::string("NULL") : ligado.toString(), c.esperado);
    if (!ligado.isNull()) {
        EXPECT_EQ(ligado.type(), db::Value::Type::Int);
    }
    // The record's own save, twice: the second moves nothing again.
    const std::vector<std::string> sql = {"UPDATE REGISTRO SET TEXTO = :texto, CANTIDAD = :cantidad, NOTA = :nota_escrita WHERE CODIGO_ = :codigo_"};
    Registro copia;
    copia.Leer(*q_, c.codigo);
    db::Statement s(*tr_);
    framework::SetSql(s, {"UPDATE REGISTRO SET CANTIDAD = 100 WHERE CODIGO_ = :C"}, {{"C", std::string(c.codigo)}});
    s.execute();
    s.close();
    copia.cantidad += c.cambio;
    EXPECT_EQ(copia.fila.Actualizar(s, "la prueba", sql, copia.Parametros(), importes), 1);
    EXPECT_EQ(copia.fila.Actualizar(s, "la prueba", sql, copia.Parametros(), importes), 1);
    EXPECT_EQ(Scalar("SELECT CANTIDAD FROM REGISTRO WHERE CODIGO_ = '" + std::string(c.codigo) + "'").toInt(),
              100 + c.cambio);
}

INSTANTIATE_TEST_SUITE_P(
    Importes, FilaLeidaImporteTest,
    ::testing::Values(Importe{"SinCambiarNiMover", "B", "", 0, "7"},
                      Importe{"SinCambiarMovidoPorOtro", "B", "10", 0, "10"},
                      Importe{"CambiadoYMovidoPorOtro", "B", "10", -2, "8"},
                      Importe{"NuloSinCambiar", "A", "", 0, "NULL"},
                      Importe{"NuloMovidoPorOtro", "A", "4", 0, "4"},
                      Importe{"NuloCambiado", "A", "", 3, "3"},
                      Importe{"NuloCambiadoYMovidoPorOtro", "A", "4", 3, "7"}),
    [](const ::testing::TestParamInfo<Importe> &info) { return std::string(info.param.nombre); });

// Another row, or nothing read: the values stay as bound, nothing is read.
TEST_F(FilaLeidaTest, AnAmountOfAnotherRowOrOfNothingReadIsWrittenAsBound) {
    const framework::TFilaLeida::Tomadas importes{"REGISTRO", {"codigo_"}, {"cantidad"}};
    Registro r;
    r.Leer(*q_, "B");
    SqlParams otra = {{"codigo_", std::string("A")}, {"texto", std::string()}, {"cantidad", 9}};
    EXPECT_TRUE(r.fila.SumarCambios(*tr_, importes, otra).empty());
    EXPECT_EQ(Texto(otra), "codigo_=A texto= cantidad=9 ");
    framework::TFilaLeida nada;
    SqlParams propia = {{"codigo_", std::string("B")}, {"cantidad", 9}};
    EXPECT_TRUE(nada.SumarCambios(*tr_, importes, propia).empty());
    EXPECT_EQ(Texto(propia), "codigo_=B cantidad=9 ");
}

// What the record stored itself through a counter and added to its field:
// a later save of the same copy adds nothing again.
TEST_F(FilaLeidaTest, AnAmountTheRecordMovedItselfIsNotMovedAgain) {
    const framework::TFilaLeida::Tomadas importes{"REGISTRO", {"codigo_"}, {"cantidad"}};
    const std::vector<std::string> sql = {"UPDATE REGISTRO SET TEXTO = :texto, CANTIDAD = :cantidad, NOTA = :nota_escrita WHERE CODIGO_ = :codigo_"};
    for (const char *codigo : {"A", "B"}) {
        Registro r;
        r.Leer(*q_, codigo);
        const int antes = r.cantidad;
        db::Statement s(*tr_);
        framework::SetSql(s, {"UPDATE REGISTRO SET CANTIDAD = COALESCE(CANTIDAD, 0) + 5 WHERE CODIGO_ = :C"},
                          {{"C", std::string(codigo)}});
        s.execute();
        s.close();
        r.cantidad += 5;
        r.fila.Sumado({{"cantidad", 5}});
        EXPECT_EQ(r.fila.Actualizar(s, "la prueba", sql, r.Parametros(), importes), 1);
        EXPECT_EQ(Scalar("SELECT CANTIDAD FROM REGISTRO WHERE CODIGO_ = '" + std::string(codigo) + "'").toInt(),
                  antes + 5)
            << codigo;
    }
}

}  // namespace
