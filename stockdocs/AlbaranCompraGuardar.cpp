// Saving a goods-in document (purchase quote, purchase order or delivery
// note): the header totals from the lines, the insert, the rewrite and the
// delete of its ENTRADAALMACEN row with what hangs from it.
#include "stockdocs/AlbaranCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/Abort.h"
#include "framework/MessageHook.h"
#include "framework/NumeracionSerie.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "tickets/TicketSql.h"
#include "treasury/VtoAnticipoPago.h"
#include "treasury/FormaPago.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

const char *Marca(bool b) { return b ? "S" : "N"; }

}  // namespace

void TAlbaranCompra::CalcularTotales(db::Query &) {
    using framework::RedondeoSimple;
    framework::TRedondeoDirigido guarda;
    framework::TRedondeoDirigido::Arriba();
    if (OnAntesCalcular) OnAntesCalcular(nullptr);
    TOTALBASE = 0;
    TOTALIVA = 0;
    TOTALRECARGO = 0;
    TOTALIVA_TASAS = 0;
    TOTALRECARGO_TASAS = 0;
    double bultos = 0, retencion = 0, tasas = 0;
    int i = 0;
    for (auto &l : Lineas) {
        if (!l) continue;
        l->SetNumLinArt(i++);
        if (!l->Almacen) l->Almacen = std::make_unique<TAlmacen>();
        l->Almacen->SetCodigo(Almacen->GetCodigo());
        l->CalcularImportes();
        bultos += l->BULTOSLIN;
        TOTALBASE += RedondeoSimple(l->IMPORTETOTAL);
        TOTALIVA += RedondeoSimple(l->CUANTIAIVA);
        TOTALRECARGO += RedondeoSimple(l->RECARGO);
        TOTALIVA_TASAS += l->IMPIVA_TASAS;
        TOTALRECARGO_TASAS += l->IMPRECARGO_TASAS;
        retencion += l->IMPRETENCION;
        tasas += l->IMPORTETASAS;
    }
    if (bultos > 0) NUMBULTOS = static_cast<int>(bultos);
    if (Proveedor->TIPORETENCION != 5) TOTALBASE += retencion;
    TOTALBASE -= tasas;
    SUBTOTAL = TOTALBASE;
    IMPORTEDTO = SUBTOTAL * PORDTO / 100;
    SUBTOTAL = SUBTOTAL - IMPORTEDTO;
    ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
    TOTALIMPESPECIAL = SUBTOTAL * PORIMPESPECIAL / 100;
    TOTALBASE = TOTALBASE - TOTALBASE * PORDTO / 100;
    TOTALIVA = TOTALIVA - TOTALIVA * PORDTO / 100;
    TOTALRECARGO = TOTALRECARGO - TOTALRECARGO * PORDTO / 100;
    IVAPORTES = 0;
    RECPORTES = 0;
    if (Proveedor->TIPOIVA != 2) {
        IVAPORTES = PORTES * IvaPortes->IVA / 100;
        IMPIVAIMPESPECIAL = TOTALIMPESPECIAL * IvaImpEspecial->IVA / 100;
        if (Proveedor->TIPOIVA == 3 || Serie->CONRECARGO) {
            RECPORTES = PORTES * IvaPortes->REC / 100;
            RECIMPESPECIAL = TOTALIMPESPECIAL * IvaImpEspecial->REC / 100;
        }
    }
    IMPRETENCION = retencion;
    TOTALTASAS = tasas;
    TOTALBASE += PORTES;
    TOTALIVA += IVAPORTES;
    TOTALRECARGO += RECPORTES;
    IMPRETENCION = IMPRETENCION - IMPRETENCION * PORDTO / 100;
    if (Proveedor->CEE != 'S' && Proveedor->TIPOOPER != "04") {
        SUBTOTAL = RedondeoSimple(SUBTOTAL);
        TOTALBASE = RedondeoSimple(TOTALBASE);
        TOTALIVA = RedondeoSimple(TOTALIVA);
        TOTALRECARGO = RedondeoSimple(TOTALRECARGO);
        ImporteRecFinanciero = RedondeoSimple(ImporteRecFinanciero);
        IMPORTEDTO = RedondeoSimple(IMPORTEDTO);
        Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero + TOTALTASAS + TOTALIVA_TASAS +
                TOTALRECARGO_TASAS + TOTALIMPESPECIAL + IMPIVAIMPESPECIAL + RECIMPESPECIAL;
    } else {
        // A Community supplier's or an operation "04": no VAT on the note.
        Total = TOTALBASE + ImporteRecFinanciero;
        TOTALIVA = 0;
        TOTALRECARGO = 0;
    }
    framework::TRedondeoDirigido::Cercano();
    if (OnCambio) OnCambio(nullptr);
}

int TAlbaranCompra::Insertar(db::Statement &s) { return InsertarDocumento(s, true); }

int TAlbaranCompra::InsertarDocumento(db::Statement &s, bool comprobarProveedor) {
    int resultado = 0;
    try {
        if (Tipo == 10) stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL);
        db::Query q(s.transaction());
        ComprobarCabecera(q, comprobarProveedor);
        if (Numero == 0 && (Tipo == 9 || Tipo == 10))
            Numero = framework::NumerarDocumento(q, s, *Serie, TLibroDocumentos::EntradaAlmacen, Tipo);

        framework::SetSql(
            s, {"INSERT INTO ENTRADAALMACEN (",
                "NUMEROENTRADA_, SERIE_, TIPO_, PROVEEDOR_, ALMACEN_, VENDEDOR_, NOMVENDEDOR, ",
                "FECHA, NUMLINEAS, NOMPROVEEDOR, PORDTO, IMPORTEDTO, PORRECFINANCIERO, IMPORTERECFINANCIERO, BASE1, ",
                "BASE2, BASE3, BASEEXENTA, IVA1, IVA2, IVA3, RECARGO1, ",
                "RECARGO2, RECARGO3, TOTALBASE, TOTALIVA, TOTALRECARGO, TOTAL, ",
                "STOCK, REFERENCIA, FACTURADO, NUMBULTOS, SUBTOTAL, PORTES, CODIVAPORTES, PAGADO, IVAPORTES, "
                "RECPORTES, SERVIDO, PEDIDO, FORMAPAGO_",
                ", IMPIVAIMPESPECIAL, PORIVAIMPESPECIAL, RECIMPESPECIAL, PORIMPESPECIAL, TOTALIMPESPECIAL",
                ", OBSERVACIONES, PORRETENCION, IMPRETENCION, TOTALTASAS, ANTICIPO, CCARTANTICIPO, ANTICIPOTOTAL,"
                "FINALIZADO",
                ", TOTALIVA_TASAS, TOTALRECARGO_TASAS, ",
                "EA_FIRMA, EA_FECHAFIRMA, FORMAENVIO_)",
                " VALUES(",
                ":NUMEROENTRADA_, :SERIE_, :TIPO_, :PROVEEDOR_, :ALMACEN_, :VENDEDOR_, :NOMVENDEDOR, ",
                ":FECHA, :NUMLINEAS, :NOMPROVEEDOR, :PORDTO,\t:IMPORTEDTO, :PORRECFINANCIERO, :IMPORTERECFINANCIERO, "
                ":BASE1, ",
                ":BASE2, :BASE3, :BASEEXENTA, :IVA1, :IVA2, :IVA3, :RECARGO1, ",
                ":RECARGO2, :RECARGO3, :TOTALBASE, :TOTALIVA, :TOTALRECARGO, :TOTAL, ",
                ":STOCK, :REFERENCIA, :FACTURADO, :NUMBULTOS, :SUBTOTAL, :PORTES, :CODIVAPORTES, :PAGADO, :IVAPORTES, "
                ":RECPORTES, :SERVIDO, :PEDIDO,:FORMAPAGO_",
                ", :IMPIVAIMPESPECIAL, :PORIVAIMPESPECIAL, :RECIMPESPECIAL, :PORIMPESPECIAL, :TOTALIMPESPECIAL",
                ", :OBSERVACIONES, :PORRETENCION, :IMPRETENCION, :TOTALTASAS, :ANTICIPO, :CCARTANTICIPO, "
                ":ANTICIPOTOTAL,:FINALIZADO",
                ", :TOTALIVA_TASAS, :TOTALRECARGO_TASAS, ",
                ":EA_FIRMA, :EA_FECHAFIRMA, :FORMAENVIO_)"});
        AsignarParametrosCabecera(s, true);
        s.execute();
        const int filas = static_cast<int>(s.rowsAffected());
        s.close();

        InsertarLineas(s);
        if (Tipo == 10) stockdocs::GuardarAnticiposNuevos(s, *this);
        Nuevo = false;
        Modificado = false;
        resultado = filas;
    } catch (const EAbort &) {
        resultado = 0;
    } catch (const std::exception &e) {
        MostrarFalloGuardar(e, false);
        resultado = 0;
    }
    if (OnCambio) OnCambio(nullptr);
    return resultado;
}

int TAlbaranCompra::Actualizar(db::Statement &s) {
    int resultado = 0;
    try {
        db::Query q(s.transaction());
        if (Tipo == 10) {
            stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL);
            stockdocs::ComprobarAnticiposQuitados(q, *this);
        }
        Nuevo = false;
        Modificado = false;
        ComprobarCabecera(q, true);

        framework::SetSql(
            s, {"UPDATE ENTRADAALMACEN SET ",
                "PROVEEDOR_ =:PROVEEDOR_ , ALMACEN_ =:ALMACEN_ , ",
                "VENDEDOR_ =:VENDEDOR_ , NOMVENDEDOR =:NOMVENDEDOR , ",
                "FECHA =:FECHA , NUMLINEAS =:NUMLINEAS , NOMPROVEEDOR =:NOMPROVEEDOR ,",
                "PORDTO =:PORDTO ,\tIMPORTEDTO =:IMPORTEDTO , ",
                "PORRECFINANCIERO =:PORRECFINANCIERO ,\tIMPORTERECFINANCIERO =:IMPORTERECFINANCIERO , ",
                "BASE1 =:BASE1 , BASE2 =:BASE2 , BASE3 =:BASE3 ,",
                "BASEEXENTA =:BASEEXENTA , IVA1 =:IVA1 , IVA2 =:IVA2 ,",
                "IVA3 =:IVA3 , RECARGO1 =:RECARGO1 , RECARGO2 =:RECARGO2 , ",
                "RECARGO3 =:RECARGO3 , TOTALBASE =:TOTALBASE , ",
                "TOTALIVA =:TOTALIVA , TOTALRECARGO =:TOTALRECARGO , ",
                "TOTAL =:TOTAL , STOCK =:STOCK , REFERENCIA =:REFERENCIA , ",
                "NUMBULTOS =:NUMBULTOS , FINALIZADO=:FINALIZADO, ",
                "SUBTOTAL =:SUBTOTAL, PORTES =:PORTES, CODIVAPORTES =:CODIVAPORTES, ",
                "PAGADO=:PAGADO, IVAPORTES=:IVAPORTES, RECPORTES=:RECPORTES, ",
                "FORMAPAGO_=:FORMAPAGO_",
                ", OBSERVACIONES=:OBSERVACIONES, PORRETENCION=:PORRETENCION, IMPRETENCION=:IMPRETENCION, "
                "TOTALTASAS=:TOTALTASAS, ",
                "IMPIVAIMPESPECIAL=:IMPIVAIMPESPECIAL, PORIVAIMPESPECIAL=:PORIVAIMPESPECIAL, "
                "RECIMPESPECIAL=:RECIMPESPECIAL, PORIMPESPECIAL=:PORIMPESPECIAL, TOTALIMPESPECIAL=:TOTALIMPESPECIAL ",
                ", ANTICIPO=:ANTICIPO, CCARTANTICIPO=:CCARTANTICIPO, ANTICIPOTOTAL=:ANTICIPOTOTAL ",
                ", TOTALIVA_TASAS=:TOTALIVA_TASAS, TOTALRECARGO_TASAS=:TOTALRECARGO_TASAS ",
                ", EA_FIRMA=:EA_FIRMA, EA_FECHAFIRMA=:EA_FECHAFIRMA, FORMAENVIO_=:FormaEnvio_ ",
                "WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"});
        AsignarParametrosCabecera(s, false);
        tickets::NulosComoSeLeyeron(s, NulosLeidos);
        s.execute();
        const int filas = static_cast<int>(s.rowsAffected());
        s.close();

        // What invoices and other documents did with the note's advances
        // since (their use, later movements, applications) stays.
        if (Tipo == 10) stockdocs::ActualizarAnticipos(s, *this);
        if (Tipo == 8 || Tipo == 9 || Tipo == 10) EliminarLineasBorradas(s);
        resultado = filas;
    } catch (const EAbort &) {
        resultado = 0;
    } catch (const std::exception &e) {
        MostrarFalloGuardar(e, true);
        resultado = 0;
    }
    return resultado;
}

int TAlbaranCompra::Eliminar(db::Statement &s) {
    Nuevo = false;
    Modificado = false;
    EliminarReferencias(s);
    EliminarAnticipos(s);
    return tickets::Ejecutar(
        s,
        {"DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND "
         "TIPO_ = :TIPO_"},
        {{"NUMEROENTRADA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
}

int TAlbaranCompra::EliminarReferencias(db::Statement &s) {
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASENTRADA ", "WHERE (TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_) ",
                       "OR (TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_)"},
                      {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMERO_", Numero}});
    s.execute();
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    EliminarLineas(s);
    return filas;
}

// Series, payment method, supplier or prospect, warehouse, in this order.
void TAlbaranCompra::ComprobarCabecera(db::Query &q, bool comprobarProveedor) {
    if (Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    if (FormaPago->GetCodigo() != 0 && !FormaPago->Existe(q))
        throw std::runtime_error("¡La forma de pago indicada no existe!");
    if (!SinValidaciones) {
        TPosibleProveedor *posible = nullptr;
        if (auto *p = dynamic_cast<TPedidoCompra *>(this); p && comprobarProveedor)
            posible = p->PosibleProveedor.get();
        else if (auto *pr = dynamic_cast<TPropuestaCompra *>(this))
            posible = pr->PosibleProveedor.get();
        if (posible) {
            const bool conProveedor = !Trim(Proveedor->PROVEEDOR_).empty();
            const bool conPosible = !Trim(posible->POSIBLEPROVEEDOR_).empty();
            if (!conProveedor && !conPosible) throw std::runtime_error("¡Indique un proveedor/posible proveedor!");
            if (conProveedor && !Proveedor->Existe(q)) throw std::runtime_error("¡El proveedor indicado no existe!");
            if (conPosible && !posible->Existe(q))
                throw std::runtime_error("¡El posible proveedor indicado no existe!");
        } else if (comprobarProveedor && !dynamic_cast<TPedidoCompra *>(this) && !Proveedor->Existe(q)) {
            throw std::runtime_error("¡El proveedor indicado no existe!");
        }
    }
    if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
}

void TAlbaranCompra::AsignarParametrosCabecera(db::Statement &s, bool insercion) {
    s.param("NUMEROENTRADA_").setInteger(Numero);
    s.param("SERIE_").setInteger(Serie->SERIE_);
    s.param("TIPO_").setInteger(Tipo);
    s.param("PROVEEDOR_").setString(Proveedor->PROVEEDOR_);
    s.param("ALMACEN_").setString(Almacen->GetCodigo());
    if (Vendedor->VENDEDOR_.empty())
        s.param("VENDEDOR_").clear();
    else
        s.param("VENDEDOR_").setString(Vendedor->VENDEDOR_);
    s.param("NOMVENDEDOR").setString(Vendedor->NOMBRE);
    s.param("FECHA").setDateTime(Fecha);
    s.param("NUMLINEAS").setInteger(static_cast<int>(Lineas.size()));
    s.param("NOMPROVEEDOR").setString(Proveedor->NOMBRE);
    const std::pair<const char *, double> importes[] = {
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
        {"SUBTOTAL", SUBTOTAL},
        {"PORTES", PORTES},
        {"IVAPORTES", IVAPORTES},
        {"RECPORTES", RECPORTES},
        {"IMPRETENCION", IMPRETENCION},
        {"TOTALTASAS", TOTALTASAS},
        {"TOTALIVA_TASAS", TOTALIVA_TASAS},
        {"TOTALRECARGO_TASAS", TOTALRECARGO_TASAS},
        {"IMPIVAIMPESPECIAL", IMPIVAIMPESPECIAL},
        {"RECIMPESPECIAL", RECIMPESPECIAL},
        {"PORIMPESPECIAL", PORIMPESPECIAL},
        {"TOTALIMPESPECIAL", TOTALIMPESPECIAL},
        {"ANTICIPO", ANTICIPO},
        {"ANTICIPOTOTAL", ANTICIPOTOTAL}};
    for (const auto &[nombre, valor] : importes) s.param(nombre).setFloat(valor);
    s.param("STOCK").setString(Marca(StockActualizado));
    if (insercion) s.param("FACTURADO").setString(Marca(Facturado));
    s.param("PAGADO").setString(Marca(Cobrado));
    s.param("FINALIZADO").setString(Marca(FINALIZADO));
    s.param("REFERENCIA").setString(REFERENCIA);
    s.param("NUMBULTOS").setInteger(NUMBULTOS);
    s.param("CODIVAPORTES").setInteger(IvaPortes->IVA_);
    s.param("PORIVAIMPESPECIAL").setInteger(IvaImpEspecial->IVA_);
    if (insercion) {
        s.param("SERVIDO").setInteger(0);
        s.param("PEDIDO").setInteger(0);
    }
    if (FormaPago->GetCodigo() != 0)
        s.param("FORMAPAGO_").setInteger(FormaPago->GetCodigo());
    else
        s.param("FORMAPAGO_").clear();
    s.param("OBSERVACIONES").setString(OBSERVACIONES);
    s.param("PORRETENCION").setFloat(0);
    GuardarFirma(s, "EA_FIRMA", "EA_FECHAFIRMA");
    if (FormaEnvio->FORMAENVIO_.empty())
        s.param("FORMAENVIO_").clear();
    else
        s.param("FORMAENVIO_").setString(FormaEnvio->FORMAENVIO_);
}

void TAlbaranCompra::MostrarFalloGuardar(const std::exception &e, bool actualizar) const {
    const char *prefijo = nullptr;
    switch (Tipo) {
    case 8:
        prefijo = actualizar ? "Update - Presupuesto de Compra: \n\n" : "Save - Presupuesto de Compra: \n\n";
        break;
    case 9:
        prefijo = actualizar ? "Update - Pedido de Compra: \n\n" : "Save - Pedido de Compra: \n\n";
        break;
    case 10:
        if (std::string(e.what()).find("anticipo") != std::string::npos) {
            ShowCustomMessage(e.what(), framework::applicationTitle(), mb::IconInformation | mb::Ok);
            return;
        }
        prefijo = actualizar ? "Update - Albarán de Compra: \n\n" : "Save - Albarán de Compra: \n\n";
        break;
    default:
        return;
    }
    stockdocs::MostrarError(prefijo, e);
}
