#pragma once
// The sales invoice over delivery notes (document type 11, table FACTURA,
// keyed by SERIE_ and FACTURA_).
#include "documents/DocumentoVenta.h"

class TFacturaSalidaAlmacen : public TDocumentoVenta {
public:
    TFacturaSalidaAlmacen();
    ~TFacturaSalidaAlmacen() override;

    int ActualizarTicketBAI(db::Statement &s) override;
};
