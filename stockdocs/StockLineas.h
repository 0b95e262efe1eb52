#pragma once
// The stock walk of a goods document's lines, the same on both sides: each
// line whose article moves stock, in its warehouse (the document's when the
// line names none), moves the article's units or those of a breakdown with
// fixed values, then a pack's components, then the breakdown's own stock.
#include "db/Query.h"
#include "framework/Recuerdo.h"
#include "stockdocs/LineasDocumento.h"

#include <functional>

class TAlmacen;
class TDocumento;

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
    // A line without a warehouse moves in that of its own sales document
    // (a line a note holds of another note), and in the document's only
    // when it has none.
    bool almacenDeSuDocumento = false;
};

// Errors reach the caller; what moved before stays moved.
void MoverStockLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                      const TMovimientoStock &mov);

// What the walk may change of the lines in memory, to put back after a
// refusal: the warehouse a line without one takes (and the warehouse object
// made for it), its warehouse's synchronised mark and linked article, and
// the selected breakdown's flags, row memory and the stock rows the walk
// adds to its list.
framework::TRecuerdo MemoriaDeMoverStock(ListaLineas &lineas);

// A goods document's stock move, whole (tickets::MoverStockEntero): the walk
// of its lines, then `despues` (its stored flag, its rebates). A row another
// terminal holds undoes every row of it, gives the lines back what the walk
// and the rebates changed of them, and reaches the caller as a db::Error
// naming the document in Spanish. The document's flags are the caller's to
// set once this returns.
void MoverStockDocumento(TDocumento &doc, db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                         const TMovimientoStock &mov, const std::function<void()> &despues);

}  // namespace stockdocs
