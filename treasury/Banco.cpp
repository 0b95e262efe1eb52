/*
 * Loads, stores and deletes a bank branch together with its accounts. One column table, kColumnas,
 * drives the work: the same entries clear the fields, read them from a row, and build the insert
 * and update text with its parameters. Consultar reads the row first, then reuses the query for
 * the accounts, the province and the country. Each load or save of the accounts ends by
 * remembering their numbers and the branch they belong to, and the next save deletes only from
 * that memory. Row and accounts are written in one unit, so the state flags change only after both
 * have gone through.
 */
#include "treasury/Banco.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// The two codes of the key as the browse data set and the locate compare them.
constexpr const char *kClave = "ENTIDAD;SUCURSAL";

// A code of 0 means none: stored as NULL.
db::Value CodeOrNull(int code) { return code == 0 ? db::Value() : db::Value(code); }

// The texts and numbers of the branch row after the two codes, in the order
// of the insert list.
struct Columna {
    const char *nombre;
    // One of texto and numero is set in each entry and the other is null. The loops test texto and
    // otherwise use numero without a test, so an entry with both null would go through a null
    // member pointer.
    std::string TBanco::*texto;
    std::int32_t TBanco::*numero;
};

// A column added here reaches Init, SetDatos, RowParams, Insertar and Actualizar by itself. The
// SELECT in Consultar is written by hand and needs it too: SetDatos skips a column the query
// lacks, so the field would silently keep its old value.
constexpr Columna kColumnas[] = {
    {"NOMBREENTIDAD", &TBanco::NOMBREENTIDAD, nullptr},
    {"NOMBRESUCURSAL", &TBanco::NOMBRESUCURSAL, nullptr},
    {"TELEFONO", &TBanco::TELEFONO, nullptr},
    {"FAX", &TBanco::FAX, nullptr},
    {"EMAIL", &TBanco::EMAIL, nullptr},
    {"DIRECCION", &TBanco::DIRECCION, nullptr},
    {"POBLACION", &TBanco::POBLACION, nullptr},
    {"PROVINCIA", &TBanco::PROVINCIA, nullptr},
    {"NOMBRECONTACTO1", &TBanco::NOMBRECONTACTO1, nullptr},
    {"CARGOCONTACTO1", &TBanco::CARGOCONTACTO1, nullptr},
    {"TELEFONOCONTACTO1", &TBanco::TELEFONOCONTACTO1, nullptr},
    {"EMAILCONTACTO1", &TBanco::EMAILCONTACTO1, nullptr},
    {"NOMBRECONTACTO2", &TBanco::NOMBRECONTACTO2, nullptr},
    {"CARGOCONTACTO2", &TBanco::CARGOCONTACTO2, nullptr},
    {"TELEFONOCONTACTO2", &TBanco::TELEFONOCONTACTO2, nullptr},
    {"EMAILCONTACTO2", &TBanco::EMAILCONTACTO2, nullptr},
    {"CTACONTABLE", &TBanco::CTACONTABLE, nullptr},
    {"IDCEDENTECUADERNO32", nullptr, &TBanco::IDCEDENTECUADERNO32},
    {"SUFIJOCUADERNO19", &TBanco::SUFIJOCUADERNO19, nullptr},
    {"SUFIJOCUADERNO58", &TBanco::SUFIJOCUADERNO58, nullptr},
    {"BIC", &TBanco::BIC, nullptr},
    {"CODIGO_ABA", nullptr, &TBanco::CODIGO_ABA},
};

}  // namespace

TBanco::TBanco() {
    NombreObjeto = "Banco";
    TipoObjeto = "BANCO";
    NombreTabla = "BANCO";
    CamposClave = kClave;
    ClaveNumerica = true;
    Pais.Init();  // a new branch is in the default country
}

// The accounts were each given this branch through SetBanco, so they go while its members still
// exist.
TBanco::~TBanco() { ClearCuentas(); }

void TBanco::Init() {
    ClearCuentas();
    // With no remembered numbers the next save has nothing to delete, whatever branch the
    // remembered codes still name.
    cuentasGuardadas_.clear();
    fila_.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
    ENTIDAD = SUCURSAL = 0;
    for (const Columna &c : kColumnas) {
        if (c.texto) (this->*c.texto).clear();
        else this->*c.numero = 0;
    }
    Provincia.Init();
    Pais.Init();
}

// ---- Key and navigation --------------------------------------------------

std::vector<db::Value> TBanco::GetKeyValues() const { return {db::Value(ENTIDAD), db::Value(SUCURSAL)}; }

void TBanco::SetKeyValues(const std::vector<db::Value> &values) {
    if (values.empty()) throw std::invalid_argument("Banco: la clave necesita la entidad y la sucursal");
    // The list {2100, 1} gives branch 2100/1. With a single value, front and back are the same
    // element, so {2100} sets both codes to 2100.
    ENTIDAD = values.front().toInt();
    SUCURSAL = values.back().toInt();
}

void TBanco::GotoKey() {
    // Without a data set, or with an empty one, the position stays as it is and nothing is
    // reported.
    if (DataSet && !DataSet->isEmpty()) DataSet->locate(kClave, GetKeyValues());
}

void TBanco::TakeKeyFromDataSet() {
    // An empty data set leaves the current key in place. DataSet itself must be set, as it is used
    // here without the null test of GotoKey.
    if (DataSet->isEmpty()) return;
    ENTIDAD = DataSet->field("entidad").asInteger();
    SUCURSAL = DataSet->field("sucursal").asInteger();
}

// ---- Reads ---------------------------------------------------------------

void TBanco::SetDatos(const db::Query &ds) {
    if (ds.hasField("Entidad")) ENTIDAD = ds.field("Entidad").asInteger();
    if (ds.hasField("Sucursal")) SUCURSAL = ds.field("Sucursal").asInteger();
    for (const Columna &c : kColumnas) {
        // A query with fewer columns is accepted: fields it does not bring keep their values.
        if (!ds.hasField(c.nombre)) continue;
        if (c.texto) this->*c.texto = ds.field(c.nombre).asString();
        else this->*c.numero = ds.field(c.nombre).asInteger();
    }
    if (ds.hasField("PROVINCIA_")) Provincia.SetCodigo(ds.field("PROVINCIA_").asInteger());
    if (ds.hasField("PAIS_")) {
        int pais = ds.field("PAIS_").asInteger();
        // One stored code feeds two objects, the country the province belongs to and the branch's
        // own.
        Provincia.Pais->SetCodigo(pais);
        Pais.SetCodigo(pais);
    }
    // RowParams builds its values from the members, so this has to follow all the assignments
    // above.
    fila_.Leer(ds, RowParams(), {"ENTIDAD", "SUCURSAL"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

bool TBanco::Existe(db::Query &q) {
    try {
        framework::SetSql(q, {"SELECT ENTIDAD, SUCURSAL FROM BANCO WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
                          {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}});
        q.open();
        bool found = q.recordCount() > 0;
        q.close();
        return found;
    } catch (const std::exception &) {
        // False therefore covers two cases: the branch is not stored, or the query failed and the
        // user has seen the message.
        ShowCustomMessage(Format("Existe - %s\n\n", NombreObjeto), "Error", mb::IconError);
        return false;
    }
}

int TBanco::Consultar(db::Query &q) {
    int count = RunRead(q,
                        {"SELECT ENTIDAD, SUCURSAL, NOMBREENTIDAD, NOMBRESUCURSAL, TELEFONO, FAX, EMAIL, DIRECCION, "
                         "POBLACION, PROVINCIA, NOMBRECONTACTO1, CARGOCONTACTO1, TELEFONOCONTACTO1, EMAILCONTACTO1, "
                         "NOMBRECONTACTO2, CARGOCONTACTO2, TELEFONOCONTACTO2, EMAILCONTACTO2, CTACONTABLE, "
                         "IDCEDENTECUADERNO32, SUFIJOCUADERNO19, SUFIJOCUADERNO58, BIC, CODIGO_ABA, PAIS, PAIS_, "
                         "PROVINCIA_",
                         "FROM BANCO", "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
                        {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}});
    // When no row is found this block is skipped, so the accounts are not reloaded and the flags
    // are not changed here. Inside it q is used again for each further read, so nothing below can
    // still take branch columns from it.
    if (count > 0) {
        CargarCuentas(q, false);
        Provincia.Consultar(q);
        Pais.Consultar(q);  // no stored country: the default one
        // Taken after the country is read, because that may have put in the default one: fila_
        // gets the parameters as the branch holds them now.
        fila_.Escritos(RowParams(), {"ENTIDAD", "SUCURSAL"});
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TBanco::CargarCuentas(db::Query &q, bool soloPropias) {
    ClearCuentas();
    std::vector<std::string> sql = {
        "SELECT C.ENTIDAD, C.SUCURSAL, C.CUENTA_, C.DC, C.CTACONTABLE, C.PROPIA, C.IBAN",
        "FROM CUENTABANCARIA C JOIN BANCO B ON C.ENTIDAD=B.ENTIDAD AND C.SUCURSAL=B.SUCURSAL",
        "WHERE C.ENTIDAD=:ENTIDAD AND C.SUCURSAL=:SUCURSAL"};
    if (soloPropias) sql.push_back("AND " + SqlMarcaSi("C.PROPIA"));
    sql.push_back("ORDER BY C.ENTIDAD ASC, C.SUCURSAL ASC, C.CUENTA_ ASC;");
    framework::SetSql(q, sql, {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto cuenta = std::make_unique<TCuentaBancaria>();
        cuenta->SetBanco(this);
        cuenta->SetDatos(q);
        Cuentas.push_back(std::move(cuenta));
    }
    // After a load of own accounts only, the others are not in the remembered list, so a later
    // save does not take them for removed and delete them.
    RecordarCuentas();
    int count = q.recordCount();
    q.close();
    return count;
}

// ---- Writes --------------------------------------------------------------

SqlParams TBanco::RowParams() const {
    SqlParams params = {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}};
    for (const Columna &c : kColumnas)
        params.emplace_back(c.nombre, c.texto ? db::Value(this->*c.texto) : db::Value(this->*c.numero));
    // PROVINCIA, the typed name, is bound in the loop above; PROVINCIA_ is the code and a separate
    // parameter. A code of 28 is bound as 28, a code of 0 as NULL.
    params.emplace_back("PROVINCIA_", CodeOrNull(Provincia.PROVINCIA_));
    params.emplace_back("PAIS_", CodeOrNull(Pais.PAIS_));
    return params;
}

int TBanco::Insertar(db::Statement &s) {
    std::string columnas = "ENTIDAD, SUCURSAL", valores = ":ENTIDAD, :SUCURSAL";
    // After the first entry the texts are "ENTIDAD, SUCURSAL, NOMBREENTIDAD" and ":ENTIDAD,
    // :SUCURSAL, :NOMBREENTIDAD". Both grow in the same step, so column and placeholder stay
    // paired.
    for (const Columna &c : kColumnas) {
        columnas += std::string(", ") + c.nombre;
        valores += std::string(", :") + c.nombre;
    }
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(s, {"INSERT INTO BANCO (" + columnas + ", PROVINCIA_, PAIS_)",
                                              " VALUES (" + valores + ", :PROVINCIA_, :PAIS_)"},
                                          RowParams());
        // Inside the same unit as the row, so a refused account takes the branch row back with it.
        // The result counts only the branch row, not the accounts.
        GuardarCuentas(s);
        return n;
    });
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TBanco::Actualizar(db::Statement &s) {
    std::string asignaciones;
    // Each assignment ends in a comma and a space, which is why the statement can go on directly
    // with PROVINCIA_.
    for (const Columna &c : kColumnas) asignaciones += std::string(c.nombre) + "=:" + c.nombre + ", ";
    SqlParams params = RowParams();
    // Must come before the statement runs: it puts back the stored form of values not touched
    // since the read. A phone stored as NULL and left alone is written as NULL again.
    fila_.Devolver(params);
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s, {"UPDATE BANCO SET " + asignaciones + "PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_",
                "WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
            params);
        GuardarCuentas(s);
        return n;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TBanco::Eliminar(db::Statement &s) {
    // In a savepoint: what the row's triggers write goes with a refusal too.
    int rows = EliminarFilaEntera(s, {"DELETE FROM BANCO WHERE entidad=:entidad_ AND sucursal=:sucursal_"},
                                  {{"entidad_", ENTIDAD}, {"sucursal_", SUCURSAL}});
    // The fields and the account list still hold the deleted branch's values; only the flags
    // change here.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TBanco::ActualizarBIC(db::Statement &s) {
    // Writes this single column: neither the other fields nor the accounts are sent.
    int rows = framework::Ejecutar(s, {"UPDATE BANCO SET BIC=:BIC WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL"},
                                   {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}, {"BIC", BIC}});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

std::string TBanco::NombreRegistro() const {
    std::string registro = NombreObjeto + " " + std::to_string(ENTIDAD) + "/" + std::to_string(SUCURSAL);
    // A branch without a name is given by its codes alone, as in "Banco 2100/1".
    if (!NOMBREENTIDAD.empty()) registro += " «" + NOMBREENTIDAD + "»";
    return registro;
}

// The remembered numbers count only for the branch they were taken from. If either code has
// changed since, the delete step is skipped, because the same number under the new codes would be
// a different account.
void TBanco::GuardarCuentas(db::Statement &s) {
    // An account another terminal stored since this branch was read is not
    // this branch's to delete: only those it read or wrote and no longer
    // lists go.
    if (entidadCuentas_ == ENTIDAD && sucursalCuentas_ == SUCURSAL)
        for (std::int64_t numero : cuentasGuardadas_) {
            // With 10 and 20 remembered and the list now holding 20 and a new 30, account 10 is
            // deleted, 20 is updated only if marked modified, and 30 is inserted. The remembered
            // numbers are then 20 and 30.
            const bool sigue = std::any_of(Cuentas.begin(), Cuentas.end(),
                                           [numero](const auto &c) { return c->GetCuenta() == numero; });
            if (!sigue)
                framework::Ejecutar(s,
                                    {"DELETE FROM CUENTABANCARIA WHERE ENTIDAD=:ENTIDAD AND SUCURSAL=:SUCURSAL AND "
                                     "CUENTA_=:CUENTA_"},
                                    {{"ENTIDAD", ENTIDAD}, {"SUCURSAL", SUCURSAL}, {"CUENTA_", numero}});
        }
    for (auto &cuenta : Cuentas) {
        // Nuevo is tested first, so an account both new and modified is inserted once and not
        // updated as well.
        if (cuenta->Nuevo) cuenta->Insertar(s);
        else if (cuenta->Modificado) cuenta->Actualizar(s);
    }
    RecordarCuentas();
}

void TBanco::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    // GuardarCuentas replaces the account memory before the whole save is known to have held, so
    // these members must be among those a refusal gives back.
    r.Copia(fila_, entidadCuentas_, sucursalCuentas_, cuentasGuardadas_);
    for (const auto &cuenta : Cuentas)
        if (cuenta) cuenta->Recordar(r);
}

void TBanco::RecordarCuentas() {
    entidadCuentas_ = ENTIDAD;
    sucursalCuentas_ = SUCURSAL;
    cuentasGuardadas_.clear();
    for (const auto &cuenta : Cuentas) cuentasGuardadas_.push_back(cuenta->GetCuenta());
}

void TBanco::ClearCuentas() { Cuentas.clear(); }

TCuentaBancaria *TBanco::GetCuenta(int index) const {
    if (index < 0 || index >= GetNumCuentas()) throw std::out_of_range("TBanco::GetCuenta");
    // The branch keeps ownership. The pointer ends with the account, which Init, ClearCuentas and
    // CargarCuentas all destroy.
    return Cuentas[static_cast<std::size_t>(index)].get();
}

TCuentaBancaria &TBanco::AddCuenta(std::unique_ptr<TCuentaBancaria> cuenta) {
    // The account must not be null, as it is used at once. It reaches the database only with the
    // next save of the branch.
    cuenta->SetBanco(this);
    Cuentas.push_back(std::move(cuenta));
    // The list holds pointers, so this reference stays good when later accounts make the list
    // grow.
    return *Cuentas.back();
}
