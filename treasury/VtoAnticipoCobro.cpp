/*
 * Stores customer advances and reads them back. Insertar takes the side row's keys from the
 * attached document; Consultar gives its join to the shared read and rebuilds customer and
 * document in the callback. Documento is the pointer in use whether the caller or documentoPropio_
 * owns the object, so a change to one must keep the other in step.
 */
#include "treasury/VtoAnticipoCobro.h"

#include "framework/Serie.h"
#include "parties/Cliente.h"
#include "stockdocs/SalidaAlmacen.h"

TVtoAnticipoCobro::TVtoAnticipoCobro() : Cliente(std::make_unique<TCliente>()) { NombreObjeto = "Anticipo Cobro"; }

// The customer, then a document a read built; never the caller's document.
TVtoAnticipoCobro::~TVtoAnticipoCobro() {
    // Left alone, members go in reverse order of declaration, the document first; the explicit
    // resets put the customer ahead.
    Cliente.reset();
    documentoPropio_.reset();
}

void TVtoAnticipoCobro::SetDocumento(TSalidaAlmacen *documento) {
    // Passing the owned document again keeps it alive; another pointer, null included, frees it.
    if (documento != documentoPropio_.get()) documentoPropio_.reset();
    Documento = documento;
}

int TVtoAnticipoCobro::Insertar(db::Statement &s) {
    const TSalidaAlmacen *d = Documento;
    return InsertarConLado(
        s,
        {"INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO",
         ") ", "VALUES (:VENCIMIENTO_, :CLIENTE_, :SERIE_, :NUMEROSALIDA_, :TIPO_, :NUMERO", ")"},
        [&]() -> SqlParams {
            // Read when the callback runs, so the id and NUMERO are those the advance holds then,
            // not at the call.
            return {{"VENCIMIENTO_", VENCIMIENTO_},
                   {"CLIENTE_", d ? db::Value(d->Cliente.CLIENTE_) : db::Value()},
                   {"SERIE_", d ? db::Value(d->Serie->SERIE_) : db::Value()},
                   {"NUMEROSALIDA_", d ? db::Value(d->GetNumero()) : db::Value()},
                   {"TIPO_", d ? db::Value(d->GetTipo()) : db::Value()},
                   {"NUMERO", static_cast<int>(NUMERO)}};
        });
}

int TVtoAnticipoCobro::Consultar(db::Query &q) {
    return ConsultarAnticipo(
        q,
        {"SELECT V.VENCIMIENTO_, V.FECHA, V.CONCEPTO, V.IMPORTE, V.TIPOPAGO, V.REFERENCIA, V.ESTADO, V.REMESADO, "
         "V.CONTABILIZADO, ",
         "VA.SERIE_, VA.NUMEROSALIDA_, VA.TIPO_, VA.NUMERO, VA.CLIENTE_, ",
         "CAST(SA.FECHA AS DATE) AS FECHADOC, C.NOMBRE, C.CTACONANTICIPOS, ",
         "R.TIPO_REF, R.SERIE_REF, R.NUMDOC_REF, FACTURA_REF, IMPORTE_REF, V.DEVUELTO, V.VENDEDOR_ AS VTO_VENDEDOR_, V.TIPO ",
         "FROM VENCIMIENTO V JOIN VTOANTICOBRO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
         "LEFT OUTER JOIN REFERENCIASVTO R ON V.VENCIMIENTO_=R.VENCIMIENTO_ ",
         "LEFT JOIN CLIENTE C ON VA.CLIENTE_=C.CLIENTE_ ",
         "LEFT OUTER JOIN SALIDAALMACEN SA ON VA.SERIE_=SA.SERIE_ AND VA.NUMEROSALIDA_=SA.NUMEROSALIDA_ AND "
         "VA.TIPO_=SA.TIPO_ ",
         "WHERE V.VENCIMIENTO_=:VENCIMIENTO_"},
        [this](const db::Query &r) {
            const int cliente = r.field("CLIENTE_").asInteger();
            const std::string nombre = r.field("NOMBRE").asString();
            const std::string cuenta = r.field("CTACONANTICIPOS").asString();
            // Tests the side row's type, not the joined stock row: when that row is gone, a
            // document is still built from the stored keys, its date read from a NULL column.
            if (!r.field("TIPO_").isNull()) {
                auto d = std::make_unique<TSalidaAlmacen>();
                d->SetTipo(r.field("TIPO_").asInteger());
                d->SetFecha(r.field("FECHADOC").asDateTime());
                d->SetNumero(r.field("NUMEROSALIDA_").asInteger());
                d->Serie->SetSerie(r.field("SERIE_").asInteger());
                d->Cliente.SetCodigo(cliente);
                d->Cliente.SetNombre(nombre);
                d->Cliente.SetCtaConAnticipos(cuenta);
                // The move frees the document of an earlier read, so Documento has to be pointed
                // at the new one straight after.
                documentoPropio_ = std::move(d);
                Documento = documentoPropio_.get();
            } else if (documentoPropio_) {
                SetDocumento(nullptr);  // the document of an earlier read is not this advance's
            }
            // The code comes from the side row, so a customer whose own row is missing still gets
            // its code. With a NULL code the earlier customer stays.
            if (!r.field("CLIENTE_").isNull()) {
                Cliente->SetCodigo(cliente);
                Cliente->SetNombre(nombre);
                Cliente->SetCtaContable(cuenta);
            }
        });
}
