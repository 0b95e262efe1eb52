#pragma once
// The receivable that a point-of-sale ticket or invoice leaves open for a
// customer (kind letter 'T', side table VENCIMIENTOTPV). The side row names
// the document by its cash register (CAJA_), the register's series (SERIE_)
// and either the ticket (TICKET_) or the invoice (FACTURA_), with the
// instalment NUMERO and the collected flag COBRADO.
//
// A ticket or invoice that sets itself as the receivable's document keeps
// ownership of itself; the documents a read or an Assign builds belong to
// the receivable (PropietarioTicket, PropietarioFactura).
#include "treasury/Vencimiento.h"

#include <memory>

class TCliente;
class TDocumentoVenta;
class TFacturaTPV;
class TTicket;

class TVencimientoTPV : public TVencimiento {
public:
    TVencimientoTPV();
    TVencimientoTPV(const TVencimientoTPV &) = delete;
    TVencimientoTPV &operator=(const TVencimientoTPV &) = delete;
    // The customer, then the documents built here, then the due date.
    ~TVencimientoTPV() override;

    // Browsing is off: nothing moves, nothing loads.
    void GotoKey() override {}
    bool FindFirst() override { return false; }
    bool Next() override { return false; }
    bool Prior() override { return false; }
    bool First() override { return false; }
    bool Last() override { return false; }
    void Init() override {}
    // Only VENCIMIENTO_, FECHA, NUMERO, CONCEPTO and IMPORTE (each required),
    // and CID when present; the payment type, state, flags, reference and
    // seller keep their values. Marked loaded.
    void SetDatos(const db::Query &ds) override;
    // The due date, movement 1 and the VENCIMIENTOTPV row of the invoice, or
    // else of the ticket: the document's customer, its register's series and
    // code, its number (each NULL when not above 0). Without either document
    // std::logic_error before anything is written. Returns the rows of the
    // side insert.
    int Insertar(db::Statement &s) override;
    // Through VIEW_VENCIMIENTOS (an invoice half and a ticket half), the
    // first row: the due date, the collected flag, the customer, and a new
    // ticket or invoice it owns for the document the row names, with the
    // closing date of the stored document whichever half brings it. Nothing
    // found: 0, unchanged. The result counts the rows of both halves.
    int Consultar(db::Query &q) override;
    // Next instalment number of the invoice's receivables (its series and
    // number, whatever register they were stored under); needs the invoice
    // (std::logic_error without one); std::runtime_error when none is free.
    int GetSiguienteNumero(db::Query &q) override;
    std::unique_ptr<TMovimientoCartera> CrearMovimiento() override;  // the amount in DEBE
    double GetSaldo(db::Query &q) override;                         // debit minus credit
    // The stored point-of-sale movements (subtype 'T') but the first.
    int EliminarMovimientos(db::Statement &s) override;
    char GetTipo() const override { return 'T'; }
    char GetSaldado() const override { return COBRADO; }
    // The due date's memory and its COBRADO mark, which settling it sets.
    void Recordar(framework::TRecuerdo &r) override;

    // A copy of `origen`: id, date, instalment, concept, amount, payment
    // type, state, remitted, booked and reference, new copies (owned) of its
    // ticket and invoice (number, customer, register and series), its
    // customer and the returned flag. The collected flag, the seller, the
    // CID and the movements are not copied.
    TVencimientoTPV &Assign(const TVencimientoTPV &origen);
    int ActualizarCobrado(db::Statement &s);  // COBRADO of the side row; marked loaded
    void SetCobrado(char value) { COBRADO = value; }
    // The document of this receivable, not owned (a document built here by
    // an earlier read or Assign goes).
    void SetTicket(TTicket *ticket);
    void SetFactura(TFacturaTPV *factura);

    char COBRADO = 'N';
    std::unique_ptr<TCliente> Cliente;  // loaded from TERCERO_; never written
    TTicket *Ticket = nullptr;
    TFacturaTPV *Factura = nullptr;

protected:
    void MarcarSaldado(db::Statement &s) override;

private:
    // The document the side row is written for: the invoice wins.
    TDocumentoVenta *Documento() const;

    std::unique_ptr<TTicket> ticketPropio_;
    std::unique_ptr<TFacturaTPV> facturaPropia_;
};
