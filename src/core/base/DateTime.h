#pragma once
// Calendar dates <-> Julian Date, the form in which points carry their time,
// and the text form "DD.MM.YYYY_hh:mm:ss". Dates before 5 October 1582 are
// Julian-calendar dates, later ones Gregorian. Weekday numbers run from
// 0 (Monday) to 6 (Sunday).
#include <string>
#include <string_view>

namespace kuvo {

struct oDateTime {
    int day = 0;
    int month = 0;
    int year = 0;
    double hours = 0.0;  // of the day
    int weekday = 0;
};

// Remainder of x / n with the sign of x.
double Mod(double x, double n);

double HoursOf(int hour, int minute, double seconds);

double ToJulian(int day, int month, int year, double hours, int* weekday = nullptr);
// A JD that is not finite or lies beyond any calendar the program can show
// gives all fields 0.
oDateTime FromJulian(double jd);

// The current UTC time, whole seconds.
double NowJulian();

// "%02d.%02d.%04d_%02d:%02d:%02d"; seconds are truncated, not rounded.
std::string FormatDateTime(double jd);

enum DateLayout : int {
    kDayFirst = 0,   // "DD.MM.YYYY_hh:mm:ss[.fff]", as FormatDateTime writes
    kYearFirst = 1,  // "YYYY-MM-DDThh:mm:ss[.fff]", ISO 8601
};
// Reads each number from its fixed column; a part missing from a short text
// counts as 0.
double ParseDateTime(std::string_view text, int layout);

}  // namespace kuvo
