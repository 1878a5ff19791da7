/*
 * Turns a GNSS receiver's NMEA byte stream into point records. CNmeaRecorder::Feed splits the
 * bytes into sentences, counts them into stream-health figures and keeps only the newest
 * recordable GGA and GLL sentence. Step, called once per tick after Start, parses that newest
 * sentence (GGA preferred), applies the quality gate and the recording rate, and answers reject,
 * show, record or average, logging each case. RMC sentences only supply the date that ReferenceJd
 * extrapolates for record times. CPositionAverage gathers positions in metres about its first one,
 * and the Warning and Silence texts are read from the health figures and the gate state.
 */
#include "gnss/NmeaRecorder.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/Trans.h"
#include "gnss/NmeaSentence.h"

namespace kuvo {

namespace {

// Smallest index of the '*' that IsRecordableSentence accepts for a GGA or GLL sentence; a
// sentence whose star comes earlier is rejected.
constexpr std::size_t kGgaStarFrom = 50, kGllStarFrom = 30;
// Heights beyond this come from a garbled field, not from the earth.
constexpr double kMaxHeight = 1e6;

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

// Control bytes would break the log's lines.
std::string Printable(std::string_view text) {
    // Bytes below 32 and byte 127 become '?'; bytes from 128 up pass unchanged.
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

}  // namespace

// --- sentences ----------------------------------------------------------------

std::string_view CNmeaLineBuffer::SentenceOf(std::string_view line) {
    // The last '$' wins, so noise or a broken sentence before it is dropped. Anything after the
    // two checksum digits is cut, e.g. "xx$GPGLL,...*1A\r" gives "$GPGLL,...*1A"; a line without a
    // '$' gives an empty view.
    const std::size_t dollar = line.rfind('$');
    if (dollar == std::string_view::npos) return {};
    std::string_view s = line.substr(dollar);
    const std::size_t star = s.find('*');
    if (star != std::string_view::npos && s.size() > star + 3) s = s.substr(0, star + 3);
    return s;
}

bool IsPositionSentence(std::string_view s, NmeaKind& kind) {
    // Needs '$', two uppercase talker letters, a three-letter type and a comma at index 6, as in
    // "$GNGGA,". The talker is not checked further, and kind is written only when true is
    // returned.
    if (s.size() < 7 || s[0] != '$' || !Upper(s[1]) || !Upper(s[2]) || s[6] != ',') return false;
    const std::string_view type = s.substr(3, 3);
    if (type == "GGA")
        kind = NmeaKind::kGga;
    else if (type == "GLL")
        kind = NmeaKind::kGll;
    else
        return false;
    return true;
}

bool IsRecordableSentence(std::string_view s, NmeaKind& kind) {
    if (!IsPositionSentence(s, kind)) return false;
    const std::size_t star = s.find('*');
    // A sentence without a '*' is not recordable, and the checksum is checked only after the
    // length test passes.
    if (star == std::string_view::npos || star < (kind == NmeaKind::kGga ? kGgaStarFrom : kGllStarFrom)) return false;
    return NmeaChecksumValid(s);
}

bool ParseNmeaPosition(std::string_view sentence, oNmeaPosition& out) {
    NmeaKind kind;
    if (!IsPositionSentence(sentence, kind)) return false;
    out = oNmeaPosition{};
    out.kind = kind;
    // The fields end at the '*' so the checksum does not stick to the last field.
    const NmeaFields f(sentence.substr(0, sentence.find('*')));
    auto count = [](std::string_view field, int max) {
        // -1 marks a missing or non-numeric field; larger numbers are capped at max.
        if (field.empty() || field[0] < '0' || field[0] > '9') return -1;
        return static_cast<int>(std::min<long long>(LeadingInt(field), max));
    };
    if (kind == NmeaKind::kGga) {
        out.time = f[1];
        out.hasPosition = NmeaLatitude(f[2], f[3], out.lat) && NmeaLongitude(f[4], f[5], out.lon);
        out.quality = count(f[6], 99);
        out.sats = count(f[7], 999);
        if (!f[8].empty()) out.hdop = std::max(0.0, LeadingDouble(f[8]));
        // GGA altitude plus geoid separation. A sum of 1e6 m or more in magnitude, or NaN, becomes
        // 0.
        const double h = LeadingDouble(f[9]) + LeadingDouble(f[11]);
        out.height = std::fabs(h) < kMaxHeight ? h : 0;
    } else {
        out.hasPosition = NmeaLatitude(f[1], f[2], out.lat) && NmeaLongitude(f[3], f[4], out.lon);
        out.time = f[5];
        out.status = f[6].empty() ? 0 : f[6][0];
        out.mode = f[7].empty() ? 0 : f[7][0];
    }
    // A position that failed to parse reads as 0, 0, so no half-parsed coordinate is left behind.
    if (!out.hasPosition) out.lat = out.lon = 0;
    return true;
}

oPunkt NmeaPositionRecord(const oNmeaPosition& p, int type, double referenceJd) {
    oPunkt r;
    // The code is the first six characters of the time field.
    r.code = std::string_view(p.time).substr(0, 6);
    r.x = p.lon;
    r.y = p.lat;
    r.type = type;
    r.mode = 1;
    r.epochs = 1;
    r.time = NmeaTimeNear(p.time, referenceJd);
    // With no usable sentence time, a valid reference date stands in.
    if (r.time == 0 && referenceJd > 0 && std::isfinite(referenceJd)) r.time = referenceJd;
    r.ref = -1;
    if (p.kind == NmeaKind::kGga) {
        r.height = static_cast<float>(p.height);
        r.sats = std::max(p.sats, 0);
        r.dop = p.hdop > 0 ? static_cast<float>(std::min(p.hdop, 1e6)) : 0.0f;
        // GGA quality 4 gives solution 2, quality above 4 gives 1, anything else 0; e.g. 5 gives 1
        // and 2 gives 0. GLL always gives 1.
        r.solution = p.quality == 4 ? 2 : p.quality > 4 ? 1 : 0;
    } else {
        r.height = 0;
        r.sats = 0;
        r.dop = 0;
        r.solution = 1;
    }
    return r;
}

// --- the gate -----------------------------------------------------------------

int SolutionLevelOf(const oNmeaPosition& p) {
    // -1 means no usable fix. A GGA quality of -1 (unreadable field) falls to the default and
    // counts as kSolutionAll.
    if (!p.hasPosition) return -1;
    if (p.kind == NmeaKind::kGga) {
        switch (p.quality) {
            case 0:
                return -1;
            case 4:
                return kSolutionFix;
            case 5:
                return kSolutionFloat;
            case 2:
            case 9:
                return kSolutionDgps;
            default:
                return kSolutionAll;
        }
    }
    // GLL needs status 'A'; a missing mode byte (0) counts as kSolutionAll.
    if (p.status != 'A') return -1;
    switch (p.mode) {
        case 'N':
            return -1;
        case 'R':
            return kSolutionFix;
        case 'F':
            return kSolutionFloat;
        case 'D':
            return kSolutionDgps;
        default:
            return kSolutionAll;
    }
}

// The checks run in this order and the first failure is the reason; an empty string means the
// position passes.
std::string QualityGateReason(const oNmeaPosition& p, const oQualityGate& gate) {
    if (!p.hasPosition) return "keine Position";
    const int level = SolutionLevelOf(p);
    if (level < 0) return "kein Fix";
    // The clamp keeps the index into kSolutionLevelTexts in range.
    const int wanted = std::clamp(gate.minSolution, 0, static_cast<int>(kSolutionFix));
    if (level < wanted) return std::string("L\xF6sung schlechter als ") + kSolutionLevelTexts[wanted];
    // A maxHdop or minSats of 0 or less turns that check off; a negative hdop or sats value counts
    // as missing.
    if (gate.maxHdop > 0) {
        if (p.hdop < 0) return "ohne HDOP";
        if (p.hdop > gate.maxHdop) return StrF("HDOP %.1f > %.1f", std::min(p.hdop, 1e6), gate.maxHdop);
    }
    if (gate.minSats > 0) {
        if (p.sats < 0) return "ohne Satellitenzahl";
        if (p.sats < gate.minSats) return StrF("%d Satelliten < %d", p.sats, gate.minSats);
    }
    return "";
}

// Reads the number after the first five characters, clamped to 0..3600, e.g. "jede 5." gives 5;
// text of five characters or fewer gives 0.
int RecordingRateOf(std::string_view text) {
    if (text.size() <= 5) return 0;
    return static_cast<int>(std::clamp<long long>(LeadingInt(text.substr(5)), 0, 3600));
}

// --- averaging ----------------------------------------------------------------

void CPositionAverage::Reset(int target) { *this = CPositionAverage{}, target_ = std::max(target, 0); }

namespace {
// Longitude differences across the date line.
double LonDifference(double a, double b) {
    // E.g. a = 179.9, b = -179.9: d = 359.8 becomes -0.2.
    double d = a - b;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

// The first position fixes the origin and the metres per degree at its latitude; every later
// position uses the same scale.
void CPositionAverage::Add(const oNmeaPosition& p, const oPunkt& record) {
    if (count_ == 0) {
        lat0_ = p.lat, lon0_ = p.lon, h0_ = p.height;
        // Code 2 selects WGS84, and the object is built once for all averages.
        static const CTrans wgs84(2);
        const double kDeg = std::acos(-1.0) / 180;
        const double phi = p.lat * kDeg;
        // At 50 degrees north about 111 km per degree north and about 71.7 km per degree east.
        northPerDegree_ = wgs84.MeridianRadius(phi) * kDeg;
        // Never 0, not even at a pole.
        eastPerDegree_ = std::max(wgs84.NormalRadius(phi) * std::cos(phi) * kDeg, 1e-6);
        minSats_ = record.sats;
        minSolution_ = record.solution;
        maxDop_ = record.dop;
    }
    ++count_;
    // Welford's running mean and squares, about the first position.
    auto add = [&](double value, double& mean, double& m2) {
        const double d = value - mean;
        mean += d / count_;
        m2 += d * (value - mean);
    };
    add(LonDifference(p.lon, lon0_) * eastPerDegree_, meanE_, m2E_);
    add((p.lat - lat0_) * northPerDegree_, meanN_, m2N_);
    add(p.height - h0_, meanH_, m2H_);
    // The average keeps the worst of each: fewest satellites, lowest solution, largest DOP; code
    // and time come from the last position.
    minSats_ = std::min(minSats_, record.sats);
    minSolution_ = std::min(minSolution_, record.solution);
    maxDop_ = std::max(maxDop_, record.dop);
    code_ = record.code.str();
    time_ = record.time;
}

void CPositionAverage::Mean(double& lat, double& lon, double& height) const {
    lat = lon = height = 0;
    if (count_ == 0) return;
    // The mean offsets go back to degrees, and longitude is wrapped to -180..180.
    lat = lat0_ + meanN_ / northPerDegree_;
    lon = lon0_ + meanE_ / eastPerDegree_;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    height = h0_ + meanH_;
}

double CPositionAverage::HorizontalDeviation() const {
    if (count_ < 2) return 0;
    // Sample standard deviation of east and north together; 0 below two positions.
    return std::sqrt((m2E_ + m2N_) / (count_ - 1));
}

double CPositionAverage::HeightDeviation() const {
    if (count_ < 2) return 0;
    return std::sqrt(m2H_ / (count_ - 1));
}

oPunkt CPositionAverage::Record(int type, std::string_view name) const {
    oPunkt r;
    double lat = 0, lon = 0, h = 0;
    Mean(lat, lon, h);
    r.x = lon;
    r.y = lat;
    r.height = static_cast<float>(h);
    r.type = type;
    r.name = name;
    r.code = code_;
    // mode and epochs both carry the number of positions averaged.
    r.mode = count_;
    r.epochs = count_;
    r.sats = minSats_;
    r.dop = maxDop_;
    r.solution = minSolution_;
    r.time = time_;  // when the last position was taken
    r.ref = -1;
    return r;
}

// --- the recorder -------------------------------------------------------------

void CNmeaRecorder::Start(int rate, double now) {
    lines_.Clear();
    health_ = {};
    fixSinceStep_ = false;
    startedAt_ = now;
    lastFix_ = -1;
    rmcJd_ = 0;
    rmcSinceStep_ = false;
    newestGga_.clear();
    newestGll_.clear();
    log_.clear();
    rate_ = std::max(rate, 0);
    // Starting the countdown at the rate lets the first passing position be recorded at once.
    countdown_ = rate_;
    // The first record of a run gets type 19, later ones 18 (set in Step).
    nextType_ = 19;
    averaging_ = false;
    blocked_ = false;
    blockReason_.clear();
}

void CNmeaRecorder::Feed(std::string_view bytes) {
    health_.bytes += bytes.size();
    // Every sentence is counted. A recordable one replaces the stored one of its kind, so Step
    // only ever sees the latest.
    lines_.Feed(bytes, [this](std::string_view sentence) {
        Count(sentence);
        NmeaKind kind;
        if (IsRecordableSentence(sentence, kind)) (kind == NmeaKind::kGga ? newestGga_ : newestGll_).assign(sentence);
    });
}

void CNmeaRecorder::Count(std::string_view sentence) {
    ++health_.sentences;
    // A sentence with a bad checksum counts only as bad.
    if (!NmeaChecksumValid(sentence)) {
        ++health_.badChecksums;
        return;
    }
    NmeaKind kind;
    if (IsPositionSentence(sentence, kind)) {
        ++health_.positions;
        oNmeaPosition p;
        // fixSinceStep_ is read and cleared by Step; any position that is not recordable, fails to
        // parse or has no fix counts as without fix.
        if (IsRecordableSentence(sentence, kind) && ParseNmeaPosition(sentence, p) && SolutionLevelOf(p) >= 0)
            fixSinceStep_ = true;
        else
            ++health_.withoutFix;
        return;
    }
    // The date comes with RMC only; GGA and GLL carry the time of day.
    if (sentence.size() > 6 && sentence.substr(3, 4) == "RMC,") {
        const NmeaFields f(sentence.substr(0, sentence.find('*')));
        int day = 0, month = 0, year = 0;
        // An unreadable date leaves the previous RMC time in place.
        if (!NmeaDate(f[9], day, month, year)) return;
        const double midnight = ToJulian(day, month, year, 0);
        // Taking the time near noon of the RMC's date keeps it on that day; without a time,
        // midnight is used.
        const double jd = NmeaTimeNear(f[1], midnight + 0.5);
        rmcJd_ = jd > 0 ? jd : midnight;
        rmcSinceStep_ = true;
    }
}

double CNmeaRecorder::ReferenceJd(double now) const {
    // Moves the last RMC time forward by the seconds since the Step that first saw it; without an
    // RMC, the UTC clock if set, else NowJulian.
    if (rmcJd_ > 0) return rmcJd_ + std::max(now - rmcAt_, 0.0) / 86400;
    return utcClock_ ? utcClock_() : NowJulian();
}

void CNmeaRecorder::AddLog(std::string_view sentence, std::string_view tail) {
    std::string line = Printable(sentence);
    line += tail;
    line += "\r\n";
    // Newest line first; past kLogLimit the log is cut to kLogKeep bytes.
    log_.insert(0, line);
    if (log_.size() > kLogLimit) log_.resize(kLogKeep);
}

oRecorderStep CNmeaRecorder::Step(double now) {
    oRecorderStep step;
    // A fix since the last Step resets the health figures, so Silence describes only the time
    // since that fix.
    if (rmcSinceStep_) rmcAt_ = now, rmcSinceStep_ = false;
    if (fixSinceStep_) {
        lastFix_ = now;
        fixSinceStep_ = false;
        health_ = {};
    }
    // Both are cleared, so each sentence is used by one Step at most.
    const std::string sentence = newestGga_.empty() ? newestGll_ : newestGga_;
    newestGga_.clear();
    newestGll_.clear();
    if (sentence.empty() || !ParseNmeaPosition(sentence, step.position)) return step;

    // The rate counts every position, passed or not, so that "jede 5."
    // keeps its rhythm in time; a turn that fails the gate passes to the
    // next position that passes.
    if (!averaging_) countdown_ = std::min(countdown_ + 1, std::max(rate_, 1));
    const std::string reason = QualityGateReason(step.position, gate_);
    if (!reason.empty()) {
        // blockedSince_ is set only at the start of a run of rejections, so Warning measures the
        // whole run.
        if (!blocked_) blockedSince_ = now;
        blocked_ = true;
        blockReason_ = reason;
        AddLog(sentence, " - " + reason);
        step.action = oRecorderStep::kRejected;
        return step;
    }
    blocked_ = false;
    // While averaging, each passing position goes back to the caller as a record, and the
    // countdown stays put.
    if (averaging_) {
        AddLog(sentence, " +");
        step.record = NmeaPositionRecord(step.position, nextType_, ReferenceJd(now));
        step.action = oRecorderStep::kAverage;
        return step;
    }
    if (countdown_ < rate_) {
        AddLog(sentence, "");
        step.action = oRecorderStep::kShown;
        return step;
    }
    AddLog(sentence, " *");
    countdown_ = 0;
    step.record = NmeaPositionRecord(step.position, nextType_, ReferenceJd(now));
    nextType_ = 18;
    step.action = oRecorderStep::kRecord;
    return step;
}

std::string CNmeaRecorder::Warning(double now) const {
    // Written as !(>=) so a NaN time gives no warning; the 1e9 cap keeps the int conversion in
    // range.
    if (!blocked_ || !(now - blockedSince_ >= kGateWarningSeconds)) return "";
    const double seconds = std::min(now - blockedSince_, 1e9);
    return StrF("Achtung: seit %d s keine brauchbare Position (%s)", static_cast<int>(seconds), blockReason_.c_str());
}

std::string CNmeaRecorder::Silence(double now) const {
    // Measured from the later of start and the last fix.
    const double since = now - std::max(startedAt_, lastFix_);
    if (!(since >= kSilenceSeconds)) return "";
    return SilenceText(health_, std::min(since, 1e9));
}

std::string CNmeaRecorder::NothingRecordedText(double now) const {
    // Before any fix the stream health explains the silence; after one, the gate did.
    if (lastFix_ < 0 && !fixSinceStep_) return SilenceText(health_, std::clamp(now - startedAt_, 0.0, 1e9));
    return "Positionen mit Fix kamen, aber keine bestand die Qualit\xE4tsanforderung" +
           (blockReason_.empty() ? std::string() : " (" + blockReason_ + ")");
}

// The checks run from no bytes at all to only positions without a fix, and the first that holds
// gives the text.
std::string SilenceText(const oStreamHealth& h, double seconds) {
    const int s = static_cast<int>(seconds);
    if (h.bytes == 0) return StrF("Seit %d s keine Daten vom Empf\xE4nger - Port und Kabel pr\374fen", s);
    if (h.sentences == 0)
        return StrF("Seit %d s nur unlesbare Daten (%zu Bytes, kein NMEA-Satz) - Baudrate pr\374fen", s, h.bytes);
    if (h.badChecksums == h.sentences)
        return StrF("Seit %d s nur NMEA-S\xE4tze mit falscher Pr\374fsumme - Baudrate und Verbindung pr\374fen", s);
    if (h.positions == 0)
        return StrF("Seit %d s keine GGA- oder GLL-S\xE4tze - Ausgabe des Empf\xE4ngers pr\374fen", s);
    return StrF("Seit %d s nur Positionen ohne Fix - Empfang abwarten", s);
}

}  // namespace kuvo
