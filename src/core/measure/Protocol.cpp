/*
 * Assembles the content of the measurement protocol as label/value rows: the project fields, the
 * time span of the points, the coordinate system, one entry per area, the result against the
 * target and the receiver quality. MakeProtocol first reads the whole-project figures, then
 * selects and recomputes each area for its row, and finally reselects the whole project. The
 * helpers above it only format values and read point records.
 */
#include "measure/Protocol.h"

#include <algorithm>
#include <cmath>

#include "base/DateTime.h"
#include "base/Text.h"

namespace kuvo {

namespace {

// The target is a real one only within the range the project file keeps.
bool HasTarget(const CFlaeche& f) { return f.soll > 0 && f.soll < 9.9e11; }

std::string DateText(double jd) {
    const oDateTime d = FromJulian(jd);
    return StrF("%02d.%02d.%04d", d.day, d.month, d.year);
}

// Keeps the part after the date and its separator, "hh:mm:ss". A shorter text is returned whole.
std::string TimeText(double jd) {
    const std::string s = FormatDateTime(jd);  // "DD.MM.YYYY_hh:mm:ss"
    return s.size() > 11 ? s.substr(11) : s;
}

std::string SystemText(const CFlaeche& f) {
    switch (f.koorType) {
        case kGeographic:
            return "geographisch (WGS84)";
        case kUtm:
            if (f.meridian >= -177 && f.meridian <= 177)
                return StrF("UTM, Meridian %d\xB0 (Zone %d)", f.meridian, (f.meridian + 183) / 6);
            return "UTM";
        default:
            if (f.meridian >= -179 && f.meridian <= 180) return StrF("Gau\xDF-Kr\xFCger, Meridian %d\xB0", f.meridian);
            return "Gau\xDF-Kr\xFCger";
    }
}

// Rounded to whole percent: 2 of 3 gives 66.67, shown as 67. An empty whole gives 0 instead of
// dividing by zero.
std::string Percent(int part, int whole) { return StrF("%.0f %%", whole > 0 ? 100.0 * part / whole : 0.0); }

// Shares of the solutions and the mean satellites and DOP over the points
// a receiver recorded (those with a satellite count).
void AddQuality(const CFlaeche& f, std::vector<oProtocolRow>& rows) {
    int recorded = 0, fix = 0, flt = 0, gps = 0, withDop = 0;
    double sats = 0, dop = 0;
    // Bounded by the stored records as well, so a Count above them never reads past the end.
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    for (int i = 0; i < count; ++i) {
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        if (p.sats <= 0) continue;
        ++recorded;
        sats += p.sats;
        // A solution of 2 or more counts as fix, 1 as float, and anything else as GPS/DGPS.
        if (p.solution >= 2)
            ++fix;
        else if (p.solution == 1)
            ++flt;
        else
            ++gps;
        if (p.dop > 0 && std::isfinite(p.dop)) {
            ++withDop;
            dop += p.dop;
        }
    }
    // This row is always written, and it takes its value from Count, not from the recorded points.
    rows.push_back({"Punkte", StrF("%d", f.Count())});
    if (recorded == 0) {
        rows.push_back({"Empf\xE4nger", "keine Angaben"});
        return;
    }
    rows.push_back({"mit Empf\xE4ngerdaten", StrF("%d", recorded)});
    rows.push_back({"Fix", StrF("%d (%s)", fix, Percent(fix, recorded).c_str())});
    rows.push_back({"Float", StrF("%d (%s)", flt, Percent(flt, recorded).c_str())});
    rows.push_back({"GPS/DGPS", StrF("%d (%s)", gps, Percent(gps, recorded).c_str())});
    rows.push_back({"Satelliten (Mittel)", StrF("%.1f", sats / recorded)});
    // The DOP mean divides only by the points with a positive, finite DOP, not by all recorded
    // points.
    if (withDop > 0) rows.push_back({"DOP (Mittel)", StrF("%.1f", dop / withDop)});
}

}  // namespace

std::string ProtocolAreaText(double a) {
    if (!std::isfinite(a)) return "-";
    if (a < 5000) return StrF("%.1f m\xB2", a);
    // From 5000 up to just below 5,000,000 square metres, hectares are added with four decimals,
    // so 12345 gives 1.2345 ha. Larger areas get square kilometres with three decimals.
    if (a < 5000000) return StrF("%.1f m\xB2 (%.4f ha)", a, a * 1e-4);
    return StrF("%.0f m\xB2 (%.3f km\xB2)", a, a * 1e-6);
}

std::string ProtocolAreaShortText(double a) {
    if (!std::isfinite(a)) return "-";
    // There is no kilometre step here, so even very large areas stay in hectares.
    return a < 5000 ? StrF("%.1f m\xB2", a) : StrF("%.4f ha", a * 1e-4);
}

std::string ProtocolLengthText(double m) {
    if (!std::isfinite(m)) return "-";
    if (m < 5000) return StrF("%.2f m", m);
    return StrF("%.3f km", m / 1000);
}

std::string ToleranceRuleText(const CFlaeche& f) {
    std::string text = StrF("Regel %d: %.2f x Umring / Fl\344che, %g %% bis %g %%", f.tolMode, f.tolFactor,
                            static_cast<double>(f.tolMinPercent), static_cast<double>(f.tolMaxPercent));
    if (f.tolMinArea > 0) AppendF(text, ", mindestens %g m\xB2", static_cast<double>(f.tolMinArea));
    // A maximum of 1e13 or more counts as no upper limit and is left out.
    if (f.tolMaxArea < 1e13f) AppendF(text, ", h\366chstens %g m\xB2", static_cast<double>(f.tolMaxArea));
    text += f.tolWithSubtraction ? ", Umring mit Abzugsfl\344chen" : ", Umring ohne Abzugsfl\344chen";
    return text;
}

oProtocol MakeProtocol(CFlaeche& f, double printedJd, const std::string& version) {
    oProtocol out;
    // Selecting and recomputing the whole project first means the title count and the figures read
    // below belong to the project, not to an area that was selected earlier.
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    out.title = f.titel;
    const std::size_t marker = out.title.find("%ANZ%");
    // Only the first marker is replaced; 5 is the marker's length.
    if (marker != std::string::npos) out.title.replace(marker, 5, std::to_string(f.Count()));

    auto field = [&](const char* label, const std::string& value) {
        if (!value.empty()) out.project.push_back({label, value});
    };
    field("Betrieb", f.betrieb);
    field("Flur", f.flur);
    field("Schlag", f.schlag);
    field("Reg.-Nr.", f.regNr);
    field("Datum der Messung", f.datum);

    double first = 0, last = 0;
    for (int i = 0; i < std::min(f.Count(), static_cast<int>(f.Points().size())); ++i) {
        const double t = f.Points().Record(static_cast<std::size_t>(i)).time;
        if (!(t > 0) || !std::isfinite(t)) continue;
        // A first value of 0 means no time has been found yet. Times that are not positive and
        // finite are skipped, so a project without times gets no span row.
        if (first == 0 || t < first) first = t;
        if (t > last) last = t;
    }
    if (first > 0) {
        const std::string a = DateText(first), b = DateText(last);
        out.project.push_back(
            {"Zeitraum", a == b ? a + " " + TimeText(first) + " - " + TimeText(last) + " UTC"
                                : a + " " + TimeText(first) + " - " + b + " " + TimeText(last) + " UTC"});
    }
    out.project.push_back({"Koordinatensystem", SystemText(f)});

    // Whole-project figures first: selecting the areas one by one changes them.
    const double area = f.area, perimeter = f.perimeter, tolArea = f.tolArea, tolPercent = f.tolPercent;
    const bool inTolerance = f.inTolerance;
    const int areaCount = f.areaCount, subtractions = f.subtractionCount, lines = f.lineCount;
    const double lineLength = f.ComputeLineLength();
    const std::string rule = ToleranceRuleText(f);

    for (int n = 1; n <= areaCount; ++n) {
        f.SelectArea(n);
        f.Recompute(Remeasure::kExtentAndFigures);
        out.areas.push_back(
            {n, f.areaName, f.area, f.perimeter, std::max(f.rangeCount - f.rangeSingles, 0), f.centreX, f.centreY});
    }
    // Restores the whole-project selection and figures that the function promises to leave behind.
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);

    auto& r = out.result;
    if (subtractions > 0) r.push_back({"Abzugsfl\344chen", StrF("%d", subtractions)});
    r.push_back({"Gesamtfl\344che", ProtocolAreaText(area)});
    r.push_back({"Umring", ProtocolLengthText(perimeter)});
    if (lines > 0) r.push_back({lines == 1 ? "Linie" : "Linien", StrF("%d, ", lines) + ProtocolLengthText(lineLength)});
    r.push_back({"Toleranzregel", rule});
    if (tolArea > 0) r.push_back({"Toleranz", "\xB1 " + ProtocolAreaText(tolArea) + StrF(" (%.2f %%)", tolPercent)});
    if (HasTarget(f)) {
        r.push_back({"Sollfl\344che", ProtocolAreaText(f.soll)});
        // The signed difference uses the saved total: 20719.4 against a target of 20000 shows
        // +719.4.
        r.push_back({"Differenz", StrF("%+.1f m\xB2", area - f.soll)});
        out.verdict = inTolerance ? Verdict::Within : Verdict::Outside;
        r.push_back({"Ergebnis", inTolerance ? "innerhalb Toleranz" : "au\337erhalb Toleranz"});
    } else {
        // Without a target, the verdict stays NoTarget.
        r.push_back({"Sollfl\344che", "keine"});
        r.push_back({"Ergebnis", "ohne Sollfl\344che kein Vergleich"});
    }

    AddQuality(f, out.quality);
    out.footer = "Kuvo " + version + ", gedruckt am " + DateText(printedJd);
    return out;
}

}  // namespace kuvo
