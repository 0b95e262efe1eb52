/*
 * Loads, saves and deletes suppliers with their contacts, attached files and bank account, and
 * keeps their running balance. Consultar fills the object from one joined row, goes on with
 * further reads, and leaves in Fila a memory of that row, from which Actualizar later works out
 * what to write. The row and what hangs from it are written in one all-or-nothing block, and
 * Recordar lists what a refused one has to put back in memory. The flags are changed only after
 * such a block has succeeded. The balance also has narrower updates of its own, for the stored row
 * or for the object alone.
 */
#include "parties/Proveedor.h"

#include "framework/Contador.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Municipio.h"
#include "framework/StrUtils.h"
#include "parties/Vendedor.h"
#include "treasury/Banco.h"
#include "treasury/Cartera.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/FormaPago.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

// A one-character state: the first character of the text, NUL when it is empty.
char PrimeraLetra(const db::Field &f) {
    std::string text = f.asString();
    return text.empty() ? '\0' : text[0];
}

// A one-character state as written: NUL (loaded from an empty column) is the
// empty text, so no NUL byte reaches the shared table.
db::Value UnaLetra(char c) { return db::Value(c == '\0' ? std::string() : std::string(1, c)); }

// The caller decides when the value means none, instead of a test for 0 here, because the codes of
// the supplier's bank are judged as a pair: a 0 in one is still written when the other is set.
db::Value EnteroONulo(std::int32_t v, bool nulo) { return nulo ? db::Value() : db::Value(static_cast<int>(v)); }

// Account numbers are whole numbers; 0 means none.
db::Value CuentaONula(std::int64_t cuenta) { return cuenta == 0 ? db::Value() : db::Value(cuenta); }

}  // namespace

namespace {

// The supplier's amounts that invoices at other terminals move.
const framework::TFilaLeida::Tomadas kImportes{"PROVEEDOR", {"PROVEEDOR_"}, {"SALDO", "DEBE", "HABER"}};

}  // namespace

// The owned objects are created once and then refilled in place; the other methods dereference
// them without a null check.
TProveedor::TProveedor()
    : Vendedor(std::make_unique<TVendedor>()),
      Municipio(std::make_unique<TMunicipio>()),
      FormaPago(std::make_unique<TFormaPago>()),
      BancoCuenta(std::make_unique<TBanco>()),
      CuentaBancaria(std::make_unique<TCuentaBancaria>()),
      BancoPago(std::make_unique<TBanco>()),
      CuentaPago(std::make_unique<TCuentaBancaria>()),
      CarteraPagos(std::make_unique<TCarteraPagos>()) {
    NombreObjeto = "Proveedor";
    TipoObjeto = "PROV";
    NombreTabla = "PROVEEDOR";
    CamposClave = "PROVEEDOR_";
    LongitudCodigo = 8;
    // The accounts get plain pointers to banks owned by this supplier. Putting another object into
    // BancoCuenta or BancoPago would leave its account pointing at a deleted one; change the
    // bank's contents instead.
    CuentaBancaria->SetBanco(BancoCuenta.get());
    CuentaPago->SetBanco(BancoPago.get());
    // A pointer back to this object, so the supplier has to stay at its address for as long as the
    // portfolio is in use.
    CarteraPagos->Proveedor = this;
    Pais.Init();
    SetFicheros(std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_PROVEEDOR", "PROVEEDOR_"));
}

// Defaulted here, where the headers of the owned types are included: unique_ptr needs the complete
// types to delete them.
TProveedor::~TProveedor() = default;

void TProveedor::Init() {
    for (std::string *texto : {&PROVEEDOR_, &NOMBRE, &NIF, &DIRECCION, &POBLACION, &CPOSTAL, &PROVINCIA, &PAIS})
        texto->clear();
    Provincia.Init();
    Pais.Init();
    Municipio->Init();
    for (std::string *texto : {&TLFFIJO, &TLFMOVIL, &FAX, &EMAIL, &WWW}) texto->clear();
    // One-character states get a letter here and not NUL, so a new supplier is written with a
    // definite value instead of an empty text.
    CEE = 'N';
    OBSERVACIONES.clear();
    TIPOIVA = 1;
    DTO = RECFINANCIERO = 0.0;
    CTACON.clear();
    SALDO = DEBE = HABER = 0.0;
    TIPOOPER = "01";
    FECHAALTA = db::DateTime::now();
    ACTIVO = 'S';
    FormaPago->Init();
    // Makes the code 0 whatever Init leaves in it; ParametrosFila writes 0 as NULL, so a new
    // supplier has no payment method until one is chosen.
    FormaPago->SetCodigo(0);
    Vendedor->Init();
    CuentaBancaria->Init();
    BancoCuenta->Init();
    CuentaPago->Init();
    BancoPago->Init();
    CarteraPagos->Init();
    DIAPAGO1 = DIAPAGO2 = DIAPAGO3 = 0;
    OBS_ESTADO.clear();
    PORRETENCION = LIMITECOMPRA = 0.0;
    TIPORETENCION = 0;
    // The same pair that LeerDatos falls back on when the stored CONTROL_RIESGO is NULL; keep the
    // two places alike.
    CONTROL_RIESGO = 'N';
    CONTROL_RIESGO_EN = 'F';
    PORIMPESPECIAL = 0.0;
    CTACONANTICIPOS.clear();
    ANTICIPOS = 0.0;
    PRVVALIDADO = false;
    // Empties the list in memory only; stored contacts are deleted by EliminarContactos.
    ClearContactos();
    PATH_CARPETA_DOCUMENTACION.clear();
    INTST_CONDICIONES_.clear();
    INTST_NATURALEZA_ = INTST_TRANSPORTE_ = INTST_PUERTO_ = INTST_REG_ = 0;
    CRITERIOCAJA = 'N';
    ROPO.clear();
    RETO_TIPOPER.clear();
    TICKETBAI = 'N';
    SetCargado(false);
    // The next record must not be written as a change of the row read earlier.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
}

// ---- Loading -----------------------------------------------------------

void TProveedor::LeerDatos(const db::Query &ds) {
    // Columns read directly are required: a failed read ends the load, except in the geography
    // block. Columns tested with siEsta may be missing from a narrower data set, and then the
    // member keeps the value it had.
    auto F = [&ds](const char *columna) { return ds.field(columna); };
    auto texto = [&](const char *columna) { return F(columna).asString(); };
    auto siEsta = [&ds](const char *columna) { return ds.hasField(columna); };

    PROVEEDOR_ = texto("proveedor_");
    NOMBRE = texto("nombre");
    NIF = texto("nif");
    if (siEsta("PROVEEDOR_CID")) CID = texto("PROVEEDOR_CID");
    DIRECCION = texto("direccion");
    POBLACION = texto("poblacion");
    CPOSTAL = texto("cpostal");
    // Older rows may lack the province and country columns: the block ends
    // at its first failed read and loading goes on.
    try {
        // The order decides what survives a failure: if PROVINCIA_ cannot be read, the two texts
        // are already taken and the three codes keep their earlier values.
        PROVINCIA = texto("provincia");
        PAIS = texto("pais");
        Provincia.SetCodigo(F("PROVINCIA_").asInteger());
        Provincia.Pais->SetCodigo(F("PAIS_").asInteger());
        Pais.SetCodigo(F("PAIS_").asInteger());
    } catch (const std::exception &) {
    }
    if (siEsta("MUNICIPIO_")) Municipio->SetCodigo(F("MUNICIPIO_").asInteger());
    if (siEsta("MUNICIPIO")) Municipio->SetNombre(texto("MUNICIPIO"));
    TLFFIJO = texto("tlffijo");
    TLFMOVIL = texto("tlfmovil");
    FAX = texto("fax");
    EMAIL = texto("email");
    WWW = texto("www");
    // An empty column becomes NUL here and UnaLetra turns NUL back into an empty text, so loading
    // and saving an untouched supplier does not alter the column.
    CEE = PrimeraLetra(F("cee"));
    OBSERVACIONES = texto("observaciones");
    TIPOIVA = F("tipoiva").asInteger();
    DTO = F("dto").asFloat();
    RECFINANCIERO = F("recfinanciero").asFloat();
    CTACON = texto("ctacon");
    SALDO = F("saldo").asFloat();
    DEBE = F("debe").asFloat();
    HABER = F("haber").asFloat();
    TIPOOPER = texto("tipooper");
    FECHAALTA = F("fechaalta").asDateTime();
    ACTIVO = PrimeraLetra(F("activo"));
    PRVVALIDADO = MarcaSi(texto("PRVVALIDADO"));
    // Picks its own columns out of the same row, so the data set has to carry the payment method's
    // columns beside the supplier's, as the join in Consultar does.
    FormaPago->SetDatos(ds);
    DIAPAGO1 = static_cast<std::int16_t>(F("DIAPAGO1").asInteger());
    DIAPAGO2 = static_cast<std::int16_t>(F("DIAPAGO2").asInteger());
    DIAPAGO3 = static_cast<std::int16_t>(F("DIAPAGO3").asInteger());
    if (siEsta("VENDEDOR_PRO")) Vendedor->SetVendedor(texto("VENDEDOR_PRO"));
    OBS_ESTADO = texto("OBS_ESTADO");
    PORRETENCION = F("PORRETENCION").asFloat();
    TIPORETENCION = F("TIPORETENCION").asInteger();
    LIMITECOMPRA = F("LIMITECOMPRA").asFloat();
    // Without a risk rule the defaults hold, whatever the basis column says.
    bool sinRiesgo = F("CONTROL_RIESGO").isNull();
    CONTROL_RIESGO = sinRiesgo ? 'N' : PrimeraLetra(F("CONTROL_RIESGO"));
    CONTROL_RIESGO_EN = sinRiesgo ? 'F' : PrimeraLetra(F("CONTROL_RIESGO_EN"));
    PORIMPESPECIAL = F("PORIMPESPECIAL").asFloat();
    CTACONANTICIPOS = texto("CTACONANTICIPOS");
    ANTICIPOS = F("ANTICIPOS").asFloat();
    // For the payment account only the codes kept in the supplier's own row are loaded. Consultar
    // joins the bank and account tables for the other account, whose objects read the whole row
    // below.
    BancoPago->SetEntidad(F("Entidad_pago").asInteger());
    BancoPago->SetSucursal(F("Sucursal_pago").asInteger());
    CuentaPago->SetCuenta(NumeroCuenta(F("cuenta_pago")));
    CuentaBancaria->SetDatos(ds);
    BancoCuenta->SetDatos(ds);
    if (siEsta("PATH_CARPETA_DOCUMENTACION")) PATH_CARPETA_DOCUMENTACION = texto("PATH_CARPETA_DOCUMENTACION");
    if (siEsta("INTST_CONDICIONES_")) INTST_CONDICIONES_ = texto("INTST_CONDICIONES_");
    // Each column is tested by itself, so a data set that has just some of the four still fills
    // those.
    for (auto [columna, campo] : {std::pair{"INTST_NATURALEZA_", &INTST_NATURALEZA_},
                                  std::pair{"INTST_TRANSPORTE_", &INTST_TRANSPORTE_},
                                  std::pair{"INTST_PUERTO_", &INTST_PUERTO_}, std::pair{"INTST_REG_", &INTST_REG_}})
        if (siEsta(columna)) *campo = F(columna).asInteger();
    // A constant, not a column read: the INSERT writes the same letter as a literal and the UPDATE
    // leaves the column alone.
    INTST_TIPO = 'I';
    if (siEsta("CRITERIOCAJA")) CRITERIOCAJA = PrimeraLetra(F("CRITERIOCAJA"));
    if (siEsta("ROPO")) ROPO = texto("ROPO");
    if (siEsta("RETO_TIPOPER")) RETO_TIPOPER = texto("RETO_TIPOPER");
    if (siEsta("TICKETBAI")) TICKETBAI = PrimeraLetra(F("TICKETBAI"));
}

void TProveedor::MarcarCargado() {
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Gives 1 for a complete load and 0 when a read threw. In both cases what was read stays and the
// object is marked as loaded, so the result is the only sign of a partial load; SetDatos drops it.
int TProveedor::CargarDatos(const db::Query &ds) {
    int resultado = 1;
    try {
        LeerDatos(ds);
    } catch (const std::exception &) {
        resultado = 0;
    }
    MarcarCargado();
    return resultado;
}

void TProveedor::SetDatos(const db::Query &ds) { CargarDatos(ds); }

// The joins are all outer, so a supplier with no payment method, account or bank is still found.
// Without a row nothing in the object changes and the result is 0. An error in the main row
// reaches the caller, whereas one in the contacts does not stop the load.
int TProveedor::Consultar(db::Query &q) {
    // The bank's ledger account is aliased: in the joined row the plain name
    // is the payment method's, and the account takes the second copy.
    framework::SetSql(
        q,
        {"SELECT P.*, FP.*, CB.*, B.*, A3I.PROVEEDOR_CID, B.CTACONTABLE AS CTACONTABLE_BANCO", "FROM PROVEEDOR P",
         "LEFT OUTER JOIN FORMAPAGO FP ON P.FORMAPAGO_=FP.FORMAPAGO_",
         "LEFT OUTER JOIN CUENTABANCARIA CB ON P.CUENTA_=CB.CUENTA_ AND P.ENTIDAD=CB.ENTIDAD AND "
         "P.SUCURSAL=CB.SUCURSAL LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL",
         "LEFT OUTER JOIN A3INNUVA_PROVEEDOR A3I ON A3I.PROVEEDOR_=P.PROVEEDOR_", "WHERE P.proveedor_ = :proveedor_"},
        {{"proveedor_", PROVEEDOR_}});
    q.open();
    // Kept in a variable because the same query is used again below for other reads; asked at the
    // end, it would no longer count suppliers.
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        try {
            // Calls LeerDatos and not SetDatos, which would swallow the error. The query is closed
            // before the exception goes on, and the flags are still unchanged.
            LeerDatos(q);
        } catch (...) {
            q.close();
            throw;
        }
        // This and the ledger account below must be taken while the query still stands on the
        // supplier's row: the reads that follow are handed the same query, and ConsultarContactos
        // puts its own SQL in it.
        Fila.Leer(q);
        BancoCuenta->CTACONTABLE = q.field("CTACONTABLE_BANCO").asString();
        MarcarCargado();
        Provincia.Consultar(q);
        Pais.Consultar(q);
        try {
            ConsultarContactos(q);
        } catch (const std::exception &) {
            // the contacts read before the error stay
        }
        // Stands outside the try, so an error while loading the attachments does reach the caller.
        Ficheros->Cargar(q);
        // After the province and country reads: a country the PAIS table does
        // not list reads as the default one.
        Fila.Escritos(ParametrosFila(), {"PROVEEDOR_"});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

// ---- Copying -----------------------------------------------------------

TProveedor &TProveedor::Assign(const TProveedor &o) {
    // Contactos, Ficheros, CarteraPagos, Fila and the flags take no part in the copy: this
    // supplier keeps its own, and Fila goes on telling of the row it read itself. The owned
    // objects are copied by content, never by pointer.
    PROVEEDOR_ = o.PROVEEDOR_;
    NOMBRE = o.NOMBRE;
    NIF = o.NIF;
    DIRECCION = o.DIRECCION;
    POBLACION = o.POBLACION;
    PROVINCIA = o.PROVINCIA;
    CPOSTAL = o.CPOSTAL;
    PAIS = o.PAIS;
    TLFFIJO = o.TLFFIJO;
    TLFMOVIL = o.TLFMOVIL;
    FAX = o.FAX;
    EMAIL = o.EMAIL;
    WWW = o.WWW;
    CEE = o.CEE;
    OBSERVACIONES = o.OBSERVACIONES;
    TIPOIVA = o.TIPOIVA;
    DTO = o.DTO;
    RECFINANCIERO = o.RECFINANCIERO;
    CTACON = o.CTACON;
    TIPOOPER = o.TIPOOPER;
    ACTIVO = o.ACTIVO;
    FECHAALTA = o.FECHAALTA;
    SALDO = o.SALDO;
    DEBE = o.DEBE;
    HABER = o.HABER;
    DIAPAGO1 = o.DIAPAGO1;
    DIAPAGO2 = o.DIAPAGO2;
    DIAPAGO3 = o.DIAPAGO3;
    Vendedor->Assign(*o.Vendedor);
    FormaPago->Assign(*o.FormaPago);
    CuentaBancaria->Assign(*o.CuentaBancaria);  // each account keeps its own bank
    CuentaPago->Assign(*o.CuentaPago);
    OBS_ESTADO = o.OBS_ESTADO;
    PORRETENCION = o.PORRETENCION;
    TIPORETENCION = o.TIPORETENCION;
    LIMITECOMPRA = o.LIMITECOMPRA;
    CONTROL_RIESGO = o.CONTROL_RIESGO;
    CONTROL_RIESGO_EN = o.CONTROL_RIESGO_EN;
    PORIMPESPECIAL = o.PORIMPESPECIAL;
    CTACONANTICIPOS = o.CTACONANTICIPOS;
    ANTICIPOS = o.ANTICIPOS;
    PRVVALIDADO = o.PRVVALIDADO;
    PATH_CARPETA_DOCUMENTACION = o.PATH_CARPETA_DOCUMENTACION;
    Provincia.Assign(o.Provincia);
    Pais.Assign(o.Pais);
    Municipio->Assign(*o.Municipio);
    INTST_CONDICIONES_ = o.INTST_CONDICIONES_;
    INTST_NATURALEZA_ = o.INTST_NATURALEZA_;
    INTST_TRANSPORTE_ = o.INTST_TRANSPORTE_;
    INTST_PUERTO_ = o.INTST_PUERTO_;
    INTST_REG_ = o.INTST_REG_;
    INTST_TIPO = o.INTST_TIPO;
    CRITERIOCAJA = o.CRITERIOCAJA;
    ROPO = o.ROPO;
    RETO_TIPOPER = o.RETO_TIPOPER;
    TICKETBAI = o.TICKETBAI;
    return *this;
}

// ---- Writing -----------------------------------------------------------

SqlParams TProveedor::ParametrosFila() const {
    // Builds the values for both the INSERT and the UPDATE, and for Fila, so all three see a field
    // in the same form. A new column needs its entry here and its placeholder in both statements.
    // While ACTIVO counts as yes, OBS_ESTADO goes out empty although the member keeps its text, so
    // reactivating a supplier clears the stored remark at the next save.
    const std::string &vendedor = Vendedor->VENDEDOR_;
    const TBanco &banco = *BancoCuenta;
    // With ENTIDAD 12 and SUCURSAL 0 the pair is written as 12 and 0; only 0 and 0 gives two
    // NULLs. The payment bank is treated differently, each code by itself: 12 and 0 there is
    // written as 12 and NULL.
    bool sinBanco = banco.ENTIDAD == 0 && banco.SUCURSAL == 0;  // the two codes go NULL together
    SqlParams p = {
        {"proveedor_", PROVEEDOR_},
        {"nombre", NOMBRE},
        {"nif", NIF},
        {"direccion", DIRECCION},
        {"poblacion", POBLACION},
        {"cpostal", CPOSTAL},
        {"email", EMAIL},
        {"tipoiva", static_cast<int>(TIPOIVA)},
        {"activo", UnaLetra(ACTIVO)},
        {"observaciones", OBSERVACIONES},
        {"ctacon", CTACON},
        {"saldo", SALDO},
        {"debe", DEBE},
        {"haber", HABER},
        {"cee", UnaLetra(CEE)},
        {"tipooper", TIPOOPER},
        {"tlffijo", TLFFIJO},
        {"tlfmovil", TLFMOVIL},
        {"fax", FAX},
        {"dto", DTO},
        {"recfinanciero", RECFINANCIERO},
        {"fechaalta", FECHAALTA.date()},
        {"www", WWW},
        {"DIAPAGO1", int{DIAPAGO1}},
        {"DIAPAGO2", int{DIAPAGO2}},
        {"DIAPAGO3", int{DIAPAGO3}},
        {"PRVVALIDADO", std::string(PRVVALIDADO ? "S" : "N")},
        {"formapago_", EnteroONulo(FormaPago->GetCodigo(), FormaPago->GetCodigo() == 0)},
        {"entidad", EnteroONulo(banco.ENTIDAD, sinBanco)},
        {"sucursal", EnteroONulo(banco.SUCURSAL, sinBanco)},
        {"cuenta_", CuentaONula(CuentaBancaria->GetCuenta())},
        {"vendedor_pro", vendedor.empty() || vendedor == "0" ? db::Value() : db::Value(vendedor)},
        {"entidad_pago", EnteroONulo(BancoPago->ENTIDAD, BancoPago->ENTIDAD == 0)},
        {"sucursal_pago", EnteroONulo(BancoPago->SUCURSAL, BancoPago->SUCURSAL == 0)},
        {"cuenta_pago", CuentaONula(CuentaPago->GetCuenta())},
        {"OBS_ESTADO", MarcaSi(ACTIVO) ? std::string() : OBS_ESTADO},
        {"PORRETENCION", PORRETENCION},
        {"TIPORETENCION", static_cast<int>(TIPORETENCION)},
        {"LIMITECOMPRA", LIMITECOMPRA},
        {"CONTROL_RIESGO", UnaLetra(CONTROL_RIESGO)},
        {"CONTROL_RIESGO_EN", UnaLetra(CONTROL_RIESGO_EN)},
        {"PORIMPESPECIAL", PORIMPESPECIAL},
        {"CTACONANTICIPOS", CTACONANTICIPOS},
        {"ANTICIPOS", ANTICIPOS},
        {"PATH_CARPETA_DOCUMENTACION", PATH_CARPETA_DOCUMENTACION},
        {"INTST_CONDICIONES_", INTST_CONDICIONES_.empty() ? db::Value() : db::Value(INTST_CONDICIONES_)},
        {"INTST_NATURALEZA_", EnteroONulo(INTST_NATURALEZA_, INTST_NATURALEZA_ == 0)},
        {"INTST_TRANSPORTE_", EnteroONulo(INTST_TRANSPORTE_, INTST_TRANSPORTE_ == 0)},
        {"INTST_PUERTO_", EnteroONulo(INTST_PUERTO_, INTST_PUERTO_ == 0)},
        {"INTST_REG_", EnteroONulo(INTST_REG_, INTST_REG_ == 0)},
        {"CRITERIOCAJA", UnaLetra(CRITERIOCAJA)},
        {"ROPO", ROPO},
        {"RETO_TIPOPER", RETO_TIPOPER},
        {"TICKETBAI", UnaLetra(TICKETBAI)},
    };
    // A province kept only as text (no code) is written as that text.
    AddDomicilio(p, Provincia, PROVINCIA, Pais, *Municipio);
    return p;
}

// Writes the row and the attachments; contacts are not written here but by GuardarContactos, which
// Actualizar calls.
int TProveedor::Insertar(db::Statement &s) {
    SetFechaAlta(db::DateTime::now());
    std::array<std::int16_t, 3> dias = {DIAPAGO1, DIAPAGO2, DIAPAGO3};
    // Puts the payment days in ascending order, with unused ones, held as 0, in front: 25, 0, 10
    // is stored as 0, 10, 25. The members change as well, so the object shows the order that was
    // written.
    std::sort(dias.begin(), dias.end());
    DIAPAGO1 = dias[0];
    DIAPAGO2 = dias[1];
    DIAPAGO3 = dias[2];
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        framework::SetSql(
            s,
            {"INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, PAIS_, "
             "PROVINCIA_, MUNICIPIO_, MUNICIPIO, EMAIL, TIPOIVA, ACTIVO, OBSERVACIONES, CTACON, CEE, TIPOOPER, TLFFIJO, "
             "TLFMOVIL, FAX, DTO, FECHAALTA, WWW, DIAPAGO1, DIAPAGO2, DIAPAGO3, FORMAPAGO_, ENTIDAD, SUCURSAL, CUENTA_, "
             "SALDO, DEBE, HABER, RECFINANCIERO, VENDEDOR_PRO, ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO, OBS_ESTADO, "
             "PORRETENCION, TIPORETENCION, LIMITECOMPRA, PORIMPESPECIAL, CTACONANTICIPOS, ANTICIPOS, PRVVALIDADO, "
             "PATH_CARPETA_DOCUMENTACION, INTST_CONDICIONES_, INTST_NATURALEZA_, INTST_TRANSPORTE_, INTST_PUERTO_, "
             "INTST_REG_, INTST_TIPO, CONTROL_RIESGO, CONTROL_RIESGO_EN, CRITERIOCAJA,ROPO, RETO_TIPOPER, TICKETBAI) ",
             "VALUES (:proveedor_, :nombre, :nif, :direccion, :poblacion, :provincia, :cpostal, :pais, :PAIS_, "
             ":PROVINCIA_, :MUNICIPIO_, :MUNICIPIO, :email, :tipoiva, :activo, :observaciones, :ctacon, :cee, :tipooper, "
             ":tlffijo, :tlfmovil, :fax, :dto, :fechaalta, :www, :DIAPAGO1, :DIAPAGO2, :DIAPAGO3, :formapago_, :entidad, "
             ":sucursal, :cuenta_, :saldo, :debe, :haber, :recfinanciero, :vendedor_pro, :entidad_pago, :sucursal_pago, "
             ":cuenta_pago, :OBS_ESTADO, :PORRETENCION, :TIPORETENCION, :LIMITECOMPRA, :PORIMPESPECIAL, "
             ":CTACONANTICIPOS, :ANTICIPOS, :PRVVALIDADO, :PATH_CARPETA_DOCUMENTACION, :INTST_CONDICIONES_, "
             ":INTST_NATURALEZA_, :INTST_TRANSPORTE_, :INTST_PUERTO_, :INTST_REG_, 'I', :CONTROL_RIESGO, "
             ":CONTROL_RIESGO_EN, :CRITERIOCAJA,:ROPO, :RETO_TIPOPER, :TICKETBAI) "},
            ParametrosFila());
        s.execute();
        // Read before the attachments are saved, because they use the same statement and would
        // replace its count.
        const int insertadas = static_cast<int>(s.rowsAffected());
        Ficheros->Guardar(s);
        s.close();
        return insertadas;
    });
    // Reached only when the block did not throw. The object is left not loaded, unlike after an
    // update.
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TProveedor::Actualizar(db::Statement &s) {
    // The object's own values are kept apart from the ones to be written: Fila.Escritura works out
    // the latter from the row read, and Fila.Tomar needs the former once the save is done.
    const SqlParams propios = ParametrosFila();
    const SqlParams leida = Fila.Escritura(propios);
    SqlParams importes;
    // All or nothing: a refused contact or attachment undoes the row too.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        // The balance, which invoices at other terminals move, goes in as a
        // change of what is stored now.
        SqlParams fila = leida;
        // Works on a copy, so leida stays as first worked out. For example, with SALDO read as 100
        // and set to 130 here while another terminal moved it to 150, the change of 30 is applied
        // to 150 and gives 180, not 130. It runs in the statement's own transaction, so the
        // amounts belong to the same unit of work as the UPDATE.
        importes = Fila.SumarCambios(s.transaction(), kImportes, fila);
        const int actualizadas = framework::Ejecutar(
            s,
            {"UPDATE PROVEEDOR SET nombre = :nombre, nif = :nif, direccion = :direccion, poblacion = :poblacion, cpostal "
             "= :cpostal, provincia = :provincia, pais = :pais, tlffijo = :tlffijo, tlfmovil = :tlfmovil, fax = :fax, "
             "email = :email, tipoiva = :tipoiva, activo = :activo, observaciones = :observaciones, ctacon = :ctacon, cee "
             "= :cee, tipooper = :tipooper, formapago_ = :formapago_, dto = :dto, fechaalta = :fechaalta , www = :www, "
             "entidad = :entidad, sucursal = :sucursal, cuenta_ = :cuenta_, saldo = :saldo, debe = :debe, haber = "
             ":haber, recfinanciero =:recfinanciero, vendedor_pro=:vendedor_pro, diapago1=:diapago1, "
             "diapago2=:diapago2, diapago3=:diapago3, entidad_pago = :entidad_pago, sucursal_pago = :sucursal_pago, "
             "cuenta_pago = :cuenta_pago, OBS_ESTADO = :OBS_ESTADO, PORRETENCION=:PORRETENCION, "
             "TIPORETENCION=:TIPORETENCION, LIMITECOMPRA=:LIMITECOMPRA, PORIMPESPECIAL=:PORIMPESPECIAL, "
             "CTACONANTICIPOS=:CTACONANTICIPOS, ANTICIPOS=:ANTICIPOS, PRVVALIDADO=:PRVVALIDADO, "
             "PATH_CARPETA_DOCUMENTACION=:PATH_CARPETA_DOCUMENTACION, PAIS_=:PAIS_, PROVINCIA_=:PROVINCIA_, "
             "MUNICIPIO_=:MUNICIPIO_, MUNICIPIO=:MUNICIPIO, INTST_CONDICIONES_=:INTST_CONDICIONES_, "
             "INTST_NATURALEZA_=:INTST_NATURALEZA_, INTST_TRANSPORTE_=:INTST_TRANSPORTE_, INTST_PUERTO_=:INTST_PUERTO_, "
             "INTST_REG_=:INTST_REG_, CONTROL_RIESGO = :CONTROL_RIESGO, CONTROL_RIESGO_EN = :CONTROL_RIESGO_EN, "
             "CRITERIOCAJA=:CRITERIOCAJA, ROPO=:ROPO, RETO_TIPOPER=:RETO_TIPOPER, TICKETBAI=:TICKETBAI WHERE proveedor_ "
             "= :proveedor_"},
            fila);
        s.sql().clear();
        // A code with no row: its contacts and attachments belong to no
        // supplier and stay as they are.
        if (actualizadas == 0) return 0;
        // These follow the UPDATE inside the block and share its statement, which is why the
        // affected rows were kept first. Moved outside the block, a failure here would leave the
        // row saved without them.
        GuardarContactos(s);
        GuardarCuentaYFicheros(s, *CuentaBancaria, *BancoCuenta, *Ficheros);
        s.close();
        return actualizadas;
    });
    // No row has the code: Fila and the flags stay as they were, and the caller sees 0.
    if (rows == 0) return 0;
    // Done only after the block has succeeded, so a refused save leaves the memory of the row read
    // intact. From here on Fila starts from the amounts and values just saved; without it, a
    // second save would count the same change of balance again.
    Fila.Tomar(importes, propios);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

void TProveedor::Recordar(framework::TRecuerdo &r) {
    // The root's part comes first, then what saving the children may alter. Contact numbers are
    // noted one by one so that a refused save does not leave a contact with a number that was not
    // stored. Anything else that a save comes to change in memory has to be added here.
    TObjetoGestion::Recordar(r);
    for (const auto &c : Contactos)
        if (c) r.Copia(c->NUMEROCONT_);
    // The account and its bank mark themselves saved as the save writes them.
    CuentaBancaria->Recordar(r);
    BancoCuenta->Recordar(r);
}

int TProveedor::Eliminar(db::Statement &s) {
    // The contacts and files go with the row, so a later supplier given the
    // same code does not inherit them; a refusal of any keeps them all.
    const std::optional<int> rows = framework::EliminarEnteroMostrando(s, NombreRegistro(), Memoria(), [&] {
        // When no row is deleted, the contacts and files stored under that code are left alone, as
        // in Actualizar.
        const int borradas = EliminarFila(s);
        if (borradas > 0) {
            EliminarContactos(s);
            Ficheros->Eliminar(s);
        }
        return borradas;
    });
    // An empty result means the delete was refused: the flags stay and the caller gets 0. A delete
    // that ran but found no row also returns 0, yet it does clear the flags below.
    if (!rows) return 0;
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return *rows;
}

// ---- Balance -----------------------------------------------------------

int TProveedor::ActualizarSaldo(db::Statement &s) {
    // Writes the balance alone. Because kImportes is passed, SALDO goes in as a change of the
    // stored amount and not as a plain overwrite, just as in Actualizar.
    return Fila.Actualizar(s, NombreRegistro(), {"UPDATE PROVEEDOR SET SALDO = :SALDO WHERE PROVEEDOR_ = :PROVEEDOR_"},
                           {{"PROVEEDOR_", PROVEEDOR_}, {"SALDO", SALDO}}, kImportes);
}

int TProveedor::ActualizarDebeHaber(db::Statement &s, double debe, double haber) {
    // The arguments are the new totals, not increments; SumarDebeHaber is the one that adds. The
    // members DEBE and HABER are not set here, and SALDO is neither recomputed nor written.
    return Fila.Actualizar(s, NombreRegistro(),
                           {"UPDATE PROVEEDOR SET DEBE = :DEBE, HABER = :HABER WHERE PROVEEDOR_ = :PROVEEDOR_"},
                           {{"PROVEEDOR_", PROVEEDOR_}, {"DEBE", debe}, {"HABER", haber}}, kImportes);
}

// Does to the object what SumarDebeHaber does to the row, without touching the database. With DEBE
// 100, HABER 300 and SALDO 200, adding a debe of 50 gives DEBE 150 and SALDO 150.
void TProveedor::SumarEnMemoria(double debe, double haber) {
    DEBE += debe;
    HABER += haber;
    SetSaldo(HABER - DEBE);
    // Tells Fila that these amounts are already accounted for, so the next update does not send
    // them again as edits. The change given for SALDO, -50 in the example, fits the member as long
    // as SALDO was HABER - DEBE before.
    Fila.Sumado({{"DEBE", debe}, {"HABER", haber}, {"SALDO", haber - debe}});
}

// Adds in the database itself, so postings from several terminals add up without a prior read.
// COALESCE lets a NULL count as 0, since NULL plus a number would stay NULL: with DEBE NULL and
// HABER 80, adding a debe of 30 gives DEBE 30, HABER 80 and SALDO 50. The members are not changed
// here.
int TProveedor::SumarDebeHaber(db::Statement &s, double debe, double haber) {
    // Every SET sees the row as it was before the statement, so SALDO is
    // computed from the stored amounts plus the new ones.
    return framework::EjecutarContador(
        s,
        {"UPDATE PROVEEDOR SET DEBE = COALESCE(DEBE, 0) + :DEBE, HABER = COALESCE(HABER, 0) + :HABER,",
         "SALDO = (COALESCE(HABER, 0) + :HABER) - (COALESCE(DEBE, 0) + :DEBE)",
         "WHERE PROVEEDOR_ = :PROVEEDOR_"},
        {{"PROVEEDOR_", PROVEEDOR_}, {"DEBE", debe}, {"HABER", haber}});
}

// ---- Contacts ----------------------------------------------------------

int TProveedor::ConsultarContactos(db::Query &q) {
    // The list is rebuilt from the table, so contacts added or edited in memory and not yet saved
    // are lost.
    ClearContactos();
    framework::SetSql(q, {"SELECT *", "FROM CONTACTOPROV", "WHERE PROVEEDOR_ = :PROVEEDOR_", "ORDER BY NUMEROCONT_ ASC"},
                      {{"PROVEEDOR_", PROVEEDOR_}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The supplier owns each contact through its unique_ptr; pointers taken from the list
        // before a reload are no longer valid.
        Contactos.push_back(std::make_unique<TContactoProveedor>());
        Contactos.back()->LeerFila(q);
    }
    int count = q.recordCount();
    q.close();
    return count;
}

int TProveedor::ClearContactos() {
    // The size is taken before clearing, so the result says how many were dropped.
    int n = static_cast<int>(Contactos.size());
    Contactos.clear();
    return n;
}

int TProveedor::EliminarContactos(db::Statement &s) {
    // Deletes the stored contacts of this code and leaves the list in memory as it is. It opens no
    // block of its own; within Eliminar it belongs to that method's.
    return framework::Ejecutar(
        s, {"DELETE FROM CONTACTOPROV WHERE proveedor_ = :proveedor_"}, {{"proveedor_", PROVEEDOR_}});
}

int TProveedor::GuardarContactos(db::Statement &s) {
    // The shared routine works on the base type, so it gets a list of plain pointers. They are
    // only lent for the call: Contactos remains the owner and must not be changed meanwhile.
    std::vector<TContacto *> contactos;
    for (const auto &c : Contactos) contactos.push_back(c.get());
    return GuardarContactosDe(s, "CONTACTOPROV", "proveedor_", PROVEEDOR_, contactos);
}
