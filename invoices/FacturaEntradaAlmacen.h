#pragma once
// The purchase invoice (document type 11, table FACTURACOMPRA, keyed by
// SERIEFAC_ and FACTURA_).
#include "documents/DocumentoCompra.h"

class TFacturaEntradaAlmacen : public TDocumentoCompra {
public:
    TFacturaEntradaAlmacen();
    ~TFacturaEntradaAlmacen() override;

    int ActualizarTicketBAI(db::Statement &s) override;
};
