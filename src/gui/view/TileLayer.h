#pragma once
#include <QCache>
#include <QImage>
#include <QObject>
#include <chrono>
#include <set>
#include <string>

#include "mapview/TileFetcher.h"
#include "mapview/TileServers.h"

class QPainter;
class QPen;

namespace kuvo {

class CViewTransform;

// The web map tiles under a geographic map. Drawing never waits for the
// network: tiles in memory are drawn, missing ones are asked for and leave
// their place empty until they arrive (TilesArrived, then the view paints
// again); a tile that could not be had shows as a light crossed box. Tiles are decoded with an allocation limit; a
// corrupt one never reaches the cache.
class CTileLayer : public QObject {
    Q_OBJECT
public:
    explicit CTileLayer(QObject* parent = nullptr, oFetchOptions options = {});
    ~CTileLayer() override;

    struct oDrawResult {
        int drawn = 0;    // tiles drawn from images
        int crossed = 0;  // crossed boxes: tiles that could not be had
        int waiting = 0;  // tiles still under way, not drawn
    };
    // The background of the view's frame for server (serverIndex >= 0) at
    // the grid's zoom; the caller clips to the frame. With wait > 0 the
    // tiles of this drawing are waited for at most that long first (batch
    // pictures and printing).
    oDrawResult Draw(QPainter& p, const CViewTransform& view, const oTileServer& server, const std::string& cacheFolder,
                     bool online, const QPen& crossPen, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // "© <server>" at the bottom right of the frame, once a tile of this
    // layer was decoded.
    void DrawAttribution(QPainter& p, const CViewTransform& view, const oTileServer& server) const;
    bool AnyDecoded() const { return anyDecoded_; }

    // Esc: the tiles under way are given up; they show as crossed boxes
    // until the map moves. Whether any were under way.
    bool Cancel();
    CTileFetcher& Fetcher() { return fetcher_; }

signals:
    void TilesArrived();

private:
    void TakeResults();
    void Store(const oTileResult& r);

    CTileFetcher fetcher_;
    QCache<QString, QImage> images_;
    std::set<std::string> pending_, failed_;
    std::string gridKey_;  // server, zoom and tile range of the last drawing
    bool anyDecoded_ = false;
};

// Decodes a PNG or JPEG tile with a bound on the memory the decoder may
// take; a null image for anything else.
QImage DecodeTile(const QByteArray& bytes);

}  // namespace kuvo
