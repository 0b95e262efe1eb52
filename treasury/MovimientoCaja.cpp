#include "treasury/MovimientoCaja.h"

TMovimientoCaja::~TMovimientoCaja() = default;
