#include "invoices/FacturaSalidaAlmacen.h"

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen() {
    NombreClase = "TFacturaSalidaAlmacen";
    SetTipo(11);
}

TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;

int TFacturaSalidaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }
