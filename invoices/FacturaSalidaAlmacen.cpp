/*
 * Builds, loads and assembles a sales invoice from its FACTURA row and the delivery notes that
 * name it. Consultar drives a full read: ConsultarCabecera runs the joined header query and hands
 * its row to SetDatos, then the signature, the notes and the due dates follow on the same query.
 * That order matters, because each later read replaces the result before it; SetDatos therefore
 * reads related objects on a second query. While loading, the rows are also remembered in
 * FilaCabecera, FilaAmpliacion and FilasAlbaranes beside the values the members would write back,
 * for a later save to compare. AgregarAlbaran is the other way in: it opens a new invoice from a
 * first note and accepts further ones that match it.
 */
#include "invoices/FacturaSalidaAlmacen.h"

#include "catalogue/Iva.h"
#include "db/StatementPool.h"
#include "catalogue/TipoVenta.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaComun.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "parties/Contacto.h"
#include "stockdocs/AlbaranVenta.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/CuentaBancaria.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VtoAnticipoCobro.h"

#include <exception>
#include <string>
#include <utility>

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen()
    : IvaPortes(std::make_unique<TIva>()),
      TipoVenta(std::make_unique<TTipoVenta>()),
      BancoCobro(std::make_unique<TBanco>()),
      CuentaCobro(std::make_unique<TCuentaBancaria>()),
      ContactoCliente(std::make_unique<TContactoCliente>()) {
    NombreClase = "TFacturaSalidaAlmacen";
    Nombre = "Factura Venta";
    CodigoCorto = "FACTV";
    // The account is given the address of the bank this invoice owns, so BancoCobro must not be
    // replaced without setting it again.
    CuentaCobro->SetBanco(BancoCobro.get());
    // Contacto is a second, non-owning pointer to the object ContactoCliente owns.
    Contacto = ContactoCliente.get();
    SetCobrado(false);
    SetTipo(11);
}

TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() {
    // Named with its class because a virtual call in a destructor would not reach a derived
    // override anyway.
    TFacturaSalidaAlmacen::Init();
    IvaPortes.reset();
    LiberarVencimientos();
    LiberarAnticipos();
    // The account goes before the bank it points to.
    CuentaCobro.reset();
    BancoCobro.reset();
    // Cleared before its owner frees the contact, so the base destructor never sees a dangling
    // pointer.
    Contacto = nullptr;
    ContactoCliente.reset();
    TipoVenta.reset();
}

// The parameter names are also the key's column names, which lets SetDatos start the remembered
// extension row from this list.
SqlParams TFacturaSalidaAlmacen::Clave() const { return {{"FACTURA_", Numero}, {"SERIE_", Serie->SERIE_}}; }

std::string TFacturaSalidaAlmacen::NombreDocumento() const { return facturas::NombreFactura("factura", *this); }

std::string TFacturaSalidaAlmacen::GetDescripcion() const {
    return Format("Factura de Venta : %0.4d/%0.7d", Serie->SERIE_, Numero);
}

int TFacturaSalidaAlmacen::ActualizarTicketBAI(db::Statement &s) { return ActualizarTicketBAIFactura(s, false); }

void TFacturaSalidaAlmacen::Reservado13() {}

// ---- Reading the header -------------------------------------------------------------

int TFacturaSalidaAlmacen::ConsultarCabecera(db::Query &q) {
    // F2 is an invoice that names this one as rectified, so the header comes back once per such
    // invoice. The iif columns turn the outer joins into 0 or 1: CONAMPLIACION is 1 when an
    // extension row was joined, which its nullable columns alone could not tell.
    framework::SetSql(q,
                      {"SELECT F.*,iif(F2.SERIEFRA_RECTIFICADA_ IS NULL,0,1) AS FRARECTIFICADA, "
                       "iif(F.SERIEFRA_RECTIFICADA_ is null,0,1) AS FRARECTIFICATIVA, "
                       "iif(A.SERIE_ IS NULL,0,1) AS CONAMPLIACION",
                       ", A.*, C.*",
                       "FROM FACTURA F LEFT JOIN FACTURA F2 on F2.SERIEFRA_RECTIFICADA_=F.SERIE_ and "
                       "F2.NUMFRA_RECTIFICADA_=F.FACTURA_",
                       "LEFT OUTER JOIN FACE_AMP_CABE_FAC A ON A.SERIE_=F.SERIE_ AND A.FACTURA_=F.FACTURA_ ",
                       "LEFT OUTER JOIN CUENTABANCARIA C ON C.ENTIDAD=F.ENTIDAD_COBRO AND C.SUCURSAL=F.SUCURSAL_COBRO "
                       "AND C.CUENTA_=F.CUENTA_COBRO ",
                       "WHERE F.SERIE_=:SERIE_ AND F.FACTURA_=:FACTURA_"},
                      Clave());
    q.open();
    const int n = q.recordCount();
    // Without a row the members keep what they had, and the query is left open for the caller to
    // close or reuse.
    if (n == 0) return 0;
    q.first();
    SetFraRectificada(q.field("FRARECTIFICADA").asInteger() != 0);
    SetFraRectificativa(q.field("FRARECTIFICATIVA").asInteger() != 0);
    SetDatos(q);
    // The sale type is loaded here and not in SetDatos, so a direct call to SetDatos leaves
    // TipoVenta as it was.
    TipoVenta->SetDatos(q);
    return n;
}

int TFacturaSalidaAlmacen::Consultar(db::Query &q) {
    const int n = ConsultarCabecera(q);
    // Without a row there is no signature to load; the notes and due dates
    // of the key are still read.
    if (n > 0) CargarFirma(q, "FV_FIRMA", "FV_FECHAFIRMA");
    // From here q is used for other statements and the header row is gone; anything still needed
    // from it must be read above.
    ConsultarLineas(q);
    ConsultarVencimientos(q);
    q.close();
    // Cleared after the loads, so the invoice counts as unchanged whatever they did to the flags.
    SetNuevo(false);
    SetModificado(false);
    // RecordarCabecera takes its values from the members, so it has to wait until all of them are
    // loaded. Without a row, FilaCabecera is emptied so that a later save does not compare against
    // the row of an earlier read.
    if (n > 0)
        RecordarCabecera();
    else
        FilaCabecera.Olvidar();
    return n;
}

void TFacturaSalidaAlmacen::RecordarCabecera() {
    // The pairs link a value's name in Columnas to the differently named column of the row, as
    // with NIFCLI, which SetDatos reads from NIF.
    FilaCabecera.Escritos(Columnas(), {"SERIE_", "FACTURA_"},
                          {{"IVA1", "IMPORTEIVA1"}, {"IVA2", "IMPORTEIVA2"}, {"IVA3", "IMPORTEIVA3"}, {"NIFCLI", "NIF"}});
}

namespace {

// The first character of a one-character code column; NUL when empty.
char PrimerCaracter(const db::Field &f) {
    const std::string texto = f.asString();
    return texto.empty() ? '\0' : texto.front();
}

bool Marcado(const db::Query &ds, const char *columna) { return MarcaSi(ds.field(columna).asString()); }

}  // namespace

void TFacturaSalidaAlmacen::SetDatos(const db::Query &ds) {
    // Related objects are read on this second query because `ds` is still standing on the row
    // whose columns are read down to the end of the method.
    db::Query aux(ds.transaction());
    FilaCabecera.Leer(ds);
    auto f = [&ds](const char *columna) { return ds.field(columna); };

    // Columns tested with hasField may be absent from the row; the member then keeps its value.
    // The columns read without the test are required.
    if (ds.hasField("FDIRECTA")) FDIRECTA = f("FDIRECTA").asInteger();
    Serie->SetSerie(f("SERIE_").asInteger());
    Serie->Consultar(aux);
    SetNumero(f("FACTURA_").asInteger());
    if (ds.hasField("CID")) CID = f("CID").asString();

    Cliente.SetCodigo(f("CLIENTE_").asInteger());
    Cliente.Consultar(aux);
    // A NULL contact is looked up as number 0.
    const int contacto = f("NUMEROCONT_").isNull() ? 0 : f("NUMEROCONT_").asInteger();
    for (const auto &c : Cliente.Contactos)
        if (c && c->NUMEROCONT_ == contacto) ContactoCliente->Assign(*c);

    // Must follow Cliente.Consultar, which would otherwise overwrite these texts. A customer
    // renamed after invoicing still shows the name stored with the invoice.
    TomarTextosCliente(ds, "NIF");
    SetNombreCliente(f("NOMCLI").asString());

    Vendedor.SetVendedor(f("VENDEDOR_").asString());
    Vendedor.SetNombre(f("NOMVENDEDOR").asString());
    SetFecha(f("FECHACIERRE").asDateTime());

    SetPorDto(f("PORDTO").asFloat());
    SetImporteDto(f("IMPORTEDTO").asFloat());
    SetPorRecFinanciero(f("PORRECFINANCIERO").asFloat());
    SetImporteRecFinanciero(f("IMPORTERECFINANCIERO").asFloat());
    LeerDesgloseImpuestos(ds);
    // The names cross here: column BASE goes to BaseImponible, while SetBase further down takes
    // SUBTOTAL.
    SetBaseImponible(f("BASE").asFloat());
    SetCuantiaIva(f("CUANTIAIVA").asFloat());
    SetCuantiaRecargo(f("CUANTIARECARGO").asFloat());
    SetTotal(f("IMPORTETOTAL").asFloat());
    SetReferencia(f("REFERENCIA").asString());
    SetValidado(Marcado(ds, "VALIDADO"));
    SetBase(f("SUBTOTAL").asFloat());
    SetPortes(f("PORTES").asFloat());
    IvaPortes->SetCodigo(f("CODIVAPORTES").asInteger());
    SetCobrado(Marcado(ds, "COBRADO"));

    if (ds.hasField("ENTIDAD_COBRO")) BancoCobro->SetEntidad(f("ENTIDAD_COBRO").asInteger());
    if (ds.hasField("SUCURSAL_COBRO")) BancoCobro->SetSucursal(f("SUCURSAL_COBRO").asInteger());
    if (ds.hasField("CUENTA_COBRO")) CuentaCobro->SetCuenta(NumeroCuenta(f("CUENTA_COBRO")));
    if (ds.hasField("DC")) CuentaCobro->DC = f("DC").asInteger();
    if (ds.hasField("IBAN")) CuentaCobro->IBAN = f("IBAN").asString();

    SetEFacturado(Marcado(ds, "EFACTURADO"));
    SetEFacturaEnviada(Marcado(ds, "EFAC_ENVIADA"));
    NumRegFace = f("NUM_REG_FACE").asString();
    FechaRecepFace = f("FECHA_RECEP_FACE").asDateTime();
    ErrorEnvioFace = f("ERROR_ENVIO_FACE").asString();

    // Only a code above 0 is looked up; for 0 or less the object carries just the code.
    if (IvaPortes->IVA_ > 0) IvaPortes->Consultar(aux);

    Turno.Caja->SetCodigo(f("CAJA_").asInteger());
    SetObservaciones(f("OBSERVACIONES").asString());
    SetPorRetencion(f("PORRETENCION").asFloat());
    SetImpRetencion(f("IMPRETENCION").asFloat());
    SetTotalTasas(f("TOTALTASAS").asFloat());
    SetTotalIvaTasas(f("TOTALIVA_TASAS").asFloat());
    SetTotalRecargoTasas(f("TOTALRECARGO_TASAS").asFloat());
    SetAnticipoTotal(f("ANTICIPOTOTAL").asFloat());

    // Needs the series and number set above, since the advances are found by the invoice's key.
    CargarAnticipos(aux);

    CriterioCaja = PrimerCaracter(f("CRITERIOCAJA"));
    LeerAmpliacionFace(ds);
    // The extension's row, when the read joined one: written again by a save.
    FilaAmpliacion.Olvidar();
    // The row may come from a query without this marker, hence the hasField test. The key is taken
    // from Clave because F.* and A.* both bring SERIE_ and FACTURA_.
    if (ds.hasField("CONAMPLIACION") && f("CONAMPLIACION").asInteger() != 0) {
        SqlParams fila = Clave();
        for (const char *c : {"FECHA_OPERACION", "PERIODO_FAC_INI", "PERIODO_FAC_FIN", "LITERAL_LEGAL", "OP_CODIGO",
                              "SUBVEN_DESC", "SUBVEN_IMP"})
            fila.emplace_back(c, f(c).value());
        // ParametrosAmpliacion gives what the members would write, so this must come after
        // LeerAmpliacionFace has filled them. The stored values and those are kept side by side
        // under the key columns.
        FilaAmpliacion.Leer(fila, ParametrosAmpliacion(), {"SERIE_", "FACTURA_"});
    }

    SetEnviadoEmail(Marcado(ds, "ENVIADO_EMAIL"));
    CargarFirma(ds, "FV_FIRMA", "FV_FECHAFIRMA");
    SetSincronizado(Marcado(ds, "SINCRONIZADO"));
}

// The tax number's column is a parameter because it differs by source: NIF in the header row,
// NIFCLI in a list row.
void TFacturaSalidaAlmacen::TomarTextosCliente(const db::Query &ds, const char *columnaNif) {
    // The customer's texts as invoiced win over the customer's own.
    Cliente.SetNIF(ds.field(columnaNif).asString());
    Cliente.SetNombre(ds.field("NOMCLI").asString());
    Cliente.SetNomComercial(ds.field("NOMCOMERCIALCLI").asString());
    Cliente.SetDireccion(ds.field("DIRECCIONCLI").asString());
    Cliente.SetCPostal(ds.field("CPOSTALCLI").asString());
    Cliente.SetPoblacion(ds.field("POBLACIONCLI").asString());
    Cliente.SetProvincia(ds.field("PROVINCIACLI").asString());
}

void TFacturaSalidaAlmacen::LeerAmpliacionFace(const db::Query &ds) {
    // Older tables lack the extension: the first missing column ends the
    // group, keeping what was read before it.
    try {
        // The order of these lines decides what survives a missing column. If LITERAL_LEGAL is
        // absent, the three dates are set and the four members after them keep their earlier
        // values.
        SetFechaOperacion(ds.field("FECHA_OPERACION").asDateTime());
        SetPeriodoFacIni(ds.field("PERIODO_FAC_INI").asDateTime());
        SetPeriodoFacFin(ds.field("PERIODO_FAC_FIN").asDateTime());
        SetLiteralLegal(ds.field("LITERAL_LEGAL").asString());
        SetOpCodigo(ds.field("OP_CODIGO").asString());
        SetSubvenImp(ds.field("SUBVEN_IMP").asFloat());
        SetSubvenDesc(ds.field("SUBVEN_DESC").asString());
    } catch (const std::exception &) {
    }
}

// Fills the invoice from a single list row, with no second query. FilaCabecera is not touched
// here, so an invoice loaded this way has no row remembered from it.
int TFacturaSalidaAlmacen::SetDatosBasicos(const db::Query &ds) {
    auto f = [&ds](const char *columna) { return ds.field(columna); };
    Serie->SetSerie(f("SERIE_").asInteger());
    SetNumero(f("FACTURA_").asInteger());
    Turno.Caja->SetCodigo(f("CAJA_").asInteger());
    Cliente.SetCodigo(f("CLIENTE_").asInteger());
    SetNombreCliente(f("NOMCLI").asString());
    Vendedor.SetVendedor(f("VENDEDOR_").asString());
    Vendedor.SetNombre(f("NOMVENDEDOR").asString());
    SetFecha(f("FECHACIERRE").asDateTime());
    SetReferencia(f("REFERENCIA").asString());
    SetValidado(Marcado(ds, "VALIDADO"));
    SetCobrado(Marcado(ds, "COBRADO"));
    SetTotal(f("IMPORTETOTAL").asFloat());
    SetObservaciones(f("OBSERVACIONES").asString());
    SetEFacturado(Marcado(ds, "EFACTURADO"));
    SetEFacturaEnviada(Marcado(ds, "EFAC_ENVIADA"));
    NumRegFace = f("NUM_REG_FACE").asString();
    FechaRecepFace = f("FECHA_RECEP_FACE").asDateTime();
    ErrorEnvioFace = f("ERROR_ENVIO_FACE").asString();
    const char criterio = PrimerCaracter(f("CRITERIOCAJA"));
    LeerAmpliacionFace(ds);
    CriterioCaja = criterio;

    // The customer's own columns go in first, so that the texts stored with the invoice can
    // replace them just below.
    Cliente.SetDatos(ds);
    try {
        // NIFCLI is the first column read, so a row without it leaves all the texts, and the
        // EFACTURABLE flag, as Cliente.SetDatos left them.
        TomarTextosCliente(ds, "NIFCLI");
        Cliente.SetEFacturable(Marcado(ds, "EFACTURABLE"));
    } catch (const std::exception &) {
    }
    SetEnviadoEmail(Marcado(ds, "ENVIADO_EMAIL"));
    return 1;
}

bool TFacturaSalidaAlmacen::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM FACTURA WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, Clave());
    q.open();
    const bool existe = q.recordCount() == 1;
    q.close();
    return existe;
}

// ---- Delivery notes -------------------------------------------------------------------

void TFacturaSalidaAlmacen::Init() {
    // The links back to the invoice are cut before the notes are freed, so no note is destroyed
    // while still pointing to it.
    for (auto &nota : Albaranes)
        if (nota) nota->Factura = nullptr;
    Albaranes.clear();
}

int TFacturaSalidaAlmacen::ConsultarLineas(db::Query &q) {
    Init();
    // The remembered rows belong to the notes just freed and would otherwise be matched with the
    // new ones.
    FilasAlbaranes.Olvidar();
    framework::SetSql(q,
                      {"select TIPO_,SERIE_,NUMEROSALIDA_,SERIEFAC_,NUMEROFAC_,FECHAFAC,FACTURADO,COBRADO,FECHA from "
                       "SALIDAALMACEN where NUMEROFAC_=:NUMEROFAC_ AND "
                       "SERIEFAC_ = :SERIEFAC_ order by TIPO_,SERIE_,NUMEROSALIDA_"},
                      {{"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
    q.open();
    // Counts the rows of every type, while the list takes type 10 alone. With 3 rows, one of them
    // of type 24, this returns 3 and the list holds 2.
    const int n = q.recordCount();
    // The invoice's columns of each note's row, as read.
    std::vector<SqlParams> vinculos;
    if (n > 0) {
        for (q.first(); !q.eof(); q.next()) {
            if (q.field("TIPO_").asInteger() != 10) continue;
            SqlParams fila;
            for (const char *c :
                 {"TIPO_", "SERIE_", "NUMEROSALIDA_", "SERIEFAC_", "NUMEROFAC_", "FECHAFAC", "FACTURADO", "COBRADO", "FECHA"})
                fila.emplace_back(c, q.field(c).value());
            // The values are copied out, as q is about to be reused. One entry is added here for
            // each note added below, so the same index in both lists means the same note.
            vinculos.push_back(std::move(fila));
            auto nota = std::make_unique<TAlbaranVenta>();
            nota->Factura = this;
            nota->SetTipo(10);
            nota->Serie->SetSerie(q.field("SERIE_").asInteger());
            nota->SetNumero(q.field("NUMEROSALIDA_").asInteger());
            Albaranes.push_back(std::move(nota));
        }
        // Each note reads itself on q, which ends the walk over the rows above. The link values
        // are computed after this call because they depend on the notes' own data, such as their
        // date.
        ConsultarAlbaranes(q);
        // A save links each note again: what it leaves as read stays.
        for (std::size_t i = 0; i < Albaranes.size() && i < vinculos.size(); ++i)
            FilasAlbaranes.Leer(vinculos[i], ParametrosVinculo(*Albaranes[i]), {"NUMEROSALIDA_", "SERIE_", "TIPO_"});
    }
    q.close();
    return n;
}

int TFacturaSalidaAlmacen::ConsultarAlbaranes(db::Query &q) {
    // Every note reads its masters through the same short-lived queries:
    // each text is prepared once for all the notes, not once per note.
    db::KeptStatementsScope preparadas(q.database(), facturas::kSentenciasLecturaAlbaran);
    // `preparadas` lives until the return, so it covers the whole loop.
    for (auto &nota : Albaranes) nota->Consultar(q);
    return static_cast<int>(Albaranes.size());
}

bool TFacturaSalidaAlmacen::AgregarAlbaran(TSalidaAlmacen *albaran, db::Query *, const TSerie *serie) {
    // All the refusals in this method come before the first change they could spoil, so a false
    // return leaves both invoice and note as they were.
    if (!albaran || albaran->GetFacturado()) return false;
    // Null for a goods-out document that is not a sales delivery note; the sale type is then
    // neither copied nor compared.
    const auto *venta = dynamic_cast<const TAlbaranVenta *>(albaran);

    if (Albaranes.empty()) {
        SetNuevo(true);
        SetModificado(true);
        Serie->SetSerie(serie ? serie->SERIE_ : albaran->Serie->SERIE_);
        SetFecha(db::DateTime::now());
        Vendedor.Assign(*albaran->Vendedor);
        Cliente.Assign(albaran->Cliente);
        SetNombreCliente(Cliente.NOMBRE);
        if (venta) TipoVenta->Assign(*venta->TipoVenta);
    } else {
        // Passing a series object lifts this check. On an invoice of series 3, a note of series 5
        // is refused without one and goes on to the other checks with one.
        if (!serie && albaran->Serie->SERIE_ != Serie->SERIE_) return false;
        if (albaran->Cliente.CLIENTE_ != Cliente.CLIENTE_) return false;
        // A negative code means no carriage VAT has been fixed yet. If the first note has a
        // negative code and the second has 2, the second is accepted and the invoice takes 2; a
        // third must then have 2 as well.
        if (IvaPortes->IVA_ >= 0 && IvaPortes->IVA_ != albaran->IvaPortes->IVA_) return false;
        if (venta && !(*venta->TipoVenta == *TipoVenta)) return false;
    }

    facturas::AdjuntarCopia(*this, Albaranes, *albaran);
    // Done for every accepted note, which is how the invoice gets its carriage VAT from the first
    // note and how a still negative one is filled in later.
    IvaPortes->Assign(*albaran->IvaPortes);
    return true;
}

db::Value TFacturaSalidaAlmacen::GetPrimerNumeroLibre(db::Query &q) {
    // The number found is set on the invoice too, replacing the one it had, so this is not a mere
    // lookup.
    SetNumero(framework::PrimerNumeroLibre(q, *Serie, TLibroDocumentos::FacturaVenta, Tipo));
    return db::Value(Numero);
}
