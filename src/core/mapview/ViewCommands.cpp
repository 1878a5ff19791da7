/*
 * Carries out the View menu's commands on the settings copy. Display switches invert one flag
 * each, codings rewrite the ViewCode bits, and scale commands set Masstab or reset the window
 * through CViewTransform. The two tables pair each menu id with its text and with the switch or
 * bit it acts on. SettingOf maps a switch to its flag for both the toggling and the checking
 * functions. ApplyCoding may relink the comparison set, and AreaInfoAt changes the project's
 * selection and recomputes it.
 */
#include "mapview/ViewCommands.h"

#include "measure/Reports.h"
#include "measure/Statistics.h"

namespace kuvo {

// Ids and switches pair one to one; ToggleDisplay and DisplayChecked act on the switch, never on
// the id.
const oDisplaySwitchItem kDisplaySwitchItems[7] = {
    {32772, "Fl\344chen\tF", DisplaySwitch::Area},
    {36046, "    .. als Umring\tU", DisplaySwitch::Fill},
    {32779, "Linien\tL", DisplaySwitch::Linie},
    {32773, "alle Punkte ..\tP", DisplaySwitch::Punkte},
    {32780, "Beschriftung Punkte\tB", DisplaySwitch::Besch},
    {32795, "Gitter\tG", DisplaySwitch::Gitter},
    {36049, "Layer\tY", DisplaySwitch::Layer},
};

// KnownCoding checks bits against this table, so ApplyCoding ignores any bit missing here.
const oCodingItem kCodingItems[8] = {
    {32799, ".. kodiert mit Anzahl Satelliten", kCodeSats},
    {32800, ".. kodiert mit PDOP", kCodePdop},
    {32802, ".. kodiert mit Fix-Status", kCodeFix},
    {36108, ".. kodiert mit abs. Differenzen", kCodeAbsDiff},
    {36019, ".. kodiert mit relativer H\xF6he", kCodeRelHeight},
    {36057, ".. kodiert als Karte", kCodeMap},
    {36036, ".. kodiert mit Differenzen", kCodeDiff},
    {36037, ".. zus\xE4tzlich H\xF6hendifferenzen?", kCodeHeightDiff},
};

namespace {

// Returns a reference to the flag of which; the template makes it serve const and non-const
// settings alike. Layer, and any value outside the enum, falls through to LayerShown.
template <class Settings>
auto& SettingOf(Settings& s, DisplaySwitch which) {
    switch (which) {
        case DisplaySwitch::Area:
            return s.Area;
        case DisplaySwitch::Fill:
            return s.Fill;
        case DisplaySwitch::Linie:
            return s.Linie;
        case DisplaySwitch::Punkte:
            return s.Punkte;
        case DisplaySwitch::Besch:
            return s.Besch;
        case DisplaySwitch::Gitter:
            return s.Gitter;
        case DisplaySwitch::Layer:
            break;
    }
    return s.LayerShown;
}

bool KnownCoding(int bit) {
    for (const oCodingItem& item : kCodingItems)
        if (item.bit == bit) return true;
    return false;
}

}  // namespace

void ToggleDisplay(oSettings& settings, DisplaySwitch which) {
    bool& on = SettingOf(settings, which);
    on = !on;
}

bool DisplayChecked(const oSettings& settings, DisplaySwitch which) {
    const bool on = SettingOf(settings, which);
    return which == DisplaySwitch::Fill ? !on : on;
}

// Difference bits toggle and may combine; switching one on clears the exclusive codings but keeps
// kCodeAbsDiff and the other difference bit. Any other bit replaces the whole code, or clears it
// to 0 when already set. For example, code 0x11 with bit kCodePdop gives 0x02, which drops the
// difference bit too.
bool ApplyCoding(oSettings& settings, CFlaeche& project, int bit) {
    if (!KnownCoding(bit)) return false;
    bool relinked = false;
    int& code = settings.ViewCode;
    if (bit & kCodeDifferenceBits) {
        code ^= bit;
        // Only switching a difference bit on relinks; switching it off leaves the comparison set
        // as it is.
        if (code & bit) {
            code &= ~(kCodeSats | kCodePdop | kCodeRelHeight | kCodeFix | kCodeMap);
            LinkComparisonSet(project);
            relinked = true;
        }
    } else {
        code = (code & bit) ? 0 : bit;
    }
    // Codings show on the point symbols, so these are switched on when they are off.
    if (!settings.Punkte) ToggleDisplay(settings, DisplaySwitch::Punkte);
    return relinked;
}

bool CodingChecked(const oSettings& settings, int bit) { return (settings.ViewCode & bit) != 0; }

// A bit holding any difference bit needs diffStart >= 1; all other bits are always enabled.
bool CodingEnabled(const CFlaeche& project, int bit) { return !(bit & kCodeDifferenceBits) || project.diffStart >= 1; }

// Called with both difference bits at once. When the project has no comparison set, it clears
// whichever of them are set; it returns false when there was nothing to clear.
bool ClearDisabledCoding(oSettings& settings, const CFlaeche& project) {
    if (CodingEnabled(project, kCodeDifferenceBits) || !(settings.ViewCode & kCodeDifferenceBits)) return false;
    settings.ViewCode &= ~kCodeDifferenceBits;
    return true;
}

// Fixing while on the automatic scale first steps ZoomOut to a table index of 1 or more.
// StartMasstab therefore stores a non-zero table scale, which FixedStartScaleChecked reads as
// fixed.
void ToggleFixedStartScale(CViewTransform& view, oSettings& settings, CFlaeche& project, bool& startScaleActive) {
    if (settings.StartMasstab == 0) {
        if (settings.Masstab == kScaleAutoIndex) view.ZoomOut(false, settings, project, startScaleActive);
        settings.StartMasstab = settings.Masstab;
        startScaleActive = true;
    } else {
        settings.StartMasstab = 0;
        startScaleActive = false;
    }
}

bool FixedStartScaleChecked(const oSettings& settings) { return settings.StartMasstab != 0; }

// The automatic index resets the window through Fit. Other valid indices only set Masstab, and the
// next PrepareWindow sizes the window to match.
bool ChooseScale(CViewTransform& view, int index, oSettings& settings, CFlaeche& project, const CLayer* layer,
                 bool startScaleActive) {
    if (index < 0 || index >= kScaleEndIndex) return false;
    if (index == kScaleAutoIndex)
        view.Fit(settings, project, layer, startScaleActive);
    else
        settings.Masstab = index;
    return true;
}

bool ScaleChecked(const oSettings& settings, int index) { return settings.Masstab == index; }

std::string AreaInfoAt(CFlaeche& f, double x, double y) {
    // The areas are counted by the computation: a field drawn point by point
    // since is not among them yet.
    f.SelectArea(0);
    if (!f.FiguresCurrent()) f.Recompute(Remeasure::kExtentAndFigures);
    // When the computation counts no area, no FindArea lookup is made and the selection stays 0.
    if (f.areaCount < 1) return std::string();
    f.SelectArea(f.FindArea(x, y));
    f.Recompute(Remeasure::kExtentAndFigures);
    std::string text = AreaInfoText(f);
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    return text;
}

}  // namespace kuvo
