// A goods-in document's goods entering their warehouses and leaving them
// again.
#include "stockdocs/AlbaranCompra.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/StockLineas.h"

namespace {

// The document's row takes the stock-applied mark given.
int EscribirFlagStock(const TAlbaranCompra &d, db::Statement &s, bool stock) {
    return framework::Ejecutar(
        s,
        {"UPDATE ENTRADAALMACEN SET STOCK = :STOCK WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ "
         "=:SERIE_ AND TIPO_ =:TIPO_"},
        {{"STOCK", stock ? "S" : "N"}, {"NUMEROENTRADA_", d.Numero}, {"SERIE_", d.Serie->SERIE_}, {"TIPO_", d.Tipo}});
}

// Applying twice or undoing what was never applied changes nothing; nor does
// a document that is not stored. The totals run first, as the lines' amounts
// are refreshed with the stock. The goods of every line and the stored flag
// move all together or not at all, and not at all when the stored document
// says its goods are already where this move would put them
// (stockdocs::MoverStockDocumento); the flag in memory changes, and the
// change is told, only once the move is kept, so a refused one may be made
// again and moves the goods once. Applying creates the stock and breakdown
// rows the goods enter; undoing creates nothing.
void MoverStock(TAlbaranCompra &d, db::Statement &s, bool aplicar) {
    if (d.StockActualizado == aplicar || !d.MueveStock) return;
    {
        db::Query q(s.transaction());
        if (!d.ExisteDocumento(q)) return;
        d.CalcularTotales(q);
    }
    stockdocs::MoverStockDocumento(d, s, d.Lineas, *d.Almacen,
                                   {.signo = aplicar ? -1.0 : 1.0, .compra = true, .crearFilas = aplicar}, aplicar,
                                   [&] { EscribirFlagStock(d, s, aplicar); });
    d.StockActualizado = aplicar;
    if (d.OnCambio) d.OnCambio(nullptr);
}

}  // namespace

void TAlbaranCompra::ActualizarStock(db::Statement &s) { MoverStock(*this, s, true); }

void TAlbaranCompra::DeshacerStock(db::Statement &s) { MoverStock(*this, s, false); }

bool TAlbaranCompra::ExisteDocumento(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT numeroentrada_ FROM entradaalmacen WHERE numeroentrada_ = :NUMEROENTRADA_ AND SERIE_ = "
                       ":SERIE_ AND TIPO_ = :TIPO_"},
                      {{"NUMEROENTRADA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    q.open();
    int filas = 0;
    for (; !q.eof(); q.next()) ++filas;
    q.close();
    return filas == 1;
}

int TAlbaranCompra::ActualizarFlagStock(db::Statement &s) { return EscribirFlagStock(*this, s, StockActualizado); }
