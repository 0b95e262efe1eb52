// Customer groups against the engine: the group's own statements, the root's
// generic operations on its table, and the partial rows of the customer's read.
#include "db/Error.h"
#include "parties/GrupoCliente.h"
#include "testsupport/MasterDbTest.h"

namespace {

using GrupoClienteTest = MasterDbTest<>;

// The expected values go in the order nuevo, modificado, cargado. A failure is reported at a line
// in here, not at the caller's, so look at the values to tell which call it was.
void ExpectFlags(const TGrupoCliente &g, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(g.Nuevo, nuevo);
    EXPECT_EQ(g.Modificado, modificado);
    EXPECT_EQ(g.Cargado, cargado);
}

TEST_F(GrupoClienteTest, RoundTrip) {
    TGrupoCliente g;
    EXPECT_EQ(g.NombreTabla, "GRUPO_CLIENTE");
    EXPECT_EQ(g.CamposClave, "GRUPO_CLIENTE_");
    // The limit is the width of the code: WriteErrorsReachTheCallerAndLeaveTheFlags shows a code
    // of 9 characters refused by the engine.
    EXPECT_EQ(g.LongitudCodigo, 8);
    EXPECT_FALSE(g.ClaveNumerica);
    ExpectFlags(g, true, false, false);

    g.GRUPO_CLIENTE_ = "MAYOR";
    g.DESC_GRUPO_CLIENTE = "Mayoristas de hostelería";
    g.OBS_GRUPO_CLIENTE = "Pago a 60 días";
    // Raised first so that the check after Insertar can see it go down together with Nuevo.
    g.SetModificado(true);
    EXPECT_EQ(g.Insertar(*s_), 1);
    ExpectFlags(g, false, false, false);

    TGrupoCliente leido;
    leido.SetKeyValue(db::Value("MAYOR"));
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(leido.GetKeyValue(), db::Value("MAYOR"));
    EXPECT_EQ(leido.GetDescripcion(), "Mayoristas de hostelería");
    EXPECT_EQ(leido.OBS_GRUPO_CLIENTE, "Pago a 60 días");
    EXPECT_EQ(leido.GetDescripcionAux(), "");
    ExpectFlags(leido, false, false, true);

    leido.DESC_GRUPO_CLIENTE = "Mayoristas";
    leido.OBS_GRUPO_CLIENTE = "";
    leido.SetModificado(true);
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    // Actualizar clears Modificado but leaves Cargado up, whereas Insertar ends with the three
    // flags down.
    ExpectFlags(leido, false, false, true);

    TGrupoCliente copia;
    copia.Assign(leido);
    EXPECT_EQ(copia.GRUPO_CLIENTE_, "MAYOR");
    EXPECT_EQ(copia.DESC_GRUPO_CLIENTE, "Mayoristas");
    ExpectFlags(copia, true, false, false);  // Assign copies values, not state
    // The copy already holds "Mayoristas" in memory, so it is read again from the table: had the
    // update not been stored, this would bring back "Mayoristas de hostelería".
    ASSERT_EQ(copia.Consultar(*q_), 1);
    EXPECT_EQ(copia.DESC_GRUPO_CLIENTE, "Mayoristas");
    EXPECT_EQ(copia.OBS_GRUPO_CLIENTE, "");

    EXPECT_EQ(copia.Eliminar(*s_), 1);
    // A deleted group is not marked as new again; it takes Init, below, to raise Nuevo and empty
    // the fields.
    ExpectFlags(copia, false, false, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GRUPO_CLIENTE").toInt(), 0);

    copia.Init();
    EXPECT_EQ(copia.GRUPO_CLIENTE_, "");
    EXPECT_EQ(copia.DESC_GRUPO_CLIENTE, "");
    EXPECT_EQ(copia.OBS_GRUPO_CLIENTE, "");
    ExpectFlags(copia, true, false, false);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GrupoClienteTest, ACodeWithAQuoteIsBoundEverywhere) {
    TGrupoCliente g;
    // Pasted into the SQL, the quote would end the literal after the O and break the statement.
    // Insert, search, read and delete must each bind the code.
    g.GRUPO_CLIENTE_ = "O'HARA";
    g.DESC_GRUPO_CLIENTE = "Tabernas";
    ASSERT_EQ(g.Insertar(*s_), 1);

    TGrupoCliente buscado;
    buscado.GRUPO_CLIENTE_ = "O'HARA";
    EXPECT_TRUE(buscado.Existe(*q_));
    ASSERT_EQ(buscado.Consultar(*q_), 1);
    EXPECT_EQ(buscado.DESC_GRUPO_CLIENTE, "Tabernas");
    EXPECT_EQ(buscado.Eliminar(*s_), 1);
    EXPECT_FALSE(buscado.Existe(*q_));

    // Text meant to widen the condition matches nothing and deletes nothing.
    g.GRUPO_CLIENTE_ = "X";
    // This row is the one that the delete below must miss; O'HARA is already gone, so the final
    // count of 1 is this row.
    ASSERT_EQ(g.Insertar(*s_), 1);
    TGrupoCliente malicioso;
    // Between quotes the condition would read GRUPO_CLIENTE_ = ''OR''='', true for each row. The
    // text has 7 characters and fits the code's 8, so no length error gets in before the
    // comparison.
    malicioso.GRUPO_CLIENTE_ = "'OR''='";  // pasted, it would match every row
    EXPECT_FALSE(malicioso.Existe(*q_));
    EXPECT_EQ(malicioso.Eliminar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GRUPO_CLIENTE").toInt(), 1);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GrupoClienteTest, AMissingCodeChangesNoRowAndKeepsTheFields) {
    // A row of another group, there to show at the end that the update and the delete that match
    // nothing leave it as it was.
    Exec("INSERT INTO GRUPO_CLIENTE VALUES ('OTRO', 'Otro grupo', NULL)");
    TGrupoCliente g;
    g.GRUPO_CLIENTE_ = "NADA";
    g.DESC_GRUPO_CLIENTE = "antes";
    g.OBS_GRUPO_CLIENTE = "notas";

    EXPECT_FALSE(g.Existe(*q_));
    EXPECT_EQ(g.Consultar(*q_), 0);
    EXPECT_EQ(g.DESC_GRUPO_CLIENTE, "antes");
    EXPECT_EQ(g.OBS_GRUPO_CLIENTE, "notas");
    ExpectFlags(g, true, false, false);  // no row: no flag changes

    // The returned count is the only sign that nothing was stored, since the flags end as they do
    // after a real update. A caller must check it.
    EXPECT_EQ(g.Actualizar(*s_), 0);
    ExpectFlags(g, false, false, true);  // set although nothing matched
    EXPECT_EQ(g.Eliminar(*s_), 0);
    ExpectFlags(g, false, false, false);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GRUPO_CLIENTE").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT DESC_GRUPO_CLIENTE FROM GRUPO_CLIENTE").toString(), "Otro grupo");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GrupoClienteTest, AnEmptyCodeIsStoredAsAnEmptyText) {
    TGrupoCliente g;
    g.DESC_GRUPO_CLIENTE = "Sin código";
    EXPECT_EQ(g.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = ''").toInt(), 1);
}

TEST_F(GrupoClienteTest, WriteErrorsReachTheCallerAndLeaveTheFlags) {
    Exec("INSERT INTO GRUPO_CLIENTE VALUES ('VIP', 'Clientes VIP', NULL)");
    TGrupoCliente duplicado;
    duplicado.GRUPO_CLIENTE_ = "VIP";
    // The code is already stored, so the engine refuses the row. The flags change only after a
    // successful write, so the object is still new and can be saved under another code.
    EXPECT_THROW(duplicado.Insertar(*s_), db::Error);
    ExpectFlags(duplicado, true, false, false);

    TGrupoCliente largo;
    largo.GRUPO_CLIENTE_ = "NUEVECARS";  // 9 characters: one more than the code
    EXPECT_THROW(largo.Insertar(*s_), db::Error);
    // Reading with a code that is too long raises as well, instead of answering 0 as it does for a
    // code that is merely not found.
    EXPECT_THROW(largo.Consultar(*q_), db::Error);
    ExpectFlags(largo, true, false, false);
    EXPECT_TRUE(messages_.empty());
}

// The customer's joined read carries the group's columns, or only some of them;
// a customer without a group brings NULLs.
TEST_F(GrupoClienteTest, SetDatosTakesOnlyTheColumnsPresent) {
    TGrupoCliente g;
    g.GRUPO_CLIENTE_ = "VIP";
    g.OBS_GRUPO_CLIENTE = "notas";
    // RDB$DATABASE is Firebird's system table of one row, which makes it possible to build a
    // result with just the wanted columns and no stored group.
    q_->sql().add("SELECT 'Mayoristas' AS DESC_GRUPO_CLIENTE FROM RDB$DATABASE");
    q_->open();
    g.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(g.GRUPO_CLIENTE_, "VIP");
    EXPECT_EQ(g.DESC_GRUPO_CLIENTE, "Mayoristas");
    EXPECT_EQ(g.OBS_GRUPO_CLIENTE, "notas");
    // One column is enough for the object to count as loaded.
    ExpectFlags(g, false, false, true);

    q_->sql().clear();
    q_->sql().add("SELECT GC.GRUPO_CLIENTE_, GC.DESC_GRUPO_CLIENTE, GC.OBS_GRUPO_CLIENTE FROM RDB$DATABASE");
    // The condition is never true, so the join gives one row with the three columns NULL, like a
    // customer without a group.
    q_->sql().add("LEFT OUTER JOIN GRUPO_CLIENTE GC ON 1=0");
    q_->open();
    g.SetDatos(*q_);
    q_->close();
    // A column that is present but NULL empties its field, so "VIP" and "notas" go; above, the
    // absent columns had left them in place.
    EXPECT_EQ(g.GRUPO_CLIENTE_, "");
    EXPECT_EQ(g.DESC_GRUPO_CLIENTE, "");
    EXPECT_EQ(g.OBS_GRUPO_CLIENTE, "");
}

TEST_F(GrupoClienteTest, AFailedReadStopsTheLoadSilently) {
    q_->sql().add("SELECT 'VIP' AS GRUPO_CLIENTE_, 'Clientes VIP' AS DESC_GRUPO_CLIENTE FROM RDB$DATABASE");
    q_->open();
    q_->close();  // the columns are known, their values no longer readable
    TGrupoCliente g;
    g.GRUPO_CLIENTE_ = "ANTES";
    g.SetModificado(true);
    // No exception and no message tells of the failure: Cargado staying down is what a caller can
    // look at.
    EXPECT_NO_THROW(g.SetDatos(*q_));
    EXPECT_EQ(g.GRUPO_CLIENTE_, "ANTES");
    ExpectFlags(g, true, true, false);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(GrupoClienteTest, TheRootBrowsesAndProposesCodesOnTheGroupTable) {
    Exec("INSERT INTO GRUPO_CLIENTE VALUES ('G01', 'Uno', NULL)");
    Exec("INSERT INTO GRUPO_CLIENTE VALUES ('G02', 'Dos', NULL)");
    TGrupoCliente g;
    g.GRUPO_CLIENTE_ = "G01";
    // G01 and G02 are taken, so G03 is proposed: the number advances and the prefix and the
    // padding zero stay.
    EXPECT_EQ(g.GetPrimerCodigoLibre(*q_).toString(), "G03");

    db::Query browse(*tr_);
    // The order by code is what makes first and last mean G01 and G02 in the moves below.
    browse.sql().add("SELECT * FROM GRUPO_CLIENTE ORDER BY GRUPO_CLIENTE_");
    browse.open();
    // From here each move loads the fields from the row it reaches: G01, G02, back to G01, and G02
    // as the last.
    g.DataSet = &browse;
    ASSERT_TRUE(g.FindFirst());
    EXPECT_EQ(g.DESC_GRUPO_CLIENTE, "Uno");
    ASSERT_TRUE(g.Next());
    EXPECT_EQ(g.GRUPO_CLIENTE_, "G02");
    ASSERT_TRUE(g.Prior());
    EXPECT_EQ(g.GRUPO_CLIENTE_, "G01");
    ASSERT_TRUE(g.Last());
    EXPECT_EQ(g.GRUPO_CLIENTE_, "G02");
}

}  // namespace
