// The GPX import and export commands.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Gpx.h"
#include "geodesy/Zones.h"

namespace kuvo {

void CmdImportGpx(CKuvoDoc& doc) {
    doc.settings.Punkte = true;  // imported points are drawn
    int meridian = doc.project.meridian;
    // Asked only for an automatic meridian: answer 1 ("Auto") keeps it automatic, 2 to 4 fix one
    // through MeridianOfKennziffer for this read, and anything else ends the command before the
    // file dialog.
    if (meridian == kAutoMeridian) {
        const int answer = doc.Ui().Ask("Kennziffer der GK-Koordinaten ?", "Auto|2|3|4", true);
        if (answer < 1 || answer > 4) return;
        if (answer > 1) meridian = MeridianOfKennziffer(answer);
    }
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportGpx, path)) return;
    oReadOptions options = ReadOptionsFor(doc, path);
    // Overrides the project's meridian that ReadOptionsFor filled in; the project itself keeps its
    // own, so the answer counts for this read only.
    options.meridian = meridian;
    RunImport(doc, ReadGpx, path, options, {.reloadSource = true, .reloadKind = "gpx"});
}

void CmdExportGpx(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseExportFile(doc, kCmdExportGpx, path)) return;
    WriteExport(doc, WriteGpx, path, {});
}

}  // namespace kuvo
