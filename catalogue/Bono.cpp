#include "catalogue/Bono.h"

TBono::TBono() {
    NombreTabla = "BONO";
    CamposClave = "BONO_";
    NombreObjeto = "Bono";
    TipoObjeto = "BONO";
    LongitudCodigo = 14;
    TBono::PresetPack();
}

TBono::~TBono() = default;

void TBono::PresetPack() { PresetArticulo("", "", 21, "U"); }

void TBono::Init() {
    DIASCADUCIDAD = 0;
    IDCLIBONO_ = 0;
    FECHACADUCIDAD = db::DateTime();
    FECHA = db::DateTime();
    CONSUMIDO = false;
    DocField.clear();
    SERIE_ = 0;
    NDOC = 0;
    TPack::Init();
}

void TBono::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("bbono_") ? "bbono_" : "bono_").asString());
    SetNombre(ds.field(ds.hasField("bnombre") ? "bnombre" : "nombre").asString());
    if (ds.hasField("bdiascaducidad")) DIASCADUCIDAD = ds.field("bdiascaducidad").asInteger();
    else if (ds.hasField("diascaducidad")) DIASCADUCIDAD = ds.field("diascaducidad").asInteger();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TBono::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("bono_").asString();
    NOMBRE = ds.field("nombre").asString();
    DIASCADUCIDAD = ds.field("DIASCADUCIDAD").asInteger();
}

TBono &TBono::operator=(const TBono &otro) {
    if (this != &otro) {
        Assign(otro);
        DIASCADUCIDAD = otro.DIASCADUCIDAD;
    }
    return *this;
}
