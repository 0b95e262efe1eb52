#pragma once
// A direct purchase invoice: a purchase delivery note and the invoice made
// from it, saved together. Its own number and series mirror the invoice's.
#include "framework/Documento.h"
#include "invoices/FacturaEntradaAlmacen.h"

#include <memory>

class TFacturaDirectaEntrada : public TDocumento {
public:
    TFacturaDirectaEntrada();
    ~TFacturaDirectaEntrada() override;

    std::unique_ptr<TFacturaEntradaAlmacen> Factura;  // the invoice it contains
};
