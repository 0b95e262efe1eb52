#include "stockdocs/SalidaAlmacen.h"

TSalidaAlmacen::TSalidaAlmacen() { NombreClase = "TSalidaAlmacen"; }

TSalidaAlmacen::~TSalidaAlmacen() = default;
