// Filling an order from a sales quote, whole or one line at a time, and the
// amount the order still has to serve.
#include "stockdocs/PedidoCliente.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "parties/Subcuenta.h"
#include "parties/Vendedor.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/LineasDocumento.h"
#include "stockdocs/Presupuesto.h"
#include "treasury/FormaPago.h"

#include <cmath>
#include <vector>

void TPedidoCliente::CabeceraDe(const TSalidaAlmacen &origen, db::Query &q) {
    TomarCabecera(origen, q);
    if (const auto *presupuesto = dynamic_cast<const TPresupuesto *>(&origen))
        PosibleCliente->Assign(*presupuesto->PosibleCliente);
}

bool TPedidoCliente::AdmiteLineasDe(const TSalidaAlmacen &origen) const {
    return SinLineas() || (Serie->SERIE_ == origen.Serie->SERIE_ && Cliente.CLIENTE_ == origen.Cliente.CLIENTE_);
}

int TPedidoCliente::GenerarDocumento(TSalidaAlmacen *presupuesto, db::Query &q) {
    if (!presupuesto) return 0;
    int resultado = 0;
    if (presupuesto->GetEstadoPedido() != 1 && AdmiteLineasDe(*presupuesto)) {
        db::Transaction &tr = q.transaction();
        if (!tr.inTransaction()) tr.start();
        db::Statement trabajo(tr);
        // Refused, the order and the quote lines stand as before: taken again,
        // the quote's quantities are booked once.
        std::vector<TLineaAlmacen *> origenes;
        for (auto &l : presupuesto->Lineas)
            if (l) origenes.push_back(l.get());
        const framework::TRecuerdo memoria = stockdocs::MemoriaDeServir(*this, Lineas, origenes, nullptr);
        // A refusal names the order as the user has it, before it is numbered.
        const std::string registro = NombreDocumento();
        if (SinLineas()) {
            CabeceraDe(*presupuesto, q);
            SetPortes(presupuesto->PORTES);
            SetNumBultos(presupuesto->NUMBULTOS);
            FormaPago->Assign(*presupuesto->FormaPago);
            PorRecFinanciero = presupuesto->PorRecFinanciero;
            if (const auto *p = dynamic_cast<const TPresupuesto *>(presupuesto)) Subcuenta->Assign(*p->Subcuenta);
        }
        // The quote's ordered quantities and the links are stored together or
        // not at all, once the quote's lines as stored say they are still to
        // order.
        resultado = framework::GuardarEntero(trabajo, registro, memoria, [&] {
            std::vector<TLineaAlmacen *> porPedir;
            for (auto &l : presupuesto->Lineas)
                if (l && l->PEDIDO != 1) porPedir.push_back(l.get());
            stockdocs::ExigirSinPedir(tr, presupuesto->Lineas, porPedir, registro);
            for (TLineaAlmacen *l : porPedir) {
                TLineaAlmacen &linea = *l;
                linea.CargarImagen(q);
                TLineaAlmacen &nueva = AnadirLineaEnlazada(linea);
                linea.ConsultarConPropiedades(q, false);
                const double pedida = linea.CANT_PEDIDA;  // as stored
                const double pendiente = linea.CANTIDAD - pedida;
                // The quote line holds what is stored once this order is booked,
                // so saving the quote afterwards keeps its ordered quantity and
                // state instead of opening the quantity to a second order.
                linea.SetCantPedida(pedida + pendiente);
                if (linea.CANT_PEDIDA >= linea.CANTIDAD) linea.SetPedido(1);
                nueva.SetCantPedida(pendiente);
                nueva.CANTIDAD = pendiente;
                linea.SumarCantPedida(trabajo, pendiente);
            }
            GuardarEnlaces(trabajo);
            return 1;
        });
    }
    const auto *p = dynamic_cast<const TPresupuesto *>(presupuesto);
    const db::DateTime entrega = p ? p->FECHAENTREGA : db::DateTime();
    SetFechaPrevEntrega(entrega.days() >= db::DateTime::now().days() ? db::DateTime(std::trunc(entrega.days()))
                                                                     : db::DateTime());
    return resultado;
}

int TPedidoCliente::ServirLinea(TLineaAlmacen *linea, db::Query &q, double cantidad) {
    if (!linea || linea->PEDIDO == 1 || !linea->DocumentoVenta) return 0;
    db::Transaction &tr = q.transaction();
    if (!tr.inTransaction()) tr.start();
    db::Statement trabajo(tr);
    const TSalidaAlmacen &origen = *linea->DocumentoVenta;
    if (!AdmiteLineasDe(origen)) return 0;
    const framework::TRecuerdo memoria = stockdocs::MemoriaDeServir(*this, Lineas, {linea}, nullptr);
    const std::string registro = NombreDocumento();
    return framework::GuardarEntero(trabajo, registro, memoria, [&] {
        // The quote line as stored, before the order takes anything of it.
        const double pedida = stockdocs::ExigirSinPedir(tr, origen.Lineas, {linea}, registro)[0].cantPedida;
        if (SinLineas()) CabeceraDe(origen, q);
        TLineaAlmacen &nueva = AnadirLineaEnlazada(*linea);
        nueva.CANTIDAD = cantidad;
        nueva.SetCantPedida(cantidad);
        // What is stored once this order is booked, other terminals' orders
        // included, so that saving the quote afterwards keeps them.
        linea->SetCantPedida(pedida + cantidad);
        CalcularDescuentosLinea(nueva);
        linea->SumarCantPedida(trabajo, cantidad);
        GuardarEnlaces(trabajo);
        return 1;
    });
}

double TPedidoCliente::GetImportePendiente(db::Query &q) { return stockdocs::ImportePendiente(q, *this, 'S'); }
