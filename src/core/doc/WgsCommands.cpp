// The import commands of WGS, UTM and cartesian coordinate files and the
// export of WGS coordinates.
#include <string>
#include <utility>

#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/WgsFiles.h"

namespace kuvo {
namespace {

const char* const kFormatQuestion =
    "1 - Format: Name Breite L\xE4nge H\xF6he\n"
    "2 - Format: Breite L\xE4nge H\xF6he\n"
    "3 - Format: Name Breite L\xE4nge H\xF6he (DD MM.mmm)\n"
    "4 - Format: Name XKOORD=.. YKOORD=..";

}  // namespace

void CmdImportWgsFile(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportWgs, path)) return;
    oReadOptions options = ReadOptionsFor(doc, path);
    // Reference station lists are points; everything else may also be read
    // as areas or lines.
    const int answer = ExtensionOf(path) != "ref" ? doc.Ui().Ask(" Import als", "Punkte|Fl\344che|Linie", true) : 1;
    switch (answer) {
        case 1:
            doc.settings.Punkte = true;
            break;
        case 2:
            doc.settings.Area = true;
            options.answers["as"] = "flaeche";
            break;
        case 3:
            doc.settings.Linie = true;
            options.answers["as"] = "linie";
            break;
        default:
            return;
    }
    RunImport(doc, ReadWgsFile, path, options);
}

void CmdImportUtmFile(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportUtm, path)) return;
    RunImport(doc, ReadUtmFile, path, ReadOptionsFor(doc, path));
}

void CmdImportCartesianFile(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportCartesian, path)) return;
    doc.settings.Punkte = true;
    RunImport(doc, ReadCartesianFile, path, ReadOptionsFor(doc, path));
}

void CmdExportWgsFile(CKuvoDoc& doc) {
    // Said before the format question, which would be pointless.
    if (doc.project.Count() == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints, 3);
        return;
    }
    const int form = doc.Ui().Ask(kFormatQuestion, "1|2|3|4", true);
    if (form < 1 || form > 4) return;
    std::string path;
    if (!ChooseExportFile(doc, kCmdExportWgs, path)) return;
    WriteExport(doc, WriteWgsFile, path, {{"format", std::to_string(form)}});
}

}  // namespace kuvo
