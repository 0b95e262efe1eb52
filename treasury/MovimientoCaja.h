#pragma once
// Money put into or taken out of a cash register during a shift (table
// MOVIMIENTOCAJA). The movement sets of shifts and registers hold them.
#include "framework/TObjetoGestion.h"

class TConjuntoMovimientosCaja;

class TMovimientoCaja : public TObjetoGestion {
public:
    ~TMovimientoCaja() override;

    // The series of the register of the shift whose set holds this movement;
    // the movement is numbered within it. Throws std::logic_error when the
    // movement is in no set, or its set has no shift.
    int GetSerieCaja() const;

    int MOVIMIENTO_ = 0;  // the number within the series
    TConjuntoMovimientosCaja *Conjunto = nullptr;  // the set that holds it; not owned
};
