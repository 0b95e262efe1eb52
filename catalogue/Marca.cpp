#include "catalogue/Marca.h"

TMarca::TMarca() {
    NombreObjeto = "Marca";
    TipoObjeto = "MARCA";
    NombreTabla = "MARCA";
    CamposClave = "MARCA_";
    LongitudCodigo = 8;
}

TMarca::~TMarca() = default;

void TMarca::Init() {
    MARCA_.clear();
    MARCA.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TMarca::SetDatos(const db::Query &ds) {
    if (ds.hasField("MARCA_")) MARCA_ = ds.field("MARCA_").asString();
    if (ds.hasField("MARCA")) MARCA = ds.field("MARCA").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}
