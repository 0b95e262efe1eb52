#include "catalogue/OfertaXY.h"

TOfertaXY::TOfertaXY() {
    NombreObjeto = "Oferta X por Y";
    TipoObjeto = "OFEXY";
    NombreTabla = "OFERTA_XY";
    TIPO_ = 2;
}

TOfertaXY::~TOfertaXY() = default;

void TOfertaXY::Init() {
    OFERTA_ = 0;
    CODIGO_PROMOCION.clear();
    X = 0;
    Y = 0;
    DTO = 0;
    TIPO2X1DTOARTCHECKED = false;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TOfertaXY::SetDatos(const db::Query &ds) {
    if (ds.hasField("OFERTA_")) OFERTA_ = ds.field("OFERTA_").asInteger();
    if (ds.hasField("CODIGO_PROMOCION")) CODIGO_PROMOCION = ds.field("CODIGO_PROMOCION").asString();
    if (ds.hasField("X")) X = ds.field("X").asInteger();
    if (ds.hasField("Y")) Y = ds.field("Y").asInteger();
    if (ds.hasField("DTO")) DTO = ds.field("DTO").asFloat();
    if (ds.hasField("TIPO2X1DTOARTCHECKED")) TIPO2X1DTOARTCHECKED = ds.field("TIPO2X1DTOARTCHECKED").asInteger() != 0;
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}
