#include "invoices/FacturaDirectaEntrada.h"

TFacturaDirectaEntrada::TFacturaDirectaEntrada() { NombreClase = "TFacturaDirectaEntrada"; }

TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;

void TFacturaDirectaEntrada::ClearFirma() {
    TDocumento::ClearFirma();
    if (Factura) Factura->ClearFirma();
}

int TFacturaDirectaEntrada::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, true); }
