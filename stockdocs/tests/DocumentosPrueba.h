#pragma once
// Stock documents of either side by type, as the lines' tests need them.
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"

#include "stockdocs/LineasDocumento.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// What filling an order with lines of other documents changes in memory, as
// a text: the order's number, flags and lines, and each source line's ordered
// and bought quantity, states and link (what the source line re-read of its
// stored row is left out: the refusal leaves the row as read).
inline std::string MemoriaDeTomar(const TDocumento &pedido, const stockdocs::ListaLineas &lineas,
                                  const std::vector<const TLineaAlmacen *> &origenes) {
    std::ostringstream m;
    m << pedido.GetNumero() << " nuevo " << pedido.GetNuevo() << " modificado " << pedido.GetModificado() << " líneas "
      << lineas.size();
    for (const TLineaAlmacen *l : origenes)
        m << "; origen pedida " << l->CANT_PEDIDA << " pedido " << l->PEDIDO << " comprado "
          << l->COMPRADO << " enlazada " << (l->LineaEnlazada != nullptr);
    return m.str();
}

inline std::string MemoriaDeTomar(const TDocumento &pedido, const stockdocs::ListaLineas &lineas,
                                  const stockdocs::ListaLineas &origenes) {
    std::vector<const TLineaAlmacen *> punteros;
    for (const auto &l : origenes)
        if (l) punteros.push_back(l.get());
    return MemoriaDeTomar(pedido, lineas, punteros);
}
