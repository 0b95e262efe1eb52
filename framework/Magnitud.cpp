/*
 * Keeps one row of the MAGNITUD table as an object and reads, inserts and updates it. SetDatos
 * fills the members from a query and then has fila_ read the same row; Actualizar saves through
 * fila_, and Insertar makes it forget what it held. Each of these steps also sets the Nuevo,
 * Modificado and Cargado marks.
 */
#include "framework/Magnitud.h"

#include "framework/StrUtils.h"

TMagnitud::TMagnitud() {
    NombreObjeto = "Magnitud";
    TipoObjeto = "MAGNIT";
    NombreTabla = "MAGNITUD";
    CamposClave = "MAGNITUD_";
    LongitudCodigo = 2;
}

TMagnitud::~TMagnitud() = default;

void TMagnitud::Init() {
    MAGNITUD_.clear();
    DESCRIPCION.clear();
    SEXAGESIMAL = false;
    PORCAJAS = false;
    RETO_CODUD.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TMagnitud::SetDatos(const db::Query &ds) {
    MAGNITUD_ = ds.field("MAGNITUD_").asString();
    // The code must be in the query, the other columns may be absent: a member without its column
    // keeps its earlier value.
    if (ds.hasField("DESCRIPCION")) DESCRIPCION = ds.field("DESCRIPCION").asString();
    if (ds.hasField("SEXAGESIMAL")) SEXAGESIMAL = MarcaSi(ds.field("SEXAGESIMAL").asString());
    if (ds.hasField("PORCAJAS")) PORCAJAS = MarcaSi(ds.field("PORCAJAS").asString());
    if (ds.hasField("RETO_CODUD")) RETO_CODUD = ds.field("RETO_CODUD").asString();
    // Must follow the assignments above, since Parametros() takes its values from the members.
    fila_.Leer(ds, Parametros(), {"magnitud_"});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

int TMagnitud::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT * FROM magnitud WHERE magnitud_ = :magnitud_"}, {{"magnitud_", MAGNITUD_}});
    // When no row is found the marks stay as they were.
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

// Insertar, Actualizar and SetDatos share this list, so its names must match the placeholders in
// both statements.
SqlParams TMagnitud::Parametros() const {
    return {{"magnitud_", MAGNITUD_},
            {"descripcion", DESCRIPCION},
            {"sexagesimal", framework::SN(SEXAGESIMAL)},
            {"porcajas", framework::SN(PORCAJAS)},
            {"RETO_CODUD", RETO_CODUD}};
}

int TMagnitud::Insertar(db::Statement &s) {
    // The insert names no columns, so the values must stand in the table's own column order.
    const int rows = GuardarFilaEntera(
        s, {"INSERT INTO magnitud VALUES (UPPER(:magnitud_), :descripcion, :sexagesimal, :porcajas, :RETO_CODUD)"},
        Parametros());
    fila_.Olvidar();
    // The row is keyed by the upper-case code: keep the object on it, so that
    // Actualizar and Consultar find the row just stored.
    MAGNITUD_ = UpperCase(MAGNITUD_);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TMagnitud::Actualizar(db::Statement &s) {
    // The code appears only in the WHERE clause: an update cannot rename a row, and a changed
    // MAGNITUD_ would aim at another one.
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE magnitud SET descripcion = :descripcion, sexagesimal=:sexagesimal, "
                                       "porcajas=:porcajas, RETO_CODUD=:RETO_CODUD WHERE magnitud_ = :magnitud_"},
                                      Parametros());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

// Copies the data members alone; the marks and fila_ of the target stay as they are.
TMagnitud &TMagnitud::Assign(const TMagnitud &other) {
    MAGNITUD_ = other.MAGNITUD_;
    DESCRIPCION = other.DESCRIPCION;
    SEXAGESIMAL = other.SEXAGESIMAL;
    PORCAJAS = other.PORCAJAS;
    RETO_CODUD = other.RETO_CODUD;
    return *this;
}
