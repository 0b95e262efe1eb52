#pragma once
// An X-for-Y offer (table OFERTA_XY): of X units of its scope Y are paid.
// So far the offer is built, reset and read from a data set row; a sale line
// holds one with its code, kind and promotion code.
#include "catalogue/Oferta.h"

class TOfertaXY : public TOferta {
public:
    TOfertaXY();
    ~TOfertaXY() override;

    void Init() override;
    // OFERTA_, CODIGO_PROMOCION and the offer's values, each when the row has it.
    void SetDatos(const db::Query &ds) override;

    int X = 0;                   // units taken
    int Y = 0;                   // units paid
    double DTO = 0;              // discount on the units not paid
    bool TIPO2X1DTOARTCHECKED = false;  // the discount goes to the chosen articles
};
