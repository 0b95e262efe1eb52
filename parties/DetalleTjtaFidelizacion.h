#pragma once
// One points rule of a loyalty card type (table FIDE_DETALLE_TIPO_TARJETA):
// FIDE_TT_PTOS_ACUM points for every full FIDE_TT_IMP_ACUM of a covered line.
#include "framework/TObjetoGestion.h"

class TDetalleTjtaFidelizacion : public TObjetoGestion {
public:
    ~TDetalleTjtaFidelizacion() override;

    void Init() override {}
    // Points and amount of the rule row; a failed read keeps what was read before.
    void SetDatos(const db::Query &ds) override;

    int FIDE_TT_PTOS_ACUM = 0;
    double FIDE_TT_IMP_ACUM = 0.0;
};
