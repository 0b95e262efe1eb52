#pragma once
// How many statements this process has prepared and run, on every
// connection: benchmarks read them to show what an operation costs the
// engine. Counting is a relaxed atomic increment.
#include <cstdint>

namespace db {

struct ContadoresSentencias {
    std::uint64_t preparadas = 0;  // texts sent to the engine to prepare
    std::uint64_t ejecutadas = 0;  // executions, queries opened included
};

ContadoresSentencias contadoresSentencias();

}  // namespace db
