#include "Render.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include "mapview/ViewCommands.h"
#include "mapview/ViewTransform.h"
#include "doc/KuvoDoc.h"
#include "view/MapRenderer.h"
#include "view/TileLayer.h"
#include "app/GuiText.h"
#include "base/Settings.h"
#include "mapview/TileServers.h"

namespace kuvo {

namespace {
// Long enough for a slow server, short enough that a dead one ends the run.
constexpr std::chrono::milliseconds kTileWait{30000};
}  // namespace

std::string RenderToPng(CKuvoDoc& doc, const std::string& outPath, const oRenderOptions& options) {
    // Fonts need a GUI application; the offscreen platform needs no display.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kuvo-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    oSettings& st = doc.settings;
    int index = 0;
    if (options.scale > 0) {
        index = -1;
        for (int i = 1; i < kScaleEndIndex; ++i)
            if (ScaleEntry(i) == options.scale) index = i;
        if (index < 0) return "--scale takes a denominator of the scale table (1, 2, 5, 10, ... 200000000)";
    }
    st.Masstab = 0;
    if (options.viewCode >= 0) {
        st.ViewCode = options.viewCode & 0xFF;
        // As the coding commands do: coded points need the point pass.
        if (st.ViewCode != 0) st.Punkte = true;
        ClearDisabledCoding(st, doc.project);
    }
    if (options.labels) st.Besch = st.Punkte = true;

    QImage image(options.width, options.height, QImage::Format_RGB32);
    // The resolution of an ordinary screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CMapRenderer renderer;
    std::unique_ptr<CTileLayer> tiles;
    if (options.server >= 0) {
        const oServerTable table =
            LoadServerTable(SettingsFolder(), ToPath(QCoreApplication::applicationDirPath()));
        renderer.tileServer = SelectServer(table, options.server);
        if (renderer.tileServer.serverIndex < 0)
            return "the tile server table has no row " + std::to_string(options.server);
        if (doc.project.koorType != kGeographic) return "tiles lie under geographic maps only (convert with --system geo)";
        st.OSMServer = options.server;
        st.OSMOnline = options.online;
        tiles = std::make_unique<CTileLayer>();
        renderer.tiles = tiles.get();
        // A picture is drawn once: it waits for its tiles, bounded.
        renderer.tileWait = kTileWait;
    }
    if (!renderer.Paint(image, doc)) return "the picture is too small for a map";
    if (index > 0) {
        // As in the window: the first paint centres the project, the scale
        // chosen then keeps that centre.
        st.Masstab = index;
        if (!renderer.Paint(image, doc)) return "the picture is too small for a map";
    }
    if (!image.save(QString::fromLocal8Bit(outPath.c_str()), "PNG")) return "cannot write " + outPath;
    return std::string();
}

}  // namespace kuvo
