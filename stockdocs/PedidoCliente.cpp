#include "stockdocs/PedidoCliente.h"

#include "parties/PosibleCliente.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"

TPedidoCliente::TPedidoCliente() : PosibleCliente(std::make_unique<TPosibleCliente>()) {
    Nombre = "Pedido Cliente";
    CodigoCorto = "PEDV";
    SetTipo(9);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(true);
    SetEsPresupuesto(false);
    NombreClase = "TPedidoCliente";
}

TPedidoCliente::~TPedidoCliente() = default;

std::string TPedidoCliente::GetDescripcion() const {
    return Format("Pedido de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}
