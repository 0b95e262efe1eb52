// The ticket's arithmetic and its stock: the header totals from the lines,
// the repricing of every line (with or without VAT and surcharge in the
// prices, optionally with offers), and taking the sold articles out of the
// register's warehouse and putting them back.
//
// Totals are rounded to cents half away from zero; BASE takes the rounding
// difference, so BASE + CUANTIAIVA + CUANTIARECARGO is always the total.
#include "catalogue/Almacen.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

namespace {

// The customer's discount on the header sums, then the rounding: the total
// and the taxes to cents, BASE what is left.
void DescuentoYRedondeo(TTicket &t) {
    const double d = t.Cliente.DTO;
    if (d == 0) {
        t.PORDTO = 0;
        t.IMPORTEDTO = 0;
    } else {
        t.PORDTO = d;
        t.IMPORTEDTO = t.BASE * d / 100;
        t.BASE -= t.BASE * d / 100;
        t.CUANTIAIVA -= t.CUANTIAIVA * d / 100;
        t.CUANTIARECARGO -= t.CUANTIARECARGO * d / 100;
    }
    t.Total = RoundDecimals(t.BASE + t.CUANTIAIVA + t.CUANTIARECARGO, 2);
    t.CUANTIAIVA = RoundDecimals(t.CUANTIAIVA, 2);
    t.CUANTIARECARGO = RoundDecimals(t.CUANTIARECARGO, 2);
    t.BASE = t.Total - (t.CUANTIAIVA + t.CUANTIARECARGO);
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

    const bool conRecargo = Cliente.CONRECARGO || Turno.Caja->Serie.CONRECARGO;
    const bool exento = Cliente.EXENTOIVA;
    double base = 0, iva = 0, recargo = 0;
    for (auto &p : *Lineas) {
        TLineaVenta *l = p.get();
        if (!l) continue;
        const TIva &tipo = l->Articulo.GetIva();
        const double r = tipo.IVA;
        const double s = tipo.REC;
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
    CUANTIAIVA = exento ? 0 : iva;
    BASE = base;
    CUANTIARECARGO = conRecargo ? recargo : 0;
    DescuentoYRedondeo(*this);
    APAGAR = Total;
    BONIFICACION = 0;
}

// ---- Stock ---------------------------------------------------------------------

namespace {

// The stock walk of the ticket's lines in the register's warehouse: each
// amount times signo (1 takes it out, -1 puts it back).
void MoverStock(TTicket &t, db::Statement &s, double signo) {
    TAlmacen almacen;
    almacen.SetCodigo(t.Turno.Caja->Almacen.GetCodigo());
    db::Query q(s.transaction());
    auto descontar = [&](TArticulo &articulo, double cantidad) {
        almacen.Articulo = &articulo;
        almacen.DescontarStock(s, signo * cantidad);
    };
    auto extras = [&](const TArticulo &articulo, double unidades) {
        for (const auto &extra : articulo.Extras)
            if (extra->Articulo) descontar(*extra->Articulo, unidades * extra->FACTOREXTRA);
    };

    for (auto &p : *t.Lineas) {
        TLineaVenta *l = p.get();
        if (!l) continue;
        const double cantidad = l->CANTIDAD;
        TArticulo &articulo = l->Articulo;

        if (TDesglose *desglose = articulo.Desgloses->GetSeleccionado()) {
            // A breakdown with variable values moves the article's stock
            // itself, through its stock formula.
            if (desglose->SinValoresVariables() && !l->Kit) descontar(articulo, cantidad * desglose->FACTOR);
            const double factor = desglose->FACTOR != 0 ? desglose->FACTOR : articulo.FACTOR;
            desglose->DescontarStock(s, almacen, signo * cantidad * factor);
        } else {
            descontar(articulo, articulo.GetMagnitud().PORCAJAS ? cantidad : cantidad * articulo.FACTOR);
        }
        extras(articulo, cantidad);

        if (l->Kit)
            for (int i = 0; i < l->Kit->GetNumComponentes(); ++i) {
                TArticulo &componente = *l->Kit->GetComponente(i);
                descontar(componente, cantidad * componente.FACTOR);
            }

        if (l->Menu)
            for (int g = 0; g < l->Menu->GetNumGrupos(); ++g) {
                TGrupo &grupo = *l->Menu->GetGrupo(g);
                for (int i = 0; i < grupo.GetNumArticulos(); ++i) {
                    TArticulo &plato = *grupo.GetArticulo(i);
                    // Only the sign of the line's quantity counts: one menu's dishes.
                    const double u = cantidad < 0 ? -plato.CantidadComponente : plato.CantidadComponente;
                    descontar(plato, plato.FACTOR * u);
                    if (TDesglose *desglose = plato.Desgloses->GetSeleccionado())
                        desglose->DescontarStock(s, almacen, signo * plato.FACTOR * u);
                    if (plato.EsCombinado(q)) {
                        TCombinado combinado;
                        combinado.SetCodigo(plato.ARTICULO_);
                        combinado.Consultar(q);
                        for (int c = 0; c < combinado.GetNumComponentes(); ++c) {
                            TArticulo &componente = *combinado.GetComponente(c);
                            descontar(componente, componente.FACTOR * u * plato.FACTOR);
                        }
                    }
                    extras(plato, u);
                }
            }
    }
}

}  // namespace

void TTicket::ActualizarStock(db::Statement &s) {
    MoverStock(*this, s, 1.0);
    AplicarRapeles(s);
    if (OnCambio) OnCambio(nullptr);
}

void TTicket::DeshacerStock(db::Statement &s) {
    MoverStock(*this, s, -1.0);
    DeshacerRapeles(s);
    if (OnCambio) OnCambio(nullptr);
}
