#include "catalogue/FuenteBoton.h"

bool LeerFuenteBoton(const db::Query &ds, TFont &fuente, const TColumnasFuente &columnas, bool *estiloNulo) {
    const std::string nombre = ds.field(columnas.Nombre).asString();
    if (nombre.empty()) return false;
    fuente.Name = nombre;
    fuente.Color = ds.field(columnas.Color).asInteger();
    fuente.Size = ds.field(columnas.Tamano).asInteger();
    const db::Field estilo = ds.field(columnas.Estilo);
    fuente.Style = FontStyleFromStored(estilo.asInteger());
    if (estiloNulo) *estiloNulo = estilo.isNull();
    return true;
}

void ParametrosFuenteBoton(SqlParams &params, const TFont &fuente, const TColumnasFuente &columnas,
                           bool estiloNulo) {
    const int estilo = StoredFontStyle(fuente);
    const bool comoSeLeyo = estiloNulo && fuente.Style == FontStyleFromStored(fsBold);
    params.emplace_back(columnas.Nombre, fuente.Name);
    params.emplace_back(columnas.Color, static_cast<int>(fuente.Color));
    params.emplace_back(columnas.Tamano, fuente.Size);
    params.emplace_back(columnas.Estilo, estilo < 0 || comoSeLeyo ? db::Value() : db::Value(estilo));
}
