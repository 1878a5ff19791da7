/*
 * Exercises a coordinate-list writer and reader by writing a project to a real file, reading the
 * bytes back, and feeding hand-written lists into fresh documents. The CoordinateList fixture
 * gives each test a temporary folder, a config directory set through the environment, and a
 * scripted UI that records messages, questions, filters and default names. Its Export and Import
 * helpers always go through a file on disk, so line endings and byte content are checked exactly.
 * Later groups drive the export, import and project-edit commands through scripted answers.
 * EditProject swaps in an EditorUi that plays the external editor and redirects TMPDIR into the
 * temporary folder.
 */
#include "formats/CoordinateList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/TagScan.h"
#include "doc/FormatCommands.h"
#include "formats/FormatSupport.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::AddHole;
using test::AddSquare;
using test::Pt;

// The writer and the reader through the document layer, as the batch
// program writes and reads a list: the writer's message is shown.
int ExportCoordinateList(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    // The writer's ok flag becomes 1 or 0. On failure the message reaches the document's UI, which
    // is why FailedExportReportsAndKeepsTheOldFile finds it in ui_.messages rather than in the
    // return value.
    return WriteExport(doc, WriteCoordinateList, path, options).ok ? 1 : 0;
}

// The reader through the document layer; the result stays in lastRead.
int ImportCoordinateList(CKuvoDoc& doc, const std::string& path) {
    // The whole read result is stored in doc.lastRead so tests can check its examined and
    // unreadable counts afterwards. The status is 1 for a read list and -1 for a missing path or a
    // folder, as ImportAppendsToTheProject expects.
    doc.lastRead = ReadIntoProject(doc, ReadCoordinateList, path, ReadOptionsFor(doc, path));
    return doc.lastRead.status;
}

// The comment block that opens every "status" list. Each line starts with '#' and ends with CRLF,
// and it holds the angle-bracket tags that point lines carry. PointLines skips it by its leading
// '#'.
const std::string kTypeTable =
    "# Punkttypen:\r\n"
    "# <Flp>             Fl\344chenpunkt     <Ezp>     Einzelpunkt\r\n"
    "# <Bas>             Basisstation     <>     \r\n"
    "# <Abz>             Abzugsfl\344che     <>     \r\n"
    "# <NFl>              neue Fl\344che     <>     \r\n"
    "# <Lin>                    Linie     <NLi>     neue Linie\r\n"
    "# <Tra>                 GC Tradi     <Mul>     GC Multi\r\n"
    "# <Unk>               GC Unknown     <Ear>     GC Earth\r\n"
    "# <Evn>                 GC Event     <Vir>     GC Virtuel\r\n"
    "# <Let>            GC Letter Box     <Web>     GC WebCam\r\n"
    "# <Whe>               GC Wherigo     <Tra>     GC Trash\r\n"
    "# <Meg>                  GC Mega     <MyC>     GC My Finds\r\n"
    "# <Own>                   GC Own     <Rot>     Kreis rot\r\n"
    "# <Gel>               Kreis gelb     <Gru>     Kreis gr\374n\r\n"
    "# <Bla>               Kreis blau     <Wei>     Kreis leer\r\n"
    "# <TRt>              Dreieck rot     <TGe>     Dreieck gelb\r\n"
    "# <TGr>             Dreieck gr\374n     <TBl>     Dreieck blau\r\n"
    "# <TWe>             Dreieck leer     <Umk>     Umkreis\r\n"
    "# <Txt>                     Text     <QRt>     Quadrat rot\r\n"
    "# <QGe>             Quadrat gelb     <QGr>     Quadrat gr\374n\r\n"
    "# <QBl>             Quadrat blau     <QWe>     Quadrat leer\r\n"
    "# <Uml>             Umkreis leer\r\n";

const std::string kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
// The message expected when the import command cannot open the chosen file.
const std::string kCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";

// Builds the Julian date that a point's time field holds. Round-trip checks compare with a
// tolerance of 0.5/86400, which is half a second expressed in days, because the list writes whole
// seconds.
double Jd(int day, int month, int year, int h, int m, int s) { return ToJulian(day, month, year, HoursOf(h, m, s)); }

// The point lines of a list (no comments, no keyword lines).
std::vector<std::string> PointLines(const std::string& list) {
    // Splits on '\n' only, so CRLF and LF lists both come through. The stray '\r' is handled per
    // line below.
    std::vector<std::string> lines;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF lines, so "1 ... M=0\r" compares equal to "1 ... M=0".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Keeps only non-empty lines whose first character is neither '#' (type table) nor '$'
        // (project keywords). Size checks against point counts rely on this.
        if (!line.empty() && line[0] != '#' && line[0] != '$') lines.push_back(line);
    }
    return lines;
}

// Fixture shared by the format and command tests. Member order matters: tmp_ is built before dir_
// reads its path, and config_ uses dir_, so all three are initialised top to bottom as declared.
class CoordinateList : public ::testing::Test {
protected:
    oAppState app_;
    // Data members, including the KUVO_CONFIG_DIR override, are constructed before SetUp runs, so
    // the environment variable is already set when the settings are read.
    void SetUp() override { ReadSettings(app_.settings); }

    // Every file a test touches lives inside the per-test temporary folder.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the project with the given form and returns the file's bytes.
    std::string Export(CKuvoDoc& doc, const std::string& form) {
        // Always the same name, so each call overwrites the last export. Some tests later reread
        // Path("export.asc") directly instead of the returned string.
        const std::string path = Path("export.asc");
        ExportOptions options;
        // An empty form leaves the option unset, so the writer's own default applies.
        // StatusForm... shows that default equals "status".
        if (!form.empty()) options["form"] = form;
        // EXPECT rather than ASSERT, so the file's bytes are still returned and compared even when
        // the write failed.
        EXPECT_EQ(ExportCoordinateList(doc, path, options), 1);
        return basetest::ReadBytes(path);
    }

    // Reads `bytes` as a list into the document.
    void Import(CKuvoDoc& doc, const std::string& bytes) {
        const std::string path = Path("import.asc");
        // The bytes are written unchanged, so a test decides the line endings and encodings the
        // reader sees.
        basetest::WriteBytes(path, bytes);
        EXPECT_EQ(ImportCoordinateList(doc, path), 1);
    }

    // The temporary folder must outlive every path built from it; it is declared first, so it is
    // destroyed last among these members.
    basetest::TempDir tmp_;
    const std::string dir_ = tmp_.Path();
    // Scoped, so the config directory override is undone when the fixture is torn down.
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", dir_ + "/config"};
    test::ScriptedUi ui_;
};

// A Gauss-Krüger hectare on the central meridian with full project data.
void MakeHectare(CFlaeche& f) {
    // Meridian 9 together with the easting 3499950..3500050 puts the square around the 3500000
    // line used below.
    f.koorType = kGaussKrueger;
    f.meridian = 9;
    // A 100 m square whose corners start at (3499950, 5800000): 100 × 100 gives the 10000 m² that
    // is printed as 1.0000 ha, and the four sides give the 400.00 m perimeter.
    AddSquare(f, 3499950, 5800000, 100);
    f.titel = "Feld Nord";
    f.datum = "01.02.2024";
    f.betrieb = "Hof";
    f.flur = "12";
    f.schlag = "7";
    f.regNr = "DE123";
    f.version = 4.2f;
    // soll of 10000 m² equals the measured area, which is why the tolerance line below reports it
    // as inside.
    f.soll = 10000;
    // Fills the area, perimeter and tolerance figures that the $IST, $UMRING and $TOLERANZ lines
    // print. Without it those fields would not hold the square's values.
    f.Recompute(Remeasure::kExtentAndFigures);
}

// Pins the full byte layout of the "status" form: type table, keyword lines padded to a fixed
// column, then one point line per vertex.
TEST_F(CoordinateList, StatusFormStartsWithTheTypeTableAndTheProjectData) {
    CKuvoDoc doc(app_, ui_);
    MakeHectare(doc.project);
    // In the $TOLERANZ line, 500.0 is 5.00% of the 10000 m² target. The unnamed vertices are
    // written under their 1-based position; the first carries <NFl> and the rest <Flp>.
    const std::string expected = kTypeTable +
                                 "$PROJEKT       Feld Nord\r\n"
                                 "$DATUM         01.02.2024\r\n"
                                 "$BETRIEB       Hof\r\n"
                                 "$FLUR          12\r\n"
                                 "$SCHLAG        7\r\n"
                                 "$REGNR         DE123\r\n"
                                 "$RECHNER        4.20 PC\r\n"
                                 "$SOLL              1.0000 ha\r\n"
                                 "$IST               1.0000 ha\r\n"
                                 "$UMRING            400.00 m\r\n"
                                 "$TOLERANZ          1.2500     500.0 m\xB2/5.00%  innerhalb Toleranz   \r\n"
                                 // name (the position), X, Y, height, tag, solution 0
                                 "1            3499950     5800000    100.000  <NFl>  M=0\r\n"
                                 "2            3500050     5800000    100.000  <Flp>  M=0\r\n"
                                 "3            3500050     5800100    100.000  <Flp>  M=0\r\n"
                                 "4            3499950     5800100    100.000  <Flp>  M=0\r\n";
    EXPECT_EQ(Export(doc, "status"), expected);
    // An empty form must give byte-identical output to "status".
    EXPECT_EQ(Export(doc, ""), expected);  // the GUI's default answer
}

// With no target, area or data, the number fields are replaced by runs of blanks of fixed width
// (23 and 20), so the columns stay aligned. These lists carry no $SCHLAG or $REGNR line.
TEST_F(CoordinateList, ProjectDataWithoutTargetAreaUsesTheBlankForms) {
    struct Case {
        int rechner, rechnerNr;
        std::string rechnerLine;
    } cases[] = {
        {2, 7, "$RECHNER        3.00 TX4300/0007\r\n"},
        {1, 7, "$RECHNER        3.00 TX4100\r\n"},
        {32, 0, "$RECHNER        3.00 PC\r\n"},
    };
    // Each case gets a fresh document so the rechner fields of one case cannot leak into the next.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kUtm;
        doc.project.AddPoint(Pt(32500000, 5800000, kTypeSingle, "E"));
        // rechner 2 appends rechnerNr padded to four digits after a slash (7 becomes 0007),
        // rechner 1 prints no number even though rechnerNr is 7, and 32 prints PC.
        doc.project.rechner = c.rechner;
        doc.project.rechnerNr = c.rechnerNr;
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        // A single point yields no area, so $TOLERANZ shows 0.0 m/0.00% followed by blanks where
        // the verdict text would stand.
        const std::string expected = kTypeTable +
                                     "$PROJEKT       \r\n"
                                     "$DATUM         \r\n"
                                     "$BETRIEB       \r\n"
                                     "$FLUR          \r\n" +
                                     c.rechnerLine + "$SOLL" + std::string(23, ' ') +
                                     "\r\n"
                                     "$IST" +
                                     std::string(23, ' ') +
                                     "\r\n"
                                     "$UMRING" +
                                     std::string(20, ' ') +
                                     "\r\n"
                                     "$TOLERANZ          1.2500       0.0 m/0.00%  " +
                                     std::string(18, ' ') +
                                     "   \r\n"
                                     "E           32500000     5800000    100.000  <Ezp>  M=0\r\n";
        EXPECT_EQ(Export(doc, "status"), expected) << c.rechner;
    }
}

// The point line in both forms. Coordinates with a fraction keep three decimals (32512345.678)
// while whole ones print without any (5800000). Height always has three decimals.
TEST_F(CoordinateList, PointLineOfTheWorkedExample) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kUtm;
    // Each attribute set here appears in the status line: sats as S=, dop as pdop=, solution as
    // M=, code as Code=, and time as dd.mm.yyyy_hh:mm:ss.
    oPunkt p = Pt(32512345.678, 5800000, kTypeAreaPoint, "P1");
    p.height = 123.4f;
    p.sats = 7;
    p.dop = 1.8f;
    p.solution = 1;
    p.code = "G1";
    p.time = Jd(1, 2, 2024, 12, 30, 0);
    doc.project.AddPoint(p);
    // The shared prefix of both forms: the name padded to a column, easting, northing and height.
    const std::string start = "P1          32512345.678     5800000    123.400";
    // After the height come two blanks, the tag, and two blanks before S=, hence the separately
    // concatenated single spaces.
    EXPECT_EQ(PointLines(Export(doc, "status")),
              std::vector<std::string>{start + " " + " <Flp> " + " S=7 pdop=1.8 M=1 Code=G1 Time=01.02.2024_12:30:00"});
    // "kurz" stops after the height and has no header, so the whole file is exactly that one line.
    EXPECT_EQ(Export(doc, "kurz"), start + "\r\n");
}

// Degrees are split into degrees, minutes and seconds, with the sign on the degrees: 9.5 becomes
// +9 30 00 and -48.25 becomes -48 15 00. The blank in the name becomes an underscore.
TEST_F(CoordinateList, GeographicPointsAreWrittenInDegreesMinutesSeconds) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // x carries the longitude and y the latitude; Pt's default height gives the 100.000.
    oPunkt p = Pt(9.5, -48.25, kTypeSingle, "Turm Ost");
    p.solution = 2;
    doc.project.AddPoint(p);
    // solution 2 is set, but nothing of it shows here because "kurz" writes no attributes.
    EXPECT_EQ(Export(doc, "kurz"), "Turm_Ost   +9 30 00   -48 15 00    100.000\r\n");
}

// The short form drops tags and attributes, so the read-back points fall to the reader's defaults
// while their coordinates and heights survive.
TEST_F(CoordinateList, ShortListReadsBackWithoutTypesAndProjectData) {
    CKuvoDoc source(app_, ui_);
    MakeHectare(source.project);
    // A nonzero sats on one point that must still read back as 0, showing that "kurz" does not
    // carry it.
    source.project.Edit(1)->sats = 9;
    const std::string list = Export(source, "kurz");
    // Neither the '#' type table nor any '$' keyword line may appear in the short form.
    EXPECT_EQ(list.find('#'), std::string::npos);
    EXPECT_EQ(list.find('$'), std::string::npos);

    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    Import(doc, list);
    ASSERT_EQ(doc.project.Count(), 4);
    for (const oPunkt& p : doc.project.Points()) {
        // No tag means no type (-1), no S= means 0 satellites, and no M= leaves solution at 2.
        EXPECT_EQ(p.type, -1);
        EXPECT_EQ(p.sats, 0);
        // 2 is the reader's value when a line has no M= attribute.
        EXPECT_EQ(p.solution, 2);
        EXPECT_FLOAT_EQ(p.height, 100);
    }
    EXPECT_EQ(doc.project.Points()[2].x, 3500050);
    EXPECT_EQ(doc.project.Points()[2].y, 5800100);
    EXPECT_EQ(doc.project.titel, "");
    EXPECT_EQ(doc.project.betrieb, "");
    EXPECT_EQ(doc.project.flur, "");
    EXPECT_EQ(doc.project.soll, 0);
    // A list with no $DATUM line gives the project today's date rather than an empty one.
    EXPECT_EQ(doc.project.datum, TodayText());
}

// A full round trip through "status". Everything the format carries must come back; mode, epochs
// and ref are not carried and read as 1, 1 and -1 whatever they were.
TEST_F(CoordinateList, StatusListRestoresPointsAndProjectData) {
    CKuvoDoc source(app_, ui_);
    CFlaeche& f = source.project;
    f.koorType = kUtm;
    f.meridian = 9;
    AddSquare(f, 32500000.123, 5800000.456, 100);
    // A three-vertex subtraction area, so the list carries hole tags as well as area and line
    // tags.
    AddHole(f, {{32500020, 5800020}, {32500040, 5800020}, {32500040, 5800040}});
    f.AddPoint(Pt(32500300.5, 5800000.25, kTypeNewLine, "Weg"));
    f.AddPoint(Pt(32500400.75, 5800100, kTypeLine, "Weg 2"));
    oPunkt tree = Pt(32500050.001, 5800050.999, kTypeSingle, "  Alte Eiche ");
    tree.height = -12.345f;
    tree.sats = 12;
    tree.dop = 0.9f;
    tree.solution = 0;
    tree.code = "GR7";
    tree.time = Jd(31, 12, 2023, 23, 59, 58);
    tree.mode = 0;  // a line recording: the list does not carry it
    tree.epochs = 30;
    f.AddPoint(tree);
    // Type -1 is written without a tag, and read back it must still be -1.
    f.AddPoint(Pt(32500060, 5800060, -1, "Ohne"));
    f.AddPoint(Pt(32500070, 5800070, kTypeSingle, ""));  // unnamed: written as its position
    f.titel = "Feld Nord 2";
    f.datum = "01.02.2024";
    f.betrieb = "Hof Meier 7";
    f.flur = "Flur 12, Flurst\374ck 4/2";
    f.schlag = "3a";
    f.regNr = "DE123";
    f.soll = 12345;
    // A non-default tolerance rule that must survive through the $TOLERANZ code.
    f.tolMode = 3;
    f.Recompute(Remeasure::kExtentAndFigures);

    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kUtm;
    // The target project starts empty, so the read points line up one-for-one with the source's.
    Import(doc, Export(source, "status"));
    CFlaeche& g = doc.project;
    ASSERT_EQ(g.Count(), f.Count());
    for (int i = 0; i < f.Count(); ++i) {
        const oPunkt& a = f.Points()[static_cast<std::size_t>(i)];
        const oPunkt& b = g.Points()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        std::string name = std::string(a.name.view());
        // Leading and trailing blanks of a name are dropped; an empty name is written as its
        // 1-based position, so the seventh point comes back named "7" (i + 1 with i = 6).
        name = name.empty() ? std::to_string(i + 1) : name == "  Alte Eiche " ? "Alte Eiche" : name;
        EXPECT_EQ(b.name.view(), name);
        EXPECT_NEAR(b.x, a.x, 0.0005);
        EXPECT_NEAR(b.y, a.y, 0.0005);
        EXPECT_NEAR(b.height, a.height, 0.0005);
        EXPECT_EQ(b.sats, a.sats);
        EXPECT_NEAR(b.dop, a.dop, 1e-6);
        EXPECT_EQ(b.solution, a.solution);
        EXPECT_EQ(b.code.view(), a.code.view());
        // Times are written to the whole second, so they agree within half a second, expressed as
        // a fraction of a day.
        EXPECT_NEAR(b.time, a.time, 0.5 / 86400);
        EXPECT_EQ(b.type, a.type);
        // The reader sets mode and epochs to 1 and ref to -1 for every point, even the tree whose
        // mode was 0 and epochs 30.
        EXPECT_EQ(b.mode, 1);
        EXPECT_EQ(b.epochs, 1);
        EXPECT_EQ(b.ref, -1);
    }
    EXPECT_EQ(g.titel, "Feld Nord 2");
    EXPECT_EQ(g.datum, "01.02.2024");
    EXPECT_EQ(g.betrieb, "Hof Meier 7");
    EXPECT_EQ(g.flur, "Flur 12, Flurst\374ck 4/2");
    EXPECT_EQ(g.schlag, "3a");
    EXPECT_EQ(g.regNr, "DE123");
    EXPECT_NEAR(g.soll, 12345, 1e-6);
    EXPECT_EQ(g.tolMode, 3);
}

// The hand-edited list is derived from a real export: each point line is cut after its first '>',
// and the line endings are mixed.
TEST_F(CoordinateList, ATypeTagThatEndsTheLineIsRead) {
    // A list edited by hand: the attributes after the tags deleted, and with
    // them the blank that used to follow each tag.
    CKuvoDoc source(app_, ui_);
    CFlaeche& f = source.project;
    f.koorType = kGaussKrueger;
    AddSquare(f, 3512000, 5800000, 150);
    AddHole(f, {{3512040, 5800040}, {3512060, 5800040}, {3512060, 5800060}, {3512040, 5800060}});
    f.AddPoint(Pt(3511950, 5800200, kTypeNewLine, "Weg"));
    f.AddPoint(Pt(3512000, 5800250, kTypeLine, "Weg 2"));
    f.EditPoints([&](oPunkt& p) { p.time = Jd(14, 5, 2024, 9, 30, 0); });
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string full = Export(source, "status");
    std::string bare;
    // Walks the export CRLF by CRLF; the export always ends with CRLF, so the last step lands
    // exactly at size().
    for (std::size_t at = 0; at < full.size();) {
        std::size_t end = full.find("\r\n", at);
        std::string line = full.substr(at, end - at);
        // Keeps the point line up to and including the closing '>' of its tag. Every point in this
        // project has a tag.
        if (line[0] != '#' && line[0] != '$') line = line.substr(0, line.find('>') + 1);
        // The choice depends on the byte offset's parity, so the rebuilt list mixes CRLF and bare
        // LF lines.
        bare += line + (at % 2 ? "\n" : "\r\n");  // with and without carriage returns
        at = end + 2;
    }
    // Guard that the cut really left every point line ending on its tag, so the import below
    // exercises that case.
    for (const std::string& line : PointLines(bare)) ASSERT_EQ(line.back(), '>') << line;

    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    Import(doc, bare);
    // The hole must be recognised again from its tags, which shows up in the recomputed
    // subtraction count and area.
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(doc.project.Count(), f.Count());
    for (int i = 0; i < f.Count(); ++i)
        EXPECT_EQ(doc.project.Points()[static_cast<std::size_t>(i)].type, f.Points()[static_cast<std::size_t>(i)].type)
            << i;
    // The single four-vertex hole must come back as exactly one subtraction area.
    EXPECT_EQ(doc.project.subtractionCount, 1);
    EXPECT_NEAR(doc.project.area, f.area, 1e-6);
    // 150 × 150 = 22500 m² minus the 20 × 20 = 400 m² hole leaves 22100, above 22000. A lost hole
    // would also pass this check, which is why the exact area comparison precedes it.
    EXPECT_GT(doc.project.area, 22000);
}

// Each rule 0..4 is written as a $TOLERANZ code and mapped back. KeywordLinesSetTheProjectData
// pins codes such as 0.52→0, -1.5→1, 1.25→2, 2.5→3 and -1.25→4.
TEST_F(CoordinateList, ToleranceRuleComesBackFromItsCode) {
    for (int mode = 0; mode <= 4; ++mode) {
        CKuvoDoc source(app_, ui_);
        MakeHectare(source.project);
        source.project.tolMode = mode;
        source.project.Recompute(Remeasure::kExtentAndFigures);
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        // A fresh target per mode, so a rule left from an earlier read cannot hide a failure.
        Import(doc, Export(source, "status"));
        EXPECT_EQ(doc.project.tolMode, mode);
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        // Recomputing from the restored rule must reproduce the very code the source wrote.
        EXPECT_FLOAT_EQ(doc.project.tolCode, source.project.tolCode) << mode;
    }
}

// Leading and trailing blanks are dropped and inner ones become underscores, one for one. " Alte
// Eiche " gives "Alte__Eiche" and the code " A B " gives "A_B".
TEST_F(CoordinateList, NamesAndCodesKeepBlanksAsUnderscores) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    oPunkt p = Pt(3500000, 5800000, kTypeSingle, " Alte  Eiche ");
    p.code = " A B ";
    doc.project.AddPoint(p);
    const std::vector<std::string> lines = PointLines(Export(doc, "status"));
    ASSERT_EQ(lines.size(), 1u);
    // rfind at 0 is a starts-with test; the three blanks after the name show the column padding.
    EXPECT_EQ(lines[0].rfind("Alte__Eiche   ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" Code=A_B"), std::string::npos) << lines[0];
}

// Out-of-range type values get neither a tag nor the blanks around one, so "100.000" is followed
// directly by the two blanks and M=0.
TEST_F(CoordinateList, PointsWithoutAValidTypeGetNoTagAndReadBackWithoutType) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    // Each type shifts the easting by its own value so the six lines differ. Negative values count
    // as well.
    const int types[] = {-1, 3, 17, 51, 200, -7};
    for (int t : types) doc.project.AddPoint(Pt(3500000 + t, 5800000, t, "X"));
    const std::vector<std::string> lines = PointLines(Export(doc, "status"));
    ASSERT_EQ(lines.size(), std::size(types));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('<'), std::string::npos) << line;
        // Without a tag the line runs from the height straight to the attributes.
        EXPECT_NE(line.find("100.000  M=0"), std::string::npos) << line;
    }
    CKuvoDoc back(app_, ui_);
    back.project.koorType = kGaussKrueger;
    // Rereads the file that Export just wrote at its fixed name.
    Import(back, basetest::ReadBytes(Path("export.asc")));
    ASSERT_EQ(back.project.Count(), static_cast<int>(std::size(types)));
    for (const oPunkt& p : back.project.Points()) EXPECT_EQ(p.type, -1);
}

// Hole tags carry a one-character index: digits 0–9 for the first ten holes, then letters. Reading
// the tags back must rebuild the same point types.
TEST_F(CoordinateList, SubtractionAreasAreNumberedWithLettersFromTheEleventh) {
    CKuvoDoc doc(app_, ui_);
    CFlaeche& f = doc.project;
    f.koorType = kGaussKrueger;
    // A 1000 m square gives room for twelve 20 m triangles spaced 50 m apart along x.
    AddSquare(f, 3500000, 5800000, 1000);
    for (int k = 0; k < 12; ++k) {
        const double x = 3500010 + 50 * k;
        AddHole(f, {{x, 5800010}, {x + 20, 5800010}, {x + 20, 5800030}});
    }
    const std::vector<std::string> lines = PointLines(Export(doc, "status"));
    ASSERT_EQ(lines.size(), f.Points().size());
    // Each hole: three vertices, the first again, a copy of the area's last point.
    const auto firstOfHole = [&](int n) { return lines[static_cast<std::size_t>(4 + 5 * (n - 1))]; };
    EXPECT_NE(firstOfHole(1).find(" <Abz0> "), std::string::npos) << firstOfHole(1);
    EXPECT_NE(firstOfHole(10).find(" <Abz9> "), std::string::npos) << firstOfHole(10);
    // The eleventh hole takes the first letter after the digits.
    EXPECT_NE(firstOfHole(11).find(" <AbzA> "), std::string::npos) << firstOfHole(11);
    EXPECT_NE(firstOfHole(12).find(" <AbzB> "), std::string::npos) << firstOfHole(12);

    CKuvoDoc back(app_, ui_);
    back.project.koorType = kGaussKrueger;
    Import(back, basetest::ReadBytes(Path("export.asc")));
    ASSERT_EQ(back.project.Count(), f.Count());
    // Type equality for every point shows that letter-tagged holes map back to the same hole types
    // as digit-tagged ones.
    for (int i = 0; i < f.Count(); ++i) EXPECT_EQ(back.project.Points()[i].type, f.Points()[i].type) << i;
}

// 260 holes run well past ten digits plus the alphabet. The writer must still emit only printable
// bytes, and the reader must still restore each type.
TEST_F(CoordinateList, HundredsOfSubtractionAreasNeverBreakTheLine) {
    CKuvoDoc doc(app_, ui_);
    CFlaeche& f = doc.project;
    f.koorType = kGaussKrueger;
    AddSquare(f, 3500000, 5800000, 100000);
    // A 100 km square keeps all 260 triangles inside; the last starts at 3500010 + 50 × 259 =
    // 3512960.
    for (int k = 0; k < 260; ++k) {
        const double x = 3500010 + 50 * k;
        AddHole(f, {{x, 5800010}, {x + 20, 5800010}, {x + 20, 5800030}});
    }
    const std::string list = Export(doc, "status");
    // Any control character other than CR or LF, such as an index byte run past the letters, would
    // fail here.
    for (char c : list) ASSERT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n');
    CKuvoDoc back(app_, ui_);
    back.project.koorType = kGaussKrueger;
    Import(back, list);
    ASSERT_EQ(back.project.Count(), f.Count());
    for (int i = 0; i < f.Count(); ++i) ASSERT_EQ(back.project.Points()[i].type, f.Points()[i].type) << i;
}

TEST_F(CoordinateList, GeographicListIsConvertedToUtmInProjectedProjects) {
    CKuvoDoc source(app_, ui_);
    source.project.koorType = kGeographic;
    source.project.AddPoint(Pt(13.4, 52.5, kTypeSingle, "Berlin"));
    source.project.AddPoint(Pt(13.41, 52.51, kTypeSingle, "Nord"));
    const std::string list = Export(source, "status");

    // Both projected kinds are expected to yield the same eastings and northings from this list.
    for (int kind : {kUtm, kGaussKrueger}) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = static_cast<KoordSystem>(kind);
        Import(doc, list);
        ASSERT_EQ(doc.project.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            CTrans t(2);
            double e, n, h;
            // Wgs84ToUtm takes latitude first, so the source's y (latitude) goes before its x
            // (longitude). The point's height of 100 is passed through.
            t.Wgs84ToUtm(source.project.Points()[i].y, source.project.Points()[i].x, 100, e, n, h);
            EXPECT_NEAR(doc.project.Points()[i].x, e, 0.01) << kind;
            EXPECT_NEAR(doc.project.Points()[i].y, n, 0.01) << kind;
            EXPECT_FLOAT_EQ(doc.project.Points()[i].height, 100);
        }
        // Easting 33 million and above means the zone number is carried in front of the metres.
        EXPECT_GT(doc.project.Points()[0].x, 33000000);  // zone 33 in the millions
    }

    // Into a geographic project the degrees stay degrees.
    CKuvoDoc geo(app_, ui_);
    geo.project.koorType = kGeographic;
    Import(geo, list);
    ASSERT_EQ(geo.project.Count(), 2);
    EXPECT_NEAR(geo.project.Points()[0].x, 13.4, 1e-9);
    EXPECT_NEAR(geo.project.Points()[0].y, 52.5, 1e-9);
}

// The reverse direction: metric coordinates read into a geographic project come back as degrees.
// The line is built from a forward conversion of 52.5°N, 13.4°E.
TEST_F(CoordinateList, MetricListIsConvertedToDegreesInAGeographicProject) {
    CTrans t(2);
    double e, n, h;
    t.Wgs84ToUtm(52.5, 13.4, 0, e, n, h);
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // std::to_string prints six decimals, so the round trip is good to about a micrometre, well
    // inside the 1e-7 degree tolerance.
    Import(doc, "Berlin " + std::to_string(e) + " " + std::to_string(n) + " 34.5\r\n");
    ASSERT_EQ(doc.project.Count(), 1);
    EXPECT_NEAR(doc.project.Points()[0].x, 13.4, 1e-7);
    EXPECT_NEAR(doc.project.Points()[0].y, 52.5, 1e-7);
    EXPECT_FLOAT_EQ(doc.project.Points()[0].height, 34.5f);
}

// Free-form lines: field separators, decimal commas and the cases that must not make a point. Each
// list gets a known-good line appended so the count check and the examined counter always have a
// reference.
TEST_F(CoordinateList, HandMadeLinesAreReadAsTheyAreMeant) {
    struct Case {
        std::string line;
        int points;
        std::string name;
        double x, y, h;
    } cases[] = {
        {"P 1,5 2,5", 1, "P", 1.5, 2.5, 0},            // decimal commas
        {"P 1,5,7 2,5 3,25", 1, "P", 1.5, 2.5, 3.25},  // only the first comma of a field
        {"a;b;c", 0, "", 0, 0, 0},                     // two semicolons do not separate: a name without coordinates
        {"P;1;2;3", 1, "P", 1, 2, 3},
        {"P 7;1;2;3", 1, "P 7", 1, 2, 3},  // three semicolons win over blanks
        {"P\t1\t2\t3", 1, "P", 1, 2, 3},
        {"P 7\t1\t2\t3", 1, "P 7", 1, 2, 3},  // a tab wins over blanks
        {"P\t1\t\t3", 0, "", 0, 0, 0},        // taken up to the first empty field: no y
        {"P     1   2     3", 1, "P", 1, 2, 3},
        {"P 1", 0, "", 0, 0, 0},  // exactly two fields
        {"Alte_Eiche 1 2 3", 1, "Alte Eiche", 1, 2, 3},
        {"_ 1 2 3", 0, "", 0, 0, 0},   // no name left
        {" 1 2 3", 0, "", 0, 0, 0},    // a leading blank leaves the name empty
        {"Solo", 0, "", 0, 0, 0},      // a name alone is no point at 0/0
        {"P x y z", 0, "", 0, 0, 0},   // text where the numbers belong: no point at 0/0
        {"P 1x 2y", 1, "P", 1, 2, 0},  // numbers with something after them
        {"P 1 2 3 4 5 6 7 8 9", 1, "P", 1, 2, 3},
        {"P +9 30 00 -48", 1, "P", 9, 30, 0},  // fewer than six fields: not degrees
        {"P 9 30 00 48 15 00 100", 1, "P", 9, 30, 0},
        {"# P 1 2 3", 0, "", 0, 0, 0},
        {"$IST 1 2 3", 0, "", 0, 0, 0},
        {"$UNBEKANNT 1 2 3", 0, "", 0, 0, 0},
        {"   ", 0, "", 0, 0, 0},
        {"\t", 0, "", 0, 0, 0},
    };
    // A fresh document per case, so points from earlier cases never add to the count.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kUtm;  // metric lines stay as they are
        // A point of its own after it, so that every list gives one.
        Import(doc, c.line + "\r\nEnde 7 8 9\r\n");
        // Every list yields the "Ende" point, so c.points + 1 points in all.
        ASSERT_EQ(doc.project.Count(), c.points + 1) << c.line;
        // What is neither blank, a comment nor a keyword counts as unreadable
        // unless it gave a point.
        const bool looked = Trim(c.line).size() > 0 && c.line[0] != '#' && c.line[0] != '$';
        // The "Ende" line is always examined, hence 2 when the case line counts and 1 when it is
        // skipped.
        EXPECT_EQ(doc.lastRead.examined, looked ? 2u : 1u) << c.line;
        EXPECT_EQ(doc.lastRead.unreadable, looked && c.points == 0 ? 1u : 0u) << c.line;
        if (c.points == 0) continue;
        const oPunkt& p = doc.project.Points()[0];
        EXPECT_EQ(p.name.view(), c.name) << c.line;
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.line;
        EXPECT_FLOAT_EQ(p.height, static_cast<float>(c.h)) << c.line;
    }
}

// A sign belongs to the degrees and applies to the whole angle. "-9 30 36" is −(9 + 30/60 +
// 36/3600) = −9.51, and "-0 30 00" gives −0.5, so a minus on zero degrees is kept.
TEST_F(CoordinateList, DegreeLinesCarryTheirSignsOnDegrees) {
    struct Case {
        std::string line;
        double x, y, h;
    } cases[] = {
        {"P +9 30 00 -48 15 00 100", 9.5, -48.25, 100},
        {"P -9 30 36 +48 15 00,5", -(9.5 + 0.01), 48.25 + 0.5 / 3600, 0},
        {"P -0 30 00 +0 0 36 1", -0.5, 0.01, 1},
        {"P\t+9\t30\t00\t-48\t15\t00\t100", 9.5, -48.25, 100},
    };
    // A geographic project, so degrees are stored without conversion and can be compared to 1e-12.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGeographic;
        Import(doc, c.line + "\r\n");
        ASSERT_EQ(doc.project.Count(), 1) << c.line;
        // Seconds with a decimal comma ("00,5") add 0.5/3600 to the latitude, and a missing
        // seventh number leaves the height at 0.
        EXPECT_NEAR(doc.project.Points()[0].x, c.x, 1e-12) << c.line;
        EXPECT_NEAR(doc.project.Points()[0].y, c.y, 1e-12) << c.line;
        EXPECT_FLOAT_EQ(doc.project.Points()[0].height, static_cast<float>(c.h)) << c.line;
    }
}

// Attributes are looked up anywhere after the coordinates. Each case checks every field against
// the values the reader uses when an attribute is absent.
TEST_F(CoordinateList, AttributesAreFoundAnywhereInTheLine) {
    // The head ends with a blank, so every attribute appended to it is separated from the height.
    const std::string head = "Punkt      3500000   5800000   10.000 ";
    const std::string longName(100, 'N');
    struct Case {
        std::string line;
        int sats;
        float dop;
        int solution, mode, epochs, type;
        std::string code, name;
        double time;
    } cases[] = {
        {head, 0, 0, 2, 1, 1, -1, "", "Punkt", 0},
        {head + " <Ezp>  S=9 pdop=2.5 M=0 Code=GR7 Time=02.03.2024_04:05:06", 9, 2.5f, 0, 1, 1, 1, "GR7", "Punkt",
         Jd(2, 3, 2024, 4, 5, 6)},
        {head + " M=1 S=4", 4, 0, 1, 1, 1, -1, "", "Punkt", 0},
        {head + " Code=ABCDEFGHIJKL", 0, 0, 2, 1, 1, -1, "ABCDEFGHI", "Punkt", 0},  // 9 characters
        {head + " Code=AB CD", 0, 0, 2, 1, 1, -1, "AB", "Punkt", 0},
        {head + " Code=", 0, 0, 2, 1, 1, -1, "", "Punkt", 0},  // nothing after it
        {head + " Time=", 0, 0, 2, 1, 1, -1, "", "Punkt", 0},
        {head + " P12", 0, 0, 2, 1, 12, -1, "", "Punkt", 0},
        {head + " P", 0, 0, 2, 1, 0, -1, "", "Punkt", 0},
        {head + " P12345678901234", 0, 0, 2, 1, 1234567890, -1, "", "Punkt", 0},  // 10 characters
        {head + " L", 0, 0, 2, 0, 0, -1, "", "Punkt", 0},
        {"P 3500000 5800000 <Lin> ", 0, 0, 2, 1, 1, 18, "", "P", 0},
        {"P 3500000 5800000 <Abz7> ", 0, 0, 2, 1, 1, 8, "", "P", 0},
        {"P 3500000 5800000 <AbzQ>", 0, 0, 2, 1, 1, 8, "", "P", 0},
        {longName + " 3500000 5800000 1", 0, 0, 2, 1, 1, -1, "", longName.substr(0, 80), 0},
    };
    // An LF-only ending, so attribute parsing is checked without a carriage return on the last
    // field.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        // Without the trailing "\n" the last attribute would end the file rather than a line.
        Import(doc, c.line + "\n");
        ASSERT_EQ(doc.project.Count(), 1) << c.line;
        const oPunkt& p = doc.project.Points()[0];
        EXPECT_EQ(p.sats, c.sats) << c.line;
        EXPECT_FLOAT_EQ(p.dop, c.dop) << c.line;
        EXPECT_EQ(p.solution, c.solution) << c.line;
        EXPECT_EQ(p.mode, c.mode) << c.line;
        EXPECT_EQ(p.epochs, c.epochs) << c.line;
        EXPECT_EQ(p.type, c.type) << c.line;
        EXPECT_EQ(p.code.view(), c.code) << c.line;
        EXPECT_EQ(p.name.view(), c.name) << c.line;
        EXPECT_NEAR(p.time, c.time, 1e-6) << c.line;
        // The list never carries a reference, so the reader always sets -1.
        EXPECT_EQ(p.ref, -1);
    }
}

// Keyword values and tolerance codes. tolMode 2 is what a list with no usable $TOLERANZ leaves,
// including a bare keyword or an overflowing 1e999.
TEST_F(CoordinateList, KeywordLinesSetTheProjectData) {
    struct Case {
        std::string lines;
        std::string titel, datum, betrieb;
        double soll;
        int tolMode;
    } cases[] = {
        {"$PROJEKT       Feld  Nord \n$DATUM 03.04.2025\n$BETRIEB Hof Meier\n", "Feld  Nord ", "03.04.2025",
         "Hof Meier", 0, 2},
        {"$BETRIEB       Hof M\xFCller, Nordfeld   \n", "", "", "Hof M\xFCller, Nordfeld", 0, 2},  // the whole rest
        {"$BETRIEB\n", "", "", "", 0, 2},
        {"$PROJEKT\n", "", "", "", 0, 2},  // shorter than the keyword's 15 characters
        {"$PROJEKT      X\n", "", "", "", 0, 2},
        {"$SOLL              1.5000 ha\n", "", "", "", 15000, 2},
        {"$SOLL" + std::string(23, ' ') + "\n", "", "", "", 0, 2},
        {"$TOLERANZ          0.5200       0.0 m/0.00%\n", "", "", "", 0, 0},
        {"$TOLERANZ         -1.5000\n", "", "", "", 0, 1},
        {"$TOLERANZ         -1.8000\n", "", "", "", 0, 1},
        {"$TOLERANZ         -1.2500\n", "", "", "", 0, 4},
        {"$TOLERANZ          2.5000\n", "", "", "", 0, 3},
        {"$TOLERANZ          1.2500\n", "", "", "", 0, 2},
        {"$TOLERANZ\n", "", "", "", 0, 2},
        {"$TOLERANZ 1e999\n", "", "", "", 0, 2},
    };
    // Datum falls back to today whenever a case sets none, as in the short-list test.
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        Import(doc, c.lines + "P 4500000 5800000 0\n");  // a list without a point is not taken
        EXPECT_EQ(doc.project.Count(), 1) << c.lines;
        EXPECT_EQ(doc.project.titel, c.titel) << c.lines;
        // $SOLL is read in hectares and stored in square metres: 1.5000 ha becomes 15000.
        EXPECT_EQ(doc.project.datum, c.datum.empty() ? TodayText() : c.datum) << c.lines;
        EXPECT_EQ(doc.project.betrieb, c.betrieb) << c.lines;
        EXPECT_DOUBLE_EQ(doc.project.soll, c.soll) << c.lines;
        // -1.5 and -1.8 both map to rule 1, while -1.25 maps to 4 and +1.25 to 2; the sign matters
        // as well as the value.
        EXPECT_EQ(doc.project.tolMode, c.tolMode) << c.lines;
    }
}

// Reading adds to the existing points and keeps project data that the list does not set. Failed
// reads leave the project as it was.
TEST_F(CoordinateList, ImportAppendsToTheProject) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.AddPoint(Pt(3500000, 5800000, kTypeSingle, "Alt"));
    doc.project.titel = "Bleibt";
    Import(doc, "Neu 3500001 5800001 1 <Ezp>\r\n");
    ASSERT_EQ(doc.project.Count(), 2);
    EXPECT_EQ(doc.project.Points()[0].name.view(), "Alt");
    EXPECT_EQ(doc.project.Points()[1].name.view(), "Neu");
    EXPECT_EQ(doc.project.titel, "Bleibt");

    // A missing file gives -1 and adds nothing.
    EXPECT_EQ(ImportCoordinateList(doc, Path("fehlt.asc")), -1);
    EXPECT_EQ(ImportCoordinateList(doc, dir_), -1);  // a folder
    EXPECT_EQ(doc.project.Count(), 2);
}

// Export failures must report once per attempt and leave an existing file's content untouched.
TEST_F(CoordinateList, FailedExportReportsAndKeepsTheOldFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    // 500 point lines are far more than the 4096-byte limit allows, so the write cannot finish.
    for (int i = 0; i < 500; ++i) doc.project.AddPoint(Pt(3500000 + i, 5800000, kTypeSingle, "Punkt"));
    const std::string folder = Path("out");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/liste.asc";
    basetest::WriteBytes(path, "alt");
    {
        // The limit is scoped so later writes in this test run without it.
        basetest::ScopedFileSizeLimit limit(4096);
        EXPECT_EQ(ExportCoordinateList(doc, path, {{"form", "status"}}), 0);
    }
    EXPECT_EQ(basetest::ReadBytes(path), "alt");
    // Only the original file remains in the folder, so the failed write leaves nothing behind.
    EXPECT_EQ(basetest::FolderEntries(folder), std::vector<std::string>{"liste.asc"});
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], basetest::kCannotWriteFull);

    // A missing parent folder gives its own message, distinct from the full-disk one.
    EXPECT_EQ(ExportCoordinateList(doc, Path("fehlt/liste.asc"), {}), 0);
    EXPECT_EQ(ui_.messages.back(), basetest::kCannotWriteNoFolder);

    // An unknown form also fails without touching the file, and its message makes the third in the
    // list.
    EXPECT_EQ(ExportCoordinateList(doc, path, {{"form", "lang"}}), 0);
    EXPECT_EQ(basetest::ReadBytes(path), "alt");
    EXPECT_EQ(ui_.messages.size(), 3u);
}

// The writer alone, without the document layer: it returns the message that names the bad form and
// writes nothing into the sink.
TEST_F(CoordinateList, AnUnknownFormIsNamedAndNothingIsWritten) {
    CFlaeche f;
    MakeHectare(f);
    CStringSink sink;
    const oWriteResult r = WriteCoordinateList(f, {{"form", "lang"}}, sink);
    EXPECT_FALSE(r.ok);
    // The message names the rejected value and the two accepted forms.
    EXPECT_EQ(r.message, "\n\n              Unbekannte Form \"lang\" (kurz oder status) !");
    EXPECT_TRUE(sink.data.empty());
}

// --- commands ------------------------------------------------------------------

TEST_F(CoordinateList, ExportCommandAsksForTheFormThenTheFile) {
    // With no points the command stops at a message and asks nothing.
    CKuvoDoc empty(app_, ui_);
    CmdExportCoordinateList(empty);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"\n\n\nKeine Punkte vorhanden!"});
    EXPECT_TRUE(ui_.questions.empty());

    CKuvoDoc doc(app_, ui_);
    MakeHectare(doc.project);
    const std::string path = Path("feld.asc");
    // Answer 0 cancels at the form question, so the queued file is never taken.
    ui_.answers = {0};  // Abbrechen
    ui_.files = {path};
    CmdExportCoordinateList(doc);
    EXPECT_EQ(ui_.questions.back(), "\nFormat der Export-Datei:|kurz|mit Status|");
    EXPECT_FALSE(std::filesystem::exists(path));
    // ui_.files still holds its one path, proof that no file dialog consumed it.
    EXPECT_EQ(ui_.files.size(), 1u);  // no file dialog

    ui_.answers = {1};  // kurz
    CmdExportCoordinateList(doc);
    ASSERT_EQ(ui_.filters.size(), 1u);
    EXPECT_EQ(ui_.filters[0], "Korrdinatenliste (*.asc)|*.asc|Alle Dateien (*.*)|*.*|");
    // The default file name is derived from the project title.
    EXPECT_EQ(ui_.defaultNames[0], "Feld nord.asc");
    EXPECT_EQ(PointLines(basetest::ReadBytes(path)).size(), 4u);
    EXPECT_EQ(basetest::ReadBytes(path).find('#'), std::string::npos);

    // The target exists now, so the command asks before overwriting; "Nein" leaves the earlier
    // kurz list with no '#'.
    ui_.answers = {2, 2};  // mit Status, then "Nein" to overwriting
    ui_.files = {path};
    CmdExportCoordinateList(doc);
    EXPECT_EQ(ui_.questions.back(), "\334berschreiben der vorhandenen Datei?|Ja|Nein|");
    EXPECT_EQ(basetest::ReadBytes(path).find('#'), std::string::npos);

    ui_.answers = {2, 1};  // mit Status, "Ja"
    ui_.files = {path};
    CmdExportCoordinateList(doc);
    EXPECT_EQ(basetest::ReadBytes(path).rfind("# Punkttypen:\r\n", 0), 0u);
    // Only the empty-project message has been shown; none of the writes reported a failure.
    EXPECT_EQ(ui_.messages.size(), 1u);

    doc.project.titel.clear();
    ui_.answers = {1};
    CmdExportCoordinateList(doc);
    // Without a title the default name falls back to a fixed one.
    EXPECT_EQ(ui_.defaultNames.back(), "Koordinatenliste.asc");
}

// The import command appends, records where the new points begin, keeps an undo state and
// recomputes the figures.
TEST_F(CoordinateList, ImportCommandAppendsAndMarksTheImportedPoints) {
    const std::string path = Path("neu.asc");
    basetest::WriteBytes(path,
                         "A 3500000 5800000 1 <NFl> \r\nB 3500100 5800000 1 <Flp> \r\nC 3500100 5800100 1 <Flp> \r\n");
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.AddPoint(Pt(3400000, 5800000, kTypeSingle, "Alt"));

    // No file queued, so the dialog returns nothing: no change and the document stays unmodified.
    CmdImportCoordinateList(doc);  // cancelled
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_FALSE(doc.IsModified());
    // The import dialog offers .asc and .utm, unlike the export dialog.
    EXPECT_EQ(ui_.filters.back(), "ASC-Datei (*.asc)|*.asc|UTM-Datei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(ui_.defaultNames.back(), "*.asc");

    ui_.files = {Path("fehlt.asc")};
    CmdImportCoordinateList(doc);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kCannotOpen});
    EXPECT_EQ(doc.project.Count(), 1);

    ui_.files = {path};
    CmdImportCoordinateList(doc);
    EXPECT_EQ(doc.project.Count(), 4);
    // diffStart is the index of the first imported point, which equals the point count before the
    // import (1).
    EXPECT_EQ(doc.project.diffStart, 1);
    // The newest history entry holds the single point the project had before the import.
    EXPECT_EQ(doc.history.Newest().Count(), 1);
    EXPECT_EQ(doc.project.areaCount, 1);
    // The triangle A, B, C with 100 m legs has ½ × 100 × 100 = 5000 m², so the figures were
    // recomputed after the read.
    EXPECT_NEAR(doc.project.area, 5000, 1);  // recomputed
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ui_.refreshes, 1);
}

// --- "Projekt bearbeiten" ----------------------------------------------------------

// The user's editor, played by a function that gets the list's path.
class EditorUi : public test::ScriptedUi {
public:
    // By default the editor "succeeds" and changes nothing.
    std::function<bool(const std::string&)> editor = [](const std::string&) { return true; };
    // Every path handed to the editor, so tests can check where the list was written and that it
    // was removed.
    std::vector<std::string> paths;
    // waitDepth counts SetWaitCursor(true) minus SetWaitCursor(false). Zero at the end means the
    // calls were balanced, and waitMax records the deepest nesting reached.
    int waitDepth = 0, waitMax = 0;

    // What the user does in the editor's window while the program asks
    // whether the edit is done (an editor that returned at once).
    std::function<void(const std::string&)> whileAsked;

    // Records the path before delegating, so a test can inspect it even when the editor reports
    // failure.
    bool RunEditor(const std::string& path) override {
        paths.push_back(path);
        return editor(path);
    }
    // Runs whileAsked on the last list before giving the scripted answer, so an edit can happen
    // during the question.
    int Ask(const std::string& text, const std::string& buttons, bool cancel, const std::string& title) override {
        // Only when an editor has run; earlier questions such as overwrite prompts do not trigger
        // it.
        if (whileAsked && !paths.empty()) whileAsked(paths.back());
        return ScriptedUi::Ask(text, buttons, cancel, title);
    }
    // Counted rather than ignored so each test can check that every wait cursor turned on is
    // turned off again.
    void SetWaitCursor(bool on) override {
        waitDepth += on ? 1 : -1;
        waitMax = std::max(waitMax, waitDepth);
    }
};

// Runs the project-edit command against a temporary folder of its own, taken from TMPDIR.
class EditProject : public CoordinateList {
protected:
    // The base SetUp must run first so the settings are read before anything else happens.
    void SetUp() override {
        CoordinateList::SetUp();
        // TMPDIR already points here through tmpEnv_, but the folder itself must exist before the
        // command writes its list.
        std::filesystem::create_directory(tmpdir_);
    }

    // A recorded UTM area with a line whose points carry what the list
    // cannot: modes, epochs, references and a comparison set.
    void Fill(CFlaeche& f) {
        // A UTM project, so the edited area is later compared with the scale-corrected 10000 m².
        f.koorType = kUtm;
        AddSquare(f, 32500000, 5800000, 100);
        f.AddPoint(Pt(32500200, 5800000, kTypeNewLine, "Weg"));
        f.AddPoint(Pt(32500300, 5800000, kTypeLine, "Weg"));
        // Values the list cannot carry: after a read-back they would become 1, 1 and -1, so
        // keeping them proves the project was not replaced.
        f.EditPoints([&](oPunkt& p) { p.mode = 0, p.epochs = 0, p.ref = 2; });
        // Point 0 differs from the rest, so the checks can tell per-point values apart.
        f.Edit(0)->mode = 1;
        f.Edit(0)->epochs = 25;
        f.titel = "Feld";
        // A nonzero diffStart that an unchanged edit must leave alone.
        f.diffStart = 3;
        f.Recompute(Remeasure::kExtentAndFigures);
    }

    // Rewrites the whole file with text appended, as an editor saving an extra line would.
    static void Append(const std::string& path, const std::string& text) {
        basetest::WriteBytes(path, basetest::ReadBytes(path) + text);
    }

    // Built from dir_, which the base class initialises first.
    const std::string tmpdir_ = dir_ + "/tmp";
    // Scoped, so TMPDIR is restored when the fixture is torn down.
    basetest::ScopedEnv tmpEnv_{"TMPDIR", tmpdir_};
    // Hides the base class's ui_, so documents built in these tests use the EditorUi.
    EditorUi ui_;
};

// A list that the editor changes is read back as the whole project after "Übernehmen". The
// temporary file must be private, in TMPDIR, ".asc", and gone afterwards.
TEST_F(EditProject, AnEditedListReplacesTheProject) {
    CKuvoDoc doc(app_, ui_);
    Fill(doc.project);
    std::string seen;
    mode_t mode = 0;
    // Runs while the file exists: it captures the content and permissions, then adds one point.
    ui_.editor = [&](const std::string& path) {
        seen = basetest::ReadBytes(path);
        struct stat st {};
        stat(path.c_str(), &st);
        // Only the permission bits, so the check below sees 0600, readable and writable by the
        // owner alone.
        mode = st.st_mode & 0777;
        Append(path, "Neu    32500050   5800050   7.5  <Ezp>  S=5\r\n");
        return true;
    };
    ui_.answers = {1};  // "Übernehmen"
    CmdEditProject(doc);
    EXPECT_EQ(ui_.questions, std::vector<std::string>{"\nFertig bearbeitet?|\334bernehmen|Verwerfen|"});

    ASSERT_EQ(ui_.paths.size(), 1u);
    const std::string& path = ui_.paths[0];
    // rfind at 0 is a starts-with test on the TMPDIR prefix.
    EXPECT_EQ(path.rfind(tmpdir_ + "/", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".asc");
    // Readable and writable by the owner only.
    EXPECT_EQ(mode, 0600u);
    // The list is removed once the edit is taken.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(seen.rfind("# Punkttypen:\r\n", 0), 0u);  // the "mit Status" form
    EXPECT_NE(seen.find("$PROJEKT       Feld\r\n"), std::string::npos);

    ASSERT_EQ(doc.project.Count(), 7);
    EXPECT_EQ(doc.project.Points()[6].name.view(), "Neu");
    EXPECT_EQ(doc.project.Points()[6].sats, 5);
    EXPECT_EQ(doc.project.Points()[6].type, kTypeSingle);
    EXPECT_EQ(doc.project.Points()[0].mode, 1);
    EXPECT_EQ(doc.project.titel, "Feld");
    EXPECT_EQ(doc.project.areaCount, 1);
    // The points are UTM grid coordinates on easting 500000 with scale 0.9996, so the 10000 m²
    // grid square is about 10000 / 0.9996² ≈ 10008 m² on the ground.
    EXPECT_NEAR(doc.project.area, 10000 / (0.9996 * 0.9996), 1);
    // The newest history entry keeps the six points from before the edit.
    EXPECT_EQ(doc.history.Newest().Count(), 6);
    // Point 1's mode 0 survives in history even though the project now has the list's value.
    EXPECT_EQ(doc.history.Newest().Unpacked().Point(1).mode, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ui_.refreshes, 1);
    // The command turns its wait cursor off on the success path too.
    EXPECT_EQ(ui_.waitDepth, 0);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(basetest::FolderEntries(tmpdir_).empty());
}

// Every way an edit can end without usable changes must leave the project, history, modified flag
// and temporary folder as they were.
TEST_F(EditProject, AnUntouchedListOrAFailedEditorChangesNothing) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> editor;
    } cases[] = {
        {"closed without changes", [](const std::string&) { return true; }},
        {"saved the same text",
         [](const std::string& p) {
             const std::string text = basetest::ReadBytes(p);
             std::filesystem::remove(p);
             basetest::WriteBytes(p, text);
             return true;
         }},
        {"could not be started",
         [](const std::string& p) {
             Append(p, "Neu 32500050 5800050 1\r\n");  // even a changed file is not read
             return false;
         }},
        {"edited, then discarded",
         [](const std::string& p) {
             Append(p, "Neu 32500050 5800050 1\r\n");
             return true;
         }},
        {"deleted the list", [](const std::string& p) { return std::filesystem::remove(p); }},
        {"left a link in its place",
         [this](const std::string& p) {
             const std::string other = dir_ + "/other.asc";
             basetest::WriteBytes(other, "Fremd 1 2 3\r\n");
             std::filesystem::remove(p);
             std::filesystem::create_symlink(other, p);
             return true;
         }},
    };
    // A fresh UI per case, so scripted answers and recorded paths never carry over.
    for (const Case& c : cases) {
        EditorUi ui;
        ui.editor = c.editor;
        // Only this case answers "Verwerfen" (2). All others accept (1), so it is the content, not
        // the answer, that stops them.
        const bool discard = std::string(c.what) == "edited, then discarded";
        // The answer is scripted even for cases that never get asked.
        ui.answers = {discard ? 2 : 1};
        CKuvoDoc doc(app_, ui);
        Fill(doc.project);
        CmdEditProject(doc);
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ui.paths.size(), 1u);
        EXPECT_EQ(doc.project.Count(), 6);
        // Point 1's mode 0 would become 1 if the list had been read back, so an unchanged 0 shows
        // the project was kept.
        EXPECT_EQ(doc.project.Points()[1].mode, 0);
        EXPECT_EQ(doc.project.Points()[0].epochs, 25);
        EXPECT_EQ(doc.project.Points()[2].ref, 2);
        EXPECT_EQ(doc.project.diffStart, 3);
        // No history entry means no read-back took place.
        EXPECT_EQ(doc.history.Newest().Count(), 0);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(ui.refreshes, 0);
        EXPECT_EQ(ui.waitDepth, 0);
        // A failed start ends the command before the question.
        const bool failed = std::string(c.what) == "could not be started";
        // An editor that cannot be started is named, and nobody is asked.
        EXPECT_EQ(ui.messages, failed ? std::vector<std::string>{"\n\n     Editor \"" + doc.settings.Editor +
                                                                 "\" kann nicht gestartet werden !"}
                                      : std::vector<std::string>{});
        // Exactly one question in all other cases, the "Fertig bearbeitet?" prompt.
        EXPECT_EQ(ui.questions.size(), failed ? 0u : 1u);
        // The list is removed on every path, including failure and a symlink in its place.
        EXPECT_TRUE(basetest::FolderEntries(tmpdir_).empty());
    }
}

// The editor returns at once; the change arrives while the program waits on the question.
TEST_F(EditProject, AnEditorThatReturnsAtOnceKeepsTheListUntilTheUserIsDone) {
    // xdg-open hands the list to the desktop's editor and returns: the edit
    // happens while the program asks "Fertig bearbeitet?".
    CKuvoDoc doc(app_, ui_);
    // Same six-point project as the other edit tests.
    Fill(doc.project);
    ui_.editor = [](const std::string&) { return true; };
    // Runs inside Ask, after the editor has returned, and asserts the list is still on disk at
    // that point.
    ui_.whileAsked = [](const std::string& p) {
        ASSERT_TRUE(std::filesystem::exists(p));
        Append(p, "Brunnen 32500050 5800050 1 <Ezp>\r\n");
    };
    ui_.answers = {1};
    CmdEditProject(doc);
    ASSERT_EQ(doc.project.Count(), 7);
    EXPECT_EQ(doc.project.Points()[6].name.view(), "Brunnen");
    EXPECT_TRUE(doc.IsModified());
    // The list existed during the question but not after the answer.
    EXPECT_TRUE(basetest::FolderEntries(tmpdir_).empty());  // and gone once done
}

// Selecting an area must not reorder the read-back points, and the read-back leaves area 0
// selected.
TEST_F(EditProject, TheReadBackKeepsThePointOrderWithAnAreaSelected) {
    CKuvoDoc doc(app_, ui_);
    Fill(doc.project);
    for (int i = 0; i < doc.project.Count(); ++i) doc.project.Edit(i)->name = "P" + std::to_string(i);
    // Area 1 is selected before the edit.
    doc.project.SelectArea(1);
    ui_.editor = [](const std::string& p) {
        Append(p, "Neu 32500050 5800050 1\r\n");
        return true;
    };
    ui_.answers = {1};
    CmdEditProject(doc);
    ASSERT_EQ(doc.project.Count(), 7);
    // Distinct names P0..P5 make any reordering visible.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.project.Points()[i].name.view(), "P" + std::to_string(i));
    EXPECT_EQ(doc.project.Points()[6].name.view(), "Neu");
    // After the read-back the selection is area 0 again.
    EXPECT_EQ(doc.project.selectedArea, 0);
}

// When the list cannot be written, the editor is never started, the message is shown once, and the
// project stays unmodified.
TEST_F(EditProject, AListThatCannotBeWrittenIsReportedAndNotEdited) {
    struct Case {
        const char* what;
        std::string tmpdir;
        rlim_t limit;
        std::string message;
    } cases[] = {
        {"no temporary folder", dir_ + "/fehlt", RLIM_INFINITY, basetest::kCannotWriteNoFolder},
        {"disk full", tmpdir_, 2048, basetest::kCannotWriteFull},
    };
    // Each case sets its own TMPDIR for the duration of the loop body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        basetest::ScopedEnv tmp("TMPDIR", c.tmpdir);
        EditorUi ui;
        CKuvoDoc doc(app_, ui);
        Fill(doc.project);
        // 200 extra points make the list larger than the 2048-byte limit of the disk-full case.
        for (int i = 0; i < 200; ++i) doc.project.AddPoint(Pt(32500000 + i, 5800000, kTypeSingle, "Punkt"));
        {
            // RLIM_INFINITY leaves the size unrestricted, so the first case fails only through the
            // missing folder.
            basetest::ScopedFileSizeLimit limit(c.limit);
            CmdEditProject(doc);
        }
        // The editor is never called when writing fails.
        EXPECT_TRUE(ui.paths.empty());
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        // 6 from Fill plus the 200 added points.
        EXPECT_EQ(doc.project.Count(), 206);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(ui.waitDepth, 0);
        // tmpdir_ stays empty even when TMPDIR pointed elsewhere, and in the disk-full case no
        // partial list remains.
        EXPECT_TRUE(basetest::FolderEntries(tmpdir_).empty());
    }
}

}  // namespace
}  // namespace kuvo
