#include "invoices/FacturaSalidaRectificativa.h"

TFacturaSalidaRectificativa::TFacturaSalidaRectificativa() {
    NombreClase = "TFacturaSalidaRectificativa";
    SetTipo(29);
}

TFacturaSalidaRectificativa::~TFacturaSalidaRectificativa() = default;
