/*
 * Backs the configuration dialog. ConfigValuesOf gathers the dialog's fields from a document's
 * settings, its project and the window placement. The list helpers translate between a list's
 * entry index and the stored value. The checks turn an out-of-range number into a field and a
 * message. ApplyConfiguration takes an undo snapshot first, copies the values into the settings,
 * title and coordinate system, and leaves conversion, recomputation and storing to the document's
 * ApplyCoordinateSystem. The ranges here feed the checks, their messages and the clamping on apply
 * alike.
 */
#include "doc/Configuration.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Text.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {

namespace {

// Entry order is the dialog's list order; ColourEntryOf returns an index into this table.
constexpr std::array<oColourEntry, 7> kLineColourTable = {{
    {"gelb", 3662305},     // 225, 225, 55
    {"rot", 255},          // 255, 0, 0
    {"gr\xFCn", 3662135},  // 55, 225, 55
    {"blau", 16711680},    // 0, 0, 255
    {"grau", 9211020},     // 140, 140, 140
    {"schwarz", 0},
    {"mehrfarbig", kMultiColour},
}};

// As with lines, a value not found here maps to entry 0, the first colour.
constexpr std::array<oColourEntry, 9> kAreaColourTable = {{
    {"rot", 255},               // 255, 0, 0
    {"gr\xFCn", 3662135},       // 55, 225, 55
    {"blau", 16711680},         // 0, 0, 255
    {"grau", 9211020},          // 140, 140, 140
    {"hellrot", 10724351},      // 255, 163, 163
    {"hellgr\xFCn", 10876325},  // 165, 245, 165
    {"hellblau", 15790260},     // 180, 240, 240
    {"hellgrau", 15790320},     // 240, 240, 240
    {"mehrfarbig", kMultiColour},
}};

// The index is the dialog entry, not the KoordSystem value; SystemOfProjectionEntry and
// ProjectionEntryOf translate between them.
constexpr std::array<const char*, 3> kProjectionTable = {"geographisch", "UTM", "GK"};

// Entry i > 0 is the zone of central meridian 6i - 3 (UTM) or 3i (GK).
constexpr std::array<const char*, 5> kUtmMeridians = {"auto", " 3\xB0  31..", " 9\xB0  32..", "15\xB0  33..",
                                                      "21\xB0  34.."};
// Entry i is meridian 3i, so entry 5 is 15, the largest GK meridian MeridianEntryOf accepts.
constexpr std::array<const char*, 6> kGkMeridians = {"auto",        " 3\xB0  1..", " 6\xB0  2..",
                                                     " 9\xB0  3..", "12\xB0  4..", "15\xB0  5.."};

// Used by CheckConfigValues, ProblemWith's message and the clamp in ApplyConfiguration, for symbol
// and text heights.
constexpr oIntRange kSizeRange{3, 100};
constexpr oIntRange kLineRange{1, 10};

// Both ends are inclusive: 3 and 100 pass for sizes, 2 and 101 fail.
bool InRange(int value, oIntRange r) { return value >= r.min && value <= r.max; }

}  // namespace

const std::span<const oColourEntry> kLineColours = kLineColourTable;
const std::span<const oColourEntry> kAreaColours = kAreaColourTable;
const std::span<const char* const> kProjectionEntries = kProjectionTable;

// Reads from three places: the document's settings, its project (title, system, meridian) and the
// application's placement.
oConfigValues ConfigValuesOf(const CKuvoDoc& doc) {
    const oSettings& s = doc.settings;
    oConfigValues v;
    v.titel = doc.project.titel;
    v.HeightSymbol = s.HeightSymbol;
    v.defPkt = s.defPkt;
    v.HeightText = s.HeightText;
    v.FreeText = s.FreeText;
    v.Laengen = s.Laengen;
    v.DiffFaktor = s.DiffFaktor;
    v.LineBright = s.LineBright;
    v.ColLine = s.ColLine;
    v.FlVario = s.FlVario;
    v.ColFlaeche = s.ColFlaeche;
    v.koorType = doc.project.koorType;
    v.meridian = doc.project.meridian;
    v.LayerOrder = s.LayerOrder;
    v.ShowMass = s.ShowMass;
    v.ShowLegende = s.ShowLegende;
    v.PosUse = doc.App().placement.PosUse;
    return v;
}

// Linear search where the first match wins; an unknown value yields 0, so the dialog shows the
// first entry rather than none.
int ColourEntryOf(std::span<const oColourEntry> list, std::uint32_t value) {
    const auto it = std::find_if(list.begin(), list.end(), [value](const oColourEntry& e) { return e.value == value; });
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// Only 1 and 2 name projected systems; 0 and any out-of-range index fall back to geographic.
KoordSystem SystemOfProjectionEntry(int entry) { return entry == 1 ? kUtm : entry == 2 ? kGaussKrueger : kGeographic; }

// Non-geographic systems map by 3 - system, which depends on the numeric values of kUtm and
// kGaussKrueger.
int ProjectionEntryOf(KoordSystem system) { return system == kGeographic ? 0 : 3 - system; }

std::span<const char* const> MeridianEntries(KoordSystem system) {
    switch (system) {
        case kUtm:
            return kUtmMeridians;
        case kGaussKrueger:
            return kGkMeridians;
        default:
            return {};
    }
}

// Below 3 or past the list's last zone shows as auto. UTM 15 gives (15 - 3) / 6 + 1 = 3; GK 9
// gives 9 / 3 = 3. UTM 10 gives entry 2 by integer division.
int MeridianEntryOf(KoordSystem system, int meridian) {
    if (meridian < 3) return 0;
    if (system == kUtm && meridian <= 21) return (meridian - 3) / 6 + 1;
    if (system == kGaussKrueger && meridian <= 15) return meridian / 3;
    return 0;
}

// Inverse of MeridianEntryOf: UTM entry 3 gives 6 * 3 - 3 = 15, GK entry 3 gives 9; entry 0 or
// past the list's end is auto.
int MeridianOfEntry(KoordSystem system, int entry, int unchanged) {
    if (system == kGeographic) return unchanged;
    const int count = static_cast<int>(MeridianEntries(system).size());
    if (entry <= 0 || entry >= count) return kAutoMeridian;
    return system == kUtm ? 6 * entry - 3 : 3 * entry;
}

// Walks every type index and keeps those PointKindOf calls single points, in ascending order.
std::vector<int> DefaultPointTypes() {
    std::vector<int> types;
    for (int t = 0; t < kPointTypeCount; ++t)
        if (PointKindOf(t) == kKindSingle) types.push_back(t);
    return types;
}

// Cuts to kTitleLength bytes before stripping trailing spaces and tabs, so an all-blank title
// comes back empty.
std::string StoredTitle(std::string_view typed) {
    std::string title(typed.substr(0, kTitleLength));
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
    return title;
}

// Only kLineBright has its own range; every other field, kNone and kDiffFaktor included, gets the
// size range.
oIntRange RangeOf(ConfigField field) { return field == ConfigField::kLineBright ? kLineRange : kSizeRange; }

// kDiffFaktor has no bounds, so its message only asks for a number; the others quote theirs, e.g.
// 1 and 10 for line width.
oConfigProblem ProblemWith(ConfigField field) {
    if (field == ConfigField::kNone) return {};
    if (field == ConfigField::kDiffFaktor) return {field, "Bitte eine Zahl eingeben."};
    const oIntRange r = RangeOf(field);
    return {field, StrF("Bitte eine ganze Zahl zwischen %d und %d eingeben.", r.min, r.max)};
}

// Stops at the first failure in dialog order, so one field is reported at a time.
oConfigProblem CheckConfigValues(const oConfigValues& v) {
    if (!InRange(v.HeightSymbol, kSizeRange)) return ProblemWith(ConfigField::kHeightSymbol);
    if (!InRange(v.HeightText, kSizeRange)) return ProblemWith(ConfigField::kHeightText);
    // The difference vectors are drawn scaled by it; a pixel position from
    // infinity is undefined.
    if (!std::isfinite(v.DiffFaktor)) return ProblemWith(ConfigField::kDiffFaktor);
    if (!InRange(v.LineBright, kLineRange)) return ProblemWith(ConfigField::kLineBright);
    return {};
}

bool ApplyConfiguration(CKuvoDoc& doc, const oConfigValues& v) {
    // Before anything changes: the undo step is the whole project as it was.
    doc.TakeUndoSnapshot("Konfiguration");
    // Kept so ApplyCoordinateSystem can convert from them and the return value can compare against
    // them.
    const KoordSystem oldSystem = doc.project.koorType;
    const int oldMeridian = doc.project.meridian;

    oSettings& s = doc.settings;
    // A default type that is not a single-point kind leaves the old default in place.
    s.defPkt = PointKindOf(v.defPkt) == kKindSingle ? v.defPkt : s.defPkt;
    s.FreeText = v.FreeText;
    s.Laengen = v.Laengen;
    // A non-finite factor keeps the previous one, even when CheckConfigValues was skipped.
    if (std::isfinite(v.DiffFaktor)) s.DiffFaktor = v.DiffFaktor;
    s.ColLine = v.ColLine;
    s.FlVario = v.FlVario;
    s.ColFlaeche = v.ColFlaeche;
    // Any value other than 1 is stored as 0, background.
    s.LayerOrder = v.LayerOrder == 1 ? 1 : 0;
    s.ShowMass = v.ShowMass;
    s.ShowLegende = v.ShowLegende;
    // The main window reads it from the placement, which is stored with the
    // settings below.
    doc.App().placement.PosUse = v.PosUse;

    // Trimmed before comparing, so adding trailing blanks alone leaves the window title as it was.
    const std::string title = StoredTitle(v.titel);
    if (title != doc.project.titel) {
        doc.project.titel = title;
        // The window shows the project's title.
        doc.title = title;
    }
    // Written even when unchanged, so the stored settings carry the project's title.
    s.Titel = title;

    doc.project.koorType = v.koorType;
    // Geographic keeps the old meridian, as MeridianOfEntry returns it unchanged; the sizes passed
    // below are clamped into their ranges rather than rejected.
    if (v.koorType != kGeographic) doc.project.meridian = v.meridian;
    // Converts from the old system, recomputes and stores the settings.
    doc.ApplyCoordinateSystem(oldSystem, oldMeridian, std::clamp(v.HeightText, kSizeRange.min, kSizeRange.max),
                              std::clamp(v.HeightSymbol, kSizeRange.min, kSizeRange.max),
                              std::clamp(v.LineBright, kLineRange.min, kLineRange.max));
    doc.SetModified();
    doc.Ui().RefreshViews();
    // Compares with the values saved at the start: a GK change from meridian 9 to 12 alone returns
    // true.
    return doc.project.koorType != oldSystem || doc.project.meridian != oldMeridian;
}

}  // namespace kuvo
