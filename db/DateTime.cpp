/*
 * Converts between calendar dates with a time of day and one double that counts days from
 * 1899-12-30, the fraction being the part of the day gone by. Values built from parts are checked
 * first, then turned into a day number plus milliseconds over the length of a day. Reading goes
 * the other way: the double is rounded to whole milliseconds, split by floor division into day and
 * rest, and the day is turned back into year, month and day. The text output and the month
 * arithmetic build on that split, so they agree on where a day ends.
 */
#include "db/DateTime.h"

#include "db/Error.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace db {

namespace {

constexpr std::int64_t msPerDay = 86400000;

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last in
    // its year.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 to land in the 400-year
    // era below it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11. The -3 wraps in unsigned arithmetic and still
    // gives the right index: December gives 9.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil, over the same March-based years. Day 0 becomes 719468, which is era 4,
// year 369 of it, day 306, month index 10: 1970-01-01.
void civilFromDays(std::int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t epochOffset = daysFromCivil(1899, 12, 30);

// The month must be 1 to 12, since it indexes the table unchecked.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return 29;
    return days[month - 1];
}

// Rounds toward minus infinity where / truncates, so moments before day 0 fall in the right day:
// -21600000 ms (-0.25 of a day) gives day -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The value rounded to whole milliseconds, so that 0.99999999 of a day reads as midnight
// of the next day instead of 23:59:59.999.
std::int64_t totalMs(double days)
{
    return std::llround(days * static_cast<double>(msPerDay));
}

}  // namespace

// The month range is tested before daysInMonth is reached, and the short circuit keeps a bad month
// out of its table.
bool DateTime::isValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (!isValidDate(year, month, day))
        throw Error(fmt::format("Fecha no válida: {:04}-{:02}-{:02}", year, month, day));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw Error(fmt::format("Hora no válida: {:02}:{:02}:{:02}.{:03}", hour, minute, second, msec));
    // 1900-01-01 is -25567 from 1970 and the offset is -25569, so it becomes day 2; at noon the
    // result is 2.5.
    const std::int64_t d = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - epochOffset;
    const std::int64_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    return DateTime(static_cast<double>(d) + static_cast<double>(ms) / static_cast<double>(msPerDay));
}

DateTime DateTime::fromParts(const DateParts &p)
{
    return fromParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
}

DateTime DateTime::now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm_sec may be 60 in a leap second, which fromParts would reject with a throw.
    return fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000));
}

DateTime DateTime::today()
{
    return now().date();
}

DateParts DateTime::parts() const
{
    const std::int64_t ms = totalMs(days_);
    const std::int64_t day = floorDiv(ms, msPerDay);
    // Between 0 and 86399999 even before day 0: -0.25 reads as 18:00 on 1899-12-29.
    std::int64_t rest = ms - day * msPerDay;
    DateParts p;
    civilFromDays(day + epochOffset, p.year, p.month, p.day);
    p.msec = static_cast<int>(rest % 1000);
    rest /= 1000;
    p.second = static_cast<int>(rest % 60);
    rest /= 60;
    p.minute = static_cast<int>(rest % 60);
    p.hour = static_cast<int>(rest / 60);
    return p;
}

// Rounds before cutting, so a value within half a millisecond of midnight gives the next day, as
// parts() does.
DateTime DateTime::date() const
{
    return DateTime(static_cast<double>(floorDiv(totalMs(days_), msPerDay)));
}

double DateTime::timeOfDay() const
{
    const std::int64_t ms = totalMs(days_);
    return static_cast<double>(ms - floorDiv(ms, msPerDay) * msPerDay) / static_cast<double>(msPerDay);
}

// 1 is Sunday and 7 is Saturday: day 0 gives (0 + 7 + 6) % 7 + 1 = 7. Adding 7 keeps the remainder
// of a negative day from going below zero.
int DateTime::dayOfWeek() const
{
    // Day 0 (1899-12-30) was a Saturday.
    const std::int64_t d = floorDiv(totalMs(days_), msPerDay);
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

// Keeps the time of day and shortens the day to fit the target month: 2024-01-31 plus 1 gives
// 2024-02-29. Negative counts go back; a year outside 1 to 9999 throws.
DateTime DateTime::addMonths(int months) const
{
    DateParts p = parts();
    // Months on one scale from year 0: January 2024 minus 1 is 24287, which splits into year 2023
    // and month 12.
    std::int64_t m = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    p.year = static_cast<int>(floorDiv(m, 12));
    p.month = static_cast<int>(m - static_cast<std::int64_t>(p.year) * 12) + 1;
    if (p.year < 1 || p.year > 9999)
        throw Error("Fecha fuera de rango");
    p.day = std::min(p.day, daysInMonth(p.year, p.month));
    return DateTime(fromParts(p.year, p.month, p.day).days() + timeOfDay());
}

// Whole seconds, the remainder dropped toward zero; negative when `later` is the earlier one.
std::int64_t DateTime::secondsTo(const DateTime &later) const
{
    return (totalMs(later.days_) - totalMs(days_)) / 1000;
}

std::string DateTime::toIso() const
{
    const DateParts p = parts();
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", p.year, p.month, p.day, p.hour, p.minute,
                       p.second, p.msec);
}

// Letters match in either case; m is always the month and n the minute. One letter prints without
// padding, a full run pads with zeros, and other characters are copied.
std::string DateTime::format(const std::string &pattern) const
{
    const DateParts p = parts();
    std::string out;
    std::size_t i = 0;
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char raw = pattern[i];
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        if (raw == '"' || raw == '\'') {  // quoted text goes out verbatim
            const std::size_t end = pattern.find(raw, i + 1);
            // A quote left open takes the rest of the pattern as text.
            const std::size_t stop = end == std::string::npos ? pattern.size() : end;
            out.append(pattern, i + 1, stop - i - 1);
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        std::size_t n = 0;
        switch (c) {
        case 'y':
            n = run('y');
            // The whole run of y is one field: three or more give four digits, fewer give the last
            // two.
            out += n >= 3 ? fmt::format("{:04}", p.year) : fmt::format("{:02}", p.year % 100);
            break;
        case 'm':
            // Takes at most two letters a turn; a longer run goes on as a new field.
            n = std::min<std::size_t>(run('m'), 2);
            out += n == 2 ? fmt::format("{:02}", p.month) : std::to_string(p.month);
            break;
        case 'd':
            n = std::min<std::size_t>(run('d'), 2);
            out += n == 2 ? fmt::format("{:02}", p.day) : std::to_string(p.day);
            break;
        case 'h':
            n = std::min<std::size_t>(run('h'), 2);
            out += n == 2 ? fmt::format("{:02}", p.hour) : std::to_string(p.hour);
            break;
        case 'n':
            n = std::min<std::size_t>(run('n'), 2);
            out += n == 2 ? fmt::format("{:02}", p.minute) : std::to_string(p.minute);
            break;
        case 's':
            n = std::min<std::size_t>(run('s'), 2);
            out += n == 2 ? fmt::format("{:02}", p.second) : std::to_string(p.second);
            break;
        case 'z':
            n = std::min<std::size_t>(run('z'), 3);
            out += n == 3 ? fmt::format("{:03}", p.msec) : std::to_string(p.msec);
            break;
        default:
            out += raw;
            n = 1;
        }
        i += n;
    }
    return out;
}

}  // namespace db
