#include "formats/NmeaLog.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "base/DateTime.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "gnss/NmeaSentence.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

constexpr int kTypeLast = 33;  // "Kreis rot"
constexpr int kMaxGapSeconds = 60;

// Only GPS talker sentences are read; "$GNGGA" and the like are skipped.
// Any two-letter talker: multi-constellation receivers send $GNGGA, $GLGGA, ...
// and a log of one of them would otherwise import nothing.
bool IsSentence(std::string_view field0, std::string_view kind) {
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    return field0.size() == 6 && field0[0] == '$' && upper(field0[1]) && upper(field0[2]) && field0.substr(3) == kind;
}

bool FitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

struct FileDay {
    bool known = false;
    int day = 0, month = 0, year = 0;
};

// Reads a log line by line and turns its GGA and GLL sentences into line
// points; keeps the running type and the previous time of day.
class CNmeaReader {
public:
    CNmeaReader(CFlaeche& project, FileDay date, int meridian) : date_(date), to_(project, meridian) {}

    // True when the line gave a point; it is then in `point`.
    bool Read(std::string_view line, oPunkt& point) {
        // Most lines of a log are other sentences; they need no splitting.
        if (line.size() < 6 || (line.substr(3, 3) != "GGA" && line.substr(3, 3) != "GLL")) return false;
        fields_.Split(line);
        const std::string_view head = fields_[0];
        if (IsSentence(head, "GGA")) return Gga(point);
        if (IsSentence(head, "GLL") && fields_.Count() == 7) return Gll(point);
        return false;
    }

private:
    bool Gga(oPunkt& p) {
        const long long quality = LeadingInt(fields_[6]);
        if (quality < 1) return false;
        double lat = 0, lon = 0;
        if (!NmeaLatitude(fields_[2], fields_[3], lat) || !NmeaLongitude(fields_[4], fields_[5], lon)) return false;
        const long long sats = LeadingInt(fields_[7]);
        const double dop = LeadingDouble(fields_[8]);
        const double height = LeadingDouble(fields_[9]) + LeadingDouble(fields_[11]);
        // Numbers the record cannot hold come from a garbled line.
        if (sats < INT_MIN || sats > INT_MAX || !FitsFloat(dop) || !FitsFloat(height)) return false;
        if (!Place(lat, lon, height, fields_[1], p)) return false;
        p.sats = static_cast<int>(sats);
        p.dop = static_cast<float>(dop);
        p.solution = quality == 4 ? 2 : quality >= 5 ? 1 : 0;
        return true;
    }

    bool Gll(oPunkt& p) {
        double lat = 0, lon = 0;
        if (!NmeaLatitude(fields_[1], fields_[2], lat) || !NmeaLongitude(fields_[3], fields_[4], lon)) return false;
        if (!Place(lat, lon, 0.0, fields_[5], p)) return false;
        p.height = 0;
        p.sats = 0;
        p.dop = 0;
        p.solution = 1;
        return true;
    }

    // Position, code, time and type: what both sentences share.
    bool Place(double lat, double lon, double h, std::string_view time, oPunkt& p) {
        double x = 0, y = 0, hOut = 0;
        to_.Convert(lat, lon, h, x, y, hOut);
        if (!std::isfinite(x) || !std::isfinite(y) || !FitsFloat(hOut)) return false;
        p = oPunkt{};
        p.code = time.substr(0, 6);
        p.x = x;
        p.y = y;
        p.height = static_cast<float>(hOut);
        p.mode = 1;
        p.epochs = 1;
        p.ref = -1;
        const int seconds = NmeaTimeToSeconds(time);
        // A time going back (midnight) or a pause of more than a minute
        // starts a new line.
        p.type = seconds < previousSeconds_ || seconds > previousSeconds_ + kMaxGapSeconds ? kTypeNewLine : type_;
        previousSeconds_ = seconds;
        type_ = kTypeLine;
        p.time = date_.known ? ToJulian(date_.day, date_.month, date_.year, seconds / 3600.0) : 0.0;
        return true;
    }

    FileDay date_;
    CToProject to_;
    NmeaFields fields_;
    int type_ = kTypeNewLine;
    int previousSeconds_ = 0;
};

}  // namespace

oReadResult ReadNmeaLog(std::string_view bytes, const oReadOptions& options, CFlaeche& project) {
    FileDay date;
    if (const std::string& datum = options.fileDate; !datum.empty()) {
        project.datum = datum;
        date = {true, static_cast<int>(LeadingInt(datum.substr(0, 2))),
                static_cast<int>(LeadingInt(datum.substr(3, 2))), static_cast<int>(LeadingInt(datum.substr(6)))};
    }
    CNmeaReader reader(project, date, options.meridian);
    oPunkt point, last;
    int added = 0;
    CReadProgress progress(options);
    std::size_t firstPointEnd = 0;
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string_view line = lines.NextView(); !line.empty(); line = lines.NextView()) {
        if (line.find_first_not_of(' ') == std::string_view::npos) continue;
        // A sentence whose checksum fails is garbled: its digits cannot be
        // trusted. One without a checksum is taken as it is.
        const bool sentence = line[0] == '$' && (line.find('*') == std::string_view::npos || NmeaChecksumValid(line));
        r.Examined(sentence);
        if (!sentence || !reader.Read(line, point)) continue;
        project.AddPoint(point);
        last = point;
        ++added;
        if (added == 1) firstPointEnd = lines.Offset();
        if (added == 2 && lines.Offset() > firstPointEnd) {
            // The bytes between two positions tell how many the file holds.
            const std::size_t estimate = bytes.size() / (lines.Offset() - firstPointEnd);
            project.Reserve(project.Points().size() + estimate + estimate / 8);
        }
        progress.Added(added);
    }
    if (added > 0) {
        last.name = "Last";
        last.type = kTypeLast;
        project.AddPoint(last);
    }
    return r;
}

}  // namespace kuvo
