// Sub-accounts against the engine: the read by customer and number (keys
// sent as decimal texts) with the whole customer, the load's NULL rules, and
// the customer's save of its list.
#include "db/Error.h"
#include "framework/Municipio.h"
#include "framework/Ruta.h"
#include "parties/Cliente.h"
#include "parties/Subcuenta.h"
#include "testsupport/MasterDbTest.h"

#include <string>

namespace {

// Reads and writes customers' sub-accounts on a real engine. Before each test the fixture stores
// customer 40 with a contact, a delivery address, a remark and sub-account 2. Loads go through q_
// with Consultar, which looks a row up by customer and number, or SetDatos, which takes the row of
// a query the test opened. Saves go through s_ with the customer's list, and Scalar then looks at
// single columns, so stored values are judged apart from the class's own loading.
class SubcuentaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (40, 'Talleres Norte', 'B40404040')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (40, 1, 'Rosa')");
        Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (40, 1, 'Nave 3')");
        Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (40, '2024-02-01', 'Llamar')");
        // The tax number differs from the customer's in its last digit, so a load that took the
        // customer's column instead would show.
        Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, "
             "PAIS, EMAIL, TLFFIJO, TLFMOVIL, FAX, OBSERVACIONES, EAN13, RUTA_, REFERENCIA, PROVINCIA_, PAIS_, "
             "MUNICIPIO_, MUNICIPIO, SCLONGITUD, SCLATITUD) VALUES (40, 2, 'Sucursal Gijón', 'B40404041', "
             "'Puerto 5', 'Gijón', 'Asturias', '33201', 'España', 'gijon@norte.es', '985000000', '600111222', "
             "'985000001', 'Entrada lateral', '8400000000024', 'R02', 'REF-2', 33, 724, 33024, 'Gijón', -5.66, "
             "43.54)");
    }
};

TEST_F(SubcuentaTest, ConsultarReadsTheSubAccountAndItsWholeCustomer) {
    TSubcuenta sc;
    sc.Cliente->SetCodigo(40);
    sc.SetNumero(2);
    EXPECT_EQ(sc.Consultar(*q_), 1);
    // The query must come back closed, also after reading the customer and its lists, because
    // callers go on using the same q_.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(sc.NUMERO, 2);
    EXPECT_EQ(sc.DESCRIPCION, "Sucursal Gijón");
    EXPECT_EQ(sc.NIF, "B40404041");
    EXPECT_EQ(sc.DIRECCION, "Puerto 5");
    EXPECT_EQ(sc.POBLACION, "Gijón");
    EXPECT_EQ(sc.PROVINCIA, "Asturias");
    // The PROVINCIA column fills two places, the plain text and the province object. Code 724
    // likewise reaches both the province's country and the sub-account's own.
    EXPECT_EQ(sc.Provincia.PROVINCIA, "Asturias");
    EXPECT_EQ(sc.Provincia.PROVINCIA_, 33);
    EXPECT_EQ(sc.Provincia.Pais->PAIS_, 724);
    EXPECT_EQ(sc.Pais.PAIS_, 724);
    EXPECT_EQ(sc.CPOSTAL, "33201");
    EXPECT_EQ(sc.EMAIL, "gijon@norte.es");
    EXPECT_EQ(sc.TLFFIJO, "985000000");
    EXPECT_EQ(sc.TLFMOVIL, "600111222");
    EXPECT_EQ(sc.FAX, "985000001");
    EXPECT_EQ(sc.OBSERVACIONES, "Entrada lateral");
    EXPECT_EQ(sc.EAN13, "8400000000024");
    EXPECT_EQ(sc.Ruta->RUTA_, "R02");
    EXPECT_EQ(sc.REFERENCIA, "REF-2");
    EXPECT_EQ(sc.Municipio->MUNICIPIO_, 33024);
    EXPECT_EQ(sc.Municipio->MUNICIPIO, "Gijón");
    EXPECT_DOUBLE_EQ(sc.LONGITUD, -5.66);
    EXPECT_DOUBLE_EQ(sc.LATITUD, 43.54);

    // The customer with its satellites, read on the same query.
    EXPECT_EQ(sc.Cliente->CLIENTE_, 40);
    EXPECT_EQ(sc.Cliente->NOMBRE, "Talleres Norte");
    EXPECT_TRUE(sc.Cliente->Cargado);
    // Asserted rather than expected, since the next line indexes the list and would read past its
    // end if it were empty.
    ASSERT_EQ(sc.Cliente->Contactos.size(), 1u);
    EXPECT_EQ(sc.Cliente->Contactos[0]->CONTACTO_NOMBRE, "Rosa");
    ASSERT_EQ(sc.Cliente->DireccionesEnvio.size(), 1u);
    ASSERT_EQ(sc.Cliente->Seguimientos.size(), 1u);
    EXPECT_EQ(sc.Cliente->Seguimientos[0]->OBSERVACIONES, "Llamar");
}

TEST_F(SubcuentaTest, ConsultarOfAMissingNumberChangesNothing) {
    TSubcuenta sc;
    sc.Cliente->SetCodigo(40);
    sc.SetNumero(3);
    // Filled beforehand because a field that starts empty could not tell "left alone" from
    // "cleared".
    sc.DESCRIPCION = "Previa";
    EXPECT_EQ(sc.Consultar(*q_), 0);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(sc.DESCRIPCION, "Previa");
    EXPECT_EQ(sc.NUMERO, 3);
    EXPECT_EQ(sc.Cliente->NOMBRE, "");  // the customer is not read
    EXPECT_FALSE(sc.Cliente->Cargado);
}

TEST_F(SubcuentaTest, SetDatosNullRules) {
    Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION) VALUES (40, 5, NULL)");
    TSubcuenta sc;
    // Each field gets a value first, so that the load shows which ones a NULL empties and which
    // ones it leaves.
    sc.REFERENCIA = "vieja";
    sc.OBSERVACIONES = "se quedan";
    sc.Ruta->SetCodigo("R09");
    sc.DESCRIPCION = "se vacía";
    sc.LONGITUD = 1.0;
    q_->sql().add("SELECT * FROM SUBCUENTA WHERE NUMERO = 5");
    q_->open();
    // SetDatos works on the current row of a query that is already open; opening and closing it
    // stay with the caller.
    sc.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(sc.Cliente->CLIENTE_, 40);
    EXPECT_EQ(sc.NUMERO, 5);
    EXPECT_EQ(sc.REFERENCIA, "");             // NULL empties the reference
    EXPECT_EQ(sc.OBSERVACIONES, "se quedan");  // NULL leaves the remarks
    EXPECT_EQ(sc.Ruta->RUTA_, "R09");          // and the route
    EXPECT_EQ(sc.DESCRIPCION, "");
    EXPECT_EQ(sc.LONGITUD, 0.0);
    EXPECT_EQ(sc.Provincia.PROVINCIA_, 0);

    // A data set without the columns leaves the fields.
    q_->sql().clear();
    // A missing column is not treated as a NULL one: NUMERO goes from 5 to 2, while the
    // description and customer 40 stay as they were.
    q_->sql().add("SELECT NUMERO FROM SUBCUENTA WHERE NUMERO = 2");
    q_->open();
    sc.DESCRIPCION = "queda";
    sc.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(sc.NUMERO, 2);
    EXPECT_EQ(sc.DESCRIPCION, "queda");
    EXPECT_EQ(sc.Cliente->CLIENTE_, 40);
}

// The customer's save: its own code, each item's number, the NULL rules, the
// coordinates of the sub-account itself; loading gives back what was saved.
TEST_F(SubcuentaTest, GuardarSubcuentasRoundTrip) {
    TCliente c;
    c.SetCodigo(41);
    c.LONGITUD = 99;  // the customer's own place is not the sub-accounts'
    // The reference is to the object the unique_ptr owns, not to the vector's element, so it stays
    // valid when adding the second item makes the vector grow.
    auto &a = *c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>());
    a.Cliente->SetCodigo(999);  // the saving customer's code wins
    a.SetNumero(7);
    a.DESCRIPCION = "Almacén";
    a.PROVINCIA = "Condado de Treviño";  // only as text
    // Code 0 stands for no country and is stored as NULL in PAIS_.
    a.Pais.SetCodigo(0);
    // Unlike the province, a municipality with a name but no code is not stored even as text:
    // MUNICIPIO is expected NULL for row 7.
    a.Municipio->SetNombre("Sin código");
    a.LONGITUD = -3.7;
    a.LATITUD = 40.4;
    auto &b = *c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>());
    b.SetNumero(3);
    b.Provincia.SetCodigo(33);
    b.Provincia.SetNombre("Asturias");
    // With a province code present, the object's name is what gets stored: row 3 ends with
    // "Asturias", not this text.
    b.PROVINCIA = "texto viejo";
    b.Municipio->SetCodigo(33024);
    b.Municipio->SetNombre("Gijón");
    b.Ruta->SetCodigo("R01");
    b.REFERENCIA = "REF-3";

    // The result is 0 although two rows are written, so it must not be taken for a row count.
    EXPECT_EQ(c.GuardarSubcuentas(*s_), 0);
    const std::string fila7 = " FROM SUBCUENTA WHERE CLIENTE_ = 41 AND NUMERO = 7";
    const std::string fila3 = " FROM SUBCUENTA WHERE CLIENTE_ = 41 AND NUMERO = 3";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBCUENTA WHERE CLIENTE_ = 999").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT PROVINCIA" + fila7).toString(), "Condado de Treviño");
    EXPECT_TRUE(Scalar("SELECT PROVINCIA_" + fila7).isNull());
    EXPECT_TRUE(Scalar("SELECT PAIS_" + fila7).isNull());
    EXPECT_TRUE(Scalar("SELECT MUNICIPIO" + fila7).isNull());
    EXPECT_TRUE(Scalar("SELECT RUTA_" + fila7).isNull());
    EXPECT_TRUE(Scalar("SELECT HUESPED_" + fila7).isNull());
    EXPECT_EQ(Scalar("SELECT REFERENCIA" + fila7).toString(), "");
    EXPECT_DOUBLE_EQ(Scalar("SELECT SCLONGITUD" + fila7).toDouble(), -3.7);
    EXPECT_EQ(Scalar("SELECT PROVINCIA" + fila3).toString(), "Asturias");
    EXPECT_EQ(Scalar("SELECT PROVINCIA_" + fila3).toInt(), 33);
    // The test gives this item no country, so the name comes from the objects themselves.
    EXPECT_EQ(Scalar("SELECT PAIS" + fila3).toString(), "España");
    EXPECT_EQ(Scalar("SELECT MUNICIPIO" + fila3).toString(), "Gijón");
    EXPECT_EQ(Scalar("SELECT RUTA_" + fila3).toString(), "R01");

    // Stored only now because Consultar also loads the customer. The save above went through
    // without this row.
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (41, 'Dueño')");
    TSubcuenta leida;
    leida.Cliente->SetCodigo(41);
    leida.SetNumero(7);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.DESCRIPCION, "Almacén");
    EXPECT_EQ(leida.PROVINCIA, "Condado de Treviño");
    EXPECT_DOUBLE_EQ(leida.LONGITUD, -3.7);
    EXPECT_DOUBLE_EQ(leida.LATITUD, 40.4);
    EXPECT_EQ(leida.Cliente->NOMBRE, "Dueño");

    // Saved again from what was read, nothing changes.
    TCliente otra;
    otra.SetCodigo(41);
    otra.Subcuentas.push_back(std::make_unique<TSubcuenta>());
    // Assign brings over number 7 and the province that exists only as text, which the second save
    // must keep.
    otra.Subcuentas.back()->Assign(leida);
    // The delete has to come first, since saving number 7 over its stored row would repeat a
    // number. It removes rows 7 and 3, and only 7 is written again, hence the count of 1 below.
    EXPECT_EQ(otra.EliminarSubcuentas(*s_), 0);
    EXPECT_EQ(otra.GuardarSubcuentas(*s_), 0);
    EXPECT_EQ(Scalar("SELECT PROVINCIA" + fila7).toString(), "Condado de Treviño");
    EXPECT_DOUBLE_EQ(Scalar("SELECT SCLATITUD" + fila7).toDouble(), 40.4);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBCUENTA WHERE CLIENTE_ = 41").toInt(), 1);
    // The fixture's row of customer 40 survives, so the delete keeps to the saving customer's
    // code.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBCUENTA WHERE CLIENTE_ = 40").toInt(), 1);
}

TEST_F(SubcuentaTest, ARepeatedNumberIsRefused) {
    TCliente c;
    c.SetCodigo(42);
    // Both items carry number 1 under customer 42. The engine's refusal reaches the caller as
    // db::Error instead of being turned into a result.
    for (int i = 0; i < 2; ++i) c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>())->SetNumero(1);
    EXPECT_THROW(c.GuardarSubcuentas(*s_), db::Error);
}

TEST_F(SubcuentaTest, ClearSubcuentasCountsAndClearsTheFlag) {
    TCliente c;
    c.Subcuentas.push_back(std::make_unique<TSubcuenta>());
    c.Subcuentas.push_back(std::make_unique<TSubcuenta>());
    // Raised by hand so that its reset can be seen. The result is the number of items dropped,
    // here 2.
    c.SubcuentasModificadas = true;
    EXPECT_EQ(c.ClearSubcuentas(), 2);
    EXPECT_TRUE(c.Subcuentas.empty());
    EXPECT_FALSE(c.SubcuentasModificadas);
}

}  // namespace
