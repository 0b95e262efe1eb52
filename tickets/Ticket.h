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
// query and writes its statement; errors reach the caller.
#include "documents/DocumentoVenta.h"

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
    // (its count is the result) and the online order's rows. TICKET_FP stays.
    int Eliminar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;  // the ticket's writing: nothing yet, 0
    int Insertar(db::Statement &s) override;    // the ticket's writing: nothing yet, 0
    // By number and series: the lines held are freed, the row loaded with
    // SetDatos, the payment split read. Returns the rows found (0 or 1).
    int Consultar(db::Query &q) override;
    void Init() override;  // frees every line and empties the list
    void CalcularTotales(db::Query &q) override;    // the recalculation: nothing yet
    void ActualizarStock(db::Statement &s) override;  // the recalculation: nothing yet
    void DeshacerStock(db::Statement &s) override;    // the recalculation: nothing yet
    // VALIDADO 'S'/'N' of the row of this number, register and series.
    int ActualizarValidado(db::Statement &s) override;
    void Reservado13() override {}
    int ActualizarTicketBAI(db::Statement &s) override;  // the payments' part: nothing yet, 0
    std::string GetDescripcion() const override { return {}; }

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
    // Parked, reserved tickets, recalculation and payments: declared here,
    // each does nothing and returns 0 until its part of the ticket is built.
    virtual int ActualizarAparcado(db::Statement &s);
    virtual int EliminarAparcado(db::Statement &s, bool porClaveAparcado);
    virtual int ConsultarAparcado(db::Query &q);
    virtual int GetSiguienteNumeroAparcado(db::Query &q);
    virtual db::Value GetListaReservados(db::Query &q);
    virtual int ConsultarReservado(db::Query &q);
    virtual int EliminarReservado(db::Statement &s);
    virtual int ActualizarReservado(db::Statement &s);
    virtual void RecalcularLineas(bool preciosConIva, bool preciosConRecargo, bool aplicarOfertas, db::Query &q);
    virtual void RecalcularTotales();
    virtual int ActualizarContado(db::Statement &s);
    virtual int ActualizarCambio(db::Statement &s);
    virtual int MarcarComandaImpresa(db::Statement &s);
    virtual int ConsultarAparcadoPorId(db::Query &q);
    virtual int ActualizarEnviadoEmail(db::Statement &s);

    // The payment split and the receivable as the reading and the delete use
    // them: nothing yet.
    int ConsultarFormasPago(db::Query &q);
    int ConsultarVencimiento(db::Query &q);
    int EliminarVencimiento(db::Statement &s);

    // The series of the ticket: its register's, and the document's own.
    int GetSerie() const;
    void SetSerie(int serie);

    int GetNumeroTemporal() const { return NumeroTemporal; }
    void SetImporteVarsimo(float value) { ImporteVarsimo = value; }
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
    float ImporteVarsimo = 0.0f;  // VARSIMO: charged to a hotel room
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
    int MaxOrdenEnviado = 0;      // MAXORDENVIADO: highest course order sent
    int InicioIdCliBono = 0;      // numbering block of the customer vouchers issued
    int Delegacion = -1;          // branch stored with them (-1: none)
    int NumeroTicketRect = 0;     // NUMERO_TICKET_RECT: the ticket this one rectifies
    int SerieTicketRect = 0;      // SERIE_TICKET_RECT
    bool ValidadoAparcado = false;  // VALIDADO of the parked ticket

private:
    // The statements of this ticket's row: number and series (and register).
    SqlParams Clave() const;
    SqlParams ClaveCaja() const;
    int ActualizarMarca(db::Statement &s, const std::string &columna, bool valor);
};
