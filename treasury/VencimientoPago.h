#pragma once
// The due date of a purchase invoice, to be paid to a supplier (side table
// VENCIMIENTOPAGO, flag PAGADO).
#include "treasury/Vencimiento.h"

#include <memory>

class TProveedor;
class TFacturaEntradaAlmacen;

class TVencimientoPago : public TVencimiento {
public:
    TVencimientoPago();
    ~TVencimientoPago() override;

    void Init() override {}
    // The due date, movement 1 and the VENCIMIENTOPAGO row; as the customer side.
    int Insertar(db::Statement &s) override;
    // Through VIEW_VENCIMIENTOS with the purchase invoice, which also takes
    // the supplier's invoice reference.
    int Consultar(db::Query &q) override;
    // Refused when paid, then when an invoice is attached, then as any due date.
    int Eliminar(db::Statement &s) override;
    int GetSiguienteNumero(db::Query &q) override;
    std::unique_ptr<TMovimientoCartera> CrearMovimiento() override;  // the amount in HABER
    double GetSaldo(db::Query &q) override;                         // credit minus debit
    int EliminarMovimientos(db::Statement &s) override;
    char GetTipo() const override { return 'P'; }
    char GetSaldado() const override { return PAGADO; }
    // The due date's memory and its PAGADO mark, which settling it sets.
    void Recordar(framework::TRecuerdo &r) override;

    int ActualizarPagado(db::Statement &s);
    void SetPagado(char value) { PAGADO = value; }
    void SetFactura(TFacturaEntradaAlmacen *factura);

    char PAGADO = 'N';
    TFacturaEntradaAlmacen *Factura = nullptr;
    std::unique_ptr<TProveedor> Proveedor;

protected:
    void MarcarSaldado(db::Statement &s) override;

private:
    std::unique_ptr<TFacturaEntradaAlmacen> facturaPropia_;
};
