#include "treasury/Caja.h"

TCaja::TCaja() {
    NombreObjeto = "Caja";
    TipoObjeto = "CAJA";
    NombreTabla = "CAJA";
    CamposClave = "CAJA_";
    ClaveNumerica = true;
}

TCaja::~TCaja() = default;

void TCaja::Init() {
    CAJA_ = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TCaja::SetDatos(const db::Query &ds) {
    CAJA_ = ds.field("CAJA_").asInteger();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
