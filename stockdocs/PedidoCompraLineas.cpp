// Filling a purchase order: from a purchase quote as a whole, from one
// quote line, or by buying a sales line. Each new line is linked both ways
// to its source line; the source's ordered or bought quantity and the
// references are stored at once, the order itself is not saved.
#include "stockdocs/PedidoCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/PropuestaCompra.h"
#include "stockdocs/SalidaAlmacen.h"
#include "treasury/FormaPago.h"

#include <cmath>

TLineaAlmacen &TPedidoCompra::Anadir(std::unique_ptr<TLineaAlmacen> linea) {
    linea->DocumentoCompra = this;
    linea->DocumentoAlmacen = this;
    linea->DocumentoVenta = nullptr;
    linea->Documento = nullptr;
    linea->SetNumLinArt(static_cast<int>(Lineas.size()));
    Lineas.push_back(std::move(linea));
    return *Lineas.back();
}

void TPedidoCompra::GuardarEnlaces(db::Statement &s) {
    for (const auto &l : Lineas) {
        if (!l || !l->LineaEnlazada) continue;
        l->InsertarReferencias(s, l.get(), l->LineaEnlazada);
        l->InsertarReferencias(s, l->LineaEnlazada, l.get());
        l->LineaEnlazada = nullptr;
    }
}

void TPedidoCompra::CabeceraDe(const TEntradaAlmacen &origen, db::Query &q, bool completa) {
    SetNuevo(true);
    SetModificado(true);
    Serie->SetSerie(origen.Serie->SERIE_);
    Serie->Consultar(q);
    Fecha = db::DateTime::now();
    Vendedor->Assign(*origen.Vendedor);
    Proveedor->Assign(*origen.Proveedor);
    SetNomProveedor(origen.Proveedor->NOMBRE);
    if (const auto *propuesta = dynamic_cast<const TPropuestaCompra *>(&origen))
        PosibleProveedor->Assign(*propuesta->PosibleProveedor);
    Almacen->Assign(*origen.Almacen);
    PORDTO = origen.PORDTO;
    if (completa) {
        PORTES = origen.PORTES;
        NUMBULTOS = origen.NUMBULTOS;
        FormaPago->Assign(*origen.FormaPago);
        SetPorRecFinanciero(origen.GetPorRecFinanciero());
        IvaPortes->Assign(*origen.IvaPortes);
    }
    GetPrimerNumeroLibre(q);
}

int TPedidoCompra::GenerarDocumento(TEntradaAlmacen *propuesta, db::Query &q) {
    if (!propuesta) return 0;
    int resultado = 0;
    if (propuesta->GetEstadoPedido() != 1) {
        q.transaction().ensureStarted();
        db::Statement s(q.transaction());
        bool tomar = true;
        if (Lineas.empty())
            CabeceraDe(*propuesta, q, true);
        else
            tomar = Serie->SERIE_ == propuesta->Serie->SERIE_ &&
                    Proveedor->PROVEEDOR_ == propuesta->Proveedor->PROVEEDOR_;
        if (tomar) {
            for (const auto &origen : propuesta->Lineas) {
                if (!origen || origen->PEDIDO == 1) continue;
                origen->CargarImagen(q);
                auto copia = std::make_unique<TLineaAlmacen>();
                copia->Assign(*origen);
                // What other orders took of it since the quote was read.
                origen->ConsultarConPropiedades(q, false);
                const double pendiente = origen->CANTIDAD - origen->CANT_PEDIDA;
                TLineaAlmacen &nueva = Anadir(std::move(copia));
                nueva.LineaEnlazada = origen.get();
                origen->LineaEnlazada = &nueva;
                // The member follows what is now stored, so that saving the
                // quote keeps it.
                origen->CANT_PEDIDA += pendiente;
                if (origen->CANT_PEDIDA >= origen->CANTIDAD) origen->PEDIDO = 1;
                nueva.CANT_PEDIDA = pendiente;
                nueva.CANTIDAD = pendiente;
                origen->SumarCantPedida(s, pendiente);
            }
            GuardarEnlaces(s);
            resultado = 1;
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
    if (Lineas.empty())
        CabeceraDe(*origen, q, false);
    else if (Serie->SERIE_ != origen->Serie->SERIE_ || Proveedor->PROVEEDOR_ != origen->Proveedor->PROVEEDOR_)
        return 0;
    auto copia = std::make_unique<TLineaAlmacen>();
    copia->Assign(*linea);
    TLineaAlmacen &nueva = Anadir(std::move(copia));
    nueva.LineaEnlazada = linea;
    linea->LineaEnlazada = &nueva;
    nueva.CANTIDAD = cantidad;
    nueva.CANT_PEDIDA = cantidad;
    linea->CANT_PEDIDA += cantidad;
    CalcularDescuentosLinea(nueva);
    linea->SumarCantPedida(s, cantidad);
    GuardarEnlaces(s);
    return 1;
}

int TPedidoCompra::AddLineaPedido(TLineaAlmacen *linea, db::Query &q, db::Statement &s, double cantidad) {
    if (!linea) return 0;
    const TSalidaAlmacen *venta = linea->DocumentoVenta;
    if (!venta) return 0;
    TProveedor &proveedor = linea->Articulo.GetProveedor();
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
    auto copia = std::make_unique<TLineaAlmacen>();
    copia->Assign(*linea);
    copia->SERVIDO = 0;
    copia->PEDIDO = 0;
    copia->DTO = copia->IMPDTO = 0;
    copia->DTO2 = copia->IMPDTO2 = 0;
    copia->DTO3 = copia->IMPDTO3 = 0;
    copia->DTO4 = copia->IMPDTO4 = 0;
    copia->PRECIO = linea->Articulo.PRECIOCOSTE;
    copia->CANTIDAD = cantidad;
    linea->COMPRADO = 1;
    linea->ActualizarCantComprada(s, cantidad);
    TLineaAlmacen &nueva = Anadir(std::move(copia));
    nueva.LineaEnlazada = linea;
    linea->LineaEnlazada = &nueva;
    nueva.InsertarReferencias(s, &nueva, linea);
    nueva.InsertarReferencias(s, linea, &nueva);
    return 1;
}
