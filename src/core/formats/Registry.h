#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatIo.h"

namespace kuvo {

// A question an export asks in the GUI, as the batch program's option.
struct ExportOption {
    const char* name;          // "--option name=value"
    const char* values;        // what may be given, for the help text
    const char* defaultValue;  // the GUI's default answer
};

// One row per exchange format. The document's open and reload dispatch, the
// import and export commands, the file-dialog filters and the batch
// program's list all come from this table.
struct FormatEntry {
    const char* name = "";        // as in the file dialogs, e.g. "GPX Dateien" (code page 1252)
    const char* extensions = "";  // lower case, blank separated: "nme nmea log"
    ReaderFn reader = nullptr;    // nullptr when the format cannot be read
    WriterFn writer = nullptr;    // nullptr when it cannot be written
    bool opens = false;           // a file with this extension opens as a document
    bool reloads = false;         // and is re-read by the reload
    bool showsPoints = false;     // reading it switches the point symbols on (the setting Punkte)
    // What a file of it holds, for the message on a file that gave no point
    // ("Wegpunkte (wpt) oder ..."), code page 1252.
    const char* expects = "";
    std::vector<ExportOption> options = {};
};

// The menu commands of the registry, by their command ids.
enum FormatCommandId : int {
    kCmdImportAsc = 36018,
    kCmdImportCsv = 36016,
    kCmdImportWgs = 36000,
    kCmdImportCartesian = 36035,
    kCmdImportUtm = 36038,
    kCmdImportNmea = 36009,
    kCmdImportLayer = 36048,
    kCmdImportCheckInit = 36026,
    kCmdImportOverlay = 36021,
    kCmdImportOzi = 36020,
    kCmdImportLoc = 36027,
    kCmdImportGpx = 36030,
    kCmdImportKml = 36032,
    kCmdExportAsc = 36001,
    kCmdExportCsv = 36022,
    kCmdExportDxf = 36014,
    kCmdExportLfs = 36006,
    kCmdExportWgs = 36002,
    kCmdExportOverlay = 36024,
    kCmdExportOzi = 36023,
    kCmdExportExpertGps = 36028,
    kCmdExportGpx = 36029,
    kCmdExportKml = 36058,
};

// A menu command of the "Import" or "Export" menu. Several may serve one
// format (the CSV list and the CheckInit log, say).
enum class FormatMenu { Import, Export };
struct oFormatCommand {
    int id;
    FormatMenu menu;
    const char* text;         // as the menu shows it; after "\t" the key it names
    const char* keys;         // its shortcut, nullptr when none
    const char* prompt;       // status-bar prompt, "\n", tooltip
    const char* extension;    // of the format row it belongs to
    const char* filter;       // of its file dialog
    const char* defaultName;  // import: the dialog's name; export: the name when the project has no title
    const char* suffix;       // export: appended to the name (".gpx")
};

// The file dialogs that are not one format's: "Öffnen" (the project and
// every format that opens as a document), a project file to add or to cut
// out, and "Speichern unter" (the project file and the formats it saves as).
extern const char* const kDocumentOpenFilter;
extern const char* const kProjectFileFilter;
extern const char* const kSaveAsFilter;

const std::vector<FormatEntry>& Formats();
// The import and export commands in menu order; texts in code page 1252.
const std::vector<oFormatCommand>& FormatCommands();
const oFormatCommand* FindFormatCommand(int id);

const FormatEntry* FindFormat(std::string_view extension);  // lower case, no dot
// What the files of a reader hold (its first row's `expects`, or the
// CheckInit log's); "" for a reader outside the table.
const char* ExpectedContent(ReaderFn reader);

// Lower-case extension of a path without the dot; empty when there is none.
std::string ExtensionOf(std::string_view path);

}  // namespace kuvo
