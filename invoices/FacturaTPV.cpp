#include "invoices/FacturaTPV.h"

TFacturaTPV::TFacturaTPV() {
    NombreClase = "TFacturaTPV";
    SetTipo(12);
}

TFacturaTPV::~TFacturaTPV() = default;

int TFacturaTPV::Eliminar(db::Statement &) { return 0; }
int TFacturaTPV::Actualizar(db::Statement &) { return 0; }
int TFacturaTPV::Insertar(db::Statement &) { return 0; }
int TFacturaTPV::Consultar(db::Query &) { return 0; }
void TFacturaTPV::Init() {}
void TFacturaTPV::SetDatos(const db::Query &) {}
bool TFacturaTPV::Existe(db::Query &) { return false; }
int TFacturaTPV::ConsultarLineas(db::Query &) { return 0; }
int TFacturaTPV::EliminarLineas(db::Statement &) { return 0; }

bool TFacturaTPV::LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                         bool &divisionSimple) const {
    divisionSimple = false;
    return LineasPuntosVenta(netos, lineas, momento);
}
