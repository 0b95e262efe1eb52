#include "invoices/FacturaEntradaAlmacen.h"

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen() {
    NombreClase = "TFacturaEntradaAlmacen";
    SetTipo(11);
}

TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() = default;

int TFacturaEntradaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, true); }

int TFacturaEntradaAlmacen::Eliminar(db::Statement &) { return 0; }
int TFacturaEntradaAlmacen::Actualizar(db::Statement &) { return 0; }
int TFacturaEntradaAlmacen::Insertar(db::Statement &) { return 0; }
int TFacturaEntradaAlmacen::Consultar(db::Query &) { return 0; }
void TFacturaEntradaAlmacen::Init() {}
void TFacturaEntradaAlmacen::Reservado13() {}
std::string TFacturaEntradaAlmacen::GetDescripcion() const { return {}; }
void TFacturaEntradaAlmacen::SetDatos(const db::Query &) {}
int TFacturaEntradaAlmacen::ConsultarLineas(db::Query &) { return 0; }
int TFacturaEntradaAlmacen::EliminarLineas(db::Statement &) { return 0; }
