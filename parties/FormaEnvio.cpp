/*
 * Loads shipping methods from their own table or from a wider joined row, and inserts, updates,
 * deletes and copies them. ParametrosFila supplies the values for both writes and for the row that
 * SetDatos remembers in Fila, so a new column has to be added there, in the reading and in both
 * SQL texts. Province, country and municipality are held as objects and turned into code and name
 * columns by AddDomicilio. The flags change after each write has succeeded, so an exception leaves
 * them untouched.
 */
#include "parties/FormaEnvio.h"

#include "framework/Municipio.h"
#include "parties/Contacto.h"

#include <utility>

// The municipality is created at once because Init, Assign, SetDatos and ParametrosFila
// dereference it without a test.
TFormaEnvio::TFormaEnvio() : Municipio(std::make_unique<TMunicipio>()) {
    NombreTabla = "FORMAENVIO";
    CamposClave = "FORMAENVIO_";
    NombreObjeto = "Forma Envío";
    TipoObjeto = "FRMENV";
    LongitudCodigo = 8;
}

// Defined here, where TMunicipio is a complete type; the header only forward declares it and
// unique_ptr could not destroy it there.
TFormaEnvio::~TFormaEnvio() = default;

void TFormaEnvio::Init() {
    for (std::string *texto : {&FORMAENVIO_, &DESCRIPCION, &RAZONSOCIAL, &NIF, &DIRECCION, &POBLACION, &CPOSTAL, &TLF1,
                               &TLF2, &EMAIL, &FAX, &ROPO})
        texto->clear();
    // The three objects are reset in place and not replaced, so Municipio stays valid.
    Provincia.Init();
    Pais.Init();
    Municipio->Init();
    // The remembered row belongs to the method held before and must not serve an update of the new
    // one.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

TFormaEnvio &TFormaEnvio::Assign(const TFormaEnvio &o) {
    // Pointers to members let one list name the fields of both objects. The remembered row Fila is
    // not copied, so the target keeps its own.
    for (auto texto : {&TFormaEnvio::FORMAENVIO_, &TFormaEnvio::DESCRIPCION, &TFormaEnvio::RAZONSOCIAL,
                       &TFormaEnvio::NIF, &TFormaEnvio::DIRECCION, &TFormaEnvio::POBLACION, &TFormaEnvio::CPOSTAL,
                       &TFormaEnvio::TLF1, &TFormaEnvio::TLF2, &TFormaEnvio::FAX, &TFormaEnvio::EMAIL,
                       &TFormaEnvio::ROPO})
        this->*texto = o.*texto;
    Provincia.Assign(o.Provincia);
    Pais.Assign(o.Pais);
    Municipio->Assign(*o.Municipio);
    return *this;
}

void TFormaEnvio::SetDatos(const db::Query &ds) {
    auto has = [&ds](const char *columna) { return ds.hasField(columna); };
    auto texto = [&ds](const char *columna) { return ds.field(columna).asString(); };
    // Read without the column test used below: a data set without the code or the description
    // cannot describe a shipping method.
    FORMAENVIO_ = texto("formaenvio_");
    DESCRIPCION = texto("Descripcion");
    // An absent column leaves the member as it was, so an object used before keeps its old text
    // there unless Init is called first.
    for (auto [columna, campo] : {std::pair{"RAZONSOCIAL", &RAZONSOCIAL}, std::pair{"NIF", &NIF},
                                  std::pair{"DIRECCION", &DIRECCION}, std::pair{"CPOSTAL", &CPOSTAL},
                                  std::pair{"POBLACION", &POBLACION}, std::pair{"TLF1", &TLF1},
                                  std::pair{"TLF2", &TLF2}, std::pair{"FAX", &FAX}, std::pair{"EMAIL", &EMAIL}})
        if (has(columna)) *campo = texto(columna);
    if (has("PROVINCIA_")) Provincia.SetCodigo(ds.field("PROVINCIA_").asInteger());
    if (has("PAIS_")) {
        // One code goes to two objects, the province's own country and the address's country, so
        // that the two agree.
        int pais = ds.field("PAIS_").asInteger();
        Provincia.Pais->SetCodigo(pais);
        Pais.SetCodigo(pais);
    }
    if (has("MUNICIPIO_")) Municipio->SetCodigo(ds.field("MUNICIPIO_").asInteger());
    if (has("MUNICIPIO")) Municipio->SetNombre(texto("MUNICIPIO"));
    if (has("ROPO")) ROPO = texto("ROPO");
    // The writes take the names from Provincia and Pais: they get the row's,
    // the country's only when the row names one (without one the default
    // country stands, as other terminals expect).
    if (has("Provincia")) Provincia.SetNombre(texto("Provincia"));
    // Tests the code taken from PAIS_ above, so the codes have to be read before the names.
    if (has("Pais") && Pais.PAIS_ != 0) Pais.SetNombre(texto("Pais"));
    // Comes after every field is filled, as it remembers their values. The phones go under Tlf1
    // and Tlf2, the names of the columns and of the update's parameters, not those of the insert.
    Fila.Leer(ds, ParametrosFila("Tlf1", "Tlf2"), {"FORMAENVIO_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TFormaEnvio::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT *", "FROM FORMAENVIO", "WHERE formaenvio_=:formaenvio_"},
                        {{"formaenvio_", FORMAENVIO_}});
    // The loaded flag is not set here; that is left to SetDatos. Without a record the flags are
    // not touched.
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

// The insert has the placeholder :Telefono1 and the update :Tlf1, so a phone of 600 is listed as
// Telefono1 = 600 for one and Tlf1 = 600 for the other. A name that differs from its placeholder
// would leave the phone unbound.
SqlParams TFormaEnvio::ParametrosFila(const char *telefono1, const char *telefono2) const {
    SqlParams p = {{"FORMAENVIO_", FORMAENVIO_}, {"DESCRIPCION", DESCRIPCION}, {"RAZONSOCIAL", RAZONSOCIAL},
                   {"NIF", NIF},                 {"Direccion", DIRECCION},     {"Poblacion", POBLACION},
                   {"CPostal", CPOSTAL},         {telefono1, TLF1},            {telefono2, TLF2},
                   {"Fax", FAX},                 {"Email", EMAIL},             {"ROPO", ROPO}};
    // Province and country by their names, codes NULL for none, no
    // municipality unless its code is above 0.
    AddDomicilio(p, Provincia, Provincia.PROVINCIA, Pais, *Municipio);
    return p;
}

int TFormaEnvio::Insertar(db::Statement &s) {
    // The municipality takes two columns with nearly the same name: MUNICIPIO_ is its code and
    // MUNICIPIO its name.
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO FORMAENVIO (FORMAENVIO_,DESCRIPCION,RAZONSOCIAL,NIF,Direccion,Poblacion,Provincia,"
         "CPostal,Pais,Tlf1,Tlf2,Fax,Email,Provincia_,Pais_,MUNICIPIO_, MUNICIPIO, ROPO) ",
         "VALUES (:FORMAENVIO_,:DESCRIPCION,:RAZONSOCIAL,:NIF,:Direccion,:Poblacion,:Provincia,:CPostal,"
         ":Pais,:Telefono1,:Telefono2,:Fax,:Email,:Provincia_,:Pais_,:MUNICIPIO_, :MUNICIPIO, :ROPO)"},
        ParametrosFila("Telefono1", "Telefono2"));
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TFormaEnvio::Actualizar(db::Statement &s) {
    // FORMAENVIO_ stands only in the WHERE, so an update does not change a method's code; it finds
    // the row by the code the object holds now.
    const int rows = Fila.Actualizar(s, NombreRegistro(),
                        {"UPDATE FORMAENVIO SET DESCRIPCION=:DESCRIPCION, RAZONSOCIAL=:RAZONSOCIAL,NIF=:NIF,"
                         "Direccion=:Direccion,Poblacion=:Poblacion,Provincia=:Provincia,CPostal=:CPostal,Pais=:Pais,"
                         "Tlf1=:Tlf1,Tlf2=:Tlf2,Fax=:Fax,Email=:Email,Provincia_=:Provincia_,Pais_=:Pais_,"
                         "MUNICIPIO_=:MUNICIPIO_,MUNICIPIO=:MUNICIPIO, ROPO=:ROPO",
                         "WHERE FORMAENVIO_=:FORMAENVIO_"},
                        ParametrosFila("Tlf1", "Tlf2"));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TFormaEnvio::Eliminar(db::Statement &s) {
    // No SQL is given: the root has the table and key names set in the constructor to go by.
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}
