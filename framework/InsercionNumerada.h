#pragma once
// A row numbered first-free (a due date's id, a movement within its due
// date, a customer voucher, a new line or contact under its owner) takes the
// number this terminal sees free. Another terminal may be storing a row under
// the same number at that moment, which this one cannot see until it
// commits: the insert then meets that row's key. That is no reason to refuse
// an honest save, so the row takes the next free number and is inserted
// again, inside the same save, a bounded number of times. Alone, it keeps
// the number it was given.
//
//     framework::InsertarNumerado(s, "VENCIMIENTO", VENCIMIENTO_,
//                                 [&](int desde) { return CodigoLibreDesde(q, desde); },
//                                 [&] { return framework::Ejecutar(s, {"INSERT INTO VENCIMIENTO …"}, Parametros()); });
#include "db/Query.h"
#include "db/Transaction.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace framework {

// How many times a numbered row is tried before the clash is the refusal.
inline constexpr int kIntentosNumero = 8;

// Whether the engine refused a row of `tabla` (its name as the engine keeps
// it, upper case) because another row holds the same primary or unique key.
bool ClaveRepetida(const std::exception &e, const std::string &tabla);

// The first free number from a given one on, as the numbering's own query
// sees it; none when no number is left.
using NumeroLibreDesde = std::function<std::optional<int>(int desde)>;

// Runs `insertar`, the insert of a row of `tabla` under `numero`, inside a
// savepoint of the command's transaction. When another row already holds
// that key (ClaveRepetida), the try is undone, `numero` becomes the first
// free number after it (`libre(numero + 1)`) and the row is inserted again,
// at most kIntentosNumero times in all; any other error, the last clash or no
// number left reaches the caller as it came, the try undone. `insertar`
// binds `numero` as it stands on each try. Returns what `insertar` returns.
template <class Numero, class F>
std::invoke_result_t<F> InsertarNumerado(db::Command &c, const std::string &tabla, Numero &numero,
                                         const NumeroLibreDesde &libre, F &&insertar)
{
    for (int intento = 1;; ++intento) {
        db::Savepoint sp(c.transaction());
        try {
            std::invoke_result_t<F> result = insertar();
            sp.release();
            return result;
        } catch (const std::exception &e) {
            c.close();
            sp.rollback();
            if (intento == kIntentosNumero || !ClaveRepetida(e, tabla)) throw;
            const std::optional<int> siguiente = libre(static_cast<int>(numero) + 1);
            if (!siguiente) throw;
            numero = static_cast<Numero>(*siguiente);
        }
    }
}

}  // namespace framework
