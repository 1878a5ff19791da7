// "Layer *.lay, *.dat": a layer or GNSMART file appended as areas or lines.
#include <string>
#include <utility>

#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/LayerFiles.h"

namespace kuvo {

void CmdImportLayerFile(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportLayer, path)) return;
    // Answer 1 is area and 2 is line. Anything else, such as a cancelled question, ends here
    // before any undo step or read.
    const int answer = doc.Ui().Ask(" Import als", "Fl\344che|Linie", true);
    if (answer != 1 && answer != 2) return;
    if (answer == 1)
        doc.settings.Area = true;
    else
        doc.settings.Linie = true;
    oReadOptions options = ReadOptionsFor(doc, path);
    options.answers["as"] = answer == 1 ? "flaeche" : "linie";
    TakeImportStep(doc, path);
    // This is the count from before reading, the point where the appended points begin.
    const int count = doc.project.Count();
    const oReadResult r = ReadIntoProject(doc, ReadLayerFile, path, options);
    if (!r.Ok()) {
        doc.Ui().ShowMessage(r.message);
        // A failed read hands EndImportStep the count from before the read.
        return EndImportStep(doc, count);
    }
    doc.settings.LayerShown = true;
    doc.Ui().RefreshViews();
    doc.SetModified();
    SetReloadSource(doc, path, "lay");
    // The file just became the reload source, and a reload keeps the points before diffStart. So a
    // reload re-reads only this file's points and leaves the older ones.
    doc.project.diffStart = count;
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    ShowReadNote(doc, r);
}

}  // namespace kuvo
