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
// Reads take the caller's query; SetDatos swallows its errors, the other
// reads let them reach the caller.
#include "documents/DocumentoVenta.h"

#include <memory>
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
    int Eliminar(db::Statement &s) override;    // the invoice's saving: nothing yet, 0
    int Actualizar(db::Statement &s) override;  // the invoice's saving: nothing yet, 0
    int Insertar(db::Statement &s) override;    // the invoice's saving: nothing yet, 0
    // By number and series: SetDatos on the row found, then the payments,
    // which are emptied also when there is no row. Returns the rows found.
    int Consultar(db::Query &q) override;
    void Init() override;  // frees every line and empties the list
    void Reservado13() override {}
    std::string GetDescripcion() const override { return {}; }  // no caption

    // The operations of TDocumentoVenta, in slot order.
    // Loads the header from the current row of a FACTURA data set (or one
    // with its column names): the customer read in full, then the name, tax
    // number and discount stored with the invoice over the customer's; the
    // columns older tables lack only when the data set has them; then a new
    // line list with the lines read, and the receivable. Any error ends the
    // reading silently: what was read before it stays, the rest (the lines
    // too) is not read.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;  // exactly one row of this number and series
    // Appends the lines of the LINEAFACTURA rows of this number and series
    // (a line with its offer, menu, kit, breakdown, extras and the ticket it
    // came from); a line naming a cancelled line not read before it cancels
    // none. Returns the rows read.
    int ConsultarLineas(db::Query &q) override;
    int EliminarLineas(db::Statement &s) override;  // the invoice's saving: nothing yet, 0
    int GetInicioIdCliBono() const override { return InicioIdCliBono; }
    int GetDelegacion() const override { return Delegacion; }

    // The first free number of the series (numbers 0 skipped; after a
    // complete run 1..k, k + 1), which also becomes the invoice's number.
    virtual db::Value GetListaNumeros(db::Query &q);

    // Reloads the payments from FACTURA_FP in their order: each payment
    // method as stored with the invoice (its description, and its ledger
    // account or else the method's own). Returns the payment rows.
    int ConsultarImportesFP(db::Query &q);
    // Loads the receivable: of the invoice's VENCIMIENTOTPV rows (its
    // register, series and number) the one with the lowest NUMERO, as a
    // receivable of its own with a copy of this invoice and the row's
    // customer. No row leaves the receivable as it was. Returns the rows.
    int ConsultarVencimiento(db::Query &q);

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
    std::string ErrorEnvioFace;     // ERROR_ENVIO_FACE: the e-invoice hub's last error
    std::string NumRegFace;         // NUM_REG_FACE: its registry number
    db::DateTime FechaRecepFace;    // FECHA_RECEP_FACE: its reception date
    // Documents whose totals stand for the lines' in the totals; not owned.
    std::unique_ptr<std::vector<TDocumentoVenta *>> DocumentosOrigen;
    std::unique_ptr<TVencimientoTPV> Vencimiento;  // the amount left on account, or none
    int InicioIdCliBono = 0;  // numbering block of the customer vouchers issued
    int Delegacion = -1;      // branch stored with them (-1: none)

private:
    SqlParams Clave() const;  // FACTURA_ and SERIE_ of this invoice
};
