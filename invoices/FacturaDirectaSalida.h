#pragma once
// A direct sales invoice: a sales delivery note and the invoice made from it,
// saved together. Its own number and series mirror the invoice's.
#include "documents/Documento.h"
#include "invoices/FacturaSalidaAlmacen.h"

#include <memory>

class TFacturaDirectaSalida : public TDocumento {
public:
    TFacturaDirectaSalida();
    ~TFacturaDirectaSalida() override;

    void ClearFirma() override;  // the contained invoice's too
    int ActualizarTicketBAI(db::Statement &s) override;

    std::unique_ptr<TFacturaSalidaAlmacen> Factura;  // the invoice it contains
};
