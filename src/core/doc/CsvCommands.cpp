// The CSV import and export commands: point lists, CheckInit logs and the
// ExpertGPS list.
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Csv.h"
#include "formats/FormatSupport.h"

namespace kuvo {
namespace {

// These exports say that there is nothing to write for three seconds only.
bool HasPointsToExport(CKuvoDoc& doc) {
    if (doc.project.Count() > 0) return true;
    doc.Ui().ShowMessage(kMsgNoPoints, 3);
    return false;
}

// The list is neither the reload source nor a difference start: it is
// added to the project like typed points.
constexpr oImportSteps kAddToProject{.reloadSource = false};

}  // namespace

void CmdImportCsv(CKuvoDoc& doc) {
    const int kind = doc.Ui().Ask(" Import als", "Punkte|Fl\344che|Linie", true);
    if (kind < 1 || kind > 3) return;
    static const char* const kAs[] = {"punkte", "flaeche", "linie"};
    // The imported kind is drawn.
    if (kind == 1) doc.settings.Punkte = true;
    if (kind == 2) doc.settings.Area = true;
    if (kind == 3) doc.settings.Linie = true;
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportCsv, path)) return;
    oReadOptions options = ReadOptionsFor(doc, path);
    options.answers["as"] = kAs[kind - 1];
    RunImport(doc, ReadCsv, path, options, kAddToProject);
}

void CmdImportCheckInit(CKuvoDoc& doc) {
    const int answer = doc.Ui().Ask("Filtern der Daten ?", "Alle|Fehl.Init|Pos.Fehler", true);
    if (answer < 1 || answer > 3) return;
    static const char* const kHighestStatus[] = {"4", "3", "0"};
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportCheckInit, path)) return;
    oReadOptions options = ReadOptionsFor(doc, path);
    options.answers["status"] = kHighestStatus[answer - 1];
    RunImport(doc, ReadCheckInit, path, options, kAddToProject);
}

void CmdExportCsv(CKuvoDoc& doc) {
    std::string path;
    if (!HasPointsToExport(doc) || !ChooseExportFile(doc, kCmdExportCsv, path)) return;
    WriteExport(doc, WriteCsv, path, {{"flavour", "kuvo"}});
}

void CmdExportExpertGps(CKuvoDoc& doc) {
    std::string path;
    if (!HasPointsToExport(doc) || !ChooseExportFile(doc, kCmdExportExpertGps, path)) return;
    WriteExport(doc, WriteCsv, path, {{"flavour", "expertgps"}});
}

}  // namespace kuvo
