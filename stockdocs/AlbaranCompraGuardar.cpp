// Saving a goods-in document (purchase quote, purchase order or delivery
// note): the header totals from the lines, the insert, the rewrite and the
// delete of its ENTRADAALMACEN row with what hangs from it.
#include "stockdocs/AlbaranCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "framework/MessageHook.h"
#include "framework/NumeracionSerie.h"
#include "framework/Redondeo.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/StockLineas.h"
#include "treasury/VtoAnticipoPago.h"
#include "treasury/FormaPago.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// PAGADO and FACTURADO are stored as this one-letter text, not as a number.
const char *Marca(bool b) { return b ? "S" : "N"; }

}  // namespace

void TAlbaranCompra::CalcularTotales(db::Query &) {
    using framework::RedondeoSimple;
    framework::TRedondeoDirigido guarda;
    // Set before any amount is worked out, so the line amounts and the header percentages below
    // are computed under the same rounding direction.
    framework::TRedondeoDirigido::Arriba();
    // Runs before anything is read or cleared, so what the handler changes in the lines, discount
    // or carriage still enters these totals.
    if (OnAntesCalcular) OnAntesCalcular(nullptr);
    // These fields are accumulated with += in the loop; without the reset a second call would add
    // to the first one's result.
    TOTALBASE = 0;
    TOTALIVA = 0;
    TOTALRECARGO = 0;
    TOTALIVA_TASAS = 0;
    TOTALRECARGO_TASAS = 0;
    double bultos = 0, retencion = 0, tasas = 0;
    int i = 0;
    for (auto &l : Lineas) {
        // An empty slot is passed over without using up a number: a line, an empty slot and a line
        // are numbered 0 and 1.
        if (!l) continue;
        l->SetNumLinArt(i++);
        // The header's warehouse code replaces the line's own on each recalculation, so a
        // different warehouse set on a line does not survive this call.
        if (!l->Almacen) l->Almacen = std::make_unique<TAlmacen>();
        l->Almacen->SetCodigo(Almacen->GetCodigo());
        // Must come before the sums, which read the amounts of the line.
        l->CalcularImportes();
        bultos += l->BULTOSLIN;
        // Base, VAT and surcharge are rounded line by line before adding, so the header sums
        // rounded lines; the levies and the withholding are added as they stand.
        TOTALBASE += RedondeoSimple(l->IMPORTETOTAL);
        TOTALIVA += RedondeoSimple(l->CUANTIAIVA);
        TOTALRECARGO += RedondeoSimple(l->RECARGO);
        TOTALIVA_TASAS += l->IMPIVA_TASAS;
        TOTALRECARGO_TASAS += l->IMPRECARGO_TASAS;
        retencion += l->IMPRETENCION;
        tasas += l->IMPORTETASAS;
    }
    // A sum of 0 keeps the package count the document already had. The cast drops decimals: 2.7
    // packages become 2.
    if (bultos > 0) NUMBULTOS = static_cast<int>(bultos);
    // Withholding type 5 stays out of the base. The levies are taken out of it here, ahead of the
    // discount, and come back whole as TOTALTASAS in the total with VAT.
    if (Proveedor->TIPORETENCION != 5) TOTALBASE += retencion;
    TOTALBASE -= tasas;
    SUBTOTAL = TOTALBASE;
    // With a base of 1000 and PORDTO 10, IMPORTEDTO is 100 and SUBTOTAL 900. The financial
    // surcharge and the special tax are taken on the 900: PorRecFinanciero 2 gives 18.
    IMPORTEDTO = SUBTOTAL * PORDTO / 100;
    SUBTOTAL = SUBTOTAL - IMPORTEDTO;
    ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
    TOTALIMPESPECIAL = SUBTOTAL * PORIMPESPECIAL / 100;
    // The same discount again, applied to the running totals: base 1000 becomes 900 and VAT 210
    // becomes 189. From here TOTALBASE and SUBTOTAL part ways, since only TOTALBASE receives the
    // carriage.
    TOTALBASE = TOTALBASE - TOTALBASE * PORDTO / 100;
    TOTALIVA = TOTALIVA - TOTALIVA * PORDTO / 100;
    TOTALRECARGO = TOTALRECARGO - TOTALRECARGO * PORDTO / 100;
    // Cleared first because a supplier with TIPOIVA 2 skips the block below and must end with no
    // VAT or surcharge on carriage.
    IVAPORTES = 0;
    RECPORTES = 0;
    if (Proveedor->TIPOIVA != 2) {
        IVAPORTES = PORTES * IvaPortes->IVA / 100;
        IMPIVAIMPESPECIAL = TOTALIMPESPECIAL * IvaImpEspecial->IVA / 100;
        // The surcharge applies when either the supplier (TIPOIVA 3) or the series asks for it;
        // VAT on carriage does not depend on this.
        if (Proveedor->TIPOIVA == 3 || Serie->CONRECARGO) {
            RECPORTES = PORTES * IvaPortes->REC / 100;
            RECIMPESPECIAL = TOTALIMPESPECIAL * IvaImpEspecial->REC / 100;
        }
    }
    IMPRETENCION = retencion;
    TOTALTASAS = tasas;
    // Carriage joins after the discount, so it is never discounted. Carrying on the example,
    // PORTES 50 at 21 % gives a base of 950 and VAT of 189 + 10.5 = 199.5.
    TOTALBASE += PORTES;
    TOTALIVA += IVAPORTES;
    TOTALRECARGO += RECPORTES;
    // The stored withholding gets the header discount too, in step with the part of it already
    // inside the base.
    IMPRETENCION = IMPRETENCION - IMPRETENCION * PORDTO / 100;
    if (!MarcaSi(Proveedor->CEE) && Proveedor->TIPOOPER != "04") {
        // Rounded before the sum, so Total is built from the same rounded figures that are stored.
        // In the example: 950 + 199.5 + 18 = 1167.5.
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
        // Total has been formed without them, so clearing them keeps the stored VAT and surcharge
        // in agreement with it.
        TOTALIVA = 0;
        TOTALRECARGO = 0;
    }
    // Restored before OnCambio, so the handler does not calculate under upward rounding.
    framework::TRedondeoDirigido::Cercano();
    if (OnCambio) OnCambio(nullptr);
}

int TAlbaranCompra::Insertar(db::Statement &s) { return InsertarDocumento(s, true); }

int TAlbaranCompra::InsertarDocumento(db::Statement &s, bool comprobarProveedor) {
    // The writing is handed over as a callable so that it runs inside the save's all-or-nothing
    // step; an exception from EscribirNuevo is what triggers the undo.
    return GuardarInsercion(s, [&] { return EscribirNuevo(s, comprobarProveedor); });
}

int TAlbaranCompra::GuardarInsercion(db::Statement &s, const std::function<int()> &escribir) {
    const int filas = stockdocs::GuardarMostrando(s, *this, escribir,
                                                 [&](const std::exception &e) { MostrarFalloGuardar(e, false); });
    // Called after a failure as well, because the number may have been taken and given back and
    // whoever displays the document has to refresh it.
    if (OnCambio) OnCambio(nullptr);
    return filas;
}

int TAlbaranCompra::EscribirNuevo(db::Statement &s, bool comprobarProveedor) {
    if (Tipo == 10) stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL);
    // A query on the statement's own transaction, so the checks see what this save and its caller
    // have already written but not committed.
    db::Query q(s.transaction());
    ComprobarCabecera(q, comprobarProveedor);
    // Numbered only after the checks: a refused document takes no number, and ComprobarCabecera
    // has just read the series used here. A type 8 document is written with the number it brings,
    // even 0.
    if (Numero == 0 && (Tipo == 9 || Tipo == 10))
        Numero = framework::NumerarDocumento(q, s, *Serie, TLibroDocumentos::EntradaAlmacen, Tipo);

    // The pieces form one statement, so commas at their ends matter. A new column needs its name
    // and placeholder here, its assignment in the UPDATE of EscribirGuardado and its value in
    // ParametrosCabecera or the shared amounts.
    const std::vector<std::string> sql = {
        "INSERT INTO ENTRADAALMACEN (",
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
        ":EA_FIRMA, :EA_FECHAFIRMA, :FORMAENVIO_)"};
    // The two signature columns are named apart because ParametrosCabecera does not bind them.
    const int filas = stockdocs::EscribirCabecera(*this, s, sql, ParametrosCabecera(true), "EA_FIRMA", "EA_FECHAFIRMA");

    InsertarLineas(s);
    if (Tipo == 10) stockdocs::GuardarAnticiposNuevos(s, *this);
    // Cleared only once header, lines and advances are written; an exception before this point
    // leaves both flags alone.
    Nuevo = false;
    Modificado = false;
    return filas;
}

int TAlbaranCompra::Actualizar(db::Statement &s) {
    return GuardarActualizacion(s, [&] { return EscribirGuardado(s); });
}

int TAlbaranCompra::GuardarActualizacion(db::Statement &s, const std::function<int()> &escribir) {
    // Unlike the insert, a rewrite does not call OnCambio; a caller that needs a refresh must see
    // to it.
    return stockdocs::GuardarMostrando(s, *this, escribir,
                                      [&](const std::exception &e) { MostrarFalloGuardar(e, true); });
}

int TAlbaranCompra::EscribirGuardado(db::Statement &s) {
    db::Query q(s.transaction());
    if (Tipo == 10) {
        // Both advance checks come before the first write, so a refusal here has nothing of this
        // document to undo.
        stockdocs::ComprobarAnticipo(*this, ANTICIPOTOTAL);
        stockdocs::ComprobarAnticiposQuitados(q, *this);
    }
    // Cleared ahead of checks and writes that may still throw; GuardarMostrando then puts the
    // document back as it was before the save.
    Nuevo = false;
    Modificado = false;
    // The supplier check cannot be spared on a rewrite, as it can on an insert.
    ComprobarCabecera(q, true);

    // The update form leaves out FACTURADO, SERVIDO and PEDIDO, so a rewrite never touches what
    // other operations stored in them.
    SqlParams cabecera = ParametrosCabecera(false);
    // Compares with what RecordarCabecera kept after the read and changes `cabecera` in place, so
    // it has to run before the row is written.
    FilaCabecera.Devolver(cabecera);
    // A stock move another terminal stored since the read stays.
    FilaCabecera.Conservar(s.transaction(), stockdocs::TomadasCabecera(true), cabecera);
    // Number, series and type appear only in the WHERE: changing them in memory would address
    // another row, not move this one. ActualizarNumeracion does the moving.
    const std::vector<std::string> sql = {
        "UPDATE ENTRADAALMACEN SET ",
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
        "WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"};
    const int filas = stockdocs::EscribirCabecera(*this, s, sql, cabecera, "EA_FIRMA", "EA_FECHAFIRMA");

    // What invoices and other documents did with the note's advances
    // since (their use, later movements, applications) stays.
    if (Tipo == 10) stockdocs::ActualizarAnticipos(s, *this);
    // The count returned remains that of the header row, whatever happens to the lines.
    if (Tipo == 8 || Tipo == 9 || Tipo == 10) EliminarLineasBorradas(s);
    return filas;
}

// A kind with header columns of its own overrides this so that RecordarCabecera remembers them
// along with the common ones.
SqlParams TAlbaranCompra::ParametrosPropios(bool) const { return {}; }

// No value and a null pointer mean different things to ComprobarCabecera: no value has the
// supplier checked, a null pointer skips the check of supplier and prospect alike.
std::optional<TPosibleProveedor *> TAlbaranCompra::PosibleProveedorAdmitido(bool) const { return std::nullopt; }

void TAlbaranCompra::RecordarCabecera() {
    // Built by the same function that feeds the UPDATE, so remembered and written values are
    // compared in the same form. Call it only when the read has filled every field, or unread ones
    // would be remembered as stored.
    SqlParams escritos = ParametrosCabecera(false);
    const SqlParams propios = ParametrosPropios(true);
    escritos.insert(escritos.end(), propios.begin(), propios.end());
    FilaCabecera.Escritos(escritos, {"NUMEROENTRADA_", "SERIE_", "TIPO_"});
}

int TAlbaranCompra::Eliminar(db::Statement &s) {
    const int filas = stockdocs::EliminarEntero(s, *this, [&] {
        // What hangs from the document goes first and the header row last, while its key is still
        // there to refer to.
        EliminarReferencias(s);
        EliminarAnticipos(s);
        return framework::Ejecutar(
            s,
            {"DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND "
             "TIPO_ = :TIPO_"},
            {{"NUMEROENTRADA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    });
    // Reached only when the delete succeeded; a refusal is thrown past these lines and leaves the
    // flags as they were.
    Nuevo = false;
    Modificado = false;
    return filas;
}

int TAlbaranCompra::EliminarReferencias(db::Statement &s) {
    // One set of three values serves both halves of the OR, so a link is deleted whether this
    // document is the one referring or the one referred to.
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASENTRADA ", "WHERE (TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_) ",
                       "OR (TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_)"},
                      {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMERO_", Numero}});
    s.execute();
    // Read before the statement is closed and reused by EliminarLineas, which would replace the
    // count.
    const int filas = static_cast<int>(s.rowsAffected());
    s.close();
    EliminarLineas(s);
    return filas;
}

// Series, payment method, supplier or prospect, warehouse, in this order.
void TAlbaranCompra::ComprobarCabecera(db::Query &q, bool comprobarProveedor) {
    // Reads the series instead of merely testing for it: numbering and the key parameters use its
    // data afterwards.
    if (Serie->Consultar(q) == 0) throw std::runtime_error("¡La serie indicada no existe!");
    // Code 0 stands for no payment method and is accepted.
    if (FormaPago->GetCodigo() != 0 && !FormaPago->Existe(q))
        throw std::runtime_error("¡La forma de pago indicada no existe!");
    // SinValidaciones spares only the supplier and prospect; series, payment method and warehouse
    // are checked regardless.
    if (!SinValidaciones) {
        const std::optional<TPosibleProveedor *> admitido = PosibleProveedorAdmitido(comprobarProveedor);
        // value_or folds "no value" and "null prospect" into null; the else branch tells them
        // apart again through `!admitido`.
        if (TPosibleProveedor *posible = admitido.value_or(nullptr)) {
            // Codes made only of blanks count as missing. One of the two is enough, but when both
            // are given both must exist.
            const bool conProveedor = !Trim(Proveedor->PROVEEDOR_).empty();
            const bool conPosible = !Trim(posible->POSIBLEPROVEEDOR_).empty();
            if (!conProveedor && !conPosible) throw std::runtime_error("¡Indique un proveedor/posible proveedor!");
            if (conProveedor && !Proveedor->Existe(q)) throw std::runtime_error("¡El proveedor indicado no existe!");
            if (conPosible && !posible->Existe(q))
                throw std::runtime_error("¡El posible proveedor indicado no existe!");
        } else if (comprobarProveedor && !admitido && !Proveedor->Existe(q)) {
            throw std::runtime_error("¡El proveedor indicado no existe!");
        }
    }
    // Also loads the warehouse, so its data in memory is the stored one when the row is written.
    if (Almacen->Consultar(q) == 0) throw std::runtime_error("¡El almacén indicado no existe!");
}

SqlParams TAlbaranCompra::ParametrosCabecera(bool insercion) const {
    // An empty seller or shipping method is bound as NULL, not as an empty text. PORIVAIMPESPECIAL
    // takes the VAT type's code (IVA_), not its percentage (IVA).
    SqlParams p = {{"NUMEROENTRADA_", Numero},
                   {"SERIE_", Serie->SERIE_},
                   {"TIPO_", Tipo},
                   {"PROVEEDOR_", Proveedor->PROVEEDOR_},
                   {"ALMACEN_", Almacen->GetCodigo()},
                   {"VENDEDOR_", Vendedor->VENDEDOR_.empty() ? db::Value() : db::Value(Vendedor->VENDEDOR_)},
                   {"NOMVENDEDOR", Vendedor->NOMBRE},
                   {"NOMPROVEEDOR", Proveedor->NOMBRE},
                   {"IMPIVAIMPESPECIAL", IMPIVAIMPESPECIAL},
                   {"RECIMPESPECIAL", RECIMPESPECIAL},
                   {"PORIMPESPECIAL", PORIMPESPECIAL},
                   {"TOTALIMPESPECIAL", TOTALIMPESPECIAL},
                   {"PAGADO", Marca(Cobrado)},
                   {"PORIVAIMPESPECIAL", IvaImpEspecial->IVA_},
                   {"FORMAENVIO_",
                    FormaEnvio->FORMAENVIO_.empty() ? db::Value() : db::Value(FormaEnvio->FORMAENVIO_)}};
    const SqlParams importes = stockdocs::EscrituraImportesCabecera(*this);
    p.insert(p.end(), importes.begin(), importes.end());
    // A new row starts unserved and unordered whatever the document holds in memory.
    if (insercion) p.insert(p.end(), {{"FACTURADO", Marca(Facturado)}, {"SERVIDO", 0}, {"PEDIDO", 0}});
    return p;
}

void TAlbaranCompra::MostrarFalloGuardar(const std::exception &e, bool actualizar) const {
    // A refusal that names an advance of an order or a note is shown alone.
    if ((Tipo == 9 || Tipo == 10) && std::string(e.what()).find("anticipo") != std::string::npos) {
        ShowCustomMessage(e.what(), framework::applicationTitle(), mb::IconInformation | mb::Ok);
        return;
    }
    const char *prefijo = nullptr;
    switch (Tipo) {
    case 8:
        prefijo = actualizar ? "Update - Presupuesto de Compra: \n\n" : "Save - Presupuesto de Compra: \n\n";
        break;
    case 9:
        prefijo = actualizar ? "Update - Pedido de Compra: \n\n" : "Save - Pedido de Compra: \n\n";
        break;
    case 10:
        prefijo = actualizar ? "Update - Albarán de Compra: \n\n" : "Save - Albarán de Compra: \n\n";
        break;
    default:
        // Other types fail without a box; the caller learns of it only from the 0 rows returned.
        return;
    }
    stockdocs::MostrarError(prefijo, e);
}
