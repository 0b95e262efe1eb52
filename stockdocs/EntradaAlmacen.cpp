#include "stockdocs/EntradaAlmacen.h"

#include "catalogue/Almacen.h"
#include "parties/Proveedor.h"

TEntradaAlmacen::TEntradaAlmacen()
    : Proveedor(std::make_unique<TProveedor>()), Almacen(std::make_unique<TAlmacen>()) {
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
    SetCobrado(false);
    SetFecha(db::DateTime::now());
    NombreClase = "TEntradaAlmacen";
}

TEntradaAlmacen::~TEntradaAlmacen() = default;

int TEntradaAlmacen::Eliminar(db::Statement &) { return 0; }
int TEntradaAlmacen::Actualizar(db::Statement &) { return 0; }
int TEntradaAlmacen::Insertar(db::Statement &) { return 0; }
int TEntradaAlmacen::Consultar(db::Query &) { return 0; }
void TEntradaAlmacen::Init() {}
void TEntradaAlmacen::Reservado13() {}
