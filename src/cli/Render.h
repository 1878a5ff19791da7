#pragma once
// "kuvo-cli render": the map of a project as a picture, without a display.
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

}  // namespace kuvo
