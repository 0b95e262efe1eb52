#pragma once
// The sales quote (document type 8).
#include "stockdocs/AlbaranVenta.h"

#include <memory>

class TPosibleCliente;

class TPresupuesto : public TAlbaranVenta {
public:
    TPresupuesto();
    ~TPresupuesto() override;

    std::string GetDescripcion() const override;

    std::unique_ptr<TPosibleCliente> PosibleCliente;  // the prospective party, until converted
};
