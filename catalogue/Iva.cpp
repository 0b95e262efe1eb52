/*
 * Loads a VAT rate and its equivalence surcharge from several row shapes and stores them in table
 * iva. The loaders hand their own column names to one shared reader, which fills the fields and
 * marks the object as loaded. Only the plain row is also remembered, so that an update can tell
 * which values the object changed. Reads of that row and both saves take their parameters from one
 * list.
 */
#include "catalogue/Iva.h"

#include "framework/CodigoLibre.h"
#include "framework/FormatSettings.h"

TIva::TIva() {
    NombreObjeto = "Tipo de Iva";
    TipoObjeto = "TIVA";
    NombreTabla = "IVA";
    CamposClave = "IVA_";
    ClaveNumerica = true;
}

TIva::~TIva() = default;

void TIva::Init() {
    Fila.Olvidar();
    IVA_ = 0;
    IVA = 0;
    REC = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// A rate or surcharge missing from the row keeps its former value. An obligatory code is read
// without asking whether the column is there; an optional one that is missing leaves the old IVA_,
// yet the object still ends as loaded.
void TIva::Leer(const db::Query &ds, const char *codigo, bool codigoObligatorio, const char *iva, const char *rec) {
    if (codigoObligatorio || ds.hasField(codigo)) IVA_ = ds.field(codigo).asInteger();
    if (ds.hasField(iva)) IVA = ds.field(iva).asFloat();
    if (ds.hasField(rec)) REC = ds.field(rec).asFloat();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TIva::SetDatos(const db::Query &ds) {
    Leer(ds, "IVA_", true, "IVA", "REC");
    // Has to follow Leer, since Parametros() takes its values from the fields just filled.
    Fila.Leer(ds, Parametros(), {"iva_"});
}

SqlParams TIva::Parametros() const { return {{"iva_", IVA_}, {"iva", IVA}, {"rec", REC}}; }
void TIva::SetDatosCompra(const db::Query &ds) { Leer(ds, "IVACOMPRA_", true, "IVA1", "REC1"); }
void TIva::SetDatosCompraTasa(const db::Query &ds) { Leer(ds, "IVACOMPRA_TASA_", false, "IVA2", "REC2"); }
void TIva::SetDatosVentaTasa(const db::Query &ds) { Leer(ds, "IVAVENTA_TASA_", false, "IVA3", "REC3"); }

int TIva::Consultar(db::Query &q) { return RunRead(q, {"SELECT * FROM iva WHERE iva_ = :iva_"}, {{"iva_", IVA_}}); }

// A refusal (another terminal holding the row, a code already taken) is
// thrown in Spanish, naming the VAT type, the engine's codes kept.
int TIva::Insertar(db::Statement &s) {
    int rows = GuardarFilaEntera(s, {"INSERT INTO iva VALUES (:iva_, :iva, :rec)"}, Parametros());
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TIva::Actualizar(db::Statement &s) {
    int rows = Fila.Actualizar(s, NombreRegistro(), {"UPDATE iva SET iva = :iva, rec = :rec WHERE iva_ = :iva_"},
                               Parametros());
    // Reached only when the write did not throw, so a refused save leaves the flags as they were.
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TIva::Eliminar(db::Statement &s) {
    int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

db::Value TIva::GetPrimerCodigoLibre(db::Query &q) {
    // VAT types are numbered up to 99: with every one taken none is free.
    framework::SetSql(q, {"SELECT iva_ FROM iva WHERE iva_>0 ORDER BY iva_ ASC;"});
    q.open();
    const db::Value codigo = framework::CodigoLibre(q, 99);
    q.close();
    return codigo;
}

std::string TIva::GetDescripcion() const { return FormatFloat("#0.##%", IVA); }

TIva &TIva::Assign(const TIva &otro) {
    IVA_ = otro.IVA_;
    IVA = otro.IVA;
    REC = otro.REC;
    return *this;
}
