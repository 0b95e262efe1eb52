// Saving a customer order: the delivery note's insert or update, then the
// order's own columns of its header row and its advances.
#include "stockdocs/PedidoCliente.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "stockdocs/ColumnasPropias.h"
#include "tickets/TicketSql.h"
#include "treasury/VtoAnticipoCobro.h"

#include <string>
#include <vector>

int TPedidoCliente::GuardarCabeceraPedido(db::Statement &s, bool actualizacion) {
    const int servido = GetEstadoServido();
    const bool conServido = servido == 1 || servido == 2;
    std::vector<std::string> sql = {
        "UPDATE SALIDAALMACEN SET ",
        "POSIBLECLIENTE_=:POSIBLECLIENTE_, SERVIDO=:SERVIDO, FECHAPREVENTREGA=:FECHAPREVENTREGA, ",
        actualizacion ? "ESTADOPEDIDO=:ESTADOPEDIDO, COMPRADO=:COMPRADO, finalizado=:finalizado"
                      : "ESTADOPEDIDO=:ESTADOPEDIDO, COMPRADO=:COMPRADO, FINALIZADO=:FINALIZADO"};
    if (conServido) sql.push_back(", FECHAREALENTREGA=:FECHAREALENTREGA");
    sql.push_back("WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROSALIDA_=:NUMEROSALIDA_");

    SqlParams params = {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROSALIDA_", Numero}, {"SERVIDO", servido}};
    if (actualizacion) {
        // A served order is stored as under way; fully served, it is so here too.
        params.emplace_back("COMPRADO", COMPRADO);
        params.emplace_back("ESTADOPEDIDO", conServido ? 1 : static_cast<int>(ESTADOPEDIDO));
        params.emplace_back("finalizado", FINALIZADO ? "S" : "N");
        if (servido == 1) ESTADOPEDIDO = 1;
    } else {
        params.emplace_back("ESTADOPEDIDO", static_cast<int>(ESTADOPEDIDO));
        params.emplace_back("COMPRADO", COMPRADO);
        params.emplace_back("FINALIZADO", FINALIZADO ? "S" : "N");
    }
    if (conServido) params.emplace_back("FECHAREALENTREGA", stockdocs::FechaONula(FECHAREALENTREGA));
    params.emplace_back("FECHAPREVENTREGA", stockdocs::FechaONula(FECHAPREVENTREGA));
    params.emplace_back("POSIBLECLIENTE_", PosibleCliente->POSIBLECLIENTE_);
    if (actualizacion) tickets::NulosComoSeLeyeron(params, NulosLeidos);

    return tickets::Ejecutar(s, sql, params);
}

// The delivery note's update keeps the two delivery dates as they were.
int TPedidoCliente::GuardarPedido(db::Statement &s, bool actualizacion) {
    auto base = [&] {
        if (!actualizacion) return TAlbaranVenta::Insertar(s);
        {
            db::Query q(s.transaction());
            stockdocs::ComprobarAnticiposQuitados(q, *this);
        }
        const db::DateTime prevista = FECHAPREVENTREGA;
        const db::DateTime real = FECHAREALENTREGA;
        const int filas = TAlbaranVenta::Actualizar(s);
        FECHAPREVENTREGA = prevista;
        FECHAREALENTREGA = real;
        return filas;
    };
    auto propio = [&] {
        SetEstadoServido(CalcularEstadoServido());
        COMPRADO = CalcularEstadoComprado();
        const int filas = GuardarCabeceraPedido(s, actualizacion);
        // What notes and invoices did with the order's advances since (their use,
        // later movements, applications) stays.
        stockdocs::GuardarAnticiposPedido(s, *this, actualizacion);
        return filas;
    };
    return stockdocs::GuardarPedido(*this, ANTICIPOTOTAL, Total, !actualizacion, base, propio);
}

int TPedidoCliente::Actualizar(db::Statement &s) { return GuardarPedido(s, true); }

int TPedidoCliente::Insertar(db::Statement &s) { return GuardarPedido(s, false); }
