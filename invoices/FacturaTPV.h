#pragma once
// The invoice issued at a point of sale (document type 12): a sales document
// of a shift, with sale lines like a ticket's. Its header is a FACTURA row
// keyed by the series of the shift's cash register and the number (CAJA_
// stored beside them), its lines LINEAFACTURA rows (property values in
// VAL_PROP_LINEAFACTURA), its payments FACTURA_FP rows and its receivable, for
// an amount left on the customer's account, a VENCIMIENTOTPV row.
//
// The invoice keeps no series of its own: its series is its register's
// (Turno.Caja->Serie), and SetSerie keeps the document's Serie equal to it.
// Reads take the caller's query and let their errors reach the caller.
#include "documents/DocumentoVenta.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLineaVenta;
class TVencimientoTPV;

class TFacturaTPV : public TDocumentoVenta {
public:
    // Type 12, an empty line list, empty payments and delivery person.
    TFacturaTPV();
    // Frees the lines and the list, the source-document list, the
    // receivable, the payments and the delivery person, in this order.
    ~TFacturaTPV() override;

    // The operations of TDocumento, in slot order.
    // Refused (a box "Eliminar factura", 0, nothing deleted) while a
    // receivable of the invoice has a movement after its first or was
    // remitted; otherwise the lines, the receivables (taken off the
    // customers' balances), the payments and the FACTURA row, whose count
    // is the result.
    int Eliminar(db::Statement &s) override;
    // Rewrites the stored FACTURA row (CAJA_ included; ID_TERMINAL,
    // ID_TERMINAL_COBRO, HORAIMPCUENTA, ID and TICKETBAI_ID stay as stored),
    // then the lines and the payments. The receivable follows CUENTA, only
    // what changed rewritten (GuardarVencimientoVenta): one with collections
    // or remitted stays with them, its amount and first movement become
    // CUENTA and the customer's DEBE moves by the difference; the receivables
    // kept follow the row to its register. The flags stay and no callback is
    // called. Returns the FACTURA rows updated; with none, nothing else is
    // written.
    int Actualizar(db::Statement &s) override;
    // The FACTURA row, then the lines, the receivable held (with the
    // customer's balance) and the payments; then the invoice is neither new
    // nor modified and OnCambio is called. Returns the FACTURA rows inserted.
    int Insertar(db::Statement &s) override;
    // By number and series: SetDatos on the row found, then the payments,
    // which are emptied also when there is no row. Returns the rows found.
    int Consultar(db::Query &q) override;
    void Init() override;  // frees every line and empties the list
    // The lines' BASE, CUANTIAIVA and RECARGO (not recomputed) summed into
    // the header with the customer's discount, or, when source documents
    // are listed, their IMPORTEDTO, BASE, CUANTIAIVA and CUANTIARECARGO
    // instead; a discount amount without a percentage gets the percentage
    // worked back from the lines' IMPORTETOTAL; then the total and taxes to
    // cents (half away from zero), BASE what is left, APAGAR the total less
    // BONIFICACION. The query is not used.
    void CalcularTotales(db::Query &q) override;
    // Takes the sold quantities out of the register's warehouse (the article
    // or its breakdown, boxes counted as such, extras, kit components, each
    // dish of a menu once per menu line whatever its size), then the
    // customer's rebates (ActualizarRapeles), then OnCambio. Once: while
    // the stock this object took is out, a second call does nothing (no
    // stored column tells, so an invoice read back may take it or give it
    // back once); GetStockActualizado tells whether it is out. All or
    // nothing: a refused move undoes every row and leaves the stock as not
    // moved.
    void ActualizarStock(db::Statement &s) override;
    // Exactly the same amounts put back, then DeshacerRapeles and OnCambio;
    // likewise once until the stock is taken again.
    void DeshacerStock(db::Statement &s) override;
    // VALIDADO 'S'/'N' of the row of this number, register and series.
    int ActualizarValidado(db::Statement &s) override;
    void Reservado13() override {}
    // TICKETBAI_ID of the row of this number, register and series.
    int ActualizarTicketBAI(db::Statement &s) override;
    std::string GetDescripcion() const override { return {}; }  // no caption
    std::string NombreDocumento() const override;  // "la factura TPV 3/25"

    // The operations of TDocumentoVenta, in slot order.
    // Loads the header from the current row of a FACTURA data set (or one
    // with its column names): the customer read in full, then the name, tax
    // number, discount and surnames stored with the invoice over the
    // customer's; the row itself (FilaCabecera); the
    // columns older tables lack only when the data set has them; then a new
    // line list with the lines read, and the receivable. Any error ends the
    // reading and reaches the caller: what was read before it stays, the
    // rest (the lines too) is not read. The invoice is then neither new nor
    // modified.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;  // exactly one row of this number and series
    // Appends the lines of the LINEAFACTURA rows of this number and series
    // (a line with its offer, menu, kit, breakdown, extras and the ticket it
    // came from); a line naming a cancelled line not read before it cancels
    // none. Returns the rows read.
    int ConsultarLineas(db::Query &q) override;
    // The LINEAFACTURA rows of this number and series, by their key (the
    // register they were stored with may have changed); rows deleted.
    int EliminarLineas(db::Statement &s) override;
    int GetInicioIdCliBono() const override { return InicioIdCliBono; }
    int GetDelegacion() const override { return Delegacion; }

    // The first free number of the series (numbers 0 skipped; after a
    // complete run 1..k, k + 1), which also becomes the invoice's number.
    virtual db::Value GetListaNumeros(db::Query &q);
    // CONTADO; CAMBIO with OBSERVACIONES; ENVIADO_EMAIL 'S'/'N': each
    // rewrites its columns of the row of this number and series and returns
    // the rows affected.
    virtual int ActualizarContado(db::Statement &s);
    virtual int ActualizarCambio(db::Statement &s);
    virtual int ActualizarEnviadoEmail(db::Statement &s);

    // Every line into LINEAFACTURA at its list position, numbered from 0.
    // Returns the lines written.
    int InsertarLineas(db::Statement &s);
    // The FACTURA_FP rows of the invoice; rows deleted.
    int EliminarImportesFP(db::Statement &s);
    // One FACTURA_FP row per payment, NUMERO its position from 0, a blank
    // ledger account stored NULL. Returns the payments written.
    int InsertarImportesFP(db::Statement &s);

    // Reloads the payments from FACTURA_FP in their order: each payment
    // method as stored with the invoice (its description, and its ledger
    // account or else the method's own). Returns the payment rows.
    int ConsultarImportesFP(db::Query &q);
    // Loads the receivable: of the invoice's VENCIMIENTOTPV rows (its series
    // and number, whatever register they name) the one with the lowest NUMERO, as a
    // receivable of its own with a copy of this invoice and the row's
    // customer. No row leaves the receivable as it was. Returns the rows.
    int ConsultarVencimiento(db::Query &q);
    // Vencimiento becomes a new receivable of `importe` naming this invoice,
    // for a copy of its customer, dated at the closing, instalment 1, with
    // the concept "Vto. Fac TPV: " and the register, series and number
    // (003/0001/0000025). Writes nothing; the query is not used.
    void CrearVencimiento(db::Query &q, double importe);
    // Stores Vencimiento (none: nothing stored, 0) and adds its amount to the
    // customer's stored DEBE, SALDO set from the stored amounts, also for no
    // amount; by the amount alone, so what another save or terminal recorded
    // since the customer was read stays. The customer in memory follows.
    // Returns the rows of the receivable's insert.
    int InsertarVencimiento(db::Statement &s);
    // Deletes the stored receivables of this number and series (whatever
    // register they were stored under) with their side rows and movements and
    // takes the movements' DEBE and HABER off the stored balance of each
    // receivable's customer by the amounts alone (and off the invoice's
    // customer in memory when it is that one). Vencimiento in memory stays.
    void EliminarVencimientos(db::Statement &s);

    // For each line the customer's agreement covering its article, family or
    // subfamily on the closing day (the lowest RAPEL_ when several do),
    // recomputed; its earned amount and code go on the line and on the
    // ticket line it came from. A line no agreement covers is not touched.
    void ActualizarRapeles(db::Statement &s);
    // The same agreements recomputed; the lines' rebate columns set to 0.
    void DeshacerRapeles(db::Statement &s);

    // Line i of the list; std::out_of_range for a position it does not have.
    TLineaVenta *GetLinea(int i) const;

    // The series of the invoice: its register's, and the document's own.
    int GetSerie() const;
    void SetSerie(int serie);

    void SetNumComanda(int value) { NumComanda = value; }
    void SetReferencia(const std::string &value) { Referencia = value; }
    void SetId(const std::string &value) { Id = value; }

    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;

    // Members, in this order.
    int NumComanda = 0;             // NUMCOMANDA: the kitchen order the sale came from
    std::string Referencia;         // REFERENCIA
    db::DateTime HoraImpCuenta;     // HORAIMPCUENTA: the bill printed at
    std::string Id;                 // ID
    std::string TpvpcCecabank;      // TPVPC_CECABANK: a card payment's gateway text
    std::string TpvpcRedsys;        // TPVPC_REDSYS: the same, the other gateway
    std::unique_ptr<TVendedor> Repartidor;  // REPARTIDOR_, NOMREPARTIDOR: who delivered it
    std::string ErrorEnvioFace;     // ERROR_ENVIO_FACE: the e-invoice hub's last error (NULL while empty)
    std::string NumRegFace;         // NUM_REG_FACE: its registry number (NULL while empty)
    db::DateTime FechaRecepFace;    // FECHA_RECEP_FACE: its reception date
    // Documents whose totals stand for the lines' in the totals; not owned.
    std::unique_ptr<std::vector<TDocumentoVenta *>> DocumentosOrigen;
    std::unique_ptr<TVencimientoTPV> Vencimiento;  // the amount left on account, or none
    int InicioIdCliBono = 0;  // numbering block of the customer vouchers issued
    int Delegacion = -1;      // branch stored with them (-1: none)

private:
    SqlParams Clave() const;      // FACTURA_ and SERIE_ of this invoice
    SqlParams ClaveCaja() const;  // FACTURA_, CAJA_ and SERIE_
    SqlParams Columnas() const;   // every column the insert and the update write
    // Runs one of the single-column rewrites with the key (CAJA_ too when
    // porCaja) and the values.
    int ActualizarColumnas(db::Statement &s, const std::string &sql, bool porCaja, const SqlParams &valores);
    // The stock moved by this object: its sign (1 out, -1 back) or 0 before
    // either, so that neither move is repeated.
    int StockMovido = 0;
    // The FACTURA row read: a rewrite of that same row gives back every
    // value the invoice leaves as the read made it. SINCRONIZADO is the
    // invoice's own mark ("S" or "N" as it holds it), not one every save
    // clears: kept as stored while nothing else changed.
    framework::TFilaLeida FilaCabecera{framework::Reenvio::AlCambiar};
    // Remembers what a save writes in the header row right after the read.
    void RecordarCabecera();
    // The writes of Insertar and Actualizar, each run whole.
    int EscribirNueva(db::Statement &s);
    int EscribirGuardada(db::Statement &s);
    // `escribir` whole (framework::GuardarEntero): a refusal puts back what
    // the save changed in the invoice's memory (RecordarVenta).
    // A delete says so in its refusal.
    int GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                      framework::Escritura escritura = framework::Escritura::Guardar);
    // The customer's surnames as the row read stored them, and whose they
    // were: written back while the invoice is that customer's, so that it
    // keeps what was invoiced rather than the customer's of today.
    std::optional<std::string> ApellidosLeidos;
    int ClienteLeido = 0;
    // Moves the stock out (1) or back (-1) unless this object already did.
    void MoverStock(db::Statement &s, int signo);
};
