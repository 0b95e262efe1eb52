/*
 * Stores supplier advances and reads them back through the same shared read as the customer side.
 * Insertar copies the keys of the attached document into the side row; Consultar fills the
 * supplier and, when the row has a document type, builds a document that carries only keys, date
 * and supplier. Ownership rests in documentoPropio_ while Documento is what the methods use, so
 * the two are changed together.
 */
#include "treasury/VtoAnticipoPago.h"

#include "framework/Serie.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"

TVtoAnticipoPago::TVtoAnticipoPago() : Proveedor(std::make_unique<TProveedor>()) {}

// The supplier, then a document a read built; never the caller's document.
TVtoAnticipoPago::~TVtoAnticipoPago() {
    // The supplier goes first by explicit reset; by declaration order alone the document would go
    // before it.
    Proveedor.reset();
    documentoPropio_.reset();
}

void TVtoAnticipoPago::SetDocumento(TEntradaAlmacen *documento) {
    // Compared before the reset, so that setting the owned document again does not destroy it and
    // leave Documento dangling.
    if (documento != documentoPropio_.get()) documentoPropio_.reset();
    Documento = documento;
}

void TVtoAnticipoPago::SetDocumentoPropio(std::unique_ptr<TEntradaAlmacen> documento) {
    // Taking ownership frees an earlier owned document; Documento then follows. A null argument
    // leaves both null.
    documentoPropio_ = std::move(documento);
    Documento = documentoPropio_.get();
}

int TVtoAnticipoPago::Insertar(db::Statement &s) {
    const TEntradaAlmacen *d = Documento;
    return InsertarConLado(
        s,
        {"INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) ",
         "VALUES (:VENCIMIENTO_, :PROVEEDOR_, :SERIE_, :NUMEROENTRADA_, :TIPO_, :NUMERO)"},
        [&]() -> SqlParams {
            // Evaluated when InsertarConLado calls back, with the id held at that moment. Without
            // a document the four keys are NULL, while the id and NUMERO are still written.
            return {{"VENCIMIENTO_", VENCIMIENTO_},
                   {"PROVEEDOR_", d ? db::Value(d->Proveedor->PROVEEDOR_) : db::Value()},
                   {"SERIE_", d ? db::Value(d->Serie->SERIE_) : db::Value()},
                   {"NUMEROENTRADA_", d ? db::Value(d->GetNumero()) : db::Value()},
                   {"TIPO_", d ? db::Value(d->GetTipo()) : db::Value()},
                   {"NUMERO", static_cast<int>(NUMERO)}};
        });
}

int TVtoAnticipoPago::Consultar(db::Query &q) {
    return ConsultarAnticipo(
        q,
        {"SELECT V.VENCIMIENTO_, V.FECHA, V.CONCEPTO, V.IMPORTE, V.TIPOPAGO, V.REFERENCIA, V.ESTADO, V.REMESADO, "
         "V.CONTABILIZADO, ",
         "VA.SERIE_, VA.NUMEROENTRADA_, VA.TIPO_, VA.NUMERO, VA.PROVEEDOR_, ",
         "CAST(EA.FECHA AS DATE) AS FECHADOC, P.NOMBRE, P.CTACONANTICIPOS, ",
         "R.TIPO_REF, R.SERIE_REF, R.NUMDOC_REF, FACTURA_REF, IMPORTE_REF, V.DEVUELTO, V.VENDEDOR_ AS VTO_VENDEDOR_, V.TIPO ",
         "FROM VENCIMIENTO V JOIN VTOANTIPAGO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
         "LEFT OUTER JOIN REFERENCIASVTO R ON V.VENCIMIENTO_=R.VENCIMIENTO_ ",
         "JOIN PROVEEDOR P ON VA.PROVEEDOR_=P.PROVEEDOR_ ",
         "LEFT OUTER JOIN ENTRADAALMACEN EA ON VA.SERIE_=EA.SERIE_ AND VA.NUMEROENTRADA_=EA.NUMEROENTRADA_ AND "
         "VA.TIPO_=EA.TIPO_ ",
         "WHERE V.VENCIMIENTO_=:VENCIMIENTO_"},
        [this](const db::Query &r) {
            // Supplier codes are text, where the customer side reads an integer.
            const std::string proveedor = r.field("PROVEEDOR_").asString();
            const std::string nombre = r.field("NOMBRE").asString();
            const std::string cuenta = r.field("CTACONANTICIPOS").asString();
            if (!r.field("TIPO_").isNull()) {
                auto d = std::make_unique<TEntradaAlmacen>();
                d->SetTipo(r.field("TIPO_").asInteger());
                d->SetFecha(r.field("FECHADOC").asDateTime());
                d->SetNumero(r.field("NUMEROENTRADA_").asInteger());
                d->Serie->SetSerie(r.field("SERIE_").asInteger());
                d->Proveedor->SetCodigo(proveedor);
                d->Proveedor->SetNombre(nombre);
                d->Proveedor->SetCtaConAnticipos(cuenta);
                SetDocumentoPropio(std::move(d));
            } else if (documentoPropio_) {
                SetDocumento(nullptr);  // the document of an earlier read is not this advance's
            }
            // No NULL test is needed: the inner join on PROVEEDOR lets through only rows whose
            // supplier code matches a supplier.
            Proveedor->SetCodigo(proveedor);
            Proveedor->SetNombre(nombre);
            Proveedor->SetCtaConAnticipos(cuenta);
        });
}
