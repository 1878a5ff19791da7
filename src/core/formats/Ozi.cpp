#include "formats/Ozi.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "model/PointTypes.h"

namespace kuvo {

const char* const kOziWaypointHeader = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\ngarmin\r\n";

namespace {

const char* const kTrackHeader =
    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
    "0,2,255,Kuvo-Export                         ,0,0,2,8421376\r\n";
const char* const kNoTrackFile = "\n\n              Keine OziExplorer Trackdatei !";
const char* const kNoWaypointFile = "\n\n              Keine OziExplorer Wegpunktdatei !";
const char* const kNoWgs84 = "\n\n              Kein WGS84 Format !";

constexpr double kFoot = 0.3048;
constexpr double kFixedDate = 37882.0;  // the date every exported waypoint carries
constexpr int kWaypointSymbol = 70;
// Days since 30 December 1899 to Julian Date.
constexpr double kOziEpoch = 2415018.5;
// 31 December 9999: later dates are none a calendar can show.
constexpr double kLastDate = 2958465.0;
constexpr int kProgressEvery = 1000;

// A coordinate field: nothing when it is missing, no number or out of range,
// so that a blank or broken line never becomes a point at 0°/0°.
std::optional<double> Degrees(std::string_view field, double limit) {
    const auto v = NumberAfter(field, "");
    if (!v || std::fabs(*v) > limit) return std::nullopt;
    return v;
}

// The reader's state for one file.
class COziReader {
public:
    COziReader(CFlaeche& into, const oReadOptions& options, bool asArea)
        : into_(into), options_(options), toProject_(into, options.meridian), asArea_(asArea) {}

    // False when the position is none the project can hold.
    bool Add(double lat, double lon, double altitude, double time, const std::string& code);

private:
    CFlaeche& into_;
    const oReadOptions& options_;
    CToProject toProject_;
    bool asArea_;
    int added_ = 0;
};

bool COziReader::Add(double lat, double lon, double altitude, double time, const std::string& code) {
    oPunkt p;
    double x, y, projectHeight;
    toProject_.Convert(lat, lon, altitude, x, y, projectHeight);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    p.x = x, p.y = y;
    // The height stays as the file gives it, not shifted to the project's datum.
    p.height = static_cast<float>(std::clamp(altitude, -1e9, 1e9));
    p.code = code;
    p.time = time;
    p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.ref = -1;
    if (added_ == 0 && asArea_) {
        // Also into an empty project: without its start point the run would
        // be no area the area list, the exports or the selection know of.
        oPunkt start = p;
        start.type = kTypeNewArea;
        into_.AddPoint(start);
    }
    p.type = asArea_ ? kTypeAreaPoint : (added_ == 0 ? kTypeNewLine : kTypeLine);
    into_.AddPoint(p);
    // No count in the status bar, only a window that stays responsive.
    if (++added_ % kProgressEvery == 0) options_.Progress("");
    return true;
}

void TakeTitle(CFlaeche& into, const oReadOptions& options) {
    if (into.Count() == 0) into.titel = options.fileStem;
}

oReadResult ReadTrack(CLineReader& lines, const oReadOptions& options, CFlaeche& into, bool asArea) {
    const std::string first = lines.Next();
    if (first.compare(0, 28, "OziExplorer Track Point File") != 0) return {kReadWrongKind, kNoTrackFile, 1};
    if (lines.Next() != "WGS 84") return {kReadWrongKind, kNoWgs84, 2};
    const bool feet = lines.Next() == "Altitude is in Feet";
    lines.Next();
    lines.Next();
    // The count only limits the reading; the end of the file ends it too.
    const long long n = LeadingInt(lines.Next());
    TakeTitle(into, options);
    COziReader reader(into, options, asArea);
    oReadResult r;
    for (long long i = 1; i <= n; ++i) {
        const std::string line = lines.Next();
        if (line.empty()) break;
        if (Trim(line).empty()) continue;
        r.Examined(false);  // until the point is in
        const auto lat = Degrees(GetField(line, ',', 0), 90), lon = Degrees(GetField(line, ',', 1), 180);
        if (!lat || !lon) continue;
        const double altitude = LeadingDouble(GetField(line, ',', 3)) * (feet ? kFoot : 1.0);
        // A date of 0 (as written by this program) or none means no time.
        const double date = LeadingDouble(GetField(line, ',', 4));
        const double time = date > 0 && date <= kLastDate ? date + kOziEpoch : 0;
        std::string code = StrF("%lld", i);
        code.resize(std::min<std::size_t>(code.size(), 6));
        if (reader.Add(*lat, *lon, altitude, time, code)) --r.unreadable;
    }
    return r;
}

oReadResult ReadWaypoints(CLineReader& lines, const oReadOptions& options, CFlaeche& into, bool asArea) {
    const std::string first = lines.Next();
    if (first.compare(0, 25, "OziExplorer Waypoint File") != 0) return {kReadWrongKind, kNoWaypointFile, 1};
    if (lines.Next() != "WGS 84") return {kReadWrongKind, kNoWgs84, 2};
    lines.Next();
    lines.Next();
    TakeTitle(into, options);
    COziReader reader(into, options, asArea);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        if (Trim(line).empty()) continue;
        const auto lat = Degrees(GetField(line, ',', 2), 90), lon = Degrees(GetField(line, ',', 3), 180);
        const double altitude = LeadingDouble(GetField(line, ',', 14)) * kFoot;
        r.Examined(lat && lon && reader.Add(*lat, *lon, altitude, 0, GetField(line, ',', 1).substr(0, 6)));
    }
    return r;
}

// Whether the export writes a track; nothing for an unknown kind.
std::optional<bool> ExportTrack(const ExportOptions& options) {
    const std::string kind = OptionOr(options, "kind", "auto");
    if (kind == "auto") return OptionOr(options, kFileExtensionName, "") == "plt";
    if (kind == "wpt" || kind == "plt") return kind == "plt";
    return std::nullopt;
}

}  // namespace

std::string OziText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',')
            c = '\xD1';
        else if (static_cast<unsigned char>(c) < 32 || c == '\x7F')
            c = ' ';
    }
    return out;
}

std::string OziWaypointLine(int number, std::string_view name, double lat, double lon, int symbol,
                            std::string_view description, double feet) {
    // Names and descriptions are substituted as text, never used as a format.
    std::string line = StrF("%4d,", number);
    line += name;
    AppendF(line, ",%11.6lf,%11.6lf,%13.7lf,%d, 1, 3,         0,     65535,", lat, lon, kFixedDate, symbol);
    line += OziText(description);
    AppendF(line, ", 0, 0,    0,%7.0lf, 6, 0,17,0,10.0,2,,,\r\n", feet);
    return line;
}

oReadResult ReadOzi(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    if (!options.fileDate.empty()) into.datum = options.fileDate;
    const bool track = OptionOr(options.answers, "kind", options.Extension()) == "plt";
    const bool asArea = OptionOr(options.answers, "as", "area") != "line";
    CLineReader lines(bytes);
    oReadResult r = track ? ReadTrack(lines, options, into, asArea) : ReadWaypoints(lines, options, into, asArea);
    if (r.Ok()) into.Recompute(Remeasure::kExtentAndFigures);
    return r;
}

oWriteResult WriteOzi(const CFlaeche& f, const ExportOptions& options, IByteSink& sink) {
    const std::optional<bool> exportTrack = ExportTrack(options);
    if (!exportTrack) {
        return {false,
                "\n\n              Unbekannte Art \"" + OptionOr(options, "kind", "") + "\" (auto, wpt oder plt) !"};
    }
    const bool track = *exportTrack;
    CFromProject toWgs(f);
    std::string body;
    int written = 0;
    bool newSegment = true;
    for (const oPunkt& p : f.Points()) {
        if (track && p.type == kTypeNewArea) {
            newSegment = true;
            continue;
        }
        if (p.type != (track ? kTypeAreaPoint : kTypeSingle)) continue;
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
        const double feet = std::isfinite(h) ? h / kFoot : 0;
        ++written;
        if (track) {
            AppendF(body, "%11.6lf,%11.6lf,%d,%7.0lf,%11.7f,   ,    \r\n", lat, lon, newSegment ? 1 : 0, feet, 0.0);
            newSegment = false;
        } else {
            body += OziWaypointLine(written, p.code.view(), lat, lon, kWaypointSymbol, "", feet);
        }
    }
    // The count announces exactly the track points that follow.
    if (track)
        sink.Write(kTrackHeader + StrF("%d\r\n", written));
    else
        sink.Write(kOziWaypointHeader);
    sink.Write(body);
    return {};
}

}  // namespace kuvo
