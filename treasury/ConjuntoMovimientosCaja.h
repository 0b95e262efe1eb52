#pragma once
// The cash movements of a shift (or of a register, whose set has no shift).
// A movement reaches its register, series and shift through the set's shift.
#include "treasury/MovimientoCaja.h"

#include <memory>
#include <vector>

class TTurno;

class TConjuntoMovimientosCaja {
public:
    TConjuntoMovimientosCaja() = default;
    TConjuntoMovimientosCaja(const TConjuntoMovimientosCaja &) = delete;
    TConjuntoMovimientosCaja &operator=(const TConjuntoMovimientosCaja &) = delete;
    ~TConjuntoMovimientosCaja() { Clear(); }

    // Destroys the movements of its own list and empties all three lists;
    // what only the two other lists held is not the set's to destroy.
    void Clear() {
        Movimientos.clear();
        Movimientos2.clear();
        Movimientos3.clear();
    }

    std::vector<std::unique_ptr<TMovimientoCaja>> Movimientos;
    TTurno *Turno = nullptr;  // the shift whose movements these are; not owned
    std::vector<TMovimientoCaja *> Movimientos2;  // held, not owned
    std::vector<TMovimientoCaja *> Movimientos3;  // held, not owned
};
