#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "formats/XmlWriter.h"

namespace kuvo {
namespace {

using namespace std::string_literals;

// One element with the text as attribute value and as content.
std::string Written(std::string_view text) {
    CStringSink sink;
    CXmlWriter xml(sink, "  ", "\r\n");
    xml.Start("e");
    xml.Attribute("a", text);
    xml.Text(text);
    xml.End();
    xml.Finish();
    return sink.data;
}

// Code page 1252 in, UTF-8 out, with what XML reserves escaped and what
// XML 1.0 does not allow left out.
TEST(XmlWriter, EscapesTextsAndAttributeValuesAndDropsForbiddenControlBytes) {
    const struct {
        std::string in, attribute, text;
    } cases[] = {
        {"a & b", "a &amp; b", "a &amp; b"},
        {"<Ecke>", "&lt;Ecke>", "&lt;Ecke&gt;"},
        {"\"Nord\" 'S\374d'", "&quot;Nord&quot; 'S\xC3\274d'", "\"Nord\" 'S\xC3\274d'"},
        {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
         "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
        {"\x80 \x81 \x9F \xA0 \xFF", "\xE2\x82\xAC \xC2\x81 \xC5\xB8 \xC2\xA0 \xC3\xBF",
         "\xE2\x82\xAC \xC2\x81 \xC5\xB8 \xC2\xA0 \xC3\xBF"},
        {"a\001b\010c\013d\014e\033f\037g", "abcdefg", "abcdefg"},
        {"\x7F", "\x7F", "\x7F"},
        // Tab, line feed and carriage return are allowed: kept in texts (a
        // line feed as the document's line end), as references in values.
        {"a\tb", "a&#09;b", "a\tb"},
        {"a\nb", "a&#10;b", "a\r\nb"},
        {"a\rb", "a&#13;b", "a\rb"},
        {"ab\0cd"s, "ab", "ab"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.in), "<e a=\"" + c.attribute + "\">" + c.text + "</e>\r\n") << c.in;
}

// Each element on its own line, indented by its depth; text keeps the end
// tag on its line; no content gives "<name />".
TEST(XmlWriter, LaysOutElementsLikeAnIndentingTreeWriter) {
    CStringSink sink;
    CXmlWriter xml(sink, "\t", "\n");
    xml.Declaration("<?xml version=\"1.0\"?>");
    xml.Start("root");
    xml.Attribute("version", "1.1");
    xml.Start("empty");
    xml.End();
    xml.Element("name", "");
    xml.ElementInt("number", -12);
    xml.Start("outer");
    xml.Start("inner");
    xml.Text("\n1,2\n3,4\n");
    xml.End();
    xml.ElementFixed("ele", 1.005, 2);
    xml.Finish();  // ends what is still open
    EXPECT_EQ(sink.data,
              "<?xml version=\"1.0\"?>\n"
              "<root version=\"1.1\">\n"
              "\t<empty />\n"
              "\t<name></name>\n"
              "\t<number>-12</number>\n"
              "\t<outer>\n"
              "\t\t<inner>\n1,2\n3,4\n</inner>\n"
              "\t\t<ele>1.00</ele>\n"
              "\t</outer>\n"
              "</root>\n");

    CStringSink bare;
    CXmlWriter root(bare, "  ", "\r\n");
    root.Start("gpx");
    root.Finish();
    EXPECT_EQ(bare.data, "<gpx />\r\n");
}

// Numbers are the digits printf gives for "%.Nf", rounding of halves and
// negative zero included.
TEST(XmlWriter, NumbersAreWrittenAsPrintfWritesThem) {
    const struct {
        double value;
        int precision;
    } cases[] = {
        {0.5, 0},     {1.5, 0},       {2.5, 0},        {-0.5, 0},
        {99.5, 0},    {0.0000005, 6}, {-0.0000001, 6}, {-0.0, 6},
        {1.005, 2},   {2.675, 2},     {52.1234565, 6}, {13.4000005, 6},
        {-9999.0, 6}, {1e300, 6},     {-1e-300, 2},    {123456789.987654321, 6},
        {4.35, 1},    {0.125, 2},     {1e15 + 0.3, 0},
    };
    for (const auto& c : cases) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.*f", c.precision, c.value);
        CStringSink sink;
        CXmlWriter xml(sink, "", "\n");
        xml.Start("n");
        xml.AttributeFixed("v", c.value, c.precision);
        xml.TextFixed(c.value, c.precision);
        xml.End();
        xml.Finish();
        EXPECT_EQ(sink.data, "<n v=\"" + std::string(expected) + "\">" + expected + "</n>\n") << expected;
    }
}

// The sink gets the text in large pieces, not a write per element, and all
// of it by the end.
TEST(XmlWriter, HandsTheSinkLargeBlocks) {
    struct CountingSink : IByteSink {
        void Write(std::string_view bytes) override {
            ++writes;
            data += bytes;
        }
        int writes = 0;
        std::string data;
    } sink;
    CXmlWriter xml(sink, "\t", "\n");
    xml.Start("kml");
    constexpr int kElements = 200000;
    for (int i = 0; i < kElements; ++i) xml.ElementInt("n", i);
    xml.Finish();
    // About 3 MB.
    EXPECT_LE(sink.writes, 5);
    EXPECT_EQ(sink.data.rfind("<kml>\n\t<n>0</n>\n\t<n>1</n>\n", 0), 0u);
    EXPECT_TRUE(sink.data.ends_with("\t<n>199998</n>\n\t<n>199999</n>\n</kml>\n"));
    std::size_t elements = 0;
    for (std::size_t at = sink.data.find("<n>"); at != std::string::npos; at = sink.data.find("<n>", at + 1))
        ++elements;
    EXPECT_EQ(elements, std::size_t{kElements});
}

}  // namespace
}  // namespace kuvo
