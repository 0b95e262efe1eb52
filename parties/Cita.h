#pragma once
// An appointment (table CITA, integer key CITA_): a customer booked with a
// seller for a period, with a contact, a deposit, remarks, a state, the data
// of its calendar event and whether it was sent, and the articles to be done
// (table ARTCITA).
//
// Each line is a whole article read from the article master, then adjusted:
// its name holds the line's concept and its factor the minutes the line
// takes; the breakdown chosen for the line is the one selected in its
// breakdown set. A line article holds a subfamily, family, unit, VAT type
// and supplier of its own (an ArticuloSuelto), which go with it.
//
// Of the customer, seller and state the appointment sets and reads only the
// code (and the state's colour, when the read joins it); their other data
// come from their own reads. Reads take the caller's query, writes the
// caller's statement; nothing commits. Database errors reach the caller,
// except in SetDatos.
#include "catalogue/Articulo.h"
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCliente;
class TEstadoCita;
class TVendedor;

class TCita : public TObjetoGestion {
public:
    TCita();
    ~TCita() override;

    // Every field at its default, the customer, seller and state reset, the
    // lines freed; new, not modified, not loaded.
    void Init() override;
    // The first free appointment number from 1 up to 99999999; NULL when
    // every one is taken (see parties::PrimerNumeroLibre).
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // The CITA columns, in the table's order up to the state (its colour
    // from COLORESTADO when the data set has it and the state is not 0),
    // then the event, sent flag, texts and deposit. Guarded: a column the
    // data set lacks, or a value that does not convert, ends the load
    // silently with the fields read so far and the flags unchanged; a whole
    // load marks the object loaded, not new, not modified.
    void SetDatos(const db::Query &ds) override;
    // The CITA row of cita_, then its lines (replaced also when no
    // appointment was found). Returns the record count of the CITA read.
    int Consultar(db::Query &q) override;
    // The CITA row, then the lines, all or nothing: a refusal reaches the
    // caller in Spanish, naming the appointment. Flags all clear. Returns the
    // rows of the CITA insert.
    int Insertar(db::Statement &s) override;
    // The CITA row, then the stored lines replaced by the object's, all or
    // nothing as Insertar; loaded, not new, not modified. Returns the rows of
    // the CITA update.
    int Actualizar(db::Statement &s) override;
    // The lines, then the CITA row (the lines go even without a CITA row);
    // flags all clear. Returns the rows of the CITA delete.
    int Eliminar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(static_cast<int>(cita_)); }

    // Stores 'S' (sent) or 'N' in the row's ENVIADA; the object's enviada
    // stays as it is. The statement is closed also after an error.
    virtual int ActualizarEnviada(db::Statement &s, bool enviadaCita);

    // Replaces the lines by the ARTCITA rows of cita_, by ORDEN, each
    // article read on a second query on the caller's transaction. A
    // DESGLOSE_ selects the breakdown with that code (none when no
    // breakdown has it). A failure part-way keeps the lines read so far.
    // Returns the rows read.
    int ConsultarArticulos(db::Query &q);
    // One ARTCITA row per line, ORDEN from 0 in list order, the minutes the
    // factor truncated, DESGLOSE_ the selected breakdown's code or NULL.
    // Returns the rows written; 0 and the statement untouched without lines.
    int InsertarArticulos(db::Statement &s);
    int EliminarArticulos(db::Statement &s);  // the ARTCITA rows of cita_
    void ClearArticulos();                    // frees each line with its parts

    // Fields, in this order; each named after the CITA column it holds.
    std::int32_t cita_ = 0;
    std::string contacto;
    std::string telefono;
    db::DateTime fecha_ini;
    db::DateTime fecha_fin;
    std::string eventid;          // the calendar event
    std::string eventcalendarid;  // the calendar holding the event
    std::int32_t eventsequence = 0;
    bool enviada = false;  // stored as 'S' or 'N'
    std::string email;
    std::string id;
    std::string observaciones;
    std::string motivo_cancelacion;
    double fianza = 0.0;  // deposit
    const std::unique_ptr<TCliente> Cliente;    // its CLIENTE_ is cliente_
    const std::unique_ptr<TVendedor> Vendedor;  // its VENDEDOR_ is vendedor_
    std::vector<ArticuloSuelto> Articulos;      // the lines, in order
    const std::unique_ptr<TEstadoCita> Estado;  // its ESTADO_ is estado_; 0: none

protected:
    void TakeKeyFromDataSet() override;  // cita_ from the column "cita_"

private:
    SqlParams Parametros() const;  // the seventeen of the insert and the update
    // A line's ARTCITA columns but cita_ and orden.
    static SqlParams ParametrosLinea(const TArticulo &articulo);
    // The key a line's row is kept under: its place and article.
    static db::Value ClaveLinea(int orden, const TArticulo &articulo);
    static const char *const kLinea;  // that key's parameter, never bound
    framework::TFilaLeida Fila;  // of the CITA row read, for its update
    // Each line's row as read, in the order read.
    framework::TFilasLeidas FilasArticulos;
};
