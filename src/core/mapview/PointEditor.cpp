#include "mapview/PointEditor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/Trans.h"
#include "mapview/PointCommands.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

constexpr std::size_t kNameChars = kNameLength - 1;  // the dialog keeps the last one free
constexpr std::size_t kShortName = 8;                // a projected point's name that fits as its code
constexpr float kCircleHeight = -9999.999f;          // "Umkreis" carries no height
constexpr int kFirstCacheType = 20, kLastCacheType = 32;

// Stored texts keep "_" where the user sees a blank.
std::string AsShown(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}
std::string AsStored(std::string_view shown) {
    std::string s(shown);
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Lower case in code page 1252: ASCII, the accented capitals and Š Œ Ž Ÿ.
char LowerCp(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 0x20);
    switch (u) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}
// What a search compares: lower case, and "_" as the blank the dialog shows.
std::string Searchable(std::string_view s) {
    std::string out = AsShown(s);
    for (char& c : out) c = LowerCp(c);
    return out;
}

std::string SearchText(const oPunkt& p) {
    std::string text = " " + p.name.str() + " " + p.code.str() + " " + std::string(PointTypeName(p.type));
    if (p.HasHeight()) AppendF(text, " %.3f", static_cast<double>(p.height));
    return Searchable(text);
}

bool DigitsAt(std::string_view s, std::size_t pos, std::size_t n) {
    if (pos + n > s.size()) return false;
    for (std::size_t i = pos; i < pos + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}
int IntAt(std::string_view s, std::size_t pos, std::size_t n) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// The date "DD.MM.YYYY" and the time "hh:mm:ss" or "hh:mm" (none: midnight)
// as a Julian Date. ParseDateTime reads fixed columns and takes whatever
// stands there, so the layout and the calendar are checked first.
bool ReadDialogTime(std::string_view date, std::string_view time, double& jd) {
    if (date.size() != 10 || date[2] != '.' || date[5] != '.' || !DigitsAt(date, 0, 2) || !DigitsAt(date, 3, 2) ||
        !DigitsAt(date, 6, 4))
        return false;
    const bool seconds = time.size() == 8;
    if (!time.empty()) {
        if ((time.size() != 5 && !seconds) || time[2] != ':' || !DigitsAt(time, 0, 2) || !DigitsAt(time, 3, 2))
            return false;
        if (seconds && (time[5] != ':' || !DigitsAt(time, 6, 2))) return false;
    }
    const int day = IntAt(date, 0, 2), month = IntAt(date, 3, 2), year = IntAt(date, 6, 4);
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    if (!time.empty() && (IntAt(time, 0, 2) > 23 || IntAt(time, 3, 2) > 59 || (seconds && IntAt(time, 6, 2) > 59)))
        return false;
    // 31.02. and the like: the calendar would carry them into the next month.
    const oDateTime noon = FromJulian(ToJulian(day, month, year, 12));
    if (noon.day != day || noon.month != month || noon.year != year) return false;
    jd = ParseDateTime(std::string(date) + "_" + std::string(time), kDayFirst);
    return std::isfinite(jd);
}

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The parts of a point the dialog can change.
bool SameEdit(const oPunkt& a, const oPunkt& b) {
    return a.name == b.name && a.code == b.code && SameNumber(a.x, b.x) && SameNumber(a.y, b.y) &&
           SameNumber(a.height, b.height) && a.type == b.type && SameNumber(a.time, b.time);
}

const char* Accuracy(int solution) {
    switch (solution) {
        case 0:
            return "gering";
        case 1:
            return "mittel";
        case 2:
            return "gut";
        default:
            return "";
    }
}

std::string MeasuringMode(const oPunkt& p) {
    if (p.mode == 0) return "Linie";
    if (p.mode == 16) return "Linienende";
    return StrF("%dx Punkt", p.epochs);
}

// The types a point may change to without leaving its kind: areas stay
// areas, lines lines; single points and texts may swap. A type outside the
// table is offered the single points.
std::vector<oPointTypeEntry> TypeChoices(int type) {
    int kind = PointKindOf(type);
    if (kind == kKindNone || kind == kKindText) kind = kKindSingle;
    std::vector<oPointTypeEntry> list;
    for (int t = 0; t < kPointTypeCount; ++t) {
        const int k = PointKindOf(t);
        if (k == kind || (kind == kKindSingle && k == kKindText)) list.push_back({t, std::string(PointTypeName(t))});
    }
    return list;
}

}  // namespace

bool GeocachingEnabled(int type, std::string_view codeText) {
    return type >= kFirstCacheType && type <= kLastCacheType && !Trimmed(codeText).empty();
}

CPointEditor::CPointEditor(CKuvoDoc& doc, int number)
    : doc_(doc),
      system_(doc.project.koorType),
      form_(static_cast<DialogGeoForm>(std::clamp(doc.App().pointDialogForm, 0, 2))) {
    ShowPoint(number);
}

void CPointEditor::ShowPoint(int number) {
    const CFlaeche& f = doc_.project;
    if (f.Count() <= 0) {
        number_ = 0;
        record_ = oPunkt{};
    } else {
        number_ = std::clamp(number, 1, f.Count());
        record_ = f.Points()[static_cast<std::size_t>(number_ - 1)];
    }
    shown_ = Texts();
}

void CPointEditor::SetForm(DialogGeoForm form) {
    form_ = form;
    shown_ = Texts();
}

oPointFields CPointEditor::Texts() const {
    const oPunkt& p = record_;
    oPointFields t;
    t.title = StrF("Me\xDFpunkt %d (%d)", number_, doc_.project.Count());
    t.name = AsShown(p.name.view());
    t.code = AsShown(p.code.view());
    switch (system_) {
        case kGeographic:
            t.xLabel = "L\xE4nge:";
            t.yLabel = "Breite:";
            break;
        case kUtm:
            t.xLabel = "Ost:";
            t.yLabel = "Nord:";
            break;
        default:
            t.xLabel = "Rechts:";
            t.yLabel = "Hoch:";
            break;
    }
    t.x = DialogCoordinateText(p.x, form_, system_);
    t.y = DialogCoordinateText(p.y, form_, system_);
    t.height = StrF("%.4lf", static_cast<double>(p.height));
    if (p.time != 0) {
        const std::string when = FormatDateTime(p.time);
        t.date = when.substr(0, 10);
        t.time = when.size() >= 8 ? when.substr(when.size() - 8) : when;
    }
    t.sats = StrF("%d", p.sats);
    t.pdop = StrF("%.1f", static_cast<double>(p.dop));
    t.mode = MeasuringMode(p);
    t.accuracy = Accuracy(p.solution);
    t.types = TypeChoices(p.type);
    for (std::size_t i = 0; i < t.types.size(); ++i)
        if (t.types[i].type == p.type) t.typeEntry = static_cast<int>(i);
    t.geocaching = GeocachingEnabled(p.type, t.code);
    t.formsEnabled = system_ == kGeographic;
    return t;
}

oApplyResult CPointEditor::Apply(const oPointFields& typed) {
    oApplyResult result;
    CFlaeche& f = doc_.project;
    if (number_ < 1 || number_ > f.Count()) return result;
    oPunkt r = record_;
    if (typed.name != shown_.name) r.name = AsStored(typed.name).substr(0, kNameChars);
    if (typed.code != shown_.code) r.code = AsStored(typed.code);  // the record holds nine
    const bool projected = system_ != kGeographic;
    // An entry that reads as no number keeps the coordinate: a typo must not
    // move the point to 0.
    if (typed.x != shown_.x) ParseCoordinateText(typed.x, projected, r.x);
    if (typed.y != shown_.y) ParseCoordinateText(typed.y, projected, r.y);
    if (typed.height != shown_.height) {
        std::string h(typed.height);
        std::replace(h.begin(), h.end(), ',', '.');
        r.height = static_cast<float>(LeadingDouble(h));
    }
    if (typed.typeEntry >= 0 && typed.typeEntry < static_cast<int>(shown_.types.size()))
        r.type = shown_.types[static_cast<std::size_t>(typed.typeEntry)].type;
    if (r.type == kTypeCircle) r.height = kCircleHeight;
    if (typed.date != shown_.date || typed.time != shown_.time) {
        const std::string_view date = Trimmed(typed.date), time = Trimmed(typed.time);
        double jd = 0;
        if (date.empty() && time.empty())
            r.time = 0;
        else if (ReadDialogTime(date, time, jd))
            r.time = jd;
        else
            result.warning = "Datum oder Zeit nicht lesbar (TT.MM.JJJJ hh:mm:ss),\ndie Zeit des Punktes bleibt.";
    }
    doc_.App().pointDialogForm = static_cast<int>(form_);

    result.changed = !SameEdit(f.Point(number_ - 1), r);
    f.SetPoint(number_ - 1, r);
    record_ = r;
    shown_ = Texts();
    if (!result.warning.empty()) doc_.Ui().ShowMessage(result.warning, 0);
    return result;
}

bool CPointEditor::Search(std::string_view text) {
    const CFlaeche& f = doc_.project;
    const std::string wanted = Searchable(text);
    // From the point after the shown one round to the shown one itself.
    const int start = number_ >= 1 && number_ < f.Count() ? number_ : 0;
    for (int k = 0; k < f.Count(); ++k) {
        const int i = (start + k) % f.Count();
        if (SearchText(f.Points()[static_cast<std::size_t>(i)]).find(wanted) != std::string::npos) {
            ShowPoint(i + 1);
            return true;
        }
    }
    doc_.Ui().Ask("Nichts gefunden!", "OK", false, "Ergebnis:");
    return false;
}

bool CPointEditor::Delete() {
    if (!DeletePoint(doc_, Index())) return false;
    deleted_ = true;
    ShowPoint(std::min(number_, doc_.project.Count()));
    return doc_.project.Count() > 0;
}

bool CPointEditor::Project(double distance, double direction, std::string_view name) {
    CFlaeche& f = doc_.project;
    if (number_ < 1 || number_ > f.Count()) return false;
    oPunkt p = record_;
    const double a = direction * std::numbers::pi / 180;
    const double east = distance * std::sin(a), north = distance * std::cos(a);
    if (system_ == kGeographic) {
        // Metres into degrees with the WGS84 radii at the point; at a pole
        // every direction is south and the longitude stays.
        const CTrans wgs84(2);
        const double lat = p.y * std::numbers::pi / 180;
        p.y += north / wgs84.MeridianRadius(lat) * 180 / std::numbers::pi;
        const double parallel = wgs84.NormalRadius(lat) * std::cos(lat);
        if (std::fabs(parallel) > 1e-6) p.x += east / parallel * 180 / std::numbers::pi;
    } else {
        p.x += east;
        p.y += north;
    }
    const std::string label = AsStored(name);
    if (label.size() <= kShortName) {
        p.code = label;
        p.name = "";
    } else {
        p.name = label.substr(0, kNameChars);
        p.code = "";
    }
    p.ref = -1;  // the comparison set knows the point it came from, not this one
    f.AddPoint(p, -1);
    doc_.SetModified();
    return true;
}

}  // namespace kuvo
