#include "formats/Kml.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Settings.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "formats/XmlWriter.h"
#include "model/PointTypes.h"
#include "model/Rings.h"

namespace kuvo {

namespace {

const char* const kMsgNoKml = "\n\n              Keine KML Datei !";
const char* const kOverlayNamespace = "http://www.topografix.com/GPX/gpx_overlay/0/3";

// Point symbols set from the monitoring pages.
constexpr int kTypeCircleRed = 33, kTypeCircleYellow = 34, kTypeCircleGreen = 35, kTypeCircleBlue = 36;
constexpr int kTriangleOffset = 5;  // circle symbol + 5 = the triangle of the same colour
constexpr int kTypeReference = 99;  // marks a reference station: not added
constexpr std::size_t kNameLines = 30;
constexpr std::size_t kMaxRawName = 1024;  // enough for 80 letters written as entities

struct oGeocacheIcon {
    const char* file;
    int type;
};
constexpr oGeocacheIcon kGeocacheIcons[] = {
    {"traditional.png", 20}, {"multy.png", 21},  {"unknown.png", 22}, {"earth.png", 23},    {"event.png", 24},
    {"virtual.png", 25},     {"letter.png", 26}, {"webcam.png", 27},  {"whereigo.png", 28}, {"trash.png", 29},
    {"mega.png", 30},        {"my.png", 31},     {"own.png", 32},
};

bool Has(std::string_view text, std::string_view what) { return text.find(what) != kNotFound; }

// "<kml" may come after a declaration, style sheets and comments.
constexpr int kHeaderLines = 50;

// The text between `<font face="Arial">` and `</font>` after `at`.
std::optional<std::string_view> FontText(std::string_view text, std::size_t at) {
    return TextAfter(text.substr(at), "<font face=\"Arial\">", "</font>");
}

int ClampedInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// A float field from a number of the file; nonsense sizes count as 0.
float FiniteFloat(double v) { return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<float>(v) : 0.0f; }

// What a placemark's description says about the point.
struct oPlacemarkInfo {
    oPunkt rec;
    int fixCode = 0;
};

void ApplyKeywords(std::string_view t, bool rover, oPlacemarkInfo& info) {
    oPunkt& rec = info.rec;
    if (rover) {
        if (const std::size_t at = t.find("Best / Last Quality:"); at != kNotFound) {
            rec.type = kTypeCircleBlue;
            const auto font = FontText(t, at);
            // The quality stands from the fourth character on; a shorter text has none.
            if (font && font->size() > 3) {
                switch (LeadingInt(font->substr(3))) {
                    case 0:
                    case 1:
                        rec.solution = 0, rec.type = kTypeCircleRed;
                        break;
                    case 2:
                    case 5:
                        rec.solution = 1, rec.type = kTypeCircleYellow;
                        break;
                    case 4:
                        rec.solution = 2, rec.type = kTypeCircleGreen;
                        break;
                    default:
                        break;
                }
            }
            if (rec.name.view().substr(0, 3) == "HA_" && rec.type > 32) rec.type += kTriangleOffset;
        }
        if (const std::size_t at = t.find("#SVs:    "); at != kNotFound)
            if (const auto font = FontText(t, at)) rec.sats = ClampedInt(LeadingInt(*font));
        if (const std::size_t at = t.find("HDOP:    "); at != kNotFound)
            if (const auto font = FontText(t, at)) rec.dop = FiniteFloat(LeadingDouble(*font));
    } else {
        if (const std::size_t at = t.find("Satelliten:"); at != kNotFound)
            rec.sats = at + 24 < t.size() ? ClampedInt(LeadingInt(t.substr(at + 24))) : 0;
        if (const std::size_t at = t.find("Status:"); at != kNotFound) {
            const std::string_view state = t.substr(at + 7);
            rec.type = kTypeCircleBlue;
            if (Has(state, "fix"))
                rec.solution = 2, rec.type = kTypeCircleGreen;
            else if (Has(state, "float"))
                rec.solution = 1, rec.type = kTypeCircleYellow;
            else if (Has(state, "GPS"))
                rec.solution = 0, rec.type = kTypeCircleRed;
        }
    }

    // Geocache icons of the geocaching service, in old (http) and new (https) addresses.
    bool cache = false;
    for (const std::string_view prefix : {"http://www.geocaching.com/images", "https://www.geocaching.com/images"}) {
        for (std::size_t at = t.find(prefix); at != kNotFound && !cache; at = t.find(prefix, at + 1)) {
            std::string_view address = t.substr(at + prefix.size());
            address = address.substr(0, address.find_first_of("\"'<> \t"));
            for (const oGeocacheIcon& icon : kGeocacheIcons) {
                if (Has(address, icon.file)) {
                    rec.type = icon.type;
                    cache = true;
                    break;
                }
            }
        }
        if (cache) break;
    }

    if (rover) return;
    if (const std::size_t at = t.find("Fix state:"); at != kNotFound) {
        struct FixText {
            const char* text;
            int code;
        };
        static constexpr FixText kFixTexts[] = {{"0 - unknown", 0},
                                                {"1 - GPS SPS mode", 1},
                                                {"2 - Differential GPS", 2},
                                                {"4 - RTK with fixed A", 4},
                                                {"5 - Float RTK", 5}};
        std::size_t nearest = kNotFound;
        for (const FixText& f : kFixTexts) {
            const std::size_t p = t.find(f.text, at);
            if (p < nearest) nearest = p, info.fixCode = f.code;
        }
    }
    if (Has(t, "GeoppRefStyle")) rec.type = kTypeReference;
    if (Has(t, "GeoppRovStyle")) {
        if (info.fixCode >= 0 && info.fixCode <= 2)
            rec.solution = 0, rec.type = kTypeCircleRed;
        else if (info.fixCode == 4)
            rec.solution = 2, rec.type = kTypeCircleGreen;
        else if (info.fixCode == 5)
            rec.solution = 1, rec.type = kTypeCircleYellow;
    }
    // The reference-station mark is no symbol: it must stay 99 to keep the station out.
    if (Has(t, "Hoheitliche Vermessung") && rec.type > 32 && rec.type != kTypeReference) rec.type += kTriangleOffset;
}

class CKmlReader {
public:
    CKmlReader(CFlaeche& into, const oReadOptions& options, CLineReader& lines)
        : options_(options), f_(into), lines_(lines), to_(into, options.meridian) {}

    int Read();
    // The file ended inside a placemark.
    bool Cut() const { return cut_; }
    // The coordinate tuples looked at and those that gave no position.
    void Count(oReadResult& r) const {
        r.examined = examined_;
        r.unreadable = unreadable_;
        r.unit = "Koordinaten";
    }

private:
    // The next line; false at the end of the file.
    bool Next(std::string& line) {
        if (eof_) return false;
        line.assign(lines_.NextView());  // keeps the buffer: no allocation per line
        if (line.empty()) {
            eof_ = true;
            return false;
        }
        previousCut_ = lastCut_;
        // The line reader also ends long lines after a '>'; the next piece
        // continues that line, so it is joined without a blank either.
        lastCut_ = line.size() >= kMaxLineLength || (line.size() > 1000 && line.back() == '>');
        return true;
    }
    // Joins the line just read: trimmed, after one blank; a piece the line
    // reader cut off a longer line continues it without a blank.
    void Join(std::string& text, std::string_view line) const {
        const auto space = [](char c) { return c == ' ' || c == '\t'; };
        if (!previousCut_) {
            while (!line.empty() && space(line.front())) line.remove_prefix(1);
            if (!text.empty()) text += ' ';
        }
        if (!lastCut_)
            while (!line.empty() && space(line.back())) line.remove_suffix(1);
        text.append(line);
    }
    std::string NameOf(std::string_view element) { return XmlTextToCp1252Lenient(element.substr(0, kMaxRawName)); }
    // Handles the placemark at the start of `text`; leaves in `text` what
    // follows it. False when the file ended inside it.
    bool Placemark(std::string& text);
    enum class Ring { kLine, kOuter, kHole };
    void AddTuples(std::string_view coords, Ring ring, const oPlacemarkInfo& info, bool& added);
    void Add(oPunkt rec, double lon, double lat, double h, bool& added);
    void Progress() {
        if (++positions_ % 50 == 0) {
            options_.Progress(StrF("%d Punkte gelesen", positions_));
        }
    }

    const oReadOptions& options_;
    CFlaeche& f_;
    CLineReader& lines_;
    CToProject to_;
    bool eof_ = false;
    bool lastCut_ = false, previousCut_ = false;  // the line reader cut the line off a longer one
    bool rover_ = false;
    bool cut_ = false;
    int positions_ = 0;
    double now_ = 0;
    std::size_t examined_ = 0, unreadable_ = 0;
    oPunkt firstHoleVertex_;
};

void CKmlReader::Add(oPunkt rec, double lon, double lat, double h, bool& added) {
    if (!std::isfinite(lon) || !std::isfinite(lat)) return;
    double x, y, hOut;
    to_.Convert(lat, lon, std::isfinite(h) ? h : 0, x, y, hOut);
    // A position outside what the projection can hold is no position.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    rec.x = x, rec.y = y;
    rec.height = FiniteFloat(hOut);
    rec.time = now_;
    f_.AddPoint(rec);
    added = true;
}

void CKmlReader::AddTuples(std::string_view coords, Ring ring, const oPlacemarkInfo& info, bool& added) {
    struct Tuple {
        double lon, lat, h;
    };
    std::vector<Tuple> tuples;
    // The tuple that runs into the end tag (no blank before it) is not taken.
    const bool lastTouchesEnd = !coords.empty() && coords.back() != ' ';
    std::size_t pos = 0;
    while (pos < coords.size()) {
        while (pos < coords.size() && coords[pos] == ' ') ++pos;
        if (pos >= coords.size()) break;
        std::size_t end = coords.find(' ', pos);
        if (end == kNotFound) {
            end = coords.size();
            if (lastTouchesEnd) break;
        }
        const std::string_view tuple = coords.substr(pos, end - pos);
        pos = end;
        // A tuple without both numbers is skipped rather than put at 0/0.
        const auto lon = NumberAfter(GetField(tuple, ',', 0), "");
        const auto lat = NumberAfter(GetField(tuple, ',', 1), "");
        ++examined_;
        if (!lon || !lat) {
            ++unreadable_;
            continue;
        }
        tuples.push_back({*lon, *lat, NumberAfter(GetField(tuple, ',', 2), "").value_or(0)});
    }
    // A ring closed by its first vertex (as KML asks) holds that vertex once.
    if (ring != Ring::kLine && tuples.size() > 1 && tuples.back().lon == tuples.front().lon &&
        tuples.back().lat == tuples.front().lat)
        tuples.pop_back();

    // A hole is laid out as "Abzugsfläche einfügen" lays it out: its
    // vertices, the first once more, then the area's corner before it again.
    oPunkt corner;
    const bool hole = ring == Ring::kHole && f_.Count() > 0;
    if (hole) corner = f_.Points().back();
    bool first = true;
    for (const Tuple& t : tuples) {
        oPunkt rec = info.rec;
        switch (ring) {
            case Ring::kLine:
                rec.type = first ? kTypeNewLine : kTypeLine;
                break;
            case Ring::kOuter:
                rec.type = first ? kTypeNewArea : kTypeAreaPoint;
                break;
            case Ring::kHole:
                rec.type = kTypeSubtraction;
                break;
        }
        rec.dop = 0;
        bool ok = false;
        Add(rec, t.lon, t.lat, t.h, ok);
        if (!ok) ++unreadable_;
        if (ok) {
            if (first && hole) firstHoleVertex_ = f_.Points().back();
            first = false;
            added = true;
        }
    }
    if (hole && !first) {
        f_.AddPoint(firstHoleVertex_);
        corner.type = kTypeAreaPoint;
        f_.AddPoint(corner);
    }
}

bool CKmlReader::Placemark(std::string& text) {
    std::string pm = std::move(text);
    text.clear();
    // Everything is looked for inside this placemark only: a placemark
    // without a name or a position must not take its neighbour's.
    std::size_t end = pm.find("</Placemark>");
    const auto limit = [&] { return end == kNotFound ? pm.size() : end; };
    const auto inside = [&](std::size_t p) { return p != kNotFound && p < limit(); };
    const auto grow = [&]() {
        std::string line;
        if (!Next(line)) return false;
        const std::size_t old = pm.size();
        Join(pm, line);
        if (end == kNotFound) end = pm.find("</Placemark>", old > 12 ? old - 12 : 0);
        return true;
    };

    // The name, searched in up to 30 more lines.
    std::size_t nameAt = pm.find("<name>");
    for (std::size_t lines = 0; !inside(nameAt) && end == kNotFound && lines < kNameLines; ++lines) {
        const std::size_t from = pm.size() > 5 ? pm.size() - 5 : 0;
        if (!grow()) break;
        nameAt = pm.find("<name>", from);
    }
    oPlacemarkInfo info;
    oPunkt& rec = info.rec;
    rec.type = options_.defaultType;
    rec.sats = 0;
    rec.solution = 0;
    rec.dop = 0;
    rec.mode = 1;
    rec.epochs = 1;
    rec.ref = -1;
    bool monitor = false;
    if (inside(nameAt)) {
        std::size_t nameEnd = pm.find("</name>", nameAt);
        for (std::size_t lines = 0; !inside(nameEnd) && end == kNotFound && lines < kNameLines; ++lines) {
            const std::size_t from = pm.size() > 6 ? pm.size() - 6 : nameAt;
            if (!grow()) break;
            nameEnd = pm.find("</name>", from);
        }
        const std::size_t stop = inside(nameEnd) ? nameEnd : limit();
        const std::string name = NameOf(std::string_view(pm).substr(nameAt + 6, stop - nameAt - 6));
        rec.name = name;  // cut to the record's 80 characters
        monitor = Has(name, "NTRIP-Monitor") || Has(name, "lgn-test") || Has(name, "ZS_ADV") || Has(name, "ZS_ZEBL03");
    }

    bool line = false, polygon = false, added = false;
    std::size_t flagsFrom = 0, coordFrom = 0;
    double lon = 0, lat = 0, h = 0;
    bool point = false;
    now_ = NowJulian();
    for (;;) {
        std::size_t open = pm.find("<coordinates>", coordFrom);
        if (!inside(open)) {
            if (end != kNotFound) {
                text = pm.substr(end + 12);  // ends without a position: skipped
                return true;
            }
            coordFrom = pm.size() > 12 ? pm.size() - 12 : 0;
            if (!grow()) return false;
            continue;
        }
        std::size_t close = pm.find("</coordinates>", open + 13);
        while (close == kNotFound && end == kNotFound) {
            const std::size_t from = pm.size() > 13 ? pm.size() - 13 : open + 13;
            if (!grow()) return false;
            close = pm.find("</coordinates>", std::max(from, open + 13));
        }
        if (!inside(close)) {
            // No end tag inside the placemark: nothing to read from it.
            text = pm.substr(end + 12);
            return true;
        }
        const std::string_view between(pm.data() + flagsFrom, open - flagsFrom);
        line = line || Has(between, "<LineString>");
        polygon = polygon || Has(between, "<Polygon>");
        // A polygon's holes are its inner boundaries; a further polygon or
        // line string (a MultiGeometry) is an area or line of its own.
        const bool inner = polygon && added && Has(between, "<innerBoundaryIs>");
        const bool nextLine = Has(between, "<LineString>") || (line && !Has(between, "<Polygon>"));
        flagsFrom = open;
        std::string_view coords = std::string_view(pm).substr(open + 13, close - open - 13);
        while (!coords.empty() && coords.front() == ' ') coords.remove_prefix(1);
        if (line || polygon) {
            AddTuples(coords, inner ? Ring::kHole : polygon && !nextLine ? Ring::kOuter : Ring::kLine, info, added);
        } else {
            const auto x = NumberAfter(GetField(coords, ',', 0), "");
            const auto y = NumberAfter(GetField(coords, ',', 1), "");
            ++examined_;
            if (!(x && y && std::isfinite(*x) && std::isfinite(*y))) ++unreadable_;
            if (x && y && std::isfinite(*x) && std::isfinite(*y)) {
                lon = *x, lat = *y;
                h = NumberAfter(GetField(coords, ',', 2), "").value_or(0);
                point = true;
            }
        }
        coordFrom = close + 14;
        ApplyKeywords(std::string_view(pm).substr(0, limit()), rover_, info);
        if (point) break;
        // An area or a line: every ring and line string of the placemark.
        if (added && end != kNotFound && !inside(pm.find("<coordinates>", coordFrom))) break;
    }
    Progress();
    text = pm.substr(coordFrom);
    if (point && !line && !polygon && !monitor && rec.type != kTypeReference) {
        if (!rover_) rec.dop = 0;
        bool ok = false;
        Add(rec, lon, lat, h, ok);
        if (!ok) ++unreadable_;
    }
    return true;
}

int CKmlReader::Read() {
    std::string text;
    // Real files put comments or nothing before the root element, or a
    // declaration with further attributes: a file that starts like markup
    // is read when "<kml" comes within its first lines.
    if (!Next(text)) return -2;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (Trim(text).empty() || Trim(text)[0] != '<') return -2;
    for (int n = 1; !Has(text, "<kml"); ++n)
        if (n >= kHeaderLines || !Next(text)) return -2;

    // The document's name stands within the next three lines. The search
    // stops at any placemark, also one with attributes or on the kml line
    // itself, so that it is read rather than passed over.
    for (int i = 0; i < 3 && !Has(text, "<Placemark"); ++i) {
        if (!Next(text)) break;
        if (Has(text, "<name>")) break;
    }
    if (const auto name = TextAfter(text, "<name>", "</name>"))
        f_.titel = NameOf(*name);
    else
        f_.titel.clear();

    for (;;) {
        if (!Has(text, "<Placemark")) {
            text.clear();
            if (!Next(text)) break;
            if (Has(text, "<Folder>") || Has(text, "<Document>")) {
                // The name stands on the next line; a line that holds a
                // placemark too (markup without line breaks) is kept.
                if (!Has(text, "<Placemark") && !Next(text)) break;
                if (const auto name = TextAfter(text, "<name>", "</name>")) {
                    f_.titel = NameOf(*name);
                    if (f_.titel == "Rovers") rover_ = true;
                }
            }
        }
        const std::size_t at = text.find("<Placemark");
        if (at == kNotFound) continue;
        text.erase(0, at);
        if (!Placemark(text)) {
            cut_ = true;
            break;
        }
    }
    return 1;
}

}  // namespace

oReadResult ReadKml(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    if (!options.fileDate.empty()) into.datum = options.fileDate;
    // Comments, CDATA and processing instructions hold no placemarks; <kml:Placemark> is one.
    std::string scanned;
    bytes = ScannableMarkup(bytes, {"http://www.opengis.net/kml/", "http://earth.google.com/kml/"}, scanned);
    CLineReader lines(bytes);
    const int before = into.Count();
    CKmlReader reader(into, options, lines);
    if (reader.Read() != 1) return {kReadWrongKind, kMsgNoKml, lines.LineNumber()};
    into.Recompute(Remeasure::kFigures);
    oReadResult r;
    reader.Count(r);
    // A cut file keeps its points, but the user must know that some are missing.
    if (reader.Cut() || !RootClosed(bytes, "kml")) {
        r.message = MsgTruncated(into.Count() - before);
        r.line = lines.LineNumber();
    }
    return r;
}

// --- export ------------------------------------------------------------------

namespace {

std::string Colour(const char* alpha, unsigned bgr) { return StrF("%s%06x", alpha, bgr & 0xFFFFFFu); }

void IconStyle(CXmlWriter& xml, const char* colour) {
    xml.Start("Style");
    xml.Attribute("id", std::string("waypoint_") + colour);
    xml.Start("IconStyle");
    xml.Element("colorMode", "normal");
    xml.Element("scale", "1.0");
    xml.Start("Icon");
    xml.Element("href", std::string("Icon/Keyhole_") + colour + ".png");
    xml.EndTo(xml.Depth() - 3);
}

struct oSaposMake {
    int sats;
    const char* style;
    const char* description;
};
constexpr oSaposMake kSaposMakes[] = {
    {12, "#waypoint_green", "Topcon"},     {30, "#waypoint_red", "Leica"},   {21, "#waypoint_yellow", "Javad"},
    {3, "#waypoint_yellow", "Septentrio"}, {1, "#waypoint_blue", "Trimble"},
};

bool IsPlacemarkPoint(int type) { return type == kTypeSingle || (type >= 20 && type != kTypeText); }

const char* const kKmlTakes = "Einzelpunkte und Symbole, Fl\344chen mit Abzugsfl\344chen und Linien";

// The display settings the styles are drawn with; the defaults of the
// settings where the options do not give them.
struct oKmlColours {
    std::uint32_t ColLine, ColFlaeche;
    bool FlVario;
    int LineBright;
};
oKmlColours ColoursOf(const ExportOptions& options) {
    const oSettings defaults;
    const auto number = [&](const char* name, long long fallback) {
        const auto it = options.find(name);
        return it == options.end() ? fallback : LeadingInt(it->second);
    };
    return {static_cast<std::uint32_t>(number("lineColour", defaults.ColLine)),
            static_cast<std::uint32_t>(number("areaColour", defaults.ColFlaeche)),
            number("areaColours", defaults.FlVario) != 0, static_cast<int>(number("lineWidth", defaults.LineBright))};
}

}  // namespace

oWriteResult WriteKml(const CFlaeche& f, const ExportOptions& options, IByteSink& sink) {
    if (f.Count() == 0) return {false, kMsgNoPoints};
    // A point the file has no place for is said, not dropped silently.
    const std::vector<oAreaRings> areas = AreaRings(f);
    const std::vector<std::vector<int>> lines = LineRuns(f);
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    const std::vector<char> written = WrittenPoints(f, areas, lines, IsPlacemarkPoint);
    const int writtenCount = static_cast<int>(std::count(written.begin(), written.end(), 1));
    if (writtenCount == 0) return {false, NothingWrittenText("KML", kKmlTakes)};
    const bool sapos = ToLowerAscii(OptionOr(options, "mode", "normal")) == "sapos";
    const std::string heightsOption = ToLowerAscii(OptionOr(options, "heights", "ground"));
    if (heightsOption != "ground" && heightsOption != "absolute")
        return {false, "\n\n              Unbekannte H\xF6hen \"" + heightsOption + "\" (ground oder absolute) !"};
    // On the ground unless asked for: the heights are ellipsoidal, and a
    // field drawn at them would float or stand as a wall in a globe viewer.
    const bool heights = heightsOption == "absolute";
    const oKmlColours s = ColoursOf(options);

    CFromProject from(f);
    // WGS84 of a point; unknown heights are written as 0. False for a
    // position that has no WGS84 form (damaged coordinates).
    const auto wgs = [&](const auto& p, double& lat, double& lon, double& h) {
        from.Convert(p.x, p.y, p.HasHeight() ? p.height : 0.0, lat, lon, h);
        if (!p.HasHeight()) h = 0;
        return std::isfinite(lat) && std::isfinite(lon) && std::isfinite(h);
    };

    CXmlWriter xml(sink, "\t", "\n");
    xml.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    xml.Start("kml");
    xml.Attribute("xmlns", "http://earth.google.com/kml/2.1");
    xml.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    xml.Start("Document");
    const std::size_t inDocument = xml.Depth();
    if (sapos) {
        xml.Element("name", "SAPOS Deutschland");
        xml.Element("description", "Stand: " + f.datum);
    } else {
        xml.Element("name", f.titel);
    }
    for (const char* colour : {"blue", "red", "green", "yellow"}) IconStyle(xml, colour);

    for (int n = 1; n <= static_cast<int>(areas.size()); ++n) {
        xml.Start("Style");
        xml.Attribute("id", StrF("transPoly%d", n));
        xml.Start("LineStyle");
        xml.Element("width", "1.0");
        xml.Element("color", Colour("7d", s.ColLine));
        xml.End();
        xml.Start("PolyStyle");
        xml.Element("color", Colour("7d", AreaColour(s.ColFlaeche, s.FlVario ? n - 1 : 0, true)));
        xml.EndTo(inDocument);
    }
    xml.Start("Style");
    xml.Attribute("id", "lineStyle");
    xml.Start("LineStyle");
    xml.Element("color", Colour("ff", s.ColLine));
    xml.Element("width", StrF("%d", s.LineBright));
    xml.EndTo(inDocument);

    double lat, lon, h;
    const auto tuple = [&](int heightPrecision) {
        xml.TextFixed(lon, 6);
        xml.Text(",");
        xml.TextFixed(lat, 6);
        xml.Text(",");
        xml.TextFixed(h, heightPrecision);
    };
    for (const oPunkt& p : f.Points()) {
        if (!IsPlacemarkPoint(p.type) || !wgs(p, lat, lon, h)) continue;
        xml.Start("Placemark");
        xml.Element("name", p.name.empty() ? p.code.view() : p.name.view());
        const oSaposMake* make = nullptr;
        if (sapos)
            for (const oSaposMake& m : kSaposMakes)
                if (m.sats == p.sats) make = &m;
        xml.Element("styleUrl", make ? make->style : "#waypoint_blue");
        if (make) xml.Element("description", make->description);
        xml.Start("Point");
        if (heights) xml.Element("altitudeMode", "absolute");
        xml.Start("coordinates");
        tuple(6);
        xml.EndTo(inDocument);
    }

    // Each area a polygon on the ground (or at its heights), its holes as
    // inner boundaries, every ring closed by its first vertex.
    const auto ring = [&](const char* boundary, const std::vector<int>& indexes) {
        const std::size_t depth = xml.Depth();
        xml.Start(boundary);
        xml.Start("LinearRing");
        xml.Start("coordinates");
        xml.Text("\n");
        bool any = false;
        double lat0 = 0, lon0 = 0, h0 = 0;
        for (const int i : indexes) {
            if (!wgs(f.Points().Record(static_cast<std::size_t>(i)), lat, lon, h)) continue;
            if (!any) lat0 = lat, lon0 = lon, h0 = h, any = true;
            tuple(0);
            xml.Text("\n");
        }
        if (any) {
            lat = lat0, lon = lon0, h = h0;
            tuple(0);
            xml.Text("\n");
        }
        xml.EndTo(depth);
    };
    int n = 0;
    for (const oAreaRings& area : areas) {
        const oPunkt& start = f.Points()[static_cast<std::size_t>(area.outer.front())];
        xml.Start("Placemark");
        xml.Element("name", start.name.view());
        xml.Element("visibility", "1");
        xml.Element("styleUrl", StrF("#transPoly%d", ++n));
        xml.Start("Polygon");
        if (heights) {
            xml.Element("altitudeMode", "absolute");
        } else {
            xml.Element("tessellate", "1");
            xml.Element("altitudeMode", "clampToGround");
        }
        ring("outerBoundaryIs", area.outer);
        for (const std::vector<int>& hole : area.holes) ring("innerBoundaryIs", hole);
        xml.EndTo(inDocument);
    }
    for (const std::vector<int>& line : lines) {
        xml.Start("Placemark");
        xml.Start("label");
        xml.Attribute("xmlns", kOverlayNamespace);
        xml.End();
        xml.Element("name", f.Points()[static_cast<std::size_t>(line.front())].name.view());
        xml.Element("styleUrl", "#lineStyle");
        xml.Start("LineString");
        if (heights)
            xml.Element("altitudeMode", "absolute");
        else
            xml.Element("tessellate", "1");
        xml.Start("coordinates");
        xml.Text("\n");
        for (const int i : line) {
            if (!wgs(f.Points().Record(static_cast<std::size_t>(i)), lat, lon, h)) continue;
            tuple(0);
            xml.Text("\n");
        }
        xml.EndTo(inDocument);
    }
    xml.Finish();
    return {true, std::string(), LeftOutNote(count - writtenCount, count, kKmlTakes)};
}

}  // namespace kuvo
