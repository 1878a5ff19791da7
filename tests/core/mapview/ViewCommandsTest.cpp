/*
 * Checks the view command helpers against fresh oSettings and CFlaeche objects, so no state passes
 * between tests. ToggleDisplay and DisplayChecked are driven by the kDisplaySwitchItems table.
 * ApplyCoding, CodingChecked and ClearDisabledCoding work on the bits in ViewCode.
 * ToggleFixedStartScale and ChooseScale change both the settings and the CViewTransform passed in.
 * AreaInfoAt remeasures the project before it answers. Several commands change the project or view
 * as a side effect, and the tests check those changes as well as the returned flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "geodesy/Trans.h"
#include "mapview/ViewCommands.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// Every table entry is run through one toggle. Toggling a copy a second time must give back the
// starting settings, while the once-toggled settings must differ, so each switch is its own
// inverse.
TEST(ViewSwitches, EachMenuItemInvertsItsOwnSetting) {
    for (const oDisplaySwitchItem& item : kDisplaySwitchItems) {
        oSettings s;
        const oSettings before = s;
        const bool checked = DisplayChecked(s, item.which);
        ToggleDisplay(s, item.which);
        EXPECT_NE(DisplayChecked(s, item.which), checked) << item.text;
        // Exactly one setting changed.
        oSettings back = s;
        ToggleDisplay(back, item.which);
        EXPECT_EQ(back, before) << item.text;
        EXPECT_NE(s, before) << item.text;
    }
}

TEST(ViewSwitches, MenuItemsControlTheSettingsTheirTextsName) {
    struct Case {
        int id;
        // A pointer to member lets one table say which bool field is set before the toggle and
        // read back after it.
        bool oSettings::*setting;
        // False only for the Fill row (id 36046): that item shows unchecked while its field is
        // true, so its check mark runs opposite to the setting.
        bool checkedWhenOn;
    } cases[] = {
        {32772, &oSettings::Area, true},       {36046, &oSettings::Fill, false}, {32779, &oSettings::Linie, true},
        {32773, &oSettings::Punkte, true},     {32780, &oSettings::Besch, true}, {32795, &oSettings::Gitter, true},
        {36049, &oSettings::LayerShown, true},
    };
    for (const Case& c : cases) {
        const oDisplaySwitchItem* item = nullptr;
        // A linear search over the table. If an id appeared twice, the last match would win. An id
        // missing from the table stops the case at the ASSERT below.
        for (const oDisplaySwitchItem& i : kDisplaySwitchItems)
            if (i.id == c.id) item = &i;
        ASSERT_NE(item, nullptr) << c.id;
        oSettings s;
        // Starting from true, a single toggle must clear exactly the named member, so the item
        // drives the field its text names and not a neighbour.
        s.*c.setting = true;
        EXPECT_EQ(DisplayChecked(s, item->which), c.checkedWhenOn) << c.id;
        ToggleDisplay(s, item->which);
        EXPECT_FALSE(s.*c.setting) << c.id;
    }
    // Pins the first entry's text byte for byte, so the table order and that label cannot drift
    // unnoticed.
    EXPECT_EQ(std::string(kDisplaySwitchItems[0].text), "Fl\344chen\tF");
}

TEST(ViewCoding, CodingCommandsSwitchTheirOwnCodingAndPointSymbols) {
    struct Case {
        // Each row gives ViewCode before, the coding bit applied, and the ViewCode expected
        // afterwards.
        int before, bit, after;
    } cases[] = {
        {0x00, kCodeSats, 0x01},       {0x01, kCodeSats, 0x00},        // a second choice switches it off
        {0x01, kCodePdop, 0x02},                                       // one coding at a time
        {0x90, kCodeRelHeight, 0x04},                                  // differences are cleared too
        {0x00, kCodeAbsDiff, 0x80},    {0x81, kCodeDiff, 0x90},        // differences keep the absolute differences only
        {0x4F, kCodeHeightDiff, 0x20}, {0x90, kCodeHeightDiff, 0xB0},  // the two difference codings combine
        {0xB0, kCodeDiff, 0xA0},                                       // switching one off keeps the rest
        {0x05, 0x100, 0x05},                                           // no such coding
    };
    for (const Case& c : cases) {
        CFlaeche f;
        oSettings s;
        s.ViewCode = c.before;
        // Punkte starts false so the check below proves that applying any known coding switches
        // the points on.
        s.Punkte = false;
        ApplyCoding(s, f, c.bit);
        EXPECT_EQ(s.ViewCode, c.after) << std::hex << c.before << " + " << c.bit;
        // 0x100 matches no coding in this table, so its row expects ViewCode unchanged and makes
        // no demand on Punkte.
        if (c.bit != 0x100) {
            EXPECT_TRUE(s.Punkte);
        }
        // CodingChecked must agree with the resulting bit in every row. For example, {0x01,
        // kCodeSats} ends at 0x00, so kCodeSats then reads unchecked.
        EXPECT_EQ(CodingChecked(s, c.bit), (c.after & c.bit) != 0);
    }
    oSettings s;
    s.Punkte = true;
    CFlaeche f;
    // kCodeMap with Punkte already true shows that a coding only ever raises the points switch.
    ApplyCoding(s, f, kCodeMap);
    EXPECT_TRUE(s.Punkte);  // switched on, never off
}

TEST(ViewCoding, SwitchingDifferencesOnLinksTheComparisonSet) {
    CFlaeche f;
    // Two points share the name P2, at indices 1 and 2. diffStart = 2 makes index 2 onward the
    // comparison set.
    f.AddPoint(test::Pt(10, 10, kTypeSingle, "P1"));
    f.AddPoint(test::Pt(20, 20, kTypeSingle, "P2"));
    f.AddPoint(test::Pt(20.1, 20.1, kTypeSingle, "P2"));
    f.diffStart = 2;
    oSettings s;
    EXPECT_TRUE(ApplyCoding(s, f, kCodeDiff));
    // The P2 at index 1 links to its namesake at index 2. P1 has no partner in the comparison set
    // and keeps -1.
    EXPECT_EQ(f.Points()[1].ref, 2);
    EXPECT_EQ(f.Points()[0].ref, -1);
    // With the link cleared by hand, a second kCodeDiff switches differences off, returns false
    // and leaves the link cleared.
    f.Edit(1)->ref = -1;
    EXPECT_FALSE(ApplyCoding(s, f, kCodeDiff));  // off: nothing to link
    EXPECT_EQ(f.Points()[1].ref, -1);
}

TEST(ViewCoding, DifferenceCodingsNeedAComparisonSet) {
    CFlaeche f;
    oSettings s;
    // All three difference bits are set while diffStart keeps its default, so no comparison set
    // exists.
    s.ViewCode = kCodeDiff | kCodeHeightDiff | kCodeAbsDiff;
    EXPECT_FALSE(CodingEnabled(f, kCodeDiff));
    EXPECT_FALSE(CodingEnabled(f, kCodeHeightDiff));
    // kCodeAbsDiff is the one difference coding that stays enabled without a comparison set.
    EXPECT_TRUE(CodingEnabled(f, kCodeAbsDiff));
    // Returns true only when it removed a bit. The repeat call finds nothing left to clear.
    EXPECT_TRUE(ClearDisabledCoding(s, f));
    EXPECT_EQ(s.ViewCode, kCodeAbsDiff);
    EXPECT_FALSE(ClearDisabledCoding(s, f));

    // With diffStart at 1 a comparison set exists, so kCodeDiff is enabled and survives the
    // cleanup.
    f.diffStart = 1;
    s.ViewCode = kCodeDiff;
    EXPECT_TRUE(CodingEnabled(f, kCodeDiff));
    EXPECT_FALSE(ClearDisabledCoding(s, f));
    EXPECT_EQ(s.ViewCode, kCodeDiff);
}

TEST(ViewStartScale, FixingFromTheAutomaticScaleTakesTheNextLargerTableScale) {
    CFlaeche f = test::Project(kGaussKrueger);
    f.AddPoint(test::Pt(3500000, 5800000, kTypeSingle));
    oSettings s;
    CViewTransform v;
    v.scaleDenominator = 3700;  // automatic, as last shown
    bool active = false;
    ToggleFixedStartScale(v, s, f, active);
    // Fixing from an automatic 1:3700 picks index 13, the next larger table scale, and writes it
    // to both Masstab and StartMasstab.
    EXPECT_EQ(s.Masstab, 13);
    EXPECT_EQ(s.StartMasstab, 13);
    EXPECT_TRUE(active);
    EXPECT_TRUE(FixedStartScaleChecked(s));

    // A second toggle clears StartMasstab but leaves the view at index 13.
    ToggleFixedStartScale(v, s, f, active);
    EXPECT_EQ(s.StartMasstab, 0);
    EXPECT_EQ(s.Masstab, 13);
    EXPECT_FALSE(active);
    EXPECT_FALSE(FixedStartScaleChecked(s));

    // From a chosen scale that scale is fixed; a zoom clears the flag.
    s.Masstab = 10;
    ToggleFixedStartScale(v, s, f, active);
    EXPECT_EQ(s.StartMasstab, 10);
    EXPECT_TRUE(active);
    // The zoom clears the active flag but keeps StartMasstab at 10.
    v.ZoomIn(false, s, f, active);
    EXPECT_FALSE(active);
    EXPECT_EQ(s.StartMasstab, 10);
}

TEST(ViewScaleMenu, ChoosingAnItemSelectsItsScaleOrFits) {
    CFlaeche f = test::Project(kGaussKrueger);
    f.AddPoint(test::Pt(3500000, 5800000, kTypeSingle));
    oSettings s;
    CViewTransform v;
    // Gives the view a window so the later reset to automatic can be seen through WindowSet.
    v.winMinX = v.winMinY = 0;
    v.winMaxX = v.winMaxY = 10;

    EXPECT_TRUE(ChooseScale(v, 12, s, f, nullptr, false));
    EXPECT_EQ(s.Masstab, 12);
    EXPECT_TRUE(ScaleChecked(s, 12));
    EXPECT_TRUE(v.WindowSet());

    // Index 0 means automatic: the window is dropped so the next paint fits the project again.
    EXPECT_TRUE(ChooseScale(v, 0, s, f, nullptr, false));
    EXPECT_EQ(s.Masstab, 0);
    EXPECT_FALSE(v.WindowSet());

    // kScaleEndIndex is past the table and -1 is below it. Both are rejected and Masstab keeps 0.
    EXPECT_FALSE(ChooseScale(v, kScaleEndIndex, s, f, nullptr, false));
    EXPECT_FALSE(ChooseScale(v, -1, s, f, nullptr, false));
    EXPECT_EQ(s.Masstab, 0);
}

TEST(ViewAreaInfo, AFieldJustDrawnIsFoundAtTheFirstDoubleClick) {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    test::AddSquare(f, 3500000, 5800000, 100);
    test::AddSquare(f, 3500200, 5800000, 100);
    // Measures only the first two squares. The third is added afterwards, so areaCount still reads
    // 2.
    f.Recompute(Remeasure::kExtentAndFigures);
    // Drawn from the context menu: points set, nothing measured since.
    test::AddSquare(f, 3500400, 5800000, 50);
    ASSERT_EQ(f.areaCount, 2);
    // 3500425, 5800025 lies inside the third, 50 m square, whose area of 50 × 50 = 2500 m² must
    // appear in the text.
    const std::string text = AreaInfoAt(f, 3500425, 5800025);
    EXPECT_NE(text.find("Teilfl\344che:\t3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2500.0 m\xB2"), std::string::npos) << text;
    EXPECT_EQ(f.selectedArea, 0);
    // AreaInfoAt remeasured before looking up the point, so the count now includes the third
    // square.
    EXPECT_EQ(f.areaCount, 3);
    // Beside every area: the whole project.
    EXPECT_NE(AreaInfoAt(f, 3400000, 5800025).find("aus 3 Teilfl\344chen"), std::string::npos);

    // A project holding a single point has no area, so the text is empty.
    CFlaeche none;
    none.AddPoint(test::Pt(3500000, 5800000, kTypeSingle));
    EXPECT_EQ(AreaInfoAt(none, 3500000, 5800000), "");
}

}  // namespace
}  // namespace kuvo
