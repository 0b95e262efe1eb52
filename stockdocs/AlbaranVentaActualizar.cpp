// Rewriting and deleting a stored goods-out document (quote, customer order or
// delivery note).
#include "stockdocs/AlbaranVenta.h"

#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/TarjetaFidelizacion.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/StockLineas.h"
#include "treasury/VtoAnticipoCobro.h"

#include <memory>
#include <stdexcept>

namespace {

// The delivery address's parameters, named apart from their columns.
const framework::ColumnasDeParametros kColumnasEnvio = {
    {"DIRECCION", "ENVIO_DIRECCION"}, {"POBLACION", "ENVIO_POBLACION"}, {"PROVINCIA", "ENVIO_PROVINCIA"},
    {"CPOSTAL", "ENVIO_CPOSTAL"},     {"PAIS", "ENVIO_PAIS"},           {"TELEFONO1", "ENVIO_TELEFONO1"},
    {"TELEFONO2", "ENVIO_TELEFONO2"}, {"FAX", "ENVIO_FAX"},             {"EMAIL", "ENVIO_EMAIL"},
    {"OBRA", "ENVIO_OBRA"}};

// A refusal of the note's first step (points question, advance check): shown
// alone, before anything is written.
struct ERechazoInicial : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// Hands FilaCabecera the header values as an update would write them: the shared list without the
// insert-only states, then whatever ParametrosPropios adds. The key columns and the address map go
// along because parameters such as DIRECCION belong to columns named ENVIO_DIRECCION.
void TAlbaranVenta::RecordarCabecera() {
    SqlParams escritos = ParametrosCabecera(false);
    const SqlParams propios = ParametrosPropios(true);
    escritos.insert(escritos.end(), propios.begin(), propios.end());
    FilaCabecera.Escritos(escritos, ClaveFila(), kColumnasEnvio);
}

// Runs the points question and the advance checks, and returns false once a refusal has been
// shown. Only ERechazoInicial is caught at the outer level, so an exception from ReservadoGuardar
// goes on to the caller of Actualizar without a notice from here.
bool TAlbaranVenta::PrimerPasoNota(db::Statement &s) {
    try {
        // Must be read before ReservadoGuardar, since the difference between the two readings is
        // what this save adds to the card's balance. When StockActualizado is already set, nothing
        // runs in between and the difference is 0.
        const int puntosAntes = PuntosFidelizacion;
        if (!StockActualizado) ReservadoGuardar(s);
        // With a card balance of 50 and points going from -20 to -80, the result is 50 + (-60) =
        // -10 and the question appears. Without a card the balance counts as 0, so just the
        // difference decides.
        const int saldo = (Cliente.TarjetaFidelizacion ? Cliente.TarjetaFidelizacion->TFIDE_SALDO : 0) +
                          (PuntosFidelizacion - puntosAntes);
        if (saldo < 0 &&
            ShowCustomMessage("El saldo de puntos del cliente quedará en NEGATIVO.\n¿Está seguro de continuar?",
                              framework::applicationTitle(), mb::IconQuestion | mb::YesNoCancel) != mb::IdYes) {
            {
                // The inner braces end the query's life before OnCambio and the throw, so a
                // handler does not run while it is still in use.
                db::Query q(s.transaction());
                Consultar(q);
            }
            if (OnCambio) OnCambio(nullptr);
            throw ERechazoInicial("Edición cancelada");
        }
        try {
            // A std::runtime_error from either check becomes an ERechazoInicial, which turns it
            // into a notice and a false result. The advance amount comes first; if it is refused,
            // the check of removed advances does not run.
            ComprobarAnticipo();
            db::Query q(s.transaction());
            stockdocs::ComprobarAnticiposQuitados(q, *this);
        } catch (const std::runtime_error &e) {
            throw ERechazoInicial(e.what());
        }
    } catch (const ERechazoInicial &e) {
        MostrarAviso(e.what());
        return false;
    }
    return true;
}

// The write itself is passed as a function, so the first step, the flag handling and the failure
// box of GuardarActualizacion can surround a different write as well.
int TAlbaranVenta::Actualizar(db::Statement &s) {
    return GuardarActualizacion(s, [&] { return EscribirGuardado(s); });
}

int TAlbaranVenta::GuardarActualizacion(db::Statement &s, const std::function<int()> &escribir) {
    // A refused note returns 0 rows before the save starts: escribir is not called, and Nuevo and
    // Modificado keep their values.
    if (Tipo == 10 && !PrimerPasoNota(s)) return 0;
    // The flags go inside the save: a refusal gives them back.
    return stockdocs::GuardarMostrando(
        s, *this,
        [&] {
            Nuevo = false;
            Modificado = false;
            return escribir();
        },
        [&](const std::exception &e) { MostrarFalloGuardar(Tipo, e, true); });
}

// Step by step on the statement's transaction: the checks of the insert, the
// header row, by type the advances and the lines, and the invoice's paid
// state.
int TAlbaranVenta::EscribirGuardado(db::Statement &s) {
    // Shares the statement's transaction, so its later counts include what this save has already
    // written. The same query serves the checks and both counts, one after the other.
    db::Query q(s.transaction());
    ComprobarCabecera(q);

    // The list passes through Devolver and Conservar before EscribirCabecera binds it; moving
    // either call below the write would leave the UPDATE without its effect.
    SqlParams cabecera = ParametrosCabecera(false);
    FilaCabecera.Devolver(cabecera);
    // A stock move another terminal stored since the read stays.
    FilaCabecera.Conservar(s.transaction(), stockdocs::TomadasCabecera(false), cabecera);
    // The three key columns appear in the WHERE and not in the SET, so this statement cannot
    // renumber a document or move it to another series or type. A column added here needs its
    // value in ParametrosCabecera too.
    const std::vector<std::string> sql = {
        "UPDATE SALIDAALMACEN SET ",
        "CLIENTE_ =:CLIENTE_ , ALMACEN_ =:ALMACEN_ , ",
        "VENDEDOR_ =:VENDEDOR_ , NOMVENDEDOR =:NOMVENDEDOR , ",
        "FECHA =:FECHA , NUMLINEAS =:NUMLINEAS , NOMCLI =:NOMCLI ,",
        "PORDTO =:PORDTO ,\tIMPORTEDTO =:IMPORTEDTO ,",
        "PORRECFINANCIERO=:PORRECFINANCIERO, IMPORTERECFINANCIERO=:IMPORTERECFINANCIERO, ",
        "BASE1 =:BASE1 , BASE2 =:BASE2 , BASE3 =:BASE3 ,",
        "BASEEXENTA =:BASEEXENTA , IVA1 =:IVA1 , IVA2 =:IVA2 ,",
        "IVA3 =:IVA3 , RECARGO1 =:RECARGO1 , RECARGO2 =:RECARGO2 , ",
        "RECARGO3 =:RECARGO3 , TOTALBASE =:TOTALBASE , ",
        "TOTALIVA =:TOTALIVA , TOTALRECARGO =:TOTALRECARGO , ",
        "TOTAL =:TOTAL , STOCK =:STOCK , REFERENCIA =:REFERENCIA , ",
        "NUMBULTOS =:NUMBULTOS , FINALIZADO=:FINALIZADO, ",
        "SUBTOTAL =:SUBTOTAL, PORTES =:PORTES, CODIVAPORTES =:CODIVAPORTES, CAJA_=:CAJA_, COBRADO=:COBRADO, "
        "IVAPORTES=:IVAPORTES, RECPORTES=:RECPORTES, FORMAPAGO_=:FORMAPAGO_,",
        "ENVIO_Direccion=:Direccion,ENVIO_Poblacion=:Poblacion,ENVIO_Provincia=:Provincia,ENVIO_CPostal=:CPostal,"
        "ENVIO_Pais=:Pais,ENVIO_Telefono1=:Telefono1,ENVIO_Telefono2=:Telefono2,ENVIO_Fax=:Fax,ENVIO_Email=:Email,"
        "ENVIO_Obra=:Obra, FORMAENVIO_=:FormaEnvio_",
        ",REPARTIDOR=:REPARTIDOR,NOMREPARTIDOR=:NOMREPARTIDOR, TRANSPORTISTA=:TRANSPORTISTA,CONDUCTOR=:CONDUCTOR,"
        "MATRICULA=:MATRICULA",
        ", OBSERVACIONES=:OBSERVACIONES, NOMCOMERCIALCLI=:NOMCOMERCIALCLI, NIFCLI = :NIFCLI, DIRECCIONCLI = "
        ":DIRECCIONCLI, POBLACIONCLI = :POBLACIONCLI, PROVINCIACLI = :PROVINCIACLI, CPOSTALCLI = :CPOSTALCLI, "
        "EMAIL_CLI=:EMAIL_CLI, ",
        "PORRETENCION=:PORRETENCION, IMPRETENCION=:IMPRETENCION, TOTALTASAS=:TOTALTASAS",
        ", ANTICIPO=:ANTICIPO, CCARTANTICIPO=:CCARTANTICIPO, ANTICIPOTOTAL=:ANTICIPOTOTAL ",
        ", SUBCUENTA=:SUBCUENTA, TOTALIVA_TASAS=:TOTALIVA_TASAS, TOTALRECARGO_TASAS=:TOTALRECARGO_TASAS ",
        ", SA_FIRMA=:SA_FIRMA, SA_FECHAFIRMA=:SA_FECHAFIRMA ",
        ", NUMEROCONT_=:NUMEROCONT_, AUTORIZADO_=:AUTORIZADO_, ID_TERMINAL=:ID_TERMINAL, "
        "ENVIADO_EMAIL=:ENVIADO_EMAIL, TIPOVENTA_=:TIPOVENTA_, DESCTIPOVENTA=:DESCTIPOVENTA",
        ", TFIDE_NUMERO_=:TFIDE_NUMERO_, TFIDE_MOV_PUNTOS=:TFIDE_MOV_PUNTOS, SINCRONIZADO=:SINCRONIZADO",
        "WHERE NUMEROSALIDA_ =:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_"};
    // This row count is the method's result; the writes to advances, lines and invoice that follow
    // do not add to it.
    const int filas = stockdocs::EscribirCabecera(*this, s, sql, cabecera, "SA_FIRMA", "SA_FECHAFIRMA");

    // What invoices and other documents did with the note's advances
    // since (their use, later movements, applications) stays.
    if (Tipo == 10) stockdocs::ActualizarAnticipos(s, *this);
    // Types 8, 9 and 10 are the quote, the customer order and the delivery note; this step leaves
    // the lines of another type alone.
    if (Tipo == 8 || Tipo == 9 || Tipo == 10) EliminarLineasBorradas(s);

    if (Facturado) {
        const SqlParams factura = {{"SERIEFAC_", SERIEFAC_}, {"NUMEROFAC_", NUMEROFAC_}};
        // The column argument serves both as the alias in the SELECT and as the field read back,
        // so the two cannot drift apart. Closing the query lets the next call load new SQL into
        // it.
        auto contar = [&](const char *columna, const std::string &condicion) {
            framework::SetSql(q,
                              {std::string("SELECT COUNT(*) AS ") + columna, "FROM SALIDAALMACEN S",
                               std::string("WHERE S.SERIEFAC_=:SERIEFAC_ AND S.NUMEROFAC_=:NUMEROFAC_") + condicion},
                              factura);
            q.open();
            const int n = q.field(columna).asInteger();
            q.close();
            return n;
        };
        // The counts must follow the header write, so that the COBRADO just saved is included.
        // With three documents on the invoice and two paid, 2 differs from 3 and the invoice gets
        // 'N'; once the third is saved as paid, 3 equals 3 and it gets 'S'.
        const int cobrados = contar("NUMALB_COBRADOS", " AND " + SqlMarcaSi("S.COBRADO"));
        const int todos = contar("NUMALBS_FACTURA", "");
        framework::SetSql(s,
                          {cobrados == todos ? "UPDATE FACTURA SET COBRADO='S' WHERE FACTURA_=:NUMEROFAC_ AND "
                                               "SERIE_=:SERIEFAC_;"
                                             : "UPDATE FACTURA SET COBRADO='N' WHERE FACTURA_=:NUMEROFAC_ AND "
                                               "SERIE_=:SERIEFAC_;"},
                          factura);
        s.execute();
        s.close();
    }
    return filas;
}

// Nothing is touched when the document carries a points movement; otherwise
// the references, intrastat rows and lines, the advances and every reference
// to them, the repair orders reopened, the header.
int TAlbaranVenta::Eliminar(db::Statement &s) {
    // Tested on the value held in memory, before EliminarEntero starts. The exception goes to the
    // caller; no box is shown here.
    if (PuntosFidelizacion != 0)
        throw std::runtime_error("No se pueden eliminar documentos con movimiento de puntos de fidelización");
    const int filas = stockdocs::EliminarEntero(s, *this, [&] {
        // The header goes last, so an exception in an earlier step means its DELETE is not
        // reached.
        EliminarReferencias(s);
        EliminarAnticipos(s);  // with the references in both directions
        // Repair orders point at the document by type, series and number. Matching no order is
        // normal and changes nothing.
        framework::SetSql(s,
                          {"UPDATE ORDEN_REPARACION SET FINALIZADA='N', FACTURADA='N' WHERE TIPO_ALB_ = :TIPO_ALB_ AND "
                           "SERIE_ALB_ = :SERIE_ALB_ AND NUMERO_ALB_ = :NUMERO_ALB_ "},
                          {{"TIPO_ALB_", Tipo}, {"SERIE_ALB_", Serie->SERIE_}, {"NUMERO_ALB_", Numero}});
        s.execute();
        s.close();
        // The number of header rows deleted is what the function hands back to EliminarEntero, not
        // the rows removed by the earlier steps.
        return framework::Ejecutar(s,
                                   {"DELETE FROM SALIDAALMACEN WHERE TIPO_ = :TIPO_ AND SERIE_ = :SERIE_ AND "
                                    "NUMEROSALIDA_ = :NUMEROSALIDA_"},
                                   {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMEROSALIDA_", Numero}});
    });
    // Reached once EliminarEntero has returned; an exception from it leaves both flags as they
    // were.
    Nuevo = false;
    Modificado = false;
    return filas;
}
