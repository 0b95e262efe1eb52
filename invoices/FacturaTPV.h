#pragma once
// The invoice issued at a point of sale (document type 12, table FACTURA):
// a sales document of a shift, with sale lines like a ticket's.
#include "documents/DocumentoVenta.h"

class TFacturaTPV : public TDocumentoVenta {
public:
    TFacturaTPV();
    ~TFacturaTPV() override;

    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;
    int GetInicioIdCliBono() const override { return InicioIdCliBono; }
    int GetDelegacion() const override { return Delegacion; }

    int InicioIdCliBono = 0;  // numbering block of the customer vouchers issued
    int Delegacion = -1;      // branch stored with them (-1: none)
};
