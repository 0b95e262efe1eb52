#pragma once
// The purchase quote (document type 8): a supplier's offer saved and read as
// the purchase delivery note, with a validity date, a reception date, a
// quote state and a prospective supplier for offers from parties not yet
// suppliers. Its ordered state (PEDIDO) sums up its lines' ordered state,
// which purchase orders made from it raise; it moves no stock.
#include "stockdocs/AlbaranCompra.h"

#include <cstdint>
#include <memory>

class TPosibleProveedor;

class TPropuestaCompra : public TAlbaranCompra {
public:
    TPropuestaCompra();
    ~TPropuestaCompra() override;

    // Rewrites the quote as the delivery note does, then its own columns
    // (the ordered state recomputed; ESTADOPROPUESTA stored, and the member
    // set, as 1 once every line is ordered). Nothing more when the delivery
    // note's update failed. The rows of the quote's own statement, 0 when it
    // did not run or failed (shown "Update - Propuesta: ").
    int Actualizar(db::Statement &s) override;
    // A missing warehouse raises "¡El almacén indicado no existe!" to the
    // caller, writing nothing; an unnumbered quote takes the first free
    // number of its series from the next-quote counter and moves it; then the
    // delivery note's insert and, when that wrote the row, the quote's own
    // columns. The rows of the quote's own statement, 0 when it did not run
    // or failed (shown "Save - Propuesta: ").
    int Insertar(db::Statement &s) override;
    void Reservado13() override;
    // "Presupuesto de Compra : 0001/0000007".
    std::string GetDescripcion() const override;
    // The delivery note's fill, then the dates, quote state, ordered state,
    // prospect (read) and finished flag of the current row. An error of the
    // quote's part is shown ("SetDatos - Presupuesto de Compra: "); what was
    // read before it stays. Returns 0.
    int SetDatos(const db::Query &ds) override;
    // The delivery note's header read, then the prospect's code (not read)
    // and the quote state; the rows found.
    int ConsultarCabecera(db::Query &q) override;
    // The lines, then the ordered state recomputed from them.
    int ConsultarLineas(db::Query &q) override;

    void SetEstado(std::int16_t value) { ESTADOPROPUESTA = value; }

    // Fields, in this order.
    db::DateTime FECHARECEPCION;  // when the goods would arrive; 0 when not set
    std::int16_t ESTADOPROPUESTA = 0;  // the caller's state
    db::DateTime FECHAVIGENCIA;   // last day the offer holds; 0 when not set
    std::unique_ptr<TPosibleProveedor> PosibleProveedor;  // POSIBLEPROVEEDOR_; empty code: none

private:
    // The quote's own UPDATE of its columns (insert or update form); the rows.
    int GuardarPropio(db::Statement &s, bool actualizar);
};
