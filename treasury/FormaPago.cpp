/*
 * Loads, stores and copies a payment method together with the two bank accounts it owns, one for
 * paying and one for collecting. SetDatos fills whatever columns the data set has, using
 * LoadAccount once per side, and then gives the result to fila_ for later updates. Both writes
 * build their SQL from Columnas and their values from RowParams, so the names in the two must
 * match. The constructor links each account to its own bank, and the rest of the code relies on
 * that link.
 */
#include "treasury/FormaPago.h"

#include "framework/StrUtils.h"

namespace {

// A reference of 0 (no bank, no account) is stored as NULL.
db::Value OrNull(std::int64_t value) {
    if (value == 0) return {};
    // The value is passed as a plain int when it survives the round trip through 32 bits. 2100
    // does; 3000000000 comes back as -1294967296, differs, and so is passed as a 64-bit value.
    return value == static_cast<std::int32_t>(value) ? db::Value(static_cast<int>(value)) : db::Value(value);
}

// A one-character setting: the first character of the text, NUL when empty or NULL.
char FirstChar(const db::Field &f) {
    std::string text = f.asString();
    return text.empty() ? '\0' : text[0];
}

// The setting as a one-character text; NUL (never set) as an empty one, so
// no NUL byte reaches the table.
std::string OneChar(char c) { return c == '\0' ? std::string() : std::string(1, c); }

// Columns of both writes after the code, in the table's order. The bank
// columns and TPV are written in lower case, as the suite's other programs
// write them.
const std::vector<std::string> &Columnas() {
    // Each name serves both as column and as parameter, so a column added here needs an entry of
    // the same name in RowParams. The code is left out because the insert puts it first and the
    // update uses it only in its WHERE clause.
    static const std::vector<std::string> columnas = {
        "DESCRIPCION",   "NVENCIMIENTOS", "TIPOPAGO",       "TIPOIMPORTES",   "VTOS_AL_FRA",  "ESTADORECIBOS",
        "DIA1",          "DIA2",          "DIA3",           "DIA4",           "DIA5",         "DIA6",
        "POR1",          "POR2",          "POR3",           "POR4",           "POR5",         "POR6",
        "entidad_pago",  "sucursal_pago", "cuenta_pago",    "entidad_cobro",  "sucursal_cobro", "cuenta_cobro",
        "tpv",           "CTACONTABLE"};
    return columnas;
}

// Loads one account and its bank from the three columns named by the side
// ("pago", "cobro"). A NULL bank code resets the bank, a NULL number the
// account; a column the data set lacks changes nothing.
void LoadAccount(const db::Query &ds, const std::string &side, TCuentaBancaria &cuenta, TBanco &banco) {
    const std::string entidad = "entidad_" + side, sucursal = "sucursal_" + side, numero = "cuenta_" + side;
    if (ds.hasField(entidad)) {
        // The reset has to come before the branch is read below; the other way round, a NULL bank
        // code would wipe a branch just loaded.
        if (ds.field(entidad).isNull()) banco.Init();
        else banco.ENTIDAD = ds.field(entidad).asInteger();
    }
    if (ds.hasField(sucursal) && !ds.field(sucursal).isNull()) banco.SUCURSAL = ds.field(sucursal).asInteger();
    if (ds.hasField(numero)) {
        // A NULL number clears the whole account, check digits and IBAN included, but keeps its
        // link to the bank. A number that is present replaces the number alone.
        if (ds.field(numero).isNull()) cuenta.Init();
        else cuenta.SetCuenta(NumeroCuenta(ds.field(numero)));
    }
}

}  // namespace

TFormaPago::TFormaPago()
    : CuentaCobro(std::make_unique<TCuentaBancaria>()),
      BancoCobro(std::make_unique<TBanco>()),
      CuentaPago(std::make_unique<TCuentaBancaria>()),
      BancoPago(std::make_unique<TBanco>()) {
    NombreObjeto = "Forma Pago";
    TipoObjeto = "FRMPAG";
    NombreTabla = "FORMAPAGO";
    CamposClave = "FORMAPAGO_";
    ClaveNumerica = true;
    // The accounts hold plain pointers to banks owned by this same object. Replacing a bank object
    // would leave its account pointing at freed memory, so banks are changed in place.
    CuentaCobro->SetBanco(BancoCobro.get());
    CuentaPago->SetBanco(BancoPago.get());
}

TFormaPago::~TFormaPago() = default;

void TFormaPago::Init() {
    FORMAPAGO_ = 0;
    DESCRIPCION.clear();
    NVENCIMIENTOS = 0;
    TIPOPAGO = "CH";
    TIPOIMPORTES = 'I';
    VTOS_AL_FRA = 'F';
    ESTADORECIBOS = 'N';
    DIA.fill(0);
    POR.fill(0);
    TPV = false;
    CTACONTABLE.clear();
    CuentaPago->Init();
    // Resetting an account does not touch its bank, so the bank needs a reset of its own.
    if (CuentaPago->Banco) CuentaPago->Banco->Init();
    CuentaCobro->Init();
    if (CuentaCobro->Banco) CuentaCobro->Banco->Init();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TFormaPago::SetDatos(const db::Query &ds) {
    // Each column is optional: one that the data set lacks leaves its field with the value it had,
    // so a partial query can refresh part of the method.
    if (ds.hasField("formapago_")) FORMAPAGO_ = static_cast<std::int16_t>(ds.field("formapago_").asInteger());
    if (ds.hasField("descripcion")) DESCRIPCION = ds.field("descripcion").asString();
    if (ds.hasField("nvencimientos"))
        NVENCIMIENTOS = static_cast<std::int16_t>(ds.field("nvencimientos").asInteger());
    if (ds.hasField("tipopago")) TIPOPAGO = ds.field("tipopago").asString();
    if (ds.hasField("tipoimportes")) TIPOIMPORTES = FirstChar(ds.field("tipoimportes"));
    if (ds.hasField("vtos_al_fra")) VTOS_AL_FRA = FirstChar(ds.field("vtos_al_fra"));
    if (ds.hasField("estadorecibos")) ESTADORECIBOS = FirstChar(ds.field("estadorecibos"));
    for (std::size_t i = 0; i < DIA.size(); ++i) {
        // Columns count from 1 and the array from 0, so index 0 reads dia1; the loop for por works
        // the same way.
        std::string dia = "dia" + std::to_string(i + 1);
        if (ds.hasField(dia)) DIA[i] = static_cast<std::int16_t>(ds.field(dia).asInteger());
    }
    for (std::size_t i = 0; i < POR.size(); ++i) {
        std::string por = "por" + std::to_string(i + 1);
        if (ds.hasField(por)) POR[i] = static_cast<std::int16_t>(ds.field(por).asInteger());
    }
    LoadAccount(ds, "pago", *CuentaPago, *BancoPago);
    LoadAccount(ds, "cobro", *CuentaCobro, *BancoCobro);
    if (ds.hasField("TPV")) TPV = ds.field("TPV").asInteger() != 0;
    if (ds.hasField("CTACONTABLE")) CTACONTABLE = ds.field("CTACONTABLE").asString();
    // A method marked TPV holds no due dates whatever the row says: a row with nvencimientos 3 and
    // TPV 1 loads as 0. This must follow the reading of both columns and precede the call below,
    // whose RowParams takes the corrected number.
    if (TPV) NVENCIMIENTOS = 0;
    fila_.Leer(ds, RowParams(), {"FORMAPAGO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TFormaPago::Consultar(db::Query &q) {
    int count = RunRead(q,
                        {"SELECT formapago_,descripcion,nvencimientos,tipopago,tipoimportes,vtos_al_fra,estadorecibos,"
                         "dia1,dia2,dia3,dia4,dia5,dia6,por1,por2,por3,por4,por5,por6",
                         ",entidad_pago,sucursal_pago,cuenta_pago,entidad_cobro,sucursal_cobro,cuenta_cobro,TPV,"
                         "CTACONTABLE",
                         "FROM FORMAPAGO", "WHERE formapago_=:formapago_"},
                        {{"formapago_", static_cast<int>(FORMAPAGO_)}});
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

SqlParams TFormaPago::RowParams() const {
    // The 16-bit fields are widened to int, and the one-character settings go through OneChar so
    // that an unset one becomes an empty text.
    SqlParams p = {{"FORMAPAGO_", static_cast<int>(FORMAPAGO_)},
                   {"DESCRIPCION", DESCRIPCION},
                   {"NVENCIMIENTOS", static_cast<int>(NVENCIMIENTOS)},
                   {"TIPOPAGO", TIPOPAGO},
                   {"TIPOIMPORTES", OneChar(TIPOIMPORTES)},
                   {"VTOS_AL_FRA", OneChar(VTOS_AL_FRA)},
                   {"ESTADORECIBOS", OneChar(ESTADORECIBOS)}};
    for (std::size_t i = 0; i < DIA.size(); ++i) p.emplace_back("DIA" + std::to_string(i + 1), int{DIA[i]});
    for (std::size_t i = 0; i < POR.size(); ++i) p.emplace_back("POR" + std::to_string(i + 1), int{POR[i]});
    // Bank, branch and account codes go through OrNull one by one, so a side without a bank stores
    // NULLs and not zeros, which LoadAccount then reads as a reset.
    p.emplace_back("entidad_pago", OrNull(BancoPago->ENTIDAD));
    p.emplace_back("sucursal_pago", OrNull(BancoPago->SUCURSAL));
    p.emplace_back("cuenta_pago", OrNull(CuentaPago->GetCuenta()));
    p.emplace_back("entidad_cobro", OrNull(BancoCobro->ENTIDAD));
    p.emplace_back("sucursal_cobro", OrNull(BancoCobro->SUCURSAL));
    p.emplace_back("cuenta_cobro", OrNull(CuentaCobro->GetCuenta()));
    p.emplace_back("tpv", TPV ? 1 : 0);
    // Trimming serves only the test: an account of blanks is stored as NULL, while other text is
    // written with its spaces as they are.
    p.emplace_back("CTACONTABLE", Trim(CTACONTABLE).empty() ? db::Value() : db::Value(CTACONTABLE));
    return p;
}

int TFormaPago::Insertar(db::Statement &s) {
    // The code starts both lists, so each later name can be added with a leading comma. After the
    // first round they read FORMAPAGO_,DESCRIPCION and :FORMAPAGO_,:DESCRIPCION.
    std::string columnas = "FORMAPAGO_", valores = ":FORMAPAGO_";
    for (const std::string &c : Columnas()) {
        columnas += "," + c;
        valores += ",:" + c;
    }
    const int rows = GuardarFilaEntera(
        s, {"INSERT INTO FORMAPAGO ", "(" + columnas + ")", "VALUES (" + valores + ")"}, RowParams());
    // The remembered row is dropped only after a successful insert; an exception skips this and
    // leaves the flags as they were.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TFormaPago::Actualizar(db::Statement &s) {
    std::string asignaciones;
    // The comma is added only when something is already in the text, giving
    // DESCRIPCION=:DESCRIPCION,NVENCIMIENTOS=:NVENCIMIENTOS and so on. FORMAPAGO_ is not assigned,
    // so an update cannot renumber a method.
    for (const std::string &c : Columnas()) asignaciones += (asignaciones.empty() ? "" : ",") + c + "=:" + c;
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE FORMAPAGO SET " + asignaciones, "WHERE FORMAPAGO_=:FORMAPAGO_"},
                                      RowParams());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

TFormaPago &TFormaPago::Assign(const TFormaPago &other) {
    FORMAPAGO_ = other.FORMAPAGO_;
    DESCRIPCION = other.DESCRIPCION;
    NVENCIMIENTOS = other.NVENCIMIENTOS;
    TIPOPAGO = other.TIPOPAGO;
    TIPOIMPORTES = other.TIPOIMPORTES;
    VTOS_AL_FRA = other.VTOS_AL_FRA;
    ESTADORECIBOS = other.ESTADORECIBOS;
    DIA = other.DIA;
    POR = other.POR;
    // The accounts are copied by content, not by pointer, so each method keeps its own account
    // objects and their links to its own banks.
    CuentaPago->Assign(*other.CuentaPago);
    CuentaCobro->Assign(*other.CuentaCobro);
    CTACONTABLE = other.CTACONTABLE;
    return *this;
}
