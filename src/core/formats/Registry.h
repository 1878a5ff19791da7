#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// An importer appends the file's points to the document's project (the form
// used by opening, reloading and the batch program): 1 on success, 0 or -1
// when the file cannot be opened, -2 when it is not of its kind.
using ImportFn = int (*)(CKuvoDoc& doc, const std::string& path);
// An exporter writes the document's project without asking anything: 1 when
// written, 0 when not (the old file then stays as it was).
using ExportFn = int (*)(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
// The menu commands, with their dialogs, undo copy and recomputation.
using CommandFn = void (*)(CKuvoDoc& doc);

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
    const char* name;        // as in the file dialogs, e.g. "GPX Dateien" (code page 1252)
    const char* extensions;  // lower case, blank separated: "nme nmea log"
    ImportFn import;         // nullptr while the format cannot be read
    ExportFn exporter;       // nullptr while it cannot be written
    bool opens;              // a file with this extension opens as a document
    bool reloads;            // and is re-read by the reload
    CommandFn importCommand;
    CommandFn exportCommand;
    std::vector<ExportOption> options;
};

const std::vector<FormatEntry>& Formats();
const FormatEntry* FindFormat(std::string_view extension);  // lower case, no dot

// Lower-case extension of a path without the dot; empty when there is none.
std::string ExtensionOf(std::string_view path);

}  // namespace kuvo
