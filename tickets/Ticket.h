#pragma once
// The closed point-of-sale ticket (document type 13): one TICKET row keyed by
// its number and the series of its cash register (CAJA_ stored beside them),
// its sale lines in LINEAVENTA, its payment split in TICKET_FP and, for a sale
// on account, one receivable in VENCIMIENTOTPV. The same object carries the
// ticket while it is open as a parked or a reserved ticket, so one object goes
// from an open table to a closed, numbered ticket.
//
// The ticket's series is its register's (Turno.Caja->Serie); SetSerie and the
// reads keep the document's own Serie equal to it. Reads take the caller's
// query and writes its statement; errors reach the caller. Every save that
// writes several rows (a closed ticket's insert, update and delete, a parked
// or reserved ticket's rewrite and delete) is whole or nothing in the
// caller's transaction: a refusal leaves none of its rows, gives back what it
// changed of the ticket, and is thrown as a db::Error that names the ticket
// in Spanish ("No se ha guardado el ticket 3/41: …"), the engine's codes kept.
#include "documents/DocumentoVenta.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"
#include "framework/SqlEscritura.h"
#include "tickets/LecturaLineasVenta.h"

#include <functional>
#include <memory>
#include <string>

class TVencimientoTPV;
class TPedidoSinqro;

class TTicket : public TDocumentoVenta {
public:
    TTicket();

    // The operations of TDocumento, in slot order.
    // Frees the lines, then the list, the receivable, the payment split, the
    // delivery person and the online order.
    ~TTicket() override;
    // The lines, the receivable (with the customer's balance), the TICKET row
    // (its count is the result, its TICKET_FP rows go with it) and the online
    // order's rows.
    int Eliminar(db::Statement &s) override;
    // Rewrites the stored TICKET row (CAJA_, ID_TERMINAL, ID_TERMINAL_COBRO,
    // ID and TICKETBAI_ID stay as stored; FECHA_APERTURA too with
    // MantenerFechaApertura, IMPRESO too while TicketDef is set), then the
    // lines and the payments. The receivable follows CUENTA, only what
    // changed rewritten (GuardarVencimientoVenta): one with collections or
    // remitted stays with them, its amount and first movement become CUENTA
    // and the customer's DEBE moves by the difference. The flags stay and no
    // callback is called. Returns the TICKET rows updated; with none, nothing
    // else is written.
    int Actualizar(db::Statement &s) override;
    int Insertar(db::Statement &s) override;  // InsertarTicket, the open copy deleted first
    // By number and series: the lines held are freed, the row loaded with
    // SetDatos, the payment split read. Returns the rows found (0 or 1).
    int Consultar(db::Query &q) override;
    void Init() override;  // frees every line and empties the list
    // Each line recomputed (CalcularImportes) and summed into BASE, CUANTIAIVA
    // and CUANTIARECARGO; the customer's discount; the total and taxes
    // rounded to cents with BASE taking the difference; APAGAR the total less
    // BONIFICACION. OnAntesCalcular first and OnCambio last, when set. The
    // query is not used.
    void CalcularTotales(db::Query &q) override;
    // Takes the sold quantities out of the register's warehouse (the article
    // or its breakdown, boxes counted as such, extras, kit components, each
    // dish of a menu once per menu line whatever its size), then the
    // customer's rebates (AplicarRapeles), then OnCambio. All or nothing: a
    // row another terminal holds undoes the whole move and is thrown in
    // Spanish naming the ticket. Nothing records that it ran: a second call
    // takes the stock out again.
    void ActualizarStock(db::Statement &s) override;
    // The same amounts put back, then DeshacerRapeles and OnCambio.
    void DeshacerStock(db::Statement &s) override;
    // VALIDADO 'S'/'N' of the row of this number, register and series.
    int ActualizarValidado(db::Statement &s) override;
    void Reservado13() override {}
    // TICKETBAI_ID of the row of this number, register and series.
    int ActualizarTicketBAI(db::Statement &s) override;
    std::string GetDescripcion() const override { return {}; }
    // How a refused save names the ticket: "el ticket 3/41" (series of its
    // register, number); one not numbered yet "el nuevo ticket de la serie 3".
    std::string NombreDocumento() const override;

    // The operations of TDocumentoVenta, in slot order.
    // Loads the ticket from the current row of a TICKET data set (or one with
    // the same column names), reading the customer and then the lines and the
    // receivable on a query of the data set's transaction. A missing required
    // column or a failing read reaches the caller.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;  // exactly one row of this number and series
    // Every member back to its empty value for the next ticket; what the
    // next ticket inherits (Id, Referencia, NumComanda, CajaAparcado,
    // ID_TERMINAL, the voucher numbering, the rectified ticket, the online
    // order, the new and modified flags) stays.
    int InitCompleto() override;
    // Appends the lines of the LINEAVENTA rows of this number and series (a
    // line with its offer, menu, kit, breakdown and extras), reading what
    // they name on a query of the same transaction; returns the rows read. A
    // line cancelling one not read before it throws std::out_of_range.
    int ConsultarLineas(db::Query &q) override;
    int EliminarLineas(db::Statement &s) override;  // the LINEAVENTA rows; rows deleted
    int GetInicioIdCliBono() const override { return InicioIdCliBono; }
    int GetDelegacion() const override { return Delegacion; }

    // The operations the ticket adds, in slot order.
    // The first free number of the series (rows numbered 0 skipped), which
    // also becomes the ticket's number. The query is left open.
    virtual db::Value GetListaNumeros(db::Query &q);
    // The highest number of the series and register; 0 when there is none.
    virtual int GetUltimoNumero(db::Query &q);
    virtual int ActualizarImpreso(db::Statement &s);  // IMPRESO 'S'/'N'
    // Parked tickets (TICKET_APARCADO, LINEAVENTA_APARCADO), addressed by
    // the parked key (TicketAparcado, SerieAparcado, CajaAparcado) or by the
    // document key (number, register's series). The header row must exist:
    // no operation inserts it.
    // Rewrites the header under the parked key (a closed-ticket reference
    // naming no TICKET row is forgotten first), then the lines and the
    // online order. Returns the header rows updated; 0 means no header had
    // the key (another terminal closed or deleted it) and nothing was written.
    virtual int ActualizarAparcado(db::Statement &s);
    // The lines, the header and (with BorrarComandas) the COMANDA rows of the
    // parked ticket, and its online order; the parked key (and, by document
    // key, the number) back to 0. Returns the header rows deleted.
    virtual int EliminarAparcado(db::Statement &s, bool porClaveAparcado);
    // By document key: the header (its customer must exist in CLIENTE), the
    // kitchen state, the online order of APARCADO 'S' and the lines. Returns
    // the line rows read; 0 when not found or without lines.
    virtual int ConsultarAparcado(db::Query &q);
    // The next parked number (generator ID_TICKETAPARCADO), also set as the
    // document number.
    virtual int GetSiguienteNumeroAparcado(db::Query &q);
    // Reserved tickets (TICKET_RESERVADO, LINEAVENTA_RESERVADO), keyed by the
    // document number alone.
    // The lowest number from 1 that no reserved ticket has, also set as the
    // document number. Only a proposal: nothing is stored.
    virtual db::Value GetListaReservados(db::Query &q);
    // The header and the lines of this number; the rows found (0 or 1). A
    // ticket read so holds the reserved ticket (TicketReservado).
    virtual int ConsultarReservado(db::Query &q);
    // The lines, then the header; the header rows deleted. The ticket no
    // longer holds that reserved ticket.
    virtual int EliminarReservado(db::Statement &s);
    // The header (what the row read held and the ticket did not change stays as stored), then the
    // lines rewritten; the header rows updated, 0 (and nothing written) when
    // no header has the number. Rewritten, the ticket holds it.
    virtual int ActualizarReservado(db::Statement &s);
    // Reprices every line for prices with or without VAT and surcharge (the
    // surcharge on top, or taken out of a price that includes it; the
    // customer's exemption and surcharge decide, except for a line taxed as
    // it was sold, whose rates alone do), after
    // clearing the hotel-room charge and, when asked and the ticket is new or
    // modified, taking the offers off and applying those in force; then the
    // header as CalcularTotales does, with APAGAR the total and BONIFICACION
    // 0. No callback is called.
    virtual void RecalcularLineas(bool preciosConIva, bool preciosConRecargo, bool aplicarOfertas, db::Query &q);
    // The header from the lines' amounts as they stand (no line recomputed),
    // the customer's discount and the rounding, then OnCambio.
    virtual void RecalcularTotales();
    virtual int ActualizarContado(db::Statement &s);
    virtual int ActualizarCambio(db::Statement &s);
    // Every line of the parked ticket (parked key) marked printed for the
    // kitchen, its whole quantity sent and no update pending; the lines held
    // are not changed. Returns the rows updated.
    virtual int MarcarComandaImpresa(db::Statement &s);
    // As ConsultarAparcado, by Id; the online order held is left as it is.
    virtual int ConsultarAparcadoPorId(db::Query &q);
    virtual int ActualizarEnviadoEmail(db::Statement &s);

    // The parts of the parked and reserved operations.
    // The lines written to LINEAVENTA_APARCADO under the parked key, numbered
    // from 0; the number, series and register are given back afterwards, also
    // when a line fails.
    void InsertarLineasAparcado(db::Statement &s);
    // The LINEAVENTA_APARCADO rows (their property values follow them); by
    // parked key or by document key. Returns the rows deleted.
    int EliminarLineasAparcado(db::Statement &s, bool porClaveAparcado);
    // Appends the lines of the parked ticket of the document key, read as the
    // closed ticket's are plus their kitchen marks; within one line, rows come
    // in kitchen-order number order. Returns the rows read.
    int ConsultarLineasAparcado(db::Query &q);
    // The parked header from the current row (the columns newer tables add,
    // HORAENVORDEN among them, read when present), then the customer's code.
    // Errors reach the caller.
    void SetDatosAparcado(const db::Query &ds);
    // The lines written to LINEAVENTA_RESERVADO under the number, numbered
    // from the lowest NUM_LIN they were read or last written with (a list
    // never stored: the counter running on); returns the lines written.
    int InsertarLineasReservado(db::Statement &s);
    // The reserved header from the current row, then the lines read on a
    // query of the same transaction. Errors reach the caller.
    void SetDatosReservado(const db::Query &ds);
    int ConsultarLineasReservado(db::Query &q);   // appends the lines; rows read
    int EliminarLineasReservado(db::Statement &s);  // rows deleted
    // Whether TICKET holds the closed ticket of TicketDef and SerieDef.
    bool ExisteTicketDefinitivo(db::Statement &s);

    // Payments, receivable and rebates (TicketPagos.cpp). Every statement
    // runs on the caller's transaction; errors reach the caller.
    // Rebuilds the payment split from the TICKET_FP rows, in NUMERO order:
    // each method with the description and ledger account stored with its
    // row (the method's own account when the row has none). Rows read.
    int ConsultarFormasPago(db::Query &q);
    // One TICKET_FP row per entry of the split, NUMERO from 0; a blank
    // account is stored NULL. Returns the entries written.
    int InsertarFormasPago(db::Statement &s);
    int EliminarFormasPago(db::Statement &s);  // the ticket's TICKET_FP rows; rows deleted
    // The stored receivable of this number and series (whatever register it
    // was stored under) of the lowest NUMERO becomes Vencimiento (a copy
    // naming this ticket); with none, Vencimiento stays. Rows found.
    int ConsultarVencimiento(db::Query &q);
    // Vencimiento becomes a new receivable of `importe` naming this ticket,
    // for a copy of its customer, dated at the closing, instalment 1, with
    // the concept "Vto. Ticket: " and the register, series and number
    // (001/0002/0000345). Writes nothing.
    void CrearVencimiento(double importe);
    // Stores Vencimiento (none: 0, nothing written) and adds its amount to
    // the customer's stored DEBE and SALDO, by the amount alone so that what
    // other terminals recorded meanwhile stays; the customer in memory
    // follows. Returns the rows of the receivable's insert.
    int InsertarVencimiento(db::Statement &s);
    // Deletes the stored receivables of this number and series (whatever
    // register they were stored under) with their side rows and movements and
    // takes the movements' DEBE and HABER off the stored balance of each
    // receivable's own customer, by the amounts alone (and off the ticket's
    // customer in memory when it is that one); nothing is written to CLIENTE
    // without an amount. Vencimiento in memory stays.
    void EliminarVencimiento(db::Statement &s);
    // Gives each line the agreement of the customer that covers its article,
    // family or subfamily on the opening day (the lowest RAPEL_ when several
    // do), recomputes the agreement and stores the earned amount and the
    // code on the line's row; a line no agreement covers is not touched.
    void AplicarRapeles(db::Statement &s);
    // The same agreements recomputed; the lines' rebate columns set to 0.
    void DeshacerRapeles(db::Statement &s);
    // Entry i of the line list (nullptr for an empty entry); std::out_of_range
    // outside it.
    TLineaVenta *GetLinea(int index) const;
    int GetNumLineas() const;  // the entries that hold a line: NUMLINEAS
    // ActualizarContado, ActualizarCambio (with OBSERVACIONES) and
    // ActualizarEnviadoEmail ('S'/'N') rewrite their columns of the row of
    // this number and series; each returns the rows affected.

    // Offers (TicketOfertas.cpp). Every applied offer is taken off the lines
    // (the price an X-for-Y gift replaced restored, split lines left split);
    // returns the lines cleared.
    int LimpiarOfertas();
    // The offers in force at the shift's opening applied to the lines free
    // for them (no offer yet, no manual discount, no redeemed points), line
    // by line in list order, loading each line's offers on the query. An
    // X-for-Y offer may split a line, inserting the remainder right after it
    // and moving the later lines one position on: apply offers before the
    // ticket's lines are first sent to the kitchen.
    void AplicarOfertas(db::Query &q);

    // Writing (TicketEscritura.cpp). When asked, the open copy the closed
    // ticket takes the place of: the parked one by its parked key and the
    // reserved one it holds (TicketReservado), each with its lines. A copy the
    // ticket holds that is gone already was closed (or deleted) by another
    // register: the save is refused whole, naming the ticket and the copy,
    // and nothing is stored. Then the TICKET row, the online order again for
    // the closed ticket, the lines, the receivable with the customer's DEBE,
    // the payments; then the ticket is neither new nor modified and OnCambio
    // is called. Returns the TICKET rows inserted.
    int InsertarTicket(db::Statement &s, bool eliminarAparcado);
    // Every line into LINEAVENTA at its list position, numbered from 0; with
    // TicketDef set, under the register stored with the TICKET row (the
    // shift's register gets its code back however this ends).
    void InsertarLineas(db::Statement &s);

    // The series of the ticket: its register's, and the document's own.
    int GetSerie() const;
    void SetSerie(int serie);

    int GetNumeroTemporal() const { return NumeroTemporal; }
    void SetImporteVarsimo(double value) { ImporteVarsimo = value; }
    void SetHabitacionVarsimo(const std::string &value) { HabitacionVarsimo = value; }
    void SetCargadoAparcado(bool value) { CargadoAparcado = value; }
    void SetNumComanda(int value) { NumComanda = value; }
    void SetTicketDef(int value) { TicketDef = value; }
    void SetSerieDef(int value) { SerieDef = value; }
    void SetTicketAparcado(int value) { TicketAparcado = value; }
    void SetSerieAparcado(int value) { SerieAparcado = value; }
    void SetCajaAparcado(int value) { CajaAparcado = value; }
    bool GetValidadoAparcado() const { return ValidadoAparcado; }
    void SetValidadoAparcado(bool value) { ValidadoAparcado = value; }
    void SetReferencia(const std::string &value) { Referencia = value; }
    void SetId(const std::string &value) { Id = value; }

    bool LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                      bool &divisionSimple) const override;

    // Members, in this order.
    int NumeroTemporal = 0;       // NDOC of the LINEAVENTA_TEMP rows
    db::DateTime FechaApertura;   // FECHAAPERTURA
    double ImporteVarsimo = 0.0;  // VARSIMO: charged to a hotel room, an amount like any other
    std::string HabitacionVarsimo;  // HABITACION_VARSIMO
    bool Impreso = true;          // IMPRESO
    bool ImpresoBorrador = false;  // IMPRESOBORRADOR of the parked ticket
    bool CargadoAparcado = false;  // holds a parked ticket read or written
    int NumComanda = 0;           // NUMCOMANDA
    std::string Referencia;       // REFERENCIA
    db::DateTime HoraImpCuenta;   // HORAIMPCUENTA
    bool BorrarComandas = false;  // deleting the parked ticket takes its kitchen orders
    db::DateTime HoraEnvOrden;    // HORAENVORDEN of the parked ticket
    std::string EstadoPrep = "0";  // highest preparation state of the parked lines
    std::string Id;               // ID
    std::string TpvpcCecabank;    // TPVPC_CECABANK
    std::string TpvpcRedsys;      // TPVPC_REDSYS
    std::unique_ptr<TVendedor> Repartidor;  // REPARTIDOR_, NOMREPARTIDOR
    std::unique_ptr<TVencimientoTPV> Vencimiento;  // the receivable of a sale on account, or none
    std::unique_ptr<TPedidoSinqro> PedidoSinqro;   // the online order served, or none
    int TicketDef = 0;            // TICKET_DEF: the closed ticket a parked one became
    int SerieDef = 0;             // SERIE_DEF
    int TicketAparcado = 0;       // TICKET_ of the parked ticket
    int SerieAparcado = 0;        // SERIE_ of the parked ticket
    int CajaAparcado = 0;         // CAJA_ of the parked ticket
    // The reserved ticket this one holds (read or rewritten as one), whose
    // place its closing takes; 0 when none. Reading a parked or closed
    // ticket, deleting the reserved one and closing it let it go.
    int TicketReservado = 0;
    int MaxOrdenEnviado = 0;      // MAXORDENVIADO: highest course order sent
    int InicioIdCliBono = 0;      // numbering block of the customer vouchers issued
    int Delegacion = -1;          // branch stored with them (-1: none)
    int NumeroTicketRect = 0;     // NUMERO_TICKET_RECT: the ticket this one rectifies
    int SerieTicketRect = 0;      // SERIE_TICKET_RECT
    bool ValidadoAparcado = false;  // VALIDADO of the parked ticket
    // The header row read (closed, parked or reserved) and the table it was
    // read from: a rewrite of that same row gives back every value this
    // ticket did not change (a lower-case flag, a NULL, a code that names no
    // row). A ticket writes the SINCRONIZADO it read ('S' or 'N'), not always
    // 'N': saved unchanged it keeps its stored mark, and a save that changes
    // anything writes the ticket's own.
    framework::TFilaLeida CabeceraLeida{framework::Reenvio::AlCambiar};
    std::string TablaCabeceraLeida;

    // Which table a line reading walks: each keeps its own columns.
    using Lectura = LecturaLineas;

private:
    // The parked reads: the header of the open query's first row, the
    // kitchen state, the online order (when the query has SINQ_ID), the lines.
    int LeerAparcado(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params);
    void LeerTurno(const db::Query &ds);     // TICKET_, TURNO, seller, CAJA_, ALMACEN_, FECHA_APERTURA
    void LeerImportes(const db::Query &ds);  // IMPORTEDTO … RECARGO3 of the current row
    // The header columns the parked and reserved rewrites share, CAJA_ given.
    SqlParams ColumnasAbiertas(int caja) const;
    SqlParams ColumnasTicket() const;  // every column of the TICKET row
    SqlParams ColumnasAparcado() const;  // the SET columns of the TICKET_APARCADO rewrite
    SqlParams ColumnasReservado() const;  // the SET columns of the TICKET_RESERVADO rewrite
    // The header row of `tabla` starts being remembered from the data set's
    // current row; Escritos gives what its rewrite writes once the read ends.
    void RecordarCabecera(const db::Query &ds, const char *tabla);
    void OlvidarCabecera();
    // `valores` (with their key) as the rewrite of the row of `tabla` writes
    // them: the values still as read take back what the row held.
    void DevolverCabecera(SqlParams &valores, const char *tabla) const;

    // The statements of this ticket's row: number and series (and register).
    SqlParams Clave() const;
    SqlParams ClaveCaja() const;
    int ActualizarMarca(db::Statement &s, const std::string &columna, bool valor);

    // Every save that writes several rows runs `escribir` in one savepoint of
    // the statement's transaction (framework::GuardarEntero): a refusal undoes
    // every row it wrote and what it changed of the ticket in memory (what
    // any sale's save changes, RecordarVenta; its parked and final keys; its
    // online order's key), so the user can save it again; it reaches
    // the caller as a db::Error naming the ticket (`registro`) in Spanish, the
    // engine's codes kept.
    // A delete (`escritura` Eliminar) says so in its refusal.
    int GuardarEntero(db::Statement &s, const std::string &registro, const std::function<int()> &escribir,
                      framework::Escritura escritura = framework::Escritura::Guardar);
    std::string NombreAparcado() const;   // "el ticket aparcado 5/700"
    std::string NombreReservado(int numero) const;  // "el ticket reservado 4"
    // The rows Actualizar writes, inside its save.
    int ActualizarFilas(db::Statement &s);
    // The rows EliminarAparcado deletes, inside the save that calls it.
    int EliminarFilasAparcado(db::Statement &s, bool porClaveAparcado);
    // The lines and the header of reserved ticket `numero`; the header rows
    // deleted.
    int EliminarFilasReservado(db::Statement &s, int numero);
    // Closing: the parked and the reserved copy the ticket holds deleted,
    // each required to be there still (framework::ExigirOrigen).
    void QuitarCopiasAbiertas(db::Statement &s);
};
