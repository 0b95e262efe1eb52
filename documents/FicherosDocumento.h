#pragma once
// The attached files of a document, in the file table of its kind
// (FICHERO_SALIDAALMACEN, FICHERO_ENTRADAALMACEN), keyed by the document's
// type, series and number as they are when the set is saved, deleted or loaded.
#include "framework/FicherosAdjuntos.h"

#include <string>

class TDocumento;

class TConjuntoFicherosDocumento : public TConjuntoFicherosAdjuntos {
public:
    // owner: not owned; tabla: "FICHERO_SALIDAALMACEN".
    TConjuntoFicherosDocumento(TDocumento *owner, std::string tabla);

    void Guardar(db::Statement &s) override;
    void Eliminar(db::Statement &s) override;
    int Cargar(db::Query &q) override;

    TDocumento *Owner;

private:
    SqlParams Clave() const;
};
