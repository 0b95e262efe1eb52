/*
 * Ties a purchase delivery note and its invoice into one document that is saved, read and deleted
 * as a pair. The saves and the delete run inside GuardarEntera, so a refusal part way leaves
 * neither half stored. A save works from note to invoice: the note's row is written, its stock
 * applied, the invoice rebuilt in memory from the note, and only then is the invoice's row
 * written. The private InsertarFactura and ActualizarFactura hold that second half, shared by the
 * plain saves and the ones that take the caller's query.
 */
#include "invoices/FacturaDirectaEntrada.h"

#include "catalogue/Almacen.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaComun.h"
#include "invoices/FacturaDirecta.h"
#include "parties/Proveedor.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The goods-in documents that name the invoice: its save writes one.
const std::vector<std::string> kAlbaranesDeLaFactura = {
    "SELECT COUNT(*) FROM ENTRADAALMACEN WHERE SERIEFAC_=:SERIE_ AND FACTURA_=:FACTURA_"};

// Whether the stored direct invoice may be saved again: its row is there and
// it pairs no more than its one note. Asked before anything is written.
bool Guardable(TFacturaEntradaAlmacen &factura, db::Statement &s) {
    // The row is looked for first, so an invoice that is gone is refused without counting its
    // notes or showing the warning about them.
    return facturas::directa::FacturaGuardada(factura, s) &&
           facturas::ComprobarUnSoloAlbaran(s, factura, kAlbaranesDeLaFactura);
}

}  // namespace

TFacturaDirectaEntrada::TFacturaDirectaEntrada()
    : Factura(std::make_unique<TFacturaEntradaAlmacen>()), Albaran(std::make_unique<TAlbaranCompra>()) {
    Nombre = Factura->Nombre;
    CodigoCorto = Factura->CodigoCorto;
    NombreClase = "TFacturaDirectaEntrada";
}

TFacturaDirectaEntrada::~TFacturaDirectaEntrada() {
    // Released explicitly, so the note goes before the invoice whatever order the members are
    // declared in.
    Albaran.reset();
    Factura.reset();
}

void TFacturaDirectaEntrada::Init() {}
void TFacturaDirectaEntrada::Reservado13() {}

std::string TFacturaDirectaEntrada::GetDescripcion() const { return Factura->GetDescripcion(); }

std::string TFacturaDirectaEntrada::NombreDocumento() const { return Factura->NombreDocumento(); }

void TFacturaDirectaEntrada::ClearFirma() {
    TDocumento::ClearFirma();
    if (Factura) Factura->ClearFirma();
}

// True is the purchase side; the sales direct invoice passes false.
int TFacturaDirectaEntrada::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, true); }

int TFacturaDirectaEntrada::Eliminar(db::Statement &s) { return facturas::directa::Eliminar(s, *this, *Factura, *Albaran); }

int TFacturaDirectaEntrada::Actualizar(db::Statement &s) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        // Opened on the statement's own transaction, so it sees the note's rows written here
        // before any commit.
        db::Query q(s.transaction());
        if (!Guardable(*Factura, s)) return 0;
        if (Albaran->Guardar(s) == 0) return 0;
        return ActualizarFactura(s, q);
    });
}

int TFacturaDirectaEntrada::Insertar(db::Statement &s) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        db::Query q(s.transaction());
        ComprobarAlbaran(q);
        Albaran->SetFinalizado(false);
        if (Albaran->Insertar(s) == 0) return 0;
        // With false a number already given is kept: 57 stays 57, while 0 takes one from the
        // series.
        return InsertarFactura(s, q, false);
    });
}

int TFacturaDirectaEntrada::Consultar(db::Query &q) {
    Albaran->Consultar(q);
    // Only the invoice's count decides the result: a note found without its invoice still leaves
    // the direct invoice new.
    const int filas = Factura->Consultar(q);
    return facturas::directa::TomarFacturaLeida(*this, *Factura, filas);
}

void TFacturaDirectaEntrada::CalcularTotales(db::Query &q) {
    facturas::directa::CalcularTotales(*this, *Factura, *Albaran, q);
}

int TFacturaDirectaEntrada::ActualizarConAlbaran(db::Statement &s, db::Query &q) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        if (GetNuevo()) {
            // Saved once: the note's own insert (or update) stands for the
            // insert a new direct invoice makes.
            ComprobarAlbaran(q);
            Albaran->SetFinalizado(false);
            if (Albaran->Guardar(s) == 0) return 0;
            return InsertarFactura(s, q, false);
        }
        if (!Guardable(*Factura, s)) return 0;
        if (Albaran->Guardar(s) == 0) return 0;
        return ActualizarFactura(s, q);
    });
}

int TFacturaDirectaEntrada::InsertarConAlbaran(db::Statement &s, db::Query &q) {
    return facturas::directa::GuardarEntera(s, *this, *Factura, *Albaran, [&]() -> int {
        if (Albaran->Insertar(s) == 0) return 0;
        // With true even an invoice holding number 57 is numbered afresh from its series.
        return InsertarFactura(s, q, true);
    });
}

void TFacturaDirectaEntrada::ComprobarAlbaran(db::Query &q) {
    // The checks stop at the first failure, so one message is shown even when several are wrong.
    if (Albaran->Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    if (!Albaran->Proveedor->Existe(q)) throw std::runtime_error("¡El proveedor indicado no existe!");
    if (Albaran->Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
}

int TFacturaDirectaEntrada::InsertarFactura(db::Statement &s, db::Query &q, bool numerar) {
    Albaran->ActualizarStock(s);
    facturas::directa::ReconstruirFactura(*Factura, *Albaran, q);
    // Must follow the rebuild, which gives the invoice the note's series, where the number comes
    // from, and today's date, which this replaces with the note's.
    facturas::directa::NumerarFactura(*Factura, *Albaran, s, q, TLibroDocumentos::FacturaCompra, numerar);
    return facturas::directa::InsertarFactura(*this, *Factura, s);
}

int TFacturaDirectaEntrada::ActualizarFactura(db::Statement &s, db::Query &q) {
    Albaran->ActualizarStock(s);
    facturas::directa::ReconstruirFactura(*Factura, *Albaran, q);
    // No numbering here, as a stored invoice keeps its number. The rebuild leaves the invoice new;
    // this call clears that flag before Guardar, which would otherwise insert a second time.
    return facturas::directa::ActualizarFactura(*this, *Factura, *Albaran, s);
}
