// The OziExplorer import and export commands.
#include <string>

#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/FormatSupport.h"
#include "formats/Ozi.h"
#include "formats/Registry.h"
#include "measure/Statistics.h"
#include "geodesy/Zones.h"

namespace kuvo {
namespace {

constexpr FormatCommandId kImportCommand = kCmdImportOzi;
constexpr FormatCommandId kExportCommand = kCmdExportOzi;

}  // namespace

// Both questions come before the file dialog. Cancelling either one leaves project, settings and
// undo history unchanged.
void CmdImportOzi(CKuvoDoc& doc) {
    const int as = doc.Ui().Ask(" Import als", "Fl\344che|Linie", true);
    if (as != 1 && as != 2) return;
    const bool asArea = as == 1;
    if (asArea)
        doc.settings.Area = true;
    else
        doc.settings.Linie = true;
    const int answer = doc.Ui().Ask("Kennziffer der GK-Koordinaten ?", "Auto|2|3|4", true);
    if (answer < 1 || answer > 4) return;
    // "Auto" keeps kAutoMeridian; 2 to 4 are turned into a strip's meridian.
    int meridian = answer == 1 ? kAutoMeridian : MeridianOfKennziffer(answer);
    // The Kennziffer names a Gauss-Krüger strip; 6° or 12° as a UTM central
    // meridian would put the points into the wrong zone.
    if (doc.project.koorType == kUtm) meridian = doc.project.meridian;

    // The dialog opens on tracks after a track, unless a line is wanted.
    oOziMemory& memory = doc.App().ozi;
    if (!asArea) memory.importTrack = false;
    const oFormatCommand* command = FindFormatCommand(kImportCommand);
    std::string path;
    // The remembered kind only preselects the dialog's pattern; the chosen file decides.
    if (!ChooseImportFile(doc, command->filter, memory.importTrack ? "*.plt" : "*.wpt", path)) return;
    // Only the extension "plt" reads as a track. Any other is read as waypoints.
    const bool track = ExtensionOf(path) == "plt";
    // The memory lives in the app state, so it carries over to the next import in any document.
    memory.importTrack = track;

    // The undo step is taken only once a file was chosen. A cancel before that leaves no step to
    // drop.
    TakeImportStep(doc, path);
    const int before = doc.project.Count();
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    options.answers["kind"] = track ? "plt" : "wpt";
    options.answers["as"] = asArea ? "area" : "line";
    const oReadResult r = ReadIntoProject(doc, ReadOzi, path, options);
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    // On failure the count from before the read goes to EndImportStep.
    if (!r.Ok()) return EndImportStep(doc, before);
    // The statistics are recomputed only while the ellipses are shown.
    if (doc.showEllipses) doc.statistics = ComputePointStatistics(doc.project);
    doc.Ui().RefreshViews();
    doc.SetModified();
    ShowReadNote(doc, r);
}

void CmdExportOzi(CKuvoDoc& doc) {
    oOziMemory& memory = doc.App().ozi;
    const oFormatCommand* command = FindFormatCommand(kExportCommand);
    // The proposal's extension follows the last export's kind, for example the default name plus
    // ".plt" after a track.
    const std::string name =
        DefaultExportName(doc.project, command->defaultName) + (memory.exportTrack ? ".plt" : ".wpt");
    std::string path;
    if (!ChooseExportFile(doc, command->filter, name, path)) return;
    // Again, only "plt" writes a track. The choice is remembered for the next export's proposal.
    const bool track = ExtensionOf(path) == "plt";
    memory.exportTrack = track;
    WriteExport(doc, WriteOzi, path, {{"kind", track ? "plt" : "wpt"}});
}

}  // namespace kuvo
