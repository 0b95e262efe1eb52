// Deleting a sales invoice: refused while a due date is collected or
// remitted (as is a rebuild of its due dates); otherwise its delivery notes are released (or, for a rectifying
// invoice and on request for a direct one, deleted with their stock undone),
// and its due dates, advance references, e-invoice extension and row go.
// Every statement runs on the caller's transaction; errors reach the caller.
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "invoices/FacturaComun.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"

#include <string>
#include <vector>

namespace {

// The invoice's collected or remitted due dates.
const std::vector<std::string> kVencimientosLiquidados = {
    "SELECT VC.VENCIMIENTO_", "FROM VENCIMIENTOCOBRO VC", "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VC.VENCIMIENTO_",
    "WHERE (VC.SERIE_=:SERIE_ AND VC.FACTURA_=:FACTURA_) AND (" + SqlMarcaSi("VC.COBRADO") + " OR " +
        SqlMarcaSi("V.REMESADO") + ")"};

// Those, or with a movement past the first.
const std::vector<std::string> kVencimientosConMovimientos = {
    "SELECT VC.VENCIMIENTO_", "FROM VENCIMIENTOCOBRO VC", "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VC.VENCIMIENTO_",
    "WHERE (VC.SERIE_=:SERIE_ AND VC.FACTURA_=:FACTURA_) AND (" + SqlMarcaSi("VC.COBRADO") + " OR " +
        SqlMarcaSi("V.REMESADO") +
        " OR EXISTS (SELECT 1 FROM MOVIMIENTOCARTERA M WHERE M.VENCIMIENTO_=VC.VENCIMIENTO_ AND M.NUMERO>1))"};

}  // namespace

bool TFacturaSalidaAlmacen::ComprobarEliminable(db::Statement &s) {
    return facturas::ComprobarEliminable(s, *this, kVencimientosLiquidados, "cobrados");
}

bool TFacturaSalidaAlmacen::ComprobarModificable(db::Statement &s) {
    return facturas::ComprobarSinLiquidar(s, *this, kVencimientosLiquidados, "cobrados", "modificar",
                                          "Modificar factura");
}

bool TFacturaSalidaAlmacen::ComprobarVencimientosReemplazables(db::Statement &s) {
    return facturas::ComprobarSinLiquidar(s, *this, kVencimientosConMovimientos, "cobrados", "modificar",
                                          "Modificar factura");
}

int TFacturaSalidaAlmacen::Eliminar(db::Statement &s) {
    // Checked before anything is asked or changed, so a refused delete
    // leaves the invoice and its delivery notes as they were.
    if (!ComprobarEliminable(s)) return 0;

    const bool conAlbaranes = EliminaSusAlbaranes() || facturas::EliminarAlbaranAsociado(*this);
    // Every row goes or none: a refusal leaves the notes, due dates and row
    // as they were, and names the invoice.
    return GuardarEntera(s, [&] {
        db::Query q(s.transaction());
        if (conAlbaranes) {
            ConsultarLineas(q);
            for (const auto &a : Albaranes) {
                a->DeshacerStock(s);
                a->Eliminar(s);
            }
        }
        for (const auto &a : Albaranes) {
            a->SetSerieFac(0);
            a->SetNumeroFac(0);
            a->SetFechaFac(db::DateTime());
            if (a->OnCambio) a->OnCambio(nullptr);
        }

        SetNuevo(false);
        SetModificado(false);
        EliminarLineas(s);
        EliminarVencimientos(s);
        EliminarReferenciasAnticipos(s);
        EliminarAmpliacionFace(s);
        return framework::Ejecutar(s, {"delete from FACTURA where FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, Clave());
    }, framework::Escritura::Eliminar);
}
