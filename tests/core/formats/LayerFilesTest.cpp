/*
 * Checks the layer-file and GNSMART writers and the readers that take such files back into a
 * document, using the same calls as the dialogs and the batch program. The save helpers wrap each
 * writer in WriteExportAsking, so an existing target raises the overwrite question on the scripted
 * UI. The tests queue the UI's answers and chosen files, then inspect the questions and messages
 * it records. The fixture reads settings with a temporary config folder. Written clears its target
 * before writing, and ReadWgsFile drives the WGS import command. Documents are built point by
 * point and written, then compared byte for byte or read back and compared point by point.
 */
#include "formats/LayerFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/Registry.h"
#include "formats/WgsFiles.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::AddArea;
using test::Pt;

const std::string kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const std::string kOverwrite = "\334berschreiben der vorhandenen Datei?|Ja|Nein|";

// The writers as "Speichern unter" runs them after its dialog: asking
// before an existing file is replaced. 1 when written.
int SaveLayerFile(CKuvoDoc& doc, const std::string& path) {
    // Maps the result's ok flag to 1 or 0 so both save helpers fit the int(CKuvoDoc&, const
    // std::string&) pointer that Written and the loops over writers take; the empty braces pass
    // default export options.
    return WriteExportAsking(doc, WriteLayerFile, path, {}).ok ? 1 : 0;
}
int SaveGnsmartFile(CKuvoDoc& doc, const std::string& path) {
    return WriteExportAsking(doc, WriteGnsmartFile, path, {}).ok ? 1 : 0;
}

// Opening and the batch program: the layer row's reader, as areas.
int ImportLayerFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("lay"), path); }

// Point types in project order, so a whole layout such as {16, 0, 0} is compared in one
// expectation.
std::vector<int> Types(const CFlaeche& f) {
    std::vector<int> types;
    for (const oPunkt& p : f.Points()) types.push_back(p.type);
    return types;
}

class LayerFiles : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override {
        // Settings changed by a test are not stored; KUVO_CONFIG_DIR already points into the
        // temporary folder when SetUp runs, since config_ is built with the fixture.
        app_.persistSettings = false;
        ReadSettings(app_.settings);
    }

    // A geographic project, so the files show the coordinates as given.
    void Geographic(CKuvoDoc& doc) {
        doc.project.koorType = kGeographic;
        doc.project.meridian = kAutoMeridian;
    }

    std::string Written(int (*writer)(CKuvoDoc&, const std::string&), CKuvoDoc& doc) {
        const std::string path = tmp_.File("out");
        // The same path serves every call, so a file left by the previous case would make the
        // asking writer put the overwrite question; removing it keeps each write unasked.
        std::filesystem::remove(path);
        // EXPECT rather than ASSERT, so a failed write still lets the caller compare whatever
        // bytes are read back.
        EXPECT_EQ(writer(doc, path), 1);
        return basetest::ReadBytes(path);
    }

    // Command 36000 reading the file with its import question; it reads with
    // the project's meridian. 1 when the file became the document's.
    int ReadWgsFile(CKuvoDoc& doc, const std::string& path, bool ask, bool quiet, int meridian) {
        // ask and quiet are only checked, and meridian only appears in the failure message: the
        // command reads with the project's meridian, which for a geographic project does not
        // matter.
        EXPECT_TRUE(ask && !quiet);
        EXPECT_EQ(doc.project.koorType, kGeographic) << meridian;  // where the command's meridian does not matter
        // The scripted file dialog hands the command this path.
        ui_.files = {path};
        CmdImportWgsFile(doc);
        // Success is judged by the document taking over the file's path.
        return doc.filePath == path ? 1 : 0;
    }

    basetest::TempDir tmp_;
    // Members initialise in declaration order, so tmp_ must stay above config_, whose value is
    // built from tmp_.File.
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.File("config")};
    test::ScriptedUi ui_;
};

// --- layer files ------------------------------------------------------------------

TEST_F(LayerFiles, EachRunOfAPointTypeStartsWithASeparator) {
    // Each case gives the point types in order and the exact bytes: latitude (y) then longitude
    // (x) with seven decimals, and a "900 n" separator before each run. A line's start and its
    // points share one "900 0". An area's start gets its own "900 0" and its further points
    // another. Other types write their own type after 900, so the two type-1 points share "900 1".
    struct Case {
        const char* what;
        std::vector<int> types;
        std::string bytes;
    } cases[] = {
        {"a line", {19, 18, 18}, "900 0\n52.0000000 13.0000000\n52.0010000 13.0000000\n52.0020000 13.0000000\n"},
        {"an area",
         {16, 0, 0, 0},
         "900 0\n52.0000000 13.0000000\n"
         "900 0\n52.0010000 13.0000000\n52.0020000 13.0000000\n52.0030000 13.0000000\n"},
        {"single points between areas",
         {16, 0, 1, 1, 16, 0},
         "900 0\n52.0000000 13.0000000\n900 0\n52.0010000 13.0000000\n"
         "900 1\n52.0020000 13.0000000\n52.0030000 13.0000000\n"
         "900 0\n52.0040000 13.0000000\n900 0\n52.0050000 13.0000000\n"},
        {"texts and geocaches",
         {44, 20, 20, 8},
         "900 44\n52.0000000 13.0000000\n900 20\n52.0010000 13.0000000\n52.0020000 13.0000000\n"
         "900 8\n52.0030000 13.0000000\n"},
        {"a line after an area",
         {16, 0, 19, 18},
         "900 0\n52.0000000 13.0000000\n900 0\n52.0010000 13.0000000\n"
         "900 0\n52.0020000 13.0000000\n52.0030000 13.0000000\n"},
        {"nothing", {}, ""},
    };
    // A fresh document per case, each point 0.001 degrees north of the last so every output line
    // is distinct.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        Geographic(doc);
        for (std::size_t i = 0; i < c.types.size(); ++i)
            doc.project.AddPoint(Pt(13.0, 52.0 + 0.001 * static_cast<double>(i), c.types[i]));
        // Even an empty project writes successfully, giving an empty file.
        EXPECT_EQ(Written(SaveLayerFile, doc), c.bytes) << c.what;
    }
    // Written removed each target first, so no case raised the overwrite question.
    EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(LayerFiles, GaussKruegerProjectsAreWrittenInWgs84AndStayAsTheyWere) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    // The square's corners from known WGS84 positions.
    const double lats[] = {52.5, 52.5, 52.501, 52.501}, lons[] = {9.2, 9.201, 9.201, 9.2};
    // The known WGS84 corners are converted into Gauss-Krüger coordinates on meridian 9; the
    // writer has to convert them back.
    CTrans t(0, 9);
    for (int i = 0; i < 4; ++i) {
        double x, y, h;
        t.FromWgs84(kGaussKrueger, 9, lats[i], lons[i], 0, x, y, h);
        // The first corner starts the area, the other three continue it.
        doc.project.AddPoint(Pt(x, y, i == 0 ? kTypeNewArea : kTypeAreaPoint));
    }
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    // A recognisable undo step; afterwards it must still be the newest, with its one point named
    // "Undo", so the writer neither pushed nor dropped a history step.
    CFlaeche marker;
    marker.AddPoint(Pt(1, 2, kTypeSingle, "Undo"));
    doc.history.Push(marker, "Marke");
    // A copy of the coordinates, to show the conversion did not change the project's own points.
    const std::vector<oPunkt> before(doc.project.Points().begin(), doc.project.Points().end());

    const std::string text = Written(SaveLayerFile, doc);
    double lat, lon;
    // The first corner follows the first separator; 2e-7 degrees allows for the round trip through
    // the projection and the seven written decimals.
    ASSERT_EQ(std::sscanf(text.c_str(), "900 0\n%lf %lf\n", &lat, &lon), 2);
    EXPECT_NEAR(lat, 52.5, 2e-7);
    EXPECT_NEAR(lon, 9.2, 2e-7);

    ASSERT_EQ(doc.project.Points().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(doc.project.Points()[i].x, before[i].x);
        EXPECT_EQ(doc.project.Points()[i].y, before[i].y);
    }
    EXPECT_EQ(doc.project.koorType, kGaussKrueger);
    ASSERT_EQ(doc.history.Newest().Count(), 1);
    EXPECT_EQ(doc.history.Newest().Unpacked().Point(0).name.str(), "Undo");
}

TEST_F(LayerFiles, SavingAsLayerKeepsTheUndoStep) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    // A non-default tolerance mode, checked after the undo to show Save As left it alone.
    doc.project.tolMode = 1;
    doc.project.SetToleranceRule(1);
    test::AddSquare(doc.project, 3500000, 5800000, 100);
    test::AddSquare(doc.project, 3500200, 5800000, 100);
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    // The undo snapshot holds both squares before the second is deleted.
    doc.TakeUndoSnapshot("Fl\344che l\xF6schen");
    // Each removal moves the next point down to index 4, so four removals take points 4 to 7, the
    // second square (the count going from 8 to 4 bears this out).
    for (int i = 0; i < 4; ++i) doc.project.RemovePoint(4);  // delete the second area
    doc.project.Recompute(Remeasure::kExtentAndFigures);

    for (const char* name : {"feld.lay", "feld.dat"}) {
        ui_.files = {tmp_.File(name)};
        // Save As picks the format from the extension, .lay and then .dat; neither may use up the
        // undo step.
        EXPECT_TRUE(doc.SaveAs()) << name;
        EXPECT_TRUE(std::filesystem::exists(tmp_.File(name)));
    }
    EXPECT_EQ(doc.project.Count(), 4);
    // Undo must still restore the snapshot taken before the deletion.
    doc.Undo();
    EXPECT_EQ(doc.project.Count(), 8);  // the deleted area comes back
    EXPECT_EQ(doc.project.tolMode, 1);
}

TEST_F(LayerFiles, SavingAsOverAnExistingLayerFileAsksFirst) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    doc.project.AddPoint(Pt(13, 52, kTypeSingle));
    for (const char* name : {"alt.lay", "alt.dat"}) {
        const std::string path = tmp_.File(name);
        basetest::WriteBytes(path, "alt");
        // Cleared per name so each extension is shown to ask exactly once.
        ui_.questions.clear();
        ui_.files = {path};
        // 2 keeps the old file: Save As reports failure and the bytes stay "alt".
        ui_.answers = {2};
        EXPECT_FALSE(doc.SaveAs()) << name;
        EXPECT_EQ(basetest::ReadBytes(path), "alt");
        EXPECT_EQ(ui_.questions, std::vector<std::string>{kOverwrite});
    }
    // Refusing to overwrite is not an error and shows no message.
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(LayerFiles, AnExistingFileIsReplacedOnlyAfterYes) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    doc.project.AddPoint(Pt(13, 52, kTypeSingle));
    for (auto writer : {SaveLayerFile, SaveGnsmartFile}) {
        // A name without extension: the writer is called directly, not chosen by Save As.
        const std::string path = tmp_.File("alt");
        basetest::WriteBytes(path, "alt");
        ui_.questions.clear();
        ui_.answers = {2};
        EXPECT_EQ(writer(doc, path), 0);
        EXPECT_EQ(basetest::ReadBytes(path), "alt");
        ui_.answers = {1};
        EXPECT_EQ(writer(doc, path), 1);
        EXPECT_NE(basetest::ReadBytes(path), "alt");
        // Both calls asked, the refused one and the accepted one.
        EXPECT_EQ(ui_.questions, (std::vector<std::string>{kOverwrite, kOverwrite}));
    }
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(LayerFiles, AFailedWriteKeepsThePreviousFileAndTheProject) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    // 200 line points make both files far larger than the 1000-byte limit below; the layer file
    // alone needs 22 bytes per coordinate line.
    for (int i = 0; i < 200; ++i) doc.project.AddPoint(Pt(13, 52 + i * 1e-4, i == 0 ? kTypeNewLine : kTypeLine));
    CFlaeche marker;
    marker.AddPoint(Pt(1, 2, kTypeSingle, "Undo"));
    doc.history.Push(marker, "Marke");
    for (auto writer : {SaveLayerFile, SaveGnsmartFile}) {
        const std::string path = tmp_.File("alt");
        basetest::WriteBytes(path, "alt");
        // The folder listing before the write must equal the one after it, so a failed write
        // leaves no partial or extra file behind.
        const std::vector<std::string> before = basetest::FolderEntries(tmp_.Path());
        // 1 accepts the overwrite question, so the write is really attempted.
        ui_.answers = {1};
        {
            // The limit lasts only for this block, so the next write fails only for its missing
            // folder.
            basetest::ScopedFileSizeLimit limit(1000);
            EXPECT_EQ(writer(doc, path), 0);
        }
        EXPECT_EQ(basetest::ReadBytes(path), "alt");
        EXPECT_EQ(basetest::FolderEntries(tmp_.Path()), before);
        // The folder "kein" does not exist; no question is asked since no file exists there.
        EXPECT_EQ(writer(doc, tmp_.File("kein/ordner.lay")), 0);
    }
    // One message per failure, in order, for each of the two writers.
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{basetest::kCannotWriteFull, basetest::kCannotWriteNoFolder,
                                                      basetest::kCannotWriteFull, basetest::kCannotWriteNoFolder}));
    // Failing writes touch neither the points nor the newest undo step.
    EXPECT_EQ(doc.project.Count(), 200);
    EXPECT_EQ(doc.history.Newest().Count(), 1);
}

// --- GNSMART files ---------------------------------------------------------------

TEST_F(LayerFiles, GnsmartFilesHoldAreasAndLinesOnly) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    // A single point and, below, a base point: neither appears in the output.
    doc.project.AddPoint(Pt(8.5, 48.25, kTypeSingle, "E"));
    // Five line points whose latitudes step by 0.000001, visible in the sixth written decimal.
    for (int i = 0; i < 5; ++i)
        doc.project.AddPoint(Pt(13.0 + 0.0001 * i, 52.123456 + 0.000001 * i, i == 0 ? kTypeNewLine : kTypeLine));
    doc.project.AddPoint(Pt(8.5, 48.25, kTypeBase, "B"));
    // The three-corner area becomes a block headed "3 1 ..."; the subtraction point and the loose
    // area point after it are left out.
    AddArea(doc.project, {{9.0, 50.0}, {9.1, 50.0}, {9.1, 50.1}});
    doc.project.AddPoint(Pt(9.05, 50.05, kTypeSubtraction));
    doc.project.AddPoint(Pt(9.06, 50.05, kTypeAreaPoint));  // loose: no start point before it
    doc.project.AddPoint(Pt(-70.25, -33.5, kTypeNewLine));  // a line of one point
    // Each block has a header starting with its point count, then latitude and longitude with six
    // decimals, CRLF endings and an empty line after it; the one-point line still gets its own
    // block.
    EXPECT_EQ(Written(SaveGnsmartFile, doc),
              "5 1 0x258025\r\n"
              "52.123456 13.000000\r\n52.123457 13.000100\r\n52.123458 13.000200\r\n"
              "52.123459 13.000300\r\n52.123460 13.000400\r\n"
              "\r\n"
              "3 1 0x258025\r\n"
              "50.000000 9.000000\r\n50.000000 9.100000\r\n50.100000 9.100000\r\n"
              "\r\n"
              "1 1 0x258025\r\n"
              "-33.500000 -70.250000\r\n"
              "\r\n");
}

TEST_F(LayerFiles, GnsmartFilesReadBackAsAreasAndLines) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    AddArea(doc.project, {{9.0, 50.0}, {9.1, 50.0}, {9.1, 50.1}});
    AddArea(doc.project, {{9.2, 50.0}, {9.3, 50.0}, {9.3, 50.1}, {9.2, 50.1}});
    const std::string path = tmp_.File("netz.dat");
    ASSERT_EQ(SaveGnsmartFile(doc, path), 1);

    CKuvoDoc back(app_, ui_);
    Geographic(back);
    // Here 2 picks the area; the layer command further down uses 1 for it.
    ui_.answers = {2};  // Fläche
    ASSERT_EQ(ReadWgsFile(back, path, true, false, kAutoMeridian), 1);
    // Seven points: the three- and four-corner areas, each with its start first.
    EXPECT_EQ(Types(back.project), (std::vector<int>{16, 0, 0, 16, 0, 0, 0}));
    // The corners have at most one decimal, so six written decimals bring them back within 1e-12.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(back.project.Points()[i].x, doc.project.Points()[i].x, 1e-12);
}

// --- importing layer files ---------------------------------------------------------

TEST_F(LayerFiles, ImportedAsAreasEverySeparatorStartsAnArea) {
    const std::string path = tmp_.File("rand.lay");
    // Two separator-led areas, then a text line and a line with one number, both skipped, then a
    // separator with a huge number that still starts a one-point area.
    basetest::WriteBytes(path,
                         "900 0\n52.5000000 13.2500000\n52.5000000 13.2600000\n52.5100000 13.2600000\n"
                         "900 0\n52.6 13.3\n52.6 13.31\n52.61 13.31\n"
                         "Rand Nord\n"
                         "52.62\n"
                         "900 1e300\n52.7 13.4\n");
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    ASSERT_EQ(ImportLayerFile(doc, path), 1);
    // The first area, too, begins with its start point.
    EXPECT_EQ(Types(doc.project), (std::vector<int>{16, 0, 0, 16, 0, 0, 16}));
    const oPunkt& p = doc.project.Points()[0];
    EXPECT_EQ(p.x, 13.25);
    EXPECT_EQ(p.y, 52.5);
    EXPECT_EQ(p.height, 0);
    EXPECT_EQ(p.time, 0);
    // Fields the file cannot give take the reader's defaults, checked on the first point.
    EXPECT_EQ(p.solution, 2);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_TRUE(p.code.empty() && p.name.empty());
}

TEST_F(LayerFiles, ImportKindsOfTheLayerCommand) {
    // answer picks the kind in the command's question (1 area, 2 line); types follow the
    // document's one existing point. In {2, "52 13\n52 13.1\n900 0\n53 13\n"} the points before
    // any separator become line points without a start, and the separator starts a new line: 18,
    // 18, 19. In the last case the "900 1" block's point is an area start of its own, and the "900
    // 0" pair after it is read as the writer lays out areas.
    struct Case {
        int answer;
        std::string file;
        std::vector<int> types;
    } cases[] = {
        {1, "900 0\n52 13\n52 13.1\n900 0\n53 13\n53 13.1\n", {16, 0, 16, 0}},
        {2, "900 0\n52 13\n52 13.1\n900 0\n53 13\n53 13.1\n", {19, 18, 19, 18}},
        {1, "52 13\n52 13.1\n", {16, 0}},  // a plain list without separator
        {2, "52 13\n52 13.1\n900 0\n53 13\n", {18, 18, 19}},
        // As the writer lays out areas: a separator between the start point
        // and the other points continues the area.
        {1, "900 0\n52 13\n900 0\n52 13.1\n900 0\n53 13\n900 0\n53 13.1\n53.1 13.1\n", {16, 0, 16, 0, 0}},
        {2, "900 0\n52 13\n900 0\n52 13.1\n900 0\n53 13\n900 0\n53 13.1\n53.1 13.1\n", {19, 18, 19, 18, 18}},
        {1, "900 1\n50 8\n900 0\n52 13\n900 0\n52 13.1\n52.1 13.1\n", {16, 16, 0, 0}},
    };
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        Geographic(doc);
        // An existing point stays first: the import appends.
        doc.project.AddPoint(Pt(8, 50, kTypeSingle, "alt"));
        // Switched off so the command's switching them on is seen.
        doc.settings.Area = doc.settings.Linie = doc.settings.LayerShown = false;
        const std::string path = tmp_.File("l.lay");
        basetest::WriteBytes(path, c.file);
        ui_.files = {path};
        ui_.answers = {c.answer};
        ui_.questions.clear();
        CmdImportLayerFile(doc);
        std::vector<int> expected = {kTypeSingle};
        expected.insert(expected.end(), c.types.begin(), c.types.end());
        EXPECT_EQ(Types(doc.project), expected) << c.file;
        // One question per run, its answer options after the bars.
        EXPECT_EQ(ui_.questions, std::vector<std::string>{" Import als|Fl\344che|Linie|"});
        EXPECT_EQ(doc.settings.Area, c.answer == 1);
        EXPECT_EQ(doc.settings.Linie, c.answer == 2);
        EXPECT_TRUE(doc.settings.LayerShown);
        // diffStart is checked as 1 with one point in the project before the import.
        EXPECT_EQ(doc.project.diffStart, 1);
        // The undo copy holds the project before the import, with its one point.
        EXPECT_EQ(doc.history.Newest().Count(), 1);
        // The document takes the imported file as its own, with extension "lay", and counts as
        // modified.
        EXPECT_EQ(doc.fileExt, "lay");
        EXPECT_EQ(doc.filePath, path);
        EXPECT_TRUE(doc.IsModified());
    }
    // The dialog's filter and default name, recorded on the first run.
    EXPECT_EQ(ui_.filters.front(), "Import Layer (*.lay)|*.lay|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(ui_.defaultNames.front(), "*.lay");
}

TEST_F(LayerFiles, GnsmartFilesImportWithTheirRunsAndWithoutHeaderVertices) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    AddArea(doc.project, {{9.0, 50.0}, {9.1, 50.0}, {9.1, 50.1}});
    doc.project.AddPoint(Pt(9.5, 50.5, kTypeNewLine));
    doc.project.AddPoint(Pt(9.6, 50.5, kTypeLine));
    AddArea(doc.project, {{9.2, 50.0}, {9.3, 50.0}, {9.3, 50.1}, {9.2, 50.1}});
    const std::string path = tmp_.File("netz.dat");
    // A three-corner area, a two-point line and a four-corner area.
    ASSERT_EQ(SaveGnsmartFile(doc, path), 1);

    CKuvoDoc back(app_, ui_);
    Geographic(back);
    ui_.files = {path};
    ui_.answers = {1};  // Fläche
    // The block headers do not become vertices (the counts match), and the line comes back as an
    // area since 1 was chosen.
    CmdImportLayerFile(back);
    // The three-corner area, the former line as a two-point area, then the four-corner area.
    EXPECT_EQ(Types(back.project), (std::vector<int>{16, 0, 0, 16, 0, 16, 0, 0, 0}));
    ASSERT_EQ(back.project.Count(), doc.project.Count());
    for (std::size_t i = 0; i < doc.project.Points().size(); ++i) {
        // Exact equality: one-decimal values survive six written decimals unchanged.
        EXPECT_EQ(back.project.Points()[i].x, doc.project.Points()[i].x);
        EXPECT_EQ(back.project.Points()[i].y, doc.project.Points()[i].y);
    }
}

TEST_F(LayerFiles, LayerCommandThatEndsEarly) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    doc.project.AddPoint(Pt(8, 50, kTypeSingle, "alt"));
    CmdImportLayerFile(doc);  // no file chosen
    const std::string path = tmp_.File("l.lay");
    basetest::WriteBytes(path, "52 13\n");
    ui_.files = {path};
    // 0 cancels the kind question.
    ui_.answers = {0};
    CmdImportLayerFile(doc);  // question cancelled
    // No undo copy was taken for the cancelled run.
    EXPECT_EQ(doc.history.Newest().Count(), 0);
    ui_.files = {tmp_.File("fehlt.lay")};
    ui_.answers = {1};
    CmdImportLayerFile(doc);  // cannot be opened: said so
    // Only the missing file produced a message; the empty file choice and the cancel were silent.
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgCannotOpen});
    // After the three early ends, the project, its modified flag and its file path are as before.
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.filePath.empty());
}

TEST_F(LayerFiles, ImportedLayersLandInTheProjectZone) {
    const std::string path = tmp_.File("rand.lay");
    // A field on 12.3 degrees east: zone 33 on its own, the project is in 32.
    basetest::WriteBytes(path, "900 0\n51.3 12.3\n51.3 12.31\n51.31 12.31\n");
    struct Case {
        int kind, meridian, zoneDigits;
    } cases[] = {{kUtm, 9, 32}, {kUtm, 15, 33}, {kGaussKrueger, 9, 3}, {kGaussKrueger, 12, 4}};
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = static_cast<KoordSystem>(c.kind);
        doc.project.meridian = c.meridian;
        // No geographic type here, so the import converts into the project's system on its
        // meridian.
        ASSERT_EQ(ImportLayerFile(doc, path), 1);
        ASSERT_EQ(doc.project.Count(), 3);
        // Every point lands in the project's zone, and the meridian stays unchanged.
        for (const oPunkt& p : doc.project.Points()) EXPECT_EQ(static_cast<int>(p.x / 1000000), c.zoneDigits);
        EXPECT_EQ(doc.project.meridian, c.meridian);
    }
}

TEST_F(LayerFiles, AreasSurviveTheRoundTripThroughALayerFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    test::AddSquare(doc.project, 3500000, 5800000, 100);
    test::AddSquare(doc.project, 3500300, 5800000, 50);
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = tmp_.File("feld.lay");
    // Written as WGS84 degrees and converted back on reading.
    ASSERT_EQ(SaveLayerFile(doc, path), 1);

    CKuvoDoc back(app_, ui_);
    back.project.koorType = kGaussKrueger;
    back.project.meridian = 9;
    ASSERT_EQ(ImportLayerFile(back, path), 1);
    // Recompute so area and areaCount reflect the points read.
    back.project.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(Types(back.project), Types(doc.project));
    for (std::size_t i = 0; i < doc.project.Points().size(); ++i) {
        // Within 0.01 after two conversions and seven written decimals.
        EXPECT_NEAR(back.project.Points()[i].x, doc.project.Points()[i].x, 0.01);
        EXPECT_NEAR(back.project.Points()[i].y, doc.project.Points()[i].y, 0.01);
    }
    EXPECT_EQ(back.project.areaCount, 2);
    // Tolerance 2.0 for the sum of the two areas.
    EXPECT_NEAR(back.project.area, doc.project.area, 2.0);
}

TEST_F(LayerFiles, TheBackgroundLayerReadsTheWrittenFile) {
    CKuvoDoc doc(app_, ui_);
    Geographic(doc);
    AddArea(doc.project, {{13.0, 52.0}, {13.1, 52.0}, {13.1, 52.1}});
    const std::string path = tmp_.File("hinter.lay");
    ASSERT_EQ(SaveLayerFile(doc, path), 1);
    CLayer layer;
    ASSERT_EQ(layer.Load(path), 5);  // two separators and three vertices
    // Index 0 is the first separator, stored with 900 as latitude; index 1 is the area's start
    // corner, given as {13.0, 52.0}, longitude first.
    EXPECT_EQ(layer.vertices[1].lat, 52.0);
    EXPECT_EQ(layer.vertices[1].lon, 13.0);
    EXPECT_EQ(layer.vertices[0].lat, 900);
}

}  // namespace
}  // namespace kuvo
