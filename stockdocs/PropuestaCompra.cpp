/*
 * Saves and reads a purchase quote by running the purchase delivery note's steps and then handling
 * the columns that belong to the quote alone. Both saves end in EscribirPropio, an UPDATE, so the
 * delivery note's part has to write the header row first. The ordered state ties the two
 * directions together: it is recomputed from the lines after they are read and again just before
 * each write, and on an update it can turn the quote state into accepted.
 */
#include "stockdocs/PropuestaCompra.h"

#include "catalogue/Almacen.h"
#include "framework/Abort.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"

#include <exception>
#include <stdexcept>

// The base constructor has already set the object up as a delivery note, so these calls replace
// its identity and flags. Type 8 is part of the stored key (TIPO_) and decides which rows the
// quote reads and writes.
TPropuestaCompra::TPropuestaCompra() : PosibleProveedor(std::make_unique<TPosibleProveedor>()) {
    Nombre = "Presupuesto Compra";
    CodigoCorto = "PRESC";
    SetTipo(8);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(false);
    SetEsPresupuesto(true);
    NombreClase = "TPropuestaCompra";
}

// Defined here because the header only forward-declares TPosibleProveedor, and unique_ptr needs
// the complete type to delete it.
TPropuestaCompra::~TPropuestaCompra() = default;

void TPropuestaCompra::Reservado13() {}

std::string TPropuestaCompra::GetDescripcion() const {
    return Format("Presupuesto de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}


std::string TPropuestaCompra::NombreDocumento() const {
    return stockdocs::NombreDocumento("presupuesto de compra", *this);
}

// The argument is ignored: a quote offers its prospect in either case. The pointer is borrowed and
// the quote stays the owner.
std::optional<TPosibleProveedor *> TPropuestaCompra::PosibleProveedorAdmitido(bool) const { return PosibleProveedor.get(); }

// Reads the ordered state as it stands, so EscribirPropio must refresh it first. With PEDIDO 1
// (every line ordered) and ESTADOPROPUESTA 0, an update stores 1 while an insert stores 0; with
// PEDIDO 2 both store 0.
SqlParams TPropuestaCompra::ParametrosPropios(bool actualizacion) const {
    const int pedido = GetEstadoPedido();
    return {{"NUMEROENTRADA_", Numero},
            {"SERIE_", Serie->SERIE_},
            {"TIPO_", Tipo},
            {"FECHAVIGENCIA", stockdocs::FechaONula(FECHAVIGENCIA)},
            {"FECHARECEPCION", stockdocs::FechaONula(FECHARECEPCION)},
            {"PEDIDO", pedido},
            // A fully ordered quote is stored as accepted; a partly ordered
            // one keeps its state.
            {"ESTADOPROPUESTA", actualizacion && pedido == 1 ? 1 : static_cast<int>(ESTADOPROPUESTA)},
            {"POSIBLEPROVEEDOR_", PosibleProveedor->POSIBLEPROVEEDOR_},
            {"NOMPROVEEDOR", stockdocs::NombreProveedor(*Proveedor, *PosibleProveedor)},
            {"FINALIZADO", FINALIZADO ? "S" : "N"}};
}

int TPropuestaCompra::EscribirPropio(db::Statement &s, bool actualizar) {
    SetEstadoPedido(CalcularEstadoPedido());
    SqlParams params = ParametrosPropios(actualizar);
    // Applies to updates only: columns the quote did not change go back as the header row was
    // read. It must run before the statement takes the parameters.
    if (actualizar) FilaCabecera.Devolver(params);
    const int filas = framework::Ejecutar(
        s,
        {"UPDATE ENTRADAALMACEN SET ",
         "FECHAVIGENCIA =:FECHAVIGENCIA , FECHARECEPCION =:FECHARECEPCION, ESTADOPROPUESTA=:ESTADOPROPUESTA, "
         "PEDIDO=:PEDIDO, POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, FINALIZADO=:FINALIZADO, NOMPROVEEDOR=:NOMPROVEEDOR",
         "WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"},
        params);
    // Brings the member into line with the value just stored. It comes after the statement, so an
    // exception there leaves the member as it was.
    if (actualizar && GetEstadoPedido() == 1) ESTADOPROPUESTA = 1;
    return filas;
}

int TPropuestaCompra::Actualizar(db::Statement &s) {
    return GuardarActualizacion(s, [&] {
        EscribirGuardado(s);
        return EscribirPropio(s, true);
    });
}

int TPropuestaCompra::Insertar(db::Statement &s) {
    {
        // Checked outside GuardarInsercion so that the exception goes straight to the caller
        // instead of through the save's own error handling.
        db::Query q(s.transaction());
        if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
    }
    return GuardarInsercion(s, [&] {
        {
            // The inner block ends the query's life before the rows are written. A number given by
            // the caller is kept; only 0 asks for a new one.
            db::Query q(s.transaction());
            // The counter is the stored one; an unknown series is left to the
            // insert's own check.
            if (Numero == 0 && Serie->Consultar(q) > 0)
                Numero = framework::NumerarDocumento(q, s, *Serie, TLibroDocumentos::EntradaAlmacen, Tipo);
        }
        EscribirNuevo(s, true);
        return EscribirPropio(s, false);
    });
}

int TPropuestaCompra::SetDatos(const db::Query &ds) {
    using namespace stockdocs;
    // Stays outside the try, so a failure in the delivery note's part is not reported under the
    // quote's heading.
    TAlbaranCompra::SetDatos(ds);
    try {
        // The prospect is looked up on a second query because ds is still positioned on the row
        // being read.
        db::Query aux(ds.transaction());
        FECHARECEPCION = FechaDe(ds, "FECHARECEPCION");
        FECHAVIGENCIA = FechaDe(ds, "FECHAVIGENCIA");
        ESTADOPROPUESTA = static_cast<std::int16_t>(Entero(ds, "ESTADOPROPUESTA"));
        SetEstadoPedido(Entero(ds, "PEDIDO"));
        PosibleProveedor->SetCodigo(Texto(ds, "POSIBLEPROVEEDOR_"));
        PosibleProveedor->Consultar(aux);
        FINALIZADO = Marca(ds, "FINALIZADO");
    } catch (const EAbort &) {
        // EAbort passes through without a message; other exceptions are shown below and the method
        // still returns 0.
        throw;
    } catch (const std::exception &e) {
        MostrarError("SetDatos - Presupuesto de Compra: \n\n", e);
    }
    return 0;
}

int TPropuestaCompra::ConsultarCabecera(db::Query &q) {
    TAlbaranCompra::ConsultarCabecera(q);
    // The row count returned is that of this second read, not of the delivery note's header read.
    return stockdocs::LeerPropio(q, *this, 'E', [&](const db::Query &r) {
        PosibleProveedor->SetCodigo(stockdocs::Texto(r, "POSIBLEPROVEEDOR_"));
        ESTADOPROPUESTA = static_cast<std::int16_t>(stockdocs::Entero(r, "ESTADOPROPUESTA"));
    });
}

int TPropuestaCompra::ConsultarLineas(db::Query &q) {
    const int filas = TAlbaranCompra::ConsultarLineas(q);
    // Replaces the stored PEDIDO with the state the lines give now.
    SetEstadoPedido(CalcularEstadoPedido());
    return filas;
}
