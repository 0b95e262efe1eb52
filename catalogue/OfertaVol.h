#pragma once
// A volume offer (table OFERTA_VOL): a discount or a price once the units of its scope reach a range.
// So far the offer is built, reset and read from a data set row; a sale line
// holds one with its code, kind and promotion code.
#include "catalogue/Oferta.h"

class TOfertaVol : public TOferta {
public:
    TOfertaVol();
    ~TOfertaVol() override;

    void Init() override;
    // OFERTA_, CODIGO_PROMOCION and the offer's values, each when the row has it.
    void SetDatos(const db::Query &ds) override;

    double VOLVENTAMIN = 0;      // lowest units of the range
    double VOLVENTAMAX = 0;      // highest units of the range
    double DTO = 0;              // discount percentage
    double PRECIO = 0;           // fixed price
};
