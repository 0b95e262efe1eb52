#include "stockdocs/Presupuesto.h"

#include "parties/PosibleCliente.h"

TPresupuesto::TPresupuesto() : PosibleCliente(std::make_unique<TPosibleCliente>()) {
    Nombre = "Presupuesto Venta";
    CodigoCorto = "PRESV";
    SetTipo(8);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(false);
    SetEsPresupuesto(true);
    NombreClase = "TPresupuesto";
}

TPresupuesto::~TPresupuesto() = default;
