#pragma once
// What the goods-out and goods-in documents do alike when a stored document
// moves to another series and number, when an order's lines are served, and
// the cascade of a line's four discounts.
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
// its served state is stored as SERVIDO of its type-9 row, with the state
// its next update would store (EscribirServidoPedido); the rows of the last
// update. Every order or none, as a write of the note `nota` serves
// (framework::GuardarEntero): a refusal undoes every order's row, gives the
// orders their served state back and is shown in Spanish naming the note, in
// a box whose text starts with `prefijo`; 0 then.
int ActualizarServidoPedidos(db::Statement &s, const TDocumento &nota, const std::vector<TDocumento *> &pedidos,
                             char lado, const char *prefijo);
template <class D>
int ActualizarServidoPedidos(db::Statement &s, const TDocumento &nota, const std::vector<D *> &pedidos, char lado,
                             const char *prefijo) {
    return ActualizarServidoPedidos(s, nota, std::vector<TDocumento *>(pedidos.begin(), pedidos.end()), lado, prefijo);
}

// The order's served state taken from the stored states of its lines (after
// some of them were served) and stored at once, as the order's next update
// would store it (EscribirServidoPedido), so that other terminals read the
// order as served before anyone saves it. The rows updated.
int GuardarServidoPedido(db::Statement &s, TDocumento &pedido, char lado);

// The order's header row (of its own type) takes SERVIDO and, served in part
// or in full, ESTADOPEDIDO 1, as the order's update stores them; the object
// takes the served state and, fully served, the order state 1. The rows
// updated.
int EscribirServidoPedido(db::Statement &s, TDocumento &pedido, char lado, int servido);

// IMPDTO to IMPDTO4 cascaded over PRECIO × CANTIDAD, nothing rounded.
void CalcularDescuentosLinea(TLineaAlmacen &linea);

}  // namespace stockdocs
