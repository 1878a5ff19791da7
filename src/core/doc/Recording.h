#pragma once
// Live recording from a GNSS receiver into a document: everything the port
// dialog and `kuvo-cli record` do, without a window. The caller owns the
// timer: it calls Poll every second (or more often; positions are still
// taken at most once a second) and shows the texts this object keeps.
//
//   CRecording rec(doc);
//   if (rec.Start(portText, baud, RecordingRateOf(rateText))) view.DrawLiveSegment(true);
//   ... each timer tick:
//   const oRecordingPoll r = rec.Poll();
//   for (const oAppendedPoint& a : r.appended) { draw the segment to a.index, flash it }
//   if (r.stopped) { show rec.Message(); the controls go back to "Start" }
//   show rec.LogText(), rec.CounterText(), rec.Title(), rec.WarningText(), rec.AveragingText()
//
// Texts are code page 1252.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/Trans.h"
#include "gnss/NmeaRecorder.h"
#include "gnss/SerialPort.h"
#include "model/Punkt.h"

namespace kuvo {

class CKuvoDoc;

// The window title while no recording runs.
inline constexpr const char* kRecordingIdleTitle = "Serieller Port";

// Converts WGS84 positions into a document's display system (the settings'
// KoordSystem): geographic keeps longitude and latitude, Gauss-Krüger goes
// through the datum shift (the height becomes the Bessel height), UTM stays
// on WGS84. One transformation for the whole recording: the meridian of a
// project with points (or else the ZentralMeridian setting), and for a
// project without points the zone of the first position, kept from then on
// so a recording that crosses a zone border stays in one zone.
class CDocumentTransform {
public:
    // False when the result cannot be stored in a point.
    bool Convert(const CKuvoDoc& doc, double lat, double lon, double h, double& x, double& y, double& hOut);
    // The meridian the last conversion used (kAutoMeridian before any).
    int Meridian() const { return meridian_; }

private:
    CTrans trans_;
    KoordSystem system_ = kGeographic;
    int meridian_ = kAutoMeridian;
};

// A point a poll added to the project.
struct oAppendedPoint {
    int index = -1;         // where it went (the end, or before the last point of a selected area)
    bool averaged = false;  // an averaged single point, not a line point
};

// What one poll did.
struct oRecordingPoll {
    std::vector<oAppendedPoint> appended;  // in the order they were added
    bool logChanged = false;
    bool stopped = false;            // the receiver went away: the recording stopped, see Message()
    bool averagingFinished = false;  // an averaged point was completed (it is in `appended`, or queued)
};

class CRecording {
public:
    // Seconds between two positions taken.
    static constexpr double kStepSeconds = 1.0;
    // Bytes read in one poll at most; the rest waits for the next poll.
    static constexpr std::size_t kMaxReadPerPoll = std::size_t{64} * 1024;

    // The document must outlive the recording. Destroying the recording
    // closes the port and drops positions still queued for a busy document.
    explicit CRecording(CKuvoDoc& doc);
    ~CRecording();
    CRecording(const CRecording&) = delete;
    CRecording& operator=(const CRecording&) = delete;

    // Opens the device of a port list text (a busy entry, "(x)...", is
    // refused) and starts recording at the rate (0, 5, 10, 30): log, counter
    // and countdown start afresh and the next line point starts a new line
    // (type 19), so the view's live line must be reset. False, with
    // Message() saying why, when the port cannot be opened.
    bool Start(std::string_view portText, int baud, int rate);
    bool Start(std::string_view portText, int baud, int rate, double now);
    // Starts without a port; the bytes come through Feed (a replayed log,
    // tests, benchmarks). Both starts make room in the project for a day of
    // positions, so that no tick moves a large project's points.
    void Begin(int rate, double now);
    // Closes the port. Points recorded stay; positions still queued are
    // appended by the next polls.
    void Stop();
    bool IsRecording() const { return recording_; }

    // Reads what arrived, takes a position when a second has passed since
    // the last one, and appends what is due. While the document is busy (a
    // file is written or reloaded and events are pumped) positions are
    // queued and appended in order by the first poll after. `now` is seconds
    // on a monotonic clock; without it the steady clock is read.
    oRecordingPoll Poll();
    oRecordingPoll Poll(double now);
    // Bytes as if they had been read from the port.
    void Feed(std::string_view bytes);

    // The quality gate; may change while recording.
    void SetGate(const oQualityGate& gate) { recorder_.SetGate(gate); }
    const oQualityGate& Gate() const { return recorder_.Gate(); }

    // "Punkt mitteln": the next `count` positions that pass the gate are
    // averaged into one point of the document's default point type instead
    // of becoming line points. Only while recording.
    bool StartAveraging(int count);
    void CancelAveraging();
    bool IsAveraging() const { return recorder_.Averaging(); }
    const CPositionAverage& Average() const { return average_; }
    // The name the next averaged point gets; starts after the highest
    // number that names a point of the project.
    int NextPointNumber() const { return nextNumber_; }
    void SetNextPointNumber(int n) { nextNumber_ = n; }

    // The dialog's texts.
    std::string Title() const;  // the device while recording, else "Serieller Port"
    const char* ButtonText() const { return recording_ ? "Stop" : "Start"; }
    const std::string& LogText() const { return recorder_.Log(); }
    std::string CounterText() const;  // "" before the first point, then "%d Punkte"
    // What arrives when no position with a fix came for a few seconds (no
    // bytes, no sentence, bad checksums, no fix), else the gate's warning;
    // "" when neither.
    std::string WarningText() const;
    std::string AveragingText() const;                       // the running mean, or the last averaged point
    const std::string& Message() const { return message_; }  // why a start failed or the recording stopped

    int Points() const { return points_; }  // points added since Start
    bool HasPending() const { return !queue_.empty(); }
    std::size_t BytesRead() const { return bytesRead_; }
    const std::string& Device() const { return device_; }
    const CNmeaRecorder& Recorder() const { return recorder_; }
    CNmeaRecorder& Recorder() { return recorder_; }

private:
    struct Queued {
        oPunkt record;  // WGS84: x longitude, y latitude, ellipsoidal height
        bool averaged;
    };

    void ReadPort(oRecordingPoll& result);
    void TakeStep(double now, oRecordingPoll& result);
    void AppendQueued(oRecordingPoll& result);
    std::string MeanText(double lat, double lon, double h) const;

    CKuvoDoc& doc_;
    CSerialPort port_;
    CNmeaRecorder recorder_;
    CPositionAverage average_;
    mutable CDocumentTransform transform_;
    std::deque<Queued> queue_;
    bool recording_ = false;
    double nextStep_ = 0;
    double lastNow_ = 0;
    int points_ = 0;
    int nextNumber_ = 0;  // 0: not looked up yet
    std::size_t bytesRead_ = 0;
    std::string device_;
    std::string message_;
    std::string averagedText_;  // the last averaged point, shown until the next averaging
};

// The number after the highest point name that is a plain number, 1 when
// none is.
int NextNumericPointName(const CKuvoDoc& doc);

}  // namespace kuvo
