// The overlay import and export commands.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/FormatSupport.h"
#include "formats/Overlay.h"
#include "measure/Statistics.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {
namespace {

constexpr FormatCommandId kImportCommand = kCmdImportOverlay;
constexpr FormatCommandId kExportCommand = kCmdExportOverlay;

static_assert(sizeof(CKuvoDoc::overlayProperties) == sizeof(int) * kOvlValueCount);

bool CanOpen(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// A single point or an area: what an overlay can show.
bool HasContent(const CFlaeche& f) {
    for (const oPunkt& p : f.Points())
        if (p.type == kTypeSingle || p.type == kTypeNewArea) return true;
    return false;
}

}  // namespace

void CmdImportOverlay(CKuvoDoc& doc) {
    int meridian = doc.project.meridian;
    if (meridian == kAutoMeridian) {
        const int answer = doc.Ui().Ask("Kennziffer der Koordinaten ?", "Auto|2|3|4", true);
        if (answer < 1 || answer > 4) return;
        // The Kennziffer names a Gauss-Krüger strip; as a UTM central
        // meridian 6° or 12° would put the points into the wrong zone.
        if (answer > 1 && doc.project.koorType != kUtm) meridian = MeridianOfKennziffer(answer);
    }
    std::string path;
    if (!ChooseImportFile(doc, kImportCommand, path)) return;
    // Areas or lines is asked only once the file is known to open.
    if (!CanOpen(path)) {
        doc.Ui().ShowMessage(kMsgCannotOpen);
        return;
    }
    TakeImportStep(doc, path);
    const int before = doc.project.Count();
    const bool asArea = doc.Ui().Ask(" Import als", "Fl\344che|Linie", true) == 1;
    if (asArea)
        doc.settings.Area = true;
    else
        doc.settings.Linie = true;
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    options.answers["as"] = asArea ? "area" : "line";
    const oReadResult r = ReadIntoProject(doc, ReadOverlay, path, options);
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    if (!r.Ok()) return EndImportStep(doc, before);
    if (doc.showEllipses) doc.statistics = ComputePointStatistics(doc.project);
    doc.Ui().RefreshViews();
    doc.SetModified();
    ShowReadNote(doc, r);
}

void CmdExportOverlay(CKuvoDoc& doc) {
    int values[kOvlValueCount];
    std::copy(std::begin(doc.overlayProperties), std::end(doc.overlayProperties), values);
    if (!doc.Ui().EditOverlayProperties(values)) return;
    std::copy(std::begin(values), std::end(values), doc.overlayProperties);
    if (doc.project.Count() > 0 && !HasContent(doc.project)) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return;
    }
    std::string path;
    if (!ChooseExportFile(doc, kExportCommand, path)) return;
    WriteExport(doc, WriteOverlay, path, OverlayOptions(values));
    // Later recordings and imports append to the project, not into an area
    // that was selected before.
    const int selected = doc.project.selectedArea;
    doc.project.SelectArea(0);
    if (selected != 0) doc.project.Recompute(Remeasure::kExtentAndFigures);
}

}  // namespace kuvo
