#include "formats/Loc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/Ozi.h"
#include "formats/Registry.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

const char* const kFilter = "Import/Konvert LOC (*.loc)|*.loc|Alle Dateien (*.*)|*.*|";
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const kNoLoc = "\n\n              Keine GeoCaching Datei !";
constexpr std::size_t kIdLength = 6;
constexpr int kCacheSymbol = 83;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class LocResult { kRead, kCancelled, kCannotOpen, kNotLoc, kNoGeoCaching };

// The id after "id=" and its quote: up to 6 characters, ending at the
// closing quote so that a shorter id does not take the quote and what
// follows into the code and the file name.
std::string CacheId(std::string_view line, std::size_t at) {
    const std::size_t start = at + 4;
    if (start >= line.size()) return {};
    std::string_view id = line.substr(start, kIdLength);
    if (const std::size_t quote = id.find_first_of("\"'"); quote != kNotFound) id = id.substr(0, quote);
    return std::string(id);
}

// The CDATA text of the name element as the core keeps texts.
std::string Description(std::string_view line) {
    const auto text = TextAfter(line, "CDATA[", "]");
    if (!text) return {};
    return IsValidUtf8(*text) ? Utf8ToCp1252(*text) : std::string(*text);
}

// Writes the one-waypoint file of a cache; false when the user cancelled.
// Only a regular file is replaced, and only when the user agrees; a link or
// anything else of that name is left alone, like a file that cannot be made.
bool WriteCacheFile(CKuvoDoc& doc, const std::string& folder, const std::string& id, double lat, double lon,
                    const std::string& description) {
    const std::string target = folder + id + ".wpt";
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return true;
        // The id goes in as text, never as a format.
        const int answer = doc.Ui().Ask(
            "\xDC"
            "berschreiben der vorhandenen\nDatei '" +
                id + ".wpt'?",
            "Ja|Nein", true);
        if (answer == 0) return false;
        if (answer != 1) return true;
    } else if (errno != ENOENT) {
        return true;
    }
    WriteFileAtomically(target, kOziWaypointHeader + OziWaypointLine(1, id, lat, lon, kCacheSymbol, description, 0));
    return true;
}

LocResult ReadLoc(CKuvoDoc& doc, const std::string& path) {
    CFlaeche& f = doc.project;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (const std::string date = FileDateText(path); !date.empty()) f.datum = date;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        doc.Ui().ShowMessage(kMsgCannotOpen);
        return LocResult::kCannotOpen;
    }
    if (ExtensionOf(path) != "loc") return LocResult::kNotLoc;
    if (ReadLine(file.get()).compare(0, 38, kDeclaration) != 0) {
        doc.Ui().ShowMessage(kNoLoc);
        return LocResult::kNoGeoCaching;
    }
    if (f.count == 0) {
        f.titel = std::filesystem::path(path).stem().string();
        doc.title = f.titel;
    }

    CBusyGuard busy(doc);
    // The project's zone when it has one, so that the caches do not land in
    // the zone of the first of them.
    CToProject toProject(f, f.meridian);
    int withoutFile = 0;
    LocResult result = LocResult::kRead;
    for (std::string line = ReadLine(file.get()); !line.empty(); line = ReadLine(file.get())) {
        if (line.find("<waypoint>") == std::string::npos) continue;
        std::size_t at = line.size() > 5 ? line.find("id=", 5) : kNotFound;
        if (at == kNotFound) {
            line = ReadLine(file.get());
            if (line.empty()) break;
            at = line.find("id=");
        }
        const std::string id = at == kNotFound ? std::string() : CacheId(line, at);
        const std::string description = Description(line);
        // A cache written on one line holds its own coordinates there; the
        // next line would give it those of the following cache.
        const std::size_t from = at == kNotFound ? line.size() : at;
        std::string coord;
        if (line.find("lat=", from) != kNotFound && line.find("lon=", from) != kNotFound) {
            coord = line.substr(from);
        } else {
            coord = ReadLine(file.get());
            if (coord.empty()) break;
        }
        // A cache without both coordinates is left out rather than placed at
        // the previous cache's position.
        const auto lat = NumberAfter(coord, "lat=", 1, 5), lon = NumberAfter(coord, "lon=", 1, 5);
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) continue;

        oPunkt p;
        double x, y, h;
        toProject.Convert(*lat, *lon, 0, x, y, h);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        p.x = x, p.y = y, p.height = 0;
        p.code = id;
        p.type = doc.settings.defPkt;
        p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.ref = -1;
        p.time = NowJulian();
        f.AddPoint(p);

        // The id comes from the file: it must not lead out of the folder.
        if (!IsSafeCacheId(id)) {
            ++withoutFile;
            continue;
        }
        if (!WriteCacheFile(doc, folder, id, *lat, *lon, description)) {
            result = LocResult::kCancelled;
            break;
        }
    }
    if (withoutFile > 0)
        doc.Ui().ShowMessage(
            StrF("\n\n   F\xFCr %d Cache(s) mit ung\xFCltiger Kennung\n"
                 "   wurde keine Wegpunktdatei geschrieben !",
                 withoutFile));
    return result;
}

}  // namespace

bool IsSafeCacheId(std::string_view id) {
    if (id.empty() || id.size() > kIdLength) return false;
    for (const char c : id) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int ImportLoc(CKuvoDoc& doc, const std::string& path) {
    switch (ReadLoc(doc, path)) {
        case LocResult::kRead:
        case LocResult::kCancelled:
            doc.project.Recompute(1);
            return 1;
        case LocResult::kCannotOpen:
            return -1;
        default:
            return -2;
    }
}

void CmdImportLoc(CKuvoDoc& doc) {
    doc.settings.Punkte = true;
    std::string path;
    if (!ChooseImportFile(doc, kFilter, "*.loc", path)) return;
    doc.TakeUndoSnapshot();
    const LocResult result = ReadLoc(doc, path);
    if (result == LocResult::kCannotOpen || result == LocResult::kNoGeoCaching) return;
    // Also after a cancelled overwrite question: the points read so far stay
    // and are part of the project like any change.
    doc.project.Recompute(1);
    doc.Ui().RefreshViews();
    doc.SetModified();
}

}  // namespace kuvo
