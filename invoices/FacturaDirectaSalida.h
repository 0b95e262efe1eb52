#pragma once
// A direct sales invoice: a sales delivery note and the invoice made from it,
// saved together. Its own number and series mirror the invoice's.
#include "framework/Documento.h"
#include "invoices/FacturaSalidaAlmacen.h"

#include <memory>

class TFacturaDirectaSalida : public TDocumento {
public:
    TFacturaDirectaSalida();
    ~TFacturaDirectaSalida() override;

    std::unique_ptr<TFacturaSalidaAlmacen> Factura;  // the invoice it contains
};
