/*
 * Tests the settings file: the exact text StoreSettings writes, a round trip of every key, how
 * ReadSettings reads each line and keeps defaults for impossible values, the placement and start
 * scale it hands back, and a store that fails. Each SettingsFile test points KUVO_CONFIG_DIR at
 * its own temporary folder and fixes VISUAL, so the default editor and tile path are known.
 * Separate tests check how the settings folder, the tile cache folder and the default editor
 * follow the environment variables.
 */
#include "base/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace kuvo {
namespace {

using basetest::ReadBytes;
using basetest::ScopedEnv;
using basetest::ScopedFileSizeLimit;
using basetest::TempDir;
using basetest::WriteBytes;

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// Every test gets a settings folder of its own; the user's real one is never touched.
class SettingsFile : public ::testing::Test {
protected:
    // Declared before config_, so the folder exists when its path goes into the environment.
    // Members are destroyed in reverse order, so it also outlives the variable.
    TempDir dir_;
    ScopedEnv config_{"KUVO_CONFIG_DIR", dir_.Path()};
    // Fixes the default editor, which the expected file shows as Editor=vi.
    ScopedEnv visual_{"VISUAL", std::string("vi")};

    std::string Folder() const { return dir_.Path() + "/"; }
    std::string IniPath() const { return Folder() + "kuvo.ini"; }

    // Writes content as the whole settings file and reads it into a fresh oSettings. The test
    // fails if ReadSettings reports no file. placement and fixedStartScale are passed through as
    // given.
    oSettings ReadFrom(const std::string& content, oPlacement* placement = nullptr, bool* fixedStartScale = nullptr) {
        WriteBytes(IniPath(), content);
        oSettings s;
        EXPECT_TRUE(ReadSettings(s, placement, fixedStartScale));
        return s;
    }
};

TEST_F(SettingsFile, DefaultFileHasTheExactLayout) {
    ASSERT_TRUE(StoreSettings(DefaultSettings(), oPlacement{}));
    // Sections are separated by a line holding one blank. OSMPath is tiles/ under the settings
    // folder because KUVO_CONFIG_DIR is set.
    const std::string expected =
        "[KuvoWin]\r\n"
        "Titel=Karte\r\n"
        "PosX=100\r\n"
        "PosY=100\r\n"
        "PosCx=600\r\n"
        "PosCy=415\r\n"
        "PosUse=0\r\n"
        "ShowSymbols=1\r\n"
        "KoordSystem=0\r\n"
        "ZentralMeridian=9\r\n"
        " \r\n"
        "[KuvoView]\r\n"
        "Fill=1\r\n"
        "Punkte=0\r\n"
        "Area=1\r\n"
        "Linie=1\r\n"
        "Besch=0\r\n"
        "Laengen=0\r\n"
        "Gitter=1\r\n"
        "Layer?=1\r\n"
        "Masstab=0\r\n"
        "StartMasstab=0\r\n"
        "ShowMass=1\r\n"
        " \r\n"
        "ShowLegende=1\r\n"
        " \r\n"
        "[Attrib]\r\n"
        "ColFlaeche=255\r\n"
        "ColLine=0\r\n"
        "ColText=3662135\r\n"
        "HeightText=8\r\n"
        "HeightSymbol=16\r\n"
        "defPkt=1\r\n"
        "LineBright=2\r\n"
        "FreeText=1\r\n"
        "FlVario=1\r\n"
        "ViewCode=0\r\n"
        "DiffFaktor=1000.00\r\n"
        " \r\n"
        "[KuvoFile]\r\n"
        "AktDir=\r\n"
        "AktExtension=gpx\r\n"
        "Layer=\r\n"
        "LayerOrder=0\r\n"
        "Export=4.20\r\n"
        "Refresh=0\r\n"
        "RefreshZeit=5\r\n"
        "Editor=vi\r\n"
        "OSMPath=" +
        Folder() +
        "tiles/\r\n"
        "OSMServer=-1\r\n"
        "OSMOnline=0\r\n"
        "COMPort=-1\r\n"
        "COMBaud=4800\r\n"
        "COMDevice=\r\n";
    EXPECT_EQ(ReadBytes(IniPath()), expected);
}

TEST_F(SettingsFile, EveryKeyComesBackAsStored) {
    oSettings s = DefaultSettings();
    s.Besch = s.Laengen = s.Punkte = s.Refresh = s.OSMOnline = true;
    s.Gitter = s.LayerShown = s.Area = s.Fill = s.Linie = s.FreeText = s.FlVario = false;
    s.ShowMass = s.ShowLegende = s.ShowSymbols = false;
    s.ViewCode = 0x30;
    s.KoordSystem = 2;
    s.ZentralMeridian = 15;
    s.Masstab = 17;
    s.StartMasstab = 12;
    s.RefreshZeit = 30;
    s.LayerOrder = 1;
    s.HeightText = 12;
    s.HeightSymbol = 24;
    s.LineBright = 4;
    s.defPkt = 33;
    s.ColFlaeche = Rgb(0, 255, 0);
    s.ColLine = 65793;
    s.ColText = 0xFFFFFF;
    // Non-ASCII bytes in paths and the title must come back byte for byte.
    s.AktDir = "/home/feld/M\xFChle/";
    s.AktExtension = "prj";
    s.Layer = "/home/feld/flur st\374ck.lay";
    s.Titel = "Schl\xE4ge S\374d";
    s.Editor = "kate --block";
    s.DiffFaktor = 250.5;
    s.OSMPath = Folder() + "kacheln/";
    s.OSMServer = 2;
    s.COMPort = 3;
    s.COMBaud = 115200;
    s.COMDevice = "/dev/serial/by-id/usb-u-blox_AG_GNSS_receiver-if00";
    // Placement fields in the order PosX, PosY, PosCx, PosCy, PosUse, as the placement test below
    // shows.
    const oPlacement p{12, 34, 800, 600, true};
    ASSERT_TRUE(StoreSettings(s, p));
    const std::string written = ReadBytes(IniPath());

    oSettings r;
    oPlacement rp;
    bool fixedStartScale = false;
    ASSERT_TRUE(ReadSettings(r, &rp, &fixedStartScale));
    EXPECT_EQ(r, s);
    EXPECT_EQ(rp, p);
    // StartMasstab 12 is not zero, so reading switches the fixed start scale on.
    EXPECT_TRUE(fixedStartScale);
    EXPECT_FALSE(IsFolder(s.OSMPath));  // the tile cache makes it when it stores a tile

    // Names the key that did not come back, should the comparison above fail.
    ASSERT_TRUE(StoreSettings(r, rp));
    EXPECT_EQ(ReadBytes(IniPath()), written);
}

struct LineCase {
    std::string file;
    std::function<void(oSettings&)> expect;  // changes from the defaults
};

TEST_F(SettingsFile, ReadsLinesByTheirKeyAndCorrectsImpossibleValues) {
    // Keys match exactly and case-sensitively wherever they stand. Lines without '=' are skipped,
    // and lines with LF-only ends are read. A value that fails its check keeps the default, though
    // some are clamped: RefreshZeit 0 becomes 1, HeightText 0 becomes 3, HeightSymbol 30000
    // becomes 100, and LineBright 0 and 99 become 1 and 10. DiffFaktor is first rounded to two
    // decimals, so 0.126 gives 0.13, while 0.004 gives 0.00 and is refused like 0. Masstab takes
    // 35 but not 36, and Fill=2 reads as off.
    const std::vector<LineCase> cases = {
        {"Fill=2\r\n", [](oSettings& s) { s.Fill = false; }},
        {"Besch=1\r\n", [](oSettings& s) { s.Besch = true; }},
        {"RefreshZeit=1\r\n", [](oSettings& s) { s.RefreshZeit = 1; }},  // not "Refresh=1"
        {"Refresh=1\r\nRefreshZeit=7\r\n", [](oSettings& s) { s.Refresh = true, s.RefreshZeit = 7; }},
        {"Fill=0\r\n\r\n\r\nLinie=0\r\n", [](oSettings& s) { s.Fill = s.Linie = false; }},
        {"[KuvoView]\r\nfill=0\r\nFill 0\r\nNonsense\r\n", [](oSettings&) {}},
        {"Titel=Acker  \r\n", [](oSettings& s) { s.Titel = "Acker  "; }},
        {"Titel=\r\n", [](oSettings& s) { s.Titel = ""; }},
        {"Layer=/x/y.lay\r\nLayer?=0\r\n", [](oSettings& s) { s.Layer = "/x/y.lay", s.LayerShown = false; }},
        {"LayerOrder=1\nZentralMeridian=-999\n", [](oSettings& s) { s.LayerOrder = 1, s.ZentralMeridian = -999; }},
        {"ViewCode=12x\r\n", [](oSettings& s) { s.ViewCode = 12; }},
        {"Export=4.00\r\n", [](oSettings&) {}},  // never read back
        // scale indexes out of the 36-entry table
        {"Masstab=99\r\n", [](oSettings&) {}},
        {"Masstab=-1\r\n", [](oSettings&) {}},
        {"Masstab=abc\r\n", [](oSettings&) {}},
        {"Masstab=35\r\nStartMasstab=36\r\n", [](oSettings& s) { s.Masstab = 35; }},
        {"KoordSystem=3\r\n", [](oSettings&) {}},
        {"KoordSystem=2\r\n", [](oSettings& s) { s.KoordSystem = 2; }},
        {"defPkt=51\r\n", [](oSettings&) {}},
        {"defPkt=-1\r\n", [](oSettings&) {}},
        {"defPkt=50\r\n", [](oSettings& s) { s.defPkt = 50; }},
        {"RefreshZeit=0\r\n", [](oSettings& s) { s.RefreshZeit = 1; }},
        {"RefreshZeit=99999999999\r\n", [](oSettings& s) { s.RefreshZeit = 2147483; }},
        {"HeightText=0\r\nHeightSymbol=30000\r\n", [](oSettings& s) { s.HeightText = 3, s.HeightSymbol = 100; }},
        {"LineBright=0\r\n", [](oSettings& s) { s.LineBright = 1; }},
        {"LineBright=99\r\n", [](oSettings& s) { s.LineBright = 10; }},
        // -1 is "keine", which the menu stores; anything below is not a server
        {"OSMServer=-1\r\n", [](oSettings& s) { s.OSMServer = -1; }},
        {"OSMServer=-2\r\n", [](oSettings&) {}},
        {"OSMServer=0\r\n", [](oSettings& s) { s.OSMServer = 0; }},
        {"DiffFaktor=0\r\n", [](oSettings&) {}},
        {"DiffFaktor=-5\r\n", [](oSettings&) {}},
        {"DiffFaktor=nan\r\n", [](oSettings&) {}},
        {"DiffFaktor=1e400\r\n", [](oSettings&) {}},
        {"DiffFaktor=12.5\r\n", [](oSettings& s) { s.DiffFaktor = 12.5; }},
        // two decimals, as the file keeps it
        {"DiffFaktor=.9999999\r\n", [](oSettings& s) { s.DiffFaktor = 1.0; }},
        {"DiffFaktor=0.126\r\n", [](oSettings& s) { s.DiffFaktor = 0.13; }},
        {"DiffFaktor=0.004\r\n", [](oSettings&) {}},
        {"ColText=-1\r\nColLine=16777216\r\n", [](oSettings&) {}},
        {"ColFlaeche=16777215\r\n", [](oSettings& s) { s.ColFlaeche = 0xFFFFFF; }},
        {"COMBaud=0\r\n", [](oSettings&) {}},
        {"COMBaud=-9600\r\n", [](oSettings&) {}},
        {"COMBaud=9600\r\nCOMPort=4\r\n", [](oSettings& s) { s.COMBaud = 9600, s.COMPort = 4; }},
        {"COMPort=0\r\nCOMPort=-7\r\n", [](oSettings&) {}},
        {"ZentralMeridian=99999\r\n", [](oSettings&) {}},
        {"ZentralMeridian=-181\r\n", [](oSettings&) {}},
        {"ZentralMeridian=-177\r\n", [](oSettings& s) { s.ZentralMeridian = -177; }},
        {"LayerOrder=2\r\n", [](oSettings&) {}},
        {"COMPort=2\r\nCOMDevice=/dev/ttyUSB0\r\n", [](oSettings& s) { s.COMPort = 2, s.COMDevice = "/dev/ttyUSB0"; }},
    };
    // Each case starts from the defaults and applies its own changes. It then compares the whole
    // oSettings, so any other key that changed fails it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        oSettings expected = DefaultSettings();
        c.expect(expected);
        EXPECT_EQ(ReadFrom(c.file), expected);
    }
}

TEST_F(SettingsFile, PlacementAndStartScaleGoToTheMainWindow) {
    oPlacement p{1, 2, 3, 4, true};  // whatever the window held before
    bool fixedStartScale = false;
    // Only PosX and PosCy are in the file. PosY 100 and PosCx 600 are the defaults, not the
    // previous 2 and 3, so the placement is reset before reading.
    const oSettings s = ReadFrom("PosX=5\r\nPosCy=700\r\nPosUse=1\r\nStartMasstab=12\r\n", &p, &fixedStartScale);
    EXPECT_EQ(p, (oPlacement{5, 100, 600, 700, true}));
    EXPECT_TRUE(fixedStartScale);
    EXPECT_EQ(s.StartMasstab, 12);

    // A document's copy takes no placement; the fixed start scale is only ever switched on.
    fixedStartScale = true;
    // Without a placement pointer, StartMasstab=0 leaves the flag as it was.
    ReadFrom("PosX=5\r\nStartMasstab=0\r\n", nullptr, &fixedStartScale);
    EXPECT_TRUE(fixedStartScale);
}

TEST_F(SettingsFile, MissingFileLeavesTheDefaults) {
    oSettings s;
    s.Titel = "stale";
    oPlacement p{1, 2, 3, 4, true};
    // With no file, ReadSettings returns false and sets both the settings and the placement back
    // to defaults, rather than leaving them as they were.
    EXPECT_FALSE(ReadSettings(s, &p));
    EXPECT_EQ(s, DefaultSettings());
    EXPECT_EQ(p, oPlacement{});
    EXPECT_EQ(s.OSMPath, Folder() + "tiles/");
    EXPECT_FALSE(IsFolder(s.OSMPath));  // reading creates nothing
}

TEST_F(SettingsFile, FailedStoreKeepsThePreviousFile) {
    ASSERT_TRUE(StoreSettings(DefaultSettings(), oPlacement{}));
    const std::string before = ReadBytes(IniPath());
    oSettings changed = DefaultSettings();
    changed.Titel = "Neu";
    bool stored = true;
    {
        // 100 bytes is far less than the default file, so the store fails. The old file stays and
        // no temporary name is left.
        ScopedFileSizeLimit diskFull(100);
        stored = StoreSettings(changed, oPlacement{});
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(ReadBytes(IniPath()), before);
    EXPECT_EQ(basetest::FolderEntries(dir_.Path()), std::vector<std::string>{"kuvo.ini"});
}

TEST(SettingsFolder, FollowsTheConfigurationVariables) {
    TempDir dir;
    struct Case {
        std::optional<std::string> kuvo, xdg, home;
        std::string expected;
    };
    const std::string d = dir.Path();
    // A non-empty KUVO_CONFIG_DIR is used as it is, then an absolute XDG_CONFIG_HOME plus Kuvo/,
    // then HOME plus .config/Kuvo/. Repeated trailing slashes shrink to one, and an empty or
    // relative value is passed over.
    const std::vector<Case> cases = {
        {d + "/cfg", d + "/xdg", d + "/home", d + "/cfg/"},
        {d + "/cfg2//", std::nullopt, std::nullopt, d + "/cfg2/"},
        {std::string(), d + "/xdg/", d + "/home", d + "/xdg/Kuvo/"},
        {std::nullopt, std::string("relative"), d + "/home", d + "/home/.config/Kuvo/"},
        {std::nullopt, std::nullopt, d + "/home2", d + "/home2/.config/Kuvo/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv kuvo("KUVO_CONFIG_DIR", c.kuvo), xdg("XDG_CONFIG_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(SettingsFolder(), c.expected);
        EXPECT_FALSE(IsFolder(c.expected));  // created by the first store only
        EXPECT_EQ(SettingsFilePath(), c.expected + "kuvo.ini");
        // Storing even an empty oSettings creates the missing folder.
        EXPECT_TRUE(StoreSettings(oSettings{}, oPlacement{}));
        EXPECT_TRUE(IsFolder(c.expected));
    }
}

TEST(SettingsFolder, TileCacheFollowsTheCacheVariables) {
    TempDir dir;
    struct Case {
        std::optional<std::string> kuvo, xdg, home;
        std::string expected;
    };
    const std::string d = dir.Path();
    // The same order holds for the cache: KUVO_CONFIG_DIR plus tiles/, then XDG_CACHE_HOME, then
    // HOME/.cache, the last two with Kuvo/tiles/ added. DefaultSettings takes OSMPath from it.
    const std::vector<Case> cases = {
        {d + "/cfg", d + "/xdg", d + "/home", d + "/cfg/tiles/"},
        {std::string(), d + "/xdg//", d + "/home", d + "/xdg/Kuvo/tiles/"},
        {std::nullopt, std::string("relative"), d + "/home", d + "/home/.cache/Kuvo/tiles/"},
        {std::nullopt, std::nullopt, d + "/home2", d + "/home2/.cache/Kuvo/tiles/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv kuvo("KUVO_CONFIG_DIR", c.kuvo), xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DefaultTileCacheFolder(), c.expected);
        EXPECT_EQ(DefaultSettings().OSMPath, c.expected);
    }
}

TEST(SettingsDefaults, EditorComesFromTheEnvironment) {
    TempDir dir;
    ScopedEnv config("KUVO_CONFIG_DIR", dir.Path());
    struct Case {
        std::optional<std::string> visual, editor;
        std::string expected;
    };
    // A non-empty VISUAL wins, then EDITOR, and with neither set the default is xdg-open.
    const std::vector<Case> cases = {
        {std::string("code -w"), std::string("nano"), "code -w"},
        {std::string(), std::string("nano"), "nano"},
        {std::nullopt, std::string("nano"), "nano"},
        {std::nullopt, std::nullopt, "xdg-open"},
    };
    for (const auto& c : cases) {
        ScopedEnv visual("VISUAL", c.visual), editor("EDITOR", c.editor);
        EXPECT_EQ(DefaultSettings().Editor, c.expected);
    }
}

}  // namespace
}  // namespace kuvo
