#pragma once
// The purchase invoice (document type 11): the invoice a supplier sends for
// goods received with purchase delivery notes. One FACTURACOMPRA row keyed
// by SERIEFAC_ and FACTURA_; its delivery notes point back to it through
// their SERIEFAC_, FACTURA_ and FECHAFAC; its payables are due dates of the
// portfolio (VENCIMIENTO with a VENCIMIENTOPAGO row); the supplier advances
// applied to its notes are REFERENCIASVTO rows of the purchase side.
//
// The portfolio also builds invoices that carry only their key, date,
// supplier and reference. Reads take the caller's query and let its errors
// reach the caller; nothing here commits. A save or delete is all or nothing
// (framework::GuardarEntero): a refusal undoes every row it wrote and reaches
// the caller naming the invoice ("No se ha guardado la factura de compra
// 3/60: …").
#include "documents/DocumentoCompra.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAlbaranCompra;
class TBanco;
class TCuentaBancaria;
class TEntradaAlmacen;
class TIva;
class TVencimientoPago;
class TVtoAnticipoPago;

class TFacturaEntradaAlmacen : public TDocumentoCompra {
public:
    // Type 11, not paid, cash-basis criterion 'N', accounting date now.
    TFacturaEntradaAlmacen();
    // The delivery notes (through Init) and every owned part; the gathered
    // advances are not this invoice's to free.
    ~TFacturaEntradaAlmacen() override;

    // The operations of TDocumento, in slot order (writing them:
    // FacturaEntradaAlmacenGuardar.cpp).
    // Deletes the invoice unless one of its due dates is paid or remitted
    // (then a warning, nothing changed, 0). For the invoice half of a direct
    // invoice it first asks whether its delivery notes go too: on Yes they
    // are read again, undo their stock and delete themselves. The notes in
    // memory lose their invoice; the stored ones are released; the due
    // dates, the advance references and the row go. The rows deleted.
    int Eliminar(db::Statement &s) override;
    // Clears the new and modified flags, rewrites the row (the accounting
    // date with its time; PAGADO only while there are neither due dates
    // nor an advance total), releases every note pointing to the invoice and
    // links those of the list again. The due dates stay. Errors reach the
    // caller. The rows the UPDATE reports.
    int Actualizar(db::Statement &s) override;
    // Inserts the row (paid exactly when every delivery note is, also with
    // none; the flag keeps the result), links the notes, stores the due
    // dates; afterwards neither new nor modified, and OnCambio fires.
    // Errors reach the caller. The rows the INSERT reports.
    int Insertar(db::Statement &s) override;
    // By series and number: the header (when there is a row), the signature,
    // the delivery notes and the due dates, which are emptied also when there
    // is no row; afterwards neither new nor modified. Returns the rows found.
    int Consultar(db::Query &q) override;
    // Frees the delivery notes (each let go of this invoice first) and
    // empties their list; nothing else changes.
    void Init() override;
    // Recomputes every total from the delivery notes under upward rounding;
    // the caller's rounding mode comes back at the end. The query is not used.
    void CalcularTotales(db::Query &q) override;
    int ActualizarValidado(db::Statement &s) override;  // VALIDADO alone
    void Reservado13() override;
    std::string GetDescripcion() const override;  // "Factura de Compra : 0001/0000012"
    std::string NombreDocumento() const override;  // "la factura de compra 3/60"
    int ActualizarTicketBAI(db::Statement &s) override;

    // The operations of TDocumentoCompra, in slot order.
    // Loads the header from a FACTURACOMPRA row: the series, the supplier and
    // both VAT types read with a query of the data set's transaction, then
    // the applied advances. FDIRECTA, CID and XMLEFACTURA are read only when
    // the data set has them; any other missing column is the data set's error.
    void SetDatos(const db::Query &ds) override;
    // Rebuilds the delivery-note list from ENTRADAALMACEN: a purchase delivery
    // note for type 10, a plain goods-in document otherwise, each holding this
    // invoice and read with a second query. Returns the rows found.
    int ConsultarLineas(db::Query &q) override;
    // Releases every goods-in document, of any type, that points to the
    // invoice (invoice columns NULL, FACTURADO "N"); the rows released.
    int EliminarLineas(db::Statement &s) override;
    // Points every delivery note of the list to the invoice (its series,
    // number and date, FACTURADO "S"), PAGADO "S" when the invoice is paid,
    // else the note's own; the sum of the rows updated. A note another
    // terminal deleted, or linked to another stored invoice, refuses the
    // save whole (facturas::ExigirAlbaranLibre).
    int VincularAlbaranes(db::Statement &s);
    // Whether the invoice may be deleted: false, after the warning, while
    // one of its due dates is paid or remitted. Writes nothing.
    bool ComprobarEliminable(db::Statement &s);

    // The header row alone (SetDatos on it); the rows found.
    int ConsultarCabecera(db::Query &q);
    // Whether the invoice's row is stored. Reads nothing into the invoice.
    bool Existe(db::Query &q);
    // Attaches a copy of a purchase delivery note that fits: not null, not
    // invoiced, and (after the first) of the invoice's series, supplier code
    // and carriage VAT code. The first note sets the series, the date, the
    // seller and the supplier and makes the invoice new and modified. The
    // note given is marked invoiced and finished and points to this invoice.
    // 1 when attached, else 0 (and nothing changes). The query is not used.
    int AgregarAlbaran(TAlbaranCompra *albaran, db::Query &q);
    // The first number of the series no stored purchase invoice holds, from
    // the larger of SIGFACTURACOMPRA and INIFACTURACOMPRA; also becomes the
    // invoice's number.
    db::Value GetPrimerNumeroLibre(db::Query &q);

    // Due dates and advances (FacturaEntradaAlmacenVencimientos.cpp).
    // Reloads the payable due dates of the invoice in instalment order; the rows.
    int ConsultarVencimientos(db::Query &q);
    void LiberarVencimientos();
    // Reloads the advances applied to the invoice: those of delivery notes
    // that reference it, then the purchase-order advances applied to its
    // stored delivery notes. Each owns the key-carrier document it names.
    // Returns the rows read in all.
    int CargarAnticipos(db::Query &q);
    int LiberarAnticipos();  // how many were freed
    // Stores the due dates, applies the delivery notes' advances and moves
    // the supplier's balance by what this invoice adds. A due date without
    // an invoice takes this one and a copy of its supplier. Without an
    // advance total every due date is stored; with one, the last due date
    // first, then the others whose amount in cents is not 0; the advances of the
    // invoice's notes, read again, are gathered with their references to the
    // invoice rewritten, and each advance once has its movements above 1
    // marked used by what it applies to the invoice, mirrored on the last due
    // date. An advance total without due dates throws std::runtime_error
    // before anything is written. The sum of the due dates' insert results.
    int GuardarVencimientos(db::Statement &s);
    // Gives back to each advance movement the DEBE of the movement of the
    // invoice's due dates that mirrors it, deletes the due dates (their side
    // rows and movements go with them) and takes the due dates' amounts and
    // the mirrored ones back out of the supplier's balance. The rows the
    // delete reports.
    int EliminarVencimientos(db::Statement &s);
    // The invoice's REFERENCIASVTO rows (purchase side).
    void EliminarReferenciasAnticipos(db::Statement &s);
    // One REFERENCIASVTO row per gathered advance with an applied amount,
    // naming the document it was paid on and this invoice; the rows written.
    int GuardarReferenciasAnticipos(db::Statement &s);

    void SetTotalBase(double value) { TOTALBASE = value; }
    void SetReferencia(const std::string &value) { REFERENCIA = value; }
    void SetPortes(double value) { PORTES = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetPorRetencion(double value) { PORRETENCION = value; }
    void SetImpRetencion(double value) { IMPRETENCION = value; }
    void SetTotalTasas(double value) { TOTALTASAS = value; }
    void SetTotalImpEspecial(double value) { TOTALIMPESPECIAL = value; }
    void SetImpIvaImpEspecial(double value) { IMPIVAIMPESPECIAL = value; }
    void SetRecImpEspecial(double value) { RECIMPESPECIAL = value; }
    void SetAnticipoTotal(double value) { ANTICIPOTOTAL = value; }
    void SetTotalIvaTasas(double value) { TOTALIVA_TASAS = value; }
    void SetTotalRecargoTasas(double value) { TOTALRECARGO_TASAS = value; }
    void SetFechaContable(db::DateTime value) { FECHA_CONTABLE = value; }
    db::DateTime GetFechaContable() const { return FECHA_CONTABLE; }

    // Members, in this order.
    double TOTALBASE = 0;
    std::string REFERENCIA;             // the supplier's own reference of the invoice
    double PORTES = 0;
    std::unique_ptr<TIva> IvaPortes;    // CODIVAPORTES: taken from the delivery notes
    std::string OBSERVACIONES;
    double PORRETENCION = 0;            // read; stored as 0
    double IMPRETENCION = 0;
    double TOTALTASAS = 0;
    double TOTALIMPESPECIAL = 0;
    double IMPIVAIMPESPECIAL = 0;
    double RECIMPESPECIAL = 0;
    std::unique_ptr<TIva> IvaImpEspecial;  // PORIVAIMPESPECIAL: taken from the delivery notes
    double ANTICIPOFAC = 0;             // nothing sets it
    double ANTICIPOTOTAL = 0;           // the advances applied; selects how the due dates are saved
    int CCARTANTICIPO = 0;              // stored as decimal text; nothing sets it
    // The delivery notes' advances collected while the due dates are saved;
    // the notes they came from own them.
    std::vector<TVtoAnticipoPago *> AnticiposRecogidos;
    double TOTALIVA_TASAS = 0;
    double TOTALRECARGO_TASAS = 0;
    char CRITERIOCAJA = 'N';            // cash-basis criterion; NUL when stored empty
    db::DateTime FECHA_CONTABLE;        // accounting date
    std::string XMLEFACTURA;            // the electronic invoice document's text
    // The FACTURACOMPRA row read: an update gives back every value the
    // invoice leaves as the read made it.
    framework::TFilaLeida FilaCabecera{framework::Reenvio::Siempre};
    std::vector<std::unique_ptr<TVencimientoPago>> Vencimientos;  // in instalment order
    // ENTIDAD_PAGO, SUCURSAL_PAGO and CUENTA_PAGO: the account the invoice is
    // paid from; it holds BancoPago.
    std::unique_ptr<TCuentaBancaria> CuentaPago;
    std::unique_ptr<TBanco> BancoPago;
    std::vector<std::unique_ptr<TVtoAnticipoPago>> Anticipos;  // applied to its notes
    std::vector<std::unique_ptr<TEntradaAlmacen>> Albaranes;  // the invoiced notes, in order

private:
    // The writes of Insertar and Actualizar, each run whole.
    int EscribirNueva(db::Statement &s);
    int EscribirGuardada(db::Statement &s);
    // `escribir` whole (framework::GuardarEntero): a refusal puts back what
    // the save changed in the invoice's memory.
    // A delete says so in its refusal.
    int GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                      framework::Escritura escritura = framework::Escritura::Guardar);
    // What VincularAlbaranes writes in the note's ENTRADAALMACEN row.
    SqlParams ParametrosVinculo(const TEntradaAlmacen &nota) const;
    // The invoice columns of its notes' ENTRADAALMACEN rows, as read.
    framework::TFilasLeidas FilasAlbaranes;

    // The supplier's stored balance, and the copy held here, moved by the
    // amounts: paid to DEBE, owed to HABER, SALDO = HABER - DEBE.
    void SumarSaldoProveedor(db::Statement &s, double pagado, double debido);

    // The delivery notes the due-date saves read for their advances: they
    // own the gathered advances, so they live as long as the invoice.
    std::vector<std::unique_ptr<TAlbaranCompra>> albaranesAnticipos_;

    SqlParams Clave() const;  // SERIEFAC_ and FACTURA_ of this invoice
    // The values of the row's INSERT and UPDATE (the statement takes those
    // it names); FC_FIRMA and FC_FECHAFIRMA come from GuardarFirma.
    SqlParams Columnas() const;
    // Reads advances with the query's text `condicion` as the WHERE line;
    // every row's document is a key carrier when `siempreDocumento`, else
    // only a delivery note's. The rows read.
    int LeerAnticipos(db::Query &q, const std::string &condicion, const SqlParams &params, bool siempreDocumento);
};
