/*
 * Sets the document flag and class name on construction, and passes a total to ImportesFP only
 * when there is one.
 */
#include "framework/DocumentoVenta.h"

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
