// A delivery note's goods taken out of their warehouses and put back.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Pack.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"

void TAlbaranVenta::ActualizarStock(db::Statement &s) { MoverStock(s, 1.0); }

void TAlbaranVenta::DeshacerStock(db::Statement &s) { MoverStock(s, -1.0); }

// Each line that affects stock, in its warehouse (the note's when it names
// none): the article's units, or a breakdown's with fixed values, then a
// pack's components, then the breakdown's own stock. The flag changes only
// after every line moved, and is stored at once.
void TAlbaranVenta::MoverStock(db::Statement &s, double signo) {
    const bool aplicar = signo > 0;
    if (StockActualizado == aplicar) return;
    {
        db::Query q(s.transaction());
        if (!Existe(q)) return;
    }
    for (auto &l : Lineas) {
        if (!l || !l->Articulo.AFECTA_STOCK) continue;
        if (!l->Almacen) l->Almacen = std::make_unique<TAlmacen>();
        TAlmacen &almacen = *l->Almacen;
        if (almacen.GetCodigo().empty()) {
            const TSalidaAlmacen *doc = l->DocumentoVenta ? l->DocumentoVenta : this;
            almacen.Assign(*doc->Almacen);
        }
        TArticulo &articulo = l->Articulo;
        const double cantidad = l->CANTIDAD;
        almacen.Articulo = &articulo;
        almacen.SetSincronizado(false);
        TDesglose *desglose = articulo.Desgloses->GetSeleccionado();
        if (!desglose)
            almacen.DescontarStock(s, cantidad * articulo.FACTOR * signo);
        else if (desglose->SinValoresVariables())
            almacen.DescontarStock(s, cantidad * desglose->FACTOR * signo);
        if (auto *pack = dynamic_cast<TPack *>(l->Kit.get()))
            for (int i = 0; i < pack->GetNumComponentes(); ++i) {
                TArticulo *componente = pack->GetComponente(i);
                almacen.Articulo = componente;
                almacen.DescontarStock(s, componente->FACTOR * cantidad * signo);
            }
        almacen.Articulo = nullptr;
        if (desglose) desglose->DescontarStock(s, almacen, cantidad * desglose->FACTOR * signo);
    }
    StockActualizado = aplicar;
    Sincronizado = false;
    if (OnCambio) OnCambio(nullptr);
    ActualizarFlagStock(s);
    if (aplicar)
        ActualizarRapeles(s);
    else
        DeshacerRapeles(s);
}

int TAlbaranVenta::ActualizarFlagStock(db::Statement &s) {
    return framework::Ejecutar(
        s,
        {"UPDATE SALIDAALMACEN SET STOCK = :STOCK, SINCRONIZADO = :SINCRONIZADO WHERE NUMEROSALIDA_ "
         "=:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        {{"STOCK", StockActualizado ? "S" : "N"},
         {"SINCRONIZADO", Sincronizado ? "S" : "N"},
         {"NUMEROSALIDA_", Numero},
         {"SERIE_", Serie->SERIE_},
         {"TIPO_", Tipo}});
}
