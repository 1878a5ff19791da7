#include "gnss/NmeaSentence.h"

#include <charconv>
#include <cmath>

#include "base/Text.h"

namespace kuvo {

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
    if (field.empty() || field.front() == '-' || field.front() == '+') return false;
    // Fixed-point only and the whole field: "4807.0*3A" or "1e5" is a
    // garbled field, not an angle.
    double v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return false;
    const double d = std::trunc(v / 100.0);
    degrees = d + (v - 100.0 * d) / 60.0;
    return std::isfinite(degrees);
}

namespace {
bool SignedAngle(std::string_view value, std::string_view hemisphere, char positive, char negative, double limit,
                 double& out) {
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative)) return false;
    double a = 0;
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
    auto pair = [&](std::size_t at) {
        return at < time.size() ? static_cast<int>(LeadingInt(time.substr(at, 2))) : 0;
    };
    return pair(0) * 3600 + pair(2) * 60 + pair(4);
}

int NmeaChecksum(std::string_view sentence) {
    int sum = 0;
    for (std::size_t i = 1; i < sentence.size() && sentence[i] != '*'; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return sum;
}

bool NmeaChecksumValid(std::string_view sentence) {
    const std::size_t star = sentence.find('*');
    if (star == std::string_view::npos || sentence.size() - star < 3) return false;
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    const int high = hex(sentence[star + 1]), low = hex(sentence[star + 2]);
    return high >= 0 && low >= 0 && high * 16 + low == NmeaChecksum(sentence);
}

}  // namespace kuvo
