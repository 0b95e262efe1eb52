// The sales invoice's totals, its FACTURA row inserted and rewritten, the links of its delivery notes,
// its validated and e-mailed flags and its public-sector e-invoice header extension. Every statement
// runs on the caller's transaction; errors reach the caller and nothing commits.
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/GuardadoEntero.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "parties/Contacto.h"
#include "stockdocs/LineaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "treasury/Caja.h"
#include "treasury/Campos.h"
#include "treasury/VtoAnticipoCobro.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using framework::RedondeoSimple;

namespace {

// A date that rounds to day 0 was never set: NULL; a date goes without its time.
bool HayFecha(db::DateTime fecha) { return std::round(fecha.days()) != 0; }
// A days() of 0.25 rounds to 0 and gives NULL, and so does -0.25; 45000.75 passes and goes as its
// date alone.
db::Value FechaONula(db::DateTime fecha) { return HayFecha(fecha) ? db::Value(fecha.date()) : db::Value(); }

}  // namespace

// Works from the delivery notes in memory; the query passed in is not used. Each note's lines are
// recalculated and added up, the note's own discount percentage is applied to its sums, and its
// freight and financial charge are added. Null notes and null lines are skipped, so an invoice
// without notes ends with every total at 0.
void TFacturaSalidaAlmacen::CalcularTotales(db::Query &) {
    // Declared before Arriba() and alive until the method returns, so both event handlers and the
    // lines' own CalcularImportes run inside its scope.
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    // Runs before the totals are cleared: a handler still sees the previous figures, and what it
    // changes in the notes enters the sums, but a total it sets here is overwritten.
    if (OnAntesCalcular) OnAntesCalcular(nullptr);

    // The loop below adds with +=, so without this reset a second call would double the invoice.
    // PORDTO and PorRecFinanciero are not assigned again: the percentages belong to each note, and
    // only their amounts are added up.
    BaseImponible = 0;
    Portes = 0;
    Total = 0;
    PORDTO = 0;
    IMPORTEDTO = 0;
    PorRecFinanciero = 0;
    ImporteRecFinanciero = 0;
    BASE = 0;  // SUBTOTAL
    CUANTIAIVA = 0;
    CUANTIARECARGO = 0;
    BASE1 = BASE2 = BASE3 = BASEEXENTA = 0;
    IMPORTEIVA1 = IMPORTEIVA2 = IMPORTEIVA3 = 0;
    RECARGO1 = RECARGO2 = RECARGO3 = 0;
    ImpRetencion = 0;
    TotalTasas = 0;
    TotalIvaTasas = 0;
    TotalRecargoTasas = 0;

    for (const auto &a : Albaranes) {
        if (!a) continue;
        double importe = 0, iva = 0, recargo = 0, retencion = 0, tasas = 0;
        for (const auto &l : a->Lineas) {
            if (!l) continue;
            // The amounts read next are results of this call, so it has to come first.
            l->CalcularImportes();
            // Only the line total is rounded line by line; VAT, surcharge, withholding and tasas
            // are added as they come.
            importe += RedondeoSimple(l->IMPORTETOTAL);
            iva += l->CUANTIAIVA;
            recargo += l->RECARGO;
            retencion += l->IMPRETENCION;
            tasas += l->IMPORTETASAS;
        }
        // Withholding is added back and tasas taken out, so the subtotal stands before both:
        // importe 95, retencion 10 and tasas 5 give 100.
        const double subtotal = (retencion + importe) - tasas;
        BASE += subtotal;
        // The note's percentage lowers VAT and surcharge along with the base, which keeps the tax
        // in proportion. With subtotal 200, iva 42 and PORDTO 50, dtoBase is 100 and dtoIva 21,
        // leaving a base of 100 and VAT of 21.
        const double dtoBase = RedondeoSimple(subtotal * a->PORDTO / 100);
        const double dtoIva = RedondeoSimple(iva * a->PORDTO / 100);
        const double dtoRecargo = RedondeoSimple(recargo * a->PORDTO / 100);
        // The discount reported, and the one taken from BASE below, is the note's own IMPORTEDTO,
        // while BaseImponible falls by the dtoBase worked out here. The note must therefore arrive
        // with an amount that agrees with its PORDTO.
        IMPORTEDTO += RedondeoSimple(a->IMPORTEDTO);
        ImporteRecFinanciero += RedondeoSimple(a->GetImporteRecFinanciero());
        BaseImponible += subtotal - dtoBase;
        CUANTIAIVA += iva - dtoIva;
        CUANTIARECARGO += recargo - dtoRecargo;
        // Freight joins the taxable base after the discount, so it is never discounted: a
        // discounted base of 100 with PORTES 10 becomes 110. BASE does not include it. Its VAT and
        // surcharge come ready from the note and are added the same way.
        Portes += RedondeoSimple(a->PORTES);
        BaseImponible += RedondeoSimple(a->PORTES);
        BASE -= a->IMPORTEDTO;
        CUANTIAIVA += RedondeoSimple(a->IVAPORTES);
        CUANTIARECARGO += RedondeoSimple(a->RECPORTES);
    }

    // Rounded before they are added, so that Total is the sum of the two-decimal figures the row
    // stores and not of unrounded ones.
    BaseImponible = RoundDecimals(BaseImponible, 2);
    CUANTIAIVA = RoundDecimals(CUANTIAIVA, 2);
    CUANTIARECARGO = RoundDecimals(CUANTIARECARGO, 2);
    ImporteRecFinanciero = RoundDecimals(ImporteRecFinanciero, 2);

    Total = BaseImponible + CUANTIAIVA + CUANTIARECARGO + ImporteRecFinanciero;
    // Both amounts are taken back out of Total, so that the four parts still add up to it: with a
    // base of 100 and no surcharge or charge, 121 - 100 leaves 21. The values move by no more than
    // floating-point residue.
    CUANTIAIVA = Total - BaseImponible - CUANTIARECARGO - ImporteRecFinanciero;
    CUANTIARECARGO = Total - BaseImponible - CUANTIAIVA - ImporteRecFinanciero;

    // Raised last, so a listener reads finished totals.
    if (OnCambio) OnCambio(nullptr);
}

// ---- The FACTURA row ---------------------------------------------------------------------

SqlParams TFacturaSalidaAlmacen::Columnas() const {
    // A code made of blanks counts as no sale type, and then the code and its description both go
    // as NULL.
    const std::string tipoVenta = TipoVenta->TIPOVENTA_;
    const bool conTipoVenta = !Trim(tipoVenta).empty();
    // One list serves the insert and the update, so it holds more names than either uses. NIFCLI
    // and IVA1 to IVA3 are named only by the update; CAJA_, NIF, TICKETBAI_ID and FDIRECTA only by
    // the insert. A new column needs its value here and its name in each statement that should
    // write it.
    SqlParams p = {{"CAJA_", Turno.Caja->CAJA_ == 0 ? db::Value() : db::Value(Turno.Caja->CAJA_)},
                   {"SERIE_", Serie->SERIE_},
                   {"FACTURA_", Numero},
                   {"CLIENTE_", Cliente.CLIENTE_},
                   {"VENDEDOR_", Vendedor.VENDEDOR_.empty() ? db::Value() : db::Value(Vendedor.VENDEDOR_)},
                   {"NOMVENDEDOR", Vendedor.NOMBRE},
                   {"FECHACIERRE", Fecha},
                   {"NUMLINEAS", static_cast<int>(Albaranes.size())},
                   {"NOMCLI", Cliente.NOMBRE},
                   {"PORDTO", PORDTO},
                   {"IMPORTEDTO", IMPORTEDTO},
                   {"PORRECFINANCIERO", PorRecFinanciero},
                   {"IMPORTERECFINANCIERO", ImporteRecFinanciero},
                   {"BASE1", BASE1},
                   {"BASE2", BASE2},
                   {"BASE3", BASE3},
                   {"BASEEXENTA", BASEEXENTA},
                   {"IMPORTEIVA1", IMPORTEIVA1},
                   {"IMPORTEIVA2", IMPORTEIVA2},
                   {"IMPORTEIVA3", IMPORTEIVA3},
                   // The update names the breakdown's VAT amounts so.
                   {"IVA1", IMPORTEIVA1},
                   {"IVA2", IMPORTEIVA2},
                   {"IVA3", IMPORTEIVA3},
                   {"RECARGO1", RECARGO1},
                   {"RECARGO2", RECARGO2},
                   {"RECARGO3", RECARGO3},
                   {"BASE", BaseImponible},
                   {"CUANTIAIVA", CUANTIAIVA},
                   {"CUANTIARECARGO", CUANTIARECARGO},
                   {"IMPORTETOTAL", Total},
                   {"REFERENCIA", Referencia},
                   {"VALIDADO", framework::SN(Validado)},
                   {"SUBTOTAL", BASE},
                   {"PORTES", Portes},
                   {"CODIVAPORTES", IvaPortes->IVA_},
                   {"TIPO_FACTURA", 2},
                   {"ALMACEN_", 0},
                   {"TURNO", 0},
                   {"FECHA_APERTURA", Fecha.date()},
                   {"COBRADO", framework::SN(Cobrado)},
                   {"OBSERVACIONES", Observaciones},
                   {"NOMCOMERCIALCLI", Cliente.NOMCOMERCIAL},
                   {"NIF", Cliente.NIF},
                   {"NIFCLI", Cliente.NIF},
                   {"DIRECCIONCLI", Cliente.DIRECCION},
                   {"CPOSTALCLI", Cliente.CPOSTAL},
                   {"POBLACIONCLI", Cliente.POBLACION},
                   {"PROVINCIACLI", Cliente.PROVINCIA},
                   // The withholding percentage is the customer's business,
                   // not the invoice's: it is always stored as 0.
                   {"PORRETENCION", 0.0},
                   {"IMPRETENCION", ImpRetencion},
                   {"TOTALTASAS", TotalTasas},
                   {"ANTICIPOFAC", AnticipoFac},
                   {"ANTICIPOTOTAL", AnticipoTotal},
                   {"CCARTANTICIPO", std::to_string(CCartAnticipo)},
                   {"EFACTURADO", framework::SN(EFacturado)},
                   {"TOTALIVA_TASAS", TotalIvaTasas},
                   {"TOTALRECARGO_TASAS", TotalRecargoTasas},
                   {"CRITERIOCAJA", cartera::OneChar(CriterioCaja)},
                   {"EFAC_ENVIADA", framework::SN(EFacturaEnviada)},
                   {"NUM_REG_FACE", NumRegFace},
                   {"FECHA_RECEP_FACE", HayFecha(FechaRecepFace) ? db::Value(FechaRecepFace) : db::Value()},
                   {"ERROR_ENVIO_FACE", ErrorEnvioFace},
                   {"NUMEROCONT_", ContactoCliente->NUMEROCONT_ < 1 ? db::Value() : db::Value(ContactoCliente->NUMEROCONT_)},
                   {"ID_TERMINAL", framework::TextoONulo(IdTerminal)},
                   {"ENVIADO_EMAIL", framework::SN(EnviadoEmail)},
                   {"TIPOVENTA_", conTipoVenta ? db::Value(tipoVenta) : db::Value()},
                   {"DESCTIPOVENTA", conTipoVenta ? db::Value(TipoVenta->DESCTIPOVENTA) : db::Value()},
                   {"TICKETBAI_ID", TICKETBAI_ID},
                   {"FDIRECTA", FDIRECTA},
                   {"SINCRONIZADO", framework::SN(Sincronizado)}};
    // Adds the three collection account columns. The signature pair FV_FIRMA and FV_FECHAFIRMA is
    // not in this list: both callers hand those names to EscribirCabecera instead.
    facturas::ParametrosCuenta(p, "ENTIDAD_COBRO", "SUCURSAL_COBRO", "CUENTA_COBRO", *BancoCobro, *CuentaCobro);
    return p;
}

// Takes the state to go back to, so it must be built before the save changes anything. Of the two
// advance lists it keeps only the lengths, which is enough as long as a save does nothing but
// append to them. It holds a reference to the invoice and must not outlive it.
TFacturaSalidaAlmacen::TAntesDeGuardar::TAntesDeGuardar(TFacturaSalidaAlmacen &f)
    : f_(f), documento_(f), anticipos_(f.AnticiposAlbaranes.size()), portadores_(f.PortadoresAlbaranes.size()) {}

// Cuts each list back to its earlier length: with 2 advances before the save and 3 gathered during
// it, the last 3 of the 5 go. A list that is no longer than before is left alone.
void TFacturaSalidaAlmacen::TAntesDeGuardar::Restaurar() const {
    documento_.Restaurar();
    // The advances a refused insert gathered are gathered again by the next save.
    if (f_.AnticiposAlbaranes.size() > anticipos_) f_.AnticiposAlbaranes.resize(anticipos_);
    if (f_.PortadoresAlbaranes.size() > portadores_) f_.PortadoresAlbaranes.resize(portadores_);
}

// The common frame of insert, update and delete: the state in memory is recorded first, then
// EscribirEntero receives the write together with the way to undo its effects on the object. The
// restoring lambda refers to the local snapshot, which lives until the call returns, so it must
// not be kept for later.
int TFacturaSalidaAlmacen::GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                                framework::Escritura escritura) {
    const TAntesDeGuardar antes(*this);
    return framework::EscribirEntero(s, NombreDocumento(), escritura,
                                     framework::TRecuerdo().Y([&] { antes.Restaurar(); }), escribir);
}

// OnCambio is raised outside GuardarEntera, once the write has come back; an exception passes over
// it, so listeners are not told of an insert that failed.
int TFacturaSalidaAlmacen::Insertar(db::Statement &s) {
    const int filas = GuardarEntera(s, [&] { return EscribirNueva(s); });
    if (OnCambio) OnCambio(nullptr);
    return filas;
}

// The order matters: the notes are checked, the paid flag is settled, the header row is written,
// and only then come the rows that refer to it.
int TFacturaSalidaAlmacen::EscribirNueva(db::Statement &s) {
    // All the notes are checked before the first write; VincularAlbaranes checks each one again
    // just before linking it.
    facturas::ExigirAlbaranesLibres(s.transaction(), *this, Albaranes, facturas::kVinculoVenta);
    // Has to precede Columnas(), which sends the flag in the header; ParametrosVinculo reads it as
    // well when the notes are linked.
    SetCobrado(facturas::TodosCobrados(Albaranes));
    const int filas = facturas::EscribirCabecera(
        *this, s,
        {"INSERT INTO FACTURA (", "CAJA_, SERIE_, FACTURA_, CLIENTE_, VENDEDOR_, NOMVENDEDOR,",
         "FECHACIERRE, NUMLINEAS, NOMCLI, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1,",
         "BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1,",
         "RECARGO2, RECARGO3, BASE, CUANTIAIVA, CUANTIARECARGO,",
         "IMPORTETOTAL, REFERENCIA, VALIDADO, SUBTOTAL, PORTES, CODIVAPORTES, TIPO_FACTURA, ALMACEN_, TURNO, "
         "FECHA_APERTURA, COBRADO",
         ",OBSERVACIONES,NOMCOMERCIALCLI,NIF,DIRECCIONCLI,CPOSTALCLI,POBLACIONCLI,PROVINCIACLI,PORRETENCION,"
         "IMPRETENCION,TOTALTASAS",
         ",ANTICIPOFAC,ANTICIPOTOTAL,CCARTANTICIPO,EFACTURADO, totaliva_tasas, totalrecargo_tasas, CRITERIOCAJA, "
         "EFAC_ENVIADA",
         ",NUM_REG_FACE,FECHA_RECEP_FACE,ERROR_ENVIO_FACE", ", ENTIDAD_COBRO, SUCURSAL_COBRO, CUENTA_COBRO",
         ",FV_FIRMA, FV_FECHAFIRMA, NUMEROCONT_, ID_TERMINAL, ENVIADO_EMAIL, TIPOVENTA_, DESCTIPOVENTA, TICKETBAI_ID, "
         "FDIRECTA, SINCRONIZADO",
         ")VALUES (", ":CAJA_, :SERIE_, :FACTURA_, :CLIENTE_, :VENDEDOR_, :NOMVENDEDOR,",
         ":FECHACIERRE, :NUMLINEAS, :NOMCLI, :PORDTO, :IMPORTEDTO, :PORRECFINANCIERO, :IMPORTERECFINANCIERO, :BASE1,",
         ":BASE2, :BASE3, :BASEEXENTA, :IMPORTEIVA1, :IMPORTEIVA2, :IMPORTEIVA3, :RECARGO1,",
         ":RECARGO2, :RECARGO3, :BASE, :CUANTIAIVA, :CUANTIARECARGO,",
         ":IMPORTETOTAL, :REFERENCIA, :VALIDADO, :SUBTOTAL, :PORTES, :CODIVAPORTES, :TIPO_FACTURA, :ALMACEN_, :TURNO, "
         ":FECHA_APERTURA, :COBRADO",
         ",:OBSERVACIONES, :NOMCOMERCIALCLI,:NIF,:DIRECCIONCLI,:CPOSTALCLI,:POBLACIONCLI,:PROVINCIACLI,:PORRETENCION,"
         ":IMPRETENCION,:TOTALTASAS",
         ",:ANTICIPOFAC,:ANTICIPOTOTAL,:CCARTANTICIPO,:EFACTURADO,:totaliva_tasas, :totalrecargo_tasas, :CRITERIOCAJA, "
         ":EFAC_ENVIADA",
         ",:NUM_REG_FACE,:FECHA_RECEP_FACE,:ERROR_ENVIO_FACE", ",:ENTIDAD_COBRO, :SUCURSAL_COBRO, :CUENTA_COBRO",
         ",:FV_FIRMA, :FV_FECHAFIRMA, :NUMEROCONT_, :ID_TERMINAL, :ENVIADO_EMAIL, :TIPOVENTA_, :DESCTIPOVENTA, "
         ":TICKETBAI_ID, :FDIRECTA, :SINCRONIZADO",
         ")"},
        Columnas(), "FV_FIRMA", "FV_FECHAFIRMA");

    // The notes are linked by the invoice's series and number, so the row bearing them is written
    // first.
    VincularAlbaranes(s);
    // Due dates are written on insert only; EscribirGuardada does not touch them.
    GuardarVencimientos(s, true);
    GuardarAmpliacionFace(s);
    // Reached only when all the writes above have returned; an exception on the way leaves before
    // these lines.
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

// Returns 0 when no stored row has this series and number. Unlike Insertar, it raises no OnCambio
// itself.
int TFacturaSalidaAlmacen::Actualizar(db::Statement &s) {
    return GuardarEntera(s, [&] { return EscribirGuardada(s); });
}

// Rewrites the header, then brings the links of the notes into line with the list in memory, then
// replaces the e-invoice extension. Series and number appear only in the WHERE, so a stored
// invoice cannot be renumbered this way. CAJA_, TICKETBAI_ID and FDIRECTA keep what the insert
// stored.
int TFacturaSalidaAlmacen::EscribirGuardada(db::Statement &s) {
    SetNuevo(false);
    SetModificado(false);
    // Up to TURNO the pieces end in a comma, and from OBSERVACIONES on they begin with one. A
    // column added at that seam must keep exactly one comma on each side.
    std::vector<std::string> sql = {
        "UPDATE FACTURA SET ",
        "CLIENTE_=:CLIENTE_,",
        "VENDEDOR_=:VENDEDOR_, NOMVENDEDOR=:NOMVENDEDOR, FECHACIERRE=:FECHACIERRE, FECHA_APERTURA=:FECHA_APERTURA,",
        "NUMLINEAS=:NUMLINEAS, NOMCLI=:NOMCLI, PORDTO=:PORDTO,",
        "IMPORTEDTO=:IMPORTEDTO, BASE1=:BASE1, BASE2=:BASE2, BASE3=:BASE3,",
        "IMPORTERECFINANCIERO=:IMPORTERECFINANCIERO, PORRECFINANCIERO=:PORRECFINANCIERO,",
        "BASEEXENTA=:BASEEXENTA, IMPORTEIVA1=:IVA1, IMPORTEIVA2=:IVA2, IMPORTEIVA3=:IVA3,",
        "RECARGO1=:RECARGO1, RECARGO2=:RECARGO2, RECARGO3=:RECARGO3,",
        "BASE=:BASE, CUANTIAIVA=:CUANTIAIVA, CUANTIARECARGO=:CUANTIARECARGO,",
        "IMPORTETOTAL=:IMPORTETOTAL, REFERENCIA=:REFERENCIA, VALIDADO=:VALIDADO, SUBTOTAL=:SUBTOTAL,",
        "PORTES=:PORTES, CODIVAPORTES=:CODIVAPORTES, TIPO_FACTURA=:TIPO_FACTURA, ALMACEN_=:ALMACEN_, TURNO=:TURNO",
        ",OBSERVACIONES=:OBSERVACIONES, NOMCOMERCIALCLI=:NOMCOMERCIALCLI, NIF = :NIFCLI, DIRECCIONCLI = :DIRECCIONCLI, "
        "POBLACIONCLI = :POBLACIONCLI, PROVINCIACLI = :PROVINCIACLI, CPOSTALCLI = :CPOSTALCLI",
        ",PORRETENCION=:PORRETENCION,IMPRETENCION=:IMPRETENCION, TOTALTASAS=:TOTALTASAS",
        ",ANTICIPOTOTAL=:ANTICIPOTOTAL, ANTICIPOFAC=:ANTICIPOFAC, CCARTANTICIPO=:CCARTANTICIPO, EFACTURADO=:EFACTURADO",
        ",totaliva_tasas=:totaliva_tasas, totalrecargo_tasas=:totalrecargo_tasas, CRITERIOCAJA=:CRITERIOCAJA, "
        "EFAC_ENVIADA=:EFAC_ENVIADA",
        ",NUM_REG_FACE=:NUM_REG_FACE, FECHA_RECEP_FACE=:FECHA_RECEP_FACE, ERROR_ENVIO_FACE=:ERROR_ENVIO_FACE",
        ",entidad_cobro = :entidad_cobro, sucursal_cobro = :sucursal_cobro, cuenta_cobro = :cuenta_cobro",
        ", FV_FIRMA=:FV_FIRMA, FV_FECHAFIRMA=:FV_FECHAFIRMA ",
        ", NUMEROCONT_=:NUMEROCONT_, ID_TERMINAL=:ID_TERMINAL, ENVIADO_EMAIL=:ENVIADO_EMAIL, TIPOVENTA_=:TIPOVENTA_, "
        "DESCTIPOVENTA=:DESCTIPOVENTA, SINCRONIZADO=:SINCRONIZADO "};
    // With due dates or advances the paid state is the portfolio's to keep.
    if (Vencimientos.empty() && AnticipoTotal == 0) sql.push_back(",COBRADO=:COBRADO");
    // Goes on last because the COBRADO piece before it is optional and brings its own comma. An
    // invoice with no due dates and AnticipoTotal 0 writes the flag; with AnticipoTotal 50 the
    // stored one stays.
    sql.push_back(" WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_");

    // What the invoice leaves as read goes back as the row held it; the row
    // is sent again (FilaCabecera's Reenvio).
    SqlParams valores = Columnas();
    FilaCabecera.Devolver(valores);
    const int filas = facturas::EscribirCabecera(*this, s, sql, valores, "FV_FIRMA", "FV_FECHAFIRMA");
    // No row: the invoice is not stored (or another object deleted it).
    // Notes linked or an extension written now would name no invoice.
    if (filas == 0) return 0;

    // A note taken out of the list is free once more; the list's are linked
    // again, and keep what the link does not write (a note invoiced is
    // finished, and stays so).
    LiberarAlbaranesQuitados(s);
    // Every note still in the list is linked again, even if it already was, so a change of the
    // invoice's date reaches their FECHAFAC.
    VincularAlbaranes(s);
    GuardarAmpliacionFace(s);
    return filas;
}

// ---- The delivery notes --------------------------------------------------------------------

int TFacturaSalidaAlmacen::EliminarLineas(db::Statement &s) {
    // Deletes nothing: it frees the notes and leaves them unfinished again. They are found by the
    // invoice's key in the table and not through Albaranes, so a linked note that is not in memory
    // is freed too. Returns how many were freed.
    return framework::Ejecutar(s,
                               {"update SALIDAALMACEN set SERIEFAC_=NULL, NUMEROFAC_=NULL, FECHAFAC=NULL, "
                                "FACTURADO=:FACTURADO, FINALIZADO='N'",
                                " where NUMEROFAC_=:NUMEROFAC_ and SERIEFAC_=:SERIEFAC_"},
                               {{"FACTURADO", "N"}, {"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
}

// Compares the notes the table links to this invoice with the list in memory and frees the
// difference: with 10, 11 and 12 linked and only 10 and 12 in the list, 11 is freed. Returns the
// number of rows changed.
int TFacturaSalidaAlmacen::LiberarAlbaranesQuitados(db::Statement &s) {
    // The keys are gathered first and the updates wait until the query is closed, because they
    // clear the very columns it selects by.
    std::vector<SqlParams> quitados;
    {
        db::Query q(s.transaction());
        framework::SetSql(q,
                          {"select TIPO_,SERIE_,NUMEROSALIDA_ from SALIDAALMACEN where NUMEROFAC_=:NUMEROFAC_ AND "
                           "SERIEFAC_ = :SERIEFAC_"},
                          {{"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
        q.open();
        for (; !q.eof(); q.next()) {
            const int tipo = q.field("TIPO_").asInteger(), serie = q.field("SERIE_").asInteger(),
                      numero = q.field("NUMEROSALIDA_").asInteger();
            // A note is identified by type, series and number together; the number alone could
            // match a note of another series. Null entries in the list match nothing.
            const bool enLista = std::any_of(Albaranes.begin(), Albaranes.end(), [&](const auto &a) {
                return a && a->GetTipo() == tipo && a->Serie->SERIE_ == serie && a->GetNumero() == numero;
            });
            // Stored as parameters already, so the same key serves the update below.
            if (!enLista) quitados.push_back({{"TIPO_", tipo}, {"SERIE_", serie}, {"NUMEROSALIDA_", numero}});
        }
        q.close();
    }
    int filas = 0;
    for (SqlParams &clave : quitados) {
        // The update also binds FACTURADO, which the key lacks; this is why the loop takes each
        // key by non-const reference.
        clave.emplace_back("FACTURADO", "N");
        // Matched by the note's key: a condition on the invoice's would also free the notes that
        // stay.
        filas += framework::Ejecutar(s,
                                     {"update SALIDAALMACEN set SERIEFAC_=NULL, NUMEROFAC_=NULL, FECHAFAC=NULL, "
                                      "FACTURADO=:FACTURADO, FINALIZADO='N'",
                                      " where NUMEROSALIDA_=:NUMEROSALIDA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                                     clave);
    }
    return filas;
}

// Values for linking one note, with the note's own key for the WHERE. COBRADO is S when either the
// invoice or the note is paid, so an unpaid invoice does not turn a paid note back to N. FECHA is
// the note's own date, FECHAFAC the invoice's.
SqlParams TFacturaSalidaAlmacen::ParametrosVinculo(const TSalidaAlmacen &a) const {
    return {{"SERIEFAC_", Serie->SERIE_},
            {"NUMEROFAC_", Numero},
            {"FECHAFAC", Fecha},
            {"FACTURADO", "S"},
            {"COBRADO", framework::SN(GetCobrado() || a.GetCobrado())},
            {"FECHA", a.GetFecha()},
            {"NUMEROSALIDA_", a.GetNumero()},
            {"SERIE_", a.Serie->SERIE_},
            {"TIPO_", a.GetTipo()}};
}

// Shared by insert and update, and relies on the invoice row being written already. Null entries
// are skipped, and the result counts the notes' rows changed.
int TFacturaSalidaAlmacen::VincularAlbaranes(db::Statement &s) {
    int filas = 0;
    for (const auto &a : Albaranes) {
        if (!a) continue;
        // Another terminal that deleted or invoiced the note first refuses it.
        facturas::ExigirAlbaranLibre(s.transaction(), *this, *a, facturas::kVinculoVenta);
        // A note linked as it was read keeps what the link leaves as read
        // (a flag another program wrote in lower case, a date with its time).
        SqlParams p = ParametrosVinculo(*a);
        // Changes p in place, so it must stand between building the values and running the update.
        FilasAlbaranes.Devolver(p);
        filas += framework::Ejecutar(s,
                                     {"update SALIDAALMACEN set SERIEFAC_=:SERIEFAC_, NUMEROFAC_=:NUMEROFAC_, "
                                      "FECHAFAC=:FECHAFAC, FACTURADO=:FACTURADO, COBRADO=:COBRADO, FECHA=:FECHA",
                                      " where NUMEROSALIDA_=:NUMEROSALIDA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                                     p);
    }
    return filas;
}

// Writes this one column from the flag the object holds, so the flag must be set before the call.
// The rest of the row, with any unsaved changes in memory, stays out of it.
int TFacturaSalidaAlmacen::ActualizarValidado(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("VALIDADO", framework::SN(GetValidado()));
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE FACTURA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, p);
}

// Works as ActualizarValidado does, for the e-mailed flag; a full update sends the same column
// too.
int TFacturaSalidaAlmacen::ActualizarEnviadoEmail(db::Statement &s) {
    SqlParams p = Clave();
    p.emplace_back("ENVIADO_EMAIL", framework::SN(GetEnviadoEmail()));
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE FACTURA SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE FACTURA_=:FACTURA_ AND SERIE_=:SERIE_"}, p);
}

// Matching no row is normal, since not every invoice has an extension. Used both when the invoice
// is deleted and as the first half of GuardarAmpliacionFace.
int TFacturaSalidaAlmacen::EliminarAmpliacionFace(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM FACE_AMP_CABE_FAC WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"}, Clave());
}

SqlParams TFacturaSalidaAlmacen::ParametrosAmpliacion() const {
    // Starts from the invoice's key, which the insert needs as well. A date that was never set and
    // a subsidy amount of 0 go as NULL, so 0 and no amount are stored alike.
    SqlParams p = Clave();
    p.insert(p.end(), {{"FECHA_OPERACION", FechaONula(FechaOperacion)},
                       {"PERIODO_FAC_INI", FechaONula(PeriodoFacIni)},
                       {"PERIODO_FAC_FIN", FechaONula(PeriodoFacFin)},
                       {"LITERAL_LEGAL", framework::VacioONulo(LiteralLegal)},
                       {"OP_CODIGO", framework::VacioONulo(OpCodigo)},
                       {"SUBVEN_DESC", framework::VacioONulo(SubvenDesc)},
                       {"SUBVEN_IMP", SubvenImp != 0 ? db::Value(SubvenImp) : db::Value()}});
    return p;
}

// Replaces the extension by deleting and inserting, so it serves invoices with and without a
// stored one and leaves no second row behind.
int TFacturaSalidaAlmacen::GuardarAmpliacionFace(db::Statement &s) {
    // Runs even when nothing will be inserted: if the row was not one read earlier, this is what
    // removes it once every field is empty.
    EliminarAmpliacionFace(s);
    SqlParams p = ParametrosAmpliacion();
    // The row read is written again, what the invoice leaves as read as the
    // row held it; otherwise a row only when something is in it.
    const bool leida = FilaAmpliacion.Leida() && FilaAmpliacion.MismaFila(p);
    // HayFecha is the test FechaONula uses too, so a date that would be written as NULL does not
    // by itself cause a row. A return of 0 here means no extension is kept.
    if (!leida && !HayFecha(FechaOperacion) && !HayFecha(PeriodoFacIni) && !HayFecha(PeriodoFacFin) &&
        LiteralLegal.empty() && OpCodigo.empty() && SubvenImp == 0 && SubvenDesc.empty())
        return 0;
    // Comes after the test for an empty extension, which looks at the invoice's own fields and not
    // at the values put back here.
    FilaAmpliacion.Devolver(p);
    return framework::Ejecutar(s,
                               {"INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, FECHA_OPERACION, PERIODO_FAC_INI, "
                                "PERIODO_FAC_FIN, LITERAL_LEGAL, OP_CODIGO, SUBVEN_DESC, SUBVEN_IMP)",
                                "VALUES (:SERIE_, :FACTURA_, :FECHA_OPERACION, :PERIODO_FAC_INI, :PERIODO_FAC_FIN, "
                                ":LITERAL_LEGAL, :OP_CODIGO, :SUBVEN_DESC, :SUBVEN_IMP)"},
                               p);
}
