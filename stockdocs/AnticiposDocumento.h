#pragma once
// What the goods-out and the goods-in documents do alike with the advances
// taken on them (customer advances with VTOANTICOBRO rows, side 'S'; supplier
// advances with VTOANTIPAGO rows, side 'E') and with REFERENCIASVTO, the
// applications of advances to documents and invoices (ES = the side).
#include "db/Query.h"
#include "treasury/VtoAnticipo.h"

#include <memory>
#include <string>

class TDocumento;
class TMovimientoCartera;

namespace stockdocs {

// An advance read from the query's current row (with its reference fields
// TIPO_REF … FACTURA_REF), with its portfolio concept (CON_CARTERA) when the
// row has one.
template <class Anticipo>
std::unique_ptr<Anticipo> LeerAnticipo(const db::Query &q) {
    auto a = std::make_unique<Anticipo>();
    a->SetDatos(q);
    if (!q.field("CON_CARTERA").isNull()) a->SetConCartera(q.field("CON_CARTERA").asInteger());
    return a;
}

// "Anticipo " with "Pedido " for an order (9), "Albarán " for a delivery
// note (10), nothing for other types, then series "0000" / number "0000000":
// "Anticipo Albarán 0001/0000042".
std::string ConceptoAnticipo(const TDocumento &doc);

// The movement that records an advance on its document after the advance's
// insert: appended to the due date owning the advance's first movement (none:
// nothing done, false), numbered next, dated and labelled as the advance,
// with its portfolio concept read, the amount on the concept's side, the
// concept's counter-entry, and as USADO what REFERENCIASVTO rows of the side
// with an invoice already apply of it; then inserted.
bool InsertarMovimientoAnticipo(db::Query &aux, db::Statement &s, TVtoAnticipo &anticipo,
                                std::unique_ptr<TMovimientoCartera> movimiento, char lado);

// One REFERENCIASVTO row of the side: the advance, the document it was taken
// on (NULL key without one), the advance's reference fields, FACTURA_REF NULL
// unless above 0. The rows written.
int InsertarReferenciaAnticipo(db::Statement &s, const TVtoAnticipo &anticipo, const TDocumento *doc, char lado);

// The due dates of the advances taken on the document (their side rows and
// movements go with them through their keys); the rows deleted.
int EliminarVencimientosAnticipo(db::Statement &s, const TDocumento &doc, char lado);

// The REFERENCIASVTO rows of the side naming the document as the target, then
// as the document the advance was taken on (with conservarFacturas, those of
// the latter that apply it to an invoice stay); the rows deleted.
int EliminarReferenciasAnticipo(db::Statement &s, const TDocumento &doc, char lado, bool conservarFacturas = false);

// A delivery note's advances written again, on either side: those stored
// go (but an invoice's use of them, with `conservarFacturas`), then the own
// advances with their references, or else the referenced ones alone.
template <class Documento>
void ReescribirAnticipos(db::Statement &s, Documento &doc, bool conservarFacturas) {
    doc.EliminarAnticipos(s, conservarFacturas);
    if (!doc.Anticipos.empty())
        doc.GuardarAnticipos(s);
    else if (!doc.ReferenciasAnticipos.empty())
        doc.GuardarReferenciasAnticipos(s);
}

// A delivery note's advance may not exceed its total, both compared by
// absolute value rounded to cents (std::runtime_error "El anticipo no puede
// superar el total del documento"); one that covers the total pays the note.
void ComprobarAnticipo(TDocumento &doc, double anticipoTotal);

}  // namespace stockdocs
