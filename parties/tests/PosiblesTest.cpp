// Prospective customers and suppliers against the engine: round trips, the
// differences between the twins, the free-code walk, the names a read and save
// keeps, and the conversion into a customer or a supplier.
#include "parties/Cliente.h"
#include "parties/PosibleCliente.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

using db::DateTime;

// The helpers read columns with plain SQL, so expectations see what was stored and not what an
// object remembers. Both Rellenar overloads use the default keys of those helpers, 5 and PP1.
class PosiblesTest : public MasterDbTest<> {
protected:
    // The column name is pasted into the statement, so any column can be asked for. A NULL comes
    // back as a null value, which the tests tell apart from an empty text.
    db::Value Cliente(const std::string &columna, int codigo = 5) {
        return Scalar("SELECT " + columna + " FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_ = " + std::to_string(codigo));
    }
    // The code goes between quotes because this key is text; a code with an apostrophe would break
    // the statement.
    db::Value Proveedor(const std::string &columna, const std::string &codigo = "PP1") {
        return Scalar("SELECT " + columna + " FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_ = '" + codigo + "'");
    }
    // Init has to come first: it stamps the registration date with the current time, which would
    // overwrite a date set before it.
    static void Rellenar(TPosibleCliente &p) {
        p.Init();
        p.SetCodigo(5);
        p.NOMBRE = "Bodega Luna";
        p.NIF = "B55555555";
        p.DIRECCION = "Plaza 1";
        p.POBLACION = "Haro";
        p.CPOSTAL = "26200";
        p.EMAIL = "luna@bodega.es";
        p.NOMCOMERCIAL = "Luna";
        p.TLFFIJO = "941000000";
        p.TLFMOVIL = "610000000";
        p.FAX = "941000001";
        p.OBSERVACIONES = "Visitar en marzo";
        p.TIPODOCUMENTO = "NIF";
        // The province is given through the Provincia object, code and name; the PROVINCIA text of
        // the record itself is left alone. No country is set, so the one stored later is the
        // default.
        p.Provincia.SetCodigo(26);
        p.Provincia.SetNombre("La Rioja");
        p.Vendedor->SetVendedor("V3");
        // The 10:00 is there to be lost: the round trip expects the column to hold 2024-02-03 with
        // no time.
        p.SetFechaAlta(DateTime::fromParts(2024, 2, 3, 10, 0));
    }
    // Unlike its twin, this one fills the PROVINCIA and PAIS texts of the record directly and sets
    // no registration date.
    static void Rellenar(TPosibleProveedor &p) {
        p.Init();
        p.SetCodigo("PP1");
        p.NOMBRE = "Corchos Norte";
        p.NIF = "B66666666";
        p.DIRECCION = "Polígono 4";
        p.POBLACION = "Avilés";
        p.CPOSTAL = "33400";
        p.PROVINCIA = "Asturias";
        p.PAIS = "España";
        p.EMAIL = "c@norte.es";
        p.TLFFIJO = "985100000";
        p.TLFMOVIL = "620000000";
        p.FAX = "985100001";
        p.OBSERVACIONES = "Muestras";
        // Only the code is set here, so the stored name "Asturias" can be told to come from the
        // text above.
        p.Provincia.SetCodigo(33);
        p.Vendedor->SetVendedor("V4");
    }
};

TEST_F(PosiblesTest, ProspectiveCustomerRoundTrip) {
    TPosibleCliente p;
    Rellenar(p);
    // Raised beforehand so that the check after the insert proves the flag is cleared, not merely
    // never set.
    p.SetModificado(true);
    ASSERT_EQ(p.Insertar(*s_), 1);
    // An insert leaves Cargado false as well: the object counts as loaded after a read, not after
    // being stored.
    EXPECT_FALSE(p.Nuevo || p.Modificado || p.Cargado);
    EXPECT_TRUE(s_->sql().text().empty());  // the insert clears its text
    EXPECT_EQ(Cliente("FECHAALTA").toDateTime(), DateTime::fromParts(2024, 2, 3));  // the day, not the time
    EXPECT_EQ(Cliente("PROVINCIA").toString(), "La Rioja");
    // Rellenar names no country, so this and the 724 below are the default that a new record
    // carries.
    EXPECT_EQ(Cliente("PAIS").toString(), "España");
    EXPECT_EQ(Cliente("PAIS_").toInt(), 724);
    EXPECT_TRUE(Cliente("CLIENTE_").isNull());  // not converted yet

    TPosibleCliente leido;
    leido.SetCodigo(5);
    EXPECT_TRUE(leido.Existe(*q_));
    ASSERT_EQ(leido.Consultar(*q_), 1);
    // Consultar closes the query it was lent, which lets the same q_ serve the next call.
    EXPECT_FALSE(q_->active());
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);
    // Pointers to members let one expectation compare all the texts that Rellenar sets. PROVINCIA
    // is checked apart, against a literal, because p never had that text assigned. A new text
    // column belongs in this list and in Rellenar.
    for (auto campo : {&TPosibleCliente::NOMBRE, &TPosibleCliente::NIF, &TPosibleCliente::DIRECCION,
                       &TPosibleCliente::POBLACION, &TPosibleCliente::CPOSTAL, &TPosibleCliente::EMAIL,
                       &TPosibleCliente::NOMCOMERCIAL, &TPosibleCliente::TLFFIJO, &TPosibleCliente::TLFMOVIL,
                       &TPosibleCliente::FAX, &TPosibleCliente::OBSERVACIONES, &TPosibleCliente::TIPODOCUMENTO})
        EXPECT_EQ(leido.*campo, p.*campo);
    EXPECT_EQ(leido.PROVINCIA, "La Rioja");
    EXPECT_EQ(leido.Provincia.PROVINCIA_, 26);
    EXPECT_EQ(leido.Provincia.Pais->PAIS_, 724);
    EXPECT_EQ(leido.Vendedor->VENDEDOR_, "V3");
    EXPECT_EQ(leido.FECHAALTA, DateTime::fromParts(2024, 2, 3));
    // The NULL link of a prospect not yet converted reads back as code 0.
    EXPECT_EQ(leido.Cliente->CLIENTE_, 0);
    EXPECT_EQ(leido.GetDescripcion(), "Bodega Luna");

    leido.NOMBRE = "Bodega Luna SL";
    ASSERT_EQ(leido.Actualizar(*s_), 1);
    // Contrary to an insert, an update keeps the object marked as loaded.
    EXPECT_TRUE(leido.Cargado);
    EXPECT_EQ(Cliente("NOMBRE").toString(), "Bodega Luna SL");
    EXPECT_EQ(Cliente("PROVINCIA").toString(), "La Rioja");  // the stored names survive a read and save
    // The result is the number of rows deleted, 1 here and 0 for a missing code.
    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_FALSE(leido.Existe(*q_));
}

TEST_F(PosiblesTest, ProspectiveSupplierRoundTrip) {
    TPosibleProveedor p;
    Rellenar(p);
    // A date well in the past, set so that the insert can be seen to ignore it.
    p.SetFechaAlta(DateTime::fromParts(2020, 1, 1));
    ASSERT_EQ(p.Insertar(*s_), 1);
    EXPECT_EQ(Proveedor("FECHAALTA").toDateTime(), DateTime::today());  // always today
    EXPECT_EQ(Proveedor("PROVINCIA").toString(), "Asturias");           // its own texts
    EXPECT_TRUE(Proveedor("PROVEEDOR_").isNull());

    TPosibleProveedor leido;
    leido.SetCodigo("PP1");
    EXPECT_TRUE(leido.Existe(*q_));
    ASSERT_EQ(leido.Consultar(*q_), 1);
    // PROVINCIA and PAIS are in this list, unlike in the customer's, because Rellenar assigns both
    // texts on p.
    for (auto campo : {&TPosibleProveedor::NOMBRE, &TPosibleProveedor::NIF, &TPosibleProveedor::DIRECCION,
                       &TPosibleProveedor::POBLACION, &TPosibleProveedor::CPOSTAL, &TPosibleProveedor::PROVINCIA,
                       &TPosibleProveedor::PAIS, &TPosibleProveedor::EMAIL, &TPosibleProveedor::TLFFIJO,
                       &TPosibleProveedor::TLFMOVIL, &TPosibleProveedor::FAX, &TPosibleProveedor::OBSERVACIONES})
        EXPECT_EQ(leido.*campo, p.*campo);
    EXPECT_EQ(leido.Provincia.PROVINCIA_, 33);
    EXPECT_EQ(leido.Vendedor->VENDEDOR_, "V4");
    // The key is text, so a NULL link reads back as an empty string where the customer twin gives
    // 0.
    EXPECT_EQ(leido.Proveedor->PROVEEDOR_, "");
    leido.TLFFIJO = "985100009";
    ASSERT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_EQ(Proveedor("TLFFIJO").toString(), "985100009");
    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_FALSE(leido.Existe(*q_));
}

// Registration dates, sellers, links and texts of the two twins.
TEST_F(PosiblesTest, TheTwinsDifferences) {
    TPosibleCliente nuevoC;
    TPosibleProveedor nuevoP;
    // Construction alone leaves the date at its default value in both twins; the customer's is
    // filled later, by Init or by the insert.
    EXPECT_EQ(nuevoC.FECHAALTA, DateTime());
    EXPECT_EQ(nuevoP.FECHAALTA, DateTime());
    EXPECT_TRUE(nuevoC.Nuevo);
    // The customer twin has a numeric key, the supplier twin a text one with a code length of 8.
    EXPECT_TRUE(nuevoC.ClaveNumerica);
    EXPECT_FALSE(nuevoP.ClaveNumerica);
    EXPECT_EQ(nuevoP.LongitudCodigo, 8);

    // Inserted straight after construction, the customer twin stamps now.
    DateTime antes = DateTime::now();
    nuevoC.SetCodigo(6);
    ASSERT_EQ(nuevoC.Insertar(*s_), 1);
    // The object keeps the full moment while the column receives the day alone, hence a comparison
    // with the time before the insert here and with today below.
    EXPECT_GE(nuevoC.FECHAALTA, antes);
    EXPECT_EQ(Cliente("FECHAALTA", 6).toDateTime(), DateTime::today());
    // Texts are empty strings, never NULL; codes of nothing are NULL.
    EXPECT_EQ(Cliente("NOMBRE", 6).toString(), "");
    EXPECT_FALSE(Cliente("NOMBRE", 6).isNull());
    EXPECT_FALSE(Cliente("OBSERVACIONES", 6).isNull());
    EXPECT_TRUE(Cliente("PROVINCIA_", 6).isNull());
    EXPECT_TRUE(Cliente("VENDEDOR_CLI", 6).isNull());

    // After Init the date is already now and is sent as it is.
    TPosibleCliente iniciado;
    iniciado.Init();
    EXPECT_GE(iniciado.FECHAALTA, antes);
    EXPECT_TRUE(iniciado.Nuevo);

    // One seller code and what both twins must store for it.
    struct Vendedor {
        const char *codigo;
        const char *guardado;  // "NULL" for none
    };
    // "0" and "" both mean no seller and are stored as NULL. "V0" shows that the rule looks at the
    // whole code: a zero inside a longer one is kept.
    for (const Vendedor &v : {Vendedor{"0", "NULL"}, Vendedor{"", "NULL"}, Vendedor{"V0", "V0"}}) {
        SCOPED_TRACE(v.codigo);
        // Rellenar reuses the keys 5 and PP1, so each round needs both tables empty before it
        // inserts again.
        Exec("DELETE FROM POSIBLECLIENTE");
        Exec("DELETE FROM POSIBLEPROVEEDOR");
        TPosibleCliente c;
        Rellenar(c);
        c.Vendedor->SetVendedor(v.codigo);
        ASSERT_EQ(c.Insertar(*s_), 1);
        TPosibleProveedor p;
        Rellenar(p);
        p.Vendedor->SetVendedor(v.codigo);
        ASSERT_EQ(p.Insertar(*s_), 1);
        // A NULL is turned into the word used in the table above, so one comparison covers both
        // outcomes.
        db::Value vc = Cliente("VENDEDOR_CLI"), vp = Proveedor("VENDEDOR_PRO");
        EXPECT_EQ(vc.isNull() ? "NULL" : vc.toString(), v.guardado);
        EXPECT_EQ(vp.isNull() ? "NULL" : vp.toString(), v.guardado);
    }
}

// A row without TIPODOCUMENTO, a NULL OBSERVACIONES, and a row that fails to
// load: silent for the customer twin, raised by the supplier twin.
TEST_F(PosiblesTest, PartialAndFailingLoads) {
    // The row does hold a TIPODOCUMENTO, 'DNI', but the query below leaves that column out; what
    // is tested is a result set without it, not an empty value.
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, OBSERVACIONES, TIPODOCUMENTO, CLIENTE_) "
         "VALUES (7, 'Siete', NULL, 'DNI', 70)");
    TPosibleCliente c;
    // Two values set beforehand with opposite fates: this one must survive because its column is
    // absent, the next must be emptied because its column is present and NULL.
    c.TIPODOCUMENTO = "se queda";
    c.OBSERVACIONES = "se vacía";
    q_->sql().add("SELECT POSIBLECLIENTE_, NIF, NOMBRE, DIRECCION, POBLACION, CPOSTAL, PROVINCIA, PAIS, PROVINCIA_, "
                  "PAIS_, EMAIL, NOMCOMERCIAL, TLFFIJO, TLFMOVIL, FAX, OBSERVACIONES, VENDEDOR_CLI, FECHAALTA, CLIENTE_ "
                  "FROM POSIBLECLIENTE");
    q_->open();
    // SetDatos loads from the row the query stands on; opening and closing the query stay with the
    // caller.
    c.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(c.NOMBRE, "Siete");
    EXPECT_EQ(c.TIPODOCUMENTO, "se queda");
    EXPECT_EQ(c.OBSERVACIONES, "");
    EXPECT_EQ(c.Cliente->CLIENTE_, 70);
    EXPECT_TRUE(c.Cargado);

    // Without CLIENTE_ the load stops at the last column, silently; the flags stay.
    TPosibleCliente roto;
    // Code 1 differs from the stored 7, so the check below proves that the key was loaded before
    // the failure.
    roto.SetCodigo(1);
    // The text added for the previous query is still there, and add would append to it.
    q_->sql().clear();
    q_->sql().add("SELECT POSIBLECLIENTE_, NIF, NOMBRE, DIRECCION, POBLACION, CPOSTAL, PROVINCIA, PAIS, PROVINCIA_, "
                  "PAIS_, EMAIL, NOMCOMERCIAL, TLFFIJO, TLFMOVIL, FAX, OBSERVACIONES, VENDEDOR_CLI, FECHAALTA "
                  "FROM POSIBLECLIENTE");
    q_->open();
    roto.SetDatos(*q_);
    q_->close();
    // What was read before the missing column stays in the object; nothing is rolled back. Nuevo
    // and Cargado are what tells such a half-loaded object from a complete one.
    EXPECT_EQ(roto.POSIBLECLIENTE_, 7);
    EXPECT_EQ(roto.NOMBRE, "Siete");
    EXPECT_TRUE(roto.Nuevo);
    EXPECT_FALSE(roto.Cargado);

    Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PP7', 'Siete')");
    TPosibleProveedor p;
    q_->sql().clear();
    q_->sql().add("SELECT POSIBLEPROVEEDOR_, NOMBRE FROM POSIBLEPROVEEDOR");
    q_->open();
    // The two selected columns load and the first missing one throws. The expectation catches the
    // exception, so the query still gets closed on the next line.
    EXPECT_THROW(p.SetDatos(*q_), std::exception);
    q_->close();
    EXPECT_EQ(p.POSIBLEPROVEEDOR_, "PP7");
    EXPECT_EQ(p.NOMBRE, "Siete");
    EXPECT_FALSE(p.Cargado);
}

// With no row behind the code, the calls report 0 or false instead of throwing, and a read leaves
// the object's values as they were.
TEST_F(PosiblesTest, MissingCodes) {
    TPosibleCliente c;
    c.SetCodigo(99);
    c.NOMBRE = "Sin fila";
    // The link is set beforehand to show that an unsuccessful read does not reset it to 0.
    c.Cliente->SetCodigo(3);
    EXPECT_FALSE(c.Existe(*q_));
    EXPECT_EQ(c.Consultar(*q_), 0);
    EXPECT_EQ(c.NOMBRE, "Sin fila");
    EXPECT_EQ(c.Cliente->CLIENTE_, 3);
    // With Nuevo still true from construction, all three flags are now up; deleting must lower
    // them even though it removes no row.
    c.SetCargado(true);
    c.SetModificado(true);
    EXPECT_EQ(c.Eliminar(*s_), 0);
    EXPECT_FALSE(c.Nuevo || c.Modificado || c.Cargado);

    TPosibleProveedor p;
    p.SetCodigo("NOHAY");
    p.Proveedor->SetCodigo("P1");
    EXPECT_FALSE(p.Existe(*q_));
    EXPECT_EQ(p.Consultar(*q_), 0);
    EXPECT_EQ(p.Proveedor->PROVEEDOR_, "P1");
    // Updating a code that has no row changes nothing and does not fall back to an insert.
    EXPECT_EQ(p.Actualizar(*s_), 0);
    p.SetModificado(true);
    EXPECT_EQ(p.Eliminar(*s_), 0);
    EXPECT_FALSE(p.Nuevo || p.Modificado || p.Cargado);
}

TEST_F(PosiblesTest, FreeCodeWalk) {
    // Codes desde..hasta, inserted in one block.
    auto rango = [](int desde, int hasta) {
        // rango(1, 3) starts with i = 1, inserts 1, 2 and 3, and ends when i reaches 4, so both
        // ends are included. Running the loop in the engine makes the case of 10000 rows a single
        // statement.
        return "EXECUTE BLOCK AS DECLARE i INTEGER = " + std::to_string(desde) + "; BEGIN WHILE (i <= " +
               std::to_string(hasta) + ") DO BEGIN INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_) VALUES (:i); i = i + 1; "
               "END END";
    };
    // The stored codes, and the answer ("none" when no code is free).
    const std::vector<std::pair<std::vector<std::string>, std::string>> casos = {
        {{}, "1"},
        {{rango(1, 3)}, "4"},
        {{rango(1, 1), rango(3, 3), rango(5, 5)}, "2"},
        {{rango(2, 3)}, "1"},
        {{rango(1, 9998)}, "9999"},
        {{rango(1, 9998), rango(10000, 10000)}, "9999"},
        {{rango(1, 9999)}, "none"},
        {{rango(1, 10000)}, "none"},
    };
    // The answer is the lowest unused code, not the highest plus one: with 1, 3 and 5 stored it is
    // 2, and with 2 and 3 it is 1. The walk ends at 9999: with 1 to 9999 taken there is no answer,
    // although 10000 is unused, and a stored 10000 does not hide a free 9999.
    for (const auto &[filas, esperado] : casos) {
        SCOPED_TRACE(esperado);
        // The cases share one table, so codes left by the previous case would change the answer.
        Exec("DELETE FROM POSIBLECLIENTE");
        for (const std::string &sql : filas) Exec(sql);
        TPosibleCliente c;
        // No free code comes back as a null value, not as 0 or an exception, so callers have to
        // test for it.
        db::Value v = c.GetPrimerCodigoLibre(*q_);
        EXPECT_EQ(v.isNull() ? "none" : v.toString(), esperado);
    }
}

// The names the masters hold are written: a read takes the row's, so a read
// and save keeps them; a row without a country keeps its own name too.
TEST_F(PosiblesTest, AReadAndSaveKeepsTheStoredNames) {
    // Neither name is the default one, so a save that wrote defaults would show. The second row
    // has names without codes, which leaves no code to derive them from.
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, PROVINCIA, PAIS, PROVINCIA_, PAIS_, OBSERVACIONES) "
         "VALUES (5, 'Con país', 'Algarve', 'Portugal', 8, 620, '')");
    Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, PROVINCIA, PAIS, OBSERVACIONES) "
         "VALUES (6, 'Sin país', 'Treviño', 'Atlántida', '')");
    // No member is touched between the read and the save; whatever differs afterwards was changed
    // by those two calls.
    for (int codigo : {5, 6}) {
        TPosibleCliente c;
        c.SetCodigo(codigo);
        ASSERT_EQ(c.Consultar(*q_), 1);
        ASSERT_EQ(c.Actualizar(*s_), 1);
    }
    EXPECT_EQ(Cliente("PROVINCIA", 5).toString(), "Algarve");
    EXPECT_EQ(Cliente("PAIS", 5).toString(), "Portugal");
    EXPECT_EQ(Cliente("PAIS_", 5).toInt(), 620);
    EXPECT_EQ(Cliente("PROVINCIA", 6).toString(), "Treviño");
    EXPECT_EQ(Cliente("PAIS", 6).toString(), "Atlántida");
    // The default country, 724, must not slip into a row that had none: the read has to clear it
    // and the save has to write NULL.
    EXPECT_TRUE(Cliente("PAIS_", 6).isNull());
}

TEST_F(PosiblesTest, ConversionIntoACustomer) {
    TPosibleCliente p;
    Rellenar(p);
    // The prospect is stored first because its own row is updated with the link at the end.
    ASSERT_EQ(p.Insertar(*s_), 1);

    TCliente c;
    c.Init();
    // Code, account and date are set before the assignment to see what it respects: the first two
    // stay, the date is replaced.
    c.SetCodigo(900);
    c.SetCtaContable("430000900");
    c.SetFechaAlta(DateTime::fromParts(2000, 1, 1));
    c.AssignPosibleCliente(p);
    EXPECT_EQ(c.CLIENTE_, 900);
    EXPECT_EQ(c.CTACONTABLE, "430000900");  // nothing else changes
    EXPECT_EQ(c.NOMBRE, "Bodega Luna");
    EXPECT_EQ(c.NOMCOMERCIAL, "Luna");
    EXPECT_EQ(c.OBSERVACIONES, "Visitar en marzo");
    EXPECT_EQ(c.TIPODOCUMENTO, "NIF");
    EXPECT_EQ(c.Vendedor->VENDEDOR_, "V3");
    EXPECT_EQ(c.Provincia.PROVINCIA_, 26);
    EXPECT_EQ(c.Provincia.PROVINCIA, "La Rioja");
    // The conversion day takes the place of both 2000-01-01 and the prospect's own 2024-02-03.
    EXPECT_EQ(c.FECHAALTA, DateTime::today());
    ASSERT_EQ(c.Insertar(*s_), 1);

    // The assignment does not record the link; the caller writes it. It is done after the customer
    // is inserted, so the prospect's row points to a customer that already exists.
    p.Cliente->SetCodigo(c.CLIENTE_);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Cliente("CLIENTE_").toInt(), 900);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM CLIENTE WHERE CLIENTE_ = 900").toString(), "Bodega Luna");
    EXPECT_EQ(Scalar("SELECT PROVINCIA FROM CLIENTE WHERE CLIENTE_ = 900").toString(), "La Rioja");
}

TEST_F(PosiblesTest, ConversionIntoASupplier) {
    TPosibleProveedor p;
    Rellenar(p);
    ASSERT_EQ(p.Insertar(*s_), 1);

    TProveedor prov;
    prov.Init();
    prov.SetCtaCon("400000900");
    // The method returns the object it was called on, so calls can be chained.
    EXPECT_EQ(&prov.AssignPosibleProveedor(p), &prov);
    // Here the code is copied too, unlike in the customer's conversion, where 900 stayed.
    EXPECT_EQ(prov.PROVEEDOR_, "PP1");
    EXPECT_EQ(prov.CTACON, "400000900");
    EXPECT_EQ(prov.NOMBRE, "Corchos Norte");
    EXPECT_EQ(prov.PROVINCIA, "Asturias");
    EXPECT_EQ(prov.OBSERVACIONES, "Muestras");
    EXPECT_EQ(prov.Vendedor->VENDEDOR_, "V4");
    EXPECT_EQ(prov.Provincia.PROVINCIA_, 33);
    EXPECT_EQ(prov.FECHAALTA, DateTime::today());
    // The final code has to be set after the assignment, which would replace it with PP1.
    prov.SetCodigo("PR900");
    ASSERT_EQ(prov.Insertar(*s_), 1);

    // The link takes the final code, PR900, while the prospect keeps PP1 as its own key; the
    // update finds its row by that key.
    p.Proveedor->SetCodigo(prov.PROVEEDOR_);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Proveedor("PROVEEDOR_").toString(), "PR900");
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM PROVEEDOR WHERE PROVEEDOR_ = 'PR900'").toString(), "Corchos Norte");
}

}  // namespace
