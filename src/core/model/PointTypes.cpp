#include "model/PointTypes.h"

#include <array>
#include <string>

namespace kuvo {

// Long names in code page 1252 (\xE4 ä, \xFC ü).
const PointType kPointTypes[kPointTypeCount] = {
    {"Fl\344chenpunkt", "Flp", 2},
    {"Einzelpunkt", "Ezp", 0},
    {"Basisstation", "Bas", 0},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"Abzugsfl\344che", "Abz", 2},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"", "", -1},
    {"neue Fl\344che", "NFl", 2},
    {"", "", -1},
    {"Linie", "Lin", 1},
    {"neue Linie", "NLi", 1},
    {"GC Tradi", "Tra", 0},
    {"GC Multi", "Mul", 0},
    {"GC Unknown", "Unk", 0},
    {"GC Earth", "Ear", 0},
    {"GC Event", "Evn", 0},
    {"GC Virtuel", "Vir", 0},
    {"GC Letter Box", "Let", 0},
    {"GC WebCam", "Web", 0},
    {"GC Wherigo", "Whe", 0},
    {"GC Trash", "Tra", 0},
    {"GC Mega", "Meg", 0},
    {"GC My Finds", "MyC", 0},
    {"GC Own", "Own", 0},
    {"Kreis rot", "Rot", 0},
    {"Kreis gelb", "Gel", 0},
    {"Kreis gr\xFCn", "Gru", 0},
    {"Kreis blau", "Bla", 0},
    {"Kreis leer", "Wei", 0},
    {"Dreieck rot", "TRt", 0},
    {"Dreieck gelb", "TGe", 0},
    {"Dreieck gr\xFCn", "TGr", 0},
    {"Dreieck blau", "TBl", 0},
    {"Dreieck leer", "TWe", 0},
    {"Umkreis", "Umk", 0},
    {"Text", "Txt", 3},
    {"Quadrat rot", "QRt", 0},
    {"Quadrat gelb", "QGe", 0},
    {"Quadrat gr\xFCn", "QGr", 0},
    {"Quadrat blau", "QBl", 0},
    {"Quadrat leer", "QWe", 0},
    {"Umkreis leer", "Uml", 0},
};

const PointType* PointTypeAt(int type) {
    if (type < 0 || type >= kPointTypeCount) return nullptr;
    const PointType& t = kPointTypes[type];
    return t.kind < 0 ? nullptr : &t;
}

int PointKindOf(int type) {
    const PointType* t = PointTypeAt(type);
    return t ? t->kind : kKindNone;
}

std::string_view PointTypeName(int type) {
    const PointType* t = PointTypeAt(type);
    return t ? t->longName : "";
}

std::string_view PointTypeCode(int type) {
    const PointType* t = PointTypeAt(type);
    return t ? t->shortCode : "";
}

int PointTypeFromTags(std::string_view text) {
    // Built once: list imports look up every line. The tags are kept
    // without their closing blank, which may also be the end of the line.
    static const auto tags = [] {
        std::array<std::string, kPointTypeCount> t;
        for (int i = 0; i < kPointTypeCount; ++i)
            if (kPointTypes[i].kind >= 0)
                t[static_cast<std::size_t>(i)] = std::string(" <") + kPointTypes[i].shortCode + ">";
        return t;
    }();
    if (text.find(" <") == std::string_view::npos) return -1;
    // A hand-edited list may end a line with its tag: the blank after it is
    // then a line end, with or without its carriage return.
    const auto tagAt = [text](const std::string& tag) {
        for (std::size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
            const std::size_t after = at + tag.size();
            if (after == text.size() || text[after] == ' ' || text[after] == '\r' || text[after] == '\n') return true;
        }
        return false;
    };
    for (int i = 0; i < kPointTypeCount; ++i) {
        const std::string& tag = tags[static_cast<std::size_t>(i)];
        if (!tag.empty() && tagAt(tag)) return i;
    }
    return -1;
}

namespace {
struct Rgb {
    unsigned r, g, b;
};
constexpr Rgb kAreaPalette[16] = {
    {172, 207, 178}, {228, 155, 131}, {195, 232, 237}, {130, 176, 158}, {250, 190, 73},  {148, 140, 199},
    {243, 226, 175}, {143, 184, 181}, {253, 155, 36},  {179, 112, 85},  {107, 101, 218}, {56, 156, 58},
    {255, 107, 72},  {150, 179, 132}, {119, 145, 142}, {228, 250, 105},
};

unsigned Pack(unsigned r, unsigned g, unsigned b, bool swapped) {
    return swapped ? (r << 16) | (g << 8) | b : r | (g << 8) | (b << 16);
}

unsigned Darken(unsigned c, int n) {
    // A negative n makes (n mod 10) negative and would brighten past 255 into
    // the neighbouring channel; both ends are clamped.
    double v = c - c * 0.06 * (n % 10);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<unsigned>(v);
}
}  // namespace

unsigned AreaColour(unsigned base, int n, bool swapped) {
    if (base == kColourPerArea) {
        if (n < 0) return Pack(10, 10, 10, swapped);
        const Rgb& c = kAreaPalette[n % 16];
        return Pack(c.r, c.g, c.b, swapped);
    }
    return Pack(Darken(base & 0xFF, n), Darken((base >> 8) & 0xFF, n), Darken((base >> 16) & 0xFF, n), swapped);
}

}  // namespace kuvo
