#include "catalogue/Oferta.h"

TOferta::TOferta() {
    NombreTabla = "OFERTA";
    CamposClave = "OFERTA_";
    ClaveNumerica = true;
}

TOferta::~TOferta() = default;
