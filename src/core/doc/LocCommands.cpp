// The GeoCaching import: the caches become points, and each one's
// OziExplorer waypoint file is written beside the LOC file.
#include <sys/stat.h>

#include <cerrno>

#include "base/Text.h"
#include "base/Paths.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Loc.h"

namespace kuvo {
namespace {

// Writes the waypoint file of a cache; false when the user cancelled. Only
// a regular file is replaced, and only when the user agrees; a link or
// anything else of that name is left alone, like a file that cannot be made.
bool WriteCacheFile(CKuvoDoc& doc, const std::string& folder, const oCacheFile& cache) {
    const std::string target = folder + cache.id + ".wpt";
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return true;
        // The id goes in as text, never as a format.
        const int answer =
            doc.Ui().Ask("\334berschreiben der vorhandenen\nDatei '" + cache.id + ".wpt'?", "Ja|Nein", true);
        if (answer == 0) return false;
        if (answer != 1) return true;
    } else if (errno != ENOENT) {
        return true;
    }
    WriteFileAtomically(target, cache.bytes);
    return true;
}

}  // namespace

oReadResult ReadLocFile(CKuvoDoc& doc, const std::string& path) {
    const oReadOptions options = ReadOptionsFor(doc, path);
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return {kReadFailed, kMsgCannotOpen, 0};
    if (ExtensionOf(path) != "loc") {
        // Not read at all; the project only takes the file's date.
        if (!options.fileDate.empty()) doc.project.datum = options.fileDate;
        return {kReadWrongKind, "", 0};
    }
    const std::string folder = FolderOf(path);
    const int countBefore = doc.project.Count();
    const oFlaecheHeader headerBefore = doc.project.Header();
    int withoutFile = 0;
    oReadResult r;
    {
        // Reloads hold back while the questions are open.
        const CFlagGuard busy(doc.App().writing);
        r = ReadLocCaches(bytes, options, doc.project, [&](const oCacheFile& cache) {
            // The id comes from the file: it must not lead out of the folder.
            if (!IsSafeCacheId(cache.id)) {
                ++withoutFile;
                return true;
            }
            return WriteCacheFile(doc, folder, cache);
        });
    }
    KeepUnlessPointsCame(doc, ReadLoc, countBefore, headerBefore, r);
    if (countBefore == 0 && doc.project.titel != headerBefore.titel) doc.title = doc.project.titel;
    if (withoutFile > 0)
        doc.Ui().ShowMessage(
            StrF("\n\n   F\xFCr %d Cache(s) mit ung\xFCltiger Kennung\n"
                 "   wurde keine Wegpunktdatei geschrieben !",
                 withoutFile));
    return r;
}

void CmdImportLoc(CKuvoDoc& doc) {
    doc.settings.Punkte = true;
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportLoc, path)) return;
    TakeImportStep(doc, path);
    const int before = doc.project.Count();
    const oReadResult r = ReadLocFile(doc, path);
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    // A file of another extension is not read, yet counts as a change like
    // one that was.
    if (r.status == kReadFailed || (r.status == kReadWrongKind && !r.message.empty()))
        return EndImportStep(doc, before);
    // Also after a cancelled overwrite question: the points read so far stay
    // and are part of the project like any change.
    doc.project.Recompute(Remeasure::kFigures);
    doc.Ui().RefreshViews();
    doc.SetModified();
    ShowReadNote(doc, r);
}

}  // namespace kuvo
