// Saving a customer order: the delivery note's insert or update, then the
// order's own columns of its header row and its advances.
#include "stockdocs/PedidoCliente.h"

#include "framework/Abort.h"
#include "framework/ErrorMostrado.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A date whose whole-day part (truncated toward zero) is 0 is stored NULL.
db::Value FechaONula(db::DateTime fecha) {
    return std::trunc(fecha.days()) != 0 ? db::Value(fecha) : db::Value();
}

}  // namespace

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
    if (conServido) params.emplace_back("FECHAREALENTREGA", FechaONula(FECHAREALENTREGA));
    params.emplace_back("FECHAPREVENTREGA", FechaONula(FECHAPREVENTREGA));
    params.emplace_back("POSIBLECLIENTE_", PosibleCliente->POSIBLECLIENTE_);

    framework::SetSql(s, sql, params);
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    return filas;
}

// Any failure gives 0: a half-saved order must not look saved to the caller,
// who rolls its transaction back. The delivery note's save shows its own
// failures; of the order's steps only an advance refusal is shown.
int TPedidoCliente::GuardarPedido(db::Statement &s, bool actualizacion) {
    const bool nuevo = GetNuevo();
    const bool modificado = GetModificado();
    try {
        const double anticipo = RoundDecimals(ANTICIPOTOTAL, 2);
        const double total = RoundDecimals(Total, 2);
        if (anticipo > 0 && total < anticipo)
            throw std::runtime_error("El anticipo no puede superar el total del documento");

        if (actualizacion) {
            const db::DateTime prevista = FECHAPREVENTREGA;
            const db::DateTime real = FECHAREALENTREGA;
            const int base = TAlbaranVenta::Actualizar(s);
            FECHAPREVENTREGA = prevista;
            FECHAREALENTREGA = real;
            if (base == 0) return 0;
        } else if (TAlbaranVenta::Insertar(s) == 0) {
            return 0;
        }

        SetEstadoServido(CalcularEstadoServido());
        COMPRADO = CalcularEstadoComprado();
        const int filas = GuardarCabeceraPedido(s, actualizacion);
        EliminarAnticipos(s);
        if (!Anticipos.empty()) GuardarAnticipos(s);

        if (!actualizacion) {
            SetNuevo(false);
            SetModificado(false);
            if (OnCambio) OnCambio(nullptr);
        }
        return filas;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const std::string mensaje = e.what();
        if (!dynamic_cast<const EErrorMostrado *>(&e) && mensaje.find("anticipo") != std::string::npos)
            MostrarAviso(mensaje);
        if (!actualizacion) {
            // Not saved: the next save inserts again.
            SetNuevo(nuevo);
            SetModificado(modificado);
        }
        return 0;
    }
}

int TPedidoCliente::Actualizar(db::Statement &s) { return GuardarPedido(s, true); }

int TPedidoCliente::Insertar(db::Statement &s) { return GuardarPedido(s, false); }
