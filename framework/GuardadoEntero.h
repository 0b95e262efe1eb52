#pragma once
// A save of a record that writes several rows (its head row, then its
// contacts, lines, satellites…) is all or nothing inside the caller's
// transaction: when any row is refused, every row the save wrote is undone,
// and what the save changed of the record in memory goes back with them (its
// flags, a code it took, its row memories: framework::TRecuerdo), so a caller
// that shows the error and commits stores nothing of it and the user can save
// the record again. The refusal reaches the caller as a db::Error
// (framework::ERechazo) with the engine's codes and a Spanish text that names
// the record:
//
//     int TCliente::Actualizar(db::Statement &s) {
//         return framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] { … every row … return rows; });
//     }
#include "db/Error.h"
#include "db/Query.h"
#include "framework/Abort.h"
#include "framework/ErrorMostrado.h"
#include "framework/MessageHook.h"
#include "framework/Recuerdo.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace framework {

// What the refused write was: a save (an insert or an update) or a delete.
// A delete is said as one ("No se ha eliminado …"), and a row another record
// still names is its cause, not a datum another terminal deleted.
enum class Escritura { Guardar, Eliminar };

// A refused save as the user reads it: a Spanish text naming the record, the
// engine's codes kept. The user saved one record, however many rows of other
// records its save writes (a ticket's receivable, a customer's account): a
// refusal of an inner save reaches the save around it with its reason, and
// that save says it of its own record ("No se ha guardado el ticket 11/800:
// otro terminal está cambiando ahora estos datos…"). A refusal of the same
// record passes out as it is.
class ERechazo : public db::Error {
public:
    // A text of its own, said as it stands.
    using db::Error::Error;
    // "No se ha guardado <registro>: <motivo>" ("No se ha eliminado …").
    ERechazo(const std::string &registro, Escritura escritura, const std::string &motivo, long code = 0,
             int sqlCode = 0);

    const std::string &Registro() const { return registro_; }
    const std::string &Motivo() const { return motivo_; }
    // The same refusal said of `registro`, the record whose save wrote the
    // refused one, the engine's codes kept; as it is when it already names
    // it, or names none.
    ERechazo De(const std::string &registro, Escritura escritura) const;

private:
    std::string registro_;
    std::string motivo_;
    Escritura escritura_ = Escritura::Guardar;
};

// What a user reads of a refused write of `registro` ("Cliente 00003 «Bar
// Pepe»"): another terminal holding the row, a key already taken and, for a
// delete, another record still using it are said in Spanish; any other error
// keeps its text after a Spanish sentence. An error whose text is already
// ours (no engine code) and a refusal already worded (ERechazo) are kept as
// they are (an inner record's refusal is said of `registro` by ErrorRechazo).
std::string TextoRechazo(const std::exception &e, const std::string &registro,
                         Escritura escritura = Escritura::Guardar);

// The same refusal as an error to throw: the engine's codes kept, so callers
// still tell a lock conflict or a lost connection apart. A refusal of an
// inner record's save is said of `registro`, with the inner reason.
ERechazo ErrorRechazo(const std::exception &e, const std::string &registro,
                      Escritura escritura = Escritura::Guardar);

// A save that takes the place of another record's rows (a parked ticket it
// closes, an order line it serves, a delivery note it invoices) deletes or
// takes them first, and `sigue` says whether they were still there as the
// save expects them (a delete that removed rows, a take that found its row
// not yet taken). When they are not, another terminal got there first and
// has done what this save was to do: the save is refused whole, thrown as an
// ERechazo "No se ha guardado <registro>: <motivo>", which the GuardarEntero
// running the save passes on (said of the record that save names), after
// undoing its rows and giving its memory back. No engine error stands behind
// it, so it carries no code.
void ExigirOrigen(bool sigue, const std::string &registro, const std::string &motivo);

// Thrown by a save that finds nothing to keep (a serving that took no line):
// its rows are undone and its memory put back as for a refusal, but nothing
// is reported and GuardarEntero returns the empty result (0).
struct ESinGuardar {};

// Runs save() inside a savepoint of the command's transaction (started when
// idle). A throw undoes what save() wrote, puts `memoria` back and reaches the
// caller as ErrorRechazo (naming `registro`, an inner save's reason kept); a user's cancel (EAbort) and an error whose box was
// already shown (EErrorMostrado) are undone and put back too and pass as they
// are; ESinGuardar is undone and put back and returns the empty result. A
// normal return keeps it. Returns what save() returns. A delete says so in
// its refusal (EliminarEntero).
template <class F>
std::invoke_result_t<F> EscribirEntero(db::Command &c, const std::string &registro, Escritura escritura,
                                       const TRecuerdo &memoria, F &&save)
{
    db::Savepoint sp(c.transaction());
    const auto deshacer = [&] {
        c.close();
        try {
            sp.rollback();
        } catch (const db::Error &) {
            // The connection is gone: nothing of the save can have been kept.
        }
        memoria.Restaurar();
    };
    try {
        std::invoke_result_t<F> result = std::forward<F>(save)();
        sp.release();
        return result;
    } catch (const ESinGuardar &) {
        deshacer();
        return {};
    } catch (const EAbort &) {
        deshacer();
        throw;
    } catch (const EErrorMostrado &) {
        deshacer();
        throw;
    } catch (const std::exception &e) {
        deshacer();
        throw ErrorRechazo(e, registro, escritura);
    }
}

template <class F>
std::invoke_result_t<F> GuardarEntero(db::Command &c, const std::string &registro, const TRecuerdo &memoria, F &&save)
{
    return EscribirEntero(c, registro, Escritura::Guardar, memoria, std::forward<F>(save));
}

// The same for a save that changes nothing in memory before its rows are kept.
template <class F>
std::invoke_result_t<F> GuardarEntero(db::Command &c, const std::string &registro, F &&save)
{
    return GuardarEntero(c, registro, TRecuerdo{}, std::forward<F>(save));
}

// A delete of the record's rows, all or nothing as a save, its refusal said
// as a delete's.
template <class F>
std::invoke_result_t<F> EliminarEntero(db::Command &c, const std::string &registro, const TRecuerdo &memoria, F &&save)
{
    return EscribirEntero(c, registro, Escritura::Eliminar, memoria, std::forward<F>(save));
}

template <class F>
std::invoke_result_t<F> EliminarEntero(db::Command &c, const std::string &registro, F &&save)
{
    return EliminarEntero(c, registro, TRecuerdo{}, std::forward<F>(save));
}

// The error box a refusal is shown in by default ("Error").
void MostrarRechazo(const std::exception &e);

// The same for a save that reports its own refusal, as the documents and some
// masters do: the refusal is undone, its memory put back, and shown by
// `mostrar` with the Spanish text that names the record; a user's cancel and
// an error already shown are undone without a box. The answer says whether
// it was refused: no value then, otherwise what save() returned.
template <class F>
std::optional<std::invoke_result_t<F>> EscribirEnteroMostrando(
    db::Command &c, const std::string &registro, Escritura escritura, const TRecuerdo &memoria, F &&save,
    const std::function<void(const std::exception &)> &mostrar)
{
    try {
        return EscribirEntero(c, registro, escritura, memoria, std::forward<F>(save));
    } catch (const EAbort &) {
    } catch (const EErrorMostrado &) {
    } catch (const db::Error &e) {
        mostrar(e);
    }
    return std::nullopt;
}

template <class F>
std::optional<std::invoke_result_t<F>> GuardarEnteroMostrando(
    db::Command &c, const std::string &registro, const TRecuerdo &memoria, F &&save,
    const std::function<void(const std::exception &)> &mostrar = MostrarRechazo)
{
    return EscribirEnteroMostrando(c, registro, Escritura::Guardar, memoria, std::forward<F>(save), mostrar);
}

// A delete that shows its own refusal, said as a delete's.
template <class F>
std::optional<std::invoke_result_t<F>> EliminarEnteroMostrando(
    db::Command &c, const std::string &registro, const TRecuerdo &memoria, F &&save,
    const std::function<void(const std::exception &)> &mostrar = MostrarRechazo)
{
    return EscribirEnteroMostrando(c, registro, Escritura::Eliminar, memoria, std::forward<F>(save), mostrar);
}

template <class F>
std::optional<std::invoke_result_t<F>> GuardarEnteroMostrando(db::Command &c, const std::string &registro, F &&save)
{
    return GuardarEnteroMostrando(c, registro, TRecuerdo{}, std::forward<F>(save));
}

}  // namespace framework
