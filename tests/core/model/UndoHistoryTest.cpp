// Undo and redo over several commands, within a memory bound.
#include "model/UndoHistory.h"

#include "model/Snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// The project after `n` commands: each adds a point named after it.
void Command(CUndoHistory& history, CFlaeche& f, int n) {
    // Push comes before the change, so step n stores the project as it was before command n.
    // Undoing it gives back n − 1 points and the earlier title.
    history.Push(f, "Befehl " + std::to_string(n));
    f.AddPoint(test::Pt(3500000 + n, 5800000, kTypeSingle, std::to_string(n).c_str()));
    f.titel = "nach " + std::to_string(n);
}

TEST(UndoHistory, StepsGoBackAndForwardInOrderUnderTheirNames) {
    CFlaeche f = test::Project(kGaussKrueger);
    CUndoHistory history;
    // On an empty history, Undo fails and there is no command name to show.
    EXPECT_FALSE(history.Undo(f));
    EXPECT_EQ(history.UndoCommand(), "");
    for (int n = 1; n <= 6; ++n) Command(history, f, n);
    EXPECT_EQ(history.UndoSteps(), 6);

    // Undo walks back newest first. The command just undone becomes the name offered for redo.
    for (int n = 6; n >= 1; --n) {
        EXPECT_EQ(history.UndoCommand(), "Befehl " + std::to_string(n));
        ASSERT_TRUE(history.Undo(f));
        EXPECT_EQ(f.Count(), n - 1);
        EXPECT_EQ(history.RedoCommand(), "Befehl " + std::to_string(n));
    }
    EXPECT_FALSE(history.CanUndo());
    // Undoing all six steps brings back the project's starting title, which is empty.
    EXPECT_EQ(f.titel, "");
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(history.Redo(f));
        EXPECT_EQ(f.Count(), n);
        EXPECT_EQ(f.titel, "nach " + std::to_string(n));
        EXPECT_EQ(f.Points().back().name.str(), std::to_string(n));
    }
    EXPECT_FALSE(history.Redo(f));

    // A new command after an undo: what was undone cannot come back.
    history.Undo(f);
    history.Undo(f);
    // Two undos leave 4 points. Command 7 is pushed over that state, which drops the redo steps
    // for 5 and 6. The count is then 5, and undoing 7 gives back 4 points with command 4 next in
    // line.
    Command(history, f, 7);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(f.Count(), 5);
    history.Undo(f);
    EXPECT_EQ(f.Count(), 4);
    EXPECT_EQ(history.UndoCommand(), "Befehl 4");
}

TEST(UndoHistory, TheOldestStepsGoWhenTheBoundIsReached) {
    CFlaeche f = test::Project(kGaussKrueger);
    // With 1000 points, adding one point per command changes the project's size very little, so
    // every later step costs about as much as the probe step.
    for (int i = 0; i < 1000; ++i) f.AddPoint(test::Pt(3500000 + i, 5800000, kTypeSingle, "P"));
    CUndoHistory history;
    history.Push(f, "Probe");
    // Bytes after one push is the cost of one step. Clear must bring it back to zero before the
    // bound is set.
    const std::size_t step = history.Bytes();
    history.Clear();
    EXPECT_EQ(history.Bytes(), 0u);

    // A bound of 3.5 steps keeps only the three newest steps (commands 4, 5 and 6), since a fourth
    // would pass it.
    history.SetLimit(3 * step + step / 2);
    for (int n = 1; n <= 6; ++n) Command(history, f, n);
    EXPECT_EQ(history.UndoSteps(), 3);
    EXPECT_LE(history.Bytes(), history.Limit());
    while (history.Undo(f)) {}
    // Those three undos end at the state before command 4: 1000 points plus those of commands 1 to
    // 3, that is 1003.
    EXPECT_EQ(f.Count(), 1003);  // back to before command 4, no further
    EXPECT_EQ(history.RedoSteps(), 3);

    // Under a bound smaller than one step the newest step stays.
    history.SetLimit(1);
    // After SetLimit(1), one step is left in total across the undo and redo sides.
    EXPECT_EQ(history.UndoSteps() + history.RedoSteps(), 1);
    // Command 8 is pushed at 1003 points and clears the redo side; undoing it must give back 1003.
    Command(history, f, 8);
    EXPECT_EQ(history.UndoSteps(), 1);
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.Undo(f));
    EXPECT_EQ(f.Count(), 1003);
}

// Every header field comes back through an undo and a redo: the project
// on both sides differs in every field the test can set.
TEST(UndoHistory, TheWholeHeaderComesBackBothWays) {
    CFlaeche before = test::Project(kUtm);
    test::AddSquare(before, 32500000, 5800000, 100);
    test::AddHole(before, {{32500020, 5800020}, {32500040, 5800020}, {32500040, 5800040}});
    before.soll = 9700.5, before.tolMode = 3;
    before.titel = "Titel", before.datum = "01.02.2024", before.betrieb = "Hof Meier", before.flur = "Flur 3";
    before.regNr = "DE 1", before.schlag = "7", before.version = 2.6f, before.rechnerNr = 4711, before.diffStart = 3;
    before.Recompute(Remeasure::kExtentAndFigures);
    const oFlaecheHeader kept = before.Header();

    CFlaeche f;
    f.Copy(before);
    CUndoHistory history;
    history.Push(f, "Projektdaten");
    // Removing the hole points and recomputing drops subtractionCount from 1 to 0. Undo and redo
    // must each bring back their own count, not one recomputed from the other side.
    f.RemovePointsIf([](const oPunkt& p) { return p.type == kTypeSubtraction; });
    f.soll = 1, f.tolMode = 1, f.titel = "anders", f.betrieb = "", f.meridian = 15, f.diffStart = 0;
    f.Recompute(Remeasure::kExtentAndFigures);
    const oFlaecheHeader changed = f.Header();
    // If the changes happened to leave the header as it was, the comparisons below would prove
    // nothing.
    ASSERT_FALSE(changed == kept);

    ASSERT_TRUE(history.Undo(f));
    EXPECT_TRUE(f.Header() == kept);
    EXPECT_EQ(f.subtractionCount, 1);
    ASSERT_TRUE(history.Redo(f));
    EXPECT_TRUE(f.Header() == changed);
    EXPECT_EQ(f.subtractionCount, 0);
}

// One field at a time, so that a path that forgets or resets a single field
// is named: every field set by hand survives a copy, a snapshot, an undo back
// to it and a redo forward to it.
TEST(UndoHistory, EveryHeaderFieldSurvivesCopySnapshotUndoAndRedo) {
    struct Field {
        const char* name;
        // A plain function pointer is enough here, because none of the lambdas capture anything.
        void (*set)(CFlaeche&);
    } fields[] = {
        {"titel", [](CFlaeche& f) { f.titel = "Schlag am Bach"; }},
        {"datum", [](CFlaeche& f) { f.datum = "14.12.2026"; }},
        {"betrieb", [](CFlaeche& f) { f.betrieb = "Hof M\xFCller"; }},
        {"flur", [](CFlaeche& f) { f.flur = "Flur 9"; }},
        {"regNr", [](CFlaeche& f) { f.regNr = "DE 0123"; }},
        {"schlag", [](CFlaeche& f) { f.schlag = "12"; }},
        {"soll", [](CFlaeche& f) { f.soll = 12345.5; }},
        {"tolMode",
         [](CFlaeche& f) {
             f.tolMode = 4;
             f.SetToleranceRule(4);  // the bounds follow the rule
         }},
        {"tolPercent", [](CFlaeche& f) { f.tolPercent = 3.5; }},
        {"koorType", [](CFlaeche& f) { f.koorType = kUtm; }},
        {"meridian", [](CFlaeche& f) { f.meridian = 15; }},
        {"version", [](CFlaeche& f) { f.version = 2.6f; }},
        {"tolCode", [](CFlaeche& f) { f.tolCode = -1.8f; }},
        {"rechnerNr", [](CFlaeche& f) { f.rechnerNr = 4711; }},
        {"rechner", [](CFlaeche& f) { f.rechner = 64; }},
        {"diffStart", [](CFlaeche& f) { f.diffStart = 2; }},
        {"area", [](CFlaeche& f) { f.area = 777; }},
        {"perimeter", [](CFlaeche& f) { f.perimeter = 88; }},
        {"extent",
         [](CFlaeche& f) {
             f.minX = 3499000, f.maxX = 3501000, f.minY = 5799000, f.maxY = 5801000, f.minH = -5, f.maxH = 500;
         }},
        {"centre", [](CFlaeche& f) { f.centreX = 7, f.centreY = 8; }},
        {"counts", [](CFlaeche& f) { f.areaCount = 1, f.subtractionCount = 1, f.lineCount = 1; }},
        {"tolerance", [](CFlaeche& f) { f.inTolerance = true, f.tolArea = 55; }},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        CFlaeche plain = test::Project(kGaussKrueger);
        test::AddSquare(plain, 3500000, 5800000, 100);
        // set starts as a copy of plain, so its header differs only in the one field being set.
        // The ASSERT stops on any setter that would leave the default value in place.
        CFlaeche set = plain;
        field.set(set);
        const oFlaecheHeader want = set.Header();
        ASSERT_FALSE(want == plain.Header());

        CFlaeche copy;
        copy.Copy(set);
        EXPECT_TRUE(copy.Header() == want) << "Copy";
        CFlaeche assigned;
        // Assignment is checked on its own, apart from Copy, so a field dropped by only one of the
        // two paths is caught.
        assigned = set;
        EXPECT_TRUE(assigned.Header() == want) << "assignment";
        CProjectSnapshot snapshot;
        snapshot.Take(set);
        EXPECT_TRUE(snapshot.Unpacked().Header() == want) << "snapshot";

        // Undo case: push the state with the field set, overwrite it with plain, then undo must
        // bring the field back.
        CFlaeche f = set;
        CUndoHistory history;
        history.Push(f, "Schritt");
        f.Copy(plain);
        ASSERT_TRUE(history.Undo(f));
        EXPECT_TRUE(f.Header() == want) << "undo";
        // Redo case: push plain, move to set, undo back to plain, then redo must reach set's
        // header.
        CFlaeche g = plain;
        CUndoHistory forward;
        forward.Push(g, "Schritt");
        g.Copy(set);
        ASSERT_TRUE(forward.Undo(g));
        ASSERT_TRUE(forward.Redo(g));
        EXPECT_TRUE(g.Header() == want) << "redo";
    }
}

TEST(UndoHistory, ARevertedOrDroppedStepLeavesNoRedo) {
    CFlaeche f = test::Project(kGaussKrueger);
    CUndoHistory history;
    Command(history, f, 1);
    Command(history, f, 2);
    // Revert returns to the state before command 2 and keeps no redo step for it.
    ASSERT_TRUE(history.Revert(f));  // the second command failed half way
    EXPECT_EQ(f.Count(), 1);
    EXPECT_FALSE(history.CanRedo());
    history.Push(f, "nichts");
    // Dropping the newest pushed step brings back command 1 as the next undo.
    history.DropNewest();
    EXPECT_EQ(history.UndoCommand(), "Befehl 1");
}

}  // namespace
}  // namespace kuvo
