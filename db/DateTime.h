#pragma once
// Local wall-clock date-time, the one date type of the code base.
//
// The value is a count of days since 1899-12-30 00:00 with the time of day as
// the fraction, so the date arithmetic of the business rules ("now minus the
// send time", "plus 2 hours") is plain arithmetic on days. It maps one to one
// onto Firebird's TIMESTAMP (no time zone), with a resolution of 100 µs.
#include <compare>
#include <cstdint>
#include <string>

namespace db {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int msec = 0);
    static DateTime fromParts(const DateParts &p);
    static DateTime now();    // local time
    static DateTime today();  // local date, midnight

    DateParts parts() const;
    constexpr double days() const { return days_; }
    DateTime date() const;  // midnight of the same day
    double timeOfDay() const;  // fraction of a day
    int dayOfWeek() const;     // 1 = Sunday .. 7 = Saturday

    DateTime addSeconds(double s) const { return DateTime(days_ + s / 86400.0); }
    DateTime addDays(double d) const { return DateTime(days_ + d); }
    DateTime addMonths(int months) const;
    // Whole seconds from this to later (positive when later is after this).
    std::int64_t secondsTo(const DateTime &later) const;

    // "yyyy-mm-dd hh:mm:ss.zzz"; stable and sortable, for logs and tests.
    std::string toIso() const;
    // Format with d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, zzz tokens; other text verbatim.
    std::string format(const std::string &pattern) const;

    static bool isValidDate(int year, int month, int day);

    friend constexpr auto operator<=>(const DateTime &, const DateTime &) = default;
    friend constexpr bool operator==(const DateTime &, const DateTime &) = default;
    friend constexpr double operator-(const DateTime &a, const DateTime &b) { return a.days_ - b.days_; }

private:
    double days_ = 0.0;
};

}  // namespace db
