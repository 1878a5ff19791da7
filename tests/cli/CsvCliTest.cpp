// Projects through CSV, ExpertGPS and LFS lists with the batch program.
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class CsvBatch : public test::CliTest {
protected:
    using Result = test::CliResult;

    // A field in `kind`: an area, a single point, a text and a line.
    CFlaeche Field(int kind = kGaussKrueger) {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        test::AddSquare(f, 3500000, 5800000, 100);
        f.AddPoint(test::Pt(3500050, 5800050, kTypeSingle, "Grenzstein 7"));
        f.AddPoint(test::Pt(3500400, 5800400, kTypeText, "Hinweis"));
        f.AddPoint(test::Pt(3499000, 5800000, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000, 5800500, kTypeLine));
        f.Edit(1)->code = "A1";
        f.Edit(2)->height = 97.25f;
        f.titel = "Feld";
        if (kind != kGaussKrueger) {
            f.meridian =
                f.TransformAll(kGaussKrueger, 9, static_cast<KoordSystem>(kind), kind == kUtm ? 9 : kAutoMeridian);
            f.koorType = static_cast<KoordSystem>(kind);
        } else {
            f.meridian = 9;
        }
        return f;
    }

    std::string WriteField(const std::string& name, int kind = kGaussKrueger) {
        CFlaeche f = Field(kind);
        oSettings display;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }
};

// A project goes through its own list and back from every system: the list
// holds metres to the millimetre or degrees to eight decimals, and the reader
// knows Gauss-Krüger and UTM eastings by their zone digits. Every point
// becomes a single point with its label as code; points without a label
// come back as well.
TEST_F(CsvBatch, ProjectThroughItsOwnListAndBackFromEverySystem) {
    const CFlaeche original = Field();
    for (const int kind : {kGaussKrueger, kUtm, kGeographic}) {
        SCOPED_TRACE(kind);
        const std::string prj = WriteField("feld.prj", kind);
        const std::string csv = dir_ + "/feld.csv";
        Result r = Cli("convert '" + prj + "' '" + csv + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string back = dir_ + "/zurueck.prj";
        r = Cli("convert '" + csv + "' '" + back + "' --system gk --meridian 9");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");  // every line read

        const CFlaeche f = ReadBack(back);
        // Area points 1 to 3 and the single point; the area's start, the text
        // and the line are not in the list.
        const int from[] = {1, 2, 3, 4};
        const char* codes[] = {"A1", "", "", "Grenzste"};
        ASSERT_EQ(f.Count(), 4);
        EXPECT_EQ(f.koorType, kGaussKrueger);
        EXPECT_EQ(f.meridian, 9);
        EXPECT_EQ(f.titel, "feld");
        for (int i = 0; i < 4; ++i) {
            const oPunkt& o = original.Points()[static_cast<std::size_t>(from[i])];
            const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(p.x, o.x, 0.002) << i;
            EXPECT_NEAR(p.y, o.y, 0.002) << i;
            EXPECT_EQ(p.type, kTypeSingle) << i;
            // The project file keeps a code without a name as the name.
            EXPECT_EQ(p.name.empty() ? p.code.str() : p.name.str(), codes[i]) << i;
        }
        EXPECT_NEAR(f.Points()[1].height, 97.25, 0.5);
    }
}

TEST_F(CsvBatch, ListOfAProjectKeepsItsCoordinatesWithDecimalCommas) {
    const std::string prj = WriteField("feld.prj");
    const std::string csv = dir_ + "/feld.csv";
    const Result r = Cli("convert '" + prj + "' '" + csv + "' --option flavour=kuvo");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = basetest::ReadBytes(csv);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "A1;3500100,000;5800000,000;100,000;Flp;0;0,0\r\n");
    EXPECT_NE(text.find("Grenzstein 7;3500050,000;5800050,000;100,000;Ezp;0;0,0\r\n"), std::string::npos) << text;
}

TEST_F(CsvBatch, ExpertGpsListGivesWgs84FromEverySystem) {
    for (const int kind : {kGaussKrueger, kUtm, kGeographic}) {
        SCOPED_TRACE(kind);
        const std::string prj = WriteField("feld.prj", kind);
        const std::string csv = dir_ + "/expert.csv";
        const Result r = Cli("convert '" + prj + "' '" + csv + "' --option flavour=expertgps");
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream in(basetest::ReadBytes(csv));
        std::vector<int> numbers;
        const CFlaeche gk = Field();
        for (std::string line; std::getline(in, line);) {
            int n = 0;
            double lat = 0, lon = 0, h = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf", &n, &lat, &lon, &h), 4) << line;
            numbers.push_back(n);
            const oPunkt& o = gk.Points()[static_cast<std::size_t>(n - 1)];
            CTrans t;
            double wLat, wLon, wH;
            t.ToWgs84(kGaussKrueger, 9, o.x, o.y, o.height, wLat, wLon, wH);
            EXPECT_NEAR(lat, wLat, 0.00001) << line;
            EXPECT_NEAR(lon, wLon, 0.00001) << line;
        }
        EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5}));
    }
}

TEST_F(CsvBatch, LfsListOfAProject) {
    const std::string prj = WriteField("feld.prj");
    const std::string lfs = dir_ + "/feld.lfs";
    const Result r = Cli("convert '" + prj + "' '" + lfs + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The project file stores a code without a name as the name, and the
    // list takes codes only.
    const std::string gap(19, ' ');
    EXPECT_EQ(basetest::ReadBytes(lfs), "500100.000 800000.000" + gap + "       2     1\r\n" + "500100.000 800100.000" +
                                            gap + "       2     1\r\n" + "500000.000 800100.000" + gap +
                                            "       2     1\r\n" + "500050.000 800050.000" + gap +
                                            "       2     1\r\n");
}

TEST_F(CsvBatch, UnknownOptionsAndFlavoursAreRefused) {
    const std::string prj = WriteField("feld.prj");
    Result r = Cli("convert '" + prj + "' '" + dir_ + "/x.csv' --option form=kurz");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no option 'form'"), std::string::npos) << r.err;
    r = Cli("convert '" + prj + "' '" + dir_ + "/x.csv' --option flavour=excel");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("excel"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.csv"));
}

TEST_F(CsvBatch, AListThatCannotBeWrittenFailsAndLeavesWhatWasThere) {
    const std::string prj = WriteField("feld.prj");
    for (const char* name : {"ziel.csv", "ziel.lfs"}) {
        const std::string target = dir_ + "/" + name;
        std::filesystem::create_directory(target);
        const Result r = Cli("convert '" + prj + "' '" + target + "'");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("Kann Datei nicht schreiben !"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_directory(target));
    }
    for (const std::string& entry : basetest::FolderEntries(dir_))
        EXPECT_TRUE(entry == "feld.prj" || entry == "ziel.csv" || entry == "ziel.lfs" || entry == "config" ||
                    entry == "stderr.txt")
            << entry;
}

}  // namespace
}  // namespace kuvo
