#pragma once
// The stock walk of a goods document's lines, the same on both sides: each
// line whose article moves stock, in its warehouse (the document's when the
// line names none), moves the article's units or those of a breakdown with
// fixed values, then a pack's components, then the breakdown's own stock.
#include "db/Query.h"
#include "framework/Recuerdo.h"
#include "stockdocs/LineasDocumento.h"

#include <functional>
#include <optional>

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

// A goods document's stock move, whole (tickets::MoverStockEntero). It
// decides on the stored row, not on the flag in memory: the document's
// header row is taken first, locked for this transaction (StockAlmacenado);
// when it is gone, or its STOCK already says what `aplicar` would make it
// (applied, or undone), another terminal got there first and the move is
// refused whole naming the document ("No se ha guardado el albarán de venta
// 3/41: otro terminal ya ha aplicado el stock del albarán de venta 3/41.").
// Then the walk of its lines and `despues` (its stored flag, its rebates). A
// row another terminal holds undoes every row of it, gives the lines back
// what the walk and the rebates changed of them, and reaches the caller as a
// db::Error naming the document in Spanish. The document's flags are the
// caller's to set once this returns.
void MoverStockDocumento(TDocumento &doc, db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                         const TMovimientoStock &mov, bool aplicar, const std::function<void()> &despues);

// The STOCK of the document's header row (SALIDAALMACEN, or ENTRADAALMACEN
// for `compra`) as stored now, the row locked for this transaction so that no
// other terminal moves its goods before this one is done; none when the row
// is gone.
std::optional<db::Value> StockAlmacenado(db::Transaction &tr, const TDocumento &doc, bool compra);


}  // namespace stockdocs
