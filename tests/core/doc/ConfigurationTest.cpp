// The configuration: its lists, the checks of its numbers, and applying it to
// a document, conversion of the coordinate system included.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "doc/Configuration.h"
#include "doc/KuvoDoc.h"
#include "geodesy/Trans.h"
#include "model/Layer.h"
#include "model/PointTypes.h"
#include "support/DocumentTest.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::Pt;

// --- the lists ------------------------------------------------------------------

TEST(ConfigurationLists, ProjectionEntriesStandForTheirSystems) {
    const struct {
        int entry;
        const char* text;
        KoordSystem system;
    } cases[] = {{0, "geographisch", kGeographic}, {1, "UTM", kUtm}, {2, "GK", kGaussKrueger}};
    ASSERT_EQ(kProjectionEntries.size(), 3u);
    for (const auto& c : cases) {
        EXPECT_STREQ(kProjectionEntries[static_cast<std::size_t>(c.entry)], c.text);
        EXPECT_EQ(SystemOfProjectionEntry(c.entry), c.system) << c.text;
        EXPECT_EQ(ProjectionEntryOf(c.system), c.entry) << c.text;
    }
}

TEST(ConfigurationLists, MeridianEntryShownForAStoredMeridian) {
    const struct {
        KoordSystem system;
        int meridian;
        int entry;
    } cases[] = {
        {kUtm, 3, 1},           {kUtm, 9, 2},
        {kUtm, 15, 3},          {kUtm, 21, 4},
        {kUtm, 27, 0},          {kUtm, kAutoMeridian, 0},
        {kUtm, -3, 0},          {kGaussKrueger, 3, 1},
        {kGaussKrueger, 6, 2},  {kGaussKrueger, 9, 3},
        {kGaussKrueger, 12, 4}, {kGaussKrueger, 15, 5},
        {kGaussKrueger, 18, 0}, {kGaussKrueger, kAutoMeridian, 0},
        {kGaussKrueger, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeridianEntryOf(c.system, c.meridian), c.entry) << c.system << " " << c.meridian;
}

// Each entry's text names the meridian it stands for and its zone, and an
// entry chosen comes back selected when the dialog opens again.
TEST(ConfigurationLists, MeridianEntriesNameTheirMeridianAndZone) {
    for (const KoordSystem system : {kUtm, kGaussKrueger}) {
        const auto entries = MeridianEntries(system);
        ASSERT_EQ(entries.size(), system == kUtm ? 5u : 6u);
        EXPECT_STREQ(entries[0], "auto");
        EXPECT_EQ(MeridianOfEntry(system, 0, 9), kAutoMeridian);
        for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
            const int meridian = MeridianOfEntry(system, i, kAutoMeridian);
            const int zone = system == kUtm ? (meridian + 183) / 6 : meridian / 3;
            char* rest = nullptr;
            const char* text = entries[static_cast<std::size_t>(i)];
            EXPECT_EQ(std::strtol(text, &rest, 10), meridian) << text;
            EXPECT_EQ(std::string(rest), "\xB0  " + std::to_string(zone) + "..") << text;
            EXPECT_EQ(MeridianEntryOf(system, meridian), i) << text;
        }
    }
    // Geographic coordinates have no meridian to choose: the stored one stays.
    EXPECT_TRUE(MeridianEntries(kGeographic).empty());
    EXPECT_EQ(MeridianOfEntry(kGeographic, 0, 15), 15);
}

TEST(ConfigurationLists, StoredColourSelectsItsEntryOrTheFirst) {
    for (const auto list : {kLineColours, kAreaColours}) {
        EXPECT_STREQ(list.back().text, "mehrfarbig");
        EXPECT_EQ(list.back().value, 65793u);
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(ColourEntryOf(list, list[i].value), static_cast<int>(i)) << list[i].text;
        EXPECT_EQ(ColourEntryOf(list, Rgb(1, 2, 3)), 0);
    }
    EXPECT_STREQ(kAreaColours[static_cast<std::size_t>(ColourEntryOf(kAreaColours, Rgb(165, 245, 165)))].text,
                 "hellgr\xFCn");
    EXPECT_STREQ(kLineColours[static_cast<std::size_t>(ColourEntryOf(kLineColours, Rgb(225, 225, 55)))].text, "gelb");
}

TEST(ConfigurationLists, DefaultPointTypesAreTheSinglePointTypesInTableOrder) {
    const std::vector<int> types = DefaultPointTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), kTypeSingle);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    int singles = 0;
    for (int t = 0; t < kPointTypeCount; ++t) singles += PointKindOf(t) == kKindSingle;
    EXPECT_EQ(static_cast<int>(types.size()), singles);
    for (const int t : {0, 3, 8, 16, 18, 19, 44}) EXPECT_EQ(std::count(types.begin(), types.end(), t), 0) << t;
}

// --- checks ---------------------------------------------------------------------

TEST(ConfigurationChecks, NumbersOutsideTheirRangeNameTheFieldAndTheRange) {
    const struct {
        void (*set)(oConfigValues&);
        ConfigField field;
        const char* range;  // in the message
    } cases[] = {
        {[](oConfigValues& v) { v.HeightText = 2; }, ConfigField::kHeightText, "3 und 100"},
        {[](oConfigValues& v) { v.HeightText = 101; }, ConfigField::kHeightText, "3 und 100"},
        {[](oConfigValues& v) { v.HeightText = 3; }, ConfigField::kNone, ""},
        {[](oConfigValues& v) { v.HeightSymbol = 100; }, ConfigField::kNone, ""},
        {[](oConfigValues& v) { v.HeightSymbol = 0; }, ConfigField::kHeightSymbol, "3 und 100"},
        {[](oConfigValues& v) { v.LineBright = 0; }, ConfigField::kLineBright, "1 und 10"},
        {[](oConfigValues& v) { v.LineBright = 11; }, ConfigField::kLineBright, "1 und 10"},
        {[](oConfigValues& v) { v.LineBright = 10; }, ConfigField::kNone, ""},
        {[](oConfigValues& v) { v.DiffFaktor = std::nan(""); }, ConfigField::kDiffFaktor, ""},
        {[](oConfigValues& v) { v.DiffFaktor = -5; }, ConfigField::kNone, ""},
        // The first wrong field in the dialog's order.
        {[](oConfigValues& v) { v.LineBright = 0, v.HeightSymbol = 200; }, ConfigField::kHeightSymbol, "3 und 100"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        oConfigValues v;
        cases[i].set(v);
        const oConfigProblem problem = CheckConfigValues(v);
        EXPECT_EQ(problem.field, cases[i].field) << "case " << i;
        EXPECT_EQ(static_cast<bool>(problem), cases[i].field != ConfigField::kNone) << "case " << i;
        EXPECT_NE(problem.message.find(cases[i].range), std::string::npos) << problem.message;
    }
}

TEST(ConfigurationChecks, TitleIsCutAndLosesTrailingBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"Feld  ", "Feld"},
        {"  Feld Nord", "  Feld Nord"},
        {"", ""},
        {"   ", ""},
        {"Wiese am Bach hinter dem Hof", "Wiese am Bach hinter dem H"},
        {"Wiese am Bach hinter dem  Hof", "Wiese am Bach hinter dem"},
        {"gr\xFCne Wiese ", "gr\xFCne Wiese"},
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(StoredTitle(typed), stored) << typed;
}

// --- applying -------------------------------------------------------------------

constexpr double kNorth = 5700000;

// Every point as it was, to the bit.
void ExpectSamePoints(const CFlaeche& actual, const CFlaeche& expected) {
    EXPECT_EQ(actual.koorType, expected.koorType);
    EXPECT_EQ(actual.meridian, expected.meridian);
    ASSERT_EQ(actual.Count(), expected.Count());
    for (std::size_t i = 0; i < static_cast<std::size_t>(actual.Count()); ++i) {
        const oPunkt& a = actual.Points()[i];
        const oPunkt& e = expected.Points()[i];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.x), std::bit_cast<std::uint64_t>(e.x)) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.y), std::bit_cast<std::uint64_t>(e.y)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.height), std::bit_cast<std::uint32_t>(e.height)) << i;
        EXPECT_EQ(a.type, e.type) << i;
        EXPECT_EQ(a.name, e.name) << i;
    }
}

class Configuration : public test::DocumentTest {
protected:
    // A Gauss-Krüger field near Kassel: an area, a line, a point without a
    // height.
    void FillGaussKrueger(CKuvoDoc& doc) {
        CFlaeche& f = doc.project;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        f.titel = "Feld";
        test::AddSquare(f, 3534000, kNorth, 120);
        f.AddPoint(Pt(3533500, kNorth - 50, kTypeNewLine, "L"));
        f.AddPoint(Pt(3533800, kNorth - 20, kTypeLine));
        oPunkt single = Pt(3534060, kNorth + 60, kTypeSingle, "Stein");
        single.height = kNoHeight;
        f.AddPoint(single);
        f.Recompute(Remeasure::kExtentAndFigures);
    }
    // Geographic points, (longitude, latitude).
    void FillGeographic(CKuvoDoc& doc, std::initializer_list<std::pair<double, double>> lonLat) {
        CFlaeche& f = doc.project;
        f.koorType = kGeographic;
        f.meridian = kAutoMeridian;
        for (const auto& [lon, lat] : lonLat) f.AddPoint(Pt(lon, lat, kTypeSingle));
        f.Recompute(Remeasure::kExtentAndFigures);
    }
    // OK in the dialog with only the system and the meridian changed.
    bool Switch(CKuvoDoc& doc, KoordSystem system, int meridian) {
        oConfigValues v = ConfigValuesOf(doc);
        v.koorType = system;
        v.meridian = meridian;
        return ApplyConfiguration(doc, v);
    }
};

TEST_F(Configuration, TakesOverTheSettingsStoresThemAndMarksModified) {
    CKuvoDoc doc(app_, ui_);
    FillGaussKrueger(doc);
    oConfigValues v = ConfigValuesOf(doc);
    v.titel = "Wiese   ";
    v.HeightSymbol = 30;
    v.defPkt = 33;
    v.HeightText = 12;
    v.FreeText = !v.FreeText;
    v.Laengen = !v.Laengen;
    v.DiffFaktor = 250;
    v.LineBright = 4;
    v.ColLine = kMultiColour;
    v.FlVario = !v.FlVario;
    v.ColFlaeche = kMultiColour;
    v.LayerOrder = 1;
    v.ShowMass = !v.ShowMass;
    v.ShowLegende = !v.ShowLegende;
    v.PosUse = !v.PosUse;

    EXPECT_FALSE(ApplyConfiguration(doc, v));
    oConfigValues expected = v;
    expected.titel = "Wiese";
    EXPECT_EQ(ConfigValuesOf(doc), expected);
    EXPECT_EQ(doc.settings.ColFlaeche, 65793u);
    EXPECT_EQ(doc.title, "Wiese");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_GT(ui_.refreshes, 0);
    ExpectSamePoints(doc.project, doc.history.Newest().Unpacked());  // nothing converted

    // The main window and the next start see them.
    EXPECT_EQ(app_.settings, doc.settings);
    oSettings stored;
    oPlacement placement;
    ASSERT_TRUE(ReadSettings(stored, &placement));
    EXPECT_EQ(stored.HeightText, 12);
    EXPECT_EQ(stored.LineBright, 4);
    EXPECT_EQ(stored.ColFlaeche, 65793u);
    EXPECT_EQ(stored.DiffFaktor, 250);
    EXPECT_EQ(placement.PosUse, v.PosUse);

    // The title is part of the project: one undo takes it back, window title
    // included.
    doc.Undo();
    EXPECT_EQ(doc.project.titel, "Feld");
    EXPECT_EQ(doc.title, "Feld");
}

TEST_F(Configuration, EachConversionIsUndoneBitForBitAndTheChainComesBackToTheMillimetre) {
    CKuvoDoc doc(app_, ui_);
    FillGaussKrueger(doc);
    CFlaeche original;
    original.Copy(doc.project);

    const struct {
        KoordSystem system;
        int meridian;
    } steps[] = {{kGeographic, 9}, {kUtm, 9}, {kGaussKrueger, 9}};
    for (const auto& step : steps) {
        CFlaeche before;
        before.Copy(doc.project);
        EXPECT_TRUE(Switch(doc, step.system, step.meridian));
        EXPECT_EQ(doc.project.koorType, step.system);
        // Measured again in the new system.
        EXPECT_EQ(doc.project.minX, doc.project.Points()[4].x);
        CFlaeche after;
        after.Copy(doc.project);

        doc.Undo();
        ExpectSamePoints(doc.project, before);
        EXPECT_EQ(doc.settings.KoordSystem, before.koorType);
        // Redone, the conversion is back.
        doc.Redo();
        ExpectSamePoints(doc.project, after);
    }

    ASSERT_EQ(doc.project.Count(), original.Count());
    for (std::size_t i = 0; i < original.Points().size(); ++i) {
        const oPunkt& p = doc.project.Points()[i];
        const oPunkt& o = original.Points()[i];
        EXPECT_NEAR(p.x, o.x, 0.001) << i;
        EXPECT_NEAR(p.y, o.y, 0.001) << i;
        if (o.HasHeight())
            EXPECT_NEAR(p.height, o.height, 0.001) << i;
        else
            EXPECT_FALSE(p.HasHeight()) << i;
    }
    EXPECT_NEAR(doc.project.area, original.area, 0.01);
}

// The map's side of a document: counts the fits it was asked for.
class FittingView : public IDocView {
public:
    void HideTooltip() override {}
    void ResetDifferenceState() override {}
    void FlashPoint(int) override {}
    void AfterReload(int) override {}
    void Repaint() override {}
    void Fit() override { ++fits; }
    int fits = 0;
};

TEST_F(Configuration, AnUndoThatChangesTheSystemFitsTheMapToIt) {
    CKuvoDoc doc(app_, ui_);
    FillGaussKrueger(doc);
    FittingView view;
    doc.view = &view;
    for (const auto& [system, meridian] :
         {std::pair{kGeographic, 9}, std::pair{kUtm, 9}, std::pair{kGaussKrueger, 12}}) {
        SCOPED_TRACE(system);
        ASSERT_TRUE(Switch(doc, system, meridian));
        view.fits = 0;
        doc.Undo();  // back into the other system: its window means nothing here
        EXPECT_EQ(view.fits, 1);
        doc.Redo();
        EXPECT_EQ(view.fits, 2);
    }
    // An undo within one system keeps the window the user chose.
    doc.DeleteAllLines();
    view.fits = 0;
    doc.Undo();
    EXPECT_EQ(view.fits, 0);
    doc.view = nullptr;
}

// One transformation serves all points: the first point fixes the zone, and
// the project's meridian stays automatic. Back in geographic coordinates the
// meridian of those eastings is found from their centre.
TEST_F(Configuration, AutomaticUtmTakesTheZoneOfTheFirstPointAndComesBack) {
    CKuvoDoc doc(app_, ui_);
    // 12.2 and 11.8 degrees east lie in zone 33 and 32 on their own.
    FillGeographic(doc, {{8.6, 51.3}, {12.2, 50.9}, {11.8, 51.1}, {9.5, 51.6}});
    CFlaeche original;
    original.Copy(doc.project);
    doc.layer = std::make_unique<CLayer>();
    doc.layer->vertices.push_back({51.0, 10.0, 0, 0});

    EXPECT_TRUE(Switch(doc, kUtm, MeridianOfEntry(kUtm, 0, 9)));
    EXPECT_EQ(doc.project.meridian, kAutoMeridian);
    for (const oPunkt& p : doc.project.Points()) {
        EXPECT_GE(p.x, 32e6);
        EXPECT_LT(p.x, 33e6);
    }
    EXPECT_EQ(doc.layer->layerKind, kUtm);
    EXPECT_GT(doc.layer->vertices[0].x, 32e6);

    EXPECT_TRUE(Switch(doc, kGeographic, 0));
    EXPECT_EQ(doc.project.meridian, kAutoMeridian);
    EXPECT_EQ(doc.layer->layerKind, kGeographic);
    for (std::size_t i = 0; i < original.Points().size(); ++i) {
        // 2e-8 degrees are at most two millimetres.
        EXPECT_NEAR(doc.project.Points()[i].x, original.Points()[i].x, 2e-8) << i;
        EXPECT_NEAR(doc.project.Points()[i].y, original.Points()[i].y, 2e-8) << i;
    }
}

// A Gauss-Krüger project with an automatic meridian may reach past the next
// zone's digit when its zone was fixed by its first point. Read with each
// point's own zone digit, such a point would land seven degrees west of where
// it is; the meridian of the eastings' centre keeps it in place.
TEST_F(Configuration, AutomaticGaussKruegerBackToGeographicUsesTheMeridianOfTheCentre) {
    CKuvoDoc doc(app_, ui_);
    FillGeographic(doc, {{9.0, 50.0}, {12.0, 50.0}, {16.2, 50.0}});
    CFlaeche original;
    original.Copy(doc.project);

    ASSERT_TRUE(Switch(doc, kGaussKrueger, kAutoMeridian));
    ASSERT_EQ(doc.project.meridian, kAutoMeridian);
    ASSERT_GT(doc.project.Points()[2].x, 4e6);  // the digit of the next zone

    ASSERT_TRUE(Switch(doc, kGeographic, 0));
    // Seven degrees off its meridian the projection is good to about a metre.
    for (std::size_t i = 0; i < original.Points().size(); ++i) {
        EXPECT_NEAR(doc.project.Points()[i].x, original.Points()[i].x, 2e-5) << i;
        EXPECT_NEAR(doc.project.Points()[i].y, original.Points()[i].y, 2e-5) << i;
    }
}

TEST_F(Configuration, NewMeridianReprojectsThePointsAndTheLayer) {
    CKuvoDoc doc(app_, ui_);
    FillGaussKrueger(doc);
    doc.layer = std::make_unique<CLayer>();
    doc.layer->layerKind = kGaussKrueger;
    doc.layer->meridian = 9;
    doc.layer->vertices.push_back({51.2, 9.5, 0, 0});
    doc.layer->Project();

    EXPECT_TRUE(Switch(doc, kGaussKrueger, 12));
    EXPECT_EQ(doc.project.meridian, 12);
    EXPECT_EQ(doc.settings.ZentralMeridian, 12);
    EXPECT_EQ(static_cast<int>(doc.project.Points()[0].x / 1e6), 4);
    EXPECT_EQ(doc.layer->meridian, 12);
    EXPECT_EQ(static_cast<int>(doc.layer->vertices[0].x / 1e6), 4);

    // A geographic target keeps the project's meridian as it was.
    EXPECT_TRUE(Switch(doc, kGeographic, 3));
    EXPECT_EQ(doc.project.meridian, 12);
}

}  // namespace
}  // namespace kuvo
