/*
 * Keeps the rows that depend on a stored document in step when its key changes or its lines are
 * served. The side letter picks the tables: 'E' for goods in, otherwise goods out. The
 * served-state functions meet in EscribirServidoPedido, which writes the order's header and then
 * marks the object; one caller takes the state from orders read again, the other from the stored
 * lines. The discount cascade at the end works on a line in memory and touches no table.
 */
#include "stockdocs/RenumeracionDocumento.h"

#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/LineasDocumento.h"

#include <string>
#include <vector>

namespace stockdocs {

int RenumerarDocumento(db::Statement &s, const TDocumento &doc, char lado, int serieAnterior, int numeroAnterior) {
    const bool compra = lado == 'E';
    const std::string es(1, lado);
    // The document must already carry its new series and number, since the old pair comes only
    // from the arguments. The type is the same before and after. One parameter set serves every
    // statement because each uses all five names.
    const SqlParams clave = {{"NEW_SERIE", doc.Serie->SERIE_},
                             {"NEW_NUMERO", doc.GetNumero()},
                             {"OLD_NUMERO", numeroAnterior},
                             {"OLD_SERIE", serieAnterior},
                             {"TIPO_", doc.GetTipo()}};
    // Builds one UPDATE from the table and its own names for the key columns. Moving 3/7 to 4/1
    // sets series 4 and number 1 where the row holds series 3, number 7 and this type.
    auto mover = [&](const std::string &tabla, const std::string &serie, const std::string &numero,
                     const std::string &tipo, const std::string &condicion) {
        return framework::Ejecutar(
            s,
            {"UPDATE " + tabla + " SET ", serie + "=:NEW_SERIE , " + numero + "=:NEW_NUMERO",
             "WHERE " + numero + "=:OLD_NUMERO AND " + serie + "=:OLD_SERIE AND " + tipo + "=:TIPO_" + condicion},
            clave);
    };
    const std::string referencias = compra ? "REFERENCIASENTRADA" : "REFERENCIASSALIDA";
    mover(compra ? "LINEAENTRADA" : "LINEASALIDA", "SERIE_", "NUMERO_", "TIPO_", "");
    // Both sides share this table, and a goods-in document can have the same type, series and
    // number as a goods-out one, so ES keeps the other side's rows out.
    mover("INTST_DECLARACION", "SERIE_", "NUMERO_", "TIPO_", " AND ES='" + es + "'");
    mover(referencias, "SERIE_", "NUMERO_", "TIPO_", "");
    // Either reference table may name this document as the target, whichever side holds the
    // reference, so both are searched and ES_REF tells the side.
    for (const char *tabla : {"REFERENCIASSALIDA", "REFERENCIASENTRADA"})
        mover(tabla, "SERIE_REF", "NUMERO_REF", "TIPO_REF", " AND ES_REF='" + es + "'");
    // Only the header's count is kept for the result; the counts of the other tables are dropped.
    const int filas = mover(compra ? "ENTRADAALMACEN" : "SALIDAALMACEN", "SERIE_",
                            compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_", "TIPO_", "");
    mover(compra ? "VTOANTIPAGO" : "VTOANTICOBRO", "SERIE_", compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_", "TIPO_", "");
    // An advance reference has two ends, the holder's key and the referenced key, so the table is
    // updated once for each.
    mover("REFERENCIASVTO", "SERIE_", "NUMERODOC_", "TIPODOC_", " AND ES='" + es + "'");
    mover("REFERENCIASVTO", "SERIE_REF", "NUMDOC_REF", "TIPO_REF", " AND ES='" + es + "'");
    return filas;
}

int ActualizarServidoPedidos(db::Statement &s, const TDocumento &nota, const std::vector<TDocumento *> &pedidos,
                             char lado, const char *prefijo) {
    framework::TRecuerdo servido;
    // The served states are recorded before any order is read again, so a failed save can give
    // them back. Empty entries are skipped here and in the write.
    for (TDocumento *pedido : pedidos)
        if (pedido) pedido->RecordarServido(servido);
    const auto escribir = [&] {
        int filas = 0;
        db::Query q(s.transaction());
        for (TDocumento *pedido : pedidos) {
            if (!pedido) continue;
            // Reading the order again first makes GetEstadoServido reflect the stored data, not
            // what the object held.
            pedido->Consultar(q);
            filas = EscribirServidoPedido(s, *pedido, lado, pedido->GetEstadoServido());
        }
        return filas;
    };
    // A failure already shown yields no value, which becomes 0 rows.
    return framework::GuardarEnteroMostrando(s, nota.NombreDocumento(), servido, escribir,
                                             [prefijo](const std::exception &e) { MostrarError(prefijo, e); })
        .value_or(0);
}

int GuardarServidoPedido(db::Statement &s, TDocumento &pedido, char lado) {
    const SqlParams clave = {
        {"TIPO_", pedido.GetTipo()}, {"SERIE_", pedido.Serie->SERIE_}, {"NUMERO_", pedido.GetNumero()}};
    std::vector<int> estados;
    db::Query q(s.transaction());
    framework::SetSql(q,
                      {lado == 'E' ? "SELECT SERVIDO FROM LINEAENTRADA" : "SELECT SERVIDO FROM LINEASALIDA",
                       "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_"},
                      clave);
    q.open();
    // The states come from the stored lines, so the order object need not have its lines loaded or
    // current.
    for (q.first(); !q.eof(); q.next()) estados.push_back(q.field(0).asInteger());
    q.close();
    return EscribirServidoPedido(s, pedido, lado, EstadoDeEstados(estados));
}

int EscribirServidoPedido(db::Statement &s, TDocumento &pedido, char lado, int servido) {
    const bool compra = lado == 'E';
    const std::string numero = compra ? "NUMEROENTRADA_" : "NUMEROSALIDA_";
    // A served order is stored as under way; one not served keeps its state.
    const bool enCurso = servido == 1 || servido == 2;
    // State 1 is fully served and 2 partly. Both also set ESTADOPEDIDO to 1; state 0 writes
    // SERVIDO alone, so an ESTADOPEDIDO already at 1 stays there.
    const int filas = framework::Ejecutar(
        s,
        {compra ? "UPDATE ENTRADAALMACEN SET " : "UPDATE SALIDAALMACEN SET ",
         enCurso ? "SERVIDO =:SERVIDO, ESTADOPEDIDO=1" : "SERVIDO =:SERVIDO",
         "WHERE " + numero + " =:" + numero + " AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        {{"SERVIDO", servido}, {numero, pedido.GetNumero()}, {"SERIE_", pedido.Serie->SERIE_}, {"TIPO_", 9}});
    // Runs after the statement, so an exception leaves the object's state untouched.
    pedido.MarcarServido(servido);
    return filas;
}

// Each discount applies to what the earlier ones left, so the order of the calls matters. With
// price 10, quantity 10 and discounts of 10, 10, 5 and 0 percent, the gross is 100 and the amounts
// are 10, 9 (of 90), 4.05 (of 81) and 0.
void CalcularDescuentosLinea(TLineaAlmacen &linea) {
    const double bruto = linea.PRECIO * linea.CANTIDAD;
    linea.SetImpDto(bruto * linea.DTO / 100);
    linea.SetImpDto2((bruto - linea.IMPDTO) * linea.DTO2 / 100);
    linea.SetImpDto3((bruto - linea.IMPDTO - linea.IMPDTO2) * linea.DTO3 / 100);
    linea.SetImpDto4((bruto - linea.IMPDTO - linea.IMPDTO2 - linea.IMPDTO3) * linea.DTO4 / 100);
}

}  // namespace stockdocs
