#include "treasury/MovimientoCaja.h"

#include "treasury/Caja.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/Turno.h"

#include <stdexcept>

TMovimientoCaja::~TMovimientoCaja() = default;

int TMovimientoCaja::GetSerieCaja() const {
    if (!Conjunto || !Conjunto->Turno || !Conjunto->Turno->Caja)
        throw std::logic_error("El movimiento de caja no pertenece al turno de ninguna caja");
    return Conjunto->Turno->Caja->Serie.SERIE_;
}
