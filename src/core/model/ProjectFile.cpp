#include "model/ProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/Trans.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {
namespace {

constexpr std::size_t kShortRecord = 18;  // first record and points up to 2.025
constexpr std::size_t kRecord = 32;       // header records, points of 2.4 to 3.x
constexpr std::size_t kBlock = 40;        // binary block of a version 4 point
constexpr std::size_t kMinPointRecord = kBlock + 3;
constexpr int kHeaderCount = 9;
constexpr int kProgressStep = 50;
constexpr std::size_t kWriteChunk = std::size_t{256} * 1024;
constexpr std::size_t kReadBuffer = std::size_t{64} * 1024;
constexpr float kCircleHeight = -9999.999f;
constexpr std::uint32_t kColourMask = 0xFFFFFF;
constexpr int kMinSize = 3, kMaxSize = 100;  // the configuration dialog's limits
constexpr int kMinLineWidth = 1, kMaxLineWidth = 10;

// Version limits of the layouts, compared with the version as read (a float)
// widened to double. Versions are written with two decimals, so these
// thresholds fall between two numbers that can occur.
constexpr double kLastShortLayout = 2.025;  // 18-byte records, no date
constexpr double kLastLayout24 = 2.599;     // only three header records
constexpr double kFirstLayout4 = 3.5;
constexpr double kFirstUnknown = 5.0;
constexpr double kFirstUnshiftedTypes = 4.09;
constexpr double kFirstNewAreaTypes = 4.19;

// --- little-endian fields ----------------------------------------------------

std::uint64_t LoadLe(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
void StoreLe(unsigned char* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xFF);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(LoadLe(p, 2)); }
double F64(const unsigned char* p) {
    const std::uint64_t bits = LoadLe(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
float F32(const unsigned char* p) {
    const auto bits = static_cast<std::uint32_t>(LoadLe(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void PutF64(unsigned char* p, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    StoreLe(p, bits, 8);
}
void PutF32(unsigned char* p, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreLe(p, bits, 4);
}

unsigned char Saturated(long long v) { return static_cast<unsigned char>(std::clamp<long long>(v, 0, 255)); }

// --- texts -------------------------------------------------------------------

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return s.substr(0, 0);  // keeps a valid data pointer
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string_view TrimmedRight(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The text of a fixed field: its bytes up to the first zero byte.
std::string_view FieldText(const unsigned char* record, std::size_t from, std::size_t to) {
    std::string_view s(reinterpret_cast<const char*>(record) + from, to - from);
    return s.substr(0, s.find('\0'));
}

// "Number at byte n" of a 32-byte header record.
long long IntAt(const unsigned char* record, std::size_t pos) { return LeadingInt(FieldText(record, pos, kRecord)); }
double DoubleAt(const unsigned char* record, std::size_t pos) { return LeadingDouble(FieldText(record, pos, kRecord)); }
int ClampedAt(const unsigned char* record, std::size_t pos, int lo, int hi) {
    return static_cast<int>(std::clamp<long long>(IntAt(record, pos), lo, hi));
}

std::string FileStem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);  // npos + 1 == 0
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

// --- reading -----------------------------------------------------------------

// Reads through one small buffer; a project of a million points is one pass.
class CByteReader {
public:
    explicit CByteReader(int fd) : fd_(fd), buffer_(kReadBuffer) {}
    ~CByteReader() { close(fd_); }
    CByteReader(const CByteReader&) = delete;
    CByteReader& operator=(const CByteReader&) = delete;

    // Bytes of the file not yet read, as far as its size tells (0 when it
    // has none, a pipe say).
    std::size_t Remaining() const {
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        if (at < 0 || at > st.st_size) return 0;
        return static_cast<std::size_t>(st.st_size - at) + (end_ - pos_);
    }

    // Fewer than n bytes only at the end of the file or on a read error.
    std::size_t Read(void* out, std::size_t n) {
        auto* dst = static_cast<unsigned char*>(out);
        std::size_t got = 0;
        while (got < n) {
            if (pos_ == end_ && !Fill()) break;
            const std::size_t k = std::min(n - got, end_ - pos_);
            std::memcpy(dst + got, buffer_.data() + pos_, k);
            pos_ += k;
            got += k;
        }
        return got;
    }

private:
    bool Fill() {
        if (done_) return false;
        ssize_t r;
        do r = read(fd_, buffer_.data(), buffer_.size());
        while (r < 0 && errno == EINTR);
        if (r <= 0) {
            done_ = true;
            return false;
        }
        pos_ = 0;
        end_ = static_cast<std::size_t>(r);
        return true;
    }

    int fd_;
    std::vector<unsigned char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool done_ = false;
};

// -1 unless a regular file: opening a FIFO must not stall, and a folder or a
// device is no project.
int OpenForReading(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The version as "%f" reads it from byte 5; nothing for text that is no
// finite number.
std::optional<float> ParseVersion(const unsigned char* first) {
    const char* p = reinterpret_cast<const char*>(first) + 5;
    const char* end = reinterpret_cast<const char*>(first) + kShortRecord;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    float v = 0;
    const auto [stop, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || stop == p || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Before 4.19 a type-16 record only separated areas; the first vertex of
// each area becomes the type-16 point instead.
class COldTypeConversion {
public:
    // False when the record is to be dropped.
    bool Convert(int& type) {
        if (noAreaYet_ && type == kTypeAreaPoint) {
            type = kTypeNewArea;
            noAreaYet_ = false;
            return !skipping_;
        }
        if (type == kTypeNewArea) {
            skipping_ = true;
            return false;
        }
        if (type == kTypeAreaPoint && skipping_) {
            type = kTypeNewArea;
            skipping_ = false;
            return true;
        }
        return !skipping_;
    }

private:
    bool noAreaYet_ = true;
    bool skipping_ = false;
};

// The sats/dop byte and the solution/mode/epochs byte of the old records.
void DecodeOldQuality(unsigned char quality, unsigned char state, oPunkt& p) {
    p.sats = quality & 0x0F;
    p.dop = static_cast<float>(quality >> 4) * 0.5f;
    p.solution = state & 3;
    if (p.solution == 3) p.solution = 2;
    p.epochs = state >> 3;
    p.mode = state >= 4 ? 1 : 0;
}

// The project's own data that the nine header records of version 4 have no
// room for: farm, district, plot, registration number, the rest of a long
// title, the target area and the tolerance rule. The first record counts the
// header records in one digit, so no tenth one can be added; the data go
// behind the zero byte that ends the points instead, where every reader of
// version 4.2 stops. They are 32-byte records of a 10-byte tag and 22 bytes
// of value, led by one that counts them; a text longer than 22 bytes goes on
// in further records of the same tag.
constexpr std::size_t kTagLength = 10;
constexpr std::size_t kExtraValue = kRecord - kTagLength;
constexpr std::size_t kMaxTextRecords = 4;
constexpr std::size_t kTitleInRecord = 26;

struct ExtraText {
    const char* tag;
    std::string CFlaeche::*field;
    std::size_t from;  // the part of the text before it is stored elsewhere
};
constexpr ExtraText kExtraTexts[] = {
    {"$TITEL+   ", &CFlaeche::titel, kTitleInRecord},
    {"$BETRIEB  ", &CFlaeche::betrieb, 0},
    {"$FLUR     ", &CFlaeche::flur, 0},
    {"$SCHLAG   ", &CFlaeche::schlag, 0},
    {"$REGNR    ", &CFlaeche::regNr, 0},
};
constexpr const char* kTargetTag = "$SOLL     ";
constexpr const char* kRuleTag = "$TOLMODE  ";
constexpr const char* kAppendixTag = "$DATEN    ";
constexpr long long kMaxAppendixRecords = 99;

class CExtraHeaders {
public:
    void Read(const unsigned char* r) {
        const std::string_view tag(reinterpret_cast<const char*>(r), kTagLength);
        const std::string_view value = FieldText(r, kTagLength, kRecord);
        for (std::size_t i = 0; i < std::size(kExtraTexts); ++i)
            if (tag == kExtraTexts[i].tag && texts_[i].size() < kMaxTextRecords * kExtraValue) {
                // Only the last record of a text may be short.
                texts_[i].append(value).append(kExtraValue - value.size(), ' ');
                found_[i] = true;
            }
        if (tag == kTargetTag) {
            const double v = LeadingDouble(value);
            if (std::isfinite(v) && v >= 0) target_ = v;
        } else if (tag == kRuleTag) {
            const long long mode = LeadingInt(value);
            if (mode >= 0 && mode < kToleranceRuleCount) rule_ = static_cast<int>(mode);
        }
    }

    // The title's own record, as it stands: its blanks belong to the text
    // when the title goes on in further records.
    void SetTitleRecord(std::string_view text) { titleRecord_ = std::string(text); }

    void ApplyTo(CFlaeche& f) const {
        for (std::size_t i = 0; i < std::size(kExtraTexts); ++i) {
            if (!found_[i]) continue;
            const ExtraText& e = kExtraTexts[i];
            std::string head;
            if (e.from > 0) head = (titleRecord_ + std::string(e.from, ' ')).substr(0, e.from);
            f.*e.field = std::string(Trimmed(head + texts_[i]));
        }
        if (target_) f.soll = *target_;
        if (rule_) {
            f.tolMode = *rule_;
            f.SetToleranceRule(*rule_);
        }
    }

private:
    std::string texts_[std::size(kExtraTexts)];
    bool found_[std::size(kExtraTexts)] = {};
    std::optional<double> target_;
    std::optional<int> rule_;
    std::string titleRecord_;
};

enum class Layout { kShort, k24, k26, k4 };

class CProjectReader {
public:
    CProjectReader(CFlaeche& target, oSettings& display, bool& layerChanged, int fd)
        : t_(target), display_(display), layerChanged_(layerChanged), in_(fd) {}

    int Run(const std::string& path);
    bool Truncated() const { return truncated_; }
    int PointsRead() const { return pointsRead_; }
    int PointsSkipped() const { return skipped_; }
    bool AppendixCut() const { return appendixCut_; }

private:
    bool ReadOldHeaders(int countByte);
    void ApplyHeader(int position, const unsigned char* r);
    void ApplyLayerName(std::string_view name);
    void ReadShortRecords();
    void ReadFixedRecords();
    void ReadVariableRecords();
    void ReadAppendix();
    bool ParseVariableRecord(const unsigned char* rec, std::size_t length, oPunkt& p, int& storedType) const;
    void Add(oPunkt& p, bool convertTypes);
    void Finish();

    CFlaeche& t_;
    oSettings& display_;
    bool& layerChanged_;
    CByteReader in_;
    double version_ = 0;
    Layout layout_ = Layout::k4;
    double defaultTime_ = 0;
    std::optional<int> heldKoorType_, heldMeridian_;
    COldTypeConversion oldTypes_;
    CExtraHeaders extras_;
    bool truncated_ = false;
    bool appendixCut_ = false;
    int pointsRead_ = 0;
    int skipped_ = 0;  // points without a position
};

int CProjectReader::Run(const std::string& path) {
    unsigned char first[kRecord] = {};
    if (in_.Read(first, kShortRecord) < kShortRecord) return -2;
    if (std::memcmp(first, "KUVO", 4) != 0 && std::memcmp(first, "QRT ", 4) != 0) return -2;
    const std::optional<float> version = ParseVersion(first);
    if (!version || *version >= kFirstUnknown) return -2;
    version_ = static_cast<double>(*version);
    layout_ = version_ <= kLastShortLayout ? Layout::kShort
              : version_ < kLastLayout24   ? Layout::k24
              : version_ < kFirstLayout4   ? Layout::k26
                                           : Layout::k4;

    bool firstComplete = true;
    if (layout_ != Layout::kShort) {
        const std::size_t rest = kRecord - kShortRecord;
        firstComplete = in_.Read(first + kShortRecord, rest) == rest;
    }

    // Version 4 header records are checked before anything changes, so a file
    // that is no project leaves target and settings as they were.
    std::vector<std::array<unsigned char, kRecord>> headers;
    if (layout_ == Layout::k4 && firstComplete) {
        const long long count = std::clamp<long long>(IntAt(first, 30), 0, 99);
        for (long long i = 0; i < count; ++i) {
            std::array<unsigned char, kRecord> r{};
            if (in_.Read(r.data(), kRecord) < kRecord) {
                truncated_ = true;
                break;
            }
            if (i < kHeaderCount) headers.push_back(r);
        }
        if (!headers.empty()) {
            const long long koorType = IntAt(headers[0].data(), 10);
            if (koorType < kGeographic || koorType > kUtm) return -2;
        }
    }

    t_.titel = FileStem(path);
    t_.version = *version;
    t_.koorType = kGaussKrueger;
    if (layout_ != Layout::kShort && firstComplete) t_.datum = std::string(FieldText(first, 18, 28));
    defaultTime_ = ParseDateTime(t_.datum + "_00:00:00", kDayFirst);
    if (!std::isfinite(defaultTime_)) defaultTime_ = 0;

    if (!firstComplete) {
        truncated_ = true;
    } else if (layout_ == Layout::k24 || layout_ == Layout::k26) {
        if (!ReadOldHeaders(first[29])) truncated_ = true;
    } else if (layout_ == Layout::k4) {
        for (std::size_t i = 0; i < headers.size(); ++i) ApplyHeader(static_cast<int>(i), headers[i].data());
    }

    if (!truncated_) {
        switch (layout_) {
            case Layout::kShort:
                ReadShortRecords();
                break;
            case Layout::k24:
            case Layout::k26:
                ReadFixedRecords();
                break;
            case Layout::k4:
                ReadVariableRecords();
                if (!truncated_) ReadAppendix();
                break;
        }
    }
    Finish();
    return 1;
}

bool CProjectReader::ReadOldHeaders(int countByte) {
    if (countByte >= 32) countByte = 4;
    const bool v24 = layout_ == Layout::k24;
    unsigned char r[kRecord];

    if (in_.Read(r, kRecord) < kRecord) return false;  // $FLAECHE
    const double area = F64(r + 10), soll = F64(r + 18);
    const float code = F32(r + 26);
    t_.area = std::isfinite(area) ? area : 0;
    t_.soll = std::isfinite(soll) ? soll : 0;
    if (v24 && t_.soll < 0) t_.soll = 0;
    if ((!v24 || std::memcmp(r + 26, "    ", 4) != 0) && std::isfinite(code)) t_.tolCode = code;
    t_.tolMode = ToleranceModeFromCode(t_.tolCode);
    t_.SetToleranceRule(t_.tolMode);

    if (in_.Read(r, kRecord) < kRecord) return false;  // $BETRIEB
    t_.betrieb = std::string(FieldText(r, 10, 26));
    if (!v24) {
        t_.rechner = r[26];
        if (t_.rechner == 2) t_.rechnerNr = U16(r + 27);
    }

    if (in_.Read(r, kRecord) < kRecord) return false;  // $FLUR
    t_.flur = std::string(FieldText(r, 10, 26));
    if (v24) return true;

    if (countByte >= 5) {
        if (in_.Read(r, kRecord) < kRecord) return false;
        t_.regNr = std::string(FieldText(r, 10, 26));
    }
    if (countByte >= 6) {
        if (in_.Read(r, kRecord) < kRecord) return false;
        t_.schlag = std::string(FieldText(r, 10, 26));
    }
    return true;
}

void CProjectReader::ApplyHeader(int position, const unsigned char* r) {
    oSettings& s = display_;
    switch (position) {
        case 0:
            heldKoorType_ = static_cast<int>(IntAt(r, 10));
            break;  // range checked in Run
        case 1: {
            const long long m = IntAt(r, 10);
            heldMeridian_ = m >= -180 && m <= 180 ? static_cast<int>(m) : kAutoMeridian;
            break;
        }
        case 2:
            t_.diffStart = static_cast<int>(std::clamp<long long>(IntAt(r, 10), 0, INT_MAX));
            break;
        case 3:
            t_.titel = std::string(Trimmed(FieldText(r, 6, kRecord)));
            extras_.SetTitleRecord(FieldText(r, 6, kRecord));
            break;
        case 4:
            s.Punkte = IntAt(r, 5) > 0;
            s.Linie = IntAt(r, 7) > 0;
            s.Area = IntAt(r, 9) > 0;
            s.Fill = IntAt(r, 11) > 0;
            s.Besch = IntAt(r, 13) > 0;
            s.FreeText = IntAt(r, 15) > 0;
            s.HeightText = ClampedAt(r, 17, kMinSize, kMaxSize);
            s.FreeText = IntAt(r, 20) > 0;
            s.ViewCode = ClampedAt(r, 22, 0, 999);
            s.Laengen = IntAt(r, 26) != 0;
            break;
        case 5:
            s.Gitter = IntAt(r, 5) > 0;
            s.FlVario = IntAt(r, 7) > 0;
            s.LayerShown = IntAt(r, 9) > 0;
            s.ShowMass = IntAt(r, 11) > 0;
            s.ShowSymbols = IntAt(r, 13) > 0;
            s.LayerOrder = ClampedAt(r, 15, 0, 1);
            s.LineBright = ClampedAt(r, 17, kMinLineWidth, kMaxLineWidth);
            s.HeightSymbol = ClampedAt(r, 20, kMinSize, kMaxSize);
            s.HeightText = ClampedAt(r, 23, kMinSize, kMaxSize);
            s.ShowLegende = IntAt(r, 26) != 0;
            break;
        case 6: {
            // A colour that cannot be one keeps the current colour.
            const long long text = IntAt(r, 5), line = IntAt(r, 23);
            const double area = DoubleAt(r, 14);
            if (text >= 0 && text <= kColourMask) s.ColText = static_cast<std::uint32_t>(text);
            if (area >= 0 && area < kColourMask + 1.0) s.ColFlaeche = static_cast<std::uint32_t>(area);
            if (line >= 0 && line <= kColourMask) s.ColLine = static_cast<std::uint32_t>(line);
            break;
        }
        case 7: {
            const double f = DoubleAt(r, 10);  // always finite
            if (f > 0) s.DiffFaktor = f;
            break;
        }
        case 8:
            ApplyLayerName(TrimmedRight(FieldText(r, 8, kRecord)));
            break;
        default:
            break;
    }
}

// The name comes from the file: only a plain file name inside the current
// layer folder is taken, never a path.
void CProjectReader::ApplyLayerName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 32 || u == 127) return;
    }
    const std::string& current = display_.Layer;
    const std::size_t slash = current.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : current.substr(0, slash + 1);
    const std::string_view currentName = std::string_view(current).substr(folder.size());
    // The file holds only 24 characters of a longer name.
    if (name == currentName || name == TrimmedRight(currentName.substr(0, 24))) return;

    const std::string candidate = folder + std::string(name);
    // "NO_LAYER" is how a project without layer is stored; it names no file.
    if (name != "NO_LAYER") {
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_regular_file(candidate, ec)) return;
    }
    display_.Layer = candidate;
    layerChanged_ = true;
}

void CProjectReader::Add(oPunkt& p, bool convertTypes) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        ++skipped_;
        return;
    }
    if (!std::isfinite(p.height)) p.height = kNoHeight;
    if (convertTypes && !oldTypes_.Convert(p.type)) return;
    t_.AddPoint(p, t_.Count());  // append even with an area selected
    ++pointsRead_;
}

void CProjectReader::ReadShortRecords() {
    unsigned char r[kShortRecord];
    int number = 0;
    for (;;) {
        const std::size_t got = in_.Read(r, kShortRecord);
        if (got < kShortRecord) {
            truncated_ = got > 0;
            return;
        }
        if (std::memcmp(r, "$SOLLFL", 7) == 0) {
            const double soll = F64(r + 8);
            t_.soll = std::isfinite(soll) ? soll : 0;
            continue;
        }
        oPunkt p;
        char code[16];
        std::snprintf(code, sizeof code, "%d", ++number);
        p.code = code;
        p.x = F64(r);
        p.y = F64(r + 8);
        p.type = kTypeAreaPoint;
        p.height = 0;
        p.extra = 32;
        p.time = defaultTime_;
        DecodeOldQuality(r[16], r[17], p);
        Add(p, false);
    }
}

void CProjectReader::ReadFixedRecords() {
    unsigned char r[kRecord];
    for (;;) {
        const std::size_t got = in_.Read(r, kRecord);
        if (got < kRecord) {
            truncated_ = got > 0;
            return;
        }
        // Names of the field computers start with a printable ASCII byte;
        // anything else is no point.
        const auto lead = static_cast<signed char>(r[0]);
        if (lead != 0 && lead < 32) continue;

        char name[8];
        std::size_t n = 0;
        for (; n < 8 && r[n] != 0; ++n) {
            // The field computers wrote code page 437.
            const unsigned char c = r[n];
            name[n] = static_cast<char>(c == 0xE1 ? 0xDF : c == 0x84 ? 0xE4 : c);
        }
        oPunkt p;
        p.name = Trimmed(std::string_view(name, n));
        p.x = F64(r + 8);
        p.y = F64(r + 16);
        p.height = F32(r + 24);
        p.type = r[28];
        DecodeOldQuality(r[29], r[30], p);
        p.extra = r[31];
        p.time = defaultTime_;
        Add(p, true);
    }
}

bool CProjectReader::ParseVariableRecord(const unsigned char* rec, std::size_t length, oPunkt& p,
                                         int& storedType) const {
    // Both strings with their zero bytes must end before the binary block.
    const std::size_t strings = length - (kBlock + 1);
    const auto* codeEnd = static_cast<const unsigned char*>(std::memchr(rec, 0, strings));
    if (!codeEnd) return false;
    const unsigned char* name = codeEnd + 1;
    const auto* nameEnd =
        static_cast<const unsigned char*>(std::memchr(name, 0, static_cast<std::size_t>(rec + strings - name)));
    if (!nameEnd) return false;

    p.code = std::string_view(reinterpret_cast<const char*>(rec), static_cast<std::size_t>(codeEnd - rec));
    p.name = std::string_view(reinterpret_cast<const char*>(name), static_cast<std::size_t>(nameEnd - name));
    const unsigned char* b = nameEnd + 1;
    p.x = F64(b);
    p.y = F64(b + 8);
    p.height = F32(b + 16);
    p.sats = b[20];
    p.dop = static_cast<float>(b[21]) * 0.5f;
    storedType = b[22];
    p.type = storedType;
    p.solution = b[23];
    p.mode = b[24];
    p.epochs = b[25];
    p.extra = U16(b + 26);
    p.time = F64(b + 30);
    const std::uint16_t ref = U16(b + 38);
    p.ref = ref == 0xFFFF ? -1 : ref;
    return true;
}

void CProjectReader::ReadVariableRecords() {
    unsigned char length = 0;
    if (in_.Read(&length, 1) < 1) {
        truncated_ = true;
        return;
    }
    unsigned char rec[256];
    // Records of a file are about as long as its first: room for all of them
    // at once instead of a million points copied at every growth.
    if (length >= kMinPointRecord) {
        const std::size_t estimate = in_.Remaining() / length + 1;
        if (estimate < 100'000'000) t_.Reserve(t_.Points().size() + estimate + estimate / 8);
    }
    while (length != 0) {
        const std::size_t got = in_.Read(rec, length);
        // The last record of a file without its end mark is still whole.
        if (length < kMinPointRecord || got + 1 < length) {
            truncated_ = true;
            return;
        }
        oPunkt p;
        int storedType = 0;
        if (!ParseVariableRecord(rec, length, p, storedType)) {
            truncated_ = true;
            return;
        }
        if (storedType != kTypeCircle && storedType != kTypeCircleEmpty) {
            const FixedText<kNameLength> untrimmed = p.name;  // assigning from itself would overlap
            p.name = Trimmed(untrimmed.view());
            if (p.name.empty() && !p.code.empty()) {
                p.name = p.code.view();
                p.code = "";
            }
        }
        if (!(p.time > 1e-6 && p.time <= 9999999.0)) p.time = defaultTime_;
        if (version_ < kFirstUnshiftedTypes && p.type >= 37) ++p.type;
        if (p.type == kTypeCircle) p.height = kCircleHeight;
        Add(p, version_ < kFirstNewAreaTypes);
        if (got < length) {
            truncated_ = true;
            return;
        }
        length = rec[length - 1];
    }
}

void CProjectReader::ReadAppendix() {
    unsigned char r[kRecord];
    // Files without project data end with the points.
    if (in_.Read(r, kRecord) < kRecord || std::memcmp(r, kAppendixTag, kTagLength) != 0) return;
    const long long count = std::clamp<long long>(IntAt(r, kTagLength), 0, kMaxAppendixRecords);
    for (long long i = 0; i < count; ++i) {
        if (in_.Read(r, kRecord) < kRecord) {
            appendixCut_ = true;
            break;
        }
        extras_.Read(r);
    }
    extras_.ApplyTo(t_);
}

void CProjectReader::Finish() {
    if (heldKoorType_) t_.koorType = AsKoordSystem(*heldKoorType_);
    if (heldMeridian_) t_.meridian = *heldMeridian_;
    // Only now is the system known. A damaged record far off the globe is no
    // position: it would stretch the map to nothing and convert to no number.
    const bool geographic = t_.koorType == kGeographic;
    const auto offGlobe = [geographic](const PointRecord& p) { return !PlausiblePosition(geographic, p.x, p.y); };
    const PointRecord* records = t_.Points().Records();
    if (std::any_of(records, records + t_.Points().size(), offGlobe)) {
        const int off = t_.RemovePointsIf(offGlobe);
        skipped_ += off;
        pointsRead_ -= off;
    }
    if (pointsRead_ > 0) {
        t_.SelectArea(0);
        t_.Recompute(Remeasure::kExtentAndFigures);
    }
    if (t_.diffStart > t_.Count()) t_.diffStart = 0;
    t_.DropLinksOutside(t_.diffStart, t_.Count());

    if (t_.meridian == kAutoMeridian && pointsRead_ > 0 && t_.koorType != kGeographic) {
        const int m = MeridianNearest(t_.koorType, (t_.minX + t_.maxX) / 2);
        if (m >= -180 && m <= 180) t_.meridian = m;
    }
}

// --- writing -----------------------------------------------------------------

void ShowText(IProgress* ui, const std::string& text) {
    if (ui) ui->SetStatus(text);
}

class CWritingScope {
public:
    explicit CWritingScope(IProgress* ui) : ui_(ui) {
        if (ui_) ui_->SetWaitCursor(true);
    }
    ~CWritingScope() {
        if (ui_) ui_->SetWaitCursor(false);
    }
    CWritingScope(const CWritingScope&) = delete;
    CWritingScope& operator=(const CWritingScope&) = delete;

private:
    IProgress* ui_;
};

// Keeps the window responsive without letting the UI cost more than the
// writing: the status text goes out only when the percentage shown changes,
// messages are processed with it or after a pause.
class CWriteProgress {
public:
    CWriteProgress(IProgress* ui, std::size_t lastIndex) : ui_(ui), last_(static_cast<double>(lastIndex)) {}

    void At(std::size_t index) {
        if (!ui_ || last_ <= 0) return;
        const double percent = static_cast<double>(index) * 100 / last_;
        // nearbyint rounds as "%.0f" does, so the text changes exactly when
        // this number does; formatting every time would cost more.
        const double shown = std::nearbyint(percent);
        const bool changed = shown != shownPercent_;
        if (!changed) {
            // Reading the clock is cheap, but not free either.
            if (++sinceClock_ < kClockEvery) return;
            sinceClock_ = 0;
            if (std::chrono::steady_clock::now() - lastPump_ < kPause) return;
        }
        ui_->SetWaitCursor(true);
        if (changed) {
            shownPercent_ = shown;
            char text[40];
            std::snprintf(text, sizeof text, "%3.0lf%% geschrieben", percent);
            ui_->SetStatus(text);
        }
        ui_->ProcessPendingEvents();
        lastPump_ = std::chrono::steady_clock::now();
    }

private:
    static constexpr std::chrono::milliseconds kPause{100};
    static constexpr int kClockEvery = 16;
    IProgress* ui_;
    double last_;
    double shownPercent_ = -1;
    int sinceClock_ = 0;
    std::chrono::steady_clock::time_point lastPump_{};
};

// A header record: the text of the format cut to 32 bytes.
__attribute__((format(printf, 2, 3))) void AppendHeader(std::string& out, const char* format, ...) {
    char text[128] = {};
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out.append(text, kRecord);
}

// Numbers printed into fixed columns must not grow past them, or every
// later field would be read from the wrong byte.
int Digits2(int v) { return std::clamp(v, 0, 99); }

// The records after the nine, for the data the project holds; none for a
// project without them, so that its file stays as it always was.
std::string ProjectDataAppendix(const CFlaeche& f) {
    std::string out;
    const auto record = [&out](const char* tag, std::string_view value) {
        out.append(tag, kTagLength);
        out.append(value.substr(0, kExtraValue));
        out.append(kExtraValue - std::min(value.size(), kExtraValue), ' ');
    };
    for (const ExtraText& e : kExtraTexts) {
        const std::string& text = f.*e.field;
        if (text.size() <= e.from) continue;
        std::string_view rest = std::string_view(text).substr(e.from);
        rest = rest.substr(0, std::min(rest.size(), kMaxTextRecords * kExtraValue));
        // A zero byte would end the text where the reader looks for it.
        rest = rest.substr(0, rest.find('\0'));
        if (e.from == 0) rest = Trimmed(rest);
        for (std::size_t at = 0; at < rest.size(); at += kExtraValue) record(e.tag, rest.substr(at, kExtraValue));
    }
    if (f.soll > 0 && std::isfinite(f.soll)) record(kTargetTag, StrF("%-22.17g", f.soll));
    if (f.tolMode != kDefaultToleranceMode) record(kRuleTag, StrF("%d", f.tolMode));
    if (out.empty()) return out;
    return StrF("%s%16d      ", kAppendixTag, static_cast<int>(out.size() / kRecord)) + out;
}

void AppendHeaders(std::string& out, const CFlaeche& f, const oSettings& s) {
    AppendHeader(out, "KUVOV%5.2f/Kuvo   %-10.10s%c%2d", static_cast<double>(kProjectVersion), f.datum.c_str(), 6,
                 kHeaderCount);
    AppendHeader(out, "$KOORTYPE %16d                ", f.koorType);
    AppendHeader(out, "$MERIDIAN %16d                ", f.meridian);
    AppendHeader(out, "$REFRESH  %16d                ", f.diffStart);
    AppendHeader(out, "$TITEL%-26s", f.titel.substr(0, 26).c_str());
    AppendHeader(out, "$OPT1 %d %d %d %d %d %d %2d %d %3d %d    ", s.Punkte, s.Linie, s.Area, s.Fill, s.Besch,
                 s.FreeText, Digits2(s.HeightText), s.FreeText, std::clamp(s.ViewCode, 0, 999), s.Laengen);
    AppendHeader(out, "$OPT2 %d %d %d %d %d %d %2d %2d %2d %2d   ", s.Gitter, s.FlVario, s.LayerShown, s.ShowMass,
                 s.ShowSymbols, std::clamp(s.LayerOrder, 0, 9), Digits2(s.LineBright), Digits2(s.HeightSymbol),
                 Digits2(s.HeightText), static_cast<int>(s.ShowLegende));
    AppendHeader(out, "$COL1 %8ld %8ld %8ld", static_cast<long>(s.ColText & kColourMask),
                 static_cast<long>(s.ColFlaeche & kColourMask), static_cast<long>(s.ColLine & kColourMask));
    AppendHeader(out, "$FAKTOR   %16.3lf      ", s.DiffFaktor);
    const std::string layerName = s.Layer.substr(s.Layer.rfind('/') + 1);  // npos + 1 == 0
    AppendHeader(out, "$LAYER  %-26s ", layerName.c_str());
}

}  // namespace

int ToleranceModeFromCode(float stored) {
    const double code = stored;  // the ranges are double constants
    if (code > 0.51 && code < 0.54) return 0;
    if (code < -1.6) return 5;
    if (code < -1.4) return 1;
    if (code < 0) return 4;
    if (code > 2.49 && code < 2.51) return 3;
    return 2;
}

std::size_t EncodePointRecord(const oPunkt& p, unsigned char* out) {
    const std::string_view code = Trimmed(p.code.view());
    char nameBuf[kNameLength];
    const std::string_view stored = p.name.view();
    std::transform(stored.begin(), stored.end(), nameBuf, [](char c) { return c == '_' ? ' ' : c; });
    const std::string_view name = Trimmed(std::string_view(nameBuf, stored.size()));

    const std::size_t n = code.size(), t = name.size();
    const std::size_t length = n + t + kMinPointRecord;
    out[0] = static_cast<unsigned char>(length);
    if (n > 0) std::memcpy(out + 1, code.data(), n);
    out[n + 1] = 0;
    if (t > 0) std::memcpy(out + n + 2, name.data(), t);
    out[n + t + 2] = 0;

    unsigned char* b = out + n + t + 3;
    PutF64(b, p.x);
    PutF64(b + 8, p.y);
    PutF32(b + 16, p.height);
    b[20] = Saturated(p.sats);
    const double dop2 = static_cast<double>(p.dop) * 2;
    b[21] = dop2 >= 255 ? 255 : dop2 > 0 ? static_cast<unsigned char>(dop2) : 0;
    b[22] = static_cast<unsigned char>(p.type & 0xFF);
    b[23] = static_cast<unsigned char>(p.solution & 0xFF);
    b[24] = static_cast<unsigned char>(p.mode & 0xFF);
    b[25] = Saturated(p.epochs);
    StoreLe(b + 26, p.extra, 2);
    b[28] = b[29] = 0;
    PutF64(b + 30, p.time);
    // A partner beyond the 16 bits is stored as none rather than as a wrong one.
    StoreLe(b + 38, p.ref >= 0 && p.ref < 0xFFFF ? static_cast<unsigned>(p.ref) : 0xFFFFu, 2);
    return length;
}

int ReadProject(CFlaeche& target, const std::string& path, oSettings& display, bool& layerChanged,
                std::string* warning) {
    if (warning) warning->clear();
    const int fd = OpenForReading(path);
    if (fd < 0) return -1;
    CProjectReader reader(target, display, layerChanged, fd);
    const int result = reader.Run(path);
    if (result == 1 && warning) {
        if (reader.Truncated()) *warning = TruncatedFileText(reader.PointsRead());
        if (reader.AppendixCut()) *warning = "Datei unvollst\xE4ndig: Projektdaten abgeschnitten";
        if (reader.PointsSkipped() > 0)
            *warning += (warning->empty() ? "" : ", ") +
                        StrF("%d Punkte ohne g\xFCltige Koordinaten \374bergangen", reader.PointsSkipped());
    }
    return result;
}

std::string TruncatedFileText(int pointsRead) {
    char text[96];
    std::snprintf(text, sizeof text, "Datei unvollst\xE4ndig: nach %d Punkten abgebrochen", pointsRead);
    return text;
}

int WriteProject(CFlaeche& source, const std::string& path, float /*version*/, const oSettings& display, IProgress* ui,
                 int* error) {
    AtomicFile file(path);
    if (error) *error = 0;
    if (!file.Ok()) {
        if (error) *error = file.Error();
        return 0;
    }
    CWritingScope writing(ui);

    source.tolCode = ToleranceRuleOf(source.tolMode).code;
    if (source.datum.empty()) source.datum = Today();

    std::string buffer;
    buffer.reserve(kWriteChunk + kMaxPointRecord + 1);
    AppendHeaders(buffer, source, display);

    const int remembered = source.selectedArea;
    const bool hasPoints = !source.Points().empty();
    if (hasPoints) source.SelectArea(0);

    CWriteProgress progress(ui, hasPoints ? source.Points().size() - 1 : 0);
    unsigned char record[kMaxPointRecord];
    // The size is read again each turn: the events processed below must not
    // make the loop run past the points.
    for (std::size_t i = 0; i < source.Points().size() && file.Ok(); ++i) {
        buffer.append(reinterpret_cast<const char*>(record), EncodePointRecord(source.Points()[i], record));
        if (buffer.size() >= kWriteChunk) {
            file.Write(buffer);
            buffer.clear();
        }
        if (i % kProgressStep == 0) progress.At(i);
    }
    buffer.push_back('\0');
    buffer += ProjectDataAppendix(source);
    file.Write(buffer);
    const bool written = file.Commit();
    if (!written && error) *error = file.Error();
    if (written) {
        // The project is now a file of this generation, as reading it would say.
        source.version = kProjectVersion;
        ShowText(ui, "Projekt geschrieben");
    }

    if (hasPoints) source.SelectArea(remembered);
    return written ? 1 : 0;
}

}  // namespace kuvo
