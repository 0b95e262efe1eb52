#pragma once
// The customer order (document type 9): a sales delivery note that moves no
// stock, stored in SALIDAALMACEN with its own columns: the planned and the
// actual delivery date, the order state kept by the caller, the purchased
// state of its lines and the prospective customer it is for until that one
// is a customer. Its served and purchased states are recomputed from the
// lines on every save and line load; it writes its advances itself.
#include "stockdocs/AlbaranVenta.h"

#include <cstdint>
#include <memory>
#include <string>

class TPosibleCliente;

class TPedidoCliente : public TAlbaranVenta {
public:
    TPedidoCliente();
    ~TPedidoCliente() override;

    // The references held by or naming the order in both reference tables,
    // its advances and their applications, then the header row; the
    // SALIDAALMACEN rows deleted, all or nothing (a refusal of the engine is
    // undone whole and thrown naming the order in Spanish). Checks nothing;
    // the quotes the order came from keep the quantities booked on them.
    int Eliminar(db::Statement &s) override;
    // "el pedido de venta 3/12".
    std::string NombreDocumento() const override;
    // Beside the served state, the order's own state (ESTADOPEDIDO).
    void RecordarServido(framework::TRecuerdo &r) override;
    // Served in part, the order is under way (ESTADOPEDIDO 1).
    void MarcarServido(int servido) override;
    void Reservado11() override;
    void Reservado12() override;
    void Reservado13() override;
    // "Pedido de Venta : 0001/0000012".
    std::string GetDescripcion() const override;
    // The delivery note's fill, then the dates, served state, prospect (read
    // on a query of the row's transaction), purchased state, order state,
    // advances and finished flag. Errors of the order's part reach the caller.
    int SetDatos(const db::Query &ds) override;
    // The delivery note's header, then the prospect's code (not read), the
    // purchased state and the order state; not the dates. The rows found.
    int ConsultarCabecera(db::Query &q) override;
    // The delivery note's line loading, then the purchased state; the rows
    // the query held, and the query closed.
    int ConsultarLineas(db::Query &q) override;
    // Both reference tables: every sales-side row the order holds or is named
    // by; then its lines and their intrastat rows. The REFERENCIASENTRADA
    // rows deleted.
    int EliminarReferencias(db::Statement &s) override;
    // Takes `cantidad` of a line of another goods-out document (a quote line)
    // into the order. The first line builds the header from the line's
    // document (series, seller, customer, a quote's prospect, warehouse,
    // discount, carriage VAT; the first free order number); a further line is
    // taken only from a document of the order's series and customer. The new
    // line orders `cantidad`, with the line discounts cascaded; the source
    // line's ordered quantity grows by it, in memory and stored, and the two
    // lines refer to each other. 1 when taken; 0 with no line, a fully
    // ordered one or one refused. A source line another terminal deleted
    // refuses it, thrown naming the source document. Database errors reach
    // the caller.
    int ServirLinea(TLineaAlmacen *linea, db::Query &q, double cantidad) override;
    // Everything a quote still has to order, as new order lines linked to
    // its lines (the header from the quote when the order is empty; only a
    // quote of the order's series and customer otherwise). Each quote line
    // gets what remains booked on its stored ordered quantity, and in memory
    // holds the stored quantity with it marked ordered once that reaches its
    // quantity, so saving the quote afterwards keeps both right. Then the
    // planned date: the quote's delivery day, or 0 when that is past. 1 when
    // the lines were taken; 0 with no quote, a fully ordered one or one
    // refused. The order is not saved. A quote line another terminal deleted
    // refuses the whole, thrown naming the quote. Database errors reach the
    // caller.
    virtual int GenerarDocumento(TSalidaAlmacen *presupuesto, db::Query &q);
    // What the order still has to serve: its total when nothing is served, 0
    // when all is, else the taxed amount of each line's pending part, read
    // from the stored lines (the query ends closed).
    virtual double GetImportePendiente(db::Query &q);
    virtual int Reservado38(const std::string &, const std::string &) { return 0; }
    // Any type, as the root sets it (a delivery note's setter keeps 10).
    using TDocumento::SetTipo;

    void SetFechaPrevEntrega(db::DateTime value) { FECHAPREVENTREGA = value; }
    void SetComprado(int value) { COMPRADO = value; }
    void SetEstado(std::int16_t value) { ESTADOPEDIDO = value; }

    // Fields, in this order.
    db::DateTime FECHAPREVENTREGA;  // promised to the customer; 0: not set (stored NULL)
    db::DateTime FECHAREALENTREGA;  // written only while the order is served
    std::int16_t ESTADOPEDIDO = 0;  // the caller's; an update stores 1 while served
    std::unique_ptr<TPosibleCliente> PosibleCliente;  // POSIBLECLIENTE_; code 0: none
    int COMPRADO = 0;  // how far the lines are bought: 0, 1 or 2, from the lines

    // The order's save. Its advance may not exceed its total (refused in an
    // information box before anything is written); then, all or nothing as
    // the delivery note's save (a failure undone whole and shown by type),
    // an update may take out only advances nothing used; then the
    // delivery note's rows (an update keeps the two delivery dates as they
    // were), the served and purchased states from the lines, the order's own
    // columns of its header row, and its advances
    // (stockdocs::GuardarAnticiposPedido: what others did with them stays).
    // The rows the order's own statement updated, 0 after a failure; a new
    // order saved calls OnCambio once more.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;

protected:
    // The order's own columns: the update form stores a served order with
    // order state 1.
    SqlParams ParametrosPropios(bool actualizacion) const override;
    std::optional<TPosibleCliente *> PosibleClienteAdmitido() const override;

private:
    // The order's own columns of its header row, states first taken from
    // the lines, then its advances. The rows updated.
    int EscribirPropio(db::Statement &s, bool actualizacion);
    // Filling from a quote (PedidoClienteGenerar.cpp).
    // The delivery note's header from the source, with a quote's prospect.
    void CabeceraDe(const TSalidaAlmacen &origen, db::Query &q);
    // An empty order takes any document's lines; one with lines only those of
    // a document of its series and customer.
    bool AdmiteLineasDe(const TSalidaAlmacen &origen) const;
};
