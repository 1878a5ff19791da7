#include "formats/Registry.h"

#include <algorithm>
#include <cctype>

#include "formats/CoordinateList.h"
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
        {"WGS Dateien", "llh", nullptr, nullptr, true, true, nullptr, nullptr, {}},
        {"Referenzstationen", "ref", nullptr, nullptr, true, false, nullptr, nullptr, {}},
        {"UTM Dateien", "utm", nullptr, nullptr, true, true, nullptr, nullptr, {}},
        {"Kartesische Koordinaten", "xyz sol", nullptr, nullptr, true, false, nullptr, nullptr, {}},
        {"CSV Dateien", "csv", nullptr, nullptr, true, false, nullptr, nullptr, {}},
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
