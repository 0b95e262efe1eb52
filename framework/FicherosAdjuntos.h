#pragma once
// Attached files: a path, a description, a date and optionally the file's
// contents, kept in the owner's file table (FICHERO_ + the owner's table).
#include "db/DateTime.h"
#include "db/Query.h"
#include "db/Value.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TFicheroAdjunto {
public:
    // Takes each of DESCRIPCION, PATH, DOCUMENTO and FECHA only when the row has it.
    void SetDatos(const db::Query &ds);
    // The values of its row: a file read and stored again unchanged gives
    // back what its row held (a NULL description or date).
    SqlParams Valores() const;

    std::string PATH;
    std::optional<db::Bytes> DOCUMENTO;  // none: the file's contents are not stored
    std::string DESCRIPCION;
    db::DateTime FECHA;
    framework::TFilaLeida Fila;  // the row it was read from
};

class TConjuntoFicherosAdjuntos {
public:
    TConjuntoFicherosAdjuntos() = default;
    explicit TConjuntoFicherosAdjuntos(std::string tabla) : Tabla(std::move(tabla)) {}
    TConjuntoFicherosAdjuntos(const TConjuntoFicherosAdjuntos &) = delete;
    TConjuntoFicherosAdjuntos &operator=(const TConjuntoFicherosAdjuntos &) = delete;
    virtual ~TConjuntoFicherosAdjuntos();

    // Inserts a row per file (rows already stored stay).
    virtual void Guardar(db::Statement &s) = 0;
    // Deletes every stored row of the owner; the list is not touched.
    virtual void Eliminar(db::Statement &s) = 0;
    // Replaces the list by the owner's stored files; returns how many.
    virtual int Cargar(db::Query &q) = 0;
    virtual TFicheroAdjunto *GetItem(int index);  // throws std::out_of_range

    int Clear();
    int GetCount() const { return static_cast<int>(Ficheros.size()); }
    TFicheroAdjunto &Add(std::unique_ptr<TFicheroAdjunto> fichero);

    std::vector<std::unique_ptr<TFicheroAdjunto>> Ficheros;
    std::string Tabla;  // FICHERO_ARTICULO, FICHERO_VENDEDOR…

protected:
    // Runs the insert once per file with the owner's key parameters and the
    // file's :DESCRIPCION, :PATH, :DOCUMENTO and :FECHA; closes the statement.
    void InsertarFicheros(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &clave);
    // Clear, then one file per row of the select; returns how many.
    int CargarFicheros(db::Query &q, const std::vector<std::string> &sql, const SqlParams &clave);
};

// The files of a master object, keyed by the owner's key column.
class TConjuntoFicherosObjeto : public TConjuntoFicherosAdjuntos {
public:
    // owner: not owned; tabla: "FICHERO_ARTICULO"; campoClave: "ARTICULO_".
    TConjuntoFicherosObjeto(TObjetoGestion *owner, std::string tabla, std::string campoClave);

    void Guardar(db::Statement &s) override;
    void Eliminar(db::Statement &s) override;
    int Cargar(db::Query &q) override;

    TObjetoGestion *Owner;
    std::string CampoClave;
};
