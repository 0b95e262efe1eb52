/*
 * Holds what the goods-out documents have in common: construction, copying, line summaries,
 * numbering and the bulk line writes. Reading and saving whole documents are empty slots here that
 * return 0, so a plain object of this class works as a carrier of key and amounts. The line writes
 * hand the list, the warehouse and the side 'S' to shared stockdocs functions. The document owns
 * its lines, and each copied line points back to the document that holds it.
 */
#include "stockdocs/SalidaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "documents/FicherosDocumento.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LineasDocumento.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <string>
#include <vector>

TSalidaAlmacen::TSalidaAlmacen() {
    SetCobrado(false);
    // These objects must exist from the start: Assign and the line writes dereference them without
    // checking for null.
    Almacen = std::make_unique<TAlmacen>();
    Vendedor = std::make_unique<TVendedor>();
    SetFecha(db::DateTime::now());
    IvaPortes = std::make_unique<TIva>();
    FormaPago = std::make_unique<TFormaPago>();
    Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_SALIDAALMACEN");
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
    NombreClase = "TSalidaAlmacen";
}

// Advances and their references are released first, then the lines, all while the other members
// are still alive. The qualified Init names this class's version, the one that would run anyway,
// since a derived part is already destroyed by now.
TSalidaAlmacen::~TSalidaAlmacen() {
    LiberarAnticipos();
    LiberarReferenciasAnticipos();
    TSalidaAlmacen::Init();
}

// Returning 0 reads as no rows affected or found. A derived document that must be stored has to
// override these.
int TSalidaAlmacen::Eliminar(db::Statement &) { return 0; }
int TSalidaAlmacen::Actualizar(db::Statement &) { return 0; }
int TSalidaAlmacen::Insertar(db::Statement &) { return 0; }
int TSalidaAlmacen::Consultar(db::Query &) { return 0; }
// Empties the line list only; header fields, totals and advances keep their values.
void TSalidaAlmacen::Init() { Lineas.clear(); }
void TSalidaAlmacen::Reservado13() {}
int TSalidaAlmacen::SetDatos(const db::Query &) { return 0; }
int TSalidaAlmacen::ConsultarCabecera(db::Query &) { return 0; }
int TSalidaAlmacen::ActualizarServido(db::Statement &, const std::vector<TSalidaAlmacen *> &) { return 0; }
int TSalidaAlmacen::GetDocumentosReferenciados(db::Statement &, std::vector<std::unique_ptr<TSalidaAlmacen>> &) {
    return 0;
}
int TSalidaAlmacen::ConsultarLineas(db::Query &) { return 0; }

std::string TSalidaAlmacen::GetDescripcion() const {
    return Format("Albarán de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

std::string TSalidaAlmacen::NombreDocumento() const { return stockdocs::NombreDocumento("albarán de venta", *this); }

TSalidaAlmacen &TSalidaAlmacen::Assign(const TSalidaAlmacen &otro) {
    // Without this check, copying a document onto itself would lose its lines, because Init below
    // empties the list that is then copied from.
    if (this == &otro) return *this;
    // The owned objects are copied by content, not by pointer, so the two documents share none of
    // them and either can be destroyed first.
    Almacen->Assign(*otro.Almacen);
    Cliente.Assign(otro.Cliente);
    Serie->Assign(*otro.Serie);
    IvaPortes->Assign(*otro.IvaPortes);
    Vendedor->Assign(*otro.Vendedor);

    BASE1 = otro.BASE1;
    BASE2 = otro.BASE2;
    BASE3 = otro.BASE3;
    BASEEXENTA = otro.BASEEXENTA;
    TOTALBASE = otro.TOTALBASE;
    TOTALIVA = otro.TOTALIVA;
    TOTALRECARGO = otro.TOTALRECARGO;
    IMPORTEDTO = otro.IMPORTEDTO;
    ImporteRecFinanciero = otro.ImporteRecFinanciero;
    IVA1 = otro.IVA1;
    IVA2 = otro.IVA2;
    IVA3 = otro.IVA3;
    Total = otro.Total;
    NUMBULTOS = otro.NUMBULTOS;
    NUMLINEAS = otro.NUMLINEAS;
    PORDTO = otro.PORDTO;
    PorRecFinanciero = otro.PorRecFinanciero;
    PORTES = otro.PORTES;
    IVAPORTES = otro.IVAPORTES;
    RECPORTES = otro.RECPORTES;
    RECARGO1 = otro.RECARGO1;
    RECARGO2 = otro.RECARGO2;
    RECARGO3 = otro.RECARGO3;
    SUBTOTAL = otro.SUBTOTAL;
    NOMCLI = otro.NOMCLI;
    REFERENCIA = otro.REFERENCIA;
    CodigoVendedor = otro.CodigoVendedor;
    Fecha = otro.Fecha;
    Tipo = otro.Tipo;
    // Type and number are copied along with the series, so the copy has the same stored key as the
    // source. A caller that wants a new document must change the number before saving.
    Numero = otro.Numero;
    Facturado = otro.Facturado;
    FINALIZADO = otro.FINALIZADO;
    StockActualizado = otro.StockActualizado;
    Cobrado = otro.Cobrado;
    OnCambio = otro.OnCambio;
    OnAntesCalcular = otro.OnAntesCalcular;

    // The old lines go before the new ones are added; otherwise the copy would hold both sets.
    Init();
    for (const auto &l : otro.Lineas) {
        // Empty entries are not carried over, so the copy's list can be shorter than the source's,
        // while NUMLINEAS is taken as it stands.
        if (!l) continue;
        auto copia = std::make_unique<TLineaAlmacen>();
        copia->Assign(*l);
        // Set after the line's own Assign, so that the links end up on this document whatever that
        // call did with them. A copy tied to the source would be left dangling once the source is
        // destroyed.
        copia->DocumentoVenta = this;
        copia->DocumentoAlmacen = this;
        copia->DocumentoCompra = nullptr;
        copia->Documento = nullptr;
        Lineas.push_back(std::move(copia));
    }

    FormaPago->Assign(*otro.FormaPago);
    OBSERVACIONES = otro.OBSERVACIONES;
    IMPRETENCION = otro.IMPRETENCION;
    PORRETENCION = otro.PORRETENCION;
    TOTALTASAS = otro.TOTALTASAS;
    TOTALIVA_TASAS = otro.TOTALIVA_TASAS;
    TOTALRECARGO_TASAS = otro.TOTALRECARGO_TASAS;
    return *this;
}

// ---- State summaries -------------------------------------------------------------

int TSalidaAlmacen::CalcularEstadoServido() const {
    // The member pointer chooses which line state is summed up, so the served and ordered
    // summaries follow the same rule: 0 none, 1 all, 2 some.
    return stockdocs::EstadoLineas(Lineas, &TLineaAlmacen::SERVIDO);
}

int TSalidaAlmacen::CalcularEstadoPedido() const {
    return stockdocs::EstadoLineas(Lineas, &TLineaAlmacen::PEDIDO);
}

int TSalidaAlmacen::CalcularEstadoComprado() const {
    bool todos = true, parte = false;
    for (const auto &l : Lineas) {
        if (!l) continue;
        if (l->COMPRADO != 2) todos = false;
        if (l->COMPRADO == 1) parte = true;
    }
    if (todos) return 2;
    return parte ? 1 : 0;
}

// ---- Numbering and the e-mailed flag -------------------------------------------

db::Value TSalidaAlmacen::GetPrimerNumeroLibre(db::Query &q) {
    // Overwrites whatever number the document had, so calling this on a stored document makes the
    // object point at another key.
    Numero = framework::PrimerNumeroLibre(q, *Serie, TLibroDocumentos::SalidaAlmacen, Tipo);
    return db::Value(Numero);
}

int TSalidaAlmacen::ActualizarEnviadoEmail(db::Statement &s) {
    // Writes this one column, found by the full key, so other unsaved changes in the object stay
    // unsaved. The flag is stored as the letter S or N.
    return framework::EjecutarEntero(s, NombreDocumento(),
                                     {"UPDATE SALIDAALMACEN SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TIPO_=:TIPO_ AND "
                                      "SERIE_=:SERIE_ AND NUMEROSALIDA_=:NUMEROSALIDA_"},
                                     {{"ENVIADO_EMAIL", EnviadoEmail ? "S" : "N"},
                                      {"TIPO_", Tipo},
                                      {"SERIE_", Serie->SERIE_},
                                      {"NUMEROSALIDA_", Numero}});
}

// ---- Lines -------------------------------------------------------------------------

int TSalidaAlmacen::InsertarLineas(db::Statement &s) { return stockdocs::InsertarLineas(s, Lineas, *Almacen); }

int TSalidaAlmacen::EliminarTodasLineas(db::Statement &s) { return stockdocs::EliminarLineas(s, *this, 'S'); }

int TSalidaAlmacen::EliminarLineasBorradas(db::Statement &s) {
    // Does more than delete: it matches the stored lines to the whole list, so the list must be
    // complete when this is called. A stored line absent from it is removed.
    return stockdocs::GuardarLineas(s, *this, Lineas, *Almacen, 'S');
}
