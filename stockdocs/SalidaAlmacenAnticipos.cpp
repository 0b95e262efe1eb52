// The goods-out document's customer advances: those taken on it (VTOANTICOBRO
// rows with its key and their portfolio movements) and the applications of
// advances that concern it (REFERENCIASVTO, sales side).
#include "stockdocs/SalidaAlmacen.h"

#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/AnticiposDocumento.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"

#include <string>
#include <utility>

// Frees the advances held in memory and returns how many there were; the database is not touched
// from here.
int TSalidaAlmacen::LiberarAnticipos() {
    const int n = static_cast<int>(Anticipos.size());
    Anticipos.clear();
    return n;
}

// Drops what the last read of applications left. The advances go before the carrier documents,
// since each advance's Documento points into PortadoresAnticipos, and AplicacionesLeidas is
// emptied too so that it does not describe rows whose objects are gone.
int TSalidaAlmacen::LiberarReferenciasAnticipos() {
    const int n = static_cast<int>(ReferenciasAnticipos.size());
    ReferenciasAnticipos.clear();
    PortadoresAnticipos.clear();
    AplicacionesLeidas.Olvidar();
    return n;
}

void TSalidaAlmacen::CargarAnticipos(db::Query &q) {
    // A second query on the same transaction: q still has its cursor open on the outer rows while
    // each advance's movements are loaded.
    db::Query aux(q.transaction());
    LiberarAnticipos();
    LiberarReferenciasAnticipos();

    // The NULL columns give this select the _REF fields of the second one, as LeerAnticipo reads
    // both. The inner join on movement 2 also means that an advance without that movement is not
    // listed here, whereas the outer join below keeps it.
    framework::SetSql(q,
                      {"SELECT V.*, C.*, M.CONCEPTO_ AS CON_CARTERA, ",
                       "CAST (NULL AS INTEGER) AS TIPO_REF, CAST (NULL AS INTEGER) AS SERIE_REF, CAST (NULL AS "
                       "INTEGER) AS NUMDOC_REF, CAST (NULL AS INTEGER) AS FACTURA_REF, CAST (NULL AS DOUBLE "
                       "PRECISION) AS IMPORTE_REF, M.VENDEDOR_ as MOV_VENDEDOR_",
                       "FROM VENCIMIENTO V ", "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
                       "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_",
                       "ORDER BY C.NUMERO ASC;"},
                      {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROSALIDA_", Numero}});
    q.open();
    for (; !q.eof(); q.next()) {
        auto a = stockdocs::LeerAnticipo<TVtoAnticipoCobro>(q);
        a->LoadMovimientos(aux);
        a->SetDocumento(this);
        Anticipos.push_back(std::move(a));
    }
    q.close();
    stockdocs::RecordarLectura(*this);

    // Type 10 is matched by the key the advance is applied to (the _REF columns), other types by
    // the document key of the application row. Text and parameter names differ, so both choices
    // must hang on the same flag.
    const bool albaran = Tipo == 10;
    framework::SetSql(
        q,
        {"SELECT R.*,V.*, VA.*, M.CONCEPTO_ AS CON_CARTERA, M.VENDEDOR_ AS MOV_VENDEDOR_ FROM REFERENCIASVTO R ",
         "JOIN VENCIMIENTO V ON R.VENCIMIENTO_=V.VENCIMIENTO_", "JOIN VTOANTICOBRO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
         "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=R.VENCIMIENTO_ AND M.NUMERO=2",
         albaran ? "WHERE R.TIPO_REF=:TIPO_REF AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND ES='S'"
                 : "WHERE R.TIPODOC_=:TIPODOC_ AND R.SERIE_=:SERIE_ AND R.NUMERODOC_=:NUMERODOC_ AND ES='S'"},
        albaran ? SqlParams{{"TIPO_REF", Tipo}, {"SERIE_REF", Serie->SERIE_}, {"NUMDOC_REF", Numero}}
                : SqlParams{{"TIPODOC_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMERODOC_", Numero}});
    q.open();
    for (; !q.eof(); q.next()) {
        auto a = stockdocs::LeerAnticipo<TVtoAnticipoCobro>(q);
        // The document the advance was taken on, as a key carrier.
        auto doc = std::make_unique<TSalidaAlmacen>();
        auto entero = [&](const char *campo) { return q.field(campo).isNull() ? 0 : q.field(campo).asInteger(); };
        doc->SetTipo(entero("TIPO_"));
        doc->Serie->SetSerie(entero("SERIE_"));
        doc->SetNumero(entero("NUMEROSALIDA_"));
        doc->Cliente.SetCodigo(entero("CLIENTE_"));
        // The advance gets a bare pointer. Moving doc into PortadoresAnticipos afterwards keeps
        // the address, and that list must outlive the advance. It has to be set before the next
        // step, which uses a->Documento.
        a->SetDocumento(doc.get());
        AplicacionesLeidas.Leer(q, stockdocs::Aplicacion(*a, a->Documento), stockdocs::ClaveAplicacion());
        a->LoadMovimientos(aux);
        PortadoresAnticipos.push_back(std::move(doc));
        ReferenciasAnticipos.push_back(std::move(a));
    }
    q.close();
}

// Saves in three passes: the advances, then the applications, then one portfolio movement per
// advance. The result adds up what Insertar returned for the advances; applications and movements
// are not counted.
int TSalidaAlmacen::GuardarAnticipos(db::Statement &s) {
    db::Query aux(s.transaction());
    int total = 0;
    for (auto &a : Anticipos) {
        // An advance without a document, or whose document has number 0, takes this one; another
        // keeps its own. The concept is built from Documento, so this comes first.
        if (!a->Documento || a->Documento->GetNumero() == 0) a->SetDocumento(this);
        a->SetConcepto(stockdocs::ConceptoAnticipo(*a->Documento));
        total += a->Insertar(s);
    }

    GuardarReferenciasAnticipos(s);

    for (auto &a : Anticipos) {
        auto m = std::make_unique<TMvtoCarteraCobro>();
        m->Vendedor.Assign(a->Vendedor);
        stockdocs::InsertarMovimientoAnticipo(aux, s, *a, std::move(m), 'S');
    }
    return total;
}

int TSalidaAlmacen::GuardarReferenciasAnticipos(db::Statement &s) {
    // The filter wants an amount and a target: 30 with NUMDOC_REF 0 and FACTURA_REF 4 passes,
    // while 30 with both at 0, or an amount of 0, does not.
    return stockdocs::GuardarAplicaciones(s, ReferenciasAnticipos, AplicacionesLeidas, 'S', [](const TVtoAnticipo &a) {
        return a.IMPORTE_REF != 0 && (a.NUMDOC_REF > 0 || a.FACTURA_REF > 0);
    });
}

void TSalidaAlmacen::EliminarAnticipos(db::Statement &s) {
    stockdocs::EliminarVencimientosAnticipo(s, *this, 'S');
    EliminarReferenciasAnticipos(s);
}

void TSalidaAlmacen::EliminarReferenciasAnticipos(db::Statement &s) {
    stockdocs::EliminarReferenciasAnticipo(s, *this, 'S');
}
