/*
 * Reads, numbers, marks and deletes a ticket through its TICKET row, and resets it in memory. A
 * read remembers the header row with the name of its table, fills the shift, customer, place and
 * amounts, and then fetches the lines and the due date; DevolverCabecera can later hand the
 * remembered columns to a write on the same table. Eliminar goes through GuardarEntero, which
 * records the members a write may change before it starts. The series is held both by the register
 * and by the ticket, and the keys take the register's.
 */
#include "tickets/Ticket.h"

#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "tickets/ConjuntoDocsVenta.h"
#include "tickets/LineaVenta.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <optional>
#include <utility>
#include <vector>

TTicket::TTicket() : Repartidor(std::make_unique<TVendedor>()) {
    NombreClase = "TTicket";
    SetTipo(13);
    Lineas = std::make_unique<TListaLineasVenta>();
    BASE = 0.0;
    OBSERVACIONES.clear();
    ImportesFP = std::make_unique<TConjuntoImportesFP>();
}

TTicket::~TTicket() {
    Init();
    Lineas.reset();
    Vencimiento.reset();
    ImportesFP.reset();
    Repartidor.reset();
    PedidoSinqro.reset();
}

// ---- Key ----------------------------------------------------------------------

int TTicket::GetSerie() const { return Turno.Caja->Serie.SERIE_; }

// Both copies are set together: GetSerie, and with it the keys, reads the register's, so setting
// only the ticket's own would leave the queries on the old series.
void TTicket::SetSerie(int serie) {
    Turno.Caja->Serie.SetSerie(serie);
    Serie->SetSerie(serie);
}

SqlParams TTicket::Clave() const { return {{"TICKET_", Numero}, {"SERIE_", GetSerie()}}; }

SqlParams TTicket::ClaveCaja() const {
    return {{"TICKET_", Numero}, {"CAJA_", Turno.Caja->CAJA_}, {"SERIE_", GetSerie()}};
}

// ---- How a refused save names it -------------------------------------------------

std::string TTicket::NombreDocumento() const {
    // Series 3 and number 15 give "el ticket 3/15"; number 0 gives "el nuevo ticket de la serie
    // 3", or just "el nuevo ticket" when the series is 0 too.
    const int serie = GetSerie();
    if (Numero > 0) return "el ticket " + std::to_string(serie) + "/" + std::to_string(Numero);
    return "el nuevo ticket" + (serie > 0 ? " de la serie " + std::to_string(serie) : std::string());
}

std::string TTicket::NombreAparcado() const {
    return "el ticket aparcado " + std::to_string(SerieAparcado) + "/" + std::to_string(TicketAparcado);
}

std::string TTicket::NombreReservado(int numero) const { return "el ticket reservado " + std::to_string(numero); }

// ---- All or nothing -------------------------------------------------------------

int TTicket::GuardarEntero(db::Statement &s, const std::string &registro, const std::function<int()> &escribir,
                           framework::Escritura escritura) {
    // The memory must be complete before escribir runs, because it takes the values as they stand
    // now. A member that a write starts to change has to be added here, or it would keep the value
    // of a save that was undone.
    framework::TRecuerdo memoria;
    RecordarVenta(*this, memoria, Vencimiento);
    memoria.Copia(CargadoAparcado, TicketAparcado, SerieAparcado, CajaAparcado, TicketDef, SerieDef, TicketReservado);
    if (PedidoSinqro)
        // Put back on the order the ticket holds then, whichever object holds it.
        memoria.Y([this, ticket = PedidoSinqro->Ticket, serie = PedidoSinqro->Serie,
                   aparcado = PedidoSinqro->Aparcado, estado = PedidoSinqro->Estado] {
            // Checked again at this moment, since the writing may have dropped the order after its
            // four values were captured.
            if (!PedidoSinqro) return;
            PedidoSinqro->Ticket = ticket;
            PedidoSinqro->Serie = serie;
            PedidoSinqro->Aparcado = aparcado;
            PedidoSinqro->Estado = estado;
        });
    return framework::EscribirEntero(s, registro, escritura, memoria, escribir);
}

// ---- Lines and reset ----------------------------------------------------------

void TTicket::Init() {
    // Empties the lines and nothing else; InitCompleto is the full reset. Consultar calls this
    // before building its key, so Numero and the series must stay untouched here.
    if (Lineas) Lineas->clear();
}

int TTicket::InitCompleto() {
    Init();
    Vencimiento.reset();
    FECHACIERRE = db::DateTime();

    // The shift: its opening date-time and time of day stay.
    Turno.SetTurno(0);
    Turno.Valor2 = Turno.Valor3 = Turno.Valor4 = 0.0;
    Turno.Indicador1 = Turno.Indicador2 = false;
    Turno.Caja->Init();
    // The register has just been reset, so the ticket's own series is taken from it again to keep
    // the two equal.
    Serie->SetSerie(GetSerie());

    // The place: its code stays, its kind goes; Init clears the rest and
    // empties its documents.
    Localizador.Init();
    Localizador.SetTipo(std::string());

    Vendedor.Init();
    Cliente.Init();

    Numero = 0;
    NumeroTemporal = 0;
    NumLinea = 0;
    PORCOMI_VENDEDOR = 0.0;
    NOMCLI.clear();
    Total = 0.0;
    PORDTO = IMPORTEDTO = BASE = CUANTIAIVA = CUANTIARECARGO = 0.0;
    BASE1 = BASE2 = BASE3 = BASEEXENTA = 0.0;
    IMPORTEIVA1 = IMPORTEIVA2 = IMPORTEIVA3 = 0.0;
    RECARGO1 = RECARGO2 = RECARGO3 = 0.0;
    CONTADO = CUENTA = TARJETA = VALE = 0.0;
    InitImportesFP(0.0);
    Validado = false;

    FechaApertura = db::DateTime();
    CAMBIO = 0.0;
    ImporteVarsimo = 0.0;
    HabitacionVarsimo.clear();
    Impreso = true;
    ImpresoBorrador = false;
    CargadoAparcado = false;
    MantenerFechaApertura = false;
    BONIFICACION = APAGAR = 0.0;
    Sincronizado = false;
    OBSERVACIONES.clear();

    TicketDef = SerieDef = TicketAparcado = SerieAparcado = MaxOrdenEnviado = TicketReservado = 0;
    ValidadoAparcado = false;
    HoraImpCuenta = HoraEnvOrden = db::DateTime();
    EstadoPrep = "0";
    ID_TERMINAL_COBRO.clear();
    TarjetaFidelizacion.clear();
    TpvpcRedsys.clear();
    TpvpcCecabank.clear();
    PuntosFidelizacion = 0;
    TICKETBAI_ID = 0;

    Repartidor->Init();
    // The remembered row belongs to the ticket just cleared; left in place, DevolverCabecera could
    // hand its columns to the next ticket saved.
    OlvidarCabecera();
    return 0;
}

// ---- The header row read ----------------------------------------------------------

void TTicket::RecordarCabecera(const db::Query &ds, const char *tabla) {
    CabeceraLeida.Leer(ds);
    TablaCabeceraLeida = tabla;
}

void TTicket::OlvidarCabecera() {
    CabeceraLeida.Olvidar();
    TablaCabeceraLeida.clear();
}

void TTicket::DevolverCabecera(SqlParams &valores, const char *tabla) const {
    // Columns go back only to the table they were read from: a row read from "TICKET" is given for
    // "TICKET" and leaves valores untouched for another table. After OlvidarCabecera no table name
    // matches.
    if (TablaCabeceraLeida == tabla) CabeceraLeida.Devolver(valores);
}

// ---- Reading ------------------------------------------------------------------

bool TTicket::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT TICKET_ FROM TICKET WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"}, Clave());
    q.open();
    const bool existe = q.recordCount() == 1;
    q.close();
    return existe;
}

int TTicket::Consultar(db::Query &q) {
    Init();
    framework::SetSql(q, {"SELECT * FROM TICKET WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"}, Clave());
    q.open();
    if (!q.isEmpty()) {
        q.first();
        SetDatos(q);
    }
    // Counted while q still holds this result, since the next line hands the same query on.
    const int n = q.recordCount();
    ConsultarFormasPago(q);
    // The payments read, OTRASFP is what a save writes again.
    if (n > 0) CabeceraLeida.Escritos(ColumnasTicket(), {"TICKET_", "SERIE_"});
    q.close();
    return n;
}

void TTicket::SetDatos(const db::Query &ds) {
    RecordarCabecera(ds, "TICKET");
    TicketReservado = 0;
    // The lookups get a query of their own, because ds is still being read.
    db::Query work(ds.transaction());
    auto f = [&ds](const char *name) { return ds.field(name); };
    auto flag = [&ds](const char *name) { return MarcaSi(ds.field(name).asString()); };

    // Numero comes from here and the series from the next line; together they are the ticket's
    // key, so both precede the reading of the lines and the due date.
    LeerTurno(ds);
    SetSerie(f("SERIE_").asInteger());
    if (ds.hasField("CID")) CID = f("CID").asString();

    Cliente.SetCodigo(f("CLIENTE_").asInteger());
    // Has to come before NOMCLI and PORDTO are applied below, or the customer's current name and
    // discount would replace the stored ones.
    Cliente.Consultar(work);

    Localizador.SetCodigo(f("LOCALIZADOR").asString());
    Localizador.SetTipo(f("TIPOLOCALIZADOR").asString());
    Localizador.SetNComensales(f("NCOMENSALES").asInteger());
    FechaApertura = f("FECHAAPERTURA").asDateTime();
    FECHACIERRE = f("FECHACIERRE").asDateTime();

    // The name and the discount stored with the ticket win over the customer's.
    const std::string nomcli = f("NOMCLI").asString();
    Cliente.SetNombre(nomcli);
    SetNombreCliente(nomcli);
    PORDTO = f("PORDTO").asFloat();
    Cliente.SetDto(PORDTO);
    LeerImportes(ds);
    CAMBIO = f("CAMBIO").asFloat();
    Impreso = flag("IMPRESO");
    Validado = flag("VALIDADO");
    BONIFICACION = f("BONIFICACION").asFloat();
    APAGAR = f("APAGAR").asFloat();
    Sincronizado = flag("SINCRONIZADO");
    SetObservaciones(f("OBSERVACIONES").asString());

    // Columns that older tables lack.
    LeerColumnasOpcionalesVenta(*this, ds);
    if (ds.hasField("SERIE_TICKET_RECT")) SerieTicketRect = f("SERIE_TICKET_RECT").asInteger();
    if (ds.hasField("NUMERO_TICKET_RECT")) NumeroTicketRect = f("NUMERO_TICKET_RECT").asInteger();

    // Drops lines held from before, so that a repeated read starts from an empty list.
    Init();
    ConsultarLineas(work);
    ConsultarVencimiento(work);
    CabeceraLeida.Escritos(ColumnasTicket(), {"TICKET_", "SERIE_"});
    // The ticket is stored: saving it again updates its row.
    SetNuevo(false);
    SetModificado(false);
}

// The number, the shift with its register, warehouse and opening, and the
// seller, as every ticket table names them.
void TTicket::LeerTurno(const db::Query &ds) {
    const auto f = [&ds](const char *name) { return ds.field(name); };
    Numero = f("TICKET_").asInteger();
    Turno.SetTurno(f("TURNO").asInteger());
    Vendedor.SetVendedor(f("VENDEDOR_").asString());
    Vendedor.SetNombre(f("NOMVENDEDOR").asString());
    Turno.Caja->SetCodigo(f("CAJA_").asInteger());
    Turno.Caja->Almacen.SetCodigo(f("ALMACEN_").asString());
    Turno.SetFechaApertura(f("FECHA_APERTURA").asDateTime());
}

// The amounts after the discount percentage, IMPORTEDTO to RECARGO3, as
// every ticket table names them.
void TTicket::LeerImportes(const db::Query &ds) {
    LeerTotales(ds);
    ImporteVarsimo = ds.field("VARSIMO").asFloat();
    HabitacionVarsimo = ds.field("HABITACION_VARSIMO").asString();
    LeerDesgloseImpuestos(ds);
}

// ---- Numbering ----------------------------------------------------------------

db::Value TTicket::GetListaNumeros(db::Query &q) {
    // Looks at all registers of the series, because a ticket is identified by number and series
    // alone. The result is also left in Numero, so asking for a number changes this ticket's key.
    framework::SetSql(q, {"SELECT DISTINCT ticket_ FROM ticket WHERE serie_=:serie_ ORDER BY ticket_ ASC;"},
                      {{"serie_", GetSerie()}});
    q.open();
    Numero = PrimerNumeroLibre(q);
    return db::Value(Numero);
}

int TTicket::GetUltimoNumero(db::Query &q) {
    // Covers this register only, whereas GetListaNumeros looks at the whole series. MAX without
    // GROUP BY returns one row even when nothing matches, so the result is read without a check
    // for empty.
    framework::SetSql(q, {"SELECT MAX(ticket_) as LASTTICKET FROM ticket WHERE serie_=:serie_ AND caja_=:caja_;"},
                      {{"serie_", GetSerie()}, {"caja_", Turno.Caja->CAJA_}});
    q.open();
    q.first();
    const int n = q.field("LASTTICKET").asInteger();
    q.close();
    return n;
}

// ---- Writing ------------------------------------------------------------------

int TTicket::EliminarLineas(db::Statement &s) {
    // Works on the stored rows by number and series, whatever the list in memory holds, so lines
    // taken off the list since the read go too.
    return framework::Ejecutar(s, {"DELETE FROM LINEAVENTA WHERE ticket_ = :ticket_ AND serie_ = :serie_"},
                    {{"ticket_", Numero}, {"serie_", GetSerie()}});
}

int TTicket::Eliminar(db::Statement &s) {
    // The lines and the due date go before the header, and all the deletions form one write. The
    // count returned is that of the TICKET statement alone.
    return GuardarEntero(s, NombreDocumento(), [&] {
        EliminarLineas(s);
        EliminarVencimiento(s);
        const int n = framework::Ejecutar(s, {"DELETE FROM TICKET WHERE ticket_ = :ticket_ AND serie_ = :serie_"},
                                          {{"ticket_", Numero}, {"serie_", GetSerie()}});
        if (PedidoSinqro) {
            // TPedidoSinqro::Eliminar goes by ticket when the order has no SinqId, so it needs
            // this key. If the deletion is refused, the order gets its former Ticket and Serie
            // back through GuardarEntero.
            PedidoSinqro->Ticket = Numero;
            PedidoSinqro->Serie = GetSerie();
            PedidoSinqro->Eliminar(s);
        }
        return n;
    }, framework::Escritura::Eliminar);
}

// One 'S'/'N' mark of the row of this number, register and series.
int TTicket::ActualizarMarca(db::Statement &s, const std::string &columna, bool valor) {
    // An identifier cannot be bound, so columna goes into the SQL text and also names the
    // parameter: "IMPRESO" with true gives SET IMPRESO = :IMPRESO, bound to 'S'. Callers must pass
    // a fixed column name.
    SqlParams p = ClaveCaja();
    p.emplace_back(columna, valor ? "S" : "N");
    return framework::EjecutarEntero(s, NombreDocumento(),
                                     {"UPDATE TICKET SET " + columna + " = :" + columna +
                                      " WHERE TICKET_ = :TICKET_ AND CAJA_ = :CAJA_ AND SERIE_ = :SERIE_"},
                                     p);
}

// Writes the member as it stands, so Impreso must be set before the call; the same holds for
// Validado in ActualizarValidado.
int TTicket::ActualizarImpreso(db::Statement &s) { return ActualizarMarca(s, "IMPRESO", Impreso); }

int TTicket::ActualizarValidado(db::Statement &s) { return ActualizarMarca(s, "VALIDADO", Validado); }

bool TTicket::LineasPuntos(bool netos, std::vector<TLineaPuntos> &lineas, db::DateTime &momento,
                           bool &divisionSimple) const {
    // Set on each call, whatever the caller had in it; the lines, the moment and the result come
    // from LineasPuntosVenta.
    divisionSimple = true;  // tickets divide on 32-bit floating values
    return LineasPuntosVenta(netos, lineas, momento);
}
