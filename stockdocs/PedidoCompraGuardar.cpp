// Saving a purchase order: the delivery note's insert or update, then the
// order's own columns of its header row and its advances.
#include "stockdocs/PedidoCompra.h"

#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "stockdocs/ColumnasPropias.h"
#include "tickets/TicketSql.h"
#include "treasury/VtoAnticipoPago.h"

#include <string>
#include <vector>

int TPedidoCompra::GuardarCabeceraPedido(db::Statement &s, bool actualizacion) {
    const int recibido = GetEstadoServido();
    const bool conRecibido = recibido == 1 || recibido == 2;
    std::vector<std::string> sql = {
        "UPDATE ENTRADAALMACEN SET ",
        actualizacion ? "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                        "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, finalizado=:finalizado, NOMPROVEEDOR=:NOMPROVEEDOR"
                      : "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                        "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, FINALIZADO=:FINALIZADO, NOMPROVEEDOR=:NOMPROVEEDOR"};
    if (conRecibido) sql.push_back(", FECHAREALRECEPCION=:FECHAREALRECEPCION");
    sql.push_back("WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROENTRADA_=:NUMEROENTRADA_");

    SqlParams params = {
        {"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROENTRADA_", Numero}, {"SERVIDO", recibido},
        // An order received in part or in full is stored as under way.
        {"ESTADOPEDIDO", actualizacion && conRecibido ? 1 : static_cast<int>(ESTADOPEDIDO)}};
    if (conRecibido) params.emplace_back("FECHAREALRECEPCION", stockdocs::FechaONula(FECHAREALRECEPCION));
    if (actualizacion && recibido == 1) ESTADOPEDIDO = 1;
    params.emplace_back("FECHAPREVRECEPCION", stockdocs::FechaONula(FECHAPREVRECEPCION));
    params.emplace_back("POSIBLEPROVEEDOR_", PosibleProveedor->POSIBLEPROVEEDOR_);
    params.emplace_back("NOMPROVEEDOR", stockdocs::NombreProveedor(*Proveedor, *PosibleProveedor));
    params.emplace_back(actualizacion ? "finalizado" : "FINALIZADO", FINALIZADO ? "S" : "N");
    if (actualizacion) tickets::NulosComoSeLeyeron(params, NulosLeidos);
    return tickets::Ejecutar(s, sql, params);
}

int TPedidoCompra::GuardarPropio(db::Statement &s, bool actualizacion) {
    SetEstadoServido(CalcularEstadoServido());
    const int filas = GuardarCabeceraPedido(s, actualizacion);
    // What notes and invoices did with the order's advances since (their use,
    // later movements, applications) stays.
    stockdocs::GuardarAnticiposPedido(s, *this, actualizacion);
    return filas;
}

int TPedidoCompra::Actualizar(db::Statement &s) {
    return stockdocs::GuardarPedido(
        *this, ANTICIPOTOTAL, Total, false,
        [&] {
            {
                db::Query q(s.transaction());
                stockdocs::ComprobarAnticiposQuitados(q, *this);
            }
            return TAlbaranCompra::Actualizar(s);
        },
        [&] { return GuardarPropio(s, true); });
}

int TPedidoCompra::InsertarDocumento(db::Statement &s, bool comprobarProveedor) {
    return stockdocs::GuardarPedido(
        *this, ANTICIPOTOTAL, Total, true, [&] { return TAlbaranCompra::InsertarDocumento(s, comprobarProveedor); },
        [&] { return GuardarPropio(s, false); });
}

int TPedidoCompra::Insertar(db::Statement &s) { return InsertarDocumento(s, true); }
