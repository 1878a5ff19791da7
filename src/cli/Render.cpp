#include "Render.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "mapview/ViewCommands.h"
#include "mapview/ViewTransform.h"
#include "doc/KuvoDoc.h"
#include "view/MapRenderer.h"
#include "view/PrintPages.h"
#include "view/TileLayer.h"
#include "base/AtomicFile.h"
#include "app/GuiText.h"
#include "base/CodePage.h"
#include "base/Settings.h"
#include "mapview/TileServers.h"

namespace kuvo {

namespace {
// Long enough for a slow server, short enough that a dead one ends the run.
constexpr std::chrono::milliseconds kTileWait{30000};

// Fonts need a GUI application; the offscreen platform needs no display.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QGuiApplication::instance()) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kuvo-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The scale, coding and label options into the settings; index becomes the
// scale table's entry (0 automatic). An error text, empty when all is well.
std::string ApplyMapOptions(CKuvoDoc& doc, const oRenderOptions& options, int& index) {
    oSettings& st = doc.settings;
    index = 0;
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
    return std::string();
}

}  // namespace

std::string RenderToPng(CKuvoDoc& doc, const std::string& outPath, const oRenderOptions& options) {
    const auto app = EnsureGuiApplication();
    oSettings& st = doc.settings;
    int index = 0;
    if (std::string error = ApplyMapOptions(doc, options, index); !error.empty()) return error;

    QImage image(options.width, options.height, QImage::Format_RGB32);
    // The resolution of an ordinary screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CMapRenderer renderer;
    std::unique_ptr<CTileLayer> tiles;
    if (options.server >= 0) {
        const oServerTable table = LoadServerTable(SettingsFolder(), ToPath(QCoreApplication::applicationDirPath()));
        for (const std::string& note : table.notes) std::fprintf(stderr, "kuvo-cli: %s\n", Cp1252ToUtf8(note).c_str());
        renderer.tileServer = SelectServer(table, options.server);
        if (renderer.tileServer.serverIndex < 0)
            return "the tile server table has no row " + std::to_string(options.server);
        if (doc.project.koorType != kGeographic)
            return "tiles lie under geographic maps only (convert with --system geo)";
        st.OSMServer = options.server;
        st.OSMOnline = options.online;
        tiles = std::make_unique<CTileLayer>();
        renderer.tiles = tiles.get();
        // A picture is drawn once: it waits for its tiles, bounded.
        renderer.tileWait = kTileWait;
    }
    if (index > 0 && !renderer.FixScale(doc, image.size(), 96, kScreenLetterHeight, false, index))
        return "the picture is too small for a map";
    if (!renderer.Paint(image, doc)) return "the picture is too small for a map";
    // Written whole or not at all, as every file the program writes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return "cannot encode the picture";
    AtomicFile out(outPath);
    out.Write(png.constData(), static_cast<std::size_t>(png.size()));
    if (!out.Commit())
        return outPath + ": " + Cp1252ToUtf8("Kann Datei nicht schreiben ! (" + FailureReason(out.Error()) + ")");
    return std::string();
}

std::string PrintToPdf(CKuvoDoc& doc, const std::string& outPath, const oRenderOptions& options) {
    const auto app = EnsureGuiApplication();
    int index = 0;
    if (std::string error = ApplyMapOptions(doc, options, index); !error.empty()) return error;
    CMapRenderer renderer;
    const std::string error = WritePdfPage(outPath, doc.project.titel, [&](QPainter& p, const QRect& page, int dpi) {
        if (index > 0 && !renderer.FixScale(doc, page.size(), dpi, kScreenLetterHeight, true, index)) return false;
        return renderer.PaintPage(p, page, dpi, kScreenLetterHeight, doc);
    });
    return error.empty() ? error : outPath + ": " + error;
}

std::string ProtocolToPdf(CKuvoDoc& doc, const std::string& outPath) {
    const auto app = EnsureGuiApplication();
    CMapRenderer renderer;
    const std::string error = WriteProtocolPdfFile(outPath, doc, renderer);
    return error.empty() ? error : outPath + ": " + error;
}

}  // namespace kuvo
