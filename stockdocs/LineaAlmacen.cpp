/*
 * Copies stock document lines and works out their amounts: base, discounts, VAT, surcharge,
 * withholding, margin and total. CalcularImportes picks the quantity that counts for the document
 * type, loads the article's tax rates, builds the gross amount, cascades the discounts and hands
 * the reduced BASE to the sales or purchase step, both of which use Impuestos. RecalcularImportes
 * takes the same route from the discount amounts already in the members, which CargarDescuentos
 * can fill from the stored row, and leaves withholding and fee terms alone. Steps pass results
 * through the line's members, so rates, BASE and the zeroed tax amounts must be in place before
 * the tax step runs.
 */
#include "stockdocs/LineaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/Presupuesto.h"
#include "stockdocs/PropuestaCompra.h"

#include <cmath>
#include <exception>

using framework::TRedondeoDirigido;

namespace {

// A key carrier of a referenced line: the document class of its side and
// type, with the series and number of the referenced document.
template <class Documento>
std::unique_ptr<Documento> Portador(const TDocumento &origen) {
    // Only the key is filled in; the rest stays as the constructor left it. The type is set
    // explicitly because the fallback classes also carry types other than 8, 9 and 10.
    auto d = std::make_unique<Documento>();
    d->SetTipo(origen.GetTipo());
    d->Serie->SetSerie(origen.Serie->SERIE_);
    d->SetNumero(origen.GetNumero());
    return d;
}

std::unique_ptr<TSalidaAlmacen> PortadorVenta(const TSalidaAlmacen &origen) {
    switch (origen.GetTipo()) {
    case 8: return Portador<TPresupuesto>(origen);
    case 9: return Portador<TPedidoCliente>(origen);
    case 10: return Portador<TAlbaranVenta>(origen);
    default: return Portador<TSalidaAlmacen>(origen);  // an internal goods-out sheet
    }
}

// The same type numbers name different classes on each side: 9 is a TPedidoCompra here and a
// TPedidoCliente in PortadorVenta. The side must therefore be settled before the type is looked
// at.
std::unique_ptr<TEntradaAlmacen> PortadorCompra(const TEntradaAlmacen &origen) {
    switch (origen.GetTipo()) {
    case 8: return Portador<TPropuestaCompra>(origen);
    case 9: return Portador<TPedidoCompra>(origen);
    case 10: return Portador<TAlbaranCompra>(origen);
    default: return Portador<TEntradaAlmacen>(origen);  // an internal goods-in sheet
    }
}

}  // namespace

// Almacen and Imagen exist from construction on, and Assign dereferences both without a check, so
// neither may be left null.
TLineaAlmacen::TLineaAlmacen() : Almacen(std::make_unique<TAlmacen>()), Imagen(std::make_unique<TPicture>()) {
    CANTIDAD = 1.0;
}

// Defined here because the header only forward-declares classes held by unique_ptr, such as
// TAlmacen and TTasa, and deleting them needs the complete types.
TLineaAlmacen::~TLineaAlmacen() = default;

void TLineaAlmacen::LiberarReferencias() { Referencias.clear(); }

TDocumento *TLineaAlmacen::GetDocumento() const {
    // The sales side wins if both pointers are set, the same precedence the tax and copy branches
    // follow.
    if (DocumentoVenta) return DocumentoVenta;
    return DocumentoCompra;
}

// ---- Copying ----------------------------------------------------------------

TLineaAlmacen &TLineaAlmacen::Assign(const TLineaAlmacen &otra) {
    // Without this test a self-assignment would empty its own Referencias and Tasa before reading
    // them.
    if (this == &otra) return *this;
    TLineaVenta::Assign(otra);  // with the offer: its kind, code and promotion code
    Almacen->Assign(*otra.Almacen);
    // The copy points at the same document and does not own it. Both pointers are set this early
    // because the state and reference steps further down choose their branch from them.
    DocumentoVenta = otra.DocumentoVenta;
    DocumentoCompra = otra.DocumentoCompra;
    TextoAmpliacion = otra.TextoAmpliacion;
    LiberarReferencias();

    PORCOMISION = otra.PORCOMISION;
    COMISION = otra.COMISION;
    DTO2 = otra.DTO2;
    DTO3 = otra.DTO3;
    DTO4 = otra.DTO4;
    IMPDTO2 = otra.IMPDTO2;
    IMPDTO3 = otra.IMPDTO3;
    IMPDTO4 = otra.IMPDTO4;
    PORRETENCION = otra.PORRETENCION;
    IMPRETENCION = otra.IMPRETENCION;
    IMPORTETASAS = otra.IMPORTETASAS;
    IVA_TASAS = otra.IVA_TASAS;
    IMPIVA_TASAS = otra.IMPIVA_TASAS;
    RECARGO_TASAS = otra.RECARGO_TASAS;
    IMPRECARGO_TASAS = otra.IMPRECARGO_TASAS;

    // Dropped first, so that copying a line without a fee leaves none behind from the target's
    // earlier contents.
    Tasa.reset();
    if (otra.Tasa) {
        Tasa = std::make_unique<TTasa>();
        Tasa->Assign(*otra.Tasa);
    }
    descripcion_tasa = otra.descripcion_tasa;
    porcentaje_tasa = otra.porcentaje_tasa;
    importe_tasa = otra.importe_tasa;
    COMPRADO = otra.COMPRADO;

    // The states a document of this kind keeps; the referenced lines of this
    // side with documents of their own.
    if (TDocumento *doc = GetDocumento()) {
        // On other document kinds the target keeps the SERVIDO or PEDIDO it already had; neither
        // is reset to 0.
        if (doc->GetEsPedido()) SERVIDO = otra.SERVIDO;
        if (doc->GetEsPresupuesto()) PEDIDO = otra.PEDIDO;
    }
    for (const auto &ref : otra.Referencias) {
        if (!ref) continue;
        // References without a document on this line's side are dropped from the copy.
        if (DocumentoVenta && ref->DocumentoVenta) {
            auto copia = std::make_unique<TLineaAlmacen>();
            // Recursive: the references of a reference are copied too. For the moment the copy
            // points at the source's document, which the carrier created next replaces.
            copia->Assign(*ref);
            auto doc = PortadorVenta(*ref->DocumentoVenta);
            // The raw pointer is taken before the move, which empties doc. DocumentoPropio then
            // keeps the carrier alive for as long as the copied reference exists.
            copia->DocumentoVenta = doc.get();
            copia->DocumentoPropio = std::move(doc);
            Referencias.push_back(std::move(copia));
        } else if (!DocumentoVenta && DocumentoCompra && ref->DocumentoCompra) {
            auto copia = std::make_unique<TLineaAlmacen>();
            copia->Assign(*ref);
            auto doc = PortadorCompra(*ref->DocumentoCompra);
            copia->DocumentoCompra = doc.get();
            copia->DocumentoPropio = std::move(doc);
            Referencias.push_back(std::move(copia));
        }
    }

    CODBARRAS = otra.CODBARRAS;
    CAJAS = otra.CAJAS;
    INFO_ADICIONAL = otra.INFO_ADICIONAL;
    REF_CONTRATO_EMI = otra.REF_CONTRATO_EMI;
    FECHA_CONTRATO_EMI = otra.FECHA_CONTRATO_EMI;
    REF_OPE_EMI = otra.REF_OPE_EMI;
    FECHA_OPE_EMI = otra.FECHA_OPE_EMI;
    REF_CONTRATO_REC = otra.REF_CONTRATO_REC;
    FECHA_CONTRATO_REC = otra.FECHA_CONTRATO_REC;
    REF_OPE_REC = otra.REF_OPE_REC;
    FECHA_OPE_REC = otra.FECHA_OPE_REC;
    REF_EXPEDIENTE = otra.REF_EXPEDIENTE;
    FECHA_EXPEDIENTE = otra.FECHA_EXPEDIENTE;
    num_lin_pedido = otra.num_lin_pedido;
    indicar_sernum_alb = otra.indicar_sernum_alb;
    indicar_num_alb = otra.indicar_num_alb;
    indicar_ref_alb = otra.indicar_ref_alb;
    BULTOSLIN = otra.BULTOSLIN;
    TFIDE_PUNTOS_CANJEADOS = otra.TFIDE_PUNTOS_CANJEADOS;
    Procesada = otra.Procesada;
    *Imagen = *otra.Imagen;
    TARIFA = otra.TARIFA;
    RETO_TIPOPER = otra.RETO_TIPOPER;
    PERIOD_INI = otra.PERIOD_INI;
    PERIOD_FIN = otra.PERIOD_FIN;
    IvaFacturado = otra.IvaFacturado;
    // Not copied: the served, ordered and purchased quantities, the margin,
    // the labour flag and seller, and the paired line.
    return *this;
}

// ---- Amounts ----------------------------------------------------------------

bool TLineaAlmacen::FactorCaja(double &factor) const {
    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    if (DocumentoVenta)
        factor = desglose ? desglose->FACTOR : Articulo.FACTOR;
    else if (DocumentoCompra)
        factor = desglose ? desglose->FACTORCOMPRA : Articulo.FACTORCOMPRA;
    else
        return false;
    return true;
}

// A delivery note line with CANTIDAD 10 and CANT_SERVIDA 4 is valued on 4; with CANT_SERVIDA 0 it
// is valued on 10. Any type outside 8 to 10 gives 0, and so a BASE of 0.
double TLineaAlmacen::CantidadDocumento() const {
    const TDocumento *doc = GetDocumento();
    switch (doc ? doc->GetTipo() : 0) {
    case 8: return CANTIDAD;
    case 9: return CANT_PEDIDA > 0 ? CANT_PEDIDA : CANTIDAD;
    case 10: return CANT_SERVIDA > 0 ? CANT_SERVIDA : CANTIDAD;
    default: return 0;
    }
}

// Reads the rates from the article afresh on each computation, so zeros left by an earlier
// exemption do not persist. It has to run before Impuestos, which may clear them again.
void TLineaAlmacen::TiposIva() {
    const TIva *iva = DocumentoVenta ? Articulo.Iva : DocumentoCompra ? Articulo.IvaCompra.get() : nullptr;
    IVA = iva ? iva->IVA : 0;
    PORRECARGO = iva ? iva->REC : 0;
}

double TLineaAlmacen::GetUnidades() const { return Unidades(CANTIDAD); }

double TLineaAlmacen::Unidades(double cantidad) const {
    double u = cantidad;
    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    // With a formula result of 2.5, a quantity of 3 and a box factor of 12, u is 7.5 and the units
    // are 90. Only the box path rounds; other units are returned as computed.
    if (!Articulo.FORMULASTOCK.empty() && desglose) u = desglose->CalcularFormulaStock() * cantidad;
    if (!Articulo.Magnitud || !Articulo.Magnitud->PORCAJAS) return u;
    double factor = 1.0;
    if (!FactorCaja(factor)) return u;
    return framework::RedondeoSimple(u * factor, 2);
}

double TLineaAlmacen::CalcularCajas() {
    CAJAS = 0;
    if (Articulo.Magnitud && Articulo.Magnitud->PORCAJAS) {
        double factor = 1.0;
        // GetUnidades has already multiplied by this factor, so the division returns to boxes: 2.5
        // boxes of 12 are 30 units, 30 / 12 is 2.5, and 2 is stored. This counts CANTIDAD, not the
        // served or ordered quantity.
        FactorCaja(factor);
        // A factor of 0 counts no boxes (a division by it is no number the row takes).
        if (factor != 0) CAJAS = std::trunc(GetUnidades() / factor);
    }
    return CAJAS;
}

void TLineaAlmacen::Impuestos(bool exento, bool conRecargo, bool recalcular) {
    // The fee terms start from nothing: no fee amount is derived here.
    if (!recalcular) IMPORTETASAS = 0;
    // Returns without touching CUANTIAIVA or RECARGO, so an exempt line has zero tax only because
    // the callers clear both amounts beforehand.
    if (exento) {
        IVA = 0;
        PORRECARGO = 0;
        if (!recalcular) {
            IVA_TASAS = 0;
            RECARGO_TASAS = 0;
        }
        return;
    }
    CUANTIAIVA = BASE * IVA / 100;
    if (!recalcular && IVA_TASAS > 0) IMPIVA_TASAS = IMPORTETASAS * IVA_TASAS / 100;
    if (conRecargo) {
        RECARGO = BASE * PORRECARGO / 100;
        if (!recalcular && RECARGO_TASAS > 0) IMPRECARGO_TASAS = IMPORTETASAS * RECARGO_TASAS / 100;
    } else {
        // The rate is cleared along with the amount, so the line does not show a surcharge
        // percentage that was not charged.
        PORRECARGO = 0;
        if (!recalcular) RECARGO_TASAS = 0;
    }
}

void TLineaAlmacen::ImpuestosVenta(double q, bool recalcular) {
    const TCliente &cliente = DocumentoVenta->Cliente;
    const TSerie &serie = *DocumentoVenta->Serie;
    // An invoiced sale keeps the VAT it was issued with: an exemption given
    // to the customer since is not the sale's.
    Impuestos(cliente.EXENTOIVA && !IvaFacturado, cliente.CONRECARGO || serie.CONRECARGO, recalcular);
    IMPORTETOTAL = BASE;

    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    // A breakdown's own cost counts only when above 0; otherwise the article's cost is used.
    const double coste = desglose && desglose->PRECIOCOSTE > 0 ? desglose->PRECIOCOSTE : Articulo.PRECIOCOSTE;
    const double c = q * coste;
    // The margin is taken before withholding. With BASE 120, q 2 and cost 50, c is 100, the amount
    // 20 and the margin 20 percent; a zero cost gives 0 instead of a division by zero.
    ImporteMargen = IMPORTETOTAL - c;
    Margen = c == 0 ? 0 : (IMPORTETOTAL - c) / c * 100;

    // RetSobreTotal widens the withholding base to include VAT but not the surcharge. With BASE
    // 100, VAT 21 and 10 percent, 12.1 is withheld instead of 10. A recalculation keeps the amount
    // already held.
    if (!recalcular)
        IMPRETENCION = serie.RetSobreTotal ? (BASE + CUANTIAIVA) * PORRETENCION / 100 : BASE * PORRETENCION / 100;
    IMPORTETOTAL = BASE - IMPRETENCION;
    if (!recalcular) IMPORTETOTAL += IMPORTETASAS;
}

void TLineaAlmacen::ImpuestosCompra(bool recalcular) {
    const TProveedor &proveedor = *DocumentoCompra->Proveedor;
    const TSerie &serie = *DocumentoCompra->Serie;
    // TIPOIVA 2 makes the purchase exempt and 3 adds the surcharge, which the document's series
    // can also switch on.
    Impuestos(proveedor.TIPOIVA == 2, proveedor.TIPOIVA == 3 || serie.CONRECARGO, recalcular);
    if (recalcular) {
        IMPORTETOTAL = BASE - IMPRETENCION;
        return;
    }
    if (proveedor.TIPORETENCION == 5) {
        // The withholding of this regime is not deducted from the line.
        IMPRETENCION = proveedor.TIPOOPER != "01" ? (BASE + CUANTIAIVA + RECARGO) * PORRETENCION / 100
                                                   : PRECIO * CANTIDAD * PORRETENCION / 100;
        IMPORTETOTAL = BASE;
    } else {
        IMPRETENCION = BASE * PORRETENCION / 100;
        IMPORTETOTAL = BASE - IMPRETENCION;
    }
    IMPORTETOTAL += IMPORTETASAS;
}

void TLineaAlmacen::CalcularImportes() {
    // Not used by name again, but it must live until the function ends, since its lifetime bounds
    // the rounding direction chosen below.
    TRedondeoDirigido redondeo;
    const double cantidad = CantidadDocumento();
    double q = cantidad;
    TiposIva();
    // The direction follows the sign of the counted quantity and must be set before the first
    // amount: -3 selects Abajo, while 3 and 0 select Arriba.
    if (q < 0)
        TRedondeoDirigido::Abajo();
    else
        TRedondeoDirigido::Arriba();

    if (Articulo.Magnitud && Articulo.Magnitud->PORCAJAS) {
        double factor = 1.0;
        FactorCaja(factor);
        q *= factor;
    }
    CalcularCajas();

    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    const double f = desglose ? desglose->CalcularFormulaStock() : 1.0;
    BASE = f * q * PRECIO;

    // The discounts cascade over the amount of the units of the quantity
    // that counts (an order's ordered, a note's served quantity), so that
    // they stay a share of the gross amount.
    const double b = Unidades(cantidad) * PRECIO;
    // Each discount applies to what the previous ones left. With b 100, DTO 10 and DTO2 5, the
    // amounts are 10 and 4.5, CUANTIADTO is 14.5, and a BASE of 100 becomes 85.5.
    IMPDTO = b * DTO / 100;
    IMPDTO2 = (b - IMPDTO) * DTO2 / 100;
    IMPDTO3 = (b - IMPDTO - IMPDTO2) * DTO3 / 100;
    IMPDTO4 = (b - IMPDTO - IMPDTO2 - IMPDTO3) * DTO4 / 100;
    CUANTIADTO = IMPDTO + IMPDTO2 + IMPDTO3 + IMPDTO4;
    BASE -= CUANTIADTO;

    CUANTIAIVA = 0;
    RECARGO = 0;
    IMPIVA_TASAS = 0;
    IMPRECARGO_TASAS = 0;
    if (DocumentoVenta)
        ImpuestosVenta(q, false);
    else if (DocumentoCompra)
        ImpuestosCompra(false);
}

void TLineaAlmacen::RecalcularImportes(bool mantenerPrimerDto) {
    const double q = CantidadDocumento();
    TiposIva();
    const TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();
    const double f = desglose ? desglose->CalcularFormulaStock() : 1.0;
    BASE = f * q * PRECIO;

    // Each stored amount is a per-unit term over the gross amount; not cascaded.
    const auto termino = [&](double importe, double dto) { return q * importe + dto / 100 * (BASE - q * importe); };
    // With q 2, a gross BASE of 100, a held amount of 5 and a rate of 10, the term is 10 + 0.1 *
    // 90 = 19. The result replaces the per-unit amount it was computed from.
    if (!mantenerPrimerDto) IMPDTO = termino(IMPDTO, DTO);
    IMPDTO2 = termino(IMPDTO2, DTO2);
    IMPDTO3 = termino(IMPDTO3, DTO3);
    IMPDTO4 = termino(IMPDTO4, DTO4);
    CUANTIADTO = IMPDTO + IMPDTO2 + IMPDTO3 + IMPDTO4;
    // BASE must stay gross until all four terms are taken, because termino captures it by
    // reference.
    BASE -= CUANTIADTO;
    CUANTIAIVA = 0;
    RECARGO = 0;
    if (DocumentoVenta)
        ImpuestosVenta(q, true);
    else if (DocumentoCompra)
        ImpuestosCompra(true);
}

int TLineaAlmacen::CargarDescuentos(db::Query &q) {
    const TDocumento *doc = GetDocumento();
    if (!doc) return 0;  // no key: nothing stored
    int n = 0;
    try {
        // Quotes and orders use the same type numbers in both tables, so the key identifies the
        // row only together with the table of the line's side.
        framework::SetSql(q,
                          {"SELECT DTO,DTO2,DTO3,DTO4, ", "IMPDTO,IMPDTO2,IMPDTO3,IMPDTO4,IMPORTEDTO, ", "IMPORTETOTAL ",
                           DocumentoVenta ? "FROM LINEASALIDA " : "FROM LINEAENTRADA ",
                           "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ ", "AND TIPO_=:TIPO_ AND NUM_LIN=:NUM_LIN"},
                          {{"NUMERO_", doc->GetNumero()},
                           {"SERIE_", doc->Serie->SERIE_},
                           {"TIPO_", doc->GetTipo()},
                           {"NUM_LIN", NUM_LIN_ART}});
        q.open();
        n = q.recordCount();
        // When no row is found, the discounts and total already in the line stay as they were.
        if (n > 0) {
            DTO = q.field("DTO").asFloat();
            IMPDTO = q.field("IMPDTO").asFloat();
            DTO2 = q.field("DTO2").asFloat();
            IMPDTO2 = q.field("IMPDTO2").asFloat();
            DTO3 = q.field("DTO3").asFloat();
            IMPDTO3 = q.field("IMPDTO3").asFloat();
            DTO4 = q.field("DTO4").asFloat();
            IMPDTO4 = q.field("IMPDTO4").asFloat();
            CUANTIADTO = q.field("IMPORTEDTO").asFloat();
            IMPORTETOTAL = q.field("IMPORTETOTAL").asFloat();
        }
        q.close();
    } catch (const std::exception &) {
        // What was read stays; the count reached is the answer.
    }
    return n;
}
