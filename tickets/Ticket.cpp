#include "tickets/Ticket.h"

TTicket::TTicket() {
    NombreClase = "TTicket";
    SetTipo(13);
}

TTicket::~TTicket() = default;
