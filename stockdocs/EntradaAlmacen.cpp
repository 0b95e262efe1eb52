#include "stockdocs/EntradaAlmacen.h"

#include "catalogue/Almacen.h"
#include "parties/Proveedor.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"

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

std::string TEntradaAlmacen::GetDescripcion() const {
    return Format("Albarán de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}
