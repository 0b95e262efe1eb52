#pragma once
// Texts of the board shared by the order panels, the line layout, the dish
// summary and the window's course list.
#include <cstdint>
#include <string>

// Course number to its name: 1 "PRIMEROS" … 10 "DÉCIMOS"; above 10 the
// number itself; below 1 (lines without course) an empty text.
std::string CourseName(int course);

// "mm:ss" with at least two digits each; minutes are not wrapped into hours
// (7507 gives "125:07"). Negative values count as 0.
std::string SecondsToMinSec(std::int64_t seconds);
