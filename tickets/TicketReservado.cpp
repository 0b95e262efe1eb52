// Reserved tickets: a ticket set aside under a number of its own in
// TICKET_RESERVADO, its lines in LINEAVENTA_RESERVADO. The number alone is
// the key (the table has no series). The point-of-sale side inserts the
// first header row; these operations find a free number, read, rewrite and
// delete.
#include "tickets/Ticket.h"

#include "framework/SqlEscritura.h"
#include "tickets/LineaVenta.h"
#include "treasury/Caja.h"

#include <climits>

db::Value TTicket::GetListaReservados(db::Query &q) {
    framework::SetSql(q, {"SELECT ticket_ FROM ticket_reservado ORDER BY ticket_ ASC;"});
    q.open();
    int n = 1;
    while (n < INT_MAX && !q.eof() && q.field(0).asInteger() == n) {
        ++n;
        q.next();
    }
    q.close();
    Numero = n;
    return db::Value(n);
}

int TTicket::ConsultarReservado(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM TICKET_RESERVADO WHERE TICKET_ = :TICKET_"}, {{"TICKET_", Numero}});
    q.open();
    if (!q.isEmpty()) {
        q.first();
        SetDatosReservado(q);
    }
    const int n = q.recordCount();
    q.close();
    return n;
}

void TTicket::SetDatosReservado(const db::Query &ds) {
    const auto f = [&ds](const char *name) { return ds.field(name); };
    RecordarCabecera(ds, "TICKET_RESERVADO");
    LeerTurno(ds);
    Cliente.SetCodigo(f("CLIENTE_").asInteger());
    Localizador.SetCodigo(f("LOCALIZADOR").asString());
    Localizador.SetTipo(f("TIPOLOCALIZADOR").asString());
    Localizador.SetNComensales(f("NCOMENSALES").asInteger());
    FechaApertura = f("FECHAAPERTURA").asDateTime();
    FECHACIERRE = f("FECHACIERRE").asDateTime();
    Cliente.SetNombre(f("NOMCLI").asString());
    PORDTO = f("PORDTO").asFloat();
    LeerImportes(ds);
    if (ds.hasField("REFERENCIA")) Referencia = f("REFERENCIA").asString();
    if (ds.hasField("ID_TERMINAL")) SetIdTerminal(f("ID_TERMINAL").asString());

    Init();
    db::Query lineas(ds.transaction());
    ConsultarLineasReservado(lineas);
    SqlParams escritos = ColumnasReservado();
    escritos.emplace_back("TICKET_", Numero);
    CabeceraLeida.Escritos(escritos, {"TICKET_"});
    TicketReservado = Numero;
}

SqlParams TTicket::ColumnasReservado() const {
    SqlParams columnas = ColumnasAbiertas(Turno.Caja->CAJA_);
    columnas.emplace_back("REFERENCIA", Referencia);
    return columnas;
}

namespace {

int BorrarLineasReservado(db::Statement &s, int numero) {
    return framework::Ejecutar(s, {"DELETE FROM LINEAVENTA_RESERVADO WHERE ticket_ = :ticket_"}, {{"ticket_", numero}});
}

}  // namespace

int TTicket::EliminarLineasReservado(db::Statement &s) { return BorrarLineasReservado(s, Numero); }

int TTicket::EliminarReservado(db::Statement &s) {
    return GuardarEntero(s, NombreReservado(Numero), [&] {
        if (TicketReservado == Numero) TicketReservado = 0;
        return EliminarFilasReservado(s, Numero);
    }, framework::Escritura::Eliminar);
}

int TTicket::EliminarFilasReservado(db::Statement &s, int numero) {
    BorrarLineasReservado(s, numero);
    return framework::Ejecutar(s, {"DELETE FROM TICKET_RESERVADO WHERE ticket_ = :ticket_"}, {{"ticket_", numero}});
}

int TTicket::ActualizarReservado(db::Statement &s) {
    return GuardarEntero(s, NombreReservado(Numero), [&] {
        SqlParams columnas = ColumnasReservado();
        const auto sql = framework::TextoUpdate("TICKET_RESERVADO", columnas, "WHERE TICKET_ = :TICKET_");
        columnas.emplace_back("TICKET_", Numero);
        DevolverCabecera(columnas, "TICKET_RESERVADO");
        const int n = framework::Ejecutar(s, sql, columnas);
        // No header: the reservation is gone; its lines are not brought back.
        if (n == 0) return 0;
        EliminarLineasReservado(s);
        InsertarLineasReservado(s);
        TicketReservado = Numero;
        return n;
    });
}

int TTicket::InsertarLineasReservado(db::Statement &s) {
    int escritas = 0;
    if (!Lineas) return 0;
    // Lines read or written before start again where their rows started,
    // so that writing them again stores the same rows; a list never stored
    // runs on from the counter.
    int desde = -1;
    for (const auto &l : *Lineas)
        if (l && l->NUM_LIN >= 0 && (desde < 0 || l->NUM_LIN < desde)) desde = l->NUM_LIN;
    if (desde >= 0) NumLinea = desde;
    for (std::size_t i = 0; i < Lineas->size(); ++i) {
        TLineaVenta *l = (*Lineas)[i].get();
        if (!l) continue;
        l->SetNumLinArt(static_cast<int>(i));
        l->Insertar(s, "LINEAVENTA_RESERVADO");
        ++escritas;
    }
    return escritas;
}
