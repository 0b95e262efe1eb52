/*
 * Loads, browses and stores a combination of three centres together with its list of proposing
 * bodies. The table kCentros describes the three sets of members, and the column prefix turns each
 * into column and parameter names, so one loop serves them all. Consultar reads the main row,
 * completes provinces and countries, and then fills the list; the writes send the main row and the
 * list inside one guarded operation. The three codes tie everything together: they select the row,
 * its bodies and the browsing position, so they must be set before a read or write.
 */
#include "parties/CentrosAdministrativos.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <array>
#include <exception>

namespace {

using T = TCentrosAdministrativos;

// One centre's fields, named by its column prefix.
struct Centro {
    // Without the underscore, which Columna adds.
    const char *prefijo;
    // CODIGO, NOMBRE, DIRECCION, POBLACION, CODPOSTAL: the order in which they are read.
    std::array<std::string T::*, 5> textos;
    // Pointers to members rather than to objects, so the one table works for whichever instance a
    // method applies it to.
    TProvincia T::*provincia;
    TPais T::*pais;
};
// Must keep the order of Centro::textos, since both are walked with the same index; changing one
// alone would, for instance, store the town under the address column.
constexpr std::array<const char *, 5> kTextos = {"CODIGO", "NOMBRE", "DIRECCION", "POBLACION", "CODPOSTAL"};
// The pointers must belong to the centre of the prefix: the column name comes from the prefix and
// the value from the pointer, and nothing checks that they agree.
const std::array<Centro, 3> kCentros = {{
    {"OC", {&T::OC_CODIGO, &T::OC_NOMBRE, &T::OC_DIRECCION, &T::OC_POBLACION, &T::OC_CODPOSTAL}, &T::OC_PROVINCIA,
     &T::OC_PAIS},
    {"OG", {&T::OG_CODIGO, &T::OG_NOMBRE, &T::OG_DIRECCION, &T::OG_POBLACION, &T::OG_CODPOSTAL}, &T::OG_PROVINCIA,
     &T::OG_PAIS},
    {"UT", {&T::UT_CODIGO, &T::UT_NOMBRE, &T::UT_DIRECCION, &T::UT_POBLACION, &T::UT_CODPOSTAL}, &T::UT_PROVINCIA,
     &T::UT_PAIS},
}};

// Prefix "OG" and field "POBLACION" give "OG_POBLACION", used both to look up a column and to name
// a parameter.
std::string Columna(const Centro &c, const char *campo) { return std::string(c.prefijo) + "_" + campo; }

// Serves both tables, as the rows of the proposing bodies carry the same three code columns. Its
// placeholders are filled by ClaveParams, or by FilaParams in the update.
const std::string kWhereClave = "WHERE OC_CODIGO=:OC_CODIGO AND OG_CODIGO=:OG_CODIGO AND UT_CODIGO=:UT_CODIGO";

// The twenty-one values of the centres row: empty texts stay empty texts and
// province and country code 0 is sent as 0.
SqlParams FilaParams(const T &centros) {
    SqlParams params;
    for (const Centro &c : kCentros) {
        // Five texts, then the province and country codes, make 7 values per centre and 3 x 7 = 21
        // in all.
        for (std::size_t i = 0; i < kTextos.size(); ++i) params.emplace_back(Columna(c, kTextos[i]), centros.*c.textos[i]);
        params.emplace_back(Columna(c, "PROVINCIA"), (centros.*c.provincia).PROVINCIA_);
        params.emplace_back(Columna(c, "PAIS"), (centros.*c.pais).PAIS_);
    }
    return params;
}

// A reference to a province or country: code 0 means none, stored as NULL.
db::Value CodigoONulo(int codigo) { return codigo == 0 ? db::Value() : db::Value(codigo); }

}  // namespace

// ---- TOrganoProponente -----------------------------------------------------

TOrganoProponente &TOrganoProponente::Assign(const TOrganoProponente &other) {
    // Fila is left out: the target takes the values but not the memory of the row the other body
    // was read from.
    OP_CODIGO = other.OP_CODIGO;
    OP_NOMBRE = other.OP_NOMBRE;
    OP_DIRECCION = other.OP_DIRECCION;
    OP_CODPOSTAL = other.OP_CODPOSTAL;
    OP_POBLACION = other.OP_POBLACION;
    OP_PROVINCIA.Assign(other.OP_PROVINCIA);
    OP_PAIS.Assign(other.OP_PAIS);
    return *this;
}

// A column the data set lacks leaves its member as it was, so a reused object keeps old values
// there.
void TOrganoProponente::SetDatos(const db::Query &ds) {
    for (auto [column, field] : {std::pair{"op_codigo", &OP_CODIGO}, std::pair{"op_nombre", &OP_NOMBRE},
                                 std::pair{"op_direccion", &OP_DIRECCION}, std::pair{"op_poblacion", &OP_POBLACION},
                                 std::pair{"op_codpostal", &OP_CODPOSTAL}})
        if (ds.hasField(column)) *field = ds.field(column).asString();
    // The op_ column holds the code, while the plain one holds the name that
    // ConsultarOrganosProponentes joins in from the province and country tables.
    if (ds.hasField("op_provincia")) OP_PROVINCIA.SetCodigo(ds.field("op_provincia").asInteger());
    if (ds.hasField("provincia")) OP_PROVINCIA.SetNombre(ds.field("provincia").asString());
    if (ds.hasField("op_pais")) OP_PAIS.SetCodigo(ds.field("op_pais").asInteger());
    if (ds.hasField("pais")) OP_PAIS.SetNombre(ds.field("pais").asString());
}

// A province code of 28 is bound as 28 but 0 as NULL, unlike the centres' own codes in FilaParams.
// The three centre codes are missing because InsertarOrganosProponentes binds them once for the
// whole list.
SqlParams TOrganoProponente::Parametros() const {
    return {{"OP_CODIGO", OP_CODIGO},
            {"OP_NOMBRE", OP_NOMBRE},
            {"OP_DIRECCION", OP_DIRECCION},
            {"OP_POBLACION", OP_POBLACION},
            {"OP_CODPOSTAL", OP_CODPOSTAL},
            {"OP_PROVINCIA", CodigoONulo(OP_PROVINCIA.PROVINCIA_)},
            {"OP_PAIS", CodigoONulo(OP_PAIS.PAIS_)}};
}

// ---- TCentrosAdministrativos -----------------------------------------------

TCentrosAdministrativos::TCentrosAdministrativos() {
    NombreObjeto = "Centros administrativos";
    NombreTabla = "FACE_CENTROS_ADMINISTRATIVOS";
    CamposClave = "OC_CODIGO;OG_CODIGO;UT_CODIGO";
}

TCentrosAdministrativos::~TCentrosAdministrativos() { ClearOrganosProponentes(); }

TCentrosAdministrativos &TCentrosAdministrativos::Assign(const TCentrosAdministrativos &other) {
    for (const Centro &c : kCentros) {
        for (auto texto : c.textos) this->*texto = other.*texto;
        (this->*c.provincia).Assign(other.*c.provincia);
        (this->*c.pais).Assign(other.*c.pais);
    }
    ClearOrganosProponentes();
    // The list owns its bodies through unique_ptr, so each one is created anew and filled; sharing
    // the pointers is not possible.
    for (const auto &organo : other.OrganosProponentes) {
        OrganosProponentes.push_back(std::make_unique<TOrganoProponente>());
        OrganosProponentes.back()->Assign(*organo);
    }
    return *this;
}

// Takes the codes as they are in memory now, so changing one of them redirects the next read,
// update or delete to another combination.
SqlParams TCentrosAdministrativos::ClaveParams() const {
    return {{"OC_CODIGO", OC_CODIGO}, {"OG_CODIGO", OG_CODIGO}, {"UT_CODIGO", UT_CODIGO}};
}

// ---- Browsing ----------------------------------------------------------------

void TCentrosAdministrativos::GotoKey() {
    // The values must follow the order of the column list. With no data set, or an empty one, the
    // position is left alone.
    if (DataSet && !DataSet->isEmpty())
        DataSet->locate("oc_codigo;og_codigo;ut_codigo", {OC_CODIGO, OG_CODIGO, UT_CODIGO});
}

// An empty data set has no record: its columns read as NULL, so the codes become empty.
void TCentrosAdministrativos::TomarClave(const db::Query &ds) {
    OC_CODIGO = ds.field("oc_codigo").asString();
    OG_CODIGO = ds.field("og_codigo").asString();
    UT_CODIGO = ds.field("ut_codigo").asString();
}

// One step from this object's record, or to an end of a non-empty set; then
// the codes of the record reached.
bool TCentrosAdministrativos::Mover(void (db::Query::*mover)(), bool paso) {
    // An empty set stops First and Last but not a step: Next then finds nothing to locate, moves,
    // takes empty codes and still answers true.
    if (!DataSet || (!paso && DataSet->isEmpty())) return false;
    // The data set may stand on another record, so it is first brought back to this object's; the
    // step then counts from here and not from wherever the cursor was.
    if (paso) GotoKey();
    (DataSet->*mover)();
    TomarClave(*DataSet);
    return true;
}

// The steps pass true because they depend on the current record; First and Last do not, and so
// skip the search.
bool TCentrosAdministrativos::Next() { return Mover(&db::Query::next, true); }
bool TCentrosAdministrativos::Prior() { return Mover(&db::Query::prior, true); }
bool TCentrosAdministrativos::First() { return Mover(&db::Query::first, false); }
bool TCentrosAdministrativos::Last() { return Mover(&db::Query::last, false); }

// ---- State -------------------------------------------------------------------

void TCentrosAdministrativos::Init() {
    // The remembered row belongs to the old codes and must not take part in a later update of the
    // emptied object.
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
    for (const Centro &c : kCentros) {
        for (auto texto : c.textos) (this->*texto).clear();
        (this->*c.provincia).Init();
        (this->*c.pais).Init();
    }
    ClearOrganosProponentes();
}

void TCentrosAdministrativos::SetDatos(const db::Query &ds) {
    for (const Centro &c : kCentros) {
        for (std::size_t i = 0; i < kTextos.size(); ++i) {
            // For the second centre and i = 3 this is "OG_POBLACION", stored through textos[3]
            // into the member of that name.
            const std::string column = Columna(c, kTextos[i]);
            if (ds.hasField(column)) this->*c.textos[i] = ds.field(column).asString();
        }
        const std::string provincia = Columna(c, "PROVINCIA"), pais = Columna(c, "PAIS");
        if (ds.hasField(provincia)) (this->*c.provincia).SetCodigo(ds.field(provincia).asInteger());
        if (ds.hasField(pais)) (this->*c.pais).SetCodigo(ds.field(pais).asInteger());
    }
    // Set whichever columns were present, so a narrow data set also leaves the object marked as
    // loaded.
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// ---- Reads and writes ----------------------------------------------------------

bool TCentrosAdministrativos::Existe(db::Query &q) {
    bool found = false;
    try {
        framework::SetSql(q, {"SELECT OC_CODIGO, OG_CODIGO, UT_CODIGO FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereClave},
                          ClaveParams());
        q.open();
        found = q.recordCount() > 0;
        // The codes are taken back from the row so that later statements built by ClaveParams use
        // them exactly as stored.
        if (found) {
            q.first();
            TomarClave(q);
        }
        q.close();
    } catch (const std::exception &) {
        // The text is built from NombreObjeto, here "Existe - Centros administrativos"; the
        // exception's own message is not included.
        ShowCustomMessage(Format("Existe - %s\n\n", NombreObjeto), "Error", mb::IconError);
    }
    return found;
}

int TCentrosAdministrativos::Consultar(db::Query &q) {
    ClearOrganosProponentes();
    framework::SetSql(q, {"SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereClave}, ClaveParams());
    q.open();
    // Kept in a variable because q is reused below for other reads, after which its count is no
    // longer that of this row.
    const int count = q.recordCount();
    if (count > 0) {
        q.first();
        SetDatos(q);
        // Must happen while q still holds the main row, before the province and country reads put
        // their own statements into it.
        Fila.Leer(q);
        for (const Centro &c : kCentros) {
            (this->*c.provincia).Consultar(q);
            (this->*c.pais).Consultar(q);
        }
        // After the country reads: a country the PAIS table does not list
        // reads as the default one.
        Fila.Escritos(FilaParams(*this), {"OC_CODIGO", "OG_CODIGO", "UT_CODIGO"});
        // SetDatos already set these flags; they are set again once the provinces and countries
        // have been filled in.
        SetNuevo(false);
        SetModificado(false);
        // Comes last since it replaces the statement in q; it searches by the codes SetDatos has
        // just taken.
        ConsultarOrganosProponentes(q);
    }
    // When a row was found, the read of the bodies has already closed q; this call ends the search
    // that found none.
    q.close();
    return count;
}

int TCentrosAdministrativos::ConsultarOrganosProponentes(db::Query &q) {
    ClearOrganosProponentes();
    // A province is keyed by its code together with its country's.
    framework::SetSql(q,
                      {"SELECT O.*, P.PAIS, PR.PROVINCIA",
                       "FROM FACE_ORG_PROPONENTE O LEFT OUTER JOIN PAIS P ON O.OP_PAIS=P.PAIS_ LEFT OUTER JOIN PROVINCIA PR ON O.OP_PROVINCIA=PR.PROVINCIA_ AND O.OP_PAIS=PR.PAIS_",
                       kWhereClave},
                      ClaveParams());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The reference stays valid while the list grows, because the vector moves only the
        // pointers and not the bodies.
        TOrganoProponente &organo = *OrganosProponentes.emplace_back(std::make_unique<TOrganoProponente>());
        organo.SetDatos(q);
        // Parametros is called after SetDatos, so what is remembered has the same form as what
        // InsertarOrganosProponentes will build for this body.
        organo.Fila.Leer(q, organo.Parametros(), {});
    }
    int count = q.recordCount();
    q.close();
    return count;
}

int TCentrosAdministrativos::Insertar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int insertadas = framework::Ejecutar(s,
                            {"INSERT INTO FACE_CENTROS_ADMINISTRATIVOS ",
                             "(OC_CODIGO,OC_NOMBRE,OC_DIRECCION,OC_POBLACION,OC_CODPOSTAL,OC_PROVINCIA,OC_PAIS,",
                             "OG_CODIGO,OG_NOMBRE,OG_DIRECCION,OG_POBLACION,OG_CODPOSTAL,OG_PROVINCIA,OG_PAIS,",
                             "UT_CODIGO,UT_NOMBRE,UT_DIRECCION,UT_POBLACION,UT_CODPOSTAL,UT_PROVINCIA,UT_PAIS) ",
                             "VALUES (:OC_CODIGO,:OC_NOMBRE,:OC_DIRECCION,:OC_POBLACION,:OC_CODPOSTAL,:OC_PROVINCIA,:OC_PAIS,",
                             ":OG_CODIGO,:OG_NOMBRE,:OG_DIRECCION,:OG_POBLACION,:OG_CODPOSTAL,:OG_PROVINCIA,:OG_PAIS,",
                             ":UT_CODIGO,:UT_NOMBRE,:UT_DIRECCION,:UT_POBLACION,:UT_CODPOSTAL,:UT_PROVINCIA,:UT_PAIS)"},
                            FilaParams(*this));
        // Runs inside the same guarded operation, after the main row, so that a body that is
        // refused also undoes the centres. The result counts the main row alone.
        InsertarOrganosProponentes(s);
        return insertadas;
    });
    // Outside the guarded part: when a refusal is thrown these lines are skipped and the object
    // keeps its flags.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TCentrosAdministrativos::Actualizar(db::Statement &s) {
    // Prepared from the remembered row before anything is written. The three codes appear only in
    // the WHERE, so this method cannot rename a combination.
    const SqlParams fila = Fila.Escritura(FilaParams(*this));
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int actualizadas = framework::Ejecutar(s,
                            {"UPDATE FACE_CENTROS_ADMINISTRATIVOS SET ",
                             "OC_NOMBRE=:OC_NOMBRE,OC_DIRECCION=:OC_DIRECCION,OC_POBLACION=:OC_POBLACION,OC_CODPOSTAL=:OC_CODPOSTAL,OC_PROVINCIA=:OC_PROVINCIA,OC_PAIS=:OC_PAIS,",
                             "OG_NOMBRE=:OG_NOMBRE,OG_DIRECCION=:OG_DIRECCION,OG_POBLACION=:OG_POBLACION,OG_CODPOSTAL=:OG_CODPOSTAL,OG_PROVINCIA=:OG_PROVINCIA,OG_PAIS=:OG_PAIS,",
                             "UT_NOMBRE=:UT_NOMBRE,UT_DIRECCION=:UT_DIRECCION,UT_POBLACION=:UT_POBLACION,UT_CODPOSTAL=:UT_CODPOSTAL,UT_PROVINCIA=:UT_PROVINCIA,UT_PAIS=:UT_PAIS",
                         kWhereClave},
                            fila);
        // The list is replaced, not compared: with A and B stored and B and C in memory, both
        // stored rows go and then B and C are inserted. Reversing the two calls would delete the
        // new rows as well.
        EliminarOrganosProponentes(s);
        InsertarOrganosProponentes(s);
        return actualizadas;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// The object keeps its texts and its list afterwards; only the flags change, leaving it neither
// new nor loaded.
int TCentrosAdministrativos::Eliminar(db::Statement &s) {
    const int rows = EliminarFilaEntera(s, {"DELETE FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereClave}, ClaveParams());
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

int TCentrosAdministrativos::InsertarOrganosProponentes(db::Statement &s) {
    int rows = 0;
    // The statement and the centre codes are set once for all the bodies, and the loop changes
    // only the op_ parameters. An empty list sets and executes nothing.
    if (!OrganosProponentes.empty())
        framework::SetSql(s, {"INSERT INTO FACE_ORG_PROPONENTE (OC_CODIGO,OG_CODIGO,UT_CODIGO,OP_CODIGO,OP_NOMBRE,OP_DIRECCION,OP_POBLACION,OP_CODPOSTAL,OP_PROVINCIA,OP_PAIS)",
                              "VALUES (:OC_CODIGO,:OG_CODIGO,:UT_CODIGO,:OP_CODIGO,:OP_NOMBRE,:OP_DIRECCION,:OP_POBLACION,:OP_CODPOSTAL,:OP_PROVINCIA,:OP_PAIS)"},
                          ClaveParams());
    for (const auto &organo : OrganosProponentes) {
        SqlParams params = organo->Parametros();
        // Works on the parameters before they are bound, letting unchanged values go back as the
        // row held them; after the loop below it would have no effect.
        organo->Fila.Devolver(params);
        for (const auto &[name, value] : params) s.param(name).setValue(value);
        s.execute();
        // Adds up over the bodies: three inserts of one row each give 3.
        rows += static_cast<int>(s.rowsAffected());
    }
    s.close();
    return rows;
}

// Deletes by the centre codes alone, so bodies that are stored but not in the list go too.
int TCentrosAdministrativos::EliminarOrganosProponentes(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM FACE_ORG_PROPONENTE", kWhereClave}, ClaveParams());
}
