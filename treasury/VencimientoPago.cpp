/*
 * Stores, reads, settles and deletes the instalments owed to a supplier for a purchase invoice.
 * The base class runs the shared steps, while this class supplies the SQL, the side-table
 * parameters and a callback that fills supplier and invoice from the row. An invoice is either
 * borrowed through SetFactura or built and owned by a read. The amount owed stands in credit, so
 * the balance is credit minus debit.
 */
#include "treasury/VencimientoPago.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "parties/Proveedor.h"
#include "treasury/Campos.h"
#include "treasury/MovimientoCartera.h"

#include <stdexcept>

TVencimientoPago::TVencimientoPago() : Proveedor(std::make_unique<TProveedor>()) {
    NombreObjeto = "Vencimiento pago";
    TipoObjeto = "VTOPAG";
}

// The invoice a read built and the supplier go before the movements.
TVencimientoPago::~TVencimientoPago() {
    // The header only forward declares both classes, so this destructor has to be defined where
    // they are complete types.
    facturaPropia_.reset();
    Proveedor.reset();
}

void TVencimientoPago::SetFactura(TFacturaEntradaAlmacen *factura) {
    if (factura != facturaPropia_.get()) facturaPropia_.reset();
    Factura = factura;
    PropietarioFactura = factura && factura == facturaPropia_.get();
}

int TVencimientoPago::Insertar(db::Statement &s) {
    return InsertarConLado(
        s,
        {"INSERT INTO VENCIMIENTOPAGO (PROVEEDOR_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,PAGADO) VALUES "
         "(:PROVEEDOR_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:PAGADO)"},
        [&]() -> SqlParams {
            // Evaluated after the id is settled, so that the side row gets the same VENCIMIENTO_
            // as the main row. An invoice number not above 0 goes in as NULL.
            return {{"PROVEEDOR_", Proveedor->PROVEEDOR_},
                   {"SERIE_", Factura ? cartera::PositiveOrNull(Factura->Serie->SERIE_) : db::Value()},
                   {"FACTURA_", Factura ? cartera::PositiveOrNull(Factura->GetNumero()) : db::Value()},
                   {"NUMERO", static_cast<int>(NUMERO)},
                   {"VENCIMIENTO_", VENCIMIENTO_},
                   {"PAGADO", cartera::OneChar(PAGADO)}};
        });
}

int TVencimientoPago::Consultar(db::Query &q) {
    // The purchase invoice is matched by SERIEFAC_ and number; the outer join still returns a due
    // date that has none.
    return ConsultarVista(
        q,
        "SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
        "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHA AS DATE) AS FECHAFACTURA, VTO.NUMERO, "
        "VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, F.REFERENCIA AS FACREF, "
        "VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID, VTO.VENDEDOR_",
        "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURACOMPRA F ON VTO.SERIE_=F.SERIEFAC_ AND "
        "VTO.FACTURA_=F.FACTURA_",
        [this](const db::Query &r) {
            PAGADO = cartera::FirstChar(r.field("COBRO_PAGO"));
            // Supplier codes are text and are taken as they come, without the trimming and
            // conversion that customer codes get.
            const std::string proveedor = r.field("TERCERO_").asString();
            const std::string nombre = r.field("NOMTERCERO").asString();
            const std::string cuenta = r.field("CTACONTABLE").asString();
            if (!r.field("FACTURA_").isNull()) {
                auto f = std::make_unique<TFacturaEntradaAlmacen>();
                f->SetFecha(r.field("FECHAFACTURA").asDateTime());
                f->SetNumero(r.field("FACTURA_").asInteger());
                f->Serie->SetSerie(r.field("SERIE_").asInteger());
                f->Proveedor->SetCodigo(proveedor);
                f->Proveedor->SetNombre(nombre);
                f->Proveedor->SetCtaCon(cuenta);
                // The query gives F.REFERENCIA the alias FACREF because the due date has a
                // REFERENCIA of its own in the same row.
                f->SetReferencia(r.field("FACREF").asString());
                facturaPropia_ = std::move(f);
                Factura = facturaPropia_.get();
                PropietarioFactura = true;
            } else if (PropietarioFactura) {
                SetFactura(nullptr);  // the invoice of an earlier read is not this due date's
            }
            // The due date keeps its own supplier object beside the invoice's: Insertar takes the
            // code from this one, with or without an invoice.
            Proveedor->SetCodigo(proveedor);
            Proveedor->SetNombre(nombre);
            Proveedor->SetCtaCon(cuenta);
        });
}

int TVencimientoPago::Eliminar(db::Statement &s) {
    // The %0.7d pads its number to seven digits, so 50 shows as 0000050.
    return EliminarDeFactura(s, "Eliminar vencimiento de pago", "No se puede eliminar un vencimiento pagado (%0.7d)",
                             Factura != nullptr, Factura ? Factura->Serie->SERIE_ : 0,
                             Factura ? Factura->GetNumero() : 0);
}

int TVencimientoPago::GetSiguienteNumero(db::Query &q) {
    if (!Factura) throw std::logic_error("El vencimiento de pago no tiene factura");
    return SiguientePlazo(q,
                          "SELECT numero FROM vencimientopago WHERE serie_=:serie_ AND factura_=:factura_ "
                          "ORDER BY numero ASC;",
                          Factura->Serie->SERIE_, Factura->GetNumero());
}

std::unique_ptr<TMovimientoCartera> TVencimientoPago::CrearMovimiento() { return MovimientoInicial(); }

double TVencimientoPago::GetSaldo(db::Query &q) {
    // The false asks for credit minus debit: 250.00 owed and 100.00 paid leave 150.00, positive as
    // on the customer side.
    return SumasRedondeadas(q, "SELECT SUM(HABER) as suma_haber, SUM(DEBE) AS suma_debe", false);
}

int TVencimientoPago::EliminarMovimientos(db::Statement &s) {
    // 'P' marks the supplier side's movements; NUMERO>1 spares the opening one, and with it the
    // amount owed.
    return framework::Ejecutar(
        s, {"DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='P' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1"},
        {{"VENCIMIENTO_", VENCIMIENTO_}});
}

int TVencimientoPago::ActualizarPagado(db::Statement &s) {
    return EscribirSaldado(s, "UPDATE VENCIMIENTOPAGO SET PAGADO=:PAGADO WHERE VENCIMIENTO_=:VENCIMIENTO_", "PAGADO",
                           PAGADO);
}

void TVencimientoPago::Recordar(framework::TRecuerdo &r) {
    TVencimiento::Recordar(r);
    r.Copia(PAGADO);
}

void TVencimientoPago::MarcarSaldado(db::Statement &s) {
    // The update reads PAGADO, so setting it afterwards would store the old value.
    PAGADO = 'S';
    ActualizarPagado(s);
}
