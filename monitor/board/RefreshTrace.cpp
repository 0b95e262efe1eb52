#include "monitor/board/RefreshTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Opened once, on the first refresh; lines are flushed as they are written so
// a reader in another process sees each one at once.
std::FILE *TraceFile()
{
    static std::FILE *file = [] {
        const char *path = std::getenv("ZELTORA_TRACE_REFRESH");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

}  // namespace

bool TRefreshTrace::Enabled()
{
    return TraceFile() != nullptr;
}

std::int64_t TRefreshTrace::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TRefreshTrace::TRefreshTrace()
{
    if (Enabled()) start_ = NowNs();
}

TRefreshTrace::~TRefreshTrace()
{
    if (std::FILE *f = TraceFile()) {
        std::fprintf(f, "refresh %lld %lld\n", static_cast<long long>(start_), static_cast<long long>(NowNs()));
        std::fflush(f);
    }
}
