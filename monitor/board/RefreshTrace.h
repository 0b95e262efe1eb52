#pragma once
// When ZELTORA_TRACE_REFRESH names a file, every board refresh appends one
// line to it when it ends: "refresh <start ns> <end ns>", both on the
// machine's monotonic clock, which other processes read too. The benchmarks
// time order-to-screen and tap-to-feedback with it; without the variable a
// refresh costs one branch.
//
// Put one on the stack at the top of the refresh: it stamps the start when it
// is made and writes the line when it goes.
#include <cstdint>

class TRefreshTrace {
public:
    TRefreshTrace();
    ~TRefreshTrace();
    TRefreshTrace(const TRefreshTrace &) = delete;
    TRefreshTrace &operator=(const TRefreshTrace &) = delete;

    static bool Enabled();
    // Nanoseconds of the monotonic clock (CLOCK_MONOTONIC, std::chrono::steady_clock).
    static std::int64_t NowNs();

private:
    std::int64_t start_ = 0;
};
