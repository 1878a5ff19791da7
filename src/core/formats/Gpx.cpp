#include "formats/Gpx.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "formats/XmlWriter.h"
#include "model/PointTypes.h"
#include "model/Rings.h"

namespace kuvo {
namespace {

const char* const kNoGpx = "\n\n              Keine GPX Datei !";
const char* const kOverlayNamespace = "http://www.topografix.com/GPX/gpx_overlay/0/3";

// "<gpx" may come after a declaration, style sheets and comments.
constexpr int kHeaderLines = 10;
constexpr std::size_t kDescLength = 79;

// Cache kinds in the order they are tested; the first word found decides.
struct CacheKind {
    const char* word;
    int type;
};
constexpr CacheKind kCacheKinds[] = {
    {"Traditional", 20}, {"Multi", 21},  {"Unknown", 22}, {"Earth", 23}, {"Event", 24}, {"Virtual", 25},
    {"Letterbox", 26},   {"Webcam", 27}, {"Wherigo", 28}, {"Trash", 29}, {"Mega", 30},
};
constexpr int kTypeGcTraditional = 20;
constexpr int kTypeGcEvent = 24;

// Position of "<wpt" / "<trkpt" followed by a blank or tab (not "<wpt>" or
// "<trkptx"), from `from` on.
std::size_t FindElement(std::string_view text, std::string_view tag, std::size_t from) {
    for (std::size_t at = text.find(tag, from); at != kNotFound; at = text.find(tag, at + 1)) {
        const std::size_t next = at + tag.size();
        if (next < text.size() && (text[next] == ' ' || text[next] == '\t')) return at;
    }
    return kNotFound;
}

// A coordinate attribute of the start tag; nothing when it is missing, not a
// number or outside the range of its kind.
std::optional<double> Coordinate(std::string_view startTag, std::string_view name, double limit) {
    const auto value = AttributeValue(startTag, name);
    if (!value) return std::nullopt;
    const std::string_view v = Trim(*value);
    if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-' || v[0] == '+' || v[0] == '.'))
        return std::nullopt;
    const double d = LeadingDouble(v);
    if (std::fabs(d) > limit) return std::nullopt;
    return d;
}

// Name and description text as the core keeps it. Files of older versions of
// this program declare UTF-8 but hold code page 1252; those keep their bytes.
std::string TextOf(std::string_view raw) { return XmlTextToCp1252Lenient(raw); }

std::string CdataOf(std::string_view scanned) {
    const std::string raw = CdataText(scanned);
    return IsValidUtf8(raw) ? Utf8ToCp1252(raw) : raw;
}

// A calendar field of a file, kept well inside int.
int Field(std::string_view text) { return static_cast<int>(std::clamp<long long>(LeadingInt(text), -100000, 100000)); }

// A description written by some handhelds as "15-MAI-24 12:34:56".
bool DescriptionTime(std::string_view desc, double& jd) {
    if (FieldCount(desc, '-') != 3 || FieldCount(desc, ':') != 3) return false;
    const int day = Field(GetField(desc, '-', 0));
    const int month = MonthNumber(GetField(desc, '-', 1));
    const int year = Field(GetField(desc, '-', 2)) + 2000;
    const int hour = Field(GetField(desc, ' ', 1));
    const int minute = Field(GetField(desc, ':', 1));
    const double second = LeadingDouble(GetField(desc, ':', 2));
    jd = ToJulian(day, month, year, HoursOf(hour, minute, second));
    return true;
}

// What one element of the file gives.
struct oGpxElement {
    double lat = 0, lon = 0;
    oPunkt point;
    std::string date;  // date text of a waypoint's <time>
};

// The reader's state for one file.
class CGpxReader {
public:
    CGpxReader(CFlaeche& into, const oReadOptions& options, CLineReader& lines, std::size_t fileSize)
        : into_(into),
          options_(options),
          lines_(lines),
          toProject_(into, options.meridian),
          progress_(options),
          fileSize_(fileSize) {}

    // Reads from the line holding "<gpx" to the end of the file; false when
    // the file ends inside an element.
    bool Run(std::string text);
    // The points looked at and those without a usable position.
    void Count(oReadResult& r) const {
        r.examined = examined_;
        r.unreadable = unreadable_;
        r.unit = "Punkten";
    }

private:
    bool ReadMore();
    void Waypoint(std::string_view element, std::string_view startTag);
    void TrackPoint(std::string_view element, std::string_view startTag);
    void Add(oGpxElement& e);

    CFlaeche& into_;
    const oReadOptions& options_;
    CLineReader& lines_;
    CToProject toProject_;
    CReadProgress progress_;
    std::size_t fileSize_;
    bool reserved_ = false;
    std::string text_;
    bool newLine_ = true;  // the first track point starts a line of its own
    int added_ = 0;
    std::size_t examined_ = 0, unreadable_ = 0;
};

bool CGpxReader::ReadMore() {
    const std::string_view line = lines_.NextView();
    if (line.empty()) return false;
    text_ += line;
    return true;
}

bool CGpxReader::Run(std::string text) {
    text_ = std::move(text);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t wpt = FindElement(text_, "<wpt", pos);
        const std::size_t trkpt = FindElement(text_, "<trkpt", pos);
        const std::size_t start = std::min(wpt, trkpt);
        const std::string_view before =
            std::string_view(text_).substr(pos, start == kNotFound ? kNotFound : start - pos);
        if (before.find("<trk>") != kNotFound) newLine_ = true;
        if (start == kNotFound) {
            text_.assign(lines_.NextView());  // keeps the buffer: no allocation per line
            if (text_.empty()) return true;
            pos = 0;
            continue;
        }
        const bool isWaypoint = start == wpt;
        const std::string_view endTag = isWaypoint ? "</wpt>" : "</trkpt>";

        std::size_t close;
        while ((close = text_.find('>', start)) == kNotFound)
            if (!ReadMore()) return false;  // the file ends inside the element
        std::size_t end;
        if (text_[close - 1] == '/') {
            end = close + 1;  // <wpt lat=".." lon=".."/>
        } else {
            // Only the newly joined text is searched for the end tag.
            std::size_t from = close + 1;
            std::size_t found;
            while ((found = text_.find(endTag, from)) == kNotFound) {
                from = std::max(from, text_.size() >= endTag.size() ? text_.size() - endTag.size() + 1 : 0);
                if (!ReadMore()) return false;
            }
            end = found + endTag.size();
        }
        const std::string_view all(text_);
        // Without its end tag, so that a <name> lacking its own ends there.
        const std::string_view element = all.substr(start, end - start - (end > close + 1 ? endTag.size() : 0));
        const std::string_view startTag = all.substr(start, close + 1 - start);
        if (!reserved_) {
            // Room for a file of elements like the first, so a million points
            // are not copied again and again while the vector grows.
            reserved_ = true;
            const std::size_t estimate = fileSize_ / (end - start + 1);
            into_.Reserve(into_.Points().size() + estimate + estimate / 8);
        }
        ++examined_;
        if (isWaypoint)
            Waypoint(element, startTag);
        else
            TrackPoint(element, startTag);
        pos = end;
        if (pos > kMaxLineLength) {  // elements joined from many lines: drop what is done
            text_.erase(0, pos);
            pos = 0;
        }
    }
}

void CGpxReader::Waypoint(std::string_view element, std::string_view startTag) {
    newLine_ = true;
    const auto lat = Coordinate(startTag, "lat", 90), lon = Coordinate(startTag, "lon", 180);
    if (!lat || !lon) {
        ++unreadable_;
        return;  // never placed at 0/0 or on the previous point
    }
    oGpxElement e;
    e.lat = *lat, e.lon = *lon;
    oPunkt& p = e.point;
    p.type = options_.defaultType;

    if (const auto name = TextAfter(element, "<name>", "</name>")) {
        const std::string text = TextOf(*name);
        if (text.size() < kCodeLength)
            p.code = text;
        else
            p.name = text;
    }
    if (const auto ele = TextAfter(element, "<ele>", "</ele>"))
        p.height = static_cast<float>(std::clamp(LeadingDouble(*ele), -1e9, 1e9));
    if (const auto time = TextAfter(element, "<time>", "</time>")) {
        p.time = ParseGpxTime(*time, false);
        if (p.time != 0) e.date = std::string(Trim(*time).substr(0, 10));
    }
    if (const auto descText = TextAfter(element, "<desc>", "</desc>")) {
        // Cut after decoding, so no letter is split.
        std::string desc = TextOf(*descText);
        if (desc.size() > kDescLength) desc.resize(kDescLength);
        double jd = 0;
        if (DescriptionTime(desc, jd)) {
            p.time = jd;
        } else if (p.name.empty()) {
            if (const std::size_t by = desc.find(" by "); by != std::string::npos) desc.resize(by);
            p.name = desc;
        }
    }
    if (const std::size_t cdata = element.find("CDATA["); cdata != kNotFound) {
        std::string_view text = element.substr(cdata + 6);
        if (const std::size_t stop = text.find("]]"); stop != kNotFound) text = text.substr(0, stop);
        p.name = CdataOf(text);
    }
    if (element.find("<type>Geocache") != kNotFound) {
        p.type = kTypeGcTraditional;
        for (const CacheKind& kind : kCacheKinds) {
            if (element.find(kind.word) != kNotFound) {
                p.type = kind.type;
                break;
            }
        }
    }
    Add(e);
}

void CGpxReader::TrackPoint(std::string_view element, std::string_view startTag) {
    const auto lat = Coordinate(startTag, "lat", 90), lon = Coordinate(startTag, "lon", 180);
    if (!lat || !lon) {
        ++unreadable_;
        return;  // the line goes on with the next point that has a position
    }
    oGpxElement e;
    e.lat = *lat, e.lon = *lon;
    e.point.type = newLine_ ? kTypeNewLine : kTypeLine;
    newLine_ = false;
    // Without <time> the point has none, whatever the previous one had.
    if (const auto time = TextAfter(element, "<time>", "</time>")) e.point.time = ParseGpxTime(*time, true);
    Add(e);
}

void CGpxReader::Add(oGpxElement& e) {
    oPunkt& p = e.point;
    double x, y, h;
    toProject_.Convert(e.lat, e.lon, p.height, x, y, h);
    p.x = x, p.y = y;  // the height stays as the file gives it
    p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.ref = -1;
    if (p.code.empty()) {
        char number[16];
        p.code = std::string_view(
            number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, added_ + 1).ptr - number));
    }
    if (p.type == kTypeGcEvent && !e.date.empty()) p.name = e.date + ", " + p.name.str();
    const std::string_view name = p.name.view();
    const bool parking =
        name.find("Parking") != std::string_view::npos || name.find("Parkplatz") != std::string_view::npos;
    if (parking && !(p.type >= 19 && p.type <= 32)) return;
    into_.AddPoint(p);
    progress_.Added(++added_);
}

// The declaration, style sheets or comments first, then "<gpx" within the
// first lines: the line holding it, or nothing when the file is none.
std::optional<std::string> GpxStart(CLineReader& lines) {
    std::string line = lines.Next();
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    const std::string_view first = Trim(line);
    if (first.empty() || first[0] != '<') return std::nullopt;
    for (int n = 0; n < kHeaderLines; ++n) {
        if (line.find("<gpx") != std::string::npos) return line;
        line = lines.Next();
        if (line.empty()) break;
    }
    return std::nullopt;
}

// The extent of the positions written, in degrees.
struct oLatLonBounds {
    double minLat = HUGE_VAL, minLon = HUGE_VAL, maxLat = -HUGE_VAL, maxLon = -HUGE_VAL;
    void Add(double lat, double lon) {
        minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon), maxLon = std::max(maxLon, lon);
    }
    bool Any() const { return minLat <= maxLat; }
};

bool IsWaypointType(int type) { return type == kTypeSingle || type >= 20; }

// What a GPX file takes of a project, for the notes on what it left out.
const char* const kGpxTakes = "Einzelpunkte und Symbole als Wegpunkte, Fl\344chen und Linien als Tracks";

struct oWgsPosition {
    double lat, lon, h;
    bool Valid() const { return std::isfinite(lat) && std::isfinite(lon); }
};

}  // namespace

std::string GpxTimeText(double jd) {
    const std::string t = FormatDateTime(jd);  // DD.MM.YYYY_hh:mm:ss
    const std::size_t cut = t.find('_');
    if (cut == std::string::npos || cut < 7) return {};
    return t.substr(6, cut - 6) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) + "T" + t.substr(cut + 1) + "Z";
}

double ParseGpxTime(std::string_view text, bool fraction) {
    text = Trim(text);
    if (const std::size_t tag = text.find('<'); tag != kNotFound) text = text.substr(0, tag);
    text = text.substr(0, 32);
    // Fields rather than columns: older exports wrote a blank after the "T".
    const long long year = LeadingInt(FieldView(text, '-', 0));
    const long long month = LeadingInt(FieldView(text, '-', 1));
    const long long day = LeadingInt(FieldView(text, '-', 2));
    if (FieldCount(text, '-') < 3 || month < 1 || month > 12 || day < 1 || day > 31 || year < -4712 || year > 100000)
        return 0;
    const long long hour = std::clamp<long long>(LeadingInt(FieldView(text, 'T', 1)), 0, 24);
    const long long minute = std::clamp<long long>(LeadingInt(FieldView(text, ':', 1)), 0, 59);
    double second = std::clamp(LeadingDouble(FieldView(text, ':', 2)), 0.0, 61.0);
    if (!fraction) second = std::trunc(second);
    return ToJulian(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year),
                    HoursOf(static_cast<int>(hour), static_cast<int>(minute), second));
}

oReadResult ReadGpx(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    if (!options.fileDate.empty()) into.datum = options.fileDate;
    // Comments, CDATA and processing instructions hold no points; <gpx:wpt> is a <wpt>.
    std::string scanned;
    bytes = ScannableMarkup(bytes, {"http://www.topografix.com/GPX/"}, scanned);
    CLineReader lines(bytes);
    std::optional<std::string> start = GpxStart(lines);
    if (!start) return {kReadWrongKind, kNoGpx, lines.LineNumber()};
    if (into.Count() == 0) into.titel = options.fileStem;
    const int before = into.Count();
    CGpxReader reader(into, options, lines, bytes.size());
    const bool whole = reader.Run(std::move(*start));
    into.Recompute(Remeasure::kFigures);
    oReadResult r;
    reader.Count(r);
    // A cut file keeps its points, but the user must know that some are missing.
    if (!whole || !RootClosed(bytes, "gpx")) {
        r.message = MsgTruncated(into.Count() - before);
        r.line = lines.LineNumber();
    }
    return r;
}

oWriteResult WriteGpx(const CFlaeche& f, const ExportOptions&, IByteSink& sink) {
    if (f.Count() == 0) return {false, kMsgNoPoints};
    const auto isWaypoint = [](const auto& p) { return IsWaypointType(p.type); };
    const std::vector<oAreaRings> areas = AreaRings(f);
    const std::vector<std::vector<int>> lines = LineRuns(f);

    // The bounds lead the file but cover every position written, so the
    // positions are converted before anything is written, each point once.
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    const std::vector<char> written = WrittenPoints(f, areas, lines, IsWaypointType);
    const int writtenCount = static_cast<int>(std::count(written.begin(), written.end(), 1));
    if (writtenCount == 0) return {false, NothingWrittenText("GPX", kGpxTakes)};

    CFromProject toWgs(f);
    std::vector<oWgsPosition> wgs(static_cast<std::size_t>(count), {NAN, NAN, 0});
    oLatLonBounds bounds;
    for (int i = 0; i < count; ++i) {
        if (!written[static_cast<std::size_t>(i)]) continue;
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        oWgsPosition& w = wgs[static_cast<std::size_t>(i)];
        toWgs.Convert(p.x, p.y, p.height, w.lat, w.lon, w.h);
        if (w.Valid()) bounds.Add(w.lat, w.lon);
    }

    // The program writes its text files with CR LF line ends.
    CXmlWriter xml(sink, "  ", "\r\n");
    xml.Declaration("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    xml.Start("gpx");
    xml.Attribute("version", "1.1");
    if (bounds.Any()) {
        xml.Start("bounds");
        xml.AttributeFixed("minlat", bounds.minLat, 6);
        xml.AttributeFixed("minlon", bounds.minLon, 6);
        xml.AttributeFixed("maxlat", bounds.maxLat, 6);
        xml.AttributeFixed("maxlon", bounds.maxLon, 6);
        xml.End();
    }

    for (int i = 0; i < count; ++i) {
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        const oWgsPosition& w = wgs[static_cast<std::size_t>(i)];
        if (!isWaypoint(p) || !w.Valid()) continue;
        xml.Start("wpt");
        xml.AttributeFixed("lat", w.lat, 6);
        xml.AttributeFixed("lon", w.lon, 6);
        // An unknown height is left out rather than written as about -9999 m.
        if (p.HasHeight() && std::fabs(w.h) > 0.001) xml.ElementFixed("ele", w.h, 6);
        const std::string_view name = f.Points().Name(static_cast<std::size_t>(i));
        xml.Element("name", name.empty() ? f.Points().Code(static_cast<std::size_t>(i)) : name);
        xml.End();
    }

    const auto segment = [&](const std::vector<int>& indexes, bool closed) {
        xml.Start("trkseg");
        int first = -1;
        for (const int i : indexes) {
            const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
            const oWgsPosition& w = wgs[static_cast<std::size_t>(i)];
            if (!w.Valid()) continue;
            if (first < 0) first = i;
            xml.Start("trkpt");
            xml.AttributeFixed("lat", w.lat, 6);
            xml.AttributeFixed("lon", w.lon, 6);
            if (p.HasHeight() && std::fabs(w.h) > 0.001) xml.ElementFixed("ele", w.h, 2);
            if (p.time != 0 && std::isfinite(p.time)) xml.Element("time", GpxTimeText(p.time));
            xml.End();
        }
        // A ring ends where it began, so that readers draw it closed.
        if (closed && first >= 0) {
            const oWgsPosition& w = wgs[static_cast<std::size_t>(first)];
            xml.Start("trkpt");
            xml.AttributeFixed("lat", w.lat, 6);
            xml.AttributeFixed("lon", w.lon, 6);
            xml.End();
        }
        xml.End();
    };
    // Each area a closed track, its holes closed segments of it; each line
    // a track of its own.
    int number = 0;
    for (const oAreaRings& area : areas) {
        xml.Start("trk");
        const oPunkt& start = f.Points()[static_cast<std::size_t>(area.outer.front())];
        if (!start.name.empty()) xml.Element("name", start.name.view());
        xml.ElementInt("number", ++number);
        xml.Start("extensions");
        xml.Start("label");
        xml.Attribute("xmlns", kOverlayNamespace);
        xml.End();
        xml.End();
        segment(area.outer, true);
        for (const std::vector<int>& hole : area.holes) segment(hole, true);
        xml.End();
    }
    for (const std::vector<int>& line : lines) {
        xml.Start("trk");
        const oPunkt& start = f.Points()[static_cast<std::size_t>(line.front())];
        if (!start.name.empty()) xml.Element("name", start.name.view());
        xml.ElementInt("number", ++number);
        segment(line, false);
        xml.End();
    }
    xml.Finish();
    return {true, std::string(), LeftOutNote(count - writtenCount, count, kGpxTakes)};
}

}  // namespace kuvo
