#include "parties/DetalleTjtaFidelizacion.h"

#include <exception>

TDetalleTjtaFidelizacion::~TDetalleTjtaFidelizacion() = default;

void TDetalleTjtaFidelizacion::SetDatos(const db::Query &ds) {
    try {
        FIDE_TT_PTOS_ACUM = ds.field("FIDE_TT_PTOS_ACUM").asInteger();
        FIDE_TT_IMP_ACUM = ds.field("FIDE_TT_IMP_ACUM").asFloat();
    } catch (const std::exception &) {
    }
}
