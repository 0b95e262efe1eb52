#include "invoices/FacturaEntradaAlmacen.h"

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen() {
    NombreClase = "TFacturaEntradaAlmacen";
    SetTipo(11);
}

TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() = default;
