#include "catalogue/OfertaVol.h"

TOfertaVol::TOfertaVol() {
    NombreObjeto = "Oferta Volumen";
    TipoObjeto = "OFEVOL";
    NombreTabla = "OFERTA_VOL";
    TIPO_ = 3;
}

TOfertaVol::~TOfertaVol() = default;

void TOfertaVol::Init() {
    OFERTA_ = 0;
    CODIGO_PROMOCION.clear();
    VOLVENTAMIN = 0;
    VOLVENTAMAX = 0;
    DTO = 0;
    PRECIO = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TOfertaVol::SetDatos(const db::Query &ds) {
    if (ds.hasField("OFERTA_")) OFERTA_ = ds.field("OFERTA_").asInteger();
    if (ds.hasField("CODIGO_PROMOCION")) CODIGO_PROMOCION = ds.field("CODIGO_PROMOCION").asString();
    if (ds.hasField("VOLVENTAMIN")) VOLVENTAMIN = ds.field("VOLVENTAMIN").asFloat();
    if (ds.hasField("VOLVENTAMAX")) VOLVENTAMAX = ds.field("VOLVENTAMAX").asFloat();
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("PRECIO")) PRECIO = ds.field("PRECIO").asFloat();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
