#include "stockdocs/AlbaranVenta.h"

TAlbaranVenta::TAlbaranVenta() {
    NombreClase = "TAlbaranVenta";
    SetTipo(10);
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
}

TAlbaranVenta::~TAlbaranVenta() = default;
