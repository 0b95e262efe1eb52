#include "catalogue/Pack.h"

TPack::TPack() {
    NombreTabla = "PACK";
    CamposClave = "PACK_";
    NombreObjeto = "Pack de artículos";
    TipoObjeto = "PACKAR";
    LongitudCodigo = 14;
    Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    PresetArticulo("PAC", "PACK", 21, "U");
}

TPack::~TPack() = default;

void TPack::PresetPack() { PresetArticulo("PAC", "PACK", 21, "U"); }

void TPack::Init() {
    Articulo->Init();
    PresetPack();
    LimpiarComponentes();
    TKit::Init();
}

void TPack::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("ppack_") ? "ppack_" : "pack_").asString());
    SetNombre(ds.field(ds.hasField("pnombre") ? "pnombre" : "nombre").asString());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TPack::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("pack_").asString();
    NOMBRE = ds.field("nombre").asString();
}

TPack &TPack::Assign(const TPack &otro) {
    AssignKit(otro);
    return *this;
}
