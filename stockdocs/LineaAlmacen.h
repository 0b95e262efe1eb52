#pragma once
// A line of a stock document (table LINEASALIDA or LINEAENTRADA): a sale line
// with the taxes of the line's fees.
#include "tickets/LineaVenta.h"

class TLineaAlmacen : public TLineaVenta {
public:
    double IMPIVA_TASAS = 0.0;      // VAT amount of the line's fees
    double IMPRECARGO_TASAS = 0.0;  // surcharge amount of the line's fees
};
