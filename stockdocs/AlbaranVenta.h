#pragma once
// The sales delivery note (document type 10); customer orders and sales
// quotes derive from it.
#include "stockdocs/SalidaAlmacen.h"

class TAlbaranVenta : public TSalidaAlmacen {
public:
    TAlbaranVenta();
    ~TAlbaranVenta() override;
};
