/*
 * Reads and writes kuvo.ini. ReadSettings starts from DefaultSettings and passes each line to
 * ApplyLine, which finds the first matching key prefix in kKeys and lets that key's handler parse
 * the rest of the line into oSettings or oPlacement, correcting values out of range. StoreSettings
 * builds the whole file text through Writer in SettingsText, with section headers and CRLF line
 * ends, and hands it to AtomicFile after creating the folder. SettingsFolder and
 * DefaultTileCacheFolder choose their places from environment variables in a fixed order, and both
 * always end in '/'.
 */
#include "base/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/Text.h"

namespace kuvo {
namespace {

// Masstab indexes the view's scale table of 36 entries.
constexpr int kMaxScaleIndex = 35;
// defPkt outside 0..50 falls back to the default 1 rather than to the nearest end of the range.
constexpr int kMaxPointType = 50;
// The configuration dialog's limits, so a value read here is one it accepts.
constexpr int kMinSize = 3, kMaxSize = 100;
constexpr int kMinLineWidth = 1, kMaxLineWidth = 10;
// The reload timer runs in milliseconds held in an int.
constexpr int kMaxRefreshSeconds = INT_MAX / 1000;
// Colours use 24 bits, so a negative value or one above 0xFFFFFF is replaced by the key's default
// colour, not cut down.
constexpr long long kMaxColour = 0xFFFFFF;

// An empty variable counts as unset, so "HOME=" or "VISUAL=" falls through to the next source.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A lone "/" is kept so the root stays a path: "/a//" becomes "/a", and "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// $HOME first, then the password database entry for the real user id, and "." when both give
// nothing.
std::string HomeFolder() {
    if (const char* home = Env("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

// An existing folder is fine, and a folder that cannot be created shows up
// later when something is written into it.
void CreateFolder(const std::string& path) {
    // The error_code overload keeps exceptions out, and the code is ignored on purpose.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
}

// $VISUAL wins over $EDITOR; "xdg-open" is used only when both are unset or empty.
std::string DefaultEditor() {
    if (const char* v = Env("VISUAL")) return v;
    if (const char* e = Env("EDITOR")) return e;
    return "xdg-open";
}

// --- reading -----------------------------------------------------------------

struct Target {
    // References, so each key handler writes straight into the caller's records.
    oSettings& s;
    oPlacement& p;
};

// Only member initialisers: the fallbacks the handlers use for rejected values. It does not hold
// the environment-based Editor or OSMPath.
const oSettings kDefaults{};

// Only exactly 1 switches a flag on; "2", "-1" or text read as false.
bool Flag(std::string_view v) { return LeadingInt(v) == 1; }

// Out-of-range numbers are pinned to the int limits, e.g. 3000000000 becomes INT_MAX.
int Int(std::string_view v) { return static_cast<int>(std::clamp<long long>(LeadingInt(v), INT_MIN, INT_MAX)); }

// Unlike Clamped, a value outside lo..hi is replaced, not pinned: "Masstab=40" gives the default
// 0, not 35.
int IndexOr(std::string_view v, int lo, int hi, int fallback) {
    const long long i = LeadingInt(v);
    return i >= lo && i <= hi ? static_cast<int>(i) : fallback;
}

// Pins to the range: "HeightText=200" gives 100, "HeightText=0" gives 3.
int Clamped(std::string_view v, int lo, int hi) {
    return static_cast<int>(std::clamp<long long>(LeadingInt(v), lo, hi));
}

std::uint32_t Colour(std::string_view v, std::uint32_t fallback) {
    const long long c = LeadingInt(v);
    return c >= 0 && c <= kMaxColour ? static_cast<std::uint32_t>(c) : fallback;
}

using Value = std::string_view;  // the rest of the line after the key
using Apply = void (*)(Target&, Value);
// One recognised key: the exact text at the start of a line, up to and including '=', and the
// handler that parses what follows it.
struct Key {
    std::string_view prefix;
    Apply apply;
};

// Order matters: the first prefix that matches takes the line.
const Key kKeys[] = {
    {"Fill=", [](Target& t, Value v) { t.s.Fill = Flag(v); }},
    {"Besch=", [](Target& t, Value v) { t.s.Besch = Flag(v); }},
    {"Titel=", [](Target& t, Value v) { t.s.Titel = v; }},
    {"Area=", [](Target& t, Value v) { t.s.Area = Flag(v); }},
    {"ShowSymbols=", [](Target& t, Value v) { t.s.ShowSymbols = Flag(v); }},
    {"Linie=", [](Target& t, Value v) { t.s.Linie = Flag(v); }},
    {"Punkte=", [](Target& t, Value v) { t.s.Punkte = Flag(v); }},
    {"Laengen=", [](Target& t, Value v) { t.s.Laengen = Flag(v); }},
    {"Gitter=", [](Target& t, Value v) { t.s.Gitter = Flag(v); }},
    {"Layer?=", [](Target& t, Value v) { t.s.LayerShown = Flag(v); }},
    {"AktDir=", [](Target& t, Value v) { t.s.AktDir = v; }},
    {"ColText=", [](Target& t, Value v) { t.s.ColText = Colour(v, kDefaults.ColText); }},
    {"HeightText=", [](Target& t, Value v) { t.s.HeightText = Clamped(v, kMinSize, kMaxSize); }},
    {"HeightSymbol=", [](Target& t, Value v) { t.s.HeightSymbol = Clamped(v, kMinSize, kMaxSize); }},
    {"LineBright=", [](Target& t, Value v) { t.s.LineBright = Clamped(v, kMinLineWidth, kMaxLineWidth); }},
    {"defPkt=", [](Target& t, Value v) { t.s.defPkt = IndexOr(v, 0, kMaxPointType, kDefaults.defPkt); }},
    {"Masstab=", [](Target& t, Value v) { t.s.Masstab = IndexOr(v, 0, kMaxScaleIndex, kDefaults.Masstab); }},
    {"StartMasstab=",
     [](Target& t, Value v) { t.s.StartMasstab = IndexOr(v, 0, kMaxScaleIndex, kDefaults.StartMasstab); }},
    {"ViewCode=", [](Target& t, Value v) { t.s.ViewCode = Int(v); }},
    {"ColFlaeche=", [](Target& t, Value v) { t.s.ColFlaeche = Colour(v, kDefaults.ColFlaeche); }},
    {"ColLine=", [](Target& t, Value v) { t.s.ColLine = Colour(v, kDefaults.ColLine); }},
    {"Refresh=", [](Target& t, Value v) { t.s.Refresh = Flag(v); }},
    {"RefreshZeit=", [](Target& t, Value v) { t.s.RefreshZeit = Clamped(v, 1, kMaxRefreshSeconds); }},
    {"AktExtension=", [](Target& t, Value v) { t.s.AktExtension = v; }},
    {"Layer=", [](Target& t, Value v) { t.s.Layer = v; }},
    {"OSMPath=", [](Target& t, Value v) { t.s.OSMPath = v; }},
    {"OSMServer=", [](Target& t, Value v) { t.s.OSMServer = IndexOr(v, -1, INT_MAX, kDefaults.OSMServer); }},
    {"OSMOnline=", [](Target& t, Value v) { t.s.OSMOnline = Flag(v); }},
    {"UndoSpeicher=", [](Target& t, Value v) { t.s.UndoSpeicher = Clamped(v, 0, INT_MAX); }},
    {"COMPort=", [](Target& t, Value v) { t.s.COMPort = IndexOr(v, 1, INT_MAX, -1); }},  // -1: none
    {"COMBaud=",
     [](Target& t, Value v) {
         // Zero, a negative value or one beyond long gives the default 4800.
         const long long baud = LeadingInt(v);
         t.s.COMBaud = baud > 0 && baud <= LONG_MAX ? static_cast<long>(baud) : kDefaults.COMBaud;
     }},
    {"COMDevice=", [](Target& t, Value v) { t.s.COMDevice = v; }},
    {"KoordSystem=", [](Target& t, Value v) { t.s.KoordSystem = IndexOr(v, 0, 2, kDefaults.KoordSystem); }},
    // Degrees on the globe, or -999 for "automatic"; anything else would make
    // every conversion of a new project give no number.
    {"ZentralMeridian=",
     [](Target& t, Value v) {
         // For example "ZentralMeridian=200" gives the default 9, while -999 is kept.
         const int m = Int(v);
         t.s.ZentralMeridian = m == -999 || (m >= -180 && m <= 180) ? m : kDefaults.ZentralMeridian;
     }},
    {"PosX=", [](Target& t, Value v) { t.p.PosX = Int(v); }},
    {"PosY=", [](Target& t, Value v) { t.p.PosY = Int(v); }},
    {"PosCx=", [](Target& t, Value v) { t.p.PosCx = Int(v); }},
    {"PosCy=", [](Target& t, Value v) { t.p.PosCy = Int(v); }},
    {"PosUse=", [](Target& t, Value v) { t.p.PosUse = Flag(v); }},
    {"LayerOrder=", [](Target& t, Value v) { t.s.LayerOrder = IndexOr(v, 0, 1, kDefaults.LayerOrder); }},
    {"DiffFaktor=",
     [](Target& t, Value v) {
         // The file keeps two decimals: the value in use is the one the
         // next save writes, and one that would be written as 0.00 is none.
         const double f = std::round(LeadingDouble(v) * 100.0) / 100.0;
         // Worked case: 0.004 rounds to 0.00 and gives 1000; 2.346 becomes 2.35. NaN or infinity
         // also falls back to the default.
         t.s.DiffFaktor = std::isfinite(f) && f > 0.0 ? f : kDefaults.DiffFaktor;
     }},
    {"ShowMass=", [](Target& t, Value v) { t.s.ShowMass = Flag(v); }},
    {"ShowLegende=", [](Target& t, Value v) { t.s.ShowLegende = Flag(v); }},
    {"FreeText=", [](Target& t, Value v) { t.s.FreeText = Flag(v); }},
    {"FlVario=", [](Target& t, Value v) { t.s.FlVario = Flag(v); }},
    {"Editor=", [](Target& t, Value v) { t.s.Editor = v; }},
    // No "Export=": the file carries it, but a version other than 4.2 would
    // mislabel every project written afterwards.
};

// Matching is case-sensitive and starts at column 0, so section headers, blank lines, "Export="
// and keys with leading spaces match nothing and change nothing.
void ApplyLine(std::string_view line, Target& target) {
    for (const Key& key : kKeys) {
        if (line.substr(0, key.prefix.size()) == key.prefix) {
            key.apply(target, line.substr(key.prefix.size()));
            return;
        }
    }
}

// --- writing -----------------------------------------------------------------

class Writer {
public:
    // Every line ends in CRLF, the line end the file format uses.
    void Line(std::string_view text) {
        out_ += text;
        out_ += "\r\n";
    }
    // A separator line holds one space, so it is not an empty string; the read loop in
    // ReadSettings stops at the first empty line ReadLine returns.
    void Blank() { Line(" "); }
    void Text(std::string_view key, std::string_view value) {
        out_ += key;
        Line(value);
    }
    void Number(std::string_view key, long long value) { Text(key, std::to_string(value)); }
    // "%.2f", independent of the locale the GUI may have set.
    void Fixed2(std::string_view key, double value) {
        // 400 bytes hold any finite double in fixed notation: at most 309 integer digits, a sign,
        // the point and two decimals.
        char buf[400];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
        // If to_chars fails, "0.00" is written, so the key is still present.
        Text(key, ec == std::errc() ? std::string_view(buf, end - buf) : std::string_view("0.00"));
    }
    const std::string& Result() const { return out_; }

private:
    std::string out_;
};

// Bools go through Number as 0 or 1, the form Flag reads back. Keys may appear in any order,
// because the reader matches by prefix, not by position or section.
std::string SettingsText(const oSettings& s, const oPlacement& p) {
    Writer w;
    w.Line("[KuvoWin]");
    w.Text("Titel=", s.Titel);
    w.Number("PosX=", p.PosX);
    w.Number("PosY=", p.PosY);
    w.Number("PosCx=", p.PosCx);
    w.Number("PosCy=", p.PosCy);
    w.Number("PosUse=", p.PosUse);
    w.Number("ShowSymbols=", s.ShowSymbols);
    w.Number("KoordSystem=", s.KoordSystem);
    w.Number("ZentralMeridian=", s.ZentralMeridian);
    w.Blank();
    w.Line("[KuvoView]");
    w.Number("Fill=", s.Fill);
    w.Number("Punkte=", s.Punkte);
    w.Number("Area=", s.Area);
    w.Number("Linie=", s.Linie);
    w.Number("Besch=", s.Besch);
    w.Number("Laengen=", s.Laengen);
    w.Number("Gitter=", s.Gitter);
    w.Number("Layer?=", s.LayerShown);
    w.Number("Masstab=", s.Masstab);
    w.Number("StartMasstab=", s.StartMasstab);
    w.Number("ShowMass=", s.ShowMass);
    w.Blank();
    w.Number("ShowLegende=", s.ShowLegende);
    w.Blank();
    w.Line("[Attrib]");
    w.Number("ColFlaeche=", s.ColFlaeche);
    w.Number("ColLine=", s.ColLine);
    w.Number("ColText=", s.ColText);
    w.Number("HeightText=", s.HeightText);
    w.Number("HeightSymbol=", s.HeightSymbol);
    w.Number("defPkt=", s.defPkt);
    w.Number("LineBright=", s.LineBright);
    w.Number("FreeText=", s.FreeText);
    w.Number("FlVario=", s.FlVario);
    w.Number("ViewCode=", s.ViewCode);
    w.Fixed2("DiffFaktor=", s.DiffFaktor);
    w.Blank();
    w.Line("[KuvoFile]");
    w.Text("AktDir=", s.AktDir);
    w.Text("AktExtension=", s.AktExtension);
    w.Text("Layer=", s.Layer);
    w.Number("LayerOrder=", s.LayerOrder);
    w.Fixed2("Export=", s.Export);
    w.Number("Refresh=", s.Refresh);
    w.Number("RefreshZeit=", s.RefreshZeit);
    w.Text("Editor=", s.Editor);
    w.Text("OSMPath=", s.OSMPath);
    w.Number("OSMServer=", s.OSMServer);
    w.Number("OSMOnline=", s.OSMOnline);
    w.Number("COMPort=", s.COMPort);
    w.Number("COMBaud=", s.COMBaud);
    w.Text("COMDevice=", s.COMDevice);
    // Leaving the key out when it is 0 reads back as the default 0, so the file looks the same as
    // one that never set it.
    if (s.UndoSpeicher > 0) w.Number("UndoSpeicher=", s.UndoSpeicher);
    return w.Result();
}

}  // namespace

// KUVO_CONFIG_DIR is taken as given, relative or not, while XDG_CONFIG_HOME counts only when
// absolute. For example KUVO_CONFIG_DIR="/tmp/k//" gives "/tmp/k/".
std::string SettingsFolder() {
    std::string folder;
    if (const char* dir = Env("KUVO_CONFIG_DIR"))
        folder = WithoutTrailingSlashes(dir);
    else if (const char* xdg = Env("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')  // never relative
        folder = WithoutTrailingSlashes(xdg) + "/Kuvo";
    else
        folder = WithoutTrailingSlashes(HomeFolder()) + "/.config/Kuvo";
    // The folder is never empty here (HomeFolder gives at least "."), and "/" already ends in '/',
    // so it gets no second slash.
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string SettingsFilePath() { return SettingsFolder() + "kuvo.ini"; }

// Same order as SettingsFolder, but XDG_CACHE_HOME replaces XDG_CONFIG_HOME and the fallback is
// under ~/.cache.
std::string DefaultTileCacheFolder() {
    std::string folder;
    if (const char* dir = Env("KUVO_CONFIG_DIR"))
        folder = WithoutTrailingSlashes(dir) + "/tiles";
    else if (const char* xdg = Env("XDG_CACHE_HOME"); xdg && xdg[0] == '/')  // never relative
        folder = WithoutTrailingSlashes(xdg) + "/Kuvo/tiles";
    else
        folder = WithoutTrailingSlashes(HomeFolder()) + "/.cache/Kuvo/tiles";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Only Editor and OSMPath need the environment; everything else comes from oSettings' member
// initialisers.
oSettings DefaultSettings() {
    oSettings s;
    s.Editor = DefaultEditor();
    s.OSMPath = DefaultTileCacheFolder();
    return s;
}

// The settings are reset even when the file cannot be opened, so the caller never keeps stale
// values.
bool ReadSettings(oSettings& settings, oPlacement* placement, bool* fixedStartScale) {
    settings = DefaultSettings();
    oPlacement unused;
    // Without a caller's placement, window lines are parsed into a local throwaway, so every
    // handler has a target.
    oPlacement& place = placement ? *placement : unused;
    place = oPlacement{};

    // Reading creates no folder: a program that only reads leaves no trace.
    std::FILE* file = std::fopen(SettingsFilePath().c_str(), "rbe");
    if (!file) return false;
    Target target{settings, place};
    // Each line is applied in file order, so a key written twice ends with its last value.
    for (std::string line = ReadLine(file); !line.empty(); line = ReadLine(file)) ApplyLine(line, target);
    std::fclose(file);

    // Only switches the flag on; a caller's earlier true is never cleared here.
    if (fixedStartScale && settings.StartMasstab > 0) *fixedStartScale = true;
    return true;
}

bool StoreSettings(const oSettings& settings, const oPlacement& placement) {
    // Folder errors are ignored here; if the folder is missing, writing the file fails and Commit
    // reports it.
    CreateFolder(SettingsFolder());
    AtomicFile file(SettingsFilePath());
    file.Write(SettingsText(settings, placement));
    return file.Commit();
}

}  // namespace kuvo
