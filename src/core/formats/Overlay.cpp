#include "formats/Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TagScan.h"
#include "base/Text.h"
#include "measure/Statistics.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {

const char* const kOverlayOptionNames[kOvlValueCount] = {"symbol",    "colour",     "size",     "zoom",
                                                         "linewidth", "symbolfill", "areafill", "polygons"};

namespace {

const char* const kFilter = "Overlay (*.ovl)|*.ovl|Alle Dateien (*.*)|*.*|";
const char* const kDefaultName = "Overlay";
constexpr std::size_t kVertexNumberLength = 9;
constexpr int kProgressEvery = 1000;

// What each value may be; the size is taken as typed.
constexpr std::pair<int, int> kRanges[kOvlValueCount] = {{5, 7}, {1, 6}, {-1000000, 1000000}, {1, 2}, {1, 5}, {1, 8},
                                                         {1, 8}, {0, 1}};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::optional<int> WholeNumber(const std::string& text, std::pair<int, int> range) {
    const std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i >= text.size() || text.size() > 8) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    const int v = static_cast<int>(LeadingInt(text));
    if (v < range.first || v > range.second) return std::nullopt;
    return v;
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

bool HasContent(const CFlaeche& f) {
    for (const oPunkt& p : f.points)
        if (p.type == kTypeSingle || p.type == kTypeNewArea) return true;
    return false;
}

void TakeFileFacts(CKuvoDoc& doc, const std::string& path) {
    const std::string date = FileDateText(path);
    if (date.empty()) return;
    doc.project.datum = date;
    if (doc.project.count == 0) {
        doc.project.titel = std::filesystem::path(path).stem().string();
        doc.title = doc.project.titel;
    }
}

// The reader's state for one file.
class COverlayReader {
public:
    COverlayReader(CKuvoDoc& doc, std::FILE* file, const std::string& path, int meridian, bool asArea)
        : doc_(doc),
          file_(file),
          stem_(std::filesystem::path(path).stem().string()),
          toProject_(doc.project, meridian),
          asArea_(asArea) {}

    void Run();

private:
    // The next line beginning with the prefix; "" at the end of the file.
    std::string SkipTo(std::string_view prefix);
    void Polygon(long long n);
    void Add(oPunkt& p, std::optional<double> lat, std::optional<double> lon);

    CKuvoDoc& doc_;
    std::FILE* file_;
    std::string stem_;
    CToProject toProject_;
    bool asArea_;
    int symbols_ = 0;
    int added_ = 0;
};

std::string COverlayReader::SkipTo(std::string_view prefix) {
    for (std::string line = ReadLine(file_); !line.empty(); line = ReadLine(file_))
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
    if (!lat || !lon) return;
    double x, y, h;
    toProject_.Convert(*lat, *lon, 0, x, y, h);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    p.x = x, p.y = y, p.height = 0;
    p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.time = 0, p.ref = -1;
    doc_.project.AddPoint(p);
    if (++added_ % kProgressEvery == 0) doc_.Ui().ProcessPendingEvents();
}

void COverlayReader::Polygon(long long n) {
    bool first = true;
    // The count only limits the reading; the end of the file ends it too.
    for (long long k = 0; k < n; ++k) {
        const std::string xLine = ReadLine(file_);
        if (xLine.empty()) return;
        const std::string yLine = ReadLine(file_);
        if (yLine.empty()) return;
        const std::string_view key = std::string_view(xLine).substr(0, xLine.find('='));
        const std::string number(key.size() > 6 ? key.substr(6, kVertexNumberLength) : std::string_view());
        oPunkt p;
        if (first) {
            p.type = asArea_ ? kTypeNewArea : kTypeNewLine;
            p.code = number;
            p.name = stem_;
        } else {
            p.type = asArea_ ? kTypeAreaPoint : kTypeLine;
            p.name = number;
        }
        const int before = doc_.project.count;
        Add(p, ValueOf(yLine, 90), ValueOf(xLine, 180));
        if (doc_.project.count != before) first = false;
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
            const std::string yLine = ReadLine(file_);
            oPunkt p;
            p.name = StrF("%d", ++symbols_);
            p.type = doc_.settings.defPkt;
            Add(p, ValueOf(yLine, 90), ValueOf(xLine, 180));
        }
    }
}

int ReadOverlayFile(CKuvoDoc& doc, std::FILE* file, const std::string& path, int meridian, bool asArea) {
    CBusyGuard busy(doc);
    COverlayReader(doc, file, path, meridian, asArea).Run();
    doc.project.Recompute(2);
    return 1;
}

std::unique_ptr<std::FILE, FileCloser> OpenForReading(CKuvoDoc& doc, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) doc.Ui().ShowMessage(kMsgCannotOpen);
    return file;
}

}  // namespace

int ReadOverlay(CKuvoDoc& doc, const std::string& path, int meridian, bool asArea) {
    TakeFileFacts(doc, path);
    const auto file = OpenForReading(doc, path);
    if (!file) return -1;
    return ReadOverlayFile(doc, file.get(), path, meridian, asArea);
}

int ImportOverlay(CKuvoDoc& doc, const std::string& path) {
    // The command's first answers: automatic zone when the project has none, as areas.
    return ReadOverlay(doc, path, doc.project.meridian, true);
}

int ExportOverlay(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    int v[kOvlValueCount];
    for (int k = 0; k < kOvlValueCount; ++k) {
        v[k] = doc.overlayProperties[k];
        const auto it = options.find(kOverlayOptionNames[k]);
        if (it == options.end()) continue;
        const auto value = WholeNumber(it->second, kRanges[k]);
        if (!value) {
            doc.Ui().ShowMessage(StrF("\n\n              Unbekannter Wert f\xFCr %s !", kOverlayOptionNames[k]));
            return 0;
        }
        v[k] = *value;
    }

    CFlaeche& f = doc.project;
    CFromProject toWgs(f);
    std::string text;
    oCentre centre;
    int number = 0;
    for (const oPunkt& p : f.points) {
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
    for (const oPunkt& p : f.points) {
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
    const int selected = f.selectedArea;
    // Later recordings and imports append to the project, not into an area.
    f.SelectArea(0);
    if (selected != 0) f.Recompute(2);

    if (centre.n == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return 0;
    }
    AppendF(text,
            "[Overlay]\r\nSymbols=%d\r\n[MapLage]\r\nMapName=Top. Karte 1 : 50 000 Nieders.\r\nDimmFc=100\r\n"
            "ZoomFc=100\r\nCenterLat=%.8lf\r\nCenterLong=%.8lf\r\nRefColor=255\r\nRefRad=58\r\nRefLine=6\r\n"
            "RefOn=0\r\n",
            number, centre.lat / static_cast<double>(centre.n), centre.lon / static_cast<double>(centre.n));
    if (!WriteFileAtomically(path, text)) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return 0;
    }
    return 1;
}

void CmdImportOverlay(CKuvoDoc& doc) {
    int meridian = doc.project.meridian;
    if (meridian == kAutoMeridian) {
        const int answer = doc.Ui().Ask("Kennziffer der Koordinaten ?", "Auto|2|3|4", true);
        if (answer < 1 || answer > 4) return;
        // The Kennziffer names a Gauss-Krüger strip; as a UTM central
        // meridian 6° or 12° would put the points into the wrong zone.
        if (answer > 1 && doc.project.koorType != kUtm) meridian = 3 * answer;
    }
    std::string path;
    if (!ChooseImportFile(doc, kFilter, "*.ovl", path)) return;
    doc.TakeUndoSnapshot();
    TakeFileFacts(doc, path);
    const auto file = OpenForReading(doc, path);
    if (!file) return;
    const bool asArea = doc.Ui().Ask(" Import als",
                                     "Fl\xE4"
                                     "che|Linie",
                                     true) == 1;
    if (asArea)
        doc.settings.Area = true;
    else
        doc.settings.Linie = true;
    ReadOverlayFile(doc, file.get(), path, meridian, asArea);
    if (doc.showEllipses) doc.statistics = ComputePointStatistics(doc.project);
    doc.Ui().RefreshViews();
    doc.SetModified();
}

void CmdExportOverlay(CKuvoDoc& doc) {
    int values[kOvlValueCount];
    std::copy(std::begin(doc.overlayProperties), std::end(doc.overlayProperties), values);
    if (!doc.Ui().EditOverlayProperties(values)) return;
    std::copy(std::begin(values), std::end(values), doc.overlayProperties);
    if (doc.project.count > 0 && !HasContent(doc.project)) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return;
    }
    std::string path;
    if (!ChooseExportFile(doc, kFilter, DefaultExportName(doc.project, kDefaultName) + ".ovl", path)) return;
    ExportOverlay(doc, path, {});
}

}  // namespace kuvo
