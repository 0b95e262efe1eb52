#pragma once
// What the sales and the purchase invoices do alike with their due dates and
// with the advances applied to them. A side is told by its due dates' side
// table (VENCIMIENTOCOBRO or VENCIMIENTOPAGO, both keyed to the invoice by
// SERIE_ and FACTURA_), the column in which a movement of an invoice's due
// date mirrors an advance applied to it (HABER on the sales side, DEBE on the
// purchase side), and the side letter of REFERENCIASVTO.ES. Errors reach the
// caller.
#include "db/Query.h"
#include "framework/StrUtils.h"
#include "treasury/VtoAnticipo.h"

#include <cstddef>
#include <set>

class TDocumento;

namespace facturas {

struct LadoFactura {
    const char *tablaVencimientos;
    const char *columnaEspejo;
    char es;
};

inline constexpr LadoFactura kVentas{"VENCIMIENTOCOBRO", "HABER", 'S'};
inline constexpr LadoFactura kCompras{"VENCIMIENTOPAGO", "DEBE", 'E'};

// Each advance movement that a movement above 1 of the invoice's due dates
// mirrors (VTO_REF, NUM_REF) gets back, from its USADO as stored now, the
// mirror's amount (a counter's write, framework::EjecutarContador: another
// terminal using the same advance meanwhile is waited for and kept, never a
// refusal). Returns the sum of the mirrored amounts.
double DevolverAnticiposUsados(db::Statement &s, const LadoFactura &lado, int serie, int factura);

// Stores the invoice's due dates: the sum of their inserts' results, and in
// `debido` what they owe. Without advances each in list order with its
// amount; with advances the last one first with its whole amount, then the
// others whose amount to the cent is not 0, by that rounded amount (the
// others are not stored). A due date that names no invoice takes this one
// and a copy of its party first (`vincular`), on either path: none is stored
// where neither the invoice nor its party would find it.
template <class Vencimientos, class Vincular>
int InsertarVencimientos(db::Statement &s, Vencimientos &vencimientos, bool conAnticipos, const Vincular &vincular,
                         double &debido) {
    const auto insertar = [&s, &vincular](auto &v) {
        if (!v.Factura) vincular(v);
        return v.Insertar(s);
    };
    int resultado = 0;
    if (!conAnticipos) {
        for (auto &v : vencimientos) {
            resultado += insertar(*v);
            debido += v->IMPORTE;
        }
        return resultado;
    }
    auto &ultimo = *vencimientos.back();
    resultado += insertar(ultimo);
    debido += ultimo.IMPORTE;
    for (std::size_t i = 0; i + 1 < vencimientos.size(); ++i) {
        const double importe = RoundDecimals(vencimientos[i]->IMPORTE, 2);
        if (importe == 0) continue;
        resultado += insertar(*vencimientos[i]);
        debido += importe;
    }
    return resultado;
}

// Applies one advance to the invoice: read with its movements, the amount
// the invoice's references of the side apply of it (`aplicado`) is used on
// its movement 2 and mirrored by a movement on `ultimo`, the invoice's last
// due date. False, with nothing written, when it has no movement 2.
bool AplicarAnticipo(db::Statement &s, db::Query &q, TVtoAnticipo &anticipo, TVencimiento &ultimo,
                     const LadoFactura &lado, int serie, int factura, double &aplicado);

// Each gathered advance applied once, however many of its notes or
// movements brought it; the total applied.
template <class Anticipos>
double AplicarAnticipos(db::Statement &s, db::Query &q, const Anticipos &anticipos, TVencimiento &ultimo,
                        const LadoFactura &lado, int serie, int factura) {
    std::set<int> aplicados;
    double total = 0;
    for (const auto &a : anticipos) {
        if (!a || aplicados.count(a->VENCIMIENTO_)) continue;
        double aplicado = 0;
        if (!AplicarAnticipo(s, q, *a, ultimo, lado, serie, factura, aplicado)) continue;
        total += aplicado;
        aplicados.insert(a->VENCIMIENTO_);
    }
    return total;
}

// The sum of the amounts of the invoice's due dates; 0 without any.
double ImporteVencimientos(db::Query &q, const LadoFactura &lado, int serie, int factura);

// Deletes the invoice's due dates (their side rows and movements go with
// them); the rows the delete reports.
int BorrarVencimientos(db::Statement &s, const LadoFactura &lado, int serie, int factura);

// The REFERENCIASVTO rows of the side that apply advances to the invoice.
void EliminarReferenciasAnticipos(db::Statement &s, const LadoFactura &lado, int serie, int factura);

// One REFERENCIASVTO row of the side applying `importe` of the advance
// `vencimiento` to the invoice, naming the document the advance was taken on
// (NULL key without one); TIPO_REF and NUMDOC_REF NULL. The rows written.
int InsertarReferenciaAnticipo(db::Statement &s, const LadoFactura &lado, int vencimiento, const TDocumento *doc,
                               int serie, int factura, double importe);

}  // namespace facturas
