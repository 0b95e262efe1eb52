/*
 * Creates the objects a shift owns and releases them in a fixed order; the movement set points
 * back at its shift, so it must not be used once the shift is gone.
 */
#include "treasury/Turno.h"

#include "treasury/Caja.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/RecuentoSaldoFinal.h"

TTurno::TTurno()
    : Caja(std::make_unique<TCaja>()),
      RecuentoSaldoFinal(std::make_unique<TRecuentoSaldoFinal>()),
      RecuentoSaldoFinal2(std::make_unique<TRecuentoSaldoFinal>()) {
    MovimientosCaja = std::make_unique<TConjuntoMovimientosCaja>();
    MovimientosCaja->Turno = this;
}

// The register, the counts and the movements go before the sellers.
TTurno::~TTurno() {
    Caja.reset();
    RecuentoSaldoFinal.reset();
    RecuentoSaldoFinal2.reset();
    MovimientosCaja.reset();
}
