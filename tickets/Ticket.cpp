#include "tickets/Ticket.h"

TTicket::TTicket() {
    NombreClase = "TTicket";
    SetTipo(13);
}

TTicket::~TTicket() = default;

bool TTicket::LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                         bool &divisionSimple) const {
    divisionSimple = true;  // tickets divide on 32-bit floating values
    return LineasPuntosVenta(netos, lineas, momento);
}
