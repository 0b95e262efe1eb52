#include "invoices/FacturaDirectaSalida.h"

#include "catalogue/Almacen.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaDirecta.h"
#include "parties/DireccionEnvio.h"
#include "parties/Subcuenta.h"
#include "treasury/FormaPago.h"
#include "treasury/VencimientoCobro.h"

#include <stdexcept>
#include <utility>
#include <vector>

using facturas::directa::ReconstruirFactura;

TFacturaDirectaSalida::TFacturaDirectaSalida() : TFacturaDirectaSalida(std::make_unique<TFacturaSalidaAlmacen>()) {
    NombreClase = "TFacturaDirectaSalida";
}

TFacturaDirectaSalida::TFacturaDirectaSalida(std::unique_ptr<TFacturaSalidaAlmacen> factura)
    : Factura(std::move(factura)), Albaran(std::make_unique<TAlbaranVenta>()) {
    Nombre = Factura->Nombre;
    CodigoCorto = Factura->CodigoCorto;
}

TFacturaDirectaSalida::~TFacturaDirectaSalida() {
    Albaran.reset();
    Factura.reset();
}

std::string TFacturaDirectaSalida::GetDescripcion() const { return Factura->GetDescripcion(); }

void TFacturaDirectaSalida::Init() {}

void TFacturaDirectaSalida::Reservado13() {}

void TFacturaDirectaSalida::ClearFirma() {
    TDocumento::ClearFirma();
    if (Factura) Factura->ClearFirma();
}

int TFacturaDirectaSalida::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }

void TFacturaDirectaSalida::ComprobarFactura(db::Query &) {}

// ---- Deleting ------------------------------------------------------------------------

int TFacturaDirectaSalida::Eliminar(db::Statement &s) { return facturas::directa::Eliminar(s, *Factura, *Albaran); }

// ---- Saving --------------------------------------------------------------------------

int TFacturaDirectaSalida::Actualizar(db::Statement &s) {
    // Refused before anything is written: an invoice deleted meanwhile, or
    // one with a collected or remitted due date, whose collection or
    // remittance would go with the due dates rebuilt below.
    if (!facturas::directa::FacturaGuardada(*Factura, s) || !Factura->ComprobarModificable(s)) return 0;
    if (Albaran->Guardar(s) == 0) return 0;
    Albaran->ActualizarStock(s);
    db::Query q(s.transaction());
    // The due dates to write again: those the invoice holds (a caller may
    // have rebuilt them), else those stored (a read lets them go).
    if (Factura->Vencimientos.empty()) Factura->ConsultarVencimientos(q);
    ReconstruirFactura(*Factura, *Albaran, q);
    // Rebuilding dates the invoice now and its totals clear the discount
    // percentage: it keeps the note's, as when it was inserted.
    Factura->SetFecha(Albaran->GetFecha());
    Factura->SetNuevo(false);
    Factura->FDIRECTA = 1;
    Factura->CalcularTotales(q);
    Factura->SetPorDto(Albaran->PORDTO);
    const int resultado = Factura->Actualizar(s);

    // The old rows go with the balance they moved, and the due dates come
    // back with it; the delete empties the invoice's list, so they are kept
    // aside meanwhile.
    std::vector<std::unique_ptr<TVencimientoCobro>> vencimientos = std::move(Factura->Vencimientos);
    Factura->Vencimientos.clear();
    Factura->EliminarVencimientos(s);
    Factura->Cliente.ConsultarSaldo(q);
    Factura->Vencimientos = std::move(vencimientos);
    Factura->GuardarVencimientos(s, true);

    SetNuevo(false);
    SetModificado(false);
    return resultado;
}

int TFacturaDirectaSalida::Insertar(db::Statement &s) {
    db::Query q(s.transaction());
    if (Albaran->Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    if (!Albaran->Cliente.Existe(q)) throw std::runtime_error("¡El cliente indicado no existe!");
    if (Albaran->Almacen->ConsultarAlmacen(q, true) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
    ComprobarFactura(q);

    Albaran->SetFinalizado(false);
    if (Albaran->Insertar(s) == 0) return 0;
    Albaran->ActualizarStock(s);
    ReconstruirFactura(*Factura, *Albaran, q);
    Factura->SetPorDto(Albaran->PORDTO);
    facturas::directa::NumerarFactura(*Factura, *Albaran, s, q, TLibroDocumentos::FacturaVenta);
    Factura->CalcularTotales(q);
    Factura->SetPorDto(Albaran->PORDTO);  // the totals cleared it
    return facturas::directa::InsertarFactura(*this, *Factura, s);
}

// ---- Reading -------------------------------------------------------------------------

int TFacturaDirectaSalida::Consultar(db::Query &q) {
    Factura->Serie->SetSerie(Serie->SERIE_);
    Factura->SetNumero(Numero);
    const int filas = Factura->Consultar(q);

    Albaran->Lineas.clear();
    bool primera = true;
    for (const auto &nota : Factura->Albaranes) {
        if (!nota) continue;
        Albaran->AgregarLineasDe(*nota);
        if (primera) TomarCabecera(*nota);
        primera = false;
    }
    Factura->Init();
    Factura->LiberarVencimientos();

    return facturas::directa::TomarFacturaLeida(*this, *Factura, filas);
}

void TFacturaDirectaSalida::TomarCabecera(const TSalidaAlmacen &nota) {
    TAlbaranVenta &a = *Albaran;
    a.Cliente.Assign(nota.Cliente);
    a.SetTarjetaFidelizacion(nota.GetTarjetaFidelizacion());
    if (const auto *venta = dynamic_cast<const TAlbaranVenta *>(&nota)) {
        a.Subcuenta->Assign(*venta->Subcuenta);
        a.DireccionEnvio->Assign(*venta->DireccionEnvio);
    }
    a.Vendedor->Assign(*nota.Vendedor);
    a.SetReferencia(nota.REFERENCIA);
    a.SetNumBultos(nota.NUMBULTOS);
    a.SetPorDto(nota.PORDTO);
    a.SetPorRecFinanciero(nota.GetPorRecFinanciero());
    a.FormaPago->Assign(*nota.FormaPago);
    a.SetImpRetencion(nota.IMPRETENCION);
    a.SetTotalTasas(nota.TOTALTASAS);
    a.SetTotalIvaTasas(nota.TOTALIVA_TASAS);
    a.SetTotalRecargoTasas(nota.TOTALRECARGO_TASAS);

    // The note read back is the stored one, so that saving updates it
    // rather than inserting a second note and taking its goods out again.
    a.Serie->SetSerie(nota.Serie->SERIE_);
    a.SetNumero(nota.GetNumero());
    a.SetFecha(nota.GetFecha());
    a.SetStockActualizado(nota.GetStockActualizado());
    a.SetNuevo(false);
    a.SetModificado(false);
}

// ---- Totals --------------------------------------------------------------------------

void TFacturaDirectaSalida::CalcularTotales(db::Query &q) {
    facturas::directa::CalcularTotales(*this, *Factura, *Albaran, q);
}

// ---- Saving with the note ------------------------------------------------------------

int TFacturaDirectaSalida::ActualizarConAlbaran(db::Statement &s, db::Query &q) {
    if (!facturas::directa::FacturaGuardada(*Factura, s)) return 0;
    if (Albaran->Guardar(s) == 0) return 0;
    Albaran->ActualizarStock(s);
    ReconstruirFactura(*Factura, *Albaran, q);
    return facturas::directa::ActualizarFactura(*this, *Factura, *Albaran, s);
}

int TFacturaDirectaSalida::InsertarConAlbaran(db::Statement &s, db::Query &q) {
    if (Albaran->Insertar(s) == 0) return 0;
    Albaran->ActualizarStock(s);
    ReconstruirFactura(*Factura, *Albaran, q);
    facturas::directa::NumerarFactura(*Factura, *Albaran, s, q, TLibroDocumentos::FacturaVenta);
    return facturas::directa::InsertarFactura(*this, *Factura, s);
}

