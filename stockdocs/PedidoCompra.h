#pragma once
// The purchase order (document type 9).
#include "stockdocs/AlbaranCompra.h"

#include <memory>

class TPosibleProveedor;

class TPedidoCompra : public TAlbaranCompra {
public:
    TPedidoCompra();
    ~TPedidoCompra() override;

    std::string GetDescripcion() const override;

    std::unique_ptr<TPosibleProveedor> PosibleProveedor;  // the prospective party, until converted
};
