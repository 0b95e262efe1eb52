/*
 * Checks the date-time value type by building values from calendar parts and comparing the day
 * number, the parts read back, the text and the results of arithmetic with known answers. A value
 * is a count of days with the time of day as its fraction, so the tests pin down both where the
 * count starts and how fractions turn back into milliseconds. Each test makes its own values and
 * shares nothing with the others.
 */
#include "db/DateTime.h"
#include "db/Error.h"

#include <gtest/gtest.h>

using db::DateTime;

TEST(DateTime, DayZeroIsDelphiEpoch)
{
    EXPECT_EQ(DateTime::fromParts(1899, 12, 30).days(), 0.0);
    EXPECT_EQ(DateTime::fromParts(1900, 1, 1).days(), 2.0);
    EXPECT_EQ(DateTime::fromParts(2000, 1, 1).days(), 36526.0);
    // Noon is half a day, so 12 hours add 0.5 to the whole day number 36526.
    EXPECT_DOUBLE_EQ(DateTime::fromParts(2000, 1, 1, 12).days(), 36526.5);
}

TEST(DateTime, PartsRoundTrip)
{
    // The cases sit at the edges: a leap day, the last millisecond of a day, and 1850, which lies
    // before day zero and so has a negative day number.
    const struct {
        int y, mo, d, h, mi, s, ms;
    } cases[] = {{2024, 2, 29, 23, 59, 59, 999}, {1999, 12, 31, 0, 0, 0, 0}, {2038, 1, 19, 3, 14, 7, 500},
                 {1850, 6, 15, 6, 30, 0, 1},     {9999, 12, 31, 23, 59, 59, 999}};
    for (const auto &c : cases) {
        const db::DateParts p = DateTime::fromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms).parts();
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.mo);
        EXPECT_EQ(p.day, c.d);
        EXPECT_EQ(p.hour, c.h);
        EXPECT_EQ(p.minute, c.mi);
        EXPECT_EQ(p.second, c.s);
        EXPECT_EQ(p.msec, c.ms);
    }
}

TEST(DateTime, InvalidPartsThrow)
{
    EXPECT_THROW(DateTime::fromParts(2023, 2, 29), db::Error);
    EXPECT_THROW(DateTime::fromParts(2024, 13, 1), db::Error);
    EXPECT_THROW(DateTime::fromParts(2024, 1, 1, 24), db::Error);
    EXPECT_TRUE(DateTime::isValidDate(2000, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no leap day; 2000 divides by 400 and has one.
    EXPECT_FALSE(DateTime::isValidDate(1900, 2, 29));
}

TEST(DateTime, ArithmeticAndFormat)
{
    const DateTime t = DateTime::fromParts(2024, 1, 31, 22, 30, 15, 250);
    EXPECT_EQ(t.addSeconds(7200).toIso(), "2024-02-01 00:30:15.250");
    // January 31 plus one month has no matching day, so it is held to the last of February, the
    // 29th in 2024. Thirteen months back lands in December 2022, which does have a 31st.
    EXPECT_EQ(t.addMonths(1).toIso(), "2024-02-29 22:30:15.250");
    EXPECT_EQ(t.addMonths(-13).toIso(), "2022-12-31 22:30:15.250");
    EXPECT_EQ(t.date().toIso(), "2024-01-31 00:00:00.000");
    EXPECT_EQ(t.secondsTo(t.addSeconds(90.4)), 90);
    EXPECT_EQ(t.addSeconds(90).secondsTo(t), -90);
    EXPECT_EQ(t.dayOfWeek(), 4);  // a Wednesday
    EXPECT_EQ(DateTime::fromParts(2024, 1, 28).dayOfWeek(), 1);
    // Minutes are nn, because mm is the month: here mm gives 01 and nn gives 30.
    EXPECT_EQ(t.format("dd/mm/yyyy hh:nn:ss.zzz"), "31/01/2024 22:30:15.250");
    EXPECT_EQ(t.format("d/m/yy h:n"), "31/1/24 22:30");
    EXPECT_EQ(t.format("'Hoy es' dd"), "Hoy es 31");
    EXPECT_LT(t, t.addSeconds(1));
}

TEST(DateTime, AlmostMidnightRoundsToTheMillisecond)
{
    // 1e-10 of a day is about 8.6 microseconds, less than half a millisecond. Cutting the fraction
    // off instead of rounding would give the day before, at 23:59:59.999.
    const DateTime t(45000.0 - 1e-10);
    EXPECT_EQ(t.toIso(), DateTime(45000.0).toIso());
    EXPECT_EQ(t.date(), DateTime(45000.0));
}

TEST(DateTime, NowIsLocalWallClock)
{
    const DateTime a = DateTime::now();
    time_t raw = time(nullptr);
    tm local{};
    localtime_r(&raw, &local);
    const db::DateParts p = a.parts();
    EXPECT_EQ(p.year, local.tm_year + 1900);
    EXPECT_EQ(p.month, local.tm_mon + 1);
    // The hour may turn between the two clock readings; that is accepted only when the first one
    // was taken in minute 59.
    EXPECT_EQ(p.hour == local.tm_hour || p.minute == 59, true);
    EXPECT_EQ(DateTime::today(), a.date());
}
