#pragma once
// One row of the table scripts/bench prints, tab-separated:
//   measure  open-orders  open-lines  samples  median  p95  unit  goal
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace benchtable {

struct Figure {
    std::string measure;
    int orders = 0, lines = 0;
    std::vector<double> samples;
    std::string unit, goal;
};

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = p * (static_cast<double>(v.size()) - 1);
    const auto lo = static_cast<std::size_t>(rank);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

// A figure as the table shows it: one decimal.
inline std::string Fixed(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

inline void Print(const Figure &f)
{
    std::printf("%s\t%d\t%d\t%zu\t%.1f\t%.1f\t%s\t%s\n", f.measure.c_str(), f.orders, f.lines, f.samples.size(),
                Percentile(f.samples, 0.5), Percentile(f.samples, 0.95), f.unit.c_str(), f.goal.c_str());
    std::fflush(stdout);
}

}  // namespace benchtable
