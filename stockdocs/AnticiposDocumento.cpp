#include "stockdocs/AnticiposDocumento.h"

#include "documents/Documento.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "tickets/TicketSql.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace stockdocs {

std::string ConceptoAnticipo(const TDocumento &doc) {
    const char *palabra = doc.GetTipo() == 9 ? "Pedido " : doc.GetTipo() == 10 ? "Albarán " : "";
    char clave[48];
    std::snprintf(clave, sizeof clave, "%04d/%07d", doc.Serie->SERIE_, doc.GetNumero());
    return std::string("Anticipo ") + palabra + clave;
}

bool InsertarMovimientoAnticipo(db::Query &aux, db::Statement &s, TVtoAnticipo &a,
                                std::unique_ptr<TMovimientoCartera> m, char lado) {
    if (a.Movimientos.empty() || !a.Movimientos.front()) return false;
    TVencimiento *vto = a.Movimientos.front()->Vencimiento;
    if (!vto) vto = &a;
    m->SetVencimiento(vto);
    m->NUMERO = static_cast<std::uint16_t>(m->GetSiguienteNumero(aux));
    m->FECHA = a.FECHA;
    m->Concepto->SetConcepto(a.CON_CARTERA);
    m->Concepto->Consultar(aux);
    m->CONCEPTO = a.CONCEPTO;
    m->SetImporte(a.IMPORTE);
    m->CONTRAPARTIDA = m->Concepto->CONTRAPARTIDA;
    framework::SetSql(aux,
                      {"SELECT SUM(IMPORTE_REF) AS IMP_USADO FROM REFERENCIASVTO ",
                       std::string("WHERE VENCIMIENTO_=:VENCIMIENTO_ AND ES='") + lado +
                           "' AND (FACTURA_REF IS NOT NULL OR FACTURA_REF>0)"},
                      {{"VENCIMIENTO_", a.VENCIMIENTO_}});
    aux.open();
    m->USADO = aux.isEmpty() || aux.field("IMP_USADO").isNull() ? 0.0 : aux.field("IMP_USADO").asFloat();
    aux.close();
    TMovimientoCartera &nuevo = *m;
    vto->Movimientos.push_back(std::move(m));
    nuevo.Insertar(s);
    return true;
}

int InsertarReferenciaAnticipo(db::Statement &s, const TVtoAnticipo &a, const TDocumento *doc, char lado) {
    return tickets::Ejecutar(
        s,
        {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ",
         "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ", "FACTURA_REF, IMPORTE_REF, ES) ",
         "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
         std::string(":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, '") + lado + "')"},
        {{"VENCIMIENTO_", a.VENCIMIENTO_},
         {"SERIE_", doc ? db::Value(doc->Serie->SERIE_) : db::Value()},
         {"NUMERODOC_", doc ? db::Value(doc->GetNumero()) : db::Value()},
         {"TIPODOC_", doc ? db::Value(doc->GetTipo()) : db::Value()},
         {"TIPO_REF", a.TIPO_REF},
         {"SERIE_REF", a.SERIE_REF},
         {"NUMDOC_REF", a.NUMDOC_REF},
         {"FACTURA_REF", a.FACTURA_REF > 0 ? db::Value(a.FACTURA_REF) : db::Value()},
         {"IMPORTE_REF", a.IMPORTE_REF}});
}

int EliminarVencimientosAnticipo(db::Statement &s, const TDocumento &doc, char lado) {
    const bool compra = lado == 'E';
    const char *numero = compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_";
    return tickets::Ejecutar(
        s,
        {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
         std::string("SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN ") + (compra ? "VTOANTIPAGO" : "VTOANTICOBRO") +
             " C ON C.VENCIMIENTO_=V.VENCIMIENTO_ ",
         std::string("WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.") + numero + "=:" + numero + ")"},
        {{"TIPO_", doc.GetTipo()}, {numero, doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}});
}

int EliminarReferenciasAnticipo(db::Statement &s, const TDocumento &doc, char lado, bool conservarFacturas) {
    const SqlParams clave = {{"TIPO", doc.GetTipo()}, {"DOC", doc.GetNumero()}, {"SERIE", doc.Serie->SERIE_}};
    const std::string es = std::string(" AND ES='") + lado + "'";
    framework::SetSql(s, {"DELETE FROM REFERENCIASVTO ", "WHERE TIPO_REF=:TIPO AND SERIE_REF=:SERIE AND NUMDOC_REF=:DOC" + es},
                      clave);
    s.execute();
    int filas = static_cast<int>(s.rowsAffected());
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASVTO ", "WHERE TIPODOC_=:TIPO AND SERIE_=:SERIE AND NUMERODOC_=:DOC" + es,
                       // Only an invoice writes FACTURA_REF.
                       conservarFacturas ? " AND FACTURA_REF IS NULL" : ""},
                      clave);
    s.execute();
    filas += static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

void ComprobarAnticipo(TDocumento &doc, double anticipoTotal) {
    const double a = RoundDecimals(std::fabs(anticipoTotal), 2);
    const double t = RoundDecimals(std::fabs(doc.Total), 2);
    if (a > 0 && a > t) throw std::runtime_error("El anticipo no puede superar el total del documento");
    if (a > 0 && t > 0 && a >= t) doc.SetCobrado(true);
}

}  // namespace stockdocs
