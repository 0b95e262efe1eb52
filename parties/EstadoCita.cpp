/*
 * Reads, stores and deletes appointment states and finds the free number for a new one. The
 * constructor describes the table and key to the root class, whose helpers do the reading,
 * inserting and deleting. SetDatos remembers the row in Fila, the update is written through it,
 * and Init forgets it. Writes set the new, modified and loaded flags last, so an exception from
 * the database leaves them as they were.
 */
#include "parties/EstadoCita.h"

#include "framework/CodigoLibre.h"

namespace parties {

// With 1, 2 and 4 taken the result is 3. The SQL must sort its numbers in ascending order, since
// the search for a gap relies on it.
db::Value PrimerNumeroLibre(db::Query &q, const std::string &sql) {
    constexpr int kMaximo = 99999999;
    framework::SetSql(q, {sql});
    q.open();
    return framework::CodigoLibre(q, kMaximo);
}

}  // namespace parties

TEstadoCita::TEstadoCita() {
    NombreTabla = "ESTADOCITA";
    CamposClave = "ESTADO_";
    NombreObjeto = "Estado Cita";
    TipoObjeto = "ESTCIT";
    ClaveNumerica = true;
}

TEstadoCita::~TEstadoCita() = default;

void TEstadoCita::Init() {
    ESTADO_ = 0;
    NOMBRE.clear();
    DESCRIPCION.clear();
    COLOR = 0;
    // Otherwise an update after Init would still work from the row of the state held before.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

db::Value TEstadoCita::GetPrimerCodigoLibre(db::Query &q) {
    return parties::PrimerNumeroLibre(q, "SELECT ESTADO_ FROM ESTADOCITA ORDER BY estado_ ASC;");
}

void TEstadoCita::SetDatos(const db::Query &ds) {
    ESTADO_ = ds.field("estado_").asInteger();
    NOMBRE = ds.field("nombre").asString();
    DESCRIPCION = ds.field("descripcion").asString();
    COLOR = ds.field("color").asInteger();
    // The names match those Actualizar binds, with ESTADO_ given apart as the key, so that the
    // update can set its values against these.
    Fila.Leer(ds, {{"NOMBRE", NOMBRE}, {"DESCRIPCION", DESCRIPCION}, {"COLOR", COLOR}, {"ESTADO_", ESTADO_}},
              {"ESTADO_"});
    // Reached only when every column was read; a missing one raises earlier and the object is not
    // marked as loaded.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// An empty data set has no row to read from, so the key becomes 0, the value for no state.
void TEstadoCita::TakeKeyFromDataSet() { ESTADO_ = DataSet->isEmpty() ? 0 : DataSet->field("ESTADO_").asInteger(); }

int TEstadoCita::Consultar(db::Query &q) {
    return RunRead(q, {"SELECT * FROM ESTADOCITA WHERE estado_ = :estado_"}, {{"estado_", ESTADO_}});
}

int TEstadoCita::Insertar(db::Statement &s) {
    // The key is bound as text here, 7 as "7", while the read and the update bind it as a number.
    const int rows = GuardarFilaEntera(s,
                                       {"INSERT INTO ESTADOCITA ", " (ESTADO_, NOMBRE, DESCRIPCION, COLOR)",
                                        " VALUES (:ESTADO_, :NOMBRE, :DESCRIPCION, :COLOR)"},
                                       {{"ESTADO_", std::to_string(ESTADO_)},
                                        {"NOMBRE", NOMBRE},
                                        {"DESCRIPCION", DESCRIPCION},
                                        {"COLOR", COLOR}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TEstadoCita::Actualizar(db::Statement &s) {
    const int rows =
        Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE ESTADOCITA SET NOMBRE=:NOMBRE, DESCRIPCION=:DESCRIPCION, COLOR=:COLOR ",
                         "WHERE ESTADO_=:ESTADO_"},
                        {{"NOMBRE", NOMBRE}, {"DESCRIPCION", DESCRIPCION}, {"COLOR", COLOR}, {"ESTADO_", ESTADO_}});
    // An update leaves the object loaded, since Fila still serves it for a further update; an
    // insert and a delete clear that flag.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TEstadoCita::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
