/*
 * Tests the reader for NMEA logs through the document layer: direct import, opening by extension,
 * the menu command that appends a log, and reloading. WriteLog writes the sentences with correct
 * checksums. It also sets the file's date to 15 March 2024, because each point takes its date from
 * the file and its time of day from the sentence. Usable GGA and GLL positions become line points.
 * A new line starts after a pause of more than 60 s or when the time goes backwards. A red circle
 * named "Last" repeats the final position. Real receiver logs are also compared with gpsbabel when
 * it is installed.
 */
#include "formats/NmeaLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/DateTime.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Registry.h"
#include "gnss/NmeaSentence.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/RealWorld.h"
#include "support/DocumentTest.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::ScriptedUi;

// The point type of the "Last" marker, checked below against its type name.
constexpr int kTypeRedCircle = 33;
// A GGA sentence with its checksum. The tests expect latitude 48 + 7.038/60 = 48.1173 and height
// 545.4 + 46.9 = 592.3.
const char* const kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// Opening and reloading: the NMEA row's reader through the document layer,
// whatever the file's extension.
int ImportNmeaLog(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("nme"), path); }

// A GGA sentence at the given time and position (minutes as in the file),
// with its checksum.
std::string Gga(const std::string& time, const std::string& lat = "4807.038", const std::string& ns = "N",
                const std::string& lon = "01131.000", const std::string& ew = "E", const std::string& quality = "1") {
    // The fields after quality are kept fixed: 8 satellites, DOP 0.9, altitude 545.4 and geoid
    // separation 46.9. The checksum is appended as "*" plus two upper-case hex digits.
    const std::string body =
        "$GPGGA," + time + "," + lat + "," + ns + "," + lon + "," + ew + "," + quality + ",08,0.9,545.4,M,46.9,M,,";
    return body + StrF("*%02X", NmeaChecksum(body));
}

class NmeaLog : public test::DocumentTest {
protected:
    // Writes the lines with the given line end and dates the file to
    // 15 March 2024, noon local time.
    // The sentences' checksums are made right (the cases are about their
    // fields), unless `keepChecksums`.
    std::string WriteLog(const std::string& name, const std::vector<std::string>& lines,
                         const std::string& end = "\r\n", bool keepChecksums = false) {
        // Each line is taken by value, so fixing its checksum does not touch the caller's vector.
        const std::string path = tmp_.File(name);
        std::ofstream out(path, std::ios::binary);
        for (std::string l : lines) {
            const std::size_t star = l.find('*');
            // A checksum is rewritten only for a line that starts with "$" and has at least two
            // characters after "*". Lines without a star, such as cut or spliced sentences, are
            // written unchanged. Because bad sentences get valid checksums, the tests that reject
            // them do so for their fields.
            if (!keepChecksums && !l.empty() && l[0] == '$' && star != std::string::npos && l.size() - star >= 3)
                l.replace(star + 1, 2, StrF("%02X", NmeaChecksum(l)));
            // Binary mode writes the given line end exactly, so "\r\n" and "\n" both reach the
            // reader as written.
            out << l << end;
        }
        out.close();
        // The date is set after the stream is closed, so a later flush cannot change the file's
        // time again.
        SetFileDate(path);
        return path;
    }
    static void SetFileDate(const std::string& path) {
        std::tm local{};
        // tm_mon counts from 0 and tm_year from 1900, so 2 and 124 mean March 2024. tm_isdst = -1
        // lets mktime decide about summer time for local noon.
        local.tm_mday = 15, local.tm_mon = 2, local.tm_year = 124, local.tm_hour = 12, local.tm_isdst = -1;
        const std::time_t t = std::mktime(&local);
        // utimensat sets both the access time and the modification time to that instant.
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // The expected point time: the file's date with the sentence's hour, minute and second. For
    // example, "123519" gives FileDay(12, 35, 19).
    static double FileDay(int hour, int minute, int second) {
        return ToJulian(15, 3, 2024, HoursOf(hour, minute, second));
    }

    // A fresh document in geographic coordinates: x = longitude, y = latitude.
    std::unique_ptr<CKuvoDoc> NewDoc(int koorType = kGeographic) {
        // Reset comes first, so the coordinate system set next is not overwritten.
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.Reset();
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        return doc;
    }
    static std::vector<int> Types(const CFlaeche& f) {
        std::vector<int> t;
        for (const oPunkt& p : f.Points()) t.push_back(p.type);
        return t;
    }
};

// One GGA gives two points: the line point itself and the "Last" marker. The time field becomes
// the code, the date of the file becomes the project's date, and a geographic project keeps
// meridian 0.
TEST_F(NmeaLog, ReadsAGgaSentenceIntoALinePointAndMarksTheLastPosition) {
    auto doc = NewDoc();
    ASSERT_EQ(ImportNmeaLog(*doc, WriteLog("a.nme", {kGga})), 1);
    ASSERT_EQ(doc->project.Count(), 2);
    const oPunkt& p = doc->project.Points()[0];
    EXPECT_EQ(p.code, "123519");
    EXPECT_EQ(p.name, "");
    EXPECT_NEAR(p.y, 48.1173, 1e-9);
    EXPECT_NEAR(p.x, 11.0 + 31.0 / 60, 1e-9);
    EXPECT_FLOAT_EQ(p.height, 592.3f);  // ellipsoidal: altitude + geoid separation
    EXPECT_EQ(p.sats, 8);
    EXPECT_FLOAT_EQ(p.dop, 0.9f);
    EXPECT_EQ(p.solution, 0);
    EXPECT_EQ(p.type, kTypeNewLine);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_EQ(p.ref, -1);
    EXPECT_NEAR(p.time, FileDay(12, 35, 19), 1e-9);
    EXPECT_EQ(doc->project.datum, "15.03.2024");

    // The last position once more, as a red circle named "Last".
    const oPunkt& last = doc->project.Points()[1];
    EXPECT_EQ(last.name, "Last");
    EXPECT_EQ(last.type, kTypeRedCircle);
    EXPECT_EQ(PointTypeName(last.type), "Kreis rot");
    EXPECT_EQ(last.code, p.code);
    EXPECT_EQ(last.x, p.x);
    EXPECT_EQ(last.y, p.y);
    EXPECT_EQ(last.time, p.time);
    EXPECT_EQ(doc->project.meridian, 0);
}

// Quality "0" or empty takes no position, and the read fails as the wrong kind. Quality 4 is
// expected to give solution 2. Qualities 5, 6 and 8 give solution 1. Qualities 1, 2 and 3 give
// solution 0.
TEST_F(NmeaLog, FixQualityDecidesWhetherAndHowAPositionIsTaken) {
    struct Case {
        const char* quality;
        int points;  // line points
        int solution;
    } cases[] = {
        {"0", 0, 0}, {"", 0, 0},  {"1", 1, 0}, {"2", 1, 0}, {"3", 1, 0},
        {"4", 1, 2}, {"5", 1, 1}, {"6", 1, 1}, {"8", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("quality '") + c.quality + "'");
        auto doc = NewDoc();
        // A log without a position says so.
        ASSERT_EQ(ImportNmeaLog(*doc, WriteLog("q.nme", {Gga("120000", "4807.038", "N", "01131.000", "E", c.quality)})),
                  c.points == 0 ? kReadWrongKind : kReadOk);
        ASSERT_EQ(doc->project.Count(), c.points == 0 ? 0 : 2);  // nothing read: no "Last" either
        if (c.points) {
            EXPECT_EQ(doc->project.Points()[0].solution, c.solution);
        }
    }
}

// Minutes are converted as in the first test: 01131.000 is 11 + 31/60, so about 11.516666667. "S"
// and "W" only flip the sign.
TEST_F(NmeaLog, SouthAndWestMakeTheAngleNegative) {
    struct Case {
        const char *ns, *ew;
        double lat, lon;
    } cases[] = {
        {"N", "E", 48.1173, 11.516666667},
        {"S", "E", -48.1173, 11.516666667},
        {"N", "W", 48.1173, -11.516666667},
        {"S", "W", -48.1173, -11.516666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ns) + c.ew);
        auto doc = NewDoc();
        ImportNmeaLog(*doc, WriteLog("s.nme", {Gga("120000", "4807.038", c.ns, "01131.000", c.ew)}));
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_NEAR(doc->project.Points()[0].y, c.lat, 1e-9);
        EXPECT_NEAR(doc->project.Points()[0].x, c.lon, 1e-9);
    }
}

// A line passes only with exactly seven comma-separated fields. A checksum after the last field
// adds none, but ",*1D" adds an empty eighth field. 4916.45 N gives 49 + 16.45/60 = 49.274166667.
// GLL has no height, satellites or DOP, so these read as 0, and its solution is 1.
TEST_F(NmeaLog, GllIsReadOnlyWithExactlySevenFields) {
    struct Case {
        const char* line;
        bool read;
    } cases[] = {
        {"$GPGLL,4916.45,N,12311.12,W,225444,A", true},       {"$GPGLL,4916.45,N,12311.12,W,225444,A*1D", true},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A,*1D", false},  // NMEA 2.3 mode field: eight fields
        {"$GPGLL,4916.45,N,12311.12,W,225444,A,A*5C", false}, {"$GPGLL,4916.45,N,12311.12,W,225444", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto doc = NewDoc();
        ASSERT_EQ(ImportNmeaLog(*doc, WriteLog("g.nme", {c.line})), c.read ? kReadOk : kReadWrongKind);
        ASSERT_EQ(doc->project.Count(), c.read ? 2 : 0);
        if (!c.read) continue;
        const oPunkt& p = doc->project.Points()[0];
        EXPECT_NEAR(p.y, 49.274166667, 1e-8);
        EXPECT_NEAR(p.x, -123.185333333, 1e-8);
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.sats, 0);
        EXPECT_EQ(p.dop, 0);
        EXPECT_EQ(p.solution, 1);
        EXPECT_EQ(p.code, "225444");
        EXPECT_NEAR(p.time, FileDay(22, 54, 44), 1e-9);
    }
}

// The gaps are 1 s, 60 s (same line), 61 s (new line), 1 s, 120 s (new line) and 1 s. Exactly 60 s
// still continues the line.
TEST_F(NmeaLog, APauseOfMoreThanAMinuteStartsANewLine) {
    auto doc = NewDoc();
    ImportNmeaLog(*doc, WriteLog("gap.nme", {Gga("120000"), Gga("120001"), Gga("120101"),  // 60 s: same line
                                             Gga("120202"),                                // 61 s: new line
                                             Gga("120203"), Gga("120403"),                 // 2 minutes
                                             Gga("120404")}));
    EXPECT_EQ(Types(doc->project), (std::vector<int>{kTypeNewLine, kTypeLine, kTypeLine, kTypeNewLine, kTypeLine,
                                                     kTypeNewLine, kTypeLine, kTypeRedCircle}));
}

// 235959 to 000000 runs backwards in time and starts a new line. The date is not advanced, so
// 00:00:00 falls on the file's date, before the previous point.
TEST_F(NmeaLog, MidnightStartsANewLineAndEveryPointKeepsTheFileDate) {
    auto doc = NewDoc();
    ImportNmeaLog(*doc, WriteLog("midnight.nme", {Gga("235958"), Gga("235959"), Gga("000000"), Gga("000001")}));
    EXPECT_EQ(Types(doc->project),
              (std::vector<int>{kTypeNewLine, kTypeLine, kTypeNewLine, kTypeLine, kTypeRedCircle}));
    EXPECT_NEAR(doc->project.Points()[1].time, FileDay(23, 59, 59), 1e-9);
    EXPECT_NEAR(doc->project.Points()[2].time, FileDay(0, 0, 0), 1e-9);  // the same date, earlier
}

// A GLL with the same time as the GGA just before it adds a line point to the same line, because a
// zero time step is neither a pause nor a step back.
TEST_F(NmeaLog, GgaAndGllOfTheSameEpochStayOnOneLine) {
    auto doc = NewDoc();
    ImportNmeaLog(*doc, WriteLog("pair.nme", {Gga("120000"), "$GPGLL,4807.038,N,01131.000,E,120000,A", Gga("120001"),
                                              "$GPGLL,4807.038,N,01131.000,E,120001,A"}));
    EXPECT_EQ(Types(doc->project), (std::vector<int>{kTypeNewLine, kTypeLine, kTypeLine, kTypeLine, kTypeRedCircle}));
}

// Read: $GNGGA 120000, $GLGGA 120001, $GNGLL 120002 and the GGA at 120005. Skipped: text, blank
// lines, RMC, GSV even with "$GPGGA" inside it, lower case, the "1P" talker, and the line with a
// leading space. That space also means WriteLog leaves its checksum unchanged.
TEST_F(NmeaLog, EveryTalkerIsReadAndOtherSentencesAndTextAreSkipped) {
    auto doc = NewDoc();
    ImportNmeaLog(
        *doc, WriteLog("mixed.log",
                       {"Log started", "", "   ", "$GNGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59",
                        "$GLGGA,120001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*5B",
                        "$GNGLL,4807.038,N,01131.000,E,120002,A",
                        "$GPRMC,120000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
                        "$GPGSV,3,1,12,06,08,270,,16,01,090,,02,16,270,$GPGGA,000410.00",
                        "gpgga,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                        "$1PGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                        " $GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", Gga("120005")}));
    ASSERT_EQ(doc->project.Count(), 5);  // four line points and the "Last" marker
    EXPECT_EQ(doc->project.Points()[0].code, "120000");
    EXPECT_EQ(doc->project.Points()[2].code, "120002");
    EXPECT_EQ(doc->project.Points()[3].code, "120005");
}

// A log without a fix yet says what it lacks; an empty file is reported, as
// by every reader.
TEST_F(NmeaLog, ALogWithoutPositionsAddsNothing) {
    auto doc = NewDoc();
    // An RMC without a fix and an empty line give no position. The result is wrong kind, with the
    // noPoints flag and the message set, and nothing added.
    EXPECT_EQ(ImportNmeaLog(*doc, WriteLog("nofix.nme", {"$GPRMC,120000,V,,,,,,,230394,,*00", ""})), kReadWrongKind);
    EXPECT_TRUE(doc->lastRead.noPoints);
    EXPECT_EQ(doc->lastRead.message,
              "\n\n     Keine Punkte in der Datei: erwartet werden NMEA-S\344tze GGA oder GLL mit einer Position !");
    EXPECT_EQ(doc->project.Count(), 0);
    doc = NewDoc();
    // WriteLog with no lines leaves a file of zero bytes.
    EXPECT_EQ(ImportNmeaLog(*doc, WriteLog("empty.nme", {})), kReadWrongKind);
    EXPECT_EQ(doc->project.Count(), 0);
}

// Each bad sentence follows one good fix. Exactly two points must remain, the good fix and "Last".
// So a bad sentence neither adds a point (for example at zero) nor repeats the previous one.
TEST_F(NmeaLog, SentencesWithoutAUsablePositionAreSkippedNotPlacedAtZero) {
    const char* bad[] = {
        "$GPGGA,081420.000,,,,,1,0,,,M,,M,,*47",                                 // no position but a quality
        "$GPGGA,081420.000,4807.038,N,,E,1,08,0.9,545.4,M,46.9,M,,*47",          // no longitude
        "$GPGGA,081420.000,,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",         // no latitude
        "$GPGGA,081420.000,4807.038,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",  // no hemisphere
        "$GPGGA,081420.000,4807.038,N,01131.000,,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGGA,000428.00,00,3,1,12,23,86,270,,13,70,270,40,24,59,270,,04,41,270,40*79",  // two spliced sentences
        "$GPGGA,081420.000,9130.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",          // 91.5 degrees
        "$GPGGA,081420.000,4807.038,N,18031.000,E,1,08,0.9,545.4,M,46.9,M,,*47",          // 180.5 degrees
        "$GPGGA,081420.000,1e400,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGGA,081420.000,4807.0x8,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGGA,081420.000,-4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGGA,081420.000,4807.038,N,01131.000,E,1,08,0.9,1e300,M,1e300,M,,*47",  // height beyond a float
        "$GPGGA,081420.000,4807.038,N,01131.000,E,1,99999999999,0.9,545.4,M,46.9,M,,*47",
        "$GPGGA,081420.000,4807.038,N,01131.000,E,1,08,1e39,545.4,M,46.9,M,,*47",
        "$GPGGA,123519,4807.0",  // cut while the logger wrote it
        "$GPGGA,123519,4807.038,N,0113",
        "$GPGLL,4916.45,N,,W,225444,A",
        "$GPGLL,,,,,225444,V",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        auto doc = NewDoc();
        // A good position before: a bad sentence must not repeat it either.
        ImportNmeaLog(*doc, WriteLog("bad.nme", {Gga("081419.000"), line}));
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_EQ(doc->project.Points()[1].name, "Last");
    }
}

TEST_F(NmeaLog, SkippedSentencesDoNotBridgeAPause) {
    // Two minutes without a fix: the receiver sends GGA without a position.
    std::vector<std::string> lines = {Gga("081419")};
    // The 120 no-fix times run from 081400 to 081459 twice.
    for (int s = 0; s < 120; ++s) lines.push_back(StrF("$GPGGA,0814%02d.000,,,,,0,0,,,M,,M,,*47", s % 60));
    lines.push_back(Gga("081620"));
    auto doc = NewDoc();
    ImportNmeaLog(*doc, WriteLog("lost.nme", lines));
    // The fix at 081620 comes 121 s after the fix at 081419 and starts its own line. The skipped
    // sentences do not count as points between them.
    EXPECT_EQ(Types(doc->project), (std::vector<int>{kTypeNewLine, kTypeNewLine, kTypeRedCircle}));
}

TEST_F(NmeaLog, MissingNumbersReadAsZero) {
    auto doc = NewDoc();
    // "1235" reads as 12:35:00. The sentence ends after the quality, so satellites, DOP and height
    // read as zero.
    ImportNmeaLog(*doc, WriteLog("short.nme", {"$GPGGA,1235,4807.038,N,01131.000,E,1"}));
    ASSERT_EQ(doc->project.Count(), 2);
    const oPunkt& p = doc->project.Points()[0];
    EXPECT_EQ(p.code, "1235");
    EXPECT_NEAR(p.time, FileDay(12, 35, 0), 1e-9);  // the missing seconds count 0
    EXPECT_EQ(p.sats, 0);
    EXPECT_EQ(p.dop, 0);
    EXPECT_EQ(p.height, 0);

    auto noTime = NewDoc();
    // An empty time gives an empty code and midnight of the file's date.
    ImportNmeaLog(*noTime, WriteLog("notime.nme", {"$GPGGA,,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"}));
    ASSERT_EQ(noTime->project.Count(), 2);
    EXPECT_EQ(noTime->project.Points()[0].code, "");
    EXPECT_NEAR(noTime->project.Points()[0].time, FileDay(0, 0, 0), 1e-9);
}

TEST_F(NmeaLog, LinesEndingInLineFeedOnlyOrNothingAreRead) {
    auto doc = NewDoc();
    const std::string path = tmp_.File("lf.nme");
    // The first line ends in "\n" only, and the second has no line end. Both are expected to be
    // read: two line points plus "Last".
    std::ofstream(path, std::ios::binary) << Gga("120000") << "\n" << Gga("120001");  // last line unterminated
    SetFileDate(path);
    ImportNmeaLog(*doc, path);
    EXPECT_EQ(doc->project.Count(), 3);
}

// The reference values come from a separate CTrans with the same input, so the test checks the
// conversion is used, not its formulas.
TEST_F(NmeaLog, ConvertsIntoTheProjectsGaussKruegerOrUtmSystem) {
    const double lat = 48.1173, lon = 11.0 + 31.0 / 60;
    {
        auto doc = NewDoc(kGaussKrueger);
        ASSERT_EQ(doc->project.meridian, kAutoMeridian);
        ImportNmeaLog(*doc, WriteLog("gk.nme", {kGga}));
        CTrans t(0, kAutoMeridian);
        double r, h, hB, latB, lonB;
        // In Gauss-Krüger, the height stored is the Bessel height hB, not the ellipsoidal 592.3.
        // The automatic meridian is expected to become 12 for 11.5° east.
        t.Wgs84ToGk(lat, lon, 592.3, r, h, hB, latB, lonB);
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_NEAR(doc->project.Points()[0].x, r, 1e-3);
        EXPECT_NEAR(doc->project.Points()[0].y, h, 1e-3);
        EXPECT_NEAR(doc->project.Points()[0].height, hB, 1e-3);  // Bessel height
        EXPECT_EQ(doc->project.meridian, t.meridian);
        EXPECT_EQ(doc->project.meridian, 12);
    }
    {
        auto doc = NewDoc(kUtm);
        ImportNmeaLog(*doc, WriteLog("utm.nme", {kGga}));
        CTrans t(0, kAutoMeridian);
        double e, n, hOut;
        // UTM keeps the ellipsoidal height and is expected to set meridian 9 for 11.5° east.
        t.Wgs84ToUtm(lat, lon, 592.3, e, n, hOut);
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_NEAR(doc->project.Points()[0].x, e, 1e-3);
        EXPECT_NEAR(doc->project.Points()[0].y, n, 1e-3);
        EXPECT_FLOAT_EQ(doc->project.Points()[0].height, 592.3f);
        EXPECT_EQ(doc->project.meridian, 9);
    }
}

TEST_F(NmeaLog, AKnownMeridianKeepsTheWholeLogInItsZone) {
    auto doc = NewDoc(kGaussKrueger);
    doc->project.meridian = 9;
    ImportNmeaLog(*doc, WriteLog("zone.nme", {kGga}));
    ASSERT_EQ(doc->project.Count(), 2);
    // With meridian 9 set beforehand, the easting's millions digit is 3. The point is converted in
    // that zone rather than the one the automatic meridian would pick.
    EXPECT_EQ(std::trunc(doc->project.Points()[0].x / 1e6), 3);  // zone 3 although 11.5 degrees east
    EXPECT_EQ(doc->project.meridian, 9);
}

TEST_F(NmeaLog, AFileThatCannotBeOpenedIsNotReportedByTheAppendingReader) {
    auto doc = NewDoc();
    // -1 means the file could not be opened. No message is shown by this path, as the comment on
    // the next line says.
    EXPECT_EQ(ImportNmeaLog(*doc, tmp_.File("missing.nme")), -1);
    EXPECT_TRUE(ui_.messages.empty());  // opening and reloading report it themselves
}

TEST_F(NmeaLog, ShowsProgressByTimeAndHoldsReloadsBackMeanwhile) {
    // Counts every event pump and how many happen while app->writing is set. Each pump sleeps for
    // `busy` to stand in for a slow window.
    struct PumpUi : ScriptedUi {
        int pumps = 0, pumpsWhileBusy = 0;
        std::chrono::milliseconds busy{0};  // what each status costs the window
        const oAppState* app = nullptr;
        void ProcessPendingEvents() override {
            ++pumps;
            if (app->writing) ++pumpsWhileBusy;
            std::this_thread::sleep_for(busy);
        }
    };
    // A quick read reports once, early; one whose reports take 100 ms each
    // reports at every look at the clock (every 64 points).
    const struct {
        int points;
        int busyMs;
        std::vector<std::string> statuses;
    } cases[] = {
        {120, 0, {"64 Punkte gelesen"}},
        {200, 100, {"64 Punkte gelesen", "128 Punkte gelesen", "192 Punkte gelesen"}},
    };
    for (const auto& c : cases) {
        PumpUi ui;
        ui.app = &app_;
        ui.busy = std::chrono::milliseconds(c.busyMs);
        std::vector<std::string> lines;
        // The times cycle through 120000 to 120059, one per second.
        for (int i = 0; i < c.points; ++i) lines.push_back(Gga(StrF("1200%02d", i % 60)));
        CKuvoDoc doc(app_, ui);
        doc.project.Reset();
        ASSERT_EQ(ImportNmeaLog(doc, WriteLog("many.nme", lines)), 1);
        EXPECT_EQ(ui.statuses, c.statuses) << c.points;
        // There is one pump for each status. Each pump happens while writing is set, and the flag
        // is cleared again after the read.
        EXPECT_EQ(ui.pumps, static_cast<int>(c.statuses.size()));
        EXPECT_EQ(ui.pumpsWhileBusy, ui.pumps);
        EXPECT_FALSE(app_.writing);
    }
}

TEST_F(NmeaLog, EndlessLinesAndFieldsFinish) {
    const std::string path = tmp_.File("junk.nme");
    {
        std::ofstream out(path, std::ios::binary);
        out << Gga("120000") << "\n";
        // A sentence of 300000 commas, 1 MiB without a line end, and a GLL with 200000 digits must
        // all be skipped in finite time. The two good GGAs 1 s apart then form one line plus
        // "Last".
        out << "$GPGGA," << std::string(300000, ',') << "\n";  // one line of commas
        out << std::string(1 << 20, 'x');                      // no line end at all
        out << "\n$GPGLL" << std::string(200000, '7') << "\n";
        out << Gga("120001") << "\n";
    }
    auto doc = NewDoc();
    ASSERT_EQ(ImportNmeaLog(*doc, path), 1);
    EXPECT_EQ(Types(doc->project), (std::vector<int>{kTypeNewLine, kTypeLine, kTypeRedCircle}));
}

TEST_F(NmeaLog, OpensLogsAsDocumentsByTheirExtension) {
    // Covers .nme, .nmea and .log, with the extension also in upper case. The title is the file
    // name without its extension.
    for (const char* name : {"fahrt.nme", "fahrt.nmea", "fahrt.log", "FAHRT.NME"}) {
        SCOPED_TRACE(name);
        CKuvoDoc doc(app_, ui_);
        ASSERT_TRUE(doc.OnOpenDocument(WriteLog(name, {kGga, Gga("123520")})));
        EXPECT_EQ(doc.project.Count(), 3);
        EXPECT_EQ(doc.project.titel, std::string(name).substr(0, 5));
        EXPECT_EQ(doc.filePath, tmp_.File(name));
    }
    CKuvoDoc missing(app_, ui_);
    ui_.messages.clear();
    EXPECT_FALSE(missing.OnOpenDocument(tmp_.File("missing.nme")));
    // A file that cannot be opened gives exactly one kCannotOpen message, not one from the reader
    // and another from the document.
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{kMsgCannotOpen}));  // once
}

// --- the menu command ------------------------------------------------------

TEST_F(NmeaLog, CommandAppendsTheLogAndMakesItTheReloadSource) {
    auto doc = NewDoc();
    doc->project.AddPoint(test::Pt(11.5, 48.1, kTypeSingle, "alt"));
    const std::string path = WriteLog("fahrt.nmea", {kGga, Gga("123520")});
    ui_.files.push_back(path);
    CmdImportNmeaLog(*doc);

    EXPECT_EQ(
        ui_.filters,
        (std::vector<std::string>{"NMEA Daten (*.nme*)|*.nme*|LOG-Dateien (*.log)|*.log|Alle Dateien (*.*)|*.*|"}));
    EXPECT_EQ(ui_.defaultNames, (std::vector<std::string>{"*.nme*"}));
    ASSERT_EQ(doc->project.Count(), 4);
    EXPECT_EQ(doc->project.Points()[0].name, "alt");
    EXPECT_EQ(doc->history.Newest().Count(), 1);
    EXPECT_EQ(doc->project.diffStart, 1);
    EXPECT_EQ(doc->filePath, path);
    EXPECT_EQ(doc->fileFolder, tmp_.Path() + "/");
    EXPECT_EQ(doc->fileExt, "nmea");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ui_.refreshes, 1);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_NEAR(doc->project.maxY, 48.1173, 1e-9);  // recomputed extent

    // The logger goes on writing: the reload keeps the point before the log
    // and reads the whole log again.
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << Gga("123521") << "\r\n" << Gga("123800") << "\r\n";
    }
    // The file's time is set 5 s past now before the reload.
    struct timespec later[2] = {{std::time(nullptr) + 5, 0}, {std::time(nullptr) + 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    ASSERT_TRUE(doc->ReloadDocument());
    // The reload keeps the point from before the log and reads the whole log again with a single
    // "Last". 123521 continues the line, one second after 123520. 123800 comes after a gap of 2:39
    // and starts a new line.
    EXPECT_EQ(Types(doc->project),
              (std::vector<int>{kTypeSingle, kTypeNewLine, kTypeLine, kTypeLine, kTypeNewLine, kTypeRedCircle}));
    EXPECT_EQ(doc->project.Points()[5].code, "123800");
}

TEST_F(NmeaLog, CommandReportsAFileThatCannotBeOpened) {
    auto doc = NewDoc();
    doc->project.AddPoint(test::Pt(11.5, 48.1, kTypeSingle, "alt"));
    ui_.files.push_back(tmp_.File("missing.nme"));
    CmdImportNmeaLog(*doc);
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{kMsgCannotOpen}));
    EXPECT_EQ(doc->project.Count(), 1);
    // Nothing was appended, so there is no undo step, no modified flag, no refresh and no file
    // path.
    EXPECT_FALSE(doc->history.CanUndo());  // nothing changed, nothing to take back
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ui_.refreshes, 0);
    EXPECT_TRUE(doc->filePath.empty());
}

TEST_F(NmeaLog, CommandEndsWhenTheDialogIsCancelled) {
    auto doc = NewDoc();
    doc->project.AddPoint(test::Pt(11.5, 48.1, kTypeSingle, "alt"));
    // ui_.files holds no file, so the dialog returns none and the command makes no history entry.
    CmdImportNmeaLog(*doc);
    EXPECT_EQ(doc->history.Newest().Count(), 0);
    EXPECT_FALSE(doc->IsModified());
}

// --- logs of real receivers -----------------------------------------------

// gpsbabel reading the same sentences: GGA and GLL only (RMC switched off)
// with a date preset, as a GGA carries none. Returns -1 when gpsbabel is
// missing, else the number of track points and their positions.
int GpsbabelPositions(const std::string& path, const std::string& scratch,
                      std::vector<std::pair<double, double>>& pos) {
    // gpsbabel -V only checks whether the program can be run. Its output is discarded.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) return -1;
    const std::string out = scratch + "/gpsbabel.csv";
    const std::string cmd =
        "gpsbabel -t -i nmea,date=20200101,gprmc=0 -f '" + path + "' -o unicsv -F '" + out + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);  // header: No,Latitude,Longitude,...
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        ++n;
        // Fields 1 and 2 of each data row are latitude and longitude, kept as (lat, lon) pairs.
        pos.emplace_back(LeadingDouble(GetField(line, ',', 1)), LeadingDouble(GetField(line, ',', 2)));
    }
    return n;
}

TEST_F(NmeaLog, LogsOfRealReceiversOpenAndAgreeWithGpsbabel) {
    struct Case {
        const char* file;
        int linePoints;
        int lines;        // type-19 points
        int gpsbabel;     // its track points from the same GGA/GLL sentences
        const char* why;  // when the numbers differ
    } cases[] = {
        {"adddate.nmea", 500, 2, 500, ""},  // crosses midnight: a second line
        {"amod-nmea", 3, 1, 3, ""},  // its GLL carry a mode field (8 fields): skipped, GGA of the same epoch read
        {"bu353-glonass.log", 8, 1, 8, ""},                 // fix lost: 10 GGA with quality 0 skipped
        {"firefly-II.log", 0, 0, 0, ""},                    // every GGA has an empty fix quality
        {"garmin-geko201.log", 18, 1, 18, ""},              // simulator fix quality 8
        {"gp-320fw-2019-04-07-coldboot.log", 2, 1, 2, ""},  // void fixes, a GGA spliced with a GSV
        {"gpsdf.log", 51, 1, 51, ""},
        {"hemi.log", 21, 1, 21, ""},
        {"mtk_locus.nmea", 2, 1, 2, ""},
        {"nmea", 154, 1, 154, ""},
        {"nmea+ms.txt", 30, 3, 30, ""},           // the time goes back twice (sentences out of order): new lines
        {"nmea-fuzzy-cases.log", 14, 2, 14, ""},  // $GPGGA and $GNGGA
        {"nmea-rtk.log", 122, 2, 122, ""},        // $GPGGA and $GNGGA
        {"ublox-8.log", 72, 1, 72, ""},           // $GNGGA/$GNGLL of a multi-constellation receiver
        {"ublox-f9p-hpnmea.log", 9, 1, 9, ""},
        {"waypoints.nmea", 0, 0, 0, ""},  // $GPWPL only
    };
    // The test is skipped when the real-world "nmea" folder is not there.
    KUVO_SKIP_WITHOUT_REALWORLD("nmea");
    bool haveGpsbabel = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = test::RealWorldFolder("nmea") + "/" + c.file;
        CKuvoDoc doc(app_, ui_);
        doc.project.Reset();
        doc.project.koorType = kGeographic;
        // Logs without a usable position must fail as the wrong kind; all others must read Ok.
        ASSERT_EQ(ImportNmeaLog(doc, path), c.linePoints > 0 ? kReadOk : kReadWrongKind);

        int linePoints = 0, lines = 0;
        for (const oPunkt& p : doc.project.Points()) {
            if (p.type == kTypeLine || p.type == kTypeNewLine) ++linePoints;
            if (p.type == kTypeNewLine) ++lines;
            // Every point, "Last" included, must have finite coordinates within ±90° latitude and
            // ±180° longitude.
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.height));
            EXPECT_LE(std::fabs(p.y), 90);
            EXPECT_LE(std::fabs(p.x), 180);
        }
        EXPECT_EQ(linePoints, c.linePoints);
        EXPECT_EQ(lines, c.lines);
        // Every log with a position ends in the "Last" marker on it.
        ASSERT_EQ(doc.project.Count(), linePoints + (linePoints > 0 ? 1 : 0));
        if (linePoints > 0) {
            EXPECT_EQ(doc.project.Points().back().name, "Last");
            // Line points come first, so index linePoints - 1 is the last line point that "Last"
            // repeats.
            EXPECT_EQ(doc.project.Points().back().x, doc.project.Points()[static_cast<std::size_t>(linePoints - 1)].x);
        }

        std::vector<std::pair<double, double>> theirs;
        // After gpsbabel fails once, it is not run again. The counts are still checked for the
        // remaining files.
        const int n = haveGpsbabel ? GpsbabelPositions(path, tmp_.Path(), theirs) : -1;
        if (n < 0) {
            haveGpsbabel = false;
            continue;
        }
        EXPECT_EQ(n, c.gpsbabel) << c.why;
        // Positions are compared one by one only when both readers found the same number. Index i
        // then matches the i-th line point.
        if (c.gpsbabel != c.linePoints) continue;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(doc.project.Points()[static_cast<std::size_t>(i)].y, theirs[static_cast<std::size_t>(i)].first,
                        1e-6);
            EXPECT_NEAR(doc.project.Points()[static_cast<std::size_t>(i)].x, theirs[static_cast<std::size_t>(i)].second,
                        1e-6);
        }
    }
    // The skip comes after all files have been read, so it is reported only once their counts have
    // been checked.
    if (!haveGpsbabel) GTEST_SKIP() << "gpsbabel is not installed: counts checked, no comparison";
}

}  // namespace
}  // namespace kuvo
