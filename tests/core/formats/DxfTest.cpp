/*
 * Tests the DXF export from the project to the bytes on disk. Each test builds a project of areas,
 * subtraction areas and single points. It exports the project through the document's writer or its
 * menu command and reads the file back. A small parser splits the CR LF file into code/value
 * groups and collects the ENTITIES section into entities. It then reduces those entities to
 * polyline vertex strings and single-point strings that each case compares. The DxfExport fixture
 * owns a temporary directory, a config-directory override, a scripted UI and a document.
 * DxfCommand adds a ready project for the dialog tests, and the last tests cross-check the file
 * with python3-ezdxf and real sample files.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/Dxf.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/RealWorld.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::AddHole;
using test::AddSquare;
using test::Pt;
using test::ScriptedUi;

// The export as the document runs it: the command refuses an empty project
// before any dialog; otherwise the writer's bytes go to the file atomically
// and a failure is reported.
int ExportDxf(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    // Both an empty project and a failed write return 0, so callers cannot tell them apart by the
    // result. Only the UI messages show which one happened.
    if (doc.project.Count() == 0) {
        // The command, not the writer, handles an empty project. The test therefore sees its
        // message, and no file is created at `path`.
        CmdExportDxf(doc);
        return 0;
    }
    // WriteDxf produces the bytes and WriteExport puts them at `path`. Its `ok` becomes 1 or 0 for
    // the test's EXPECT_EQ.
    return WriteExport(doc, WriteDxf, path, options).ok ? 1 : 0;
}

// Written with LF here; the file has CR LF.
std::string CrLf(const std::string& text) {
    // A CR is inserted before every LF and nothing else changes, so "a\nb\n" becomes "a\r\nb\r\n".
    // Input must not already contain CRs, or they would be doubled.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The header variables after $LIMMAX, identical in every export.
const char* const kHeaderVariables = R"(  9
$ORTHOMODE
 70
0
  9
$REGENMODE
 70
1
  9
$FILLMODE
 70
1
  9
$QTEXTMODE
 70
0
  9
$MIRRTEXT
 70
1
  9
$DRAGMODE
 70
2
  9
$LTSCALE
 40
1.0
  9
$OSMODE
 70
1
  9
$ATTMODE
 70
1
  9
$TEXTSIZE
 40
15.0
  9
$TRACEWID
 40
1.0
  9
$TEXTSTYLE
  7
STANDARD
  9
$CLAYER
  8
0
  9
$CELTYPE
  6
BYLAYER
  9
$CECOLOR
 62
256
  9
$DIMSCALE
 40
1.0
  9
$DIMASZ
 40
2.5
  9
$DIMEXO
 40
0.625
  9
$DIMDLI
 40
3.75
  9
$DIMRND
 40
0.0
  9
$DIMDLE
 40
0.0
  9
$DIMEXE
 40
1.25
  9
$DIMTP
 40
0.0
  9
$DIMTM
 40
0.0
  9
$DIMTXT
 40
2.5
  9
$DIMCEN
 40
2.5
  9
$DIMTSZ
 40
0.0
  9
$DIMTOL
 70
0
  9
$DIMLIM
 70
0
  9
$DIMTIH
 70
0
  9
$DIMTOH
 70
0
  9
$DIMSE1
 70
0
  9
$DIMSE2
 70
0
  9
$DIMTAD
 70
1
  9
$DIMZIN
 70
8
  9
$DIMBLK
  1

  9
$DIMASO
 70
1
  9
$DIMSHO
 70
1
  9
$DIMPOST
  1

  9
$DIMAPOST
  1

  9
$DIMALT
 70
0
  9
$DIMALTD
 70
4
  9
$DIMALTF
 40
0.0394
  9
$DIMLFAC
 40
1.0
  9
$DIMTOFL
 70
1
  9
$DIMTVP
 40
0.0
  9
$DIMTIX
 70
0
  9
$DIMSOXD
 70
0
  9
$DIMSAH
 70
0
  9
$DIMBLK1
  1

  9
$DIMBLK2
  1

  9
$DIMSTYLE
  2
STANDARD
  9
$DIMCLRD
 70
0
  9
$DIMCLRE
 70
0
  9
$DIMCLRT
 70
0
  9
$DIMTFAC
 40
1.0
  9
$DIMGAP
 40
0.625
  9
$LUNITS
 70
2
  9
$LUPREC
 70
4
  9
$SKETCHINC
 40
1.0
  9
$FILLETRAD
 40
10.0
  9
$AUNITS
 70
0
  9
$AUPREC
 70
0
  9
$MENU
  1
.
  9
$ELEVATION
 40
0.0
  9
$PELEVATION
 40
0.0
  9
$THICKNESS
 40
0.0
  9
$LIMCHECK
 70
0
  9
$BLIPMODE
 70
0
  9
$CHAMFERA
 40
10.0
  9
$CHAMFERB
 40
10.0
  9
$SKPOLY
 70
0
  9
$ANGBASE
 50
0.0
  9
$ANGDIR
 70
0
  9
$PDMODE
 70
0
  9
$PDSIZE
 40
0.0
  9
$PLINEWID
 40
0.0
  9
$COORDS
 70
1
  9
$SPLFRAME
 70
0
  9
$SPLINETYPE
 70
6
  9
$SPLINESEGS
 70
8
  9
$ATTDIA
 70
0
  9
$ATTREQ
 70
1
  9
$HANDLING
 70
1
  9
$SURFTAB1
 70
6
  9
$SURFTAB2
 70
6
  9
$SURFTYPE
 70
6
  9
$SURFU
 70
6
  9
$SURFV
 70
6
  9
$UCSNAME
  2

  9
$UCSORG
 10
0.0
 20
0.0
 30
0.0
  9
$UCSXDIR
 10
1.0
 20
0.0
 30
0.0
  9
$UCSYDIR
 10
0.0
 20
1.0
 30
0.0
  9
$PUCSNAME
  2

  9
$PUCSORG
 10
0.0
 20
0.0
 30
0.0
  9
$PUCSXDIR
 10
1.0
 20
0.0
 30
0.0
  9
$PUCSYDIR
 10
0.0
 20
1.0
 30
0.0
  9
$USERI1
 70
0
  9
$USERI2
 70
0
  9
$USERI3
 70
0
  9
$USERI4
 70
0
  9
$USERI5
 70
0
  9
$USERR1
 40
0.0
  9
$USERR2
 40
0.0
  9
$USERR3
 40
0.0
  9
$USERR4
 40
0.0
  9
$USERR5
 40
0.0
  9
$WORLDVIEW
 70
1
  9
$SHADEDGE
 70
3
  9
$SHADEDIF
 70
70
  9
$TILEMODE
 70
1
  9
$MAXACTVP
 70
48
  9
$PLIMCHECK
 70
0
  9
$PEXTMAX
 10
1.000000E+020
 20
1.000000E+020
 30
1.000000E+020
  9
$PEXTMIN
 10
-1.000000E+020
 20
-1.000000E+020
 30
-1.000000E+020
  9
$PLIMMIN
 10
0.0
 20
0.0
  9
$PLIMMAX
 10
420.0
 20
297.0
  9
$UNITMODE
 70
0
  9
$VISRETAIN
 70
1
  9
$PLINEGEN
 70
0
  9
$PSLTSCALE
 70
1
)";

// Tables and blocks, identical in every export.
const char* const kTablesAndBlocks =
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n1\n"
    "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n 40\n0.0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n 70\n4\n"
    "  0\nLAYER\n  2\nFl\344che\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nProjektname\n 70\n0\n 62\n5\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nSonderpunkte\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
    "  0\nLAYER\n  2\nFl\344cheninfos\n 70\n0\n 62\n5\n  6\nCONTINUOUS\n"
    "  0\nENDTAB\n"
    "  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n"
    "  0\nBLOCK\n  8\nFl\344che\n  2\n$MODEL_SPACE\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  3\n$MODEL_SPACE\n  1\n\n  0\nENDBLK\n  8\nFl\344che\n"
    "  0\nBLOCK\n 67\n1\n  8\nFl\344che\n  2\n$PAPER_SPACE\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  3\n$PAPER_SPACE\n  1\n\n  0\nENDBLK\n"
    "  0\nENDSEC\n";

// One DXF pair: the integer group code from one line and the text of the line after it.
struct Group {
    int code;
    std::string value;
};

// Splits a DXF file into groups. Code lines must be right-aligned in three
// characters; line ends are CR LF when `crlf`, else LF with an optional CR.
std::vector<Group> Groups(std::string bytes, bool crlf = true) {
    // The file is first cut into lines at LF. A final piece without LF is kept, but a trailing LF
    // adds no empty line.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos) lf = bytes.size();
        std::string line = bytes.substr(pos, lf - pos);
        if (crlf) {
            // In CR LF mode, every line must end in CR, including the empty line after EOF. A
            // missing CR is recorded as a failure, but parsing goes on.
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line " << lines.size() + 1 << " ends without CR";
        }
        // The CR is stripped in both modes, so a sample file with mixed line ends still parses.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = lf + 1;
    }
    std::vector<Group> groups;
    // Lines are paired as code, value. An odd last line without a value is ignored.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& c = lines[i];
        // Code lines are three characters wide, as in "  0", " 10" or "999". std::stoi accepts the
        // leading blanks.
        EXPECT_EQ(c.size(), 3u) << "code line " << i + 1 << ": '" << c << "'";
        groups.push_back({std::stoi(c), lines[i + 1]});
        // Parsing stops at the first 0/EOF pair. Later groups are never read, which is why the
        // check below only allows one empty line after it.
        if (groups.back().code == 0 && groups.back().value == "EOF") {
            // Only an empty line may follow.
            EXPECT_LE(lines.size(), i + 3);
            if (i + 2 < lines.size()) {
                EXPECT_EQ(lines[i + 2], "");
            }
            return groups;
        }
    }
    // A file without 0/EOF fails, but the groups read so far are still returned so the caller's
    // checks can run.
    ADD_FAILURE() << "no EOF";
    return groups;
}

// An entity is the value of a code 0 group plus all groups up to the next code 0.
struct Entity {
    std::string kind;
    std::vector<Group> groups;
    // Returns the first group with `code`. The "<missing>" marker makes a lost group fail a
    // comparison visibly instead of matching an empty value.
    std::string Value(int code) const {
        for (const Group& g : groups)
            if (g.code == code) return g.value;
        return "<missing>";
    }
};

// Groups are skipped until the code 2 "ENTITIES" group, so header, tables and blocks never become
// entities. The result is empty when that section is missing or empty.
std::vector<Entity> EntitiesOf(const std::vector<Group>& groups) {
    std::vector<Entity> out;
    bool inside = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (!inside) {
            inside = g.code == 2 && g.value == "ENTITIES";
            continue;
        }
        // Each code 0 group starts a new entity until ENDSEC. Non-zero groups before the first
        // entity have no owner and are dropped.
        if (g.code == 0) {
            if (g.value == "ENDSEC") break;
            out.push_back({g.value, {}});
        } else if (!out.empty()) {
            out.back().groups.push_back(g);
        }
    }
    return out;
}

// Each polyline as its vertices "x y h", checking the POLYLINE ... SEQEND frame.
std::vector<std::vector<std::string>> PolylinesOf(const std::vector<Entity>& entities) {
    // `open` tracks whether a POLYLINE has not yet been closed by SEQEND. A nested POLYLINE, a
    // stray VERTEX or SEQEND, or an unclosed polyline at the end is each reported.
    std::vector<std::vector<std::string>> out;
    bool open = false;
    for (const Entity& e : entities) {
        if (e.kind == "POLYLINE") {
            EXPECT_FALSE(open);
            EXPECT_EQ(e.Value(8), "Fl\344che");
            // 66 = 1 announces that VERTEX entities follow, and 70 = 1 marks the polyline as
            // closed. Every exported area must have both.
            EXPECT_EQ(e.Value(66), "1");
            EXPECT_EQ(e.Value(70), "1");
            out.emplace_back();
            open = true;
        } else if (e.kind == "VERTEX") {
            EXPECT_TRUE(open);
            EXPECT_EQ(e.Value(8), "Fl\344che");
            // A vertex outside any polyline is reported above but not stored, so back() is never
            // called on an empty result.
            if (open) out.back().push_back(e.Value(10) + " " + e.Value(20) + " " + e.Value(30));
        } else if (e.kind == "SEQEND") {
            EXPECT_TRUE(open);
            open = false;
        }
    }
    EXPECT_FALSE(open);
    return out;
}

// The single points as "code x y h", from their CIRCLE and TEXT pairs.
std::vector<std::string> SinglePointsOf(const std::vector<Entity>& entities) {
    // Every CIRCLE must be followed directly by its TEXT. For example, Single(10, 20, "A") yields
    // "A 10.000 20.000 100.000 / 12.000 22.000": the code, the circle centre and height, then the
    // text position 2 units right and up.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i].kind != "CIRCLE") continue;
        const Entity& c = entities[i];
        EXPECT_EQ(c.Value(8), "Sonderpunkte");
        EXPECT_EQ(c.Value(40), "0.500");
        // A CIRCLE at the end, or one followed by another kind, is a failure. The loop moves on
        // without reading past the vector.
        if (i + 1 >= entities.size() || entities[i + 1].kind != "TEXT") {
            ADD_FAILURE() << "CIRCLE without TEXT";
            continue;
        }
        const Entity& t = entities[i + 1];
        EXPECT_EQ(t.Value(8), "Sonderpunkte");
        EXPECT_EQ(t.Value(40), "3.000");
        // The text must sit at the same height as its circle, so the string records the height
        // only once.
        EXPECT_EQ(t.Value(30), c.Value(30));
        out.push_back(t.Value(1) + " " + c.Value(10) + " " + c.Value(20) + " " + c.Value(30) + " / " + t.Value(10) +
                      " " + t.Value(20));
    }
    return out;
}

// Finds the header variable by its code 9 group. It scans that variable's groups up to the next
// variable or code 0 and returns the first group with `code`. In the byte-exact test,
// ValueAfter(groups, "$EXTMAX", 30) gives "105.250".
std::string ValueAfter(const std::vector<Group>& groups, const std::string& variable, int code) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code != 9 || groups[i].value != variable) continue;
        for (std::size_t j = i + 1; j < groups.size() && groups[j].code != 9 && groups[j].code != 0; ++j)
            if (groups[j].code == code) return groups[j].value;
    }
    return "<missing>";
}

// A single point with its code as the label and a height of 100 unless one is given. The height is
// a float, so values like 105.25 stay exact.
oPunkt Single(double x, double y, const char* code, float height = 100) {
    oPunkt p = Pt(x, y, kTypeSingle);
    p.code = code;
    p.height = height;
    return p;
}

class DxfExport : public ::testing::Test {
protected:
    // Members are built in declaration order. app_, tmp_ and ui_ must come before config_ and
    // doc_, which use them.
    oAppState app_;

    // Exports `f` as the document's project, as the user last computed it.
    std::string Export(const CFlaeche& f, const std::string& name = "out.dxf") {
        doc_.project = f;
        const std::string path = tmp_.File(name);
        EXPECT_EQ(ExportDxf(doc_, path, {}), 1);
        return basetest::ReadBytes(path);
    }

    // Recompute fills in the extents and counts that the header and the area walk use. The copy is
    // returned so the caller's project stays unchanged.
    static CFlaeche Computed(CFlaeche f) {
        f.Recompute(Remeasure::kExtentAndFigures);
        return f;
    }

    basetest::TempDir tmp_;
    // Sets KUVO_CONFIG_DIR to a folder inside the temporary directory for as long as the fixture
    // lives.
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.File("config")};
    ScriptedUi ui_;
    // Built last because it takes app_ and ui_. Every message, question and dialog of the export
    // goes to ui_.
    CKuvoDoc doc_{app_, ui_};
};

// Expected extents from the square 1000..1100 by 2000..2100 at height 100, and the point at
// 1050/2150 at height 105.25. The minimum is 998/1998, the maxima are 1100 + 5 = 1105 and 2150 + 5
// = 2155, and the heights run from 100.000 to 105.250. Version 4.2 is printed as "Version 4.20".
TEST_F(DxfExport, OneAreaAndOneSinglePointGiveTheWholeFileByteForByte) {
    CFlaeche f = test::Project(kGaussKrueger);
    f.version = 4.2f;
    AddSquare(f, 1000, 2000, 100);
    f.AddPoint(Single(1050, 2150, "Br\374cke", 105.25f));
    const std::string expected =
        CrLf(std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"
                         "999\nKuvo\n999\nVersion 4.20\n"
                         "  9\n$INSBASE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                         "  9\n$EXTMIN\n 10\n998.000\n 20\n1998.000\n 30\n100.000\n"
                         "  9\n$EXTMAX\n 10\n1105.000\n 20\n2155.000\n 30\n105.250\n"
                         "  9\n$LIMMIN\n 10\n998.000\n 20\n1998.000\n"
                         "  9\n$LIMMAX\n 10\n1105.000\n 20\n2155.000\n") +
             kHeaderVariables + "  0\nENDSEC\n" + kTablesAndBlocks +
             "  0\nSECTION\n  2\nENTITIES\n"
             "  0\nPOLYLINE\n  8\nFl\344che\n 66\n1\n 70\n1\n"
             "  0\nVERTEX\n  8\nFl\344che\n 10\n1000.000\n 20\n2000.000\n 30\n100.000\n"
             "  0\nVERTEX\n  8\nFl\344che\n 10\n1100.000\n 20\n2000.000\n 30\n100.000\n"
             "  0\nVERTEX\n  8\nFl\344che\n 10\n1100.000\n 20\n2100.000\n 30\n100.000\n"
             "  0\nVERTEX\n  8\nFl\344che\n 10\n1000.000\n 20\n2100.000\n 30\n100.000\n"
             "  0\nSEQEND\n"
             "  0\nCIRCLE\n  8\nSonderpunkte\n 10\n1050.000\n 20\n2150.000\n 30\n105.250\n 40\n0.500\n"
             "  0\nTEXT\n  1\nBr\374cke\n  8\nSonderpunkte\n 10\n1052.000\n 20\n2152.000\n 30\n105.250\n 40\n3.000\n"
             "  0\nENDSEC\n  0\nEOF\n\n");
    const std::string written = Export(Computed(f));
    EXPECT_EQ(written, expected);
    // On a mismatch, say where it starts.
    const auto diff = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    if (diff.first != written.end() || diff.second != expected.end()) {
        const std::size_t at = static_cast<std::size_t>(diff.first - written.begin());
        // The window starts 40 bytes before the difference, or at 0 when the difference lies
        // closer to the start. This keeps the unsigned subtraction from wrapping.
        ADD_FAILURE() << "first difference at byte " << at << ": '" << written.substr(at > 40 ? at - 40 : 0, 80) << "'";
    }
}

TEST_F(DxfExport, AreasAndSinglePointsBecomePolylinesAndCirclesWithTexts) {
    struct Case {
        const char* what;
        void (*build)(CFlaeche&);
        std::vector<std::vector<std::string>> polylines;
        std::vector<std::string> singles;
    } cases[] = {
        {"two areas, the second from its own start point",
         [](CFlaeche& f) {
             AddSquare(f, 0, 0, 10);
             AddSquare(f, 500, 0, 20);
         },
         {{"0.000 0.000 100.000", "10.000 0.000 100.000", "10.000 10.000 100.000", "0.000 10.000 100.000"},
          {"500.000 0.000 100.000", "520.000 0.000 100.000", "520.000 20.000 100.000", "500.000 20.000 100.000"}},
         {}},
        {"single points only",
         [](CFlaeche& f) {
             f.AddPoint(Single(10, 20, "A"));
             f.AddPoint(Single(30.5, 40.25, "B7"));
         },
         {},
         {"A 10.000 20.000 100.000 / 12.000 22.000", "B7 30.500 40.250 100.000 / 32.500 42.250"}},
        {"neither areas nor single points",
         [](CFlaeche& f) {
             f.AddPoint(Pt(0, 0, kTypeNewLine));
             f.AddPoint(Pt(5, 5, kTypeLine));
             f.AddPoint(Pt(9, 9, kTypeBase));
             f.AddPoint(Pt(9, 9, kTypeText));
         },
         {},
         {}},
        {"points of other types inside an area are no vertices",
         [](CFlaeche& f) {
             f.AddPoint(Pt(0, 0, kTypeNewArea));
             f.AddPoint(Pt(10, 0, kTypeAreaPoint));
             f.AddPoint(Single(5, 5, "E"));
             f.AddPoint(Pt(7, 7, kTypeLine));
             f.AddPoint(Pt(10, 10, kTypeAreaPoint));
             f.AddPoint(Pt(8, 8, kTypeBase));
             f.AddPoint(Pt(0, 10, kTypeAreaPoint));
         },
         {{"0.000 0.000 100.000", "10.000 0.000 100.000", "10.000 10.000 100.000", "0.000 10.000 100.000"}},
         {"E 5.000 5.000 100.000 / 7.000 7.000"}},
        {"area points before the first start point belong to no area",
         [](CFlaeche& f) {
             f.AddPoint(Pt(1, 1, kTypeAreaPoint));
             f.AddPoint(Pt(2, 1, kTypeAreaPoint));
             f.AddPoint(Pt(2, 2, kTypeAreaPoint));
             AddSquare(f, 100, 100, 1);
         },
         {{"100.000 100.000 100.000", "101.000 100.000 100.000", "101.000 101.000 100.000", "100.000 101.000 100.000"}},
         {}},
    };
    // Every case starts from a fresh project, and SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFlaeche f = test::Project(kGaussKrueger);
        c.build(f);
        const std::vector<Entity> entities = EntitiesOf(Groups(Export(Computed(f))));
        EXPECT_EQ(PolylinesOf(entities), c.polylines);
        EXPECT_EQ(SinglePointsOf(entities), c.singles);
        // Polylines first, then the single points; nothing else.
        std::string kinds;
        // The first letter of each kind gives a short signature: P, V and S for POLYLINE, VERTEX
        // and SEQEND, C and T for CIRCLE and TEXT.
        for (const Entity& e : entities) kinds += e.kind.substr(0, 1);
        const std::size_t firstCircle = kinds.find('C');
        // For "PVVVVSCTCT", both the first letter outside PVS and the first C are at 6. With no
        // single points or no entities, both sides are npos.
        EXPECT_EQ(kinds.find_first_not_of("PVS"), firstCircle) << kinds;
        if (firstCircle != std::string::npos) {
            // From the first circle on, the signature must be pairs of "CT". An odd tail gives a
            // one-letter substring that fails.
            for (std::size_t i = firstCircle; i < kinds.size(); i += 2) EXPECT_EQ(kinds.substr(i, 2), "CT") << kinds;
        }
    }
}

TEST_F(DxfExport, AProjectWithoutAreasAndSinglePointsHasAnEmptyEntitiesSection) {
    CFlaeche f = test::Project(kGaussKrueger);
    f.AddPoint(Pt(0, 0, kTypeNewLine));
    f.AddPoint(Pt(5, 5, kTypeLine));
    const std::string written = Export(Computed(f));
    const std::string tail =
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n\r\n";
    // Guards the substr below, which would throw if the file were shorter than the tail.
    ASSERT_GE(written.size(), tail.size());
    // The tail starts with the ENDSEC of the BLOCKS section, so an ENTITIES section with nothing
    // between SECTION and ENDSEC is checked exactly.
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
}

TEST_F(DxfExport, SubtractionAreasFollowTheAreas) {
    CFlaeche f = test::Project(kGaussKrueger);
    AddSquare(f, 0, 0, 100);
    // The hole has three corners. Its polyline below has four vertices, with the first corner
    // repeated at the end.
    AddHole(f, {{10, 10}, {20, 10}, {20, 20}});
    f = Computed(f);
    ASSERT_EQ(f.subtractionCount, 1);
    const auto polylines = PolylinesOf(EntitiesOf(Groups(Export(f))));
    ASSERT_EQ(polylines.size(), 2u);
    // The area ends with the copy of its last point that the insertion adds.
    EXPECT_EQ(polylines[0].size(), 5u);
    EXPECT_EQ(polylines[0][4], polylines[0][3]);
    EXPECT_EQ(polylines[1], (std::vector<std::string>{"10.000 10.000 100.000", "20.000 10.000 100.000",
                                                      "20.000 20.000 100.000", "10.000 10.000 100.000"}));
}

TEST_F(DxfExport, EverySubtractionAreaIsWrittenWhileOneAreaIsSelected) {
    CFlaeche f = test::Project(kGaussKrueger);
    AddSquare(f, 0, 0, 100);
    AddHole(f, {{10, 10}, {20, 10}, {20, 20}});
    AddSquare(f, 500, 0, 100);
    AddHole(f, {{510, 10}, {520, 10}, {520, 20}});
    f.Recompute(Remeasure::kExtentAndFigures);
    // After selecting the second area, recomputing counts the subtraction areas of that area only.
    // The export still walks all points.
    f.SelectArea(2);
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.subtractionCount, 1);  // counted over the selected area only
    ASSERT_EQ(f.areaCount, 2);
    const auto polylines = PolylinesOf(EntitiesOf(Groups(Export(f))));
    // Both areas come first, then both subtraction areas in the order they were added.
    ASSERT_EQ(polylines.size(), 4u);
    EXPECT_EQ(polylines[2].front(), "10.000 10.000 100.000");
    EXPECT_EQ(polylines[3].front(), "510.000 10.000 100.000");
}

TEST_F(DxfExport, SubtractionAreasClosedBySinglePointsGiveNoEmptyPolyline) {
    // A project that ends with a single point: every inserted subtraction
    // area ends with a copy of it. The area computation counts two, the walk
    // over the points finds one run (single points do not end it).
    CFlaeche f = test::Project(kGaussKrueger);
    AddSquare(f, 0, 0, 100);
    f.AddPoint(Single(50, 50, "M"));
    AddHole(f, {{10, 10}, {20, 10}, {20, 20}});
    AddHole(f, {{60, 60}, {70, 60}, {70, 70}});
    f = Computed(f);
    ASSERT_EQ(f.subtractionCount, 2);
    const std::vector<Entity> entities = EntitiesOf(Groups(Export(f)));
    const auto polylines = PolylinesOf(entities);
    ASSERT_EQ(polylines.size(), 2u);
    // Both subtraction areas land in one polyline of 8 vertices, while the count above is 2. The
    // export must not emit a second, empty polyline for the difference.
    EXPECT_EQ(polylines[1].size(), 8u);
    for (const auto& p : polylines) EXPECT_FALSE(p.empty());
    // The single point plus the two copies that end the subtraction areas.
    EXPECT_EQ(SinglePointsOf(entities).size(), 3u);
}

TEST_F(DxfExport, NumbersAreWrittenAsStored) {
    struct Case {
        const char* what;
        void (*build)(CFlaeche&);
        std::string variable;  // header variable, or "" for the first CIRCLE
        int code;
        std::string value;
    } cases[] = {
        {"unknown height", [](CFlaeche& f) { f.AddPoint(Single(1, 2, "X", kNoHeight)); }, "", 30, "-9999.000"},
        {"no known height leaves the empty lowest height",
         [](CFlaeche& f) { f.AddPoint(Single(1, 2, "X", kNoHeight)); }, "$EXTMIN", 30, "9000000000000000.000"},
        {"highest height of unknown heights", [](CFlaeche& f) { f.AddPoint(Single(1, 2, "X", kNoHeight)); }, "$EXTMAX",
         30, "-9999.000"},
        {"rounded to millimetres", [](CFlaeche& f) { f.AddPoint(Single(3500123.45678, 5800000.0004, "X")); }, "", 10,
         "3500123.457"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFlaeche f = test::Project(kGaussKrueger);
        c.build(f);
        const std::vector<Group> groups = Groups(Export(Computed(f)));
        // An empty `variable` means the value is read from the first entity. In every case here,
        // that is the single point's CIRCLE.
        if (!c.variable.empty()) {
            EXPECT_EQ(ValueAfter(groups, c.variable, c.code), c.value);
        } else {
            const std::vector<Entity> e = EntitiesOf(groups);
            ASSERT_FALSE(e.empty());
            EXPECT_EQ(e[0].Value(c.code), c.value);
        }
    }
}

// The coordinates stay in degrees with three decimals. The text offset of 2 and the extent margin
// of 5 are applied to degrees as they are to metres.
TEST_F(DxfExport, GeographicProjectsAreWrittenInDegrees) {
    CFlaeche f = test::Project(kGeographic);
    f.AddPoint(Single(9.1234567, 52.5, "G"));
    const std::vector<Group> groups = Groups(Export(Computed(f)));
    EXPECT_EQ(SinglePointsOf(EntitiesOf(groups)), (std::vector<std::string>{"G 9.123 52.500 100.000 / 11.123 54.500"}));
    // Compared with the recomputed maxX plus 5 instead of a literal, so the check follows whatever
    // extent the project computes.
    EXPECT_EQ(ValueAfter(groups, "$EXTMAX", 10), StrF("%.3lf", doc_.project.maxX + 5));
    ASSERT_GT(groups.size(), 5u);
    // Groups 0 to 5 are SECTION, HEADER, $ACADVER, AC1009 and the two 999 comments. The sixth
    // holds the program version.
    EXPECT_EQ(groups[5].value, "Version 3.00");  // the version of a new project
}

TEST_F(DxfExport, SinglePointTextsKeepTheirCodeAsItIs) {
    CFlaeche f = test::Project(kGaussKrueger);
    f.AddPoint(Single(1, 2, ""));
    f.AddPoint(Single(3, 4, "\304cker 5"));
    const auto singles = SinglePointsOf(EntitiesOf(Groups(Export(Computed(f)))));
    ASSERT_EQ(singles.size(), 2u);
    // An empty code leaves the string starting with the separator and the x value.
    EXPECT_EQ(singles[0].substr(0, 7), " 1.000 ");      // empty group 1
    // The code's byte is written unchanged, with no conversion to UTF-8.
    EXPECT_EQ(singles[1].substr(0, 8), "\304cker 5 ");  // code page 1252
}

TEST_F(DxfExport, AProjectWithoutPointsWritesNoFile) {
    CFlaeche f = test::Project(kGaussKrueger);
    doc_.project = f;
    // The project has no points, so ExportDxf takes the command path and no file is ever created.
    EXPECT_EQ(ExportDxf(doc_, tmp_.File("leer.dxf"), {}), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("leer.dxf")));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], kMsgNoPoints);
    // This notice disappears after 3 seconds, unlike the write errors below, which stay until
    // confirmed.
    EXPECT_EQ(ui_.messageSeconds[0], 3);
}

TEST_F(DxfExport, AFailedWriteKeepsThePreviousFileAndIsReported) {
    CFlaeche f = test::Project(kGaussKrueger);
    // 50 squares make the file larger than the 4096-byte limit set below, so the write runs out of
    // space partway.
    for (int i = 0; i < 50; ++i) AddSquare(f, i * 200, 0, 100);
    doc_.project = Computed(f);
    const std::string path = tmp_.File("feld.dxf");
    // The old content must survive the failed write, which shows the file is not replaced until
    // the write has succeeded.
    std::ofstream(path) << "alte Zeichnung";
    {
        // The limit holds only inside this block, so the second export below fails for a different
        // reason.
        basetest::ScopedFileSizeLimit limit(4096);  // a disk that is full after 4 KiB
        EXPECT_EQ(ExportDxf(doc_, path, {}), 0);
    }
    EXPECT_EQ(basetest::ReadBytes(path), "alte Zeichnung");
    // No temporary file is left behind.
    std::vector<std::string> names;
    // The directory must hold only the old file afterwards. Any partial or temporary file would
    // show up in this listing.
    for (const auto& e : std::filesystem::directory_iterator(tmp_.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"feld.dxf"}));

    // The folder "kein" does not exist, which gives the second kind of write error.
    EXPECT_EQ(ExportDxf(doc_, tmp_.File("kein/ordner.dxf"), {}), 0);
    ASSERT_EQ(ui_.messages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ui_.messages[i], i == 0 ? basetest::kCannotWriteFull : basetest::kCannotWriteNoFolder);
        EXPECT_EQ(ui_.messageSeconds[i], 0);  // stays until confirmed
    }
}

// The menu command with its dialogs.
class DxfCommand : public DxfExport {
protected:
    // The project has one square, so every command test here has points and reaches the file
    // dialog unless it replaces the project.
    void SetUp() override {
        DxfExport::SetUp();
        CFlaeche f = test::Project(kGaussKrueger);
        AddSquare(f, 0, 0, 10);
        doc_.project = Computed(f);
    }
};

TEST_F(DxfCommand, WithoutPointsSaysSoAndAsksNothing) {
    doc_.project = test::Project(kGaussKrueger);
    ui_.files = {tmp_.File("x.dxf")};
    CmdExportDxf(doc_);
    // No file filter was recorded, which shows the file dialog never opened even though a file
    // name was scripted.
    EXPECT_TRUE(ui_.filters.empty());
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{kMsgNoPoints}));
    EXPECT_EQ(ui_.messageSeconds, (std::vector<int>{3}));
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("x.dxf")));
}

TEST_F(DxfCommand, ProposesTheTitleAsFileName) {
    struct Case {
        const char* titel;
        const char* proposed;
    } cases[] = {{"FELD nord", "Feld nord"}, {"", "Export"}, {"3. Schlag", "3. schlag"}};
    for (const Case& c : cases) {
        // Each case gets its own UI and document, so the recorded names and filters start empty.
        // No file is scripted, so the dialog returns cancelled.
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        doc.project = doc_.project;
        doc.project.titel = c.titel;
        CmdExportDxf(doc);  // the dialog is cancelled
        ASSERT_EQ(ui.defaultNames.size(), 1u);
        EXPECT_EQ(ui.defaultNames[0], c.proposed);
        EXPECT_EQ(ui.filters[0], "DXF-Datei (*.dxf)|*.dxf|Alle Dateien (*.*)|*.*|");
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(DxfCommand, AnExistingFileIsReplacedOnlyAfterYes) {
    const std::string path = tmp_.File("feld.dxf");
    std::ofstream(path) << "alt";
    ui_.files = {path};
    // Answer 2 is the second button, "Nein". The file must keep its content.
    ui_.answers = {2};  // "Nein"
    CmdExportDxf(doc_);
    EXPECT_EQ(basetest::ReadBytes(path), "alt");
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0], "\334berschreiben der vorhandenen Datei?|Ja|Nein|");

    ui_.files = {path};
    ui_.answers = {1};  // "Ja"
    CmdExportDxf(doc_);
    // The first 21 bytes show the DXF header has replaced "alt".
    EXPECT_EQ(basetest::ReadBytes(path).substr(0, 21), "  0\r\nSECTION\r\n  2\r\nHE");

    ui_.files = {tmp_.File("neu.dxf")};
    CmdExportDxf(doc_);
    // Still 2 questions in total, so writing "neu.dxf" asked nothing.
    EXPECT_EQ(ui_.questions.size(), 2u);  // a new file needs no question
    EXPECT_TRUE(std::filesystem::exists(tmp_.File("neu.dxf")));
    EXPECT_TRUE(ui_.messages.empty());  // no message after an export
}

// ---- Independent readers ---------------------------------------------------

struct ReaderRun {
    // Stays -1 when the pipe cannot be opened or the reader does not exit normally.
    int status = -1;
    // A key printed several times, such as "first" or "text", keeps all its values in output
    // order.
    std::map<std::string, std::vector<std::string>> values;  // key -> values in output order
};

// Reads a DXF file with ezdxf and reports what it found, one "key value" a line.
const char* const kEzdxfScript = R"(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("version", doc.dxfversion)
print("encoding", doc.encoding)
print("errors", len(auditor.errors))
for e in auditor.errors:
    print("error", e.message.replace("\n", " "))
msp = doc.modelspace()
polylines = msp.query("POLYLINE")
print("polylines", len(polylines))
print("lwpolylines", len(msp.query("LWPOLYLINE")))
print("closed", sum(1 for p in polylines if p.is_closed))
print("vertices", sum(len(p) for p in polylines))
for p in polylines:
    v = list(p.points())
    print("first", "%.3f %.3f %.3f" % (v[0][0], v[0][1], v[0][2]))
print("circles", len(msp.query("CIRCLE")))
print("texts", len(msp.query("TEXT")))
for t in msp.query("TEXT"):
    print("text", t.dxf.text.encode("utf-8").hex())
for layer in doc.layers:
    print("layer", layer.dxf.name.encode("utf-8").hex() + ":" + str(layer.dxf.color))
)";

// std::system returns 0 only when python3 exists and the import succeeds. Its output is discarded.
bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

ReaderRun ReadWithEzdxf(const basetest::TempDir& tmp, const std::string& dxf) {
    // The script is written into the test's temporary directory, so it is removed along with the
    // directory.
    const std::string script = tmp.File("read_dxf.py");
    std::ofstream(script) << kEzdxfScript;
    // stderr is merged into the pipe, so a Python traceback ends up in `out` and in the failure
    // message below.
    const std::string command = "/usr/bin/python3 '" + script + "' '" + dxf + "' 2>&1";
    ReaderRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    const int status = pclose(pipe);
    // A reader killed by a signal counts as status -1, like a missing pipe.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t lf = out.find('\n', pos);
        if (lf == std::string::npos) lf = out.size();
        const std::string line = out.substr(pos, lf - pos);
        const std::size_t blank = line.find(' ');
        // The key is the text before the first blank and the value is the rest. A line without a
        // blank is stored with an empty value, and an empty TEXT prints "text " and is stored as
        // "".
        r.values[line.substr(0, blank)].push_back(blank == std::string::npos ? "" : line.substr(blank + 1));
        pos = lf + 1;
    }
    if (r.status != 0) ADD_FAILURE() << out;
    return r;
}

std::string Hex(const std::string& utf8) {
    std::string out;
    // Two lowercase hex digits per byte, matching Python's bytes.hex(). Names and texts can be
    // compared without worrying about their encoding.
    for (unsigned char c : utf8) out += StrF("%02x", c);
    return out;
}

TEST_F(DxfExport, EzdxfReadsTheDrawingAndItsAuditFindsNoError) {
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    CFlaeche f = test::Project(kGaussKrueger);
    AddSquare(f, 3500000, 5800000, 100);
    AddHole(f, {{3500010, 5800010}, {3500020, 5800010}, {3500020, 5800020}});
    AddSquare(f, 3500500, 5800000, 50);
    f.AddPoint(Pt(3500000, 5800500, kTypeNewLine));
    f.AddPoint(Pt(3500100, 5800500, kTypeLine));
    f.AddPoint(Single(3500050, 5800050, "Br\374cke"));
    f.AddPoint(Single(3500060, 5800060, ""));
    // The point with no known height must still give a valid CIRCLE and TEXT for the reader.
    f.AddPoint(Single(3500070, 5800070, "P1", kNoHeight));
    f.titel = "Feld";
    Export(Computed(f), "feld.dxf");

    ReaderRun r = ReadWithEzdxf(tmp_, tmp_.File("feld.dxf"));
    EXPECT_EQ(r.values["version"], (std::vector<std::string>{"AC1009"}));
    EXPECT_EQ(r.values["errors"], (std::vector<std::string>{"0"}));
    EXPECT_EQ(r.values["polylines"], (std::vector<std::string>{"3"}));  // two areas, one subtraction area
    EXPECT_EQ(r.values["lwpolylines"], (std::vector<std::string>{"0"}));
    EXPECT_EQ(r.values["closed"], (std::vector<std::string>{"3"}));
    EXPECT_EQ(r.values["encoding"], (std::vector<std::string>{"cp1252"}));
    // The outer area has five vertices because of the copy of its last point that the hole's
    // insertion adds. The second area and the hole have four each.
    EXPECT_EQ(r.values["vertices"], (std::vector<std::string>{"13"}));  // 5 + 4 + 4
    EXPECT_EQ(r.values["first"],
              (std::vector<std::string>{"3500000.000 5800000.000 100.000", "3500500.000 5800000.000 100.000",
                                        "3500010.000 5800010.000 100.000"}));
    EXPECT_EQ(r.values["circles"], (std::vector<std::string>{"3"}));
    EXPECT_EQ(r.values["texts"], (std::vector<std::string>{"3"}));
    // ezdxf decodes the cp1252 byte of the file, and the script re-encodes the text as UTF-8. The
    // expected value is therefore the UTF-8 form of the same code.
    EXPECT_EQ(r.values["text"], (std::vector<std::string>{Hex("Br\xC3\274cke"), "", Hex("P1")}));
    const std::vector<std::string>& layers = r.values["layer"];
    // Each of the four layers must be present with its colour. Further layers that ezdxf reports
    // are allowed.
    for (const std::string& layer : {Hex("Fl\xC3\244che") + ":7", Hex("Projektname") + ":5", Hex("Sonderpunkte") + ":1",
                                     Hex("Fl\xC3\244cheninfos") + ":5"})
        EXPECT_NE(std::find(layers.begin(), layers.end(), layer), layers.end()) << layer;
}

// Our drawing must be of the generation of real release-12 files: the same
// version mark, sections, group layout and polyline form.
TEST_F(DxfExport, TheDrawingIsOfTheGenerationOfRealRelease12Files) {
    CFlaeche f = test::Project(kGaussKrueger);
    AddSquare(f, 0, 0, 10);
    f.AddPoint(Single(5, 5, "S"));
    // Exported before the sample check, so "out.dxf" exists for the ezdxf comparison at the end.
    const std::string ours = Export(Computed(f));
    KUVO_SKIP_WITHOUT_REALWORLD("dxf");
    const std::string folder = test::RealWorldFolder("dxf") + "/";
    const std::string real = basetest::ReadBytes(folder + "POLI-ALL210_12.DXF");
    ASSERT_FALSE(real.empty()) << "sample missing in " << folder;

    // Collects the name group following each 0/SECTION, so the two files are compared by their
    // sequence of sections.
    auto sections = [](const std::vector<Group>& groups) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i + 1 < groups.size(); ++i)
            if (groups[i].code == 0 && groups[i].value == "SECTION") names.push_back(groups[i + 1].value);
        return names;
    };
    const std::vector<Group> ourGroups = Groups(ours);
    // The sample is parsed without requiring CR LF, since its line ends may differ from the
    // export's.
    const std::vector<Group> realGroups = Groups(real, false);
    EXPECT_EQ(sections(ourGroups), sections(realGroups));
    EXPECT_EQ(ValueAfter(ourGroups, "$ACADVER", 1), "AC1009");
    EXPECT_EQ(ValueAfter(realGroups, "$ACADVER", 1), "AC1009");
    // Polylines as POLYLINE with following vertices, VERTEX and SEQEND in both.
    for (const auto* groups : {&ourGroups, &realGroups}) {
        const std::vector<Entity> entities = EntitiesOf(*groups);
        const auto poly =
            std::find_if(entities.begin(), entities.end(), [](const Entity& e) { return e.kind == "POLYLINE"; });
        ASSERT_NE(poly, entities.end());
        // The value is compared as a number, not as text, so a sample that pads the value
        // differently still matches.
        EXPECT_EQ(LeadingInt(poly->Value(66)), 1);
        // The first entity after the POLYLINE must be a VERTEX in both files.
        EXPECT_EQ((poly + 1)->kind, "VERTEX");
    }

    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    // Reads the file that Export wrote above under its default name.
    const ReaderRun mine = ReadWithEzdxf(tmp_, tmp_.File("out.dxf"));
    // Both samples are only read through ezdxf. The version and encoding it reports must match
    // those of our export.
    for (const char* sample : {"POLI-ALL210_12.DXF", "Minimal_DXF_AC1009.dxf"}) {
        SCOPED_TRACE(sample);
        ReaderRun r = ReadWithEzdxf(tmp_, folder + sample);
        EXPECT_EQ(r.values["version"], mine.values.at("version"));
        EXPECT_EQ(r.values["encoding"], mine.values.at("encoding"));
    }
}

}  // namespace
}  // namespace kuvo
