#pragma once
// What the direct invoices of both sides do the same way over their pair of
// a delivery note and the invoice made from it. The direct invoices derive
// from TDocumento themselves; these templates take the pair (a purchase note
// and invoice, or a sales note and a sales or rectifying invoice) and run the
// steps they share. Nothing here catches errors or commits.
#include "db/Query.h"
#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaComun.h"
#include "stockdocs/GuardadoDocumento.h"

#include <functional>

namespace facturas::directa {

// A direct invoice's save or delete whole, in one savepoint naming the
// invoice: the note's rows and stock and the invoice's rows are kept
// together or not at all. The note reports its own refusal (its box; 0, and
// `escribir` then gives 0 with nothing kept); a refusal after it undoes the
// note's rows too, puts back what the save changed in the note, the invoice
// and the direct invoice (so the user can save it again), and reaches the
// caller thrown as the invoice's own refusals do.
template <class Factura, class Albaran>
int GuardarEntera(db::Statement &s, TDocumento &directa, Factura &factura, Albaran &albaran,
                  const std::function<int()> &escribir,
                  framework::Escritura escritura = framework::Escritura::Guardar) {
    const stockdocs::TAntesDeGuardar<Albaran> nota(albaran);
    const TDocumentoAntesDeGuardar antesFactura(factura), antesDirecta(directa);
    return framework::EscribirEntero(s, factura.NombreDocumento(), escritura, framework::TRecuerdo().Y([&] {
        nota.Restaurar();
        antesFactura.Restaurar();
        antesDirecta.Restaurar();
    }),
                                     escribir);
}

// Rebuilds the invoice from the note: its note list emptied (Init), its
// advance total 0, the note's invoiced flag cleared (the invoice attaches no
// invoiced note) and the note attached again (AgregarAlbaran; the sales
// invoice takes no series). The invoice then holds one copy of the note
// and, as its list was empty, is new and modified, with the note's series,
// supplier or customer and seller and today's date. Init touches only the
// invoice's copies and the advance total only the invoice, so the order of
// those two steps and the note's flag does not matter.
template <class Factura, class Albaran>
void ReconstruirFactura(Factura &factura, Albaran &albaran, db::Query &q) {
    factura.Init();
    factura.SetAnticipoTotal(0);
    albaran.SetFacturado(false);
    if constexpr (requires { factura.AgregarAlbaran(&albaran, q); })
        factura.AgregarAlbaran(&albaran, q);
    else
        factura.AgregarAlbaran(&albaran, &q, nullptr);
}

// The invoice of a direct invoice takes its series, a number from it when it
// has none (or always, when `siempre`), and the note's date.
template <class Factura, class Albaran>
void NumerarFactura(Factura &factura, const Albaran &albaran, db::Statement &s, db::Query &q, TLibroDocumentos libro,
                    bool siempre = false) {
    factura.Serie->Consultar(q);
    if (siempre || factura.GetNumero() == 0)
        factura.SetNumero(framework::NumerarDocumento(q, s, *factura.Serie, libro, factura.GetTipo()));
    factura.SetFecha(albaran.GetFecha());
}

// Whether a stored direct invoice may be saved again: only while its
// invoice's row is there. Another object may have deleted it, and a save
// would then link the note to no invoice or bring back its receivables and
// the balance they moved. Asked before anything is written.
template <class Factura>
bool FacturaGuardada(Factura &factura, db::Statement &s) {
    db::Query q(s.transaction());
    return factura.Existe(q);
}

// The totals of a direct invoice: the note's, then the invoice rebuilt
// (keeping the new flag it had, so a stored invoice stays stored, and the
// note's invoiced and finished flags, which the note's own save writes as it
// read them) and its own; the direct invoice's total becomes the invoice's.
template <class Factura, class Albaran>
void CalcularTotales(TDocumento &directa, Factura &factura, Albaran &albaran, db::Query &q) {
    albaran.CalcularTotales(q);
    const bool nueva = factura.GetNuevo();
    const bool facturado = albaran.GetFacturado(), finalizado = albaran.FINALIZADO;
    ReconstruirFactura(factura, albaran, q);
    factura.SetNuevo(nueva);
    albaran.SetFacturado(facturado);
    albaran.SetFinalizado(finalizado);
    factura.CalcularTotales(q);
    directa.SetTotal(factura.Total);
}

// Deletes a direct invoice: the invoice's collected, paid or remitted due
// dates are checked first (a refusal shows the invoice's own box and
// changes nothing: the note keeps its row and its stock), then the note's
// stock is undone, the note deleted and the invoice deleted. The invoice's
// result: 0 when refused.
template <class Factura, class Albaran>
int Eliminar(db::Statement &s, TDocumento &directa, Factura &factura, Albaran &albaran) {
    if (!factura.ComprobarEliminable(s)) return 0;
    return GuardarEntera(
        s, directa, factura, albaran,
        [&] {
            albaran.DeshacerStock(s);
            albaran.Eliminar(s);
            return factura.Eliminar(s);
        },
        framework::Escritura::Eliminar);
}

// After the invoice was read: the direct invoice mirrors its total, series
// and number, and is stored when the invoice was found (`filas`, the read's
// result, which is given back).
template <class Factura>
int TomarFacturaLeida(TDocumento &directa, const Factura &factura, int filas) {
    directa.SetTotal(factura.Total);
    directa.Serie->SetSerie(factura.Serie->SERIE_);
    directa.SetNumero(factura.GetNumero());
    directa.SetNuevo(filas == 0);
    directa.SetModificado(false);
    return filas;
}

// Inserts the rebuilt invoice marked direct; the direct invoice takes its
// series and number and is then stored and unmodified. The invoice's result.
template <class Factura>
int InsertarFactura(TDocumento &directa, Factura &factura, db::Statement &s) {
    factura.FDIRECTA = 1;
    const int filas = factura.Insertar(s);
    directa.Serie->SetSerie(factura.Serie->SERIE_);
    directa.SetNumero(factura.GetNumero());
    directa.SetNuevo(false);
    directa.SetModificado(false);
    return filas;
}

// Saves the rebuilt invoice of a stored direct invoice as an update, marked
// direct and dated with its note as when it was inserted (rebuilding dates
// it today); the direct invoice is then unmodified. The invoice's result.
template <class Factura, class Albaran>
int ActualizarFactura(TDocumento &directa, Factura &factura, const Albaran &albaran, db::Statement &s) {
    factura.SetFecha(albaran.GetFecha());
    factura.SetNuevo(false);
    factura.FDIRECTA = 1;
    const int filas = factura.Guardar(s);
    directa.SetNuevo(false);
    directa.SetModificado(false);
    return filas;
}

}  // namespace facturas::directa
