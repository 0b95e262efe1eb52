/*
 * Converts a button's font between a row's four columns and the bound parameters of a save, with
 * column names the caller can replace.
 */
#include "catalogue/FuenteBoton.h"

bool LeerFuenteBoton(const db::Query &ds, TFont &fuente, const TColumnasFuente &columnas) {
    const std::string nombre = ds.field(columnas.Nombre).asString();
    if (nombre.empty()) return false;
    fuente.Name = nombre;
    fuente.Color = ds.field(columnas.Color).asInteger();
    fuente.Size = ds.field(columnas.Tamano).asInteger();
    fuente.Style = FontStyleFromStored(ds.field(columnas.Estilo).asInteger());
    return true;
}

void ParametrosFuenteBoton(SqlParams &params, const TFont &fuente, const TColumnasFuente &columnas) {
    // A negative number stands for a font without style and is bound as NULL; 0 is a real value,
    // bold, and must stay 0.
    const int estilo = StoredFontStyle(fuente);
    params.emplace_back(columnas.Nombre, fuente.Name);
    params.emplace_back(columnas.Color, static_cast<int>(fuente.Color));
    params.emplace_back(columnas.Tamano, fuente.Size);
    params.emplace_back(columnas.Estilo, estilo < 0 ? db::Value() : db::Value(estilo));
}
