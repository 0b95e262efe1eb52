#include "invoices/FacturaTPV.h"

TFacturaTPV::TFacturaTPV() {
    NombreClase = "TFacturaTPV";
    SetTipo(12);
}

TFacturaTPV::~TFacturaTPV() = default;
