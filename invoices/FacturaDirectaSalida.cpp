#include "invoices/FacturaDirectaSalida.h"

TFacturaDirectaSalida::TFacturaDirectaSalida() { NombreClase = "TFacturaDirectaSalida"; }

TFacturaDirectaSalida::~TFacturaDirectaSalida() = default;

void TFacturaDirectaSalida::ClearFirma() {
    TDocumento::ClearFirma();
    if (Factura) Factura->ClearFirma();
}

int TFacturaDirectaSalida::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }
