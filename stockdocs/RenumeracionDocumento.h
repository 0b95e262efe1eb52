#pragma once
// What the goods-out and goods-in documents do alike when a stored document
// moves to another series and number, and the cascade of a line's four
// discounts.
#include "db/Query.h"

#include <vector>

class TDocumento;
class TLineaAlmacen;

namespace stockdocs {

// Moves the stored document of the side ('S' SALIDAALMACEN, 'E'
// ENTRADAALMACEN) and of its own type from the old series and number to the
// document's: its lines (their property values follow by cascading keys),
// its intrastat rows, the references its lines hold and those naming them
// from both reference tables, its advances and the advance references naming
// it from either end. Attachments keep the old key. Each statement runs on
// `s`; errors reach the caller. The header rows moved.
int RenumerarDocumento(db::Statement &s, const TDocumento &doc, char lado, int serieAnterior, int numeroAnterior);

// Each order of the side ('S' SALIDAALMACEN, 'E' ENTRADAALMACEN) reads
// itself again (its Consultar, on a query of the statement's transaction) and
// its served state is stored as SERVIDO of its type-9 row; the rows of the
// last update. Errors reach the caller.
int ActualizarServidoPedidos(db::Statement &s, const std::vector<TDocumento *> &pedidos, char lado);
template <class D>
int ActualizarServidoPedidos(db::Statement &s, const std::vector<D *> &pedidos, char lado) {
    return ActualizarServidoPedidos(s, std::vector<TDocumento *>(pedidos.begin(), pedidos.end()), lado);
}

// IMPDTO to IMPDTO4 cascaded over PRECIO × CANTIDAD, nothing rounded.
void CalcularDescuentosLinea(TLineaAlmacen &linea);

}  // namespace stockdocs
