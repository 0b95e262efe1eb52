#include "stockdocs/PedidoCompra.h"

#include "parties/PosibleProveedor.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"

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

std::string TPedidoCompra::GetDescripcion() const {
    return Format("Pedido de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}
