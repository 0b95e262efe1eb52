#include "stockdocs/StockLineas.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Pack.h"

#include <memory>

namespace stockdocs {

namespace {

// Before a fixed breakdown moves: stored, with its stock row of the
// warehouse (created when applying goods in), and its rows loaded.
void PrepararDesglose(db::Statement &s, db::Query &q, TDesglose &desglose, const TAlmacen &almacen) {
    if (!desglose.Existe(q)) desglose.Insertar(s);
    if (desglose.SinValoresVariables() && !desglose.ExisteEnAlmacen(q, almacen)) {
        auto stock = std::make_unique<TStock>();
        stock->Almacen->SetCodigo(almacen.GetCodigo());
        stock->Desglose = &desglose;
        desglose.Stocks.push_back(std::move(stock));
        desglose.Stocks.back()->Insertar(s);
    } else {
        desglose.CargarStock(q);
    }
}

}  // namespace

void MoverStockLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                      const TMovimientoStock &mov) {
    db::Query q(s.transaction());
    for (auto &l : lineas) {
        if (!l || !l->Articulo.AFECTA_STOCK) continue;
        if (!l->Almacen) l->Almacen = std::make_unique<TAlmacen>();
        TAlmacen &almacen = *l->Almacen;
        if (almacen.GetCodigo().empty()) almacen.Assign(almacenDocumento);
        TArticulo &articulo = l->Articulo;
        const double cantidad = l->CANTIDAD * mov.signo;
        almacen.Articulo = &articulo;
        almacen.SetSincronizado(false);
        if (mov.crearFilas && !articulo.ExisteEnAlmacen(q, almacen.GetCodigo())) almacen.InsertarArtAlmacen(s);
        TDesglose *desglose = articulo.Desgloses->GetSeleccionado();
        const double factorDesglose = desglose ? (mov.compra ? desglose->FACTORCOMPRA : desglose->FACTOR) : 0;
        if (!desglose)
            almacen.DescontarStock(s, cantidad * (mov.compra ? articulo.FACTORCOMPRA : articulo.FACTOR));
        else if (desglose->SinValoresVariables())
            almacen.DescontarStock(s, cantidad * factorDesglose);
        if (auto *pack = dynamic_cast<TPack *>(l->Kit.get()))
            for (int i = 0; i < pack->GetNumComponentes(); ++i) {
                TArticulo *componente = pack->GetComponente(i);
                almacen.Articulo = componente;
                almacen.DescontarStock(s, componente->FACTOR * cantidad);
            }
        almacen.Articulo = nullptr;
        if (desglose) {
            if (mov.crearFilas) PrepararDesglose(s, q, *desglose, almacen);
            desglose->DescontarStock(s, almacen, cantidad * factorDesglose);
        }
    }
}

}  // namespace stockdocs
