// A goods-in document's goods entering their warehouses and leaving them
// again.
#include "stockdocs/AlbaranCompra.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/StockLineas.h"

// Applying twice or undoing what was never applied changes nothing; nor does
// a document that is not stored. The totals run first, as the lines' amounts
// are refreshed with the stock.
void TAlbaranCompra::ActualizarStock(db::Statement &s) {
    if (StockActualizado || !MueveStock) return;
    {
        db::Query q(s.transaction());
        if (!ExisteDocumento(q)) return;
        CalcularTotales(q);
    }
    stockdocs::MoverStockLineas(s, Lineas, *Almacen, {.signo = -1.0, .compra = true, .crearFilas = true});
    StockActualizado = true;
    if (OnCambio) OnCambio(nullptr);
    ActualizarFlagStock(s);
}

void TAlbaranCompra::DeshacerStock(db::Statement &s) {
    if (!StockActualizado || !MueveStock) return;
    {
        db::Query q(s.transaction());
        if (!ExisteDocumento(q)) return;
        CalcularTotales(q);
    }
    stockdocs::MoverStockLineas(s, Lineas, *Almacen, {.signo = 1.0, .compra = true, .crearFilas = false});
    StockActualizado = false;
    if (OnCambio) OnCambio(nullptr);
    ActualizarFlagStock(s);
}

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

int TAlbaranCompra::ActualizarFlagStock(db::Statement &s) {
    return framework::Ejecutar(
        s,
        {"UPDATE ENTRADAALMACEN SET STOCK = :STOCK WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ "
         "=:SERIE_ AND TIPO_ =:TIPO_"},
        {{"STOCK", StockActualizado ? "S" : "N"},
         {"NUMEROENTRADA_", Numero},
         {"SERIE_", Serie->SERIE_},
         {"TIPO_", Tipo}});
}
