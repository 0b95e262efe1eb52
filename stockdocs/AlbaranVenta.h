#pragma once
// The sales delivery note (document type 10); customer orders and sales
// quotes derive from it.
#include "stockdocs/SalidaAlmacen.h"

class TAlbaranVenta : public TSalidaAlmacen {
public:
    TAlbaranVenta();
    ~TAlbaranVenta() override;

    // Delivery notes count their lines with every tax, whatever netos says,
    // on the note's date.
    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;
};
