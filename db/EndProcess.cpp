/*
 * Flushes stdio, then ends without running static destructors.
 */
#include "db/EndProcess.h"

#include <cstdio>
#include <cstdlib>

namespace db {

void endProcess(int status)
{
    // Null means all output streams; _Exit may flush none.
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace db
