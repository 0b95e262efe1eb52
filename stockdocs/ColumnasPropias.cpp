/*
 * Turns header values into what the database columns take, rereads a document's header row,
 * deletes an order's references and vets its advance. The functions keep no state of their own:
 * the caller supplies the query or statement, and the document supplies the number, series and
 * type that form the key. The side letter picks tables and columns, and whatever is not 'E' is
 * handled as goods out.
 */
#include "stockdocs/ColumnasPropias.h"

#include "documents/Documento.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace stockdocs {

db::Value FechaONula(db::DateTime fecha) {
    // Only the day count decides: 0.75 (a time with no day) truncates to 0 and gives NULL, while
    // 1.25 is kept with its time.
    return std::trunc(fecha.days()) != 0 ? db::Value(fecha) : db::Value();
}

std::string NombreProveedor(const TProveedor &proveedor, const TPosibleProveedor &posible) {
    return posible.POSIBLEPROVEEDOR_.empty() ? proveedor.NOMBRE : posible.NOMBRE;
}

int LeerPropio(db::Query &q, const TDocumento &doc, char lado, const std::function<void(const db::Query &)> &leer) {
    const bool compra = lado == 'E';
    const std::string numero = compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_";
    framework::SetSql(q,
                      {compra ? "SELECT * FROM entradaalmacen WHERE numeroentrada_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ "
                                "AND TIPO_ = :TIPO_"
                              : "SELECT * FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND "
                                "TIPO_ = :TIPO_"},
                      {{numero, doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}, {"TIPO_", doc.GetTipo()}});
    q.open();
    const int filas = q.recordCount();
    // The callback runs while the query is still open, so it has to take its columns before
    // returning.
    if (filas > 0) leer(q);
    q.close();
    return filas;
}

int EliminarReferenciasDocumento(db::Statement &s, const TDocumento &doc, char lado) {
    const std::string es(1, lado);
    const SqlParams clave = {{"NUMERO_", doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}, {"TIPO_", doc.GetTipo()},
                             {"ES", es}, {"ES_REF", es}};
    const bool compra = lado == 'E';
    int filas = 0;
    for (const char *tabla : {compra ? "DELETE FROM REFERENCIASENTRADA" : "DELETE FROM REFERENCIASSALIDA ",
                              compra ? "DELETE FROM REFERENCIASSALIDA" : "DELETE FROM REFERENCIASENTRADA"})
        filas = framework::Ejecutar(
            s,
            {tabla, "WHERE (NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ",
             "AND ES=:ES) ", "OR (NUMERO_REF=:NUMERO_ AND SERIE_REF=:SERIE_ AND TIPO_REF=:TIPO_ ",
             "AND ES_REF=:ES_REF) "},
            clave);
    return filas;
}

bool AnticipoPedidoAdmitido(double anticipoTotal, double totalDocumento) {
    // Rounding comes before comparing, so a fraction of a cent cannot refuse the save: 100.004
    // against 100.00 passes, 100.01 does not. A zero or negative advance passes whatever the
    // total.
    const double anticipo = RoundDecimals(anticipoTotal, 2);
    const double total = RoundDecimals(totalDocumento, 2);
    if (anticipo <= 0 || total >= anticipo) return true;
    ShowCustomMessage("El anticipo no puede superar el total del documento", framework::applicationTitle(),
                      mb::IconInformation | mb::Ok);
    return false;
}

}  // namespace stockdocs
