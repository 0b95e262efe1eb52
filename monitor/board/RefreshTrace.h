#pragma once
// When ZELTORA_TRACE_REFRESH names a file, the program appends one line to it
// for each moment the benchmarks time: "<tag> <start ns> <end ns>", both on
// the machine's monotonic clock, which other processes read too. Tags:
//   refresh  a board refresh, from its request to the built board
//   read     the board reader's read of a refresh, on its thread
//   commit   the commit of a state change
//   login    the touch login shown (start and end are the same moment)
//   full     a read of the board that read the monitor's open lines whole,
//   quick    one that read again only the orders that changed; both with a
//            fourth number, the orders read: "<tag> <start> <end> <orders>"
// Without the variable a trace costs one branch.
//
// Put one on the stack around what is timed: it stamps the start when it is
// made and writes the line when it goes.
#include <cstdint>

class TRefreshTrace {
public:
    explicit TRefreshTrace(const char *tag = "refresh");
    ~TRefreshTrace();
    TRefreshTrace(const TRefreshTrace &) = delete;
    TRefreshTrace &operator=(const TRefreshTrace &) = delete;

    static bool Enabled();
    // Nanoseconds of the monotonic clock (CLOCK_MONOTONIC, std::chrono::steady_clock).
    static std::int64_t NowNs();
    // A line for a span measured elsewhere.
    static void Write(const char *tag, std::int64_t start, std::int64_t end);
    // A span with a count after it.
    static void Write(const char *tag, std::int64_t start, std::int64_t end, long long count);
    // A line for a moment.
    static void Mark(const char *tag);

private:
    const char *tag_;
    std::int64_t start_ = 0;
};
