#pragma once
// The sales quote (document type 8): a goods-out document saved and read as
// the delivery note, with a validity date, an offered delivery date, a quote
// state and a prospective customer for quotes made before the customer
// exists. Its ordered state (PEDIDO) sums up its lines' ordered state; it
// moves no stock.
#include "stockdocs/AlbaranVenta.h"

#include <memory>

class TPosibleCliente;

class TPresupuesto : public TAlbaranVenta {
public:
    TPresupuesto();
    ~TPresupuesto() override;

    // The quote's save, all or nothing as the delivery note's (a failure
    // undone whole and shown by type): an unnumbered quote takes the first
    // free number of its series from the next-quote counter and moves it;
    // the delivery note's rows; then its own columns (the ordered state
    // recomputed; ESTADOPRESUPUESTO stored as 1 while any line is ordered,
    // and the member set to 1 once all are). The rows of the quote's own
    // statement, 0 after a failure. Before the insert, a missing warehouse
    // raises "¡El almacén indicado no existe!" to the caller, writing
    // nothing.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    void Reservado13() override;
    std::string GetDescripcion() const override;
    // "el presupuesto de venta 3/42".
    std::string NombreDocumento() const override;
    // The delivery note's header, then the dates, quote state, ordered
    // state, prospect (read) and finished flag of the current row. An error
    // of the quote's part is shown ("SetDatos - Presupuesto de Venta: ");
    // what was read before it stays. Returns 0.
    int SetDatos(const db::Query &ds) override;
    // The delivery note's header read, then the prospect's code (not read)
    // and the quote state; the rows found.
    int ConsultarCabecera(db::Query &q) override;
    // The lines, then the ordered state recomputed from them.
    int ConsultarLineas(db::Query &q) override;
    virtual int Reservado36() { return 0; }
    // Any type, as the root sets it (a delivery note's setter keeps 10).
    using TDocumento::SetTipo;

    void SetEstado(int value) { ESTADOPRESUPUESTO = value; }

    // Fields, in this order.
    db::DateTime FECHAVIGENCIA;  // last day the quote holds; 0 when not set
    db::DateTime FECHAENTREGA;   // delivery date offered; 0 when not set
    int ESTADOPRESUPUESTO = 0;   // the caller's state (16-bit column)
    std::unique_ptr<TPosibleCliente> PosibleCliente;  // the prospective party, until converted; code 0 for none

protected:
    SqlParams ParametrosPropios(bool actualizacion) const override;
    std::optional<TPosibleCliente *> PosibleClienteAdmitido() const override;

private:
    // The quote's own UPDATE of its columns (insert or update form); the rows.
    int EscribirPropio(db::Statement &s, bool actualizar);
};
