#pragma once
// Root of the table-backed business objects: one subclass per table.
//
// A business object owns no connection. Reads get the caller's query, writes
// the caller's statement; the object replaces their SQL, binds its parameters,
// runs them and leaves them closed. Nothing commits: the caller owns the
// transaction. A subclass is mostly its table mapping and its key
// (framework/Ruta.cpp; docs/new-record.md says it step by step):
//
//     TRuta::TRuta() { NombreObjeto = "Ruta"; TipoObjeto = "RUTA"; NombreTabla = "RUTA";
//                      CamposClave = "RUTA_"; LongitudCodigo = 5; }
//     db::Value GetKeyValue() const override { return db::Value(RUTA_); }
//     void SetDatos(const db::Query &ds) { RUTA_ = ds.field("ruta_").asString(); …; fila_.Leer(…); … }
//     int TRuta::Insertar(db::Statement &s) {
//         const int rows = GuardarFilaEntera(
//             s, {"INSERT INTO RUTA ", " (ruta_,DESCRIPCION_ruta)", " VALUES (:RUTA_,:DESCRIPCION)"},
//             Parametros());
//         fila_.Olvidar(); SetNuevo(false); SetModificado(false); SetCargado(false);
//         return rows;
//     }
//     int TRuta::Eliminar(db::Statement &s) {
//         const int rows = EliminarFilaEntera(s);
//         SetNuevo(false); SetModificado(false); SetCargado(false);
//         return rows;
//     }
#include "db/Query.h"
#include "db/Value.h"
#include "framework/Recuerdo.h"
#include "framework/SqlEscritura.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TConjuntoFicherosObjeto;  // the attached files of an object

// Deletes the attachment set through the type it was created with (the set's
// classes live elsewhere and need not be complete here).
struct FicherosDeleter {
    void (*destroy)(TConjuntoFicherosObjeto *) = nullptr;
    void operator()(TConjuntoFicherosObjeto *p) const {
        if (destroy) destroy(p);
    }
};
using FicherosPtr = std::unique_ptr<TConjuntoFicherosObjeto, FicherosDeleter>;

class TObjetoGestion {
public:
    TObjetoGestion();
    TObjetoGestion(const TObjetoGestion &) = delete;
    TObjetoGestion &operator=(const TObjetoGestion &) = delete;

    // The virtual operations, in this order.
    virtual ~TObjetoGestion();
    virtual void GotoKey();
    virtual bool FindFirst();
    virtual bool Next();
    virtual bool Prior();
    virtual bool First();
    virtual bool Last();
    virtual void Init() = 0;
    virtual db::Value GetPrimerCodigoLibre(db::Query &q);
    virtual void SetDatos(const db::Query &ds) = 0;
    virtual bool Existe(db::Query &q);
    virtual int Insertar(db::Statement &s);
    virtual int Consultar(db::Query &q);
    virtual int Eliminar(db::Statement &s);
    virtual int Actualizar(db::Statement &s);
    virtual db::Value GetKeyValue() const;
    virtual void SetKeyValue(const db::Value &value);
    virtual std::string GetDescripcion() const;
    virtual std::string GetDescripcionAux() const;

    // The record as a message names it: "Cliente 00003 «Bar Pepe»". A class
    // whose key or description does not name it well names itself.
    virtual std::string NombreRegistro() const;

    // What a save of the record may change in its memory, taken now for
    // framework::GuardarEntero to put back after a refusal (Recordar).
    framework::TRecuerdo Memoria();
    // Adds to `r` what a save changes of this record in memory: the root
    // remembers its flags and its key (a code the save took goes back); a
    // class whose save changes more (its row memories, what it holds) adds
    // its own after the root's.
    virtual void Recordar(framework::TRecuerdo &r);

    void SetNuevo(bool value) { Nuevo = value; }
    void SetModificado(bool value) { Modificado = value; }
    void SetCargado(bool value) { Cargado = value; }

    // Attaches the set of attached files, which the object then owns. Called
    // where the set's class is complete (the subclass's constructor).
    template <class T>
    void SetFicheros(std::unique_ptr<T> set) {
        Ficheros = FicherosPtr(set.release(), FicherosDeleter{[](TConjuntoFicherosObjeto *p) {
                                   delete static_cast<T *>(p);
                               }});
    }

    // Fields, in this order. Flags and metadata are read directly; only the
    // Set… members above change the flags.
    db::Query *DataSet = nullptr;  // browse data set, not owned; attached by the object's user
    bool Nuevo = true;             // not (yet) a stored row
    bool Modificado = false;       // changed by the user since loaded
    bool Cargado = false;          // holds the values of a stored row
    int ReglaCodigo = 0;           // 1: use the root's GetPrimerCodigoLibre where a subclass has its own rule
    int ReglaCodigo2 = 0;          // kept beside ReglaCodigo; copied and reset with it
    FicherosPtr Ficheros;          // attached files, or none
    std::string NombreTabla;       // RUTA
    std::string CamposClave;       // RUTA_; composite keys: "A_;B_"
    bool ClaveNumerica = false;    // integer key: numeric rule of GetPrimerCodigoLibre
    std::uint16_t LongitudCodigo = 0;
    std::string NombreObjeto;      // display name: "Ruta"
    std::string TipoObjeto;        // kind code: "RUTA"
    std::string CID;               // external identifier of the row

protected:
    // The read convention: framework::SetSql, open, SetDatos on the first row when there
    // is one, close. Returns the record count (0: nothing found). Errors reach the caller.
    int RunRead(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params = {});
    // A write of the record's own row (an INSERT or UPDATE, one statement),
    // whole: framework::GuardarEntero around framework::Ejecutar, a refusal
    // naming the record (NombreRegistro) and putting back its memory
    // (Memoria(), taken now; or `memoria`, taken by the caller before it
    // changed anything). Returns the rows affected; the flags are the caller's.
    int GuardarFilaEntera(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params);
    int GuardarFilaEntera(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params,
                          const framework::TRecuerdo &memoria);
    // The same for a delete of the record's own row: its refusal said as a
    // delete's ("No se ha eliminado …").
    int EliminarFilaEntera(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params);
    // The same with no SQL of the class's: EliminarFila's delete, from the
    // table, its key column and GetKeyValue. For a key of one column.
    int EliminarFilaEntera(db::Statement &s);
    // The key as the generic statements bind it: a missing key is the empty text.
    db::Value KeyParam() const;
    // The generic delete of Eliminar: the rows affected, or no value when it
    // was refused (the error box, in Spanish naming the record, has then been
    // shown). For a class that must not go on after a failed delete.
    std::optional<int> EliminarFilas(db::Statement &s);
    // Its one DELETE of the record's row ("DELETE FROM <NombreTabla> WHERE
    // <CamposClave>=:CODIGO", the key as KeyParam binds it), for a delete
    // that writes more rows inside its own framework::EliminarEntero: errors
    // reach the caller and the flags are left to it.
    int EliminarFila(db::Statement &s);
    // Next, Prior, First and Last end here: the key of the browse data set's
    // current record becomes the object's key. The generic form reads the
    // key column as text into SetKeyValue; a class whose key is not one
    // column reads its own.
    virtual void TakeKeyFromDataSet();
};
