/*
 * Maps one connection row to fields and back. SetDatos fills the fields and then hands the row and
 * the resulting parameters to fila_, which Actualizar later writes through; Insertar writes the
 * whole row and makes fila_ forget what it had read. Parametros is the one list of values that the
 * read, the insert and the update share, so a new column has to be added there as well as in the
 * SQL texts.
 */
#include "framework/ConexionBD.h"


#include <exception>

TConexionBD::TConexionBD() {
    NombreObjeto = "Conexión BD";
    NombreTabla = "CONEXIONBD";
    CamposClave = "ID";
    ClaveNumerica = true;
}

TConexionBD::~TConexionBD() = default;

// Quotes go in a first pass, so two backslashes with a quote between them also count as a pair in
// the second. Each pair is consumed whole: a run of four backslashes leaves two, not one.
std::string TConexionBD::LimpiarPath(const std::string &path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '"') continue;
        out += c;
    }
    std::string result;
    result.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        result += out[i];
        if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\\') ++i;  // a pair becomes one
    }
    return result;
}

std::string TConexionBD::GetPath() const { return LimpiarPath(PATH); }

void TConexionBD::SetPath(const std::string &path) { PATH = LimpiarPath(path); }

void TConexionBD::Init() {
    ID = 0;
    DESCRIPCION.clear();
    IP = "127.0.0.1";
    PORT = 3050;
    SetPath("");
    PREFIJOCFG = 0;
}

void TConexionBD::SetDatos(const db::Query &ds) {
    ID = ds.field("ID").asInteger();
    DESCRIPCION = ds.field("DESCRIPCION").asString();
    IP = ds.field("IP").asString();
    PORT = ds.field("PORT").asInteger();
    SetPath(ds.field("PATH").asString());
    PREFIJOCFG = ds.field("PREFIJOCFG").asInteger();
    if (ds.hasField("LOGOEMPRESA") && !ds.field("LOGOEMPRESA").isNull()) {
        // A damaged logo never stops the read: the previous one stays.
        try {
            LOGOEMPRESA = LoadPictureFromBytes(ds.field("LOGOEMPRESA").asBlob());
        } catch (const std::exception &) {
        }
    }
    ORDEN = ds.field("ORDEN").asInteger();
    // Has to follow the assignments above, because Parametros() is built from the fields just
    // read.
    fila_.Leer(ds, Parametros(), {"ID"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

SqlParams TConexionBD::Parametros() const {
    return {{"ID", ID},
            {"DESCRIPCION", DESCRIPCION},
            {"IP", IP},
            {"PORT", PORT},
            {"PATH", GetPath()},
            {"PREFIJOCFG", PREFIJOCFG},
            {"LOGOEMPRESA", LOGOEMPRESA.Empty() ? db::Value() : db::Value(LOGOEMPRESA.Data)},
            {"ORDEN", ORDEN}};
}

int TConexionBD::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO CONEXIONBD ", " (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, LOGOEMPRESA, ORDEN)",
         " VALUES (:ID, :DESCRIPCION, :IP, :PORT, :PATH, :PREFIJOCFG, :LOGOEMPRESA, :ORDEN)"},
        Parametros());
    fila_.Olvidar();
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TConexionBD::Actualizar(db::Statement &s) {
    SqlParams params = Parametros();
    // Drops the last entry by position, so ORDEN must stay at the end of the list in Parametros();
    // a column added after it would be dropped in its place.
    params.pop_back();  // ORDEN is not written
    const int rows = fila_.Actualizar(s, NombreRegistro(),
                                      {"UPDATE CONEXIONBD SET DESCRIPCION=:DESCRIPCION, IP=:IP, PORT=:PORT, PATH=:PATH, "
                                       "PREFIJOCFG=:PREFIJOCFG, LOGOEMPRESA=:LOGOEMPRESA WHERE ID = :ID"},
                                      params);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}
