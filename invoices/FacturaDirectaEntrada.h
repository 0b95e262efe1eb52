#pragma once
// A direct purchase invoice: a purchase delivery note and the invoice made
// from it, saved, read and deleted together; the invoice is marked direct
// (FDIRECTA 1). Its own series, number and total mirror the invoice's.
//
// Saved through TDocumento::Guardar: the totals rebuild the invoice from the
// note, then a new direct invoice inserts the note, applies its stock and
// inserts the invoice, a stored one saves both again. Every statement runs
// on the caller's transaction; nothing commits.
#include "documents/Documento.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "stockdocs/AlbaranCompra.h"

#include <memory>

class TFacturaDirectaEntrada : public TDocumento {
public:
    // A purchase note and a purchase invoice, with the invoice's display
    // name and short code.
    TFacturaDirectaEntrada();
    // The note, then the invoice.
    ~TFacturaDirectaEntrada() override;

    // The invoice's collected, paid or remitted due dates are checked first
    // (a refusal shows the invoice's box and changes nothing); then the
    // note's stock is undone, the note deleted and the invoice deleted (it
    // asks its question about a direct invoice's note). The invoice's result.
    int Eliminar(db::Statement &s) override;
    // Refused (0, nothing written) when the invoice's row is gone, and, with
    // a warning, when more than one stored note names the invoice (another
    // terminal's: its save would let the others go). The note
    // saved (0 ends here: its box was shown) and its stock applied;
    // the invoice rebuilt, dated with the note, marked direct and updated.
    // Neither new nor modified afterwards. The invoice's result.
    int Actualizar(db::Statement &s) override;
    // Checks the note's series, supplier and warehouse (std::runtime_error
    // with the message, before anything is written); inserts the note with
    // its finished flag cleared (0 ends here); applies its stock; rebuilds
    // the invoice, numbers it when its number is 0 (first free number of its
    // series, the purchase-invoice counter stored as that number + 1), dates
    // it with the note, marks it direct and inserts it. Takes the invoice's
    // series and number; neither new nor modified afterwards. The invoice's
    // result.
    int Insertar(db::Statement &s) override;
    // The note, then the invoice, each by the key the caller gave it; the
    // total, series and number become the invoice's. Stored (not new) when
    // the invoice was found, and not modified. The invoice rows found.
    int Consultar(db::Query &q) override;
    void Init() override;  // nothing
    // The note's totals, the invoice rebuilt (its new flag kept) and its
    // totals; the total becomes the invoice's.
    void CalcularTotales(db::Query &q) override;
    void Reservado13() override;  // nothing
    void ClearFirma() override;   // the contained invoice's too
    int ActualizarTicketBAI(db::Statement &s) override;
    std::string GetDescripcion() const override;  // the invoice's caption
    std::string NombreDocumento() const override;  // the invoice's: "la factura 3/60"

    // Saves the note (0 ends here) and a direct invoice built from it with
    // the given query. A new direct invoice goes as Insertar goes, with the
    // note saved once (its insert or update) in place of the insert; a
    // stored one updates its invoice, refused (0, nothing written) when the
    // invoice's row is gone or more than one stored note names it. Neither
    // new nor modified afterwards. The invoice's result.
    virtual int ActualizarConAlbaran(db::Statement &s, db::Query &q);
    // Inserts the note (0 ends here) and applies its stock, then inserts the
    // invoice rebuilt with the given query, numbered as a new one even when
    // it had a number, and marked direct; takes its series and number.
    // Neither new nor modified afterwards. The invoice's result.
    virtual int InsertarConAlbaran(db::Statement &s, db::Query &q);

    // Members, in this order.
    std::unique_ptr<TFacturaEntradaAlmacen> Factura;  // the invoice it contains
    std::unique_ptr<TAlbaranCompra> Albaran;          // the delivery note it invoices

private:
    // The insert's checks of the note's series, supplier and warehouse.
    void ComprobarAlbaran(db::Query &q);
    // After the note was written: its stock applied, the invoice rebuilt,
    // numbered when its number is 0 (always with `numerar`), dated with the
    // note, marked direct and inserted; the series and number taken.
    int InsertarFactura(db::Statement &s, db::Query &q, bool numerar);
    // After a stored note was saved: its stock applied, the invoice rebuilt,
    // dated with the note, marked direct and updated.
    int ActualizarFactura(db::Statement &s, db::Query &q);
};
