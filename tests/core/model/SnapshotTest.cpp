// The undo copy is kept packed; what it gives back must be exactly what a
// plain copy of the project would give back.
#include "model/Snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/SameProject.h"

namespace kuvo {
namespace {

// Figures, texts and every field of every point.
void ExpectSameProject(const CFlaeche& a, const CFlaeche& b) {
    test::ExpectSameFigures(a, b);
    EXPECT_EQ(a.koorType, b.koorType);
    EXPECT_EQ(a.tolMode, b.tolMode);
    EXPECT_EQ(a.soll, b.soll);
    EXPECT_EQ(a.titel, b.titel);
    EXPECT_EQ(a.flur, b.flur);
    ASSERT_EQ(a.Points().size(), b.Points().size());
    for (std::size_t i = 0; i < a.Points().size(); ++i) {
        const oPunkt &p = a.Points()[i], &q = b.Points()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.code.view(), q.code.view());
        EXPECT_EQ(p.name.view(), q.name.view());
        EXPECT_EQ(p.height, q.height);
        EXPECT_EQ(p.sats, q.sats);
        EXPECT_EQ(p.dop, q.dop);
        EXPECT_EQ(p.type, q.type);
        EXPECT_EQ(p.solution, q.solution);
        EXPECT_EQ(p.mode, q.mode);
        EXPECT_EQ(p.epochs, q.epochs);
        EXPECT_EQ(p.extra, q.extra);
        EXPECT_EQ(p.time, q.time);
        EXPECT_EQ(p.ref, q.ref);
    }
}

TEST(Snapshot, GivesBackWhatACopyOfTheProjectGivesBack) {
    CFlaeche f = test::Project(kGaussKrueger);  // meridian automatic: fixed by the first point
    f.titel = "Schlag 7";
    f.flur = "Flur 3";
    f.soll = 12345.5;
    f.tolMode = 4;
    test::AddSquare(f, 3512000, 5800000, 100);
    oPunkt p = test::Pt(3512050, 5800050, kTypeSingle, "");
    p.code = "123456789";
    p.name = std::string(80, 'N');
    p.sats = 12, p.dop = 0.7f, p.solution = 2, p.mode = 3, p.epochs = 10, p.extra = 0xBEEF;
    p.time = 2460444.123456789, p.ref = 2;
    f.AddPoint(p);
    oPunkt odd = test::Pt(-1e300, 5800000, 99, "M\xFChle");
    odd.height = kNoHeight;
    f.AddPoint(odd);
    f.Recompute(Remeasure::kExtentAndFigures);
    f.SelectArea(1);  // a selection is not part of the copy

    CFlaeche copied;
    copied.Copy(f);
    CProjectSnapshot snapshot;
    snapshot.Take(f);
    EXPECT_EQ(snapshot.Count(), f.Count());
    CFlaeche restored;
    restored.AddPoint(test::Pt(1, 2, kTypeSingle, "vorher"));
    snapshot.RestoreInto(restored);
    ExpectSameProject(copied, restored);
    ExpectSameProject(copied, snapshot.Unpacked());

    snapshot.Clear();
    EXPECT_EQ(snapshot.Count(), 0);
    snapshot.RestoreInto(restored);
    EXPECT_EQ(restored.Count(), 0);
}

// Every field of the header comes back from a copy, the undo copy and an
// undo: set each to a value other than its default, and compare the whole
// header as one value (a field added later is compared too).
TEST(Snapshot, TheWholeHeaderComesBackHoleCountAndAll) {
    CFlaeche f = test::Project(kUtm);
    test::AddSquare(f, 32500000, 5800000, 100);
    test::AddHole(f, {{32500020, 5800020}, {32500040, 5800020}, {32500040, 5800040}});
    f.soll = 9700.5;
    f.tolMode = 3;
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.subtractionCount, 1);
    f.titel = "Titel", f.datum = "01.02.2024", f.betrieb = "Hof Meier", f.flur = "Flur 3";
    f.regNr = "DE 1", f.schlag = "7";
    f.version = 2.6f, f.rechnerNr = 4711, f.rechner = 2, f.diffStart = 3;
    const oFlaecheHeader defaults;
    const oFlaecheHeader& h = f.Header();
    // Every field differs from its default (the rule's own bounds included).
    EXPECT_NE(h.areaCount, defaults.areaCount);
    EXPECT_NE(h.subtractionCount, defaults.subtractionCount);
    EXPECT_NE(h.tolArea, defaults.tolArea);
    EXPECT_NE(h.tolMinArea, defaults.tolMinArea);
    EXPECT_NE(h.minX, defaults.minX);
    EXPECT_NE(h.area, defaults.area);
    EXPECT_NE(h.meridian, defaults.meridian);

    CFlaeche copied;
    copied.Copy(f);
    EXPECT_TRUE(copied.Header() == h);
    EXPECT_EQ(copied.subtractionCount, 1);
    CProjectSnapshot snapshot;
    snapshot.Take(f);
    EXPECT_TRUE(snapshot.Unpacked().Header() == h);
    CFlaeche other = test::Project(kGaussKrueger);
    other.AddPoint(test::Pt(3500000, 5800000, kTypeSingle, "vorher"));
    snapshot.RestoreInto(other);
    EXPECT_TRUE(other.Header() == h);
    EXPECT_EQ(other.subtractionCount, 1);
}

}  // namespace
}  // namespace kuvo
