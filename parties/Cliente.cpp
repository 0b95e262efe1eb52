/*
 * Loads a customer from a data set or by its code, resets it, copies it from another one, and
 * keeps its balance columns in the database. Reading is driven by one shared table of column
 * steps: LeerDatos runs them against the row, SetDatos hides a failure and Consultar lets it
 * through. Consultar binds the code, resets the object, loads the joined row and then passes the
 * same query on to the reads of the dependent objects and lists. Fila remembers the row as it was
 * read and takes part in the later balance updates, so it must be filled after a reset and
 * refreshed when the balance is read again.
 */
#include "parties/Cliente.h"

#include "framework/Contador.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Municipio.h"
#include "framework/Ruta.h"
#include "framework/StrUtils.h"
#include "parties/Automovil.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/GrupoCliente.h"
#include "parties/Subcuenta.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "treasury/Banco.h"
#include "treasury/Cartera.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <exception>
#include <functional>

namespace {

// ---- The column map of SetDatos ---------------------------------------------
//
// One row per step of the load, in the order the steps run. A row with a
// column name runs only when the data set has that column (without regard to
// case); a row without one runs on every data set. NULL reads as "", 0, a zero
// date or false unless the row says otherwise.

using Paso = std::function<void(TCliente &, const db::Query &)>;
// The name is both the column a step reads and the guard LeerDatos tests before running it. A step
// that reads a further column has to test that one itself.
struct Columna {
    const char *nombre;  // nullptr: every data set
    Paso leer;
};

// Does not test that the column exists; the steps count on the row's name having been checked
// first.
db::Field F(const db::Query &ds, const char *col) { return ds.field(col); }

// The empty case is taken apart because front() on an empty string is undefined. "SI" gives 'S';
// NULL and "" both give '\0'.
char PrimerCaracter(const db::Field &f) {
    std::string s = f.asString();
    return s.empty() ? '\0' : s.front();
}

// The member pointer lets one builder serve every text field. The lambda keeps the col pointer and
// not a copy of the characters, so the name must live as long as the table, as a string literal
// does.
Columna Texto(const char *col, std::string TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = F(ds, col).asString(); }};
}
Columna Entero(const char *col, int TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = F(ds, col).asInteger(); }};
}
// The column is read as a full integer and then narrowed, so the stored values have to fit between
// -32768 and 32767.
Columna Entero16(const char *col, std::int16_t TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) {
                c.*m = static_cast<std::int16_t>(F(ds, col).asInteger());
            }};
}
Columna Doble(const char *col, double TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = F(ds, col).asFloat(); }};
}
Columna Fecha(const char *col, db::DateTime TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = F(ds, col).asDateTime(); }};
}
// Set for an upper-case "S" alone (MarcaSi).
Columna SiNo(const char *col, bool TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = MarcaSi(F(ds, col).asString()); }};
}
// Keeps the first character alone, without trimming: a value that starts with a space is stored as
// a space.
Columna Caracter(const char *col, char TCliente::*m) {
    return {col, [col, m](TCliente &c, const db::Query &ds) { c.*m = PrimerCaracter(F(ds, col)); }};
}
// For steps a plain field pointer cannot express: setters of embedded objects, conversions, or one
// column feeding two places. The name is written twice, here and inside the lambda, and the two
// must agree or the lambda reads a column nobody tested.
Columna Con(const char *col, Paso paso) { return {col, std::move(paso)}; }
// For steps that hand the whole data set to an embedded object, or that set a constant; they run
// even when the data set has none of the columns concerned.
Columna Siempre(Paso paso) { return {nullptr, std::move(paso)}; }

// The table is built once, on the first call, and shared by all customers. The steps get the
// customer as an argument and must not capture one, or every later load would write into it.
const std::vector<Columna> &MapaColumnas() {
    using C = TCliente;
    static const std::vector<Columna> mapa = {
        Entero("CLIENTE_", &C::CLIENTE_),
        Con("CLIENTE_CID", [](C &c, const db::Query &ds) { c.CID = F(ds, "CLIENTE_CID").asString(); }),
        Texto("NIF", &C::NIF),
        Texto("NOMBRE", &C::NOMBRE),
        Texto("APELLIDO1", &C::APELLIDO1),
        Texto("APELLIDO2", &C::APELLIDO2),
        Texto("DIRECCION", &C::DIRECCION),
        Texto("POBLACION", &C::POBLACION),
        Texto("CPOSTAL", &C::CPOSTAL),
        Con("MUNICIPIO_", [](C &c, const db::Query &ds) { c.Municipio->SetCodigo(F(ds, "MUNICIPIO_").asInteger()); }),
        Con("MUNICIPIO", [](C &c, const db::Query &ds) { c.Municipio->SetNombre(F(ds, "MUNICIPIO").asString()); }),
        Texto("provincia", &C::PROVINCIA),
        Texto("pais", &C::PAIS),
        Con("PROVINCIA_", [](C &c, const db::Query &ds) { c.Provincia.SetCodigo(F(ds, "PROVINCIA_").asInteger()); }),
        Con("AUTONOMIA_",
            [](C &c, const db::Query &ds) { c.Provincia.SetCodigoAutonomia(F(ds, "AUTONOMIA_").asInteger()); }),
        Con("AUTONOMIA",
            [](C &c, const db::Query &ds) { c.Provincia.SetNombreAutonomia(F(ds, "AUTONOMIA").asString()); }),
        Con("PAIS_",
            [](C &c, const db::Query &ds) {
                // One column feeds two objects, the country inside the province and the customer's
                // own, so that both start with the same code.
                int pais = F(ds, "PAIS_").asInteger();
                c.Provincia.Pais->SetCodigo(pais);
                c.Pais.SetCodigo(pais);
            }),
        SiNo("conrecargo", &C::CONRECARGO),
        SiNo("exentoiva", &C::EXENTOIVA),
        Fecha("FECHAALTA", &C::FECHAALTA),
        Doble("DTO", &C::DTO),
        Doble("SALDO", &C::SALDO),
        Doble("DEBE", &C::DEBE),
        Doble("HABER", &C::HABER),
        Texto("EMAIL", &C::EMAIL),
        Texto("WWW", &C::WWW),
        Texto("NOMCOMERCIAL", &C::NOMCOMERCIAL),
        Texto("TARIFA", &C::TARIFA),
        Texto("TLFFIJO", &C::TLFFIJO),
        Texto("TLFMOVIL", &C::TLFMOVIL),
        Texto("FAX", &C::FAX),
        Fecha("FECHAULTFACTURA", &C::FECHAULTFACTURA),
        Siempre([](C &c, const db::Query &ds) { c.Grupo->SetDatos(ds); }),
        Caracter("ACTIVO", &C::ACTIVO),
        Texto("OBS_ESTADO", &C::OBS_ESTADO),
        Caracter("CEE", &C::CEE),
        Con("TIPOOPER", [](C &c, const db::Query &ds) { c.TIPOOPER = Trim(F(ds, "TIPOOPER").asString()); }),
        Doble("IMPRIESGO", &C::IMPRIESGO),
        // No risk control stored: none, on the invoice; the second column is
        // then not read.
        Con("CONTROL_RIESGO",
            [](C &c, const db::Query &ds) {
                // NULL is told apart from an empty text here: NULL gives 'N' and 'F', while ""
                // goes on to PrimerCaracter and gives '\0'.
                db::Field f = F(ds, "CONTROL_RIESGO");
                if (f.isNull()) {
                    c.CONTROL_RIESGO = 'N';
                    c.CONTROL_RIESGO_EN = 'F';
                    return;
                }
                c.CONTROL_RIESGO = PrimerCaracter(f);
                // The guard of this row covers CONTROL_RIESGO only, so the second column needs its
                // own test. Without the column, CONTROL_RIESGO_EN keeps the value it had.
                if (ds.hasField("CONTROL_RIESGO_EN")) c.CONTROL_RIESGO_EN = PrimerCaracter(F(ds, "CONTROL_RIESGO_EN"));
            }),
        Texto("OBSERVACIONES", &C::OBSERVACIONES),
        Texto("CTACONTABLE", &C::CTACONTABLE),
        Doble("RECFINANCIERO", &C::RECFINANCIERO),
        Con("NCOPIASDOCS",
            [](C &c, const db::Query &ds) {
                c.NCOPIASDOCS = static_cast<std::uint16_t>(F(ds, "NCOPIASDOCS").asInteger());
            }),
        Entero16("DIAPAGO1", &C::DIAPAGO1),
        Entero16("DIAPAGO2", &C::DIAPAGO2),
        Entero16("DIAPAGO3", &C::DIAPAGO3),
        SiNo("CLIVALIDADO", &C::CLIVALIDADO),
        Texto("ORDENRUTA", &C::ORDENRUTA),
        Con("VENDEDOR_CLI", [](C &c, const db::Query &ds) { c.Vendedor->SetVendedor(F(ds, "VENDEDOR_CLI").asString()); }),
        Con("TABLA_DTOS", [](C &c, const db::Query &ds) { c.TablaDtos->SetCodigo(F(ds, "TABLA_DTOS").asInteger()); }),
        Doble("PORRETENCION", &C::PORRETENCION),
        Doble("INCREMENTO", &C::INCREMENTO),
        Texto("EAN13", &C::EAN13),
        Siempre([](C &c, const db::Query &ds) {
            c.CuentaBancaria->SetDatos(ds);
            c.BancoCuenta->SetDatos(ds);
            c.FormaPago->SetDatos(ds);
            c.Ruta->SetDatos(ds);
        }),
        Texto("CTACONANTICIPOS", &C::CTACONANTICIPOS),
        Doble("ANTICIPOS", &C::ANTICIPOS),
        SiNo("EFACTURABLE", &C::EFACTURABLE),
        Entero("TIPOEFACTURA", &C::TIPOEFACTURA),
        SiNo("AGRUPAR_SCTA", &C::AGRUPAR_SCTA),
        SiNo("ROMPER_ALB", &C::ROMPER_ALB),
        Texto("TIPOCLIENTE_HEINEKEN", &C::TIPOCLIENTE_HEINEKEN),
        Texto("TIPOESTABLECIMIENTO_HEINEKEN", &C::TIPOESTABLECIMIENTO_HEINEKEN),
        Texto("CODIGO_HEINEKEN", &C::CODIGO_HEINEKEN),
        Texto("CODIGO_ESTRELLAGALICIA", &C::CODIGO_ESTRELLAGALICIA),
        Texto("TIPOCLIENTE_ESTRELLAGALICIA", &C::TIPOCLIENTE_ESTRELLAGALICIA),
        Texto("CATEGORIA_ESTRELLAGALICIA", &C::CATEGORIA_ESTRELLAGALICIA),
        Texto("CODIGO_CLAS", &C::CODIGO_CLAS),
        SiNo("SINCRONIZADO", &C::SINCRONIZADO),
        Fecha("TIMEUPDATE", &C::TIMEUPDATE),
        Fecha("FECHA_NAC", &C::FECHA_NAC),
        SiNo("AVISO_CUMPLE", &C::AVISO_CUMPLE),
        Texto("PATH_CARPETA_DOCUMENTACION", &C::PATH_CARPETA_DOCUMENTACION),
        Fecha("ULT_FELICITACION", &C::ULT_FELICITACION),
        Doble("DTO_MAT", &C::DTO_MAT),
        Doble("DTO_MO", &C::DTO_MO),
        Doble("DTO_MAQ", &C::DTO_MAQ),
        Doble("DTO_ITEMS", &C::DTO_ITEMS),
        Texto("TARIFA_REP", &C::TARIFA_REP),
        SiNo("ROMPER_POR_ORDEN", &C::ROMPER_POR_ORDEN),
        SiNo("AGRUPAR_POR_MATRICULA", &C::AGRUPAR_POR_MATRICULA),
        Texto("INTST_CONDICIONES_", &C::INTST_CONDICIONES_),
        Entero("INTST_NATURALEZA_", &C::INTST_NATURALEZA_),
        Entero("INTST_TRANSPORTE_", &C::INTST_TRANSPORTE_),
        Entero("INTST_PUERTO_", &C::INTST_PUERTO_),
        Entero("INTST_REG_", &C::INTST_REG_),
        Siempre([](C &c, const db::Query &) { c.INTST_TIPO = 'E'; }),
        Doble("LONGITUD", &C::LONGITUD),
        Doble("LATITUD", &C::LATITUD),
        Con("oc_codigo", [](C &c, const db::Query &ds) { c.CentrosAdministrativos->OC_CODIGO = F(ds, "oc_codigo").asString(); }),
        Con("og_codigo", [](C &c, const db::Query &ds) { c.CentrosAdministrativos->OG_CODIGO = F(ds, "og_codigo").asString(); }),
        Con("ut_codigo", [](C &c, const db::Query &ds) { c.CentrosAdministrativos->UT_CODIGO = F(ds, "ut_codigo").asString(); }),
        Siempre([](C &c, const db::Query &ds) { c.CentrosAdministrativos->SetDatos(ds); }),
        Con("ENTIDAD_COBRO", [](C &c, const db::Query &ds) { c.BancoCobro->SetEntidad(F(ds, "ENTIDAD_COBRO").asInteger()); }),
        Con("SUCURSAL_COBRO",
            [](C &c, const db::Query &ds) { c.BancoCobro->SetSucursal(F(ds, "SUCURSAL_COBRO").asInteger()); }),
        Con("CUENTA_COBRO", [](C &c, const db::Query &ds) { c.CuentaCobro->SetCuenta(NumeroCuenta(F(ds, "CUENTA_COBRO"))); }),
        SiNo("ENVIO_DOCS_EMAIL", &C::ENVIO_DOCS_EMAIL),
        Con("LOPD_FIRMADO", [](C &c, const db::Query &ds) { c.LOPD_FIRMADO = F(ds, "LOPD_FIRMADO").asInteger() > 0; }),
        Fecha("LOPD_FECFIRMA", &C::LOPD_FECFIRMA),
        Siempre([](C &c, const db::Query &ds) {
            // The back pointer is set again after the card has loaded, so it names this customer
            // whatever the load did to the card.
            c.TarjetaFidelizacion->SetDatos(ds);
            c.TarjetaFidelizacion->Cliente = &c;
        }),
        Texto("SEXO", &C::SEXO),
        SiNo("ENVIO_FELICITACIONES", &C::ENVIO_FELICITACIONES),
        SiNo("ENVIO_PROMOCIONES", &C::ENVIO_PROMOCIONES),
        SiNo("ENVIO_RECORDCITAS", &C::ENVIO_RECORDCITAS),
        Texto("ROPO", &C::ROPO),
        Texto("RETO_TIPOPER", &C::RETO_TIPOPER),
        Texto("TIPODOCUMENTO", &C::TIPODOCUMENTO),
    };
    return mapa;
}

// The texts Assign copies only when the other customer's, trimmed, is not empty.
constexpr std::string TCliente::*kTextosSiNoVacios[] = {
    &TCliente::NOMBRE,    &TCliente::APELLIDO1, &TCliente::APELLIDO2, &TCliente::DIRECCION,
    &TCliente::POBLACION, &TCliente::PROVINCIA, &TCliente::PAIS,      &TCliente::CPOSTAL,
    &TCliente::TLFFIJO,   &TCliente::TLFMOVIL,  &TCliente::EMAIL};

// The codes and kinds a customer has at its beer suppliers, and its CLAS code.
constexpr std::string TCliente::*kTextosMarcas[] = {
    &TCliente::TIPOCLIENTE_HEINEKEN,        &TCliente::TIPOESTABLECIMIENTO_HEINEKEN, &TCliente::CODIGO_HEINEKEN,
    &TCliente::CODIGO_ESTRELLAGALICIA,      &TCliente::TIPOCLIENTE_ESTRELLAGALICIA,
    &TCliente::CATEGORIA_ESTRELLAGALICIA,   &TCliente::CODIGO_CLAS};

}  // namespace

// ---- Construction --------------------------------------------------------------

TCliente::TCliente()
    : Vendedor(std::make_unique<TVendedor>()),
      Ruta(std::make_unique<TRuta>()),
      CentrosAdministrativos(std::make_unique<TCentrosAdministrativos>()),
      TablaDtos(std::make_unique<TTarifaVenta>()),
      Grupo(std::make_unique<TGrupoCliente>()),
      TarjetaFidelizacion(std::make_unique<TTarjetaFidelizacion>()),
      Municipio(std::make_unique<TMunicipio>()),
      FormaPago(std::make_unique<TFormaPago>()),
      BancoCuenta(std::make_unique<TBanco>()),
      CuentaBancaria(std::make_unique<TCuentaBancaria>()),
      CarteraCobros(std::make_unique<TCarteraCobros>()),
      BancoCobro(std::make_unique<TBanco>()),
      CuentaCobro(std::make_unique<TCuentaBancaria>()) {
    // These describe the table and key to the base class. CamposClave must be set before the
    // attached files are created further down, as it is passed to them.
    NombreObjeto = "Cliente";
    TipoObjeto = "CLIEN";
    NombreTabla = "CLIENTE";
    CamposClave = "CLIENTE_";
    ClaveNumerica = true;
    Municipio->Init();
    // The accounts get plain pointers to banks that this customer owns. Init resets the banks in
    // place and does not replace them, which keeps these pointers valid; replacing a bank object
    // would require calling SetBanco again.
    CuentaBancaria->SetBanco(BancoCuenta.get());
    CuentaCobro->SetBanco(BancoCobro.get());
    // The portfolio and the card hold this object's address, so a customer's contents may be
    // copied, as Assign does, but the object itself cannot be relocated in memory.
    CarteraCobros->Cliente = this;
    TarjetaFidelizacion->Cliente = this;
    SetFicheros(std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_CLIENTE", CamposClave));
}

// Members are destroyed only after this body has run, in an order set by their declaration.
// Emptying the lists here makes the result independent of that order.
TCliente::~TCliente() {
    // Lists before the objects their items may point to, as the reset does.
    ClearObservaciones();
    ClearDireccionesEnvio();
    ClearContactos();
    ClearSubcuentas();
    ClearAutomoviles();
}

// ---- Reset and copy -------------------------------------------------------------

void TCliente::Init() {
    // The reset works in place: embedded objects are reinitialised, never recreated, so pointers
    // to them stay good. IDSINQRO is not touched, so the identifier used by ConsultarPorIdSinqro
    // outlives the reset made inside Consultar.
    SINCRONIZADO = false;
    TIMEUPDATE = db::DateTime::now();
    CLIENTE_ = 0;
    for (auto texto : {&TCliente::NIF, &TCliente::NOMBRE, &TCliente::APELLIDO1, &TCliente::APELLIDO2,
                       &TCliente::DIRECCION, &TCliente::POBLACION, &TCliente::CPOSTAL, &TCliente::PROVINCIA,
                       &TCliente::PAIS})
        (this->*texto).clear();
    Provincia.Init();
    Pais.Init();
    Municipio->Init();

    EMAIL.clear();
    CONRECARGO = EXENTOIVA = false;
    // A new customer is dated at the moment of the reset. A load replaces this when the data set
    // has the column, and NULL there gives a zero date, not the present one.
    FECHAALTA = db::DateTime::now();
    DTO = SALDO = DEBE = HABER = 0.0;
    WWW.clear();
    NOMCOMERCIAL.clear();
    TARIFA = "1";
    TLFFIJO.clear();
    TLFMOVIL.clear();
    FAX.clear();
    FECHAULTFACTURA = db::DateTime();

    Grupo->Init();
    // This default is for new customers only: a loaded row whose ACTIVO is NULL ends with '\0' and
    // not 'S', because the column step overwrites it.
    ACTIVO = 'S';
    OBS_ESTADO.clear();
    CEE = 'N';
    TIPOOPER = "01";
    IMPRIESGO = 0.0;
    CONTROL_RIESGO = 'N';
    CONTROL_RIESGO_EN = 'F';
    OBSERVACIONES.clear();
    CTACONTABLE.clear();
    RECFINANCIERO = 0.0;
    DIAPAGO1 = DIAPAGO2 = DIAPAGO3 = 0;
    NCOPIASDOCS = 1;
    PORRETENCION = 0.0;
    CLIVALIDADO = false;
    INCREMENTO = 0.0;
    CTACONANTICIPOS.clear();
    ANTICIPOS = 0.0;
    EAN13.clear();
    EFACTURABLE = false;
    TIPOEFACTURA = 0;
    FECHA_NAC = db::DateTime();
    AVISO_CUMPLE = AGRUPAR_SCTA = ROMPER_ALB = false;
    for (auto texto : kTextosMarcas)
        (this->*texto).clear();

    ClearObservaciones();
    ClearDireccionesEnvio();
    ClearContactos();
    ClearSubcuentas();

    FormaPago->Init();
    // Sets the code to 0 explicitly after the reset, so the customer starts without a payment
    // method whatever default Init leaves.
    FormaPago->SetCodigo(0);
    Vendedor->Init();
    Ruta->Init();
    ORDENRUTA.clear();
    CuentaBancaria->Init();
    BancoCuenta->Init();
    // A failure here is shown to the user and the reset goes on. Otherwise the fields below would
    // keep the previous customer's values and the state flags at the end would not be set.
    try {
        CarteraCobros->Init();
    } catch (const std::exception &e) {
        ShowCustomMessage(e.what());
    }
    TablaDtos->Init();

    PATH_CARPETA_DOCUMENTACION.clear();
    DTO_MAT = DTO_MO = DTO_MAQ = DTO_ITEMS = 0.0;
    TARIFA_REP = "1";
    ROMPER_POR_ORDEN = AGRUPAR_POR_MATRICULA = false;
    ClearAutomoviles();

    INTST_CONDICIONES_.clear();
    INTST_NATURALEZA_ = INTST_TRANSPORTE_ = INTST_PUERTO_ = INTST_REG_ = 0;
    LONGITUD = LATITUD = 0.0;
    CentrosAdministrativos->Init();
    CuentaCobro->Init();
    BancoCobro->Init();

    ENVIO_DOCS_EMAIL = false;
    TarjetaFidelizacion->Init();
    LOPD_FIRMADO = false;
    LOPD_FECFIRMA = db::DateTime();
    SEXO.clear();
    // Greetings and appointment reminders start switched on and promotions off. A loaded row with
    // NULL in these columns reads as false, not as these defaults.
    ENVIO_FELICITACIONES = true;
    ENVIO_PROMOCIONES = false;
    ENVIO_RECORDCITAS = true;
    ULT_FELICITACION = db::DateTime();
    ROPO.clear();
    RETO_TIPOPER.clear();
    // Cleared after the lists have been emptied, so the emptying itself does not remain as a
    // pending change.
    SubcuentasModificadas = AutomovilesModificados = false;
    TIPODOCUMENTO.clear();
    ES_AGENCIA = ES_PERSONAFISICA = false;

    // After a reset the object no longer stands for the row it was read from. Consultar therefore
    // resets first and records the new row afterwards; the other way round the record would be
    // lost.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Part copy, part merge: most fields are overwritten even with blanks, but those guarded by a
// condition keep their present value when the other customer has none. The other customer must be
// a different object, because the lists here are emptied before its lists are read. The new,
// modified and loaded flags and the remembered row are not copied.
TCliente &TCliente::Assign(const TCliente &o) {
    CLIENTE_ = o.CLIENTE_;
    FECHAALTA = o.FECHAALTA;
    NIF = o.NIF;
    // Trimming is for the test only; the text is copied with its spaces. With POBLACION "Lugo"
    // here and "  " in the other customer, "Lugo" stays; with " Vigo" there, " Vigo" is stored.
    for (auto texto : kTextosSiNoVacios)
        if (!Trim(o.*texto).empty()) this->*texto = o.*texto;

    WWW = o.WWW;
    NOMCOMERCIAL = o.NOMCOMERCIAL;
    DTO = o.DTO;
    SALDO = o.SALDO;
    TARIFA = o.TARIFA;
    // A code of 0 means no municipality, so the one already here is kept along with its name.
    if (o.Municipio->MUNICIPIO_ > 0) Municipio->Assign(*o.Municipio);
    FAX = o.FAX;
    FECHAULTFACTURA = o.FECHAULTFACTURA;
    OBSERVACIONES = o.OBSERVACIONES;

    Grupo->Assign(*o.Grupo);
    ACTIVO = o.ACTIVO;
    OBS_ESTADO = o.OBS_ESTADO;
    CEE = o.CEE;
    TIPOOPER = o.TIPOOPER;
    IMPRIESGO = o.IMPRIESGO;
    CONTROL_RIESGO = o.CONTROL_RIESGO;
    CONTROL_RIESGO_EN = o.CONTROL_RIESGO_EN;
    CTACONTABLE = o.CTACONTABLE;
    CONRECARGO = o.CONRECARGO;
    RECFINANCIERO = o.RECFINANCIERO;
    EXENTOIVA = o.EXENTOIVA;
    DEBE = o.DEBE;
    HABER = o.HABER;
    DIAPAGO1 = o.DIAPAGO1;
    DIAPAGO2 = o.DIAPAGO2;
    DIAPAGO3 = o.DIAPAGO3;

    Vendedor->Assign(*o.Vendedor);
    FormaPago->Assign(*o.FormaPago);
    Ruta->Assign(*o.Ruta);
    ORDENRUTA = o.ORDENRUTA;
    CuentaBancaria->Assign(*o.CuentaBancaria);
    TablaDtos->Assign(*o.TablaDtos);

    // Each address is copied into a new object, so the two customers share none and either can be
    // freed first.
    ClearDireccionesEnvio();
    for (const auto &d : o.DireccionesEnvio) {
        auto copia = std::make_unique<TDireccionEnvio>();
        copia->Assign(*d);
        // Must follow the Assign above, so that the copy ends up pointing to this customer and not
        // to the one it was copied from.
        copia->Cliente = this;
        DireccionesEnvio.push_back(std::move(copia));
    }

    NCOPIASDOCS = o.NCOPIASDOCS;
    PORRETENCION = o.PORRETENCION;
    CLIVALIDADO = o.CLIVALIDADO;
    INCREMENTO = o.INCREMENTO;
    CTACONANTICIPOS = o.CTACONANTICIPOS;
    ANTICIPOS = o.ANTICIPOS;
    EAN13 = o.EAN13;
    EFACTURABLE = o.EFACTURABLE;
    TIPOEFACTURA = o.TIPOEFACTURA;
    for (auto texto : kTextosMarcas)
        this->*texto = o.*texto;
    SINCRONIZADO = o.SINCRONIZADO;
    TIMEUPDATE = o.TIMEUPDATE;

    // A date whose day number is 0 counts as unset and does not erase a birth date already known.
    if (o.FECHA_NAC.date().days() > 0) FECHA_NAC = o.FECHA_NAC;
    AVISO_CUMPLE = o.AVISO_CUMPLE;

    ClearSubcuentas();
    for (const auto &sc : o.Subcuentas) {
        auto copia = std::make_unique<TSubcuenta>();
        copia->Assign(*sc);
        // The copy keeps the customer code its source subaccount carried, which need not be the
        // CLIENTE_ of the customer being copied.
        copia->Cliente->SetCodigo(sc->Cliente->CLIENTE_);
        Subcuentas.push_back(std::move(copia));
    }
    ClearAutomoviles();
    for (const auto &a : o.Automoviles) {
        auto copia = std::make_unique<TAutomovil>();
        copia->Assign(*a);
        Automoviles.push_back(std::move(copia));
    }

    // The pending-change marks travel with the lists they describe, and are copied after the lists
    // have been cleared and refilled above.
    SubcuentasModificadas = o.SubcuentasModificadas;
    AutomovilesModificados = o.AutomovilesModificados;
    AGRUPAR_SCTA = o.AGRUPAR_SCTA;
    ROMPER_ALB = o.ROMPER_ALB;
    PATH_CARPETA_DOCUMENTACION = o.PATH_CARPETA_DOCUMENTACION;
    DTO_MAT = o.DTO_MAT;
    DTO_MO = o.DTO_MO;
    DTO_MAQ = o.DTO_MAQ;
    DTO_ITEMS = o.DTO_ITEMS;
    TARIFA_REP = o.TARIFA_REP;
    ROMPER_POR_ORDEN = o.ROMPER_POR_ORDEN;
    AGRUPAR_POR_MATRICULA = o.AGRUPAR_POR_MATRICULA;

    // Province and country are judged separately, each by its own code, so one may be replaced
    // while the other stays.
    if (o.Provincia.PROVINCIA_ > 0) Provincia.Assign(o.Provincia);
    if (o.Pais.PAIS_ > 0) Pais.Assign(o.Pais);

    INTST_CONDICIONES_ = o.INTST_CONDICIONES_;
    INTST_NATURALEZA_ = o.INTST_NATURALEZA_;
    INTST_TRANSPORTE_ = o.INTST_TRANSPORTE_;
    INTST_PUERTO_ = o.INTST_PUERTO_;
    INTST_REG_ = o.INTST_REG_;
    INTST_TIPO = o.INTST_TIPO;
    LONGITUD = o.LONGITUD;
    LATITUD = o.LATITUD;
    CentrosAdministrativos->Assign(*o.CentrosAdministrativos);
    CuentaCobro->Assign(*o.CuentaCobro);
    ENVIO_DOCS_EMAIL = o.ENVIO_DOCS_EMAIL;
    TarjetaFidelizacion->Assign(*o.TarjetaFidelizacion);

    // The signature and its date move together. A copy from a customer who has not signed leaves
    // both as they are, so a recorded signature is never withdrawn by this method.
    if (o.LOPD_FIRMADO) {
        LOPD_FIRMADO = o.LOPD_FIRMADO;
        LOPD_FECFIRMA = o.LOPD_FECFIRMA;
    }

    SEXO = o.SEXO;
    ENVIO_FELICITACIONES = o.ENVIO_FELICITACIONES;
    ENVIO_PROMOCIONES = o.ENVIO_PROMOCIONES;
    ENVIO_RECORDCITAS = o.ENVIO_RECORDCITAS;
    if (!Trim(o.TIPODOCUMENTO).empty()) TIPODOCUMENTO = o.TIPODOCUMENTO;
    ES_PERSONAFISICA = o.ES_PERSONAFISICA;
    ROPO = o.ROPO;
    RETO_TIPOPER = o.RETO_TIPOPER;
    return *this;
}

// ---- Reading --------------------------------------------------------------------

void TCliente::LeerDatos(const db::Query &ds) {
    // Columns missing from the data set leave their fields as they were: with only CLIENTE_ and
    // NOMBRE present, those two are read, the unconditional steps run and nothing else is assigned
    // by the table. An exception leaves the fields read so far in place and skips the flags below,
    // so the loaded mark stands for a complete pass.
    for (const Columna &c : MapaColumnas())
        if (!c.nombre || ds.hasField(c.nombre)) c.leer(*this, ds);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Turns a failed load into a result: 1 when every step ran, 0 when one of them threw.
int TCliente::CargarDatos(const db::Query &ds) {
    try {
        LeerDatos(ds);
    } catch (const std::exception &) {
        return 0;  // what was read stays; the flags are not changed
    }
    return 1;
}

// The result is dropped, so a caller can notice a failed load only by the unchanged flags. There
// is no reset first: on a reused object, call Init before this if old values must not show through
// for absent columns.
void TCliente::SetDatos(const db::Query &ds) { CargarDatos(ds); }

// CLIENTE_ must hold the wanted code on entry. The outer joins keep the customer's row when it has
// no bank account, group, card type or province. When no row is found the object is left
// untouched, without a reset, and the count returned is 0.
int TCliente::Consultar(db::Query &q) {
    // CLIENTE, FORMAPAGO, CUENTABANCARIA and BANCO each have a ledger account:
    // a plain lookup finds the customer's, so each embedded object gets its
    // own from the aliased copies once the loads are done.
    framework::SetSql(q,
                      {"SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID, "
                       "FP.CTACONTABLE AS CTACONTABLE_FORMAPAGO, CB.CTACONTABLE AS CTACONTABLE_CUENTA, "
                       "B.CTACONTABLE AS CTACONTABLE_BANCO",
                       "FROM CLIENTE C ",
                       "LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ ",
                       "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ ",
                       "LEFT OUTER JOIN CUENTABANCARIA CB ON C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND "
                       "C.SUCURSAL=CB.SUCURSAL ",
                       "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL ",
                       "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO",
                       "LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_",
                       "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_",
                       "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_",
                       "LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON A3I.CLIENTE_=C.CLIENTE_",
                       "WHERE C.cliente_ = :cliente_"},
                      {{"cliente_", CLIENTE_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        // Runs only once the query is open, because it sets CLIENTE_ to 0 and that value was
        // needed for the parameter. The load puts the code back from the row.
        Init();
        try {
            // Uses LeerDatos and not SetDatos so that a failure reaches the caller. The query is
            // closed on the way out; the object is then partly filled but still marked new and not
            // loaded, as the reset left it.
            LeerDatos(q);
        } catch (...) {
            q.close();
            throw;
        }
        // The row and the three aliased accounts below have to be taken while q still stands on
        // the customer. The reads that follow receive the same query and may replace its result.
        Fila.Leer(q);
        FormaPago->CTACONTABLE = q.field("CTACONTABLE_FORMAPAGO").asString();
        CuentaBancaria->CTACONTABLE = q.field("CTACONTABLE_CUENTA").asString();
        BancoCuenta->CTACONTABLE = q.field("CTACONTABLE_BANCO").asString();
        CentrosAdministrativos->Consultar(q);
        Provincia.Consultar(q);
        Pais.Consultar(q);
        ConsultarDireccionesEnvio(q);
        ConsultarContactos(q);
        SubcuentasModificadas = AutomovilesModificados = false;
        ConsultarObservaciones(q);
        Ficheros->Cargar(q);
        // After the province and country reads: a country the PAIS table does
        // not list reads as the default one.
        Fila.Escritos(ParametrosFila(false), {"CLIENTE_"});
        // Set again at the end, so that nothing the dependent reads wrote into this object leaves
        // it marked as new or modified.
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

// Works in two steps: the identifier gives the customer code, and Consultar then reads the whole
// customer by it. The count returned is that of the first query. If several customers share the
// identifier, one of them is loaded, in no fixed order, and the count tells how many there were.
int TCliente::ConsultarPorIdSinqro(db::Query &q) {
    framework::SetSql(q, {"SELECT CLIENTE_ ", "FROM CLIENTE C ", "WHERE C.IDSINQRO = :IDSINQRO"},
                      {{"IDSINQRO", IDSINQRO}});
    q.open();
    int count = q.recordCount();
    if (count <= 0) {
        // Nothing has been assigned yet, so the object keeps its earlier code and data.
        q.close();
        return count;
    }
    q.first();
    CLIENTE_ = q.field("CLIENTE_").asInteger();
    // Closed before the next call, which loads its own SQL into the same query.
    q.close();
    Consultar(q);
    return count;
}

// A light reread of the amounts that leaves the rest of the customer alone. When the customer has
// no row, the balance already in the object is returned, so the result alone does not show whether
// a row was found.
double TCliente::ConsultarSaldo(db::Query &q) {
    framework::SetSql(q, {"SELECT SALDO, DEBE, HABER, IMPRIESGO FROM CLIENTE WHERE cliente_ = :cliente_"},
                      {{"cliente_", CLIENTE_}});
    q.open();
    if (q.recordCount() > 0) {
        q.first();
        SALDO = q.field("SALDO").asFloat();
        DEBE = q.field("DEBE").asFloat();
        HABER = q.field("HABER").asFloat();
        IMPRIESGO = q.field("IMPRIESGO").asFloat();
        // The balance is read again: later changes count from these values.
        const SqlParams leidos = {{"SALDO", q.field("SALDO").value()},
                                  {"DEBE", q.field("DEBE").value()},
                                  {"HABER", q.field("HABER").value()}};
        // The first list holds the raw column values and the second the object's fields. They
        // differ for NULL: a NULL SALDO stays NULL in the first and is 0.0 in the second. Both
        // must be built before the query is closed.
        Fila.Tomar(leidos, {{"SALDO", SALDO}, {"DEBE", DEBE}, {"HABER", HABER}});
    }
    q.close();
    return SALDO;
}

// Writes the balance held in the object as an absolute value, whereas SumarDebeHaber adds to what
// is stored. The last argument names the table, its key and the column written.
int TCliente::ActualizarSaldo(db::Statement &s) {
    return Fila.Actualizar(s, NombreRegistro(), {"UPDATE CLIENTE SET SALDO = :SALDO WHERE CLIENTE_ = :CLIENTE_"},
                           {{"CLIENTE_", CLIENTE_}, {"SALDO", SALDO}}, {"CLIENTE", {"CLIENTE_"}, {"SALDO"}});
}

// Replaces the stored amounts with the arguments and does not recompute the stored SALDO. The
// object's own DEBE, HABER and SALDO are not changed.
int TCliente::ActualizarDebeHaber(db::Statement &s, double debe, double haber) {
    return Fila.Actualizar(s, NombreRegistro(),
                           {"UPDATE CLIENTE SET DEBE = :DEBE, HABER = :HABER WHERE CLIENTE_ = :CLIENTE_"},
                           {{"CLIENTE_", CLIENTE_}, {"DEBE", debe}, {"HABER", haber}},
                           {"CLIENTE", {"CLIENTE_"}, {"DEBE", "HABER"}});
}

// The addition is done by the database, so it needs no earlier read and does not go through Fila.
// With 100 and 30 stored, a call with 50 and 20 leaves DEBE 150, HABER 50 and SALDO 100. COALESCE
// makes a NULL amount count as 0; without it the sum would be NULL. The object's fields do not
// change, so call ConsultarSaldo to see the new amounts.
int TCliente::SumarDebeHaber(db::Statement &s, double debe, double haber) {
    // Every SET sees the row as it was before the statement, so SALDO is
    // computed from the stored amounts plus the new ones.
    return framework::EjecutarContador(
        s,
        {"UPDATE CLIENTE SET DEBE = COALESCE(DEBE, 0) + :DEBE, HABER = COALESCE(HABER, 0) + :HABER,",
         "SALDO = (COALESCE(DEBE, 0) + :DEBE) - (COALESCE(HABER, 0) + :HABER)",
         "WHERE CLIENTE_ = :CLIENTE_"},
        {{"CLIENTE_", CLIENTE_}, {"DEBE", debe}, {"HABER", haber}});
}

// With codes 1, 2 and 4 in use, the range 1 to 10 gives 3; with none in use it gives the first
// code of the range. An inverted range gives no code and leaves the query untouched. The code is
// found, not reserved.
std::optional<int> TCliente::GetPrimerCodigoLibreRango(db::Query &q, int inicial, int final) {
    if (inicial > final) return std::nullopt;
    framework::SetSql(q,
                      {"SELECT cliente_ FROM cliente where cliente_>=:inicial and cliente_<=:final ORDER BY cliente_ "
                       "ASC;"},
                      {{"inicial", inicial}, {"final", final}});
    q.open();
    // Codes are unique and ascending: the candidate moves past each code in use
    // until it meets a gap.
    long long candidato = inicial;
    for (q.first(); !q.eof(); q.next()) {
        // Relies on the ascending order: the first code that differs from the candidate is greater
        // than it, so the candidate is free. In an unordered result a code further on could still
        // be equal to it.
        if (q.field("cliente_").asInteger() != candidato) break;
        ++candidato;
    }
    q.close();
    // When the whole range is in use the candidate ends at final + 1: range 1 to 3 with 1, 2 and 3
    // taken gives 4, so no code. Its wider type lets it pass the largest int without overflow, and
    // after this test the cast back to int cannot lose anything.
    if (candidato > final) return std::nullopt;
    return static_cast<int>(candidato);
}
