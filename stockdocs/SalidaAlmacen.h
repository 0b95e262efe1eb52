#pragma once
// Base of the goods-out documents (table SALIDAALMACEN, keyed by TIPO_,
// SERIE_ and NUMEROSALIDA_): sales quotes (8), customer orders (9) and sales
// delivery notes (10). Its lines are stock lines.
#include "documents/Documento.h"
#include "stockdocs/LineaAlmacen.h"

#include <memory>
#include <vector>

class TSalidaAlmacen : public TDocumento {
public:
    TSalidaAlmacen();
    ~TSalidaAlmacen() override;

    std::vector<std::unique_ptr<TLineaAlmacen>> Lineas;  // in order; an entry may be empty
};
