// Suppliers against the engine: the record, its load from full and partial
// rows, the joined read, both writes with their NULL rules, the delete with
// what hangs from the row, and the balance writes.
#include "db/Error.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/Municipio.h"
#include "parties/Contacto.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/Cartera.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"
#include "treasury/MovimientoCartera.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ProveedorTest = MasterDbTest<>;

// Compares the three state flags in one call, in the order Nuevo, Modificado, Cargado. The tests
// meet three combinations: true/false/false for a supplier not yet stored, false/false/true after
// a load or an update, and false/false/false after an insert or a delete. The checks do not stop
// the test, and a failure is reported at the line in this helper, not at the caller's.
void ExpectFlags(const TProveedor &p, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(p.Nuevo, nuevo);
    EXPECT_EQ(p.Modificado, modificado);
    EXPECT_EQ(p.Cargado, cargado);
}

// Every column of a stored supplier, as the suite's other programs leave it.
const char *const kFilaCompleta =
    "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, PAIS_, "
    "PROVINCIA_, MUNICIPIO_, MUNICIPIO, EMAIL, TIPOIVA, ACTIVO, OBSERVACIONES, CTACON, CEE, TIPOOPER, TLFFIJO, "
    "TLFMOVIL, FAX, DTO, FECHAALTA, WWW, DIAPAGO1, DIAPAGO2, DIAPAGO3, FORMAPAGO_, ENTIDAD, SUCURSAL, CUENTA_, SALDO, "
    "DEBE, HABER, RECFINANCIERO, VENDEDOR_PRO, ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO, OBS_ESTADO, PORRETENCION, "
    "TIPORETENCION, LIMITECOMPRA, PORIMPESPECIAL, CTACONANTICIPOS, ANTICIPOS, PRVVALIDADO, PATH_CARPETA_DOCUMENTACION, "
    "INTST_CONDICIONES_, INTST_NATURALEZA_, INTST_TRANSPORTE_, INTST_PUERTO_, INTST_REG_, INTST_TIPO, CONTROL_RIESGO, "
    "CONTROL_RIESGO_EN, CRITERIOCAJA, ROPO, RETO_TIPOPER, TICKETBAI) VALUES ('P001', 'Harinas del Norte', 'B12345678', "
    "'Calle Mayor 1', 'Burgos', 'Burgos (texto)', '09001', 'Francia (texto)', 250, 75, 9059, 'Burgos', "
    "'pedidos@harinas.es', 3, 'N', 'Entrega lunes', '400000001', 'S', '02', '947000000', '600000000', '947000001', "
    "7.5, '2020-03-15', 'www.harinas.es', 5, 15, 25, 4, 2100, 300, 1234567890123, 10, 20, 10, 1.5, 'V7', 49, 12, "
    "9876543210, 'Baja temporal', 15, 2, 5000, 4, '407000001', 100, 'S', '/docs/p001', 'FOB', 11, 3, 8, 1, 'E', "
    "'S', 'C', 'S', 'ROPO-1', 'R1', 'S')";

// Checks a fresh object first, then dirties its fields so that what Init resets can be told from
// what was never set. The two states differ: CEE, ACTIVO, TIPOIVA and TIPOOPER are blank or zero
// after construction and become 'N', 'S', 1 and "01" after Init.
TEST_F(ProveedorTest, ConstructionAndInit) {
    TProveedor p;
    EXPECT_EQ(p.NombreTabla, "PROVEEDOR");
    EXPECT_EQ(p.CamposClave, "PROVEEDOR_");
    EXPECT_EQ(p.NombreObjeto, "Proveedor");
    EXPECT_EQ(p.TipoObjeto, "PROV");
    EXPECT_EQ(p.LongitudCodigo, 8);
    EXPECT_FALSE(p.ClaveNumerica);
    ExpectFlags(p, true, false, false);
    ASSERT_TRUE(p.Ficheros);
    EXPECT_EQ(p.Ficheros->Tabla, "FICHERO_PROVEEDOR");
    // Left without a value of their own: zero until Init or a load.
    EXPECT_EQ(p.CEE, '\0');
    EXPECT_EQ(p.ACTIVO, '\0');
    EXPECT_EQ(p.TIPOIVA, 0);
    EXPECT_EQ(p.DTO, 0.0);
    EXPECT_EQ(p.Municipio->MUNICIPIO_, 0);
    EXPECT_EQ(p.FECHAALTA, db::DateTime());
    EXPECT_EQ(p.TIPOOPER, "");
    EXPECT_EQ(p.CONTROL_RIESGO, 'N');
    EXPECT_EQ(p.CONTROL_RIESGO_EN, 'F');
    EXPECT_EQ(p.CRITERIOCAJA, 'N');
    EXPECT_EQ(p.TICKETBAI, 'N');
    EXPECT_EQ(p.Pais.PAIS_, 724);
    EXPECT_EQ(p.Pais.PAIS, "España");
    // Compares addresses, not contents: the account must refer to this supplier's own bank object,
    // so that an entity or branch set on BancoCuenta is the one the account works with. The link
    // is checked again after Init and after Assign, since replacing the bank object would leave
    // the account pointing elsewhere.
    EXPECT_EQ(p.CuentaBancaria->GetBanco(), p.BancoCuenta.get());
    EXPECT_EQ(p.CuentaPago->GetBanco(), p.BancoPago.get());
    EXPECT_EQ(p.GetDescripcionAux(), "");

    // Init resets everything but CID, INTST_TIPO and the attachments.
    p.PROVEEDOR_ = "X";
    p.NOMBRE = "Nombre";
    p.CID = "cid-1";
    // A constructed supplier holds 0 here, as the failed load in SetDatosOnPartialRows shows, so a
    // reset to the constructed value would be noticed.
    p.INTST_TIPO = 'I';
    p.OBS_ESTADO = "baja";
    p.DIAPAGO2 = 9;
    p.PRVVALIDADO = true;
    p.CONTROL_RIESGO = 'S';
    p.TICKETBAI = 'S';
    p.Provincia.SetCodigo(8);
    p.Pais.SetCodigo(250);
    p.Municipio->SetCodigo(4);
    p.Vendedor->SetVendedor("V1");
    p.FormaPago->SetCodigo(3);
    p.BancoCuenta->SetEntidad(2100);
    p.CuentaBancaria->SetCuenta(55);
    p.BancoPago->SetSucursal(7);
    p.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    // Moves the object away from the new state, so that the flag check at the end shows Init
    // turning it back into a new supplier.
    p.SetCargado(true);
    // Taken before Init because Init stamps FECHAALTA with the current time. The clock may advance
    // between the two calls, so the check is "not earlier than", not equality.
    db::DateTime antes = db::DateTime::now();
    p.Init();
    EXPECT_EQ(p.PROVEEDOR_, "");
    EXPECT_EQ(p.NOMBRE, "");
    EXPECT_EQ(p.OBS_ESTADO, "");
    EXPECT_EQ(p.CEE, 'N');
    EXPECT_EQ(p.ACTIVO, 'S');
    EXPECT_EQ(p.TIPOIVA, 1);
    EXPECT_EQ(p.TIPOOPER, "01");
    EXPECT_GE(p.FECHAALTA, antes);
    EXPECT_EQ(p.DIAPAGO2, 0);
    EXPECT_FALSE(p.PRVVALIDADO);
    EXPECT_EQ(p.CONTROL_RIESGO, 'N');
    EXPECT_EQ(p.TICKETBAI, 'N');
    EXPECT_EQ(p.Provincia.PROVINCIA_, 0);
    EXPECT_EQ(p.Pais.PAIS_, 724);
    EXPECT_EQ(p.Municipio->MUNICIPIO_, 0);
    EXPECT_EQ(p.Vendedor->VENDEDOR_, "");
    EXPECT_EQ(p.FormaPago->GetCodigo(), 0);
    EXPECT_EQ(p.BancoCuenta->ENTIDAD, 0);
    EXPECT_EQ(p.CuentaBancaria->GetCuenta(), 0);
    EXPECT_EQ(p.BancoPago->SUCURSAL, 0);
    EXPECT_EQ(p.CuentaBancaria->GetBanco(), p.BancoCuenta.get());
    EXPECT_EQ(p.CID, "cid-1");
    EXPECT_EQ(p.INTST_TIPO, 'I');
    EXPECT_EQ(p.Ficheros->GetCount(), 1);
    ExpectFlags(p, true, false, false);
}

TEST_F(ProveedorTest, SetDatosLoadsAWholeRow) {
    Exec(kFilaCompleta);
    // The fixture row has no accounting id column, so a literal under the alias PROVEEDOR_CID
    // supplies it. The load takes CID from that alias.
    q_->sql().add("SELECT P.*, 'cid-9' AS PROVEEDOR_CID FROM PROVEEDOR P");
    q_->open();
    TProveedor p;
    EXPECT_EQ(p.CargarDatos(*q_), 1);
    q_->close();
    ExpectFlags(p, false, false, true);
    EXPECT_EQ(p.PROVEEDOR_, "P001");
    EXPECT_EQ(p.GetKeyValue(), db::Value("P001"));
    EXPECT_EQ(p.GetDescripcion(), "Harinas del Norte");
    EXPECT_EQ(p.CID, "cid-9");
    // PROVINCIA and PAIS are the free texts of the row, held apart from the Provincia and Pais
    // objects that carry the codes. The fixture marks them "(texto)" so the two sources cannot be
    // confused.
    EXPECT_EQ(p.PROVINCIA, "Burgos (texto)");
    EXPECT_EQ(p.PAIS, "Francia (texto)");
    EXPECT_EQ(p.Provincia.PROVINCIA_, 75);
    // The country code reaches two objects, the supplier's own Pais and the one inside Provincia,
    // because a province is identified together with its country.
    EXPECT_EQ(p.Provincia.Pais->PAIS_, 250);
    EXPECT_EQ(p.Pais.PAIS_, 250);
    EXPECT_EQ(p.Municipio->MUNICIPIO_, 9059);
    EXPECT_EQ(p.Municipio->MUNICIPIO, "Burgos");
    EXPECT_EQ(p.EMAIL, "pedidos@harinas.es");
    EXPECT_EQ(p.WWW, "www.harinas.es");
    EXPECT_EQ(p.CEE, 'S');
    EXPECT_EQ(p.ACTIVO, 'N');
    EXPECT_EQ(p.TIPOIVA, 3);
    EXPECT_EQ(p.DTO, 7.5);
    EXPECT_EQ(p.RECFINANCIERO, 1.5);
    EXPECT_EQ(p.CTACON, "400000001");
    // The stored balance is taken as it is. Worked out from the other two columns the way
    // SumarDebeHaber does it, HABER minus DEBE, it would be 10 - 20 = -10, not 10.
    EXPECT_EQ(p.SALDO, 10.0);
    EXPECT_EQ(p.DEBE, 20.0);
    EXPECT_EQ(p.HABER, 10.0);
    EXPECT_EQ(p.TIPOOPER, "02");
    EXPECT_EQ(p.FECHAALTA, db::DateTime::fromParts(2020, 3, 15));
    EXPECT_TRUE(p.PRVVALIDADO);
    EXPECT_EQ(p.FormaPago->GetCodigo(), 4);
    EXPECT_EQ(p.DIAPAGO1, 5);
    EXPECT_EQ(p.DIAPAGO3, 25);
    EXPECT_EQ(p.Vendedor->VENDEDOR_, "V7");
    EXPECT_EQ(p.OBS_ESTADO, "Baja temporal");
    EXPECT_EQ(p.PORRETENCION, 15.0);
    EXPECT_EQ(p.TIPORETENCION, 2);
    EXPECT_EQ(p.LIMITECOMPRA, 5000.0);
    EXPECT_EQ(p.CONTROL_RIESGO, 'S');
    EXPECT_EQ(p.CONTROL_RIESGO_EN, 'C');
    EXPECT_EQ(p.PORIMPESPECIAL, 4.0);
    EXPECT_EQ(p.CTACONANTICIPOS, "407000001");
    EXPECT_EQ(p.ANTICIPOS, 100.0);
    EXPECT_EQ(p.BancoPago->ENTIDAD, 49);
    EXPECT_EQ(p.BancoPago->SUCURSAL, 12);
    // The number is above 4294967295, so a 32-bit account field or read would give a different
    // value here.
    EXPECT_EQ(p.CuentaPago->GetCuenta(), 9876543210);
    EXPECT_EQ(p.BancoCuenta->ENTIDAD, 2100);
    EXPECT_EQ(p.BancoCuenta->SUCURSAL, 300);
    EXPECT_EQ(p.CuentaBancaria->GetCuenta(), 1234567890123);
    EXPECT_EQ(p.PATH_CARPETA_DOCUMENTACION, "/docs/p001");
    EXPECT_EQ(p.INTST_CONDICIONES_, "FOB");
    EXPECT_EQ(p.INTST_NATURALEZA_, 11);
    EXPECT_EQ(p.INTST_TRANSPORTE_, 3);
    EXPECT_EQ(p.INTST_PUERTO_, 8);
    EXPECT_EQ(p.INTST_REG_, 1);
    EXPECT_EQ(p.INTST_TIPO, 'I');  // whatever the row holds ('E' here)
    EXPECT_EQ(p.CRITERIOCAJA, 'S');
    EXPECT_EQ(p.ROPO, "ROPO-1");
    EXPECT_EQ(p.RETO_TIPOPER, "R1");
    EXPECT_EQ(p.TICKETBAI, 'S');
}

// Rows of older databases and of other readers lack some columns: what the
// load keeps, and when it reports a failure.
TEST_F(ProveedorTest, SetDatosOnPartialRows) {
    Exec(kFilaCompleta);
    // Columns the load can do without. When they are missing the matching fields keep what they
    // held and the result is still 1.
    const std::vector<std::string> opcionales = {
        "MUNICIPIO_",         "MUNICIPIO",          "VENDEDOR_PRO",      "PATH_CARPETA_DOCUMENTACION",
        "INTST_CONDICIONES_", "INTST_NATURALEZA_",  "INTST_TRANSPORTE_", "INTST_PUERTO_",
        "INTST_REG_",         "CRITERIOCAJA",       "ROPO",              "RETO_TIPOPER",
        "TICKETBAI"};
    // The address block that is read as a unit. The PROVINCIA column decides whether the block is
    // read, which is why one case removes the whole list and another removes just that column and
    // expects the same outcome.
    const std::vector<std::string> provincia = {"PROVINCIA", "PAIS", "PROVINCIA_", "PAIS_"};
    // One shape of row: the columns left out of the SELECT, and the result CargarDatos must give
    // for it, 1 for a complete load and 0 for one that stopped at a required column.
    struct Caso {
        const char *nombre;
        std::vector<std::string> quitar;
        int resultado;
    };
    const std::vector<Caso> casos = {
        {"sin columnas de provincia", provincia, 1},
        {"sin provincia y con el resto del bloque", {"PROVINCIA"}, 1},
        {"sin PAIS_ (el bloque se corta en el código de país)", {"PAIS_"}, 1},
        {"sin ninguna columna opcional", opcionales, 1},
        {"sin DIAPAGO3", {"DIAPAGO3"}, 0},
    };
    // The columns of the table, as the engine lists them.
    std::vector<std::string> columnas;
    // Reads the column names from an open query instead of repeating them here, so the partial
    // rows below follow the table when its columns change.
    q_->sql().add("SELECT * FROM PROVEEDOR");
    q_->open();
    for (const auto &c : q_->columns()) columnas.push_back(c.name);
    q_->close();

    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::string lista;
        for (const std::string &c : columnas)
            if (std::find(caso.quitar.begin(), caso.quitar.end(), c) == caso.quitar.end())
                lista += (lista.empty() ? "" : ", ") + c;
        // The previous turn leaves its query open, so it is closed before the SQL text is
        // replaced. On the first turn it is already closed, and closing it again must do no harm.
        q_->close();
        q_->sql().clear();
        q_->sql().add("SELECT " + lista + " FROM PROVEEDOR");
        q_->open();

        TProveedor p;
        // Markers that differ from what the fixture row holds, for example province 1 against 75,
        // country 2 against 250 and municipality 3 against 9059. A field that still shows its
        // marker was not read; without them a kept value and a loaded one could look alike.
        p.PROVINCIA = "antes";
        p.PAIS = "antes";
        p.Provincia.SetCodigo(1);
        p.Pais.SetCodigo(2);
        p.Municipio->SetCodigo(3);
        p.Vendedor->SetVendedor("V0");
        p.ROPO = "antes";
        p.TICKETBAI = 'x';
        p.DIAPAGO3 = 99;
        p.PORRETENCION = 99;
        p.SetModificado(true);
        // A failed load is told by the result alone: Cargado becomes true and Nuevo and Modificado
        // false even when 0 comes back. A caller that looks at the flags instead of the result
        // would take a half-read supplier for a whole one.
        EXPECT_EQ(p.CargarDatos(*q_), caso.resultado);
        ExpectFlags(p, false, false, true);  // set whatever the outcome
        EXPECT_EQ(p.NOMBRE, "Harinas del Norte");
        EXPECT_EQ(p.DIAPAGO2, 15);  // read before any failure

        // Without PROVINCIA the codes keep 1 and 2 even if PROVINCIA_ and PAIS_ are in the row.
        // Without PAIS_ alone, the province is still read as 75 and just the country keeps its 2,
        // so the province comes before the country code in the reading order.
        bool sinBloque = std::find(caso.quitar.begin(), caso.quitar.end(), "PROVINCIA") != caso.quitar.end();
        bool sinPaisCodigo = std::find(caso.quitar.begin(), caso.quitar.end(), "PAIS_") != caso.quitar.end();
        EXPECT_EQ(p.PROVINCIA, sinBloque ? "antes" : "Burgos (texto)");
        EXPECT_EQ(p.Provincia.PROVINCIA_, sinBloque ? 1 : 75);
        EXPECT_EQ(p.Pais.PAIS_, sinBloque || sinPaisCodigo ? 2 : 250);

        bool sinOpcionales = caso.quitar == opcionales;
        EXPECT_EQ(p.Municipio->MUNICIPIO_, sinOpcionales ? 3 : 9059);
        // Set after DIAPAGO3 in the reading order: a load that stops there leaves the 0 of
        // construction, a complete one gives 'I'.
        EXPECT_EQ(p.INTST_TIPO, caso.resultado ? 'I' : 0);
        if (caso.resultado == 1) {
            EXPECT_EQ(p.Vendedor->VENDEDOR_, sinOpcionales ? "V0" : "V7");
            EXPECT_EQ(p.DIAPAGO3, 25);
            EXPECT_EQ(p.PORRETENCION, 15.0);
            EXPECT_EQ(p.ROPO, sinOpcionales ? "antes" : "ROPO-1");
            EXPECT_EQ(p.TICKETBAI, sinOpcionales ? 'x' : 'S');
        } else {
            // Everything from the failed read on keeps its old value.
            EXPECT_EQ(p.DIAPAGO3, 99);
            EXPECT_EQ(p.Vendedor->VENDEDOR_, "V0");
            EXPECT_EQ(p.PORRETENCION, 99.0);
            EXPECT_EQ(p.ROPO, "antes");
        }
    }
    q_->close();
    // Neither the missing optional columns nor the failed load puts up a message box; reporting is
    // left to the caller.
    EXPECT_TRUE(messages_.empty());
}

// One-character states and the validated flag, by what the row holds.
TEST_F(ProveedorTest, FlagSpellings) {
    // The column values as an SQL list in the order given beside the field, followed by what the
    // loaded fields must hold. A '\0' stands for a state without a character.
    struct Caso {
        const char *valores;  // PRVVALIDADO, CEE, ACTIVO, CONTROL_RIESGO, CONTROL_RIESGO_EN
        bool validado;
        char cee, activo, riesgo, riesgoEn;
    };
    // Only a capital 'S' validates; 's', 'N', an empty text and NULL do not. CEE and ACTIVO give
    // '\0' for both empty and NULL, and unknown letters pass through. The risk pair hangs on
    // CONTROL_RIESGO: if it is NULL both fields keep their constructed 'N' and 'F', so the stored
    // 'P' of the third case is ignored. If it has a value, even an empty one, CONTROL_RIESGO_EN is
    // read too and its NULL gives '\0', as in the second case.
    for (const Caso &k : {Caso{"'S', 'S', 'S', 'S', 'P'", true, 'S', 'S', 'S', 'P'},
                          Caso{"'s', 'N', 'N', 'N', NULL", false, 'N', 'N', 'N', '\0'},
                          Caso{"'N', '', '', NULL, 'P'", false, '\0', '\0', 'N', 'F'},
                          Caso{"'', NULL, NULL, '', ''", false, '\0', '\0', '\0', '\0'},
                          Caso{"NULL, 'X', 'B', NULL, NULL", false, 'X', 'B', 'N', 'F'}}) {
        SCOPED_TRACE(k.valores);
        // The SELECT below has no WHERE, so the table must hold just the row of this case.
        Exec("DELETE FROM PROVEEDOR");
        Exec(std::string("INSERT INTO PROVEEDOR (PROVEEDOR_, PRVVALIDADO, CEE, ACTIVO, CONTROL_RIESGO, "
                         "CONTROL_RIESGO_EN) VALUES ('F1', ") +
             k.valores + ")");
        q_->close();
        q_->sql().clear();
        q_->sql().add("SELECT * FROM PROVEEDOR");
        q_->open();
        TProveedor p;
        // Starts from the opposite of the expected value, so a load that left the field alone
        // would fail in the true cases and in the false ones.
        p.PRVVALIDADO = !k.validado;
        ASSERT_EQ(p.CargarDatos(*q_), 1);
        EXPECT_EQ(p.PRVVALIDADO, k.validado);
        EXPECT_EQ(p.CEE, k.cee);
        EXPECT_EQ(p.ACTIVO, k.activo);
        EXPECT_EQ(p.CONTROL_RIESGO, k.riesgo);
        EXPECT_EQ(p.CONTROL_RIESGO_EN, k.riesgoEn);
    }
    q_->close();
}

// A supplier with every master: the payment method, the main account with its
// bank (each with its own ledger account), the accounting id, the province and
// country names, the attachments.
TEST_F(ProveedorTest, ConsultarReadsTheSupplierWithItsMasters) {
    Exec(kFilaCompleta);
    // The payment method, the account and the bank each have a CTACONTABLE column. The joined read
    // must keep them apart, so each row carries its own value, 572-FP, 572-CB and 572-B, and a
    // mixed-up alias shows at once. The keys in these inserts repeat the codes of the fixture row:
    // 4 here, then 2100, 300 and the account number.
    Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, NVENCIMIENTOS, DIA1, POR1, CTACONTABLE) "
         "VALUES (4, 'Giro a 30', 1, 30, 100, '572-FP')");
    Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN) "
         "VALUES (2100, 300, 1234567890123, 45, '572-CB', 'N', 'ES7621000300451234567890')");
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD, NOMBRESUCURSAL, BIC, CTACONTABLE) "
         "VALUES (2100, 300, 'Caja del Norte', 'Oficina centro', 'CAIXESBBXXX', '572-B')");
    Exec("INSERT INTO A3INNUVA_PROVEEDOR (PROVEEDOR_, PROVEEDOR_CID) VALUES ('P001', 'A3-77')");
    Exec("INSERT INTO PAIS (PAIS_, PAIS, ISO3166_2, ISO3166_3) VALUES (250, 'Francia', 'FR', 'FRA')");
    Exec("INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA, PAIS_) VALUES (11, 'Île-de-France', 250)");
    Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA, AUTONOMIA_) VALUES (75, 250, 'París', 11)");
    Exec("INSERT INTO FICHERO_PROVEEDOR (PROVEEDOR_, DESCRIPCION, PATH, FECHA) "
         "VALUES ('P001', 'Contrato', '/docs/contrato.pdf', '2021-01-02 10:00:00')");
    // An attachment of another supplier. The count of 1 below shows that the read filters by code.
    Exec("INSERT INTO FICHERO_PROVEEDOR (PROVEEDOR_, DESCRIPCION, PATH) VALUES ('OTRO', 'Ajeno', '/x')");

    TProveedor p;
    // Consultar searches by the code held in the object, so it must be set beforehand.
    p.SetCodigo("P001");
    ASSERT_EQ(p.Consultar(*q_), 1);
    // Consultar closes the query it was lent, which lets the caller give it a new statement
    // straight away. The tests for a missing code and for a failed load ask for the same.
    EXPECT_FALSE(q_->active());
    ExpectFlags(p, false, false, true);
    EXPECT_EQ(p.NOMBRE, "Harinas del Norte");
    EXPECT_EQ(p.CID, "A3-77");
    EXPECT_EQ(p.FormaPago->GetDescFormaPago(), "Giro a 30");
    // The array counts from 0 while the columns count from 1, so DIA[0] holds column DIA1.
    EXPECT_EQ(p.FormaPago->DIA[0], 30);
    EXPECT_EQ(p.FormaPago->GetCtaContable(), "572-FP");
    EXPECT_EQ(p.CuentaBancaria->DC, 45);
    EXPECT_EQ(p.CuentaBancaria->IBAN, "ES7621000300451234567890");
    EXPECT_EQ(p.CuentaBancaria->CTACONTABLE, "572-CB");
    EXPECT_EQ(p.BancoCuenta->NOMBREENTIDAD, "Caja del Norte");
    EXPECT_EQ(p.BancoCuenta->BIC, "CAIXESBBXXX");
    EXPECT_EQ(p.BancoCuenta->CTACONTABLE, "572-B");
    EXPECT_EQ(p.CTACON, "400000001");
    EXPECT_EQ(p.Provincia.PROVINCIA, "París");
    EXPECT_EQ(p.Pais.PAIS, "Francia");
    EXPECT_EQ(p.Pais.ISO3166_2, "FR");
    EXPECT_EQ(p.PROVINCIA, "Burgos (texto)");  // the row's own text stays beside the names
    ASSERT_EQ(p.Ficheros->GetCount(), 1);
    EXPECT_EQ(p.Ficheros->GetItem(0)->PATH, "/docs/contrato.pdf");
    EXPECT_TRUE(messages_.empty());
}

// With no row found, Consultar answers 0 before it touches any field: the name, the accounting id,
// the attachments and the flags stay as the caller left them. A caller can therefore look up a
// code without clearing the object first, but must check the result before using the fields.
TEST_F(ProveedorTest, ConsultarOfAMissingCodeChangesNothing) {
    Exec(kFilaCompleta);
    TProveedor p;
    p.SetCodigo("NADA");
    p.NOMBRE = "antes";
    p.CID = "cid";
    p.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    EXPECT_EQ(p.Consultar(*q_), 0);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(p.NOMBRE, "antes");
    EXPECT_EQ(p.CID, "cid");
    EXPECT_EQ(p.Ficheros->GetCount(), 1);
    ExpectFlags(p, true, false, false);
}

// A supplier without a country reads as Spain; saved again unchanged, its
// code stays NULL (every reader takes it as Spain) and its name as stored.
TEST_F(ProveedorTest, AMissingCountryReadsAsSpainAndStaysMissing) {
    Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, PROVINCIA, PAIS) VALUES ('SINPAIS', 'Sin país', 'Cuenca', '')");
    TProveedor p;
    p.SetCodigo("SINPAIS");
    ASSERT_EQ(p.Consultar(*q_), 1);
    // A constructed supplier also holds 724, so PAIS_ alone does not tell a missing country from a
    // stored Spain. The checks after the update show that the save still leaves the column NULL
    // instead of filling in 724.
    EXPECT_EQ(p.Pais.PAIS_, 724);
    EXPECT_EQ(p.Pais.PAIS, "España");
    EXPECT_EQ(p.Actualizar(*s_), 1);
    EXPECT_TRUE(Scalar("SELECT PAIS_ FROM PROVEEDOR WHERE PROVEEDOR_ = 'SINPAIS'").isNull());
    EXPECT_EQ(Scalar("SELECT PAIS FROM PROVEEDOR WHERE PROVEEDOR_ = 'SINPAIS'").toString(), "");
    // No province code: the row's own province text is kept.
    EXPECT_EQ(Scalar("SELECT PROVINCIA FROM PROVEEDOR WHERE PROVEEDOR_ = 'SINPAIS'").toString(), "Cuenca");
    EXPECT_TRUE(Scalar("SELECT PROVINCIA_ FROM PROVEEDOR WHERE PROVEEDOR_ = 'SINPAIS'").isNull());
}

// A database whose supplier table lacks a column the load needs: the read
// reports the failure instead of passing off a half-loaded supplier.
TEST(ProveedorTablaAntiguaTest, ConsultarRaisesWhenTheRowFailsToLoad) {
    // Uses a database of its own because the test drops a column, which would spoil a schema
    // shared with other tests.
    testsupport::TestDatabase base;
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, DIAPAGO3) VALUES ('VIEJO', 'Proveedor viejo', 1)");
    base.exec("ALTER TABLE PROVEEDOR DROP DIAPAGO3");
    // Opened after the schema change, so that the read works against the table without the column.
    db::Transaction tr(base.db());
    db::Query q(tr);
    TProveedor p;
    p.SetCodigo("VIEJO");
    p.DIAPAGO3 = 7;
    // Where CargarDatos answers 0 and marks the object as loaded, Consultar raises the error and
    // leaves the supplier marked as new. The fields read before the missing column are already
    // overwritten by then, so after the exception the object is a mixture and should not be saved.
    EXPECT_THROW(p.Consultar(q), db::Error);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(p.NOMBRE, "Proveedor viejo");  // read before the failure
    EXPECT_EQ(p.DIAPAGO3, 7);
    ExpectFlags(p, true, false, false);  // not marked as loaded
}

// The row as written, read back with plain SQL.
class ProveedorEscrituraTest : public ProveedorTest {
protected:
    // Reads one column with plain SQL, going round TProveedor's own load, so a mistake in the
    // write cannot be hidden by a matching one in the read. The default code is the one Rellenar
    // sets. The code is pasted into the statement, so it must not contain a quote.
    db::Value Columna(const std::string &columna, const std::string &codigo = "W1") {
        return Scalar("SELECT " + columna + " FROM PROVEEDOR WHERE PROVEEDOR_ = '" + codigo + "'");
    }
    // A supplier with a value in every field.
    static void Rellenar(TProveedor &p) {
        // Init comes first so that the same object can be filled twice, as the quote test does.
        // Init leaves the attachments and CID alone, so those carry over from the earlier use.
        p.Init();
        p.SetCodigo("W1");
        p.SetNombre("Lácteos Sur");
        p.NIF = "A11111111";
        p.DIRECCION = "Avda. Sur 2";
        p.POBLACION = "Sevilla";
        p.CPOSTAL = "41001";
        // Different on purpose from the names set on Provincia and Pais just below: the stored
        // column then shows which of the two sources the write used.
        p.PROVINCIA = "Sevilla (texto)";
        p.PAIS = "España (texto)";
        p.Provincia.SetCodigo(41);
        p.Provincia.SetNombre("Sevilla");
        p.Pais.SetCodigo(724);
        p.Municipio->SetCodigo(41091);
        p.Municipio->SetNombre("Sevilla");
        p.EMAIL = "a@b.es";
        p.TIPOIVA = 2;
        // Not active, because the state remark is stored as text just for a supplier that is not
        // active. With 'S' here the OBS_ESTADO checks on the insert would find an empty column.
        p.ACTIVO = 'N';
        p.OBSERVACIONES = "obs";
        p.SetCtaCon("400000009");
        p.CEE = 'N';
        p.TIPOOPER = "01";
        p.TLFFIJO = "954000000";
        p.TLFMOVIL = "654000000";
        p.FAX = "954000001";
        p.DTO = 2.5;
        // An old date with a time of day. The insert must replace it with the current moment.
        p.SetFechaAlta(db::DateTime::fromParts(2019, 6, 1, 13, 30));
        p.WWW = "lacteos.es";
        // Out of order, 20, 5, 0, so that the insert's sorting into 0, 5, 20 is visible, as is the
        // update's leaving them alone.
        p.DIAPAGO1 = 20;
        p.DIAPAGO2 = 5;
        p.DIAPAGO3 = 0;
        p.FormaPago->SetCodigo(2);
        p.BancoCuenta->SetEntidad(2100);
        p.BancoCuenta->SetSucursal(10);
        p.CuentaBancaria->SetCuenta(1111111111);
        // Agrees with the amounts that follow: 10 of HABER minus 15 of DEBE gives -5. It also puts
        // a negative balance through the write.
        p.SetSaldo(-5);
        p.DEBE = 15;
        p.HABER = 10;
        p.RECFINANCIERO = 1;
        p.Vendedor->SetVendedor("V2");
        p.BancoPago->SetEntidad(49);
        p.BancoPago->SetSucursal(20);
        p.CuentaPago->SetCuenta(2222222222);
        p.OBS_ESTADO = "Cerrado por obras";
        p.PORRETENCION = 15;
        p.TIPORETENCION = 1;
        p.LIMITECOMPRA = 900;
        p.PORIMPESPECIAL = 3;
        p.SetCtaConAnticipos("407000009");
        p.ANTICIPOS = 50;
        p.PRVVALIDADO = true;
        p.PATH_CARPETA_DOCUMENTACION = "/docs/w1";
        p.SetIntstCondiciones("CIF");
        p.SetIntstNaturaleza(11);
        p.SetIntstTransporte(3);
        p.SetIntstPuerto(4);
        p.SetIntstReg(1);
        p.CONTROL_RIESGO = 'S';
        p.CONTROL_RIESGO_EN = 'P';
        p.CRITERIOCAJA = 'S';
        p.ROPO = "R-9";
        p.RETO_TIPOPER = "T9";
        p.TICKETBAI = 'S';
    }
};

// Follows a supplier through the insert: first what the call changes in the object, then the
// stored columns through plain SQL, and last a read into a second object, which shows that
// Insertar and Consultar agree on the columns.
TEST_F(ProveedorEscrituraTest, InsertarWritesEveryColumn) {
    TProveedor p;
    Rellenar(p);
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/alta.pdf";
    fichero->DESCRIPCION = "Alta";
    p.Ficheros->Add(std::move(fichero));
    // Set so that the next flag check proves a successful insert clears it. Cargado stays false
    // after the insert, unlike after an update.
    p.SetModificado(true);
    db::DateTime antes = db::DateTime::now();
    ASSERT_EQ(p.Insertar(*s_), 1);
    ExpectFlags(p, false, false, false);

    // Payment days sorted and kept so; the creation date is now.
    EXPECT_EQ(p.DIAPAGO1, 0);
    EXPECT_EQ(p.DIAPAGO2, 5);
    EXPECT_EQ(p.DIAPAGO3, 20);
    // The object keeps the full moment of the insert while the column holds just the day, which is
    // why the object is compared with an instant and the column with today's date.
    EXPECT_GE(p.FECHAALTA, antes);
    EXPECT_EQ(Columna("DIAPAGO1").toInt(), 0);
    EXPECT_EQ(Columna("DIAPAGO2").toInt(), 5);
    EXPECT_EQ(Columna("DIAPAGO3").toInt(), 20);
    EXPECT_EQ(Columna("FECHAALTA").toDateTime(), db::DateTime::today());
    EXPECT_EQ(Columna("INTST_TIPO").toString(), "I");
    EXPECT_EQ(Columna("OBS_ESTADO").toString(), "Cerrado por obras");  // not active
    EXPECT_EQ(Columna("PROVINCIA").toString(), "Sevilla");  // the province's name, not the row text
    EXPECT_EQ(Columna("PAIS").toString(), "España");
    EXPECT_EQ(Columna("PROVINCIA_").toInt(), 41);
    EXPECT_EQ(Columna("PAIS_").toInt(), 724);
    EXPECT_EQ(Columna("MUNICIPIO_").toInt(), 41091);
    EXPECT_EQ(Columna("MUNICIPIO").toString(), "Sevilla");
    EXPECT_EQ(Columna("PRVVALIDADO").toString(), "S");
    EXPECT_EQ(Columna("ACTIVO").toString(), "N");
    EXPECT_EQ(Columna("CEE").toString(), "N");
    EXPECT_EQ(Columna("FORMAPAGO_").toInt(), 2);
    EXPECT_EQ(Columna("ENTIDAD").toInt(), 2100);
    EXPECT_EQ(Columna("SUCURSAL").toInt(), 10);
    EXPECT_EQ(Columna("CUENTA_").toInt64(), 1111111111);
    EXPECT_EQ(Columna("ENTIDAD_PAGO").toInt(), 49);
    EXPECT_EQ(Columna("SUCURSAL_PAGO").toInt(), 20);
    // Above 2147483647, so it has to be read as a 64-bit number.
    EXPECT_EQ(Columna("CUENTA_PAGO").toInt64(), 2222222222);
    EXPECT_EQ(Columna("VENDEDOR_PRO").toString(), "V2");
    EXPECT_EQ(Columna("SALDO").toDouble(), -5.0);
    EXPECT_EQ(Columna("INTST_CONDICIONES_").toString(), "CIF");
    EXPECT_EQ(Columna("INTST_PUERTO_").toInt(), 4);
    EXPECT_EQ(Columna("CONTROL_RIESGO_EN").toString(), "P");
    EXPECT_EQ(Columna("TICKETBAI").toString(), "S");
    EXPECT_EQ(Columna("RETO_TIPOPER").toString(), "T9");
    // The insert stores the attachments along with the row; no separate call is needed.
    EXPECT_EQ(Scalar("SELECT PATH FROM FICHERO_PROVEEDOR WHERE PROVEEDOR_ = 'W1'").toString(), "/docs/alta.pdf");

    // What was written reads back into an equal supplier.
    TProveedor leido;
    leido.SetCodigo("W1");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.NOMBRE, "Lácteos Sur");
    EXPECT_EQ(leido.DTO, 2.5);
    EXPECT_EQ(leido.CuentaPago->GetCuenta(), 2222222222);
    EXPECT_EQ(leido.Vendedor->VENDEDOR_, "V2");
    EXPECT_EQ(leido.INTST_REG_, 1);
    EXPECT_EQ(leido.ROPO, "R-9");
    EXPECT_EQ(leido.Ficheros->GetCount(), 1);
    EXPECT_TRUE(messages_.empty());
}

// The update stores what the object holds: it neither sorts the payment days nor stamps the
// creation date, which the insert does. It shares with the insert the rule that an active
// supplier's remark is stored empty.
TEST_F(ProveedorEscrituraTest, ActualizarWritesTheFieldsUnchanged) {
    TProveedor p;
    Rellenar(p);
    ASSERT_EQ(p.Insertar(*s_), 1);
    // The insert has sorted these fields in the object to 0, 5, 20, so they are put out of order
    // again before the update.
    p.DIAPAGO1 = 20;
    p.DIAPAGO2 = 5;
    p.DIAPAGO3 = 0;
    // The column keeps the day, 31 January 2018, and drops the 9:00, while the object keeps both.
    // The two checks below compare each side with its own value.
    p.SetFechaAlta(db::DateTime::fromParts(2018, 1, 31, 9, 0));
    p.ACTIVO = 'S';  // active: the state remark is not stored
    p.NOMBRE = "Lácteos Sur SL";
    ASSERT_EQ(p.Actualizar(*s_), 1);
    ExpectFlags(p, false, false, true);
    EXPECT_EQ(p.DIAPAGO1, 20);
    EXPECT_EQ(Columna("DIAPAGO1").toInt(), 20);
    EXPECT_EQ(Columna("DIAPAGO3").toInt(), 0);
    EXPECT_EQ(Columna("FECHAALTA").toDateTime(), db::DateTime::fromParts(2018, 1, 31));
    EXPECT_EQ(p.FECHAALTA, db::DateTime::fromParts(2018, 1, 31, 9, 0));
    // Written as an empty text, and in the column alone. The object keeps its remark, so making
    // the supplier inactive again and saving would store it once more.
    EXPECT_EQ(Columna("OBS_ESTADO").toString(), "");
    EXPECT_EQ(p.OBS_ESTADO, "Cerrado por obras");
    EXPECT_EQ(Columna("ACTIVO").toString(), "S");
    EXPECT_EQ(Columna("NOMBRE").toString(), "Lácteos Sur SL");
    EXPECT_EQ(Columna("INTST_TIPO").toString(), "I");  // never rewritten
    // Changed behind the object's back. The 'E' that survives the next update shows that the
    // statement leaves this column out; writing the object's value would put the 'I' back.
    Exec("UPDATE PROVEEDOR SET INTST_TIPO = 'E' WHERE PROVEEDOR_ = 'W1'");
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("INTST_TIPO").toString(), "E");
}

// The NULL rules of both writes, each case against both statements.
TEST_F(ProveedorEscrituraTest, NullRules) {
    // One rule: an edit made to a filled supplier, and the columns it must produce. The edit is a
    // plain function pointer, so the lambdas in the table cannot capture anything. The word "NULL"
    // in the expected text means a database NULL.
    struct Caso {
        const char *nombre;
        void (*preparar)(TProveedor &);
        std::vector<std::pair<const char *, const char *>> esperado;  // column, value as text ("NULL")
    };
    const std::vector<Caso> casos = {
        {"cuenta principal con entidad 0 y sucursal 5",
         [](TProveedor &p) {
             // The main account's entity and branch are judged as a pair: with branch 5 present,
             // entity 0 is stored as 0. The payment account follows another rule, tested below, so
             // the two cannot share one piece of code without changing what is stored.
             p.BancoCuenta->SetEntidad(0);
             p.BancoCuenta->SetSucursal(5);
         },
         {{"ENTIDAD", "0"}, {"SUCURSAL", "5"}}},
        {"cuenta principal sin banco",
         [](TProveedor &p) {
             // With both at 0 there is no bank, and the pair goes in as NULL together. The account
             // number has its own 0, which becomes NULL as well.
             p.BancoCuenta->SetEntidad(0);
             p.BancoCuenta->SetSucursal(0);
             p.CuentaBancaria->SetCuenta(0);
         },
         {{"ENTIDAD", "NULL"}, {"SUCURSAL", "NULL"}, {"CUENTA_", "NULL"}}},
        {"cuenta de pago con entidad 0 y sucursal 5",
         [](TProveedor &p) {
             // Here each code is judged alone: entity 0 becomes NULL although branch 5 is stored.
             // The same values on the main account give 0 and 5.
             p.BancoPago->SetEntidad(0);
             p.BancoPago->SetSucursal(5);
             p.CuentaPago->SetCuenta(0);
         },
         {{"ENTIDAD_PAGO", "NULL"}, {"SUCURSAL_PAGO", "5"}, {"CUENTA_PAGO", "NULL"}}},
        {"cuenta de pago con entidad 3 y sucursal 0",
         [](TProveedor &p) {
             // The mirror of the previous case: entity 3 is kept and branch 0 becomes NULL.
             p.BancoPago->SetEntidad(3);
             p.BancoPago->SetSucursal(0);
         },
         {{"ENTIDAD_PAGO", "3"}, {"SUCURSAL_PAGO", "NULL"}}},
        {"vendedor 0", [](TProveedor &p) { p.Vendedor->SetVendedor("0"); }, {{"VENDEDOR_PRO", "NULL"}}},
        {"sin vendedor", [](TProveedor &p) { p.Vendedor->SetVendedor(""); }, {{"VENDEDOR_PRO", "NULL"}}},
        {"sin forma de pago", [](TProveedor &p) { p.FormaPago->SetCodigo(0); }, {{"FORMAPAGO_", "NULL"}}},
        {"intrastat vacío",
         [](TProveedor &p) {
             // An empty condition and zero codes stand for "not given" and are stored as NULL,
             // unlike ordinary texts such as NIF or EMAIL, which are stored empty.
             p.SetIntstCondiciones("");
             p.SetIntstNaturaleza(0);
             p.SetIntstTransporte(0);
             p.SetIntstPuerto(0);
             p.SetIntstReg(0);
         },
         {{"INTST_CONDICIONES_", "NULL"},
          {"INTST_NATURALEZA_", "NULL"},
          {"INTST_TRANSPORTE_", "NULL"},
          {"INTST_PUERTO_", "NULL"},
          {"INTST_REG_", "NULL"}}},
        {"municipio 0 con nombre",
         [](TProveedor &p) { p.Municipio->SetCodigo(0); },
         {{"MUNICIPIO_", "NULL"}, {"MUNICIPIO", "NULL"}}},
        {"municipio negativo", [](TProveedor &p) { p.Municipio->SetCodigo(-1); }, {{"MUNICIPIO_", "NULL"}}},
        // Without a province code the row's own text is written, so a
        // province kept only as text survives the save.
        {"provincia sólo en texto",
         [](TProveedor &p) {
             p.Provincia.Init();
             p.PROVINCIA = "Condado de Treviño";
         },
         {{"PROVINCIA_", "NULL"}, {"PROVINCIA", "Condado de Treviño"}}},
        {"país 0",
         [](TProveedor &p) {
             // The name is written even though the code becomes NULL. The municipality behaves
             // differently: code 0 makes both its code and its name NULL.
             p.Pais.SetCodigo(0);
             p.Pais.SetNombre("Sin código");
         },
         {{"PAIS_", "NULL"}, {"PAIS", "Sin código"}}},
        {"activo con observación de estado",
         [](TProveedor &p) { p.ACTIVO = 'S'; },
         {{"OBS_ESTADO", ""}, {"ACTIVO", "S"}}},
        // A state loaded from an empty column is written as an empty text.
        {"estados de un carácter sin valor",
         [](TProveedor &p) { p.CEE = p.ACTIVO = p.CONTROL_RIESGO = p.CRITERIOCAJA = p.TICKETBAI = '\0'; },
         {{"CEE", ""},
          {"ACTIVO", ""},
          {"CONTROL_RIESGO", ""},
          {"CRITERIOCAJA", ""},
          {"TICKETBAI", ""},
          {"OBS_ESTADO", "Cerrado por obras"}}},
        {"no validado", [](TProveedor &p) { p.PRVVALIDADO = false; }, {{"PRVVALIDADO", "N"}}},
        {"textos vacíos",
         [](TProveedor &p) { p.NIF = p.EMAIL = p.ROPO = ""; },
         {{"NIF", ""}, {"EMAIL", ""}, {"ROPO", ""}}},
    };
    // Runs the same table of rules through both statements, since the insert and the update must
    // agree on them.
    for (bool insertar : {true, false}) {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(std::string(insertar ? "Insertar: " : "Actualizar: ") + caso.nombre);
            Exec("DELETE FROM PROVEEDOR");
            TProveedor p;
            Rellenar(p);
            // An update needs a row to work on. It is inserted before the edit, so the expected
            // values can come from nowhere but the update.
            if (!insertar) {
                ASSERT_EQ(p.Insertar(*s_), 1);
            }
            caso.preparar(p);
            ASSERT_EQ(insertar ? p.Insertar(*s_) : p.Actualizar(*s_), 1);
            for (const auto &[columna, valor] : caso.esperado) {
                SCOPED_TRACE(columna);
                db::Value v = Columna(columna);
                if (std::string(valor) == "NULL") {
                    EXPECT_TRUE(v.isNull()) << v.toString();
                } else {
                    // Checked apart from the text, so that a NULL cannot pass for an expected
                    // empty text.
                    EXPECT_FALSE(v.isNull());
                    EXPECT_EQ(v.toString(), valor);
                }
            }
        }
    }
}

// Goes through the flags step by step: marked but inserting, unmarked and updating, then the
// account alone, then the bank. The account and the bank are shared tables, so saving a supplier
// must not rewrite them unless their data were changed on purpose.
TEST_F(ProveedorEscrituraTest, AccountAndBankAreWrittenOnlyWhenMarkedModified) {
    // The keys match those Rellenar sets, 2100, 10 and 1111111111, so the writes below find these
    // rows.
    Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, IBAN) VALUES (2100, 10, 1111111111, 1, 'VIEJO')");
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, BIC) VALUES (2100, 10, 'BICVIEJO')");
    TProveedor p;
    Rellenar(p);
    p.CuentaBancaria->IBAN = "ES00NUEVO";
    p.CuentaBancaria->DC = 2;
    p.BancoCuenta->BIC = "BICNUEVO";
    p.CuentaBancaria->SetModificado(true);
    p.BancoCuenta->SetModificado(true);
    ASSERT_EQ(p.Insertar(*s_), 1);  // the insert writes neither
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "VIEJO");
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");

    p.CuentaBancaria->SetModificado(false);
    p.BancoCuenta->SetModificado(false);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "VIEJO");
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");

    // Marks the account alone. The bank's new BIC is already in the object but must stay out of
    // the table, which shows that the two flags work independently.
    p.CuentaBancaria->SetModificado(true);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "ES00NUEVO");
    EXPECT_EQ(Scalar("SELECT DC FROM CUENTABANCARIA").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");
    // Cleared by the write, so a later save of the supplier does not write the account again.
    EXPECT_FALSE(p.CuentaBancaria->Modificado);

    p.BancoCuenta->SetModificado(true);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICNUEVO");
    EXPECT_FALSE(p.BancoCuenta->Modificado);
}

// An update of a code that has no row rewrites nothing that hangs from that code.
TEST_F(ProveedorEscrituraTest, ActualizarOfAMissingCodeWritesNothingElse) {
    // An attachment stored under W1 although no supplier W1 exists. The update replaces a
    // supplier's attachments, so it has to find out that the row is missing before it reaches
    // them; otherwise this one would be deleted and the object's own stored instead.
    Exec("INSERT INTO FICHERO_PROVEEDOR (PROVEEDOR_, DESCRIPCION, PATH) VALUES ('W1', 'Huérfano', '/h')");
    TProveedor p;
    Rellenar(p);
    p.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    p.CuentaBancaria->SetModificado(true);
    EXPECT_EQ(p.Actualizar(*s_), 0);
    ExpectFlags(p, true, false, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROVEEDOR").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT PATH FROM FICHERO_PROVEEDOR").toString(), "/h");
}

// The update replaces the stored attachments with the object's list. Repeating it leaves 1 row,
// not 3, and an empty list leaves none. An object must therefore hold its attachments, for
// instance through Consultar, before it is updated, or the stored ones are lost.
TEST_F(ProveedorEscrituraTest, ActualizarRewritesTheAttachments) {
    TProveedor p;
    Rellenar(p);
    auto uno = std::make_unique<TFicheroAdjunto>();
    uno->PATH = "/a";
    p.Ficheros->Add(std::move(uno));
    ASSERT_EQ(p.Insertar(*s_), 1);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR WHERE PROVEEDOR_ = 'W1'").toInt(), 1);
    p.Ficheros->Clear();
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR WHERE PROVEEDOR_ = 'W1'").toInt(), 0);
}

TEST_F(ProveedorEscrituraTest, InsertErrorsReachTheCaller) {
    TProveedor p;
    Rellenar(p);
    ASSERT_EQ(p.Insertar(*s_), 1);
    TProveedor otro;
    Rellenar(otro);
    // Set so that the check after the failure can show the flag surviving: a failed insert must
    // leave the changes marked as unsaved.
    otro.SetModificado(true);
    EXPECT_THROW(otro.Insertar(*s_), db::Error);  // the code is taken
    EXPECT_TRUE(otro.Modificado);
    // Nine characters against the LongitudCodigo of 8. The code is not cut to fit; the error
    // reaches the caller, and no message box is shown.
    otro.SetCodigo("NUEVECARS");  // one character more than a code holds
    EXPECT_THROW(otro.Insertar(*s_), db::Error);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ProveedorEscrituraTest, ACodeWithAQuoteThroughExisteAndTheDelete) {
    TProveedor p;
    Rellenar(p);
    p.SetCodigo("O'NEIL");
    ASSERT_EQ(p.Insertar(*s_), 1);
    // A second supplier, there to be left alone: the count of 1 after the delete shows that just
    // the quoted code was removed.
    Rellenar(p);
    p.SetCodigo("OTRO");
    ASSERT_EQ(p.Insertar(*s_), 1);

    TProveedor buscado;
    buscado.SetKeyValue(db::Value("O'NEIL"));
    EXPECT_TRUE(buscado.Existe(*q_));
    ASSERT_EQ(buscado.Consultar(*q_), 1);
    EXPECT_EQ(buscado.NOMBRE, "Lácteos Sur");
    EXPECT_EQ(buscado.Eliminar(*s_), 1);
    ExpectFlags(buscado, false, false, false);
    EXPECT_FALSE(buscado.Existe(*q_));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROVEEDOR").toInt(), 1);

    TProveedor malicioso;
    // Eight characters, so it fits as a code. Between quotes in a statement it would read
    // PROVEEDOR_ = ''OR''='', which is true for any row. A result of 0 and the surviving row show
    // that it is compared as a plain value.
    malicioso.SetCodigo("'OR''='");  // pasted, it would match every row
    EXPECT_FALSE(malicioso.Existe(*q_));
    EXPECT_EQ(malicioso.Eliminar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROVEEDOR").toInt(), 1);
    EXPECT_TRUE(messages_.empty());
}

// Deleting a supplier takes its attachments with it, so a later supplier
// given the same code starts clean; a code with no row deletes nothing.
TEST_F(ProveedorEscrituraTest, EliminarRemovesWhatHangsFromTheRow) {
    TProveedor p;
    Rellenar(p);
    p.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    ASSERT_EQ(p.Insertar(*s_), 1);
    // Attachments of other codes, one of them used again below. Both must survive, which gives the
    // total of 2 after the delete.
    Exec("INSERT INTO FICHERO_PROVEEDOR (PROVEEDOR_, PATH) VALUES ('OTRO', '/otro')");
    Exec("INSERT INTO FICHERO_PROVEEDOR (PROVEEDOR_, PATH) VALUES ('HUERFANO', '/h')");

    EXPECT_EQ(p.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PROVEEDOR").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR WHERE PROVEEDOR_ = 'W1'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR").toInt(), 2);

    TProveedor nuevo;
    Rellenar(nuevo);
    ASSERT_EQ(nuevo.Insertar(*s_), 1);
    TProveedor leido;
    leido.SetCodigo("W1");
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.Ficheros->GetCount(), 0);

    TProveedor nadie;
    nadie.SetCodigo("HUERFANO");
    // There is an attachment under this code but no supplier. The delete answers 0 and leaves the
    // attachment, so the clean-up depends on the supplier's row existing.
    EXPECT_EQ(nadie.Eliminar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_PROVEEDOR WHERE PROVEEDOR_ = 'HUERFANO'").toInt(), 1);
    EXPECT_TRUE(messages_.empty());
}

// A delete that fails part-way shows its box, naming the supplier, answers 0
// and leaves the row in the caller's transaction.
TEST(ProveedorBorradoFallidoTest, EliminarShowsItsErrorAndGivesZero) {
    // A separate database, because dropping the attachments table makes the delete fail part-way.
    testsupport::TestDatabase base;
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('W1', 'Sin ficheros')");
    base.exec("DROP TABLE FICHERO_PROVEEDOR");
    // Created before the delete so that it catches the box.
    testsupport::MessageRecorder mensajes;
    db::Transaction tr(base.db());
    db::Statement s(tr);
    TProveedor p;
    p.SetCodigo("W1");
    // Cargado is set so that "flags untouched" can be seen; a new object's flags would look the
    // same after being reset.
    p.SetCargado(true);
    // Unlike Insertar and Consultar, which raise their errors, Eliminar shows a box and answers 0.
    // A missing row also gives 0 but without a box, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(p.Eliminar(s), 0);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().caption, "Error");
    // Searching backwards from position 0 tests that the message begins with this text. What
    // follows the colon is not compared, since it depends on the error.
    EXPECT_EQ(mensajes.last().message.rfind("No se ha eliminado Proveedor W1: ", 0), 0u) << mensajes.last().message;
    EXPECT_TRUE(p.Cargado);  // flags untouched
    // Read through the same transaction, before the rollback: the supplier must still be there for
    // the caller, who may go on and commit other work.
    EXPECT_EQ(testsupport::Filas(tr, "SELECT NOMBRE FROM PROVEEDOR WHERE PROVEEDOR_ = 'W1'"),
              std::vector<std::string>{"Sin ficheros"});
    tr.rollback();
    EXPECT_EQ(base.scalar("SELECT COUNT(*) FROM PROVEEDOR").toInt(), 1);
}

TEST_F(ProveedorTest, AssignCopiesTheSupplierButNotTheAccountsBanks) {
    Exec(kFilaCompleta);
    TProveedor origen;
    origen.SetCodigo("P001");
    ASSERT_EQ(origen.Consultar(*q_), 1);
    // Set by hand because this test stores no row for the account. It shows that the copy takes
    // the account's own data along with its number.
    origen.CuentaBancaria->IBAN = "ES11";
    origen.BancoCuenta->SetEntidad(2100);

    TProveedor p;
    // Bank codes unlike those of the source, 3000 and 81 against 2100 and 49, so that copied ones
    // would be noticed.
    p.BancoCuenta->SetEntidad(3000);
    p.BancoCuenta->SetSucursal(1);
    p.BancoPago->SetEntidad(81);
    p.CID = "mio";
    p.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    EXPECT_EQ(&p.Assign(origen), &p);
    EXPECT_EQ(p.PROVEEDOR_, "P001");
    EXPECT_EQ(p.NOMBRE, "Harinas del Norte");
    EXPECT_EQ(p.PROVINCIA, "Burgos (texto)");
    EXPECT_EQ(p.Provincia.PROVINCIA_, origen.Provincia.PROVINCIA_);
    EXPECT_EQ(p.Pais.PAIS_, origen.Pais.PAIS_);
    EXPECT_EQ(p.Municipio->MUNICIPIO_, 9059);
    EXPECT_EQ(p.FECHAALTA, origen.FECHAALTA);
    EXPECT_EQ(p.Vendedor->VENDEDOR_, "V7");
    EXPECT_EQ(p.FormaPago->GetCodigo(), 4);
    // The account number is copied but the bank codes are not, so the result is account
    // 1234567890123 under entity 3000, branch 1. A caller who wants the source's full account must
    // copy the entity and branch as well.
    EXPECT_EQ(p.CuentaBancaria->GetCuenta(), 1234567890123);
    EXPECT_EQ(p.CuentaBancaria->IBAN, "ES11");
    EXPECT_EQ(p.CuentaPago->GetCuenta(), 9876543210);
    EXPECT_EQ(p.INTST_TIPO, 'I');
    EXPECT_EQ(p.CONTROL_RIESGO_EN, 'C');
    EXPECT_EQ(p.TICKETBAI, 'S');
    // This supplier's banks keep their codes; the accounts keep their banks.
    EXPECT_EQ(p.BancoCuenta->ENTIDAD, 3000);
    EXPECT_EQ(p.BancoCuenta->SUCURSAL, 1);
    EXPECT_EQ(p.BancoPago->ENTIDAD, 81);
    EXPECT_EQ(p.CuentaBancaria->GetBanco(), p.BancoCuenta.get());
    EXPECT_EQ(p.CID, "mio");
    EXPECT_EQ(p.Ficheros->GetCount(), 1);
    // The source was loaded, yet the target stays new: the flags describe the object's own link
    // with the database and are not copied.
    ExpectFlags(p, true, false, false);
}

TEST_F(ProveedorTest, BalanceWrites) {
    Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, SALDO, DEBE, HABER) VALUES ('B1', 1, 2, 3)");
    TProveedor p;
    p.SetCodigo("B1");
    p.SetSaldo(42.5);
    p.DEBE = 7;
    p.HABER = 8;
    // Writes the balance held in the object. The other two methods take their amounts as
    // arguments.
    EXPECT_EQ(p.ActualizarSaldo(*s_), 1);
    EXPECT_EQ(Scalar("SELECT SALDO FROM PROVEEDOR").toDouble(), 42.5);
    // Replaces the stored 2 and 3 with the arguments. The object's own 7 and 8 are neither written
    // nor changed.
    EXPECT_EQ(p.ActualizarDebeHaber(*s_, 100, 250), 1);
    EXPECT_EQ(Scalar("SELECT DEBE FROM PROVEEDOR").toDouble(), 100.0);
    EXPECT_EQ(Scalar("SELECT HABER FROM PROVEEDOR").toDouble(), 250.0);
    EXPECT_EQ(p.DEBE, 7.0);
    EXPECT_EQ(p.HABER, 8.0);
    // Adds to the stored amounts and works the balance out again: 100 + 10 = 110, 250 + 30 = 280,
    // and 280 - 110 = 170. The earlier 42.5 is replaced, not added to, and the object keeps it
    // until it is read again.
    EXPECT_EQ(p.SumarDebeHaber(*s_, 10, 30), 1);
    EXPECT_EQ(Scalar("SELECT DEBE FROM PROVEEDOR").toDouble(), 110.0);
    EXPECT_EQ(Scalar("SELECT HABER FROM PROVEEDOR").toDouble(), 280.0);
    EXPECT_EQ(Scalar("SELECT SALDO FROM PROVEEDOR").toDouble(), 170.0);  // owed minus paid
    EXPECT_EQ(p.SALDO, 42.5);
    ExpectFlags(p, true, false, false);

    TProveedor nadie;
    nadie.SetCodigo("NADIE");
    // With no row for the code the three writes answer 0 and raise nothing, so the caller must
    // check the result to know whether the amounts were recorded.
    EXPECT_EQ(nadie.ActualizarSaldo(*s_), 0);
    EXPECT_EQ(nadie.ActualizarDebeHaber(*s_, 1, 1), 0);
    EXPECT_EQ(nadie.SumarDebeHaber(*s_, 1, 1), 0);
}

// Two terminals book against the same supplier: each adds its amounts to
// what is stored, whatever the other did since it read the supplier.
TEST(ProveedorSaldoConcurrenteTest, SumarDebeHaberKeepsWhatAnotherConnectionRecorded) {
    testsupport::TestDatabase base;
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, SALDO, DEBE, HABER) VALUES ('C1', 60, 40, 100)");
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, SALDO, DEBE, HABER) VALUES ('C2', NULL, NULL, NULL)");

    db::Transaction tr(base.db());
    db::Query q(tr);
    db::Statement s(tr);
    TProveedor p;
    p.SetCodigo("C1");
    ASSERT_EQ(p.Consultar(q), 1);
    // Ends the read before the other connection writes. From here on p holds amounts that will be
    // out of date: 40 and 100.
    tr.commit();

    auto otra = base.connectAgain();
    {
        db::Transaction tr2(*otra);
        db::Statement s2(tr2);
        TProveedor suyo;
        suyo.SetCodigo("C1");
        // Raises the stored HABER from 100 to 150 without p knowing.
        EXPECT_EQ(suyo.SumarDebeHaber(s2, 0, 50), 1);
        tr2.commit();
    }

    // Adds to what is stored now: 40 + 5 = 45, 150 + 10 = 160, balance 160 - 45 = 115. Adding to
    // the 100 that p read would give 110 and lose the other terminal's 50.
    EXPECT_EQ(p.SumarDebeHaber(s, 5, 10), 1);
    tr.commit();
    EXPECT_EQ(p.HABER, 100.0);  // the object is not changed
    EXPECT_EQ(base.scalar("SELECT DEBE FROM PROVEEDOR WHERE PROVEEDOR_ = 'C1'").toDouble(), 45.0);
    EXPECT_EQ(base.scalar("SELECT HABER FROM PROVEEDOR WHERE PROVEEDOR_ = 'C1'").toDouble(), 160.0);
    EXPECT_EQ(base.scalar("SELECT SALDO FROM PROVEEDOR WHERE PROVEEDOR_ = 'C1'").toDouble(), 115.0);

    // NULL amounts in the row count as 0.
    p.SetCodigo("C2");
    // From NULL amounts: 0 + 5 in DEBE, 0 + 10 in HABER, balance 10 - 5 = 5. Plain SQL addition
    // with a NULL would give NULL.
    EXPECT_EQ(p.SumarDebeHaber(s, 5, 10), 1);
    tr.commit();
    EXPECT_EQ(base.scalar("SELECT SALDO FROM PROVEEDOR WHERE PROVEEDOR_ = 'C2'").toDouble(), 5.0);
}

// ---- Contacts and portfolio -------------------------------------------------

TEST_F(ProveedorTest, ThePortfolioPointsBackAndInitEmptiesItAndTheContacts) {
    TProveedor p;
    ASSERT_TRUE(p.CarteraPagos);
    // The portfolio holds a bare pointer to its supplier. Init must empty the movements without
    // breaking that link, which is why it is checked again afterwards.
    EXPECT_EQ(p.CarteraPagos->Proveedor, &p);
    p.CarteraPagos->Movimientos.push_back(std::make_unique<TMvtoCarteraPago>());
    p.Contactos.push_back(std::make_unique<TContactoProveedor>());
    p.Contactos.push_back(std::make_unique<TContactoProveedor>());
    p.Init();
    EXPECT_TRUE(p.CarteraPagos->Movimientos.empty());
    EXPECT_EQ(p.CarteraPagos->Proveedor, &p);
    EXPECT_TRUE(p.Contactos.empty());
    EXPECT_EQ(p.ClearContactos(), 0);
}

TEST_F(ProveedorTest, ConsultarLoadsTheContactsInNumberOrder) {
    Exec(kFilaCompleta);
    // Number 5 is inserted before number 2, so a read without an explicit order could return them
    // the wrong way round.
    Exec("INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_, CONTACTO_NOMBRE, CONTACTO_PROVINCIA, PROVINCIA_, PAIS_, "
         "MUNICIPIO_, MUNICIPIO) VALUES ('P001', 5, 'Segunda', 'Álava', 1, 724, 59, 'Vitoria')");
    Exec("INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES ('P001', 2, 'Primera')");
    Exec("INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES ('OTRO', 1, 'Ajena')");
    TProveedor p;
    p.SetCodigo("P001");
    ASSERT_EQ(p.Consultar(*q_), 1);
    ASSERT_EQ(p.Contactos.size(), 2u);
    EXPECT_EQ(p.Contactos[0]->NUMEROCONT_, 2);
    EXPECT_EQ(p.Contactos[0]->CONTACTO_NOMBRE, "Primera");
    EXPECT_EQ(p.Contactos[1]->CONTACTO_NOMBRE, "Segunda");
    // The test stores no province row, so this name comes from the contact's own
    // CONTACTO_PROVINCIA text.
    EXPECT_EQ(p.Contactos[1]->Provincia.PROVINCIA, "Álava");
    EXPECT_EQ(p.Contactos[1]->Municipio->MUNICIPIO, "Vitoria");
    // A second read replaces the list.
    ASSERT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.Contactos.size(), 2u);
    // Called on its own, it gives the number of contacts read, replaces the list and closes the
    // query.
    EXPECT_EQ(p.ConsultarContactos(*q_), 2);
    EXPECT_FALSE(q_->active());
}

// Contacts are stored only by the update, each under its own number; a
// contact without one is numbered after the highest.
TEST_F(ProveedorEscrituraTest, ContactsAreStoredFromTheFirstUpdateUnderTheirNumbers) {
    TProveedor p;
    Rellenar(p);
    // The numbers have gaps, so renumbering from 1 would be noticed.
    for (int numero : {4, 7, 9}) {
        auto c = std::make_unique<TContactoProveedor>();
        c->NUMEROCONT_ = numero;
        c->CONTACTO_NOMBRE = "Contacto " + std::to_string(numero);
        p.Contactos.push_back(std::move(c));
    }
    ASSERT_EQ(p.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV").toInt(), 0);
    // Has no number. The highest in the list is 9, so the update gives it 10.
    p.Contactos.push_back(std::make_unique<TContactoProveedor>());
    p.Contactos.back()->CONTACTO_NOMBRE = "Sin número";
    ASSERT_EQ(p.Actualizar(*s_), 1);
    // The inner query fixes the order; joining the rows without it would leave the order of the
    // text open.
    EXPECT_EQ(Scalar("SELECT LIST(NUMEROCONT_ || ':' || CONTACTO_NOMBRE, ',') FROM (SELECT * FROM CONTACTOPROV "
                     "WHERE PROVEEDOR_ = 'W1' ORDER BY NUMEROCONT_)")
                  .toString(),
              "4:Contacto 4,7:Contacto 7,9:Contacto 9,10:Sin número");
    // The new number is also put back into the object. That way the next update stores the same
    // contact under 10 again and the total stays at 4.
    EXPECT_EQ(p.Contactos[3]->NUMEROCONT_, 10);
    ASSERT_EQ(p.Actualizar(*s_), 1);  // rewritten, not added
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV").toInt(), 4);
    // As with the attachments, an empty list empties the table for this supplier, so contacts must
    // be loaded before an update that is meant to keep them.
    p.ClearContactos();
    ASSERT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV").toInt(), 0);
    EXPECT_EQ(p.GuardarContactos(*s_), 0);  // nothing to insert
}

TEST_F(ProveedorEscrituraTest, ContactNullRulesAndATextOnlyProvince) {
    TProveedor p;
    Rellenar(p);
    // One contact with codes and one without. With a code, the province's name is stored and the
    // contact's free text is dropped; without one, the free text is what gets stored.
    auto con = std::make_unique<TContactoProveedor>();
    con->CONTACTO_NOMBRE = "Con códigos";
    con->Provincia.SetCodigo(41);
    con->Provincia.SetNombre("Sevilla");
    con->CONTACTO_PROVINCIA = "texto no guardado";
    con->Municipio->SetCodigo(41091);
    con->Municipio->SetNombre("Sevilla");
    auto sin = std::make_unique<TContactoProveedor>();
    sin->CONTACTO_NOMBRE = "Sin códigos";
    sin->CONTACTO_PROVINCIA = "Condado de Treviño";
    // Has to be cleared by hand: a contact starts with country 724, which is what the first
    // contact stores without setting it.
    sin->Pais.SetCodigo(0);
    sin->Municipio->SetNombre("sin código");
    p.Contactos.push_back(std::move(con));
    p.Contactos.push_back(std::move(sin));
    ASSERT_EQ(p.Insertar(*s_), 1);
    // The insert does not store contacts, so the update is needed to have rows to check.
    ASSERT_EQ(p.Actualizar(*s_), 1);
    // Neither contact brings a number, so they are numbered from 1 in list order: 1 is the one
    // with codes, 2 the one without.
    auto fila = [&](int n, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM CONTACTOPROV WHERE PROVEEDOR_ = 'W1' AND NUMEROCONT_ = " +
                      std::to_string(n));
    };
    EXPECT_EQ(fila(1, "CONTACTO_PROVINCIA").toString(), "Sevilla");
    EXPECT_EQ(fila(1, "PROVINCIA_").toInt(), 41);
    EXPECT_EQ(fila(1, "PAIS_").toInt(), 724);
    EXPECT_EQ(fila(1, "MUNICIPIO").toString(), "Sevilla");
    EXPECT_EQ(fila(2, "CONTACTO_PROVINCIA").toString(), "Condado de Treviño");
    EXPECT_TRUE(fila(2, "PROVINCIA_").isNull());
    EXPECT_TRUE(fila(2, "PAIS_").isNull());
    EXPECT_TRUE(fila(2, "MUNICIPIO_").isNull());
    // The municipality's name is dropped along with its missing code, the same rule as for the
    // supplier itself.
    EXPECT_TRUE(fila(2, "MUNICIPIO").isNull());
    EXPECT_EQ(fila(2, "CONTACTO_NIF").toString(), "");  // empty texts stay empty
}

TEST_F(ProveedorEscrituraTest, DeleteAndMissingUpdateWithContacts) {
    TProveedor p;
    Rellenar(p);
    p.Contactos.push_back(std::make_unique<TContactoProveedor>());
    ASSERT_EQ(p.Insertar(*s_), 1);
    ASSERT_EQ(p.Actualizar(*s_), 1);
    Exec("INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_) VALUES ('OTRO', 1)");
    // A contact under a code that has no supplier, used further down for the update and the delete
    // that find no row.
    Exec("INSERT INTO CONTACTOPROV (PROVEEDOR_, NUMEROCONT_) VALUES ('SINFILA', 1)");
    EXPECT_EQ(p.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV WHERE PROVEEDOR_ = 'W1'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV").toInt(), 2);

    // A code with no row keeps the contacts stored under it.
    TProveedor nadie;
    Rellenar(nadie);
    nadie.SetCodigo("SINFILA");
    // This object has no contacts, so an update that went on to replace the list would delete the
    // stored one. It must stop as soon as it finds no supplier row.
    EXPECT_EQ(nadie.Actualizar(*s_), 0);
    EXPECT_EQ(nadie.Eliminar(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONTACTOPROV WHERE PROVEEDOR_ = 'SINFILA'").toInt(), 1);
    EXPECT_TRUE(messages_.empty());
}

// The contacts' read failing does not fail the supplier's.
TEST(ProveedorSinContactosTest, ConsultarSwallowsAContactReadError) {
    testsupport::TestDatabase base;
    base.exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Sin tabla de contactos')");
    base.exec("DROP TABLE CONTACTOPROV");
    db::Transaction tr(base.db());
    db::Query q(tr);
    TProveedor p;
    p.SetCodigo("P1");
    // Put in beforehand to show that the old list does not survive a failed read; otherwise the
    // contacts of an earlier supplier could appear under this one.
    p.Contactos.push_back(std::make_unique<TContactoProveedor>());
    EXPECT_EQ(p.Consultar(q), 1);
    EXPECT_EQ(p.NOMBRE, "Sin tabla de contactos");
    EXPECT_TRUE(p.Contactos.empty());
    // The query is closed even when the error is swallowed, so the caller can use it again.
    EXPECT_FALSE(q.active());
    TProveedor otro;
    otro.SetCodigo("P1");
    // The error is absorbed by Consultar, not by ConsultarContactos. An empty list after Consultar
    // may therefore mean no contacts or a failed read, and calling this method directly tells them
    // apart.
    EXPECT_THROW(otro.ConsultarContactos(q), db::Error);  // alone, the error reaches the caller
}

}  // namespace
