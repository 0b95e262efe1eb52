#include "catalogue/Articulo.h"

#include "catalogue/Marca.h"

TArticulo::TArticulo() : Marca(std::make_unique<TMarca>()) {
    NombreObjeto = "Artículo";
    TipoObjeto = "ARTIC";
    NombreTabla = "ARTICULO";
    CamposClave = "ARTICULO_";
    LongitudCodigo = 14;
}

TArticulo::~TArticulo() = default;

void TArticulo::Init() {
    ARTICULO_.clear();
    NOMBRE.clear();
    Marca->Init();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TArticulo::SetDatos(const db::Query &ds) {
    if (ds.hasField("ARTICULO_")) ARTICULO_ = ds.field("ARTICULO_").asString();
    if (ds.hasField("NOMBRE")) NOMBRE = ds.field("NOMBRE").asString();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}
