/*
 * Reads, writes and compares the rows of a small table of codes and descriptions. SetDatos fills
 * both fields from a row and records that row in Fila, and Actualizar goes through Fila to save
 * them, while Insertar and Eliminar use the whole-row helpers. The three writes set the new,
 * modified and loaded flags after their database call, so an exception skips those lines.
 */
#include "catalogue/TipoVenta.h"

#include "framework/StrUtils.h"

TTipoVenta::TTipoVenta() {
    NombreObjeto = "Tipo venta";
    TipoObjeto = "TIPVEN";
    NombreTabla = "TIPOVENTA";
    CamposClave = "TIPOVENTA_";
    LongitudCodigo = 8;
}

TTipoVenta::~TTipoVenta() = default;

void TTipoVenta::Init() {
    Fila.Olvidar();
    TIPOVENTA_.clear();
    DESCTIPOVENTA.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TTipoVenta::SetDatos(const db::Query &ds) {
    TIPOVENTA_ = ds.field("TIPOVENTA_").asString();
    DESCTIPOVENTA = ds.field("DESCTIPOVENTA").asString();
    // The SQL parameter is called descripcion but its column is DESCTIPOVENTA; the last argument
    // pairs the two so that Fila can match the value to its column.
    Fila.Leer(ds, {{"TIPOVENTA_", TIPOVENTA_}, {"descripcion", DESCTIPOVENTA}}, {"TIPOVENTA_"},
              {{"DESCRIPCION", "DESCTIPOVENTA"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TTipoVenta::Consultar(db::Query &q) {
    return RunRead(q, {"SELECT * FROM TIPOVENTA WHERE TIPOVENTA_ = :TIPOVENTA_"}, {{"TIPOVENTA_", TIPOVENTA_}});
}

int TTipoVenta::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO TIPOVENTA(TIPOVENTA_,DESCTIPOVENTA) VALUES (UPPER(:TIPOVENTA_), :descripcion)"},
        {{"TIPOVENTA_", TIPOVENTA_}, {"descripcion", DESCTIPOVENTA}});
    // The row is keyed by the upper-case code: keep the object on it.
    TIPOVENTA_ = UpperCase(TIPOVENTA_);
    SetNuevo(false);
    SetModificado(false);
    // An insert ends as neither new nor loaded, while an update ends as loaded.
    SetCargado(false);
    return rows;
}

int TTipoVenta::Actualizar(db::Statement &s) {
    const int rows =
        Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE TIPOVENTA SET DESCTIPOVENTA = :descripcion WHERE TIPOVENTA_ = :TIPOVENTA_"},
                        {{"TIPOVENTA_", TIPOVENTA_}, {"descripcion", DESCTIPOVENTA}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

int TTipoVenta::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Copies the two fields alone: the row held in Fila and the state flags stay those of this object.
TTipoVenta &TTipoVenta::Assign(const TTipoVenta &otro) {
    TIPOVENTA_ = otro.TIPOVENTA_;
    DESCTIPOVENTA = otro.DESCTIPOVENTA;
    return *this;
}

bool TTipoVenta::operator!=(const TTipoVenta &otro) const {
    return TIPOVENTA_ != otro.TIPOVENTA_ || Trim(DESCTIPOVENTA) != Trim(otro.DESCTIPOVENTA);
}
