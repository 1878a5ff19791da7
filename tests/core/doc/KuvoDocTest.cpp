/*
 * Exercises the document class CKuvoDoc against real files in a scratch folder: opening and
 * refusing files, saving and claiming projects against other writers, reloading changed files, and
 * the editing commands with their undo history. The Document fixture reads settings into one
 * oAppState, points KUVO_CONFIG_DIR at the scratch folder and writes project files built from
 * CFlaeche. Each test builds a CKuvoDoc over that state and a ScriptedUi, opens a file, then
 * checks counts, messages and the bytes on disk. The ScriptedUi records messages, statuses,
 * questions and proposed names, and hands out answers and file picks that a test queues before the
 * call that asks. DocumentContext tests build their own oAppState, so they can watch its flags or
 * keep settings unwritten.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Csv.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::AddHole;
using test::AddSquare;
using test::Pt;
using test::ScriptedUi;

// Members are built in declaration order: tmp_ exists before dir_ takes its path, and dir_ before
// config_ uses it. SetUp runs after all of them, so ReadSettings already reads from the scratch
// config folder.
class Document : public ::testing::Test {
protected:
    // One application state shared by every document a test creates; the settings, the writing
    // flag and the last extension are seen across documents.
    oAppState app_;
    void SetUp() override { ReadSettings(app_.settings); }

    // A Gauss-Krüger project file with one 100 m square, a line and a point.
    std::string WriteSquareProject(const std::string& name, double x0 = 3500000, double side = 100) {
        CFlaeche f;
        AddSquare(f, x0, 5800000, side);
        // A two-point line starting with a kTypeNewLine point, 500 m west of the square, then one
        // single point at its centre. With the square's four corners the project has 7 points, the
        // count the tests start from.
        f.AddPoint(Pt(x0 - 500, 5800000, kTypeNewLine, "L"));
        f.AddPoint(Pt(x0 - 400, 5800000, kTypeLine));
        f.AddPoint(Pt(x0 + side / 2, 5800000 + side / 2, kTypeSingle, "E"));
        f.titel = "Feld";
        return Write(f, name);
    }
    // Writes with file version 4.2f and expects 1 for success; EXPECT rather than ASSERT lets the
    // test go on and fail at its own check.
    std::string Write(CFlaeche& f, const std::string& name) {
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, app_.settings), 1);
        return path;
    }
    // The x values in file order, so a test can check that an edit and its reverse leave the same
    // point sequence.
    std::vector<double> Xs(const CFlaeche& f) {
        std::vector<double> xs;
        for (const oPunkt& p : f.Points()) xs.push_back(p.x);
        return xs;
    }

    basetest::TempDir tmp_;
    const std::string dir_ = tmp_.Path();
    // Settings written by the documents go into the scratch folder, never the user's own one.
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", dir_ + "/config"};
    ScriptedUi ui_;
};

TEST_F(Document, OpensAProjectAndTakesItsSystemIntoTheSettings) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    // 4 corners, 2 line points and 1 single point.
    EXPECT_EQ(doc.project.Count(), 7);
    EXPECT_EQ(doc.project.areaCount, 1);
    // The 100 m square gives 100 × 100 = 10000 m², within 1 m² for rounding.
    EXPECT_NEAR(doc.project.area, 10000, 1);
    EXPECT_EQ(doc.settings.KoordSystem, kGaussKrueger);
    EXPECT_EQ(doc.settings.ZentralMeridian, 9);
    EXPECT_EQ(doc.fileExt, "prj");
    EXPECT_EQ(doc.title, "Feld");
    EXPECT_EQ(doc.project.Points()[0].x, 3500000);  // nothing converted
    EXPECT_FALSE(doc.history.CanUndo());            // a project just opened has nothing to take back
    EXPECT_EQ(app_.lastExtension, "prj");
    // The settings file now holds the project's system.
    oSettings stored;
    // Reading the settings file afresh proves the system was stored, not only held in memory.
    ReadSettings(stored);
    EXPECT_EQ(stored.KoordSystem, kGaussKrueger);
}

TEST_F(Document, FilesThatCannotBeOpenedAreReported) {
    // The right extension but no project content, to reach the second message.
    std::ofstream(dir_ + "/text.prj") << "nur Text";
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_ + "/missing.prj", "\n\n              Kann Datei nicht \366ffnen !"},
        {dir_ + "/text.prj", "\n\n              Keine Kuvo Datei !"},
        {dir_ + "/fehlt.gpx", "\n\n              Kann Datei nicht \366ffnen !"},  // an exchange format that is missing
    };
    // A fresh UI and document per case, so exactly one message belongs to each path.
    for (const Case& c : cases) {
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        EXPECT_FALSE(doc.OnOpenDocument(c.path)) << c.path;
        ASSERT_EQ(ui.messages.size(), 1u) << c.path;
        EXPECT_EQ(ui.messages[0], c.message);
        EXPECT_EQ(doc.project.Count(), 0);
    }
}

TEST_F(Document, SavesOnlyProjectFilesAndKeepsTheModifiedFlagOnFailure) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    doc.SetModified();
    // The extension is checked before anything is written, so no file appears.
    EXPECT_FALSE(doc.OnSaveDocument(dir_ + "/feld.txt"));
    EXPECT_EQ(ui_.messages.back(), "\n\n              Datei nicht im PRJ-Format !");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/feld.txt"));

    // A save into a missing folder fails, and the flag stays set so the changes are not taken as
    // saved.
    EXPECT_FALSE(doc.OnSaveDocument(dir_ + "/no/such/folder/feld.prj"));
    EXPECT_EQ(ui_.messages.back(), basetest::kCannotWriteNoFolder);
    EXPECT_TRUE(doc.IsModified());

    // The picked name has an upper-case extension; it is still accepted, and the settings keep the
    // extension in lower case.
    ui_.files = {dir_ + "/copy.PRJ"};
    EXPECT_TRUE(doc.SaveAs());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.pathName, dir_ + "/copy.PRJ");
    EXPECT_EQ(doc.settings.AktExtension, "prj");
}

// A project that opened damaged keeps its original: the first save offers
// "Speichern unter" (another name proposed) or "Überschreiben".
TEST_F(Document, ADamagedProjectIsNotOverwrittenUnasked) {
    CFlaeche f;
    // Ten single points named P0 to P9.
    for (int i = 0; i < 10; ++i) f.AddPoint(Pt(3500000 + i, 5800000, kTypeSingle, ("P" + std::to_string(i)).c_str()));
    const std::string path = Write(f, "kaputt.prj");
    std::string bytes = basetest::ReadBytes(path);
    // From offset 32 * 10 each step adds the byte found there, so the walk moves record by record
    // by the length stored at each start; after six steps at is the seventh record's start, and
    // the project opens with the six records before it.
    std::size_t at = 32 * 10;
    for (int i = 0; i < 6; ++i) at += static_cast<unsigned char>(bytes[at]);
    bytes[at] = 5;  // no record is that short: the file is damaged there
    basetest::WriteBytes(path, bytes);

    struct Case {
        int answer;
        bool savedAs, overwritten;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The overwrite case changes the file, so every case starts again from the damaged bytes
        // and without the earlier copy.
        basetest::WriteBytes(path, bytes);
        std::filesystem::remove(dir_ + "/kaputt-neu.prj");
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(doc.project.Count(), 6);
        doc.project.AddPoint(Pt(3500100, 5800000, kTypeSingle, "neu"));
        doc.SetModified();
        ui.answers = {c.answer};
        ui.files = {dir_ + "/kaputt-neu.prj"};
        // Save reports success unless the question was cancelled.
        EXPECT_EQ(doc.Save(), c.answer != 0);
        ASSERT_EQ(ui.questions.size(), 1u);
        // rfind with position 0 only matches at the start, so this checks that the question begins
        // with the damage report.
        EXPECT_EQ(ui.questions[0].rfind("\nDie Datei war beim \326ffnen besch\344digt:\nDatei unvollst\xE4ndig", 0),
                  0u);
        // A name is proposed only on the save-as path, and it is the picked one.
        EXPECT_EQ(ui.defaultNames,
                  c.savedAs ? std::vector<std::string>{dir_ + "/kaputt-neu.prj"} : std::vector<std::string>{});
        EXPECT_EQ(std::filesystem::exists(dir_ + "/kaputt-neu.prj"), c.savedAs);
        // The original's bytes change only when overwriting was chosen.
        EXPECT_EQ(basetest::ReadBytes(path) != bytes, c.overwritten);
        // Asked once: the next save goes where the first one went.
        if (c.answer != 0) {
            EXPECT_TRUE(doc.Save());
            EXPECT_EQ(ui.questions.size(), 1u);
        }
    }
}

// One writer at a time: a document whose project is open and changed holds
// it, and another one's save into it is refused with who holds it.
TEST_F(Document, AChangedProjectIsClaimedAgainstOtherWriters) {
    const std::string path = WriteSquareProject("feld.prj");
    CKuvoDoc first(app_, ui_);
    ASSERT_TRUE(first.OnOpenDocument(path));
    first.SetModified();
    const std::string before = basetest::ReadBytes(path);

    ScriptedUi ui;
    CKuvoDoc second(app_, ui);
    ASSERT_TRUE(second.OnOpenDocument(path));
    // The first document holds the file while changed, so this save is refused and the file keeps
    // its bytes.
    EXPECT_FALSE(second.OnSaveDocument(path));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("feld.prj wird gerade von kuvo, PID "), std::string::npos) << ui.messages[0];
    EXPECT_EQ(basetest::ReadBytes(path), before);
    std::string holder;
    // The same file reached through "..", the parent folder and the folder's own name: the claim
    // is found although the path is spelled differently, and the holder text names the program and
    // its PID.
    EXPECT_EQ(CProjectLock::Claim(dir_ + "/../" + tmp_.Path().substr(tmp_.Path().rfind('/') + 1) + "/feld.prj", "test",
                                  holder),
              nullptr);
    EXPECT_EQ(holder.substr(0, 10), "kuvo, PID ");

    // Saved, the first lets go; the second may write.
    ASSERT_TRUE(first.OnSaveDocument(path));
    EXPECT_TRUE(second.OnSaveDocument(path));
    // A claim goes with its holder.
    {
        std::string h;
        // A claim held in a variable blocks a second claim on the same path; leaving the block
        // releases it.
        auto claim = CProjectLock::Claim(path, "test", h);
        ASSERT_NE(claim, nullptr);
        EXPECT_EQ(CProjectLock::Claim(path, "test", h), nullptr);
        EXPECT_EQ(h.substr(0, 10), "test, PID ");
    }
    std::string h;
    EXPECT_NE(CProjectLock::Claim(path, "test", h), nullptr);
}

// Each command is a step of its own; a command that changed nothing (an
// import of a file without points) leaves no step.
TEST_F(Document, CommandsAreUndoneAndRedoneOneByOne) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    // 7 points: deleting lines removes 2, deleting points removes the single one, leaving the 4
    // corners.
    doc.DeleteAllLines();
    doc.DeleteAllPoints();
    ASSERT_EQ(doc.project.Count(), 4);
    const std::string empty = dir_ + "/leer.csv";
    std::ofstream(empty) << "kein Punkt\n";
    // A CSV line without a point: the import fails and adds no step, so the newest step is still
    // the point deletion and there are two.
    EXPECT_FALSE(RunImport(doc, ReadCsv, empty, ReadOptionsFor(doc, empty)));
    EXPECT_EQ(doc.history.UndoCommand(), "alle Punkte l\xF6schen");
    EXPECT_EQ(doc.history.UndoSteps(), 2);

    // Each Undo takes back one command: 4 to 5 (the single point), then 5 to 7 (the line).
    doc.Undo();
    EXPECT_EQ(doc.project.Count(), 5);
    EXPECT_EQ(doc.history.UndoCommand(), "alle Linien l\xF6schen");
    doc.Undo();
    EXPECT_EQ(doc.project.Count(), 7);
    EXPECT_FALSE(doc.history.CanUndo());
    doc.Undo();  // nothing left: nothing happens
    EXPECT_EQ(doc.project.Count(), 7);
    // Both Redo calls replay the two deletions, back to 4 points, and the document counts as
    // changed again.
    doc.Redo();
    doc.Redo();
    EXPECT_EQ(doc.project.Count(), 4);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Document, BulkDeletesRemoveTheirTypesAndRecount) {
    struct Case {
        // A pointer to member function, so one loop runs each bulk delete on a freshly opened
        // copy.
        void (CKuvoDoc::*op)();
        int count, areas, lines;
    } cases[] = {
        {&CKuvoDoc::DeleteAllAreas, 3, 0, 1},
        {&CKuvoDoc::DeleteAllLines, 5, 1, 0},
        {&CKuvoDoc::DeleteAllPoints, 6, 1, 1},
    };
    const std::string path = WriteSquareProject("feld.prj");
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        (doc.*c.op)();
        EXPECT_EQ(doc.project.Count(), c.count);
        EXPECT_EQ(doc.project.areaCount, c.areas);
        EXPECT_EQ(doc.project.lineCount, c.lines);
        // The newest undo step holds the project as it was before the delete, all 7 points.
        EXPECT_EQ(doc.history.Newest().Count(), 7);
    }
}

TEST_F(Document, SubtractionAreaInsertedThenDeletedRestoresTheSequence) {
    CKuvoDoc doc(app_, ui_);
    CFlaeche field;
    AddSquare(field, 3500000, 5800000, 100);
    ASSERT_TRUE(doc.OnOpenDocument(Write(field, "feld.prj")));
    CFlaeche hole;
    // A 20 m square 10 m inside each edge of the 100 m field.
    AddSquare(hole, 3500010, 5800010, 20, kTypeAreaPoint);
    const std::string holePath = Write(hole, "loch.prj");

    const std::vector<double> before = Xs(doc.project);
    ASSERT_TRUE(doc.InsertSubtractionArea(holePath));
    // The field's 4 corners plus the hole's points: 10 in all.
    EXPECT_EQ(doc.project.Count(), 4 + 4 + 1 + 1);
    EXPECT_EQ(doc.project.subtractionCount, 1);
    // The hole's 20 × 20 = 400 m² comes off the field's 10000 m².
    EXPECT_NEAR(doc.project.area, 10000 - 400, 1);

    doc.DeleteSubtractionAreas();
    // Deleting the subtraction areas leaves the field's points in their old order, not only their
    // old count.
    EXPECT_EQ(Xs(doc.project), before);
    EXPECT_EQ(doc.project.subtractionCount, 0);
    EXPECT_NEAR(doc.project.area, 10000, 1);
}

TEST_F(Document, SubtractionAreaOutsideTheFieldOrUnreadableChangesNothing) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    CFlaeche outside;
    // A 500 m square from 50 m inside the field reaches far beyond it, so it cannot be cut out.
    AddSquare(outside, 3500050, 5800050, 500, kTypeAreaPoint);
    const std::string outsidePath = Write(outside, "gross.prj");
    // Text under a project extension, so reading it fails.
    std::ofstream(dir_ + "/kaputt.prj") << "kein Projekt";

    const std::vector<double> before = Xs(doc.project);
    EXPECT_FALSE(doc.InsertSubtractionArea(outsidePath));
    EXPECT_NE(ui_.messages.back().find("Operation nicht m\xF6glich"), std::string::npos);
    EXPECT_FALSE(doc.InsertSubtractionArea(dir_ + "/kaputt.prj"));
    EXPECT_EQ(ui_.messages.back(), "\n\n              Keine Kuvo Datei !");
    EXPECT_EQ(Xs(doc.project), before);
    // Adding an unreadable project fails the same way and leaves the points as they were.
    EXPECT_FALSE(doc.AddProjectFile(dir_ + "/kaputt.prj"));
    EXPECT_EQ(Xs(doc.project), before);
}

TEST_F(Document, AddedProjectIsConvertedIntoTheSettingsSystem) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    // The same field once more, stored in UTM.
    CFlaeche utm;
    // The same square, converted from Gauss-Krüger zone meridian 9 to UTM and labelled so the file
    // says UTM.
    AddSquare(utm, 3500000, 5800000, 100);
    utm.TransformAll(kGaussKrueger, 9, kUtm, kAutoMeridian);
    utm.koorType = kUtm;
    utm.meridian = 9;
    ASSERT_TRUE(doc.AddProjectFile(Write(utm, "utm.prj")));
    // 7 points of the open project plus the 4 added; index 7 is the first added one, back in
    // Gauss-Krüger within 5 cm.
    ASSERT_EQ(doc.project.Count(), 11);
    EXPECT_NEAR(doc.project.Points()[7].x, 3500000, 0.05);
    EXPECT_NEAR(doc.project.Points()[7].y, 5800000, 0.05);
}

TEST_F(Document, ChangingTheSystemConvertsEveryPoint) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    const double area = doc.project.area;
    // The project is marked with the target system first; the call names the system the points are
    // in now (Gauss-Krüger, meridian 9), and every point is converted.
    doc.project.koorType = kGeographic;
    doc.project.meridian = kAutoMeridian;
    doc.ApplyCoordinateSystem(kGaussKrueger, 9, 8, 16, 2);
    // The first corner lies at about 9.0° east and 52.3° north; the area, worked out again, stays
    // within 1 m².
    EXPECT_NEAR(doc.project.Points()[0].x, 9.0, 0.1);
    EXPECT_NEAR(doc.project.Points()[0].y, 52.3, 0.1);
    EXPECT_NEAR(doc.project.area, area, 1.0);
    EXPECT_EQ(doc.settings.KoordSystem, kGeographic);

    // Back to Gauss-Krüger with an unknown previous meridian.
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = kAutoMeridian;
    // With the previous meridian automatic the meridian stays automatic and the zone follows the
    // first point, which puts it at easting 3500000 again.
    doc.ApplyCoordinateSystem(kGeographic, kAutoMeridian, 8, 16, 2);
    EXPECT_EQ(doc.project.meridian, kAutoMeridian);         // stays automatic
    EXPECT_NEAR(doc.project.Points()[0].x, 3500000, 0.05);  // zone of the first point
}

TEST_F(Document, ReloadReadsAChangedFileOnceAndKeepsTheComparisonSet) {
    CFlaeche f;
    for (int i = 0; i < 250; ++i) f.AddPoint(Pt(3500000 + i, 5800000, kTypeSingle, "P"));
    // The first 100 points form the comparison set that a reload keeps.
    f.diffStart = 100;
    const std::string path = Write(f, "log.prj");
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.project.diffStart, 100);

    EXPECT_TRUE(doc.ReloadDocument());
    // The 100 kept points stay at the front (the last of them at x 3500099) and the file's 250
    // follow from index 100.
    EXPECT_EQ(doc.project.Count(), 100 + 250);
    EXPECT_EQ(doc.project.Points()[99].x, 3500099);
    EXPECT_EQ(doc.project.Points()[100].x, 3500000);
    EXPECT_NE(ui_.statuses.back().find("Neu gelesen von " + path), std::string::npos);

    // Unchanged file: not read again.
    const std::size_t statuses = ui_.statuses.size();
    // The file time is unchanged, so nothing is read and no status is written.
    EXPECT_FALSE(doc.ReloadDocument());
    EXPECT_EQ(ui_.statuses.size(), statuses);
    EXPECT_EQ(doc.project.Count(), 350);
}

// A logger's file that is empty for a moment (started anew) keeps the points
// shown and asks nothing; the next reload reads what came.
TEST_F(Document, ReloadOfALogThatIsEmptyForAMomentKeepsThePointsWithoutAMessage) {
    const std::string path = tmp_.File("spur.nmea");
    // One NMEA fix line; the file holds two of them.
    const std::string fix = "$GPGGA,120000,5230.000,N,01330.000,E,1,08,0.9,45.0,M,46.9,M,,*7F\r\n";
    basetest::WriteBytes(path, fix + fix);
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const int count = doc.project.Count();
    ASSERT_GT(count, 0);
    basetest::WriteBytes(path, "");
    // A time of 0 makes the file count as changed whatever its real modification time.
    doc.fileTime = 0;  // as if written since
    // An empty file fails the reload but keeps the points shown; only the status line reports it,
    // no message is asked.
    EXPECT_FALSE(doc.ReloadDocument());
    EXPECT_EQ(doc.project.Count(), count);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_NE(ui_.statuses.back().find("Fehler beim Lesen von"), std::string::npos);
    basetest::WriteBytes(path, fix + fix + fix);
    doc.fileTime = 0;
    // With content again the next reload reads it and shows more points than before.
    EXPECT_TRUE(doc.ReloadDocument());
    EXPECT_GT(doc.project.Count(), count);
}

TEST_F(Document, ReloadIsHeldBackWhileAProjectIsWritten) {
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(WriteSquareProject("feld.prj")));
    // While the context is writing, both the file reload and the view reload are refused and
    // change nothing.
    app_.writing = true;
    EXPECT_FALSE(doc.ReloadDocument());
    EXPECT_FALSE(doc.ViewReload());
    app_.writing = false;
    EXPECT_EQ(doc.project.Count(), 7);
    // Once the flag is clear the view reload goes through, and it leaves the flag clear.
    EXPECT_TRUE(doc.ViewReload());
    EXPECT_FALSE(app_.writing);
}

TEST_F(Document, FailedReloadRestoresTheProject) {
    CKuvoDoc doc(app_, ui_);
    const std::string path = WriteSquareProject("feld.prj");
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // A first reload, so the document holds the file's current time before the file changes.
    doc.ReloadDocument();
    std::ofstream(path, std::ios::trunc) << "kaputt";  // changed, and no longer a project
    // The time is moved 5 s ahead so the change is seen even when the write falls within the file
    // system's time resolution.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // The new content is no project, so the reload fails and the 7 points come back.
    EXPECT_FALSE(doc.ReloadDocument());
    EXPECT_EQ(doc.project.Count(), 7);
    EXPECT_EQ(ui_.statuses.back(), "Fehler beim Lesen von " + path);
}

TEST_F(Document, ThinningAStraightLineKeepsAPointEveryTenMetres) {
    CFlaeche f;
    // 21 line points 3 m apart, from 0 to 60 m east.
    for (int i = 0; i <= 20; ++i) f.AddPoint(Pt(3500000 + 3.0 * i, 5800000, i == 0 ? kTypeNewLine : kTypeLine));
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(Write(f, "linie.prj")));
    ui_.answers = {1};  // 10 m
    doc.ThinLines();
    // Kept: 0, 12 (first beyond 10 m), 24, 36, 48, and the last point 60.
    std::vector<double> kept;
    for (const oPunkt& p : doc.project.Points()) kept.push_back(p.x - 3500000);
    EXPECT_EQ(kept, (std::vector<double>{0, 12, 24, 36, 48, 60}));
    // Thinning leaves the writing flag clear.
    EXPECT_FALSE(app_.writing);
}

TEST_F(Document, MaskingKeepsOnlyPointsInsideTheFirstProjectsAreas) {
    CKuvoDoc first(app_, ui_);
    ASSERT_TRUE(first.OnOpenDocument(WriteSquareProject("feld.prj")));
    CFlaeche pts;
    // Points at mid-height of the field: 10 m west of it, on its west edge, inside, just inside
    // the east edge, on the east edge and beyond it.
    for (double x : {-10.0, 0.0, 50.0, 99.9, 100.0, 150.0}) pts.AddPoint(Pt(3500000 + x, 5800050, kTypeSingle));
    CKuvoDoc second(app_, ui_);
    ASSERT_TRUE(second.OnOpenDocument(Write(pts, "punkte.prj")));
    // Only the second open document may be masked, by the first one's areas.
    ASSERT_TRUE(second.CanMask());
    EXPECT_FALSE(first.CanMask());
    second.MaskByFirstProject();
    // The left edge belongs to the area, the right one does not.
    std::vector<double> left;
    // Offsets rounded to 0.1 m, so the floating point of 99.9 compares exactly.
    for (const oPunkt& p : second.project.Points()) left.push_back(std::round((p.x - 3500000) * 10) / 10);
    EXPECT_EQ(left, (std::vector<double>{0.0, 50.0, 99.9}));
    // The progress status ends at 100 %.
    EXPECT_EQ(ui_.statuses.back(), "  100 %");
}

TEST_F(Document, MaskingWithoutAreasChangesNothing) {
    CFlaeche none;
    // The first project holds a single point and no area.
    none.AddPoint(Pt(3500000, 5800000, kTypeSingle));
    CKuvoDoc first(app_, ui_);
    ASSERT_TRUE(first.OnOpenDocument(Write(none, "leer.prj")));
    CKuvoDoc second(app_, ui_);
    ASSERT_TRUE(second.OnOpenDocument(WriteSquareProject("feld.prj")));
    second.MaskByFirstProject();
    // With no area to mask by, all 7 points stay.
    EXPECT_EQ(second.project.Count(), 7);
}

TEST_F(Document, AnonymiseNumbersSinglePointsOnly) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(Write(f, "feld.prj")));
    ui_.answers = {1};
    // The square's corners are not numbered: the question is asked once and no report follows.
    doc.Anonymise();
    EXPECT_EQ(ui_.questions.size(), 1u);  // asked, but nothing to report

    doc.project.AddPoint(Pt(1, 1, 33, "geheim"));
    doc.project.AddPoint(Pt(2, 2, kTypeSingle, "privat"));
    // One answer confirms the numbering, the other closes the report.
    ui_.answers = {1, 1};
    doc.Anonymise();
    // The two added points are numbered 1 and 2 in file order.
    EXPECT_EQ(doc.project.Points()[4].name, "1");
    EXPECT_EQ(doc.project.Points()[5].name, "2");
    EXPECT_EQ(ui_.questions.back(), "2 Punkte\ndurchnummeriert!|OK|Erfolgreich");
}

TEST_F(Document, ChangingPointTypesDeletesOrRetypes) {
    CFlaeche f;
    f.AddPoint(Pt(1, 1, 33));
    f.AddPoint(Pt(2, 2, 33));
    f.AddPoint(Pt(3, 3, kTypeSingle));
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(Write(f, "punkte.prj")));
    // A target of -1 deletes: the two type 33 points go and the single point stays.
    ui_.typeSource = "Kreis rot";
    ui_.typeTarget = -1;
    doc.ChangePointTypes();
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_EQ(ui_.questions.back(), "2 Punkte gel\xF6scht!|OK|Punkte l\xF6schen");
    // The overload with source and target returns how many points it changed; the one left becomes
    // type 45.
    EXPECT_EQ(doc.ChangePointTypes("Einzelpunkt", 45), 1);
    EXPECT_EQ(doc.project.Points()[0].type, 45);
    EXPECT_EQ(ui_.questions.back(), "1 Punkte ge\xE4ndert!|OK|Punkte \xE4ndern");
}

TEST_F(Document, CentrePointIsTheMeanOfThePoints) {
    CFlaeche f;
    f.AddPoint(Pt(3500000, 5800000, kTypeSingle));
    f.AddPoint(Pt(3500002, 5800004, kTypeSingle));
    CKuvoDoc doc(app_, ui_);
    ASSERT_TRUE(doc.OnOpenDocument(Write(f, "punkte.prj")));
    // The mean of (3500000, 5800000) and (3500002, 5800004) is (3500001, 5800002), stored as one
    // more single point.
    doc.StoreCentrePoint();
    ASSERT_EQ(doc.project.Count(), 3);
    const oPunkt& m = doc.project.Points()[2];
    EXPECT_EQ(m.name, "Mittelwert");
    EXPECT_EQ(m.x, 3500001);
    EXPECT_EQ(m.y, 5800002);
    EXPECT_EQ(m.type, kTypeSingle);
    EXPECT_GT(m.time, 2451545.0);

    CKuvoDoc empty(app_, ui_);
    // A document without points stores no centre.
    empty.StoreCentrePoint();  // nothing to average: no point at (0, 0)
    EXPECT_EQ(empty.project.Count(), 0);
}

// A scratch folder that is also the settings folder, for tests that make
// their own application context.
class DocumentContext : public ::testing::Test {
protected:
    // A GPX file of one waypoint "A".
    std::string Waypoints(const std::string& name) {
        // Written beside the other scratch files, so the settings folder and the file share one
        // folder.
        const std::string path = tmp.File(name);
        basetest::WriteBytes(path,
                             "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n"
                             "<wpt lat=\"50.1\" lon=\"9.4\"><name>A</name></wpt>\n</gpx>\n");
        return path;
    }

    basetest::TempDir tmp;
    // Declared after tmp, so the config path is taken from a folder that already exists.
    basetest::ScopedEnv config{"KUVO_CONFIG_DIR", tmp.File("config")};
};

// Reloads and closing look at the context's writing flag: it is set for as
// long as a save reports progress and pumps events, and clear afterwards,
// also when the save fails. Two programs' contexts do not share it.
TEST_F(DocumentContext, SavingHoldsReloadsBackOnlyInItsOwnContext) {
    // Records the context's writing flag each time the save reports a status.
    struct FlagUi : test::ScriptedUi {
        const oAppState* app = nullptr;
        std::vector<bool> writing;
        void SetStatus(const std::string& text) override {
            ScriptedUi::SetStatus(text);
            writing.push_back(app->writing);
        }
    };
    oAppState app, other;
    FlagUi ui;
    ui.app = &app;
    CKuvoDoc doc(app, ui);
    // 300 points so the save reports progress while it writes.
    for (int i = 0; i < 300; ++i) doc.project.AddPoint(test::Pt(3500000 + i, 5800000, kTypeSingle));
    ASSERT_TRUE(doc.OnSaveDocument(tmp.File("a.prj")));
    ASSERT_FALSE(ui.writing.empty());
    // Every status shown during the save saw the flag set, and after it the flag is clear again.
    for (bool w : ui.writing) EXPECT_TRUE(w);
    EXPECT_FALSE(app.writing);
    // The other context's flag never changed.
    EXPECT_FALSE(other.writing);

    ui.writing.clear();
    // A save into a missing folder fails and still clears the flag.
    EXPECT_FALSE(doc.OnSaveDocument(tmp.File("fehlt/a.prj")));
    EXPECT_FALSE(app.writing);
}

// A FIFO or a folder named like a track is refused at once instead of
// blocking the program or reading a directory.
TEST_F(DocumentContext, OnlyRegularFilesAreRead) {
    // A FIFO without a writer would block a reader opening it.
    ASSERT_EQ(::mkfifo(tmp.File("pipe.gpx").c_str(), 0600), 0);
    std::filesystem::create_directory(tmp.File("ordner.gpx"));
    oAppState app;
    for (const char* name : {"pipe.gpx", "ordner.gpx"}) {
        test::ScriptedUi ui;
        CKuvoDoc doc(app, ui);
        EXPECT_FALSE(doc.OnOpenDocument(tmp.File(name))) << name;
        ASSERT_FALSE(ui.messages.empty()) << name;
        // Both are refused with the same message as a missing file.
        EXPECT_EQ(ui.messages.back(), "\n\n              Kann Datei nicht \366ffnen !");
    }
}

// A file whose contents the display switches would all hide opens with its
// kinds switched on, and the status bar says which; a file of which anything
// is drawn leaves the switches as the user set them.
TEST_F(DocumentContext, AFileOpensWithWhatItHoldsVisible) {
    const std::string waypoints = Waypoints("wegpunkte.gpx");
    const std::string track = tmp.File("spur.gpx");
    basetest::WriteBytes(track,
                         "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n<trk><trkseg>\n"
                         "<trkpt lat=\"50.1\" lon=\"9.4\"/><trkpt lat=\"50.2\" lon=\"9.5\"/>\n"
                         "</trkseg></trk>\n</gpx>\n");
    // The switches before opening, the switches after, and the last status text.
    const struct Case {
        const std::string& file;
        bool punkte, linie;
        bool punkteAfter, linieAfter;
        const char* status;  // the last status text, "" for the idle text
    } cases[] = {
        {waypoints, false, true, true, true, "Eingeblendet: Punkte"},
        {track, false, false, false, true, "Eingeblendet: Linien"},
        {waypoints, true, false, true, false, ""},
        {track, false, true, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.punkte) + std::to_string(c.linie));
        oAppState app;
        // Keeps the switched settings from being written to the settings file.
        app.persistSettings = false;
        // Descriptions off and view code 0, so only the point and line switches decide what is
        // drawn.
        app.settings.Punkte = c.punkte, app.settings.Linie = c.linie, app.settings.Besch = false;
        app.settings.ViewCode = 0;
        test::ScriptedUi ui;
        CKuvoDoc doc(app, ui);
        ASSERT_TRUE(doc.OnOpenDocument(c.file));
        EXPECT_EQ(doc.settings.Punkte, c.punkteAfter);
        EXPECT_EQ(doc.settings.Linie, c.linieAfter);
        ASSERT_FALSE(ui.statuses.empty());
        EXPECT_EQ(ui.statuses.back(), c.status);
    }
}

TEST_F(DocumentContext, SaveAsProposesTheTitleBesideTheSourceFile) {
    oAppState app;
    test::ScriptedUi ui;
    const std::string gpx = Waypoints("tour.gpx");
    CKuvoDoc doc(app, ui);
    ASSERT_TRUE(doc.OnOpenDocument(gpx));
    // The proposal goes beside the source file with the .prj extension.
    EXPECT_EQ(doc.SaveAsProposal(), tmp.Path() + "/tour.prj");  // the file's name is the title
    doc.project.titel = "Gro\337e Wiese/Nord";
    // The title's '/' becomes '_', and its single Latin-1 byte becomes the two-byte UTF-8 form in
    // the proposed name.
    EXPECT_EQ(doc.SaveAsProposal(), tmp.Path() + "/Gro\xC3\237e Wiese_Nord.prj");
    ui.files = {tmp.File("gespeichert.prj")};
    ASSERT_TRUE(doc.SaveAs());
    // SaveAs proposes the same name, and the folder of the saved file, with its trailing '/',
    // becomes the last save folder.
    EXPECT_EQ(ui.defaultNames.back(), tmp.Path() + "/Gro\xC3\237e Wiese_Nord.prj");
    EXPECT_EQ(app.lastSaveFolder, tmp.Path() + "/");
}

// A source folder the user may not write to (a CD, a colleague's share):
// the folder last saved to instead.
TEST_F(DocumentContext, SaveAsProposesTheLastSaveFolderForAReadOnlySource) {
    oAppState app;
    app.lastSaveFolder = tmp.Path() + "/";
    test::ScriptedUi ui;
    const std::string gpx = Waypoints("tour.gpx");
    std::filesystem::create_directory(tmp.File("cd"));
    const std::string readOnly = tmp.File("cd/tour.gpx");
    std::filesystem::copy_file(gpx, readOnly);
    basetest::ScopedReadOnlyFolder cd(tmp.File("cd"));
    // Some environments cannot take write access away from a folder, and then the test is skipped.
    if (!cd.Active()) GTEST_SKIP() << "no way here to make a folder read-only";
    CKuvoDoc fromCd(app, ui);
    ASSERT_TRUE(fromCd.OnOpenDocument(readOnly));
    // The last save folder replaces the read-only source folder; the name stays the source file's.
    EXPECT_EQ(fromCd.SaveAsProposal(), tmp.Path() + "/tour.prj");
}

// "Layer": a chosen file becomes the shown background layer; cancelling
// keeps the folder with "NO_LAYER", drops the layer and hides it.
TEST_F(DocumentContext, TheLayerFileIsChosenOrDropped) {
    const std::string lay = tmp.File("grenzen.lay");
    // A layer file as plain text.
    basetest::WriteBytes(lay, "900 0\n52.33 9.17\n52.34 9.18\n52.33 9.18\n");
    oAppState app;
    app.persistSettings = false;
    test::ScriptedUi ui;
    CKuvoDoc doc(app, ui);
    // Project and settings in Gauss-Krüger with meridian 9.
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    doc.settings.KoordSystem = kGaussKrueger;
    EXPECT_EQ(doc.LayerItemText(), "kein");

    ui.files = {lay};
    EXPECT_TRUE(doc.ChooseLayerFile());
    // With no layer chosen yet, the pick proposes the *.lay pattern.
    EXPECT_EQ(ui.defaultNames.back(), "*.lay");
    ASSERT_NE(doc.layer, nullptr);
    EXPECT_TRUE(doc.settings.LayerShown);
    EXPECT_EQ(doc.settings.Layer, lay);
    // The chosen file goes into both the document's and the context's settings.
    EXPECT_EQ(app.settings.Layer, lay);
    EXPECT_EQ(doc.LayerItemText(), "Datei: " + lay);

    // No file is queued, so the pick is cancelled; the proposal was the current layer.
    EXPECT_FALSE(doc.ChooseLayerFile());  // cancelled
    EXPECT_EQ(ui.defaultNames.back(), lay);
    EXPECT_EQ(doc.layer, nullptr);
    EXPECT_FALSE(doc.settings.LayerShown);
    // The folder is kept with NO_LAYER as the name, the layer dropped and hidden.
    EXPECT_EQ(doc.settings.Layer, tmp.Path() + "/NO_LAYER");
}

}  // namespace
}  // namespace kuvo
