#include "stockdocs/PropuestaCompra.h"

#include "parties/PosibleProveedor.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"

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

std::string TPropuestaCompra::GetDescripcion() const {
    return Format("Presupuesto de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}
