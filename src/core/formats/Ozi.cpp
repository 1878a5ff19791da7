#include "formats/Ozi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/Registry.h"
#include "measure/Statistics.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {

const char* const kOziWaypointHeader = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\ngarmin\r\n";

namespace {

const char* const kFilter =
    "OziExplorer Wegpunkte (*.wpt)|*.wpt|OziExplorer Track (*.plt)|*.plt|Alle Dateien (*.*)|*.*|";
const char* const kTrackHeader =
    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
    "0,2,255,Kuvo-Export                         ,0,0,2,8421376\r\n";
const char* const kNoTrackFile = "\n\n              Keine OziExplorer Trackdatei !";
const char* const kNoWaypointFile = "\n\n              Keine OziExplorer Wegpunktdatei !";
const char* const kNoWgs84 = "\n\n              Kein WGS84 Format !";
const char* const kAskImportAs = " Import als";
const char* const kAskKennziffer = "Kennziffer der GK-Koordinaten ?";
const char* const kDefaultName = "Export";

constexpr double kFoot = 0.3048;
constexpr double kFixedDate = 37882.0;  // the date every exported waypoint carries
constexpr int kWaypointSymbol = 70;
// Days since 30 December 1899 to Julian Date.
constexpr double kOziEpoch = 2415018.5;
// 31 December 9999: later dates are none a calendar can show.
constexpr double kLastDate = 2958465.0;
constexpr int kProgressEvery = 1000;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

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
    COziReader(CKuvoDoc& doc, bool asArea, int meridian)
        : doc_(doc), toProject_(doc.project, meridian), asArea_(asArea) {}

    void Add(double lat, double lon, double altitude, double time, const std::string& code);

private:
    CKuvoDoc& doc_;
    CToProject toProject_;
    bool asArea_;
    int added_ = 0;
};

void COziReader::Add(double lat, double lon, double altitude, double time, const std::string& code) {
    oPunkt p;
    double x, y, projectHeight;
    toProject_.Convert(lat, lon, altitude, x, y, projectHeight);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    p.x = x, p.y = y;
    // The height stays as the file gives it, not shifted to the project's datum.
    p.height = static_cast<float>(std::clamp(altitude, -1e9, 1e9));
    p.code = code;
    p.time = time;
    p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.ref = -1;
    CFlaeche& f = doc_.project;
    if (added_ == 0 && asArea_) {
        // Also into an empty project: without its start point the run would
        // be no area the area list, the exports or the selection know of.
        oPunkt start = p;
        start.type = kTypeNewArea;
        f.AddPoint(start);
    }
    p.type = asArea_ ? kTypeAreaPoint : (added_ == 0 ? kTypeNewLine : kTypeLine);
    f.AddPoint(p);
    if (++added_ % kProgressEvery == 0) doc_.Ui().ProcessPendingEvents();
}

void TakeTitle(CKuvoDoc& doc, const std::string& path) {
    if (doc.project.count != 0) return;
    doc.project.titel = std::filesystem::path(path).stem().string();
    doc.title = doc.project.titel;
}

int ReadTrack(CKuvoDoc& doc, std::FILE* file, const std::string& path, bool asArea, int meridian) {
    const std::string first = ReadLine(file);
    if (first.compare(0, 28, "OziExplorer Track Point File") != 0) {
        doc.Ui().ShowMessage(kNoTrackFile);
        return -2;
    }
    if (ReadLine(file) != "WGS 84") {
        doc.Ui().ShowMessage(kNoWgs84);
        return -2;
    }
    const bool feet = ReadLine(file) == "Altitude is in Feet";
    ReadLine(file);
    ReadLine(file);
    // The count only limits the reading; the end of the file ends it too.
    const long long n = LeadingInt(ReadLine(file));
    TakeTitle(doc, path);
    COziReader reader(doc, asArea, meridian);
    for (long long i = 1; i <= n; ++i) {
        const std::string line = ReadLine(file);
        if (line.empty()) break;
        const auto lat = Degrees(GetField(line, ',', 0), 90), lon = Degrees(GetField(line, ',', 1), 180);
        if (!lat || !lon) continue;
        const double altitude = LeadingDouble(GetField(line, ',', 3)) * (feet ? kFoot : 1.0);
        // A date of 0 (as written by this program) or none means no time.
        const double date = LeadingDouble(GetField(line, ',', 4));
        const double time = date > 0 && date <= kLastDate ? date + kOziEpoch : 0;
        std::string code = StrF("%lld", i);
        code.resize(std::min<std::size_t>(code.size(), 6));
        reader.Add(*lat, *lon, altitude, time, code);
    }
    return 1;
}

int ReadWaypoints(CKuvoDoc& doc, std::FILE* file, const std::string& path, bool asArea, int meridian) {
    const std::string first = ReadLine(file);
    if (first.compare(0, 25, "OziExplorer Waypoint File") != 0) {
        doc.Ui().ShowMessage(kNoWaypointFile);
        return -2;
    }
    if (ReadLine(file) != "WGS 84") {
        doc.Ui().ShowMessage(kNoWgs84);
        return -2;
    }
    ReadLine(file);
    ReadLine(file);
    TakeTitle(doc, path);
    COziReader reader(doc, asArea, meridian);
    for (std::string line = ReadLine(file); !line.empty(); line = ReadLine(file)) {
        const auto lat = Degrees(GetField(line, ',', 2), 90), lon = Degrees(GetField(line, ',', 3), 180);
        if (!lat || !lon) continue;
        const double altitude = LeadingDouble(GetField(line, ',', 14)) * kFoot;
        reader.Add(*lat, *lon, altitude, 0, GetField(line, ',', 1).substr(0, 6));
    }
    return 1;
}

int ExportKind(const std::string& path, const ExportOptions& options, bool& track) {
    const std::string kind = OptionOr(options, "kind", "auto");
    if (kind == "auto")
        track = ExtensionOf(path) == "plt";
    else if (kind == "wpt" || kind == "plt")
        track = kind == "plt";
    else
        return 0;
    return 1;
}

}  // namespace

oOziMemory& OziMemory() {
    static oOziMemory memory;
    return memory;
}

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

int ReadOzi(CKuvoDoc& doc, const std::string& path, bool track, bool asArea, int meridian) {
    if (const std::string date = FileDateText(path); !date.empty()) doc.project.datum = date;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        doc.Ui().ShowMessage(kMsgCannotOpen);
        return -1;
    }
    CBusyGuard busy(doc);
    const int result = track ? ReadTrack(doc, file.get(), path, asArea, meridian)
                             : ReadWaypoints(doc, file.get(), path, asArea, meridian);
    if (result == 1) doc.project.Recompute(2);
    return result;
}

int ImportOzi(CKuvoDoc& doc, const std::string& path) {
    // The command's first answers: as an area, in the project's own zone.
    return ReadOzi(doc, path, ExtensionOf(path) == "plt", true, doc.project.meridian);
}

int ExportOzi(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    bool track = false;
    if (!ExportKind(path, options, track)) {
        doc.Ui().ShowMessage("\n\n              Unbekannte Art \"" + OptionOr(options, "kind", "") +
                             "\" (auto, wpt oder plt) !");
        return 0;
    }
    const CFlaeche& f = doc.project;
    CFromProject toWgs(f);
    std::string body;
    int written = 0;
    bool newSegment = true;
    for (const oPunkt& p : f.points) {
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
    const std::string text =
        track ? kTrackHeader + StrF("%d\r\n", written) + body : std::string(kOziWaypointHeader) + body;
    if (!WriteFileAtomically(path, text)) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return 0;
    }
    return 1;
}

void CmdImportOzi(CKuvoDoc& doc) {
    const int as = doc.Ui().Ask(kAskImportAs,
                                "Fl\xE4"
                                "che|Linie",
                                true);
    if (as != 1 && as != 2) return;
    const bool asArea = as == 1;
    if (asArea)
        doc.settings.Area = true;
    else
        doc.settings.Linie = true;
    const int answer = doc.Ui().Ask(kAskKennziffer, "Auto|2|3|4", true);
    if (answer < 1 || answer > 4) return;
    int meridian = answer == 1 ? kAutoMeridian : 3 * answer;
    // The Kennziffer names a Gauss-Krüger strip; 6° or 12° as a UTM central
    // meridian would put the points into the wrong zone.
    if (doc.project.koorType == kUtm) meridian = doc.project.meridian;

    oOziMemory& memory = OziMemory();
    if (!asArea) memory.importTrack = false;
    std::string path;
    if (!ChooseImportFile(doc, kFilter, memory.importTrack ? "*.plt" : "*.wpt", path)) return;
    const bool track = ExtensionOf(path) == "plt";
    memory.importTrack = track;

    doc.TakeUndoSnapshot();
    if (ReadOzi(doc, path, track, asArea, meridian) != 1) return;
    if (doc.showEllipses) doc.statistics = ComputePointStatistics(doc.project);
    doc.Ui().RefreshViews();
    doc.SetModified();
}

void CmdExportOzi(CKuvoDoc& doc) {
    oOziMemory& memory = OziMemory();
    const std::string name = DefaultExportName(doc.project, kDefaultName) + (memory.exportTrack ? ".plt" : ".wpt");
    std::string path;
    if (!ChooseExportFile(doc, kFilter, name, path)) return;
    const bool track = ExtensionOf(path) == "plt";
    memory.exportTrack = track;
    ExportOzi(doc, path, {{"kind", track ? "plt" : "wpt"}});
}

}  // namespace kuvo
