// A customer's contacts, delivery addresses and follow-up notes against the
// engine: load order, renumbering on save, the NULL rules and what a save
// keeps of each item.
#include "parties/Cliente.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

// Runs the save, load, delete and copy calls of a customer's contacts, delivery addresses and
// follow-up notes, and compares the stored rows and the objects with fixed expectations. Rows come
// either from plain INSERTs or from a save, and are then read back through a customer or through
// the three small readers here. Loads and row reads go through q_, saves and deletes through s_.
// The tests use different customer codes, so a number such as 10 or 8 follows from the rows of
// that one customer.
class ClienteSatelitesTest : public MasterDbTest<> {
protected:
    int Count(const std::string &sql) { return Scalar(sql).toInt(); }
    std::string Text(const std::string &sql) { return Scalar(sql).toString(); }
    // Kept apart from Text because the rules tested here tell a NULL column from one that holds an
    // empty string.
    bool IsNull(const std::string &sql) { return Scalar(sql).isNull(); }
};

// Documents name a contact by its number: a save keeps each contact's number
// whatever its place in the list, numbers a new one after the highest stored
// or held, and deletes only the stored contacts no longer listed.
TEST_F(ClienteSatelitesTest, ContactsAreReadInNumberOrderAndKeepTheirNumbersOnSave) {
    // Inserted as 9, 2, 5, so a load that followed insertion order would put Carmen first instead
    // of Ana.
    for (auto [numero, nombre] : {std::pair{9, "Carmen"}, std::pair{2, "Ana"}, std::pair{5, "Luis"}})
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE, CONTACTO_PROVINCIA, PROVINCIA_, PAIS_) "
             "VALUES (20, " + std::to_string(numero) + ", '" + nombre + "', 'Madrid', 28, 724)");
    // A row of another customer. The load of customer 20 must count 3 and not 4, and the save,
    // which deletes contacts that left the list, must leave this one alone.
    Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (21, 1, 'De otro')");
    TCliente c;
    c.SetCodigo(20);
    EXPECT_EQ(c.ConsultarContactos(*q_), 3);
    // The load closes the query when it is done; the same q_ serves the later loads.
    EXPECT_FALSE(q_->active());
    ASSERT_EQ(c.Contactos.size(), 3u);
    EXPECT_EQ(c.Contactos[0]->CONTACTO_NOMBRE, "Ana");
    EXPECT_EQ(c.Contactos[2]->NUMEROCONT_, 9);
    EXPECT_EQ(c.Contactos[1]->Provincia.PROVINCIA, "Madrid");
    // The row's country code also reaches the country object inside the province.
    EXPECT_EQ(c.Contactos[1]->Provincia.Pais->PAIS_, 724);

    // The list goes from 2, 5, 9 to 9, 5, 2 and, without Luis, to 9, 2. Numbering by position
    // would store Carmen as 1 and Ana as 2; keeping numbers leaves 9 and 2, and Eva gets 9 + 1 =
    // 10.
    std::swap(c.Contactos[0], c.Contactos[2]);  // Carmen, Luis, Ana
    c.Contactos.erase(c.Contactos.begin() + 1);  // Luis goes
    // The reference is to the contact on the heap, not to the list slot, so it stays good if the
    // vector grows and can show the number the save writes back.
    auto &nueva = *c.Contactos.emplace_back(std::make_unique<TContactoCliente>());
    nueva.CONTACTO_NOMBRE = "Eva";
    EXPECT_EQ(c.GuardarContactos(*s_), 0);
    // LIST joins rows in the order it receives them, so the sorting has to happen in the inner
    // SELECT.
    EXPECT_EQ(Text("SELECT LIST(NUMEROCONT_ || '=' || CONTACTO_NOMBRE, ',') FROM (SELECT * FROM CONTACTOCLI WHERE "
                   "CLIENTE_ = 20 ORDER BY NUMEROCONT_)"),
              "2=Ana,9=Carmen,10=Eva");
    EXPECT_EQ(nueva.NUMEROCONT_, 10);  // the new contact holds the number it was stored under
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CONTACTOCLI WHERE CLIENTE_ = 21"), 1);

    // Saved again, nothing moves; a second load reads the same numbers.
    EXPECT_EQ(c.GuardarContactos(*s_), 0);
    // The list still holds three contacts here. The load replaces them, giving 3 and not 6, and
    // puts them in number order instead of the order they were saved in.
    c.ConsultarContactos(*q_);
    ASSERT_EQ(c.Contactos.size(), 3u);
    EXPECT_EQ(c.Contactos[0]->NUMEROCONT_, 2);
    EXPECT_EQ(c.Contactos[2]->NUMEROCONT_, 10);
    // Clearing returns how many contacts it dropped and works on memory alone: the next load finds
    // the same three rows.
    EXPECT_EQ(c.ClearContactos(), 3);
    EXPECT_TRUE(c.Contactos.empty());
    EXPECT_EQ(c.ConsultarContactos(*q_), 3);
    // Customer 22 has no rows, and the load must still empty the list left over from customer 20.
    c.SetCodigo(22);
    EXPECT_EQ(c.ConsultarContactos(*q_), 0);
    EXPECT_TRUE(c.Contactos.empty());
}

// New items of a customer without rows are numbered from 1 in list order, so the queries below
// find the three contacts as 1, 2, 3 and the two addresses as 1, 2.
TEST_F(ClienteSatelitesTest, ContactAndAddressNullRulesAndTheirProvinceText) {
    TCliente c;
    c.SetCodigo(30);

    // With province code 0 the free text is what gets stored and the code becomes NULL. Country 0
    // becomes NULL too, and a municipality without a code loses its name as well.
    auto &sinCodigos = *c.Contactos.emplace_back(std::make_unique<TContactoCliente>());
    sinCodigos.CONTACTO_NOMBRE = "Sin códigos";
    sinCodigos.CONTACTO_PROVINCIA = "Girona";  // only as text
    sinCodigos.Pais.SetCodigo(0);
    sinCodigos.Municipio->SetNombre("Sin código");
    // With a province code above 0 the province object's name wins over the free text: \"texto
    // viejo\" is stored as \"Gerona\". The country is left untouched to show that the default, 724
    // España, is written.
    auto &conCodigos = *c.Contactos.emplace_back(std::make_unique<TContactoCliente>());
    conCodigos.CONTACTO_PROVINCIA = "texto viejo";
    conCodigos.Provincia.SetCodigo(17);
    conCodigos.Provincia.SetNombre("Gerona");
    conCodigos.Municipio->SetCodigo(17079);
    conCodigos.Municipio->SetNombre("Girona");
    // A negative code shows that the municipality test is \"above 0\" and not \"other than 0\":
    // with -4 the name is still stored as NULL.
    auto &municipioNegativo = *c.Contactos.emplace_back(std::make_unique<TContactoCliente>());
    municipioNegativo.Municipio->SetCodigo(-4);
    municipioNegativo.Municipio->SetNombre("Ninguno");

    auto &importada = *c.DireccionesEnvio.emplace_back(std::make_unique<TDireccionEnvio>());
    importada.SetDireccion("Rambla 3");
    importada.SetProvincia("Girona");  // as the online-order import does
    // The same pair of rules for addresses: code 17 replaces the old text with \"Gerona\", while
    // country 0 and a municipality with a name but no code end as NULL.
    auto &maestra = *c.DireccionesEnvio.emplace_back(std::make_unique<TDireccionEnvio>());
    maestra.SetProvincia("texto viejo");
    maestra.Provincia.SetCodigo(17);
    maestra.Provincia.SetNombre("Gerona");
    maestra.Pais.SetCodigo(0);
    maestra.Municipio->SetNombre("Sin código");

    c.GuardarContactos(*s_);
    c.GuardarDireccionesEnvio(*s_);

    const std::string contacto = "FROM CONTACTOCLI WHERE CLIENTE_ = 30 AND NUMEROCONT_ = ";
    EXPECT_EQ(Text("SELECT CONTACTO_PROVINCIA " + contacto + "1"), "Girona");
    EXPECT_TRUE(IsNull("SELECT PROVINCIA_ " + contacto + "1"));
    EXPECT_TRUE(IsNull("SELECT PAIS_ " + contacto + "1"));
    EXPECT_TRUE(IsNull("SELECT MUNICIPIO " + contacto + "1"));
    EXPECT_TRUE(IsNull("SELECT MUNICIPIO_ " + contacto + "1"));
    EXPECT_EQ(Text("SELECT CONTACTO_PROVINCIA " + contacto + "2"), "Gerona");
    EXPECT_EQ(Scalar("SELECT PROVINCIA_ " + contacto + "2").toInt(), 17);
    EXPECT_EQ(Scalar("SELECT PAIS_ " + contacto + "2").toInt(), 724);
    EXPECT_EQ(Text("SELECT CONTACTO_PAIS " + contacto + "2"), "España");
    EXPECT_EQ(Scalar("SELECT MUNICIPIO_ " + contacto + "2").toInt(), 17079);
    EXPECT_EQ(Text("SELECT MUNICIPIO " + contacto + "2"), "Girona");
    EXPECT_TRUE(IsNull("SELECT MUNICIPIO " + contacto + "3"));
    EXPECT_EQ(Text("SELECT CONTACTO_NIF " + contacto + "3"), "");  // empty texts stay empty, not NULL

    const std::string direccion = "FROM DIRECCIONENVIO WHERE CLIENTE_ = 30 AND NUMERO = ";
    EXPECT_EQ(Text("SELECT ENVIO_PROVINCIA " + direccion + "1"), "Girona");
    EXPECT_EQ(Text("SELECT ENVIO_DIRECCION " + direccion + "1"), "Rambla 3");
    EXPECT_TRUE(IsNull("SELECT PROVINCIA_ " + direccion + "1"));
    EXPECT_EQ(Scalar("SELECT PAIS_ " + direccion + "1").toInt(), 724);
    EXPECT_EQ(Text("SELECT ENVIO_PROVINCIA " + direccion + "2"), "Gerona");
    EXPECT_TRUE(IsNull("SELECT PAIS_ " + direccion + "2"));
    EXPECT_TRUE(IsNull("SELECT MUNICIPIO " + direccion + "2"));

    // The import's address survives a load and a second save.
    TCliente leido;
    // A fresh customer, so what it holds can come from the rows alone.
    leido.SetCodigo(30);
    EXPECT_EQ(leido.ConsultarDireccionesEnvio(*q_), 2);
    EXPECT_EQ(leido.DireccionesEnvio[0]->ENVIO_Provincia, "Girona");
    // The rows go first while the loaded list stays, so the save has to write the addresses again
    // from memory, under their old numbers.
    leido.EliminarDireccionesEnvio(*s_);
    leido.GuardarDireccionesEnvio(*s_);
    EXPECT_EQ(Text("SELECT ENVIO_PROVINCIA " + direccion + "1"), "Girona");
}

TEST_F(ClienteSatelitesTest, AddressesAreReadInNumberOrderAndKeepTheirNumbers) {
    Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION, ENVIO_PROVINCIA, PROVINCIA_, PAIS_, "
         "MUNICIPIO_, MUNICIPIO, ENVIO_OBRA) VALUES (40, 7, 'Nave', 'Sevilla', 41, 724, 41091, 'Sevilla', 'Obra B')");
    Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (40, 3, 'Tienda')");
    TCliente c;
    c.SetCodigo(40);
    EXPECT_EQ(c.ConsultarDireccionesEnvio(*q_), 2);
    ASSERT_EQ(c.DireccionesEnvio.size(), 2u);
    EXPECT_EQ(c.DireccionesEnvio[0]->ENVIO_Direccion, "Tienda");
    // Bound to the address itself, which stays where it is when the list grows further down.
    const TDireccionEnvio &nave = *c.DireccionesEnvio[1];
    EXPECT_EQ(nave.Provincia.PROVINCIA_, 41);
    EXPECT_EQ(nave.Provincia.PROVINCIA, "Sevilla");
    EXPECT_EQ(nave.Provincia.Pais->PAIS_, 724);
    EXPECT_EQ(nave.Municipio->MUNICIPIO, "Sevilla");
    EXPECT_EQ(nave.ENVIO_Obra, "Obra B");
    // A loaded address has no link back to its customer, unlike a loaded note, whose Cliente is
    // set.
    EXPECT_EQ(nave.Cliente, nullptr);

    EXPECT_EQ(nave.NUMERO, 7);

    // The new address takes 7 + 1 = 8; the gap between 3 and 7 is not filled.
    c.DireccionesEnvio.emplace_back(std::make_unique<TDireccionEnvio>())->SetDireccion("Almacén");
    c.GuardarDireccionesEnvio(*s_);
    EXPECT_EQ(Text("SELECT LIST(NUMERO || '=' || ENVIO_DIRECCION, ',') FROM (SELECT * FROM DIRECCIONENVIO WHERE "
                   "CLIENTE_ = 40 ORDER BY NUMERO)"),
              "3=Tienda,7=Nave,8=Almacén");
    EXPECT_EQ(Scalar("SELECT MUNICIPIO_ FROM DIRECCIONENVIO WHERE CLIENTE_ = 40 AND NUMERO = 7").toInt(), 41091);
}

// The row has the texts but no code columns, as RDB$DATABASE supplies just one row of literals.
// SetDatos must take the columns it finds and leave codes set beforehand as they were, where a
// reset would lose 41, 620 and 5.
TEST_F(ClienteSatelitesTest, AnAddressFromADocumentRowKeepsItsCodes) {
    TDireccionEnvio d;
    d.Provincia.SetCodigo(41);
    d.Pais.SetCodigo(620);
    d.Municipio->SetCodigo(5);
    q_->sql().add("SELECT 'Calle' AS ENVIO_DIRECCION, 'Huelva' AS ENVIO_PROVINCIA, 'Lisboa' AS ENVIO_OBRA FROM "
                  "RDB$DATABASE");
    q_->open();
    d.SetDatos(*q_);
    EXPECT_EQ(d.ENVIO_Direccion, "Calle");
    EXPECT_EQ(d.Provincia.PROVINCIA, "Huelva");
    EXPECT_EQ(d.ENVIO_Obra, "Lisboa");
    EXPECT_EQ(d.Provincia.PROVINCIA_, 41);
    EXPECT_EQ(d.Pais.PAIS_, 620);
    EXPECT_EQ(d.Municipio->MUNICIPIO_, 5);

    TDireccionEnvio copia;
    TCliente c;
    // Assign copies texts and codes but not the owner: the destination keeps the customer it had
    // before the call.
    copia.Cliente = &c;
    copia.Assign(d);
    EXPECT_EQ(copia.Cliente, &c);
    EXPECT_EQ(copia.ENVIO_Provincia, "Huelva");
    EXPECT_EQ(copia.Pais.PAIS_, 620);
}

TEST_F(ClienteSatelitesTest, NotesKeepTheirDateAndTextOnly) {
    TCliente c;
    c.SetCodigo(45);
    // Appends straight to the list of c, which it holds by reference.
    auto nota = [&](db::DateTime fecha, const std::string &texto) {
        auto &n = *c.Seguimientos.emplace_back(std::make_unique<TObservacionSeguimiento>());
        n.FECHA = fecha;
        n.OBSERVACIONES = texto;
    };
    // The time is dropped on the way through the table, so 17:45 comes back as midnight of the
    // same day. The text mixes a dash, the euro sign and Japanese to show that it returns
    // unchanged.
    nota(db::DateTime::fromParts(2024, 3, 5, 17, 45), "Pide presupuesto — señal de 50 €, 日本");
    nota(db::DateTime::fromParts(2024, 4, 1, 9, 0), "Segunda visita");
    EXPECT_EQ(c.GuardarObservaciones(*s_), 0);

    TCliente leido;
    leido.SetCodigo(45);
    EXPECT_EQ(leido.ConsultarObservaciones(*q_), 2);
    ASSERT_EQ(leido.Seguimientos.size(), 2u);
    EXPECT_EQ(leido.Seguimientos[0]->OBSERVACIONES, "Segunda visita");  // newest first
    EXPECT_EQ(leido.Seguimientos[1]->FECHA, db::DateTime::fromParts(2024, 3, 5));
    EXPECT_EQ(leido.Seguimientos[1]->OBSERVACIONES, "Pide presupuesto — señal de 50 €, 日本");
    EXPECT_EQ(leido.Seguimientos[1]->Cliente, &leido);

    // Deleting the rows and emptying the list are two separate calls, one on the table and one in
    // memory.
    EXPECT_EQ(leido.EliminarObservaciones(*s_), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OBSERVACIONES WHERE CLIENTE_ = 45"), 0);
    leido.ClearObservaciones();
    EXPECT_TRUE(leido.Seguimientos.empty());
}

TEST_F(ClienteSatelitesTest, EmptyListsExecuteNothing) {
    Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (46, '2024-01-01', 'Vieja')");
    TCliente c;
    c.SetCodigo(46);
    // Left in s_ without being run, it works as a trap: a save that set its own SQL would change
    // this text, and one that executed s_ as it stands would delete the row counted below.
    s_->sql().add("DELETE FROM OBSERVACIONES");  // what a save that ran a statement would replace
    EXPECT_EQ(c.GuardarObservaciones(*s_), 0);
    EXPECT_EQ(c.GuardarContactos(*s_), 0);
    EXPECT_EQ(c.GuardarDireccionesEnvio(*s_), 0);
    ASSERT_EQ(s_->sql().size(), 1u);
    EXPECT_EQ(s_->sql()[0], "DELETE FROM OBSERVACIONES");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OBSERVACIONES"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CONTACTOCLI") + Count("SELECT COUNT(*) FROM DIRECCIONENVIO"), 0);
}

// Three cases for a column: present with a value, it is copied; present but NULL, it clears the
// field, as the fax \"91\" becomes \"\"; absent from the row, it leaves the field alone, as with
// the e-mail and province 28.
TEST_F(ClienteSatelitesTest, AContactFromAPartialRow) {
    TContactoCliente c;
    c.CONTACTO_EMAIL = "a@b.es";
    c.Provincia.SetCodigo(28);
    q_->sql().add("SELECT 4 AS NUMEROCONT_, 'Eva' AS CONTACTO_NOMBRE, 'Portugal' AS CONTACTO_PAIS, 620 AS PAIS_, "
                  "CAST(NULL AS VARCHAR(20)) AS CONTACTO_FAX FROM RDB$DATABASE");
    q_->open();
    c.CONTACTO_FAX = "91";
    c.SetDatos(*q_);
    EXPECT_EQ(c.NUMEROCONT_, 4);
    EXPECT_EQ(c.CONTACTO_NOMBRE, "Eva");
    EXPECT_EQ(c.CONTACTO_PAIS, "Portugal");
    EXPECT_EQ(c.Pais.PAIS, "Portugal");
    EXPECT_EQ(c.Pais.PAIS_, 620);
    // One PAIS_ column feeds two objects, the contact's country and the country inside its
    // province.
    EXPECT_EQ(c.Provincia.Pais->PAIS_, 620);
    EXPECT_EQ(c.CONTACTO_FAX, "");
    EXPECT_EQ(c.CONTACTO_EMAIL, "a@b.es");
    EXPECT_EQ(c.Provincia.PROVINCIA_, 28);

    // A new contact's province starts with country 724, which is how the last check can tell that
    // 620 was not carried over.
    TContactoCliente copia;
    copia.Assign(c);
    EXPECT_EQ(copia.NUMEROCONT_, 4);
    EXPECT_EQ(copia.Pais.PAIS_, 620);
    EXPECT_EQ(copia.Provincia.PROVINCIA_, 28);
    EXPECT_EQ(copia.Provincia.Pais->PAIS_, 724);  // the province's own country is not copied
}

}  // namespace
