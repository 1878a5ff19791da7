// The context menu's work on the project and the addresses it hands out.
#include <gtest/gtest.h>

#include "doc/KuvoDoc.h"
#include "doc/WebLinks.h"
#include "mapview/PointCommands.h"
#include "model/PointTypes.h"
#include "support/DocumentTest.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

TEST(WebLinks, NoByteOfALabelCanEndOrExtendTheQuery) {
    struct Case {
        const char* cp1252;
        const char* escaped;
    };
    const Case cases[] = {
        {"Brunnen (alt)", "Brunnen+[alt]"},
        {"Brunnen #3", "Brunnen+%233"},
        {"a+b&c=d?e/f;g%h", "a%2Bb%26c%3Dd%3Fe%2Ff%3Bg%25h"},
        {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "%C3%84%C3%96%C3%9C%C3%A4%C3%B6%C3%BC%C3%9F"},
        {"\xE9\xB0\x01\n\x7F", "%C3%A9%C2%B0%01%0A%7F"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"\"<>'", "%22%3C%3E%27"},
    };
    // Bytes above 0x7F are read as cp1252 and sent as UTF-8, each as two percent escapes. Space
    // becomes '+' and parentheses become square brackets. Every character that could delimit the
    // query or a value, control bytes included, is percent-escaped, while letters, digits and -_.~
    // pass unchanged.
    for (const Case& c : cases) EXPECT_EQ(EscapeQueryValue(c.cp1252), c.escaped) << c.cp1252;
    // The cache code is escaped the same way before it goes into the address.
    EXPECT_EQ(GeocachingUrl("GC1&x=1#"), "https://www.geocaching.com/seek/cache_details.aspx?wp=GC1%26x%3D1%23");
}

TEST(WebLinks, PositionsAreDegreesAndDecimalMinutesLatitudeFirst) {
    // Minutes are the degree fraction times 60: 0.1 gives 6.000 and 0.999 gives 59.940. The sign
    // stays on the degrees even when they are 00.
    EXPECT_EQ(WebMapPositionText(52.1, 13.4), " 52 06.000,  13 24.000");
    EXPECT_EQ(WebMapPositionText(-0.5, -179.999), "-00 30.000, -179 59.940");
}

TEST(PointCommands, EditingTheCornersAroundAHoleKeepsTheFieldWhole) {
    // The corner before the hole and the copy of it that "Abzugsfläche
    // einfügen" puts after the hole: renamed, they stay area points.
    CFlaeche f;
    f.koorType = kGaussKrueger;
    test::AddSquare(f, 3512000, 5800000, 150);
    test::AddHole(f, {{3512040, 5800040}, {3512060, 5800040}, {3512060, 5800060}, {3512040, 5800060}});
    f.Recompute(Remeasure::kExtentAndFigures);
    const double area = f.area;
    ASSERT_NEAR(area, 150 * 150 - 20 * 20, 1);
    // The asserts below fix the layout: corner 3 is followed by the first hole point, and the last
    // point follows the last hole point.
    const int before = 3, after = f.Count() - 1;  // the last corner and its copy after the hole
    ASSERT_EQ(f.Points()[before + 1].type, kTypeSubtraction);
    ASSERT_EQ(f.Points()[after - 1].type, kTypeSubtraction);
    for (int index : {before, after}) {
        oPunkt record = f.Points()[static_cast<std::size_t>(index)];
        record.name = "D2";
        record.height = 123;
        // Both corners stay area points, and the area keeps 150 * 150 - 20 * 20 = 22100 m² after
        // each recompute.
        ASSERT_TRUE(StoreEditedPoint(f, index, record));
        EXPECT_EQ(f.Points()[static_cast<std::size_t>(index)].type, kTypeAreaPoint) << index;
        EXPECT_EQ(f.Points()[static_cast<std::size_t>(index)].name.view(), "D2");
        f.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_DOUBLE_EQ(f.area, area) << index;
    }
}

TEST(PointCommands, AnEditedAreaPointInsideAHoleJoinsIt) {
    struct Case {
        int before, edited, after;
        int storedType;
    };
    // An edited area point becomes a subtraction point only when both neighbours are subtraction
    // points; one alone leaves it unchanged.
    const Case cases[] = {
        {kTypeAreaPoint, kTypeAreaPoint, kTypeAreaPoint, kTypeAreaPoint},
        {kTypeSubtraction, kTypeAreaPoint, kTypeAreaPoint, kTypeAreaPoint},  // a corner: stays
        {kTypeAreaPoint, kTypeAreaPoint, kTypeSubtraction, kTypeAreaPoint},
        {kTypeSubtraction, kTypeAreaPoint, kTypeSubtraction, kTypeSubtraction},
        {kTypeSingle, kTypeSingle, kTypeSubtraction, kTypeSingle},  // only area points are looked at
    };
    for (const Case& c : cases) {
        CFlaeche f;
        for (int type : {c.before, c.edited, c.after}) {
            oPunkt p;
            p.type = type;
            f.AddPoint(p);
        }
        oPunkt record = f.Points()[1];
        record.name = "neu";
        StoreEditedPoint(f, 1, record);
        EXPECT_EQ(f.Points()[1].type, c.storedType) << c.before << " " << c.after;
    }
    // Neighbours outside the sequence count as not subtraction points.
    CFlaeche f;
    oPunkt p;
    p.type = kTypeAreaPoint;
    f.AddPoint(p);
    p.name = "neu";
    EXPECT_TRUE(StoreEditedPoint(f, 0, p));
    EXPECT_EQ(f.Points()[0].name.view(), "neu");
    // Index 1 is past the single point, so the store is refused.
    EXPECT_FALSE(StoreEditedPoint(f, 1, p));
}

class PointDelete : public test::DocumentTest {};

TEST_F(PointDelete, KeepsTheComparisonSetAndItsLinksOnTheirPoints) {
    CKuvoDoc doc(app_, ui_);
    // Points 0..2 are compared with 3..5 by name.
    for (const char* name : {"a", "b", "c", "a", "b", "c"}) {
        oPunkt p;
        p.type = kTypeSingle;
        p.name = name;
        doc.project.AddPoint(p);
    }
    doc.project.diffStart = 3;
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    // Deleting b at 1 moves diffStart from 3 to 2 and renumbers the refs: a at 0 now points to its
    // partner at 2, and c, now at 1, points to 4.
    ASSERT_TRUE(DeletePoint(doc, 1));
    EXPECT_EQ(doc.project.Count(), 5);
    EXPECT_EQ(doc.project.diffStart, 2);
    EXPECT_EQ(doc.project.Points()[0].ref, 2);  // "a" still finds its partner
    EXPECT_EQ(doc.project.Points()[1].ref, 4);  // "c"
    EXPECT_TRUE(doc.IsModified());
    // The newest history entry holds the six points from before the delete.
    EXPECT_EQ(doc.history.Newest().Count(), 6);
    // The question shows the name, or the code once one is set.
    EXPECT_EQ(DeletePointQuestion(doc.project, 1), "Punkt 'c' l\xF6schen?");
    doc.project.Edit(1)->code = "K7";
    EXPECT_EQ(DeletePointQuestion(doc.project, 1), "Punkt 'K7' l\xF6schen?");
}

}  // namespace
}  // namespace kuvo
