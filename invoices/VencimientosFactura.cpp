/*
 * Runs the SQL and treasury steps that tie an invoice to its due dates and to the advances used on
 * it. One set of statements serves sales and purchases, because LadoFactura supplies the side
 * table, the mirror column and the side letter. The functions share no state beyond the caller's
 * transaction, and none commits. Order matters: DevolverAnticiposUsados reads the mirror movements
 * of the due dates, so it has to run before BorrarVencimientos removes them.
 */
#include "invoices/VencimientosFactura.h"

#include "documents/Documento.h"
#include "framework/Contador.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "treasury/MovimientoCartera.h"

#include <string>

namespace facturas {

namespace {

SqlParams Clave(int serie, int factura) { return {{"FACTURA_", factura}, {"SERIE_", serie}}; }

// The invoice's due dates, as a subquery.
std::string VencimientosDe(const LadoFactura &lado) {
    // The text carries its own :FACTURA_ and :SERIE_ placeholders, so a statement that embeds it
    // must also bind Clave. The table name is concatenated because SQL cannot bind an identifier.
    return std::string("select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN ") + lado.tablaVencimientos +
           " C ON C.VENCIMIENTO_=V.VENCIMIENTO_ AND C.FACTURA_=:FACTURA_ AND C.SERIE_=:SERIE_";
}

double Real(const db::Field &f) { return f.isNull() ? 0.0 : f.asFloat(); }

}  // namespace

double DevolverAnticiposUsados(db::Statement &s, const LadoFactura &lado, int serie, int factura) {
    db::Query espejos(s.transaction());
    // A second statement is needed because the cursor of `espejos` stays open while each row runs
    // its update.
    db::Statement devolver(s.transaction());
    framework::SetSql(espejos,
                      {std::string("SELECT M.VTO_REF, M.NUM_REF, M.") + lado.columnaEspejo +
                           " AS IMPORTE from MOVIMIENTOCARTERA M",
                       "WHERE (M.VENCIMIENTO_ IN (" + VencimientosDe(lado) + ")) ", "AND M.NUMERO > 1"},
                      Clave(serie, factura));
    espejos.open();
    double total = 0.0;
    for (; !espejos.eof(); espejos.next()) {
        // A payment recorded on the due date mirrors nothing.
        if (espejos.field("VTO_REF").isNull()) continue;
        // Mirrors of 25 and 20 lower the USADO of their two advances by 25 and 20, and the
        // function returns 45.
        const double importe = Real(espejos.field("IMPORTE"));
        // Taken from what is stored now: another terminal's use of the same
        // advance meanwhile stays, and its change not yet committed is waited for.
        framework::EjecutarContador(devolver,
                                    {"UPDATE MOVIMIENTOCARTERA SET USADO = COALESCE(USADO, 0) - :IMPORTE ",
                                     "WHERE VENCIMIENTO_=:VTO_REF AND NUMERO=:NUM_REF"},
                                    {{"IMPORTE", importe},
                                     {"VTO_REF", espejos.field("VTO_REF").value()},
                                     {"NUM_REF", espejos.field("NUM_REF").value()}});
        total += importe;
    }
    espejos.close();
    return total;
}

bool AplicarAnticipo(db::Statement &s, db::Query &q, TVtoAnticipo &anticipo, TVencimiento &ultimo,
                     const LadoFactura &lado, int serie, int factura, double &aplicado) {
    anticipo.Consultar(q);
    anticipo.LoadMovimientos(q);
    // Points into anticipo.Movimientos, which keeps ownership, so the list must not be reloaded
    // while this is in use.
    TMovimientoCartera *segundo = nullptr;
    for (const auto &m : anticipo.Movimientos)
        if (m && m->NUMERO == 2) {
            segundo = m.get();
            break;
        }
    // `aplicado` is left untouched here, and AplicarAnticipos neither adds it nor marks the
    // advance as applied.
    if (!segundo) return false;
    // The sum comes from the invoice's references, so they must be written beforehand. The same
    // figure goes to USADO and to the mirror, which lets DevolverAnticiposUsados give back exactly
    // what was taken.
    aplicado = anticipo.GetSumaUsado(q, 0, serie, 0, factura, lado.es);
    segundo->ActualizarUsado(s, aplicado);
    ultimo.AddMovimientoRef(q, *segundo, aplicado);
    return true;
}

double ImporteVencimientos(db::Query &q, const LadoFactura &lado, int serie, int factura) {
    framework::SetSql(q,
                      {std::string("SELECT SUM(V.IMPORTE) AS IMPORTE FROM VENCIMIENTO V JOIN ") + lado.tablaVencimientos +
                           " C ON C.VENCIMIENTO_=V.VENCIMIENTO_",
                       "WHERE C.FACTURA_=:FACTURA_ AND C.SERIE_=:SERIE_"},
                      Clave(serie, factura));
    q.open();
    // SUM over no rows still yields one row holding NULL, so the empty check alone would not be
    // enough; Real turns that NULL into 0.
    const double importe = q.isEmpty() ? 0.0 : Real(q.field("IMPORTE"));
    q.close();
    return importe;
}

int BorrarVencimientos(db::Statement &s, const LadoFactura &lado, int serie, int factura) {
    return framework::Ejecutar(s, {"delete from VENCIMIENTO where VENCIMIENTO_ IN (" + VencimientosDe(lado) + ")"},
                               Clave(serie, factura));
}

void EliminarReferenciasAnticipos(db::Statement &s, const LadoFactura &lado, int serie, int factura) {
    // Rows whose FACTURA_REF is NULL, such as an advance applied to a delivery note, never match
    // and stay.
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASVTO ",
                       std::string("WHERE SERIE_REF=:serie and FACTURA_REF=:doc and ES='") + lado.es + "'"},
                      {{"serie", serie}, {"doc", factura}});
    s.execute();
    s.close();
}

// `doc` may be null, but a given one must have its Serie set, since it is dereferenced.
int InsertarReferenciaAnticipo(db::Statement &s, const LadoFactura &lado, int vencimiento, const TDocumento *doc,
                               int serie, int factura, double importe) {
    return framework::Ejecutar(
        s,
        {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ",
         "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ", "FACTURA_REF, IMPORTE_REF, ES) ",
         "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
         std::string(":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, '") + lado.es + "')"},
        {{"VENCIMIENTO_", vencimiento},
         {"SERIE_", doc ? db::Value(doc->Serie->SERIE_) : db::Value()},
         {"NUMERODOC_", doc ? db::Value(doc->GetNumero()) : db::Value()},
         {"TIPODOC_", doc ? db::Value(doc->GetTipo()) : db::Value()},
         {"TIPO_REF", db::Value()},
         {"SERIE_REF", serie},
         {"NUMDOC_REF", db::Value()},
         {"FACTURA_REF", factura},
         {"IMPORTE_REF", importe}});
}

}  // namespace facturas
