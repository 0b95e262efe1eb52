#include "invoices/FacturaSalidaAlmacen.h"

#include "invoices/FacturaSalidaRectificativa.h"

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen() {
    NombreClase = "TFacturaSalidaAlmacen";
    SetTipo(11);
}

TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;

int TFacturaSalidaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }

int TFacturaSalidaAlmacen::Eliminar(db::Statement &) { return 0; }
int TFacturaSalidaAlmacen::Actualizar(db::Statement &) { return 0; }
int TFacturaSalidaAlmacen::Insertar(db::Statement &) { return 0; }
int TFacturaSalidaAlmacen::Consultar(db::Query &) { return 0; }
void TFacturaSalidaAlmacen::Init() {}
void TFacturaSalidaAlmacen::Reservado13() {}
std::string TFacturaSalidaAlmacen::GetDescripcion() const { return {}; }
void TFacturaSalidaAlmacen::SetDatos(const db::Query &) {}
bool TFacturaSalidaAlmacen::Existe(db::Query &) { return false; }
int TFacturaSalidaAlmacen::ConsultarLineas(db::Query &) { return 0; }
int TFacturaSalidaAlmacen::EliminarLineas(db::Statement &) { return 0; }
