/*
 * Builds, reads and deletes purchase orders as an extension of the purchase delivery note. Its
 * three reading methods call the TAlbaranCompra version first and then add the order's part.
 * SetDatos fills the object from a row the caller has already fetched, while ConsultarCabecera
 * queries by itself and sets just the prospect's code and the order state. Eliminar clears
 * everything that depends on the order before its header row.
 */
#include "stockdocs/PedidoCompra.h"

#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleProveedor.h"
#include "stockdocs/ColumnasPropias.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/LineasDocumento.h"

// Type 9 is part of the key (TIPO_, SERIE_, NUMEROENTRADA_) by which the order's SQL finds its
// row, so stored orders depend on this value.
TPedidoCompra::TPedidoCompra() : PosibleProveedor(std::make_unique<TPosibleProveedor>()) {
    Nombre = "Pedido Compra";
    CodigoCorto = "PEDC";
    SetTipo(9);
    SetMueveStock(false);
    SetEsDocumentoAlmacen(false);
    SetCobrado(false);
    SetEsPedido(true);
    NombreClase = "TPedidoCompra";
}

TPedidoCompra::~TPedidoCompra() = default;

void TPedidoCompra::Reservado11() {}
void TPedidoCompra::Reservado12() {}
void TPedidoCompra::Reservado13() {}

std::string TPedidoCompra::GetDescripcion() const {
    return Format("Pedido de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

// ---- Reading -------------------------------------------------------------------------

int TPedidoCompra::SetDatos(const db::Query &ds) {
    using namespace stockdocs;
    TAlbaranCompra::SetDatos(ds);
    // A second query in the same transaction serves the prospect and the advances, because ds
    // still holds the row being read.
    db::Query aux(ds.transaction());
    FECHAPREVRECEPCION = FechaDe(ds, "FECHAPREVRECEPCION");
    FECHAREALRECEPCION = FechaDe(ds, "FECHAREALRECEPCION");
    SetEstadoServido(Entero(ds, "SERVIDO"));
    ESTADOPEDIDO = static_cast<std::int16_t>(Entero(ds, "ESTADOPEDIDO"));
    PosibleProveedor->SetCodigo(Texto(ds, "POSIBLEPROVEEDOR_"));
    PosibleProveedor->Consultar(aux);
    ANTICIPO = Real(ds, "ANTICIPO");
    ANTICIPOTOTAL = Real(ds, "ANTICIPOTOTAL");
    CargarAnticipos(aux);
    FINALIZADO = Marca(ds, "FINALIZADO");
    return 0;
}

int TPedidoCompra::ConsultarCabecera(db::Query &q) {
    TAlbaranCompra::ConsultarCabecera(q);
    return stockdocs::LeerPropio(q, *this, 'E', [&](const db::Query &r) {
        PosibleProveedor->SetCodigo(stockdocs::Texto(r, "POSIBLEPROVEEDOR_"));
        ESTADOPEDIDO = static_cast<std::int16_t>(stockdocs::Entero(r, "ESTADOPEDIDO"));
    });
}

int TPedidoCompra::ConsultarLineas(db::Query &q) {
    TAlbaranCompra::ConsultarLineas(q);
    // Counted before the close, since a closed query has no rows left to count.
    const int filas = q.recordCount();
    q.close();
    return filas;
}

// ---- Delete --------------------------------------------------------------------------

int TPedidoCompra::EliminarReferencias(db::Statement &s) {
    const int filas = stockdocs::EliminarReferenciasDocumento(s, *this, 'E');
    EliminarLineas(s);
    return filas;
}

int TPedidoCompra::Eliminar(db::Statement &s) {
    const int filas = stockdocs::EliminarEntero(s, *this, [&] {
        // The counts of these three steps are dropped; the lambda returns the header DELETE's
        // count, which becomes the result.
        EliminarReferencias(s);
        EliminarAnticipos(s);
        EliminarReferenciasAnticipos(s);
        return framework::Ejecutar(
            s, {"DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
            {{"NUMEROENTRADA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    });
    // Reached only when the deletion went through: a refusal is thrown past these lines and leaves
    // both flags as they were.
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

// ---- Amounts -------------------------------------------------------------------------

double TPedidoCompra::GetImportePendiente(db::Query &q) { return stockdocs::ImportePendiente(q, *this, 'E'); }
