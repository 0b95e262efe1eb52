/*
 * Carries one cash-movement concept between its public fields and its table row. Parametros is the
 * single list of named values: reading, insert and update all take it, so a new column has to be
 * added there as well as in SetDatos and in both statements. SetDatos hands the row to fila_, and
 * Actualizar writes through that same fila_, which ties an update to the last row read. Each
 * successful read or write ends by setting the new, modified and loaded flags.
 */
#include "treasury/ConceptoMovimientoCaja.h"

#include "framework/CodigoLibre.h"

TConceptoMovimientoCaja::TConceptoMovimientoCaja() {
    NombreTabla = "CONCEPTOMOVIMIENTOCAJA";
    CamposClave = "CONCEPTO_";
    ClaveNumerica = true;
    NombreObjeto = "Concepto Mvto Caja";
    TipoObjeto = "CMTOCJ";
    Init();
}

TConceptoMovimientoCaja::~TConceptoMovimientoCaja() = default;

void TConceptoMovimientoCaja::Init() {
    CONCEPTO_ = 0;
    TIPOMOVIMIENTO = 0;
    DESCRIPCIONCONCEPTO.clear();
    CTACONTABLE.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// An empty data set has no current record to read, so the number stays as it was.
void TConceptoMovimientoCaja::TakeKeyFromDataSet() {
    if (!DataSet->isEmpty()) CONCEPTO_ = DataSet->field("Concepto_").asInteger();
}

db::Value TConceptoMovimientoCaja::GetPrimerCodigoLibre(db::Query &q) {
    framework::SetSql(q, {"SELECT CONCEPTO_ FROM CONCEPTOMOVIMIENTOCAJA ORDER BY CONCEPTO_ ASC;"});
    q.open();
    // The search runs from 1 to MaxNumero over the codes, which the query delivers in ascending
    // order. An empty result becomes a NULL value, so a caller must test for NULL before using it
    // as a number.
    const std::optional<int> n = framework::PrimerLibreHasta(q, MaxNumero, 1, framework::Repetidos::PorFila);
    return n ? db::Value(*n) : db::Value();
}

void TConceptoMovimientoCaja::SetDatos(const db::Query &ds) {
    CONCEPTO_ = ds.field("Concepto_").asInteger();
    TIPOMOVIMIENTO = ds.field("TipoMovimiento").asInteger();
    DESCRIPCIONCONCEPTO = ds.field("DescripcionConcepto").asString();
    CTACONTABLE = ds.field("CTACONTABLE").asString();
    // This comes after the field assignments because Parametros reads the fields. The pair is
    // needed because the parameter is called DESCRIPCION while the column is DESCRIPCIONCONCEPTO.
    fila_.Leer(ds, Parametros(), {"CONCEPTO_"}, {{"DESCRIPCION", "DESCRIPCIONCONCEPTO"}});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TConceptoMovimientoCaja::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ = :CONCEPTO_ "},
                      {{"CONCEPTO_", CONCEPTO_}});
    q.open();
    // The answer is taken while the query is still open, since it is closed before the return.
    const bool found = !q.isEmpty();
    if (found) {
        q.first();
        SetDatos(q);
    }
    q.close();
    return found ? 1 : 0;
}

SqlParams TConceptoMovimientoCaja::Parametros() const {
    return {{"CONCEPTO_", CONCEPTO_},
            {"TIPOMOVIMIENTO", TIPOMOVIMIENTO},
            {"DESCRIPCION", DESCRIPCIONCONCEPTO},
            {"CTACONTABLE", CTACONTABLE}};
}

int TConceptoMovimientoCaja::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, "
         "CTACONTABLE) VALUES (:CONCEPTO_, :TIPOMOVIMIENTO, :DESCRIPCION, :CTACONTABLE)"},
        Parametros());
    // Reached only when the insert did not throw, so a refused insert keeps both the remembered
    // row and the flags.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TConceptoMovimientoCaja::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE CONCEPTOMOVIMIENTOCAJA SET TIPOMOVIMIENTO=:TIPOMOVIMIENTO, "
                                       "DESCRIPCIONCONCEPTO=:DESCRIPCION, CTACONTABLE=:CTACONTABLE WHERE "
                                       "CONCEPTO_=:CONCEPTO_"},
                                      Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TConceptoMovimientoCaja::Eliminar(db::Statement &s) {
    int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
