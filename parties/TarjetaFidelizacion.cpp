#include "parties/TarjetaFidelizacion.h"

TTarjetaFidelizacion::TTarjetaFidelizacion() : TFIDE_TIPO_(std::make_unique<TTipoTarjetaFidelizacion>()) {
    NombreObjeto = "Tarjeta fidelización";
    TipoObjeto = "TARFID";
    NombreTabla = "CLIENTE";
    CamposClave = "TFIDE_NUMERO_";
    LongitudCodigo = 15;
}

TTarjetaFidelizacion::~TTarjetaFidelizacion() = default;

void TTarjetaFidelizacion::Init() {
    TFIDE_NUMERO_.clear();
    TFIDE_TIPO_->Init();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TTarjetaFidelizacion::SetDatos(const db::Query &ds) {
    if (ds.hasField("TFIDE_NUMERO_")) TFIDE_NUMERO_ = ds.field("TFIDE_NUMERO_").asString();
    if (ds.hasField("TFIDE_TIPO_")) TFIDE_TIPO_->FIDE_TT_TIPO_ = ds.field("TFIDE_TIPO_").asInteger();
    TFIDE_TIPO_->SetDatos(ds);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
