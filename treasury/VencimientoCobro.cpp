/*
 * Saves, reads, settles and deletes the instalments of a sales invoice, adding the customer, the
 * invoice and the collected flag to what the base class keeps. The shared base routines do the
 * common work and get their SQL, texts and callbacks from here. Factura points either at an
 * invoice the caller lends or at one a read built, and PropietarioFactura tells which. An invoice
 * must be attached before an instalment number is asked for.
 */
#include "treasury/VencimientoCobro.h"

#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Cliente.h"
#include "treasury/Caja.h"
#include "treasury/Campos.h"
#include "treasury/MovimientoCartera.h"

#include <stdexcept>

TVencimientoCobro::TVencimientoCobro() : Cliente(std::make_unique<TCliente>()) {
    NombreObjeto = "Vencimiento cobro";
    TipoObjeto = "VTOCOB";
}

// The invoice a read built and the customer go before the movements.
TVencimientoCobro::~TVencimientoCobro() {
    facturaPropia_.reset();
    Cliente.reset();
}

void TVencimientoCobro::SetFactura(TFacturaSalidaAlmacen *factura) {
    // Handing back the invoice already owned keeps it; another pointer, null included, destroys
    // it.
    if (factura != facturaPropia_.get()) facturaPropia_.reset();
    Factura = factura;
    // The null test matters: a null argument equals an empty facturaPropia_ and would otherwise
    // count as owned.
    PropietarioFactura = factura && factura == facturaPropia_.get();
}

int TVencimientoCobro::Insertar(db::Statement &s) {
    return InsertarConLado(
        s,
        {"INSERT INTO VENCIMIENTOCOBRO (CLIENTE_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,COBRADO) VALUES "
         "(:CLIENTE_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:COBRADO)"},
        [&]() -> SqlParams {
            // Built by a function because the base class may first replace VENCIMIENTO_ with a
            // free id; a list made up front would carry the old one, 0 for instance. The customer
            // comes from Cliente, not from the invoice.
            return {{"CLIENTE_", Cliente->CLIENTE_},
                   {"SERIE_", Factura ? cartera::PositiveOrNull(Factura->Serie->SERIE_) : db::Value()},
                   {"FACTURA_", Factura ? cartera::PositiveOrNull(Factura->GetNumero()) : db::Value()},
                   {"NUMERO", static_cast<int>(NUMERO)},
                   {"VENCIMIENTO_", VENCIMIENTO_},
                   {"COBRADO", cartera::OneChar(COBRADO)}};
        });
}

int TVencimientoCobro::Consultar(db::Query &q) {
    return ConsultarVista(
        q,
        "SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
        "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
        "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
        "VTO.REFERENCIA, F.CAJA_, VTO.DEVUELTO, VTO.CID, VTO.VENDEDOR_",
        "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.SERIE_=F.SERIE_ AND VTO.FACTURA_=F.FACTURA_",
        [this](const db::Query &r) {
            COBRADO = cartera::FirstChar(r.field("COBRO_PAGO"));
            // TERCERO_ is read as text, while customer codes are numbers: " 42 " gives 42, and
            // text that is no number gives 0.
            const int cliente = StrToIntDef(Trim(r.field("TERCERO_").asString()), 0);
            const std::string nombre = r.field("NOMTERCERO").asString();
            const std::string cuenta = r.field("CTACONTABLE").asString();
            if (!r.field("FACTURA_").isNull()) {
                auto f = std::make_unique<TFacturaSalidaAlmacen>();
                f->SetFecha(r.field("FECHAFACTURA").asDateTime());
                f->SetNumero(r.field("FACTURA_").asInteger());
                f->Serie->SetSerie(r.field("SERIE_").asInteger());
                f->Cliente.SetCodigo(cliente);
                f->Cliente.SetNombre(nombre);
                f->Cliente.SetCtaContable(cuenta);
                f->Turno.Caja->SetCodigo(r.field("CAJA_").asInteger());
                // Moved in only once filled. The move destroys the invoice of an earlier read, so
                // Factura has to be pointed at the new one straight away.
                facturaPropia_ = std::move(f);
                Factura = facturaPropia_.get();
                PropietarioFactura = true;
            } else if (PropietarioFactura) {
                SetFactura(nullptr);  // the invoice of an earlier read is not this due date's
            }
            Cliente->SetCodigo(cliente);
            Cliente->SetNombre(nombre);
            Cliente->SetCtaContable(cuenta);
        });
}

int TVencimientoCobro::Eliminar(db::Statement &s) {
    // Without an invoice the series and number go as 0, so the null pointer is not followed.
    return EliminarDeFactura(s, "Eliminar vencimiento de cobro",
                             "No se puede eliminar un vencimiento cobrado (%0.7d)", Factura != nullptr,
                             Factura ? Factura->Serie->SERIE_ : 0, Factura ? Factura->GetNumero() : 0);
}

int TVencimientoCobro::GetSiguienteNumero(db::Query &q) {
    if (!Factura) throw std::logic_error("El vencimiento de cobro no tiene factura");
    // With 1, 2 and 4 stored, the gap is filled first and the answer is 3; this relies on the
    // ascending order.
    return SiguientePlazo(q,
                          "SELECT numero FROM vencimientocobro WHERE serie_=:serie_ AND factura_=:factura_ "
                          "ORDER BY numero ASC;",
                          Factura->Serie->SERIE_, Factura->GetNumero());
}

std::unique_ptr<TMovimientoCartera> TVencimientoCobro::CrearMovimiento() { return MovimientoInicial(); }

double TVencimientoCobro::GetSaldo(db::Query &q) {
    // Movement 1 books the amount as debit and what is collected counts as credit: 100.00 against
    // 30.00 leaves 70.00 open.
    return SumasRedondeadas(q, "SELECT SUM(DEBE) as suma_debe, SUM(HABER) AS suma_haber", true);
}

int TVencimientoCobro::EliminarMovimientos(db::Statement &s) {
    // Movement 1 holds the opening amount, so it stays. The list in memory is not touched.
    return framework::Ejecutar(
        s, {"DELETE FROM MOVIMIENTOCARTERA WHERE TIPO_='C' AND VENCIMIENTO_=:VENCIMIENTO_ AND NUMERO>1"},
        {{"VENCIMIENTO_", VENCIMIENTO_}});
}

int TVencimientoCobro::ActualizarCobrado(db::Statement &s) {
    return EscribirSaldado(s, "UPDATE VENCIMIENTOCOBRO SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_", "COBRADO",
                           COBRADO);
}

void TVencimientoCobro::Recordar(framework::TRecuerdo &r) {
    TVencimiento::Recordar(r);
    r.Copia(COBRADO);
}

void TVencimientoCobro::MarcarSaldado(db::Statement &s) {
    // Set first, because the update stores whatever the member holds.
    COBRADO = 'S';
    ActualizarCobrado(s);
}
