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

    // The quote's save, all or nothing as the delivery note's (a failure
    // undone whole and shown by type): an unnumbered quote takes the first
    // free number of its series from the next-quote counter and moves it;
    // the delivery note's rows; then its own columns (the ordered state
    // recomputed; ESTADOPROPUESTA stored, and the member set, as 1 once
    // every line is ordered). The rows of the quote's own statement, 0 after
    // a failure. Before the insert, a missing warehouse raises "¡El almacén
    // indicado no existe!" to the caller, writing nothing.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    void Reservado13() override;
    // "Presupuesto de Compra : 0001/0000007".
    std::string GetDescripcion() const override;
    // "el presupuesto de compra 3/7".
    std::string NombreDocumento() const override;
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

protected:
    SqlParams ParametrosPropios(bool actualizacion) const override;
    std::optional<TPosibleProveedor *> PosibleProveedorAdmitido(bool comprobarProveedor) const override;

private:
    // The quote's own UPDATE of its columns (insert or update form); the rows.
    int EscribirPropio(db::Statement &s, bool actualizar);
};
