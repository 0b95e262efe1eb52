#pragma once
// The purchase invoice (document type 11, table FACTURACOMPRA, keyed by
// SERIEFAC_ and FACTURA_).
#include "framework/DocumentoCompra.h"

class TFacturaEntradaAlmacen : public TDocumentoCompra {
public:
    TFacturaEntradaAlmacen();
    ~TFacturaEntradaAlmacen() override;
};
