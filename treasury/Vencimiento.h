#pragma once
// A due date: one instalment of the receivables and payables portfolio, an
// amount due on a date for a customer or a supplier. One row of VENCIMIENTO
// and one of a side table that says whose it is, with a list of debit and
// credit movements (MOVIMIENTOCARTERA) whose balance tells what is still
// open; movement 1, written with the due date, books the whole amount.
//
// The kind letter (GetTipo, written to TIPO) tells the classes apart: 'C'
// sales invoice, 'P' purchase invoice, 'T' point of sale, 'A' customer
// advance, 'B' supplier advance. 'C', 'T' and 'A' are the customer side,
// 'P' and 'B' the supplier side.
//
// The side rows and the movements go with their VENCIMIENTO row (cascading
// keys); the REFERENCIASVTO rows do not (a delivery note rewrites its
// advances under the same ids), so Eliminar deletes them itself. Database
// errors reach the caller, which owns the transaction.
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "parties/Vendedor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMovimientoCartera;

class TVencimiento : public TObjetoGestion {
public:
    TVencimiento();
    ~TVencimiento() override;

    // The first free id over every kind of due date, from 1; NULL when every
    // id the column holds is taken (the insert then refuses with
    // std::runtime_error).
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // VENCIMIENTO_, FECHA, NUMERO, CONCEPTO, IMPORTE, TIPOPAGO, ESTADO,
    // REMESADO, CONTABILIZADO, REFERENCIA and DEVUELTO must be in the data set
    // (a missing one is the data set's error); the seller comes from
    // MOV_VENDEDOR_ when the data set has that column (NULL: unchanged), else
    // from a non-NULL VENDEDOR_; CID when present. Marked loaded.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    // The VENCIMIENTO row and movement 1. An id of 0 or one already taken is
    // replaced by the first free id, and by the next free one when another
    // terminal is storing a due date under it at that moment; a free one the
    // caller gave is kept. Returns the rows of
    // the VENCIMIENTO insert. All or nothing in the caller's transaction: a
    // refused row leaves none of the others and throws a db::Error naming the
    // due date in Spanish ("No se ha guardado Vencimiento 0000050: …"), the
    // engine's codes kept; the due date is then as before the insert (new,
    // its id and movements as they were).
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override = 0;
    // Refused when remitted, then when booked (a warning box, 0, nothing
    // deleted); else the due date's REFERENCIASVTO rows and its VENCIMIENTO
    // row (the side row and the movements follow it), all or nothing, a
    // refusal thrown as Insertar's.
    int Eliminar(db::Statement &s) override;
    // Every VENCIMIENTO column but REMESADO: the remitted state is never
    // changed here. The side row and the movements stay as they are. A value
    // still as the read made it is written as the row held it (a lower-case
    // flag, a NULL, a column the kind's read does not take); a refusal is
    // thrown as Insertar's.
    int Actualizar(db::Statement &s) override;
    // The root's memory and the id an insert takes.
    void Recordar(framework::TRecuerdo &r) override;
    // How a refusal names the due date: its kind's name and its id ("Vencimiento cobro 0000050").
    std::string NombreRegistro() const override;

    // The operations a due date adds, in this order.
    virtual int GetSiguienteNumero(db::Query &q) = 0;  // next instalment number within the document
    // Movement 1 of this due date (its date, concept, number 1, the whole
    // amount on the side's opening column); the caller owns it.
    virtual std::unique_ptr<TMovimientoCartera> CrearMovimiento() = 0;
    virtual double GetSaldo(db::Query &q) = 0;  // what is still open; positive on both sides
    virtual int EliminarMovimientos(db::Statement &s) = 0;  // every stored movement but the first

    virtual char GetTipo() const = 0;  // the kind letter
    // The collected or paid flag of the kinds that have one ('S' settled);
    // NUL for the kinds without.
    virtual char GetSaldado() const { return '\0'; }

    bool EsCliente() const;  // 'C', 'T' or 'A'

    // Deletes every movement of the list; how many there were.
    int ClearMovimientos();
    // The list again from the stored rows, with each movement's concept side
    // and description; how many were read.
    int LoadMovimientos(db::Query &q);
    // Applies part of another due date's movement (the source) to the due
    // date that owns the first movement of the list: a movement of this side
    // with subtype 'F' referring to the source, the amount on its concept's
    // side, appended to that due date's list and stored. When that due date
    // then balances out it is marked settled. Nothing without movements.
    void AddMovimientoRef(db::Query &q, const TMovimientoCartera &origen, double importe);
    // True when the stored movements balance out to the cent; false without
    // movements.
    bool EstaSaldado(db::Query &q);
    // What this due date has applied to a document (es 'S' goods out, 'E'
    // goods in): by type and number when numDoc > 0, else by invoice when
    // factura > 0, else by series alone. 0 when nothing.
    double GetSumaUsado(db::Query &q, int tipoDoc, int serieDoc, int numDoc, int factura, char es);

    // The parameters of the VENCIMIENTO insert and update.
    SqlParams Parametros() const;

    void SetCodigo(int value) { VENCIMIENTO_ = value; }
    void SetFecha(db::DateTime value) { FECHA = value; }
    void SetNumero(std::uint16_t value) { NUMERO = value; }
    void SetReferencia(const std::string &value) { REFERENCIA = value; }
    void SetConcepto(const std::string &value) { CONCEPTO = value; }
    void SetImporte(double value) { IMPORTE = value; }
    void SetTipoPago(const std::string &value) { TIPOPAGO = value; }
    void SetEstado(char value) { ESTADO = value; }
    void SetRemesado(bool value) { REMESADO = value; }
    void SetContabilizado(bool value) { CONTABILIZADO = value; }
    void SetDevuelto(bool value) { DEVUELTO = value; }

    // Fields, in this order.
    int VENCIMIENTO_ = 0;
    db::DateTime FECHA;
    std::uint16_t NUMERO = 0;  // the instalment within its document
    std::string REFERENCIA;
    std::string CONCEPTO;
    double IMPORTE = 0.0;
    std::string TIPOPAGO;
    char ESTADO = 'N';
    bool REMESADO = false;
    bool CONTABILIZADO = false;
    bool DEVUELTO = false;
    TVendedor Vendedor;  // VENDEDOR_ is its seller code
    std::vector<std::unique_ptr<TMovimientoCartera>> Movimientos;
    bool PropietarioFactura = false;  // the invoice object was built here and goes with the due date
    bool PropietarioTicket = false;   // the same for a point-of-sale due date's ticket
    bool DesdeAlbaran = false;        // advances: made from a delivery note
    bool DesdePedido = false;         // advances: made from an order
    // The VENCIMIENTO row it was read from (SetDatos keeps it, each kind's
    // read says what it binds once it has read all it reads).
    framework::TFilaLeida Fila;

protected:
    // Both sides' refusal box: the warning icon with the OK button.
    static void Rechazar(const std::string &caption, const std::string &texto);
    // The advances' document reference (TIPO_REF, SERIE_REF, NUMDOC_REF,
    // IMPORTE_REF, FACTURA_REF), which SetDatos reads for kinds 'A' and 'B'.
    virtual void SetDatosReferencia(const db::Query &) {}
    // Marks a due date that AddMovimientoRef found balanced as settled, in
    // memory and stored; nothing for the kinds without a settled flag.
    virtual void MarcarSaldado(db::Statement &) {}
    // A new movement of this due date's side (no number, no amount), owned by `owner`.
    std::unique_ptr<TMovimientoCartera> NuevoMovimiento(TVencimiento &owner) const;
    // Movement 1 of this due date: its date and concept, the whole amount in
    // DEBE on the customer side and in HABER on the supplier side.
    std::unique_ptr<TMovimientoCartera> MovimientoInicial();
    // The first free instalment number that `sql` (the taken numbers of a
    // document, ascending) leaves, for the document's series and number;
    // std::runtime_error when none is (see cartera::PrimerLibre).
    static int SiguientePlazo(db::Query &q, const std::string &sql, int serie, int numero);
    // Writes the settled flag with `sql` (parameters :<columna> and
    // :VENCIMIENTO_); marked loaded.
    int EscribirSaldado(db::Statement &s, const std::string &sql, const std::string &columna, char valor);
    // The end of a kind's read: what Actualizar binds now is what the read
    // made of the row kept (`columnas`: a parameter's column of another name).
    void Leido(const framework::ColumnasDeParametros &columnas = {}) {
        Fila.Escritos(Parametros(), {"VENCIMIENTO_"}, columnas);
    }
    // The kinds' insert: the VENCIMIENTO row and movement 1 (Insertar above),
    // then the side row with the parameters `params` gives once the id is
    // settled, all or nothing as Insertar; the rows of the side insert.
    int InsertarConLado(db::Statement &s, const std::vector<std::string> &sql,
                        const std::function<SqlParams()> &params);

    // What the invoice families share. The read through the view: SetDatos,
    // then `cargar` on the row; new and modified cleared; the record count.
    int ConsultarVista(db::Query &q, const std::string &columnas, const std::string &desde,
                       const std::function<void(const db::Query &)> &cargar);
    // The balance: both sums rounded to cents first; `primeraLinea` selects
    // them as SUMA_DEBE and SUMA_HABER.
    double SumasRedondeadas(db::Query &q, const std::string &primeraLinea, bool debeMenosHaber);
    // The settled and invoice refusals of the invoice families (captioned
    // `caption`), then the due date's own.
    int EliminarDeFactura(db::Statement &s, const std::string &caption, const std::string &textoSaldado,
                          bool conFactura, int serieFactura, int numeroFactura);

private:
    // An id of 0 or one already taken becomes the first free id: true then
    // (the id is first-free, and moves on past a clash); false for a free id
    // the caller gave, which is kept.
    bool ElegirCodigo(db::Query &libre);
    // The first free id from `desde` on; none when every id above it is taken.
    static std::optional<int> CodigoLibreDesde(db::Query &q, int desde);
    // The id settled, the VENCIMIENTO row, movement 1 and then `lado` (the
    // side row, when given), all or nothing; the rows of the last.
    int InsertarTodo(db::Statement &s, const std::function<int()> &lado);
};
