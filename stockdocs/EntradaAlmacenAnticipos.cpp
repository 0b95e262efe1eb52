// The goods-in document's supplier advances: those paid on it (VTOANTIPAGO
// rows with its key and their portfolio movements) and the applications of
// advances that concern it (REFERENCIASVTO, purchase side).
#include "stockdocs/EntradaAlmacen.h"

#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "stockdocs/AnticiposDocumento.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoPago.h"

#include <set>
#include <string>
#include <utility>

// Gives the number of advances dropped from memory; no stored row is touched.
int TEntradaAlmacen::VaciarAnticipos() {
    const int n = static_cast<int>(Anticipos.size());
    Anticipos.clear();
    return n;
}

// Empties the applications before the carriers, because each application read by CargarAnticipos
// points at a carrier document held in PortadoresAnticipos. The remembered rows are forgotten too,
// so that a later save does not compare against applications no longer in the list. Gives the
// number of applications dropped.
int TEntradaAlmacen::VaciarAnticiposReferenciados() {
    const int n = static_cast<int>(ReferenciasAnticipos.size());
    ReferenciasAnticipos.clear();
    PortadoresAnticipos.clear();
    AplicacionesLeidas.Olvidar();
    return n;
}

// Reloads both lists from the document's type, series and number, dropping what was held before.
// The result counts the rows of both queries, not the advances: one own advance with movements 2
// and 3 adds two rows but a single object.
int TEntradaAlmacen::CargarAnticipos(db::Query &q) {
    // Movements are read on a second query of the same transaction, because q is still being
    // walked when they are loaded.
    db::Query aux(q.transaction());
    VaciarAnticipos();
    VaciarAnticiposReferenciados();
    int filas = 0;

    // The NULL casts give these rows the reference columns that an application's row has, since
    // LeerAnticipo reads both results. The movement number is tested in the join and not in the
    // WHERE, so an advance with nothing past its first movement still comes, with a NULL concept.
    framework::SetSql(q,
                      {"SELECT V.*, C.*, M.CONCEPTO_ AS CON_CARTERA, ",
                       "CAST (NULL AS INTEGER) AS TIPO_REF, CAST (NULL AS INTEGER) AS SERIE_REF, CAST (NULL AS "
                       "INTEGER) AS NUMDOC_REF, CAST (NULL AS INTEGER) AS FACTURA_REF, CAST (NULL AS DOUBLE "
                       "PRECISION) AS IMPORTE_REF",
                       "FROM VENCIMIENTO V ", "JOIN VTOANTIPAGO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO>1",
                       "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROENTRADA_=:NUMEROENTRADA_",
                       "ORDER BY C.NUMERO ASC;"},
                      {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROENTRADA_", Numero}});
    q.open();
    // An advance with several movements past the first comes once per
    // movement: it is one advance, taken from its first row.
    std::set<int> leidos;
    for (; !q.eof(); q.next()) {
        ++filas;
        if (!leidos.insert(q.field("VENCIMIENTO_").asInteger()).second) continue;
        auto a = stockdocs::LeerAnticipo<TVtoAnticipoPago>(q);
        a->LoadMovimientos(aux);
        a->SetDocumento(this);
        Anticipos.push_back(std::move(a));
    }
    q.close();
    stockdocs::RecordarLectura(*this);

    // The type decides which key of REFERENCIASVTO is matched. A document of type 10, series 3,
    // number 5 looks for TIPO_REF 10, SERIE_REF 3 and NUMDOC_REF 5; another type looks for the
    // same three values in TIPODOC_, SERIE_ and NUMERODOC_.
    const bool albaran = Tipo == 10;
    framework::SetSql(
        q,
        {"SELECT R.*,V.*, VA.*, M.CONCEPTO_ AS CON_CARTERA FROM REFERENCIASVTO R ",
         "JOIN VENCIMIENTO V ON R.VENCIMIENTO_=V.VENCIMIENTO_", "JOIN VTOANTIPAGO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
         // The advance's own movement 2 gives its concept: one row per
         // application, whatever later movements the advance has.
         "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=R.VENCIMIENTO_ AND M.NUMERO=2",
         albaran ? "WHERE R.TIPO_REF=:TIPO_REF AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND ES='E'"
                 : "WHERE R.TIPODOC_=:TIPODOC_ AND R.SERIE_=:SERIE_ AND R.NUMERODOC_=:NUMERODOC_ AND ES='E'"},
        albaran ? SqlParams{{"TIPO_REF", Tipo}, {"SERIE_REF", Serie->SERIE_}, {"NUMDOC_REF", Numero}}
                : SqlParams{{"TIPODOC_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMERODOC_", Numero}});
    q.open();
    for (; !q.eof(); q.next()) {
        ++filas;
        auto a = stockdocs::LeerAnticipo<TVtoAnticipoPago>(q);
        // The document the advance was paid on, as a key carrier.
        auto doc = std::make_unique<TEntradaAlmacen>();
        // A NULL key column becomes 0.
        auto entero = [&](const char *campo) { return q.field(campo).isNull() ? 0 : q.field(campo).asInteger(); };
        doc->SetTipo(entero("TIPO_"));
        doc->Serie->SetSerie(entero("SERIE_"));
        doc->SetNumero(entero("NUMEROENTRADA_"));
        doc->Proveedor->SetCodigo(q.field("PROVEEDOR_").asString());
        // The advance gets a bare pointer to the carrier, and the next step builds the
        // application's key from it, so this comes first.
        a->SetDocumento(doc.get());
        AplicacionesLeidas.Leer(q, stockdocs::Aplicacion(*a, a->Documento), stockdocs::ClaveAplicacion());
        a->LoadMovimientos(aux);
        // Moving the owning pointer does not move the carrier itself, so the address the advance
        // holds stays good for as long as PortadoresAnticipos keeps it.
        PortadoresAnticipos.push_back(std::move(doc));
        ReferenciasAnticipos.push_back(std::move(a));
    }
    q.close();
    return filas;
}

// Writes in three passes: every advance, then the applications, then the portfolio movements. The
// result adds up only what Insertar gives for the advances.
int TEntradaAlmacen::GuardarAnticipos(db::Statement &s) {
    db::Query aux(s.transaction());
    int total = 0;
    for (auto &a : Anticipos) {
        // An advance with no document, or with one not numbered yet, is tied to this document; one
        // that already names a numbered document keeps it. The concept below dereferences the
        // document, so it relies on this step.
        if (!a->Documento || a->Documento->GetNumero() == 0) a->SetDocumento(this);
        a->SetConcepto(stockdocs::ConceptoAnticipo(*a->Documento));
        total += a->Insertar(s);
    }

    GuardarReferenciasAnticipos(s);

    for (auto &a : Anticipos)
        stockdocs::InsertarMovimientoAnticipo(aux, s, *a, std::make_unique<TMvtoCarteraPago>(), 'E');
    return total;
}

int TEntradaAlmacen::GuardarReferenciasAnticipos(db::Statement &s) {
    // The test passed along accepts an application whose amount is not zero, negative ones
    // included.
    return stockdocs::GuardarAplicaciones(s, ReferenciasAnticipos, AplicacionesLeidas, 'E',
                                          [](const TVtoAnticipo &a) { return a.IMPORTE_REF != 0; });
}

// The applications are deleted after the due dates, and their count is left out of the result.
int TEntradaAlmacen::EliminarAnticipos(db::Statement &s) {
    const int filas = stockdocs::EliminarVencimientosAnticipo(s, *this, 'E');
    EliminarReferenciasAnticipos(s);
    return filas;
}

int TEntradaAlmacen::EliminarReferenciasAnticipos(db::Statement &s) {
    return stockdocs::EliminarReferenciasAnticipo(s, *this, 'E');
}
