#include "base/DateTime.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/Text.h"

namespace kuvo {
namespace {

// Beyond this every derived calendar field still fits an int (years ~ 3e8).
constexpr double kMaxJulian = 1e11;

// The remainder of the day number by 7, taken exactly: Mod(jd + 0.5, 7)
// comes out as 3.9999... for some Fridays and would truncate to Thursday.
int WeekdayOf(double jd) {
    const int w = static_cast<int>(std::fmod(std::floor(jd + 0.5), 7.0));
    return w < 0 ? w + 7 : w;
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The number at column pos, 0 when the text is shorter.
int IntAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? ClampToInt(LeadingInt(text.substr(pos))) : 0;
}

double DoubleAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? LeadingDouble(text.substr(pos)) : 0.0;
}

}  // namespace

double Mod(double x, double n) { return (x / n - std::trunc(x / n)) * n; }

double HoursOf(int hour, int minute, double seconds) { return hour + minute / 60.0 + seconds / 3600.0; }

double ToJulian(int day, int month, int year, double hours, int* weekday) {
    // Wide types: the numbers may come straight from a file.
    const long long y = month < 3 ? static_cast<long long>(year) - 1 : year;
    const long long m = month < 3 ? static_cast<long long>(month) + 12 : month;
    const bool julianCalendar = year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 5)));
    const long long b = julianCalendar ? -2 : y / 400 - y / 100;
    const double jd = std::trunc((m + 1) * 30.6001) + std::trunc(y * 365.25) + b + 1720996.5 + day + hours / 24.0;
    if (weekday) *weekday = std::isfinite(jd) && std::fabs(jd) < kMaxJulian ? WeekdayOf(jd) : 0;
    return jd;
}

oDateTime FromJulian(double jd) {
    oDateTime r;
    if (!std::isfinite(jd) || std::fabs(jd) > kMaxJulian) return r;
    r.weekday = WeekdayOf(jd);
    r.hours = 24.0 * Mod(jd - 0.5, 1.0);
    const double z = std::trunc(jd + 0.5);
    double a;
    if (z > 2299160.0) {
        const double alpha = std::trunc((z - 1867216.25) / 36524.25);
        a = alpha + z - std::trunc(alpha * 0.25) + 1525.0;
    } else {
        a = z + 1524.0;
    }
    const double c = std::trunc((a - 122.1) / 365.25);
    const double e = std::trunc((a - std::trunc(365.25 * c)) / 30.6001);
    r.day =
        static_cast<int>(a - std::trunc(365.25 * c) - std::trunc(30.6001 * e) + Mod(jd + 0.5 - r.hours / 24.0, 1.0));
    r.month = static_cast<int>(e < 14.0 ? e - 1.0 : e - 13.0);
    r.year = static_cast<int>(r.month > 2 ? c - 4716.0 : c - 4715.0);
    return r;
}

double NowJulian() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    return ToJulian(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, HoursOf(utc.tm_hour, utc.tm_min, utc.tm_sec));
}

std::string FormatDateTime(double jd) {
    oDateTime d = FromJulian(jd);
    // A Julian Date in days carries about 40 us of rounding noise, so a time
    // read as 12:00:00 comes back as 11:59:59.99996. Round to 0.1 ms before
    // the seconds are cut, or every save and reload would lose a second.
    long long t = std::llround(d.hours * 3600e4);
    if (t < 0) t = 0;
    if (t >= 864000000LL) {  // rounded up to midnight: the next day
        d = FromJulian(std::trunc(jd + 0.5) + 0.5);
        t = 0;
    }
    const int hour = static_cast<int>(t / 36000000);
    const int minute = static_cast<int>(t / 600000 % 60);
    const int second = static_cast<int>(t / 10000 % 60);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d_%02d:%02d:%02d", d.day, d.month, d.year, hour, minute, second);
    return buf;
}

double ParseDateTime(std::string_view text, int layout) {
    int day, month, year;
    if (layout == kYearFirst) {
        year = IntAt(text, 0);
        month = IntAt(text, 5);
        day = IntAt(text, 8);
    } else {
        day = IntAt(text, 0);
        month = IntAt(text, 3);
        year = IntAt(text, 6);
    }
    const double hours = HoursOf(IntAt(text, 11), IntAt(text, 14), DoubleAt(text, 17));
    return ToJulian(day, month, year, hours);
}

}  // namespace kuvo
