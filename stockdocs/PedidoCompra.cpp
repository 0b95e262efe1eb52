#include "stockdocs/PedidoCompra.h"

#include "parties/PosibleProveedor.h"

TPedidoCompra::TPedidoCompra() : PosibleProveedor(std::make_unique<TPosibleProveedor>()) {
    Nombre = "Pedido Compra";
    CodigoCorto = "PEDC";
    SetTipo(9);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(true);
    NombreClase = "TPedidoCompra";
}

TPedidoCompra::~TPedidoCompra() = default;
