/*
 * Reads a purchase document from the database into a TAlbaranCompra; type 9 is an order and type
 * 10 a delivery note. Consultar does the full reading: SetDatos takes the joined header row and
 * looks up the related objects, then ConsultarLineas loads the lines. ConsultarCabecera reads the
 * header row alone and sets codes without looking them up. Both share LeerImportes and
 * LeerImpuestos, whose aux query is null in the short reading.
 */
#include "stockdocs/AlbaranCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/Abort.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/FormaEnvio.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/LecturaDocumento.h"
#include "treasury/FormaPago.h"

#include <exception>

using stockdocs::Entero;
using stockdocs::FechaDe;
using stockdocs::Marca;
using stockdocs::Real;
using stockdocs::Texto;

TAlbaranCompra::TAlbaranCompra() {
    Nombre = "Albarán Compra";
    CodigoCorto = "ALBC";
    // Only a starting value: LeerImportes replaces it with the row's TIPO_.
    SetTipo(10);
    NombreClase = "TAlbaranCompra";
    FormaEnvio = std::make_unique<TFormaEnvio>();
}

TAlbaranCompra::~TAlbaranCompra() {
    // Nothing may be told of a note that is going away.
    OnCambio = nullptr;
    OnAntesCalcular = nullptr;
    Extra.reset();
    FormaEnvio.reset();
}

std::string TAlbaranCompra::GetDescripcion() const { return TEntradaAlmacen::GetDescripcion(); }

// Both header queries bind their placeholders by these names, so a name changed there must change
// here. Number, series and type have to be set before either query runs.
SqlParams TAlbaranCompra::ClaveCabecera() const {
    return {{"NUMEROENTRADA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}};
}

// ---- The header -------------------------------------------------------------------

void TAlbaranCompra::LeerImportes(const db::Query &ds, db::Query *aux) {
    Tipo = Entero(ds, "TIPO_");
    Numero = Entero(ds, "NUMEROENTRADA_");
    stockdocs::LeerImportesCabecera(*this, ds, aux);
    // An invoice object already in memory takes precedence over the columns of the row. When the
    // note is not invoiced, this block leaves the three fields untouched.
    if (Facturado) {
        if (Factura) {
            SERIEFAC_ = Factura->Serie->SERIE_;
            FACTURA_ = Factura->GetNumero();
            FECHAFAC = Factura->GetFecha();
        } else {
            SERIEFAC_ = Entero(ds, "SERIEFAC_");
            FACTURA_ = Entero(ds, "FACTURA_");
            FECHAFAC = FechaDe(ds, "FECHAFAC");
        }
    }
    NOMPROVEEDOR = Texto(ds, "NOMPROVEEDOR");
    Cobrado = Marca(ds, "PAGADO");
}

void TAlbaranCompra::LeerImpuestos(const db::Query &ds, db::Query *aux) {
    OBSERVACIONES = ds.field("OBSERVACIONES").isNull() ? std::string() : Texto(ds, "OBSERVACIONES");
    IMPRETENCION = Real(ds, "IMPRETENCION");
    TOTALTASAS = Real(ds, "TOTALTASAS");
    TOTALIVA_TASAS = Real(ds, "TOTALIVA_TASAS");
    TOTALRECARGO_TASAS = Real(ds, "TOTALRECARGO_TASAS");
    PORIMPESPECIAL = Real(ds, "PORIMPESPECIAL");
    TOTALIMPESPECIAL = Real(ds, "TOTALIMPESPECIAL");
    IvaImpEspecial->SetCodigo(Entero(ds, "PORIVAIMPESPECIAL"));
    // The lookup needs both a helper query and a code above 0; with a null aux only the code is
    // set.
    if (aux && IvaImpEspecial->IVA_ > 0) IvaImpEspecial->Consultar(*aux);
    IMPIVAIMPESPECIAL = Real(ds, "IMPIVAIMPESPECIAL");
    RECIMPESPECIAL = Real(ds, "RECIMPESPECIAL");
}

int TAlbaranCompra::Consultar(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM entradaalmacen e LEFT OUTER JOIN formapago fp ON e.formapago_=fp.formapago_ ",
                       "LEFT OUTER JOIN FORMAENVIO FE ON e.FORMAENVIO_=FE.FORMAENVIO_ ",
                       "LEFT OUTER JOIN INTST_DECLARACION INTST ON INTST.ES='E' AND e.TIPO_=INTST.TIPO_ AND "
                       "e.SERIE_=INTST.SERIE_ AND e.NUMEROENTRADA_=INTST.NUMERO_ AND INTST.NUM_LIN=0",
                       "WHERE e.numeroentrada_ = :NUMEROENTRADA_ AND e.SERIE_ = :SERIE_ AND e.TIPO_ = :TIPO_"},
                      ClaveCabecera());
    q.open();
    // The count is kept now because ConsultarLineas reuses q for its own SELECT. For the same
    // reason SetDatos must have finished with the header row before the lines are read.
    const int filas = q.recordCount();
    if (filas > 0) {
        q.first();
        SetDatos(q);
    }
    ConsultarLineas(q);
    q.close();
    if (filas > 0)
        RecordarCabecera();
    else
        FilaCabecera.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

int TAlbaranCompra::SetDatos(const db::Query &ds) {
    // The lookups run on a second query in the same transaction, since ds still stands on the
    // header row and is read until the end.
    db::Query aux(ds.transaction());
    FilaCabecera.Leer(ds);
    try {
        LeerImportes(ds, &aux);
        Serie->SetSerie(Entero(ds, "SERIE_"));
        Serie->Consultar(aux);
        Proveedor->SetCodigo(Texto(ds, "PROVEEDOR_"));
        Proveedor->Consultar(aux);
        Almacen->SetCodigo(Texto(ds, "ALMACEN_"));
        Almacen->Consultar(aux);
        Vendedor->SetVendedor(Texto(ds, "VENDEDOR_"));
        Vendedor->Consultar(aux);
        CodigoVendedor = Vendedor->VENDEDOR_;
        FormaPago->SetDatos(ds);
        LeerImpuestos(ds, &aux);
        // Tipo is the row's own here, because LeerImportes has already run; advances are read for
        // delivery notes only.
        if (Tipo == 10) {
            ANTICIPO = Real(ds, "ANTICIPO");
            ANTICIPOTOTAL = Real(ds, "ANTICIPOTOTAL");
            CargarAnticipos(aux);
        }
        FINALIZADO = Marca(ds, "FINALIZADO");
        // The header's intrastat row, when the row was read joined with it.
        if (ds.hasField("CONDICIONES_")) {
            Proveedor->SetIntstCondiciones(Texto(ds, "CONDICIONES_"));
            Proveedor->SetIntstNaturaleza(Entero(ds, "NATURALEZA_"));
            Proveedor->SetIntstTransporte(Entero(ds, "TRANSPORTE_"));
            Proveedor->SetIntstPuerto(Entero(ds, "PUERTO_"));
            Proveedor->SetIntstReg(Entero(ds, "REG_"));
        }
        CargarFirma(ds, "EA_FIRMA", "EA_FECHAFIRMA");
        FormaEnvio->SetDatos(ds);
        // The joined row's DESCRIPCION is the payment method's: the shipping
        // method is read whole by its code.
        if (!FormaEnvio->FORMAENVIO_.empty()) FormaEnvio->Consultar(aux);
    } catch (const EAbort &) {
        // Rethrown so that an abort reaches the caller instead of ending in the message handler
        // below.
        throw;
    } catch (const std::exception &e) {
        if (Tipo == 9)
            stockdocs::MostrarError("SetDatos - Pedido de Compra: \n\n", e);
        else if (Tipo == 10)
            stockdocs::MostrarError("SetDatos - Albarán de Compra: \n\n", e);
    }
    return 0;
}

// The light reading: lines and FilaCabecera are not touched, and supplier, warehouse and seller
// get only their codes. It returns the number of rows found, 0 when the key matches none.
int TAlbaranCompra::ConsultarCabecera(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM entradaalmacen WHERE numeroentrada_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND "
                       "TIPO_ = :TIPO_"},
                      ClaveCabecera());
    q.open();
    const int filas = q.recordCount();
    if (filas > 0) {
        const db::Query &ds = q;
        LeerImportes(ds, nullptr);
        // No lines are read here, so the served state comes from the stored column;
        // ConsultarLineas works it out from the lines instead.
        EstadoServido = Entero(ds, "SERVIDO");
        EstadoPedido = Entero(ds, "PEDIDO");
        Serie->SetSerie(Entero(ds, "SERIE_"));
        Proveedor->SetCodigo(Texto(ds, "PROVEEDOR_"));
        Almacen->SetCodigo(Texto(ds, "ALMACEN_"));
        Vendedor->SetVendedor(Texto(ds, "VENDEDOR_"));
        CodigoVendedor = Vendedor->VENDEDOR_;
        LeerImpuestos(ds, nullptr);
        PORRETENCION = Real(ds, "PORRETENCION");
    }
    q.close();
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

// ---- The lines ---------------------------------------------------------------------

namespace {

// Ten decimals remove floating-point residue, so a leftover such as 1e-12 becomes 0 and does not
// pass the "> 0" tests below as a real quantity.
double Redondeada(double cantidad) { return RoundDecimals(cantidad, 10); }

// The columns of a purchase line's first row the goods-out lines do not have.
void LeerPropiasCompra(TLineaAlmacen &l, const db::Query &q, db::Query &aux, int tipo) {
    TArticulo &a = l.Articulo;
    // The article's VAT types by their codes; a NULL code reads none.
    if (a.Iva && !q.field("ARTIVAVENTA_").isNull()) {
        a.Iva->SetCodigo(Entero(q, "ARTIVAVENTA_"));
        a.Iva->Consultar(aux);
    }
    if (!q.field("ARTIVACOMPRA_").isNull()) {
        a.IvaCompra->SetCodigo(Entero(q, "ARTIVACOMPRA_"));
        a.IvaCompra->Consultar(aux);
    }
    // The line's own VAT: the purchase type it is written back from.
    if (!q.field("IVA_").isNull()) a.IvaCompra->SetCodigo(Entero(q, "IVA_"));
    // These come after Consultar so that the rate and surcharge in the row replace whatever the
    // lookup loaded; in the opposite order they would be lost.
    a.IvaCompra->SetIva(Real(q, "IVA"));
    a.IvaCompra->SetRecargo(Real(q, "RECARGO"));

    const double cantidad = Real(q, "CANTIDAD");
    const double servida = Redondeada(Real(q, "CANT_SERVIDA"));
    const double pedida = Redondeada(Real(q, "CANT_PEDIDA"));
    // The line's quantity depends on the document type. An order (9) with CANT_PEDIDA 5 and
    // CANTIDAD 3 gets 5, but gets 3 when CANT_PEDIDA is 0 or NULL reads as 0; a delivery note (10)
    // does the same with CANT_SERVIDA. Other types than 8, 9 and 10 leave the quantity alone.
    switch (tipo) {
    case 8: l.SetCantidad(cantidad); break;
    case 9: l.SetCantidad(pedida > 0 ? pedida : cantidad); break;
    case 10: l.SetCantidad(servida > 0 ? servida : cantidad); break;
    default: break;
    }
    l.SetCantServida(servida);
    l.SetCantPedida(pedida);
    l.SetPedido(Entero(q, "PEDIDO"));
}

}  // namespace

int TAlbaranCompra::ConsultarLineas(db::Query &q) {
    Init();
    stockdocs::TLecturaLineas lectura;
    lectura.compra = true;
    // Lineas owns each line through a unique_ptr, so the returned reference stays valid while more
    // lines are added. The line points back to this document without owning it.
    lectura.nueva = [this]() -> TLineaAlmacen & {
        Lineas.push_back(std::make_unique<TLineaAlmacen>());
        Lineas.back()->DocumentoCompra = this;
        return *Lineas.back();
    };
    // Seller and warehouse are taken from the header, so it has to be loaded before the lines.
    lectura.vendedor = Vendedor->VENDEDOR_;
    lectura.almacen = Almacen.get();
    lectura.propias = [tipo = Tipo](TLineaAlmacen &l, const db::Query &fila, db::Query &aux) {
        LeerPropiasCompra(l, fila, aux, tipo);
    };
    // The sale and purchase VAT tables both have a column IVA_; the aliases ARTIVAVENTA_ and
    // ARTIVACOMPRA_ keep them apart for LeerPropiasCompra.
    const int filas = stockdocs::ConsultarLineasDocumento(
        q, *this,
        "SELECT ROUND(L.CANT_SERVIDA,10) AS CANT_SERVIDA, L.*, A.*,I.*,I.IVA_ AS ARTIVAVENTA_, IC.*,IC.IVA_ AS "
        "ARTIVACOMPRA_,IVT.*,ICT.*,M.*,V.*,V.ARTICULO_ AS ARTICULO_VALOR,D.FACTOR AS FACTOR_DESG_V,"
        "D.FACTORCOMPRA AS FACTOR_DESG_C, D.PORTASA AS "
        "PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG",
        {}, lectura);
    // For an order q is still open on return; Consultar closes it afterwards, and another caller
    // has to do the same.
    if (Tipo != 9) q.close();
    // Computed from the lines, so it must come after they are loaded.
    SetEstadoServido(CalcularEstadoServido());
    return filas;
}
