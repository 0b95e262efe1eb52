#pragma once
// The purchase invoice (document type 11, table FACTURACOMPRA, keyed by
// SERIEFAC_ and FACTURA_).
//
// Its document operations do nothing yet: the portfolio builds invoices
// that carry only their keys, supplier, date and the supplier's reference.
#include "documents/DocumentoCompra.h"

#include <string>

class TFacturaEntradaAlmacen : public TDocumentoCompra {
public:
    TFacturaEntradaAlmacen();
    ~TFacturaEntradaAlmacen() override;

    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    void Init() override;
    void Reservado13() override;
    std::string GetDescripcion() const override;
    int ActualizarTicketBAI(db::Statement &s) override;
    void SetDatos(const db::Query &ds) override;
    int ConsultarLineas(db::Query &q) override;
    int EliminarLineas(db::Statement &s) override;

    // The supplier's own reference of the invoice (REFERENCIA).
    void SetReferencia(const std::string &value) { REFERENCIA = value; }

    std::string REFERENCIA;
};
