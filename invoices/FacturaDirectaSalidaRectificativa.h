#pragma once
// A direct rectifying sales invoice: a sales delivery note and the rectifying
// invoice made from it, saved together as a direct sales invoice. Its insert
// also needs the invoice it rectifies to be stored.
#include "invoices/FacturaDirectaSalida.h"
#include "invoices/FacturaSalidaRectificativa.h"

class TFacturaDirectaSalidaRectificativa : public TFacturaDirectaSalida {
public:
    // A rectifying sales invoice and a sales delivery note.
    TFacturaDirectaSalidaRectificativa();
    ~TFacturaDirectaSalidaRectificativa() override;

    // The rectifying invoice it contains (Factura); none when Factura was
    // replaced by another kind of invoice.
    TFacturaSalidaRectificativa *Rectificativa() const;

protected:
    // "¡La factura a rectificar no existe!" unless the rectifying invoice
    // names a stored invoice (read on a query of its own).
    void ComprobarFactura(db::Query &q) override;
};
