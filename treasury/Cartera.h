#pragma once
// The receivables or payables portfolio of one party: the in-memory list of
// its portfolio movements, which the portfolio owns. Reading the movements
// comes with the movements themselves; here a portfolio is built, reset and
// freed. It names no table.
#include "framework/TObjetoGestion.h"

#include <memory>
#include <vector>

class TCliente;
class TProveedor;

class TCartera : public TObjetoGestion {
public:
    TCartera() = default;
    ~TCartera() override;

    // Frees the movements (with what each owns), empties the list and clears
    // the flags; reads no table.
    void Init() override;
    // A portfolio is not a row: nothing to load.
    void SetDatos(const db::Query &) override {}

    int ClearMovimientos();  // how many movements were freed

    std::vector<std::unique_ptr<TObjetoGestion>> Movimientos;
};

// The receivables portfolio of a customer, which creates it and points it
// at itself at once.
class TCarteraCobros : public TCartera {
public:
    TCarteraCobros() = default;
    ~TCarteraCobros() override;

    TCliente *Cliente = nullptr;  // the owning customer; not owned
};

// The payables portfolio of a supplier, which creates it and points it at
// itself at once.
class TCarteraPagos : public TCartera {
public:
    TCarteraPagos() = default;
    ~TCarteraPagos() override;

    TProveedor *Proveedor = nullptr;  // the owning supplier; not owned
};
