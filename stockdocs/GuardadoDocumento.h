#pragma once
// A stock document's save is all or nothing inside the caller's transaction
// (framework::GuardarEntero): its header row, its lines with what hangs from
// them, its advances. A refusal undoes every row the save wrote, and what the
// save changed in the document's memory goes back with them (the number a
// new document took, its flags, what it remembers of its advances and of its
// lines' rows, the rows its lines hold), so the user can save it again. The
// refusal reaches the user in Spanish naming the document, the engine's codes
// kept; each entry point keeps its way of reporting: the saves show a box and
// give 0, the deletes and the servings throw.
#include "db/Query.h"
#include "documents/Documento.h"
#include "framework/FilaLeida.h"
#include "framework/GuardadoEntero.h"
#include "stockdocs/AnticiposDocumento.h"
#include "stockdocs/LineaAlmacen.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TDesglose;

namespace stockdocs {

// How a refused save names a stock document of `clase` ("albarán de venta"):
// "el albarán de venta 3/103"; one not numbered yet "el nuevo albarán de venta
// de la serie 3" (without a series, "el nuevo albarán de venta").
std::string NombreDocumento(const std::string &clase, const TDocumento &doc);
// The document's name after "de" in a sentence: "del albarán de venta 3/5"
// ("el …" becomes "del …"), "de la factura 3/60".
std::string DelDocumento(const TDocumento &doc);

// A line's part of what a save changes: the row it holds, what it
// remembers of its rows, what it took as stored of another terminal's
// servings and orders, and whether the breakdown it sells was still to be
// stored.
class TLineaAntesDeGuardar {
public:
    explicit TLineaAntesDeGuardar(TLineaAlmacen &l);
    void Restaurar() const;

private:
    TLineaAlmacen *linea_;
    int numLin_;
    TLineaAlmacen::TMemoria memoria_;
    TLineaAlmacen::TTomado tomado_;
    TDesglose *desglose_;
    bool desgloseNuevo_;
};

// The columns of a goods document's header row (SALIDAALMACEN, or
// ENTRADAALMACEN for `compra`) that other terminals' steps write while a
// copy of the document is in memory: its stock moved (STOCK). An update
// keeps them as stored while the document holds them as read
// (framework::TFilaLeida::Conservar): a note saved after another terminal
// applied its stock does not mark the goods as still in the warehouse.
// Only columns that nothing but such a step changes belong here, since the
// header's row memory stays as read across the document's own saves: a
// collected flag the user set, saved, then cleared would read "as read"
// and take back the stored one.
framework::TFilaLeida::Tomadas TomadasCabecera(bool compra);

// Runs a header row's INSERT or UPDATE (`sql`) with `valores` and the
// document's signature (its GuardarFirma under `firma` and `fechaFirma`);
// the rows it wrote.
int EscribirCabecera(TDocumento &doc, db::Statement &s, const std::vector<std::string> &sql, const SqlParams &valores,
                     const std::string &firma, const std::string &fechaFirma);

// What a save changes in a document's memory before its rows are kept.
template <class Documento>
class TAntesDeGuardar {
public:
    explicit TAntesDeGuardar(Documento &d) : documento_(d) {
        for (auto &a : d.Anticipos)
            if (a) anticipos_.emplace_back(a.get(), a->Fila);
        for (auto &l : d.Lineas)
            if (l) lineas_.emplace_back(*l);
    }
    void Restaurar() const {
        documento_.Restaurar();
        for (const auto &[anticipo, fila] : anticipos_) anticipo->Fila = fila;
        for (const TLineaAntesDeGuardar &l : lineas_) l.Restaurar();
    }

private:
    TDocumentoAntesDeGuardar documento_;  // what every document's save changes
    // What each own advance remembers of its rows.
    std::vector<std::pair<TVencimiento *, framework::TFilaLeida>> anticipos_;
    std::vector<TLineaAntesDeGuardar> lineas_;
};

// A save that throws its refusal (a delete, a serving, a renumbering):
// `escribir` writes every row inside a savepoint of the statement's
// transaction (framework::GuardarEntero); a refusal undoes them, gives the
// document back what the save changed of it (TAntesDeGuardar) and reaches the
// caller as a db::Error naming the document in Spanish, the engine's codes
// kept.
template <class Documento>
int EscribirEntero(db::Statement &s, Documento &doc, framework::Escritura escritura,
                   const std::function<int()> &escribir) {
    const TAntesDeGuardar<Documento> antes(doc);
    return framework::EscribirEntero(s, doc.NombreDocumento(), escritura,
                                     framework::TRecuerdo().Y([&] { antes.Restaurar(); }), escribir);
}

template <class Documento>
int GuardarEntero(db::Statement &s, Documento &doc, const std::function<int()> &escribir) {
    return EscribirEntero(s, doc, framework::Escritura::Guardar, escribir);
}

// The same for a delete: its refusal says the document was not deleted.
template <class Documento>
int EliminarEntero(db::Statement &s, Documento &doc, const std::function<int()> &escribir) {
    return EscribirEntero(s, doc, framework::Escritura::Eliminar, escribir);
}

// A save that reports its own refusal (framework::GuardarEnteroMostrando):
// after the undo, what the save changed in the document goes back (what
// TAntesDeGuardar took of it) and the refusal reaches `mostrar` (the
// document's box); the save then gives 0, as after a user's cancel or an
// error already shown. Otherwise what `escribir` returned.
template <class Documento>
int GuardarMostrando(db::Statement &s, Documento &doc, const std::function<int()> &escribir,
                     const std::function<void(const std::exception &)> &mostrar) {
    const TAntesDeGuardar<Documento> antes(doc);
    return framework::GuardarEnteroMostrando(s, doc.NombreDocumento(),
                                             framework::TRecuerdo().Y([&] { antes.Restaurar(); }), escribir, mostrar)
        .value_or(0);
}

}  // namespace stockdocs
