#pragma once
// What a closed ticket and a point-of-sale invoice do alike: both sell sale
// lines at a cash register, store their payment split one row per payment
// method, leave what goes on the customer's account as a receivable in
// VENCIMIENTOTPV, and move the register's warehouse stock and the customer's
// rebates for their lines. Each document names its own tables and columns;
// the work is done once here. Every statement runs on the caller's
// transaction and errors reach the caller.
#include "documents/DocumentoVenta.h"
#include "framework/Recuerdo.h"
#include "framework/StrUtils.h"

#include <functional>
#include <memory>
#include <string>

class TVencimientoTPV;
class TVendedor;

// Where a document keeps its payments: the table (TICKET_FP, FACTURA_FP)
// and the column that names the document there and in VENCIMIENTOTPV
// (TICKET_, FACTURA_).
struct TablasVenta {
    std::string pagos;
    std::string columna;
};

// ---- The header row ------------------------------------------------------------
// The columns a ticket's and a point-of-sale invoice's rows share, by name:
// shift, seller, the register's warehouse, CAJA_ (given), customer, place
// (LOCALIZADOR, TIPOLOCALIZADOR and NCOMENSALES all NULL without a place
// code), closing, NUMLINEAS (the list's entries), NOMCLI, discount, totals,
// amounts by kind of payment and the tax breakdown.
SqlParams ColumnasCabeceraVenta(const TDocumentoVenta &doc, int caja);
// TFIDE_NUMERO_ and TFIDE_MOV_PUNTOS, both NULL when the card number is
// blank; REPARTIDOR_ and NOMREPARTIDOR, both NULL when the delivery
// person's code is blank.
SqlParams ColumnasTarjetaYRepartidor(const TDocumento &doc, const TVendedor &repartidor);

// The optional columns of a ticket's and a point-of-sale invoice's row that
// older tables lack, each read only when the row has it. Both classes carry
// the same members for them.
template <class Doc>
void LeerColumnasOpcionalesVenta(Doc &doc, const db::Query &ds) {
    auto has = [&ds](const char *name) { return ds.hasField(name); };
    auto f = [&ds](const char *name) { return ds.field(name); };
    if (has("NUMCOMANDA")) doc.NumComanda = f("NUMCOMANDA").asInteger();
    if (has("REFERENCIA")) doc.Referencia = f("REFERENCIA").asString();
    if (has("ID_TERMINAL")) doc.SetIdTerminal(f("ID_TERMINAL").asString());
    if (has("ID_TERMINAL_COBRO")) doc.SetIdTerminalCobro(f("ID_TERMINAL_COBRO").asString());
    if (has("HORAIMPCUENTA")) doc.HoraImpCuenta = f("HORAIMPCUENTA").asDateTime();
    if (has("ID")) doc.Id = f("ID").asString();
    if (has("TFIDE_NUMERO_")) doc.SetTarjetaFidelizacion(f("TFIDE_NUMERO_").asString());
    if (has("TFIDE_MOV_PUNTOS")) doc.SetPuntosFidelizacion(f("TFIDE_MOV_PUNTOS").asInteger());
    if (has("TPVPC_CECABANK")) doc.TpvpcCecabank = f("TPVPC_CECABANK").asString();
    if (has("TPVPC_REDSYS")) doc.TpvpcRedsys = f("TPVPC_REDSYS").asString();
    if (has("ENVIADO_EMAIL")) doc.EnviadoEmail = MarcaSi(f("ENVIADO_EMAIL").asString());
    if (has("REPARTIDOR_")) {
        doc.Repartidor->SetVendedor(f("REPARTIDOR_").asString());
        if (has("NOMREPARTIDOR")) doc.Repartidor->SetNombre(f("NOMREPARTIDOR").asString());
    }
}

// After its first save the document is neither new nor modified, and
// OnCambio is called.
void GuardadoVenta(TDocumentoVenta &doc);

// What a ticket's or a point-of-sale invoice's save changes in its memory
// before its rows are kept, for framework::GuardarEntero to put back on a
// refusal: the document's number and flags (TDocumentoAntesDeGuardar), its
// line counter, its customer's balance, and each line's row number and
// place, the customer voucher its voucher line issues, the kitchen number a
// new dish of its set menu takes and the new breakdown it stores with the
// line; and the receivable (`vencimiento`, the document's member) that the
// save stores, numbers and marks saved, while the document still holds
// that one (a save that replaced it makes the new one again). Each document
// adds its own.
void RecordarVenta(TDocumentoVenta &doc, framework::TRecuerdo &r, std::unique_ptr<TVencimientoTPV> &vencimiento);

// ---- Lines ---------------------------------------------------------------------
// Every line into `tabla` at its list position, the document's line counter
// started again at 0 so the rows are numbered 0, 1, 2… in list order (an
// empty entry is skipped). Returns the lines written.
int InsertarLineasVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &tabla);
// The entries of the line list that hold a line.
int ContarLineasVenta(const TDocumentoVenta &doc);

// ---- Payments ------------------------------------------------------------------
// Rebuilds the payment split from the document's rows in NUMERO order: each
// method with the description and ledger account stored with its row (the
// method's own account when the row has none, remembered as such in the
// entry). Rows read.
int ConsultarPagosVenta(db::Query &q, TDocumentoVenta &doc, const TablasVenta &t);
// One row per entry of the split, NUMERO its position from 0 written as
// text, a blank ledger account stored NULL, and so the method's account an
// entry was read with from a row without one. Returns the entries written.
int InsertarPagosVenta(db::Statement &s, const TDocumentoVenta &doc, const TablasVenta &t);
int EliminarPagosVenta(db::Statement &s, const TDocumentoVenta &doc, const TablasVenta &t);  // rows deleted

// ---- Receivable ------------------------------------------------------------------
// A document's receivables are found by its series and number (the column
// names the document), whatever register they were stored under: the
// document's key has no register, and rows of other terminals carry theirs.
// The first of the document's stored receivables (lowest NUMERO) as read,
// with the row's customer code, naming no document yet; none without rows.
// `filas` gets the rows found.
std::unique_ptr<TVencimientoTPV> LeerVencimientoVenta(db::Query &q, const TDocumentoVenta &doc,
                                                      const std::string &columna, int &filas);
// A new receivable of `importe` for a copy of the document's customer, dated
// at the closing, instalment 1, concept `prefijo` followed by the register,
// series and number (001/0002/0000345). It names no document yet.
std::unique_ptr<TVencimientoTPV> NuevoVencimientoVenta(const TDocumentoVenta &doc, double importe,
                                                       const std::string &prefijo);
// Stores the receivable (none: nothing stored, 0) and adds its amount to the
// customer's stored DEBE, SALDO following from the stored amounts, so what
// another save or terminal recorded since the customer was read stays; the
// customer in memory follows. Without an amount the customer row is written
// only when `siempreCliente` (its SALDO set again from DEBE and HABER).
// Returns the rows of the receivable's insert.
int InsertarVencimientoVenta(db::Statement &s, TDocumentoVenta &doc, TVencimientoTPV *vencimiento,
                             bool siempreCliente);
// Deletes the document's stored receivables with their side rows and
// movements, and takes the movements' DEBE and HABER off the stored balance
// of each receivable's own customer by the amounts alone (and off the
// document's customer in memory when it is that one).
void EliminarVencimientosVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &columna);
// What a stored document's save does with its receivables: brings them in
// line with its CUENTA, rewriting only what changed. Receivables that already
// add up to CUENTA for the document's customer are left as they are. One that
// holds collections (a movement after its first) or was remitted is kept
// with them: the receivables of the document that hold neither go, and its
// amount and first movement become what CUENTA leaves after the other kept
// ones, the customer's DEBE moving by the difference and its collected flag
// following its movements (to the cent); `vencimiento`, when it is that
// receivable, follows. So is the document's only receivable when it is
// still the same customer's and something stays on account. Otherwise they
// are deleted (EliminarVencimientosVenta) and, when CUENTA is not 0, `crear`
// builds the new one in `vencimiento`, the customer is read again and it is
// stored (InsertarVencimientoVenta).
void GuardarVencimientoVenta(db::Statement &s, TDocumentoVenta &doc, const std::string &columna,
                             std::unique_ptr<TVencimientoTPV> &vencimiento, const std::function<void()> &crear,
                             bool siempreCliente);

// ---- Totals ----------------------------------------------------------------------
// The customer's discount DTO on the header sums: PORDTO and IMPORTEDTO 0
// without one, else BASE, CUANTIAIVA and CUANTIARECARGO less DTO %.
void DescuentoClienteVenta(TDocumentoVenta &doc);
// The total and the taxes to cents (half away from zero), BASE what is left.
void RedondearTotalesVenta(TDocumentoVenta &doc);

// ---- Stock and rebates -------------------------------------------------------------
// Walks the lines in the register's warehouse, each amount times `signo` (1
// takes it out, -1 puts exactly the same back): the article (boxes counted
// as such, else units times its factor) or its selected breakdown, extras,
// kit components, and each dish of a menu once per menu line whatever its
// size (the line's quantity gives the sign), a combined dish by its
// components.
void MoverStockVenta(TDocumentoVenta &doc, db::Statement &s, double signo);
// MoverStockVenta and then `rapeles` (the document's refresh of its
// agreements), whole (tickets::MoverStockEntero): a row another terminal
// holds undoes every row of the move, puts back the lines' rebates as they
// were, and is said in Spanish naming the document.
void MoverStockVentaEntero(TDocumentoVenta &doc, db::Statement &s, double signo,
                           const std::function<void()> &rapeles);
// For each line the customer's open agreement covering its article, family
// or subfamily on `fecha` (the lowest RAPEL_ when several do), recomputed;
// `aplicar` stores its earned amount and code on the line and on the ticket
// line it stands for, otherwise both go to 0. A line no agreement covers is
// not touched.
void RecalcularRapelesVenta(TDocumentoVenta &doc, db::Statement &s, const db::DateTime &fecha, bool aplicar);
