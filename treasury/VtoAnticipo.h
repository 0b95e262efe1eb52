#pragma once
// Advances: money received from a customer (TVtoAnticipoCobro, kind 'A',
// side table VTOANTICOBRO) or paid to a supplier (TVtoAnticipoPago, kind
// 'B', side table VTOANTIPAGO) against a stock document: an order (type 9)
// or a delivery note (type 10). They carry no settled flag; what is left of
// them is told by REFERENCIASVTO, written by the documents that apply them,
// whose reference (TIPO_REF ... FACTURA_REF) the documents' reads bring
// along. Their movements are subtype 'A'.
//
// The document an advance is attached to is the caller's and is not owned;
// the one a read builds belongs to the advance.
#include "treasury/Vencimiento.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What both advances share.
class TVtoAnticipo : public TVencimiento {
public:
    void Init() override {}
    int GetSiguienteNumero(db::Query &) override { return 0; }  // instalments are numbered by their document
    std::unique_ptr<TMovimientoCartera> CrearMovimiento() override;  // the side's opening column
    double GetSaldo(db::Query &) override { return 0.0; }  // an advance is never open
    // The stored advance movements (subtype 'A') of this side but the first.
    int EliminarMovimientos(db::Statement &s) override;

    void SetTipoRef(int value) { TIPO_REF = value; }
    void SetSerieRef(int value) { SERIE_REF = value; }
    void SetNumDocRef(int value) { NUMDOC_REF = value; }
    void SetImporteRef(double value) { IMPORTE_REF = value; }
    void SetFacturaRef(int value) { FACTURA_REF = value; }
    void SetConCartera(int value) { CON_CARTERA = value; }

    // The document the advance is applied to (REFERENCIASVTO).
    int TIPO_REF = 0;
    int SERIE_REF = 0;
    int NUMDOC_REF = 0;
    double IMPORTE_REF = 0.0;
    int FACTURA_REF = 0;
    int CON_CARTERA = 0;  // the portfolio concept of the advance's movement 2

protected:
    // TIPO_REF, SERIE_REF, NUMDOC_REF, IMPORTE_REF and FACTURA_REF must be in
    // the data set; NULL reads 0.
    void SetDatosReferencia(const db::Query &ds) override;
    // The read by id: when a row comes back, the base load of the first row,
    // the from-order and from-delivery-note flags of its TIPO_, then
    // `cargar`; new and modified cleared; the record count.
    int ConsultarAnticipo(db::Query &q, const std::vector<std::string> &sql,
                          const std::function<void(const db::Query &)> &cargar);
};
