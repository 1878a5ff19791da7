#include "formats/Lfs.h"

#include <cmath>

#include "base/AtomicFile.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

const char* const kLfsFilter = "LFS-Datei (*.lfs)|*.lfs|Alle Dateien (*.*)|*.*|";
const char* const kDefaultName = "Kuvo";
constexpr std::size_t kWriteChunk = 1 << 20;

// The part below one million: the whole millions go, the sign stays. fmod
// is exact and defined for any value, however large.
double BelowMillion(double v) { return std::fmod(v, 1000000.0); }

}  // namespace

int ExportLfs(CKuvoDoc& doc, const std::string& path, const ExportOptions&) {
    const CFlaeche& f = doc.project;
    if (f.count == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return 0;
    }
    AtomicFile file(path);
    std::string chunk;
    for (const oPunkt& p : f.points) {
        if (p.type > kTypeSubtraction) continue;
        AppendF(chunk, "%10.3lf %10.3lf%15s    %6.6s 2     1\r\n", BelowMillion(p.x), BelowMillion(p.y), "",
                p.code.c_str());
        if (chunk.size() >= kWriteChunk) {
            if (!file.Write(chunk)) break;
            chunk.clear();
        }
    }
    file.Write(chunk);
    if (!file.Commit()) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return 0;
    }
    return 1;
}

void CmdExportLfs(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseExportFile(doc, kLfsFilter, DefaultExportName(doc.project, kDefaultName) + ".lfs", path)) return;
    ExportLfs(doc, path, {});
}

}  // namespace kuvo
