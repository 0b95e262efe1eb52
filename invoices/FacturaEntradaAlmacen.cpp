#include "invoices/FacturaEntradaAlmacen.h"

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen() {
    NombreClase = "TFacturaEntradaAlmacen";
    SetTipo(11);
}

TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() = default;

int TFacturaEntradaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, true); }
