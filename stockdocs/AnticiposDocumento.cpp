/*
 * Stores, changes and removes the advance payments of sales and purchase documents, and checks
 * them against the document. An advance is a VENCIMIENTO row tied to its document through
 * VTOANTICOBRO or VTOANTIPAGO, with movements in MOVIMIENTOCARTERA and applications in
 * REFERENCIASVTO. The side letter selects between the two directions, 'E' being the purchase side,
 * while TLadoAnticipos supplies the table and column names that differ. Updates compare the
 * advance with the row as it was read, write the changed movement and side columns, and then
 * remember the written values for the next comparison.
 */
#include "stockdocs/AnticiposDocumento.h"

#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace stockdocs {

// Type 9, series 3, number 125 gives "Anticipo Pedido 0003/0000125"; types other than 9 and 10 get
// no word between. The widths are minimums, so longer numbers are not cut, and two full ints with
// the slash still fit the buffer.
std::string ConceptoAnticipo(const TDocumento &doc) {
    const char *palabra = doc.GetTipo() == 9 ? "Pedido " : doc.GetTipo() == 10 ? "Albarán " : "";
    char clave[48];
    std::snprintf(clave, sizeof clave, "%04d/%07d", doc.Serie->SERIE_, doc.GetNumero());
    return std::string("Anticipo ") + palabra + clave;
}

// Adds a movement to an advance that already has its first one; without that first movement in
// memory it returns false and the movement passed in is discarded. On success the due date owns
// the movement, which is numbered and stored by InsertarSiguiente().
bool InsertarMovimientoAnticipo(db::Query &aux, db::Statement &s, TVtoAnticipo &a,
                                std::unique_ptr<TMovimientoCartera> m, char lado) {
    if (a.Movimientos.empty() || !a.Movimientos.front()) return false;
    // The first movement may point at another due date object; the advance itself is used only
    // when it points at none.
    TVencimiento *vto = a.Movimientos.front()->Vencimiento;
    if (!vto) vto = &a;
    m->SetVencimiento(vto);
    m->FECHA = a.FECHA;
    m->Concepto->SetConcepto(a.CON_CARTERA);
    // The concept has to be read before its CONTRAPARTIDA is copied to the movement below.
    m->Concepto->Consultar(aux);
    m->CONCEPTO = a.CONCEPTO;
    m->SetImporte(a.IMPORTE);
    m->CONTRAPARTIDA = m->Concepto->CONTRAPARTIDA;
    // The used part is what this advance has applied on this side in rows bearing an invoice;
    // applications without an invoice do not count.
    framework::SetSql(aux,
                      {"SELECT SUM(IMPORTE_REF) AS IMP_USADO FROM REFERENCIASVTO ",
                       std::string("WHERE VENCIMIENTO_=:VENCIMIENTO_ AND ES='") + lado +
                           "' AND (FACTURA_REF IS NOT NULL OR FACTURA_REF>0)"},
                      {{"VENCIMIENTO_", a.VENCIMIENTO_}});
    aux.open();
    // A SUM over no rows still returns one row holding NULL, so the null test is what turns "never
    // applied" into 0.
    m->USADO = aux.isEmpty() || aux.field("IMP_USADO").isNull() ? 0.0 : aux.field("IMP_USADO").asFloat();
    aux.close();
    // Taken before the move, after which m is null. The object itself does not move, so the
    // reference stays good while the vector owns it.
    TMovimientoCartera &nuevo = *m;
    vto->Movimientos.push_back(std::move(m));
    nuevo.InsertarSiguiente(aux, s);
    return true;
}

// Parameters for one REFERENCIASVTO row, named as InsertarAplicacion() expects them. Without a
// document its three columns are NULL, and an invoice number of 0 or less is also stored as NULL,
// which keeps it out of the used sum.
SqlParams Aplicacion(const TVtoAnticipo &a, const TDocumento *doc) {
    return {{"VENCIMIENTO_", a.VENCIMIENTO_},
            {"SERIE_", doc ? db::Value(doc->Serie->SERIE_) : db::Value()},
            {"NUMERODOC_", doc ? db::Value(doc->GetNumero()) : db::Value()},
            {"TIPODOC_", doc ? db::Value(doc->GetTipo()) : db::Value()},
            {"TIPO_REF", a.TIPO_REF},
            {"SERIE_REF", a.SERIE_REF},
            {"NUMDOC_REF", a.NUMDOC_REF},
            {"FACTURA_REF", a.FACTURA_REF > 0 ? db::Value(a.FACTURA_REF) : db::Value()},
            {"IMPORTE_REF", a.IMPORTE_REF}};
}

// The invoice is part of the key, so one advance applied to the same document under two invoices
// makes two distinct rows. The names match those of Aplicacion().
const std::vector<std::string> &ClaveAplicacion() {
    static const std::vector<std::string> clave = {"VENCIMIENTO_", "TIPO_REF", "SERIE_REF", "NUMDOC_REF",
                                                   "FACTURA_REF"};
    return clave;
}

// The side goes into the statement as a literal, so fila needs no ES entry.
int InsertarAplicacion(db::Statement &s, const SqlParams &fila, char lado) {
    return framework::Ejecutar(
        s,
        {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ",
         "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ", "FACTURA_REF, IMPORTE_REF, ES) ",
         "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
         std::string(":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, '") + lado + "')"},
        fila);
}

// The due dates are found through the side's table, so its rows for this document must still exist
// when this runs.
int EliminarVencimientosAnticipo(db::Statement &s, const TDocumento &doc, char lado) {
    const bool compra = lado == 'E';
    const char *numero = compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_";
    return framework::Ejecutar(
        s,
        {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
         std::string("SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN ") + (compra ? "VTOANTIPAGO" : "VTOANTICOBRO") +
             " C ON C.VENCIMIENTO_=V.VENCIMIENTO_ ",
         std::string("WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.") + numero + "=:" + numero + ")"},
        {{"TIPO_", doc.GetTipo()}, {numero, doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}});
}

// Clears both directions: applications made to this document, then those recorded as coming from
// it. A row that is both goes with the first delete and is counted once, so 2 rows followed by 3
// returns 5.
int EliminarReferenciasAnticipo(db::Statement &s, const TDocumento &doc, char lado) {
    const int filas = EliminarAplicacionesA(s, doc, lado);
    return filas + framework::Ejecutar(
        s,
        {"DELETE FROM REFERENCIASVTO ",
         std::string("WHERE TIPODOC_=:TIPO AND SERIE_=:SERIE AND NUMERODOC_=:DOC AND ES='") +
             lado + "'"},
        {{"TIPO", doc.GetTipo()}, {"DOC", doc.GetNumero()}, {"SERIE", doc.Serie->SERIE_}});
}

int EliminarAplicacionesA(db::Statement &s, const TDocumento &doc, char lado) {
    return framework::Ejecutar(
        s,
        {"DELETE FROM REFERENCIASVTO ",
         std::string("WHERE TIPO_REF=:TIPO AND SERIE_REF=:SERIE AND NUMDOC_REF=:DOC AND ES='") + lado +
             "'"},
        {{"TIPO", doc.GetTipo()}, {"DOC", doc.GetNumero()}, {"SERIE", doc.Serie->SERIE_}});
}

// Narrower than EliminarAplicacionesA(): it removes only applications whose advance is still found
// in the side's table with its due date. Rows failing that join stay stored.
int EliminarAplicacionesLeidas(db::Statement &s, const TDocumento &doc, char lado) {
    const std::string anticipos = lado == 'E' ? "VTOANTIPAGO" : "VTOANTICOBRO";
    return framework::Ejecutar(s,
                               {"DELETE FROM REFERENCIASVTO R ",
                                std::string("WHERE R.TIPO_REF=:TIPO AND R.SERIE_REF=:SERIE AND R.NUMDOC_REF=:DOC AND "
                                            "R.ES='") + lado + "' ",
                                "AND EXISTS (SELECT 1 FROM " + anticipos + " VA JOIN VENCIMIENTO V ON "
                                "V.VENCIMIENTO_=VA.VENCIMIENTO_ WHERE VA.VENCIMIENTO_=R.VENCIMIENTO_)"},
                               {{"TIPO", doc.GetTipo()}, {"DOC", doc.GetNumero()}, {"SERIE", doc.Serie->SERIE_}});
}

int BorrarAnticipo(db::Statement &s, int id) {
    return framework::Ejecutar(s, {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_=:VENCIMIENTO_"}, {{"VENCIMIENTO_", id}});
}

db::Value TerceroAnticipos(const TSalidaAlmacen &doc) { return doc.Cliente.CLIENTE_; }
db::Value TerceroAnticipos(const TEntradaAlmacen &doc) { return doc.Proveedor->PROVEEDOR_; }

// One list serves both for detecting changes and for writing, so a value has to take the same form
// in both uses; that is why a concept of 0 becomes NULL already here.
SqlParams EscrituraAnticipo(const TVtoAnticipo &a, const db::Value &tercero, const TLadoAnticipos &lado) {
    SqlParams p = a.Parametros();
    p.insert(p.end(), {{lado.tercero, tercero},
                       {"NUMERO", static_cast<int>(a.NUMERO)},
                       {"CON_CARTERA", a.CON_CARTERA == 0 ? db::Value() : db::Value(a.CON_CARTERA)}});
    return p;
}

// Collects all the codes and closes q before returning, which lets ComprobarAnticiposQuitados()
// reuse the same query inside its loop over the result.
std::set<int> AnticiposGuardados(db::Query &q, const TDocumento &doc, const TLadoAnticipos &lado) {
    framework::SetSql(q,
                      {std::string("SELECT VENCIMIENTO_ FROM ") + lado.tabla,
                       std::string("WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND ") + lado.numero + "=:NUMERO"},
                      {{"TIPO_", doc.GetTipo()}, {"SERIE_", doc.Serie->SERIE_}, {"NUMERO", doc.GetNumero()}});
    q.open();
    std::set<int> ids;
    for (; !q.eof(); q.next()) ids.insert(q.field("VENCIMIENTO_").asInteger());
    q.close();
    return ids;
}

// Stored advances missing from presentes are the ones about to be removed; the first that has been
// used stops the save by throwing. Nothing is deleted here.
void ComprobarAnticiposQuitados(db::Query &q, const TDocumento &doc, const std::set<int> &presentes,
                                const TLadoAnticipos &lado) {
    for (int id : AnticiposGuardados(q, doc, lado)) {
        if (presentes.count(id)) continue;
        // Movements 1 and 2 belong to every untouched advance and count as no use. Movement 2 with
        // USADO 30 counts 1, as does a movement 3, an application, or a movement elsewhere that
        // refers to this due date. RDB$DATABASE is Firebird's one-row table, so a row always comes
        // back.
        framework::SetSql(
            q,
            {"SELECT (SELECT COUNT(*) FROM MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_=:ID AND (M.NUMERO>2 OR "
             "(M.NUMERO=2 AND M.USADO<>0))) + ",
             "(SELECT COUNT(*) FROM REFERENCIASVTO R WHERE R.VENCIMIENTO_=:ID) + ",
             "(SELECT COUNT(*) FROM MOVIMIENTOCARTERA E WHERE E.VTO_REF=:ID) AS USOS FROM RDB$DATABASE"},
            {{"ID", id}});
        q.open();
        const bool usado = q.field("USOS").asInteger() > 0;
        q.close();
        if (usado)
            throw framework::ERechazo(doc.NombreDocumento(), framework::Escritura::Guardar,
                                      Format("no se puede quitar el anticipo %0.7d, que ya se ha usado o tiene "
                                             "movimientos posteriores.",
                                             id));
    }
}

// The salesman is set before the movement is handed over, since ownership passes with the call.
bool InsertarSegundoMovimiento(db::Query &aux, db::Statement &s, TVtoAnticipo &a, char lado) {
    auto m = a.CrearMovimiento();
    m->Vendedor.Assign(a.Vendedor);
    return InsertarMovimientoAnticipo(aux, s, a, std::move(m), lado);
}

namespace {

// One row's UPDATE over the columns in `columnas` (none: nothing run).
void EscribirColumnas(db::Statement &s, const std::string &tabla, SqlParams columnas, const std::string &donde,
                      const SqlParams &clave) {
    if (columnas.empty()) return;
    // The text is built before the key is added, so the key parameters never appear among the
    // columns being set.
    const std::vector<std::string> sql = framework::TextoUpdate(tabla, columnas, donde);
    columnas.insert(columnas.end(), clave.begin(), clave.end());
    framework::Ejecutar(s, sql, columnas);
}

}  // namespace

// Writes an advance already stored, touching the side row and movements 1 and 2 only in columns
// whose values differ from those read. If no parameter differs, nothing is written at all.
void ActualizarAnticipo(db::Statement &s, db::Query &aux, TVtoAnticipo &a, const db::Value &tercero,
                        const TLadoAnticipos &lado) {
    const SqlParams escritos = EscrituraAnticipo(a, tercero, lado);
    const auto cambiado = [&](const std::string &parametro) { return !a.Fila.ComoSeLeyo(parametro, escritos); };
    if (std::none_of(escritos.begin(), escritos.end(), [&](const auto &p) { return cambiado(p.first); })) return;

    a.Actualizar(s);
    const SqlParams id = {{"VENCIMIENTO_", a.VENCIMIENTO_}};
    const std::string donde = "WHERE VENCIMIENTO_=:VENCIMIENTO_";
    SqlParams ladoFila;
    if (cambiado(lado.tercero)) ladoFila.emplace_back(lado.tercero, tercero);
    if (cambiado("NUMERO")) ladoFila.emplace_back("NUMERO", static_cast<int>(a.NUMERO));
    EscribirColumnas(s, lado.tabla, ladoFila, donde, id);

    // Evaluated while a.Fila still holds the old row; RecordarEscritura() at the end replaces that
    // basis, so it must stay last.
    const bool fecha = cambiado("FECHA"), importe = cambiado("IMPORTE"), concepto = cambiado("CON_CARTERA");
    // Movement 1 books the whole amount on the side's opening column.
    SqlParams primero;
    if (fecha) primero.emplace_back("FECHA", a.FECHA.date());
    // A customer advance changed from 100 to 150 gets DEBE 150 on movement 1; a supplier one gets
    // HABER 150.
    if (importe) primero.emplace_back(a.EsCliente() ? "DEBE" : "HABER", a.IMPORTE);
    EscribirColumnas(s, "MOVIMIENTOCARTERA", primero, donde + " AND NUMERO=1", id);

    // A scratch movement, neither inserted nor added to the advance: it exists so that
    // SetImporte() works out the debit and credit figures as it would for a new one.
    const std::unique_ptr<TMovimientoCartera> segundo = a.CrearMovimiento();
    TMovimientoCartera &m = *segundo;
    m.SetVencimiento(&a);
    m.Concepto->SetConcepto(a.CON_CARTERA);
    m.Concepto->Consultar(aux);
    // Both start at 0 and both are written below, so when a new concept moves the amount to the
    // opposite column, the old column is cleared in the stored row.
    m.DEBE = m.HABER = 0;
    m.SetImporte(a.IMPORTE);
    SqlParams movimiento2;
    if (fecha) movimiento2.emplace_back("FECHA", a.FECHA.date());
    if (concepto) {
        movimiento2.emplace_back("CONCEPTO_", a.CON_CARTERA == 0 ? db::Value() : db::Value(a.CON_CARTERA));
        movimiento2.emplace_back("CONTRAPARTIDA", m.Concepto->CONTRAPARTIDA.empty()
                                                      ? db::Value()
                                                      : db::Value(m.Concepto->CONTRAPARTIDA));
    }
    // Either change rewrites the pair, because the concept can alter the column even when the
    // amount is the same.
    if (importe || concepto) movimiento2.insert(movimiento2.end(), {{"DEBE", m.DEBE}, {"HABER", m.HABER}});
    if (cambiado("VENDEDOR_"))
        movimiento2.emplace_back("VENDEDOR_", a.Vendedor.VENDEDOR_.empty() ? db::Value() : db::Value(a.Vendedor.VENDEDOR_));
    EscribirColumnas(s, "MOVIMIENTOCARTERA", movimiento2, donde + " AND NUMERO=2", id);
    RecordarEscritura(a, escritos);
}

// Devolver() is given a copy, so escritos stays exactly as written for the Leer() call that
// follows.
void RecordarEscritura(TVtoAnticipo &a, const SqlParams &escritos) {
    SqlParams guardados = escritos;
    a.Fila.Devolver(guardados);
    a.Fila.Leer(guardados, escritos, {"VENCIMIENTO_"});
}

// Signs are dropped and both figures rounded to cents, so a return of -100 with an advance of -100
// compares as 100 against 100. An advance of 120.004 on a total of 120 counts as equal and marks
// the document collected; 120.01 throws. A smaller advance leaves the collected mark as it was,
// and any advance of a cent or more on a zero total is refused.
void ComprobarAnticipo(TDocumento &doc, double anticipoTotal) {
    const double a = RoundDecimals(std::fabs(anticipoTotal), 2);
    const double t = RoundDecimals(std::fabs(doc.Total), 2);
    if (a > 0 && a > t) throw std::runtime_error("El anticipo no puede superar el total del documento");
    if (a > 0 && t > 0 && a >= t) doc.SetCobrado(true);
}

}  // namespace stockdocs
