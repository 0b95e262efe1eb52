#pragma once
// The font of a button as the catalogue stores it (articles, extra groups,
// extras): FONTNAME, FONTCOLOR, FONTSIZE and FONTSTYLE, the style as one
// number (0 bold, 1 italic, 2 underline, 3 strike-out). Other terminals read
// these columns the same way, so a font without style is stored with a NULL
// FONTSTYLE, which reads back as bold.
#include "db/Query.h"
#include "framework/Font.h"
#include "framework/TObjetoGestion.h"

// Column (and parameter) names of one stored font; names match without regard to case.
struct TColumnasFuente {
    const char *Nombre = "FONTNAME";
    const char *Color = "FONTCOLOR";
    const char *Tamano = "FONTSIZE";
    const char *Estilo = "FONTSTYLE";
};

// Name, colour, size and style from the row when the name column holds text
// (NULL style: bold; a number outside 0 to 3: no style). False, and the font
// untouched, when the name is empty or NULL: the caller applies its default.
bool LeerFuenteBoton(const db::Query &ds, TFont &fuente, const TColumnasFuente &columnas = {});

// The four parameters of a font: name, colour and size as they are, the style
// as its stored number or NULL when the font has none. (A record read and
// saved again gives back the NULL style its row held through its
// framework::TFilaLeida.)
void ParametrosFuenteBoton(SqlParams &params, const TFont &fuente, const TColumnasFuente &columnas = {});
