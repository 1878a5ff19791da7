#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kuvo {

class CKuvoDoc;

// An importer appends the file's points to the document's project; it returns
// nonzero on success (1), -1 when the file cannot be opened, -2 when it is not
// of its kind.
using ImportFn = int (*)(CKuvoDoc& doc, const std::string& path);
// An exporter writes the document's project; it returns 1 when written.
using ExportFn = int (*)(CKuvoDoc& doc, const std::string& path);

// One row per exchange format. The document's open and reload dispatch, the
// import and export commands, the file-dialog filters and the batch
// program's list all come from this table.
struct FormatEntry {
    const char* name;        // as in the file dialogs, e.g. "GPX Dateien"
    const char* extensions;  // lower case, blank separated: "nme nmea log"
    ImportFn import;         // nullptr while the format cannot be read yet
    ExportFn exporter;       // nullptr while it cannot be written
    bool opens;              // a file with this extension opens as a document
    bool reloads;            // and is re-read by the reload
};

const std::vector<FormatEntry>& Formats();
const FormatEntry* FindFormat(std::string_view extension);  // lower case, no dot

// Lower-case extension of a path without the dot; empty when there is none.
std::string ExtensionOf(std::string_view path);

}  // namespace kuvo
