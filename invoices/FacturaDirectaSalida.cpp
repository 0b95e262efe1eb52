#include "invoices/FacturaDirectaSalida.h"

#include "catalogue/Almacen.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaComun.h"
#include "invoices/FacturaDirecta.h"
#include "parties/DireccionEnvio.h"
#include "parties/Subcuenta.h"
#include "treasury/FormaPago.h"
#include "treasury/VencimientoCobro.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using facturas::directa::ReconstruirFactura;

namespace {

// The goods-out documents that name the invoice: its save writes one.
const std::vector<std::string> kAlbaranesDeLaFactura = {
    "SELECT COUNT(*) FROM SALIDAALMACEN WHERE SERIEFAC_=:SERIE_ AND NUMEROFAC_=:FACTURA_"};

}  // namespace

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

std::string TFacturaDirectaSalida::NombreDocumento() const { return Factura->NombreDocumento(); }

void TFacturaDirectaSalida::Init() {}

void TFacturaDirectaSalida::Reservado13() {}

void TFacturaDirectaSalida::ClearFirma() {
    TDocumento::ClearFirma();
    if (Factura) Factura->ClearFirma();
}

int TFacturaDirectaSalida::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }

void TFacturaDirectaSalida::ComprobarFactura(db::Query &) {}

// ---- Deleting ------------------------------------------------------------------------

int TFacturaDirectaSalida::Eliminar(db::Statement &s) { return facturas::directa::Eliminar(s, *this, *Factura, *Albaran); }

// ---- Saving --------------------------------------------------------------------------

int TFacturaDirectaSalida::Actualizar(db::Statement &s) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        // Refused before anything is written: an invoice deleted meanwhile, one
        // that gathers several notes, or one with a collected or remitted due
        // date.
        if (!facturas::directa::FacturaGuardada(*Factura, s) ||
            !facturas::ComprobarUnSoloAlbaran(s, *Factura, kAlbaranesDeLaFactura) || !Factura->ComprobarModificable(s))
            return 0;
        // Due dates the caller gives replace the stored ones, but not once one of
        // those has a movement past its first (a collection in part would go with
        // it). Without any, the stored ones stay as they are: rebuilding them
        // would lose what was booked on them since.
        const bool reemplazar = !Factura->Vencimientos.empty();
        if (reemplazar && !Factura->ComprobarVencimientosReemplazables(s)) return 0;
        if (Albaran->Guardar(s) == 0) return 0;
        Albaran->ActualizarStock(s);
        db::Query q(s.transaction());
        // The stored due dates keep the invoice's paid state for the portfolio,
        // as in any update of the invoice.
        if (!reemplazar) Factura->ConsultarVencimientos(q);
        ReconstruirFactura(*Factura, *Albaran, q);
        // Rebuilding dates the invoice now and its totals clear the discount
        // percentage: it keeps the note's, as when it was inserted.
        Factura->SetFecha(Albaran->GetFecha());
        Factura->SetNuevo(false);
        Factura->FDIRECTA = 1;
        Factura->CalcularTotales(q);
        Factura->SetPorDto(Albaran->PORDTO);
        const int resultado = Factura->Actualizar(s);

        if (reemplazar) {
            // The old rows go with the balance they moved, and the due dates come
            // back with it; the delete empties the invoice's list, so they are
            // kept aside meanwhile.
            std::vector<std::unique_ptr<TVencimientoCobro>> vencimientos = std::move(Factura->Vencimientos);
            Factura->Vencimientos.clear();
            Factura->EliminarVencimientos(s);
            Factura->Cliente.ConsultarSaldo(q);
            Factura->Vencimientos = std::move(vencimientos);
            Factura->GuardarVencimientos(s, true);
        } else {
            Factura->LiberarVencimientos();  // as the read left them
        }

        SetNuevo(false);
        SetModificado(false);
        return resultado;
    });
}

int TFacturaDirectaSalida::Insertar(db::Statement &s) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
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
    });
}

// ---- Reading -------------------------------------------------------------------------

int TFacturaDirectaSalida::Consultar(db::Query &q) {
    Factura->Serie->SetSerie(Serie->SERIE_);
    Factura->SetNumero(Numero);
    const int filas = Factura->Consultar(q);

    // The first stored note is read whole into the direct invoice's note, so
    // that a save updates it as it is stored: its whole header, its lines on
    // their rows, its advances. The lines of any further note are appended.
    Albaran->Lineas.clear();
    bool primera = true;
    for (const auto &nota : Factura->Albaranes) {
        if (!nota) continue;
        if (primera) {
            Albaran->Serie->SetSerie(nota->Serie->SERIE_);
            Albaran->SetNumero(nota->GetNumero());
            Albaran->Factura = Factura.get();
            Albaran->Consultar(q);
            primera = false;
        } else {
            Albaran->AgregarCopiasLineasDe(*nota);
        }
    }
    Factura->Init();
    Factura->LiberarVencimientos();

    return facturas::directa::TomarFacturaLeida(*this, *Factura, filas);
}

// ---- Totals --------------------------------------------------------------------------

void TFacturaDirectaSalida::CalcularTotales(db::Query &q) {
    facturas::directa::CalcularTotales(*this, *Factura, *Albaran, q);
}

// ---- Saving with the note ------------------------------------------------------------

int TFacturaDirectaSalida::ActualizarConAlbaran(db::Statement &s, db::Query &q) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        if (!facturas::directa::FacturaGuardada(*Factura, s) ||
            !facturas::ComprobarUnSoloAlbaran(s, *Factura, kAlbaranesDeLaFactura))
            return 0;
        if (Albaran->Guardar(s) == 0) return 0;
        Albaran->ActualizarStock(s);
        ReconstruirFactura(*Factura, *Albaran, q);
        return facturas::directa::ActualizarFactura(*this, *Factura, *Albaran, s);
    });
}

int TFacturaDirectaSalida::InsertarConAlbaran(db::Statement &s, db::Query &q) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        if (Albaran->Insertar(s) == 0) return 0;
        Albaran->ActualizarStock(s);
        ReconstruirFactura(*Factura, *Albaran, q);
        facturas::directa::NumerarFactura(*Factura, *Albaran, s, q, TLibroDocumentos::FacturaVenta);
        return facturas::directa::InsertarFactura(*this, *Factura, s);
    });
}

