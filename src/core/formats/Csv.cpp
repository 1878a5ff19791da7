#include "formats/Csv.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "geodesy/Trans.h"
#include "geodesy/Zones.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

// What the lines of a point list become ("Import als").
enum CsvImportKind : int { kCsvAsPoints = 1, kCsvAsArea = 2, kCsvAsLine = 3 };

constexpr int kProgressEvery = 10;
constexpr std::size_t kLabelLength = 8;         // of a point list's or a check log's label
constexpr std::size_t kStationNameLength = 79;  // of a station list's name
constexpr int kStationListFields = 11;          // from here on a line is a station list line
constexpr std::size_t kWriteChunk = 1 << 20;

// Point types given to reference stations.
constexpr int kTypeCircleRed = 33;      // "Kreis rot": stations reached by phone (GSM)
constexpr int kTypeCircleBlue = 36;     // "Kreis blau": stations streaming over the internet
constexpr int kTypeSquareBlue = 48;     // "Quadrat blau": correction streams of a state-space service
constexpr int kAuthorityTypeShift = 5;  // circles become triangles for waterway and coast stations

// Receiver makes as station lists name them, first match wins; kept in `dop`.
struct ReceiverMake {
    const char* code;
    float dop;
};
constexpr ReceiverMake kReceiverMakes[] = {
    {";LEI;", 0.5f}, {";SEP;", 1.5f}, {";NOV;", 2.0f}, {";TRM;", 3.2f}, {";JAV;", 4.5f},
    {";JPS;", 4.5f}, {";SOK;", 5.0f}, {";TOP;", 6.0f}, {";TPS;", 6.0f},
};

constexpr const char* kAuthorityNames[] = {"Wasser-_und_Schiff", "NLWKN_-_Betrieb", "Bundesamt_f\xFCr_Seeschifffahrt"};

// A number as the lists write it: the first decimal comma taken as a point.
double ListNumber(std::string_view text) {
    std::string number(text);
    if (const std::size_t comma = number.find(','); comma != std::string::npos) number[comma] = '.';
    return LeadingDouble(number);
}

// Heights, DOPs and counts the record can hold.
float ToFloat(double v) { return static_cast<float>(std::clamp(v, -1e9, 1e9)); }
int ToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The integer that starts at a fixed column; 0 when the text is shorter.
int IntAt(std::string_view text, std::size_t column) {
    if (column >= text.size()) return 0;
    return static_cast<int>(std::clamp<long long>(LeadingInt(text.substr(column)), -100000, 100000));
}

// "DD.MM.YYYY" and "hh:mm:ss" of a station list; no time when the date
// gives no calendar day, rather than a date in the year 0.
double StationTime(std::string_view date, std::string_view time) {
    const int day = IntAt(date, 0), month = IntAt(date, 3), year = IntAt(date, 6);
    if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
    return ToJulian(day, month, year, HoursOf(IntAt(time, 0), IntAt(time, 3), IntAt(time, 6)));
}

// Reads point lists and reference-station lists line by line.
class CCsvReader {
public:
    CCsvReader(CFlaeche& into, const oReadOptions& options, int kind)
        : into_(into), kind_(kind), to_(into, options.meridian) {
        if (kind == kCsvAsPoints) {
            firstType_ = followingType_ = options.defaultType;
        } else if (kind == kCsvAsArea) {
            firstType_ = kTypeNewArea;
            followingType_ = kTypeAreaPoint;
        } else {
            firstType_ = kTypeNewLine;
            followingType_ = kTypeLine;
        }
        type_ = firstType_;
    }

    // True when the line gave a point; it is then added to the project.
    bool Read(std::string line) {
        // Empty fields keep their place; of a run of three one stays empty.
        ReplaceAll(line, ";;", ";x;");
        oPunkt p;
        p.sats = 0, p.dop = 0, p.time = 0;
        p.solution = 2, p.mode = 1, p.epochs = 1, p.ref = -1;
        double lat = 0, lon = 0, height = 0;
        double x = 0, y = 0;
        bool projected = false;
        if (FieldCount(line, ';') < kStationListFields) {
            if (!SimpleLine(line, p, lat, lon, height)) return false;
            // Our own export: x and y of the project, with their zone digits.
            if (const KoordSystem system = ProjectedSystemOf(lon, lat); system != kGeographic) {
                if (!Projected(system, lon, lat, height, x, y)) return false;
                projected = true;
            }
        } else {
            StationLine(line, p, lat, lon);
        }
        if (!projected) {
            if (lon == 0 || lat == 0 || lat < -90 || lat > 90) return false;
            double hOut = 0;
            to_.Convert(lat, lon, height, x, y, hOut);
        }
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        p.x = x, p.y = y;
        p.height = ToFloat(height);  // as the list gives it
        into_.AddPoint(p);
        type_ = followingType_;
        return true;
    }

private:
    // The system of a pair too large for degrees: x with a UTM zone number
    // (from 10 on) or a Gauss-Krüger Kennziffer in its millions, and a
    // northing; kGeographic for degrees or nothing that fits.
    static KoordSystem ProjectedSystemOf(double x, double y) {
        if (std::fabs(x) <= 180 && std::fabs(y) <= 90) return kGeographic;
        if (!(y > 0 && y < 1e7)) return kGeographic;
        if (x >= 1e7 && x < 1e8) return kUtm;
        if (x >= 1e6 && x < 1e7) return kGaussKrueger;
        return kGeographic;
    }

    // A projected pair into the project's system: as it stands when the
    // project has that system and zone (so a project comes back exactly),
    // through WGS84 otherwise, its height with it (Gauss-Krüger heights are
    // on Bessel).
    bool Projected(KoordSystem system, double a, double b, double& height, double& x, double& y) {
        const int meridian = MeridianNearest(system, a);
        if (meridian == kAutoMeridian) return false;
        if (into_.koorType == system && into_.meridian == kAutoMeridian && into_.Count() == 0)
            into_.meridian = meridian;
        if (into_.koorType == system && into_.meridian == meridian) {
            x = a, y = b;
            return true;
        }
        double lat, lon, h, hOut;
        CTrans trans;
        trans.ToWgs84(system, meridian, a, b, height, lat, lon, h);
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90) return false;
        to_.Convert(lat, lon, h, x, y, hOut);
        if (std::isfinite(hOut)) height = hOut;
        return true;
    }

    // label;longitude;latitude[;height]
    bool SimpleLine(std::string_view line, oPunkt& p, double& lat, double& lon, double& height) {
        std::vector<std::string_view> parts = NonEmptyFields(line, ';');
        // Our own list starts the line of a point without name and code with
        // the separator; skipping that empty label would read the latitude as
        // longitude and the height as latitude.
        if (!line.empty() && line.front() == ';') parts.insert(parts.begin(), std::string_view());
        if (parts.size() < 3 || !StartsWithNumber(parts[1]) || !StartsWithNumber(parts[2])) return false;
        p.code = parts[0].substr(0, kLabelLength);
        lon = ListNumber(parts[1]);
        lat = ListNumber(parts[2]);
        height = parts.size() > 3 ? ListNumber(parts[3]) : 0.0;
        p.type = type_;
        return true;
    }

    void StationLine(std::string_view line, oPunkt& p, double& lat, double& lon) {
        std::string latText = GetField(line, ';', 10), lonText = GetField(line, ';', 11);
        ReplaceAll(latText, ",", ".");
        ReplaceAll(lonText, ",", ".");
        lat = LeadingDouble(latText);
        lon = LeadingDouble(lonText);
        std::string name = GetField(line, ';', 7);
        std::replace(name.begin(), name.end(), ' ', '_');
        p.name = std::string_view(name).substr(0, kStationNameLength);
        p.time = StationTime(GetField(line, ';', 0), GetField(line, ';', 1));
        p.type = type_;
        if (kind_ != kCsvAsPoints) return;  // an area or a line of stations

        const std::string stream = GetField(line, ';', 2);
        if (stream == "NTRIP" || stream == "NTRIP2" || stream == "SSR") {
            p.type = kTypeCircleBlue;
            for (const ReceiverMake& make : kReceiverMakes) {
                if (line.find(make.code) != std::string_view::npos) {
                    p.dop = make.dop;
                    break;
                }
            }
        } else if (stream == "GSM") {
            p.type = kTypeCircleRed;
        }
        p.sats = ToInt(LeadingInt(GetField(line, ';', 4)));
        for (const char* authority : kAuthorityNames) {
            if (name.find(authority) != std::string::npos) {
                p.type += kAuthorityTypeShift;
                break;
            }
        }
        if (line.find(";SSR") != std::string_view::npos) p.type = kTypeSquareBlue;
    }

    CFlaeche& into_;
    int kind_;
    CToProject to_;
    int firstType_ = 0, followingType_ = 0, type_ = 0;
};

// label;...;sats;dop;...;X;Y;Z;status with empty fields skipped: where
// the parts stand once the empty ones are gone.
constexpr std::size_t kCheckSats = 4, kCheckDop = 5, kCheckX = 11, kCheckY = 12, kCheckZ = 13, kCheckStatus = 14;

// Writes the lines `lineOf` gives for the points, in chunks.
template <class LineOf>
void WriteLines(const CFlaeche& f, IByteSink& sink, LineOf lineOf) {
    std::string chunk;
    for (int i = 0; i < f.Count(); ++i) {
        lineOf(i, chunk);
        if (chunk.size() >= kWriteChunk) {
            sink.Write(chunk);
            chunk.clear();
        }
    }
    sink.Write(chunk);
}

// The points a CSV row is written for: area, single, base and subtraction points.
bool IsCsvRow(int type) { return type <= kTypeSubtraction; }
const char* const kCsvTakes =
    "Fl\344chen-, Einzel-, Basis- und Abzugspunkte, keine Linien, Symbole und Fl\344chenanf\xE4nge";

// label;x;y;height;kind;sats;dop with decimal commas, points of the usual
// kinds only, coordinates as stored.
void WriteCsvList(const CFlaeche& f, IByteSink& sink) {
    WriteLines(f, sink, [&](int i, std::string& out) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        if (!IsCsvRow(p.type)) return;
        const std::string kind = p.type == kTypeAreaPoint     ? "Flp"
                                 : p.type == kTypeSingle      ? "Ezp"
                                 : p.type == kTypeSubtraction ? StrF("Abz%1d", 1)
                                                              : std::string();
        const std::size_t start = out.size();
        // Millimetres; degrees with as many decimals (three would be 100 m).
        const char* const line =
            f.koorType == kGeographic ? "%s;%.8lf;%.8lf;%.3lf;%s;%d;%.1f\r\n" : "%s;%.3lf;%.3lf;%.3lf;%s;%d;%.1f\r\n";
        AppendF(out, line, p.name.empty() ? p.code.c_str() : p.name.c_str(), p.x, p.y, static_cast<double>(p.height),
                kind.c_str(), p.sats, static_cast<double>(p.dop));
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
    });
}

// number,latitude,longitude,height on WGS84; the number counts every point,
// so those left out leave gaps.
void WriteExpertGps(const CFlaeche& f, IByteSink& sink) {
    CFromProject toWgs(f);
    WriteLines(f, sink, [&](int i, std::string& out) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        if (!IsCsvRow(p.type)) return;
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(h)) return;  // damaged coordinates
        AppendF(out, "%d,%.5lf,%.5lf,%.1lf\r\n", i + 1, lat, lon, h);
    });
}

}  // namespace

oReadResult ReadCsv(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    const std::string as = ToLowerAscii(OptionOr(options.answers, "as", "punkte"));
    const int kind = as == "flaeche" ? kCsvAsArea : as == "linie" ? kCsvAsLine : kCsvAsPoints;
    CLineReader lines(bytes);
    CCsvReader reader(into, options, kind);
    int added = 0;
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        const bool blank = Trim(line).empty();
        const bool point = reader.Read(std::move(line));
        if (point) ++added;
        if (!blank) r.Examined(point);
        if (added % kProgressEvery == 0) options.Progress(StrF("%d Punkte gelesen", added));
    }
    into.Recompute(Remeasure::kExtentAndFigures);
    return r;
}

oReadResult ReadCheckInit(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    const long long highestStatus = LeadingInt(OptionOr(options.answers, "status", "4"));
    CTrans trans(0, kAutoMeridian);  // one zone for the whole log, fixed by its first point
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        if (Trim(line).empty()) continue;
        const std::vector<std::string_view> parts = NonEmptyFields(line, ';');
        const auto number = [&](std::size_t i) { return i < parts.size() ? ListNumber(parts[i]) : 0.0; };
        const auto integer = [&](std::size_t i) { return i < parts.size() ? LeadingInt(parts[i]) : 0LL; };
        const double X = number(kCheckX), Y = number(kCheckY), Z = number(kCheckZ);
        // Checks above the status asked for are left out on purpose.
        if (integer(kCheckStatus) > highestStatus) continue;
        r.Examined(false);  // until the point is in
        if (X == 0 || Y == 0 || Z == 0) continue;

        double lat, lon, h, latB, lonB, hB, x, y;
        trans.UseWgs84();
        trans.XyzToGeo(X, Y, Z, lat, lon, h);
        trans.Wgs84ToBessel(lat, lon, h, latB, lonB, hB);
        trans.UseBessel();
        trans.GeoToGk(latB, lonB, x, y);
        // Coordinates far off the earth give nothing a project can hold.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(hB) || std::fabs(hB) > 1e9) continue;

        oPunkt p;
        p.code = parts.empty() ? std::string_view() : parts[0].substr(0, kLabelLength);
        p.x = x, p.y = y;
        p.height = static_cast<float>(hB);
        p.sats = ToInt(integer(kCheckSats));
        p.dop = ToFloat(number(kCheckDop));
        p.type = kTypeAreaPoint;
        p.solution = 2, p.mode = 1, p.epochs = 1, p.time = 0, p.ref = -1;
        if (into.meridian == kAutoMeridian) into.meridian = trans.meridian;
        into.AddPoint(p);
        --r.unreadable;
    }
    into.Recompute(Remeasure::kExtentAndFigures);
    return r;
}

oWriteResult WriteCsv(const CFlaeche& project, const ExportOptions& options, IByteSink& sink) {
    const std::string flavour = ToLowerAscii(OptionOr(options, "flavour", "kuvo"));
    if (flavour != "kuvo" && flavour != "expertgps")
        return {false, "\n\n              Unbekannte Art \"" + flavour + "\" (kuvo oder expertgps) !"};
    if (project.Count() == 0) return {false, kMsgNoPoints};
    // Lines, symbols and the start points of areas have no row: say so.
    int kept = 0;
    for (const oPunkt& p : project.Points()) kept += IsCsvRow(p.type);
    if (kept == 0) return {false, NothingWrittenText("CSV", kCsvTakes)};
    if (flavour == "kuvo")
        WriteCsvList(project, sink);
    else
        WriteExpertGps(project, sink);
    return {true, std::string(), LeftOutNote(project.Count() - kept, project.Count(), kCsvTakes)};
}

}  // namespace kuvo
