// The point dialog's work without its window: the texts it shows, what the
// typed texts do, stepping, searching, deleting and setting a point off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "doc/KuvoDoc.h"
#include "mapview/PointEditor.h"
#include "model/PointTypes.h"
#include "support/DocumentTest.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::Pt;

// Each test gets a fresh document built on the app_ and ui_ of test::DocumentTest. The helpers add
// points to its project and read them back by one-based number, which is the numbering
// CPointEditor uses.
class PointEditor : public test::DocumentTest {
protected:
    // Sets the project's coordinate system, with meridian 0 for geographic projects and 9 for
    // every other system.
    void Use(KoordSystem system) {
        doc_.project.koorType = system;
        doc_.project.meridian = system == kGeographic ? 0 : 9;
    }
    // test::Pt takes no height, so it is set here afterwards; the defaults give a point that every
    // system's tests can share.
    static oPunkt Make(const char* name, int type, double x = 3500000, double y = 5800000, float height = 100) {
        oPunkt p = Pt(x, y, type, name);
        p.height = height;
        return p;
    }
    void Put(const oPunkt& p) { doc_.project.AddPoint(p); }
    // The new point, to change in one statement.
    CFlaeche::PointEdit Add(const char* name, int type, double x = 3500000, double y = 5800000, float height = 100) {
        Put(Make(name, type, x, y, height));
        // Edit takes a zero-based index, so Count() - 1 addresses the point Put has just added at
        // the end of the project.
        return doc_.project.Edit(doc_.project.Count() - 1);
    }
    // Converts the editor's one-based point number to the project's zero-based index, so At(1) is
    // Point(0).
    oPunkt At(int number) const { return doc_.project.Point(number - 1); }
    // Collects only the entry names, so the tests can look for a type by name wherever it sits in
    // the list.
    std::vector<std::string> TypeNames(const oPointFields& f) const {
        std::vector<std::string> names;
        for (const oPointTypeEntry& e : f.types) names.push_back(e.name);
        return names;
    }

    // Built on the fixture's app_ and ui_, so the form setting, messages and questions of every
    // editor opened on doc_ land there.
    CKuvoDoc doc_{app_, ui_};
};

// The point is number 2 of two, so the title shows its number and the count. Underscores in the
// name and code are shown as blanks, x gets a leading blank, the height gets four decimals, pdop
// 1.26 is rounded to 1.3, and epochs 5 with mode 1 read "5x Punkt".
TEST_F(PointEditor, ShowsTheStoredPoint) {
    Use(kGaussKrueger);
    Add("A", kTypeSingle);
    oPunkt p = Make("Mein_Punkt", kTypeSingle, 3512345.6789, 5801234.5);
    p.code = "GC_1";
    p.height = 123.25f;
    p.sats = 9;
    p.dop = 1.26f;
    p.solution = 1;
    p.mode = 1;
    p.epochs = 5;
    p.time = ToJulian(15, 3, 2024, HoursOf(12, 30, 45));
    Put(p);

    const oPointFields f = CPointEditor(doc_, 2).Shown();
    EXPECT_EQ(f.title, "Me\xDFpunkt 2 (2)");
    EXPECT_EQ(f.name, "Mein Punkt");
    EXPECT_EQ(f.code, "GC 1");
    EXPECT_EQ(f.x, " 3512345.6789");
    EXPECT_EQ(f.height, "123.2500");
    EXPECT_EQ(f.date, "15.03.2024");
    EXPECT_EQ(f.time, "12:30:45");
    EXPECT_EQ(f.sats, "9");
    EXPECT_EQ(f.pdop, "1.3");
    EXPECT_EQ(f.mode, "5x Punkt");
    EXPECT_EQ(f.accuracy, "mittel");
}

// The same point at 9, 50 is shown in each system; only geographic projects enable the buttons for
// choosing the coordinate form.
TEST_F(PointEditor, LabelsAndFormButtonsFollowTheCoordinateSystem) {
    const struct {
        KoordSystem system;
        const char *x, *y;
        bool forms;
    } cases[] = {
        {kGeographic, "L\xE4nge:", "Breite:", true},
        {kGaussKrueger, "Rechts:", "Hoch:", false},
        {kUtm, "Ost:", "Nord:", false},
    };
    for (const auto& c : cases) {
        // Reset empties the project between cases, so the point added next is always number 1.
        doc_.project.Reset();
        Use(c.system);
        Add("A", kTypeSingle, 9, 50);
        const oPointFields f = CPointEditor(doc_, 1).Shown();
        EXPECT_EQ(f.xLabel, c.x) << c.system;
        EXPECT_EQ(f.yLabel, c.y) << c.system;
        EXPECT_EQ(f.formsEnabled, c.forms) << c.system;
    }
}

TEST_F(PointEditor, TheTypeListOffersTheTypesOfThePointsKind) {
    const struct {
        int type;
        std::vector<std::string> present, absent;
        const char* selected;  // nullptr: nothing selected
    } cases[] = {
        {kTypeSingle, {"Einzelpunkt", "GC Tradi", "Text", "Umkreis leer"}, {"Linie", "Fl\344chenpunkt"}, "Einzelpunkt"},
        {kTypeText, {"Einzelpunkt", "Text"}, {"neue Linie"}, "Text"},
        {kTypeLine, {"Linie", "neue Linie"}, {"Einzelpunkt", "Text"}, "Linie"},
        {kTypeSubtraction, {"Fl\344chenpunkt", "Abzugsfl\344che", "neue Fl\344che"}, {"Linie"}, "Abzugsfl\344che"},
        // A type from a damaged file: single points to choose from, none chosen.
        {200, {"Einzelpunkt"}, {"Linie", ""}, nullptr},
    };
    // Names are checked by search rather than by position, and the selection by typeEntry, where
    // -1 means no entry is selected.
    for (const auto& c : cases) {
        doc_.project.Reset();
        Add("A", c.type);
        const oPointFields f = CPointEditor(doc_, 1).Shown();
        const std::vector<std::string> names = TypeNames(f);
        for (const std::string& n : c.present)
            EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << c.type << n;
        for (const std::string& n : c.absent)
            EXPECT_EQ(std::find(names.begin(), names.end(), n), names.end()) << c.type << n;
        if (c.selected) {
            ASSERT_GE(f.typeEntry, 0) << c.type;
            EXPECT_EQ(f.types[static_cast<std::size_t>(f.typeEntry)].name, c.selected);
        } else {
            EXPECT_EQ(f.typeEntry, -1);
        }
    }
}

// Type 200 matches no list entry, so typeEntry is -1; applying the shown fields unchanged keeps
// 200, and choosing entry 0 stores that entry's type.
TEST_F(PointEditor, AnUnknownTypeIsKeptUnlessAnotherIsChosen) {
    Add("A", 200);
    CPointEditor e(doc_, 1);
    e.Apply(e.Shown());
    EXPECT_EQ(At(1).type, 200);
    oPointFields typed = e.Shown();
    typed.typeEntry = 0;
    e.Apply(typed);
    EXPECT_EQ(At(1).type, e.Shown().types[0].type);
}

// A blank typed in the name is stored as an underscore and shown again as a blank. The 12-letter
// code is cut to its first 9 letters, and a 100-letter name to 79.
TEST_F(PointEditor, NamesKeepUnderscoresForBlanksAndTextsAreCutToTheirFields) {
    Add("A", kTypeSingle);
    CPointEditor e(doc_, 1);
    oPointFields typed = e.Shown();
    typed.name = "Mein Punkt";
    typed.code = "ABCDEFGHIJKL";
    EXPECT_TRUE(e.Apply(typed).changed);
    EXPECT_EQ(At(1).name, "Mein_Punkt");
    EXPECT_EQ(At(1).code, "ABCDEFGHI");
    EXPECT_EQ(e.Shown().name, "Mein Punkt");

    typed = e.Shown();
    typed.name = std::string(100, 'n');
    e.Apply(typed);
    EXPECT_EQ(At(1).name.size(), 79u);
}

// Confirming without typing must not move a point by the rounding of its
// texts, nor count as a change.
TEST_F(PointEditor, UntouchedFieldsLeaveThePointExactlyAsItWas) {
    // Every case carries more decimals than the shown texts can hold; the geographic cases cover
    // forms 0, 1 and 2, with negative longitude or latitude, so any re-reading of a shown text
    // would move the point.
    const struct {
        KoordSystem system;
        int form;
        double x, y;
    } cases[] = {
        {kGaussKrueger, 0, 3512345.678912, 5801234.567891},   {kUtm, 0, 32512345.678912, 5801234.567891},
        {kGeographic, 0, 9.1234567891234, 50.9876543219876},  {kGeographic, 1, 9.1234567891234, -50.9876543219876},
        {kGeographic, 2, -9.1234567891234, 50.9876543219876},
    };
    for (const auto& c : cases) {
        doc_.project.Reset();
        Use(c.system);
        // The editor takes its form from app_.pointDialogForm when it opens, so setting it here
        // decides which texts Shown gives.
        app_.pointDialogForm = c.form;
        oPunkt p = Make("A", kTypeSingle, c.x, c.y, 101.23456f);
        // A time finer than whole seconds, which the date and time texts cannot carry exactly.
        p.time = 2460385.0123456789;
        Put(p);
        const oPunkt before = p;
        CPointEditor e(doc_, 1);
        EXPECT_FALSE(e.Apply(e.Shown()).changed) << c.system << " form " << c.form;
        EXPECT_EQ(At(1).x, before.x);
        EXPECT_EQ(At(1).y, before.y);
        EXPECT_EQ(At(1).height, before.height);
        EXPECT_EQ(At(1).time, before.time);
        // Keeping the point must not raise any message through ui_.
        EXPECT_TRUE(ui_.messages.empty());
    }
}

// The point opens in form 2, and SetForm then switches to the case's form. The tolerances are in
// degrees: 0.0005/60 is 0.0005 of a minute for form 1, and 0.00005/3600 is 0.00005 of a second for
// form 2.
TEST_F(PointEditor, ATypedCoordinateIsReadInTheShownFormWithinItsPrecision) {
    const struct {
        int form;
        double tolerance;  // degrees
    } cases[] = {
        {0, 1e-9},
        {1, 0.0005 / 60},
        {2, 0.00005 / 3600},
    };
    for (const auto& c : cases) {
        doc_.project.Reset();
        Use(kGeographic);
        app_.pointDialogForm = 2;
        Add("A", kTypeSingle, 9.1234567891, 50.9876543219);
        CPointEditor e(doc_, 1);
        e.SetForm(static_cast<DialogGeoForm>(c.form));
        oPointFields typed = e.Shown();
        // Typed again as shown, with a blank the user left behind.
        typed.x += " ";
        typed.y += " ";
        e.Apply(typed);
        EXPECT_NEAR(At(1).x, 9.1234567891, c.tolerance) << c.form;
        EXPECT_NEAR(At(1).y, 50.9876543219, c.tolerance) << c.form;
        // The form chosen stays for the next opening.
        EXPECT_EQ(app_.pointDialogForm, c.form);
        EXPECT_EQ(CPointEditor(doc_, 1).Form(), static_cast<DialogGeoForm>(c.form));
    }
}

// 9.5 degrees shows as "+9 30 00" in form 2 and as "+9.500000000" in the degrees form; only x is
// retyped, so y must read back exactly -50.25.
TEST_F(PointEditor, TheDegreesFormShowsDecimalDegreesAfterSecondsAndReadsBack) {
    Use(kGeographic);
    app_.pointDialogForm = 2;
    Add("A", kTypeSingle, 9.5, -50.25);
    CPointEditor e(doc_, 1);
    EXPECT_EQ(e.Shown().x, "+9 30 00");
    e.SetForm(DialogGeoForm::Degrees);
    EXPECT_EQ(e.Shown().x, "+9.500000000");
    EXPECT_EQ(e.Shown().y, "-50.250000000");
    oPointFields typed = e.Shown();
    typed.x = "+9.600000000";
    e.Apply(typed);
    EXPECT_DOUBLE_EQ(At(1).x, 9.6);
    EXPECT_DOUBLE_EQ(At(1).y, -50.25);
}

// An empty or non-numeric x or y keeps the stored coordinate. The height instead takes the number
// at the start of the text, with the comma read as a decimal point, so "12,5 m" gives 12.5 and
// "hoch" gives 0.
TEST_F(PointEditor, ATextThatIsNoNumberKeepsTheCoordinateAndHeightReadsAsNumber) {
    Use(kGaussKrueger);
    Add("A", kTypeSingle, 3500000, 5800000, 100);
    CPointEditor e(doc_, 1);
    oPointFields typed = e.Shown();
    typed.x = "";
    typed.y = "Norden";
    typed.height = "12,5 m";
    e.Apply(typed);
    EXPECT_EQ(At(1).x, 3500000);
    EXPECT_EQ(At(1).y, 5800000);
    EXPECT_FLOAT_EQ(At(1).height, 12.5f);

    typed = e.Shown();
    typed.height = "hoch";
    e.Apply(typed);
    EXPECT_EQ(At(1).height, 0);
}

// The list entry with type kTypeCircle is looked up by its type. The shown height text, 100, is
// applied with it, yet the point ends without a height.
TEST_F(PointEditor, ACircleHasNoHeight) {
    Add("A", kTypeSingle);
    CPointEditor e(doc_, 1);
    oPointFields typed = e.Shown();
    for (std::size_t i = 0; i < typed.types.size(); ++i)
        if (typed.types[i].type == kTypeCircle) typed.typeEntry = static_cast<int>(i);
    e.Apply(typed);
    EXPECT_EQ(At(1).type, kTypeCircle);
    EXPECT_FALSE(At(1).HasHeight());
}

// kKept marks the cases where the old time stays, exactly one message is shown, a warning is
// returned and nothing counts as changed. Blank date and time clear the time to 0, and a missing
// time or missing seconds count as zero. Days and months need two digits, Feb 29 exists only in
// leap years, and times need colons.
TEST_F(PointEditor, DateAndTimeAreReadOrTheOldTimeStaysWithAWarning) {
    const double old = ToJulian(1, 6, 2023, HoursOf(8, 0, 0));
    constexpr double kKept = -1;
    const struct {
        const char *date, *time;
        double expected;
    } cases[] = {
        {"", "", 0},
        {"  ", " ", 0},
        {"15.03.2024", "12:30:45", ToJulian(15, 3, 2024, HoursOf(12, 30, 45))},
        {"29.02.2024", "23:59:59", ToJulian(29, 2, 2024, HoursOf(23, 59, 59))},
        {"15.03.2024", "12:30", ToJulian(15, 3, 2024, HoursOf(12, 30, 0))},
        {"15.03.2024", "", ToJulian(15, 3, 2024, 0)},
        {"15.3.2024", "12:30:45", kKept},
        {"31.02.2024", "12:00:00", kKept},
        {"29.02.2023", "12:00:00", kKept},
        {"15.13.2024", "12:00:00", kKept},
        {"00.01.2024", "12:00:00", kKept},
        {"01.01.0000", "12:00:00", kKept},
        {"15.03.2024", "25:00:00", kKept},
        {"15.03.2024", "12:60:00", kKept},
        {"15.03.2024", "12.30.45", kKept},
        {"", "12:30:45", kKept},
        {"_", "", kKept},
        {"heute", "jetzt", kKept},
    };
    for (const auto& c : cases) {
        // Each case gets its own ScriptedUi and document, so its message count starts at zero.
        test::ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        oPunkt p = Pt(3500000, 5800000, kTypeSingle, "A");
        p.time = old;
        doc.project.AddPoint(p);
        CPointEditor e(doc, 1);
        oPointFields typed = e.Shown();
        typed.date = c.date;
        typed.time = c.time;
        const oApplyResult r = e.Apply(typed);
        // Replaces the marker -1 by the time the point had before.
        const double expected = c.expected == kKept ? old : c.expected;
        EXPECT_NEAR(doc.project.Points()[0].time, expected, 1e-8) << c.date << "_" << c.time;
        EXPECT_EQ(r.warning.empty(), c.expected != kKept) << c.date << "_" << c.time;
        EXPECT_EQ(ui.messages.size(), c.expected == kKept ? 1u : 0u) << c.date << "_" << c.time;
        EXPECT_EQ(r.changed, c.expected != kKept);
    }
}

// A time of 0 shows as two empty texts and, applied unchanged, stays 0 rather than becoming a real
// date.
TEST_F(PointEditor, AnEmptyTimeStaysEmpty) {
    Add("A", kTypeSingle)->time = 0;
    CPointEditor e(doc_, 1);
    EXPECT_EQ(e.Shown().date, "");
    EXPECT_EQ(e.Shown().time, "");
    e.Apply(e.Shown());
    EXPECT_EQ(At(1).time, 0);
}

// Each case opens an editor at `from` and calls one stepping member through a pointer; Previous at
// point 1 and Next at point 3 stay where they are.
TEST_F(PointEditor, StepsThroughTheProjectAndStopsAtBothEnds) {
    for (const char* n : {"A", "B", "C"}) Add(n, kTypeSingle);
    const struct {
        int from;
        void (CPointEditor::*step)();
        int to;
    } cases[] = {
        {2, &CPointEditor::First, 1}, {3, &CPointEditor::Previous, 2}, {1, &CPointEditor::Previous, 1},
        {1, &CPointEditor::Next, 2},  {3, &CPointEditor::Next, 3},     {1, &CPointEditor::Last, 3},
    };
    for (const auto& c : cases) {
        CPointEditor e(doc_, c.from);
        (e.*c.step)();
        EXPECT_EQ(e.Number(), c.to) << c.from;
        EXPECT_EQ(e.Record().name, At(c.to).name);
        EXPECT_EQ(e.Shown().title, "Me\xDFpunkt " + std::to_string(c.to) + " (3)");
    }
}

// Stepping away and back reloads the record from the project, so the name is still the stored "A".
TEST_F(PointEditor, StepsWithoutStoringWhatWasTyped) {
    Add("A", kTypeSingle);
    Add("B", kTypeSingle);
    CPointEditor e(doc_, 1);
    e.Next();
    e.Previous();
    EXPECT_EQ(At(1).name, "A");
    EXPECT_EQ(e.Shown().name, "A");
}

// Search begins after the shown point, wraps from the last to the first point, and reaches the
// shown point last. It matches the shown name, the stored name, the type's long name and the
// height text.
TEST_F(PointEditor, SearchFindsTheNextMatchingPointAndWrapsAround) {
    Add("Ecke", kTypeAreaPoint);               // 1
    Add("Baum", kTypeSingle);                  // 2
    Add("Mein_Punkt", 33, 0, 0, 101.5f);       // 3, "Kreis rot"
    Add("Pfahl", kTypeSingle);                 // 4
    Add("\xD6lfass", kTypeText);               // 5
    Add("Notiz", kTypeText, 0, 0, kNoHeight);  // 6
    const struct {
        int from;
        const char* text;
        int found;
    } cases[] = {
        {1, "einzel", 2},                                              // the type's long name is searched
        {2, "EINZEL", 4},                                              // any letter case
        {4, "einzel", 2},                                              // wraps around
        {6, "ecke", 1},                                                // from the last point on from the first
        {6, "notiz", 6},                                               // the shown point itself comes last
        {1, "mein punkt", 3},                                          // as the name is shown
        {1, "mein_punkt", 3}, {1, "kreis rot", 3}, {1, "101.500", 3},  // the height
        {1, "\xF6lf", 5},                                              // lower case beyond ASCII
    };
    for (const auto& c : cases) {
        CPointEditor e(doc_, c.from);
        EXPECT_TRUE(e.Search(c.text)) << c.from << " " << c.text;
        EXPECT_EQ(e.Number(), c.found) << c.from << " " << c.text;
    }
    // A successful search never asks the user anything.
    EXPECT_TRUE(ui_.questions.empty());
}

// Each failed search leaves the editor at point 2 and puts exactly one question to the user.
TEST_F(PointEditor, SearchSaysWhenNothingIsFoundAndStays) {
    Add("A", kTypeSingle);
    Add("B", kTypeSingle);
    Add("C", kTypeText, 0, 0, kNoHeight);
    CPointEditor e(doc_, 2);
    // A point without height has none to be found by.
    for (const char* text : {"xyz", "-9999"}) {
        EXPECT_FALSE(e.Search(text));
        EXPECT_EQ(e.Number(), 2);
    }
    ASSERT_EQ(ui_.questions.size(), 2u);
    EXPECT_EQ(ui_.questions[0], "Nichts gefunden!|OK|Ergebnis:");
}

// Deleting point 3 of three shows the new last point 2 (B). Deleting point 2 shows C, now at 2,
// and deleting point 1 shows B at 1. The newest history entry holds the three points from before
// the delete.
TEST_F(PointEditor, DeletingShowsThePointNowAtTheNumberOrTheNewLast) {
    const struct {
        int number;
        int shown;
        const char* name;
    } cases[] = {{3, 2, "B"}, {2, 2, "C"}, {1, 1, "B"}};
    for (const auto& c : cases) {
        doc_.project.Reset();
        // Clearing the flag first shows that the delete itself marks the document modified.
        doc_.SetModified(false);
        for (const char* n : {"A", "B", "C"}) Add(n, kTypeSingle);
        CPointEditor e(doc_, c.number);
        EXPECT_TRUE(e.Delete());
        EXPECT_EQ(doc_.project.Count(), 2);
        EXPECT_EQ(e.Number(), c.shown) << c.number;
        EXPECT_EQ(e.Shown().name, c.name) << c.number;
        EXPECT_EQ(e.Shown().title, "Me\xDFpunkt " + std::to_string(c.shown) + " (2)");
        EXPECT_TRUE(doc_.IsModified());
        EXPECT_EQ(doc_.history.Newest().Count(), 3);  // "Rückgängig" brings it back
        EXPECT_FALSE(e.StillShows(c.number));
    }
}

// With no point left, Delete returns false and Deleted reports true. The history entry holds the
// single point from before the delete.
TEST_F(PointEditor, DeletingTheOnlyPointLeavesNothingToShow) {
    Add("A", kTypeSingle);
    CPointEditor e(doc_, 1);
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(doc_.project.Count(), 0);
    EXPECT_TRUE(e.Deleted());
    EXPECT_FALSE(e.StillShows(1));
    EXPECT_EQ(doc_.history.Newest().Count(), 1);
}

// StillShows compares with the point the editor is showing now, so it is true again once the
// editor steps back to point 1.
TEST_F(PointEditor, StillShowsOnlyThePointItWasOpenedOn) {
    Add("A", kTypeSingle);
    Add("B", kTypeSingle);
    CPointEditor e(doc_, 1);
    EXPECT_TRUE(e.StillShows(1));
    e.Next();
    EXPECT_FALSE(e.StillShows(1));
    e.Previous();
    EXPECT_TRUE(e.StillShows(1));
}

// The direction is in degrees clockwise from north, and the distance is in metres. Direction 90
// adds the distance to x, 0 adds it to y, and sqrt(2)*10 at 45 adds 10 to each. The new point
// takes the height and type of its source.
TEST_F(PointEditor, ProjectionSetsANewPointOffInMetres) {
    const struct {
        double distance, direction;
        double x, y;
    } cases[] = {
        {100, 90, 1100, 2000},
        {100, 0, 1000, 2100},
        {100, 180, 1000, 1900},
        {100, 270, 900, 2000},
        {std::sqrt(2.0) * 10, 45, 1010, 2010},
    };
    for (const auto& c : cases) {
        doc_.project.Reset();
        Use(kGaussKrueger);
        // The source gets ref 0, so the new point's -1 shows that ref is not copied.
        Add("A", kTypeSingle, 1000, 2000, 55)->ref = 0;
        CPointEditor e(doc_, 1);
        ASSERT_TRUE(e.Project(c.distance, c.direction, "A.1"));
        ASSERT_EQ(doc_.project.Count(), 2);
        const oPunkt& p = At(2);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.direction;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.direction;
        EXPECT_EQ(p.height, 55);
        EXPECT_EQ(p.type, kTypeSingle);
        EXPECT_EQ(p.ref, -1);
        EXPECT_TRUE(doc_.IsModified());
    }
}

// In degrees the offset is checked by SegmentLength, with true as its last argument, to be 100 m
// within 1 cm, at the equator, far south and near the polar circle.
TEST_F(PointEditor, ProjectionInAGeographicProjectKeepsTheDistanceInMetres) {
    const struct {
        double lon, lat, direction;
    } cases[] = {{9, 50, 90}, {9, 50, 0}, {-70, -33, 135}, {24, 65, 300}, {0, 0, 90}};
    for (const auto& c : cases) {
        doc_.project.Reset();
        Use(kGeographic);
        Add("A", kTypeSingle, c.lon, c.lat);
        CPointEditor e(doc_, 1);
        ASSERT_TRUE(e.Project(100, c.direction, "A.1"));
        const oPunkt& from = At(1);
        const oPunkt& to = At(2);
        EXPECT_NEAR(SegmentLength(from, to, true), 100, 0.01) << c.lat << " " << c.direction;
        // North of the point for directions within 90 degrees of north.
        const double north = std::cos(c.direction * 3.14159265358979 / 180);
        if (std::fabs(north) > 1e-9) {
            EXPECT_EQ(to.y > from.y, north > 0) << c.direction;
        }
    }
}

// Texts of up to eight characters ("A.1", "Punkt .1", "Grenze.1") become the code, with the blank
// stored as an underscore. The nine-character "Grenzst.1" becomes the name instead. ProjectionName
// appends ".1" to a name.
TEST_F(PointEditor, AShortProjectionNameBecomesTheCodeALongOneTheName) {
    const struct {
        const char* typed;
        const char *name, *code;
    } cases[] = {
        {"A.1", "", "A.1"},
        {"Punkt .1", "", "Punkt_.1"},
        {"Grenze.1", "", "Grenze.1"},
        {"Grenzst.1", "Grenzst.1", ""},
    };
    for (const auto& c : cases) {
        doc_.project.Reset();
        oPunkt p = Make("A", kTypeSingle);
        p.code = "C";
        Put(p);
        CPointEditor e(doc_, 1);
        e.Project(10, 0, c.typed);
        EXPECT_EQ(At(2).name, c.name) << c.typed;
        EXPECT_EQ(At(2).code, c.code) << c.typed;
    }
    EXPECT_EQ(CPointEditor::ProjectionName("Mein Punkt"), "Mein Punkt.1");
}

// Types 20 and 32 with a code enable it. Types 19 and 33, an empty code and a code of blanks do
// not. The free function and the flag in the shown fields must agree in every case.
TEST_F(PointEditor, GeoCachingNeedsACacheTypeAndACode) {
    const struct {
        int type;
        const char* code;
        bool enabled;
    } cases[] = {
        {kTypeSingle, "GC1A2B", false}, {19, "GC1A2B", false}, {20, "GC1A2B", true}, {32, "GC1A2B", true},
        {33, "GC1A2B", false},          {20, "", false},       {26, "  ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeocachingEnabled(c.type, c.code), c.enabled) << c.type << " '" << c.code << "'";
        doc_.project.Reset();
        Add("A", c.type)->code = c.code;
        EXPECT_EQ(CPointEditor(doc_, 1).Shown().geocaching, c.enabled) << c.type << " '" << c.code << "'";
    }
}

}  // namespace
}  // namespace kuvo
