/*
 * Builds, saves and reads sales quotes on top of the sales delivery note. Both saves follow one
 * path: the delivery note's rows are written first, then EscribirPropio recomputes the ordered
 * state from the lines and updates the quote's own columns in the same header row. Insertar also
 * checks the warehouse and, where needed, draws a number beforehand. On reading, SetDatos takes
 * the ordered state as stored, and ConsultarLineas later replaces it with the one computed from
 * the lines.
 */
#include "stockdocs/Presupuesto.h"

#include "catalogue/Almacen.h"
#include "framework/Abort.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"

#include <exception>
#include <stdexcept>

// Type 8 is part of the key by which the quote's UPDATE finds its row in SALIDAALMACEN.
TPresupuesto::TPresupuesto() : PosibleCliente(std::make_unique<TPosibleCliente>()) {
    Nombre = "Presupuesto Venta";
    CodigoCorto = "PRESV";
    SetTipo(8);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(false);
    SetEsPresupuesto(true);
    NombreClase = "TPresupuesto";
}

TPresupuesto::~TPresupuesto() = default;

void TPresupuesto::Reservado13() {}

std::string TPresupuesto::GetDescripcion() const {
    return Format("Presupuesto de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

std::string TPresupuesto::NombreDocumento() const {
    return stockdocs::NombreDocumento("presupuesto de venta", *this);
}

// The optional has a value in every case, also for a quote without a prospect, whose code is 0.
std::optional<TPosibleCliente *> TPresupuesto::PosibleClienteAdmitido() const { return PosibleCliente.get(); }

// One list serves insert and update; the flag affects ESTADOPRESUPUESTO alone. An update of a
// quote with PEDIDO 2 and state 3 binds 1, while an insert binds 3.
SqlParams TPresupuesto::ParametrosPropios(bool actualizacion) const {
    const int pedido = GetEstadoPedido();
    return {{"NUMEROSALIDA_", Numero},
            {"SERIE_", Serie->SERIE_},
            {"TIPO_", Tipo},
            {"FECHAVIGENCIA", stockdocs::FechaONula(FECHAVIGENCIA)},
            {"FECHAENTREGA", stockdocs::FechaONula(FECHAENTREGA)},
            {"PEDIDO", pedido},
            // An ordered quote is stored as accepted.
            {"ESTADOPRESUPUESTO", actualizacion && (pedido == 1 || pedido == 2) ? 1 : ESTADOPRESUPUESTO},
            {"POSIBLECLIENTE_", PosibleCliente->POSIBLECLIENTE_},
            {"FINALIZADO", FINALIZADO ? "S" : "N"}};
}

int TPresupuesto::EscribirPropio(db::Statement &s, bool actualizar) {
    // Must precede ParametrosPropios, which binds PEDIDO from this member and derives
    // ESTADOPRESUPUESTO from it.
    SetEstadoPedido(CalcularEstadoPedido());
    SqlParams params = ParametrosPropios(actualizar);
    if (actualizar) FilaCabecera.Devolver(params);
    const int filas = framework::Ejecutar(
        s,
        {"UPDATE SALIDAALMACEN SET ",
         "FECHAVIGENCIA =:FECHAVIGENCIA , FECHAENTREGA =:FECHAENTREGA, "
         "ESTADOPRESUPUESTO=:ESTADOPRESUPUESTO, PEDIDO=:PEDIDO, POSIBLECLIENTE_=:POSIBLECLIENTE_, "
         "FINALIZADO=:FINALIZADO",
         "WHERE NUMEROSALIDA_ =:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        params);
    // Stricter than the stored value: with PEDIDO 2 the row gets 1, but the member keeps the
    // caller's state.
    if (actualizar && GetEstadoPedido() == 1) ESTADOPRESUPUESTO = 1;
    return filas;
}

int TPresupuesto::Actualizar(db::Statement &s) {
    return GuardarActualizacion(s, [&] {
        EscribirGuardado(s);
        return EscribirPropio(s, true);
    });
}

int TPresupuesto::Insertar(db::Statement &s) {
    {
        db::Query q(s.transaction());
        // Stands outside GuardarInsercion, which would show the error and return 0 instead of
        // letting it reach the caller.
        if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
    }
    return GuardarInsercion(s, [&] {
        {
            // Numbering happens inside the save, so a failed insert also undoes the move of the
            // counter. A quote that already has a number keeps it and leaves the counter alone.
            db::Query q(s.transaction());
            // The counter is the stored one; an unknown series is left to the
            // insert's own check.
            if (Numero == 0 && Serie->Consultar(q) > 0)
                Numero = framework::NumerarDocumento(q, s, *Serie, TLibroDocumentos::SalidaAlmacen, Tipo);
        }
        // Needs the final Numero, and must run before EscribirPropio, whose UPDATE looks for the
        // row inserted here.
        EscribirNuevo(s);
        return EscribirPropio(s, false);
    });
}

int TPresupuesto::SetDatos(const db::Query &ds) {
    TAlbaranVenta::SetDatos(ds);
    // The delivery note's part is read outside this block, so its errors go to the caller, unlike
    // those of the quote's own columns.
    try {
        db::Query aux(ds.transaction());
        auto fecha = [&](const char *campo) {
            return ds.field(campo).isNull() ? db::DateTime() : ds.field(campo).asDateTime();
        };
        // NULL becomes 0, just as a NULL date becomes an empty one, so older or partly filled rows
        // load without an error.
        auto entero = [&](const char *campo) { return ds.field(campo).isNull() ? 0 : ds.field(campo).asInteger(); };
        FECHAENTREGA = fecha("FECHAENTREGA");
        FECHAVIGENCIA = fecha("FECHAVIGENCIA");
        ESTADOPRESUPUESTO = entero("ESTADOPRESUPUESTO");
        SetEstadoPedido(entero("PEDIDO"));
        // The code has to be set before Consultar, which looks the prospect up by it on the
        // separate query.
        PosibleCliente->SetCodigo(entero("POSIBLECLIENTE_"));
        PosibleCliente->Consultar(aux);
        FINALIZADO = MarcaSi(ds.field("FINALIZADO").asString());
    } catch (const EAbort &) {
        // Caught ahead of the general handler so that an abort passes on to the caller and is not
        // shown as an error.
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("SetDatos - Presupuesto de Venta: \n\n", e);
    }
    return 0;
}

int TPresupuesto::ConsultarCabecera(db::Query &q) {
    TAlbaranVenta::ConsultarCabecera(q);
    return stockdocs::LeerPropio(q, *this, 'S', [&](const db::Query &r) {
        PosibleCliente->SetCodigo(stockdocs::Entero(r, "POSIBLECLIENTE_"));
        ESTADOPRESUPUESTO = stockdocs::Entero(r, "ESTADOPRESUPUESTO");
    });
}

int TPresupuesto::ConsultarLineas(db::Query &q) {
    const int filas = TAlbaranVenta::ConsultarLineas(q);
    // Needs the lines just loaded; it changes the member only, and the row's PEDIDO follows at the
    // next save.
    SetEstadoPedido(CalcularEstadoPedido());
    return filas;
}
