// The ticket's payments (TICKET_FP), its receivable, the single-column
// rewrites of its row, the customer rebates of its lines and the line list's
// small accessors.
#include "tickets/Ticket.h"

#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "tickets/LineaVenta.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"
#include "treasury/VencimientoTPV.h"

#include <stdexcept>

// ---- Payments -------------------------------------------------------------------

namespace {
// Shared by the payment and receivable calls below, so that both address the same key column. The
// receivable calls take only its columna.
const TablasVenta kTablas{"TICKET_FP", "TICKET_"};

// The ticket's receivable becomes a copy of `origen` that names the ticket.
void Adoptar(TTicket &t, const TVencimientoTPV &origen) {
    // The copy is finished before it replaces t.Vencimiento, so an exception while copying leaves
    // the ticket with the receivable it had.
    auto copia = std::make_unique<TVencimientoTPV>();
    copia->Assign(origen);
    // Set after Assign, so that the copy names this ticket whatever origen pointed to.
    copia->SetTicket(&t);
    t.Vencimiento = std::move(copia);
}
}  // namespace

int TTicket::ConsultarFormasPago(db::Query &q) { return ConsultarPagosVenta(q, *this, kTablas); }

int TTicket::InsertarFormasPago(db::Statement &s) { return InsertarPagosVenta(s, *this, kTablas); }

int TTicket::EliminarFormasPago(db::Statement &s) { return EliminarPagosVenta(s, *this, kTablas); }

// ---- Receivable -----------------------------------------------------------------

int TTicket::ConsultarVencimiento(db::Query &q) {
    int n = 0;
    // When nothing is read, a Vencimiento already in memory stays; it is not cleared.
    if (auto leido = LeerVencimientoVenta(q, *this, kTablas.columna, n)) Adoptar(*this, *leido);
    return n;
}

// Replaces the receivable in memory, dropping any earlier one; InsertarVencimiento is the step
// that stores it.
void TTicket::CrearVencimiento(double importe) {
    Vencimiento = NuevoVencimientoVenta(*this, importe, "Vto. Ticket: ");
    Vencimiento->SetTicket(this);
}

// A ticket without an amount on account writes nothing to CLIENTE.
int TTicket::InsertarVencimiento(db::Statement &s) {
    return Vencimiento ? InsertarVencimientoVenta(s, *this, Vencimiento.get(), false) : 0;
}

// Runs even when Vencimiento is null, unlike the insertion.
void TTicket::EliminarVencimiento(db::Statement &s) { EliminarVencimientosVenta(s, *this, kTablas.columna); }

// ---- Single columns ---------------------------------------------------------------

int TTicket::ActualizarContado(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("CONTADO", CONTADO);
    return framework::EjecutarEntero(
        s, NombreDocumento(), {"UPDATE TICKET SET CONTADO = :CONTADO WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"},
        p);
}

// Also writes OBSERVACIONES from memory, so a ticket whose notes were not loaded first would
// overwrite the stored ones.
int TTicket::ActualizarCambio(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("CAMBIO", CAMBIO);
    p.emplace_back("OBSERVACIONES", OBSERVACIONES);
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE TICKET SET CAMBIO = :CAMBIO, OBSERVACIONES = :OBSERVACIONES WHERE TICKET_ = :TICKET_ "
         "AND SERIE_ = :SERIE_"},
        p);
}

int TTicket::ActualizarTicketBAI(db::Statement &s) {
    // ClaveCaja rather than Clave, because this WHERE also binds CAJA_: the row must match the
    // till as well as number and series.
    SqlParams p = ClaveCaja();
    p.emplace_back("TICKETBAI_ID", TICKETBAI_ID);
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE TICKET SET TICKETBAI_ID = :TICKETBAI_ID WHERE TICKET_ = :TICKET_ AND CAJA_ = :CAJA_ AND "
         "SERIE_ = :SERIE_"},
        p);
}

int TTicket::ActualizarEnviadoEmail(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("ENVIADO_EMAIL", GetEnviadoEmail() ? "S" : "N");
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE TICKET SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"}, p);
}

// ---- Rebates ----------------------------------------------------------------------

void TTicket::AplicarRapeles(db::Statement &s) { RecalcularRapelesVenta(*this, s, FechaApertura, true); }

// Differs from AplicarRapeles only in the final flag. Both pass FechaApertura, so changing that
// date between the two calls would make the undo work with another date.
void TTicket::DeshacerRapeles(db::Statement &s) { RecalcularRapelesVenta(*this, s, FechaApertura, false); }

// ---- Lines --------------------------------------------------------------------------

TLineaVenta *TTicket::GetLinea(int index) const {
    // The sign is tested before the cast, since -1 as size_t would become a huge position. With
    // three lines, 0 to 2 pass and 3 throws; a null list throws for every index.
    if (!Lineas || index < 0 || index >= static_cast<int>(Lineas->size()))
        throw std::out_of_range("TTicket::GetLinea: índice fuera de rango");
    // The list keeps ownership: the pointer is valid only while the line stays in it, and is null
    // for an empty slot.
    return (*Lineas)[static_cast<std::size_t>(index)].get();
}

int TTicket::GetNumLineas() const { return ContarLineasVenta(*this); }
