/*
 * Ties one bank account to its table row, taking the first two parts of the key from the bank it
 * points to. KeyParams gets that bank through RequireBanco and adds the number, and RowParams
 * extends the key with the remaining columns; the statements draw their named values from these
 * two. Reading leaves the row in fila_, and both updates pass their values through fila_ before
 * running. The holder must set the bank before navigation or a keyed statement, while SetDatos can
 * also load an account without one.
 */
#include "treasury/CuentaBancaria.h"

#include "db/Error.h"
#include "framework/StrUtils.h"
#include "treasury/Banco.h"

#include <cmath>
#include <stdexcept>

namespace {
// The order matters: GotoKey passes its values by position, bank, branch and then number.
constexpr const char *kClave = "entidad;sucursal;cuenta_";
}

std::int64_t NumeroCuenta(const db::Field &f) {
    const db::Value &v = f.value();
    // Only floating-point values need the truncation and range check below; the rest convert
    // directly.
    if (v.type() != db::Value::Type::Double) return v.toInt64();
    // Truncation goes toward zero, so 1234.9 gives 1234 and -0.5 gives 0.
    double whole = std::trunc(v.toDouble());
    // The limits are 2^63 and -2^63, both exact as doubles. The upper one is excluded because 2^63
    // itself no longer fits in 64 signed bits, while -2^63 does. The test must precede the cast,
    // whose result is undefined for infinities, NaN and values out of range.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        throw db::Error("Número de cuenta fuera de rango: " + v.toString());
    return static_cast<std::int64_t>(whole);
}

TCuentaBancaria::TCuentaBancaria() {
    NombreObjeto = "Cuenta Bancaria";
    TipoObjeto = "CTABAN";
}

TCuentaBancaria::~TCuentaBancaria() = default;

// A missing bank is reported as a logic error that names the operation, since it means the holder
// skipped a step and not that the data is bad.
TBanco &TCuentaBancaria::RequireBanco(const char *operation) const {
    if (!Banco) throw std::logic_error(std::string("Cuenta Bancaria - ") + operation + ": la cuenta no tiene banco");
    return *Banco;
}

SqlParams TCuentaBancaria::KeyParams(const char *operation) const {
    const TBanco &banco = RequireBanco(operation);
    return {{"ENTIDAD", banco.ENTIDAD}, {"SUCURSAL", banco.SUCURSAL}, {"CUENTA_", CUENTA_}};
}

// The list starts with the key, so one call serves both the SET columns and the WHERE clause of an
// update. PROPIA is turned from a bool into the stored letter, S or N.
SqlParams TCuentaBancaria::RowParams(const char *operation) const {
    SqlParams params = KeyParams(operation);
    params.insert(params.end(), {{"DC", DC},
                                 {"CTACONTABLE", CTACONTABLE},
                                 {"PROPIA", std::string(PROPIA ? "S" : "N")},
                                 {"IBAN", IBAN}});
    return params;
}

void TCuentaBancaria::Init() {
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
    CUENTA_ = 0;
    DC = 0;
    CTACONTABLE.clear();
    PROPIA = false;
    IBAN.clear();
}

db::Value TCuentaBancaria::GetPrimerCodigoLibre(db::Query &) {
    throw std::logic_error("Cuenta Bancaria: GetPrimerCodigoLibre no está disponible para una cuenta");
}

bool TCuentaBancaria::Existe(db::Query &) {
    throw std::logic_error("Cuenta Bancaria: Existe no está disponible para una cuenta; use Consultar");
}

// ---- Navigation ----------------------------------------------------------

void TCuentaBancaria::GotoKey() {
    // The bank is demanded before the data set is looked at, so an account without one throws even
    // when there is nothing to navigate.
    const TBanco &banco = RequireBanco("GotoKey");
    if (DataSet && !DataSet->isEmpty())
        DataSet->locate(kClave, {db::Value(banco.ENTIDAD), db::Value(banco.SUCURSAL), db::Value(CUENTA_)});
}

// Only the number: the bank's codes are the bank's.
void TCuentaBancaria::TakeKeyFromDataSet() {
    if (!DataSet->isEmpty()) CUENTA_ = NumeroCuenta(DataSet->field("cuenta_"));
}

// ---- Reads and writes ----------------------------------------------------

void TCuentaBancaria::SetDatos(const db::Query &ds) {
    if (ds.hasField("cuenta_")) CUENTA_ = NumeroCuenta(ds.field("cuenta_"));
    if (ds.hasField("DC")) DC = ds.field("DC").asInteger();
    // In a row that joins the account to its holder, the account's ledger
    // account is the second copy of the column.
    if (ds.hasField("ctacontable1")) CTACONTABLE = ds.field("ctacontable1").asString();
    else if (ds.hasField("ctacontable")) CTACONTABLE = ds.field("ctacontable").asString();
    if (ds.hasField("Propia")) PROPIA = MarcaSi(ds.field("Propia").asString());
    if (ds.hasField("IBAN")) IBAN = ds.field("IBAN").asString();
    fila_.Leer(ds);
    // RowParams throws without a bank, so this step is skipped for an account loaded on its own.
    // It must follow the field assignments, because the values it passes are built from them. The
    // three key columns are named apart from the rest.
    if (Banco) fila_.Escritos(RowParams("SetDatos"), {"ENTIDAD", "SUCURSAL", "CUENTA_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TCuentaBancaria::Consultar(db::Query &q) {
    int count = RunRead(q,
                        {"SELECT ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN", "FROM CUENTABANCARIA",
                         "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
                        KeyParams("Consultar"));
    if (count > 0) {
        // The values are built after the read, and only when a row was found.
        fila_.Escritos(RowParams("Consultar"), {"ENTIDAD", "SUCURSAL", "CUENTA_"});
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TCuentaBancaria::Insertar(db::Statement &s) {
    int rows = framework::Ejecutar(
        s,
        {"INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, CTACONTABLE, PROPIA, IBAN) ",
         "VALUES (:ENTIDAD, :SUCURSAL, :CUENTA_, :DC, :CTACONTABLE, :PROPIA, :IBAN)"},
        RowParams("Insertar"));
    // The flags and fila_ change only after the statement has run; an exception leaves them as
    // they were.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TCuentaBancaria::Actualizar(db::Statement &s) {
    SqlParams params = RowParams("Actualizar");
    // This must happen between building the values and running the statement. For a row that held
    // "s", RowParams yields "S" for the flag, and this call puts the "s" back while the flag is
    // unchanged.
    fila_.Devolver(params);
    int rows = framework::Ejecutar(
        s,
        {"UPDATE CUENTABANCARIA SET DC=:DC, CTACONTABLE=:CTACONTABLE, PROPIA=:PROPIA, IBAN=:IBAN ",
         "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
        params);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TCuentaBancaria::Eliminar(db::Statement &s) {
    const SqlParams clave = KeyParams("Eliminar");
    // The statement is spelled out here because the key has three parts, two of them held by the
    // bank.
    int rows = EliminarFilaEntera(
        s, {"DELETE FROM CUENTABANCARIA WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"}, clave);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TCuentaBancaria::ActualizarIBAN(db::Statement &s) {
    SqlParams params = KeyParams("ActualizarIBAN");
    // Only these two columns are set, so a ledger account or own flag changed in memory is not
    // written by this call. DC goes along with the IBAN.
    params.insert(params.end(), {{"IBAN", IBAN}, {"DC", DC}});
    fila_.Devolver(params);
    int rows = framework::Ejecutar(s,
                                   {"UPDATE CUENTABANCARIA SET IBAN=:IBAN, DC=:DC ",
                                    "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND CUENTA_=:CUENTA_"},
                                   params);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

void TCuentaBancaria::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    // fila_ is remembered besides the root's state because later updates draw on it; restoring the
    // flags alone would leave it out of step with them.
    r.Copia(fila_);
}

TCuentaBancaria &TCuentaBancaria::Assign(const TCuentaBancaria &other) {
    // Besides the bank and the flags, fila_ is left alone too: it still describes the row this
    // account itself read, not the one the other account read.
    CUENTA_ = other.CUENTA_;
    DC = other.DC;
    CTACONTABLE = other.CTACONTABLE;
    PROPIA = other.PROPIA;
    IBAN = other.IBAN;
    return *this;
}
