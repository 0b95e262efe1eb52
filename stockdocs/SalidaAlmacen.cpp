#include "stockdocs/SalidaAlmacen.h"

#include "catalogue/Almacen.h"

TSalidaAlmacen::TSalidaAlmacen() : Almacen(std::make_unique<TAlmacen>()) {
    NombreClase = "TSalidaAlmacen";
}

TSalidaAlmacen::~TSalidaAlmacen() = default;

int TSalidaAlmacen::Eliminar(db::Statement &) { return 0; }
int TSalidaAlmacen::Actualizar(db::Statement &) { return 0; }
int TSalidaAlmacen::Insertar(db::Statement &) { return 0; }
int TSalidaAlmacen::Consultar(db::Query &) { return 0; }
void TSalidaAlmacen::Init() {}
void TSalidaAlmacen::Reservado13() {}
