#pragma once
// An advance paid to a supplier against a goods-in document (an order or a
// delivery note of ENTRADAALMACEN): kind 'B', side table VTOANTIPAGO.
#include "treasury/VtoAnticipo.h"

#include <memory>

class TEntradaAlmacen;
class TProveedor;

class TVtoAnticipoPago : public TVtoAnticipo {
public:
    TVtoAnticipoPago();
    ~TVtoAnticipoPago() override;

    // As the customer advance, with the document's supplier.
    int Insertar(db::Statement &s) override;
    // As the customer advance; an advance whose supplier row is missing is
    // not found. The supplier always takes the row's code, name and
    // advances account.
    int Consultar(db::Query &q) override;
    char GetTipo() const override { return 'B'; }

    void SetDocumento(TEntradaAlmacen *documento);
    // The document becomes one the advance owns: a key carrier its reader built.
    void SetDocumentoPropio(std::unique_ptr<TEntradaAlmacen> documento);

    std::unique_ptr<TProveedor> Proveedor;
    TEntradaAlmacen *Documento = nullptr;

private:
    std::unique_ptr<TEntradaAlmacen> documentoPropio_;
};
