#pragma once
// The receivable that a point-of-sale ticket or invoice leaves open for a
// customer (kind letter 'T', side table VENCIMIENTOTPV). So far only what the
// ticket holds of it: the collected flag, the customer it owns and the ticket
// it refers to.
#include "parties/Cliente.h"

#include <memory>

class TTicket;

class TVencimientoTPV {
public:
    TVencimientoTPV() : Cliente(std::make_unique<TCliente>()) {}
    TVencimientoTPV(const TVencimientoTPV &) = delete;
    TVencimientoTPV &operator=(const TVencimientoTPV &) = delete;
    virtual ~TVencimientoTPV() = default;

    char COBRADO = 'N';
    std::unique_ptr<TCliente> Cliente;  // TERCERO_ as read; never written
    TTicket *Ticket = nullptr;          // the ticket it refers to; not owned
};
