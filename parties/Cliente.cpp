#include "parties/Cliente.h"

TCliente::TCliente() {
    NombreObjeto = "Cliente";
    TipoObjeto = "CLIEN";
    NombreTabla = "CLIENTE";
    CamposClave = "CLIENTE_";
    ClaveNumerica = true;
}

TCliente::~TCliente() = default;

void TCliente::Init() {
    CLIENTE_ = 0;
    EXENTOIVA = false;
    CONRECARGO = false;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TCliente::SetDatos(const db::Query &ds) {
    CLIENTE_ = ds.field("CLIENTE_").asInteger();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
