/*
 * Carries a delivery address from a data set into its fields and from there into the parameters of
 * a customer's insert. SetDatos reads columns with the ENVIO_ prefix, while AddParametros lists
 * the values without it; LeerFila joins the two by remembering the row under both sets of names.
 * Province, country and municipality go through the helpers LeerDomicilio and AddDomicilio in both
 * directions.
 */
#include "parties/DireccionEnvio.h"

#include "parties/Contacto.h"

#include <utility>

// The municipality is created at once because Assign, SetDatos and AddParametros dereference it
// without a test.
TDireccionEnvio::TDireccionEnvio() : Municipio(std::make_unique<TMunicipio>()) {}

TDireccionEnvio::~TDireccionEnvio() = default;

// NUMERO is not copied either, so the target goes on standing for its own stored row.
TDireccionEnvio &TDireccionEnvio::Assign(const TDireccionEnvio &other) {
    ENVIO_Direccion = other.ENVIO_Direccion;
    ENVIO_Poblacion = other.ENVIO_Poblacion;
    ENVIO_Provincia = other.ENVIO_Provincia;
    ENVIO_CPostal = other.ENVIO_CPostal;
    ENVIO_Pais = other.ENVIO_Pais;
    ENVIO_Telefono1 = other.ENVIO_Telefono1;
    ENVIO_Telefono2 = other.ENVIO_Telefono2;
    ENVIO_Fax = other.ENVIO_Fax;
    ENVIO_Email = other.ENVIO_Email;
    ENVIO_Obra = other.ENVIO_Obra;
    Provincia.Assign(other.Provincia);
    Pais.Assign(other.Pais);
    Municipio->Assign(*other.Municipio);
    return *this;
}

void TDireccionEnvio::SetDatos(const db::Query &ds) {
    auto has = [&](const char *column) { return ds.hasField(column); };
    auto text = [&](const char *column) { return ds.field(column).asString(); };
    // Each pair ties a column to the member it fills; a column the data set lacks leaves the
    // member's text alone.
    for (auto [column, field] : {std::pair{"ENVIO_Direccion", &ENVIO_Direccion},
                                 std::pair{"ENVIO_Poblacion", &ENVIO_Poblacion},
                                 std::pair{"ENVIO_CPostal", &ENVIO_CPostal}})
        if (has(column)) *field = text(column);
    // Fills the free texts and the master values together, which is why the province and country
    // columns are in neither list.
    LeerDomicilio(ds, "ENVIO_Provincia", ENVIO_Provincia, "ENVIO_Pais", ENVIO_Pais, Provincia, Pais, *Municipio);
    for (auto [column, field] : {std::pair{"ENVIO_Telefono1", &ENVIO_Telefono1},
                                 std::pair{"ENVIO_Telefono2", &ENVIO_Telefono2},
                                 std::pair{"ENVIO_Fax", &ENVIO_Fax}, std::pair{"ENVIO_Email", &ENVIO_Email},
                                 std::pair{"ENVIO_Obra", &ENVIO_Obra}})
        if (has(column)) *field = text(column);
}

void TDireccionEnvio::LeerFila(const db::Query &ds) {
    SetDatos(ds);
    // Read before the list below is built, so that the row is remembered under its own number and
    // not an earlier one.
    if (ds.hasField("NUMERO")) NUMERO = ds.field("NUMERO").asInteger();
    SqlParams escritos = {{"numero", NUMERO}};
    AddParametros(escritos);
    // The last list pairs each parameter name with the column it was read from, such as DIRECCION
    // with ENVIO_DIRECCION. Every text that AddParametros lists has its pair here.
    Fila.Leer(ds, escritos, {"NUMERO"},
              {{"DIRECCION", "ENVIO_DIRECCION"},
               {"POBLACION", "ENVIO_POBLACION"},
               {"PROVINCIA", "ENVIO_PROVINCIA"},
               {"CPOSTAL", "ENVIO_CPOSTAL"},
               {"PAIS", "ENVIO_PAIS"},
               {"TELEFONO1", "ENVIO_TELEFONO1"},
               {"TELEFONO2", "ENVIO_TELEFONO2"},
               {"FAX", "ENVIO_FAX"},
               {"EMAIL", "ENVIO_EMAIL"},
               {"OBRA", "ENVIO_OBRA"}});
}

void TDireccionEnvio::AddParametros(SqlParams &p) const {
    // Appends, so entries the caller put in first, such as the number in LeerFila, stay in place.
    p.insert(p.end(), {{"Direccion", ENVIO_Direccion},
                       {"Poblacion", ENVIO_Poblacion},
                       {"CPostal", ENVIO_CPostal},
                       {"Telefono1", ENVIO_Telefono1},
                       {"Telefono2", ENVIO_Telefono2},
                       {"Fax", ENVIO_Fax},
                       {"Email", ENVIO_Email},
                       {"Obra", ENVIO_Obra}});
    // The province goes with its free text, the country only as the master value: ENVIO_Pais is
    // not passed on.
    AddDomicilio(p, Provincia, ENVIO_Provincia, Pais, *Municipio);
}
