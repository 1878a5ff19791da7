/*
 * Tests CRecording, which turns NMEA sentences into points of a CKuvoDoc. Bytes arrive through
 * Feed or a serial port, and each Poll at a later time takes positions into the project and
 * reports what it appended and whether its log changed. Most tests feed bytes directly through
 * Feeder and move a clock one second per tick. The pseudo-terminal tests instead write to a CPty,
 * wait until the recording has read every byte, then tick. Begin or Start must come first; Stop, a
 * busy document, averaging and an unplugged port each change what a Poll does.
 */
#include "doc/Recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Text.h"
#include "doc/KuvoDoc.h"
#include "geodesy/Trans.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/DocumentTest.h"
#include "support/NmeaText.h"
#include "support/Projects.h"
#include "support/Pty.h"
#include "support/RealWorld.h"

namespace kuvo {
namespace {

using test::CPty;
using test::Gga;
using test::GgaFields;
using test::WaitFor;

// A GGA at 48 07.038 N, 11 31.000 E with fix quality 1, 8 satellites, HDOP 0.9, altitude 545.4 and
// geoid separation 46.9; the first case expects height 592.3, their sum.
const char* const kGga123519 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
// A GLL at 49 16.45 N, 123 11.12 W with status A; it carries no height, satellites or DOP, so its
// expected record has zeros there.
const char* const kGll225444 = "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D";

class Recording : public test::DocumentTest {
protected:
    // Settings and project both get the system; a geographic project gets kAutoMeridian whatever
    // meridian is passed, while settings keep it. The caller owns the returned document.
    std::unique_ptr<CKuvoDoc> NewDoc(KoordSystem system, int meridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->settings.KoordSystem = system;
        doc->settings.ZentralMeridian = meridian;
        doc->project.koorType = system;
        doc->project.meridian = system == kGeographic ? kAutoMeridian : meridian;
        return doc;
    }
};

// Feeds a recording without a port, one tick per call.
struct Feeder {
    // Held by reference, so the recording must outlive the Feeder.
    CRecording& rec;
    // Clock in seconds, advanced by one before every Poll so each Tick is a new, due tick.
    double now = 0;
    // Feeds the bytes, then polls at the next whole second; an empty string polls without new
    // input, which lets held positions through once the document is free.
    oRecordingPoll Tick(const std::string& bytes) {
        rec.Feed(bytes);
        now += 1;
        return rec.Poll(now);
    }
};

std::string At(int second) {
    char time[32];
    std::snprintf(time, sizeof time, "1200%02d.00", second % 60);
    return time;
}

// --- what becomes of a sentence ------------------------------------------------

TEST_F(Recording, TheSentencesOfTheEdgeCases) {
    // Each case: the raw sentence, whether it becomes a point, and the point expected if it does.
    struct Case {
        std::string sentence;
        bool recorded;
        test::oExpectedRecord point;
    } cases[] = {
        {kGga123519, true, {"123519", 48.1173, 11.516666667, 592.3, 8, 0.9f, 0}},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", false, {"", 0, 0, 0, 0, 0, 0}},
        {kGll225444, true, {"225444", 49.274166667, -123.185333333, 0, 0, 0, 1}},
        {"$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59",
         true,
         {"123519", 48.1173, 11.516666667, 592.3, 8, 0.9f, 0}},
    };
    // A fresh geographic document and recording per case, so one case's point or log cannot carry
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        auto doc = NewDoc(kGeographic, kAutoMeridian);
        CRecording rec(*doc);
        rec.Begin(0, 0);
        Feeder f{rec};
        // The second case equals kGga123519 but for its checksum digits and must leave document,
        // log and counter untouched; the GNGGA case shows another talker is read like GPGGA.
        const oRecordingPoll r = f.Tick(c.sentence + "\r\n");
        EXPECT_EQ(doc->IsModified(), c.recorded);
        EXPECT_EQ(r.logChanged, c.recorded);
        if (!c.recorded) {
            EXPECT_EQ(doc->project.Count(), 0);
            EXPECT_EQ(rec.LogText(), "");
            EXPECT_EQ(rec.CounterText(), "");
            continue;
        }
        ASSERT_EQ(doc->project.Count(), 1);
        ASSERT_EQ(r.appended.size(), 1u);
        EXPECT_EQ(r.appended[0].index, 0);
        EXPECT_FALSE(r.appended[0].averaged);
        const oPunkt& p = doc->project.Points()[0];
        // Tolerance 1e-4 degrees; e.g. 4807.038 N reads as 48 + 7.038 / 60 = 48.1173.
        test::ExpectLinePointOf(p, c.point, 1e-4);
        EXPECT_EQ(p.type, kTypeNewLine);
        // The log line is the sentence followed by a space and an asterisk mark.
        EXPECT_EQ(rec.LogText(), c.sentence + " *\r\n");
        EXPECT_EQ(rec.CounterText(), "1 Punkte");
        // A geographic project's meridian goes from kAutoMeridian to 0 once a position is
        // recorded.
        EXPECT_EQ(doc->project.meridian, 0);
    }
}

TEST_F(Recording, LinePointsStartANewLineAfterEveryStart) {
    auto doc = NewDoc(kGeographic, kAutoMeridian);
    CRecording rec(*doc);
    rec.Begin(0, 0);
    Feeder f{rec};
    for (int i = 0; i < 3; ++i) {
        // Latitudes 1e-4 degree apart, so each tick carries a distinct position and appends index
        // i.
        const oRecordingPoll r = f.Tick(Gga({.time = At(i), .lat = 52.5 + i * 1e-4}) + "\r\n");
        ASSERT_EQ(r.appended.size(), 1u);
        EXPECT_EQ(r.appended[0].index, i);
    }
    EXPECT_EQ(rec.CounterText(), "3 Punkte");
    rec.Stop();
    EXPECT_FALSE(rec.IsRecording());
    EXPECT_EQ(rec.Title(), "Serieller Port");
    EXPECT_STREQ(rec.ButtonText(), "Start");
    rec.Begin(0, f.now);
    EXPECT_STREQ(rec.ButtonText(), "Stop");
    // Counter and log restart empty, though the project keeps its three points.
    EXPECT_EQ(rec.CounterText(), "");
    EXPECT_EQ(rec.LogText(), "");
    f.Tick(Gga({.time = At(10)}) + "\r\n");
    f.Tick(Gga({.time = At(11)}) + "\r\n");
    std::vector<int> types;
    for (const oPunkt& p : doc->project.Points()) types.push_back(p.type);
    // 19 marks the first point after each start and 18 each following one, so the two starts give
    // 19 twice.
    EXPECT_EQ(types, (std::vector<int>{19, 18, 18, 19, 18}));
    EXPECT_EQ(rec.CounterText(), "2 Punkte");
}

// A step back while recording would take the points recorded since with
// it: undo and redo wait until the recording ends, also when its dialog
// goes away while recording.
TEST_F(Recording, UndoWaitsForTheRecordingToEnd) {
    auto doc = NewDoc(kGeographic, kAutoMeridian);
    doc->project.AddPoint(test::Pt(13.4, 52.5, kTypeSingle, "alt"));
    // Deleting the only point leaves a step in the history for Undo to revert.
    doc->DeleteAllPoints();
    ASSERT_TRUE(doc->history.CanUndo());
    {
        CRecording rec(*doc);
        rec.Begin(0, 0);
        rec.Begin(0, 0);  // started again: still one recording
        Feeder f{rec};
        f.Tick(Gga({.time = At(1)}) + "\r\n");
        ASSERT_EQ(doc->project.Count(), 1);
        // Refused while recording: the count stays 1 and the status line gets the wait message.
        doc->Undo();
        EXPECT_EQ(doc->project.Count(), 1);
        ASSERT_FALSE(ui_.statuses.empty());
        EXPECT_EQ(ui_.statuses.back(), "R\374ckg\344ngig erst nach der Aufzeichnung");
        rec.Stop();
        // Started again and not stopped before the block ends, so the recording is destroyed while
        // running.
        rec.Begin(0, f.now);
        doc->Undo();
        EXPECT_EQ(doc->project.Count(), 1);
    }
    // Once the recording is destroyed, stepping the history is allowed again.
    EXPECT_TRUE(doc->CanStepHistory());
    doc->Undo();
    // Undo reverts the deletion, so the point named alt is first again.
    EXPECT_EQ(doc->project.Points()[0].name.str(), "alt");
}

TEST_F(Recording, PositionsGoIntoTheDocumentsSystem) {
    struct Position {
        double lat, lon, h;
    };
    struct Case {
        const char* what;
        KoordSystem system;
        int settingsMeridian, projectMeridian;
        std::vector<Position> positions;
        int meridian;  // the one every position is converted with
    } cases[] = {
        // Across the Gauss-Krüger border at 10.5 E: the zone of the first
        // position holds for the whole recording.
        {"Gauss-Krüger, automatic",
         kGaussKrueger,
         kAutoMeridian,
         kAutoMeridian,
         {{51.0, 10.40, 200}, {51.0, 10.60, 210}},
         9},
        // A new project: the zone of its first position, not the meridian
        // of the last project opened.
        {"Gauss-Krüger, a new project", kGaussKrueger, 12, 12, {{51.0, 13.40, 200}}, 12},
        {"Gauss-Krüger, a new project far from the last", kGaussKrueger, 3, 3, {{51.0, 13.40, 200}}, 12},
        {"Gauss-Krüger, from 6 to the position", kGaussKrueger, kAutoMeridian, 6, {{51.0, 10.40, 200}}, 9},
        {"UTM, a new project", kUtm, 9, 9, {{52.5, 13.40, 80}}, 15},
        {"UTM, automatic", kUtm, kAutoMeridian, kAutoMeridian, {{52.5, 13.40, 80}, {52.5, 11.90, 80}}, 15},
        {"geographic", kGeographic, 9, kAutoMeridian, {{52.5, 13.40, 80}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The project meridian is set apart from settings so cases can make them disagree, e.g.
        // settings 9 with an automatic geographic project.
        auto doc = NewDoc(c.system, c.settingsMeridian);
        doc->project.meridian = c.projectMeridian;
        CRecording rec(*doc);
        rec.Begin(0, 0);
        Feeder f{rec};
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            const Position& p = c.positions[i];
            // Altitude is passed as p.h - 45; the checks below expect the geographic height to
            // equal p.h.
            f.Tick(Gga({.time = At(static_cast<int>(i)), .lat = p.lat, .lon = p.lon, .altitude = p.h - 45}) + "\r\n");
        }
        ASSERT_EQ(doc->project.Count(), static_cast<int>(c.positions.size()));
        // E.g. 13.40 E gives Gauss-Krüger meridian 12 and UTM meridian 15; the second UTM position
        // at 11.90 E lies in the zone of meridian 9 yet keeps 15, the zone of the first.
        EXPECT_EQ(doc->project.meridian, c.meridian);
        if (c.system != kGeographic) {
            EXPECT_EQ(doc->settings.ZentralMeridian, c.meridian);  // the caption's
        }
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            const Position& p = c.positions[i];
            // Geographic documents store longitude as x and latitude as y, so these defaults are
            // the expected values when no transform runs.
            double x = p.lon, y = p.lat, h = p.h, latB = 0, lonB = 0;
            CTrans t;
            t.meridian = c.meridian;
            // Wgs84ToGk also yields Bessel latitude and longitude, unused here.
            if (c.system == kGaussKrueger) t.Wgs84ToGk(p.lat, p.lon, p.h, x, y, h, latB, lonB);
            if (c.system == kUtm) t.Wgs84ToUtm(p.lat, p.lon, p.h, x, y, h);
            const oPunkt& got = doc->project.Points()[i];
            EXPECT_NEAR(got.x, x, c.system == kGeographic ? 1e-9 : 1e-4);
            EXPECT_NEAR(got.y, y, c.system == kGeographic ? 1e-9 : 1e-4);
            EXPECT_NEAR(got.height, h, 1e-3);
            if (c.system == kGaussKrueger) {
                EXPECT_GT(std::fabs(got.height - p.h), 1.0);  // the Bessel height
            }
        }
    }
}

TEST_F(Recording, AProjectWithPointsKeepsItsZone) {
    // The project already holds a point, so its meridian 6 is expected to stay although 7.6 E lies
    // in the zone of meridian 9.
    auto doc = NewDoc(kGaussKrueger, 6);
    oPunkt old;
    old.x = 2500000, old.y = 5650000, old.type = kTypeSingle;
    doc->project.AddPoint(old);
    CRecording rec(*doc);
    rec.Begin(0, 0);
    Feeder f{rec};
    f.Tick(Gga({.time = At(0), .lat = 51.0, .lon = 7.6}) + "\r\n");
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.meridian, 6);
    EXPECT_EQ(static_cast<int>(doc->project.Points()[1].x / 1000000), 2);  // zone 2's easting
}

// --- a busy document -----------------------------------------------------------

TEST_F(Recording, PositionsWaitWhileTheDocumentIsBusyAndKeepTheirOrder) {
    auto doc = NewDoc(kGaussKrueger, kAutoMeridian);
    CRecording rec(*doc);
    rec.Begin(0, 0);
    Feeder f{rec};
    // While the app writes, each position is logged but held back; reloading holds them too.
    app_.writing = true;
    for (int i = 0; i < 3; ++i) {
        const oRecordingPoll r = f.Tick(Gga({.time = At(i), .lat = 51 + i * 1e-4, .lon = 10}) + "\r\n");
        EXPECT_TRUE(r.logChanged);
        EXPECT_TRUE(r.appended.empty());
    }
    app_.writing = false;
    app_.reloading = true;
    EXPECT_TRUE(f.Tick(Gga({.time = At(3), .lat = 51.0003, .lon = 10}) + "\r\n").appended.empty());
    EXPECT_EQ(doc->project.Count(), 0);
    EXPECT_FALSE(doc->IsModified());
    // Four positions wait, and none has reached the project, the counter or the modified flag.
    EXPECT_TRUE(rec.HasPending());
    EXPECT_EQ(rec.CounterText(), "");
    EXPECT_EQ(std::count(rec.LogText().begin(), rec.LogText().end(), '*'), 8);  // checksum and mark, 4 lines

    app_.reloading = false;
    // An empty tick once the document is free appends all four at once, oldest first, the first as
    // a new line.
    const oRecordingPoll r = f.Tick("");
    ASSERT_EQ(r.appended.size(), 4u);
    EXPECT_FALSE(rec.HasPending());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(rec.CounterText(), "4 Punkte");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.appended[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(doc->project.Points()[static_cast<std::size_t>(i)].code.str(), At(i).substr(0, 6));
        EXPECT_EQ(doc->project.Points()[static_cast<std::size_t>(i)].type, i == 0 ? 19 : 18);
    }

    // Stopped while the document is busy: the last position still goes in.
    app_.writing = true;
    // Queued while writing, then stopped: the next Poll after the document frees still appends it.
    f.Tick(Gga({.time = At(4), .lat = 51.0004, .lon = 10}) + "\r\n");
    rec.Stop();
    app_.writing = false;
    // Polled directly at now + 1, as Feeder would but without bytes.
    EXPECT_EQ(rec.Poll(f.now + 1).appended.size(), 1u);
    EXPECT_EQ(doc->project.Count(), 5);
}

// The real case: a save of a large project pumps events, and the timer of
// the recording runs inside that pump.
class PumpingUi : public CSilentUi {
public:
    // Called on every ProcessPendingEvents; when null, pumping does nothing.
    std::function<void()> pump;
    void ProcessPendingEvents() override {
        if (pump) pump();
    }
};

TEST_F(Recording, ASaveThatPumpsEventsWritesTheProjectAsItWas) {
    PumpingUi ui;
    CKuvoDoc doc(app_, ui);
    doc.settings.KoordSystem = kGaussKrueger;
    doc.settings.ZentralMeridian = 9;
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    oPunkt p;
    // 5000 points in one line, 19 then 18; ASSERT_GT below checks that saving them did pump
    // events.
    for (int i = 0; i < 5000; ++i) {
        p.x = 3500000 + i;
        p.y = 5650000;
        p.type = i == 0 ? 19 : 18;
        doc.project.AddPoint(p);
    }
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    CRecording rec(doc);
    rec.Begin(0, 0);
    Feeder f{rec};
    int pumped = 0, appendedDuringSave = 0;
    // Each pump is a due tick with a new position, 1e-5 degree further east than the last.
    ui.pump = [&] {
        ++pumped;
        appendedDuringSave += static_cast<int>(
            f.Tick(Gga({.time = At(pumped), .lat = 51, .lon = 9.0 + pumped * 1e-5}) + "\r\n").appended.size());
    };
    const std::string path = tmp_.File("busy.prj");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    ui.pump = nullptr;
    ASSERT_GT(pumped, 0);
    // Nothing is appended during the save, so the written file and the project both hold exactly
    // 5000.
    EXPECT_EQ(appendedDuringSave, 0);
    EXPECT_EQ(doc.project.Count(), 5000);

    CFlaeche written;
    oSettings display;
    bool layerChanged = false;
    ASSERT_EQ(ReadProject(written, path, display, layerChanged), 1);
    EXPECT_EQ(written.Count(), 5000);

    // A poll half a second on, not a due tick, still appends every held position, one per pump, in
    // pump order; codes start at At(1) because pumped is incremented before At is called.
    const oRecordingPoll r = rec.Poll(f.now + 0.5);
    EXPECT_EQ(static_cast<int>(r.appended.size()), pumped);
    ASSERT_EQ(doc.project.Count(), 5000 + pumped);
    for (int i = 0; i < pumped; ++i)
        EXPECT_EQ(doc.project.Points()[static_cast<std::size_t>(5000 + i)].code.str(), At(i + 1).substr(0, 6));
    EXPECT_TRUE(doc.IsModified());
}

// --- averaged points ------------------------------------------------------------

TEST_F(Recording, RecordedPointsKeepTheirDateAndTimeThroughASave) {
    auto doc = NewDoc(kGaussKrueger, 12);
    CRecording rec(*doc);
    rec.Recorder().SetUtcClock([] { return ToJulian(1, 1, 2000, 0); });  // wrong: the RMC's date counts
    rec.Begin(0, 0);
    Feeder f{rec};
    // An RMC with date 140524 comes before the first GGA in the same tick; that date, not the
    // clock's, is expected on the points.
    f.Tick(test::WithChecksum("GNRMC,235958.00,A,4807.038,N,01131.000,E,0.0,0.0,140524,,,A") + "\r\n" +
           Gga({.time = "235958.00", .lat = 48.1173, .lon = 11.5167}) + "\r\n");
    f.Tick(Gga({.time = "235959.00", .lat = 48.1174, .lon = 11.5167}) + "\r\n");
    // Time 000000 after 235959 must carry the date over to the next day.
    f.Tick(Gga({.time = "000000.00", .lat = 48.1175, .lon = 11.5167}) + "\r\n");
    // Averages the next five positions into one point; the three line points plus it make four.
    ASSERT_TRUE(rec.StartAveraging(5));
    for (int i = 1; i <= 5; ++i)
        f.Tick(Gga({.time = "00000" + std::to_string(i) + ".00", .lat = 48.1176, .lon = 11.5167}) + "\r\n");
    ASSERT_EQ(doc->project.Count(), 4);

    const std::string path = tmp_.File("aufnahme.prj");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    CKuvoDoc opened(app_, ui_);
    ASSERT_TRUE(opened.OnOpenDocument(path));
    ASSERT_EQ(opened.project.Count(), 4);
    const char* const expected[] = {"14.05.2024_23:59:58", "14.05.2024_23:59:59", "15.05.2024_00:00:00",
                                    "15.05.2024_00:00:05"};  // the averaged point: its last position
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FormatDateTime(opened.project.Points()[static_cast<std::size_t>(i)].time + 1e-7), expected[i]) << i;
}

TEST_F(Recording, AnAveragedPointIsTheMeanOfItsPositions) {
    // Positions scattered by known amounts (UTM metres) around a point near
    // Munich; the expected mean and deviations are computed from them here.
    const double kLat = 48.1173, kLon = 11.5167, kH = 560;
    CTrans utm(2);
    double e0 = 0, n0 = 0, unused = 0;
    // UTM easting and northing of the centre point; with kAutoMeridian the zone chosen is read
    // back from utm.meridian.
    utm.FromWgs84(kUtm, kAutoMeridian, kLat, kLon, kH, e0, n0, unused);
    const int zone = utm.meridian;
    // Per position: offsets east, north and in height, in metres.
    const double offsets[5][3] = {{0.012, -0.004, 0.03},
                                  {-0.008, 0.010, -0.02},
                                  {0.003, 0.001, 0.05},
                                  {-0.015, -0.007, 0.00},
                                  {0.020, 0.013, -0.04}};
    // Builds the GGA for offset i by converting the shifted UTM point back to WGS84, with fix
    // quality 4 and the given HDOP; altitude plus geoid 45 gives height kH plus the height offset.
    auto position = [&](int i, const char* hdop) {
        double lat = 0, lon = 0, h = 0;
        utm.ToWgs84(kUtm, zone, e0 + offsets[i][0], n0 + offsets[i][1], 0, lat, lon, h);
        return Gga({.time = At(20 + i),
                    .lat = lat,
                    .lon = lon,
                    .quality = 4,
                    .hdop = hdop,
                    .altitude = kH + offsets[i][2] - 45,
                    .geoid = 45}) +
               "\r\n";
    };
    // Expected result of the first n positions: the mean offsets mapped back to WGS84, a
    // horizontal standard deviation from east and north squared deviations together over n - 1,
    // and the height one alike; n = 1 gives 0.
    auto expected = [&](int n, double& lat, double& lon, double& h, double& sd, double& sdH) {
        double me = 0, mn = 0, mh = 0;
        // E.g. for n = 3 the mean east offset is (0.012 - 0.008 + 0.003) / 3 = 0.00233 m.
        for (int i = 0; i < n; ++i) me += offsets[i][0] / n, mn += offsets[i][1] / n, mh += offsets[i][2] / n;
        double v = 0, vh = 0;
        for (int i = 0; i < n; ++i) {
            v += (offsets[i][0] - me) * (offsets[i][0] - me) + (offsets[i][1] - mn) * (offsets[i][1] - mn);
            vh += (offsets[i][2] - mh) * (offsets[i][2] - mh);
        }
        sd = n > 1 ? std::sqrt(v / (n - 1)) : 0;
        sdH = n > 1 ? std::sqrt(vh / (n - 1)) : 0;
        utm.ToWgs84(kUtm, zone, e0 + me, n0 + mn, 0, lat, lon, unused);
        h = kH + mh;
    };

    struct Case {
        KoordSystem system;
        int meridian;
        double x0, y0;  // where the points already in the project lie
    } cases[] = {
        {kGeographic, kAutoMeridian, 11.5, 48.1}, {kGaussKrueger, 12, 4468000, 5330000}, {kUtm, 9, 32690000, 5332000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        auto doc = NewDoc(c.system, c.meridian);
        doc->settings.defPkt = 5;
        // Names of existing points; the first averaged point is expected as 13, one above 12, the
        // highest all-digit name, and the next as 14.
        for (const char* name : {"7", "A3", "12", "007x"}) {
            oPunkt p;
            p.x = c.x0, p.y = c.y0, p.type = 1, p.name = name;
            doc->project.AddPoint(p);
        }
        doc->project.Recompute(Remeasure::kExtentAndFigures);
        CRecording rec(*doc);
        // Positions with HDOP above 2.0 are left out of the mean.
        rec.SetGate({.maxHdop = 2.0});
        EXPECT_FALSE(rec.StartAveraging(5));  // not recording
        rec.Begin(0, 0);
        Feeder f{rec};
        // One line point first, so averaging starts inside a running recording.
        f.Tick(Gga({.time = At(1), .lat = kLat + 1e-4, .lon = kLon}) + "\r\n");
        ASSERT_TRUE(rec.StartAveraging(5));
        EXPECT_EQ(rec.AveragingText(), "Punkt mitteln: 0 von 5 Positionen");

        double lat = 0, lon = 0, h = 0, sd = 0, sdH = 0;
        for (int i = 0; i < 3; ++i) f.Tick(position(i, "0.7"));
        f.Tick(position(3, "3.5"));  // fails the gate: not in the mean
        expected(3, lat, lon, h, sd, sdH);
        // Three of the four positions passed the gate.
        EXPECT_EQ(rec.Average().Count(), 3);
        const std::string running = rec.AveragingText();
        EXPECT_EQ(running.rfind("Punkt mitteln: 3 von 5 Positionen, Mittel ", 0), 0u) << running;
        EXPECT_NE(running.find(StrF(", s = %.3f m, s H\xF6he = %.3f m", sd, sdH)), std::string::npos) << running;
        // A running average adds nothing to the project: four old points plus the line point.
        EXPECT_EQ(doc->project.Count(), 5);

        // Offset 3 again, now under the gate; with offset 4 it makes five accepted positions, so
        // the expected mean covers offsets 0 to 4.
        f.Tick(position(3, "0.8"));
        const oRecordingPoll r = f.Tick(position(4, "0.9"));
        EXPECT_TRUE(r.averagingFinished);
        ASSERT_EQ(r.appended.size(), 1u);
        EXPECT_TRUE(r.appended[0].averaged);
        EXPECT_FALSE(rec.IsAveraging());
        ASSERT_EQ(doc->project.Count(), 6);
        const oPunkt& a = doc->project.Points()[5];
        EXPECT_EQ(r.appended[0].index, 5);
        // Type 5 matches the defPkt set above; epochs counts the five positions in the mean.
        EXPECT_EQ(a.type, 5);
        EXPECT_EQ(a.mode, 5);
        EXPECT_EQ(a.epochs, 5);
        EXPECT_EQ(a.name.str(), "13");
        EXPECT_EQ(a.solution, 2);
        EXPECT_FLOAT_EQ(a.dop, 0.9f);
        // The code is the time of the last averaged position, At(24).
        EXPECT_EQ(a.code.str(), At(24).substr(0, 6));

        expected(5, lat, lon, h, sd, sdH);
        double x = lon, y = lat, hx = h, latB = 0, lonB = 0;
        CTrans t;
        t.meridian = c.meridian;
        if (c.system == kGaussKrueger) t.Wgs84ToGk(lat, lon, h, x, y, hx, latB, lonB);
        if (c.system == kUtm) t.Wgs84ToUtm(lat, lon, h, x, y, hx);
        const double tol = c.system == kGeographic ? 1e-8 : 1e-3;  // about a millimetre
        EXPECT_NEAR(a.x, x, tol);
        EXPECT_NEAR(a.y, y, tol);
        EXPECT_NEAR(a.height, hx, 1e-3);
        EXPECT_EQ(rec.AveragingText().rfind("Punkt 13 gemittelt aus 5 Positionen: ", 0), 0u) << rec.AveragingText();
        EXPECT_NE(rec.AveragingText().find(StrF(", s = %.3f m, s H\xF6he = %.3f m", sd, sdH)), std::string::npos);

        // The line goes on; the next averaged point takes the next number;
        // a cancelled one leaves nothing.
        f.Tick(Gga({.time = At(30), .lat = kLat + 2e-4, .lon = kLon}) + "\r\n");
        // The first position after averaging is an ordinary line point, not the start of a new
        // line.
        ASSERT_EQ(doc->project.Count(), 7);
        EXPECT_EQ(doc->project.Points()[6].type, kTypeLine);
        ASSERT_TRUE(rec.StartAveraging(5));
        for (int i = 0; i < 2; ++i) f.Tick(position(i, "0.7"));
        // Cancelling after two positions clears the text and appends nothing.
        rec.CancelAveraging();
        EXPECT_EQ(rec.AveragingText(), "");
        EXPECT_EQ(doc->project.Count(), 7);
        ASSERT_TRUE(rec.StartAveraging(5));
        for (int i = 0; i < 5; ++i) f.Tick(position(i, "0.7"));
        ASSERT_EQ(doc->project.Count(), 8);
        EXPECT_EQ(doc->project.Points()[7].name.str(), "14");
        // The counter counts recorded points only: line point, averaged, line point, averaged.
        EXPECT_EQ(rec.CounterText(), "4 Punkte");
    }
}

// --- through a pseudo-terminal ----------------------------------------------------

// The test's own reading of a stream: which position each tick must take.
struct StreamSentence {
    std::string sentence;
    // True for GGA, false for GLL; no other type is kept.
    bool gga = false;
    std::size_t end = 0;  // where its line ends
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Splits the stream at every CR or LF and keeps the sentences the test expects a recording to
// accept, each with the index of the byte that ends its line.
std::vector<StreamSentence> RecordableSentences(const std::string& stream) {
    std::vector<StreamSentence> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] != '\r' && stream[i] != '\n') continue;
        const std::string_view line(stream.data() + start, i - start);
        start = i + 1;
        if (line.size() > 1024) continue;  // garbage
        // The last '$' starts the sentence, so garbage before it on the same line is dropped.
        const std::size_t dollar = line.rfind('$');
        if (dollar == std::string_view::npos) continue;
        std::string_view s = line.substr(dollar);
        const std::size_t star = s.find('*');
        // Requires '*' and two hex digits; anything after them is cut off.
        if (star == std::string_view::npos || s.size() < star + 3 || !IsHex(s[star + 1]) || !IsHex(s[star + 2]))
            continue;
        s = s.substr(0, star + 3);
        // The talker must be two capitals, followed by a three-character type and a comma at index
        // 6.
        if (s.size() < 7 || s[1] < 'A' || s[1] > 'Z' || s[2] < 'A' || s[2] > 'Z' || s[6] != ',') continue;
        const bool gga = s.substr(3, 3) == "GGA";
        if (!gga && s.substr(3, 3) != "GLL") continue;
        // Minimum length before '*': 50 for GGA, 30 for GLL; e.g. kGll225444 has its '*' at index
        // 37.
        if (star < (gga ? 50u : 30u)) continue;
        unsigned sum = 0;
        // NMEA checksum: XOR of every byte between '$' and '*', compared with the two hex digits.
        for (std::size_t k = 1; k < star; ++k) sum ^= static_cast<unsigned char>(s[k]);
        if (sum != std::stoul(std::string(s.substr(star + 1, 2)), nullptr, 16)) continue;
        // end is i, the CR or LF ending the line, which ExpectedPoints compares with the tick
        // cuts.
        out.push_back({std::string(s), gga, i});
    }
    return out;
}

// Splits at commas up to '*', keeping empty fields, and pads to at least 15 so callers can index
// fields 0 to 14 even on short sentences.
std::vector<std::string> Fields(const std::string& sentence) {
    std::vector<std::string> f;
    std::string body = sentence.substr(0, sentence.find('*'));
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = body.find(',', from);
        f.push_back(body.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    f.resize(std::max<std::size_t>(f.size(), 15));
    return f;
}

// Reads ddmm.mmm or dddmm.mmm into degrees, negative for the neg hemisphere; e.g. 12311.12 W gives
// -(123 + 11.12 / 60) = -123.185333.
bool Angle(const std::string& v, const std::string& hemi, const char* pos, const char* neg, double& out) {
    if (v.empty() || (hemi != pos && hemi != neg)) return false;
    char* end = nullptr;
    const double a = std::strtod(v.c_str(), &end);
    // Rejects trailing characters and negative values.
    if (*end != '\0' || a < 0) return false;
    const double d = std::floor(a / 100);
    out = (d + (a - 100 * d) / 60) * (hemi == neg ? -1 : 1);
    return true;
}

// A position with a fix, as the test reads it: latitude, longitude, code.
bool FixOf(const StreamSentence& s, double& lat, double& lon) {
    const std::vector<std::string> f = Fields(s.sentence);
    // GGA: fix quality in field 6 not 0. GLL: status in field 6 starting with A and mode in field
    // 7 not starting with N; an empty mode passes.
    if (s.gga) return f[6] != "0" && Angle(f[2], f[3], "N", "S", lat) && Angle(f[4], f[5], "E", "W", lon);
    return f[6].rfind('A', 0) == 0 && f[7].rfind('N', 0) != 0 && Angle(f[1], f[2], "N", "S", lat) &&
           Angle(f[3], f[4], "E", "W", lon);
}

// One point the recording must produce: its sentence, six-character time code, latitude and
// longitude.
struct ExpectedPoint {
    std::string sentence;
    std::string code;
    double lat, lon;
};

// The positions a recording at `rate` must keep when the stream arrives in
// ticks ending at `cuts`: per tick the newest GGA, else the newest GLL;
// the first with a fix and then every rate-th, counting every position.
std::vector<ExpectedPoint> ExpectedPoints(const std::string& stream, const std::vector<std::size_t>& cuts, int rate,
                                          std::vector<std::string>* perTick = nullptr) {
    const std::vector<StreamSentence> all = RecordableSentences(stream);
    std::vector<ExpectedPoint> points;
    // Starting at rate makes the first fix kept at once.
    int countdown = rate;
    std::size_t from = 0, k = 0;
    for (const std::size_t cut : cuts) {
        const StreamSentence* gga = nullptr;
        const StreamSentence* gll = nullptr;
        // Sentences whose line ends in [from, cut) belong to this tick; a later one replaces an
        // earlier one of its type.
        for (; k < all.size() && all[k].end >= from && all[k].end < cut; ++k) (all[k].gga ? gga : gll) = &all[k];
        from = cut;
        const StreamSentence* taken = gga ? gga : gll;
        if (perTick) perTick->push_back(taken ? taken->sentence : "");
        if (!taken) continue;
        // Every tick with a sentence counts, fix or not, capped at max(rate, 1); e.g. rate 5 keeps
        // the first fix and then one five ticks later, and rate 0 keeps every fix.
        countdown = std::min(countdown + 1, std::max(rate, 1));
        double lat = 0, lon = 0;
        if (!FixOf(*taken, lat, lon) || countdown < rate) continue;
        countdown = 0;
        const std::vector<std::string> f = Fields(taken->sentence);
        // Code: first six characters of the time, field 1 in GGA and field 5 in GLL.
        points.push_back({taken->sentence, (taken->gga ? f[1] : f[5]).substr(0, 6), lat, lon});
    }
    return points;
}

// Delivers a stream to a recording through a pseudo-terminal, each tick's
// bytes in chunks of random sizes, every chunk read before the next.
class PtyDriver {
public:
    PtyDriver(CPty& pty, CRecording& rec, unsigned seed) : pty_(pty), rec_(rec), rng_(seed) {}

    // Writes bytes in random chunks of 1 to maxChunk and, after each, waits until the recording
    // has read all bytes written so far or has stopped; returns false if a write or a wait fails.
    bool Deliver(std::string_view bytes, std::size_t maxChunk) {
        std::uniform_int_distribution<std::size_t> size(1, maxChunk);
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), size(rng_));
            if (!pty_.Write(bytes.substr(0, n), [&] { Drain(); })) return false;
            // Cumulative over all Deliver calls, compared with BytesRead.
            written_ += n;
            bytes.remove_prefix(n);
            if (!WaitFor([&] {
                    Drain();
                    return rec_.BytesRead() >= written_ || stopped;
                }))
                return false;
        }
        return true;
    }
    // Reads without taking a position: the tick is not due yet.
    void Drain() { Keep(rec_.Poll(now + 0.5)); }
    // Advances to the next whole second and polls: a due tick, which takes the tick's position.
    oRecordingPoll Tick() {
        now += 1;
        oRecordingPoll r = rec_.Poll(now);
        Keep(r);
        return r;
    }
    std::mt19937& Rng() { return rng_; }

    // Clock shared by Drain and Tick; Drain polls half a second ahead of it.
    double now = 0;
    // Latched true once any poll reports the recording stopped.
    bool stopped = false;

private:
    void Keep(const oRecordingPoll& r) { stopped = stopped || r.stopped; }

    CPty& pty_;
    CRecording& rec_;
    std::mt19937 rng_;
    std::size_t written_ = 0;
};

// Cut offsets at random gaps between minGap and maxGap, always ending with size so every byte is
// delivered; e.g. size 100 with gaps 40 and 70 gives {40, 100}.
std::vector<std::size_t> RandomCuts(std::size_t size, std::mt19937& rng, std::size_t minGap, std::size_t maxGap) {
    std::uniform_int_distribution<std::size_t> gap(minGap, maxGap);
    std::vector<std::size_t> cuts;
    for (std::size_t at = gap(rng); at < size; at += gap(rng)) cuts.push_back(at);
    cuts.push_back(size);
    return cuts;
}

// Runs a stream through a recording into a geographic document and checks
// every tick's log and the points against the test's own reading.
void RecordAndCheck(CKuvoDoc& doc, const std::string& stream, const std::vector<std::size_t>& cuts, int rate, int baud,
                    unsigned seed) {
    CPty pty;
    CRecording rec(doc);
    // The rate passed to Start is the one ExpectedPoints is given.
    ASSERT_TRUE(rec.Start(pty.Path(), baud, rate, 0.0)) << rec.Message();
    EXPECT_EQ(rec.Title(), pty.Path());
    std::vector<std::string> perTick;
    // perTick gets, per cut, the sentence that tick must log, or an empty string.
    const std::vector<ExpectedPoint> expected = ExpectedPoints(stream, cuts, rate, &perTick);
    PtyDriver driver(pty, rec, seed);
    std::size_t from = 0;
    for (std::size_t t = 0; t < cuts.size(); ++t) {
        ASSERT_TRUE(driver.Deliver(std::string_view(stream).substr(from, cuts[t] - from), 200));
        from = cuts[t];
        const oRecordingPoll r = driver.Tick();
        ASSERT_FALSE(driver.stopped) << rec.Message();
        // The log changes exactly on ticks that held a recordable sentence, and then begins with
        // it, newest first.
        EXPECT_EQ(r.logChanged, !perTick[t].empty()) << "tick " << t;
        if (!perTick[t].empty()) {
            EXPECT_EQ(rec.LogText().rfind(perTick[t], 0), 0u) << "tick " << t;
        }
    }
    ASSERT_EQ(doc.project.Count(), static_cast<int>(expected.size()));
    EXPECT_EQ(rec.Points(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].sentence);
        const oPunkt& p = doc.project.Points()[i];
        EXPECT_EQ(p.code.str(), expected[i].code);
        EXPECT_NEAR(p.y, expected[i].lat, 1e-9);
        EXPECT_NEAR(p.x, expected[i].lon, 1e-9);
        // Geographic document: y holds latitude, x longitude.
        EXPECT_EQ(p.type, i == 0 ? 19 : 18);
    }
    EXPECT_EQ(doc.IsModified(), !expected.empty());
}

std::string ReadStream(const std::string& path) { return basetest::ReadBytes(path); }

TEST_F(Recording, RealStreamsInChunksOfRandomSizes) {
    KUVO_SKIP_WITHOUT_REALWORLD("nmea");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(test::RealWorldFolder("nmea")))
        files.push_back(e.path().string());
    // Sorted, so each file gets the same seed on every run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    unsigned seed = 1;
    int recorded = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string stream = ReadStream(file);
        // One seed per file, used both for the cuts and for the driver's chunk sizes.
        std::mt19937 rng(++seed);
        const std::vector<std::size_t> cuts = RandomCuts(stream.size(), rng, 40, 700);
        auto doc = NewDoc(kGeographic, kAutoMeridian);
        // Rate 0 keeps every fix.
        RecordAndCheck(*doc, stream, cuts, 0, 4800, seed);
        recorded += doc->project.Count();
    }
    EXPECT_GT(recorded, 200);  // the samples do hold positions
}

TEST_F(Recording, RatesOnARealStream) {
    KUVO_SKIP_WITHOUT_REALWORLD("nmea");
    const std::string stream = ReadStream(test::RealWorldFolder("nmea") + "/ublox-8.log");
    for (const int rate : {5, 10, 30}) {
        SCOPED_TRACE(rate);
        std::mt19937 rng(static_cast<unsigned>(rate));
        const std::vector<std::size_t> cuts = RandomCuts(stream.size(), rng, 200, 900);
        auto doc = NewDoc(kGeographic, kAutoMeridian);
        RecordAndCheck(*doc, stream, cuts, rate, 9600, static_cast<unsigned>(rate));
        EXPECT_GE(doc->project.Count(), 2);
    }
}

TEST_F(Recording, NoPointsAtZeroZeroFromAReceiverWithoutFix) {
    KUVO_SKIP_WITHOUT_REALWORLD("nmea");
    const std::string stream = ReadStream(test::RealWorldFolder("nmea") + "/gp-320fw-2019-04-07-coldboot.log");
    auto doc = NewDoc(kGeographic, kAutoMeridian);
    CRecording rec(*doc);
    rec.Begin(0, 0);
    Feeder f{rec};
    // One tick per line with CRLF appended; an empty line from Next ends the loop.
    CLineReader lines(stream);
    int kept = 0;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        const oRecordingPoll r = f.Tick(line + "\r\n");
        // The newest log line comes first in LogText.
        const std::string newest = rec.LogText().substr(0, rec.LogText().find("\r\n"));
        // Counts sentences logged with the no-fix suffix.
        if (r.logChanged && newest.size() > 11 && newest.substr(newest.size() - 11) == " - kein Fix") ++kept;
    }
    EXPECT_GT(kept, 10);  // the receiver did send them, long and with good checksums
    // Whatever was recorded, none lies at longitude 0, latitude 0.
    for (const oPunkt& p : doc->project.Points()) EXPECT_FALSE(p.x == 0 && p.y == 0);
}

TEST_F(Recording, TenPositionsASecondAt115200Baud) {
    KUVO_SKIP_WITHOUT_REALWORLD("nmea");
    const std::string stream = ReadStream(test::RealWorldFolder("nmea") + "/nmea-rtk.log");
    // One tick per second of the receiver's clock: the tick's bytes end
    // before the first GGA of the next second.
    std::vector<std::size_t> cuts;
    std::vector<std::string> lastOfSecond;
    std::string second;
    std::size_t lineStart = 0;
    // Lines end at LF; a GGA line is one over 20 characters with GGA at offset 3, and the six
    // characters at offset 7 name its second.
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] != '\n') continue;
        const std::string line = stream.substr(lineStart, i - lineStart);
        if (line.size() > 20 && line.substr(3, 3) == "GGA") {
            const std::string s = line.substr(7, 6);
            // A new second ends the previous tick at the start of this line.
            if (!second.empty() && s != second) cuts.push_back(lineStart);
            if (s != second) lastOfSecond.push_back("");
            // Kept up to its checksum, which drops any CR.
            lastOfSecond.back() = line.substr(0, line.find('*') + 3);
            second = s;
        }
        lineStart = i + 1;
    }
    cuts.push_back(stream.size());
    ASSERT_GT(lastOfSecond.size(), 5u);
    auto doc = NewDoc(kGeographic, kAutoMeridian);
    // 115200 baud, rate 0, so every tick takes its newest GGA.
    RecordAndCheck(*doc, stream, cuts, 0, 115200, 7);
    // One point a second, each the last position of its second.
    ASSERT_EQ(doc->project.Count(), static_cast<int>(lastOfSecond.size()));
    for (std::size_t i = 0; i < lastOfSecond.size(); ++i)
        EXPECT_EQ(doc->project.Points()[i].code.str(), lastOfSecond[i].substr(7, 6));
}

TEST_F(Recording, AnUnpluggedReceiverStopsTheRecordingAndKeepsThePoints) {
    auto doc = NewDoc(kGaussKrueger, 12);
    CPty pty;
    CRecording rec(*doc);
    ASSERT_TRUE(rec.Start(pty.Path(), 4800, 0, 0.0));
    PtyDriver driver(pty, rec, 3);
    for (int i = 0; i < 4; ++i) {
        // Chunks of at most 30 bytes; each tick appends one point.
        ASSERT_TRUE(driver.Deliver(Gga({.time = At(i), .lat = 48.1 + i * 1e-4, .lon = 11.5}) + "\r\n", 30));
        ASSERT_EQ(driver.Tick().appended.size(), 1u);
    }
    // Half a sentence, then the cable is pulled.
    ASSERT_TRUE(driver.Deliver(Gga({.time = At(5), .lat = 48.2, .lon = 11.5}).substr(0, 40), 40));
    // Closing the master end breaks the port; the wait drains until a poll reports the stop.
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] {
        driver.Drain();
        return driver.stopped;
    }));
    EXPECT_FALSE(rec.IsRecording());
    EXPECT_EQ(rec.Message(), "Verbindung zu " + pty.Path() + " unterbrochen - Aufzeichnung beendet");
    EXPECT_EQ(rec.Title(), "Serieller Port");
    // The four points stay; the half sentence adds nothing.
    EXPECT_EQ(doc->project.Count(), 4);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(rec.CounterText(), "4 Punkte");
    // Nothing more happens, however often the timer fires.
    for (int i = 0; i < 5; ++i) {
        const oRecordingPoll r = driver.Tick();
        EXPECT_FALSE(r.stopped);
        EXPECT_TRUE(r.appended.empty());
        EXPECT_FALSE(r.logChanged);
    }
    EXPECT_EQ(doc->project.Count(), 4);
}

TEST_F(Recording, ABusyPortIsNotStarted) {
    auto doc = NewDoc(kGeographic, kAutoMeridian);
    CPty pty;
    CSerialPort other;
    // Another port holds the pty open.
    ASSERT_TRUE(other.Open(pty.Path(), 4800));
    // Listed with a busy mark, (x) before the path.
    const std::vector<oSerialPortEntry> list = ListSerialPorts({pty.Path()}, "/nonexistent");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].label, "(x)" + pty.Path());
    CRecording rec(*doc);
    // Both the listed label and the bare path are refused as busy.
    for (const std::string& text : {list[0].label, pty.Path()}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(rec.Start(text, 4800, 0));
        EXPECT_FALSE(rec.IsRecording());
        EXPECT_EQ(rec.Message(), "Port belegt");
        EXPECT_EQ(rec.Title(), "Serieller Port");
    }
    // An empty port name is refused too.
    EXPECT_FALSE(rec.Start("", 4800, 0));
    other.Close();
    // Once the other port is closed, Start succeeds and clears the message.
    EXPECT_TRUE(rec.Start(pty.Path(), 4800, 0));
    EXPECT_EQ(rec.Message(), "");
}

}  // namespace
}  // namespace kuvo
