// A delivery note's goods taken out of their warehouses and put back.
#include "stockdocs/AlbaranVenta.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/StockLineas.h"

namespace {

// The note's row takes the stock-applied and synchronised marks given.
int EscribirFlagStock(const TAlbaranVenta &nota, db::Statement &s, bool stock, bool sincronizado) {
    return framework::Ejecutar(
        s,
        {"UPDATE SALIDAALMACEN SET STOCK = :STOCK, SINCRONIZADO = :SINCRONIZADO WHERE NUMEROSALIDA_ "
         "=:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        {{"STOCK", stock ? "S" : "N"},
         {"SINCRONIZADO", sincronizado ? "S" : "N"},
         {"NUMEROSALIDA_", nota.Numero},
         {"SERIE_", nota.Serie->SERIE_},
         {"TIPO_", nota.Tipo}});
}

}  // namespace

void TAlbaranVenta::ActualizarStock(db::Statement &s) { MoverStock(s, 1.0); }

void TAlbaranVenta::DeshacerStock(db::Statement &s) { MoverStock(s, -1.0); }

// Each line that affects stock, in its warehouse (that of the line's own
// sales document when it names none), then the stored flags, then the
// rebates, which already see the note's new STOCK: all of it or nothing,
// and refused when the stored note says its stock is already where this
// move would put it (stockdocs::MoverStockDocumento). The flags in memory
// change, and the change is told, only once the move is kept: a refused one
// may be made again and moves the goods once.
void TAlbaranVenta::MoverStock(db::Statement &s, double signo) {
    const bool aplicar = signo > 0;
    if (StockActualizado == aplicar) return;
    {
        db::Query q(s.transaction());
        if (!Existe(q)) return;
    }
    stockdocs::MoverStockDocumento(*this, s, Lineas, *Almacen, {.signo = signo, .almacenDeSuDocumento = true},
                                   aplicar, [&] {
                                       EscribirFlagStock(*this, s, aplicar, false);
                                       if (aplicar)
                                           ActualizarRapeles(s);
                                       else
                                           DeshacerRapeles(s);
                                   });
    StockActualizado = aplicar;
    Sincronizado = false;
    if (OnCambio) OnCambio(nullptr);
}

int TAlbaranVenta::ActualizarFlagStock(db::Statement &s) {
    return EscribirFlagStock(*this, s, StockActualizado, Sincronizado);
}
