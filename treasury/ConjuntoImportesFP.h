#pragma once
// How an amount was paid: the amounts per payment method, in the order they
// were added, and a running total. Tickets, point-of-sale invoices, cash
// movements and cash registers own one each; their owners fill it from their
// payment-line table and write one line per entry.
#include "db/Query.h"
#include "treasury/FormaPago.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One entry: a payment method of its own and the amount paid with it.
struct TImporteFP {
    std::unique_ptr<TFormaPago> FormaPago;
    double Importe = 0.0;
    // Set when the entry's payment row stored no ledger account of its own:
    // the method's account the entry was read with (AddImporteFila).
    std::optional<std::string> CuentaDelMetodo;

    // The ledger account its payment row is written with: the method's, and
    // none (empty) while that is still the account it was read with from a
    // row that stored none, so that the row keeps following the method's.
    std::string CuentaDeFila() const;
};

class TConjuntoImportesFP {
public:
    TConjuntoImportesFP();
    TConjuntoImportesFP(const TConjuntoImportesFP &) = delete;
    TConjuntoImportesFP &operator=(const TConjuntoImportesFP &) = delete;
    ~TConjuntoImportesFP();

    // Appends an entry whose payment method is loaded (SetDatos) from the
    // query's current record, which stays current, and adds the amount to
    // Total. When the record cannot be read the set is left as it was.
    void AddImporte(const db::Query &q, double importe);
    // The entry of an owner's payment row: AddImporte with the row's IMPORTE;
    // the record also names the row's own ledger account as CUENTAPROPIA
    // (its method's account read as CTACONTABLE when it is NULL), and a row
    // without one leaves the entry's CuentaDelMetodo set.
    void AddImporteFila(const db::Query &q);
    // Frees every entry and sets Total to 0; returns how many there were.
    int ClearImportes();
    // The entry at index 0 … GetCount() - 1, still owned by the set; another
    // index throws std::out_of_range.
    TImporteFP *GetItem(int index) const;
    int GetCount() const { return static_cast<int>(Importes.size()); }
    // Overwrites the total; the entries are not looked at.
    void SetTotal(double value) { Total = value; }

    std::vector<std::unique_ptr<TImporteFP>> Importes;
    double Total = 0.0;
};
