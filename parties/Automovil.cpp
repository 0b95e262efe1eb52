/*
 * Moves a vehicle between its members and its AUTOMOVIL row. Two tables pair column names with
 * members, and the reset, load, copy and parameter code loops over them, so a column added there
 * must also go into the insert and update statements. SetDatos fills the members and lets Fila
 * remember the row; ParametrosFila turns the members back into parameters for both writes. The
 * owner is either a sub-account or a bare customer code, settled at each load and again at each
 * write.
 */
#include "parties/Automovil.h"

#include "parties/Cliente.h"
#include "parties/Subcuenta.h"

#include <cmath>
#include <utility>

namespace {

// The columns of the texts and dates, in the order SetDatos takes them.
constexpr std::pair<const char *, std::string TAutomovil::*> kColumnasTexto[] = {
    {"MATRICULA_", &TAutomovil::MATRICULA_},   {"MODELO", &TAutomovil::MODELO},
    {"BASTIDOR", &TAutomovil::BASTIDOR},       {"TEXTO_GARANTIA", &TAutomovil::TEXTO_GARANTIA},
    {"ASEGURADORA", &TAutomovil::ASEGURADORA}, {"AGENTE_SEG", &TAutomovil::AGENTE_SEG},
    {"TLF_SEG", &TAutomovil::TLF_SEG},         {"FAX_SEG", &TAutomovil::FAX_SEG},
    {"EMAIL_SEG", &TAutomovil::EMAIL_SEG},     {"MARCA", &TAutomovil::MARCA},
    {"CILINDRADA", &TAutomovil::CILINDRADA},   {"COLOR", &TAutomovil::COLOR},
    {"OBSERVACIONES", &TAutomovil::OBSERVACIONES}};
// Each name serves twice: as the column SetDatos looks for and as the parameter ParametrosFila
// binds, so it must match the placeholder in the SQL.
constexpr std::pair<const char *, db::DateTime TAutomovil::*> kColumnasFecha[] = {
    {"FECHACOMPRA", &TAutomovil::FECHACOMPRA},
    {"FECHA_INI_GARANTIA", &TAutomovil::FECHA_INI_GARANTIA},
    {"FECHA_FIN_GARANTIA", &TAutomovil::FECHA_FIN_GARANTIA}};

}  // namespace

// Cliente is created here and kept by Init, so the other methods dereference it without a check;
// Subcuenta starts empty and must be tested first.
TAutomovil::TAutomovil() : Cliente(std::make_unique<TCliente>()) {
    NombreObjeto = "Automóvil";
    TipoObjeto = "AUTOM";
    NombreTabla = "AUTOMOVIL";
    CamposClave = "MATRICULA_";
    LongitudCodigo = 18;
}

// Frees the sub-account before the customer, the reverse of what the declaration order of the two
// members would give.
TAutomovil::~TAutomovil() {
    Subcuenta.reset();
    Cliente.reset();
}

void TAutomovil::Init() {
    for (auto [columna, texto] : kColumnasTexto) (this->*texto).clear();
    for (auto [columna, fecha] : kColumnasFecha) this->*fecha = db::DateTime();
    Cliente->Init();
    Subcuenta.reset();
    // Without this, the row of the previous vehicle would still be remembered when the emptied
    // object is filled and written.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TAutomovil::SetDatos(const db::Query &ds) {
    for (auto [columna, texto] : kColumnasTexto)
        if (ds.hasField(columna)) this->*texto = ds.field(columna).asString();
    for (auto [columna, fecha] : kColumnasFecha)
        if (ds.hasField(columna)) this->*fecha = ds.field(columna).asDateTime();
    // Dropped first, so a row without a NUMERO does not keep the sub-account of the row loaded
    // before.
    Subcuenta.reset();
    if (ds.hasField("NUMERO") && !ds.field("NUMERO").isNull()) {
        Subcuenta = std::make_unique<TSubcuenta>();
        if (ds.hasField("CLIENTE_")) Subcuenta->Cliente->SetCodigo(ds.field("CLIENTE_").asInteger());
        Subcuenta->SetNumero(ds.field("NUMERO").asInteger());
        Subcuenta->SetDatos(ds);
    }
    // The customer code stays 0 when a sub-account was made, as the owner's code is then held in
    // Subcuenta->Cliente.
    Cliente->SetCodigo(0);
    if (!Subcuenta && ds.hasField("CLIENTE_") && !ds.field("CLIENTE_").isNull())
        Cliente->SetCodigo(ds.field("CLIENTE_").asInteger());
    // Comes after the owner is settled because ParametrosFila reads the members. It passes false,
    // as Actualizar does, so the remembered values and those of the update are built alike.
    Fila.Leer(ds, ParametrosFila(false), {"MATRICULA_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// The plate must already be in MATRICULA_, which is the whole search key.
int TAutomovil::Consultar(db::Query &q) {
    return RunRead(q, {"SELECT * FROM AUTOMOVIL", "WHERE MATRICULA_ = :MATRICULA_"}, {{"MATRICULA_", MATRICULA_}});
}

SqlParams TAutomovil::ParametrosFila(bool fechaCeroNula) const {
    // The owner: the sub-account's customer and number, else the customer's
    // code alone (none when not above 0).
    db::Value cliente, numero;
    // A sub-account wins: with one of customer 7, number 2, the row gets 7 and 2 whatever code
    // Cliente holds.
    if (Subcuenta) {
        cliente = Subcuenta->Cliente->CLIENTE_;
        numero = Subcuenta->NUMERO;
    } else if (Cliente->CLIENTE_ > 0) {
        cliente = Cliente->CLIENTE_;
    }
    SqlParams p = {{"CLIENTE_", cliente}, {"NUMERO", numero}};
    for (auto [columna, texto] : kColumnasTexto) p.emplace_back(columna, this->*texto);
    for (auto [columna, fecha] : kColumnasFecha) {
        const db::DateTime &f = this->*fecha;
        // Truncation drops the time of day: 0.75 days gives 0 and becomes NULL when asked, while
        // 1.25 gives 1 and is written as a date.
        bool nula = fechaCeroNula && std::trunc(f.days()) == 0;
        p.emplace_back(columna, nula ? db::Value() : db::Value(f.date()));
    }
    return p;
}

int TAutomovil::Insertar(db::Statement &s) {
    int rows = framework::Ejecutar(
        s,
        {"INSERT INTO AUTOMOVIL (CLIENTE_, NUMERO, MATRICULA_, MODELO, BASTIDOR, FECHACOMPRA, FECHA_INI_GARANTIA, "
         "FECHA_FIN_GARANTIA, TEXTO_GARANTIA, ASEGURADORA, AGENTE_SEG, TLF_SEG, FAX_SEG, EMAIL_SEG, MARCA, CILINDRADA, "
         "COLOR, OBSERVACIONES)",
         "VALUES (:CLIENTE_, :NUMERO, :MATRICULA_, :MODELO, :BASTIDOR, :FECHACOMPRA, :FECHA_INI_GARANTIA, "
         ":FECHA_FIN_GARANTIA, :TEXTO_GARANTIA, :ASEGURADORA, :AGENTE_SEG, :TLF_SEG, :FAX_SEG, :EMAIL_SEG, :MARCA, "
         ":CILINDRADA, :COLOR, :OBSERVACIONES)"},
        ParametrosFila(true));
    // Reached only if the insert did not throw, so a failed one leaves the vehicle new.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// The plate only finds the row and is not among the columns set, so it must still be the one
// stored.
int TAutomovil::Actualizar(db::Statement &s) {
    const int rows = Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE AUTOMOVIL SET MODELO=:MODELO, ",
                         "BASTIDOR=:BASTIDOR, FECHACOMPRA=:FECHACOMPRA, FECHA_INI_GARANTIA=:FECHA_INI_GARANTIA, ",
                         "FECHA_FIN_GARANTIA=:FECHA_FIN_GARANTIA, TEXTO_GARANTIA=:TEXTO_GARANTIA, ",
                         "ASEGURADORA=:ASEGURADORA, AGENTE_SEG=:AGENTE_SEG, TLF_SEG=:TLF_SEG, ",
                         "FAX_SEG=:FAX_SEG, EMAIL_SEG=:EMAIL_SEG, CLIENTE_=:CLIENTE_, NUMERO=:NUMERO,",
                         "MARCA=:MARCA, CILINDRADA=:CILINDRADA, COLOR=:COLOR, OBSERVACIONES=:OBSERVACIONES",
                         "WHERE MATRICULA_=:MATRICULA_"},
                        ParametrosFila(false));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

void TAutomovil::Assign(const TAutomovil &other) {
    for (auto [columna, texto] : kColumnasTexto) this->*texto = other.*texto;
    for (auto [columna, fecha] : kColumnasFecha) this->*fecha = other.*fecha;
    Cliente->SetCodigo(other.Cliente->CLIENTE_);
    // The copy is complete before it replaces the current sub-account, so the source is still
    // alive while it is read, even when a vehicle is assigned to itself.
    if (other.Subcuenta) {
        auto copia = std::make_unique<TSubcuenta>();
        copia->Cliente->SetCodigo(other.Subcuenta->Cliente->CLIENTE_);
        copia->SetNumero(other.Subcuenta->NUMERO);
        Subcuenta = std::move(copia);
    }
}
