// Saving a customer order: the delivery note's insert or update, then the
// order's own columns of its header row and its advances.
#include "stockdocs/PedidoCliente.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "treasury/VtoAnticipoCobro.h"

#include <string>
#include <vector>

// The optional is always filled here, with a pointer the order keeps owning; the caller must not
// delete it.
std::optional<TPosibleCliente *> TPedidoCliente::PosibleClienteAdmitido() const { return PosibleCliente.get(); }

// The served state decides two values. With ESTADOPEDIDO 0 and served state 2, an update gets
// order state 1 while an insert gets 0. The states are taken as they stand, so they must be
// computed before this call.
SqlParams TPedidoCliente::ParametrosPropios(bool actualizacion) const {
    const int servido = GetEstadoServido();
    const bool conServido = servido == 1 || servido == 2;
    SqlParams params = {{"TIPO_", Tipo},
                        {"SERIE_", Serie->SERIE_},
                        {"NUMEROSALIDA_", Numero},
                        {"SERVIDO", servido},
                        {"COMPRADO", COMPRADO},
                        // A served order is stored as under way.
                        {"ESTADOPEDIDO", actualizacion && conServido ? 1 : static_cast<int>(ESTADOPEDIDO)},
                        {"FINALIZADO", FINALIZADO ? "S" : "N"},
                        {"FECHAPREVENTREGA", stockdocs::FechaONula(FECHAPREVENTREGA)},
                        {"POSIBLECLIENTE_", PosibleCliente->POSIBLECLIENTE_}};
    // Bound only for served states 1 and 2, the same condition under which EscribirPropio adds the
    // column to its SQL; change both together, or the statement and its parameters no longer
    // match.
    if (conServido) params.emplace_back("FECHAREALENTREGA", stockdocs::FechaONula(FECHAREALENTREGA));
    return params;
}

// Works as an UPDATE for new orders too, so the header row must already be there: both callers
// write the delivery note's part first.
int TPedidoCliente::EscribirPropio(db::Statement &s, bool actualizacion) {
    // Both states come first because ParametrosPropios reads them from the object and the SQL text
    // below depends on the served one.
    SetEstadoServido(CalcularEstadoServido());
    COMPRADO = CalcularEstadoComprado();
    const int servido = GetEstadoServido();
    std::vector<std::string> sql = {
        "UPDATE SALIDAALMACEN SET ",
        "POSIBLECLIENTE_=:POSIBLECLIENTE_, SERVIDO=:SERVIDO, FECHAPREVENTREGA=:FECHAPREVENTREGA, ",
        actualizacion ? "ESTADOPEDIDO=:ESTADOPEDIDO, COMPRADO=:COMPRADO, finalizado=:finalizado"
                      : "ESTADOPEDIDO=:ESTADOPEDIDO, COMPRADO=:COMPRADO, FINALIZADO=:FINALIZADO"};
    if (servido == 1 || servido == 2) sql.push_back(", FECHAREALENTREGA=:FECHAREALENTREGA");
    sql.push_back("WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROSALIDA_=:NUMEROSALIDA_");
    SqlParams params = ParametrosPropios(actualizacion);
    if (actualizacion) FilaCabecera.Devolver(params);
    // Fully served, it is under way here too.
    if (actualizacion && servido == 1) ESTADOPEDIDO = 1;
    const int filas = framework::Ejecutar(s, sql, params);
    // What notes and invoices did with the order's advances since (their use,
    // later movements, applications) stays.
    stockdocs::GuardarAnticiposPedido(s, *this, actualizacion);
    return filas;
}

// An advance above the total ends the save with 0 before any row is written. The note's insert
// then creates the header row that EscribirPropio completes.
int TPedidoCliente::Insertar(db::Statement &s) {
    if (!stockdocs::AnticipoPedidoAdmitido(ANTICIPOTOTAL, Total)) return 0;
    const int filas = GuardarInsercion(s, [&] {
        EscribirNuevo(s);
        return EscribirPropio(s, false);
    });
    // Called after the guarded save has returned, and only when a row was updated, so listeners
    // are not told of a failed insert.
    if (filas > 0 && OnCambio) OnCambio(nullptr);
    return filas;
}

// The same check of the advance against the total as on insert, again ahead of the guarded part.
int TPedidoCliente::Actualizar(db::Statement &s) {
    if (!stockdocs::AnticipoPedidoAdmitido(ANTICIPOTOTAL, Total)) return 0;
    return GuardarActualizacion(s, [&] {
        {
            // Runs inside the guarded save but before its first write, so a removed advance that
            // is already in use stops the update early. The inner block ends the query before the
            // writing starts.
            db::Query q(s.transaction());
            stockdocs::ComprobarAnticiposQuitados(q, *this);
        }
        // The note's update can change these two dates, so they are kept aside and put back before
        // EscribirPropio binds them; without this the order would store the note's values.
        const db::DateTime prevista = FECHAPREVENTREGA;
        const db::DateTime real = FECHAREALENTREGA;
        EscribirGuardado(s);
        FECHAPREVENTREGA = prevista;
        FECHAREALENTREGA = real;
        return EscribirPropio(s, true);
    });
}

std::string TPedidoCliente::NombreDocumento() const { return stockdocs::NombreDocumento("pedido de venta", *this); }

// Must cover whatever MarcarServido changes: the order state is remembered beside the base's
// fields, so that an undone serving puts it back too.
void TPedidoCliente::RecordarServido(framework::TRecuerdo &r) {
    TDocumento::RecordarServido(r);
    r.Copia(ESTADOPEDIDO);
}

// Only state 1 moves the order state; 0 and 2 leave it as it is, and going back from 1 to 0 does
// not restore the earlier value.
void TPedidoCliente::MarcarServido(int servido) {
    TDocumento::MarcarServido(servido);
    if (servido == 1) ESTADOPEDIDO = 1;
}
