/*
 * Keeps a TASAS row in an object, with one VAT object for sales and one for purchases. SetDatos
 * fills the fields and then records the row in Fila; Actualizar passes through that record, while
 * Insertar sends the plain values. Parametros is the common step, turning the fields into the
 * named values that the read record, the insert and the update all use.
 */
#include "catalogue/Tasa.h"

#include "framework/StrUtils.h"

namespace {
// A code of 0 or less becomes an empty value, so a fee without VAT type does not store 0; code 4
// is bound as 4.
db::Value CodigoIva(const TIva &iva) { return iva.IVA_ > 0 ? db::Value(iva.IVA_) : db::Value(); }
}  // namespace

// Both VAT objects exist from construction on, which is why the other methods use them without a
// null check.
TTasa::TTasa() : IvaVenta(std::make_unique<TIva>()), IvaCompra(std::make_unique<TIva>()) {
    NombreObjeto = "Tasa";
    TipoObjeto = "TASA";
    NombreTabla = "TASAS";
    CamposClave = "TASA_";
    ClaveNumerica = true;
}

TTasa::~TTasa() = default;

void TTasa::Init() {
    Fila.Olvidar();
    TASA_ = 0;
    NOMBRE_TASA.clear();
    CCVENTA_TASA.clear();
    CCCOMPRA_TASA.clear();
    // The VAT objects are reset in place, not replaced.
    IvaVenta->Init();
    IvaCompra->Init();
    PORCENTAJE_TASA = 0;
    IMPORTE_TASA = 0;
    TASA_INCLUIDA = false;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// TASA_ is required. Any other column the row lacks leaves its field as it was, so call Init first
// when reusing an object for a partial row.
void TTasa::SetDatos(const db::Query &ds) {
    TASA_ = ds.field("TASA_").asInteger();
    if (ds.hasField("NOMBRE_TASA")) NOMBRE_TASA = ds.field("NOMBRE_TASA").asString();
    if (ds.hasField("IVAVENTA_TASA_")) IvaVenta->SetDatosVentaTasa(ds);
    if (ds.hasField("IVACOMPRA_TASA_")) IvaCompra->SetDatosCompraTasa(ds);
    if (ds.hasField("PORCENTAJE_TASA")) PORCENTAJE_TASA = ds.field("PORCENTAJE_TASA").asFloat();
    if (ds.hasField("IMPORTE_TASA")) IMPORTE_TASA = ds.field("IMPORTE_TASA").asFloat();
    if (ds.hasField("TASA_INCLUIDA")) TASA_INCLUIDA = MarcaSi(ds.field("TASA_INCLUIDA").asString());
    if (ds.hasField("CCVENTA_TASA")) CCVENTA_TASA = ds.field("CCVENTA_TASA").asString();
    if (ds.hasField("CCCOMPRA_TASA")) CCCOMPRA_TASA = ds.field("CCCOMPRA_TASA").asString();
    // Comes after the assignments because Parametros must give the values just read, not the
    // previous ones.
    Fila.Leer(ds, Parametros(), {"TASA_"});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TTasa::Consultar(db::Query &q) {
    return RunRead(q, {"SELECT * FROM TASAS T WHERE T.TASA_=:TASA_"}, {{"TASA_", TASA_}});
}

// The flag is stored as S or N, and the names must match the placeholders in both statements.
SqlParams TTasa::Parametros() const {
    return {{"TASA_", TASA_},
            {"NOMBRE_TASA", NOMBRE_TASA},
            {"IVAVENTA_TASA_", CodigoIva(*IvaVenta)},
            {"IVACOMPRA_TASA_", CodigoIva(*IvaCompra)},
            {"PORCENTAJE_TASA", PORCENTAJE_TASA},
            {"IMPORTE_TASA", IMPORTE_TASA},
            {"TASA_INCLUIDA", TASA_INCLUIDA ? "S" : "N"},
            {"CCVENTA_TASA", CCVENTA_TASA},
            {"CCCOMPRA_TASA", CCCOMPRA_TASA}};
}

int TTasa::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, "
         "IMPORTE_TASA, TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA)",
         "VALUES (:TASA_, :NOMBRE_TASA, :IVAVENTA_TASA_, :IVACOMPRA_TASA_, :PORCENTAJE_TASA, "
         ":IMPORTE_TASA, :TASA_INCLUIDA, :CCVENTA_TASA, :CCCOMPRA_TASA)"},
        Parametros());
    // Reached only if the insert did not throw; the loaded flag is not touched.
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TTasa::Actualizar(db::Statement &s) {
    // Goes through Fila so that columns the object did not change are written back as they were
    // read.
    const int rows =
        Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE TASAS SET NOMBRE_TASA=:NOMBRE_TASA, IVAVENTA_TASA_=:IVAVENTA_TASA_, "
                         "IVACOMPRA_TASA_=:IVACOMPRA_TASA_, ",
                         "PORCENTAJE_TASA=:PORCENTAJE_TASA, IMPORTE_TASA=:IMPORTE_TASA, TASA_INCLUIDA=:TASA_INCLUIDA, "
                         "CCVENTA_TASA=:CCVENTA_TASA, CCCOMPRA_TASA=:CCCOMPRA_TASA",
                         "WHERE TASA_=:TASA_"},
                        Parametros());
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TTasa::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Copies the contents of the VAT objects, so the two fees share nothing. Fila and the state flags
// stay the target's own.
TTasa &TTasa::Assign(const TTasa &otro) {
    if (this == &otro) return *this;
    TASA_ = otro.TASA_;
    NOMBRE_TASA = otro.NOMBRE_TASA;
    IvaVenta->Assign(*otro.IvaVenta);
    IvaCompra->Assign(*otro.IvaCompra);
    PORCENTAJE_TASA = otro.PORCENTAJE_TASA;
    IMPORTE_TASA = otro.IMPORTE_TASA;
    TASA_INCLUIDA = otro.TASA_INCLUIDA;
    CCVENTA_TASA = otro.CCVENTA_TASA;
    CCCOMPRA_TASA = otro.CCCOMPRA_TASA;
    return *this;
}
