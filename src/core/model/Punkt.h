#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kuvo {

// Fixed-capacity text that is always terminated inside its storage. Keeps
// oPunkt trivially copyable, so projects of millions of points copy fast.
template <std::size_t N>
class FixedText {
public:
    FixedText() { buf_[0] = '\0'; }
    FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit by design
    FixedText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    // Longer texts are cut to the capacity.
    void assign(std::string_view s) {
        const std::size_t n = std::min(s.size(), N);
        // memmove: the text may come from this very buffer.
        if (n > 0) std::memmove(buf_, s.data(), n);
        buf_[n] = '\0';
    }
    const char* c_str() const { return buf_; }
    std::string_view view() const { return std::string_view(buf_); }
    std::string str() const { return std::string(buf_); }
    std::size_t size() const { return std::strlen(buf_); }
    bool empty() const { return buf_[0] == '\0'; }
    static constexpr std::size_t capacity() { return N; }
    bool operator==(const FixedText& o) const { return view() == o.view(); }
    bool operator==(std::string_view o) const { return view() == o; }

private:
    char buf_[N + 1];
};

constexpr std::size_t kCodeLength = 9;
constexpr std::size_t kNameLength = 80;
constexpr float kNoHeight = -9999.0f;  // heights at or below this are unknown

// Whether x, y can be a position: degrees on the globe for a geographic
// project, metres (the easting with its zone prefix) within ten times the
// globe for a projected one. Beyond that a conversion gives no number.
inline bool PlausiblePosition(bool geographic, double x, double y) {
    const double xMax = geographic ? 360.0 : 1e8, yMax = geographic ? 90.0 : 1e8;
    return std::fabs(x) <= xMax && std::fabs(y) <= yMax;  // false for NaN too
}

// One measured point. Texts are code page 1252.
struct oPunkt {
    FixedText<kCodeLength> code;
    FixedText<kNameLength> name;
    double x = 0;  // easting incl. zone prefix, or longitude
    double y = 0;  // northing, or latitude
    float height = 0;
    int sats = 0;
    float dop = 0;
    int type = 0;
    int solution = 0;  // 0 GPS/DGPS, 1 float, 2 fixed
    int mode = 0;      // 0 line recording, 16 end of line, else point measurement
    int epochs = 0;
    std::uint16_t extra = 0;
    double time = 0;  // Julian Date (UTC), 0 = none
    int ref = -1;     // index of the same-named point in the comparison set

    bool HasHeight() const { return height > kNoHeight; }
};

}  // namespace kuvo
