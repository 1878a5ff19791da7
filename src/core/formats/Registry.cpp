#include "formats/Registry.h"

#include <algorithm>
#include <cctype>

#include "formats/CoordinateList.h"
#include "formats/Csv.h"
#include "formats/LayerFiles.h"
#include "formats/Lfs.h"
#include "formats/Loc.h"
#include "formats/Overlay.h"
#include "formats/Ozi.h"
#include "formats/WgsFiles.h"
#include "formats/Dxf.h"
#include "formats/Gpx.h"
#include "formats/Kml.h"
#include "formats/NmeaLog.h"

namespace kuvo {

const std::vector<FormatEntry>& Formats() {
    // Rows whose functions are nullptr are not built yet.
    static const std::vector<FormatEntry> table = {
        {"Koordinatenliste", "asc", ImportCoordinateList, ExportCoordinateList, false, false,
         CmdImportCoordinateList, CmdExportCoordinateList, {{"form", "kurz|status", "status"}}},
        {"GPX Dateien", "gpx", ImportGpx, ExportGpx, true, true, CmdImportGpx, CmdExportGpx, {}},
        {"Google Earth Dateien", "kml", ImportKml, ExportKml, true, true, CmdImportKml, CmdExportKml,
         {{"mode", "normal|sapos", "normal"}}},
        {"NMEA Dateien", "nme nmea log", ImportNmeaLog, nullptr, true, true, CmdImportNmeaLog, nullptr, {}},
        {"DXF Dateien", "dxf", nullptr, ExportDxf, false, false, nullptr, CmdExportDxf, {}},
        {"WGS Dateien", "llh", ImportWgsFile, ExportWgsFile, true, true, CmdImportWgsFile, CmdExportWgsFile,
         {{"format", "1|2|3|4", "1"}}},
        {"Referenzstationen", "ref l84 txt", ImportWgsFile, nullptr, true, false, nullptr, nullptr, {}},
        {"UTM Dateien", "utm", ImportUtmFile, nullptr, true, true, CmdImportUtmFile, nullptr, {}},
        {"Kartesische Koordinaten", "xyz sol", ImportCartesianFile, nullptr, true, false, CmdImportCartesianFile,
         nullptr, {}},
        {"Layer", "lay", ImportLayerFile, ExportLayerFile, false, false, CmdImportLayerFile, nullptr, {}},
        {"GNSMART", "dat", ImportWgsFile, ExportGnsmartFile, false, false, nullptr, nullptr, {}},
        {"CSV Dateien", "csv", ImportCsv, ExportCsv, true, false, CmdImportCsv, CmdExportCsv,
         {{"flavour", "kuvo|expertgps", "kuvo"}}},
        {"Overlay", "ovl", ImportOverlay, ExportOverlay, false, false, CmdImportOverlay, CmdExportOverlay,
         {{"symbol", "5|6|7 (Rechteck, Kreis, Dreieck)", "5"},
          {"colour", "1..6 (rot, gruen, blau, gelb, schwarz, weiss)", "1"},
          {"size", "N (pixels)", "10"},
          {"zoom", "2|1 (Attribute zoomen mit, nicht)", "1"},
          {"linewidth", "1..5 (ohne, 1, 2, 4, 8 Punkte)", "1"},
          {"symbolfill", "1..8 (ohne, voll, Schraffuren)", "1"},
          {"areafill", "1..8 (ohne, voll, Schraffuren)", "1"},
          {"polygons", "1|0 (Flaechen als Polygone, als Linien)", "1"}}},
        {"OziExplorer", "wpt plt", ImportOzi, ExportOzi, false, false, CmdImportOzi, CmdExportOzi,
         {{"kind", "auto|wpt|plt (auto: by the file's extension)", "auto"}}},
        {"GeoCaching", "loc", ImportLoc, nullptr, false, false, CmdImportLoc, nullptr, {}},
        {"LFS", "lfs", nullptr, ExportLfs, false, false, nullptr, CmdExportLfs, {}},
    };
    return table;
}

std::string ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

const FormatEntry* FindFormat(std::string_view extension) {
    for (const FormatEntry& f : Formats()) {
        std::string_view list = f.extensions;
        while (!list.empty()) {
            const std::size_t blank = list.find(' ');
            if (list.substr(0, blank) == extension) return &f;
            if (blank == std::string_view::npos) break;
            list.remove_prefix(blank + 1);
        }
    }
    return nullptr;
}

}  // namespace kuvo
