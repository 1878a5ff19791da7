// The printed map and the measurement protocol as PDF files: measured on the
// rasterised page with a ruler, and read back as text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "base/Text.h"
#include "base/Version.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// Resolution passed to pdftoppm. At 300 dpi one millimetre is 300 / 25.4 ≈ 11.81 pixels, so 100 mm
// on paper comes to about 1181 pixels.
constexpr int kRasterDpi = 300;
constexpr double kPixelsPerMm = kRasterDpi / 25.4;

// command -v succeeds only for a program found on the PATH, and the && makes the status 0 only
// when both tools are present.
bool HavePoppler() {
    return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

// Decoded page as 8-bit RGB triples stored row by row, top row first.
struct oRaster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Returns a pointer to the three bytes of pixel (x, y). Callers must keep x below width and y
    // below height.
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The page as pdftoppm draws it, read from its binary PPM.
oRaster Rasterise(const std::string& pdf, const std::string& base) {
    // An empty raster with width 0 is the failure value. The tests check for it with
    // ASSERT_GT(page.width, 0) before measuring.
    oRaster r;
    const std::string command =
        "pdftoppm -r " + std::to_string(kRasterDpi) + " -singlefile " + test::Quote(pdf) + " " + test::Quote(base);
    if (std::system(command.c_str()) != 0) return r;
    std::ifstream in(base + ".ppm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    // Skips the single whitespace byte that ends the PPM header, so the read below starts exactly
    // at the first pixel.
    in.get();
    // Only binary P6 with one byte per channel matches the layout that At expects. Anything else
    // yields the empty raster.
    if (magic != "P6" || maxValue != 255 || r.width <= 0 || r.height <= 0) return oRaster{};
    r.rgb.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    return r;
}

std::string PdfText(const std::string& pdf) {
    std::string text;
    // The "-" output sends the text to stdout, where the pipe collects it. -layout keeps words on
    // their printed lines. If popen fails, the result is an empty string.
    if (FILE* pipe = popen(("pdftotext -layout " + test::Quote(pdf) + " -").c_str(), "r")) {
        char buf[4096];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
        pclose(pipe);
    }
    return text;
}

// Width and height in millimetres of what is filled in the area colour (red).
void RedExtentMm(const oRaster& r, double& width, double& height) {
    // The start values are chosen so that, with no red pixel, right stays below left and bottom
    // above top, and both extents come out 0.
    int left = r.width, right = -1, top = r.height, bottom = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* p = r.At(x, y);
            // Only strongly red pixels count: red above 200, green and blue below 80. Black lines
            // and white paper are therefore left out.
            if (p[0] > 200 && p[1] < 80 && p[2] < 80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    // The bounds include both edge pixels, hence the +1. A run from column 100 to 1280 is 1181
    // pixels, about 100.0 mm.
    width = right >= left ? (right - left + 1) / kPixelsPerMm : 0;
    height = bottom >= top ? (bottom - top + 1) / kPixelsPerMm : 0;
}

// These tests need a program built with printing and the poppler tools to measure the PDF. If
// either is missing, every test is skipped rather than failed.
class PrintCli : public test::CliTest {
protected:
    void SetUp() override {
#ifndef KUVO_CLI_PRINTS
        GTEST_SKIP() << "kuvo-cli was built without the Qt program: it cannot print";
#endif
        if (!HavePoppler()) GTEST_SKIP() << "pdftoppm and pdftotext (Debian poppler-utils) are not installed";
    }
};

// A field of 100 m x 100 m, filled.
CFlaeche SquareField(KoordSystem system) {
    // The geographic case draws the same 100 m square in degrees, centred on latitude 52.1 and
    // starting at longitude 13.4.
    CFlaeche f = test::Project(system);
    if (system == kGeographic) {
        // Metres on the sphere of the map near 52.1° N.
        const double lat = 52.1, perDegree = 6378137.0 * 3.14159265358979323846 / 180;
        // A degree of longitude shrinks by cos 52.1° ≈ 0.614, so dx ≈ 100 / 68384 ≈ 0.001462°.
        const double dy = 100 / perDegree, dx = 100 / (perDegree * std::cos(lat * 3.14159265358979323846 / 180));
        test::AddArea(
            f, {{13.4, lat - dy / 2}, {13.4 + dx, lat - dy / 2}, {13.4 + dx, lat + dy / 2}, {13.4, lat + dy / 2}});
    } else {
        f.meridian = 9;
        test::AddSquare(f, 3500000, 5800000, 100);
    }
    f.titel = "Probefeld";
    // Recomputes extent and figures, so the written project holds the square's own extent and its
    // 10000 m² area.
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

TEST_F(PrintCli, AFixedScaleHoldsOnTheA4Page) {
    struct Case {
        KoordSystem system;
        int scale;
    } cases[] = {{kGaussKrueger, 1000}, {kGaussKrueger, 2500}, {kGeographic, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " at 1:" + std::to_string(c.scale));
        const std::string project = test::WriteProjectFile(SquareField(c.system), dir_ + "/field.prj");
        const std::string pdf = dir_ + "/map.pdf";
        const test::CliResult r =
            Cli("print " + test::Quote(project) + " " + test::Quote(pdf) + " --scale " + std::to_string(c.scale));
        ASSERT_EQ(r.status, 0) << r.err;

        const oRaster page = Rasterise(pdf, dir_ + "/page");
        ASSERT_GT(page.width, 0);
        // A4 landscape: 297 mm x 210 mm.
        EXPECT_NEAR(page.width / kPixelsPerMm, 297, 0.5);
        EXPECT_NEAR(page.height / kPixelsPerMm, 210, 0.5);
        double width = 0, height = 0;
        RedExtentMm(page, width, height);
        // Paper size is ground size divided by the scale. 100 m is 100 mm at 1:1000 and 40 mm at
        // 1:2500, each allowed 0.5 mm, about 6 pixels.
        const double expected = 100.0 * 1000 / c.scale;  // 100 m on the ground
        EXPECT_NEAR(width, expected, 0.5);
        EXPECT_NEAR(height, expected, 0.5);

        const std::string text = PdfText(pdf);
        EXPECT_NE(text.find("Kuvo " + VersionText() + ","), std::string::npos) << text;
        // The scale is printed with a dot as the thousands separator.
        EXPECT_NE(text.find(c.scale == 1000 ? "1 : 1.000" : "1 : 2.500"), std::string::npos) << text;
        EXPECT_NE(text.find("Probefeld"), std::string::npos) << text;
    }
}

// The measured square is 100 m × 100 m, 10000 m². A target of 9800 m² must give the verdict inside
// tolerance, and 11000 m² must give outside.
TEST_F(PrintCli, TheProtocolShowsTheFiguresOfTheProjectAndItsVerdict) {
    struct Case {
        double soll;
        const char* verdict;
    } cases[] = {{9800, "innerhalb Toleranz"}, {11000, "au\xC3\237erhalb Toleranz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soll);
        // A coordinate list: unlike the project file it carries the field's
        // data and its target area.
        const std::string project = dir_ + "/wiese.asc";
        // $SOLL is written in hectares: 9800 m² becomes 0.9800 ha, right-aligned in ten
        // characters.
        std::ofstream(project) << "$PROJEKT       Wiese am Bach\r\n"
                                  "$DATUM         14.05.2024\r\n"
                                  "$FLUR          Nordfeld\r\n"
                               << StrF("$SOLL          %10.4f ha\r\n", c.soll / 10000)
                               << "A   3512000 5800000 100.0 <NFl> \r\n"
                                  "B   3512100 5800000 100.0 <Flp> \r\n"
                                  "C   3512100 5800100 100.0 <Flp> \r\n"
                                  "D   3512000 5800100 100.0 <Flp> \r\n";

        const test::CliResult info = Cli("info --json " + test::Quote(project));
        ASSERT_EQ(info.status, 0) << info.err;
        const nlohmann::json j = nlohmann::json::parse(info.out);
        const std::string pdf = dir_ + "/protokoll.pdf";
        const test::CliResult r = Cli("protocol " + test::Quote(project) + " " + test::Quote(pdf));
        ASSERT_EQ(r.status, 0) << r.err;

        const std::string text = PdfText(pdf);
        // The expected figures come from info's JSON, formatted as the protocol prints them. Area
        // and target get one decimal, the perimeter two, so both commands have to agree.
        for (const std::string& expected :
             {StrF("%.1f m\xC2\xB2", j["area_m2"].get<double>()), StrF("%.2f m", j["perimeter_m"].get<double>()),
              StrF("%.1f m\xC2\xB2", j["target_m2"].get<double>()), std::string(c.verdict),
              std::string("Messprotokoll"), std::string("Wiese am Bach"), std::string("Nordfeld"),
              std::string("Kuvo ") + VersionText()})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        // The JSON verdict must match the printed one: true only for the 9800 m² case.
        EXPECT_EQ(j["in_tolerance"].get<bool>(), c.soll == 9800);
    }
}

// The project's own data set in the project file itself: after a save and
// an open the protocol says the same, farm and district in many words.
TEST_F(PrintCli, ProjectDataSetInTheProjectFileComeBackInTheProtocol) {
    const std::string project = test::WriteProjectFile(SquareField(kGaussKrueger), dir_ + "/field.prj");
    const std::string before = basetest::ReadBytes(project);
    // A target that cannot be read changes nothing.
    test::CliResult r = Cli("project-data " + test::Quote(project) + " --farm X --target zwei");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--target"), std::string::npos) << r.err;
    EXPECT_EQ(basetest::ReadBytes(project), before);

    r = Cli(
        "project-data " + test::Quote(project) +
        " --farm 'Hof Meier und S\xC3\xB6hne' --district 'Flur 3, Flurst\xC3\274ck 45/2' --target '0,98 ha' --rule 3");
    ASSERT_EQ(r.status, 0) << r.err;
    // Given no options, project-data only prints the stored data.
    r = Cli("project-data " + test::Quote(project));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Betrieb: Hof Meier und S\xC3\xB6hne\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sollfl\xC3\244che: 9800 m\xC2\xB2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Toleranzregel: Regel 3:"), std::string::npos) << r.out;

    const test::CliResult info = Cli("info --json " + test::Quote(project));
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["farm"], "Hof Meier und S\xC3\xB6hne");
    EXPECT_EQ(j["district"], "Flur 3, Flurst\xC3\274ck 45/2");
    EXPECT_EQ(j["target_m2"], 9800.0);
    EXPECT_EQ(j["tolerance_rule"], 3);
    const std::string pdf = dir_ + "/protokoll.pdf";
    r = Cli("protocol " + test::Quote(project) + " " + test::Quote(pdf));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"Hof Meier und S\xC3\xB6hne", "Flur 3, Flurst\xC3\274ck 45/2", "9800.0 m\xC2\xB2", "innerhalb Toleranz"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    // Once a target is stored, the protocol must not print the text shown for a project without
    // one.
    EXPECT_EQ(text.find("ohne Sollfl"), std::string::npos) << text;
}

TEST_F(PrintCli, AFailedWriteKeepsThePreviousFile) {
    const std::string project = test::WriteProjectFile(SquareField(kGaussKrueger), dir_ + "/field.prj");
    const std::string pdf = dir_ + "/map.pdf";
    // A first successful print leaves a PDF in place, so the failed runs below have something that
    // must stay untouched.
    ASSERT_EQ(Cli("print " + test::Quote(project) + " " + test::Quote(pdf)).status, 0);
    std::ifstream before(pdf, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(before)), {});
    // An unknown scale stops the job before anything is written.
    EXPECT_NE(Cli("print " + test::Quote(project) + " " + test::Quote(pdf) + " --scale 1234").status, 0);
    // A missing project must also fail before the existing PDF is touched.
    EXPECT_NE(Cli("protocol " + test::Quote(dir_ + "/missing.prj") + " " + test::Quote(pdf)).status, 0);
    std::ifstream after(pdf, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
    // The kept file must still be a PDF, beginning with the "%PDF-" header.
    EXPECT_EQ(old.rfind("%PDF-", 0), 0u);
}

// Drawing to a picture needs only the Qt program, not the poppler tools, so only that build
// condition is checked.
class RenderCli : public test::CliTest {
protected:
    void SetUp() override {
#ifndef KUVO_CLI_PRINTS
        GTEST_SKIP() << "kuvo-cli was built without the Qt program: it cannot draw";
#endif
    }
};

// Rows of the tile server table that were refused or can load no tile are
// said before the picture is drawn.
TEST_F(RenderCli, RefusedTileServerRowsAreSaid) {
    const std::string project = test::WriteProjectFile(SquareField(kGeographic), dir_ + "/field.prj");
    std::filesystem::create_directories(dir_ + "/config");
    // Table with three rows: the first has an ftp URL, the second is well-formed, the third has a
    // short name containing "../".
    basetest::WriteBytes(dir_ + "/config/OSM.csv",
                         "Karte;K;ftp://h/%x/%y/%z;png;0;19\n"
                         "Gut;G;https://h/%z/%x/%y.png;png;0;19\n"
                         "B\xF6se;../b;https://h/%x;png;0;19\n");
    const test::CliResult r =
        Cli("render " + test::Quote(project) + " " + test::Quote(dir_ + "/map.png") + " --server 1");
    // The faulty rows are only reported on stderr. The render itself still ends with status 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kuvo-cli: OSM.csv, Zeile 1: URL \"ftp://h/%x/%y/%z\" nicht http oder https: es kann keine "
                         "Kachel geladen werden\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kuvo-cli: OSM.csv, Zeile 3: Kurzname \"../b\" ung\xC3\xBCltig"), std::string::npos) << r.err;
}

// A picture or page that cannot be written names its file and the reason.
TEST_F(RenderCli, APictureThatCannotBeWrittenSaysWhy) {
    const std::string project = test::WriteProjectFile(SquareField(kGaussKrueger), dir_ + "/field.prj");
    for (const char* verb : {"render", "print", "protocol"}) {
        // The "fehlt" folder is never created, so each verb's output path points into a folder
        // that does not exist.
        const std::string out = dir_ + "/fehlt/" + verb + (std::string(verb) == "render" ? ".png" : ".pdf");
        const test::CliResult r = Cli(std::string(verb) + " " + test::Quote(project) + " " + test::Quote(out));
        EXPECT_EQ(r.status, 1) << verb;
        // Every verb must report the full output path and the reason the folder is missing, in one
        // line with the program-name prefix.
        EXPECT_NE(r.err.find("kuvo-cli: " + out + ": Kann Datei nicht schreiben ! (Ordner nicht vorhanden)\n"),
                  std::string::npos)
            << verb << ": " << r.err;
    }
}

}  // namespace
}  // namespace kuvo
