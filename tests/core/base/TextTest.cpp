/*
 * Tests the text helpers: reading lines from files and streams, splitting records into fields,
 * German month abbreviations, reducing angles into one turn, and reading leading numbers. Line
 * reading is driven through LinesOf, which opens the bytes as a file and collects every line up to
 * the first empty result. The other helpers are checked with tables of inputs and expected
 * outputs.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace kuvo {
namespace {

// Collects each line up to the first empty result, then one more read, so every result ends with
// the end-of-file value that each LineCase lists last.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (bytes.empty()) f = std::tmpfile();  // fmemopen refuses size 0
    if (!f) return {"<cannot open>"};
    // ReadLine gives "" only at end of file; an empty line in the file comes back as " ", so the
    // loop does not stop early.
    for (std::string line = ReadLine(f); !line.empty(); line = ReadLine(f)) lines.push_back(line);
    lines.push_back(ReadLine(f));  // stays at the end
    std::fclose(f);
    return lines;
}

// One ReadLine expectation; what labels the failure message.
struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // the last one is the final "" (end of file)
};

TEST(ReadLine, SplitsFilesTheWayEveryReaderExpects) {
    // The '>' sits at index 1000 after x1000 but at index 999 after x999, so only the first line
    // is cut after its tag.
    const std::string x1000(1000, 'x'), x999(999, 'x');
    const std::vector<LineCase> cases = {
        {"CR LF, empty line, no final LF", "a\r\n\nb", {"a", " ", "b", ""}},
        {"empty file", "", {""}},
        {"only a line feed", "\n", {" ", ""}},
        {"CR LF alone is an empty line", "\r\n", {" ", ""}},
        {"cp1252 umlauts are kept", "M\xFChle \xE4\xF6\xDF\n", {"M\xFChle \xE4\xF6\xDF", ""}},
        {"tab kept, other controls dropped", "a\tb\x01\x1F\177c\n", {"a\tb\177c", ""}},
        {"long markup is cut after a tag", x1000 + "><b>\n", {x1000 + ">", "<b>", ""}},
        {"a tag within the first 1000 bytes does not cut", x999 + "><b\n", {x999 + "><b", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
}

TEST(ReadLine, HandsOverlongLinesOverInPiecesWithoutLosingBytes) {
    // Expected pieces: kMaxLineLength bytes, the 100 left over, "z", then the end-of-file "".
    const std::string longLine = std::string(kMaxLineLength + 100, 'y');
    const auto lines = LinesOf(longLine + "\nz\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), kMaxLineLength);
    EXPECT_EQ(lines[1], std::string(100, 'y'));
    EXPECT_EQ(lines[2], "z");

    // A line end exactly at the cut does not turn into an extra empty line.
    const auto exact = LinesOf(std::string(kMaxLineLength, 'y') + "\r\nz");
    // The CR LF right after the first kMaxLineLength bytes ends that piece, so the pieces are the
    // y's, "z" and "".
    ASSERT_EQ(exact.size(), 3u);
    EXPECT_EQ(exact[1], "z");
}

TEST(ReadLine, ReadsStreamsLikeFiles) {
    // The length is given as 6, so the string holds a, CR, LF, LF, b and the byte E4, with no
    // final line feed.
    std::istringstream in(std::string("a\r\n\nb\xE4", 6));
    EXPECT_EQ(ReadLine(in), "a");
    EXPECT_EQ(ReadLine(in), " ");
    EXPECT_EQ(ReadLine(in), "b\xE4");
    EXPECT_EQ(ReadLine(in), "");
    EXPECT_TRUE(in.eof());
}

struct FieldCase {
    std::string text;
    char sep;
    std::vector<std::string> fields;
};

// A blank separator merges runs of blanks but still yields an empty field at either end; other
// separators keep every empty field, and empty text has no fields at all.
TEST(FieldSplitter, CountsAndReturnsFields) {
    const std::vector<FieldCase> cases = {
        {"", ' ', {}},
        {"", ';', {}},
        {"a  b", ' ', {"a", "b"}},
        {" a", ' ', {"", "a"}},
        {"a   ", ' ', {"a", ""}},
        {"a b c", ' ', {"a", "b", "c"}},
        {"a;;b;", ';', {"a", "", "b", ""}},
        {"a  ;b", ';', {"a  ", "b"}},  // blanks collapse only when they separate
        {"a,b c", ',', {"a", "b c"}},
        {";", ';', {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" split at '" + c.sep + "'");
        // ASSERT stops the case on a wrong count before the loop asks for fields by index.
        ASSERT_EQ(FieldCount(c.text, c.sep), static_cast<int>(c.fields.size()));
        for (int i = 0; i < static_cast<int>(c.fields.size()); ++i)
            EXPECT_EQ(GetField(c.text, c.sep, i), c.fields[i]) << "field " << i;
        // One past the last field and a negative index both give "".
        EXPECT_EQ(GetField(c.text, c.sep, static_cast<int>(c.fields.size())), "");
        EXPECT_EQ(GetField(c.text, c.sep, -1), "");
    }
}

TEST(FieldSplitter, FindsFieldsFarIntoLongRecords) {
    std::string line;
    // Each of the 250 fields ends in ';', so the empty field after the last separator makes 251.
    for (int i = 0; i < 250; ++i) line += "f" + std::to_string(i) + ";";
    EXPECT_EQ(FieldCount(line, ';'), 251);
    EXPECT_EQ(GetField(line, ';', 230), "f230");
    EXPECT_EQ(GetField(line, ';', 249), "f249");
    EXPECT_EQ(GetField(line, ';', 250), "");
}

// After the reassignment the buffer may keep its address and has the same length, yet the field
// must come from the new contents.
TEST(FieldSplitter, GivesTheFieldsOfTheTextAskedEvenInAReusedBuffer) {
    std::string buffer = "1;2;3";
    EXPECT_EQ(FieldCount(buffer, ';'), 3);
    buffer = "4;5;6";  // same address, same length
    EXPECT_EQ(GetField(buffer, ';', 1), "5");
}

// Case does not matter, and the English forms MAR, MAY and OCT give 0.
TEST(MonthNumber, KnowsTheGermanAbbreviationsOnly) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"JAN", 1},  {"mrz", 3}, {"MRZ", 3}, {"Mai", 5}, {"okt", 10},
        {"DEZ", 12}, {"MAR", 0}, {"MAY", 0}, {"OCT", 0}, {"xyz", 0},
    };
    for (const auto& [text, month] : cases) EXPECT_EQ(MonthNumber(text), month) << text;
}

TEST(Angle360, ReducesToZeroUpTo360) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, double>> cases = {
        {-90.0, 270.0}, {0.0, 0.0},          {360.0, 0.0}, {725.5, 5.5},
        {-720.0, 0.0},  {1e7 + 30.0, 310.0},  // 1e7 = 27777 * 360 + 280
        {-1e-20, 0.0},                        // would round to 360
        {1e300, 0.0},   {inf, 0.0},          {-inf, 0.0},  {std::nan(""), 0.0},
    };
    for (const auto& [in, out] : cases) {
        const double a = Angle360(in);
        EXPECT_DOUBLE_EQ(a, out) << in;
        // EXPECT_DOUBLE_EQ allows a few units of rounding, so the range is checked on its own.
        EXPECT_TRUE(a >= 0.0 && a < 360.0) << in;
    }
}

TEST(LeadingNumbers, ReadLikeAtoiAndAtofButStayInRange) {
    EXPECT_EQ(LeadingInt("  42abc"), 42);
    EXPECT_EQ(LeadingInt("-7"), -7);
    EXPECT_EQ(LeadingInt("+7"), 7);
    EXPECT_EQ(LeadingInt("x1"), 0);
    EXPECT_EQ(LeadingInt(""), 0);
    // Overflow is clamped to plus or minus the largest long long; the negative side stops at -max,
    // not at the type's minimum.
    EXPECT_EQ(LeadingInt("99999999999999999999999"), std::numeric_limits<long long>::max());
    EXPECT_EQ(LeadingInt("-99999999999999999999999"), -std::numeric_limits<long long>::max());

    EXPECT_DOUBLE_EQ(LeadingDouble(" 12.5;"), 12.5);
    EXPECT_DOUBLE_EQ(LeadingDouble("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(LeadingDouble("1e3"), 1000.0);
    // Parsing stops at the comma, so only the 3 is read.
    EXPECT_DOUBLE_EQ(LeadingDouble("3,7"), 3.0);  // the decimal point is always '.'
    // NaN, infinity, an overflowing exponent and a lone '.' or '-' all give 0.
    EXPECT_EQ(LeadingDouble("nan"), 0.0);
    EXPECT_EQ(LeadingDouble("inf"), 0.0);
    EXPECT_EQ(LeadingDouble("1e400"), 0.0);
    EXPECT_EQ(LeadingDouble("."), 0.0);
    EXPECT_EQ(LeadingDouble("-"), 0.0);
}

TEST(LeadingNumbers, NeverReadPastTheGivenText) {
    // Digits right behind the view must not be taken.
    const std::string text = "12345";
    // The view covers "12" (and "123" below) while more digits follow in memory; only the view's
    // bytes count.
    EXPECT_EQ(LeadingInt(std::string_view(text).substr(0, 2)), 12);
    EXPECT_DOUBLE_EQ(LeadingDouble(std::string_view(text).substr(0, 3)), 123.0);
}

}  // namespace
}  // namespace kuvo
