#include "stockdocs/AlbaranVenta.h"

TAlbaranVenta::TAlbaranVenta() {
    Nombre = "Albarán Venta";
    CodigoCorto = "ALBV";
    NombreClase = "TAlbaranVenta";
    SetTipo(10);
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
}

TAlbaranVenta::~TAlbaranVenta() = default;

bool TAlbaranVenta::LineasPuntos(bool, std::vector<TLineaPuntos> &lineas, db::DateTime &momento, bool &) const {
    for (const auto &l : Lineas)
        if (l)
            lineas.push_back(LineaPuntos(l->Articulo, l->IMPORTETOTAL + l->CUANTIAIVA + l->IMPIVA_TASAS + l->RECARGO +
                                                          l->IMPRECARGO_TASAS));
    momento = GetFecha();
    return true;
}
