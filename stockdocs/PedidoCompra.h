#pragma once
// The purchase order (document type 9): a purchase delivery note that moves
// no stock, stored in ENTRADAALMACEN with its own columns: the planned and
// the actual reception date, the order state kept by the caller and the
// prospective supplier it is for until that one is a supplier. Its received
// state (SERVIDO) is recomputed from the lines on every save; it writes its
// advances itself. Lines come in from a purchase quote as a whole, from one
// quote line, or from a sales line being bought, each linked both ways to
// its source line.
#include "stockdocs/AlbaranCompra.h"

#include <cstdint>
#include <memory>

class TPosibleProveedor;

class TPedidoCompra : public TAlbaranCompra {
public:
    TPedidoCompra();
    ~TPedidoCompra() override;

    // The references held by or naming the order in both reference tables,
    // its lines, its advances and their applications, then the header row;
    // the ENTRADAALMACEN rows deleted, all or nothing (a refusal of the engine
    // is undone whole and thrown naming the order in Spanish). Checks
    // nothing; the quotes and sales lines the order came from are left as
    // they are.
    int Eliminar(db::Statement &s) override;
    // "el pedido de compra 3/12".
    std::string NombreDocumento() const override;
    // Beside the served state, the order's own state (ESTADOPEDIDO).
    void RecordarServido(framework::TRecuerdo &r) override;
    // Served in part, the order is under way (ESTADOPEDIDO 1).
    void MarcarServido(int servido) override;
    void Reservado11() override;
    void Reservado12() override;
    void Reservado13() override;
    // "Pedido de Compra : 0001/0000012".
    std::string GetDescripcion() const override;
    // The delivery note's fill, then the dates, received state, order state,
    // prospect (read on a query of the row's transaction), advances and
    // finished flag. Errors of the order's part reach the caller.
    int SetDatos(const db::Query &ds) override;
    // The delivery note's header, then the prospect's code (not read) and the
    // order state; not the dates. The rows found.
    int ConsultarCabecera(db::Query &q) override;
    // The delivery note's line loading; the rows the query held, and the
    // query closed. The received state is the stored one.
    int ConsultarLineas(db::Query &q) override;
    // Both reference tables: every purchase-side row the order holds or is
    // named by; then its lines and their intrastat rows. The
    // REFERENCIASSALIDA rows deleted.
    int EliminarReferencias(db::Statement &s) override;

    // Filling the order (PedidoCompraLineas.cpp); nothing is saved, but the
    // source lines' ordered quantities and the references between the lines
    // are stored at once in the query's transaction.
    //
    // The pending quantity of every quote line not yet ordered, as new lines
    // linked both ways to their quote lines. An empty order takes the quote's
    // header (its prospect only from a purchase quote) and the first free
    // number; a filled one only a quote of its series and supplier. The
    // planned reception date becomes the quote's reception day unless that
    // is past. 1 when the lines were taken; 0 without a quote, for a fully
    // ordered quote or another series or supplier. A source line another
    // terminal deleted refuses the taking whole (here and in the two below),
    // thrown naming the source document.
    virtual int GenerarDocumento(TEntradaAlmacen *propuesta, db::Query &q);
    // One goods-in line with a quantity, linked both ways, its discounts
    // computed. An empty order takes a shorter header from the line's
    // document. 1 when taken; 0 without a line, for an ordered line, or
    // another series or supplier.
    virtual int AgregarLineaPropuesta(TLineaAlmacen *linea, db::Query &q, double cantidad);
    // Buys a sales line from its article's supplier: a new line at the
    // article's cost price without discounts, the sales line marked bought
    // with the quantity, one reference row each way; the links stay. An
    // empty order takes its header from the sales document and the
    // article's supplier (read). 1 when taken; 0 without a line, or another
    // series or supplier. A line another terminal bought since it was read
    // is refused whole, naming the order (framework::ExigirOrigen).
    virtual int AddLineaPedido(TLineaAlmacen *linea, db::Query &q, db::Statement &s, double cantidad);
    // The amount still to receive: the total while nothing is received; for
    // a partly received order the stored lines' share not yet received
    // (taxes included); 0 once all is received.
    virtual double GetImportePendiente(db::Query &q);

    void SetFechaPrevRecepcion(db::DateTime value) { FECHAPREVRECEPCION = value; }
    void SetEstado(std::int16_t value) { ESTADOPEDIDO = value; }

    // Fields, in this order.
    db::DateTime FECHAPREVRECEPCION;  // expected; 0: not set (stored NULL)
    db::DateTime FECHAREALRECEPCION;  // written only while the order is received
    std::int16_t ESTADOPEDIDO = 0;    // the caller's; an update stores 1 while received
    std::unique_ptr<TPosibleProveedor> PosibleProveedor;  // POSIBLEPROVEEDOR_; empty code: none

    // The order's save. Its advance may not exceed its total (refused in an
    // information box before anything is written); then, all or nothing as
    // the delivery note's save (a failure undone whole and shown by type),
    // an update may take out only advances nothing used; then the
    // delivery note's rows, the received state from the lines, the order's
    // own columns of its header row and its advances
    // (stockdocs::GuardarAnticiposPedido: what others did with them stays).
    // The rows the order's own statement updated, 0 after a failure; a new
    // order saved calls OnCambio once more.
    int InsertarDocumento(db::Statement &s, bool comprobarProveedor) override;
    int Actualizar(db::Statement &s) override;

protected:
    // The order's own columns: the update form stores a received order with
    // order state 1.
    SqlParams ParametrosPropios(bool actualizacion) const override;
    std::optional<TPosibleProveedor *> PosibleProveedorAdmitido(bool comprobarProveedor) const override;

private:
    // The received state from the lines, the own statement and the advances
    // after the note's writes. The rows of the own statement.
    int EscribirPropio(db::Statement &s, bool actualizacion);
    // An empty order's header from a goods-in source document (the note's
    // TomarCabecera), with the prospect of a purchase quote.
    void CabeceraDe(const TEntradaAlmacen &origen, db::Query &q, bool completa);
};
