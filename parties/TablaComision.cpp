#include "parties/TablaComision.h"

TTablaComision::TTablaComision() {
    NombreObjeto = "Tabla de comisiones";
    TipoObjeto = "TCOMIS";
    NombreTabla = "COMISIONVENDEDOR";
    CamposClave = "TABLACOMISION_";
    ClaveNumerica = true;
}

TTablaComision::~TTablaComision() = default;

int TTablaComision::ClearLineas() {
    int n = static_cast<int>(Lineas.size());
    Lineas.clear();
    return n;
}

void TTablaComision::Init() {
    TABLACOMISION_ = 0;
    ClearLineas();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TTablaComision::SetDatos(const db::Query &ds) {
    if (ds.hasField("TABLACOMISION_"))
        TABLACOMISION_ = static_cast<std::int16_t>(ds.field("TABLACOMISION_").asInteger());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

TTablaComision &TTablaComision::Assign(const TTablaComision &other) {
    TABLACOMISION_ = other.TABLACOMISION_;
    ClearLineas();
    for (const auto &l : other.Lineas) Lineas.push_back(std::make_unique<TLineaTablaComision>(*l));
    return *this;
}
