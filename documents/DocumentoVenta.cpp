#include "documents/DocumentoVenta.h"

#include "tickets/LineaVenta.h"
#include "treasury/ConjuntoImportesFP.h"

TDocumentoVenta::TDocumentoVenta() {
    SetEsDocumentoVentaCompra(true);
    NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

int TDocumentoVenta::InitCompleto() { return 0; }

void TDocumentoVenta::InitImportesFP(double value) {
    if (ImportesFP) ImportesFP->SetTotal(value);
}

bool TDocumentoVenta::LineasPuntosVenta(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento) const {
    if (Lineas)
        for (const auto &l : *Lineas)
            if (l)
                lineas.push_back(
                    LineaPuntos(l->Articulo, netos ? l->IMPORTETOTAL : l->IMPORTETOTAL + l->CUANTIAIVA + l->RECARGO));
    momento = Turno.FECHA_APERTURA;
    return true;
}
