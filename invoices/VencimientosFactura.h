#pragma once
// What the sales and the purchase invoices do alike with their due dates and
// with the advances applied to them. A side is told by its due dates' side
// table (VENCIMIENTOCOBRO or VENCIMIENTOPAGO, both keyed to the invoice by
// SERIE_ and FACTURA_), the column in which a movement of an invoice's due
// date mirrors an advance applied to it (HABER on the sales side, DEBE on the
// purchase side), and the side letter of REFERENCIASVTO.ES. Errors reach the
// caller.
#include "db/Query.h"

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
// mirrors (VTO_REF, NUM_REF) gets back, from its USADO, the mirror's amount;
// the statement reads USADO, a second one writes it. Returns the sum of the
// mirrored amounts.
double DevolverAnticiposUsados(db::Statement &s, const LadoFactura &lado, int serie, int factura);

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
