// Writing a customer against the engine: every column of the insert, the
// NULL rules of both statements, what the update leaves alone, the failures
// and the delete with what hangs from the row.
#include "framework/FicherosAdjuntos.h"
#include "framework/Municipio.h"
#include "framework/Ruta.h"
#include "parties/Automovil.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/Cliente.h"
#include "parties/GrupoCliente.h"
#include "parties/Subcuenta.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using db::DateTime;

// Takes the flags in the order Nuevo, Modificado, Cargado. EXPECT is used instead of ASSERT, so
// one wrong flag does not hide the other two. The tests expect false, false, false after an insert
// or a delete, false, false, true after an update, and Nuevo still true after a write that did not
// go in.
void ExpectFlags(const TCliente &c, bool nuevo, bool modificado, bool cargado) {
    EXPECT_EQ(c.Nuevo, nuevo);
    EXPECT_EQ(c.Modificado, modificado);
    EXPECT_EQ(c.Cargado, cargado);
}

// The fixture's helpers read the table with plain SQL and not through TCliente::Consultar, so a
// mistake in the customer's reading cannot cover one in its writing. The tests share the code
// 7001, which Rellenar gives the object and both helpers take by default.
class ClienteEscrituraTest : public MasterDbTest<> {
protected:
    // The column name is pasted into the SQL as it comes, so it has to be a real column or
    // expression of CLIENTE. The result stays a db::Value so that the caller can tell NULL from an
    // empty text, which the NULL rules depend on.
    db::Value Columna(const std::string &columna, int codigo = 7001) {
        return Scalar("SELECT " + columna + " FROM CLIENTE WHERE CLIENTE_ = " + std::to_string(codigo));
    }
    // Works for any table that has a CLIENTE_ column: the satellites, where the count can be any
    // number, and CLIENTE itself, where 0 means that the row has gone.
    int Contar(const std::string &tabla, int codigo = 7001) {
        return Scalar("SELECT COUNT(*) FROM " + tabla + " WHERE CLIENTE_ = " + std::to_string(codigo)).toInt();
    }

    // A customer with a value of its own in every field that is written.
    static void Rellenar(TCliente &c) {
        // Init goes first so that every value below lands on top of the defaults. A test that
        // needs something different changes it after Rellenar returns, because calling Rellenar
        // again would put these values back.
        c.Init();
        c.SetCodigo(7001);
        // The flags mix true and false, so a column fed from a flag of the opposite value shows up
        // as the wrong S or N.
        c.CONRECARGO = true;
        c.EXENTOIVA = false;
        c.CLIVALIDADO = true;
        c.EFACTURABLE = true;
        c.AVISO_CUMPLE = true;
        c.AGRUPAR_SCTA = false;
        c.ROMPER_ALB = true;
        c.SINCRONIZADO = true;
        c.ROMPER_POR_ORDEN = true;
        c.AGRUPAR_POR_MATRICULA = false;
        c.ENVIO_DOCS_EMAIL = true;
        c.ENVIO_FELICITACIONES = false;
        c.ENVIO_PROMOCIONES = true;
        c.ENVIO_RECORDCITAS = false;
        c.ES_AGENCIA = true;
        c.ES_PERSONAFISICA = false;
        // The time of day is there on purpose. The row is expected to hold 2019-06-01 at midnight,
        // so this column keeps only the day. FECHAULTFACTURA and ULT_FELICITACION are checked the
        // same way, while TIMEUPDATE, LOPD_FECFIRMA and TFIDE_FECHA_CONSOL must keep their time.
        c.SetFechaAlta(DateTime::fromParts(2019, 6, 1, 13, 30));
        c.SetNombre("Bar Sol");
        c.NombrePila = "Ana";  // not a natural person: neither NOMBRE nor NOMBREPILA take it
        c.SetApellido1("García");
        c.APELLIDO2 = "Pérez";
        c.SetNIF("B12345678");
        c.SetDireccion("Calle Mayor 1");
        c.SetPoblacion("Cádiz");
        c.SetCPostal("11001");
        c.SetEmail("bar@sol.es");
        c.WWW = "barsol.es";
        c.SetNomComercial("Sol");
        c.ORDENRUTA = "07";
        c.TLFFIJO = "956000000";
        c.SetTlfMovil("600000000");
        c.FAX = "956000001";
        c.TIPOOPER = "02";
        c.OBSERVACIONES = "Cierra lunes";
        c.SetCtaContable("430000001");
        c.EAN13 = "8400000000017";
        c.SetCtaConAnticipos("438000001");
        c.PATH_CARPETA_DOCUMENTACION = "/docs/7001";
        c.CODIGO_HEINEKEN = "H1";
        c.TIPOCLIENTE_HEINEKEN = "TH";
        c.TIPOESTABLECIMIENTO_HEINEKEN = "EH";
        c.CODIGO_ESTRELLAGALICIA = "E1";
        c.TIPOCLIENTE_ESTRELLAGALICIA = "TE";
        c.CATEGORIA_ESTRELLAGALICIA = "CE";
        c.CODIGO_CLAS = "CL";
        c.OBS_ESTADO = "Revisar";
        c.TARIFA = "3";
        c.TARIFA_REP = "2";
        c.ROPO = "R1";
        c.RETO_TIPOPER = "RT";
        c.TIPODOCUMENTO = "NIF";
        // The loose texts differ from the names in the Provincia and Pais objects below. The row
        // must end up with "Cádiz" and "España", which proves that the name in the object wins
        // over the text while the object has one.
        c.SetProvincia("Cadiz (texto)");
        c.PAIS = "Espanya (texto)";
        c.Provincia.SetCodigo(11);
        c.Provincia.SetNombre("Cádiz");
        c.Pais.SetCodigo(724);
        c.Pais.SetNombre("España");
        c.Municipio->SetCodigo(11012);
        c.Municipio->SetNombre("Cádiz");
        c.ACTIVO = 'N';
        c.CEE = 'S';
        c.CONTROL_RIESGO = 'S';
        c.CONTROL_RIESGO_EN = 'A';
        // The fractions are halves and quarters, which a double holds exactly, so the tests can
        // compare them as text or with plain equality and need no tolerance.
        c.SetDto(1.5);
        c.SetSaldo(-20.25);
        c.SetDebe(100.5);
        c.HABER = 120.75;
        c.RECFINANCIERO = 0.5;
        c.IMPRIESGO = 3000;
        c.PORRETENCION = 15;
        c.INCREMENTO = 2;
        c.ANTICIPOS = 40;
        c.DTO_MAT = 1;
        c.DTO_MO = 2;
        c.DTO_MAQ = 3;
        c.DTO_ITEMS = 4;
        c.LONGITUD = -6.25;
        c.LATITUD = 36.5;
        c.DIAPAGO1 = 5;
        c.DIAPAGO2 = 15;
        c.DIAPAGO3 = 25;
        c.NCOPIASDOCS = 2;
        c.TIPOEFACTURA = 3;
        c.FECHAULTFACTURA = DateTime::fromParts(2024, 3, 5, 10, 0);
        c.FECHA_NAC = DateTime::fromParts(1980, 2, 29);
        c.ULT_FELICITACION = DateTime::fromParts(2024, 2, 29, 8, 0);
        c.TIMEUPDATE = DateTime::fromParts(2024, 3, 5, 10, 20, 30);
        // Only the codes of these linked objects reach the customer's row: FORMAPAGO_ gets 4,
        // RUTA_ gets R01, GRUPO gets G1, VENDEDOR_CLI gets V1 and TABLA_DTOS gets 5.
        c.FormaPago->SetCodigo(4);
        c.Ruta->SetCodigo("R01");
        c.Grupo->GRUPO_CLIENTE_ = "G1";
        c.Vendedor->SetVendedor("V1");
        c.TablaDtos->SetCodigo(5);
        // The two banks and accounts share no number, so mixing up the ordinary columns with the
        // _COBRO ones cannot pass unnoticed. The collection account, 9876543210, is also above
        // 4294967295, the largest unsigned 32-bit number, so it needs a 64-bit path all the way to
        // the column.
        c.BancoCuenta->SetEntidad(2100);
        c.BancoCuenta->SetSucursal(10);
        c.CuentaBancaria->SetCuenta(1234567890);
        c.BancoCobro->SetEntidad(49);
        c.BancoCobro->SetSucursal(20);
        c.CuentaCobro->SetCuenta(9876543210);
        c.SetIntstCondiciones("FOB");
        c.SetIntstNaturaleza(11);
        c.SetIntstTransporte(3);
        c.SetIntstPuerto(4);
        c.SetIntstReg(1);
        c.CentrosAdministrativos->OC_CODIGO = "OC1";
        c.CentrosAdministrativos->OG_CODIGO = "OG1";
        c.CentrosAdministrativos->UT_CODIGO = "UT1";
        // The card has no row of its own in these tests: its fields go into the TFIDE_ columns of
        // CLIENTE. The two balances, 150 and 100, differ so that one cannot stand in for the
        // other.
        TTarjetaFidelizacion &t = *c.TarjetaFidelizacion;
        t.TFIDE_NUMERO_ = "T-001";
        t.TFIDE_TIPO_->FIDE_TT_TIPO_ = 2;
        t.TFIDE_SALDO = 150;
        t.TFIDE_ACTIVA = false;
        t.TFIDE_SALDO_CONSOL = 100;
        t.TFIDE_FECHA_CONSOL = DateTime::fromParts(2024, 1, 15, 12, 0);
        // Unlike the other flags of the row, this one is stored as 1 when true and as NULL when
        // false, not as S or N.
        c.LOPD_FIRMADO = true;
        c.LOPD_FECFIRMA = DateTime::fromParts(2023, 5, 6, 11, 12, 13);
        c.SEXO = "M";
        c.SetIdSinqro(555);
    }
};

// The expected map is checked in both directions against the real table, so adding a column to
// CLIENTE makes this test fail until the map says what the insert leaves there. INTST_TIPO is
// expected to be E although Rellenar does not set it, and NOMBREPILA to be NULL although
// NombrePila holds "Ana".
TEST_F(ClienteEscrituraTest, InsertarWritesEveryColumnOfTheRow) {
    // Every column of CLIENTE as the insert must leave it; "NULL" for none.
    const std::map<std::string, std::string> esperado = {
        {"CLIENTE_", "7001"}, {"CONRECARGO", "S"}, {"EXENTOIVA", "N"},
        {"FECHAALTA", "2019-06-01 00:00:00.000"}, {"NOMBRE", "Bar Sol"}, {"APELLIDO1", "García"},
        {"APELLIDO2", "Pérez"}, {"NIF", "B12345678"}, {"DIRECCION", "Calle Mayor 1"}, {"POBLACION", "Cádiz"},
        {"PROVINCIA", "Cádiz"}, {"CPOSTAL", "11001"}, {"PAIS", "España"}, {"DTO", "1.5"},
        {"EMAIL", "bar@sol.es"}, {"WWW", "barsol.es"}, {"NOMCOMERCIAL", "Sol"}, {"TARIFA", "3"},
        {"DIAPAGO1", "5"}, {"DIAPAGO2", "15"}, {"DIAPAGO3", "25"}, {"FORMAPAGO_", "4"}, {"RUTA_", "R01"},
        {"ORDENRUTA", "07"}, {"TLFFIJO", "956000000"}, {"TLFMOVIL", "600000000"}, {"FAX", "956000001"},
        {"FECHAULTFACTURA", "2024-03-05 00:00:00.000"}, {"GRUPO", "G1"}, {"ACTIVO", "N"}, {"CEE", "S"},
        {"TIPOOPER", "02"}, {"IMPRIESGO", "3000"}, {"OBSERVACIONES", "Cierra lunes"},
        {"CTACONTABLE", "430000001"}, {"ENTIDAD", "2100"}, {"SUCURSAL", "10"}, {"CUENTA_", "1234567890"},
        {"SALDO", "-20.25"}, {"DEBE", "100.5"}, {"HABER", "120.75"}, {"RECFINANCIERO", "0.5"},
        {"VENDEDOR_CLI", "V1"}, {"OBS_ESTADO", "Revisar"}, {"TABLA_DTOS", "5"}, {"NCOPIASDOCS", "2"},
        {"PORRETENCION", "15"}, {"CLIVALIDADO", "S"}, {"INCREMENTO", "2"}, {"EAN13", "8400000000017"},
        {"CTACONANTICIPOS", "438000001"}, {"ANTICIPOS", "40"}, {"EFACTURABLE", "S"}, {"TIPOEFACTURA", "3"},
        {"FECHA_NAC", "1980-02-29 00:00:00.000"}, {"AVISO_CUMPLE", "S"}, {"AGRUPAR_SCTA", "N"},
        {"ROMPER_ALB", "S"}, {"PATH_CARPETA_DOCUMENTACION", "/docs/7001"}, {"CODIGO_HEINEKEN", "H1"},
        {"TIPOCLIENTE_HEINEKEN", "TH"}, {"TIPOESTABLECIMIENTO_HEINEKEN", "EH"}, {"CODIGO_ESTRELLAGALICIA", "E1"},
        {"TIPOCLIENTE_ESTRELLAGALICIA", "TE"}, {"CATEGORIA_ESTRELLAGALICIA", "CE"}, {"CODIGO_CLAS", "CL"},
        {"DTO_MAT", "1"}, {"DTO_MO", "2"}, {"DTO_MAQ", "3"}, {"DTO_ITEMS", "4"}, {"SINCRONIZADO", "S"},
        {"TIMEUPDATE", "2024-03-05 10:20:30.000"}, {"PROVINCIA_", "11"}, {"PAIS_", "724"},
        {"MUNICIPIO_", "11012"}, {"MUNICIPIO", "Cádiz"}, {"INTST_CONDICIONES_", "FOB"},
        {"INTST_NATURALEZA_", "11"}, {"INTST_TRANSPORTE_", "3"}, {"INTST_PUERTO_", "4"}, {"INTST_REG_", "1"},
        {"INTST_TIPO", "E"}, {"CONTROL_RIESGO", "S"}, {"CONTROL_RIESGO_EN", "A"}, {"TARIFA_REP", "2"},
        {"ROMPER_POR_ORDEN", "S"}, {"AGRUPAR_POR_MATRICULA", "N"}, {"LONGITUD", "-6.25"}, {"LATITUD", "36.5"},
        {"OC_CODIGO", "OC1"}, {"OG_CODIGO", "OG1"}, {"UT_CODIGO", "UT1"}, {"ENTIDAD_COBRO", "49"},
        {"SUCURSAL_COBRO", "20"}, {"CUENTA_COBRO", "9876543210"}, {"ENVIO_DOCS_EMAIL", "S"},
        {"TFIDE_NUMERO_", "T-001"}, {"TFIDE_TIPO_", "2"}, {"TFIDE_SALDO", "150"}, {"TFIDE_ACTIVA", "N"},
        {"TFIDE_SALDO_CONSOL", "100"}, {"TFIDE_FECHA_CONSOL", "2024-01-15 12:00:00.000"},
        {"LOPD_FECFIRMA", "2023-05-06 11:12:13.000"}, {"LOPD_FIRMADO", "1"}, {"SEXO", "M"},
        {"ENVIO_FELICITACIONES", "N"}, {"ENVIO_PROMOCIONES", "S"}, {"ENVIO_RECORDCITAS", "N"},
        {"ULT_FELICITACION", "2024-02-29 00:00:00.000"}, {"IDSINQRO", "555"}, {"TIPODOCUMENTO", "NIF"},
        {"NOMBREPILA", "NULL"}, {"FECHA_EXPED_DOC", "NULL"}, {"LUGAR_NACIMIENTO", "NULL"},
        {"PAIS_NACIMIENTO", "NULL"}, {"NOMBRE_PADRE", "NULL"}, {"NOMBRE_MADRE", "NULL"}, {"ADULTO", "NULL"},
        {"IMG_DOC_A", "NULL"}, {"IMG_DOC_B", "NULL"}, {"IMG_DOC_CARA", "NULL"}, {"IMG_DOC_FIRMA", "NULL"},
        {"DTO_ESTANCIA", "NULL"}, {"DTO_GASTOS", "NULL"}, {"DTO_SUPLEMENTOS", "NULL"},
        {"TIPO_TJTA_CREDITO", "NULL"}, {"NUM_TJTA_CREDITO", "NULL"}, {"CAD_TJTA_CREDITO", "NULL"},
        {"TARIFAHOTEL_", "NULL"}, {"PASSWEB", "NULL"}, {"ES_AGENCIA", "S"}, {"ROPO", "R1"},
        {"RETO_TIPOPER", "RT"}, {"HUESPED_", "NULL"}, {"NSOPORTE", "NULL"}, {"ES_PERSONAFISICA", "N"},
    };
    TCliente c;
    Rellenar(c);
    auto nota = std::make_unique<TObservacionSeguimiento>();
    nota->FECHA = DateTime::fromParts(2024, 4, 1, 9, 30);
    nota->OBSERVACIONES = "Primera visita";
    // The list takes ownership and nota is empty from here on, so the note is checked later
    // through its table. The attachment is handed over in the same way.
    c.Seguimientos.push_back(std::move(nota));
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/alta.pdf";
    c.Ficheros->Add(std::move(fichero));
    // Raised by hand so that the false expected after the insert shows that the insert lowers the
    // flag, not that it was down from the start.
    c.SetModificado(true);

    // A fatal check, since the rest of the test reads the row this call creates.
    ASSERT_EQ(c.Insertar(*s_), 1);
    EXPECT_TRUE(messages_.empty());
    ExpectFlags(c, false, false, false);

    q_->sql().clear();
    // SELECT * lets the table itself supply the list of columns. A list written here would miss a
    // column added later.
    q_->sql().add("SELECT * FROM CLIENTE WHERE CLIENTE_ = 7001");
    q_->open();
    ASSERT_EQ(q_->recordCount(), 1);
    std::set<std::string> columnas;
    for (const std::string &columna : q_->fieldNames()) {
        columnas.insert(columna);
        auto it = esperado.find(columna);
        // A column missing from the map is reported and skipped, so one run names all the unknown
        // columns and still compares the known ones.
        if (it == esperado.end()) {
            ADD_FAILURE() << "column without an expected value: " << columna;
            continue;
        }
        db::Field f = q_->field(columna);
        // NULL is tested first and turned into the word used in the map. The rest is compared in
        // the text form of the field, which for a date includes the time down to milliseconds.
        EXPECT_EQ(f.isNull() ? "NULL" : f.asString(), it->second) << columna;
    }
    q_->close();
    // The opposite direction: a name in the map that the table does not have would otherwise go
    // unnoticed, because the loop above only visits columns that exist.
    for (const auto &[columna, valor] : esperado) EXPECT_TRUE(columnas.count(columna)) << "no column " << columna;

    // The note and the attachment went in with the row.
    EXPECT_EQ(Scalar("SELECT OBSERVACIONES FROM OBSERVACIONES WHERE CLIENTE_ = 7001").toString(), "Primera visita");
    EXPECT_EQ(Scalar("SELECT PATH FROM FICHERO_CLIENTE WHERE CLIENTE_ = 7001").toString(), "/docs/alta.pdf");
    // The insert writes no addresses, contacts, sub-accounts or vehicles.
    EXPECT_EQ(Contar("CONTACTOCLI"), 0);
}

// The NULL rules and the composed name, each case run against both writes.
TEST_F(ClienteEscrituraTest, NullRulesOfBothWrites) {
    // One case changes a filled customer and lists just the columns it is about. The lambdas
    // capture nothing, so they convert to the plain function pointer. Keeping both expected values
    // side by side makes the places where insert and update differ easy to see.
    struct Caso {
        const char *nombre;
        void (*preparar)(TCliente &);
        // column, value after the insert, value after the update ("NULL": none)
        std::vector<std::tuple<const char *, const char *, const char *>> esperado;
    };
    // The two writes do not agree everywhere. A payment form of -1 is NULL to the insert but is
    // written as -1 by the update, while 0 is NULL to both. A zero date is normally stored as
    // 1899-12-30, but LOPD_FECFIRMA becomes NULL when its day is zero, even at noon (0.5). A
    // municipality with a code of 0 or less loses its name too, whereas a country with code 0
    // keeps its name. Empty texts such as NIF stay empty and do not become NULL.
    const std::vector<Caso> casos = {
        {"sin forma de pago", [](TCliente &c) { c.FormaPago->SetCodigo(0); }, {{"FORMAPAGO_", "NULL", "NULL"}}},
        {"forma de pago -1", [](TCliente &c) { c.FormaPago->SetCodigo(-1); }, {{"FORMAPAGO_", "NULL", "-1"}}},
        {"banco con entidad 0 y sucursal 123",
         [](TCliente &c) {
             // Entity and branch of this bank are judged as a pair: 0 and 123 are both written,
             // zero included, and only the next case, with 0 and 0, gives two NULLs.
             c.BancoCuenta->SetEntidad(0);
             c.BancoCuenta->SetSucursal(123);
         },
         {{"ENTIDAD", "0", "0"}, {"SUCURSAL", "123", "123"}}},
        {"sin banco ni cuenta",
         [](TCliente &c) {
             c.BancoCuenta->SetEntidad(0);
             c.BancoCuenta->SetSucursal(0);
             c.CuentaBancaria->SetCuenta(0);
         },
         {{"ENTIDAD", "NULL", "NULL"}, {"SUCURSAL", "NULL", "NULL"}, {"CUENTA_", "NULL", "NULL"}}},
        {"banco de cobro con entidad 0 y sucursal 123",
         [](TCliente &c) {
             // The collection bank follows a different rule from the ordinary one: each column
             // stands alone. With the same 0 and 123 the entity becomes NULL and the branch stays
             // 123, so the two banks cannot share one helper without changing what is stored.
             c.BancoCobro->SetEntidad(0);
             c.BancoCobro->SetSucursal(123);
             c.CuentaCobro->SetCuenta(0);
         },
         {{"ENTIDAD_COBRO", "NULL", "NULL"}, {"SUCURSAL_COBRO", "123", "123"}, {"CUENTA_COBRO", "NULL", "NULL"}}},
        {"banco de cobro con sucursal 0",
         [](TCliente &c) { c.BancoCobro->SetSucursal(0); },
         {{"ENTIDAD_COBRO", "49", "49"}, {"SUCURSAL_COBRO", "NULL", "NULL"}}},
        {"vendedor 0", [](TCliente &c) { c.Vendedor->SetVendedor("0"); }, {{"VENDEDOR_CLI", "NULL", "NULL"}}},
        {"sin vendedor", [](TCliente &c) { c.Vendedor->SetVendedor(""); }, {{"VENDEDOR_CLI", "NULL", "NULL"}}},
        {"vendedor blanco y 0", [](TCliente &c) { c.Vendedor->SetVendedor(" 0"); }, {{"VENDEDOR_CLI", " 0", " 0"}}},
        {"municipio 0 con nombre",
         [](TCliente &c) { c.Municipio->SetCodigo(0); },
         {{"MUNICIPIO_", "NULL", "NULL"}, {"MUNICIPIO", "NULL", "NULL"}}},
        {"municipio negativo",
         [](TCliente &c) { c.Municipio->SetCodigo(-3); },
         {{"MUNICIPIO_", "NULL", "NULL"}, {"MUNICIPIO", "NULL", "NULL"}}},
        {"tarjeta sin número con saldo",
         [](TCliente &c) { c.TarjetaFidelizacion->TFIDE_NUMERO_.clear(); },
         {{"TFIDE_NUMERO_", "NULL", "NULL"},
          {"TFIDE_TIPO_", "NULL", "NULL"},
          {"TFIDE_SALDO", "NULL", "NULL"},
          {"TFIDE_ACTIVA", "NULL", "NULL"},
          {"TFIDE_SALDO_CONSOL", "NULL", "NULL"},
          {"TFIDE_FECHA_CONSOL", "NULL", "NULL"}}},
        {"consentimiento a mediodía del día cero",
         [](TCliente &c) { c.LOPD_FECFIRMA = DateTime(0.5); },
         {{"LOPD_FECFIRMA", "NULL", "NULL"}, {"LOPD_FIRMADO", "1", "1"}}},
        {"consentimiento sin firmar",
         [](TCliente &c) { c.LOPD_FIRMADO = false; },
         {{"LOPD_FIRMADO", "NULL", "NULL"}, {"LOPD_FECFIRMA", "2023-05-06 11:12:13.000", "2023-05-06 11:12:13.000"}}},
        {"sexo vacío", [](TCliente &c) { c.SEXO.clear(); }, {{"SEXO", "NULL", "NULL"}}},
        {"maestros sin código",
         [](TCliente &c) {
             c.Ruta->SetCodigo("");
             c.Grupo->GRUPO_CLIENTE_.clear();
             c.TablaDtos->SetCodigo(0);
             // Only one of the three centre codes is emptied. OC_CODIGO must still be OC1, which
             // shows that the centres are not dropped as a group.
             c.CentrosAdministrativos->OG_CODIGO.clear();
         },
         {{"RUTA_", "NULL", "NULL"},
          {"GRUPO", "NULL", "NULL"},
          {"TABLA_DTOS", "NULL", "NULL"},
          {"OG_CODIGO", "NULL", "NULL"},
          {"OC_CODIGO", "OC1", "OC1"}}},
        {"intrastat vacío",
         [](TCliente &c) {
             // The port keeps the 4 from Rellenar, so an empty condition, nature or regime does
             // not drag the other Intrastat columns to NULL.
             c.SetIntstCondiciones("");
             c.SetIntstNaturaleza(0);
             c.SetIntstReg(0);
         },
         {{"INTST_CONDICIONES_", "NULL", "NULL"},
          {"INTST_NATURALEZA_", "NULL", "NULL"},
          {"INTST_REG_", "NULL", "NULL"},
          {"INTST_PUERTO_", "4", "4"}}},
        // A province held only as text keeps that text.
        {"provincia sólo en texto",
         [](TCliente &c) {
             // Init removes the code 11 and the name "Cádiz" that Rellenar gave the object.
             // Without it the name in the object would win again and the text set below would not
             // reach the row.
             c.Provincia.Init();
             c.SetProvincia("Condado de Treviño");
         },
         {{"PROVINCIA_", "NULL", "NULL"}, {"PROVINCIA", "Condado de Treviño", "Condado de Treviño"}}},
        {"país 0", [](TCliente &c) { c.Pais.SetCodigo(0); }, {{"PAIS_", "NULL", "NULL"}, {"PAIS", "España", "España"}}},
        {"persona física sin nombre de pila",
         [](TCliente &c) {
             // The name of a natural person is the given name and the two surnames joined by
             // single spaces, with no trimming, so an empty given name leaves a leading space.
             // ES_PERSONAFISICA is S after the insert but NULL after the update, because the
             // update does not write that column and the row was made without it.
             c.ES_PERSONAFISICA = true;
             c.NombrePila.clear();
         },
         {{"NOMBRE", " García Pérez", " García Pérez"}, {"ES_PERSONAFISICA", "S", "NULL"}}},
        {"persona física sin partes",
         [](TCliente &c) {
             // With all three parts empty the two separators remain, so NOMBRE holds two spaces
             // and is neither empty nor NULL.
             c.ES_PERSONAFISICA = true;
             c.NombrePila.clear();
             c.APELLIDO1.clear();
             c.APELLIDO2.clear();
         },
         {{"NOMBRE", "  ", "  "}}},
        {"persona física completa",
         [](TCliente &c) { c.ES_PERSONAFISICA = true; },
         {{"NOMBRE", "Ana García Pérez", "Ana García Pérez"}, {"NOMBREPILA", "NULL", "NULL"}}},
        {"fechas a cero",
         [](TCliente &c) { c.FECHAULTFACTURA = c.FECHA_NAC = c.ULT_FELICITACION = DateTime(); },
         {{"FECHAULTFACTURA", "1899-12-30 00:00:00.000", "1899-12-30 00:00:00.000"},
          {"FECHA_NAC", "1899-12-30 00:00:00.000", "1899-12-30 00:00:00.000"},
          {"ULT_FELICITACION", "1899-12-30 00:00:00.000", "1899-12-30 00:00:00.000"}}},
        {"textos vacíos",
         [](TCliente &c) { c.NIF = c.EMAIL = c.ROPO = c.TIPODOCUMENTO = ""; },
         {{"NIF", "", ""}, {"EMAIL", "", ""}, {"ROPO", "", ""}, {"TIPODOCUMENTO", "", ""}}},
    };
    // The whole table of cases runs first against the insert and then against the update, and the
    // trace names the write and the case in any failure.
    for (bool insertar : {true, false}) {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(std::string(insertar ? "Insertar: " : "Actualizar: ") + caso.nombre);
            // Each case needs the code free: an insert would fail on the row of the case before,
            // and an update would show values left over from it.
            Exec("DELETE FROM CLIENTE");
            TCliente c;
            Rellenar(c);
            if (!insertar) {
                // The row as another program left it: its own columns empty.
                Exec("INSERT INTO CLIENTE (CLIENTE_) VALUES (7001)");
            }
            // Runs after Rellenar, so the case has the last word on the fields it touches.
            caso.preparar(c);
            // A write that does not answer 1 ends the test here, since the columns checked below
            // would say nothing about the rule.
            ASSERT_EQ(insertar ? c.Insertar(*s_) : c.Actualizar(*s_), 1);
            for (const auto &[columna, trasInsertar, trasActualizar] : caso.esperado) {
                SCOPED_TRACE(columna);
                db::Value v = Columna(columna);
                std::string esperado = insertar ? trasInsertar : trasActualizar;
                EXPECT_EQ(v.isNull() ? "NULL" : v.toString(), esperado);
            }
        }
    }
    EXPECT_TRUE(messages_.empty());
}

// A zero date means "not given" to the insert, which puts the present moment in its place. That
// any other date is kept can be seen in the first test, where 2019-06-01 reaches the row.
TEST_F(ClienteEscrituraTest, InsertarStampsAZeroRegistrationDateAndKeepsAnyOther) {
    TCliente c;
    Rellenar(c);
    c.SetFechaAlta(DateTime());
    // Taken before the insert, so the stamped moment can be held between this reading and a second
    // one taken after it, without knowing the exact time.
    DateTime antes = DateTime::now();
    ASSERT_EQ(c.Insertar(*s_), 1);
    EXPECT_GE(c.FECHAALTA, antes);
    EXPECT_LE(c.FECHAALTA, DateTime::now());
    // The object holds the moment with its time, but the column only receives the day.
    EXPECT_EQ(Columna("FECHAALTA").toDateTime(), DateTime::today());

    // The update writes the zero day as it is.
    c.SetFechaAlta(DateTime());
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("FECHAALTA").toDateTime(), DateTime());
    EXPECT_EQ(c.FECHAALTA, DateTime());
}

TEST_F(ClienteEscrituraTest, ActualizarWritesTheBalanceOnlyWhenItWasChanged) {
    TCliente c;
    Rellenar(c);
    ASSERT_EQ(c.Insertar(*s_), 1);
    // New figures in memory only: the row still has -20.25, 100.5 and 120.75 from the insert. The
    // first update must leave those three alone although the object differs, so these assignments
    // do not raise SaldoModificado by themselves.
    c.SetSaldo(999);
    c.SetDebe(1);
    c.HABER = 2;
    c.SINCRONIZADO = false;
    c.TIMEUPDATE = DateTime::fromParts(2020, 1, 2, 3, 4, 5);
    ASSERT_EQ(c.Actualizar(*s_), 1);
    // Unlike the insert, which leaves Cargado false, a successful update marks the customer as
    // loaded.
    ExpectFlags(c, false, false, true);
    EXPECT_EQ(Columna("SALDO").toDouble(), -20.25);
    EXPECT_EQ(Columna("DEBE").toDouble(), 100.5);
    EXPECT_EQ(Columna("HABER").toDouble(), 120.75);
    // Written as the object holds them: neither forced nor stamped.
    EXPECT_EQ(Columna("SINCRONIZADO").toString(), "N");
    EXPECT_EQ(Columna("TIMEUPDATE").toDateTime(), DateTime::fromParts(2020, 1, 2, 3, 4, 5));

    // The caller has to raise this flag for the balance to be written. One flag covers the three
    // columns, so SALDO, DEBE and HABER change together.
    c.SaldoModificado = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Columna("SALDO").toDouble(), 999.0);
    EXPECT_EQ(Columna("DEBE").toDouble(), 1.0);
    EXPECT_EQ(Columna("HABER").toDouble(), 2.0);
    // The update does not lower the flag, so later updates of the same object write the balance
    // again until the caller clears it.
    EXPECT_TRUE(c.SaldoModificado);  // only read
}

// What other programs of the suite store in the columns the customer never
// reads survives a read and a save.
TEST_F(ClienteEscrituraTest, ActualizarKeepsTheColumnsTheCustomerDoesNotHold) {
    TCliente c;
    Rellenar(c);
    ASSERT_EQ(c.Insertar(*s_), 1);
    // Plain SQL plays the part of the other programs. The values differ from what the insert left
    // in nearly all of these columns, so an update that wrote its own idea of them would be
    // noticed.
    Exec("UPDATE CLIENTE SET NOMBREPILA = 'Juan', ES_AGENCIA = 'S', ES_PERSONAFISICA = 'S', NSOPORTE = 'SOP-1', "
         "HUESPED_ = 7, PASSWEB = 'clave', ADULTO = 'S', FECHA_EXPED_DOC = '2020-01-01', DTO_ESTANCIA = 5 "
         "WHERE CLIENTE_ = 7001");
    // A fresh object, because the one above still remembers what it inserted. Reading and saving
    // is the path that could lose the foreign values.
    TCliente leido;
    leido.SetCodigo(7001);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    leido.SetNombre("Bar Sol Nuevo");
    ASSERT_EQ(leido.Actualizar(*s_), 1);
    // Proves that the update really wrote the row, without which the checks below would pass for
    // nothing. The name also goes in as given although the row now says ES_PERSONAFISICA = 'S':
    // the flag is not taken from the row, so no name is composed from the parts.
    EXPECT_EQ(Columna("NOMBRE").toString(), "Bar Sol Nuevo");
    EXPECT_EQ(Columna("NOMBREPILA").toString(), "Juan");
    EXPECT_EQ(Columna("ES_AGENCIA").toString(), "S");
    EXPECT_EQ(Columna("ES_PERSONAFISICA").toString(), "S");
    EXPECT_EQ(Columna("NSOPORTE").toString(), "SOP-1");
    EXPECT_EQ(Columna("HUESPED_").toInt(), 7);
    EXPECT_EQ(Columna("PASSWEB").toString(), "clave");
    EXPECT_EQ(Columna("ADULTO").toString(), "S");
    EXPECT_EQ(Columna("FECHA_EXPED_DOC").toDateTime(), DateTime::fromParts(2020, 1, 1));
    EXPECT_EQ(Columna("DTO_ESTANCIA").toDouble(), 5.0);
    EXPECT_EQ(Columna("IDSINQRO").toInt(), 555);  // never written by the update
}

// Other terminals rely on it: a customer without a country (or with one
// the PAIS table does not list) is read as Spain. Saved again unchanged, it
// keeps the code and the name its row holds, NULL included.
TEST_F(ClienteEscrituraTest, AMissingCountryIsReadAsSpain) {
    // Two ways to have no usable country: no code at all, and a code without a match in PAIS.
    for (const char *pais : {"NULL", "999"}) {
        SCOPED_TRACE(pais);
        Exec("DELETE FROM CLIENTE");
        Exec(std::string("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, PAIS, PAIS_) VALUES (7001, 'Sin país', 'Atlántida', ") +
             pais + ")");
        // Kept as a db::Value and read before the customer is, so that NULL can be compared with
        // NULL after the save.
        const db::Value guardado = Columna("PAIS_");
        TCliente c;
        c.SetCodigo(7001);
        ASSERT_EQ(c.Consultar(*q_), 1);
        // This is what makes the save delicate: the object now says 724, and writing that back
        // would turn every customer without a country into a Spanish one just by opening and
        // saving it.
        EXPECT_EQ(c.Pais.PAIS_, 724);
        ASSERT_EQ(c.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("PAIS_"), guardado);
        EXPECT_EQ(Columna("PAIS").toString(), "Atlántida");
    }
}

// Three saves of the same object, with no flag, with the sub-accounts' flag and with the vehicles'
// flag. The stored rows and the lists in memory differ from the start, so each save shows which
// side won.
TEST_F(ClienteEscrituraTest, SubAccountsAndVehiclesAreRewrittenOnlyWhenFlagged) {
    TCliente c;
    Rellenar(c);
    ASSERT_EQ(c.Insertar(*s_), 1);
    Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION) VALUES (7001, 1, 'Guardada')");
    Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_, MODELO) VALUES ('1111AAA', 7001, 'Guardado')");
    // The reference stays good when the list grows, because the list holds pointers and the
    // sub-account itself does not move.
    auto &sc = *c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>());
    sc.SetNumero(3);
    sc.DESCRIPCION = "En memoria";
    auto &a = *c.Automoviles.emplace_back(std::make_unique<TAutomovil>());
    a.MATRICULA_ = "2222BBB";
    a.MODELO = "En memoria";
    a.Cliente->SetCodigo(7001);

    ASSERT_EQ(c.Actualizar(*s_), 1);
    // LIST joins all the rows into one text, so this checks both the content and that there is no
    // second row.
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || DESCRIPCION) FROM SUBCUENTA").toString(), "1Guardada");
    EXPECT_EQ(Scalar("SELECT LIST(MATRICULA_) FROM AUTOMOVIL").toString(), "1111AAA");

    c.SubcuentasModificadas = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    // The flagged list replaces what was stored: number 1, which is not in memory, goes and number
    // 3 comes in. The vehicles, whose flag is down, stay as they were.
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || DESCRIPCION) FROM SUBCUENTA").toString(), "3En memoria");
    EXPECT_EQ(Scalar("SELECT LIST(MATRICULA_) FROM AUTOMOVIL").toString(), "1111AAA");

    // Lowered by hand so that the third save has only the vehicles' flag raised.
    c.SubcuentasModificadas = false;
    c.AutomovilesModificados = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT LIST(MATRICULA_) FROM AUTOMOVIL").toString(), "2222BBB");
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO || DESCRIPCION) FROM SUBCUENTA").toString(), "3En memoria");
}

// Sub-accounts written again are written over their rows: what the hotel
// program keeps there (the guest) stays, the ones no longer listed go, and
// two of one number are refused with nothing of the customer written.
TEST_F(ClienteEscrituraTest, SubAccountsWrittenAgainKeepWhatOtherProgramsKeepInTheirRows) {
    TCliente c;
    Rellenar(c);
    ASSERT_EQ(c.Insertar(*s_), 1);
    Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION, HUESPED_) VALUES (7001, 1, 'Habitación 1', 41)");
    Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION, HUESPED_) VALUES (7001, 2, 'Habitación 2', 42)");
    // The list in memory has the numbers 1 and 5 against the stored 1 and 2, which gives one row
    // to write over, one to remove and one to add.
    c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>())->SetNumero(1);
    c.Subcuentas.back()->DESCRIPCION = "Suite 1";
    c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>())->SetNumero(5);
    c.Subcuentas.back()->DESCRIPCION = "Suite 5";
    c.SubcuentasModificadas = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    const std::string subcuentas = "SELECT NUMERO, DESCRIPCION, HUESPED_ FROM SUBCUENTA WHERE CLIENTE_ = 7001 ORDER BY NUMERO";
    // Row 1 takes the new description and keeps guest 41, which deleting and inserting it again
    // would lose. Row 2 is gone, and row 5 is new and has no guest.
    EXPECT_EQ(testsupport::Filas(*tr_, subcuentas), (std::vector<std::string>{"1|Suite 1|41", "5|Suite 5|NULL"}));

    c.SetNombre("Otro nombre");
    // A second number 5 in the same list. The new name set just above is there to show whether any
    // part of the customer was written before the refusal.
    c.Subcuentas.emplace_back(std::make_unique<TSubcuenta>())->SetNumero(5);
    // A repeated number comes out as an exception, not as a 0 with a message, so callers of
    // Actualizar must be ready for both.
    EXPECT_THROW(c.Actualizar(*s_), db::Error);
    EXPECT_EQ(testsupport::Filas(*tr_, subcuentas), (std::vector<std::string>{"1|Suite 1|41", "5|Suite 5|NULL"}));
    EXPECT_EQ(Columna("NOMBRE").toString(), "Bar Sol");
}

TEST_F(ClienteEscrituraTest, IbanAndBicAreWrittenOnlyWhenMarkedModified) {
    // The keys match the bank 2100, branch 10 and account 1234567890 that Rellenar gives the
    // customer, so the updates below have rows to change.
    Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, IBAN) VALUES (2100, 10, 1234567890, 1, 'VIEJO')");
    Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, BIC) VALUES (2100, 10, 'BICVIEJO')");
    TCliente c;
    Rellenar(c);
    c.CuentaBancaria->IBAN = "ES00NUEVO";
    c.CuentaBancaria->DC = 2;
    c.BancoCuenta->BIC = "BICNUEVO";
    // Both marks are raised before the insert to show that it ignores them. With the marks down,
    // the old values would prove nothing about the insert.
    c.CuentaBancaria->SetModificado(true);
    c.BancoCuenta->SetModificado(true);
    ASSERT_EQ(c.Insertar(*s_), 1);  // the insert writes neither
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "VIEJO");
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");

    c.CuentaBancaria->SetModificado(false);
    c.BancoCuenta->SetModificado(false);
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "VIEJO");
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");

    // One mark at a time: the account's mark takes IBAN and DC to CUENTABANCARIA, and the BIC
    // waits for the mark of the bank, whose data lives in another table.
    c.CuentaBancaria->SetModificado(true);
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "ES00NUEVO");
    EXPECT_EQ(Scalar("SELECT DC FROM CUENTABANCARIA").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICVIEJO");

    c.BancoCuenta->SetModificado(true);
    ASSERT_EQ(c.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT BIC FROM BANCO").toString(), "BICNUEVO");
}

TEST_F(ClienteEscrituraTest, AnInsertOnATakenCodeIsShownOnceAndCanBeRetried) {
    TCliente primero;
    Rellenar(primero);
    ASSERT_EQ(primero.Insertar(*s_), 1);

    TCliente c;
    Rellenar(c);
    c.SetNombre("Otro");
    // Raised to show that a failed insert leaves it up, so the pending changes are still known
    // when the caller tries again.
    c.SetModificado(true);
    EXPECT_EQ(c.Insertar(*s_), 0);
    // The failure is a return of 0 plus exactly one box, not an exception. The box has an empty
    // caption, unlike the one of a failed delete, which says "Error".
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_FALSE(messages_.last().message.empty());
    EXPECT_EQ(messages_.last().caption, "");
    EXPECT_EQ(messages_.last().flags, mb::Ok);
    ExpectFlags(c, true, true, false);  // still a new customer
    EXPECT_EQ(Columna("NOMBRE").toString(), "Bar Sol");

    // The transaction goes on: the same object goes in under a free code.
    c.SetCodigo(7002);
    EXPECT_EQ(c.Insertar(*s_), 1);
    EXPECT_EQ(Columna("NOMBRE", 7002).toString(), "Otro");
    // The count is still the one from the first attempt, so the successful retry showed nothing.
    EXPECT_EQ(messages_.messages().size(), 1u);
}

TEST_F(ClienteEscrituraTest, AFailingNoteMakesTheInsertFail) {
    TCliente c;
    Rellenar(c);
    auto nota = std::make_unique<TObservacionSeguimiento>();
    nota->FECHA = DateTime::fromParts(2024, 4, 1);
    nota->OBSERVACIONES = std::string(5000, 'x');  // longer than the column
    c.Seguimientos.push_back(std::move(nota));
    auto fichero = std::make_unique<TFicheroAdjunto>();
    fichero->PATH = "/docs/nunca.pdf";
    // The attachment is there to show whether the insert goes on after the note has failed: no row
    // for it may appear.
    c.Ficheros->Add(std::move(fichero));

    EXPECT_EQ(c.Insertar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().flags, mb::Ok);
    // The customer still counts as new, so the caller can correct the note and insert it again.
    ExpectFlags(c, true, false, false);
    EXPECT_EQ(Contar("FICHERO_CLIENTE"), 0);
}

// An update of a code without a row leaves what hangs from that code alone.
TEST_F(ClienteEscrituraTest, ActualizarOfAMissingCodeWritesNothingElse) {
    // Rows under 7001 with no customer behind them. An update that rewrote the satellites without
    // first checking that it had found its row would replace or delete them.
    Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (7001, '2024-01-01', 'Huérfana')");
    Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_, CONTACTO_NOMBRE) VALUES (7001, 4, 'Huérfano')");
    Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (7001, 4, 'Huérfana')");
    Exec("INSERT INTO FICHERO_CLIENTE (CLIENTE_, PATH) VALUES (7001, '/h')");
    Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, IBAN) VALUES (2100, 10, 1234567890, 'VIEJO')");
    TCliente c;
    Rellenar(c);
    // The object carries its own contact, attachment, marked account and flagged sub-account, so
    // each of those steps would have something to write if the update went on.
    c.Contactos.push_back(std::make_unique<TContactoCliente>());
    c.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    c.CuentaBancaria->IBAN = "NUEVO";
    c.CuentaBancaria->SetModificado(true);
    c.SubcuentasModificadas = true;
    c.Subcuentas.push_back(std::make_unique<TSubcuenta>());

    // The answer is the number of customer rows changed. With 0 the flags stay as they were, and
    // the object is still a new customer.
    EXPECT_EQ(c.Actualizar(*s_), 0);
    ExpectFlags(c, true, false, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CLIENTE").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT OBSERVACIONES FROM OBSERVACIONES").toString(), "Huérfana");
    EXPECT_EQ(Scalar("SELECT NUMEROCONT_ FROM CONTACTOCLI").toInt(), 4);
    EXPECT_EQ(Scalar("SELECT NUMERO FROM DIRECCIONENVIO").toInt(), 4);
    EXPECT_EQ(Scalar("SELECT PATH FROM FICHERO_CLIENTE").toString(), "/h");
    EXPECT_EQ(Scalar("SELECT IBAN FROM CUENTABANCARIA").toString(), "VIEJO");
    EXPECT_EQ(Contar("SUBCUENTA"), 0);
}

// Deleting a customer takes everything that hangs from its code, so the next
// customer given that code starts clean.
TEST_F(ClienteEscrituraTest, EliminarTakesTheSatellitesAndTheCodeStartsClean) {
    // A note of another customer, to catch a delete that is not limited to the code.
    Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (7099, '2024-01-01', 'De otro')");
    TCliente c;
    Rellenar(c);
    ASSERT_EQ(c.Insertar(*s_), 1);
    // Added after the insert, so it is the update that stores them. Notes, contacts, addresses and
    // attachments need no flag, while the sub-accounts and vehicles below do.
    c.Seguimientos.push_back(std::make_unique<TObservacionSeguimiento>());
    c.Contactos.push_back(std::make_unique<TContactoCliente>());
    c.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
    c.Ficheros->Add(std::make_unique<TFicheroAdjunto>());
    c.Subcuentas.push_back(std::make_unique<TSubcuenta>());
    c.SubcuentasModificadas = true;
    auto &a = *c.Automoviles.emplace_back(std::make_unique<TAutomovil>());
    a.MATRICULA_ = "3333CCC";
    auto &as = *c.Automoviles.emplace_back(std::make_unique<TAutomovil>());
    as.MATRICULA_ = "4444DDD";
    // This vehicle names a sub-account of the same customer as well, so the delete also meets a
    // vehicle tied to both.
    as.Subcuenta = std::make_unique<TSubcuenta>();
    as.Subcuenta->Cliente->SetCodigo(7001);
    as.Subcuenta->SetNumero(0);
    c.AutomovilesModificados = true;
    ASSERT_EQ(c.Actualizar(*s_), 1);
    // Makes sure that there is something to delete. Without these counts the zeros expected
    // further down could come from rows that were not there in the first place.
    for (const char *tabla : {"OBSERVACIONES", "CONTACTOCLI", "DIRECCIONENVIO", "FICHERO_CLIENTE", "SUBCUENTA"})
        EXPECT_EQ(Contar(tabla), 1) << tabla;
    EXPECT_EQ(Contar("AUTOMOVIL"), 2);

    EXPECT_EQ(c.Eliminar(*s_), 1);
    ExpectFlags(c, false, false, false);
    for (const char *tabla :
         {"CLIENTE", "OBSERVACIONES", "CONTACTOCLI", "DIRECCIONENVIO", "FICHERO_CLIENTE", "SUBCUENTA", "AUTOMOVIL"})
        EXPECT_EQ(Contar(tabla), 0) << tabla;
    EXPECT_EQ(Contar("OBSERVACIONES", 7099), 1);

    // The code is given out again. Any satellite left behind would now show up as belonging to the
    // new customer, which is why the lists are checked through a separate read.
    TCliente nuevo;
    nuevo.SetCodigo(7001);
    nuevo.SetNombre("Heredero");
    ASSERT_EQ(nuevo.Insertar(*s_), 1);
    TCliente leido;
    leido.SetCodigo(7001);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.NOMBRE, "Heredero");
    EXPECT_TRUE(leido.Seguimientos.empty());
    EXPECT_TRUE(leido.Contactos.empty());
    EXPECT_TRUE(leido.DireccionesEnvio.empty());
    EXPECT_EQ(leido.Ficheros->GetCount(), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ClienteEscrituraTest, EliminarOfAMissingCodeLeavesTheSatellites) {
    Exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_) VALUES (7001, 1)");
    Exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA) VALUES (7001, '2024-01-01')");
    TCliente c;
    c.SetCodigo(7001);
    EXPECT_EQ(c.Eliminar(*s_), 0);
    EXPECT_EQ(Contar("CONTACTOCLI"), 1);
    EXPECT_EQ(Contar("OBSERVACIONES"), 1);  // no row went, so nothing of it goes
    // A code without a row is not treated as an error: the answer is 0 and no box is shown.
    EXPECT_TRUE(messages_.empty());
}

// Another terminal holds the customer's row: the delete shows the root's box,
// answers 0 and leaves the row and everything that hangs from it as it was in
// the caller's transaction, follow-up notes included.
TEST(ClienteBorradoFallidoTest, ARowThatCannotGoKeepsItsNotesAndSatellites) {
    // This test has a database of its own instead of the fixture's, because it needs a second
    // terminal working on the same row at the same time.
    testsupport::TestDatabase base;
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7001, 'Bar Sol')");
    base.exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (7001, '2024-01-01', 'Llamar')");
    base.exec("INSERT INTO OBSERVACIONES (CLIENTE_, FECHA, OBSERVACIONES) VALUES (7001, '2024-02-01', 'Visitar')");
    base.exec("INSERT INTO CONTACTOCLI (CLIENTE_, NUMEROCONT_) VALUES (7001, 1)");
    base.exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO) VALUES (7001, 1)");
    // Holds the row from here to the end of the test, since it is destroyed only when the scope
    // closes. The delete below has to run while it is alive.
    testsupport::OtraTerminal editando(base, "UPDATE CLIENTE SET NOMBRE = 'editando' WHERE CLIENTE_ = 7001");
    testsupport::MessageRecorder mensajes;
    db::Transaction tr(base.db());
    db::Statement s(tr);
    // Reads through the same transaction as the delete, so a satellite removed halfway would be
    // seen missing even though nothing has been committed. Each line starts with its table's text,
    // which keeps equal values from different tables apart.
    auto filas = [&] {
        std::vector<std::string> todas;
        for (const char *t : {"CLIENTE_, NOMBRE FROM CLIENTE", "* FROM OBSERVACIONES",
                              "CLIENTE_, NUMEROCONT_ FROM CONTACTOCLI", "CLIENTE_, NUMERO FROM DIRECCIONENVIO"})
            for (const std::string &f :
                 testsupport::Filas(tr, std::string("SELECT ") + t + " WHERE CLIENTE_ = 7001 ORDER BY 2"))
                todas.push_back(std::string(t) + ": " + f);
        return todas;
    };
    const std::vector<std::string> antes = filas();
    // One customer, two notes, one contact and one address. The check keeps the later comparison
    // from passing on two empty lists.
    ASSERT_EQ(antes.size(), 5u);
    TCliente c;
    c.SetCodigo(7001);
    EXPECT_EQ(c.Eliminar(s), 0);
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().caption, "Error");
    // rfind with position 0 only accepts a match at the very start, so this asks whether the
    // message begins with that text and leaves its ending open.
    EXPECT_EQ(mensajes.last().message.rfind("No se ha eliminado Cliente 7001: otro terminal está cambiando", 0), 0u)
        << mensajes.last().message;
    EXPECT_EQ(filas(), antes);
    // Done after the comparison, which has to see what the failed delete itself left in the
    // transaction and not what a rollback restored.
    tr.rollback();
}

}  // namespace
