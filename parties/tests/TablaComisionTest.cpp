// Seller commission tables against the engine: the placeholder row of an
// empty table, lines renumbered by position, the NULL rules, the copy, the
// free-code walk, and an update whose delete fails.
#include "catalogue/Familia.h"
#include "catalogue/SubFamilia.h"
#include "parties/TablaComision.h"
#include "testsupport/MasterDbTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Stores seller commission tables in COMISIONVENDEDOR, one row per line with the table's code
// repeated in each, and loads them back. Tests build tables with AddLinea, save them through
// Insertar or Actualizar, and compare the rows as Filas reads them, without the class under test.
// Loads and copies are judged by their lines and by the three flags ExpectFlags compares. A table
// with no lines keeps a single row numbered -1, which is what makes its code exist. A derived
// fixture makes deletes fail, to see what an update does then.
class TablaComisionTest : public MasterDbTest<> {
protected:
    // The stored rows of a table, as "NUM_LIN ARTICULO_/SUBFAMILIA_/FAMILIA_ COMISION"
    // (NULL codes as "-"), in NUM_LIN order.
    std::vector<std::string> Filas(int codigo) {
        // A query of its own on the fixture's transaction leaves q_ and its text alone.
        db::Query q(*tr_);
        q.sql().add("SELECT NUM_LIN, ARTICULO_, SUBFAMILIA_, FAMILIA_, COMISION FROM COMISIONVENDEDOR "
                    "WHERE TABLACOMISION_ = " + std::to_string(codigo) + " ORDER BY NUM_LIN");
        q.open();
        std::vector<std::string> filas;
        // Reads whichever row the query stands on at the time of the call. NULL gives "-" and an
        // empty text gives "", so a code stored empty instead of NULL would show.
        auto codigoDe = [&](const char *col) {
            return q.field(col).isNull() ? std::string("-") : q.field(col).asString();
        };
        for (q.first(); !q.eof(); q.next()) {
            // std::to_string writes six decimals, 2.5 as "2.500000", which is why the expected
            // rows are built with it too.
            std::string comision = q.field("COMISION").isNull() ? "-" : std::to_string(q.field("COMISION").asFloat());
            filas.push_back(std::to_string(q.field("NUM_LIN").asInteger()) + " " + codigoDe("ARTICULO_") + "/" +
                            codigoDe("SUBFAMILIA_") + "/" + codigoDe("FAMILIA_") + " " + comision);
        }
        q.close();
        return filas;
    }
    static void AddLinea(TTablaComision &t, const std::string &articulo, const std::string &subfamilia,
                         const std::string &familia, double comision) {
        // The codes that do not apply are passed empty. The table takes ownership of the line.
        auto l = std::make_unique<TLineaTablaComision>();
        l->ARTICULO_->SetCodigo(articulo);
        l->SUBFAMILIA_->SetCodigo(subfamilia);
        l->FAMILIA_->SetCodigo(familia);
        l->SetComision(comision);
        t.AddLinea(std::move(l));
    }
};

void ExpectFlags(const TObjetoGestion &o, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(o.Nuevo, nuevo);
    EXPECT_EQ(o.Modificado, modificado);
    EXPECT_EQ(o.Cargado, cargado);
}

TEST_F(TablaComisionTest, EmptyTableIsStoredAsItsPlaceholder) {
    TTablaComision t;
    t.SetKeyValue(db::Value(7));
    t.SetModificado(true);
    // Returns 1 with no lines, because the placeholder row is counted.
    EXPECT_EQ(t.Insertar(*s_), 1);
    ExpectFlags(t, true, true, false);  // the insert leaves the flags
    EXPECT_EQ(Filas(7), std::vector<std::string>{"-1 -/-/- -"});

    TTablaComision leida;
    // A line left from before, which the load has to drop.
    AddLinea(leida, "OLD", "", "", 1);
    leida.SetKeyValue(db::Value(7));
    // The placeholder counts as a row found but gives no line, so a result of 1 goes with an empty
    // list. Only 0 means that the code is not stored.
    EXPECT_EQ(leida.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(leida.TABLACOMISION_, 7);
    EXPECT_TRUE(leida.Lineas.empty());
    ExpectFlags(leida, false, false, true);
    EXPECT_TRUE(leida.Existe(*q_));

    TTablaComision ninguna;
    ninguna.SetKeyValue(db::Value(8));
    EXPECT_EQ(ninguna.Consultar(*q_), 0);
    ExpectFlags(ninguna, true, false, false);
}

TEST_F(TablaComisionTest, LinesAreReadByPositionWithTheirNamesAndSavedSo) {
    Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas')");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('REFR', 'BEB', 'Refrescos')");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('COLA', 'Cola 33 cl')");
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (4, 10, NULL, NULL, 'BEB', 1.5)");
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (4, 3, 'COLA', NULL, NULL, 2.5)");
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (4, 8, NULL, 'REFR', NULL, 3.5)");
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (5, 0, 'OTRA', NULL, NULL, 9)");

    TTablaComision t;
    t.SetKeyValue(db::Value(4));
    ASSERT_EQ(t.Consultar(*q_), 3);
    ASSERT_EQ(t.Lineas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.Lineas[i]->NUM_LIN, i);
        // Each line points back to the table that holds it.
        EXPECT_EQ(t.Lineas[i]->TABLACOMISION_, &t);
    }
    EXPECT_EQ(t.Lineas[0]->ARTICULO_->ARTICULO_, "COLA");
    // The commission rows hold codes only; the names come from the article, subfamily and family
    // tables.
    EXPECT_EQ(t.Lineas[0]->ARTICULO_->NOMBRE, "Cola 33 cl");
    EXPECT_EQ(t.Lineas[0]->COMISION, 2.5);
    EXPECT_EQ(t.Lineas[1]->SUBFAMILIA_->SUBFAMILIA_, "REFR");
    EXPECT_EQ(t.Lineas[1]->SUBFAMILIA_->NOMBRE, "Refrescos");
    EXPECT_EQ(t.Lineas[1]->ARTICULO_->ARTICULO_, "");
    EXPECT_EQ(t.Lineas[2]->FAMILIA_->FAMILIA_, "BEB");
    EXPECT_EQ(t.Lineas[2]->FAMILIA_->NOMBRE, "Bebidas");

    // The save writes the positions, not the numbers once read: rows 3, 8 and 10 are replaced by
    // 0, 1 and 2.
    EXPECT_EQ(t.Actualizar(*s_), 3);
    ExpectFlags(t, false, false, true);
    EXPECT_EQ(Filas(4), (std::vector<std::string>{"0 COLA/-/- " + std::to_string(2.5),
                                                  "1 -/REFR/- " + std::to_string(3.5),
                                                  "2 -/-/BEB " + std::to_string(1.5)}));
    EXPECT_EQ(Filas(5).size(), 1u);  // other tables untouched
}

TEST_F(TablaComisionTest, UpdateReplacesTheOldRowsPlaceholderIncluded) {
    TTablaComision t;
    t.SetKeyValue(db::Value(2));
    // Leaves the -1 row in place, which the update below must remove. If it stayed, Filas would
    // list it first.
    ASSERT_EQ(t.Insertar(*s_), 1);

    AddLinea(t, "", "CAFE", "", 4);  // empty article and family codes are NULL
    AddLinea(t, "TE", "", "", 5);
    EXPECT_EQ(t.Actualizar(*s_), 2);
    EXPECT_EQ(Filas(2), (std::vector<std::string>{"0 -/CAFE/- " + std::to_string(4.0),
                                                  "1 TE/-/- " + std::to_string(5.0)}));

    t.ClearLineas();
    // With its lines gone the table falls back to the placeholder, so the code stays taken and the
    // result is 1 again.
    EXPECT_EQ(t.Actualizar(*s_), 1);
    EXPECT_EQ(Filas(2), std::vector<std::string>{"-1 -/-/- -"});
}

TEST_F(TablaComisionTest, DataSetWithoutArticleColumnLoadsTheCodeOnly) {
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (6, 0, 'COLA', NULL, NULL, 1)");
    TTablaComision t;
    AddLinea(t, "OLD", "", "", 1);
    // ARTICULO_ is left out of the query, so SetDatos takes the code from the row, builds no line
    // from it and still drops the old one.
    q_->sql().add("SELECT TABLACOMISION_, NUM_LIN, COMISION FROM COMISIONVENDEDOR WHERE TABLACOMISION_ = 6");
    q_->open();
    t.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(t.TABLACOMISION_, 6);
    EXPECT_TRUE(t.Lineas.empty());
    ExpectFlags(t, false, false, true);
}

TEST_F(TablaComisionTest, CopySavedUnderItsOwnCode) {
    TTablaComision a;
    a.SetKeyValue(db::Value(1));
    AddLinea(a, "COLA", "", "", 1.25);
    AddLinea(a, "", "", "BEB", 2.25);
    a.Lineas[0]->ARTICULO_->SetNombre("Cola");
    a.Lineas[0]->SetNumLin(40);  // the copy numbers by position whatever the original holds

    TTablaComision b;
    AddLinea(b, "X", "", "", 9);
    b.Assign(a);
    EXPECT_EQ(b.TABLACOMISION_, 1);
    ASSERT_EQ(b.Lineas.size(), 2u);
    // The copy owns lines of its own, and they point to b, so changing or destroying one table
    // leaves the other's lines alone.
    EXPECT_NE(b.Lineas[0].get(), a.Lineas[0].get());
    EXPECT_EQ(b.Lineas[0]->ARTICULO_->NOMBRE, "Cola");
    EXPECT_EQ(b.Lineas[0]->NUM_LIN, 0);
    EXPECT_EQ(b.Lineas[1]->TABLACOMISION_, &b);

    // The new code is set after the copy, since Assign also brings over code 1. The rows then go
    // under 3 and none under 1.
    b.SetKeyValue(db::Value(3));
    EXPECT_EQ(b.Insertar(*s_), 2);
    EXPECT_EQ(Filas(3), (std::vector<std::string>{"0 COLA/-/- " + std::to_string(1.25),
                                                  "1 -/-/BEB " + std::to_string(2.25)}));
    EXPECT_TRUE(Filas(1).empty());
}

TEST_F(TablaComisionTest, FirstFreeCode) {
    struct Caso {
        std::vector<int> codigos;
        int esperado;
    };
    // With no codes the answer is 1; {2, 5} gives 1, below the lowest; {1, 3} gives the gap, 2; in
    // {1, 1, 2} the repeated code counts once, which gives 3.
    const Caso casos[] = {
        {{}, 1}, {{1, 2, 3}, 4}, {{2, 5}, 1}, {{1, 3}, 2}, {{0, 1}, 3}, {{1, 1, 2}, 3}, {{-4, 2}, 3},
    };
    for (const auto &c : casos) {
        // Emptied for each case, or codes of the one before would count as taken.
        Exec("DELETE FROM COMISIONVENDEDOR");
        // Keeps counting across the codes of a case, so rows that share a code, as in {1, 1, 2},
        // still differ in line number.
        int lin = 0;
        for (int codigo : c.codigos)
            Exec("INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN) VALUES (" + std::to_string(codigo) + ", " +
                 std::to_string(lin++) + ")");
        TTablaComision t;
        EXPECT_EQ(t.GetPrimerCodigoLibre(*q_), db::Value(c.esperado)) << "codes " << testing::PrintToString(c.codigos);
        EXPECT_FALSE(q_->active());
    }
}

TEST_F(TablaComisionTest, FirstFreeCodeAtTheCeiling) {
    // Every code from 1 to 32766 taken: the last one is still free.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I < 32767) DO BEGIN "
         "INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN) VALUES (:I, -1); I = I + 1; END END");
    TTablaComision t;
    EXPECT_EQ(t.GetPrimerCodigoLibre(*q_), db::Value(32767));
    // And once it is taken too, no code is free.
    Exec("INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN) VALUES (32767, -1)");
    // Running out is reported as a NULL value, not as a number or an exception, so a caller has to
    // test for it before using the code.
    EXPECT_TRUE(t.GetPrimerCodigoLibre(*q_).isNull());
    EXPECT_FALSE(q_->active());
}

// A table whose every delete fails (a trigger divides by zero).
class TablaComisionBorradoFallidoTest : public TablaComisionTest {
protected:
    static void SetUpTestSuite() {
        // The base's set-up goes first because db_ is used right after it.
        TablaComisionTest::SetUpTestSuite();
        db::Transaction tr(db_->db());
        db::Statement s(tr);
        s.sql().add("CREATE TRIGGER COMISION_SIN_BORRADO FOR COMISIONVENDEDOR BEFORE DELETE AS "
                    "DECLARE X INTEGER; BEGIN X = 1 / 0; END");
        s.execute();
        s.close();
        // The trigger has to be committed to take effect in the transactions the tests work in.
        tr.commit();
    }
};

TEST_F(TablaComisionBorradoFallidoTest, UpdateWritesNothingAfterAFailedDelete) {
    // Numbered 5 and 6 so that any rewriting, which would number from 0, shows in the comparison
    // below.
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (9, 5, 'COLA', NULL, NULL, 1)");
    Exec("INSERT INTO COMISIONVENDEDOR VALUES (9, 6, 'TE', NULL, NULL, 2)");
    TTablaComision t;
    t.SetKeyValue(db::Value(9));
    AddLinea(t, "CAFE", "", "", 3);
    AddLinea(t, "AGUA", "", "", 4);
    t.SetModificado(true);

    // The refusal does not reach the caller as an exception: the result is 0 and the user gets a
    // single message.
    EXPECT_EQ(t.Actualizar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "Error");
    // rfind with position 0 checks that the message begins with this text, which names the table
    // and its code; whatever follows is left open.
    EXPECT_EQ(messages_.last().message.rfind("No se ha guardado Tabla de comisiones 9: la base de datos lo ha rechazado.", 0),
              0u)
        << messages_.last().message;
    EXPECT_EQ(Filas(9), (std::vector<std::string>{"5 COLA/-/- " + std::to_string(1.0),
                                                  "6 TE/-/- " + std::to_string(2.0)}));
    // Modificado stays raised, so the table still counts as having changes to save.
    ExpectFlags(t, true, true, false);  // nothing was saved
}

}  // namespace
