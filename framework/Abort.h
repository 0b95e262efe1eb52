#pragma once
// The silent abort: unwinds the operation in progress without a message (the
// program's start-up ends quietly; an action just stops). Catchers that show
// errors must let it pass.
#include <exception>

struct EAbort : std::exception {
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Throws EAbort.
[[noreturn]] inline void Abort() { throw EAbort(); }
