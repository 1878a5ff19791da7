/*
 * Runs a live recording into a document. Start opens a port and Begin resets the per-recording
 * state, or Begin is called alone when bytes come through Feed. Each Poll reads the port into the
 * recorder, takes at most one step per kStepSeconds, and drains queue_ into the project through
 * CDocumentTransform. TakeStep fills queue_ and AppendQueued empties it, and that draining is held
 * back while the document writes or reloads. doc_.recordings goes up in Begin and down in Stop or
 * the destructor, only while recording_ is set, so the count stays balanced.
 */
#include "doc/Recording.h"

#include <cfloat>
#include <chrono>
#include <cmath>

#include "base/Text.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"

namespace kuvo {

namespace {

// A timer that fires a little early still takes its position.
constexpr double kEarlyStep = 0.1;
// Moving a million points to a larger block takes most of a second; done at
// the start, with room for a day of positions, no tick has to.
constexpr std::size_t kRoomAtLeast = 3600, kRoomAtStart = 86400;

// Seconds on the monotonic clock, so a change of the wall clock never shifts or bunches the steps.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The height is later cast to float, so a finite double beyond FLT_MAX is refused along with NaN
// or infinite coordinates.
bool Storable(double x, double y, double h) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(h) && std::fabs(h) <= FLT_MAX;
}

}  // namespace

// A change of display system resets meridian_ to automatic. The meridian is then chosen in order:
// the project's own when it has points, else the ZentralMeridian setting, else the one this object
// kept from its last conversion. That last one is automatic before any conversion, so the first
// position picks the zone.
bool CDocumentTransform::Convert(const CKuvoDoc& doc, double lat, double lon, double h, double& x, double& y,
                                 double& hOut) {
    const KoordSystem system = AsKoordSystem(doc.settings.KoordSystem);
    if (system != system_) {
        system_ = system;
        meridian_ = kAutoMeridian;
    }
    if (system == kGeographic) {
        // Geographic: x is longitude and y is latitude, unconverted.
        x = lon, y = lat, hOut = h;
        return Storable(x, y, hOut);
    }
    // A project without points takes the zone of its first position: the
    // meridian it was made with comes from the last project opened, which
    // may lie zones away.
    const bool empty = doc.project.Count() == 0;
    int m = empty ? kAutoMeridian : doc.project.meridian;
    if (m == kAutoMeridian && !empty) m = doc.settings.ZentralMeridian;
    if (m == kAutoMeridian) m = meridian_;
    trans_.FromWgs84(system, m, lat, lon, h, x, y, hOut);
    meridian_ = trans_.meridian;
    return Storable(x, y, hOut);
}

// Only names of one to nine digits count, so highest + 1 always fits an int. Example: names "12",
// "A5" and "3" give 13.
int NextNumericPointName(const CKuvoDoc& doc) {
    long long highest = 0;
    const CFlaeche& f = doc.project;
    for (int i = 0; i < f.Count() && i < static_cast<int>(f.Points().size()); ++i) {
        const std::string_view name = f.Points().Name(static_cast<std::size_t>(i));
        if (name.empty() || name.size() > 9) continue;
        bool digits = true;
        for (const char c : name) digits = digits && c >= '0' && c <= '9';
        if (digits) highest = std::max(highest, LeadingInt(name));
    }
    return static_cast<int>(highest + 1);
}

CRecording::CRecording(CKuvoDoc& doc) : doc_(doc) {}

bool CRecording::Start(std::string_view portText, int baud, int rate) {
    return Start(portText, baud, rate, SteadyNow());
}

// device_ is set after Begin, because Begin clears it.
bool CRecording::Start(std::string_view portText, int baud, int rate, double now) {
    if (recording_) Stop();
    if (IsBusyLabel(portText)) {
        message_ = "Port belegt";
        return false;
    }
    const std::string path = PortPathOfLabel(portText);
    if (path.empty()) {
        message_ = "Kein Port gew\xE4hlt";
        return false;
    }
    if (!port_.Open(path, baud)) {
        message_ = port_.ErrorText();
        return false;
    }
    Begin(rate, now);
    device_ = path;
    return true;
}

// The project grows only when fewer than kRoomAtLeast free slots remain, and never while a file is
// written or reloaded. Example: 10,000 points and capacity 12,000 leave 2,000 free, so room for
// 96,400 is reserved. The first position falls due one step after `now`.
void CRecording::Begin(int rate, double now) {
    if (recording_) Stop();
    CFlaeche& project = doc_.project;
    const oAppState& app = doc_.App();
    if (!app.writing && !app.reloading && project.Capacity() < project.Points().size() + kRoomAtLeast)
        project.Reserve(project.Points().size() + kRoomAtStart);
    recorder_.Start(rate, now);
    average_.Reset();
    recording_ = true;
    ++doc_.recordings;
    nextStep_ = now + kStepSeconds;
    lastNow_ = now;
    points_ = 0;
    bytesRead_ = 0;
    device_.clear();
    message_.clear();
    averagedText_.clear();
}

// Decrements only while still recording, matching Stop, so doc_.recordings is never lowered twice.
CRecording::~CRecording() {
    if (recording_) --doc_.recordings;
}

// Queued positions are kept; later polls still append them.
void CRecording::Stop() {
    port_.Close();
    if (recording_) --doc_.recordings;
    recording_ = false;
    recorder_.SetAveraging(false);
    average_.Reset();
}

void CRecording::Feed(std::string_view bytes) {
    recorder_.Feed(bytes);
    bytesRead_ += bytes.size();
}

oRecordingPoll CRecording::Poll() { return Poll(SteadyNow()); }

// The order is read, then step, then append. Example: nextStep_ 10 and now 9.95 give 9.95 + 0.1 >=
// 10, so a step is taken and nextStep_ becomes 11. If the next poll comes at now 15, 11 <= 15
// resets it to 16.
oRecordingPoll CRecording::Poll(double now) {
    oRecordingPoll result;
    lastNow_ = now;
    if (recording_ && port_.IsOpen()) ReadPort(result);
    if (recording_ && now + kEarlyStep >= nextStep_) {
        TakeStep(now, result);
        nextStep_ += kStepSeconds;
        // After a pause (a long command held the timer) no burst of steps.
        if (nextStep_ <= now) nextStep_ = now + kStepSeconds;
    }
    AppendQueued(result);
    return result;
}

// Reads until the port has nothing left (0) or kMaxReadPerPoll is reached. A negative read stops
// the recording and reports it through result.stopped.
void CRecording::ReadPort(oRecordingPoll& result) {
    // Everything that waits, so a fast receiver's backlog cannot grow from
    // tick to tick; bounded, so a flood cannot hold the caller.
    char buffer[4096];
    std::size_t total = 0;
    while (total < kMaxReadPerPoll) {
        const long n = port_.Read(buffer, sizeof buffer);
        if (n < 0) {
            message_ = StrF("Verbindung zu %s unterbrochen - Aufzeichnung beendet", device_.c_str());
            Stop();
            result.stopped = true;
            return;
        }
        if (n == 0) return;
        Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        total += static_cast<std::size_t>(n);
    }
}

// A kRecord step queues a line point. kAverage steps collect positions until the average is done.
// Then the point gets the next numeric name, which is looked up on first use, and averaging is
// switched off.
void CRecording::TakeStep(double now, oRecordingPoll& result) {
    const oRecorderStep step = recorder_.Step(now);
    if (step.action == oRecorderStep::kNone) return;
    result.logChanged = true;
    if (step.action == oRecorderStep::kRecord) {
        queue_.push_back({step.record, false});
    } else if (step.action == oRecorderStep::kAverage) {
        average_.Add(step.position, step.record);
        if (!average_.Done()) return;
        if (nextNumber_ <= 0) nextNumber_ = NextNumericPointName(doc_);
        const std::string name = std::to_string(nextNumber_++);
        const oPunkt point = average_.Record(doc_.settings.defPkt, name);
        queue_.push_back({point, true});
        averagedText_ = StrF("Punkt %s gemittelt aus %d Positionen: %s, s = %.3f m, s H\xF6he = %.3f m", name.c_str(),
                             average_.Count(), MeanText(point.y, point.x, point.height).c_str(),
                             average_.HorizontalDeviation(), average_.HeightDeviation());
        recorder_.SetAveraging(false);
        average_.Reset();
        result.averagingFinished = true;
    }
}

// Points that fail conversion are not appended and are not counted.
void CRecording::AppendQueued(oRecordingPoll& result) {
    // A file being written or read pumps events: the points wait, so the
    // project does not change under that loop.
    const oAppState& app = doc_.App();
    if (queue_.empty() || app.writing || app.reloading) return;
    while (!queue_.empty()) {
        const Queued q = queue_.front();
        queue_.pop_front();
        double x = 0, y = 0, h = 0;
        const bool first = doc_.project.Count() == 0;
        // The record holds WGS84: y is latitude and x is longitude.
        if (!transform_.Convert(doc_, q.record.y, q.record.x, q.record.height, x, y, h)) continue;
        oPunkt p = q.record;
        p.x = x;
        p.y = y;
        p.height = static_cast<float>(h);
        const int at = doc_.project.AddPointMeasured(p);
        // The first projected point, or any point while the project's meridian is still automatic,
        // fixes the project and the settings to the transform's zone, so later conversions keep
        // using it.
        if ((first || doc_.project.meridian == kAutoMeridian) && doc_.project.koorType != kGeographic &&
            transform_.Meridian() != kAutoMeridian) {
            doc_.project.meridian = transform_.Meridian();
            doc_.settings.ZentralMeridian = doc_.project.meridian;
        }
        doc_.SetModified();
        ++points_;
        result.appended.push_back({at, q.averaged});
    }
}

std::string CRecording::Title() const { return recording_ ? device_ : kRecordingIdleTitle; }

std::string CRecording::CounterText() const { return points_ > 0 ? StrF("%d Punkte", points_) : std::string(); }

// With recording stopped there is no warning at all.
std::string CRecording::WarningText() const {
    if (!recording_) return std::string();
    // Nothing usable arriving says more than a gate that refuses it.
    const std::string silence = recorder_.Silence(lastNow_);
    return silence.empty() ? recorder_.Warning(lastNow_) : silence;
}

// Goes through the same transform_ as the appended points, so the shown mean uses their zone. UTM
// is labelled O/N and other systems R/H.
std::string CRecording::MeanText(double lat, double lon, double h) const {
    const KoordSystem system = AsKoordSystem(doc_.settings.KoordSystem);
    if (system == kGeographic) return StrF("L %.7f B %.7f h %.3f", lon, lat, h);
    double x = 0, y = 0, hOut = 0;
    if (!transform_.Convert(doc_, lat, lon, h, x, y, hOut)) return "?";
    return StrF(system == kUtm ? "O %.3f N %.3f h %.3f" : "R %.3f H %.3f h %.3f", x, y, hOut);
}

// Outside averaging this shows the text of the last averaged point.
std::string CRecording::AveragingText() const {
    if (!IsAveraging()) return averagedText_;
    const int n = average_.Count();
    if (n == 0) return StrF("Punkt mitteln: 0 von %d Positionen", average_.Target());
    double lat = 0, lon = 0, h = 0;
    average_.Mean(lat, lon, h);
    return StrF("Punkt mitteln: %d von %d Positionen, Mittel %s, s = %.3f m, s H\xF6he = %.3f m", n, average_.Target(),
                MeanText(lat, lon, h).c_str(), average_.HorizontalDeviation(), average_.HeightDeviation());
}

// Refused unless recording and 1 <= count <= 3600.
bool CRecording::StartAveraging(int count) {
    if (!recording_ || count < 1 || count > 3600) return false;
    average_.Reset(count);
    recorder_.SetAveraging(true);
    averagedText_.clear();
    return true;
}

// Positions averaged so far are dropped and nothing is queued.
void CRecording::CancelAveraging() {
    recorder_.SetAveraging(false);
    average_.Reset();
}

}  // namespace kuvo
