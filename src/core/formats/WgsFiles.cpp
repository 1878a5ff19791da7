#include "formats/WgsFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/Registry.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

const char* const kWgsFilter =
    "Koordinatendatei (*.llh;*.l84;*.ref)|*.llh;*.l84;*.ref|ASCII Liste (*.txt)|*.txt|Layer (*.lay)|*.lay|"
    "GNSMART (*.dat)|*.dat|Alle Dateien (*.*)|*.*|";
const char* const kUtmFilter = "Koordinatendatei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|";
const char* const kCartesianFilter = "Import Kartesisch (*.xyz)|*.xyz|GNNET (*.sol)|*.sol|Alle Dateien (*.*)|*.*|";
// The misspelling is the dialog's own.
const char* const kExportFilter = "Korrdinatenliste (*.llh)|*.llh|Alle Dateien (*.*)|*.*|";
const char* const kFormatQuestion =
    "1 - Format: Name Breite L\xE4nge H\xF6he\n"
    "2 - Format: Breite L\xE4nge H\xF6he\n"
    "3 - Format: Name Breite L\xE4nge H\xF6he (DD MM.mmm)\n"
    "4 - Format: Name XKOORD=.. YKOORD=..";

constexpr double kListSeparator = 999.999;  // the pair that separates polygons
constexpr double kLayerSeparator = 900;     // first value of a layer file's separator line
constexpr std::size_t kCodeMax = 8;         // longer labels go to the name
// Measured points lie within a few kilometres of the ellipsoid; earth-centred
// coordinates that end far off it are damaged, not a position.
constexpr double kMaxHeight = 100000;
// Heights are kept as float; values beyond this are garbage anyway.
constexpr double kHeightLimit = 1e9;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Midnight of the file's modification date; 0 (no time) when unknown.
double FileDay(const std::string& path) {
    const std::string date = FileDateText(path);
    return date.empty() ? 0.0 : ParseDateTime(date + "_00:00:00", kDayFirst);
}

oPunkt NewPoint(double time) {
    oPunkt p;
    p.sats = 0, p.dop = 0, p.solution = 2, p.mode = 1, p.epochs = 1, p.time = time, p.ref = -1;
    return p;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

float HeightOf(double h) { return static_cast<float>(std::clamp(h, -kHeightLimit, kHeightLimit)); }

// Degrees of a degree text with its minutes and seconds: the magnitudes
// added, negative when the degree text starts with "-" (so "-0" works).
double Angle(std::string_view degrees, double minutes, double seconds) {
    const double a = std::fabs(static_cast<double>(LeadingInt(degrees))) + std::fabs(minutes) / 60 +
                     std::fabs(seconds) / 3600;
    return !degrees.empty() && degrees[0] == '-' ? -a : a;
}

// Stores code-sized labels as code, longer ones as name.
void SetLabel(oPunkt& p, std::string_view label, std::size_t codeMax) {
    if (label.size() <= codeMax)
        p.code = label;
    else
        p.name = label;
}

FilePtr OpenForReading(CKuvoDoc& doc, const std::string& path, bool quiet) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file && !quiet) doc.Ui().ShowMessage(kMsgCannotOpen);
    return file;
}

// ReadWgsFile's state for one file.
class CWgsReader {
public:
    CWgsReader(CKuvoDoc& doc, int meridian, double time, int first, int following, bool points,
               const std::string& path)
        : doc_(doc),
          to_(doc.project, meridian),
          time_(time),
          first_(first),
          following_(following),
          running_(points ? following : first),
          ext_(ExtensionOf(path)),
          latFirst_(ext_ == "dat" || ext_ == "lay"),
          twoPts_(path.size() >= 8 && path.compare(path.size() - 8, 8, "2pts.txt") == 0) {}

    void Line(std::string_view line);
    void Finish();

private:
    bool SinglePoint(std::string_view t, int fields);
    void PolygonLine(std::string_view t, int fields);
    void Pair(double a, double b);
    bool Add(oPunkt p, double lat, double lon, double h, bool takeHeight);

    CKuvoDoc& doc_;
    CToProject to_;
    CTrans clarke_;
    double time_;
    int first_, following_, running_;
    std::string ext_;
    bool latFirst_;
    bool twoPts_;
    int polygon_ = 0, vertex_ = 0;
    // "2pts.txt" lists: the label and where it goes.
    std::string label_;
    double firstLat_ = 0, firstLon_ = 0;
    int mostVertices_ = 0;
    bool haveLabelPos_ = false;
    double labelLat_ = 0, labelLon_ = 0;
    bool haveLast_ = false;
    oPunkt last_;
};

void CWgsReader::Line(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty()) return;
    const int fields = FieldCount(t, ' ');
    if (fields == 4 || fields == 6 || fields == 8) {
        // A single point ends the latitude-first order of polygon pairs.
        if (SinglePoint(t, fields)) latFirst_ = false;
    } else if (fields >= 1 && fields <= 3) {
        PolygonLine(t, fields);
    }
}

bool CWgsReader::SinglePoint(std::string_view t, int fields) {
    oPunkt p = NewPoint(time_);
    std::string_view label, latDeg, lonDeg;
    double lat, lon, h = 0;
    if (fields == 6) {
        double latMin, lonMin;
        if (t[0] == '#' || ScanItems(t, label, latDeg, latMin, lonDeg, lonMin, h) != 6) return false;
        lat = Angle(latDeg, latMin, 0);
        lon = Angle(lonDeg, lonMin, 0);
        SetLabel(p, label, kCodeMax);
    } else if (fields == 8) {
        int latMin, lonMin;
        double latSec, lonSec;
        // Without its height the line still is a point (at height 0).
        if (ScanItems(t, label, latDeg, latMin, latSec, lonDeg, lonMin, lonSec, h) < 7) return false;
        lat = Angle(latDeg, latMin, latSec);
        lon = Angle(lonDeg, lonMin, lonSec);
        p.name = label;
    } else {
        if (ScanItems(t, label, lat, lon, h) != 4) return false;
        p.name = label;
    }
    p.type = running_;
    if (!Add(p, lat, lon, h, true)) return false;
    running_ = following_;
    return true;
}

void CWgsReader::PolygonLine(std::string_view t, int fields) {
    if (ext_ == "dat") {
        // The header of a GNSMART area or line.
        if (fields != 2) {
            running_ = first_;
            return;
        }
    } else if (fields == 1) {
        if (t == "END") {
            running_ = first_;
            return;
        }
        polygon_ = static_cast<int>(std::clamp<long long>(LeadingInt(t), -1000000000, 1000000000));
        vertex_ = 0;
        if (twoPts_ && polygon_ == 0) label_ = std::string(t);
        return;
    } else if (fields == 3) {
        return;
    }
    double a, b;
    // A line that holds no pair is no vertex (and never one at 0/0).
    if (ScanItems(t, a, b) != 2) return;
    Pair(a, b);
}

void CWgsReader::Pair(double a, double b) {
    if ((a == kListSeparator && b == kListSeparator) || (ext_ == "lay" && a == kLayerSeparator)) {
        ++polygon_;
        vertex_ = 0;
        running_ = first_;
        return;
    }
    const double latIn = latFirst_ ? a : b, lonIn = latFirst_ ? b : a;
    // Polygon lists are taken as lying on Clarke 1866.
    double X, Y, Z, lat, lon, h;
    clarke_.UseClarke1866();
    clarke_.GeoToXyz(latIn, lonIn, 0, X, Y, Z);
    clarke_.UseWgs84();
    clarke_.XyzToGeo(X, Y, Z, lat, lon, h);
    if (!Finite(lat, lon)) return;
    ++vertex_;
    oPunkt p = NewPoint(time_);
    p.name = StrF("%d.%d", polygon_, vertex_);
    if (twoPts_) {
        if (vertex_ == 1) firstLat_ = lat, firstLon_ = lon;
        if (vertex_ > mostVertices_) {
            mostVertices_ = vertex_;
            labelLat_ = firstLat_, labelLon_ = firstLon_;
            haveLabelPos_ = true;
        }
        if (vertex_ == 1) return;  // only its position is wanted
        p.type = vertex_ == 2 ? first_ : following_;
    } else {
        p.type = running_;
        running_ = following_;
    }
    Add(p, lat, lon, 0, false);
}

bool CWgsReader::Add(oPunkt p, double lat, double lon, double h, bool takeHeight) {
    if (!Finite(lat, lon) || !std::isfinite(h)) return false;
    double x, y, hOut;
    to_.Convert(lat, lon, h, x, y, hOut);
    if (!Finite(x, y)) return false;
    p.x = x, p.y = y;
    if (takeHeight) p.height = HeightOf(std::isfinite(hOut) ? hOut : h);
    doc_.project.AddPoint(p);
    last_ = p;
    haveLast_ = true;
    return true;
}

void CWgsReader::Finish() {
    // A list without any vertex has nowhere to put its label.
    if (!twoPts_ || !haveLabelPos_) return;
    oPunkt p = haveLast_ ? last_ : NewPoint(time_);
    p.type = kTypeText;
    p.name = label_;
    p.code = "";
    Add(p, labelLat_, labelLon_, 0, false);
}

}  // namespace

int ReadWgsFile(CKuvoDoc& doc, const std::string& path, bool ask, bool quiet, int meridian) {
    oSettings& s = doc.settings;
    int first = s.defPkt, following = s.defPkt;
    bool points = true;
    const int answer = ask && ExtensionOf(path) != "ref"
                           ? doc.Ui().Ask(" Import als", "Punkte|Fl\xE4" "che|Linie", true)
                           : 1;
    switch (answer) {
        case 1:
            s.Punkte = true;
            break;
        case 2:
            s.Area = true;
            first = kTypeNewArea, following = kTypeAreaPoint, points = false;
            break;
        case 3:
            s.Linie = true;
            first = kTypeNewLine, following = kTypeLine, points = false;
            break;
        default:
            return 0;
    }
    const double time = FileDay(path);
    const FilePtr file = OpenForReading(doc, path, quiet);
    if (!file) return 0;
    CWgsReader reader(doc, meridian, time, first, following, points, path);
    for (std::string line = ReadLine(file.get()); !line.empty(); line = ReadLine(file.get())) reader.Line(line);
    reader.Finish();
    return 1;
}

int ReadUtmFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian) {
    const double time = FileDay(path);
    const FilePtr file = OpenForReading(doc, path, quiet);
    if (!file) return 0;
    CFlaeche& f = doc.project;
    CToProject toProject(f, meridian);
    CTrans utm(0, meridian);
    // A UTM project keeps points of its own zone as they are; the first
    // point's zone serves when the project has none yet.
    int target = meridian;
    for (std::string line = ReadLine(file.get()); !line.empty(); line = ReadLine(file.get())) {
        const std::string_view t = Trim(line);
        if (t.empty() || t[0] == '#' || FieldCount(t, ' ') < 3) continue;
        std::string_view label;
        double east, north, height = 0;
        if (ScanItems(t, label, east, north, height) < 3) continue;
        double lat, lon, h, x, y, hOut;
        if (f.koorType == kUtm) {
            const double u = (east - 500000) / 1000000 - 30;
            if (!(std::fabs(u) < 1000)) continue;  // no zone at all
            const int zoneMeridian = 6 * static_cast<int>(std::round(u)) - 3;
            if (target == kAutoMeridian) {
                target = zoneMeridian;
                if (f.meridian == kAutoMeridian) f.meridian = target;
            }
            if (zoneMeridian != target) {
                utm.UtmToWgs84(east, north, height, lat, lon, h);
                utm.meridian = target;
                utm.Wgs84ToUtm(lat, lon, h, x, y, hOut);
            } else {
                x = east, y = north, hOut = height;
            }
        } else {
            utm.UtmToWgs84(east, north, height, lat, lon, h);
            toProject.Convert(lat, lon, h, x, y, hOut);
        }
        if (!Finite(x, y)) continue;
        oPunkt p = NewPoint(time);
        p.name = label;
        p.type = doc.settings.defPkt;
        p.x = x, p.y = y;
        p.height = HeightOf(std::isfinite(hOut) ? hOut : height);
        f.AddPoint(p);
    }
    f.Recompute(2);
    return 1;
}

int ReadCartesianFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian) {
    doc.settings.Punkte = true;
    const double time = FileDay(path);
    const FilePtr file = OpenForReading(doc, path, quiet);
    if (!file) return 0;
    const bool solution = ExtensionOf(path) == "sol";
    CFlaeche& f = doc.project;
    CToProject toProject(f, meridian);
    CTrans wgs(2);
    for (std::string line = ReadLine(file.get()); !line.empty(); line = ReadLine(file.get())) {
        const bool comment = line[0] == '#';
        std::string_view label;
        double X, Y, Z;
        if (solution) {
            const int fields = FieldCount(line, ' ');
            if (!comment && fields == 6) break;  // the coordinate block is over
            if (comment || (fields != 4 && fields != 5 && fields != 10)) continue;
        } else if (comment) {
            continue;
        }
        if (ScanItems(line, label, X, Y, Z) != 4) continue;
        double lat, lon, h, x, y, hOut;
        wgs.UseWgs84();
        wgs.XyzToGeo(X, Y, Z, lat, lon, h);
        if (!Finite(lat, lon) || !(std::fabs(h) <= kMaxHeight)) continue;
        toProject.Convert(lat, lon, h, x, y, hOut);
        if (!Finite(x, y)) continue;
        oPunkt p = NewPoint(time);
        if (solution)
            p.name = label;
        else
            SetLabel(p, label, kCodeMax);
        p.type = doc.settings.defPkt;
        p.x = x, p.y = y;
        p.height = HeightOf(std::isfinite(hOut) ? hOut : h);
        f.AddPoint(p);
    }
    return 1;
}

// Opening and reloading report a file that cannot be opened themselves.
int ImportWgsFile(CKuvoDoc& doc, const std::string& path) {
    return ReadWgsFile(doc, path, false, true, doc.project.meridian) == 1 ? 1 : -1;
}

int ImportUtmFile(CKuvoDoc& doc, const std::string& path) {
    return ReadUtmFile(doc, path, true, doc.project.meridian) == 1 ? 1 : -1;
}

int ImportCartesianFile(CKuvoDoc& doc, const std::string& path) {
    return ReadCartesianFile(doc, path, true, doc.project.meridian) == 1 ? 1 : -1;
}

namespace {

// Sign, whole degrees, whole minutes and seconds of an angle.
struct oDms {
    char sign = ' ';
    int degrees = 0;
    int minutes = 0;
    double seconds = 0;
};

// With `carry`, seconds that would print as 60 go to the minutes.
oDms Split(double angle, bool carry) {
    oDms d;
    d.sign = angle < 0 ? '-' : ' ';
    const double a = std::fabs(angle);
    d.degrees = static_cast<int>(a);
    const double minutes = (a - d.degrees) * 60;
    d.minutes = static_cast<int>(minutes);
    d.seconds = (minutes - d.minutes) * 60;
    if (carry && d.seconds > 59.999995) {
        d.seconds = 0;
        if (++d.minutes == 60) {
            d.minutes = 0;
            ++d.degrees;
        }
    }
    return d;
}

}  // namespace

int ExportWgsFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    const std::string formText = OptionOr(options, "format", "1");
    if (formText.size() != 1 || formText[0] < '1' || formText[0] > '4') {
        doc.Ui().ShowMessage("\n\n              Unbekanntes Format \"" + formText + "\" (1, 2, 3 oder 4) !");
        return 0;
    }
    const int form = formText[0] - '0';
    const CFlaeche& f = doc.project;
    if (f.count == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints, 3);
        return 0;
    }
    CFromProject toWgs(f);
    std::string out;
    for (const oPunkt& p : f.points) {
        // Area starts and the types up to them are not written.
        if (p.type >= 9 && p.type <= kTypeNewArea) continue;
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        // The datum shift would make the "no height" marker a plausible height.
        if (!p.HasHeight()) h = p.height;
        // Damaged coordinates have no degrees to split.
        if (!Finite(lat, lon) || std::fabs(lat) > 1e6 || std::fabs(lon) > 1e6) continue;
        std::string label = p.code.empty() ? p.name.str() : p.code.str();
        std::replace(label.begin(), label.end(), ' ', '_');
        if (form == 4) {
            AppendF(out, "%-8s XKOORD=%010.7lf YKOORD=%010.7lf\r\n", label.c_str(), lat, lon);
        } else if (form == 3) {
            const oDms a = Split(lat, false), b = Split(lon, false);
            AppendF(out, "%-8s  %c%02d %06.3lf  %c%02d %06.3lf  %9.3lf\r\n", label.c_str(), a.sign, a.degrees,
                    a.minutes + a.seconds / 60, b.sign, b.degrees, b.minutes + b.seconds / 60, h);
        } else {
            const oDms a = Split(lat, true), b = Split(lon, true);
            if (form == 1) AppendF(out, "%-8s  ", label.c_str());
            AppendF(out, "%c%02d %02d %08.5lf  %c%02d %02d %08.5lf  %9.3lf\r\n", a.sign, a.degrees, a.minutes,
                    a.seconds, b.sign, b.degrees, b.minutes, b.seconds, h);
        }
    }
    if (!WriteFileAtomically(path, out)) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return 0;
    }
    return 1;
}

namespace {

// The import commands' common course around their reader.
template <class Read>
void ImportCommand(CKuvoDoc& doc, const char* filter, Read read) {
    std::string path;
    if (!ChooseImportFile(doc, filter, "", path)) return;
    doc.TakeUndoSnapshot();
    const int count = doc.project.count;
    if (read(path) != 1) return;
    doc.Ui().RefreshViews();
    doc.SetModified();
    SetReloadSource(doc, path, ExtensionOf(path));
    doc.project.diffStart = count;
    doc.project.Recompute(2);
}

}  // namespace

void CmdImportWgsFile(CKuvoDoc& doc) {
    ImportCommand(doc, kWgsFilter,
                  [&](const std::string& path) { return ReadWgsFile(doc, path, true, false, doc.project.meridian); });
}

void CmdImportUtmFile(CKuvoDoc& doc) {
    ImportCommand(doc, kUtmFilter,
                  [&](const std::string& path) { return ReadUtmFile(doc, path, false, doc.project.meridian); });
}

void CmdImportCartesianFile(CKuvoDoc& doc) {
    ImportCommand(doc, kCartesianFilter,
                  [&](const std::string& path) { return ReadCartesianFile(doc, path, false, doc.project.meridian); });
}

void CmdExportWgsFile(CKuvoDoc& doc) {
    if (doc.project.count == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints, 3);
        return;
    }
    const int form = doc.Ui().Ask(kFormatQuestion, "1|2|3|4", true);
    if (form < 1 || form > 4) return;
    std::string path;
    if (!ChooseExportFile(doc, kExportFilter, DefaultExportName(doc.project, "Export") + ".llh", path)) return;
    ExportWgsFile(doc, path, {{"format", std::to_string(form)}});
}

}  // namespace kuvo
