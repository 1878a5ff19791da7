#pragma once
// "Konfiguration": what the dialog edits, the lists it offers, the checks of
// its numbers, and applying it to a document as one undoable change. Texts
// are code page 1252.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/Trans.h"

namespace kuvo {

class CKuvoDoc;

// Every field of the dialog; the names are the settings keys they edit.
struct oConfigValues {
    std::string titel;  // the project's title
    int HeightSymbol = 16;
    int defPkt = 1;
    int HeightText = 8;
    bool FreeText = true;
    bool Laengen = false;
    double DiffFaktor = 1000.0;
    int LineBright = 2;
    std::uint32_t ColLine = 0;
    bool FlVario = true;
    std::uint32_t ColFlaeche = 255;
    KoordSystem koorType = kGaussKrueger;  // the project's system
    int meridian = kAutoMeridian;          // the project's central meridian
    int LayerOrder = 0;                    // 0 background, 1 foreground
    bool ShowMass = true;
    bool ShowLegende = true;
    bool PosUse = false;  // the main window opens where it was stored

    bool operator==(const oConfigValues&) const = default;
};

// What the dialog shows for a document.
oConfigValues ConfigValuesOf(const CKuvoDoc& doc);

// --- the lists ------------------------------------------------------------------

struct oColourEntry {
    const char* text;
    std::uint32_t value;  // 0x00BBGGRR
};

// Not a colour: each area or line gets one of its own.
constexpr std::uint32_t kMultiColour = 65793;

extern const std::span<const oColourEntry> kLineColours;
extern const std::span<const oColourEntry> kAreaColours;

// The entry holding the value; 0 when none does.
int ColourEntryOf(std::span<const oColourEntry> list, std::uint32_t value);

// "geographisch", "UTM", "GK": not in code order.
extern const std::span<const char* const> kProjectionEntries;
KoordSystem SystemOfProjectionEntry(int entry);
int ProjectionEntryOf(KoordSystem system);

// The meridian list of a system ("auto" first); empty for geographic, where
// the list is disabled.
std::span<const char* const> MeridianEntries(KoordSystem system);
// The entry shown for a stored meridian: its zone when the list has it, else
// "auto".
int MeridianEntryOf(KoordSystem system, int meridian);
// The meridian an entry stands for: "auto" is kAutoMeridian. Geographic
// coordinates have no meridian to choose, so `unchanged` comes back.
int MeridianOfEntry(KoordSystem system, int entry, int unchanged);

// The point types offered as the default type of points set on the map: the
// single-point types, in table order.
std::vector<int> DefaultPointTypes();

// --- checks ---------------------------------------------------------------------

constexpr std::size_t kTitleLength = 26;

// The title as stored: cut to its length, without trailing blanks.
std::string StoredTitle(std::string_view typed);

enum class ConfigField { kNone, kHeightSymbol, kHeightText, kDiffFaktor, kLineBright };

struct oIntRange {
    int min, max;
};
oIntRange RangeOf(ConfigField field);  // the numeric fields but kDiffFaktor

// What is wrong with a number of the dialog, and where, so that the dialog
// can say so and stay open.
struct oConfigProblem {
    ConfigField field = ConfigField::kNone;
    std::string message;

    explicit operator bool() const { return field != ConfigField::kNone; }
};

// The message for a field whose text is not an acceptable number.
oConfigProblem ProblemWith(ConfigField field);
// The first field, in the dialog's order, whose value is out of range (or,
// for DiffFaktor, not a finite number); none when all are fine.
oConfigProblem CheckConfigValues(const oConfigValues& values);

// --- applying -------------------------------------------------------------------

// What OK in the dialog does to the document: the project before the change
// becomes an undo step, so one undo takes all of it back; the settings and
// the title are taken over, the points and the layer converted to the new
// system and meridian, the settings stored and the document marked
// modified. Returns whether the system or the meridian changed (the view
// then fits the map to the project).
bool ApplyConfiguration(CKuvoDoc& doc, const oConfigValues& values);

}  // namespace kuvo
