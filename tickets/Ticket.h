#pragma once
// The point-of-sale ticket (document type 13): a sales document of a shift,
// with its sale lines and its payments.
#include "documents/DocumentoVenta.h"

class TTicket : public TDocumentoVenta {
public:
    TTicket();
    ~TTicket() override;

    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;
};
