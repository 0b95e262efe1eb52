#include "invoices/FacturaSalidaAlmacen.h"

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen() {
    NombreClase = "TFacturaSalidaAlmacen";
    SetTipo(11);
}

TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;
