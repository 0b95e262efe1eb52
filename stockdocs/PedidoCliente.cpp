#include "stockdocs/PedidoCliente.h"

#include "parties/PosibleCliente.h"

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
