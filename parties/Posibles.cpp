// Prospective customers and suppliers: twins with their own keys, seller and
// link columns (see PosibleCliente.h and PosibleProveedor.h).
#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"
#include "parties/Cliente.h"
#include "parties/PosibleCliente.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"

#include <exception>
#include <optional>
#include <string>

namespace {

// Codes written as NULL when they name nothing.
db::Value CodigoONulo(int codigo) { return codigo == 0 ? db::Value() : db::Value(codigo); }
// Seller codes are text, so no seller can read as "" or as "0", and both are written as NULL. The
// test is on the exact text: "7" or "00" goes in as it stands.
db::Value VendedorONulo(const TVendedor &v) {
    return v.VENDEDOR_.empty() || v.VENDEDOR_ == "0" ? db::Value() : db::Value(v.VENDEDOR_);
}

// The columns both twins write alike: texts never NULL, the geography codes
// NULL for none, the registration day without its time.
template <class P>
SqlParams ParametrosComunes(const P &p, const std::string &provincia, const std::string &pais) {
    // The province and country names come as arguments because the twins keep them in different
    // places: the customer passes those of Provincia and Pais, the supplier its own PROVINCIA and
    // PAIS. The names here are in upper case while the supplier's SQL writes :nombre or
    // :fechaalta, so the binding has to match them without regard to case. A column added here
    // belongs in the INSERT and the UPDATE of both twins.
    return {{"NOMBRE", p.NOMBRE},
            {"NIF", p.NIF},
            {"DIRECCION", p.DIRECCION},
            {"POBLACION", p.POBLACION},
            {"CPOSTAL", p.CPOSTAL},
            {"EMAIL", p.EMAIL},
            {"TLFFIJO", p.TLFFIJO},
            {"TLFMOVIL", p.TLFMOVIL},
            {"FAX", p.FAX},
            {"OBSERVACIONES", p.OBSERVACIONES},
            {"PROVINCIA", provincia},
            {"PAIS", pais},
            {"PROVINCIA_", CodigoONulo(p.Provincia.PROVINCIA_)},
            {"PAIS_", CodigoONulo(p.Pais.PAIS_)},
            {"FECHAALTA", p.FECHAALTA.date()}};
}

// The province and country codes of a row: PAIS_ is the country's and the
// province's own country's.
template <class P>
void LeerCodigosGeografia(P &p, const db::Query &ds) {
    // Provincia holds a country object of its own beside the twin's Pais, so the one stored code
    // is set in both; setting just one would leave the two countries disagreeing. Only codes are
    // taken here, no names.
    p.Provincia.SetCodigo(ds.field("provincia_").asInteger());
    p.Provincia.Pais->SetCodigo(ds.field("PAIS_").asInteger());
    p.Pais.SetCodigo(ds.field("pais_").asInteger());
}

// Whether the read finds a row; nothing of the object changes.
bool HayFila(db::Query &q, const std::string &sql, const SqlParams &params) {
    framework::SetSql(q, {sql}, params);
    q.open();
    // The count is taken while the query is still open; closing comes after it.
    bool hay = q.recordCount() > 0;
    q.close();
    return hay;
}

// State after a complete load or an update: the object mirrors a stored row and has nothing
// pending. Both SetDatos call it as their last step, so a read that throws does not reach it.
template <class P>
void MarcarCargado(P &p) {
    p.SetCargado(true);
    p.SetNuevo(false);
    p.SetModificado(false);
}

// State after an insert or a delete: with Nuevo and Cargado both off, the object is neither a
// fresh record nor one read from the table. An inserted prospect counts as loaded only after a
// later load or update.
template <class P>
void MarcarSinFila(P &p) {
    p.SetNuevo(false);
    p.SetModificado(false);
    p.SetCargado(false);
}

}  // namespace

// ---- Prospective customer ---------------------------------------------------------

TPosibleCliente::TPosibleCliente() : Vendedor(std::make_unique<TVendedor>()), Cliente(std::make_unique<TCliente>()) {
    // The key is an int, hence ClaveNumerica; the supplier twin, whose key is text, sets
    // LongitudCodigo instead. The seller and the customer are created in the initializer list
    // because Init, Assign and the reads dereference them without a null check.
    NombreTabla = "POSIBLECLIENTE";
    CamposClave = "POSIBLECLIENTE_";
    NombreObjeto = "Posible Cliente";
    TipoObjeto = "POSCLI";
    ClaveNumerica = true;
}

// Defined here and not in the header, where TVendedor and TCliente are only declared: unique_ptr
// needs the complete types to delete them.
TPosibleCliente::~TPosibleCliente() = default;

void TPosibleCliente::Init() {
    POSIBLECLIENTE_ = 0;
    for (std::string *texto : {&NIF, &NOMBRE, &DIRECCION, &POBLACION, &PROVINCIA, &PAIS, &EMAIL, &CPOSTAL, &TLFFIJO,
                               &TLFMOVIL, &FAX, &OBSERVACIONES, &NOMCOMERCIAL, &TIPODOCUMENTO})
        texto->clear();
    // Not 0, so Insertar keeps this moment as the registration date; it sets a date of its own
    // only when it finds 0, as in an object that was built but not given one.
    FECHAALTA = db::DateTime::now();
    Provincia.Init();
    Pais.Init();
    Vendedor->Init();
    Cliente->Init();
    // Forgets the row read before; otherwise an update of the new record could be worked out from
    // another row's values.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Copies values into the objects this prospect already owns, so no pointer ends up shared between
// two prospects. Fila is left alone too: it tells of the row this object read itself, not of the
// source's. The texts are listed by hand here and in Init; a new text column has to join both
// lists, and LeerDatos and ParametrosFila as well.
TPosibleCliente &TPosibleCliente::Assign(const TPosibleCliente &o) {
    POSIBLECLIENTE_ = o.POSIBLECLIENTE_;
    for (auto texto : {&TPosibleCliente::NIF, &TPosibleCliente::NOMBRE, &TPosibleCliente::DIRECCION,
                       &TPosibleCliente::POBLACION, &TPosibleCliente::PROVINCIA, &TPosibleCliente::PAIS,
                       &TPosibleCliente::EMAIL, &TPosibleCliente::CPOSTAL, &TPosibleCliente::TLFFIJO,
                       &TPosibleCliente::TLFMOVIL, &TPosibleCliente::FAX, &TPosibleCliente::OBSERVACIONES,
                       &TPosibleCliente::NOMCOMERCIAL, &TPosibleCliente::TIPODOCUMENTO})
        this->*texto = o.*texto;
    FECHAALTA = o.FECHAALTA;
    Provincia.Assign(o.Provincia);
    Pais.Assign(o.Pais);
    Vendedor->Assign(*o.Vendedor);
    Cliente->Assign(*o.Cliente);
    return *this;
}

// With codes 1, 2 and 4 stored, the counter starts at 1, moves to 2 and then 3, and stays there
// because 4 is above it: the answer is 3. An empty table gives 1. The walk depends on the ORDER
// BY: met in the order 2, 1, the 2 would go by before the counter got there and a taken code could
// come out. Nothing is reserved; the code is taken only by the insert.
db::Value TPosibleCliente::GetPrimerCodigoLibre(db::Query &q) {
    constexpr int kTope = 9999;
    framework::SetSql(q, {"SELECT posiblecliente_ FROM posiblecliente ORDER BY posiblecliente_ ASC;"});
    q.open();
    // Every code at or below the counter moves it on, up to the ceiling,
    // which is free unless a code holds it.
    const std::optional<int> contador = framework::PrimerLibreHasta(q, kTope, 1, framework::Repetidos::PorFila);
    q.close();
    return contador ? db::Value(*contador) : db::Value();
}

// Fields are assigned as they are read, so when a read throws, those before it already hold the
// new row and those after it still hold the old values.
void TPosibleCliente::LeerDatos(const db::Query &ds) {
    auto texto = [&ds](const char *columna) { return ds.field(columna).asString(); };
    POSIBLECLIENTE_ = ds.field("posiblecliente_").asInteger();
    // When the column is absent the member keeps the value it had, which may come from an earlier
    // row.
    if (ds.hasField("TIPODOCUMENTO")) TIPODOCUMENTO = texto("TIPODOCUMENTO");
    NIF = texto("NIF");
    NOMBRE = texto("nombre");
    DIRECCION = texto("direccion");
    POBLACION = texto("poblacion");
    CPOSTAL = texto("cpostal");
    PROVINCIA = texto("provincia");
    PAIS = texto("pais");
    // Has to come before the names: the test on Pais.PAIS_ below looks at the code set here.
    LeerCodigosGeografia(*this, ds);
    // The writes take the names from Provincia and Pais: they get the row's,
    // the country's only when the row names one (without one the default
    // country stands, as other terminals expect).
    Provincia.SetNombre(PROVINCIA);
    if (Pais.PAIS_ != 0) Pais.SetNombre(PAIS);
    EMAIL = texto("email");
    NOMCOMERCIAL = texto("NOMCOMERCIAL");
    TLFFIJO = texto("TLFFIJO");
    TLFMOVIL = texto("TLFMOVIL");
    FAX = texto("FAX");
    OBSERVACIONES = texto("OBSERVACIONES");
    // Only the seller's code is in this row; the rest of the seller is not loaded here.
    Vendedor->SetVendedor(texto("VENDEDOR_CLI"));
    FECHAALTA = ds.field("FECHAALTA").asDateTime();
    // A NULL leaves the link as it was instead of clearing it, so whoever loads into a used object
    // must reset Cliente first, as Consultar does.
    if (!ds.field("CLIENTE_").isNull()) Cliente->SetCodigo(ds.field("CLIENTE_").asInteger());
}

void TPosibleCliente::SetDatos(const db::Query &ds) {
    try {
        LeerDatos(ds);
    } catch (const std::exception &) {
        return;  // what was read stays; the flags are not changed
    }
    MarcarCargado(*this);
}

bool TPosibleCliente::Existe(db::Query &q) {
    return HayFila(q, "SELECT POSIBLECLIENTE_ FROM POSIBLECLIENTE WHERE posiblecliente_ = :posiblecliente_",
                   {{"posiblecliente_", std::to_string(POSIBLECLIENTE_)}});
}

int TPosibleCliente::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM POSIBLECLIENTE WHERE posiblecliente_ = :posiblecliente_"},
                      {{"posiblecliente_", std::to_string(POSIBLECLIENTE_)}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        // Needed because LeerDatos skips a NULL CLIENTE_. Without it, reading a prospect that
        // became customer 25 and then one not yet converted would keep 25, and the next update
        // would write it into the second row.
        Cliente->Init();
        SetDatos(q);
        // Runs after SetDatos because ParametrosFila builds its values from the fields just
        // loaded. Fila thus gets the stored row together with what the object would write for it
        // unedited, which is what a later update is measured against.
        Fila.Leer(q, ParametrosFila(), {"POSIBLECLIENTE_"});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

SqlParams TPosibleCliente::ParametrosFila() const {
    // One list serves the INSERT, the UPDATE and the memory of the row read. The names go out from
    // Provincia and Pais, so editing only the PROVINCIA or PAIS text of the prospect changes
    // nothing in the table.
    SqlParams p = ParametrosComunes(*this, Provincia.PROVINCIA, Pais.PAIS);
    p.insert(p.end(), {{"POSIBLECLIENTE_", POSIBLECLIENTE_},
                       {"NOMCOMERCIAL", NOMCOMERCIAL},
                       {"TIPODOCUMENTO", TIPODOCUMENTO},
                       {"VENDEDOR_CLI", VendedorONulo(*Vendedor)},
                       {"CLIENTE_", CodigoONulo(Cliente->CLIENTE_)}});
    return p;
}

int TPosibleCliente::Insertar(db::Statement &s) {
    // A refused insert gives back the date it set, too.
    framework::TRecuerdo memoria = Memoria();
    // Must precede the next line: it keeps the date as it was before a new one may be set.
    memoria.Copia(FECHAALTA);
    if (FECHAALTA.days() == 0) SetFechaAlta(db::DateTime::now());
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, "
         "PAIS, EMAIL, NOMCOMERCIAL, TLFFIJO, TLFMOVIL, FAX, ",
         "OBSERVACIONES, VENDEDOR_CLI, FECHAALTA, CLIENTE_, PROVINCIA_, PAIS_, TIPODOCUMENTO) ",
         "VALUES (:POSIBLECLIENTE_, :NOMBRE, :NIF, :DIRECCION, :POBLACION, :PROVINCIA, :CPOSTAL, :PAIS, :EMAIL, "
         ":NOMCOMERCIAL, :TLFFIJO, :TLFMOVIL, :FAX, ",
         ":OBSERVACIONES, :VENDEDOR_CLI, :FECHAALTA, :CLIENTE_, :PROVINCIA_, :PAIS_, :TIPODOCUMENTO)"},
        ParametrosFila(), memoria);
    s.sql().clear();
    MarcarSinFila(*this);
    return rows;
}

int TPosibleCliente::Actualizar(db::Statement &s) {
    // ParametrosFila gives the full set of current values, the key included for the WHERE; Fila
    // sets them against the row it remembers from Consultar.
    const int rows = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE POSIBLECLIENTE SET NOMBRE = :NOMBRE, NIF = :NIF, DIRECCION = :DIRECCION, POBLACION = :POBLACION, "
         "PROVINCIA = :PROVINCIA, CPOSTAL = :CPOSTAL, PAIS = :PAIS, ",
         "EMAIL = :EMAIL, NOMCOMERCIAL = :NOMCOMERCIAL, TLFFIJO = :TLFFIJO, TLFMOVIL = :TLFMOVIL, FAX = :FAX, "
         "OBSERVACIONES = :OBSERVACIONES, VENDEDOR_CLI=:VENDEDOR_CLI, ",
         "FECHAALTA = :FECHAALTA, CLIENTE_=:CLIENTE_, PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_, "
         "TIPODOCUMENTO=:TIPODOCUMENTO WHERE POSIBLECLIENTE_ = :POSIBLECLIENTE_"},
        ParametrosFila());
    MarcarCargado(*this);
    return rows;
}

int TPosibleCliente::Eliminar(db::Statement &s) {
    // The flags change only once this call has returned, so an exception leaves them as they were.
    const int rows = EliminarFilaEntera(s);
    MarcarSinFila(*this);
    return rows;
}

// ---- Prospective supplier ---------------------------------------------------------

TPosibleProveedor::TPosibleProveedor()
    : Vendedor(std::make_unique<TVendedor>()), Proveedor(std::make_unique<TProveedor>()) {
    NombreTabla = "POSIBLEPROVEEDOR";
    CamposClave = "POSIBLEPROVEEDOR_";
    NombreObjeto = "Posible Proveedor";
    TipoObjeto = "POSPRV";
    LongitudCodigo = 8;
}

TPosibleProveedor::~TPosibleProveedor() = default;

void TPosibleProveedor::Init() {
    for (std::string *texto : {&POSIBLEPROVEEDOR_, &NIF, &NOMBRE, &DIRECCION, &POBLACION, &PROVINCIA, &PAIS, &EMAIL,
                               &CPOSTAL, &TLFFIJO, &TLFMOVIL, &FAX, &OBSERVACIONES})
        texto->clear();
    FECHAALTA = db::DateTime::now();
    Provincia.Init();
    Pais.Init();
    Vendedor->Init();
    Proveedor->Init();
    // As in the customer twin, the earlier row must not take part in the new record's update.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

TPosibleProveedor &TPosibleProveedor::Assign(const TPosibleProveedor &o) {
    for (auto texto : {&TPosibleProveedor::POSIBLEPROVEEDOR_, &TPosibleProveedor::NIF, &TPosibleProveedor::NOMBRE,
                       &TPosibleProveedor::DIRECCION, &TPosibleProveedor::POBLACION, &TPosibleProveedor::PROVINCIA,
                       &TPosibleProveedor::PAIS, &TPosibleProveedor::EMAIL, &TPosibleProveedor::CPOSTAL,
                       &TPosibleProveedor::TLFFIJO, &TPosibleProveedor::TLFMOVIL, &TPosibleProveedor::FAX,
                       &TPosibleProveedor::OBSERVACIONES})
        this->*texto = o.*texto;
    FECHAALTA = o.FECHAALTA;
    Provincia.Assign(o.Provincia);
    Pais.Assign(o.Pais);
    Vendedor->Assign(*o.Vendedor);
    Proveedor->Assign(*o.Proveedor);
    return *this;
}

// The names stay in PROVINCIA and PAIS and are not passed on to Provincia and Pais, because this
// twin's ParametrosFila writes its own two texts.
void TPosibleProveedor::SetDatos(const db::Query &ds) {
    auto texto = [&ds](const char *columna) { return ds.field(columna).asString(); };
    POSIBLEPROVEEDOR_ = texto("posibleproveedor_");
    NOMBRE = texto("nombre");
    NIF = texto("nif");
    DIRECCION = texto("direccion");
    POBLACION = texto("poblacion");
    CPOSTAL = texto("cpostal");
    PROVINCIA = texto("provincia");
    PAIS = texto("pais");
    LeerCodigosGeografia(*this, ds);
    TLFFIJO = texto("tlffijo");
    TLFMOVIL = texto("tlfmovil");
    FAX = texto("fax");
    EMAIL = texto("email");
    OBSERVACIONES = texto("observaciones");
    Vendedor->SetVendedor(texto("vendedor_pro"));
    FECHAALTA = ds.field("fechaalta").asDateTime();
    // As with the customer link, NULL keeps the old code; Consultar clears it beforehand.
    if (!ds.field("PROVEEDOR_").isNull()) Proveedor->SetCodigo(texto("PROVEEDOR_"));
    MarcarCargado(*this);
}

bool TPosibleProveedor::Existe(db::Query &q) {
    return HayFila(q, "SELECT POSIBLEPROVEEDOR_ FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_ = :POSIBLEPROVEEDOR_",
                   {{"POSIBLEPROVEEDOR_", POSIBLEPROVEEDOR_}});
}

int TPosibleProveedor::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM POSIBLEPROVEEDOR WHERE posibleproveedor_ = :posibleproveedor_"},
                      {{"posibleproveedor_", POSIBLEPROVEEDOR_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        Proveedor->Init();
        // SetDatos lets its errors out, so the query has to be closed before the exception goes
        // on. Fila and the flags have not been touched at that point.
        try {
            SetDatos(q);
        } catch (...) {
            q.close();
            throw;
        }
        Fila.Leer(q, ParametrosFila(), {"POSIBLEPROVEEDOR_"});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

SqlParams TPosibleProveedor::ParametrosFila() const {
    // Passes the twin's own name texts, where the customer twin passes those of Provincia and
    // Pais.
    SqlParams p = ParametrosComunes(*this, PROVINCIA, PAIS);
    p.insert(p.end(), {{"posibleproveedor_", POSIBLEPROVEEDOR_},
                       {"vendedor_pro", VendedorONulo(*Vendedor)},
                       {"proveedor_", framework::VacioONulo(Proveedor->PROVEEDOR_)}});
    return p;
}

int TPosibleProveedor::Insertar(db::Statement &s) {
    // A refused insert gives back the date it set, too.
    framework::TRecuerdo memoria = Memoria();
    memoria.Copia(FECHAALTA);
    // Set without a test, unlike in the customer twin: a date given by Init or SetFechaAlta is
    // replaced. It must stand before ParametrosFila is called, which binds the date.
    SetFechaAlta(db::DateTime::now());
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE, NIF, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, "
         "PAIS, EMAIL, OBSERVACIONES, VENDEDOR_PRO, TLFFIJO, TLFMOVIL, FAX, FECHAALTA, PROVEEDOR_, PROVINCIA_, "
         "PAIS_)",
         "VALUES (:posibleproveedor_, :nombre, :nif, :direccion, :poblacion, :provincia, :cpostal, :pais, :email, "
         ":observaciones, :vendedor_pro, :tlffijo, :tlfmovil, :fax, :fechaalta, :proveedor_, :PROVINCIA_, "
         ":PAIS_)"},
        ParametrosFila(), memoria);
    MarcarSinFila(*this);
    return rows;
}

int TPosibleProveedor::Actualizar(db::Statement &s) {
    const int rows = Fila.Actualizar(
        s, NombreRegistro(),
        {"UPDATE POSIBLEPROVEEDOR SET nombre = :nombre, nif = :nif, direccion = :direccion, poblacion = :poblacion, "
         "cpostal = :cpostal, provincia = :provincia, pais = :pais, tlffijo = :tlffijo, tlfmovil = :tlfmovil, fax = "
         ":fax, email = :email, observaciones = :observaciones, vendedor_pro = :vendedor_pro, fechaalta = :fechaalta, "
         "proveedor_=:proveedor_, provincia_=:provincia_, pais_=:pais_  WHERE posibleproveedor_ = :posibleproveedor_"},
        ParametrosFila());
    MarcarCargado(*this);
    return rows;
}

int TPosibleProveedor::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    MarcarSinFila(*this);
    return rows;
}

// ---- Conversion -----------------------------------------------------------------

TCliente &TCliente::AssignPosibleCliente(const TPosibleCliente &p) {
    // CLIENTE_ is not set here, since a prospect's number is no customer number: the caller has to
    // give the code. The prospect is const, so recording in it the customer it became is a
    // separate step too.
    NIF = p.NIF;
    NOMBRE = p.NOMBRE;
    DIRECCION = p.DIRECCION;
    POBLACION = p.POBLACION;
    PROVINCIA = p.PROVINCIA;
    PAIS = p.PAIS;
    EMAIL = p.EMAIL;
    NOMCOMERCIAL = p.NOMCOMERCIAL;
    CPOSTAL = p.CPOSTAL;
    TLFFIJO = p.TLFFIJO;
    TLFMOVIL = p.TLFMOVIL;
    FAX = p.FAX;
    Vendedor->Assign(*p.Vendedor);
    OBSERVACIONES = p.OBSERVACIONES;
    // The customer is registered on the day of the conversion; the prospect's own FECHAALTA is not
    // carried over.
    FECHAALTA = db::DateTime::today();
    Provincia.Assign(p.Provincia);
    Pais.Assign(p.Pais);
    TIPODOCUMENTO = p.TIPODOCUMENTO;
    return *this;
}

TProveedor &TProveedor::AssignPosibleProveedor(const TPosibleProveedor &p) {
    // Unlike the customer conversion, this one takes the prospect's code over: both keys are texts
    // with the same limit of 8 characters. A supplier already stored under that code is not looked
    // for here.
    PROVEEDOR_ = p.POSIBLEPROVEEDOR_;
    NOMBRE = p.NOMBRE;
    NIF = p.NIF;
    DIRECCION = p.DIRECCION;
    POBLACION = p.POBLACION;
    PROVINCIA = p.PROVINCIA;
    CPOSTAL = p.CPOSTAL;
    PAIS = p.PAIS;
    TLFFIJO = p.TLFFIJO;
    TLFMOVIL = p.TLFMOVIL;
    FAX = p.FAX;
    Vendedor->Assign(*p.Vendedor);
    EMAIL = p.EMAIL;
    OBSERVACIONES = p.OBSERVACIONES;
    FECHAALTA = db::DateTime::today();
    Provincia.Assign(p.Provincia);
    Pais.Assign(p.Pais);
    return *this;
}
