// The full read of one stock line: its row, the property values from which
// its breakdown is found again, fee, offer, links and e-invoice extension.
#include "stockdocs/LineaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/Oferta.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/SalidaAlmacen.h"

#include <string>
#include <vector>

namespace {

// A value without a property gives the empty string, the same as a property whose code is blank,
// so callers that must tell the two apart test Propiedad as well.
std::string CodigoPropiedad(const TValorPropiedad &v) { return v.Propiedad ? Trim(v.Propiedad->PROPIEDAD_) : ""; }

// The candidate's value that answers the read one: the value of the same
// property, else, for a candidate value that names no property, the one at
// the same position. None past the candidate's end.
const TValorPropiedad *Homologo(const TDesglose &candidato, const TValorPropiedad &leido, int posicion) {
    // Property codes are compared trimmed on both sides. A read value without a property searches
    // with the empty code and, as a rule, falls through to the match by position.
    const std::string propiedad = CodigoPropiedad(leido);
    for (int i = 0; i < candidato.GetNumValores(); ++i) {
        const TValorPropiedad *v = candidato.GetValor(i);
        // Propiedad is tested first because CodigoPropiedad would turn a missing property into an
        // empty code, which would then equal that of a read value without one.
        if (v->Propiedad && CodigoPropiedad(*v) == propiedad) return v;
    }
    // The position counts only when the candidate's value there names no property. One that names
    // a different property is a real mismatch and must not be paired.
    if (posicion < candidato.GetNumValores() && !candidato.GetValor(posicion)->Propiedad)
        return candidato.GetValor(posicion);
    return nullptr;
}

// Every read value has its equal, blanks around the texts ignored, in the
// candidate; a candidate with fewer values never does. The property rows of a
// line come back in no set order, so values are paired by property.
bool MismosValores(const TDesglose &candidato, const TDesglose &leido) {
    // Only the read values have to be matched: a candidate with three values equals a read
    // breakdown with two when those two agree, and its third is not looked at.
    if (candidato.GetNumValores() < leido.GetNumValores()) return false;
    for (int i = 0; i < leido.GetNumValores(); ++i) {
        const TValorPropiedad *v = Homologo(candidato, *leido.GetValor(i), i);
        if (!v || *v != *leido.GetValor(i)) return false;
    }
    return true;
}

}  // namespace

// Returns the number of joined rows, not of lines: 0 when the line is not stored, 1 when it has no
// property values or just one, 3 when it has three. Callers can rely on it only as found or not
// found. ClaveLinea throws if the line has no document.
int TLineaAlmacen::ConsultarConPropiedades(db::Query &q, bool conReferencias) {
    // The nested reads need a query of their own, because q stays open on the line's rows until
    // its property values have been taken. Sharing the transaction lets both see the same data.
    db::Query aux(q.transaction());
    const bool compra = EsCompra();
    const SqlParams clave = ClaveLinea();
    // The outer joins keep a line that has no property rows. Both tables carry ARTICULO_, so the
    // value's article gets an alias of its own. The sales text also joins the offer, whose type
    // LeerFila needs before it can create the offer object.
    if (compra)
        framework::SetSql(q,
                          {"SELECT L.*, V.*, V.ARTICULO_ AS ARTICULO_VALOR FROM LINEAENTRADA L LEFT OUTER JOIN "
                           "VAL_PROP_LIN_ENT V ",
                           "ON (L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ ",
                           "AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=V.ARTICULO_) ",
                           "WHERE L.NUMERO_=:NUMERO_ AND L.SERIE_=:SERIE_ ", "AND L.TIPO_=:TIPO_ AND L.NUM_LIN=:NUM_LIN"},
                          clave);
    else
        framework::SetSql(q,
                          {"SELECT L.*, V.*, V.ARTICULO_ AS ARTICULO_VALOR, O.TIPO_ AS TIPO_OFERTA FROM LINEASALIDA L ",
                           "LEFT OUTER JOIN VAL_PROP_LIN_SAL V ",
                           "ON (L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ ",
                           "AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=V.ARTICULO_) ",
                           "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
                           "WHERE L.NUMERO_=:NUMERO_ AND L.SERIE_=:SERIE_ ", "AND L.TIPO_=:TIPO_ AND L.NUM_LIN=:NUM_LIN"},
                          clave);
    // The line's own property rows: those of its article, as its document's
    // read takes them.
    q.open();
    if (!q.isEmpty()) {
        // This comes first because it sets the article's code, and the article's properties and
        // breakdowns are loaded afterwards for that article.
        LeerFila(q, aux);
        RecordarLectura(q);
        if (conReferencias) CargarReferencias(aux);
        Articulo.CargarPropiedades(aux);
        // Emptied so that a second read of the same object does not keep values from the first.
        ValoresSinDesglose = {};
        // The article's breakdowns must be in memory before LeerDesglose, which looks among them
        // for one equal to the line's.
        if (Articulo.Propiedades->GetCount() > 0) Articulo.Desgloses->Cargar(aux, false);
        // A row names a breakdown by its code or, when that is not above 0, by a property that is
        // not blank. Otherwise, or when the article's values make no breakdown, the values are
        // kept apart from the breakdowns.
        if ((q.field("DESGLOSE_").asInteger() > 0 || !Trim(q.field("PROPIEDAD_").asString()).empty()) &&
            stockdocs::ValoresHacenDesglose(Articulo, aux))
            LeerDesglose(q);
        else
            stockdocs::LeerValoresSinDesglose(q, *this);
        q.next();
    }
    // Taken before the close, while the rows can still be counted.
    const int filas = q.recordCount();
    q.close();
    // Runs after the close because it puts another statement into the same query. Purchase lines
    // skip it.
    if (!compra) LeerAmpliacionFace(q);
    if (filas > 0) RecordarEscritos();
    return filas;
}

// Reads the single row q stands on and does not advance it, so the property values can still be
// read from there. The second query serves the offer's own read.
void TLineaAlmacen::LeerFila(const db::Query &q, db::Query &aux) {
    const bool venta = !EsCompra();
    const auto f = [&q](const char *nombre) { return q.field(nombre); };
    Articulo.SetCodigo(f("ARTICULO_").asString());
    CONCEPTO = f("CONCEPTO").asString();
    Articulo.Magnitud->SetCodigo(f("MAGNITUD_").asString());
    // True only for a sales line whose document is present and invoiced; a purchase line always
    // gets false.
    IvaFacturado = venta && DocumentoVenta && DocumentoVenta->GetFacturado();
    // The rates are the row's; the VAT type the line's side writes back holds them too.
    for (TIva *iva : {Articulo.Iva, venta ? nullptr : Articulo.IvaCompra.get()}) {
        if (!iva) continue;
        // A null VAT code becomes -1, which keeps it apart from a stored code 0.
        iva->SetCodigo(f("IVA_").isNull() ? -1 : f("IVA_").asInteger());
        iva->SetIva(f("IVA").asFloat());
        iva->SetRecargo(f("RECARGO").asFloat());
    }
    Articulo.SubFamilia->SetCodigo(f("SUBFAMILIA_").asString());
    Articulo.Familia->SetCodigo(f("FAMILIA_").asString());
    Articulo.Proveedor->SetCodigo(f("PROVEEDOR_").asString());
    Almacen->SetCodigo(f("ALMACEN_").asString());
    COMENTARIO = f("COMENTARIO").asString();
    DTO = f("DTO").asFloat();
    IMPDTO = f("IMPDTO").asFloat();
    DTO2 = f("DTO2").asFloat();
    IMPDTO2 = f("IMPDTO2").asFloat();
    DTO3 = f("DTO3").asFloat();
    IMPDTO3 = f("IMPDTO3").asFloat();
    DTO4 = f("DTO4").asFloat();
    IMPDTO4 = f("IMPDTO4").asFloat();
    if (venta) {
        PORCOMISION = f("PORCOMI").asFloat();
        COMISION = f("IMPCOMI").asFloat();
    }
    CUANTIADTO = f("IMPORTEDTO").asFloat();
    CANTIDAD = f("CANTIDAD").asFloat();
    CANT_SERVIDA = f("CANT_SERVIDA").asFloat();
    CANT_PEDIDA = f("CANT_PEDIDA").asFloat();
    PRECIO = f("PRECIO").asFloat();
    Articulo.SetPrecioCoste(f("PRECIOCOSTE").asFloat());
    BASE = f("BASE").asFloat();
    IVA = f("IVA").asFloat();
    CUANTIAIVA = f("IMPORTEIVA").asFloat();
    HORA = f("HORA").asDateTime();
    PORRECARGO = f("RECARGO").asFloat();
    RECARGO = f("IMPORTERECARGO").asFloat();
    IMPORTETOTAL = f("IMPORTETOTAL").asFloat();
    // After a read both numbers agree. They part when a document is renumbered: NUM_LIN then still
    // tells the stored row, while NUM_LIN_ART is the number ClaveLinea puts in the key.
    NUM_LIN_ART = NUM_LIN = f("NUM_LIN").asInteger();
    PEDIDO = f("PEDIDO").asInteger();
    SERVIDO = f("SERVIDO").asInteger();
    PORRETENCION = f("PORRETENCION").asFloat();
    IMPRETENCION = f("IMPRETENCION").asFloat();
    CAJAS = f("CAJAS").asFloat();
    IMPORTETASAS = f("IMPORTETASAS").asFloat();
    IVA_TASAS = f("IVA_TASAS").asFloat();
    IMPIVA_TASAS = f("IMPIVA_TASAS").asFloat();
    RECARGO_TASAS = f("RECARGO_TASAS").asFloat();
    IMPRECARGO_TASAS = f("IMPRECARGO_TASAS").asFloat();
    // Dropped first, so that a line read again with a null TASA_ does not keep its earlier fee.
    Tasa.reset();
    if (!f("TASA_").isNull()) {
        Tasa = std::make_unique<TTasa>();
        Tasa->SetCodigo(f("TASA_").asInteger());
    }
    descripcion_tasa = f("DESCRIPCION_TASA").asString();
    porcentaje_tasa = f("PORCENTAJE_TASA").asFloat();
    importe_tasa = f("IMPORTE_TASA").asFloat();
    RETO_TIPOPER = f("RETO_TIPOPER").asString();
    TextoAmpliacion = stockdocs::LineasTexto(f("TEXTO_AMP").asString());
    BULTOSLIN = f("BULTOSLIN").asInteger();
    // Purchased state, bar code, picture, box factor and labour, as a
    // document's read takes them: what the line's update writes back.
    stockdocs::LeerColumnasLinea(*this, q);
    // The purchase query has no TIPO_OFERTA column, so the fields below must not be asked of it.
    if (!venta) return;

    RAPEL_GENERADO = f("RAPEL_GENERADO").asFloat();
    RAPEL_CODIGO = f("RAPEL_CODIGO").asInteger();
    Oferta.reset();
    // TIPO_OFERTA is null when the join finds no offer with the line's code. The line then ends
    // without an offer, as it does when OfertaDeTipo gives none.
    if (!f("OFERTA_").isNull() && !f("TIPO_OFERTA").isNull()) {
        Oferta = stockdocs::OfertaDeTipo(f("TIPO_OFERTA").asInteger());
        if (Oferta) {
            Oferta->SetCodigo(f("OFERTA_").asInteger());
            Oferta->Consultar(aux);
        }
    }
    TFIDE_PUNTOS_CANJEADOS = f("TFIDE_PUNTOS_CANJEADOS").asInteger();
    TARIFA = f("TARIFA").asString();
}

// Builds a breakdown from the line's values and selects the article's equal one, or adds the built
// one. It needs q open on the line's first row and the article's breakdowns already loaded.
void TLineaAlmacen::LeerDesglose(db::Query &q) {
    auto leido = std::make_unique<TDesglose>();
    leido->SetCodigo(q.field("DESGLOSE_").asInteger());
    // Not found again among the article's, it gives back the line's own box factor.
    if (EsCompra())
        leido->SetFactorCompra(q.field("FACTORC").asFloat());
    else
        leido->SetFactor(q.field("FACTORV").asFloat());
    stockdocs::LeerValoresLinea(q, *leido, *Articulo.Propiedades, *this);
    TConjuntoDesgloses &desgloses = *Articulo.Desgloses;
    TDesglose *igual = nullptr;
    // The search ends at the first equal breakdown, so with several equal ones the earliest in the
    // list is selected.
    for (int d = 0; d < desgloses.GetCount() && !igual; ++d)
        if (MismosValores(*desgloses.GetItem(d), *leido)) igual = desgloses.GetItem(d);
    if (igual) {
        // The article's own object is selected and the one just read is discarded on return,
        // together with the box factor set on it.
        igual->Seleccionado = true;
    } else {
        // Marked before the move, since leido is empty once the list has taken ownership.
        leido->Seleccionado = true;
        desgloses.Add(std::move(leido));
    }
}

// Expects q closed and leaves it closed. When the line has no extension row, the fields below keep
// the values they had.
void TLineaAlmacen::LeerAmpliacionFace(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM FACE_AMP_LIN_FAC WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND "
                       "NUM_LIN=:NUM_LIN"},
                      ClaveLinea());
    q.open();
    if (!q.isEmpty()) {
        Memoria.Ampliacion.Leer(q);
        const auto texto = [&q](const char *nombre) { return q.field(nombre).asString(); };
        const auto fecha = [&q](const char *nombre) {
            return q.field(nombre).isNull() ? db::DateTime() : q.field(nombre).asDateTime();
        };
        // These marks depend on the column being filled, not on its value: a stored 0 still counts
        // as set.
        const auto marca = [&q](const char *nombre) { return !q.field(nombre).isNull(); };
        INFO_ADICIONAL = texto("INFO_ADICIONAL");
        REF_CONTRATO_EMI = texto("REF_CONTRATO_EMI");
        REF_OPE_EMI = texto("REF_OPE_EMI");
        REF_CONTRATO_REC = texto("REF_CONTRATO_REC");
        REF_OPE_REC = texto("REF_OPE_REC");
        REF_EXPEDIENTE = texto("REF_EXPEDIENTE");
        FECHA_CONTRATO_EMI = fecha("FECHA_CONTRATO_EMI");
        FECHA_OPE_EMI = fecha("FECHA_OPE_EMI");
        FECHA_CONTRATO_REC = fecha("FECHA_CONTRATO_REC");
        FECHA_OPE_REC = fecha("FECHA_OPE_REC");
        FECHA_EXPEDIENTE = fecha("FECHA_EXPEDIENTE");
        PERIOD_INI = fecha("PERIOD_INI");
        PERIOD_FIN = fecha("PERIOD_FIN");
        num_lin_pedido = q.field("NUM_LIN_PEDIDO").asFloat();
        indicar_sernum_alb = marca("INDICAR_SERNUM_ALB");
        indicar_num_alb = marca("INDICAR_NUM_ALB");
        indicar_ref_alb = marca("INDICAR_REF_ALB");
    }
    q.close();
}
