// The KML import and export commands.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Kml.h"

namespace kuvo {

void CmdImportKml(CKuvoDoc& doc) {
    doc.settings.Punkte = true;  // imported points are drawn
    // The answer changes nothing (the project's meridian decides), but
    // cancelling it ends the command.
    if (doc.project.meridian == kAutoMeridian && doc.Ui().Ask("Kennziffer der Koordinaten ?", "Auto|2|3|4", true) == 0)
        return;
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportKml, path)) return;
    RunImport(doc, ReadKml, path, ReadOptionsFor(doc, path), {.reloadSource = true, .reloadKind = "kml"});
}

void CmdExportKml(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseExportFile(doc, kCmdExportKml, path)) return;
    const bool sapos = doc.Ui().Ask("Beschreibungen der Punkte?", "ohne|SAPOS") == 2;
    // Globe viewers draw a field at its ellipsoidal heights as a wall in the air.
    const bool heights = doc.Ui().Ask("H\xF6hen der Punkte?", "am Boden|mit H\xF6hen") == 2;
    ExportOptions options = DisplayOptionsFor(doc);
    options["mode"] = sapos ? "sapos" : "normal";
    options["heights"] = heights ? "absolute" : "ground";
    WriteExport(doc, WriteKml, path, options);
}

}  // namespace kuvo
