/*
 * Saves, deletes and loads a document's attached files by handing the SQL for its table and the
 * owner's key to the shared attachment code. Tabla is joined into the SQL text because a table
 * name cannot be a bound parameter.
 */
#include "documents/FicherosDocumento.h"

#include "documents/Documento.h"
#include "framework/Serie.h"

#include <utility>

TConjuntoFicherosDocumento::TConjuntoFicherosDocumento(TDocumento *owner, std::string tabla)
    : TConjuntoFicherosAdjuntos(std::move(tabla)), Owner(owner) {}

// Built anew on each call, so a renumbered owner is looked up under its new number. Serie is
// dereferenced and must be set.
SqlParams TConjuntoFicherosDocumento::Clave() const {
    return {{"TIPO_", Owner->GetTipo()}, {"SERIE_", Owner->Serie->SERIE_}, {"NUMERO_", Owner->GetNumero()}};
}

void TConjuntoFicherosDocumento::Guardar(db::Statement &s) {
    InsertarFicheros(s,
                     {"INSERT INTO " + Tabla + " (TIPO_,SERIE_,NUMERO_,DESCRIPCION,PATH,DOCUMENTO,FECHA)",
                      "VALUES (:TIPO_,:SERIE_,:NUMERO_,:DESCRIPCION,:PATH,:DOCUMENTO,:FECHA)"},
                     Clave());
}

void TConjuntoFicherosDocumento::Eliminar(db::Statement &s) {
    // TIPO_ is part of the condition because several kinds of document can share one table with
    // equal series and numbers.
    framework::SetSql(s, {"DELETE FROM " + Tabla + " WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_"},
                      Clave());
    s.execute();
    s.close();
}

int TConjuntoFicherosDocumento::Cargar(db::Query &q) {
    return CargarFicheros(q,
                          {"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM " + Tabla + " F",
                           "WHERE F.TIPO_=:TIPO_ AND F.SERIE_=:SERIE_ AND F.NUMERO_=:NUMERO_"},
                          Clave());
}
