/*
 * Gives goods-in documents their common body: building and freeing the objects they own, copying
 * one document into another, and passing line and numbering work to the shared stockdocs and
 * framework functions. The persistence methods are neutral defaults returning 0, so reading or
 * saving a header takes a derived class that overrides them. Line operations work on the list in
 * memory together with the document's key, so type, series and number must be set before they run.
 * The side letter 'E' tells the shared functions to use the goods-in tables.
 */
#include "stockdocs/EntradaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "documents/FicherosDocumento.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LineasDocumento.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoPago.h"

#include <string>
#include <vector>

TEntradaAlmacen::TEntradaAlmacen() {
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
    SetCobrado(false);
    // The masters are created here because Assign dereferences them without checking; code that
    // replaces one must leave a valid object in its place.
    Proveedor = std::make_unique<TProveedor>();
    Almacen = std::make_unique<TAlmacen>();
    Vendedor = std::make_unique<TVendedor>();
    SetFecha(db::DateTime::now());
    IvaPortes = std::make_unique<TIva>();
    FormaPago = std::make_unique<TFormaPago>();
    IvaImpEspecial = std::make_unique<TIva>();
    Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_ENTRADAALMACEN");
    NombreClase = "TEntradaAlmacen";
}

TEntradaAlmacen::~TEntradaAlmacen() {
    VaciarAnticipos();
    VaciarAnticiposReferenciados();
    Proveedor.reset();
    Almacen.reset();
    Vendedor.reset();
    IvaPortes.reset();
    IvaImpEspecial.reset();
    FormaPago.reset();
    // Derived parts are already destroyed at this point, so this class's Init is the one that
    // runs; the qualified call makes that explicit.
    TEntradaAlmacen::Init();
}

int TEntradaAlmacen::Eliminar(db::Statement &) { return 0; }
int TEntradaAlmacen::Actualizar(db::Statement &) { return 0; }
int TEntradaAlmacen::Insertar(db::Statement &) { return 0; }
int TEntradaAlmacen::Consultar(db::Query &) { return 0; }
// Clearing the list destroys the lines it owns, so raw pointers to them become invalid. The header
// values and the advances are untouched.
void TEntradaAlmacen::Init() { Lineas.clear(); }
void TEntradaAlmacen::Reservado13() {}
int TEntradaAlmacen::SetDatos(const db::Query &) { return 0; }
int TEntradaAlmacen::ConsultarCabecera(db::Query &) { return 0; }
int TEntradaAlmacen::ActualizarServido(db::Statement &, const std::vector<TEntradaAlmacen *> &) { return 0; }
int TEntradaAlmacen::GetDocumentosReferenciados(db::Statement &, std::vector<std::unique_ptr<TEntradaAlmacen>> &) {
    return 0;
}

std::string TEntradaAlmacen::GetDescripcion() const {
    return Format("Albarán de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

// The qualifier is needed: unqualified, the name would find this member, which takes no arguments.
std::string TEntradaAlmacen::NombreDocumento() const { return stockdocs::NombreDocumento("albarán de compra", *this); }

TEntradaAlmacen &TEntradaAlmacen::Assign(const TEntradaAlmacen &otro) {
    // Without this return, copying a document onto itself would empty the very line list that is
    // read further down.
    if (this == &otro) return *this;
    // Masters are copied by content into the objects this document already owns, so neither
    // document ends up sharing or freeing the other's.
    Almacen->Assign(*otro.Almacen);
    Proveedor->Assign(*otro.Proveedor);
    Serie->Assign(*otro.Serie);
    IvaPortes->Assign(*otro.IvaPortes);
    Vendedor->Assign(*otro.Vendedor);
    FormaPago->Assign(*otro.FormaPago);
    IvaImpEspecial->Assign(*otro.IvaImpEspecial);
    Tipo = otro.Tipo;
    Numero = otro.Numero;
    Fecha = otro.Fecha;

    BASE1 = otro.BASE1;
    BASE2 = otro.BASE2;
    BASE3 = otro.BASE3;
    BASEEXENTA = otro.BASEEXENTA;
    TOTALBASE = otro.TOTALBASE;
    TOTALIVA = otro.TOTALIVA;
    TOTALRECARGO = otro.TOTALRECARGO;
    IMPORTEDTO = otro.IMPORTEDTO;
    PorRecFinanciero = otro.PorRecFinanciero;
    ImporteRecFinanciero = otro.ImporteRecFinanciero;
    IVA1 = otro.IVA1;
    IVA2 = otro.IVA2;
    IVA3 = otro.IVA3;
    RECARGO1 = otro.RECARGO1;
    RECARGO2 = otro.RECARGO2;
    RECARGO3 = otro.RECARGO3;
    Total = otro.Total;
    PORDTO = otro.PORDTO;
    PORTES = otro.PORTES;
    IVAPORTES = otro.IVAPORTES;
    RECPORTES = otro.RECPORTES;
    SUBTOTAL = otro.SUBTOTAL;
    PORRETENCION = otro.PORRETENCION;
    IMPRETENCION = otro.IMPRETENCION;
    TOTALTASAS = otro.TOTALTASAS;
    TOTALIVA_TASAS = otro.TOTALIVA_TASAS;
    TOTALRECARGO_TASAS = otro.TOTALRECARGO_TASAS;
    TOTALIMPESPECIAL = otro.TOTALIMPESPECIAL;
    IMPIVAIMPESPECIAL = otro.IMPIVAIMPESPECIAL;
    RECIMPESPECIAL = otro.RECIMPESPECIAL;
    NUMBULTOS = otro.NUMBULTOS;
    NUMLINEAS = otro.NUMLINEAS;
    NOMPROVEEDOR = otro.NOMPROVEEDOR;
    REFERENCIA = otro.REFERENCIA;
    CodigoVendedor = otro.CodigoVendedor;
    Facturado = otro.Facturado;
    FINALIZADO = otro.FINALIZADO;
    StockActualizado = otro.StockActualizado;
    Cobrado = otro.Cobrado;
    OnCambio = otro.OnCambio;
    OnAntesCalcular = otro.OnAntesCalcular;

    // The old lines go before the new ones are added, so the copy replaces the list and does not
    // extend it. The call is virtual: a derived Init runs here too.
    Init();
    for (const auto &l : otro.Lineas) {
        // Empty entries are dropped, so positions can shift: with the second of three entries
        // empty, the third becomes the second line of the copy.
        if (!l) continue;
        auto copia = std::make_unique<TLineaAlmacen>();
        copia->Assign(*l);
        // The links are set after the line's own copy so that they name this document whatever the
        // source line held; a line still pointing to the source would depend on that document's
        // lifetime.
        copia->DocumentoCompra = this;
        copia->DocumentoAlmacen = this;
        copia->DocumentoVenta = nullptr;
        copia->Documento = nullptr;
        Lineas.push_back(std::move(copia));
    }
    return *this;
}

// ---- State summaries, numbering and lines --------------------------------------

int TEntradaAlmacen::CalcularEstadoServido() const { return stockdocs::EstadoLineas(Lineas, &TLineaAlmacen::SERVIDO); }

// Differs from the served summary only in the flag it passes: two flagged lines out of three give
// 2, all three give 1.
int TEntradaAlmacen::CalcularEstadoPedido() const { return stockdocs::EstadoLineas(Lineas, &TLineaAlmacen::PEDIDO); }

db::Value TEntradaAlmacen::GetPrimerNumeroLibre(db::Query &q) {
    // Replaces any number the document already had. As the number is part of the key, a later
    // statement on a stored document would then address another row.
    Numero = framework::PrimerNumeroLibre(q, *Serie, TLibroDocumentos::EntradaAlmacen, Tipo);
    return db::Value(Numero);
}

int TEntradaAlmacen::InsertarLineas(db::Statement &s) { return stockdocs::InsertarLineas(s, Lineas, *Almacen); }

int TEntradaAlmacen::EliminarLineasBorradas(db::Statement &s) {
    return stockdocs::GuardarLineas(s, *this, Lineas, *Almacen, 'E');
}

// Works from the document's key alone; the lines in memory stay in the list.
int TEntradaAlmacen::EliminarLineas(db::Statement &s) { return stockdocs::EliminarLineas(s, *this, 'E'); }
