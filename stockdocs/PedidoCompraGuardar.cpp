// Saving a purchase order: the delivery note's insert or update, then the
// order's own columns of its header row and its advances.
#include "stockdocs/PedidoCompra.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "treasury/VtoAnticipoPago.h"

#include <string>
#include <vector>

// Its prospect is checked only where the supplier is; with the supplier
// spared, nothing of either.
std::optional<TPosibleProveedor *> TPedidoCompra::PosibleProveedorAdmitido(bool comprobarProveedor) const {
    // Both branches give an optional that has a value: for false it holds a null pointer, which
    // differs from an empty optional, so callers must test the pointer too.
    return comprobarProveedor ? PosibleProveedor.get() : nullptr;
}

// Reads the received state already set on the object, so it must be up to date before the call.
// For example, with state 2 and ESTADOPEDIDO 0, an update binds 1 and an insert binds 0.
SqlParams TPedidoCompra::ParametrosPropios(bool actualizacion) const {
    const int recibido = GetEstadoServido();
    const bool conRecibido = recibido == 1 || recibido == 2;
    SqlParams params = {
        {"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROENTRADA_", Numero}, {"SERVIDO", recibido},
        // An order received in part or in full is stored as under way.
        {"ESTADOPEDIDO", actualizacion && conRecibido ? 1 : static_cast<int>(ESTADOPEDIDO)}};
    // Must keep the same condition as the SET clause in EscribirPropio, so that the placeholder
    // and its value appear together.
    if (conRecibido) params.emplace_back("FECHAREALRECEPCION", stockdocs::FechaONula(FECHAREALRECEPCION));
    params.emplace_back("FECHAPREVRECEPCION", stockdocs::FechaONula(FECHAPREVRECEPCION));
    params.emplace_back("POSIBLEPROVEEDOR_", PosibleProveedor->POSIBLEPROVEEDOR_);
    params.emplace_back("NOMPROVEEDOR", stockdocs::NombreProveedor(*Proveedor, *PosibleProveedor));
    params.emplace_back("FINALIZADO", FINALIZADO ? "S" : "N");
    return params;
}

int TPedidoCompra::EscribirPropio(db::Statement &s, bool actualizacion) {
    // Has to come before ParametrosPropios, which takes SERVIDO from this member; otherwise the
    // state from before the save would be stored.
    SetEstadoServido(CalcularEstadoServido());
    const int recibido = GetEstadoServido();
    std::vector<std::string> sql = {
        "UPDATE ENTRADAALMACEN SET ",
        actualizacion ? "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                        "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, finalizado=:finalizado, NOMPROVEEDOR=:NOMPROVEEDOR"
                      : "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                        "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, FINALIZADO=:FINALIZADO, NOMPROVEEDOR=:NOMPROVEEDOR"};
    // With any other state the column is left out of the UPDATE, so the stored actual reception
    // date stays untouched.
    if (recibido == 1 || recibido == 2) sql.push_back(", FECHAREALRECEPCION=:FECHAREALRECEPCION");
    sql.push_back("WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROENTRADA_=:NUMEROENTRADA_");
    SqlParams params = ParametrosPropios(actualizacion);
    if (actualizacion) FilaCabecera.Devolver(params);
    // Brings the member in line with the row for state 1; with state 2 the row gets 1 and the
    // member keeps its value.
    if (actualizacion && recibido == 1) ESTADOPEDIDO = 1;
    const int filas = framework::Ejecutar(s, sql, params);
    // What notes and invoices did with the order's advances since (their use,
    // later movements, applications) stays.
    stockdocs::GuardarAnticiposPedido(s, *this, actualizacion);
    return filas;
}

int TPedidoCompra::Actualizar(db::Statement &s) {
    // A refusal returns 0 before any save is begun, the same value as a failed save.
    if (!stockdocs::AnticipoPedidoAdmitido(ANTICIPOTOTAL, Total)) return 0;
    return GuardarActualizacion(s, [&] {
        {
            // The check reads in the transaction that the writes use, and its query is destroyed
            // before they start.
            db::Query q(s.transaction());
            stockdocs::ComprobarAnticiposQuitados(q, *this);
        }
        EscribirGuardado(s);
        return EscribirPropio(s, true);
    });
}

int TPedidoCompra::InsertarDocumento(db::Statement &s, bool comprobarProveedor) {
    if (!stockdocs::AnticipoPedidoAdmitido(ANTICIPOTOTAL, Total)) return 0;
    const int filas = GuardarInsercion(s, [&] {
        // The delivery note's insert must come first: EscribirPropio is an UPDATE by type, series
        // and number, and would match no row without it.
        EscribirNuevo(s, comprobarProveedor);
        return EscribirPropio(s, false);
    });
    // Called once the save has returned, and not when it gave 0 rows. The handler receives a null
    // argument and must cope with it.
    if (filas > 0 && OnCambio) OnCambio(nullptr);
    return filas;
}

std::string TPedidoCompra::NombreDocumento() const { return stockdocs::NombreDocumento("pedido de compra", *this); }

// ESTADOPEDIDO is remembered because MarcarServido can change it; without the copy, undoing a
// refused operation would leave the order state altered.
void TPedidoCompra::RecordarServido(framework::TRecuerdo &r) {
    TDocumento::RecordarServido(r);
    r.Copia(ESTADOPEDIDO);
}

// Works in one direction: marking any state other than 1 leaves ESTADOPEDIDO as it is.
void TPedidoCompra::MarcarServido(int servido) {
    TDocumento::MarcarServido(servido);
    if (servido == 1) ESTADOPEDIDO = 1;
}
