#pragma once
// The stock walk of a goods document's lines, the same on both sides: each
// line whose article moves stock, in its warehouse (the document's when the
// line names none), moves the article's units or those of a breakdown with
// fixed values, then a pack's components, then the breakdown's own stock.
#include "db/Query.h"
#include "stockdocs/LineasDocumento.h"

class TAlmacen;

namespace stockdocs {

struct TMovimientoStock {
    // What each line's quantity is multiplied by before it is subtracted
    // (TAlmacen::DescontarStock): 1 takes goods out, -1 puts them in.
    double signo = 1.0;
    // The purchase factors (FACTORCOMPRA) of the article and the breakdown
    // instead of the sale factors; a pack's components count by FACTOR.
    bool compra = false;
    // Applying goods in: the article's missing stock row of the warehouse,
    // a breakdown not stored yet and a fixed breakdown's missing stock row
    // are created before they move.
    bool crearFilas = false;
};

// Errors reach the caller; what moved before stays moved.
void MoverStockLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                      const TMovimientoStock &mov);

}  // namespace stockdocs
