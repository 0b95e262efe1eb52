#pragma once
// The purchase delivery note (document type 10); purchase orders and purchase
// quotes derive from it. To the goods-in document it adds the shipping
// method and the reading side of every goods-in document: the whole note
// (header, masters, advances, lines), its header alone and its lines.
#include "stockdocs/EntradaAlmacen.h"

#include <memory>

class TFormaEnvio;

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

    // Fields, in this order.
    std::unique_ptr<TFormaEnvio> FormaEnvio;  // FORMAENVIO_
    // Any object a caller hangs on the note; none after construction, freed
    // with the note.
    std::shared_ptr<void> Extra;

private:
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
};
