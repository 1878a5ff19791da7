#pragma once
// "kuvo-cli render", "print" and "protocol": the map of a project as a
// picture or a printed page, and the measurement protocol, without a display.
#include <string>
#include <vector>

namespace kuvo {

class CKuvoDoc;

struct oRenderOptions {
    int width = 1200, height = 800;
    double scale = 0;   // 1 : n from the scale table; 0 automatic
    int viewCode = -1;  // -1: as the settings have it
    bool labels = false;
    int server = -1;      // row of the tile server table, -1: no tiles
    bool online = false;  // fetch every tile instead of using the cache
};

// Paints the document as a window of that size shows it and writes a PNG.
// Returns an error text, empty on success.
std::string RenderToPng(CKuvoDoc& doc, const std::string& outPath, const oRenderOptions& options);

// The printed page of the map (A4 landscape, as "Drucken" prints it) as a
// PDF file. Uses scale and viewCode of the options.
std::string PrintToPdf(CKuvoDoc& doc, const std::string& outPath, const oRenderOptions& options);

// The measurement protocol as a one-page PDF file.
std::string ProtocolToPdf(CKuvoDoc& doc, const std::string& outPath);

}  // namespace kuvo
