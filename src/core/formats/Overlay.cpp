#include "formats/Overlay.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "model/PointTypes.h"

namespace kuvo {

const char* const kOverlayOptionNames[kOvlValueCount] = {"symbol",    "colour",     "size",     "zoom",
                                                         "linewidth", "symbolfill", "areafill", "polygons"};
const int kOverlayDefaults[kOvlValueCount] = {5, 1, 10, 1, 1, 1, 1, 1};

namespace {

constexpr std::size_t kVertexNumberLength = 9;
constexpr int kProgressEvery = 1000;

// What each value may be. The size is taken as typed: the dialog lets the
// user enter any whole number.
constexpr int kAnyInt = std::numeric_limits<int>::max();
constexpr std::pair<int, int> kRanges[kOvlValueCount] = {
    {5, 7}, {1, 6}, {-kAnyInt - 1, kAnyInt}, {1, 2}, {1, 5}, {1, 8}, {1, 8}, {0, 1}};

std::optional<int> WholeNumber(const std::string& text, std::pair<int, int> range) {
    const std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size() || text.size() - i > 10) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    const long long v = LeadingInt(text);
    if (v < range.first || v > range.second) return std::nullopt;
    return static_cast<int>(v);
}

// Positions written, for the trailer's centre.
struct oCentre {
    double lat = 0, lon = 0;
    long long n = 0;
    void Add(double la, double lo) { lat += la, lon += lo, ++n; }
};

void AppendPointSymbol(std::string& out, int number, const int (&v)[kOvlValueCount], double lat, double lon) {
    AppendF(out, "[Symbol %d]\r\nTyp=%d\r\n", number, v[kOvlSymbolKind]);
    if (v[kOvlSymbolKind] == 7) out += "Dir=90\r\n";
    AppendF(out, "Width=%d\r\nHeight=%d\r\nCol=%d\r\nZoom=%d\r\nSize=%d\r\nArea=%d\r\n", v[kOvlSymbolSize],
            v[kOvlSymbolSize], v[kOvlColour], v[kOvlZoom], v[kOvlLineWidth], v[kOvlSymbolFill]);
    AppendF(out, "XKoord=%.8lf\r\nYKoord=%.8lf\r\n", lon, lat);
}

// Writes an area block with the WGS84 vertices as its pairs.
void AppendArea(std::string& out, int number, const int (&v)[kOvlValueCount],
                const std::vector<std::pair<double, double>>& vertices, oCentre& centre) {
    AppendF(out, "[Symbol %d]\r\nTyp=%d\r\nArt=1\r\nCol=%d\r\nZoom=%d\r\nSize=%d\r\nArea=%d\r\n", number,
            v[kOvlAreasPolygons] == 1 ? 4 : 3, v[kOvlColour], v[kOvlZoom], v[kOvlLineWidth], v[kOvlAreaFill]);
    // Built from the pairs themselves: the count is what a reader will read.
    AppendF(out, "Punkte=%d\r\n", static_cast<int>(vertices.size()));
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        AppendF(out, "XKoord%zu=%.8lf\r\nYKoord%zu=%.8lf\r\n", k, vertices[k].second, k, vertices[k].first);
        centre.Add(vertices[k].first, vertices[k].second);
    }
}

// The reader's state for one file.
class COverlayReader {
public:
    COverlayReader(CFlaeche& into, const oReadOptions& options, std::string_view bytes, bool asArea)
        : into_(into), options_(options), lines_(bytes), toProject_(into, options.meridian), asArea_(asArea) {}

    void Run();
    // The positions looked at and those that gave no point.
    void Count(oReadResult& r) const {
        r.examined = examined_;
        r.unreadable = unreadable_;
        r.unit = "Positionen";
    }

private:
    // The next line beginning with the prefix; "" at the end of the file.
    std::string SkipTo(std::string_view prefix);
    void Polygon(long long n);
    void Add(oPunkt& p, std::optional<double> lat, std::optional<double> lon);

    CFlaeche& into_;
    const oReadOptions& options_;
    CLineReader lines_;
    CToProject toProject_;
    bool asArea_;
    int symbols_ = 0;
    int added_ = 0;
    std::size_t examined_ = 0, unreadable_ = 0;
};

std::string COverlayReader::SkipTo(std::string_view prefix) {
    for (std::string line = lines_.Next(); !line.empty(); line = lines_.Next())
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
    return {};
}

// The number after the line's first "=": nothing when there is none or it
// lies outside the range of a coordinate, so that no point lands at 0°/0°.
std::optional<double> ValueOf(std::string_view line, double limit) {
    const auto v = NumberAfter(line, "=");
    if (!v || std::fabs(*v) > limit) return std::nullopt;
    return v;
}

void COverlayReader::Add(oPunkt& p, std::optional<double> lat, std::optional<double> lon) {
    ++examined_;
    ++unreadable_;  // until the point is in
    if (!lat || !lon) return;
    double x, y, h;
    toProject_.Convert(*lat, *lon, 0, x, y, h);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    --unreadable_;
    p.x = x, p.y = y, p.height = 0;
    p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.time = 0, p.ref = -1;
    into_.AddPoint(p);
    // No count in the status bar, only a window that stays responsive.
    if (++added_ % kProgressEvery == 0) options_.Progress("");
}

void COverlayReader::Polygon(long long n) {
    bool first = true;
    // The count only limits the reading; the end of the file ends it too.
    for (long long k = 0; k < n; ++k) {
        const std::string xLine = lines_.Next();
        if (xLine.empty()) return;
        const std::string yLine = lines_.Next();
        if (yLine.empty()) return;
        const std::string_view key = std::string_view(xLine).substr(0, xLine.find('='));
        const std::string number(key.size() > 6 ? key.substr(6, kVertexNumberLength) : std::string_view());
        oPunkt p;
        if (first) {
            p.type = asArea_ ? kTypeNewArea : kTypeNewLine;
            p.code = number;
            p.name = options_.fileStem;
        } else {
            p.type = asArea_ ? kTypeAreaPoint : kTypeLine;
            p.name = number;
        }
        const int before = into_.Count();
        Add(p, ValueOf(yLine, 90), ValueOf(xLine, 180));
        if (into_.Count() != before) first = false;
    }
}

void COverlayReader::Run() {
    for (;;) {
        if (SkipTo("[Symbol ").empty()) return;
        const std::string typ = SkipTo("Typ=");
        if (typ.empty()) return;
        const long long kind = LeadingInt(std::string_view(typ).substr(4));
        if (kind == 3 || kind == 4) {
            const std::string count = SkipTo("Punkte=");
            if (count.empty()) return;
            Polygon(LeadingInt(std::string_view(count).substr(7)));
        } else if (kind >= 5 && kind <= 7) {
            const std::string xLine = SkipTo("XKoord=");
            if (xLine.empty()) return;
            const std::string yLine = lines_.Next();
            oPunkt p;
            p.name = StrF("%d", ++symbols_);
            p.type = options_.defaultType;
            Add(p, ValueOf(yLine, 90), ValueOf(xLine, 180));
        }
    }
}

}  // namespace

ExportOptions OverlayOptions(const int (&values)[kOvlValueCount]) {
    ExportOptions options;
    for (int k = 0; k < kOvlValueCount; ++k) options[kOverlayOptionNames[k]] = StrF("%d", values[k]);
    return options;
}

oReadResult ReadOverlay(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    // Without the file's date the title stays as well.
    if (!options.fileDate.empty()) {
        into.datum = options.fileDate;
        if (into.Count() == 0) into.titel = options.fileStem;
    }
    const bool asArea = OptionOr(options.answers, "as", "area") != "line";
    COverlayReader reader(into, options, bytes, asArea);
    reader.Run();
    into.Recompute(Remeasure::kExtentAndFigures);
    oReadResult r;
    reader.Count(r);
    return r;
}

oWriteResult WriteOverlay(const CFlaeche& f, const ExportOptions& options, IByteSink& sink) {
    int v[kOvlValueCount];
    for (int k = 0; k < kOvlValueCount; ++k) {
        v[k] = kOverlayDefaults[k];
        const auto it = options.find(kOverlayOptionNames[k]);
        if (it == options.end()) continue;
        const auto value = WholeNumber(it->second, kRanges[k]);
        if (!value) return {false, StrF("\n\n              Unbekannter Wert f\xFCr %s !", kOverlayOptionNames[k])};
        v[k] = *value;
    }

    CFromProject toWgs(f);
    std::string text;
    oCentre centre;
    int number = 0;
    for (const oPunkt& p : f.Points()) {
        if (p.type != kTypeSingle) continue;
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
        AppendPointSymbol(text, ++number, v, lat, lon);
        centre.Add(lat, lon);
    }

    // Each area in turn, as selecting it would give it: its start point and
    // its area points up to the next start, without the single points, hole
    // points and other points inside it. One walk rather than one selection
    // per area, which would scan the whole project for every area.
    std::vector<std::pair<double, double>> vertices;
    bool inArea = false;
    const auto flush = [&] {
        if (inArea && !vertices.empty()) AppendArea(text, ++number, v, vertices, centre);
        vertices.clear();
    };
    for (const oPunkt& p : f.Points()) {
        if (p.type == kTypeNewArea) {
            flush();
            inArea = true;
        } else if (p.type != kTypeAreaPoint || !inArea) {
            continue;
        }
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (std::isfinite(lat) && std::isfinite(lon)) vertices.emplace_back(lat, lon);
    }
    flush();

    if (centre.n == 0) return {false, kMsgNoPoints};
    AppendF(text,
            "[Overlay]\r\nSymbols=%d\r\n[MapLage]\r\nMapName=Top. Karte 1 : 50 000 Nieders.\r\nDimmFc=100\r\n"
            "ZoomFc=100\r\nCenterLat=%.8lf\r\nCenterLong=%.8lf\r\nRefColor=255\r\nRefRad=58\r\nRefLine=6\r\n"
            "RefOn=0\r\n",
            number, centre.lat / static_cast<double>(centre.n), centre.lon / static_cast<double>(centre.n));
    sink.Write(text);
    return {};
}

}  // namespace kuvo
