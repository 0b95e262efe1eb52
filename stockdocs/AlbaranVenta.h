#pragma once
// The sales delivery note (document type 10); customer orders and sales
// quotes derive from it. To the goods-out document it adds the delivery data
// (address, shipping method, carrier, driver, plate, delivery person), the
// customer's sub-account, two customer contacts and the sale type, and the
// reading side of every goods-out document: the whole note, its header
// alone, its existence, the orders it was made from and their served state,
// its references, and the lines of another document appended.
#include "stockdocs/SalidaAlmacen.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TContactoCliente;
class TDireccionEnvio;
class TFormaEnvio;
class TPosibleCliente;
class TPresupuesto;
class TSubcuenta;
class TTipoVenta;
class TVendedor;

class TAlbaranVenta : public TSalidaAlmacen {
public:
    TAlbaranVenta();
    ~TAlbaranVenta() override;

    // The whole note by type, series and number: header with its payment
    // method, shipping method, sub-account, delivery address, sale type and
    // advances, then the lines (reloaded even when no header row is found).
    // The header rows found (0 or 1); neither new nor modified afterwards.
    // Errors reach the caller.
    int Consultar(db::Query &q) override;
    // Writes a new quote, order or note (AlbaranVentaGuardar.cpp) as the
    // delivery note does, all or nothing (GuardarInsercion of EscribirNuevo);
    // the header rows written.
    int Insertar(db::Statement &s) override;
    // Rewrites a stored quote, order or note (AlbaranVentaActualizar.cpp) as
    // the delivery note does, all or nothing (GuardarActualizacion of
    // EscribirGuardado); the header rows updated.
    int Actualizar(db::Statement &s) override;
    // Deletes the document with its references, intrastat rows, lines and
    // advances and reopens the repair orders it closed, all or nothing;
    // stock is not touched. A document with a points movement is refused
    // (an exception, nothing changed); a refusal of the engine is undone
    // whole and thrown naming the document in Spanish. The header rows
    // deleted.
    int Eliminar(db::Statement &s) override;
    // Take the lines' goods out of their warehouses (apply) or put them back
    // (undo), once: the stored flag guards each, and a document that is not
    // stored is left alone. Then the flag is stored (AlbaranVentaStock.cpp).
    // Errors reach the caller.
    void ActualizarStock(db::Statement &s) override;
    void DeshacerStock(db::Statement &s) override;
    // Stores STOCK and SINCRONIZADO from the flags; the rows affected.
    int ActualizarFlagStock(db::Statement &s);
    // The header amounts, package count and margin from the lines, under the
    // directed rounding; OnAntesCalcular first, OnCambio last.
    void CalcularTotales(db::Query &q) override;
    void Reservado13() override;
    std::string GetDescripcion() const override;
    // Fills the note from a header row joined as Consultar joins it. An error
    // is shown ("SetDatos - Albarán de Venta: " for a note, "SetDatos -
    // Pedido de Venta: " for an order, nothing for other types); what was
    // read before it stays. Returns 0.
    int SetDatos(const db::Query &ds) override;
    // The header columns alone, no master read; the rows found.
    int ConsultarCabecera(db::Query &q) override;
    // Stores each order's served state as its lines give it (each order is
    // read whole first); the rows of the last update, 0 for none. Errors are
    // shown ("Update - Albarán de Venta: ") and the result so far returned.
    int ActualizarServido(db::Statement &s, const std::vector<TSalidaAlmacen *> &pedidos) override;
    // Appends a new customer order (type, series, number) for each distinct
    // order this note's lines refer to; other documents are skipped. The row
    // count; errors shown as ActualizarServido's.
    int GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TSalidaAlmacen>> &lista) override;
    // The lines of the document from one joined query (AlbaranVentaLineas.cpp);
    // the rows read. Left open for a customer order, whose own loading goes on.
    int ConsultarLineas(db::Query &q) override;

    virtual int Reservado29() { return 0; }
    // Serving, renumbering, line discounts and rebates (AlbaranVentaServir.cpp).
    //
    // Serves `cantidad` of an order line into this note. The first line
    // builds the header from the line's document (series, seller, customer,
    // loyalty card, warehouse, carriage VAT, discount and carriage; the first
    // free number, the series counter left alone), makes a customer of the
    // order's prospect when it has none yet (with a box telling the new
    // code), and inserts the header at once. A further line is taken only
    // from a document of the note's series and customer. The new line, not
    // written here (the next save writes it), serves `cantidad`; the order
    // line's stored served quantity grows by it, and the two lines refer to
    // each other in REFERENCIASSALIDA. 1 when the line was taken; 0 with no
    // line, a fully served one, one refused, or a header that could not be
    // inserted (its box shown, nothing booked). An order line another
    // terminal deleted, or served in full, since it was read refuses the
    // serving whole, thrown naming the note (stockdocs::ExigirLineaOrigen).
    // Database errors reach the caller.
    virtual int ServirLinea(TLineaAlmacen *linea, db::Query &q, double cantidad);
    // Moves this stored document (of its own type) from the old series and
    // number to its current ones: its lines with their property values,
    // intrastat rows, e-invoice extensions and the references from and to
    // them, its header, its advances and the advance references naming it;
    // its attachments stay, all or nothing. Clears the new and modified
    // flags. The header rows moved; a refusal is undone whole and shown in a
    // box ("UpdateNumeración - Albarán de Venta: ", then the Spanish refusal
    // naming the document) and gives 0.
    virtual int ActualizarNumeracion(db::Statement &s, int serieAnterior, int numeroAnterior);
    // The line's four cascaded discount amounts from PRECIO × CANTIDAD, unrounded.
    virtual void CalcularDescuentosLinea(TLineaAlmacen &linea);
    virtual int Reservado33() { return 0; }
    virtual int Reservado34() { return 0; }
    // The references from and to this note's lines, then its intrastat rows
    // and lines; the lines deleted.
    virtual int EliminarReferencias(db::Statement &s);

    // Each line's rebate under the customer's agreement covering its article,
    // family or subfamily (the lowest RAPEL_ of the agreements not closed
    // whose period holds the note's day), recomputed and stored on the line's
    // row; DeshacerRapeles recomputes the agreement and stores 0 and no code.
    // Lines without an agreement are not written. Errors reach the caller.
    void ActualizarRapeles(db::Statement &s);
    void DeshacerRapeles(db::Statement &s);
    // Appends a new quote (type, series, number) for each distinct quote this
    // document's lines refer to; other documents are skipped. The row count;
    // an error is shown ("Presupuestos - Cargar: ") and the quotes appended
    // before it stay.
    int GetPresupuestosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TPresupuesto>> &lista);
    // A delivery note stays type 10 whatever it is given. Hides the root's
    // setter; orders and quotes bring the root's back.
    void SetTipo(int);

    // True when exactly one header row has this note's key.
    bool Existe(db::Query &q);
    // Appends copies of the other's lines (neither served nor ordered, and
    // belonging to this note) and takes its warehouse, carriage VAT,
    // contacts, sale type and carriage amount.
    TAlbaranVenta &AgregarLineasDe(const TSalidaAlmacen &otro);
    // The line copies alone.
    void AgregarCopiasLineasDe(const TSalidaAlmacen &otro);
    // Called by the saves when the stock was not applied: nothing, 0.
    int ReservadoGuardar(db::Statement &s);

    // Delivery notes count their lines with every tax, whatever netos says,
    // on the note's date.
    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;

    // Fields, in this order.
    double PorcentajeMargen = 0;  // over cost, computed with the totals
    double ImporteMargen = 0;     // SUBTOTAL minus the lines' cost
    std::string TRANSPORTISTA;
    std::string CONDUCTOR;
    std::string MATRICULA;
    std::unique_ptr<TDireccionEnvio> DireccionEnvio;  // ENVIO_…; its customer is Cliente
    std::unique_ptr<TFormaEnvio> FormaEnvio;          // FORMAENVIO_
    std::unique_ptr<TSubcuenta> Subcuenta;            // SUBCUENTA; held by this note
    std::unique_ptr<TTipoVenta> TipoVenta;            // TIPOVENTA_, DESCTIPOVENTA
    std::unique_ptr<TVendedor> Repartidor;            // REPARTIDOR, NOMREPARTIDOR
    std::unique_ptr<TContactoCliente> ContactoCliente;  // NUMEROCONT_
    std::unique_ptr<TContactoCliente> Autorizado;       // AUTORIZADO_

protected:
    // A save of the document, all or nothing (stockdocs::GuardarMostrando):
    // `escribir` writes its rows; a failure is undone whole, shown by type
    // (MostrarFalloGuardar) and gives 0, the document as it was before the
    // save (a number it took given back). Otherwise what `escribir` gave.
    // An insert calls OnCambio in every case. Before an update a note asks
    // whether its customer's points balance may go negative (any answer but
    // Yes reloads the stored note and cancels) and checks its advance and
    // that no advance it no longer holds was used, each refusal in an
    // information box before anything is written; the update then clears
    // new and modified.
    int GuardarInsercion(db::Statement &s, const std::function<int()> &escribir);
    int GuardarActualizacion(db::Statement &s, const std::function<int()> &escribir);
    // The rows of the delivery note's save, inside its savepoint; any
    // failure throws. A kind writes its own after them.
    //
    // A new document: a note's advance check (which may set the paid flag),
    // the checks, the number of an unnumbered order or note, the header row,
    // the lines and a note's advances; new and modified cleared. The header
    // rows written.
    int EscribirNuevo(db::Statement &s);
    // A stored one: the checks, the header row (what the document did not
    // change given back as the row held it), a note's advances
    // (stockdocs::ActualizarAnticipos: what others did with them stays), the
    // lines, and an invoiced note's paid state carried to its invoice. The
    // header rows updated.
    int EscribirGuardado(db::Statement &s);
    // What the kind's own UPDATE of its header row binds, as the document
    // stands (an order's or a quote's columns); none here. The update form
    // also serves the header memory.
    virtual SqlParams ParametrosPropios(bool actualizacion) const;
    // Where the kind lets a prospective customer stand for its customer (an
    // order, a quote): the prospect it holds. No value here: a note's
    // customer must exist.
    virtual std::optional<TPosibleCliente *> PosibleClienteAdmitido() const;
    // Shared by the saves (AlbaranVentaGuardar.cpp). A note's advance check
    // (may set the paid flag); the series, payment method, customer or
    // prospect and warehouse checks on the check query; the header
    // parameters of the INSERT (insercion) or the UPDATE, but the signature;
    // the failure box of a save or update by type; the information box with
    // the title.
    void ComprobarAnticipo();
    void ComprobarCabecera(db::Query &q);
    SqlParams ParametrosCabecera(bool insercion) const;
    // The row's key among those parameters.
    static const std::vector<std::string> &ClaveFila();
    static void MostrarFalloGuardar(int tipo, const std::exception &e, bool actualizar);
    static void MostrarAviso(const std::string &mensaje);
    // Taking lines from another goods-out document (AlbaranVentaServir.cpp),
    // shared with the order. No line, or only empty entries.
    bool SinLineas() const;
    // The header an empty document takes from the
    // source: new and modified, series (read), now, seller, customer and its
    // name, warehouse, discount, carriage VAT type, the first free number.
    void TomarCabecera(const TSalidaAlmacen &origen, db::Query &q);
    // A copy of the source line appended (not stored yet), the two linked.
    TLineaAlmacen &AnadirLineaEnlazada(TLineaAlmacen &origen);
    // For every linked line the two references, one each way; links cleared.
    void GuardarEnlaces(db::Statement &s);

private:
    // Stock moved by each line times signo (1 out, -1 back), under the flag's guard.
    void MoverStock(db::Statement &s, double signo);
    // The header columns both reads share, TIPO_ to COBRADO in their order;
    // the invoice key and date of an invoiced note from the linked invoice
    // when there is one. With `aux` (the whole read) also the loyalty
    // columns the row has and the carriage VAT type.
    void LeerCabecera(const db::Query &ds, db::Query *aux);
    // NUMEROSALIDA_, SERIE_ and TIPO_ of the header reads.
    SqlParams ClaveCabecera() const;
    // What the header's update binds right after the read (ParametrosCabecera
    // and the kind's ParametrosPropios), for FilaCabecera.
    void RecordarCabecera();
    // A note's first step of an update, before anything is written: the
    // points question, the advance check and the advances taken out. False
    // after its refusal's box.
    bool PrimerPasoNota(db::Statement &s);
    // The order's prospect made a customer: the first free code from 1 to
    // 999999, inserted, linked from the prospect (which is updated), copied
    // into this note, and the user told the new code. False when the
    // customer's insert failed (its box already shown): then neither the
    // prospect nor the note changes.
    bool ConvertirPosibleCliente(TPosibleCliente &posible, db::Query &q, db::Statement &s);
    // ActualizarRapeles (registrar) and DeshacerRapeles.
    void RecalcularRapeles(db::Statement &s, bool registrar);
    // The distinct documents this one's lines refer to (REFERENCIASSALIDA):
    // `filas` takes the rows found, then `agregar` gets the series and number
    // of each of type `tipo`; the statement ends closed. Errors reach the
    // caller.
    void RecorrerReferenciados(db::Statement &s, int tipo, int &filas,
                               const std::function<void(int serie, int numero)> &agregar);
};
