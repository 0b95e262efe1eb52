#pragma once
// Stock documents of either side by type, as the lines' tests need them.
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"

#include <memory>

// A goods-out or goods-in document of that type (another type: a plain one).
inline std::unique_ptr<TSalidaAlmacen> Salida(int tipo) {
    switch (tipo) {
    case 8: return std::make_unique<TPresupuesto>();
    case 9: return std::make_unique<TPedidoCliente>();
    case 10: return std::make_unique<TAlbaranVenta>();
    default: {
        auto d = std::make_unique<TSalidaAlmacen>();
        d->SetTipo(tipo);
        return d;
    }
    }
}

inline std::unique_ptr<TEntradaAlmacen> Entrada(int tipo) {
    switch (tipo) {
    case 8: return std::make_unique<TPropuestaCompra>();
    case 9: return std::make_unique<TPedidoCompra>();
    case 10: return std::make_unique<TAlbaranCompra>();
    default: {
        auto d = std::make_unique<TEntradaAlmacen>();
        d->SetTipo(tipo);
        return d;
    }
    }
}
