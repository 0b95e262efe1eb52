#pragma once
// The due date of a sales invoice, to be collected from a customer (side
// table VENCIMIENTOCOBRO, flag COBRADO).
#include "treasury/Vencimiento.h"

#include <memory>

class TCliente;
class TFacturaSalidaAlmacen;

class TVencimientoCobro : public TVencimiento {
public:
    TVencimientoCobro();
    ~TVencimientoCobro() override;

    void Init() override {}
    // The due date, movement 1 and the VENCIMIENTOCOBRO row (invoice number
    // and series NULL without an invoice or when not above 0). Returns the
    // rows of the side insert.
    int Insertar(db::Statement &s) override;
    // Through VIEW_VENCIMIENTOS: the due date, its collected flag, its
    // customer, and, when it has an invoice, a new invoice object it owns
    // (replacing one an earlier read built). Nothing found: 0, unchanged.
    int Consultar(db::Query &q) override;
    // Refused when collected, then when an invoice is attached, then as any
    // due date.
    int Eliminar(db::Statement &s) override;
    // Needs the invoice (std::logic_error without one).
    int GetSiguienteNumero(db::Query &q) override;
    std::unique_ptr<TMovimientoCartera> CrearMovimiento() override;  // the amount in DEBE
    double GetSaldo(db::Query &q) override;                         // debit minus credit
    int EliminarMovimientos(db::Statement &s) override;
    char GetTipo() const override { return 'C'; }
    char GetSaldado() const override { return COBRADO; }
    // The due date's memory and its COBRADO mark, which settling it sets.
    void Recordar(framework::TRecuerdo &r) override;

    int ActualizarCobrado(db::Statement &s);
    void SetCobrado(char value) { COBRADO = value; }
    // The invoice these due dates belong to; not owned (an invoice built by
    // an earlier read goes).
    void SetFactura(TFacturaSalidaAlmacen *factura);

    char COBRADO = 'N';
    TFacturaSalidaAlmacen *Factura = nullptr;
    std::unique_ptr<TCliente> Cliente;

protected:
    void MarcarSaldado(db::Statement &s) override;

private:
    std::unique_ptr<TFacturaSalidaAlmacen> facturaPropia_;  // the invoice a read built
};
