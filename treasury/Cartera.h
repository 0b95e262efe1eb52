#pragma once
// The receivables or payables portfolio of one party: the in-memory list of
// its portfolio movements, read in one pass per kind of due date. Every row
// becomes a group the portfolio owns: the movement, a due date of the row's
// kind attached to it as its owner, and a light object of the document the
// due date comes from (invoice, ticket, order or delivery note) carrying
// only the keys, party and date the row gives. Nothing is shared between
// rows, and a row's group goes with it.
//
// A customer owns a TCarteraCobros (invoice due dates, advances and
// point-of-sale receivables), a supplier a TCarteraPagos (invoice due dates
// and advances); each points it at itself. A portfolio without an owner
// reads the items of every party. The portfolio only reads: it has no
// table, and its movements and due dates are written through their own
// classes. No load catches database errors: they reach the caller, and the
// rows built until then stay in the list.
#include "framework/TObjetoGestion.h"

#include <memory>
#include <vector>

class TCliente;
class TMovimientoCartera;
class TProveedor;
class TVencimiento;

class TCartera : public TObjetoGestion {
public:
    TCartera();
    ~TCartera() override;

    // Nothing to browse, read or write.
    void GotoKey() override {}
    bool FindFirst() override { return false; }
    bool Next() override { return false; }
    bool Prior() override { return false; }
    bool First() override { return false; }
    bool Last() override { return false; }
    // Frees every row and clears the three flags.
    void Init() override;
    void SetDatos(const db::Query &) override {}
    int Consultar(db::Query &) override { return 0; }
    int Actualizar(db::Statement &) override { return 0; }

    // The loads; each returns the record count of its query, skipped rows
    // included. LoadVencimientos replaces the list: invoice due dates, then
    // advances (no open-items filter) and, for a customer, point-of-sale
    // receivables. LoadAnticipos and LoadVencimientosTPV append.
    virtual int LoadVencimientos(db::Query &, bool soloPendientes) {
        (void)soloPendientes;
        return 0;
    }
    virtual int LoadAnticipos(db::Query &, bool soloPendientes) {
        (void)soloPendientes;
        return 0;
    }
    virtual int LoadVencimientosTPV(db::Query &) { return 0; }

    // Frees every row (movement, due date, document objects) and empties the
    // list; how many movements there were.
    int ClearMovimientos();

    // The movements in the order of their rows; each one's Vencimiento is
    // the due date built for its row.
    std::vector<std::unique_ptr<TMovimientoCartera>> Movimientos;

protected:
    // Appends a row's group; the document object (any type, or none) goes
    // with the row.
    void AddFila(std::unique_ptr<TMovimientoCartera> movimiento, std::unique_ptr<TVencimiento> vencimiento,
                 std::shared_ptr<void> documento);

private:
    // What each movement of the list brought with it, at the same index.
    struct Fila {
        std::unique_ptr<TVencimiento> vencimiento;
        std::shared_ptr<void> documento;
    };
    std::vector<Fila> filas_;
};

// The receivables portfolio of a customer.
class TCarteraCobros : public TCartera {
public:
    TCarteraCobros() = default;
    ~TCarteraCobros() override;

    int LoadVencimientos(db::Query &q, bool soloPendientes) override;
    int LoadAnticipos(db::Query &q, bool soloPendientes) override;
    int LoadVencimientosTPV(db::Query &q) override;

    TCliente *Cliente = nullptr;  // the owning customer; not owned
};

// The payables portfolio of a supplier; the only-open flag is not used.
class TCarteraPagos : public TCartera {
public:
    TCarteraPagos() = default;
    ~TCarteraPagos() override;

    int LoadVencimientos(db::Query &q, bool soloPendientes) override;
    int LoadAnticipos(db::Query &q, bool soloPendientes) override;

    TProveedor *Proveedor = nullptr;  // the owning supplier; not owned
};
