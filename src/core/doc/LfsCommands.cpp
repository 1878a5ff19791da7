// The LFS export command.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Lfs.h"

namespace kuvo {

void CmdExportLfs(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseExportFile(doc, 36006, path)) return;
    WriteExport(doc, WriteLfs, path, {});
}

}  // namespace kuvo
