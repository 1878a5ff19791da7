#include "base/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <charconv>
#include <climits>
#include <cmath>
#include <istream>

namespace kuvo {
namespace {

// One reader for both kinds of input; Source supplies Get() and Peek(), which
// return the next byte as 0..255 or EOF.
template <class Source>
std::string ReadLineFrom(Source& src) {
    std::string line;
    for (;;) {
        const int c = src.Get();
        if (c == EOF) return line;
        if (c == '\n') return line.empty() ? std::string(" ") : line;
        if (c <= 31 && c != '\t') continue;
        line.push_back(static_cast<char>(c));
        if (c == '>' && line.size() > 1000) return line;
        if (line.size() >= kMaxLineLength) {
            // A line end right at the cut belongs to this piece; without this
            // the caller would see an extra empty line.
            while (src.Peek() == '\r') src.Get();
            if (src.Peek() == '\n') src.Get();
            return line;
        }
    }
}

struct FileSource {
    std::FILE* f;
    int Get() { return getc_unlocked(f); }
    int Peek() {
        const int c = getc_unlocked(f);
        if (c != EOF) ungetc(c, f);
        return c;
    }
};

struct StreamSource {
    std::istream& in;
    std::streambuf* buf;
    int Get() { return Result(buf->sbumpc()); }
    int Peek() { return Result(buf->sgetc()); }
    int Result(std::streambuf::int_type c) {
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios::eofbit);
            return EOF;
        }
        return static_cast<unsigned char>(std::streambuf::traits_type::to_char_type(c));
    }
};

// Calls visit(field) for each field until it returns false.
template <class Visit>
void ForEachField(std::string_view text, char sep, Visit&& visit) {
    if (text.empty()) return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        if (!visit(text.substr(start, end - start))) return;
        start = end + 1;
        if (sep == ' ')
            while (start < text.size() && text[start] == ' ') ++start;
    }
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ReadLine(std::FILE* file) {
    if (!file) return {};
    flockfile(file);
    FileSource src{file};
    std::string line = ReadLineFrom(src);
    funlockfile(file);
    return line;
}

namespace {
struct ViewSource {
    std::string_view bytes;
    std::size_t& pos;
    int Get() { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : EOF; }
    int Peek() const { return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos]) : EOF; }
};
}  // namespace

std::string CLineReader::Next() { return std::string(NextView()); }

namespace {
// True when the bytes hold one below 32 other than a tab; eight at a time,
// as almost every line of a file has none.
bool HasControlByte(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // High bit of each byte below 0x20 (bytes of 0x80 and up never count).
        const std::uint64_t low = (w - 0x2020202020202020ULL) & ~w & 0x8080808080808080ULL;
        if (low != 0) break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c <= 31 && c != '\t') return true;
    }
    return false;
}
}  // namespace

std::string_view CLineReader::NextView() {
    const std::size_t start = pos_;
    // A line of at most 1000 bytes ending at a line feed can hit neither cut
    // of ReadLine; without other control bytes than CRs at its end it is the
    // bytes themselves.
    if (!midLine_ && start < bytes_.size()) {
        const std::size_t rest = std::min<std::size_t>(bytes_.size() - start, 1001);
        const void* lf = std::memchr(bytes_.data() + start, '\n', rest);
        const bool whole = lf || start + rest == bytes_.size();
        const std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data()) : bytes_.size();
        std::size_t stop = end;
        while (stop > start && bytes_[stop - 1] == '\r') --stop;
        if (whole && end - start <= 1000 && !HasControlByte(bytes_.data() + start, stop - start)) {
            pos_ = lf ? end + 1 : end;
            ++line_;
            if (stop == start) return lf ? std::string_view(" ") : std::string_view();
            return bytes_.substr(start, stop - start);
        }
    }
    ViewSource src{bytes_, pos_};
    scratch_ = ReadLineFrom(src);
    if (!midLine_ && pos_ > start) ++line_;
    // A piece that did not end at a line feed continues the same line.
    midLine_ = pos_ > start && bytes_[pos_ - 1] != '\n' && pos_ < bytes_.size();
    return scratch_;
}

std::string ReadLine(std::istream& in) {
    std::streambuf* buf = in.rdbuf();
    if (!buf) return {};
    StreamSource src{in, buf};
    return ReadLineFrom(src);
}

int FieldCount(std::string_view text, char separator) {
    int count = 0;
    ForEachField(text, separator, [&](std::string_view) {
        ++count;
        return count < INT_MAX;
    });
    return count;
}

std::string GetField(std::string_view text, char separator, int n) {
    return std::string(FieldView(text, separator, n));
}

std::string_view FieldView(std::string_view text, char separator, int n) {
    std::string_view result;
    if (n < 0) return result;
    int i = 0;
    ForEachField(text, separator, [&](std::string_view field) {
        if (i++ < n) return true;
        result = field;
        return false;
    });
    return result;
}

int MonthNumber(std::string_view text) {
    static constexpr std::string_view kMonths = " JAN FEB MRZ APR MAI JUN JUL AUG SEP OKT NOV DEZ";
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t p = kMonths.find(upper);
    if (p == std::string_view::npos) return 0;
    return static_cast<int>((p + 3) / 4);
}

double Angle360(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    double a = degrees - 360.0 * std::floor(degrees / 360.0);
    // Rounding can land on 360 (tiny negative input) or, for huge input whose
    // units digit is already lost, anywhere; keep the promised range.
    if (!(a >= 0.0 && a < 360.0)) a = 0.0;
    return a;
}

long long LeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        value = value > (LLONG_MAX - d) / 10 ? LLONG_MAX : value * 10 + d;
    }
    return negative ? -value : value;
}

bool StartsWithNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    return i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
}

double LeadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // from_chars would also take "inf", "nan" and a second sign.
    const bool number =
        i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    if (!number) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    (void)ptr;
    if (ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

namespace {
void AppendV(std::string& out, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char small[160];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(&out[old], static_cast<std::size_t>(n) + 1, format, again);
        out.resize(old + static_cast<std::size_t>(n));
    }
    va_end(again);
}
}  // namespace

void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

std::string StrF(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
    return out;
}

std::string WithThousandsDots(std::string_view digits, int maxDots) {
    const std::size_t len = digits.size();
    const std::size_t dots =
        std::min<std::size_t>(maxDots > 0 ? static_cast<std::size_t>(maxDots) : 0, len > 0 ? (len - 1) / 3 : 0);
    std::string out;
    out.reserve(len + dots);
    for (std::size_t i = 0; i < len; ++i) {
        const std::size_t left = len - i;  // digits from here to the end
        if (i > 0 && left % 3 == 0 && left / 3 <= dots) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace kuvo
