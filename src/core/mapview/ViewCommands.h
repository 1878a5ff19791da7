#pragma once
// The View menu's commands as changes of the document's settings copy. None
// of them writes the settings file: after each the view writes the settings
// (StoreAppSettings) and repaints, as every command of this menu does.
#include "base/Settings.h"
#include "mapview/ViewTransform.h"
#include "model/Flaeche.h"

namespace kuvo {

class CLayer;

// ViewCode bits. The difference bits may be combined with each other and
// with kCodeAbsDiff; every other coding excludes the rest.
constexpr int kCodeSats = 0x01;
constexpr int kCodePdop = 0x02;
constexpr int kCodeRelHeight = 0x04;
constexpr int kCodeFix = 0x08;
constexpr int kCodeDiff = 0x10;
constexpr int kCodeHeightDiff = 0x20;
constexpr int kCodeMap = 0x40;
constexpr int kCodeAbsDiff = 0x80;
constexpr int kCodeDifferenceBits = kCodeDiff | kCodeHeightDiff;

// The display switches: each inverts one setting.
enum class DisplaySwitch { Area, Fill, Linie, Punkte, Besch, Gitter, Layer };

struct oDisplaySwitchItem {
    int id;
    const char* text;  // code page 1252, "\t" before the key
    DisplaySwitch which;
};
extern const oDisplaySwitchItem kDisplaySwitchItems[7];

struct oCodingItem {
    int id;
    const char* text;  // code page 1252
    int bit;
};
extern const oCodingItem kCodingItems[8];

// "Linien" also wants the live line marker reset by the view.
void ToggleDisplay(oSettings& settings, DisplaySwitch which);
// "als Umring" is checked while the areas are not filled.
bool DisplayChecked(const oSettings& settings, DisplaySwitch which);

// The coding command of bit (one of the kCode values; others change nothing).
// Switches the point symbols on when they are off. Returns whether it
// switched a difference bit on, which relinks the comparison set.
bool ApplyCoding(oSettings& settings, CFlaeche& project, int bit);
bool CodingChecked(const oSettings& settings, int bit);
// The difference codings need a comparison set (diffStart >= 1).
bool CodingEnabled(const CFlaeche& project, int bit);
// What the menu update does for disabled difference codings: their bits are
// cleared. Returns whether ViewCode changed.
bool ClearDisabledCoding(oSettings& settings, const CFlaeche& project);

// "fester Startmaßstab": fixes the current scale (from the automatic scale
// one step out first) as the start scale, or releases it.
void ToggleFixedStartScale(CViewTransform& view, oSettings& settings, CFlaeche& project, bool& startScaleActive);
bool FixedStartScaleChecked(const oSettings& settings);

// The scale submenu item kScaleMenuFirstId + index: 0 fits, 1..34 select that
// scale (the view then also resets the live line marker). Returns false for
// an index outside the submenu.
bool ChooseScale(CViewTransform& view, int index, oSettings& settings, CFlaeche& project, const CLayer* layer,
                 bool startScaleActive);
bool ScaleChecked(const oSettings& settings, int index);

// The double click: the area information of the area under (x, y), or of
// the whole project when no area holds it; "" when the project has no
// area. Counts made stale by points set since the last computation (a field
// just drawn) are brought up to date first. Leaves the whole project
// selected and computed.
std::string AreaInfoAt(CFlaeche& project, double x, double y);

}  // namespace kuvo
