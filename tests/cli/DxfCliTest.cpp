/*
 * Converts projects to DXF with the batch program and checks the drawing text and the failures.
 * Project writes a titled project, either empty or holding a square area, a two-point line and a
 * single point with a name and a code. Count tallies a marker in the result, so entity counts and
 * exact group values can be checked without parsing the file.
 */
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

// Restarts the search one character after each hit, so overlapping matches count too: "aa" in
// "aaa" gives 2.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

class DxfConvert : public test::CliTest {
protected:
    using Run = test::CliResult;

    std::string Project(const std::string& name, bool withPoints) {
        CFlaeche f;
        // Without points the project holds only its title, which the failure test uses to reach
        // the no-points message.
        if (withPoints) {
            test::AddSquare(f, 3499950, 5800000, 100);
            f.AddPoint(test::Pt(3499000, 5800000, kTypeNewLine, "Weg"));
            f.AddPoint(test::Pt(3499000, 5800500, kTypeLine));
            oPunkt p = test::Pt(3500000.125, 5800050, kTypeSingle, "M\xFChle");
            // A code with a byte outside ASCII, which must appear unchanged in the DXF text.
            p.code = "Br\374cke";
            f.AddPoint(p);
        }
        f.titel = "Schlag";
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, oSettings{}), 1);
        return path;
    }
};

TEST_F(DxfConvert, WritesTheDrawingOfAProjectFile) {
    const std::string out = dir_ + "/feld.dxf";
    const Run r = Cli("convert '" + Project("feld.prj", true) + "' '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string dxf = basetest::ReadBytes(out);
    const std::string start = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n";
    EXPECT_EQ(dxf.substr(0, start.size()), start);
    // The last 12 bytes are the EOF group: "  0", CRLF, "EOF", CRLF and one more CRLF.
    EXPECT_EQ(dxf.substr(dxf.size() - 12), "  0\r\nEOF\r\n\r\n");
    EXPECT_EQ(Count(dxf, "\r\nPOLYLINE\r\n"), 1);
    EXPECT_EQ(Count(dxf, "\r\nVERTEX\r\n"), 4);
    EXPECT_EQ(Count(dxf, "\r\nCIRCLE\r\n"), 1);
    // Coordinates as stored, the code in code page 1252.
    EXPECT_EQ(Count(dxf, " 10\r\n3499950.000\r\n"), 2);
    EXPECT_EQ(Count(dxf, "  1\r\nBr\374cke\r\n"), 1);
    // The single point sits at easting 3500000.125, and its text is placed 2 m further east, at
    // 3500002.125.
    EXPECT_EQ(Count(dxf, " 10\r\n3500002.125\r\n"), 1);  // the text beside the circle
}

TEST_F(DxfConvert, FailsWithTheProgramsMessageAndWritesNothing) {
    struct Case {
        std::string in, out, message;
    } cases[] = {
        {Project("leer.prj", false), dir_ + "/leer.dxf", "Keine Punkte vorhanden!"},
        {Project("feld.prj", true), dir_ + "/kein/ordner/feld.dxf", "Kann Datei nicht schreiben !"},
    };
    // Each failure, an empty project or a missing folder, must exit with 1, carry the program's
    // message and leave no output file.
    for (const Case& c : cases) {
        const Run r = Cli("convert '" + c.in + "' '" + c.out + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(c.out));
    }
}

}  // namespace
}  // namespace kuvo
