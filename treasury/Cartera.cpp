#include "treasury/Cartera.h"

TCartera::~TCartera() { ClearMovimientos(); }

void TCartera::Init() {
    ClearMovimientos();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
}

int TCartera::ClearMovimientos() {
    int n = static_cast<int>(Movimientos.size());
    Movimientos.clear();
    return n;
}

TCarteraCobros::~TCarteraCobros() = default;
TCarteraPagos::~TCarteraPagos() = default;
