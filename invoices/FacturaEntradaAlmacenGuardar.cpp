// Writing a purchase invoice: its FACTURACOMPRA row, the link to its
// delivery notes (their ENTRADAALMACEN invoice columns), its delete and its
// validated flag. Every statement runs on the caller's transaction; errors
// reach the caller and nothing commits.
#include "invoices/FacturaEntradaAlmacen.h"

#include "catalogue/Iva.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "treasury/Banco.h"
#include "treasury/Campos.h"
#include "treasury/CuentaBancaria.h"

#include <string>

using framework::SN;

// One list serves the insert, the update and the record Consultar keeps after a read, so a new
// column has to be added here as well as to the SQL texts that write it. NUMLINEAS counts the
// delivery notes, not the lines inside them.
SqlParams TFacturaEntradaAlmacen::Columnas() const {
    SqlParams p = {{"SERIEFAC_", Serie->SERIE_},
                   {"FACTURA_", Numero},
                   {"PROVEEDOR_", Proveedor->PROVEEDOR_},
                   {"VENDEDOR_", Vendedor.VENDEDOR_},
                   {"NOMVENDEDOR", Vendedor.NOMBRE},
                   {"FECHA", Fecha},
                   {"NUMLINEAS", static_cast<int>(Albaranes.size())},
                   {"NOMPROVEEDOR", Proveedor->NOMBRE},
                   {"PORDTO", PORDTO},
                   {"IMPORTEDTO", IMPORTEDTO},
                   {"PORRECFINANCIERO", PorRecFinanciero},
                   {"IMPORTERECFINANCIERO", ImporteRecFinanciero},
                   {"BASE1", BASE1},
                   {"BASE2", BASE2},
                   {"BASE3", BASE3},
                   {"BASEEXENTA", BASEEXENTA},
                   {"IVA1", IVA1},
                   {"IVA2", IVA2},
                   {"IVA3", IVA3},
                   {"RECARGO1", RECARGO1},
                   {"RECARGO2", RECARGO2},
                   {"RECARGO3", RECARGO3},
                   {"TOTALBASE", TOTALBASE},
                   {"TOTALIVA", TOTALIVA},
                   {"TOTALRECARGO", TOTALRECARGO},
                   {"TOTAL", Total},
                   {"REFERENCIA", REFERENCIA},
                   {"VALIDADO", SN(Validado)},
                   {"SUBTOTAL", SUBTOTAL},
                   {"PORTES", PORTES},
                   {"CODIVAPORTES", IvaPortes->IVA_},
                   {"PAGADO", SN(Cobrado)},
                   {"PORIVAIMPESPECIAL", IvaImpEspecial->IVA_},
                   {"IMPIVAIMPESPECIAL", IMPIVAIMPESPECIAL},
                   {"RECIMPESPECIAL", RECIMPESPECIAL},
                   {"TOTALIMPESPECIAL", TOTALIMPESPECIAL},
                   {"OBSERVACIONES", OBSERVACIONES},
                   // The withholding percentage is the supplier's business,
                   // not the invoice's: it is always stored as 0.
                   {"PORRETENCION", 0.0},
                   {"IMPRETENCION", IMPRETENCION},
                   {"TOTALTASAS", TOTALTASAS},
                   {"ANTICIPOFAC", ANTICIPOFAC},
                   {"ANTICIPOTOTAL", ANTICIPOTOTAL},
                   {"CCARTANTICIPO", std::to_string(CCARTANTICIPO)},
                   {"TOTALIVA_TASAS", TOTALIVA_TASAS},
                   {"TOTALRECARGO_TASAS", TOTALRECARGO_TASAS},
                   {"CRITERIOCAJA", cartera::OneChar(CRITERIOCAJA)},
                   {"FECHA_CONTABLE", FECHA_CONTABLE},
                   {"FDIRECTA", FDIRECTA},
                   {"XMLEFACTURA", XMLEFACTURA},
                   {"TICKETBAI_ID", TICKETBAI_ID}};
    facturas::ParametrosCuenta(p, "ENTIDAD_PAGO", "SUCURSAL_PAGO", "CUENTA_PAGO", *BancoPago, *CuentaPago);
    return p;
}

int TFacturaEntradaAlmacen::GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                                framework::Escritura escritura) {
    // Taken before escribir runs, because the writes change the paid state and the flags on their
    // way. The undo step holds it by reference, so it has to live until EscribirEntero returns.
    const TDocumentoAntesDeGuardar antes(*this);
    return framework::EscribirEntero(s, NombreDocumento(), escritura,
                                     framework::TRecuerdo().Y([&] { antes.Restaurar(); }), escribir);
}

int TFacturaEntradaAlmacen::Insertar(db::Statement &s) {
    const int filas = GuardarEntera(s, [&] { return EscribirNueva(s); });
    // Stands outside GuardarEntera, so listeners hear only of an insert that went through whole; a
    // refusal leaves as an exception before this point.
    if (OnCambio) OnCambio(nullptr);
    return filas;
}

int TFacturaEntradaAlmacen::EscribirNueva(db::Statement &s) {
    // Every note is checked before the first row is written. VincularAlbaranes checks each one
    // again at the moment it links it.
    facturas::ExigirAlbaranesLibres(s.transaction(), *this, Albaranes, facturas::kVinculoCompra);
    // Has to come before Columnas is called, since the row's PAGADO is taken from Cobrado, and the
    // notes' PAGADO too when they are linked. One paid and one unpaid note give an unpaid invoice.
    SetCobrado(facturas::TodosCobrados(Albaranes));
    const int filas = facturas::EscribirCabecera(
        *this, s,
        {"INSERT INTO FACTURACOMPRA (", "SERIEFAC_, FACTURA_, PROVEEDOR_, VENDEDOR_, NOMVENDEDOR,",
         "FECHA, NUMLINEAS, NOMPROVEEDOR, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1,",
         "BASE2, BASE3, BASEEXENTA, IVA1, IVA2, IVA3, RECARGO1,", "RECARGO2, RECARGO3, TOTALBASE, TOTALIVA, TOTALRECARGO,",
         "TOTAL, REFERENCIA, VALIDADO, SUBTOTAL, PORTES, CODIVAPORTES, PAGADO, ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO,",
         "PORIVAIMPESPECIAL, IMPIVAIMPESPECIAL, RECIMPESPECIAL, TOTALIMPESPECIAL,",
         "OBSERVACIONES, PORRETENCION, IMPRETENCION, TOTALTASAS,",
         "ANTICIPOFAC,ANTICIPOTOTAL,CCARTANTICIPO, TOTALIVA_TASAS, TOTALRECARGO_TASAS, CRITERIOCAJA, FECHA_CONTABLE, "
         "FC_FIRMA, FC_FECHAFIRMA, FDIRECTA, XMLEFACTURA,",
         "TICKETBAI_ID", ") VALUES (", ":SERIEFAC_, :FACTURA_, :PROVEEDOR_, :VENDEDOR_, :NOMVENDEDOR,",
         ":FECHA, :NUMLINEAS, :NOMPROVEEDOR, :PORDTO, :IMPORTEDTO, :PORRECFINANCIERO, :IMPORTERECFINANCIERO, :BASE1,",
         ":BASE2, :BASE3, :BASEEXENTA, :IVA1, :IVA2, :IVA3, :RECARGO1,",
         ":RECARGO2, :RECARGO3, :TOTALBASE, :TOTALIVA, :TOTALRECARGO,",
         ":TOTAL, :REFERENCIA, :VALIDADO, :SUBTOTAL, :PORTES, :CODIVAPORTES, :PAGADO, :ENTIDAD_PAGO, :SUCURSAL_PAGO, "
         ":CUENTA_PAGO,",
         ":PORIVAIMPESPECIAL, :IMPIVAIMPESPECIAL, :RECIMPESPECIAL, :TOTALIMPESPECIAL,",
         ":OBSERVACIONES, :PORRETENCION, :IMPRETENCION, :TOTALTASAS,",
         ":ANTICIPOFAC,:ANTICIPOTOTAL,:CCARTANTICIPO, :TOTALIVA_TASAS, :TOTALRECARGO_TASAS, :CRITERIOCAJA, "
         ":FECHA_CONTABLE, :FC_FIRMA, :FC_FECHAFIRMA, :FDIRECTA, :XMLEFACTURA,",
         ":TICKETBAI_ID )"},
        Columnas(), "FC_FIRMA", "FC_FECHAFIRMA");

    // The header is in place first, so the notes are linked to an invoice that already has its
    // row.
    VincularAlbaranes(s);
    // This can still throw, for example on an advance total without due dates. By then the row and
    // the links are written, and it is the enclosing GuardarEntera that takes them back.
    GuardarVencimientos(s);
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

int TFacturaEntradaAlmacen::Actualizar(db::Statement &s) {
    // Unlike Insertar, an update does not fire OnCambio.
    return GuardarEntera(s, [&] { return EscribirGuardada(s); });
}

int TFacturaEntradaAlmacen::EscribirGuardada(db::Statement &s) {
    // Cleared before anything is written; if the update is refused, the copy taken in
    // GuardarEntera puts both flags back.
    SetNuevo(false);
    SetModificado(false);
    // FDIRECTA, XMLEFACTURA and TICKETBAI_ID are in Columnas but are not named in this text, so an
    // update leaves those columns as they are stored.
    std::vector<std::string> sql = {
        "UPDATE FACTURACOMPRA SET ",
        "PROVEEDOR_=:PROVEEDOR_,",
        "VENDEDOR_=:VENDEDOR_, NOMVENDEDOR=:NOMVENDEDOR, FECHA=:FECHA,",
        "NUMLINEAS=:NUMLINEAS, NOMPROVEEDOR=:NOMPROVEEDOR, PORDTO=:PORDTO,",
        "IMPORTEDTO=:IMPORTEDTO, PORRECFINANCIERO=:PORRECFINANCIERO, IMPORTERECFINANCIERO=:IMPORTERECFINANCIERO, ",
        "BASE1=:BASE1, BASE2=:BASE2, BASE3=:BASE3,",
        "BASEEXENTA=:BASEEXENTA, IVA1=:IVA1, IVA2=:IVA2, IVA3=:IVA3,",
        "RECARGO1=:RECARGO1, RECARGO2=:RECARGO2, RECARGO3=:RECARGO3,",
        "TOTALBASE=:TOTALBASE, TOTALIVA=:TOTALIVA, TOTALRECARGO=:TOTALRECARGO,",
        "TOTAL=:TOTAL, REFERENCIA=:REFERENCIA, VALIDADO=:VALIDADO, SUBTOTAL=:SUBTOTAL,",
        "PORTES=:PORTES, CODIVAPORTES=:CODIVAPORTES, entidad_pago = :entidad_pago, sucursal_pago = :sucursal_pago, "
        "cuenta_pago = :cuenta_pago",
        ", PORIVAIMPESPECIAL=:PORIVAIMPESPECIAL, IMPIVAIMPESPECIAL=:IMPIVAIMPESPECIAL, RECIMPESPECIAL=:RECIMPESPECIAL, "
        "TOTALIMPESPECIAL=:TOTALIMPESPECIAL",
        ",OBSERVACIONES=:OBSERVACIONES, PORRETENCION=:PORRETENCION, IMPRETENCION=:IMPRETENCION, TOTALTASAS=:TOTALTASAS",
        ",ANTICIPOTOTAL=:ANTICIPOTOTAL, ANTICIPOFAC=:ANTICIPOFAC, CCARTANTICIPO=:CCARTANTICIPO",
        ",TOTALIVA_TASAS=:TOTALIVA_TASAS, TOTALRECARGO_TASAS=:TOTALRECARGO_TASAS, CRITERIOCAJA=:CRITERIOCAJA, "
        "FECHA_CONTABLE=:FECHA_CONTABLE",
        ", FC_FIRMA=:FC_FIRMA, FC_FECHAFIRMA=:FC_FECHAFIRMA "};
    // With due dates or advances the paid state is the portfolio's to keep.
    if (Vencimientos.empty() && ANTICIPOTOTAL == 0) sql.push_back(",PAGADO=:PAGADO");
    // Added last because the optional PAGADO piece has to stand inside the SET list; that piece
    // brings its own leading comma, as the text before it ends without one.
    sql.push_back("WHERE SERIEFAC_=:SERIEFAC_ AND FACTURA_=:FACTURA_");

    // The accounting date is written whole, as the insert writes it: a time
    // of day other terminals gave it stays; what the invoice leaves as read
    // goes back as the row held it.
    SqlParams valores = Columnas();
    FilaCabecera.Devolver(valores);
    const int filas = facturas::EscribirCabecera(*this, s, sql, valores, "FC_FIRMA", "FC_FECHAFIRMA");
    // No row: the invoice is not stored (or another object deleted it), and
    // notes linked now would name no invoice.
    if (filas == 0) return 0;

    // All notes are released first and then those of the list linked, or a note taken off the list
    // would go on naming the invoice. With notes 5 and 6 stored and only 6 in the list, both are
    // released, 6 is linked again and 5 stays free.
    EliminarLineas(s);
    VincularAlbaranes(s);
    return filas;
}

int TFacturaEntradaAlmacen::EliminarLineas(db::Statement &s) {
    // Works on the stored rows by the invoice's key, not on the list in memory, so it also reaches
    // notes that were never loaded. PAGADO is not touched: a released note keeps its paid state.
    return framework::Ejecutar(s,
                               {"update ENTRADAALMACEN set SERIEFAC_=NULL, FACTURA_=NULL, FECHAFAC=NULL, "
                                "FACTURADO=:FACTURADO",
                                " where FACTURA_=:FACTURA_ and SERIEFAC_=:SERIEFAC_"},
                               {{"FACTURA_", Numero}, {"SERIEFAC_", Serie->SERIE_}, {"FACTURADO", "N"}});
}

SqlParams TFacturaEntradaAlmacen::ParametrosVinculo(const TEntradaAlmacen &a) const {
    // The first three values are the note's key and the rest is what the link writes.
    // ConsultarLineas records this same list beside the row it read, so the names must match the
    // columns copied there. Under an unpaid invoice a note already paid stays "S".
    return {{"NUMEROENTRADA_", a.GetNumero()},
            {"SERIE_", a.Serie->SERIE_},
            {"TIPO_", a.GetTipo()},
            {"SERIEFAC_", Serie->SERIE_},
            {"FACTURA_", Numero},
            {"FECHAFAC", Fecha},
            {"FACTURADO", "S"},
            {"PAGADO", SN(Cobrado || a.GetCobrado())}};
}

int TFacturaEntradaAlmacen::VincularAlbaranes(db::Statement &s) {
    int filas = 0;
    for (const auto &a : Albaranes) {
        // Another terminal that deleted or invoiced the note first refuses it.
        facturas::ExigirAlbaranLibre(s.transaction(), *this, *a, facturas::kVinculoCompra);
        // A note linked as it was read keeps what the link leaves as read
        // (a flag another program wrote in lower case, a date with its time).
        SqlParams p = ParametrosVinculo(*a);
        FilasAlbaranes.Devolver(p);
        // The note is found by its full key of number, series and type, since the number alone may
        // repeat in another series or type.
        filas += framework::Ejecutar(
            s,
            {"update ENTRADAALMACEN set SERIEFAC_=:SERIEFAC_, FACTURA_=:FACTURA_, FECHAFAC=:FECHAFAC, "
             "FACTURADO=:FACTURADO, PAGADO=:PAGADO",
             " where NUMEROENTRADA_=:NUMEROENTRADA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
            p);
    }
    return filas;
}

bool TFacturaEntradaAlmacen::ComprobarEliminable(db::Statement &s) {
    // Looks for due dates of this invoice that are paid or remitted; with one pending and one
    // remitted, only the second comes back, and it is enough to refuse. The brackets around the OR
    // are needed: AND binds tighter, so without them a remitted due date of any other invoice
    // would match too.
    return facturas::ComprobarEliminable(
        s, *this,
        {"SELECT VP.VENCIMIENTO_", "FROM VENCIMIENTOPAGO VP", "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VP.VENCIMIENTO_",
         "WHERE (VP.SERIE_=:SERIE_ AND VP.FACTURA_=:FACTURA_) AND (" + SqlMarcaSi("VP.PAGADO") + " OR " +
             SqlMarcaSi("V.REMESADO") + ")"},
        "pagados");
}

int TFacturaEntradaAlmacen::Eliminar(db::Statement &s) {
    // Checked before anything is asked or changed, so a refused delete
    // leaves the invoice and its delivery notes as they were.
    if (!ComprobarEliminable(s)) return 0;

    // Settled before GuardarEntera begins, so no write is pending while the question waits for its
    // answer.
    const bool conAlbaranes = facturas::EliminarAlbaranAsociado(*this);
    // Every row goes or none: a refusal leaves the notes, due dates and row
    // as they were, and names the invoice.
    return GuardarEntera(s, [&] {
        db::Query q(s.transaction());
        if (conAlbaranes) {
            // Reads the notes as they are stored now. This rebuilds Albaranes, so pointers to the
            // notes held before the delete are no longer valid.
            ConsultarLineas(q);
            for (const auto &a : Albaranes) {
                // The stock is undone while the note is still stored; its rows go in the next
                // step.
                a->DeshacerStock(s);
                a->Eliminar(s);
            }
        }
        // Also runs over notes deleted just above, which are still in the list as objects. Each is
        // left with series 0, number 0 and an empty date, and its own OnCambio fires while the
        // delete is still under way.
        for (const auto &a : Albaranes) {
            a->SetSerieFactura(0);
            a->SetNumFactura(0);
            a->SetFechaFactura(db::DateTime());
            if (a->OnCambio) a->OnCambio(nullptr);
        }

        SetNuevo(false);
        SetModificado(false);
        // Uses the invoice's own series and number, which the loop above left alone: only the
        // notes' copies were reset. Notes, due dates and advance references go before the header,
        // so that none is left naming a row already gone.
        EliminarLineas(s);
        EliminarVencimientos(s);
        EliminarReferenciasAnticipos(s);
        // Only the header row counts in the result, so 1 means the invoice was stored and is
        // deleted. A 0 means there was no such row, but Eliminar also returns 0 when
        // ComprobarEliminable refuses, and the number alone does not tell them apart.
        return framework::Ejecutar(s,
                                   {"delete from FACTURACOMPRA where FACTURA_ = :FACTURA_ AND SERIEFAC_ = :SERIEFAC_"},
                                   {{"FACTURA_", Numero}, {"SERIEFAC_", Serie->SERIE_}});
    }, framework::Escritura::Eliminar);
}

int TFacturaEntradaAlmacen::ActualizarValidado(db::Statement &s) {
    // VALIDADO is the only column written, so the stored signature and its date stay as they were,
    // and the new and modified flags are not changed. The series is bound as SERIE_ here, not as
    // SERIEFAC_, so the list from Clave would not fit this text.
    return framework::EjecutarEntero(
        s, NombreDocumento(),
        {"UPDATE FACTURACOMPRA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND SERIEFAC_ = :SERIE_"},
        {{"SERIE_", Serie->SERIE_}, {"FACTURA_", Numero}, {"VALIDADO", SN(Validado)}});
}
