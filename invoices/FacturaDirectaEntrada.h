#pragma once
// A direct purchase invoice: a purchase delivery note and the invoice made
// from it, saved together. Its own number and series mirror the invoice's.
#include "documents/Documento.h"
#include "invoices/FacturaEntradaAlmacen.h"

#include <memory>

class TFacturaDirectaEntrada : public TDocumento {
public:
    TFacturaDirectaEntrada();
    ~TFacturaDirectaEntrada() override;

    void ClearFirma() override;  // the contained invoice's too
    int ActualizarTicketBAI(db::Statement &s) override;

    std::unique_ptr<TFacturaEntradaAlmacen> Factura;  // the invoice it contains
};
