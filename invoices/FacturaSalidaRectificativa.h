#pragma once
// The rectifying sales invoice (document type 29): a sales invoice that
// corrects another.
#include "invoices/FacturaSalidaAlmacen.h"

class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
public:
    TFacturaSalidaRectificativa();
    ~TFacturaSalidaRectificativa() override;
};
