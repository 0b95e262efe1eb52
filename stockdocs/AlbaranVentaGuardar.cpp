// Writing a new goods-out document (quote, customer order or delivery note)
// and the header totals computed from its lines.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/Abort.h"
#include "framework/ErrorMostrado.h"
#include "framework/Magnitud.h"
#include "framework/MessageHook.h"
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
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/Presupuesto.h"
#include "treasury/FormaPago.h"
#include "treasury/VtoAnticipoCobro.h"

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const char *Marca(bool b) { return b ? "S" : "N"; }

void TextoONulo(db::Statement &s, const char *nombre, const std::string &valor) {
    if (valor.empty())
        s.param(nombre).clear();
    else
        s.param(nombre).setString(valor);
}

}  // namespace

// The box of a failed save of a goods-out document, by type; a box already
// shown by the failing step is not shown again.
void TAlbaranVenta::MostrarFalloGuardar(int tipo, const std::exception &e, bool actualizar) {
    if (dynamic_cast<const EErrorMostrado *>(&e)) return;
    const std::string mensaje = e.what();
    switch (tipo) {
    case 8:
        ShowCustomMessage((actualizar ? "Update - Presupuesto: \n\n" : "Save - Presupuesto de Venta: \n\n") + mensaje);
        break;
    case 9:
        ShowCustomMessage((actualizar ? "Update - Pedido de Venta: \n\n" : "Save - Pedido de Venta: \n\n") + mensaje);
        break;
    case 10:
        if (mensaje.find("anticipo") != std::string::npos)
            MostrarAviso(mensaje);
        else
            ShowCustomMessage((actualizar ? "Update - Albarán de Venta: \n\n" : "Save - Albarán de Venta: \n\n") +
                              mensaje);
        break;
    default:
        break;
    }
}

void TAlbaranVenta::MostrarAviso(const std::string &mensaje) {
    ShowCustomMessage(mensaje, framework::applicationTitle(), mb::IconInformation | mb::Ok);
}

// The check query, the header row, the lines and (for a note) the advances,
// all on the statement's transaction. Any failure is shown by type and the
// result is 0: a note whose header went in but whose lines or advances did not
// must not be committed by the caller.
int TAlbaranVenta::Insertar(db::Statement &s) {
    int resultado = 0;
    std::unique_ptr<db::Query> propia;
    try {
        if (Tipo == 10) {
            if (!StockActualizado) ReservadoGuardar(s);
            ComprobarAnticipo();
        }
        db::Query *q = QueryAux;
        if (!q) {
            propia = std::make_unique<db::Query>(s.transaction());
            q = propia.get();
        }
        ComprobarCabecera(*q);

        if (Numero == 0) {
            if (Tipo == 9) {
                const int n = GetPrimerNumeroLibre(*q).toInt();
                Serie->ActualizarSigPedidoVenta(s, n + 1);
                Numero = Serie->SIGPEDIDOVENTA - 1;
            } else if (Tipo == 10) {
                const int n = GetPrimerNumeroLibre(*q).toInt();
                Serie->ActualizarSigAlbaranVenta(s, n + 1);
                Numero = Serie->SIGALBARANVENTA - 1;
            }
        }

        framework::SetSql(
            s, {"INSERT INTO SALIDAALMACEN (",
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
                ":DESCTIPOVENTA, :TFIDE_NUMERO_, :TFIDE_MOV_PUNTOS, :SINCRONIZADO)"});
        AsignarParametrosCabecera(s, true);
        s.execute();
        resultado = static_cast<int>(s.rowsAffected());
        s.close();

        InsertarLineas(s);
        if (Tipo == 10) stockdocs::GuardarAnticiposNuevos(s, *this);
        Nuevo = false;
        Modificado = false;
    } catch (const EAbort &) {
        resultado = 0;
    } catch (const std::exception &e) {
        MostrarFalloGuardar(Tipo, e, false);
        resultado = 0;
    }
    propia.reset();
    if (OnCambio) OnCambio(nullptr);
    return resultado;
}

// A note's advance may not exceed its total, both compared by absolute
// value rounded to cents; one that covers the total pays the note.
void TAlbaranVenta::ComprobarAnticipo() { stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL); }

// The checks both saves run, in order, on the check query: series, payment
// method, customer or prospect (unless validations are skipped), warehouse.
void TAlbaranVenta::ComprobarCabecera(db::Query &q) {
    if (Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    if (FormaPago->GetCodigo() != 0 && !FormaPago->Existe(q))
        throw std::runtime_error("¡La forma de pago indicada no existe!");
    if (!SinValidaciones) {
        TPosibleCliente *posible = nullptr;
        bool conPosible = false;
        if (auto *p = dynamic_cast<TPedidoCliente *>(this)) {
            posible = p->PosibleCliente.get();
            conPosible = true;
        } else if (auto *pr = dynamic_cast<TPresupuesto *>(this)) {
            posible = pr->PosibleCliente.get();
            conPosible = true;
        }
        if (conPosible) {
            const int codPosible = posible ? posible->POSIBLECLIENTE_ : 0;
            if (Cliente.CLIENTE_ <= 0 && codPosible <= 0)
                throw std::runtime_error("¡Indique un cliente/posible cliente!");
            if (Cliente.CLIENTE_ >= 1 && !Cliente.Existe(q))
                throw std::runtime_error("¡El cliente indicado no existe!");
            if (codPosible >= 1 && !posible->Existe(q))
                throw std::runtime_error("¡El posible cliente indicado no existe!");
        } else if (!Cliente.Existe(q)) {
            throw std::runtime_error("¡El cliente indicado no existe!");
        }
    }
    if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
}

// The header parameters the INSERT and the UPDATE share; the insert alone
// writes FACTURADO and the served, ordered and purchased states, and an
// update always marks the row as not synchronised.
void TAlbaranVenta::AsignarParametrosCabecera(db::Statement &s, bool insercion) {
    s.param("NUMEROSALIDA_").setInteger(Numero);
    s.param("SERIE_").setInteger(Serie->SERIE_);
    s.param("TIPO_").setInteger(Tipo);
    s.param("CLIENTE_").setInteger(Cliente.CLIENTE_);
    s.param("ALMACEN_").setString(Almacen->GetCodigo());
    s.param("VENDEDOR_").setString(Vendedor->VENDEDOR_);
    s.param("NOMVENDEDOR").setString(Vendedor->NOMBRE);
    s.param("FECHA").setDateTime(Fecha);
    s.param("NUMLINEAS").setInteger(static_cast<int>(Lineas.size()));
    s.param("NOMCLI").setString(Cliente.NOMBRE);
    s.param("PORDTO").setFloat(PORDTO);
    s.param("IMPORTEDTO").setFloat(IMPORTEDTO);
    s.param("PORRECFINANCIERO").setFloat(PorRecFinanciero);
    s.param("IMPORTERECFINANCIERO").setFloat(ImporteRecFinanciero);
    const std::pair<const char *, double> importes[] = {
        {"BASE1", BASE1},         {"BASE2", BASE2},         {"BASE3", BASE3},       {"BASEEXENTA", BASEEXENTA},
        {"IVA1", IVA1},           {"IVA2", IVA2},           {"IVA3", IVA3},         {"RECARGO1", RECARGO1},
        {"RECARGO2", RECARGO2},   {"RECARGO3", RECARGO3},   {"TOTALBASE", TOTALBASE}, {"TOTALIVA", TOTALIVA},
        {"TOTALRECARGO", TOTALRECARGO}, {"TOTAL", Total},   {"SUBTOTAL", SUBTOTAL}, {"PORTES", PORTES},
        {"IVAPORTES", IVAPORTES}, {"RECPORTES", RECPORTES}, {"IMPRETENCION", IMPRETENCION},
        {"TOTALTASAS", TOTALTASAS}, {"ANTICIPO", ANTICIPO}, {"ANTICIPOTOTAL", ANTICIPOTOTAL},
        {"TOTALIVA_TASAS", TOTALIVA_TASAS}, {"TOTALRECARGO_TASAS", TOTALRECARGO_TASAS}};
    for (const auto &[nombre, valor] : importes) s.param(nombre).setFloat(valor);
    s.param("STOCK").setString(Marca(StockActualizado));
    s.param("REFERENCIA").setString(REFERENCIA);
    if (insercion) s.param("FACTURADO").setString(Marca(Facturado));
    s.param("NUMBULTOS").setInteger(NUMBULTOS);
    s.param("CODIVAPORTES").setInteger(IvaPortes->IVA_);
    s.param("CAJA_").setInteger(0);
    s.param("COBRADO").setString(Marca(Cobrado));
    if (FormaPago->GetCodigo() != 0)
        s.param("FORMAPAGO_").setInteger(FormaPago->GetCodigo());
    else
        s.param("FORMAPAGO_").clear();
    if (insercion) {
        s.param("SERVIDO").setInteger(0);
        s.param("PEDIDO").setInteger(0);
        s.param("COMPRADO").setInteger(0);
    }
    const TDireccionEnvio &d = *DireccionEnvio;
    const std::pair<const char *, const std::string *> envio[] = {
        {"Direccion", &d.ENVIO_Direccion}, {"Poblacion", &d.ENVIO_Poblacion}, {"Provincia", &d.ENVIO_Provincia},
        {"CPostal", &d.ENVIO_CPostal},     {"Pais", &d.ENVIO_Pais},           {"Telefono1", &d.ENVIO_Telefono1},
        {"Telefono2", &d.ENVIO_Telefono2}, {"Fax", &d.ENVIO_Fax},             {"Email", &d.ENVIO_Email},
        {"Obra", &d.ENVIO_Obra}};
    for (const auto &[nombre, valor] : envio) s.param(nombre).setString(*valor);
    TextoONulo(s, "FormaEnvio_", FormaEnvio->FORMAENVIO_);
    if (Repartidor->VENDEDOR_.empty()) {
        s.param("REPARTIDOR").clear();
        s.param("NOMREPARTIDOR").clear();
    } else {
        s.param("REPARTIDOR").setString(Repartidor->VENDEDOR_);
        s.param("NOMREPARTIDOR").setString(Repartidor->NOMBRE);
    }
    TextoONulo(s, "TRANSPORTISTA", TRANSPORTISTA);
    TextoONulo(s, "CONDUCTOR", CONDUCTOR);
    TextoONulo(s, "MATRICULA", MATRICULA);
    s.param("OBSERVACIONES").setString(OBSERVACIONES);
    s.param("NOMCOMERCIALCLI").setString(Cliente.NOMCOMERCIAL);
    s.param("NIFCLI").setString(Cliente.NIF);
    s.param("DIRECCIONCLI").setString(Cliente.DIRECCION);
    s.param("POBLACIONCLI").setString(Cliente.POBLACION);
    s.param("PROVINCIACLI").setString(Cliente.PROVINCIA);
    s.param("CPOSTALCLI").setString(Cliente.CPOSTAL);
    s.param("EMAIL_CLI").setString(Cliente.EMAIL);
    s.param("PORRETENCION").setFloat(0);
    s.param("FINALIZADO").setString(Marca(FINALIZADO));
    if (Subcuenta->NUMERO >= 1)
        s.param("SUBCUENTA").setInteger(Subcuenta->NUMERO);
    else
        s.param("SUBCUENTA").clear();
    s.param("ENVIADO_EMAIL").setString(Marca(EnviadoEmail));
    GuardarFirma(s, "SA_FIRMA", "SA_FECHAFIRMA");
    if (ContactoCliente->NUMEROCONT_ >= 1)
        s.param("NUMEROCONT_").setInteger(ContactoCliente->NUMEROCONT_);
    else
        s.param("NUMEROCONT_").clear();
    if (Autorizado->NUMEROCONT_ >= 1)
        s.param("AUTORIZADO_").setInteger(Autorizado->NUMEROCONT_);
    else
        s.param("AUTORIZADO_").clear();
    if (Trim(IdTerminal).empty())
        s.param("ID_TERMINAL").clear();
    else
        s.param("ID_TERMINAL").setString(IdTerminal);
    if (Trim(TipoVenta->TIPOVENTA_).empty()) {
        s.param("TIPOVENTA_").clear();
        s.param("DESCTIPOVENTA").clear();
    } else {
        s.param("TIPOVENTA_").setString(TipoVenta->TIPOVENTA_);
        s.param("DESCTIPOVENTA").setString(TipoVenta->DESCTIPOVENTA);
    }
    if (Trim(TarjetaFidelizacion).empty()) {
        s.param("TFIDE_NUMERO_").clear();
        s.param("TFIDE_MOV_PUNTOS").clear();
    } else {
        s.param("TFIDE_NUMERO_").setString(TarjetaFidelizacion);
        s.param("TFIDE_MOV_PUNTOS").setInteger(PuntosFidelizacion);
    }
    // A rewritten row is to be synchronised again.
    s.param("SINCRONIZADO").setString(insercion ? Marca(Sincronizado) : "N");
}

void TAlbaranVenta::CalcularTotales(db::Query &) {
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    if (OnAntesCalcular) OnAntesCalcular(nullptr);
    TOTALBASE = 0;
    TOTALIVA = 0;
    TOTALRECARGO = 0;
    TOTALIVA_TASAS = 0;
    TOTALRECARGO_TASAS = 0;
    double bultos = 0, coste = 0, retencion = 0, tasas = 0;
    int i = 0;
    for (auto &l : Lineas) {
        if (!l) continue;
        l->SetNumLinArt(i++);
        l->CalcularImportes();
        bultos += l->BULTOSLIN;
        const TArticulo &art = l->Articulo;
        const TDesglose *sel = art.Desgloses->GetSeleccionado();
        double unidades = l->CANTIDAD;
        if (art.Magnitud && art.Magnitud->PORCAJAS) unidades *= sel ? sel->FACTOR : art.FACTOR;
        if (unidades < 0)
            framework::TRedondeoDirigido::Abajo();
        else
            framework::TRedondeoDirigido::Arriba();
        const double costeUnidad = sel && sel->PRECIOCOSTE > 0 ? sel->PRECIOCOSTE : art.PRECIOCOSTE;
        TOTALBASE += framework::RedondeoSimple(l->IMPORTETOTAL);
        coste += framework::RedondeoSimple(unidades * costeUnidad);
        TOTALIVA += l->CUANTIAIVA;
        TOTALRECARGO += l->RECARGO;
        TOTALIVA_TASAS += l->IMPIVA_TASAS;
        TOTALRECARGO_TASAS += l->IMPRECARGO_TASAS;
        retencion += l->IMPRETENCION;
        tasas += l->IMPORTETASAS;
    }
    if (bultos > 0) NUMBULTOS = static_cast<int>(bultos);
    TOTALBASE = TOTALBASE + retencion - tasas;
    SUBTOTAL = TOTALBASE;
    IMPORTEDTO = SUBTOTAL * PORDTO / 100;
    SUBTOTAL = SUBTOTAL - IMPORTEDTO;
    ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
    TOTALBASE = TOTALBASE - TOTALBASE * PORDTO / 100;
    TOTALIVA = TOTALIVA - TOTALIVA * PORDTO / 100;
    TOTALRECARGO = TOTALRECARGO - TOTALRECARGO * PORDTO / 100;
    ImporteMargen = SUBTOTAL - coste;
    PorcentajeMargen = coste == 0 ? 100 : (SUBTOTAL - coste) * 100 / coste;
    IVAPORTES = 0;
    RECPORTES = 0;
    if (!Cliente.EXENTOIVA) {
        IVAPORTES = PORTES * IvaPortes->IVA / 100;
        if (Cliente.CONRECARGO || Serie->CONRECARGO) RECPORTES = PORTES * IvaPortes->REC / 100;
    }
    TOTALBASE += PORTES;
    TOTALIVA += IVAPORTES;
    TOTALRECARGO += RECPORTES;
    IMPRETENCION = retencion - retencion * PORDTO / 100;
    TOTALTASAS = tasas;
    SUBTOTAL = framework::RedondeoSimple(SUBTOTAL);
    TOTALBASE = framework::RedondeoSimple(TOTALBASE);
    TOTALIVA = framework::RedondeoSimple(TOTALIVA);
    TOTALRECARGO = framework::RedondeoSimple(TOTALRECARGO);
    ImporteRecFinanciero = framework::RedondeoSimple(ImporteRecFinanciero);
    IMPORTEDTO = framework::RedondeoSimple(IMPORTEDTO);
    Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero + TOTALTASAS + TOTALIVA_TASAS +
            TOTALRECARGO_TASAS;
    framework::TRedondeoDirigido::Cercano();
    if (OnCambio) OnCambio(nullptr);
}
