#pragma once
// The customer order (document type 9).
#include "stockdocs/AlbaranVenta.h"

#include <memory>

class TPosibleCliente;

class TPedidoCliente : public TAlbaranVenta {
public:
    TPedidoCliente();
    ~TPedidoCliente() override;

    std::string GetDescripcion() const override;

    std::unique_ptr<TPosibleCliente> PosibleCliente;  // the prospective party, until converted
};
