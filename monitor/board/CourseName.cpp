/*
 * Turns course numbers into header texts and second counts into minute and second texts.
 */
#include "monitor/board/CourseName.h"

#include <array>

std::string CourseName(int course)
{
    static const std::array<const char *, 10> names = {"PRIMEROS", "SEGUNDOS", "TERCEROS", "CUARTOS", "QUINTOS",
                                                       "SEXTOS",   "SÉPTIMOS", "OCTAVOS",  "NOVENOS", "DÉCIMOS"};
    // The range check keeps the index within 0 to 9: course 1 reads names[0].
    if (course >= 1 && course <= 10) return names[course - 1];
    if (course > 10) return std::to_string(course);
    return {};
}

namespace {
std::string TwoDigits(std::int64_t n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}
}  // namespace

std::string SecondsToMinSec(std::int64_t seconds)
{
    if (seconds < 0) seconds = 0;
    if (seconds < 60) return "00:" + TwoDigits(seconds);
    // For 65 seconds, 65 / 60 gives "01" and the remainder 5 gives "05".
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}
