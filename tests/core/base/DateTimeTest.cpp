/*
 * Tests the conversion between calendar dates and Julian Dates, the text form dd.mm.yyyy_hh:mm:ss,
 * and reading such text back in day-first and year-first layouts. Each date case is checked in
 * both directions, formatting is checked against parsing for every second of a day, and impossible
 * or absurd input must give a zero date or a finite value.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kuvo {
namespace {

struct DateCase {
    const char* what;
    int day, month, year;
    double hours;
    double jd;
    int weekday;  // 0 Monday
};

TEST(JulianDate, ConvertsCalendarDatesBothWays) {
    // Julian days begin at noon, so noon of 1 January 2000 is the whole number 2451545 and
    // midnight two days later ends in .5. 4 and 15 October 1582 are one Julian day apart because
    // the Gregorian calendar starts between them.
    const std::vector<DateCase> cases = {
        {"J2000 epoch", 1, 1, 2000, 12.0, 2451545.0, 5},
        {"Monday after", 3, 1, 2000, 0.0, 2451546.5, 0},
        {"evening", 1, 1, 2000, 18.0, 2451545.25, 5},
        {"leap day", 29, 2, 2024, 6.0, 2460369.75, 3},
        {"first Gregorian day", 15, 10, 1582, 0.0, 2299160.5, 4},
        {"last Julian-calendar day", 4, 10, 1582, 0.0, 2299159.5, 3},
        {"Julian calendar, year 333", 27, 1, 333, 12.0, 1842713.0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int weekday = -1;
        EXPECT_DOUBLE_EQ(ToJulian(c.day, c.month, c.year, c.hours, &weekday), c.jd);
        EXPECT_EQ(weekday, c.weekday);

        const oDateTime d = FromJulian(c.jd);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.year, c.year);
        // Hours come back through a double, so they are compared within a millionth of an hour.
        EXPECT_NEAR(d.hours, c.hours, 1e-6);
        EXPECT_EQ(d.weekday, c.weekday);
    }
}

TEST(JulianDate, GivesNoCalendarForImpossibleTimes) {
    for (double jd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        // Non-finite or far too large Julian Dates give an all-zero date rather than an overflowed
        // one.
        const oDateTime d = FromJulian(jd);
        EXPECT_EQ(d.day, 0);
        EXPECT_EQ(d.month, 0);
        EXPECT_EQ(d.year, 0);
        EXPECT_EQ(FormatDateTime(jd), "00.00.0000_00:00:00");
    }
    int weekday = -1;
    // A NaN hour passes through as a NaN Julian Date, and the test expects weekday 0 in that case.
    EXPECT_TRUE(std::isnan(ToJulian(1, 1, 2000, std::nan(""), &weekday)));
    EXPECT_EQ(weekday, 0);
}

TEST(JulianDate, FormatsPointTimes) {
    EXPECT_EQ(FormatDateTime(2451545.0), "01.01.2000_12:00:00");
    EXPECT_EQ(FormatDateTime(ToJulian(24, 12, 2023, HoursOf(7, 5, 9.0))), "24.12.2023_07:05:09");
    // Truncated, not rounded up into the next minute.
    EXPECT_EQ(FormatDateTime(ToJulian(1, 1, 2000, HoursOf(10, 20, 59.9999))), "01.01.2000_10:20:59");
}

TEST(JulianDate, NowIsTheSystemTimeInUtc) {
    // The Unix epoch, midnight of 1 January 1970 UTC, is Julian Date 2440587.5, and each second
    // adds 1/86400.
    const auto julianOf = [](std::time_t t) { return 2440587.5 + t / 86400.0; };
    const std::time_t before = std::time(nullptr);
    const double now = NowJulian();
    const std::time_t after = std::time(nullptr);
    const double second = 1.0 / 86400.0;
    // Allows a tenth of a second beyond the two system-clock readings taken around the call.
    EXPECT_GE(now, julianOf(before) - second / 10);
    EXPECT_LE(now, julianOf(after) + second / 10);
}

// The text copied into a buffer of its own size, so the sanitizer sees any
// read beyond it.
double ParseExact(const std::string& text, int layout) {
    std::unique_ptr<char[]> buf(new char[text.size() + 1]);
    std::copy(text.begin(), text.end(), buf.get());
    return ParseDateTime(std::string_view(buf.get(), text.size()), layout);
}

struct ParseCase {
    std::string text;
    int layout;
    int day, month, year, hour, minute;
    double seconds;
};

TEST(JulianDate, ReadsDateTimeTextsIncludingShortOnes) {
    // Each expected value is ToJulian of the listed parts, with missing trailing parts as zero. So
    // "1.2.24", "_" and "" compare equal to the Julian Dates of mostly zero parts.
    const std::vector<ParseCase> cases = {
        {"01.01.2000_12:00:00", kDayFirst, 1, 1, 2000, 12, 0, 0.0},
        {"15.03.2021_08:30:15.25", kDayFirst, 15, 3, 2021, 8, 30, 15.25},
        {"2021-03-15T08:30:15.25Z", kYearFirst, 15, 3, 2021, 8, 30, 15.25},
        {" 1. 2.2000_ 3: 4: 5", kDayFirst, 1, 2, 2000, 3, 4, 5.0},
        {"01.01.2000", kDayFirst, 1, 1, 2000, 0, 0, 0.0},
        {"01.01.2000_10", kDayFirst, 1, 1, 2000, 10, 0, 0.0},
        {"01.01.2000_10:3", kDayFirst, 1, 1, 2000, 10, 3, 0.0},
        {"1.2.24", kDayFirst, 1, 0, 0, 0, 0, 0.0},
        {"_", kDayFirst, 0, 0, 0, 0, 0, 0.0},
        {"", kDayFirst, 0, 0, 0, 0, 0, 0.0},
        {"2021", kYearFirst, 0, 0, 2021, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_DOUBLE_EQ(ParseExact(c.text, c.layout),
                         ToJulian(c.day, c.month, c.year, HoursOf(c.hour, c.minute, c.seconds)));
    }
}

TEST(JulianDate, ReadsBackWhatItFormats) {
    const double jd = ToJulian(31, 12, 1999, HoursOf(23, 59, 58.5));
    EXPECT_EQ(FormatDateTime(ParseDateTime(FormatDateTime(jd), kDayFirst)), "31.12.1999_23:59:58");
    // 58.5 seconds is shown as 58, yet a time only ten microseconds short of midnight is shown as
    // the next day. A time a tenth of a millisecond short of a minute stays truncated instead.
    EXPECT_EQ(FormatDateTime(ToJulian(31, 12, 1999, HoursOf(23, 59, 59.99999))), "01.01.2000_00:00:00");
}

TEST(JulianDate, EverySecondOfADaySurvivesARoundTrip) {
    // A point time shown and read back (the point dialog does this on OK)
    // must not lose a second to the rounding noise of the Julian Date.
    int lost = 0;
    for (int s = 0; s < 86400; ++s) {
        char text[32];
        // s = 3725, for example, gives 01:02:05.
        std::snprintf(text, sizeof text, "15.03.2021_%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        if (FormatDateTime(ParseDateTime(text, kDayFirst)) != text) ++lost;
    }
    EXPECT_EQ(lost, 0);
}

TEST(JulianDate, SurvivesAbsurdNumbersInDateTexts) {
    const double jd = ParseExact("99999999999.99999999999.99999999999_1", kDayFirst);
    (void)jd;  // any value; it must just not overflow
    // INT_MIN in every field must still give a finite Julian Date.
    EXPECT_TRUE(std::isfinite(ParseExact("-2147483648.-2147483648.-2147483648", kDayFirst)));
}

}  // namespace
}  // namespace kuvo
