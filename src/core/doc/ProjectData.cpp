/*
 * Checks and applies the project's descriptive data as typed in a dialog: titles and register
 * texts, the target area and the tolerance rule. Typed text is turned into square metres by
 * ParseTargetArea and back by TargetAreaText. SetProjectData cleans every value and compares the
 * result with ProjectDataOf of the project. Only when they differ does it take an undo step, write
 * the values and measure again.
 */
#include "doc/ProjectData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/Text.h"
#include "doc/KuvoDoc.h"
#include "measure/Protocol.h"

namespace kuvo {

namespace {

// The largest target the exchange formats can write (the list's "$SOLL").
constexpr double kMaxTarget = 9.9e11;

// Each control character becomes a space, and then outer spaces are trimmed. For example "\tAcker
// 1\n" becomes "Acker 1". Text of nothing but spaces gives an empty string.
std::string CleanText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A line break would end the field in every list it is written to.
        out.push_back(u < 32 || u == 127 ? ' ' : c);
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);
    // The cut to kProjectTextLength comes after trimming, so a cut text can end in a space.
    return out.substr(0, kProjectTextLength);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Only the tail is lowered, so unit must be given in lower case. On a match the unit is removed
// and the rest trimmed: "12,5 HA" leaves "12,5".
bool EndsWithUnit(std::string_view& text, std::string_view unit) {
    if (text.size() < unit.size()) return false;
    std::string_view tail = text.substr(text.size() - unit.size());
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != static_cast<unsigned char>(unit[i])) return false;
    text = Trim(text.substr(0, text.size() - unit.size()));
    return true;
}

}  // namespace

oProjectData ProjectDataOf(const CFlaeche& f) {
    return {f.titel, f.betrieb, f.flur, f.schlag, f.regNr, f.soll, f.tolMode};
}

bool ParseTargetArea(std::string_view text, double& squareMetres) {
    text = Trim(text);
    if (text.empty()) {
        squareMetres = 0;
        return true;
    }
    // Only "ha" scales, by 10000, so "1,5 ha" gives 15000. "m²", "m2", "qm" or no unit at all mean
    // square metres.
    double factor = 1;
    // "m²" in code page 1252 ends in 0xB2.
    if (EndsWithUnit(text, "ha"))
        factor = 10000;
    else if (!EndsWithUnit(text, "m\xB2") && !EndsWithUnit(text, "m2"))
        EndsWithUnit(text, "qm");
    if (text.empty()) return false;
    std::string number(text);
    // A decimal comma, as German users type it; one separator only.
    std::replace(number.begin(), number.end(), ',', '.');
    std::size_t dots = 0;
    for (const char c : number) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    // Signs and letters were already refused, so "-3" fails. A lone "." is refused, but "5." and
    // ".5" pass.
    if (dots > 1 || number == ".") return false;
    const double v = LeadingDouble(number) * factor;
    // The limit holds after scaling: 99000000 ha is 9.9e11 m² and is refused.
    if (!std::isfinite(v) || v < 0 || v >= kMaxTarget) return false;
    squareMetres = v;
    return true;
}

std::string TargetAreaText(double squareMetres) {
    // Written as !(x > 0), so zero, negative values and NaN all give empty text.
    if (!(squareMetres > 0)) return std::string();
    std::string text = StrF("%.2f", squareMetres);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string ToleranceRuleChoice(int mode) {
    CFlaeche rule;
    // An out-of-range mode is clamped to the nearest rule. SetProjectData instead falls back to
    // kDefaultToleranceMode.
    rule.tolMode = std::clamp(mode, 0, kToleranceRuleCount - 1);
    rule.SetToleranceRule(rule.tolMode);
    return ToleranceRuleText(rule);
}

bool SetProjectData(CKuvoDoc& doc, const oProjectData& typed) {
    oProjectData data = typed;
    for (std::string* text : {&data.titel, &data.betrieb, &data.flur, &data.schlag, &data.regNr})
        *text = CleanText(*text);
    // An invalid target is not an error here; it becomes 0, the same as an empty field.
    if (!std::isfinite(data.soll) || data.soll < 0 || data.soll >= kMaxTarget) data.soll = 0;
    if (data.tolMode < 0 || data.tolMode >= kToleranceRuleCount) data.tolMode = kDefaultToleranceMode;

    CFlaeche& f = doc.project;
    // Identical data returns false without an undo step, modification or refresh.
    if (ProjectDataOf(f) == data) return false;
    doc.TakeUndoSnapshot("Projektdaten");
    // The window title follows the new project title only while it still showed the old one.
    if (doc.title == f.titel) doc.title = data.titel;
    f.titel = data.titel;
    f.betrieb = data.betrieb;
    f.flur = data.flur;
    f.schlag = data.schlag;
    f.regNr = data.regNr;
    f.soll = data.soll;
    f.tolMode = data.tolMode;
    // The rule decides whether the holes' rings count to the perimeter.
    const int selected = f.selectedArea;
    // Measured with area 0 selected, after which the earlier selection is put back. One that was 0
    // stays 0.
    f.SelectArea(0);
    f.Recompute(Remeasure::kFigures);
    if (selected != 0) f.SelectArea(selected);
    doc.SetModified();
    doc.Ui().RefreshViews();
    return true;
}

}  // namespace kuvo
