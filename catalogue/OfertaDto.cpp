#include "catalogue/OfertaDto.h"

TOfertaDto::TOfertaDto() {
    NombreObjeto = "Oferta Descuento";
    TipoObjeto = "OFEDTO";
    NombreTabla = "OFERTA_DTO";
    TIPO_ = 1;
}

TOfertaDto::~TOfertaDto() = default;

void TOfertaDto::Init() {
    OFERTA_ = 0;
    CODIGO_PROMOCION.clear();
    DTO = 0;
    PRECIO = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TOfertaDto::SetDatos(const db::Query &ds) {
    if (ds.hasField("OFERTA_")) OFERTA_ = ds.field("OFERTA_").asInteger();
    if (ds.hasField("CODIGO_PROMOCION")) CODIGO_PROMOCION = ds.field("CODIGO_PROMOCION").asString();
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("PRECIO")) PRECIO = ds.field("PRECIO").asFloat();
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
