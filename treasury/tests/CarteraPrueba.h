#pragma once
// Owners for the portfolio movements' tests: a due date of any kind letter
// and settled flag (the kinds 'T', 'A' and 'B' have classes of their own
// elsewhere), and a cash movement whose own operations do nothing.
#include "treasury/MovimientoCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/Vencimiento.h"

#include <memory>

namespace prueba {

class VtoDeTipo : public TVencimiento {
public:
    explicit VtoDeTipo(char tipo, char saldado = 'N') : tipo_(tipo), saldado_(saldado) {}
    void Init() override {}
    int Consultar(db::Query &) override { return 0; }
    int GetSiguienteNumero(db::Query &) override { return 0; }
    std::unique_ptr<TMovimientoCartera> CrearMovimiento() override { return NuevoMovimiento(*this); }
    double GetSaldo(db::Query &) override { return 0.0; }
    int EliminarMovimientos(db::Statement &) override { return 0; }
    char GetTipo() const override { return tipo_; }
    char GetSaldado() const override { return saldado_; }

private:
    char tipo_, saldado_;
};

class MovimientoCajaPrueba : public TMovimientoCaja {
public:
    void Init() override {}
    void SetDatos(const db::Query &) override {}
};

}  // namespace prueba
