#include "catalogue/Iva.h"

TIva::TIva() {
    NombreObjeto = "Tipo de Iva";
    TipoObjeto = "TIVA";
    NombreTabla = "IVA";
    CamposClave = "IVA_";
    ClaveNumerica = true;
}

TIva::~TIva() = default;

void TIva::Init() {
    IVA_ = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TIva::SetDatos(const db::Query &ds) {
    if (ds.hasField("IVA_")) IVA_ = ds.field("IVA_").asInteger();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}
