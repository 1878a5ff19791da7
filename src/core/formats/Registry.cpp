#include "formats/Registry.h"

#include <algorithm>
#include <cctype>

namespace kuvo {

const std::vector<FormatEntry>& Formats() {
    // Readers and writers are filled in as each format is built.
    static const std::vector<FormatEntry> table = {
        {"GPX Dateien", "gpx", nullptr, nullptr, true, true},
        {"Google Earth Dateien", "kml", nullptr, nullptr, true, true},
        {"WGS Dateien", "llh", nullptr, nullptr, true, true},
        {"Referenzstationen", "ref", nullptr, nullptr, true, false},
        {"UTM Dateien", "utm", nullptr, nullptr, true, true},
        {"Kartesische Koordinaten", "xyz sol", nullptr, nullptr, true, false},
        {"CSV Dateien", "csv", nullptr, nullptr, true, false},
        {"NMEA Dateien", "nme nmea log", nullptr, nullptr, true, true},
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
