#pragma once
#include <string_view>

namespace kuvo {

// Kinds of point types; also the bit positions of the kind masks.
enum PointKind : int { kKindNone = -1, kKindSingle = 0, kKindLine = 1, kKindArea = 2, kKindText = 3 };

// Point types with a meaning of their own in the point sequence.
enum PointTypeCode : int {
    kTypeAreaPoint = 0,    // "Flächenpunkt"
    kTypeSingle = 1,       // "Einzelpunkt"
    kTypeBase = 2,         // "Basisstation"
    kTypeSubtraction = 8,  // "Abzugsfläche"
    kTypeNewArea = 16,     // "neue Fläche"
    kTypeLine = 18,        // "Linie"
    kTypeNewLine = 19,     // "neue Linie"
    kTypeCircle = 43,      // "Umkreis"
    kTypeText = 44,
    kTypeCircleEmpty = 50,  // "Umkreis leer"
};

struct PointType {
    const char* longName;   // code page 1252
    const char* shortCode;  // three letters
    int kind;
};

constexpr int kPointTypeCount = 51;
extern const PointType kPointTypes[kPointTypeCount];

// Types come from files and settings unchecked; every lookup goes through
// these, so a type of -1 or 200 is simply "no type" rather than a stray read.
const PointType* PointTypeAt(int type);  // nullptr outside 0..50 or for empty rows
int PointKindOf(int type);               // kKindNone for invalid types
std::string_view PointTypeName(int type);
std::string_view PointTypeCode(int type);

// The first row (in table order) of kind 0 or more whose short code occurs in
// the text as " <Code> ", or as " <Code>" at the end of a line; -1 when none does.
int PointTypeFromTags(std::string_view text);

// Colour of the n-th area or line. Colours are 0x00BBGGRR; with swapped
// order the result is 0x00RRGGBB.
constexpr unsigned kColourPerArea = 0x010101;
unsigned AreaColour(unsigned base, int n, bool swapped = false);

}  // namespace kuvo
