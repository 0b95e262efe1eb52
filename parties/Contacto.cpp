/*
 * Loads contacts from query rows, writes an owner's list of them back, and converts the province,
 * country and municipality between columns and master objects. LeerFila fills the contact through
 * SetDatos and gives Fila the row together with the parameters that the contact would write at
 * that moment. GuardarContactosDe later builds the same parameters with AddParametros and passes
 * them through Fila before running the statement, so loading and saving must agree on parameter
 * names. LeerDomicilio and AddDomicilio are the two directions of the address columns;
 * sub-accounts use AddDomicilio too.
 */
#include "parties/Contacto.h"

#include "framework/FicherosAdjuntos.h"
#include "framework/FilasNumeradas.h"
#include "treasury/Banco.h"
#include "treasury/CuentaBancaria.h"

// The municipality is created here because Assign, SetDatos and AddParametros dereference the
// pointer without testing it.
TContacto::TContacto() : Municipio(std::make_unique<TMunicipio>()) {
    Provincia.Init();
    Pais.Init();
}

TContacto::~TContacto() = default;

// Fila is left as it was: after the call the target has the other's number and values but still
// remembers the row it was read from itself, if any.
TContacto &TContacto::Assign(const TContacto &other) {
    NUMEROCONT_ = other.NUMEROCONT_;
    CONTACTO_NOMBRE = other.CONTACTO_NOMBRE;
    CONTACTO_APELLIDO1 = other.CONTACTO_APELLIDO1;
    CONTACTO_APELLIDO2 = other.CONTACTO_APELLIDO2;
    CONTACTO_NIF = other.CONTACTO_NIF;
    CONTACTO_CPOSTAL = other.CONTACTO_CPOSTAL;
    CONTACTO_DIRECCION = other.CONTACTO_DIRECCION;
    CONTACTO_POBLACION = other.CONTACTO_POBLACION;
    CONTACTO_PROVINCIA = other.CONTACTO_PROVINCIA;
    CONTACTO_PAIS = other.CONTACTO_PAIS;
    CONTACTO_TELEFONO1 = other.CONTACTO_TELEFONO1;
    CONTACTO_TELEFONO2 = other.CONTACTO_TELEFONO2;
    CONTACTO_EMAIL = other.CONTACTO_EMAIL;
    CONTACTO_FAX = other.CONTACTO_FAX;
    Provincia.Assign(other.Provincia);
    Pais.Assign(other.Pais);
    Municipio->Assign(*other.Municipio);
    return *this;
}

void TContacto::SetDatos(const db::Query &ds) {
    auto has = [&](const char *column) { return ds.hasField(column); };
    auto text = [&](const char *column) { return ds.field(column).asString(); };
    // A column missing from the data set leaves its field untouched, so a narrower select keeps
    // what the object already held.
    if (has("NUMEROCONT_")) NUMEROCONT_ = ds.field("NUMEROCONT_").asInteger();
    for (auto [column, field] : {std::pair{"CONTACTO_NOMBRE", &CONTACTO_NOMBRE},
                                 std::pair{"CONTACTO_APELLIDO1", &CONTACTO_APELLIDO1},
                                 std::pair{"CONTACTO_APELLIDO2", &CONTACTO_APELLIDO2},
                                 std::pair{"CONTACTO_NIF", &CONTACTO_NIF},
                                 std::pair{"CONTACTO_DIRECCION", &CONTACTO_DIRECCION},
                                 std::pair{"CONTACTO_CPOSTAL", &CONTACTO_CPOSTAL},
                                 std::pair{"CONTACTO_POBLACION", &CONTACTO_POBLACION}})
        if (has(column)) *field = text(column);
    LeerDomicilio(ds, "CONTACTO_PROVINCIA", CONTACTO_PROVINCIA, "CONTACTO_PAIS", CONTACTO_PAIS, Provincia, Pais,
                  *Municipio);
    for (auto [column, field] : {std::pair{"CONTACTO_TELEFONO1", &CONTACTO_TELEFONO1},
                                 std::pair{"CONTACTO_TELEFONO2", &CONTACTO_TELEFONO2},
                                 std::pair{"CONTACTO_FAX", &CONTACTO_FAX},
                                 std::pair{"CONTACTO_EMAIL", &CONTACTO_EMAIL}})
        if (has(column)) *field = text(column);
}

// Adds neither the number nor the owner, which the callers bind themselves. The names are the
// placeholders of the statement in GuardarContactosDe, not always the column names; a new field
// also needs its place in SetDatos, in that statement and, if the names differ, in the pairs of
// LeerFila.
void TContacto::AddParametros(SqlParams &p) const {
    for (auto [nombre, valor] : {std::pair{"Nombre", &CONTACTO_NOMBRE}, std::pair{"APELLIDO1", &CONTACTO_APELLIDO1},
                                 std::pair{"APELLIDO2", &CONTACTO_APELLIDO2}, std::pair{"CONTACTO_NIF", &CONTACTO_NIF},
                                 std::pair{"Direccion", &CONTACTO_DIRECCION}, std::pair{"Poblacion", &CONTACTO_POBLACION},
                                 std::pair{"CPostal", &CONTACTO_CPOSTAL}, std::pair{"Telefono1", &CONTACTO_TELEFONO1},
                                 std::pair{"Telefono2", &CONTACTO_TELEFONO2}, std::pair{"Fax", &CONTACTO_FAX},
                                 std::pair{"Email", &CONTACTO_EMAIL}})
        p.emplace_back(nombre, *valor);
    AddDomicilio(p, Provincia, CONTACTO_PROVINCIA, Pais, *Municipio);
}

void TContacto::LeerFila(const db::Query &ds) {
    SetDatos(ds);
    // Built after SetDatos, so these are the values an unchanged contact would write, including
    // any that the province or country master supplies in place of the loaded text.
    SqlParams escritos = {{"numerocont_", NUMEROCONT_}};
    AddParametros(escritos);
    // Pairs each parameter with the column it comes from where the two names differ. CONTACTO_NIF
    // and the code columns bear the same name on both sides and need no pair.
    Fila.Leer(ds, escritos, {"NUMEROCONT_"},
              {{"NOMBRE", "CONTACTO_NOMBRE"},
               {"APELLIDO1", "CONTACTO_APELLIDO1"},
               {"APELLIDO2", "CONTACTO_APELLIDO2"},
               {"DIRECCION", "CONTACTO_DIRECCION"},
               {"POBLACION", "CONTACTO_POBLACION"},
               {"PROVINCIA", "CONTACTO_PROVINCIA"},
               {"CPOSTAL", "CONTACTO_CPOSTAL"},
               {"PAIS", "CONTACTO_PAIS"},
               {"TELEFONO1", "CONTACTO_TELEFONO1"},
               {"TELEFONO2", "CONTACTO_TELEFONO2"},
               {"FAX", "CONTACTO_FAX"},
               {"EMAIL", "CONTACTO_EMAIL"}});
}

int GuardarContactosDe(db::Statement &s, const std::string &tabla, const std::string &columnaDueno,
                       const db::Value &dueno, const std::vector<TContacto *> &contactos) {
    std::vector<framework::NumeroDeFila> numeros;
    // Passes the address of the number so that numbering can set it in the contact itself; the
    // flag marks those below 1 as still needing one. With 5 as the highest number stored or held,
    // a contact at 0 becomes 6.
    for (TContacto *c : contactos) numeros.push_back({&c->NUMEROCONT_, c->NUMEROCONT_ < 1});
    const framework::FilasNumeradas filas{tabla, columnaDueno, "NUMEROCONT_", dueno};
    framework::NumeracionDeFilas numeracion = framework::NumerarFilas(s, filas, numeros);
    int rows = 0;
    for (TContacto *c : contactos)
        rows += framework::EscribirNumerada(s, filas, numeracion, c->NUMEROCONT_, [&] {
            // Read inside the lambda, so the row is bound with the number the contact has when the
            // write runs.
            SqlParams p = {{"numerocont_", c->NUMEROCONT_}};
            c->AddParametros(p);
            c->Fila.Devolver(p);
            // The owner goes in after Devolver because LeerFila did not include it among the
            // remembered parameters.
            p.insert(p.begin(), {"dueno", dueno});
            return framework::Ejecutar(
                s,
                {"UPDATE OR INSERT INTO " + tabla + " (" + columnaDueno +
                     ",numerocont_,CONTACTO_Nombre,CONTACTO_APELLIDO1,CONTACTO_APELLIDO2,CONTACTO_NIF,"
                     "CONTACTO_Direccion,CONTACTO_Poblacion,CONTACTO_Provincia,CONTACTO_CPostal,CONTACTO_Pais,"
                     "CONTACTO_Telefono1,CONTACTO_Telefono2,CONTACTO_Fax,CONTACTO_Email,Provincia_,Pais_,MUNICIPIO_, "
                     "MUNICIPIO) ",
                 "VALUES (:dueno,:numerocont_,:Nombre,:APELLIDO1,:APELLIDO2,:CONTACTO_NIF,:Direccion,:Poblacion,"
                 ":Provincia,:CPostal,:Pais,:Telefono1,:Telefono2,:Fax,:Email,:Provincia_,:Pais_,:MUNICIPIO_, "
                 ":MUNICIPIO)",
                 "MATCHING (" + columnaDueno + ", numerocont_)"},
                p);
        });
    return rows;
}

void GuardarCuentaYFicheros(db::Statement &s, TCuentaBancaria &cuenta, TBanco &banco,
                            TConjuntoFicherosAdjuntos &ficheros) {
    if (cuenta.Modificado) cuenta.ActualizarIBAN(s);
    if (banco.Modificado) banco.ActualizarBIC(s);
    // Deletion comes first; in the reverse order it would take the files just saved.
    ficheros.Eliminar(s);
    ficheros.Guardar(s);
}

void AddDomicilio(SqlParams &p, const TProvincia &provincia, const std::string &textoProvincia, const TPais &pais,
                  const TMunicipio &municipio) {
    // With code 0 and the text "Lugo", Provincia gets "Lugo" and Provincia_ gets NULL; with a
    // code, the master's name replaces the text. The country has no such fallback: its name comes
    // from the master alone.
    p.emplace_back("Provincia", provincia.PROVINCIA_ != 0 ? provincia.PROVINCIA : textoProvincia);
    p.emplace_back("Pais", pais.PAIS);
    p.emplace_back("Provincia_", provincia.PROVINCIA_ != 0 ? db::Value(provincia.PROVINCIA_) : db::Value());
    p.emplace_back("Pais_", pais.PAIS_ != 0 ? db::Value(pais.PAIS_) : db::Value());
    // Code and name go together: a municipality with a name but code 0 writes NULL in both
    // columns. A negative code counts as none here, whereas the province and country test only for
    // 0.
    bool conMunicipio = municipio.MUNICIPIO_ > 0;
    p.emplace_back("MUNICIPIO_", conMunicipio ? db::Value(municipio.MUNICIPIO_) : db::Value());
    p.emplace_back("MUNICIPIO", conMunicipio ? db::Value(municipio.MUNICIPIO) : db::Value());
}

// Province and country take the name first and the code after it, the municipality the code first
// and then the name.
void LeerDomicilio(const db::Query &ds, const char *columnaProvincia, std::string &textoProvincia,
                   const char *columnaPais, std::string &textoPais, TProvincia &provincia, TPais &pais,
                   TMunicipio &municipio) {
    if (ds.hasField(columnaProvincia)) {
        textoProvincia = ds.field(columnaProvincia).asString();
        provincia.SetNombre(textoProvincia);
    }
    if (ds.hasField(columnaPais)) {
        textoPais = ds.field(columnaPais).asString();
        pais.SetNombre(textoPais);
    }
    if (ds.hasField("Provincia_")) provincia.SetCodigo(ds.field("Provincia_").asInteger());
    if (ds.hasField("Pais_")) {
        int codigo = ds.field("Pais_").asInteger();
        provincia.Pais->SetCodigo(codigo);
        pais.SetCodigo(codigo);
    }
    if (ds.hasField("MUNICIPIO_")) municipio.SetCodigo(ds.field("MUNICIPIO_").asInteger());
    if (ds.hasField("MUNICIPIO")) municipio.SetNombre(ds.field("MUNICIPIO").asString());
}
