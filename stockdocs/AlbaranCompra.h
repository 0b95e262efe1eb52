#pragma once
// The purchase delivery note (document type 10); purchase orders and purchase
// quotes derive from it. To the goods-in document it adds the shipping
// method and the reading side of every goods-in document: the whole note
// (header, masters, advances, lines), its header alone and its lines.
#include "stockdocs/EntradaAlmacen.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFormaEnvio;
class TPedidoCompra;
class TPosibleProveedor;

class TAlbaranCompra : public TEntradaAlmacen {
public:
    TAlbaranCompra();
    // The notification callbacks are cleared first, then the extra object
    // and the shipping method go, then the goods-in document.
    ~TAlbaranCompra() override;

    // The whole note by type, series and number: the header with its
    // payment and shipping methods, masters, intrastat terms and (for a
    // note) advances, then the lines, reloaded even when no header row is
    // found. The header rows found (0 or 1); neither new nor modified
    // afterwards. Errors reach the caller.
    int Consultar(db::Query &q) override;
    std::string GetDescripcion() const override;  // "Albarán de Compra : 0001/0000023"
    // Fills the document from a header row joined as Consultar joins it: the
    // header columns, the masters read on a query of the row's transaction,
    // the payment and shipping methods from the joined columns, a note's
    // advances, the intrastat terms into the supplier and the signature.
    // The invoice key and date of an invoiced document come from the
    // attached invoice when there is one. A NULL OBSERVACIONES reads as an
    // empty text. An error is shown ("SetDatos - Albarán de Compra: " for a
    // note, "SetDatos - Pedido de Compra: " for an order, nothing for other
    // types) and does not reach the caller; what was read before it stays.
    // Returns 0.
    int SetDatos(const db::Query &ds) override;
    // The header columns alone, with the served and ordered states and the
    // withholding; master codes without reading the masters; lines,
    // advances, payment and shipping methods, intrastat terms, the finished
    // flag and the signature untouched. The rows found; errors reach the
    // caller.
    int ConsultarCabecera(db::Query &q) override;
    // Replaces the lines by those stored, from one joined query
    // (LecturaDocumento.h): quantity by document type, the served and
    // ordered quantities rounded to 10 decimals, the article's VAT types
    // read by code, the purchase factor, the pack, the property values with
    // their breakdown. The rows read (one per line and property value). The
    // query is left open for a purchase order, whose own loading goes on;
    // the served state is then the lines'. Errors reach the caller.
    virtual int ConsultarLineas(db::Query &q);

    // Reserved: nothing, 0.
    virtual int Reservado29() { return 0; }
    virtual int Reservado30() { return 0; }
    virtual int Reservado33() { return 0; }

    // Saving (AlbaranCompraGuardar.cpp). The totals from the lines under
    // upward rounding, round-to-nearest at the end; OnAntesCalcular first,
    // OnCambio last. The query is not used.
    void CalcularTotales(db::Query &q) override;
    // InsertarDocumento with the supplier check on.
    int Insertar(db::Statement &s) override;
    // Writes a new document as the delivery note does, all or nothing
    // (GuardarInsercion of EscribirNuevo); `comprobarProveedor` false spares
    // a note or an order the supplier checks. The header rows written.
    virtual int InsertarDocumento(db::Statement &s, bool comprobarProveedor);
    // Rewrites a stored document as the delivery note does, all or nothing
    // (GuardarActualizacion of EscribirGuardado). The header rows updated.
    int Actualizar(db::Statement &s) override;
    // References, intrastat rows and lines, the advances with every
    // reference to them, then the header, all or nothing; stock is left as
    // it is. A refusal is undone whole and thrown naming the document in
    // Spanish. The header rows deleted.
    int Eliminar(db::Statement &s) override;
    // Stock (AlbaranCompraStock.cpp): the goods enter their warehouses
    // (apply) or leave them again (undo), once each, only for a stored
    // document that moves stock; applying creates the missing stock and
    // breakdown rows. The flag is stored at once. Errors reach the caller.
    void ActualizarStock(db::Statement &s) override;
    void DeshacerStock(db::Statement &s) override;
    // Exactly one ENTRADAALMACEN row holds the document's key.
    bool ExisteDocumento(db::Query &q);
    // STOCK from the stock-applied flag; the rows affected.
    int ActualizarFlagStock(db::Statement &s);
    // The references between this document's lines and others (both ways),
    // then its intrastat rows and lines; the references deleted. Errors reach
    // the caller.
    virtual int EliminarReferencias(db::Statement &s);

    // Operations (AlbaranCompraOperaciones.cpp). Moves the stored document
    // of this type from the old series and number to its own, with its
    // lines, intrastat rows, references, advances and advance references,
    // all or nothing; the header rows moved, 0 after a refusal, undone whole
    // and shown in a box ("UpdateNumeración - Albarán de Compra: ", then the
    // Spanish refusal naming the document).
    virtual int ActualizarNumeracion(db::Statement &s, int serieAnterior, int numeroAnterior);
    // IMPDTO to IMPDTO4 cascaded over PRECIO × CANTIDAD.
    virtual void CalcularDescuentosLinea(TLineaAlmacen &linea);
    // Appends a new key carrier (a TPedidoCompra) for each purchase order the
    // lines refer to, once each; the rows read. A failure is shown
    // ("Update - Albarán de Compra: ") and gives what was read.
    int GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista) override;
    // The same for purchase quotes (TPropuestaCompra; box "Propuestas -
    // Cargar: ").
    int GetPropuestasReferenciadas(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista);
    // Each order reads itself again and its served state is stored; the rows
    // of the last update. A failure is shown ("Update - Albarán de Compra: ").
    int ActualizarServido(db::Statement &s, const std::vector<TEntradaAlmacen *> &documentos) override;


    // Taking over a goods-in document's pending lines, typically a purchase
    // order's (AlbaranCompraServir.cpp). Nothing without a source or for a
    // fully served one; a note with lines takes only a source of its series
    // and supplier. An empty note first takes the source's header (a
    // purchase order's shipping method and the supplier its prospect became,
    // converting the prospect when it is none yet: the user is asked for a
    // free code while the proposed one is taken, blank or too long;
    // cancelling leaves the order modified and raises EAbort). Every line
    // not yet served comes over with its pending quantity, linked both ways
    // (references stored at once); the source lines are served in memory and
    // their stored served quantity grows. A line whose article has dynamic
    // property values is split into one line per breakdown with a quantity.
    // 1 when lines were taken over, else 0; the note is not saved. A pending
    // line another terminal deleted, or served in part or in full, since it
    // was read refuses the taking whole, thrown naming the note.
    virtual int ServirDocumento(TEntradaAlmacen *origen, db::Query &q, db::Statement &s);

    // Fields, in this order.
    std::unique_ptr<TFormaEnvio> FormaEnvio;  // FORMAENVIO_
    // Any object a caller hangs on the note; none after construction, freed
    // with the note.
    std::shared_ptr<void> Extra;

protected:
    // A save of the document, all or nothing (stockdocs::GuardarMostrando):
    // `escribir` writes its rows; a failure is undone whole, shown in its
    // box by type and gives 0, the document as it was before the save (a
    // number it took given back). Otherwise what `escribir` gave. An insert
    // calls OnCambio on every path.
    int GuardarInsercion(db::Statement &s, const std::function<int()> &escribir);
    int GuardarActualizacion(db::Statement &s, const std::function<int()> &escribir);
    // The rows of the delivery note's save, inside its savepoint; any
    // failure throws. A kind writes its own after them.
    //
    // A new document: a note's advance check, the checks of the header
    // (series, payment method, supplier or prospect, warehouse), the number
    // when it is 0, the ENTRADAALMACEN row, the lines and a note's advances;
    // new and modified cleared. The header rows written.
    int EscribirNuevo(db::Statement &s, bool comprobarProveedor);
    // A stored one: the same checks (a note's also that no advance it no
    // longer holds was used), new and modified cleared, the row rewritten
    // (what the document did not change given back as the row held it), a
    // note's advances (stockdocs::ActualizarAnticipos: what others did with
    // them stays), then the lines. The header rows updated.
    int EscribirGuardado(db::Statement &s);
    // What the kind's own UPDATE of its header row binds, as the document
    // stands; none here. The update form also serves the header memory.
    virtual SqlParams ParametrosPropios(bool actualizacion) const;
    // Where the kind lets a prospective supplier stand for its supplier (an
    // order, a purchase quote): the prospect to check (none: nothing of
    // either is checked), with the supplier's checks on or spared. No value
    // here: a note's supplier must exist where it is checked.
    virtual std::optional<TPosibleProveedor *> PosibleProveedorAdmitido(bool comprobarProveedor) const;

    // The header an empty document takes from a goods-in source: new and
    // modified, series (read), date now, seller, supplier and its name,
    // warehouse, PORDTO and the first free number; `completa` also the
    // carriage, packages, payment method, financial surcharge and carriage
    // VAT type.
    void TomarCabecera(const TEntradaAlmacen &origen, db::Query &q, bool completa);

private:
    // The supplier an order's prospect stands for: the one it became, read;
    // or, when none yet, a new supplier made from it (see ServirDocumento).
    void ProveedorDelPosible(TPedidoCompra &pedido, db::Query &q, db::Statement &s);
    // Each line not yet processed whose article has dynamic property values
    // becomes one line per breakdown with a quantity, right after each
    // other, each linked to the line's source line. True when lines were added.
    bool DividirPorDesgloses();
    // NUMEROENTRADA_, SERIE_ and TIPO_ of the header reads.
    SqlParams ClaveCabecera() const;
    // The two groups of header columns both reads share: TIPO_ to PAGADO
    // (the invoice key and date of an invoiced document from the attached
    // invoice when there is one), and OBSERVACIONES to the special tax's
    // surcharge. With `aux` (the whole read) the carriage and special-tax
    // VAT types are read when their codes are above 0; without it only
    // their codes are set.
    void LeerImportes(const db::Query &ds, db::Query *aux);
    void LeerImpuestos(const db::Query &ds, db::Query *aux);
    // The parameters the INSERT and the UPDATE share (FACTURADO, SERVIDO and
    // PEDIDO only in the insert), but the signature.
    SqlParams ParametrosCabecera(bool insercion) const;
    // What the header's update binds right after the read, for FilaCabecera.
    void RecordarCabecera();
    // Series, payment method, supplier or prospect (unless validations are
    // skipped), warehouse; `comprobarProveedor` false spares a note or an
    // order the supplier checks.
    void ComprobarCabecera(db::Query &q, bool comprobarProveedor);
    // The box of a failed save, by type.
    void MostrarFalloGuardar(const std::exception &e, bool actualizar) const;
    // The referenced documents of one type, as new key carriers.
    int DocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista, int tipo);
};
