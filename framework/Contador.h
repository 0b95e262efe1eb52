#pragma once
// A stored counter moved by an amount (a warehouse's stock, a customer's or
// supplier's balance): the one kind of write two terminals' honest saves
// meet on without either taking anything of the other's.
#include "framework/SqlEscritura.h"

#include <chrono>
#include <string>
#include <vector>

namespace framework {

// How long a counter's write waits, in all, for another terminal's change of
// the same row to end.
inline constexpr std::chrono::milliseconds kEsperaContador{1000};

// Ejecutar for an UPDATE that moves stored counters by amounts
// ("SET STOCK = STOCK - :cantidad"): when another terminal's transaction
// holds a change of the row, the engine undoes the statement alone, so it
// pauses a few milliseconds (longer each time) and runs it again, once that
// change is committed or undone, for at most kEsperaContador; then the
// conflict reaches the save as usual. Only for writes that add to what is
// stored: a write that decides on what it reads must not wait for it.
int EjecutarContador(db::Statement &s, const std::vector<std::string> &sql, const SqlParams &params);

}  // namespace framework
