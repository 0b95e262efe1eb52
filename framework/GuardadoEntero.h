#pragma once
// A save of a record that writes several rows (its head row, then its
// contacts, lines, satellites…) is all or nothing inside the caller's
// transaction: when any row is refused, every row the save wrote is undone,
// so a caller that shows the error and commits stores nothing of it. The
// refusal reaches the caller as a db::Error with the engine's codes and a
// Spanish text that names the record:
//
//     int TCliente::Actualizar(db::Statement &s) {
//         return framework::GuardarEntero(s, Registro(), [&] { … every row … return rows; });
//     }
#include "db/Error.h"
#include "db/Query.h"
#include "framework/Abort.h"
#include "framework/ErrorMostrado.h"
#include "framework/MessageHook.h"

#include <exception>
#include <string>
#include <utility>

namespace framework {

// What a user reads of a refused write of `registro` ("Cliente 00003 «Bar
// Pepe»"): another terminal holding the row and a key already taken are said
// in Spanish; any other error keeps its text after a Spanish sentence. An
// error whose text is already ours (no engine code) is kept as it is.
std::string TextoRechazo(const std::exception &e, const std::string &registro);

// The same refusal as an error to throw: the engine's codes kept, so callers
// still tell a lock conflict or a lost connection apart.
db::Error ErrorRechazo(const std::exception &e, const std::string &registro);

// Runs save() inside a savepoint of the command's transaction (started when
// idle). A throw undoes what save() wrote and reaches the caller as
// ErrorRechazo; a user's cancel (EAbort) and an error whose box was already
// shown (EErrorMostrado) are undone too and pass as they are. A normal return
// keeps it. Returns what save() returns.
template <class F>
decltype(auto) GuardarEntero(db::Command &c, const std::string &registro, F &&save)
{
    db::Savepoint sp(c.transaction());
    const auto deshacer = [&] {
        c.close();
        try {
            sp.rollback();
        } catch (const db::Error &) {
            // The connection is gone: nothing of the save can have been kept.
        }
    };
    try {
        decltype(auto) result = std::forward<F>(save)();
        sp.release();
        return result;
    } catch (const EAbort &) {
        deshacer();
        throw;
    } catch (const EErrorMostrado &) {
        deshacer();
        throw;
    } catch (const std::exception &e) {
        deshacer();
        throw ErrorRechazo(e, registro);
    }
}

// The same for a save that reports its own refusal, as the documents and some
// masters do: the refusal is undone, shown in an error box with the Spanish
// text that names the record, and the save returns 0; a user's cancel and an
// error already shown return 0 without a box.
template <class F>
int GuardarEnteroMostrando(db::Command &c, const std::string &registro, F &&save)
{
    try {
        return GuardarEntero(c, registro, std::forward<F>(save));
    } catch (const EAbort &) {
        return 0;
    } catch (const EErrorMostrado &) {
        return 0;
    } catch (const db::Error &e) {
        ShowCustomMessage(e.what(), "Error", mb::IconError);
        return 0;
    }
}

}  // namespace framework
