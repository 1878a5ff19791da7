/*
 * Checks how ReadProject and WriteProject turn project files into a CFlaeche and display settings
 * and back. Byte fixtures are built by hand to the file layout: AppendLe and its wrappers produce
 * little-endian numbers, Rec4 and V4File produce version 4 records, and the Old/Point32/Point18
 * helpers produce the older fixed-size records. Load and LoadBytes run ReadProject and gather its
 * result code, project, settings, layer flag and warning in a Loaded value. Going by the
 * expectations here, a read returns 1 on success, -1 for a path that cannot be opened as a file,
 * and -2 for a foreign or unsupported file. A write returns 1 on success and 0 on failure.
 */
#include "model/ProjectFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "support/TestFiles.h"
#include "geodesy/Trans.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

using basetest::FolderEntries;
using basetest::ReadBytes;
using basetest::ScopedFileSizeLimit;
using basetest::TempDir;
using basetest::WriteBytes;

// --- byte fixtures, built by hand so the reader is checked against the
// layout, not against the writer -------------------------------------------

void AppendLe(std::string& s, std::uint64_t v, int bytes) {
    // Emits the lowest byte first and shifts by eight each round, so v = 0x1234 with bytes = 2
    // appends 0x34 then 0x12, whatever the host byte order is.
    for (int i = 0; i < bytes; ++i, v >>= 8) s.push_back(static_cast<char>(v & 0xFF));
}
std::string F64(double d) {
    // memcpy copies the exact bit pattern of the double into an integer of the same size, so
    // AppendLe can split it into bytes without reinterpreting the value.
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    std::string s;
    AppendLe(s, bits, 8);
    return s;
}
std::string F32(float f) {
    // Same as F64 but for the four bytes of a float.
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    std::string s;
    AppendLe(s, bits, 4);
    return s;
}
std::string U16(unsigned v) {
    // Only the low 16 bits survive, so 65536 becomes two zero bytes; the partner test relies on
    // this.
    std::string s;
    AppendLe(s, v, 2);
    return s;
}
std::string Byte(unsigned v) { return std::string(1, static_cast<char>(v)); }
// Blank-padded (or cut) to n bytes.
std::string Fixed(const std::string& text, std::size_t n) {
    // substr accepts n beyond the length, so short texts come back whole before the padding.
    std::string s = text.substr(0, n);
    s.resize(n, ' ');
    return s;
}
std::string Number16(long long v) {
    std::string s = std::to_string(v);
    // Right-aligns the number in 16 columns, so "$KOORTYPE " (10) + Number16 ends at column 26 and
    // six blanks fill the record to 32; e.g. 12 gives 14 blanks then "12".
    return std::string(16 - s.size(), ' ') + s;
}

// One version 4 point record, length byte first.
struct Rec4 {
    std::string code, name;
    double x = 4500000, y = 5800000;
    float height = 100;
    // dop2 holds twice the dilution value: the write test expects dop 1.5 to be stored as 3, and a
    // stored 255 reads back as 127.5.
    unsigned sats = 8, dop2 = 3, type = 1, solution = 2, mode = 1, epochs = 1, extra = 0;
    double time = 2460000.25;
    // 0xFFFF marks a point without a partner; the reader turns it into ref -1.
    unsigned ref = 0xFFFF;

    std::string Bytes() const {
        // Example: code "AB" and name "Feld Nord 1" give 2 + 11 + 43 = 56, which is the byte the
        // write test finds at offset 320 and also the full record size.
        std::string s = Byte(static_cast<unsigned>(code.size() + name.size() + 43));
        s += code + '\0' + name + '\0';
        s += F64(x) + F64(y) + F32(height);
        s += Byte(sats) + Byte(dop2) + Byte(type) + Byte(solution) + Byte(mode) + Byte(epochs);
        // The two zero bytes between extra and time fill a field that the reader is not checked
        // against here.
        s += U16(extra) + U16(0) + F64(time) + U16(ref);
        return s;
    }
};

// Names the record "P" plus its type so records of different types stay distinguishable.
Rec4 PointOfType(unsigned type, double x = 4500000) {
    Rec4 r;
    r.type = type;
    r.x = x;
    r.name = "P" + std::to_string(type);
    return r;
}

// The header records as the program writes them, each one replaceable.
struct V4File {
    // Five characters placed at bytes 5 to 9 of the first record; the reader parses them as a
    // number.
    std::string version = " 4.20";
    std::string datum = "01.02.2024";
    // Two characters at bytes 29 and 30 giving the number of 32-byte header records that follow.
    std::string count = " 9";
    std::string koorType = "$KOORTYPE " + Number16(1) + Fixed("", 6);
    std::string meridian = "$MERIDIAN " + Number16(12) + Fixed("", 6);
    std::string refresh = "$REFRESH  " + Number16(0) + Fixed("", 6);
    std::string titel = "$TITEL" + Fixed("Testfeld", 26);
    std::string opt1 = "$OPT1 0 1 1 1 0 1  8 1   0 0    ";
    std::string opt2 = "$OPT2 1 1 1 1 1 0  2 16  8  1   ";
    std::string col1 = "$COL1  3662135      255        0";
    std::string faktor = "$FAKTOR           1000.000      ";
    std::string layer = "$LAYER  " + Fixed("", 24);
    std::vector<std::string> records;
    // When false, the zero byte that ends the point list is left off.
    bool terminated = true;

    std::string Bytes() const {
        // 5 + 5 + 8 + 10 + 1 + 2 + 1 = 32 bytes, so the date sits at bytes 18 to 27 when count has
        // two characters.
        std::string s = "KUVOV" + version + "/Kuvo   " + Fixed(datum, 10) + "\x06" + count + '\0';
        // Every header is cut or blank-padded to 32 bytes, so the records start at 32 + 9 * 32 =
        // 320, the offset many tests use.
        for (const std::string* h : {&koorType, &meridian, &refresh, &titel, &opt1, &opt2, &col1, &faktor, &layer})
            s += Fixed(*h, 32);
        for (const std::string& r : records) s += r;
        // The zero byte plays the role of a record with length zero and closes the point list.
        if (terminated) s += '\0';
        return s;
    }
    // Returns the file itself so records can be chained in one expression.
    V4File& Add(const Rec4& r) {
        records.push_back(r.Bytes());
        return *this;
    }
};

// Only the version text changes, so any refusal must come from the version number alone.
std::string WithVersion(const char* version) {
    V4File f;
    f.version = version;
    return f.Bytes();
}

// Files of 2.4 to 3.x: first record, header records, 32-byte points.
std::string OldFirstRecord(const std::string& version, unsigned count, const std::string& datum = "15.06.1998") {
    // Old first records are also 32 bytes, but with 0x1A instead of 0x06, a binary count byte
    // instead of text, and two blanks at the end.
    return "KUVOV" + version + "/Kuvo   " + Fixed(datum, 10) + "\x1A" + Byte(count) + "  ";
}
// 10 + 8 + 8 + 4 + 2 = 32 bytes. The four tolerance bytes are either a float code or four blanks
// meaning no code.
std::string Flaeche(double area, double soll, const std::string& tolCodeBytes) {
    return "$FLAECHE  " + F64(area) + F64(soll) + tolCodeBytes + "  ";
}
// 10 + 16 + 1 + 2 + 3 = 32 bytes: name, device byte, and a little-endian serial number.
std::string Betrieb(const std::string& name, unsigned rechner, unsigned serial) {
    return "$BETRIEB  " + Fixed(name, 16) + Byte(rechner) + U16(serial) + "   ";
}
std::string TextRecord(const std::string& key, const std::string& text) {
    // 10-byte key, 16-byte text, six blanks: 32 bytes in total.
    return Fixed(key, 10) + Fixed(text, 16) + Fixed("", 6);
}
std::string Point32(const std::string& name8, double x, double y, float h, unsigned type, unsigned quality,
                    unsigned state, unsigned extra = 0) {
    std::string n = name8;
    // resize pads with blanks or cuts to exactly eight bytes, keeping each point at 32 bytes.
    n.resize(8, ' ');
    return n + F64(x) + F64(y) + F32(h) + Byte(type) + Byte(quality) + Byte(state) + Byte(extra);
}
std::string Point18(double x, double y, unsigned quality, unsigned state) {
    // The oldest point record: 18 bytes without name, height or type. The quality byte carries dop
    // and satellites, and the state byte carries solution, mode and epochs.
    return F64(x) + F64(y) + Byte(quality) + Byte(state);
}

// Holds everything ReadProject hands back, so one call can be checked field by field.
struct Loaded {
    int result = 0;
    CFlaeche project;
    oSettings display;
    bool layerChanged = false;
    std::string warning;

    // Point types in file order, used to compare how area separators came out.
    std::vector<int> Types() const {
        std::vector<int> t;
        for (const oPunkt& p : project.Points()) t.push_back(p.type);
        return t;
    }
};

Loaded Load(const std::string& path, const oSettings& display = oSettings{}) {
    Loaded l;
    l.display = display;
    // The sentinel shows whether ReadProject wrote the warning: every test that expects "" proves
    // it was cleared, not just left alone.
    l.warning = "(untouched)";
    // display is passed in already set to the caller's values, so a test can tell which settings
    // the reader left unchanged.
    l.result = ReadProject(l.project, path, l.display, l.layerChanged, &l.warning);
    return l;
}

Loaded LoadBytes(const TempDir& dir, const std::string& bytes, const oSettings& display = oSettings{}) {
    // Every call reuses the name feld.prj in the given folder and overwrites the previous bytes;
    // files without a title record read "feld" as their title.
    const std::string path = dir.File("feld.prj");
    WriteBytes(path, bytes);
    return Load(path, display);
}

// Display settings that differ from the defaults in every value a project
// file stores.
oSettings NonDefaultDisplay() {
    oSettings s;
    s.Punkte = true, s.Linie = false, s.Area = true, s.Fill = false, s.Besch = true, s.FreeText = false;
    s.HeightText = 12, s.ViewCode = 32, s.Laengen = true;
    s.Gitter = false, s.FlVario = true, s.LayerShown = false, s.ShowMass = true, s.ShowSymbols = false;
    s.LayerOrder = 1, s.LineBright = 5, s.HeightSymbol = 24, s.ShowLegende = false;
    s.ColText = 16777215, s.ColFlaeche = 65280, s.ColLine = 1234567;
    // Written as "250.500" in the $FAKTOR record, with three decimals.
    s.DiffFaktor = 250.5;
    return s;
}

// Records, in order, every status text, wait-cursor switch and event pump that WriteProject sends
// through IProgress.
class RecordingUi : public IProgress {
public:
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ProcessPendingEvents() override { ++pumps; }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }

    std::vector<std::string> statuses;
    std::vector<bool> cursor;
    int pumps = 0;
};

// A single point at (x, y), as a version 4 record would hold it.
oPunkt Rec4PointAt(double x, double y) {
    oPunkt p;
    // Fields not set here keep the oPunkt defaults, which is all the save tests need from a single
    // point.
    p.type = kTypeSingle;
    p.name = "P";
    p.x = x;
    p.y = y;
    p.solution = 2, p.mode = 1, p.epochs = 1;
    p.time = 2460000.25;
    return p;
}

// --- writing ---------------------------------------------------------------

TEST(ProjectFile, WritesTheFirstRecordAndTheNineHeadersByteForByte) {
    TempDir dir;
    CFlaeche f;
    f.koorType = kUtm;
    f.meridian = 9;
    f.diffStart = 3;
    f.datum = "01.02.2024";
    f.titel = "Ackerflaeche am Muehlbach Nord";  // 30 characters, 26 fit
    oSettings display = NonDefaultDisplay();
    // Only the file name goes into $LAYER, cut to its 24 columns:
    // "Flurstuecksgrenzen_2019_Nord.lay" becomes "Flurstuecksgrenzen_2019_".
    display.Layer = "/daten/layer/Flurstuecksgrenzen_2019_Nord.lay";
    const std::string path = dir.File("a.prj");
    ASSERT_EQ(WriteProject(f, path, 4.2f, display), 1);

    // kUtm is written as 2, meridian 9, and diffStart as the $REFRESH value 3. The $OPT1, $OPT2,
    // $COL1 and $FAKTOR texts mirror NonDefaultDisplay, including HeightText in both option
    // records.
    const std::vector<std::string> expected = {
        std::string("KUVOV 4.20/Kuvo   01.02.2024\x06 9") + '\0',
        "$KOORTYPE                2      ",
        "$MERIDIAN                9      ",
        "$REFRESH                 3      ",
        "$TITELAckerflaeche am Muehlbach ",
        "$OPT1 1 0 1 0 1 0 12 0  32 1    ",
        "$OPT2 0 1 0 1 0 1  5 24 12  0   ",
        "$COL1 16777215    65280  1234567",
        "$FAKTOR            250.500      ",
        "$LAYER  Flurstuecksgrenzen_2019_",
    };
    std::string all;
    for (const std::string& r : expected) {
        // Each expected header must be exactly 32 bytes, so a mistyped literal fails here rather
        // than shifting the comparison below.
        ASSERT_EQ(r.size(), 32u) << r;
        all += r;
    }
    // No points: the end mark follows, and behind it the rest of the title.
    EXPECT_EQ(ReadBytes(path), all + '\0' + "$DATEN    " + Number16(1) + Fixed("", 6) + Fixed("$TITEL+   Nord", 32));
}

TEST(ProjectFile, LabelsTheFileVersion42WhateverVersionIsAskedFor) {
    TempDir dir;
    CFlaeche f;
    f.datum = "01.02.2024";
    // Asked for 4.0, the writer still labels the file with the version it actually writes.
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.0f, oSettings{}), 1);
    EXPECT_EQ(ReadBytes(dir.File("a.prj")).substr(0, 10), "KUVOV 4.20");
}

TEST(ProjectFile, AnEmptyDateBecomesTodayWhenWriting) {
    TempDir dir;
    CFlaeche f;
    // f itself is changed: WriteProject fills the empty date with today's date in day.month.year
    // form.
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, oSettings{}), 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[40];
    // Builds today's local date in the same day.month.year form with leading zeros, e.g.
    // "01.02.2024".
    std::snprintf(today, sizeof today, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    EXPECT_EQ(f.datum, today);
    // Checks the date field at bytes 18 to 27 of the first record.
    EXPECT_EQ(ReadBytes(dir.File("a.prj")).substr(18, 10), today);
}

TEST(ProjectFile, WritesAPointWithUnderscoreAsRecordOf56BytesAndReadsItWithABlank) {
    TempDir dir;
    CFlaeche f;
    f.datum = "01.02.2024";
    oPunkt p;
    p.code = "AB";
    p.name = "Feld_Nord 1";  // 11 characters
    p.x = 4512345.678, p.y = 5801234.5, p.height = 123.25f;
    // dop 1.5 must be stored as 3, and ref -1 as 0xFFFF, as the Rec4 built below expects.
    p.sats = 9, p.dop = 1.5f, p.type = 1, p.solution = 2, p.mode = 1, p.epochs = 10, p.extra = 0x1234;
    p.time = 2460341.5;
    p.ref = -1;
    f.AddPoint(p);
    const std::string path = dir.File("a.prj");
    ASSERT_EQ(WriteProject(f, path, 4.2f, oSettings{}), 1);

    Rec4 r;
    // The underscore in the name is written as a blank, so the expected record carries "Feld Nord
    // 1".
    r.code = "AB", r.name = "Feld Nord 1";
    r.x = p.x, r.y = p.y, r.height = p.height;
    r.sats = 9, r.dop2 = 3, r.type = 1, r.solution = 2, r.mode = 1, r.epochs = 10, r.extra = 0x1234;
    r.time = p.time, r.ref = 0xFFFF;
    const std::string bytes = ReadBytes(path);
    // 320 header bytes, one 56-byte record (2 + 11 + 43), and the closing zero byte.
    ASSERT_EQ(bytes.size(), 320u + 56u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[320]), 56);
    EXPECT_EQ(bytes.substr(320), r.Bytes() + '\0');

    Loaded l = Load(path);
    ASSERT_EQ(l.result, 1);
    ASSERT_EQ(l.project.Count(), 1);
    EXPECT_EQ(l.project.Points()[0].name, "Feld Nord 1");
    EXPECT_EQ(l.project.Points()[0].code, "AB");
}

TEST(ProjectFile, KeepsTheProjectDataThroughSaveAndOpen) {
    // 88 characters fill exactly four $BETRIEB records of 22 characters each (32 minus the 10-byte
    // key). The "cut" case shows that text beyond four records is dropped.
    const std::string long88 = std::string(40, 'a') + " " + std::string(47, 'b');
    struct Case {
        std::string titel, betrieb, flur, schlag, regNr;
        double soll;
        int tolMode;
        std::string betriebBack, titelBack;  // when it differs from what was saved
    } cases[] = {
        {"Feld", "Hof Meier", "Flur 3, Flurst\374ck 45/2", "Schlag 7 (Nord)", "DE 01 234 5678", 20500.25, 3, "", ""},
        {"Feld", "", "", "", "", 0, kDefaultToleranceMode, "", ""},
        {"Feld", std::string(22, 'x'), "y", "", "", 1e-3, 0, "", ""},  // one record exactly
        {"Feld", std::string(23, 'x'), "", "", "", 9.87654321e11, 5, "", ""},
        {"Feld", "  Hof  ", "", "", "", 0, 1, "Hof", ""},        // the blanks around it go
        {"Feld", long88 + "cut", "", "", "", 0, 4, long88, ""},  // four records at most
        // A title longer than its 26 characters goes on where it was cut,
        // also when that is a blank.
        {"Ackerflaeche am Muehlbach Nord", "", "", "", "", 0, 2, "", ""},
        {"Ackerflaeche am Muehlbach  Nord-Ost", "", "", "", "", 0, 2, "", ""},
        {std::string(26, 'T'), "", "", "", "", 0, 2, "", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.betrieb + " / " + c.titel);
        CFlaeche f;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        // One point keeps the file from being empty, so the project data follow a real point list.
        f.AddPoint(Rec4PointAt(3500000, 5800000));
        f.titel = c.titel, f.betrieb = c.betrieb, f.flur = c.flur, f.schlag = c.schlag, f.regNr = c.regNr;
        f.soll = c.soll;
        f.tolMode = c.tolMode;
        const std::string path = dir.File("daten.prj");
        ASSERT_EQ(WriteProject(f, path, 4.2f, oSettings{}), 1);
        const Loaded l = Load(path);
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.project.titel, c.titelBack.empty() ? c.titel : c.titelBack);
        EXPECT_EQ(l.project.betrieb, c.betriebBack.empty() ? c.betrieb : c.betriebBack);
        EXPECT_EQ(l.project.flur, c.flur);
        EXPECT_EQ(l.project.schlag, c.schlag);
        EXPECT_EQ(l.project.regNr, c.regNr);
        EXPECT_EQ(l.project.soll, c.soll);
        EXPECT_EQ(l.project.tolMode, c.tolMode);
        EXPECT_EQ(l.project.Count(), 1);
        // A clean file must leave no warning, whichever fields were empty.
        EXPECT_EQ(l.warning, "");
    }
}

TEST(ProjectFile, TheProjectDataStandBehindTheEndMarkWhereEveryReaderStops) {
    // A reader of version 4.2 reads nine header records and the points up to
    // their end mark: it finds the same bytes as without project data.
    TempDir dir;
    const auto write = [&dir](bool withData) {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        f.datum = "01.02.2024";
        f.titel = "Feld";
        f.AddPoint(Rec4PointAt(3500000, 5800000));
        if (withData) {
            // The first 22 characters end at "Gb"; "R, Nordhof" goes into a second record.
            f.betrieb = "Hof Meier und S\xF6hne GbR, Nordhof";  // two records
            f.flur = "Flur 3";
            f.soll = 20500;
            f.tolMode = 3;
        }
        const std::string path = dir.File(withData ? "mit.prj" : "ohne.prj");
        EXPECT_EQ(WriteProject(f, path, 4.2f, oSettings{}), 1);
        return ReadBytes(path);
    };
    const std::string plain = write(false), data = write(true);
    ASSERT_EQ(plain.back(), '\0');
    ASSERT_GT(data.size(), plain.size());
    EXPECT_EQ(data.substr(0, plain.size()), plain);
    // Count 5 = two $BETRIEB records + $FLUR + $SOLL + $TOLMODE. Empty fields and a title that
    // fits 26 characters write no record.
    EXPECT_EQ(data.substr(plain.size()), "$DATEN    " + Number16(5) + Fixed("", 6) +
                                             "$BETRIEB  Hof Meier und S\xF6hne Gb" + Fixed("$BETRIEB  R, Nordhof", 32) +
                                             Fixed("$FLUR     Flur 3", 32) + Fixed("$SOLL     20500", 32) +
                                             Fixed("$TOLMODE  3", 32));

    // Cut inside them, the points are whole and the note says what went.
    const Loaded cut = LoadBytes(dir, data.substr(0, data.size() - 40));
    // Removing 40 bytes drops all of $TOLMODE and 8 bytes of $SOLL. Only whole records are taken,
    // so betrieb and flur survive while soll stays 0.
    ASSERT_EQ(cut.result, 1);
    EXPECT_EQ(cut.project.Count(), 1);
    EXPECT_EQ(cut.project.betrieb, "Hof Meier und S\xF6hne GbR, Nordhof");
    EXPECT_EQ(cut.project.soll, 0);
    EXPECT_EQ(cut.warning, "Datei unvollst\xE4ndig: Projektdaten abgeschnitten");
}

TEST(ProjectFile, KeepsEveryPointTypeNameTimeAndHeaderValueThroughSaveAndOpen) {
    TempDir dir;
    // The layer must exist for the reader to take it over; the file's contents do not matter here.
    WriteBytes(dir.File("flur.lay"), "3500000 5800000\n");
    CFlaeche f;
    f.koorType = kUtm;
    f.meridian = 9;
    f.datum = "24.12.2023";
    f.titel = "Gro\337er Schlag";
    // Covers the low types and every type from 20 to 50, including those the reader shifts for
    // files before 4.09.
    std::vector<int> types = {0, 1, 2, 8, 16, 18, 19};
    for (int t = 20; t <= 50; ++t) types.push_back(t);
    const int n = static_cast<int>(types.size());
    f.diffStart = 3;
    for (int i = 0; i < n; ++i) {
        oPunkt p;
        p.type = types[static_cast<std::size_t>(i)];
        p.code = i % 2 ? "K" + std::to_string(i) : "";
        // Index 1 mixes underscores with Latin-1 umlaut bytes; it reads back with blanks in place
        // of the underscores and the umlauts unchanged.
        p.name = i == 1 ? "Gr\xFC\xDF_Feld_\xE4\xF6" : "Punkt " + std::to_string(i);
        p.x = 32500000.125 + i * 10.5;
        p.y = 5800000.25 + i * 3.75;
        // A circle's height is set to the -9999.999 that the reader forces on circles, so the
        // round trip stays comparable.
        p.height = p.type == kTypeCircle ? -9999.999f : 50.5f + static_cast<float>(i);
        p.sats = i % 13, p.dop = 0.5f * static_cast<float>(i % 7);
        p.solution = i % 3, p.mode = 1 + i % 2, p.epochs = i, p.extra = static_cast<std::uint16_t>(i * 1000);
        p.time = 2460302.5 + i / 1440.0;
        // Only the first diffStart points get a partner, counted from the end (n-1, n-2, n-3); all
        // others have none.
        p.ref = i < f.diffStart ? n - 1 - i : -1;
        f.AddPoint(p);
    }
    oSettings display = NonDefaultDisplay();
    display.Layer = dir.File("flur.lay");
    const std::string path = dir.File("b.prj");
    ASSERT_EQ(WriteProject(f, path, 4.2f, display), 1);

    oSettings before;
    // A layer different from the one stored in the file, so a successful takeover must set
    // layerChanged.
    before.Layer = dir.File("alt.lay");
    Loaded l = Load(path, before);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.warning, "");
    const CFlaeche& g = l.project;
    EXPECT_EQ(g.koorType, kUtm);
    EXPECT_EQ(g.meridian, 9);
    EXPECT_EQ(g.diffStart, 3);
    EXPECT_EQ(g.datum, "24.12.2023");
    EXPECT_EQ(g.titel, "Gro\337er Schlag");
    EXPECT_FLOAT_EQ(g.version, 4.2f);
    ASSERT_EQ(g.Count(), n);
    for (int i = 0; i < n; ++i) {
        const oPunkt& a = f.Points()[static_cast<std::size_t>(i)];
        const oPunkt& b = g.Points()[static_cast<std::size_t>(i)];
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.code, a.code);
        EXPECT_EQ(b.name, i == 1 ? "Gr\xFC\xDF Feld \xE4\xF6" : a.name.str());
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.sats, a.sats);
        // dop values are multiples of 0.5 up to 3, so storing twice the value as a byte loses
        // nothing.
        EXPECT_EQ(b.dop, a.dop);
        EXPECT_EQ(b.solution, a.solution);
        EXPECT_EQ(b.mode, a.mode);
        EXPECT_EQ(b.epochs, a.epochs);
        EXPECT_EQ(b.extra, a.extra);
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(b.ref, a.ref);
    }

    oSettings expected = NonDefaultDisplay();
    expected.Layer = dir.File("flur.lay");
    EXPECT_EQ(l.display, expected);
    EXPECT_TRUE(l.layerChanged);
}

TEST(ProjectFile, SavingStoresTheToleranceRuleAsItsCodeAndKeepsTheSelectedArea) {
    TempDir dir;
    CFlaeche f;
    for (int a = 0; a < 2; ++a)
        for (int i = 0; i < 4; ++i) {
            oPunkt p;
            // Two 100 by 100 squares: each group of four starts with kTypeNewArea, and the second
            // is shifted 300 along x.
            p.type = i == 0 ? kTypeNewArea : kTypeAreaPoint;
            p.x = 4500000 + a * 300 + (i == 1 || i == 2 ? 100 : 0);
            p.y = 5800000 + (i >= 2 ? 100 : 0);
            f.AddPoint(p);
        }
    f.tolMode = 3;
    f.Recompute(Remeasure::kExtentAndFigures);
    // Selects the second area, whose first point has index 4; writing must leave both the
    // selection and rangeFirst as they were.
    f.SelectArea(2);
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, oSettings{}), 1);
    // tolMode 3 is stored as the code 2.5, the same pairing ToleranceModeFromCode checks at the
    // end of this file.
    EXPECT_FLOAT_EQ(f.tolCode, 2.5f);
    EXPECT_EQ(f.selectedArea, 2);
    EXPECT_EQ(f.rangeFirst, 4);
}

TEST(ProjectFile, StoresCountersBeyondTheirByteAsTheLargestValue) {
    TempDir dir;
    CFlaeche f;
    oPunkt p;
    // Each value exceeds its byte: epochs and sats clamp to 255, dop 200 becomes the byte 255 and
    // reads back as 127.5, and ref 70000 cannot be stored and reads back as no partner.
    p.mode = 1, p.epochs = 300, p.sats = 400, p.dop = 200, p.ref = 70000;
    f.AddPoint(p);
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, oSettings{}), 1);
    Loaded l = Load(dir.File("a.prj"));
    ASSERT_EQ(l.project.Count(), 1);
    EXPECT_EQ(l.project.Points()[0].epochs, 255);
    EXPECT_EQ(l.project.Points()[0].sats, 255);
    EXPECT_EQ(l.project.Points()[0].dop, 127.5f);
    EXPECT_EQ(l.project.Points()[0].ref, -1);  // not linked to some other point
}

TEST(ProjectFile, DisplaySizesOfThreeDigitsDoNotShiftTheFollowingFields) {
    TempDir dir;
    CFlaeche f;
    oSettings display = NonDefaultDisplay();
    // 100 needs three digits in a two-column field. It is stored as 99 so the columns after it
    // keep their place; LineBright 10 already fits.
    display.HeightText = 100, display.HeightSymbol = 100, display.LineBright = 10;
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, display), 1);
    Loaded l = Load(dir.File("a.prj"));
    ASSERT_EQ(l.result, 1);
    oSettings expected = display;
    expected.HeightText = 99, expected.HeightSymbol = 99;  // the largest that fit their columns
    EXPECT_EQ(l.display, expected);
}

// The writing flag that holds reloads back is the document's to set; see the
// document's save test.
TEST(ProjectFile, ReportsProgressWhileWriting) {
    TempDir dir;
    CFlaeche f;
    // 201 points give the quarter steps 0, 25, 50, 75 and 100 exactly once each.
    for (int i = 0; i < 201; ++i) f.AddPoint(oPunkt{});
    RecordingUi ui;
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, oSettings{}, &ui), 1);
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"  0% geschrieben", " 25% geschrieben", " 50% geschrieben",
                                                     " 75% geschrieben", "100% geschrieben", "Projekt geschrieben"}));
    // At least one event pump per reported step, so the window stays responsive during the write.
    EXPECT_GE(ui.pumps, 5);
    ASSERT_FALSE(ui.cursor.empty());
    // The wait cursor goes on before writing and off at the end.
    EXPECT_TRUE(ui.cursor.front());
    EXPECT_FALSE(ui.cursor.back());
}

TEST(ProjectFile, ShowsEachPercentageOnlyOnceForLargeProjects) {
    TempDir dir;
    CFlaeche f;
    for (int i = 0; i < 100000; ++i) f.AddPoint(oPunkt{});
    RecordingUi ui;
    ASSERT_EQ(WriteProject(f, dir.File("a.prj"), 4.2f, oSettings{}, &ui), 1);
    // With 100000 points, every whole percentage is reported once: 101 texts plus "Projekt
    // geschrieben".
    ASSERT_EQ(ui.statuses.size(), 102u);  // 0 % to 100 %, then the final text
    for (std::size_t i = 0; i < 101; ++i) {
        char text[32];
        // "%3d" right-aligns the number in three columns, matching "  0%" and "100%".
        std::snprintf(text, sizeof text, "%3d%% geschrieben", static_cast<int>(i));
        EXPECT_EQ(ui.statuses[i], text);
    }
    EXPECT_GE(ui.pumps, 101);
}

TEST(ProjectFile, AFailedSaveKeepsTheOldFileAndReportsFailure) {
    TempDir dir;
    const std::string path = dir.File("feld.prj");
    WriteBytes(path, "old project");
    CFlaeche f;
    for (int i = 0; i < 5000; ++i) f.AddPoint(oPunkt{});
    RecordingUi ui;
    int result;
    {
        // ScopedFileSizeLimit caps files written while it lives at 4 KB, far less than 5000 points
        // need, so the write must fail part way.
        ScopedFileSizeLimit limit(4096);  // the disk is full after 4 KB
        result = WriteProject(f, path, 4.2f, oSettings{}, &ui);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), "old project");
    // No leftover file appears next to the old one after the failed write.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"feld.prj"});
    // The final success text must not be reported for a failed write.
    for (const std::string& s : ui.statuses) EXPECT_NE(s, "Projekt geschrieben");
}

TEST(ProjectFile, CannotSaveIntoAMissingFolderOrOverAFolder) {
    TempDir dir;
    CFlaeche f;
    f.AddPoint(oPunkt{});
    // The folder "fehlt" does not exist.
    EXPECT_EQ(WriteProject(f, dir.File("fehlt/a.prj"), 4.2f, oSettings{}), 0);
    std::filesystem::create_directory(dir.File("b.prj"));
    // The target is a folder; the write must fail and leave it a folder.
    EXPECT_EQ(WriteProject(f, dir.File("b.prj"), 4.2f, oSettings{}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("b.prj")));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"b.prj"});
}

// --- reading: kinds of files -----------------------------------------------

TEST(ProjectFile, TellsMissingAndForeignFilesApart) {
    TempDir dir;
    EXPECT_EQ(Load(dir.File("fehlt.prj")).result, -1);
    EXPECT_EQ(Load(dir.Path()).result, -1);  // a folder
    ASSERT_EQ(mkfifo(dir.File("pipe.prj").c_str(), 0600), 0);
    // A FIFO with no writer would block a plain read; the loader must return -1 instead.
    EXPECT_EQ(Load(dir.File("pipe.prj")).result, -1);  // returns instead of waiting for a writer

    // The damaged first records are padded with zero bytes to 32 bytes, so only the mark or the
    // version number is wrong.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"too short for a first record", "KUVOV 4.20"},
        {"other mark", "GPX V 4.20/Kuvo   01.02.2024" + std::string(4, '\0')},
        {"no version number", "KUVOVabcde/Kuvo   01.02.2024" + std::string(4, '\0')},
        {"infinite version", "KUVOV  inf/Kuvo   01.02.2024" + std::string(4, '\0')},
        {"not a number", "KUVOV  nan/Kuvo   01.02.2024" + std::string(4, '\0')},
        {"version 5", WithVersion(" 5.00")},
        {"version 12", WithVersion("12.00")},
    };
    for (const Case& c : cases) {
        oSettings display = NonDefaultDisplay();
        Loaded l = LoadBytes(dir, c.bytes, display);
        EXPECT_EQ(l.result, -2) << c.what;
        EXPECT_EQ(l.project.titel, "") << c.what;
        // A refused file changes neither the project nor the display settings passed in.
        EXPECT_EQ(l.display, display) << c.what;
    }
}

TEST(ProjectFile, ReadsAFileMarkedQrtLikeOneMarkedKuvo) {
    TempDir dir;
    V4File file;
    file.Add(PointOfType(1));
    std::string bytes = file.Bytes();
    // Replaces "KUVO" with "QRT ", leaving the rest of the first record unchanged.
    bytes.replace(0, 4, "QRT ");
    Loaded l = LoadBytes(dir, bytes);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.Count(), 1);
    EXPECT_EQ(l.project.titel, "Testfeld");
}

TEST(ProjectFile, ReadsTheShortRecordsOfTheOldestFiles) {
    TempDir dir;
    // Version 2.00 files have only this 18-byte first record, with no date or count; 18 is also
    // the size of each record that follows.
    std::string bytes = "KUVOV 2.00/Kuvo   ";
    // Quality 0x37: high nibble 3 gives dop 3 / 2 = 1.5, low nibble 7 satellites. State 0x1D: low
    // two bits give solution 1, bit 2 gives mode 1, and the bits from 3 up give 3 epochs.
    bytes += Point18(4500000, 5800000, 0x37, (3 << 3) | 4 | 1);  // dop 1.5, 7 sats; 3 epochs, float
    // "$SOLLFL " + 8 bytes + 2 blanks makes a target-area record of 18 bytes, the same size as a
    // point record.
    bytes += "$SOLLFL " + F64(12345.5) + "  ";
    // State 0x03: solution 3 is read as 2, mode 0 and 0 epochs.
    bytes += Point18(4500100, 5800050, 0x00, 0x03);  // solution 3 reads as fixed
    Loaded l = LoadBytes(dir, bytes);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.warning, "");
    const CFlaeche& f = l.project;
    EXPECT_EQ(f.titel, "feld");  // the file name
    EXPECT_EQ(f.datum, "");
    EXPECT_EQ(f.soll, 12345.5);
    ASSERT_EQ(f.Count(), 2);
    const oPunkt& a = f.Points()[0];
    // Without names, points are numbered from "1" in the code field.
    EXPECT_EQ(a.code, "1");
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.x, 4500000);
    EXPECT_EQ(a.type, 0);
    EXPECT_EQ(a.height, 0);
    EXPECT_EQ(a.extra, 32);
    EXPECT_EQ(a.sats, 7);
    EXPECT_EQ(a.dop, 1.5f);
    EXPECT_EQ(a.solution, 1);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.epochs, 3);
    EXPECT_EQ(f.Points()[1].code, "2");
    EXPECT_EQ(f.Points()[1].solution, 2);
    EXPECT_EQ(f.Points()[1].mode, 0);
    // x 4500000 leads to meridian 12, just as 3499000 leads to 9 in the meridian test.
    EXPECT_EQ(f.meridian, 12);  // Gauss-Krüger from the first point
}

std::string File3x(unsigned count) {
    std::string s = OldFirstRecord(" 3.00", count);
    s += Flaeche(1000.0, 9876.5, F32(-1.5f));
    s += Betrieb("Hof M\xFCller", 2, 0x1234);
    s += TextRecord("$FLUR", "Flur 7");
    // Count 5 adds $REGNR and count 6 adds $SCHLAG; from 32 up, neither is written, matching the
    // reader treating such counts as 4.
    if (count >= 5 && count < 32) s += TextRecord("$REGNR", "DE-0815");
    if (count >= 6 && count < 32) s += TextRecord("$SCHLAG", "Obere Wiese");
    // The old area layout: 16 only separates areas.
    const unsigned types[] = {0, 0, 16, 5, 0, 0};
    for (int i = 0; i < 6; ++i)
        s += Point32("P" + std::to_string(i), 4500000 + i, 5800000 + i, 100.5f, types[i], 0x25, (2 << 3) | 4 | 2, 7);
    return s;
}

TEST(ProjectFile, ReadsAVersion3FileWithItsHeaderRecords) {
    TempDir dir;
    Loaded l = LoadBytes(dir, File3x(6));
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.warning, "");
    const CFlaeche& f = l.project;
    EXPECT_FLOAT_EQ(f.version, 3.0f);
    EXPECT_EQ(f.datum, "15.06.1998");
    EXPECT_EQ(f.soll, 9876.5);
    // The float stored in $FLAECHE comes back as tolCode, and -1.5 maps to mode 1.
    EXPECT_FLOAT_EQ(f.tolCode, -1.5f);
    EXPECT_EQ(f.tolMode, 1);
    // Old text fields keep their 16 stored characters, trailing blanks included.
    EXPECT_EQ(f.betrieb, "Hof M\xFCller      ");  // the 16 characters as stored
    EXPECT_EQ(f.rechner, 2);
    EXPECT_EQ(f.rechnerNr, 0x1234);
    EXPECT_EQ(f.flur, "Flur 7          ");
    EXPECT_EQ(f.regNr, "DE-0815         ");
    EXPECT_EQ(f.schlag, "Obere Wiese     ");
    EXPECT_EQ(f.koorType, kGaussKrueger);
    // The six old-layout types 0, 0, 16, 5, 0, 0 become four points, with 16 starting each area.
    EXPECT_EQ(l.Types(), (std::vector<int>{16, 0, 16, 0}));
    const oPunkt& p = f.Points()[1];
    EXPECT_EQ(p.name, "P1");
    EXPECT_EQ(p.code, "");
    EXPECT_EQ(p.x, 4500001);
    EXPECT_EQ(p.height, 100.5f);
    EXPECT_EQ(p.sats, 5);
    EXPECT_EQ(p.dop, 1.0f);
    EXPECT_EQ(p.solution, 2);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 2);
    EXPECT_EQ(p.extra, 7);
    // Old point records hold no time, so each point gets midnight of the file's date.
    EXPECT_EQ(p.time, ParseDateTime("15.06.1998_00:00:00", kDayFirst));
}

TEST(ProjectFile, TheCountByteOfVersion3DecidesWhichTextRecordsFollow) {
    TempDir dir;
    struct Case {
        unsigned count;
        const char* regNr;
        const char* schlag;
    } cases[] = {
        {4, "", ""},
        {5, "DE-0815         ", ""},
        {6, "DE-0815         ", "Obere Wiese     "},
        {0x41, "", ""},  // 32 and more count as 4
    };
    for (const Case& c : cases) {
        Loaded l = LoadBytes(dir, File3x(c.count));
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.project.regNr, c.regNr) << c.count;
        EXPECT_EQ(l.project.schlag, c.schlag) << c.count;
        // Whatever the count, the six point records still yield the same four points, so the text
        // records were read with the right length.
        EXPECT_EQ(l.project.Count(), 4) << c.count;
    }
}

TEST(ProjectFile, ReadsAVersion24FileWithOnlyThreeHeaderRecords) {
    TempDir dir;
    std::string s = OldFirstRecord(" 2.40", 4);
    // soll is stored as -5 and the tolerance bytes as four blanks.
    s += Flaeche(0, -5, "    ");
    s += Betrieb("Hof", 2, 0x1234);
    s += TextRecord("$FLUR", "Flur 1");
    s += Point32("A", 4500000, 5800000, 1, 0, 0, 0);
    Loaded l = LoadBytes(dir, s);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.soll, 0);               // negative target area dropped
    // With no code, tolCode falls back to 1.25, which maps to mode 2.
    EXPECT_FLOAT_EQ(l.project.tolCode, 1.25f);  // four blanks: no code
    EXPECT_EQ(l.project.tolMode, 2);
    EXPECT_EQ(l.project.rechner, 32);  // the device byte is not read
    EXPECT_EQ(l.project.rechnerNr, 0);
    EXPECT_EQ(l.project.flur, "Flur 1          ");
    ASSERT_EQ(l.project.Count(), 1);
    // Stored type 0 becomes kTypeNewArea for the only point.
    EXPECT_EQ(l.project.Points()[0].type, kTypeNewArea);
}

TEST(ProjectFile, OldPointNamesAreConvertedAndRecordsWithoutANameStartSkipped) {
    TempDir dir;
    std::string s = OldFirstRecord(" 3.00", 4) + Flaeche(0, 0, F32(1.25f)) + Betrieb("", 0, 0);
    s += TextRecord("$FLUR", "");
    s += Point32(" Stra\341e", 4500000, 5800000, 1, 1, 0, 0);          // ß in the field computer's code page
    s += Point32("\304cker", 4500001, 5800000, 1, 1, 0, 0);            // "Ä": skipped
    s += Point32("\005x", 4500002, 5800000, 1, 1, 0, 0);               // control byte: skipped
    s += Point32("B\x84r", 4500003, 5800000, 1, 1, 0, 0);              // ä
    s += Point32(std::string(8, '\0'), 4500004, 5800000, 1, 1, 0, 0);  // no name: kept
    Loaded l = LoadBytes(dir, s);
    ASSERT_EQ(l.result, 1);
    // Of the five records, the two whose names start with a skipped byte are dropped.
    ASSERT_EQ(l.project.Count(), 3);
    // The leading blank goes and \341 becomes the Latin-1 ß.
    EXPECT_EQ(l.project.Points()[0].name, "Stra\337e");
    EXPECT_EQ(l.project.Points()[1].name, "B\xE4r");
    EXPECT_EQ(l.project.Points()[2].name, "");
    EXPECT_EQ(l.project.Points()[2].x, 4500004);
}

// --- reading: version 4 --------------------------------------------------------

TEST(ProjectFile, ReadsTheVersion4HeaderRecords) {
    TempDir dir;
    V4File file;
    file.koorType = "$KOORTYPE " + Number16(2);
    file.meridian = "$MERIDIAN " + Number16(15);
    file.refresh = "$REFRESH  " + Number16(1);
    // The title is trimmed to "Obere Wiese" when read.
    file.titel = "$TITEL   Obere Wiese   ";
    file.opt1 = "$OPT1 1 0 1 0 1 0 12 1  32 1    ";
    file.opt2 = "$OPT2 0 1 0 1 0 1  5 24 14  0   ";
    file.col1 = "$COL1 16777215    65280  1234567";
    file.faktor = "$FAKTOR            250.500      ";
    // x values in the 33 million range match the kUtm type set above.
    file.Add(PointOfType(1, 33400000)).Add(PointOfType(1, 33400100));
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.koorType, kUtm);
    EXPECT_EQ(l.project.meridian, 15);
    EXPECT_EQ(l.project.diffStart, 1);
    EXPECT_EQ(l.project.titel, "Obere Wiese");
    EXPECT_EQ(l.project.datum, "01.02.2024");
    oSettings expected = NonDefaultDisplay();
    expected.FreeText = true;  // the second FreeText of $OPT1 wins
    expected.HeightText = 14;  // and $OPT2's HeightText
    EXPECT_EQ(l.display, expected);
    EXPECT_FALSE(l.layerChanged);
}

TEST(ProjectFile, ShiftsTheTypesOfFilesBefore409) {
    TempDir dir;
    struct Case {
        const char* version;
        unsigned stored;
        int read;
    } cases[] = {
        {" 4.00", 37, 38}, {" 4.08", 37, 38}, {" 4.09", 37, 37}, {" 4.20", 37, 37},
        {" 4.00", 36, 36}, {" 4.00", 50, 51}, {" 3.50", 40, 41},
    };
    for (const Case& c : cases) {
        V4File file;
        file.version = c.version;
        file.Add(PointOfType(c.stored));
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1) << c.version;
        ASSERT_EQ(l.project.Count(), 1) << c.version;
        EXPECT_EQ(l.project.Points()[0].type, c.read) << c.version << " type " << c.stored;
    }
}

TEST(ProjectFile, ACircleGetsNoHeightAndKeepsItsRadiusCode) {
    TempDir dir;
    for (const char* version : {" 4.00", " 4.20"}) {
        V4File file;
        file.version = version;
        // A 4.00 file stores the circle as 42 and the shift turns it into 43; a 4.20 file stores
        // 43 directly, and both must read as kTypeCircle.
        Rec4 r = PointOfType(std::string(version) == " 4.00" ? 42 : 43);
        r.code = "12.5";
        r.name = "";
        file.Add(r);
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.project.Count(), 1);
        EXPECT_EQ(l.project.Points()[0].type, kTypeCircle) << version;
        EXPECT_EQ(l.project.Points()[0].height, -9999.999f) << version;
    }
    V4File file;
    Rec4 r = PointOfType(kTypeCircleEmpty);
    r.code = "7.5";
    // For an empty circle, a name of one blank is kept and the code is not moved into the name.
    r.name = " ";
    file.Add(r);
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.project.Count(), 1);
    EXPECT_EQ(l.project.Points()[0].code, "7.5");
    EXPECT_EQ(l.project.Points()[0].name, " ");
}

TEST(ProjectFile, FilesBefore419MarkAreasTheOldWay) {
    TempDir dir;
    const std::vector<unsigned> usual = {0, 0, 16, 5, 0, 0};
    struct Case {
        const char* version;
        std::vector<unsigned> stored;
        std::vector<int> read;
    } cases[] = {
        {" 4.10", usual, {16, 0, 16, 0}},
        {" 4.18", usual, {16, 0, 16, 0}},
        {" 4.19", usual, {0, 0, 16, 5, 0, 0}},
        {" 4.20", usual, {0, 0, 16, 5, 0, 0}},
        // A leading separator drops the vertex after it as well.
        {" 4.10", {16, 0, 0, 0, 1}, {16, 0, 1}},
        {" 4.10", {1, 0, 0, 16, 1, 0}, {1, 16, 0, 16}},
    };
    for (const Case& c : cases) {
        V4File file;
        file.version = c.version;
        for (unsigned t : c.stored) file.Add(PointOfType(t));
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.Types(), c.read) << c.version;
    }
}

TEST(ProjectFile, TrimsNamesCutsLongOnesAndMovesALoneCodeIntoTheName) {
    TempDir dir;
    V4File file;
    Rec4 a = PointOfType(1);
    // 85 characters are cut to 80.
    a.code = "C", a.name = std::string(85, 'n');
    Rec4 b = PointOfType(1);
    // A name of blanks alone counts as empty, so the lone code "P7" becomes the name and the code
    // is cleared.
    b.code = "P7", b.name = "   ";
    Rec4 c = PointOfType(1);
    // The code is cut to nine characters and the blanks around the name are dropped.
    c.code = "0123456789AB", c.name = "  Grenzstein  ";
    file.Add(a).Add(b).Add(c);
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.project.Count(), 3);
    EXPECT_EQ(l.project.Points()[0].name, std::string(80, 'n'));
    EXPECT_EQ(l.project.Points()[1].name, "P7");
    EXPECT_EQ(l.project.Points()[1].code, "");
    EXPECT_EQ(l.project.Points()[2].name, "Grenzstein");
    EXPECT_EQ(l.project.Points()[2].code, "012345678");
}

TEST(ProjectFile, DerivesAnUnknownMeridianFromThePoints) {
    TempDir dir;
    struct Case {
        int koorType;
        long long meridianRecord;
        double x;
        int meridian;
    } cases[] = {
        {kUtm, -999, 32500000, 9},          {kUtm, -5000, 33400000, 15},  // below -999 counts as -999
        {kUtm, 5000, 32500000, 9},                                        // no meridian: derived
        {kGaussKrueger, -999, 4500000, 12}, {kGaussKrueger, -999, 3499000, 9}, {kGeographic, -999, 13.4, -999},
    };
    for (const Case& c : cases) {
        V4File file;
        file.koorType = "$KOORTYPE " + Number16(c.koorType);
        file.meridian = "$MERIDIAN " + Number16(c.meridianRecord);
        // Two points 200 apart give the reader positions to derive the meridian from.
        file.Add(PointOfType(1, c.x)).Add(PointOfType(1, c.x + 200));
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.project.meridian, c.meridian) << c.koorType << " " << c.x;
    }
}

TEST(ProjectFile, AnEmptyProjectKeepsItsMeridianUnknown) {
    TempDir dir;
    V4File file;
    file.koorType = "$KOORTYPE " + Number16(kUtm);
    file.meridian = "$MERIDIAN " + Number16(-999);
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.Count(), 0);
    // With no points to derive from, the meridian stays the automatic value.
    EXPECT_EQ(l.project.meridian, kAutoMeridian);
}

TEST(ProjectFile, RefusesAnUnknownCoordinateSystemWithoutChangingAnything) {
    TempDir dir;
    // Types outside the known coordinate systems, on both sides, make the reader refuse the whole
    // file.
    for (long long kind : {-1LL, 3LL, 7LL}) {
        V4File file;
        file.koorType = "$KOORTYPE " + Number16(kind);
        // Extreme option values show that no display setting is taken from a refused file.
        file.opt1 = "$OPT1 1 1 1 1 1 1 50 1 127 1    ";
        file.Add(PointOfType(1));
        oSettings display;
        Loaded l = LoadBytes(dir, file.Bytes(), display);
        EXPECT_EQ(l.result, -2) << kind;
        EXPECT_EQ(l.project.Count(), 0);
        EXPECT_EQ(l.project.titel, "");
        EXPECT_EQ(l.display, display);
    }
}

TEST(ProjectFile, KeepsDisplaySizesInsideTheRangesOfTheSettingsDialog) {
    TempDir dir;
    struct Case {
        const char* opt1;
        const char* opt2;
        int heightText, heightSymbol, lineBright, viewCode;
    } cases[] = {
        {"$OPT1 0 1 1 1 0 1  8 1   0 0", "$OPT2 1 1 1 1 1 0 0  30000 ", 3, 100, 1, 0},
        {"$OPT1 0 1 1 1 0 1  8 1   0 0", "$OPT2 1 1 1 1 1 0 99  1  0  1", 3, 3, 10, 0},
        {"$OPT1 0 1 1 1 0 1  8 1 99999 0", "$OPT2 1 1 1 1 1 0  2 16  8  1", 8, 16, 2, 999},
    };
    for (const Case& c : cases) {
        V4File file;
        file.opt1 = c.opt1;
        file.opt2 = c.opt2;
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.display.HeightText, c.heightText) << c.opt2;
        EXPECT_EQ(l.display.HeightSymbol, c.heightSymbol) << c.opt2;
        EXPECT_EQ(l.display.LineBright, c.lineBright) << c.opt2;
        EXPECT_EQ(l.display.ViewCode, c.viewCode) << c.opt2;
    }
}

TEST(ProjectFile, IgnoresImpossibleColoursAndFactors) {
    TempDir dir;
    V4File file;
    // A negative colour, one of 1e300 and another negative one: none can be a colour, so each
    // keeps its previous value.
    file.col1 = std::string("$COL1 ") + "      -1" + " " + "   1e300" + " " + "      -7";
    // A negative factor is likewise ignored.
    file.faktor = "$FAKTOR          -5";
    const oSettings before = NonDefaultDisplay();
    Loaded l = LoadBytes(dir, file.Bytes(), before);
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.display.ColText, before.ColText);
    EXPECT_EQ(l.display.ColFlaeche, before.ColFlaeche);
    EXPECT_EQ(l.display.ColLine, before.ColLine);
    EXPECT_EQ(l.display.DiffFaktor, before.DiffFaktor);
}

TEST(ProjectFile, ANegativeComparisonStartMeansNone) {
    TempDir dir;
    struct Case {
        long long refresh;
        int diffStart;
    } cases[] = {{-5, 0}, {1, 1}, {3, 3}, {4, 0}, {99999999999LL, 0}};
    for (const Case& c : cases) {
        V4File file;
        file.refresh = "$REFRESH  " + Number16(c.refresh);
        file.Add(PointOfType(1)).Add(PointOfType(1)).Add(PointOfType(1));
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1);
        EXPECT_EQ(l.project.diffStart, c.diffStart) << c.refresh;
    }
}

TEST(ProjectFile, ReadsOnlyPartnerIndexesThatPointIntoTheComparisonSet) {
    TempDir dir;
    V4File file;
    // Comparison set from index 2 to the last point, index 3.
    file.refresh = "$REFRESH  " + Number16(2);
    // Only 3 lies inside the set; 1 is before it and 4 is past the last point, so both become no
    // partner, like 0xFFFF.
    const unsigned refs[] = {3, 0xFFFF, 1, 4};  // valid, none, before the set, beyond the end
    for (unsigned ref : refs) {
        Rec4 r = PointOfType(1);
        r.ref = ref;
        file.Add(r);
    }
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.project.Count(), 4);
    std::vector<int> read;
    for (const oPunkt& p : l.project.Points()) read.push_back(p.ref);
    EXPECT_EQ(read, (std::vector<int>{3, -1, -1, -1}));
}

TEST(ProjectFile, APointWithoutPartnerStaysWithoutOneInProjectsBeyond65535Points) {
    TempDir dir;
    V4File file;
    Rec4 none = PointOfType(1);
    none.ref = 0xFFFF;
    Rec4 linked = PointOfType(1);
    linked.ref = 65536;  // stored as its low 16 bits: 0
    const std::string plain = PointOfType(1).Bytes();
    file.records.push_back(none.Bytes());
    file.records.push_back(linked.Bytes());
    // 65537 points make 65535 a real index, yet 0xFFFF must still mean no partner.
    file.records.resize(65537, plain);
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.project.Count(), 65537);
    EXPECT_EQ(l.project.Points()[0].ref, -1);
    // With the default start 0, index 0 lies in the comparison set, so the truncated 65536 is kept
    // as 0.
    EXPECT_EQ(l.project.Points()[1].ref, 0);
}

TEST(ProjectFile, ReplacesImpossibleTimesAndSkipsPointsWithoutPosition) {
    TempDir dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    V4File file;
    file.datum = "02.03.2024";
    // NaN, 0, 1e-7, 1e7 and -inf are replaced by midnight of the file's date; only 2460000.5 is
    // kept.
    const double times[] = {nan, 0, 1e-7, 1e7, -inf, 2460000.5};
    for (double t : times) {
        Rec4 r = PointOfType(1);
        r.time = t;
        file.Add(r);
    }
    Rec4 noX = PointOfType(1), noY = PointOfType(1), noHeight = PointOfType(1);
    noX.x = nan;
    noY.y = inf;
    noHeight.height = std::numeric_limits<float>::quiet_NaN();
    // Points with a non-finite x or y are dropped; a NaN height keeps the point but without a
    // height, so 6 + 1 = 7 points remain.
    file.Add(noX).Add(noY).Add(noHeight);
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.result, 1);
    ASSERT_EQ(l.project.Count(), 7);
    const double midnight = ParseDateTime("02.03.2024_00:00:00", kDayFirst);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.project.Points()[static_cast<std::size_t>(i)].time, midnight) << i;
    EXPECT_EQ(l.project.Points()[5].time, 2460000.5);
    EXPECT_FALSE(l.project.Points()[6].HasHeight());
    // The extent is computed from the kept points only and stays finite.
    EXPECT_TRUE(std::isfinite(l.project.minX) && std::isfinite(l.project.maxY));
}

// A damaged record far off the globe is no position either: it would
// stretch the map to nothing and convert to no number in another system.
TEST(ProjectFile, SkipsPointsOffTheGlobeAndSaysHowManyWithoutPosition) {
    TempDir dir;
    struct Case {
        int koorType;
        double good, off, y;
    } cases[] = {
        {kGaussKrueger, 4500000, -6e190, 5800000},
        {kGaussKrueger, 4500000, 2e8, 5800000},
        {kUtm, 32500000, 1e9, 5800000},
        {kGeographic, 13.4, 400, 52.5},
    };
    for (const Case& c : cases) {
        V4File file;
        file.koorType = "$KOORTYPE " + Number16(c.koorType);
        const auto at = [&c](double x) {
            Rec4 r = PointOfType(1, x);
            r.y = c.y;
            return r;
        };
        // One point off the globe and one with NaN x are dropped: the warning counts both, and the
        // two good points remain.
        file.Add(at(c.good)).Add(at(c.off)).Add(at(std::numeric_limits<double>::quiet_NaN())).Add(at(c.good));
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1) << c.off;
        EXPECT_EQ(l.project.Count(), 2) << c.off;
        EXPECT_EQ(l.warning, "2 Punkte ohne g\xFCltige Koordinaten \374bergangen") << c.off;
        EXPECT_TRUE(std::isfinite(l.project.minX) && std::isfinite(l.project.maxX)) << c.off;
    }
}

TEST(ProjectFile, ComputesTheProjectAfterReading) {
    TempDir dir;
    V4File file;
    struct Corner {
        unsigned type;
        double x, y;
    } corners[] = {{16, 0, 0}, {0, 100, 0}, {0, 100, 100}, {0, 0, 100}};
    for (const Corner& c : corners) {
        Rec4 r = PointOfType(c.type, 4500000 + c.x);
        r.y = 5800000 + c.y;
        file.Add(r);
    }
    Loaded l = LoadBytes(dir, file.Bytes());
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.areaCount, 1);
    EXPECT_NEAR(l.project.area, 10000, 1);
    EXPECT_EQ(l.project.minX, 4500000);
    EXPECT_EQ(l.project.maxX, 4500100);
}

// --- reading: damaged files ------------------------------------------------

TEST(ProjectFile, KeepsThePointsBeforeWhereAFileWasCut) {
    TempDir dir;
    V4File file;
    file.Add(PointOfType(1)).Add(PointOfType(2)).Add(PointOfType(1));
    const std::string whole = file.Bytes();
    // PointOfType(1) and PointOfType(2) have names of equal length, so both records are the same
    // size and the third one starts at 320 plus two records.
    const std::size_t third = 320 + 2 * PointOfType(1).Bytes().size();
    struct Case {
        const char* what;
        std::size_t size;
        int points;
    } cases[] = {
        {"inside the third record", third + 20, 2},
        {"after the length byte of the third record", third + 1, 2},
        {"without the end mark", whole.size() - 1, 3},
        {"inside the header records", 200, 0},
        {"inside the first record", 25, 0},
        {"right after the headers", 320, 0},
    };
    for (const Case& c : cases) {
        Loaded l = LoadBytes(dir, whole.substr(0, c.size));
        ASSERT_EQ(l.result, 1) << c.what;
        EXPECT_EQ(l.project.Count(), c.points) << c.what;
        EXPECT_EQ(l.warning, "Datei unvollst\xE4ndig: nach " + std::to_string(c.points) + " Punkten abgebrochen")
            << c.what;
    }
    Loaded whole3 = LoadBytes(dir, whole);
    EXPECT_EQ(whole3.project.Count(), 3);
    // The whole file gives all three points and clears the warning.
    EXPECT_EQ(whole3.warning, "");
}

TEST(ProjectFile, KeepsThePointsBeforeADamagedRecord) {
    TempDir dir;
    const std::string good = PointOfType(1).Bytes();
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"length 5", Byte(5) + "ab\0c\0"},
        {"length 42", Byte(42) + std::string(41, '\0')},
        {"length 60 without zero byte", Byte(60) + std::string(59, 'A')},
        {"name without zero byte", Byte(60) + "AB" + '\0' + std::string(56, 'n')},
        {"zero bytes inside the binary block", Byte(60) + std::string(18, 'A') + '\0' + '\0' + std::string(39, 'x')},
        {"length 255 beyond the end", Byte(255) + "A" + '\0' + "B" + '\0'},
    };
    for (const Case& c : cases) {
        V4File file;
        // Reading stops at the damaged third record, so the good record after it is never reached.
        file.records = {good, good, c.record, good};
        Loaded l = LoadBytes(dir, file.Bytes());
        ASSERT_EQ(l.result, 1) << c.what;
        EXPECT_EQ(l.project.Count(), 2) << c.what;
        EXPECT_EQ(l.warning, "Datei unvollst\xE4ndig: nach 2 Punkten abgebrochen") << c.what;
    }
}

TEST(ProjectFile, AnAbsurdHeaderCountEndsReadingInsteadOfRunningAway) {
    TempDir dir;
    V4File file;
    file.count = " 99";  // the number at byte 30 is "99"
    file.Add(PointOfType(1));
    std::string bytes = file.Bytes();
    ASSERT_EQ(bytes.substr(29, 3), " 99");
    // With " 99" the first record would be 33 bytes; erasing its zero byte keeps it at 32 with
    // "99" as the count. Reading then stops with no points and a warning.
    Loaded l = LoadBytes(dir, bytes.erase(32, 1));  // keep the first record 32 bytes long
    ASSERT_EQ(l.result, 1);
    EXPECT_EQ(l.project.Count(), 0);
    EXPECT_NE(l.warning, "");

    // Fewer header records than the nine: the rest keep their values.
    V4File few;
    few.count = " 3";
    std::string s = few.Bytes();
    // Removes the six headers from $TITEL to $LAYER and puts one point before the end mark.
    // Display settings stay as they were, and the title falls back to the file name.
    s.erase(32 + 3 * 32, 6 * 32);
    s.insert(s.size() - 1, PointOfType(1).Bytes());
    Loaded l3 = LoadBytes(dir, s, NonDefaultDisplay());
    ASSERT_EQ(l3.result, 1);
    EXPECT_EQ(l3.project.Count(), 1);
    EXPECT_EQ(l3.display, NonDefaultDisplay());
    EXPECT_EQ(l3.project.titel, "feld");
}

TEST(ProjectFile, OldFilesCutShortKeepTheirWholeRecords) {
    TempDir dir;
    const std::string v3 = File3x(6);
    // Ten bytes off the end cuts the last 32-byte point, so three of the four points remain.
    Loaded cut = LoadBytes(dir, v3.substr(0, v3.size() - 10));
    ASSERT_EQ(cut.result, 1);
    EXPECT_EQ(cut.Types(), (std::vector<int>{16, 0, 16}));
    EXPECT_NE(cut.warning, "");

    std::string v2 = "KUVOV 2.00/Kuvo   " + Point18(4500000, 5800000, 0, 0) + Point18(4500001, 5800000, 0, 0);
    // Cutting three bytes leaves one whole 18-byte point and part of the second.
    Loaded cut2 = LoadBytes(dir, v2.substr(0, v2.size() - 3));
    EXPECT_EQ(cut2.project.Count(), 1);
    EXPECT_EQ(cut2.warning, "Datei unvollst\xE4ndig: nach 1 Punkten abgebrochen");
}

// --- reading: the layer named in the file -----------------------------------

TEST(ProjectFile, TakesOnlyAnExistingLayerFileFromTheLayerFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("layer"));
    // Layer names are looked up in the folder of the current layer file.
    const std::string folder = dir.File("layer") + "/";
    WriteBytes(folder + "nord.lay", "1 2\n");
    WriteBytes(folder + "Flurstuecksgrenzen_2019_Nord.lay", "1 2\n");
    // A file with the cut 24-character name exists, yet it names the current layer, so nothing
    // changes.
    WriteBytes(folder + "Flurstuecksgrenzen_2019_", "1 2\n");
    WriteBytes(folder + "..\\x.lay", "1 2\n");  // a Windows path, or a strange name here
    const std::string current = folder + "Flurstuecksgrenzen_2019_Nord.lay";

    struct Case {
        const char* what;
        std::string name;
        std::string current;
        std::string layer;  // the setting afterwards
        bool changed;
    } cases[] = {
        {"another existing file", "nord.lay", current, folder + "nord.lay", true},
        {"the cut name of the current file", "Flurstuecksgrenzen_2019_", current, current, false},
        {"the current file", "nord.lay", folder + "nord.lay", folder + "nord.lay", false},
        {"a file that does not exist", "sued.lay", current, current, false},
        {"a path out of the folder", "../../etc/passwd", current, current, false},
        {"an absolute path", "/etc/passwd", current, current, false},
        {"a backslash path", "..\\x.lay", current, current, false},
        {"the parent folder", "..", current, current, false},
        {"a control character", "nord\x01.lay", current, current, false},
        {"no name", "", current, current, false},
        {"no layer folder yet", "nord.lay", "", "", false},
        {"the mark of a project without layer", "NO_LAYER", current, folder + "NO_LAYER", true},
    };
    for (const Case& c : cases) {
        V4File file;
        file.layer = "$LAYER  " + Fixed(c.name, 24);
        oSettings display;
        display.Layer = c.current;
        Loaded l = LoadBytes(dir, file.Bytes(), display);
        ASSERT_EQ(l.result, 1) << c.what;
        EXPECT_EQ(l.display.Layer, c.layer) << c.what;
        EXPECT_EQ(l.layerChanged, c.changed) << c.what;
    }
}

// --- the tolerance rule -------------------------------------------------------

TEST(ProjectFile, DerivesTheToleranceRuleFromItsCode) {
    struct Case {
        float code;
        int mode;
    } cases[] = {
        {0.52f, 0},  {0.53f, 0},  {0.50f, 2}, {0.55f, 2},
        {-1.8f, 5},  {-1.61f, 5}, {-1.5f, 1}, {-1.41f, 1},
        {-1.25f, 4}, {-0.01f, 4}, {2.5f, 3},  {2.48f, 2},
        {2.52f, 2},  {1.25f, 2},  {0.0f, 2},  {std::numeric_limits<float>::quiet_NaN(), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(ToleranceModeFromCode(c.code), c.mode) << c.code;
    // Every rule's own code must lead back to that rule, so ToleranceRuleOf and
    // ToleranceModeFromCode agree.
    for (int mode = 0; mode < kToleranceRuleCount; ++mode)
        EXPECT_EQ(ToleranceModeFromCode(ToleranceRuleOf(mode).code), mode);
}

}  // namespace
}  // namespace kuvo
