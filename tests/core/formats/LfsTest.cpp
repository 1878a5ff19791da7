/*
 * Checks the LFS point-list writer through WriteExport, directly with a string sink, and through
 * the export command with its file dialog and overwrite question. Each test starts a reset
 * Gauss-Krüger project in a fresh document. The expected lines show fixed columns: each coordinate
 * reduced by its whole millions with three decimals, a blank gap, the code's first six characters
 * right-aligned, and a fixed tail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "doc/FormatCommands.h"
#include "formats/Lfs.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Pt;
using test::ScriptedUi;

// The writer through the document layer: the file written atomically, the
// writer's message shown.
int ExportLfs(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    return WriteExport(doc, WriteLfs, path, options).ok ? 1 : 0;
}

const std::string kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const std::string kNoPoints = "\n\n\nKeine Punkte vorhanden!";
const std::string kFilter = "LFS-Datei (*.lfs)|*.lfs|Alle Dateien (*.*)|*.*|";
const std::string kTail = " 2     1\r\n";
const std::string kGap(19, ' ');  // an empty text in 15 columns and four blanks

oPunkt Coded(double x, double y, int type, const char* code) {
    oPunkt p = Pt(x, y, type);
    p.code = code;
    return p;
}

class LfsExport : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override {
        ReadSettings(app_.settings);
        doc_ = std::make_unique<CKuvoDoc>(app_, ui_);
        // Reset empties the project; Gauss-Krüger makes the writer reduce coordinates, while
        // geographic degrees are written as they are.
        doc_->project.Reset();
        doc_->project.koorType = kGaussKrueger;
    }
    void TearDown() override { doc_.reset(); }

    std::string Export() {
        const std::string path = tmp_.File("punkte.lfs");
        EXPECT_EQ(ExportLfs(*doc_, path, {}), 1);
        return basetest::ReadBytes(path);
    }

    basetest::TempDir tmp_;
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.Path() + "/config"};
    ScriptedUi ui_;
    std::unique_ptr<CKuvoDoc> doc_;
};

TEST_F(LfsExport, PointGivesReducedCoordinatesAndItsCodeInFixedColumns) {
    doc_->project.AddPoint(Coded(4512345.678, 5812345.1, kTypeSingle, "P17"));
    // Trace: 4512345.678 loses 4000000 and prints as 512345.678, 5812345.1 as 812345.100; "P17"
    // fills the six code columns from the right.
    EXPECT_EQ(Export(), "512345.678 812345.100" + kGap + "   P17" + kTail);
}

TEST_F(LfsExport, LinesOfEveryKindOfPoint) {
    CFlaeche& f = doc_->project;
    f.AddPoint(Coded(4512300, 5812300, kTypeNewArea, "Start"));  // type 16: left out
    f.AddPoint(Coded(4512345.678, 5812345.1, kTypeAreaPoint, "Grenzstein"));
    // Reduction leaves 0.5 and 0.25, and an empty code gives six blanks.
    f.AddPoint(Coded(4000000.5, 5000000.25, kTypeSubtraction, ""));
    f.AddPoint(Coded(4512500, 5812500, kTypeText, "Txt"));     // left out
    f.AddPoint(Coded(4512600, 5812600, kTypeNewLine, "Weg"));  // left out
    f.AddPoint(Coded(4512345.5, 5812345.5, kTypeBase, "B1"));
    f.AddPoint(Coded(-4512345.678, 345.5, kTypeSingle, "neg"));
    EXPECT_EQ(Export(),
              "512345.678 812345.100" + kGap + "Grenzs" + kTail +  // the code's first six characters
                  "     0.500      0.250" + kGap + "      " + kTail + "512345.500 812345.500" + kGap + "    B1" +
                  kTail +
                  // Truncation toward zero: the sign stays, only the whole millions go.
                  "-512345.678    345.500" + kGap + "   neg" + kTail);
}

TEST_F(LfsExport, GeographicProjectsKeepTheirDegreesAndHugeValuesStayDefined) {
    doc_->project.koorType = kGeographic;
    doc_->project.AddPoint(Coded(13.5, 52.25, kTypeSingle, "G"));
    // At 1e300 the reduction must still give a defined number, below a million in magnitude, with
    // the sign of -1e300 kept.
    doc_->project.AddPoint(Coded(1e300, -1e300, kTypeSingle, "H"));
    const std::string out = Export();
    const std::string first = "    13.500     52.250" + kGap + "     G" + kTail;
    ASSERT_EQ(out.substr(0, first.size()), first);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + first.size(), "%lf %lf", &x, &y), 2);
    EXPECT_LT(std::fabs(x), 1000000);
    EXPECT_LT(std::fabs(y), 1000000);
    EXPECT_LE(y, 0);
}

TEST_F(LfsExport, AFailedWriteIsReportedAndKeepsTheOldFile) {
    // Fifty lines overrun the 100-byte limit.
    for (int i = 0; i < 50; ++i) doc_->project.AddPoint(Coded(4512345 + i, 5812345, kTypeSingle, "P"));
    const std::string path = tmp_.File("alt.lfs");
    basetest::WriteBytes(path, "alte Liste");
    // Entries before must equal those after, so the failed write leaves no extra file.
    const std::vector<std::string> before = basetest::FolderEntries(tmp_.Path());
    {
        basetest::ScopedFileSizeLimit limit(100);
        EXPECT_EQ(ExportLfs(*doc_, path, {}), 0);
    }
    EXPECT_EQ(basetest::ReadBytes(path), "alte Liste");
    EXPECT_EQ(basetest::FolderEntries(tmp_.Path()), before);
    EXPECT_EQ(ExportLfs(*doc_, tmp_.File("kein/ordner/x.lfs"), {}), 0);
    // One message per failure: full disk first, then missing folder.
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{basetest::kCannotWriteFull, basetest::kCannotWriteNoFolder}));
}

// The batch program has no dialog to refuse an empty project: the writer does.
TEST_F(LfsExport, AnEmptyProjectIsRefusedWithoutAByte) {
    CStringSink sink;
    // Called without document or UI: the result carries the message and the sink stays empty.
    const oWriteResult r = WriteLfs(doc_->project, {}, sink);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kNoPoints);
    EXPECT_TRUE(sink.data.empty());
}

TEST_F(LfsExport, CommandOffersTheTitleAndAsksBeforeOverwriting) {
    // No points: the message comes before any file dialog.
    CmdExportLfs(*doc_);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoPoints});
    EXPECT_TRUE(ui_.filters.empty());

    doc_->project.AddPoint(Coded(4512345.678, 5812345.1, kTypeSingle, "P17"));
    // The title decides the default name: an empty one gives Kuvo.lfs, and "FELD am Bach" gives
    // "Feld am bach.lfs".
    for (const auto& [titel, name] : {std::pair{"", "Kuvo.lfs"}, std::pair{"FELD am Bach", "Feld am bach.lfs"}}) {
        doc_->project.titel = titel;
        const std::string path = tmp_.File("ziel.lfs");
        basetest::WriteBytes(path, "alt");
        // A fresh scripted UI per title, so the recorded lists hold this round only.
        ui_ = ScriptedUi{};
        ui_.files = {path, path};
        ui_.answers = {2, 1};  // "Nein", then "Ja"
        CmdExportLfs(*doc_);
        EXPECT_EQ(basetest::ReadBytes(path), "alt");
        CmdExportLfs(*doc_);
        EXPECT_EQ(basetest::ReadBytes(path), "512345.678 812345.100" + kGap + "   P17" + kTail);
        EXPECT_EQ(ui_.defaultNames, (std::vector<std::string>{name, name}));
        EXPECT_EQ(ui_.filters, (std::vector<std::string>{kFilter, kFilter}));
        // Each run asked once, since the file existed both times.
        EXPECT_EQ(ui_.questions.size(), 2u);
    }
    // Exporting does not mark the document modified.
    EXPECT_FALSE(doc_->IsModified());
}

}  // namespace
}  // namespace kuvo
