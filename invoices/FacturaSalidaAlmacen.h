#pragma once
// The sales invoice over delivery notes (document type 11, table FACTURA,
// keyed by SERIE_ and FACTURA_).
//
// Its document operations do nothing yet: the portfolio builds invoices
// that carry only their keys, customer, date and register.
#include "documents/DocumentoVenta.h"

#include <memory>

class TFacturaSalidaRectificativa;

class TFacturaSalidaAlmacen : public TDocumentoVenta {
public:
    TFacturaSalidaAlmacen();
    ~TFacturaSalidaAlmacen() override;

    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    void Init() override;
    void Reservado13() override;
    std::string GetDescripcion() const override;
    int ActualizarTicketBAI(db::Statement &s) override;
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    int ConsultarLineas(db::Query &q) override;
    int EliminarLineas(db::Statement &s) override;

    // The rectifying invoice that corrects this one, owned; none when it
    // has not been rectified.
    std::unique_ptr<TFacturaSalidaRectificativa> Rectificativa;
};
