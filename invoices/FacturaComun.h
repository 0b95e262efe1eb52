#pragma once
// What the invoices over delivery notes share on both sides when they read
// their notes, are written and deleted: the statements kept while the notes
// are read, the payment or collection account's columns, the
// question about a direct invoice's delivery note and the refusal to delete
// or rebuild an invoice whose due dates were settled or remitted.
#include "framework/TObjetoGestion.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBanco;
class TCuentaBancaria;
class TDocumento;

namespace facturas {

// How many prepared statements a connection keeps while an invoice reads its
// delivery notes: enough for every auxiliary query one note's read runs.
inline constexpr std::size_t kSentenciasLecturaAlbaran = 64;

// The bank account the invoice is paid or collected through, as three
// parameters: the bank's entity and branch codes, each NULL when 0, and
// the account number, NULL when 0.
void ParametrosCuenta(SqlParams &p, const std::string &entidad, const std::string &sucursal,
                      const std::string &cuenta, const TBanco &banco, const TCuentaBancaria &numero);

// Sets the statement's text, binds the values of the parameters it names
// and the invoice's signature under `firma` and `fechaFirma`, runs it and
// closes it: the rows affected. The header row's INSERT and UPDATE on both
// sides.
int EscribirCabecera(TDocumento &factura, db::Statement &s, const std::vector<std::string> &sql,
                     const SqlParams &valores, const std::string &firma, const std::string &fechaFirma);

// How a refused save names an invoice of `clase` ("factura", "factura de
// compra"): "la factura 3/103"; one not numbered yet "la nueva factura de la
// serie 3" (without a series, "la nueva factura").
std::string NombreFactura(const std::string &clase, const TDocumento &factura);

// An invoice is inserted paid exactly when each of its delivery notes is
// paid (also without notes).
template <class Notas>
bool TodosCobrados(const Notas &notas) {
    return std::all_of(notas.begin(), notas.end(), [](const auto &a) { return a->GetCobrado(); });
}

// Attaches a copy of `albaran` to the invoice's list of notes (`notas`,
// whose element type is the copy's), with the note's advances; the note
// then belongs to the invoice and is invoiced and finished.
template <class Factura, class Notas, class Albaran>
void AdjuntarCopia(Factura &factura, Notas &notas, Albaran &albaran) {
    using Copia = typename Notas::value_type::element_type;
    auto copia = std::make_unique<Copia>();
    copia->Assign(albaran);
    copia->SetAnticipo(albaran.ANTICIPO);
    copia->SetAnticipoTotal(albaran.ANTICIPOTOTAL);
    copia->Factura = &factura;
    notas.push_back(std::move(copia));
    albaran.Factura = &factura;
    albaran.SetFacturado(true);
    albaran.SetFinalizado(true);
}

// Whether a delete takes the delivery note of a direct invoice with it:
// asked ("¿Eliminar albarán asociado?", Yes and No, No by default) only for
// the invoice half of a direct invoice while the root's switch is 0. True
// when the user answered Yes.
bool EliminarAlbaranAsociado(const TDocumento &factura);

// Whether the invoice may be changed by `accion` ("eliminar", "modificar"):
// `vencimientos` (taking SERIE_ and FACTURA_) finds its settled or remitted
// due dates, on a query of the statement's transaction. When it finds one,
// "No se puede <accion> la factura %0.4d/%0.7d ya que tiene vencimientos
// <liquidados> y/o remesados" is shown as a warning captioned `titulo` and the
// answer is false; nothing is written either way.
bool ComprobarSinLiquidar(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &vencimientos,
                          const std::string &liquidados, const std::string &accion, const std::string &titulo);

// Whether a direct invoice may be saved as the single note it pairs:
// `albaranes` (taking SERIE_ and FACTURA_) counts the stored documents that
// name the invoice, on a query of the statement's transaction. More than one
// (another terminal gathered them) shows "La factura %0.4d/%0.7d reúne
// varios albaranes: modifíquela como factura de albaranes." as a warning
// captioned "Modificar factura" and answers false: its save would write the
// other notes' lines into the first, or let them go. Writes nothing.
bool ComprobarUnSoloAlbaran(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &albaranes);

// The check above for a delete ("eliminar", captioned "Eliminar factura").
bool ComprobarEliminable(db::Statement &s, const TDocumento &factura, const std::vector<std::string> &vencimientos,
                         const std::string &liquidados);

// Where a side keeps a delivery note's link to its invoice: the notes' table
// and number column, the column of the invoice's number there (its series is
// SERIEFAC_ on both sides), and the invoices' table with its key columns.
struct VinculoAlbaranes {
    const char *notas;            // SALIDAALMACEN, ENTRADAALMACEN
    const char *numeroNota;       // NUMEROSALIDA_, NUMEROENTRADA_
    const char *numeroFactura;    // NUMEROFAC_, FACTURA_
    const char *facturas;         // FACTURA, FACTURACOMPRA
    const char *serieEnFacturas;  // SERIE_, SERIEFAC_
};
inline constexpr VinculoAlbaranes kVinculoVenta{"SALIDAALMACEN", "NUMEROSALIDA_", "NUMEROFAC_", "FACTURA", "SERIE_"};
inline constexpr VinculoAlbaranes kVinculoCompra{"ENTRADAALMACEN", "NUMEROENTRADA_", "FACTURA_", "FACTURACOMPRA",
                                                 "SERIEFAC_"};

// Before the invoice links delivery note `nota`: the note's row as it stands
// now, locked for this transaction so that no other terminal invoices it
// before this one is done. Gone (another terminal deleted the note), or
// linked to another invoice that is stored (another terminal invoiced it
// since it was read), the invoice's save is refused whole naming the invoice
// (framework::ExigirOrigen). A link to no stored invoice (number 0, or an
// invoice deleted without letting its notes go) leaves the note free; so
// does a link to the invoice's own key once its row is stored
// (`guardada`): before, an invoice stored under that key is another
// terminal's.
void ExigirAlbaranLibre(db::Transaction &tr, const TDocumento &factura, const TDocumento &nota,
                        const VinculoAlbaranes &v, bool guardada = true);

// Every note of a new invoice taken so before anything of the invoice is
// stored: a note another terminal is invoicing, or has invoiced (under any
// number, this one's too), refuses the invoice naming the note rather than
// meeting the other invoice's number.
template <class Notas>
void ExigirAlbaranesLibres(db::Transaction &tr, const TDocumento &factura, const Notas &notas,
                           const VinculoAlbaranes &v) {
    for (const auto &a : notas)
        if (a) ExigirAlbaranLibre(tr, factura, *a, v, false);
}

}  // namespace facturas
