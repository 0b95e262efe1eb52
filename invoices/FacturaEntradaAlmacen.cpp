/*
 * Creates, destroys and reads a purchase invoice. Serie and Numero must be set before a read,
 * since Clave binds them as the row's key. Consultar runs the full read: ConsultarCabecera fills
 * the header through SetDatos, then the signature, the delivery notes and the due dates follow on
 * the same query. SetDatos reads the masters and the advances on a second query, because its data
 * set is still in use. FilaCabecera keeps the row as read, so that a later update can give back
 * what the invoice did not change.
 */
#include "invoices/FacturaEntradaAlmacen.h"

#include "catalogue/Iva.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/EntradaAlmacen.h"
#include "treasury/Banco.h"
#include "treasury/Campos.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VtoAnticipoPago.h"

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen() {
    Nombre = "Factura Compra";
    CodigoCorto = "FACTC";
    SetCobrado(false);
    IvaPortes = std::make_unique<TIva>();
    CuentaPago = std::make_unique<TCuentaBancaria>();
    BancoPago = std::make_unique<TBanco>();
    // The account gets a plain pointer while BancoPago stays the owner, so the two have to be
    // taken apart in order on destruction.
    CuentaPago->SetBanco(BancoPago.get());
    IvaImpEspecial = std::make_unique<TIva>();
    FECHA_CONTABLE = db::DateTime::now();
    SetTipo(11);
    NombreClase = "TFacturaEntradaAlmacen";
}

TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() {
    // Runs first, while every part still exists. The class-qualified call says what a destructor
    // does anyway: no derived Init is reached from here.
    TFacturaEntradaAlmacen::Init();
    IvaPortes.reset();
    LiberarVencimientos();
    // The account lets go of the bank before the bank is freed; otherwise it would hold a dangling
    // pointer until its own reset.
    CuentaPago->SetBanco(nullptr);
    BancoPago.reset();
    CuentaPago.reset();
    IvaImpEspecial.reset();
    AnticiposRecogidos.clear();
    LiberarAnticipos();
}

SqlParams TFacturaEntradaAlmacen::Clave() const { return {{"SERIEFAC_", Serie->SERIE_}, {"FACTURA_", Numero}}; }

std::string TFacturaEntradaAlmacen::NombreDocumento() const {
    return facturas::NombreFactura("factura de compra", *this);
}

std::string TFacturaEntradaAlmacen::GetDescripcion() const {
    return Format("Factura de Compra : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

void TFacturaEntradaAlmacen::Reservado13() {}

int TFacturaEntradaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, true); }

// ---- Reading ------------------------------------------------------------------

int TFacturaEntradaAlmacen::Consultar(db::Query &q) {
    const int n = ConsultarCabecera(q);
    CargarFirma(q, "FC_FIRMA", "FC_FECHAFIRMA");
    ConsultarLineas(q);
    ConsultarVencimientos(q);
    q.close();
    // Cleared after the whole load, so nothing the setters did to the flags on the way outlasts
    // it.
    SetNuevo(false);
    SetModificado(false);
    // Hands over the values the invoice would write right after loading, to go with the row read.
    // With no row, what an earlier read kept is forgotten, so it cannot reach a later update.
    if (n > 0)
        FilaCabecera.Escritos(Columnas(), {"SERIEFAC_", "FACTURA_"});
    else
        FilaCabecera.Olvidar();
    return n;
}

bool TFacturaEntradaAlmacen::Existe(db::Query &q) {
    framework::SetSql(q, {"select FACTURA_ from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_=:FACTURA_"},
                      Clave());
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

// With no row the header members keep what they had. q stays open on return: Consultar passes it
// on to CargarFirma and closes it at the end.
int TFacturaEntradaAlmacen::ConsultarCabecera(db::Query &q) {
    framework::SetSql(q, {"select * from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_=:FACTURA_"}, Clave());
    q.open();
    const int n = q.recordCount();
    if (n > 0) {
        q.first();
        SetDatos(q);
    }
    return n;
}

void TFacturaEntradaAlmacen::SetDatos(const db::Query &ds) {
    db::Query aux(ds.transaction());
    FilaCabecera.Leer(ds);
    const auto real = [&ds](const char *columna) { return ds.field(columna).asFloat(); };
    const auto marca = [&ds](const char *columna) { return MarcaSi(ds.field(columna).asString()); };

    if (ds.hasField("FDIRECTA")) FDIRECTA = ds.field("FDIRECTA").asInteger();
    Serie->SetSerie(ds.field("SERIEFAC_").asInteger());
    Serie->Consultar(aux);
    SetNumero(ds.field("FACTURA_").asInteger());
    if (ds.hasField("CID")) CID = ds.field("CID").asString();

    Proveedor->SetCodigo(ds.field("PROVEEDOR_").asString());
    Proveedor->Consultar(aux);
    // The name stored in the invoice's row, held apart from Proveedor->NOMBRE, which was just read
    // from the supplier's own record and may have changed since.
    NOMPROVEEDOR = ds.field("NOMPROVEEDOR").asString();
    Vendedor.SetVendedor(ds.field("VENDEDOR_").asString());
    Vendedor.SetNombre(ds.field("NOMVENDEDOR").asString());

    SetFecha(ds.field("FECHA").asDateTime());
    PORDTO = real("PORDTO");
    IMPORTEDTO = real("IMPORTEDTO");
    SetPorRecFinanciero(real("PORRECFINANCIERO"));
    SetImporteRecFinanciero(real("IMPORTERECFINANCIERO"));
    BASE1 = real("BASE1");
    BASE2 = real("BASE2");
    BASE3 = real("BASE3");
    BASEEXENTA = real("BASEEXENTA");
    IVA1 = real("IVA1");
    IVA2 = real("IVA2");
    IVA3 = real("IVA3");
    RECARGO1 = real("RECARGO1");
    RECARGO2 = real("RECARGO2");
    RECARGO3 = real("RECARGO3");
    TOTALBASE = real("TOTALBASE");
    TOTALIVA = real("TOTALIVA");
    TOTALRECARGO = real("TOTALRECARGO");
    SetTotal(real("TOTAL"));
    REFERENCIA = ds.field("REFERENCIA").asString();
    SetValidado(marca("VALIDADO"));
    SUBTOTAL = real("SUBTOTAL");
    PORTES = real("PORTES");

    IvaPortes->SetCodigo(ds.field("CODIVAPORTES").asInteger());
    SetCobrado(marca("PAGADO"));
    BancoPago->SetEntidad(ds.field("Entidad_pago").asInteger());
    BancoPago->SetSucursal(ds.field("Sucursal_pago").asInteger());
    CuentaPago->SetCuenta(NumeroCuenta(ds.field("cuenta_pago")));
    // Only a positive code is looked up; with 0 or less IvaPortes keeps just the code set above.
    // IvaImpEspecial follows the same rule below.
    if (IvaPortes->IVA_ > 0) IvaPortes->Consultar(aux);

    OBSERVACIONES = ds.field("OBSERVACIONES").value().toString();
    PORRETENCION = real("PORRETENCION");
    IMPRETENCION = real("IMPRETENCION");
    TOTALTASAS = real("TOTALTASAS");
    TOTALIVA_TASAS = real("TOTALIVA_TASAS");
    TOTALRECARGO_TASAS = real("TOTALRECARGO_TASAS");
    TOTALIMPESPECIAL = real("TOTALIMPESPECIAL");
    IMPIVAIMPESPECIAL = real("IMPIVAIMPESPECIAL");
    RECIMPESPECIAL = real("RECIMPESPECIAL");

    IvaImpEspecial->SetCodigo(ds.field("PORIVAIMPESPECIAL").asInteger());
    if (IvaImpEspecial->IVA_ > 0) IvaImpEspecial->Consultar(aux);

    ANTICIPOTOTAL = real("ANTICIPOTOTAL");
    CargarAnticipos(aux);

    CRITERIOCAJA = cartera::FirstChar(ds.field("CRITERIOCAJA"));
    FECHA_CONTABLE = ds.field("FECHA_CONTABLE").asDateTime();
    if (ds.hasField("XMLEFACTURA") && !ds.field("XMLEFACTURA").isNull())
        XMLEFACTURA = ds.field("XMLEFACTURA").asString();
}

db::Value TFacturaEntradaAlmacen::GetPrimerNumeroLibre(db::Query &q) {
    // The number goes through SetNumero before it is returned, so the invoice's key has already
    // changed when the caller gets it: a read or an update after this addresses the new number.
    SetNumero(framework::PrimerNumeroLibre(q, *Serie, TLibroDocumentos::FacturaCompra, Tipo));
    return db::Value(Numero);
}
