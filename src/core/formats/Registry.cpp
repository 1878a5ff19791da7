/*
 * Keeps the program's fixed lists of exchange formats and of the Import and Export menu commands,
 * and looks rows up in them. Formats() and FormatCommands() each build a function-local static
 * vector on their first call and return references to it, so every pointer the lookups hand out
 * stays valid for the rest of the run. FindFormatCommand searches by command id, ExpectedContent
 * by reader function, and FindFormat by an extension in the lower-case, dot-free form that
 * ExtensionOf produces. The lookups scan in table order and return the first match, so row order
 * decides which row wins when a reader is shared.
 */
#include "formats/Registry.h"

#include <algorithm>
#include <cctype>

#include "formats/CoordinateList.h"
#include "formats/Csv.h"
#include "formats/Dxf.h"
#include "formats/Gpx.h"
#include "formats/Kml.h"
#include "formats/LayerFiles.h"
#include "formats/Lfs.h"
#include "formats/Loc.h"
#include "formats/NmeaLog.h"
#include "formats/Overlay.h"
#include "formats/Ozi.h"
#include "formats/WgsFiles.h"

namespace kuvo {

// Each dialog filter is a run of label and pattern pairs, each part followed by '|'. A pattern may
// join several masks with ';', as the WGS import's "*.llh;*.l84;*.ref" does.
const char* const kDocumentOpenFilter =
    "Kuvo Projekte (*.prj)|*.prj|GPX Dateien (*.gpx)|*.gpx|Google Earth Dateien (*.kml)|*.kml|"
    "UTM Dateien (*.utm)|*.utm|WGS Dateien (*.llh)|*.llh|NMEA Dateien (nur GGA) (*.nme)|*.nme|"
    "NMEA Dateien allg. (*.nmea)|*.nmea|LOG Dateien (nur GGA) (*.log)|*.log|"
    "Kartesische Koordinaten (*.xyz)|*.xyz|Alle Dateien (*.*)|*.*|";
const char* const kProjectFileFilter = "Kuvo Projektdatei (*.prj)|*.prj|Alle Dateien (*.*)|*.*||";
const char* const kSaveAsFilter =
    "Kuvo Projekte (*.prj)|*.prj|Layer (*.lay)|*.lay|GNSMART (*.dat)|*.dat|Alle Dateien (*.*)|*.*|";

// The designated initializers leave every unnamed field at its default from FormatEntry. The DXF
// row, for example, has a null reader, opens set to false and an empty expects, so it can only be
// written. ReadWgsFile serves the three rows "WGS Dateien", "Referenzstationen" and "GNSMART", so
// moving these rows changes which one ExpectedContent answers for.
const std::vector<FormatEntry>& Formats() {
    static const std::vector<FormatEntry> table = {
        {.name = "Koordinatenliste",
         .extensions = "asc",
         .reader = ReadCoordinateList,
         .writer = WriteCoordinateList,
         .expects = "Zeilen aus Name, Rechtswert, Hochwert und H\366he",
         .options = {{"form", "kurz|status", "status"}}},
        {.name = "GPX Dateien",
         .extensions = "gpx",
         .reader = ReadGpx,
         .writer = WriteGpx,
         .opens = true,
         .reloads = true,
         .expects = "Wegpunkte (wpt) oder Trackpunkte (trkpt) mit lat und lon"},
        {.name = "Google Earth Dateien",
         .extensions = "kml",
         .reader = ReadKml,
         .writer = WriteKml,
         .opens = true,
         .reloads = true,
         .expects = "Placemarks mit Koordinaten (coordinates)",
         .options = {{"mode", "normal|sapos", "normal"}, {"heights", "ground|absolute", "ground"}}},
        {.name = "NMEA Dateien",
         .extensions = "nme nmea log",
         .reader = ReadNmeaLog,
         .opens = true,
         .reloads = true,
         .expects = "NMEA-S\344tze GGA oder GLL mit einer Position"},
        {.name = "DXF Dateien", .extensions = "dxf", .writer = WriteDxf},
        {.name = "WGS Dateien",
         .extensions = "llh",
         .reader = ReadWgsFile,
         .writer = WriteWgsFile,
         .opens = true,
         .reloads = true,
         .showsPoints = true,
         .expects = "Zeilen aus Name, Breite, L\344nge und H\366he in Grad oder Polygone aus Gradpaaren",
         .options = {{"format", "1|2|3|4", "1"}}},
        {.name = "Referenzstationen",
         .extensions = "ref l84 txt",
         .reader = ReadWgsFile,
         .opens = true,
         .showsPoints = true},
        {.name = "UTM Dateien",
         .extensions = "utm",
         .reader = ReadUtmFile,
         .opens = true,
         .reloads = true,
         .expects = "Zeilen aus Name, Ostwert mit Zonennummer, Nordwert und H\366he"},
        {.name = "Kartesische Koordinaten",
         .extensions = "xyz sol",
         .reader = ReadCartesianFile,
         .opens = true,
         .showsPoints = true,
         .expects = "Zeilen aus Name und kartesischen X, Y, Z in Metern"},
        {.name = "Layer",
         .extensions = "lay",
         .reader = ReadLayerFile,
         .writer = WriteLayerFile,
         .expects = "Zeilen aus Breite und L\344nge in Grad"},
        {.name = "GNSMART",
         .extensions = "dat",
         .reader = ReadWgsFile,
         .writer = WriteGnsmartFile,
         .showsPoints = true},
        {.name = "CSV Dateien",
         .extensions = "csv",
         .reader = ReadCsv,
         .writer = WriteCsv,
         .opens = true,
         .expects = "Zeilen 'Name;L\344nge;Breite;H\366he' oder 'Name;Rechtswert;Hochwert;H\366he'",
         .options = {{"flavour", "kuvo|expertgps", "kuvo"}}},
        {.name = "Overlay",
         .extensions = "ovl",
         .reader = ReadOverlay,
         .writer = WriteOverlay,
         .expects = "Symbole mit XKoord und YKoord oder Polygone",
         .options = {{"symbol", "5|6|7 (Rechteck, Kreis, Dreieck)", "5"},
                     {"colour", "1..6 (rot, gruen, blau, gelb, schwarz, weiss)", "1"},
                     {"size", "N (pixels)", "10"},
                     {"zoom", "2|1 (Attribute zoomen mit, nicht)", "1"},
                     {"linewidth", "1..5 (ohne, 1, 2, 4, 8 Punkte)", "1"},
                     {"symbolfill", "1..8 (ohne, voll, Schraffuren)", "1"},
                     {"areafill", "1..8 (ohne, voll, Schraffuren)", "1"},
                     {"polygons", "1|0 (Flaechen als Polygone, als Linien)", "1"}}},
        {.name = "OziExplorer",
         .extensions = "wpt plt",
         .reader = ReadOzi,
         .writer = WriteOzi,
         .expects = "OziExplorer-Wegpunkte oder -Trackpunkte mit Breite und L\344nge",
         .options = {{"kind", "auto|wpt|plt (auto: by the file's extension)", "auto"}}},
        {.name = "GeoCaching",
         .extensions = "loc",
         .reader = ReadLoc,
         .expects = "Caches (waypoint) mit coord lat und lon"},
        {.name = "LFS", .extensions = "lfs", .writer = WriteLfs},
    };
    // The reference stays valid after return because the table is static. It is built only once,
    // on the first call.
    return table;
}

// Fields are positional: id, menu, text, keys, prompt, extension, filter, defaultName and suffix.
// Several commands share one extension, and FindFormat then gives them the same row. The CSV
// import, the CheckInit import, the CSV export and the ExpertGPS export all use "csv" and so all
// reach the "CSV Dateien" row. The GPX and KML exports repeat their shortcut letter after the "\t"
// of their menu text.
const std::vector<oFormatCommand>& FormatCommands() {
    using M = FormatMenu;
    // clang-format off
    static const std::vector<oFormatCommand> table = {
        {kCmdImportAsc, M::Import, "ASCII-Liste", nullptr, "Koordinatenliste importieren\nASCII-Liste", "asc",
         "ASC-Datei (*.asc)|*.asc|UTM-Datei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|", "*.asc", ""},
        {kCmdImportCsv, M::Import, "CSV Datei ' ; '", nullptr, "CSV-Datei importieren\nCSV Datei", "csv",
         "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|", "*.csv", ""},
        {kCmdImportWgs, M::Import, "WGS-Koordinaten *.llh, ..2pts.txt, Layer", nullptr, "WGS-Koordinaten importieren\nWGS-Koordinaten", "llh",
         "Koordinatendatei (*.llh;*.l84;*.ref)|*.llh;*.l84;*.ref|ASCII Liste (*.txt)|*.txt|Layer (*.lay)|*.lay|"
         "GNSMART (*.dat)|*.dat|Alle Dateien (*.*)|*.*|", "", ""},
        {kCmdImportCartesian, M::Import, "WGS-Koordinaten *.xyz, *.sol", nullptr, "Kartesische Koordinaten importieren\nWGS-Koordinaten", "xyz",
         "Import Kartesisch (*.xyz)|*.xyz|GNNET (*.sol)|*.sol|Alle Dateien (*.*)|*.*|", "", ""},
        {kCmdImportUtm, M::Import, "UTM-Koordinaten *.utm", nullptr, "UTM-Koordinaten importieren\nUTM-Koordinaten", "utm",
         "Koordinatendatei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|", "", ""},
        {kCmdImportNmea, M::Import, "NMEA-Daten GGA", nullptr, "NMEA-Aufzeichnung importieren\nNMEA-Daten", "nme",
         "NMEA Daten (*.nme*)|*.nme*|LOG-Dateien (*.log)|*.log|Alle Dateien (*.*)|*.*|", "*.nme*", ""},
        {kCmdImportLayer, M::Import, "Layer *.lay, *.dat", nullptr, "Layer- oder GNSMART-Datei importieren\nLayer", "lay",
         "Import Layer (*.lay)|*.lay|Alle Dateien (*.*)|*.*|", "*.lay", ""},
        {kCmdImportCheckInit, M::Import, "CheckInit *.csv", nullptr, "CheckInit-Liste importieren\nCheckInit", "csv",
         "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|", "*.csv", ""},
        {kCmdImportOverlay, M::Import, "Overlay *.ovl", nullptr, "Overlay-Datei importieren\nOverlay", "ovl",
         "Overlay (*.ovl)|*.ovl|Alle Dateien (*.*)|*.*|", "*.ovl", ""},
        {kCmdImportOzi, M::Import, "OziExplorer *.wpt, *.plt", nullptr, "OziExplorer-Datei importieren\nOziExplorer", "wpt",
         "OziExplorer Wegpunkte (*.wpt)|*.wpt|OziExplorer Track (*.plt)|*.plt|Alle Dateien (*.*)|*.*|", "*.wpt", ""},
        {kCmdImportLoc, M::Import, "GeoCaching *.loc", nullptr, "GeoCaching-Liste importieren\nGeoCaching", "loc",
         "Import/Konvert LOC (*.loc)|*.loc|Alle Dateien (*.*)|*.*|", "*.loc", ""},
        {kCmdImportGpx, M::Import, "GPX *.gpx", nullptr, "GPX-Datei importieren\nGPX", "gpx",
         "Import/Konvert GPX (*.gpx)|*.gpx|Alle Dateien (*.*)|*.*|", "*.gpx", ""},
        {kCmdImportKml, M::Import, "KML *.kml", nullptr, "KML-Datei importieren\nKML", "kml",
         "Import/Konvert KML (*.kml)|*.kml|Alle Dateien (*.*)|*.*|", "*.kml", ""},

        {kCmdExportAsc, M::Export, "ASCII-Liste", nullptr, "Projekt als Koordinatenliste exportieren\nASCII-Liste", "asc",
         "Korrdinatenliste (*.asc)|*.asc|Alle Dateien (*.*)|*.*|", "Koordinatenliste", ".asc"},
        {kCmdExportCsv, M::Export, "CSV Datei ' ; '", nullptr, "Projekt als CSV-Datei exportieren\nCSV Datei", "csv",
         "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|", "Kuvo", ".csv"},
        {kCmdExportDxf, M::Export, "DXF-Format", nullptr, "Projekt als DXF-Zeichnung exportieren\nDXF-Format", "dxf",
         "DXF-Datei (*.dxf)|*.dxf|Alle Dateien (*.*)|*.*|", "Export", ""},
        {kCmdExportLfs, M::Export, "LFS-Format", nullptr, "Projekt als LFS-Liste exportieren\nLFS-Format", "lfs",
         "LFS-Datei (*.lfs)|*.lfs|Alle Dateien (*.*)|*.*|", "Kuvo", ".lfs"},
        {kCmdExportWgs, M::Export, "WGS Koordinaten", nullptr, "Projekt als WGS-Koordinaten exportieren\nWGS Koordinaten", "llh",
         "Korrdinatenliste (*.llh)|*.llh|Alle Dateien (*.*)|*.*|", "Export", ".llh"},
        {kCmdExportOverlay, M::Export, "Overlay *.ovl", nullptr, "Projekt als Overlay-Datei exportieren\nOverlay", "ovl",
         "Overlay (*.ovl)|*.ovl|Alle Dateien (*.*)|*.*|", "Overlay", ".ovl"},
        {kCmdExportOzi, M::Export, "OziExplorer *.wpt, *.plt", nullptr, "Projekt als OziExplorer-Datei exportieren\nOziExplorer", "wpt",
         "OziExplorer Wegpunkte (*.wpt)|*.wpt|OziExplorer Track (*.plt)|*.plt|Alle Dateien (*.*)|*.*|", "Export", ""},
        {kCmdExportExpertGps, M::Export, "ExpertGPS *.csv", nullptr, "Projekt als ExpertGPS-Liste exportieren\nExpertGPS", "csv",
         "ExpertGPS CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|", "ExpertGPS", ".csv"},
        {kCmdExportGpx, M::Export, "GPS eXchange *.gpx\tX", "X", "Projekt als GPX-Datei exportieren\nGPX", "gpx",
         "GPS eXchange (*.gpx)|*.gpx|Alle Dateien (*.*)|*.*|", "Export", ".gpx"},
        {kCmdExportKml, M::Export, "Google KML *.kml\tM", "M", "Projekt als KML-Datei exportieren\nKML", "kml",
         "Google KML (*.kml)|*.kml|Alle Dateien (*.*)|*.*|", "Export", ""},
    };
    // clang-format on
    return table;
}

// Every FormatCommandId has a distinct value, so the first hit is the only one. An id outside the
// table gives nullptr, so callers must check before dereferencing.
const oFormatCommand* FindFormatCommand(int id) {
    for (const oFormatCommand& c : FormatCommands())
        if (c.id == id) return &c;
    return nullptr;
}

const char* ExpectedContent(ReaderFn reader) {
    // This reader has no row in Formats(), so its text is supplied here, before the table scan.
    if (reader == ReadCheckInit) return "CheckInit-Zeilen mit X, Y und Z";
    // The first row with a matching reader wins, so ReadWgsFile gets the "WGS Dateien" text and
    // never the empty one of "Referenzstationen". A null reader matches the write-only DXF row,
    // whose expects defaults to "".
    for (const FormatEntry& f : Formats())
        if (f.reader == reader) return f.expects;
    // This is also the result for a row that matched but set no expects, so "" does not show which
    // of the two cases happened.
    return "";
}

// Only '/' counts as a directory separator. For example, "maps/Track.GPX" gives "gpx", while
// "maps.v2/readme" gives "", because its last dot lies before the last slash.
std::string ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A trailing dot, as in "name.", passes this test. The substring after it is then empty, so
    // the result is empty as well.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    // The lambda takes unsigned char because std::tolower has undefined behaviour for negative
    // char values other than EOF. Such values occur for bytes above 127 in names written in code
    // page 1252.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The comparison is exact and case-sensitive, so callers pass ExtensionOf's result rather than a
// raw suffix such as ".GPX". No extension appears in two rows, so at most one row can match.
const FormatEntry* FindFormat(std::string_view extension) {
    for (const FormatEntry& f : Formats()) {
        // The extensions are blank-separated words, walked in place without copying.
        std::string_view list = f.extensions;
        while (!list.empty()) {
            const std::size_t blank = list.find(' ');
            // substr with npos takes the rest of the list, so the last word is also compared. For
            // example, "log" against "nme nmea log" fails on "nme" and "nmea" and then matches the
            // final "log". Every table word is non-empty, so an empty extension never matches.
            if (list.substr(0, blank) == extension) return &f;
            // Without this break, npos + 1 would wrap to 0 and remove_prefix(0) would loop forever
            // on the last word.
            if (blank == std::string_view::npos) break;
            // Dropping the word and its blank moves the view to the next word.
            list.remove_prefix(blank + 1);
        }
    }
    // An unknown or empty extension ends here, and so does an extension with the dot still in
    // front.
    return nullptr;
}

}  // namespace kuvo
