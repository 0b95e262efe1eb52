#pragma once
// The invoice issued at a point of sale (document type 12, table FACTURA):
// a sales document of a shift, with sale lines like a ticket's.
#include "framework/DocumentoVenta.h"

class TFacturaTPV : public TDocumentoVenta {
public:
    TFacturaTPV();
    ~TFacturaTPV() override;
};
