// A save of several rows is all or nothing inside the caller's transaction,
// and its refusal speaks Spanish and names the record, on the real engine.
#include "db/Error.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/GuardadoEntero.h"
#include "testsupport/Filas.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class GuardadoEnteroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_.exec("CREATE TABLE CABEZA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))");
        db_.exec("CREATE TABLE FILA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))");
        db_.exec("INSERT INTO CABEZA VALUES (1, 'antes')");
        db_.exec("INSERT INTO FILA VALUES (1, 'antes')");
        db_.exec("INSERT INTO FILA VALUES (2, 'antes')");
        tr_ = std::make_unique<db::Transaction>(db_.db());
        s_ = std::make_unique<db::Statement>(*tr_);
    }
    void TearDown() override
    {
        s_.reset();
        if (tr_->inTransaction())
            tr_->rollback();
    }

    void Run(const std::string &sql)
    {
        s_->close();
        s_->sql().clear();
        s_->sql().add(sql);
        s_->execute();
        s_->close();
    }
    // The caller's own view of a column: what it would commit.
    std::string Seen(const std::string &sql)
    {
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        return q.isEmpty() ? std::string("<ninguna>") : q.field(0).asString();
    }
    // Writes the head, then each row: the save of a record with satellites.
    int SaveHeadAndRows(const std::string &second)
    {
        return framework::GuardarEntero(*s_, "Cliente 00003 «Bar Pepe»", [&] {
            Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
            Run("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 1");
            Run(second);
            return 3;
        });
    }

    testsupport::TestDatabase db_{testsupport::Schema::Empty};
    std::unique_ptr<db::Transaction> tr_;
    std::unique_ptr<db::Statement> s_;
};

TEST_F(GuardadoEnteroTest, ASaveThatEndsKeepsEveryRowItWrote)
{
    EXPECT_EQ(SaveHeadAndRows("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 2"), 3);
    tr_->commit();
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM CABEZA WHERE ID = 1").toString(), "después");
    EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM FILA WHERE NOMBRE = 'después'").toInt(), 2);
}

// Each refusal of a later row, as another terminal or the schema gives it.
struct Rechazo {
    const char *name;
    const char *second;       // the later row's write
    bool otherHoldsRow2;      // another attachment holds row 2, uncommitted
    const char *expected;     // what the message says
    bool conflict;            // the error still tells a lock conflict apart
};

class GuardadoEnteroRechazo : public GuardadoEnteroTest, public ::testing::WithParamInterface<Rechazo> {};

TEST_P(GuardadoEnteroRechazo, LeavesEveryRowAsItWasInTheCallersTransactionAndSaysWhyInSpanish)
{
    const Rechazo &c = GetParam();
    std::optional<testsupport::OtraTerminal> otra;
    if (c.otherHoldsRow2)
        otra.emplace(db_, "UPDATE FILA SET NOMBRE = 'otro' WHERE ID = 2");
    // The caller had already written something of its own in the transaction.
    Run("INSERT INTO FILA VALUES (9, 'propia')");
    try {
        SaveHeadAndRows(c.second);
        FAIL() << "the save was not refused";
    } catch (const db::Error &e) {
        EXPECT_NE(std::string(e.what()).find("No se ha guardado Cliente 00003 «Bar Pepe»"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("violation"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("deadlock"), std::string::npos) << e.what();
        EXPECT_EQ(e.updateConflict(), c.conflict);
    }
    EXPECT_TRUE(tr_->inTransaction());
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
    EXPECT_EQ(Seen("SELECT NOMBRE FROM FILA WHERE ID = 1"), "antes");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM FILA"), "3");
    // The caller reports the error and commits: its own write stays, nothing of the save.
    tr_->commit();
    otra.reset();
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM CABEZA WHERE ID = 1").toString(), "antes");
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM FILA WHERE ID = 1").toString(), "antes");
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM FILA WHERE ID = 9").toString(), "propia");
    EXPECT_EQ(db_.scalar("SELECT COUNT(*) FROM FILA").toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rechazos, GuardadoEnteroRechazo,
    ::testing::Values(
        Rechazo{"RowHeldByAnotherTerminal", "UPDATE FILA SET NOMBRE = 'después' WHERE ID = 2", true,
                "otro terminal está cambiando ahora estos datos", true},
        Rechazo{"KeyTaken", "INSERT INTO FILA VALUES (2, 'nueva')", false,
                "otro terminal acaba de guardar un registro con la misma clave", false},
        Rechazo{"AnyOtherEngineError", "UPDATE FILA SET NOMBRE = 'demasiado largo para la columna' WHERE ID = 2",
                false, "la base de datos lo ha rechazado", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A delete's refusal says the record was not deleted, and a row another
// record still names is said as such; the same engine error met by a save
// keeps the save's words. Every row stays, the engine's codes are kept.
struct Borrado {
    const char *name;
    bool eliminar;          // a delete, or a save
    const char *second;     // the write after the first row went
    bool otherHoldsRow2;    // another attachment holds row 2, uncommitted
    const char *expected;   // how the message starts
    long code;              // the engine's code it keeps (0: an update conflict)
};

class GuardadoEnteroBorrado : public GuardadoEnteroTest, public ::testing::WithParamInterface<Borrado> {};

TEST_P(GuardadoEnteroBorrado, SaysWhatWasRefusedAndWhy)
{
    const Borrado &c = GetParam();
    db_.exec("CREATE TABLE HIJA (ID INTEGER NOT NULL PRIMARY KEY, CABEZA_ INTEGER REFERENCES CABEZA (ID))");
    db_.exec("INSERT INTO HIJA VALUES (1, 1)");
    std::optional<testsupport::OtraTerminal> otra;
    if (c.otherHoldsRow2)
        otra.emplace(db_, "UPDATE FILA SET NOMBRE = 'otro' WHERE ID = 2");
    const auto escribir = [&] {
        Run("DELETE FROM FILA WHERE ID = 1");
        Run(c.second);
        return 2;
    };
    try {
        if (c.eliminar)
            framework::EliminarEntero(*s_, "Cliente 00003 «Bar Pepe»", escribir);
        else
            framework::GuardarEntero(*s_, "Cliente 00003 «Bar Pepe»", escribir);
        FAIL() << "the write was not refused";
    } catch (const db::Error &e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind(c.expected, 0), 0u) << texto;
        EXPECT_EQ(texto.find("FOREIGN"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("deadlock"), std::string::npos) << texto;
        EXPECT_TRUE(c.code ? e.hasCode(c.code) : e.updateConflict()) << texto;
    }
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM FILA"), "2");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM CABEZA"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, GuardadoEnteroBorrado,
    ::testing::Values(
        Borrado{"DeleteOfARowAnotherRecordUses", true, "DELETE FROM CABEZA WHERE ID = 1", false,
                "No se ha eliminado Cliente 00003 «Bar Pepe»: lo usa otro registro", db::isc::foreign_key},
        Borrado{"DeleteOfARowAnotherTerminalHolds", true, "DELETE FROM FILA WHERE ID = 2", true,
                "No se ha eliminado Cliente 00003 «Bar Pepe»: otro terminal está cambiando ahora estos datos", 0},
        Borrado{"SaveNamingARowThatIsGone", false, "INSERT INTO HIJA VALUES (2, 7)", false,
                "No se ha guardado Cliente 00003 «Bar Pepe»: otro terminal ha borrado un dato al que hace referencia",
                db::isc::foreign_key}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardadoEnteroTest, ARuleOfOursThrownInsideKeepsItsTextAndUndoesTheRows)
{
    try {
        framework::GuardarEntero(*s_, "Menú 000001", [&]() -> int {
            Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
            throw std::runtime_error("El menú no tiene platos");
        });
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_STREQ(e.what(), "El menú no tiene platos");
    }
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
}

// A user who cancels halfway (a question answered "No") and an error whose
// box the failing step already showed undo the rows too, and reach the
// caller as they were: neither becomes a refusal to show again.
TEST_F(GuardadoEnteroTest, ACancelOrAnErrorAlreadyShownUndoesTheRowsAndPassesAsItIs)
{
    EXPECT_THROW(framework::GuardarEntero(*s_, "Albarán 3/103", [&]() -> int {
                     Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
                     Abort();
                 }),
                 EAbort);
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
    EXPECT_THROW(framework::GuardarEntero(*s_, "Albarán 3/103", [&]() -> int {
                     Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
                     throw EErrorMostrado("ya mostrado");
                 }),
                 EErrorMostrado);
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
}

// A save that reports its own refusal shows it once, in Spanish, writes
// nothing and answers that it was refused; a cancel or an error already
// shown answers the same without a box; a save that ends gives what it wrote.
TEST_F(GuardadoEnteroTest, ASaveThatShowsItsRefusalSaysSoAndWritesNothing)
{
    testsupport::MessageRecorder mensajes;
    std::unique_ptr<db::Database> other = db_.connectAgain();
    db::Transaction otherTr(*other);
    db::Statement hold(otherTr);
    hold.sql().add("UPDATE FILA SET NOMBRE = 'otro' WHERE ID = 2");
    hold.execute();
    const auto guardar = [&](auto &&fin) {
        return framework::GuardarEnteroMostrando(*s_, "el albarán 3/103", [&]() -> int {
            Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
            return fin();
        });
    };
    EXPECT_EQ(guardar([&] {
                  Run("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 2");
                  return 1;
              }),
              std::nullopt);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message.find("No se ha guardado el albarán 3/103: otro terminal"), 0u)
        << mensajes.last().message;
    EXPECT_EQ(mensajes.last().flags & mb::IconMask, mb::IconError);
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");

    mensajes.clear();
    EXPECT_EQ(guardar([]() -> int { Abort(); }), std::nullopt);
    EXPECT_EQ(guardar([]() -> int { throw EErrorMostrado("ya mostrado"); }), std::nullopt);
    EXPECT_TRUE(mensajes.empty());
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");

    // A save that writes nothing is not a refusal.
    EXPECT_EQ(guardar([] { return 0; }), std::optional<int>(0));
    EXPECT_EQ(guardar([] { return 1; }), std::optional<int>(1));
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "después");
    EXPECT_TRUE(mensajes.empty());
}

// What the save changed in memory goes back wherever its rows go back, and
// stays where they stay: the record then stands as before the save and can
// be saved again.
using Escribir = std::function<void(const std::string &)>;
struct Final {
    const char *name;
    std::function<int(const Escribir &)> fin;  // after the save changed the record and wrote its head
    bool guarda;               // the rows are kept
};

void PrintTo(const Final &f, std::ostream *os) { *os << f.name; }

class GuardadoEnteroMemoria : public GuardadoEnteroTest, public ::testing::WithParamInterface<Final> {};

TEST_P(GuardadoEnteroMemoria, PutsTheMemoryBackExactlyWhenItUndoesTheRows)
{
    const Final &f = GetParam();
    testsupport::MessageRecorder mensajes;
    int numero = 0;
    bool nuevo = true;
    std::string nombre = "antes";
    std::vector<int> lineas = {1};
    framework::TRecuerdo memoria;
    memoria.Copia(numero, nuevo, nombre).Y([&, n = lineas.size()] { lineas.resize(n); });
    const auto guardar = [&] {
        return framework::GuardarEntero(*s_, "la ficha 1", memoria, [&] {
            numero = 7;
            nuevo = false;
            nombre = "después";
            lineas.push_back(2);
            Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
            return f.fin([&](const std::string &sql) { Run(sql); });
        });
    };
    try {
        EXPECT_EQ(guardar(), f.guarda ? 1 : 0);
    } catch (const std::exception &) {
        // Each way reaches the caller as it always does; the memory is the point here.
    }
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), f.guarda ? "después" : "antes");
    EXPECT_EQ(numero, f.guarda ? 7 : 0);
    EXPECT_EQ(nuevo, !f.guarda);
    EXPECT_EQ(nombre, f.guarda ? "después" : "antes");
    EXPECT_EQ(lineas, f.guarda ? std::vector<int>({1, 2}) : std::vector<int>({1}));
    EXPECT_TRUE(mensajes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Finales, GuardadoEnteroMemoria,
    ::testing::Values(
        Final{"Kept",
              [](const Escribir &run) {
                  run("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 2");
                  return 1;
              },
              true},
        Final{"RefusedByTheEngine",
              [](const Escribir &run) {
                  run("INSERT INTO FILA VALUES (1, 'repetida')");
                  return 1;
              },
              false},
        Final{"RefusedByARuleOfOurs",
              [](const Escribir &) -> int { throw std::runtime_error("El menú no tiene platos"); }, false},
        Final{"Cancelled", [](const Escribir &) -> int { Abort(); }, false},
        Final{"AlreadyShown", [](const Escribir &) -> int { throw EErrorMostrado("ya mostrado"); }, false},
        Final{"NothingToKeep", [](const Escribir &) -> int { throw framework::ESinGuardar(); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A save inside another (a ticket's receivable, a customer's account) is a
// row the user never saw: its refusal reaches the user once, naming the
// record the user saved, with the inner row's reason and the engine's codes.
// A refusal of the same record passes as it is.
TEST_F(GuardadoEnteroTest, AnInnerRefusalIsSaidOfTheRecordTheUserSaved)
{
    try {
        framework::GuardarEntero(*s_, "el ticket 11/800", [&] {
            Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
            return framework::GuardarEntero(*s_, "Vencimiento 0000002", [&] {
                return framework::GuardarEntero(*s_, "Vencimiento 0000002", [&] {
                    Run("INSERT INTO FILA VALUES (2, 'repetida')");
                    return 1;
                });
            });
        });
        FAIL() << "the save was not refused";
    } catch (const db::Error &e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto, "No se ha guardado el ticket 11/800: otro terminal acaba de guardar un registro con la "
                         "misma clave. Vuelva a leerlo antes de guardarlo.");
        EXPECT_TRUE(e.hasCode(db::isc::unique_key_violation)) << texto;
        EXPECT_EQ(framework::TextoRechazo(e, "otra ficha"), texto);
    }
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
}

// A save that takes the place of a row deletes it first; when another
// terminal deleted it and committed, the delete removes nothing and the save
// is refused whole in the words given, naming once the record the user
// saved, even from a save inside another; no engine error stands behind it.
TEST_F(GuardadoEnteroTest, ASourceAnotherTerminalTookFirstRefusesTheWholeSave)
{
    testsupport::OtraTerminal::Terminada(db_, [](db::Transaction &tr) {
        db::Statement s(tr);
        s.sql().add("DELETE FROM FILA WHERE ID = 2");
        s.execute();
    });
    const auto tomar = [&] {
        Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
        s_->close();
        s_->sql().clear();
        s_->sql().add("DELETE FROM FILA WHERE ID = 2");
        s_->execute();
        const bool borrada = s_->rowsAffected() > 0;
        s_->close();
        framework::ExigirOrigen(borrada, "el ticket 3/41", "otro terminal ya ha cerrado el ticket aparcado 5/700.");
        Run("INSERT INTO FILA VALUES (3, 'sucesora')");
        return 1;
    };
    try {
        framework::GuardarEntero(*s_, "el ticket 3/41", [&] { return framework::GuardarEntero(*s_, "la caja 1", tomar); });
        FAIL() << "the save was not refused";
    } catch (const db::Error &e) {
        EXPECT_STREQ(e.what(), "No se ha guardado el ticket 3/41: otro terminal ya ha cerrado el ticket aparcado 5/700.");
        EXPECT_EQ(e.code(), 0);
    }
    EXPECT_EQ(Seen("SELECT NOMBRE FROM CABEZA WHERE ID = 1"), "antes");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM FILA"), "1");
}

TEST_F(GuardadoEnteroTest, NestedSavesUndoOnlyTheInnerOneWhenTheOuterCatchesIt)
{
    framework::GuardarEntero(*s_, "Cliente 1", [&] {
        Run("UPDATE CABEZA SET NOMBRE = 'después' WHERE ID = 1");
        try {
            framework::GuardarEntero(*s_, "Contacto 2", [&] {
                Run("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 1");
                Run("INSERT INTO FILA VALUES (2, 'nueva')");
                return 0;
            });
        } catch (const db::Error &) {
        }
        return 0;
    });
    tr_->commit();
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM CABEZA WHERE ID = 1").toString(), "después");
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM FILA WHERE ID = 1").toString(), "antes");
}

TEST_F(GuardadoEnteroTest, ASaveOnAnIdleTransactionStartsItAndLeavesItToTheCaller)
{
    ASSERT_FALSE(tr_->inTransaction());
    SaveHeadAndRows("UPDATE FILA SET NOMBRE = 'después' WHERE ID = 2");
    EXPECT_TRUE(tr_->inTransaction());
    tr_->rollback();
    EXPECT_EQ(db_.scalar("SELECT NOMBRE FROM CABEZA WHERE ID = 1").toString(), "antes");
}

}  // namespace
