// The lines of a goods-out document from one joined query walked once (the
// walk is shared with the goods-in documents): to the shared columns a sales
// line adds the quantity by document type, the sale VAT type, commission,
// offer, redeemed points, tariff and e-invoice extension.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Iva.h"
#include "catalogue/Oferta.h"
#include "framework/Serie.h"
#include "parties/Vendedor.h"
#include "stockdocs/LecturaDocumento.h"

namespace {

// The columns of a sales line's first row the goods-in lines do not have.
void LeerPropiasVenta(TLineaAlmacen &l, const db::Query &q, db::Query &aux, int tipo) {
    const auto f = [&q](const char *nombre) { return q.field(nombre); };
    const auto real = [&q](const char *nombre) { return q.field(nombre).asFloat(); };
    const auto texto = [&q](const char *nombre) { return q.field(nombre).asString(); };
    // A null date column becomes a default-constructed DateTime, so the date setters below need no
    // null check of their own.
    const auto fecha = [&q](const char *nombre) {
        return q.field(nombre).isNull() ? db::DateTime() : q.field(nombre).asDateTime();
    };
    TArticulo &a = l.Articulo;
    // The VAT columns are taken only when the item carries a VAT object; without one they are
    // dropped.
    if (a.Iva) {
        a.Iva->SetCodigo(f("IVA_").asInteger());
        a.Iva->SetIva(real("IVA"));
        a.Iva->SetRecargo(real("RECARGO"));
    }
    l.SetPorComision(real("PORCOMI"));

    // Types 9 and 10 prefer their own column and fall back on CANTIDAD when it is not positive: a
    // type 9 row with CANT_PEDIDA 12 and CANTIDAD 5 gives 12, with CANT_PEDIDA 0 it gives 5. Any
    // other type leaves the quantity the line already had.
    switch (tipo) {
    case 8: l.SetCantidad(real("CANTIDAD")); break;
    case 9: l.SetCantidad(real("CANT_PEDIDA") > 0 ? real("CANT_PEDIDA") : real("CANTIDAD")); break;
    case 10: l.SetCantidad(real("CANT_SERVIDA") > 0 ? real("CANT_SERVIDA") : real("CANTIDAD")); break;
    default: break;
    }
    l.SetCantServida(real("CANT_SERVIDA"));
    l.SetCantPedida(real("CANT_PEDIDA"));
    l.SetPedido(tipo == 8 ? f("PEDIDO").asInteger() : 1);

    // Cleared first, so a line without an offer ends with none. The type comes from the
    // outer-joined OFERTA row, so a line whose offer code finds no row there has a null type and
    // gets no offer either.
    l.Oferta.reset();
    if (!f("oferta_").isNull() && !f("tipo_oferta").isNull()) {
        l.Oferta = stockdocs::OfertaDeTipo(f("tipo_oferta").asInteger());
        if (l.Oferta) {
            l.Oferta->SetCodigo(f("oferta_").asInteger());
            // Read through aux because q is still standing on the row being walked.
            l.Oferta->Consultar(aux);
        }
    }
    l.SetPuntosCanjeados(f("tfide_puntos_canjeados").asInteger());
    l.SetTarifa(texto("tarifa"));

    // The extension is the same on every row of the line.
    l.SetInfoAdicional(texto("INFO_ADICIONAL"));
    l.SetRefContratoEmi(texto("REF_CONTRATO_EMI"));
    l.SetRefOpeEmi(texto("REF_OPE_EMI"));
    l.SetRefContratoRec(texto("REF_CONTRATO_REC"));
    l.SetRefOpeRec(texto("REF_OPE_REC"));
    l.SetRefExpediente(texto("REF_EXPEDIENTE"));
    l.SetFechaContratoEmi(fecha("FECHA_CONTRATO_EMI"));
    l.SetFechaOpeEmi(fecha("FECHA_OPE_EMI"));
    l.SetFechaContratoRec(fecha("FECHA_CONTRATO_REC"));
    l.SetFechaOpeRec(fecha("FECHA_OPE_REC"));
    l.SetFechaExpediente(fecha("FECHA_EXPEDIENTE"));
    l.SetNumLinPedido(real("num_lin_pedido"));
    // These three marks are true for any non-null value, whatever the column holds.
    l.SetIndicarSerNumAlb(!f("indicar_sernum_alb").isNull());
    l.SetIndicarNumAlb(!f("indicar_num_alb").isNull());
    l.SetIndicarRefAlb(!f("indicar_ref_alb").isNull());
    l.SetPeriodIni(fecha("PERIOD_INI"));
    l.SetPeriodFin(fecha("PERIOD_FIN"));
}

}  // namespace

int TAlbaranVenta::ConsultarLineas(db::Query &q) {
    Init();
    stockdocs::TLecturaLineas lectura;
    // Each line is a separate heap object owned by Lineas, so the reference handed to the walk
    // stays valid when the vector grows for later lines.
    lectura.nueva = [this]() -> TLineaAlmacen & {
        Lineas.push_back(std::make_unique<TLineaAlmacen>());
        Lineas.back()->DocumentoVenta = this;
        return *Lineas.back();
    };
    lectura.vendedor = Vendedor->VENDEDOR_;
    lectura.almacen = Almacen.get();
    // Type and invoiced mark are copied into the lambda here, after Init(), so every line of the
    // walk gets the same two values.
    lectura.propias = [tipo = Tipo, facturado = Facturado](TLineaAlmacen &l, const db::Query &fila, db::Query &aux) {
        LeerPropiasVenta(l, fila, aux, tipo);
        l.IvaFacturado = facturado;
    };
    const int filas = stockdocs::ConsultarLineasDocumento(
        q, *this,
        "SELECT L.*, A.*,I.*,IC.*,IVT.*,ICT.*,M.*,V.*,V.ARTICULO_ AS ARTICULO_VALOR,D.FACTOR AS FACTOR_DESG_V,"
        "D.FACTORCOMPRA AS FACTOR_DESG_C, "
        "D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG,F.*, O.TIPO_ AS TIPO_OFERTA",
        {"LEFT OUTER JOIN FACE_AMP_LIN_FAC F ON (L.TIPO_=F.TIPO_ AND L.SERIE_=F.SERIE_ AND L.NUMERO_=F.NUMERO_ AND "
         "L.NUM_LIN=F.NUM_LIN)",
         "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_"},
        lectura);
    if (Tipo != 9) q.close();
    // Comes after the walk, when the document's lines are in memory.
    SetEstadoServido(CalcularEstadoServido());
    return filas;
}
