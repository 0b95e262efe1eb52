/*
 * Moves one brand between the object and the MARCA table: SetDatos fills the three stored columns
 * from a query row, and Insertar and Actualizar write them from the same Parametros list. SetDatos
 * also hands the row to Fila, which Actualizar writes through and Init makes forget, so that a
 * reused object starts without the earlier row.
 */
#include "catalogue/Marca.h"

TMarca::TMarca() {
    NombreObjeto = "Marca";
    TipoObjeto = "MARCA";
    NombreTabla = "MARCA";
    CamposClave = "MARCA_";
    LongitudCodigo = 8;
}

TMarca::~TMarca() = default;

void TMarca::Init() {
    Fila.Olvidar();
    MARCA_.clear();
    MARCA.clear();
    DESCRIPCION.clear();
    ReglaCodigo = 0;
    ReglaCodigo2 = 0;
    INCOFER = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TMarca::SetDatos(const db::Query &ds) {
    MARCA_ = ds.field("MARCA_").asString();
    MARCA = ds.field("MARCA").asString();
    DESCRIPCION = ds.field("DESCRIPCION").asString();
    Fila.Leer(ds, Parametros(), {"MARCA_"});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

SqlParams TMarca::Parametros() const { return {{"MARCA_", MARCA_}, {"MARCA", MARCA}, {"DESCRIPCION", DESCRIPCION}}; }

int TMarca::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO MARCA ", " (MARCA_,MARCA, DESCRIPCION)", " VALUES (:MARCA_,:MARCA,:DESCRIPCION)"},
        Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TMarca::Actualizar(db::Statement &s) {
    const int rows =
        Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE MARCA SET MARCA=:MARCA,DESCRIPCION = :DESCRIPCION WHERE MARCA_ = :MARCA_"},
                        Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

// Fila and the new, modified and loaded flags are not copied here, so the target keeps its own
// state towards the database.
TMarca &TMarca::Assign(const TMarca &otro) {
    MARCA_ = otro.MARCA_;
    MARCA = otro.MARCA;
    DESCRIPCION = otro.DESCRIPCION;
    ReglaCodigo = otro.ReglaCodigo;
    ReglaCodigo2 = otro.ReglaCodigo2;
    INCOFER = otro.INCOFER;
    return *this;
}
