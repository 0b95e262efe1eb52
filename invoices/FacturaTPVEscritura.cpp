// Saving a point-of-sale invoice: its FACTURA row, its lines, its payments in
// FACTURA_FP and its receivable with the customer's balance, the delete with
// its guard, the single-column rewrites and the totals computed before a
// save. Everything runs in the caller's transaction. A save or delete is all
// or nothing (framework::GuardarEntero): a refusal undoes every row it wrote
// and reaches the caller naming the invoice in Spanish.
#include "invoices/FacturaTPV.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "tickets/LineaVenta.h"
#include "tickets/VentaTPV.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <string>
#include <vector>

namespace {

// The payment calls take the whole pair, while the receivable calls take only its column name.
// Rows of both kinds are therefore found by the same FACTURA_ value, and a change here moves them
// all together.
const TablasVenta kTablas{"FACTURA_FP", "FACTURA_"};

// The column list and the VALUES list must keep the same order, so a column added to one goes into
// the other at the same place. The e-invoice columns (EFACTURADO, EFAC_ENVIADA and the hub's
// three) are not named, so a new row takes the table's defaults for them until its first update.
const std::vector<std::string> kInsert = {
    "INSERT INTO FACTURA (FACTURA_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, SERIE_, FECHA_APERTURA, CLIENTE_, "
    "LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHACIERRE, NUMLINEAS, NOMCLI, APELLIDOSCLI, NIF, PORDTO, "
    "IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, "
    "OTRASFP, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, "
    "CAMBIO, VALIDADO, TIPO_FACTURA, BONIFICACION, APAGAR, SINCRONIZADO, OBSERVACIONES, NUMCOMANDA, REFERENCIA, "
    "ID_TERMINAL, ID_TERMINAL_COBRO, HORAIMPCUENTA, ID, TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, TPVPC_CECABANK, "
    "TPVPC_REDSYS, TICKETBAI_ID,ENVIADO_EMAIL,REPARTIDOR_,NOMREPARTIDOR) ",
    "VALUES (:FACTURA_, :CAJA_, :TURNO, :VENDEDOR_, :NOMVENDEDOR, :ALMACEN_, :SERIE_, :FECHA_APERTURA, :CLIENTE_, "
    ":LOCALIZADOR, :TIPOLOCALIZADOR, :NCOMENSALES, :FECHACIERRE, :NUMLINEAS, :NOMCLI, :APELLIDOSCLI, :NIF, :PORDTO, "
    ":IMPORTEDTO, :PORCOMI_VENDEDOR, :BASE, :CUANTIAIVA, :CUANTIARECARGO, :IMPORTETOTAL, :CONTADO, :CUENTA, "
    ":TARJETA, :VALE, :OTRASFP, :BASE1, :BASE2, :BASE3, :BASEEXENTA, :IMPORTEIVA1, :IMPORTEIVA2, :IMPORTEIVA3, "
    ":RECARGO1, :RECARGO2, :RECARGO3, :CAMBIO, :VALIDADO, :TIPO_FACTURA, :BONIFICACION, :APAGAR, :SINCRONIZADO, "
    ":OBSERVACIONES, :NUMCOMANDA, :REFERENCIA, :ID_TERMINAL, :ID_TERMINAL_COBRO, :HORAIMPCUENTA, :ID, "
    ":TFIDE_NUMERO_, :TFIDE_MOV_PUNTOS, :TPVPC_CECABANK, :TPVPC_REDSYS, :TICKETBAI_ID,:ENVIADO_EMAIL,:REPARTIDOR_,"
    ":NOMREPARTIDOR)"};

// The pieces need white space put between them when they are joined: nothing separates
// ERROR_ENVIO_FACE from WHERE in the text itself. FACTURA_ and SERIE_ appear only in the WHERE, so
// a save cannot renumber an invoice, whereas CAJA_ is an ordinary column and may change.
const std::vector<std::string> kUpdate = {
    "UPDATE FACTURA SET CAJA_=:CAJA_, TURNO = :TURNO, VENDEDOR_ = :VENDEDOR_, NOMVENDEDOR = :NOMVENDEDOR, ALMACEN_ = "
    ":ALMACEN_, FECHA_APERTURA = :FECHA_APERTURA, CLIENTE_ = :CLIENTE_, ",
    "LOCALIZADOR = :LOCALIZADOR, TIPOLOCALIZADOR = :TIPOLOCALIZADOR, NCOMENSALES = :NCOMENSALES, FECHACIERRE = "
    ":FECHACIERRE, NUMLINEAS = :NUMLINEAS, NOMCLI = :NOMCLI, ",
    "APELLIDOSCLI = :APELLIDOSCLI, NIF = :NIF, PORDTO = :PORDTO, IMPORTEDTO = :IMPORTEDTO, PORCOMI_VENDEDOR = "
    ":PORCOMI_VENDEDOR,BASE = :BASE, CUANTIAIVA = :CUANTIAIVA, ",
    "CUANTIARECARGO = :CUANTIARECARGO, IMPORTETOTAL = :IMPORTETOTAL, CONTADO = :CONTADO, CUENTA = :CUENTA, TARJETA = "
    ":TARJETA, VALE = :VALE, OTRASFP=:OTRASFP, BASE1 = :BASE1, BASE2 = :BASE2, BASE3 = :BASE3, ",
    "BASEEXENTA = :BASEEXENTA, IMPORTEIVA1 = :IMPORTEIVA1, IMPORTEIVA2 = :IMPORTEIVA2, IMPORTEIVA3 = :IMPORTEIVA3, "
    "RECARGO1 = :RECARGO1, RECARGO2 = :RECARGO2, RECARGO3 = :RECARGO3, ",
    "CAMBIO = :CAMBIO, VALIDADO = :VALIDADO, TIPO_FACTURA=:TIPO_FACTURA, BONIFICACION=:BONIFICACION, "
    "APAGAR=:APAGAR, SINCRONIZADO=:SINCRONIZADO, OBSERVACIONES=:OBSERVACIONES, ",
    "NUMCOMANDA=:NUMCOMANDA, REFERENCIA=:REFERENCIA, TFIDE_NUMERO_=:TFIDE_NUMERO_, "
    "TFIDE_MOV_PUNTOS=:TFIDE_MOV_PUNTOS, TPVPC_CECABANK=:TPVPC_CECABANK, TPVPC_REDSYS=:TPVPC_REDSYS, "
    "ENVIADO_EMAIL=:ENVIADO_EMAIL, REPARTIDOR_=:REPARTIDOR_, NOMREPARTIDOR=:NOMREPARTIDOR,",
    "EFACTURADO=:EFACTURADO, EFAC_ENVIADA=:EFAC_ENVIADA,NUM_REG_FACE=:NUM_REG_FACE, "
    "FECHA_RECEP_FACE=:FECHA_RECEP_FACE, ERROR_ENVIO_FACE=:ERROR_ENVIO_FACE",
    "WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"};

}  // namespace

using framework::SN;

// The register is the one the shift has now, which need not be the one in the stored row.
// Turno.Caja must be set.
SqlParams TFacturaTPV::ClaveCaja() const {
    SqlParams p = Clave();
    p.emplace_back("CAJA_", Turno.Caja->CAJA_);
    return p;
}

// ---- The FACTURA row ----------------------------------------------------------------

SqlParams TFacturaTPV::Columnas() const {
    // One list serves both kInsert and kUpdate, so it holds values that one or the other does not
    // name; it has to be run with EjecutarPresentes. Both Turno.Caja and Repartidor are
    // dereferenced here and must exist.
    SqlParams p = ColumnasCabeceraVenta(*this, Turno.Caja->CAJA_);
    const SqlParams tarjeta = ColumnasTarjetaYRepartidor(*this, *Repartidor);
    p.insert(p.end(), tarjeta.begin(), tarjeta.end());
    // The surnames depend on whose they were. An invoice read for customer 7 and still his writes
    // back the text it was read with, even if his record has changed since. Given to customer 9,
    // or never read, it takes APELLIDO1, a space and APELLIDO2 from the customer in memory.
    // OTRASFP is 0 when there is no payment set.
    const SqlParams propias = {{"FACTURA_", Numero},
                               {"SERIE_", GetSerie()},
                               {"APELLIDOSCLI", ApellidosLeidos && ClienteLeido == Cliente.CLIENTE_
                                                    ? *ApellidosLeidos
                                                    : Cliente.APELLIDO1 + " " + Cliente.APELLIDO2},
                               {"NIF", Cliente.NIF},
                               {"OTRASFP", ImportesFP ? ImportesFP->Total : 0.0},
                               {"CAMBIO", CAMBIO},
                               {"VALIDADO", SN(GetValidado())},
                               {"TIPO_FACTURA", 1},
                               {"BONIFICACION", BONIFICACION},
                               {"APAGAR", APAGAR},
                               {"SINCRONIZADO", SN(GetSincronizado())},
                               {"OBSERVACIONES", OBSERVACIONES},
                               {"NUMCOMANDA", NumComanda},
                               {"REFERENCIA", Referencia},
                               {"ID_TERMINAL", framework::TextoONulo(IdTerminal)},
                               {"ID_TERMINAL_COBRO", framework::TextoONulo(ID_TERMINAL_COBRO)},
                               {"HORAIMPCUENTA", framework::HoraONula(HoraImpCuenta)},
                               {"ID", framework::TextoONulo(Id)},
                               {"TPVPC_CECABANK", TpvpcCecabank},
                               {"TPVPC_REDSYS", TpvpcRedsys},
                               {"TICKETBAI_ID", TICKETBAI_ID},
                               {"ENVIADO_EMAIL", SN(GetEnviadoEmail())},
                               {"EFACTURADO", SN(GetEFacturado())},
                               {"EFAC_ENVIADA", SN(GetEFacturaEnviada())},
                               // The hub's texts: NULL while empty.
                               {"NUM_REG_FACE", framework::TextoONulo(NumRegFace)},
                               {"FECHA_RECEP_FACE", framework::HoraONula(FechaRecepFace)},
                               {"ERROR_ENVIO_FACE", framework::TextoONulo(ErrorEnvioFace)}};
    p.insert(p.end(), propias.begin(), propias.end());
    return p;
}

int TFacturaTPV::GuardarEntera(db::Statement &s, const std::function<int()> &escribir,
                                framework::Escritura escritura) {
    // The memory is recorded before anything is written, because the write itself may replace
    // Vencimiento or change the customer's balance. Recorded later, a refusal would put back
    // values already altered.
    framework::TRecuerdo memoria;
    RecordarVenta(*this, memoria, Vencimiento);
    return framework::EscribirEntero(s, NombreDocumento(), escritura, memoria, escribir);
}

int TFacturaTPV::Insertar(db::Statement &s) {
    // A refusal leaves through this call, so GuardadoVenta, which marks the invoice as saved, is
    // reached only once every row has been written.
    const int n = GuardarEntera(s, [&] { return EscribirNueva(s); });
    GuardadoVenta(*this);
    return n;
}

// Stores the receivable already held and does not make one from CUENTA. For an amount left on
// account, CrearVencimiento has to run before the insert. Only the count of the FACTURA insert is
// returned, not those of the lines or payments.
int TFacturaTPV::EscribirNueva(db::Statement &s) {
    const int n = framework::EjecutarPresentes(s, kInsert, Columnas());
    InsertarLineas(s);
    InsertarVencimiento(s);
    InsertarImportesFP(s);
    return n;
}

int TFacturaTPV::Actualizar(db::Statement &s) {
    return GuardarEntera(s, [&] { return EscribirGuardada(s); });
}

// Lines and payments are deleted and written again, while the receivable is adjusted in place
// because it may carry collections that a delete would lose.
int TFacturaTPV::EscribirGuardada(db::Statement &s) {
    SqlParams columnas = Columnas();
    // The row read is rewritten: what the invoice leaves as read stays as
    // the row held it.
    FilaCabecera.Devolver(columnas);
    const int n = framework::EjecutarPresentes(s, kUpdate, columnas);
    // No row: the invoice is not stored (or another terminal deleted it).
    // Lines, payments or a receivable written now would belong to no
    // invoice, and the customer would owe its amount on account.
    if (n == 0) return 0;
    // Each delete comes before its insert because rows are numbered by position from 0. An invoice
    // stored with three lines and saved with two would otherwise meet its own rows 0 and 1 again
    // and keep the old row 2.
    EliminarLineas(s);
    InsertarLineas(s);
    EliminarImportesFP(s);
    InsertarImportesFP(s);
    GuardarVencimientoVenta(
        s, *this, kTablas.columna, Vencimiento,
        [this, &s] {
            // CrearVencimiento ignores this query; it is built only to satisfy the signature. The
            // lambda puts a receivable for the whole of CUENTA into Vencimiento, the same pointer
            // handed to the call around it.
            db::Query q(s.transaction());
            CrearVencimiento(q, CUENTA);
        },
        true);
    // The receivables kept follow the invoice to the register its row now names.
    SqlParams caja = ClaveCaja();
    // IS DISTINCT FROM also matches a receivable whose CAJA_ is NULL, which a plain <> would pass
    // over, and leaves alone the rows that already name this register.
    framework::Ejecutar(s,
                        {"UPDATE VENCIMIENTOTPV SET CAJA_ = :CAJA_ WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_ AND "
                         "CAJA_ IS DISTINCT FROM :CAJA_"},
                        caja);
    return n;
}

int TFacturaTPV::Eliminar(db::Statement &s) {
    bool cobrado = false;
    {
        // The query has a block of its own, so it is closed and destroyed before the message is
        // shown or any delete runs in the same transaction.
        db::Query q(s.transaction());
        // A receivable with movement 1 alone gives a MAX of 1 and does not block; with movements 1
        // and 2 it gives 2 and does. With no movements MAX is NULL, the comparison is not true,
        // and only REMESADO decides. One blocking receivable is enough to refuse the whole delete.
        framework::SetSql(q,
                          {"SELECT VT.VENCIMIENTO_", "FROM VENCIMIENTOTPV VT",
                           "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VT.VENCIMIENTO_",
                           "WHERE (VT.SERIE_=:SERIE_ AND VT.FACTURA_=:FACTURA_) AND ",
                           "(((SELECT MAX(MC.NUMERO) FROM MOVIMIENTOCARTERA MC WHERE "
                           "MC.VENCIMIENTO_=VT.VENCIMIENTO_)>1) OR " + SqlMarcaSi("V.REMESADO") + ")"},
                          Clave());
        q.open();
        cobrado = !q.isEmpty();
        q.close();
    }
    if (cobrado) {
        // Series 3, number 25 is shown as 0003/0000025.
        ShowCustomMessage(
            Format("No se puede eliminar la factura %0.4d/%0.7d ya que tiene vencimientos cobrados y/o remesados",
                   GetSerie(), Numero),
            "Eliminar factura", mb::Ok | mb::IconWarning, 0, true, false);
        // Deleting an invoice that has no row also gives 0, so the result alone does not tell a
        // refusal from a missing invoice.
        return 0;
    }
    // Every row goes or none: a refusal leaves the invoice whole, and names it.
    return GuardarEntera(s, [&] {
        // The FACTURA delete has to stay last in this block, since its count is what the caller
        // receives.
        EliminarLineas(s);
        EliminarVencimientos(s);
        // The payments go with the invoice: its number is free again, and the
        // next invoice given it stores payments of its own under the same key.
        EliminarImportesFP(s);
        // By the invoice's key, as its lines and receivables: the register it
        // was stored under is no part of it.
        return framework::Ejecutar(s, {"DELETE FROM FACTURA WHERE factura_ = :FACTURA_ AND serie_ = :SERIE_"}, Clave());
    }, framework::Escritura::Eliminar);
}

// ---- Lines and payments ---------------------------------------------------------------

int TFacturaTPV::EliminarLineas(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM LINEAFACTURA WHERE factura_ = :FACTURA_ AND serie_ = :SERIE_"}, Clave());
}

int TFacturaTPV::InsertarLineas(db::Statement &s) { return InsertarLineasVenta(s, *this, "LINEAFACTURA"); }

// This call and the next two share kTablas, so the payments deleted and read are the ones the
// insert stored.
int TFacturaTPV::EliminarImportesFP(db::Statement &s) { return EliminarPagosVenta(s, *this, kTablas); }

int TFacturaTPV::InsertarImportesFP(db::Statement &s) { return InsertarPagosVenta(s, *this, kTablas); }

int TFacturaTPV::ConsultarImportesFP(db::Query &q) { return ConsultarPagosVenta(q, *this, kTablas); }

// ---- Receivable -------------------------------------------------------------------------

int TFacturaTPV::ConsultarVencimiento(db::Query &q) {
    // The count comes back through this argument, apart from the receivable itself, so the caller
    // gets the number of rows and not just whether one was loaded.
    int n = 0;
    if (auto leido = LeerVencimientoVenta(q, *this, kTablas.columna, n)) {
        // The receivable keeps its own copy of the invoice.
        leido->SetFactura(this);
        // A new object is filled instead of the one held, so nothing of an earlier receivable
        // survives. The one just read lasts only until the end of this block.
        Vencimiento = std::make_unique<TVencimientoTPV>();
        Vencimiento->Assign(*leido);
    }
    return n;
}

void TFacturaTPV::CrearVencimiento(db::Query &, double importe) {
    // The assignment destroys the receivable held before, so a pointer taken from Vencimiento
    // earlier is no longer valid after this call.
    Vencimiento = NuevoVencimientoVenta(*this, importe, "Vto. Fac TPV: ");
    Vencimiento->SetFactura(this);
}

int TFacturaTPV::InsertarVencimiento(db::Statement &s) {
    // Only a plain pointer is lent: the invoice keeps ownership, and the pointer is null when
    // nothing was left on account.
    return InsertarVencimientoVenta(s, *this, Vencimiento.get(), true);
}

void TFacturaTPV::EliminarVencimientos(db::Statement &s) {
    // By the invoice's key alone: the register it was stored under may have
    // changed since, and a receivable left under the old one would still be owed.
    EliminarVencimientosVenta(s, *this, kTablas.columna);
}

// ---- Single columns ---------------------------------------------------------------------

int TFacturaTPV::ActualizarColumnas(db::Statement &s, const std::string &sql, bool porCaja,
                                    const SqlParams &valores) {
    // porCaja must agree with the SQL text: true exactly when the statement names :CAJA_. With it,
    // an invoice stored under register 1 whose shift now has register 2 matches no row; without
    // it, number and series still find the row.
    SqlParams p = porCaja ? ClaveCaja() : Clave();
    p.insert(p.end(), valores.begin(), valores.end());
    return framework::EjecutarEntero(s, NombreDocumento(), {sql}, p);
}

// Writes the flag as the invoice holds it, so it must be set before the call.
int TFacturaTPV::ActualizarValidado(db::Statement &s) {
    return ActualizarColumnas(s,
                             "UPDATE FACTURA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND CAJA_ = :CAJA_ "
                             "AND SERIE_ = :SERIE_",
                             true, {{"VALIDADO", SN(GetValidado())}});
}

int TFacturaTPV::ActualizarTicketBAI(db::Statement &s) {
    // The identifier goes as its decimal text.
    return ActualizarColumnas(s,
                             "UPDATE FACTURA SET TICKETBAI_ID = :TICKETBAI_ID WHERE FACTURA_ = :FACTURA_ AND CAJA_ = "
                             ":CAJA_ AND SERIE_ = :SERIE_",
                             true, {{"TICKETBAI_ID", std::to_string(TICKETBAI_ID)}});
}

// Only this column is rewritten. The payments, CUENTA and the receivable stay as the last save
// left them.
int TFacturaTPV::ActualizarContado(db::Statement &s) {
    return ActualizarColumnas(s, "UPDATE FACTURA SET CONTADO = :CONTADO WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_",
                             false, {{"CONTADO", CONTADO}});
}

int TFacturaTPV::ActualizarCambio(db::Statement &s) {
    // Both columns go in one statement, so the change and its remarks cannot be stored one without
    // the other.
    return ActualizarColumnas(s,
                             "UPDATE FACTURA SET CAMBIO = :CAMBIO, OBSERVACIONES = :OBSERVACIONES WHERE FACTURA_ = "
                             ":FACTURA_ AND SERIE_ = :SERIE_",
                             false, {{"CAMBIO", CAMBIO}, {"OBSERVACIONES", OBSERVACIONES}});
}

int TFacturaTPV::ActualizarEnviadoEmail(db::Statement &s) {
    return ActualizarColumnas(
        s, "UPDATE FACTURA SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE FACTURA_=:FACTURA_ AND SERIE_=:SERIE_", false,
        {{"ENVIADO_EMAIL", SN(GetEnviadoEmail())}});
}

// ---- Totals -------------------------------------------------------------------------------

void TFacturaTPV::CalcularTotales(db::Query &) {
    BASE = CUANTIAIVA = CUANTIARECARGO = Total = 0;
    // Kept apart from the header sums because it is still needed as the divisor below after source
    // documents have replaced those sums.
    double importeLineas = 0;  // the lines' IMPORTETOTAL
    for (const auto &l : *Lineas) {
        if (!l) continue;
        BASE += l->BASE;
        CUANTIAIVA += l->CUANTIAIVA;
        CUANTIARECARGO += l->RECARGO;
        importeLineas += l->IMPORTETOTAL;
    }
    // The list must exist, though it may be empty. With documents in it the customer's discount is
    // not applied, since the amounts taken from them stand as they are.
    if (DocumentosOrigen->empty()) {
        DescuentoClienteVenta(*this);
    } else {
        // The documents' own totals stand for the lines'.
        PORDTO = 0;
        IMPORTEDTO = BASE = CUANTIAIVA = CUANTIARECARGO = 0;
        for (const TDocumentoVenta *d : *DocumentosOrigen) {
            IMPORTEDTO += d->IMPORTEDTO;
            BASE += d->BASE;
            CUANTIAIVA += d->CUANTIAIVA;
            CUANTIARECARGO += d->CUANTIARECARGO;
        }
    }
    // A discount known only as an amount gets its percentage worked back.
    const double total = BASE + CUANTIAIVA + CUANTIARECARGO;
    // With lines adding up to 200 and documents giving BASE 150 and tax 30, the total is 180 and
    // PORDTO becomes (1 - 180 / 200) * 100 = 10. The checks avoid dividing by zero, keep a
    // percentage already known and skip a zero total, which would read as a 100 % discount.
    if (total != 0 && IMPORTEDTO != 0 && PORDTO == 0 && importeLineas != 0)
        PORDTO = RoundDecimals((1 - total / importeLineas) * 100, 2);
    // This must follow the percentage, which is worked out from unrounded sums, and come before
    // APAGAR, which needs the final Total: a Total of 180 with a BONIFICACION of 5 leaves 175.
    RedondearTotalesVenta(*this);
    APAGAR = Total - BONIFICACION;
}
