// The goods-out document's customer advances: those taken on it (VTOANTICOBRO
// rows with its key and their portfolio movements) and the applications of
// advances that concern it (REFERENCIASVTO, sales side).
#include "stockdocs/SalidaAlmacen.h"

#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VtoAnticipoCobro.h"

#include <cstdio>
#include <string>
#include <utility>

int TSalidaAlmacen::LiberarAnticipos() {
    const int n = static_cast<int>(Anticipos.size());
    Anticipos.clear();
    return n;
}

int TSalidaAlmacen::LiberarReferenciasAnticipos() {
    const int n = static_cast<int>(ReferenciasAnticipos.size());
    ReferenciasAnticipos.clear();
    PortadoresAnticipos.clear();
    return n;
}

namespace {

// An advance read from the query's current row with its portfolio concept.
std::unique_ptr<TVtoAnticipoCobro> LeerAnticipo(const db::Query &q) {
    auto a = std::make_unique<TVtoAnticipoCobro>();
    a->SetDatos(q);
    if (!q.field("CON_CARTERA").isNull()) a->SetConCartera(q.field("CON_CARTERA").asInteger());
    return a;
}

}  // namespace

void TSalidaAlmacen::CargarAnticipos(db::Query &q) {
    db::Query aux(q.transaction());
    LiberarAnticipos();
    LiberarReferenciasAnticipos();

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
        auto a = LeerAnticipo(q);
        a->LoadMovimientos(aux);
        a->SetDocumento(this);
        Anticipos.push_back(std::move(a));
    }
    q.close();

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
        auto a = LeerAnticipo(q);
        // The document the advance was taken on, as a key carrier.
        auto doc = std::make_unique<TSalidaAlmacen>();
        auto entero = [&](const char *campo) { return q.field(campo).isNull() ? 0 : q.field(campo).asInteger(); };
        doc->SetTipo(entero("TIPO_"));
        doc->Serie->SetSerie(entero("SERIE_"));
        doc->SetNumero(entero("NUMEROSALIDA_"));
        doc->Cliente.SetCodigo(entero("CLIENTE_"));
        a->SetDocumento(doc.get());
        a->SetTipoRef(entero("TIPO_REF"));
        a->SetSerieRef(entero("SERIE_REF"));
        a->SetNumDocRef(entero("NUMDOC_REF"));
        a->SetImporteRef(q.field("IMPORTE_REF").isNull() ? 0.0 : q.field("IMPORTE_REF").asFloat());
        a->SetFacturaRef(entero("FACTURA_REF"));
        a->LoadMovimientos(aux);
        PortadoresAnticipos.push_back(std::move(doc));
        ReferenciasAnticipos.push_back(std::move(a));
    }
    q.close();
}

int TSalidaAlmacen::GuardarAnticipos(db::Statement &s) {
    db::Query aux(s.transaction());
    int total = 0;
    for (auto &a : Anticipos) {
        if (!a->Documento || a->Documento->GetNumero() == 0) a->SetDocumento(this);
        const TSalidaAlmacen &doc = *a->Documento;
        const char *palabra = doc.GetTipo() == 9 ? "Pedido " : doc.GetTipo() == 10 ? "Albarán " : "";
        char clave[48];
        std::snprintf(clave, sizeof clave, "%04d/%07d", doc.Serie->SERIE_, doc.GetNumero());
        a->SetConcepto(std::string("Anticipo ") + palabra + clave);
        total += a->Insertar(s);
    }

    GuardarReferenciasAnticipos(s);

    for (auto &a : Anticipos) {
        if (a->Movimientos.empty() || !a->Movimientos.front()) continue;
        TVencimiento *vto = a->Movimientos.front()->Vencimiento;
        if (!vto) vto = a.get();
        auto m = std::make_unique<TMvtoCarteraCobro>();
        m->SetVencimiento(vto);
        m->NUMERO = static_cast<std::uint16_t>(m->GetSiguienteNumero(aux));
        m->FECHA = a->FECHA;
        m->Concepto->SetConcepto(a->CON_CARTERA);
        m->Concepto->Consultar(aux);
        m->CONCEPTO = a->CONCEPTO;
        m->SetImporte(a->IMPORTE);
        m->CONTRAPARTIDA = m->Concepto->CONTRAPARTIDA;
        m->Vendedor.Assign(a->Vendedor);
        framework::SetSql(aux,
                          {"SELECT SUM(IMPORTE_REF) AS SUMA FROM REFERENCIASVTO ",
                           "WHERE VENCIMIENTO_=:VENCIMIENTO_ AND ES='S' AND (FACTURA_REF IS NOT NULL OR "
                           "FACTURA_REF>0)"},
                          {{"VENCIMIENTO_", a->VENCIMIENTO_}});
        aux.open();
        m->USADO = aux.isEmpty() || aux.field("SUMA").isNull() ? 0.0 : aux.field("SUMA").asFloat();
        aux.close();
        TMovimientoCartera &nuevo = *m;
        vto->Movimientos.push_back(std::move(m));
        nuevo.Insertar(s);
    }
    return total;
}

int TSalidaAlmacen::GuardarReferenciasAnticipos(db::Statement &s) {
    int filas = 0;
    for (const auto &a : ReferenciasAnticipos) {
        if (a->IMPORTE_REF == 0 || (a->NUMDOC_REF <= 0 && a->FACTURA_REF <= 0)) continue;
        const TSalidaAlmacen *doc = a->Documento;
        framework::SetSql(s,
                          {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ",
                           "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ", "FACTURA_REF, IMPORTE_REF, ES) ",
                           "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
                           ":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, 'S')"},
                          {{"VENCIMIENTO_", a->VENCIMIENTO_},
                           {"SERIE_", doc ? db::Value(doc->Serie->SERIE_) : db::Value()},
                           {"NUMERODOC_", doc ? db::Value(doc->GetNumero()) : db::Value()},
                           {"TIPODOC_", doc ? db::Value(doc->GetTipo()) : db::Value()},
                           {"TIPO_REF", a->TIPO_REF},
                           {"SERIE_REF", a->SERIE_REF},
                           {"NUMDOC_REF", a->NUMDOC_REF},
                           {"FACTURA_REF", a->FACTURA_REF > 0 ? db::Value(a->FACTURA_REF) : db::Value()},
                           {"IMPORTE_REF", a->IMPORTE_REF}});
        s.execute();
        filas += static_cast<int>(s.rowsAffected());
        s.close();
    }
    return filas;
}

void TSalidaAlmacen::EliminarAnticipos(db::Statement &s, bool conservarFacturas) {
    framework::SetSql(s,
                      {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
                       "SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VTOANTICOBRO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ ",
                       "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_)"},
                      {{"TIPO_", Tipo}, {"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->SERIE_}});
    s.execute();
    s.close();
    EliminarReferenciasAnticipos(s, conservarFacturas);
}

void TSalidaAlmacen::EliminarReferenciasAnticipos(db::Statement &s, bool conservarFacturas) {
    const SqlParams clave = {{"TIPO", Tipo}, {"DOC", Numero}, {"SERIE", Serie->SERIE_}};
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASVTO ",
                       "WHERE TIPO_REF=:TIPO AND SERIE_REF=:SERIE AND NUMDOC_REF=:DOC AND ES='S'"},
                      clave);
    s.execute();
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASVTO ",
                       "WHERE TIPODOC_=:TIPO AND SERIE_=:SERIE AND NUMERODOC_=:DOC AND ES='S'",
                       // Only an invoice writes FACTURA_REF.
                       conservarFacturas ? " AND FACTURA_REF IS NULL" : ""},
                      clave);
    s.execute();
    s.close();
}
