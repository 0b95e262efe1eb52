/*
 * Appends timing lines to a trace file named by an environment variable, and does nothing when it
 * is unset, empty or the file cannot be opened. An object takes the start time when made and hands
 * tag, start and end to Write when destroyed. Write and Mark end in WriteLine, which formats and
 * flushes under one lock.
 */
#include "monitor/board/RefreshTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Opened once, on the first trace; lines are flushed as they are written so
// a reader in another process sees each one at once.
std::FILE *TraceFile()
{
    static std::FILE *file = [] {
        const char *path = std::getenv("ZELTORA_TRACE_REFRESH");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

// A null count leaves out the fourth number, so a count of 0 can still be written.
void WriteLine(const char *tag, std::int64_t start, std::int64_t end, const long long *count)
{
    if (std::FILE *f = TraceFile()) {
        static std::mutex lock;  // the board's reader thread traces too
        std::lock_guard<std::mutex> guard(lock);
        if (count)
            std::fprintf(f, "%s %lld %lld %lld\n", tag, static_cast<long long>(start), static_cast<long long>(end),
                         *count);
        else
            std::fprintf(f, "%s %lld %lld\n", tag, static_cast<long long>(start), static_cast<long long>(end));
        std::fflush(f);
    }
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

void TRefreshTrace::Write(const char *tag, std::int64_t start, std::int64_t end)
{
    WriteLine(tag, start, end, nullptr);
}

void TRefreshTrace::Write(const char *tag, std::int64_t start, std::int64_t end, long long count)
{
    WriteLine(tag, start, end, &count);
}

void TRefreshTrace::Mark(const char *tag)
{
    if (!Enabled()) return;
    const std::int64_t now = NowNs();
    Write(tag, now, now);
}

TRefreshTrace::TRefreshTrace(const char *tag) : tag_(tag)
{
    // TraceFile keeps its first answer, so the destructor gets the same one; start_ stays 0 and
    // unused when tracing is off.
    if (Enabled()) start_ = NowNs();
}

TRefreshTrace::~TRefreshTrace()
{
    if (Enabled()) Write(tag_, start_, NowNs());
}
