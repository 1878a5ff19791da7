// The DXF export command.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Dxf.h"

namespace kuvo {

void CmdExportDxf(CKuvoDoc& doc) {
    // Said before any dialog, and gone by itself after three seconds.
    if (doc.project.Count() == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints, 3);
        return;
    }
    std::string path;
    if (!ChooseExportFile(doc, kCmdExportDxf, path)) return;
    WriteExport(doc, WriteDxf, path, {});
}

}  // namespace kuvo
