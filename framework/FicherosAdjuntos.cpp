/*
 * Loads, holds and stores the files attached to an owner. The owner-keyed collection builds the
 * SQL from its table and key column and takes the key value from the owner at each call; the base
 * collection runs it, one file per row in either direction. Each file remembers the row it came
 * from, and that memory is used again when its values are bound for an insert.
 */
#include "framework/FicherosAdjuntos.h"

#include <stdexcept>

void TFicheroAdjunto::SetDatos(const db::Query &ds) {
    if (ds.hasField("DESCRIPCION")) DESCRIPCION = ds.field("DESCRIPCION").asString();
    if (ds.hasField("PATH")) PATH = ds.field("PATH").asString();
    if (ds.hasField("DOCUMENTO")) {
        db::Field f = ds.field("DOCUMENTO");
        // A NULL leaves no contents at all, which is kept apart from a stored blob of zero bytes;
        // Valores turns the missing contents back into NULL.
        if (f.isNull())
            DOCUMENTO.reset();
        else
            DOCUMENTO = f.asBlob();
    }
    if (ds.hasField("FECHA")) FECHA = ds.field("FECHA").asDateTime();
    Fila.Leer(ds, Valores(), {});
}

SqlParams TFicheroAdjunto::Valores() const {
    return {{"DESCRIPCION", DESCRIPCION},
            {"PATH", PATH},
            {"DOCUMENTO", DOCUMENTO ? db::Value(*DOCUMENTO) : db::Value()},
            {"FECHA", FECHA}};
}

// ---- TConjuntoFicherosAdjuntos ---------------------------------------------

TConjuntoFicherosAdjuntos::~TConjuntoFicherosAdjuntos() = default;

TFicheroAdjunto *TConjuntoFicherosAdjuntos::GetItem(int index) {
    // Tested before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= GetCount()) throw std::out_of_range("TConjuntoFicherosAdjuntos::GetItem");
    return Ficheros[static_cast<std::size_t>(index)].get();
}

int TConjuntoFicherosAdjuntos::Clear() {
    int n = GetCount();
    Ficheros.clear();
    return n;
}

TFicheroAdjunto &TConjuntoFicherosAdjuntos::Add(std::unique_ptr<TFicheroAdjunto> fichero) {
    Ficheros.push_back(std::move(fichero));
    return *Ficheros.back();
}

void TConjuntoFicherosAdjuntos::InsertarFicheros(db::Statement &s, const std::vector<std::string> &sql,
                                                 const SqlParams &clave) {
    for (const auto &f : Ficheros) {
        SqlParams params = f->Valores();
        // Works on the file's own four values, before the owner's key is put in front of them; the
        // key therefore comes from clave and not from the row once read.
        f->Fila.Devolver(params);
        params.insert(params.begin(), clave.begin(), clave.end());
        framework::SetSql(s, sql, params);
        s.execute();
    }
    s.close();
}

int TConjuntoFicherosAdjuntos::CargarFicheros(db::Query &q, const std::vector<std::string> &sql,
                                              const SqlParams &clave) {
    Clear();
    framework::SetSql(q, sql, clave);
    q.open();
    int count = 0;
    for (q.first(); !q.eof(); q.next()) {
        // The file joins the list before it is filled, so if reading a row throws, the list keeps
        // the files loaded so far plus this one.
        Add(std::make_unique<TFicheroAdjunto>()).SetDatos(q);
        ++count;
    }
    q.close();
    return count;
}

// ---- TConjuntoFicherosObjeto -----------------------------------------------

TConjuntoFicherosObjeto::TConjuntoFicherosObjeto(TObjetoGestion *owner, std::string tabla, std::string campoClave)
    : TConjuntoFicherosAdjuntos(std::move(tabla)), Owner(owner), CampoClave(std::move(campoClave)) {}

void TConjuntoFicherosObjeto::Guardar(db::Statement &s) {
    InsertarFicheros(s,
                     {"INSERT INTO " + Tabla + " (" + CampoClave + ",DESCRIPCION,PATH,DOCUMENTO,FECHA)",
                      "VALUES (:KEYVALUE,:DESCRIPCION,:PATH,:DOCUMENTO,:FECHA)"},
                     {{"KEYVALUE", Owner->GetKeyValue()}});
}

void TConjuntoFicherosObjeto::Eliminar(db::Statement &s) {
    // Table and column names cannot be bound as parameters, so they are joined into the text; only
    // the key value is bound.
    framework::SetSql(s, {"DELETE FROM " + Tabla + " WHERE " + CampoClave + "=:KEYVALUE"},
                      {{"KEYVALUE", Owner->GetKeyValue()}});
    s.execute();
    s.close();
}

// The select must name all four columns, since SetDatos silently passes over one that is absent.
int TConjuntoFicherosObjeto::Cargar(db::Query &q) {
    return CargarFicheros(q,
                          {"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM " + Tabla + " F",
                           "WHERE F." + CampoClave + "=:KEYVALUE"},
                          {{"KEYVALUE", Owner->GetKeyValue()}});
}
