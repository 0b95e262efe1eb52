#include "catalogue/Familia.h"

TFamilia::TFamilia() {
    NombreObjeto = "Familia";
    TipoObjeto = "FAMILI";
    NombreTabla = "FAMILIA";
    CamposClave = "FAMILIA_";
    LongitudCodigo = 3;
}

TFamilia::~TFamilia() = default;

void TFamilia::Init() {
    FAMILIA_.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TFamilia::SetDatos(const db::Query &ds) {
    if (ds.hasField("FAMILIA_")) FAMILIA_ = ds.field("FAMILIA_").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}
