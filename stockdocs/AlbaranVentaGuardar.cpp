// Writing a new goods-out document (quote, customer order or delivery note)
// and the header totals computed from its lines.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/ErrorMostrado.h"
#include "framework/Magnitud.h"
#include "framework/MessageHook.h"
#include "framework/NumeracionSerie.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleCliente.h"
#include "parties/Subcuenta.h"
#include "parties/Vendedor.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

// The database keeps yes/no columns as the letters S and N, the same letters the SQL for invoices
// and repair orders writes.
const char *Marca(bool b) { return b ? "S" : "N"; }

}  // namespace

// The box of a failed save of a goods-out document, by type: a refusal that
// names an advance of an order or a note alone, in an information box; any
// other after the kind's prefix. A box already shown is not shown again.
void TAlbaranVenta::MostrarFalloGuardar(int tipo, const std::exception &e, bool actualizar) {
    if (dynamic_cast<const EErrorMostrado *>(&e)) return;
    const std::string mensaje = e.what();
    // The choice rests on the message text: the search is case-sensitive and looks for lower-case
    // "anticipo", so rewording a refusal can move it to the prefixed box. A quote, type 8, does
    // not take this route even if its message contains the word.
    if ((tipo == 9 || tipo == 10) && mensaje.find("anticipo") != std::string::npos) {
        MostrarAviso(mensaje);
        return;
    }
    switch (tipo) {
    case 8:
        ShowCustomMessage((actualizar ? "Update - Presupuesto: \n\n" : "Save - Presupuesto de Venta: \n\n") + mensaje);
        break;
    case 9:
        ShowCustomMessage((actualizar ? "Update - Pedido de Venta: \n\n" : "Save - Pedido de Venta: \n\n") + mensaje);
        break;
    case 10:
        ShowCustomMessage((actualizar ? "Update - Albarán de Venta: \n\n" : "Save - Albarán de Venta: \n\n") +
                          mensaje);
        break;
    // Another type gets no box from this method.
    default:
        break;
    }
}

// Serves both the refusals of a note's first step and the advance refusals of a failed save, so
// they look alike: information icon, a single button, no prefix.
void TAlbaranVenta::MostrarAviso(const std::string &mensaje) {
    ShowCustomMessage(mensaje, framework::applicationTitle(), mb::IconInformation | mb::Ok);
}

int TAlbaranVenta::Insertar(db::Statement &s) {
    return GuardarInsercion(s, [&] { return EscribirNuevo(s); });
}

// Has no separate first step as the update does: a new note's checks run inside escribir, so their
// refusals reach MostrarFalloGuardar. OnCambio comes after the save has returned, and an exception
// leaving it skips the notification.
int TAlbaranVenta::GuardarInsercion(db::Statement &s, const std::function<int()> &escribir) {
    const int filas = stockdocs::GuardarMostrando(s, *this, escribir, [&](const std::exception &e) {
        MostrarFalloGuardar(Tipo, e, false);
    });
    if (OnCambio) OnCambio(nullptr);
    return filas;
}

int TAlbaranVenta::EscribirNuevo(db::Statement &s) {
    if (Tipo == 10) {
        // Goes before ComprobarAnticipo, the same order as in PrimerPasoNota, so the advance is
        // compared with the note as it stands after that call.
        if (!StockActualizado) ReservadoGuardar(s);
        ComprobarAnticipo();
    }
    // Declared outside the if because q keeps pointing at this query until the method ends. It is
    // created when QueryAux is null; otherwise the existing query is used and its ownership stays
    // where it was.
    std::unique_ptr<db::Query> propia;
    db::Query *q = QueryAux;
    if (!q) {
        propia = std::make_unique<db::Query>(s.transaction());
        q = propia.get();
    }
    ComprobarCabecera(*q);

    // Follows the checks, so a document they refuse takes no number, and precedes
    // ParametrosCabecera, which copies Numero into the key. An order with Numero 0 gets the next
    // one from its series, while one arriving with 152 keeps it. A quote is not numbered here.
    if (Numero == 0 && (Tipo == 9 || Tipo == 10))
        Numero = framework::NumerarDocumento(*q, s, *Serie, TLibroDocumentos::SalidaAlmacen, Tipo);

    // Columns and placeholders pair up by position, so a new column needs its placeholder at the
    // same place in the second half. Some names differ in case from the parameter list (:email_cli
    // against EMAIL_CLI), so binding must not depend on case.
    const std::vector<std::string> sql = {
        "INSERT INTO SALIDAALMACEN (",
        "NUMEROSALIDA_, SERIE_, TIPO_, CLIENTE_, ALMACEN_, VENDEDOR_, NOMVENDEDOR, ",
        "FECHA, NUMLINEAS, NOMCLI, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1, ",
        "BASE2, BASE3, BASEEXENTA, IVA1, IVA2, IVA3, RECARGO1, ",
        "RECARGO2, RECARGO3, TOTALBASE, TOTALIVA, TOTALRECARGO, TOTAL, ",
        "STOCK, REFERENCIA, FACTURADO, NUMBULTOS, SUBTOTAL, PORTES, CODIVAPORTES, CAJA_, COBRADO, IVAPORTES, "
        "RECPORTES, FORMAPAGO_, SERVIDO, PEDIDO, COMPRADO,",
        "ENVIO_Direccion,ENVIO_Poblacion,ENVIO_Provincia,ENVIO_CPostal,ENVIO_Pais,ENVIO_Telefono1,"
        "ENVIO_Telefono2,ENVIO_Fax,ENVIO_Email,ENVIO_Obra, ",
        "FORMAENVIO_,REPARTIDOR,NOMREPARTIDOR,TRANSPORTISTA,CONDUCTOR,MATRICULA,OBSERVACIONES,"
        "NOMCOMERCIALCLI,NIFCLI,DIRECCIONCLI,CPOSTALCLI,POBLACIONCLI,PROVINCIACLI, email_cli, ",
        "PORRETENCION, IMPRETENCION, TOTALTASAS, ANTICIPO, CCARTANTICIPO, ANTICIPOTOTAL, FINALIZADO, ",
        "SUBCUENTA, TOTALIVA_TASAS, TOTALRECARGO_TASAS,",
        "SA_FIRMA, SA_FECHAFIRMA, NUMEROCONT_, AUTORIZADO_, ID_TERMINAL, ENVIADO_EMAIL, TIPOVENTA_, "
        "DESCTIPOVENTA, TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, SINCRONIZADO)",
        " VALUES(",
        ":NUMEROSALIDA_, :SERIE_, :TIPO_, :CLIENTE_, :ALMACEN_, :VENDEDOR_, :NOMVENDEDOR, ",
        ":FECHA, :NUMLINEAS, :NOMCLI, :PORDTO,\t:IMPORTEDTO, :PORRECFINANCIERO, :IMPORTERECFINANCIERO, :BASE1, ",
        ":BASE2, :BASE3, :BASEEXENTA, :IVA1, :IVA2, :IVA3, :RECARGO1, ",
        ":RECARGO2, :RECARGO3, :TOTALBASE, :TOTALIVA, :TOTALRECARGO, :TOTAL, ",
        ":STOCK, :REFERENCIA, :FACTURADO, :NUMBULTOS, :SUBTOTAL, :PORTES, :CODIVAPORTES, :CAJA_, :COBRADO, "
        ":IVAPORTES, :RECPORTES, :FORMAPAGO_, :SERVIDO, :PEDIDO, :COMPRADO,",
        ":Direccion,:Poblacion,:Provincia,:CPostal,:Pais,:Telefono1,:Telefono2,:Fax,:Email,:Obra,",
        ":FORMAENVIO_,:REPARTIDOR,:NOMREPARTIDOR,:TRANSPORTISTA,:CONDUCTOR,:MATRICULA,:OBSERVACIONES,"
        ":NOMCOMERCIALCLI,:NIFCLI,:DIRECCIONCLI,:CPOSTALCLI,:POBLACIONCLI,:PROVINCIACLI, :email_cli, ",
        ":PORRETENCION, :IMPRETENCION, :TOTALTASAS, :ANTICIPO, :CCARTANTICIPO, :ANTICIPOTOTAL, :FINALIZADO, ",
        ":SUBCUENTA, :TOTALIVA_TASAS, :TOTALRECARGO_TASAS,",
        ":SA_FIRMA, :SA_FECHAFIRMA, :NUMEROCONT_, :AUTORIZADO_, :ID_TERMINAL, :ENVIADO_EMAIL, :TIPOVENTA_, "
        ":DESCTIPOVENTA, :TFIDE_NUMERO_, :TFIDE_MOV_PUNTOS, :SINCRONIZADO)"};
    const int filas = stockdocs::EscribirCabecera(*this, s, sql, ParametrosCabecera(true), "SA_FIRMA", "SA_FECHAFIRMA");

    // Lines and advances follow the header, when the document's number is settled.
    InsertarLineas(s);
    if (Tipo == 10) stockdocs::GuardarAnticiposNuevos(s, *this);
    // Cleared last, so an exception in an earlier step leaves the document still marked as new and
    // modified. The update works the other way round and clears them before writing.
    Nuevo = false;
    Modificado = false;
    return filas;
}

// Adds nothing here, so RecordarCabecera records just the shared parameters.
SqlParams TAlbaranVenta::ParametrosPropios(bool) const { return {}; }

// An empty optional means the document takes no prospects and needs an existing customer. That
// differs from an optional holding a null pointer, which means prospects are admitted but none is
// chosen.
std::optional<TPosibleCliente *> TAlbaranVenta::PosibleClienteAdmitido() const { return std::nullopt; }

// These three columns together identify a row, as in the WHERE of the UPDATE and of the DELETE.
// The list is built once and lives until the program ends, so the returned reference stays valid.
const std::vector<std::string> &TAlbaranVenta::ClaveFila() {
    static const std::vector<std::string> clave = {"NUMEROSALIDA_", "SERIE_", "TIPO_"};
    return clave;
}

// A note's advance may not exceed its total, both compared by absolute
// value rounded to cents; one that covers the total pays the note.
void TAlbaranVenta::ComprobarAnticipo() { stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL); }

// The checks both saves run, in order, on the check query: series, payment
// method, customer or prospect (unless validations are skipped), warehouse.
void TAlbaranVenta::ComprobarCabecera(db::Query &q) {
    // The first failing check throws, so the user learns of one problem at a time.
    if (Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    // Code 0 stands for no payment method and passes without a lookup; another code must exist.
    if (FormaPago->GetCodigo() != 0 && !FormaPago->Existe(q))
        throw std::runtime_error("¡La forma de pago indicada no existe!");
    // SinValidaciones lifts just the customer and prospect checks; series, payment method and
    // warehouse are still verified.
    if (!SinValidaciones) {
        if (const std::optional<TPosibleCliente *> admitido = PosibleClienteAdmitido()) {
            TPosibleCliente *posible = *admitido;
            const int codPosible = posible ? posible->POSIBLECLIENTE_ : 0;
            // With customer 0 and prospect 0 the document is refused; with customer 0 and prospect
            // 7 only the prospect is looked up; when both are positive, both must exist.
            if (Cliente.CLIENTE_ <= 0 && codPosible <= 0)
                throw std::runtime_error("¡Indique un cliente/posible cliente!");
            if (Cliente.CLIENTE_ >= 1 && !Cliente.Existe(q))
                throw std::runtime_error("¡El cliente indicado no existe!");
            // No null test is needed: codPosible is 0 when the pointer is null, so a code of 1 or
            // more proves there is an object.
            if (codPosible >= 1 && !posible->Existe(q))
                throw std::runtime_error("¡El posible cliente indicado no existe!");
        } else if (!Cliente.Existe(q)) {
            // Without prospects there is no shortcut for code 0: whatever the customer code is, it
            // must pass Existe.
            throw std::runtime_error("¡El cliente indicado no existe!");
        }
    }
    if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
}

// The header parameters the INSERT and the UPDATE share; the insert alone
// writes FACTURADO and the served, ordered and purchased states, and an
// update always marks the row as not synchronised. The signature is the
// document's own to bind (GuardarFirma).
SqlParams TAlbaranVenta::ParametrosCabecera(bool insercion) const {
    // Turns an empty text into NULL but does not trim, so a text of spaces is stored as it is. The
    // terminal, sales type and card below are trimmed for their test instead.
    const auto textoONulo = [](const std::string &t) { return t.empty() ? db::Value() : db::Value(t); };
    // Codes start at 1, so 0 or a negative one is stored as NULL rather than as a reference to a
    // row 0.
    const auto codigoONulo = [](int codigo) { return codigo >= 1 ? db::Value(codigo) : db::Value(); };
    // The key is part of the list because the INSERT stores it and the UPDATE needs it in its
    // WHERE. CLIENTE_ goes in unconverted, so a document for a prospect alone can carry 0 there.
    SqlParams p = {{"NUMEROSALIDA_", Numero},
                   {"SERIE_", Serie->SERIE_},
                   {"TIPO_", Tipo},
                   {"CLIENTE_", Cliente.CLIENTE_},
                   {"ALMACEN_", Almacen->GetCodigo()},
                   {"VENDEDOR_", Vendedor->VENDEDOR_},
                   {"NOMVENDEDOR", Vendedor->NOMBRE},
                   {"NOMCLI", Cliente.NOMBRE},
                   {"CAJA_", 0},
                   {"COBRADO", Marca(Cobrado)}};
    // The amounts the SQL names but this method does not set, such as BASE1 or TOTAL, have to come
    // from this list.
    const SqlParams importes = stockdocs::EscrituraImportesCabecera(*this);
    p.insert(p.end(), importes.begin(), importes.end());
    if (insercion)
        p.insert(p.end(), {{"FACTURADO", Marca(Facturado)}, {"SERVIDO", 0}, {"PEDIDO", 0}, {"COMPRADO", 0}});
    // These parameter names lack the ENVIO_ prefix of their columns. A new address field therefore
    // needs a pair in kColumnasEnvio besides its place in both statements.
    const TDireccionEnvio &d = *DireccionEnvio;
    p.insert(p.end(), {{"Direccion", d.ENVIO_Direccion},
                       {"Poblacion", d.ENVIO_Poblacion},
                       {"Provincia", d.ENVIO_Provincia},
                       {"CPostal", d.ENVIO_CPostal},
                       {"Pais", d.ENVIO_Pais},
                       {"Telefono1", d.ENVIO_Telefono1},
                       {"Telefono2", d.ENVIO_Telefono2},
                       {"Fax", d.ENVIO_Fax},
                       {"Email", d.ENVIO_Email},
                       {"Obra", d.ENVIO_Obra},
                       {"FormaEnvio_", textoONulo(FormaEnvio->FORMAENVIO_)}});
    // Code and name stand or fall together: without a code the name is stored as NULL even if one
    // is filled in.
    const bool conRepartidor = !Repartidor->VENDEDOR_.empty();
    p.insert(p.end(), {{"REPARTIDOR", conRepartidor ? db::Value(Repartidor->VENDEDOR_) : db::Value()},
                       {"NOMREPARTIDOR", conRepartidor ? db::Value(Repartidor->NOMBRE) : db::Value()},
                       {"TRANSPORTISTA", textoONulo(TRANSPORTISTA)},
                       {"CONDUCTOR", textoONulo(CONDUCTOR)},
                       {"MATRICULA", textoONulo(MATRICULA)},
                       {"NOMCOMERCIALCLI", Cliente.NOMCOMERCIAL},
                       {"NIFCLI", Cliente.NIF},
                       {"DIRECCIONCLI", Cliente.DIRECCION},
                       {"POBLACIONCLI", Cliente.POBLACION},
                       {"PROVINCIACLI", Cliente.PROVINCIA},
                       {"CPOSTALCLI", Cliente.CPOSTAL},
                       {"EMAIL_CLI", Cliente.EMAIL},
                       {"SUBCUENTA", codigoONulo(Subcuenta->NUMERO)},
                       {"ENVIADO_EMAIL", Marca(EnviadoEmail)},
                       {"NUMEROCONT_", codigoONulo(ContactoCliente->NUMEROCONT_)},
                       {"AUTORIZADO_", codigoONulo(Autorizado->NUMEROCONT_)},
                       {"ID_TERMINAL", Trim(IdTerminal).empty() ? db::Value() : db::Value(IdTerminal)}});
    const bool conTipoVenta = !Trim(TipoVenta->TIPOVENTA_).empty();
    // A blank card number also sends the points movement as NULL, whatever PuntosFidelizacion
    // holds. The trimming is for the test; the stored number keeps its spaces.
    const bool conTarjeta = !Trim(TarjetaFidelizacion).empty();
    p.insert(p.end(), {{"TIPOVENTA_", conTipoVenta ? db::Value(TipoVenta->TIPOVENTA_) : db::Value()},
                       {"DESCTIPOVENTA", conTipoVenta ? db::Value(TipoVenta->DESCTIPOVENTA) : db::Value()},
                       {"TFIDE_NUMERO_", conTarjeta ? db::Value(TarjetaFidelizacion) : db::Value()},
                       {"TFIDE_MOV_PUNTOS", conTarjeta ? db::Value(PuntosFidelizacion) : db::Value()},
                       // An update sends the row again (FilaCabecera's Reenvio).
                       {"SINCRONIZADO", Marca(Sincronizado)}});
    return p;
}

// Recomputes the header amounts from the lines in a fixed order: line sums, discount, margin,
// transport, rounding, total. The sums start again from 0, so repeated calls do not pile up.
void TAlbaranVenta::CalcularTotales(db::Query &) {
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    // Runs before the sums are reset and the lines are read, so what the handler changes in lines,
    // discount or transport enters this calculation.
    if (OnAntesCalcular) OnAntesCalcular(nullptr);
    TOTALBASE = 0;
    TOTALIVA = 0;
    TOTALRECARGO = 0;
    TOTALIVA_TASAS = 0;
    TOTALRECARGO_TASAS = 0;
    double bultos = 0, coste = 0, retencion = 0, tasas = 0;
    int i = 0;
    for (auto &l : Lineas) {
        // Empty slots are skipped and use up no number: a line, a gap and a line are numbered 0
        // and 1.
        if (!l) continue;
        l->SetNumLinArt(i++);
        // Must come before the sums, which read this line's amounts.
        l->CalcularImportes();
        bultos += l->BULTOSLIN;
        const TArticulo &art = l->Articulo;
        const TDesglose *sel = art.Desgloses->GetSeleccionado();
        double unidades = l->CANTIDAD;
        // For goods counted in boxes the cost needs single units: 3 boxes with a factor of 12 make
        // 36. The selected breakdown's factor takes precedence over the article's.
        if (art.Magnitud && art.Magnitud->PORCAJAS) unidades *= sel ? sel->FACTOR : art.FACTOR;
        // The rounding direction follows the sign of the units, so returned goods are rounded the
        // opposite way from sold ones. The last line's direction stays in force for the header
        // roundings after the loop.
        if (unidades < 0)
            framework::TRedondeoDirigido::Abajo();
        else
            framework::TRedondeoDirigido::Arriba();
        // A breakdown without a positive cost price falls back on the article's.
        const double costeUnidad = sel && sel->PRECIOCOSTE > 0 ? sel->PRECIOCOSTE : art.PRECIOCOSTE;
        // Base and cost are rounded line by line, whereas the taxes are added as they come and
        // rounded once at the end.
        TOTALBASE += framework::RedondeoSimple(l->IMPORTETOTAL);
        coste += framework::RedondeoSimple(unidades * costeUnidad);
        TOTALIVA += l->CUANTIAIVA;
        TOTALRECARGO += l->RECARGO;
        TOTALIVA_TASAS += l->IMPIVA_TASAS;
        TOTALRECARGO_TASAS += l->IMPRECARGO_TASAS;
        retencion += l->IMPRETENCION;
        tasas += l->IMPORTETASAS;
    }
    // When the lines carry no packages, the existing NUMBULTOS stays. The cast drops decimals, so
    // 2.7 becomes 2.
    if (bultos > 0) NUMBULTOS = static_cast<int>(bultos);
    // Retention is added back and fees are taken out: line totals of 205 with 15 of retention and
    // 20 of fees give a base of 200. The fees return as TOTALTASAS in the final sum.
    TOTALBASE = TOTALBASE + retencion - tasas;
    SUBTOTAL = TOTALBASE;
    // With a base of 200, a 10 % discount and a 2 % financial surcharge, IMPORTEDTO is 20,
    // SUBTOTAL 180 and the surcharge 3.60, because it is taken on the discounted amount.
    IMPORTEDTO = SUBTOTAL * PORDTO / 100;
    SUBTOTAL = SUBTOTAL - IMPORTEDTO;
    ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
    TOTALBASE = TOTALBASE - TOTALBASE * PORDTO / 100;
    // The line taxes were added up before the header discount, so they shrink by the same
    // percentage: 42 becomes 37.80. The taxes on fees are left undiscounted.
    TOTALIVA = TOTALIVA - TOTALIVA * PORDTO / 100;
    TOTALRECARGO = TOTALRECARGO - TOTALRECARGO * PORDTO / 100;
    ImporteMargen = SUBTOTAL - coste;
    // The percentage is measured on cost: 180 against a cost of 120 gives 50. A cost of 0 yields
    // 100 and avoids the division. Transport and financial surcharge are not in SUBTOTAL, so they
    // do not affect the margin.
    PorcentajeMargen = coste == 0 ? 100 : (SUBTOTAL - coste) * 100 / coste;
    // Set to 0 first so that an exempt customer keeps no tax from an earlier calculation. The
    // surcharge needs a customer who is not exempt, and either the customer or the series may ask
    // for it.
    IVAPORTES = 0;
    RECPORTES = 0;
    if (!Cliente.EXENTOIVA) {
        IVAPORTES = PORTES * IvaPortes->IVA / 100;
        if (Cliente.CONRECARGO || Serie->CONRECARGO) RECPORTES = PORTES * IvaPortes->REC / 100;
    }
    // Added after the discount, so transport is charged in full: 180 plus 10 makes a base of 190,
    // and its 21 % tax lifts 37.80 to 39.90. SUBTOTAL stays at 180.
    TOTALBASE += PORTES;
    TOTALIVA += IVAPORTES;
    TOTALRECARGO += RECPORTES;
    IMPRETENCION = retencion - retencion * PORDTO / 100;
    TOTALTASAS = tasas;
    // These parts are rounded before Total is formed, so the total agrees with the figures shown
    // beside it: 190 + 39.90 + 3.60 = 233.50 when there are no fees or surcharge. IMPRETENCION is
    // kept apart and does not enter the sum.
    SUBTOTAL = framework::RedondeoSimple(SUBTOTAL);
    TOTALBASE = framework::RedondeoSimple(TOTALBASE);
    TOTALIVA = framework::RedondeoSimple(TOTALIVA);
    TOTALRECARGO = framework::RedondeoSimple(TOTALRECARGO);
    ImporteRecFinanciero = framework::RedondeoSimple(ImporteRecFinanciero);
    IMPORTEDTO = framework::RedondeoSimple(IMPORTEDTO);
    Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero + TOTALTASAS + TOTALIVA_TASAS +
            TOTALRECARGO_TASAS;
    // Switched back before the notification, so the handler does its own arithmetic with rounding
    // to nearest.
    framework::TRedondeoDirigido::Cercano();
    if (OnCambio) OnCambio(nullptr);
}
