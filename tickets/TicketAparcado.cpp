// Parked tickets: an open bill of a table, a bar place or an order, kept in
// TICKET_APARCADO with its lines in LINEAVENTA_APARCADO under its own
// numbering (generator ID_TICKETAPARCADO). The kitchen orders sent for it
// point back to it through COMANDA/LINEACOMANDA.*_APARCADO.
#include "tickets/Ticket.h"

#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "tickets/LineaVenta.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"

#include <cstdint>

namespace {

// The select list both parked reads share. Each appends its own FROM, which must supply the
// aliases TA and L. TARLOC is NULL when the ticket's LOCALIZADOR has no row, and ESTADO_PREP is
// NULL when no kitchen line points back to the ticket.
const char *const kCabeceraAparcado =
    "SELECT TA.*, L.TARIFA AS TARLOC, (SELECT max(ESTADO_PREP) FROM LINEACOMANDA where TICKET_APARCADO=TA.TICKET_ "
    "AND SERIE_APARCADO=TA.SERIE_) as ESTADO_PREP";

}  // namespace

// ---- Numbering ------------------------------------------------------------------

int TTicket::GetSiguienteNumeroAparcado(db::Query &q) {
    // A generator step is not undone by a rollback, so two terminals never draw the same number,
    // but a number drawn and not used leaves a gap.
    framework::SetSql(q, {"SELECT NEXT VALUE FOR ID_TICKETAPARCADO AS NUMERO FROM RDB$DATABASE;"});
    q.open();
    const int numero = q.field("NUMERO").asInteger();
    q.close();
    // Only the document number is set. ActualizarAparcado addresses the row by TicketAparcado,
    // which the caller has to set itself.
    Numero = numero;
    return numero;
}

// ---- Writing --------------------------------------------------------------------

SqlParams TTicket::ColumnasAbiertas(int caja) const {
    SqlParams p = ColumnasCabeceraVenta(*this, caja);
    p.insert(p.end(), {{"FECHAAPERTURA", FechaApertura},
                       {"VARSIMO", ImporteVarsimo},
                       {"HABITACION_VARSIMO", HabitacionVarsimo}});
    return p;
}

SqlParams TTicket::ColumnasAparcado() const {
    SqlParams columnas = ColumnasAbiertas(CajaAparcado);
    // A closed-ticket reference of 0 goes out as NULL. MAXORDENVIADO is narrowed to 16 bits, so
    // only values from -32768 to 32767 are stored unchanged.
    const SqlParams propias = {{"CAMBIO", CAMBIO},
                               {"IMPRESO", Impreso ? "S" : "N"},
                               {"IMPRESOBORRADOR", ImpresoBorrador ? "S" : "N"},
                               {"VALIDADO", ValidadoAparcado ? "S" : "N"},
                               {"NUMCOMANDA", NumComanda},
                               {"SERIE_DEF", SerieDef > 0 ? db::Value(SerieDef) : db::Value()},
                               {"TICKET_DEF", TicketDef > 0 ? db::Value(TicketDef) : db::Value()},
                               {"MAXORDENVIADO", static_cast<int>(static_cast<std::int16_t>(MaxOrdenEnviado))},
                               {"REFERENCIA", Referencia},
                               {"HORAIMPCUENTA", framework::HoraONula(HoraImpCuenta)},
                               {"HORAENVORDEN", framework::HoraONula(HoraEnvOrden)}};
    columnas.insert(columnas.end(), propias.begin(), propias.end());
    // Repartidor is dereferenced here, so it must exist even for a ticket without a delivery
    // person.
    const SqlParams tarjeta = ColumnasTarjetaYRepartidor(*this, *Repartidor);
    columnas.insert(columnas.end(), tarjeta.begin(), tarjeta.end());
    return columnas;
}

bool TTicket::ExisteTicketDefinitivo(db::Statement &s) {
    // This replaces the SQL of the caller's statement, so it has to run before the caller sets its
    // own text on it.
    framework::SetSql(s, {"SELECT * FROM TICKET WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"},
                      {{"TICKET_", TicketDef}, {"SERIE_", SerieDef}});
    s.execute();
    // A singleton SELECT hands back its first row, all NULL when none; the
    // key is never NULL.
    const bool existe = !s.field("TICKET_").isNull();
    s.close();
    return existe;
}

int TTicket::ActualizarAparcado(db::Statement &s) {
    return GuardarEntero(s, NombreAparcado(), [&] {
        // Must come before the columns are built, because they copy TicketDef and SerieDef. With
        // 41 and 3 naming no TICKET row, both become 0 and the rewrite stores NULL in the two
        // columns.
        if (TicketDef > 0 && !ExisteTicketDefinitivo(s)) TicketDef = SerieDef = 0;

        // Kept apart from params: the SET clause is generated from this list, while the key added
        // to params serves only the WHERE and the check below.
        const SqlParams columnas = ColumnasAparcado();
        SqlParams params = columnas;
        params.emplace_back("TICKET_", TicketAparcado);
        params.emplace_back("SERIE_", SerieAparcado);
        // Needs the key already in params, since the remembered values are given back only when
        // the row being rewritten is the one that was read.
        DevolverCabecera(params, "TICKET_APARCADO");
        const int n = framework::Ejecutar(
            s, framework::TextoUpdate(
                "TICKET_APARCADO", columnas, "WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"), params);
        // No header: the table was closed or deleted meanwhile. Lines written now
        // would be orphans that no read finds and that block the next owner of
        // the number.
        if (n == 0) return 0;

        // The lines are replaced as a whole, so lines removed from the ticket or moved within it
        // leave no old row behind. If an insert fails, the enclosing save brings the deleted rows
        // back.
        EliminarLineasAparcado(s, true);
        InsertarLineasAparcado(s);
        if (PedidoSinqro) {
            PedidoSinqro->Ticket = TicketAparcado;
            PedidoSinqro->Serie = SerieAparcado;
            PedidoSinqro->Actualizar(s);
        }
        CargadoAparcado = true;
        return n;
    });
}

void TTicket::InsertarLineasAparcado(db::Statement &s) {
    NumLinea = 0;
    // The lines take the document's key while they are written: the parked
    // one, given back however the writing ends.
    struct Clave {
        TTicket &t;
        int numero, serie, caja;
        // The initialiser list saves the document's key before the body overwrites it. A ticket
        // 3/41 on register 1, parked as 5/700 on register 2, shows its lines number 700, series 5
        // and register 2 until the destructor puts back 41, 3 and 1. The shift must have a
        // register.
        explicit Clave(TTicket &t)
            : t(t), numero(t.Numero), serie(t.Turno.Caja->Serie.SERIE_), caja(t.Turno.Caja->CAJA_) {
            t.Numero = t.TicketAparcado;
            t.Turno.Caja->Serie.SetSerie(t.SerieAparcado);
            t.Turno.Caja->SetCodigo(t.CajaAparcado);
        }
        // Runs on the early return and while an exception from a line's insert unwinds, so the
        // ticket never keeps the parked key as its own.
        ~Clave() {
            t.Numero = numero;
            t.Turno.Caja->Serie.SetSerie(serie);
            t.Turno.Caja->SetCodigo(caja);
        }
    } clave(*this);
    if (!Lineas) return;
    for (std::size_t i = 0; i < Lineas->size(); ++i) {
        TLineaVenta *l = (*Lineas)[i].get();
        if (!l) continue;
        // The line number is the position in the list, empty entries counted: with entry 1 empty,
        // the lines at 0 and 2 are stored as 0 and 2.
        l->SetNumLinArt(static_cast<int>(i));
        l->Insertar(s, "LINEAVENTA_APARCADO");
    }
}

int TTicket::EliminarLineasAparcado(db::Statement &s, bool porClaveAparcado) {
    return framework::Ejecutar(s, {"DELETE FROM LINEAVENTA_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_;"},
                               {{"ticket_", porClaveAparcado ? TicketAparcado : Numero},
                                {"serie_", porClaveAparcado ? SerieAparcado : GetSerie()}});
}

int TTicket::EliminarAparcado(db::Statement &s, bool porClaveAparcado) {
    // Built before the delete, which sets the keys to 0.
    const std::string nombre =
        porClaveAparcado ? NombreAparcado()
                         : "el ticket aparcado " + std::to_string(GetSerie()) + "/" + std::to_string(Numero);
    return GuardarEntero(s, nombre, [&] { return EliminarFilasAparcado(s, porClaveAparcado); },
                         framework::Escritura::Eliminar);
}

int TTicket::EliminarFilasAparcado(db::Statement &s, bool porClaveAparcado) {
    // The key is copied once, so the header and the COMANDA rows are deleted under the same
    // values.
    const SqlParams par = {{"ticket_", porClaveAparcado ? TicketAparcado : Numero},
                           {"serie_", porClaveAparcado ? SerieAparcado : GetSerie()}};
    EliminarLineasAparcado(s, porClaveAparcado);
    const int n =
        framework::Ejecutar(s, {"DELETE FROM TICKET_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_"}, par);
    if (BorrarComandas)
        framework::Ejecutar(s, {"DELETE FROM COMANDA WHERE ticket_aparcado = :ticket_ AND serie_aparcado = :serie_"},
                            par);
    if (PedidoSinqro) {
        PedidoSinqro->Ticket = porClaveAparcado ? TicketAparcado : Numero;
        PedidoSinqro->Serie = SerieAparcado;
        PedidoSinqro->Eliminar(s);
    }
    CargadoAparcado = false;
    // The keys are cleared last because the deletes above read them. Deleting by parked key keeps
    // Numero, which a ticket being closed already uses for its final number.
    if (!porClaveAparcado) Numero = 0;
    TicketAparcado = SerieAparcado = CajaAparcado = 0;
    return n;
}

int TTicket::MarcarComandaImpresa(db::Statement &s) {
    // Unlike the other parked statements this one also filters by CAJA_, so CajaAparcado must
    // match the stored rows. UDS_COMANDA takes each row's stored quantity: a line of 3 with 1 sent
    // ends with 3 sent.
    return framework::EjecutarEntero(
        s, NombreAparcado(),
        {"UPDATE LINEAVENTA_APARCADO SET COMANDAIMPRESA='S', UDS_COMANDA=CANTIDAD, ACTCOM=0",
         "WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_ AND CAJA_=:CAJA_"},
        {{"TICKET_", TicketAparcado}, {"SERIE_", SerieAparcado}, {"CAJA_", CajaAparcado}});
}

// ---- Reading --------------------------------------------------------------------

int TTicket::ConsultarAparcado(db::Query &q) {
    // The APARCADO test belongs to the join condition. In the WHERE it would drop every parked
    // ticket that has no online order.
    return LeerAparcado(
        q,
        {kCabeceraAparcado, ", SP.SINQ_ID",
         "FROM TICKET_APARCADO TA JOIN CLIENTE C ON TA.CLIENTE_=C.CLIENTE_ LEFT JOIN LOCALIZADOR L ON "
         "TA.LOCALIZADOR=L.LOCALIZADOR_",
         "LEFT JOIN SINQRO_PEDIDO SP ON TA.TICKET_=SP.TICKET_ AND TA.SERIE_=SP.SERIE_ AND " +
             SqlMarcaSi("SP.APARCADO"),
         "WHERE TA.TICKET_ = :TICKET_ AND TA.SERIE_ = :SERIE_ "},
        {{"TICKET_", Numero}, {"SERIE_", GetSerie()}});
}

int TTicket::ConsultarAparcadoPorId(db::Query &q) {
    // SINQ_ID is not selected, and its absence is what makes LeerAparcado leave the online order
    // held untouched.
    return LeerAparcado(q,
                        {kCabeceraAparcado,
                         "FROM TICKET_APARCADO TA JOIN CLIENTE C ON TA.CLIENTE_=C.CLIENTE_ LEFT JOIN LOCALIZADOR L ON "
                         "TA.LOCALIZADOR=L.LOCALIZADOR_ WHERE TA.ID = :GUID"},
                        {{"GUID", Id}});
}

int TTicket::LeerAparcado(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params) {
    // Cleared first, so a read that fails or finds nothing does not leave the ticket marked as
    // holding a parked one.
    CargadoAparcado = false;
    // The line read appends, so the old lines must go first. They are gone even when no header is
    // found.
    Init();
    framework::SetSql(q, sql, params);
    q.open();
    int leidas = 0;
    if (q.recordCount() > 0) {
        q.first();
        SetDatosAparcado(q);
        TicketReservado = 0;
        const auto f = [&q](const char *n) { return q.field(n); };
        // SetDatosAparcado put the row's VALIDADO into the document's own flag. It is moved to
        // ValidadoAparcado here and the document's flag cleared.
        SetValidado(false);
        ValidadoAparcado = MarcaSi(f("VALIDADO").asString());
        TicketAparcado = f("TICKET_").asInteger();
        SerieAparcado = f("SERIE_").asInteger();
        CajaAparcado = f("CAJA_").asInteger();
        MaxOrdenEnviado = f("MAXORDENVIADO").asInteger();
        TicketDef = f("TICKET_DEF").asInteger();
        SerieDef = f("SERIE_DEF").asInteger();
        ImpresoBorrador = MarcaSi(f("IMPRESOBORRADOR").asString());
        EstadoPrep = f("ESTADO_PREP").isNull() ? "0" : f("ESTADO_PREP").asString();
        if (q.hasField("SINQ_ID")) {
            // The order's read runs on this query: the header row ends here.
            const db::Field sinqId = f("SINQ_ID");
            // Dropped before the test, so an order from an earlier read does not stay with a
            // ticket that has none.
            PedidoSinqro.reset();
            if (!sinqId.isNull()) {
                PedidoSinqro = std::make_unique<TPedidoSinqro>();
                PedidoSinqro->SinqId = sinqId.asString();
                PedidoSinqro->ConsultarPorSinqId(q);
            }
        }
        // Reuses the query, so every header column must have been read by now. It finds the lines
        // by the document key that SetDatosAparcado has just filled in.
        leidas = ConsultarLineasAparcado(q);
        // Built once everything is read, these are the values an unchanged rewrite would produce.
        // Comparing against them later shows what changed: an IMPRESO stored as 's' would be
        // written 'S', but goes back as 's' if the flag was not touched.
        SqlParams escritos = ColumnasAparcado();
        escritos.emplace_back("TICKET_", TicketAparcado);
        escritos.emplace_back("SERIE_", SerieAparcado);
        CabeceraLeida.Escritos(escritos, {"TICKET_", "SERIE_"});
    }
    q.close();
    // A header without lines returns 0 and stays unmarked, although its data has already replaced
    // the ticket's.
    if (leidas > 0) CargadoAparcado = true;
    return leidas;
}

void TTicket::SetDatosAparcado(const db::Query &ds) {
    const auto f = [&ds](const char *name) { return ds.field(name); };
    const auto flag = [&ds](const char *name) { return MarcaSi(ds.field(name).asString()); };
    const auto has = [&ds](const char *name) { return ds.hasField(name); };

    // Only starts the record of the row; LeerAparcado completes it with Escritos after the lines
    // are read.
    RecordarCabecera(ds, "TICKET_APARCADO");
    LeerTurno(ds);
    // Sets the register's series as well as the document's, so it follows LeerTurno, which reads
    // the register.
    SetSerie(f("SERIE_").asInteger());
    Localizador.SetCodigo(f("LOCALIZADOR").asString());
    Localizador.SetTipo(f("TIPOLOCALIZADOR").asString());
    Localizador.SetNComensales(f("NCOMENSALES").asInteger());
    // Comes from the locator join rather than from the table, so a data set without that join
    // leaves the tariff alone.
    if (has("TARLOC")) Localizador.SetTarifa(f("TARLOC").asString());
    FechaApertura = f("FECHAAPERTURA").asDateTime();
    FECHACIERRE = f("FECHACIERRE").asDateTime();
    PORDTO = f("PORDTO").asFloat();
    LeerImportes(ds);
    CAMBIO = f("CAMBIO").asFloat();
    Impreso = flag("IMPRESO");
    Validado = flag("VALIDADO");

    // Columns that older tables lack.
    if (has("SINCRONIZADO")) Sincronizado = flag("SINCRONIZADO");
    // For this and the columns below, a missing column leaves the member with the value it had
    // before the read.
    if (has("IMPRESOBORRADOR")) ImpresoBorrador = flag("IMPRESOBORRADOR");
    if (has("NUMCOMANDA")) NumComanda = f("NUMCOMANDA").asInteger();
    if (has("REFERENCIA")) Referencia = f("REFERENCIA").asString();
    if (has("ID_TERMINAL")) SetIdTerminal(f("ID_TERMINAL").asString());
    if (has("HORAIMPCUENTA")) HoraImpCuenta = f("HORAIMPCUENTA").asDateTime();
    // Read as the rewrite writes it, so that a ticket read and rewritten
    // keeps when its last course order went to the kitchen.
    if (has("HORAENVORDEN")) HoraEnvOrden = f("HORAENVORDEN").asDateTime();
    if (has("NOMCLI")) Cliente.SetNombre(f("NOMCLI").asString());
    if (has("ID")) Id = f("ID").asString();
    if (has("TFIDE_NUMERO_")) SetTarjetaFidelizacion(f("TFIDE_NUMERO_").asString());
    if (has("TFIDE_MOV_PUNTOS")) SetPuntosFidelizacion(f("TFIDE_MOV_PUNTOS").asInteger());
    if (has("ENVIADO_EMAIL")) EnviadoEmail = flag("ENVIADO_EMAIL");
    // One test covers both columns: a data set that has REPARTIDOR_ must also have NOMREPARTIDOR.
    if (has("REPARTIDOR_")) {
        Repartidor->SetVendedor(f("REPARTIDOR_").asString());
        Repartidor->SetNombre(f("NOMREPARTIDOR").asString());
    }
    // From a header row the customer takes its code.
    Cliente.SetDatos(ds);
}
