/*
 * Builds a direct sales invoice around a rectifying invoice and, through ComprobarFactura, throws
 * unless the invoice being rectified is stored.
 */
#include "invoices/FacturaDirectaSalidaRectificativa.h"

#include <memory>
#include <stdexcept>

TFacturaDirectaSalidaRectificativa::TFacturaDirectaSalidaRectificativa()
    : TFacturaDirectaSalida(std::make_unique<TFacturaSalidaRectificativa>()) {
    NombreClase = "TFacturaDirectaSalidaRectificativa";
}

TFacturaDirectaSalidaRectificativa::~TFacturaDirectaSalidaRectificativa() = default;

TFacturaSalidaRectificativa *TFacturaDirectaSalidaRectificativa::Rectificativa() const {
    return dynamic_cast<TFacturaSalidaRectificativa *>(Factura.get());
}

void TFacturaDirectaSalidaRectificativa::ComprobarFactura(db::Query &q) {
    const TFacturaSalidaRectificativa *rectificativa = Rectificativa();
    // Stays false for another kind of invoice or one without a Rectificada, so both end in the
    // same refusal as a missing row.
    bool existe = false;
    if (rectificativa && rectificativa->Rectificada) {
        db::Query aux(q.transaction());
        existe = rectificativa->Rectificada->Existe(aux);
    }
    if (!existe) throw std::runtime_error("¡La factura a rectificar no existe!");
}
