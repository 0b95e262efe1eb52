/*
 * Builds, loads and deletes a customer order, which shares SALIDAALMACEN with the other goods-out
 * documents and is told apart there by its type. Loading runs the delivery note's reading first
 * and then adds the order's own columns; loading the lines replaces the purchased state read from
 * the header. Deleting removes the dependent rows before the header row, as one unit.
 */
#include "stockdocs/PedidoCliente.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"

// The prospect object exists from construction on, since the loads and the save dereference it
// without a check; no prospect is code 0, not a null pointer.
TPedidoCliente::TPedidoCliente() : PosibleCliente(std::make_unique<TPosibleCliente>()) {
    Nombre = "Pedido Cliente";
    CodigoCorto = "PEDV";
    // Set here, not through the delivery note's type setter, which keeps a
    // note's type.
    Tipo = 9;
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(true);
    SetEsPresupuesto(false);
    NombreClase = "TPedidoCliente";
}

// Defined here because the header only forward-declares TPosibleCliente, and unique_ptr needs the
// complete type to destroy it.
TPedidoCliente::~TPedidoCliente() = default;

void TPedidoCliente::Reservado11() {}
void TPedidoCliente::Reservado12() {}
void TPedidoCliente::Reservado13() {}

std::string TPedidoCliente::GetDescripcion() const {
    return Format("Pedido de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

// ---- Reading -------------------------------------------------------------------------

using stockdocs::Entero;
using stockdocs::FechaDe;

int TPedidoCliente::SetDatos(const db::Query &ds) {
    TAlbaranVenta::SetDatos(ds);
    // A second query on the same transaction: ds still holds the row being read and is const, so
    // the prospect and the advances cannot be loaded through it.
    db::Query aux(ds.transaction());
    FECHAPREVENTREGA = FechaDe(ds, "FECHAPREVENTREGA");
    FECHAREALENTREGA = FechaDe(ds, "FECHAREALENTREGA");
    SetEstadoServido(Entero(ds, "SERVIDO"));
    PosibleCliente->SetCodigo(Entero(ds, "POSIBLECLIENTE_"));
    PosibleCliente->Consultar(aux);
    COMPRADO = Entero(ds, "COMPRADO");
    ESTADOPEDIDO = static_cast<std::int16_t>(Entero(ds, "ESTADOPEDIDO"));
    ANTICIPO = ds.field("ANTICIPO").asFloat();
    ANTICIPOTOTAL = ds.field("ANTICIPOTOTAL").asFloat();
    CargarAnticipos(aux);
    FINALIZADO = MarcaSi(ds.field("FINALIZADO").asString());
    return 0;
}

int TPedidoCliente::ConsultarCabecera(db::Query &q) {
    TAlbaranVenta::ConsultarCabecera(q);
    return stockdocs::LeerPropio(q, *this, 'S', [&](const db::Query &r) {
        PosibleCliente->SetCodigo(Entero(r, "POSIBLECLIENTE_"));
        COMPRADO = Entero(r, "COMPRADO");
        ESTADOPEDIDO = static_cast<std::int16_t>(Entero(r, "ESTADOPEDIDO"));
    });
}

int TPedidoCliente::ConsultarLineas(db::Query &q) {
    const int filas = TAlbaranVenta::ConsultarLineas(q);
    // Needs the lines just loaded, so it follows the base call.
    COMPRADO = CalcularEstadoComprado();
    q.close();
    return filas;
}

// ---- Delete --------------------------------------------------------------------------

int TPedidoCliente::EliminarReferencias(db::Statement &s) {
    const int filas = stockdocs::EliminarReferenciasDocumento(s, *this, 'S');
    EliminarTodasLineas(s);
    return filas;
}

int TPedidoCliente::Eliminar(db::Statement &s) {
    // The result is the number of header rows deleted; the counts of the references, lines and
    // advances are dropped.
    const int filas = stockdocs::EliminarEntero(s, *this, [&] {
        EliminarReferencias(s);
        EliminarAnticipos(s);
        EliminarReferenciasAnticipos(s);
        return framework::Ejecutar(
            s, {"DELETE FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
            {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    });
    // Reached only when the delete did not throw, so a refused delete leaves both flags as they
    // were.
    SetNuevo(false);
    SetModificado(false);
    return filas;
}
