/*
 * Adds the lines' rebates to the caller's memory, then runs the move through GuardarEntero.
 */
#include "tickets/StockEntero.h"

#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "tickets/LineaVenta.h"

namespace tickets {

void MoverStockEntero(TDocumento &doc, db::Statement &s, const std::vector<TLineaVenta *> &lineas,
                      framework::TRecuerdo memoria, const std::function<void()> &mover) {
    // Null entries are skipped. The copies must precede mover, which may change the rebates.
    for (TLineaVenta *l : lineas)
        if (l) memoria.Copia(l->RAPEL_GENERADO, l->RAPEL_CODIGO);
    framework::GuardarEntero(s, doc.NombreDocumento(), memoria, [&] {
        mover();
        return 0;
    });
}

}  // namespace tickets
