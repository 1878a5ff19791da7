/*
 * Tests how target areas typed by users are parsed and printed, and how SetProjectData writes a
 * project's title, farm, field and target fields into a document. ParseTargetArea turns text with
 * units into square metres and TargetAreaText gives it back. SetProjectData applies an
 * oProjectData as one undoable step, re-evaluates the tolerance and refreshes the view once, and
 * returns false when nothing differs. The last test saves a project and opens it again, and
 * compares the protocols built from both.
 */
#include "doc/ProjectData.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "measure/Protocol.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::AddSquare;

// Empty or blank text means no target, 0; commas and points both serve as the decimal sign, and ha
// is multiplied by 10000.
TEST(ProjectData, TargetAreasAreReadAsFarmersTypeThem) {
    struct Case {
        const char* text;
        bool ok;
        double m2;
    } cases[] = {
        {"", true, 0},
        {"   ", true, 0},
        {"20500", true, 20500},
        {"20500,5", true, 20500.5},
        {"20500.5 m\xB2", true, 20500.5},
        {"20500m2", true, 20500},
        {"20500 qm", true, 20500},
        {"2,05 ha", true, 20500},
        {"2.05HA", true, 20500},
        {"0", true, 0},
        {"ha", false, 0},
        {"-5", false, 0},
        {"2,05,1", false, 0},
        {"20.500,5", false, 0},  // no thousands separators: which one is the decimal?
        {"zwei", false, 0},
        {"1e300", false, 0},
        {"99999999 ha", false, 0},  // larger than the lists can write
    };
    for (const Case& c : cases) {
        // Preset to -1, so a success that leaves the value unset is caught by the check.
        double m2 = -1;
        EXPECT_EQ(ParseTargetArea(c.text, m2), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(m2, c.m2) << c.text;
        }
    }
    EXPECT_EQ(TargetAreaText(0), "");
    EXPECT_EQ(TargetAreaText(20500), "20500");
    EXPECT_EQ(TargetAreaText(20500.5), "20500.5");
    EXPECT_EQ(TargetAreaText(20500.25), "20500.25");
    // Only the prefix of the choice text is checked.
    EXPECT_EQ(ToleranceRuleChoice(2).substr(0, 8), "Regel 2:");
}

class ProjectDataDoc : public ::testing::Test {
protected:
    void SetUp() override { ReadSettings(app_.settings); }

    basetest::TempDir tmp_;
    const std::string dir_ = tmp_.Path();
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", dir_ + "/config"};
    oAppState app_;
    test::ScriptedUi ui_;
};

TEST_F(ProjectDataDoc, ChangesTheDataInOneStepThatUndoTakesBack) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    AddSquare(doc.project, 3500000, 5800000, 100);
    doc.project.titel = doc.title = "Alt";
    // Without a target the square's area is not within tolerance.
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_FALSE(doc.project.inTolerance);

    oProjectData data = ProjectDataOf(doc.project);
    data.titel = "Gro\337e Wiese\n";  // a line break would break every list it is written to
    data.betrieb = "  Hof Meier  ";
    data.flur = "Flur 3, Flurst\374ck 45/2";
    // A target 400 m² above the 10000 m² area; with tolerance mode 3 the square counts as within
    // it.
    data.soll = 10400;
    data.tolMode = 3;
    ASSERT_TRUE(SetProjectData(doc, data));
    EXPECT_EQ(doc.project.titel, "Gro\337e Wiese");
    EXPECT_EQ(doc.title, "Gro\337e Wiese");  // the window showed the title
    EXPECT_EQ(doc.project.betrieb, "Hof Meier");
    EXPECT_EQ(doc.project.tolMode, 3);
    EXPECT_TRUE(doc.project.inTolerance);  // evaluated against the new target at once
    EXPECT_TRUE(doc.IsModified());
    // One refresh for the whole change.
    EXPECT_EQ(ui_.refreshes, 1);
    // Data equal to the project's own changes nothing, so nothing is applied.
    EXPECT_FALSE(SetProjectData(doc, ProjectDataOf(doc.project)));  // nothing differs

    // One Undo restores every field, title and tolerance mode included.
    doc.Undo();
    EXPECT_EQ(doc.project.titel, "Alt");
    EXPECT_EQ(doc.project.betrieb, "");
    EXPECT_EQ(doc.project.soll, 0);
    EXPECT_EQ(doc.project.tolMode, kDefaultToleranceMode);
}

TEST_F(ProjectDataDoc, AProjectSavedAndOpenedAgainGivesTheSameProtocol) {
    const std::string path = dir_ + "/feld.prj";
    oProtocol before;
    {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        doc.project.meridian = 12;
        AddSquare(doc.project, 4500000, 5800000, 150);
        // Each point gets its own time from its x value.
        doc.project.EditPoints([&](oPunkt& p) { p.time = 2460000.5 + p.x / 1e9; });  // measured, not the file's default
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        oProjectData data = ProjectDataOf(doc.project);
        data.titel = "Gro\337e Wiese am M\xFChlbach";
        data.betrieb = "Hof Meier und S\xF6hne GbR";
        data.flur = "Flur 3, Flurst\374ck 45/2";
        data.schlag = "Schlag 7 Nord";
        data.regNr = "DE 01 234 5678";
        data.soll = 22400;
        data.tolMode = 1;
        ASSERT_TRUE(SetProjectData(doc, data));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        // The protocol is built while the document still exists, after the save.
        before = MakeProtocol(doc.project, 2460000.5, "Kuvo");
    }
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const oProtocol after = MakeProtocol(doc.project, 2460000.5, "Kuvo");
    // Joins label and value of each row into one text, so whole row lists compare at once.
    const auto rows = [](const std::vector<oProtocolRow>& r) {
        std::string text;
        for (const oProtocolRow& row : r) text += row.label + ": " + row.value + "\n";
        return text;
    };
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(rows(after.project), rows(before.project));
    EXPECT_EQ(rows(after.result), rows(before.result));
    EXPECT_EQ(after.verdict, before.verdict);
    EXPECT_NE(after.verdict, Verdict::NoTarget);
    EXPECT_NE(rows(after.project).find("Hof Meier und S\xF6hne GbR"), std::string::npos);
}

}  // namespace
}  // namespace kuvo
