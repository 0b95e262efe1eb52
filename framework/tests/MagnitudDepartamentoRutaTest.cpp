// Units of measure, departments and routes: round trips against the engine.
#include "framework/Departamento.h"
#include "framework/Magnitud.h"
#include "framework/Ruta.h"
#include "testsupport/MasterDbTest.h"

namespace {

using MagnitudTest = MasterDbTest<>;

// The code is given as "kg" and both the object and the row end up with "KG", so later lookups use
// the upper-case key. An insert clears Nuevo but leaves Cargado false; it is the update that sets
// Cargado.
TEST_F(MagnitudTest, RoundTripKeepsTheStoredUpperCaseCode) {
    TMagnitud m;
    m.Init();
    m.SetCodigo("kg");
    m.DESCRIPCION = "Kilos";
    m.SEXAGESIMAL = true;
    m.RETO_CODUD = "KGM";
    EXPECT_EQ(m.Insertar(*s_), 1);
    EXPECT_EQ(m.MAGNITUD_, "KG");
    EXPECT_EQ(Scalar("SELECT MAGNITUD_ FROM MAGNITUD").toString(), "KG");
    EXPECT_FALSE(m.Nuevo);
    EXPECT_FALSE(m.Cargado);

    // The update right after the insert finds the row.
    m.DESCRIPCION = "Kilogramos";
    m.SetPorCajas(true);
    EXPECT_EQ(m.Actualizar(*s_), 1);
    EXPECT_TRUE(m.Cargado);

    // A fresh object holding only the key shows that the values come from the row and not from
    // what m still had in memory.
    TMagnitud leido;
    leido.SetCodigo("KG");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.DESCRIPCION, "Kilogramos");
    EXPECT_TRUE(leido.SEXAGESIMAL);
    EXPECT_TRUE(leido.PORCAJAS);
    EXPECT_EQ(leido.RETO_CODUD, "KGM");
    EXPECT_FALSE(leido.Nuevo);
    EXPECT_TRUE(leido.Cargado);

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_TRUE(messages_.empty());
    TMagnitud otra;
    otra.SetCodigo("KG");
    EXPECT_EQ(otra.Consultar(*q_), 0);
}

// A lower-case 's' and any other letter read as false, and a NULL unit code reads as an empty
// string.
TEST_F(MagnitudTest, OnlyAnUpperCaseSIsAFlag) {
    Exec("INSERT INTO MAGNITUD VALUES ('UD', 'Unidades', 's', 'X', NULL)");
    TMagnitud m;
    m.SetCodigo("UD");
    ASSERT_EQ(m.Consultar(*q_), 1);
    EXPECT_FALSE(m.SEXAGESIMAL);
    EXPECT_FALSE(m.PORCAJAS);
    EXPECT_EQ(m.RETO_CODUD, "");
}

// SetDatos takes what the query offers: with no PORCAJAS column in the result, the true set
// beforehand survives, while the code and description are replaced. RDB$DATABASE is Firebird's
// one-row system table, used here to build a row without storing it.
TEST_F(MagnitudTest, ARowWithoutTheFlagColumnsLeavesThem) {
    TMagnitud m;
    m.SetPorCajas(true);
    q_->sql().add("SELECT 'CJ' AS MAGNITUD_, 'Cajas' AS DESCRIPCION FROM RDB$DATABASE");
    q_->open();
    m.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(m.MAGNITUD_, "CJ");
    EXPECT_EQ(m.DESCRIPCION, "Cajas");
    EXPECT_TRUE(m.PORCAJAS);
}

// A child row that references KG makes the engine refuse the delete. Eliminar then returns 0 and
// reports through the message box instead of throwing.
TEST_F(MagnitudTest, DeleteErrorsGoToTheMessageBox) {
    TMagnitud m;
    m.SetCodigo("KG");
    Exec("CREATE TABLE MAGNITUD_HIJO (M VARCHAR(2) REFERENCES MAGNITUD (MAGNITUD_))");
    // Firebird needs the new table committed before rows can go into it, so this table outlasts
    // the test's rollback and has to be dropped by hand below.
    tr_->commitRetaining();
    Exec("INSERT INTO MAGNITUD VALUES ('KG', 'Kilos', 'N', 'N', NULL)");
    Exec("INSERT INTO MAGNITUD_HIJO VALUES ('KG')");
    EXPECT_EQ(m.Eliminar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().caption, "Error");
    // Finding the text at position 0 checks only how the message begins; whatever follows is left
    // open.
    EXPECT_EQ(messages_.last().message.rfind("No se ha eliminado Magnitud KG: lo usa otro registro", 0), 0u) << messages_.last().message;
    // The rollback removes both rows first, then the drop is committed so that later tests find
    // the schema without the extra table.
    tr_->rollback();
    Exec("DROP TABLE MAGNITUD_HIJO");
    tr_->commit();
}

using DepartamentoTest = MasterDbTest<>;

TEST_F(DepartamentoTest, RoundTrip) {
    TDepartamento d;
    d.Init();
    d.SetCodigo("COC");
    d.SetDescripcion("Cocina");
    d.SetObservaciones("Turno de mañana");
    EXPECT_EQ(d.Insertar(*s_), 1);
    EXPECT_FALSE(d.Nuevo);

    d.SetDescripcion("Cocina caliente");
    EXPECT_EQ(d.Actualizar(*s_), 1);
    EXPECT_TRUE(d.Cargado);

    TDepartamento leido;
    leido.SetCodigo("COC");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.GetDescripcion(), "Cocina caliente");
    EXPECT_EQ(leido.OBSERVACIONES, "Turno de mañana");
    EXPECT_TRUE(leido.Cargado);

    // Assign carries the key along with the other fields, so the copy names the same record.
    TDepartamento copia;
    copia.Assign(leido);
    EXPECT_EQ(copia.GetKeyValue().toString(), "COC");
    EXPECT_EQ(copia.OBSERVACIONES, "Turno de mañana");

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_FALSE(leido.Cargado);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DEPARTAMENTO").toInt(), 0);
}

// A lookup that finds no row returns 0 without clearing the object, which stays new and keeps what
// the caller had typed.
TEST_F(DepartamentoTest, MissingCodeChangesNothing) {
    TDepartamento d;
    d.SetCodigo("NADA");
    d.SetDescripcion("antes");
    EXPECT_EQ(d.Consultar(*q_), 0);
    EXPECT_EQ(d.DESCRIPCION, "antes");
    EXPECT_TRUE(d.Nuevo);
}

using RutaTest = MasterDbTest<>;

TEST_F(RutaTest, RoundTrip) {
    TRuta r;
    r.Init();
    r.SetCodigo("R1");
    r.DESCRIPCION = "Norte";
    EXPECT_EQ(r.Insertar(*s_), 1);
    r.DESCRIPCION = "Norte y costa";
    EXPECT_EQ(r.Actualizar(*s_), 1);

    TRuta leida;
    // The generic key setter must find the same row that SetCodigo wrote.
    leida.SetKeyValue(db::Value("R1"));
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.GetDescripcion(), "Norte y costa");
    EXPECT_FALSE(leida.Nuevo);
    EXPECT_TRUE(leida.Cargado);

    EXPECT_EQ(leida.Eliminar(*s_), 1);
    TRuta otra;
    otra.SetCodigo("R1");
    otra.DESCRIPCION = "sin tocar";
    EXPECT_EQ(otra.Consultar(*q_), 0);
    EXPECT_EQ(otra.DESCRIPCION, "sin tocar");
}

}  // namespace
