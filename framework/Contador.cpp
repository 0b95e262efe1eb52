/*
 * Runs a counter's update again after a conflict or a denied lock, with doubling pauses; other
 * errors and a lost connection are rethrown at once.
 */
#include "framework/Contador.h"

#include "db/Error.h"

#include <algorithm>
#include <thread>

namespace framework {

int EjecutarContador(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params) {
    using std::chrono::milliseconds;
    const auto hasta = std::chrono::steady_clock::now() + kEsperaContador;
    milliseconds pausa{2};
    for (;;) {
        try {
            return Ejecutar(s, sql, params);
        } catch (const db::Error &e) {
            if (e.connectionLost() || !(e.updateConflict() || e.lockDenied())) throw;
            // Counts the coming pause too, so no sleep (2, 4, 8 … 64, 64 ms) ends past the limit.
            if (std::chrono::steady_clock::now() + pausa > hasta) throw;
            std::this_thread::sleep_for(pausa);
            pausa = std::min(pausa * 2, milliseconds{64});
        }
    }
}

}  // namespace framework
