#pragma once
// A discount offer (table OFERTA_DTO): a discount or a fixed price on the articles of its scope.
// So far the offer is built, reset and read from a data set row; a sale line
// holds one with its code, kind and promotion code.
#include "catalogue/Oferta.h"

class TOfertaDto : public TOferta {
public:
    TOfertaDto();
    ~TOfertaDto() override;

    void Init() override;
    // OFERTA_, CODIGO_PROMOCION and the offer's values, each when the row has it.
    void SetDatos(const db::Query &ds) override;

    double DTO = 0;              // discount percentage
    double PRECIO = 0;           // fixed price
};
