#pragma once
// A dated free text kept about a customer (table OBSERVACIONES): what was
// agreed, what is pending. Only the date of FECHA is stored; the text stays
// UTF-8 like every other text. A note has no number or key of its own: the
// customer rewrites its notes as a whole.
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/FilaLeida.h"

#include <string>

class TCliente;

class TObservacionSeguimiento {
public:
    TObservacionSeguimiento() = default;
    TObservacionSeguimiento(const TObservacionSeguimiento &) = delete;
    TObservacionSeguimiento &operator=(const TObservacionSeguimiento &) = delete;
    ~TObservacionSeguimiento() = default;

    // FECHA and OBSERVACIONES when the data set has them (NULL: 0 and "").
    void SetDatos(const db::Query &ds) {
        if (ds.hasField("FECHA")) FECHA = ds.field("FECHA").asDateTime();
        if (ds.hasField("OBSERVACIONES")) OBSERVACIONES = ds.field("OBSERVACIONES").asString();
    }

    // The note's columns as its customer's insert binds them.
    SqlParams Parametros() const { return {{"fecha", FECHA.date()}, {"observaciones", OBSERVACIONES}}; }
    // SetDatos from a row of its customer's notes, remembering the row so
    // that the note written back keeps what was not changed.
    void LeerFila(const db::Query &ds) {
        SetDatos(ds);
        Fila.Leer(ds, Parametros(), {});
    }

    db::DateTime FECHA;            // when the note was taken
    std::string OBSERVACIONES;     // the note itself
    TCliente *Cliente = nullptr;   // the customer it belongs to; not owned
    framework::TFilaLeida Fila;  // of the row it was read from
};
