#pragma once
// An advance received from a customer against a goods-out document (an
// order or a delivery note of SALIDAALMACEN): kind 'A', side table
// VTOANTICOBRO.
#include "treasury/VtoAnticipo.h"

#include <memory>

class TCliente;
class TSalidaAlmacen;

class TVtoAnticipoCobro : public TVtoAnticipo {
public:
    TVtoAnticipoCobro();
    ~TVtoAnticipoCobro() override;

    // The side row: the document's customer, series, number and type (all
    // NULL without a document); the advance's own customer is not written.
    int Insertar(db::Statement &s) override;
    // The advance with its reference, a new goods-out document it owns when
    // the row names one, and its customer (code, name, and the advances
    // account as its ledger account) when the row has one. Nothing found:
    // 0, unchanged.
    int Consultar(db::Query &q) override;
    char GetTipo() const override { return 'A'; }

    // The caller's document; not owned (one a read built goes).
    void SetDocumento(TSalidaAlmacen *documento);

    std::unique_ptr<TCliente> Cliente;
    TSalidaAlmacen *Documento = nullptr;

private:
    std::unique_ptr<TSalidaAlmacen> documentoPropio_;
};
