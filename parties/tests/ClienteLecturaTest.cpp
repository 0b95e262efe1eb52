// Reading a customer against the engine: the column map, the joined read with
// its masters and satellites, the read by outside identifier, the balance
// reads and writes and the free-code search.
#include "db/Error.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/Ruta.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/Cliente.h"
#include "parties/GrupoCliente.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ClienteLecturaTest = MasterDbTest<>;

// Opens a one-row data set made of the given select list.
void Fila(db::Query &q, const std::string &columnas) {
    // The same query serves one case after another, so the previous row set is closed and its text
    // dropped before the new SELECT goes in.
    q.close();
    q.sql().clear();
    // RDB$DATABASE is Firebird's system table with exactly one row, so a list of constants comes
    // back as one row without touching CLIENTE. The alias of each constant is the column name the
    // customer's loader will look for.
    q.sql().add("SELECT " + columnas + " FROM RDB$DATABASE");
    q.open();
}

// Each case selects only the few columns it is about, loads them into a fresh customer and runs
// its own checks, then the checks common to all cases.
TEST_F(ClienteLecturaTest, SetDatosReadsEachColumnByItsRule) {
    struct Caso {
        const char *columnas;
        std::function<void(const TCliente &)> comprobar;
    };
    std::vector<Caso> casos = {
        {"'S' AS CONRECARGO, 's' AS EXENTOIVA, 'SI' AS CLIVALIDADO, ' S' AS EFACTURABLE, CAST(NULL AS CHAR(1)) AS "
         "SINCRONIZADO, 'S' AS ENVIO_PROMOCIONES, 'N' AS ENVIO_FELICITACIONES",
         [](auto &c) {
             // Of the values tried here only an exact upper-case 'S' reads as true. Lower case, a
             // longer word, a leading blank and NULL all read as false.
             EXPECT_TRUE(c.CONRECARGO);
             EXPECT_FALSE(c.EXENTOIVA);
             EXPECT_FALSE(c.CLIVALIDADO);
             EXPECT_FALSE(c.EFACTURABLE);
             EXPECT_FALSE(c.SINCRONIZADO);
             EXPECT_TRUE(c.ENVIO_PROMOCIONES);
             EXPECT_FALSE(c.ENVIO_FELICITACIONES);
         }},
        {"CAST(NULL AS VARCHAR(1)) AS CONTROL_RIESGO, 'A' AS CONTROL_RIESGO_EN",
         [](auto &c) {
             // NULL gives the default letter, 'N' here. CONTROL_RIESGO_EN is not cut to its first
             // letter: the single letter 'A' falls back to 'F', while the word 'Albaran' in the
             // next case gives 'A'.
             EXPECT_EQ(c.CONTROL_RIESGO, 'N');
             EXPECT_EQ(c.CONTROL_RIESGO_EN, 'F');
         }},
        {"'' AS CONTROL_RIESGO, 'Albaran' AS CONTROL_RIESGO_EN",
         [](auto &c) {
             // An empty string is not treated as NULL: it leaves a zero character, where NULL gave
             // 'N' in the case before.
             EXPECT_EQ(c.CONTROL_RIESGO, '\0');
             EXPECT_EQ(c.CONTROL_RIESGO_EN, 'A');
         }},
        {"'Siempre' AS CONTROL_RIESGO",
         [](auto &c) {
             // CONTROL_RIESGO does take the first character of a longer text, unlike
             // CONTROL_RIESGO_EN.
             EXPECT_EQ(c.CONTROL_RIESGO, 'S');
             EXPECT_EQ(c.CONTROL_RIESGO_EN, 'x');  // not in the row: kept
         }},
        {"' 01 ' AS TIPOOPER, 'No' AS ACTIVO, '' AS CEE",
         [](auto &c) {
             // Blanks on both sides are trimmed from the operation type, whereas the ' S' flag
             // above is compared with its blank still in place.
             EXPECT_EQ(c.TIPOOPER, "01");
             EXPECT_EQ(c.ACTIVO, 'N');
             EXPECT_EQ(c.CEE, '\0');
         }},
        {"2 AS LOPD_FIRMADO, 5 AS TABLA_DTOS", [](auto &c) {
             // The column is a number read as a flag: 2 is true, and the next cases show -1, 0 and
             // NULL as false, so only values above zero count. TABLA_DTOS fills the code of the
             // embedded rate object, not a plain field of the customer.
             EXPECT_TRUE(c.LOPD_FIRMADO);
             EXPECT_EQ(c.TablaDtos->TARIFA_, 5);
         }},
        {"-1 AS LOPD_FIRMADO", [](auto &c) { EXPECT_FALSE(c.LOPD_FIRMADO); }},
        {"0 AS LOPD_FIRMADO", [](auto &c) { EXPECT_FALSE(c.LOPD_FIRMADO); }},
        {"CAST(NULL AS SMALLINT) AS LOPD_FIRMADO", [](auto &c) { EXPECT_FALSE(c.LOPD_FIRMADO); }},
        {"CAST(NULL AS VARCHAR(10)) AS NIF, CAST(NULL AS DOUBLE PRECISION) AS IMPRIESGO, CAST(NULL AS DATE) AS "
         "FECHA_NAC, CAST(NULL AS INTEGER) AS TIPOEFACTURA",
         [](auto &c) {
             // NULL overwrites the member with the empty value of its type: an empty text, 0.0,
             // day 0 or 0.
             EXPECT_EQ(c.NIF, "");
             EXPECT_EQ(c.IMPRIESGO, 0.0);
             EXPECT_EQ(c.FECHA_NAC.days(), 0.0);
             EXPECT_EQ(c.TIPOEFACTURA, 0);
         }},
        {"28 AS PROVINCIA_, 620 AS PAIS_, 13 AS AUTONOMIA_, 'Madrid' AS AUTONOMIA, 'Madrid' AS provincia, 'Portugal' "
         "AS pais",
         [](auto &c) {
             // PROVINCIA and Provincia differ only in case: the first is the text stored with the
             // customer, the second an embedded object with its own code, region and country. The
             // lower-case aliases still match because Firebird folds unquoted names to upper case.
             EXPECT_EQ(c.Provincia.PROVINCIA_, 28);
             EXPECT_EQ(c.Provincia.AUTONOMIA_, 13);
             EXPECT_EQ(c.Provincia.AUTONOMIA, "Madrid");
             // One PAIS_ column feeds two objects, the customer's country and the country inside
             // its province, so both must hold 620.
             EXPECT_EQ(c.Provincia.Pais->PAIS_, 620);
             EXPECT_EQ(c.Pais.PAIS_, 620);
             EXPECT_EQ(c.PROVINCIA, "Madrid");
             EXPECT_EQ(c.PAIS, "Portugal");
             EXPECT_EQ(c.Provincia.PROVINCIA, "");  // the name comes with the province's own read
         }},
        {"70000 AS NCOPIASDOCS, 32770 AS DIAPAGO1",
         [](auto &c) {
             // Values too wide for a 16-bit member wrap instead of failing the load: 70000 becomes
             // 70000 - 65536 = 4464, and 32770 becomes 32770 - 65536 = -32766. A 32-bit member
             // behaves differently, as the failed-read test shows.
             EXPECT_EQ(c.NCOPIASDOCS, static_cast<std::uint16_t>(70000));
             EXPECT_EQ(c.DIAPAGO1, static_cast<std::int16_t>(32770));
         }},
        {"CAST(1234567890123 AS BIGINT) AS CUENTA_COBRO, 49 AS ENTIDAD_COBRO, 7 AS SUCURSAL_COBRO, 'V9' AS "
         "VENDEDOR_CLI, 'L01' AS oc_codigo, 'CID' AS CLIENTE_CID",
         [](auto &c) {
             // 1234567890123 is beyond the 32-bit limit of 2147483647, so this check breaks if the
             // account number is ever read or held as an int.
             EXPECT_EQ(c.CuentaCobro->CUENTA_, 1234567890123);
             EXPECT_EQ(c.BancoCobro->ENTIDAD, 49);
             EXPECT_EQ(c.BancoCobro->SUCURSAL, 7);
             EXPECT_EQ(c.Vendedor->VENDEDOR_, "V9");
             EXPECT_EQ(c.CentrosAdministrativos->OC_CODIGO, "L01");
             EXPECT_EQ(c.CID, "CID");
         }},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.columnas);
        TCliente c;
        // Cleared so that the last check of the loop proves the load itself links the card back to
        // its customer.
        c.TarjetaFidelizacion->Cliente = nullptr;
        // A marker that none of the loading rules above produces; finding it afterwards means the
        // column was absent and the member was left alone.
        c.CONTROL_RIESGO_EN = 'x';
        Fila(*q_, k.columnas);
        // A row that lacks most of the mapped columns is still a full success: the result is 1 and
        // the flags below are set.
        EXPECT_EQ(c.CargarDatos(*q_), 1);
        k.comprobar(c);
        EXPECT_TRUE(c.Cargado);
        EXPECT_FALSE(c.Nuevo);
        EXPECT_EQ(c.INTST_TIPO, 'E');
        EXPECT_EQ(c.TarjetaFidelizacion->Cliente, &c);
    }
}

TEST_F(ClienteLecturaTest, ADataSetWithTwoColumnsLoadsOnlyThose) {
    TCliente c;
    c.Init();
    // Values are planted in plain fields, in the embedded province and in linked masters, so the
    // checks after the load can tell a kept member from one reset to its default.
    c.NIF = "B123";
    c.DTO = 5;
    c.Provincia.SetCodigo(41);
    c.FormaPago->SetCodigo(4);
    c.Grupo->GRUPO_CLIENTE_ = "MAYOR";
    Fila(*q_, "15 AS CLIENTE_, 'Bar Sol' AS NOMBRE");
    c.SetDatos(*q_);
    EXPECT_EQ(c.CLIENTE_, 15);
    EXPECT_EQ(c.NOMBRE, "Bar Sol");
    EXPECT_EQ(c.INTST_TIPO, 'E');
    EXPECT_EQ(c.NIF, "B123");
    EXPECT_EQ(c.DTO, 5.0);
    // TIPOOPER is not in the row, so this is the value the object already had before the load.
    EXPECT_EQ(c.TIPOOPER, "01");
    EXPECT_EQ(c.Provincia.PROVINCIA_, 41);
    EXPECT_EQ(c.FormaPago->FORMAPAGO_, 4);
    EXPECT_EQ(c.Grupo->GRUPO_CLIENTE_, "MAYOR");
    EXPECT_TRUE(c.Cargado);
}

TEST_F(ClienteLecturaTest, AFailedReadStopsTheLoadAndLeavesTheFlags) {
    TCliente c;
    c.Init();
    // NIF comes before DTO in the map and is taken; DTO is no number, so the
    // walk stops there and EMAIL, which comes later, is not read.
    Fila(*q_, "'B99' AS NIF, 'abc' AS DTO, 'Nunca' AS EMAIL");
    // The failure shows only in the result, 0 instead of 1. What was read before the bad column
    // stays in the object, so after a 0 the customer is a mix of new and old values.
    EXPECT_EQ(c.CargarDatos(*q_), 0);
    EXPECT_EQ(c.NIF, "B99");
    EXPECT_EQ(c.EMAIL, "");
    // State flags change only once the whole walk has succeeded, so a partly filled customer still
    // counts as new and not loaded.
    EXPECT_EQ(c.INTST_TIPO, '\0');
    EXPECT_TRUE(c.Nuevo);
    EXPECT_FALSE(c.Cargado);
    // 99999999999 does not fit the 32-bit customer code, which fails the load rather than wrapping
    // as the 16-bit members do; NOMBRE is then never reached.
    Fila(*q_, "CAST(99999999999 AS BIGINT) AS CLIENTE_, 'Nunca' AS NOMBRE");
    c.SetDatos(*q_);  // silent
    EXPECT_EQ(c.NOMBRE, "");
    EXPECT_FALSE(c.Cargado);
}

// Seeds customer 50 with a row behind each link the joined read follows, plus satellites, so that
// tests can compare a complete customer with sparse or missing ones.
class ClienteConsultaTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called explicitly, and before the
        // first Exec.
        MasterDbTest::SetUp();
        Exec("INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA, PAIS_) VALUES (13, 'Comunidad de Madrid', 724)");
        Exec("INSERT INTO PROVINCIA (PROVINCIA_, PAIS_, PROVINCIA, AUTONOMIA_) VALUES (28, 724, 'Madrid', 13)");
        // CTACONTABLE exists in the payment method, the bank, the bank account and the customer.
        // Each row gets a different number, so a join that mixes up the same-named columns shows
        // in the checks.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (4, 'Recibo', '5700004')");
        Exec("INSERT INTO RUTA (RUTA_, DESCRIPCION_RUTA) VALUES ('NORTE', 'Ruta norte')");
        Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD, CTACONTABLE, BIC) VALUES (2100, 10, 'Caja', "
             "'5720000', 'CAIXESBB')");
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, IBAN) VALUES (2100, 10, "
             "1234567890, 45, '5720001', 'ES7621000010451234567890')");
        Exec("INSERT INTO GRUPO_CLIENTE (GRUPO_CLIENTE_, DESC_GRUPO_CLIENTE) VALUES ('MAYOR', 'Mayoristas')");
        Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION, FIDE_TT_PUNTOS_ACUM) VALUES (3, "
             "'Oro', 2)");
        Exec("INSERT INTO FACE_CENTROS_ADMINISTRATIVOS (OC_CODIGO, OC_NOMBRE, OG_CODIGO, OG_NOMBRE, UT_CODIGO, "
             "UT_NOMBRE) VALUES ('L01', 'Intervención', 'L02', 'Alcaldía', 'L03', 'Registro')");
        Exec("INSERT INTO A3INNUVA_CLIENTE (CLIENTE_, CLIENTE_CID) VALUES (50, 'A3-0050')");
        // The amounts agree with each other: SALDO 60 is DEBE 100 less HABER 40. The balance tests
        // start from these figures.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, CTACONTABLE, FORMAPAGO_, RUTA_, ENTIDAD, SUCURSAL, "
             "CUENTA_, GRUPO, TFIDE_NUMERO_, TFIDE_TIPO_, TFIDE_SALDO, PROVINCIA_, PAIS_, PROVINCIA, PAIS, OC_CODIGO, OG_CODIGO, "
             "UT_CODIGO, CONRECARGO, ACTIVO, TIPOOPER, SALDO, DEBE, HABER, IMPRIESGO, IDSINQRO, FECHAALTA) VALUES "
             "(50, 'Bar Sol', 'B50', '4300050', 4, 'NORTE', 2100, 10, 1234567890, 'MAYOR', 'T-50', 3, 35, 28, 724, "
             "'Madrid', 'España', 'L01', 'L02', 'L03', 'S', 'S', '01', 60, 100, 40, 500, 7001, '2024-03-05')");
        // Addresses and contacts go in with the higher number first (7 then 3, 5 then 2), and the
        // notes oldest first. The expected order differs from the insertion order in all three, so
        // it has to come from the read.
        Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (50, 7, 'Almacén')");
        Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (50, 3, 'Terraza')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (50, 5, 'Luis')");
        Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (50, 2, 'Ana')");
        Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (50, '2024-01-10', 'Primera visita')");
        Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (50, '2024-02-20', 'Pide tarifa')");
        Exec("INSERT INTO FICHERO_CLIENTE (CLIENTE_, DESCRIPCION, PATH) VALUES (50, 'Contrato', '/docs/c50.pdf')");
    }
};

TEST_F(ClienteConsultaTest, ReadsTheCustomerWithEveryJoinedMasterAndSatellite) {
    TCliente c;
    // Raised beforehand so that the check near the end proves a successful read lowers it.
    c.SubcuentasModificadas = true;
    c.SetCodigo(50);
    ASSERT_EQ(c.Consultar(*q_), 1);
    // The caller's query is borrowed: the read must hand it back closed, ready for the next
    // statement.
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(c.NOMBRE, "Bar Sol");
    EXPECT_TRUE(c.CONRECARGO);
    EXPECT_EQ(c.FECHAALTA, db::DateTime::fromParts(2024, 3, 5));
    // Each embedded ledger account is its own table's.
    EXPECT_EQ(c.CTACONTABLE, "4300050");
    EXPECT_EQ(c.FormaPago->FORMAPAGO_, 4);
    EXPECT_EQ(c.FormaPago->DESCRIPCION, "Recibo");
    EXPECT_EQ(c.FormaPago->CTACONTABLE, "5700004");
    EXPECT_EQ(c.CuentaBancaria->CUENTA_, 1234567890);
    EXPECT_EQ(c.CuentaBancaria->IBAN, "ES7621000010451234567890");
    EXPECT_EQ(c.CuentaBancaria->CTACONTABLE, "5720001");
    EXPECT_EQ(c.BancoCuenta->ENTIDAD, 2100);
    EXPECT_EQ(c.BancoCuenta->NOMBREENTIDAD, "Caja");
    EXPECT_EQ(c.BancoCuenta->CTACONTABLE, "5720000");
    EXPECT_EQ(c.Ruta->DESCRIPCION, "Ruta norte");
    EXPECT_EQ(c.Grupo->DESC_GRUPO_CLIENTE, "Mayoristas");
    EXPECT_EQ(c.TarjetaFidelizacion->TFIDE_NUMERO_, "T-50");
    EXPECT_EQ(c.TarjetaFidelizacion->TFIDE_TIPO_->FIDE_TT_TIPO_, 3);
    EXPECT_EQ(c.TarjetaFidelizacion->TFIDE_TIPO_->FIDE_TT_PUNTOS_ACUM, 2);
    EXPECT_EQ(c.TarjetaFidelizacion->TFIDE_SALDO, 35);
    EXPECT_EQ(c.TarjetaFidelizacion->Cliente, &c);
    EXPECT_EQ(c.CID, "A3-0050");
    // Region from the join, names from the province's and the country's reads.
    EXPECT_EQ(c.Provincia.PROVINCIA_, 28);
    EXPECT_EQ(c.Provincia.AUTONOMIA_, 13);
    EXPECT_EQ(c.Provincia.PROVINCIA, "Madrid");
    EXPECT_EQ(c.Pais.PAIS, "España");
    EXPECT_EQ(c.CentrosAdministrativos->OG_NOMBRE, "Alcaldía");
    EXPECT_EQ(c.CentrosAdministrativos->UT_NOMBRE, "Registro");
    // Satellites in their order.
    ASSERT_EQ(c.DireccionesEnvio.size(), 2u);
    // Ordered by number: 3 comes before 7.
    EXPECT_EQ(c.DireccionesEnvio[0]->ENVIO_Direccion, "Terraza");
    // Delivery addresses come back without a link to their customer, while the follow-up notes
    // checked below do point to it. Code that gets an address from this read cannot go through
    // Cliente.
    EXPECT_EQ(c.DireccionesEnvio[0]->Cliente, nullptr);
    ASSERT_EQ(c.Contactos.size(), 2u);
    EXPECT_EQ(c.Contactos[0]->CONTACTO_NOMBRE, "Ana");
    EXPECT_EQ(c.Contactos[0]->NUMEROCONT_, 2);
    ASSERT_EQ(c.Seguimientos.size(), 2u);
    // Notes come newest first: 20 February before 10 January.
    EXPECT_EQ(c.Seguimientos[0]->OBSERVACIONES, "Pide tarifa");
    EXPECT_EQ(c.Seguimientos[1]->Cliente, &c);
    EXPECT_EQ(c.Ficheros->GetCount(), 1);
    EXPECT_EQ(c.Ficheros->GetItem(0)->PATH, "/docs/c50.pdf");
    EXPECT_FALSE(c.SubcuentasModificadas);
    EXPECT_TRUE(c.Cargado);
    EXPECT_FALSE(c.Nuevo);
    EXPECT_FALSE(c.Modificado);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ClienteConsultaTest, WithoutJoinedRowsTheMastersHaveNoLedgerAccount) {
    // Payment method 9 has no row in FORMAPAGO and the bank columns are left NULL, so the customer
    // must survive joins that find nothing.
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE, FORMAPAGO_) VALUES (51, 'Sin banco', '4300051', 9)");
    TCliente c;
    c.SetCodigo(51);
    ASSERT_EQ(c.Consultar(*q_), 1);
    EXPECT_EQ(c.CTACONTABLE, "4300051");
    // The code comes from the customer's own row and is kept even though no payment method matches
    // it.
    EXPECT_EQ(c.FormaPago->FORMAPAGO_, 9);
    // The customer's own '4300051' must not leak into a master through the shared column name; an
    // unmatched master gets an empty account.
    EXPECT_EQ(c.FormaPago->CTACONTABLE, "");
    EXPECT_EQ(c.CuentaBancaria->CTACONTABLE, "");
    EXPECT_EQ(c.BancoCuenta->CTACONTABLE, "");
    EXPECT_TRUE(c.DireccionesEnvio.empty());
    EXPECT_EQ(c.CID, "");
}

TEST_F(ClienteConsultaTest, AMissingCodeChangesNothing) {
    TCliente c;
    c.SetCodigo(50);
    ASSERT_EQ(c.Consultar(*q_), 1);
    // The object still holds everything read for customer 50 when its code changes. The failed
    // read clears nothing, so 50's satellites and masters now sit beside code 404, and a caller
    // must look at the result before using them.
    c.SetCodigo(404);
    c.NOMBRE = "En memoria";
    EXPECT_EQ(c.Consultar(*q_), 0);
    EXPECT_FALSE(q_->active());
    EXPECT_EQ(c.CLIENTE_, 404);
    EXPECT_EQ(c.NOMBRE, "En memoria");
    EXPECT_EQ(c.DireccionesEnvio.size(), 2u);
    EXPECT_EQ(c.Contactos.size(), 2u);
    EXPECT_EQ(c.Seguimientos.size(), 2u);
    EXPECT_EQ(c.FormaPago->CTACONTABLE, "5700004");
}

// A stored value the customer cannot hold (here a type code beyond 32 bits in
// a widened column): the read reports the failure instead of a half-loaded
// customer that a later update would write back.
TEST(ClienteConsultaFallidaTest, ARowThatFailsToLoadReachesTheCaller) {
    testsupport::TestDatabase base;
    // Widening the column lets the engine store 99999999999, which the customer's 32-bit member
    // cannot take. The error therefore arises while the row is loaded, not while it is inserted.
    base.exec("ALTER TABLE CLIENTE ALTER COLUMN TIPOEFACTURA TYPE BIGINT");
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, TIPOEFACTURA) VALUES (52, 'Roto', 99999999999)");
    base.exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (52, 1, 'Ana')");
    db::Transaction tr(base.db());
    db::Query q(tr);
    TCliente c;
    c.SetCodigo(52);
    // Consultar already uses 0 for "no such customer", so a row that exists but cannot be loaded
    // has to be told apart by an exception. CargarDatos alone would just return 0.
    EXPECT_THROW(c.Consultar(q), db::Error);
    // The query is closed on the exception path too, so the caller can go on using it.
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(c.Cargado);
    EXPECT_TRUE(c.Contactos.empty());  // the satellites were not read
}

TEST_F(ClienteConsultaTest, ByOutsideIdentifier) {
    // Two customers share identifier 8000 on purpose, to show what the read does when the
    // identifier is not unique.
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, IDSINQRO) VALUES (60, 'Gemelo A', 8000)");
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, IDSINQRO) VALUES (61, 'Gemelo B', 8000)");
    struct Caso {
        int id;
        int esperado;
        std::vector<int> codigos;  // any of these
    };
    // The result tells none, one and two matches apart. With two, either customer may be the one
    // loaded, so the test accepts 60 or 61; with none, the code set beforehand, 33, stays.
    for (const Caso &k : {Caso{9999, 0, {33}}, Caso{7001, 1, {50}}, Caso{8000, 2, {60, 61}}}) {
        SCOPED_TRACE(k.id);
        TCliente c;
        c.SetCodigo(33);
        c.SetIdSinqro(k.id);
        EXPECT_EQ(c.ConsultarPorIdSinqro(*q_), k.esperado);
        EXPECT_FALSE(q_->active());
        EXPECT_NE(std::find(k.codigos.begin(), k.codigos.end(), c.CLIENTE_), k.codigos.end()) << c.CLIENTE_;
        EXPECT_EQ(c.IDSINQRO, k.id);
        if (k.esperado > 0) {
            EXPECT_TRUE(c.Cargado);
            EXPECT_NE(c.NOMBRE, "");
        }
    }
}

TEST_F(ClienteConsultaTest, BalanceReadAndWrites) {
    TCliente c;
    c.SetCodigo(50);
    // The balance is returned, and the debit, credit and risk limit are refreshed in the object
    // along with it.
    EXPECT_EQ(c.ConsultarSaldo(*q_), 60.0);
    EXPECT_EQ(c.DEBE, 100.0);
    EXPECT_EQ(c.HABER, 40.0);
    EXPECT_EQ(c.IMPRIESGO, 500.0);
    EXPECT_FALSE(c.Cargado);  // no flag changes

    c.SetSaldo(75.5);
    // Writes the SALDO held in the object; the result is 1 because one row was updated.
    EXPECT_EQ(c.ActualizarSaldo(*s_), 1);
    EXPECT_EQ(Scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_ = 50").toDouble(), 75.5);

    // The amounts replace the stored ones instead of adding to them: DEBE ends at 300, not 400.
    // SumarDebeHaber is the call that adds.
    EXPECT_EQ(c.ActualizarDebeHaber(*s_, 300, 120), 1);
    EXPECT_EQ(c.DEBE, 100.0);  // the fields stay
    EXPECT_EQ(Scalar("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 50").toDouble(), 300.0);
    EXPECT_EQ(Scalar("SELECT HABER FROM CLIENTE WHERE CLIENTE_ = 50").toDouble(), 120.0);

    TCliente nadie;
    nadie.SetCodigo(404);
    nadie.SALDO = 3;
    // With no row to read, the balance already in memory comes back, so this result alone does not
    // reveal that the customer does not exist.
    EXPECT_EQ(nadie.ConsultarSaldo(*q_), 3.0);
    // Writing to an unknown code is no error; the 0 result is the only sign that nothing was
    // stored.
    EXPECT_EQ(nadie.ActualizarDebeHaber(*s_, 1, 1), 0);
    EXPECT_EQ(nadie.SumarDebeHaber(*s_, 1, 1), 0);
}

TEST_F(ClienteConsultaTest, FreeCodeInARange) {
    // Leaves one gap, 104, in the first block; the loop below fills 201 to 209 without any gap.
    for (int codigo : {101, 102, 103, 105}) Exec("INSERT INTO CLIENTE (CLIENTE_) VALUES (" + std::to_string(codigo) + ")");
    for (int codigo = 201; codigo <= 209; ++codigo)
        Exec("INSERT INTO CLIENTE (CLIENTE_) VALUES (" + std::to_string(codigo) + ")");
    TCliente c;
    struct Caso {
        int inicial, final;
        std::optional<int> esperado;
    };
    // Both ends of the range count: 100 is returned when the lower end is free, and 210 when only
    // the upper end is. From 101 the search passes 101, 102 and 103 and stops at 104. A full
    // range, a single taken code and a range whose start lies beyond its end all give no value.
    for (const Caso &k : {Caso{101, 199999, 104}, Caso{100, 199, 100}, Caso{104, 110, 104}, Caso{300, 399, 300},
                          Caso{201, 210, 210}, Caso{201, 209, std::nullopt}, Caso{205, 205, std::nullopt},
                          Caso{210, 201, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(k.inicial) + ".." + std::to_string(k.final));
        EXPECT_EQ(c.GetPrimerCodigoLibreRango(*q_, k.inicial, k.final), k.esperado);
        EXPECT_FALSE(q_->active());
    }
}

// Two terminals book against the same customer: each adds its amounts to
// what is stored, whatever the other did since it read the customer.
TEST(ClienteSaldoConcurrenteTest, SumarDebeHaberKeepsWhatAnotherConnectionRecorded) {
    testsupport::TestDatabase base;
    base.exec("INSERT INTO CLIENTE (CLIENTE_, SALDO, DEBE, HABER) VALUES (70, 60, 100, 40)");

    db::Transaction tr(base.db());
    db::Query q(tr);
    db::Statement s(tr);
    TCliente c;
    c.SetCodigo(70);
    // This terminal now remembers DEBE 100, HABER 40 and SALDO 60, figures that will be out of
    // date by the time it books.
    c.ConsultarSaldo(q);
    // Ends the first transaction before the other terminal writes, so its own booking later runs
    // after that change has been committed.
    tr.commit();

    auto otra = base.connectAgain();
    {
        db::Transaction tr2(*otra);
        db::Statement s2(tr2);
        TCliente suyo;
        suyo.SetCodigo(70);
        EXPECT_EQ(suyo.SumarDebeHaber(s2, 50, 0), 1);
        // Until this commit the other connection could not see the added 50. Afterwards the row
        // holds DEBE 150 and SALDO 110.
        tr2.commit();
    }

    EXPECT_EQ(c.SumarDebeHaber(s, 10, 5), 1);
    tr.commit();
    EXPECT_EQ(c.DEBE, 100.0);  // the object is not changed
    // 100 + 50 + 10 = 160, and SALDO is 60 + 50 + 10 - 5 = 115. Writing from the remembered
    // figures would give 110 and 65 and lose the other terminal's 50.
    EXPECT_EQ(base.scalar("SELECT DEBE FROM CLIENTE WHERE CLIENTE_ = 70").toDouble(), 160.0);
    EXPECT_EQ(base.scalar("SELECT HABER FROM CLIENTE WHERE CLIENTE_ = 70").toDouble(), 45.0);
    EXPECT_EQ(base.scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_ = 70").toDouble(), 115.0);

    // NULL amounts in the row count as 0.
    base.exec("INSERT INTO CLIENTE (CLIENTE_, SALDO, DEBE, HABER) VALUES (71, NULL, NULL, NULL)");
    // The object still carries customer 70's amounts; only the code changes. The sum must come
    // from the stored row and the arguments alone.
    c.SetCodigo(71);
    EXPECT_EQ(c.SumarDebeHaber(s, 8, 3), 1);
    tr.commit();
    // 0 + 8 - 3 = 5. In SQL, NULL plus a number is NULL, so without a substitute for NULL the
    // booking would be lost.
    EXPECT_EQ(base.scalar("SELECT SALDO FROM CLIENTE WHERE CLIENTE_ = 71").toDouble(), 5.0);
}

}  // namespace
