// The ticket's arithmetic and its stock: the header totals from the lines,
// the repricing of every line (with or without VAT and surcharge in the
// prices, optionally with offers), and taking the sold articles out of the
// register's warehouse and putting them back.
//
// Totals are rounded to cents half away from zero; BASE takes the rounding
// difference, so BASE + CUANTIAIVA + CUANTIARECARGO is always the total.
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"

namespace {

// The customer's discount on the header sums, then the rounding.
void DescuentoYRedondeo(TTicket &t) {
    DescuentoClienteVenta(t);
    RedondearTotalesVenta(t);
}

// The lines' BASE, CUANTIAIVA and RECARGO summed into the header, each line
// first recomputed when asked.
void SumarLineas(TTicket &t, bool recalcular) {
    t.BASE = t.CUANTIAIVA = t.CUANTIARECARGO = t.Total = 0;
    for (auto &p : *t.Lineas) {
        if (!p) continue;
        if (recalcular) p->CalcularImportes();
        t.BASE += p->BASE;
        t.CUANTIAIVA += p->CUANTIAIVA;
        t.CUANTIARECARGO += p->RECARGO;
    }
    DescuentoYRedondeo(t);
    t.APAGAR = t.Total - t.BONIFICACION;
}

}  // namespace

// ---- Totals --------------------------------------------------------------------

void TTicket::CalcularTotales(db::Query &) {
    if (OnAntesCalcular) OnAntesCalcular(nullptr);
    SumarLineas(*this, true);
    if (OnCambio) OnCambio(nullptr);
}

void TTicket::RecalcularTotales() {
    // From the lines' amounts as they stand: no line is recomputed.
    SumarLineas(*this, false);
    if (OnCambio) OnCambio(nullptr);
}

void TTicket::RecalcularLineas(bool preciosConIva, bool preciosConRecargo, bool aplicarOfertas, db::Query &q) {
    // A hotel-room charge does not survive a repricing.
    ImporteVarsimo = 0;
    HabitacionVarsimo.clear();

    if (aplicarOfertas && (GetNuevo() || GetModificado())) {
        LimpiarOfertas();
        AplicarOfertas(q);
    }

    const bool conRecargoCliente = Cliente.CONRECARGO || Turno.Caja->Serie.CONRECARGO;
    double base = 0, iva = 0, recargo = 0;
    for (auto &p : *Lineas) {
        TLineaVenta *l = p.get();
        if (!l) continue;
        const TIva &tipo = l->Articulo.GetIva();
        const double r = tipo.IVA;
        const double s = tipo.REC;
        // A line taxed as it was sold: its rates already say whether it was
        // exempt and whether the surcharge was charged.
        const bool exento = !l->GravadaComoSeVendio && Cliente.EXENTOIVA;
        const bool conRecargo = l->GravadaComoSeVendio || conRecargoCliente;
        l->PORRECARGO = 0;
        l->RECARGO = 0;

        const TDesglose *desglose = l->Articulo.Desgloses->GetSeleccionado();
        const double k = desglose ? desglose->CalcularFormulaStock() : 1.0;
        l->IMPDTO = l->PRECIO * l->DTO / 100;
        const double neto = (l->PRECIO - l->IMPDTO) * k * l->CANTIDAD;

        if (!preciosConIva && !exento) {
            // The price is net of VAT: the tax goes on top.
            l->IVA = r;
            l->CUANTIAIVA = neto * l->IVA / 100;
            l->BASE = neto;
        } else {
            // The price includes the tax (or there is none to add).
            double divisor = 0;
            if (!exento) divisor = r + (preciosConRecargo && conRecargo ? s : 0);
            divisor /= 100;
            l->BASE = neto / (1 + divisor);
            l->IVA = 0;
            l->CUANTIAIVA = 0;
            if (!exento) {
                l->IVA = r;
                l->CUANTIAIVA = neto - l->BASE;
            }
        }
        if (!exento && conRecargo) {
            l->PORRECARGO = s;
            if (!preciosConRecargo) {
                l->RECARGO = s * l->BASE / 100;
            } else {
                // The surcharge comes out of the base the price included.
                const double anterior = l->BASE;
                l->BASE = anterior / (1 + s / 100);
                l->RECARGO = anterior - l->BASE;
            }
        }
        l->IMPORTETOTAL = l->CANTIDAD * l->PRECIO - l->CANTIDAD * l->IMPDTO;

        base += l->BASE;
        iva += l->CUANTIAIVA;
        recargo += l->RECARGO;
    }
    // An exempt line carries no VAT, one without the surcharge none of it.
    CUANTIAIVA = iva;
    BASE = base;
    CUANTIARECARGO = recargo;
    DescuentoYRedondeo(*this);
    APAGAR = Total;
    BONIFICACION = 0;
}

// ---- Stock ---------------------------------------------------------------------

void TTicket::ActualizarStock(db::Statement &s) {
    MoverStockVentaEntero(*this, s, 1.0, [&] { AplicarRapeles(s); });
    if (OnCambio) OnCambio(nullptr);
}

void TTicket::DeshacerStock(db::Statement &s) {
    MoverStockVentaEntero(*this, s, -1.0, [&] { DeshacerRapeles(s); });
    if (OnCambio) OnCambio(nullptr);
}
