#pragma once
// Recording positions from a receiver's live NMEA stream, without the
// document: the bytes of each read are joined into sentences, a tick takes
// at most one GGA or GLL position, the quality gate and the recording rate
// decide what becomes a line point, and the log, the gate's warning and the
// averaging of a single point are kept here. Texts are code page 1252.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/Punkt.h"

namespace kuvo {

// --- sentences out of a byte stream -------------------------------------------

// Joins the bytes of successive reads into lines and hands out the sentence
// of every complete line: from its last "$" (noise in front of a sentence
// is dropped), cut after "*hh" when the line has one. A line longer than
// kMaxLine is garbage and dropped whole, so the buffer never holds more
// than kMaxLine bytes.
class CNmeaLineBuffer {
public:
    static constexpr std::size_t kMaxLine = 1024;

    template <class OnSentence>
    void Feed(std::string_view bytes, OnSentence&& onSentence) {
        for (const char c : bytes) {
            if (c == '\n' || c == '\r') {
                if (!overlong_)
                    if (const std::string_view s = SentenceOf(line_); !s.empty()) onSentence(s);
                line_.clear();
                overlong_ = false;
            } else if (overlong_) {
                continue;
            } else if (line_.size() >= kMaxLine) {
                line_.clear();
                overlong_ = true;
            } else {
                line_.push_back(c);
            }
        }
    }
    void Clear() {
        line_.clear();
        overlong_ = false;
    }
    // Bytes of the unfinished line.
    std::size_t Pending() const { return line_.size(); }

    static std::string_view SentenceOf(std::string_view line);

private:
    std::string line_;
    bool overlong_ = false;
};

// --- positions ----------------------------------------------------------------

enum class NmeaKind { kGga, kGll };

// "$GPGGA", "$GNGGA", "$GLGLL", ...: GGA or GLL of any two-letter talker.
bool IsPositionSentence(std::string_view sentence, NmeaKind& kind);
// The position sentences the recorder takes: a position sentence whose "*"
// stands at or after position 50 (GGA) or 30 (GLL) from the "$", followed by
// two hexadecimal digits that match its checksum. Shorter sentences carry
// no fix or were cut.
bool IsRecordableSentence(std::string_view sentence, NmeaKind& kind);

// What a GGA or GLL sentence says.
struct oNmeaPosition {
    NmeaKind kind = NmeaKind::kGga;
    bool hasPosition = false;  // latitude and longitude could be read
    double lat = 0, lon = 0;   // WGS84 degrees
    double height = 0;         // altitude + geoid separation (GGA); 0 (GLL)
    int quality = -1;          // GGA fix quality, -1 when empty or for GLL
    char status = 0;           // GLL status "A"/"V", 0 when absent
    char mode = 0;             // GLL mode indicator (NMEA 2.3 on), 0 when absent
    int sats = -1;             // -1 when the sentence has none
    double hdop = -1;          // -1 when the sentence has none
    std::string time;          // the time field, hhmmss.ss
};

// Reads a GGA or GLL sentence (whose checksum the caller checked). False
// when it is neither. Numbers that cannot be stored count as missing.
bool ParseNmeaPosition(std::string_view sentence, oNmeaPosition& out);

// The line point of a position, still in WGS84 (x longitude, y latitude,
// height ellipsoidal): code = the first six characters of the time, height,
// sats and dop from GGA (0 for GLL), solution 2 for fix quality 4, 1 above
// 4, 0 below (GLL: 1), mode 1, epochs 1, no name. Its time is the
// sentence's time of day on the date nearest to referenceJd (UTC), or
// referenceJd itself when the sentence has no time; 0 without a reference.
oPunkt NmeaPositionRecord(const oNmeaPosition& p, int type, double referenceJd = 0);

// --- the quality gate ---------------------------------------------------------

// The minimum solution of the gate, in the order of its list.
enum SolutionLevel : int { kSolutionAll = 0, kSolutionDgps = 1, kSolutionFloat = 2, kSolutionFix = 3 };
inline constexpr const char* kSolutionLevelTexts[] = {"alle", "DGPS", "float", "fix"};

struct oQualityGate {
    int minSolution = kSolutionAll;
    double maxHdop = 0;  // 0: no limit
    int minSats = 0;     // 0: no limit

    bool operator==(const oQualityGate&) const = default;
};

// The level a position shows: -1 no fix (GGA quality 0, GLL status other
// than "A" or mode "N"), kSolutionFix for RTK fixed (GGA 4, GLL mode "R"),
// kSolutionFloat for RTK float (GGA 5, GLL "F"), kSolutionDgps for
// differential (GGA 2 or 9, GLL "D"), else kSolutionAll.
int SolutionLevelOf(const oNmeaPosition& p);
// Why a position may not be recorded, short and German; "" when it may. A
// position without a fix never passes; without limits everything else does.
std::string QualityGateReason(const oNmeaPosition& p, const oQualityGate& gate);
// Seconds of blocking after which the gate's warning shows.
constexpr double kGateWarningSeconds = 10;

// --- rates --------------------------------------------------------------------

inline constexpr const char* kRecordingRateTexts[] = {"jede", "jede 5.", "jede 10.", "jede 30."};
// 0 for "jede", otherwise the number after the first five characters.
int RecordingRateOf(std::string_view text);
// The counts a point can be averaged over.
inline constexpr int kAveragingCounts[] = {5, 10, 30, 60};

// --- averaging ----------------------------------------------------------------

// The mean of positions, taken in metres: every position is first turned
// into metres east, north and up of the first one (the plane that touches
// the ellipsoid there, exact for the few metres a receiver scatters) and
// averaged there, so geographic and projected projects average alike and
// the mean goes back to degrees without a projection's round-trip error.
// Deviations are the sample standard deviations (n - 1) in metres.
class CPositionAverage {
public:
    void Reset(int target = 0);
    void Add(const oNmeaPosition& p, const oPunkt& record);
    int Count() const { return count_; }
    int Target() const { return target_; }
    bool Done() const { return target_ > 0 && count_ >= target_; }

    void Mean(double& lat, double& lon, double& height) const;
    // sqrt(sE² + sN²) and the height's; 0 below two positions.
    double HorizontalDeviation() const;
    double HeightDeviation() const;
    // The averaged point, still in WGS84: the mean, mode and epochs = the
    // count, the worst solution, sats and dop of the positions, the code and
    // time of the last one.
    oPunkt Record(int type, std::string_view name) const;

private:
    int target_ = 0, count_ = 0;
    double lat0_ = 0, lon0_ = 0, h0_ = 0;            // the first position, the origin
    double northPerDegree_ = 0, eastPerDegree_ = 0;  // metres of a degree there
    double meanE_ = 0, meanN_ = 0, meanH_ = 0;       // Welford: means and sums of squares
    double m2E_ = 0, m2N_ = 0, m2H_ = 0;
    int minSats_ = 0, minSolution_ = 0;
    float maxDop_ = 0;
    std::string code_;
    double time_ = 0;
};

// --- what arrives ------------------------------------------------------------

// What came from the receiver since the last position with a fix, so that a
// recording that gets nothing can say why: no bytes (port, cable), bytes but
// no sentence (baud rate), sentences that fail their checksum, no position
// sentences, positions without a fix.
struct oStreamHealth {
    std::size_t bytes = 0;
    int sentences = 0;     // lines with a "$"
    int badChecksums = 0;  // of those, the ones whose checksum is wrong or missing
    int positions = 0;     // GGA and GLL with a good checksum
    int withoutFix = 0;    // of those, the ones that hold no fixed position
};
// Seconds without a position with a fix after which a recording says so.
constexpr double kSilenceSeconds = 5;
// The word for `seconds` of this, short and German; "" when positions with
// a fix arrive.
std::string SilenceText(const oStreamHealth& health, double seconds);

// --- the recorder -------------------------------------------------------------

// What one tick did.
struct oRecorderStep {
    enum Action {
        kNone,      // no usable position sentence since the last tick
        kShown,     // logged, not its turn at this rate
        kRejected,  // logged with the reason the gate gave
        kRecord,    // logged with " *": `record` is the next line point
        kAverage,   // logged with " +": the position goes into the mean
    } action = kNone;
    oNmeaPosition position;
    oPunkt record;  // kRecord, kAverage: the position's point, in WGS84
};

class CNmeaRecorder {
public:
    static constexpr std::size_t kLogLimit = 2000, kLogKeep = 1500;

    // A new recording: empty log and buffer, the countdown at the rate (0,
    // 5, 10 or 30) so that the first position is recorded, the next line
    // point starts a new line (type 19). `now` as in Step.
    void Start(int rate, double now = 0);
    // Bytes as they were read, in order.
    void Feed(std::string_view bytes);
    // The tick: of the sentences completed since the last tick it takes the
    // newest recordable GGA, or without one the newest GLL (the freshest
    // position: a fast receiver sends several in a tick), logs it and says
    // what becomes of it. `now` is any clock in seconds.
    oRecorderStep Step(double now);

    void SetGate(const oQualityGate& gate) { gate_ = gate; }
    const oQualityGate& Gate() const { return gate_; }
    // While on, positions that pass the gate feed a mean instead of the line;
    // the rate's countdown waits.
    void SetAveraging(bool on) { averaging_ = on; }
    bool Averaging() const { return averaging_; }

    // Newest line first, each ended by "\r\n"; beyond 2,000 characters cut to
    // the first 1,500.
    const std::string& Log() const { return log_; }
    // "Achtung: ..." when every position of the last 10 s or more failed the
    // gate, "" otherwise.
    std::string Warning(double now) const;
    // What arrived instead, when no position with a fix came for
    // kSilenceSeconds since the start or the last one; "" otherwise.
    std::string Silence(double now) const;
    const oStreamHealth& Health() const { return health_; }
    // Why a recording ended without a point: what arrived instead, or that
    // the positions with a fix all failed the gate (and why).
    std::string NothingRecordedText(double now) const;
    // The UTC clock (a Julian Date) that dates positions while the receiver
    // has sent no RMC sentence with its date; the system clock by default.
    void SetUtcClock(std::function<double()> clock) { utcClock_ = std::move(clock); }
    int Rate() const { return rate_; }
    std::size_t BufferedBytes() const { return lines_.Pending(); }

private:
    void AddLog(std::string_view sentence, std::string_view tail);
    void Count(std::string_view sentence);
    // The UTC moment positions are dated near.
    double ReferenceJd(double now) const;

    CNmeaLineBuffer lines_;
    std::string newestGga_, newestGll_;
    std::string log_;
    oQualityGate gate_;
    int rate_ = 0, countdown_ = 0;
    int nextType_ = 19;
    bool averaging_ = false;
    bool blocked_ = false;  // every position since blockedSince_ failed the gate
    double blockedSince_ = 0;
    std::string blockReason_;
    oStreamHealth health_;
    bool fixSinceStep_ = false;  // a position with a fix was fed since the last step
    double startedAt_ = 0, lastFix_ = -1;
    double rmcJd_ = 0;  // date and time of the last RMC, 0 before one
    bool rmcSinceStep_ = false;
    double rmcAt_ = 0;  // the step that saw it
    std::function<double()> utcClock_;
};

}  // namespace kuvo
