// Filling a purchase order: from a purchase quote as a whole, from one
// quote line, or by buying a sales line. Each new line is linked both ways
// to its source line; the source's ordered or bought quantity and the
// references are stored at once, the order itself is not saved.
#include "stockdocs/PedidoCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Iva.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/LineasDocumento.h"
#include "stockdocs/PropuestaCompra.h"
#include "stockdocs/SalidaAlmacen.h"
#include "treasury/FormaPago.h"

#include <cmath>
#include <vector>

void TPedidoCompra::CabeceraDe(const TEntradaAlmacen &origen, db::Query &q, bool completa) {
    TomarCabecera(origen, q, completa);
    if (const auto *propuesta = dynamic_cast<const TPropuestaCompra *>(&origen))
        PosibleProveedor->Assign(*propuesta->PosibleProveedor);
}

int TPedidoCompra::GenerarDocumento(TEntradaAlmacen *propuesta, db::Query &q) {
    if (!propuesta) return 0;
    int resultado = 0;
    if (propuesta->GetEstadoPedido() != 1) {
        q.transaction().ensureStarted();
        db::Statement s(q.transaction());
        // Refused, the order and the quote lines stand as before: taken again,
        // the quote's quantities are booked once.
        std::vector<TLineaAlmacen *> origenes;
        for (const auto &l : propuesta->Lineas)
            if (l) origenes.push_back(l.get());
        const framework::TRecuerdo memoria = stockdocs::MemoriaDeServir(*this, Lineas, origenes, nullptr);
        // A refusal names the order as the user has it, before it is numbered.
        const std::string registro = NombreDocumento();
        bool tomar = true;
        if (Lineas.empty())
            CabeceraDe(*propuesta, q, true);
        else
            tomar = Serie->SERIE_ == propuesta->Serie->SERIE_ &&
                    Proveedor->PROVEEDOR_ == propuesta->Proveedor->PROVEEDOR_;
        if (tomar) {
            // The quote's ordered quantities and the links are stored together
            // or not at all, once the quote's lines as stored say they are
            // still to order.
            resultado = framework::GuardarEntero(s, registro, memoria, [&] {
                std::vector<TLineaAlmacen *> porPedir;
                for (const auto &l : propuesta->Lineas)
                    if (l && l->PEDIDO != 1) porPedir.push_back(l.get());
                stockdocs::ExigirSinPedir(s.transaction(), propuesta->Lineas, porPedir, registro);
                for (TLineaAlmacen *origen : porPedir) {
                    origen->CargarImagen(q);
                    TLineaAlmacen &nueva = stockdocs::AnadirLineaEnlazada(Lineas, *origen, *this);
                    // What other orders took of it since the quote was read.
                    origen->ConsultarConPropiedades(q, false);
                    const double pendiente = origen->CANTIDAD - origen->CANT_PEDIDA;
                    // The member follows what is now stored, so that saving the
                    // quote keeps it.
                    origen->CANT_PEDIDA += pendiente;
                    if (origen->CANT_PEDIDA >= origen->CANTIDAD) origen->PEDIDO = 1;
                    nueva.CANT_PEDIDA = pendiente;
                    nueva.CANTIDAD = pendiente;
                    origen->SumarCantPedida(s, pendiente);
                }
                stockdocs::GuardarEnlaces(s, Lineas);
                return 1;
            });
        }
    }
    FECHAPREVRECEPCION = db::DateTime();
    if (const auto *p = dynamic_cast<const TPropuestaCompra *>(propuesta))
        if (p->FECHARECEPCION.days() >= db::DateTime::now().days())
            FECHAPREVRECEPCION = db::DateTime(std::trunc(p->FECHARECEPCION.days()));
    return resultado;
}

int TPedidoCompra::AgregarLineaPropuesta(TLineaAlmacen *linea, db::Query &q, double cantidad) {
    if (!linea || linea->PEDIDO == 1) return 0;
    const TEntradaAlmacen *origen = linea->DocumentoCompra;
    if (!origen) return 0;
    db::Statement s(q.transaction());
    if (!Lineas.empty() &&
        (Serie->SERIE_ != origen->Serie->SERIE_ || Proveedor->PROVEEDOR_ != origen->Proveedor->PROVEEDOR_))
        return 0;
    const framework::TRecuerdo memoria = stockdocs::MemoriaDeServir(*this, Lineas, {linea}, nullptr);
    const std::string registro = NombreDocumento();
    return framework::GuardarEntero(s, registro, memoria, [&] {
        // The quote line as stored, before the order takes anything of it.
        const double pedida =
            stockdocs::ExigirSinPedir(s.transaction(), origen->Lineas, {linea}, registro)[0].cantPedida;
        if (Lineas.empty()) CabeceraDe(*origen, q, false);
        TLineaAlmacen &nueva = stockdocs::AnadirLineaEnlazada(Lineas, *linea, *this);
        nueva.CANTIDAD = cantidad;
        nueva.CANT_PEDIDA = cantidad;
        // What is stored once this order is booked, other terminals' orders
        // included, so that saving the quote afterwards keeps them.
        linea->CANT_PEDIDA = pedida + cantidad;
        CalcularDescuentosLinea(nueva);
        linea->SumarCantPedida(s, cantidad);
        stockdocs::GuardarEnlaces(s, Lineas);
        return 1;
    });
}

int TPedidoCompra::AddLineaPedido(TLineaAlmacen *linea, db::Query &q, db::Statement &s, double cantidad) {
    if (!linea) return 0;
    const TSalidaAlmacen *venta = linea->DocumentoVenta;
    if (!venta) return 0;
    TProveedor &proveedor = linea->Articulo.GetProveedor();
    // Refused, the order and the sales line stand as before: bought again,
    // the line is bought once.
    const framework::TRecuerdo memoria = stockdocs::MemoriaDeServir(*this, Lineas, {linea}, nullptr);
    const std::string registro = NombreDocumento();
    if (Lineas.empty()) {
        SetNuevo(true);
        SetModificado(true);
        Serie->SetSerie(venta->Serie->SERIE_);
        Serie->Consultar(q);
        Fecha = db::DateTime::now();
        Vendedor->Assign(*venta->Vendedor);
        proveedor.Consultar(q);
        Proveedor->Assign(proveedor);
        FormaPago->Assign(*proveedor.FormaPago);
        SetNomProveedor(proveedor.NOMBRE);
        Almacen->Assign(*venta->Almacen);
        IvaPortes->Assign(*venta->IvaPortes);
        GetPrimerNumeroLibre(q);
    } else if (Serie->SERIE_ != venta->Serie->SERIE_ || Proveedor->PROVEEDOR_ != proveedor.PROVEEDOR_) {
        return 0;
    }
    TLineaAlmacen &nueva = stockdocs::AnadirLineaEnlazada(Lineas, *linea, *this);
    nueva.SERVIDO = 0;
    nueva.PEDIDO = 0;
    nueva.DTO = nueva.IMPDTO = 0;
    nueva.DTO2 = nueva.IMPDTO2 = 0;
    nueva.DTO3 = nueva.IMPDTO3 = 0;
    nueva.DTO4 = nueva.IMPDTO4 = 0;
    nueva.PRECIO = linea->Articulo.PRECIOCOSTE;
    nueva.CANTIDAD = cantidad;
    const bool compradaAlLeer = linea->COMPRADO == 1;
    linea->COMPRADO = 1;
    // The sales line's bought quantity and the links go together or not at all,
    // once the line as stored says that no other terminal bought it since it
    // was read.
    return framework::GuardarEntero(s, registro, memoria, [&] {
        const stockdocs::LineaOrigen almacenada = stockdocs::ExigirLineaOrigen(s.transaction(), *linea, registro);
        framework::ExigirOrigen(compradaAlLeer || almacenada.comprado != 1, registro,
                                "otro terminal ya ha comprado " + stockdocs::NombreLineaOrigen(*linea) + ".");
        linea->ActualizarCantComprada(s, cantidad);
        nueva.InsertarReferencias(s, &nueva, linea);
        nueva.InsertarReferencias(s, linea, &nueva);
        return 1;
    });
}
