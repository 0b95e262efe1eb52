/*
 * Reads and writes a department by its text code and keeps the state flags in step with the table.
 * SetDatos fills the fields and gives the row to fila_, through which Actualizar writes; Insertar
 * saves the whole row and drops what fila_ held. In each write the flags change only after the
 * call returns, so a refused save that throws leaves them as they were.
 */
#include "framework/Departamento.h"


TDepartamento::TDepartamento() {
    NombreObjeto = "Departamento";
    TipoObjeto = "DPTO";
    NombreTabla = "DEPARTAMENTO";
    CamposClave = "DEPARTAMENTO_";
    LongitudCodigo = 4;
}

TDepartamento::~TDepartamento() = default;

void TDepartamento::Init() {
    DEPARTAMENTO_.clear();
    DESCRIPCION.clear();
    OBSERVACIONES.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TDepartamento::SetDatos(const db::Query &ds) {
    DEPARTAMENTO_ = ds.field("departamento_").asString();
    DESCRIPCION = ds.field("descripcion").asString();
    OBSERVACIONES = ds.field("observaciones").asString();
    // The fields must already be set: Parametros() takes its values from them.
    fila_.Leer(ds, Parametros(), {"DEPARTAMENTO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TDepartamento::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT departamento_, descripcion, observaciones ", "FROM departamento",
                            "WHERE departamento_=:departamento_"},
                        {{"departamento_", DEPARTAMENTO_}});
    // With no row found the flags keep their earlier values, so a new department looked up by an
    // unused code is still new.
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TDepartamento::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(s,
                                       {"INSERT INTO DEPARTAMENTO ", " (DEPARTAMENTO_, DESCRIPCION, OBSERVACIONES)",
                                        " VALUES (:DEPARTAMENTO_, :DESCRIPCION, :OBSERVACIONES)"},
                                       Parametros());
    fila_.Olvidar();
    // The inserted object does not count as loaded, whereas after an update it does.
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TDepartamento::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE DEPARTAMENTO SET DESCRIPCION=:DESCRIPCION, OBSERVACIONES=:OBSERVACIONES ",
                                       "WHERE DEPARTAMENTO_=:DEPARTAMENTO_"},
                                      Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TDepartamento::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Copies only the three texts: the flags and the row remembered in fila_ remain those of this
// object, not of the source.
TDepartamento &TDepartamento::Assign(const TDepartamento &other) {
    SetCodigo(other.DEPARTAMENTO_);
    SetDescripcion(other.DESCRIPCION);
    SetObservaciones(other.OBSERVACIONES);
    return *this;
}
