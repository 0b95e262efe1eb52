#pragma once
// A step of a benchmark measured sample by sample: its wall times in
// milliseconds and the statements the engine prepared and ran in its last
// sample (db::contadoresSentencias).
#include "db/Contadores.h"

#include <chrono>
#include <vector>

namespace benchtable {

struct Paso {
    std::vector<double> ms;
    db::ContadoresSentencias sentencias;  // of the last sample
};

// Runs `accion` once as a sample of `p`.
template <class Accion>
void Medir(Paso &p, Accion &&accion) {
    using Clock = std::chrono::steady_clock;
    const db::ContadoresSentencias c0 = db::contadoresSentencias();
    const auto t0 = Clock::now();
    accion();
    p.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    const db::ContadoresSentencias c1 = db::contadoresSentencias();
    p.sentencias = {c1.preparadas - c0.preparadas, c1.ejecutadas - c0.ejecutadas};
}

}  // namespace benchtable
