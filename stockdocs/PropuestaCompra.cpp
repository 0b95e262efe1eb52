#include "stockdocs/PropuestaCompra.h"

#include "parties/PosibleProveedor.h"

TPropuestaCompra::TPropuestaCompra() : PosibleProveedor(std::make_unique<TPosibleProveedor>()) {
    Nombre = "Presupuesto Compra";
    CodigoCorto = "PRESC";
    SetTipo(8);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(false);
    SetEsPresupuesto(true);
    NombreClase = "TPropuestaCompra";
}

TPropuestaCompra::~TPropuestaCompra() = default;
