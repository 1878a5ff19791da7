/*
 * Tests the conversion between cp1252 bytes and UTF-8 in both directions, the '?' marks for input
 * that cannot be converted, and IsValidUtf8.
 */
#include "base/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kuvo {
namespace {

struct Pair {
    std::string cp1252;
    std::string utf8;
};

TEST(CodePage, ConvertsGermanAndWindowsCharactersBothWays) {
    // Besides German and Windows-specific characters, the cases hold the five bytes cp1252 leaves
    // undefined, an embedded NUL and the empty string. The undefined bytes map to the C1 code
    // points of the same number.
    const std::vector<Pair> pairs = {
        {"Flurst\374ck", "Flurstück"},
        {"\xE4\xF6\xFC\xC4\xD6\xDC\xDF", "äöüÄÖÜß"},
        {"Ma\337stab 1:5000", "Maßstab 1:5000"},
        {"\x80 \x84Text\x93 \x96 \x85 \x99", "€ „Text“ – … ™"},
        {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x83", "ŠŒŽšœžŸƒ"},
        {"\xA0\xB0\xFF", "\u00A0°ÿ"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // undefined in cp1252
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(Cp1252ToUtf8(p.cp1252), p.utf8);
        EXPECT_EQ(Utf8ToCp1252(p.utf8), p.cp1252);
    }
}

// All 256 byte values, the undefined ones and NUL included, must come back unchanged from the
// round trip.
TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, MarksWhatCp1252CannotHoldWithQuestionMarks) {
    // One '?' stands for each character that has no cp1252 byte and for each byte that is not part
    // of a well-formed sequence.
    const std::vector<Pair> cases = {
        {"??", "日本"},
        {"Ka?e", "Ka😀e"},  // one mark for one character
        {"?", "\u0080"},   // C1 control whose byte is the euro sign
        {"?", "\xFF"},     // invalid bytes, one mark each
        {"a?", "a\xC3"},   // cut-off sequence at the end
        {"??b", "\xE2\202b"},
        {"??", "\xC0\xAF"},            // overlong '/'
        {"???", "\xED\xA0\x80"},       // surrogate
        {"????", "\xF4\x90\x80\x80"},  // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
}

TEST(CodePage, TellsWellFormedUtf8FromCodePageBytes) {
    for (const char* good : {"", "Kasse", "Gr\xC3\xB6\xC3\237e", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"})
        EXPECT_TRUE(IsValidUtf8(good)) << good;
    for (const char* bad : {"M\xFChle", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

}  // namespace
}  // namespace kuvo
