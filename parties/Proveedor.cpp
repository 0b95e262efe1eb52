#include "parties/Proveedor.h"

TProveedor::TProveedor() {
    NombreObjeto = "Proveedor";
    TipoObjeto = "PROV";
    NombreTabla = "PROVEEDOR";
    CamposClave = "PROVEEDOR_";
    LongitudCodigo = 8;
}

TProveedor::~TProveedor() = default;

void TProveedor::Init() {
    PROVEEDOR_.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TProveedor::SetDatos(const db::Query &ds) {
    if (ds.hasField("PROVEEDOR_")) PROVEEDOR_ = ds.field("PROVEEDOR_").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

TProveedor &TProveedor::Assign(const TProveedor &otro) {
    PROVEEDOR_ = otro.PROVEEDOR_;
    return *this;
}
