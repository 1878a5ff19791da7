/*
 * Drives the NMEA recording path from raw receiver bytes to stored points. CNmeaLineBuffer cuts a
 * byte stream into sentences, IsRecordableSentence and ParseNmeaPosition filter and decode them,
 * NmeaPositionRecord turns a position into a point record, and QualityGateReason tells why an
 * oQualityGate refuses one. CNmeaRecorder joins these steps: for each tick the caller calls Feed
 * with that tick's bytes and then Step with the current time, while Start, SetGate, SetAveraging
 * and SetUtcClock change how later steps decide. Warning and Silence report long stretches without
 * a usable position, and CPositionAverage reduces several positions to a mean with deviations in
 * metres.
 */
#include "gnss/NmeaRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "geodesy/Trans.h"
#include "gnss/NmeaSentence.h"
#include "support/NmeaText.h"

namespace kuvo {
namespace {

using test::Gga;
using test::GgaFields;
using test::WithChecksum;

// Sentences whose checksums are valid; each name carries the sentence's UTC time field.
const char* const kGga123519 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const char* const kGll225444 = "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D";

// Feeds the stream through one buffer in pieces split at the ascending offsets in cuts, and
// collects every sentence it hands back, so a test can compare any split with the unsplit stream.
// With no cuts the whole stream goes in as one Feed.
std::vector<std::string> Sentences(std::string_view stream, const std::vector<std::size_t>& cuts) {
    std::vector<std::string> out;
    CNmeaLineBuffer buffer;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        buffer.Feed(stream.substr(from, cut - from), [&](std::string_view s) { out.emplace_back(s); });
        from = cut;
    }
    // The piece after the last cut; it is empty when the last cut is the stream's end.
    buffer.Feed(stream.substr(from), [&](std::string_view s) { out.emplace_back(s); });
    return out;
}

TEST(NmeaLineBuffer, ASentenceCutAnywhereIsJoined) {
    const std::string stream = std::string(kGga123519) + "\r\n" + kGll225444 + "\r\n$GPGSA,A,3*00\r\n";
    const std::vector<std::string> whole = Sentences(stream, {});
    // The buffer hands on lines without checking their checksums, so the GSA line counts as the
    // third sentence.
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0], kGga123519);
    EXPECT_EQ(whole[1], kGll225444);
    // A single cut at every offset, including 0 and the end, where one piece is empty; each split
    // must give exactly the three sentences of the unsplit feed.
    for (std::size_t i = 0; i <= stream.size(); ++i) EXPECT_EQ(Sentences(stream, {i}), whole) << "cut at " << i;
    // Three close cuts at every third offset give pieces of one and six bytes, so one sentence can
    // span up to four Feed calls.
    for (std::size_t i = 0; i + 7 <= stream.size(); i += 3)
        EXPECT_EQ(Sentences(stream, {i, i + 1, i + 7}), whole) << "cuts at " << i;
}

TEST(NmeaLineBuffer, LinesAreCleanedToTheirSentence) {
    // Each stream is fed whole. The cases expect the buffer to keep a line only from the last "$"
    // before the sentence, to end it two characters after a "*", to drop lines with no "$", to
    // pass a line without a checksum as it is, and to hold back text that has no line end yet.
    struct Case {
        const char* stream;
        std::vector<std::string> sentences;
    } cases[] = {
        {"$GPGLL,1*00\n$GPGLL,2*00\r", {"$GPGLL,1*00", "$GPGLL,2*00"}},  // LF or CR alone
        {"\r\n\r\n$GPGLL,1*00\r\n", {"$GPGLL,1*00"}},                    // empty lines
        {"\xB5\x62\x01$garbage$GPGLL,1*00\r\n", {"$GPGLL,1*00"}},        // binary noise in front
        {"$GPGLL,1*00.0000,N,*51\r\n", {"$GPGLL,1*00"}},                 // two sentences run together
        {"no sentence here\r\n$GPGLL,1\r\n", {"$GPGLL,1"}},              // no "$"; no checksum
        {"$GPGLL,1*0", {}},                                              // no line end yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        EXPECT_EQ(Sentences(c.stream, {}), c.sentences);
    }
}

// 256 feeds of 4096 bytes make a megabyte without a line end; after every feed the held bytes must
// stay within kMaxLine, so the buffer discards bytes rather than growing.
TEST(NmeaLineBuffer, GarbageWithoutLineEndsIsDroppedAndMemoryStaysBounded) {
    CNmeaLineBuffer buffer;
    std::vector<std::string> out;
    const std::string noise(4096, 'x');
    for (int i = 0; i < 256; ++i) {  // a megabyte without a line end
        buffer.Feed(noise, [&](std::string_view s) { out.emplace_back(s); });
        ASSERT_LE(buffer.Pending(), CNmeaLineBuffer::kMaxLine);
    }
    // The end of the overlong line is dropped with it; the next line counts.
    buffer.Feed("$GPGLL,tail*00\r\n" + std::string(kGll225444) + "\r\n",
                [&](std::string_view s) { out.emplace_back(s); });
    // The first line of the last feed ends the overlong line and is dropped with it, so only the
    // GLL sentence after it comes out.
    EXPECT_EQ(out, std::vector<std::string>{kGll225444});
}

TEST(NmeaSentences, RecordableAreChecksummedGgaAndGllOfAnyTalker) {
    GgaFields g;
    // The cases accept GGA and GLL from the talkers GP, GN, GA, GL and GB. They refuse a
    // lower-case or one-letter talker, an RMC, a wrong, cut-short or missing checksum, a GGA
    // without fix data and a GLL that ends after its longitude.
    struct Case {
        std::string sentence;
        bool recordable;
        NmeaKind kind;
    } cases[] = {
        {kGga123519, true, NmeaKind::kGga},
        {kGll225444, true, NmeaKind::kGll},
        {Gga(g), true, NmeaKind::kGga},
        {Gga({.talker = "GN"}), true, NmeaKind::kGga},
        {Gga({.talker = "GA"}), true, NmeaKind::kGga},
        {Gga({.talker = "GL"}), true, NmeaKind::kGga},
        {Gga({.talker = "GB"}), true, NmeaKind::kGga},
        {WithChecksum("GNGLL,4404.13387,N,12118.85628,W,000941.00,A,A"), true, NmeaKind::kGll},
        {Gga({.talker = "gp"}), false, NmeaKind::kGga},
        {Gga({.talker = "P"}), false, NmeaKind::kGga},
        {WithChecksum("GPRMC,081411.000,A,5541.1955,N,03737.2872,E,0.60,301.29,260514,,,A"), false, NmeaKind::kGga},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", false, NmeaKind::kGga},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4", false, NmeaKind::kGga},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", false, NmeaKind::kGga},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false, NmeaKind::kGga},
        // A GGA without fix data is too short to hold a position.
        {WithChecksum("GPGGA,081420.000,,,,,0,0,,,M,,M,,"), false, NmeaKind::kGga},
        {WithChecksum("GPGLL,4916.45,N,12311.12,W"), false, NmeaKind::kGll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        // The kind is compared only for recordable cases; for refused ones its value is not
        // checked.
        NmeaKind kind = NmeaKind::kGll;
        EXPECT_EQ(IsRecordableSentence(c.sentence, kind), c.recordable);
        if (c.recordable) {
            EXPECT_EQ(kind, c.kind);
        }
    }
}

TEST(NmeaSentences, PositionRecordsHoldWhatTheSentenceSays) {
    struct Case {
        std::string sentence;
        // The expected point holds the first six characters of the time as its code, then
        // latitude, longitude, height as altitude plus geoid separation (545.4 + 46.9 = 592.3),
        // satellites, HDOP and solution. In these cases GGA quality 1 and 2 give solution 0, 5
        // gives 1 and 4 gives 2, and empty satellite and HDOP fields become 0.
        test::oExpectedRecord point;
    } cases[] = {
        {kGga123519, {"123519", 48.1173, 11.516666667, 592.3, 8, 0.9f, 0}},
        {kGll225444, {"225444", 49.274166667, -123.185333333, 0, 0, 0, 1}},
        {Gga({.time = "235959.95",
              .lat = -33.5,
              .lon = -70.25,
              .quality = 4,
              .sats = "12",
              .hdop = "0.6",
              .altitude = 500,
              .geoid = 30}),
         {"235959", -33.5, -70.25, 530, 12, 0.6f, 2}},
        {Gga({.quality = 5}), {"120000", 52.5, 13.4, 85, 8, 0.9f, 1}},
        {Gga({.quality = 2}), {"120000", 52.5, 13.4, 85, 8, 0.9f, 0}},
        {Gga({.sats = "", .hdop = ""}), {"120000", 52.5, 13.4, 85, 0, 0, 0}},
        {WithChecksum("GPGGA,1234,4807.038,N,01131.000,E,1,08,0.9,,M,,M,,0000"),
         {"1234", 48.1173, 11.516666667, 0, 8, 0.9f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        oNmeaPosition p;
        ASSERT_TRUE(ParseNmeaPosition(c.sentence, p));
        // A reference at noon of a fixed day, as a Julian date; the record's time is placed on the
        // day nearest to it.
        const double reference = ToJulian(14, 5, 2024, 12);
        const oPunkt r = NmeaPositionRecord(p, 19, reference);
        test::ExpectLinePointOf(r, c.point, 1e-3);
        // A time field of four characters can't be placed in a day, so the record takes the
        // reference itself as its time.
        if (c.point.code == std::string("1234")) {
            EXPECT_EQ(r.time, reference);
        }
        // Without a reference the record stays undated, with time 0.
        EXPECT_EQ(NmeaPositionRecord(p, 19).time, 0);  // nothing to date it by
        // The record's ref is -1, and its type is whatever the caller passed, here 19.
        EXPECT_EQ(r.ref, -1);
        EXPECT_EQ(r.type, 19);
    }
}

TEST(NmeaSentences, RateEntriesGiveTheirNumber) {
    // The four entries of the rate list stand for 0, 5, 10 and 30.
    EXPECT_EQ(RecordingRateOf(kRecordingRateTexts[0]), 0);
    EXPECT_EQ(RecordingRateOf(kRecordingRateTexts[1]), 5);
    EXPECT_EQ(RecordingRateOf(kRecordingRateTexts[2]), 10);
    EXPECT_EQ(RecordingRateOf(kRecordingRateTexts[3]), 30);
}

// --- the gate -----------------------------------------------------------------

TEST(QualityGate, PassesOrSaysWhy) {
    // The default gate passes any position with a fix, including the simulator's quality 8.
    const oQualityGate all;
    // An empty reason means the gate passes the position. Quality 1 and 6 fail a DGPS limit that
    // 2, 5 and 9 pass; 2 fails a float limit that 4 and 5 pass; 5 fails a fix limit that 4 passes.
    // An HDOP equal to the limit passes, and a limit on HDOP or satellites refuses a sentence that
    // lacks that field. When several limits fail, the HDOP reason is given rather than the
    // satellite one.
    struct Case {
        std::string sentence;
        oQualityGate gate;
        const char* reason;
    } cases[] = {
        {Gga({.quality = 1}), all, ""},
        {Gga({.quality = 8}), all, ""},  // simulator: a fix of sorts, as the receiver says
        {Gga({.quality = 1}), {.minSolution = kSolutionDgps}, "L\xF6sung schlechter als DGPS"},
        {Gga({.quality = 2}), {.minSolution = kSolutionDgps}, ""},
        {Gga({.quality = 9}), {.minSolution = kSolutionDgps}, ""},
        {Gga({.quality = 5}), {.minSolution = kSolutionDgps}, ""},
        {Gga({.quality = 2}), {.minSolution = kSolutionFloat}, "L\xF6sung schlechter als float"},
        {Gga({.quality = 5}), {.minSolution = kSolutionFloat}, ""},
        {Gga({.quality = 4}), {.minSolution = kSolutionFloat}, ""},
        {Gga({.quality = 5}), {.minSolution = kSolutionFix}, "L\xF6sung schlechter als fix"},
        {Gga({.quality = 4}), {.minSolution = kSolutionFix}, ""},
        {Gga({.quality = 6}), {.minSolution = kSolutionDgps}, "L\xF6sung schlechter als DGPS"},
        {Gga({.hdop = "2.5"}), {.maxHdop = 2.0}, "HDOP 2.5 > 2.0"},
        {Gga({.hdop = "2.0"}), {.maxHdop = 2.0}, ""},
        {Gga({.hdop = ""}), {.maxHdop = 2.0}, "ohne HDOP"},
        {Gga({.sats = "05"}), {.minSats = 6}, "5 Satelliten < 6"},
        {Gga({.sats = "06"}), {.minSats = 6}, ""},
        {Gga({.sats = ""}), {.minSats = 6}, "ohne Satellitenzahl"},
        {Gga({.quality = 4, .sats = "05", .hdop = "3.0"}),
         {.minSolution = kSolutionFix, .maxHdop = 2, .minSats = 6},
         "HDOP 3.0 > 2.0"},
        // A receiver without a fix pads its sentence with zeros: no point at 0°/0°.
        {"$GPGGA,000430.00,0000.0000,N,00000.0000,E,0,00,0.0,,M,,M,,*5A", all, "kein Fix"},
        {WithChecksum("GPGLL,4023.8600,N,00339.1630,W,214350,V,S"), all, "kein Fix"},
        {WithChecksum("GPGLL,0000.0000,N,00000.0000,E,000429.00,A,N"), all, "kein Fix"},
        {kGll225444, all, ""},
        {kGll225444, {.minSolution = kSolutionDgps}, "L\xF6sung schlechter als DGPS"},
        {WithChecksum("GNGLL,4404.13387,N,12118.85628,W,000941.00,A,D"), {.minSolution = kSolutionDgps}, ""},
        {kGll225444, {.maxHdop = 5}, "ohne HDOP"},
        {WithChecksum("GPGGA,123519,48x7.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), all, "keine Position"},
    };
    // GLL positions rank by their mode letter: A fails a DGPS limit, D passes it, and status V or
    // mode N means no fix. A GLL never carries an HDOP, and a GGA padded with zeros and quality 0
    // also counts as no fix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        oNmeaPosition p;
        // Parsing must succeed even for sentences the gate then refuses, such as one with a
        // damaged latitude, so that the gate itself reports each refusal.
        ASSERT_TRUE(ParseNmeaPosition(c.sentence, p));
        EXPECT_EQ(QualityGateReason(p, c.gate), c.reason);
    }
}

// --- the recorder, tick by tick -----------------------------------------------

// Feeds one tick's bytes and takes the tick's step.
struct Ticker {
    CNmeaRecorder rec;
    double now = 0;
    // Each tick feeds the bytes first and then advances the clock by one second before Step, so
    // after n ticks the step has run at time n, starting with 1.
    oRecorderStep Tick(const std::string& bytes) {
        rec.Feed(bytes);
        now += 1;
        return rec.Step(now);
    }
};

// Returns a CRLF-ended GGA for the given second counted from 12:00:00, with minutes and seconds
// split out; second 75 gives the time "120115.00". The latitude moves by 1e-5 degrees per second,
// so no two epochs give the same point.
std::string Epoch(int second, int quality = 1) {
    char time[32];
    std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60, second % 60);
    return Gga({.time = time, .lat = 52.5 + second * 1e-5, .quality = quality}) + "\r\n";
}

TEST(NmeaRecorder, RatesRecordTheFirstPositionThenEveryNth) {
    // Rate 0 records every position; any other rate records the first position and then every
    // rate-th one. A recorded sentence heads the log marked with " *", a shown one heads it
    // unmarked.
    struct Case {
        int rate;
        std::vector<int> recorded;
    } cases[] = {
        {0, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
             16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
        {5, {0, 5, 10, 15, 20, 25, 30}},
        {10, {0, 10, 20, 30}},
        {30, {0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Ticker t;
        t.rec.Start(c.rate);
        std::vector<int> recorded;
        for (int i = 0; i < 32; ++i) {
            const oRecorderStep s = t.Tick(Epoch(i));
            if (s.action == oRecorderStep::kRecord) {
                recorded.push_back(i);
                // The log's first line is the newest sentence without its CRLF, plus the record
                // mark.
                EXPECT_EQ(t.rec.Log().substr(0, t.rec.Log().find("\r\n")),
                          Epoch(i).substr(0, Epoch(i).size() - 2) + " *");
            } else {
                EXPECT_EQ(s.action, oRecorderStep::kShown);
                EXPECT_EQ(t.rec.Log().substr(0, Epoch(i).size()), Epoch(i));  // logged without the mark
            }
        }
        EXPECT_EQ(recorded, c.recorded);
    }
}

TEST(NmeaRecorder, TheFirstPointAfterStartBeginsANewLine) {
    Ticker t;
    t.rec.Start(0);
    // The first point after Start has type 19 and the following ones 18; a second Start begins
    // with 19 again.
    EXPECT_EQ(t.Tick(Epoch(0)).record.type, 19);
    EXPECT_EQ(t.Tick(Epoch(1)).record.type, 18);
    EXPECT_EQ(t.Tick(Epoch(2)).record.type, 18);
    t.rec.Start(0);
    EXPECT_EQ(t.Tick(Epoch(3)).record.type, 19);
}

TEST(NmeaRecorder, OneTickTakesItsNewestPosition) {
    const std::string gll = std::string(kGll225444) + "\r\n";
    // A GGA in the tick wins over a later GLL, and a GLL is taken only when no GGA came. A
    // sentence split between ticks counts in the tick that completes it, and a newest GGA changed
    // by one character is refused, so the one before it is taken.
    struct Case {
        const char* what;
        std::vector<std::string> ticks;
        std::vector<std::string> codes;  // of the positions taken, tick by tick ("" none)
    } cases[] = {
        {"two GGA in one read", {Epoch(1) + Epoch(2)}, {"120002"}},
        {"a GLL after the GGA", {Epoch(1) + gll}, {"120001"}},
        {"only a GLL", {gll}, {"225444"}},
        {"nothing", {"$GPGSA,A,3*00\r\n"}, {""}},
        {"a sentence across two ticks", {Epoch(1) + Epoch(2).substr(0, 30), Epoch(2).substr(30)}, {"120001", "120002"}},
        {"a bad newest one", {Epoch(1) + Epoch(2).substr(0, 40) + "X" + Epoch(2).substr(41)}, {"120001"}},
        {"nothing new", {Epoch(1), ""}, {"120001", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ticker t;
        t.rec.Start(0);
        std::vector<std::string> codes;
        for (const std::string& bytes : c.ticks) {
            const oRecorderStep s = t.Tick(bytes);
            // A tick without a position takes nothing and is written down as "".
            codes.push_back(s.action == oRecorderStep::kNone ? "" : s.record.code.str());
        }
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(NmeaRecorder, ABadChecksumLeavesNoTrace) {
    Ticker t;
    t.rec.Start(0);
    // A sentence failing its checksum yields no step and is not written to the log at all.
    EXPECT_EQ(t.Tick("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n").action,
              oRecorderStep::kNone);
    EXPECT_EQ(t.rec.Log(), "");
    const oRecorderStep s = t.Tick(std::string(kGga123519) + "\r\n");
    EXPECT_EQ(s.action, oRecorderStep::kRecord);
    // The next good sentence is recorded and becomes the log's only line, with the record mark.
    EXPECT_EQ(t.rec.Log(), std::string(kGga123519) + " *\r\n");
}

TEST(NmeaRecorder, TheLogShowsTheNewestFirstAndIsCut) {
    Ticker t;
    t.rec.Start(0);
    std::string expected;
    for (int i = 0; i < 60; ++i) {
        const std::string line = Epoch(i).substr(0, Epoch(i).size() - 2) + " *\r\n";
        t.Tick(Epoch(i));
        // The log puts each new line in front; once it grows past 2000 characters it is cut back
        // to its first 1500, and the expected text follows the same rule.
        expected.insert(0, line);
        if (expected.size() > 2000) expected.resize(1500);
        ASSERT_EQ(t.rec.Log(), expected) << "after " << i;
    }
    EXPECT_LE(t.rec.Log().size(), 2000u);
}

TEST(NmeaRecorder, AGateTurnPassesToTheNextGoodPosition) {
    Ticker t;
    t.rec.Start(5);
    t.rec.SetGate({.minSolution = kSolutionFix});
    // Positions 0-5 float, then fixed: position 0 was due, the turn waits
    // for the first fixed one, and the rhythm goes on from there.
    std::vector<int> recorded;
    for (int i = 0; i < 16; ++i) {
        // Quality 5 fails the fix limit and quality 4 passes it.
        const oRecorderStep s = t.Tick(Epoch(i, i < 6 ? 5 : 4));
        if (s.action == oRecorderStep::kRecord) recorded.push_back(i);
        if (i < 6) {
            EXPECT_EQ(s.action, oRecorderStep::kRejected);
            // A refused sentence is logged with " - " and the gate's reason.
            EXPECT_NE(t.rec.Log().find(" - L\xF6sung schlechter als fix\r\n"), std::string::npos);
        }
    }
    // 11 is five positions after 6, so the countdown restarts at the position that was actually
    // recorded.
    EXPECT_EQ(recorded, (std::vector<int>{6, 11}));
}

TEST(NmeaRecorder, TheGateWarnsAfterTenSecondsOfBlocking) {
    Ticker t;
    t.rec.Start(0);
    t.rec.SetGate({.maxHdop = 2.0});
    // Each bad GGA has its own time and an HDOP of 4.5, above the limit of 2.0.
    auto bad = [](int i) { return Gga({.time = "1200" + std::to_string(10 + i) + ".00", .hdop = "4.5"}) + "\r\n"; };
    t.Tick(Epoch(0));
    // Epoch(0) was recorded at time 1, so the first blocked tick runs at time 2.
    const double firstBlocked = t.now + 1;
    for (int i = 0; i < 12; ++i) {
        t.Tick(bad(i));
        const std::string warning = t.rec.Warning(t.now);
        // The warning stays empty for the first ten seconds; from then on it gives the whole
        // seconds since the first blocked tick and the last refusal reason. The ticks run up to
        // time 13.
        if (t.now - firstBlocked < 10)
            EXPECT_EQ(warning, "") << t.now;
        else
            EXPECT_EQ(warning, "Achtung: seit " + std::to_string(static_cast<int>(t.now - firstBlocked)) +
                                   " s keine brauchbare Position (HDOP 4.5 > 2.0)");
    }
    // Ticks without any position keep the warning; a good position ends it.
    t.Tick("");
    EXPECT_NE(t.rec.Warning(t.now), "");
    EXPECT_EQ(t.Tick(Epoch(30)).action, oRecorderStep::kRecord);
    // After a recorded position the warning is gone, even a hundred seconds later.
    EXPECT_EQ(t.rec.Warning(t.now + 100), "");
}

TEST(NmeaTime, APositionIsDatedOnTheDayNearestItsReference) {
    const double may14 = ToJulian(14, 5, 2024, 0);
    struct Case {
        const char* time;
        double reference;  // hours after 14 May 2024, 00:00 UTC
        double expected;
    } cases[] = {
        {"093005.00", 9.5, 9 + 30 / 60.0 + 5 / 3600.0},
        {"093005", 20, 9 + 30 / 60.0 + 5 / 3600.0},
        {"000001.50", 23 + 59 / 60.0 + 58 / 3600.0, 24 + 1.5 / 3600},  // past midnight: the next day
        {"235959.00", 24 + 2 / 3600.0, 23 + 59 / 60.0 + 59 / 3600.0},  // the reference is already there
        {"", 9, -1},
        {"12", 9, -1},
        {"2560xx", 9, -1},
        {"246000", 9, -1},
    };
    for (const Case& c : cases) {
        // Dividing by 24 turns hours into the fraction of a day that a Julian date counts in.
        const double jd = NmeaTimeNear(c.time, may14 + c.reference / 24);
        if (c.expected < 0)
            EXPECT_EQ(jd, 0) << c.time;
        else
            EXPECT_NEAR((jd - may14) * 24, c.expected, 1e-6) << c.time;
    }
    int day = 0, month = 0, year = 0;
    // NmeaDate reads day, month and two-digit year from six digits; the sum below folds the three
    // values back into those six digits.
    EXPECT_TRUE(NmeaDate("140524", day, month, year));
    EXPECT_EQ(day * 10000 + month * 100 + year - 2000, 140524);
    // Year 99 is read as 1999, so two-digit years do not all fall after 2000.
    EXPECT_TRUE(NmeaDate("311299", day, month, year));
    EXPECT_EQ(year, 1999);
    // Day 32 and month 13 are refused, and so is an empty field.
    EXPECT_FALSE(NmeaDate("321324", day, month, year));
    EXPECT_FALSE(NmeaDate("", day, month, year));
}

TEST(NmeaRecorder, PositionsAreDatedByTheReceiversRmcOrElseTheClock) {
    const double may14 = ToJulian(14, 5, 2024, 0);
    Ticker t;
    // The clock stands at 23.99 hours, that is 23:59:24, on the base day.
    t.rec.SetUtcClock([may14] { return may14 + 23.99 / 24; });  // the clock's date, near midnight
    t.rec.Start(0);
    oRecorderStep s = t.Tick(Gga({.time = "235958.00"}) + "\r\n");
    ASSERT_EQ(s.action, oRecorderStep::kRecord);
    // 23:59:58 is dated on the clock's day, 86398 seconds after its midnight.
    EXPECT_NEAR((s.record.time - may14) * 86400, 86398, 1e-3);
    s = t.Tick(Gga({.time = "000000.00"}) + "\r\n");  // midnight passed: the next day
    // 00:00:00 lies nearer to the clock's time on the following day, so it is dated 86400 seconds
    // after the base midnight.
    EXPECT_NEAR((s.record.time - may14) * 86400, 86400, 1e-3);

    // The receiver's own date wins over a clock set wrong.
    t.rec.SetUtcClock([] { return ToJulian(1, 1, 2000, 12); });
    // The RMC carries its own date field, and from then on that date rather than the clock dates
    // GGA sentences.
    t.Tick(WithChecksum("GPRMC,000001.00,A,5230.000,N,01324.000,E,0.0,0.0,150524,,,A") + "\r\n" +
           Gga({.time = "000001.00"}) + "\r\n");
    s = t.Tick(Gga({.time = "000002.00"}) + "\r\n");
    // 00:00:02 on the RMC's day, one day after the base day, is 86402 seconds after the base
    // midnight.
    EXPECT_NEAR((s.record.time - may14) * 86400, 86402, 1e-3);
}

TEST(NmeaRecorder, SaysWhatArrivesWhenNoPositionWithAFixDoes) {
    const std::string garbage = "\x81\xF3\x17\xA0\xFE\x03\x9B\xC4\x11\xE0\r\n";
    struct Case {
        std::string perSecond;
        std::string text;  // after "Seit 6 s "
    } cases[] = {
        {"", "keine Daten vom Empf\xE4nger - Port und Kabel pr\374fen"},
        {garbage, "nur unlesbare Daten (72 Bytes, kein NMEA-Satz) - Baudrate pr\374fen"},
        {"$GPGGA,120000.00,5230.0000,N,01324.0000,E,1,08,0.9,50.0,M,40.0,M,,*00\r\n",
         "nur NMEA-S\xE4tze mit falscher Pr\374fsumme - Baudrate und Verbindung pr\374fen"},
        {WithChecksum("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00") + "\r\n",
         "keine GGA- oder GLL-S\xE4tze - Ausgabe des Empf\xE4ngers pr\374fen"},
        {WithChecksum("GPGGA,120000.00,,,,,0,00,99.99,,,,,,") + "\r\n", "nur Positionen ohne Fix - Empfang abwarten"},
        {Gga({.quality = 0}) + "\r\n", "nur Positionen ohne Fix - Empfang abwarten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ticker t;
        t.rec.Start(0, 0);
        // After four ticks nothing is reported. By six ticks the text names what arrived since
        // Start: no bytes at all, bytes without an NMEA sentence (twelve garbage bytes per tick
        // give 72 after six), a GGA whose checksum 00 is refused, valid sentences of other types,
        // or GGA sentences without a fix.
        for (int i = 0; i < 4; ++i) t.Tick(c.perSecond);
        EXPECT_EQ(t.rec.Silence(t.now), "");  // four seconds: not yet
        t.Tick(c.perSecond);
        t.Tick(c.perSecond);
        EXPECT_EQ(t.rec.Silence(t.now), "Seit 6 s " + c.text);
        // A position with a fix ends it, until the next five seconds without one.
        t.Tick(Epoch(1));
        // A recorded fix clears the report, and silence is counted again from that tick, so five
        // more ticks give five seconds.
        EXPECT_EQ(t.rec.Silence(t.now), "");
        for (int i = 0; i < 5; ++i) t.Tick(c.perSecond);
        EXPECT_EQ(t.rec.Silence(t.now).substr(0, 9), "Seit 5 s ");
    }
}

TEST(NmeaRecorder, AveragingTakesPositionsFromTheLineAndTheRhythmWaits) {
    Ticker t;
    t.rec.Start(5);
    // With rate 5, position 0 is recorded and position 1 only shown.
    EXPECT_EQ(t.Tick(Epoch(0)).action, oRecorderStep::kRecord);
    EXPECT_EQ(t.Tick(Epoch(1)).action, oRecorderStep::kShown);
    // While averaging is on, every position goes to the average, is marked " +", and the rate
    // countdown does not move.
    t.rec.SetAveraging(true);
    for (int i = 2; i < 12; ++i) {
        EXPECT_EQ(t.Tick(Epoch(i)).action, oRecorderStep::kAverage);
        // Starting at the sentence's end skips its text and takes the mark and the CRLF.
        EXPECT_EQ(t.rec.Log().substr(Epoch(i).size() - 2, 4), " +\r\n");
    }
    t.rec.SetAveraging(false);
    // The countdown stood at 1 of 5: three more positions are shown first.
    std::vector<oRecorderStep::Action> after;
    // Positions 12 to 14 fill the countdown, 15 is recorded and 16 starts the next count.
    for (int i = 12; i < 17; ++i) after.push_back(t.Tick(Epoch(i)).action);
    EXPECT_EQ(after,
              (std::vector<oRecorderStep::Action>{oRecorderStep::kShown, oRecorderStep::kShown, oRecorderStep::kShown,
                                                  oRecorderStep::kRecord, oRecorderStep::kShown}));
}

// --- averaging ----------------------------------------------------------------

TEST(PositionAverage, MeanAndDeviationInMetres) {
    // Positions at known offsets in UTM metres around a centre near Munich;
    // the test computes the figures from the offsets itself (UTM metres are
    // within 0.04 % of ground metres there; the projection's round trip
    // adds 0.2 mm).
    CTrans utm(2);
    double e0 = 0, n0 = 0, h0 = 0;
    // The centre is converted to UTM easting, northing and height with an automatically chosen
    // meridian, which is then reused so that every offset stays in the same zone.
    utm.FromWgs84(kUtm, kAutoMeridian, 48.1173, 11.5167, 560.0, e0, n0, h0);
    const int zone = utm.meridian;
    // Offsets east, north and up in metres, a few centimetres each.
    const double offsets[][3] = {{0.012, -0.004, 0.03},  {-0.008, 0.010, -0.02}, {0.003, 0.001, 0.05},
                                 {-0.015, -0.007, 0.00}, {0.020, 0.013, -0.04},  {0.001, -0.009, 0.01}};
    CPositionAverage avg;
    // Reset(6) sets the number of positions after which Done turns true.
    avg.Reset(6);
    double se = 0, sn = 0, sh = 0;
    for (int i = 0; i < 6; ++i) {
        oNmeaPosition p;
        p.hasPosition = true;
        // Each offset point is projected back to latitude and longitude; the height passed in is 0
        // and is then replaced by the centre height plus the up offset.
        utm.ToWgs84(kUtm, zone, e0 + offsets[i][0], n0 + offsets[i][1], 0, p.lat, p.lon, p.height);
        p.height = h0 + offsets[i][2];
        oPunkt r;
        r.sats = 10 - i;
        // The per-position record data differ from each other, so the one Record picks can be told
        // apart.
        r.dop = 0.5f + i * 0.1f;
        r.solution = i == 3 ? 1 : 2;
        r.code = "12000" + std::to_string(i);
        avg.Add(p, r);
        se += offsets[i][0], sn += offsets[i][1], sh += offsets[i][2];
        // Done turns true only with the sixth position.
        EXPECT_EQ(avg.Done(), i == 5);
    }
    se /= 6, sn /= 6, sh /= 6;
    double ve = 0, vn = 0, vh = 0;
    for (const auto& o : offsets) {
        ve += (o[0] - se) * (o[0] - se);
        vn += (o[1] - sn) * (o[1] - sn);
        vh += (o[2] - sh) * (o[2] - sh);
    }
    // Both deviations divide by n - 1 = 5, and the horizontal one joins the east and north spread.
    // Its tolerance is looser than the height's because those positions pass through the
    // projection.
    EXPECT_NEAR(avg.HorizontalDeviation(), std::sqrt((ve + vn) / 5), 1e-5);
    EXPECT_NEAR(avg.HeightDeviation(), std::sqrt(vh / 5), 1e-9);

    double lat = 0, lon = 0, expectLat = 0, expectLon = 0, h = 0, unused = 0;
    avg.Mean(lat, lon, h);
    // The expected mean is the projection of the mean offset.
    utm.ToWgs84(kUtm, zone, e0 + se, n0 + sn, 0, expectLat, expectLon, unused);
    EXPECT_NEAR(lat, expectLat, 5e-9);  // 0.5 mm
    EXPECT_NEAR(lon, expectLon, 5e-9);
    EXPECT_NEAR(h, h0 + sh, 1e-9);

    // Record(7, "12") keeps the type and name it is passed, and mode and epochs both equal the
    // count of six. Satellites and HDOP match the last position, which also has the fewest
    // satellites and the largest HDOP. Solution 1 comes from the fourth position, not the last, so
    // the lowest solution is kept; the code is the last position's. x holds the mean longitude and
    // y the mean latitude.
    const oPunkt r = avg.Record(7, "12");
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(r.name.str(), "12");
    EXPECT_EQ(r.mode, 6);
    EXPECT_EQ(r.epochs, 6);
    EXPECT_EQ(r.sats, 5);
    EXPECT_FLOAT_EQ(r.dop, 1.0f);
    EXPECT_EQ(r.solution, 1);
    EXPECT_EQ(r.code.str(), "120005");
    EXPECT_EQ(r.x, lon);
    EXPECT_EQ(r.y, lat);
}

TEST(PositionAverage, OnePositionHasNoDeviation) {
    CPositionAverage avg;
    // With one position both deviations are 0 and Done stays false below the target of five. The
    // mean is the position itself, with height 545.4 + 46.9 = 592.3.
    avg.Reset(5);
    oNmeaPosition p;
    ASSERT_TRUE(ParseNmeaPosition(kGga123519, p));
    avg.Add(p, NmeaPositionRecord(p, 18));
    EXPECT_EQ(avg.Count(), 1);
    EXPECT_FALSE(avg.Done());
    EXPECT_EQ(avg.HorizontalDeviation(), 0);
    EXPECT_EQ(avg.HeightDeviation(), 0);
    double lat = 0, lon = 0, h = 0;
    avg.Mean(lat, lon, h);
    EXPECT_NEAR(lat, 48.1173, 1e-9);
    EXPECT_NEAR(lon, 11.516666667, 1e-9);
    EXPECT_NEAR(h, 592.3, 1e-6);
}

}  // namespace
}  // namespace kuvo
