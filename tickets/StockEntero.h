#pragma once
// A document's stock move is all or nothing inside the caller's transaction,
// whatever the document: a ticket or a point-of-sale invoice taking its
// lines out of the register's warehouse, a delivery note of either side
// moving its lines in their warehouses. The move writes a stock row per
// line, breakdown and component, the document's stored flag and the lines'
// rebates; a row another terminal holds must leave none of them, or the
// next try would move the goods again.
#include "db/Query.h"
#include "framework/Recuerdo.h"

#include <functional>
#include <vector>

class TDocumento;
class TLineaVenta;

namespace tickets {

// Runs `mover` (the document's own walk and writes) inside a savepoint of
// the statement's transaction (framework::GuardarEntero). A refusal undoes
// every row it wrote, puts back each of `lineas`' rebates (RAPEL_GENERADO,
// RAPEL_CODIGO) and whatever else `memoria` took, and reaches the caller as
// a db::Error naming the document in Spanish, the engine's codes kept. The
// document's own flags are the caller's to set once this returns, so that a
// refused move may be made again.
void MoverStockEntero(TDocumento &doc, db::Statement &s, const std::vector<TLineaVenta *> &lineas,
                      framework::TRecuerdo memoria, const std::function<void()> &mover);

}  // namespace tickets
