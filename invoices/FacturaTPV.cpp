#include "invoices/FacturaTPV.h"

TFacturaTPV::TFacturaTPV() {
    NombreClase = "TFacturaTPV";
    SetTipo(12);
}

TFacturaTPV::~TFacturaTPV() = default;

bool TFacturaTPV::LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                         bool &divisionSimple) const {
    divisionSimple = false;
    return LineasPuntosVenta(netos, lineas, momento);
}
