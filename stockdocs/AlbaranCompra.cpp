#include "stockdocs/AlbaranCompra.h"

TAlbaranCompra::TAlbaranCompra() {
    Nombre = "Albarán Compra";
    CodigoCorto = "ALBC";
    SetTipo(10);
    NombreClase = "TAlbaranCompra";
}

TAlbaranCompra::~TAlbaranCompra() = default;
