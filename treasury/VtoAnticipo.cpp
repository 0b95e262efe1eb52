/*
 * Runs the read that both kinds of advance share and deletes their later movements. A subclass
 * hands over its SQL and a callback; the base load of the first row comes first, then the origin
 * flags, then the callback that fills party and document, and last the new and modified marks are
 * cleared.
 */
#include "treasury/VtoAnticipo.h"

#include "treasury/MovimientoCartera.h"

void TVtoAnticipo::SetDatosReferencia(const db::Query &ds) {
    TIPO_REF = ds.field("TIPO_REF").asInteger();
    SERIE_REF = ds.field("SERIE_REF").asInteger();
    NUMDOC_REF = ds.field("NUMDOC_REF").asInteger();
    IMPORTE_REF = ds.field("IMPORTE_REF").asFloat();
    FACTURA_REF = ds.field("FACTURA_REF").asInteger();
}

int TVtoAnticipo::EliminarMovimientos(db::Statement &s) {
    // The side letter goes into the text, the id is bound; NUMERO>1 spares the opening movement.
    const std::string lado = EsCliente() ? "C" : "P";
    return framework::Ejecutar(s,
                               {"DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='" + lado +
                                "' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1 AND SUBTIPO='A'"},
                               {{"VENCIMIENTO_", VENCIMIENTO_}});
}

int TVtoAnticipo::ConsultarAnticipo(db::Query &q, const std::vector<std::string> &sql,
                                    const std::function<void(const db::Query &)> &cargar) {
    framework::SetSql(q, sql, {{"VENCIMIENTO_", VENCIMIENTO_}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        // A NULL type turns both flags off, so a reread keeps none from an earlier row.
        const db::Field tipo = q.field("TIPO_");
        DesdePedido = !tipo.isNull() && tipo.asInteger() == 9;
        DesdeAlbaran = !tipo.isNull() && tipo.asInteger() == 10;
        cargar(q);
        // An advance's read takes no seller; its save gives back the stored one.
        Leido({{"VENDEDOR_", "VTO_VENDEDOR_"}});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

std::unique_ptr<TMovimientoCartera> TVtoAnticipo::CrearMovimiento() { return MovimientoInicial(); }
