#pragma once
// The sales invoice over delivery notes (document type 11): one FACTURA row
// (TIPO_FACTURA 2) keyed by SERIE_ and FACTURA_, the delivery notes it
// gathers (their SALIDAALMACEN rows point back through SERIEFAC_ and
// NUMEROFAC_), its due dates in the receivables portfolio (VENCIMIENTO with
// VENCIMIENTOCOBRO), the customer advances applied to it (REFERENCIASVTO)
// and an optional public-sector e-invoice header extension
// (FACE_AMP_CABE_FAC).
//
// The reads run on the caller's query; related objects are read on a second
// query of the same transaction. Nothing here shows a message: errors reach
// the caller, except the groups of columns that older tables may lack. A
// save or delete is all or nothing (framework::GuardarEntero): a refusal
// undoes every row it wrote, puts back what it changed in the invoice's
// memory and reaches the caller naming the invoice ("No se ha guardado la
// factura 3/60: …").
//
// The totals, the insert and update of the FACTURA row, the flags and the
// e-invoice extension are written in FacturaSalidaAlmacenGuardar.cpp, the
// delete in FacturaSalidaAlmacenEliminar.cpp.
#include "documents/DocumentoVenta.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBanco;
class TContactoCliente;
class TCuentaBancaria;
class TFacturaSalidaRectificativa;
class TIva;
class TSalidaAlmacen;
class TSerie;
class TTipoVenta;
class TVencimientoCobro;
class TVtoAnticipoCobro;

class TFacturaSalidaAlmacen : public TDocumentoVenta {
public:
    // Type 11, not paid, with its own contact (the root's contact slot),
    // carriage VAT, sale type and collection account.
    TFacturaSalidaAlmacen();
    // Frees the notes (links cleared), the carriage VAT, the due dates and
    // gathered advances, the applied advances, the collection bank and
    // account, the contact and the sale type, in this order.
    ~TFacturaSalidaAlmacen() override;

    // The operations of TDocumento, in slot order.
    // Deletes the invoice unless one of its due dates is collected or
    // remitted (then a warning, nothing asked or changed, 0). A rectifying
    // invoice, and on request the invoice half of a direct invoice, first
    // deletes its delivery notes (read again) with their stock undone. The
    // notes in memory lose their invoice; the stored ones are released; the
    // due dates, the advance references, the e-invoice extension and the row
    // go. The rows deleted.
    int Eliminar(db::Statement &s) override;
    // Rewrites the FACTURA row (neither the cash register, the TicketBAI
    // identifier nor the direct-invoice marker; not synchronised; COBRADO
    // only while there are no due dates and no advances total), releases
    // every note naming the invoice that the list no longer holds, links the
    // list's notes again (they stay finished) and rewrites the e-invoice
    // extension. Due dates and advances stay as they
    // are. The flags are cleared first; errors reach the caller. Returns the
    // rows the UPDATE affected.
    int Actualizar(db::Statement &s) override;
    // Pays the invoice exactly when every note of the list is paid, inserts
    // its FACTURA row (TIPO_FACTURA 2; a cash register, seller, contact,
    // terminal, sale type, collection account and e-invoice reception date
    // that are not set stored as NULL), links the notes, stores the due
    // dates and advances moving the customer's balance, and writes the
    // e-invoice extension; then the invoice is neither new nor modified and
    // OnCambio is called. Returns the rows the INSERT affected.
    int Insertar(db::Statement &s) override;
    // Recomputes every line of every note, then the totals from the notes:
    // per note the lines' amounts (each total to cents), the note's global
    // discount off its base, VAT and surcharge, its discount amount, financial
    // surcharge and carriage with its VAT and surcharge; base, VAT, surcharge
    // and financial surcharge to cents, the total, then VAT and surcharge
    // reconciled with it. The breakdown, PORDTO, PORRECFINANCIERO, the
    // withholding and the three fee totals end 0. Runs rounding upward and
    // gives the caller's mode back; calls OnAntesCalcular, then OnCambio.
    // The query is not used.
    void CalcularTotales(db::Query &q) override;
    // VALIDADO of the invoice's row; the rows updated.
    int ActualizarValidado(db::Statement &s) override;
    // The header (ConsultarCabecera), the signature, the delivery notes and
    // the due dates of the current series and number; the last three also
    // without a header row. The query ends closed, the invoice neither new
    // nor modified. Returns the header rows found.
    int Consultar(db::Query &q) override;
    // Clears each delivery note's invoice link, frees the notes and empties
    // their list.
    void Init() override;
    void Reservado13() override;
    std::string GetDescripcion() const override;  // "Factura de Venta : 0004/0000012"
    std::string NombreDocumento() const override;  // "la factura 3/103"
    int ActualizarTicketBAI(db::Statement &s) override;

    // The operations of TDocumentoVenta, in slot order.
    // Loads a FACTURA row (normally the header query's): the series, the
    // customer and the carriage VAT type read on a second query, the contact
    // of the customer with the row's number, the customer's texts stored with
    // the invoice over those read, the collection account and FDIRECTA and
    // CID only when the row has them, the applied advances, and the e-invoice
    // columns as one group that ends silently at the first column missing.
    // Any other error reaches the caller.
    void SetDatos(const db::Query &ds) override;
    // Exactly one FACTURA row of this number and series.
    bool Existe(db::Query &q) override;
    // The invoice's delivery notes: one TAlbaranVenta per SALIDAALMACEN row of
    // type 10 that names the invoice, each then read whole. Returns the rows
    // naming the invoice, whatever their type.
    int ConsultarLineas(db::Query &q) override;
    // Releases every goods-out document that points to the invoice, whatever
    // its type and whether or not it is in the list: no invoice, not
    // invoiced, not finished. The rows released.
    int EliminarLineas(db::Statement &s) override;

    // The operations this class adds, in slot order.
    // Loads the columns of a list row that carries the invoice's and its
    // customer's columns, reading no related object; the e-invoice group and
    // the customer's texts (NIFCLI, NOMCLI, …, EFACTURABLE) each end silently
    // at the first column missing. Returns 1.
    virtual int SetDatosBasicos(const db::Query &ds);
    // Every note of the list reads itself again; the number of notes.
    virtual int ConsultarAlbaranes(db::Query &q);
    // The header row with the rectified and rectifying flags, the e-invoice
    // extension and the collection account joined; the first row loaded
    // (SetDatos, then the sale type). The query stays open. Returns the rows
    // found: two when two invoices rectify this one.
    virtual int ConsultarCabecera(db::Query &q);
    // Releases, as EliminarLineas does, each goods-out document naming the
    // invoice that the list does not hold; the rows released.
    int LiberarAlbaranesQuitados(db::Statement &s);
    // Points each note of the list to the invoice (its series, number and
    // date), invoiced, paid when the invoice is, else as the note is, with
    // the note's own date; the sum of the rows updated. A note another
    // terminal deleted, or linked to another stored invoice, refuses the
    // save whole (facturas::ExigirAlbaranLibre).
    virtual int VincularAlbaranes(db::Statement &s);
    // ENVIADO_EMAIL of the invoice's row; the rows updated.
    virtual int ActualizarEnviadoEmail(db::Statement &s);
    // Rewrites the e-invoice header extension: the row is deleted, then
    // inserted again when any of its members is set (a date of day 0, an
    // empty text and a 0 amount are stored as NULL). The rows inserted.
    virtual int GuardarAmpliacionFace(db::Statement &s);
    // Whether the invoice may be deleted: false, after the warning, while
    // one of its due dates is collected or remitted. Writes nothing.
    bool ComprobarEliminable(db::Statement &s);
    // The same check before the invoice's due dates are rebuilt ("No se
    // puede modificar la factura ...", captioned "Modificar factura"): their
    // collections and remittances would go with them.
    bool ComprobarModificable(db::Statement &s);
    // Whether the invoice's due dates may be replaced by others: the same
    // check, and none of them has a movement past its first (a collection in
    // part, an advance applied), which would go with it. The same warning
    // otherwise; writes nothing.
    bool ComprobarVencimientosReemplazables(db::Statement &s);
    // Whether a delete takes the invoice's delivery notes with it without
    // asking: a rectifying invoice's go with it. Not a plain invoice's.
    virtual bool EliminaSusAlbaranes() const { return false; }

    // Adds a delivery note (normally a TAlbaranVenta). Refused (false,
    // nothing changes) without a note or for an invoiced note. The first note
    // opens the invoice: the series (the given one's code, or the note's),
    // the date now, the note's seller, customer and sale type. Later notes
    // must have the invoice's customer, its carriage VAT (unless the
    // invoice's is none) and sale type, and, without a series object, its
    // series. An accepted note is copied (lines, advance and advances total)
    // into a plain goods-out document of the list, and is itself linked to
    // the invoice and marked invoiced and finished. The query is not used.
    bool AgregarAlbaran(TSalidaAlmacen *albaran, db::Query *q, const TSerie *serie);
    // The first invoice number of the series, from the larger of its next
    // invoice number and first sales invoice number, that no invoice holds;
    // it also becomes the invoice's number.
    db::Value GetPrimerNumeroLibre(db::Query &q);

    // Due dates and advances (FacturaSalidaAlmacenVencimientos.cpp).
    // The invoice's due dates ordered by their instalment number, each with
    // its customer's code and this invoice. Returns how many.
    int ConsultarVencimientos(db::Query &q);
    // Stores the due dates and returns the sum of their inserts. Without an
    // advances total every due date is stored (linked to this invoice and its
    // customer when it has no invoice yet). With one, the last due date
    // first, then the others whose amount rounded to cents is not 0; then
    // the advances of the invoiced notes (taken on them, and applied to them
    // from orders) are gathered with their REFERENCIASVTO rows rewritten for
    // this invoice, and each advance is applied once: its movement 2 uses
    // what the invoice's references give, and the last due date gets a
    // movement referring to it for that amount. With `actualizarCliente` the
    // customer's stored DEBE and HABER grow by the amounts due and applied,
    // SALDO follows from the stored values (what other terminals recorded
    // meanwhile stays), and the customer object is read back in step. An
    // advances total with no due date throws std::runtime_error before
    // anything is written.
    int GuardarVencimientos(db::Statement &s, bool actualizarCliente);
    // Gives back what the invoice's due dates used of the advances, takes
    // the due dates' amounts and the advances applied on them back out of
    // the customer's DEBE and HABER, and deletes the due dates (their side
    // rows and movements go with them). Returns the due dates deleted.
    int EliminarVencimientos(db::Statement &s);
    // Frees the due dates, then the gathered note advances; how many.
    int LiberarVencimientos();
    // The applied advances: those applied to the invoice directly (by the
    // delivery notes, 24 and 40 documents), then the orders' advances applied
    // to the invoice's notes.
    void CargarAnticipos(db::Query &q);
    int LiberarAnticipos();  // frees the applied advances; how many
    // The invoice's REFERENCIASVTO rows (sales side).
    void EliminarReferenciasAnticipos(db::Statement &s);
    // One REFERENCIASVTO row per gathered note advance with an amount to
    // apply; the rows written.
    int GuardarReferenciasAnticipos(db::Statement &s);

    void SetBaseImponible(double value) { BaseImponible = value; }
    void SetReferencia(const std::string &value) { Referencia = value; }
    void SetPortes(double value) { Portes = value; }
    void SetObservaciones(const std::string &value) { Observaciones = value; }
    void SetPorRetencion(double value) { PorRetencion = value; }
    void SetImpRetencion(double value) { ImpRetencion = value; }
    void SetTotalTasas(double value) { TotalTasas = value; }
    void SetAnticipoTotal(double value) { AnticipoTotal = value; }
    void SetTotalIvaTasas(double value) { TotalIvaTasas = value; }
    void SetTotalRecargoTasas(double value) { TotalRecargoTasas = value; }
    void SetFechaOperacion(db::DateTime value) { FechaOperacion = value; }
    void SetPeriodoFacIni(db::DateTime value) { PeriodoFacIni = value; }
    void SetPeriodoFacFin(db::DateTime value) { PeriodoFacFin = value; }
    void SetLiteralLegal(const std::string &value) { LiteralLegal = value; }
    void SetOpCodigo(const std::string &value) { OpCodigo = value; }
    void SetFraRectificada(bool value) { FraRectificada = value; }
    void SetFraRectificativa(bool value) { FraRectificativa = value; }
    void SetSubvenDesc(const std::string &value) { SubvenDesc = value; }
    void SetSubvenImp(double value) { SubvenImp = value; }

    // Members, in this order. The subtotal (SUBTOTAL) is the sale document's
    // BASE (SetBase); the remarks are the invoice's own, not the sale
    // document's.
    double BaseImponible = 0.0;  // BASE: after the notes' discounts, plus carriage
    std::string Referencia;      // REFERENCIA
    double Portes = 0.0;         // PORTES: summed from the notes
    std::unique_ptr<TIva> IvaPortes;  // CODIVAPORTES: taken from the notes
    std::string Observaciones;   // OBSERVACIONES
    double PorRetencion = 0.0;   // PORRETENCION
    double ImpRetencion = 0.0;   // IMPRETENCION
    double TotalTasas = 0.0;     // TOTALTASAS
    double AnticipoFac = 0.0;    // ANTICIPOFAC
    double AnticipoTotal = 0.0;  // ANTICIPOTOTAL: decides how the due dates are saved
    int CCartAnticipo = 0;       // CCARTANTICIPO
    // The advances of the invoiced notes, gathered while the invoice is inserted.
    std::vector<std::unique_ptr<TVtoAnticipoCobro>> AnticiposAlbaranes;
    double TotalIvaTasas = 0.0;      // TOTALIVA_TASAS
    double TotalRecargoTasas = 0.0;  // TOTALRECARGO_TASAS
    char CriterioCaja = 'N';         // CRITERIOCAJA; NUL when stored empty
    db::DateTime FechaOperacion;     // FECHA_OPERACION (e-invoice extension)
    db::DateTime PeriodoFacIni;      // PERIODO_FAC_INI
    db::DateTime PeriodoFacFin;      // PERIODO_FAC_FIN
    std::string LiteralLegal;        // LITERAL_LEGAL
    std::string OpCodigo;            // OP_CODIGO
    std::string NumRegFace;          // NUM_REG_FACE: the e-invoice hub's registry number
    db::DateTime FechaRecepFace;     // FECHA_RECEP_FACE: its reception date
    std::string ErrorEnvioFace;      // ERROR_ENVIO_FACE: its last sending error
    // The FACTURA row read: an update gives back every value the invoice
    // leaves as the read made it (SINCRONIZADO aside: every save sends the
    // rewritten row again).
    framework::TFilaLeida FilaCabecera{framework::Reenvio::Siempre};
    bool FraRectificada = false;     // another invoice rectifies this one
    bool FraRectificativa = false;   // this invoice rectifies another
    std::string SubvenDesc;          // SUBVEN_DESC
    double SubvenImp = 0.0;          // SUBVEN_IMP
    std::unique_ptr<TTipoVenta> TipoVenta;  // TIPOVENTA_, DESCTIPOVENTA
    std::vector<std::unique_ptr<TVencimientoCobro>> Vencimientos;  // the receivables
    std::vector<std::unique_ptr<TVtoAnticipoCobro>> Anticipos;     // applied to this invoice
    // ENTIDAD_COBRO and SUCURSAL_COBRO are the bank's, CUENTA_COBRO the
    // account's number; DC and IBAN come from CUENTABANCARIA.
    std::unique_ptr<TBanco> BancoCobro;
    std::unique_ptr<TCuentaBancaria> CuentaCobro;  // its bank is BancoCobro
    // The invoiced notes: plain goods-out documents (AgregarAlbaran) or
    // delivery notes (ConsultarLineas); each one's Factura is this invoice.
    std::vector<std::unique_ptr<TSalidaAlmacen>> Albaranes;
    std::unique_ptr<TContactoCliente> ContactoCliente;  // NUMEROCONT_; the root's Contacto

    // The rectifying invoice that corrects this one, owned; none when it
    // has not been rectified.
    std::unique_ptr<TFacturaSalidaRectificativa> Rectificativa;

protected:
    // The writes of Insertar and Actualizar, run whole by them (a rectifying
    // invoice adds its own rows to each).
    virtual int EscribirNueva(db::Statement &s);
    virtual int EscribirGuardada(db::Statement &s);
    // What a save changes in the invoice's memory, put back when it is refused.
    class TAntesDeGuardar {
    public:
        explicit TAntesDeGuardar(TFacturaSalidaAlmacen &f);
        void Restaurar() const;

    private:
        TFacturaSalidaAlmacen &f_;
        TDocumentoAntesDeGuardar documento_;
        std::size_t anticipos_, portadores_;  // the advances gathered before
    };
    // `escribir` whole (framework::GuardarEntero), the memory put back on a refusal.
    // A delete says so in its refusal.
    int GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                      framework::Escritura escritura = framework::Escritura::Guardar);

private:
    SqlParams Clave() const;  // FACTURA_ and SERIE_ of this invoice
    // What VincularAlbaranes writes in the note's SALIDAALMACEN row.
    SqlParams ParametrosVinculo(const TSalidaAlmacen &nota) const;
    // The FACE_AMP_CABE_FAC row of the invoice's members.
    SqlParams ParametrosAmpliacion() const;
    // The e-invoice extension row read with the header, when there was one.
    framework::TFilaLeida FilaAmpliacion;
    // The invoice columns of its notes' SALIDAALMACEN rows, as read.
    framework::TFilasLeidas FilasAlbaranes;
    // Remembers what an update writes in the header row right after the read.
    void RecordarCabecera();
    // The values of every FACTURA column the insert and the update write,
    // under the names of both statements' parameters.
    SqlParams Columnas() const;
    int EliminarAmpliacionFace(db::Statement &s);  // the invoice's FACE_AMP_CABE_FAC row
    // FECHA_OPERACION … SUBVEN_DESC in this order, ending silently at the
    // first column the row lacks.
    void LeerAmpliacionFace(const db::Query &ds);
    // NIF (from `columnaNif`), NOMCLI, NOMCOMERCIALCLI, DIRECCIONCLI,
    // CPOSTALCLI, POBLACIONCLI and PROVINCIACLI into the customer.
    void TomarTextosCliente(const db::Query &ds, const char *columnaNif);
    // The documents the applied advances were taken on, as key carriers.
    std::vector<std::unique_ptr<TSalidaAlmacen>> PortadoresAnticipos;
    // The same for the gathered note advances.
    std::vector<std::unique_ptr<TSalidaAlmacen>> PortadoresAlbaranes;
    // Moves the advances of a note's list into the gathered list, each
    // applied to this invoice (the whole amount when `importeCompleto`) and
    // naming a key carrier of the document it was taken on.
    void ReunirAnticipos(std::vector<std::unique_ptr<TVtoAnticipoCobro>> &lista, bool importeCompleto);
    // Adds the amounts to the customer's stored DEBE and HABER (SALDO
    // follows) and reads the stored balance back into the customer.
    void MoverSaldoCliente(db::Statement &s, double debe, double haber);
};
