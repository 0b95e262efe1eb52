#pragma once
// What the goods-out and the goods-in documents do alike with the advances
// taken on them (customer advances with VTOANTICOBRO rows, side 'S'; supplier
// advances with VTOANTIPAGO rows, side 'E') and with REFERENCIASVTO, the
// applications of advances to documents and invoices (ES = the side).
#include "db/Query.h"
#include "framework/FilaLeida.h"
#include "treasury/VtoAnticipo.h"

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

class TDocumento;
class TEntradaAlmacen;
class TMovimientoCartera;
class TSalidaAlmacen;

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

// The REFERENCIASVTO row of an application of an advance, as a save writes
// it: the advance, the document it was taken on (NULL key without one), the
// advance's reference fields, FACTURA_REF NULL unless above 0.
SqlParams Aplicacion(const TVtoAnticipo &anticipo, const TDocumento *doc);
// What says which application it is: the advance and what it is applied to.
const std::vector<std::string> &ClaveAplicacion();

// One REFERENCIASVTO row of the side with those values. The rows written.
int InsertarAplicacion(db::Statement &s, const SqlParams &fila, char lado);

// The applications of a document's referenced advances written again, each
// as a REFERENCIASVTO row of the side: one the document read (`leidas`) and
// has not changed since is written as it was read (an amount another
// program left NULL stays NULL); of the others, those `aplica` takes. The
// rows written.
template <class Anticipos>
int GuardarAplicaciones(db::Statement &s, const Anticipos &anticipos, const framework::TFilasLeidas &leidas,
                        char lado, bool (*aplica)(const TVtoAnticipo &)) {
    // The list whole: one advance applied twice to the same document is two
    // rows alike in every key column, each paired with its own by place.
    std::vector<SqlParams> aplicaciones;
    for (const auto &a : anticipos) aplicaciones.push_back(Aplicacion(*a, a->Documento));
    const std::vector<bool> intactas = leidas.SinCambiosCadaUna(aplicaciones);
    leidas.Devolver(aplicaciones);
    int filas = 0;
    for (std::size_t i = 0; i < aplicaciones.size(); ++i) {
        if (!intactas[i] && !aplica(*anticipos[i])) continue;
        filas += InsertarAplicacion(s, aplicaciones[i], lado);
    }
    return filas;
}

// The due dates of the advances taken on the document (their side rows and
// movements go with them through their keys); the rows deleted.
int EliminarVencimientosAnticipo(db::Statement &s, const TDocumento &doc, char lado);

// The REFERENCIASVTO rows of the side naming the document as the target, then
// as the document the advance was taken on; the rows deleted.
int EliminarReferenciasAnticipo(db::Statement &s, const TDocumento &doc, char lado);

// The REFERENCIASVTO rows of the side that apply advances to the document
// (it is their target); the rows deleted.
int EliminarAplicacionesA(db::Statement &s, const TDocumento &doc, char lado);
// Of those, the ones the document's read finds, which its save writes again:
// an application of an advance whose due date or side row is gone is not
// the document's to rewrite, and stays.
int EliminarAplicacionesLeidas(db::Statement &s, const TDocumento &doc, char lado);

// One stored advance, by its id (its side row and movements go with it).
int BorrarAnticipo(db::Statement &s, int id);

// The party a document's advances name in their side row.
db::Value TerceroAnticipos(const TSalidaAlmacen &doc);
db::Value TerceroAnticipos(const TEntradaAlmacen &doc);

// What each side's advances are stored in: the side table, its column of
// the document's number and of the party, the side letter of REFERENCIASVTO.
struct TLadoAnticipos {
    const char *tabla;
    const char *numero;
    const char *tercero;
    char es;
};
inline constexpr TLadoAnticipos kAnticiposSalida{"VTOANTICOBRO", "NUMEROSALIDA_", "CLIENTE_", 'S'};
inline constexpr TLadoAnticipos kAnticiposEntrada{"VTOANTIPAGO", "NUMEROENTRADA_", "PROVEEDOR_", 'E'};

// A document's side, by its kind (as its party, TerceroAnticipos): goods out
// take advances from customers, goods in pay them to suppliers. Taken from
// the type so that no save can look for its advances on the other side.
inline const TLadoAnticipos &LadoAnticipos(const TSalidaAlmacen &) { return kAnticiposSalida; }
inline const TLadoAnticipos &LadoAnticipos(const TEntradaAlmacen &) { return kAnticiposEntrada; }

// What a document's save writes of an own advance, by parameter: its
// VENCIMIENTO row's (TVencimiento::Parametros), then the party its side row
// names (`tercero`, the document's, under the side's column), its number in
// the document (NUMERO) and its portfolio concept (CON_CARTERA, NULL for
// none), which movement 2 carries. The advance's row memory
// (TVencimiento::Fila) keeps them as the document read or last wrote them.
SqlParams EscrituraAnticipo(const TVtoAnticipo &anticipo, const db::Value &tercero, const TLadoAnticipos &lado);

// The ids of the advances stored as taken on the document.
std::set<int> AnticiposGuardados(db::Query &q, const TDocumento &doc, const TLadoAnticipos &lado);

// Before a stored document is written again: an advance stored as taken on
// it that it no longer holds (none of `presentes`) and that something used
// since (a movement past its second, what its movement 2 records as used, an
// application in REFERENCIASVTO, a movement that mirrors it) may not go with
// the save: framework::ERechazo of the document ("No se ha guardado el
// albarán de venta 3/7: no se puede quitar el anticipo 0000042, que ya se ha
// usado o tiene movimientos posteriores."). Writes nothing.
void ComprobarAnticiposQuitados(db::Query &q, const TDocumento &doc, const std::set<int> &presentes,
                                const TLadoAnticipos &lado);

// The same for the document's own advances as it now holds them.
template <class Documento>
void ComprobarAnticiposQuitados(db::Query &q, const Documento &doc) {
    std::set<int> presentes;
    for (const auto &a : doc.Anticipos)
        if (a) presentes.insert(a->VENCIMIENTO_);
    ComprobarAnticiposQuitados(q, doc, presentes, LadoAnticipos(doc));
}

// A stored advance written again in place, only where it changed since its
// document read it or last wrote it (nothing at all when it did not): its
// VENCIMIENTO row through the due date's own save, which gives back what the
// row held for every value still as read (a NULL reference or seller stays
// NULL); its side row's party and number; the date and amount of movement 1;
// the date, concept, amount (on the concept's side), counter-entry and seller
// of movement 2, each where the advance changed what it comes from. What
// others wrote stays: its concept text, movement 2's used amount, later
// movements and applications. The advance then remembers what it wrote.
void ActualizarAnticipo(db::Statement &s, db::Query &aux, TVtoAnticipo &anticipo, const db::Value &tercero,
                        const TLadoAnticipos &lado);

// What the advance's rows hold once written with `escritos`
// (EscrituraAnticipo) becomes its row memory.
void RecordarEscritura(TVtoAnticipo &anticipo, const SqlParams &escritos);

// InsertarMovimientoAnticipo with a new movement of the advance's side
// carrying its seller.
bool InsertarSegundoMovimiento(db::Query &aux, db::Statement &s, TVtoAnticipo &anticipo, char lado);

// The end of a document's read of its own advances: each remembers what
// its document's save would write of it now (EscrituraAnticipo), beside the
// row it was read from.
template <class Documento>
void RecordarLectura(Documento &doc) {
    const db::Value tercero = TerceroAnticipos(doc);
    for (const auto &a : doc.Anticipos)
        if (a) a->Fila.Escritos(EscrituraAnticipo(*a, tercero, LadoAnticipos(doc)), {"VENCIMIENTO_"});
}

// The own advances just inserted remember what they wrote.
template <class Documento>
void RecordarInsertados(Documento &doc) {
    const db::Value tercero = TerceroAnticipos(doc);
    for (const auto &a : doc.Anticipos)
        if (a) RecordarEscritura(*a, EscrituraAnticipo(*a, tercero, LadoAnticipos(doc)));
}

// A stored document's own advances written again: each one stored that it
// still holds stays the row it is (ActualizarAnticipo), those it no longer
// holds go (ComprobarAnticiposQuitados refuses first when one of them was
// used), those it did not hold are stored with their concept text and
// movement 2. A delivery note then writes again the applications of other
// documents' advances to it, which are its own; what applies its advances
// elsewhere (invoices, notes) stays. Every advance written remembers it.
template <class Documento>
void ActualizarAnticipos(db::Statement &s, Documento &doc) {
    const TLadoAnticipos &lado = LadoAnticipos(doc);
    db::Query aux(s.transaction());
    const db::Value tercero = TerceroAnticipos(doc);
    const std::set<int> guardados = AnticiposGuardados(aux, doc, lado);
    std::set<int> presentes;
    for (const auto &a : doc.Anticipos)
        if (a && guardados.count(a->VENCIMIENTO_)) presentes.insert(a->VENCIMIENTO_);
    for (int id : guardados)
        if (!presentes.count(id)) BorrarAnticipo(s, id);

    std::vector<std::remove_pointer_t<decltype(doc.Anticipos.front().get())> *> nuevos;
    for (auto &a : doc.Anticipos) {
        if (!a) continue;
        if (!presentes.count(a->VENCIMIENTO_)) {
            nuevos.push_back(a.get());
            continue;
        }
        ActualizarAnticipo(s, aux, *a, tercero, lado);
    }
    for (auto *a : nuevos) {
        if (!a->Documento || a->Documento->GetNumero() == 0) a->SetDocumento(&doc);
        a->SetConcepto(ConceptoAnticipo(*a->Documento));
        a->Insertar(s);
    }
    if (doc.GetTipo() == 10) {
        EliminarAplicacionesLeidas(s, doc, lado.es);
        doc.GuardarReferenciasAnticipos(s);
    }
    for (auto *a : nuevos) {
        InsertarSegundoMovimiento(aux, s, *a, lado.es);
        RecordarEscritura(*a, EscrituraAnticipo(*a, tercero, lado));
    }
}

// A new delivery note's advances: any stored under its key go, then its own
// advances with their references, or else the referenced ones alone.
template <class Documento>
void GuardarAnticiposNuevos(db::Statement &s, Documento &doc) {
    doc.EliminarAnticipos(s);
    if (!doc.Anticipos.empty())
        doc.GuardarAnticipos(s);
    else if (!doc.ReferenciasAnticipos.empty())
        doc.GuardarReferenciasAnticipos(s);
    RecordarInsertados(doc);
}

// An order's advances in its save: an update's through ActualizarAnticipos;
// an insert's as it always wrote them (any stored under its key go, then its
// own advances, if any, with their references).
template <class Documento>
void GuardarAnticiposPedido(db::Statement &s, Documento &doc, bool actualizacion) {
    if (actualizacion) {
        ActualizarAnticipos(s, doc);
        return;
    }
    doc.EliminarAnticipos(s);
    if (!doc.Anticipos.empty()) doc.GuardarAnticipos(s);
    RecordarInsertados(doc);
}

// A delivery note's advance may not exceed its total, both compared by
// absolute value rounded to cents (std::runtime_error "El anticipo no puede
// superar el total del documento"); one that covers the total pays the note.
void ComprobarAnticipo(TDocumento &doc, double anticipoTotal);

}  // namespace stockdocs
