/*
 * Keeps a delivery route in step with its RUTA row: reading fills the code and description, and
 * each write sets the new, modified and loaded flags once its statement has returned. The row as
 * read is kept in fila_, which the update goes through. An exception from a write skips the flag
 * changes, so the object keeps its earlier state.
 */
#include "framework/Ruta.h"


TRuta::TRuta() {
    NombreObjeto = "Ruta";
    TipoObjeto = "RUTA";
    NombreTabla = "RUTA";
    CamposClave = "RUTA_";
    LongitudCodigo = 5;
}

TRuta::~TRuta() = default;

void TRuta::Init() {
    RUTA_.clear();
    DESCRIPCION.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TRuta::SetDatos(const db::Query &ds) {
    if (ds.hasField("ruta_")) RUTA_ = ds.field("ruta_").asString();
    if (ds.hasField("Descripcion_ruta")) DESCRIPCION = ds.field("Descripcion_ruta").asString();
    // Parametros() is built from the members, so this must follow their loading. The pair ties the
    // parameter DESCRIPCION to its column DESCRIPCION_RUTA.
    fila_.Leer(ds, Parametros(), {"RUTA_"}, {{"DESCRIPCION", "DESCRIPCION_RUTA"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TRuta::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT ruta_,descripcion_ruta", "FROM RUTA", "WHERE ruta_=:ruta_"}, {{"ruta_", RUTA_}});
    // When no row is found the flags stay as they were.
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TRuta::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s, {"INSERT INTO RUTA ", " (ruta_,DESCRIPCION_ruta)", " VALUES (:RUTA_,:DESCRIPCION)"},
        Parametros());
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TRuta::Actualizar(db::Statement &s) {
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE RUTA SET DESCRIPCION_ruta=:DESCRIPCION ", "WHERE RUTA_=:RUTA_"},
                                      Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

int TRuta::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

TRuta &TRuta::Assign(const TRuta &other) {
    // Only the two data members are copied; the flags and fila_ remain the target's own.
    RUTA_ = other.RUTA_;
    DESCRIPCION = other.DESCRIPCION;
    return *this;
}
