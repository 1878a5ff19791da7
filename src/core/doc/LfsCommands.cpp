// The LFS export command.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Lfs.h"

namespace kuvo {

void CmdExportLfs(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseExportFile(doc, kCmdExportLfs, path)) return;
    WriteExport(doc, WriteLfs, path, {});
}

}  // namespace kuvo
