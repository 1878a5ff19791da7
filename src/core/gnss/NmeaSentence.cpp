/*
 * Helpers that cut NMEA sentences into comma fields, read ddmm.mmmm angles with their hemisphere
 * sign, read time and date fields, place a time of day on the nearest UTC date, and compute or
 * verify the exclusive-or checksum. The functions share no state. Callers split a sentence with
 * NmeaFields and hand single fields to the readers.
 */
#include "gnss/NmeaSentence.h"

#include <charconv>
#include <cmath>

#include "base/Text.h"

namespace kuvo {

// Clearing first lets one object be reused line after line. An empty sentence gives no fields,
// while n commas always give n + 1 fields: "a,,b" gives "a", "" and "b", and a trailing comma
// gives an empty last field.
void NmeaFields::Split(std::string_view sentence) {
    fields_.clear();
    if (sentence.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = sentence.find(',', start);
        if (comma == std::string_view::npos) {
            fields_.push_back(sentence.substr(start));
            return;
        }
        fields_.push_back(sentence.substr(start, comma - start));
        start = comma + 1;
    }
}

bool NmeaAngle(std::string_view field, double& degrees) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    // A sign is refused because the hemisphere field carries it; blanks around the number are
    // tolerated.
    if (field.empty() || field.front() == '-' || field.front() == '+') return false;
    // Fixed-point only and the whole field: "4807.0*3A" or "1e5" is a
    // garbled field, not an angle.
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return false;
    // For example, "4807.038" gives v = 4807.038 and d = 48, which leaves 7.038 minutes, so the
    // result is 48 + 7.038 / 60 = 48.1173 degrees.
    const double d = std::trunc(v / 100.0);
    degrees = d + (v - 100.0 * d) / 60.0;
    return std::isfinite(degrees);
}

namespace {
bool SignedAngle(std::string_view value, std::string_view hemisphere, char positive, char negative, double limit,
                 double& out) {
    // Exactly one character is accepted, and it must be upper case, so "n" or "NS" fail.
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) return false;
    double a = 0;
    // The limit applies to the unsigned angle, so "9100.0" (91 degrees) fails for a latitude.
    if (!NmeaAngle(value, a) || a > limit) return false;
    out = hemisphere[0] == negative ? -a : a;
    return true;
}
}  // namespace

bool NmeaLatitude(std::string_view value, std::string_view hemisphere, double& latitude) {
    return SignedAngle(value, hemisphere, 'N', 'S', 90.0, latitude);
}

bool NmeaLongitude(std::string_view value, std::string_view hemisphere, double& longitude) {
    return SignedAngle(value, hemisphere, 'E', 'W', 180.0, longitude);
}

int NmeaTimeToSeconds(std::string_view time) {
    // A pair that starts past the end counts 0: "1234" gives 12 * 3600 + 34 * 60 + 0 = 45240.
    auto pair = [&](std::size_t at) { return at < time.size() ? static_cast<int>(LeadingInt(time.substr(at, 2))) : 0; };
    return pair(0) * 3600 + pair(2) * 60 + pair(4);
}

bool NmeaDate(std::string_view field, int& day, int& month, int& year) {
    if (field.size() < 6) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (field[i] < '0' || field[i] > '9') return false;
    day = static_cast<int>(LeadingInt(field.substr(0, 2)));
    month = static_cast<int>(LeadingInt(field.substr(2, 2)));
    const int yy = static_cast<int>(LeadingInt(field.substr(4, 2)));
    // A two-digit year of 80 gives 1980, and 79 gives 2079.
    year = yy >= 80 ? 1900 + yy : 2000 + yy;
    // Only the ranges are checked, not the number of days in the month.
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

double NmeaTimeNear(std::string_view time, double referenceJd) {
    if (time.size() < 6 || !std::isfinite(referenceJd) || referenceJd <= 0) return 0;
    for (std::size_t i = 0; i < 6; ++i)
        if (time[i] < '0' || time[i] > '9') return 0;
    const double hours = LeadingInt(time.substr(0, 2)), minutes = LeadingInt(time.substr(2, 2));
    double seconds = LeadingDouble(time.substr(4));
    // A seconds value up to just below 61 is accepted, which leaves room for a leap second.
    if (hours > 23 || minutes > 59 || !(seconds >= 0 && seconds < 61)) return 0;
    // A Julian day begins at noon: the UTC date's midnight is at .5.
    const double midnight = std::floor(referenceJd - 0.5) + 0.5;
    const double dayFraction = (hours * 3600 + minutes * 60 + seconds) / 86400;
    double best = midnight + dayFraction;
    // With the reference at 23:59 and the time "000010", the same-day candidate lies almost a
    // whole day before it, while the next day's candidate lies about a minute after it, so the
    // next day is chosen.
    for (const double shift : {-1.0, 1.0})
        if (std::fabs(midnight + shift + dayFraction - referenceJd) < std::fabs(best - referenceJd))
            best = midnight + shift + dayFraction;
    return best;
}

int NmeaChecksum(std::string_view sentence) {
    int sum = 0;
    // The loop starts at index 1 so that the leading "$" is not part of the sum.
    for (std::size_t i = 1; i < sentence.size() && sentence[i] != '*'; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return sum;
}

bool NmeaChecksumValid(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    // At least two characters must follow the "*"; anything after those two is ignored.
    if (star == std::string_view::npos || sentence.size() - star < 3) return false;
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    const int high = hex(sentence[star + 1]), low = hex(sentence[star + 2]);
    // Upper and lower case hex digits both verify.
    return high >= 0 && low >= 0 && high * 16 + low == NmeaChecksum(sentence);
}

}  // namespace kuvo
