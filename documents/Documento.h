#pragma once
// Root of every document of the suite: quotes, orders, delivery notes,
// invoices, point-of-sale invoices and tickets, on the sales and the purchase
// side. Not a TObjetoGestion: a document is keyed by its type code, its
// series and its number, and has its own persistence interface.
//
// Like every business object a document owns no connection: reads take the
// caller's query, writes the caller's statement, and nothing commits. The
// operations written here catch nothing: errors reach the caller.
//
// Type codes (TIPO_): 8 quote, 9 order, 10 delivery note, 11 invoice,
// 12 point-of-sale invoice, 13 ticket, 20 transfer sheet, 21 inventory sheet,
// 22 manufacturing sheet, 29 rectifying sales invoice.
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/Picture.h"
#include "framework/Recuerdo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TArticulo;
class TSerie;
class TContacto;
class TConjuntoFicherosDocumento;
class TTarjetaFidelizacion;

// One line as the loyalty points see it: its article's code, subfamily and
// brand, and the amount that earns.
struct TLineaPuntos {
    std::string articulo;
    std::string subfamilia;
    std::string marca;
    double importe = 0.0;
};

// A notification bound to its object; documents fire it with a null sender.
using TNotifyEvent = std::function<void(void *sender)>;

class TDocumento {
public:
    TDocumento();
    TDocumento(const TDocumento &) = delete;
    TDocumento &operator=(const TDocumento &) = delete;

    // The virtual operations, in this order.
    virtual ~TDocumento();
    virtual int Eliminar(db::Statement &s) = 0;    // the document with its lines
    virtual int Actualizar(db::Statement &s) = 0;
    virtual int Insertar(db::Statement &s) = 0;
    virtual int Consultar(db::Query &q) = 0;       // by type, series and number
    virtual void Init() = 0;                       // an empty new document
    virtual void CalcularTotales(db::Query &q);    // from the lines; nothing here
    virtual void ActualizarStock(db::Statement &s);  // apply the lines' stock; nothing here
    virtual void DeshacerStock(db::Statement &s);    // undo it; nothing here
    // The totals (on a query of the statement's own transaction), then the
    // insert while the new flag is set, else the update; returns what that
    // returned, so a caller can tell a refused or failed save (0 from the
    // documents that report their own failures) and roll back.
    virtual int Guardar(db::Statement &s);
    virtual int ActualizarValidado(db::Statement &s);  // nothing here; 0
    virtual void Reservado11();
    virtual void Reservado12();
    virtual void Reservado13() = 0;  // every concrete document: nothing
    virtual void Reservado14();
    // Drops the signature picture and its date (a date without a picture
    // stays); a direct invoice also drops that of the invoice it contains.
    virtual void ClearFirma();
    // Adds the loyalty points the document earns under the card's type to the
    // points movement; never resets it. Only sales delivery notes (and the
    // orders and quotes derived from them), tickets and point-of-sale invoices
    // earn points. netos: tickets and point-of-sale invoices count the lines'
    // amounts without taxes. The query serves the rule lookups. Returns 0.
    virtual int CalcularPuntos(db::Query &q, TTarjetaFidelizacion &tarjeta, bool netos);
    // Stores TICKETBAI_ID in the row of a sales invoice (FACTURA) or a
    // purchase invoice (FACTURACOMPRA), direct invoices included; returns the
    // rows affected. Other documents return 0 without touching the statement
    // (nothing here: the invoices override it).
    virtual int ActualizarTicketBAI(db::Statement &s);
    virtual std::string GetDescripcion() const = 0;  // "Albarán de Venta : 0001/0000012"
    // How a refused save names the document to the user, after "No se ha
    // guardado " ("el albarán de venta 3/103"); here its description.
    virtual std::string NombreDocumento() const;
    // Loads the signature from the row: a NULL picture column drops the
    // picture, an absent one keeps it; a NULL or absent date keeps the date.
    virtual void CargarFirma(const db::Query &ds, const std::string &campoFirma, const std::string &campoFecha);
    // Binds the signature into the statement, whose SQL the caller has set and
    // then runs: the picture's bytes in their own format, or NULL without a
    // picture (or with an empty one); the date, or NULL when its whole-day
    // part is 0 or less.
    virtual void GuardarFirma(db::Statement &s, const std::string &paramFirma, const std::string &paramFecha);

    // The lines that earn loyalty points, with the moment whose rules count and
    // whether the amounts are divided on 32-bit floating values (tickets).
    // False: the document earns no points (nothing here: the delivery notes,
    // tickets and point-of-sale invoices override it).
    virtual bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                              bool &divisionSimple) const;
    // What a serving from this document (its lines served into a delivery
    // note, ordered or bought) changes of it in memory, for a refused
    // serving to put back: its served state here; an order adds its own.
    virtual void RecordarServido(framework::TRecuerdo &r);
    // The served state a serving stored for this document (SERVIDO: 0
    // pending, 1 in part, 2 whole); an order adds its own state.
    virtual void MarcarServido(int servido);

    int GetTipo() const { return Tipo; }
    void SetTipo(int value) { Tipo = value; }
    int GetNumero() const { return Numero; }
    void SetNumero(int value) { Numero = value; }
    db::DateTime GetFecha() const { return Fecha; }
    void SetFecha(db::DateTime value) { Fecha = value; }
    bool GetStockActualizado() const { return StockActualizado; }
    void SetStockActualizado(bool value) { StockActualizado = value; }
    bool GetEFacturado() const { return EFacturado; }
    void SetEFacturado(bool value) { EFacturado = value; }
    bool GetCobrado() const { return Cobrado; }
    void SetCobrado(bool value) { Cobrado = value; }
    double GetPorRecFinanciero() const { return PorRecFinanciero; }
    void SetPorRecFinanciero(double value) { PorRecFinanciero = value; }
    double GetImporteRecFinanciero() const { return ImporteRecFinanciero; }
    void SetImporteRecFinanciero(double value) { ImporteRecFinanciero = value; }
    void SetTotal(double value) { Total = value; }
    bool GetSincronizado() const { return Sincronizado; }
    void SetSincronizado(bool value) { Sincronizado = value; }
    bool GetEFacturaEnviada() const { return EFacturaEnviada; }
    void SetEFacturaEnviada(bool value) { EFacturaEnviada = value; }
    void SetIdTerminal(const std::string &value) { IdTerminal = value; }
    void SetPuntosFidelizacion(int value) { PuntosFidelizacion = value; }
    const std::string &GetTarjetaFidelizacion() const { return TarjetaFidelizacion; }
    void SetTarjetaFidelizacion(const std::string &value) { TarjetaFidelizacion = value; }
    bool GetNuevo() const { return Nuevo; }
    void SetNuevo(bool value) { Nuevo = value; }
    bool GetModificado() const { return Modificado; }
    void SetModificado(bool value) { Modificado = value; }
    bool GetMueveStock() const { return MueveStock; }
    void SetMueveStock(bool value) { MueveStock = value; }
    void SetEsDocumentoAlmacen(bool value) { EsDocumentoAlmacen = value; }
    bool GetFacturado() const { return Facturado; }
    void SetFacturado(bool value) { Facturado = value; }
    void SetEsDocumentoVentaCompra(bool value) { EsDocumentoVentaCompra = value; }
    bool GetValidado() const { return Validado; }
    void SetValidado(bool value) { Validado = value; }
    bool GetEsPedido() const { return EsPedido; }
    void SetEsPedido(bool value) { EsPedido = value; }
    int GetEstadoServido() const { return EstadoServido; }
    void SetEstadoServido(int value) { EstadoServido = value; }
    bool GetEsPresupuesto() const { return EsPresupuesto; }
    void SetEsPresupuesto(bool value) { EsPresupuesto = value; }
    int GetEstadoPedido() const { return EstadoPedido; }
    void SetEstadoPedido(int value) { EstadoPedido = value; }
    bool GetEnviadoEmail() const { return EnviadoEmail; }
    void SetEnviadoEmail(bool value) { EnviadoEmail = value; }

    // The caption: the display name, " : " and the series and number padded
    // to 4 and 7 digits ("Albarán Venta : 0001/0000012").
    std::string Leyenda() const;

protected:
    // The TICKETBAI_ID update of an invoice row: FACTURA keyed by SERIE_, or
    // FACTURACOMPRA keyed by SERIEFAC_, with this document's number and series.
    int ActualizarTicketBAIFactura(db::Statement &s, bool compra);
    // A line of `articulo` earning on `importe`.
    static TLineaPuntos LineaPuntos(const TArticulo &articulo, double importe);
    // The first free number of a series, from the open query of its distinct
    // numbers (column 0, ascending), which stays open: numbers 0 skipped,
    // then the first of 1, 2, ... missing (after a complete run 1..k, k + 1).
    static int PrimerNumeroLibre(db::Query &q);

public:
    // Fields, in this order.
    TNotifyEvent OnCambio;         // after totals, stock changes and saves
    TNotifyEvent OnAntesCalcular;  // when a CalcularTotales begins
    int Tipo = 0;                  // TIPO_
    std::unique_ptr<TSerie> Serie;  // its SERIE_ is the row's series
    int Numero = 0;                // 0: not numbered yet
    db::DateTime Fecha;            // FECHA
    bool StockActualizado = false;  // STOCK
    bool EFacturado = false;        // EFACTURADO
    bool Cobrado = true;            // COBRADO (sales) or PAGADO (purchases)
    double PorRecFinanciero = 0.0;  // PORRECFINANCIERO
    double ImporteRecFinanciero = 0.0;  // IMPORTERECFINANCIERO
    double Total = 0.0;             // with taxes: TOTAL, or IMPORTETOTAL of tickets and point-of-sale invoices
    bool Sincronizado = false;      // SINCRONIZADO
    bool SinValidaciones = false;   // delivery notes skip their customer and supplier checks
    bool EFacturaEnviada = false;   // EFAC_ENVIADA
    std::string IdTerminal;         // ID_TERMINAL
    db::Query *QueryAux = nullptr;  // not owned; the delivery notes' insert reads on it when set
    int FDIRECTA = 0;               // 1 on the invoice half of a direct invoice
    int PuntosFidelizacion = 0;     // TFIDE_MOV_PUNTOS
    std::string TarjetaFidelizacion;  // TFIDE_NUMERO_
    TContacto *Contacto = nullptr;  // the sales invoice's own; not deleted here
    std::unique_ptr<TConjuntoFicherosDocumento> Ficheros;  // documents with a file table
    std::string NombreClase = "TDocumento";  // each constructor writes its own class name
    std::string Nombre;               // display name: "Albarán Venta", "Pedido Compra"…
    std::string CodigoCorto;          // short code: "ALBV", "PEDC"…
    int Interruptor = 0;              // while 0 an invoice's delete asks about a direct invoice's note
    db::DateTime FechaFirma;         // ..._FECHAFIRMA
    std::unique_ptr<TPicture> Firma;  // ..._FIRMA, or none
    int TICKETBAI_ID = 0;
    bool Nuevo = true;
    bool Modificado = false;
    bool MueveStock = false;          // receipts and delivery notes
    bool EsDocumentoAlmacen = false;
    bool Facturado = false;           // FACTURADO
    bool EsDocumentoVentaCompra = false;
    bool Validado = false;            // VALIDADO
    bool EsPedido = false;
    int EstadoServido = 0;            // SERVIDO: 0 pending, 1 and 2 served
    bool EsPresupuesto = false;
    int EstadoPedido = 0;             // PEDIDO: 0 none, 1 and 2 ordered
    bool EnviadoEmail = false;        // ENVIADO_EMAIL
    std::string CID;                  // CID, read when the row has it
    // The NUM_LIN the next line row takes: a document sets it to 0 before it
    // writes its lines and every line row written increments it.
    int NumLinea = 0;
};

// What any document's save changes in its own memory before its rows are
// kept: the number a new document takes, whether it is new or modified, its
// paid state and whether its stock was applied. A refused save puts them back, so the user can save the
// document again (each kind adds what else its save changes: the stock
// documents' lines and advances, the invoices' gathered advances).
class TDocumentoAntesDeGuardar {
public:
    explicit TDocumentoAntesDeGuardar(TDocumento &d)
        : d_(&d), numero_(d.Numero), nuevo_(d.Nuevo), modificado_(d.Modificado), cobrado_(d.Cobrado),
          stock_(d.StockActualizado) {}
    void Restaurar() const {
        d_->Numero = numero_;
        d_->Nuevo = nuevo_;
        d_->Modificado = modificado_;
        d_->Cobrado = cobrado_;
        d_->StockActualizado = stock_;
    }

private:
    TDocumento *d_;
    int numero_;
    bool nuevo_, modificado_, cobrado_, stock_;
};
