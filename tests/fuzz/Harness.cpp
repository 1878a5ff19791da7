#include "Harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Settings.h"
#include "base/TagScan.h"
#include "doc/AppState.h"
#include "doc/Configuration.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "doc/Ui.h"
#include "formats/Registry.h"
#include "mapview/TileServers.h"
#include "support/TestFiles.h"

namespace kuvo::fuzz {
namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "kuvo fuzz: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

// A folder of this process for the input files and the settings.
const std::string& WorkFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kuvo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) Broken("no temporary folder");
        std::filesystem::create_directories(pattern + "/config");
        std::filesystem::create_directories(pattern + "/servers");
        // Relative paths a file names (a tile cache folder) land in here.
        if (::chdir(pattern.c_str()) != 0) Broken("cannot enter the temporary folder");
        static std::string removed;
        removed = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        return pattern + "/";
    }();
    return folder;
}

std::string WriteInput(const std::string& name, std::string_view bytes) {
    const std::string path = WorkFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Broken("cannot write the input file");
    return path;
}

// The dialogs answer with the first button (or the one the input picks) and
// choose the input file.
class CFuzzUi : public CSilentUi {
public:
    CFuzzUi(std::string path, int answer) : path_(std::move(path)), answer_(answer) {}
    int Ask(const std::string&, const std::string& buttons, bool, const std::string&) override {
        int count = 1;
        for (char c : buttons) count += c == '|';
        return 1 + (answer_ - 1) % count;
    }
    bool ChooseOpenFile(const std::string&, const std::string&, std::string& path) override {
        path = path_;
        return true;
    }

private:
    std::string path_;
    int answer_;
};

void CheckProject(const CFlaeche& f) {
    Check(f.Count() >= 0 && static_cast<std::size_t>(f.Count()) == f.Points().size(),
          "point count and points disagree");
    Check(f.subtractionCount >= 0 && f.singleCount >= 0 && f.areaCount >= 0 && f.lineCount >= 0, "a negative count");
    for (const oPunkt& p : f.Points()) {
        Check(std::isfinite(p.x) && std::isfinite(p.y), "a coordinate that is not a number");
        Check(p.name.size() <= kNameLength && p.code.size() <= kCodeLength, "a text beyond its field");
    }
}

struct oSystem {
    KoordSystem kind;
    int meridian;
};
constexpr oSystem kSystems[] = {{kGeographic, 9}, {kGaussKrueger, kAutoMeridian}, {kUtm, kAutoMeridian}};

// Into the Konfiguration dialog's system: the path that converts a project.
void ConvertTo(CKuvoDoc& doc, const oSystem& system) {
    oConfigValues values = ConfigValuesOf(doc);
    values.koorType = system.kind;
    values.meridian = system.meridian;
    ApplyConfiguration(doc, values);
    CheckProject(doc.project);
}

oAppState FreshApp(const oSystem& system) {
    oAppState app;
    app.settings = DefaultSettings();
    app.settings.KoordSystem = system.kind;
    app.settings.ZentralMeridian = system.meridian;
    app.persistSettings = false;
    app.keepUndo = false;
    return app;
}

// Opens the bytes as a project file, as "Öffnen" does, and hands the
// document on when it opened.
template <typename Then>
void WithProject(std::string_view bytes, Then then) {
    const std::string path = WriteInput("input.prj", bytes);
    oAppState app = FreshApp(kSystems[1]);
    CFuzzUi ui(path, 1);
    CKuvoDoc doc(app, ui);
    if (doc.OnOpenDocument(path)) then(doc);
}

// The project file: opened, then converted through the other systems, and
// written again.
void RunProject(std::string_view bytes) {
    WithProject(bytes, [](CKuvoDoc& doc) {
        CheckProject(doc.project);
        for (const oSystem& system : kSystems) ConvertTo(doc, system);
        Check(doc.OnSaveDocument(WorkFolder() + "output.prj"), "a project read could not be written");
    });
}

// Every writer on a project file's points, once for each extension it
// writes, as the export commands write them.
void RunExports(std::string_view bytes) {
    WithProject(bytes, [](CKuvoDoc& doc) {
        for (const FormatEntry& format : Formats()) {
            if (!format.writer) continue;
            for (const std::string_view extension : NonEmptyFields(format.extensions, ' ')) {
                CStringSink sink;
                format.writer(doc.project, {{kFileExtensionName, std::string(extension)}}, sink);
            }
        }
    });
}

struct oImportTarget {
    const char* name;
    const char* extension;
    int command;  // the import command, 0: opened as a document
};
constexpr oImportTarget kImports[] = {
    {"asc", "asc", kCmdImportAsc},
    {"gpx", "gpx", 0},
    {"kml", "kml", 0},
    {"nmea", "nmea", 0},
    {"llh", "llh", 0},
    {"ref", "ref", 0},
    {"utm", "utm", 0},
    {"xyz", "xyz", 0},
    {"sol", "sol", 0},
    {"lay", "lay", kCmdImportLayer},
    {"dat", "dat", kCmdImportWgs},
    {"csv", "csv", kCmdImportCsv},
    {"checkinit", "csv", kCmdImportCheckInit},
    {"ovl", "ovl", kCmdImportOverlay},
    {"wpt", "wpt", kCmdImportOzi},
    {"plt", "plt", kCmdImportOzi},
    {"loc", "loc", kCmdImportLoc},
};

// An exchange file, opened or imported into an empty project of each system.
void RunImport(const oImportTarget& target, std::string_view bytes) {
    const std::string path = WriteInput(std::string("input.") + target.extension, bytes);
    // The questions of an import (CSV as points, area or line; the CheckInit
    // filter) are answered by the input's length, so each gets its turn.
    const int answer = 1 + static_cast<int>(bytes.size() % 3);
    for (const oSystem& system : kSystems) {
        oAppState app = FreshApp(system);
        CFuzzUi ui(path, answer);
        CKuvoDoc doc(app, ui);
        const bool read = target.command == 0 ? doc.OnOpenDocument(path) : RunFormatCommand(doc, target.command);
        CheckProject(doc.project);
        if (!read || doc.project.Count() == 0) continue;
        doc.project.SelectArea(0);
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        CheckProject(doc.project);
    }
}

// kuvo.ini: whatever it holds, it reads, and what is stored reads back the same.
void RunSettings(std::string_view bytes) {
    const basetest::ScopedEnv folder("KUVO_CONFIG_DIR", WorkFolder() + "config");
    // Reading creates the tile cache folder the file names, anywhere: the
    // key is put out of reach, so the default folder in the work folder is
    // made instead (the value is a plain text otherwise).
    // The reader drops control bytes inside a line, so they go first.
    std::string text;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 31 || c == '\t' || c == '\n') text.push_back(c);
    for (std::size_t at = text.find("OSMPath="); at != std::string::npos; at = text.find("OSMPath=", at))
        text[at + 6] = 'X';
    WriteInput("config/kuvo.ini", text);
    oSettings settings;
    oPlacement placement;
    bool fixedScale = false;
    ReadSettings(settings, &placement, &fixedScale);
    Check(StoreSettings(settings, placement), "the settings could not be stored");
    oSettings again;
    oPlacement placementAgain;
    Check(ReadSettings(again, &placementAgain, nullptr), "the stored settings do not read");
    Check(again == settings && placementAgain == placement, "the stored settings read back differently");
}

// OSM.csv: every server it gives makes cache names inside the cache folder.
void RunServerTable(std::string_view bytes) {
    const std::string folder = WorkFolder() + "servers/";
    WriteInput("servers/OSM.csv", bytes);
    const oServerTable table = LoadServerTable(folder, "");
    const std::string cache = WorkFolder() + "tiles/";
    for (const oTileServer& server : table.rows) {
        Check(server.minZoom >= 0 && server.maxZoom >= 0, "a negative zoom");
        MakeTileUrl(server.urlTemplate, server.maxZoom, 1, 2);
        const std::string name = MakeCacheName(cache, server, server.maxZoom, 1, 2);
        Check(
            name.rfind(cache, 0) == 0 && name.find("/..") == std::string::npos && name.find('\0') == std::string::npos,
            "a cache name outside the cache folder");
    }
}

}  // namespace

const std::vector<std::string>& TargetNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"prj", "export", "settings", "osm"};
        for (const oImportTarget& t : kImports) n.emplace_back(t.name);
        return n;
    }();
    return names;
}

void RunOne(std::string_view target, std::string_view bytes) {
    if (target == "prj") return RunProject(bytes);
    if (target == "export") return RunExports(bytes);
    if (target == "settings") return RunSettings(bytes);
    if (target == "osm") return RunServerTable(bytes);
    for (const oImportTarget& t : kImports)
        if (target == t.name) return RunImport(t, bytes);
    Broken("unknown target");
}

}  // namespace kuvo::fuzz
