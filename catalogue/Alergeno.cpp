/*
 * Sets the table, key and link-table names of an allergen, and fills its code, name and picture
 * from a query row or from another allergen, leaving its other state untouched.
 */
#include "catalogue/Alergeno.h"

TAlergeno::TAlergeno() {
    NombreObjeto = "Alérgeno";
    NombreTabla = "ALERGENO";
    CamposClave = "CODALER_";
    TablaRelacion = "ARTALER";
}

TAlergeno::~TAlergeno() = default;

void TAlergeno::SetDatos(const db::Query &ds) {
    Codigo = ds.field("CODALER_").asString();
    Nombre = ds.field("DESCALER").asString();
    PATHIMG = ds.field("PATHIMG").asString();
}

bool TAlergeno::Buscar(db::Query &, bool) { return false; }

TAlergeno &TAlergeno::Assign(const TAlergeno &otro) {
    Codigo = otro.Codigo;
    Nombre = otro.Nombre;
    PATHIMG = otro.PATHIMG;
    return *this;
}
