#include "catalogue/Articulo.h"

#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"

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

void LiberarArticulo(std::unique_ptr<TArticulo> articulo) {
    if (!articulo) return;
    if (articulo->SubFamilia) {
        if (articulo->SubFamilia->Familia != articulo->Familia) delete articulo->SubFamilia->Familia;
        articulo->SubFamilia->Familia = nullptr;
        delete articulo->SubFamilia;
        articulo->SubFamilia = nullptr;
    }
    delete articulo->Familia;
    articulo->Familia = nullptr;
    delete articulo->Magnitud;
    articulo->Magnitud = nullptr;
    delete articulo->Iva;
    articulo->Iva = nullptr;
    delete articulo->Proveedor;
    articulo->Proveedor = nullptr;
}
