// A point-of-sale invoice's stock and rebates: the sold quantities taken out
// of (or put back into) the warehouse of the shift's cash register the way a
// ticket moves them, and the customer's rebate agreements refreshed on the
// lines and on the ticket lines they came from, as of the closing day.
#include "invoices/FacturaTPV.h"

#include "tickets/VentaTPV.h"

void TFacturaTPV::ActualizarStock(db::Statement &s) { MoverStock(s, 1); }

// The exact negation of ActualizarStock: a line without a breakdown whose
// unit counts in boxes gets back the quantity it gave, not the quantity
// times the article's factor.
void TFacturaTPV::DeshacerStock(db::Statement &s) { MoverStock(s, -1); }

void TFacturaTPV::MoverStock(db::Statement &s, int signo) {
    if (StockMovido == signo) return;
    MoverStockVentaEntero(*this, s, signo, [&] {
        if (signo > 0)
            ActualizarRapeles(s);
        else
            DeshacerRapeles(s);
    });
    // Only a move kept whole is remembered: a refused one may be made again.
    StockMovido = signo;
    StockActualizado = signo > 0;
    if (OnCambio) OnCambio(nullptr);
}

void TFacturaTPV::ActualizarRapeles(db::Statement &s) { RecalcularRapelesVenta(*this, s, FECHACIERRE, true); }

void TFacturaTPV::DeshacerRapeles(db::Statement &s) { RecalcularRapelesVenta(*this, s, FECHACIERRE, false); }
