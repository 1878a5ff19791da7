#include "formats/WgsFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {
namespace {

constexpr double kListSeparator = 999.999;  // the pair that separates polygons
constexpr double kLayerSeparator = 900;     // first value of a layer file's separator line
constexpr std::size_t kCodeMax = 8;         // longer labels go to the name
// Measured points lie within a few kilometres of the ellipsoid; earth-centred
// coordinates that end far off it are damaged, not a position.
constexpr double kMaxHeight = 100000;
// Heights are kept as float; values beyond this are garbage anyway.
constexpr double kHeightLimit = 1e9;

// Midnight of the file's modification date; 0 (no time) when unknown.
double FileDay(const oReadOptions& options) {
    return options.fileDate.empty() ? 0.0 : ParseDateTime(options.fileDate + "_00:00:00", kDayFirst);
}

// The extension in lower case, as the readers tell the kinds apart.
std::string LowerExtension(const oReadOptions& options) {
    std::string ext = options.fileExtension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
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
    const double a =
        std::fabs(static_cast<double>(LeadingInt(degrees))) + std::fabs(minutes) / 60 + std::fabs(seconds) / 3600;
    return !degrees.empty() && degrees[0] == '-' ? -a : a;
}

// Stores code-sized labels as code, longer ones as name.
void SetLabel(oPunkt& p, std::string_view label, std::size_t codeMax) {
    if (label.size() <= codeMax)
        p.code = label;
    else
        p.name = label;
}

// ReadWgsFile's state for one file.
class CWgsReader {
public:
    CWgsReader(CFlaeche& into, const oReadOptions& options, int first, int following, bool points)
        : into_(into),
          to_(into, options.meridian),
          time_(FileDay(options)),
          first_(first),
          following_(following),
          running_(points ? following : first),
          ext_(LowerExtension(options)),
          latFirst_(ext_ == "dat" || ext_ == "lay"),
          // The name ends in "2pts.txt", in exactly these letters.
          twoPts_(options.fileExtension == "txt" && options.fileStem.size() >= 4 &&
                  options.fileStem.compare(options.fileStem.size() - 4, 4, "2pts") == 0) {}

    // What a line was to the reader: nothing to read (blank, a comment), a
    // point, a separator or header, or something it could not use.
    enum class Use { kNone, kUsed, kUnreadable };
    Use Line(std::string_view line);
    void Finish();

private:
    bool SinglePoint(std::string_view t, int fields);
    Use PolygonLine(std::string_view t, int fields);
    bool Pair(double a, double b);
    bool Add(oPunkt p, double lat, double lon, double h, bool takeHeight);

    CFlaeche& into_;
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

CWgsReader::Use CWgsReader::Line(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty()) return Use::kNone;
    const bool comment = t[0] == '#';
    const int fields = FieldCount(t, ' ');
    Use use = Use::kUnreadable;
    if (fields == 4 || fields == 6 || fields == 8) {
        // A single point ends the latitude-first order of polygon pairs.
        if (SinglePoint(t, fields)) {
            latFirst_ = false;
            use = Use::kUsed;
        }
    } else if (fields >= 1 && fields <= 3) {
        use = PolygonLine(t, fields);
    }
    return use == Use::kUnreadable && comment ? Use::kNone : use;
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

CWgsReader::Use CWgsReader::PolygonLine(std::string_view t, int fields) {
    if (ext_ == "dat") {
        // The header of a GNSMART area or line.
        if (fields != 2) {
            running_ = first_;
            return Use::kUsed;
        }
    } else if (fields == 1) {
        if (t == "END") {
            running_ = first_;
            return Use::kUsed;
        }
        polygon_ = static_cast<int>(std::clamp<long long>(LeadingInt(t), -1000000000, 1000000000));
        vertex_ = 0;
        if (twoPts_ && polygon_ == 0) label_ = std::string(t);
        // A word is a polygon's number, or the label of a "2pts" list.
        return StartsWithNumber(t) || twoPts_ ? Use::kUsed : Use::kUnreadable;
    } else if (fields == 3) {
        return Use::kUnreadable;
    }
    double a, b;
    // A line that holds no pair is no vertex (and never one at 0/0).
    if (ScanItems(t, a, b) != 2) return Use::kUnreadable;
    return Pair(a, b) ? Use::kUsed : Use::kUnreadable;
}

bool CWgsReader::Pair(double a, double b) {
    if ((a == kListSeparator && b == kListSeparator) || (ext_ == "lay" && a == kLayerSeparator)) {
        ++polygon_;
        vertex_ = 0;
        running_ = first_;
        return true;
    }
    const double latIn = latFirst_ ? a : b, lonIn = latFirst_ ? b : a;
    // Polygon lists are taken as lying on Clarke 1866.
    double X, Y, Z, lat, lon, h;
    clarke_.UseClarke1866();
    clarke_.GeoToXyz(latIn, lonIn, 0, X, Y, Z);
    clarke_.UseWgs84();
    clarke_.XyzToGeo(X, Y, Z, lat, lon, h);
    if (!Finite(lat, lon)) return false;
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
        if (vertex_ == 1) return true;  // only its position is wanted
        p.type = vertex_ == 2 ? first_ : following_;
    } else {
        p.type = running_;
        running_ = following_;
    }
    return Add(p, lat, lon, 0, false);
}

bool CWgsReader::Add(oPunkt p, double lat, double lon, double h, bool takeHeight) {
    if (!Finite(lat, lon) || !std::isfinite(h)) return false;
    double x, y, hOut;
    to_.Convert(lat, lon, h, x, y, hOut);
    if (!Finite(x, y)) return false;
    p.x = x, p.y = y;
    if (takeHeight) p.height = HeightOf(std::isfinite(hOut) ? hOut : h);
    into_.AddPoint(p);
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

oReadResult ReadWgsFile(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    const int defaultType = options.defaultType;
    const std::string as = OptionOr(options.answers, "as", "punkte");
    int first = defaultType, following = defaultType;
    bool points = true;
    if (as == "flaeche") {
        first = kTypeNewArea, following = kTypeAreaPoint, points = false;
    } else if (as == "linie") {
        first = kTypeNewLine, following = kTypeLine, points = false;
    }
    CWgsReader reader(into, options, first, following, points);
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        const CWgsReader::Use use = reader.Line(line);
        if (use != CWgsReader::Use::kNone) r.Examined(use == CWgsReader::Use::kUsed);
    }
    reader.Finish();
    return r;
}

oReadResult ReadUtmFile(std::string_view bytes, const oReadOptions& options, CFlaeche& f) {
    const double time = FileDay(options);
    const int meridian = options.meridian;
    CToProject toProject(f, meridian);
    CTrans utm(0, meridian);
    // A UTM project keeps points of its own zone as they are; the first
    // point's zone serves when the project has none yet.
    int target = meridian;
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        const std::string_view t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        r.Examined(false);  // until the point is in
        std::string_view label;
        double east, north, height = 0;
        if (FieldCount(t, ' ') < 3 || ScanItems(t, label, east, north, height) < 3) continue;
        double lat, lon, h, x, y, hOut;
        if (f.koorType == kUtm) {
            const int zoneMeridian = MeridianNearest(kUtm, east);
            if (zoneMeridian == kAutoMeridian) continue;  // no zone at all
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
        p.type = options.defaultType;
        p.x = x, p.y = y;
        p.height = HeightOf(std::isfinite(hOut) ? hOut : height);
        f.AddPoint(p);
        --r.unreadable;
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    return r;
}

oReadResult ReadCartesianFile(std::string_view bytes, const oReadOptions& options, CFlaeche& f) {
    const double time = FileDay(options);
    const bool solution = LowerExtension(options) == "sol";
    CToProject toProject(f, options.meridian);
    CTrans wgs(2);
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        const bool comment = line[0] == '#';
        std::string_view label;
        double X, Y, Z;
        if (solution) {
            const int fields = FieldCount(line, ' ');
            if (!comment && fields == 6) break;  // the coordinate block is over
            // A solution file's other lines are its report, not damage.
            if (comment || (fields != 4 && fields != 5 && fields != 10)) continue;
        } else if (comment || Trim(line).empty()) {
            continue;
        }
        r.Examined(false);  // until the point is in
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
        p.type = options.defaultType;
        p.x = x, p.y = y;
        p.height = HeightOf(std::isfinite(hOut) ? hOut : h);
        f.AddPoint(p);
        --r.unreadable;
    }
    return r;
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

oWriteResult WriteWgsFile(const CFlaeche& f, const ExportOptions& options, IByteSink& sink) {
    const std::string formText = OptionOr(options, "format", "1");
    if (formText.size() != 1 || formText[0] < '1' || formText[0] > '4')
        return {false, "\n\n              Unbekanntes Format \"" + formText + "\" (1, 2, 3 oder 4) !"};
    const int form = formText[0] - '0';
    if (f.Count() == 0) return {false, kMsgNoPoints};
    CFromProject toWgs(f);
    std::string out;
    for (const oPunkt& p : f.Points()) {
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
    sink.Write(out);
    return {};
}

}  // namespace kuvo
