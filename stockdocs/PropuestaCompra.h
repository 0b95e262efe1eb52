#pragma once
// The purchase quote (document type 8).
#include "stockdocs/AlbaranCompra.h"

#include <memory>

class TPosibleProveedor;

class TPropuestaCompra : public TAlbaranCompra {
public:
    TPropuestaCompra();
    ~TPropuestaCompra() override;

    std::string GetDescripcion() const override;

    std::unique_ptr<TPosibleProveedor> PosibleProveedor;  // the prospective party, until converted
};
