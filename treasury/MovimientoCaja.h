#pragma once
// Money put into or taken out of a cash register during a shift (table
// MOVIMIENTOCAJA): a dated amount with a concept, a description and a
// reference, split into cash, card and other payment methods (the split's
// rows in MOVIMIENTOCAJA_FP), optionally for a customer, with a count of the
// notes and coins and the portfolio movements recorded with it (rows of
// MOVIMIENTOCARTERA that point back to it).
//
// A movement belongs to the movement set of a shift: the shift and its
// register give CAJA_, TURNO_, ALMACEN_, SERIE_ and FECHA_APERTURA_, which
// the movement never holds itself. Numbers are unique within a series; the
// movement is read by series and number, updated by all six key columns.
// Every operation that needs the key throws std::logic_error, before
// touching the query or statement, when the movement is in no set or its
// set has no shift or register. Database errors reach the caller.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TCaja;
class TCliente;
class TConceptoMovimientoCaja;
class TConjuntoImportesFP;
class TConjuntoMovimientosCaja;
class TMovimientoCartera;
class TRecuentoSaldoFinal;
class TTurno;
class TVencimiento;

class TMovimientoCaja : public TObjetoGestion {
public:
    TMovimientoCaja();
    ~TMovimientoCaja() override;

    // Browsing the data set by MOVIMIENTO_.
    void GotoKey() override;
    void Init() override;  // the cash and card parts, the customer, the set and the flags stay
    // The first free number of the register's series (framework::NumeroLibre
    // of TLibroDocumentos::MovimientoCaja), at most INT_MAX - 1 so that the
    // series' counter can hold the next; NULL when none is free (the insert
    // then refuses with std::runtime_error).
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // The movement's columns and, on the same record, its concept's; the
    // customer is replaced only when CLIENTE_ is not NULL; the terminal
    // texts only where the record has them. The flags stay.
    void SetDatos(const db::Query &ds) override;
    // Whether the series holds the number (bound; the root's error box on failure).
    bool Existe(db::Query &q) override;
    // The movement's row by series and number (with or without a concept),
    // then its portfolio movements and split, reloaded whether it was found
    // or not. 1 found, and then neither new nor modified; else 0.
    int Consultar(db::Query &q) override;
    // The free number the scan finds (the series counter moves on past it),
    // the row with SINCRONIZADO "N", then the portfolio movements and the
    // split: all of them or, when one is refused, none (a db::Error that
    // names the movement). A due date it collects or pays that another
    // terminal settled first refuses it, before anything is written
    // (TMovimientoCartera::ExigirVencimientoAbierto).
    int Insertar(db::Statement &s) override;
    // Deletes the row of the series and number and, when it went, its split.
    // A failure shows the root's error box and gives 0; a row that cannot go
    // keeps its split.
    int Eliminar(db::Statement &s) override;
    // The row by its six key columns, and the split rewritten when it is not
    // the one read; the portfolio movements are not written. What the
    // movement still holds as read is written as the row held it
    // (framework::TFilaLeida); SINCRONIZADO is "N" unless nothing changed.
    // All or nothing, as the insert.
    int Actualizar(db::Statement &s) override;
    // The root's memory and the number an insert takes.
    void Recordar(framework::TRecuerdo &r) override;
    // "Movimiento Caja 12": the movement as a refusal names it.
    std::string NombreRegistro() const override;

    int ClearMovimientosCartera();  // how many there were
    // The portfolio movements stored with this movement (its number, the
    // given series), each of the side its TIPO_ names with its concept, and
    // attached to a due date of its number, which this movement owns.
    int CargarMovimientosCartera(db::Query &q, int serie);
    // Each portfolio movement numbered next within its due date and stored;
    // the sum of the rows affected.
    int InsertarMovimientosCartera(db::Statement &s);
    // The split from MOVIMIENTOCAJA_FP: each method with the description and
    // account stored on its row (the method's own account when the row has
    // none, remembered as such in the entry: TConjuntoImportesFP::AddImporteFila);
    // a row whose method was deleted since keeps its code and description.
    int CargarImportesFP(db::Query &q);
    // Rows numbered from 0, each with its entry's TImporteFP::CuentaDeFila (a
    // blank one NULL); returns how many.
    int InsertarImportesFP(db::Statement &s);
    void EliminarImportesFP(db::Statement &s);
    void SetTotalOtrasFP(double value);

    // The series of the register of the set's shift.
    int GetSerieCaja() const;

    // Fields, in this order.
    int MOVIMIENTO_ = -1;
    db::DateTime FECHAHORA;
    std::unique_ptr<TConceptoMovimientoCaja> Concepto;
    std::string DESCRIPCION;
    std::string REFERENCIA;
    double IMPORTE = 0.0;
    int TipoMovimiento = 0;  // the concept's type as loaded; not stored
    double CONTADO = 0.0;
    double TARJETA = 0.0;
    std::string CTACONTABLE;
    bool CONTABILIZADO = false;
    std::string TPVPC_CECABANK;
    std::string TPVPC_REDSYS;
    TConjuntoMovimientosCaja *Conjunto = nullptr;  // the set that holds it; not owned
    std::unique_ptr<TCliente> Cliente;             // none: no customer
    std::unique_ptr<TRecuentoSaldoFinal> Recuento;
    std::vector<std::unique_ptr<TMovimientoCartera>> MovimientosCartera;
    std::unique_ptr<TConjuntoImportesFP> ImportesFP;  // OTRASFP is its total

protected:
    void TakeKeyFromDataSet() override;

private:
    TTurno &TurnoRequerido() const;
    TCaja &CajaRequerida() const;
    SqlParams Parametros() const;
    // The split's rows as InsertarImportesFP writes them.
    std::vector<SqlParams> FilasImportesFP() const;
    void EscribirImportesFP(db::Statement &s, const std::vector<SqlParams> &filas);
    // Whether the split's rows, as a write would store them, are the rows
    // read as they were stored: then there is nothing to rewrite.
    bool ComoEstaGuardado(const std::vector<SqlParams> &split) const;
    // The split's rows stored as `guardadas`, which write `escritas`.
    void RecordarImportesFP(const std::vector<SqlParams> &guardadas, const std::vector<SqlParams> &escritas);
    framework::TFilaLeida fila_;
    // The split's rows as read (or last written): an update rewrites them
    // only when the split is no longer that, and each row written again
    // takes back what its stored row held where unchanged.
    framework::TFilasLeidas filasSplit_;
    // The due dates the loaded portfolio movements point to, each built here.
    std::vector<std::unique_ptr<TVencimiento>> vencimientosCartera_;
};
