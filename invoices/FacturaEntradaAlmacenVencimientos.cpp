// The purchase invoice's payables and the supplier advances applied to it:
// its due dates (VENCIMIENTO with a VENCIMIENTOPAGO row naming the invoice)
// and the advances (VTOANTIPAGO) that REFERENCIASVTO applies to its
// delivery notes or to the purchase orders those notes came from.
#include "invoices/FacturaEntradaAlmacen.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/VencimientosFactura.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/EntradaAlmacen.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <stdexcept>
#include <string>
#include <utility>

// ---- Due dates ------------------------------------------------------------------

int TFacturaEntradaAlmacen::ConsultarVencimientos(db::Query &q) {
    // Frees the due dates of an earlier read first. The loop below appends, so a second read
    // without this would hold each due date twice.
    LiberarVencimientos();
    framework::SetSql(q,
                      {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOPAGO P ON V.VENCIMIENTO_=P.VENCIMIENTO_",
                       "WHERE P.SERIE_=:SERIE_ AND P.FACTURA_=:FACTURA_", "ORDER BY NUMERO ASC;"},
                      {{"SERIE_", Serie->SERIE_}, {"FACTURA_", Numero}});
    q.open();
    for (; !q.eof(); q.next()) {
        auto v = std::make_unique<TVencimientoPago>();
        v->SetDatos(q);
        v->SetFactura(this);
        Vencimientos.push_back(std::move(v));
    }
    // Taken before the close, while the query still has its rows.
    const int n = q.recordCount();
    q.close();
    return n;
}

void TFacturaEntradaAlmacen::LiberarVencimientos() { Vencimientos.clear(); }

// ---- Applied advances -----------------------------------------------------------

int TFacturaEntradaAlmacen::LiberarAnticipos() {
    const int n = static_cast<int>(Anticipos.size());
    Anticipos.clear();
    return n;
}

// Appends to Anticipos without clearing it, so CargarAnticipos can call this several times and add
// up the counts. `condicion` must be a whole WHERE clause, since it is placed between the joins
// and the ORDER BY. The outer joins keep an advance that has no reference row or no movement 2,
// but a condition on R drops those without a reference. An advance with two matching reference
// rows gives two objects.
int TFacturaEntradaAlmacen::LeerAnticipos(db::Query &q, const std::string &condicion, const SqlParams &params,
                                          bool siempreDocumento) {
    framework::SetSql(q,
                      {"SELECT V.*, C.*, R.*, M.CONCEPTO_ AS CON_CARTERA FROM VENCIMIENTO V ",
                       "JOIN VTOANTIPAGO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "LEFT OUTER JOIN REFERENCIASVTO R ON R.VENCIMIENTO_=V.VENCIMIENTO_",
                       // Its advance movement: one row per application, whatever later
                       // movements the advance has.
                       "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2", condicion,
                       "ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;"},
                      params);
    q.open();
    const auto entero = [&q](const char *columna) { return q.field(columna).asInteger(); };
    for (; !q.eof(); q.next()) {
        auto a = stockdocs::LeerAnticipo<TVtoAnticipoPago>(q);
        // Type 10 rows get the document whatever the caller asks. For other types the flag
        // decides: CargarAnticipos passes true for its order rows (type 9), which would otherwise
        // carry no document.
        if (siempreDocumento || entero("TIPODOC_") == 10) {
            // The document the advance was paid on, as a key carrier.
            auto doc = std::make_unique<TEntradaAlmacen>();
            doc->SetTipo(entero("TIPODOC_"));
            doc->Serie->SetSerie(entero("SERIE_"));
            doc->SetNumero(entero("NUMERODOC_"));
            doc->Proveedor->SetCodigo(q.field("PROVEEDOR_").asString());
            // The advance owns the document from here on; `doc` is empty afterwards.
            a->SetDocumentoPropio(std::move(doc));
        }
        // TIPODOC_, SERIE_ and NUMERODOC_ name the document the advance was paid on; the _REF
        // columns name the one it is applied to and the amount applied there.
        a->SetTipoRef(entero("TIPO_REF"));
        a->SetSerieRef(entero("SERIE_REF"));
        a->SetNumDocRef(entero("NUMDOC_REF"));
        a->SetImporteRef(q.field("IMPORTE_REF").asFloat());
        Anticipos.push_back(std::move(a));
    }
    const int n = q.recordCount();
    q.close();
    return n;
}

int TFacturaEntradaAlmacen::CargarAnticipos(db::Query &q) {
    // Cleared once here and not in LeerAnticipos, because the reads below add to the same list.
    LiberarAnticipos();
    // The advances of delivery notes that reference this invoice.
    int n = LeerAnticipos(q, "WHERE R.SERIE_REF=:SERIE_REF AND R.FACTURA_REF=:FACTURA_REF AND R.TIPODOC_=10",
                          {{"SERIE_REF", Serie->SERIE_}, {"FACTURA_REF", Numero}}, false);

    // Then the purchase-order advances applied to its delivery notes as stored.
    db::Query albaranes(q.transaction());
    framework::SetSql(albaranes,
                      {"SELECT SERIE_, NUMEROENTRADA_ FROM ENTRADAALMACEN ",
                       "WHERE TIPO_=10 AND SERIEFAC_=:SERIE_FACTURA AND FACTURA_=:NUMERO_FACTURA",
                       "ORDER BY TIPO_, SERIE_, NUMEROENTRADA_ ASC;"},
                      {{"SERIE_FACTURA", Serie->SERIE_}, {"NUMERO_FACTURA", Numero}});
    albaranes.open();
    // The notes are walked on their own query because LeerAnticipos sets, opens and closes q on
    // each pass. With 2 advances from the first read and two notes bringing 1 and 3 from orders, n
    // ends as 2 + 1 + 3 = 6.
    for (; !albaranes.eof(); albaranes.next()) {
        n += LeerAnticipos(
            q, "WHERE R.TIPO_REF=10 AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND R.TIPODOC_=9",
            {{"SERIE_REF", albaranes.field("SERIE_").asInteger()},
             {"NUMDOC_REF", albaranes.field("NUMEROENTRADA_").asInteger()}},
            true);
    }
    albaranes.close();
    return n;
}

// ---- Saving and deleting the due dates ------------------------------------------

void TFacturaEntradaAlmacen::SumarSaldoProveedor(db::Statement &s, double pagado, double debido) {
    // The same amounts go to the stored balance and to the supplier object, so that both stay in
    // step. Paid comes first and owed second; swapping them would move the wrong side.
    Proveedor->SumarDebeHaber(s, pagado, debido);
    Proveedor->SumarEnMemoria(pagado, debido);
}

int TFacturaEntradaAlmacen::GuardarVencimientos(db::Statement &s) {
    double pagado = 0, debido = 0;
    const bool conAnticipos = ANTICIPOTOTAL != 0;
    // Checked before the first insert, so this refusal leaves nothing written. It also guarantees
    // the last due date that the advances are applied to further down.
    if (conAnticipos && Vencimientos.empty())
        throw std::runtime_error(Format("La factura de compra %0.4d/%0.7d tiene anticipos y ningún vencimiento "
                                        "en que aplicarlos",
                                        Serie->SERIE_, Numero));
    // `debido` starts at 0 and is filled in by this call; the callback ties a due date to this
    // invoice and copies the supplier into it.
    const int resultado = facturas::InsertarVencimientos(
        s, Vencimientos, conAnticipos,
        [this](TVencimientoPago &v) {
            v.SetFactura(this);
            v.Proveedor->Assign(*Proveedor);
        },
        debido);

    if (conAnticipos) {
        // The advances of the invoice's notes as stored, each referred to
        // this invoice.
        db::Query q(s.transaction());
        // Gathers one list of a note's advances. An advance taken on the note itself (`propios`)
        // is applied whole: one of 300 gets an IMPORTE_REF of 300. One that came from an order
        // keeps the part already applied to the note, say 200 out of 500.
        const auto recoger = [this, &s](std::vector<std::unique_ptr<TVtoAnticipoPago>> &anticipos, bool propios) {
            for (auto &a : anticipos) {
                AnticiposRecogidos.push_back(a.get());
                a->SetSerieRef(Serie->SERIE_);
                a->SetFacturaRef(Numero);
                if (propios) a->SetImporteRef(a->IMPORTE);
            }
            // AnticiposRecogidos grows from note to note, so the invoice's references are deleted
            // and written again for everything gathered so far. If one call leaves 2 and the next
            // adds 1, the second deletes those 2 rows and writes 3. Without the delete the first 2
            // would be inserted again.
            db::Statement referencias(s.transaction());
            EliminarReferenciasAnticipos(referencias);
            GuardarReferenciasAnticipos(referencias);
        };
        for (const auto &nota : Albaranes) {
            auto albaran = std::make_unique<TAlbaranCompra>();
            albaran->Serie->SetSerie(nota->Serie->SERIE_);
            albaran->SetNumero(nota->GetNumero());
            albaran->Consultar(q);
            if (!albaran->Anticipos.empty()) recoger(albaran->Anticipos, true);
            recoger(albaran->ReferenciasAnticipos, false);
            // AnticiposRecogidos holds plain pointers into this note's lists, so the note has to
            // outlive the loop. Moving the unique_ptr leaves the note where it is in memory, and
            // the pointers stay valid.
            albaranesAnticipos_.push_back(std::move(albaran));
        }
        pagado = facturas::AplicarAnticipos(s, q, AnticiposRecogidos, *Vencimientos.back(), facturas::kCompras,
                                            Serie->SERIE_, Numero);
    }
    // Only the amounts: what another save stored meanwhile stays.
    SumarSaldoProveedor(s, pagado, debido);
    return resultado;
}

int TFacturaEntradaAlmacen::EliminarVencimientos(db::Statement &s) {
    using facturas::kCompras;
    // This call and the sum below work from the stored due dates, so both must come before
    // BorrarVencimientos removes them.
    const double pagado = facturas::DevolverAnticiposUsados(s, kCompras, Serie->SERIE_, Numero);
    // What the due dates put in the supplier's balance, taken back with them.
    double debido = 0;
    {
        // The inner block ends the query's life before the rows it read are deleted.
        db::Query q(s.transaction());
        debido = facturas::ImporteVencimientos(q, kCompras, Serie->SERIE_, Numero);
    }
    const int filas = facturas::BorrarVencimientos(s, kCompras, Serie->SERIE_, Numero);
    LiberarVencimientos();
    // The reverse of what GuardarVencimientos added: after a save with 1000 owed and 300 paid,
    // this passes -300 and -1000. With both at 0 the supplier is not touched.
    if (pagado != 0 || debido != 0) SumarSaldoProveedor(s, -pagado, -debido);
    return filas;
}

void TFacturaEntradaAlmacen::EliminarReferenciasAnticipos(db::Statement &s) {
    facturas::EliminarReferenciasAnticipos(s, facturas::kCompras, Serie->SERIE_, Numero);
}

int TFacturaEntradaAlmacen::GuardarReferenciasAnticipos(db::Statement &s) {
    int filas = 0;
    for (const TVtoAnticipoPago *a : AnticiposRecogidos) {
        // An advance with nothing applied to the invoice gets no reference row, and so is not in
        // the returned count.
        if (a->IMPORTE_REF == 0) continue;
        filas += facturas::InsertarReferenciaAnticipo(s, facturas::kCompras, a->VENCIMIENTO_, a->Documento,
                                                      Serie->SERIE_, Numero, a->IMPORTE_REF);
    }
    return filas;
}
