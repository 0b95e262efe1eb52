/*
 * Holds the saving, reading and arithmetic that sale documents have in common. The functions take
 * the document plus the table or number column to use, so one body serves documents kept in
 * different tables, with the series taken from the register of the document's shift. RecordarVenta
 * captures the memory state before a save and GuardadoVenta closes it. The receivable is weighed
 * against CUENTA and left, adjusted or replaced, and customer balances move by amounts rather than
 * being overwritten. Header totals need the customer's discount first and the rounding second.
 * Stock movements and rebates run together inside one callback.
 */
#include "tickets/VentaTPV.h"

#include "catalogue/Almacen.h"
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "parties/Rapel.h"
#include "tickets/LineaVenta.h"
#include "tickets/StockEntero.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <cmath>
#include <map>
#include <vector>

namespace {

// The document must have a shift with a register by now: neither is tested here, and the keys of
// payments and receivables are built from this.
int SerieDe(const TDocumentoVenta &doc) { return doc.Turno.Caja->Serie.SERIE_; }

// Number and series under the document's own column name.
SqlParams Clave(const TDocumentoVenta &doc, const std::string &columna) {
    return {{"SERIE_", SerieDe(doc)}, {columna, doc.GetNumero()}};
}

}  // namespace

// ---- The header row -------------------------------------------------------------------

SqlParams ColumnasCabeceraVenta(const TDocumentoVenta &doc, int caja) {
    // A locator made only of blanks counts as none. LOCALIZADOR, TIPOLOCALIZADOR and NCOMENSALES
    // then go out as NULL together, whatever type or number of diners the document still holds.
    const bool conSitio = !Trim(doc.Localizador.LOCALIZADOR_).empty();
    const auto siSitio = [conSitio](db::Value v) { return conSitio ? v : db::Value(); };
    return {{"TURNO", doc.Turno.TURNO},
            {"VENDEDOR_", doc.Vendedor.VENDEDOR_},
            {"NOMVENDEDOR", doc.Vendedor.NOMBRE},
            {"ALMACEN_", doc.Turno.Caja->Almacen.GetCodigo()},
            {"FECHA_APERTURA", doc.Turno.FECHA_APERTURA},
            {"CLIENTE_", doc.Cliente.CLIENTE_},
            {"LOCALIZADOR", siSitio(doc.Localizador.LOCALIZADOR_)},
            {"CAJA_", caja},
            {"TIPOLOCALIZADOR", siSitio(doc.Localizador.TIPO)},
            {"NCOMENSALES", siSitio(doc.Localizador.NCOMENSALES)},
            {"FECHACIERRE", doc.FECHACIERRE},
            {"NUMLINEAS", doc.Lineas ? static_cast<int>(doc.Lineas->size()) : 0},
            {"NOMCLI", doc.Cliente.NOMBRE},
            {"PORDTO", doc.PORDTO},
            {"IMPORTEDTO", doc.IMPORTEDTO},
            {"PORCOMI_VENDEDOR", doc.PORCOMI_VENDEDOR},
            {"BASE", doc.BASE},
            {"CUANTIAIVA", doc.CUANTIAIVA},
            {"CUANTIARECARGO", doc.CUANTIARECARGO},
            {"IMPORTETOTAL", doc.Total},
            {"CONTADO", doc.CONTADO},
            {"CUENTA", doc.CUENTA},
            {"TARJETA", doc.TARJETA},
            {"VALE", doc.VALE},
            {"BASE1", doc.BASE1},
            {"BASE2", doc.BASE2},
            {"BASE3", doc.BASE3},
            {"BASEEXENTA", doc.BASEEXENTA},
            {"IMPORTEIVA1", doc.IMPORTEIVA1},
            {"IMPORTEIVA2", doc.IMPORTEIVA2},
            {"IMPORTEIVA3", doc.IMPORTEIVA3},
            {"RECARGO1", doc.RECARGO1},
            {"RECARGO2", doc.RECARGO2},
            {"RECARGO3", doc.RECARGO3}};
}

SqlParams ColumnasTarjetaYRepartidor(const TDocumento &doc, const TVendedor &repartidor) {
    const std::string &tarjeta = doc.GetTarjetaFidelizacion();
    // The points depend on the card and the name on the delivery person's code: without a card,
    // points left in PuntosFidelizacion are not stored, and a name without a code is dropped too.
    const bool conTarjeta = !Trim(tarjeta).empty();
    const bool conRepartidor = !Trim(repartidor.VENDEDOR_).empty();
    return {{"TFIDE_NUMERO_", conTarjeta ? db::Value(tarjeta) : db::Value()},
            {"TFIDE_MOV_PUNTOS", conTarjeta ? db::Value(doc.PuntosFidelizacion) : db::Value()},
            {"REPARTIDOR_", conRepartidor ? db::Value(repartidor.VENDEDOR_) : db::Value()},
            {"NOMREPARTIDOR", conRepartidor ? db::Value(repartidor.NOMBRE) : db::Value()}};
}

void GuardadoVenta(TDocumentoVenta &doc) {
    // The flags are cleared before the notification, so a listener that looks at the document
    // finds it already marked as saved.
    doc.SetNuevo(false);
    doc.SetModificado(false);
    if (doc.OnCambio) doc.OnCambio(nullptr);
}

void RecordarVenta(TDocumentoVenta &doc, framework::TRecuerdo &r, std::unique_ptr<TVencimientoTPV> &vencimiento) {
    // What is captured is the state at the time of this call, so it has to run before the save
    // changes anything in the document, its lines or its receivable.
    r.Y([antes = TDocumentoAntesDeGuardar(doc)] { antes.Restaurar(); });
    r.Copia(doc.NumLinea, doc.Cliente.DEBE, doc.Cliente.HABER, doc.Cliente.SALDO);
    // The save may put another object into `vencimiento`, as the `crear` step of
    // GuardarVencimientoVenta can. The action therefore looks at the pointer again and restores
    // only if it still holds the same object; otherwise `v` may be gone. The unique_ptr is
    // captured by reference and must outlive the action.
    if (TVencimientoTPV *v = vencimiento.get())
        r.Y([&vencimiento, v, memoria = v->Memoria()] {
            if (vencimiento.get() == v) memoria.Restaurar();
        });
    if (!doc.Lineas) return;
    for (const auto &l : *doc.Lineas) {
        if (!l) continue;
        r.Copia(l->NUM_LIN, l->NUM_LIN_ART);
        // A breakdown chosen on the terminal is stored with its line, once.
        if (TDesglose *d = l->Articulo.Desgloses ? l->Articulo.Desgloses->GetSeleccionado() : nullptr; d && d->Nuevo)
            d->Recordar(r);
        // A line without a kit, or with a kit of another kind, gives a null pointer here and has
        // no issue to remember.
        if (auto *bono = dynamic_cast<TBono *>(l->Kit.get())) bono->RecordarEmision(r);
        if (l->Menu)
            for (const auto &grupo : l->Menu->Grupos)
                for (const auto &plato : grupo->Articulos)
                    if (plato) r.Copia(plato->NUM_LIN_COMANDA);
    }
}

// ---- Lines ------------------------------------------------------------------------

int InsertarLineasVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &tabla) {
    doc.NumLinea = 0;
    int n = 0;
    for (std::size_t i = 0; i < doc.Lineas->size(); ++i) {
        TLineaVenta *l = (*doc.Lineas)[i].get();
        if (!l) continue;
        // The position in the list is used, not the running count, so empty slots leave gaps. With
        // slots A, empty, B, the lines get 0 and 2 and the function returns 2.
        l->SetNumLinArt(static_cast<int>(i));
        l->Insertar(s, tabla);
        ++n;
    }
    return n;
}

// Gives the number of rows InsertarLineasVenta would insert, as both skip empty slots, but also
// accepts a document without a line list and answers 0.
int ContarLineasVenta(const TDocumentoVenta &doc) {
    int n = 0;
    if (doc.Lineas)
        for (const auto &linea : *doc.Lineas) n += linea ? 1 : 0;
    return n;
}

// ---- Payments ---------------------------------------------------------------------

namespace {

// The row of the document's payment entry `i` as a save writes it.
SqlParams FilaPago(const TDocumentoVenta &doc, const TablasVenta &t, int i) {
    // The entry and its payment method must exist. NUMERO is the entry's index, so the third entry
    // is stored as 2. Reading and inserting both build the row here, which is what makes the
    // values kept in PagosLeidos comparable with those of a later save.
    const TImporteFP &entrada = *doc.ImportesFP->GetItem(i);
    SqlParams p = Clave(doc, t.columna);
    p.insert(p.end(), {{"NUMERO", std::to_string(i)},
                       {"FORMAPAGO_", static_cast<int>(entrada.FormaPago->GetCodigo())},
                       {"DESCFORMAPAGO", entrada.FormaPago->GetDescFormaPago()},
                       {"CTACONTABLEFP", framework::TextoONulo(entrada.CuentaDeFila())},
                       {"IMPORTE", entrada.Importe}});
    return p;
}

}  // namespace

int ConsultarPagosVenta(db::Query &q, TDocumentoVenta &doc, const TablasVenta &t) {
    doc.ImportesFP->ClearImportes();
    doc.InitImportesFP(0.0);
    // The row's own code, description and account come before the method's
    // columns, so the method of each entry carries what was recorded with it;
    // a payment whose method is no longer (or never was) in FORMAPAGO is
    // read all the same, so that a save writes it again.
    framework::SetSql(q,
                      {"SELECT P.FORMAPAGO_,P.DESCFORMAPAGO AS DESCRIPCION, P.IMPORTE, "
                       "COALESCE(P.CTACONTABLEFP, FP.CTACONTABLE) AS CTACONTABLE, P.CTACONTABLEFP AS CUENTAPROPIA, "
                       "FP.*",
                       "FROM " + t.pagos + " P LEFT JOIN FORMAPAGO FP ON P.FORMAPAGO_=FP.FORMAPAGO_",
                       "WHERE P.SERIE_=:SERIE_ AND P." + t.columna + "=:" + t.columna, "ORDER BY P.NUMERO ASC;"},
                      Clave(doc, t.columna));
    q.open();
    // Each row is kept as read, so that a save writes back what the row held
    // where the payment is unchanged (a NULL description stays NULL).
    doc.PagosLeidos.Olvidar();
    for (q.first(); !q.eof(); q.next()) {
        doc.ImportesFP->AddImporteFila(q);
        // Relies on AddImporteFila having put the row's entry last, so that this index belongs to
        // the row the query stands on.
        const int i = doc.ImportesFP->GetCount() - 1;
        // The last argument maps stored columns to the names the SELECT gave them. CTACONTABLEFP
        // is compared with CUENTAPROPIA, the payment's own account, and not with CTACONTABLE,
        // which falls back to the method's account and would hide that the row held NULL.
        doc.PagosLeidos.Leer(q, FilaPago(doc, t, i), {"SERIE_", t.columna, "NUMERO"},
                             {{"DESCFORMAPAGO", "DESCRIPCION"}, {"CTACONTABLEFP", "CUENTAPROPIA"}});
    }
    const int n = q.recordCount();
    q.close();
    return n;
}

// Only inserts. Rows stored earlier under the same series and number stay unless
// EliminarPagosVenta has removed them first.
int InsertarPagosVenta(db::Statement &s, const TDocumentoVenta &doc, const TablasVenta &t) {
    const int n = doc.ImportesFP->GetCount();
    // The rows are all built before the first insert because PagosLeidos works on the whole set,
    // putting back what was read where a payment is unchanged.
    std::vector<SqlParams> filas;
    for (int i = 0; i < n; ++i) filas.push_back(FilaPago(doc, t, i));
    doc.PagosLeidos.Devolver(filas);
    for (const SqlParams &p : filas)
        framework::Ejecutar(s,
                            {"INSERT INTO " + t.pagos + " (SERIE_, " + t.columna +
                             ", NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) VALUES (:SERIE_, :" +
                             t.columna + ", :NUMERO, :FORMAPAGO_, :DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)"},
                            p);
    return n;
}

int EliminarPagosVenta(db::Statement &s, const TDocumentoVenta &doc, const TablasVenta &t) {
    return framework::Ejecutar(
        s, {"DELETE FROM " + t.pagos + " WHERE SERIE_=:SERIE_ AND " + t.columna + "=:" + t.columna},
        Clave(doc, t.columna));
}

// ---- Receivable ---------------------------------------------------------------------

std::unique_ptr<TVencimientoTPV> LeerVencimientoVenta(db::Query &q, const TDocumentoVenta &doc,
                                                      const std::string &columna, int &filas) {
    // Only the first row in this order is loaded, while `filas` tells the caller how many there
    // are. With no rows the result is null and `filas` is 0.
    framework::SetSql(q,
                      {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
                       "WHERE C.SERIE_=:SERIE_ AND C." + columna + "=:" + columna,
                       "ORDER BY NUMERO ASC, V.VENCIMIENTO_ ASC;"},
                      Clave(doc, columna));
    q.open();
    filas = q.recordCount();
    std::unique_ptr<TVencimientoTPV> leido;
    if (filas > 0) {
        q.first();
        leido = std::make_unique<TVencimientoTPV>();
        leido->SetDatos(q);
        leido->Cliente->SetCodigo(q.field("CLIENTE_").asInteger());
    }
    q.close();
    return leido;
}

std::unique_ptr<TVencimientoTPV> NuevoVencimientoVenta(const TDocumentoVenta &doc, double importe,
                                                       const std::string &prefijo) {
    // Exists in memory only until InsertarVencimientoVenta stores it. The customer, closing date,
    // series and number are taken as they stand now, so the document must already have its final
    // number, which ends up in the concept.
    auto v = std::make_unique<TVencimientoTPV>();
    v->Cliente->Assign(doc.Cliente);
    v->SetImporte(importe);
    v->SetFecha(doc.FECHACIERRE);
    v->SetNumero(1);
    v->SetConcepto(prefijo + NormaliseCode(std::to_string(doc.Turno.Caja->CAJA_), 3) + "/" +
                   NormaliseCode(std::to_string(SerieDe(doc)), 4) + "/" +
                   NormaliseCode(std::to_string(doc.GetNumero()), 7));
    return v;
}

int InsertarVencimientoVenta(db::Statement &s, TDocumentoVenta &doc, TVencimientoTPV *vencimiento,
                             bool siempreCliente) {
    int n = 0;
    double importe = 0;
    if (vencimiento) {
        n = vencimiento->Insertar(s);
        importe = vencimiento->IMPORTE;
    }
    // A null receivable counts as amount 0 and normally leaves the customer alone;
    // `siempreCliente` makes the balance update run even then. The stored balance and the one in
    // memory get the same increment: with DEBE 100, HABER 40 and an amount of 25, DEBE becomes 125
    // and the balance 85.
    if (importe != 0 || siempreCliente) {
        doc.Cliente.SumarDebeHaber(s, importe, 0);
        doc.Cliente.SetDebe(doc.Cliente.DEBE + importe);
        doc.Cliente.SetSaldo(doc.Cliente.DEBE - doc.Cliente.HABER);
    }
    return n;
}

namespace {

// Moves `debe` and `haber` onto the stored balance of customer `codigo`, by
// the amounts alone, and onto the document's customer in memory when it is
// that one.
void SumarACliente(db::Statement &s, TDocumentoVenta &doc, int codigo, double debe, double haber) {
    if (debe == 0 && haber == 0) return;
    // A separate customer object carries just the code, because the receivable may belong to
    // someone other than the document's present customer, whose figures in memory must then stay
    // untouched.
    TCliente cliente;
    cliente.SetCodigo(codigo);
    cliente.SumarDebeHaber(s, debe, haber);
    if (codigo == doc.Cliente.CLIENTE_) {
        doc.Cliente.SetDebe(doc.Cliente.DEBE + debe);
        doc.Cliente.HABER += haber;
        doc.Cliente.SetSaldo(doc.Cliente.DEBE - doc.Cliente.HABER);
    }
}

// Deletes the document's receivables that `condicion` (over VT, the
// VENCIMIENTOTPV row) picks among those of its key, and takes their
// movements off their customers' balances.
void EliminarVencimientosDonde(db::Statement &s, TDocumentoVenta &doc, const std::string &columna,
                               const std::string &condicion, const SqlParams &extra) {
    SqlParams clave = Clave(doc, columna);
    clave.insert(clave.end(), extra.begin(), extra.end());
    // `condicion` is appended as it stands, so it is either empty or starts with " AND", and any
    // parameter it names must come in `extra`. The same text and parameters serve the reading and
    // the delete, so both pick the same receivables.
    const std::string donde = "VT." + columna + "=:" + columna + " AND VT.SERIE_=:SERIE_" + condicion;
    // The movements, summed per customer of the receivable (normally one:
    // the document's when it was stored).
    std::map<int, std::pair<double, double>> sumas;
    {
        // The movements have to be read before the delete, while they and their receivables are
        // still there to be joined. The inner block ends the query before the writing starts.
        db::Query q(s.transaction());
        framework::SetSql(q,
                          {"SELECT M.DEBE, M.HABER, VT.CLIENTE_ ",
                           "FROM MOVIMIENTOCARTERA M JOIN VENCIMIENTOTPV VT ON VT.VENCIMIENTO_=M.VENCIMIENTO_ AND " +
                               donde},
                          clave);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // A receivable without a customer is still deleted below, but there is no balance to
            // correct for it.
            if (q.field("CLIENTE_").isNull()) continue;
            auto &suma = sumas[q.field("CLIENTE_").asInteger()];
            suma.first += q.field("DEBE").asFloat();
            suma.second += q.field("HABER").asFloat();
        }
        q.close();
    }
    framework::Ejecutar(s,
                        {"delete from VENCIMIENTO where VENCIMIENTO_ IN (select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN "
                         "VENCIMIENTOTPV VT ON VT.VENCIMIENTO_=v.VENCIMIENTO_ AND " + donde + ")"},
                        clave);
    // Both sides are taken back. Movements of DEBE 100 and HABER 30 go in as -100 and -30, which
    // lowers the customer's balance by 70.
    for (const auto &[codigo, suma] : sumas) SumarACliente(s, doc, codigo, -suma.first, -suma.second);
}

// A stored receivable of the document as a save weighs it.
struct VencimientoGuardado {
    int id = 0;
    double importe = 0;
    int cliente = 0;
    bool liquidado = false;  // holds collections or was remitted
};

std::vector<VencimientoGuardado> VencimientosGuardados(db::Statement &s, const TDocumentoVenta &doc,
                                                       const std::string &columna) {
    std::vector<VencimientoGuardado> guardados;
    // Movement 1 is the charge itself, the one AjustarVencimiento rewrites, so only higher numbers
    // count as collections. The query runs in the statement's transaction and therefore sees what
    // this save has already written. The order decides which settled receivable
    // GuardarVencimientoVenta keeps.
    db::Query q(s.transaction());
    framework::SetSql(q,
                      {"SELECT V.VENCIMIENTO_, V.IMPORTE, C.CLIENTE_, V.REMESADO, (SELECT COUNT(*) FROM "
                       "MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_ = V.VENCIMIENTO_ AND M.NUMERO > 1) AS COBROS",
                       "FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON C.VENCIMIENTO_ = V.VENCIMIENTO_",
                       "WHERE C.SERIE_ = :SERIE_ AND C." + columna + " = :" + columna,
                       "ORDER BY C.NUMERO, V.VENCIMIENTO_"},
                      Clave(doc, columna));
    q.open();
    for (q.first(); !q.eof(); q.next())
        guardados.push_back({q.field("VENCIMIENTO_").asInteger(), q.field("IMPORTE").asFloat(),
                             q.field("CLIENTE_").asInteger(),
                             q.field("COBROS").asInteger() > 0 || MarcaSi(q.field("REMESADO").asString())});
    q.close();
    return guardados;
}

// The kept receivable `g` now owes `importe`: its amount and first movement,
// its customer's DEBE by the difference, its collected flag from its
// movements, to the cent.
void AjustarVencimiento(db::Statement &s, TDocumentoVenta &doc, const VencimientoGuardado &g, double importe,
                        TVencimientoTPV *enMemoria) {
    const SqlParams valores = {{"VENCIMIENTO_", g.id}, {"IMPORTE", importe}};
    framework::Ejecutar(s, {"UPDATE VENCIMIENTO SET IMPORTE = :IMPORTE WHERE VENCIMIENTO_ = :VENCIMIENTO_"}, valores);
    framework::Ejecutar(
        s,
        {"UPDATE MOVIMIENTOCARTERA SET DEBE = :IMPORTE WHERE VENCIMIENTO_ = :VENCIMIENTO_ AND NUMERO = 1"},
        valores);
    // Only the difference is moved, on the customer of the receivable. Going from 50 to 80 adds 30
    // to DEBE, going from 50 to 20 takes 30 off, and an equal amount writes nothing.
    SumarACliente(s, doc, g.cliente, importe - g.importe, 0);
    // The balance is asked for after the first movement has its new DEBE and in the same
    // transaction; asked earlier, it would still reflect the old amount.
    TVencimientoTPV guardado;
    guardado.SetCodigo(g.id);
    double saldo = 0;
    {
        db::Query q(s.transaction());
        saldo = guardado.GetSaldo(q);
    }
    // Less than half a cent counts as paid: 0.004 left gives 'S' and 0.01 gives 'N'. A negative
    // balance, where more was collected than is now owed, also gives 'S'.
    const char cobrado = saldo < 0.005 ? 'S' : 'N';
    guardado.SetCobrado(cobrado);
    guardado.ActualizarCobrado(s);
    // The document may hold another receivable in memory than the one kept, and that one must not
    // take over this amount and flag.
    if (enMemoria && enMemoria->VENCIMIENTO_ == g.id) {
        enMemoria->SetImporte(importe);
        enMemoria->SetCobrado(cobrado);
    }
}

}  // namespace

void EliminarVencimientosVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &columna) {
    EliminarVencimientosDonde(s, doc, columna, "", {});
}

void GuardarVencimientoVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &columna,
                             std::unique_ptr<TVencimientoTPV> &vencimiento, const std::function<void()> &crear,
                             bool siempreCliente) {
    const std::vector<VencimientoGuardado> guardados = VencimientosGuardados(s, doc, columna);
    double suma = 0;
    // One receivable of another customer is enough to clear this. With none stored it stays true,
    // so the tests below look at the list as well. The amounts are compared with a tiny margin
    // because a sum such as 0.1 + 0.2 is not exactly 0.3, while a difference of one cent still
    // counts as a change.
    bool mismoCliente = true;
    for (const VencimientoGuardado &g : guardados) {
        suma += g.importe;
        mismoCliente = mismoCliente && g.cliente == doc.Cliente.CLIENTE_;
    }
    // Stored as they are to be: nothing to write.
    if (!guardados.empty() && mismoCliente && std::fabs(suma - doc.CUENTA) < 1e-9) return;

    // Points into `guardados`, which is const and so never moves its elements. The first settled
    // receivable in the stored order is preferred.
    const VencimientoGuardado *conservado = nullptr;
    for (const VencimientoGuardado &g : guardados)
        if (g.liquidado) {
            conservado = &g;
            break;
        }
    // A single unsettled receivable of the same customer is adjusted rather than replaced, so it
    // keeps its number. With CUENTA at 0 it is not kept, and the branch below deletes it.
    if (!conservado && guardados.size() == 1 && mismoCliente && doc.CUENTA != 0) conservado = &guardados.front();
    // No stored receivable is worth keeping: all go, and with nothing on account the document ends
    // without one. Otherwise `crear` must fill `vencimiento` before the insert, which reads it.
    if (!conservado) {
        EliminarVencimientosVenta(s, doc, columna);
        if (doc.CUENTA == 0) return;
        crear();
        {
            // The customer as the removal left it.
            db::Query q(s.transaction());
            // InsertarVencimientoVenta adds the new amount to the DEBE held in memory, so that
            // figure has to match the stored one first.
            doc.Cliente.Consultar(q);
        }
        InsertarVencimientoVenta(s, doc, vencimiento.get(), siempreCliente);
        return;
    }

    // Collections and remittances stay recorded against their receivables.
    double otros = 0;
    for (const VencimientoGuardado &g : guardados) {
        // Compares addresses, which works because the loop variable is a reference to the element
        // and not a copy.
        if (&g == conservado) continue;
        if (g.liquidado)
            otros += g.importe;
        else
            EliminarVencimientosDonde(s, doc, columna, " AND VT.VENCIMIENTO_ = :ID", {{"ID", g.id}});
    }
    // The kept receivable takes what the other settled ones do not cover. With CUENTA 100, a kept
    // one of 30, another settled one of 50 and an unsettled one of 20, the last is deleted and the
    // kept one becomes 50, so the stored amounts add up to 100 again.
    AjustarVencimiento(s, doc, *conservado, doc.CUENTA - otros, vencimiento.get());
}

// ---- Totals -------------------------------------------------------------------------

void DescuentoClienteVenta(TDocumentoVenta &doc) {
    const double d = doc.Cliente.DTO;
    // Clears what an earlier customer's discount may have left in the header.
    if (d == 0) {
        doc.PORDTO = 0;
        doc.IMPORTEDTO = 0;
        return;
    }
    doc.PORDTO = d;
    // Has to come before BASE is reduced. With BASE 200, CUANTIAIVA 42 and a discount of 10,
    // IMPORTEDTO is 20, BASE 180 and CUANTIAIVA 37.80. The sums are changed in place, so a second
    // call without summing the lines again would discount them twice.
    doc.IMPORTEDTO = doc.BASE * d / 100;
    doc.BASE -= doc.BASE * d / 100;
    doc.CUANTIAIVA -= doc.CUANTIAIVA * d / 100;
    doc.CUANTIARECARGO -= doc.CUANTIARECARGO * d / 100;
}

void RedondearTotalesVenta(TDocumentoVenta &doc) {
    // The total comes from the unrounded sums, so it must be the first step. With BASE 10.004 and
    // CUANTIAIVA 2.004 the total is 12.008, rounded to 12.01; the tax becomes 2.00 and BASE 10.01,
    // although BASE rounded alone would be 10.00.
    doc.Total = RoundDecimals(doc.BASE + doc.CUANTIAIVA + doc.CUANTIARECARGO, 2);
    doc.CUANTIAIVA = RoundDecimals(doc.CUANTIAIVA, 2);
    doc.CUANTIARECARGO = RoundDecimals(doc.CUANTIARECARGO, 2);
    doc.BASE = doc.Total - (doc.CUANTIAIVA + doc.CUANTIARECARGO);
}

// ---- Stock --------------------------------------------------------------------------

void MoverStockVenta(TDocumentoVenta &doc, db::Statement &s, double signo) {
    TAlmacen almacen;
    almacen.SetCodigo(doc.Turno.Caja->Almacen.GetCodigo());
    db::Query q(s.transaction());
    auto descontar = [&](TArticulo &articulo, double cantidad) {
        // The one warehouse object is reused for every article, so the article is set before each
        // movement. `signo` is applied here: callers of this lambda pass the quantity without it,
        // while the direct calls to a breakdown's DescontarStock multiply by it themselves.
        almacen.Articulo = &articulo;
        almacen.DescontarStock(s, signo * cantidad);
    };
    auto extras = [&](const TArticulo &articulo, double unidades) {
        // An extra is taken per unit sold: 3 units with a FACTOREXTRA of 0.5 take 1.5 of the
        // extra's article.
        for (const auto &extra : articulo.Extras)
            if (extra->Articulo) descontar(*extra->Articulo, unidades * extra->FACTOREXTRA);
    };

    for (auto &p : *doc.Lineas) {
        TLineaVenta *l = p.get();
        if (!l) continue;
        const double cantidad = l->CANTIDAD;
        TArticulo &articulo = l->Articulo;

        if (TDesglose *desglose = articulo.Desgloses->GetSeleccionado()) {
            // A breakdown with variable values moves the article's stock
            // itself, through its stock formula.
            if (desglose->SinValoresVariables() && !l->Kit) descontar(articulo, cantidad * desglose->FACTOR);
            // A breakdown without a factor of its own uses the article's: a quantity of 2 with
            // FACTOR 0 here and 6 in the article moves 12.
            const double factor = desglose->FACTOR != 0 ? desglose->FACTOR : articulo.FACTOR;
            desglose->DescontarStock(s, almacen, signo * cantidad * factor);
        } else {
            // For a magnitude marked PORCAJAS the quantity is already in stock units. A quantity
            // of 2 with FACTOR 12 moves 2 there and 24 otherwise.
            descontar(articulo, articulo.GetMagnitud().PORCAJAS ? cantidad : cantidad * articulo.FACTOR);
        }
        extras(articulo, cantidad);

        if (l->Kit)
            for (int i = 0; i < l->Kit->GetNumComponentes(); ++i) {
                TArticulo &componente = *l->Kit->GetComponente(i);
                // Components go out per kit sold: 3 kits of a component with FACTOR 0.25 take
                // 0.75.
                descontar(componente, cantidad * componente.FACTOR);
            }

        if (l->Menu)
            for (int g = 0; g < l->Menu->GetNumGrupos(); ++g) {
                TGrupo &grupo = *l->Menu->GetGrupo(g);
                for (int i = 0; i < grupo.GetNumArticulos(); ++i) {
                    TArticulo &plato = *grupo.GetArticulo(i);
                    // Only the sign of the line's quantity counts: one menu's dishes.
                    const double u = cantidad < 0 ? -plato.CantidadComponente : plato.CantidadComponente;
                    descontar(plato, plato.FACTOR * u);
                    if (TDesglose *desglose = plato.Desgloses->GetSeleccionado())
                        desglose->DescontarStock(s, almacen, signo * plato.FACTOR * u);
                    if (plato.EsCombinado(q)) {
                        // The dish is a plain article and does not bring its components, so the
                        // combined article is read by the dish's code within the same transaction.
                        TCombinado combinado;
                        combinado.SetCodigo(plato.ARTICULO_);
                        combinado.Consultar(q);
                        for (int c = 0; c < combinado.GetNumComponentes(); ++c) {
                            TArticulo &componente = *combinado.GetComponente(c);
                            // The dish's own factor also scales its components: component FACTOR
                            // 3, `u` 2 and dish FACTOR 0.5 move 3.
                            descontar(componente, componente.FACTOR * u * plato.FACTOR);
                        }
                    }
                    extras(plato, u);
                }
            }
    }
}

void MoverStockVentaEntero(TDocumentoVenta &doc, db::Statement &s, double signo,
                           const std::function<void()> &rapeles) {
    // Empty slots are passed on as null pointers, so the list keeps the positions of the
    // document's lines. The rebates run after the stock and inside the same callback, which puts
    // both under the control of MoverStockEntero.
    std::vector<TLineaVenta *> lineas;
    if (doc.Lineas)
        for (const auto &l : *doc.Lineas) lineas.push_back(l.get());
    tickets::MoverStockEntero(doc, s, lineas, {}, [&] {
        MoverStockVenta(doc, s, signo);
        rapeles();
    });
}

// ---- Rebates ------------------------------------------------------------------------

namespace {
db::Value CodigoONulo(const std::string &codigo) { return codigo.empty() ? db::Value() : db::Value(codigo); }
}  // namespace

void RecalcularRapelesVenta(TDocumentoVenta &doc, db::Statement &s, const db::DateTime &fecha, bool aplicar) {
    if (!doc.Lineas) return;
    // The searches and the writing share the transaction of `s`, so they see what the save has
    // done so far and are undone with it.
    db::Query busqueda(s.transaction());
    db::Query consulta(s.transaction());
    db::Statement escritura(s.transaction());
    for (const auto &linea : *doc.Lineas) {
        if (!linea) continue;
        const TArticulo &articulo = linea->Articulo;
        // No code matches no agreement (a NULL never equals).
        framework::SetSql(
            busqueda,
            {"SELECT * FROM RAPEL R", "WHERE (CLIENTE_ = :CLIENTE_) ",
             "AND (ARTICULO_ = :ARTICULO_ OR FAMILIA_ = :FAMILIA_ OR SUBFAMILIA_ = :SUBFAMILIA_) ",
             "AND (FECHAINI <= :FECHA AND :FECHA <= FECHAFIN) ",
             // A closed agreement earns nothing more (one never closed reads open).
             "AND NOT " + SqlMarcaSi("CERRADO") + " ", "ORDER BY R.RAPEL_"},
            {{"CLIENTE_", doc.Cliente.CLIENTE_},
             {"ARTICULO_", CodigoONulo(articulo.ARTICULO_)},
             {"FAMILIA_", CodigoONulo(articulo.Familia ? articulo.Familia->FAMILIA_ : std::string())},
             {"SUBFAMILIA_", CodigoONulo(articulo.SubFamilia ? articulo.SubFamilia->SUBFAMILIA_ : std::string())},
             {"FECHA", fecha.date()}});
        busqueda.open();
        if (busqueda.isEmpty()) {
            busqueda.close();
            continue;
        }
        TRapel rapel;
        // Only the first match counts, the lowest RAPEL_: a line that fits agreements 4 and 9
        // earns under 4.
        rapel.SetCodigo(busqueda.field("RAPEL_").asInteger());
        busqueda.close();
        double importe = 0;
        if (rapel.Consultar(consulta) != 0) {
            rapel.CalcularImporteGenerado(consulta);
            importe = rapel.IMPORTE_GENERADO;
        }
        // Undoing writes 0 for both amount and code. Lines for which no open agreement is found on
        // `fecha` were skipped above and keep what they hold, so the date passed decides which
        // lines are undone.
        linea->SetRapelGenerado(aplicar ? importe : 0);
        linea->SetRapelCodigo(aplicar ? rapel.RAPEL_ : 0);
        linea->ActualizarRapel(escritura);
    }
}
