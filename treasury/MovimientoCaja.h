#pragma once
// Money put into or taken out of a cash register during a shift (table
// MOVIMIENTOCAJA). The movement sets of shifts and registers hold them.
#include "framework/TObjetoGestion.h"

class TMovimientoCaja : public TObjetoGestion {
public:
    ~TMovimientoCaja() override;
};
