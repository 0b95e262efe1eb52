// Vehicles against the engine: the two owner forms read and written back, the
// dates of the insert and of the update, and the customer's save of its list.
#include "parties/Automovil.h"
#include "parties/Cliente.h"
#include "parties/Subcuenta.h"
#include "testsupport/MasterDbTest.h"

#include <string>

namespace {

using db::DateTime;

// Drives TAutomovil against a real database and reads stored columns back with separate queries,
// so that what was written is compared and not what the object holds. A vehicle's owner has two
// stored forms: CLIENTE_ with a NULL NUMERO is a customer, and both columns filled are a
// sub-account of that customer. Rows are seeded with Exec, then the object is moved through
// Consultar, Insertar, Actualizar and Init on the fixture's q_ and s_. The last test goes through
// TCliente, which saves its whole list of vehicles at once.
class AutomovilTest : public MasterDbTest<> {
protected:
    db::Value Columna(const std::string &columna, const std::string &matricula) {
        return Scalar("SELECT " + columna + " FROM AUTOMOVIL WHERE MATRICULA_ = '" + matricula + "'");
    }
    // Folds both owner columns into one text so that one comparison covers values and NULLs:
    // "15/NULL" is customer 15, "15/2" is sub-account 2 of customer 15, and "NULL/NULL" is a
    // vehicle with no owner.
    std::string Duenyo(const std::string &matricula) {
        db::Value cliente = Columna("CLIENTE_", matricula), numero = Columna("NUMERO", matricula);
        return (cliente.isNull() ? "NULL" : cliente.toString()) + "/" + (numero.isNull() ? "NULL" : numero.toString());
    }
};

// A row of a customer and a row of a sub-account each load as their owner
// form and are written back with the owner they were read with.
TEST_F(AutomovilTest, BothOwnerFormsAreReadAndWrittenBackUnchanged) {
    Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_, NUMERO, MODELO, BASTIDOR, FECHACOMPRA, MARCA, CILINDRADA, "
         "COLOR, OBSERVACIONES, ASEGURADORA) VALUES ('1111AAA', 15, NULL, 'Ibiza', 'VS1', '2020-05-04', 'Seat', "
         "'1400', 'Rojo', 'Golpe puerta', 'Mapfre')");
    Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_, NUMERO, MODELO) VALUES ('2222BBB', 15, 2, 'Transit')");

    TAutomovil delCliente;
    delCliente.SetKeyValue(db::Value("1111AAA"));
    ASSERT_EQ(delCliente.Consultar(*q_), 1);
    // The query must come back closed, because the next vehicle is read with the same q_.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(delCliente.Subcuenta, nullptr);
    EXPECT_EQ(delCliente.Cliente->CLIENTE_, 15);
    EXPECT_EQ(delCliente.MODELO, "Ibiza");
    EXPECT_EQ(delCliente.BASTIDOR, "VS1");
    EXPECT_EQ(delCliente.FECHACOMPRA, DateTime::fromParts(2020, 5, 4));
    EXPECT_EQ(delCliente.FECHA_INI_GARANTIA, DateTime());
    EXPECT_EQ(delCliente.MARCA, "Seat");
    EXPECT_EQ(delCliente.CILINDRADA, "1400");
    EXPECT_EQ(delCliente.COLOR, "Rojo");
    EXPECT_EQ(delCliente.ASEGURADORA, "Mapfre");
    EXPECT_TRUE(delCliente.Cargado);
    EXPECT_FALSE(delCliente.Nuevo);

    TAutomovil deSubcuenta;
    deSubcuenta.SetKeyValue(db::Value("2222BBB"));
    ASSERT_EQ(deSubcuenta.Consultar(*q_), 1);
    ASSERT_NE(deSubcuenta.Subcuenta, nullptr);
    EXPECT_EQ(deSubcuenta.Subcuenta->Cliente->CLIENTE_, 15);
    EXPECT_EQ(deSubcuenta.Subcuenta->NUMERO, 2);
    // With a sub-account as owner the customer hangs from Subcuenta, and the vehicle's own Cliente
    // stays at 0. The update therefore has to write the 15 of Subcuenta->Cliente, or the row would
    // not remain 15/2.
    EXPECT_EQ(deSubcuenta.Cliente->CLIENTE_, 0);

    EXPECT_EQ(delCliente.Actualizar(*s_), 1);
    EXPECT_EQ(deSubcuenta.Actualizar(*s_), 1);
    EXPECT_EQ(Duenyo("1111AAA"), "15/NULL");
    EXPECT_EQ(Duenyo("2222BBB"), "15/2");
    EXPECT_EQ(Columna("OBSERVACIONES", "1111AAA").toString(), "Golpe puerta");
    EXPECT_EQ(Columna("FECHACOMPRA", "1111AAA").toDateTime(), DateTime::fromParts(2020, 5, 4));

    // With the table emptied, the same two objects can be inserted under the plates they were read
    // with. This shows that Insertar also picks the owner form from the object, and that it clears
    // the Cargado flag the earlier calls left set.
    Exec("DELETE FROM AUTOMOVIL");
    EXPECT_EQ(delCliente.Insertar(*s_), 1);
    EXPECT_EQ(deSubcuenta.Insertar(*s_), 1);
    EXPECT_FALSE(delCliente.Cargado);
    EXPECT_FALSE(delCliente.Nuevo);
    EXPECT_EQ(Duenyo("1111AAA"), "15/NULL");
    EXPECT_EQ(Duenyo("2222BBB"), "15/2");
    EXPECT_EQ(Columna("MARCA", "1111AAA").toString(), "Seat");
}

TEST_F(AutomovilTest, ZeroDatesAreNullOnInsertAndTheZeroDayOnUpdate) {
    TAutomovil a;
    a.MATRICULA_ = "3333CCC";
    a.FECHACOMPRA = DateTime();
    a.FECHA_INI_GARANTIA = DateTime(0.5);  // noon of the zero day
    a.FECHA_FIN_GARANTIA = DateTime::fromParts(2026, 1, 31, 17, 0);
    ASSERT_EQ(a.Insertar(*s_), 1);
    EXPECT_TRUE(Columna("FECHACOMPRA", "3333CCC").isNull());
    EXPECT_TRUE(Columna("FECHA_INI_GARANTIA", "3333CCC").isNull());
    // The 17:00 given above is dropped: the column holds the day alone.
    EXPECT_EQ(Columna("FECHA_FIN_GARANTIA", "3333CCC").toDateTime(), DateTime::fromParts(2026, 1, 31));
    EXPECT_EQ(Duenyo("3333CCC"), "NULL/NULL");

    ASSERT_EQ(a.Actualizar(*s_), 1);
    // The same empty date that the insert stored as NULL is written by the update as the zero day,
    // so a vehicle saved twice changes from one to the other.
    EXPECT_EQ(Columna("FECHACOMPRA", "3333CCC").toDateTime(), DateTime());
    EXPECT_FALSE(Columna("FECHACOMPRA", "3333CCC").isNull());
    EXPECT_EQ(Columna("FECHA_INI_GARANTIA", "3333CCC").toDateTime(), DateTime());
    EXPECT_TRUE(a.Cargado);
}

TEST_F(AutomovilTest, AMissingPlateChangesNothing) {
    TAutomovil a;
    a.MATRICULA_ = "9999ZZZ";
    a.MODELO = "Sin fila";
    a.Cliente->SetCodigo(8);
    // No row means no change to the object: model, customer code and Nuevo keep their values, and
    // the update that follows reports 0 rows instead of raising.
    EXPECT_EQ(a.Consultar(*q_), 0);
    EXPECT_EQ(a.MODELO, "Sin fila");
    EXPECT_EQ(a.Cliente->CLIENTE_, 8);
    EXPECT_TRUE(a.Nuevo);
    EXPECT_EQ(a.Actualizar(*s_), 0);
}

// A plain vehicle row gives its sub-account what the sub-account knows of it.
TEST_F(AutomovilTest, SetDatosHandsTheRowToTheSubAccount) {
    Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_, NUMERO, OBSERVACIONES) VALUES ('4444DDD', 15, 2, 'Nota')");
    TAutomovil a;
    a.Subcuenta = std::make_unique<TSubcuenta>();
    // A marker that tells replacing from refilling: it would survive if the read reused this
    // sub-account.
    a.Subcuenta->DESCRIPCION = "Anterior";
    a.MATRICULA_ = "4444DDD";
    ASSERT_EQ(a.Consultar(*q_), 1);
    ASSERT_NE(a.Subcuenta, nullptr);
    EXPECT_EQ(a.Subcuenta->DESCRIPCION, "");  // a new sub-account
    EXPECT_EQ(a.Subcuenta->OBSERVACIONES, "Nota");

    // A row without NUMERO frees the sub-account; a NULL customer leaves code 0.
    Exec("INSERT INTO AUTOMOVIL (MATRICULA_) VALUES ('5555EEE')");
    a.MATRICULA_ = "5555EEE";
    ASSERT_EQ(a.Consultar(*q_), 1);
    EXPECT_EQ(a.Subcuenta, nullptr);
    EXPECT_EQ(a.Cliente->CLIENTE_, 0);
}

TEST_F(AutomovilTest, InitKeyAndDescription) {
    TAutomovil a;
    a.MATRICULA_ = "6666FFF";
    a.MODELO = "Berlingo";
    a.FECHACOMPRA = DateTime::fromParts(2021, 1, 1);
    a.Subcuenta = std::make_unique<TSubcuenta>();
    a.Cliente->SetCodigo(4);
    a.Cliente->SetNombre("Dueño");
    EXPECT_EQ(a.GetDescripcion(), "Berlingo");
    EXPECT_EQ(a.GetKeyValue().toString(), "6666FFF");
    a.SetCargado(true);
    a.Init();
    EXPECT_EQ(a.MATRICULA_, "");
    EXPECT_EQ(a.MODELO, "");
    EXPECT_EQ(a.FECHACOMPRA, DateTime());
    EXPECT_EQ(a.Subcuenta, nullptr);
    EXPECT_EQ(a.Cliente->CLIENTE_, 0);
    EXPECT_EQ(a.Cliente->NOMBRE, "");
    EXPECT_TRUE(a.Nuevo);
    EXPECT_FALSE(a.Cargado);
}

// A vehicle given to a customer without an owner of its own is stored under
// that customer, so the customer's next save replaces it instead of failing
// on its plate.
TEST_F(AutomovilTest, AnOwnerlessVehicleIsSavedUnderItsCustomerAgainAndAgain) {
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (16, 'Flota Sur')");
    TCliente c;
    c.SetCodigo(16);
    // This reference outlives the next emplace_back, since the list may move its pointers but not
    // the vehicles they own.
    auto &a = *c.Automoviles.emplace_back(std::make_unique<TAutomovil>());
    a.MATRICULA_ = "7777GGG";
    a.MODELO = "Kangoo";
    auto &b = *c.Automoviles.emplace_back(std::make_unique<TAutomovil>());
    b.MATRICULA_ = "8888HHH";
    b.Cliente->SetCodigo(17);  // another customer's, stored as it is
    c.AutomovilesModificados = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Duenyo("7777GGG"), "16/NULL");
    EXPECT_EQ(Duenyo("8888HHH"), "17/NULL");

    // Customer 16's save clears only 16's vehicles, so 17's row has to go by hand before the list,
    // which still holds that plate, is written again.
    Exec("DELETE FROM AUTOMOVIL WHERE MATRICULA_ = '8888HHH'");
    a.MODELO = "Kangoo Van";
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("MODELO", "7777GGG").toString(), "Kangoo Van");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AUTOMOVIL WHERE CLIENTE_ = 16").toInt(), 1);

    c.EliminarAutomoviles(*s_);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AUTOMOVIL").toInt(), 1);  // 17's
}

}  // namespace
