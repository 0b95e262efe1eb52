#include "catalogue/SubFamilia.h"

TSubFamilia::TSubFamilia() {
    NombreObjeto = "Subfamilia";
    TipoObjeto = "SUBFAM";
    NombreTabla = "SUBFAMILIA";
    CamposClave = "SUBFAMILIA_";
    LongitudCodigo = 4;
}

TSubFamilia::~TSubFamilia() = default;

void TSubFamilia::Init() {
    SUBFAMILIA_.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TSubFamilia::SetDatos(const db::Query &ds) {
    if (ds.hasField("SUBFAMILIA_")) SUBFAMILIA_ = ds.field("SUBFAMILIA_").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}
