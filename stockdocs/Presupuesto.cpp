#include "stockdocs/Presupuesto.h"

#include "parties/PosibleCliente.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"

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

std::string TPresupuesto::GetDescripcion() const {
    return Format("Presupuesto de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}
