// Portfolio concepts: the two sides of CONCEPTOCARTERA, their numbering,
// reads by code and side, and writes that touch only their own side.
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/ConceptoCartera.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the customer and supplier concepts, two classes that share one table and are told apart
// by a stored letter, C or P. Rows are planted with raw SQL or through the objects, then read back
// the other way, so a mistake in the class cannot hide itself. The same code is often stored on
// both sides to show that reads and writes stay on their own. The tests also pin the Nuevo and
// Cargado flags after each kind of call, and whether the shared query q_ is left open or closed.
class ConceptoCarteraTest : public MasterDbTest<> {
protected:
    // Builds the counter-entry from the description, so "Cobro" is stored with "contra Cobro" and
    // a test can predict it without passing it. The texts are pasted between quotes in the SQL, so
    // they must not contain an apostrophe.
    void InsertRow(int codigo, char tipo, const std::string &descripcion, const std::string &partida) {
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) VALUES (" +
             std::to_string(codigo) + ", '" + std::string(1, tipo) + "', '" + descripcion + "', '" + partida +
             "', 'contra " + descripcion + "')");
    }
};

TEST_F(ConceptoCarteraTest, SidesCarryTheirLetterDefaultSideAndNames) {
    TConceptoCarteraCliente cliente;
    TConceptoCarteraProveedor proveedor;
    struct Caso {
        // A reference, so copying a Caso into the list does not copy the concept, and the checks
        // run through the common base on the real customer or supplier object.
        TConceptoCarteraLado &concepto;
        char tipo, partida;
        std::string nombre, clase;
    };
    for (const Caso &c : {Caso{cliente, 'C', 'H', "Concepto Cartera Cliente", "CCARCL"},
                          Caso{proveedor, 'P', 'D', "Concepto Cartera Proveedor", "CCARPR"}}) {
        EXPECT_EQ(c.concepto.GetTipo(), c.tipo);
        EXPECT_EQ(c.concepto.PARTIDA, c.partida);
        EXPECT_EQ(c.concepto.NombreObjeto, c.nombre);
        EXPECT_EQ(c.concepto.TipoObjeto, c.clase);
        EXPECT_EQ(c.concepto.NombreTabla, "CONCEPTOCARTERA");
        EXPECT_EQ(c.concepto.CamposClave, "CONCEPTO_");
        // Dirties the fields before Init, so that the checks below prove a reset and not just the
        // values the constructor left.
        c.concepto.SetConcepto(7);
        c.concepto.SetDescripcion("x");
        c.concepto.CONTRAPARTIDA = "y";
        // Init has to bring back the side's own default, H or D, over this NUL; clearing PARTIDA
        // like the other fields would fail the check.
        c.concepto.SetPartida('\0');
        c.concepto.Init();
        EXPECT_EQ(c.concepto.CONCEPTO_, 0);
        EXPECT_EQ(c.concepto.DESCRIPCION, "");
        EXPECT_EQ(c.concepto.CONTRAPARTIDA, "");
        EXPECT_EQ(c.concepto.PARTIDA, c.partida);
        EXPECT_TRUE(c.concepto.Nuevo);
        EXPECT_FALSE(c.concepto.Cargado);
    }
}

// A row without one of the concept's columns loads the others and leaves the
// missing one's field as it was.
TEST_F(ConceptoCarteraTest, LoadsFromARowWithoutSomeOfItsColumns) {
    // Stored with D although a customer defaults to H, so a PARTIDA read from the row can be told
    // from one left untouched.
    InsertRow(5, 'C', "Cobro", "D");
    const std::vector<std::string> columnas = {"CONCEPTO_", "DESCRIPCION", "PARTIDA", "CONTRAPARTIDA"};
    // Lists the fields in the same order as columnas, so one index names both a column and its
    // field.
    auto estado = [](const TConceptoCartera &c) {
        return std::vector<std::string>{std::to_string(c.CONCEPTO_), c.DESCRIPCION, std::string(1, c.PARTIDA),
                                        c.CONTRAPARTIDA};
    };
    const std::vector<std::string> leido = {"5", "Cobro", "D", "contra Cobro"};
    // Leaves out one column per pass. With falta = 1 the row has no DESCRIPCION, and the expected
    // state is 5, "antes", D, "contra Cobro".
    for (std::size_t falta = 0; falta < columnas.size(); ++falta) {
        q_->sql().clear();
        q_->sql().add("SELECT " + testsupport::ColumnasSin(columnas, falta) +
                      " FROM CONCEPTOCARTERA WHERE CONCEPTO_ = 5");
        q_->open();
        TConceptoCarteraCliente c;
        c.SetConcepto(9);
        c.SetDescripcion("antes");
        c.CONTRAPARTIDA = "contra antes";
        const std::vector<std::string> antes = estado(c);
        ASSERT_NO_THROW(c.SetDatos(*q_)) << columnas[falta];
        q_->close();
        std::vector<std::string> esperado = leido;
        esperado[falta] = antes[falta];
        EXPECT_EQ(estado(c), esperado) << "without " << columnas[falta];
        // A partial row still counts as loaded: the flags do not depend on which column was
        // missing.
        EXPECT_TRUE(c.Cargado && !c.Nuevo && !c.Modificado);
    }
}

TEST_F(ConceptoCarteraTest, FirstFreeCodeCountsOnlyItsOwnSide) {
    struct Caso {
        std::vector<int> clientes, proveedores;
        int libreCliente, libreProveedor;
    };
    // Each case gives customer codes, supplier codes, then the free code expected for each side.
    // Customers 1 and 3 leave the gap 2, while customers 2 and 3 with supplier 1 give 1 and 2,
    // because the supplier's 1 does not block the customer's.
    const std::vector<Caso> casos = {
        {{}, {}, 1, 1},
        {{1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 11},
        {{1, 3}, {}, 2, 1},
        {{2, 3}, {1}, 1, 2},
        {{1, 2, 4, 5}, {3}, 3, 1},
    };
    for (const Caso &caso : casos) {
        Exec("DELETE FROM CONCEPTOCARTERA");
        for (int c : caso.clientes) InsertRow(c, 'C', "c", "H");
        for (int c : caso.proveedores) InsertRow(c, 'P', "p", "D");
        TConceptoCarteraCliente cliente;
        TConceptoCarteraProveedor proveedor;
        EXPECT_EQ(cliente.GetPrimerCodigoLibre(*q_).toInt(), caso.libreCliente);
        EXPECT_TRUE(q_->active()) << "the query is left open";
        // Reuses the query that the customer's call left open, so the method must also work when
        // handed an active query.
        EXPECT_EQ(proveedor.GetPrimerCodigoLibre(*q_).toInt(), caso.libreProveedor);
    }
}

TEST_F(ConceptoCarteraTest, FirstFreeCodeStopsAt9999) {
    // Fills codes 1 to 9998 inside the server with one statement, sparing 9998 separate inserts.
    Exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 9998) DO BEGIN "
         "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_) VALUES (:I, 'C'); I = I + 1; END END");
    TConceptoCarteraCliente cliente;
    EXPECT_EQ(cliente.GetPrimerCodigoLibre(*q_).toInt(), 9999);
    InsertRow(9999, 'C', "c", "H");
    // With 10000 taken as well, the next unused number would be 10001; the result must be null and
    // not a code past the limit.
    InsertRow(10000, 'C', "c", "H");
    EXPECT_TRUE(cliente.GetPrimerCodigoLibre(*q_).isNull()) << "every code up to 9999 is taken: none is free";
    TConceptoCarteraProveedor proveedor;
    EXPECT_EQ(proveedor.GetPrimerCodigoLibre(*q_).toInt(), 1);
}

// Both sides insert code 5, which works because the letter is part of what identifies a row.
// PARTIDA is not set by hand, so the stored H and D come from the defaults that Init puts in
// place.
TEST_F(ConceptoCarteraTest, InsertStoresTheSideLetterAndTheDefaultSide) {
    TConceptoCarteraCliente cliente;
    cliente.Init();
    cliente.SetConcepto(5);
    cliente.SetDescripcion("Cobro");
    cliente.CONTRAPARTIDA = "43000000";
    EXPECT_EQ(cliente.Insertar(*s_), 1);
    EXPECT_FALSE(cliente.Nuevo);
    // Inserting ends the new state but does not count as a load; Cargado becomes true after a
    // read, as shown further down.
    EXPECT_FALSE(cliente.Cargado);
    TConceptoCarteraProveedor proveedor;
    proveedor.Init();
    proveedor.SetConcepto(5);
    proveedor.SetDescripcion("Pago");
    EXPECT_EQ(proveedor.Insertar(*s_), 1);

    EXPECT_EQ(Scalar("SELECT PARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='C'").toString(), "H");
    EXPECT_EQ(Scalar("SELECT PARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='P'").toString(), "D");
    EXPECT_EQ(Scalar("SELECT CONTRAPARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='C'").toString(),
              "43000000");

    // Gets just the code; the side letter used in the search comes from the class.
    TConceptoCarteraCliente leido;
    leido.SetConcepto(5);
    EXPECT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.DESCRIPCION, "Cobro");
    EXPECT_EQ(leido.CONTRAPARTIDA, "43000000");
    EXPECT_EQ(leido.PARTIDA, 'H');
    EXPECT_TRUE(leido.Cargado);
    EXPECT_FALSE(leido.Nuevo);
    // Consultar closes the query when done, unlike GetPrimerCodigoLibre, which leaves it open.
    EXPECT_FALSE(q_->active());
}

TEST_F(ConceptoCarteraTest, ReadingACodeOnlyTheOtherSideHasLeavesTheObjectAsItWas) {
    InsertRow(5, 'P', "Proveedor cinco", "D");
    TConceptoCarteraCliente cliente;
    cliente.Init();
    cliente.SetConcepto(5);
    cliente.SetDescripcion("nuevo");
    // Returns 0 because the stored code 5 is a supplier's. The typed description and the Nuevo
    // flag survive, so the caller can go on to insert.
    EXPECT_EQ(cliente.Consultar(*q_), 0);
    EXPECT_EQ(cliente.DESCRIPCION, "nuevo");
    EXPECT_EQ(cliente.CONTRAPARTIDA, "");
    EXPECT_EQ(cliente.PARTIDA, 'H');
    EXPECT_TRUE(cliente.Nuevo) << "still to be inserted, not a stored row";
    EXPECT_FALSE(cliente.Cargado);

    // Saving it now inserts the customer concept beside the supplier one.
    EXPECT_EQ(cliente.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONCEPTOCARTERA WHERE CONCEPTO_=5").toInt(), 2);

    // Existe asks by code alone.
    Exec("DELETE FROM CONCEPTOCARTERA WHERE TIPO_='C'");
    TConceptoCarteraCliente otro;
    otro.SetConcepto(5);
    // True although the customer row has just been deleted: the supplier's row with code 5 is
    // enough. A true answer therefore does not mean that Consultar will find something on this
    // side.
    EXPECT_TRUE(otro.Existe(*q_));
    TConceptoCarteraProveedor proveedor;
    proveedor.SetConcepto(5);
    EXPECT_TRUE(proveedor.Existe(*q_));
    proveedor.SetConcepto(6);
    EXPECT_FALSE(proveedor.Existe(*q_));
}

TEST_F(ConceptoCarteraTest, UpdateAndDeleteTouchOnlyTheirSide) {
    InsertRow(5, 'C', "Cliente", "H");
    InsertRow(5, 'P', "Proveedor", "D");
    TConceptoCarteraCliente cliente;
    cliente.SetConcepto(5);
    ASSERT_EQ(cliente.Consultar(*q_), 1);
    cliente.SetDescripcion("Cliente cambiado");
    cliente.SetPartida('D');
    cliente.CONTRAPARTIDA = "nueva";
    EXPECT_EQ(cliente.Actualizar(*s_), 1);
    EXPECT_TRUE(cliente.Cargado);
    // Joins the three columns to check them in one read. A null in one of them would make the
    // whole result null and fail the comparison.
    EXPECT_EQ(Scalar("SELECT DESCRIPCION || PARTIDA || CONTRAPARTIDA FROM CONCEPTOCARTERA "
                     "WHERE CONCEPTO_=5 AND TIPO_='C'")
                  .toString(),
              "Cliente cambiadoDnueva");
    EXPECT_EQ(Scalar("SELECT DESCRIPCION || PARTIDA FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='P'")
                  .toString(),
              "ProveedorD");

    EXPECT_EQ(cliente.Eliminar(*s_), 1);
    // Deleting drops the loaded state, whereas the update above kept it.
    EXPECT_FALSE(cliente.Cargado);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='C'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONCEPTOCARTERA WHERE CONCEPTO_=5 AND TIPO_='P'").toInt(), 1);
}

TEST_F(ConceptoCarteraTest, AnEmptySideReadsAsNul) {
    // Code 3 stores an empty string and code 4 leaves the column out of its insert; both must read
    // as NUL.
    InsertRow(3, 'C', "Sin partida", "");
    Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_) VALUES (4, 'C')");
    for (int codigo : {3, 4}) {
        TConceptoCarteraCliente cliente;
        cliente.SetConcepto(codigo);
        ASSERT_EQ(cliente.Consultar(*q_), 1);
        EXPECT_EQ(cliente.PARTIDA, '\0') << codigo;
    }
    // Written back, a NUL side is stored empty, not as a NUL byte.
    TConceptoCarteraCliente cliente;
    cliente.SetConcepto(3);
    cliente.Consultar(*q_);
    cliente.Actualizar(*s_);
    // A length of 0 proves the empty string, since a stored NUL byte would count as one character.
    EXPECT_EQ(Scalar("SELECT CHAR_LENGTH(PARTIDA) FROM CONCEPTOCARTERA WHERE CONCEPTO_=3").toInt(), 0);
}

}  // namespace
