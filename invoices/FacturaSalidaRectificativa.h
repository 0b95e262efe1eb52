#pragma once
// The rectifying sales invoice (document type 29): a sales invoice that
// corrects another.
#include "invoices/FacturaSalidaAlmacen.h"

#include <memory>

class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
public:
    TFacturaSalidaRectificativa();
    ~TFacturaSalidaRectificativa() override;

    // The invoice this one rectifies, owned; none when not known.
    std::unique_ptr<TFacturaSalidaAlmacen> Rectificada;
};
