#pragma once
// The purchase delivery note (document type 10); purchase orders and purchase
// quotes derive from it.
#include "stockdocs/EntradaAlmacen.h"

class TAlbaranCompra : public TEntradaAlmacen {
public:
    TAlbaranCompra();
    ~TAlbaranCompra() override;
};
