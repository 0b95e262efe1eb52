#pragma once
// A direct sales invoice: a sales delivery note and the invoice made from it,
// saved together. Saving stores the note (with its stock taken out) and an
// invoice built from that single note, marked direct (FDIRECTA 1); reading
// rebuilds the note from the stored invoice's notes; deleting removes the
// note's stock, the note and the invoice. Its own number, series and total
// mirror the invoice's.
//
// Every operation works on the caller's statement or query; errors of the
// two documents reach the caller as they raise them.
#include "documents/Documento.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/AlbaranVenta.h"

#include <memory>
#include <string>

class TFacturaDirectaSalida : public TDocumento {
public:
    // A sales invoice and a sales delivery note; the invoice's display name
    // and short code.
    TFacturaDirectaSalida();
    // Frees the note, then the invoice.
    ~TFacturaDirectaSalida() override;

    // The operations of TDocumento, in slot order.
    // Refused (0, nothing changed, the invoice's refusal shown) while any of
    // the invoice's due dates is collected or remitted; otherwise the note's
    // stock is put back, the note deleted, then the invoice. The invoice's
    // result.
    int Eliminar(db::Statement &s) override;
    // Refused (0, nothing written) when the invoice's row is gone, and, with
    // a warning, when more than one stored note names the invoice (another
    // terminal's: saved as the one note it reads as, the others' lines would
    // become the first's) or while any of its due dates is collected or
    // remitted. The note saved (0 when its save reports 0: the invoice is left as
    // stored) and its stock applied; the invoice rebuilt from it, dated with
    // the note's date and saved. Due dates the invoice holds replace the
    // stored ones, with the customer's balance (refused first, with the
    // warning, while a stored one has a movement past its first); without
    // any, the stored ones stay as they are. The invoice's result.
    int Actualizar(db::Statement &s) override;
    // The series, customer and warehouse checks (std::runtime_error, nothing
    // written); the note inserted (0 when its insert reports 0: no invoice)
    // and its stock applied; the invoice rebuilt, numbered when its number is
    // 0, dated with the note's date, with the note's discount percentage, and
    // inserted. The invoice's result.
    int Insertar(db::Statement &s) override;
    // The stored invoice of this series and number; the note is its first
    // stored note read whole (header, lines on their rows, advances), with
    // the lines of any further note appended as new lines. The invoice's
    // header rows found; stored (not new) when the invoice was found, and not
    // modified.
    int Consultar(db::Query &q) override;
    void Init() override;  // nothing
    // The note's totals, then the invoice rebuilt from it (its new flag kept)
    // and its totals; the total becomes the invoice's.
    void CalcularTotales(db::Query &q) override;
    void Reservado13() override;
    void ClearFirma() override;  // the contained invoice's too
    int ActualizarTicketBAI(db::Statement &s) override;
    std::string GetDescripcion() const override;  // the invoice's caption
    std::string NombreDocumento() const override;  // the invoice's: "la factura 3/60"

    // The operations this class adds.
    // The note saved with its stock; the invoice rebuilt and saved as
    // stored. 0, with nothing written, when the invoice's row is gone, or,
    // with the warning, when more than one stored note names it; 0
    // when the note's save reports 0; else the invoice's result.
    virtual int ActualizarConAlbaran(db::Statement &s, db::Query &q);
    // The note inserted with its stock; the invoice rebuilt, numbered from
    // its series when its number is 0, dated with the note and inserted. 0
    // when the note's insert reports 0, else the invoice's result.
    virtual int InsertarConAlbaran(db::Statement &s, db::Query &q);

    // Members, in this order.
    std::unique_ptr<TFacturaSalidaAlmacen> Factura;  // the invoice it contains
    std::unique_ptr<TAlbaranVenta> Albaran;          // the delivery note it invoices

protected:
    // The pair around the given invoice.
    explicit TFacturaDirectaSalida(std::unique_ptr<TFacturaSalidaAlmacen> factura);
    // A check of the insert after those of the note, before anything is
    // written (std::runtime_error when it fails); nothing here.
    virtual void ComprobarFactura(db::Query &q);

};
